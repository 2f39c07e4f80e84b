#include "tests/device/device_fixture.h"

namespace {

TEST_F(DeviceTest, The301stRecordFlushesTheFirst300) {
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  FixedTLVertex t[3] = {V(0, 0, 0xFF00FF00), V(4 << 16, 0, 0xFF00FF00), V(0, 4 << 16, 0xFF00FF00)};
  for (int i = 0; i < 300; ++i) ASSERT_EQ(dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t), 0);
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 0u);
  EXPECT_EQ(dev->recordsUsed, 300);
  ASSERT_EQ(dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t), 0);
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 300u);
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

}  // namespace
