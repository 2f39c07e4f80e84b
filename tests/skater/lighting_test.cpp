// The skater lit by the ground: brightness to light, the step toward it, the
// tints by level and the tinted copy of the level light; the line helpers.
#include <utility>
#include <vector>

#include "game/skater/cheats.h"
#include "game/world/bit.h"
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

TEST_F(LightTest, AColourFadeStepsInAndBackOutAndSetsTheBodysOverrideWhileLit) {
  EXPECT_EQ(s->mColourOverride, 0u);
  // Toward (100, 40, 0) by 30 a frame, then back to black by 50 a frame.
  s->SetColourFade(100, 40, 0, 30, 50);
  struct Frame {
    int32_t r, g, b;
  } const want[] = {{30, 30, 0}, {60, 40, 0}, {90, 40, 0}, {100, 40, 0}, {50, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (const Frame& f : want) {
    s->StepColourFade();
    EXPECT_EQ(s->mFadeColour[0], f.r);
    EXPECT_EQ(s->mFadeColour[1], f.g);
    EXPECT_EQ(s->mFadeColour[2], f.b);
    if (f.r || f.g || f.b) {
      EXPECT_EQ(s->mColourOverride, uint32_t(f.r | f.g << 8 | f.b << 16) | 0x2000000u);
      EXPECT_EQ(s->mColourOverrideMode, 0x2000);
      EXPECT_EQ(s->mColourOverrideStrength, 10);
    } else {
      EXPECT_EQ(s->mColourOverride, 0u);
    }
  }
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

// ---- blood ----

class BloodTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    Bit_Init();
    CheatBloodOn = 1;
  }
  void TearDown() override {
    for (CBit*& head : BitList) {
      while (head != nullptr) delete head;
    }
    LiveBitCount = 0;
    CheatBloodOn = 1;
    LightTest::TearDown();
  }
  // The drops of the last burst: the pixel list's sparks.
  static std::vector<CSpark*> Drops() {
    std::vector<CSpark*> out;
    for (CBit* b = BitList[BITLIST_PIXEL]; b != nullptr; b = b->mNext) out.push_back(static_cast<CSpark*>(b));
    return out;
  }
};

TEST_F(BloodTest, ASplatIsEmittedByTheNextDrawnFrameAsOpaqueRedDrops) {
  s->RequestBloodSplat(0, 20);
  EXPECT_TRUE(Drops().empty());
  s->EmitBloodSplat();
  const std::vector<CSpark*> drops = Drops();
  ASSERT_EQ(drops.size(), 20u);
  for (CSpark* d : drops) {
    EXPECT_EQ(d->mTileColour & 0xFFFFFFu, 72u);        // (72, 0, 0)
    EXPECT_EQ((d->mTileColour >> 24) & 0x02u, 0u);    // not semi-transparent
    // They come to rest 4 units above the floor at y 0.
    EXPECT_NEAR(d->mFloor, -4 * 4096, 4096);
  }
  EXPECT_EQ(SparkSemiTrans, 1);
  // Once only.
  s->EmitBloodSplat();
  EXPECT_EQ(Drops().size(), 20u);
}

TEST_F(BloodTest, TheParticleLimitTheBloodSwitchAndTheRosterFlag) {
  // With 245 particles alive a splat of 250 makes 5.
  LiveBitCount = 245;
  s->RequestBloodSplat(0, 250);
  s->EmitBloodSplat();
  EXPECT_EQ(Drops().size(), 5u);
  EXPECT_EQ(LiveBitCount, 250);
  // At the limit: none, and the request is spent.
  s->RequestBloodSplat(1, 100);
  s->EmitBloodSplat();
  EXPECT_EQ(Drops().size(), 5u);
  EXPECT_EQ(s->mBloodPending, 0);
  LiveBitCount -= 245;
  // The blood switch off: the request is spent, nothing is made.
  CheatBloodOn = 0;
  s->RequestBloodSplat(0, 10);
  s->EmitBloodSplat();
  EXPECT_EQ(s->mBloodPending, 0);
  EXPECT_EQ(Drops().size(), 5u);
  // A roster row with flag 0x100 never asks.
  CheatBloodOn = 1;
  SkaterRoster[s->mSkaterIndex].mFlags |= 0x100;
  s->RequestBloodSplat(0, 10);
  EXPECT_EQ(s->mBloodPending, 0);
}

// A gouraud face of a small model: its corners' places (x, z, whole units)
// and their colour-table entries of grey levels.
struct Gouraud {
  std::vector<uint8_t> model, colours;
  uint8_t face[16] = {};
  Gouraud(std::vector<std::pair<int16_t, int16_t>> corners, std::vector<uint8_t> greys) {
    model.assign(28 + 8 * corners.size(), 0);
    model[2] = uint8_t(corners.size());
    for (size_t i = 0; i < corners.size(); i++) {
      uint8_t* v = &model[28 + 8 * i];
      v[0] = uint8_t(corners[i].first & 0xFF);
      v[1] = uint8_t(uint16_t(corners[i].first) >> 8);
      v[4] = uint8_t(corners[i].second & 0xFF);
      v[5] = uint8_t(uint16_t(corners[i].second) >> 8);
      face[4 + i] = uint8_t(i);
      face[8 + i] = uint8_t(i);
    }
    for (uint8_t g : greys) colours.insert(colours.end(), {g, g, g, 0});
    face[0] = corners.size() == 3 ? 0x10 : 0x00;
    face[1] = 0x08;  // gouraud
  }
  int32_t At(int32_t x, int32_t z) const {
    return Mech_GouraudBrightness(face, model.data(), uint32_t(model.size()), colours.data(),
                                  uint32_t(colours.size() / 4), CVector{0, 0, 0}, CVector{x * 4096, 0, z * 4096});
  }
};

TEST(GouraudLight, TheGroundBrightnessBetweenTheCorners) {
  const struct {
    Gouraud face;
    int32_t x, z, want;
  } cases[] = {
      // From a black corner to an edge of 200: half way, 100.
      {Gouraud({{0, -100}, {-100, 100}, {100, 100}}, {0, 200, 200}), 0, 0, 100},
      // The line from corner 0 through the skater meets the edge at corner 2
      // (200): half way along z from 150 to it, 175.
      {Gouraud({{0, -100}, {-100, 100}, {100, 100}}, {150, 100, 200}), 50, 0, 175},
      // A quad: beyond the edge from vertex 1 to vertex 2 the triangle 1, 3,
      // 2 lights the skater: 100 + (167 - 100) x 150 / 200, the edge point a
      // third of the way from vertex 3's 200 to vertex 2's 100.
      {Gouraud({{100, -100}, {-100, -100}, {100, 100}, {-100, 100}}, {0, 100, 100, 200}), -50, 50, 150},
      // On this side: the triangle 0, 1, 2 from the black corner.
      {Gouraud({{100, -100}, {-100, -100}, {100, 100}, {-100, 100}}, {0, 100, 100, 200}), 50, -50, 50},
  };
  for (const auto& c : cases) EXPECT_EQ(c.face.At(c.x, c.z), c.want) << c.x << " " << c.z;
}

TEST(GouraudLight, ADegenerateOrBrokenFaceStillLights) {
  // Coincident edge ends: no side, the first triangle; the lines do not
  // meet ("Zero") and the edge is its first corner.
  sktest::Reports().clear();
  Debug_SetSink(&coltest::Capture);
  const Gouraud flat({{0, -100}, {50, 100}, {50, 100}, {0, 0}}, {100, 100, 100, 100});
  EXPECT_EQ(flat.At(0, 0), 100);
  EXPECT_GE(sktest::CountReports("Zero"), 1);
  // A corner past the model's vertices: neutral.
  Gouraud bad({{0, -100}, {-100, 100}, {100, 100}}, {0, 200, 200});
  bad.face[5] = 9;
  EXPECT_EQ(bad.At(0, 0), 128);
  Debug_SetSink(nullptr);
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
