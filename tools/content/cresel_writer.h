// The creator select's pack "data/cresel.pre": the four fonts the screen
// loads (bitmaps are never taken from a pack), copied from the data folder
// so that a font the screen loads itself comes from its own pack.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

extern const char* const CreselWriter_Fonts[4];

// The pack of the fonts under dataDir; empty when one is missing.
std::vector<uint8_t> CreselWriter_Pack(const std::string& dataDir);
// Needs the front-end fonts step first.
bool CreselWriter_WriteDemo(const DemoContext& ctx);
