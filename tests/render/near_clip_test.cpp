// Big faces that reach behind the camera: a floor quad far wider and deeper
// than the view, crossing the near plane (with corners behind the camera, on
// the camera plane and just in front of it), must cover every screen point
// where the floor is visible, in the face's own colour: the emitted device
// polygons are sampled as fans, with a pixel of tolerance at their edges, and
// the frame drawn through the ordering table and the device is sampled too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/render/view_setup.h"
#include "tests/support/headless_host.h"
#include "game/editor/EditorGlobal.h"
#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/screens/video.h"
#include "game/skater/career.h"
#include "game/world/main.h"
#include "pc/d3dmodel.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/D3dTimer.h"
#include "pc/device/d3dpresent.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/gl.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "pc/wingl.h"

namespace {

constexpr int32_t kEntries = 4096 + 2;
constexpr uint32_t kAreaBytes = 1 << 18;

struct Blocks {
  OTEntry* table;
  uint8_t* area;
  uint8_t* model;
  D3DTexture* texture;
  uint8_t* owner;
};

Blocks& Memory() {
  static Blocks b = [] {
    GameMem_Init();
    Blocks m{};
    m.table = static_cast<OTEntry*>(GameMem_Carve(kEntries * sizeof(OTEntry)));
    m.area = static_cast<uint8_t*>(GameMem_Carve(kAreaBytes + 256));
    m.model = static_cast<uint8_t*>(GameMem_Carve(4096));
    m.texture = static_cast<D3DTexture*>(GameMem_Carve(sizeof(D3DTexture)));
    m.owner = static_cast<uint8_t*>(GameMem_Carve(64));
    return m;
  }();
  return b;
}

constexpr int32_t kFloorY = 200;  // below the eye (y grows downwards)
constexpr int32_t kHalf = 8000;   // half the floor's width
constexpr int32_t kFarZ = 8000;   // the floor's far edge, in front of the camera
constexpr uint32_t kColour = 0x5080A0;  // console order: red A0, green 80, blue 50

// One floor quad in the model format: corners in the console's order (far
// left, far right, near left, near right), so the outline runs 0, 1, 3, 2.
void WriteFloor(uint8_t* at, int32_t nearZ, uint32_t owner) {
  uint8_t* p = at;
  auto u16 = [&](uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p += 2; };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(MODEL_NEW_BOX);
  u16(4), u16(0), u16(1);
  u32(uint32_t(16000) << 12);
  for (int k = 0; k < 3; ++k) u32(0xC180'3E80u);  // -16000 .. 16000
  u16(30000), u16(0xFFFF);
  const int32_t xs[4] = {-kHalf, kHalf, -kHalf, kHalf};
  const int32_t zs[4] = {kFarZ, kFarZ, nearZ, nearZ};
  for (int i = 0; i < 4; ++i) u16(uint32_t(xs[i])), u16(kFloorY), u16(uint32_t(zs[i])), u16(0);
  u16(owner ? 0x0081 : 0x0080), u16(32);
  for (uint8_t c : {0, 1, 2, 3}) *p++ = c;
  u32(kColour);
  u16(0), u16(0);
  u32(owner);
  for (uint8_t c : {0, 0, 63, 0, 0, 63, 63, 63}) *p++ = c;
  u32(0);
}

struct Point {
  double x, y;
};

// Inside a convex fan (either winding) with `tolerance` pixels to spare.
bool Inside(const ModelPolygon& poly, Point q, double tolerance) {
  const int n = poly.count;
  if (n < 3) return false;
  std::vector<Point> v;
  for (int i = 0; i < n; ++i) v.push_back({poly.v[i].x / 4096.0, poly.v[i].y / 4096.0});
  double area = 0;
  for (int i = 0; i < n; ++i) {
    const Point &a = v[i], &b = v[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  const double sign = area >= 0 ? 1 : -1;
  for (int i = 0; i < n; ++i) {
    const Point &a = v[i], &b = v[(i + 1) % n];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len == 0) continue;
    const double d = sign * ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) / len;
    if (d < -tolerance) return false;
  }
  return true;
}

class NearClip : public ::testing::Test {
 protected:
  M3dCamera cam{};
  M3dViewport vp{};

  void SetUp() override {
    Blocks& m = Memory();
    OpenTestView(m.table, kEntries, m.area, kAreaBytes, 16000, cam, vp);
    std::memset(m.texture, 0, sizeof *m.texture);
    m.texture->width = 64;
    m.texture->height = 64;
    m.texture->flags = TEXF_OPAQUE;
    std::memset(m.owner, 0, 64);
    const uint32_t link = GameMem_Offset(m.texture);
    std::memcpy(m.owner + TEX_OWNER_LINK_OFFSET, &link, 4);
  }

  // The object-to-view rotation: a turn of `yaw` (4096 to a full turn)
  // about the vertical axis.
  void SetYaw(int32_t yaw) {
    const double a = yaw * 2 * M_PI / 4096;
    const int16_t c = int16_t(std::lround(std::cos(a) * 4096)), s = int16_t(std::lround(std::sin(a) * 4096));
    const int16_t rot[3][3] = {{c, 0, s}, {0, 4096, 0}, {int16_t(-s), 0, c}};
    std::memcpy(M3dRenderState.objectMatrix.m, rot, sizeof rot);
  }

  std::vector<ModelPolygon> Polys() const {
    std::vector<ModelPolygon> out;
    OTEntry* base = Memory().table + 2;
    for (int32_t k = 0; k < 4096; ++k) {
      uint32_t link = base[k].link;
      while (link) {
        const uint8_t* p = static_cast<const uint8_t*>(GameMem_Pointer(link));
        if (p < Memory().area || p >= Memory().area + kAreaBytes) break;
        if (p[7] == PRIM_DXPOLY) {
          ModelPolygon q;
          std::memcpy(&q, p, sizeof q);
          out.push_back(q);
        }
        std::memcpy(&link, p, 4);
      }
    }
    return out;
  }
};

TEST_F(NearClip, FloorCrossingTheNearPlaneIsCoveredWhereVisible) {
  struct Case {
    int32_t nearZ;  // the floor's near edge (view depth with no turn)
    int32_t yaw;
  };
  // Near edges well behind the camera, just behind it, on the camera plane,
  // just in front of it and between it and the near plane; turned views put
  // the corners at every depth in between.
  const Case cases[] = {{-8000, 0}, {-2000, 0}, {-1, 0}, {0, 0},     {1, 0},
                        {20, 0},    {-8000, 512}, {-8000, 300}, {-3000, 1024 - 40}, {-8000, 3700}};
  for (bool textured : {false, true}) {
    for (const Case& c : cases) {
      SetUp();
      SetYaw(c.yaw);
      WriteFloor(Memory().model, c.nearZ, textured ? GameMem_Offset(Memory().owner) : 0);
      D3DModel_DrawModel(Memory().model, 0);
      const std::vector<ModelPolygon> polys = Polys();
      const std::string what = std::string(textured ? "textured" : "untextured") + " near " +
                               std::to_string(c.nearZ) + " yaw " + std::to_string(c.yaw);
      ASSERT_FALSE(polys.empty()) << what;
      // Clipped vertices keep the face's colour.
      for (const ModelPolygon& p : polys) {
        ASSERT_GE(p.count, 3) << what;
        ASSERT_LE(p.count, 6) << what;
        for (int i = 0; i < p.count; ++i)
          ASSERT_EQ(p.v[i].colour & 0xFFFFFF, 0xA08050u) << what << " vertex " << i;
      }
      // Every third pixel below the horizon: where the ray meets the floor
      // inside its edges (2 units to spare), some polygon covers it.
      const double a = c.yaw * 2 * M_PI / 4096, cs = std::cos(a), sn = std::sin(a);
      int covered = 0, missed = 0;
      for (int sy = 248; sy < 480; sy += 3) {
        for (int sx = 1; sx < 640; sx += 3) {
          const double zv = kFloorY * 320.0 / (sy - 240), xv = (sx - 320) * zv / 320.0;
          // View to model: the transpose of the turn.
          const double xm = cs * xv - sn * zv, zm = sn * xv + cs * zv;
          if (std::fabs(xm) > kHalf - 2 || zm > kFarZ - 2 || zm < c.nearZ + 2) continue;
          bool in = false;
          for (const ModelPolygon& p : polys) in = in || Inside(p, {double(sx), double(sy)}, 1.0);
          if (in) {
            ++covered;
          } else if (++missed <= 5) {
            ADD_FAILURE() << what << ": (" << sx << "," << sy << ") not covered";
          }
        }
      }
      EXPECT_EQ(missed, 0) << what;
      EXPECT_GT(covered, 100) << what;
    }
  }
}

// The same floors drawn through the ordering table and the device: every
// pixel where the floor is visible shows the floor, none the black clear
// colour.
class NearClipFrame : public ::testing::Test {
 protected:
  static constexpr int32_t kTable = 4096 + 2;
  OTEntry* table = nullptr;
  uint8_t* area = nullptr;
  uint8_t* model = nullptr;
  uint8_t* owner = nullptr;
  uint8_t texels[4 * 4] = {};
  uint16_t palette[16] = {};
  M3dCamera cam{};
  M3dViewport vp{};

  void SetUp() override {
    StartHeadlessHost(0);
    if (HasFatalFailure()) return;
    table = static_cast<OTEntry*>(Mem_Alloc(kTable * sizeof(OTEntry), 1, 1, nullptr));
    area = static_cast<uint8_t*>(Mem_Alloc(kAreaBytes + 256, 1, 1, nullptr));
    model = static_cast<uint8_t*>(Mem_Alloc(4096, 1, 1, nullptr));
    owner = static_cast<uint8_t*>(Mem_Alloc(64, 1, 1, nullptr));
    std::memset(owner, 0, 64);
    // A 4 x 4 texture of one opaque white colour.
    palette[1] = 0xFFFF;
    std::memset(texels, 0x11, sizeof texels);
    ASSERT_NE(Tex_CreateFromPixels(texels, 4, 4, palette, 16, owner), nullptr);
  }
  void TearDown() override {
    D3D_Shutdown(1);
    WinGl_ResetForTest();
    Present_ResetForTest();
    DB_Free();
    Mem_Free(owner);
    Mem_Free(model);
    Mem_Free(area);
    Mem_Free(table);
    Main_FreeHeapBlock();
    FixedPoly_ResetForTest();
    InputMode = INPUT_MODE_FRONTEND;
  }

  std::vector<uint8_t> Draw(int32_t nearZ, int32_t yaw, bool textured) {
    FixedPoly_ClearOT(table, kTable);
    PrimPtr = area;
    PrimLimit = area + kAreaBytes;
    M3dRenderState.screenWidth = 640;
    M3dRenderState.screenHeight = 480;
    M3dRenderState.projScaleX = M3dRenderState.projScaleY = 4096;
    M3dRenderState.farClip = 16000;
    M3dRenderState.faceMask = 0xFFFF0000u;
    M3dRenderState.modelIndex = 0;
    M3dRenderState.mirror = 0;
    cam = {};
    for (int k = 0; k < 3; ++k) cam.orientation[k][k] = 4096;
    vp = {640, 480, 0, 0, 50, 16000, 4096, 0, 0, 0};
    M3d_BeginViewport(&cam, &vp, table + 2);
    for (int k = 0; k < 3; ++k) M3dRenderState.relPos[k] = 0;
    const double a = yaw * 2 * M_PI / 4096;
    const int16_t c = int16_t(std::lround(std::cos(a) * 4096)), s = int16_t(std::lround(std::sin(a) * 4096));
    const int16_t rot[3][3] = {{c, 0, s}, {0, 4096, 0}, {int16_t(-s), 0, c}};
    std::memcpy(M3dRenderState.objectMatrix.m, rot, sizeof rot);
    WriteFloor(model, nearZ, textured ? GameMem_Offset(owner) : 0);
    D3DModel_DrawModel(model, 0);
    M3d_EndViewport();
    FixedPoly_BeginFrame(0x80000000u, 0xFF000000u);
    FixedPoly_DrawOT(&table[kTable - 1]);
    D3DDevice->FlushIfPending();
    auto f = Png_ReadFrame(640, 480);
    FixedPoly_EndFrame();
    return f;
  }
};

TEST_F(NearClipFrame, FloorCrossingTheNearPlaneIsLitWhereVisible) {
  struct Case {
    int32_t nearZ, yaw;
  };
  const Case cases[] = {{-8000, 0}, {-1, 0}, {1, 0}, {-8000, 512}, {-3000, 1024 - 40}};
  for (bool textured : {false, true}) {
    for (const Case& c : cases) {
      const std::vector<uint8_t> f = Draw(c.nearZ, c.yaw, textured);
      ASSERT_EQ(f.size(), 640u * 480u * 4u);
      const std::string what = std::string(textured ? "textured" : "untextured") + " near " +
                               std::to_string(c.nearZ) + " yaw " + std::to_string(c.yaw);
      const double a = c.yaw * 2 * M_PI / 4096, cs = std::cos(a), sn = std::sin(a);
      int lit = 0, black = 0;
      for (int sy = 250; sy < 480; sy += 5) {
        for (int sx = 2; sx < 638; sx += 5) {
          // A pixel of tolerance: the ray through each of the pixel's
          // neighbours must meet the floor inside its edges as well.
          bool floor = true;
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
              const double zv = kFloorY * 320.0 / (sy + dy + 0.5 - 240), xv = (sx + dx + 0.5 - 320) * zv / 320.0;
              const double xm = cs * xv - sn * zv, zm = sn * xv + cs * zv;
              floor = floor && std::fabs(xm) < kHalf && zm < kFarZ && zm > c.nearZ;
            }
          }
          if (!floor) continue;
          const uint8_t* p = &f[(static_cast<size_t>(sy) * 640 + sx) * 4];
          if (p[0] + p[1] + p[2] > 60) {
            ++lit;
          } else if (++black <= 5) {
            ADD_FAILURE() << what << ": (" << sx << "," << sy << ") is (" << int(p[0]) << "," << int(p[1])
                          << "," << int(p[2]) << ")";
          }
        }
      }
      EXPECT_EQ(black, 0) << what;
      EXPECT_GT(lit, 100) << what;
    }
  }
}

}  // namespace
