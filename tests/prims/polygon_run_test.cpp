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

TEST_F(PolygonRunTest, FogStepOfAVertexFollowsItsDistance) {
  // A view with projection distance 257 and far distance F at draw scale 1.0
  // puts a vertex of weight r at d = 257 * 2^24 / (r * F) in 4.12 of the far
  // distance. Fog starts half way (0x800) and is complete one sixteenth of the
  // rest further on (0x880): step j = ((d - 0x800) * 32, at most 0x1000) * 255 >> 12.
  FogScaleSetting = 1.0f;
  struct Case {
    uint16_t far;
    int32_t rhw;
    int32_t step;  // -1: before the fog, the colour stays
  };
  const Case cases[] = {
      {256, 8225, -1},   // d = 0x7FF
      {256, 8224, 0},    // d = 0x800
      {256, 8192, 15},   // d = 0x808
      {256, 8100, 61},   // d = 0x81F
      {256, 7980, 123},  // d = 0x83E
      {256, 7741, 253},  // d = 0x87F
      {256, 7740, 255},  // d = 0x880
      {256, 16, 255},    // far beyond
      {512, 4096, 15},   // twice as far, twice the weight: d = 0x808 again
      {512, 4113, -1},   // d = 0x7FF
  };
  M3dViewport V = M3dDefaultViewport;
  V.projDistance = 257;
  M3dRenderState.viewport = &V;
  for (const Case& c : cases) {
    V.far = c.far;
    FixedPoly_ClearOT(ot, kOT);
    uint8_t* poly = Poly(0, 10, 10, 20, 20, 0x406080, 0, c.rhw);
    Add(1, poly);
    FixedPoly_BeginFrame(0x80000000u, 0xFF000000u);
    FogStart = 0x800;  // the frame begin's approximate division may land one below
    FixedPoly_DrawOT(&ot[kOT - 1]);
    D3DDevice->FlushIfPending();
    FixedPoly_EndFrame();
    uint32_t got;
    std::memcpy(&got, poly + 24 + 16, 4);
    uint32_t want = 0xFF406080u;
    if (c.step >= 0) {
      const uint32_t j = static_cast<uint32_t>(c.step);
      want = FogTable.alpha[0xFF][j] | FogTable.red[0x40][j] | FogTable.green[0x60][j] | FogTable.blue[0x80][j];
    }
    EXPECT_EQ(got, FixedPoly_MapColour(want)) << "far " << c.far << " weight " << c.rhw;
  }
  FogScaleSetting = 1.5f;
}

}  // namespace
