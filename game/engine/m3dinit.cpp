/*
 * Fits the projection scales to the device screen and turns a fog start and range into settings,
 * writing both to the shared M3dRenderState and mirroring the fog values in M3dCameraFog.
 */
#include "game/engine/m3dinit.h"

#include "game/engine/m3d.h"
#include "game/engine/m3dsetup.h"
#include "pc/WinMain.h"
#include "pc/debug.h"

void M3d_SetAspect(int32_t, int32_t) {
  uint32_t w = 0, h = 0;
  Win_GetScreenSize(&w, &h);
  if (w == 0 || h == 0) return;  // no screen yet: keep the last aspect
  M3dRenderState.screenWidth = w;
  M3dRenderState.screenHeight = h;
  // 1280 x 720 is wider than 4:3, so X becomes 3840 * 4096 / 2880 = 5461 and Y stays 4096.
  if (3 * w > 4 * h) {
    M3dRenderState.projScaleY = 4096;
    M3dRenderState.projScaleX = static_cast<int32_t>((3 * w * 4096u) / (4 * h));
  } else {
    M3dRenderState.projScaleX = 4096;
    M3dRenderState.projScaleY = static_cast<int32_t>((h * 16384u) / (3 * w));
  }
}

void M3d_SetFog(int32_t, int32_t start, int32_t range) {
  ZV_ASSERT(range > 0 && (range & (range - 1)) == 0, "Fogging range must be a power of two");
  M3dRenderState.farClip = start + range;
  M3dRenderState.fogStartSetting = static_cast<int16_t>(start);
  int32_t shift = 0;
  if (range > 0) {
    int32_t r = range;
    // Finds the shift that scales range to 4096: 2048 gives 1, 8192 gives -1.
    while (r < 4096) {
      r <<= 1;
      ++shift;
    }
    while (r > 4096) {
      r >>= 1;
      --shift;
    }
  }
  M3dRenderState.fogShiftSetting = static_cast<int16_t>(shift);
  // The skater's camera-point code reads its own copy.
  M3dCameraFog.farClip = M3dRenderState.farClip;
  M3dCameraFog.fogStart = M3dRenderState.fogStartSetting;
  M3dCameraFog.fogShift = M3dRenderState.fogShiftSetting;
}
