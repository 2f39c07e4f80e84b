// Golden runs: the whole program on the demo park and our skater, on the
// manual clock, keys pressed from the level loop's frame hook. Every frame's
// position, axes, physics state, animation, frame and score is compared
// with the recorded run in tests/skater/golden/, exactly. ZV2_RECORD_GOLDEN=1
// writes the files afresh (after their key frames were checked by hand).
#include "tests/skater/golden_run.h"

namespace {

using golden::GoldenTest;
using golden::SetKey;
using golden::Step;
using GoldenRun = GoldenTest;

int PitSteerFrames() { return 14; }

// The Speed stat of the demo skater (roster skater 0 with its first deck).
int32_t SpeedStat() { return PlayerSkaters[0] ? PlayerSkaters[0]->GetStat(STAT_SPEED) : 0; }

TEST_F(GoldenRun, AutokickPushesFromTheStartTowardItsCap) {
  int32_t stat = -1;
  run.keys = [&](int32_t, CVesk*) { stat = SpeedStat(); };
  // 44 frames: up to the foot of the kicker.
  const std::vector<Step> steps = Run(44);
  ASSERT_EQ(steps.size(), 44u);
  const int32_t cap = Cap(stat, 170);
  // The level starts the push-off (animation 94) from the start, along +z;
  // its kick runs up to the first speed cap, which then eases down.
  EXPECT_EQ(steps[0].anim, 94);
  int32_t best = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(s.state, PHYS_GROUND);
    best = std::max(best, s.speed);
  }
  EXPECT_GT(steps.back().z, steps.front().z);
  EXPECT_GT(best, cap * 3 / 4);
  EXPECT_LE(best, 190902 + 8 * 4096);
  EXPECT_LT(steps.back().speed, best);
  Check("autokick", steps);
}

TEST_F(GoldenRun, PushButtonWithoutAutokickReachesTheHigherCap) {
  run.autokick = false;
  int32_t stat = -1;
  run.keys = [&](int32_t, CVesk*) {
    stat = SpeedStat();
    SetKey(golden::kPushKey, true);
  };
  const std::vector<Step> steps = Run(44);
  int32_t best = 0;
  for (const Step& s : steps) best = std::max(best, s.speed);
  EXPECT_GT(best, Cap(stat, 170));
  // The last push of 8 units a frame may start just under the cap.
  EXPECT_LE(best, Cap(stat, 220) + 8 * 4096);
  Check("push_button", steps);
}

TEST_F(GoldenRun, TurnsBothWays) {
  run.keys = [&](int32_t f, CVesk*) {
    SetKey(VK_LEFT, f >= 14 && f < 24);
    SetKey(VK_RIGHT, f >= 26 && f < 40);
  };
  const std::vector<Step> steps = Run(44);
  // Left turns the travel (-mForward) toward -x, then right back toward +x.
  ASSERT_EQ(steps.size(), 44u);
  EXPECT_EQ(steps[14].fx, 0);
  EXPECT_GT(steps[24].fx, 0);
  EXPECT_LT(steps[43].fx, steps[24].fx) << steps[24].fx << " " << steps[43].fx;
  Check("turns", steps);
}

TEST_F(GoldenRun, BrakesToAStopOnTheFlat) {
  run.keys = [&](int32_t f, CVesk*) { SetKey(VK_DOWN, f >= 20); };
  const std::vector<Step> steps = Run(70);
  bool stopped = false;
  for (size_t i = 21; i < steps.size(); i++) {
    if (steps[i].state == PHYS_STOPPED) {
      stopped = true;
      EXPECT_EQ(steps[i].speed, 0);
    }
  }
  EXPECT_TRUE(stopped);
  EXPECT_EQ(steps.back().state, PHYS_STOPPED);
  Check("brake", steps);
}

TEST_F(GoldenRun, RidesOverTheKickerAndUpTheQuarterPipe) {
  const std::vector<Step> steps = Run(420);
  // The kicker throws the skater into the air; it lands, reaches the quarter
  // pipe at z 2500, rides its curve up into vert air over the coping and
  // back down.
  int32_t highestZ = INT32_MIN;
  bool air = false;
  for (const Step& s : steps) {
    highestZ = std::max(highestZ, s.z);
    air = air || s.state == PHYS_AIR || s.state == PHYS_VERT;
  }
  EXPECT_GT(highestZ, 2500 * 4096);
  EXPECT_TRUE(air);
  EXPECT_EQ(steps.back().state, PHYS_GROUND);
  Check("quarter_pipe", steps);
}

TEST_F(GoldenRun, RollsBackDownTheQuarterPipeReversed) {
  // Slowed by the brake after the kicker, with Autokick off, the skater
  // climbs the quarter pipe's curve only part of the way and rolls back down
  // it, reversed.
  const int from = 70, to = 80;
  run.keys = [&](int32_t f, CVesk*) {
    if (f == from) Settings.mPlayers[0].mAutokick = 0;
    SetKey(VK_DOWN, f >= from && f < to);
  };
  const std::vector<Step> steps = Run(300);
  int32_t highestZ = INT32_MIN;
  for (const Step& s : steps) highestZ = std::max(highestZ, s.z);
  EXPECT_GT(highestZ, 2500 * 4096);
  EXPECT_LT(highestZ, 2900 * 4096);
  EXPECT_LT(steps.back().z, highestZ - 300 * 4096);
  EXPECT_GT(steps.back().fz, 0);  // reversed: travel (-mForward) toward -z
  for (const Step& s : steps) EXPECT_EQ(s.state == PHYS_GROUND || s.state == PHYS_AIR, true);
  Check("quarter_pipe_back", steps);
}

TEST_F(GoldenRun, BumpsTheBackWallHeadOn) {
  // Turned round at the start, the skater rolls into the wall behind it.
  run.keys = [&](int32_t f, CVesk*) { SetKey(VK_LEFT, f >= 2 && f < 60); };
  const std::vector<Step> steps = Run(150);
  bool bumped = false;
  for (const Step& s : steps) bumped = bumped || s.anim == 12;
  EXPECT_TRUE(bumped);
  for (const Step& s : steps) EXPECT_GT(s.z, -2900 * 4096);
  Check("wall_bump", steps);
}

TEST_F(GoldenRun, ThePitsEdgeSendsTheSkaterBackToTheStart) {
  // Steered left of the kicker toward the pit, the skater drops into it and
  // crosses the trigger at its edge.
  run.keys = [&](int32_t f, CVesk*) { SetKey(VK_LEFT, f >= 2 && f < PitSteerFrames()); };
  const std::vector<Step> steps = Run(110);
  int back = -1;
  for (size_t i = 1; i < steps.size() && back < 0; i++)
    if (steps[i - 1].z > -1100 * 4096 && steps[i].z < -2300 * 4096) back = int(i);
  ASSERT_GE(back, 0);
  EXPECT_NEAR(steps[size_t(back)].x, 0, 4096);
  Check("pit", steps);
}

TEST_F(GoldenRun, GlancesOffTheBackWall) {
  // Turned tightly round (Left with Down), the skater meets the wall at a
  // slant of more than 45 degrees from its normal: no bump animation, and
  // the wall turns it away.
  run.keys = [&](int32_t f, CVesk*) {
    SetKey(VK_LEFT, f >= 14 && f < 34);
    SetKey(VK_DOWN, f >= 14 && f < 34);
  };
  const std::vector<Step> steps = Run(160);
  bool bumped = false;
  int32_t minZ = INT32_MAX;
  for (const Step& s : steps) {
    bumped = bumped || s.anim == 12;
    minZ = std::min(minZ, s.z);
  }
  EXPECT_FALSE(bumped);
  EXPECT_LT(minZ, -2800 * 4096);
  EXPECT_GT(minZ, -2900 * 4096);
  // It leaves the wall rolling away from it (travel, -mForward, toward +z).
  EXPECT_LT(steps.back().fz, 0);
  EXPECT_GT(steps.back().z, minZ + 500 * 4096);
  Check("wall_glance", steps);
}

}  // namespace
