/*
 * Runs the menus as a state machine: the main loop takes the current screen number, runs that
 * screen's module through a table of function pointers, and turns the module's result and request
 * flags into the next screen number. Starting a game tears down the shell's managers and buffers,
 * runs the level and builds them again, so whatever must outlive a game is kept in globals or
 * static copies. A replay borrows the players' skater selection by exchanging it with the replay
 * header before the game and exchanging it back afterwards. The rest fades the shell's looping
 * sound, paces frames, and prepares lights and deck textures for the model views.
 */
#include "game/frontend/FrontEnd2.h"

#include <cstdio>
#include <cstring>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/screens/playsel.h"
#include "game/screens/LevelSel.h"
#include "game/screens/EquipSel.h"
#include "game/screens/statedit.h"
#include "game/screens/tricksel.h"
#include "game/screens/carsel.h"
#include "game/screens/multisel.h"
#include "game/screens/handicap.h"
#include "game/screens/vidmenu.h"
#include "game/screens/controlmenu.h"
#include "game/creator/CreEdit.h"
#include "game/creator/cresel.h"
#include "game/creator/cresave.h"
#include "game/editor/LevelEditor.h"
#include "game/screens/options.h"
#include "game/editor/EditorGlobal.h"
#include "game/editor/LevelGen.h"
#include "game/engine/PRE.h"
#include "game/engine/item.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "game/frontend/settings.h"
#include "game/engine/Spooler.h"
#include "game/engine/db.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/frontend/loadscreen.h"
#include "game/frontend/menupc.h"
#include "game/frontend/mmu.h"
#include "game/frontend/uitext.h"
#include "game/screens/Credits.h"
#include "game/screens/MainMenu.h"
#include "game/skater/cheats.h"
#include "game/skater/competition.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/video.h"
#include "game/engine/fileio.h"
#include "game/engine/mem.h"
#include "game/frontend/settings.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/debug.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/png.h"

const char* const ShellScreenNames[SHELL_SCREEN_COUNT] = {
    "MAIN_MENU",      "SKATER_SELECT",    "LEVEL_SELECT",       "EQUIPMENT_SELECT",
    "CREATA_SKATA",   "LEVEL_EDITOR",     "PLAY_GAME",          "CONTEST_NUMPLAYER_MENU",
    "CONTEST_DIFFICULTY_MENU", "MULTI_SELECT", "CAREER_SELECT", "CREATE_SELECT",
    "CREATA_SKATA_APEARENCE", "CREATA_SKATA_EQUIP", "CREATA_SKATA_SAVE", "STATS_EDITOR",
    "TRICK_SELECT",   "OPTIONS",          "CREDITS_SCREEN",     "MULTI_HANDICAP",
    "VIDEO_MENU",     "NETWORK_MENU",     "NETWORK_MENU2",      "CONTROLLER_MENU",
};

// The screen the next pass of the main loop runs. Values from SHELL_SCREEN_COUNT up name no
// screen: one above the count ends the loop, and others fall back to the main menu.
uint32_t ShellScreen = MAIN_MENU;
uint32_t ShellGameType = 2;
// -1 until a level is chosen; 13 is the generated park.
int32_t ShellLevel = -1;
uint8_t ShellTwoPlayers = 0;
// Cleared before each launch and read after it: 1, 2, 6 and 7 select where PlayGame goes next, and
// other values lead to the main menu.
uint32_t ShellResumeScreen = 0;
uint8_t ShellQuitRequest = 0;
// Tick at which the quit combination was first seen held; 0 while it is not held.
uint32_t QuitComboTimer = 0;
uint8_t AttractDemoActive = 0;
int32_t AttractSavedSkaters[2] = {0, 0};
uint8_t TestPlayActive = 0;
uint8_t GeneratedParkLevel = 0;
uint8_t ParkEditorLoading = 0;
uint32_t ShellPlayAgain = 0;
uint32_t SkaterSelectResume = 0;
// Passed by address to the creator's editor: 0 when coming from the create menu, 3 when the player
// backs out of the equipment screen.
uint32_t CreatorEntryMode = 0;
uint32_t CreatorAppearanceMode = 0;
uint32_t CreditsToMainMenu = 0;
uint32_t MultiSelectGameMode = 0;
uint32_t InShell = 0;
// Volume that FE_FadeSample moves the loop towards. Setting it to 0 fades the loop out and then
// stops its voice.
int32_t ShellLoopTarget = 16383;
int32_t ShellLoopVolume = 0;
int32_t ShellLoopVoice = -1;
uint32_t FE_LastFrameTick = 0;
uint32_t OptionsWantControls = 0;
uint32_t OptionsWantVideo = 0;
uint32_t OptionsReopen = 0;
uint32_t CreditsRequest = 0;
int32_t MusicMasterVolume = 255;
int32_t SfxMasterVolume = 16383;
const char* TruckTightnessNames[3] = {"", "", ""};

namespace {

constexpr int32_t kLoopFull = 16383;
// Change per FE_FadeSample call; a full fade from 0 to 16383 takes 121 calls, the last one cut
// short.
constexpr int32_t kLoopStep = 136;
constexpr int32_t kShellLoopSound = 157;
constexpr uint32_t kQuitTicks = 221;

uint32_t Now() { return TickCounters.total.load(std::memory_order_relaxed); }

void LoadPack(const char* name) {
  if (GlobalPREManager) GlobalPREManager->LoadPRE(name, 1);
}
void UnloadPack(const char* name) {
  if (GlobalPREManager) GlobalPREManager->UnloadPRE(name);
}

// The mode is dropped because FrontEnd2_LaunchGame has already put it in GameMode.
void RunLevel(int32_t level, int32_t) { LaunchGame(level); }

// Filled by position, so the entries must stay in the order of the fields of ShellModules.
const ShellModules kRealModules = {
    MainMenu_ModuleEntry, PlayerSel_ModuleEntry, LevelSel_ModuleEntry, EquipSel_ModuleEntry,
    CreEdit_ModuleEntry,  CreSel_ModuleEntry,    CreSave_ModuleEntry,  StatEdit_ModuleEntry,
    TrickSel_ModuleEntry, CareerSelect_ModuleEntry, MultiSelect_ModuleEntry, Handicap_ModuleEntry,
    Options_ModuleEntry,  Credits_ModuleEntry,   VidMenu_ModuleEntry,  ControlMenu_ModuleEntry,
    Editor_ParkEditorEntry, RunLevel,           LoadPack,             UnloadPack,
};
const ShellModules* Modules = &kRealModules;

// Keeps a database that already exists, so repeated calls do not leak one.
void NewTextureSetDatabase() {
  if (!CachedTextureSetDatabase) CachedTextureSetDatabase = new CreateTextureSetDatabase();
}
void DeleteTextureSetDatabase() {
  delete CachedTextureSetDatabase;
  CachedTextureSetDatabase = nullptr;
}
void CheckTextureSetDatabase() {
  if (CachedTextureSetDatabase) return;
  ZV_ASSERT(false, "This database should not have been deleted");
  NewTextureSetDatabase();
}

// The old voice is stopped before a new one starts, so two loops do not sound together. The new
// one begins at the current ShellLoopVolume and is faded up from there.
void RestartShellSound() {
  ShellLoopTarget = kLoopFull;
  if (ShellLoopVoice != -1) SFX_StopVoice(ShellLoopVoice);
  ShellLoopVoice = -1;
  FrontEnd2_PlayVolumeSample();
}

// The result starts at -1, which most screens here treat as backing out, so a null entry or a
// module that writes no result behaves like one the player left.
int32_t RunModule(ShellModuleEntry entry, void* parameter) {
  int32_t result = -1;
  if (entry) entry(parameter, &result);
  return result;
}

// ---- The replay header as the shell reads it ----

int16_t HeaderCount() { return int16_t(uint16_t(GVideoRestart[VIDEO_HEADER_SKATERS] | GVideoRestart[VIDEO_HEADER_SKATERS + 1] << 8)); }

bool IsCustomSkater(int32_t id) {
  return id >= 0 && id < NUM_ROSTER_ROWS && (SkaterRoster[id].mFlags & ROSTER_CUSTOM) != 0;
}

// A header the shell may hand to the game: every field in range (the second
// skater's own block is checked when its stream is loaded) and not of the
// generated park, which a replay cannot rebuild.
bool HeaderPlayable(const uint8_t* header) {
  // The checks work on a copy because the fields below are altered for them; the caller's header
  // stays as it was.
  uint8_t copy[VIDEO_HEADER_SIZE];
  std::memcpy(copy, header, sizeof copy);
  // A header taken from a save file brings 0..53 and 128..639 only (the card
  // screen copies no more); the rest is checked with the file's own blocks
  // when the replay starts.
  std::memset(copy + 54, 0, VIDEO_HEADER_CUSTOM1 - 54);
  const int16_t count = int16_t(uint16_t(copy[VIDEO_HEADER_SKATERS] | copy[VIDEO_HEADER_SKATERS + 1] << 8));
  // The count is checked by its size alone: -2, stored as 0xFFFE, goes into the copy as 2.
  const uint16_t positive = uint16_t(count < 0 ? -count : count);
  copy[VIDEO_HEADER_SKATERS] = uint8_t(positive);
  copy[VIDEO_HEADER_SKATERS + 1] = uint8_t(positive >> 8);
  VideoHeader h{};
  if (Video_CheckBlocks(copy, copy, &h, nullptr) != 0) return false;
  if (h.mLevel == 13) {
    ZV_ASSERT(0, "Can't do replay on generated level");
    return false;
  }
  return true;
}

static_assert(sizeof(CustomSkaterRecord) == VIDEO_CUSTOM_SIZE, "SCustomInfo too big");

// Exchanges a custom skater's career record with the header's record of
// replay skater i.
void SwapCustomRecord(int32_t id, int32_t i) {
  const int32_t custom = SkaterManager_GetCustomIndex(id);
  if (custom < 0 || custom >= NUM_CUSTOM_SKATERS) {
    ZV_ASSERT(0, "Corrupt custom skater info");
    return;
  }
  // This is an exchange, so a second call with the same skater and index puts both records back.
  // FrontEnd2_LoadReplayPlayers and FrontEnd2_SaveReplayPlayers rely on that.
  Mem_Swap(&Career.mCustom[custom], GVideoRestart + (i == 0 ? VIDEO_HEADER_CUSTOM1 : VIDEO_HEADER_CUSTOM2),
           int32_t(VIDEO_CUSTOM_SIZE));
}

// The half of the header the swap keeps the live selection in, and the
// remembered costumes, which a swap of skaters rewrites: the game's replay
// start copies the file's header over the first, so the shell keeps both.
uint8_t KeptReplayHeader[VIDEO_HEADER_SIZE];
int32_t KeptRememberedCostumes[NUM_ROSTER_ROWS];
// The slot selected before a replay's players were swapped in; both swap directions end by
// selecting it.
int32_t KeptCurrentSlot = 0;

// The attract replay: the header of the demo the level loader reads next.
// A demo that fails its checks plays nothing; its letter moves on as the
// loader's does after every attempt.
bool StartAttractReplay() {
  int32_t size = 0;
  auto* file = static_cast<uint8_t*>(FileIO_OpenLoad(DemoName, 1, &size));
  VideoHeader h1{}, h2{};
  // The whole file is checked before any selection or mode changes. This buffer serves the check
  // alone and is freed either way; the values needed later are in h1.
  bool ok = file != nullptr && size > 0 && Video_CheckReplay(file, uint32_t(size), &h1, &h2) == 0;
  Mem_Free(file);
  if (ok && h1.mLevel == 13) {
    ZV_ASSERT(0, "Can't do replay on generated level");
    ok = false;
  }
  if (!ok) {
    ZV_ASSERT(0, "Demo %s not played", DemoName);
    // The fifth character of the name runs from A to J and round again: C becomes D, and J becomes
    // A.
    DemoName[4] = DemoName[4] >= 'J' ? 'A' : char(DemoName[4] + 1);
    return false;
  }
  const int32_t count = Card_LoadReplayFromCD(DemoName);
  ShellTwoPlayers = count == 2 ? 1 : 0;
  // Both slots are saved even for a one-skater demo, because PlayGame puts both back.
  for (int32_t i = 0; i < 2; ++i) AttractSavedSkaters[i] = TheSkaterManager.GetSkaterId(i);
  // A one-skater demo names no second skater.
  for (int32_t i = 0; i < count && i < 2; ++i) SkaterManager_SetSkater(h1.mSkater[i], i);
  ShellLevel = h1.mLevel;
  ShellGameType = h1.mGame;
  AttractDemoActive = 1;
  // A flag left from an earlier park game would make the launch treat the demo as a generated
  // park.
  GeneratedParkLevel = 0;
  ShellPlayAgain = 0;
  return true;
}

// Level 3 gives "Metro", level 13 leaves the present name alone, and a number outside the table
// gives an empty name.
void SetLevelName(int32_t level) {
  static const char* const kNames[10] = {"Depot", "Campus", "Port",   "Metro",  "Shore",
                                         "Rg",    "Oldtown", "Arena", "Island", "Heaven"};
  if (level == 13) {
    // The park generator names it.
  } else if (level >= 0 && level < 10) {
    std::snprintf(D3DLevelName, sizeof D3DLevelName, "%s", kNames[level]);
  } else {
    D3DLevelName[0] = '\0';
  }
  Debug_Printf("\t\tD3DLevelName: %s\r\n", D3DLevelName);
}

void PlayGame() {
  ShellLoopTarget = 0;
  // Cleared so that the switch below sees what this game asked for and not an earlier request.
  ShellResumeScreen = 0;
  DeleteTextureSetDatabase();
  uint8_t snapshot[4];
  // Taken before the game so that FrontEnd2_SelectNewUnlocks can tell which skaters became
  // available during it.
  FrontEnd2_GetUnlockSnapshot(snapshot);
  LevelIndex = ShellLevel;
  MENUPC_Close();
  SetLevelName(ShellLevel);
  FrontEnd2_LaunchGame(ShellLevel, static_cast<int32_t>(ShellGameType));
  D3DLevelName[0] = '\0';
  // The demo's skaters replaced the players' own in StartAttractReplay; they are put back before
  // any screen reads the selection.
  if (AttractDemoActive) {
    TheSkaterManager.SetSkater(0, AttractSavedSkaters[0]);
    TheSkaterManager.SetSkater(1, AttractSavedSkaters[1]);
    AttractDemoActive = 0;
  }
  Replay_ResetHeaderSkaters();
  // A test play returns to the editor whatever the game asked for in ShellResumeScreen.
  if (TestPlayActive) {
    ShellScreen = LEVEL_EDITOR;
    return;
  }
  Debug_Printf("StartScreen = %d\n", ShellResumeScreen);
  switch (ShellResumeScreen) {
    case 1: ShellScreen = LEVEL_SELECT; break;
    case 2:
      ShellScreen = SKATER_SELECT;
      SkaterSelectResume = 1;
      break;
    case 6:
      // Play again launches the same ShellLevel and ShellGameType, as no screen runs in between to
      // change them.
      ShellScreen = PLAY_GAME;
      ShellPlayAgain = 1;
      break;
    case 7:
      ShellScreen = CREDITS_SCREEN;
      ShellResumeScreen = 0;
      break;
    default:
      FrontEnd2_SelectNewUnlocks(snapshot);
      ShellScreen = MAIN_MENU;
      break;
  }
}

void RunCredits() {
  // The request is the module's parameter plus one, which leaves 0 free to mean no request: a
  // request of 1 passes 0.
  int32_t parameter = static_cast<int32_t>(CreditsRequest) - 1;
  ShellLoopTarget = 0;
  // The texture set database goes before the draw buffers are freed and resized for the credits,
  // and is made again after the shell's own size is back.
  DeleteTextureSetDatabase();
  DB_Free();
  DB_Init(60000, 1, 1, 1);
  int32_t unused = 0;
  if (Modules->credits) Modules->credits(&parameter, &unused);
  CreditsRequest = 0;
  DB_Init(40000, 1, 0, 0);
  NewTextureSetDatabase();
  RestartShellSound();
  // Used once: it is cleared here, so later credits return to the options again.
  if (CreditsToMainMenu) {
    CreditsToMainMenu = 0;
    ShellScreen = MAIN_MENU;
  } else {
    ShellScreen = OPTIONS;
  }
}

// Runs the editor with larger draw buffers, then uses TestPlayActive to tell a test play from a
// plain exit. A test play goes on to PLAY_GAME as level 13; an exit clears the park flag and goes
// to the main menu.
void RunParkEditor() {
  ShellLoopTarget = 0;
  DeleteTextureSetDatabase();
  DB_Free();
  DB_Init(101000, 1, 1, 1);
  ParkEditorLoading = 1;
  LoadScreen_ShowForMode(2);
  ZV_ASSERT(ParkMap.mState != 0, "map must be in memory here");
  RunModule(Modules->parkEditor, nullptr);
  // The editor's wait takes the loading screen down; whatever an editor that
  // never waited left of it goes here.
  LoadScreen_Release();
  ParkEditorLoading = 0;
  DB_Free();
  DB_Init(40000, 1, 1, 0);
  NewTextureSetDatabase();
  RestartShellSound();
  if (!TestPlayActive) {
    GeneratedParkLevel = 0;
    ShellScreen = MAIN_MENU;
    return;
  }
  // Type 8 is among the modes for which FrontEnd2_LaunchGame counts two players, and type 2 among
  // those with one.
  ShellGameType = ShellTwoPlayers ? 8 : 2;
  GeneratedParkLevel = 1;
  ShellLevel = 13;
  ShellPlayAgain = 0;
  ShellScreen = PLAY_GAME;
}

// Runs one screen and leaves the next one in ShellScreen. A case that reads ShellScreen to choose
// a pack or module does so before storing the next screen.
void RunScreen() {
  switch (ShellScreen) {
    case MAIN_MENU: {
      // Each entry to the main menu starts from an empty selection and releases what the skater
      // manager holds.
      SkaterManager_ClearSelection();
      TheSkaterManager.ReleaseAll();
      const int32_t r = RunModule(Modules->mainMenu, nullptr);
      switch (r) {
        case 32: ShellGameType = 2; ShellTwoPlayers = 0; ShellScreen = SKATER_SELECT; break;
        case 33: ShellGameType = 1; ShellTwoPlayers = 0; ShellScreen = CAREER_SELECT; break;
        case 34: ShellTwoPlayers = 0; ShellScreen = LEVEL_EDITOR; break;
        case 35: ShellScreen = CREATE_SELECT; break;
        case 38: ShellScreen = LEVEL_SELECT; break;
        case 39: ShellTwoPlayers = 1; ShellScreen = MULTI_SELECT; break;
        case 40: ShellGameType = 3; ShellTwoPlayers = 0; ShellScreen = SKATER_SELECT; break;
        case 41: ShellScreen = EQUIPMENT_SELECT; break;
        // A demo that cannot be played comes straight back to the main menu, with the next demo's
        // letter already set.
        case 42: ShellScreen = StartAttractReplay() ? PLAY_GAME : MAIN_MENU; break;
        case 43: ShellScreen = OPTIONS; break;
        case 255:
          Debug_Printf("\t\tMenuMenu quitting...\r\n");
          MENUPC_Close();
          ShellScreen = SHELL_SCREEN_COUNT + 1;  // leaves the loop
          break;
        default: ShellScreen = MAIN_MENU; break;
      }
      return;
    }
    case SKATER_SELECT: {
      DB_Swap();
      Utils_StartScreenFlash(236, 1);
      // The default is stored before the module runs, so the module may put another screen here.
      // The code below replaces it on a back-out, or when two players are still headed for the
      // level select.
      ShellScreen = LEVEL_SELECT;
      int32_t mode = static_cast<int32_t>(ShellGameType);
      const int32_t r = RunModule(Modules->skaterSelect, &mode);
      if (r == -1) {
        // Two players go back to the screen that serves two players.
        if (ShellTwoPlayers) ShellScreen = MULTI_SELECT;
        else ShellScreen = ShellGameType == 1 ? CAREER_SELECT : MAIN_MENU;
      } else if (ShellTwoPlayers && ShellScreen == LEVEL_SELECT) {
        // Both players set their handicaps on the way to the level select.
        ShellScreen = MULTI_HANDICAP;
      }
      CheckTextureSetDatabase();
      // The skater may have changed, so each player's deck and truck are brought into line before
      // another screen shows them.
      FrontEnd2_SyncPlayerSkaters();
      return;
    }
    case LEVEL_SELECT: {
      ShellPlayAgain = 0;
      if (Modules->loadPack) Modules->loadPack("levelsel.pre");
      const int32_t r = RunModule(Modules->levelSelect, nullptr);
      if (Modules->unloadPack) Modules->unloadPack("levelsel.pre");
      if (r == -1) {
        ShellScreen = SKATER_SELECT;
      } else {
        ShellLevel = r;
        // Set afresh for each chosen level, so a park flag from an earlier game does not carry
        // over to a normal level.
        GeneratedParkLevel = r == 13 ? 1 : 0;
        ShellScreen = PLAY_GAME;
      }
      return;
    }
    case EQUIPMENT_SELECT:
    case CREATA_SKATA_EQUIP: {
      // One module serves both screens. Which of them called is noted first, because it decides
      // the parameter as well as the way out.
      const bool creator = ShellScreen == CREATA_SKATA_EQUIP;
      if (Modules->loadPack) {
        Modules->loadPack("equipsel.pre");
        Modules->loadPack("eqlogos.pre");
      }
      int32_t parameter[2] = {creator ? 1 : static_cast<int32_t>(ShellGameType), 0};
      const int32_t r = RunModule(Modules->equipSelect, parameter);
      if (!creator) {
        ShellScreen = SKATER_SELECT;
      } else if (r != -1) {
        ShellScreen = CREATA_SKATA_SAVE;
      } else {
        // Tells the creator that it is entered again from the equipment screen, not freshly from
        // the create menu.
        CreatorEntryMode = 3;
        ShellScreen = CREATA_SKATA;
      }
      return;
    }
    case CREATA_SKATA: {
      CreatorAppearanceMode = 0;
      const int32_t r = RunModule(Modules->creatorEdit, &CreatorEntryMode);
      ShellScreen = r == -1 ? CREATE_SELECT : CREATA_SKATA_EQUIP;
      CheckTextureSetDatabase();
      FrontEnd2_SyncPlayerSkaters();
      return;
    }
    case CREATA_SKATA_APEARENCE: {
      CreatorAppearanceMode = 1;
      // A local mode is passed, so CreatorEntryMode keeps its value for the full creator.
      uint32_t one = 1;
      RunModule(Modules->creatorEdit, &one);
      ShellScreen = SKATER_SELECT;
      CheckTextureSetDatabase();
      return;
    }
    case CREATE_SELECT: {
      if (Modules->loadPack) Modules->loadPack("cresel.pre");
      const int32_t r = RunModule(Modules->creatorSelect, nullptr);
      if (Modules->unloadPack) Modules->unloadPack("cresel.pre");
      if (r == -1) {
        ShellScreen = MAIN_MENU;
      } else {
        CreatorEntryMode = 0;
        ShellScreen = CREATA_SKATA;
      }
      return;
    }
    case CREATA_SKATA_SAVE:
      ShellScreen = RunModule(Modules->creatorSave, nullptr) == -1 ? CREATA_SKATA_EQUIP : MAIN_MENU;
      return;
    case STATS_EDITOR:
    case TRICK_SELECT: {
      const char* pack = ShellScreen == STATS_EDITOR ? "statedit.pre" : "tricksel.pre";
      if (Modules->loadPack) Modules->loadPack(pack);
      RunModule(ShellScreen == STATS_EDITOR ? Modules->statsEditor : Modules->trickSelect, nullptr);
      if (Modules->unloadPack) Modules->unloadPack(pack);
      ShellScreen = SKATER_SELECT;
      return;
    }
    case CAREER_SELECT:
      ShellScreen = RunModule(Modules->careerSelect, nullptr) == -1 ? MAIN_MENU : SKATER_SELECT;
      return;
    case MULTI_SELECT: {
      // The game type goes to the module through this global and comes back the same way, also
      // when the player backs out; only the two-player flag depends on the result.
      MultiSelectGameMode = ShellGameType;
      const int32_t r = RunModule(Modules->multiSelect, nullptr);
      ShellGameType = MultiSelectGameMode;
      ShellTwoPlayers = r == -1 ? 0 : 1;
      ShellScreen = r == -1 ? MAIN_MENU : SKATER_SELECT;
      return;
    }
    case MULTI_HANDICAP:
      ShellScreen = RunModule(Modules->handicap, nullptr) == -1 ? SKATER_SELECT : LEVEL_SELECT;
      return;
    case OPTIONS: {
      DB_Swap();
      Utils_StartScreenFlash(236, 1);
      RunModule(Modules->options, nullptr);
      // Later tests override earlier ones: a waiting replay wins over the credits, the credits
      // over reopening the options, and that over the controls and video menus.
      if (OptionsWantControls) ShellScreen = CONTROLLER_MENU;
      else if (OptionsWantVideo) ShellScreen = VIDEO_MENU;
      else ShellScreen = MAIN_MENU;
      if (FrontEnd2_IsReplayActive()) {
        ShellScreen = PLAY_GAME;
        ShellPlayAgain = 0;
      } else if (CreditsRequest) {
        ShellScreen = CREDITS_SCREEN;
      } else if (OptionsReopen) {
        ShellScreen = OPTIONS;
      }
      return;
    }
    case VIDEO_MENU:
    case CONTROLLER_MENU:
      RunModule(ShellScreen == VIDEO_MENU ? Modules->videoMenu : Modules->controlMenu, nullptr);
      ShellScreen = OPTIONS;
      return;
    case CREDITS_SCREEN: RunCredits(); return;
    case LEVEL_EDITOR: RunParkEditor(); return;
    case PLAY_GAME: PlayGame(); return;
    default: return;
  }
}

}  // namespace

// Swaps the table the screens are run through; null brings the real modules back. The table is
// kept by pointer, so it must outlive its use.
void FrontEnd2_SetModules(const ShellModules* modules) { Modules = modules ? modules : &kRealModules; }
const ShellModules& FrontEnd2_RealModules() { return kRealModules; }

bool FE_ProgramEnding() {
  const int32_t limit = Host_Options().frames;
  // A negative frame limit means no limit, while a limit of 0 ends the shell before its first
  // screen.
  return WinMain_CloseRequested() || ShellQuitFlag || (limit >= 0 && FrontFrameCount >= limit);
}

bool FE_CountFrame() {
  // Counted before the comparison, so with a limit of 3 the third call returns true.
  FrontFrameCount++;
  const int32_t limit = Host_Options().frames;
  if (limit >= 0 && FrontFrameCount >= limit) {
    // The screenshot of a limited run shows its last shell frame.
    Png_HoldCapturedFrame(true);
    return true;
  }
  return WinMain_CloseRequested();
}

void FE_PaceAndDraw() {
  Utils_VSync(1);
  // Holds the frame until two ticks have passed since the last one. Messages are polled meanwhile,
  // and a close request ends the wait at once so that the window does not hang.
  while (Now() < FE_LastFrameTick + 2 && !WinMain_CloseRequested()) {
    Win_Poll();
    // Polling can take time, so the clock is read again before giving up the turn.
    if (Now() >= FE_LastFrameTick + 2) break;
    D3DTimer_WaitTurn();
  }
  // The present time is stored, not the old time plus two, so a late frame does not make the
  // following ones hurry to catch up.
  FE_LastFrameTick = Now();
  DB_Draw();
  Main_EmptyHookB();
}

// Sets up the shell's globals, buffers and managers, runs one screen per pass until the program
// ends or the main menu quits, then takes them down. A launch set from outside returns before any
// of that set-up.
void FrontEnd2_Main() {
  ShellQuitFlag = 0;
  FrontFrameCount = 0;
  if (Front_LaunchIsSet()) {
    // The whole-program tests' launches go straight to the game.
    Front_RunSetLaunches();
    return;
  }
  ShellScreen = MAIN_MENU;
  ShellGameType = 2;
  ShellLevel = -1;
  // Trucks 0, 1, 2.
  TruckTightnessNames[0] = UiTextTable[417];
  TruckTightnessNames[1] = UiTextTable[416];
  TruckTightnessNames[2] = UiTextTable[415];
  ShellTwoPlayers = 0;
  TestPlayActive = 0;
  GeneratedParkLevel = 0;
  InShell = 1;
  ShellQuitRequest = 0;
  QuitComboTimer = 0;
  DB_Free();
  Editor_AllocParkMap();
  Editor_SetParkName(nullptr, 0);
  DB_Alloc(40000, 1, 0);
  NewTextureSetDatabase();
  PRE_CreateManager();
  Spooler_Create();
  // Once a run, before the autoload: a loaded career brings its own records.
  Create_ResetAllRecords();
  FrontEnd2_SyncPlayerSkaters();
  MenuPc_ResetStylus();
  while (!FE_ProgramEnding()) {
    // A quit held or requested in a screen arrives here once that screen has returned; it is
    // cleared, or every later pass would land on the main menu again.
    if (FrontEnd2_CheckQuitCombo()) {
      FrontEnd2_ClearQuit();
      ShellScreen = MAIN_MENU;
    }
    Career_UnlockCheatSkaters();
    GState = GSTATE_NORMAL;
    if (ShellScreen >= SHELL_SCREEN_COUNT) {
      // Quit from the main menu.
      if (ShellScreen == SHELL_SCREEN_COUNT + 1) break;
      ShellScreen = MAIN_MENU;
      continue;
    }
    Debug_Printf("\t\tShell Screen: %d - %s\n", ShellScreen, ShellScreenNames[ShellScreen]);
    if (ShellScreen == CONTEST_NUMPLAYER_MENU || ShellScreen == CONTEST_DIFFICULTY_MENU ||
        ShellScreen == NETWORK_MENU || ShellScreen == NETWORK_MENU2) {
      // No screen: what the table leads to is the main menu.
      ShellScreen = MAIN_MENU;
      continue;
    }
    RunScreen();
  }
  DeleteTextureSetDatabase();
  // The loop's voice is stopped by hand, since no FE_FadeSample call follows to fade it out.
  if (ShellLoopVoice != -1) SFX_StopVoice(ShellLoopVoice);
  ShellLoopVoice = -1;
  Spooler_Destroy();
  PRE_DeleteManager();
  // A later start of the shell (a second run in one process) allocates it again.
  Editor_FreeParkMap();
}

// Frees what the shell holds, runs the level, then allocates the shell's side again. Level and
// mode come from the replay header when a playable replay is waiting, so the arguments are then
// ignored.
void FrontEnd2_LaunchGame(int32_t level, int32_t mode) {
  Debug_Printf("\t\tLaunch The Game Level: %d, Mode: %d\r\n", level, mode);
  bool replay = false;
  if (FrontEnd2_IsReplayActive()) {
    // The waiting replay is dropped here, before any players are swapped, so the park is played as
    // an ordinary game.
    if (GeneratedParkLevel) {
      ZV_ASSERT(0, "Can't do replay on generated level");
      Replay_ResetHeaderSkaters();
    } else {
      // The swap must come before the header is copied below: after it, the header holds the
      // players' own selection, and that is what has to survive the game.
      FrontEnd2_LoadReplayPlayers();
      level = int32_t(GVideoRestart[VIDEO_HEADER_LEVEL] | GVideoRestart[VIDEO_HEADER_LEVEL + 1] << 8);
      mode = int32_t(GVideoRestart[VIDEO_HEADER_GAME] | GVideoRestart[VIDEO_HEADER_GAME + 1] << 8);
      // The replay's level brings its own texture set.
      SetLevelName(level);
      std::memcpy(KeptReplayHeader, GVideoRestart, sizeof KeptReplayHeader);
      replay = true;
    }
  }
  PRE_DeleteManager();
  Spooler_Destroy();
  // A triangle press left from the menus would otherwise still count as held or pressed when the
  // game starts.
  for (PadRecord& pad : PadRecords) {
    pad.buttons[PAD_TRIANGLE].held = 0;
    pad.buttons[PAD_TRIANGLE].pressed = 0;
  }
  GameMode = mode;
  // Modes 1, 2, 3 and 10 have one player; every other mode has two.
  PlayerCount = (mode == 1 || mode == 2 || mode == 3 || mode == 10) ? 1 : 2;
  CustomParkActive = GeneratedParkLevel;
  // The park map goes for a normal level; one place each for the free and
  // the new allocation. The park being edited is kept outside the heaps.
  const bool freedMap = !GeneratedParkLevel;
  // The condition is taken once, so the allocation after the game matches this free even if
  // GeneratedParkLevel changes meanwhile.
  if (freedMap) {
    Editor_KeepPark();
    Editor_FreeParkMap();
  }
  // Cleared only around the launch, so code running in the level can tell that it is not in the
  // shell.
  InShell = 0;
  Competition_SetupIfActive();
  // What the level loader reads: a waiting replay, or the attract demo.
  ShellReplayLoaded = replay ? 1 : 0;
  ShellDemoMode = AttractDemoActive;
  if (Modules->launch) Modules->launch(level, mode);
  InShell = 1;
  // A replay or demo plays once: the next game records its own run.
  ShellReplayLoaded = 0;
  ShellDemoMode = 0;
  ReplayPlayback = 0;
  ReplaySkaterCount = 0;
  VideoHighlightIndex = 0;
  // The park's level goes with the game.
  if (GeneratedParkLevel) Editor_ModuleRelease();
  CustomParkActive = 0;
  Init_ResetGame();
  // The game's draw buffers go before the shell's map, managers and sound bank are allocated
  // again.
  DB_Free();
  if (freedMap) {
    Editor_AllocParkMap();
    Editor_SetParkName(nullptr, 0);
    Editor_RestoreKeptPark();
  }
  PRE_CreateManager();
  Spooler_Create();
  SFX_OpenShellBank("shell.vab");
  // A test play returns to the park editor, so the editor's larger buffer size is used at once.
  if (TestPlayActive) DB_Init(101000, 1, 1, 1);
  else DB_Init(40000, 1, 0, 0);
  NewTextureSetDatabase();
  // Starting from zero makes the loop fade in after the game instead of coming in at its old
  // volume.
  ShellLoopVolume = 0;
  RestartShellSound();
  if (replay) {
    // The kept selection, over whatever the game's replay start copied in.
    std::memcpy(GVideoRestart + VIDEO_HEADER_SKATER, KeptReplayHeader + VIDEO_HEADER_SKATER, 4);
    std::memcpy(GVideoRestart + VIDEO_HEADER_CUSTOM1, KeptReplayHeader + VIDEO_HEADER_CUSTOM1,
                VIDEO_HEADER_SIZE - VIDEO_HEADER_CUSTOM1);
    // Must follow the two copies above, because it takes the players' selection and custom records
    // out of the header.
    FrontEnd2_SaveReplayPlayers();
  }
}

// A card screen still up goes before the quit, as if backed out of.
static void FreeCardScreen() {
  if (MMU_IsIngameScreenActive()) MMU_FreeIngameScreen(2);
}

// Returns true from the moment a quit is requested until FrontEnd2_ClearQuit, so nested screens
// can each see it and back out. The hold time is measured between calls, so a screen has to keep
// calling this for the combination to work.
bool FrontEnd2_CheckQuitCombo() {
  if (ShellQuitRequest) {
    FreeCardScreen();
    return true;
  }
  bool held = false;
  for (const PadRecord& pad : PadRecords)
    held = held || (pad.buttons[PAD_START].held && pad.buttons[PAD_SELECT].held);
  if (held) {
    if (QuitComboTimer == 0) QuitComboTimer = Now();
    // Held from tick 1000, the combination quits at the first call from tick 1221 on. Letting go
    // before that resets the timer, so short presses do not add up.
    if (Now() - QuitComboTimer >= kQuitTicks) {
      Utils_StopScreenFlash();
      ShellQuitRequest = 1;
    }
  } else {
    QuitComboTimer = 0;
  }
  if (ShellQuitRequest) FreeCardScreen();
  return ShellQuitRequest != 0;
}

int32_t FrontEnd2_SetQuit() {
  ShellQuitRequest = 1;
  return 1;
}

int32_t FrontEnd2_ClearQuit() {
  ShellQuitRequest = 0;
  return 0;
}

// More than a query: a waiting replay that is not playable is dropped here. During an attract demo
// the answer is 0, so the demo's header is not taken for a replay the player chose.
int32_t FrontEnd2_IsReplayActive() {
  if (AttractDemoActive || HeaderCount() < 1) return 0;
  if (!HeaderPlayable(GVideoRestart)) {
    // A waiting replay that fails its checks is dropped; the selection stays.
    Replay_ResetHeaderSkaters();
    return 0;
  }
  return 1;
}

// Exchanges the players' selection with the header's skaters and costumes, so the game runs with
// the replay's while the header carries the players' own. FrontEnd2_SaveReplayPlayers undoes it
// and must be called once for each call here.
void FrontEnd2_LoadReplayPlayers() {
  const int32_t count = HeaderCount();
  if (count != 1 && count != 2) {
    ZV_ASSERT(0, "Illegal NumSkaters (%d)in replay", count);
    return;
  }
  // Slot and costumes are kept before the loop, which changes both as it goes.
  KeptCurrentSlot = TheSkaterManager.mCurrentSlot;
  std::memcpy(KeptRememberedCostumes, TheSkaterManager.mRememberedCostume, sizeof KeptRememberedCostumes);
  for (int32_t i = 0; i < count; ++i) {
    TheSkaterManager.SetCurrentSlot(i);
    // The player's skater and costume are read before SetSkater replaces them, and go into the
    // header bytes that the replay's values came from.
    const int32_t id = TheSkaterManager.GetCurrentSkaterId();
    const int32_t costume = TheSkaterManager.GetCurrentCostume();
    const int32_t replayId = GVideoRestart[VIDEO_HEADER_SKATER + i];
    TheSkaterManager.SetSkater(i, replayId);
    TheSkaterManager.SetCostume(i, GVideoRestart[VIDEO_HEADER_COSTUME1 + i], 0);
    // For a custom skater, the career record is exchanged too, so the replay shows the skater as
    // recorded while the player's own record waits in the header.
    if (IsCustomSkater(replayId)) SwapCustomRecord(replayId, i);
    GVideoRestart[VIDEO_HEADER_SKATER + i] = uint8_t(id);
    GVideoRestart[VIDEO_HEADER_COSTUME1 + i] = uint8_t(costume);
  }
  TheSkaterManager.SetCurrentSlot(KeptCurrentSlot);
}

void FrontEnd2_SaveReplayPlayers() {
  int32_t count = HeaderCount();
  // The count may have turned negative by the time the game returns; its size still tells how many
  // players to put back.
  if (count < 0) count = -count;
  if (count != 1 && count != 2) {
    ZV_ASSERT(0, "Illegal NumSkaters (%d)in replay", count);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = TheSkaterManager.GetSkaterId(i);
    const int32_t costume = TheSkaterManager.GetCostume(i);
    const int32_t savedId = GVideoRestart[VIDEO_HEADER_SKATER + i];
    const int32_t savedCostume = GVideoRestart[VIDEO_HEADER_COSTUME1 + i];
    GVideoRestart[VIDEO_HEADER_SKATER + i] = uint8_t(id);
    GVideoRestart[VIDEO_HEADER_COSTUME1 + i] = uint8_t(costume);
    // Uses the replay's skater id, not the saved one, because that skater's record was exchanged
    // on the way in.
    if (IsCustomSkater(id)) SwapCustomRecord(id, i);
    TheSkaterManager.SetSkater(i, savedId);
    TheSkaterManager.SetCostume(i, savedCostume, 0);
  }
  // The costumes come back after the loop, since setting skaters and costumes rewrites the
  // remembered ones.
  std::memcpy(TheSkaterManager.mRememberedCostume, KeptRememberedCostumes, sizeof KeptRememberedCostumes);
  TheSkaterManager.SetCurrentSlot(KeptCurrentSlot);
}

void FrontEnd2_SyncPlayerSkaters() {
  for (int32_t p = 0; p < SETTINGS_PLAYERS; ++p) {
    SkaterChoice& player = Settings.mPlayerChoice[p];
    const int32_t id = TheSkaterManager.GetSkaterId(p);
    // A player who keeps the same skater keeps the current deck and truck, and so does one whose
    // id is outside the settings table.
    if (id != player.mSkater && id >= 0 && id < SETTINGS_SKATERS) {
      // A new skater brings the choices kept for it.
      const SkaterChoice& own = Settings.mSkaterChoice[id];
      player.mSkater = id;
      player.mDeck = own.mDeck;
      player.mDeckOwner = own.mDeckOwner;
      player.mTruck = own.mTruck;
    }
    // The career's copies are refreshed whether or not the skater changed, so a new deck for the
    // same skater reaches them too.
    Career.mPlayerDeck[p] = uint8_t(player.mDeck);
    Career.mPlayerTruck[p] = uint8_t(player.mTruck);
    Career.mPlayerDeckOwner[p] = uint8_t(player.mDeckOwner);
  }
}

// The loop follows the music volume, so the effects volume is raised to full for the call and then
// restored. With a loop volume of 16383 and a music volume of 128 the sample plays at 8223 / 2 =
// 4111.
void FrontEnd2_PlayVolumeSample() {
  const int32_t kept = SfxMasterVolume;
  SfxMasterVolume = 16383;
  const int32_t volume = ShellLoopVolume * MusicMasterVolume / 255 / 2;
  ShellLoopVoice = SFX_Play(kShellLoopSound, volume, 0);
  // A result of 0 is stored as -1, the value the rest of the shell tests for no voice.
  if (ShellLoopVoice == 0) ShellLoopVoice = -1;
  SfxMasterVolume = kept;
}

// Moves the volume one step per call and stops at the target without passing it: 16320 + 136 would
// be 16456 and is cut to 16383.
void FE_FadeSample() {
  if (ShellLoopVoice == -1) return;
  if (ShellLoopVolume != ShellLoopTarget) {
    if (ShellLoopVolume < ShellLoopTarget)
      ShellLoopVolume = ShellLoopVolume + kLoopStep > ShellLoopTarget ? ShellLoopTarget : ShellLoopVolume + kLoopStep;
    else
      ShellLoopVolume = ShellLoopVolume - kLoopStep < ShellLoopTarget ? ShellLoopTarget : ShellLoopVolume - kLoopStep;
  }
  // Only a fade to silence gives up the voice; at a non-zero target the voice plays on, and its
  // volume is still set each call so that it follows the music volume.
  if (ShellLoopVolume == ShellLoopTarget && ShellLoopTarget == 0) {
    SFX_StopVoice(ShellLoopVoice);
    ShellLoopVoice = -1;
    return;
  }
  const int32_t kept = SfxMasterVolume;
  SfxMasterVolume = 16383;
  const int32_t volume = ShellLoopVolume * MusicMasterVolume / 255 / 2;
  SFX_SetVoiceVolumes(ShellLoopVoice, volume, volume);
  SfxMasterVolume = kept;
}

void FrontEnd2_GetUnlockSnapshot(uint8_t out[4]) {
  // The order must match the table in FrontEnd2_SelectNewUnlocks, which compares the two snapshots
  // entry by entry.
  static const uint32_t kFlags[4] = {0x100, 0x80, 0x40, 0x200};
  for (int32_t i = 0; i < 4; ++i) out[i] = Roster_IsAvailableByFlag(kFlags[i]) ? 1 : 0;
}

const DeckRecord* FrontEnd2_GetDeckInfo(int32_t set, int32_t deck) { return Physics_GetDeck(set, deck); }

// Puts the first newly changed unlock in player 0's slot. When several changed in one game, the
// order of the table decides and the others are not selected.
void FrontEnd2_SelectNewUnlocks(const uint8_t snapshot[4]) {
  static const uint32_t kFlags[4] = {0x100, 0x80, 0x40, 0x200};
  uint8_t now[4];
  FrontEnd2_GetUnlockSnapshot(now);
  for (int32_t i = 0; i < 4; ++i) {
    if (now[i] == snapshot[i]) continue;
    // This unlock is a costume and not a roster row: skater 0 is selected with costume 2.
    if (kFlags[i] == 0x200) {
      TheSkaterManager.SetSkater(0, 0);
      TheSkaterManager.SetCostume(0, 2, 0);
    } else {
      // The scan does not stop at a match, so if several rows carry the flag the last one stays
      // selected.
      for (int32_t r = 0; r < NUM_ROSTER_ROWS; ++r)
        if (SkaterRoster[r].mFlags & kFlags[i]) TheSkaterManager.SetSkater(0, r);
    }
    return;
  }
}

// ---- Helpers of the screens' model views ----

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Comparing with size - at, after at is known to be within size, avoids a sum that could overflow
// for a huge length.
bool ChunkFits(uint32_t size, uint64_t at, uint64_t bytes) { return at <= size && bytes <= size - at; }

}  // namespace

// Steps through chunks of tag, length and payload until the terminator. The result points into the
// caller's buffer, and a missing chunk, or one that runs past the end, gives null.
const uint8_t* FE_FindRGBsChunk(const uint8_t* chunks, uint32_t size) {
  if (chunks == nullptr) return nullptr;
  uint32_t at = 0;
  while (ChunkFits(size, at, 4) && Le32(chunks + at) != PSX_TERMINATOR) {
    if (!ChunkFits(size, at, 8)) return nullptr;
    const uint32_t len = Le32(chunks + at + 4);
    if (!ChunkFits(size, uint64_t(at) + 8, len)) return nullptr;
    if (Le32(chunks + at) == PSX_CHUNK_RGBS) return chunks + at + 8;
    // A chunk with a length of 12 moves on by 20. The chunk is known to fit by now, so the sum
    // stays within size.
    at += 8 + len;
  }
  return nullptr;
}

void FE_SetupLight(LightRecord* light) {
  if (light == nullptr) return;
  *light = DefaultLightRecord;
  // Starts from the default light and reshapes it: in each row of three the first value is halved
  // and the second doubled, while the third stays.
  for (int32_t row = 0; row < 3; ++row) {
    light->colours[row * 3] = int16_t(light->colours[row * 3] / 2);
    light->colours[row * 3 + 1] = int16_t(light->colours[row * 3 + 1] * 2);
  }
  // Back values grow by half, so 100 becomes 150.
  for (int32_t& a : light->back) a = a * 3 / 2;
  // Replaces the first three direction values with a vector of length about 4096: 4017 squared
  // plus 799 squared is 16774690.
  light->directions[0] = -4017;
  light->directions[1] = 0;
  light->directions[2] = -799;
}

void FE_GetDeckSelection(int32_t skater, int32_t player, int32_t* deck, int32_t* deckSet) {
  const int32_t p = player == 1 ? 1 : 0;
  const SkaterChoice* c = &Settings.mPlayerChoice[p];
  // The player's live choice counts only while the player has this skater; otherwise the choice
  // kept for the skater is used. An id outside the table falls back to the player's choice.
  if (c->mSkater != skater) c = (skater >= 0 && skater < SETTINGS_SKATERS) ? &Settings.mSkaterChoice[skater] : c;
  if (deck) *deck = c->mDeck;
  if (deckSet) *deckSet = c->mDeckOwner;
}

// Finds the checksum of the board texture to replace on a skater's model. It returns 0 for a
// custom skater or when anything is lacking, and FE_ReplaceTextureChecksum takes 0 as nothing to
// do.
uint32_t FE_GetPartModelIndex(int32_t skater, CSuper* object) {
  if (object == nullptr || skater < 0 || skater >= NUM_ROSTER_ROWS) return 0;
  if (SkaterRoster[skater].mFlags & ROSTER_CUSTOM) return 0;
  const int32_t region = object->mRegion;
  if (region < 0 || region >= MAXPSXS || SpoolRegions[region].modelTable == nullptr) return 0;
  int32_t part = -1;
  for (int32_t i = 0; i < 19; ++i) {
    // The place of entry 16 in the render order, not the number 16, is used as the model's index
    // in the region.
    if (object->mRenderOrder[i] == 16) {
      part = i;
      break;
    }
  }
  if (part < 0 || uint32_t(part) >= Spool_ModelCount(region)) return 0;
  const uint8_t* model = Spool_ModelAt(region, uint32_t(part));
  if (model == nullptr) return 0;
  uint32_t list[BOARD_MAX_CHECKSUMS] = {};
  int32_t count = 0;
  Spool_FindBoardTextures(&SpoolRegions[region], model, list, &count);
  uint32_t best = 0, bestValue = 0;
  for (int32_t i = 0; i < count && i < BOARD_MAX_CHECKSUMS; ++i) {
    const uint32_t v = Spool_GetBoardTexture(list[i]);
    // Keeps the checksum whose board texture value is highest. The test for 0 lets the first one
    // in even when its value is 0, and on a tie the earlier one stays.
    if (best == 0 || v > bestValue) {
      best = list[i];
      bestValue = v;
    }
  }
  return best;
}

void FE_ReplaceTextureChecksum(uint32_t checksum, int32_t skater, int32_t player) {
  if (checksum == 0) return;
  int32_t deck = 0, set = 0;
  FE_GetDeckSelection(skater, player, &deck, &set);
  const DeckRecord* record = FrontEnd2_GetDeckInfo(set, deck);
  // The third character is overwritten below, so a name shorter than three characters cannot be
  // used.
  if (record == nullptr || record->mBitmap == nullptr || std::strlen(record->mBitmap) < 3) return;
  char name[32];
  std::snprintf(name, sizeof name, "%s", record->mBitmap);
  // The in-game picture of the deck.
  name[2] = 'g';
  // The spooler completes its current load before the picture is read directly, and is resumed
  // afterwards so that the two do not overlap.
  if (GlobalSpooler) GlobalSpooler->FinishCurrent();
  Main_LoadBMPTexture(checksum, name);
  if (GlobalSpooler) GlobalSpooler->Resume();
}
