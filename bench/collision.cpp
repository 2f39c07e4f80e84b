// Line queries over a 20 x 20-cell level of 20,000 faces: downward ground
// probes and horizontal wall probes through the zone grid, beside a brute
// force of the same lines against every face of every item.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/engine/collide.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/engine/zone.h"
#include "pc/fixmath.h"
#include "pc/platform/gamemem.h"
#include "pc/zvstub.h"
#include "tools/content/psx_writer.h"

namespace {

// Builds one flat level in the test arena and sends the same line queries at it two ways: through
// the zone grid, and by testing the items one after another. The level and the probe lists are
// made on first use and kept in statics, so the benchmarks share them in whatever order they run.
// A zoned run first compares its answers with the brute force, outside the timed loop, then times
// the full probe list. World positions carry 12 fractional bits, and y grows downward.
constexpr int kCells = 20;
constexpr int kCellUnits = 200;
constexpr int kProbes = 100000;
constexpr int kBruteProbes = 1000;  // the brute force runs on the first lines only

uint32_t rng = 12345;
// Returns 0 to n - 1; n must be above zero. The shift drops the generator's low bits, which repeat
// with short periods when the modulus is a power of two.
int32_t Rand(int32_t n) {
  rng = rng * 1664525u + 1013904223u;
  return int32_t((rng >> 8) % uint32_t(n));
}

psxw::Vertex V(int x, int y, int z) {
  psxw::Vertex v;
  v.x = int16_t(x);
  v.y = int16_t(y);
  v.z = int16_t(z);
  return v;
}

// Quads in strip order (A, B, C, D); the winding faces the normal.
void Quad(psxw::Model& m, psxw::Vertex a, psxw::Vertex b, psxw::Vertex c, psxw::Vertex d, psxw::Vertex n) {
  // Face corners are byte indices and quads share no vertices, so a model can hold at most 64
  // quads. The floor's 40 quads use 160 vertices.
  const uint8_t base = uint8_t(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  m.normals.push_back(n);
  psxw::Face f;
  f.v[0] = base;
  f.v[1] = uint8_t(base + 1);
  f.v[2] = uint8_t(base + 2);
  f.v[3] = uint8_t(base + 3);
  f.normal = uint16_t(m.normals.size() - 1);
  m.faces.push_back(f);
}

void Bounds(psxw::Model& m) {
  int lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
  for (const psxw::Vertex& v : m.vertices) {
    const int c[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], c[i]);
      hi[i] = std::max(hi[i], c[i]);
    }
  }
  // Each axis packs its minimum into the high half and its maximum into the low half, as 16-bit
  // values. The wall's y range of -100 to 0 becomes 0xFF9C0000. The uint16_t casts stop a negative
  // maximum from spilling its sign bits over the minimum.
  for (int i = 0; i < 3; ++i) m.box[i] = uint32_t(uint16_t(lo[i])) << 16 | uint16_t(hi[i]);
  // One radius serves both models: the floor's far corner (200, 0, 200) lies about 283 units from
  // the model's origin, inside 300.
  m.radius = 300 << 12;
}

// A cell's floor: 8 x 5 tiles (40 faces) over its 200 x 200 units, in
// cell-local units; a cell's wall: 10 panels facing -z across the cell.
psxw::Model FloorModel() {
  psxw::Model m;
  // Tiles are 25 by 40 units, and both divisions are exact. Another cell size that 8 or 5 does not
  // divide would leave a strip of the cell without floor.
  const int tx = kCellUnits / 8, tz = kCellUnits / 5;
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 5; ++k) {
      const int x0 = i * tx, x1 = x0 + tx, z0 = k * tz, z1 = z0 + tz;
      Quad(m, V(x0, 0, z0), V(x0, 0, z1), V(x1, 0, z0), V(x1, 0, z1), V(0, -4096, 0));
    }
  }
  Bounds(m);
  return m;
}

psxw::Model WallModel() {
  psxw::Model m;
  const int w = kCellUnits / 10;
  for (int i = 0; i < 10; ++i) {
    const int x0 = i * w, x1 = x0 + w;
    Quad(m, V(x0, -100, 0), V(x1, -100, 0), V(x0, 0, 0), V(x1, 0, 0), V(0, 0, -4096));
  }
  Bounds(m);
  return m;
}

struct Level {
  int32_t region = 2;
  CItem* items = nullptr;
  uint32_t itemCount = 0;
};

Level* BuildLevel() {
  static Level level;
  // A non-null item array marks the level as built, so later calls leave the arena and the item
  // pointers alone.
  if (level.items != nullptr) return &level;
  Mem_SetUpTestArena();
  Math_InitAtanTable();
  const std::vector<uint8_t> floorBytes = psxw::ModelBytes(FloorModel());
  const std::vector<uint8_t> wallBytes = psxw::ModelBytes(WallModel());

  std::vector<std::vector<uint32_t>> cells(kCells * kCells);
  for (int z = 0; z < kCells; ++z) {
    for (int x = 0; x < kCells; ++x) {
      // An item's index is fixed by its cell: x = 3, z = 1 gives floor 46 and wall 47. The loop
      // that places the items uses the same formula, and the two must stay in step or the grid
      // would name items that stand elsewhere.
      const uint32_t i = uint32_t(2 * (z * kCells + x));
      cells[size_t(z * kCells + x)] = {i, i + 1};
    }
  }
  const psxw::Chunk zone = psxw::ZoneChunk(0, 0, (kCells * kCellUnits) << 12, (kCells * kCellUnits) << 12, kCells,
                                           kCells, cells);
  // Image: model count, two model offsets, the models, the zone payload.
  const uint32_t headBytes = 12;
  const uint32_t size = headBytes + uint32_t(floorBytes.size() + wallBytes.size() + zone.payload.size());
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1));
  uint8_t* floorAt = image + headBytes;
  uint8_t* wallAt = floorAt + floorBytes.size();
  uint8_t* zoneAt = wallAt + wallBytes.size();
  std::memcpy(floorAt, floorBytes.data(), floorBytes.size());
  std::memcpy(wallAt, wallBytes.data(), wallBytes.size());
  std::memcpy(zoneAt, zone.payload.data(), zone.payload.size());
  // The model entries are GameMem offsets of the copied models, not offsets from the start of the
  // image.
  const uint32_t words[3] = {2, GameMem_Offset(floorAt), GameMem_Offset(wallAt)};
  std::memcpy(image, words, sizeof words);

  level.itemCount = 2 * kCells * kCells;
  level.items = new CItem[level.itemCount];
  for (int z = 0; z < kCells; ++z) {
    for (int x = 0; x < kCells; ++x) {
      const int i = 2 * (z * kCells + x);
      CItem& floor = level.items[i];
      CItem& wall = level.items[i + 1];
      floor.mPos = CVector{(x * kCellUnits) << 12, 0, (z * kCellUnits) << 12};
      // The wall stands halfway through its cell, so neighbouring walls along z are 200 units
      // apart.
      wall.mPos = CVector{(x * kCellUnits) << 12, 0, (z * kCellUnits + kCellUnits / 2) << 12};
      floor.mModelIndex = 0;
      wall.mModelIndex = 1;
      floor.mRegion = wall.mRegion = uint8_t(level.region);
    }
  }
  for (uint32_t i = 0; i < level.itemCount; ++i) {
    level.items[i].mNext = i + 1 < level.itemCount ? &level.items[i + 1] : nullptr;
  }
  SpoolRegion& r = SpoolRegions[level.region];
  std::strcpy(r.name, "benchlvl");
  r.state = SPOOL_STATE_PROCESSED;
  r.data = image;
  // The table starts after the model count, so index 0 is the floor and index 1 the wall, matching
  // the mModelIndex values set above.
  r.modelTable = reinterpret_cast<uint32_t*>(image + 4);
  r.items = level.items;
  r.itemCount = level.itemCount;
  EnviroSlots[0] = level.region;
  EnviroSlots[1] = -1;
  EnviroItemList = level.items;
  if (!M3dZone_Build(0, zoneAt, uint32_t(zone.payload.size()))) std::fprintf(stderr, "zone build failed\n");
  return &level;
}

struct Probe {
  CVector a, b;
};

const std::vector<Probe>& GroundProbes() {
  static std::vector<Probe> p;
  if (p.empty()) {
    // Reseeding here makes this list the same whether or not the wall probes were generated first.
    rng = 1;
    const int span = kCells * kCellUnits;
    for (int i = 0; i < kProbes; ++i) {
      // Positions fall on sixteenths of a unit: the largest draw, 63999, shifted by 8 is 3999.9375
      // units, just inside the 4000-unit level.
      const int32_t x = Rand(span * 16) << 8, z = Rand(span * 16) << 8;
      p.push_back({CVector{x, -100 << 12, z}, CVector{x, 100 << 12, z}});
    }
  }
  return p;
}

const std::vector<Probe>& WallProbes() {
  static std::vector<Probe> p;
  if (p.empty()) {
    rng = 2;
    const int span = kCells * kCellUnits;
    for (int i = 0; i < kProbes; ++i) {
      const int32_t x = Rand(span * 16) << 8, z = Rand((span - 200) * 16) << 8;
      // Lines travel 150 units towards +z, against the faces of the panels, at a height of 20
      // units. A start at z = 0 crosses the wall at 100, while one at z = 120 stops at 270, short
      // of the wall at 300, so the list mixes hits and misses. Keeping the start 200 units from
      // the far edge keeps the end inside the level along z.
      p.push_back({CVector{x, -20 << 12, z}, CVector{x + (Rand(100) << 12), -20 << 12, z + (150 << 12)}});
    }
  }
  return p;
}

CItem* Zoned(const Probe& p, int32_t* distance = nullptr) {
  CollisionLine line{};
  line.start = p.a;
  line.end = p.b;
  M3dColij_SetupLine(&line);
  M3dZone_Collide(&line, 0);
  // A nearest value in the last two units counts as no distance: with a length of 200, 197 is
  // returned but 198 gives -1. The hit item is returned either way.
  if (distance != nullptr) *distance = line.nearest < line.length - 2 ? line.nearest : -1;
  return line.hitItem;
}

// Every face of every item: each model's vertices into the line frame and
// its whole face list, with no grid, stamps, box or outcode rejection.
CItem* Brute(const Probe& p, const Level& level, int32_t* distance = nullptr) {
  CollisionLine line{};
  line.start = p.a;
  line.end = p.b;
  M3dColij_SetupLine(&line);
  std::memcpy(GeoCopRegisters.lightMatrix, line.frame, sizeof line.frame);
  // The translation is cleared because each item's offset from the line start is handed to the
  // transform separately, in whole units.
  GeoCopRegisters.translation[0] = GeoCopRegisters.translation[1] = GeoCopRegisters.translation[2] = 0;
  GeoCopVertexEntry* buffer = reinterpret_cast<GeoCopVertexEntry*>(ColijWorkArea0);
  for (uint32_t i = 0; i < level.itemCount; ++i) {
    CItem* it = &level.items[i];
    const uint8_t* model = M3dColij_ItemModel(it);
    const int32_t d[3] = {(it->mPos.x - p.a.x) >> 12, (it->mPos.y - p.a.y) >> 12, (it->mPos.z - p.a.z) >> 12};
    GeoCop_TransformVertexList(model, buffer, line.length + 2, d);
    // The one line goes through the whole item loop, so a hit on one item carries over to the
    // tests of the next. The vertex buffer is reused for each item.
    ZVSTUB_CollideModelFaces(model, buffer, &line, it);
  }
  M3dColij_FinishLine(&line);
  if (distance != nullptr) *distance = line.nearest < line.length - 2 ? line.nearest : -1;
  return line.hitItem;
}

void CheckAgreement(const std::vector<Probe>& probes, const Level& level, benchmark::State& state) {
  // Both must agree on every hit clearly within the line; near and past its
  // end (the face test's two-unit reach, whole-unit rounding) the coarse
  // tests may already have let an item go.
  int differ = 0, hits = 0;
  for (int i = 0; i < 200; ++i) {
    int32_t dz = -1, db = -1;
    CItem* z = Zoned(probes[size_t(i)], &dz);
    CItem* b = Brute(probes[size_t(i)], level, &db);
    hits += z != nullptr;
    // A probe is compared when either side has a distance, so a hit that one side misses counts as
    // a difference. Probes where both distances are -1 are passed over even if their items differ.
    if (dz >= 0 || db >= 0) differ += z != b || dz != db;
  }
  if (differ != 0) state.SkipWithError("zoned and brute-force results differ");
  state.counters["hit_rate"] = hits / 200.0;
}

void RunZoned(benchmark::State& state, const std::vector<Probe>& probes) {
  const Level& level = *BuildLevel();
  CheckAgreement(probes, level, state);
  int64_t n = 0;
  for (auto _ : state) {
    for (const Probe& p : probes) benchmark::DoNotOptimize(Zoned(p));
    n += int64_t(probes.size());
  }
  state.SetItemsProcessed(n);
  // An inverted rate is time divided by n, in seconds. The console adds an SI prefix, so 85
  // nanoseconds per probe shows as 85n.
  state.counters["ns_per_probe"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunBrute(benchmark::State& state, const std::vector<Probe>& probes) {
  const Level& level = *BuildLevel();
  int64_t n = 0;
  for (auto _ : state) {
    // Takes the head of the list that the zoned run uses in full; dividing by the count keeps the
    // two per-probe figures comparable.
    for (int i = 0; i < kBruteProbes; ++i) benchmark::DoNotOptimize(Brute(probes[size_t(i)], level));
    n += kBruteProbes;
  }
  state.SetItemsProcessed(n);
  state.counters["ns_per_probe"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GroundProbesZoned(benchmark::State& state) { RunZoned(state, GroundProbes()); }
void BM_GroundProbesBrute(benchmark::State& state) { RunBrute(state, GroundProbes()); }
void BM_WallProbesZoned(benchmark::State& state) { RunZoned(state, WallProbes()); }
void BM_WallProbesBrute(benchmark::State& state) { RunBrute(state, WallProbes()); }

BENCHMARK(BM_GroundProbesZoned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundProbesBrute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallProbesZoned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallProbesBrute)->Unit(benchmark::kMillisecond);

}  // namespace
