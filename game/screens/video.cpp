#include "game/screens/video.h"

uint32_t RenderMode = 0;
uint8_t UseReplacementTextures = 1;
float FogScaleSetting = 1.5f;

void VidMenu_LoadConfig() {}

void VidMenu_SaveConfig() {}
