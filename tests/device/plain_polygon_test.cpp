// Plain (untextured, unweighted) polygons: queued like the textured ones and
// gathered into the quad buffer, drawn with three-component positions.
#include "tests/device/device_fixture.h"

namespace {

// A plain quad in 16.16 positions (x0, y0) to (x1, y1).
void PlainQuad(FixedTLVertex out[4], int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  out[0] = FixedTLVertex{x0, y0, 0, 0x10000, colour, 0, 0};
  out[1] = FixedTLVertex{x1, y0, 0, 0x10000, colour, 0, 0};
  out[2] = FixedTLVertex{x1, y1, 0, 0x10000, colour, 0, 0};
  out[3] = FixedTLVertex{x0, y1, 0, 0x10000, colour, 0, 0};
}

TEST_F(DeviceTest, PlainPolygonsShareOneDraw) {
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  for (int i = 0; i < 10; ++i) {
    FixedTLVertex q[4];
    PlainQuad(q, (10 * i) << 16, 0, (10 * i + 8) << 16, 8 << 16, 0xFF00FF00);
    ASSERT_EQ(dev->DrawFixedPrimitiveUP(D3DPT_PLAINPOLYGON_PPC, 2, q), 0);
  }
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 0u);
  dev->FlushIfPending();
  EXPECT_EQ(Named("glDrawArrays"), std::vector<std::string>{"glDrawArrays(4,0,60)"});
  EXPECT_EQ(Named("glVertexPointer"), std::vector<std::string>{"glVertexPointer(3,0x140C,40)"});
  EXPECT_TRUE(Named("glTexCoordPointer").empty());
  EXPECT_FALSE(Logged("glEnableClientState(0x8078)"));  // no texture coordinates
  EXPECT_EQ(dev->queueHead, nullptr);
}

TEST_F(DeviceTest, FiftyOnePlainQuadsBecomeTwoDraws) {
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  for (int i = 0; i < 51; ++i) {
    FixedTLVertex q[4];
    PlainQuad(q, i << 16, 0, (i + 1) << 16, 8 << 16, 0xFFFFFFFF);
    dev->DrawFixedPrimitiveUP(D3DPT_PLAINPOLYGON_PPC, 2, q);
  }
  dev->FlushIfPending();
  EXPECT_EQ(Named("glDrawArrays"), (std::vector<std::string>{"glDrawArrays(4,0,300)", "glDrawArrays(4,0,6)"}));
}

TEST_F(DeviceTest, PlainPolygonsLandOnTheSamePixelsAsFansDrawnOneByOne) {
  // Fractional corners, a clipped five-sided polygon and gouraud colours:
  // the gathered draw must match the fans pixel for pixel.
  struct Poly {
    int n;
    FixedTLVertex v[6];
  };
  std::vector<Poly> polys;
  uint32_t seed = 12345;
  auto rnd = [&](uint32_t m) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % m;
  };
  for (int i = 0; i < 40; ++i) {
    const int32_t cx = static_cast<int32_t>(40 + rnd(560)) << 16, cy = static_cast<int32_t>(40 + rnd(400)) << 16;
    const int32_t r = static_cast<int32_t>(8 + rnd(30)) << 16;
    Poly p{i % 5 == 0 ? 5 : 4, {}};
    // Corners round a circle (convex), nudged by fractions of a pixel.
    static const int kDir[5][2] = {{0, -10}, {9, -3}, {6, 8}, {-6, 8}, {-9, -3}};
    static const int kQuad[4][2] = {{-7, -7}, {7, -7}, {7, 7}, {-7, 7}};
    for (int k = 0; k < p.n; ++k) {
      const int* d = p.n == 5 ? kDir[k] : kQuad[k];
      p.v[k] = FixedTLVertex{cx + d[0] * (r / 10) + static_cast<int32_t>(rnd(0x10000)),
                             cy + d[1] * (r / 10) + static_cast<int32_t>(rnd(0x10000)),
                             static_cast<int32_t>(rnd(0x10000)), 0x10000, 0xFF000000u | rnd(0x1000000), 0, 0};
    }
    polys.push_back(p);
  }
  auto draw = [&](uint32_t type) {
    OpenFrame();
    dev->SetVertexShader(D3DFVF_TL_COLOUR);
    for (const Poly& p : polys) dev->DrawFixedPrimitiveUP(type, static_cast<uint32_t>(p.n - 2), p.v);
    dev->FlushIfPending();
    return Frame();
  };
  const auto fans = draw(D3DPT_TRIANGLEFAN);
  GlLog_Clear();
  const auto plain = draw(D3DPT_PLAINPOLYGON_PPC);
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 1u);
  ASSERT_EQ(fans.size(), plain.size());
  size_t differing = 0, covered = 0;
  for (size_t i = 0; i + 3 < fans.size(); i += 4) {
    if (fans[i] | fans[i + 1] | fans[i + 2]) ++covered;
    if (fans[i] != plain[i] || fans[i + 1] != plain[i + 1] || fans[i + 2] != plain[i + 2]) ++differing;
  }
  EXPECT_GT(covered, 10000u);
  EXPECT_EQ(differing, 0u);
}

TEST_F(DeviceTest, PolygonRunsBreakWhereTheKindChangesAndKeepTheirOrder) {
  // Red plain quad, a textured-kind blue quad over it, a plain green one over
  // that: three draws in submission order.
  OpenFrame();
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  FixedTLVertex a[4], b[4], c[4];
  PlainQuad(a, 0, 0, 100 << 16, 100 << 16, 0xFFFF0000);
  Quad(b, 50, 50, 150, 150, 0xFF0000FF);
  PlainQuad(c, 100 << 16, 100 << 16, 200 << 16, 200 << 16, 0xFF00FF00);
  dev->DrawFixedPrimitiveUP(D3DPT_PLAINPOLYGON_PPC, 2, a);
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, b);
  dev->DrawFixedPrimitiveUP(D3DPT_PLAINPOLYGON_PPC, 2, c);
  dev->FlushIfPending();
  EXPECT_EQ(Named("glDrawArrays"),
            (std::vector<std::string>{"glDrawArrays(4,0,6)", "glDrawArrays(4,0,6)", "glDrawArrays(4,0,6)"}));
  EXPECT_EQ(Named("glVertexPointer"), (std::vector<std::string>{"glVertexPointer(3,0x140C,40)",
                                                                 "glVertexPointer(4,0x140C,40)",
                                                                 "glVertexPointer(3,0x140C,40)"}));
  auto f = Frame();
  EXPECT_EQ(Pixel(f, 20, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(f, 75, 75), 0x0000FFu);
  EXPECT_EQ(Pixel(f, 125, 125), 0x00FF00u);
  EXPECT_EQ(Pixel(f, 175, 175), 0x00FF00u);
}

TEST_F(DeviceTest, PlainPolygonsDrawOnlyInTheUntexturedFormat) {
  FixedTLVertex q[4];
  PlainQuad(q, 0, 0, 8 << 16, 8 << 16, 0xFFFFFFFF);
  // Never drawn at once.
  float fv[4][5] = {};
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_PLAINPOLYGON_PPC, 2, fv), D3DERR_INVALIDCALL_PPC);
  // Queued in the textured format: dropped by the flush, while a textured
  // polygon of the same flush is still drawn.
  dev->SetVertexShader(D3DFVF_TL_COLOUR_TEX1);
  EXPECT_EQ(dev->DrawFixedPrimitiveUP(D3DPT_PLAINPOLYGON_PPC, 2, q), 0);
  FixedTLVertex t[4];
  Quad(t, 0, 0, 8, 8, 0xFFFFFFFF);
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, t);
  dev->FlushIfPending();
  EXPECT_EQ(Named("glDrawArrays"), std::vector<std::string>{"glDrawArrays(4,0,6)"});
  EXPECT_EQ(Named("glVertexPointer"), std::vector<std::string>{"glVertexPointer(4,0x140C,40)"});
  EXPECT_EQ(dev->queueHead, nullptr);
}

}  // namespace
