// The competition medals of the demo content: the model file "skmedals"
// (data/skmedals.psx) with the gold, silver and bronze medal models the
// medal pickups find by checksum.
#pragma once
#include "tools/content/demo.h"
#include "tools/content/psx_writer.h"

namespace psxw {
File DemoMedals();
}  // namespace psxw

bool MedalWriter_WriteDemo(const DemoContext& ctx);
