// World collision: line set-up, the walk through the zone grid, the exact
// model test, trigger faces and the segment sweep against object spheres.
#include "game/engine/collide.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/engine/item.h"
#include "game/engine/spool.h"
#include "game/engine/zone.h"
#include "game/world/trig.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "pc/matrix.h"
#include "pc/platform/gamemem.h"
#include "pc/zvstub.h"

// Tests a line against world models, reports trigger faces and sweeps a segment against object
// spheres. M3dColij_SetupLine must come first: it builds the line's rotation frame and takes a new
// stamp. M3dZone_CollideLine then walks the grid cells under the line, or a caller hands over a
// list or cell; models not yet stamped are brought into line space for the face test.
// M3dColij_FinishLine turns the hit normal to world axes and M3dColij_GetHitPoint derives the
// point. Masks, hit normal, trigger index and the GeoCop registers are shared, so one line must be
// finished before the next begins.
int32_t ColFlag20Only = 0;
int32_t ColFlag21Faces = 0;
int32_t ColFlag22Toggle = 0;
int32_t ColLineOfSight = 0;

uint16_t ColijStampCounter = 1;
uint32_t ColijSkipMask = 0;
uint32_t ColijRequiredMask = 0;
CSVector ColijHitNormal{};
const uint8_t* ColijHitFace = nullptr;
int32_t ColijTriggerIndex = -1;
int32_t ColijSegmentBest = 0;
CBody* ColijSegmentObject = nullptr;
CullCell CullCells[4][4];

namespace {

constexpr GeoCopRegisterFile& R = GeoCopRegisters;

alignas(8) uint8_t WorkAreas[2][COLIJ_WORK_AREA_BYTES];

void RunTrigger(uint32_t checksum) { Trig_TriggerChecksum(checksum); }

uint16_t Half(const uint8_t* p, uint32_t off) {
  uint16_t v;
  std::memcpy(&v, p + off, 2);
  return v;
}

int32_t Word(const uint8_t* p, uint32_t off) {
  int32_t v;
  std::memcpy(&v, p + off, 4);
  return v;
}

// Positions carry 12 fraction bits, and the shift rounds down: a difference of 8191 gives 1 and
// one of -1 gives -1.
int32_t Whole(int32_t a, int32_t b) {  // (a - b) in whole units, without overflow
  return static_cast<int32_t>((static_cast<int64_t>(a) - b) >> 12);
}

int16_t Sat16(int64_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

uint32_t ISqrt(uint64_t v) {  // floor of the square root
  // The double root can be one off for large values, so the loops below correct it in either
  // direction.
  uint64_t r = static_cast<uint64_t>(__builtin_sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return static_cast<uint32_t>(r);
}

// The normalised square root of the line set-up: the largest even shift (at
// most 30) that keeps v << k below 2^31, and r = isqrt(v << k).
struct NormRoot {
  uint32_t r;
  int32_t half;  // k / 2
};
// An even shift keeps its root a whole power of two. For v = 100 the shift is 24, r is 40960 and
// half is 12, so r >> half is 10 again; the extra bits give quotients their precision.
NormRoot NormalisedRoot(uint32_t v) {
  int32_t k = 0;
  while (k < 30 && (static_cast<uint64_t>(v) << (k + 2)) < (1ull << 31)) k += 2;
  return {ISqrt(static_cast<uint64_t>(v) << k), k / 2};
}
// q / sqrt(v) as 4.12 when q is a whole-unit value.
int16_t RootQuotient(int32_t q, const NormRoot& n) {
  // A zero root stands for a zero vector, and its quotient is taken as 0. With the root of 100, q
  // = 6 gives 2457, about 0.6 in 4.12.
  if (n.r == 0) return 0;
  return Sat16(((static_cast<int64_t>(q) << 12) << n.half) / static_cast<int64_t>(n.r));
}

bool ZeroAngles(const CItem* item) {
  return item->mAngles.x == 0 && item->mAngles.y == 0 && item->mAngles.z == 0;
}

void RotationOf(const CItem* item, int16_t (*m)[3]) {
  const int16_t a[3] = {item->mAngles.x, item->mAngles.y, item->mAngles.z};
  Matrix_FromAngles(a, m);
}

// Builds the two face masks from the mode flags.
void BuildMasks() {
  ColijSkipMask = 0;
  // The two flags cancel: this bit enters the skip mask when exactly one of them is set.
  if ((ColLineOfSight != 0) != (ColFlag22Toggle != 0)) ColijSkipMask |= FACE_MODE_22;
  if (ColFlag21Faces == 0) ColijSkipMask |= FACE_MODE_21;
  ColijRequiredMask = ColFlag20Only != 0 ? uint32_t{FACE_MODE_20} : 0u;
}


CItem* CellItem(uint32_t off) { return GameMem_Ptr<CItem>(off); }

}  // namespace

uint8_t* ColijWorkArea0 = WorkAreas[0];
uint8_t* ColijWorkArea1 = WorkAreas[1];
void (*ColijTriggerHook)(uint32_t checksum) = RunTrigger;

void M3dColij_StaticInit() { ColijHitNormal = CSVector{0, 0, 0}; }

const uint8_t* M3dColij_ItemModel(const CItem* item) {
  if (item->mRegion >= MAXPSXS) return nullptr;
  if (SpoolRegions[item->mRegion].state == SPOOL_STATE_LOADING) return nullptr;
  return Spool_ModelAt(item->mRegion, item->mModelIndex);
}

// ---- line set-up ----

void M3dColij_ResetFlags() {
  ++ColijStampCounter;
  if (ColijStampCounter != 0) return;
  // Past 65535: start again at 1 with every stamp cleared, so that no item
  // keeps a stamp that a new line could carry.
  ColijStampCounter = 1;
  for (CItem* it = EnviroItemList; it != nullptr; it = it->mNext) it->mItemWord = 0;
  for (CItem* it = EnvironmentalObjectList; it != nullptr; it = it->mNext) it->mItemWord = 0;
}

void M3dColij_SetupLine(CollisionLine* line) {
  // The differences are cut to 16 bits, so a line may span at most 32767 units on each axis. A
  // square is then at most 2^30, and the sum of three fits in 32 bits unsigned.
  const int32_t dx = static_cast<int16_t>(Whole(line->end.x, line->start.x));
  const int32_t dy = static_cast<int16_t>(Whole(line->end.y, line->start.y));
  const int32_t dz = static_cast<int16_t>(Whole(line->end.z, line->start.z));
  const uint32_t h2 = static_cast<uint32_t>(dx * dx) + static_cast<uint32_t>(dz * dz);

  line->hitItem = nullptr;
  line->hitModel = -1;
  line->hitFace = nullptr;
  line->nearest = COLLIDE_NO_HIT;
  line->nearest2 = COLLIDE_NO_HIT;
  line->reportTriggers = 0;

  // A vertical line has no heading to derive, so its frame is written directly. Row 2 maps the
  // line's own direction to +z: for dy = -5, s is -4096 and the end lies at z = 5.
  if (h2 == 0) {
    line->length = std::abs(dy);
    line->upward = dy >= 0 ? 1 : 0;
    const int16_t s = dy >= 0 ? 4096 : -4096;
    // Row 0 is a full 1.0: a raw 1 would squash x and let the face test
    // accept every face in the line's column.
    const int16_t m[3][3] = {{4096, 0, 0}, {0, 0, static_cast<int16_t>(-s)}, {0, s, 0}};
    std::memcpy(line->frame, m, sizeof m);
  } else {
    line->upward = 0;
    const NormRoot h = NormalisedRoot(h2);
    const NormRoot l = NormalisedRoot(h2 + static_cast<uint32_t>(dy * dy));
    line->length = static_cast<int32_t>(l.r >> l.half);
    const int32_t hUnits = static_cast<int32_t>(h.r >> h.half);
    const int16_t cz = RootQuotient(dz, h), cx = RootQuotient(dx, h);
    // Turns the line about y into the plane x = 0: for dx = 3 and dz = 4, cx is 2457 and cz 3276,
    // which takes x to 0 and z to nearly 5.
    const int16_t heading[3][3] = {{cz, 0, static_cast<int16_t>(-cx)}, {0, 4096, 0}, {cx, 0, cz}};
    const int16_t hl = RootQuotient(hUnits, l);
    const int16_t yl = RootQuotient(dy, l);
    // Tilts what is left onto the z axis, so that in line space the line runs from 0 to length
    // along +z. The heading has to act first, so the product wanted is pitch times heading.
    const int16_t pitch[3][3] = {{4096, 0, 0}, {0, hl, static_cast<int16_t>(-yl)}, {0, yl, hl}};
    std::memcpy(R.rotMatrix, pitch, sizeof pitch);
    Matrix_MulByRotation(heading, line->frame);
  }

  line->boxMin = CVector{std::min(line->start.x, line->end.x), std::min(line->start.y, line->end.y),
                         std::min(line->start.z, line->end.z)};
  line->boxMax = CVector{std::max(line->start.x, line->end.x), std::max(line->start.y, line->end.y),
                         std::max(line->start.z, line->end.z)};
  // The new stamp makes those of earlier lines stale, so an item listed in several cells is tested
  // once for this line.
  M3dColij_ResetFlags();
  line->stamp = ColijStampCounter;
}

// ---- lists ----

void M3dColij_CollideList(CItem* first, CollisionLine* line) {
  if (first == nullptr || line->length == 0) return;
  BuildMasks();
  std::memcpy(R.rotMatrix, line->frame, sizeof line->frame);
  ZVSTUB_CollideSuperList(first, 0, line, line->stamp);
  for (CItem* it = first; it != nullptr; it = it->mNext) {
    if (it->mItemWord == line->stamp) continue;
    it->mItemWord = line->stamp;
    M3dColij_CollideModel(it, line);
  }
}

void M3dColij_CollideCell(const uint32_t* cell, CollisionLine* line) {
  if (cell == nullptr || cell[0] == 0 || line->length == 0) return;
  BuildMasks();
  std::memcpy(R.rotMatrix, line->frame, sizeof line->frame);
  ZVSTUB_CollideCell(cell, 0, line, line->stamp);
  for (const uint32_t* p = cell; *p != 0; ++p) {
    CItem* it = CellItem(*p);
    if (it->mItemWord == line->stamp) continue;
    it->mItemWord = line->stamp;
    M3dColij_CollideModel(it, line);
  }
}

// ---- one model ----

void M3dColij_CollideModel(CItem* item, CollisionLine* line) {
  // Reloaded for each item, as a turned or scaled item leaves its own combined matrix in this
  // register.
  std::memcpy(R.lightMatrix, line->frame, sizeof line->frame);
  const uint8_t* model = M3dColij_ItemModel(item);
  if (model == nullptr) return;
  const uint32_t vertexCount = Half(model, 2);
  if (vertexCount == 0) {
    ZV_ASSERT(0, "Collision check on a model with\tno\tvertices");
    return;
  }
  if (vertexCount > static_cast<uint32_t>(COLIJ_MAX_VERTICES)) {
    // The transformed-vertex buffer holds 1400 entries: such a model is skipped.
    ZV_ASSERT(0, "Collision check on a model with\ttoo many\tvertices");
    return;
  }
  const int32_t d[3] = {Whole(item->mPos.x, line->start.x), Whole(item->mPos.y, line->start.y),
                        Whole(item->mPos.z, line->start.z)};
  const bool scaled = (item->mItemFlags & ITEM_SCALED) != 0;
  int32_t offset[3] = {d[0], d[1], d[2]};
  // A plain item shares the world's axes, so its offset is added to the vertices before the frame
  // turns them. For a turned or scaled item the matrix also carries the item's own rotation, so
  // the offset must be turned by the frame alone and go into the translation.
  if (ZeroAngles(item) && !scaled) {
    R.translation[0] = R.translation[1] = R.translation[2] = 0;
  } else {
    // The same product written out for the fixed upward frame: d = (5, 20, 7) gives (5, -7, 20).
    if (line->upward) {
      R.translation[0] = d[0];
      R.translation[1] = -d[2];
      R.translation[2] = d[1];
    } else {
      for (int i = 0; i < 3; ++i) {
        const int64_t v = static_cast<int64_t>(line->frame[i][0]) * d[0] +
                          static_cast<int64_t>(line->frame[i][1]) * d[1] +
                          static_cast<int64_t>(line->frame[i][2]) * d[2];
        R.translation[i] = static_cast<int32_t>(v >> 12);
      }
    }
    int16_t rot[3][3];
    if (ZeroAngles(item)) {
      Matrix_Identity(rot);
    } else {
      RotationOf(item, rot);
    }
    // Scaling the columns applies the scale along the item's own axes, before its rotation.
    if (scaled) Matrix_ScaleColumns(item->mScale, rot);
    int16_t light[3][3];
    Matrix_MulByLight(rot, light);  // frame x rotation x scale
    std::memcpy(R.lightMatrix, light, sizeof light);
    offset[0] = offset[1] = offset[2] = 0;
  }
  GeoCopVertexEntry* vertices = reinterpret_cast<GeoCopVertexEntry*>(ColijWorkArea0);
  // The face test reaches two units past the end; so does the depth outcode,
  // or a face square to the line just past its end would be rejected whole.
  const uint16_t shared = GeoCop_TransformVertexList(model, vertices, line->length + 2, offset);
  // A shared bit means all vertices lie beyond the same side of the line's bounds, so no face can
  // touch it.
  if (shared & (OUT_Z_BELOW | OUT_Y_BELOW | OUT_X_BELOW | OUT_Z_BEYOND | OUT_Y_ABOVE | OUT_X_ABOVE)) return;

  // Cleared per model, or an earlier model's trigger would fire again.
  ColijTriggerIndex = -1;
  ZVSTUB_CollideModelFaces(model, vertices, line, item);
  if (ColijTriggerIndex < 0) return;

  const int32_t slot = Spool_GetEnviroSlot(item->mRegion);
  if (slot < 0) {
    ZV_ASSERT(0, "Found a trigger\tzone not\tin\tthe environment");
    return;
  }
  // There are two environment slots, and the one not holding the trigger becomes the replace slot:
  // slot 0 gives 1.
  EnviroReplaceSlot = 1 - slot;
  const uint32_t* list = EnviroChecksums[slot];
  if (list == nullptr) return;
  // The list holds one checksum per model of the slot's file.
  const int32_t region = EnviroSlots[slot];
  const uint32_t count = region >= 0 && region < MAXPSXS ? Spool_ModelCount(region) : 0;
  if (static_cast<uint32_t>(ColijTriggerIndex) >= count) {
    ZV_ASSERT(0, "Trigger face past the model checksums");
    return;
  }
  if (ColijTriggerHook != nullptr) ColijTriggerHook(list[ColijTriggerIndex]);
}

int32_t M3dColij_FinishLine(CollisionLine* line) {
  if (line->hitItem == nullptr) return 0;
  int16_t rot[3][3];
  // The normal is in the item's axes, so the item's rotation brings it to the world; it is read
  // from the global and must still belong to this line.
  RotationOf(line->hitItem, rot);
  const int32_t n[3] = {ColijHitNormal.x, ColijHitNormal.y, ColijHitNormal.z};
  int16_t out[3];
  for (int i = 0; i < 3; ++i) {
    out[i] = Sat16((static_cast<int32_t>(rot[i][0]) * n[0] + static_cast<int32_t>(rot[i][1]) * n[1] +
                    static_cast<int32_t>(rot[i][2]) * n[2]) >>
                   12);
  }
  line->hitNormal = CSVector{out[0], out[1], out[2]};
  return 1;
}

void M3dColij_GetHitPoint(CollisionLine* line) {
  if (line->length <= 0) return;
  // The fraction of the line as 14 bits: nearest 50 of length 200 gives 4096, and a difference of
  // -8192 then moves the point by -2048. Meaningful only after a hit.
  const uint32_t f = Math_MulDiv64(static_cast<uint32_t>(line->nearest), 16384, static_cast<uint32_t>(line->length));
  const int32_t* s = &line->start.x;
  const int32_t* e = &line->end.x;
  int32_t* h = &line->hitPoint.x;
  for (int i = 0; i < 3; ++i) {
    const int64_t diff = static_cast<int64_t>(e[i]) - s[i];
    const uint32_t mag = Math_MulDiv64(static_cast<uint32_t>(diff < 0 ? -diff : diff), f, 16384);
    h[i] = static_cast<int32_t>(s[i] + (diff < 0 ? -static_cast<int64_t>(mag) : static_cast<int64_t>(mag)));
  }
}

// ---- the zone walk ----

namespace {

int64_t MulDiv(int64_t p, int64_t q, int64_t r) { return r == 0 ? 0 : p * q / r; }

// Moves one end of the (a, c) segment onto a = boundary.
void ClipEnd(int64_t& a, int64_t& c, int64_t aOther, int64_t cOther, int64_t boundary) {
  // Interpolates from the end with the lower c, so the division rounds the same way whichever end
  // is moved. From (0, 0) to (10, 20) with the boundary at 5 the result is (5, 10).
  const bool thisLow = c <= cOther;
  const int64_t aLow = thisLow ? a : aOther, cLow = thisLow ? c : cOther;
  const int64_t dc = c > cOther ? c - cOther : cOther - c;
  const int64_t da = a > aOther ? a - aOther : aOther - a;
  const int64_t db = boundary > aLow ? boundary - aLow : aLow - boundary;
  c = cLow + MulDiv(db, dc, da);
  a = boundary;
}

bool GridUsable(const ZoneGrid& g) {
  return g.nx >= 1 && g.nz >= 1 && g.nx <= ZONE_MAX_CELLS && g.nz <= ZONE_MAX_CELLS && g.cellSize > 0;
}

void TestCell(const ZoneGrid& g, int64_t cx, int64_t cz, CollisionLine* line) {
  if (cx < 0 || cz < 0 || cx >= g.nx || cz >= g.nz) return;
  M3dColij_CollideCell(g.cells[cx][cz], line);
}

void WalkGrid(const ZoneGrid& g, CollisionLine* line) {
  int64_t x0 = line->start.x, z0 = line->start.z, x1 = line->end.x, z1 = line->end.z;
  const int64_t size = g.cellSize;
  if (x0 == x1 && z0 == z1) {
    int64_t cx = (x0 - g.minX) / size, cz = (z0 - g.minZ) / size;
    // A point exactly on the far edge divides to nx and belongs to the last cell.
    if (cx == g.nx) cx = g.nx - 1;
    if (cz == g.nz) cz = g.nz - 1;
    // The division rounds toward zero, so a point just below the minimum would give cell 0; the
    // coordinates are compared as well.
    if (x0 < g.minX || z0 < g.minZ || cx < 0 || cz < 0 || cx >= g.nx || cz >= g.nz) {
      ZV_ASSERT(0, "Zone index out of range");
      return;
    }
    M3dColij_CollideCell(g.cells[cx][cz], line);
    return;
  }
  // Clip the (x, z) projection to the grid box.
  if (x0 < g.minX) ClipEnd(x0, z0, x1, z1, g.minX);
  if (x1 < g.minX) ClipEnd(x1, z1, x0, z0, g.minX);
  if (x0 > g.maxX) ClipEnd(x0, z0, x1, z1, g.maxX);
  if (x1 > g.maxX) ClipEnd(x1, z1, x0, z0, g.maxX);
  // After the x clip the segment may pass beside the box's corner.
  if ((z0 < g.minZ && z1 < g.minZ) || (z0 > g.maxZ && z1 > g.maxZ)) return;
  if (z0 < g.minZ) ClipEnd(z0, x0, z1, x1, g.minZ);
  if (z1 < g.minZ) ClipEnd(z1, x1, z0, x0, g.minZ);
  if (z0 > g.maxZ) ClipEnd(z0, x0, z1, x1, g.maxZ);
  if (z1 > g.maxZ) ClipEnd(z1, x1, z0, x0, g.maxZ);

  const int64_t sx = x1 - x0 > 0 ? 1 : -1;
  const int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
  const int64_t sz = z1 - z0 >= 0 ? 1 : -1;
  const int64_t dz = z1 > z0 ? z1 - z0 : z0 - z1;
  int64_t cx = (x0 - g.minX) / size, cz = (z0 - g.minZ) / size;
  int64_t rx = (x0 - g.minX) % size, rz = (z0 - g.minZ) % size;
  int64_t cx1 = (x1 - g.minX) / size, cz1 = (z1 - g.minZ) / size;
  // On the far edge the start moves into the last cell with the remainder raised to match: size
  // 100, nx 4 and offset 400 become cell 3, remainder 100.
  if (cx == g.nx) {
    cx -= 1;
    rx += size;
  }
  if (cz == g.nz) {
    cz -= 1;
    rz += size;
  }
  if (cx1 == g.nx) cx1 -= 1;
  if (cz1 == g.nz) cz1 -= 1;

  // e compares the distances to the next x and z borders, each scaled by the other axis' travel;
  // below 0 the z border comes first. With size 100, rx 50, rz 90, dx 300 and dz 100, both rising,
  // a is -50, b is 30 and e is -20.
  int64_t a = MulDiv(dz, rx, size);
  a = x0 < x1 ? a - dz : -a;
  int64_t b = MulDiv(dx, rz, size);
  if (z0 < z1) b = dx - b;
  int64_t e = a + b;

  // Every step moves one cell towards the end cell, so the walk ends after
  // exactly this many steps; an axis that has arrived no longer steps.
  int64_t xSteps = cx1 > cx ? cx1 - cx : cx - cx1;
  int64_t zSteps = cz1 > cz ? cz1 - cz : cz - cz1;
  if ((cx1 - cx) * sx < 0) xSteps = 0;  // rounding put the end behind the start
  if ((cz1 - cz) * sz < 0) zSteps = 0;
  while (xSteps + zSteps > 0) {
    TestCell(g, cx, cz, line);
    const bool stepZ = xSteps == 0 || (zSteps > 0 && e < 0);
    if (stepZ) {
      cz += sz;
      e += dx;
      --zSteps;
    } else {
      cx += sx;
      e -= dz;
      --xSteps;
    }
  }
  TestCell(g, cx, cz, line);
}

}  // namespace

void M3dZone_CollideLine(CollisionLine* line, int32_t objectsToo) {
  const ZoneGrid& g = M3dZoneGrid;
  ZV_ASSERT(g.present, "No zone information");
  BuildMasks();
  if (objectsToo) M3dColij_CollideList(EnvironmentalObjectList, line);
  if (g.present && GridUsable(g)) {
    // Drops a line wholly on one side of the grid. The x clipping in WalkGrid relies on this: when
    // one end is outside a border, the other is not.
    const bool reachX = (line->start.x >= g.minX || line->end.x >= g.minX) &&
                        (line->start.x <= g.maxX || line->end.x <= g.maxX);
    const bool reachZ = (line->start.z >= g.minZ || line->end.z >= g.minZ) &&
                        (line->start.z <= g.maxZ || line->end.z <= g.maxZ);
    if (reachX && reachZ) WalkGrid(g, line);
  }
  M3dColij_FinishLine(line);
}

// The result is 0 with or without a hit; the caller reads line->hitItem.
int32_t M3dZone_Collide(CollisionLine* line, int32_t objectsToo) {
  M3dZone_CollideLine(line, objectsToo);
  return 0;
}

// ---- segments against spheres ----

CBody* M3dColij_CollideSegment(const CVector& a, const CVector& b, CVector* hitOut, CItem* first,
                               const CItem* excluded, int32_t radiusScale) {
  const int64_t v[3] = {Whole(b.x, a.x), Whole(b.y, a.y), Whole(b.z, a.z)};
  const uint32_t len = ISqrt(static_cast<uint64_t>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  ColijSegmentObject = nullptr;
  ColijSegmentBest = COLLIDE_NO_HIT;
  if (len == 0) return nullptr;
  const int64_t u[3] = {(v[0] << 12) / len, (v[1] << 12) / len, (v[2] << 12) / len};
  const int64_t lo[3] = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  const int64_t hi[3] = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  int64_t best = COLLIDE_NO_HIT;
  CBody* hit = nullptr;
  for (CItem* it = first; it != nullptr; it = it->mNext) {
    // The cast requires that the list hold only CBody objects.
    CBody* body = static_cast<CBody*>(it);
    if (it == excluded || (body->mFlags & BODY_KILLED)) continue;
    const int64_t r = static_cast<int64_t>(radiusScale) * body->mCollisionRadius;
    const int64_t pos[3] = {it->mPos.x, it->mPos.y, it->mPos.z};
    bool inside = true;
    for (int i = 0; i < 3; ++i) inside = inside && pos[i] >= lo[i] - r && pos[i] <= hi[i] + r;
    if (!inside) continue;
    const int64_t p[3] = {(pos[0] - a.x) >> 12, (pos[1] - a.y) >> 12, (pos[2] - a.z) >> 12};
    const int64_t rr = (r >> 12) * (r >> 12);
    // u has length 1, so this cross product is as long as the centre's distance from the line. For
    // u = (1, 0, 0) and p = (10, 3, 0) it is 3, and a radius of 3 misses, since touching is no
    // hit.
    const int64_t c[3] = {(u[1] * p[2] - u[2] * p[1]) >> 12, (u[2] * p[0] - u[0] * p[2]) >> 12,
                          (u[0] * p[1] - u[1] * p[0]) >> 12};
    if (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] >= rr) continue;
    // Distance along the segment to the point nearest the centre, not to the sphere's surface; on
    // a tie the earlier item stays.
    const int64_t t = (u[0] * p[0] + u[1] * p[1] + u[2] * p[2]) >> 12;
    if (t >= best) continue;
    // A centre behind the start counts only when the start lies inside the sphere, so best can be
    // negative. The same holds past the end.
    if (t < 0 && p[0] * p[0] + p[1] * p[1] + p[2] * p[2] >= rr) continue;
    if (t > static_cast<int64_t>(len)) {
      const int64_t q[3] = {(pos[0] - b.x) >> 12, (pos[1] - b.y) >> 12, (pos[2] - b.z) >> 12};
      if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] >= rr) continue;
    }
    best = t;
    hit = body;
  }
  if (hit != nullptr) {
    ColijSegmentBest = static_cast<int32_t>(best);
    ColijSegmentObject = hit;
    if (hitOut != nullptr) {
      // The point on the line nearest the sphere's centre, in whole-unit steps from a.
      hitOut->x = static_cast<int32_t>(a.x + (((u[0] * best) >> 12) << 12));
      hitOut->y = static_cast<int32_t>(a.y + (((u[1] * best) >> 12) << 12));
      hitOut->z = static_cast<int32_t>(a.z + (((u[2] * best) >> 12) << 12));
    }
  }
  return hit;
}

// ---- the cull grid (not called) ----

void HCull_SortEnvItems() {
  ZV_ASSERT(0, "Shouldn't call me!!!");
  const ZoneGrid& g = M3dZoneGrid;
  std::memset(CullCells, 0, sizeof CullCells);
  const int64_t w = static_cast<int64_t>(g.maxX) - g.minX, h = static_cast<int64_t>(g.maxZ) - g.minZ;
  if (w <= 0 || h <= 0) return;
  auto cellOf = [&](const CItem* it) {
    // Scales the offset to quarters of the grid; an item on the far edge gives 4 and is brought
    // back to 3.
    int64_t cx = (it->mPos.x - static_cast<int64_t>(g.minX)) * 4 / w;
    int64_t cz = (it->mPos.z - static_cast<int64_t>(g.minZ)) * 4 / h;
    if (cx < 0 || cx > 3 || cz < 0 || cz > 3) {
      ZV_ASSERT(0, "object outside cull grid");
      cx = cx < 0 ? 0 : (cx > 3 ? 3 : cx);
      cz = cz < 0 ? 0 : (cz > 3 ? 3 : cz);
    }
    return static_cast<int>(cx * 4 + cz);
  };
  int32_t counts[16] = {};
  int32_t total = 0;
  for (CItem* it = EnviroItemList; it != nullptr; it = it->mNext) {
    counts[cellOf(it)]++;
    total++;
  }
  if (total == 0) return;
  CItem** sorted = static_cast<CItem**>(std::malloc(sizeof(CItem*) * static_cast<size_t>(total)));
  if (sorted == nullptr) return;
  int32_t start[16];
  // Counting sort: counts of 2, 0 and 3 give starts of 0, 2 and 2, so each cell's items lie side
  // by side.
  for (int i = 0, s = 0; i < 16; ++i) {
    start[i] = s;
    s += counts[i];
  }
  int32_t fill[16];
  std::memcpy(fill, start, sizeof fill);
  for (CItem* it = EnviroItemList; it != nullptr; it = it->mNext) sorted[fill[cellOf(it)]++] = it;
  // Relinks the items as a single list, so a cell's run ends after count items and not at a null
  // mNext.
  for (int32_t i = 0; i < total; ++i) sorted[i]->mNext = i + 1 < total ? sorted[i + 1] : nullptr;
  EnviroItemList = sorted[0];
  for (int c = 0; c < 16; ++c) {
    CullCell& cell = CullCells[c / 4][c % 4];
    cell.count = counts[c];
    if (counts[c] == 0) {
      cell.first = nullptr;
      cell.centre = CVector{static_cast<int32_t>(0xDEADBEEF), static_cast<int32_t>(0xDEADBEEF),
                            static_cast<int32_t>(0xDEADBEEF)};
      cell.radius = 0;
      continue;
    }
    cell.first = sorted[start[c]];
    int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    int32_t maxRadius = 0;
    for (int32_t i = start[c]; i < start[c] + counts[c]; ++i) {
      const CItem* it = sorted[i];
      const int64_t p[3] = {it->mPos.x, it->mPos.y, it->mPos.z};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
      if (const uint8_t* m = M3dColij_ItemModel(it)) maxRadius = std::max(maxRadius, Word(m, 8));
    }
    cell.centre = CVector{static_cast<int32_t>((lo[0] + hi[0]) / 2), static_cast<int32_t>((lo[1] + hi[1]) / 2),
                          static_cast<int32_t>((lo[2] + hi[2]) / 2)};
    uint64_t sq = 0;
    for (int k = 0; k < 3; ++k) {
      const int64_t half = ((hi[k] - lo[k]) / 2) >> 12;
      sq += static_cast<uint64_t>(half * half);
    }
    // The largest model radius plus half the diagonal of the box around the positions, turned back
    // into fixed point.
    cell.radius = static_cast<int32_t>(maxRadius + static_cast<int64_t>(ISqrt(sq)) * 4096);
  }
  std::free(sorted);
}
