// The game camera.
#pragma once
#include <cstdint>

// Nonzero while the debug free-look mode is on; the game clock holds then.
extern uint32_t ClockHold;
