/*
 * Carries a game from launch through loading to its in-level menus. Front_RunSetLaunches copies
 * the chosen launch into the game's globals and repeats LaunchGame until something ends it;
 * Front_LoadGame loads the level, and Front_CreateMenus builds most of the menus the later states
 * use. Front_Update turns pad presses into FrontInput, runs the handler of GState and, if
 * leavePause was set, lets ResumeStep end the pause. Handlers move on through Front_SetGState and
 * leave the reason for ending a run in EndCode. Menu rows are found by their text, so builders and
 * handlers share the constants.
 */
#include "game/frontend/front.h"

#include <algorithm>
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
#include "game/engine/flash.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/displaygoals.h"
#include "game/frontend/message.h"
#include "game/frontend/mmu.h"
#include "game/frontend/uitext.h"
#include "game/skater/cheats.h"
#include "game/skater/texteffect.h"
#include "pc/fixmath.h"
#include "pc/pcinput.h"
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
// Set by Front_CheckQuit. It freezes the progress value and makes Front_LoadGame leave before any
// skater is created.
uint8_t LoadAborted = 0;

void LoadScreen_UpdateProgress() {
  LoadScreenProgressRecord& r = LoadScreenProgress;
  if (LoadAborted || !r.active) return;
  // Unsigned difference: right across a wrap of the counter.
  const uint32_t elapsed = TickCounters.total.load(std::memory_order_relaxed) - r.startTick;
  // Capped at the expected duration, so a slow load stops at full: started at tick 100 with 200
  // expected, tick 400 still gives 200.
  r.progress = elapsed < r.expectedDuration ? elapsed : r.expectedDuration;
}

// What it clears is the screen flash's remaining frames, the same field Front_StopScreenFlash
// zeroes.
void Front_ClearUnplugTimer() { ScreenFlashState.framesLeft = 0; }

// ---- The shell loop and the game launch ----

uint8_t ShellQuitFlag = 0;
int32_t ShellResumeWord = 0;
uint8_t ShellDemoMode = 0;
int32_t FrontVolumes[2] = {0, 0};
uint8_t CustomParkActive = 0;
const char* LevelTrigName = nullptr;
int32_t GState = GSTATE_NORMAL;
// Counts Front_Update calls since the shell started, for comparison with the host's frame limit.
int32_t FrontFrameCount = 0;

namespace {

// Hold state of the Start and Select quit, kept between frames. The start tick below means
// something only while this is true.
bool QuitHeld = false;
uint32_t QuitHoldStart = 0;

// The host's frame limit ends the program as a close would.
void QuitGame() {
  // Both are needed: the end code is for the running level, the flag stops the loop in
  // Front_RunSetLaunches from launching again.
  EndCode = ENDCODE_QUIT;
  ShellQuitFlag = 1;
}

}  // namespace

namespace {
struct LaunchChoice {
  int32_t mode, level, players;
};
// Used as it stands when Front_SetLaunch was never called: career, level 0, one player. LaunchSet
// only answers Front_LaunchIsSet; the launch loop does not test it.
LaunchChoice Launch{GAMEMODE_CAREER, 0, 1};
bool LaunchSet = false;
}  // namespace

void Front_SetLaunch(int32_t mode, int32_t level, int32_t players) {
  Launch = LaunchChoice{mode, level, players};
  LaunchSet = true;
}

// Drops the mark but keeps the values in Launch.
void Front_ClearLaunch() { LaunchSet = false; }
bool Front_LaunchIsSet() { return LaunchSet; }

// InShell is 0 only around the setup and run of each game. The same launch is played again after a
// game ends, until a quit flag, a window close, a failed load or a quit request stops it.
void Front_RunSetLaunches() {
  ShellQuitFlag = 0;
  InShell = 1;
  // The frame limit and the quit hold count from this start of the shell,
  // not from an earlier run of the program.
  FrontFrameCount = 0;
  QuitHeld = false;
  QuitHoldStart = 0;
  while (!ShellQuitFlag && !WinMain_CloseRequested()) {
    // Assigned anew on every round, so whatever the last game left in these globals does not carry
    // over.
    LevelIndex = Launch.level;
    GameMode = Launch.mode;
    PlayerCount = Launch.players;
    // As the level select would: each new competition has its title sound.
    CCompetition_ClearFlag();
    // As the shell does before each screen: no front-end state carries over.
    GState = GSTATE_NORMAL;
    GamePaused = 0;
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
    // The in-level quit asks the shell for its main menu; with no screens
    // to run, the program ends.
    if (ShellQuitRequest) {
      ShellQuitRequest = 0;
      ShellQuitFlag = 1;
    }
  }
}

// Shows the picture for two swapped frames. Only without a device is the loaded bitmap freed here;
// otherwise it is handed to the sprite. A file that cannot be loaded still runs both frames, with
// nothing drawn.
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

int32_t PlayerModelRegion[2] = {-1, -1};
Sprite2* PausedSprite = nullptr;

namespace {

// Joins two header bytes, low byte first: 2 and 0 give 2. Front_LoadGame scans the replay's
// animations only when this is not zero.
int16_t ReplaySkaters() {
  return int16_t(GVideoRestart[VIDEO_HEADER_SKATERS] | GVideoRestart[VIDEO_HEADER_SKATERS + 1] << 8);
}

// The range test comes first, so a row of -1 or past the roster counts as not custom and never
// indexes the table.
bool IsCustomRow(int32_t skater) {
  return skater >= 0 && skater < NUM_ROSTER_ROWS && (SkaterRoster[skater].mFlags & ROSTER_CUSTOM) != 0;
}

// The default custom body loaded into the player's region and built for the
// player; the built skater's region.
int32_t BuildCustomSkater(int32_t player, int32_t custom, int32_t skater) {
  // The inner block ends the manager's life before the working skater is created from the region
  // it filled. A skater that could not be created gives -1, which later steps read as "no model".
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
  // The caller owns the sprite; Front_LoadGame deletes the previous ones before it asks for new
  // ones.
  auto* sprite = new Sprite2(file, 1, 64, 64);
  Image_EmptyHookOnCreate(sprite);
  return sprite;
}

}  // namespace

// Three sources are tried in order: a loaded custom skater, a custom roster row, and the costume
// file of an ordinary one. Masking the player keeps the index at 0 or 1. Whatever happens, the
// region is stored, -1 when nothing was loaded.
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
    // This second swap undoes the first, so no early return may be added between the two.
    TheSkaterManager.SwapLoadedSkater(p);
  } else {
    const int32_t skater = TheSkaterManager.GetSkaterId(p);
    if (IsCustomRow(skater)) {
      region = BuildCustomSkater(p, SkaterManager_GetCustomIndex(skater), skater);
    } else {
      const char* file = SkaterManager_GetCostumeFile(skater, TheSkaterManager.GetCostume(p));
      char base[SPOOL_NAME_SIZE + 8] = "";
      if (file) std::snprintf(base, sizeof base, "%s", file);
      // The costume's extension is cut and ".psx" added only to test that the file exists:
      // "abc.xyz" is looked up as "abc.psx", but the loader gets plain "abc".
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

// Lets a skater's region use the hierarchy and animations of the shared animation region, which in
// turn takes the skater's model table. With two players the second call replaces that table again.
// Custom skaters also take over the data pointer. A region out of range changes nothing.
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

// Loads in a fixed order: sound banks, skater models, shared models, level triggers, skater
// animations, HUD sprites, then the skaters themselves. Each early return releases the load screen
// by hand, because the checklist near the end is not reached.
void Front_LoadGame() {
  LevelTextureLoad = 1;
  ScreenFlashLoadingTicks = 0;
  ScreenFlashIdleTicks = 0;
  // An old Triangle press would otherwise count as an abort when Front_CheckQuit looks at the same
  // button.
  PadRecords[0].buttons[PAD_TRIANGLE].pressed = 0;
  DB_Init(0, 0, 1, 0);
  LoadScreen_ShowForMode(0);
  if (Main_LoadDemo() != 0) {
    // Nothing more loads, and no wait follows to delete the screen.
    LevelTextureLoad = 0;
    LoadScreen_Release();
    return;
  }
  // Freed while the park is built in memory; the matching DB_Init comes after the skaters are
  // created.
  if (GeneratedParkLevel) DB_Free();
  const LevelTableRow* row = (LevelIndex >= 0 && LevelIndex < NUM_LEVELS) ? &LevelTable[LevelIndex] : nullptr;
  Debug_Printf("\tLoading Level: %s\r\n", row ? row->mName : "");
  LevelTrigName = row ? row->mTrigName : nullptr;
  // The generated park brings its own gap list.
  TrigGapList = (LevelIndex >= 10 && LevelIndex <= 12) ? SecondGapList : CareerGapList;
  if (GeneratedParkLevel) TrigGapList = ParkGapList;
  // Seeding with a constant starts each load on the same random sequence.
  Utils_SeedRand(UTILS_LEVEL_SEED);
  FileIO_SetOption(2000);
  SFX_OpenShellBank(Front_GetSoundBankName());
  SFX_OpenLevelBank(row ? row->mShortName : nullptr);
  FileIO_SetOption(4);

  // A contest loads one skater even with PlayerCount at 2.
  const int32_t players = (PlayerCount != 2 || GameMode == GAMEMODE_CONTEST) ? 1 : 2;
  // Off while the skaters' models load, and on again for the level's own models.
  LevelTextureLoad = 0;
  PlayerModelRegion[0] = PlayerModelRegion[1] = -1;
  // Custom skaters first.
  for (int32_t pass = 0; pass < 2; pass++) {
    for (int32_t p = 0; p < players; p++) {
      const int32_t skater = Get_Selected_Skater(p);
      // Pass 0 takes custom rows, pass 1 the rest. If player 0 is ordinary and player 1 custom,
      // player 1 loads first.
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
    // ENDCODE_LOADFAILED is what stops the loop in Front_RunSetLaunches; without it the same
    // failing launch would be tried over and over.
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
      // An index outside the list falls back to the first restart; an empty list leaves
      // CurrentRestartNode as it was.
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

  // One animation set serves all players. It loads after the models because each model's region is
  // linked to it right below; a player whose model failed is skipped.
  const int32_t anims = Spool_LoadModelPSX(SKATER_ANIM_FILE, 1);
  for (int32_t p = 0; p < players; p++)
    if (PlayerModelRegion[p] >= 0) Front_CopyRegionInfo(PlayerModelRegion[p], anims, IsCustomRow(Get_Selected_Skater(p)));

  FileIO_SetOption(2000);
  // Levels are loaded again and again, so the sprites of the last load go first; deleting a null
  // pointer does nothing.
  delete ScorePanelSprite;
  delete SpecialBarSprite;
  delete PausedSprite;
  ScorePanelSprite = HudSprite("scorep.bmp");
  SpecialBarSprite = HudSprite("spec_bar.bmp");
  PausedSprite = HudSprite("paused.bmp");
  Panel_Init();
  FileIO_SetOption(4);
  LevelTextureLoad = 0;
  // Last exit for an aborted load, before any skater exists.
  if (LoadAborted) {
    LoadScreen_Release();
    return;
  }

  Main_CreateSkaters();
  DynamicLogo_ReplaceAll();
  // With an empty list no skater was made, and there is nobody to place at the restart.
  if (MechList != nullptr) Trig_ExecuteRestart();
  Pad_ResetAll();
  if (GeneratedParkLevel) DB_Init(0, 0, 1, 0);
  LoadScreen_ShowChecklist();
  if (GeneratedParkLevel) DB_ApplyBackColour();
  // Reads the pads afresh and looks for an abort once more, so a Triangle press seen here still
  // sets LoadAborted.
  Pad_ReadAll();
  Front_CheckQuit(0);
}

// With backIgnored set only the quit combination counts. A press is consumed when it is used, so
// nothing else acts on it. The result is the lasting flag, so it stays nonzero after an earlier
// abort.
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

// A two-player game has one shared bank. Otherwise the roster row decides, taken from the live
// skater when there is one and from the selection before that.
const char* Front_GetSoundBankName() {
  if (PlayerCount == 2) return "vrelo7p.vab";
  const int32_t row = PlayerSkaters[0] ? PlayerSkaters[0]->mSkaterIndex : Get_Selected_Skater(0);
  const bool alternative = row >= 0 && row < NUM_ROSTER_ROWS && (SkaterRoster[row].mFlags & ROSTER_ALT_VOICE);
  return alternative ? "vrelo7g.vab" : "vrelo7.vab";
}

// ---- The in-level menus ----

uint32_t GStateEntered = 0;
// One-shot: UpdateEndingScreen clears it and goes straight to the closing fade without showing its
// menu.
uint8_t SkipEndingMenu = 0;
// Which player paused. At most one is set, and neither in HORSE.
uint32_t PausedByPad0 = 0, PausedByPad1 = 0;
// Frames a menu has been up, counted by Front_MenuGuard, which holds back input until the count
// passes a threshold.
int32_t MenuInputDelay = 0;
uint32_t RunStatus = 0;
// First the swing's width in pixels, then its angle; UpdatePausedMenu shakes the menu with them
// after a cheat is accepted.
int32_t PauseWobble[2] = {0, 0};
NameControl* HorseNameControl = nullptr;
FrontFrameInput FrontInput = {};
// Frames up or down has been held, for the auto-repeat. All menus share it.
int32_t GameMenuRepeat = 0;

CGameMenu* YesNoMenu = nullptr;
CGameMenu* EndLevelMenu = nullptr;
CGameMenu* ReplayMenu = nullptr;
CGameMenu* ReplayMenu2 = nullptr;
CGameMenu* CompetitionReplayMenu = nullptr;
CGameMenu* NextHeatMenu = nullptr;
CGameMenu* NextPlayerMenu = nullptr;
CGameMenu* TimeMenu = nullptr;
CGameMenu* SoundLevelsMenu = nullptr;
CGameMenu* PauseMenu = nullptr;
CGameMenu* RestartListMenu = nullptr;

namespace {

constexpr uint8_t kHighlight[3] = {182, 132, 36};
constexpr uint8_t kNormal[3] = {122, 122, 122};

// The texts of the menus' entries; menus find entries by them.
constexpr const char* kYes = "yes";
constexpr const char* kNo = "no";
constexpr const char* kContinue = "Continue";
constexpr const char* kRetry = "Retry";
constexpr const char* kRestartCompetition = "Restart Competition";
constexpr const char* kSkipToRestart = "skip to restart";
constexpr const char* kSoundLevels = "Sound Levels";
constexpr const char* kEndGame = "End Game";
constexpr const char* kEndRun = "End Run";
constexpr const char* kUpdateSaveFile = "Update save file";
constexpr const char* kLevelGoals = "Level Goals";
constexpr const char* kLevelSelect = "Level Select";
constexpr const char* kBackToEditor = "Back to Editor";
constexpr const char* kSpendSomeCash = "Spend Some Cash";
constexpr const char* kWatchReplay = "Watch replay";
constexpr const char* kSaveCareer = "Save Career";
constexpr const char* kQuit = "Quit";
constexpr const char* kMainMenu = "Main Menu";
constexpr const char* kPlayReplay = "Play Replay";
constexpr const char* kHighlights = "Highlights";
constexpr const char* kSaveReplay = "Save Replay";
constexpr const char* kExit = "Exit";
constexpr const char* kReturnToCompetition = "Return to competition";
constexpr const char* kNextHeat = "Next Heat";
constexpr const char* kNextPlayer = "Next Player";
constexpr const char* kEndCompetition = "End Competition";

// A type of 0 marks a pad that is not there.
bool PadPresent(int32_t pad) { return PadRecords[pad].type != 0; }
bool PadsPresent() { return PadPresent(0) && (PlayerCount == 1 || PadPresent(1)); }

// Which pad's Start the last menu-button read saw (pad 0 wins).
uint8_t StartByPad[2] = {0, 0};

// Run when a screen opens, so the press that opened it is not taken as an answer to it.
void ClearBothPads() {
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
}

// Sets each skater's jump and grind locks one above the whole frame step. Both opening a pause and
// leaving it do this.
void StampSkaters() {
  for (CVesk* s : PlayerSkaters) {
    if (s == nullptr) continue;
    s->mJumpLocked = FrameStepWhole + 1;
    s->mGrindLock = FrameStepWhole + 1;
  }
}

void OpenPause() {
  GamePaused = 1;
  MenuPc_Pause(1);
  StampSkaters();
  Mess_DeleteAll();
  ClearBothPads();
  // Everything is paused before the menu's own sound starts, or that sound would be silenced with
  // the rest.
  SFX_PauseAll();
  SFX_Play(2, 4096, 0);
}

// "skip to restart" only with its cheat, one player, and never on the
// generated levels.
void ShowSkipToRestart() {
  if (PauseMenu == nullptr) return;
  if (CheatSkipToRestart && PlayerCount == 1 && !(LevelIndex >= 10 && LevelIndex <= 12))
    PauseMenu->ShowEntry(kSkipToRestart);
  else
    PauseMenu->HideEntry(kSkipToRestart);
}

// The pause menu, built when the game pauses.
void BuildPauseMenu() {
  // All five rows are added even if one is to be hidden, since lookups need it present. Centring
  // counts all five: (240 - 4 * 22) / 2 = 76, and 13 more put the first row at 89. Hiding the
  // restart row afterwards does not move the others.
  Front_DeleteObject(&PauseMenu);
  PauseMenu = new CGameMenu(256, 0, 0, 335, 256, 22);
  PauseMenu->AddEntry(kContinue);
  PauseMenu->AddEntry(Competition_IsActive() ? kRestartCompetition : kRetry);
  PauseMenu->AddEntry(kSkipToRestart);
  PauseMenu->AddEntry(kSoundLevels);
  PauseMenu->AddEntry(GameMode == GAMEMODE_HORSE ? kEndGame : kEndRun);
  PauseMenu->CentreVertically();
  PauseMenu->y += 13;
  ShowSkipToRestart();
}

CGameMenu* NewMenu(int32_t selectedScale) { return new CGameMenu(256, 0, 0, selectedScale, 256, 22); }

void SelectEntry(CGameMenu* menu, const char* text) {
  if (menu != nullptr) menu->SetSelection(menu->FindEntry(text));
}

void SelectYesNo(const char* text) {
  if (YesNoMenu == nullptr) {
    ZV_ASSERT(0, "No yes/no menu??");
    return;
  }
  SelectEntry(YesNoMenu, text);
}

// Fade of the menus: 32 frames, mode 1.
void Fade() { Flash_FadeOut(32, 1); }

// Builds the restart list of state 2: the trigger data's menu restarts that
// do not begin with "de_", as many as a menu holds.
void BuildRestartList() {
  Front_DeleteObject(&RestartListMenu);
  RestartListMenu = new CGameMenu(256, 0, 0, 335, 256, 18);
  if (RestartMenuCount <= 0) ZV_ASSERT(0, "No restarts listed");
  // Limited twice: by the size of the restart table here and by the menu's own capacity in the
  // loop, as skipped names do not use up rows.
  const int32_t n = RestartMenuCount < TRIG_MAX_MENU_RESTARTS ? RestartMenuCount : TRIG_MAX_MENU_RESTARTS;
  for (int32_t i = 0; i < n && RestartListMenu->count < GAMEMENU_ENTRIES; i++) {
    const char* name = Trig_String(RestartMenu[i]);
    if (name == nullptr || Str_EqualNoCase(name, "de_", 3)) continue;
    RestartListMenu->AddEntry(name);
  }
  RestartListMenu->CentreVertically();
}

// The memory-card screen's two states; the save prompts pass the next ones.
void OpenCareerSave(int32_t cancelState, int32_t doneState) {
  // The two states travel through the card screen and come back from MMU_FreeIngameScreen as the
  // state UpdateMemCard sets.
  MMU_InitSaveCareerScreen(static_cast<uint32_t>(cancelState), static_cast<uint32_t>(doneState), 1);
  Front_SetGState(GSTATE_MEMCARDMENUS, __LINE__);
}

uint8_t* SaveCustomParkBuffer = nullptr;

// The played park's save image comes from the park editor's module entry 3;
// the card screen frees it when it closes.
void OpenParkSave() {
  // The sector buffer is needed only around the module call. If the module gives no image the
  // request's buffer stays null, and the size is then passed as 0.
  FileIO_AllocSectorBuffer();
  ParkSaveRequest request{nullptr, 0};
  Editor_LoadModule();
  Editor_CallModule(3, &request);
  Editor_UnloadModule();
  FileIO_FreeSectorBuffer();
  SaveCustomParkBuffer = request.mBuffer;
  MMU_InitSaveParkScreen(request.mBuffer, request.mBuffer ? request.mSize : 0, 0, 1);
  Front_SetGState(GSTATE_MEMCARDMENUS, __LINE__);
}

// "Play Replay" of the replay menus: the level runs again and plays the run.
void PlayReplay() {
  // The playback's end opens the replay menu again.
  VideoMenuShown = 0;
  // Set before the highlights are picked. The level is asked to run again through EndCode, and
  // leavePause closes the menu in the same frame.
  VideoHighlightIndex = -1;
  EndCode = ENDCODE_TWEAKJUMP;
  FrontInput.leavePause = 1;
  Video_PickHighlights();
}

// The replay menus wait for the confirm buttons to come up, so the press
// does not reach the game.
void WaitForConfirmRelease() {
  // Blocks inside one frame, so it has to poll the window, the ticks and the pads itself. It gives
  // up after 600 rounds or a window close, so a jammed button cannot hang the game.
  for (int32_t guard = 0; guard < 600 && !WinMain_CloseRequested(); guard++) {
    bool held = false;
    for (const PadRecord& pad : PadRecords)
      held = held || pad.buttons[PAD_CROSS].held || pad.buttons[PAD_START].held;
    if (!held) break;
    Win_Poll();
    Frame_PollTicks();
    Pad_ReadAll();
  }
}

// Nothing restarts at once: ResumeStep ends the pause later this frame, and the end code stays
// behind for the level.
void RestartRun() {
  FrontInput.leavePause = 1;
  EndCode = ENDCODE_TWEAKJUMP;
  Competition_SetupIfActive();
  Front_ResetHorse();
}

void EndRunFromPause() {
  Main_UpdateScoreCounters();
  for (CVesk* s : PlayerSkaters) {
    if (s == nullptr) continue;
    // The landed total is banked first because Front_SwitchOnEndLevelMenu may record mShownScore
    // as a high score. 12000 shown and 3500 landed give 15500; zeroing the landed part keeps it
    // from being added twice. Adding as unsigned makes an overflow wrap.
    s->mPanel.mShownScore = int32_t(uint32_t(s->mPanel.mShownScore) + s->mPanel.mLandedTotal);
    s->mPanel.mLandedTotal = 0;
  }
  Front_SwitchOnEndLevelMenu();
  // Has to follow the call above, which resets RunStatus to 0 outside competitions.
  RunStatus = 1;
  RunOverState = 1;
  RunOverCountdown = 1;
}

// ---- The states ----

void UpdateNormal() {
  const FrontFrameInput& in = FrontInput;
  // During a replay Start or Cross ends the streams and opens the replay menu, so no pause menu
  // appears.
  if (GVInfo[0].mMode == VIDEO_MODE_PLAY && in.confirm) {
    for (CVesk* s : PlayerSkaters)
      if (s) Video_EndStream(s);
    ReplayPaused = 0;
    Front_SwitchOnVideoScreen();
    return;
  }
  // A missing second pad pauses only a two-player game, and neither the attract demo nor a run
  // already ended from the pause menu.
  const bool pad1Gone = PlayerCount == 2 && !PadPresent(1) && !AttractDemoActive && RunStatus != 1;
  if (!(Main_PauseRequest || in.pause || !PadPresent(0) || pad1Gone)) return;
  Main_PauseRequest = 0;
  OpenPause();
  PauseWobble[0] = PauseWobble[1] = 0;
  // Built before the pads are checked, so it is ready when a missing pad returns and the unplugged
  // state moves on to the pause menu.
  BuildPauseMenu();
  if (PadsPresent()) {
    const bool horse = GameMode == GAMEMODE_HORSE;
    PausedByPad0 = !horse && StartByPad[0];
    PausedByPad1 = !horse && !StartByPad[0] && StartByPad[1];
    Front_SetGState(GSTATE_PAUSEDMENU, __LINE__);
  } else {
    Front_SetGState(GSTATE_PADUNPLUGGED, __LINE__);
  }
}

void UpdatePausedMenu() {
  const FrontFrameInput& in = FrontInput;
  Front_DrawGlobalElement();
  if (PauseMenu == nullptr) {
    ZV_ASSERT(0, "No paused menu?");
    BuildPauseMenu();
  }
  // The swing shrinks by 2 a frame, so a start of 32 is over after 16 frames. The cosine is scaled
  // by 4096: a width of 30 at full cosine puts the menu at x 286.
  if (PauseWobble[0] > 0) {
    PauseWobble[1] += 690;
    PauseWobble[0] = PauseWobble[0] > 2 ? PauseWobble[0] - 2 : 0;
  }
  PauseMenu->x = 256 + (PauseWobble[0] * Math_CosFixed(PauseWobble[1])) / 4096;
  // Something else may have ended the pause; the menu then closes as if "Continue" had been
  // chosen.
  if (!GamePaused) {
    FrontInput.leavePause = 1;
    return;
  }
  if (!PadsPresent()) {
    Front_SetGState(GSTATE_PADUNPLUGGED, __LINE__);
    return;
  }
  // While this button is held, presses belong to the cheat check. Front_Update leaves them unread
  // for that reason, and they are cleared here so that the menu does not see them later.
  if (PadRecords[0].buttons[CHEAT_HOLD_BUTTON].held) {
    if (Cheat_CheckSequence(1)) {
      PauseWobble[0] = 32;
      PauseWobble[1] = 0;
    }
    ClearBothPads();
    return;
  }
  // Letting go of the button forgets a half-entered sequence.
  Cheat_ClearSequence();
  // Repeated each frame, because a cheat entered in this very menu can make the row appear.
  ShowSkipToRestart();
  PauseMenu->Update();
  if (in.back) {
    SFX_Play(2, 8192, 0);
    FrontInput.leavePause = 1;
    return;
  }
  if (!in.confirm) return;
  SFX_Play(5, 8192, 0);
  if (PauseMenu->IsSelected(kContinue)) {
    FrontInput.leavePause = 1;
  } else if (PauseMenu->IsSelected(kRetry) || PauseMenu->IsSelected(kRestartCompetition)) {
    RestartRun();
  } else if (PauseMenu->IsSelected(kSkipToRestart)) {
    Front_SetGState(GSTATE_SKIPTORESTART, __LINE__);
  } else if (PauseMenu->IsSelected(kSoundLevels)) {
    Redbook_GetSongPosition(&FrontSongPosition);
    Front_SetGState(GSTATE_SETSOUNDLEVELS, __LINE__);
  } else if (PauseMenu->IsSelected(kEndRun)) {
    EndRunFromPause();
  } else if (PauseMenu->IsSelected(kEndGame)) {
    // Restarts the input guard, so the press that chose "End Game" does not also choose a row of
    // the ending menu.
    MenuInputDelay = 0;
    HorseTurnActive = 0;
    Front_SetGState(GSTATE_ENDINGSCREEN, __LINE__);
  }
}

void UpdateSkipToRestart() {
  const FrontFrameInput& in = FrontInput;
  // Front_SetGState raises GStateEntered, so the list is built once, on the first frame of the
  // state.
  if (GStateEntered) {
    GStateEntered = 0;
    BuildRestartList();
  }
  if (RestartListMenu == nullptr) return;
  RestartListMenu->Update();
  if (in.confirm) {
    // An empty list has nothing to go to: confirm does nothing.
    if (RestartListMenu->count == 0) return;
    // The selected name is read out of the menu before the menu is deleted.
    Trig_FindRestart(RestartListMenu->GetSelectedId());
    Front_DeleteObject(&RestartListMenu);
    FrontInput.leavePause = 1;
    EndCode = ENDCODE_TWEAKJUMP;
    SFX_Play(5, 8192, 0);
  } else if (in.back) {
    Front_DeleteObject(&RestartListMenu);
    SFX_Play(2, 8192, 0);
    Front_SetGState(GSTATE_PAUSEDMENU, __LINE__);
  }
}

// The yes/no prompts 5, 6, 7 and 12: where "yes" (through the card screen),
// "no" and back lead.
void UpdateSavePrompt(int32_t state) {
  const FrontFrameInput& in = FrontInput;
  if (YesNoMenu == nullptr) {
    ZV_ASSERT(0, "No yes/no menu??");
    return;
  }
  YesNoMenu->Update();
  // Matters only for backing out of state 7, which returns to the goals state in a career run
  // without a competition.
  const bool careerNoComp = GameMode == GAMEMODE_CAREER && !Competition_IsActive();
  if (in.confirm) {
    const bool yes = YesNoMenu->IsSelected(kYes);
    // "Yes" passes the prompt's own state as the one for a cancelled save, so cancelling asks the
    // question again, and the following screen as the one for a finished save. "No" goes to that
    // following screen directly.
    switch (state) {
      case GSTATE_SAVEGAME:
        SFX_Play(5, 8192, 0);
        Fade();
        if (!yes) Front_SetGState(GSTATE_ENDINGSCREEN, __LINE__);
        else if (CustomParkActive) OpenParkSave();
        else OpenCareerSave(GSTATE_SAVEGAME, GSTATE_ENDINGSCREEN);
        break;
      case GSTATE_QUITSAVE:
        if (yes) {
          SFX_Play(5, 8192, 0);
          OpenCareerSave(GSTATE_QUITSAVE, GSTATE_DOSAVEFADESCREEN);
        } else {
          SFX_Play(2, 8192, 0);
          Fade();
          Front_SetGState(GSTATE_DOSAVEFADESCREEN, __LINE__);
        }
        break;
      // In spite of its name this state is a yes/no save prompt, handled like the others.
      case GSTATE_ENDLEVELFADESCREEN:
        SFX_Play(5, 8192, 0);
        Fade();
        if (yes) OpenCareerSave(GSTATE_ENDLEVELFADESCREEN, GSTATE_ENDINGSCREEN);
        else Front_SetGState(GSTATE_ENDINGSCREEN, __LINE__);
        break;
      case GSTATE_MEDALSAVE:
        SFX_Play(5, 8192, 0);
        Fade();
        if (yes) OpenCareerSave(GSTATE_MEDALSAVE, GSTATE_STATS);
        else Front_SetGState(GSTATE_STATS, __LINE__);
        break;
      default: break;
    }
    return;
  }
  if (!in.back) return;
  SFX_Play(2, 8192, 0);
  switch (state) {
    case GSTATE_ENDLEVELFADESCREEN:
      Front_SetGState(careerNoComp ? GSTATE_TAPESAVE : GSTATE_ENDINGSCREEN, __LINE__);
      break;
    case GSTATE_MEDALSAVE: Front_SetGState(GSTATE_TAPESAVE, __LINE__); break;
    // Backing out of the quit question also lands here, which calls off the quit and shows the
    // ending menu again.
    default: Front_SetGState(GSTATE_ENDINGSCREEN, __LINE__); break;
  }
}

// Saves nothing itself. It waits for a running fade to finish and then ends the level; with no
// fade running it does so on its first frame.
void UpdateDoSaveFade() {
  Flash_Update();
  if (!Flash_IsIdle()) return;
  EndCode = ENDCODE_QUIT;
  Front_ResetHorse();
  FrontInput.leavePause = 1;
}

void UpdateEndingScreen() {
  const FrontFrameInput& in = FrontInput;
  if (SkipEndingMenu) {
    SkipEndingMenu = 0;
    Front_SetGState(GSTATE_DOSAVEFADESCREEN, __LINE__);
    return;
  }
  if (Front_MenuGuard() || EndLevelMenu == nullptr) return;
  EndLevelMenu->Update();
  if (!in.confirm) return;
  SFX_Play(5, 8192, 0);
  Flash_FadeOut(16, 1);
  CGameMenu* m = EndLevelMenu;
  // Offers a save first only when the level is no competition, the "Save Career" row is shown and
  // nothing was saved on this level. Otherwise it asks for confirmation, with "no" selected
  // beforehand.
  auto quit = [&]() {
    const bool compLevel = LevelIndex >= 0 && LevelIndex < NUM_LEVELS && (LevelTable[LevelIndex].mCompetition & 0xFF);
    if (!compLevel && m->IsEntryShown(kSaveCareer) && !SavedThisLevel) {
      SelectYesNo(kYes);
      MenuPc_Pause(1);
      Front_SetGState(GSTATE_QUITSAVE, __LINE__);
    } else {
      SelectYesNo(kNo);
      Front_SetGState(GSTATE_REALLYMAINMENU, __LINE__);
    }
  };
  if (m->IsSelected(kRetry) || m->IsSelected(kRestartCompetition)) {
    RestartRun();
  } else if (m->IsSelected(kWatchReplay)) {
    Front_SetReplayMenu();
    Front_SetGState(GSTATE_VIDEOSCREEN, __LINE__);
  } else if (m->IsSelected(kSaveCareer) || m->IsSelected(kUpdateSaveFile)) {
    SelectYesNo(kYes);
    Front_SetGState(GSTATE_SAVEGAME, __LINE__);
  } else if (m->IsSelected(kLevelSelect)) {
    // The level does not close here: the number is left for the shell, and the fade state that
    // follows sets the quit code.
    ShellResumeScreen = 1;
    Front_SetGState(GSTATE_DOSAVEFADESCREEN, __LINE__);
  } else if (m->IsSelected(kSpendSomeCash)) {
    ShellResumeScreen = 2;
    Front_SetGState(GSTATE_DOSAVEFADESCREEN, __LINE__);
  } else if (m->IsSelected(kLevelGoals)) {
    ShellResumeScreen = 6;
    Front_SetGState(GSTATE_DOSAVEFADESCREEN, __LINE__);
  } else if (m->IsSelected(kMainMenu)) {
    // "Main Menu" ends the editor's test play and "Back to Editor" keeps it. Both are set before
    // the quit question, so they hold whichever way it is answered.
    TestPlayActive = 0;
    quit();
  } else if (m->IsSelected(kBackToEditor)) {
    TestPlayActive = 1;
    quit();
  } else if (m->IsSelected(kQuit)) {
    quit();
  }
}

// States 15, 16 and 26: the replay menus.
void UpdateVideoScreen(int32_t state) {
  const FrontFrameInput& in = FrontInput;
  // The attract demo has nobody to answer a menu, so its replay menu goes straight to the closing
  // fade.
  if (state == GSTATE_VIDEOSCREEN2 && AttractDemoActive) {
    Video_StopAll();
    Front_SetGState(GSTATE_DOSAVEFADESCREEN, __LINE__);
    return;
  }
  CGameMenu* m = state == GSTATE_VIDEOSCREEN ? ReplayMenu
                 : state == GSTATE_VIDEOSCREEN2 ? ReplayMenu2
                                                : CompetitionReplayMenu;
  if (Front_MenuGuard() || m == nullptr) return;
  // The row is added to all three menus and hidden again here and in Front_Draw, so it can never
  // be selected.
  m->HideEntry(kHighlights);
  m->Update();
  if (in.confirm) {
    // Reset for every choice; PlayReplay then sets it to -1, so this line must come first.
    VideoHighlightIndex = 0;
    SFX_Play(5, 8192, 0);
    Fade();
    if (m->IsSelected(kPlayReplay)) {
      PlayReplay();
    } else if (m->IsSelected(kSaveReplay)) {
      // 26 is the competition replay menu itself and 14 the ending screen, by their places in
      // StateNames. The first argument is the state the player came from.
      MMU_InitSaveReplayScreen(static_cast<uint32_t>(state), state == GSTATE_ENDHEATVIDEOMENU ? 26u : 14u,
                               PlayerCount, 1);
      Front_SetGState(GSTATE_MEMCARDMENUS, __LINE__);
    } else if (m->IsSelected(kExit)) {
      Video_StopAll();
      Front_SetGState(state == GSTATE_VIDEOSCREEN ? GSTATE_ENDINGSCREEN : GSTATE_DOSAVEFADESCREEN, __LINE__);
    } else if (m->IsSelected(kReturnToCompetition)) {
      Video_StopAll();
      SelectEntry(NextHeatMenu, kNextHeat);
      Front_SetGState(GSTATE_ENDHEATMENU, __LINE__);
    }
    WaitForConfirmRelease();
    return;
  }
  if (!in.back) return;
  SFX_Play(2, 8192, 0);
  if (state == GSTATE_VIDEOSCREEN) {
    Front_SetGState(GSTATE_ENDINGSCREEN, __LINE__);
  } else if (state == GSTATE_VIDEOSCREEN2) {
    Video_StopAll();
    Front_SetGState(GSTATE_DOSAVEFADESCREEN, __LINE__);
  } else {
    SelectEntry(NextHeatMenu, kNextHeat);
    Front_SetGState(GSTATE_ENDHEATMENU, __LINE__);
  }
}

void UpdateReallyMainMenu() {
  const FrontFrameInput& in = FrontInput;
  if (YesNoMenu == nullptr) return;
  YesNoMenu->Update();
  if (in.confirm && YesNoMenu->IsSelected(kYes)) {
    SFX_Play(5, 8192, 0);
    Front_SetGState(GSTATE_DOSAVEFADESCREEN, __LINE__);
  } else if (in.confirm || in.back) {
    SFX_Play(2, 8192, 0);
    // "No" and back return to the menu that asked: the heat menu while a competition has rounds
    // left, otherwise the ending menu.
    if (Competition_IsActive() && !TheCompetition.IsFinalRound()) {
      SelectEntry(NextHeatMenu, kNextHeat);
      Front_SetGState(GSTATE_ENDHEATMENU, __LINE__);
    } else {
      Front_SetGState(GSTATE_ENDINGSCREEN, __LINE__);
    }
  }
}

void UpdateMemCard() {
  const int32_t result = MMU_UpdateIngameScreen();
  // Zero means the card screen is still busy. Any other result closes it and is exchanged for the
  // next state.
  if (result == 0) return;
  const int32_t next = static_cast<int32_t>(MMU_FreeIngameScreen(result));
  if (CustomParkActive) {
    if (SaveCustomParkBuffer == nullptr) ZV_ASSERT(0, "SaveCustomParkBuffer not defined");
    else Mem_Free(SaveCustomParkBuffer);
    SaveCustomParkBuffer = nullptr;
  }
  if (next == GSTATE_STATS) MenuPc_Pause(0);
  Front_SetGState(next, __LINE__);
}

void UpdateEndHeatReplay() {
  CCompetition* c = &TheCompetition;
  Competition_StartJudging(c);
  if (Front_MenuGuard() || !FrontInput.any) return;
  // Until flag A is set, a press resets timer A with a sound and the screen stays; only a press
  // after that moves on.
  if (*c->GetFlagAPtr()) {
    SFX_Play(5, 8192, 0);
    VideoHighlightIndex = -1;
    EndCode = ENDCODE_TWEAKJUMP;
    FrontInput.leavePause = 1;
    Video_PickHighlights();
    // The heat's replay runs behind the judges' scores; its end opens no
    // replay menu over them.
    VideoMenuShown = 1;
    // ResumeStep leaves this state alone when it ends the pause, so the game runs on while the
    // scores stay up.
    Front_SetGState(GSTATE_ENDHEATLADDER, __LINE__);
  } else {
    c->ResetHeatTimerA();
    SFX_Play(52, 8192, 0);
  }
}

void UpdateEndHeatLadder() {
  CCompetition* c = &TheCompetition;
  c->StartHeatTimer();
  if (!(FrontInput.confirm || Input_IsKeyDown(13))) return;
  // Same scheme as the replay state: before flag B is set, a press only resets timer B.
  if (!*c->GetFlagBPtr()) {
    c->ResetHeatTimerB();
    SFX_Play(52, 8192, 0);
    return;
  }
  // The heat's replay ran unpaused behind the scores; it is stopped and the pause set again before
  // a menu opens.
  if (PlayerSkaters[0]) Video_EndStream(PlayerSkaters[0]);
  GamePaused = 1;
  Redbook_Stop();
  SFX_StopAll();
  // Tried in order: another player still to skate, then a further round, then the final result.
  // For the last two an unlock notice may come first; it is given the state to return to, and the
  // plain switch happens only when there is no notice.
  if (Competition_NextPlayerCompetitor(c)) {
    SelectEntry(NextPlayerMenu, kNextPlayer);
    Front_SetGState(GSTATE_ENDROUNDMENU, __LINE__);
  } else if (c->NextRound()) {
    SelectEntry(NextHeatMenu, kNextHeat);
    if (!Front_CheckUnlocks(GSTATE_ENDHEATMENU)) Front_SetGState(GSTATE_ENDHEATMENU, __LINE__);
  } else {
    if (!Front_CheckUnlocks(GSTATE_ENDHEATWINLOSE)) Front_SetGState(GSTATE_ENDHEATWINLOSE, __LINE__);
  }
}

// Follows the state a competition service chose; a notice it opened
// itself stands.
void FollowCompetition(int32_t before, int32_t next) {
  if (next != before && GState == before) Front_SetGState(next, __LINE__);
}

// States 24 and 25: the next-player and next-heat menus.
void UpdateHeatMenu(int32_t state) {
  const FrontFrameInput& in = FrontInput;
  CGameMenu* m = state == GSTATE_ENDROUNDMENU ? NextPlayerMenu : NextHeatMenu;
  if (Front_MenuGuard() || m == nullptr) return;
  m->Update();
  if (!in.confirm) return;
  SFX_Play(5, 8192, 0);
  Fade();
  if (m->IsSelected(kQuit)) {
    SelectYesNo(kNo);
    Front_SetGState(GSTATE_REALLYMAINMENU, __LINE__);
  } else if (m->IsSelected(kNextPlayer) || m->IsSelected(kNextHeat)) {
    FrontInput.leavePause = 1;
    EndCode = ENDCODE_TWEAKJUMP;
  } else if (m->IsSelected(kEndCompetition)) {
    Front_SetGState(GSTATE_ENDHEATWINLOSE, __LINE__);
  } else if (m->IsSelected(kWatchReplay)) {
    Front_SetReplayMenu();
    Front_SetGState(GSTATE_ENDHEATVIDEOMENU, __LINE__);
  }
}

// The title of a prompt state, centred.
void DrawTitle(int32_t x, int32_t y, const char* text, int32_t r = 150, int32_t g = 100, int32_t b = 25) {
  Mess_SetColour(r, g, b);
  Mess_SetScale(256);
  Mess_SetJustify(0);
  Mess_DrawString(x, y, text, 0);
}

void DrawYesNoAt(int32_t y) {
  if (YesNoMenu == nullptr) return;
  // One menu serves prompts with titles at different heights, so its y is set at each drawing: 143
  // for the save prompt, 130 for the others.
  YesNoMenu->y = y;
  YesNoMenu->Draw();
}

void DrawMenuCentred(CGameMenu* m) {
  // Centred at every drawing, as rows may have been hidden since the menu was built.
  if (m == nullptr) return;
  m->CentreVertically();
  m->Draw();
}

}  // namespace

// Takes the address of the pointer so that it can clear it; a second call, or one for a menu never
// built, then does nothing.
void Front_DeleteObject(CGameMenu** menu) {
  if (menu == nullptr || *menu == nullptr) return;
  delete *menu;
  *menu = nullptr;
}

// Counts one call up and returns true while a new menu should ignore input. At FrameStep 256 the
// threshold is 10, so counts 0 to 10 swallow 11 frames; at 512 it is 20 and swallows 21.
bool Front_MenuGuard() {
  const int32_t threshold = FrameStep * 10 / 256;
  if (MenuInputDelay <= threshold) {
    MenuInputDelay++;
    return true;
  }
  return false;
}

// ---- CGameMenu ----

CGameMenu::CGameMenu(int32_t x0, int32_t y0, int32_t justify0, int32_t selectedScale, int32_t normalScale,
                     int32_t spacing0)
    : justify(static_cast<uint8_t>(justify0)), selected(0), count(0), x(x0), y(y0), spacing(spacing0), entries{} {
  // All slots are prepared, used or not, so AddEntry has only the text and a few flags to fill in.
  for (GameMenuEntry& e : entries) {
    e.selectedScale = static_cast<int16_t>(selectedScale);
    e.normalScale = static_cast<int16_t>(normalScale);
    e.scale = e.targetScale = e.normalScale;
    for (int32_t c = 0; c < 3; c++) {
      e.highlight[c] = kHighlight[c];
      e.normal[c] = kNormal[c];
    }
    e.fade = 128;
    e.visible = 1;
    e.enabled = 1;
  }
}

// Keeps the pointer it is given, so the text has to outlive the menu. The row landing on the
// selected index starts at its enlarged scale; a full menu ignores the call.
void CGameMenu::AddEntry(const char* text) {
  if (count >= GAMEMENU_ENTRIES) {
    ZV_ASSERT(0, "Too many entries added to menu");
    return;
  }
  GameMenuEntry& e = entries[count];
  e.text = text;
  e.visible = 1;
  e.enabled = 1;
  e.indent = 0;
  e.scale = e.targetScale = count == selected ? e.selectedScale : e.normalScale;
  count++;
}

// Compares whole texts without regard to case. No match gives 0, the first row, so callers must
// name a row that was added: hiding an unknown one would hide row 0.
int32_t CGameMenu::FindEntry(const char* text) const {
  for (int32_t i = 0; i < count; i++)
    if (entries[i].text != nullptr && text != nullptr && Str_EqualNoCase(entries[i].text, text, 0x7FFFFFFF))
      return i;
  ZV_ASSERT(0, "Entry not found");
  return 0;
}

void CGameMenu::DisableEntry(const char* text) { entries[FindEntry(text)].enabled = 0; }
void CGameMenu::ShowEntry(const char* text) { entries[FindEntry(text)].visible = 1; }
void CGameMenu::HideEntry(const char* text) { entries[FindEntry(text)].visible = 0; }
bool CGameMenu::IsEntryShown(const char* text) const { return entries[FindEntry(text)].visible == 1; }

// Sets scales at once, with no growing or shrinking, which suits a menu about to be shown. An
// index out of range selects row 0.
void CGameMenu::SetSelection(int32_t index) {
  if (index < 0 || index >= GAMEMENU_ENTRIES) index = 0;
  selected = static_cast<uint8_t>(index);
  for (int32_t i = 0; i < GAMEMENU_ENTRIES; i++) {
    GameMenuEntry& e = entries[i];
    e.scale = e.targetScale = i == index ? e.selectedScale : e.normalScale;
  }
}

// A selection past the last row matches nothing, so confirming in an empty menu has no effect.
bool CGameMenu::IsSelected(const char* text) const {
  if (selected >= count || text == nullptr || entries[selected].text == nullptr) return false;
  return Str_EqualNoCase(entries[selected].text, text, 0x7FFFFFFF) != 0;
}

const char* CGameMenu::GetSelectedId() const { return selected < count ? entries[selected].text : nullptr; }

void CGameMenu::CentreVertically() {
  int32_t visible = 0, indents = 0;
  for (int32_t i = 0; i < count; i++) {
    if (!entries[i].visible) continue;
    visible++;
    indents += entries[i].indent;
  }
  // Hidden rows take no space. Four visible rows 22 apart without indents are 66 high, so the
  // first is at (240 - 66) / 2 = 87.
  const int32_t height = indents + (visible - 1) * spacing;
  y = (240 - height) / 2;
}

void CGameMenu::Update() {
  MenuPc_GameMenuStylusHit(this);
  if (count == 0) return;
  auto moveTo = [&](int32_t next) {
    entries[selected].targetScale = entries[selected].normalScale;
    selected = static_cast<uint8_t>(next);
    entries[selected].targetScale = entries[selected].selectedScale;
  };
  // If the selected row was hidden, the cursor walks on to the next visible one, wrapping at the
  // end. The guard ends the walk when every row is hidden.
  for (int32_t guard = 0; guard < count && !entries[selected].visible; guard++)
    moveTo(selected + 1 < count ? selected + 1 : 0);
  auto selectable = [&](int32_t i) { return entries[i].visible && entries[i].enabled; };
  const bool up = PadRecords[0].buttons[PAD_UP].held || PadRecords[1].buttons[PAD_UP].held;
  const bool down = PadRecords[0].buttons[PAD_DOWN].held || PadRecords[1].buttons[PAD_DOWN].held;
  if (!up && !down) {
    GameMenuRepeat = 0;
  } else {
    // Moves on the first frame of a hold, then on frames 16, 20, 24 and so on while it lasts.
    if (GameMenuRepeat == 0 || (GameMenuRepeat > 15 && GameMenuRepeat % 4 == 0)) {
      if (up) {
        int32_t i = selected;
        // At most one full round, so with a single selectable row the search ends where it began
        // and the cursor stays. The sound plays even then.
        for (int32_t n = 0; n < count; n++) {
          i = i > 0 ? i - 1 : count - 1;
          if (selectable(i)) break;
        }
        if (selectable(i) && i != selected) moveTo(i);
        SFX_Play(6, 8192, 0);
      }
      if (down) {
        int32_t i = selected;
        for (int32_t n = 0; n < count; n++) {
          i = i + 1 < count ? i + 1 : 0;
          if (selectable(i)) break;
        }
        if (selectable(i) && i != selected) moveTo(i);
        SFX_Play(6, 8192, 0);
      }
    }
    GameMenuRepeat++;
  }
  for (int32_t i = 0; i < count; i++) {
    GameMenuEntry& e = entries[i];
    // Scales approach their target by 40 a frame without passing it: 256 to 335 goes over 296 and
    // takes two frames.
    if (e.scale < e.targetScale) e.scale = static_cast<int16_t>(std::min<int32_t>(e.scale + 40, e.targetScale));
    else if (e.scale > e.targetScale) e.scale = static_cast<int16_t>(std::max<int32_t>(e.scale - 40, e.targetScale));
  }
}

void CGameMenu::Draw() {
  Mess_SetJustify(justify);
  int32_t at = y;
  // A triangle wave from 0 up to 30 and back, repeating every 30 ticks. At its peak, after 15
  // ticks, the default highlight has red at 182 + 30 = 212 and green at 132 - 30 = 102.
  int32_t t = static_cast<int32_t>((TickCounters.total.load(std::memory_order_relaxed) * 2) % 60);
  if (t > 30) t = 60 - t;
  for (int32_t i = 0; i < count; i++) {
    const GameMenuEntry& e = entries[i];
    at += e.indent;
    if (!e.visible) continue;
    if (e.scale > 0 && e.text != nullptr) {
      if (i == selected) {
        Mess_SetColour(e.highlight[0] + t, e.highlight[1] - t, e.highlight[2]);
      } else {
        // Disabled rows are drawn at half brightness: 122 becomes 61.
        const int32_t f = e.enabled ? 128 : 64;
        Mess_SetColour(e.normal[0] * f / 128, e.normal[1] * f / 128, e.normal[2] * f / 128);
      }
      Mess_SetScale(e.scale);
      // An enlarged row gets sort mode 0 for its own text; mode 1 is put back after the loop for
      // whatever prints next.
      Mess_SetSortMode(e.scale > e.normalScale ? 0 : 1);
      Mess_DrawString(x, at, e.text, 0);
    }
    at += spacing;
  }
  Mess_SetSortMode(1);
}

// ---- The level's menus ----

void Front_CreateMenus() {
  // Old menus go first, so the function can run for every level without leaking them.
  Front_DeleteMenus();
  const bool competition = Competition_IsActive() != 0;
  const bool generatedPark = CustomParkActive != 0;
  YesNoMenu = new CGameMenu(256, 0, 0, 400, 256, 22);
  YesNoMenu->AddEntry(kYes);
  YesNoMenu->AddEntry(kNo);

  // Every possible row is added and the unsuitable ones are hidden by mode, because handlers look
  // up rows such as "Save Career" even where they are not shown.
  CGameMenu* e = EndLevelMenu = NewMenu(335);
  e->AddEntry(kUpdateSaveFile);
  e->AddEntry(competition ? kRestartCompetition : kRetry);
  e->AddEntry(kLevelGoals);
  e->AddEntry(kLevelSelect);
  e->AddEntry(kBackToEditor);
  e->AddEntry(kSpendSomeCash);
  e->AddEntry(kWatchReplay);
  e->AddEntry(kSaveCareer);
  e->AddEntry(kQuit);
  e->AddEntry(kMainMenu);
  if (GameMode != GAMEMODE_CAREER) {
    e->HideEntry(kSpendSomeCash);
    e->HideEntry(kSaveCareer);
  }
  // Shown only on career levels 0 to 7 without a competition.
  if (!(GameMode == GAMEMODE_CAREER && !competition && LevelIndex >= 0 && LevelIndex <= 7)) e->HideEntry(kLevelGoals);
  if (GameMode != GAMEMODE_SINGLE) e->HideEntry(kUpdateSaveFile);
  if (GameMode == GAMEMODE_PRACTICE || GameMode == GAMEMODE_SKATE || GameMode == GAMEMODE_HORSE ||
      GameMode == GAMEMODE_TAG)
    e->HideEntry(kWatchReplay);
  if (TestPlayActive) {
    e->HideEntry(kLevelSelect);
    e->HideEntry(kQuit);
  } else {
    e->HideEntry(kBackToEditor);
    e->HideEntry(kMainMenu);
  }
  // Follows the hiding, since only visible rows count for the height. The cursor is then put on
  // the retry row, because the first row may be hidden.
  e->CentreVertically();
  e->SetSelection(e->FindEntry(competition ? kRestartCompetition : kRetry));

  ReplayMenu = NewMenu(335);
  ReplayMenu->AddEntry(kPlayReplay);
  ReplayMenu->AddEntry(kHighlights);
  // Custom parks get no row for saving a replay, here and in the competition menu.
  if (!generatedPark) ReplayMenu->AddEntry(kSaveReplay);
  ReplayMenu->AddEntry(kExit);
  ReplayMenu2 = NewMenu(335);
  ReplayMenu2->AddEntry(kPlayReplay);
  ReplayMenu2->AddEntry(kHighlights);
  ReplayMenu2->AddEntry(kExit);
  CompetitionReplayMenu = NewMenu(335);
  CompetitionReplayMenu->AddEntry(kPlayReplay);
  CompetitionReplayMenu->AddEntry(kHighlights);
  if (!generatedPark) CompetitionReplayMenu->AddEntry(kSaveReplay);
  CompetitionReplayMenu->AddEntry(kReturnToCompetition);
  NextHeatMenu = NewMenu(335);
  NextHeatMenu->AddEntry(kNextHeat);
  NextHeatMenu->AddEntry(kWatchReplay);
  NextHeatMenu->AddEntry(kEndCompetition);
  NextHeatMenu->AddEntry(kQuit);
  NextPlayerMenu = NewMenu(335);
  NextPlayerMenu->AddEntry(kNextPlayer);
  NextPlayerMenu->AddEntry(kWatchReplay);
  NextPlayerMenu->AddEntry(kEndCompetition);
  NextPlayerMenu->AddEntry(kQuit);
  TimeMenu = NewMenu(335);
  TimeMenu->AddEntry("One Minute");
  TimeMenu->AddEntry("Two Minutes");
  TimeMenu->AddEntry("Five Minutes");
  TimeMenu->AddEntry("Ten Minutes");
  // Row 1, two minutes, is the default.
  TimeMenu->SetSelection(1);
  SoundLevelsMenu = NewMenu(335);
  SoundLevelShown[0] = Front_SoundLevelShown(Career.mSfxLevel);
  SoundLevelShown[1] = Front_SoundLevelShown(Career.mMusicLevel);
  Front_BuildSoundRows();
  // The rows are reached by index, so this has to come after Front_BuildSoundRows has filled the
  // menu.
  if (GameMode == GAMEMODE_HORSE) {
    SoundLevelsMenu->entries[1].enabled = 0;
    SoundLevelsMenu->entries[2].enabled = 0;
  }
  // From here on the quit question offers a save until one is made on this level.
  SavedThisLevel = 0;
  if (PausedSprite == nullptr) PausedSprite = new Sprite2("paused.bmp", 0, 64, 64);
}

void Front_DeleteMenus() {
  Front_DeleteObject(&YesNoMenu);
  Front_DeleteObject(&EndLevelMenu);
  Front_DeleteObject(&ReplayMenu);
  Front_DeleteObject(&ReplayMenu2);
  Front_DeleteObject(&CompetitionReplayMenu);
  Front_DeleteObject(&NextHeatMenu);
  Front_DeleteObject(&NextPlayerMenu);
  Front_DeleteObject(&TimeMenu);
  Front_DeleteObject(&SoundLevelsMenu);
  Front_DeleteObject(&PauseMenu);
  Front_DeleteObject(&RestartListMenu);
  delete PausedSprite;
  PausedSprite = nullptr;
}

// Consumes each press it reports, so one press gives one answer. Start counts as both confirm and
// pause. Any output pointer may be null.
void Front_ReadMenuButtons(uint8_t* confirm, uint8_t* back, uint8_t* any, uint8_t* pause) {
  uint8_t c = 0, b = 0, a = 0, p = 0;
  StartByPad[0] = StartByPad[1] = 0;
  // While a replay is held, Start is left unread for others.
  const bool replayHeld = ReplayPlayback && ReplayPaused;
  if (!replayHeld) {
    for (int32_t i = 0; i < NUMPADS; i++) {
      PadButton& start = PadRecords[i].buttons[PAD_START];
      if (start.pressed) {
        start.pressed = 0;
        p = 1;
        StartByPad[i] = 1;
      }
    }
    if (StartByPad[0]) StartByPad[1] = 0;
  }
  auto take = [](int32_t button) {
    bool seen = false;
    for (PadRecord& pad : PadRecords)
      if (pad.buttons[button].pressed) {
        pad.buttons[button].pressed = 0;
        seen = true;
      }
    return seen;
  };
  c = take(PAD_CROSS) || p;
  b = take(PAD_TRIANGLE);
  a = c || b;
  // take() stands first in the expression so that it always runs; the other way round, "any"
  // already being set would leave later buttons unconsumed.
  for (int32_t button : {int32_t(PAD_SQUARE), int32_t(PAD_CIRCLE), int32_t(PAD_SELECT), int32_t(PAD_L1),
                         int32_t(PAD_L2), int32_t(PAD_R1), int32_t(PAD_R2)})
    a = take(button) || a;
  // Confirm wins when both arrive in one frame; "any" still reports the press.
  if (c) b = 0;
  if (confirm) *confirm = c;
  if (back) *back = b;
  if (any) *any = a;
  if (pause) *pause = p;
}

// ---- The switch-on functions ----

void Front_SwitchOnYesNoMenu() {
  // Shared entry work for many screens, not just yes/no prompts: drop old presses and messages,
  // pause, quiet the sounds, put the cursor on "no" and restart the input guard.
  ClearBothPads();
  GamePaused = 1;
  SelectYesNo(kNo);
  Mess_DeleteAll();
  SFX_PauseAll();
  SFX_Play(2, 4096, 0);
  MenuInputDelay = 0;
}

void Front_SwitchOnEndLevelMenu() {
  Debug_Printf("Switch On End Level Menu, GState = %d, Status = %s\n", static_cast<int>(RunStatus),
               Front_StateName(GState));
  // Competitions have their own end-of-heat path. The state test keeps a second call from starting
  // it again.
  if (Competition_IsActive()) {
    if (CVesk* s = PlayerSkaters[0])
      if (s->mCamera && s->mCamera->mMode == CAMERA_MODE_COMPETITION) s->mCamera->SetMode(CAMERA_MODE_FOLLOW);
    if (GState != GSTATE_ENDHEAT) Front_SwitchOnEndHeat();
    return;
  }
  RunStatus = 0;
  // A call while one of these end screens is up does nothing more, so the chain is not restarted
  // and the score is not recorded again.
  switch (GState) {
    case GSTATE_TAPESAVE:
    case GSTATE_STATS:
    case GSTATE_SHOWMONEY:
    case GSTATE_NEWCHEAT:
    case GSTATE_GUESTSKATER:
    case GSTATE_BONUS:
    case GSTATE_HEAVEN: return;
    default: break;
  }
  for (CVesk* s : PlayerSkaters)
    if (s) Video_EndStream(s);
  CVesk* player = PlayerSkaters[0];
  // Goals made in this run are shown first, then unlock notices, then the earnings notices, and
  // the statistics only when none of these is due.
  if (PlayerCount == 1 && CareerRun.mGoalsThisRun != 0) {
    Front_SetGState(GSTATE_TAPESAVE, __LINE__);
  } else if (!Front_CheckUnlocks(GSTATE_MEDALSAVE)) {
    SkaterProgress* p = Career_GetSkaterProgress(player ? player->mSkaterIndex : Get_Selected_Skater(0));
    const bool career = GameMode == GAMEMODE_CAREER && p != nullptr;
    // Each notice comes once, marked by a bit in mUnlocks, and only while nothing has been spent.
    // With 2500 earned and both bits clear, this run's end shows the first and a later one the
    // second.
    if (career && !(Career.mUnlocks & 0x1) && p->mCash >= 500 && p->mCash == p->mTotalCash) {
      Career.mUnlocks |= 0x1;
      Front_SetGState(GSTATE_SHOWMONEY, __LINE__);
    } else if (career && !(Career.mUnlocks & 0x2) && p->mCash >= 2000 && p->mCash == p->mTotalCash) {
      Career.mUnlocks |= 0x2;
      Front_SetGState(GSTATE_SHOWMONEY, __LINE__);
    } else if (GameMode == GAMEMODE_PRACTICE || GameMode == GAMEMODE_SKATE ||
               (GameMode == GAMEMODE_TAG && PlayerCount != 2)) {
      Front_SetGState(GSTATE_ENDINGSCREEN, __LINE__);
    } else {
      Front_SetGState(GSTATE_STATS, __LINE__);
    }
  }
  const bool competitionLevel =
      LevelIndex >= 0 && LevelIndex < NUM_LEVELS && (LevelTable[LevelIndex].mCompetition & 0xFF) != 0;
  // Scores count for the table in single mode and on career levels that are no competition.
  if (player && ((GameMode == GAMEMODE_CAREER && !competitionLevel) || GameMode == GAMEMODE_SINGLE))
    Front_RecordHighScore(player->mPanel.mShownScore, player->mSkaterIndex);
  if (GameMode == GAMEMODE_HORSE) {
    // The falling text and its countdown start over with every HORSE turn.
    FrontFallingText.Start();
    FallingTextEffect_SetMode(&FrontFallingText, 0);
    HorseMessageCountdown = 45;
    HorseMessageDone = 0;
    HorseEffectFlag = 0;
  }
  // Called after the state is chosen; it pauses the game and restarts the input guard for
  // whichever screen that is.
  Front_SwitchOnYesNoMenu();
  Front_ResetRowSlide();
}

void Front_SwitchOnEndHeat() {
  Debug_Printf("%d: Front_SwitchOnendheadt\n", __LINE__);
  if (GState == GSTATE_ENDHEAT) ZV_ASSERT(0, "Front_SwitchOnEndHeat called twice");
  if (PlayerSkaters[0]) Video_EndStream(PlayerSkaters[0]);
  if (PlayerSkaters[1]) Video_EndStream(PlayerSkaters[1]);
  // The state lasts a single frame: RunState moves it on to the heat's replay at the next update.
  Front_SetGState(GSTATE_ENDHEAT, __LINE__);
  ClearBothPads();
  GamePaused = 1;
  SelectYesNo(kNo);
  Mess_DeleteAll();
  SFX_PauseAll();
  SFX_Play(2, 4096, 0);
}

void Front_SwitchOnEndingScreen() {
  if (GState == GSTATE_ENDINGSCREEN) ZV_ASSERT(0, "Front_SwitchOnEndingScreen called twice");
  Front_SetGState(GSTATE_ENDINGSCREEN, __LINE__);
  Front_SwitchOnYesNoMenu();
}

void Front_SwitchOnStartHorse() {
  if (GState == GSTATE_STARTHORSE) ZV_ASSERT(0, "Front_SwitchOnEndLevelMenu called twice");
  Front_SetGState(GSTATE_STARTHORSE, __LINE__);
  // A name entry left open from changing the word is dropped before the turn begins.
  if (HorseNameControl) {
    delete HorseNameControl;
    HorseNameControl = nullptr;
  }
  Front_SwitchOnYesNoMenu();
}

void Front_SwitchOnChangeHorseWord() {
  if (GState == GSTATE_CHANGEHORSEWORD) ZV_ASSERT(0, "Front_PrintHorseLetters called twice");
  Front_SetGState(GSTATE_CHANGEHORSEWORD, __LINE__);
  MenuPc_Pause(1);
  // The old control is deleted here because the pointer is overwritten on the next line. An empty
  // stored word starts the entry from "HORSE".
  delete HorseNameControl;
  // The letter grid goes below the word, as in the other name entries.
  HorseNameControl = new NameControl(&MessFont, 10, 256, 80, 256, 150, 1, 0, 0, 0, 0);
  HorseNameControl->SetPrompt(UiTextTable[153], 256, 60);
  HorseNameControl->mBlink = 30;
  HorseNameControl->SetName(Settings.mHorseWord[0] ? Settings.mHorseWord : "HORSE");
  Front_SwitchOnYesNoMenu();
}

void Front_SwitchOnTimeSelect() {
  if (GState == GSTATE_TIMESELECT) ZV_ASSERT(0, "Front_SwitchOnTimeSelect called twice");
  Front_SetGState(GSTATE_TIMESELECT, __LINE__);
  Front_SwitchOnYesNoMenu();
}

void Front_SwitchOnVideoScreen() {
  MenuPc_Pause(1);
  // A loaded replay gets the menu without a save row. A competition with rounds left takes
  // precedence over both choices.
  int32_t state = ReplaySkaterCount > 0 ? GSTATE_VIDEOSCREEN2 : GSTATE_VIDEOSCREEN;
  if (Competition_IsActive() && !TheCompetition.IsFinalRound()) state = GSTATE_ENDHEATVIDEOMENU;
  if (GState == state) ZV_ASSERT(0, "Front_SwitchOnVideoScreen(2) called twice");
  Front_SetGState(state, __LINE__);
  Front_SwitchOnYesNoMenu();
  // Must follow the call above, which zeroes MenuInputDelay: this one lifts it past the threshold,
  // so the replay menu answers at once.
  Front_SetReplayMenu();
}

void Front_SetReplayMenu() {
  SelectEntry(ReplayMenu, kPlayReplay);
  SelectEntry(ReplayMenu2, kPlayReplay);
  SelectEntry(CompetitionReplayMenu, kPlayReplay);
  MenuInputDelay = FrameStep * 10 / 256 + 1;
}

// Replaces the shown score and ends the run; points landed but not yet banked are still added on
// top.
void Front_CheatEndRun(int32_t score) {
  if (PlayerSkaters[0]) PlayerSkaters[0]->mPanel.mShownScore = score;
  EndRunFromPause();
}

// ---- The state machine ----

namespace {
// Indexed by state number, so a new state needs its name at the same place in this list.
const char* const StateNames[GSTATE_COUNT] = {
    ".................NORMAL",           ".................PAUSEDMENU",
    ".................SKIPTORESTART",    ".................REALLYQUIT",
    ".................PADUNPLUGGED",     ".................SAVEGAME",
    ".................QUITSAVE",         ".................ENDLEVELFADESCREEN",
    ".................DOSAVEFADESCREEN", ".................NOSAVEFADESCREEN",
    ".................DISPLAYGOALS",     ".................TAPESAVE",
    ".................MEDALSAVE",        ".................STATS",
    ".................ENDINGSCREEN",     ".................VIDEOSCREEN",
    ".................VIDEOSCREEN2",     ".................REALLYMAINMENU",
    ".................MEMCARDMENUS",     ".................ENDHEAT",
    ".................ENDHEATREPLAY",    ".................ENDHEATJUDGES",
    ".................ENDHEATLADDER",    ".................ENDHEATWINLOSE",
    ".................ENDROUNDMENU",     ".................ENDHEATMENU",
    ".................ENDHEATVIDEOMENU", ".................BEGINHEAT",
    ".................MPC_BEGIN",        ".................MPC_BEGINHEAT",
    ".................MPC_JUDGES",       ".................MPC_LADDER",
    ".................MPC_LADDERFINAL",  ".................MPC_SWITCH",
    ".................MPC_ENDHEAT",      ".................MPC_WINNER",
    ".................ENDGAME",          ".................ENDGAMEALLGOLD",
    ".................ENDGAMEPLAYERMOVIE", ".................ENDGAMEBAILMOVIE",
    ".................ENDGAMESAVE",      ".................ENDGAMECREDITS",
    ".................STARTHORSE",       ".................CHANGEHORSEWORD",
    ".................LOADSUCCESS",      ".................LOADFAILED",
    ".................HIGHSCORE",        ".................SETSOUNDLEVELS",
    ".................DUMMY",            ".................NEWLEVEL",
    ".................SHOWMONEY",        ".................TIMESELECT",
    ".................NEWCHEAT",         ".................GUESTSKATER",
    ".................BONUS",            ".................HEAVEN",
};

// The in-level quit: Start and Select held together on one pad.
void CheckQuitCombination() {
  // Both buttons must be down on the same pad; Start on one and Select on the other do not count.
  bool held = false;
  for (const PadRecord& pad : PadRecords)
    held = held || (pad.buttons[PAD_START].held && pad.buttons[PAD_SELECT].held);
  const uint32_t now = TickCounters.total.load(std::memory_order_relaxed);
  if (!held) {
    QuitHeld = false;
    return;
  }
  // The first frame of a hold only notes the time, and letting go starts the count over.
  if (!QuitHeld) {
    QuitHeld = true;
    QuitHoldStart = now;
    return;
  }
  // The unsigned difference stays right when the tick counter wraps. Unlike the menu's quit, this
  // one asks nothing.
  if (now - QuitHoldStart > FRONT_QUIT_HOLD_TICKS) {
    QuitHeld = false;
    FrontInput.leavePause = 1;
    EndCode = ENDCODE_QUIT;
    Front_ResetHorse();
    FrontEnd2_SetQuit();
  }
}

// During play the skater's buttons stay the game's: only the pause press,
// and Cross while a replay plays back, are the front end's.
void ReadPlayButtons() {
  StartByPad[0] = StartByPad[1] = 0;
  if (!(ReplayPlayback && ReplayPaused)) {
    for (int32_t i = 0; i < NUMPADS; i++) {
      PadButton& start = PadRecords[i].buttons[PAD_START];
      if (!start.pressed) continue;
      start.pressed = 0;
      StartByPad[i] = 1;
      FrontInput.pause = 1;
    }
    if (StartByPad[0]) StartByPad[1] = 0;
  }
  // Start doubles as confirm, so it too can stop a replay. Cross is added only while a replay
  // plays; otherwise it is left to the game.
  FrontInput.confirm = FrontInput.pause;
  if (GVInfo[0].mMode != VIDEO_MODE_PLAY) return;
  for (PadRecord& pad : PadRecords)
    if (pad.buttons[PAD_CROSS].pressed) {
      pad.buttons[PAD_CROSS].pressed = 0;
      FrontInput.confirm = 1;
    }
}

void ResumeStep() {
  GamePaused = 0;
  MenuPc_Pause(0);
  PausedByPad0 = PausedByPad1 = 0;
  // The ladder has to survive the end of the pause, because the replay runs behind it. Every other
  // state goes back to normal play.
  if (GState != GSTATE_ENDHEATLADDER) Front_SetGState(GSTATE_NORMAL, __LINE__);
  Front_DeleteObject(&PauseMenu);
  // When the level is about to close the paused sounds stay silent.
  if (EndCode != ENDCODE_QUIT && EndCode != ENDCODE_NOSAVE && EndCode != ENDCODE_GOALS) SFX_ResumeAll();
  StampSkaters();
}

void RunState() {
  const FrontFrameInput& in = FrontInput;
  CCompetition* c = &TheCompetition;
  // Competition services write their chosen state here, and FollowCompetition applies it only if
  // GState has not moved meanwhile.
  int32_t next = GState;
  switch (GState) {
    case GSTATE_NORMAL: UpdateNormal(); break;
    case GSTATE_PAUSEDMENU: UpdatePausedMenu(); break;
    case GSTATE_SKIPTORESTART: UpdateSkipToRestart(); break;
    case GSTATE_PADUNPLUGGED:
      // No button is looked at in this state; only the return of the needed pads ends it.
      if (PadsPresent()) Front_SetGState(GSTATE_PAUSEDMENU, __LINE__);
      break;
    case GSTATE_SAVEGAME:
    case GSTATE_QUITSAVE:
    case GSTATE_ENDLEVELFADESCREEN:
    case GSTATE_MEDALSAVE: UpdateSavePrompt(GState); break;
    case GSTATE_DOSAVEFADESCREEN: UpdateDoSaveFade(); break;
    case GSTATE_ENDINGSCREEN: UpdateEndingScreen(); break;
    case GSTATE_VIDEOSCREEN:
    case GSTATE_VIDEOSCREEN2:
    case GSTATE_ENDHEATVIDEOMENU: UpdateVideoScreen(GState); break;
    case GSTATE_REALLYMAINMENU: UpdateReallyMainMenu(); break;
    case GSTATE_MEMCARDMENUS: UpdateMemCard(); break;
    case GSTATE_ENDHEAT:
      MenuInputDelay++;
      Front_SetGState(GSTATE_ENDHEATREPLAY, __LINE__);
      break;
    case GSTATE_ENDHEATREPLAY: UpdateEndHeatReplay(); break;
    case GSTATE_ENDHEATLADDER: UpdateEndHeatLadder(); break;
    case GSTATE_ENDHEATWINLOSE:
      Competition_UpdateHeatEnd(c, &next, in.confirm);
      FollowCompetition(GSTATE_ENDHEATWINLOSE, next);
      break;
    case GSTATE_ENDROUNDMENU:
    case GSTATE_ENDHEATMENU: UpdateHeatMenu(GState); break;
    case GSTATE_ENDGAME:
      Competition_UpdateFinalScreen(c, &next, in.confirm);
      FollowCompetition(GSTATE_ENDGAME, next);
      break;
    case GSTATE_DUMMY: break;
    default: DisplayGoals_Update(GState); break;
  }
}

}  // namespace

const char* Front_StateName(int32_t state) {
  return state >= 0 && state < GSTATE_COUNT ? StateNames[state] : "";
}

// GStateEntered is raised even when the state stays the same, so entering a state again repeats
// its first-frame work; only the log line is skipped.
void Front_SetGState(int32_t state, int32_t line) {
  if (state != GState) Debug_Printf("%d : %s to %s\n", line, Front_StateName(GState), Front_StateName(state));
  GState = state;
  GStateEntered = 1;
}

void Front_Update() {
  FrontFrameCount++;
  const int32_t limit = Host_Options().frames;
  // A negative limit means none.
  if (limit >= 0 && FrontFrameCount >= limit) {
    // The screenshot of a limited run shows its last level frame.
    Png_HoldCapturedFrame(true);
    QuitGame();
  }
  // Cleared every frame, so presses and the wish to leave the pause last for one update only.
  FrontInput = FrontFrameInput{};
  // In these cases the presses are left in the pad records: the cheat check and the card screen
  // need them there.
  const bool cheatEntry = GState == GSTATE_PAUSEDMENU && PadRecords[0].buttons[CHEAT_HOLD_BUTTON].held;
  if (GState == GSTATE_NORMAL)
    ReadPlayButtons();
  else if (GState != GSTATE_MEMCARDMENUS && !cheatEntry)
    Front_ReadMenuButtons(&FrontInput.confirm, &FrontInput.back, &FrontInput.any, &FrontInput.pause);
  // Looks at held buttons, not presses, so the reading above does not take anything away from it.
  CheckQuitCombination();
  if (GState >= 0 && GState < GSTATE_COUNT) RunState();
  // Runs last, so it overrides a state a handler set in the same frame, the ladder excepted.
  if (FrontInput.leavePause) ResumeStep();
}

void Front_Draw() {
  if (GState != GSTATE_NORMAL) Front_DrawCash();
  Mess_SetJustify(0);
  Mess_SetScale(256);
  if (GState < 1 || GState > 51) return;
  CCompetition* c = &TheCompetition;
  switch (GState) {
    case GSTATE_PAUSEDMENU:
      if (PauseMenu) PauseMenu->Draw();
      break;
    case GSTATE_SKIPTORESTART:
      if (RestartListMenu) RestartListMenu->Draw();
      break;
    case GSTATE_PADUNPLUGGED:
      Front_DrawGlobalElement();
      // Ten frames on, ten frames off.
      if ((GameFrameCount / 10) % 2 == 0) DrawTitle(256, 184, UiTextTable[439], 180, 10, 10);
      break;
    case GSTATE_SAVEGAME:
      DrawTitle(256, 103, UiTextTable[437]);
      DrawYesNoAt(143);
      break;
    case GSTATE_QUITSAVE:
    case GSTATE_ENDLEVELFADESCREEN:
    case GSTATE_MEDALSAVE:
      DrawTitle(256, 80, UiTextTable[163]);
      DrawYesNoAt(130);
      break;
    case GSTATE_ENDINGSCREEN:
      // Stays hidden while Front_MenuGuard holds back input, by the same threshold.
      if (MenuInputDelay > FrameStep * 10 / 256) DrawMenuCentred(EndLevelMenu);
      break;
    case GSTATE_VIDEOSCREEN:
    case GSTATE_VIDEOSCREEN2:
    case GSTATE_ENDHEATVIDEOMENU: {
      CGameMenu* m = GState == GSTATE_VIDEOSCREEN ? ReplayMenu
                     : GState == GSTATE_VIDEOSCREEN2 ? ReplayMenu2
                                                     : CompetitionReplayMenu;
      if (m) {
        m->HideEntry(kHighlights);
        DrawMenuCentred(m);
      }
      break;
    }
    case GSTATE_REALLYMAINMENU:
      DrawTitle(256, 80, UiTextTable[449]);
      DrawYesNoAt(130);
      break;
    case GSTATE_MEMCARDMENUS: MMU_DrawIngameScreen(); break;
    case GSTATE_ENDHEATREPLAY: Competition_ShowHeatResults(c); break;
    case GSTATE_ENDHEATLADDER: Competition_ShowScores(c); break;
    case GSTATE_ENDHEATWINLOSE: Competition_ShowStandings(c); break;
    case GSTATE_ENDROUNDMENU:
      if (MenuInputDelay > FrameStep * 10 / 256) DrawMenuCentred(NextPlayerMenu);
      break;
    case GSTATE_ENDHEATMENU:
      if (MenuInputDelay > FrameStep * 10 / 256) DrawMenuCentred(NextHeatMenu);
      break;
    case GSTATE_ENDGAME: Competition_AwardMedals(c); break;
    default: DisplayGoals_Draw(GState); break;
  }
}

void Front_StopScreenFlash() { ScreenFlashState.framesLeft = 0; }

namespace {
uint8_t FrontRedraw = 0;
int32_t DemoBlink = 48;
}  // namespace

void Front_DrawGlobalElement() {
  FrontRedraw = 1;
  // Centres the sprite on (256, 40), whatever its scaled size.
  if (PausedSprite)
    PausedSprite->Draw(256 - PausedSprite->GetScaledWidth() / 2, 40 - PausedSprite->GetScaledHeight() / 2, 0);
}

void Front_DrawDemoMode() {
  if (!AttractDemoActive) return;
  // Runs from 48 down to 1 and around again; the text is left out below 13, so it shows for 36
  // frames and is gone for 12.
  DemoBlink = DemoBlink > 1 ? DemoBlink - 1 : 48;
  if (DemoBlink < 13) return;
  Mess_SetJustify(0);
  Mess_SetScale(256);
  Mess_SetColour(128, 128, 128);
  // With a split screen each half gets its own text, centred at 128 and 384.
  if (PlayerCount == 2) {
    Mess_DrawString(128, 20, UiTextTable[UITEXT_DEMO_MODE], 0);
    Mess_DrawString(384, 20, UiTextTable[UITEXT_DEMO_MODE], 0);
  } else {
    Mess_DrawString(256, 20, UiTextTable[UITEXT_DEMO_MODE], 0);
  }
}

// Has to stay above FrontStaticReady at the end: objects of one source file are constructed in
// order, and Front_StaticInit writes to this one.
FallingTextEffect FrontFallingText;

void Front_StaticInit() {
  CheatEndRunHook = Front_CheatEndRun;
  // The game is paused while the front end's screens are up, so this effect must go on regardless.
  FrontFallingText.mPausesWithGame = 0;
}

void Front_Nothing2(const char*) {}
void Front_Nothing3(const char*) {}
void Front_Nothing4(const char*) {}

void LoadScreen_StopProgress() { LoadScreenProgress.active = 0; }

// ---- HORSE letters ----

int32_t HorseLetters[2] = {0, 0};

void Front_DrawHorseLetters(const int32_t letters[2]) {
  static const char* const Labels[2] = {"Player 1", "Player 2"};
  static const int32_t Column[2] = {86, 426};
  static const uint8_t Colour[2][3] = {{80, 80, 128}, {128, 80, 80}};
  // An empty setting falls back to the standard word.
  const char* word = Settings.mHorseWord[0] != '\0' ? Settings.mHorseWord : "HORSE";
  for (int32_t p = 0; p < 2; ++p) {
    char shown[HORSE_WORD_SIZE + 1] = {};
    const int32_t earned = letters ? letters[p] : 0;
    int32_t n = 0;
    // Earned letters are shown and the rest dashed: two letters of "HORSE" give "HO---". The
    // buffer has one place more than the longest word for the terminator, and a null letters
    // pointer counts as none earned.
    for (; n < HORSE_WORD_SIZE && word[n] != '\0'; ++n) shown[n] = n < earned ? word[n] : '-';
    shown[n] = '\0';
    Mess_SetColour(Colour[p][0], Colour[p][1], Colour[p][2]);
    Mess_SetScale(256);
    Mess_SetJustify(0);
    Mess_DrawString(Column[p], 32, Labels[p], 0);
    Mess_DrawString(Column[p], 48, shown, 0);
  }
}

namespace {
// The front end's services exist from start-up on.
const bool FrontStaticReady = (Front_StaticInit(), true);
}  // namespace
