// 60 paced frames on the real clock (about two seconds): the processor time
// the frame wait takes beside the wall time it lasts. The baseline is the
// same frames paced by a wait that yields in a loop, in the same run.
// Goal: the paced frames use under a tenth of the baseline's processor time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "pc/D3dTimer.h"
#include "pc/platform/mmtimer.h"

namespace {

constexpr int kFrames = 60;

void Report(benchmark::State& state, double cpuSeconds, double wallSeconds) {
  state.counters["cpu_ms"] = benchmark::Counter(cpuSeconds * 1000.0, benchmark::Counter::kAvgIterations);
  state.counters["wall_ms"] = benchmark::Counter(wallSeconds * 1000.0, benchmark::Counter::kAvgIterations);
  state.counters["cpu_per_wall"] = wallSeconds > 0 ? cpuSeconds / wallSeconds : 0.0;
}

void BM_PacedFrames(benchmark::State& state) {
  MMTimer_ResetForTest();
  D3DTimer_ResetForTest();
  D3DTimer_Init();
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    const auto w0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
      D3D_BeginFrame(0x80000000u, 0);
      D3D_EndFrame();
    }
    cpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  }
  Report(state, cpu, wall);
  D3DTimer_Kill();
}
BENCHMARK(BM_PacedFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline: the same pacing to two ticks, waiting by yielding.
void BM_YieldingFrames(benchmark::State& state) {
  MMTimer_ResetForTest();
  D3DTimer_ResetForTest();
  D3DTimer_Init();
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    const auto w0 = std::chrono::steady_clock::now();
    uint32_t last = TickCounters.total;
    for (int i = 0; i < kFrames; ++i) {
      while (TickCounters.total < last + 2) std::this_thread::yield();
      last = TickCounters.total;
    }
    cpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  }
  Report(state, cpu, wall);
  D3DTimer_Kill();
}
BENCHMARK(BM_YieldingFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
