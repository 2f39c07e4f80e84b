// How much of one wall face another covers: the two faces' outlines in the
// plane they share, clipped against each other, and the area of the part
// they have in common.
#pragma once
#include <cstdint>

struct OutlinePoint {
  int32_t mAlong;
  int32_t mHeight;
  int32_t mPlane;  // the wall's constant coordinate
  uint8_t mState;  // 1 inside, 0 outside, 2 a crossing point
  OutlinePoint* mNext;  // the outline is a ring
  OutlinePoint* mLink;  // the other outline's way on, where the two meet
};

constexpr int32_t OUTLINE_POOL_POINTS = 48;
constexpr int32_t OUTLINE_POOL_SAFE = 40;

void FaceRemoval_AllocBuffer();
void FaceRemoval_FreeBuffer();
// All points free again, overflow flag cleared.
void FaceRemoval_Reset();
// A point in state 1 without next or link; null once the pool is used up.
// Taking a point while 40 are taken sets the overflow flag.
OutlinePoint* FaceRemoval_NewPoint();
bool FaceRemoval_Overflowed();
int32_t FaceRemoval_PointsTaken();

// |(sum of along_i x height_i+1 - along_i+1 x height_i) >> 1| over the ring.
int32_t FaceRemoval_PolygonArea(OutlinePoint* outline);
// New points where segment p -> p.next meets q -> q.next (at most two, in
// out); returns their count.
int32_t FaceRemoval_IntersectSegments(OutlinePoint* p, OutlinePoint* q, OutlinePoint* out[2]);
// Area of the part the two outlines share (0 when their planes lie more
// than 1 unit apart or the point pool overflows). Rewires both rings.
int32_t FaceRemoval_MergeOutlines(OutlinePoint* a, OutlinePoint* b);
