// Two-player tag: who is it, the tag reach, the swap with its messages, the
// runner's stat handicap and the end-of-game score panels.
#pragma once
#include <cstdint>

class CVesk;

struct TagState {
  CVesk* mIt = nullptr;
  CVesk* mOther = nullptr;
  uint32_t mStarted = 0;
};
extern TagState Tag;

void Tag_Reset();
void Tag_Draw();
void Tag_Update(CVesk* skater);
void Tag_SwapIt();
void Tag_ResetTimers();
void Tag_Init(CVesk* skater, const char* text);
// The reach of an it-skater with this score, in whole units.
int32_t Tag_Reach(int32_t score);
// The winner of a finished tag game, whom the score panels crown.
CVesk* Tag_Winner();
void Tag_DrawScores();
void Tag_DrawScorePanel(CVesk* skater, int32_t x, int32_t y, int32_t colour, int32_t wins, int32_t losses,
                        int32_t streak, int32_t winner);
