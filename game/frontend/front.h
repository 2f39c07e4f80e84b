// The in-level front end, the shell loop state, the loading screen and the
// stylus layer of the menus.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"
#include "game/engine/music.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/menupc.h"

// Nonzero while an in-level menu pauses the game.
extern uint32_t GamePaused;
// Id (1..17) of the out-of-level screen whose own frame loop runs, else 0.
extern uint32_t HostScreenId;
// 6 while the loading screen waits for play, 7 once the level runs (a
// rebuilt graphics context then asks for the pause menu).
constexpr uint32_t HOSTSCREEN_LOADING = 6;
constexpr uint32_t HOSTSCREEN_INLEVEL = 7;

// 1 while the level's own models and bitmaps load (not the players').
extern uint8_t LevelTextureLoad;
// Folder name of the running level's replacement textures; empty in the shell.
constexpr int D3D_LEVEL_NAME_SIZE = 32;
extern char D3DLevelName[D3D_LEVEL_NAME_SIZE];

// The loading screen's progress record, in 60 Hz ticks of the total counter.
struct LoadScreenProgressRecord {
  uint32_t startTick;
  uint32_t progress;
  uint32_t lastProgress;
  uint32_t expectedDuration;
  uint32_t active;
  int32_t barX, barY, barWidth, barHeight;
};
extern LoadScreenProgressRecord LoadScreenProgress;
// Set when the player backs out of a load; the progress stands still.
extern uint8_t LoadAborted;
// Progress = ticks since the start, at most the expected duration, while the
// record is active and the load not aborted.
void LoadScreen_UpdateProgress();

// The song that the sound-levels menu restores when it closes.
extern SongPosition FrontSongPosition;

void Front_ClearUnplugTimer();

// ---- The shell loop and the game launch ----

// The shell itself lives in FrontEnd2.h.
// The shell's quit flag: the program ends when the shell loop sees it.
extern uint8_t ShellQuitFlag;
// The shell resume word (1 level select, 4 after a demo) and demo byte.
extern int32_t ShellResumeWord;
extern uint8_t ShellDemoMode;
// The front end's two volume words.
extern int32_t FrontVolumes[2];
// 1 while the level being played is a generated custom park.
extern uint8_t CustomParkActive;
// The whole-program tests' seam: once set, the shell runs no screen and
// launches this game (mode, level, player count) again and again until the
// program quits.
void Front_SetLaunch(int32_t mode, int32_t level, int32_t players);
void Front_ClearLaunch();
bool Front_LaunchIsSet();
void Front_RunSetLaunches();
// Shows a full-screen bitmap for two frames.
void Front_ShowBitmapScreen(const char* file);

// ---- The in-level front end ----

// Loads the level and its players for LaunchGame.
void Front_LoadGame();
// Base name of the level's trigger file, taken from the level table.
extern const char* LevelTrigName;
int32_t Front_CheckQuit(int32_t backIgnored);
// Loads player p's skater model; its region (or -1) goes into
// PlayerModelRegion[p].
int32_t Front_LoadSkaterModel(int32_t player);
extern int32_t PlayerModelRegion[2];
// Lends the shared animation file's tables to a skater model.
void Front_CopyRegionInfo(int32_t skaterRegion, int32_t animRegion, int32_t custom);
class Sprite2;
// "paused.bmp", loaded with the level.
extern Sprite2* PausedSprite;
// The common sound bank of the level: by player count and voice.
const char* Front_GetSoundBankName();
void Front_Update();
void Front_Draw();
void Front_CreateMenus();
void Front_DeleteMenus();
void Front_SwitchOnEndLevelMenu();
// Opens the replay menu at the end of a replay's playback.
void Front_SwitchOnVideoScreen();
// Both players' HORSE letters earned so far (the in-level front end keeps
// and commits them).
extern int32_t HorseLetters[2];
// Each player's HORSE word with the earned letters shown and the rest as
// '-', under the player labels: player 1 left, player 2 right.
void Front_DrawHorseLetters(const int32_t letters[2]);
void LoadScreen_StopProgress();

// The in-level front end's state word and its setter.
enum : int32_t {
  GSTATE_NORMAL = 0,
  GSTATE_PAUSEDMENU = 1,
  GSTATE_SKIPTORESTART = 2,
  GSTATE_REALLYQUIT = 3,
  GSTATE_PADUNPLUGGED = 4,
  GSTATE_SAVEGAME = 5,
  GSTATE_QUITSAVE = 6,
  GSTATE_ENDLEVELFADESCREEN = 7,
  GSTATE_DOSAVEFADESCREEN = 8,
  GSTATE_TAPESAVE = 11,
  GSTATE_MEDALSAVE = 12,
  GSTATE_STATS = 13,
  GSTATE_ENDINGSCREEN = 14,
  GSTATE_VIDEOSCREEN = 15,
  GSTATE_VIDEOSCREEN2 = 16,
  GSTATE_REALLYMAINMENU = 17,
  GSTATE_MEMCARDMENUS = 18,
  GSTATE_ENDHEAT = 19,
  GSTATE_ENDHEATREPLAY = 20,
  GSTATE_ENDHEATJUDGES = 21,
  GSTATE_ENDHEATLADDER = 22,
  GSTATE_ENDHEATWINLOSE = 23,
  GSTATE_ENDROUNDMENU = 24,
  GSTATE_ENDHEATMENU = 25,
  GSTATE_ENDHEATVIDEOMENU = 26,
  GSTATE_ENDGAME = 36,
  GSTATE_STARTHORSE = 42,
  GSTATE_CHANGEHORSEWORD = 43,
  GSTATE_HIGHSCORE = 46,
  GSTATE_SETSOUNDLEVELS = 47,
  GSTATE_DUMMY = 48,
  GSTATE_NEWLEVEL = 49,
  GSTATE_SHOWMONEY = 50,
  GSTATE_TIMESELECT = 51,
  GSTATE_NEWCHEAT = 52,
  GSTATE_GUESTSKATER = 53,
  GSTATE_BONUS = 54,
  GSTATE_HEAVEN = 55,
};
constexpr int32_t GSTATE_COUNT = 56;
extern int32_t GState;
void Front_SetGState(int32_t state, int32_t line);
// The unlock notices: 1 when a notice state was switched on, else 0.
int32_t Front_CheckUnlocks(int32_t state);
// Ticks for which pad buttons 14 and 15 held together quit the game.
constexpr uint32_t FRONT_QUIT_HOLD_TICKS = 120;
// Level frames the front end has run this program (the host's frame limit
// counts them).
extern int32_t FrontFrameCount;

// The stylus layer lives in menupc.h.

// ---- The in-level state machine and its menus ----

class Sprite2;
class NameControl;

// The debug table's dotted name of a state ("" past the table).
const char* Front_StateName(int32_t state);
// Set by the competition's final screen: the end-of-run menu is skipped.
extern uint8_t SkipEndingMenu;
// Set by every Front_SetGState; states with entry actions clear it.
extern uint32_t GStateEntered;
// Which pad's Start opened the pause menu (neither in HORSE).
extern uint32_t PausedByPad0, PausedByPad1;
// Keeps a freshly opened menu from taking input for about ten frames.
extern int32_t MenuInputDelay;
// 1 after the player ended the run from the pause menu.
extern uint32_t RunStatus;
// Amplitude and phase of the pause menu's shake.
extern int32_t PauseWobble[2];
// The HORSE word entry of state 43 (exists only there).
extern NameControl* HorseNameControl;
// The frame's menu buttons, read by Front_Update before the state runs; a
// state that ends the pause sets leavePause.
struct FrontFrameInput {
  uint8_t confirm, back, any, pause;
  uint8_t leavePause;
};
extern FrontFrameInput FrontInput;
// Whether the menu input guard still holds (it counts the delay up).
bool Front_MenuGuard();

constexpr int32_t GAMEMENU_ENTRIES = 15;
struct GameMenuEntry {
  const char* text;  // also the entry's identity
  int16_t scale, targetScale, selectedScale, normalScale;
  uint8_t indent;
  uint8_t visible;
  uint8_t enabled;
  uint8_t highlight[3];
  uint8_t normal[3];
  uint8_t fade;
};

// The in-level list menu: short vertical lists drawn with the message
// layer, the highlighted entry pulsing and enlarged.
class CGameMenu : public CClass {
 public:
  CGameMenu(int32_t x, int32_t y, int32_t justify, int32_t selectedScale, int32_t normalScale, int32_t spacing);
  ~CGameMenu() override = default;

  void AddEntry(const char* text);
  int32_t FindEntry(const char* text) const;
  void DisableEntry(const char* text);
  void ShowEntry(const char* text);
  void HideEntry(const char* text);
  bool IsEntryShown(const char* text) const;
  void SetSelection(int32_t index);
  bool IsSelected(const char* text) const;
  const char* GetSelectedId() const;
  void CentreVertically();
  void Update();
  void Draw();

  uint8_t justify;
  uint8_t selected;
  uint8_t count;
  int32_t x, y, spacing;
  GameMenuEntry entries[GAMEMENU_ENTRIES];
};
// Up or Down held frames of the in-level menus (shared by all of them).
extern int32_t GameMenuRepeat;

// The level's menus (built by Front_CreateMenus) and the two built on demand.
extern CGameMenu* YesNoMenu;
extern CGameMenu* EndLevelMenu;
extern CGameMenu* ReplayMenu;
extern CGameMenu* ReplayMenu2;
extern CGameMenu* CompetitionReplayMenu;
extern CGameMenu* NextHeatMenu;
extern CGameMenu* NextPlayerMenu;
extern CGameMenu* TimeMenu;
extern CGameMenu* SoundLevelsMenu;
extern CGameMenu* PauseMenu;
extern CGameMenu* RestartListMenu;

// Deletes the object and clears the pointer.
void Front_DeleteObject(CGameMenu** menu);
void Front_ReadMenuButtons(uint8_t* confirm, uint8_t* back, uint8_t* any, uint8_t* pause);
void Front_SwitchOnYesNoMenu();
void Front_SwitchOnEndHeat();
void Front_SwitchOnEndingScreen();
void Front_SwitchOnStartHorse();
void Front_SwitchOnChangeHorseWord();
void Front_SwitchOnTimeSelect();
void Front_SetReplayMenu();
void Front_StopScreenFlash();
void Front_DrawGlobalElement();
void Front_DrawDemoMode();
void Front_StaticInit();
class FallingTextEffect;
// The front end's falling letters (the HORSE game-over page's words); its
// clock runs while the game is paused.
extern FallingTextEffect FrontFallingText;
void Front_Nothing2(const char* text);
void Front_Nothing3(const char* text);
void Front_Nothing4(const char* text);
// The cheat's end of the run with a score.
void Front_CheatEndRun(int32_t score);
