/*
 * Checks the roster, deck, level, goal and gap tables against written-out values and shape rules,
 * and then the lookups that read them. The tables are global, so a test that changes a row puts it
 * back before it ends. Lookups answer a bad index with a fallback entry and a log line, read here
 * through Lines() and Saw(), so a check for an empty log has to come before the first bad call.
 * The gap tests lean on the id ranges that the level table test pins down.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <set>

#include "tests/career/career_fixture.h"

using RosterTest = CareerTest;

TEST_F(RosterTest, RowFlagsAvailabilityAndStats) {
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) {
    const SkaterRosterRow& row = SkaterRoster[r];
    // Other tests depend on single bits of these values. Row 0's 0x208 is 0x200, the flag it is
    // unlocked by, plus 0x8, which holds its costume count at two until the unlock clears it.
    uint32_t flags = 0;
    if (r == 0) flags = 0x208;
    if (r == 11) flags = 1;
    if (r >= 13 && r <= 16) flags = 2;
    if (r == 17) flags = 0x60;
    if (r == 18) flags = 0xA1;
    if (r == 19) flags = 0x120;
    EXPECT_EQ(row.mFlags, flags) << r;
    EXPECT_EQ(row.mAvailable, r <= 16 ? 1u : 0u) << r;
    int sum = 0;
    for (uint8_t s : row.mStats) {
      EXPECT_LE(s, 10) << r;
      sum += s;
    }
    // Rows 13 to 16 share one fixed stat line that adds up to 45, so they are compared byte for
    // byte. The remaining rows may spread their points differently but must total 50.
    if (flags == 2) {
      const uint8_t custom[NUM_STATS] = {5, 4, 5, 5, 4, 4, 4, 5, 4, 5};
      EXPECT_EQ(std::memcmp(row.mStats, custom, NUM_STATS), 0) << r;
      EXPECT_EQ(row.mStyle, 1) << r;
      EXPECT_EQ(row.mStance, 0) << r;
    } else {
      EXPECT_EQ(sum, 50) << r;
    }
    // Looks for a terminator inside the fixed array, because code that reads the name as a string
    // would otherwise run on into the next field.
    EXPECT_NE(std::memchr(row.mName, 0, sizeof row.mName), nullptr) << r;
    EXPECT_LE(row.mStyle, 2) << r;
    ASSERT_NE(row.mLogos, nullptr);
    EXPECT_NE(row.mFace, nullptr);
  }
}

TEST_F(RosterTest, CostumeFilesAreShortNamesWithAPlayerDigitPlace) {
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) {
    int present = 0;
    for (const CostumeFiles& c : SkaterRoster[r].mCostumes) {
      // A null model marks an empty costume place. It is skipped rather than counted, and once a
      // model is present the low model must be there too.
      if (!c.mModel) continue;
      present++;
      for (const char* name : {c.mModel, c.mLowModel}) {
        ASSERT_NE(name, nullptr);
        // Names must fit the 8.3 form: at most eight characters before the first dot and at most
        // three after it.
        const char* dot = std::strchr(name, '.');
        ASSERT_NE(dot, nullptr) << name;
        EXPECT_LE(dot - name, 8) << name;
        EXPECT_LE(std::strlen(dot + 1), 3u) << name;
      }
    }
    // These are the files present, not the costumes on offer: row 0 has three here, yet its flags
    // limit the count to two at first.
    EXPECT_EQ(present, r == 0 ? 3 : (r == 19 ? 4 : 2)) << r;
  }
}

TEST_F(RosterTest, DecksAndTheirLookup) {
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) {
    for (const DeckRecord& d : SkaterRoster[r].mDecks) {
      EXPECT_NE(d.mBitmap, nullptr);
      EXPECT_NE(d.mName, nullptr);
      for (uint32_t v : d.mBoardStats) EXPECT_TRUE(v >= 1 && v <= 5);
      EXPECT_TRUE(d.mBoardStat4 >= 1 && d.mBoardStat4 <= 5);
    }
  }
  EXPECT_EQ(Physics_GetDeck(3, 7), &SkaterRoster[3].mDecks[7]);
  // Rows 13 and 16 reach past their own eight decks into ExtraDecks, at the deck number minus 8: 8
  // gives entry 0 and 19 gives entry 11. Number 20 is past the end.
  EXPECT_EQ(Physics_GetDeck(13, 8), &ExtraDecks[0]);
  EXPECT_EQ(Physics_GetDeck(16, 19), &ExtraDecks[11]);
  EXPECT_TRUE(Lines().empty());
  // Deck 8 is valid for row 13 but not for row 3, which falls back to its own deck 0. A bad row
  // falls back to row 0, so the caller gets a usable pointer in both cases.
  EXPECT_EQ(Physics_GetDeck(3, 8), &SkaterRoster[3].mDecks[0]);
  EXPECT_TRUE(Saw("illegal deck number"));
  EXPECT_EQ(Physics_GetDeck(13, 20), &SkaterRoster[13].mDecks[0]);
  EXPECT_EQ(Physics_GetDeck(20, 0), &SkaterRoster[0].mDecks[0]);
  EXPECT_TRUE(Saw("illegal set number"));
}

TEST_F(RosterTest, UnlockingFlag512OnlyLiftsRowZerosCostumeLimit) {
  // Row 0 is available from the start, yet the answer for 512 is 0, so for this flag the query
  // cannot rest on mAvailable alone. It turns to 1 once the unlock has taken bit 0x8 away.
  EXPECT_EQ(Roster_IsAvailableByFlag(512), 0);
  EXPECT_EQ(SkaterManager_CountCostumes(0), 2);
  Roster_UnlockByFlag(512);
  EXPECT_EQ(Roster_IsAvailableByFlag(512), 1);
  EXPECT_EQ(SkaterRoster[0].mAvailable, 1u);
  EXPECT_EQ(SkaterRoster[0].mFlags, 0x200u);
  EXPECT_EQ(SkaterManager_CountCostumes(0), 3);
  for (int32_t r = 1; r < NUM_ROSTER_ROWS; r++) EXPECT_EQ(SkaterRoster[r].mAvailable, r <= 16 ? 1u : 0u) << r;
  // Flag 0x40 belongs to row 17 (0x60 = 0x40 + 0x20). Here the unlock does set mAvailable, unlike
  // 512, which leaves the availability of the rows as it was.
  EXPECT_EQ(Roster_IsAvailableByFlag(0x40), 0);
  Roster_UnlockByFlag(0x40);
  EXPECT_EQ(Roster_IsAvailableByFlag(0x40), 1);
  EXPECT_EQ(SkaterRoster[17].mAvailable, 1u);
  EXPECT_EQ(Roster_IsAvailableByFlag(0x400), 0);  // no row carries it
  EXPECT_EQ(Lines().size(), 1u);
  // Restoring has to undo both kinds of unlock: bit 0x8 comes back on row 0, and row 17 is locked
  // again.
  Roster_RestoreFlags();
  EXPECT_EQ(SkaterRoster[0].mFlags, 0x208u);
  EXPECT_EQ(SkaterRoster[17].mAvailable, 0u);
}

TEST_F(RosterTest, LevelTableColumns) {
  // Expected values for one level, in table order; empty braces stand for zeros. Levels 10 to 13
  // repeat level 0's gap range 2700 to 2799, so an id alone cannot tell these five levels apart.
  // Level 11 is flagged as a competition but has no thresholds or prizes, unlike 2, 5 and 7.
  struct Row {
    const char* name;
    const char* shortName;
    uint32_t competition;
    int32_t thresholds[3], prizes[3];
    int32_t cash, medals, crowd, gapLow, gapHigh;
    int32_t prim[2];
    int32_t cinematic, video, globe[2];
    int32_t showPos[3];
    int16_t showAngles[3];
  } rows[NUM_LEVELS] = {
      {"The Depot", "depot", 0, {}, {}, 0, 0, 0, 2700, 2799, {0, 0}, -18, 250, {2708, -25}, {}, {}},
      {"Campus", "campus", 0, {}, {}, 1000, 0, 0, 3300, 3599, {-20000, 0}, -19, 249, {2668, -6}, {}, {}},
      {"Portside", "port", 1, {50000, 35000, 20000}, {2750, 2250, 2000}, 3000, 0, 1, 3000, 3299, {0, 0}, -20, 248,
       {0, -21}, {4000, -800, 4000}, {0, 2048, 0}},
      {"Metro City", "metro", 0, {}, {}, 0, 1, 0, 2400, 2499, {-22000, -20000}, -21, 247, {3238, -24}, {}, {}},
      {"Shoreline", "shore", 0, {}, {}, 15000, 0, 0, 3600, 3999, {-5000, -5000}, -22, 246, {2668, -6}, {}, {}},
      {"Rampengrund", "rg", 1, {75000, 50000, 25000}, {7000, 6500, 5500}, 25000, 0, 1, 2100, 2199, {25000, 0}, -23,
       245, {2638, -8}, {-59000, -4000, 18000}, {0, 2048, 0}},
      {"Old Town", "oldtown", 0, {}, {}, 0, 2, 0, 2500, 2599, {-20000, 0}, -24, 244, {3148, -23}, {}, {}},
      {"The Arena", "arena", 1, {100000, 70000, 40000}, {30000, 20000, 12500}, 60000, 0, 1, 4500, 4599, {0, 0}, -25,
       243, {2732, -5}, {0, -6000, 0}, {1000, 1000, 0}},
      {"Sky Drop", "b1", 0, {}, {}, 50000000, 0, 0, 1100, 1399, {0, 0}, 0, 242, {2278, 4}, {500, 200, -5000}, {}},
      {"Cloud Park", "heaven", 0, {}, {}, 50000000, 0, 0, 4000, 4099, {0, 0}, 0, 241, {3502, -1}, {}, {}},
      {"Hill Bomb", "JAM", 0, {}, {}, 0, 0, 0, 2700, 2799, {0, 0}, 0, 238, {78, -1}, {}, {}},
      {"Skate Park", "comp", 1, {}, {}, 0, 0, 0, 2700, 2799, {0, 0}, 0, 238, {54, -1}, {}, {}},
      {"Warehouse", "ware", 0, {}, {}, 0, 0, 0, 2700, 2799, {0, 0}, 0, 238, {27, -1}, {}, {}},
      {"Custom park name goes here", "sked", 0, {}, {}, 0, 0, 0, 2700, 2799, {0, 0}, 0, 240, {2708, -1}, {}, {}},
  };
  for (int32_t l = 0; l < NUM_LEVELS; l++) {
    const LevelTableRow& t = LevelTable[l];
    const Row& e = rows[l];
    EXPECT_STREQ(t.mName, e.name) << l;
    EXPECT_STREQ(t.mShortName, e.shortName) << l;
    EXPECT_EQ(t.mCompetition, e.competition) << l;
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(t.mThresholds[i], e.thresholds[i]) << l;
      EXPECT_EQ(t.mPrizes[i], e.prizes[i]) << l;
      EXPECT_EQ(t.mShowPos[i], e.showPos[i]) << l;
      EXPECT_EQ(t.mShowAngles[i], e.showAngles[i]) << l;
    }
    EXPECT_EQ(t.mCashToOpen, e.cash) << l;
    EXPECT_EQ(t.mMedalsToOpen, e.medals) << l;
    EXPECT_EQ(t.mCrowd, e.crowd) << l;
    EXPECT_EQ(t.mGapLow, e.gapLow) << l;
    EXPECT_EQ(t.mGapHigh, e.gapHigh) << l;
    EXPECT_EQ(t.mPrimAreaAdjust[0], e.prim[0]) << l;
    EXPECT_EQ(t.mPrimAreaAdjust[1], e.prim[1]) << l;
    EXPECT_EQ(t.mCinematic, e.cinematic) << l;
    EXPECT_EQ(t.mVideoValue, e.video) << l;
    EXPECT_EQ(t.mGlobeAngles[0], e.globe[0]) << l;
    EXPECT_EQ(t.mGlobeAngles[1], e.globe[1]) << l;
    // Joining both words with OR lets one comparison prove that neither has a bit set.
    EXPECT_EQ(t.mTipMask[0] | t.mTipMask[1], 0u) << l;
    ASSERT_NE(t.mMessages, nullptr);
    ASSERT_NE(t.mTrigName, nullptr);
  }
  EXPECT_STREQ(LevelTable[0].mTrigName, "park");
  EXPECT_STREQ(LevelTable[2].mMessages[4], "Hole in one!");
  EXPECT_EQ(LevelTable[2].mMessages[5], nullptr);
  EXPECT_STREQ(LevelTable[13].mMessages[0], "You got shafted");
}

TEST_F(RosterTest, GoalsOfTheLevels) {
  const GoalRecord* g = LevelTable[0].mGoals;
  const int32_t scores[3] = {10000, 25000, 75000}, cash[3] = {100, 200, 500};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(g[i].mKind, GOAL_SCORE);
    EXPECT_EQ(g[i].mValue, scores[i]);
    EXPECT_EQ(g[i].mCash, cash[i]);
  }
  // Finds a goal by its text, so the test does not fix where the goals other than the three
  // leading score goals stand in the list.
  auto find = [&](const char* text) -> const GoalRecord* {
    for (int i = 0; i < LEVEL_GOALS; i++)
      if (std::strcmp(g[i].mText, text) == 0) return &g[i];
    return nullptr;
  };
  struct Goal {
    const char* text;
    uint32_t kind;
    const char* extra;
    int32_t cash;
  } level0[] = {{"Collect S-K-A-T-E", GOAL_LETTERS, nullptr, 150}, {"Barrel Hunt", GOAL_COUNT, "BARRELS", 150},
                {"Collect 5 Wrenches", GOAL_ITEMS, "WRENCHES", 250},
                {"Nosegrind The Long Rail", GOAL_TRICK_GAP, "NOSEGRIND", 150},
                {"Hit 3 Rafter Gaps", GOAL_GAPS, "Rafter Gaps", 150}, {"Find The Secret Tape", GOAL_TAPE, nullptr, 150},
                {"100% Goals and Cash", GOAL_ALL, nullptr, 200}};
  for (const Goal& e : level0) {
    const GoalRecord* r = find(e.text);
    ASSERT_NE(r, nullptr) << e.text;
    EXPECT_EQ(r->mKind, e.kind) << e.text;
    EXPECT_EQ(r->mCash, e.cash) << e.text;
    if (e.extra) {
      EXPECT_STREQ(r->mExtra, e.extra) << e.text;
    }
  }
  // The result can be used without a null check because the loop above has already asserted that
  // this text is found.
  EXPECT_EQ(find("Barrel Hunt")->mValue, 5);
  // Every level with goals has each kind 0..7 with three score goals; 8 and 9 none.
  for (int32_t l : {0, 1, 3, 4, 6, 10, 11, 12}) {
    int kinds[9] = {};
    // Kinds of 8 and above are all counted in the last element, which keeps the index inside the
    // array whatever the table holds.
    for (const GoalRecord& r : LevelTable[l].mGoals) kinds[r.mKind < 9 ? r.mKind : 8]++;
    EXPECT_EQ(kinds[GOAL_SCORE], 3) << l;
    for (uint32_t k = 1; k <= 7; k++) EXPECT_EQ(kinds[k], 1) << l << " kind " << k;
  }
  for (int32_t l : {2, 5, 7, 13}) {
    for (const GoalRecord& r : LevelTable[l].mGoals) EXPECT_EQ(r.mKind, GOAL_SCORE) << l;
  }
  for (int32_t l : {8, 9}) {
    for (const GoalRecord& r : LevelTable[l].mGoals) {
      EXPECT_EQ(r.mKind, GOAL_NONE) << l;
      EXPECT_STREQ(r.mText, "") << l;
    }
  }
}

TEST_F(RosterTest, LevelThirteenNameIsWritable) {
  char saved[LEVEL_NAME_SIZE];
  // The whole array is saved, not just the string, and put back at the end, since the level table
  // test expects the original name in this row. The check in between is an EXPECT, so a failure
  // there does not skip the restore.
  std::memcpy(saved, LevelTable[13].mName, sizeof saved);
  std::strcpy(LevelTable[13].mName, "My Park");
  EXPECT_STREQ(LevelTable[13].mName, "My Park");
  std::memcpy(LevelTable[13].mName, saved, sizeof saved);
}

TEST_F(RosterTest, GapRowLayout) {
  EXPECT_EQ(sizeof(GapRow), 44u);
  EXPECT_EQ(offsetof(GapRow, mFlags), 0u);
  EXPECT_EQ(offsetof(GapRow, mKind), 2u);
  EXPECT_EQ(offsetof(GapRow, mId), 4u);
  EXPECT_EQ(offsetof(GapRow, mScore), 6u);
  EXPECT_EQ(offsetof(GapRow, mName), 8u);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&CareerGapList[1]);
  // Rebuilds the id from its two bytes, low byte first: 2408 is 0x0968, stored as 0x68 and then
  // 0x09.
  EXPECT_EQ(b[4] | b[5] << 8, CareerGapList[1].mId);
}

namespace {
// Tells whether a gap name is at least one character between square brackets, shorter than
// GAP_NAME_SIZE and without lowercase letters; digits, spaces and punctuation pass.
bool Bracketed(const char* name) {
  const size_t n = std::strlen(name);
  // The length test comes first so that an empty name never reaches name[n - 1], where n - 1 would
  // wrap round.
  if (n < 3 || n >= GAP_NAME_SIZE || name[0] != '[' || name[n - 1] != ']') return false;
  for (size_t i = 1; i + 1 < n; i++)
    if (std::islower(static_cast<unsigned char>(name[i]))) return false;
  return true;
}
}  // namespace

TEST_F(RosterTest, CareerGapList) {
  int headings = 0;
  int perLevel[NUM_LEVELS] = {};
  std::set<uint16_t> ids;
  for (int32_t i = 0; i < CAREER_GAP_ROWS; i++) {
    const GapRow& g = CareerGapList[i];
    // The end marker must not turn up early, as a reader that stops at it would miss the rows
    // behind it.
    ASSERT_NE(g.mId, GAP_ID_END) << i;
    if (g.mFlags & GAP_HEADING) {
      headings++;
      EXPECT_EQ(g.mId, GAP_ID_HEADING);
      const std::set<std::string> names = {"AIR GAPS", "GRIND GAPS", "LIP GAPS", "MANUAL GAPS", "OTHER GAPS"};
      EXPECT_TRUE(names.count(g.mName)) << g.mName;
      continue;
    }
    EXPECT_TRUE(Bracketed(g.mName)) << g.mName;
    EXPECT_EQ(g.mFlags & ~0x7Fu, 0u);
    EXPECT_LE(g.mKind, 2);
    // insert() reports false for an id already in the set, so a repeated id fails here. Headings
    // share one id and have left the loop body by now.
    EXPECT_TRUE(ids.insert(g.mId).second) << g.mId;
    const int32_t level = Gap_LevelOfId(g.mId);
    // A gap outside the level ranges gives -1. These are ASSERTs because the level is used as an
    // array index next.
    ASSERT_GE(level, 0) << g.mId;
    ASSERT_LE(level, 9) << g.mId;
    perLevel[level]++;
  }
  EXPECT_EQ(CareerGapList[CAREER_GAP_ROWS].mId, GAP_ID_END);
  EXPECT_EQ(headings, 48);
  for (int32_t l = 0; l <= 9; l++) {
    EXPECT_GT(perLevel[l], 0) << l;
    EXPECT_LE(perLevel[l], 96) << l;  // the career block's gap mask
  }
}

TEST_F(RosterTest, SecondGapListServesLevelsTenToTwelve) {
  for (int32_t i = 0; i < SECOND_GAP_ROWS; i++) {
    const GapRow& g = SecondGapList[i];
    EXPECT_EQ(g.mFlags & GAP_HEADING, 0) << i;
    EXPECT_TRUE(Bracketed(g.mName)) << g.mName;
    // Ids are compared without their ten-thousands, so 12705 would count as 2705. Level 10's range
    // serves for 11 and 12 too, as the three have the same one.
    const int32_t local = g.mId % 10000;
    EXPECT_TRUE(local >= LevelTable[10].mGapLow && local <= LevelTable[10].mGapHigh) << g.mId;
  }
  EXPECT_EQ(SecondGapList[SECOND_GAP_ROWS].mId, GAP_ID_END);
}

TEST_F(RosterTest, GapLevelByIdModulo) {
  // 22408 % 10000 is 2408, inside level 3's range 2400 to 2499. 1100 is the first id of level 8,
  // so the lower bound is inclusive, and 1000 lies in no range.
  EXPECT_EQ(Gap_LevelOfId(22408), Gap_LevelOfId(2408));
  EXPECT_EQ(Gap_LevelOfId(2408), 3);
  EXPECT_EQ(Gap_LevelOfId(1100), 8);
  EXPECT_EQ(Gap_LevelOfId(1000), -1);
  bool seen = false;
  for (const GapRow& g : CareerGapList) seen = seen || g.mId == 22408;
  EXPECT_TRUE(seen);
}
