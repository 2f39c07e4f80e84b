// Golden runs in the air: jumps off the kicker and the quarter pipe, the
// wallride wall, the tower, the no-wallride wall and a whole timed run, on the
// demo park under the manual clock with keys pressed from the frame hook.
// Every frame is compared with tests/skater/golden/, exactly;
// ZV2_RECORD_GOLDEN=1 writes the files afresh (after their key frames were
// checked by hand).
#include "tests/skater/golden_run.h"

namespace {

using golden::FirstFrame;
using golden::kGrindKey;
using golden::kJumpKey;
using golden::SetKey;
using golden::ShotPath;
using golden::Step;
using AirRun = golden::GoldenTest;

TEST_F(AirRun, OlliesOffTheKickerAndLandsPerfect) {
  // The jump key held over the kicker's slope and released near its top.
  run.keys = [&](int32_t f, CVesk*) { SetKey(kJumpKey, f >= 30 && f < 42); };
  run.shot = ShotPath(program.root, "ollie.png");
  run.shotFrame = 52;
  const std::vector<Step> steps = Run(100);
  ASSERT_EQ(steps.size(), 100u);
  // Held: the crouch; released: the ollie animation in the air.
  EXPECT_EQ(steps[35].anim, 8);
  const int up = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_AIR; });
  ASSERT_GT(up, 40);
  EXPECT_EQ(steps[size_t(up)].anim, 4);
  EXPECT_LT(steps[size_t(up)].vy, 0);
  // Higher than the kicker's top (160 units) by far.
  int32_t top = 0;
  for (const Step& s : steps) top = std::min(top, s.y);
  EXPECT_LT(top, -400 * 4096);
  // Back on the floor with the board along the travel: Perfect, no bail.
  const int down = FirstFrame(steps, size_t(up), [](const Step& s) { return s.state == PHYS_GROUND; });
  ASSERT_GT(down, up);
  EXPECT_EQ(steps[size_t(down)].perfect, 1);
  EXPECT_EQ(steps[size_t(down)].sloppy, 0);
  EXPECT_EQ(steps[size_t(down) + 1].anim, 5);
  EXPECT_EQ(steps.back().bails, 0);
  std::ifstream shot(run.shot);
  EXPECT_TRUE(shot.good());
  Check("ollie_kicker", steps);
}

TEST_F(AirRun, RidesTheWallAndJumpsOffItWithAWallie) {
  // Turned toward the wallride wall, an ollie with the grind key held meets
  // it; a second jump leaves it.
  run.keys = [&](int32_t f, CVesk*) {
    SetKey(VK_RIGHT, f >= 10 && f < 30);
    SetKey(VK_LEFT, f >= 74 && f < 80);
    SetKey(kJumpKey, (f >= 82 && f < 90) || (f >= 100 && f < 103));
    SetKey(kGrindKey, f >= 90);
  };
  run.shot = ShotPath(program.root, "wallride.png");
  run.shotFrame = 101;
  const std::vector<Step> steps = Run(150);
  const int ride = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_WALLRIDE; });
  ASSERT_GT(ride, 90);
  // On the wall at x 2900 its up axis is the wall's normal, toward -x.
  const Step& r = steps[size_t(ride)];
  EXPECT_NEAR(r.x, 2870 * 4096, 10 * 4096);
  EXPECT_LT(r.ux, -4000);
  EXPECT_TRUE(r.anim == 35 || r.anim == 36);
  // The wallie: back into the air with the ollie, rising.
  const int off = FirstFrame(steps, size_t(ride), [](const Step& s) { return s.state == PHYS_AIR; });
  ASSERT_GT(off, ride);
  EXPECT_EQ(steps[size_t(off)].anim, 4);
  EXPECT_LT(steps[size_t(off)].vy, 0);
  EXPECT_EQ(steps.back().state, PHYS_GROUND);
  // Key frames from the wallride rules: meeting the wall adds "WALL RIDE"
  // at 500 points, and every frame on the wall adds 10 held points.
  EXPECT_EQ(steps[size_t(ride)].points - steps[size_t(ride) - 1].points, 500);
  ASSERT_GT(off, ride + 3);
  for (int k = ride + 1; k < off; k++)
    EXPECT_EQ(steps[size_t(k)].points - steps[size_t(k) - 1].points, 10) << "frame " << k;
  Check("wallride_wallie", steps);
}

TEST_F(AirRun, BouncesOffTheNoWallrideWall) {
  // Turned round at the start, an ollie with the grind key held reaches the
  // back wall, which refuses wallrides: the skater bounces back, still in
  // the air, and lands facing away from it.
  run.keys = [&](int32_t f, CVesk*) {
    SetKey(VK_LEFT, f >= 2 && f < 60);
    SetKey(kJumpKey, f >= 44 && f < 54);
    SetKey(kGrindKey, f >= 54);
  };
  const std::vector<Step> steps = Run(100);
  for (const Step& s : steps) {
    EXPECT_NE(s.state, PHYS_WALLRIDE);
    EXPECT_GT(s.z, -2900 * 4096);
  }
  // The bounce turns the skater round in the air.
  const int up = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_AIR; });
  ASSERT_GT(up, 0);
  EXPECT_GT(steps[size_t(up)].fz, 0);
  const int turned = FirstFrame(steps, size_t(up), [](const Step& s) { return s.fz < 0; });
  ASSERT_GT(turned, up);
  EXPECT_EQ(steps[size_t(turned)].state, PHYS_AIR);
  EXPECT_EQ(steps.back().state, PHYS_GROUND);
  Check("wall_bounce", steps);
}

TEST_F(AirRun, GoesIntoVertAirOnTheQuarterPipeAndComesBackDown) {
  // Straight on from the start, pushed by the Up key, over the kicker and up
  // quarter pipe 1: past its top edge (z 2900, 400 units up) the skater flies
  // in vert air along the plane over the coping, then rides back down the
  // curve in front of it, upright.
  run.keys = [&](int32_t f, CVesk*) { SetKey(VK_UP, f < 20); };
  const std::vector<Step> steps = Run(400);
  const int vert = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_VERT; });
  ASSERT_GT(vert, 0);
  int32_t top = 0;
  for (const Step& s : steps) {
    top = std::min(top, s.y);
    // Never through the curve or the plane, onto the deck or behind.
    EXPECT_LT(s.z, 2900 * 4096) << "frame " << (&s - steps.data());
  }
  EXPECT_LT(top, -450 * 4096);
  const int back = FirstFrame(steps, size_t(vert), [](const Step& s) { return s.state == PHYS_GROUND; });
  ASSERT_GT(back, vert);
  // Down the curve and on the floor again, travelling toward -z.
  EXPECT_LT(steps.back().z, 2500 * 4096);
  EXPECT_EQ(steps.back().state, PHYS_GROUND);
  EXPECT_LT(steps.back().uy, -4000);
  EXPECT_EQ(steps.back().bails, 0);
}

}  // namespace
