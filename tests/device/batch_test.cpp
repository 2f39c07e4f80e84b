#include "tests/device/device_fixture.h"

namespace {

TEST_F(DeviceTest, The301stRecordFlushesTheFirst300) {
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  FixedTLVertex t[3] = {V(0, 0, 0xFF00FF00), V(4 << 16, 0, 0xFF00FF00), V(0, 4 << 16, 0xFF00FF00)};
  for (int i = 0; i < 300; ++i) ASSERT_EQ(dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t), 0);
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 0u);
  EXPECT_EQ(dev->recordsUsed, 300);
  ASSERT_EQ(dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t), 0);
  // The 300 triangles go as one run through the 300-vertex buffer.
  EXPECT_EQ(Named("glDrawArrays"), (std::vector<std::string>{"glDrawArrays(4,0,300)", "glDrawArrays(4,0,300)",
                                                             "glDrawArrays(4,0,300)"}));
  EXPECT_EQ(dev->recordsUsed, 1);
  ASSERT_NE(dev->queueHead, nullptr);
  EXPECT_EQ(dev->queueHead->next, nullptr);
}

TEST_F(DeviceTest, FiftyOneQuadsBecomeTwoDraws) {
  for (int i = 0; i < 51; ++i) {
    FixedTLVertex q[4];
    Quad(q, i, 0, i + 1, 8, 0xFFFFFFFF);
    dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
  }
  dev->FlushIfPending();
  EXPECT_EQ(Named("glDrawArrays"), (std::vector<std::string>{"glDrawArrays(4,0,300)", "glDrawArrays(4,0,6)"}));
  EXPECT_EQ(dev->queueHead, nullptr);
}

TEST_F(DeviceTest, SixVertexPolygonIsAFanOfFourTriangles) {
  FixedTLVertex p[6];
  for (int i = 0; i < 6; ++i) p[i] = V((10 + i) << 12, (20 + i) << 12, 0xFFFFFFFF, 0x1000);
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 4, p);
  dev->FlushIfPending();
  EXPECT_EQ(Named("glDrawArrays"), std::vector<std::string>{"glDrawArrays(4,0,12)"});
}

TEST_F(DeviceTest, FlushDrawsInSubmissionOrder) {
  // An opaque red triangle, then a blue quad over it: the quad, queued last,
  // must end on top (back-to-front order of the ordering table).
  OpenFrame();
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  FixedTLVertex t[3] = {V(0, 0, 0xFFFF0000), V(200 << 16, 0, 0xFFFF0000), V(0, 200 << 16, 0xFFFF0000)};
  dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t);
  FixedTLVertex q[4];
  Quad(q, 0, 0, 100, 100, 0xFF0000FF);
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
  FixedTLVertex g[3] = {V(50 << 16, 50 << 16, 0xFF00FF00), V(60 << 16, 50 << 16, 0xFF00FF00),
                        V(50 << 16, 60 << 16, 0xFF00FF00)};
  dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, g);
  dev->FlushIfPending();
  auto draws = Named("glDrawArrays");
  EXPECT_EQ(draws, (std::vector<std::string>{"glDrawArrays(4,0,3)", "glDrawArrays(4,0,6)", "glDrawArrays(4,0,3)"}));
  auto f = Frame();
  EXPECT_EQ(Pixel(f, 20, 20), 0x0000FFu);   // the quad over the red triangle
  EXPECT_EQ(Pixel(f, 52, 52), 0x00FF00u);   // the last triangle over the quad
  EXPECT_EQ(Pixel(f, 150, 20), 0xFF0000u);  // red alone
  EXPECT_EQ(Pixel(f, 300, 300), 0x000000u);
}

TEST_F(DeviceTest, QuadWeightsGiveTheSamePositions) {
  OpenFrame();
  // w = 0x1000 and w = 0x10000: the divide by w gives the same screen place.
  FixedTLVertex a[4];
  Quad(a, 10, 10, 30, 30, 0xFFFF0000);
  FixedTLVertex b[4];
  Quad(b, 100, 10, 120, 30, 0xFF00FF00);
  for (auto& v : b) v.w = 0x10000;
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, a);
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, b);
  dev->FlushIfPending();
  auto f = Frame();
  EXPECT_EQ(Pixel(f, 20, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(f, 110, 20), 0x00FF00u);
  EXPECT_EQ(Pixel(f, 9, 20), 0u);
  EXPECT_EQ(Pixel(f, 121, 20), 0u);
  EXPECT_EQ(Pixel(f, 110, 31), 0u);
}

TEST_F(DeviceTest, PrimitiveTypesAndFormats) {
  FixedTLVertex t[3] = {V(0, 0, 0xFFFFFFFF), V(1 << 16, 0, 0xFFFFFFFF), V(0, 1 << 16, 0xFFFFFFFF)};
  EXPECT_EQ(dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr), D3DERR_INVALIDCALL_PPC);
  EXPECT_EQ(dev->queueHead, nullptr);
  // Type 5 is queued, and the flush draws nothing for it.
  EXPECT_EQ(dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLESTRIP, 1, t), 0);
  EXPECT_NE(dev->queueHead, nullptr);
  dev->FlushIfPending();
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 0u);
  // Float vertices: a polygon is refused, a wrong format too.
  float fv[3][5] = {};
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_POLYGON_PPC, 1, fv), D3DERR_INVALIDCALL_PPC);
  EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr), D3DERR_INVALIDCALL_PPC);
  dev->SetVertexShader(D3DFVF_TL_COLOUR_TEX1);
  EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_LINELIST, 1, fv), D3DERR_UNSUPPORTED_PPC);
  // A record whose format does not suit is dropped by the flush.
  dev->DrawFixedPrimitiveUP(D3DPT_LINELIST, 1, t);
  dev->FlushIfPending();
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 0u);
}

TEST_F(DeviceTest, FloatVerticesDrawAtOnceAheadOfTheQueue) {
  OpenFrame();
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  struct FV {
    float x, y, z, rhw;
    uint32_t c;
  } fv[4] = {{200, 200, 0, 1, 0xFFFFFF00}, {260, 200, 0, 1, 0xFFFFFF00}, {260, 260, 0, 1, 0xFFFFFF00},
             {200, 260, 0, 1, 0xFFFFFF00}};
  FixedTLVertex t[3] = {V(0, 0, 0xFFFFFFFF), V(1 << 16, 0, 0xFFFFFFFF), V(0, 1 << 16, 0xFFFFFFFF)};
  dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fv), 0);
  EXPECT_EQ(Named("glDrawArrays"), std::vector<std::string>{"glDrawArrays(6,0,4)"});
  EXPECT_NE(dev->queueHead, nullptr);
  auto f = Frame();
  EXPECT_EQ(Pixel(f, 230, 230), 0xFFFF00u);
}

TEST_F(DeviceTest, TexturedFloatFanMatchesTriangleList) {
  // Format 324 fans go through a scaled fixed-point path; triangle lists
  // through floats. Both must land on the same pixels.
  OpenFrame();
  dev->SetVertexShader(D3DFVF_TL_COLOUR_TEX1);
  struct FV {
    float x, y, z, rhw;
    uint32_t c;
    float u, v;
  };
  FV fan[4] = {{300, 100, 0.5f, 0.5f, 0xFF00FFFF, 0, 0}, {340, 100, 0.5f, 0.5f, 0xFF00FFFF, 1, 0},
               {340, 140, 0.5f, 0.5f, 0xFF00FFFF, 1, 1}, {300, 140, 0.5f, 0.5f, 0xFF00FFFF, 0, 1}};
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan), 0);
  FV list[3] = {{400, 100, 0.5f, 0.5f, 0xFFFF00FF, 0, 0}, {440, 100, 0.5f, 0.5f, 0xFFFF00FF, 1, 0},
                {400, 140, 0.5f, 0.5f, 0xFFFF00FF, 0, 1}};
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, list), 0);
  auto f = Frame();
  EXPECT_EQ(Pixel(f, 320, 120), 0x00FFFFu);
  EXPECT_EQ(Pixel(f, 405, 105), 0xFF00FFu);
  EXPECT_EQ(Pixel(f, 345, 120), 0u);
}

// Filled records whose vertices share one place draw nothing and are not
// queued; points and lines are kept whatever their places.
TEST_F(DeviceTest, RecordsCollapsedToAPointAreNotQueued) {
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  const FixedTLVertex p = V(5 << 16, 7 << 16, 0xFFFFFFFF);
  FixedTLVertex same[6] = {p, p, p, p, p, p};
  same[2].z = 99;  // depth and colour do not give it an area
  same[3].colour = 0xFF00FF00;
  struct Case {
    uint32_t type, prims;
    bool queued;
  } cases[] = {
      {D3DPT_TRIANGLELIST, 1, false}, {D3DPT_TRIANGLELIST, 2, false}, {D3DPT_TRIANGLEFAN, 2, false},
      {D3DPT_POLYGON_PPC, 2, false},  {D3DPT_PLAINPOLYGON_PPC, 4, false}, {D3DPT_POINTLIST, 1, true},
      {D3DPT_LINELIST, 1, true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(dev->DrawFixedPrimitiveUP(c.type, c.prims, same), 0);
    EXPECT_EQ(dev->queueHead != nullptr, c.queued) << c.type;
    dev->ResetBatch();
  }
  // One vertex elsewhere, or another weight, is a shape again.
  FixedTLVertex moved[3] = {p, p, p};
  moved[2].x += 1;
  dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, moved);
  EXPECT_NE(dev->queueHead, nullptr);
  dev->ResetBatch();
  FixedTLVertex weighed[4] = {p, p, p, p};
  weighed[1].w = 0x2000;
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, weighed);
  EXPECT_NE(dev->queueHead, nullptr);
  dev->ResetBatch();
}

// Consecutive triangle lists and fans of one state go as one draw, and land
// on the pixels GL gives each drawn on its own (lists and fans as such).
TEST_F(DeviceTest, ConsecutiveTrianglesAndFansShareOneDrawOnTheSamePixels) {
  for (uint32_t fvf : {static_cast<uint32_t>(D3DFVF_TL_COLOUR), static_cast<uint32_t>(D3DFVF_TL_COLOUR_TEX1)}) {
    auto draw = [&] {
      OpenFrame();
      dev->SetVertexShader(fvf);
      dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
      dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
      dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      const int32_t w = fvf == D3DFVF_TL_COLOUR ? 0x10000 : 0x8000;
      const int32_t s = fvf == D3DFVF_TL_COLOUR ? 16 : 15;  // positions are divided by w when textured
      for (int i = 0; i < 12; ++i) {
        const int x = 20 + 37 * i, y = 30 + 11 * i;
        FixedTLVertex t[3] = {V(x << s, y << s, 0xFF402010u, w), V((x + 90) << s, (y + 7) << s, 0xFF104020u, w),
                              V((x + 13) << s, (y + 81) << s, 0xFF201040u, w)};
        dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t);
        FixedTLVertex f[5] = {V((x + 5) << s, (y + 100) << s, 0xFF303030u, w),
                              V((x + 60) << s, (y + 104) << s, 0xFF600000u, w),
                              V((x + 70) << s, (y + 150) << s, 0xFF006000u, w),
                              V((x + 30) << s, (y + 170) << s, 0xFF000060u, w),
                              V((x + 1) << s, (y + 140) << s, 0xFF202020u, w)};
        dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLEFAN, 3, f);
      }
      dev->FlushIfPending();
      return Frame();
    };
    GlLog_Clear();
    const std::vector<uint8_t> merged = draw();
    EXPECT_EQ(GlLog_Count("glDrawArrays"), 1u) << fvf;  // 12 * 3 + 12 * 9 = 144 vertices
    dev->batching = 0;
    GlLog_Clear();
    const std::vector<uint8_t> alone = draw();
    dev->batching = 1;
    EXPECT_EQ(GlLog_Count("glDrawArrays"), 24u) << fvf;
    ASSERT_EQ(merged.size(), alone.size());
    size_t differing = 0, lit = 0;
    for (size_t i = 0; i < merged.size(); ++i) {
      differing += merged[i] != alone[i];
      lit += alone[i] != 0;
    }
    EXPECT_EQ(differing, 0u) << fvf;
    EXPECT_GT(lit, 10000u) << fvf;
  }
}

}  // namespace
