// The skater's dust emitter and its water splash.
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/baddy.h"
#include "game/world/dust.h"
#include "game/world/effects.h"
#include "game/world/lines.h"
#include "tests/effects/effects_fixture.h"
#include "tests/skater/skater_fixture.h"

namespace {

using fxtest::Count;
using sktest::U;

// Runs the dust emitter and the skater's own water and grind effects on a skater rebuilt at 100,
// 200 for each test. A test starts an emitter or sets a water height, steps the updates by hand,
// then reads the emitter's fields and the global bit lists. The sound recorder goes in after the
// base setup and comes out before the base teardown.
class DustTest : public sktest::SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    // The splash test compares the whole list of played sounds, so entries left by an earlier test
    // would fail it.
    fxtest::Played().clear();
    SFX_SetSoundCalls(&fxtest::kRecorder);
    skater = MakeSkater(100, 200);
  }
  void TearDown() override {
    SFX_SetSoundCalls(nullptr);
    SkaterTest::TearDown();
  }
  // Updates until no clouds are left to release; returns the frames taken.
  int Release(Dust& d) {
    int frames = 0;
    // The limit of 100 turns an emitter that never runs out into a wrong frame count instead of a
    // hang.
    while (d.mCloudsLeft > 0 && frames < 100) {
      d.Update(skater);
      ++frames;
    }
    return frames;
  }
  CVesk* skater = nullptr;
};

TEST_F(DustTest, EachTerrainReleasesItsCountOfCloudsOneAFrame) {
  struct Case {
    int32_t type, terrain, clouds;
  };
  // The same terrain gives different counts by type: on 6 a landing releases 12 clouds, but a bail
  // or a brake none.
  for (const Case& c : {Case{DUST_LAND, 6, 12}, Case{DUST_LAND, 3, 8}, Case{DUST_LAND, 14, 8}, Case{DUST_LAND, 0, 0},
                        Case{DUST_LAND, 5, 0}, Case{DUST_BAIL, 3, 10}, Case{DUST_BAIL, 5, 10}, Case{DUST_BAIL, 13, 10},
                        Case{DUST_BAIL, 6, 0}, Case{DUST_BRAKE, 8, 6}, Case{DUST_BRAKE, 14, 10},
                        Case{DUST_BRAKE, 6, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.type << " on " << c.terrain);
    Dust d;
    skater->mTerrain = c.terrain;
    d.Start(c.terrain, c.type);
    EXPECT_EQ(d.mCloudsLeft, c.clouds);
    for (int f = 1; f <= c.clouds; ++f) {
      d.Update(skater);
      EXPECT_EQ(d.mCount, f);
    }
    // One update past the count must neither release another cloud nor remove one. For the rows of
    // zero it is the only update.
    d.Update(skater);
    EXPECT_EQ(d.mCount, c.clouds);
  }
  // Each emitter leaves scope at the end of its pass, so an empty list shows that its clouds went
  // with it.
  EXPECT_EQ(Count(FlatBitList), 0);
}

TEST_F(DustTest, AThirteenthCloudReplacesTheDarkestNotTheOldest) {
  Dust d;
  CFlatBit* clouds[12];
  for (int i = 0; i < 12; ++i) {
    clouds[i] = new CFlatBit;
    // Cloud 7 gets grey 10 and the others 100 to 111, so the darkest is neither the first nor the
    // last inserted. Replacement by age would take slot 0 instead.
    clouds[i]->SetGrey(uint8_t(i == 7 ? 10 : 100 + i));
    d.InsertCloud(clouds[i]);
  }
  EXPECT_EQ(d.mCount, 12);
  auto* extra = new CFlatBit;
  extra->SetGrey(200);
  d.InsertCloud(extra);
  EXPECT_EQ(d.mCount, 12);
  EXPECT_EQ(d.mClouds[7], extra);
  EXPECT_EQ(d.mClouds[0], clouds[0]);
  // Still 12 bits in the list: the replaced cloud was deleted, not just dropped from the array.
  EXPECT_EQ(Count(FlatBitList), 12);
}

TEST_F(DustTest, ANewStartRestartsTheCount) {
  Dust d;
  d.Start(6, DUST_LAND);
  for (int i = 0; i < 3; ++i) d.Update(skater);
  EXPECT_EQ(d.mCloudsLeft, 9);
  d.Start(3, DUST_BRAKE);
  // The new count replaces the 9 clouds still owed instead of adding to them. The three already
  // released stay, so mCount remains 3.
  EXPECT_EQ(d.mCloudsLeft, 10);
  EXPECT_EQ(d.mType, DUST_BRAKE);
  EXPECT_EQ(d.mCount, 3);
  d.Start(0, DUST_LAND);
  EXPECT_EQ(d.mCloudsLeft, 0);
}

TEST_F(DustTest, GrowthStopsAtFiveHundredTwelve) {
  struct Case {
    int32_t terrain, start;
  };
  // A cloud starting at 256 grows until it reaches 512. One starting at 1024 is already past the
  // limit and must keep its size, neither growing nor being cut down.
  for (const Case& c : {Case{3, 256}, Case{6, 1024}}) {
    SCOPED_TRACE(c.terrain);
    Dust d;
    skater->mTerrain = c.terrain;
    d.Start(c.terrain, DUST_LAND);
    d.Update(skater);
    CFlatBit* first = d.mClouds[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mSize, c.start);
    int32_t largest = first->mSize;
    for (int i = 0; i < 60 && d.mCount > 0; ++i) {
      d.Update(skater);
      // The emitter owns the cloud and deletes it, so the pointer may be read only while mCount is
      // above zero.
      if (d.mCount > 0) largest = std::max<int32_t>(largest, first->mSize);
    }
    EXPECT_EQ(largest, c.start < 512 ? 512 : c.start);
  }
}

TEST_F(DustTest, BailCloudsDoubleTheirSizeAndGrowth) {
  Dust d;
  skater->mTerrain = 3;
  d.Start(3, DUST_BAIL);
  d.Update(skater);
  ASSERT_EQ(d.mCount, 1);
  EXPECT_EQ(d.mClouds[0]->mSize, 256);
  // Despite its name, a positive mShrinkStep adds to the size: 256 becomes 272 in the next update.
  EXPECT_EQ(d.mClouds[0]->mShrinkStep, 16);
  EXPECT_EQ(d.mClouds[0]->mFadeStep, 2);
  EXPECT_EQ(d.mClouds[0]->GetRGB(), 0x404040u);
  d.Update(skater);
  EXPECT_EQ(d.mClouds[0]->mSize, 256 + 16);
}

TEST_F(DustTest, CloudsDriftWithTheSkaterAndRise) {
  for (int32_t type : {DUST_LAND, DUST_BAIL}) {
    SCOPED_TRACE(type);
    Dust d;
    skater->mTerrain = type == DUST_LAND ? 6 : 3;
    d.Start(skater->mTerrain, type);
    d.Update(skater);
    CFlatBit* c = d.mClouds[0];
    const CVector before = c->mPos;
    // The velocity is set only after the cloud exists, so the move measured is that of one update.
    skater->mVel = CVector{8 * 4096, 3 * 4096, -4 * 4096};
    d.Update(skater);
    // A landing cloud takes half the skater's sideways velocity and a bail cloud all of it: 8
    // units a frame in x move them 4 and 8 units. The skater's y velocity is not followed. Since y
    // grows downward, the rise of at most 2 units is before.y less the new y.
    const int32_t share = type == DUST_BAIL ? 1 : 2;
    EXPECT_EQ(c->mPos.x - before.x, 8 * 4096 / share);
    EXPECT_EQ(c->mPos.z - before.z, -4 * 4096 / share);
    EXPECT_TRUE(before.y - c->mPos.y >= 0 && before.y - c->mPos.y <= 2 * 4096);
    // Both passes share the skater, so the next one must start from rest again.
    skater->mVel = CVector{};
  }
}

TEST_F(DustTest, LandCloudsLieAroundTheSkaterWithinTheirRange) {
  Dust d;
  skater->mTerrain = 6;
  d.Start(6, DUST_LAND);
  d.Update(skater);
  const CVector p = d.mClouds[0]->mPos;
  EXPECT_LE(std::abs(p.x - skater->mPos.x), 64 * 4096);
  EXPECT_LE(std::abs(p.z - skater->mPos.z), 64 * 4096);
  EXPECT_EQ(p.y, skater->mPos.y);
}

TEST_F(DustTest, AllCloudsAreDeletedOnceBlack) {
  Dust d;
  skater->mTerrain = 6;
  d.Start(6, DUST_LAND);
  int frames = Release(d);
  EXPECT_EQ(frames, 12);
  EXPECT_EQ(Count(FlatBitList), 12);
  // The last cloud fades from 64 by 8 a frame: black, and all deleted, in
  // the eighth frame after its release.
  for (int i = 0; i < 7; ++i) {
    d.Update(skater);
    // The first cloud was released eleven frames before the last, yet the count holds at 12:
    // clouds are not removed one by one as they darken.
    EXPECT_EQ(d.mCount, 12) << i;
  }
  d.Update(skater);
  EXPECT_EQ(d.mCount, 0);
  EXPECT_EQ(Count(FlatBitList), 0);
}

TEST_F(DustTest, WadingPlaysTheSplashOnceAndRipplesEveryFourthFrame) {
  // The skater's origin stands 30 units over the floor.
  WaterHeight[0] = U(0, -20, 0).y;
  // Eight frames in a row hold two multiples of four, hence two ripples, while the sound plays
  // only on entering the water. Bit 0x0008 remembers that the skater is already in it.
  GameFrameCount = 0;
  for (int f = 0; f < 8; ++f, ++GameFrameCount) skater->CheckWaterSplash();
  EXPECT_EQ(fxtest::Played(), (std::vector<int>{43}));
  EXPECT_EQ(skater->mItemFlags & 0x0008, 0x0008);
  ASSERT_EQ(Count(PolyLineList), 2);
  for (CBit* b = PolyLineList; b != nullptr; b = b->mNext) {
    auto* r = static_cast<CFlatRipple*>(b);
    EXPECT_EQ(r->mPos.y, WaterHeight[0]);
    const double dx = (r->mPos.x - skater->mPos.x) / 4096.0, dz = (r->mPos.z - skater->mPos.z) / 4096.0;
    const double distance = std::sqrt(dx * dx + dz * dz);
    EXPECT_TRUE(distance >= 15 && distance <= 40) << distance;
    EXPECT_TRUE(r->mMaxRadius >= 40 && r->mMaxRadius < 64);
    EXPECT_TRUE(r->mGrowth >= 4 && r->mGrowth < 7);
    EXPECT_EQ(r->mCount, 12);
    EXPECT_EQ(r->mPoints[0].colour, 0x42FFEEDDu);
  }
  // Out of the water (its line more than 25 units below the origin).
  WaterHeight[0] = U(0, -4, 0).y;
  // With the origin at -30, a line at -4 lies 26 units below it, against 10 for the line at -20.
  // Leaving clears the bit, which lets the next entry play the splash again.
  skater->CheckWaterSplash();
  EXPECT_EQ(skater->mItemFlags & 0x0008, 0);
  WaterHeight[0] = U(0, -20, 0).y;
  skater->CheckWaterSplash();
  EXPECT_EQ(fxtest::Played(), (std::vector<int>{43, 43}));
}

TEST_F(DustTest, TheWaterLineIsThePlayersOwnAndNoneInTwoPlayerGames) {
  // The newer skater is judged by entry 0 and the older one by entry 1, so the first stays dry
  // although entry 0 holds water.
  CVesk* other = MakeSkater(500, 200);  // now the head of the skater list
  WaterHeight[0] = U(0, -20, 0).y;
  WaterHeight[1] = WATER_NONE;
  GameFrameCount = 0;
  skater->CheckWaterSplash();
  EXPECT_EQ(skater->mItemFlags & 0x0008, 0);
  other->CheckWaterSplash();
  EXPECT_EQ(other->mItemFlags & 0x0008, 0x0008);
  PlayerCount = 2;
  // The bit is cleared by hand so that it would show if the check set it again. The water height
  // is unchanged; only the player count differs.
  other->mItemFlags = 0;
  other->CheckWaterSplash();
  EXPECT_EQ(other->mItemFlags & 0x0008, 0);
  EXPECT_EQ(Count(PolyLineList), 1);
}

}  // namespace

namespace {

TEST_F(DustTest, AMetalGrindThrowsFortyNineSparksFromUnderTheBoardBelowTheCeiling) {
  skater->mAngles = CSVector{0, 1024, 0};
  skater->EmitGrindSparks();
  EXPECT_EQ(Count(GLineList), 49);
  EXPECT_EQ(SparkSpread.x, 450);
  EXPECT_EQ(SparkSpread.y, 900);
  for (CBit* b = GLineList; b != nullptr; b = b->mNext) {
    auto* g = static_cast<CGrindSpark*>(b);
    EXPECT_EQ(g->mBody, skater);
    // 0x19000 is 25 units of 4096, positive and therefore below the skater's origin.
    EXPECT_EQ(g->mLocal.y, 0x19000);
    EXPECT_EQ(g->mAccel.y, 4096);
    EXPECT_TRUE(g->mLifetime >= 1 && g->mLifetime <= 5);
  }
  // At the ceiling of live bits a grind frame throws none.
  Bit_DeleteTransient();
  // The count is a global that other code relies on, so the real value is put back after the
  // ceiling has been faked.
  const int32_t live = LiveBitCount;
  LiveBitCount = BIT_BURST_CEILING;
  skater->EmitGrindSparks();
  EXPECT_EQ(Count(GLineList), 0);
  LiveBitCount = live;
}

}  // namespace
