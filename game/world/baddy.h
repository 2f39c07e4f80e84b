// Scripted world objects. Until the script objects exist this module holds
// only the per-player water line that scripts set and the skater reads.
#pragma once
#include <cstdint>

// No water: the skater is never below this line.
constexpr int32_t WATER_NONE = 0x7FFFFFFF;

// World y of the water surface, per player (the first for the head of the
// skater list, the second for the other).
extern int32_t WaterHeight[2];
