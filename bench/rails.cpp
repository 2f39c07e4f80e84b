// The grind search over 1,999 rail nodes in 200 rails spread across 20,000
// units, beside a brute force that scores every segment for every motion
// with the same weighting (each segment's direction normalised once, when
// the segments are listed). Compare the motions-per-second counters; the
// brute force also counts, where the search found a grind, how often its
// best-scoring segment is that grind's (same_grind of grinds_found).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/engine/m3dutils.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/world/main.h"
#include "game/world/rail.h"
#include "game/world/trig.h"
#include "pc/fixmath.h"
#include "tools/content/trg_writer.h"

namespace {

constexpr int kRails = 200;
constexpr int kNodes = 1999;
constexpr int kMotions = 100000;
constexpr int kBruteMotions = 2000;  // the brute force runs on the first motions only
constexpr int kHalfSpan = 10000;

uint32_t rng = 12345;
int32_t Rand(int32_t n) {
  rng = rng * 1664525u + 1013904223u;
  return int32_t((rng >> 8) % uint32_t(n));
}

struct Motion {
  CVector from, to;
};

struct World {
  std::vector<Motion> motions;
  struct Segment {
    CVector from, to;
    int32_t node;   // the segment's first node
    int32_t h[3];   // its direction across the ground, normalised
  };
  std::vector<Segment> segments;
  CVesk* skater = nullptr;

  World() {
    Mem_SetUpTestArena();
    Math_InitAtanTable();
    trgw::File f;
    f.Add(trgw::AutoexecNode(trgw::CommandList()));
    int made = 0;
    for (int r = 0; r < kRails; r++) {
      const int count = kNodes / kRails + (r < kNodes % kRails ? 1 : 0);
      int x = Rand(2 * kHalfSpan) - kHalfSpan, z = Rand(2 * kHalfSpan) - kHalfSpan;
      const int y = -20 - Rand(100);
      const int dx = Rand(200) - 100, dz = Rand(200) - 100;
      for (int i = 0; i < count; i++) {
        std::vector<uint16_t> links;
        if (i + 1 < count) links.push_back(uint16_t(made + 2));
        f.Add(trgw::RailNode(links, {x, y, z}, {0}));
        x += dx;
        z += dz;
        made++;
      }
    }
    const std::vector<uint8_t> bytes = f.Write();
    auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    Trig_Install(block, uint32_t(bytes.size()), "bench");
    Rail_Init();
    for (CRail* r = RailList; r != nullptr; r = r->mNext)
      for (int cur = r->mStartNode, next; (next = Rail_GetNextNode(cur)) != 0; cur = next)
      {
        Segment g{Rail_NodePos(cur), Rail_NodePos(next), cur, {}};
        g.h[0] = g.to.x - g.from.x, g.h[1] = 0, g.h[2] = g.to.z - g.from.z;
        M3dUtils_NormaliseVector(g.h);
        segments.push_back(g);
      }
    for (int i = 0; i < kMotions; i++) {
      const int x = Rand(2 * kHalfSpan) - kHalfSpan, z = Rand(2 * kHalfSpan) - kHalfSpan, y = -Rand(150);
      motions.push_back({CVector{x << 12, y << 12, z << 12},
                         CVector{(x + Rand(40) - 20) << 12, (y + 5) << 12, (z + Rand(40) - 20) << 12}});
    }
    skater = new CVesk();
    skater->mPad = &PadRecords[0];
    PadRecords[0].buttons[0].held = 1;
    skater->mPhysicsState = PHYS_AIR;
  }
};

World& TheWorld() {
  static World w;
  return w;
}

void Place(CVesk* s, const Motion& m) {
  s->mOldPos = m.from;
  s->mPos = m.to;
  s->mVel = CVector{m.to.x - m.from.x, m.to.y - m.from.y, m.to.z - m.from.z};
}

void BM_FindGrind(benchmark::State& state) {
  World& w = TheWorld();
  int64_t found = 0;
  for (auto _ : state) {
    for (const Motion& m : w.motions) {
      Place(w.skater, m);
      Rail_FindGrind(w.skater);
      found += w.skater->mGrindFound;
    }
  }
  benchmark::DoNotOptimize(found);
  state.counters["motions"] = benchmark::Counter(double(state.iterations()) * kMotions, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindGrind)->Unit(benchmark::kMillisecond);

// Every segment scored for every motion: distance, weighted by how parallel
// the motion runs, the best kept.
void BM_BruteForce(benchmark::State& state) {
  World& w = TheWorld();
  int64_t best = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBruteMotions; i++) {
      const Motion& m = w.motions[size_t(i)];
      const int32_t a[3] = {m.from.x, m.from.y, m.from.z}, b[3] = {m.to.x, m.to.y, m.to.z};
      int32_t v[3] = {m.to.x - m.from.x, 0, m.to.z - m.from.z};
      M3dUtils_NormaliseVector(v);
      int64_t score = 100000000;
      for (const World::Segment& g : w.segments) {
        const int32_t c0[3] = {g.from.x, g.from.y, g.from.z}, c1[3] = {g.to.x, g.to.y, g.to.z};
        int32_t p1[3], t1, p2[3], t2;
        const int32_t d = M3dUtils_CollideRailLine(a, b, c0, c1, p1, &t1, p2, &t2);
        const int32_t c = std::abs((g.h[0] * v[0] + g.h[2] * v[2]) >> 12);
        const int64_t s = int64_t(d) * (4146 - c);
        if (s < score) score = s;
      }
      best += score;
    }
  }
  benchmark::DoNotOptimize(best);
  state.counters["motions"] =
      benchmark::Counter(double(state.iterations()) * kBruteMotions, benchmark::Counter::kIsRate);
  // Outside the timing: the best segment of each motion against the search.
  int found = 0, same = 0;
  for (int i = 0; i < kBruteMotions; i++) {
    const Motion& m = w.motions[size_t(i)];
    Place(w.skater, m);
    w.skater->mGrindFound = 0;  // the search sets it only when it finds one
    Rail_FindGrind(w.skater);
    if (!w.skater->mGrindFound) continue;
    ++found;
    const int32_t a[3] = {m.from.x, m.from.y, m.from.z}, b[3] = {m.to.x, m.to.y, m.to.z};
    int32_t v[3] = {m.to.x - m.from.x, 0, m.to.z - m.from.z};
    M3dUtils_NormaliseVector(v);
    int64_t score = INT64_MAX;
    int32_t node = -1;
    for (const World::Segment& g : w.segments) {
      const int32_t c0[3] = {g.from.x, g.from.y, g.from.z}, c1[3] = {g.to.x, g.to.y, g.to.z};
      int32_t p1[3], t1, p2[3], t2;
      const int32_t d = M3dUtils_CollideRailLine(a, b, c0, c1, p1, &t1, p2, &t2);
      const int32_t c = std::abs((g.h[0] * v[0] + g.h[2] * v[2]) >> 12);
      const int64_t s = int64_t(d) * (4146 - c);
      if (s < score) score = s, node = g.node;
    }
    same += node == w.skater->mGrindNode;
  }
  state.counters["grinds_found"] = found;
  state.counters["same_grind"] = same;
  // The search also applies its acceptance rules (a segment it would not
  // take leaves an earlier one standing), so not every pair can agree.
  if (found == 0) state.SkipWithError("the search found no grind to compare");
}
BENCHMARK(BM_BruteForce)->Unit(benchmark::kMillisecond);

}  // namespace
