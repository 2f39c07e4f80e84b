/*
 * Loads and stores the VIDEO section of the configuration and turns it into the values the
 * renderer reads. VidMenu_Settings holds the choices; loading checks them, then derives the render
 * mode, texture switch, fog scale and brightness. Saving writes the choices back and refreshes
 * just fog and brightness, so a changed renderer or quality reaches RenderMode at the next load.
 */
#include "game/screens/video.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/config/config.h"
#include "pc/fixedPoly.h"

uint32_t RenderMode = 0;
uint8_t UseReplacementTextures = 1;
float FogScaleSetting = 1.5f;

const char* const VidMenu_Resolutions[] = {"640x480"};
const int32_t VidMenu_ResolutionCount = sizeof VidMenu_Resolutions / sizeof VidMenu_Resolutions[0];

VideoSettings VidMenu_Settings = {VIDMENU_HARDWARE, 0, 0, VIDMENU_NORMAL, 150};

static const char* const VIDEO_SECTION = "VIDEO";

// The leading decimal number of `text`, 0 when there is none; a number too
// large for 32 bits gives `overflow`, which every caller treats as out of range.
static int32_t ParseInt(const char* text, int32_t overflow) {
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(text, &end, 10);
  // Text without a leading number, or an empty value, gives 0. The callers' range checks then
  // accept it as a gamma but replace it with 150 for the fog scale.
  if (end == text) return 0;
  if (errno != 0 || v < INT32_MIN || v > INT32_MAX) return overflow;
  return static_cast<int32_t>(v);
}

float VidMenu_AppliedGamma = 0.0f;

static void ApplyGamma() {
  // The mapping is linear: -15 gives 0.5, 0 gives 2.0 and 15 gives 3.5.
  VidMenu_AppliedGamma = static_cast<float>(VidMenu_Settings.mGamma) / 10.0f + 2.0f;
  FixedPoly_SetBrightness(VidMenu_AppliedGamma);
}

void VidMenu_LoadConfig() {
  VideoSettings& s = VidMenu_Settings;
  char value[CONFIG_VALUE_SIZE];
  char def[32];

  Config_GetString(VIDEO_SECTION, "RENDERER", s.mRenderer == VIDMENU_SOFTWARE ? "Software" : "Hardware", value);
  s.mRenderer = strcmp(value, "Software") == 0 ? VIDMENU_SOFTWARE : VIDMENU_HARDWARE;

  Config_GetString(VIDEO_SECTION, "RESOLUTION", VidMenu_Resolutions[s.mResolution], value);
  for (int32_t i = 0; i < VidMenu_ResolutionCount; i++) {
    // An unknown resolution leaves the index unchanged, so it must already be valid when the
    // default is looked up above.
    if (strcmp(value, VidMenu_Resolutions[i]) == 0) s.mResolution = i;
  }

  snprintf(def, sizeof def, "%i", s.mGamma);
  Config_GetString(VIDEO_SECTION, "GAMMA", def, value);
  s.mGamma = ParseInt(value, INT32_MAX);
  if (s.mGamma < -15 || s.mGamma > 15) s.mGamma = 0;

  Config_GetString(VIDEO_SECTION, "QUALITY", s.mQuality == VIDMENU_HIGH ? "High" : "Normal", value);
  if (strcmp(value, "High") == 0) s.mQuality = VIDMENU_HIGH;
  else if (strcmp(value, "Normal") == 0) s.mQuality = VIDMENU_NORMAL;

  snprintf(def, sizeof def, "%i", s.mFogScale);
  Config_GetString(VIDEO_SECTION, "FOGSCALE", def, value);
  s.mFogScale = ParseInt(value, INT32_MAX);
  if (s.mFogScale < 50 || s.mFogScale > 500) s.mFogScale = 150;

  // This comes after the range checks so that the corrected values are the ones written.
  if (Config_VersionWasReset()) VidMenu_SaveConfig();

  if (s.mRenderer == VIDMENU_HARDWARE) {
    RenderMode = 0;
    UseReplacementTextures = 1;
  } else {
    // Software rendering uses mode 2 with replacement textures for High and mode 1 without them
    // for Normal; the hardware branch ignores quality.
    RenderMode = s.mQuality == VIDMENU_HIGH ? 2 : 1;
    UseReplacementTextures = s.mQuality == VIDMENU_HIGH ? 1 : 0;
  }
  FogScaleSetting = static_cast<float>(s.mFogScale) / 100.0f;
  ApplyGamma();
}

void VidMenu_SaveConfig() {
  const VideoSettings& s = VidMenu_Settings;
  char value[32];
  Config_SetString(VIDEO_SECTION, "RENDERER", s.mRenderer == VIDMENU_SOFTWARE ? "Software" : "Hardware");
  Config_SetString(VIDEO_SECTION, "RESOLUTION", VidMenu_Resolutions[s.mResolution]);
  snprintf(value, sizeof value, "%i", s.mGamma);
  Config_SetString(VIDEO_SECTION, "GAMMA", value);
  Config_SetString(VIDEO_SECTION, "QUALITY", s.mQuality == VIDMENU_HIGH ? "High" : "Normal");
  snprintf(value, sizeof value, "%i", s.mFogScale);
  Config_SetString(VIDEO_SECTION, "FOGSCALE", value);
  FogScaleSetting = static_cast<float>(s.mFogScale) / 100.0f;
  ApplyGamma();
}
