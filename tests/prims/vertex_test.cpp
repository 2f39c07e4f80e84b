// The converted vertices themselves, taken through the vertex sink with no
// device: positions, fan order, depth, colours with their alpha, and rejects.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/engine/mem.h"
#include "game/screens/video.h"
#include "game/world/main.h"
#include "pc/fixedPoly.h"
#include "pc/platform/gamemem.h"
#include "pc/wingl.h"

namespace {

// One call to the sink. The vertices are copied, so a test can check them after the frame has
// ended without relying on the pointer it was given.
struct Drawn {
  uint32_t type, primCount, fvf;
  std::vector<FixedTLVertex> v;
};
// Global because the sink is a plain function with no context argument. It must be emptied before
// each frame whose draws are counted.
std::vector<Drawn> g_drawn;

void Collect(uint32_t type, uint32_t primCount, const FixedTLVertex* v, uint32_t fvf) {
  // The sink gets no vertex count, so it is worked out here: 3 per triangle in a list, 2 per line,
  // otherwise a fan's count plus 2. A quad of 2 triangles gives 4.
  uint32_t n = type == D3DPT_TRIANGLELIST ? 3 * primCount : type == D3DPT_LINELIST ? 2 * primCount : primCount + 2;
  g_drawn.push_back({type, primCount, fvf, std::vector<FixedTLVertex>(v, v + n)});
}

void P16(uint8_t* p, int off, int v) {
  int16_t s = static_cast<int16_t>(v);
  std::memcpy(p + off, &s, 2);
}
void PF(uint8_t* p, int off, float v) { std::memcpy(p + off, &v, 4); }
// Colour goes in as red, green, blue from byte 4, whatever the host byte order, with the code in
// byte 7. Bytes 0 to 3 are not touched.
void Head(uint8_t* p, uint8_t code, uint32_t rgb) {
  p[4] = static_cast<uint8_t>(rgb >> 16), p[5] = static_cast<uint8_t>(rgb >> 8), p[6] = static_cast<uint8_t>(rgb);
  p[7] = code;
}
// Whole pixels to 16.16 fixed point. The shift is done unsigned because left-shifting a negative
// int was undefined before C++20; F(-2000) is 0xF8300000.
constexpr int32_t F(int c) { return static_cast<int32_t>(static_cast<uint32_t>(c) << 16); }

struct VertexTest : ::testing::Test {
  uint8_t* area = nullptr;
  // Bytes of the area handed out so far; New only moves it forward.
  uint32_t used = 0;
  OTEntry* ot = nullptr;
  IDirect3DDevice8* keep = nullptr;
  static constexpr int kOT = 4;

  void SetUp() override {
    keep = D3DDevice;
    D3DDevice = nullptr;
    RenderMode = 0;
    FixedPoly_ResetForTest();
    Init_Startup();
    ASSERT_NE(GameHeapBlock, nullptr);
    FixedPoly_Init();
    FixedPoly_SetBrightness(1.0f);
    area = static_cast<uint8_t*>(Mem_Alloc(4096, 1, 1, nullptr));
    ASSERT_NE(area, nullptr);
    // Must be the first allocation: the looping tests rewind to kOT * 8, which is 32, to keep the
    // table and reuse what follows.
    ot = reinterpret_cast<OTEntry*>(New(kOT * 8));
    FixedPoly_ClearOT(ot, kOT);
    g_drawn.clear();
    FixedPoly_SetVertexSink(Collect);
  }
  // The sink goes first, and the area is freed while the heap block it came from still exists.
  void TearDown() override {
    FixedPoly_SetVertexSink(nullptr);
    Mem_Free(area);
    Main_FreeHeapBlock();
    FixedPoly_ResetForTest();
    D3DDevice = keep;
  }
  // Sizes round up to 4, so 22 takes 24 bytes. Clearing matters after a rewind, when the memory
  // still holds the previous case's packet.
  uint8_t* New(uint32_t bytes) {
    uint8_t* p = area + used;
    used += (bytes + 3) & ~3u;
    EXPECT_LE(used, 4096u);
    std::memset(p, 0, bytes);
    return p;
  }
  // The walk starts at the table's last entry and works down to entry 0.
  void Frame() {
    FixedPoly_BeginFrame(0x80000000u, 0);
    FixedPoly_DrawOT(&ot[kOT - 1]);
    FixedPoly_EndFrame();
  }
  // Depth is 16.16 like x and y, so 0.5 is 0x8000. These packets are untextured, hence u and v of
  // zero.
  static void Expect(const FixedTLVertex& v, int32_t x, int32_t y, int32_t z, uint32_t colour) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.w, 0x10000);
    EXPECT_EQ(v.colour, colour);
    EXPECT_EQ(v.u, 0);
    EXPECT_EQ(v.v, 0);
  }
};

TEST_F(VertexTest, QuadsComeAsFansInWalkOrder) {
  // Entry 3 is walked first; within an entry the packet linked last comes first.
  uint8_t* f4 = New(PRIMSIZE_F4);
  Head(f4, PRIM_F4, 0x112233);
  P16(f4, 8, 10), P16(f4, 10, 20), P16(f4, 12, 30), P16(f4, 14, 20);
  P16(f4, 16, 10), P16(f4, 18, 40), P16(f4, 20, 30), P16(f4, 22, 40);
  PF(f4, 24, 0.5f);
  uint8_t* tile = New(PRIMSIZE_TILE);
  Head(tile, PRIM_TILE16, 0x445566);
  P16(tile, 8, 5), P16(tile, 10, 6);
  PF(tile, 16, 0.25f);
  uint8_t* line = New(PRIMSIZE_LINEF2);
  Head(line, PRIM_LINEF2, 0x010203);
  P16(line, 8, -2000), P16(line, 10, 0), P16(line, 12, 2000), P16(line, 14, 0);  // lines have no size limit
  PF(line, 16, -1.0f);  // a negative depth: test off, depth 1.0
  // Linked first but expected last, so plain insertion order would fail the test.
  FixedPoly_AddPrim(&ot[1], line);
  FixedPoly_AddPrim(&ot[3], tile);
  FixedPoly_AddPrim(&ot[3], f4);
  Frame();
  ASSERT_EQ(g_drawn.size(), 3u);
  const Drawn& q = g_drawn[0];
  EXPECT_EQ(q.type, D3DPT_TRIANGLEFAN);
  EXPECT_EQ(q.primCount, 2u);
  EXPECT_EQ(q.fvf, D3DFVF_TL_COLOUR);
  ASSERT_EQ(q.v.size(), 4u);
  Expect(q.v[0], F(10), F(20), 0x8000, 0xFF112233u);
  Expect(q.v[1], F(30), F(20), 0x8000, 0xFF112233u);
  // The packet gives its corners in Z order, (10,40) before (30,40). A fan must go round the edge,
  // so the last two change places.
  Expect(q.v[2], F(30), F(40), 0x8000, 0xFF112233u);
  Expect(q.v[3], F(10), F(40), 0x8000, 0xFF112233u);
  const Drawn& t = g_drawn[1];
  EXPECT_EQ(t.type, D3DPT_TRIANGLEFAN);
  ASSERT_EQ(t.v.size(), 4u);
  Expect(t.v[0], F(5), F(6), 0x4000, 0xFF445566u);
  Expect(t.v[1], F(21), F(6), 0x4000, 0xFF445566u);
  // The tile stores only its corner; 16 is added to each axis, 5 to 21 and 6 to 22.
  Expect(t.v[2], F(21), F(22), 0x4000, 0xFF445566u);
  Expect(t.v[3], F(5), F(22), 0x4000, 0xFF445566u);
  const Drawn& l = g_drawn[2];
  EXPECT_EQ(l.type, D3DPT_LINELIST);
  EXPECT_EQ(l.primCount, 1u);
  ASSERT_EQ(l.v.size(), 2u);
  Expect(l.v[0], F(-2000), 0, 0x10000, 0xFF010203u);
  Expect(l.v[1], F(2000), 0, 0x10000, 0xFF010203u);
}

TEST_F(VertexTest, GouraudColoursTakeTheSemiTransparentAlpha) {
  const struct {
    uint32_t mode, alpha;
  } cases[] = {{0, 0x80000000u}, {1, 0xFF000000u}, {2, 0x00000000u}, {3, 0x40000000u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    used = kOT * 8;
    // Drops the links to the last case's packets, whose memory is about to be reused.
    FixedPoly_ClearOT(ot, kOT);
    g_drawn.clear();
    uint8_t* g3 = New(PRIMSIZE_G3);
    Head(g3, PRIM_G3 | 2, 0xFF0000);
    P16(g3, 8, 0), P16(g3, 10, 0);
    // Each later vertex has its own colour ahead of its position.
    g3[12] = 0x00, g3[13] = 0xFF, g3[14] = 0x00, P16(g3, 16, 100), P16(g3, 18, 0);
    g3[20] = 0x00, g3[21] = 0x00, g3[22] = 0xFF, P16(g3, 24, 0), P16(g3, 26, 100);
    PF(g3, 28, 1.0f);
    uint8_t* mode = New(PRIMSIZE_DRAWMODE);
    // The mode sits in bits 5 and 6: mode 3 gives 0xE1000060.
    uint32_t word = 0xE1000000u | c.mode << 5;
    std::memcpy(mode + 4, &word, 4);
    FixedPoly_AddPrim(&ot[2], g3);
    FixedPoly_AddPrim(&ot[2], mode);  // walked before the polygon
    Frame();
    ASSERT_EQ(g_drawn.size(), 1u);
    const Drawn& d = g_drawn[0];
    EXPECT_EQ(d.type, D3DPT_TRIANGLELIST);
    ASSERT_EQ(d.v.size(), 3u);
    Expect(d.v[0], 0, 0, 0x10000, c.alpha | 0xFF0000u);
    Expect(d.v[1], F(100), 0, 0x10000, c.alpha | 0x00FF00u);
    Expect(d.v[2], 0, F(100), 0x10000, c.alpha | 0x0000FFu);
  }
}

TEST_F(VertexTest, OversizedPolygonsAreNotHandedOn) {
  const struct {
    int x, y, width, height;
    // The limits are inclusive, 1024 wide and 512 high, and apply to extent, not position: from
    // -100, a width of 1024 ends at 924 and passes, 1025 does not.
    bool drawn;
  } cases[] = {{-100, -50, 1024, 10, true}, {-100, -50, 1025, 10, false}, {-100, -50, 10, 512, true},
               {-100, -50, 10, 513, false}, {0, 0, 1024, 512, true}, {0, 0, 1025, 10, false},
               {0, 0, 10, 513, false},      {600, 400, 30, 30, true}, {-32768, 0, 10, 10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    used = kOT * 8;
    FixedPoly_ClearOT(ot, kOT);
    g_drawn.clear();
    uint8_t* f3 = New(PRIMSIZE_F3);
    Head(f3, PRIM_F3, 0x808080);
    P16(f3, 8, c.x), P16(f3, 10, c.y), P16(f3, 12, c.x + c.width), P16(f3, 14, c.y);
    P16(f3, 16, c.x), P16(f3, 18, c.y + c.height);
    PF(f3, 20, 0.5f);
    FixedPoly_AddPrim(&ot[0], f3);
    Frame();
    // A rejected polygon must cause no sink call at all, not one with zero primitives.
    EXPECT_EQ(g_drawn.size(), c.drawn ? 1u : 0u);
  }
}

}  // namespace
