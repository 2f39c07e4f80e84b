#include "game/skater/career.h"

#include "game/world/main.h"
#include "pc/debug.h"

uint32_t LevelFlipFlag = 0;
int32_t CurrentPlayerIndex = 0;
uint32_t GlobalModelFlag = 0;

const SkaterRosterRow SkaterRoster[NUM_ROSTER_ROWS] = {};
const LevelTableRow LevelTable[NUM_LEVELS] = {};

uint8_t CheatValues[NUM_CHEATS] = {};
PlayerControlSettings PlayerControls[2] = {};

int32_t Career_GetCheat(int32_t n) {
  ZV_ASSERT(n >= 0 && n < NUM_CHEATS, "Out of range cheat %d", n);
  if (n < 0 || n >= NUM_CHEATS) return 0;
  // HORSE is played without cheats, but for the one that it needs on.
  if (GameMode == GAMEMODE_HORSE) return n == 8 ? 100 : 0;
  return CheatValues[n];
}

void Career_ResetPlayerSlot(int32_t player) {
  if (player < 0 || player > 1) return;
  PlayerControlSettings& c = PlayerControls[player];
  c.mFlags[0] = 1;
  c.mFlags[1] = 1;
  for (uint8_t i = 0; i < 4; i++) c.mButtonMap[i] = i;
}
