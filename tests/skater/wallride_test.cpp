// Meeting a wall in the air: the wallride with the grind button at a good
// angle, the slam head-on, the bounce without the button, the 40 ticks
// between wallrides; and riding the wall until it ends.
#include "game/skater/cheats.h"
#include "tests/skater/skater_fixture.h"

namespace sktest {
namespace {

// A wall that allows wallrides, facing -z at z = 100, 300 units high.
ModelSpec RideWall() {
  ModelSpec m;
  m.Quad({-300, -300, 100}, {300, -300, 100}, {-300, -1, 100}, {300, -1, 100}, {0, 0, -4096}, SURF_WALL << 16);
  return m;
}

class WallrideTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    LoadPark({RideWall()});
    s = MakeSkater();
    FrameStepWhole = 1000;
  }
  void TearDown() override {
    Career_SetCheat(14, 0, 0);
    SkaterTest::TearDown();
  }
  // One air step from 20 units before the wall, moving (vx, 0, vz) units a
  // frame, facing along the travel.
  void FlyAt(int32_t vx, int32_t vz, bool grind) {
    s->mPhysicsState = PHYS_AIR;
    s->mPos = s->mOldPos = U(0, -150, 80);
    s->mVel = U(vx, 0, vz);
    s->mAccel = {0, 0, 0};
    s->mForward = {0, 0, -4096};
    s->mUp = {0, -4096, 0};
    s->mSide = {4096, 0, 0};
    s->LoadMatrix();
    s->mBailCount = 0;
    Hold(PAD_TRIANGLE, grind);
    s->TrackGrindButton();
    s->DoPhysicsInAir();
  }
  CVesk* s = nullptr;
};

TEST_F(WallrideTest, AGlancingMeetingWithGrindHeldRidesTheWall) {
  FlyAt(28, 28, true);
  EXPECT_EQ(s->mPhysicsState, PHYS_WALLRIDE);
  EXPECT_EQ(s->mWallrideTime, FrameStepWhole);
  // The body's up axis is the wall's normal; the velocity lies in the wall.
  EXPECT_NEAR(s->mUp.z, -4096, 2);
  EXPECT_NEAR(s->mVel.z, 0, 256);
  EXPECT_TRUE(s->mAnim == 35 || s->mAnim == 36);
}

TEST_F(WallrideTest, HeadOnWithGrindHeldSlamsAndWithoutBounces) {
  // Less than 30 degrees from the normal: a slam, back where it was.
  FlyAt(10, 40, true);
  EXPECT_EQ(s->mBailCount, 1);
  EXPECT_EQ(s->mPos.z, U(0, 0, 80).z);
  EXPECT_NE(s->mPhysicsState, PHYS_WALLRIDE);
  // Without the button (and 20 frames after it was let go): a bounce back
  // into the air.
  FrameStepWhole += 40;
  FlyAt(10, 40, false);
  EXPECT_EQ(s->mBailCount, 0);
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_LE(s->mVel.z, 0);
}

TEST_F(WallrideTest, ASecondWallrideWaitsFortyTicks) {
  struct Case {
    int32_t since;
    int32_t state;
  };
  for (const Case c : {Case{40, PHYS_AIR}, Case{41, PHYS_WALLRIDE}}) {
    s->mWallrideTime = FrameStepWhole - c.since;
    FlyAt(28, 28, true);
    EXPECT_EQ(s->mPhysicsState, c.state) << c.since;
  }
}

TEST_F(WallrideTest, AButtonReleasedUnderTwentyFramesAgoStillCounts) {
  struct Case {
    int32_t ticksAgo;
    int32_t state;
  };
  for (const Case c : {Case{38, PHYS_WALLRIDE}, Case{40, PHYS_AIR}}) {
    s->mWallrideTime = 0;
    s->mGrindReleaseTime = FrameStepWhole - c.ticksAgo;
    FlyAt(28, 28, false);
    EXPECT_EQ(s->mPhysicsState, c.state) << c.ticksAgo;
  }
}

TEST_F(WallrideTest, TheWallsEndDropsTheRiderWithTheDropAnimation) {
  FlyAt(28, 28, true);
  ASSERT_EQ(s->mPhysicsState, PHYS_WALLRIDE);
  // Past the wall's side edge at x 300.
  s->mPos = s->mOldPos = CVector{U(400, 0, 0).x, s->mPos.y, s->mPos.z};
  s->mAccel = {0, 0, 0};
  s->DoPhysicsOnWall();
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mAirborne, 1);
  EXPECT_EQ(s->mAnim, 27);
}

TEST_F(WallrideTest, WallGravityPullsDownTheWallHalvedOnTheMoon) {
  struct Case {
    int32_t moon, g;
  };
  for (const Case c : {Case{0, 9000}, Case{1, 4500}}) {
    Career_SetCheat(14, c.moon, 0);
    s->mWallrideTime = 0;
    FlyAt(28, 28, true);
    ASSERT_EQ(s->mPhysicsState, PHYS_WALLRIDE);
    // Standing still on the wall: the contact line is stretched to reach it.
    s->mVel = {0, 0, 0};
    s->mOldPos = s->mPos;
    s->mAccel = {0, 0, 0};
    s->DoPhysicsOnWall();
    EXPECT_EQ(s->mPhysicsState, PHYS_WALLRIDE);
    EXPECT_EQ(s->mSlopeForce.y, c.g) << c.moon;
  }
}

}  // namespace
}  // namespace sktest
