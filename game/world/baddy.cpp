#include "game/world/baddy.h"

int32_t WaterHeight[2] = {WATER_NONE, WATER_NONE};
