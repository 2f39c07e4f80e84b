// Level frame cost: a 20,000-face level (a grid of quads split into ten
// models) seen from 8 camera positions at 640 x 480, in one run:
// - our own CPU per frame: the model work (transform, clip, cull, sort, the
//   ordering table), the walk of the table, the packet conversion and the
//   device batching, everything up to the GL calls, which are discarded;
// - the model work alone, to see where our time goes;
// - the whole frame, all of that with llvmpipe drawing;
// - llvmpipe alone drawing the very vertex arrays the device sent (the limit).
// Each runs five times and stands by its median (the machine is shared); the
// summary gives our CPU against its goal and the whole frame against the
// replay.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/world/main.h"
#include "pc/d3dmodel.h"
#include "pc/d3dtexpcport.h"
#include "pc/fixedPoly.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/gl.h"
#include "pc/platform/hostopts.h"
#include "pc/wingl.h"
#include "bench/support/gl_replay.h"
#include "bench/support/ratios.h"

namespace {

constexpr int kModels = 10;  // 2025 faces each
constexpr int32_t kEntries = 4096 + 2;

struct Level {
  OTEntry* table;
  uint8_t* area;
  uint32_t areaBytes;
  std::vector<uint8_t*> models;
};

void Put16(uint8_t*& p, uint16_t v) { std::memcpy(p, &v, 2), p += 2; }
void Put32(uint8_t*& p, uint32_t v) { std::memcpy(p, &v, 4), p += 4; }

Level& TheLevel() {
  static Level L = [] {
    GameMem_Init();
    Level l{};
    l.table = static_cast<OTEntry*>(GameMem_Carve(kEntries * 8));
    l.areaBytes = 4u << 20;
    l.area = static_cast<uint8_t*>(GameMem_Carve(l.areaBytes + 256));
    for (int m = 0; m < kModels; ++m)
      l.models.push_back(static_cast<uint8_t*>(GameMem_Carve(28 + 256 * 8 + 2025 * 32)));
    return l;
  }();
  return L;
}

// Rows of 16 x 16 vertices make each quad's four corners addressable by byte.
void BuildModel(uint8_t* at, int index) {
  const int n = 16, nv = n * n, nf = 15 * 15 * 9;  // 2025 faces, corner bytes over 256 vertices
  uint8_t* p = at;
  Put16(p, 0x0008), Put16(p, nv), Put16(p, 0), Put16(p, nf);
  Put32(p, 4000 << 12);
  for (int k = 0; k < 3; ++k) Put32(p, 0x80007FFFu);
  Put16(p, 30000), Put16(p, 0xFFFF);
  const int ox = (index % 5) * 1500 - 3750, oz = (index / 5) * 1500 - 750;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      Put16(p, static_cast<uint16_t>(ox + x * 100)), Put16(p, static_cast<uint16_t>((x * z) % 7 * 10)),
          Put16(p, static_cast<uint16_t>(oz + z * 100)), Put16(p, 0);
  for (int f = 0; f < nf; ++f) {
    const int q = f % 225, x = q % 15, z = q / 15;
    Put16(p, 0x0080), Put16(p, 32);
    const uint8_t c0 = static_cast<uint8_t>(z * n + x);
    *p++ = c0, *p++ = static_cast<uint8_t>(c0 + 1), *p++ = static_cast<uint8_t>(c0 + n),
    *p++ = static_cast<uint8_t>(c0 + n + 1);
    Put32(p, 0x406080u + static_cast<uint32_t>(f & 0x3F));
    Put16(p, 0), Put16(p, 0), Put32(p, 0);
    for (int k = 0; k < 8; ++k) *p++ = 0;
    Put32(p, 0);
  }
}

void BuildOnce() {
  static bool built = false;
  if (built) return;
  Level& L = TheLevel();
  for (int m = 0; m < kModels; ++m) BuildModel(L.models[m], m);
  built = true;
}

// One frame of the level into the ordering table from camera position
// frame % 8; returns the faces and polygons it made.
__attribute__((noinline)) void RenderLevel(int frame, uint64_t& faces, uint64_t& polys) {
  Level& L = TheLevel();
  M3dCamera cam{};
  M3dViewport vp{640, 480, 0, 0, 50, 8048, 4096, 0, 0, 0};
  FixedPoly_ClearOT(L.table, kEntries);
  PrimPtr = L.area;
  PrimLimit = L.area + L.areaBytes;
  const double a = (frame % 8) * 3.14159265 / 4;
  const int16_t c = static_cast<int16_t>(std::cos(a) * 4096), s = static_cast<int16_t>(std::sin(a) * 4096);
  // Orbit at radius 3000 round the level's centre (0, 0, 750), 800 above,
  // looking at it: the view is the orientation's transpose, whose z row
  // (s, 0, c) points from the camera to the centre.
  const int16_t ori[3][3] = {{c, 0, static_cast<int16_t>(-s)}, {0, 4096, 0}, {s, 0, c}};
  std::memcpy(cam.orientation, ori, sizeof ori);
  cam.position[0] = static_cast<int32_t>(std::sin(a) * 3000);
  cam.position[1] = -800;
  cam.position[2] = static_cast<int32_t>(std::cos(a) * -3000) + 750;
  M3d_BeginViewport(&cam, &vp, L.table + 2);
  std::memcpy(M3dRenderState.objectMatrix.m, cam.scaledView, sizeof cam.scaledView);
  M3dRenderState.faceMask = 0xFFFF0000u;
  D3DModelCounters = {};
  for (int m = 0; m < kModels; ++m) {
    for (int k = 0; k < 3; ++k) M3dRenderState.relPos[k] = -cam.position[k];
    D3DModel_DrawModel(L.models[m], 0);
  }
  M3d_EndViewport();
  polys += D3DModelCounters.polygons;
  faces += D3DModelCounters.faces;
}

void BM_LevelModelWork(benchmark::State& state) {
  BuildOnce();
  int frame = 0;
  uint64_t polys = 0, faces = 0;
  for (auto _ : state) RenderLevel(frame++, faces, polys);
  state.counters["faces/frame"] = benchmark::Counter(static_cast<double>(faces) / state.iterations());
  state.counters["polys/frame"] = benchmark::Counter(static_cast<double>(polys) / state.iterations());
}
BENCHMARK(BM_LevelModelWork)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The headless device (llvmpipe) with the primitive renderer ready.
void OpenDevice() {
  if (D3DDevice) return;
  TheLevel();
  Init_Startup();
  Host_Options().headless = true;
  Win_SetupDisplay();
  FixedPoly_Init();
  Tex_InitPixelFormat();
  FixedPoly_SetBrightness(1.0f);
}

// The frame as the level loop ends it: the frame start (clear and states),
// the table walked into the device, the last batch drawn, and GL finished so
// that llvmpipe's drawing is inside the time.
__attribute__((noinline)) void DrawTable() {
  Level& L = TheLevel();
  FixedPoly_BeginFrame(0x80000000u, 0xFF000000u);
  FixedPoly_DrawOT(&L.table[kEntries - 1]);
  D3DDevice->FlushIfPending();
  FixedPoly_EndFrame();
  Gl_Finish();
}

void BM_LevelFrameDrawn(benchmark::State& state) {
  BuildOnce();
  OpenDevice();
  int frame = 0;
  uint64_t polys = 0, faces = 0;
  for (auto _ : state) {
    RenderLevel(frame++, faces, polys);
    DrawTable();
  }
  state.counters["faces/frame"] = benchmark::Counter(static_cast<double>(faces) / state.iterations());
  state.counters["polys/frame"] = benchmark::Counter(static_cast<double>(polys) / state.iterations());
}
BENCHMARK(BM_LevelFrameDrawn)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frames with every GL call discarded: what is left is ours.
void BM_LevelOwnCpu(benchmark::State& state) {
  BuildOnce();
  OpenDevice();
  int frame = 0;
  uint64_t polys = 0, faces = 0;
  Gl_SetDiscard(true);
  for (auto _ : state) {
    RenderLevel(frame++, faces, polys);
    DrawTable();
  }
  Gl_SetDiscard(false);
  state.counters["faces/frame"] = benchmark::Counter(static_cast<double>(faces) / state.iterations());
  state.counters["polys/frame"] = benchmark::Counter(static_cast<double>(polys) / state.iterations());
}
BENCHMARK(BM_LevelOwnCpu)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// llvmpipe by itself: each camera position's frame is drawn once through the
// device with its GL draws captured, then only those arrays are sent again
// (a clear, the same texture binds and array set-up, glDrawArrays, finish).
void BM_LevelGlOnly(benchmark::State& state) {
  BuildOnce();
  OpenDevice();
  static std::vector<std::vector<GlCapturedDraw>> frames;
  if (frames.empty()) {
    uint64_t polys = 0, faces = 0;
    for (int f = 0; f < 8; ++f) {
      RenderLevel(f, faces, polys);
      GlCapture_Clear();
      GlCapture_Enable(true);
      DrawTable();
      GlCapture_Enable(false);
      frames.push_back(GlCapture_Draws());
    }
    GlCapture_Clear();
  }
  int frame = 0;
  uint64_t triangles = 0;
  for (auto _ : state) {
    const std::vector<GlCapturedDraw>& draws = frames[static_cast<size_t>(frame++ % 8)];
    triangles += bench::ReplayDraws(draws);
  }
  size_t calls = 0;
  for (const auto& f : frames) calls += f.size();
  state.counters["triangles/frame"] = benchmark::Counter(static_cast<double>(triangles) / state.iterations());
  state.counters["draws/frame"] = benchmark::Counter(static_cast<double>(calls) / 8.0);
}
BENCHMARK(BM_LevelGlOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void Summary(const bench::Timings& t) {
  bench::Timing own, model, whole, gl;
  std::printf("    measured differently from bench/frame: a synthetic 20,000-face grid level from 8 camera\n"
              "    positions, models and table only (no tick, HUD or particles), not the demo park\n");
  if (bench::Find(t, "BM_LevelOwnCpu", own)) {
    bench::Line("our own CPU per frame (walk and batching included)", own.cpuNs / 1e6, "ms", "<= 1 ms",
                own.cpuNs <= 1e6);
    if (bench::Find(t, "BM_LevelModelWork", model)) {
      std::printf("    of which the model work %.3f ms, the walk, conversion and batching %.3f ms\n",
                  model.cpuNs / 1e6, (own.cpuNs - model.cpuNs) / 1e6);
    }
  }
  if (bench::Find(t, "BM_LevelFrameDrawn", whole) && bench::Find(t, "BM_LevelGlOnly", gl)) {
    std::printf("    whole frame %.3f ms, llvmpipe replaying its draws %.3f ms (wall)\n", whole.realNs / 1e6,
                gl.realNs / 1e6);
    const double r = whole.realNs / gl.realNs;
    bench::Line("whole frame / llvmpipe replay", r, "x", "<= 1.2x", r <= 1.2);
    if (bench::Find(t, "BM_LevelOwnCpu", own)) {
      std::printf("    whole - replay - our CPU = %.3f ms (GL's handling of our calls beyond the replay's)\n",
                  (whole.realNs - gl.realNs - own.realNs) / 1e6);
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, Summary); }
