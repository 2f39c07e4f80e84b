#include "game/frontend/front.h"

#include <cstdio>

#include "game/engine/mem.h"
#include "pc/debug.h"

uint32_t GamePaused = 0;
uint32_t HostScreenId = 0;
uint8_t LevelLoadingFlag = 0;
char D3DLevelName[D3D_LEVEL_NAME_SIZE] = "";
uint32_t InFrontEnd = 0;
uint8_t StylusLayerActive = 0;
StylusState Stylus = {};
CClass* StylusPromptSprites[2] = {nullptr, nullptr};

void LoadScreen_UpdateProgress() {}

void Front_ClearUnplugTimer() {}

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
  (void)x;
  (void)y;
  (void)down;
}
