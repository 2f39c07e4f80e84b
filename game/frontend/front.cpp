#include "game/frontend/front.h"

#include <cstdio>

#include "game/engine/mem.h"
#include "game/engine/utils.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/wingl.h"

uint32_t GamePaused = 0;
int32_t CustomParkActive = 0;
uint32_t HostScreenId = 0;
uint8_t LevelLoadingFlag = 0;
char D3DLevelName[D3D_LEVEL_NAME_SIZE] = "";
uint32_t InFrontEnd = 0;
SongPosition FrontSongPosition = {};
uint8_t StylusLayerActive = 0;
StylusState Stylus = {};
CClass* StylusPromptSprites[2] = {nullptr, nullptr};

LoadScreenProgressRecord LoadScreenProgress = {};
uint8_t LoadAborted = 0;

void LoadScreen_UpdateProgress() {
  LoadScreenProgressRecord& r = LoadScreenProgress;
  if (LoadAborted || !r.active) return;
  // Unsigned difference: right across a wrap of the counter.
  const uint32_t elapsed = TickCounters.total.load(std::memory_order_relaxed) - r.startTick;
  r.progress = elapsed < r.expectedDuration ? elapsed : r.expectedDuration;
}

void Front_ClearUnplugTimer() { ScreenFlashState.framesLeft = 0; }

void MenuPc_Nothing() {}

void MENUPC_Close() {
  for (CClass*& sprite : StylusPromptSprites) {
    delete sprite;
    sprite = nullptr;
  }
  Debug_Printf("MENUPC_Close()\n");
  StylusLayerActive = 0;
}

void MenuPc_ResetStylus() {
  StylusLayerActive = 1;
  Stylus.mTap = 0;
  Stylus.mHit = 0;
}

void MenuPc_ShowMousePos(int32_t x, int32_t y, int32_t down) {
  // Window pixels to the 512 x 240 virtual screen.
  int32_t vx = ScreenWidth ? static_cast<int32_t>(int64_t(x) * 512 / int64_t(ScreenWidth)) : 0;
  int32_t vy = ScreenHeight ? static_cast<int32_t>(int64_t(y) * 240 / int64_t(ScreenHeight)) : 0;
  Stylus.mMoved = (vx != Stylus.mX || vy != Stylus.mY) ? 1 : 0;
  uint8_t isDown = down ? 1 : 0;
  Stylus.mTap = (Stylus.mDown && !isDown) ? 1 : 0;
  if (Stylus.mTap) Debug_Printf("Mouse Pos: %d,%d\n", vx, vy);
  Stylus.mX = vx;
  Stylus.mY = vy;
  Stylus.mDown = isDown;
}
