// The particle renderer against an identity view: the eye at the origin
// looking down +z, projection distance 320, screen centre (320, 240), near
// 50, far 8000. A point (x, y, z) in units lands at 320 + x * q >> 12 with
// q = 320 * 4096 / z, at depth z.
#include <algorithm>

#include "game/screens/video.h"
#include "game/world/lines.h"
#include "pc/fixmath.h"
#include "tests/particles/particles_fixture.h"

namespace {

int32_t ScreenOf(int32_t x, int32_t z) { return 320 + ((x * (320 * 4096 / z)) >> 12); }

class Render : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    RenderMode = 0;
    OpenView();
  }
  void TearDown() override {
    pDoubleBuffer = nullptr;
    ParticleTest::TearDown();
  }
  uint8_t* Start() const { return area + 20; }  // after the view's draw-area packet
  // Sequence "spr" with one w x h frame at offsets (-w/2, -h/2).
  void Sprite(uint8_t w, uint8_t h) {
    Sequences({{"spr", {Frame(Record(0, 0, w, h), int8_t(-w / 2), int8_t(-h / 2), w, h)}}});
  }
  CFlatBit* FlatAt(int32_t z, int32_t size) {
    auto* b = new CFlatBit;
    b->SetTexture("spr");
    b->mPos = Units(0, 0, z);
    b->SetSize(size);
    return b;
  }
  CGlow* GlowAt(int32_t x, int32_t y, int32_t z) {
    return new CGlow(Units(x, y, z), 10, 20, 200, 100, 50, 80, 40, 20);
  }
};

TEST_F(Render, DepthWordForTheMainTableAnotherTableAndSlotZero) {
  auto* p = new CPixel;
  p->mPos = Units(0, 0, 400);
  p->mTileColour = 0x68FFFFFFu;
  p->mTileSize = 1;
  struct Case {
    bool mainTable;
    int16_t bias;
    uint32_t slot;
    float depth;
  } cases[] = {{false, 0, 100, 50.0f / 400}, {false, 400, 0, 50.0f}, {true, 0, 100, -1.0f}, {true, 400, 0, -1.0f}};
  for (const Case& c : cases) {
    OpenView();
    if (c.mainTable) {
      DoubleBuffers[0].orderingTable = View();
      pDoubleBuffer = &DoubleBuffers[0];
    } else {
      pDoubleBuffer = nullptr;
    }
    p->mDepthBias = c.bias;
    Bit_RenderAll();
    const auto slot = Slot(c.slot);
    ASSERT_EQ(slot.size(), 1u) << c.slot;
    EXPECT_EQ(F(slot[0], 4), c.depth) << c.slot << " " << c.mainTable;
    EXPECT_EQ(Bit_DepthWord(c.slot), c.depth);
    // A one-pixel tile is one virtual-screen pixel: 640 >> 9 by 480 / 240.
    EXPECT_EQ(W(slot[0], 3), 0x00020001u);
    EXPECT_EQ(W(slot[0], 2), 0x00F00140u);
  }
}

// Depths 4096 apart, drawn in turn and again in a second frame: each point
// lands where its own depth puts it.
TEST_F(Render, PointsAtDepthsFarApartKeepTheirOwnScale) {
  const int32_t depths[] = {600, 4696, 600, 2000, 6096, 4696, 2000, 6096};
  for (int32_t z : depths) {
    auto* p = new CPixel;
    p->mPos = Units(100, 0, z);
    p->mTileColour = 0x68FFFFFFu;
    p->mTileSize = 1;
  }
  for (int frame = 0; frame < 2; ++frame) {
    OpenView();
    Bit_RenderAll();
    for (int32_t z : {600, 2000, 4696, 6096}) {
      const auto slot = Slot(uint32_t(z >> 2));
      ASSERT_EQ(slot.size(), 2u) << z;
      for (const uint8_t* p : slot) {
        EXPECT_EQ(X(W(p, 2)), ScreenOf(100, z)) << z << " frame " << frame;
        EXPECT_EQ(Y(W(p, 2)), 240) << z;
      }
    }
  }
}

TEST_F(Render, GlowDepthLimitsAndFade) {
  struct Case {
    int32_t z;
    bool drawn;
    uint32_t centreRed;
  } cases[] = {{0, false, 0}, {699, true, 200 * 255 >> 8}, {700, true, 200}, {20000, true, 200}, {20001, false, 0}};
  for (const Case& c : cases) {
    OpenView();
    auto* g = GlowAt(0, 0, c.z);
    Bit_RenderAll();
    EXPECT_EQ(PrimPtr - Start(), c.drawn ? 16 + 8 * (32 + 40) : 16) << c.z;
    const auto slot = Slot(uint32_t(c.z >> 2) & 0xFFF);
    if (!c.drawn) {
      EXPECT_TRUE(All().empty()) << c.z;
    } else {
      ASSERT_EQ(slot.size(), 17u) << c.z;
      EXPECT_EQ(W(slot[0], 1), 0xE1000720u);  // the additive mode, linked last
      // The last linked polygon is spoke 7's quad; the first the triangle of spoke 0.
      const uint8_t* tri = slot[16];
      EXPECT_EQ(Code(tri), 0x32);
      EXPECT_EQ(tri[4], c.centreRed) << c.z;
      EXPECT_EQ(X(W(tri, 2)), 320);
      EXPECT_EQ(Y(W(tri, 2)), 240);
    }
    delete g;
  }
}

TEST_F(Render, GlowOutlinePoints) {
  auto* g = GlowAt(0, 0, 800);  // beyond 700: no fade
  g->mStartAngle = 100;
  Bit_RenderAll();
  const auto slot = Slot(200);
  ASSERT_EQ(slot.size(), 17u);
  // Spoke 0's triangle runs from the centre to spoke 7's inner point (at the
  // start angle) and spoke 0's (one step on); radii scale by 400 / depth.
  auto point = [](int32_t r, int32_t a) {
    const int32_t rs = r * 400 / 800;
    const int32_t s = (Math_SinFixed(a) * 400) >> 8;
    return std::make_pair(320 + ((rs * s) >> 12), 240 - ((rs * Math_CosFixed(a)) >> 12));
  };
  const uint8_t* tri = slot[16];
  EXPECT_EQ(std::make_pair(X(W(tri, 4)), Y(W(tri, 4))), point(10, 100));
  EXPECT_EQ(std::make_pair(X(W(tri, 6)), Y(W(tri, 6))), point(10, 100 + 512));
  EXPECT_EQ(W(tri, 1), 0x323264C8u);
  // Its quad: the ring point adds the ring's 20.
  const uint8_t* quad = slot[15];
  EXPECT_EQ(Code(quad), 0x3A);
  EXPECT_EQ(std::make_pair(X(W(quad, 4)), Y(W(quad, 4))), point(30, 100 + 512));
  EXPECT_EQ(std::make_pair(X(W(quad, 8)), Y(W(quad, 8))), point(10, 100 + 512));
  EXPECT_EQ(W(quad, 5) & 0xFFFFFF, 0x142850u);  // the inner colour under ring 0
}

// A glow of more rings than the renderer works out ahead: its outer ring's
// points still sit at the summed radii.
TEST_F(Render, AGlowOfManyRingsPlacesItsOuterRing) {
  auto* g = new CGlow(4, 6);  // 8 spokes, 6 rings
  g->mPos = Units(0, 0, 800);
  g->mStartAngle = 100;
  g->SetInnerRadius(10);
  for (int k = 0; k < 6; ++k) g->SetRingRadius(k, 5);
  Bit_RenderAll();
  const auto slot = Slot(200);
  ASSERT_EQ(slot.size(), 1u + 8 * (1 + 6));
  auto point = [](int32_t r, int32_t a) {
    const int32_t rs = r * 400 / 800;
    const int32_t s = (Math_SinFixed(a) * 400) >> 8;
    return std::make_pair(320 + ((rs * s) >> 12), 240 - ((rs * Math_CosFixed(a)) >> 12));
  };
  // Linked last first: spoke 0's triangle, then its quads ring by ring.
  const uint8_t* outer = slot[slot.size() - 1 - 6];
  EXPECT_EQ(Code(outer), 0x3A);
  EXPECT_EQ(std::make_pair(X(W(outer, 4)), Y(W(outer, 4))), point(10 + 6 * 5, 100 + 512));
  EXPECT_EQ(std::make_pair(X(W(outer, 8)), Y(W(outer, 8))), point(10 + 5 * 5, 100 + 512));
  EXPECT_EQ(std::make_pair(X(W(outer, 2)), Y(W(outer, 2))), point(10 + 6 * 5, 100));
}

TEST_F(Render, AGlowOneUnitDeepScalesItsRadiiByTheFullFactor) {
  auto* g = GlowAt(0, 0, 1);
  g->mStartAngle = 0;
  Bit_RenderAll();
  const auto slot = Slot(0);
  ASSERT_EQ(slot.size(), 17u);
  // Spoke 7's inner point straight up: radius 10 * 400 / 1 puts it far past
  // the top clamp at -100.
  const uint8_t* tri = slot[16];
  EXPECT_EQ(X(W(tri, 4)), 320);
  EXPECT_EQ(Y(W(tri, 4)), -100);
}

TEST_F(Render, GlowOnTheClampLimitsIsNotDrawn) {
  // Near (below half the projection distance) the centre is computed
  // directly; farther it is the coprocessor's clamped point.
  struct Case {
    int32_t x, y, z;
    bool drawn;
  } cases[] = {{0, 0, 100, true},   {300, 0, 100, false}, {-500, 0, 100, false},
               {0, 300, 100, false}, {2000, 0, 400, false}, {0, -2000, 400, false}, {800, 0, 400, true}};
  for (const Case& c : cases) {
    OpenView();
    auto* g = GlowAt(c.x, c.y, c.z);
    Bit_RenderAll();
    EXPECT_EQ(All().size(), c.drawn ? 17u : 0u) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(PrimPtr - Start(), c.drawn ? 16 + 8 * 72 : 16);
    delete g;
  }
}

TEST_F(Render, AGlowWithNoSpokesStillTakesItsBitMode) {
  auto* g = GlowAt(0, 0, 400);
  g->mSpokeMask = 0;
  Bit_RenderAll();
  EXPECT_EQ(PrimPtr - Start(), 16);
  const auto all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Code(all[0].second), 0xE1);
  // Hollow: no centre triangles.
  OpenView();
  g->mSpokeMask = 0xFFFFFFFFu;
  g->mHollow = 1;
  Bit_RenderAll();
  EXPECT_EQ(PrimPtr - Start(), 16 + 8 * 40);
}

TEST_F(Render, ALineSkipsSegmentsBehindTheCameraAndGoesOnFromTheirEnd) {
  auto* l = new CPolyLine(4);
  l->mStart = Units(0, 0, 100);
  const CVector pts[4] = {Units(0, 0, 200), Units(0, 0, -100), Units(50, 0, 300), Units(60, 0, 400)};
  for (int i = 0; i < 4; ++i) l->mPoints[i] = {pts[i].x, pts[i].y, pts[i].z, 0x40102030u};
  Bit_RenderAll();
  // Start to point 0 (slot min(100, 200) / 4 = 25) and point 2 to point 3
  // (slot 75); the two touching point 1 are skipped.
  const auto all = All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].first, 75u);
  EXPECT_EQ(all[1].first, 25u);
  const uint8_t* seg = all[0].second;
  EXPECT_EQ(Code(seg), 0x40);
  EXPECT_EQ(X(W(seg, 2)), ScreenOf(50, 300));
  EXPECT_EQ(X(W(seg, 3)), ScreenOf(60, 400));
  EXPECT_EQ(PrimPtr - Start(), 2 * 36);
  // A semi-transparent point colour adds its BitMode in slot 0.
  OpenView();
  l->mPoints[0].colour |= BIT_SEMI_TRANS;
  Bit_RenderAll();
  ASSERT_EQ(Slot(0).size(), 1u);
  EXPECT_EQ(W(Slot(0)[0], 1), 0u);
}

TEST_F(Render, AGouraudLineRunsFromThePreviousColour) {
  auto* l = new CGPolyLine(2);
  l->mStart = Units(0, 0, 100);
  l->mStartColour = 0x50000001u;
  l->mPoints[0] = {0, 0, 200 * 4096, 0x50000002u};
  l->mPoints[1] = {0, 0, 300 * 4096, 0x50000003u};
  l->mFixedSlot = 9;
  Bit_RenderAll();
  const auto slot = Slot(9);
  ASSERT_EQ(slot.size(), 2u);
  EXPECT_EQ(W(slot[0], 1), 0x50000002u);
  EXPECT_EQ(W(slot[0], 3), 0x50000003u);
  EXPECT_EQ(W(slot[1], 1), 0x50000001u);
  EXPECT_EQ(PrimPtr - Start(), 2 * 40);
}

TEST_F(Render, TheGrindLinesModeIsDrawnFirst) {
  auto* l = new CGLine;
  l->mEnd0 = Units(0, 0, 120);
  l->mEnd1 = Units(10, 0, 100);
  Bit_RenderAll();
  const auto slot = Slot(25);
  ASSERT_EQ(slot.size(), 2u);
  EXPECT_EQ(W(slot[0], 1), 0xE1000720u);
  EXPECT_EQ(F(slot[0], 2), 50.0f / 100);
  EXPECT_EQ(Code(slot[1]), 0x50);
  EXPECT_EQ(W(slot[1], 3), 0x55808080u);
  EXPECT_EQ(X(W(slot[1], 4)), ScreenOf(10, 100));
  // An end beyond the far depth drops it.
  OpenView();
  l->mEnd1 = Units(0, 0, 9000);
  Bit_RenderAll();
  EXPECT_TRUE(All().empty());
}

TEST_F(Render, GlassIsAFlatSemiTransparentTriangleWithItsBitMode) {
  auto* g = new CGlassBit(Units(0, 0, 200), CVector{0, 0, 0}, 0, 100, 120, 140, 0, 0, 0);
  g->mCorner[1] = Units(10, 0, 200);
  g->mCorner[2] = Units(0, 10, 240);
  Bit_RenderAll();
  const auto slot = Slot(60);
  ASSERT_EQ(slot.size(), 2u);
  EXPECT_EQ(W(slot[0], 1), 0u);
  EXPECT_EQ(W(slot[1], 1), 0x22231E19u);
  EXPECT_EQ(X(W(slot[1], 3)), ScreenOf(10, 200));
}

TEST_F(Render, SpriteNearLimitIsHalfTheProjectionDistance) {
  Sprite(16, 16);
  FlatAt(160, 160);
  Bit_RenderAll();
  ASSERT_EQ(All().size(), 1u);
  OpenView();
  FlatBitList->mPos = Units(0, 0, 159);
  Bit_RenderAll();
  EXPECT_TRUE(All().empty());
  EXPECT_EQ(PrimPtr, Start());  // the 48 bytes were given back
}

TEST_F(Render, SpriteScaleLimit) {
  Sprite(16, 16);
  struct Case {
    int32_t size;
    bool big;
    bool drawn;
  } cases[] = {{800, false, true}, {802, false, false}, {802, true, true}};  // q 512, 513, 513
  for (const Case& c : cases) {
    OpenView();
    CFlatBit* b = FlatAt(200, c.size);
    if (c.big) b->SetFlags(FT4_BIG);
    Bit_RenderAll();
    EXPECT_EQ(All().size(), c.drawn ? 1u : 0u) << c.size;
    delete b;
  }
}

TEST_F(Render, SpriteCornersSmallSizesAndMirror) {
  struct Case {
    uint8_t w, h;
    int32_t W, H;
  } cases[] = {{4, 4, 2, 1}, {5, 5, 5, 5}, {16, 8, 16, 8}};
  for (const Case& c : cases) {
    Sprite(c.w, c.h);
    OpenView();
    CFlatBit* b = FlatAt(400, 400);  // q = 128: the frame's own size
    b->SetRGB(1, 2, 3);
    Bit_RenderAll();
    auto all = All();
    ASSERT_EQ(all.size(), 1u);
    uint8_t p[48];
    std::memcpy(p, all[0].second, sizeof p);
    const int32_t left = 320 + int8_t(-c.w / 2), top = 240 + int8_t(-c.h / 2);
    EXPECT_EQ(X(W(p, 2)), left);
    EXPECT_EQ(Y(W(p, 2)), top);
    EXPECT_EQ(X(W(p, 4)), left + c.W) << int(c.w);
    EXPECT_EQ(Y(W(p, 6)), top + c.H) << int(c.h);
    EXPECT_EQ(W(p, 1), 0x2C030201u);
    EXPECT_EQ(W(p, 11), GameMem_Offset(records.back()));
    EXPECT_EQ(all[0].first, 100u);
    // The page's semi-transparency bits are the sprite's (additive by default).
    EXPECT_EQ(W(p, 5) >> 16, 0x0120u);
    // Mirrored: the same points, left and right swapped.
    OpenView();
    b->SetFlags(FT4_MIRROR);
    Bit_RenderAll();
    all = All();
    ASSERT_EQ(all.size(), 1u);
    const uint8_t* m = all[0].second;
    EXPECT_EQ(W(m, 2), W(p, 4));
    EXPECT_EQ(W(m, 4), W(p, 2));
    EXPECT_EQ(W(m, 6), W(p, 8));
    EXPECT_EQ(W(m, 8), W(p, 6));
    delete b;
  }
}

TEST_F(Render, MagnifiedSpritesSampleInsideTheirFrame) {
  Sprite(16, 16);
  CFlatBit* b = FlatAt(200, 400);  // q 256
  Bit_RenderAll();
  const uint8_t* p = All().at(0).second;
  EXPECT_EQ(W(p, 5) & 0xFF, 15u);  // u of corner 1
  EXPECT_EQ((W(p, 7) >> 8) & 0xFF, 15u);  // v of corner 2
  EXPECT_EQ(W(p, 9) & 0xFFFF, 0x0F0Fu);
  EXPECT_EQ(W(p, 3), 0x12340000u);
  b->mClut = 0x4321;
  OpenView();
  Bit_RenderAll();
  EXPECT_EQ(W(All().at(0).second, 3), 0x43210000u);
}

TEST_F(Render, RotatedSpriteCorners) {
  Sprite(16, 16);
  CFlatBit* b = FlatAt(400, 400);
  b->SetRotation(1024);  // a quarter turn
  Bit_RenderAll();
  const uint8_t* p = All().at(0).second;
  const int64_t s = Math_SinFixed(1024), c = Math_CosFixed(1024), sc = (128 * 4096) >> 12;
  auto corner = [&](int32_t X, int32_t Y) {
    return std::make_pair(int32_t(320 + (((c * X - s * Y) * sc) >> 19)), int32_t(240 + (((s * X + c * Y) * sc) >> 19)));
  };
  EXPECT_EQ(std::make_pair(X(W(p, 2)), Y(W(p, 2))), corner(-8, -8));
  EXPECT_EQ(std::make_pair(X(W(p, 4)), Y(W(p, 4))), corner(8, -8));
  EXPECT_EQ(std::make_pair(X(W(p, 8)), Y(W(p, 8))), corner(8, 8));
}

TEST_F(Render, ASpriteWithoutAFrameDrawsNothing) {
  auto* b = new CFlatBit;
  b->mPos = Units(0, 0, 400);
  Bit_RenderAll();
  EXPECT_TRUE(All().empty());
  EXPECT_EQ(PrimPtr, Start());
}

TEST_F(Render, ShadowQuadIsSubtractiveAndNeedsEveryCorner) {
  Sequences({{"SHADOW", {Frame(Record(0, 0, 32, 32, 0x0120), -16, -16, 32, 32)}}});
  auto* q = new CQuadBit;
  q->SetTexture("Shadow", 0);
  q->SetFlags(QUADBIT_SUBTRACTIVE);
  q->SetSemiTrans();
  q->SetDepthBias(32);
  q->SetCorners(Units(-10, 0, 200), Units(10, 0, 200), Units(-10, 0, 240), Units(10, 0, 240));
  Bit_RenderAll();
  const auto all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].first, uint32_t((240 - 32) >> 2));  // the farthest corner, less the bias
  const uint8_t* p = all[0].second;
  EXPECT_EQ(Code(p), 0x2E);
  EXPECT_EQ(W(p, 5) >> 16, 0x0140u);
  EXPECT_EQ(W(p, 11), GameMem_Offset(records[0]));
  EXPECT_EQ(X(W(p, 4)), ScreenOf(10, 200));
  // One corner behind the camera: nothing, and the bytes given back.
  OpenView();
  q->mCorner3 = Units(10, 0, -5);
  Bit_RenderAll();
  EXPECT_TRUE(All().empty());
  EXPECT_EQ(PrimPtr, Start());
  // No texture record: skipped.
  OpenView();
  q->mCorner3 = Units(10, 0, 240);
  q->mQuadTexture = nullptr;
  Bit_RenderAll();
  EXPECT_TRUE(All().empty());
}

TEST_F(Render, ChunkFacesBackFacingSkippedEdgeOnDrawnAndTheWindowPair) {
  TextureRecord* tex = Record(0, 0, 8, 8);
  auto* c = new CChunkBit(CSVector{0, 0, 0}, CSVector{1, 0, 0}, CSVector{0, 1, 0});
  c->mTexture = tex;
  for (int f = 0; f < 4; ++f) c->mFaceColour[f] = uint32_t(f + 1);
  c->SetUV(7, 9, 1, 2, 3, 4, 5, 6);
  // p0, p1, p2 on one screen line (x = 320): face 0 is edge-on.
  c->mCorners[0] = {0, 0, 200};
  c->mCorners[1] = {0, 20, 200};
  c->mCorners[2] = {0, 40, 200};
  c->mCorners[3] = {30, 20, 220};
  c->mTexWindow = 0xE2012345u;
  Bit_RenderAll();
  const auto slot = Slot(220 >> 2);
  std::vector<uint32_t> faces;
  for (const uint8_t* p : slot)
    if (Code(p) == 0x24) faces.push_back(W(p, 1) & 0xFF);
  ASSERT_FALSE(slot.empty());
  EXPECT_EQ(W(slot.front(), 1), 0xE2012345u);  // the chunk's window first
  EXPECT_EQ(W(slot.back(), 1), 0xE2000000u);   // the full texture back after the faces
  // Face 0 edge-on, and of (0,3,1) and (1,3,2), which wind opposite ways on
  // screen, exactly one faces the camera; (2,3,0) shares (0,3,1)'s winding.
  const auto facing = [&](int a, int b, int d) {
    auto sx = [&](int k) { return int64_t(ScreenOf(c->mCorners[k].x, c->mCorners[k].z)); };
    auto sy = [&](int k) { return int64_t(240 + ((c->mCorners[k].y * (320 * 4096 / c->mCorners[k].z)) >> 12)); };
    return sx(a) * (sy(b) - sy(d)) + sx(b) * (sy(d) - sy(a)) + sx(d) * (sy(a) - sy(b)) <= 0;
  };
  std::vector<uint32_t> want;
  const int kFaces[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
  for (int f = 3; f >= 0; --f)
    if (facing(kFaces[f][0], kFaces[f][1], kFaces[f][2])) want.push_back(uint32_t(f + 1));
  EXPECT_EQ(faces, want);
  EXPECT_NE(std::find(faces.begin(), faces.end(), 1u), faces.end());
  for (const uint8_t* p : slot) {
    if (Code(p) != 0x24) continue;
    EXPECT_EQ(W(p, 3), c->mUV0);
    EXPECT_EQ(W(p, 9), GameMem_Offset(tex));
  }
}

TEST_F(Render, RibbonCollapseAndRestart) {
  Sequences({{"ribbon", {Frame(Record(0, 0, 16, 32), -8, -16, 16, 32)}}});
  // Created last to first, so the list runs 0, 1, 2, 3.
  CLinked2EndedBit* seg[4];
  for (int i = 3; i >= 0; --i) {
    seg[i] = new CLinked2EndedBit;
    seg[i]->SetTexture("ribbon");
  }
  seg[0]->SetFlags(FT4_FIRST_SEGMENT);
  seg[0]->mEndA = seg[0]->mEndB = Units(0, 0, 100);       // collapses: nothing
  seg[1]->mEndA = Units(0, 0, 100);                        // starts fresh from its own A
  seg[1]->mEndB = Units(0, 40, 100);
  seg[2]->mEndA = seg[1]->mEndB;
  seg[2]->mEndB = Units(0, 80, -50);                       // behind: breaks the strip
  seg[3]->mEndA = Units(0, 80, 100);                       // projected again
  seg[3]->mEndB = Units(0, 120, 100);
  Bit_RenderAll();
  const auto all = All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(PrimPtr - Start(), 2 * 48);
  // Half-width 400 * 16 / 100 >> 1 = 32; the strip runs down the screen
  // (dx 0, dy 128), so A1 = (A.x + 32, A.y) and A2 = (A.x - 32, A.y);
  // corners (A1, B1, A2, B2).
  const int32_t yA = 240 + ((80 * (320 * 4096 / 100)) >> 12), yB = 240 + ((120 * (320 * 4096 / 100)) >> 12);
  const uint8_t* p = all[0].second;  // segment 3, linked last into slot 25
  EXPECT_EQ(all[0].first, 25u);
  EXPECT_EQ(std::make_pair(X(W(p, 2)), Y(W(p, 2))), std::make_pair(352, yA));
  EXPECT_EQ(std::make_pair(X(W(p, 4)), Y(W(p, 4))), std::make_pair(352, yB));
  EXPECT_EQ(std::make_pair(X(W(p, 6)), Y(W(p, 6))), std::make_pair(288, yA));
  EXPECT_EQ(std::make_pair(X(W(p, 8)), Y(W(p, 8))), std::make_pair(288, yB));
  EXPECT_EQ(W(p, 5) & 0xFF, 15u);  // corner 1's u one smaller
}

TEST_F(Render, AnAreaFullInTheMiddleOfAGlowKeepsWhatWasLinked) {
  auto* g = GlowAt(0, 0, 400);
  auto* px = new CPixel;  // a later list
  px->mPos = Units(0, 0, 300);
  px->mTileSize = 1;
  // The BitMode, spoke 0's triangle and quad and spoke 1's triangle fit.
  const uint32_t room = 20 + 16 + 32 + 40 + 32 + 36;
  OpenView(room);
  std::memset(area + room, 0xA5, 128);
  Bit_RenderAll();
  EXPECT_LE(PrimPtr, PrimLimit);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(area[room + i], 0xA5) << i;
  const auto all = All();
  ASSERT_EQ(all.size(), 3u);
  for (const auto& e : all) EXPECT_EQ(e.first, 100u);
  EXPECT_EQ(Code(all[0].second), 0x32);
  EXPECT_EQ(Code(all[1].second), 0x3A);
  EXPECT_EQ(Code(all[2].second), 0x32);
  EXPECT_TRUE(Slot(75).empty());
  (void)g;
}

TEST_F(Render, ListsAreDrawnInTheirOrder) {
  // Pixels come after glows: in one slot a later list's packet is linked later.
  GlowAt(0, 0, 400)->mSpokeMask = 0;
  auto* px = new CPixel;
  px->mPos = Units(0, 0, 400);
  px->mTileColour = 0x68FFFFFFu;
  px->mTileSize = 1;
  Bit_RenderAll();
  const auto slot = Slot(100);
  ASSERT_EQ(slot.size(), 2u);
  EXPECT_EQ(Code(slot[0]), 0x68);
  EXPECT_EQ(Code(slot[1]), 0xE1);
}

TEST_F(Render, AGlowIsDrawnAdditiveInEitherWalkOrder) {
  // Its polygons are semi-transparent and untextured, so they blend by the
  // mode in force when the walk meets them: the glow's own mode primitive
  // (additive, mode 1, no texture) must come first in its slot whichever way
  // the slot is walked. A blue letter glow drawn subtractively looks yellow.
  for (int32_t mode : {0, 1}) {
    OpenView();
    RenderMode = mode;
    auto* g = GlowAt(0, 0, 800);
    Bit_RenderAll();
    auto slot = Slot(200);
    ASSERT_EQ(slot.size(), 17u) << mode;
    // The slot list runs from the last linked; the reversed walk starts at
    // the first linked.
    if (mode != 0) std::reverse(slot.begin(), slot.end());
    const uint8_t* first = slot[0];
    EXPECT_EQ(Code(first), 0xE1) << mode;
    EXPECT_EQ((W(first, 1) >> 5) & 3, 1u) << mode;
    EXPECT_EQ(W(first, 3), 0u) << mode;
    for (size_t i = 1; i < slot.size(); ++i) EXPECT_TRUE(Code(slot[i]) == 0x32 || Code(slot[i]) == 0x3A) << i;
    delete g;
  }
  RenderMode = 0;
}

}  // namespace
