#include "game/world/main.h"

#include <cstring>

#include "game/engine/db.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/world/demo.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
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

// Until the shell exists: the heap, the double buffer and the demo frames.
int32_t Main_Run() {
  Init_Startup();
  DB_Init(0, 0, 1, 0);
  Demo_RunFrameLoop();
  DB_Free();
  Main_FreeHeapBlock();
  return 0;
}

// Counters of the start-up's own, zeroed with the heaps.
static uint32_t HeapInitCount = 0;

// The block is carved from the game memory space once and handed out again
// by every later start-up while it is still carved there.
static uint8_t* HeapBlockSpace = nullptr;
static uint8_t* HeapBlockCarved = nullptr;

static uint8_t* Main_AllocHeapBlock() {
  if (!GameMem_Init()) return nullptr;
  auto* top = static_cast<uint8_t*>(GameMem_Carve(0, 4));
  bool reuse = HeapBlockCarved && HeapBlockSpace == GameMem_Base() && top >= HeapBlockCarved + GAME_HEAP_SIZE;
  if (!reuse) {
    HeapBlockCarved = static_cast<uint8_t*>(GameMem_Carve(GAME_HEAP_SIZE, 16));
    HeapBlockSpace = GameMem_Base();
  }
  return HeapBlockCarved;
}

void Main_FreeHeapBlock() { GameHeapBlock = nullptr; }

void Init_Heap(uint32_t heap0Size) {
  ZV_ASSERT(GameHeapBlock != nullptr, "No heap block");
  if (GameHeapBlock == nullptr) return;
  if (heap0Size > GAME_HEAP_SIZE) heap0Size = GAME_HEAP_SIZE;
  uint32_t start = GameMem_Offset(GameHeapBlock);
  HEAPBOT[0] = start;
  HEAPTOP[0] = start + heap0Size;
  HEAPBOT[1] = start + heap0Size;
  HEAPTOP[1] = start + GAME_HEAP_SIZE;
  Mem_Init();
  ClassLiveBytes = 0;
  HeapInitCount = 0;
}

void Init_Startup() {
  GameHeapBlock = Main_AllocHeapBlock();
  ZV_ASSERT(GameHeapBlock != nullptr, "Could not allocate the game heap");
  if (GameHeapBlock == nullptr) return;
  std::memset(GameHeapBlock, 0, GAME_HEAP_SIZE);
  Init_Heap(MEM_HEAP0_SIZE);
}

void Init_Cleanup() { SuspendDistance = SUSPEND_DISTANCE_DEFAULT; }

void Main_InitLevelObjects() { D3DTimer_ResetCounters(); }

void Main_GameLogic() {}

uint32_t Main_RequestPause() {
  if (GamePaused != 0) return GamePaused;
  Main_PauseRequest = 1;
  return 1;
}

void Main_SetPrimLimit() {
  PrimLimit = pDoubleBuffer->primArea ? pDoubleBuffer->primArea + PrimAreaSize : nullptr;
}

void Main_EmptyHookA() {}

void Main_EmptyHookB() {}

void Main_LoadBMPTexture(uint32_t checksum, const char* fileName) {
  (void)checksum;
  (void)fileName;
}

// The same generator and state as Utils_Rand.
int32_t Rand_Range(int32_t n) { return Utils_Rand(n); }
