// The whole level frame on the demo park as the player gets it: the content
// zv2content writes (particle sequences in bits.psx, pickups, rails, sound),
// a CAREER game of level 0, along two scripted runs (an ollie off the kicker,
// a wallride and its wallie), the whole program headless on the manual clock.
// Three figures in one run, as the level benchmark:
// - our own CPU per frame: the main thread's CPU time with every GL call
//   discarded (mean and 90th percentile over the frames);
// - the whole frame with llvmpipe drawing it (wall time);
// - llvmpipe alone replaying the very vertex arrays those frames sent, with
//   their blend, depth and fog state.
// Both are paced by the game's present: a frame is submitted once the one
// before it has been drawn, so the game's CPU may overlap the driver's
// drawing of the frame before, as it does for the player.
// A frame is the time from one frame hook to the next; the level load and
// the first frames (the camera settling, the first textures) are left out.
// Our CPU runs three times and stands by its median. Whole frames and
// replays alternate frame by frame within a run: llvmpipe's frame follows how
// many cores it finds free, which drifts over the seconds of a run, so a
// whole frame is compared with replays of the same moments. Beside them, our CPU
// for two players in a TAG game, and scale rows: the window broken with 200
// sparks in the air, and 2,000 sparks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

#include "bench/support/gl_replay.h"
#include "bench/support/ratios.h"
#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/engine/spool.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "game/world/shatter.h"
#include "game/skater/mech.h"
#include "pc/platform/gl.h"
#include "pc/platform/keys.h"
#include "tests/support/level_run.h"
#include "tools/content/anim_writer.h"
#include "tools/content/bits_writer.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/body_writer.h"
#include "tools/content/checklist_writer.h"
#include "tools/content/config_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/demo.h"
#include "tools/content/fnt_writer.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/logo_writer.h"
#include "tools/content/medal_writer.h"
#include "tools/content/pre_writer.h"
#include "tools/content/psx_writer.h"
#include "tools/content/replay_writer.h"
#include "tools/content/skater_writer.h"
#include "tools/content/sound_writer.h"
#include "tools/content/trg_writer.h"
#include "tools/content/trickset.h"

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

enum class Mode { kOwnCpu, kPaired };

int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// What a scale row adds to the scene once the timing starts.
enum class Extra { kNone, kWindowAndSparks, kSparks2000 };

void AddSparks(int32_t count) {
  const CVesk* s = PlayerSkaters[0];
  if (s == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    const CVector at{s->mPos.x + (i % 40 - 20) * 8 * 4096, s->mPos.y - (i / 40 % 10) * 12 * 4096,
                     s->mPos.z + (i / 400 - 2) * 40 * 4096};
    auto* spark = new CSpark(at, 0, 0, 2);
    spark->mLifetime = 32767;  // alive through the run
  }
}

struct Recorder {
  Extra extra = Extra::kNone;
  Mode mode = Mode::kPaired;
  const Script* script = nullptr;
  std::chrono::steady_clock::time_point last{};
  int64_t lastCpu = 0;
  std::vector<double> frameNs;  // per timed frame: CPU (own mode) or wall
  std::vector<double> replayNs;  // paired: the captured frames replayed
  bool captured = false;         // paired: the frame just presented was
} g_rec;

void Hook(int32_t frame) {
  Recorder& r = g_rec;
  const auto now = std::chrono::steady_clock::now();
  const int64_t cpu = ThreadCpuNs();
  if (frame == 0) {
    Settings.mPlayers[0].mAutokick = 1;
    Settings.mPlayers[1].mAutokick = 1;
  }
  if (frame > kSkip && r.mode == Mode::kOwnCpu) r.frameNs.push_back(static_cast<double>(cpu - r.lastCpu));
  if (r.mode == Mode::kPaired) {
    if (frame > kSkip && r.captured) {
      // llvmpipe alone on the arrays of the frame just presented, twice
      // (the first warms them), presented as the game presents.
      const std::vector<GlCapturedDraw> draws = GlCapture_Draws();
      GlCapture_Clear();
      bench::SavedGlState saved;
      saved.Save();
      bench::ReplayDraws(draws, bench::ReplayEnd::kPresent);
      const auto t0 = std::chrono::steady_clock::now();
      bench::ReplayDraws(draws, bench::ReplayEnd::kPresent);
      r.replayNs.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
      saved.Restore();
    } else if (frame > kSkip) {
      r.frameNs.push_back(std::chrono::duration<double, std::nano>(now - r.last).count());
    }
    // Every other frame is captured for its replay; the ones between are
    // the whole frames timed.
    r.captured = frame >= kSkip && frame < kFrames - 1 && (frame - kSkip) % 2 == 0;
    GlCapture_Enable(r.captured);
  }
  if (frame == kSkip) {
    if (r.extra == Extra::kWindowAndSparks) {
      for (CItem* item = EnviroItemList; item != nullptr; item = item->mNext) Shatter_ShatterItem(item, 1, 1);
      AddSparks(200);
    } else if (r.extra == Extra::kSparks2000) {
      AddSparks(2000);
    }
  }
  if (r.script) r.script->keys(frame);
  r.last = std::chrono::steady_clock::now();
  r.lastCpu = ThreadCpuNs();
}

// The program folder as zv2content writes it, less the archive, which the
// run packs from these files and its own.
bool WriteDemo(const std::string& root) {
  DemoContext ctx{root, root + "/stage"};
  if (!Content_MakeDirs(ctx.stageDir)) return false;
  bool (*const steps[])(const DemoContext&) = {
      Content_DemoConfig,     SoundWriter_WriteDemo,  PreWriter_WriteDemo,    BmpWriter_WriteDemo,
      ChecklistWriter_WriteDemo, FntWriter_WriteDemo, PsxWriter_WriteDemo,    TrgWriter_WriteDemo,
      SkaterWriter_WriteDemo, LogoWriter_WriteDemo,   BitsWriter_WriteDemo,   AnimWriter_WriteDemo,
      TricksWriter_WriteDemo, ReplayWriter_WriteDemo, MedalWriter_WriteDemo,  CretexWriter_WriteDemo,
      BodyWriter_WriteDemo,   FrontendWriter_WriteDemo};
  for (auto step : steps)
    if (!step(ctx)) return false;
  return true;
}

struct Figures {
  double meanNs = 0, p90Ns = 0;
};

Figures Of(std::vector<double> v) {
  Figures f;
  if (v.empty()) return f;
  double sum = 0;
  for (double x : v) sum += x;
  f.meanNs = sum / static_cast<double>(v.size());
  std::sort(v.begin(), v.end());
  f.p90Ns = v[std::min(v.size() - 1, static_cast<size_t>(0.9 * static_cast<double>(v.size())))];
  return f;
}

// One whole program run per script; the mode's frames of all of them (and
// the replays beside the whole frames).
Figures RunAll(Mode mode, int32_t gameMode = GAMEMODE_CAREER, int32_t players = 1, Extra extra = Extra::kNone,
               Figures* replays = nullptr) {
  std::vector<double> all, replayed;
  for (const Script& s : Scripts()) {
    levelrun::Program program;
    program.launch.mode = gameMode;
    program.launch.players = players;
    if (!WriteDemo(program.root)) return Figures{};
    g_rec = Recorder{};
    g_rec.mode = mode;
    g_rec.extra = extra;
    g_rec.script = &s;
    Keys_ResetForTest();
    Main_SetFrameHook(Hook);
    FrontFrameCount = 0;
    Gl_SetDiscard(mode == Mode::kOwnCpu);
    levelrun::Content c{true, true, trgw::DemoParkTrg()};
    c.tricks = true;
    c.hud = true;
    program.Run(c, kFrames);
    Gl_SetDiscard(false);
    GlCapture_Enable(false);
    GlCapture_Clear();
    Main_SetFrameHook(nullptr);
    Keys_ResetForTest();
    all.insert(all.end(), g_rec.frameNs.begin(), g_rec.frameNs.end());
    replayed.insert(replayed.end(), g_rec.replayNs.begin(), g_rec.replayNs.end());
  }
  if (replays) *replays = Of(replayed);
  return Of(all);
}

void Measure(benchmark::State& state, Mode mode, int32_t gameMode = GAMEMODE_CAREER, int32_t players = 1,
             Extra extra = Extra::kNone) {
  double sum = 0, p90 = 0;
  for (auto _ : state) {
    const Figures f = RunAll(mode, gameMode, players, extra);
    if (f.meanNs == 0) {
      state.SkipWithError("the demo content could not be written or no frame was timed");
      return;
    }
    sum += f.meanNs;
    p90 = std::max(p90, f.p90Ns);
    state.SetIterationTime(f.meanNs / 1e9);
  }
  state.counters["frames/run"] = double(kFrames - kSkip - 1);
  state.counters["ms/frame"] = sum / double(state.iterations()) / 1e6;
  state.counters["p90_ms"] = p90 / 1e6;
}

// The 90th percentile of each repetition, for the summary: the largest.
double g_ownP90Ns = 0;

void BM_LevelFrameOwnCpu(benchmark::State& state) {
  Measure(state, Mode::kOwnCpu);
  g_ownP90Ns = std::max(g_ownP90Ns, state.counters["p90_ms"].value * 1e6);
}
BENCHMARK(BM_LevelFrameOwnCpu)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
// The whole frames and the replays of the frames between them, from the
// same runs; the summary takes the median of the repetitions' ratios.
struct Pair {
  double wholeNs, replayNs;
};
std::vector<Pair> g_pairs;
void BM_LevelFrameWholeAndReplay(benchmark::State& state) {
  double wholeSum = 0, replaySum = 0;
  for (auto _ : state) {
    Figures replay;
    const Figures whole = RunAll(Mode::kPaired, GAMEMODE_CAREER, 1, Extra::kNone, &replay);
    if (whole.meanNs == 0 || replay.meanNs == 0) {
      state.SkipWithError("the demo content could not be written or no frame was timed");
      return;
    }
    g_pairs.push_back({whole.meanNs, replay.meanNs});
    wholeSum += whole.meanNs;
    replaySum += replay.meanNs;
    state.SetIterationTime(whole.meanNs / 1e9);
  }
  const double n = double(state.iterations());
  state.counters["whole_ms"] = wholeSum / n / 1e6;
  state.counters["replay_ms"] = replaySum / n / 1e6;
  state.counters["ratio"] = g_pairs.empty() ? 0.0 : g_pairs.back().wholeNs / g_pairs.back().replayNs;
}
BENCHMARK(BM_LevelFrameWholeAndReplay)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
void BM_LevelFrameOwnCpuTag(benchmark::State& state) { Measure(state, Mode::kOwnCpu, GAMEMODE_TAG, 2); }
BENCHMARK(BM_LevelFrameOwnCpuTag)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
void BM_LevelFrameOwnCpuWindowSparks(benchmark::State& state) {
  Measure(state, Mode::kOwnCpu, GAMEMODE_CAREER, 1, Extra::kWindowAndSparks);
}
BENCHMARK(BM_LevelFrameOwnCpuWindowSparks)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
void BM_LevelFrameOwnCpuSparks2000(benchmark::State& state) {
  Measure(state, Mode::kOwnCpu, GAMEMODE_CAREER, 1, Extra::kSparks2000);
}
BENCHMARK(BM_LevelFrameOwnCpuSparks2000)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void Summary(const bench::Timings& t) {
  bench::Timing own, tag, window, sparks;
  if (bench::Find(t, "BM_LevelFrameOwnCpu", own)) {
    bench::Line("our own CPU per level frame, mean (main thread)", own.realNs / 1e6, "ms", "<= 0.5 ms",
                own.realNs <= 0.5e6);
    bench::Line("our own CPU per level frame, 90th percentile", g_ownP90Ns / 1e6, "ms", "<= 1 ms",
                g_ownP90Ns <= 1e6);
  }
  if (!g_pairs.empty()) {
    std::vector<double> r;
    std::printf("    whole frame against llvmpipe replaying its draws, run by run:");
    for (const Pair& p : g_pairs) {
      r.push_back(p.wholeNs / p.replayNs);
      std::printf(" %.3f (%.3f / %.3f ms)", r.back(), p.wholeNs / 1e6, p.replayNs / 1e6);
    }
    std::printf("\n");
    std::sort(r.begin(), r.end());
    const double median = r[r.size() / 2];
    bench::Line("whole level frame / llvmpipe replay (median run)", median, "x", "<= 1.1x", median <= 1.1);
  }
  if (bench::Find(t, "BM_LevelFrameOwnCpuTag", tag))
    std::printf("    scale: our CPU a frame, two-player TAG %.3f ms (one-player CAREER %.3f ms)\n", tag.realNs / 1e6,
                own.realNs / 1e6);
  if (bench::Find(t, "BM_LevelFrameOwnCpuWindowSparks", window))
    std::printf("    scale: our CPU a frame, the window broken and 200 sparks %.3f ms\n", window.realNs / 1e6);
  if (bench::Find(t, "BM_LevelFrameOwnCpuSparks2000", sparks))
    std::printf("    scale: our CPU a frame, 2,000 sparks %.3f ms\n", sparks.realNs / 1e6);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, Summary); }
