#include "game/skater/career.h"

#include "pc/debug.h"

uint32_t LevelFlipFlag = 0;
int32_t CurrentPlayerIndex = 0;
uint32_t GlobalModelFlag = 0;

const SkaterRosterRow SkaterRoster[NUM_ROSTER_ROWS] = {};
const LevelTableRow LevelTable[NUM_LEVELS] = {};

int32_t Career_GetCheat(int32_t n) {
  ZV_ASSERT(n >= 0 && n < NUM_CHEATS, "Out of range cheat %d", n);
  return 0;
}

void Career_ResetPlayerSlot(int32_t player) { (void)player; }
