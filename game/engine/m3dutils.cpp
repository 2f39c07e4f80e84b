// Key-step interpolation, hook points, part angles and the geometry helpers
// that game code uses with animated models.
#include "game/engine/m3dutils.h"

#include <algorithm>
#include <cstring>

#include "game/engine/decomp.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "pc/matrix.h"

// Places animated parts in the world from the tables in SpoolRegions, and measures how near two
// segments pass. FrameWord yields the key step; with one set, M3dUtils_TweenParts blends two
// stored keys into TweenBuffer. M3dUtils_PartTransform chooses between that blend, the matrices
// M3dUtils_CalcPartMatrices left on the object and the stored pose; hook and angle helpers combine
// its choice with mObjectMatrix, which must be current by then. ITEM_TWEENED objects need
// M3dUtils_AllocTweenBuffer, then M3dUtils_CalcPartMatrices, before their parts are read. Much of
// the arithmetic shares one register file, R, so results there last until the next helper runs.
CompactTransform TweenBuffer[TWEEN_BUFFER_PARTS];

namespace {

GeoCopRegisterFile& R = GeoCopRegisters;

inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline int16_t S16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
inline uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void SetU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

SpoolRegion* RegionOf(const CSuper* super) {
  return super != nullptr && super->mRegion < MAXPSXS ? &SpoolRegions[super->mRegion] : nullptr;
}

// The current animation's frame word, or 0 when there is none.
uint32_t FrameWord(const CSuper* super) {
  const SpoolRegion* r = RegionOf(super);
  if (r == nullptr || r->animations == nullptr) return 0;
  // The table is a u32 count followed by 8-byte pairs of key offset and frame word. The stored
  // count is capped by what the chunk can hold: 100 bytes leave room for (100 - 4) / 8 = 12 pairs,
  // whatever the count says.
  const uint32_t bytes = Decomp_AnimChunkBytes(*r);
  if (bytes < 4) return 0;
  const uint32_t count = std::min(U32(r->animations), (bytes - 4) / 8);
  if (super->mAnim >= count) return 0;
  return U32(r->animations + 8 + 8 * super->mAnim);
}

int32_t Pos(const CItem* item, int k) { return k == 0 ? item->mPos.x : (k == 1 ? item->mPos.y : item->mPos.z); }

void SetToPosition(int32_t* out, const CItem* item) {
  for (int k = 0; k < 3; k++) out[k] = Pos(item, k);
}

// The point one sixteenth of the way from the object to the hook's world point.
void HookToWorld(int32_t* out, CSuper* super, const HookPoint& hook, const CompactTransform* part) {
  // Leaves the world point in R.accum1 to R.accum3, which are copied out at once because the
  // registers are shared.
  const int16_t point[3] = {hook.x, hook.y, hook.z};
  GeoCop_RotateAndLightVertex(point, part, &super->mObjectMatrix);
  const int32_t a[3] = {R.accum1, R.accum2, R.accum3};
  for (int k = 0; k < 3; k++) {
    const int32_t p = Pos(super, k);
    // The shift and subtraction run unsigned so that they wrap instead of overflowing; the cast
    // back makes the >> 4 keep the sign. With the object at 160 << 12 and the accumulator at 320,
    // d is 160 << 12 and the result is 170 << 12.
    const int32_t d = static_cast<int32_t>((static_cast<uint32_t>(a[k]) << 12) - static_cast<uint32_t>(p));
    out[k] = static_cast<int32_t>(static_cast<uint32_t>(p) + static_cast<uint32_t>(d >> 4));
  }
}

// m = m x b, column by column through the coprocessor.
void MultiplyColumns(int16_t (*m)[3], const int16_t (*b)[3]) {
  // The left matrix goes into the registers once. Each pass then loads a column of b into the
  // result registers, which the call replaces with the product column. R.rotMatrix still holds the
  // old m afterwards.
  std::memcpy(R.rotMatrix, m, sizeof R.rotMatrix);
  int16_t out[3][3];
  for (int c = 0; c < 3; c++) {
    R.result1 = b[0][c];
    R.result2 = b[1][c];
    R.result3 = b[2][c];
    GeoCop_RotTimesResults();
    out[0][c] = R.result1;
    out[1][c] = R.result2;
    out[2][c] = R.result3;
  }
  std::memcpy(m, out, sizeof out);
}

// 26754 is the largest magnitude whose three squares still sum inside a signed 32-bit value: 3 *
// 26754 * 26754 = 2147329548, while 26755 would pass 2147483647. SquareSum and Dot rely on their
// inputs being halved until they meet it.
bool OutsideBound(const int32_t* v) {
  for (int k = 0; k < 3; k++) {
    if (v[k] < -26754 || v[k] > 26754) return true;
  }
  return false;
}

// Cross product a x b in 32 bits (the coprocessor's outer product, unshifted).
void Cross(const int32_t* a, const int32_t* b, int32_t* out) {
  // The outer product takes its first vector from the diagonal of rotMatrix, so a matrix loaded
  // there earlier is lost. Components are cut to 16 bits on the way in.
  R.rotMatrix[0][0] = static_cast<int16_t>(a[0]);
  R.rotMatrix[1][1] = static_cast<int16_t>(a[1]);
  R.rotMatrix[2][2] = static_cast<int16_t>(a[2]);
  R.result1 = static_cast<int16_t>(b[0]);
  R.result2 = static_cast<int16_t>(b[1]);
  R.result3 = static_cast<int16_t>(b[2]);
  GeoCop_OuterProductNoShift();
  out[0] = R.accum1;
  out[1] = R.accum2;
  out[2] = R.accum3;
}

int32_t Dot(const int32_t* a, const int32_t* b) {
  uint32_t s = 0;
  for (int k = 0; k < 3; k++) s += static_cast<uint32_t>(static_cast<int16_t>(a[k]) * static_cast<int16_t>(b[k]));
  return static_cast<int32_t>(s);
}

int32_t SquareSum(const int32_t* v) {
  R.result1 = static_cast<int16_t>(v[0]);
  R.result2 = static_cast<int16_t>(v[1]);
  R.result3 = static_cast<int16_t>(v[2]);
  GeoCop_SquareResults();
  return static_cast<int32_t>(static_cast<uint32_t>(R.accum1) + static_cast<uint32_t>(R.accum2) +
                              static_cast<uint32_t>(R.accum3));
}

// One segment's parameter (4.12) and closest point.
void ClosestOnSegment(const int32_t* nv, int32_t nn, int32_t k, const int32_t* other, const int32_t* r,
                      const int32_t* base, const int32_t* dir, const int32_t* e0, const int32_t* e1, int32_t* p,
                      int32_t* t) {
  int32_t c[3];
  // The parameter is n . (other x r) / (n . n), where n is the cross product of the two
  // directions. nv was already halved k times, so c is shifted by the same k to keep numerator and
  // denominator on one scale.
  Cross(other, r, c);
  for (int i = 0; i < 3; i++) c[i] >>= k;
  int32_t j = 0;
  // If c is still too large for Dot it is halved j more times. nv then drops j bits as well, which
  // shrinks the numerator by 2j bits in total, and nn is shifted by 2j to match.
  while (OutsideBound(c)) {
    for (int i = 0; i < 3; i++) c[i] >>= 1;
    j++;
  }
  int32_t n[3];
  for (int i = 0; i < 3; i++) n[i] = nv[i] >> j;
  const int32_t num = Dot(n, c);
  // j can reach 17 for a component near the 32-bit limit, and a shift by 34 would be undefined,
  // hence the explicit 0. A zero denominator, as with parallel segments, fails num < den, so a
  // numerator of 0 ends in the last branch with t = 4096 and the end point e1.
  const int32_t den = 2 * j < 31 ? nn >> (2 * j) : 0;
  if (num < 0) {
    *t = 0;
    std::memcpy(p, e0, 3 * sizeof(int32_t));
  } else if (num < den) {
    // Wide enough that num << 12 would leave 32 bits.
    *t = den >= 0x100000 ? num / (den >> 12) : static_cast<int32_t>((int64_t(num) << 12) / den);
    // An inner point is rebuilt from whole units, so its low 12 bits are zero, whereas the end
    // points are copied exactly. Base 100, direction 50 and t = 2048 give 100 + 25, stored as 125
    // << 12.
    for (int i = 0; i < 3; i++) {
      const int32_t s = static_cast<int32_t>((int64_t(static_cast<int16_t>(dir[i])) * *t) >> 12);
      p[i] = static_cast<int32_t>(static_cast<uint32_t>(base[i] + s) << 12);
    }
  } else {
    *t = 4096;
    std::memcpy(p, e1, 3 * sizeof(int32_t));
  }
}

}  // namespace

bool M3dUtils_TweenParts(int32_t rows, int32_t n, const uint8_t* table, CSuper* super, int32_t first,
                         int32_t partsPerKey) {
  SpoolRegion* r = RegionOf(super);
  if (r == nullptr || table == nullptr || table != r->animations || n <= 0 || rows < 0 || first < 0) return false;
  // Counted in rows, four to a transform: three of rotation and one of translation. The buffer
  // therefore takes 120 rows, and a part index of 30 or more is refused here.
  if (int64_t(first) * 4 + rows > int64_t(TWEEN_BUFFER_PARTS) * 4) {
    ZV_ASSERT(false, "Too many parts for TweenBuffer");
    return false;
  }
  const uint32_t bytes = Decomp_AnimChunkBytes(*r);
  const uint32_t count = bytes >= 4 ? std::min(U32(table), (bytes - 4) / 8) : 0;
  if (super->mAnim >= count) return false;
  const uint32_t offset = U32(table + 4 + 8 * super->mAnim);
  const int64_t F = U32(table + 8 + 8 * super->mAnim) & ANIM_FRAMES_MASK;

  const int64_t frame = uint16_t(super->mFrame);
  // Keys are stored every n frames, so base is the frame of the key at or before the current one.
  // With n = 4 and frame 6, rem is 2, base is 4, next is 8 and t is 2048, halfway in 4.12.
  const int64_t rem = frame % n;
  const int64_t base = frame - rem;
  const int64_t next = base + n;
  int64_t from, to, t;
  if (next < F) {
    from = base;
    to = next;
    t = (rem * 4096) / n;
  } else if (super->mAnimMode == ANIM_LOOP) {
    // Past the last key a loop blends back to frame 0 over the frames that remain. With 10 frames,
    // n = 4 and frame 9, base is 8 and t is 1 * 4096 / 2 = 2048. The test on F - base avoids
    // dividing by zero or a negative span.
    from = base;
    to = 0;
    t = F - base > 0 ? (rem * 4096) / (F - base) : 0;
  } else {
    // Without looping there is no later key, so the last two are extended beyond the second. In
    // the same example from is 4, to is 8 and t is 5 * 4096 / 4 = 5120, a quarter past the key.
    // With just the key at frame 0, t stays 0 and that key is copied.
    from = std::max<int64_t>(base - n, 0);
    to = base;
    t = base == 0 ? 0 : ((frame - from) * 4096) / (base - from);
  }

  // Each key holds partsPerKey transforms; rows are read from entry `first`.
  auto keyAt = [&](int64_t g) { return int64_t(offset) + (g * partsPerKey / n) * 24 + int64_t(first) * 24; };
  const int64_t a = keyAt(from), b = keyAt(to);
  const int64_t need = int64_t(rows) * 6;
  // Both keys must fit in the chunk even when t is 0 and the second is not read. Nothing has been
  // written to TweenBuffer yet, so a refusal leaves its old contents.
  if ((offset & 1) || a < 0 || b < 0 || a + need > bytes || b + need > bytes) {
    ZV_ASSERT(false, "Key of animation %d frame %d lies outside its chunk", int(super->mAnim), int(super->mFrame));
    return false;
  }
  int16_t* out = &TweenBuffer[0].m[0][0] + ptrdiff_t(first) * 12;
  const int32_t values = rows * 3;
  for (int32_t i = 0; i < values; i++) {
    const int16_t va = S16(table + a + 2 * i);
    if (t == 0) {
      out[i] = va;
      continue;
    }
    const int16_t vb = S16(table + b + 2 * i);
    // The difference wraps to 16 bits before it is scaled, and the product is 64-bit because t may
    // exceed 4096.
    const int16_t diff = static_cast<int16_t>(vb - va);
    out[i] = static_cast<int16_t>(va + ((int64_t(diff) * t) >> 12));
  }
  return true;
}

bool M3dUtils_SetupTweenBuffer(CSuper* super) {
  // The upper half of the frame word is the number of frames skipped between keys, so the spacing
  // passed on is step + 1. A nonzero step also proves that the region exists, which is why r is
  // used below without a test.
  const uint32_t step = FrameWord(super) >> 16;
  if (step == 0) return false;
  const SpoolRegion* r = RegionOf(super);
  const int32_t parts = r->partCount;
  ZV_ASSERT(parts <= TWEEN_BUFFER_PARTS, "Too many parts for TweenBuffer");
  if (parts > TWEEN_BUFFER_PARTS) return false;
  return M3dUtils_TweenParts(4 * parts, static_cast<int32_t>(step) + 1, r->animations, super, 0, parts);
}

const CompactTransform* M3dUtils_PartTransform(CSuper* super, int32_t part) {
  const SpoolRegion* r = RegionOf(super);
  if (r == nullptr || part < 0 || part >= r->partCount) return nullptr;
  // For a flagged object this is whatever M3dUtils_CalcPartMatrices last stored; nothing is
  // computed here.
  if (super->mItemFlags & ITEM_TWEENED) {
    return super->mTweenTransforms != nullptr ? &super->mTweenTransforms[part] : nullptr;
  }
  const uint32_t step = FrameWord(super) >> 16;
  if (step != 0) {
    // Blends this one part's four rows into its own slot. The returned pointer refers to the
    // shared buffer, so callers that go on working take a copy.
    if (!M3dUtils_TweenParts(4, static_cast<int32_t>(step) + 1, r->animations, super, part, r->partCount)) {
      return nullptr;
    }
    return &TweenBuffer[part];
  }
  const CompactTransform* pose = Decomp_GetAnimTransform(super);
  return pose != nullptr ? &pose[part] : nullptr;
}

void M3dUtils_GetHookPos(int32_t* out, CSuper* super, int32_t index) {
  if (out == nullptr || super == nullptr) return;
  // The object's own position is the fallback result: every later early return leaves it in out.
  SetToPosition(out, super);
  const SpoolRegion* r = RegionOf(super);
  if (r == nullptr || r->hookTable == nullptr || index < 0) return;
  HookPoint hook;
  std::memcpy(&hook, static_cast<const uint8_t*>(r->hookTable) + size_t(index) * sizeof(HookPoint), sizeof hook);
  const CompactTransform* part = M3dUtils_PartTransform(super, hook.part);
  if (part == nullptr) return;
  const CompactTransform copy = *part;
  const bool mirrored = super->mMirrorFlags & 2;
  int16_t (*m)[3] = super->mObjectMatrix.m;
  // A mirrored object has the first column of its matrix negated for the one transform. The matrix
  // belongs to the object, so the same negation afterwards restores it, and no return may be
  // placed between the two.
  if (mirrored) {
    for (int k = 0; k < 3; k++) m[k][0] = static_cast<int16_t>(-m[k][0]);
  }
  HookToWorld(out, super, hook, &copy);
  if (mirrored) {
    for (int k = 0; k < 3; k++) m[k][0] = static_cast<int16_t>(-m[k][0]);
  }
}

// Takes the hook from the caller instead of the region's table, and unlike M3dUtils_GetHookPos
// leaves the matrix unmirrored.
void M3dUtils_GetDynamicHookPosition(int32_t* out, CSuper* super, const HookPoint* hook) {
  if (out == nullptr || super == nullptr) return;
  SetToPosition(out, super);
  const SpoolRegion* r = RegionOf(super);
  ZV_ASSERT(r != nullptr && r->modelTable != nullptr, "Tried to get hook position with no model table");
  if (r == nullptr || r->modelTable == nullptr || hook == nullptr) return;
  ZV_ASSERT(hook->part < r->partCount, "Bad part number sent to M3dUtils_GetDynamicHookPosition");
  if (hook->part >= r->partCount) return;
  const CompactTransform* part = M3dUtils_PartTransform(super, hook->part);
  if (part == nullptr) return;
  const CompactTransform copy = *part;
  HookToWorld(out, super, *hook, &copy);
}

void M3dUtils_GetPartAngles(CSuper* super, int32_t part, int16_t* out, const int16_t* reference) {
  if (out == nullptr) return;
  // Zero angles are the answer for every refused request, so they are set before any check.
  out[0] = out[1] = out[2] = 0;
  ZV_ASSERT(super != nullptr, "NULL pSuper sent to M3dUtils_GetPartAngles");
  if (super == nullptr) return;
  ZV_ASSERT(super->mRegion < MAXPSXS, "Bad mRegion in pSuper");
  if (super->mRegion >= MAXPSXS) return;
  const SpoolRegion& r = SpoolRegions[super->mRegion];
  ZV_ASSERT(r.state != SPOOL_STATE_LOADING, "mRegion not usable");
  if (r.state == SPOOL_STATE_LOADING) return;
  ZV_ASSERT(part >= 0 && part < r.partCount, "Bad part number sent to M3dUtils_GetPartAngles");
  if (part < 0 || part >= r.partCount) return;

  int16_t ref[3][3];
  if (reference != nullptr)
    Matrix_FromAnglesB(reference, ref);
  else
    Matrix_Identity(ref);
  const CompactTransform* pt = M3dUtils_PartTransform(super, part);
  if (pt == nullptr) return;
  int16_t partRot[3][3];
  std::memcpy(partRot, pt->m, sizeof partRot);
  int16_t m[3][3];
  std::memcpy(m, super->mObjectMatrix.m, sizeof m);
  // Builds object x part x reference. The order matters because matrix products do not commute; a
  // null reference counts as the identity.
  MultiplyColumns(m, partRot);
  MultiplyColumns(m, ref);
  M3dUtils_MatrixToAngles(out, m);
}

void M3dUtils_PartPointToWorld(int32_t* point, CSuper* super, int32_t part) {
  if (point == nullptr || super == nullptr) return;
  const SpoolRegion* r = RegionOf(super);
  if (r == nullptr || part < 0 || part >= r->partCount) return;
  // The pose comes straight from Decomp_GetAnimTransform, without the choice of sources in
  // M3dUtils_PartTransform. point is both input and output, and stays unchanged on the returns
  // above.
  const CompactTransform* pose = Decomp_GetAnimTransform(super);
  if (pose == nullptr) return;
  GeoCop_LoadRotTrans(&pose[part]);
  R.vector0 = {static_cast<int16_t>(point[0]), static_cast<int16_t>(point[1]), static_cast<int16_t>(point[2]), 0};
  GeoCop_RotTimesV0PlusTrans();
  point[0] = R.accum1;
  point[1] = R.accum2;
  point[2] = R.accum3;
  // The point is now in the object's space. The second pass rotates it with a matrix made from
  // mAngles, not mObjectMatrix, and adds mPos; the coordinates are cut to 16 bits again on entry.
  const int16_t angles[3] = {super->mAngles.x, super->mAngles.y, super->mAngles.z};
  Matrix_FromAnglesB(angles, R.rotMatrix);
  for (int k = 0; k < 3; k++) R.translation[k] = Pos(super, k);
  R.vector0 = {static_cast<int16_t>(point[0]), static_cast<int16_t>(point[1]), static_cast<int16_t>(point[2]), 0};
  GeoCop_RotTimesV0PlusTrans();
  point[0] = R.accum1;
  point[1] = R.accum2;
  point[2] = R.accum3;
}

void M3dUtils_MatrixToAngles(int16_t* out, const int16_t (*m)[3]) {
  const int32_t m02 = m[0][2], m22 = m[2][2];
  // Fits a rotation composed as Y, X, Z: m[1][2] is -sin x, and the other entries used carry a
  // common factor cos x. The root of m02 and m22 squared recovers cos x, and the factor cancels in
  // the two ratios below.
  out[0] = static_cast<int16_t>(Math_Atan2(-m[1][2], Math_SqrtInt(m22 * m22 + m02 * m02)));
  out[1] = static_cast<int16_t>(Math_Atan2(m02, m22));
  out[2] = static_cast<int16_t>(Math_Atan2(m[1][0], m[1][1]));
}

void M3dUtils_NormaliseVector(int32_t* v) {
  if (v == nullptr) return;
  // Halving all three together keeps the direction, and the limit is the one in OutsideBound, so
  // the squares fit in 32 bits.
  while (v[0] >= 26755 || v[0] <= -26755 || v[1] >= 26755 || v[1] <= -26755 || v[2] >= 26755 || v[2] <= -26755) {
    for (int k = 0; k < 3; k++) v[k] >>= 1;
  }
  const int32_t len = Math_SqrtInt(SquareSum(v));
  // The length is 0 only for the zero vector, whose v[2] is already 0. It becomes the unit X axis,
  // 4096 being 1.0.
  if (len == 0) {
    v[0] = 4096;
    v[1] = 0;
    return;
  }
  for (int k = 0; k < 3; k++) v[k] = (v[k] << 12) / len;
}

int32_t M3dUtils_CollideRailLine(const int32_t* a0, const int32_t* a1, const int32_t* b0, const int32_t* b1,
                                 int32_t* p1, int32_t* t1, int32_t* p2, int32_t* t2) {
  int32_t d1[3], d2[3], r[3], ba[3], bb[3];
  for (int k = 0; k < 3; k++) {
    // Positions carry 12 fraction bits. Differences are taken first and then reduced to whole
    // units, small enough for the 16-bit registers as long as the ends lie within that range.
    d1[k] = static_cast<int32_t>(static_cast<uint32_t>(a1[k]) - static_cast<uint32_t>(a0[k])) >> 12;
    d2[k] = static_cast<int32_t>(static_cast<uint32_t>(b1[k]) - static_cast<uint32_t>(b0[k])) >> 12;
    r[k] = static_cast<int32_t>(static_cast<uint32_t>(a0[k]) - static_cast<uint32_t>(b0[k])) >> 12;
    ba[k] = a0[k] >> 12;
    bb[k] = b0[k] >> 12;
  }
  int32_t nv[3];
  Cross(d1, d2, nv);
  int32_t k = 0;
  while (OutsideBound(nv)) {
    for (int i = 0; i < 3; i++) nv[i] >>= 1;
    k++;
  }
  const int32_t nn = SquareSum(nv);
  // Both calls share the normal and its scale k. The first passes d2 to find the point on segment
  // a, the second d1 for the point on segment b. The return value is the distance between them in
  // whole units.
  ClosestOnSegment(nv, nn, k, d2, r, ba, d1, a0, a1, p1, t1);
  ClosestOnSegment(nv, nn, k, d1, r, bb, d2, b0, b1, p2, t2);
  int64_t sum = 0;
  for (int i = 0; i < 3; i++) {
    const int16_t d = static_cast<int16_t>((p1[i] - p2[i]) >> 12);
    sum += int64_t(d) * d;
  }
  // Three full 16-bit squares can pass 31 bits.
  return Math_SqrtInt(static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)));
}

void M3dUtils_SetRegionHooks(CItem* item, void* table) {
  if (item == nullptr || item->mRegion >= MAXPSXS) return;
  // The stored pointer skips the leading word and still refers to the caller's table, which must
  // stay alive while the region uses it. Null removes the hooks.
  SpoolRegions[item->mRegion].hookTable = table != nullptr ? static_cast<uint8_t*>(table) + 4 : nullptr;
}

void M3dUtils_AllocTweenBuffer(CSuper* super, void* list) {
  const SpoolRegion* r = RegionOf(super);
  if (r == nullptr || list == nullptr) return;
  // Releases buffers from an earlier call, so the object's two pointers must be null or live on
  // entry.
  M3dUtils_FreeTweenBuffer(super);
  uint8_t* entries = static_cast<uint8_t*>(list) + 4;
  const uint32_t n = U16(static_cast<uint8_t*>(list) + 2);
  // The list is kept by reference and written to below, so it must be writable and outlive the
  // buffers. The allocations are made with mustSucceed set and do not return on failure, hence no
  // null tests.
  super->mTweenPartList = entries;
  super->mTweenTransforms =
      static_cast<CompactTransform*>(Mem_Alloc(std::max<uint32_t>(r->partCount, 1) * sizeof(CompactTransform), 0, 1));
  super->mTweenPartTable = Mem_Alloc(std::max<uint32_t>(n, 1) * PART_LIST_ENTRY_BYTES, 0, 1);
  std::memset(super->mTweenPartTable, 0, std::max<uint32_t>(n, 1) * PART_LIST_ENTRY_BYTES);
  for (uint32_t i = 0; i < n; i++) {
    uint8_t* e = entries + PART_LIST_ENTRY_BYTES * i;
    // Turns the parent's part number into the index of the first entry for that part; 0xFFFF means
    // the list has none.
    uint16_t parent = 0xFFFF;
    for (uint32_t j = 0; j < n; j++) {
      if (U16(entries + PART_LIST_ENTRY_BYTES * j) == U16(e + 2)) {
        parent = static_cast<uint16_t>(j);
        break;
      }
    }
    SetU16(e + 10, parent);
  }
}

void M3dUtils_FreeTweenBuffer(CSuper* super) {
  if (super == nullptr) return;
  super->mTweenPartList = nullptr;
  Mem_Free(super->mTweenTransforms);
  Mem_Free(super->mTweenPartTable);
  super->mTweenTransforms = nullptr;
  super->mTweenPartTable = nullptr;
}

void M3dUtils_CalcPartMatrices(CSuper* super) {
  if (super == nullptr || !(super->mItemFlags & ITEM_TWEENED) || super->mTweenTransforms == nullptr ||
      super->mTweenPartTable == nullptr || super->mTweenPartList == nullptr) {
    return;
  }
  const SpoolRegion* r = RegionOf(super);
  if (r == nullptr) return;
  const uint32_t parts = r->partCount;
  CompactTransform* out = super->mTweenTransforms;
  // The partCount the buffer was made for.
  const uint32_t room = Mem_AllocSize(out) / sizeof(CompactTransform);
  // The region's part count may differ from the one at allocation, so the smaller bounds every
  // write. Up to 8 bytes of slack in the block cannot add a false entry, as a transform takes 24.
  const uint32_t usable = std::min(parts, room);
  // Marks each part as not yet written. -32768 would be -8.0 in 4.12, which no rotation matrix
  // entry reaches.
  for (uint32_t p = 0; p < usable; p++) out[p].m[0][0] = -32768;

  const CompactTransform* pose = Decomp_GetAnimTransform(super);
  if (pose == nullptr) return;
  const uint8_t* list = static_cast<const uint8_t*>(super->mTweenPartList);
  const uint8_t* table = static_cast<const uint8_t*>(super->mTweenPartTable);
  // mTweenPartList points at the first entry, so the count sits two bytes before it.
  const uint32_t n = U16(list - 2);

  struct Pushed {
    CompactTransform m;
    uint32_t index;
  } stack[PART_MATRIX_STACK];
  int32_t depth = 0;
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t* entry = list + PART_LIST_ENTRY_BYTES * i;
    const uint32_t p = U16(entry);
    if (p >= usable) {
      ZV_ASSERT(false, "Bad part number %u in part list", unsigned(p));
      continue;
    }
    // Stack entries later in the list than this entry's parent belong to finished branches and are
    // dropped. With entries 0, 2 and 3 stacked, a parent index of 2 removes 3 and keeps 2 on top.
    const uint32_t parentIndex = U16(entry + 10);
    while (depth > 0 && parentIndex < stack[depth - 1].index) depth--;
    const uint8_t* e = table + PART_LIST_ENTRY_BYTES * i;
    // Twelve zero bytes mean no adjustment for this part: it keeps its pose, moved along by the
    // stacked matrix if there is one, and pushes nothing itself.
    bool zero = true;
    for (uint32_t b = 0; b < PART_LIST_ENTRY_BYTES; b++) zero = zero && e[b] == 0;
    if (zero) {
      if (depth == 0)
        out[p] = pose[p];
      else
        Matrix_Compose(&out[p], &stack[depth - 1].m, &pose[p]);
      continue;
    }
    const int16_t angles[3] = {S16(e), S16(e + 2), S16(e + 4)};
    CompactTransform local{};
    Matrix_FromAnglesB(angles, local.m);
    CompactTransform t = pose[p];
    // The last three values shift the part's translation; the first three are angles applied on
    // top of its pose.
    for (int k = 0; k < 3; k++) t.t[k] = static_cast<int16_t>(t.t[k] + S16(e + 6 + 2 * k));
    Matrix_Compose(&local, &t, &local);
    if (depth > 0) Matrix_Compose(&local, &stack[depth - 1].m, &local);
    ZV_ASSERT(depth < PART_MATRIX_STACK, "Matrix stack overflow");
    if (depth < PART_MATRIX_STACK) {
      // Pushes a matrix made from the finished transform and the original pose. Later entries
      // compose it with their own pose, which is how an adjustment reaches the parts below.
      Matrix_ComposeB(&stack[depth].m, &local, &pose[p]);
      stack[depth].index = i;
      depth++;
    }
    out[p] = local;
  }
  // Parts absent from the list still carry the marker and take their stored pose here when the
  // animation has no key step.
  if ((FrameWord(super) >> 16) == 0) {
    for (uint32_t p = 0; p < usable; p++) {
      if (out[p].m[0][0] == -32768) out[p] = pose[p];
    }
  }
}
