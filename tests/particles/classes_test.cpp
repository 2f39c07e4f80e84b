// The bit classes: frame stepping, fades, sprites that end, sparks, glass,
// glows, ribbons and the quad's orientation.
#include <cstdlib>

#include "pc/fixmath.h"

#include "tests/particles/particles_fixture.h"

namespace {

// Small scenes built from sequences loaded by name check the bit classes one at a time: a bit is
// created, stepped by hand or through Bit_UpdateAll, and its fields are compared with worked
// values. Globals such as FrameStep and the Spark settings feed the results, so they are set
// before the bit is made or stepped. An update can mark a bit dead while leaving it readable;
// Bit_PurgeDead then takes it away, so a test reads mDead before purging. Positions are in 4096ths
// of a unit, and y grows downwards.
class Classes : public ParticleTest {
 protected:
  // "anim": five frames.
  void FiveFrames() {
    std::vector<BitSequenceFrame> frames;
    // The frames differ in their horizontal texture offset, 0, 8, 16, 24 and 32, and are centred
    // on the bit.
    for (int i = 0; i < 5; ++i) frames.push_back(Frame(Record(uint8_t(8 * i), 0, 8, 8), -4, -4, 8, 8));
    Sequences({{"anim", frames}});
  }
};

TEST_F(Classes, FrameStepsFollowTheFrameLength) {
  FiveFrames();
  // Speed 128: half a frame per nominal frame.
  struct Case {
    int32_t frameStep;
    std::vector<int> frames;  // after each step
  } cases[] = {{256, {0, 1, 1, 2, 2, 3}}, {512, {1, 2, 3, 4}}};
  // Progress is kept in 256ths of a frame and the remainder carries over. At step 256 a call adds
  // 128, so the totals 128, 256, 384, 512 give frames 0, 1, 1, 2; at step 512 a call adds 256, a
  // whole frame.
  for (const Case& c : cases) {
    FrameStep = c.frameStep;
    auto* b = new CFlatBit;
    b->SetTexture("anim");
    ASSERT_EQ(b->mFrameCount, 5);
    EXPECT_EQ(b->mAnimSpeed, 128);
    std::vector<int> seen;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      b->StepFrame();
      seen.push_back(b->GetFrame());
    }
    EXPECT_EQ(seen, c.frames) << c.frameStep;
    // The index and the frame pointer are separate fields and must move together.
    EXPECT_EQ(b->mFrame, b->mSequence + b->GetFrame());
    delete b;
  }
}

TEST_F(Classes, FramesPastTheSequenceAreNeverRead) {
  FiveFrames();
  auto* b = new CFlatBit;
  b->SetTexture("anim");
  // Three frames a step takes the index to 3 and then to 6, past the last frame, 4. The index is
  // kept as it is, and the pointer becomes null instead of leaving the array.
  b->SetAnimSpeed(256 * 3);
  b->StepFrame();
  b->StepFrame();
  EXPECT_EQ(b->GetFrame(), 6);
  EXPECT_EQ(b->mFrame, nullptr);
  b->SetFrame(-1);
  EXPECT_EQ(b->mFrame, nullptr);
  b->StepFrameLoop();  // -1 + 3 = 2
  EXPECT_EQ(b->GetFrame(), 2);
  EXPECT_EQ(b->mFrame, b->mSequence + 2);
  // A sequence that is not loaded leaves no frames at all.
  b->SetTexture("missing");
  EXPECT_EQ(b->mFrameCount, 0);
  EXPECT_EQ(b->mFrame, nullptr);
  // With a count of 0 there is nothing to wrap into, so the looping step must cope with that and
  // leave the pointer null.
  b->StepFrameLoop();
  EXPECT_EQ(b->mFrame, nullptr);
  delete b;
}

TEST_F(Classes, StepFrameLoopAndBackWrap) {
  FiveFrames();
  auto* b = new CFlatBit;
  b->SetTexture("anim");
  // At 256 a step is exactly one frame, so one call from either end shows the wrap.
  b->SetAnimSpeed(256);
  b->SetFrame(4);
  b->StepFrameLoop();
  EXPECT_EQ(b->GetFrame(), 0);
  b->StepFrameBack();
  EXPECT_EQ(b->GetFrame(), 4);
  delete b;
}

TEST_F(Classes, SimpleAnimEndsAtItsLastFrameOrHoldsIt) {
  FiveFrames();
  FrameStep = 512;  // one frame per update
  auto* dies = new CSimpleAnim(Units(0, 0, 0), "anim", 400, 0, 1, -1);
  // The end argument of -1 stands for the last of the five frames, index 4.
  EXPECT_EQ(dies->mEndFrame, 4);
  auto* holds = new CSimpleAnim(Units(0, 0, 0), "anim", 400, 1, 0, -2);
  EXPECT_TRUE(holds->mColour & BIT_SEMI_TRANS);
  auto* loops = new CSimpleAnim(Units(0, 0, 0), "anim", 400, 0, 0, 0);
  for (int i = 1; i <= 4; ++i) {
    Bit_UpdateAll();
    EXPECT_EQ(dies->mDead, i == 4 ? 1 : 0) << i;  // killed on reaching frame 4: it is never drawn
  }
  // The dead bit is not touched after this call, because the purge removes it. The other two go on
  // for two more updates, six in all.
  Bit_PurgeDead();
  EXPECT_EQ(holds->GetFrame(), 4);
  Bit_UpdateAll();
  Bit_UpdateAll();
  EXPECT_EQ(holds->GetFrame(), 4);
  EXPECT_EQ(loops->GetFrame(), 1);  // 5 became 0, then on to 1
}

TEST_F(Classes, MotionBlurWithoutStepsLoopsForEver) {
  FiveFrames();
  auto* b = new CMotionBlur(Units(0, 0, 0), Units(1, 0, 0), "anim", 300, 0, 0);
  b->SetAnimSpeed(256);
  for (int i = 0; i < 12; ++i) Bit_UpdateAll();
  EXPECT_EQ(b->mDead, 0);
  // Twelve single-frame steps over five frames leave index 2, while the position has moved one
  // unit per update.
  EXPECT_EQ(b->GetFrame(), 12 % 5);
  EXPECT_EQ(b->mPos.x, Units(12, 0, 0).x);
  // Shrinking to 0 kills one update after the size reached 0.
  b->SetShrinkStep(200);
  Bit_UpdateAll();
  EXPECT_EQ(b->GetSize(), 100);
  Bit_UpdateAll();
  EXPECT_EQ(b->GetSize(), 0);
  EXPECT_EQ(b->mDead, 0);
  Bit_UpdateAll();
  EXPECT_EQ(b->mDead, 1);
}

TEST_F(Classes, FadeColourClampsAndKillsOnceBlack) {
  auto* b = new CFlatBit;
  b->SetRGB(10, 3, 0);
  // Red runs 10, 6, 2, 0 and green drops from 3 straight to 0. The call that reaches black still
  // returns 0; the next one finds nothing left to fade, kills the bit and returns 1. The top byte
  // of the colour is not part of the fade.
  b->SetFadeStep(4);
  EXPECT_EQ(b->FadeColour(1), 0);
  EXPECT_EQ(b->GetRGB(), 6u);
  EXPECT_EQ(b->mColour >> 24, 0x2Cu);
  EXPECT_EQ(b->FadeColour(1), 0);
  EXPECT_EQ(b->FadeColour(1), 0);
  EXPECT_EQ(b->GetRGB(), 0u);
  EXPECT_EQ(b->mDead, 0);
  EXPECT_EQ(b->FadeColour(1), 1);
  EXPECT_EQ(b->mDead, 1);
}

TEST_F(Classes, FragDampingByAWholeWordGivesTheSign) {
  auto* f = new CFrag(Units(0, 0, 0), 100, 100, 100, 0, 100, 0, 0, 0, 10);
  f->mVel = CVector{-4096, 4096, 0};
  // C++ leaves a 32-bit shift by 32 or more undefined, so the class must settle the result itself:
  // -1 for a negative speed and 0 for a positive one.
  f->mDamping[0] = 40;
  f->mDamping[1] = 32;
  f->mDamping[2] = 3;
  f->Update();
  EXPECT_EQ(f->mVel.x, -4096 + 1);  // v - (-1)
  EXPECT_EQ(f->mVel.y, 4096);       // v - 0
  // The position takes the undamped speed, so moving comes before damping.
  EXPECT_EQ(f->mPos.x, -4096);
}

TEST_F(Classes, SparkTilesLifetimeAndFade) {
  // A spark takes its colour, size and blending from these globals when it is made, so they must
  // be set before the constructor runs.
  SparkColour[0] = 3, SparkColour[1] = 200, SparkColour[2] = 9;
  SparkFade[0] = 4, SparkFade[1] = 1, SparkFade[2] = 9;
  auto* dot = new CSpark(Units(0, 0, 0), 10, 0, 1);
  // Red is the low byte: 3, then 200 as C8, then 9, below the command byte.
  EXPECT_EQ(dot->mTileColour, 0x6A09C803u);  // one-pixel tile, semi-transparent
  EXPECT_EQ(dot->mTileLen, 2u << 24);
  EXPECT_EQ(dot->mTileSize, 1u);
  EXPECT_EQ(dot->mLifetime, 0);  // range 1: killed in its first update
  SparkSize = 0x00020002;
  SparkSemiTrans = 0;
  auto* tile = new CSpark(Units(0, 0, 0), 10, 0, 1);
  EXPECT_EQ(tile->mTileColour >> 24, 0x60u);
  // A tile of free size carries an extra size word, so its length is 3 words where the one-pixel
  // tile needs 2.
  EXPECT_EQ(tile->mTileLen, 3u << 24);
  EXPECT_EQ(tile->mTileSize, 0x00020002u);
  Bit_UpdateAll();
  EXPECT_EQ(dot->mDead, 1);
  // Green goes from 200 to 199, which is C7. The update that kills the spark still fades it once.
  EXPECT_EQ(dot->mTileColour & 0xFFFFFF, 0x00C700u);  // 3 - 4 and 9 - 9 stay at 0
  Bit_UpdateAll();  // killed bits are skipped
  EXPECT_EQ(dot->mTileColour & 0xFFFFFF, 0x00C700u);
}

TEST_F(Classes, SparkFlightLosesAnEighthAndRestsOnAFloor) {
  SparkDirection = CSVector{0, 0, 0};
  SparkSpread = CSVector{0, 0, 0};
  auto* s = new CSpark(Units(0, 0, 0), 8, 800, 100);
  // The speed is worked out from the cosine table, not written as a constant, so the test follows
  // the table's own rounding.
  const int32_t vz = -((8 * Math_CosFixed(0)) >> 12) * Math_CosFixed(0);
  ASSERT_EQ(s->mVel.z, vz);
  s->Update();
  EXPECT_EQ(s->mPos.z, vz);
  // The position moved by the full speed first, and the eighth comes off afterwards. For y, 800
  // less its eighth of 100 leaves 700.
  EXPECT_EQ(s->mVel.z, vz - (vz >> 3));
  EXPECT_EQ(s->mVel.y, 800 - 100);
  s->mFloor = 100;
  s->mVel.y = 500;
  const CVector before = s->mPos, vel = s->mVel;
  s->Update();
  // A step that would pass the floor ends exactly on it, and that frame neither moves the spark
  // along z nor slows it.
  EXPECT_EQ(s->mPos.y, 100);
  EXPECT_EQ(s->mPos.z, before.z);
  EXPECT_EQ(s->mVel.z, vel.z);
}

TEST_F(Classes, GlassBouncesTwiceThenSlides) {
  const int32_t floor = Units(0, 100, 0).y;
  auto* g = new CGlassBit(Units(0, 0, 0), CVector{8192, 0, 0}, floor, 200, 200, 200, 2, 0, 2);
  EXPECT_EQ(g->mBaseColour[0], 50);
  int bounces = 0, frames = 0;
  int32_t lastFall = 0;
  while (g->mAge < 2 && frames < 1000) {
    // Both values must be saved before the update, which overwrites them. The age goes up on a
    // bounce, so a change in it marks one.
    const int32_t fall = g->mVel.y;
    const int16_t age = g->mAge;
    g->Update();
    ++frames;
    if (g->mAge != age) {
      ++bounces;
      // The minus applies before the shift. A fall of 30000 gains 10000 in the update and comes
      // back as -40000 >> 2 = -10000.
      EXPECT_EQ(g->mVel.y, -(fall + 10000) >> 2) << bounces;  // a quarter upwards
      EXPECT_LT(g->mVel.y, 0);
      EXPECT_LE(g->mCorner[0].y, floor);
      lastFall = fall;
    }
  }
  EXPECT_EQ(bounces, 2);
  EXPECT_GT(lastFall, 0);
  // From now on it never falls through: on the floor its vertical speed is 0
  // and the horizontal one halves every frame.
  for (int i = 0; i < 100 && g->mCorner[0].y <= floor; ++i) g->Update();
  const int32_t vx = g->mVel.x;
  g->Update();
  EXPECT_EQ(g->mVel.y, 0);
  EXPECT_EQ(g->mVel.x, vx / 2);
  EXPECT_EQ(g->mAge, 2);
}

TEST_F(Classes, GlassFadesAfterItsCountdownAndDiesBlack) {
  auto* g = new CGlassBit(Units(0, 0, 0), CVector{0, 0, 0}, Units(0, 1000, 0).y, 64, 32, 16, 1, 1, 1);
  // The count varies between 30 and 59, so the expected total is built from the value read before
  // the first update.
  const int32_t countdown = g->mLifetime;
  EXPECT_GE(countdown, 30);
  EXPECT_LT(countdown, 60);
  int frames = 0;
  while (!g->mDead && frames < 500) {
    g->Update();
    ++frames;
  }
  // The brightest base channel, 64 >> 2 = 16, loses 4 a frame once the count is out.
  EXPECT_EQ(frames, countdown + 4);
}

TEST_F(Classes, WobblyGlowStaysWithinItsAmplitude) {
  auto* g = new CWobblyGlow(Units(0, 0, 0), 100, 40, 64, 255, 255, 255, 128, 128, 128);
  // An amplitude of 64 is in 256ths of the radius: 100 * 64 / 256 = 25, which gives the limits 75
  // and 125 below.
  EXPECT_EQ(g->mWobbleAmp, 25);
  EXPECT_EQ(g->mSpokes, 8u);
  EXPECT_EQ(g->mRingCount, 1u);
  EXPECT_EQ(g->mCentreColour, 0x32FFFFFFu);
  EXPECT_EQ(g->mRings[3].colour, 0x3A000000u);
  EXPECT_EQ(g->mRings[3].radius, 40);
  bool moved = false;
  for (int f = 0; f < 200; ++f) {
    g->Update();
    for (int j = 0; j < 8; ++j) {
      EXPECT_GE(g->mInner[j].radius, 75);
      EXPECT_LE(g->mInner[j].radius, 125);
      moved = moved || g->mInner[j].radius != 100;
    }
  }
  // Without this the limits would also hold for a glow that never wobbles.
  EXPECT_TRUE(moved);
}

TEST_F(Classes, AGlowOfSpokesAndRingsStartsBlankAndTakesItsSetters) {
  auto* g = new CGlow(4, 2);
  EXPECT_EQ(g->mSpokes, 8u);
  // A full turn is 4096, shared by 8 spokes.
  EXPECT_EQ(g->mAngleStep, 512);
  for (uint32_t j = 0; j < 8; ++j) {
    EXPECT_EQ(g->mInner[j].radius, 0);
    EXPECT_EQ(g->mInner[j].colour, 0u);
  }
  // The rings follow the inner points in one block, with ring r and spoke j at r * 8 + j, so a
  // changed spoke count would shift every ring.
  EXPECT_EQ(g->mRings, g->mInner + 8);
  g->SetSpokeColour(3, 1, 2, 3);
  EXPECT_EQ(g->mInner[3].colour, 0x030201u);
  // Spoke 3 of the last ring is 8 + 3. It takes the same colour, but with a command byte that the
  // inner point lacks.
  EXPECT_EQ(g->mRings[8 + 3].colour, 0x3A030201u);
  g->SetOddRadii(7);
  g->SetEvenRadii(9);
  EXPECT_EQ(g->mInner[1].radius, 7);
  EXPECT_EQ(g->mInner[2].radius, 9);
  g->SetRingRadius(1, 5);
  EXPECT_EQ(g->mRings[8 + 7].radius, 5);
  // Index 7 is the last point of ring 0, so this shows that setting ring 1 does not spill
  // backwards.
  EXPECT_EQ(g->mRings[7].radius, 0);
  g->SetCentreColour(10, 20, 30);
  g->DarkenCentre(15);
  // Red 10 - 15 is held at 0, green becomes 5 and blue 15, and the command byte stays.
  EXPECT_EQ(g->mCentreColour, 0x320F0500u);
}

TEST_F(Classes, RibbonRingAndSegments) {
  Sequences({{"ribbon", {Frame(Record(0, 0, 16, 32), -8, -16, 16, 32)}}, {"first", {Frame(Record(0, 0, 8, 8), 0, 0, 8, 8)}}});
  auto* r = new CRibbon(Units(0, 0, 0), 3, 3, "ribbon", "first", 300, 1);
  // A spacing argument of 3 means two steps between ends, and three segments of two steps need 3 *
  // 2 + 1 = 7 points. An argument of 1 gives 3 * 0 + 1 = 1.
  EXPECT_EQ(r->mSpacing, 2);
  EXPECT_EQ(r->mRingSize, 7);
  ASSERT_EQ(Linked2EndedBitList, r->mSegments[0]);  // segment 0 heads the list
  EXPECT_EQ(r->mSegments[0]->mNext, r->mSegments[1]);
  EXPECT_TRUE(r->mSegments[0]->TestFlags(FT4_FIRST_SEGMENT));
  EXPECT_FALSE(r->mSegments[1]->TestFlags(FT4_FIRST_SEGMENT));
  EXPECT_EQ(r->mSegments[0]->mSequence, reinterpret_cast<BitSequenceFrame*>(Spool_FindSequence("first")));
  EXPECT_TRUE(r->mSegments[2]->mColour & BIT_SEMI_TRANS);
  // Seven points replace the whole ring, so none of the starting positions remain. The segments
  // then cover 1 to 3, 3 to 5 and 5 to 7.
  for (int i = 1; i <= 7; ++i) r->AddPoint(Units(i, 0, 0));
  // Newest segment ends on the newest point; each spans two ring steps and
  // starts where the older one ends.
  EXPECT_EQ(r->mSegments[2]->mEndB.x, Units(7, 0, 0).x);
  EXPECT_EQ(r->mSegments[2]->mEndA.x, Units(5, 0, 0).x);
  EXPECT_EQ(r->mSegments[1]->mEndB.x, Units(5, 0, 0).x);
  EXPECT_EQ(r->mSegments[0]->mEndA.x, Units(1, 0, 0).x);
  // Spacing 1: every segment collapses onto the newest point.
  auto* flat = new CRibbon(Units(0, 0, 0), 3, 1, "ribbon", "ribbon", 300, 0);
  EXPECT_EQ(flat->mRingSize, 1);
  flat->AddPoint(Units(4, 4, 4));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(flat->mSegments[i]->mEndA.x, flat->mSegments[i]->mEndB.x);
    EXPECT_EQ(flat->mSegments[i]->mEndA.x, Units(4, 0, 0).x);
  }
  delete r;
  delete flat;
  // Deleting a ribbon must take its segments along, or they would stay in this list.
  EXPECT_EQ(Linked2EndedBitList, nullptr);
}

TEST_F(Classes, SmokeTrailDarkensTowardsItsOldEndAndFadesOnceReleased) {
  Sequences({{"Ribbon", {Frame(Record(0, 0, 16, 32), -8, -16, 16, 32)}}});
  auto* t = new CSmokeTrail(Units(0, 0, 0), 4, 100, 40, 8);
  // c - k * (c / 4) with k = 3 for the oldest segment.
  EXPECT_EQ(t->mSegments[0]->GetRGB(), uint32_t(100 - 75) | uint32_t(40 - 30) << 8 | uint32_t(8 - 6) << 16);
  EXPECT_EQ(t->mSegments[3]->GetRGB(), 100u | 40u << 8 | 8u << 16);
  EXPECT_EQ(t->mSegments[3]->GetSize(), 400);
  Bit_UpdateAll();
  EXPECT_EQ(t->mSegments[3]->GetRGB(), 100u | 40u << 8 | 8u << 16);  // not released yet
  auto* black = new CSmokeTrail(Units(0, 0, 0), 2, 0, 0, 0);
  // A released trail fades, and with black segments there is nothing left to fade, so it dies in
  // its first update. The other trail is not released and must survive the purge.
  black->mReleased = 1;
  Bit_UpdateAll();
  EXPECT_EQ(black->mDead, 1);
  Bit_PurgeDead();
  EXPECT_EQ(NonRenderedBitList, t);
  const int32_t live = LiveBitCount;
  delete t;
  // The trail itself and its four segments make five. The count is read after the purge, so the
  // black trail does not enter into it.
  EXPECT_EQ(LiveBitCount, live - 5);
}

TEST_F(Classes, QuadTakesFramesByIndexOrName) {
  Sequences({{"SHADOW", {Frame(Record(0, 0, 32, 32), -16, -16, 32, 32)}}});
  auto* q = new CQuadBit;
  q->SetTexture(BITSEQ_SHADOW, 0);
  EXPECT_EQ(q->mQuadTexture, records[0]);
  // Clearing the texture proves that the lookup by name sets it, and that the name matches
  // whatever its case.
  q->mQuadTexture = nullptr;
  q->SetTexture("Shadow", 0);
  EXPECT_EQ(q->mQuadTexture, records[0]);
  q->SetTexture(BITSEQ_SMOKE, 0);  // not loaded
  EXPECT_TRUE(Saw("Bad frame sent to CQuadBit::SetTexture"));
  // A failed lookup is reported and leaves the previous texture in place.
  EXPECT_EQ(q->mQuadTexture, records[0]);
}

TEST_F(Classes, OrientUsingLaysTheQuadAcrossTheDirection) {
  auto* q = new CQuadBit;
  // Upright ground: a = (0, 0, -4096) has length 1, b = (4096 * 4096, 0, 0)
  // length 4096: a' = (0, 0, -width) and b' = (height, 0, 0) in units.
  q->OrientUsing(Units(10, 20, 30), CSVector{0, -4096, 0}, 50, 80);
  struct Want {
    const CVector* c;
    int32_t x, z;
  } want[] = {{&q->mPos, 10 - 80, 30 + 50}, {&q->mCorner1, 10 - 80, 30 - 50}, {&q->mCorner2, 10 + 80, 30 + 50},
              {&q->mCorner3, 10 + 80, 30 - 50}};
  for (const Want& w : want) {
    EXPECT_EQ(w.c->x, w.x * 4096);
    EXPECT_EQ(w.c->y, 20 * 4096);
    EXPECT_EQ(w.c->z, w.z * 4096);
  }
  EXPECT_FALSE(Saw("Divide by zero"));
  // Along x, a = (0, 0, 0): reported, corners kept.
  const CVector before = q->mCorner3;
  for (const CSVector& d : {CSVector{4096, 0, 0}, CSVector{0, 0, 0}}) {
    // The captured lines are cleared for each direction, or the first report would satisfy the
    // check for the second.
    DebugCapture::Lines().clear();
    q->OrientUsing(Units(0, 0, 0), d, 50, 50);
    EXPECT_TRUE(Saw("Divide by zero in CQuadBit::OrientUsing"));
    EXPECT_EQ(q->mCorner3.x, before.x);
  }
}

TEST_F(Classes, ChunkApexLiesAlongTheFaceNormal) {
  auto* c = new CChunkBit(CSVector{0, 0, 0}, CSVector{0, 0, 10}, CSVector{10, 0, 0});
  EXPECT_EQ(c->mPrimLen, 6);
  // (p2 - p0) x (p1 - p0) = (10, 0, 0) x (0, 0, 10) = (0, -100, 0).
  EXPECT_EQ(c->mLocal[3].x, 0);
  EXPECT_EQ(c->mLocal[3].z, 0);
  EXPECT_LE(c->mLocal[3].y, -128);
  EXPECT_GE(c->mLocal[3].y, -223);
  c->SetUV(0x11, 0x22, 1, 2, 3, 4, 5, 6);
  // The low half holds u and v, with v in the higher byte. The first two words carry 0x11 and 0x22
  // in their high halves, and the third has none.
  EXPECT_EQ(c->mUV0, 0x00110201u);
  EXPECT_EQ(c->mUV1, 0x00220403u);
  EXPECT_EQ(c->mUV2, 0x0605u);
  c->mPos = Units(100, 0, 0);
  c->Transform();
  EXPECT_EQ(c->mCorners[1].x, 100);
  // The cosine is used as the table gives it: a value of 4095 would yield 40950 >> 12 = 9, not 10.
  // Corners come out in whole units, although mPos is in 4096ths.
  EXPECT_EQ(c->mCorners[1].z, (10 * Math_CosFixed(0)) >> 12);  // the rotation's 1.0
  c->SetColours(200, 100, 50);
  EXPECT_EQ(c->mFaceColour[0], 0x3264C8u);
  // The remaining faces may be darker than the given colour but not brighter.
  for (int f = 1; f < 4; ++f) EXPECT_LE(c->mFaceColour[f] & 0xFF, 200u);
}

}  // namespace
