/*
 * Measures how much area two flat outlines have in common. Points are taken from one fixed pool
 * and linked into rings; FaceRemoval_MergeOutlines clips each ring against the other, links the
 * places where they meet, traces the shared part and measures it. Points are not handed back
 * singly, so FaceRemoval_AllocBuffer has to run first and FaceRemoval_Reset before each new pair
 * of outlines, which makes older points invalid. Running short of points raises a shared overflow
 * flag that lasts until the next reset and makes a merge give 0.
 */
#include "game/editor/FaceRemoval.h"

#include "game/editor/EditorGlobal.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "game/engine/mem.h"
#include "pc/debug.h"

namespace {
// Points are handed out in order, so the first Taken entries are the ones in use.
OutlinePoint* Pool = nullptr;
int32_t Taken = 0;
bool Overflow = false;

// Bound on any walk along a ring: a ring never holds more points than the pool.
constexpr int32_t RING_STEPS = 2 * OUTLINE_POOL_POINTS + 2;

// Points up to 3 units apart in each coordinate count as one: 100 and 103 coincide, 100 and 104 do
// not. This takes up the rounding of computed crossing points.
bool Coincide(const OutlinePoint* a, const OutlinePoint* b) {
  return std::abs(a->mAlong - b->mAlong) <= 3 && std::abs(a->mHeight - b->mHeight) <= 3 &&
         std::abs(a->mPlane - b->mPlane) <= 3;
}

// (b - a) x (c - b) in along and height.
int64_t Cross(const OutlinePoint* a, const OutlinePoint* b, const OutlinePoint* c) {
  // With along to the right and height upward, the result is positive when c lies to the left of
  // the line from a to b, negative to the right and 0 on it. The factors are widened first so that
  // the products do not overflow 32 bits.
  return int64_t(b->mAlong - a->mAlong) * (c->mHeight - b->mHeight) -
         int64_t(b->mHeight - a->mHeight) * (c->mAlong - b->mAlong);
}

int64_t Dot(const OutlinePoint* from, const OutlinePoint* to, const OutlinePoint* a, const OutlinePoint* b) {
  return int64_t(to->mAlong - from->mAlong) * (b->mAlong - a->mAlong) +
         int64_t(to->mHeight - from->mHeight) * (b->mHeight - a->mHeight);
}

OutlinePoint* Copy(const OutlinePoint* src) {
  // The copy starts in state 1 with no next and no link, as FaceRemoval_NewPoint leaves it; only
  // the position is taken over.
  OutlinePoint* p = FaceRemoval_NewPoint();
  if (p == nullptr) return nullptr;
  p->mAlong = src->mAlong;
  p->mHeight = src->mHeight;
  p->mPlane = src->mPlane;
  return p;
}

int Sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Clips the points of outline x against the edges of outline y; false when
// the pool overflowed.
bool ClipAgainst(OutlinePoint* x, OutlinePoint* y) {
  // Tests every point p of x against every edge of y. Crossings are inserted right after p, so the
  // edge leaving p gets shorter, and the new points are visited in their turn as p moves on.
  OutlinePoint* p = x;
  for (int32_t steps = 0; steps < RING_STEPS; steps++) {
    OutlinePoint* q = y;
    for (int32_t e = 0; e < RING_STEPS; e++) {
      if (q->mNext == nullptr || p->mNext == nullptr) return false;
      // A point to the right of a single edge of y counts as outside. That holds only if y is
      // convex and runs with its inside on the left, so outlines have to be built that way round.
      if (Cross(q, q->mNext, p) < 0 && p->mState == 1) p->mState = 0;
      // Most edge pairs lie apart: their boxes are tested here before the call
      // (the same test FaceRemoval_IntersectSegments opens with).
      const OutlinePoint *p1 = p->mNext, *q1 = q->mNext;
      const bool apart = std::max(p->mAlong, p1->mAlong) < std::min(q->mAlong, q1->mAlong) ||
                         std::max(q->mAlong, q1->mAlong) < std::min(p->mAlong, p1->mAlong) ||
                         std::max(p->mHeight, p1->mHeight) < std::min(q->mHeight, q1->mHeight) ||
                         std::max(q->mHeight, q1->mHeight) < std::min(p->mHeight, p1->mHeight);
      OutlinePoint* found[2] = {nullptr, nullptr};
      const int32_t n = apart ? 0 : FaceRemoval_IntersectSegments(p, q, found);
      if (Overflow) return false;
      // Inserted in reverse so that they follow p in the order returned.
      for (int32_t i = n - 1; i >= 0; i--) {
        // State 2 keeps a crossing point from being marked outside by later edges, since only
        // state 1 is ever turned to 0.
        found[i]->mState = 2;
        found[i]->mNext = p->mNext;
        p->mNext = found[i];
      }
      q = q->mNext;
      if (q == y) break;
    }
    p = p->mNext;
    if (p == x) return true;
  }
  return false;
}

// Finds a point from which the shared part can be traced; null means that the whole ring lies
// outside the other outline.
OutlinePoint* FirstNotOutside(OutlinePoint* x) {
  OutlinePoint* p = x;
  for (int32_t steps = 0; steps < RING_STEPS && p != nullptr; steps++) {
    if (p->mState != 0) return p;
    p = p->mNext;
    if (p == x) break;
  }
  return nullptr;
}
}  // namespace

void FaceRemoval_AllocBuffer() {
  // A pool that already exists is kept, so a repeated call only resets it.
  if (Pool == nullptr) Pool = static_cast<OutlinePoint*>(Mem_NewObject(sizeof(OutlinePoint) * OUTLINE_POOL_POINTS));
  FaceRemoval_Reset();
}

void FaceRemoval_FreeBuffer() {
  if (Pool) Mem_DeleteObject(Pool);
  Pool = nullptr;
  Taken = 0;
}

void FaceRemoval_Reset() {
  Taken = 0;
  Overflow = false;
}

bool FaceRemoval_Overflowed() { return Overflow; }
int32_t FaceRemoval_PointsTaken() { return Taken; }

OutlinePoint* FaceRemoval_NewPoint() {
  EDITOR_CHECK(Pool != nullptr, "buffer for FP objects doesn't exist");
  if (Pool == nullptr) return nullptr;
  // The flag goes up while spare points remain, so that code halfway through a step still gets
  // usable points and can stop at its next test of the flag.
  if (Taken >= OUTLINE_POOL_SAFE) Overflow = true;
  if (Taken >= OUTLINE_POOL_POINTS) return nullptr;
  OutlinePoint* p = &Pool[Taken++];
  *p = OutlinePoint{0, 0, 0, 1, nullptr, nullptr};
  return p;
}

// Sums the cross products along the ring and halves them. A ring (0,0), (10,0), (10,4), (0,4) adds
// 0 + 40 + 40 + 0 = 80 and gives 40. The direction of the ring only changes the sign, which is
// dropped; a ring that is not closed gives 0.
int32_t FaceRemoval_PolygonArea(OutlinePoint* outline) {
  if (outline == nullptr) return 0;
  int64_t sum = 0;
  OutlinePoint* p = outline;
  for (int32_t steps = 0; steps < RING_STEPS; steps++) {
    OutlinePoint* n = p->mNext;
    if (n == nullptr) return 0;
    sum += int64_t(p->mAlong) * n->mHeight - int64_t(n->mAlong) * p->mHeight;
    p = n;
    if (p == outline) break;
  }
  const int64_t half = sum >> 1;
  const int64_t area = half < 0 ? -half : half;
  return area > INT32_MAX ? INT32_MAX : int32_t(area);
}

int32_t FaceRemoval_IntersectSegments(OutlinePoint* p, OutlinePoint* q, OutlinePoint* out[2]) {
  OutlinePoint* p1 = p->mNext;
  OutlinePoint* q1 = q->mNext;
  if (p1 == nullptr || q1 == nullptr) return 0;
  // Segments whose boxes are apart neither cross nor overlap.
  auto lo = [](int32_t a, int32_t b) { return a < b ? a : b; };
  auto hi = [](int32_t a, int32_t b) { return a > b ? a : b; };
  if (hi(p->mAlong, p1->mAlong) < lo(q->mAlong, q1->mAlong) || hi(q->mAlong, q1->mAlong) < lo(p->mAlong, p1->mAlong) ||
      hi(p->mHeight, p1->mHeight) < lo(q->mHeight, q1->mHeight) ||
      hi(q->mHeight, q1->mHeight) < lo(p->mHeight, p1->mHeight))
    return 0;
  // c1 and c2 tell on which side of p's line the ends of q lie, c3 and c4 the same for the ends of
  // p against q's line.
  const int64_t c1 = Cross(p, p1, q), c2 = Cross(p, p1, q1), c3 = Cross(q, q1, p), c4 = Cross(q, q1, p1);
  int32_t n = 0;
  // Both segments lie on one line. The ends of q that fall strictly within p's segment are
  // returned; p's own ends are found when the rings are clipped the other way round.
  if (c1 == 0 && c2 == 0 && c3 == 0 && c4 == 0) {
    for (OutlinePoint* e : {q, q1}) {
      const bool within = Dot(p, p1, p, e) >= 0 && Dot(p1, p, p1, e) >= 0;
      if (!within || Coincide(e, p) || Coincide(e, p1)) continue;
      OutlinePoint* c = Copy(e);
      if (c == nullptr) return n;
      out[n++] = c;
    }
    return n;
  }
  if ((Sign(c1) > 0 && Sign(c2) > 0) || (Sign(c1) < 0 && Sign(c2) < 0)) return 0;
  if ((Sign(c3) > 0 && Sign(c4) > 0) || (Sign(c3) < 0 && Sign(c4) < 0)) return 0;
  // Segments that already share an end need no extra point there.
  if (Coincide(p, q) || Coincide(p, q1) || Coincide(p1, q) || Coincide(p1, q1)) return 0;
  const int64_t num = int64_t(p1->mAlong - p->mAlong) * (q->mHeight - p->mHeight) -
                      int64_t(p1->mHeight - p->mHeight) * (q->mAlong - p->mAlong);
  const int64_t den = int64_t(p1->mHeight - p->mHeight) * (q1->mAlong - q->mAlong) -
                      int64_t(p1->mAlong - p->mAlong) * (q1->mHeight - q->mHeight);
  EDITOR_CHECK(num > -0x2000000 && num < 0x2000000, "overflow!!!!!");
  EDITOR_CHECK(den != 0, "underflow!!!!!");
  // The fraction divides by den >> 4: nearly parallel segments (|den| below
  // 16) would divide by zero, so they are taken as not crossing.
  if (den > -16 && den < 16) return 0;
  // t is the way along q in 1024ths. For p from (0,0) to (100,0) and q from (50,-50) to (50,50),
  // num is -5000 and den -10000, so t = -320000 / -625 = 512, and half of q's way gives (50,0).
  const int64_t t = (num * 64) / (den >> 4);
  OutlinePoint probe{int32_t(q->mAlong + ((int64_t(q1->mAlong - q->mAlong) * t) >> 10)),
                     int32_t(q->mHeight + ((int64_t(q1->mHeight - q->mHeight) * t) >> 10)), q->mPlane, 2, nullptr,
                     nullptr};
  if (Coincide(&probe, p) || Coincide(&probe, p1)) return 0;
  OutlinePoint* c = Copy(&probe);
  if (c == nullptr) return 0;
  out[n++] = c;
  return n;
}

int32_t FaceRemoval_MergeOutlines(OutlinePoint* a, OutlinePoint* b) {
  if (a == nullptr || b == nullptr) return 0;
  if (std::abs(a->mPlane - b->mPlane) > 1) return 0;
  // Both rings have to be clipped before any linking, since a crossing must exist as a point in
  // each of them.
  if (!ClipAgainst(a, b) || !ClipAgainst(b, a) || Overflow) return 0;
  // If every point of a lies outside, b may still lie wholly within it, so the trace starts on b
  // instead.
  OutlinePoint* s0 = FirstNotOutside(a);
  OutlinePoint* other = b;
  if (s0 == nullptr) {
    s0 = FirstNotOutside(b);
    other = a;
  }
  if (s0 == nullptr) return 0;
  OutlinePoint* s = s0;
  for (int32_t steps = 0; steps < RING_STEPS; steps++) {
    OutlinePoint* t = other;
    for (int32_t k = 0; k < RING_STEPS; k++) {
      // A place found in both rings counts as inside for both, and each point learns the other
      // ring's next point, so that the trace can change over there.
      if (Coincide(s, t)) {
        s->mState = 1;
        t->mState = 1;
        s->mLink = t->mNext;
        t->mLink = s->mNext;
        break;
      }
      t = t->mNext;
      if (t == nullptr || t == other) break;
    }
    s = s->mNext;
    if (s == nullptr) return 0;
    if (s == s0) break;
  }
  OutlinePoint* cur = s0;
  for (int32_t steps = 0;; steps++) {
    if (steps >= 2 * RING_STEPS) return 0;  // a trace that never closes covers nothing
    if (cur->mLink != nullptr) {
      // Both ways on lead outside, so the outlines only touch at this point and share no area.
      if (cur->mNext->mState == 0 && cur->mLink->mState == 0) return 0;
      // The other ring's way is preferred whenever it is not outside. This rewrites mNext, so
      // neither outline can be used again after the merge.
      if (cur->mLink->mState != 0) cur->mNext = cur->mLink;
    }
    cur = cur->mNext;
    if (cur == nullptr) return 0;
    if (cur == s0) break;
    // The trace may come back to the start by way of the other ring's point at the same place;
    // tying that point to s0 closes the ring for the area sum.
    if (Coincide(cur, s0)) {
      cur->mNext = s0;
      break;
    }
  }
  return FaceRemoval_PolygonArea(s0);
}
