// The particle textures of the demo content: the sequencer model "bits"
// (data/bits.psx) holding the four sequences the particle module looks up
// at level start: SHADOW (a soft blob), SMOKE (four puffs), ribbon (two
// frames) and Buttons (four button icons).
#pragma once
#include "tools/content/demo.h"
#include "tools/content/psx_writer.h"

namespace psxw {
File DemoBits();
}  // namespace psxw

bool BitsWriter_WriteDemo(const DemoContext& ctx);
