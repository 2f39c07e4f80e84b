// A busy frame's ordering table (4,000 mixed console packets) walked and
// converted into device vertices. The conversion is measured with no device
// and no GL: its vertices are written, as into the device's batch records,
// into one output buffer. Beside it: a plain copy of the same number of
// output vertex bytes, and the full walk into the device and GL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "game/engine/mem.h"
#include "game/screens/video.h"
#include "game/world/main.h"
#include "pc/fixedPoly.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/hostopts.h"
#include "pc/wingl.h"
#include "bench/support/ratios.h"

namespace {
constexpr int kPackets = 4000;
constexpr int kEntries = 1024;

void P16(uint8_t* p, int off, int v) {
  int16_t s = static_cast<int16_t>(v);
  std::memcpy(p + off, &s, 2);
}

struct Frame {
  OTEntry* ot = nullptr;
  uint8_t* area = nullptr;
  size_t vertexBytes = 0;
  std::vector<uint8_t> src, dst;
  Frame() {
    Init_Startup();
    FixedPoly_Init();
    FixedPoly_SetBrightness(1.0f);
    area = static_cast<uint8_t*>(Mem_Alloc(kPackets * 40 + kEntries * 8, 1, 1, nullptr));
    ot = reinterpret_cast<OTEntry*>(area);
    uint8_t* p = area + kEntries * 8;
    FixedPoly_ClearOT(ot, kEntries);
    for (int i = 0; i < kPackets; ++i) {
      const int x = (i * 37) % 600, y = (i * 53) % 440;
      const float depth = 0.25f + (i % 7) * 0.1f;
      uint8_t code;
      uint32_t size;
      int verts;
      switch (i % 4) {
        case 0: code = PRIM_F3, size = PRIMSIZE_F3, verts = 3; break;
        case 1: code = PRIM_G4, size = PRIMSIZE_G4, verts = 4; break;
        case 2: code = PRIM_G3 | 2, size = PRIMSIZE_G3, verts = 3; break;
        default: code = PRIM_TILE, size = PRIMSIZE_TILE, verts = 4; break;
      }
      std::memset(p, 0, size);
      p[4] = static_cast<uint8_t>(i), p[5] = static_cast<uint8_t>(i * 3), p[6] = 200, p[7] = code;
      if (code == PRIM_TILE) {
        P16(p, 8, x), P16(p, 10, y), P16(p, 12, 20), P16(p, 14, 20);
        std::memcpy(p + 16, &depth, 4);
      } else {
        const int step = (code & 0xF0) == 0x30 ? 8 : 4;  // gouraud layouts carry colours
        for (int v = 0; v < verts; ++v) {
          P16(p, 8 + v * step, x + (v & 1) * 20), P16(p, 10 + v * step, y + (v >> 1) * 20);
          if (step == 8 && v > 0) p[4 + v * 8] = static_cast<uint8_t>(v * 60);
        }
        std::memcpy(p + size - 4, &depth, 4);
      }
      FixedPoly_AddPrim(&ot[i % kEntries], p);
      p += size;
      vertexBytes += static_cast<size_t>(verts) * sizeof(FixedTLVertex);
    }
    src.assign(vertexBytes, 1);
    dst.assign(vertexBytes, 0);
  }
};

Frame& TheFrame() {
  static Frame f;
  return f;
}

// The conversion's output: every vertex stored in order, in the places the
// collector hands out for each primitive, the way the device hands out its
// batch records: the window is the whole output.
std::vector<FixedTLVertex> g_out;
FixedTLVertex g_spill[6];  // what does not fit (the output check then fails)

FixedTLVertex* Spill(PrimVertexTarget&, uint32_t, uint32_t, uint32_t, uint32_t) { return g_spill; }
PrimVertexTarget g_collect = {nullptr, nullptr, Spill};

void StartCollecting() {
  g_collect.next = g_out.data();
  g_collect.end = g_out.data() + g_out.size();
}
size_t Collected() { return static_cast<size_t>(g_collect.next - g_out.data()); }

// The conversion with a target that only counts what it is handed and gives
// one place for every primitive: what the conversion costs without storing
// its output in order.
size_t g_counted = 0;
FixedTLVertex g_one[6];
FixedTLVertex* CountVertices(PrimVertexTarget&, uint32_t, uint32_t, uint32_t n, uint32_t) {
  g_counted += n;
  return g_one;
}
PrimVertexTarget g_count = {nullptr, nullptr, CountVertices};  // no window: every primitive is counted

void BM_ConvertCountOnly(benchmark::State& state) {
  Frame& f = TheFrame();
  IDirect3DDevice8* keep = D3DDevice;
  D3DDevice = nullptr;
  RenderMode = 0;
  FixedPoly_SetVertexTarget(&g_count);
  for (auto _ : state) {
    g_counted = 0;
    FixedPoly_BeginFrame(0x80000000u, 0);
    FixedPoly_DrawOT(&f.ot[kEntries - 1]);
    FixedPoly_EndFrame();
    benchmark::DoNotOptimize(g_counted);
    benchmark::DoNotOptimize(g_one);
  }
  FixedPoly_SetVertexTarget(nullptr);
  D3DDevice = keep;
  state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_ConvertCountOnly)->Unit(benchmark::kMicrosecond);

void BM_ConvertOnly(benchmark::State& state) {
  Frame& f = TheFrame();
  IDirect3DDevice8* keep = D3DDevice;
  D3DDevice = nullptr;  // no device states, batches or GL: conversion alone
  RenderMode = 0;
  g_out.assign(f.vertexBytes / sizeof(FixedTLVertex), FixedTLVertex{});
  FixedPoly_SetVertexTarget(&g_collect);
  for (auto _ : state) {
    StartCollecting();
    FixedPoly_BeginFrame(0x80000000u, 0);
    FixedPoly_DrawOT(&f.ot[kEntries - 1]);
    FixedPoly_EndFrame();
    benchmark::DoNotOptimize(g_out.data());
    benchmark::ClobberMemory();
  }
  FixedPoly_SetVertexTarget(nullptr);
  D3DDevice = keep;
  const size_t outBytes = Collected() * sizeof(FixedTLVertex);
  if (outBytes != f.vertexBytes) state.SkipWithError("the conversion's output differs from the copied bytes");
  state.SetItemsProcessed(state.iterations() * kPackets);
  state.counters["vertex_bytes"] = static_cast<double>(outBytes);
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMicrosecond);

void BM_CopyVertexBytes(benchmark::State& state) {
  Frame& f = TheFrame();
  for (auto _ : state) {
    std::memcpy(f.dst.data(), f.src.data(), f.vertexBytes);
    benchmark::DoNotOptimize(f.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPackets);
  state.counters["vertex_bytes"] = static_cast<double>(f.vertexBytes);
}
BENCHMARK(BM_CopyVertexBytes)->Unit(benchmark::kMicrosecond);

void BM_WalkIntoTheDevice(benchmark::State& state) {
  Frame& f = TheFrame();
  Host_Options().headless = true;
  if (!D3DDevice) Win_SetupDisplay();
  for (auto _ : state) {
    FixedPoly_BeginFrame(0x80000000u, 0);
    FixedPoly_DrawOT(&f.ot[kEntries - 1]);
    D3DDevice->FlushBatch();
    FixedPoly_EndFrame();
  }
  state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_WalkIntoTheDevice)->Unit(benchmark::kMicrosecond);

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The goal's figure: blocks of conversions and of copies alternate, each
// timed in the thread's own CPU time, so that the shared machine's load
// falls on both sides; the median of the blocks' ratios.
double g_medianRatio = 0;
void BM_ConvertAgainstCopy(benchmark::State& state) {
  Frame& f = TheFrame();
  IDirect3DDevice8* keep = D3DDevice;
  D3DDevice = nullptr;
  RenderMode = 0;
  g_out.assign(f.vertexBytes / sizeof(FixedTLVertex), FixedTLVertex{});
  FixedPoly_SetVertexTarget(&g_collect);
  constexpr int kBlock = 16, kBlocks = 300;
  std::vector<double> ratios;
  for (auto _ : state) {
    for (int k = 0; k < kBlocks; ++k) {
      const double t0 = ThreadSeconds();
      for (int i = 0; i < kBlock; ++i) {
        StartCollecting();
        FixedPoly_BeginFrame(0x80000000u, 0);
        FixedPoly_DrawOT(&f.ot[kEntries - 1]);
        FixedPoly_EndFrame();
        benchmark::DoNotOptimize(g_out.data());
        benchmark::ClobberMemory();
      }
      const double t1 = ThreadSeconds();
      for (int i = 0; i < kBlock; ++i) {
        std::memcpy(f.dst.data(), f.src.data(), f.vertexBytes);
        benchmark::DoNotOptimize(f.dst.data());
        benchmark::ClobberMemory();
      }
      const double t2 = ThreadSeconds();
      ratios.push_back((t1 - t0) / (t2 - t1));
    }
  }
  FixedPoly_SetVertexTarget(nullptr);
  D3DDevice = keep;
  std::sort(ratios.begin(), ratios.end());
  g_medianRatio = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["median_ratio"] = g_medianRatio;
}
BENCHMARK(BM_ConvertAgainstCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

void Summary(const bench::Timings& t) {
  if (g_medianRatio > 0)
    bench::Line("conversion / copy, alternating blocks (median, thread CPU)", g_medianRatio, "x", "<= 4x",
                g_medianRatio <= 4.0);
  bench::Timing conv, counted, copy;
  if (!bench::Find(t, "BM_ConvertOnly", conv) || !bench::Find(t, "BM_CopyVertexBytes", copy)) return;
  const double r = conv.cpuNs / copy.cpuNs;
  std::printf("    separate runs: conversion into collected vertices / copying those bytes %.2fx\n", r);
  if (bench::Find(t, "BM_ConvertCountOnly", counted))
    std::printf("    without the ordered output (a counting target): %.2fx\n", counted.cpuNs / copy.cpuNs);
}
}  // namespace

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, Summary); }
