#include "game/editor/LevelGen.h"

void LevelGen_BuildLevel() {}

void LevelGen_LoadTheme(int32_t theme) { (void)theme; }
