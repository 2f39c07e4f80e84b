// Golden runs: the whole program on the demo park and our skater, on the
// manual clock, keys pressed from the level loop's frame hook. Every frame's
// position, axes, physics state, animation, frame and score is compared
// with the recorded run in tests/skater/golden/, exactly. ZV2_RECORD_GOLDEN=1
// writes the files afresh (after their key frames were checked by hand).
#include <algorithm>
#include <cmath>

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

// The direction of travel (-mForward) in 12-bit angle units about the up
// axis, and an angle difference brought into -2048..2047.
int32_t Heading(const Step& s) {
  return int32_t(std::lround(std::atan2(-double(s.fx), -double(s.fz)) * 2048.0 / 3.14159265358979323846));
}
int32_t Wrap(int32_t a) { return ((a + 2048) & 4095) - 2048; }

// The forward axis's z (the back wall's normal is +z) for a travel heading.
int32_t ForwardZ(int32_t heading) { return int32_t(std::lround(-4096.0 * std::cos(heading * 3.14159265358979323846 / 2048.0))); }

// What a body turned by `angle` turns: the rotation builders take the angle
// to radians (x 25736 >> 12, rounding down) and read a sine table of 1024
// steps to a turn, whose negative half reads one step short.
int32_t TableTurn(int32_t angle) {
  const int64_t radians = (int64_t(angle) * 25736) >> 12;
  int64_t k = ((radians * 0xA2F983) >> 28) & 1023;
  const bool negative = k >= 512;
  if (negative) k -= 512;
  if (k >= 256) k = 511 - k;
  return int32_t(negative ? -4 * k : 4 * k);
}

TEST_F(GoldenRun, TurnsBothWays) {
  int32_t deck = -1;
  run.keys = [&](int32_t f, CVesk* s) {
    if (f == 0) deck = s->mDeckTurning;
    SetKey(VK_LEFT, f >= 14 && f < 24);
    SetKey(VK_RIGHT, f >= 26 && f < 40);
  };
  const std::vector<Step> steps = Run(44);
  // Left turns the travel (-mForward) toward -x, then right back toward +x.
  ASSERT_EQ(steps.size(), 44u);
  EXPECT_EQ(steps[14].fx, 0);
  EXPECT_GT(steps[24].fx, 0);
  EXPECT_LT(steps[43].fx, steps[24].fx) << steps[24].fx << " " << steps[43].fx;
  // Key frames from the steering rules: a key set after frame f is read in
  // frame f + 1. Held, the turn rate moves by the deck's step (60, 120 or
  // 180 a frame, counted in the rate's 20.12 units: FrameStep 256 gives
  // 60 x 256) up to 0x2D000; let go, it loses a quarter a frame and is 0
  // once within 0x800. The body turns by rate >> 12 every frame, as far as
  // the rotation's table resolves it.
  ASSERT_GE(deck, 0);
  const int32_t step = (deck == 0 ? 60 : deck == 1 ? 120 : 180) * 256;
  // On the flat: from frame 37 on the skater climbs the kicker.
  int32_t rate = 0, turned = 0;
  for (int k = 15; k < 37; k++) {
    ASSERT_EQ(steps[size_t(k)].fy, 0) << k;
    ASSERT_EQ(steps[size_t(k)].state, PHYS_GROUND) << k;
    if (k <= 24) rate = std::max(rate - step, -0x2D000);
    else if (k >= 27 && k <= 40) rate = std::min(rate + step, 0x2D000);
    else {
      rate -= rate / 4;
      if (rate >= -0x800 && rate < 0x800) rate = 0;
    }
    turned += TableTurn(rate >> 12);
    EXPECT_NEAR(Wrap(Heading(steps[size_t(k)]) - Heading(steps[14])), turned, 2) << "frame " << k;
  }
  Check("turns", steps);
}

int32_t Speed(const CVector& v) { return 64 * Math_SqrtInt(Vector_Dot12(&v.x, &v.x)); }

TEST_F(GoldenRun, BrakesToAStopOnTheFlat) {
  std::vector<CVector> vel;
  run.keys = [&](int32_t f, CVesk* s) {
    vel.push_back(s->mVel);
    SetKey(VK_DOWN, f >= 20);
  };
  const std::vector<Step> steps = Run(70);
  ASSERT_EQ(vel.size(), steps.size());
  bool stopped = false;
  for (size_t i = 21; i < steps.size(); i++) {
    if (steps[i].state == PHYS_STOPPED) {
      stopped = true;
      EXPECT_EQ(steps[i].speed, 0);
    }
  }
  EXPECT_TRUE(stopped);
  EXPECT_EQ(steps.back().state, PHYS_STOPPED);
  // Key frames from the braking rules, Down read from frame 21 on. The first
  // brake frame picks the slide (49) below 0x30000, else animation 131.
  EXPECT_EQ(steps[21].anim, Speed(vel[20]) < 0x30000 ? 49 : 131);
  // On the flat the stop speed is 0xA000. Above it every frame takes a
  // sixteenth off each velocity component, then the Autokick friction takes
  // 8/4096 of the forward velocity; the frame that starts at or below it
  // stops the skater.
  const int stop = golden::FirstFrame(steps, 21, [](const Step& s) { return s.state == PHYS_STOPPED; });
  ASSERT_GT(stop, 22);
  EXPECT_LE(Speed(vel[size_t(stop) - 1]), 0xA000);
  EXPECT_EQ(vel[size_t(stop)].x, 0);
  EXPECT_EQ(vel[size_t(stop)].z, 0);
  int slowed = 0;
  for (int k = 22; k < stop; k++) {
    const CVector& v = vel[size_t(k) - 1];
    ASSERT_GT(Speed(v), 0xA000) << k;
    ASSERT_EQ(steps[size_t(k)].state, PHYS_GROUND) << k;
    const int64_t w[3] = {v.x - v.x / 16, v.y - v.y / 16, v.z - v.z / 16};
    const int64_t F[3] = {steps[size_t(k)].fx, steps[size_t(k)].fy, steps[size_t(k)].fz};
    const int64_t along = (w[0] * F[0] + w[1] * F[1] + w[2] * F[2]) / 4096;
    const int32_t* got = &vel[size_t(k)].x;
    for (int c = 0; c < 3; c++) EXPECT_NEAR(got[c], w[c] - F[c] * along / 4096 * 8 / 4096, 3) << k << " " << c;
    slowed++;
  }
  EXPECT_GT(slowed, 5);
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

// Key frames of a wall contact on the ground: the contact sets the bump
// timer to 2 and the ground step counts it down by one a frame; the bump
// (animation 12) comes only when the body met the wall head-on, its forward
// axis before the contact within 45 degrees of the normal (n . mForward >
// 2896). The forward axis before the contact is the last frame's, turned by
// this frame's rate as the steering turns it. Returns the contact frame.
int CheckWallContact(const std::vector<Step>& steps, const std::vector<int32_t>& timer,
                     const std::vector<int32_t>& rate, bool headOn) {
  const int hit = int(std::find(timer.begin(), timer.end(), 2) - timer.begin());
  EXPECT_LT(hit + 2, int(steps.size()));
  if (hit < 1 || hit + 2 >= int(steps.size())) return -1;
  EXPECT_EQ(timer[size_t(hit) + 1], 1);
  EXPECT_EQ(timer[size_t(hit) + 2], 0);
  const int32_t before = Heading(steps[size_t(hit) - 1]) + TableTurn(rate[size_t(hit)] >> 12);
  if (headOn) EXPECT_GT(ForwardZ(before), 2896 + 8) << "frame " << hit;
  else EXPECT_LT(ForwardZ(before), 2896 - 8) << "frame " << hit;
  EXPECT_EQ(steps[size_t(hit)].anim == 12, headOn) << "frame " << hit;
  return hit;
}

TEST_F(GoldenRun, BumpsTheBackWallHeadOn) {
  // Turned round at the start, the skater rolls into the wall behind it.
  std::vector<int32_t> timer, rate;
  run.keys = [&](int32_t f, CVesk* s) {
    timer.push_back(s->mWallBumpTimer);
    rate.push_back(s->mTurnRate);
    SetKey(VK_LEFT, f >= 2 && f < 60);
  };
  const std::vector<Step> steps = Run(150);
  bool bumped = false;
  for (const Step& s : steps) bumped = bumped || s.anim == 12;
  EXPECT_TRUE(bumped);
  for (const Step& s : steps) EXPECT_GT(s.z, -2900 * 4096);
  CheckWallContact(steps, timer, rate, true);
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
  std::vector<int32_t> timer, rate;
  run.keys = [&, keys = run.keys](int32_t f, CVesk* s) {
    timer.push_back(s->mWallBumpTimer);
    rate.push_back(s->mTurnRate);
    keys(f, s);
  };
  const std::vector<Step> steps = Run(160);
  CheckWallContact(steps, timer, rate, false);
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
