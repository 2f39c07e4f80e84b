#include "game/world/main.h"

#include "game/frontend/front.h"
#include "pc/platform/gamemem.h"

uint8_t* GameHeapBlock = nullptr;
uint8_t Main_PauseRequest = 0;

int32_t GameMode = GAMEMODE_NONE;
int32_t HorseTurnPlayer = 0;
int32_t PlayerCount = 1;
int32_t LevelIndex = 0;
CVesk* PlayerSkaters[2] = {nullptr, nullptr};
int32_t FrameTimeStep = 256;
int32_t GameTimeTicks = 0;
int32_t CurrentViewIndex = 0;
int32_t LevelHeights[2] = {0x7FFFFFFF, 0x7FFFFFFF};
uint8_t ExtraRegionIndex = 255;
uint32_t MovieScreenFlag = 0;
int16_t LevelDepthBiasDefaults[3] = {0, 0, 0};

int32_t Main_Run() { return 0; }

void Main_FreeHeapBlock() { GameHeapBlock = nullptr; }

void Init_Heap(uint32_t heap0Size) { (void)heap0Size; }

void Init_Startup() {}

void Init_Cleanup() {}

void Main_InitLevelObjects() {}

void Main_GameLogic() {}

uint32_t Main_RequestPause() {
  if (GamePaused != 0) return GamePaused;
  Main_PauseRequest = 1;
  return 1;
}

void Main_SetPrimLimit() {}

void Main_EmptyHookA() {}

void Main_EmptyHookB() {}

void Main_LoadBMPTexture(uint32_t checksum, const char* fileName) {
  (void)checksum;
  (void)fileName;
}

int32_t Rand_Range(int32_t n) {
  (void)n;
  return 0;
}
