// The skater's game tick on the demo park along the first golden run
// (Autokick from the start, 44 frames), and along an ollie and a wallride,
// beside the collision line tests of the first run's frames alone: what the
// physics adds to its line tests.
// Each frame also ticks the demo's scripted objects (the taxi, the lift, the
// crate, the sign and the script object, made from its trigger file).
// Goal: at most 0.3 ms a frame (1% of a 33.3 ms frame). The combo path runs
// the same frames with the demo trick table loaded and a manual from the pad:
// the button ring, the key-table scan and the script every frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/engine/anim.h"
#include "game/engine/collide.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/engine/zone.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/skater/trickdb.h"
#include "game/skater/tricktable.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/fixmath.h"
#include "tests/support/model_region.h"
#include "tools/content/park.h"
#include "tools/content/psx_writer.h"
#include "tools/content/scripted_content.h"
#include "tools/content/skater_writer.h"
#include "tools/content/trickset.h"
#include "tools/content/tricks_writer.h"
#include "tools/content/trg_writer.h"

namespace {

constexpr int kFrames = 44;
constexpr int kParkRegion = 2;
constexpr int kSkaterRegion = 6;

std::vector<uint8_t> g_animTable;

// The demo park's environment in a region, with its zone grid.
bool BuildPark() {
  static bool built = false;
  if (built) return true;
  Mem_SetUpTestArena();
  Math_InitAtanTable();
  Career_Reset();
  const psxw::File f = psxw::DemoPark();
  const psxw::Chunk* zone = nullptr;
  for (const psxw::Chunk& c : f.chunks)
    if (c.tag == psxw::TAG_ZONE) zone = &c;
  if (zone == nullptr) return false;
  const modelregion::Image image = modelregion::Build(f, zone->payload);
  CItem* items = new CItem[f.items.size()];
  for (size_t i = 0; i < f.items.size(); i++) {
    const psxw::Item& it = f.items[i];
    items[i].mPos = CVector{it.pos[0], it.pos[1], it.pos[2]};
    items[i].mAngles = CSVector{it.angles[0], it.angles[1], it.angles[2]};
    items[i].mModelIndex = it.model;
    items[i].mItemFlags = it.flags;
    items[i].mRegion = kParkRegion;
    items[i].mNext = i + 1 < f.items.size() ? &items[i + 1] : nullptr;
  }
  SpoolRegion& r = modelregion::Install(image, kParkRegion, "park");
  r.items = items;
  r.itemCount = uint32_t(f.items.size());
  EnviroSlots[0] = kParkRegion;
  EnviroSlots[1] = -1;
  EnviroItemList = items;
  if (!M3dZone_Build(0, image.data + image.tailAt, uint32_t(zone->payload.size()))) return false;
  // The skater's animation table: the frame counts of our animation file.
  g_animTable.assign(4 + 8 * skaterw::ANIM_SLOTS, 0);
  const uint32_t slots = skaterw::ANIM_SLOTS;
  std::memcpy(g_animTable.data(), &slots, 4);
  for (uint32_t a = 0; a < slots; a++) {
    const uint32_t off = 4 + 8 * slots, frames = skaterw::AnimFrames(a);
    std::memcpy(&g_animTable[4 + 8 * a], &off, 4);
    std::memcpy(&g_animTable[8 + 8 * a], &frames, 4);
  }
  SpoolRegions[kSkaterRegion].animations = g_animTable.data();
  std::strcpy(SpoolRegions[kSkaterRegion].name, "0sk00a");
  built = true;
  return true;
}

// The demo's trigger file installed and parsed once: its cars, platforms and
// script objects live from here on and are ticked with the skater.
void BuildObjects() {
  static bool built = false;
  if (built) return;
  built = true;
  modelregion::Load(scripted_demo::Taxi(), 8, "c_taxi");
  modelregion::Load(scripted_demo::Objects(), 9, "zvobjs");
  std::snprintf(UseModelName, sizeof UseModelName, "zvobjs");
  UseModelRegion = 9;
  const std::vector<uint8_t> trg = trgw::DemoParkTrg();
  auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(trg.size()), 0, 1));
  std::memcpy(block, trg.data(), trg.size());
  if (Trig_Install(block, uint32_t(trg.size()), "park")) Trig_Parse();
}

void TickObjects() {
  GameFrameCount++;
  Ob_ProcessList(&BaddyList);
  Ob_ProcessSimpleList(&EnvironmentalObjectList);
}

CVesk* NewSkater() {
  Settings.mPlayers[0].mAutokick = 1;
  FrameStep = 256;
  FrameStepSquared = 256;
  FrameStepWhole = 0;
  ElapsedTicksScaled = 4096;
  CVesk* s = new CVesk();
  PlayerSkaters[0] = s;
  s->mRegion = kSkaterRegion;
  s->mPos = CVector{park::START_X * 4096, -30 * 4096, park::START_Z * 4096};
  s->mOldPos = s->mPostFrigPos = s->mPos;
  s->PlayAnimEx(0, 0, -1, -1);
  return s;
}

void Frame(CVesk* s) {
  FrameStepWhole += 2;
  Ob_StepAnim(s);
  s->AI();
}

struct Line {
  CVector a, b;
};

// The lines the physics tests along the run: the fall-back probe down, the
// step probe, the ground probe, both side-wall probes, the wall-limited move
// and the trigger line, from each frame's start and end positions.
const std::vector<Line>& RunLines() {
  static std::vector<Line> lines;
  if (!lines.empty()) return lines;
  CVesk* s = NewSkater();
  for (int f = 0; f < kFrames; f++) {
    const CVector from = s->mPos;
    Frame(s);
    const CVector to = s->mPos;
    const CVector up{0, -4096, 0};
    auto add = [](const CVector& p, const CVector& d, int32_t units) {
      return CVector{p.x + d.x * units, p.y + d.y * units, p.z + d.z * units};
    };
    lines.push_back({from, CVector{from.x, from.y + 8000 * 4096, from.z}});
    lines.push_back({from, add(from, CVector{0, 0, 4096}, 30)});
    lines.push_back({add(to, up, 70), add(to, up, -186)});
    lines.push_back({add(to, up, 30), add(add(to, up, 30), s->mSide, -10)});
    lines.push_back({add(to, up, 30), add(add(to, up, 30), s->mSide, 10)});
    lines.push_back({from, to});
    lines.push_back({add(from, CVector{0, 0, 4096}, -16), to});
  }
  delete s;
  PlayerSkaters[0] = nullptr;
  return lines;
}

// The heap's share of a timed tick. The seam reads the clock twice around
// every outermost heap call, and a clock read costs about what a small call
// does, so each timing's own cost is taken out of both sides: what an empty
// timing adds to the heap's figure, and what it adds to the tick, measured
// in the same run between the iterations (as many empty timings as calls
// timed). Empty timings in a tight loop are the cheapest the clock gets, so
// the share is not understated.
struct HeapShare {
  uint64_t tickNs = 0, memNs = 0, calls = 0;
  double inside = 0, whole = 0;  // the empty timings' cost, summed

  // After a timed stretch of tickNs, with the seam still on.
  void Add(uint64_t ns) {
    tickNs += ns;
    memNs += Mem_CallNanoseconds();
    const uint64_t n = Mem_TimedCalls();
    calls += n;
    Mem_SetCallTiming(false);
    const int32_t count = n > 0 ? static_cast<int32_t>(n) : 1;
    const MemTimerCost c = Mem_MeasureCallTimer(count);
    inside += c.inside * double(n);
    whole += c.whole * double(n);
  }
  void Report(benchmark::State& state, int64_t frames) const {
    const double mem = double(memNs) - inside, tick = double(tickNs) - whole;
    // The share of the tick spent in the game heap's calls; goal under 1%.
    state.counters["mem_share_pct"] = tick > 0 ? 100.0 * (mem > 0 ? mem : 0) / tick : 0.0;
    // As the seam reads it, with the timings' own cost in.
    state.counters["mem_share_timed_pct"] = tickNs ? 100.0 * double(memNs) / double(tickNs) : 0.0;
    state.counters["mem_calls"] = frames ? double(calls) / double(frames) : 0.0;
    state.counters["mem_ns_per_call"] = calls ? (mem > 0 ? mem : 0) / double(calls) : 0.0;
    state.counters["timer_ns"] = calls ? whole / double(calls) : 0.0;
    state.counters["timer_inside_ns"] = calls ? inside / double(calls) : 0.0;
  }
};

void BM_SkaterTick(benchmark::State& state) {
  if (!BuildPark()) {
    state.SkipWithError("no park");
    return;
  }
  BuildObjects();
  if (BaddyList == nullptr || EnvironmentalObjectList == nullptr) {
    state.SkipWithError("no scripted objects");
    return;
  }
  int64_t frames = 0;
  HeapShare share;
  for (auto _ : state) {
    state.PauseTiming();
    CVesk* s = NewSkater();
    Mem_SetCallTiming(true);
    const auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    for (int f = 0; f < kFrames; f++) {
      Frame(s);
      TickObjects();
    }
    state.PauseTiming();
    share.Add(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()));
    frames += kFrames;
    delete s;
    PlayerSkaters[0] = nullptr;
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  share.Report(state, frames);
}
BENCHMARK(BM_SkaterTick)->Unit(benchmark::kMicrosecond);

// The same run with particles being born and dying every frame: a grind's
// sparks thrown off the skater (eight a frame, living a few frames each),
// updated and the dead ones deleted as the level's frame does, so that the
// tick allocates and frees on the game heap. Goal as above: the heap's calls
// under 1% of the tick.
void BM_SkaterTickWithSparks(benchmark::State& state) {
  if (!BuildPark()) {
    state.SkipWithError("no park");
    return;
  }
  BuildObjects();
  Bit_Init();
  Utils_SeedRand(UTILS_LEVEL_SEED);
  int64_t frames = 0, born = 0;
  HeapShare share;
  for (auto _ : state) {
    state.PauseTiming();
    CVesk* s = NewSkater();
    Mem_SetCallTiming(true);
    const auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    for (int f = 0; f < kFrames; f++) {
      Frame(s);
      TickObjects();
      for (int k = 0; k < 8; k++, born++) new CSpark(s->mPos, 40, 2, 8);
      Bit_UpdateAll();
      Bit_PurgeDead();
    }
    state.PauseTiming();
    share.Add(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()));
    frames += kFrames;
    delete s;
    PlayerSkaters[0] = nullptr;
    for (CBit* b = BitList[BITLIST_PIXEL]; b != nullptr; b = b->mNext) b->Kill();
    Bit_PurgeDead();
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["sparks_born"] = double(born) / double(frames ? frames : 1);
  share.Report(state, frames);
}
BENCHMARK(BM_SkaterTickWithSparks)->Unit(benchmark::kMicrosecond);

// The jump runs: an ollie off the kicker (the jump button held from frame 30
// to 41), and the wallride run's keys (a turn toward the wall, an ollie with
// the grind button held, a second jump); without the level's start the
// second run misses the wall and lands on the flat.
struct Keys {
  int frames;
  bool (*held)(int button, int frame);
};
const Keys kJumpRuns[] = {
    {100, [](int b, int f) { return b == PAD_CROSS && f >= 30 && f < 42; }},
    {150,
     [](int b, int f) {
       switch (b) {
         case PAD_RIGHT: return f >= 10 && f < 30;
         case PAD_LEFT: return f >= 74 && f < 80;
         case PAD_CROSS: return (f >= 82 && f < 90) || (f >= 100 && f < 103);
         case PAD_TRIANGLE: return f >= 90;
         default: return false;
       }
     }},
};

void BM_SkaterTickJumps(benchmark::State& state) {
  if (!BuildPark()) {
    state.SkipWithError("no park");
    return;
  }
  int64_t frames = 0, air = 0;
  for (auto _ : state) {
    for (const Keys& k : kJumpRuns) {
      state.PauseTiming();
      Pad_ResetAll();
      CVesk* s = NewSkater();
      s->mPad = &PadRecords[0];
      state.ResumeTiming();
      for (int f = 0; f < k.frames; f++) {
        for (int b : {PAD_CROSS, PAD_TRIANGLE, PAD_LEFT, PAD_RIGHT})
          Pad_UpdateButton(&PadRecords[0].buttons[b], k.held(b, f) ? 1 : 0);
        Frame(s);
        air += s->mPhysicsState == 1;
      }
      frames += k.frames;
      state.PauseTiming();
      delete s;
      PlayerSkaters[0] = nullptr;
      state.ResumeTiming();
    }
  }
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["air_share"] = double(air) / double(frames ? frames : 1);
}
BENCHMARK(BM_SkaterTickJumps)->Unit(benchmark::kMicrosecond);

void BM_SameFramesLinesAlone(benchmark::State& state) {
  if (!BuildPark()) {
    state.SkipWithError("no park");
    return;
  }
  const std::vector<Line>& lines = RunLines();
  int64_t frames = 0;
  for (auto _ : state) {
    for (const Line& l : lines) {
      CollisionLine c{};
      c.start = l.a;
      c.end = l.b;
      M3dColij_SetupLine(&c);
      M3dZone_Collide(&c, 1);
      benchmark::DoNotOptimize(c.hitItem);
    }
    frames += kFrames;
  }
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SameFramesLinesAlone)->Unit(benchmark::kMicrosecond);

bool LoadTricks() {
  if (GTricks.mImage != nullptr) return true;
  const std::vector<uint8_t> image = tricksw::Write(trickset::Demo());
  auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(image.size()), 1, 1));
  std::memcpy(block, image.data(), image.size());
  if (!GTricks_Adopt(block, int32_t(image.size()))) return false;
  TrickDB_Build();
  return true;
}

// Up then Down from frame 10 (the demo manual), then grab and flip taps
// that the key-table scan tries against every entry.
void ComboPad(CVesk* s, int f) {
  PadRecord& pad = PadRecords[0];
  s->mPad = &pad;
  pad.buttons[PAD_UP].held = f >= 10 && f < 12;
  pad.buttons[PAD_DOWN].held = f >= 13 && f < 15;
  pad.buttons[2].held = f > 20 && f % 6 == 0;
  pad.buttons[1].held = f > 20 && f % 6 == 3;
}

void BM_SkaterComboTick(benchmark::State& state) {
  if (!BuildPark() || !LoadTricks()) {
    state.SkipWithError("no park or tricks");
    return;
  }
  int64_t frames = 0;
  int32_t manual = 0, tricks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CVesk* s = NewSkater();
    manual = tricks = 0;
    state.ResumeTiming();
    for (int f = 0; f < kFrames; f++) {
      ComboPad(s, f);
      Frame(s);
      manual += s->mInManual != 0;
      tricks = s->mPanel.mStackCount > tricks ? s->mPanel.mStackCount : tricks;
    }
    frames += kFrames;
    state.PauseTiming();
    delete s;
    PlayerSkaters[0] = nullptr;
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["manual"] = manual;
  state.counters["stack"] = tricks;
}
BENCHMARK(BM_SkaterComboTick)->Unit(benchmark::kMicrosecond);

}  // namespace
