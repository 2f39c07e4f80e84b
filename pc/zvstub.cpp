// Console library stand-ins. Each area has its own section; append new areas
// at the end of the file.
#include "pc/zvstub.h"

#include <cstring>

#include "pc/debug.h"
#include "pc/geocop.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "pc/fixedPoly.h"
#include "pc/fixmath.h"

// ---- Segment and box rejection ----

namespace {

// Rejects objects that a collision line or the current view cannot reach, and finds the nearest
// model face on a line. The two list walkers order the line's ends per axis, build each object's
// box, mirrored where an axis was swapped, and run a crossing test; a miss writes the stamp into
// mItemWord, and unstamped items stay candidates. The face test works on vertices and a light
// matrix prepared by its caller. The box tests pass operands through the shared GeoCopRegisters
// and overwrite what was held there. Culling is separate and works through a bit in mItemFlags.
constexpr GeoCopRegisterFile& R = GeoCopRegisters;

// The extents sit on the diagonal of the rotation matrix, as one operand of the outer product.
// Each keeps its low 16 bits, so a larger extent would change sign.
void SetExtentDiagonal(int32_t dx, int32_t dy, int32_t dz) {
  R.rotMatrix[0][0] = static_cast<int16_t>(dx);
  R.rotMatrix[1][1] = static_cast<int16_t>(dy);
  R.rotMatrix[2][2] = static_cast<int16_t>(dz);
}

// Crosses the extents set by SetExtentDiagonal with this vector, so that call must come first. The
// callers use the signs of c, not its size.
void OuterWith(int32_t x, int32_t y, int32_t z, int32_t* c) {
  R.result1 = static_cast<int16_t>(x);
  R.result2 = static_cast<int16_t>(y);
  R.result3 = static_cast<int16_t>(z);
  GeoCop_OuterProductNoShift();
  c[0] = R.accum1;
  c[1] = R.accum2;
  c[2] = R.accum3;
}

// Subtracts as unsigned so that a difference out of range wraps instead of being undefined signed
// overflow.
int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

// The shift drops the 12 fraction bits and rounds down, so -1 becomes -1 and not 0. The flags are
// cleared here because the ordering step toggles bits in whatever it is given.
void ZVSTUB_SegmentToBox(const int32_t* segment, int32_t* start, int32_t* end, int32_t* flags) {
  for (int i = 0; i < 3; ++i) {
    start[i] = segment[i] >> 12;
    end[i] = segment[3 + i] >> 12;
  }
  *flags = 0;
  ZVSTUB_OrderSegmentBox(start, end, flags);
}

// Afterwards start is not above end on any axis, and bit i of flags tells that axis i was swapped.
// Start (5, 0, 0) and end (2, 3, 0) become (2, 0, 0) and (5, 3, 0) with flags 1. The results are
// corners of the segment's box, no longer its real ends.
void ZVSTUB_OrderSegmentBox(int32_t* start, int32_t* end, int32_t* flags) {
  for (int i = 0; i < 3; ++i) {
    if (end[i] < start[i]) {
      int32_t t = start[i];
      start[i] = end[i];
      end[i] = t;
      *flags ^= 1 << i;
    }
  }
  SetExtentDiagonal(Sub(end[0], start[0]), Sub(end[1], start[1]), Sub(end[2], start[2]));
}

// Where an axis was swapped, the box is reflected about the segment's middle, so the ordered
// segment meets it just as the real one met the original. For a segment 5 to 2, ordered as 2 to 5,
// a padded box 2..12 becomes 7 - 12 = -5 to 7 - 2 = 5.
void ZVSTUB_ModelBoxForSegment(const void* model, int32_t sx, int32_t sy, int32_t sz, int32_t ex,
                               int32_t ey, int32_t ez, int32_t ox, int32_t oy, int32_t oz,
                               int32_t flags, int32_t* boxMin, int32_t* boxMax) {
  uint32_t box[3];
  std::memcpy(box, static_cast<const unsigned char*>(model) + 12, sizeof box);
  const int32_t start[3] = {sx, sy, sz}, end[3] = {ex, ey, ez}, offset[3] = {ox, oy, oz};
  for (int i = 0; i < 3; ++i) {
    int32_t lo = static_cast<int16_t>(box[i] >> 16);
    int32_t hi = static_cast<int16_t>(box[i] & 0xFFFFu);
    // The margin of 2 units on both sides leaves room for fractions dropped by the shifts to whole
    // units.
    boxMin[i] = offset[i] + lo - 2;
    boxMax[i] = offset[i] + hi + 2;
    if (flags & (1 << i)) {
      int32_t s = start[i] + end[i];
      int32_t mn = s - boxMax[i];
      boxMax[i] = s - boxMin[i];
      boxMin[i] = mn;
    }
  }
}

// Needs an ordered segment, with dx, dy, dz equal to end minus start. It finds the maximum face
// the segment passes first, then asks whether the minimum planes of the other two axes were passed
// by then. From (0, 0, 0) with extents 10 and maxima (5, 8, 20), x is left first, at half way; a
// minimum z of 6 is reached later, at 0.6, so the result is 0.
int32_t ZVSTUB_SegmentHitsBox(int32_t sx, int32_t sy, int32_t sz, int32_t ex, int32_t ey,
                              int32_t ez, int32_t minX, int32_t minY, int32_t minZ, int32_t maxX,
                              int32_t maxY, int32_t maxZ, int32_t dx, int32_t dy, int32_t dz) {
  SetExtentDiagonal(dx, dy, dz);
  // An end that just touches a minimum face counts as a miss, while a start exactly on a maximum
  // face goes on to the full test.
  if (!(ex > minX && ey > minY && ez > minZ)) return 0;
  const int32_t ux = Sub(maxX, sx), uy = Sub(maxY, sy), uz = Sub(maxZ, sz);
  if (ux < 0 || uy < 0 || uz < 0) return 0;
  int32_t c[3];
  OuterWith(ux, uy, uz, c);
  const int32_t wx = Sub(minX, sx), wy = Sub(minY, sy), wz = Sub(minZ, sz);
  int32_t p[3];
  // Each sign compares two axes by the fraction of the segment at which they reach their maximum.
  // Here x comes first, so the point tested has the maximum of x and the minima of y and z.
  if (c[0] < 0 && c[1] < 0) {
    OuterWith(ux, wy, wz, p);
    return p[1] >= 0 && p[2] <= 0;
  }
  // Here z reaches its maximum first, so x and y must have been entered by then.
  if (c[0] < 0) {
    OuterWith(wx, wy, uz, p);
    return p[0] >= 0 && p[1] <= 0;
  }
  // Here y reaches its maximum first; what falls through below is x again, including ties.
  if (c[2] < 0) {
    OuterWith(wx, uy, wz, p);
    return p[0] <= 0 && p[2] >= 0;
  }
  OuterWith(ux, wy, wz, p);
  return p[1] >= 0 && p[2] <= 0;
}

// ---- Routines never ported: they only report ----
// The line numbers are the ones the report has always carried.

namespace {
void ReportUnimplemented(int line) {
  Debug_Printf("Unimplemented Function!  Line:%d  %s\n", line, ".\\pc\\zvstub");
}
}  // namespace

void ZVSTUB_Unimplemented() { ReportUnimplemented(881); }
void ZVSTUB_Unimplemented1715() { ReportUnimplemented(1715); }
void ZVSTUB_Unimplemented1727() { ReportUnimplemented(1727); }
void ZVSTUB_Unimplemented1733() { ReportUnimplemented(1733); }
void ZVSTUB_Unimplemented1776() { ReportUnimplemented(1776); }
void ZVSTUB_Unimplemented1788() { ReportUnimplemented(1788); }
// The variants with a result report in the same way and then give 0.
int32_t ZVSTUB_Unimplemented1833() { ReportUnimplemented(1833); return 0; }
int32_t ZVSTUB_Unimplemented1840() { ReportUnimplemented(1840); return 0; }
int32_t ZVSTUB_Unimplemented1847() { ReportUnimplemented(1847); return 0; }
int32_t ZVSTUB_Unimplemented1854() { ReportUnimplemented(1854); return 0; }
int32_t ZVSTUB_Unimplemented1861() { ReportUnimplemented(1861); return 0; }
int32_t ZVSTUB_Unimplemented1868() { ReportUnimplemented(1868); return 0; }
int32_t ZVSTUB_Unimplemented1875() { ReportUnimplemented(1875); return 0; }
int32_t ZVSTUB_Unimplemented1882() { ReportUnimplemented(1882); return 0; }

// ---- Empty operations ----

void Stub_Nothing(int32_t, int32_t) {}
void ZVSTUB_Empty0() {}
void ZVSTUB_Empty1() {}
void ZVSTUB_Empty2() {}

// ---- Collision list and face tests ----

#include <utility>

#include "game/engine/collide.h"
#include "game/engine/item.h"
#include "pc/matrix.h"
#include "pc/platform/gamemem.h"

namespace {

// Copied bytewise, so a model record may lie at an odd address.
int32_t ReadWord(const uint8_t* p, uint32_t off) {
  int32_t v;
  std::memcpy(&v, p + off, 4);
  return v;
}

uint16_t ReadHalf(const uint8_t* p, uint32_t off) {
  uint16_t v;
  std::memcpy(&v, p + off, 2);
  return v;
}

// Takes a 64-bit difference, so that subtracting two far-apart 32-bit positions cannot overflow
// before the shift.
int32_t ToUnits(int64_t v) { return static_cast<int32_t>(v >> 12); }

// Hidden in both views, or flagged never to collide.
bool NeverCollides(const CItem* item) {
  // Both bits of 0x41 must be set: an object hidden in just one view still collides.
  return (item->mItemFlags & 0x41) == 0x41 || (item->mItemFlags & 0x20) != 0;
}

// Box of the model about the ordered segment; 1 when the segment may pass.
int32_t SegmentMayHit(const uint8_t* model, const int32_t* s, const int32_t* e, int32_t flags,
                      const int32_t* offset, const int16_t* scale) {
  int32_t mn[3], mx[3];
  if (scale == nullptr) {
    ZVSTUB_ModelBoxForSegment(model, s[0], s[1], s[2], e[0], e[1], e[2], offset[0], offset[1], offset[2], flags,
                              mn, mx);
  } else {
    // A scaled box is scaled before it is mirrored about the segment: the
    // other order would mirror about a segment the box does not surround.
    ZVSTUB_ModelBoxForSegment(model, s[0], s[1], s[2], e[0], e[1], e[2], offset[0], offset[1], offset[2], 0, mn,
                              mx);
    for (int i = 0; i < 3; ++i) {
      // A scale of 4096 is one, so 8192 turns an edge at -12 into -24. The offset is already in
      // the box and would be scaled with it, which is why the caller with a scale passes a zero
      // offset.
      int32_t a = static_cast<int32_t>((static_cast<int64_t>(mn[i]) * scale[i]) >> 12);
      int32_t b = static_cast<int32_t>((static_cast<int64_t>(mx[i]) * scale[i]) >> 12);
      if (a > b) std::swap(a, b);  // a negative scale
      mn[i] = a;
      mx[i] = b;
      if (flags & (1 << i)) {
        const int32_t sum = s[i] + e[i];
        mn[i] = sum - b;
        mx[i] = sum - a;
      }
    }
  }
  return ZVSTUB_SegmentHitsBox(s[0], s[1], s[2], e[0], e[1], e[2], mn[0], mn[1], mn[2], mx[0], mx[1], mx[2],
                               e[0] - s[0], e[1] - s[1], e[2] - s[2]);
}

}  // namespace

void ZVSTUB_CollideSuperList(CItem* first, int32_t, CollisionLine* line, uint16_t stamp) {
  for (CItem* it = first; it != nullptr; it = it->mNext) {
    // An item that already carries this stamp has been ruled out or dealt with, so a caller needs
    // a fresh stamp for a new line.
    if (it->mItemWord == stamp) continue;
    const uint8_t* model = NeverCollides(it) ? nullptr : M3dColij_ItemModel(it);
    if (model == nullptr) {
      it->mItemWord = stamp;
      continue;
    }
    // Relative to the object, in whole units.
    int32_t s[3] = {ToUnits(int64_t(line->start.x) - it->mPos.x), ToUnits(int64_t(line->start.y) - it->mPos.y),
                    ToUnits(int64_t(line->start.z) - it->mPos.z)};
    int32_t e[3] = {ToUnits(int64_t(line->end.x) - it->mPos.x), ToUnits(int64_t(line->end.y) - it->mPos.y),
                    ToUnits(int64_t(line->end.z) - it->mPos.z)};
    // Ordering mixes components of the two ends, so the real ends are kept for the rotation below.
    const int32_t realS[3] = {s[0], s[1], s[2]}, realE[3] = {e[0], e[1], e[2]};
    int32_t flags = 0;
    ZVSTUB_OrderSegmentBox(s, e, &flags);
    if (it->mAngles.x != 0 || it->mAngles.y != 0 || it->mAngles.z != 0) {
      const int32_t r = ReadWord(model, 8) >> 12;
      bool beyond = false;
      // A cheap test before the matrix is built: s and e are now the low and high corners,
      // compared with a cube of half side r. With r = 100, a low x of 120 is enough to drop the
      // item.
      for (int i = 0; i < 3; ++i) beyond = beyond || s[i] > r || e[i] < -r;
      if (beyond) {
        it->mItemWord = stamp;
        continue;
      }
      int16_t rot[3][3];
      const int16_t angles[3] = {it->mAngles.x, it->mAngles.y, it->mAngles.z};
      Matrix_FromAngles(angles, rot);
      // Into the object's frame: the transpose of its rotation.
      for (int i = 0; i < 3; ++i) {
        s[i] = static_cast<int32_t>((int64_t(rot[0][i]) * realS[0] + int64_t(rot[1][i]) * realS[1] +
                                     int64_t(rot[2][i]) * realS[2]) >> 12);
        e[i] = static_cast<int32_t>((int64_t(rot[0][i]) * realE[0] + int64_t(rot[1][i]) * realE[1] +
                                     int64_t(rot[2][i]) * realE[2]) >> 12);
      }
      // The turned segment may run the other way on an axis, so the old swap bits must not be
      // toggled further.
      flags = 0;
      ZVSTUB_OrderSegmentBox(s, e, &flags);
    }
    const int32_t zero[3] = {0, 0, 0};
    const int16_t* scale = (it->mItemFlags & ITEM_SCALED) ? it->mScale : nullptr;
    if (!SegmentMayHit(model, s, e, flags, zero, scale)) it->mItemWord = stamp;
  }
}

void ZVSTUB_CollideCell(const uint32_t* cell, int32_t, CollisionLine* line, uint16_t stamp) {
  // The line is converted once for the whole cell and stays in world units; the boxes are moved to
  // each item's position instead.
  int32_t segment[6] = {line->start.x, line->start.y, line->start.z, line->end.x, line->end.y, line->end.z};
  int32_t s[3], e[3], flags;
  ZVSTUB_SegmentToBox(segment, s, e, &flags);
  for (const uint32_t* p = cell; *p != 0; ++p) {
    CItem* it = GameMem_Ptr<CItem>(*p);
    if (it->mItemWord == stamp) continue;
    const uint8_t* model = NeverCollides(it) ? nullptr : M3dColij_ItemModel(it);
    if (model == nullptr) {
      it->mItemWord = stamp;
      continue;
    }
    const int32_t offset[3] = {it->mPos.x >> 12, it->mPos.y >> 12, it->mPos.z >> 12};
    if (!SegmentMayHit(model, s, e, flags, offset, nullptr)) it->mItemWord = stamp;
  }
}

// In the line's frame the line runs along z from the origin, so a face is hit when the origin lies
// inside its outline in x and y and its plane crosses z within reach. The light matrix must hold
// the rotation into that frame, and line->nearest must hold the best distance so far, since
// results carry over from model to model.
void ZVSTUB_CollideModelFaces(const uint8_t* model, const GeoCopVertexEntry* v, CollisionLine* line, CItem* item) {
  const uint32_t vertexCount = ReadHalf(model, 2);
  const uint32_t normalCount = ReadHalf(model, 4);
  const uint32_t faceCount = ReadHalf(model, 6);
  // After a 28-byte head come 8 bytes per vertex and 8 per normal. With 8 vertices and 6 normals,
  // the normals start at 92 and the faces at 140.
  const uint8_t* normals = model + 28 + 8 * vertexCount;
  const uint8_t* face = normals + 8 * normalCount;
  const int16_t (*light)[3] = GeoCopRegisters.lightMatrix;
  const uint32_t skip = ColijSkipMask, required = ColijRequiredMask;
  const int64_t reach = static_cast<int64_t>(line->length) + 2;
  bool found = false;
  for (uint32_t f = 0; f < faceCount; ++f) {
    const uint32_t w0 = static_cast<uint32_t>(ReadWord(face, 0));
    const uint32_t size = w0 >> 16;
    if (size < 16) {
      // A face record too short to hold its own words: the rest of the
      // model cannot be found.
      ZV_ASSERT(0, "Zero face length");
      break;
    }
    const uint8_t* rec = face;
    // Advanced before the tests, so that each continue below moves to the next record.
    face += size;
    const uint32_t w3 = static_cast<uint32_t>(ReadWord(rec, 12));
    if ((w3 & skip) != 0 || (w3 & required) != required) continue;
    if ((w3 & (FACE_NO_COLLIDE | FACE_TRIGGER)) == FACE_NO_COLLIDE) continue;
    const uint32_t i0 = rec[4], i1 = rec[5], i2 = rec[6], i3 = rec[7];
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount || i3 >= vertexCount) continue;
    const GeoCopVertexEntry &a = v[i0], &b = v[i1], &c = v[i2], &d = v[i3];
    // A flag bit shared by all four corners drops the face.
    if (a.flags & b.flags & c.flags & d.flags) continue;
    // The sign tells on which side of the edge b-c the origin lies, and so which half of a quad to
    // test. With a (-15, -15), b (5, -15), c (-15, 5), d (5, 5) it is 25 - 225 = -200, so b, c, d
    // is tested; both other products are -100 and the face is kept.
    const int64_t cBC = int64_t(b.x) * c.y - int64_t(c.x) * b.y;
    if (cBC < 0) {
      if (w0 & 0x10) continue;  // a triangle
      const int64_t cCD = int64_t(c.x) * d.y - int64_t(d.x) * c.y;
      const int64_t cDB = int64_t(d.x) * b.y - int64_t(b.x) * d.y;
      if (cCD > 0 || cDB > 0) continue;
    } else {
      const int64_t cCA = int64_t(c.x) * a.y - int64_t(a.x) * c.y;
      const int64_t cAB = int64_t(a.x) * b.y - int64_t(b.x) * a.y;
      if (cCA < 0 || cAB < 0) continue;
    }
    const uint32_t normalIndex = (w3 & 0xFFF8u) >> 3;
    if (normalIndex >= normalCount) continue;
    const uint8_t* nr = normals + 8 * normalIndex;
    const int32_t nx = static_cast<int16_t>(ReadHalf(nr, 0)), ny = static_cast<int16_t>(ReadHalf(nr, 2)),
                  nz = static_cast<int16_t>(ReadHalf(nr, 4));
    int64_t n[3];
    for (int i = 0; i < 3; ++i) n[i] = (int64_t(light[i][0]) * nx + int64_t(light[i][1]) * ny + int64_t(light[i][2]) * nz) >> 12;
    const int64_t p = n[0] * a.x + n[1] * a.y + n[2] * a.z;
    // Together these keep faces turned towards the start of the line and within reach. With n[2] =
    // -4096 and p = -409600 the plane lies at 100; a length of 200 passes, while one of 50 gives
    // 52 * -4096 = -212992, above p, and is skipped.
    if (p > 0 || reach * n[2] > p) continue;
    // A zero n[2] gets here with p at zero too, so t is then 0.
    const int64_t t = n[2] != 0 ? p / n[2] : p;
    if ((w3 & FACE_TRIGGER) == 0) {
      // On equal distances the face found earlier stays.
      if (t < line->nearest) {
        line->nearest = static_cast<int32_t>(t);
        line->hitFace = rec;
        line->hitItem = item;
        line->hitModel = item->mModelIndex;
        // The normal is kept in the model's own frame, not the turned one.
        ColijHitNormal = CSVector{static_cast<int16_t>(nx), static_cast<int16_t>(ny), static_cast<int16_t>(nz)};
        ColijHitFace = rec;
        found = true;
      }
    } else if (line->reportTriggers) {
      // A trigger face does not shorten the line; the last one that passes leaves its model index
      // here.
      ColijTriggerIndex = item->mModelIndex;
    }
  }
  if (!found) return;
  // The fraction of the line in 4096ths, which needs a length other than zero. At 50 of 200 it is
  // 1024; an axis that spans 200 units then moves by 200 * 1024 = 204800, which is 50 units in
  // 20.12.
  const int16_t frac = static_cast<int16_t>((static_cast<int64_t>(line->nearest) << 12) / line->length);
  const int32_t* s = &line->start.x;
  const int32_t* e = &line->end.x;
  int32_t* h = &line->hitPoint.x;
  for (int i = 0; i < 3; ++i) {
    const int64_t diff = (int64_t(e[i]) - s[i]) >> 12;
    h[i] = static_cast<int32_t>(s[i] + diff * frac);
  }
}

// ---- Item culling ----

namespace {

int32_t CullMul(int32_t a, int32_t b) {
  int32_t r = 0;
  Fix_Mul(a, b, &r, 12);
  return r;
}

int32_t CullDot(const int16_t* n, int32_t x, int32_t y, int32_t z) {
  return CullMul(n[0], x) + CullMul(n[1], y) + CullMul(n[2], z);
}

}  // namespace

void ZVSTUB_CullItems(CItem* first, uint32_t mask) {
  const M3dRenderStateRecord& S = M3dRenderState;
  // Without a camera the marks of the previous pass stay as they are.
  if (S.camera == nullptr) return;
  const int32_t* cam = S.camera->position;
  const int16_t* normals[6] = {S.normalsA[0], S.normalsA[1], S.normalsA[2],
                               S.normalsB[0], S.normalsB[1], S.normalsB[2]};
  // Only the first two planes have an offset. The first one depends on FogScale, and objects with
  // ITEM_NO_FOG skip it by starting at plane 1.
  int32_t extra[6] = {CullMul(S.planes[0].d, FogScale), S.planes[1].d, 0, 0, 0, 0};
  for (CItem* item = first; item != nullptr; item = item->mNext) {
    // The old mark is cleared first, so that an item that passes the tests becomes visible again.
    uint16_t flags = item->mItemFlags & ~ITEM_CULLED;
    item->mItemFlags = flags;
    auto cull = [item]() { item->mItemFlags |= ITEM_CULLED; };
    if (flags & (mask | ITEM_ALWAYS_CULLED)) {
      cull();
      continue;
    }
    const int32_t dx = (item->mPos.x >> 12) - cam[0];
    const int32_t dy = (item->mPos.y >> 12) - cam[1];
    const int32_t dz = (item->mPos.z >> 12) - cam[2];
    const bool noFar = flags & ITEM_NO_FOG;
    if (dx < -16000 || dx >= 16000 || dy < -16000 || dy >= 16000 || dz < -16000 ||
        (dz >= 16000 && !noFar)) {
      cull();
      continue;
    }
    // A missing model file (region 255) or model is never visible.
    const uint8_t* model = M3d_ItemModel(item);
    if (model == nullptr) {
      cull();
      continue;
    }
    int32_t radiusWord;
    std::memcpy(&radiusWord, model + 8, 4);
    int32_t r = radiusWord >> 12;
    if (flags & ITEM_SCALED) {
      int32_t s = item->mScale[0];
      if (item->mScale[1] < s) s = item->mScale[1];
      if (item->mScale[2] < s) s = item->mScale[2];
      r = CullMul(s, r);
    }
    if (flags & ITEM_ANIMATED) r *= 8;

    bool culled = false;
    for (int k = noFar ? 1 : 0; k < 6 && !culled; ++k) {
      // The item is out when its centre lies more than r behind one plane: with r = 100, a
      // distance of -120 is culled and -80 is kept.
      if (CullDot(normals[k], dx, dy, dz) + extra[k] < -r) culled = true;
    }
    const uint16_t faces = static_cast<uint16_t>(model[6] | model[7] << 8);
    // The box is stored along the model's own axes, so it can be used just for objects that are
    // neither turned, scaled nor animated.
    if (!culled && item->mAngles.x == 0 && item->mAngles.y == 0 && item->mAngles.z == 0 &&
        !(flags & (ITEM_ANIMATED | ITEM_SCALED)) && faces > 10) {
      // Box words: minimum in the high half, maximum in the low half.
      int32_t lo[3], hi[3];
      const int32_t d[3] = {dx, dy, dz};
      for (int a = 0; a < 3; ++a) {
        uint32_t w;
        std::memcpy(&w, model + 12 + 4 * a, 4);
        lo[a] = d[a] + static_cast<int16_t>(w >> 16);
        hi[a] = d[a] + static_cast<int16_t>(w & 0xFFFF);
      }
      for (int k = noFar ? 1 : 0; k < 6 && !culled; ++k) {
        // All eight corners must be behind the same plane; corners behind different planes do not
        // prove the box is out of view. The bits of c pick the corner, so 5 takes high x, low y
        // and high z.
        bool allOut = true;
        for (int c = 0; c < 8 && allOut; ++c) {
          const int32_t x = (c & 1) ? hi[0] : lo[0];
          const int32_t y = (c & 2) ? hi[1] : lo[1];
          const int32_t z = (c & 4) ? hi[2] : lo[2];
          if (CullDot(normals[k], x, y, z) + extra[k] >= -r) allOut = false;
        }
        if (allOut) culled = true;
      }
    }
    if (culled) cull();
  }
}
