// Golden runs over the rest of the demo park: the tower with and without
// Jump held, vert air with a grab and a 180, lip air from the coping, a
// flip trick off the kicker and two manuals in one combo (the whole timed
// run is park_tour_test.cpp's).
#include "game/world/trig.h"
#include "tests/skater/golden_run.h"

namespace {

using golden::FirstFrame;
using golden::FullLine;
using golden::kJumpKey;
using golden::SetKey;
using golden::Step;

class MoreRun : public golden::GoldenTest {
 protected:
  // Places the skater on the restart point of that name at frame 0.
  static void StartAt(int32_t f, CVesk* s, const char* restart) {
    if (f != 0) return;
    (void)s;
    Trig_FindRestart(restart);
    Trig_ExecuteRestart();
  }
};

TEST_F(MoreRun, TowerWithJumpHeld) {
  static int32_t limit = -1;
  run.keys = [](int32_t f, CVesk* s) {
    // The charge limit: 15 - (ollie + air) / 20.
    if (f == 0) limit = 15 - (s->GetStat(STAT_OLLIE) + s->GetStat(STAT_AIR)) / 20;
    StartAt(f, s, "de_hidden");
    SetKey(kJumpKey, f >= 5);
  };
  const std::vector<Step> steps = Run(150, true);
  // From the top, 1300 units up, down to the floor: the drop is survived
  // with the crouch held, and scores.
  EXPECT_LT(steps[4].y, -1300 * 4096);
  const int up = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_AIR; });
  ASSERT_GT(up, 0);
  const int down = FirstFrame(steps, size_t(up), [](const Step& s) { return s.state == PHYS_GROUND; });
  ASSERT_GT(down, up);
  EXPECT_GT(steps[size_t(down)].y, -40 * 4096);  // the origin rides 30 units up
  for (const Step& s : steps) {
    EXPECT_EQ(s.bailing, 0);
    EXPECT_EQ(s.bails, 0);
  }
  // Key frame: held all the way down, the charge C is at its limit, and the
  // drop survived is the trick BIG DROP worth |100 x C - 1100|.
  const int drop = FirstFrame(steps, size_t(up), [](const Step& s) { return s.stack == 1; });
  ASSERT_GE(drop, down);
  ASSERT_GT(limit, 0);
  EXPECT_EQ(steps[size_t(drop)].points, std::abs(100 * limit - 1100));
  EXPECT_EQ(steps.back().shown + steps.back().landed, std::abs(100 * limit - 1100));
  Check("tower_held", steps, FullLine);
}

TEST_F(MoreRun, TowerWithoutJump) {
  run.keys = [](int32_t f, CVesk* s) { StartAt(f, s, "de_hidden"); };
  const std::vector<Step> steps = Run(150, true);
  // The same drop without the crouch bails at the landing: the bail script
  // plays and the skater gets up and rolls on.
  const int up = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_AIR; });
  ASSERT_GT(up, 0);
  const int down = FirstFrame(steps, size_t(up), [](const Step& s) { return s.state == PHYS_GROUND; });
  ASSERT_GT(down, up);
  EXPECT_GT(steps[size_t(down)].y, -40 * 4096);  // the origin rides 30 units up
  const int bail = FirstFrame(steps, size_t(down), [](const Step& s) { return s.bailing != 0; });
  ASSERT_GE(bail, down);
  EXPECT_LE(bail, down + 1);
  EXPECT_EQ(steps.back().bailing, 0);
  EXPECT_EQ(steps.back().bails, 1);
  EXPECT_EQ(steps.back().shown + steps.back().landed, 0);
  Check("tower_bail", steps, FullLine);
}

TEST_F(MoreRun, VertAirWithAGrabAndAHalfTurn) {
  // Up the quarter pipe into vert air; there Right with Grab (an Indy) and
  // the spin key held for a 180.
  run.keys = [](int32_t f, CVesk*) {
    SetKey(VK_UP, f < 20);
    SetKey(VK_RIGHT, f >= 152 && f < 156);
    SetKey(golden::kGrabKey, f >= 154 && f < 164);
    SetKey(golden::kSpinLeftKey, f >= 156 && f < 176);
  };
  const std::vector<Step> steps = Run(240, true);
  const int vert = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_VERT; });
  ASSERT_GT(vert, 0);
  const int grab = FirstFrame(steps, size_t(vert), [](const Step& s) { return s.stack == 1; });
  ASSERT_GT(grab, vert);
  EXPECT_EQ(steps[size_t(grab)].state, PHYS_VERT);
  EXPECT_EQ(steps[size_t(grab)].points, 200);  // the Indy
  const int half = FirstFrame(steps, size_t(grab), [](const Step& s) { return s.halfTurns == 1; });
  ASSERT_GT(half, grab);
  // Back down the curve with the grab banked; from vert air one half turn
  // earns nothing.
  EXPECT_EQ(steps.back().state, PHYS_GROUND);
  EXPECT_EQ(steps.back().bails, 0);
  EXPECT_EQ(steps.back().shown + steps.back().landed, 200);
  Check("vert_grab_180", steps, FullLine);
}

TEST_F(MoreRun, AKickflipOffTheKicker) {
  // The ollie of the first air run, and Left with Flip once in the air.
  run.keys = [](int32_t f, CVesk*) {
    SetKey(kJumpKey, f >= 30 && f < 42);
    SetKey(VK_LEFT, f >= 46 && f < 49);
    SetKey(golden::kFlipKey, f >= 47 && f < 49);
  };
  const std::vector<Step> steps = Run(120, true);
  const int flip = FirstFrame(steps, 0, [](const Step& s) { return s.stack == 1; });
  ASSERT_GT(flip, 0);
  EXPECT_EQ(steps[size_t(flip)].state, PHYS_AIR);
  EXPECT_EQ(steps[size_t(flip)].points, 100);  // the Kickflip, first time
  const int down = FirstFrame(steps, size_t(flip), [](const Step& s) { return s.state == PHYS_GROUND; });
  ASSERT_GT(down, flip);
  // Key frame: the board lands along its travel, so the landing is rated
  // Perfect; with no half turns the rating leaves the 100 points as they are.
  EXPECT_EQ(steps[size_t(down)].perfect, 1);
  EXPECT_EQ(steps[size_t(down)].halfTurns, 0);
  EXPECT_EQ(steps.back().bails, 0);
  EXPECT_EQ(steps.back().shown + steps.back().landed, 100);
  Check("kickflip", steps, FullLine);
}

TEST_F(MoreRun, TwoManualsInOneCombo) {
  // A manual, an ollie out of it, and a nose manual on landing: one combo
  // of two tricks, banked when the second manual ends.
  run.keys = [](int32_t f, CVesk*) {
    SetKey(kJumpKey, f >= 60 && f < 66);
    SetKey(VK_UP, (f >= 10 && f < 12) || (f >= 77 && f < 79));
    SetKey(VK_DOWN, (f >= 13 && f < 15) || (f >= 74 && f < 76));
  };
  const std::vector<Step> steps = Run(200, true);
  const int two = FirstFrame(steps, 0, [](const Step& s) { return s.stack == 2; });
  ASSERT_GT(two, 0);
  EXPECT_NE(steps[size_t(two)].manual, 0);
  // Two tricks: x 4 / 2.
  EXPECT_EQ(steps[size_t(two)].combo, 2 * steps[size_t(two)].points);
  int manuals = 0;
  for (size_t i = 1; i < steps.size(); i++) manuals += steps[i].manual != 0 && steps[i - 1].manual == 0;
  EXPECT_EQ(manuals, 2);
  for (const Step& s : steps) EXPECT_EQ(s.bailing, 0);
  const int landed = FirstFrame(steps, size_t(two), [](const Step& s) { return s.stack == 0; });
  ASSERT_GT(landed, two);
  EXPECT_GE(steps[size_t(landed)].landed, steps[size_t(landed) - 1].combo);
  Check("manual_combo", steps, FullLine);
}

TEST_F(MoreRun, ARunEndingInTheAirHoldsItsCountdownUntilTheLanding) {
  // An ollie just before the time is up: the wind-down's countdown waits
  // while the skater is in the air and runs from the landing on (on the
  // ground it is at rest, rolling or not).
  run.autokick = false;
  run.keys = [](int32_t f, CVesk*) {
    SetKey(golden::kPushKey, f >= 3560 && f < 3564);
    SetKey(kJumpKey, f >= 3598 && f < 3610);
  };
  const std::vector<Step> steps = Run(3660, true);
  const int over = FirstFrame(steps, 0, [](const Step& s) { return s.runOver != 0; });
  ASSERT_GT(over, 3590);
  ASSERT_EQ(steps[size_t(over)].state, PHYS_AIR);
  const int down = FirstFrame(steps, size_t(over), [](const Step& s) { return s.state != PHYS_AIR; });
  ASSERT_GT(down, over + 1);
  for (int f = over; f <= down; f++) EXPECT_EQ(steps[size_t(f)].countdown, 80) << f;
  EXPECT_EQ(steps[size_t(down) + 10].countdown, 70);
}

TEST_F(MoreRun, LipAirFromTheCoping) {
  // From the restart on quarter pipe 1's coping, an ollie before the skater
  // rolls off: lip air, then the flight down onto the curve and away.
  run.keys = [](int32_t f, CVesk* s) {
    StartAt(f, s, "qp_lip");
    SetKey(kJumpKey, f >= 1 && f < 5);
  };
  const std::vector<Step> steps = Run(120, true);
  EXPECT_LT(steps[1].y, -400 * 4096);  // on the coping, 400 units up
  const int lip = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_LIP_AIR; });
  ASSERT_GT(lip, 0);
  EXPECT_EQ(steps[size_t(lip)].anim, 4);  // the ollie
  EXPECT_LT(steps[size_t(lip)].vy, 0);
  const int air = FirstFrame(steps, size_t(lip), [](const Step& s) { return s.state == PHYS_AIR; });
  ASSERT_GT(air, lip);
  const int down = FirstFrame(steps, size_t(air), [](const Step& s) { return s.state == PHYS_GROUND; });
  ASSERT_GT(down, air);
  EXPECT_LT(steps.back().z, steps[size_t(down)].z);  // rolling away from the pipe
  EXPECT_EQ(steps.back().bails, 0);
  Check("lip_air", steps, FullLine);
}

TEST_F(MoreRun, AnAxleHeldPastItsBalanceLimitBailsGetsUpAndRidesOn) {
  // Up the quarter pipe; at the coping Right then Grind held: the Axle Stall
  // plants the skater on the lip, gains 30 points a frame while held, and
  // once its balance time passes (L x 113 + 2000) x 60 / 10000 frames (L the
  // lip balance stat, the demo script's limit 60) the skater falls off,
  // bails, gets up and rides back down the pipe.
  static int32_t lipStat = -1;
  run.keys = [](int32_t f, CVesk* s) {
    if (f == 0) lipStat = s->GetStat(STAT_LIP_BAL);
    SetKey(VK_UP, f < 20);
    SetKey(VK_RIGHT, f >= 150 && f < 153);
    SetKey(golden::kGrindKey, f >= 151 && f < 320);
  };
  const std::vector<Step> steps = Run(400, true);
  const int lip = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_LIP; });
  ASSERT_GT(lip, 0);
  // Planted on the coping, 400 units up the pipe, not somewhere else.
  const Step& on = steps[size_t(lip)];
  EXPECT_GT(on.z, 2800 * 4096);
  EXPECT_LT(on.y, -350 * 4096);
  const int off = FirstFrame(steps, size_t(lip), [](const Step& s) { return s.state != PHYS_LIP; });
  ASSERT_GT(off, lip);
  int tweaks = 0;
  for (int f = lip; f < off; f++) {
    EXPECT_EQ(steps[size_t(f)].x, on.x) << f;
    EXPECT_EQ(steps[size_t(f)].y, on.y) << f;
    EXPECT_EQ(steps[size_t(f)].z, on.z) << f;
    if (f > lip && steps[size_t(f)].points != steps[size_t(f) - 1].points) {
      EXPECT_EQ(steps[size_t(f)].points - steps[size_t(f) - 1].points, 30) << f;
      tweaks++;
    }
  }
  ASSERT_GT(lipStat, 0);
  EXPECT_EQ(tweaks, (lipStat * 113 + 2000) * 60 / 10000);
  // The fall: a bail that drops the combo, still on the button.
  const Step& fell = steps[size_t(off)];
  EXPECT_EQ(fell.bailing, 1);
  EXPECT_EQ(fell.bails, 1);
  EXPECT_EQ(fell.stack, 0);
  const int up = FirstFrame(steps, size_t(off), [](const Step& s) { return s.bailing == 0; });
  ASSERT_GT(up, off);
  EXPECT_LT(up, off + 30);
  // Up again and riding: back on the ground, down the pipe and away.
  const Step& last = steps.back();
  EXPECT_EQ(last.bailing, 0);
  EXPECT_EQ(last.state, PHYS_GROUND);
  EXPECT_LT(last.z, on.z - 1000 * 4096);
  EXPECT_GT(last.speed, 0);
  EXPECT_EQ(last.shown + last.landed, 0);
  Check("lip_axle_bail", steps, FullLine);
}

TEST_F(MoreRun, ARetryInPlaceAfterAnEarlierProgramRunReplaysTheStart) {
  // A whole program run in the same process first (over the kicker), then a
  // second one whose level is run again in place at frame 30: the second
  // start's frames repeat the first's. Blocks kept from the first program's
  // heap once had the retry's park load land under the frame's primitives.
  run.keys = [](int32_t f, CVesk*) { SetKey(kJumpKey, f >= 30 && f < 42); };
  Run(100);
  levelrun::Program second;
  int loops = 0;
  run = golden::Script{};
  run.keys = [&loops](int32_t f, CVesk*) {
    if (f == 0) loops++;
    if (f == 30 && loops == 1) EndCode = ENDCODE_TWEAKJUMP;
  };
  run.steps.clear();
  Keys_ResetForTest();
  FrontFrameCount = 0;
  EXPECT_EQ(second.Run(levelrun::Content{false, true, trgw::DemoParkTrg()}, 70), 0);
  const std::vector<Step>& steps = run.steps;
  EXPECT_EQ(loops, 2);
  ASSERT_GE(steps.size(), 62u);
  for (size_t i = 0; i < 30; i++) EXPECT_EQ(FullLine(steps[i]), FullLine(steps[31 + i])) << i;
}

}  // namespace
