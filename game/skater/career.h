// The career block: the one persistent record of the game (progress of every
// roster skater, high scores, gaps, cheats, custom skaters and the options
// saved with the career), and the operations that build, check and copy it.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "game/creator/create.h"
#include "game/skater/cheats.h"
#include "game/skater/roster.h"

constexpr uint32_t CAREER_VERSION = 0x101500;
constexpr int32_t CAREER_BLOCK_SIZE = 7620;
constexpr int32_t CAREER_SAVE_SIZE = 7680;  // the block and 60 zero bytes
constexpr int32_t CAREER_LEVELS = 13;       // levels with progress: 0..12
constexpr int32_t HIGH_SCORES_PER_LEVEL = 8;
constexpr int32_t TRICK_SLOTS = 43;
constexpr int32_t SPECIAL_TRICKS = 5;
constexpr int32_t NUM_DB_TRICKS = 128;
constexpr uint8_t TRICK_NONE = 255;
constexpr int32_t CUSTOM_TRICK_SLOT = 88;
constexpr uint8_t SKATER_COMPLETE_GOALS = 50;

// Goal word bits.
constexpr uint16_t GOALBIT_GOLD = 0x400;
constexpr uint16_t GOALBIT_SILVER = 0x800;
constexpr uint16_t GOALBIT_BRONZE = 0x1000;
constexpr uint16_t GOALBIT_COMPLETE = 0x8000;

// Unlock bits.
constexpr uint32_t UNLOCK_ALL_GAPS = 4;
constexpr uint32_t UNLOCK_ALL_GOLDS = 8;
constexpr uint32_t UNLOCK_CAREER_DONE = 16;
constexpr uint32_t UNLOCK_CUSTOM_NOTICE = 32;

// The block is stored as it lies in memory; every field sits at its file
// offset (checked below) and the host is little-endian like the file.
static_assert(std::endian::native == std::endian::little);

// Trick assignment: bytes 0..42 a trick-database index per button slot,
// 43..47 the special tricks (database indexes), 48..52 their slots.
struct TrickConfig {
  uint8_t mSlots[TRICK_SLOTS];
  uint8_t mSpecialTricks[SPECIAL_TRICKS];
  uint8_t mSpecialSlots[SPECIAL_TRICKS];
};
static_assert(sizeof(TrickConfig) == 53);

struct SkaterProgress {
  uint8_t mGoalCount;     // goals on non-competition levels; 50: completed
  uint8_t mNotices;       // bit 0 career notice shown; bit 6 set on skater 0
  uint8_t mReserved2;
  uint8_t mGolds;
  int32_t mTotalCash;     // earned in the career; only ever increases
  int32_t mCash;          // available to spend
  uint16_t mGoals[CAREER_LEVELS];
  uint8_t mScriptFlags[CAREER_LEVELS];
  uint8_t mReserved51;
  uint32_t mDecksOwned;
  int8_t mStats[NUM_STATS];
  uint8_t mReserved66[2];
  uint32_t mCashIcons[CAREER_LEVELS][2];
  uint32_t mTricksOwned[4];
  uint8_t mReserved188[16];
  TrickConfig mTricks;
  uint8_t mReserved257[3];
};
static_assert(sizeof(SkaterProgress) == 260);

struct HighScoreEntry {
  char mInitials[3];  // no terminator
  int8_t mSkater;
  uint32_t mScore;
};
static_assert(sizeof(HighScoreEntry) == 8);

struct CheatEntry {
  uint8_t mUnlocked;
  int8_t mEarnedBy;
  uint8_t mValue;
  uint8_t mReserved;
};
static_assert(sizeof(CheatEntry) == 4);

struct CareerBlock {
  uint32_t mVersion;
  SkaterProgress mProgress[NUM_ROSTER_ROWS];
  HighScoreEntry mHighScores[NUM_LEVELS][HIGH_SCORES_PER_LEVEL];
  uint32_t mGapBits[CAREER_LEVELS][3];
  int8_t mPlayerSkater[2];
  int8_t mPlayerCostume[2];
  uint8_t mPlayerDeck[2];
  uint8_t mReserved6262[2];
  uint8_t mPlayerTruck[2];
  uint8_t mReserved6266[6];
  int32_t mSfxLevel;
  int32_t mMusicLevel;
  int32_t mHandicap[2];
  uint8_t mReserved6288[124];
  CheatEntry mCheats[NUM_CHEATS];
  int32_t mButtonMap[2][4];
  int32_t mAutokick[2];
  int32_t mVibration[2];
  uint8_t mReserved6528[32];
  char mInitials[4];
  uint32_t mTipsShown[2];
  uint32_t mTipsShownTwice[2];
  uint32_t mCompetitions[NUM_ROSTER_ROWS];
  int32_t mTrickTips;
  int32_t mScoreDisplay;
  int32_t mHorseLength;
  char mHorseWord[16];
  CustomSkaterRecord mCustom[NUM_CUSTOM_SKATERS];
  uint8_t mPlayerDeckOwner[2];
  uint8_t mReserved7202[2];
  uint32_t mUnlocks;
  TrickConfig mCostume2Tricks;  // roster skater 0 in its third costume
  uint8_t mReserved7261[7];
  uint8_t mKept7268[4];
  // Saved trick configuration of custom skater c at 88 * c; the last slot
  // is cut short by the end of the block.
  uint8_t mCustomTricks[CAREER_BLOCK_SIZE - 7272];
};
static_assert(sizeof(CareerBlock) == CAREER_BLOCK_SIZE);
static_assert(offsetof(CareerBlock, mProgress) == 4);
static_assert(offsetof(CareerBlock, mHighScores) == 5204);
static_assert(offsetof(CareerBlock, mGapBits) == 6100);
static_assert(offsetof(CareerBlock, mPlayerSkater) == 6256);
static_assert(offsetof(CareerBlock, mPlayerTruck) == 6264);
static_assert(offsetof(CareerBlock, mSfxLevel) == 6272);
static_assert(offsetof(CareerBlock, mHandicap) == 6280);
static_assert(offsetof(CareerBlock, mCheats) == 6412);
static_assert(offsetof(CareerBlock, mButtonMap) == 6480);
static_assert(offsetof(CareerBlock, mAutokick) == 6512);
static_assert(offsetof(CareerBlock, mVibration) == 6520);
static_assert(offsetof(CareerBlock, mInitials) == 6560);
static_assert(offsetof(CareerBlock, mTipsShown) == 6564);
static_assert(offsetof(CareerBlock, mCompetitions) == 6580);
static_assert(offsetof(CareerBlock, mTrickTips) == 6660);
static_assert(offsetof(CareerBlock, mHorseLength) == 6668);
static_assert(offsetof(CareerBlock, mHorseWord) == 6672);
static_assert(offsetof(CareerBlock, mCustom) == 6688);
static_assert(offsetof(CareerBlock, mPlayerDeckOwner) == 7200);
static_assert(offsetof(CareerBlock, mUnlocks) == 7204);
static_assert(offsetof(CareerBlock, mCostume2Tricks) == 7208);
static_assert(offsetof(CareerBlock, mCustomTricks) == 7272);

// The career block: a fixed global for the whole run.
extern CareerBlock Career;

// The 39 built-in initials of the default high scores.
constexpr int32_t DEFAULT_INITIALS = 39;
extern const char DefaultInitials[DEFAULT_INITIALS][4];

// What Career_CheckLoaded did with a block just read.
enum CareerLoadResult : int32_t {
  CAREER_LOAD_KEPT = 0,
  CAREER_LOAD_CORRUPT = 1,  // reset, custom skaters too
  CAREER_LOAD_OLD = 2,      // reset, custom skaters kept
  CAREER_LOAD_SHORT = 3,    // too few bytes: not copied, career reset
};

SkaterProgress* Career_GetSkaterProgress(int32_t roster);
void Career_Reset();
void Career_InitSettings();
void Career_ResetPlayerSlot(int32_t player);
void Career_StoreSettings();
void Career_RestoreSettings();
void Career_ApplyButtonMap();
CareerLoadResult Career_CheckLoaded();
void Career_PrepareSave();
// The block as the save file stores it: 7620 bytes and 60 zero bytes.
void Career_WriteSaveImage(uint8_t out[CAREER_SAVE_SIZE]);
// Copies a save image over the block (the reserved tail is ignored) and
// checks it.
CareerLoadResult Career_ReadSaveImage(const uint8_t* in, size_t size);

class TrickDatabase;
void Career_ResetSkaterProgress(int32_t roster, TrickDatabase* db);
int32_t Career_HasTrick(const SkaterProgress* progress, int32_t trick);
int32_t Career_GiveTrick(SkaterProgress* progress, int32_t trick, int32_t cost);
void Career_SetAssignedTrick(TrickConfig* config, int32_t slot, int32_t trick);
int32_t Career_FindButtonSlot(const TrickConfig* config, int32_t trick, int32_t* slot);
int32_t Career_FindTrickSlot(TrickConfig* config, int32_t slot, int32_t trick);
void Career_SaveCustomTrickConfig(int32_t custom);
void Career_LoadCustomTrickConfig(int32_t custom);
void Career_ResetSession();
int32_t Career_IsSkaterComplete(int32_t roster);
void Career_CompleteSkater(int32_t roster);
void Career_CompleteAllSkaters();

// The state of the current run, reset at every level start; not saved.
struct CareerRunState {
  uint32_t mGoalsThisRun;
  int32_t mCashIcons;
  uint32_t mGoalGapsLanded;
  int32_t mGoalGaps;
  uint32_t mTrickGapsLanded;
  int32_t mTrickGaps;
  char mGoalGapText[32];
  char mTrickGapText[32];
  int32_t mGoalItems;
  int32_t mGoalItemsInLevel;
  char mGoalItemText[32];
  int32_t mStartCash;
  int32_t mHighestOpenLevel;
  int32_t mLevelGaps;
  int32_t mWasComplete;
  int32_t mAllGapsCount;
};
extern CareerRunState CareerRun;
// Highest level 0..12 open in a game mode (10..12 only when asked).
int32_t Career_HighestOpenLevel(int32_t mode, int32_t withExtraLevels);

// The level select screen's remembered level.
extern int32_t LevelSelRememberedLevel;
// Set by the unlock check while an unlock notice waits for the shell.
extern uint8_t PendingUnlockNotice;

// Mirrors the pads in a one-player game (the level-flip cheat).
extern uint32_t LevelFlipFlag;
// Which pad the device input feeds (0 or 1).
extern int32_t CurrentPlayerIndex;
// 1 draws every model in one flat override colour.
extern uint32_t GlobalModelFlag;
