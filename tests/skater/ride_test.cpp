// Whole frames of the skater on the flat park: pushing toward the caps,
// turning, braking to a stop, bumping a wall.
#include <gtest/gtest.h>

#include "tests/skater/skater_fixture.h"

namespace {

using sktest::ModelSpec;
using sktest::SkaterTest;
using sktest::U;

class RideTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    for (int8_t& v : Progress()->mStats) v = 5;
  }
};

TEST_F(RideTest, AutokickPushesTowardItsCap) {
  Settings.mPlayers[0].mAutokick = 1;
  LoadPark();
  CVesk* s = MakeSkater(0, -2500);
  const int32_t S = s->GetStat(STAT_SPEED);
  const int32_t cap = (S + 170) * 0x2D000 / 280;
  int32_t pushes = 0, best = 0;
  for (int f = 0; f < 150; f++) {
    Frame(s);
    if (s->mAnim == 1 && s->mFrame == 0) pushes++;
    best = std::max(best, Speed(s));
    ASSERT_EQ(s->mPhysicsState, PHYS_GROUND) << f;
    // Hit points come in whole units: the feet stay within two of 30 above the floor.
    ASSERT_NEAR(s->mPos.y, -30 * 4096, 2 * 4096) << f;
  }
  // One push off; above half the cap Autokick pushes no more and the gentle
  // push of the ride holds the speed up to the cap.
  EXPECT_EQ(pushes, 1);
  EXPECT_GT(best, cap * 3 / 4);
  EXPECT_LE(best, cap + 4096);
  EXPECT_GT(s->mPos.z, -2500 * 4096);  // rolled along +z
  EXPECT_EQ(s->mPos.x, 0);
}

TEST_F(RideTest, PushButtonReachesTheHigherCap) {
  LoadPark();
  CVesk* s = MakeSkater(0, -2500);
  const int32_t S = s->GetStat(STAT_SPEED);
  Hold(PAD_SQUARE, true);
  int32_t best = 0;
  for (int f = 0; f < 150; f++) {
    Hold(PAD_SQUARE, true);
    Frame(s);
    best = std::max(best, Speed(s));
  }
  EXPECT_GT(best, (S + 170) * 0x2D000 / 280);
  EXPECT_LE(best, (S + 220) * 0x2D000 / 280 + 8 * 4096);
}

TEST_F(RideTest, TurnsBothWaysAndBrakesToAStop) {
  Settings.mPlayers[0].mAutokick = 1;
  LoadPark();
  CVesk* s = MakeSkater(0, -2000);
  for (int f = 0; f < 60; f++) Frame(s);
  const int32_t z0 = s->mForward.z;
  Hold(PAD_LEFT, true);
  for (int f = 0; f < 10; f++) Frame(s);
  Hold(PAD_LEFT, false);
  EXPECT_NE(s->mForward.x, 0);
  const int32_t leftX = s->mForward.x;
  EXPECT_TRUE(s->mAnim == 6 || s->mAnim == 7 || s->mAnim == 0);
  for (int f = 0; f < 10; f++) Frame(s);
  Hold(PAD_RIGHT, true);
  for (int f = 0; f < 20; f++) Frame(s);
  Hold(PAD_RIGHT, false);
  EXPECT_TRUE((s->mForward.x > 0) != (leftX > 0)) << leftX << " " << s->mForward.x;
  (void)z0;
  Hold(PAD_DOWN, true);
  int f = 0;
  for (; f < 120 && s->mPhysicsState != PHYS_STOPPED; f++) Frame(s);
  EXPECT_EQ(s->mPhysicsState, PHYS_STOPPED);
  EXPECT_EQ(Speed(s), 0);
  Frame(s);
  EXPECT_EQ(s->mPhysicsState, PHYS_STOPPED);
  Hold(PAD_DOWN, false);
  Frame(s);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
}

TEST_F(RideTest, HeadOnWallBumpsAndTurnsAway) {
  Settings.mPlayers[0].mAutokick = 1;
  ModelSpec wall;
  wall.Quad({-1000, -300, 0}, {1000, -300, 0}, {-1000, -1, 0}, {1000, -1, 0}, {0, 0, -4096}, sktest::WALL);
  LoadPark({wall});
  CVesk* s = MakeSkater(0, -400);
  bool bumped = false;
  for (int f = 0; f < 200 && !bumped; f++) {
    Frame(s);
    bumped = s->mAnim == 12;
    ASSERT_LT(s->mPos.z, 0) << f;
  }
  EXPECT_TRUE(bumped);
  for (int f = 0; f < 60; f++) {
    Frame(s);
    ASSERT_LT(s->mPos.z, 0) << f;
  }
}

}  // namespace
