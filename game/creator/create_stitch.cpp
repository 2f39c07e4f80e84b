#include "game/creator/create_stitch.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/engine/decomp.h"
#include "game/engine/item.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/spool.h"
#include "pc/debug.h"

// The report's text is formatted only when the check fails: these run per
// palette entry and per vertex.
#define REPORT_UNLESS(cond, ...)            \
  do {                                      \
    if (!(cond)) ZV_ASSERT(0, __VA_ARGS__); \
  } while (0)
#include "pc/geocop.h"
#include "pc/platform/gamemem.h"
#include "pc/vectorise.h"

namespace {

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

uint32_t VertexCount(const uint8_t* m) { return Get16(m + 2); }
uint32_t NormalCount(const uint8_t* m) { return Get16(m + 4); }
uint8_t* VertexAt(uint8_t* m, uint32_t i) { return m + MODEL_HEADER_BYTES + 8 * i; }
const uint8_t* VertexAt(const uint8_t* m, uint32_t i) { return m + MODEL_HEADER_BYTES + 8 * i; }
uint8_t* NormalAt(uint8_t* m, uint32_t i) { return m + MODEL_HEADER_BYTES + 8 * VertexCount(m) + 8 * i; }

int32_t ModelCount(const SpoolRegion* r) { return (r && r->modelTable) ? int32_t(r->modelTable[-1]) : 0; }
// The memory space as a build found it: within one build, offsets inside it
// convert here, and only the others take the checked conversion (and its
// abort).
struct Space {
  uint8_t* base = nullptr;
  uint32_t size = 0;
};
Space BuildSpace;

[[gnu::always_inline]] inline uint8_t* ModelOf(const SpoolRegion* r, int32_t i) {
  if (r == nullptr || r->modelTable == nullptr) return nullptr;
  const uint32_t off = r->modelTable[i];
  if (off == 0) return nullptr;
  if (BuildSpace.base != nullptr && off < BuildSpace.size) return BuildSpace.base + off;
  return GameMem_Ptr<uint8_t>(off);
}

// The stitch flags of `count` vertices: the flag is the low bit of each
// vertex's fourth word, bit 48 of the record read as one little-endian word
// (several records a step).
static_assert(VERTEX_STITCH == 1);
ZV_VECTOR_LOOP
int32_t CountFlags(const uint8_t* vertices, uint32_t count) {
  uint64_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (uint32_t i = 0; i < count; i++) {
      uint64_t record;
      std::memcpy(&record, vertices + 8 * size_t(i), 8);
      n += (record >> 48) & 1;
    }
  } else {
    for (uint32_t i = 0; i < count; i++) n += vertices[8 * size_t(i) + 6] & 1;
  }
  return int32_t(n);
}

// Stitch_GetModelSize's walk; `readPast` (if given) tells whether it read the
// word just past the size (a face of no words ended it).
uint32_t ModelSize(const uint8_t* model, bool* readPast) {
  const uint32_t nf = Get16(model + 6);
  uint32_t size = MODEL_HEADER_BYTES + 8 * VertexCount(model) + 8 * NormalCount(model);
  const uint8_t* face = model + size;
  if (readPast) *readPast = false;
  for (uint32_t f = 0; f < nf; f++) {
    const uint32_t words = Get32(face) >> 18;
    if (words == 0) {
      if (readPast) *readPast = true;
      break;
    }
    size += 4 * words;
    face += 4 * words;
  }
  return size;
}

// Whether a kept block has the size of model m (`size`, the walk having read
// past it or not) and room for it: where the block's header and faces are
// m's bytes its walk is m's, so only other blocks are walked.
bool KeepsSize(uint8_t* kept, const uint8_t* m, uint32_t size, bool readPast) {
  const uint32_t room = Mem_AllocSize(kept);
  const uint32_t faces = MODEL_HEADER_BYTES + 8 * VertexCount(m) + 8 * NormalCount(m);
  const uint32_t read = size + (readPast ? 4 : 0);
  if (room >= read && faces <= size && std::memcmp(kept, m, MODEL_HEADER_BYTES) == 0 &&
      std::memcmp(kept + faces, m + faces, read - faces) == 0)
    return true;
  return Stitch_GetModelSize(kept) == size && room >= size;
}

// Whether any of the four vertex records from `vertices` is a ghost.
bool AnyGhost(const uint8_t* vertices) {
  uint16_t flags = 0;
  for (int k = 0; k < 4; k++) flags |= Get16(vertices + 8 * k + 6);
  return (flags & VERTEX_GHOST) != 0;
}

// A ghost's stitch number moves by `by` (x holds 8 x the number).
void MoveGhost(uint8_t* vertex, uint8_t* normal, int32_t by) {
  Put16(vertex, uint16_t(int16_t(Get16(vertex)) + 8 * by));
  if (normal) Put16(normal, uint16_t(int16_t(Get16(normal)) + 8 * by));
}

}  // namespace

uint32_t Stitch_GetModelSize(const uint8_t* model) {
  REPORT_UNLESS(model != nullptr, "No model specified.");
  if (model == nullptr) return 0;
  return ModelSize(model, nullptr);
}

int32_t Stitch_CountStitches(const uint8_t* model) {
  REPORT_UNLESS(model != nullptr, "No model to count stitches in");
  if (model == nullptr) return 0;
  return CountFlags(VertexAt(model, 0), VertexCount(model));
}

int32_t Stitch_SourceToBuild(int32_t source, const PartMapEntry* map) {
  REPORT_UNLESS(map != nullptr, "No mapping between source and build models");
  if (map == nullptr) return -1;
  for (int32_t i = 0; i < PART_MAX; i++) {
    if (map[i].mSource == source) return map[i].mSlot;
  }
  return -1;
}

int32_t Stitch_BuildToSource(int32_t slot, const PartMapEntry* map) {
  REPORT_UNLESS(map != nullptr, "No mapping between source and build models");
  if (map == nullptr) return -1;
  for (int32_t i = 0; i < PART_MAX; i++) {
    if (map[i].mSlot == slot) return map[i].mSource;
  }
  return -1;
}

int32_t Stitch_IsMapped(int32_t source, const PartMapEntry* map) {
  return Stitch_SourceToBuild(source, map) != -1 ? 1 : 0;
}

// ---- the copy ----

namespace {

struct Ghost {
  uint8_t* vertex;
  uint8_t* normal;
};

// What the skater's build carries from the copy to the seams: the build
// models as copied, their stitch counts (those of the sources they copy) and
// their ghost vertices in model order, found while the ghosts are renumbered.
// Stitching changes neither flags nor counts, so the seams need not walk the
// models again.
constexpr int32_t FIXED_SLOTS = 4;

// Before the copy the build gives what it found of the sources: their models
// (first `sourceCount`, null where missing) and each one's slot, as
// SourceSlots gives them for its map.
struct Handoff {
  bool valid = false;
  uint8_t* models[BUILD_PARTS] = {};
  int32_t stitches[BUILD_PARTS] = {};
  std::vector<Ghost> ghosts;
  bool sourcesKnown = false;
  int32_t sourceCount = 0;
  uint8_t* sourceModels[PART_MAX] = {};
  int32_t slots[PART_MAX] = {};
  // Stitch_BuildToSource of the fixed slots (those the seams join) for the
  // build's map.
  int32_t firstSources[FIXED_SLOTS] = {};
};
// Set by CustomSkater::Build around its StrippedModel only.
Handoff* BuildHandoff = nullptr;

void CopyModels(const SpoolRegion* source, SpoolRegion* build, const PartMapEntry* map, const int32_t* slots,
                int32_t* from, uint8_t* const* sourceModels = nullptr);
void LogKnown(uint8_t* const* models, int32_t n, int32_t* log);
void Reorder(const SpoolRegion* source, SpoolRegion* build, const int32_t* sourceLog, const PartMapEntry* map,
             const int32_t* slots, const int32_t* from, Handoff* handoff);

// Stitch_SourceToBuild for every source at once (the first entry naming a
// source gives its slot; -1 where none does).
void SourceSlots(const PartMapEntry* map, int32_t* slots) {
  for (int32_t i = 0; i < PART_MAX; i++) slots[i] = -1;
  // Walked from the end, so that the first entry's slot is written last.
  for (int32_t i = PART_MAX - 1; i >= 0; i--) {
    const int32_t source = map[i].mSource;
    if (source >= 0 && source < PART_MAX) slots[source] = map[i].mSlot;
  }
}

}  // namespace

StrippedModel::StrippedModel(SpoolRegion* source, SpoolRegion* build, const PartMapEntry* map) {
  REPORT_UNLESS(source != nullptr, "No source region");
  REPORT_UNLESS(build != nullptr, "No build region");
  REPORT_UNLESS(map != nullptr, "No mapping between source and build models");
  Handoff* handoff = BuildHandoff;
  BuildHandoff = nullptr;
  if (!source || !build || !map) return;
  int32_t log[PART_MAX + 1] = {};
  const bool known = handoff != nullptr && source != build && handoff->sourcesKnown;
  if (known)
    LogKnown(handoff->sourceModels, handoff->sourceCount, log);
  else
    LogStitches(source, log);
  if (handoff == nullptr || source == build) {
    CopyModelInfo(source, build, map);
    ReorderStitches(source, build, log, map);
  } else {
    // Both steps take the map's slots from one look-up.
    int32_t own[PART_MAX], from[BUILD_PARTS];
    if (!known) SourceSlots(map, own);
    const int32_t* slots = known ? handoff->slots : own;
    CopyModels(source, build, map, slots, from, known ? handoff->sourceModels : nullptr);
    Reorder(source, build, log, map, slots, from, handoff);
  }
  Finish();
}

void StrippedModel::LogStitches(const SpoolRegion* region, int32_t* log) {
  REPORT_UNLESS(region != nullptr, "No region to log stitches for");
  REPORT_UNLESS(log != nullptr, "No buffer for logging stitches");
  if (!region || !log || !region->modelTable) return;
  const int32_t n = std::min(ModelCount(region), PART_MAX);
  int32_t total = 0;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* m = ModelOf(region, i);
    REPORT_UNLESS(m != nullptr, "No model");
    log[i] = total;
    if (m) total += Stitch_CountStitches(m);
  }
  log[n] = total;
}

void StrippedModel::CopyModelInfo(const SpoolRegion* source, SpoolRegion* build, const PartMapEntry* map) {
  CopyModels(source, build, map, nullptr, nullptr);
}

void StrippedModel::ReorderStitches(const SpoolRegion* source, SpoolRegion* build, const int32_t* sourceLog,
                                    const PartMapEntry* map) {
  Reorder(source, build, sourceLog, map, nullptr, nullptr, nullptr);
}

namespace {

// LogStitches over the source models a build found (n of them).
#if defined(__x86_64__) && defined(__GNUC__)
// Four records a step where the processor has AVX2: each record's flag bit
// is summed where it lies (bit 48), the last records of a model taken by a
// masked load, and the sum taken down once per model (a 16-bit vertex count
// keeps it below 1 << 64).
[[gnu::target("avx2")]] void LogKnownFours(uint8_t* const* models, int32_t n, int32_t* log) {
  using V4 = long long __attribute__((vector_size(32)));
  static_assert(VERTEX_STITCH == 1 && std::endian::native == std::endian::little);
  constexpr long long kBit = 1LL << 48;
  const V4 bit = {kBit, kBit, kBit, kBit};
  static const V4 tails[4] = {{0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}};
  int32_t total = 0;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* m = models[i];
    REPORT_UNLESS(m != nullptr, "No model");
    log[i] = total;
    if (m == nullptr) continue;
    const uint32_t count = VertexCount(m);
    const uint8_t* v = VertexAt(m, 0);
    V4 sum = {0, 0, 0, 0};
    uint32_t k = 0;
    for (; k + 4 <= count; k += 4) {
      V4 x;
      std::memcpy(&x, v + 8 * size_t(k), sizeof x);
      sum += x & bit;
    }
    if (k < count)
      sum += __builtin_ia32_maskloadq256(reinterpret_cast<const V4*>(v + 8 * size_t(k)), tails[count - k]) & bit;
    total += int32_t((uint64_t(sum[0]) + uint64_t(sum[1]) + uint64_t(sum[2]) + uint64_t(sum[3])) >> 48);
  }
  log[n] = total;
}
bool HasFourRecordLanes() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
#endif

void LogKnown(uint8_t* const* models, int32_t n, int32_t* log) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasFourRecordLanes()) return LogKnownFours(models, n, log);
#endif
  int32_t total = 0;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* m = models[i];
    REPORT_UNLESS(m != nullptr, "No model");
    log[i] = total;
    if (m) total += CountFlags(VertexAt(m, 0), VertexCount(m));
  }
  log[n] = total;
}

// CopyModelInfo, with the map's slots if known; `from` (if given) receives
// each slot's source, -1 where none was copied. `sourceModels` (if given)
// are the source's models as the build found them.
void CopyModels(const SpoolRegion* source, SpoolRegion* build, const PartMapEntry* map, const int32_t* known,
                int32_t* from, uint8_t* const* sourceModels) {
  if (from)
    for (int32_t k = 0; k < BUILD_PARTS; k++) from[k] = -1;
  REPORT_UNLESS(source != nullptr, "No region to copy model info from");
  REPORT_UNLESS(build != nullptr, "No region to copy model info into");
  REPORT_UNLESS(map != nullptr, "No mapping between source and build models");
  if (!source || !build || !map || !build->modelTable) return;
  build->modelTable[-1] = 0;
  // A rebuild mostly copies the same parts again: a slot keeps its block
  // when the model it receives first has the size of the one it holds.
  uint8_t* kept[BUILD_PARTS] = {};
  for (int32_t k = 0; k < BUILD_PARTS; k++) {
    kept[k] = ModelOf(build, k);
    build->modelTable[k] = 0;
  }
  const int32_t n = std::min(ModelCount(source), PART_MAX);
  int32_t own[PART_MAX];
  if (known == nullptr) SourceSlots(map, own);
  const int32_t* slots = known ? known : own;
  uint32_t sizes[PART_MAX] = {};
  bool claimed[BUILD_PARTS] = {};
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* m = sourceModels ? sourceModels[i] : ModelOf(source, i);
    if (m == nullptr || (Get16(m) & MODEL_FLAG_HIDDEN)) continue;
    const int32_t slot = slots[i];
    if (slot < 0 || slot >= BUILD_PARTS) continue;
    bool readPast = false;
    const uint32_t size = sizes[i] = ModelSize(m, &readPast);
    if (claimed[slot]) continue;
    claimed[slot] = true;
    if (kept[slot] && !KeepsSize(kept[slot], m, size, readPast)) {
      Mem_Free(kept[slot]);
      kept[slot] = nullptr;
    }
  }
  for (int32_t k = 0; k < BUILD_PARTS; k++) {
    if (!claimed[k]) {
      Mem_Free(kept[k]);
      kept[k] = nullptr;
    }
  }
  int32_t count = 0;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* m = sourceModels ? sourceModels[i] : ModelOf(source, i);
    REPORT_UNLESS(m != nullptr, "No model");
    if (m == nullptr || (Get16(m) & MODEL_FLAG_HIDDEN)) continue;
    const int32_t slot = slots[i];
    if (slot < 0 || slot >= BUILD_PARTS) continue;
    REPORT_UNLESS(build->modelTable[slot] == 0, "Possible memory leak");
    Mem_Free(ModelOf(build, slot));
    const uint32_t size = sizes[i];
    auto* copy = kept[slot] ? kept[slot] : static_cast<uint8_t*>(Mem_Alloc(size, 0, 1));
    kept[slot] = nullptr;
    std::memcpy(copy, m, size);
    build->modelTable[slot] = GameMem_Offset(copy);
    if (from) from[slot] = i;
    count++;
  }
  build->modelTable[-1] = uint32_t(count);
  REPORT_UNLESS(count == BUILD_PARTS, "Inappropriate part count (%d)", count);
}

// ReorderStitches; given each slot's source (`from`), a slot's count is its
// source's from the log (the copy has the same bytes), and the handoff is
// filled.
void Reorder(const SpoolRegion* source, SpoolRegion* build, const int32_t* sourceLog, const PartMapEntry* map,
             const int32_t* known, const int32_t* from, Handoff* handoff) {
  REPORT_UNLESS(build != nullptr, "No region to reorder stitches of");
  REPORT_UNLESS(source != nullptr, "No region to get the stitches from");
  REPORT_UNLESS(sourceLog != nullptr, "No stitch log for source region");
  if (!build || !source || !sourceLog || !map || !build->modelTable) return;
  // The build log counts the 19 slots, filled or not.
  int32_t buildLog[BUILD_PARTS + 1] = {};
  int32_t total = 0;
  uint8_t* models[BUILD_PARTS];
  int32_t counts[BUILD_PARTS];
  for (int32_t k = 0; k < BUILD_PARTS; k++) {
    buildLog[k] = total;
    models[k] = ModelOf(build, k);
    counts[k] = 0;
    if (models[k] == nullptr) continue;
    counts[k] = from && from[k] >= 0 ? sourceLog[from[k] + 1] - sourceLog[from[k]] : Stitch_CountStitches(models[k]);
    total += counts[k];
  }
  buildLog[BUILD_PARTS] = total;
  const int32_t sources = std::min(ModelCount(source), PART_MAX);
  if (sources == 0) return;
  int32_t own[PART_MAX];
  if (known == nullptr) SourceSlots(map, own);
  const int32_t* slots = known ? known : own;
  if (handoff) handoff->ghosts.clear();
  for (int32_t b = 0; b < BUILD_PARTS; b++) {
    uint8_t* m = models[b];
    REPORT_UNLESS(m != nullptr, "No model");
    if (m == nullptr) continue;
    // Renumbering writes the first word of a ghost vertex and of its normal
    // (past every vertex) only: the counts and the flags stay as read.
    const uint32_t count = VertexCount(m), normals = NormalCount(m);
    for (uint32_t v = 0; v < count; v++) {
      uint8_t* vert = VertexAt(m, v);
      if ((v & 3) == 0 && v + 4 <= count && !AnyGhost(vert)) {
        v += 3;
        continue;
      }
      if ((Get16(vert + 6) & VERTEX_GHOST) == 0) continue;
      if (handoff) handoff->ghosts.push_back(Ghost{vert, v < normals ? NormalAt(m, v) : nullptr});
      const int32_t s = int16_t(Get16(vert)) >> 3;
      int32_t j = sources - 1;
      for (int32_t k = 0; k < sources; k++) {
        if (slots[k] != -1 && sourceLog[k + 1] > s) {
          j = k;
          break;
        }
      }
      const int32_t slot = slots[j];
      REPORT_UNLESS(slot != -1, "Invalid ghost vertex %d %d", j, slot);
      if (slot < 0 || slot >= BUILD_PARTS) continue;
      MoveGhost(vert, v < normals ? NormalAt(m, v) : nullptr, buildLog[slot] - sourceLog[j]);
    }
  }
  if (handoff == nullptr) return;
  for (int32_t k = 0; k < BUILD_PARTS; k++) {
    handoff->models[k] = models[k];
    handoff->stitches[k] = counts[k];
  }
  handoff->valid = true;
}

}  // namespace

void StrippedModel::Finish() {}

// ---- the seams ----

namespace {

struct Posed {
  int32_t x, y, z;
  uint32_t index;
};

// Every vertex of a model through its part's transform, once: the
// coprocessor's sums worked out inline, the last vertex through the
// coprocessor itself so that its registers end as the plain walk leaves them.
// The sums for vertices [0, count), written in place (several at a time;
// more where the processor has wider vectors).
ZV_WIDE_CLONES ZV_VECTOR_LOOP
void PoseVertices(const uint8_t* vertices, uint32_t count, const int16_t (*m)[3], const int32_t* t, Posed* out) {
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t* v = vertices + 8 * size_t(i);
    const int32_t x = int16_t(Get16(v)), y = int16_t(Get16(v + 2)), z = int16_t(Get16(v + 4));
    int32_t sum[3];
    for (int k = 0; k < 3; k++) {
      const uint32_t row = uint32_t(m[k][0] * x) + uint32_t(m[k][1] * y) + uint32_t(m[k][2] * z);
      sum[k] = int32_t(uint32_t(t[k]) + uint32_t(int32_t(row) >> 12));
    }
    out[i] = Posed{sum[0], sum[1], sum[2], i};
  }
}

void PoseModel(const uint8_t* model, const CompactTransform* transform, std::vector<Posed>& out) {
  GeoCop_LoadRotTrans(transform);
  const GeoCopRegisterFile& r = GeoCopRegisters;
  const uint32_t count = VertexCount(model);
  out.resize(count);
  if (count == 0) return;
  int16_t m[3][3];
  int32_t t[3];
  std::memcpy(m, r.rotMatrix, sizeof m);
  std::memcpy(t, r.translation, sizeof t);
  PoseVertices(VertexAt(model, 0), count - 1, m, t, out.data());
  const uint8_t* v = VertexAt(model, count - 1);
  GeoCopRegisters.vector0 = GeoCopVector{int16_t(Get16(v)), int16_t(Get16(v + 2)), int16_t(Get16(v + 4)), 0};
  GeoCop_RotTimesV0PlusTrans();
  out[count - 1] = Posed{GeoCopRegisters.accum1, GeoCopRegisters.accum2, GeoCopRegisters.accum3, count - 1};
}

bool Close(const Posed& a, const Posed& b) {
  const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y, dz = int64_t(a.z) - b.z;
  return dx > -STITCH_DISTANCE && dx < STITCH_DISTANCE && dy > -STITCH_DISTANCE && dy < STITCH_DISTANCE &&
         dz > -STITCH_DISTANCE && dz < STITCH_DISTANCE;
}

// The build's stitch and ghost state for a run of Stitch_MakeGhosts calls:
// each model's stitch count and the ghost vertices are found in one pass,
// then kept up to date, so that a new stitch visits only the ghosts. The
// vertex bytes are read and written as Stitch_MakeGhosts does.
struct Seams {
  bool open = false, usable = false;
  uint8_t* models[BUILD_PARTS] = {};
  int32_t stitches[BUILD_PARTS] = {};
  std::vector<Ghost> ghosts;
  const Handoff* handoff = nullptr;
  // The build's Stitch_BuildToSource of the fixed slots, if known.
  const int32_t* firstSources = nullptr;

  // A new state that keeps the ghost list's room.
  void Reset(const Handoff* given) {
    open = usable = false;
    std::fill(models, models + BUILD_PARTS, nullptr);
    std::fill(stitches, stitches + BUILD_PARTS, 0);
    ghosts.clear();
    handoff = given;
    firstSources = given ? given->firstSources : nullptr;
  }

  void Open(SpoolRegion* build) {
    open = true;
    usable = build->modelTable != nullptr;
    ghosts.clear();
    if (!usable) return;
    // Only the first opening: a reopening follows a plain call's changes.
    const Handoff* given = handoff;
    handoff = nullptr;
    bool adopt = given != nullptr && given->valid;
    for (int32_t k = 0; k < BUILD_PARTS && adopt; k++) adopt = (models[k] = ModelOf(build, k)) == given->models[k];
    if (adopt) {
      std::copy(given->stitches, given->stitches + BUILD_PARTS, stitches);
      ghosts = given->ghosts;
    }
    for (int32_t k = 0; k < BUILD_PARTS && !adopt; k++) {
      uint8_t* m = models[k] = ModelOf(build, k);
      stitches[k] = 0;
      if (m == nullptr) continue;
      const uint32_t count = VertexCount(m), normals = NormalCount(m);
      uint8_t* v = VertexAt(m, 0);
      for (uint32_t i = 0; i < count; i++, v += 8) {
        const uint16_t f = Get16(v + 6);
        stitches[k] += (f & VERTEX_STITCH) ? 1 : 0;
        if (f & VERTEX_GHOST) ghosts.push_back(Ghost{v, i < normals ? NormalAt(m, i) : nullptr});
      }
    }
    // Models sharing vertex bytes would be walked twice: those take the
    // plain calls.
    struct Span {
      uintptr_t lo, hi;
    } spans[BUILD_PARTS];
    int32_t n = 0;
    for (int32_t k = 0; k < BUILD_PARTS; k++) {
      if (!models[k] || VertexCount(models[k]) == 0) continue;
      const uintptr_t lo = reinterpret_cast<uintptr_t>(VertexAt(models[k], 0));
      spans[n++] = Span{lo, lo + 8 * uintptr_t(VertexCount(models[k]))};
    }
    // By start (the blocks mostly come in one address order or the other):
    // an overlap shows between neighbours.
    if (n > 1 && spans[0].lo > spans[n - 1].lo) std::reverse(spans, spans + n);
    for (int32_t k = 1; k < n; k++) {
      const Span span = spans[k];
      int32_t j = k;
      for (; j > 0 && spans[j - 1].lo > span.lo; j--) spans[j] = spans[j - 1];
      spans[j] = span;
    }
    for (int32_t k = 1; k < n; k++)
      if (spans[k].lo < spans[k - 1].hi) usable = false;
  }

  // Stitch_MakeGhosts for vertex i of slot a and vertex j of slot b, both
  // with normals.
  void Make(int32_t a, uint32_t i, int32_t b, uint32_t j) {
    uint8_t* ma = models[a];
    uint8_t* mb = models[b];
    uint8_t* stitchVertex = VertexAt(ma, i);
    uint8_t* stitchNormal = NormalAt(ma, i);
    uint8_t* ghostVertex = VertexAt(mb, j);
    uint8_t* ghostNormal = NormalAt(mb, j);
    int32_t n = 0;
    for (int32_t k = 0; k < a; k++) n += models[k] ? stitches[k] : 0;
    n += CountFlags(VertexAt(ma, 0), i);
    if ((Get16(stitchVertex + 6) & VERTEX_STITCH) == 0) {
      for (const Ghost& g : ghosts) {
        const uint16_t f = Get16(g.vertex + 6);
        if ((f & VERTEX_GHOST) && !(f & VERTEX_STITCH) && (int16_t(Get16(g.vertex)) >> 3) >= n)
          MoveGhost(g.vertex, g.normal, 1);
      }
      stitches[a]++;
    }
    Put16(stitchVertex + 6, uint16_t(Get16(stitchVertex + 6) | VERTEX_STITCH));
    Put16(stitchNormal + 6, uint16_t(Get16(stitchNormal + 6) | VERTEX_STITCH));
    if ((Get16(ghostVertex + 6) & VERTEX_GHOST) == 0) ghosts.push_back(Ghost{ghostVertex, ghostNormal});
    for (uint8_t* g : {ghostVertex, ghostNormal}) {
      Put16(g, uint16_t(8 * n));
      Put16(g + 2, 0);
      Put16(g + 4, 0);
      Put16(g + 6, uint16_t(Get16(g + 6) | VERTEX_GHOST));
    }
  }
};

void CopyPositions(StrippedModel* stripped, CSuper* posed, int32_t sourceRegion, SpoolRegion* build, int32_t slotA,
                   int32_t slotB, const PartMapEntry* map, Seams* seams);
void BuildRegion(StrippedModel* stripped, const char* sourceName, int32_t sourceRegion, SpoolRegion* build,
                 const PartMapEntry* map, const Handoff* handoff);

}  // namespace

void Stitch_CopyPositions(StrippedModel* stripped, CSuper* posed, int32_t sourceRegion, SpoolRegion* build,
                          int32_t slotA, int32_t slotB, const PartMapEntry* map) {
  Seams seams;
  CopyPositions(stripped, posed, sourceRegion, build, slotA, slotB, map, &seams);
}

namespace {

void CopyPositions(StrippedModel* stripped, CSuper* posed, int32_t sourceRegion, SpoolRegion* build, int32_t slotA,
                   int32_t slotB, const PartMapEntry* map, Seams* seams) {
  REPORT_UNLESS(posed != nullptr, "No skater to get position data from");
  REPORT_UNLESS(sourceRegion >= 0 && sourceRegion < MAXPSXS, "No source region");
  REPORT_UNLESS(build != nullptr, "No build region");
  if (!posed || sourceRegion < 0 || sourceRegion >= MAXPSXS || !build || !map) return;
  const CompactTransform* pose = Decomp_GetAnimTransform(posed);
  const bool known = seams->firstSources && uint32_t(slotA) < uint32_t(FIXED_SLOTS) &&
                     uint32_t(slotB) < uint32_t(FIXED_SLOTS);
  const int32_t a = known ? seams->firstSources[slotA] : Stitch_BuildToSource(slotA, map);
  const int32_t b = known ? seams->firstSources[slotB] : Stitch_BuildToSource(slotB, map);
  const SpoolRegion& src = SpoolRegions[sourceRegion];
  const int32_t n = ModelCount(&src);
  // The pose holds a record per item or part, whichever is more.
  const int32_t records = int32_t(std::max<uint32_t>(src.itemCount, src.partCount));
  if (pose == nullptr || a < 0 || b < 0 || a >= n || b >= n || a >= records || b >= records) return;
  const uint8_t* ma = ModelOf(&src, a);
  const uint8_t* mb = ModelOf(&src, b);
  uint8_t* ba = ModelOf(build, slotA);
  uint8_t* bb = ModelOf(build, slotB);
  if (!ma || !mb || !ba || !bb) return;
  // Each vertex is transformed once; B's are sorted by x so that each A
  // vertex meets only B vertices within the distance, taken in index order
  // as the plain nested walk would. B's order is that of keys holding x
  // (its sign bit flipped, so that the words order as the numbers do) over
  // the index.
  // Kept between calls: a build runs them for every seam.
  static std::vector<Posed> pa, pb;
  static std::vector<uint64_t> keys;
  static std::vector<uint32_t> hits;
  PoseModel(ma, &pose[a], pa);
  PoseModel(mb, &pose[b], pb);
  auto keyX = [](int32_t x) { return uint64_t(uint32_t(x) ^ 0x80000000u) << 32; };
  const size_t nkeys = pb.size();
  keys.resize(nkeys);
  // Stitching writes vertex and normal records only: the lists and the
  // headers stay as they are.
  const Posed* const posedA = pa.data();
  const Posed* const posedB = pb.data();
  uint64_t* const first = keys.data();
  // B's extent: an A vertex a distance beyond it in any axis meets none.
  int32_t lowY = INT32_MAX, highY = INT32_MIN, lowZ = INT32_MAX, highZ = INT32_MIN;
  for (size_t k = 0; k < nkeys; k++) {
    const Posed& p = posedB[k];
    first[k] = keyX(p.x) | p.index;
    lowY = std::min(lowY, p.y), highY = std::max(highY, p.y);
    lowZ = std::min(lowZ, p.z), highZ = std::max(highZ, p.z);
  }
  std::sort(first, first + nkeys);
  const int32_t lowX = nkeys ? int32_t(uint32_t(first[0] >> 32) ^ 0x80000000u) : INT32_MAX;
  const int32_t highX = nkeys ? int32_t(uint32_t(first[nkeys - 1] >> 32) ^ 0x80000000u) : INT32_MIN;
  auto beyond = [](int32_t c, int32_t low, int32_t high) {
    return int64_t(c) <= int64_t(low) - STITCH_DISTANCE || int64_t(c) >= int64_t(high) + STITCH_DISTANCE;
  };
  const uint32_t na = std::min<uint32_t>(VertexCount(ba), uint32_t(pa.size()));
  const uint32_t nb = VertexCount(bb);
  const uint64_t* const end = first + nkeys;
  for (uint32_t i = 0; i < na; i++) {
    const Posed& v = posedA[i];
    if (beyond(v.x, lowX, highX) || beyond(v.y, lowY, highY) || beyond(v.z, lowZ, highZ)) continue;
    // The first key of x from v.x - STITCH_DISTANCE + 1 on.
    const int64_t from = int64_t(v.x) - STITCH_DISTANCE + 1;
    const uint64_t least = from < INT32_MIN ? 0 : keyX(int32_t(from));
    const uint64_t* lo = first;
    size_t span = nkeys;
    while (span > 1) {
      const size_t half = span / 2;
      lo = lo[half] < least ? lo + half : lo;
      span -= half;
    }
    lo += span == 1 && *lo < least;
    hits.clear();
    for (const uint64_t* it = lo; it != end; ++it) {
      const Posed& p = posedB[uint32_t(*it)];
      if (int64_t(p.x) >= int64_t(v.x) + STITCH_DISTANCE) break;
      if (Close(v, p) && p.index < nb) hits.push_back(p.index);
    }
    if (hits.size() > 1) std::sort(hits.begin(), hits.end());
    for (uint32_t j : hits) {
      const bool normals = i < NormalCount(ba) && j < NormalCount(bb);
      if (normals && !seams->open) seams->Open(build);
      if (normals && seams->usable && seams->models[slotA] == ba && seams->models[slotB] == bb && ba != bb) {
        seams->Make(slotA, i, slotB, j);
        continue;
      }
      Stitch_MakeGhosts(stripped, build, VertexAt(ba, i), VertexAt(bb, j), i < NormalCount(ba) ? NormalAt(ba, i) : nullptr,
                        j < NormalCount(bb) ? NormalAt(bb, j) : nullptr);
      seams->open = false;  // the plain call changed what the state holds
    }
  }
}

}  // namespace

void Stitch_BuildRegion(StrippedModel* stripped, const char* sourceName, int32_t sourceRegion, SpoolRegion* build,
                        const PartMapEntry* map) {
  BuildRegion(stripped, sourceName, sourceRegion, build, map, nullptr);
}

namespace {

void BuildRegion(StrippedModel* stripped, const char* sourceName, int32_t sourceRegion, SpoolRegion* build,
                 const PartMapEntry* map, const Handoff* handoff) {
  REPORT_UNLESS(sourceName != nullptr, "No filename");
  REPORT_UNLESS(sourceRegion >= 0 && sourceRegion < MAXPSXS, "No source region");
  REPORT_UNLESS(build != nullptr, "No build region");
  REPORT_UNLESS(map != nullptr, "No part map");
  if (!sourceName || sourceRegion < 0 || sourceRegion >= MAXPSXS || !build || !map) return;
  CSuper* posed = new CSuper();
  const int32_t found = Spool_FindRegion(sourceName);
  REPORT_UNLESS(found >= 0, "Region not found");
  if (found >= 0) {
    Ob_SetModel(posed, sourceName);
    // Both seams share one stitch state: the second sees the first's stitches.
    // Kept between builds for its ghost list's room.
    static Seams seams;
    seams.Reset(handoff);
    CopyPositions(stripped, posed, sourceRegion, build, 0, 1, map, &seams);
    CopyPositions(stripped, posed, sourceRegion, build, 2, 3, map, &seams);
  }
  delete posed;
}

}  // namespace

void Stitch_MakeGhosts(StrippedModel*, SpoolRegion* build, uint8_t* stitchVertex, uint8_t* ghostVertex,
                       uint8_t* stitchNormal, uint8_t* ghostNormal) {
  REPORT_UNLESS(build != nullptr, "No build region");
  REPORT_UNLESS(stitchVertex != nullptr, "No new stitch vertex");
  REPORT_UNLESS(ghostVertex != nullptr, "No new ghost vertex");
  REPORT_UNLESS(stitchNormal != nullptr, "No new stitch normal");
  REPORT_UNLESS(ghostNormal != nullptr, "No new ghost normal");
  if (!build || !stitchVertex || !ghostVertex || !stitchNormal || !ghostNormal || !build->modelTable) return;
  // The new stitch's number: the stitch vertices before it in model order.
  // (Counts are read once per model: moving ghosts writes only vertex bytes.)
  int32_t n = 0;
  const uintptr_t at = reinterpret_cast<uintptr_t>(stitchVertex);
  for (int32_t k = 0; k < BUILD_PARTS; k++) {
    uint8_t* m = ModelOf(build, k);
    if (m == nullptr) continue;
    const uint32_t count = VertexCount(m);
    const uint8_t* v = VertexAt(m, 0);
    const uintptr_t first = reinterpret_cast<uintptr_t>(v);
    const bool here = at >= first && at < first + 8 * uintptr_t(count) && (at - first) % 8 == 0;
    const uint32_t before = here ? uint32_t((at - first) / 8) : count;
    for (uint32_t i = 0; i < before; i++, v += 8) n += (Get16(v + 6) & VERTEX_STITCH) ? 1 : 0;
    if (here) break;
  }
  const bool isNew = (Get16(stitchVertex + 6) & VERTEX_STITCH) == 0;
  if (isNew) {
    // Ghosts of the stitches from n up follow their stitch one place on.
    for (int32_t k = 0; k < BUILD_PARTS; k++) {
      uint8_t* m = ModelOf(build, k);
      if (m == nullptr) continue;
      const uint32_t count = VertexCount(m), normals = NormalCount(m);
      uint8_t* v = VertexAt(m, 0);
      for (uint32_t i = 0; i < count; i++, v += 8) {
        const uint16_t f = Get16(v + 6);
        if ((f & VERTEX_GHOST) && !(f & VERTEX_STITCH) && (int16_t(Get16(v)) >> 3) >= n)
          MoveGhost(v, i < normals ? NormalAt(m, i) : nullptr, 1);
      }
    }
  }
  Put16(stitchVertex + 6, uint16_t(Get16(stitchVertex + 6) | VERTEX_STITCH));
  Put16(stitchNormal + 6, uint16_t(Get16(stitchNormal + 6) | VERTEX_STITCH));
  for (uint8_t* g : {ghostVertex, ghostNormal}) {
    Put16(g, uint16_t(8 * n));
    Put16(g + 2, 0);
    Put16(g + 4, 0);
    Put16(g + 6, uint16_t(Get16(g + 6) | VERTEX_GHOST));
  }
}

// ---- the skater's build ----

void CustomSkater::AllocPartFlags() {
  SpoolRegion* r = GetBuildRegionRecord();
  if (r == nullptr) return;
  auto* block = static_cast<uint32_t*>(Mem_Alloc(4 * (1 + BUILD_PARTS), 0, 1));
  block[0] = BUILD_PARTS;
  for (int32_t k = 0; k < BUILD_PARTS; k++) block[1 + k] = 0;
  r->modelTable = block + 1;
}

namespace {

// AssignPartSlot for the skater's part database (inline in the map's pass).
[[gnu::always_inline]] inline int32_t SlotOf(const CustomSkaterPartDatabase* database, int32_t source, int32_t* next) {
  REPORT_UNLESS(database != nullptr, "No part database");
  REPORT_UNLESS(next != nullptr, "No model count");
  if (!database || !next || source < 0 || source >= PART_MAX) return -1;
  const char* name = database->mParts[source].mName;
  // A name equals a fixed one when their bytes up to its end match (the
  // record's name field is longer than any of them).
  static_assert(sizeof(CustomPartRecord::mName) >= sizeof "stomach");
  auto is = [name]<size_t N>(const char (&fixed)[N]) { return std::memcmp(name, fixed, N) == 0; };
  if (is("pelvis")) return 0;
  if (is("stomach")) return 1;
  if (is("chest")) return 2;
  if (is("head")) return 3;
  REPORT_UNLESS(*next < BUILD_PARTS, "Too many parts");
  if (*next >= BUILD_PARTS) return -1;
  return (*next)++;
}

}  // namespace

int32_t CustomSkater::AssignPartSlot(int32_t source, int32_t* next) { return SlotOf(mPartDatabase, source, next); }

namespace {

// BuildPartMap's map; `models` (if given) are the source's models as the
// build found them, and `slots` and `firstSources` (if given) receive
// SourceSlots of the map and Stitch_BuildToSource of its fixed slots.
void MapParts(CustomSkater& skater, const SpoolRegion* src, uint8_t* const* models, PartMapEntry* map,
              int32_t* slots, int32_t* firstSources) {
  // Every word -1: every byte 0xFF.
  static_assert(sizeof(PartMapEntry) == 2 * sizeof(int32_t));
  std::memset(map, 0xFF, sizeof(PartMapEntry) * PART_MAX);
  if (slots) std::memset(slots, 0xFF, sizeof(int32_t) * PART_MAX);
  if (firstSources)
    for (int32_t k = 0; k < FIXED_SLOTS; k++) firstSources[k] = -1;
  const int32_t n = ModelCount(src);
  int32_t next = 4;
  for (int32_t i = 0; i < n; i++) {
    REPORT_UNLESS(i < PART_MAX, "Too many parts");
    if (i >= PART_MAX) break;
    map[i] = PartMapEntry{i, -1};
    const uint8_t* m = models ? models[i] : ModelOf(src, i);
    if (m == nullptr || (Get16(m) & MODEL_FLAG_HIDDEN)) continue;
    const int32_t slot = SlotOf(skater.mPartDatabase, i, &next);
    map[i].mSlot = slot;
    // Entry i is the only one naming source i.
    if (slots) slots[i] = slot;
    if (firstSources && uint32_t(slot) < uint32_t(FIXED_SLOTS) && firstSources[slot] < 0) firstSources[slot] = i;
    if (slot >= 0) skater.mAnimParts[slot] = skater.mPartDatabase->mParts[i].mAnimPart;
  }
}

}  // namespace

void CustomSkater::BuildPartMap(PartMapEntry* map) {
  REPORT_UNLESS(map != nullptr, "No part map");
  REPORT_UNLESS(mPartDatabase != nullptr, "No part database");
  if (!map || !mPartDatabase) return;
  MapParts(*this, mPartDatabase->SourceRegion(), nullptr, map, nullptr, nullptr);
}

void CustomSkater::Build() {
  REPORT_UNLESS(mPartDatabase != nullptr, "No part database");
  if (mPartDatabase == nullptr) return;
  BuildSpace = Space{GameMem_Base(), GameMem_Size()};
  struct Leave {
    ~Leave() { BuildSpace = Space{}; }
  } leave;
  SpoolRegion* src = mPartDatabase->SourceRegion();
  REPORT_UNLESS(src != nullptr, "No source region?");
  if (src == nullptr) return;
  const int32_t n = ModelCount(src);
  REPORT_UNLESS(mPartDatabase->mPartCount == n, "Has the part name table been built yet?");
  static Handoff handoff;  // kept for its ghost list's room
  handoff.valid = false;
  // The models found here are the ones every later look-up finds, unless a
  // flag changed here lies in the model table itself (its words from entry
  // -1 on, which a flag's two bytes meet from a byte before them).
  const uintptr_t tableFrom = reinterpret_cast<uintptr_t>(src->modelTable) - 4 - 1;
  const uintptr_t tableBytes = 4 * (uintptr_t(std::clamp(n, 0, PART_MAX)) + 1) + 1;
  bool inTable = false;
  // The flags lie in the region's models, apart from the region record,
  // the part records and this record: those are read once.
  const uint32_t* const table = src->modelTable;
  const Space space = BuildSpace;
  const CustomPartRecord* const parts = mPartDatabase->mParts;
  const int32_t partCount = mPartDatabase->mPartCount;
  int32_t variants[PART_GROUPS];
  std::copy(mVariants, mVariants + PART_GROUPS, variants);
  for (int32_t i = 0; i < n && i < PART_MAX; i++) {
    // ModelOf.
    const uint32_t off = table ? table[i] : 0;
    uint8_t* m = off == 0 ? nullptr : space.base != nullptr && off < space.size ? space.base + off : GameMem_Ptr<uint8_t>(off);
    handoff.sourceModels[i] = m;
    if (m == nullptr) continue;
    const CustomPartRecord& p = parts[i];
    const bool visible = i < partCount && p.mGroup >= 0 && p.mGroup < PART_GROUPS && p.mVariant == variants[p.mGroup];
    const uint16_t f = Get16(m);
    const uint16_t g = uint16_t(visible ? (f & ~MODEL_FLAG_HIDDEN) : (f | MODEL_FLAG_HIDDEN));
    Put16(m, g);
    if (g != f && reinterpret_cast<uintptr_t>(m) - tableFrom < tableBytes) inTable = true;
  }
  PartMapEntry map[PART_MAX];
  handoff.sourcesKnown = src->modelTable != nullptr && n >= 0 && !inTable;
  MapParts(*this, src, handoff.sourcesKnown ? handoff.sourceModels : nullptr, map, handoff.slots,
           handoff.firstSources);
  handoff.sourceCount = std::min(n, PART_MAX);
  SpoolRegion* build = GetBuildRegionRecord();
  BuildHandoff = &handoff;
  StrippedModel* stripped = new StrippedModel(src, build, map);
  BuildHandoff = nullptr;
  BuildRegion(stripped, src->name, mPartDatabase->mSourceRegion, build, map, &handoff);
  handoff.valid = false;
  handoff.sourcesKnown = false;
  delete stripped;
}
