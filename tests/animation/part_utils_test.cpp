// A part's angles and a point of a part in the world, on the posed two-part
// demo model: frame f swings the arm (part 1) about z by 64 f (out to frame 8
// and back) and moves it to (30 + 6 f, -10 + 2 f) sixteenths of a unit.
#include "game/engine/m3d.h"
#include "pc/matrix.h"
#include "tests/animation/anim_fixture.h"

class PartUtils : public AnimFixture {
 protected:
  void SetUp() override {
    AnimFixture::SetUp();
    raw = Load("animdemo", animw::DemoRawFile());
    ASSERT_GE(raw, 0);
  }
  int32_t raw = -1;
};

TEST_F(PartUtils, PartAnglesAreTheObjectsTimesThePartsTimesTheReference) {
  for (int16_t frame : {0, 2, 5, 8, 12}) {
    int16_t angle, x, y;
    animw::DemoArm(uint32_t(frame), &angle, &x, &y);
    CSuper* s = NewSuper(raw, 0, frame);
    M3d_BuildObjectMatrix(s);  // angles 0: the identity
    int16_t out[3] = {1, 1, 1};
    M3dUtils_GetPartAngles(s, 1, out, nullptr);
    EXPECT_EQ(out[0], 0) << frame;
    EXPECT_EQ(out[1], 0) << frame;
    EXPECT_NEAR(out[2], angle, 1) << frame;
    M3dUtils_GetPartAngles(s, 0, out, nullptr);
    EXPECT_EQ(out[2], 0) << frame;

    // A heading on the object and a reference that turns the same way about z:
    // the heading stays and the roll adds up.
    s->mAngles = {0, 512, 0};
    M3d_BuildObjectMatrix(s);
    const int16_t reference[3] = {0, 0, 100};
    M3dUtils_GetPartAngles(s, 1, out, reference);
    // Three rotations in 4.12 and the arc tangents: a few steps of 4096.
    EXPECT_NEAR(out[0], 0, 8) << frame;
    EXPECT_NEAR(out[1], 512, 8) << frame;
    EXPECT_NEAR(out[2], angle + 100, 8) << frame;
  }

  // Checks report and give zero angles.
  CSuper* s = NewSuper(raw, 0, 0);
  int16_t out[3] = {7, 7, 7};
  M3dUtils_GetPartAngles(s, 2, out, nullptr);
  EXPECT_TRUE(Saw("Bad part number sent to M3dUtils_GetPartAngles"));
  EXPECT_EQ(out[0] | out[1] | out[2], 0);
  M3dUtils_GetPartAngles(nullptr, 0, out, nullptr);
  EXPECT_TRUE(Saw("NULL pSuper sent to M3dUtils_GetPartAngles"));
}

// The point goes through the part's pose, then the object's rotation with its
// position words as they stand.
TEST_F(PartUtils, PartPointGoesThroughThePoseAndTheObject) {
  for (int16_t frame : {0, 4, 8, 11}) {
    int16_t angle, x, y;
    animw::DemoArm(uint32_t(frame), &angle, &x, &y);
    const animw::Transform arm = animw::RotZ(angle, x, y, 0);
    CSuper* s = NewSuper(raw, 0, frame);
    s->mPos = {300, -200, 100};
    // The unit x vector (4.12) picks the first column of the arm's rotation.
    // The object's rotation from zero angles is the identity to within the
    // 4.12 rounding of its cosines (4094 / 4096).
    int32_t p[3] = {4096, 0, 0};
    M3dUtils_PartPointToWorld(p, s, 1);
    EXPECT_NEAR(p[0], arm.m[0] + x + 300, 4) << frame;
    EXPECT_NEAR(p[1], arm.m[3] + y - 200, 4) << frame;
    EXPECT_EQ(p[2], 100) << frame;

    // The object turned half a turn about y: x and z change sign.
    s->mAngles = {0, 2048, 0};
    int32_t q[3] = {0, 0, 0};
    M3dUtils_PartPointToWorld(q, s, 1);
    EXPECT_NEAR(q[0], -x + 300, 4) << frame;
    EXPECT_NEAR(q[1], y - 200, 4) << frame;
    EXPECT_NEAR(q[2], 100, 4) << frame;
  }
}
