#include "game/frontend/front.h"

#include <cstdio>
#include <iterator>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/skater/career.h"
#include "game/skater/goals.h"
#include "game/skater/panel.h"
#include "game/skater/physics.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/video.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "game/world/rail.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/platform/hostopts.h"
#include "pc/wingl.h"

// The particles' textures (the particle system's own module).

uint32_t GamePaused = 0;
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

// ---- The shell loop and the game launch ----

uint8_t ShellQuitFlag = 0;
int32_t ShellResumeWord = 0;
uint8_t ShellDemoMode = 0;
int32_t FrontVolumes[2] = {0, 0};
uint8_t CustomParkActive = 0;
const char* LevelTrigName = nullptr;
int32_t GState = GSTATE_NORMAL;
int32_t FrontFrameCount = 0;

namespace {


bool QuitHeld = false;
uint32_t QuitHoldStart = 0;

void PauseGame() {
  GamePaused = 1;
  SFX_PauseAll();
}

// Control goes back to the game.
void ResumeGame() {
  GamePaused = 0;
  if (EndCode != ENDCODE_GOALS && EndCode != ENDCODE_NOSAVE && EndCode != ENDCODE_QUIT) SFX_ResumeAll();
  for (CVesk* s : PlayerSkaters) {
    if (s == nullptr) continue;
    s->mJumpLocked = FrameStepWhole + 1;
    s->mGrindLock = FrameStepWhole + 1;
  }
}

void QuitGame() {
  EndCode = ENDCODE_QUIT;
  ShellQuitFlag = 1;
}

}  // namespace

namespace {
struct LaunchChoice {
  int32_t mode, level, players;
};
LaunchChoice Launch{GAMEMODE_CAREER, 0, 1};
}  // namespace

void Front_SetLaunch(int32_t mode, int32_t level, int32_t players) { Launch = LaunchChoice{mode, level, players}; }

void FrontEnd2_Main() {
  ShellQuitFlag = 0;
  InFrontEnd = 1;
  while (!ShellQuitFlag && !WinMain_CloseRequested()) {
    LevelIndex = Launch.level;
    GameMode = Launch.mode;
    PlayerCount = Launch.players;
    InFrontEnd = 0;
    LaunchGame(LevelIndex);
    InFrontEnd = 1;
    // A loaded replay or demo plays once: the next game records its own run
    // and loads its skater's animations itself.
    ReplayPlayback = 0;
    ShellReplayLoaded = 0;
    ReplaySkaterCount = 0;
    VideoHighlightIndex = 0;
    // Nothing to play: going round again would only spin.
    if (EndCode == ENDCODE_LOADFAILED) break;
  }
}

void FrontEnd2_PlayVolumeSample() {}

int32_t FrontEnd2_IsReplayActive() { return 0; }

void Front_ShowBitmapScreen(const char* file) {
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad(file, 1, &size));
  D3DSprite* sprite = nullptr;
  if (bitmap && D3DDevice) sprite = new D3DSprite(bitmap, file, 1, static_cast<uint32_t>(size));
  else if (bitmap) Mem_Free(bitmap);
  for (int frame = 0; frame < 2; frame++) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    DB_Swap();
    if (sprite) sprite->Draw(pDoubleBuffer->orderingTable, 0, 0);
    DB_Draw();
  }
  delete sprite;
}

// ---- The in-level front end ----

void Front_LoadGame() {
  LevelLoadingFlag = 1;
  ScreenFlashLoadingTicks = 0;
  ScreenFlashIdleTicks = 0;
  PadRecords[0].buttons[PAD_TRIANGLE].pressed = 0;
  DB_Init(0, 0, 1, 0);
  if (Main_LoadDemo() != 0) return;
  const LevelTableRow* row = (LevelIndex >= 0 && LevelIndex < NUM_LEVELS) ? &LevelTable[LevelIndex] : nullptr;
  LevelTrigName = row ? row->mTrigName : nullptr;
  Debug_Printf("\tLoading Level: %s\r\n", row ? row->mName : "");
  // The generated park brings its own gap list.
  TrigGapList = (LevelIndex >= 10 && LevelIndex <= 12) ? SecondGapList : CareerGapList;
  Utils_SeedRand(UTILS_LEVEL_SEED);
  FileIO_SetOption(2000);
  SFX_OpenShellBank(Front_GetSoundBankName());
  SFX_OpenLevelBank(row ? row->mShortName : nullptr);
  FileIO_SetOption(4);
  // The skaters' models come with the skaters.
  LevelLoadingFlag = 0;
  LevelLoadingFlag = 1;
  Spool_PSX("items", SPOOL_MODE_MODEL, 0, 1);
  Spool_PSX("bits", SPOOL_MODE_MODEL, 0, 1);
  UseModelRegion = 255;
  Spool_Sync();
  // The particle lists start empty before the parse, which makes the lights
  // (bits); emptied after it, they would lose them.
  Bit_Init();
  if (LevelTrigName && Trig_Load(LevelTrigName)) {
    Trig_RunAutoexec();
    Trig_Parse();
    Rail_Init();
  }
  // A career level's goal checklist while the level loads (the competition
  // levels and the two secret ones have their own pictures).
  if (GameMode == GAMEMODE_CAREER && row != nullptr && (row->mCompetition & 0xFF) == 0 && LevelIndex != 8 &&
      LevelIndex != 9)
    Career_ShowChecklist(2);
  delete ScorePanelSprite;
  delete SpecialBarSprite;
  ScorePanelSprite = new Sprite2("scorep.bmp", 0, 64, 64);
  SpecialBarSprite = new Sprite2("spec_bar.bmp", 0, 64, 64);
  Panel_Init();
  LevelLoadingFlag = 0;
  if (LoadAborted) return;
  Main_CreateSkaters();
  if (MechList != nullptr) Trig_ExecuteRestart();
  Pad_ResetAll();
  Pad_ReadAll();
  Front_CheckQuit(0);
}

int32_t Front_CheckQuit(int32_t) { return LoadAborted; }

const char* Front_GetSoundBankName() {
  if (PlayerCount == 2) return "vrelo7p.vab";
  const int32_t row = PlayerSkaters[0] ? PlayerSkaters[0]->mSkaterIndex : Get_Selected_Skater(0);
  const bool alternative = row >= 0 && row < NUM_ROSTER_ROWS && (SkaterRoster[row].mFlags & ROSTER_ALT_VOICE);
  return alternative ? "vrelo7g.vab" : "vrelo7.vab";
}

void Front_Update() {
  FrontFrameCount++;
  if (Main_PauseRequest && GState == GSTATE_NORMAL) {
    Main_PauseRequest = 0;
    if (!GamePaused) PauseGame();
  }
  bool bothHeld = false;
  for (const PadRecord& pad : PadRecords)
    bothHeld = bothHeld || (pad.buttons[PAD_START].held && pad.buttons[PAD_SELECT].held);
  const uint32_t now = TickCounters.total.load(std::memory_order_relaxed);
  if (!bothHeld) {
    QuitHeld = false;
  } else if (!QuitHeld) {
    QuitHeld = true;
    QuitHoldStart = now;
  } else if (now - QuitHoldStart > FRONT_QUIT_HOLD_TICKS) {
    QuitHeld = false;
    QuitGame();
  }
  const int32_t limit = Host_Options().frames;
  if (limit >= 0 && FrontFrameCount >= limit) QuitGame();
  if (EndCode != ENDCODE_NONE) return;
  bool toggle = false;
  for (PadRecord& pad : PadRecords) {
    if (pad.buttons[PAD_START].pressed) {
      pad.buttons[PAD_START].pressed = 0;
      toggle = true;
    }
  }
  if (toggle) {
    if (GamePaused) ResumeGame();
    else PauseGame();
    return;
  }
  // The pause and end-of-run menus: Cross retries the run.
  if (GamePaused && PadRecords[0].buttons[PAD_CROSS].pressed) {
    PadRecords[0].buttons[PAD_CROSS].pressed = 0;
    EndCode = ENDCODE_TWEAKJUMP;
    ResumeGame();
  }
}

void Front_Draw() {}
void Front_CreateMenus() {}
void Front_DeleteMenus() {}
namespace {
// The stand-in menus' replay step: 0 none, 1 the whole run plays, 2 its
// highlights play.
int32_t ReplayStep = 0;
}  // namespace

// Until the end-of-level menu exists it plays the run's replay ("Play
// Replay"), then its highlights, then retries.
void Front_SwitchOnEndLevelMenu() {
  EndCode = ENDCODE_TWEAKJUMP;
  if (ShellDemoMode || ReplayPlayback || GVInfo[0].mFramesRecorded == 0) return;
  VideoMenuShown = 0;
  VideoHighlightIndex = -1;
  ReplayStep = 1;
}

void Front_SwitchOnVideoScreen() {
  EndCode = ENDCODE_TWEAKJUMP;
  VideoMenuShown = 0;
  Video_StopAll();
  if (ReplayPlayback || ShellDemoMode) {
    // A saved replay from the shell or the attract demo has played: the game
    // ends.
    ShellReplayLoaded = 0;
    EndCode = ENDCODE_QUIT;
    ReplayStep = 0;
    return;
  }
  if (ReplayStep == 1) {
    Video_PickHighlights();
    if (GVInfo[0].mHighlights[0].mScore != 0) {
      VideoHighlightIndex = 1;
      ReplayStep = 2;
      return;
    }
  }
  VideoHighlightIndex = 0;
  ReplayStep = 0;
}
void LoadScreen_StopProgress() { LoadScreenProgress.active = 0; }

void Front_SetGState(int32_t state, int32_t line) {
  Debug_Printf("GState %d -> %d (%d)\n", GState, state, line);
  GState = state;
}
