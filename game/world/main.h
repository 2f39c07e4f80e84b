// The game's main program, its start-up and clean-up, and the level-wide state
// that the engine reads.
#pragma once
#include <cstdint>

class CVesk;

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

// The heap arena; allocated by Init_Startup, released by the shutdown.
// It lives in the game memory space, so it must be released with
// Main_FreeHeapBlock, never with free().
extern uint8_t* GameHeapBlock;
void Main_FreeHeapBlock();

int32_t Main_Run();

void Init_Heap(uint32_t heap0Size);
void Init_Startup();
void Init_Cleanup();

void Main_InitLevelObjects();
void Main_GameLogic();

// Asks the in-level front end for the pause menu; returns GamePaused when
// already paused, else 1.
uint32_t Main_RequestPause();
extern uint8_t Main_PauseRequest;

void Main_SetPrimLimit();

void Main_EmptyHookA();
void Main_EmptyHookB();

void Main_LoadBMPTexture(uint32_t checksum, const char* fileName);

// Next value of the game's seeded generator, in 0..n-1.
int32_t Rand_Range(int32_t n);

extern int32_t GameMode;
extern int32_t HorseTurnPlayer;
extern int32_t PlayerCount;
extern int32_t LevelIndex;
extern CVesk* PlayerSkaters[2];

// 256 for one nominal 30 Hz frame.
extern int32_t FrameTimeStep;
// Game time in 60 Hz units, zeroed at level start.
extern int32_t GameTimeTicks;
// The game clock (two units a nominal frame), FrameTimeStep squared >> 8, the
// last frame's game ticks << 11, and the count of game-logic passes.
extern int32_t FrameStepWhole;
extern int32_t FrameStepSquared;
extern int32_t ElapsedTicksScaled;
extern int32_t GameFrameCount;
// 1 once the run's time is up and the run winds down.
extern int32_t RunOverState;
// The level loop's end code: 0 while the level runs.
extern int32_t EndCode;
// Ends the run when its time is up.
void Main_UpdateScoreCounters();

extern int32_t CurrentViewIndex;
// 20.12 heights: [0] the player skater's, [1] everything else's.
extern int32_t LevelHeights[2];
// A spool region index, 255 for none.
extern uint8_t ExtraRegionIndex;
extern uint32_t MovieScreenFlag;
extern int16_t LevelDepthBiasDefaults[3];
