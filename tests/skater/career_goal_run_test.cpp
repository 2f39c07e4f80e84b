// A whole CAREER run on the demo park, keys through the input layer: an Up
// tap before a jump names a NO COMPLY, an Axle Stall on the quarter pipe's
// coping held and let go lands a combo past level 0's first score goal,
// which pays its cash; held too long, the axle bails, the skater gets up
// and rides on. The score x10 cheat makes two tricks enough for the goal.
#include <string>

#include "game/skater/cheats.h"
#include "game/skater/goals.h"
#include "game/skater/skaterman.h"
#include "tests/skater/golden_run.h"

namespace {

using golden::FirstFrame;
using golden::kJumpKey;
using golden::SetKey;
using golden::Step;

struct Seen {
  std::string firstTrick;
  int goalFrame = -1;
  int32_t cashBefore = -1, cashAfter = -1;
};
Seen g_seen;

int32_t Cash() { return Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId())->mCash; }

class CareerGoalRun : public golden::GoldenTest {
 protected:
  void TearDown() override {
    CheatScoreTimes10 = 0;
    golden::GoldenTest::TearDown();
  }
  // Up tapped at frames 60-61, Jump 62-65; Right at 125-127 and Grind from
  // 126 up to `letGo`.
  std::vector<Step> RunWith(int32_t mode, int letGo, int frames) {
    g_seen = Seen{};
    program.launch.mode = mode;
    run.keys = [letGo](int32_t f, CVesk* s) {
      if (f == 0) {
        CheatScoreTimes10 = 1;
        g_seen.cashBefore = Cash();
      }
      const Panel& p = s->mPanel;
      if (g_seen.firstTrick.empty() && p.mStackCount > 0) g_seen.firstTrick = p.mStack[0].mName;
      if (g_seen.goalFrame < 0 && Career_HasGoal(0)) g_seen.goalFrame = f;
      g_seen.cashAfter = Cash();
      SetKey(VK_UP, f < 20 || (f >= 60 && f < 62));
      SetKey(kJumpKey, f >= 62 && f < 66);
      SetKey(VK_RIGHT, f >= 125 && f < 128);
      SetKey(golden::kGrindKey, f >= 126 && f < letGo);
    };
    return Run(frames, true);
  }
};

TEST_F(CareerGoalRun, ACareerComboPastTenThousandWinsTheFirstScoreGoalAndItsCash) {
  const std::vector<Step> steps = RunWith(GAMEMODE_CAREER, 191, 260);
  EXPECT_EQ(g_seen.firstTrick, "NO COMPLY");
  const int lip = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_LIP; });
  ASSERT_GT(lip, 0);
  // Let go on the lip: the combo lands; the goal comes the frame its score
  // (shown plus counting in) reaches 10,000, with its $100.
  const int past = FirstFrame(steps, size_t(lip), [](const Step& s) { return s.shown + s.landed >= 10000; });
  ASSERT_GT(past, lip);
  EXPECT_EQ(steps[size_t(past)].bails, 0);
  EXPECT_GE(g_seen.goalFrame, past - 1);
  EXPECT_LE(g_seen.goalFrame, past + 1);
  EXPECT_EQ(g_seen.cashAfter - g_seen.cashBefore, 100);
  EXPECT_EQ(Career_HasGoal(1), 0);  // 25,000 not reached
  // The score display counts it in.
  EXPECT_GT(steps.back().shown, steps[size_t(past)].shown);
}

TEST_F(CareerGoalRun, ASingleSessionWinsNoGoal) {
  RunWith(GAMEMODE_SINGLE, 191, 230);
  EXPECT_EQ(g_seen.firstTrick, "NO COMPLY");
  EXPECT_EQ(g_seen.goalFrame, -1);
  EXPECT_EQ(g_seen.cashAfter, g_seen.cashBefore);
}

TEST_F(CareerGoalRun, AnAxleHeldTooLongBailsAndTheSkaterRidesOn) {
  const std::vector<Step> steps = RunWith(GAMEMODE_CAREER, 320, 400);
  const int lip = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_LIP; });
  ASSERT_GT(lip, 0);
  const int fell = FirstFrame(steps, size_t(lip), [](const Step& s) { return s.bailing == 1; });
  ASSERT_GT(fell, lip);
  EXPECT_EQ(steps[size_t(fell)].stack, 0);  // the combo is dropped
  const int up = FirstFrame(steps, size_t(fell), [](const Step& s) { return s.bailing == 0; });
  ASSERT_GT(up, fell);
  const Step& last = steps.back();
  EXPECT_EQ(last.state, PHYS_GROUND);
  EXPECT_GT(last.speed, 0);
  EXPECT_LT(last.z, steps[size_t(lip)].z - 1000 * 4096);
  // Only the NO COMPLY (200 x 10) was banked: no goal.
  EXPECT_EQ(last.shown + last.landed, 2000);
  EXPECT_EQ(g_seen.goalFrame, -1);
}

}  // namespace
