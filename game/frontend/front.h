// The in-level front end, the shell loop state, the loading screen and the
// stylus layer of the menus.
#pragma once
#include <cstdint>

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
  GSTATE_ENDLEVELFADESCREEN = 7,
  GSTATE_STATS = 13,
  GSTATE_ENDINGSCREEN = 14,
  GSTATE_VIDEOSCREEN = 15,
  GSTATE_ENDHEATREPLAY = 20,
  GSTATE_ENDHEATJUDGES = 21,
  GSTATE_ENDHEATLADDER = 22,
  GSTATE_ENDHEATWINLOSE = 23,
  GSTATE_ENDGAME = 36,
  GSTATE_STARTHORSE = 42,
  GSTATE_CHANGEHORSEWORD = 43,
  GSTATE_DUMMY = 48,
};
extern int32_t GState;
void Front_SetGState(int32_t state, int32_t line);
// The unlock notices of the end screens: none yet (0).
int32_t Front_CheckUnlocks(int32_t state);
// Ticks for which pad buttons 14 and 15 held together quit the game.
constexpr uint32_t FRONT_QUIT_HOLD_TICKS = 120;
// Level frames the front end has run this program (the host's frame limit
// counts them).
extern int32_t FrontFrameCount;

// The stylus layer lives in menupc.h.
