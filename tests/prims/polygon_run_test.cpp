// Device polygons as the walk hands them over: untextured runs share draws
// without changing what is drawn, textures come back for the textured ones,
// and the fog of a vertex follows its weight and the current settings.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/headless_host.h"
#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/screens/video.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/d3dtexpcport.h"
#include "pc/device/d3dpresent.h"
#include "pc/fixedPoly.h"
#include "pc/fixmath.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/gl.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "pc/wingl.h"

namespace {

constexpr int kOT = 8;

struct PolygonRunTest : ::testing::Test {
  uint8_t* area = nullptr;
  uint32_t used = 0;
  OTEntry* ot = nullptr;
  uint8_t texels[4 * 4] = {};
  uint16_t palette[16] = {0, static_cast<uint16_t>(31 << 11 | 1)};  // index 1 red

  void SetUp() override {
    StartHeadlessHost(INPUT_MODE_FRONTEND);
    if (HasFatalFailure()) return;
    area = static_cast<uint8_t*>(Mem_Alloc(1u << 20, 1, 1, nullptr));
    ot = reinterpret_cast<OTEntry*>(New(kOT * 8));
    FixedPoly_ClearOT(ot, kOT);
  }
  void TearDown() override {
    GlLog_Enable(false);
    GlLog_Clear();
    D3D_Shutdown(1);
    WinGl_ResetForTest();
    Present_ResetForTest();
    DB_Free();
    Mem_Free(area);
    Main_FreeHeapBlock();
    FixedPoly_ResetForTest();
    M3dRenderState.viewport = &M3dDefaultViewport;
    M3dRenderState.fogStartSetting = 0x7FFF;
  }

  uint8_t* New(uint32_t bytes) {
    uint8_t* p = area + used;
    used += (bytes + 3) & ~3u;
    EXPECT_LE(used, 1u << 20);
    std::memset(p, 0, bytes);
    return p;
  }
  // A red 4 x 4 texture linked to a fresh owner record.
  uint32_t Texture() {
    std::memset(texels, 0x11, sizeof texels);
    uint8_t* owner = New(32);
    EXPECT_NE(Tex_CreateFromPixels(texels, 4, 4, palette, 16, owner), nullptr);
    return GameMem_Offset(owner);
  }
  // A 0xB8 polygon over (x0, y0)-(x1, y1) in 20.12, every vertex of weight rhw.
  uint8_t* Poly(uint32_t owner, int x0, int y0, int x1, int y1, uint32_t rgb, uint32_t flags = DXPOLY_NOFOG,
                int32_t rhw = 0x1000) {
    uint8_t* p = New(PRIMSIZE_DXPOLY_HEADER + 4 * 28);
    p[7] = PRIM_DXPOLY;
    std::memcpy(p + 8, &flags, 4);
    std::memcpy(p + 16, &owner, 4);
    const uint32_t n = 4;
    std::memcpy(p + 20, &n, 4);
    const int c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
      FixedTLVertex v{c[i][0] << 12, c[i][1] << 12, 0x800, rhw, rgb, c[i][0] > x0 ? 0x10000 : 0,
                      c[i][1] > y0 ? 0x10000 : 0};
      std::memcpy(p + 24 + 28 * i, &v, 28);
    }
    return p;
  }
  void Add(int k, uint8_t* p) { FixedPoly_AddPrim(&ot[k], p); }
  std::vector<uint8_t> Frame() {
    FixedPoly_BeginFrame(0x80000000u, 0xFF000000u);
    FixedPoly_DrawOT(&ot[kOT - 1]);
    D3DDevice->FlushIfPending();
    bool was = GlLog_Enabled();
    GlLog_Enable(false);
    auto f = Png_ReadFrame(640, 480);
    GlLog_Enable(was);
    FixedPoly_EndFrame();
    return f;
  }
  static uint32_t Pixel(const std::vector<uint8_t>& f, int x, int y) {
    const uint8_t* p = &f[(static_cast<size_t>(y) * 640 + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
};

TEST_F(PolygonRunTest, UntexturedPolygonsShareADrawAndTexturesComeBack) {
  const uint32_t tex = Texture();
  // Drawn in this order: a textured quad, ten untextured ones, a textured one
  // with the same texture, which must be textured again.
  Add(3, Poly(tex, 0, 0, 40, 40, 0xFFFFFF));
  for (int i = 0; i < 10; ++i) Add(2, Poly(0, 50 + 30 * i, 0, 75 + 30 * i, 40, 0x00FF00));
  Add(1, Poly(tex, 0, 100, 40, 140, 0xFFFFFF));
  GlLog_Clear();
  GlLog_Enable(true);
  auto f = Frame();
  GlLog_Enable(false);
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 3u);
  EXPECT_EQ(Pixel(f, 20, 20), 0xFF0000u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Pixel(f, 62 + 30 * i, 20), 0x00FF00u) << i;
  EXPECT_EQ(Pixel(f, 20, 120), 0xFF0000u);
}

TEST_F(PolygonRunTest, UntexturedFloatPolygonsDoNotSampleTheLastTexture) {
  Add(2, Poly(Texture(), 0, 0, 40, 40, 0xFFFFFF));
  uint8_t* b0 = New(PRIMSIZE_DXPOLY_HEADER + 3 * 20);
  b0[7] = PRIM_DXPOLYB;
  const uint32_t n = 3;
  std::memcpy(b0 + 20, &n, 4);
  const float q[3][2] = {{100, 10}, {200, 10}, {100, 110}};
  for (int i = 0; i < 3; ++i) {
    const float rec[4] = {q[i][0], q[i][1], 0.5f, 1.0f};
    const uint32_t c = 0x00FF00u;
    std::memcpy(b0 + 24 + 20 * i, rec, 16);
    std::memcpy(b0 + 24 + 20 * i + 16, &c, 4);
  }
  Add(1, b0);
  auto f = Frame();
  EXPECT_EQ(Pixel(f, 20, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(f, 120, 30), 0x00FF00u);
}

// The fog of one vertex by the fog rules, worked out here on its own.
uint32_t ExpectedFog(uint32_t colour, int32_t rhw, const M3dViewport& V) {
  int32_t r = rhw == 0 ? 1 : rhw;
  int32_t t1 = 0, t2 = 0, d = 0, f = 0;
  Fix_Div(static_cast<int32_t>(V.projDistance) << 12, r, &t1, 12);
  Fix_Mul(FogScale, static_cast<int32_t>(V.far) << 12, &t2, 12);
  if (t2 == 0) t2 = 1;
  Fix_Div(t1, t2, &d, 12);
  if (d < FogStart) return colour;
  Fix_Div16(d - FogStart, 0x1000 - FogStart, &f);
  if (f > 0x1000) f = 0x1000;
  if (f < 0) f = 0;
  const uint32_t j = static_cast<uint32_t>(f * 255) >> 12;
  return FogTable.alpha[colour >> 24][j] | FogTable.red[(colour >> 16) & 0xFF][j] |
         FogTable.green[(colour >> 8) & 0xFF][j] | FogTable.blue[colour & 0xFF][j];
}

TEST_F(PolygonRunTest, FogFollowsEachWeightAndTheCurrentView) {
  // Many weights, near and far and repeated, in one walk; then the same
  // weights under a view reaching four times as far. Each vertex's colour is
  // written back into its packet.
  M3dViewport views[2] = {M3dDefaultViewport, M3dDefaultViewport};
  views[0].far = 2000;
  views[1].far = 8000;
  std::vector<int32_t> weights;
  for (int i = 0; i < 300; ++i) weights.push_back(8 + (i % 150) * 37);
  for (M3dViewport& V : views) {
    M3dRenderState.viewport = &V;
    M3dRenderState.fogStartSetting = static_cast<int16_t>(V.far / 4);
    FixedPoly_ClearOT(ot, kOT);
    std::vector<uint8_t*> polys;
    for (int32_t w : weights) {
      polys.push_back(Poly(0, 10, 10, 20, 20, 0x406080, 0, w));
      Add(1, polys.back());
    }
    Frame();
    ASSERT_LT(FogStart, 0x1000);
    int fogged = 0;
    for (size_t i = 0; i < polys.size(); ++i) {
      uint32_t c;
      std::memcpy(&c, polys[i] + 24 + 16, 4);
      const uint32_t want = FixedPoly_MapColour(ExpectedFog(0xFF406080u, weights[i], V));
      ASSERT_EQ(c, want) << "far " << V.far << " weight " << weights[i];
      fogged += c != 0xFF406080u;
    }
    EXPECT_GT(fogged, 0);
    EXPECT_LT(fogged, static_cast<int>(polys.size()));
  }
}

}  // namespace
