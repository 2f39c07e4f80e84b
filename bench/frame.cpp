// The whole level frame on the demo park: the game tick and the render
// submission (the table built, walked into the device and presented), along
// two scripted runs that the air golden runs record (an ollie off the kicker,
// a wallride and its wallie), the whole program headless on the manual clock.
// Three modes in one run, as the level benchmark:
// - our own CPU per frame: everything with every GL call discarded;
// - the whole frame with llvmpipe drawing it;
// - llvmpipe alone replaying the very vertex arrays those frames sent.
// A frame is the time from one frame hook to the next; the level load and
// the first frames (the camera settling, the first textures) are left out.
// Each mode runs three times and stands by its median; the summary gives our
// CPU against 1 ms and the whole frame against the replay (within 1.2x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "bench/support/gl_replay.h"
#include "bench/support/ratios.h"
#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/world/main.h"
#include "pc/platform/gl.h"
#include "pc/platform/keys.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

constexpr int kFrames = 150;
constexpr int kSkip = 20;  // load, settling and first uploads

struct Script {
  const char* name;
  std::function<void(int32_t)> keys;
};

void SetKey(int32_t code, bool down) {
  if (Keys_IsDown(code) != down) Keys_SetDown(code, down);
}

const std::vector<Script>& Scripts() {
  static const std::vector<Script> s = {
      {"ollie off the kicker", [](int32_t f) { SetKey(28, f >= 30 && f < 42); }},
      {"wallride and wallie",
       [](int32_t f) {
         SetKey(VK_RIGHT, f >= 10 && f < 30);
         SetKey(VK_LEFT, f >= 74 && f < 80);
         SetKey(28, (f >= 82 && f < 90) || (f >= 100 && f < 103));
         SetKey(30, f >= 90);
       }},
  };
  return s;
}

enum class Mode { kOwnCpu, kWhole, kReplay };

struct Recorder {
  Mode mode = Mode::kWhole;
  const Script* script = nullptr;
  std::chrono::steady_clock::time_point last{};
  double frameNs = 0;  // summed over the timed frames
  int timed = 0;
  std::vector<std::vector<GlCapturedDraw>> draws;  // replay: the frames' arrays
  double replayNs = 0;
  int replayed = 0;
} g_rec;

void Hook(int32_t frame) {
  Recorder& r = g_rec;
  // The swap of a headless surface does not wait for llvmpipe's threads: a
  // whole frame ends when its drawing has, as each replayed frame does.
  if (r.mode == Mode::kWhole) glFinish();
  const auto now = std::chrono::steady_clock::now();
  if (frame == 0) Settings.mPlayers[0].mAutokick = 1;
  if (frame > kSkip && r.mode != Mode::kReplay) {
    r.frameNs += std::chrono::duration<double, std::nano>(now - r.last).count();
    r.timed++;
  }
  if (r.mode == Mode::kReplay) {
    // The arrays of the frame that has just been presented.
    if (frame > kSkip) r.draws.push_back(GlCapture_Draws());
    GlCapture_Clear();
    GlCapture_Enable(frame >= kSkip && frame < kFrames - 1);
    // At the end, with the device still open, llvmpipe alone on them.
    if (frame == kFrames - 1) {
      GlCapture_Enable(false);
      for (int pass = 0; pass < 2; ++pass)
        for (const auto& d : r.draws) {
          const auto t0 = std::chrono::steady_clock::now();
          bench::ReplayDraws(d);
          if (pass == 1) {
            r.replayNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
            r.replayed++;
          }
        }
      r.draws.clear();
    }
  }
  if (r.script) r.script->keys(frame);
  r.last = std::chrono::steady_clock::now();
}

// One whole program run per script; the mean frame time of the mode.
double RunAll(Mode mode) {
  double ns = 0;
  int n = 0;
  for (const Script& s : Scripts()) {
    levelrun::Program program;
    g_rec = Recorder{};
    g_rec.mode = mode;
    g_rec.script = &s;
    Keys_ResetForTest();
    Main_SetFrameHook(Hook);
    FrontFrameCount = 0;
    Gl_SetDiscard(mode == Mode::kOwnCpu);
    levelrun::Content c{false, true, trgw::DemoParkTrg()};
    c.tricks = true;
    c.hud = true;
    program.Run(c, kFrames);
    Gl_SetDiscard(false);
    GlCapture_Enable(false);
    GlCapture_Clear();
    Main_SetFrameHook(nullptr);
    Keys_ResetForTest();
    if (mode == Mode::kReplay) {
      ns += g_rec.replayNs;
      n += g_rec.replayed;
    } else {
      ns += g_rec.frameNs;
      n += g_rec.timed;
    }
  }
  return n ? ns / n : 0;
}

void Measure(benchmark::State& state, Mode mode) {
  double sum = 0;
  for (auto _ : state) {
    const double perFrame = RunAll(mode);
    sum += perFrame;
    state.SetIterationTime(perFrame / 1e9);
  }
  state.counters["frames/run"] = double(kFrames - kSkip - 1);
  state.counters["ms/frame"] = sum / double(state.iterations()) / 1e6;
}

void BM_LevelFrameOwnCpu(benchmark::State& state) { Measure(state, Mode::kOwnCpu); }
BENCHMARK(BM_LevelFrameOwnCpu)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
void BM_LevelFrameWhole(benchmark::State& state) { Measure(state, Mode::kWhole); }
BENCHMARK(BM_LevelFrameWhole)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
void BM_LevelFrameGlReplay(benchmark::State& state) { Measure(state, Mode::kReplay); }
BENCHMARK(BM_LevelFrameGlReplay)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void Summary(const bench::Timings& t) {
  bench::Timing own, whole, gl;
  if (bench::Find(t, "BM_LevelFrameOwnCpu", own))
    bench::Line("our own CPU per level frame (tick and submission)", own.realNs / 1e6, "ms", "<= 1 ms",
                own.realNs <= 1e6);
  if (bench::Find(t, "BM_LevelFrameWhole", whole) && bench::Find(t, "BM_LevelFrameGlReplay", gl)) {
    std::printf("    whole frame %.3f ms, llvmpipe replaying its draws %.3f ms\n", whole.realNs / 1e6, gl.realNs / 1e6);
    const double r = whole.realNs / gl.realNs;
    bench::Line("whole level frame / llvmpipe replay", r, "x", "<= 1.2x", r <= 1.2);
  }
}

}  // namespace

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, Summary); }
