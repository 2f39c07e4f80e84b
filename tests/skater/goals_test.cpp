// Career progress of a run: goals, gaps, cash icons, stat points, open levels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/frontend/message.h"
#include "game/skater/goals.h"
#include "game/skater/panel.h"
#include "game/skater/skaterman.h"
#include "game/world/trig.h"
#include "tests/skater/skater_fixture.h"
#include "tools/content/trg_writer.h"

namespace {

using sktest::CountReports;
using sktest::SkaterTest;

// Builds a gap row worth 100 points. The row starts zeroed and strncpy pads a short name with
// zeros.
GapRow MakeGap(uint16_t id, uint16_t kind, const char* name) {
  GapRow g{};
  g.mKind = kind;
  g.mId = id;
  g.mScore = 100;
  std::strncpy(g.mName, name, GAP_NAME_SIZE);
  return g;
}

// Fixture for career runs on level 0. It saves the level's table row and the gap list pointer,
// because tests change both, and restores them before the fixture's own rows are destroyed.
class GoalsTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    savedLevel_ = LevelTable[0];
    savedGapList_ = TrigGapList;
    GameMode = GAMEMODE_CAREER;
    Mess_DeleteAll();
  }
  void TearDown() override {
    LevelTable[0] = savedLevel_;
    TrigGapList = savedGapList_;
    Trig_Free();
    Mess_DeleteAll();
    SkaterTest::TearDown();
  }
  // Appends the end row and points the game at the fixture's copy, which must live as long as the
  // list is in use. Call it before LoadLevel, since the level's gaps are counted when the run
  // starts.
  void SetGaps(std::vector<GapRow> rows) {
    rows.push_back(MakeGap(GAP_ID_END, 0, ""));
    gaps_ = rows;
    TrigGapList = gaps_.data();
  }
  // A trigger file with `cash` cash icons and `items` goal items; parsing it
  // starts the level's run.
  void LoadLevel(int cash, int items) {
    trgw::File f;
    // The autoexec node takes place 0, so the first cash icon is node 1 and node n is icon number
    // n - 1. Tests that collect cash by node rely on this.
    f.Add(trgw::AutoexecNode(trgw::CommandList()));
    // Cash pickups cycle through the types 24, 25 and 26; five icons get 24, 25, 26, 24, 25. Type
    // 33 below is a goal item.
    for (int i = 0; i < cash; i++) f.Add(trgw::PickupNode(int16_t(24 + i % 3), {}, {i * 100, -50, 0}, 0, 0, 0));
    for (int i = 0; i < items; i++) f.Add(trgw::PickupNode(33, {}, {i * 100, -50, 500}, 0, 0, 0));
    const std::vector<uint8_t> bytes = f.Write();
    // The bytes are copied to the game's heap because the vector is gone when this function
    // returns, while the installed trigger file stays until Trig_Free.
    auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    // A failed assertion leaves just this helper, not the calling test, and the career run is then
    // not started.
    ASSERT_TRUE(Trig_Install(block, uint32_t(bytes.size()), "test"));
    Career_StartLevel();
  }
  // Looks the progress up on every call, so it follows the current skater.
  static SkaterProgress* P() { return Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId()); }

  LevelTableRow savedLevel_{};
  const GapRow* savedGapList_ = nullptr;
  std::vector<GapRow> gaps_;
};

// Career_GotGap takes a row's place in the gap list, not its id. A goal gap first waits on the
// skater as pending; when a second one arrives in the same combo, the first is counted to make
// room, so that neither is lost. The row with id 5000 lies outside the level's range and is left
// out of both totals.
TEST_F(GoalsTest, ASecondGoalGapInTheComboCountsTheFirst) {
  // Level 0's gaps are ids 2700..2799; goal 7 is its gap goal.
  SetGaps({MakeGap(2700, GAPKIND_PLAIN, "PLAIN"), MakeGap(2701, GAPKIND_GOAL, "RAFTER A"),
           MakeGap(2702, GAPKIND_GOAL, "RAFTER B"), MakeGap(5000, GAPKIND_GOAL, "ELSEWHERE")});
  LoadLevel(0, 0);
  EXPECT_EQ(CareerRun.mGoalGaps, 2);
  EXPECT_EQ(CareerRun.mLevelGaps, 3);
  CVesk* s = MakeSkater();
  Career_GotGap(1);
  EXPECT_EQ(s->mPendingGoalGap, 1);
  EXPECT_EQ(CareerRun.mGoalGapsLanded, 0u);
  Career_GotGap(2);
  EXPECT_EQ(s->mPendingGoalGap, 2);
  EXPECT_EQ(CareerRun.mGoalGapsLanded, 1u);  // the first, counted at once
  EXPECT_STREQ(CareerRun.mGoalGapText, "1 of 2 Rafter Gaps");
  // Stands in for the landing: counting the second gap makes two of two, which awards the goal.
  Career_CountGoalGap(s->mPendingGoalGap);
  EXPECT_EQ(Career_HasGoal(7), 1);
  // Every landed gap is in the career block's gap bits, by place in the level.
  EXPECT_EQ(Career.mGapBits[0][0], 0x6u);
  Career_GotGap(0);
  EXPECT_EQ(Career.mGapBits[0][0], 0x7u);
}

// The masks 0x0FF and 0x1FF hold goals 0..7 and 0..8. With nine goals held, the last icon also
// brings goal 9, the 100% goal; with eight it just reports the icons as cleared.
TEST_F(GoalsTest, TheLastCashIconClearsOrCompletesTheLevel) {
  struct Case {
    uint16_t goalsHeld;
    bool complete;
  } cases[] = {{0x0FF, false}, {0x1FF, true}};  // 8 or 9 goals, none of them the 100% goal
  for (const Case& c : cases) {
    sktest::Reports().clear();
    LoadLevel(5, 0);
    EXPECT_EQ(CareerRun.mCashIcons, 5);
    // Set after the level starts, so both cases begin from known goals and no collected icons,
    // whatever the previous turn left in the same progress.
    P()->mGoals[0] = c.goalsHeld;
    P()->mCashIcons[0][0] = P()->mCashIcons[0][1] = 0;
    const int32_t cash = P()->mCash;
    for (int node = 1; node <= 5; node++) Career_CollectCash(node, 50);
    // Nodes 1 to 5 are icons 0 to 4, the low five bits.
    EXPECT_EQ(P()->mCashIcons[0][0], 0x1Fu);
    EXPECT_EQ(Career_HasGoal(9), c.complete ? 1 : 0);
    EXPECT_EQ(CountReports("Cash Icons Cleared"), c.complete ? 0 : 1);
    EXPECT_EQ(CountReports("100% Goals and Cash"), c.complete ? 1 : 0);
    // Five icons of 50 make 250, and the 100% goal pays 200 more. The amount is compared with the
    // cash held before because the progress keeps its cash from case to case.
    EXPECT_EQ(P()->mCash, cash + 250 + (c.complete ? 200 : 0));
    Trig_Free();
  }
}

// With the row turned into a competition, two icons are enough to show the rule: the complete bit
// is still clear after the first and is set by the second. TearDown restores the row.
TEST_F(GoalsTest, OnACompetitionLevelTheLastIconMarksItComplete) {
  LevelTable[0].mCompetition = 1;
  LoadLevel(2, 0);
  Career_CollectCash(1, 50);
  EXPECT_EQ(P()->mGoals[0] & GOALBIT_COMPLETE, 0);
  Career_CollectCash(2, 50);
  EXPECT_EQ(P()->mGoals[0] & GOALBIT_COMPLETE, GOALBIT_COMPLETE);
  EXPECT_EQ(CountReports("Cash Icons Cleared"), 1);
}

// The collected icons are kept in two 32-bit words, so numbers 0 to 63 have a bit. Node 66 is
// number 65: collecting it must change no bit and it must read as not collected. Node 64 is number
// 63, the top bit of the second word.
TEST_F(GoalsTest, CashIconsPastTheMaskIndexNothing) {
  LoadLevel(70, 0);
  EXPECT_EQ(CareerRun.mCashIcons, 70);
  EXPECT_EQ(Career_GetMoneyNodeIndex(66), 65);
  Career_CollectCash(66, 10);
  EXPECT_EQ(Career_CountMoneyCollected(), 0);
  EXPECT_EQ(Career_IsMoneyNodeCollected(66), 0);
  Career_CollectCash(64, 10);  // number 63, the last bit
  EXPECT_EQ(P()->mCashIcons[0][1], 0x80000000u);
}

// The second award of the same goal is reported and leaves the cash, the total cash and the goal
// count as they were.
TEST_F(GoalsTest, AGoalHeldAlreadyPaysNothingAgain) {
  LoadLevel(0, 0);
  Career_AwardGoal(0);
  const int32_t cash = P()->mCash, total = P()->mTotalCash;
  EXPECT_EQ(P()->mGoalCount, 1);
  Career_AwardGoal(0);
  EXPECT_EQ(CountReports("Giving tape we've already got"), 1);
  EXPECT_EQ(P()->mCash, cash);
  EXPECT_EQ(P()->mTotalCash, total);
  EXPECT_EQ(P()->mGoalCount, 1);
}

// Each item raises the count shown in the message, and the one that reaches the level's total
// awards goal 5.
TEST_F(GoalsTest, GoalItemsCountUpThenAward) {
  LoadLevel(0, 3);
  EXPECT_EQ(CareerRun.mGoalItemsInLevel, 3);
  Career_CountGoalItem();
  EXPECT_STREQ(CareerRun.mGoalItemText, "1 of 3 WRENCHES");
  Career_CountGoalItem();
  Career_CountGoalItem();
  EXPECT_EQ(Career_HasGoal(5), 1);
}

// Stats stay between 0 and 10. A refused sale or purchase returns 0 and moves no cash; a purchase
// that goes through takes its price, 10000 - 100 = 9900. That is less than the 20000 asked last,
// so the final one is refused too.
TEST_F(GoalsTest, StatSalesAtZeroAndBuysAtTenAreRefused) {
  SkaterProgress* p = P();
  p->mCash = 10000;
  p->mStats[2] = 0;
  p->mStats[3] = 10;
  EXPECT_EQ(Career_SellStatPoint(2), 0);
  EXPECT_EQ(Career_BuyStatPoint(3, 100), 0);
  EXPECT_EQ(p->mCash, 10000);
  EXPECT_EQ(p->mStats[2], 0);
  EXPECT_EQ(p->mStats[3], 10);
  EXPECT_EQ(Career_BuyStatPoint(2, 100), 1);
  EXPECT_EQ(p->mCash, 9900);
  EXPECT_EQ(Career_BuyStatPoint(4, 20000), 0);  // too dear
}

TEST_F(GoalsTest, TrickModeOpensTheFirstFourLevelsOfAnEmptyCareer) {
  // The open-level check is not given a skater, so the total cash is cleared for the whole roster;
  // otherwise one rich skater could open levels.
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) Career_GetSkaterProgress(r)->mTotalCash = 0;
  for (int32_t level = 0; level <= 3; level++) EXPECT_EQ(Career_IsLevelOpen(level, GAMEMODE_TRICK), 1) << level;
  EXPECT_EQ(Career_IsLevelOpen(1, GAMEMODE_CAREER), 0);  // needs 1000 cash
  // The highest open level is 3, so the free levels of this mode stop there.
  EXPECT_EQ(Career_HighestOpenLevel(GAMEMODE_TRICK, 0), 3);
}

// Landed gaps are kept in three 32-bit words, which gives 96 places. The 97 rows have ids 2700 to
// 2796, all in level 0's range, and are still counted in full; place 96 has no bit, so landing it
// must leave the words unchanged.
TEST_F(GoalsTest, MoreThanNinetySixGapsAreReportedAtTheStart) {
  std::vector<GapRow> rows;
  for (int i = 0; i < 97; i++) rows.push_back(MakeGap(uint16_t(2700 + i % 100), GAPKIND_PLAIN, "G"));
  SetGaps(rows);
  LoadLevel(0, 0);
  EXPECT_EQ(CareerRun.mLevelGaps, 97);
  EXPECT_EQ(CountReports(" over 96 gaps (97)"), 1);
  Career_GotGap(96);  // the 97th is not recorded
  EXPECT_EQ(Career.mGapBits[0][0] | Career.mGapBits[0][1] | Career.mGapBits[0][2], 0u);
}

// ---- the panel's part: gaps at landing, letters, the collect counter ----

TEST_F(GoalsTest, ALandedComboCountsItsTrickGapOnlyWithTheGoalsTrick) {
  // Level 0's trick-gap goal (6) names "NOSEGRIND"; its two trick gaps.
  SetGaps({MakeGap(2700, GAPKIND_TRICK, "LONG RAIL"), MakeGap(2701, GAPKIND_TRICK, "SHORT RAIL")});
  const struct {
    const char* trick;
    uint32_t landed;
  } cases[] = {{"Kickflip", 0u}, {"{fs Nosegrind}", 1u}};
  for (const auto& c : cases) {
    // A new run for each case, so the landed count of one trick does not carry over to the next.
    LoadLevel(0, 0);
    CVesk* s = MakeSkater();
    Career_GotGap(0);
    // The pending field holds the gap's row, so 0 means the first row is waiting and -1 means none
    // is.
    ASSERT_EQ(s->mPendingTrickGap, 0) << c.trick;
    Panel_AddTrick(&s->mPanel, "Ollie", 100, PANEL_AIR, 1, -1);
    // The gap needs the goal's trick somewhere in the combo, not in its first place: the ollie
    // comes first in both cases.
    Panel_AddTrick(&s->mPanel, c.trick, 100, PANEL_HELD, 1, -1);
    Panel_LandCombo(&s->mPanel);
    // Matched case-insensitively anywhere in a trick's name.
    EXPECT_EQ(CareerRun.mTrickGapsLanded, c.landed) << c.trick;
    EXPECT_EQ(s->mPendingTrickGap, -1) << c.trick;
    delete s;
    Trig_Free();
  }
  // The text comes from the second case, where one of the two trick gaps was landed.
  EXPECT_STREQ(CareerRun.mTrickGapText, "1 of 2 Trick Gaps");
}

TEST_F(GoalsTest, ALandedComboCountsItsGoalGapAndADropDoesNot) {
  // Both rows are goal gaps of level 0; the first goes through a landing and the second through a
  // bail, so the landed count must end at one.
  SetGaps({MakeGap(2701, GAPKIND_GOAL, "RAFTER A"), MakeGap(2702, GAPKIND_GOAL, "RAFTER B")});
  LoadLevel(0, 0);
  CVesk* s = MakeSkater();
  Career_GotGap(0);
  Panel_AddTrick(&s->mPanel, "Ollie", 100, PANEL_AIR, 1, -1);
  Panel_LandCombo(&s->mPanel);
  EXPECT_EQ(CareerRun.mGoalGapsLanded, 1u);
  EXPECT_EQ(s->mPendingGoalGap, -1);
  // A gap of a dropped combo waits; the next trick state reset forgets it.
  Career_GotGap(1);
  Panel_AddTrick(&s->mPanel, "Ollie", 100, PANEL_AIR, 1, -1);
  Panel_BailCombo(&s->mPanel);
  EXPECT_EQ(s->mPendingGoalGap, 1);
  // The reset forgets a pending gap on plain ground. On a rail, on a wallride or in a manual it
  // would be kept, as the next test shows.
  s->mPhysicsState = PHYS_GROUND;
  Panel_ClearTrickFlags(&s->mPanel);
  EXPECT_EQ(s->mPendingGoalGap, -1);
  EXPECT_EQ(CareerRun.mGoalGapsLanded, 1u);
}

// A kept value of 0 means that the gap in row 0 is still pending after the reset, and -1 that it
// was forgotten. Ground with a manual, a wallride and a rail continue the combo, so the gap must
// survive until that combo lands or is dropped.
TEST_F(GoalsTest, AGapLandedIntoAManualOrAWallrideWaitsForItsCombo) {
  SetGaps({MakeGap(2701, GAPKIND_GOAL, "RAFTER A"), MakeGap(2702, GAPKIND_GOAL, "RAFTER B")});
  LoadLevel(0, 0);
  CVesk* s = MakeSkater();
  const struct {
    int32_t state, manual;
    int32_t kept;
  } cases[] = {{PHYS_GROUND, 1, 0}, {PHYS_WALLRIDE, 0, 0}, {PHYS_RAIL, 0, 0}, {PHYS_AIR, 0, -1}};
  for (const auto& c : cases) {
    // Made pending again for every case, since a reset may have cleared it.
    s->mPendingGoalGap = 0;
    s->mPhysicsState = c.state;
    s->mInManual = c.manual;
    Panel_ClearTrickFlags(&s->mPanel);
    EXPECT_EQ(s->mPendingGoalGap, c.kept) << c.state << " " << c.manual;
  }
  s->mInManual = 0;
}

TEST_F(GoalsTest, TheFifthLetterGivesTheLettersGoal) {
  LoadLevel(0, 0);
  MakeSkater();
  // The letters may come in any order. Number 2 is held back, so the first four calls return 0 and
  // the one that completes the word returns 1.
  const int32_t order[] = {4, 0, 3, 1};
  for (int32_t n : order) EXPECT_EQ(Panel_GotSkateLetter(n), 0);
  EXPECT_EQ(Career_HasGoal(3), 0);
  EXPECT_EQ(Panel_GotSkateLetter(2), 1);
  EXPECT_EQ(Career_HasGoal(3), 1);  // level 0's goal 3: S-K-A-T-E
  EXPECT_EQ(LetterDisplayTime, 40);
}

// The counter rises by one per call and shows its progress in a message. The fifth call reaches
// the goal's number, awards the goal and leaves the counter at 99 instead of 5, marking it as
// done.
TEST_F(GoalsTest, TheCollectCounterCountsToTheGoalsNumber) {
  // Level 0's goal 4 counts 5 barrels.
  LoadLevel(0, 0);
  CVesk* s = MakeSkater();
  for (int i = 1; i <= 4; i++) {
    Panel_AdvanceCollectCounter();
    EXPECT_EQ(s->mPanel.mCollectCount, i);
  }
  EXPECT_EQ(CountReports("\"4 OF 5 BARRELS\""), 1);
  EXPECT_EQ(Career_HasGoal(4), 0);
  Panel_AdvanceCollectCounter();
  EXPECT_EQ(s->mPanel.mCollectCount, 99);
  EXPECT_EQ(Career_HasGoal(4), 1);
  // Outside the career the count stays.
  GameMode = GAMEMODE_SINGLE;
  s->mPanel.mCollectCount = 0;
  Panel_AdvanceCollectCounter();
  EXPECT_EQ(s->mPanel.mCollectCount, 0);
}

// The panel's own player is the one named: index 0 is blue and index 1 is red.
TEST_F(GoalsTest, TheStealMessageNamesTheStealersColour) {
  CVesk* s = MakeSkater();
  const struct {
    int32_t player;
    const char* text;
  } cases[] = {{0, "\"blue steals!\""}, {1, "\"red steals!\""}};
  for (const auto& c : cases) {
    s->mPlayerIndex = c.player;
    Panel_ShowStealMessage(&s->mPanel);
    EXPECT_EQ(CountReports(c.text), 1) << c.player;
  }
}

}  // namespace

namespace {

using sktest::SkaterTest;

// Fixture for the goals won by score. The mode and level are set before the run starts, and the
// skater is made after it, so that its panel belongs to a running career level with the score
// display on.
class ScoreGoalsTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    GameMode = GAMEMODE_CAREER;
    LevelIndex = 0;
    Career.mScoreDisplay = 1;
    Mess_DeleteAll();
    Career_StartLevel();
    s = MakeSkater();
  }
  void TearDown() override {
    Mess_DeleteAll();
    GameMode = GAMEMODE_SINGLE;
    SkaterTest::TearDown();
  }
  static SkaterProgress* P() { return Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId()); }
  // One frame of the score display: its counting step and the goal check.
  void DrawScore() { Panel_DrawScore(s, 25, 45); }
  CVesk* s = nullptr;
};

// The goals are checked against the sum of the shown score and the landed points not yet counted
// in. For example, 20,000 + 5,000 reaches the first two limits, so bits 0 and 1 give 3 and the pay
// is 100 + 200 = 300; 70,000 + 5,000 reaches all three, giving 7 and 800.
TEST_F(ScoreGoalsTest, TheScoreShownPlusLandedWinsLevelZerosScoreGoals) {
  // Level 0's score goals: 10,000 ($100), 25,000 ($200), 75,000 ($500).
  struct Case {
    int32_t shown;
    uint32_t landed;
    int32_t held;  // goals 0..2 held after one frame
    int32_t cash;
  };
  const Case cases[] = {
      {0, 9999, 0, 0},                 // short by one point
      {0, 10000, 1, 100},              // all still to count in
      {9000, 1500, 1, 100},            // neither part alone is enough
      {10000, 0, 1, 100},              // counted in already
      {20000, 5000, 3, 300},           // 25,000 with 10,000 missed so far
      {70000, 5000, 7, 800},           // all three at once
  };
  for (const Case& c : cases) {
    // Clearing the goals lets them be won again in each case. The cash is not cleared, so the
    // checks compare differences.
    P()->mGoals[0] = 0;
    const int32_t cash = P()->mCash, total = P()->mTotalCash;
    s->mPanel.mShownScore = c.shown;
    s->mPanel.mLandedTotal = c.landed;
    s->mPanel.mFlashTime = 40;  // no counting step this frame
    DrawScore();
    EXPECT_EQ(P()->mGoals[0] & 7, c.held) << c.shown << " + " << c.landed;
    EXPECT_EQ(P()->mCash - cash, c.cash) << c.shown << " + " << c.landed;
    EXPECT_EQ(P()->mTotalCash - total, c.cash) << c.shown << " + " << c.landed;
  }
}

TEST_F(ScoreGoalsTest, OnlyACareerRunOutsideACompetitionWinsScoreGoals) {
  // Level 2 is a competition whose table rows are score goals too.
  ASSERT_NE(LevelTable[2].mCompetition & 0xFF, 0u);
  struct Case {
    int32_t mode, level, held;
  };
  const Case cases[] = {{GAMEMODE_CAREER, 0, 1}, {GAMEMODE_SINGLE, 0, 0}, {GAMEMODE_PRACTICE, 0, 0},
                        {GAMEMODE_CAREER, 2, 0}};
  for (const Case& c : cases) {
    // The run is not started again, so the check has to read the mode and the level at the moment
    // the score is drawn.
    GameMode = c.mode;
    LevelIndex = c.level;
    P()->mGoals[c.level] = 0;
    // A score far above level 0's highest limit, so a goal not won is due to the mode or the level
    // and not to missing points.
    s->mPanel.mShownScore = 20000000;
    s->mPanel.mLandedTotal = 0;
    DrawScore();
    EXPECT_EQ(P()->mGoals[c.level] & 1, c.held) << c.mode << " level " << c.level;
  }
  // TearDown resets the mode but not the level.
  LevelIndex = 0;
}

TEST_F(ScoreGoalsTest, TheScoreGoalsCompleteTheLevelsHundredPercent) {
  // Every other goal and every cash icon held: the three score goals are the
  // last ones, and the third brings the 100% goal with it.
  P()->mGoals[0] = 0x1F8;
  s->mPanel.mShownScore = 80000;
  DrawScore();
  EXPECT_EQ(P()->mGoals[0] & 0x3FF, 0x3FF);
}

}  // namespace
