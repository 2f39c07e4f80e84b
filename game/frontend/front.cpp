#include "game/frontend/front.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/creator/create.h"
#include "game/creator/custmgr.h"
#include "game/editor/LevelGen.h"
#include "game/engine/DynamicLogo.h"
#include "game/engine/db.h"
#include "pc/platform/png.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/psx.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/editor/EditorGlobal.h"
#include "game/editor/LevelGen.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/loadscreen.h"
#include "game/frontend/message.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/competition.h"
#include "game/skater/goals.h"
#include "game/skater/mech.h"
#include "game/skater/skaterdata.h"
#include "game/skater/tag.h"
#include "game/skater/panel.h"
#include "game/skater/physics.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/video.h"
#include "game/world/bit.h"
#include "game/world/camera.h"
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
uint8_t LevelTextureLoad = 0;
char D3DLevelName[D3D_LEVEL_NAME_SIZE] = "";
SongPosition FrontSongPosition = {};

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
bool LaunchSet = false;
}  // namespace

void Front_SetLaunch(int32_t mode, int32_t level, int32_t players) {
  Launch = LaunchChoice{mode, level, players};
  LaunchSet = true;
}

void Front_ClearLaunch() { LaunchSet = false; }
bool Front_LaunchIsSet() { return LaunchSet; }

void Front_RunSetLaunches() {
  ShellQuitFlag = 0;
  InShell = 1;
  // The frame limit and the quit hold count from this start of the shell,
  // not from an earlier run of the program.
  FrontFrameCount = 0;
  QuitHeld = false;
  QuitHoldStart = 0;
  while (!ShellQuitFlag && !WinMain_CloseRequested()) {
    LevelIndex = Launch.level;
    GameMode = Launch.mode;
    PlayerCount = Launch.players;
    // As the level select would: each new competition has its title sound.
    CCompetition_ClearFlag();
    // The timed two-player modes take the time menu's first choice, one
    // minute, until the time select exists.
    if (GameMode == GAMEMODE_TRICK || GameMode == GAMEMODE_GRAFFITI || GameMode == GAMEMODE_TAG)
      Settings.mRunLength = 3630;
    InShell = 0;
    Competition_SetupIfActive();
    LaunchGame(LevelIndex);
    InShell = 1;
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

// ---- The end screens of competitions and tag ----
//
// The least of the in-level front end's states around a competition's heats
// and at the end of a tag game; the menus between them are not built, so a
// button moves on where the menus would.

namespace {

// A button pressed on either pad (taken).
bool AnyButton() {
  bool any = false;
  for (PadRecord& pad : PadRecords)
    for (int32_t b : {int32_t(PAD_CROSS), int32_t(PAD_TRIANGLE), int32_t(PAD_SQUARE), int32_t(PAD_CIRCLE),
                      int32_t(PAD_START)})
      if (pad.buttons[b].pressed) {
        pad.buttons[b].pressed = 0;
        any = true;
      }
  return any;
}

void PauseForScreen(int32_t state) {
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  GamePaused = 1;
  Mess_DeleteAll();
  SFX_PauseAll();
  Front_SetGState(state, __LINE__);
}

// The game is over: back to the shell.
void EndGame() {
  GamePaused = 0;
  Front_SetGState(GSTATE_NORMAL, __LINE__);
  EndCode = ENDCODE_QUIT;
}

// Follows a state that the competition's end services chose.
void FollowCompetition(int32_t next) {
  if (next == GState) return;
  if (next == GSTATE_ENDLEVELFADESCREEN || next == GSTATE_ENDINGSCREEN)
    EndGame();
  else
    Front_SetGState(next, __LINE__);
}

// The run ended: a heat's results, or the tag score panels.
bool SwitchOnEndScreens() {
  if (Competition_IsActive()) {
    if (CVesk* s = PlayerSkaters[0])
      if (s->mCamera && s->mCamera->mMode == CAMERA_MODE_COMPETITION) s->mCamera->SetMode(CAMERA_MODE_FOLLOW);
    if (GState != GSTATE_ENDHEATREPLAY) PauseForScreen(GSTATE_ENDHEATREPLAY);
    return true;
  }
  if (GameMode == GAMEMODE_TAG && PlayerCount == 2) {
    if (GState != GSTATE_STATS) PauseForScreen(GSTATE_STATS);
    return true;
  }
  return false;
}

bool UpdateEndScreens() {
  CCompetition* c = &TheCompetition;
  int32_t next = GState;
  switch (GState) {
    case GSTATE_ENDHEATREPLAY:
      Competition_StartJudging(c);
      if (AnyButton() && *c->GetFlagAPtr()) Front_SetGState(GSTATE_ENDHEATLADDER, __LINE__);
      return true;
    case GSTATE_ENDHEATLADDER:
      c->StartHeatTimer();
      if (AnyButton() && *c->GetFlagBPtr()) {
        Competition_NextPlayerCompetitor(c);
        if (c->NextRound()) {
          // The next heat: the level runs again in place.
          Front_SetGState(GSTATE_NORMAL, __LINE__);
          ResumeGame();
          EndCode = ENDCODE_TWEAKJUMP;
        } else {
          Front_SetGState(GSTATE_ENDHEATWINLOSE, __LINE__);
        }
      }
      return true;
    case GSTATE_ENDHEATWINLOSE:
      Competition_UpdateHeatEnd(c, &next, AnyButton());
      FollowCompetition(next);
      return true;
    case GSTATE_ENDGAME:
      Competition_UpdateFinalScreen(c, &next, AnyButton());
      FollowCompetition(next);
      return true;
    case GSTATE_STATS:
      if (AnyButton()) EndGame();
      return true;
    case GSTATE_ENDLEVELFADESCREEN:
    case GSTATE_ENDINGSCREEN:
      // The save prompt and the end-of-run menu are not built: the game ends.
      EndGame();
      return true;
    case GSTATE_DUMMY:
      // The movie service stores the state that follows.
      return true;
    default:
      return false;
  }
}

void DrawEndScreens() {
  CCompetition* c = &TheCompetition;
  switch (GState) {
    case GSTATE_ENDHEATREPLAY: Competition_ShowHeatResults(c); break;
    case GSTATE_ENDHEATLADDER: Competition_ShowScores(c); break;
    case GSTATE_ENDHEATWINLOSE: Competition_ShowStandings(c); break;
    case GSTATE_ENDGAME: Competition_AwardMedals(c); break;
    case GSTATE_STATS:
      if (GameMode == GAMEMODE_TAG) Tag_DrawScores();
      break;
    default: break;
  }
}

}  // namespace

// ---- The in-level front end ----

int32_t PlayerModelRegion[2] = {-1, -1};
Sprite2* PausedSprite = nullptr;

namespace {

int16_t ReplaySkaters() {
  return int16_t(GVideoRestart[VIDEO_HEADER_SKATERS] | GVideoRestart[VIDEO_HEADER_SKATERS + 1] << 8);
}

bool IsCustomRow(int32_t skater) {
  return skater >= 0 && skater < NUM_ROSTER_ROWS && (SkaterRoster[skater].mFlags & ROSTER_CUSTOM) != 0;
}

// The default custom body loaded into the player's region and built for the
// player; the built skater's region.
int32_t BuildCustomSkater(int32_t player, int32_t custom, int32_t skater) {
  const int32_t region = Spool_GetSkaterModelIndex(player, skater);
  {
    CustomSkaterManager manager;
    manager.LoadDefaultModel(custom, 0, region);
  }
  PlayerCustomSkaters[player] = Create_NewWorkingSkater(custom, region, 0, nullptr, nullptr);
  return PlayerCustomSkaters[player] ? PlayerCustomSkaters[player]->GetRegion() : -1;
}

// A HUD sprite of the level, handed to the image creation hook.
Sprite2* HudSprite(const char* file) {
  auto* sprite = new Sprite2(file, 1, 64, 64);
  Image_EmptyHookOnCreate(sprite);
  return sprite;
}

}  // namespace

int32_t Front_LoadSkaterModel(int32_t player) {
  const int32_t p = player & 1;
  int32_t region = -1;
  if (TheSkaterManager.IsLoadedCustom(p)) {
    // The career block lends its record's place to the loaded skater while it
    // is built, and gets its own back.
    TheSkaterManager.SwapLoadedSkater(p);
    const int32_t skater = SkaterManager_FindCustomSkater(p);
    SkaterManager_SetSkater(skater, p);
    region = BuildCustomSkater(p, p, skater);
    TheSkaterManager.SwapLoadedSkater(p);
  } else {
    const int32_t skater = TheSkaterManager.GetSkaterId(p);
    if (IsCustomRow(skater)) {
      region = BuildCustomSkater(p, SkaterManager_GetCustomIndex(skater), skater);
    } else {
      const char* file = SkaterManager_GetCostumeFile(skater, TheSkaterManager.GetCostume(p));
      char base[SPOOL_NAME_SIZE + 8] = "";
      if (file) std::snprintf(base, sizeof base, "%s", file);
      if (char* dot = std::strchr(base, '.')) *dot = 0;
      char name[sizeof base + 8];
      std::snprintf(name, sizeof name, "%s.psx", base);
      if (base[0] != 0 && FileIO_Exists(name)) region = Spool_LoadSkaterModel(base, p);
      else Debug_Printf("Skater model %s not found\n", name);
    }
  }
  PlayerModelRegion[p] = region;
  return region;
}

void Front_CopyRegionInfo(int32_t skaterRegion, int32_t animRegion, int32_t custom) {
  ZV_ASSERT(skaterRegion != -1, "Model region should not be -1");
  if (skaterRegion < 0 || skaterRegion >= MAXPSXS || animRegion < 0 || animRegion >= MAXPSXS) return;
  SpoolRegion& s = SpoolRegions[skaterRegion];
  SpoolRegion& a = SpoolRegions[animRegion];
  s.hierarchy = a.hierarchy;
  s.animations = a.animations;
  a.modelTable = s.modelTable;
  if (custom) s.data = a.data;
}

void Front_LoadGame() {
  LevelTextureLoad = 1;
  ScreenFlashLoadingTicks = 0;
  ScreenFlashIdleTicks = 0;
  PadRecords[0].buttons[PAD_TRIANGLE].pressed = 0;
  DB_Init(0, 0, 1, 0);
  LoadScreen_ShowForMode(0);
  if (Main_LoadDemo() != 0) {
    // Nothing more loads, and no wait follows to delete the screen.
    LevelTextureLoad = 0;
    LoadScreen_Release();
    return;
  }
  if (GeneratedParkLevel) DB_Free();
  const LevelTableRow* row = (LevelIndex >= 0 && LevelIndex < NUM_LEVELS) ? &LevelTable[LevelIndex] : nullptr;
  Debug_Printf("\tLoading Level: %s\r\n", row ? row->mName : "");
  LevelTrigName = row ? row->mTrigName : nullptr;
  // The generated park brings its own gap list.
  TrigGapList = (LevelIndex >= 10 && LevelIndex <= 12) ? SecondGapList : CareerGapList;
  if (GeneratedParkLevel) TrigGapList = ParkGapList;
  Utils_SeedRand(UTILS_LEVEL_SEED);
  FileIO_SetOption(2000);
  SFX_OpenShellBank(Front_GetSoundBankName());
  SFX_OpenLevelBank(row ? row->mShortName : nullptr);
  FileIO_SetOption(4);

  const int32_t players = (PlayerCount != 2 || GameMode == GAMEMODE_CONTEST) ? 1 : 2;
  LevelTextureLoad = 0;
  PlayerModelRegion[0] = PlayerModelRegion[1] = -1;
  // Custom skaters first.
  for (int32_t pass = 0; pass < 2; pass++) {
    for (int32_t p = 0; p < players; p++) {
      const int32_t skater = Get_Selected_Skater(p);
      if (IsCustomRow(skater) != (pass == 0)) continue;
      const char* name = skater >= 0 && skater < NUM_ROSTER_ROWS ? SkaterRoster[skater].mName : "";
      Debug_Printf("\tLoading Player: %.*s\r\n", int(ROSTER_NAME_SIZE), name);
      Front_LoadSkaterModel(p);
    }
  }

  LevelTextureLoad = 1;
  Spool_PSX("items", SPOOL_MODE_MODEL, 0, 1);
  Spool_PSX("bits", SPOOL_MODE_MODEL, 0, 1);
  UseModelRegion = 255;
  Spool_Sync();
  if (Level_IsCompetition(LevelIndex)) {
    Debug_Printf("loading Skmedals from front_loadgame\n");
    Spool_PSX("skmedals", SPOOL_MODE_MODEL, 0, 1);
    Spool_Sync();
  }
  // The particle lists start empty before the parse, which makes the lights
  // (bits); emptied after it, they would lose them.
  Bit_Init();
  if (GeneratedParkLevel) {
    // The park's model and trigger files are built in memory, never read.
    Editor_LoadModule();
    const int32_t built = Editor_CallModule(1, nullptr);
    Editor_UnloadModule();
    if (!built) {
      EndCode = ENDCODE_LOADFAILED;
      LevelTextureLoad = 0;
      LoadScreen_Release();
      return;
    }
    Trig_Parse();
    Rail_Init();
    if (GameMode == GAMEMODE_HORSE) {
      ZV_ASSERT(HorseRestartCount > 0, "NO Horse restart points found");
      const int32_t k = GHorseRestart >= 0 && GHorseRestart < HorseRestartCount ? GHorseRestart : 0;
      if (HorseRestartCount > 0) CurrentRestartNode = Trig_RestartNodeOfName(HorseRestarts[k]);
    } else {
      Trig_FindRestart("HO_1P");
    }
  } else if (LevelTrigName && Trig_Load(LevelTrigName)) {
    Trig_RunAutoexec();
    Trig_Parse();
    Rail_Init();
  }
  if (ReplaySkaters() != 0) Video_ScanAnimations();

  const int32_t anims = Spool_LoadModelPSX(SKATER_ANIM_FILE, 1);
  for (int32_t p = 0; p < players; p++)
    if (PlayerModelRegion[p] >= 0) Front_CopyRegionInfo(PlayerModelRegion[p], anims, IsCustomRow(Get_Selected_Skater(p)));

  FileIO_SetOption(2000);
  delete ScorePanelSprite;
  delete SpecialBarSprite;
  delete PausedSprite;
  ScorePanelSprite = HudSprite("scorep.bmp");
  SpecialBarSprite = HudSprite("spec_bar.bmp");
  PausedSprite = HudSprite("paused.bmp");
  Panel_Init();
  FileIO_SetOption(4);
  LevelTextureLoad = 0;
  if (LoadAborted) {
    LoadScreen_Release();
    return;
  }

  Main_CreateSkaters();
  DynamicLogo_ReplaceAll();
  if (MechList != nullptr) Trig_ExecuteRestart();
  Pad_ResetAll();
  if (GeneratedParkLevel) DB_Init(0, 0, 1, 0);
  LoadScreen_ShowChecklist();
  if (GeneratedParkLevel) DB_ApplyBackColour();
  Pad_ReadAll();
  Front_CheckQuit(0);
}

int32_t Front_CheckQuit(int32_t backIgnored) {
  const bool combo = FrontEnd2_CheckQuitCombo();
  for (int32_t p = 0; p < (PlayerCount == 2 ? 2 : 1); p++) {
    PadButton& back = PadRecords[p].buttons[PAD_TRIANGLE];
    if ((back.pressed && !backIgnored) || combo) {
      LoadAborted = 1;
      back.pressed = 0;
    }
  }
  return LoadAborted;
}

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
  if (limit >= 0 && FrontFrameCount >= limit) {
    // The screenshot of a limited run shows its last level frame.
    Png_HoldCapturedFrame(true);
    QuitGame();
  }
  if (EndCode != ENDCODE_NONE) return;
  if (UpdateEndScreens()) return;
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

void Front_Draw() { DrawEndScreens(); }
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
  // A competition's heat and a tag game go to their own result screens.
  if (SwitchOnEndScreens()) return;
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

int32_t Front_CheckUnlocks(int32_t) { return 0; }

void Front_SetGState(int32_t state, int32_t line) {
  Debug_Printf("GState %d -> %d (%d)\n", GState, state, line);
  GState = state;
}

// ---- HORSE letters ----

int32_t HorseLetters[2] = {0, 0};

void Front_DrawHorseLetters(const int32_t letters[2]) {
  static const char* const Labels[2] = {"Player 1", "Player 2"};
  static const int32_t Column[2] = {86, 426};
  static const uint8_t Colour[2][3] = {{80, 80, 128}, {128, 80, 80}};
  const char* word = Settings.mHorseWord[0] != '\0' ? Settings.mHorseWord : "HORSE";
  for (int32_t p = 0; p < 2; ++p) {
    char shown[HORSE_WORD_SIZE + 1] = {};
    const int32_t earned = letters ? letters[p] : 0;
    int32_t n = 0;
    for (; n < HORSE_WORD_SIZE && word[n] != '\0'; ++n) shown[n] = n < earned ? word[n] : '-';
    shown[n] = '\0';
    Mess_SetColour(Colour[p][0], Colour[p][1], Colour[p][2]);
    Mess_SetScale(256);
    Mess_SetJustify(0);
    Mess_DrawString(Column[p], 32, Labels[p], 0);
    Mess_DrawString(Column[p], 48, shown, 0);
  }
}
