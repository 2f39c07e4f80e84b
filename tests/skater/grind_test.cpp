// Grinds: taking a proposed rail, riding it to its end, bends, balance and
// the trick still running when the skater meets the rail.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/world/rail.h"
#include "game/world/trig.h"
#include "tests/skater/trick_fixture.h"
#include "tools/content/trg_writer.h"
#include "tools/content/trickset.h"

namespace {

using sktest::U;

class GrindTest : public sktest::TrickTest {
 protected:
  void SetUp() override {
    TrickTest::SetUp();
    LoadPark();
    ASSERT_TRUE(Load(trickset::Demo()));
  }
  void TearDown() override {
    Rail_DeleteAll();
    Trig_Free();
    TrickTest::TearDown();
  }
  // Rails 40 units over the floor through the given (x, z) points.
  void Rails(const std::vector<std::pair<int32_t, int32_t>>& points) {
    trgw::File f;
    f.Add(trgw::AutoexecNode(trgw::CommandList()));
    for (size_t i = 0; i < points.size(); i++) {
      std::vector<uint16_t> links;
      if (i + 1 < points.size()) links.push_back(uint16_t(i + 2));
      f.Add(trgw::RailNode(links, {points[i].first, -40, points[i].second}, {uint16_t(1), 0, 0, 0}));
    }
    const std::vector<uint8_t> bytes = f.Write();
    auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_TRUE(Trig_Install(block, static_cast<uint32_t>(bytes.size()), "test"));
    Rail_Init();
  }
  // A skater in the air just over the rail's start, moving along +z.
  CVesk* Jumper(int32_t x, int32_t z, int32_t speed) {
    CVesk* s = MakeSkater(x, z);
    s->mPad = &PadRecords[0];
    s->mTimeLimitEnd = 1 << 30;
    s->mPos = U(x, -50, z);
    s->mOldPos = U(x, -52, z - speed);
    s->mVel = CVector{0, 2 * 4096, speed * 4096};
    s->mForward = CVector{0, 0, 4096};
    s->ResetUpright();
    s->SetPhysicsState(PHYS_AIR);
    s->ResetTrickState();
    Hold(PAD_TRIANGLE, true);
    return s;
  }
  struct Ride {
    int firstRail = -1, leftRail = -1, landed = -1;
    int32_t railStartZ = 0, railEndZ = 0, railEndX = 0;
    bool offHeight = false;  // on the rail, not 25 units over it
  };
  // Steering against the lean when balance is set.
  Ride Run(CVesk* s, int frames, bool balance = false) {
    Ride r;
    int onRail = 0;
    for (int f = 0; f < frames; f++) {
      // Steering counts once the pad was centred on the rail.
      onRail = s->mPhysicsState == PHYS_RAIL ? onRail + 1 : 0;
      const bool steer = balance && onRail > 2;
      const bool leanLeft = s->mGrindBalance + 8 * s->mGrindBalanceRate < 0;
      Hold(PAD_RIGHT, steer && leanLeft);
      Hold(PAD_LEFT, steer && !leanLeft);
      Frame(s);
      if (s->mPhysicsState == PHYS_RAIL) {
        if (r.firstRail < 0) {
          r.firstRail = f;
          r.railStartZ = s->mPos.z;
        }
        r.railEndZ = s->mPos.z;
        r.railEndX = s->mPos.x;
        if (s->mPos.y != -65 * 4096) r.offHeight = true;
      } else if (r.firstRail >= 0 && r.leftRail < 0) {
        r.leftRail = f;
      }
      if (r.leftRail >= 0 && r.landed < 0 && s->mPhysicsState == PHYS_GROUND) r.landed = f;
    }
    return r;
  }
};

TEST_F(GrindTest, HoldingGrindOverARailGrindsItToItsEndAndLandsBeyond) {
  Rails({{0, -1000}, {0, 1000}});
  CVesk* s = Jumper(5, -950, 12);
  Utils_SeedRand(UTILS_LEVEL_SEED);
  Hold(PAD_TRIANGLE, true);
  const Ride r = Run(s, 400, true);
  ASSERT_GE(r.firstRail, 0) << "never locked onto the rail";
  ASSERT_GT(r.leftRail, r.firstRail);
  // Along the rail, 25 units over it, to its end (17 units a frame), then
  // into the air and down onto the floor.
  EXPECT_FALSE(r.offHeight);
  EXPECT_GT(r.railEndZ, (1000 - 17) * 4096);
  EXPECT_LE(r.railEndZ, 1000 * 4096);
  EXPECT_EQ(r.railEndX, 0);
  EXPECT_GT(r.landed, r.leftRail);
  EXPECT_EQ(s->mRailBailCount, 0);
  EXPECT_EQ(s->mBailing, 0);
}

TEST_F(GrindTest, UnsteeredTheLeanGrowsUntilTheSkaterFalls) {
  Rails({{0, -1000}, {0, 1000}});
  CVesk* s = Jumper(5, -950, 12);
  const Ride r = Run(s, 200);
  ASSERT_GE(r.firstRail, 0);
  ASSERT_GT(r.leftRail, r.firstRail);
  EXPECT_LT(r.railEndZ, 1000 * 4096);
  EXPECT_EQ(s->mRailBailCount, 1);
}

TEST_F(GrindTest, AFortyDegreeBendIsFollowedASixtyDegreeOneEndsTheGrind) {
  // From (0, -1000) to (0, 0), then 40 degrees right to (257, 306), then 60
  // more to (651, 237).
  Rails({{0, -1000}, {0, 0}, {257, 306}, {651, 237}});
  CVesk* s = Jumper(5, -950, 12);
  const Ride r = Run(s, 200, true);
  ASSERT_GE(r.firstRail, 0);
  ASSERT_GT(r.leftRail, r.firstRail);
  EXPECT_EQ(s->mRailBailCount, 0);
  // Left at the second bend, near (257, 306).
  EXPECT_GT(r.railEndX, 200 * 4096);
  EXPECT_LE(r.railEndX, 257 * 4096);
  EXPECT_LE(r.railEndZ, 306 * 4096);
}

TEST_F(GrindTest, ATrickNearItsEndGrindsWithinTheGraceFramesElseBails) {
  struct Case {
    int32_t grace;
    bool grinds;
  } cases[] = {{5, true}, {0, false}, {2, false}};
  for (const Case& c : cases) {
    Rails({{0, -1000}, {0, 1000}});
    CVesk* s = Jumper(5, -950, 12);
    // A trick whose script has not ended, 3 frames from its animation's end.
    s->mTrickInProgress = 1;
    s->mScriptEnded = 0;
    s->mAnimDir = 1;
    s->mAnimEnd = 20;
    s->mFrame = 17;
    s->mGrindGraceFrames = c.grace;
    s->mGrindBailType = 0;
    s->TryGrind();
    EXPECT_EQ(s->mOnRail == 1, c.grinds) << c.grace;
    EXPECT_EQ(s->mPhysicsState == PHYS_RAIL, c.grinds) << c.grace;
    EXPECT_EQ(s->mTrickBailCount, c.grinds ? 0 : 1) << c.grace;
    EXPECT_EQ(s->mBailing, c.grinds ? 0 : 1) << c.grace;
    delete s;
    Rail_DeleteAll();
    Trig_Free();
  }
}

TEST_F(GrindTest, TheSameRailAgainAddsFortyFramesAnotherTakesThemAway) {
  struct Case {
    int32_t last, timeBefore, timeAfter;
  } cases[] = {
      {1, 0, 40 << 12},            // the rail starting at node 1 again
      {7, 50 << 12, 10 << 12},     // another rail
      {7, 30 << 12, 0},            // never below 0
  };
  for (const Case& c : cases) {
    Rails({{0, -1000}, {0, 1000}});
    CVesk* s = Jumper(5, -950, 12);
    s->mLastGrindRail = c.last;
    s->mGrindTime = c.timeBefore;
    s->TryGrind();
    ASSERT_EQ(s->mOnRail, 1);
    EXPECT_EQ(s->mGrindTime, c.timeAfter) << c.last << " " << c.timeBefore;
    EXPECT_EQ(s->mLastGrindRail, 1);
    delete s;
    Rail_DeleteAll();
    Trig_Free();
  }
}

TEST_F(GrindTest, AGrindTrickIndexOutsideTheTableIsReportedAndStartsNothing) {
  CVesk* s = MakeSkater();
  for (int32_t n : {-1, 208, 500}) {
    sktest::Reports().clear();
    s->mScriptPtr = 0;
    s->StartGrindTrick(n);
    EXPECT_EQ(sktest::CountReports("Invalid grind Trick"), 1) << n;
    EXPECT_EQ(s->mScriptPtr, 0u) << n;
  }
}

TEST_F(GrindTest, ARailLinkedToATrickObjectNoItemCarriesIsReported) {
  trgw::File f;
  f.Add(trgw::AutoexecNode(trgw::CommandList()));
  f.Add(trgw::RailNode({2, 3}, {0, -40, -1000}, {uint16_t(1), 0, 0, 0}));
  f.Add(trgw::RailNode({}, {0, -40, 1000}, {uint16_t(1), 0, 0, 0}));
  f.Add(trgw::TrickObNode({}, 0x12345678u, trgw::CommandList()));
  const std::vector<uint8_t> bytes = f.Write();
  auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_TRUE(Trig_Install(block, static_cast<uint32_t>(bytes.size()), "test"));
  Rail_Init();
  CVesk* s = Jumper(5, -950, 12);
  sktest::Reports().clear();
  Frame(s);
  Frame(s);
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  EXPECT_GE(sktest::CountReports("RAIL at node 1 HAS INVALID CHECKSUM FOR TRICKOB"), 1);
  EXPECT_EQ(sktest::CountReports("not Raildef"), 0);
  EXPECT_EQ(s->mTrickItemCount, 0);
}

TEST_F(GrindTest, WithoutTheGrindButtonTheSkaterPassesOver) {
  Rails({{0, -1000}, {0, 1000}});
  CVesk* s = Jumper(5, -950, 12);
  Hold(PAD_TRIANGLE, false);
  const Ride r = Run(s, 120);
  EXPECT_LT(r.firstRail, 0);
}

}  // namespace
