#include "game/world/bitrender.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/engine/spool.h"
#include "game/screens/video.h"
#include "game/world/bit.h"
#include "game/world/lines.h"
#include "pc/fixedPoly.h"
#include "pc/fixmath.h"
#include "pc/geocop.h"
#include "pc/platform/gamemem.h"
#include "pc/vectorise.h"
#include "pc/wingl.h"

namespace {

GeoCopRegisterFile& R = GeoCopRegisters;

// The view of this call.
struct View {
  OTEntry* table;
  bool mainTable;
  float nearDepth;
  int32_t nearZ, farZ, proj;
  int32_t halfProj;  // proj / 2, the nearest depth a sprite is drawn at
  int32_t centreX, centreY;
  int32_t eye[3];
  int32_t camera[4];  // GeoCop_ProjectSegment's camera record: words 1..3 the eye
  // The primitive area of this call, checked once: a packet's link offset is
  // its distance from the area's start plus the start's offset.
  const uint8_t* areaBase;
  uint32_t areaOffset;
  const MathTrigTable* trig;  // the game's sine table, found once
};
View V;

inline void Put(uint8_t* p, int word, uint32_t v) { std::memcpy(p + 4 * word, &v, 4); }
inline void PutF(uint8_t* p, int word, float v) { std::memcpy(p + 4 * word, &v, 4); }

inline uint32_t Pack(int32_t x, int32_t y) {
  return static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}
inline int32_t ScreenX(uint32_t w) { return static_cast<int16_t>(w & 0xFFFF); }
inline int32_t ScreenY(uint32_t w) { return static_cast<int16_t>(w >> 16); }
inline int32_t Clamp(int64_t v, int32_t lo, int32_t hi) {
  return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// Takes `size` bytes at PrimPtr; null when they would pass the limit, which
// ends the whole call.
inline uint8_t* Take(uint32_t size) {
  uint8_t* p = PrimPtr;
  if (p == nullptr || PrimLimit == nullptr || p > PrimLimit || size > static_cast<size_t>(PrimLimit - p)) return nullptr;
  PrimPtr = p + size;  // every size taken here is a whole number of words
  return p;
}
inline void GiveBack(uint8_t* p) { PrimPtr = p; }

inline uint32_t SlotOf(int32_t depth) { return static_cast<uint32_t>(depth >> 2) & 0xFFF; }

// The depth words of every slot for one near depth, which seldom changes:
// a division saved on nearly every packet linked into another table.
struct DepthWords {
  float near = -1.0f;
  bool built = false;
  float word[4096];
};
DepthWords g_depthWords;

void BuildDepthWords() {
  DepthWords& d = g_depthWords;
  if (d.built && d.near == V.nearDepth) return;
  for (uint32_t k = 0; k < 4096; ++k) d.word[k] = k == 0 ? V.nearDepth / 1.0f : V.nearDepth / static_cast<float>(4 * k);
  d.near = V.nearDepth;
  d.built = true;
}

// Once Begin has built the words for this view's near depth.
inline float DepthWordOf(uint32_t slot) {
  if (V.mainTable) return -1.0f;
  return slot < 4096 ? g_depthWords.word[slot] : V.nearDepth / static_cast<float>(4 * slot);
}

inline void Link(uint8_t* p, uint32_t slot, int depthWord) {
  PutF(p, depthWord, DepthWordOf(slot));
  OTEntry* entry = V.table + slot;
  if (V.areaBase == nullptr || p < V.areaBase) {
    FixedPoly_AddPrim(entry, p);
    return;
  }
  // FixedPoly_AddPrim without its per-packet range check.
  std::memcpy(p, &entry->link, 4);
  entry->link = V.areaOffset + static_cast<uint32_t>(p - V.areaBase);
}

// A bit's packets linked into one slot through the checked Take and Link.
struct SlotChecked {
  uint32_t slot;
  uint8_t* Alloc(uint32_t size) const { return Take(size); }
  void Add(uint8_t* p, int depthWord) const { Link(p, slot, depthWord); }
};

// A bit's packets linked into one slot where the room for all of them was
// checked first and all lie in the checked area: Take and Link without
// their checks, the cursor, the slot's link and its depth word kept in
// locals instead of read back after every word stored.
struct SlotRun {
  uint8_t* cur;
  uint32_t head;
  float depth;
  const uint8_t* areaBase;
  uint32_t areaOffset;
  uint8_t* Alloc(uint32_t size) {
    uint8_t* p = cur;
    cur += size;
    return p;
  }
  void Add(uint8_t* p, int depthWord) {
    PutF(p, depthWord, depth);
    Put(p, 0, head);
    head = areaOffset + static_cast<uint32_t>(p - areaBase);
  }
};

// Packets through the checked Take and Link.
struct Checked {
  uint8_t* Alloc(uint32_t size) const { return Take(size); }
  void GiveBack(uint8_t* p) const { ::GiveBack(p); }
  void Add(uint8_t* p, uint32_t slot, int depthWord) const { Link(p, slot, depthWord); }
  bool Room(ptrdiff_t size) const { return !(PrimPtr == nullptr || PrimLimit - PrimPtr < size); }
};

// Packets of a batch of bits where the room for the most they can take was
// checked first and all lie in the checked area: Take and Link without their
// checks, the cursor and the view kept in locals instead of read back after
// every word stored. PrimPtr is the cursor again once the batch is drawn.
struct AreaRun {
  uint8_t* cur;
  OTEntry* table;
  const uint8_t* areaBase;
  uint32_t areaOffset;
  bool mainTable;
  float nearDepth;
  const float* depthWords;
  uint8_t* Alloc(uint32_t size) {
    uint8_t* p = cur;
    cur += size;
    return p;
  }
  void GiveBack(uint8_t* p) { cur = p; }
  void Add(uint8_t* p, uint32_t slot, int depthWord) {
    PutF(p, depthWord,
         mainTable ? -1.0f : (slot < 4096 ? depthWords[slot] : nearDepth / static_cast<float>(4 * slot)));
    OTEntry* entry = table + slot;
    Put(p, 0, entry->link);
    entry->link = areaOffset + static_cast<uint32_t>(p - areaBase);
  }
  bool Room(ptrdiff_t) const { return true; }
};

// An AreaRun from the cursor on, when the area holds `need` more bytes.
inline bool OpenRun(size_t need, AreaRun* run) {
  uint8_t* p = PrimPtr;
  if (V.areaBase == nullptr || p == nullptr || PrimLimit == nullptr || p < V.areaBase || p > PrimLimit ||
      need > static_cast<size_t>(PrimLimit - p))
    return false;
  *run = AreaRun{p, V.table, V.areaBase, V.areaOffset, V.mainTable, V.nearDepth, g_depthWords.word};
  return true;
}

// A list's points are projected a batch at a time before its bits are
// drawn (the projections then overlap instead of each draw waiting on its
// own division); each bit reads its points, at most K, from the batch.
constexpr int kBatchBits = 128;

// A position as the coprocessor takes it: whole units relative to the eye.
inline void EyeRelative(const CVector& p, int shift, int16_t* x, int16_t* y, int16_t* z) {
  *x = static_cast<int16_t>((p.x >> shift) - V.eye[0]);
  *y = static_cast<int16_t>((p.y >> shift) - V.eye[1]);
  *z = static_cast<int16_t>((p.z >> shift) - V.eye[2]);
}

// What a kind works out for each bit of a batch between projecting and
// drawing it, where the bit's own work would otherwise wait on its divisions:
// a ribbon segment's length and side offsets at its B end, from the A end it
// expects (valid false: nothing worked out).
struct Prepared {
  bool valid;
  uint32_t a;
  int64_t len, ox, oy;
};

template <int K>
struct Batch {
  CBit* bit[kBatchBits];
  int base[kBatchBits];  // where each bit's points start
  // Until the projection: the points' positions as placed, made eye-relative
  // by the projection, eight at a time, instead of one at a time.
  int32_t a0[kBatchBits * K], a1[kBatchBits * K], a2[kBatchBits * K];
  uint32_t screen[kBatchBits * K];
  Prepared prepared[kBatchBits];
};

// Bit i's projected points: depth, screen word and view-space x and y.
template <int K>
struct Points {
  const Batch<K>* b;
  int base;
  int index;
  const Prepared& Ready() const { return b->prepared[index]; }
  int32_t Depth(int k) const { return b->a2[base + k]; }
  uint32_t Screen(int k) const { return b->screen[base + k]; }
  int32_t ViewX(int k) const { return b->a0[base + k]; }
  int32_t ViewY(int k) const { return b->a1[base + k]; }
};

// Walks a list a batch at a time: place(bit, at, batch) writes bit's
// eye-relative points from at on and gives their count (at most K);
// draw(emitter, bit, points) false ends the call. A bit takes at most
// kMost bytes (0: the drawing takes its own, through the checked Take).
// prepare(batch, count) runs between the projection and the drawing.
// The next batch is placed a bit at a time between the draws of this one:
// each step along the list waits on the load of the last, and alone the
// walk would run at that pace; beside the drawing it costs next to nothing.
template <class T, int K, uint32_t kMost, class Place, class Draw, class Prepare>
bool WalkProjected(CBit* head, int32_t lo, int shift, Place place, Draw draw, Prepare prepare) {
  Batch<K> batches[2];
  Batch<K>* b = &batches[0];
  Batch<K>* next = &batches[1];
  CBit* bit = head;
  auto placeNext = [&](Batch<K>& into, int& count, int& points) __attribute__((always_inline)) {
    into.bit[count] = bit;
    into.base[count] = points;
    points += place(static_cast<T*>(bit), points, into);
    bit = bit->mNext;
    ++count;
  };
  int n = 0, points = 0;
  while (bit != nullptr && n < kBatchBits) placeNext(*b, n, points);
  while (n > 0) {
    GeoCop_ProjectPlaced(b->a0, b->a1, b->a2, shift, V.eye, points, lo, b->a0, b->a1, b->a2, b->screen);
    prepare(*b, n);
    // At most n bits follow while this batch is drawn: no more than a batch.
    int nextN = 0, nextPoints = 0;
    AreaRun run;
    if (kMost != 0 && OpenRun(size_t(n) * kMost, &run)) {
      for (int i = 0; i < n; ++i) {
        draw(run, static_cast<T*>(b->bit[i]), Points<K>{b, b->base[i], i});
        if (bit != nullptr) placeNext(*next, nextN, nextPoints);
      }
      PrimPtr = run.cur;
    } else {
      Checked checked;
      for (int i = 0; i < n; ++i) {
        if (!draw(checked, static_cast<T*>(b->bit[i]), Points<K>{b, b->base[i], i})) return false;
        if (bit != nullptr) placeNext(*next, nextN, nextPoints);
      }
    }
    while (bit != nullptr && nextN < kBatchBits) placeNext(*next, nextN, nextPoints);
    std::swap(b, next);
    n = nextN;
    points = nextPoints;
  }
  return true;
}

// A point's position as it is; the walk's shift (12 for 20.12 positions, 0
// for whole units) and the eye are applied to the batch's points together.
template <int K>
inline int Place(Batch<K>& b, int at, const CVector& p) {
  b.a0[at] = p.x;
  b.a1[at] = p.y;
  b.a2[at] = p.z;
  return 1;
}
constexpr int kFixedPoints = 12, kWholePoints = 0;

inline bool DepthOk(int32_t z) { return z >= V.nearZ && z <= V.farZ; }
// Where a kind divides by the depth, a depth of 0 or less fails as well.
inline bool DepthOkDivides(int32_t z) { return z > 0 && DepthOk(z); }

inline uint32_t ScaleColour(uint32_t c, uint32_t f) {
  if (f == 0) return c;
  uint32_t out = c & 0xFF000000u;
  for (int k = 0; k < 3; ++k) out |= ((((c >> (8 * k)) & 0xFF) * f) >> 8) << (8 * k);
  return out;
}

// A BitMode: four words whose command word is 0, so the host skips it.
inline void BitMode(uint8_t* p) {
  Put(p, 0, 0);
  Put(p, 1, 0);
  Put(p, 2, 0);
  Put(p, 3, 0);
}

// Additive semi-transparency, no texture: a glow adds its colours to what
// lies behind, fading to nothing at its black rim. Its polygons are
// semi-transparent without a mode of their own, so without this they would
// blend by whatever mode the walk met last (a shadow's subtractive one).
constexpr uint32_t kAdditiveMode = 0xE1000720u;
inline void GlowMode(uint8_t* p) {
  BitMode(p);
  Put(p, 1, kAdditiveMode);
}

// Texture records by offset and offsets by record, through the checked
// helper; most bits of a frame share a few records, so the last is kept.
struct RecordCache {
  uint32_t offset = 0;
  const TextureRecord* record = nullptr;
};
RecordCache g_record;

inline const TextureRecord* RecordOf(uint32_t offset) {
  if (offset != g_record.offset || g_record.record == nullptr) {
    g_record.record = GameMem_Ptr<TextureRecord>(offset);
    g_record.offset = offset;
  }
  return g_record.record;
}
uint32_t OffsetOf(const TextureRecord* t) {
  if (t != g_record.record || t == nullptr) {
    g_record.offset = GameMem_Offset(t);
    g_record.record = t;
  }
  return g_record.offset;
}

// Texture words 3, 5, 7, 9 of a textured quad, plain and inset, kept for the
// last record, palette and page: most quads of a call share them. Forgotten
// at the start of every call, in case a record changed between calls.
struct TexelWords {
  const TextureRecord* t = nullptr;
  uint32_t key = 0;  // palette and page
  uint32_t word[2][4] = {};
};
TexelWords g_texels;

inline void QuadTexels(uint8_t* p, const TextureRecord* t, uint16_t clut, uint16_t page, bool inset) {
  TexelWords& c = g_texels;
  const uint32_t key = uint32_t(clut) | uint32_t(page) << 16;
  if (t != c.t || key != c.key) {
    for (uint32_t d = 0; d < 2; ++d) {
      auto less = [d](uint8_t v) { return (uint32_t(v) - d) & 0xFF; };
      c.word[d][0] = uint32_t(t->u0) | uint32_t(t->v0) << 8 | uint32_t(clut) << 16;
      c.word[d][1] = less(t->u1) | uint32_t(t->v1) << 8 | uint32_t(page) << 16;
      c.word[d][2] = uint32_t(t->u2) | less(t->v2) << 8;
      c.word[d][3] = less(t->u3) | less(t->v3) << 8;
    }
    c.t = t;
    c.key = key;
  }
  const uint32_t* w = c.word[inset ? 1 : 0];
  const uint32_t w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
  Put(p, 3, w0);
  Put(p, 5, w1);
  Put(p, 7, w2);
  Put(p, 9, w3);
}

// n / d for a d fixed over many n, by one wide product: exact for every
// 32-bit n and d > 0 (the direct-computation method of Lemire, Kaser and
// Kurz), and far cheaper than a division per point.
// A divisor of 1 has no 64-bit multiplier (it would be 2^64) and passes n.
struct FixedDivisor {
  uint64_t m;
  explicit FixedDivisor(uint32_t d) : m(d > 1 ? UINT64_C(0xFFFFFFFFFFFFFFFF) / d + 1 : 0) {}
  uint32_t operator()(uint32_t n) const {
    if (m == 0) return n;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(m) * n) >> 64);
  }
};

// ---- Untextured kinds ----

// A glow spoke's direction: C = cos a and S = (sin a * 400) >> 8.
struct Dir {
  int64_t c, s;
};

// The spoke directions of the last glow drawn: glows mostly share their
// spoke count and start angle, and the two table reads a spoke are then saved.
struct GlowDirs {
  static constexpr uint32_t kKept = 64;
  uint32_t spokes = 0xFFFFFFFFu;
  uint16_t step = 0;
  int16_t start = 0;
  Dir dir[kKept];
  // The same two parts, twice a spoke (its inner point and its ring point),
  // for the points' vector loop.
  int32_t s2[2 * kKept], c2[2 * kKept];
  static Dir Of(const CGlow* g, uint32_t j) {
    const MathTrigTable& trig = Math_TrigTable();
    const int32_t angle =
        j == g->mSpokes - 1 ? g->mStartAngle : g->mStartAngle + static_cast<int32_t>(j + 1) * g->mAngleStep;
    return Dir{trig.cos[angle & 4095], (int64_t(trig.sin[angle & 4095]) * 400) >> 8};
  }
};
GlowDirs g_glowDirs;

const GlowDirs& DirsOf(const CGlow* g) {
  GlowDirs& d = g_glowDirs;
  if (g->mSpokes <= GlowDirs::kKept && (d.spokes != g->mSpokes || d.step != g->mAngleStep || d.start != g->mStartAngle)) {
    for (uint32_t j = 0; j < g->mSpokes; ++j) {
      d.dir[j] = GlowDirs::Of(g, j);
      d.s2[2 * j] = d.s2[2 * j + 1] = static_cast<int32_t>(d.dir[j].s);
      d.c2[2 * j] = d.c2[2 * j + 1] = static_cast<int32_t>(d.dir[j].c);
    }
    d.spokes = g->mSpokes;
    d.step = g->mAngleStep;
    d.start = g->mStartAngle;
  }
  return d;
}

// The most rings whose column of points a glow keeps.
constexpr uint32_t kGlowColumn = 16;

// The common glow: one ring, solid, at most GlowDirs::kKept spokes, a
// depth past 1, its packets in the checked area. Its points are worked
// out first, then each drawn spoke's triangle and quad written straight
// after each other; the links run along them.
struct OneRingGlow {
  uint32_t n, spokeMask, f, centreColour, centre;
  int32_t cx, cy, maxX, maxY;
  uint64_t byDepth;  // a FixedDivisor's multiplier, never 0 here
  const GlowSpoke* inner;
  const GlowSpoke* ring;
  const GlowDirs* dirs;
};

// A glow's points from their scaled radii rs, where every rs is below 2^18:
// rs * S and rs * C (|S| <= 6400, |C| <= 4096) then fit 32 bits, and so the
// sums, the same as the wide ones.
ZV_WIDE_CLONES ZV_VECTOR_LOOP void GlowPoints(const uint32_t* __restrict rs, const int32_t* __restrict s,
                                              const int32_t* __restrict c, uint32_t count, int32_t cx, int32_t cy,
                                              int32_t maxX, int32_t maxY, uint32_t* __restrict out) {
  for (uint32_t i = 0; i < count; ++i) {
    int32_t x = cx + ((static_cast<int32_t>(rs[i]) * s[i]) >> 12);
    int32_t y = cy - ((static_cast<int32_t>(rs[i]) * c[i]) >> 12);
    x = x < -100 ? -100 : (x > maxX ? maxX : x);
    y = y < -100 ? -100 : (y > maxY ? maxY : y);
    out[i] = (static_cast<uint32_t>(x) & 0xFFFFu) | static_cast<uint32_t>(y) << 16;
  }
}

[[gnu::noinline]] void DrawOneRingGlow(const OneRingGlow& g, SlotRun& e) {
  uint32_t pts[2 * GlowDirs::kKept], rs[2 * GlowDirs::kKept];
  const uint64_t mul = g.byDepth;
  const uint32_t n = g.n;
  auto scaled = [mul](int32_t r) {
    return static_cast<uint32_t>((static_cast<unsigned __int128>(mul) * (static_cast<uint32_t>(r) * 400u)) >> 64);
  };
  uint32_t all = 0;
  for (uint32_t j = 0; j < n; ++j) {
    const int32_t r = g.inner[j].radius;
    rs[2 * j] = scaled(r);
    rs[2 * j + 1] = scaled(r + g.ring[j].radius);
    all |= rs[2 * j] | rs[2 * j + 1];
  }
  if (all < (1u << 18)) {
    GlowPoints(rs, g.dirs->s2, g.dirs->c2, 2 * n, g.cx, g.cy, g.maxX, g.maxY, pts);
  } else {
    const int64_t cx = g.cx, cy = g.cy, maxX = g.maxX, maxY = g.maxY;
    for (uint32_t i = 0; i < 2 * n; ++i) {
      const Dir& d = g.dirs->dir[i / 2];
      const int64_t x = cx + ((static_cast<int64_t>(rs[i]) * d.s) >> 12);
      const int64_t y = cy - ((static_cast<int64_t>(rs[i]) * d.c) >> 12);
      pts[i] = Pack(static_cast<int32_t>(x < -100 ? -100 : (x > maxX ? maxX : x)),
                    static_cast<int32_t>(y < -100 ? -100 : (y > maxY ? maxY : y)));
    }
  }
  uint8_t* cur = e.cur;
  uint32_t head = e.head;
  uint32_t at = e.areaOffset + static_cast<uint32_t>(cur - e.areaBase);
  const float depth = e.depth;
  const uint32_t f = g.f, centreColour = g.centreColour, centre = g.centre, mask = g.spokeMask;
  uint32_t belowPrev = pts[2 * (n - 1)], ringPrev = pts[2 * (n - 1) + 1];
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t belowThis = pts[2 * j], ringThis = pts[2 * j + 1];
    if (j < 32 && ((mask >> j) & 1)) {
      const uint32_t under = ScaleColour(g.inner[j].colour, f);
      const uint32_t colour = ScaleColour(g.ring[j].colour, f);
      uint8_t* t = cur;
      Put(t, 0, head);
      Put(t, 1, centreColour);
      Put(t, 2, centre);
      Put(t, 3, under);
      Put(t, 4, belowPrev);
      Put(t, 5, under);
      Put(t, 6, belowThis);
      PutF(t, 7, depth);
      uint8_t* q = cur + 32;
      Put(q, 0, at);
      Put(q, 1, colour);
      Put(q, 2, ringPrev);
      Put(q, 3, colour);
      Put(q, 4, ringThis);
      Put(q, 5, under);
      Put(q, 6, belowPrev);
      Put(q, 7, under);
      Put(q, 8, belowThis);
      PutF(q, 9, depth);
      head = at + 32;
      at += 72;
      cur += 72;
    }
    belowPrev = belowThis;
    ringPrev = ringThis;
  }
  e.cur = cur;
  e.head = head;
}

bool DrawGlow(CGlow* g, Points<1> at) {
  const uint32_t screen = at.Screen(0);
  const int32_t vx = at.ViewX(0), vy = at.ViewY(0);
  const int32_t z = at.Depth(0);
  uint8_t* mode = Take(16);
  if (mode == nullptr) return false;
  GlowMode(mode);
  if (!(z > 0 && z < 20001)) return true;
  const uint32_t f = z < 700 ? static_cast<uint32_t>(z * 255 / 700 + 1) : 0;
  int32_t cx, cy;
  if (z < V.halfProj) {
    cx = Clamp(V.centreX + int64_t(V.proj) * vx / z, -1024, 1023);
    cy = Clamp(V.centreY + int64_t(V.proj) * vy / z, -1024, 1023);
  } else {
    cx = ScreenX(screen);
    cy = ScreenY(screen);
  }
  if (cx == -1024 || cx == 1023 || cy == -1024 || cy == 1023) return true;
  const uint32_t slot = SlotOf(z);
  const uint32_t centre = Pack(cx, cy);
  const int32_t maxX = static_cast<int32_t>(ScreenWidth) + 100, maxY = static_cast<int32_t>(ScreenHeight) + 100;
  const GlowDirs& dirs = DirsOf(g);
  const FixedDivisor byDepth(static_cast<uint32_t>(z));
  auto point = [&](int32_t r, const Dir& d) {
    const uint32_t rs = byDepth(static_cast<uint32_t>(r) * 400u);
    const int32_t x = Clamp(cx + ((int64_t(rs) * d.s) >> 12), -100, maxX);
    const int32_t y = Clamp(cy - ((int64_t(rs) * d.c) >> 12), -100, maxY);
    return Pack(x, y);
  };
  const uint32_t n = g->mSpokes, m = g->mRingCount;
  auto dirOf = [&](uint32_t j) { return n <= GlowDirs::kKept ? dirs.dir[j] : GlowDirs::Of(g, j); };
  // Columns of points (inner, then each ring) of the previous and this
  // spoke; kept when they fit, else each point is worked out where used.
  const bool keep = m < kGlowColumn;
  // Read once: the packets' stores could otherwise be taken to change them.
  const bool hollow = g->mHollow != 0;
  const uint32_t spokeMask = g->mSpokeMask;
  const uint32_t centreColour = ScaleColour(g->mCentreColour, f);
  const GlowSpoke* innerSpokes = g->mInner;
  const GlowSpoke* rings = g->mRings;
  // The packets, through the checked Take and Link, or, where the room for
  // all of them is known, with the cursor and the slot's link kept at hand.
  // ringCount: the ring count, a constant for the common single ring.
  auto packets = [&](auto& e, auto ringCount) __attribute__((always_inline)) -> bool {
    const uint32_t m = ringCount;
    if (RenderMode != 0) e.Add(mode, 2);
    uint32_t cols[2][kGlowColumn + 1];
    uint32_t* prevCol = cols[0];
    uint32_t* thisCol = cols[1];
    auto column = [&](uint32_t* out, uint32_t spoke, const Dir& d) {
      int32_t r = innerSpokes[spoke].radius;
      out[0] = point(r, d);
      for (uint32_t k = 0; k < m; ++k) {
        r += rings[k * n + spoke].radius;
        out[k + 1] = point(r, d);
      }
    };
    Dir dPrev = n ? dirOf(n - 1) : Dir{0, 0};
    if (keep && n) column(prevCol, n - 1, dPrev);
    for (uint32_t j = 0; j < n; ++j) {
      const Dir dThis = dirOf(j);
      const Dir aPrev = dPrev, aThis = dThis;
      dPrev = dThis;
      const uint32_t pj = j == 0 ? n - 1 : j - 1;
      if (keep) column(thisCol, j, dThis);
      const bool drawn = j < 32 && ((spokeMask >> j) & 1);
      if (drawn) {
        int32_t rPrev = innerSpokes[pj].radius, rThis = innerSpokes[j].radius;
        uint32_t belowPrev = keep ? prevCol[0] : point(rPrev, aPrev);
        uint32_t belowThis = keep ? thisCol[0] : point(rThis, aThis);
        const uint32_t inner = innerSpokes[j].colour;
        if (!hollow) {
          uint8_t* t = e.Alloc(32);
          if (t == nullptr) return false;
          Put(t, 1, centreColour);
          Put(t, 2, centre);
          Put(t, 3, ScaleColour(inner, f));
          Put(t, 4, belowPrev);
          Put(t, 5, ScaleColour(inner, f));
          Put(t, 6, belowThis);
          e.Add(t, 7);
        }
        for (uint32_t k = 0; k < m; ++k) {
          uint32_t ringPrev, ringThis;
          if (keep) {
            ringPrev = prevCol[k + 1];
            ringThis = thisCol[k + 1];
          } else {
            rPrev += rings[k * n + pj].radius;
            rThis += rings[k * n + j].radius;
            ringPrev = point(rPrev, aPrev);
            ringThis = point(rThis, aThis);
          }
          const uint32_t colour = rings[k * n + j].colour;
          const uint32_t under = k == 0 ? inner : rings[(k - 1) * n + j].colour;
          uint8_t* q = e.Alloc(40);
          if (q == nullptr) return false;
          Put(q, 1, ScaleColour(colour, f));
          Put(q, 2, ringPrev);
          Put(q, 3, ScaleColour(colour, f));
          Put(q, 4, ringThis);
          Put(q, 5, ScaleColour(under, f));
          Put(q, 6, belowPrev);
          Put(q, 7, ScaleColour(under, f));
          Put(q, 8, belowThis);
          e.Add(q, 9);
          belowPrev = ringPrev;
          belowThis = ringThis;
        }
      }
      if (keep) std::swap(prevCol, thisCol);  // this spoke's column is the next one's previous
    }
    if (RenderMode == 0) e.Add(mode, 2);
    return true;
  };
  const bool fits = keep && V.areaBase != nullptr && mode >= V.areaBase &&
                    uint64_t(n) * ((hollow ? 0u : 32u) + 40u * m) <= static_cast<size_t>(PrimLimit - PrimPtr);
  if (!fits) {
    SlotChecked e{slot};
    return packets(e, m);
  }
  SlotRun e{PrimPtr, V.table[slot].link, DepthWordOf(slot), V.areaBase, V.areaOffset};
  if (m == 1 && !hollow && n != 0 && n <= GlowDirs::kKept && byDepth.m != 0) {
    if (RenderMode != 0) e.Add(mode, 2);
    DrawOneRingGlow(OneRingGlow{n, spokeMask, f, centreColour, centre, cx, cy, maxX, maxY, byDepth.m, innerSpokes,
                                rings, &dirs},
                    e);
    if (RenderMode == 0) e.Add(mode, 2);
  } else if (m == 1) {
    packets(e, std::integral_constant<uint32_t, 1>{});
  } else {
    packets(e, m);
  }
  V.table[slot].link = e.head;
  PrimPtr = e.cur;
  return true;
}

// One segment of a polyline; false when the area is full.
bool DrawSegment(const CVector& a, const LinePoint& b, uint32_t startColour, bool gouraud, uint8_t fixedSlot) {
  int32_t seg[12] = {a.x, a.y, a.z, b.x, b.y, b.z};
  const int32_t key = GeoCop_ProjectSegment(seg, V.camera);
  if (key < 0) return true;
  uint8_t* p = Take(gouraud ? 40 : 36);
  if (p == nullptr) return false;
  BitMode(p);
  uint8_t* s = p + 16;
  if (gouraud) {
    Put(s, 1, startColour);
    Put(s, 2, static_cast<uint32_t>(seg[6]));
    Put(s, 3, b.colour);
    Put(s, 4, static_cast<uint32_t>(seg[7]));
  } else {
    Put(s, 1, b.colour);
    Put(s, 2, static_cast<uint32_t>(seg[6]));
    Put(s, 3, static_cast<uint32_t>(seg[7]));
  }
  Link(s, fixedSlot ? fixedSlot : static_cast<uint32_t>(key), gouraud ? 5 : 4);
  const uint32_t decides = gouraud ? startColour : b.colour;
  if (decides & BIT_SEMI_TRANS) Link(p, fixedSlot, 2);
  return true;
}

bool DrawGPolyLine(CGPolyLine* l) {
  CVector from = l->mStart;
  uint32_t colour = l->mStartColour;
  for (int32_t i = 0; i < l->mCount; ++i) {
    const LinePoint& pt = l->mPoints[i];
    if (!DrawSegment(from, pt, colour, true, l->mFixedSlot)) return false;
    from = CVector{pt.x, pt.y, pt.z};
    colour = pt.colour;
  }
  return true;
}

bool DrawPolyLine(CPolyLine* l) {
  CVector from = l->mStart;
  for (int32_t i = 0; i < l->mCount; ++i) {
    const LinePoint& pt = l->mPoints[i];
    if (!DrawSegment(from, pt, 0, false, l->mFixedSlot)) return false;
    from = CVector{pt.x, pt.y, pt.z};
  }
  return true;
}

// Projected as by the coprocessor's three-point operation; the depth is the
// last point's.
template <class E>
[[gnu::always_inline]] inline bool DrawGlass(E& e, CGlassBit* g, Points<3> at) {
  const int32_t z = at.Depth(2);
  uint8_t* p = e.Alloc(40);
  if (p == nullptr) return false;
  Put(p, 1, 0x22000000u | g->mShownColour[0] | uint32_t(g->mShownColour[1]) << 8 |
                uint32_t(g->mShownColour[2]) << 16);
  for (int k = 0; k < 3; ++k) Put(p, 2 + k, at.Screen(k));
  uint8_t* mode = p + 24;
  BitMode(mode);
  const uint32_t slot = SlotOf(z);
  e.Add(p, slot, 5);
  e.Add(mode, slot, 2);
  return true;
}

template <class E>
[[gnu::always_inline]] inline bool DrawGLine(E& e, CGLine* l, Points<2> at) {
  const uint32_t s0 = at.Screen(0), s1 = at.Screen(1);
  const int32_t z0 = at.Depth(0), z1 = at.Depth(1);
  if (!DepthOk(z0) || !DepthOk(z1)) return true;
  if (!e.Room(40)) return false;
  uint8_t* p = e.Alloc(24);
  uint8_t* mode = e.Alloc(16);
  if (p == nullptr || mode == nullptr) return false;
  Put(p, 1, l->mColour0);
  Put(p, 2, s0);
  Put(p, 3, l->mColour1);
  Put(p, 4, s1);
  const uint32_t slot = SlotOf(z0 < z1 ? z0 : z1);
  e.Add(p, slot, 5);
  // Additive semi-transparency, no texture, for the line drawn next.
  Put(mode, 1, kAdditiveMode);
  Put(mode, 3, 0);
  e.Add(mode, slot, 2);
  return true;
}

template <class E>
[[gnu::always_inline]] inline bool DrawPixel(E& e, CPixel* px, Points<1> at) {
  const uint32_t screen = at.Screen(0);
  const int32_t z = at.Depth(0);
  if (!DepthOk(z)) return true;
  uint8_t* p = e.Alloc(20);
  if (p == nullptr) return false;
  Put(p, 1, px->mTileColour);
  Put(p, 2, screen);
  if ((px->mTileSize & 0xF) == 1)
    Put(p, 3, Pack(static_cast<int32_t>(ScreenWidth >> 9), static_cast<int32_t>(ScreenHeight / 240)));
  else
    Put(p, 3, px->mTileSize);
  e.Add(p, SlotOf(z - px->mDepthBias), 4);
  return true;
}

// ---- Textured kinds ----

// A turned sprite's corners, turned but not yet scaled, for the last angle
// and frame shape drawn: turned sprites mostly share both, and each then
// saves its corners' eight products.
struct FlatTurn {
  bool valid = false;
  int16_t angle = 0;
  uint32_t shape = 0;  // the frame's offsets and size
  int64_t u[4], v[4];  // cos * X - sin * Y and sin * X + cos * Y of each corner
};
FlatTurn g_flatTurn;

inline uint32_t ShapeOf(const BitSequenceFrame* frame) {
  return uint32_t(uint8_t(frame->xOffset)) | uint32_t(uint8_t(frame->yOffset)) << 8 | uint32_t(frame->width) << 16 |
         uint32_t(frame->height) << 24;
}

[[gnu::noinline]] const FlatTurn& TurnAgain(int16_t angle, const BitSequenceFrame* frame) {
  FlatTurn& t = g_flatTurn;
  const int32_t xo = frame->xOffset, yo = frame->yOffset, w = frame->width, h = frame->height;
  const uint32_t shape = ShapeOf(frame);
  const MathTrigTable& trig = *V.trig;
  const int64_t s = trig.sin[angle & 4095], co = trig.cos[angle & 4095];
  const int32_t X[4] = {xo, xo + w, xo, xo + w}, Y[4] = {yo, yo, yo + h, yo + h};
  for (int k = 0; k < 4; ++k) {
    t.u[k] = co * X[k] - s * Y[k];
    t.v[k] = s * X[k] + co * Y[k];
  }
  t.valid = true;
  t.angle = angle;
  t.shape = shape;
  return t;
}

// The kept corners when they are this angle's and shape's, else new ones.
inline const FlatTurn& TurnOf(int16_t angle, const BitSequenceFrame* frame) {
  const FlatTurn& t = g_flatTurn;
  if (t.valid && t.angle == angle && t.shape == ShapeOf(frame)) return t;
  return TurnAgain(angle, frame);
}

template <class E>
[[gnu::always_inline]] inline bool DrawFlat(E& e, CFlatBit* b, Points<1> at) {
  const uint32_t screen = at.Screen(0);
  const int32_t z = at.Depth(0);
  uint8_t* p = e.Alloc(48);
  if (p == nullptr) return false;
  if (!(z > 0 && z >= V.halfProj && z <= V.farZ)) {
    e.GiveBack(p);
    return true;
  }
  const uint32_t q = static_cast<uint32_t>(b->mSize * 128) / static_cast<uint32_t>(z);
  const BitSequenceFrame* frame = b->mFrame;
  const TextureRecord* t = frame ? RecordOf(frame->texture) : nullptr;
  if ((q > 512 && !(b->mFlags & FT4_BIG)) || t == nullptr) {
    e.GiveBack(p);
    return true;
  }
  const uint16_t clut = b->mClut ? b->mClut : t->clut;
  const uint16_t page = static_cast<uint16_t>((t->tpage & ~0x60u) | (b->mSemiMode & 0x60u));
  QuadTexels(p, t, clut, page, q >= 256 || b->mRotation != 0);
  const int32_t x = ScreenX(screen), y = ScreenY(screen);
  const int32_t xo = frame->xOffset, yo = frame->yOffset, w = frame->width, h = frame->height;
  uint32_t c[4];
  if (b->mRotation == 0) {
    const int32_t left = x + ((xo * static_cast<int32_t>(q)) >> 7), top = y + ((yo * static_cast<int32_t>(q)) >> 7);
    int32_t W = (w * static_cast<int32_t>(q)) >> 7, H = (h * static_cast<int32_t>(q)) >> 7;
    if (W < 5) W = 2;
    if (H < 5) H = 1;
    c[0] = Pack(left, top);
    c[1] = Pack(left + W, top);
    c[2] = Pack(left, top + H);
    c[3] = Pack(left + W, top + H);
  } else {
    const FlatTurn& turn = TurnOf(b->mRotation, frame);
    const int64_t sx = (int64_t(q) * (b->mScaleXY & 0xFFFF)) >> 12, sy = (int64_t(q) * (b->mScaleXY >> 16)) >> 12;
    for (int k = 0; k < 4; ++k) {
      const int64_t rx = (turn.u[k] * sx) >> 19;
      const int64_t ry = (turn.v[k] * sy) >> 19;
      c[k] = Pack(static_cast<int32_t>(x + rx), static_cast<int32_t>(y + ry));
    }
  }
  if (b->mFlags & FT4_MIRROR) {
    std::swap(c[0], c[1]);
    std::swap(c[2], c[3]);
  }
  Put(p, 1, b->mColour);
  Put(p, 2, c[0]);
  Put(p, 4, c[1]);
  Put(p, 6, c[2]);
  Put(p, 8, c[3]);
  Put(p, 11, frame->texture);
  e.Add(p, b->mFixedSlot ? b->mFixedSlot : SlotOf(z - b->mDepthBias), 10);
  return true;
}

template <class E>
[[gnu::always_inline]] inline bool DrawQuad(E& e, CQuadBit* b, Points<4> at) {
  if (b->mQuadTexture == nullptr) return true;
  uint8_t* p = e.Alloc(48);
  if (p == nullptr) return false;
  uint32_t c[4];
  int32_t z = INT32_MIN;
  for (int k = 0; k < 4; ++k) {
    const int32_t d = at.Depth(k);
    c[k] = at.Screen(k);
    if (!DepthOk(d)) {
      e.GiveBack(p);
      return true;
    }
    if (d > z) z = d;
  }
  const TextureRecord* t = b->mQuadTexture;
  uint16_t page = t->tpage;
  if (b->mQuadFlags & QUADBIT_SUBTRACTIVE) page = static_cast<uint16_t>((page & ~0x60u) | 0x40u);
  QuadTexels(p, t, t->clut, page, false);
  Put(p, 1, b->mQuadColour);
  Put(p, 2, c[0]);
  Put(p, 4, c[1]);
  Put(p, 6, c[2]);
  Put(p, 8, c[3]);
  Put(p, 11, OffsetOf(t));
  e.Add(p, SlotOf(z - b->mDepthBias), 10);
  return true;
}

template <class E>
[[gnu::always_inline]] inline bool DrawChunk(E& e, CChunkBit* b, Points<4> at) {
  if (!e.Room(192)) return false;
  if (b->mTexture == nullptr) return true;
  uint32_t s[4];
  int32_t z = INT32_MIN;
  for (int k = 0; k < 4; ++k) {
    const int32_t d = at.Depth(k);
    s[k] = at.Screen(k);
    if (!DepthOk(d)) return true;
    if (d > z) z = d;
  }
  const uint32_t slot = SlotOf(z);
  uint8_t* window = nullptr;
  if (b->mTexWindow != 0) {
    uint8_t* restore = e.Alloc(16);
    window = e.Alloc(16);
    if (restore == nullptr || window == nullptr) return false;
    Put(restore, 1, 0xE2000000u);
    Put(restore, 2, 0);
    e.Add(restore, slot, 3);
    Put(window, 1, b->mTexWindow);
    Put(window, 2, 0);
  }
  static constexpr int kFaces[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
  const uint32_t texture = OffsetOf(b->mTexture);
  for (int f = 0; f < 4; ++f) {
    // The coprocessor's normal clip of the face's three screen points.
    const uint32_t x0 = uint32_t(ScreenX(s[kFaces[f][0]])), y0 = uint32_t(ScreenY(s[kFaces[f][0]]));
    const uint32_t x1 = uint32_t(ScreenX(s[kFaces[f][1]])), y1 = uint32_t(ScreenY(s[kFaces[f][1]]));
    const uint32_t x2 = uint32_t(ScreenX(s[kFaces[f][2]])), y2 = uint32_t(ScreenY(s[kFaces[f][2]]));
    if (static_cast<int32_t>(x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1)) > 0) continue;
    uint8_t* p = e.Alloc(40);
    if (p == nullptr) return false;
    Put(p, 1, b->mFaceColour[f] | 0x24000000u);
    Put(p, 2, s[kFaces[f][0]]);
    Put(p, 3, b->mUV0);
    Put(p, 4, s[kFaces[f][1]]);
    Put(p, 5, b->mUV1);
    Put(p, 6, s[kFaces[f][2]]);
    Put(p, 7, b->mUV2);
    Put(p, 9, texture);
    e.Add(p, slot, 8);
  }
  if (window != nullptr) e.Add(window, slot, 3);
  return true;
}

// Side points are kept as the packed screen words they are drawn as.
struct RibbonWalk {
  bool restart = false;
  uint32_t b = 0;   // screen point of the last drawn B end
  uint32_t b1 = 0;  // its side points
  uint32_t b2 = 0;
  uint32_t first1 = 0;  // the ribbon's first side points
  uint32_t first2 = 0;
};

// a / b (b > 0) truncated towards zero, in 32 bits when a fits: the wide
// division costs several times as much.
inline int64_t Quotient(int64_t a, int64_t b) {
  if (a >= INT32_MIN && a <= INT32_MAX && b <= INT32_MAX) return static_cast<int32_t>(a) / static_cast<int32_t>(b);
  return a / b;
}

// Math_SqrtInt's value, inline.
inline int64_t SqrtInt(int32_t x) {
  return x <= 0 ? 0 : static_cast<int32_t>(std::sqrt(static_cast<double>(static_cast<float>(x))));
}

int32_t HalfWidth(const CLinked2EndedBit* s, int32_t z) {
  const uint32_t h = (static_cast<uint32_t>(s->mSize * s->mFrame->width) / static_cast<uint32_t>(z)) >> 1;
  return h < 2 ? 2 : static_cast<int32_t>(h);
}

// Points: the A end of a first segment, then the B end. A segment after a
// restart projects its A end here.
template <class E>
[[gnu::always_inline]] inline bool DrawSegment(E& e, CLinked2EndedBit* s, RibbonWalk& w, Points<2> at) {
  const int bAt = (s->mFlags & FT4_FIRST_SEGMENT) ? 1 : 0;
  const BitSequenceFrame* frame = s->mFrame;
  const TextureRecord* t = frame ? RecordOf(frame->texture) : nullptr;
  if (t == nullptr) {
    w.restart = true;
    return true;
  }
  const bool fresh = (s->mFlags & FT4_FIRST_SEGMENT) || w.restart;
  uint32_t a;
  int32_t hA = 0;
  if (fresh) {
    int32_t zA;
    if (bAt == 1) {
      a = at.Screen(0);
      zA = at.Depth(0);
    } else {
      int16_t x, y, z;
      EyeRelative(s->mEndA, 12, &x, &y, &z);
      const GeoCopPoint g = GeoCop_ProjectPoint(x, y, z);
      a = g.screen;
      zA = g.accum[2];
    }
    if (!DepthOkDivides(zA)) {
      w.restart = true;
      return true;
    }
    hA = HalfWidth(s, zA);
  } else {
    a = w.b;
  }
  uint8_t* p = e.Alloc(48);
  if (p == nullptr) return false;
  const uint32_t b = at.Screen(bAt);
  const int32_t zB = at.Depth(bAt);
  if (!DepthOkDivides(zB)) {
    w.restart = true;
    e.GiveBack(p);
    return true;
  }
  const Prepared& ready = at.Ready();
  const bool pre = ready.valid && ready.a == a;  // the same ends: the same length and offsets
  const int64_t ax = ScreenX(a), ay = ScreenY(a), bx = ScreenX(b), by = ScreenY(b);
  const int64_t dx = bx - ax, dy = by - ay;
  const int64_t L = pre ? ready.len : SqrtInt(static_cast<int32_t>(dx * dx + dy * dy));
  if (L == 0) {
    w.restart = true;
    e.GiveBack(p);
    return true;
  }
  uint32_t a1, a2, b1, b2;
  // Side offsets (dy, -dx) * h / L; the two sides differ in sign only, as the
  // divisions truncate towards zero.
  auto side = [&](int64_t h, int64_t* ox, int64_t* oy) {
    *ox = Quotient(dy * h, L);
    *oy = Quotient(dx * h, L);
  };
  int64_t ox, oy;
  if (fresh) {
    side(hA, &ox, &oy);
    a1 = Pack(static_cast<int32_t>(ax + ox), static_cast<int32_t>(ay - oy));
    a2 = Pack(static_cast<int32_t>(ax - ox), static_cast<int32_t>(ay + oy));
    if (s->mFlags & FT4_FIRST_SEGMENT) {
      w.first1 = a1;
      w.first2 = a2;
    }
  } else {
    a1 = w.b1;
    a2 = w.b2;
  }
  if (s->mFlags & FT4_CLOSING_SEGMENT) {
    b1 = w.first1;
    b2 = w.first2;
  } else {
    if (pre) {
      ox = ready.ox;
      oy = ready.oy;
    } else {
      side(HalfWidth(s, zB), &ox, &oy);
    }
    b1 = Pack(static_cast<int32_t>(bx + ox), static_cast<int32_t>(by - oy));
    b2 = Pack(static_cast<int32_t>(bx - ox), static_cast<int32_t>(by + oy));
  }
  uint32_t order[4];
  switch (s->mFlags & 3) {
    case 0: order[0] = a1, order[1] = b1, order[2] = a2, order[3] = b2; break;
    case 1: order[0] = a2, order[1] = b2, order[2] = a1, order[3] = b1; break;
    case 2: order[0] = b2, order[1] = b1, order[2] = a2, order[3] = a1; break;
    default: order[0] = b1, order[1] = b2, order[2] = a1, order[3] = a2; break;
  }
  QuadTexels(p, t, t->clut, t->tpage, true);
  Put(p, 1, s->mColour);
  for (int k = 0; k < 4; ++k) Put(p, 2 + 2 * k, order[k]);
  Put(p, 11, frame->texture);
  e.Add(p, SlotOf(zB - s->mDepthBias), 10);
  w.restart = false;
  w.b = b;
  w.b1 = b1;
  w.b2 = b2;
  return true;
}

// Each segment's length and B side offsets worked out ahead, from the A end
// it takes when the segment before it was drawn: a first segment's own A
// end, else the B end placed just before its own (the segment before's).
// The drawing uses them when its A end is that one.
void PrepareSegments(Batch<2>& b, int n) {
  for (int i = 0; i < n; ++i) {
    Prepared& r = b.prepared[i];
    r.valid = false;
    const auto* s = static_cast<const CLinked2EndedBit*>(b.bit[i]);
    const bool first = (s->mFlags & FT4_FIRST_SEGMENT) != 0;
    const int at = b.base[i];
    if (!first && i == 0) continue;
    const uint32_t a = first ? b.screen[at] : b.screen[at - 1];
    const int bAt = first ? at + 1 : at;
    const int32_t zB = b.a2[bAt];
    if (s->mFrame == nullptr || !DepthOkDivides(zB)) continue;
    const uint32_t bs = b.screen[bAt];
    const int64_t dx = int64_t(ScreenX(bs)) - ScreenX(a), dy = int64_t(ScreenY(bs)) - ScreenY(a);
    const int64_t L = SqrtInt(static_cast<int32_t>(dx * dx + dy * dy));
    if (L == 0) continue;
    const int64_t h = HalfWidth(s, zB);
    r = Prepared{true, a, L, Quotient(dy * h, L), Quotient(dx * h, L)};
  }
}

constexpr auto Unprepared = [](auto&, int) {};

bool Begin() {
  const M3dRenderStateRecord& S = M3dRenderState;
  if (S.camera == nullptr || S.viewport == nullptr || S.entry == nullptr) return false;
  V.table = S.entry;
  V.mainTable = pDoubleBuffer != nullptr && S.entry == pDoubleBuffer->orderingTable;
  V.nearDepth = static_cast<float>(S.viewport->near);
  V.nearZ = S.viewport->near;
  V.farZ = S.viewport->far;
  V.proj = S.viewport->projDistance;
  V.halfProj = V.proj / 2;
  V.centreX = static_cast<int16_t>(S.viewport->centreX);
  V.centreY = static_cast<int16_t>(S.viewport->centreY);
  V.camera[0] = 0;
  for (int k = 0; k < 3; ++k) {
    V.eye[k] = S.camera->position[k];
    V.camera[k + 1] = V.eye[k];
  }
  // The rotation the models of this view are drawn with; no translation:
  // points are given relative to the eye.
  if (!V.mainTable) BuildDepthWords();
  g_record = RecordCache{};
  g_texels = TexelWords{};
  // Every packet is taken between PrimPtr and PrimLimit (special displays
  // that draw otherwise link their own).
  V.areaBase = nullptr;
  if (PrimPtr != nullptr && PrimLimit != nullptr && PrimLimit >= PrimPtr &&
      GameMem_Contains(PrimPtr, static_cast<size_t>(PrimLimit - PrimPtr))) {
    V.areaBase = PrimPtr;
    V.areaOffset = GameMem_Offset(PrimPtr);
  }
  V.trig = &Math_TrigTable();
  std::memcpy(R.rotMatrix, S.camera->scaledView, sizeof R.rotMatrix);
  R.translation[0] = R.translation[1] = R.translation[2] = 0;
  return true;
}

template <class T, class F>
bool Walk(CBit* head, F draw) {
  for (CBit* bit = head; bit != nullptr; bit = bit->mNext) {
    if (!draw(static_cast<T*>(bit))) return false;
  }
  return true;
}

}  // namespace

float Bit_DepthWord(uint32_t slot) {
  if (!V.mainTable) BuildDepthWords();
  return DepthWordOf(slot);
}

void Bit_RenderAll() {
  if (!Begin()) return;
  if (!Walk<CSpecialDisplay>(SpecialDisplayList, [](CSpecialDisplay* b) {
        b->Draw();
        return true;
      }))
    return;
  constexpr int32_t kOnePoint = -1024, kThreePoint = -1023;  // the operations' screen limits
  if (!WalkProjected<CGlow, 1, 0>(
          GlowList, kOnePoint, kFixedPoints, [](CGlow* g, int i, Batch<1>& b) { return Place(b, i, g->mPos); },
          [](auto&, CGlow* g, Points<1> at) { return DrawGlow(g, at); }, Unprepared))
    return;
  if (!Walk<CGPolyLine>(GPolyLineList, DrawGPolyLine)) return;
  if (!Walk<CPolyLine>(PolyLineList, DrawPolyLine)) return;
  if (!WalkProjected<CFlatBit, 1, 48>(
          FlatBitList, kOnePoint, kFixedPoints, [](CFlatBit* f, int i, Batch<1>& b) { return Place(b, i, f->mPos); },
          [](auto& e, CFlatBit* f, Points<1> at) { return DrawFlat(e, f, at); }, Unprepared))
    return;
  if (!WalkProjected<CGlassBit, 3, 40>(
          GlassBitList, kThreePoint, kFixedPoints,
          [](CGlassBit* g, int i, Batch<3>& b) {
            for (int k = 0; k < 3; ++k) Place(b, i + k, g->mCorner[k]);
            return 3;
          },
          [](auto& e, CGlassBit* g, Points<3> at) { return DrawGlass(e, g, at); }, Unprepared))
    return;
  if (!WalkProjected<CGLine, 2, 40>(
          GLineList, kOnePoint, kFixedPoints,
          [](CGLine* l, int i, Batch<2>& b) {
            Place(b, i, l->mEnd0);
            return 1 + Place(b, i + 1, l->mEnd1);
          },
          [](auto& e, CGLine* l, Points<2> at) { return DrawGLine(e, l, at); }, Unprepared))
    return;
  if (!WalkProjected<CQuadBit, 4, 48>(
          QuadBitList, kOnePoint, kFixedPoints,
          [](CQuadBit* q, int i, Batch<4>& b) {
            Place(b, i, q->mPos);
            Place(b, i + 1, q->mCorner1);
            Place(b, i + 2, q->mCorner2);
            return 3 + Place(b, i + 3, q->mCorner3);
          },
          [](auto& e, CQuadBit* q, Points<4> at) { return DrawQuad(e, q, at); }, Unprepared))
    return;
  if (!WalkProjected<CChunkBit, 4, 192>(
          ChunkBitList, kOnePoint, kWholePoints,
          [](CChunkBit* c, int i, Batch<4>& b) {
            for (int k = 0; k < 4; ++k) Place(b, i + k, c->mCorners[k]);
            return 4;
          },
          [](auto& e, CChunkBit* c, Points<4> at) { return DrawChunk(e, c, at); }, Unprepared))
    return;
  if (!WalkProjected<CPixel, 1, 20>(
          PixelList, kOnePoint, kFixedPoints, [](CPixel* px, int i, Batch<1>& b) { return Place(b, i, px->mPos); },
          [](auto& e, CPixel* px, Points<1> at) { return DrawPixel(e, px, at); }, Unprepared))
    return;
  RibbonWalk ribbon;
  WalkProjected<CLinked2EndedBit, 2, 48>(
      Linked2EndedBitList, kOnePoint, kFixedPoints,
      [](CLinked2EndedBit* s, int i, Batch<2>& b) {
        // The A end of a later segment is the B end drawn before it.
        if (!(s->mFlags & FT4_FIRST_SEGMENT)) return Place(b, i, s->mEndB);
        Place(b, i, s->mEndA);
        return 1 + Place(b, i + 1, s->mEndB);
      },
      [&ribbon](auto& e, CLinked2EndedBit* s, Points<2> at) { return DrawSegment(e, s, ribbon, at); },
      PrepareSegments);
}

int32_t Bit_WorldToScreen(const CVector& pos, uint32_t* out) {
  if (!Begin()) return 0;
  // Through the register file: callers may read its results.
  R.vector0.x = static_cast<int16_t>((pos.x >> 12) - V.eye[0]);
  R.vector0.y = static_cast<int16_t>((pos.y >> 12) - V.eye[1]);
  R.vector0.z = static_cast<int16_t>((pos.z >> 12) - V.eye[2]);
  GeoCop_RotTransPers();
  if (out) *out = GeoCop_ScreenWord(2);
  return R.accum3;
}
