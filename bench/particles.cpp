// About 2,300 live bits of mixed kinds before a fixed view (among them grind
// sparks streaking off a body and the dust clouds of a dozen emitters): one
// frame's update of every bit list and of the emitters, and the renderer's
// projection into primitives linked into the view's ordering table. Beside it, the plain loop: the same primitive
// words (the points already projected), copied into the same area and
// linked into the same slots. The goal: the particles within 2x of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/world/bit.h"
#include "game/skater/mech.h"
#include "game/world/bitrender.h"
#include "game/world/dust.h"
#include "game/world/lines.h"
#include "game/world/main.h"
#include "pc/platform/gamemem.h"
#include "pc/wingl.h"
#include "tests/render/view_setup.h"

namespace {

constexpr int32_t kEntries = 4096 + 2;
constexpr uint32_t kArea = 1 << 20;

CVector U(int32_t x, int32_t y, int32_t z) { return CVector{x * 4096, y * 4096, z * 4096}; }

struct Scene {
  OTEntry* table = nullptr;
  uint8_t* area = nullptr;
  M3dCamera cam{};
  M3dViewport vp{};
  SequenceNode node{};
  std::vector<CSpark*> sparks;
  std::vector<CGrindSpark*> grindSparks;
  CBody body;
  CVesk* skater = nullptr;
  std::vector<Dust*> dust;
  std::vector<CVector> cloudPlaces;  // the clouds rise: put back now and then
  // The plain loop's input: each packet's bytes and slot, in address order.
  struct Packet {
    uint32_t slot, offset, size;
  };
  std::vector<Packet> packets;
  std::vector<uint8_t> bytes;
  size_t used = 0;

  void Open() { OpenTestView(table, kEntries, area, kArea, 8000, cam, vp); }

  Scene() {
    Init_Startup();
    ScreenWidth = 640;
    ScreenHeight = 480;
    table = static_cast<OTEntry*>(Mem_Alloc(kEntries * sizeof(OTEntry), 1, 1));
    area = static_cast<uint8_t*>(Mem_Alloc(kArea + 256, 1, 1));
    auto* record = static_cast<TextureRecord*>(Mem_Alloc(sizeof(TextureRecord), 1, 1));
    std::memset(record, 0, sizeof *record);
    record->u1 = record->u3 = 16;
    record->v2 = record->v3 = 16;
    // One sequence, "spr", of one centred 16 x 16 frame.
    std::vector<uint8_t> seq(4 + 12 + 8, 0);
    seq[0] = 1;
    std::memcpy(&seq[4], "spr", 3);
    seq[12] = 1;
    const BitSequenceFrame frame{-8, -8, 16, 16, GameMem_Offset(record)};
    std::memcpy(&seq[16], &frame, 8);
    auto* chunk = static_cast<uint8_t*>(Mem_Alloc(uint32_t(seq.size()), 1, 1));
    std::memcpy(chunk, seq.data(), seq.size());
    node = SequenceNode{chunk, uint32_t(seq.size()), nullptr};
    SequenceList = &node;
    Bit_Init();
    Utils_SeedRand(UTILS_LEVEL_SEED);

    // A spread of positions in front of the eye, depth 600 to 3000.
    int k = 0;
    auto place = [&] {
      ++k;
      return U((k * 97) % 1600 - 800, (k * 61) % 1000 - 500, 600 + (k * 37) % 2400);
    };
    SparkSize = 0x00020002;
    for (int i = 0; i < 600; ++i) {
      auto* s = new CSpark(place(), 0, 0, 2);
      s->mLifetime = 32767;
      sparks.push_back(s);
    }
    for (int i = 0; i < 400; ++i) {
      auto* m = new CMotionBlurImmortal(place(), CVector{}, "spr", 800, 0, 0);
      m->SetRotation((i & 1) ? 300 : 0);
    }
    for (int i = 0; i < 100; ++i) {  // a ribbon and its 4 segments
      const CVector p = place();
      auto* r = new CRibbon(p, 4, 2, "spr", "spr", 400, 1);
      for (int j = 0; j < 9; ++j) r->AddPoint(CVector{p.x + j * 20 * 4096, p.y + j * 8 * 4096, p.z});
    }
    for (int i = 0; i < 100; ++i) new CWobblyGlow(place(), 60, 40, 64, 200, 200, 160, 120, 80, 40);
    for (int i = 0; i < 200; ++i) {
      auto* q = new CQuadBit;
      const CVector c = place();
      q->SetTexture("spr", 0);
      q->SetFlags(QUADBIT_SUBTRACTIVE);
      q->OrientUsing(c, CSVector{0, -4096, 0}, 30, 30);
    }
    for (int i = 0; i < 100; ++i) {
      auto* c = new CChunkBit(CSVector{0, 0, 0}, CSVector{20, 0, 0}, CSVector{0, 20, 0});
      c->mTexture = record;
      c->mPos = place();
      c->mAngles = CSVector{int16_t(i * 40), int16_t(i * 70), 0};
      c->Transform();
    }
    for (int i = 0; i < 100; ++i) {
      const CVector p = place();
      auto* g = new CGlassBit(p, CVector{}, p.y + 50 * 4096, 120, 160, 200, 20, 20, 20);
      g->mFadeStep = 0;  // lives on
    }
    // Grind sparks thrown off a body, as a grind throws them, kept alive;
    // no gravity, so that their streaks stay in view.
    body.mPos = U(0, 0, 1500);
    SparkDirection = CSVector{0, 0, 0};
    SparkSpread = CSVector{450, 900, 0};
    for (int i = 0; i < 200; ++i) {
      auto* g = new CGrindSpark(&body, place(), -40, 0, 5);
      g->mLifetime = 32767;
      grindSparks.push_back(g);
    }
    // Twelve emitters of twelve landing clouds each on gravel, faded no further.
    skater = new CVesk();
    skater->mTerrain = 6;
    for (int e = 0; e < 12; ++e) {
      auto* d = new Dust;
      d->Start(6, DUST_LAND);
      for (int c = 0; c < 12; ++c) {
        skater->mPos = place();
        d->Update(skater);
        d->mClouds[c]->SetTexture("spr");
        d->mClouds[c]->SetFadeStep(0);
        cloudPlaces.push_back(d->mClouds[c]->mPos);
      }
      dust.push_back(d);
    }
    Record();
  }

  // One frame: the updates and the drawing. The clouds are put back every
  // 256 frames and the sparks' ages every 20,000 (pause and resume bracket
  // that work when they are given). Gives the bytes drawn.
  template <class Pause, class Resume>
  ptrdiff_t Frame(Pause pause, Resume resume) {
    Open();
    const uint8_t* start = PrimPtr;
    Bit_UpdateAll();
    for (Dust* d : dust) d->Update(skater);
    Bit_RenderAll();
    const ptrdiff_t drawn = PrimPtr - start;
    benchmark::DoNotOptimize(PrimPtr);
    benchmark::ClobberMemory();
    if (++frames % 256 == 0) {
      pause();
      size_t k = 0;
      for (Dust* d : dust)
        for (CFlatBit* c : d->mClouds) c->mPos = cloudPlaces[k++];
      resume();
    }
    if (frames % 20000 == 0) {
      pause();
      for (CSpark* sp : sparks) sp->mAge = 0;
      for (CGrindSpark* g : grindSparks) g->mAge = 0;
      resume();
    }
    return drawn;
  }
  int64_t frames = 0;

  // The plain loop: the recorded packets copied and linked. Its loop starts
  // a 64-byte line: falling across one, as other code moved it, it ran about
  // 7% slower, and the baseline moved with changes elsewhere.
  [[gnu::noinline, gnu::optimize("align-loops=64")]] void Plain() {
    Open();
    OTEntry* view = table + 2;
    for (const Packet& p : packets) {
      uint8_t* at = static_cast<uint8_t*>(DB_AllocPrim(p.size));
      std::memcpy(at, bytes.data() + p.offset, p.size);
      FixedPoly_AddPrim(view + p.slot, at);
    }
    benchmark::DoNotOptimize(PrimPtr);
    benchmark::ClobberMemory();
  }

  // One frame drawn, and its packets kept for the plain loop.
  void Record() {
    Open();
    uint8_t* start = PrimPtr;
    Bit_RenderAll();
    used = size_t(PrimPtr - start);
    bytes.assign(start, PrimPtr);
    const uint8_t* lo = reinterpret_cast<uint8_t*>(table);
    const uint8_t* hi = reinterpret_cast<uint8_t*>(table + kEntries);
    for (uint32_t s = 0; s < 4096; ++s) {
      uint32_t off = table[2 + s].link;
      while (off != 0) {
        uint8_t* p = GameMem_Ptr<uint8_t>(off, 8);
        if (p >= lo && p < hi) break;
        if (p >= start) packets.push_back({s, uint32_t(p - start), 0});
        std::memcpy(&off, p, 4);
      }
    }
    std::sort(packets.begin(), packets.end(), [](const Packet& a, const Packet& b) { return a.offset < b.offset; });
    for (size_t i = 0; i < packets.size(); ++i)
      packets[i].size = uint32_t((i + 1 < packets.size() ? packets[i + 1].offset : used) - packets[i].offset);
  }
};

Scene& TheScene() {
  static Scene s;
  return s;
}

void BM_ParticleFrame(benchmark::State& state) {
  Scene& s = TheScene();
  ptrdiff_t lastBytes = 0;  // to show the frames still write what the plain loop copies
  for (auto _ : state) {
    lastBytes = s.Frame([&] { state.PauseTiming(); }, [&] { state.ResumeTiming(); });
  }
  state.counters["live_bits"] = LiveBitCount;
  state.counters["packets"] = double(s.packets.size());
  state.counters["prim_bytes"] = double(s.used);
  state.counters["last_frame_bytes"] = double(lastBytes);
  state.SetItemsProcessed(state.iterations() * LiveBitCount);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainPrimitiveLoop(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) s.Plain();
  state.counters["packets"] = double(s.packets.size());
  state.SetItemsProcessed(state.iterations() * LiveBitCount);
}
BENCHMARK(BM_PlainPrimitiveLoop)->Unit(benchmark::kMicrosecond);

// The goal's figure. Blocks of 32 frames and of 32 plain loops alternate,
// so that the shared machine's changes of speed (whole seconds at a time
// here) fall on both: the median of the blocks' ratios, and the ratio of
// each side's fastest block. Goal: at most 2.
void BM_ParticlesAgainstPlainLoop(benchmark::State& state) {
  Scene& s = TheScene();
  using Clock = std::chrono::steady_clock;
  constexpr int kBlock = 32, kBlocks = 400;
  std::vector<double> ratios;
  double fastestFrames = 1e30, fastestPlain = 1e30;
  for (auto _ : state) {
    for (int k = 0; k < kBlocks; ++k) {
      const auto t0 = Clock::now();
      for (int f = 0; f < kBlock; ++f) s.Frame([] {}, [] {});
      const auto t1 = Clock::now();
      for (int f = 0; f < kBlock; ++f) s.Plain();
      const auto t2 = Clock::now();
      const double frames = std::chrono::duration<double>(t1 - t0).count();
      const double plain = std::chrono::duration<double>(t2 - t1).count();
      ratios.push_back(frames / plain);
      fastestFrames = std::min(fastestFrames, frames);
      fastestPlain = std::min(fastestPlain, plain);
    }
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["median_ratio"] = ratios[ratios.size() / 2];
  state.counters["fastest_ratio"] = fastestFrames / fastestPlain;
  state.counters["fastest_frame_us"] = fastestFrames / kBlock * 1e6;
  state.counters["fastest_plain_us"] = fastestPlain / kBlock * 1e6;
}
BENCHMARK(BM_ParticlesAgainstPlainLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
