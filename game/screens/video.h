// Video options: the "VIDEO" section of the configuration file.
#pragma once
#include <cstdint>

// 0 hardware; 1 software, normal quality; 2 software, high quality.
extern uint32_t RenderMode;
extern uint8_t UseReplacementTextures;
extern float FogScaleSetting;

// The settings as the options screen holds them.
enum : int32_t { VIDMENU_HARDWARE = 0, VIDMENU_SOFTWARE = 1 };
enum : int32_t { VIDMENU_NORMAL = 0, VIDMENU_HIGH = 1 };
struct VideoSettings {
  int32_t mRenderer;
  int32_t mResolution;  // index into VidMenu_Resolutions
  int32_t mGamma;       // -15..15
  int32_t mQuality;
  int32_t mFogScale;    // hundredths, 50..500
};
extern VideoSettings VidMenu_Settings;
extern const char* const VidMenu_Resolutions[];
extern const int32_t VidMenu_ResolutionCount;

// The gamma last handed to the brightness tables.
extern float VidMenu_AppliedGamma;

void VidMenu_LoadConfig();
void VidMenu_SaveConfig();
