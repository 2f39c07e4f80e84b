// Video options: the "VIDEO" section of the configuration file.
#pragma once
#include <cstdint>

// 0 hardware; 1 software, normal quality; 2 software, high quality.
extern uint32_t RenderMode;
extern uint8_t UseReplacementTextures;
extern float FogScaleSetting;

void VidMenu_LoadConfig();
void VidMenu_SaveConfig();
