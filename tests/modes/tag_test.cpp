/*
 * Checks the two-player TAG rules by placing two skaters by hand and calling the Tag functions
 * directly, without running a level. The global Tag holds who is it and who runs, and each test
 * starts from Tag_Reset, which makes the first player's skater it. A tag attempt goes through
 * Tag_Update, which compares distance with a reach that depends on score and then swaps the roles.
 * Stat changes are read from return values, while messages and score panels are checked through
 * the text lines that the fixture records.
 */
#include "game/skater/tag.h"

#include "game/engine/utils.h"
#include "game/skater/mech.h"
#include "game/skater/skaterdata.h"
#include "tests/modes/modes_fixture.h"

namespace {

using modestest::CountLines;
using modestest::Lines;

// Positions are fixed point, with 4096 to one whole unit of distance.
constexpr int32_t UNIT = 4096;

class TagTest : public modestest::ModesTest {
 protected:
  // Tag_Reset takes no arguments, so both skaters are entered in PlayerSkaters before it runs. The
  // tests rely on a being it afterwards.
  void SetUp() override {
    ModesTest::SetUp();
    GameMode = GAMEMODE_TAG;
    PlayerCount = 2;
    a = new CVesk();
    b = new CVesk();
    a->mPlayerIndex = 0;
    b->mPlayerIndex = 1;
    PlayerSkaters[0] = a;
    PlayerSkaters[1] = b;
    Tag_Reset();
  }
  // Tag still points at the deleted skaters, so it is replaced by an empty state before the next
  // test.
  void TearDown() override {
    delete a;
    delete b;
    PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
    Tag = TagState{};
    ModesTest::TearDown();
  }
  // b at dx whole units from a.
  void Apart(int32_t dx) {
    a->mPos = CVector{0, 0, 0};
    b->mPos = CVector{dx * UNIT, 0, 0};
  }
  CVesk* a = nullptr;
  CVesk* b = nullptr;
};

// The reach depends on the sum of shown and landed points: 150 units at 0, 200 at 1000 and 250 at
// 2000, with no further growth at 9000. A distance equal to the reach is not a tag, so 400 + 600
// points at 200 units fails while 199 succeeds.
TEST_F(TagTest, ReachGrowsWithTheItSkatersScore) {
  // The run's score: shown and still counting in.
  struct Case {
    int32_t shown, landed, distance;
    bool tagged;
  } cases[] = {
      {0, 0, 149, true},       {0, 0, 150, false},       {1000, 0, 199, true}, {400, 600, 200, false},
      {1500, 500, 249, true},  {0, 2000, 250, false},    {9000, 0, 249, true}, {0, 9000, 250, false},
      {600, 400, 199, true},
  };
  for (const Case& k : cases) {
    // A successful case swaps the roles, so a has to be made it again before the next one.
    Tag_Reset();
    a->mPanel.mShownScore = k.shown;
    a->mPanel.mLandedTotal = k.landed;
    Apart(k.distance);
    // The bail count adds up over the cases, so the difference is compared and not the total.
    const int32_t bails = b->mBailCount;
    Tag_Update(a);
    EXPECT_EQ(Tag.mIt == b, k.tagged) << k.shown << "+" << k.landed << " " << k.distance;
    EXPECT_EQ(b->mBailCount - bails, k.tagged ? 1 : 0);
    if (k.tagged) {
      // A tag costs the former it-skater both halves of the score, which also brings the reach
      // back to its smallest.
      EXPECT_EQ(a->mPanel.mLandedTotal, 0u);
      EXPECT_EQ(a->mPanel.mShownScore, 0);
      EXPECT_EQ(Tag_It(), b);
    }
  }
}

TEST_F(TagTest, NoTagWhileTheItSkaterBails) {
  a->mBailing = 1;
  Apart(10);
  Tag_Update(a);
  EXPECT_EQ(Tag.mIt, a);
  EXPECT_EQ(b->mBailCount, 0);
}

TEST_F(TagTest, SwapMovesTheRolesAndTheirMessages) {
  Apart(10);
  Tag_Update(a);
  EXPECT_EQ(CountLines("Mess_Add \"You're It\""), 1);
  EXPECT_EQ(CountLines("Mess_Add \"Run Away\""), 1);
  EXPECT_EQ(Tag.mIt, b);
  EXPECT_EQ(Tag.mOther, a);
  // A direct swap needs no distance check and hands the role straight back.
  Tag_SwapIt();
  EXPECT_EQ(Tag.mIt, a);
}

// Stat 3 loses 240 at 12000 points and 120 at 6000, and 50000 points take no more than 12000.
// Stats 5 and 1 lose half as much: 200 becomes 80 and 100 becomes 40. Stat 0 ends at 0 where the
// same loss would give -20, yet stat 3 may go negative. A score of zero or below takes nothing.
TEST_F(TagTest, TheRunnerIsHandicapped) {
  struct Case {
    int32_t itScore, stat, value, expected;
  } cases[] = {
      {12000, 3, 100, -140}, {50000, 3, 100, -140}, {12000, 0, 100, 0},  {12000, 5, 200, 80},
      {6000, 3, 100, -20},   {6000, 1, 100, 40},    {0, 3, 100, 100},    {-500, 2, 70, 70},
  };
  for (const Case& k : cases) {
    a->mPanel.mShownScore = k.itScore;
    EXPECT_EQ(Tag_StatMod(b, k.stat, k.value), k.expected) << k.itScore << " " << k.stat;
    EXPECT_EQ(Tag_StatMod(a, k.stat, k.value), k.value);
  }
  GameMode = GAMEMODE_SINGLE;
  EXPECT_EQ(Tag_StatMod(b, 3, 100), 100);
  EXPECT_EQ(CountLines("Not tag game in Tag_StatMod"), 1);
}

TEST_F(TagTest, DrawSharesTheItSkatersClock) {
  Tag_Draw();
  // One message for each player on the first draw; the later draw must not post them again, so the
  // count stays at 2.
  EXPECT_EQ(CountLines("Mess_Add \"10 Seconds\""), 2);
  a->mTimeLimitEnd = 700;
  b->mTimeLimitEnd = 100;
  Tag_Draw();
  EXPECT_EQ(b->mTimeLimitEnd, 700);
  EXPECT_EQ(CountLines("10 Seconds"), 2);
}

TEST_F(TagTest, ScorePanelsNameTheWinner) {
  // Both skaters share the it-skater's clock, so the skater who is it when
  // the game ends has lost; without a tag state the later time-limit end
  // wins, player 1 on a tie.
  struct Case {
    int32_t one, two;
    CVesk** it;
    // The case stores the address of the fixture's a or b, and nullptr stands for a game without a
    // tag state.
    bool twoWins;
  } cases[] = {{500, 500, &a, true},     {500, 500, &b, false},  {600, 100, &a, true},
               {500, 500, nullptr, false}, {500, 501, nullptr, true}, {600, 100, nullptr, false}};
  for (const Case& k : cases) {
    Lines().clear();
    Tag.mIt = k.it ? *k.it : nullptr;
    Tag.mOther = k.it ? (*k.it == a ? b : a) : nullptr;
    a->mTimeLimitEnd = k.one;
    b->mTimeLimitEnd = k.two;
    // The game's result counters: wins, losses, streak of each player.
    ResultWins[0] = 3, ResultLosses[0] = 1, ResultStreak[0] = 2;
    ResultWins[1] = 1, ResultLosses[1] = 3, ResultStreak[1] = 0;
    Tag_DrawScores();
    // Player 1's panel is centred on x 128 and player 2's on x 384, so the column tells who got
    // which verdict.
    EXPECT_EQ(CountLines("Mess_DrawString (128, 70) Winner!"), k.twoWins ? 0 : 1);
    EXPECT_EQ(CountLines("Mess_DrawString (384, 70) Winner!"), k.twoWins ? 1 : 0);
    EXPECT_EQ(CountLines("Mess_DrawString (128, 70) Loser..."), k.twoWins ? 1 : 0);
    EXPECT_EQ(CountLines("Mess_DrawString (50, 95) Player 1"), 1);
    EXPECT_EQ(CountLines("Mess_DrawString (306, 95) Player 2"), 1);
    // The three wins and the three losses appear as set, whoever wins the case, so drawing does
    // not add the result first.
    EXPECT_EQ(CountLines("Mess_DrawString (194, 120) 3"), 1);
    EXPECT_EQ(CountLines("Mess_DrawString (450, 140) 3"), 1);
    EXPECT_EQ(CountLines("Mess_DrawString (306, 160) Streak"), 1);
  }
  // The counters are globals that the fixture does not reset, so they are cleared here for later
  // tests.
  ResultWins[0] = ResultWins[1] = ResultLosses[0] = ResultLosses[1] = ResultStreak[0] = ResultStreak[1] = 0;
}

}  // namespace
