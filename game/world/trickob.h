// Trick objects: scenery that reacts to combos. Only the disco cheat's part
// stands here so far.
#pragma once
#include <cstdint>

// The disco cheat: trick objects pulse in colours.
extern uint32_t TrickObDisco;
// Hits every environment item for the first skater while TrickObDisco is set.
void TrickOb_ProcessAll();
