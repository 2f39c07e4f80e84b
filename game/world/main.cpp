#include "game/world/main.h"

#include <cstring>

#include "game/engine/collide.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/engine/music.h"
#include "game/engine/palette.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "game/world/demo.h"
#include "pc/D3dTimer.h"
#include "pc/d3dtexpcport.h"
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
int32_t FrameStepWhole = 0;
int32_t FrameStepSquared = 256;
int32_t ElapsedTicksScaled = 4096;
int32_t GameFrameCount = 0;
int32_t RunOverState = 0;
int32_t EndCode = 0;
int32_t CurrentViewIndex = 0;
int32_t LevelHeights[2] = {0x7FFFFFFF, 0x7FFFFFFF};
uint8_t ExtraRegionIndex = 255;
uint32_t MovieScreenFlag = 0;
int16_t LevelDepthBiasDefaults[3] = {0, 0, 0};

// Until the shell exists: the heap, the pads and sound, the double buffer
// and the demo frames.
int32_t Main_Run() {
  Career_InitSettings();
  Init_Startup();
  Demo_SoundBegin();
  DB_Init(0, 0, 1, 0);
  Demo_RunFrameLoop();
  Demo_SoundEnd();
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
  // The engine modules' start-of-program state.
  M3dColij_StaticInit();
  Utils_StaticInit();
  GameFmv_StaticInit();
  // A frame may begin before any view is opened: the fog tables read the
  // current viewport's far distance.
  M3dRenderState.viewport = &M3dDefaultViewport;
  GameHeapBlock = Main_AllocHeapBlock();
  ZV_ASSERT(GameHeapBlock != nullptr, "Could not allocate the game heap");
  if (GameHeapBlock == nullptr) return;
  std::memset(GameHeapBlock, 0, GAME_HEAP_SIZE);
  Init_Heap(MEM_HEAP0_SIZE);
  Roster_BackupFlags();
  Career_Reset();
}

void Init_Cleanup() {
  M3dRenderState.viewport = &M3dDefaultViewport;
  SuspendDistance = SUSPEND_DISTANCE_DEFAULT;
  // Every level begins the same random sequence.
  Utils_SeedRand(UTILS_LEVEL_SEED);
}

void Main_InitLevelObjects() { D3DTimer_ResetCounters(); }

void Main_GameLogic() {}

void Main_UpdateScoreCounters() { RunOverState = 1; }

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

// Offsets of the BMP header fields read here.
constexpr uint32_t BMP_DEPTH_FIELD = 28;

void Main_LoadBMPTexture(uint32_t checksum, const char* fileName) {
  TextureRecord* record = Spool_FindTexture(checksum);
  if (record == nullptr) return;
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad(fileName, 1, &size));
  if (bitmap == nullptr) return;
  const char* name = fileName ? fileName : "";
  // A file too short for its depth field has none to check; the texture
  // builder refuses it by its byte count.
  uint32_t bits = 0;
  if (size >= int32_t(BMP_DEPTH_FIELD + 2)) bits = bitmap[BMP_DEPTH_FIELD] | bitmap[BMP_DEPTH_FIELD + 1] << 8;
  if (const PaletteRecord* palette = GameMem_Ptr<PaletteRecord>(record->palette)) {
    if (palette->kind == PAL_KIND_256) ZV_ASSERT(bits == 8, "  %s not eight bits!", name);
    else if (palette->kind == PAL_KIND_16) ZV_ASSERT(bits == 4, "  %s not four bits!", name);
  }
  const int32_t grey = (Career_GetCheat(13) && LevelLoadingFlag) ? 1 : 0;
  Tex_LoadFromImage(Tex_OwnerTexture(record), bitmap, record, name, 1, grey, static_cast<uint32_t>(size));
  Mem_Free(bitmap);
}

// The same generator and state as Utils_Rand.
int32_t Rand_Range(int32_t n) { return Utils_Rand(n); }
