// The built-in content tables: the skater roster with its decks, the extra
// decks of the custom skaters, the level table and the two gap lists.
// They hold pointers, so they are program data and never read from files;
// only the gap row is a byte layout (park files store it).
#pragma once
#include <cstdint>

constexpr int32_t NUM_ROSTER_ROWS = 20;
constexpr int32_t ROSTER_COSTUMES = 4;
constexpr int32_t ROSTER_DECKS = 8;
constexpr int32_t EXTRA_DECKS = 12;
constexpr int32_t CUSTOM_DECKS = ROSTER_DECKS + EXTRA_DECKS;
constexpr int32_t NUM_STATS = 10;
constexpr int32_t ROSTER_NAME_SIZE = 32;
constexpr int32_t NUM_CUSTOM_SKATERS = 4;

// Row flag bits of SkaterRoster.
constexpr uint32_t ROSTER_ALT_VOICE = 0x0001;
constexpr uint32_t ROSTER_CUSTOM = 0x0002;
constexpr uint32_t ROSTER_TWO_COSTUMES = 0x0008;
constexpr uint32_t ROSTER_THREE_COSTUMES = 0x0010;
constexpr uint32_t ROSTER_NO_HIGH_SCORES = 0x0020;
constexpr uint32_t ROSTER_HIDDEN_A = 0x0040;   // unlocked by cheat 2
constexpr uint32_t ROSTER_HIDDEN_B = 0x0080;   // unlocked by all gaps
constexpr uint32_t ROSTER_HIDDEN_C = 0x0100;   // unlocked by cheat 1
constexpr uint32_t ROSTER_OWN_LOGOS = 0x0100;  // the same bit: logos of its own
constexpr uint32_t ROSTER_NOT_SCALED = 0x0100; // kept from kid mode and blood
constexpr uint32_t ROSTER_EXTRA_COSTUME = 0x0200;  // cheat 0

struct CostumeFiles {
  const char* mModel;     // null: no such costume
  const char* mLowModel;  // low-detail model
};

struct DeckRecord {
  const char* mBitmap;
  const char* mName;
  uint32_t mReserved0;
  uint32_t mBoardStats[3];  // board stats 0, 1, 2 (1..5)
  uint32_t mReserved1;
  uint32_t mBoardStat4;     // board stat 4; stat 3 is the truck choice
};

struct SkaterRosterRow {
  CostumeFiles mCostumes[ROSTER_COSTUMES];
  char mName[ROSTER_NAME_SIZE];
  const char* mShortName;
  DeckRecord mDecks[ROSTER_DECKS];
  uint8_t mStats[NUM_STATS];
  uint8_t mStyle;    // 0..2
  uint8_t mStance;   // 0: the level start mirrors the skater
  const char* mFace;
  const char* const* mBio;  // null-closed lines of the text table
  uint32_t mAvailable;  // changed at run time
  uint32_t mFlags;      // changed at run time
  int32_t mSelectTurn;  // low 16 bits: the select screen's model angle
  uint32_t mIdleVariant;
  int32_t mCinematic;   // negative: entry of the cinematics list
  // Zero-terminated list of sponsor-logo file names; the last digit before
  // the period is the width class 1..4.
  const char* const* mLogos;
};

extern SkaterRosterRow SkaterRoster[NUM_ROSTER_ROWS];
extern const DeckRecord ExtraDecks[EXTRA_DECKS];
// Face of roster skater 0 in its third costume.
extern const char* const AlternateFace;

// The start-up availability and flag words of every row.
void Roster_BackupFlags();
void Roster_RestoreFlags();
// Rows sharing a bit with mask become available and lose their costume limits.
void Roster_UnlockByFlag(uint32_t mask);
int32_t Roster_IsAvailableByFlag(uint32_t mask);
// Deck n of roster row s (0..7; 8..19 also for a custom slot); deck 0 of row
// 0 after a report when out of range.
const DeckRecord* Physics_GetDeck(int32_t s, int32_t n);

// ---- Level table ---------------------------------------------------------

constexpr int32_t NUM_LEVELS = 14;
constexpr int32_t LEVEL_NAME_SIZE = 64;
constexpr int32_t LEVEL_GOALS = 10;
constexpr int32_t LEVEL_CUSTOM_PARK = 13;

// Goal kinds.
enum : uint32_t {
  GOAL_SCORE = 0,
  GOAL_LETTERS = 1,
  GOAL_GAPS = 2,
  GOAL_ITEMS = 3,
  GOAL_COUNT = 4,
  GOAL_TRICK_GAP = 5,
  GOAL_TAPE = 6,
  GOAL_ALL = 7,
  GOAL_NONE = 8,
};

struct GoalRecord {
  uint32_t mKind;
  int32_t mValue;           // score (0), part-name checksum (3), count (4)
  const char* mExtra;       // gap set (2), item (3), object (4), trick (5)
  int32_t mCash;
  const char* mText;
  const char* mChecklistText;  // null: mText
};

struct LevelTableRow {
  char mName[LEVEL_NAME_SIZE];
  const char* mRegion;
  const char* mShortName;   // also the level's sound bank
  uint32_t mCompetition;    // only the low byte is read
  const char* mTrigName;    // base name of the level's trigger file
  int32_t mThresholds[3];   // gold, silver, bronze
  int32_t mPrizes[3];
  const char* mVideoImage;
  int32_t mVideoValue;
  int32_t mGlobeAngles[2];
  const char* mGoalImage;
  int32_t mCashToOpen;
  int32_t mMedalsToOpen;    // 0: the cash rule applies
  int32_t mCrowd;
  // Primitive-area change for one and for two players (PlayerCount - 1).
  int32_t mPrimAreaAdjust[2];
  uint32_t mTipMask[2];
  int32_t mCinematic;
  int32_t mShowPos[3];      // competition fly-in, whole units
  int16_t mShowAngles[3];
  int32_t mGapLow;
  int32_t mGapHigh;
  GoalRecord mGoals[LEVEL_GOALS];
  const char* const* mMessages;  // null-terminated
};

// Level 13's name is the name of the park being played.
extern LevelTableRow LevelTable[NUM_LEVELS];

// ---- Gap lists -----------------------------------------------------------

constexpr uint16_t GAP_HEADING = 0x80;
constexpr uint16_t GAP_ID_HEADING = 65534;
constexpr uint16_t GAP_ID_END = 65535;
constexpr int32_t GAP_NAME_SIZE = 36;
constexpr int32_t GAP_ROW_SIZE = 44;

enum : uint16_t { GAPKIND_PLAIN = 0, GAPKIND_GOAL = 1, GAPKIND_TRICK = 2 };

struct GapRow {
  uint16_t mFlags;
  uint16_t mKind;
  uint16_t mId;     // the level is found by mId % 10000
  uint16_t mScore;
  char mName[GAP_NAME_SIZE];
};
static_assert(sizeof(GapRow) == GAP_ROW_SIZE);

constexpr int32_t CAREER_GAP_ROWS = 415;
constexpr int32_t SECOND_GAP_ROWS = 132;
// Both end with a row whose id is GAP_ID_END.
extern const GapRow CareerGapList[CAREER_GAP_ROWS + 1];
extern const GapRow SecondGapList[SECOND_GAP_ROWS + 1];

// The level (0..13) whose gap range holds id % 10000; -1 when none does.
// Levels sharing a range give the first.
int32_t Gap_LevelOfId(uint32_t id);
