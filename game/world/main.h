// The game's main program: start-up, the title, the shell, each game's level
// passes frame by frame, the level clean-up in three depths and the
// shutdown; and the game words that every subsystem reads.
#pragma once
#include <cstdint>

#include "game/engine/m3d.h"

class CVesk;
class CBody;
class CIcon3d;

constexpr uint32_t GAME_HEAP_SIZE = 6144000;

// Game modes of GameMode.
enum : int32_t {
  GAMEMODE_NONE = 0,
  GAMEMODE_CAREER = 1,
  GAMEMODE_PRACTICE = 2,
  GAMEMODE_SINGLE = 3,
  GAMEMODE_SKATE = 4,
  GAMEMODE_TRICK = 5,
  GAMEMODE_HOOPS = 6,
  GAMEMODE_HORSE = 7,
  GAMEMODE_GRAFFITI = 8,
  GAMEMODE_TAG = 9,
  GAMEMODE_CONTEST = 10,
};

// Values of EndCode (0 while the level loop runs).
enum : int32_t {
  ENDCODE_NONE = 0,
  ENDCODE_KILLED = 2,
  ENDCODE_GOALS = 3,
  ENDCODE_NOSAVE = 4,
  ENDCODE_TWEAKJUMP = 7,
  ENDCODE_QUIT = 8,
  ENDCODE_LOADFAILED = 9,
};

// Clean-up depths.
enum : int32_t { CLEANUP_HARD = 0, CLEANUP_RESTART = 1, CLEANUP_PARK_RESTART = 2 };

// Object flag value that keeps an object through the clean-up.
constexpr uint16_t BODY_PROTECTED = 0x0020;

// The heap arena; allocated by Init_Startup, released by Init_Shutdown.
// It lives in the game memory space, so it must be released with
// Main_FreeHeapBlock, never with free().
extern uint8_t* GameHeapBlock;
void Main_FreeHeapBlock();

// ---- The main program and the level loop ----

int32_t Main_Run();
void LaunchGame(int32_t level);
void Main_LevelLoop();
void Main_ReadPads();
void Main_GameLogic();
void Main_GameRender();
void Main_EndFrame();
void Main_ServiceLevelChange();
void Main_FrameTimeStep();
void Main_ResetFrameTiming();
void Main_IdleAnims();
void Main_CheckPause();
void Main_UpdateScoreCounters();
// The cameras circle the skaters at rest in the last frames of a run.
void Main_SpinCameras();
extern int32_t RunOverCountdown;
extern int32_t RunOverSpin;
// Two-player results per player: wins, losses, streak (negative: losses in
// a row) and best score.
extern int32_t ResultWins[2], ResultLosses[2], ResultStreak[2], ResultBest[2];
// 1 once the run's time is up and the run winds down.
extern int32_t RunOverState;
void Main_TitleWait();
// Two frames of a centred message (the font may be null until fonts exist).
class Font;
void Main_MessageScreen(Font* font, const char* text);
// The host's pause request: sets the front end's pause-request byte unless
// the game is paused already. Returns GamePaused when paused, else 1.
uint32_t Main_RequestQuit();
extern uint8_t Main_PauseRequest;

// Test seam: called once a frame of the level loop, right after the game
// logic of that frame (the frame number counts from 0 each pass; null: none).
void Main_SetFrameHook(void (*hook)(int32_t frame));

// ---- Level start-up (the skater parts come with the skater) ----

void Main_StartLevel();
void Main_InitLevelObjects();
void Main_CreateSkaters();
// Dresses a skater with player p's model, the shared animations and its board.
void Main_LoadSkaterModel(int32_t player, CVesk* skater, const char* fileName);
int32_t Main_SetReplayMoneyMask();
void Main_ChooseMoneyMask();
// Loads the next attract-mode demo (or plays the shell's loaded replay);
// 0 on success or when there is nothing to load, -1 when it failed.
int32_t Main_LoadDemo();
// Takes the demo in the replay buffers: its header checked whole; 0 or -1.
int32_t Main_ReadDemo();
// "DemoA.rec": the fifth character is the next demo's letter, A to J.
extern char DemoName[];
// The file of the skater animations every skater model shares, and the most
// names a part list holds.
constexpr char SKATER_ANIM_FILE[] = "qz7anim";
constexpr int32_t SKATER_PART_LIST_MAX = 32;

// Which money pickups appear: the level's collected-money bits, the goal
// bits (bit 0 the tape, 1 the letters, 2 the items; 7 outside CAREER) and the
// level's progress byte.
struct MoneyMaskRecord {
  uint8_t mMoney[8];
  int8_t mGoalBits;
  int8_t mProgress;
};
extern MoneyMaskRecord MoneyMask;

// ---- Clean-up and the game heap ----

void Init_Startup();
void Init_Heap(uint32_t reserved);
void Init_ResetGame();
void Init_LevelMenus();
void Init_Cleanup(int32_t mode);
void Init_DeleteLevelObjects();
void Init_DeleteUnprotected(CBody** list);
void Init_Shutdown();

// ---- The game view ----

constexpr int32_t NUM_VIEWPORT_RECTS = 9;
extern M3dViewport ViewportRects[NUM_VIEWPORT_RECTS];
// The view cameras drawn with, one per viewport, from what the cameras publish.
extern M3dCamera ViewCameras[2];
// Pause darkening, 0..40.
extern int32_t DarkenLevel;
// Which of the two camera distances a one-player game uses; cleared before
// every level pass. Armed again once the toggle button is released.
extern int32_t ViewToggle;
extern uint8_t ViewToggleArmed;
void Main_RenderViews();
void Main_RenderViewport(M3dViewport* record, int32_t viewport);
// A replay camera's projection for a viewport record, in the units of the
// level's standard view (3413); the record is drawn with it while a replay
// plays.
void Main_SetViewProjection(M3dViewport* record, uint16_t projection);
void Main_MirrorOrderingTable();
void Main_DrawDarkenOverlay();
// Refreshes the primitive limit from the current buffer.
void Main_GetCurrentOT();
void Main_EmptyHookA();
void Main_EmptyHookB();
void Main_LoadBMPTexture(uint32_t checksum, const char* fileName);

// ---- Game words ----

extern int32_t GameMode;
extern int32_t HorseTurnPlayer;
extern int32_t PlayerCount;
extern int32_t LevelIndex;
extern int32_t EndCode;
extern CVesk* PlayerSkaters[2];
extern uint32_t GameFrameCount;
extern uint32_t ReplayPlayback;
extern uint32_t ReplayPlaybackAtLaunch;
extern uint32_t ReplayPaused;
// Set when a button is pressed while the attract demo plays.
extern uint8_t DemoInterrupted;
extern int32_t MovieRequest;
extern int32_t NextGState;
extern uint8_t TimeSelectShown, HorseStartShown, HorseWordAsked;
extern uint8_t PadLockout[2];
extern int32_t SplitScreen;
extern CIcon3d* LevelIcon;

// ---- Frame timing ----

extern int32_t FrameTickHistory[3];
extern int32_t FrameTickIndex;
extern uint32_t LastLogicTick;
extern int32_t FrameRate;
// Length of the last frame: 256 for two 60 Hz ticks.
extern int32_t FrameStep;
extern int32_t FrameStepSquared;
extern int32_t FrameStepTotal;
// The game clock: FrameStepTotal >> 8, zeroed at level start.
extern int32_t FrameStepWhole;
extern int32_t ElapsedTicksScaled;
extern int32_t ElapsedFrames;

extern int32_t CurrentViewIndex;
// 20.12 heights: [0] the player skater's, [1] everything else's.
extern int32_t LevelHeights[2];
// A spool region index, 255 for none.
extern uint8_t ExtraRegionIndex;
extern uint32_t MovieScreenFlag;
extern int16_t LevelDepthBiasDefaults[3];
