#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/headless_host.h"
#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/screens/video.h"
#include "game/skater/career.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/device/d3dpresent.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/gl.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "pc/wingl.h"

namespace {

std::vector<std::string> g_lines;
void Capture(const char* t) { g_lines.emplace_back(t); }

// A packet writer over a scratch area of the game memory space.
struct Packets {
  uint8_t* base = nullptr;
  uint32_t used = 0;
  uint32_t size = 0;
  uint8_t* New(uint32_t bytes) {
    uint8_t* p = base + used;
    used += (bytes + 3) & ~3u;
    EXPECT_LE(used, size);
    std::memset(p, 0, bytes);
    return p;
  }
};

void P16(uint8_t* p, int off, int v) {
  int16_t s = static_cast<int16_t>(v);
  std::memcpy(p + off, &s, 2);
}
void P32(uint8_t* p, int off, uint32_t v) { std::memcpy(p + off, &v, 4); }
void PF(uint8_t* p, int off, float v) { std::memcpy(p + off, &v, 4); }
void Head(uint8_t* p, uint8_t code, uint32_t rgb) {
  p[4] = static_cast<uint8_t>(rgb >> 16);
  p[5] = static_cast<uint8_t>(rgb >> 8);
  p[6] = static_cast<uint8_t>(rgb);
  p[7] = code;
}
void Rgb(uint8_t* p, int off, uint32_t rgb) {
  p[off] = static_cast<uint8_t>(rgb >> 16);
  p[off + 1] = static_cast<uint8_t>(rgb >> 8);
  p[off + 2] = static_cast<uint8_t>(rgb);
}

// Depth of the probe packets: with the test on (the frame clears to 0 and
// passes greater-or-equal).
constexpr float kDepth = 0.5f;

struct PrimTest : ::testing::Test {
  Packets pk;
  OTEntry* ot = nullptr;
  static constexpr int kOT = 8;
  uint8_t* owner = nullptr;
  D3DTexture* tex = nullptr;
  uint8_t texels[4 * 4] = {};
  // 16 colours, 4-bit texels; index 1 red, 2 blue.
  uint16_t palette[16] = {0, static_cast<uint16_t>(31 << 11 | 1), static_cast<uint16_t>(31 << 1 | 1)};

  void SetUp() override {
    StartHeadlessHost(INPUT_MODE_FRONTEND);
    if (HasFatalFailure()) return;
    pk.size = 1u << 20;
    pk.base = static_cast<uint8_t*>(Mem_Alloc(pk.size, 1, 1, nullptr));
    ot = reinterpret_cast<OTEntry*>(pk.New(kOT * 8));
    FixedPoly_ClearOT(ot, kOT);
    g_lines.clear();
    Debug_SetSink(Capture);
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    GlLog_Enable(false);
    GlLog_Clear();
    RenderMode = 0;
    D3D_Shutdown(1);
    WinGl_ResetForTest();
    Present_ResetForTest();
    DB_Free();
    Mem_Free(pk.base);
    Main_FreeHeapBlock();
    FixedPoly_ResetForTest();
    InputMode = INPUT_MODE_FRONTEND;
  }

  // A 4 x 4 texture of one palette colour linked to a fresh owner record.
  uint32_t Texture(uint8_t index = 1) {
    std::memset(texels, index | index << 4, sizeof texels);  // rows of 2 bytes
    owner = pk.New(32);
    tex = Tex_CreateFromPixels(texels, 4, 4, palette, 16, owner);
    EXPECT_NE(tex, nullptr);
    return GameMem_Offset(owner);
  }

  void Add(int k, uint8_t* p) { FixedPoly_AddPrim(&ot[k], p); }
  void Walk() { FixedPoly_DrawOT(&ot[kOT - 1]); }
  // One frame: begin, walk, and the frame read back before presentation.
  std::vector<uint8_t> Frame(uint32_t clear = 0xFF000000u) {
    FixedPoly_BeginFrame(0x80000000u, clear);
    Walk();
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
  static bool Near(uint32_t got, uint32_t want, int tol = 3) {
    for (int s = 0; s < 24; s += 8) {
      int a = static_cast<int>((got >> s) & 0xFF), b = static_cast<int>((want >> s) & 0xFF);
      if (std::abs(a - b) > tol) return false;
    }
    return true;
  }

  uint8_t* Tile(uint8_t code, int x, int y, int w, int h, uint32_t rgb, float depth = kDepth) {
    uint8_t* p = pk.New(PRIMSIZE_TILE);
    Head(p, code, rgb);
    P16(p, 8, x), P16(p, 10, y), P16(p, 12, w), P16(p, 14, h);
    PF(p, 16, depth);
    return p;
  }
  uint8_t* Quad4(uint8_t code, int x0, int y0, int x1, int y1, uint32_t rgb) {
    uint8_t* p = pk.New(PRIMSIZE_F4);
    Head(p, code, rgb);
    P16(p, 8, x0), P16(p, 10, y0), P16(p, 12, x1), P16(p, 14, y0);
    P16(p, 16, x0), P16(p, 18, y1), P16(p, 20, x1), P16(p, 22, y1);
    PF(p, 24, kDepth);
    return p;
  }
  uint8_t* DrawMode(uint32_t mode) {
    uint8_t* p = pk.New(PRIMSIZE_DRAWMODE);
    P32(p, 4, 0xE1000000u | mode << 5);
    return p;
  }
};

// ---- One pixel probe per packet family --------------------------------

TEST_F(PrimTest, FlatPolygonsAndRectangles) {
  uint8_t* f3 = pk.New(PRIMSIZE_F3);
  Head(f3, PRIM_F3, 0xC83232);
  P16(f3, 8, 10), P16(f3, 10, 10), P16(f3, 12, 110), P16(f3, 14, 10), P16(f3, 16, 10), P16(f3, 18, 110);
  PF(f3, 20, kDepth);
  Add(1, f3);
  Add(1, Quad4(PRIM_F4, 200, 10, 300, 60, 0x32C832));
  Add(1, Tile(PRIM_TILE, 400, 10, 50, 40, 0x3232C8));
  Add(1, Tile(PRIM_TILE8, 500, 10, 0, 0, 0xFFFF00));
  Add(1, Tile(PRIM_TILE16, 520, 10, 0, 0, 0x00FFFF));
  Add(1, Tile(PRIM_TILE1, 560, 10, 0, 0, 0xFF00FF));
  auto f = Frame();
  EXPECT_TRUE(Near(Pixel(f, 30, 30), 0xC83232));
  EXPECT_EQ(Pixel(f, 100, 100), 0u);  // outside the triangle
  EXPECT_TRUE(Near(Pixel(f, 250, 35), 0x32C832));
  EXPECT_TRUE(Near(Pixel(f, 425, 30), 0x3232C8));
  EXPECT_TRUE(Near(Pixel(f, 504, 14), 0xFFFF00));
  EXPECT_EQ(Pixel(f, 509, 14), 0u);  // 8 wide
  EXPECT_TRUE(Near(Pixel(f, 534, 24), 0x00FFFF));
  EXPECT_TRUE(Near(Pixel(f, 560, 10), 0xFF00FF));
  EXPECT_EQ(Pixel(f, 561, 11), 0u);
}

TEST_F(PrimTest, GouraudPolygonsAndLines) {
  uint8_t* g4 = pk.New(PRIMSIZE_G4);
  Head(g4, PRIM_G4, 0xFF0000);
  P16(g4, 8, 0), P16(g4, 10, 0);
  Rgb(g4, 12, 0x00FF00), P16(g4, 16, 200), P16(g4, 18, 0);
  Rgb(g4, 20, 0x0000FF), P16(g4, 24, 0), P16(g4, 26, 200);
  Rgb(g4, 28, 0xFFFFFF), P16(g4, 32, 200), P16(g4, 34, 200);
  PF(g4, 36, kDepth);
  Add(2, g4);
  uint8_t* g3 = pk.New(PRIMSIZE_G3);
  Head(g3, PRIM_G3, 0xFF0000);
  P16(g3, 8, 300), P16(g3, 10, 0);
  Rgb(g3, 12, 0x00FF00), P16(g3, 16, 500), P16(g3, 18, 0);
  Rgb(g3, 20, 0x0000FF), P16(g3, 24, 300), P16(g3, 26, 200);
  PF(g3, 28, kDepth);
  Add(2, g3);
  uint8_t* l = pk.New(PRIMSIZE_LINEG2);
  Head(l, PRIM_LINEG2, 0xFF0000);
  P16(l, 8, 20), P16(l, 10, 300);
  Rgb(l, 12, 0x0000FF), P16(l, 16, 620), P16(l, 18, 300);
  PF(l, 20, kDepth);
  Add(2, l);
  uint8_t* lf = pk.New(PRIMSIZE_LINEF2);
  Head(lf, PRIM_LINEF2, 0x00FF00);
  P16(lf, 8, 20), P16(lf, 10, 350), P16(lf, 12, 620), P16(lf, 14, 350);
  PF(lf, 16, kDepth);
  Add(2, lf);
  auto f = Frame();
  EXPECT_TRUE(Near(Pixel(f, 2, 2), 0xFF0000, 12));
  EXPECT_TRUE(Near(Pixel(f, 197, 2), 0x00FF00, 12));
  EXPECT_TRUE(Near(Pixel(f, 2, 197), 0x0000FF, 12));
  EXPECT_TRUE(Near(Pixel(f, 197, 197), 0xFFFFFF, 12));
  EXPECT_TRUE(Near(Pixel(f, 302, 2), 0xFF0000, 12));
  EXPECT_TRUE(Near(Pixel(f, 495, 2), 0x00FF00, 16));
  uint32_t a = Pixel(f, 22, 300), b = Pixel(f, 618, 300);
  EXPECT_GT(a >> 16, a & 0xFF);  // red at the first end
  EXPECT_GT(b & 0xFF, b >> 16);  // blue at the second
  EXPECT_TRUE(Near(Pixel(f, 320, 350), 0x00FF00));
}

TEST_F(PrimTest, TexturedConsolePackets) {
  uint32_t o = Texture(1);
  // Raw-textured flat quad: the texture as it is.
  uint8_t* ft4 = pk.New(PRIMSIZE_FT4);
  Head(ft4, PRIM_FT4 | 1, 0x101010);
  const int xy[4][2] = {{10, 10}, {110, 10}, {10, 110}, {110, 110}};
  const int uvOff[4] = {12, 20, 28, 36};
  for (int i = 0; i < 4; ++i) {
    P16(ft4, 8 + 8 * i, xy[i][0]), P16(ft4, 10 + 8 * i, xy[i][1]);
    ft4[uvOff[i]] = static_cast<uint8_t>(xy[i][0] > 10 ? 3 : 0);
    ft4[uvOff[i] + 1] = static_cast<uint8_t>(xy[i][1] > 10 ? 3 : 0);
  }
  PF(ft4, 40, kDepth);
  P32(ft4, 44, o);
  Add(1, ft4);
  // Gouraud textured triangle, colours at full brightness modulate to red.
  uint8_t* gt3 = pk.New(PRIMSIZE_GT3);
  Head(gt3, PRIM_GT3, 0xFFFFFF);
  P16(gt3, 8, 200), P16(gt3, 10, 10);
  Rgb(gt3, 16, 0xFFFFFF), P16(gt3, 20, 300), P16(gt3, 22, 10), gt3[24] = 3;
  Rgb(gt3, 28, 0xFFFFFF), P16(gt3, 32, 200), P16(gt3, 34, 110), gt3[37] = 3;
  PF(gt3, 40, kDepth);
  P32(gt3, 44, o);
  Add(1, gt3);
  // A textured packet without an owner draws nothing.
  uint8_t* none = pk.New(PRIMSIZE_FT3);
  Head(none, PRIM_FT3 | 1, 0xFFFFFF);
  P16(none, 8, 400), P16(none, 10, 10), P16(none, 16, 500), P16(none, 18, 10), P16(none, 24, 400), P16(none, 26, 110);
  PF(none, 32, kDepth);
  Add(1, none);
  auto f = Frame();
  EXPECT_TRUE(Near(Pixel(f, 60, 60), 0xFF0000, 8)) << std::hex << Pixel(f, 60, 60);
  EXPECT_TRUE(Near(Pixel(f, 215, 25), 0xFF0000, 8)) << std::hex << Pixel(f, 215, 25);
  EXPECT_EQ(Pixel(f, 420, 30), 0u);
}

TEST_F(PrimTest, UntexturedPacketsDoNotSampleTheLastTexture) {
  uint32_t o = Texture(2);  // blue
  uint8_t* ft4 = pk.New(PRIMSIZE_FT4);
  Head(ft4, PRIM_FT4 | 1, 0xFFFFFF);
  P16(ft4, 8, 300), P16(ft4, 10, 300), P16(ft4, 16, 320), P16(ft4, 18, 300);
  P16(ft4, 24, 300), P16(ft4, 26, 320), P16(ft4, 32, 320), P16(ft4, 34, 320);
  PF(ft4, 40, kDepth);
  P32(ft4, 44, o);
  // Drawn after the textured quad: entry 1 before entry 0.
  Add(1, ft4);
  uint8_t* f3 = pk.New(PRIMSIZE_F3);
  Head(f3, PRIM_F3, 0x00FF00);
  P16(f3, 8, 10), P16(f3, 10, 10), P16(f3, 12, 110), P16(f3, 14, 10), P16(f3, 16, 10), P16(f3, 18, 110);
  PF(f3, 20, kDepth);
  Add(0, f3);
  Add(0, Tile(PRIM_TILE, 200, 10, 40, 40, 0xFF0000));
  auto f = Frame();
  EXPECT_TRUE(Near(Pixel(f, 310, 310), 0x0000FF, 8));
  EXPECT_TRUE(Near(Pixel(f, 30, 30), 0x00FF00));
  EXPECT_TRUE(Near(Pixel(f, 220, 30), 0xFF0000));
}

TEST_F(PrimTest, DevicePolygons) {
  uint32_t o = Texture(1);
  // Textured 0xB8 in 20.12 with rhw 1.0, no fog.
  uint8_t* b8 = pk.New(PRIMSIZE_DXPOLY_HEADER + 4 * 28);
  Head(b8, PRIM_DXPOLY, 0);
  P32(b8, 8, DXPOLY_NOFOG);
  P32(b8, 16, o);
  P32(b8, 20, 4);
  const int c[4][2] = {{10, 10}, {110, 10}, {110, 110}, {10, 110}};
  for (int i = 0; i < 4; ++i) {
    FixedTLVertex v{c[i][0] << 12, c[i][1] << 12, 0x800, 0x1000, 0xFFFFFFu, c[i][0] > 10 ? 0x10000 : 0,
                    c[i][1] > 10 ? 0x10000 : 0};
    std::memcpy(b8 + 24 + 28 * i, &v, 28);
  }
  Add(1, b8);
  // Untextured 0xB8: the same fixed-point slots.
  uint8_t* u8 = pk.New(PRIMSIZE_DXPOLY_HEADER + 3 * 28);
  Head(u8, PRIM_DXPOLY, 0);
  P32(u8, 8, DXPOLY_NOFOG);
  P32(u8, 20, 3);
  const int t[3][2] = {{200, 10}, {300, 10}, {200, 110}};
  for (int i = 0; i < 3; ++i) {
    FixedTLVertex v{t[i][0] << 12, t[i][1] << 12, 0x800, 0x1000, 0x00FF00u, 0, 0};
    std::memcpy(u8 + 24 + 28 * i, &v, 28);
  }
  Add(1, u8);
  // Untextured 0xB0: float records of 20 bytes.
  uint8_t* b0 = pk.New(PRIMSIZE_DXPOLY_HEADER + 3 * 20);
  Head(b0, PRIM_DXPOLYB, 0);
  P32(b0, 20, 3);
  const float q[3][2] = {{400, 10}, {500, 10}, {400, 110}};
  for (int i = 0; i < 3; ++i) {
    DxFloatVertex v{q[i][0], q[i][1], 0.5f, 1.0f, 0x0000FFu, 0, 0};
    std::memcpy(b0 + 24 + 20 * i, &v, 20);
  }
  Add(1, b0);
  // Seven vertices: nothing.
  uint8_t* seven = pk.New(PRIMSIZE_DXPOLY_HEADER + 7 * 28);
  Head(seven, PRIM_DXPOLY, 0);
  P32(seven, 8, DXPOLY_NOFOG);
  P32(seven, 20, 7);
  Add(1, seven);
  auto f = Frame();
  EXPECT_TRUE(Near(Pixel(f, 60, 60), 0xFF0000, 8));
  EXPECT_TRUE(Near(Pixel(f, 220, 30), 0x00FF00));
  EXPECT_TRUE(Near(Pixel(f, 420, 30), 0x0000FF));
}

// ---- State caching ---------------------------------------------------------

TEST_F(PrimTest, StatesReachTheDeviceOnlyOnAChange) {
  for (int i = 0; i < 10; ++i) Add(1, Quad4(PRIM_F4, 10 + 20 * i, 10, 25 + 20 * i, 40, 0x808080));
  for (int i = 0; i < 10; ++i) Add(2, Tile(PRIM_TILE | 2, 10 + 20 * i, 100, 15, 15, 0x808080));
  FixedPoly_BeginFrame(0x80000000u, 0xFF000000u);
  GlLog_Clear();
  GlLog_Enable(true);
  Walk();
  D3DDevice->FlushIfPending();
  GlLog_Enable(false);
  EXPECT_LE(GlLog_Count("glBlendFunc"), 2u);  // opaque, then mode 0
  EXPECT_LE(GlLog_Count("glDepthMask"), 2u);
  EXPECT_LE(GlLog_Count("glShadeModel"), 2u);
  // No call follows an identical one.
  const auto& calls = GlLog_Calls();
  for (size_t i = 1; i < calls.size(); ++i) {
    if (calls[i].rfind("glBlendFunc", 0) == 0 || calls[i].rfind("glDepthMask", 0) == 0 ||
        calls[i].rfind("glShadeModel", 0) == 0) {
      EXPECT_NE(calls[i], calls[i - 1]);
    }
  }
  FixedPoly_EndFrame();
  // Entry 2 (semi-transparent) first, then the opaque quads of entry 1.
  EXPECT_EQ(PrimStateCache.blend, 1);
  EXPECT_EQ(PrimStateCache.depth, 2);
}

TEST_F(PrimTest, EmptyTableLeavesTheStatesOfTheFrameBegin) {
  FixedPoly_BeginFrame(0x80000000u, 0xFF000000u);
  PrimStateCacheRecord before = PrimStateCache;
  GlLog_Clear();
  GlLog_Enable(true);
  Walk();
  GlLog_Enable(false);
  EXPECT_TRUE(GlLog_Calls().empty());
  EXPECT_EQ(std::memcmp(&before, &PrimStateCache, sizeof before), 0);
  FixedPoly_EndFrame();
}

TEST_F(PrimTest, NothingDrawsOutsideAFrame) {
  Add(1, Tile(PRIM_TILE, 0, 0, 100, 100, 0xFFFFFF));
  GlLog_Clear();
  GlLog_Enable(true);
  Walk();
  GlLog_Enable(false);
  EXPECT_EQ(PrimStateCache.blend, -1);
  EXPECT_TRUE(GlLog_Calls().empty());
}

// ---- Semi-transparency -----------------------------------------------------

TEST_F(PrimTest, SemiTransparencyModes) {
  struct Case {
    uint32_t mode;
    uint32_t expect;
  };
  // Background 100 grey, primitive (200, 0, 0).
  const Case cases[] = {{0, 0x963232}, {1, 0xFF6464}, {2, 0x166464}, {3, 0x966464}};
  for (const Case& c : cases) {
    FixedPoly_ClearOT(ot, kOT);
    Add(2, Tile(PRIM_TILE, 0, 0, 100, 100, 0x646464));
    Add(1, Tile(PRIM_TILE | 2, 10, 10, 50, 50, 0xC80000));
    Add(1, DrawMode(c.mode));  // drawn before the tile of the same entry
    auto f = Frame();
    EXPECT_TRUE(Near(Pixel(f, 30, 30), c.expect)) << "mode " << c.mode << " got " << std::hex << Pixel(f, 30, 30);
    EXPECT_TRUE(Near(Pixel(f, 80, 80), 0x646464));
    EXPECT_EQ(SemiTransMode, c.mode);
  }
}

TEST_F(PrimTest, ModeCarriesAcrossPacketsAndFrames) {
  Add(1, Tile(PRIM_TILE | 2, 10, 10, 10, 10, 0xC80000));
  Add(1, DrawMode(2));
  Frame();
  EXPECT_EQ(PrimStateCache.blend, 4);
  // The next frame: no draw-mode packet, the mode stays 2.
  FixedPoly_ClearOT(ot, kOT);
  Add(1, Tile(PRIM_TILE | 2, 10, 10, 10, 10, 0xC80000));
  Frame();
  EXPECT_EQ(SemiTransMode, 2u);
  EXPECT_EQ(PrimStateCache.blend, 4);
  EXPECT_EQ(PrimDrawState.alphaWord, 0u);
  // A textured semi-transparent packet takes its mode from its page word:
  // offset 26 for the gouraud layouts, 22 for the flat ones.
  FixedPoly_ClearOT(ot, kOT);
  uint8_t* gt3 = pk.New(PRIMSIZE_GT3);
  Head(gt3, 0x36, 0xFFFFFF);
  P16(gt3, 26, 3 << 5);
  P16(gt3, 22, 1 << 5);
  Add(1, gt3);
  Frame();
  EXPECT_EQ(SemiTransMode, 3u);
  FixedPoly_ClearOT(ot, kOT);
  uint8_t* ft3 = pk.New(PRIMSIZE_FT3);
  Head(ft3, 0x26, 0xFFFFFF);
  P16(ft3, 22, 1 << 5);
  P16(ft3, 26, 0);
  Add(1, ft3);
  Frame();
  EXPECT_EQ(SemiTransMode, 1u);
}

// ---- Conversion rules ------------------------------------------------------

TEST_F(PrimTest, OversizeRejectAt1025Pixels) {
  FixedTLVertex v[3] = {
      {0, 0, 0, 0x10000, 0, 0, 0}, {1024 << 16, 0, 0, 0x10000, 0, 0, 0}, {0, 10 << 16, 0, 0x10000, 0, 0, 0}};
  EXPECT_FALSE(FixedPoly_IsOversized(v, 3));
  v[1].x = 1025 << 16;
  EXPECT_TRUE(FixedPoly_IsOversized(v, 3));
  v[1].x = 0;
  v[2].y = 513 << 16;
  EXPECT_TRUE(FixedPoly_IsOversized(v, 3));
  // Drawn: a 1024-wide triangle reaches the screen; a 1025-wide one does not.
  for (int width : {1025, 1024}) {
    FixedPoly_ClearOT(ot, kOT);
    uint8_t* f3 = pk.New(PRIMSIZE_F3);
    Head(f3, PRIM_F3, 0xFFFFFF);
    P16(f3, 8, -400), P16(f3, 10, 0), P16(f3, 12, width - 400), P16(f3, 14, 0), P16(f3, 16, -400), P16(f3, 18, 400);
    PF(f3, 20, kDepth);
    Add(1, f3);
    auto f = Frame();
    EXPECT_EQ(Pixel(f, 5, 5) != 0, width == 1024) << width << " " << std::hex << Pixel(f, 5, 5);
  }
}

TEST_F(PrimTest, DrawAreaFoldsYAndIgnoresNegativeX) {
  uint8_t* a = pk.New(PRIMSIZE_DRAWAREA);
  P32(a, 4, 0xE3000000u);
  P16(a, 8, 256), P16(a, 10, 256 + 10), P16(a, 12, 128), P16(a, 14, 120);
  FixedPoly_ApplyDrawArea(a);
  int16_t y;
  std::memcpy(&y, a + 10, 2);
  EXPECT_EQ(y, 10);
  D3DVIEWPORT8 vp{};
  D3DDevice->GetViewport(&vp);
  EXPECT_EQ(vp.X, ScreenWidth * 256 >> 9);
  EXPECT_EQ(vp.Y, ScreenHeight * 10 / 240);
  EXPECT_EQ(vp.Width, ScreenWidth * 128 >> 9);
  EXPECT_EQ(vp.Height, ScreenHeight * 120 / 240);
  P16(a, 10, -300);
  FixedPoly_ApplyDrawArea(a);
  std::memcpy(&y, a + 10, 2);
  EXPECT_EQ(y, -44);
  D3DVIEWPORT8 same{};
  D3DDevice->GetViewport(&same);
  EXPECT_EQ(same.Y, vp.Y);  // a negative top is ignored
  P16(a, 8, -1), P16(a, 10, 0);
  FixedPoly_ApplyDrawArea(a);
  D3DDevice->GetViewport(&same);
  EXPECT_EQ(same.X, vp.X);
}

TEST_F(PrimTest, DepthOfConsolePackets) {
  FixedPoly_BeginFrame(0x80000000u, 0xFF000000u);
  Add(1, Tile(PRIM_TILE, 0, 0, 10, 10, 0xFFFFFF, -1.0f));
  Walk();
  EXPECT_EQ(PrimStateCache.depth, 0);
  FixedPoly_ClearOT(ot, kOT);
  Add(1, Tile(PRIM_TILE, 0, 0, 10, 10, 0xFFFFFF, 0.0f));
  Walk();
  EXPECT_EQ(PrimStateCache.depth, 2);
  FixedPoly_EndFrame();
  // Without a depth a packet lies at the far end of the range, and shows.
  FixedPoly_ClearOT(ot, kOT);
  Add(1, Tile(PRIM_TILE, 20, 20, 10, 10, 0x00FF00, -1.0f));
  Add(2, Tile(PRIM_TILE, 40, 20, 10, 10, 0x0000FF, 1.0f));
  auto f = Frame();
  EXPECT_TRUE(Near(Pixel(f, 25, 25), 0x00FF00));
  EXPECT_TRUE(Near(Pixel(f, 45, 25), 0x0000FF));
}

TEST_F(PrimTest, ReversedOrderAndItsOverrun) {
  RenderMode = 1;
  // Two overlapping opaque tiles: in the software order the first of the
  // chain is drawn last.
  Add(1, Tile(PRIM_TILE, 0, 0, 50, 50, 0xFF0000));
  Add(1, Tile(PRIM_TILE, 0, 0, 50, 50, 0x0000FF));  // first in the chain
  GlLog_Clear();
  GlLog_Enable(true);
  auto f = Frame();
  GlLog_Enable(false);
  EXPECT_TRUE(Near(Pixel(f, 20, 20), 0x0000FF) || Near(Pixel(f, 20, 20), 0x0000FF, 40));
  EXPECT_EQ(GlLog_Count("glShadeModel"), 0u);
  // A chain longer than the node heap: every element past 22000 is dropped.
  const int n = REVERSED_OT_NODES + 5;
  auto* big = static_cast<OTEntry*>(Mem_Alloc(n * 8, 1, 1, nullptr));
  FixedPoly_ClearOT(big, n);
  g_lines.clear();
  FixedPoly_BeginFrame(0x80000000u, 0xFF000000u);
  FixedPoly_DrawOT(&big[n - 1]);
  FixedPoly_EndFrame();
  EXPECT_EQ(std::count(g_lines.begin(), g_lines.end(), std::string("Reversed OT heap overrun\n")), 5);
  g_lines.clear();
  FixedPoly_BeginFrame(0x80000000u, 0xFF000000u);
  FixedPoly_DrawOT(&big[REVERSED_OT_NODES - 1]);  // the next walk starts empty
  FixedPoly_EndFrame();
  EXPECT_TRUE(g_lines.empty());
  Mem_Free(big);
}

TEST_F(PrimTest, OrderWithinAndAcrossEntries) {
  // Two packets in one entry: the one added last is drawn first.
  Add(2, Tile(PRIM_TILE, 0, 0, 50, 50, 0xFF0000));
  Add(2, Tile(PRIM_TILE, 0, 0, 50, 50, 0x00FF00));
  // Entry 1 after entry 2.
  Add(1, Tile(PRIM_TILE, 40, 40, 50, 50, 0x0000FF));
  auto f = Frame();
  EXPECT_TRUE(Near(Pixel(f, 10, 10), 0xFF0000));
  EXPECT_TRUE(Near(Pixel(f, 45, 45), 0x0000FF));
}

TEST_F(PrimTest, ShutdownWithoutFullTeardownKeepsTextures) {
  Texture(1);
  D3D_Shutdown(0);
  EXPECT_EQ(D3DDevice, nullptr);
  ASSERT_NE(Tex_OwnerTexture(owner), nullptr);
  EXPECT_EQ(Tex_OwnerTexture(owner)->texture->device, nullptr);
  D3D_Shutdown(1);  // frees the texture the device left behind
  EXPECT_EQ(Tex_OwnerTexture(owner), nullptr);
}

TEST_F(PrimTest, ShutdownReleasesTheDeviceAndRunsTwice) {
  D3D_Shutdown(0);
  EXPECT_EQ(D3DDevice, nullptr);
  EXPECT_EQ(D3DFactory, nullptr);
  D3D_Shutdown(1);  // a second teardown finds nothing to do
  D3D_Shutdown(1);
  EXPECT_EQ(D3DDevice, nullptr);
}

TEST_F(PrimTest, LevelBackgroundsInALevelOnly) {
  struct Case {
    int32_t mode, level;
    uint32_t given, expect;
  };
  const Case cases[] = {{0, 4, 0xFF112233u, 0x3771D5u}, {0, 2, 0xFF112233u, 0x112233u}, {1, 4, 0xFF112233u, 0x112233u}};
  MMTimer_SetManual(true);
  for (const Case& c : cases) {
    InputMode = c.mode;
    LevelIndex = c.level;
    TickCounters.total = LastFrameTick + 2;
    D3D_BeginFrame(0x80000000u, c.given);
    D3DDevice->FlushIfPending();
    auto f = Png_ReadFrame(640, 480);
    EXPECT_TRUE(Near(Pixel(f, 5, 5), c.expect)) << c.level;
    FixedPoly_EndFrame();
  }
  LevelIndex = 0;
}

// ---- Brightness and fog ----------------------------------------------------

TEST_F(PrimTest, BrightnessIdentityAtGammaOne) {
  FixedPoly_SetBrightness(1.0f);
  for (uint32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(BrightnessTable.red[i], i << 16);
    ASSERT_EQ(BrightnessTable.green[i], i << 8);
    ASSERT_EQ(BrightnessTable.blue[i], i);
  }
  FixedPoly_SetBrightness(2.0f);
  EXPECT_EQ(BrightnessTable.blue[0], 0u);
  EXPECT_EQ(BrightnessTable.blue[255], 255u);
  EXPECT_GT(BrightnessTable.blue[64], 64u);
  EXPECT_EQ(FixedPoly_MapColour(0x7F000040u), 0x7F000000u | BrightnessTable.blue[0x40]);
}

TEST_F(PrimTest, FogTablesForAKnownColour) {
  FixedPoly_BuildFogTables(0x80FF8000u);
  EXPECT_EQ(FogColourCache, 0x80FF8000u);
  EXPECT_EQ(FogTable.alpha[200][0], 200u << 24);
  EXPECT_EQ(FogTable.alpha[200][255], 0u);
  EXPECT_EQ(FogTable.red[100][0], 100u << 16);
  EXPECT_EQ(FogTable.red[0][255], 255u << 16);
  EXPECT_EQ(FogTable.green[0][255], 0x80u << 8);
  EXPECT_EQ(FogTable.blue[200][255], 0u);
  uint32_t mid = FogTable.red[100][51] >> 16;  // 0.2 of the way to 255
  EXPECT_NEAR(static_cast<int>(mid), 131, 1);
  // The same colour does not rebuild; a different top byte does.
  FogTable.red[1][1] = 0xDEAD;
  FixedPoly_BuildFogTables(0x80FF8000u);
  EXPECT_EQ(FogTable.red[1][1], 0xDEADu);
  FixedPoly_BuildFogTables(0x02FF8000u);
  EXPECT_NE(FogTable.red[1][1], 0xDEADu);
  // The special top byte: colours stay, alpha still fades.
  for (uint32_t i : {0u, 77u, 255u}) {
    EXPECT_EQ(FogTable.red[i][255], i << 16);
    EXPECT_EQ(FogTable.blue[i][128], i);
  }
  EXPECT_EQ(FogTable.alpha[255][255], 0u);
}

// Frames at a rate: the first frame starts the measurement, then `frames`
// frames end `ms` milliseconds later.
void RunFramesAt(uint32_t frames, uint32_t ms) {
  uint32_t start = timeGetTime();
  for (uint32_t i = 1; i < frames; ++i) {
    FixedPoly_BeginFrame(0x80000000u, 0);
    FixedPoly_EndFrame();
  }
  MMTimer_SetTime(start + ms);
  FixedPoly_BeginFrame(0x80000000u, 0);
  FixedPoly_EndFrame();
}

TEST_F(PrimTest, FogScaleNudgesLastOneFrame) {
  D3D_Shutdown(1);  // no device needed
  MMTimer_SetManual(true);
  MMTimer_SetTime(1000);
  InputMode = INPUT_MODE_LEVEL;
  FogScaleSetting = 1.0f;
  FixedPoly_BeginFrame(0x80000000u, 0);
  EXPECT_EQ(FogScale, 0x1000);
  FixedPoly_EndFrame();  // starts the measurement (one frame counted)
  struct Case {
    uint32_t frames, ms;
    int32_t delta;
  };
  // 14.5 fps stays, 14.6 raises, 11.4 lowers, each from the setting.
  const Case cases[] = {{28, 2000, 0}, {72, 5000, 77}, {72, 5000, 77}, {56, 5000, -77}};
  for (const Case& c : cases) {
    RunFramesAt(c.frames, c.ms);
    EXPECT_EQ(FogScale, 0x1000 + c.delta) << c.frames << " in " << c.ms;
    EXPECT_NEAR(FogScaleFloat, 1.0f + static_cast<float>(c.delta) / 77 * 0.075f, 1e-4);
    FixedPoly_BeginFrame(0x80000000u, 0);
    EXPECT_EQ(FogScale, 0x1000);
    EXPECT_FLOAT_EQ(FogScaleFloat, 1.0f);
    FixedPoly_EndFrame();
    MMTimer_SetTime(timeGetTime());
  }
  FogScaleSetting = 1.5f;
}

TEST_F(PrimTest, FogScaleHoldsItsSettingOverALongFastRun) {
  // Two minutes at 30 frames a second, well above the 13 +- 1.5 target: the
  // frame ends keep asking for more distance, yet every frame begin is back
  // at the setting and the value in between is at most one nudge away.
  D3D_Shutdown(1);
  MMTimer_SetManual(true);
  const uint32_t t0 = 5000;
  MMTimer_SetTime(t0);
  InputMode = INPUT_MODE_LEVEL;
  FogScaleSetting = 1.5f;
  int nudged = 0;
  for (uint32_t frame = 0; frame < 120 * 30; ++frame) {
    MMTimer_SetTime(t0 + frame * 1000 / 30);
    FixedPoly_BeginFrame(0x80000000u, 0);
    ASSERT_EQ(FogScale, 0x1800) << "frame " << frame;
    ASSERT_FLOAT_EQ(FogScaleFloat, 1.5f) << "frame " << frame;
    FixedPoly_EndFrame();
    ASSERT_LE(std::abs(FogScale - 0x1800), 77) << "frame " << frame;
    ASSERT_NEAR(FogScaleFloat, 1.5f, 0.075f + 1e-4) << "frame " << frame;
    nudged += FogScale != 0x1800;
  }
  // A measurement closes about every 0.75 s, each raising the distance.
  EXPECT_GE(nudged, 150);
  EXPECT_LE(nudged, 160);
}

TEST_F(PrimTest, FogScaleLimitsAndModes) {
  D3D_Shutdown(1);
  MMTimer_SetManual(true);
  MMTimer_SetTime(1000);
  InputMode = INPUT_MODE_LEVEL;
  FogScaleSetting = 0.5f;
  FixedPoly_BeginFrame(0x80000000u, 0);
  EXPECT_EQ(FogScale, 0x800);
  EXPECT_FLOAT_EQ(FogScaleFloat, 0.5f);
  FixedPoly_EndFrame();
  RunFramesAt(13, 1000);  // 13 fps: no nudge, only the limit
  EXPECT_EQ(FogScale, 0xC00);
  EXPECT_FLOAT_EQ(FogScaleFloat, 0.75f);
  // The front end keeps its own far distance and restarts the measurement.
  InputMode = INPUT_MODE_FRONTEND;
  FixedPoly_BeginFrame(0x80000000u, 0);
  EXPECT_FLOAT_EQ(FogScaleFloat, 4096000.0f);
  FixedPoly_EndFrame();
  // The software renderer draws at 1.0 whatever the setting.
  InputMode = INPUT_MODE_LEVEL;
  RenderMode = 1;
  FixedPoly_BeginFrame(0x80000000u, 0);
  EXPECT_EQ(FogScale, 0x1000);
  EXPECT_FLOAT_EQ(FogScaleFloat, 1.0f);
  FixedPoly_EndFrame();
  RenderMode = 0;
  FogScaleSetting = 1.5f;
}

TEST_F(PrimTest, FogOfDevicePolygons) {
  // Fog from the start: every fogged vertex goes fully to the fog colour,
  // and a textured polygon fogged to alpha 0 is not drawn.
  uint32_t o = Texture(1);
  M3dRenderState.fogStartSetting = 0;
  auto poly = [&](uint32_t flags, int32_t rhw) {
    uint8_t* b8 = pk.New(PRIMSIZE_DXPOLY_HEADER + 3 * 28);
    Head(b8, PRIM_DXPOLY, 0);
    P32(b8, 8, flags);
    P32(b8, 16, o);
    P32(b8, 20, 3);
    const int t[3][2] = {{10, 10}, {110, 10}, {10, 110}};
    for (int i = 0; i < 3; ++i) {
      FixedTLVertex v{t[i][0] << 12, t[i][1] << 12, 0x800, rhw, 0xFFFFFFu, 0, 0};
      std::memcpy(b8 + 24 + 28 * i, &v, 28);
    }
    return b8;
  };
  uint8_t* fogged = poly(0, 64);  // far away: wholly fogged
  Add(1, fogged);
  auto f = Frame();
  EXPECT_EQ(FogStart, 0);
  uint32_t c0;
  std::memcpy(&c0, fogged + 24 + 16, 4);
  EXPECT_EQ(c0 >> 24, 0u);
  EXPECT_EQ(Pixel(f, 30, 30), 0u);
  // No fog with flag bit 31; mode 2 (alpha 0) is drawn.
  FixedPoly_ClearOT(ot, kOT);
  uint8_t* clear = poly(DXPOLY_NOFOG, 0x1000);
  Add(1, clear);
  f = Frame();
  std::memcpy(&c0, clear + 24 + 16, 4);
  EXPECT_EQ(c0, 0xFFFFFFFFu);
  EXPECT_TRUE(Near(Pixel(f, 30, 30), 0xFF0000, 8));
  M3dRenderState.fogStartSetting = 0x7FFF;
}

// ---- Double buffer ---------------------------------------------------------

TEST_F(PrimTest, DoubleBufferSizes) {
  struct Case {
    int32_t players, large;
    int32_t ot;
  };
  const Case cases[] = {{1, 0, 4098}, {2, 0, 8194}, {1, 1, 4298}};
  for (const Case& c : cases) {
    PlayerCount = c.players;
    DB_Free();
    DB_Init(0, 0, 1, c.large);
    EXPECT_EQ(DB_GetOTLength(), c.ot);
    EXPECT_EQ(PrimAreaSize, PRIM_AREA_BASE_SIZE + static_cast<uint32_t>(LevelTable[0].mPrimAreaAdjust[c.players - 1]));
    EXPECT_EQ(pDoubleBuffer, &DoubleBuffers[1]);
    EXPECT_EQ(PrimPtr, pDoubleBuffer->primArea);
    EXPECT_EQ(PrimLimit, pDoubleBuffer->primArea + PrimAreaSize);
    EXPECT_EQ(DoubleBuffers[1].primArea, DoubleBuffers[0].primArea + PrimAreaSize);
    EXPECT_TRUE(GameMem_Contains(pDoubleBuffer->orderingTable, static_cast<size_t>(c.ot) * 8));
  }
  PlayerCount = 1;
}

TEST_F(PrimTest, DoubleBufferGrowsWhenTheLayoutOutgrowsItsBlocks) {
  PlayerCount = 1;
  DB_Init(0, 0, 1, 0);
  PlayerCount = 2;
  DB_Init(0, 0, 1, 1);  // held blocks are too small for this layout
  EXPECT_EQ(DB_GetOTLength(), 8394);
  EXPECT_GE(Mem_AllocSize(pDoubleBuffer->orderingTable), 8394u * 8);
  DB_Free();
  EXPECT_EQ(PrimPtr, nullptr);
  EXPECT_EQ(PrimLimit, nullptr);
  EXPECT_EQ(DB_AllocPrim(4), nullptr);
  PlayerCount = 1;
}

TEST_F(PrimTest, PacketWritersStopAtTheLimit) {
  DB_Init(0, 0, 1, 0);
  PrimPtr = PrimLimit - 24;
  EXPECT_NE(DB_AddPrim(1, 20), nullptr);
  EXPECT_EQ(PrimPtr, PrimLimit - 4);
  EXPECT_EQ(DB_AddPrim(1, 20), nullptr);  // would end beyond the limit
  EXPECT_EQ(PrimPtr, PrimLimit - 4);
  EXPECT_NE(DB_AddPrim(1, 4), nullptr);
  EXPECT_EQ(PrimPtr, PrimLimit);
  EXPECT_EQ(DB_AddPrim(-1, 4), nullptr);
  EXPECT_EQ(DB_AddPrim(DB_GetOTLength(), 4), nullptr);
  // Sizes round up to whole words, and the rounded size is what must fit.
  PrimPtr = PrimLimit - 6;
  EXPECT_EQ(DB_AllocPrim(5), nullptr);  // 8 bytes with its padding
  EXPECT_EQ(PrimPtr, PrimLimit - 6);
  PrimPtr = PrimLimit - 8;
  EXPECT_NE(DB_AllocPrim(7), nullptr);
  EXPECT_EQ(PrimPtr, PrimLimit);
}

// The level table's primitive-area change: -20000 for one player (and, in
// another level, for two) gives areas of 1,311,200 bytes.
TEST_F(PrimTest, LevelPrimitiveAreaChange) {
  int found = 0;
  for (int32_t players = 1; players <= 2; players++) {
    for (int32_t level = 0; level < NUM_LEVELS; level++) {
      if (LevelTable[level].mPrimAreaAdjust[players - 1] != -20000) continue;
      LevelIndex = level;
      PlayerCount = players;
      DB_Free();
      DB_Init(0, 0, 1, 0);
      EXPECT_EQ(PrimAreaSize, 1311200u) << level << " " << players;
      EXPECT_EQ(DoubleBuffers[1].primArea - DoubleBuffers[0].primArea, 1311200) << level;
      EXPECT_EQ(PrimLimit, pDoubleBuffer->primArea + 1311200) << level;
      found |= 1 << (players - 1);
    }
  }
  EXPECT_EQ(found, 3) << "a level with -20000 for one player and one for two";
  LevelIndex = 0;
  PlayerCount = 1;
  DB_Free();
}

// The older swap: the buffer that is not current becomes current, the other
// pointer stays, no table is cleared, and packets go to the new current area
// and stop at its end.
TEST_F(PrimTest, OlderSwapChangesOnlyTheCurrentBuffer) {
  DB_Init(0, 0, 1, 0);
  DoubleBuffer* first = pOtherBuffer;
  DoubleBuffer* second = pDoubleBuffer;
  ASSERT_NE(first, second);
  ASSERT_NE(DB_AddPrim(5, PRIMSIZE_TILE), nullptr);
  const uint32_t link = second->orderingTable[5].link;
  ASSERT_NE(link, GameMem_Offset(&second->orderingTable[4]));

  DB_SwapOld();
  EXPECT_EQ(pDoubleBuffer, first);
  EXPECT_EQ(pOtherBuffer, first);
  EXPECT_EQ(PrimPtr, first->primArea);
  EXPECT_EQ(PrimLimit, first->primArea + PrimAreaSize);
  EXPECT_EQ(second->orderingTable[5].link, link);
  // The first area ends where the second begins: nothing may run into it.
  PrimPtr = PrimLimit - 8;
  EXPECT_EQ(DB_AllocPrim(12), nullptr);
  EXPECT_NE(DB_AllocPrim(8), nullptr);
  EXPECT_EQ(PrimPtr, second->primArea);

  DB_SwapOld();
  EXPECT_EQ(pDoubleBuffer, second);
  EXPECT_EQ(pOtherBuffer, first);
  EXPECT_EQ(PrimPtr, second->primArea);
  EXPECT_EQ(PrimLimit, second->primArea + PrimAreaSize);
  EXPECT_EQ(second->orderingTable[5].link, link);
}

TEST_F(PrimTest, SwapSubmitAndBackground) {
  DB_Init(0, 0, 1, 0);
  DoubleBuffer* first = pDoubleBuffer;
  DB_Swap();
  EXPECT_NE(pDoubleBuffer, first);
  DB_Swap();
  EXPECT_EQ(pDoubleBuffer, first);
  EXPECT_EQ(pDoubleBuffer->orderingTable[1].link, GameMem_Offset(&pDoubleBuffer->orderingTable[0]));
  MMTimer_SetManual(true);
  TickCounters.total = 100;
  DB_DrawSync();
  ASSERT_NE(DB_AddPrim(3, PRIMSIZE_TILE), nullptr);
  DB_SubmitFrame();
  EXPECT_NE(pDoubleBuffer, first);
  for (const DoubleBuffer& b : DoubleBuffers) {
    EXPECT_EQ(b.RenderNow, 0u);
    EXPECT_EQ(b.Rendering, 0u);
  }
  BackgroundColour = 0x123456;
  DB_Init(0, 0, 0, 0);
  EXPECT_EQ(BackgroundColour, 0x123456u);
  EXPECT_EQ(DoubleBuffers[0].backRed, 0x12);
  BackgroundColour = 0xFFFFFFFFu;
  DB_ApplyBackColour();
  EXPECT_EQ(DoubleBuffers[0].backgroundFlag, 0);
  EXPECT_EQ(DoubleBuffers[1].backgroundFlag, 0);
  DB_Init(0, 0, 1, 0);
  EXPECT_EQ(BackgroundColour, 0u);
}

}  // namespace

namespace {
// Each entry of a cleared table links to the entry before it (forward: after
// it), by its offset in the game memory space; the end entry links nowhere.
TEST_F(PrimTest, ClearedTablesLinkNeighbouringEntries) {
  for (int32_t n : {1, 2, 5, 4098}) {
    auto* t = reinterpret_cast<OTEntry*>(pk.New(static_cast<uint32_t>(n) * 8));
    FixedPoly_ClearOT(t, n);
    EXPECT_EQ(t[0].link, 0u) << n;
    for (int32_t k = 1; k < n; ++k) ASSERT_EQ(t[k].link, GameMem_Offset(&t[k - 1])) << n << " " << k;
    for (int32_t k = 0; k < n; ++k) ASSERT_EQ(t[k].zero, 0u);
    FixedPoly_ClearOTForward(t, n);
    EXPECT_EQ(t[n - 1].link, 0u) << n;
    for (int32_t k = 0; k + 1 < n; ++k) ASSERT_EQ(t[k].link, GameMem_Offset(&t[k + 1])) << n << " " << k;
  }
}
}  // namespace
