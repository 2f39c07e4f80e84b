// Builds a playable level from a park.
#pragma once
#include <cstdint>

void LevelGen_BuildLevel();
void LevelGen_LoadTheme(int32_t theme);
