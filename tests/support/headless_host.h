// Brings the host up headless the way start-up does, as far as drawing needs:
// heap, display and device, primitive conversion and texture formats.
#pragma once
#include <gtest/gtest.h>

#include "game/engine/m3d.h"
#include "game/screens/video.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/d3dtexpcport.h"
#include "pc/device/d3d.h"
#include "pc/device/d3dpresent.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "pc/wingl.h"

// Callers check HasFatalFailure() afterwards.
inline void StartHeadlessHost(int32_t inputMode) {
  WinGl_ResetForTest();
  Present_ResetForTest();
  Png_DropCapturedFrame();
  MMTimer_ResetForTest();
  D3DTimer_ResetForTest();
  FixedPoly_ResetForTest();
  Host_Options().headless = true;
  Host_Options().screenshot.clear();
  RenderMode = 0;
  InputMode = inputMode;
  LevelIndex = 0;
  PlayerCount = 1;
  Init_Startup();
  ASSERT_NE(GameHeapBlock, nullptr);
  // The tests' views are the default one, not the game's, without fog.
  M3dRenderState.viewport = &M3dDefaultViewport;
  M3dRenderState.fogStartSetting = 0x7FFF;
  Win_SetupDisplay();
  ASSERT_NE(D3DDevice, nullptr);
  FixedPoly_Init();
  Tex_InitPixelFormat();
  FixedPoly_SetBrightness(1.0f);
}
