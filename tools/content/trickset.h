// The game's own trick set: flips, held grabs, grinds, lip tricks, manuals,
// specials and the bails, their key tables for every roster skater, written
// to the demo data as "tricks.bin".
#pragma once
#include <cstdint>
#include <vector>

#include "tools/content/demo.h"
#include "tools/content/tricks_writer.h"

namespace trickset {

// Bail types with a script of their own (the others take type 0's).
constexpr int BAIL_TYPES = 21;
constexpr int BAIL_GRIND = 4;
constexpr int BAIL_LIP = 5;
constexpr int BAIL_MANUAL = 6;

tricksw::TrickSet Demo();
// Every animation id the set's scripts name.
std::vector<uint16_t> DemoAnims();

}  // namespace trickset

bool TricksWriter_WriteDemo(const DemoContext& ctx);
