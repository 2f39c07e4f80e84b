// The two-part demo model of the animation tests in a view: a posed super
// item rendered into a fresh ordering table, its device polygons collected.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/screens/video.h"
#include "game/world/main.h"
#include "pc/d3dmodel.h"
#include "pc/fixedPoly.h"
#include "pc/platform/png.h"
#include "tests/animation/anim_fixture.h"

// Renders chains of items into an ordering table and returns the resulting polygons as copies,
// which can be measured or painted into an image. Setup fixes the camera, the view and the render
// globals, then loads the raw and compressed models. Each render clears the table and rewinds the
// primitive area, so results do not mix between calls. The two extra entries lie ahead of the 4096
// that the viewport is given and the collecting loop reads.
inline constexpr int32_t kSuperEntries = 4096 + 2;
inline constexpr uint32_t kSuperAreaBytes = 1 << 20;

// With no corners to average the centre stays at (0, 0), so check polys before trusting a
// position.
struct Shot {
  float cx = 0, cy = 0;  // centre of the polygons' corners, pixels
  int polys = 0;
};

class SuperRender : public AnimFixture {
 protected:
  void SetUp() override {
    AnimFixture::SetUp();
    // Both blocks are carved from game memory because packet links are resolved through
    // GameMem_Ptr.
    table = static_cast<OTEntry*>(GameMem_Carve(kSuperEntries * sizeof(OTEntry)));
    // The extra 256 bytes lie beyond the limit given to the renderer.
    area = static_cast<uint8_t*>(GameMem_Carve(kSuperAreaBytes + 256));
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
    // 4096 is 1.0 in 4.12 fixed point, so the camera is unrotated.
    for (int k = 0; k < 3; ++k) cam.orientation[k][k] = 4096;
    cam.position[2] = -300;
    vp = {640, 480, 0, 0, 50, 8048, 4096, 0, 0, 0};
    raw = Load("animdemo", animw::DemoRawFile());
    zip = Load("animzip", animw::DemoCompressedFile());
    ASSERT_GE(raw, 0);
    ASSERT_GE(zip, 0);
  }

  // The polygons of a chain drawn by a chain renderer, each super's object
  // matrix built first.
  std::vector<ModelPolygon> Render(CSuper* s, void (*renderer)(CItem*) = M3d_RenderSuper) {
    FixedPoly_ClearOT(table, kSuperEntries);
    PrimPtr = area;
    PrimLimit = area + kSuperAreaBytes;
    M3d_BeginViewport(&cam, &vp, table + 2);
    for (CItem* it = s; it != nullptr; it = it->mNext) {
      // The flag guards the cast: a plain item in the chain has no object matrix to build.
      // Animated ones need theirs before the renderer runs.
      if (it->mItemFlags & ITEM_ANIMATED) M3d_BuildObjectMatrix(static_cast<CSuper*>(it));
    }
    renderer(s);
    std::vector<ModelPolygon> out;
    for (int32_t k = 0; k < 4096; ++k) {
      for (uint32_t link = table[2 + k].link; link != 0;) {
        uint8_t* p = GameMem_Ptr<uint8_t>(link, 8);
        // A cleared entry can link on to another table entry. Stopping there keeps a polygon from
        // being collected again through a neighbouring entry.
        if (p >= reinterpret_cast<uint8_t*>(table) && p < reinterpret_cast<uint8_t*>(table + kSuperEntries)) break;
        if (p[7] == PRIM_DXPOLY) {
          ModelPolygon q;
          // The packet is copied out because the next render reuses the area.
          std::memcpy(&q, p, sizeof q);
          out.push_back(q);
        }
        std::memcpy(&link, p, 4);
      }
    }
    return out;
  }

  // Averages corners rather than area, so a corner shared by three sides counts three times.
  // Positions are in 1/4096 pixel: 1310720 is 320.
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
    // There is no depth test; walking the list backwards lets polygons from the lower entries
    // paint over the rest.
    for (auto it = polys.rbegin(); it != polys.rend(); ++it) {
      const ModelPolygon& p = *it;
      const uint32_t c = p.v[0].colour;
      // Four corners give the triangles 0-1-2 and 0-2-3; fewer than three give none.
      for (int t = 1; t + 1 < p.count; ++t) {
        const float x[3] = {p.v[0].x / 4096.0f, p.v[t].x / 4096.0f, p.v[t + 1].x / 4096.0f};
        const float y[3] = {p.v[0].y / 4096.0f, p.v[t].y / 4096.0f, p.v[t + 1].y / 4096.0f};
        // Clamping the box to the image keeps the pixel index in range. A triangle wholly off the
        // right side, say at x = 700, gets x0 = 700 and x1 = 639, so its loop is empty.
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
            // Accepting either sign fills triangles of both windings, and a pixel centre exactly
            // on an edge counts as inside.
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) {
              uint8_t* d = &rgba[(size_t(py) * W + px) * 4];
              // The colour word holds red in bits 16 to 23, so 0x00FF00 is written as pure green.
              // Alpha was set to 255 beforehand.
              d[0] = uint8_t(c >> 16);
              d[1] = uint8_t(c >> 8);
              d[2] = uint8_t(c);
            }
          }
        }
      }
    }
    // A failed fatal assertion returns from this helper only; the calling test carries on.
    ASSERT_TRUE(Png_WriteRGBA(path, W, H, rgba.data()));
  }

  OTEntry* table = nullptr;
  uint8_t* area = nullptr;
  M3dCamera cam{};
  M3dViewport vp{};
  int32_t raw = -1, zip = -1;
};
