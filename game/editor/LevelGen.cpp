#include "game/editor/LevelGen.h"

#include <cstdio>

#include "game/frontend/front.h"

void LevelGen_BuildLevel() {}

void LevelGen_LoadTheme(int32_t theme) {
  // Names the folder of the theme's replacement textures.
  snprintf(D3DLevelName, sizeof D3DLevelName, "Ed%i", theme + 1);
}
