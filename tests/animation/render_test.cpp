// The two-part demo model drawn by parts through the renderer in its raw,
// keyed and compressed forms: the arm's screen position follows the frames.
// Frames are written as PNG files (a flat fill of each device polygon).
#include <algorithm>
#include <cmath>
#include <string>

#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/screens/video.h"
#include "game/world/main.h"
#include "pc/d3dmodel.h"
#include "pc/fixedPoly.h"
#include "pc/platform/png.h"
#include "tests/animation/anim_fixture.h"

namespace {

constexpr int32_t kEntries = 4096 + 2;
constexpr uint32_t kAreaBytes = 1 << 20;

struct Shot {
  float cx = 0, cy = 0;  // centre of the polygons' corners, pixels
  int polys = 0;
};

class SuperRender : public AnimFixture {
 protected:
  void SetUp() override {
    AnimFixture::SetUp();
    table = static_cast<OTEntry*>(GameMem_Carve(kEntries * sizeof(OTEntry)));
    area = static_cast<uint8_t*>(GameMem_Carve(kAreaBytes + 256));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(area, nullptr);
    D3DModel_InitTables();
    LevelIndex = 0;
    RenderMode = 0;
    CurrentViewIndex = 0;
    M3dRenderState.screenWidth = 640;
    M3dRenderState.screenHeight = 480;
    M3dRenderState.projScaleX = M3dRenderState.projScaleY = 4096;
    M3dRenderState.farClip = 8048;
    FogScale = 0x1000;
    cam = {};
    for (int k = 0; k < 3; ++k) cam.orientation[k][k] = 4096;
    cam.position[2] = -300;
    vp = {640, 480, 0, 0, 50, 8048, 4096, 0, 0, 0};
    raw = Load("animdemo", animw::DemoRawFile());
    zip = Load("animzip", animw::DemoCompressedFile());
    ASSERT_GE(raw, 0);
    ASSERT_GE(zip, 0);
  }

  std::vector<ModelPolygon> Render(CSuper* s) {
    FixedPoly_ClearOT(table, kEntries);
    PrimPtr = area;
    PrimLimit = area + kAreaBytes;
    M3d_BeginViewport(&cam, &vp, table + 2);
    M3d_BuildObjectMatrix(s);
    M3d_RenderSuper(s);
    std::vector<ModelPolygon> out;
    for (int32_t k = 0; k < 4096; ++k) {
      for (uint32_t link = table[2 + k].link; link != 0;) {
        uint8_t* p = GameMem_Ptr<uint8_t>(link, 8);
        if (p >= reinterpret_cast<uint8_t*>(table) && p < reinterpret_cast<uint8_t*>(table + kEntries)) break;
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

  static Shot Measure(const std::vector<ModelPolygon>& polys) {
    Shot s;
    int n = 0;
    for (const ModelPolygon& p : polys) {
      for (int i = 0; i < p.count; ++i) {
        s.cx += p.v[i].x / 4096.0f;
        s.cy += p.v[i].y / 4096.0f;
        n++;
      }
    }
    if (n) {
      s.cx /= float(n);
      s.cy /= float(n);
    }
    s.polys = int(polys.size());
    return s;
  }

  // Flat fill of every polygon (a fan of triangles), nearest first last.
  static void WritePng(const std::string& path, const std::vector<ModelPolygon>& polys) {
    const int W = 640, H = 480;
    std::vector<uint8_t> rgba(size_t(W) * H * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i + 3] = 255;
    for (auto it = polys.rbegin(); it != polys.rend(); ++it) {
      const ModelPolygon& p = *it;
      const uint32_t c = p.v[0].colour;
      for (int t = 1; t + 1 < p.count; ++t) {
        const float x[3] = {p.v[0].x / 4096.0f, p.v[t].x / 4096.0f, p.v[t + 1].x / 4096.0f};
        const float y[3] = {p.v[0].y / 4096.0f, p.v[t].y / 4096.0f, p.v[t + 1].y / 4096.0f};
        const int x0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}))));
        const int x1 = std::min(W - 1, int(std::ceil(std::max({x[0], x[1], x[2]}))));
        const int y0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}))));
        const int y1 = std::min(H - 1, int(std::ceil(std::max({y[0], y[1], y[2]}))));
        auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
          return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        };
        for (int py = y0; py <= y1; ++py) {
          for (int px = x0; px <= x1; ++px) {
            const float fx = px + 0.5f, fy = py + 0.5f;
            const float e0 = edge(x[0], y[0], x[1], y[1], fx, fy);
            const float e1 = edge(x[1], y[1], x[2], y[2], fx, fy);
            const float e2 = edge(x[2], y[2], x[0], y[0], fx, fy);
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) {
              uint8_t* d = &rgba[(size_t(py) * W + px) * 4];
              d[0] = uint8_t(c >> 16);
              d[1] = uint8_t(c >> 8);
              d[2] = uint8_t(c);
            }
          }
        }
      }
    }
    ASSERT_TRUE(Png_WriteRGBA(path, W, H, rgba.data()));
  }

  OTEntry* table = nullptr;
  uint8_t* area = nullptr;
  M3dCamera cam{};
  M3dViewport vp{};
  int32_t raw = -1, zip = -1;
};

TEST_F(SuperRender, ArmFollowsTheFramesInEveryForm) {
  struct Form {
    const char* name;
    int32_t* region;
    uint16_t anim;
  } forms[] = {{"raw", &raw, 0}, {"keyed", &raw, 1}, {"compressed", &zip, 0}};
  std::vector<std::vector<Shot>> shots;
  for (const Form& f : forms) {
    CSuper* s = NewSuper(*f.region, f.anim);
    s->mHiddenParts = 1;  // the body is transformed but not drawn
    std::vector<Shot> v;
    for (int16_t frame = 0; frame < int16_t(animw::DEMO_FRAMES); frame++) {
      s->mFrame = frame;
      v.push_back(Measure(Render(s)));
      // The arm's box shows the camera three of its six sides.
      EXPECT_EQ(v.back().polys, 3) << f.name << " frame " << frame << ": the arm alone";
    }
    shots.push_back(v);
  }
  const size_t half = animw::DEMO_FRAMES / 2;
  for (size_t k = 0; k < shots.size(); k++) {
    for (size_t f = 1; f <= half; f++) EXPECT_GT(shots[k][f].cx, shots[k][f - 1].cx) << forms[k].name << " " << f;
    for (size_t f = half + 1; f < animw::DEMO_FRAMES; f++) {
      EXPECT_LT(shots[k][f].cx, shots[k][f - 1].cx) << forms[k].name << " " << f;
    }
  }
  // One arm: the three forms put it in the same place (the centre of its
  // sides towards the camera, which weighs the near corners more: 2.5 pixels).
  for (size_t f = 0; f < animw::DEMO_FRAMES; f++) {
    EXPECT_NEAR(shots[1][f].cx, shots[0][f].cx, 2.5f) << "keyed frame " << f;
    EXPECT_NEAR(shots[2][f].cx, shots[0][f].cx, 2.5f) << "compressed frame " << f;
    EXPECT_NEAR(shots[2][f].cy, shots[0][f].cy, 2.5f) << "compressed frame " << f;
  }
}

TEST_F(SuperRender, PngFramesOfTheTwoPartModel) {
  const std::string dir = std::string(ZV2_BINARY_DIR) + "/animation_frames";
  ASSERT_TRUE(Content_MakeDirs(dir));
  const char* names[] = {"raw", "keyed", "zip"};
  const int32_t regions[] = {raw, raw, zip};
  const uint16_t anims[] = {0, 1, 0};
  for (int k = 0; k < 3; k++) {
    CSuper* s = NewSuper(regions[k], anims[k]);
    s->mAngles = {0, 256, 0};
    for (int16_t frame = 0; frame < int16_t(animw::DEMO_FRAMES); frame += 4) {
      s->mFrame = frame;
      const std::vector<ModelPolygon> polys = Render(s);
      // Each of the two boxes shows the camera two or three of its sides.
      EXPECT_GE(polys.size(), 4u);
      EXPECT_LE(polys.size(), 6u);
      WritePng(dir + "/" + names[k] + "_" + std::to_string(frame) + ".png", polys);
    }
  }
}

TEST_F(SuperRender, NoPoseMeansNothingDrawn) {
  CSuper* s = NewSuper(raw, 9);  // no such animation
  EXPECT_TRUE(Render(s).empty());
  EXPECT_TRUE(Saw("Bad anim number in pSuper"));
  CSuper* gone = NewSuper(7);  // an empty region
  gone->mItemFlags |= ITEM_ANIMATED;
  EXPECT_TRUE(Render(gone).empty());
}

TEST_F(SuperRender, PrecomputedTransformsAndDrawControl) {
  CSuper* s = NewSuper(raw, 0, 4);
  EXPECT_FALSE(Render(s).empty());
  s->mDrawControl = 0x80000000u;
  EXPECT_TRUE(Render(s).empty());
  s->mDrawControl = 0;
  // Precomputed transforms stand in for the animation.
  s->mHiddenParts = 1;
  s->mItemFlags |= ITEM_TWEENED;
  s->mTweenTransforms = static_cast<CompactTransform*>(Mem_Alloc(2 * sizeof(CompactTransform), 0, 1));
  for (int p = 0; p < 2; p++) {
    s->mTweenTransforms[p] = {};
    for (int k = 0; k < 3; k++) s->mTweenTransforms[p].m[k][k] = 4096;
    s->mTweenTransforms[p].t[0] = int16_t(p * 200 * animw::DEMO_PART_UNIT);
  }
  const Shot moved = Measure(Render(s));
  EXPECT_GT(moved.cx, 320.0f + 150.0f) << "part 1 pushed 200 units right";
}

}  // namespace
