#include "game/world/camera.h"

uint32_t ClockHold = 0;
