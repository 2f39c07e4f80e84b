// Colour post-effects on the packets already in the current ordering table:
// a fade from a target colour back to the packets' own, and a brightness
// ramp down to black.
#pragma once
#include <cstdint>

struct PostStateRecord {
  uint16_t fadeFactor;
  uint8_t fadeShift;
  uint8_t fadeRed, fadeGreen, fadeBlue;
  uint8_t brightness = 128;  // 128: unchanged
  uint8_t brightnessOn;
};
extern PostStateRecord PostState;

// The ordering-table entry whose chain the walk follows (the last entry of a
// one-player table).
constexpr int32_t POST_WALK_ENTRY = 4097;

using PostCallback = void (*)(uint8_t* packet);

void Post_StartFade(int32_t shift, int32_t red, int32_t green, int32_t blue);
void Post_Update();
void Post_StartBrightness();
void Post_StepBrightness();
void Post_WalkPrimitives(PostCallback callback);
void Post_FadeColourCallback(uint8_t* packet);
void Post_ScaleBrightnessCallback(uint8_t* packet);
void Post_IdentityCallback(uint8_t* packet);
