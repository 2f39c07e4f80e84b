// The in-level front end, the shell loop state, the loading screen and the
// stylus layer of the menus.
#pragma once
#include <cstdint>

#include "game/engine/music.h"

// Nonzero while an in-level menu pauses the game.
extern uint32_t GamePaused;
// Nonzero while a generated custom park is the level.
extern int32_t CustomParkActive;
// Id (1..17) of the out-of-level screen whose own frame loop runs, else 0.
extern uint32_t HostScreenId;
constexpr uint32_t HOSTSCREEN_CHECKLIST = 7;

// 1 while the level's own models and bitmaps load (not the players').
extern uint8_t LevelLoadingFlag;
// Folder name of the running level's replacement textures; empty in the shell.
constexpr int D3D_LEVEL_NAME_SIZE = 32;
extern char D3DLevelName[D3D_LEVEL_NAME_SIZE];
// 1 while the shell runs its screens, 0 during a level.
extern uint32_t InFrontEnd;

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

// The stylus layer, on the 512 x 240 virtual screen.
class CClass;
struct StylusState {
  int32_t mX, mY;
  uint8_t mDown;
  uint8_t mMoved;
  uint8_t mTap;  // set on the frame the stylus is lifted
  uint8_t mHit;
};
extern StylusState Stylus;
// The two prompt sprites of the stylus layer.
extern CClass* StylusPromptSprites[2];
extern uint8_t StylusLayerActive;
void MenuPc_Nothing();
void MENUPC_Close();
void MenuPc_ResetStylus();
void MenuPc_ShowMousePos(int32_t x, int32_t y, int32_t down);
