// Line bits: spreading a polyline, its semi-transparency, grind sparks and
// the smoke generator.
#include <gtest/gtest.h>

#include <set>

#include "game/engine/item.h"
#include "game/world/lines.h"
#include "tests/effects/effects_fixture.h"

namespace {

using fxtest::Count;

// Builds line bits and smoke generators directly and updates them by hand, so no other bit moves
// between two checks. Lines and sparks are deleted by the test that makes them, and smoke puffs
// are cleared from their list between cases.
class LinesTest : public fxtest::EffectsTest {};

TEST_F(LinesTest, SpreadOverThreePointsEndsOneStepShortOfTheFarEnd) {
  // 10 units are 40960; a third of that rounds down to 13653, three of
  // which reach 40959.
  for (int gouraud = 0; gouraud < 2; ++gouraud) {
    SCOPED_TRACE(gouraud);
    // A CBit pointer gives no access to the points, so each branch copies out what the shared
    // checks need. The points belong to the line and are read before it is deleted.
    LinePoint* points;
    CVector start;
    CBit* line;
    if (gouraud) {
      auto* l = new CGPolyLine(3);
      l->Spread(CVector{0, 0, 0}, Units(10, 0, 0));
      points = l->mPoints, start = l->mStart, line = l;
    } else {
      auto* l = new CPolyLine(3);
      l->Spread(CVector{0, 0, 0}, Units(10, 0, 0));
      points = l->mPoints, start = l->mStart, line = l;
    }
    EXPECT_EQ(start.x, 0);
    EXPECT_EQ(points[0].x, 13653);
    EXPECT_EQ(points[1].x, 27306);
    EXPECT_EQ(points[2].x, 40959);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(points[i].y, 0);
    delete line;
  }
}

TEST_F(LinesTest, AGouraudLineOutsideOneToNinetyNinePointsIsReportedAndBuilt) {
  struct Case {
    int32_t points;
    bool reported;
    int32_t kept;
  };
  // The report does not change a count that is too high: 100 is reported but keeps 100 points.
  // Zero and negative counts keep none.
  for (const Case& c : {Case{0, true, 0}, Case{-4, true, 0}, Case{1, false, 1}, Case{99, false, 99},
                        Case{100, true, 100}}) {
    SCOPED_TRACE(c.points);
    // Without this, the message of one case would still be found in the next.
    DebugCapture::Lines().clear();
    auto* l = new CGPolyLine(c.points);
    EXPECT_EQ(Saw("Bad numsegs sent to gpolyline constructor"), c.reported);
    EXPECT_EQ(l->mCount, c.kept);
    // A line without points spreads only its start and draws nothing.
    l->Spread(Units(1, 2, 3), Units(11, 2, 3));
    EXPECT_EQ(l->mStart.x, Units(1, 0, 0).x);
    if (c.kept > 0) {
      // The step is rounded down before it is multiplied. With 99 points it is 40960 / 99 = 413,
      // so the last point lies at 4096 + 40887 = 44983, short of the end at 45056.
      EXPECT_EQ(l->mPoints[c.kept - 1].x, 4096 + (40960 / c.kept) * c.kept);
    }
    delete l;
  }
  // Even the lines with no points must give back all their memory.
  EXPECT_EQ(BitBytesInUse, 0);
}

TEST_F(LinesTest, SemiTransparencyOfEveryPointOrOne) {
  auto* flat = new CPolyLine(4);
  flat->SetSemiTrans();
  // Semi-transparency is bit 0x02 of the colour's top byte: 0x40 becomes 0x42 here, and 0x50
  // becomes 0x52 for the gouraud line. The lower three bytes stay as they were.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(flat->mPoints[i].colour, 0x42FFFFFFu);
  flat->ClearSemiTrans();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(flat->mPoints[i].colour, 0x40FFFFFFu);
  auto* g = new CGPolyLine(4);
  g->SetSemiTrans();
  EXPECT_EQ(g->mStartColour, 0x52FFFFFFu);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g->mPoints[i].colour, 0x52FFFFFFu);
  g->ClearPointSemiTrans(2);
  EXPECT_EQ(g->mPoints[2].colour, 0x50FFFFFFu);
  EXPECT_EQ(g->mPoints[1].colour, 0x52FFFFFFu);
  g->ClearSemiTrans();
  // Point 0 is the first entry of mPoints, not the line's start, so the start colour stays opaque.
  g->SetPointSemiTrans(0);
  EXPECT_EQ(g->mStartColour, 0x50FFFFFFu);
  EXPECT_EQ(g->mPoints[0].colour, 0x52FFFFFFu);
  EXPECT_EQ(g->mPoints[3].colour, 0x50FFFFFFu);
  delete flat;
  delete g;
}

TEST_F(LinesTest, AGrindSparkWithLifeFiveLivesOneToFiveFrames) {
  std::set<int> lives;
  CBody body;
  for (int n = 0; n < 200; ++n) {
    // The life is drawn at random up to the given 5. With 200 sparks, missing one of five values
    // is very unlikely, and the exact set also rules out a life of zero or six.
    auto* s = new CGrindSpark(&body, CVector{}, -40, 4096, 5);
    int frames = 0;
    // The cap of 10 ends the loop for a spark that never dies and puts a 10 in the set, which
    // fails the comparison.
    while (!s->mDead && frames < 10) {
      s->Update();
      ++frames;
    }
    lives.insert(frames);
    delete s;
  }
  EXPECT_EQ(lives, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(LinesTest, AGrindSparkStreaksFromItsBirthPointCarriedByTheBody) {
  CBody body;
  body.mPos = Units(100, -20, 300);
  SparkDirection = CSVector{512, 1024, 0};
  const CVector local{0, 0x19000, 0};
  auto* s = new CGrindSpark(&body, local, -40, 4096, 5);
  // Its colour: red 128, green a multiple of 16 from 32 to 96, black far end.
  EXPECT_EQ(s->mColour0 & 0xFFFF00FFu, 0x52000080u);
  const uint32_t green = (s->mColour0 >> 8) & 0xFF;
  EXPECT_TRUE(green >= 32 && green <= 96 && green % 16 == 0) << green;
  EXPECT_EQ(s->mColour1, 0x55000000u);
  // Update changes the velocity, but the streak it draws uses the value from before that change,
  // so a copy is kept.
  const CVector v = s->mVel;
  EXPECT_NE(v.x | v.y | v.z, 0);
  // The body moves on before the spark's first update.
  body.mPos = Units(130, -20, 290);
  s->Update();
  EXPECT_EQ(s->mEnd1.x, local.x + body.mPos.x);
  EXPECT_EQ(s->mEnd1.y, local.y + body.mPos.y);
  EXPECT_EQ(s->mEnd1.z, local.z + body.mPos.z);
  EXPECT_EQ(s->mEnd0.x, local.x + v.x + body.mPos.x);
  EXPECT_EQ(s->mEnd0.y, local.y + v.y + body.mPos.y);
  EXPECT_EQ(s->mEnd0.z, local.z + v.z + body.mPos.z);
  // Gravity of one unit a frame, then an eighth of the speed lost.
  const int32_t vy = v.y + 4096;
  // For example, a y velocity of -8192 becomes -4096 with gravity, then -4096 + 512 = -3584.
  EXPECT_EQ(s->mVel.y, vy - (vy >> 3));
  delete s;
}

TEST_F(LinesTest, SmokeGeneratorsEmitForTheirDuration) {
  struct Case {
    int32_t duration;
    int frames;      // updates run
    int puffFrames;  // frames that emitted
    bool dead;
  };
  // Durations 1 and 3 are used up, while the two large values are still emitting after all 40
  // updates.
  for (const Case& c : {Case{1, 5, 1, true}, Case{3, 5, 3, true}, Case{0xFFFF, 40, 40, false},
                        Case{0x9000, 40, 40, false}}) {
    SCOPED_TRACE(c.duration);
    // Each update emits 2 puffs. The 200, 100, 50 are red, green and blue, with red in the low
    // byte, hence 0x3264C8. The 1 and 3 bound the upward speed in units, and 64 and 32 give sizes
    // from 64 to 95.
    auto* g = new CSmokeGenerator(Units(0, -50, 0), c.duration, 2, 200, 100, 50, 1, 3, 64, 32);
    int frames = 0;
    for (int i = 0; i < c.frames && !g->mDead; ++i, ++frames) g->Update();
    // The generator dies in the same update as its last puffs, not one later.
    EXPECT_EQ(frames, c.dead ? c.puffFrames : c.frames);
    // Only the generator is updated, so no puff can fade away before it is counted.
    EXPECT_EQ(Count(FlatBitList), 2 * c.puffFrames);
    EXPECT_EQ(g->mDead != 0, c.dead);
    for (CBit* b = FlatBitList; b != nullptr; b = b->mNext) {
      auto* puff = static_cast<CMotionBlur*>(b);
      EXPECT_EQ(puff->GetRGB(), 0x3264C8u);
      EXPECT_EQ(puff->mDepthBias, 100);
      EXPECT_EQ(puff->mVel.x, 0);
      EXPECT_TRUE(puff->mVel.y <= -4096 && puff->mVel.y >= -3 * 4096) << puff->mVel.y;
      EXPECT_TRUE(puff->mSize >= 64 && puff->mSize < 96);
      EXPECT_EQ(puff->mFadeStep, 10);
    }
    // The next case counts the same list and must find it empty.
    Bit_DeleteTransient();
  }
}

}  // namespace
