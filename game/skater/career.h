// Career data: cheats, control settings, the skater and level tables.
#pragma once
#include <cstdint>

constexpr int32_t NUM_CHEATS = 17;
// Effective value of cheat n (0..16).
int32_t Career_GetCheat(int32_t n);
// Raw value byte of each cheat.
extern uint8_t CheatValues[NUM_CHEATS];

// A player's control settings.
struct PlayerControlSettings {
  uint8_t mFlags[2];
  uint8_t mButtonMap[4];
};
extern PlayerControlSettings PlayerControls[2];
void Career_ResetPlayerSlot(int32_t player);

// Row flag bits of SkaterRoster.
constexpr uint32_t ROSTER_ALT_VOICE = 0x0001;
constexpr uint32_t ROSTER_CUSTOM = 0x0002;
constexpr uint32_t ROSTER_OWN_LOGOS = 0x0100;

struct SkaterRosterRow {
  const char* mName;
  uint32_t mFlags;
  // Zero-terminated list of sponsor-logo file names; the last digit before
  // the period is the width class 1..4.
  const char* const* mLogos;
};
constexpr int32_t NUM_ROSTER_ROWS = 20;
extern const SkaterRosterRow SkaterRoster[NUM_ROSTER_ROWS];

// A level's row is 428 bytes; the primitive-area adjustments, one per player
// count 1..4, stand at byte 136.
constexpr int32_t LEVEL_ROW_SIZE = 428;
constexpr int32_t LEVEL_PRIM_ADJUST_OFFSET = 136;
constexpr int32_t NUM_LEVELS = 14;
struct LevelTableRow {
  uint8_t mHead[LEVEL_PRIM_ADJUST_OFFSET];
  int32_t mPrimAreaAdjust[4];
  uint8_t mTail[LEVEL_ROW_SIZE - LEVEL_PRIM_ADJUST_OFFSET - 16];
};
static_assert(sizeof(LevelTableRow) == LEVEL_ROW_SIZE);
extern const LevelTableRow LevelTable[NUM_LEVELS];

// Mirrors the pads in a one-player game.
extern uint32_t LevelFlipFlag;
// Which pad the device input feeds (0 or 1).
extern int32_t CurrentPlayerIndex;
// 1 draws every model in one flat override colour.
extern uint32_t GlobalModelFlag;
