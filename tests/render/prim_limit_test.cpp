// The packets of the renderer's views, its 2D adders and the model polygon
// writer against a nearly full primitive area of the real double buffer: no
// byte at or past PrimLimit is written, PrimPtr never passes it, and what
// fits is still written whole and linked.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/engine/spool.h"
#include "game/screens/video.h"
#include "game/skater/career.h"
#include "game/world/main.h"
#include "pc/d3dmodel.h"
#include "pc/debug.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"
#include "pc/zvstub.h"

namespace {

// Bytes past the limit watched for writes; the double buffer keeps slack
// after its areas, so these belong to it.
constexpr size_t kWatch = 64;
constexpr uint8_t kPattern = 0xA5;
constexpr int32_t kArea = PRIMSIZE_DRAWAREA;

uint32_t Word(const uint8_t* p, size_t at) {
  uint32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}

float Float(const uint8_t* p, size_t at) {
  float v;
  std::memcpy(&v, p + at, 4);
  return v;
}

class PrimLimitTest : public ::testing::Test {
 protected:
  M3dCamera cam{};
  M3dViewport vp{};

  void SetUp() override {
    PlayerCount = 1;
    LevelIndex = 0;
    RenderMode = 0;
    InputMode = 0;
    GlobalModelFlag = 0;
    OverrideColour = 0;
    EnvMapMode = 0;
    CurrentViewIndex = 0;
    Init_Startup();
    ASSERT_NE(GameHeapBlock, nullptr);
    DB_Init(0, 0, 1, 0);
    ASSERT_NE(pDoubleBuffer->primArea, nullptr);
    ASSERT_EQ(PrimLimit, pDoubleBuffer->primArea + PrimAreaSize);
    std::memset(SpoolRegions, 0, sizeof SpoolRegions);
    for (int k = 0; k < 3; ++k) LevelDepthBiasDefaults[k] = 0;
    M3dRenderStateRecord& S = M3dRenderState;
    S.screenWidth = 640;
    S.screenHeight = 480;
    S.projScaleX = S.projScaleY = 4096;
    S.farClip = 8048;
    S.faceMask = 0xFFFF0000u;
    S.modelIndex = 0;
    S.mirror = 0;
    S.colourTable = nullptr;
    S.colourCount = 0;
    for (int k = 0; k < 3; ++k) S.depthBias[k] = 0;
    FogScale = 0x1000;
    D3DModel_InitTables();
    cam = {};
    for (int k = 0; k < 3; ++k) cam.orientation[k][k] = 4096;
    // A view inside the screen, so the two draw areas differ.
    vp = {576, 432, 64, 48, 50, 8048, 4096, 0, 0, 0};
  }

  void TearDown() override {
    Debug_SetSink(nullptr);
    M3dRenderState.viewport = &M3dDefaultViewport;
    M3dRenderState.camera = nullptr;
    M3dRenderState.entry = nullptr;
    DB_Free();
    Main_FreeHeapBlock();
  }

  OTEntry* Table() const { return pDoubleBuffer->orderingTable; }
  OTEntry* View() const { return pDoubleBuffer->gameTable; }

  // `room` bytes left before the limit (negative: PrimPtr already past it),
  // the watched bytes past the limit filled with the pattern and the
  // ordering table emptied.
  void Leave(int32_t room) {
    FixedPoly_ClearOT(Table(), OTLength);
    std::memset(PrimLimit, kPattern, kWatch);
    PrimPtr = PrimLimit - room;
    if (room > 0) std::memset(PrimPtr, 0, static_cast<size_t>(room));
  }

  ::testing::AssertionResult PastLimitUntouched() const {
    for (size_t i = 0; i < kWatch; ++i) {
      if (PrimLimit[i] != kPattern)
        return ::testing::AssertionFailure() << "byte " << i << " past the limit written";
    }
    return ::testing::AssertionSuccess();
  }

  // The packet at `p` is the head of `entry` and leads on to `next`.
  ::testing::AssertionResult LinkedAt(const OTEntry* entry, const uint8_t* p, uint32_t next) const {
    if (entry->link != GameMem_Offset(p)) return ::testing::AssertionFailure() << "not the entry's head";
    if (Word(p, 0) != next) return ::testing::AssertionFailure() << "does not lead on to the entry's list";
    return ::testing::AssertionSuccess();
  }

  // What an empty entry k of the cleared table links to.
  uint32_t EmptyLink(int32_t k) const { return GameMem_Offset(&Table()[k - 1]); }
};

// ---- The view's draw areas ----------------------------------------------

TEST_F(PrimLimitTest, ViewDrawAreasStopAtTheLimit) {
  struct Case {
    int32_t room;
    int packets;  // draw areas that fit: opening, then closing
  };
  const Case cases[] = {{-8, 0}, {0, 0}, {4, 0}, {19, 0}, {20, 1}, {36, 1}, {39, 1}, {40, 2}, {60, 2}};
  const int32_t open = static_cast<int32_t>(View() - Table());
  const int32_t close = open + 4095;
  for (int mode : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("render mode " + std::to_string(mode) + ", room " + std::to_string(c.room));
      RenderMode = mode;
      Leave(c.room);
      uint8_t* start = PrimPtr;
      M3d_BeginViewport(&cam, &vp, View());
      EXPECT_LE(PrimPtr, PrimLimit + (c.room < 0 ? -c.room : 0));
      EXPECT_EQ(PrimPtr, start + (c.packets >= 1 ? kArea : 0));
      M3d_EndViewport();
      EXPECT_EQ(PrimPtr, start + c.packets * kArea);
      if (c.room >= 0) {
        EXPECT_LE(PrimPtr, PrimLimit);
      }
      EXPECT_TRUE(PastLimitUntouched());

      // The whole screen and the view, in console pixels: the opening one
      // is the whole screen in the hardware mode, the view otherwise.
      const int16_t screen[4] = {0, 0, 512, 240};
      const int16_t view[4] = {51, 24, 409, 192};
      const int16_t* first = mode == 0 ? screen : view;
      const int16_t* second = mode == 0 ? view : screen;
      if (c.packets >= 1) {
        EXPECT_TRUE(LinkedAt(&Table()[open], start, EmptyLink(open)));
        EXPECT_EQ(start[7], 0xE3);
        int16_t r[4];
        std::memcpy(r, start + 8, 8);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k], first[k]) << k;
        EXPECT_FLOAT_EQ(Float(start, 16), 50.0f);
      } else {
        EXPECT_EQ(Table()[open].link, EmptyLink(open));
      }
      if (c.packets == 2) {
        const uint8_t* p = start + PRIMSIZE_DRAWAREA;
        EXPECT_TRUE(LinkedAt(&Table()[close], p, EmptyLink(close)));
        EXPECT_EQ(p[7], 0xE3);
        int16_t r[4];
        std::memcpy(r, p + 8, 8);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k], second[k]) << k;
        EXPECT_FLOAT_EQ(Float(p, 16), 50.0f / 16380.0f);
      } else {
        EXPECT_EQ(Table()[close].link, EmptyLink(close));
      }
    }
  }
}

// ---- The 2D adders --------------------------------------------------------

struct Adder {
  const char* what;
  uint32_t bytes;
  uint8_t code;
  std::function<void()> add;  // each at depth 400: entry 100 of the view
};

std::vector<Adder> Adders() {
  return {
      {"line", PRIMSIZE_LINEF2, 0x40, [] { M3d_AddLine2D(10, 20, 300, 200, 0x123456, 400); }},
      {"triangle outline", 32, 0x4C,
       [] { M3d_AddTriangleOutline2D(10, 20, 300, 20, 150, 200, 0x123456, 400); }},
      {"polyline", 32, 0x4C, [] { M3d_AddPolyLine2D(10, 20, 300, 20, 300, 200, 10, 200, 0x123456, 400); }},
  };
}

TEST_F(PrimLimitTest, TwoDimensionalAddersStopAtTheLimit) {
  M3d_BeginViewport(&cam, &vp, View());
  const int32_t k = static_cast<int32_t>(View() - Table()) + 100;
  for (const Adder& a : Adders()) {
    const int32_t n = static_cast<int32_t>(a.bytes);
    // Past the limit, nothing left, one byte short, exactly one, one and a
    // bit: the last two hold one packet.
    for (int32_t room : {-4, 0, n - 1, n, 2 * n - 4}) {
      SCOPED_TRACE(std::string(a.what) + ", room " + std::to_string(room));
      Leave(room);
      uint8_t* start = PrimPtr;
      const bool fits = room >= n;
      a.add();
      EXPECT_EQ(PrimPtr, start + (fits ? a.bytes : 0));
      if (room >= 0) {
        EXPECT_LE(PrimPtr, PrimLimit);
      }
      // A second packet never fits.
      a.add();
      EXPECT_EQ(PrimPtr, start + (fits ? a.bytes : 0));
      EXPECT_TRUE(PastLimitUntouched());
      if (fits) {
        EXPECT_TRUE(LinkedAt(&Table()[k], start, EmptyLink(k)));
        EXPECT_EQ(start[7], a.code);
        EXPECT_EQ(Word(start, 4) & 0xFFFFFFu, 0x123456u);
        EXPECT_FLOAT_EQ(Float(start, a.bytes - 4), 50.0f / 400.0f);
      } else {
        EXPECT_EQ(Table()[k].link, EmptyLink(k));
      }
    }
  }
  M3d_EndViewport();
}

TEST_F(PrimLimitTest, MixedPacketsFillTheAreaExactly) {
  // A view's two draw areas, a line and a polyline: exactly 92 bytes.
  Leave(2 * PRIMSIZE_DRAWAREA + PRIMSIZE_LINEF2 + 32);
  uint8_t* start = PrimPtr;
  M3d_BeginViewport(&cam, &vp, View());
  M3d_AddLine2D(0, 0, 100, 100, 0x0000FF, 40);
  M3d_AddPolyLine2D(0, 0, 10, 0, 10, 10, 0, 10, 0x00FF00, 40);
  M3d_AddTriangleOutline2D(0, 0, 10, 0, 10, 10, 0xFF0000, 40);  // 20 bytes left: no room
  EXPECT_EQ(PrimPtr, PrimLimit - PRIMSIZE_DRAWAREA);
  M3d_EndViewport();
  EXPECT_EQ(PrimPtr, PrimLimit);
  M3d_AddLine2D(0, 0, 50, 50, 0x0000FF, 40);  // nothing left
  EXPECT_EQ(PrimPtr, PrimLimit);
  EXPECT_TRUE(PastLimitUntouched());
  // The line and then the polyline at entry 10 of the view.
  const int32_t k = static_cast<int32_t>(View() - Table()) + 10;
  const uint8_t* line = start + PRIMSIZE_DRAWAREA;
  const uint8_t* poly = line + PRIMSIZE_LINEF2;
  EXPECT_TRUE(LinkedAt(&Table()[k], poly, GameMem_Offset(line)));
  EXPECT_EQ(Word(line, 0), EmptyLink(k));
  EXPECT_EQ(poly[7], 0x4C);
  EXPECT_EQ(line[7], 0x40);
  EXPECT_EQ(Word(poly, 24), 0x55555555u);
  // A closed view draws nothing more at the limit.
  M3d_EndViewport();
  EXPECT_EQ(PrimPtr, PrimLimit);
  EXPECT_TRUE(PastLimitUntouched());
}

// ---- The model polygon writer ----------------------------------------------

// Two untextured squares of half-size 100 side by side at depth 1000, facing
// the camera: two polygons in entry 250 of the view.
std::vector<uint8_t> TwoSquares() {
  std::vector<uint8_t> m;
  auto u16 = [&](uint32_t v) { m.push_back(static_cast<uint8_t>(v)), m.push_back(static_cast<uint8_t>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(MODEL_NEW_BOX);
  u16(8);  // vertices
  u16(0);  // normals
  u16(2);  // faces
  u32(400u << 12);
  u32(0xFE700190u);  // x -400 .. 400
  u32(0xFF9C0064u);
  u32(0xFF9C0064u);
  u16(30000);
  u16(0xFFFF);
  for (int s : {-1, 1}) {
    const int cx = s * 200;
    for (int y : {-100, 100})
      for (int x : {-100, 100}) u16(static_cast<uint16_t>(cx + x)), u16(static_cast<uint16_t>(y)), u16(1000), u16(0);
  }
  for (uint8_t f = 0; f < 2; ++f) {
    u16(FACE_OPAQUE);
    u16(32);
    for (uint8_t c : {0, 1, 2, 3}) m.push_back(static_cast<uint8_t>(f * 4 + c));
    u32(0x808080);
    u16(0);
    u16(0);
    u32(0);
    for (int i = 0; i < 8; ++i) m.push_back(0);
    u32(0);
  }
  return m;
}

TEST_F(PrimLimitTest, ModelPolygonsStopAtTheLimit) {
  const int32_t n = static_cast<int32_t>(D3DMODEL_POLY_BYTES);
  struct Case {
    int32_t room;
    int polygons;
  };
  const Case cases[] = {{-8, 0}, {0, 0}, {n - 1, 0}, {n, 1}, {2 * n - 4, 1}, {2 * n, 2}};
  // The model lives in the game memory space, as loaded models do.
  const std::vector<uint8_t> image = TwoSquares();
  static uint8_t* const model = static_cast<uint8_t*>(GameMem_Carve(image.size(), 4));
  ASSERT_NE(model, nullptr);
  std::memcpy(model, image.data(), image.size());
  const int32_t k = static_cast<int32_t>(View() - Table()) + 250;
  for (const Case& c : cases) {
    SCOPED_TRACE("room " + std::to_string(c.room));
    // The view opens in a roomy area; the limit is then brought close.
    FixedPoly_ClearOT(Table(), OTLength);
    PrimPtr = pDoubleBuffer->primArea;
    M3d_BeginViewport(&cam, &vp, View());
    std::memcpy(M3dRenderState.objectMatrix.m, cam.scaledView, sizeof cam.scaledView);
    for (int j = 0; j < 3; ++j) M3dRenderState.relPos[j] = 0;
    Leave(c.room);
    uint8_t* start = PrimPtr;
    D3DModel_DrawModel(model, 0);
    EXPECT_EQ(PrimPtr, start + c.polygons * n);
    if (c.room >= 0) {
      EXPECT_LE(PrimPtr, PrimLimit);
    }
    D3DModel_DrawModel(model, 0);  // a full area takes no more
    EXPECT_EQ(PrimPtr, start + c.polygons * n);
    EXPECT_TRUE(PastLimitUntouched());
    // Each written polygon is whole and linked, the last at the head.
    uint32_t next = EmptyLink(k);
    for (int i = 0; i < c.polygons; ++i) {
      const uint8_t* p = start + i * n;
      EXPECT_EQ(p[7], PRIM_DXPOLY) << i;
      ModelPolygon q;
      std::memcpy(&q, p, sizeof q);
      EXPECT_EQ(q.count, 4) << i;
      EXPECT_EQ(Word(p, 0), next) << i;
      next = GameMem_Offset(p);
    }
    EXPECT_EQ(Table()[k].link, next);
  }
}

}  // namespace
