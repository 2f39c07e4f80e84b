// The skater lit by the ground: brightness to light, the step toward it, the
// tints by level and the tinted copy of the level light; the line helpers.
#include "tests/skater/skater_fixture.h"

namespace sktest {
namespace {

class LightTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    LoadPark();
    s = MakeSkater();
  }
  // Lights the skater from a flat face of grey level g.
  void LightFrom(uint8_t g) {
    uint8_t face[32] = {};
    face[8] = face[9] = face[10] = g;
    CollisionLine l{};
    l.hitFace = face;
    s->UpdateGroundLight(&l);
  }
  CVesk* s = nullptr;
};

TEST_F(LightTest, MidGreyGroundIsNeutral) {
  LightFrom(128);
  EXPECT_EQ(s->mLight[0], 256);
  for (int c = 0; c < 3; c++) EXPECT_EQ(s->mTint[c], 256);
  EXPECT_EQ(s->mAmbientTint, 256);
}

TEST_F(LightTest, BrightGroundRaisesTheLightFortyAFrameToTwiceItsBrightness) {
  const int32_t expect[] = {296, 336, 376, 400, 400};
  for (int32_t e : expect) {
    LightFrom(200);
    EXPECT_EQ(s->mLight[0], e);
  }
  // Level 0's tints: red 75 %, green 60 %, blue 100 %, ambient 10 % of the
  // step above neutral.
  EXPECT_EQ(s->mTint[0], 75 * 144 / 100 + 256);
  EXPECT_EQ(s->mTint[1], 60 * 144 / 100 + 256);
  EXPECT_EQ(s->mTint[2], 400);
  EXPECT_EQ(s->mAmbientTint, 10 * 144 / 100 + 256);
  // The tinted copy: each column's colours scaled by its channel's tint.
  const LightRecord* src = Mech_LevelLight(0);
  EXPECT_EQ(s->mLightRecord.colours[2], src->colours[2] * 400 / 256);
  EXPECT_EQ(s->mLightRecord.colours[0], src->colours[0] * s->mTint[0] / 256);
}

TEST_F(LightTest, VertNeverDarkensBelowNeutral) {
  s->mPhysicsState = PHYS_VERT;
  LightFrom(20);
  EXPECT_EQ(s->mLightTarget[0], 256);
  s->mPhysicsState = PHYS_GROUND;
  LightFrom(20);
  EXPECT_EQ(s->mLightTarget[0], 40);
  EXPECT_EQ(s->mLight[0], 216);
}

TEST_F(LightTest, CustomParksAndLevelsWithoutARowTintEveryChannelAlike) {
  for (int32_t level : {10, 12}) {
    LevelIndex = level;
    s->mLight[0] = 256;
    LightFrom(200);
    for (int c = 0; c < 3; c++) EXPECT_EQ(s->mTint[c], 296) << level;
    EXPECT_EQ(s->mAmbientTint, 40 * 25 / 100 + 256) << level;
  }
  LevelIndex = 0;
}

TEST(LineHelpers, DistanceAndIntersection) {
  EXPECT_EQ(Mech_PointLineDistance(0, 5, -10, 0, 10, 0), -5);
  EXPECT_EQ(Mech_PointLineDistance(0, -5, -10, 0, 10, 0), 5);
  // Coincident end points (a degenerate face): no side at all.
  EXPECT_EQ(Mech_PointLineDistance(3, 4, 7, 7, 7, 7), 0);
  int32_t x, y, num, den;
  Mech_IntersectLines(0, 0, 10, 10, 0, 10, 10, 0, &x, &y, &num, &den);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(2 * num, den);
  Mech_IntersectLines(0, 0, 10, 0, 0, 5, 10, 5, &x, &y, &num, &den);  // parallel
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(den, 1);
  EXPECT_EQ(Mech_StepToward(100, 130, 40), 130);
  EXPECT_EQ(Mech_StepToward(100, 200, 40), 140);
  EXPECT_EQ(Mech_StepToward(100, 0, 40), 60);
}

}  // namespace
}  // namespace sktest
