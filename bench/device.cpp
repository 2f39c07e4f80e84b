// 10,000 fixed-point triangles a frame through the device's batches, beside
// the same vertices drawn by one direct glDrawArrays, into the pbuffer.
#include <benchmark/benchmark.h>

#include <vector>

#include "pc/device/d3d.h"
#include "pc/platform/gl.h"
#include "pc/platform/hostopts.h"
#include "pc/wingl.h"
#include "bench/support/ratios.h"

namespace {
// Draws one set of small triangles through the device, a call for each, and again as a single
// vertex array, then prints how many times longer the first takes. Both benchmarks get their
// vertices from TheScene, whose first use also creates the display if there is none, so it must be
// called before D3DDevice is touched.
constexpr int kTriangles = 10000;

struct Scene {
  std::vector<FixedTLVertex> in;
  std::vector<GLFixedVertex> direct;
  Scene() {
    // Must be set before the display is created.
    Host_Options().headless = true;
    if (!D3DDevice) Win_SetupDisplay();
    D3DDevice->SetRenderState(D3DRS_ZENABLE, 0);
    for (int i = 0; i < kTriangles; ++i) {
      int x = (i * 37) % 620, y = (i * 53) % 460;
      // The shift leaves 24 colour bits below a full alpha: i = 1 gives 0xFF9E3779.
      uint32_t c = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u) >> 8;
      const int px[3][2] = {{x, y}, {x + 12, y}, {x, y + 12}};
      for (auto& p : px) {
        // The device takes 12 fractional bits and GL_FIXED takes 16, so x = 120 is stored as
        // 491520 here and as 7864320 in the direct array.
        in.push_back(FixedTLVertex{p[0] << 12, p[1] << 12, 0, 0x1000, c, 0, 0});
        int32_t col[4];
        D3DColorToFixed(c, col);
        direct.push_back(GLFixedVertex{p[0] << 16, p[1] << 16, 0, 0x10000, col[0], col[1], col[2], col[3], 0, 0});
      }
    }
  }
};

Scene& TheScene() {
  static Scene s;
  return s;
}

void BM_DeviceBatches(benchmark::State& state) {
  Scene& s = TheScene();
  IDirect3DDevice8* dev = D3DDevice;
  for (auto _ : state) {
    for (int i = 0; i < kTriangles; ++i) dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 1, &s.in[i * 3]);
    dev->FlushIfPending();
    // Waits for the drawing to end, so that it is timed within its own iteration.
    Gl_Finish();
  }
  state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_DeviceBatches)->Unit(benchmark::kMillisecond);

void BM_DirectDrawArrays(benchmark::State& state) {
  Scene& s = TheScene();
  D3DDevice->ApplyTextureEnable();
  for (auto _ : state) {
    Gl_EnableClientState(GL_COLOR_ARRAY);
    Gl_EnableClientState(GL_VERTEX_ARRAY);
    Gl_ColorPointer(4, GL_FIXED, sizeof(GLFixedVertex), &s.direct[0].r);
    Gl_VertexPointer(4, GL_FIXED, sizeof(GLFixedVertex), &s.direct[0].x);
    Gl_DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(s.direct.size()));
    Gl_DisableClientState(GL_COLOR_ARRAY);
    Gl_DisableClientState(GL_VERTEX_ARRAY);
    Gl_Finish();
  }
  state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_DirectDrawArrays)->Unit(benchmark::kMillisecond);

void Summary(const bench::Timings& t) {
  bench::Timing batches, direct;
  // Prints nothing when a filter has left out either benchmark.
  if (bench::Find(t, "BM_DeviceBatches", batches) && bench::Find(t, "BM_DirectDrawArrays", direct))
    std::printf("    device batches / one direct draw of the same vertices: %.2fx\n", batches.realNs / direct.realNs);
}
}  // namespace

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, Summary); }
