// The ground step: braking and the stop speed, the step probe, wall bumps,
// vert faces, and the manual balance.
#include <gtest/gtest.h>

#include "game/engine/utils.h"
#include "game/skater/career.h"
#include "tests/skater/skater_fixture.h"

namespace {

using sktest::ModelSpec;
using sktest::SkaterTest;
using sktest::U;

// A wall across the skater's path at z, facing it, flagged as a plain wall.
ModelSpec WallAt(int16_t z) {
  ModelSpec m;
  m.Quad({-300, -300, z}, {300, -300, z}, {-300, -1, z}, {300, -1, z}, {0, 0, -4096}, sktest::WALL);
  return m;
}

class GroundTest : public SkaterTest {
 protected:
  // Ready for one ground step: start and end positions equal.
  void Ready(CVesk* s) {
    s->mOldPos = s->mPos;
    s->mPostFrigPos = s->mPos;
  }
};

TEST_F(GroundTest, StopSpeedFollowsTheSlope) {
  // (4096 - 2000) x 0x1800 / 208, above the flat ground's 0xA000.
  EXPECT_EQ(Physics_StopSpeed({0, -2000, 3574}), 61912);
  EXPECT_EQ(Physics_StopSpeed({0, -4096, 0}), 0xA000);
  EXPECT_EQ(Physics_StopSpeed({0, 0, -4096}), (4096 - 768) * 0x1800 / 208);
}

TEST_F(GroundTest, BrakingStopsOnTheFlatAndOnlySlowsOnASlope) {
  LoadPark();
  CVesk* s = MakeSkater();
  Hold(PAD_DOWN, true);
  // Flat: at the stop speed the skater stops.
  s->mGroundHitNormal = {0, -4096, 0};
  s->mVel = {0, 0, 0xA000};
  s->DoBraking();
  EXPECT_EQ(s->mPhysicsState, PHYS_STOPPED);
  EXPECT_EQ(s->mVel.z, 0);
  // Held in state 7 it stays; released it rolls again.
  s->DoBraking();
  EXPECT_EQ(s->mPhysicsState, PHYS_STOPPED);
  Hold(PAD_DOWN, false);
  s->DoBraking();
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);

  // Slope of n.y = -2000: 0xA000 is below its stop speed, so nothing changes.
  Hold(PAD_DOWN, true);
  s->mBrakeMode = 0;
  s->mGroundHitNormal = {0, -2000, 3574};
  s->mVel = {0, 0, 0xA000};
  s->DoBraking();
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
  EXPECT_EQ(s->mVel.z, 0xA000);
  // Faster than it, the skater loses a sixteenth a frame.
  s->mVel = {0, 0, 0x20000};
  s->DoBraking();
  EXPECT_EQ(s->mVel.z, 0x20000 - 0x20000 / 16);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
}

TEST_F(GroundTest, BrakeAnimationSlidesThenReturns) {
  LoadPark();
  CVesk* s = MakeSkater();
  Hold(PAD_DOWN, true);
  s->mGroundHitNormal = {0, -4096, 0};
  s->mVel = {0, 0, 0x20000};
  s->DoBraking();
  EXPECT_EQ(s->mAnim, 49);
  EXPECT_EQ(s->mBrakeMode, 5);
  EXPECT_EQ(s->mPushCooldown, 2);
  // Released: the slide plays backwards.
  Hold(PAD_DOWN, false);
  s->DoBraking();
  EXPECT_EQ(s->mBrakeMode, 6);
  EXPECT_EQ(s->mAnimDir, -1);
  // An illegal mode is reported.
  s->mBrakeMode = 9;
  s->DoBraking();
  EXPECT_EQ(sktest::CountReports("Illegal Brake mode 9"), 1);
}

TEST_F(GroundTest, ShortStepProbesThirtyUnitsAndAHundredWhileBailing) {
  struct Case {
    int16_t wallZ;
    int32_t bailing;
    bool blocked;
  } cases[] = {{20, 0, true}, {40, 0, false}, {50, 1, true}, {110, 1, false}};
  for (const Case& c : cases) {
    coltest::ResetCollisionWorld();
    SpoolRegions[sktest::SKATER_REGION].animations = table_.data();
    LoadPark({WallAt(c.wallZ)});
    CVesk* s = MakeSkater();
    Ready(s);
    s->mBailing = c.bailing;
    s->mVel = {0, 0, 4096};  // one unit a frame toward the wall
    s->DoPhysicsOnGround();
    EXPECT_EQ(s->mPos.z, c.blocked ? 0 : 4096) << c.wallZ << " " << c.bailing;
    delete s;
  }
}

TEST_F(GroundTest, HeadOnBumpNeedsMoreThanFortyFiveDegrees) {
  LoadPark({WallAt(20)});
  // The wall's normal as the collision reports it; the skater's forward axis
  // is then turned so that n . mForward is exactly 2896 (45 degrees), or more.
  CollisionLine l{};
  l.start = U(0, -30, 0);
  l.end = U(0, -30, 30);
  M3dColij_SetupLine(&l);
  M3dZone_Collide(&l, 1);
  ASSERT_NE(l.hitItem, nullptr);
  const CVector n{l.hitNormal.x, l.hitNormal.y, l.hitNormal.z};
  auto forwardFor = [&](int32_t dot) {
    for (int32_t fz = -2800; fz > -4096; fz--) {
      const int32_t fx = -Math_SqrtInt(4096 * 4096 - fz * fz);
      const CVector f{fx, 0, fz};
      if (Vector_Dot12(&f.x, &n.x) == dot) return f;
    }
    return CVector{0, 0, 0};
  };
  struct Case {
    int32_t dot;
    bool bump;
  } cases[] = {{2896, false}, {2897, true}, {3500, true}};
  for (const Case& c : cases) {
    const CVector f = forwardFor(c.dot);
    ASSERT_NE(f.z, 0) << c.dot;
    CVesk* s = MakeSkater();
    s->mForward = f;
    s->mUp = {0, -4096, 0};
    s->mSide = {int32_t((int64_t(f.y) * s->mUp.z - int64_t(f.z) * s->mUp.y) >> 12), 0,
                int32_t((int64_t(f.x) * s->mUp.y - int64_t(f.y) * s->mUp.x) >> 12)};
    s->LoadMatrix();
    Ready(s);
    s->mVel = {0, 0, 4096};
    s->DoPhysicsOnGround();
    EXPECT_EQ(s->mAnim == 12, c.bump) << c.dot;
    EXPECT_EQ(s->mWallBumpTimer, 2);
    EXPECT_EQ(s->mPos.z, 0);
    delete s;
  }
}

// A vertical face at x = 100 facing -x, flagged vert; the skater rides up it
// in state 2, 30 units off it.
class VertTest : public GroundTest {
 protected:
  void SetUp() override {
    GroundTest::SetUp();
    ModelSpec face;
    face.Quad({100, -600, -300}, {100, -600, 300}, {100, -1, -300}, {100, -1, 300}, {-4096, 0, 0}, sktest::VERT);
    LoadPark({face});
    s_ = MakeSkater();
    s_->mPos = U(70, -300, 0);
    s_->mUp = {-4096, 0, 0};
    s_->mForward = {0, 4096, 0};  // faces -mForward: up the face
    s_->mSide = Phys_CrossForTest(s_->mForward, s_->mUp);
    s_->LoadMatrix();
    s_->mGroundNormal = {-4096, 0, 0};
    s_->mSmoothedNormal = {-4096, 0, 0};
    s_->mPhysicsState = PHYS_VERT;
    s_->mVel = {0, -4096, 0};
    Ready(s_);
  }
  static CVector Phys_CrossForTest(const CVector& a, const CVector& b) {
    return CVector{int32_t((int64_t(a.y) * b.z - int64_t(a.z) * b.y) >> 12),
                   int32_t((int64_t(a.z) * b.x - int64_t(a.x) * b.z) >> 12),
                   int32_t((int64_t(a.x) * b.y - int64_t(a.y) * b.x) >> 12)};
  }
  CVesk* s_ = nullptr;
};

TEST_F(VertTest, TiltPastMinus1024LeavesTheFace) {
  // Moving along the face: the angle to the normal is a quarter turn.
  const int32_t a = Utils_AcosAngle(0) - 1023;
  s_->mVertTilt = -1024 - a;
  s_->DoPhysicsOnGround();
  EXPECT_EQ(s_->mVertTilt, -1024);
  EXPECT_EQ(s_->mPhysicsState, PHYS_VERT);

  Ready(s_);
  s_->mVel = {0, -4096, 0};
  s_->mVertTilt = -1025 - a;
  s_->DoPhysicsOnGround();
  EXPECT_EQ(s_->mVertTilt, -1025);
  EXPECT_EQ(s_->mPhysicsState, PHYS_AIR);
}

// A 45-degree slope rising along +z, flagged vert, as the face of a quarter
// pipe is; the skater climbs it 30 units off the face.
class VertEntryTest : public GroundTest {
 protected:
  void SetUp() override {
    GroundTest::SetUp();
    std::vector<ModelSpec> m(1);
    m[0].Quad({-300, 300, -300}, {300, 300, -300}, {-300, -300, 300}, {300, -300, 300}, {0, -2896, -2896},
              sktest::VERT);
    env_.Load(m, {sktest::ItemSpec{0, CVector{0, 0, 0}}}, {{0}}, -4000, -4000, 4000, 4000, 1, 1);
    s_ = MakeSkater();
    s_->mUp = {0, -2896, -2896};
    s_->mForward = {0, 2896, -2896};  // faces -mForward: up the slope
    s_->mSide = {-4096, 0, 0};
    s_->LoadMatrix();
    s_->mGroundNormal = {0, -2896, -2896};
    s_->mPos = {0, -2896 * 30, -2896 * 30};
    s_->mVel = {0, -2896 * 8, 2896 * 8};
    Ready(s_);
    FrameStepWhole = 100;
  }
  CVesk* s_ = nullptr;
};

TEST_F(VertEntryTest, UpHeldFiveUnitsLaunches) {
  s_->mPushHoldTime = 95;  // held for 5 clock units
  s_->DoPhysicsOnGround();
  EXPECT_EQ(s_->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s_->mAnim, 14);
  EXPECT_EQ(s_->mAirborne, 1);
}

TEST_F(VertEntryTest, UpHeldFourUnitsEntersVert) {
  s_->mPushHoldTime = 96;
  s_->DoPhysicsOnGround();
  EXPECT_EQ(s_->mPhysicsState, PHYS_VERT);
  EXPECT_EQ(s_->mAnim, 14);
}

TEST_F(VertEntryTest, NoUpEntersVertAndCountsAnAirEntry) {
  s_->mPushHoldTime = 0;
  s_->DoPhysicsOnGround();
  EXPECT_EQ(s_->mPhysicsState, PHYS_VERT);
  EXPECT_EQ(s_->mAirCount, 1);
}

class ManualTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    s_ = MakeSkater();
    for (int8_t& v : Progress()->mStats) v = 0;  // M = 0
    s_->mInManual = 1;
  }
  void TearDown() override {
    Career.mCheats[5].mValue = 0;
    SkaterTest::TearDown();
  }
  CVesk* s_ = nullptr;
};

TEST_F(ManualTest, TiltGrowsWithItselfAndTheRandomPushIsBounded) {
  ASSERT_EQ(s_->GetStat(STAT_MANUALS), 0);
  // M = 0: 100 / 28 = 3, x 30 (or 31) = 90, / 20 = 4; the rate adds nothing.
  for (int i = 0; i < 50; i++) {
    s_->mInManual = 1;
    s_->mManualTilt = 100;
    s_->mManualTiltRate = 0;
    s_->mManualTime = 0;
    s_->DoManualBalance();
    EXPECT_EQ(s_->mManualTilt, 104);
    EXPECT_GE(s_->mManualTiltRate, -40);
    EXPECT_LE(s_->mManualTiltRate, 39);
  }
}

TEST_F(ManualTest, NoControlUntilUpAndDownAreReleased) {
  // The tilt is set back each frame so the manual never ends here.
  s_->mManualReleased = 0;
  s_->mManualTiltRate = 1000;
  Hold(PAD_UP, true);
  s_->DoManualBalance();
  EXPECT_GE(s_->mManualTiltRate, 998);
  EXPECT_LE(s_->mManualTiltRate, 1001);
  EXPECT_EQ(s_->mManualReleased, 0);
  Hold(PAD_UP, false);
  s_->mManualTilt = 0;
  s_->DoManualBalance();
  EXPECT_EQ(s_->mManualReleased, 1);
  const int32_t r = s_->mManualTiltRate;
  Hold(PAD_UP, true);
  s_->mManualTilt = 0;
  s_->DoManualBalance();
  EXPECT_EQ(s_->mManualTiltRate, r - 20);
  Hold(PAD_UP, false);
  Hold(PAD_DOWN, true);
  s_->mManualTilt = 0;
  s_->DoManualBalance();
  EXPECT_EQ(s_->mManualTiltRate, r);
}

TEST_F(ManualTest, TippingOneWayBailsTheOtherLands) {
  struct Case {
    int32_t type, tilt;
    bool bail;
  } cases[] = {{1, 4001, true}, {1, -4001, false}, {2, -4001, true}, {2, 4001, false}};
  for (const Case& c : cases) {
    s_->mInManual = c.type;
    s_->mManualTilt = c.tilt;
    s_->mManualTiltRate = 0;
    s_->mManualTime = 0;
    const int32_t bails = s_->mBailCount, landed = s_->mManualCount;
    s_->DoManualBalance();
    EXPECT_EQ(s_->mInManual, 0);
    EXPECT_EQ(s_->mManualTilt, 0);
    EXPECT_EQ(s_->mBailCount - bails, c.bail ? 1 : 0) << c.type << " " << c.tilt;
    EXPECT_EQ(s_->mManualCount - landed, c.bail ? 0 : 1) << c.type << " " << c.tilt;
    if (!c.bail) {
      EXPECT_EQ(s_->mAnim, 5);
    }
  }
}

TEST_F(ManualTest, PerfectBalanceHoldsTheTiltAtZero) {
  Career.mCheats[5].mValue = 1;
  s_->mManualTilt = 3000;
  s_->mManualTiltRate = 300;
  Hold(PAD_DOWN, true);
  s_->mManualReleased = 1;
  s_->DoManualBalance();
  EXPECT_EQ(s_->mManualTilt, 0);
  EXPECT_EQ(s_->mInManual, 1);
}

TEST_F(ManualTest, EndManualOutsideAManualLandsNothing) {
  s_->mInManual = 0;
  const int32_t landed = s_->mManualCount;
  s_->EndManual();
  EXPECT_EQ(s_->mManualCount, landed);
}

TEST_F(SkaterTest, PingPongRateAboveSixtyDividesByOne) {
  FrameStepWhole = 7;
  EXPECT_EQ(Physics_PingPong(0, 10, 120), 7);
  FrameStepWhole = 13;
  EXPECT_EQ(Physics_PingPong(0, 10, 120), 7);  // 13 mod 20 = 13: 20 - 13
  FrameStepWhole = 60;
  EXPECT_EQ(Physics_PingPong(0, 10, 30), 10);  // 60 / 2 = 30 mod 20 = 10
}

}  // namespace

namespace {

// Rough terrain throws six sparks of its colour at a skater going faster
// than 16 units a frame; other terrain and slower skaters throw none.
TEST_F(GroundTest, RoughTerrainThrowsSixSparksOfItsColour) {
  struct Case {
    int32_t terrain, speed;
    int32_t sparks;
    uint32_t colour;  // red, green, blue bytes
  } cases[] = {
      {5, 20, 6, 2u | 160u << 8 | 32u << 16},
      {6, 20, 6, 160u | 160u << 8 | 160u << 16},
      {3, 20, 6, 128u | 64u << 8 | 32u << 16},
      {1, 20, 0, 0},
      {5, 16, 0, 0},
  };
  for (const Case& c : cases) {
    CVesk* s = MakeSkater();
    s->mPhysicsState = PHYS_GROUND;
    s->mTerrain = c.terrain;
    s->mVel = CVector{0, 0, c.speed * 4096};
    const int32_t before = LiveBitCount;
    s->TerrainEffects();
    EXPECT_EQ(LiveBitCount - before, c.sparks) << c.terrain << " at " << c.speed;
    for (CBit* b = PixelList; b != nullptr; b = b->mNext) {
      auto* p = static_cast<CSpark*>(b);
      EXPECT_EQ(p->mTileColour & 0xFFFFFF, c.colour) << c.terrain;
      EXPECT_EQ(p->mTileColour >> 24 & 0xFD, 0x68u);  // one-pixel tiles
      EXPECT_EQ(p->mSparkFade[0] | p->mSparkFade[1] | p->mSparkFade[2], 0);
      EXPECT_EQ(p->mAccel.y, (c.speed * 4096) >> 16);
    }
    Bit_DeleteTransient();
    TearDown();
    SetUp();
  }
  // At the particle ceiling nothing is thrown.
  CVesk* s = MakeSkater();
  s->mTerrain = 5;
  s->mVel = CVector{0, 0, 20 * 4096};
  const int32_t shift = BIT_BURST_CEILING - LiveBitCount;
  LiveBitCount += shift;
  s->TerrainEffects();
  const int32_t made = LiveBitCount - BIT_BURST_CEILING;
  LiveBitCount -= shift;
  EXPECT_EQ(made, 0);
}

}  // namespace
