/*
 * Turns source models into the park's placed models, hides walls that neighbours cover, writes the
 * results out as model bytes and joins the pieces' rails. GenObjs_BuildModelFaces lists a source
 * model's walls in its SourceRecord, GenObjs_NewModel gives a placed model one GenFace per wall,
 * GenObjs_AddNeighbour measures and hides them, and GenObjs_WriteModel copies the source with
 * turn, theme and light applied. Walls and faces come from shared pools, so
 * GenObjs_AllocThemeBuffers has to set up the face list and the lights before models are made and
 * written. Results of wall comparisons, corner lights and written models are kept only while their
 * cache is open, and what they depend on must not change meanwhile. Rails go their own way:
 * GenObjs_BuildRails places a copy for each model and merges loops first, then open strings.
 */
#include "game/editor/GenObjs.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/engine/mem.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/fixmath.h"

namespace {
// Model data is read byte by byte, low byte first, so a field may stand at any address and the
// result does not depend on the machine's byte order.
int16_t S16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put16(uint8_t* p, int32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(uint32_t(v) >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, int32_t(v & 0xFFFF));
  Put16(p + 2, int32_t(v >> 16));
}
// Pins values beyond 16 bits instead of letting them wrap: 40000 becomes 32767, not a negative
// number.
int16_t Clamp16(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The header as used here: flags at 0, vertex count at 2, count of a second set of entries at 4,
// face count at 6, radius at 8, and from 12 on the bounds as max x, min x, max y, min y, max z,
// min z. Both sets have 8 bytes per entry and stand ahead of the faces.
constexpr int32_t MODEL_HEADER = 28;
// Face records are at least 16 bytes; the largest kind (lit, textured,
// tiled) is 40.
constexpr int32_t FACE_MIN = 16;
// A face carries its own length, which is the only way to find the next one. A length outside
// FACE_MIN to FACE_MAX therefore ends every walk over the faces.
constexpr int32_t FACE_MAX = 64;

// Blocks are allocated when first needed and filled in order; FaceBlockAt is the one being filled.
ModelFaceBlock* FaceBlocks[FACE_BLOCKS] = {};
int32_t FaceBlockAt = 0;

// FaceListLast is the entry handed out most recently, from which GenObjs_TakeFace goes on
// searching.
GenFace* FaceList = nullptr;
int32_t FaceListTaken = 0;
int32_t FaceListLast = -1;

// (x, z) turned by a quarter-turn count.
void Rotate(int32_t rotation, int32_t x, int32_t z, int32_t* ox, int32_t* oz) {
  // One quarter turn takes (100, 0) to (0, 100). The mask lets any count through: 4 acts as 0 and
  // -1 as 3.
  switch (rotation & 3) {
    case 0: *ox = x; *oz = z; break;
    case 1: *ox = -z; *oz = x; break;
    case 2: *ox = -x; *oz = -z; break;
    default: *ox = z; *oz = -x; break;
  }
}

// A model with 8 vertices and 6 entries in the second set has its first face at 28 + 8 * 14 = 140.
const uint8_t* FirstFace(const uint8_t* model) {
  return model + MODEL_HEADER + 8 * (U16(model + 2) + U16(model + 4));
}

// A wall is recognised by the address of its face in the source model, so the pointer has to come
// from there and not from a written copy.
bool IsHiddenWall(const GenModel* m, const uint8_t* face) {
  for (GenFace* f = m->mFaces; f; f = f->mNext)
    if (!f->mVisible && f->mSource && f->mSource->mSourceFace == face) return true;
  return false;
}

// A model's hidden source faces, gathered once for a walk over its faces
// (most models hide none); past its room it asks IsHiddenWall each time.
struct HiddenWalls {
  const GenModel* model;
  const uint8_t* faces[16];
  int32_t count = 0;
  bool crowded = false;
  explicit HiddenWalls(const GenModel* m) : model(m) {
    for (GenFace* f = m->mFaces; f; f = f->mNext)
      if (!f->mVisible && f->mSource) {
        // A 17th hidden wall does not fit. Has then ignores the array, and MakeWriteKey refuses to
        // build a key from the incomplete list.
        if (count == 16) {
          crowded = true;
          break;
        }
        faces[count++] = f->mSource->mSourceFace;
      }
  }
  bool Has(const uint8_t* face) const {
    if (crowded) return IsHiddenWall(model, face);
    for (int32_t i = 0; i < count; i++)
      if (faces[i] == face) return true;
    return false;
  }
};

// Moves a wall's corners from the model's own frame to park coordinates and links them into a
// ring. mFacing has to be set beforehand, as it decides which axis runs along the wall and which
// is constant. Null means that the point pool ran out or that the wall has fewer than three
// corners.
OutlinePoint* BuildOutline(const GenModel* m, const GenFace* face) {
  const WallFace* w = face->mSource;
  const int32_t f = face->mFacing;
  OutlinePoint* pts[4] = {};
  const int32_t n = w->mCorners < 4 ? w->mCorners : 4;
  for (int32_t k = 0; k < n; k++) {
    OutlinePoint* p = FaceRemoval_NewPoint();
    if (p == nullptr) return nullptr;
    const int32_t a = w->mCorner[k][0], h = w->mCorner[k][1], c = w->mCorner[k][2];
    p->mHeight = m->mY + h;
    switch (f) {
      // Facings 0 and 2 run along z at a constant x, facings 1 and 3 along x at a constant z. The
      // subtracted terms undo the sign change that GenObjs_BuildModelFaces and the model's turn
      // bring about.
      case 0: p->mAlong = m->mZ - a; p->mPlane = m->mX - c; break;
      case 1: p->mAlong = m->mX - a; p->mPlane = m->mZ + c; break;
      case 2: p->mAlong = m->mZ + a; p->mPlane = m->mX + c; break;
      default: p->mAlong = m->mX + a; p->mPlane = m->mZ - c; break;
    }
    pts[k] = p;
  }
  if (n < 3) return nullptr;
  // Facings 0 and 1 mirror the along axis: their rings run backwards so
  // that both outlines of a pair run the same way.
  const bool reverse = f == 0 || f == 1;
  for (int32_t k = 0; k < n; k++) {
    if (reverse)
      pts[k]->mNext = pts[(k + n - 1) % n];
    else
      pts[k]->mNext = pts[(k + 1) % n];
  }
  return pts[0];
}

// Along and height range and the plane of a face's outline: min along,
// max along, min height, max height, plane of the first corner.
void FaceBox(const GenModel* m, const GenFace* face, int32_t box[5]) {
  // Uses the same formulas as the switch in BuildOutline without taking points from the pool. The
  // two have to be changed together, or the quick test in SharedCover would part pairs that
  // clipping finds touching.
  const WallFace* w = face->mSource;
  const int32_t n = w->mCorners < 4 ? w->mCorners : 4;
  if (n <= 0) return;
  // along = alongAt + alongStep x corner along, plane = planeAt + planeStep x across.
  int32_t alongAt, alongStep, planeAt, planeStep;
  switch (face->mFacing) {
    case 0: alongAt = m->mZ, alongStep = -1, planeAt = m->mX, planeStep = -1; break;
    case 1: alongAt = m->mX, alongStep = -1, planeAt = m->mZ, planeStep = 1; break;
    case 2: alongAt = m->mZ, alongStep = 1, planeAt = m->mX, planeStep = 1; break;
    default: alongAt = m->mX, alongStep = 1, planeAt = m->mZ, planeStep = -1; break;
  }
  int32_t lo = alongAt + alongStep * w->mCorner[0][0], hi = lo;
  int32_t low = m->mY + w->mCorner[0][1], high = low;
  for (int32_t k = 1; k < n; k++) {
    const int32_t along = alongAt + alongStep * w->mCorner[k][0], h = m->mY + w->mCorner[k][1];
    lo = along < lo ? along : lo;
    hi = along > hi ? along : hi;
    low = h < low ? h : low;
    high = h > high ? h : high;
  }
  box[0] = lo;
  box[1] = hi;
  box[2] = low;
  box[3] = high;
  box[4] = planeAt + planeStep * w->mCorner[0][2];
}

// The outline's area straight from the face's corners (turning and moving
// the outline leaves it unchanged).
int32_t CornerArea(const WallFace* w) {
  // Lets SharedCover measure a wall without building its ring; corner 0 follows the last corner,
  // so that the sum closes.
  int64_t sum = 0;
  const int32_t n = w->mCorners < 4 ? w->mCorners : 4;
  for (int32_t k = 0; k < n; k++) {
    const int32_t j = (k + 1) % n;
    sum += int64_t(w->mCorner[k][0]) * w->mCorner[j][1] - int64_t(w->mCorner[j][0]) * w->mCorner[k][1];
  }
  const int64_t half = sum >> 1;
  return int32_t(half < 0 ? -half : half);
}
}  // namespace

void* Editor_NewObject(uint32_t size) { return Editor_NewZeroed(size); }

// ---- Pools -------------------------------------------------------------

void GenObjs_ResetFaceBlocks(int32_t firstUse) {
  // Marks every block empty but keeps its memory. The WallFace records handed out before will be
  // given out again, so source records have to be rebuilt after this.
  for (int32_t b = 0; b < FACE_BLOCKS; b++) {
    if (FaceBlocks[b] == nullptr) continue;
    // Without firstUse, a block ahead of the current one that still counts records is reported.
    EDITOR_CHECK(firstUse || FaceBlocks[b]->mCount == 0 || b >= FaceBlockAt, "model face block still in use");
    FaceBlocks[b]->mCount = 0;
  }
  FaceBlockAt = 0;
}

void GenObjs_FreeFaceBlocks() {
  // After this the mFaces lists of all source records point to freed memory and must not be
  // followed.
  for (ModelFaceBlock*& b : FaceBlocks) {
    Editor_FreeZeroed(b);
    b = nullptr;
  }
  FaceBlockAt = 0;
}

WallFace* GenObjs_TakeFaceBlock() {
  // Goes on to the next block only once the current one is full. The record is cleared, so its
  // mNext starts as null, which GenObjs_BuildModelFaces relies on for the end of its list.
  while (FaceBlockAt < FACE_BLOCKS) {
    ModelFaceBlock*& b = FaceBlocks[FaceBlockAt];
    if (b == nullptr) {
      b = static_cast<ModelFaceBlock*>(Editor_NewZeroed(sizeof(ModelFaceBlock)));
      if (b == nullptr) return nullptr;
      b->mCount = 0;
    }
    if (b->mCount < FACE_BLOCK_RECORDS) {
      WallFace* w = &b->mFaces[b->mCount++];
      std::memset(w, 0, sizeof *w);
      return w;
    }
    FaceBlockAt++;
  }
  ZV_ASSERT(0, "out of ModelFace blocks");
  return nullptr;
}

void GenObjs_AllocFaceList() {
  // An existing array is used again, yet every entry is marked free. Models that still hold faces
  // would see them handed out a second time, so they have to be gone by now.
  if (FaceList == nullptr) FaceList = static_cast<GenFace*>(Editor_NewZeroed(sizeof(GenFace) * GEN_FACE_ENTRIES));
  if (FaceList == nullptr) return;
  for (int32_t i = 0; i < GEN_FACE_ENTRIES; i++) FaceList[i] = GenFace{AREA_FREE, 0, 255, nullptr, nullptr};
  FaceListTaken = 0;
  FaceListLast = -1;
}

void GenObjs_FreeFaceList() {
  Editor_FreeZeroed(FaceList);
  FaceList = nullptr;
  FaceListTaken = 0;
  FaceListLast = -1;
}

GenFace* GenObjs_TakeFace() {
  EDITOR_CHECK(FaceList != nullptr, "buffer for faces doesn't exist");
  if (FaceList == nullptr) return nullptr;
  // Tries each entry once, starting after the last one handed out: with 5 as the last, the order
  // is 6, 7 and so on, wrapping round to end at 5. The start value -1 makes entry 0 the first.
  for (int32_t k = 1; k <= GEN_FACE_ENTRIES; k++) {
    const int32_t i = (FaceListLast + k) % GEN_FACE_ENTRIES;
    if (FaceList[i].mArea != AREA_FREE) continue;
    FaceListLast = i;
    FaceListTaken++;
    // Leaving AREA_FREE is what claims the entry. It starts out visible and unmeasured.
    FaceList[i] = GenFace{AREA_UNMEASURED, 1, 255, nullptr, nullptr};
    return &FaceList[i];
  }
  ZV_ASSERT(0, "out of faces");
  return nullptr;
}

void GenObjs_GiveFacesBack(GenModel* model) {
  if (model == nullptr) return;
  for (GenFace* f = model->mFaces; f;) {
    // The link has to be read before the entry is cleared, since clearing wipes mNext.
    GenFace* next = f->mNext;
    *f = GenFace{AREA_FREE, 0, 255, nullptr, nullptr};
    FaceListTaken--;
    f = next;
  }
  model->mFaces = nullptr;
  model->mFaceCount = 0;
}

// The budget may be exceeded slightly: an overrun of 1 to 39 faces reads as 0 left, while 40 or
// more comes back as a negative number.
int32_t GenObjs_FreeFaces() {
  const int32_t n = GEN_FACE_BUDGET - FaceListTaken;
  return n < 0 && n > -40 ? 0 : n;
}

// ---- Source models -----------------------------------------------------

void GenObjs_BuildModelFaces(SourceRecord* r, const uint8_t* model, int32_t index) {
  // Fills the record with the model's size in cells, the reach of its sides and a list of its
  // upright walls. Earlier lists are dropped without being freed, because the wall records belong
  // to the face blocks. The id has to be one of the current theme's, as EditorPieces_Find looks it
  // up there.
  if (r == nullptr || model == nullptr) return;
  r->mId = uint8_t(index);
  r->mModel = model;
  r->mFlags = EditorPieces_Find(index);
  const int32_t maxX = S16(model + 12), minX = S16(model + 14), maxY = S16(model + 16), minY = S16(model + 18),
                maxZ = S16(model + 20), minZ = S16(model + 22);
  const int32_t ex = maxX - minX, ey = maxY - minY, ez = maxZ - minZ;
  // Whole cells are counted, and a remainder counts as one more only above 336 units: 336 left
  // over is dropped, 337 adds a cell.
  r->mWidth = ex / PARK_CELL_UNITS + (ex % PARK_CELL_UNITS > 336 ? 1 : 0);
  r->mDepth = ez / PARK_CELL_UNITS + (ez % PARK_CELL_UNITS > 336 ? 1 : 0);
  r->mHeight = ey / PARK_LEVEL_UNITS + (ey % PARK_LEVEL_UNITS > 166 ? 1 : 0);
  // Only riser pieces may be more than one level high here; how tall the others are is kept in
  // mRealHeight.
  if (r->mHeight < 1 || !(r->mFlags & PIECE_RISER)) r->mHeight = 1;
  r->mRealHeight = (ey + 166) / PARK_LEVEL_UNITS;
  EDITOR_CHECK(r->mRealHeight >= 0, "realHCell not set for model");
  if (r->mRealHeight < 0) r->mRealHeight = 0;
  // The four reaches are measured from the model's origin towards -x, +x, +z and -z, in this
  // order.
  r->mEdge[0] = Clamp16(-minX);
  r->mEdge[1] = int16_t(maxX);
  r->mEdge[2] = int16_t(maxZ);
  r->mEdge[3] = Clamp16(-minZ);
  r->mMaxY = int16_t(maxY);
  r->mFaces = nullptr;
  r->mFaceCount = 0;
  r->mRails = nullptr;
  // Free-standing pieces keep an empty wall list, so models made from them take no entries from
  // the face list.
  if (r->mFlags & PIECE_FREE_STANDING) return;
  const int32_t nv = U16(model + 2), nf = U16(model + 6);
  const uint8_t* vertices = model + MODEL_HEADER;
  const uint8_t* face = FirstFace(model);
  // Appending at the tail keeps the walls in the order of the model's faces; the hidden lists
  // compared in WriteKey depend on that order.
  WallFace* tail = nullptr;
  for (int32_t i = 0; i < nf; i++) {
    const int32_t size = U16(face + 2);
    if (size < FACE_MIN || size > FACE_MAX) {
      ZV_ASSERT(0, "bad face size %d in source model %d", size, index);
      return;
    }
    const uint16_t flags = U16(face);
    EDITOR_CHECK(!((flags & 0x20) && !(flags & 0x01)), "tiling should not be set for face");
    int32_t c[4][3];
    bool ok = true;
    for (int32_t k = 0; k < 4; k++) {
      // A corner that names no vertex spoils the face. Vertex 0 is read in its place so that the
      // read stays within the table, and the face is then skipped.
      const int32_t v = face[4 + k];
      if (v >= nv) ok = false;
      const uint8_t* vp = vertices + 8 * (v < nv ? v : 0);
      c[k][0] = S16(vp);
      c[k][1] = S16(vp + 2);
      c[k][2] = S16(vp + 4);
    }
    // The address is noted before moving on, as it identifies the wall later. The step forward
    // comes ahead of the tests that skip a face, so a skipped one does not hold up the walk.
    const uint8_t* source = face;
    face += size;
    if (!ok) continue;
    // A wall is a face whose corners agree in x or in z to within 1 unit. Floors and slopes agree
    // in neither and are left out.
    bool xPlane = true, zPlane = true;
    for (int32_t k = 1; k < 4; k++) {
      if (std::abs(c[k][0] - c[0][0]) > 1) xPlane = false;
      if (std::abs(c[k][2] - c[0][2]) > 1) zPlane = false;
    }
    if (!xPlane && !zPlane) continue;
    // A triangle comes as four corners with the last one repeated.
    const int32_t corners = (c[3][0] == c[2][0] && c[3][1] == c[2][1] && c[3][2] == c[2][2]) ? 3 : 4;
    int32_t w[5][3];
    for (int32_t k = 0; k < 4; k++) {
      // Each corner becomes distance along the wall, height and distance across it. For walls of
      // constant z the across value is negated, which BuildOutline and FaceBox allow for.
      w[k][0] = xPlane ? c[k][2] : c[k][0];
      w[k][1] = c[k][1];
      w[k][2] = xPlane ? c[k][0] : -c[k][2];
    }
    // Quads store their corners in zigzag order, such as bottom left, bottom right, top left, top
    // right. Exchanging the last two makes them run round the edge.
    if (corners == 4)
      for (int32_t a = 0; a < 3; a++) std::swap(w[2][a], w[3][a]);
    for (int32_t a = 0; a < 3; a++) w[corners][a] = w[0][a];
    // The turn at the second corner tells which way the corners run, and from that which way the
    // wall looks.
    const int64_t cross = int64_t(w[1][0] - w[0][0]) * (w[2][1] - w[1][1]) - int64_t(w[1][1] - w[0][1]) * (w[2][0] - w[1][0]);
    // Bit 0 is set for walls of constant z, bit 1 for walls whose corners already run with a
    // positive turn. The four codes are the four ways a wall of an unturned model can look.
    uint8_t sideCode = xPlane ? 0 : 1;
    if (cross >= 0) {
      sideCode |= 2;
    } else {
      // Negating the along value mirrors the corners, so a negative turn becomes positive. Every
      // stored wall thus runs the same way round, whichever way it looks.
      for (int32_t k = 0; k <= corners; k++) {
        w[k][0] = -w[k][0];
        w[k][2] = -w[k][2];
      }
    }
    WallFace* rec = GenObjs_TakeFaceBlock();
    // With no wall records left, the remaining walls stay unlisted: they are drawn as usual but
    // can never be hidden.
    if (rec == nullptr) return;
    rec->mSideCode = sideCode;
    rec->mCorners = uint8_t(corners);
    rec->mSourceFace = source;
    // All five places are filled. The one after the last corner repeats the first to close the
    // outline, and a triangle's fifth place is the first corner again.
    for (int32_t k = 0; k < 5; k++)
      for (int32_t a = 0; a < 3; a++) rec->mCorner[k][a] = Clamp16(k <= corners ? w[k][a] : w[0][a]);
    if (tail) tail->mNext = rec; else r->mFaces = rec;
    tail = rec;
    r->mFaceCount++;
  }
}

namespace {
// Models given back while the pool is open, linked through mNext.
GenModel* ModelPool = nullptr;
// While this is set, GenObjs_DeleteModel keeps models for GenObjs_NewModel to use again.
bool ModelPoolOpen = false;
}  // namespace

void GenObjs_OpenModelPool() { ModelPoolOpen = true; }

void GenObjs_CloseModelPool() {
  // The flag goes down first, so models deleted from now on are freed at once; then the models
  // waiting in the pool are freed. Models in use are not touched.
  ModelPoolOpen = false;
  while (ModelPool) {
    GenModel* next = ModelPool->mNext;
    Editor_FreeZeroed(ModelPool);
    ModelPool = next;
  }
}

// Makes a placed model of a source record, from the pool if one is waiting. Position, turn and
// neighbours are left for the caller to fill in. The record must outlive the model, which keeps
// pointers to it and to its walls.
GenModel* GenObjs_NewModel(SourceRecord* record, int32_t id) {
  if (record == nullptr) return nullptr;
  GenModel* m = ModelPool;
  if (m) {
    ModelPool = m->mNext;
    // Cleared as a new one would be, but for the neighbour slots: only the
    // first mNeighbourCount (0 now) are ever read.
    auto* bytes = reinterpret_cast<uint8_t*>(m);
    // The neighbour array is skipped by clearing the bytes before it and those from mGap on, so a
    // field placed between the two would keep its old value.
    std::memset(bytes, 0, offsetof(GenModel, mNeighbours));
    std::memset(bytes + offsetof(GenModel, mGap), 0, sizeof(GenModel) - offsetof(GenModel, mGap));
  } else {
    m = static_cast<GenModel*>(
        Mem_NewObjectKeeping(sizeof(GenModel), offsetof(GenModel, mNeighbours), sizeof(GenModel::mNeighbours)));
  }
  if (m == nullptr) return nullptr;
  m->mSource = record;
  m->mId = id;
  m->mItem = -1;
  m->mSourceFaces = record->mModel ? U16(record->mModel + 6) : 0;
  GenFace* tail = nullptr;
  // One face per wall, in the same order. If the face list runs out, the model is still returned,
  // and the walls without a face simply stay visible.
  for (WallFace* w = record->mFaces; w; w = w->mNext) {
    GenFace* f = GenObjs_TakeFace();
    if (f == nullptr) break;
    f->mSource = w;
    if (tail) tail->mNext = f; else m->mFaces = f;
    tail = f;
    m->mFaceCount++;
  }
  // Compares with the ids cached by EditorPieces_SetTheme, which has to have run for the current
  // theme.
  m->mIsFiller = uint8_t(EditorPieces_IsFixedPiece(record->mId));
  EDITOR_CHECK(record->mRealHeight >= 0, "realHCell not set for model");
  // A new model counts as changed, so GenObjs_AddNeighbour does not pass over its pairs.
  m->mFlags |= GENMODEL_CHANGED;
  return m;
}

// The faces go back first, because the model's list is the only record of them. With the pool open
// the model's mNext is reused for the pool, so the model must be out of its own list and its
// successor must have been read already.
void GenObjs_DeleteModel(GenModel* model) {
  if (model == nullptr) return;
  GenObjs_GiveFacesBack(model);
  if (ModelPoolOpen) {
    model->mNext = ModelPool;
    ModelPool = model;
    return;
  }
  Editor_FreeZeroed(model);
}

// Turns a wall's side code into the way it looks in the park. Even codes are exchanged before and
// after the turn, because 0 and 2 count against the sense of rotation: code 0 at rotation 1 goes
// 2, then 3, and 3 is odd and stays. Without a turn each code comes out unchanged.
int32_t GenObjs_Facing(uint8_t s, int32_t rotation) {
  int32_t f = (s & 1) ? s : 2 - s;
  f = (f + rotation) & 3;
  if (!(f & 1)) f = 2 - f;
  return f;
}

// Undoes earlier hiding and forgets the areas left, so the next comparison measures the walls
// afresh.
void GenObjs_RestoreFaces(GenModel* model) {
  for (GenFace* f = model->mFaces; f; f = f->mNext) {
    f->mVisible = 1;
    f->mArea = AREA_UNMEASURED;
  }
}

namespace {
// What two walls cover depends on their shapes, the side and the offset between the models, so
// equal keys mean equal results anywhere in the park. The turns need no field of their own: a
// wall's code together with the way it looks fixes its model's turn.
struct CoverKey {
  const WallFace* w1;
  const WallFace* w2;
  int32_t side, dx, dy, dz;
  bool operator==(const CoverKey& o) const {
    return w1 == o.w1 && w2 == o.w2 && side == o.side && dx == o.dx && dy == o.dy && dz == o.dz;
  }
};
struct CoverKeyHash {
  size_t operator()(const CoverKey& k) const {
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(k.w1)) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(reinterpret_cast<uintptr_t>(k.w2)) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= (uint64_t(uint32_t(k.dx)) << 32 | uint32_t(k.dz)) * 0xD6E8FEB86659FD93ull;
    // The side takes values 0 to 3, so it fits in the two bits that the factor 4 leaves free.
    h ^= uint64_t(uint32_t(k.dy) * 4 + uint32_t(k.side)) * 0xA0761D6478BD642Full;
    return size_t(h ^ (h >> 29));
  }
};
// What one comparison found: no outlines (nothing changes), or the two
// outline areas, whether the merge overflowed and the area covered.
struct CoverEntry {
  uint8_t noOutlines;
  uint8_t mergeOverflowed;
  int32_t area1, area2, covered;
};
bool CoverCacheOpen = false;
std::unordered_map<CoverKey, CoverEntry, CoverKeyHash>& CoverCache() {
  static std::unordered_map<CoverKey, CoverEntry, CoverKeyHash> cache;
  return cache;
}

// The open cache keeps its entries first in a small table probed in place,
// the map taking those whose probe run is full. Entries stay until the cache
// closes, so a key lies in one place from its first store on.
struct CoverSlot {
  CoverKey key;
  CoverEntry entry;
  uint32_t stamp;  // current when the cache's
};
constexpr uint32_t COVER_SLOTS = 256;
constexpr uint32_t COVER_PROBES = 8;
// The slot count is a power of two, so that a mask can wrap a probe run: one starting at 254 goes
// on with 255, 0 and 1.
CoverSlot CoverSlots[COVER_SLOTS];
uint32_t CoverStamp = 0;

// Raising the stamp empties the whole table in one step, as slots with an older stamp count as
// free.
void NextCoverStamp() {
  if (++CoverStamp == 0) {  // wrapped: no slot may look current
    for (CoverSlot& c : CoverSlots) c.stamp = 0;
    CoverStamp = 1;
  }
}

// The key's entry, or null with *room the free slot that takes it (null when
// the run is full: the map holds it then).
const CoverEntry* FindCover(const CoverKey& k, CoverSlot** room) {
  *room = nullptr;
  // Probes up to eight slots. Slots are not freed while the cache is open, so the first one
  // without the current stamp proves that the key is not stored, and it is also the place to store
  // it.
  const uint32_t h = uint32_t(CoverKeyHash{}(k));
  for (uint32_t p = 0; p < COVER_PROBES; p++) {
    CoverSlot& c = CoverSlots[(h + p) & (COVER_SLOTS - 1)];
    if (c.stamp != CoverStamp) {
      *room = &c;
      return nullptr;
    }
    if (c.key == k) return &c.entry;
  }
  // All eight slots hold other keys, so the key can only be in the map.
  auto& map = CoverCache();
  const auto it = map.find(k);
  return it != map.end() ? &it->second : nullptr;
}
}  // namespace

void GenObjs_OpenCoverCache() {
  // Keys hold the addresses of wall records. The cache must therefore not stay open while the face
  // blocks are reset and refilled, or an old result could answer for a new wall.
  CoverCache().clear();
  NextCoverStamp();
  CoverCacheOpen = true;
}

void GenObjs_CloseCoverCache() {
  CoverCacheOpen = false;
  CoverCache().clear();
  NextCoverStamp();
}

namespace {
void SharedCover(GenModel* m1, GenModel* m2, GenFace* f1, GenFace* f2, int32_t side, const int32_t* box1,
                 const int32_t* box2);
}  // namespace

void GenObjs_RemoveSharedFaces(GenModel* m1, GenModel* m2, GenFace* f1, GenFace* f2, int32_t side) {
  EDITOR_CHECK(m1 != nullptr, "model1 is NULL");
  EDITOR_CHECK(m2 != nullptr, "model2 is NULL");
  EDITOR_CHECK(f1 != nullptr, "face1 is NULL");
  EDITOR_CHECK(f2 != nullptr, "face2 is NULL");
  if (!m1 || !m2 || !f1 || !f2) return;
  EDITOR_CHECK(f1->mSource != nullptr && f2->mSource != nullptr, "source face not defined");
  if (!f1->mSource || !f2->mSource) return;
  // Each pair begins with an empty point pool, so the outlines of one pair do not use up the
  // points of the next.
  FaceRemoval_Reset();
  f1->mFacing = uint8_t(GenObjs_Facing(f1->mSource->mSideCode, m1->mRotation));
  f2->mFacing = uint8_t(GenObjs_Facing(f2->mSource->mSideCode, m2->mRotation));
  // The first wall has to look towards the given side and the second the opposite way; side ^ 2
  // exchanges 0 with 2 and 1 with 3.
  if (f1->mFacing != side || f2->mFacing != (side ^ 2)) return;
  int32_t box1[5], box2[5];
  FaceBox(m1, f1, box1);
  FaceBox(m2, f2, box2);
  SharedCover(m1, m2, f1, f2, side, box1, box2);
}

namespace {
// The rest of a pair's test once both face the right ways, with the faces'
// boxes (FaceBox) at hand.
void SharedCover(GenModel* m1, GenModel* m2, GenFace* f1, GenFace* f2, int32_t side, const int32_t* box1,
                 const int32_t* box2) {
  // Faces apart (planes more than a unit apart, or outlines that do not
  // meet) share nothing: the same result as clipping them, without it.
  if (std::abs(box1[4] - box2[4]) > 1 || box1[1] + 4 < box2[0] || box2[1] + 4 < box1[0] || box1[3] + 4 < box2[2] ||
      box2[3] + 4 < box1[2]) {
    // Nothing is covered, but unmeasured walls still get their area, and walls of 300 or less are
    // hidden as they would be after clipping; the comparison with a 32nd holds for any area above
    // that. The boxes are given 4 units of slack, more than the 3 within which FaceRemoval.cpp
    // treats points as one.
    if (f1->mArea == AREA_UNMEASURED) f1->mArea = CornerArea(f1->mSource);
    if (f2->mArea == AREA_UNMEASURED) f2->mArea = CornerArea(f2->mSource);
    if (!(f1->mArea > 300 && f1->mArea > (f1->mArea >> 5))) f1->mVisible = 0;
    if (f2->mArea < 301 || f2->mArea <= (f2->mArea >> 5)) f2->mVisible = 0;
    return;
  }
  const CoverKey key{f1->mSource, f2->mSource, side, m2->mX - m1->mX, m2->mY - m1->mY, m2->mZ - m1->mZ};
  CoverEntry found{};
  CoverSlot* room = nullptr;
  // Without an open cache there is neither a hit nor a slot, and the outlines are worked out each
  // time.
  const CoverEntry* hit = CoverCacheOpen ? FindCover(key, &room) : nullptr;
  if (hit) {
    found = *hit;
  } else {
    OutlinePoint* o1 = BuildOutline(m1, f1);
    OutlinePoint* o2 = BuildOutline(m2, f2);
    // If the pool ran short while the outlines were being built, the pair is left exactly as it
    // was.
    if (o1 == nullptr || o2 == nullptr || FaceRemoval_Overflowed()) {
      found.noOutlines = 1;
    } else {
      // Both areas are measured before the merge, since merging rewires the rings.
      found.area1 = FaceRemoval_PolygonArea(o1);
      found.area2 = FaceRemoval_PolygonArea(o2);
      found.covered = FaceRemoval_MergeOutlines(o1, o2);
      found.mergeOverflowed = FaceRemoval_Overflowed() ? 1 : 0;
    }
    // A result without outlines is kept as well, so a pair that fails is not tried again.
    if (CoverCacheOpen) {
      if (room)
        *room = CoverSlot{key, found, CoverStamp};
      else
        CoverCache().emplace(key, found);
    }
  }
  if (found.noOutlines) return;
  // Only the first comparison sets the area. Later ones go on from what is left, so several
  // neighbours can cover a wall between them.
  if (f1->mArea == AREA_UNMEASURED) f1->mArea = found.area1;
  if (f2->mArea == AREA_UNMEASURED) f2->mArea = found.area2;
  const int32_t covered = found.covered;
  if (found.mergeOverflowed) return;  // no cover: both keep their areas
  const int32_t before1 = f1->mArea;
  f1->mArea -= covered;
  // A wall stays visible only if more than 300 is left and more than a 32nd of what it had before
  // this comparison. With 462400 before, the limit is 14450: covering 450000 leaves 12400 and
  // hides it.
  if (!(f1->mArea > 300 && f1->mArea > (before1 >> 5))) f1->mVisible = 0;
  const int32_t before2 = f2->mArea;
  f2->mArea -= covered;
  // The same limits as for the first wall, written the other way round.
  if (f2->mArea < 301 || f2->mArea <= (before2 >> 5)) f2->mVisible = 0;
}

}  // namespace

// Compares the model's walls with those of each listed neighbour and hides what they cover on both
// models. The neighbour list and mNeighboursPastDepth have to be filled in first.
void GenObjs_AddNeighbour(GenModel* model) {
  if (model == nullptr || model->mSource == nullptr) return;
  // Free-standing pieces and fillers neither hide walls nor have their own hidden, and the same
  // test is made for each neighbour below.
  if ((model->mSource->mFlags & PIECE_FREE_STANDING) || model->mIsFiller) return;
  const bool sunken = model->mSource->mFlags & PIECE_SUNKEN;
  for (int32_t i = 0; i < model->mNeighbourCount && i < GEN_MAX_NEIGHBOURS; i++) {
    GenModel* n = model->mNeighbours[i];
    EDITOR_CHECK(n != nullptr, "null pointer in neighbor");
    EDITOR_CHECK(n != model, "model references itself as neighbor");
    if (n == nullptr || n == model || n->mSource == nullptr) continue;
    if ((n->mSource->mFlags & PIECE_FREE_STANDING) || n->mIsFiller) continue;
    // A pair in which neither model has changed keeps its earlier result.
    if (!((model->mFlags | n->mFlags) & GENMODEL_CHANGED)) continue;
    // The neighbours up to mNeighboursPastDepth are compared on side 1, the rest on side 0. Sunken
    // models use the opposite sides, 3 and 2.
    const int32_t side = i < model->mNeighboursPastDepth ? (sunken ? 3 : 1) : (sunken ? 2 : 0);
    // If either model is new, every wall of both takes part, hidden ones included; otherwise only
    // visible walls do.
    const bool all = (model->mFlags | n->mFlags) & GENMODEL_NEW;
    // Boxes of the neighbour's first 64 faces as they are needed (a face's
    // box depends only on its model and facing, fixed here).
    int32_t boxes[64][5];
    // One bit for each of the 64 boxes tells whether it has been worked out yet.
    uint64_t boxed = 0;
    // The visible walls of both models lose the areas left over from earlier comparisons and are
    // measured again in full.
    if (all) {
      for (GenFace* f = model->mFaces; f; f = f->mNext)
        if (f->mVisible) f->mArea = AREA_UNMEASURED;
      for (GenFace* f = n->mFaces; f; f = f->mNext)
        if (f->mVisible) f->mArea = AREA_UNMEASURED;
    }
    // A wall's facing names the way its drawn side looks. The neighbour's
    // wall that looks back at this model is face 1 of the pair, the model's
    // own wall looking at the neighbour face 2.
    for (GenFace* own = model->mFaces; own; own = own->mNext) {
      if (!all && !own->mVisible) continue;
      // A face without a source gets the facing that leads into the pair loop below, where it is
      // reported.
      const int32_t facing = own->mSource ? GenObjs_Facing(own->mSource->mSideCode, model->mRotation) : side ^ 2;
      if (facing != (side ^ 2)) {
        // A face turned away from this side shares nothing: each pair would
        // only reset the outline pool and note both facings.
        bool reset = false;
        for (GenFace* other = n->mFaces; other; other = other->mNext) {
          if (!all && !other->mVisible) continue;
          if (other->mSource == nullptr) {
            GenObjs_RemoveSharedFaces(n, model, other, own, side);  // reports it
            continue;
          }
          other->mFacing = uint8_t(GenObjs_Facing(other->mSource->mSideCode, n->mRotation));
          reset = true;
        }
        if (reset) {
          FaceRemoval_Reset();
          own->mFacing = uint8_t(facing);
        }
        continue;
      }
      // As GenObjs_RemoveSharedFaces pair by pair, with each face's box
      // worked out once for the neighbour's faces and once for this one.
      int32_t ownBox[5];
      bool ownBoxed = false;
      // k counts the neighbour's skipped faces too, so a face has the same box number for every
      // wall of the model.
      int32_t k = 0;
      for (GenFace* other = n->mFaces; other; other = other->mNext, k++) {
        if (!all && !other->mVisible) continue;
        if (own->mSource == nullptr || other->mSource == nullptr) {
          GenObjs_RemoveSharedFaces(n, model, other, own, side);  // reports it
          continue;
        }
        FaceRemoval_Reset();
        other->mFacing = uint8_t(GenObjs_Facing(other->mSource->mSideCode, n->mRotation));
        own->mFacing = uint8_t(facing);
        // The facing is stored before this test, so it is up to date on walls that do not look
        // back at the model too.
        if (other->mFacing != side) continue;
        if (!ownBoxed) {
          FaceBox(model, own, ownBox);
          ownBoxed = true;
        }
        int32_t here[5];
        int32_t* otherBox = here;
        // Faces from number 64 on have no place in the array, and their box is worked out anew for
        // each wall.
        if (k < 64) {
          otherBox = boxes[k];
          if (!(boxed >> k & 1)) FaceBox(n, other, otherBox);
          boxed |= uint64_t(1) << k;
        } else {
          FaceBox(n, other, here);
        }
        // The neighbour comes first, because its wall is the one that looks towards `side`.
        SharedCover(n, model, other, own, side, otherBox, ownBox);
      }
    }
  }
}

// ---- Writing models ----------------------------------------------------

int32_t GenObjs_ModelSize(GenModel* model, int32_t forPlay) {
  // Adds up the bytes that GenObjs_WriteModelSized will need and sets mWrittenFaces on the way.
  // Hidden walls are left out only for play; the editor's form keeps them, so that they can be
  // switched on later. A model without a source takes no bytes.
  if (model == nullptr || model->mSource == nullptr || model->mSource->mModel == nullptr) return 0;
  const uint8_t* src = model->mSource->mModel;
  int32_t size = MODEL_HEADER + 8 * (U16(src + 2) + U16(src + 4));
  const uint8_t* face = FirstFace(src);
  model->mWrittenFaces = 0;
  const HiddenWalls hidden(model);
  for (int32_t i = 0; i < U16(src + 6); i++) {
    const int32_t len = U16(face + 2);
    if (len < FACE_MIN || len > FACE_MAX) break;
    if (!(forPlay && hidden.Has(face))) {
      size += len;
      model->mWrittenFaces++;
    }
    face += len;
  }
  return size;
}

bool GenObjs_HidesWalls(const GenModel* model) {
  for (const GenFace* f = model->mFaces; f; f = f->mNext)
    if (!f->mVisible && f->mSource) return true;
  return false;
}

namespace {
// Corners lit so far in the open cache: open addressing on (x, z) packed
// into one word; an entry is one 64-bit word (the packed corner, the stamp
// above it, the light on top), current when its stamp is the cache's.
constexpr uint32_t LIT_SLOTS = 1u << 13;
constexpr uint32_t LIT_PROBES = 8;
// The slot number is the top 13 bits of the hash, which matches the 8192 slots.
uint64_t LitCache[LIT_SLOTS];
uint16_t LitStamp = 0;
bool LitCacheOpen = false;

// Coordinates beyond 16 bits cannot be packed into the key without clashing, so their light is
// worked out directly.
inline uint8_t LitCorner(int32_t x, int32_t z) {
  if (!LitCacheOpen || (uint32_t(x) + 32768u) > 0xFFFFu || (uint32_t(z) + 32768u) > 0xFFFFu)
    return GenObjs_LightCorner(x, z);
  const uint32_t key = uint32_t(uint16_t(x)) | uint32_t(uint16_t(z)) << 16;
  // The packed corner fills bits 0 to 31 and the stamp bits 32 to 47, which leaves the light at 48
  // and above. One comparison of the low 48 bits thus checks corner and stamp together.
  const uint64_t tag = uint64_t(key) | uint64_t(LitStamp) << 32;
  const uint32_t h = (key * 0x9E3779B1u) >> 19;
  for (uint32_t k = 0; k < LIT_PROBES; k++) {
    uint64_t& e = LitCache[(h + k) & (LIT_SLOTS - 1)];
    if ((e & 0xFFFFFFFFFFFFull) == tag) return uint8_t(e >> 48);
    // An entry with another stamp is a leftover, so the corner has not been stored yet, and the
    // slot is taken for it.
    if (uint16_t(e >> 32) != LitStamp) {
      const uint8_t v = GenObjs_LightCorner(x, z);
      e = tag | uint64_t(v) << 48;
      return v;
    }
  }
  return GenObjs_LightCorner(x, z);  // a crowded run: worked out each time
}
}  // namespace

namespace {
// What makes two models write the same bytes apart from their corners'
// lights: the source model, turn, theme, the flags added and the wall faces
// hidden (listed in the model's face order, so equal lists are equal sets).
struct WriteKey {
  const uint8_t* src;
  int32_t rotation, forPlay, theme;
  uint32_t modelFlags, sourceFlags;
  int32_t hiddenCount;
  const uint8_t* hidden[16];
  bool operator==(const WriteKey& o) const {
    if (src != o.src || rotation != o.rotation || forPlay != o.forPlay || theme != o.theme ||
        modelFlags != o.modelFlags || sourceFlags != o.sourceFlags || hiddenCount != o.hiddenCount)
      return false;
    // Only the first hiddenCount places are set when a key is made; the rest hold leftovers and
    // must not be compared.
    for (int32_t i = 0; i < hiddenCount; i++)
      if (hidden[i] != o.hidden[i]) return false;
    return true;
  }
};
struct WriteKeyHash {
  size_t operator()(const WriteKey& k) const {
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(k.src)) * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(uint32_t(k.rotation)) | uint64_t(uint32_t(k.forPlay)) << 2 | uint64_t(uint32_t(k.theme)) << 3 |
          uint64_t(k.modelFlags) << 8 | uint64_t(k.sourceFlags) << 24 | uint64_t(uint32_t(k.hiddenCount)) << 40) *
         0xD6E8FEB86659FD93ull;
    for (int32_t i = 0; i < k.hiddenCount; i++)
      h = (h ^ uint64_t(reinterpret_cast<uintptr_t>(k.hidden[i]))) * 0xA0761D6478BD642Full;
    return size_t(h ^ (h >> 29));
  }
};
// A model as written, and where its corner lights go: each light byte's
// offset and the vertex (by first use) it takes its light from.
struct WriteTemplate {
  // While a template is being written, lightFrom holds positions in `vertices`. KeepSpots changes
  // them to positions in `spots`, and WriteFromTemplate works only with that later form.
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> vertices;
  std::vector<uint32_t> lightAt;
  std::vector<uint8_t> lightFrom;
  // Once kept: the lit vertices' (x, z) pairs without repeats (vertices
  // above one another take one light), lightFrom naming these instead.
  std::vector<int16_t> spots;
  int32_t faces = 0;
};

// Turns a template just written at `dest` into the kept form.
void KeepSpots(WriteTemplate& t, const uint8_t* dest) {
  // At most 256 vertices can be listed, since a face names its corners with one byte each. The
  // positions are read from the written model, where the turn has already been applied.
  uint8_t spotOf[256];
  for (size_t i = 0; i < t.vertices.size(); i++) {
    const uint8_t* vp = dest + MODEL_HEADER + 8 * t.vertices[i];
    const int16_t x = S16(vp), z = S16(vp + 4);
    size_t j = 0;
    while (j < t.spots.size() && (t.spots[j] != x || t.spots[j + 1] != z)) j += 2;
    // Two vertices at the same x and z but different heights find the same pair, so each place in
    // plan is lit just once per copy.
    if (j == t.spots.size()) {
      t.spots.push_back(x);
      t.spots.push_back(z);
    }
    // j steps through x and z values, and half of it is the number of the pair.
    spotOf[i] = uint8_t(j / 2);
  }
  for (uint8_t& f : t.lightFrom) f = spotOf[f];
}
// Filled only while the light cache is open; GenObjs_OpenLightCache and GenObjs_CloseLightCache
// empty it.
std::unordered_map<WriteKey, WriteTemplate, WriteKeyHash>& Templates() {
  static std::unordered_map<WriteKey, WriteTemplate, WriteKeyHash> templates;
  return templates;
}

// Collects all that WriteFaces reads apart from the model's position. Whatever WriteFaces comes to
// depend on in future has to be added here too, or unlike models would share one template.
bool MakeWriteKey(const GenModel* m, int32_t forPlay, const HiddenWalls& walls, WriteKey* k) {
  if (walls.crowded) return false;
  k->src = m->mSource->mModel;
  k->rotation = m->mRotation & 3;
  k->forPlay = forPlay ? 1 : 0;
  k->theme = GenerateThemeNumber;
  k->modelFlags = m->mModelFlags;
  // Only the two flags that WriteFaces looks at are kept, so pieces that differ in other flags do
  // not need templates of their own.
  k->sourceFlags = m->mSource->mFlags & (PIECE_SUNKEN | PIECE_MARKER);
  k->hiddenCount = walls.count;
  for (int32_t i = 0; i < walls.count; i++) k->hidden[i] = walls.faces[i];
  return true;
}

// The write itself; with a template to fill, it notes where each light went
// and whether the limit cut the faces short.
int32_t WriteFaces(GenModel* model, uint8_t* dest, int32_t forPlay, int32_t limit, const HiddenWalls& walls,
                   WriteTemplate* record, bool* cut) {
  const uint8_t* src = model->mSource->mModel;
  const int32_t nv = U16(src + 2), nn = U16(src + 4), nf = U16(src + 6);
  const int32_t head = MODEL_HEADER + 8 * (nv + nn);
  // Copies the header and both sets of entries as they are; bounds, positions, face count and
  // flags are then corrected in place.
  std::memcpy(dest, src, size_t(head));
  const int32_t rot = model->mRotation & 3;
  const int32_t maxX = S16(src + 12), minX = S16(src + 14), maxZ = S16(src + 20), minZ = S16(src + 22);
  int32_t bx0, bz0, bx1, bz1;
  // Turning the two corners of the bounds may exchange smaller and larger: from x -100 to 300, a
  // half turn gives 100 and -300. The values are therefore sorted again before they are stored.
  Rotate(rot, minX, minZ, &bx0, &bz0);
  Rotate(rot, maxX, maxZ, &bx1, &bz1);
  Put16(dest + 12, Clamp16(bx0 > bx1 ? bx0 : bx1));
  Put16(dest + 14, Clamp16(bx0 < bx1 ? bx0 : bx1));
  Put16(dest + 20, Clamp16(bz0 > bz1 ? bz0 : bz1));
  Put16(dest + 22, Clamp16(bz0 < bz1 ? bz0 : bz1));
  // Unrotated vertices stay as copied; the others turn in a loop of their own.
  auto turn = [&](auto rotate) {
    // The loop runs through vertices and the second set alike; y is left alone, because the turn
    // is about the upright axis.
    for (int32_t i = 0; i < nv + nn; i++) {
      uint8_t* v = dest + MODEL_HEADER + 8 * i;
      int32_t x, z;
      rotate(S16(v), S16(v + 4), &x, &z);
      Put16(v, Clamp16(x));
      Put16(v + 4, Clamp16(z));
    }
  };
  switch (rot) {
    case 0: break;
    case 1: turn([](int32_t x, int32_t z, int32_t* ox, int32_t* oz) { *ox = -z, *oz = x; }); break;
    case 2: turn([](int32_t x, int32_t z, int32_t* ox, int32_t* oz) { *ox = -x, *oz = -z; }); break;
    default: turn([](int32_t x, int32_t z, int32_t* ox, int32_t* oz) { *ox = z, *oz = -x; }); break;
  }
  const int32_t theme = GenerateThemeNumber;
  const uint8_t* face = FirstFace(src);
  uint8_t* out = dest + head;
  // Corners name vertices below nv (or 0): only those entries are read.
  int16_t lit[256];
  uint8_t firstUse[256];
  // -1 stands for a vertex not lit yet. Entry 0 is set even without vertices, because corners that
  // name no vertex fall back to it.
  std::fill(lit, lit + std::min(std::max(nv, 1), 256), int16_t(-1));
  int32_t written = 0;
  for (int32_t i = 0; i < nf; i++) {
    const int32_t len = U16(face + 2);
    if (len < FACE_MIN || len > FACE_MAX) break;
    const bool hidden = walls.Has(face);
    // In play a hidden wall is left out altogether. The source pointer still has to move on, while
    // the output stays where it is.
    if (hidden && forPlay) {
      face += len;
      continue;
    }
    // The next face would pass the limit, so writing stops with the faces so far. The caller
    // learns of it through cut and does not keep the result as a template.
    if (out + len > dest + limit) {
      *cut = true;
      break;
    }
    std::memcpy(out, face, size_t(len));
    uint16_t flags = uint16_t(U16(out) | 0x800);
    // The editor's form keeps a hidden wall but clears both of its display bits.
    // GenObjs_BuildWireModel can set one of them again later.
    if (hidden) flags = uint16_t(flags & ~0xC0);
    Put16(out, flags);
    // Bits 9 to 12 hold the material. The word 0x0200 has material 1, which theme 1 replaces with
    // 12, giving 0x1800; all other bits stay.
    const uint16_t word = U16(out + 14);
    const int32_t material = GenObjs_ThemeMaterial((word >> 9) & 15, theme);
    Put16(out + 14, int32_t((word & ~(15u << 9)) | uint32_t(material & 15) << 9));
    // Flag 0x10 marks a triangle, which has three lights to fill in instead of four.
    const int32_t corners = (flags & 0x10) ? 3 : 4;
    for (int32_t k = 0; k < corners; k++) {
      const int32_t v = out[4 + k] < nv ? out[4 + k] : 0;
      // Faces share their corners: each vertex is lit once.
      if (v < 256 && lit[v] < 0) {
        const uint8_t* vp = dest + MODEL_HEADER + 8 * v;
        // Light depends on the place in the park, so the model's position is added to the vertex
        // as already turned.
        lit[v] = LitCorner(model->mX + S16(vp), model->mZ + S16(vp + 4));
        if (record) {
          firstUse[v] = uint8_t(record->vertices.size());
          record->vertices.push_back(uint8_t(v));
        }
      }
      out[8 + k] = uint8_t(lit[v < 256 ? v : 0]);
      if (record) {
        // Stored as a distance from the start of the model, so that it fits any later destination.
        record->lightAt.push_back(uint32_t(out + 8 + k - dest));
        record->lightFrom.push_back(firstUse[v < 256 ? v : 0]);
      }
    }
    out += len;
    written++;
    face += len;
  }
  // The count copied from the source is replaced, as hidden or cut faces may be missing.
  Put16(dest + 6, written);
  uint16_t mflags = uint16_t(U16(dest) | model->mModelFlags);
  // Sunken pieces get 0x200 in either form, markers 0x20 only in play.
  if (model->mSource->mFlags & PIECE_SUNKEN) mflags |= 0x200;
  if (forPlay && (model->mSource->mFlags & PIECE_MARKER)) mflags |= 0x20;
  Put16(dest, mflags);
  model->mWrittenFaces = written;
  model->mWritten = dest;
  if (record) record->faces = written;
  return int32_t(out - dest);
}

// Another model of the same key: the template's bytes with its own lights.
int32_t WriteFromTemplate(GenModel* model, uint8_t* dest, const WriteTemplate& t) {
  // Positions in the bytes are relative to the model, so only the lights differ from one copy to
  // the next. The caller has made sure that the destination is large enough.
  const size_t size = t.bytes.size();
  std::memcpy(dest, t.bytes.data(), size);
  uint8_t value[256];
  const int16_t* spot = t.spots.data();
  for (size_t i = 0, n = t.spots.size() / 2; i < n; i++, spot += 2)
    value[i] = LitCorner(model->mX + spot[0], model->mZ + spot[1]);
  const uint32_t* at = t.lightAt.data();
  const uint8_t* from = t.lightFrom.data();
  for (size_t i = 0, n = t.lightAt.size(); i < n; i++) dest[at[i]] = value[from[i]];
  model->mWrittenFaces = t.faces;
  model->mWritten = dest;
  return int32_t(size);
}
}  // namespace

void GenObjs_OpenLightCache() {
  // As with the cover cache, a new stamp puts every older entry out of use at once. Stamp 0 is
  // left out, because cleared entries carry it.
  if (++LitStamp == 0) {  // the stamp wrapped: no entry may look current
    for (uint64_t& e : LitCache) e = 0;
    LitStamp = 1;
  }
  LitCacheOpen = true;
  // Templates name source models by address, so none may be carried over from an earlier use. The
  // lights in ParkLights have to be in place before the cache opens and stay fixed until it
  // closes.
  Templates().clear();
}

void GenObjs_CloseLightCache() {
  LitCacheOpen = false;
  Templates().clear();
}

int32_t GenObjs_WriteModel(GenModel* model, uint8_t* dest, int32_t forPlay) {
  // A model like one written before is its template, which is the size.
  if (LitCacheOpen && dest && model && model->mSource && model->mSource->mModel &&
      U16(model->mSource->mModel + 2) != 0) {
    // This path skips GenObjs_ModelSize and tests no limit, so dest needs room for the whole
    // model.
    const HiddenWalls walls(model);
    WriteKey key;
    if (MakeWriteKey(model, forPlay, walls, &key)) {
      const auto hit = Templates().find(key);
      if (hit != Templates().end()) return WriteFromTemplate(model, dest, hit->second);
    }
  }
  return GenObjs_WriteModelSized(model, dest, forPlay, GenObjs_ModelSize(model, forPlay));
}

// Writes at most `limit` bytes and returns how many were written; a model that does not fit keeps
// its header and vertices and loses its last faces. The limit has to cover at least the header and
// both sets of entries, which are copied without a test.
int32_t GenObjs_WriteModelSized(GenModel* model, uint8_t* dest, int32_t forPlay, int32_t limit) {
  if (limit == 0 || dest == nullptr) return 0;
  const HiddenWalls walls(model);
  WriteKey key;
  // While the lights are fixed, models alike are written once and copied.
  if (!LitCacheOpen || U16(model->mSource->mModel + 2) == 0 || !MakeWriteKey(model, forPlay, walls, &key)) {
    bool cut = false;
    return WriteFaces(model, dest, forPlay, limit, walls, nullptr, &cut);
  }
  auto& templates = Templates();
  const auto hit = templates.find(key);
  if (hit != templates.end()) {
    // A template longer than the limit cannot be copied, so the model is written face by face up
    // to the limit instead.
    if (int64_t(hit->second.bytes.size()) <= int64_t(limit)) return WriteFromTemplate(model, dest, hit->second);
    bool cut = false;
    return WriteFaces(model, dest, forPlay, limit, walls, nullptr, &cut);
  }
  WriteTemplate t;
  bool cut = false;
  const int32_t size = WriteFaces(model, dest, forPlay, limit, walls, &t, &cut);
  // Only a complete model becomes a template; a cut one would pass its missing faces on to every
  // later copy.
  if (!cut) {
    t.bytes.assign(dest, dest + size);
    KeepSpots(t, dest);
    templates.emplace(key, std::move(t));
  }
  return size;
}

// Switches the outline display of a model's hidden walls in the bytes already written. Source and
// written faces are walked side by side, which works only for the editor's form, where no face is
// left out; the comparison of the two counts guards that.
void GenObjs_BuildWireModel(GenModel* model, int32_t on, GenModel* other, int32_t side) {
  if (model == nullptr || model->mSource == nullptr) return;
  if (model->mSource->mFlags & PIECE_SUNKEN) return;
  if (on) {
    EDITOR_CHECK(other != nullptr, "wire_model is NULL");
    if (other == nullptr) return;
  }
  uint8_t* written = model->mWritten;
  if (written == nullptr) return;
  const uint8_t* src = model->mSource->mModel;
  EDITOR_CHECK(U16(written + 6) == U16(src + 6), "NumFaces should equal num_source_faces");
  if (U16(written + 6) != U16(src + 6)) return;
  const uint8_t* sface = FirstFace(src);
  uint8_t* wface = written + (FirstFace(src) - src);
  for (int32_t i = 0; i < U16(src + 6); i++) {
    const int32_t len = U16(sface + 2);
    if (len < FACE_MIN || len > FACE_MAX) break;
    for (GenFace* f = model->mFaces; f; f = f->mNext) {
      // Visible walls are passed over, so only bytes whose display bits were cleared on writing
      // are changed here.
      if (f->mVisible || f->mSource == nullptr || f->mSource->mSourceFace != sface) continue;
      uint16_t flags = U16(wface);
      if (!on)
        flags = uint16_t(flags & ~0x80);
      else if (f->mFacing == (side ^ 2))
        flags = uint16_t(flags | 0x80);
      Put16(wface, flags);
    }
    sface += len;
    wface += len;
  }
}

void GenObjs_SetFaceDisplay(uint8_t* model, int32_t on) {
  if (model == nullptr) return;
  uint8_t* face = model + MODEL_HEADER + 8 * (U16(model + 2) + U16(model + 4));
  for (int32_t i = 0; i < U16(model + 6); i++) {
    const int32_t len = U16(face + 2);
    if (len < FACE_MIN || len > FACE_MAX) break;
    uint16_t flags = U16(face);
    // A face that has either display bit ends with exactly one of them: 0x40 when on, 0x80 when
    // off. A face with neither is a hidden wall and stays as it is.
    if (flags & 0xC0) flags = uint16_t(on ? (flags | 0x40) & ~0x80 : (flags & ~0x40) | 0x80);
    Put16(face, flags);
    face += len;
  }
}

void GenObjs_SetBrightness(GenModel* model, int32_t on, int32_t level) {
  if (model == nullptr) return;
  model->mBrightness = on ? 1024u : 0u;
  // Puts the level in the third byte and a quarter of it in each of the lower two: 128 gives
  // 0x800000 + 32 * 257 = 0x802020.
  model->mHighlight = on ? (uint32_t(level) << 16) + uint32_t(level / 4) * 257u : 0u;
}

// ---- Gap curtains and pits --------------------------------------------

void GenObjs_SetGapLine(GapPiece* piece, int32_t side, int32_t s, int32_t e) {
  if (piece == nullptr) return;
  EDITOR_CHECK(piece->mModel != nullptr, "model member of GapPiece not set");
  if (piece->mModel == nullptr) return;
  const GenModel* m = piece->mModel;
  piece->mSide = side;
  piece->mEdgeStart = s;
  piece->mEdgeEnd = e;
  // The park's origin is the middle of the grid. x grows with the column, while z falls as the row
  // grows, so T is the edge with the larger z.
  const int32_t L = (m->mColumn - GridWidth / 2) * PARK_CELL_UNITS;
  const int32_t R = L + PARK_CELL_UNITS * m->mWidth;
  const int32_t T = (GridHeight / 2 - m->mRow) * PARK_CELL_UNITS;
  const int32_t B = T - PARK_CELL_UNITS * m->mDepth;
  const int32_t y = -PARK_LEVEL_UNITS * m->mSlot + 16;
  int32_t x0, z0, x1, z1;
  // Sides 0 to 3 are the edges at larger x, larger z, smaller x and smaller z. s and e lengthen
  // the line by 340 units a step at its two ends, and they change places on opposite sides: side 0
  // with s = 1 and e = 2 runs from B - 340 to T + 680.
  switch (side & 3) {
    case 0: x0 = x1 = R; z0 = B - 340 * s; z1 = T + 340 * e; break;
    case 1: z0 = z1 = T; x0 = L - 340 * e; x1 = R + 340 * s; break;
    case 2: x0 = x1 = L; z0 = B - 340 * e; z1 = T + 340 * s; break;
    default: z0 = z1 = B; x0 = L - 340 * s; x1 = R + 340 * e; break;
  }
  piece->mLine[0][0] = x0;
  piece->mLine[0][1] = y;
  piece->mLine[0][2] = z0;
  piece->mLine[1][0] = x1;
  piece->mLine[1][1] = y;
  piece->mLine[1][2] = z1;
  // Kept with the line, since GenObjs_WriteGapPiece takes the middle from it.
  for (int32_t a = 0; a < 3; a++) piece->mDelta[a] = piece->mLine[1][a] - piece->mLine[0][a];
}

// A grid of 7 by 7 vertices, 72 entries in the second set and 72 faces of 16 bytes: 28 + 968 +
// 1152 = 2148 bytes. GenObjs_WriteGapPiece returns this size, so the counts have to be changed in
// both places.
int32_t GenObjs_GapPieceSize() { return MODEL_HEADER + 8 * (49 + 72) + 72 * 16; }

int32_t GenObjs_WriteGapPiece(GapPiece* piece, uint8_t* d) {
  if (piece == nullptr || d == nullptr) return 0;
  const int32_t size = GenObjs_GapPieceSize();
  std::memset(d, 0, size_t(size));
  const bool shown = piece->mComplete && piece->mVisible;
  // The two values differ in 0x20, which is set while the gap is incomplete or switched off.
  Put16(d, shown ? 0x418 : 0x438);
  Put16(d + 2, 49);
  Put16(d + 4, 72);
  Put16(d + 6, 72);
  // Relative to the line's middle, where the curtain's item stands.
  const int32_t mx = piece->mLine[0][0] + piece->mDelta[0] / 2, mz = piece->mLine[0][2] + piece->mDelta[2] / 2;
  const int32_t ax = piece->mLine[0][0] - mx, az = piece->mLine[0][2] - mz;
  const int32_t bx = piece->mLine[1][0] - mx, bz = piece->mLine[1][2] - mz;
  // The square of the greater distance from the middle to an end of the line; the height is added
  // in the loop below.
  int32_t r2 = ax * ax + az * az;
  if (bx * bx + bz * bz > r2) r2 = bx * bx + bz * bz;
  int32_t radius = 1;
  while (radius * radius < r2 + 4080 * 4080) radius++;
  Put32(d + 8, uint32_t(radius) << 12);
  Put16(d + 12, Clamp16(ax > bx ? ax : bx));
  Put16(d + 14, Clamp16(ax < bx ? ax : bx));
  Put16(d + 16, 0);
  // The curtain rises from 0 to -4080, six steps of 680, as y falls upward here. The bounds have
  // to agree with the rows of vertices written below.
  Put16(d + 18, -4080);
  Put16(d + 20, Clamp16(az > bz ? az : bz));
  Put16(d + 22, Clamp16(az < bz ? az : bz));
  Put16(d + 24, 0);
  Put16(d + 26, -1);
  uint8_t* v = d + MODEL_HEADER;
  // Seven rows of seven vertices, spread evenly from one end of the line to the other; dividing by
  // 6 puts the last column exactly on the end.
  for (int32_t r = 0; r < 7; r++)
    for (int32_t k = 0; k < 7; k++, v += 8) {
      Put16(v, Clamp16(ax + (bx - ax) * k / 6));
      Put16(v + 2, -680 * r);
      Put16(v + 4, Clamp16(az + (bz - az) * k / 6));
    }
  // Even sides run along z, so their entries point along x, and odd sides the other way about.
  // Each pair holds the two opposite directions, 4096 long.
  const bool alongZ = (piece->mSide & 1) == 0;
  for (int32_t i = 0; i < 36; i++, v += 16) {
    Put16(v + (alongZ ? 0 : 4), alongZ ? 4096 : -4096);
    Put16(v + 8 + (alongZ ? 0 : 4), alongZ ? -4096 : 4096);
  }
  uint8_t* f = v;
  for (int32_t r = 0; r < 6; r++)
    for (int32_t k = 0; k < 6; k++) {
      // With seven vertices to a row, the square in row 2 and column 3 starts at 17 and uses 17,
      // 18, 24 and 25. It is written twice with its corners in opposite order, so that there is
      // one face for each side of the curtain.
      const int32_t first = r * 7 + k;
      const uint8_t quads[2][4] = {{uint8_t(first), uint8_t(first + 1), uint8_t(first + 7), uint8_t(first + 8)},
                                   {uint8_t(first + 1), uint8_t(first), uint8_t(first + 8), uint8_t(first + 7)}};
      for (int32_t q = 0; q < 2; q++, f += 16) {
        Put16(f, 0x80);
        Put16(f + 2, 16);
        std::memcpy(f + 4, quads[q], 4);
        Put16(f + 8, 0x8080);
        Put16(f + 10, 0xFF);
        Put16(f + 12, q == 0 ? 16 * r * k + 8 : 16 * r * k);
        Put16(f + 14, piece->mComplete ? 2 : 0);
      }
    }
  return size;
}

void GenObjs_SetGapPieceVisible(GapPiece* piece, int32_t on) {
  if (piece == nullptr) return;
  // An incomplete gap cannot be switched on, whatever is asked for.
  piece->mVisible = uint8_t(on && piece->mComplete);
}

// Four vertices, one further entry and one face: 28 + 40 + 16 = 84 bytes.
int32_t GenObjs_KillModelSize() { return MODEL_HEADER + 8 * (4 + 1) + 16; }

int32_t GenObjs_WriteKillModel(KillRecord* record, uint8_t* d) {
  if (record == nullptr || d == nullptr) return 0;
  const int32_t size = GenObjs_KillModelSize();
  // Clearing everything first gives the fields that are not written below the value 0. The model
  // is a single flat square, 680 units a side at y = 170, and from the record nothing but its
  // presence is used.
  std::memset(d, 0, size_t(size));
  Put16(d, 0x38);
  Put16(d + 2, 4);
  Put16(d + 4, 1);
  Put16(d + 6, 1);
  Put32(d + 8, uint32_t(170 + 2 * 340) << 12);
  Put16(d + 12, 340);
  Put16(d + 14, -340);
  Put16(d + 16, 170);
  Put16(d + 18, 170);
  Put16(d + 20, 340);
  Put16(d + 22, -340);
  // In zigzag order, as GenObjs_BuildModelFaces expects of a quad, so the face can name the
  // corners simply as 0, 1, 2, 3.
  const int16_t corners[4][3] = {{-340, 170, 340}, {340, 170, 340}, {-340, 170, -340}, {340, 170, -340}};
  uint8_t* v = d + MODEL_HEADER;
  for (const auto& c : corners) {
    Put16(v, c[0]);
    Put16(v + 2, c[1]);
    Put16(v + 4, c[2]);
    v += 8;
  }
  // The one entry of the second set points along negative y, at right angles to the square.
  Put16(v + 2, -4096);
  v += 8;
  Put16(v, 0x80);
  Put16(v + 2, 16);
  const uint8_t idx[4] = {0, 1, 2, 3};
  std::memcpy(v + 4, idx, 4);
  Put16(v + 8, 0x8080);
  Put16(v + 10, 0xFF);
  Put16(v + 12, 0);
  Put16(v + 14, 2);
  return size;
}

// ---- Theme buffers and park lights ------------------------------------

ParkLightSet ParkLights{};

namespace {
// `cells` lists a column and a row for each light, and only the first `count` of the eight places
// are used.
struct LightDef {
  int32_t count, contrast, strength, falloff;
  int32_t cells[8][2];
};
// Indexed by theme, then by grid size. The cells are grid positions, so a set fits only the size
// it is listed under.
const LightDef LightSets[4][5] = {
    {{4, 30, 1228800, 11, {{4, 4}, {12, 4}, {4, 12}, {12, 12}}},
     {4, 30, 1228800, 11, {{6, 6}, {18, 6}, {6, 18}, {18, 18}}},
     {4, 30, 1228800, 11, {{6, 6}, {24, 6}, {6, 24}, {24, 24}}},
     {6, 30, 1228800, 11, {{4, 5}, {26, 5}, {4, 13}, {26, 13}, {11, 6}, {11, 12}}},
     {6, 30, 1228800, 11, {{1, 3}, {9, 3}, {26, 3}, {34, 3}, {48, 3}, {56, 3}}}},
    {{3, 30, 563200, 12, {{5, 6}, {5, 10}, {8, 8}}},
     {6, 30, 512000, 12, {{5, 4}, {5, 12}, {5, 20}, {19, 8}, {19, 12}, {19, 16}}},
     {7, 30, 768000, 12, {{8, 5}, {22, 8}, {8, 13}, {22, 23}, {8, 19}, {8, 27}, {22, 15}}},
     {8, 40, 256000, 10, {{6, 5}, {24, 5}, {6, 13}, {24, 13}, {11, 4}, {15, 4}, {21, 4}, {14, 14}}},
     {4, 30, 1105900, 13, {{8, 3}, {23, 3}, {38, 3}, {53, 3}}}},
    {{1, 40, 1382400, 13, {{8, 8}}},
     {4, 40, 1382400, 13, {{6, 6}, {18, 6}, {6, 18}, {18, 18}}},
     {4, 40, 1382400, 13, {{8, 8}, {22, 8}, {8, 22}, {22, 22}}},
     {4, 40, 1382400, 13, {{6, 5}, {24, 5}, {6, 13}, {24, 13}}},
     {4, 40, 1382400, 13, {{6, 3}, {19, 3}, {42, 3}, {54, 3}}}},
    {{6, 60, 537600, 10, {{8, 14}, {2, 0}, {8, 4}, {14, 0}, {2, 8}, {14, 8}}},
     {5, 50, 1766400, 11, {{6, 0}, {18, 6}, {24, 10}, {18, 20}, {4, 20}}},
     {5, 50, 1766400, 11, {{6, 6}, {24, 6}, {6, 24}, {24, 24}, {12, 12}}},
     {5, 50, 1766400, 11, {{5, 4}, {25, 4}, {5, 14}, {25, 14}, {15, 7}}},
     {4, 60, 588800, 9, {{10, 3}, {20, 3}, {40, 3}, {50, 3}}}},
};

// One row per material and one column per theme; -1 leaves the material as it is.
const int8_t MaterialSubstitution[16][4] = {
    {-1, -1, -1, -1}, {0, 12, 2, 0},    {-1, -1, -1, -1}, {-1, -1, -1, -1}, {2, 2, 2, 12},  {0, 0, 2, 12},
    {0, 2, 2, 12},    {-1, -1, -1, -1}, {0, 2, 0, 2},     {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
    {-1, -1, -1, -1}, {-1, -1, -1, -1}, {0, 12, 2, 2},    {-1, -1, -1, -1},
};
}  // namespace

// Material 5 becomes 2 in theme 2 and 12 in theme 3. A material or theme outside the table comes
// back unchanged.
int32_t GenObjs_ThemeMaterial(int32_t material, int32_t theme) {
  if (material < 0 || material > 15 || theme < 0 || theme > 3) return material;
  const int32_t v = MaterialSubstitution[material][theme];
  return v < 0 ? material : v;
}

// Needs the theme, the grid size index and the grid's width and height to be set. Besides
// preparing the lights it marks the whole face list free, so it has to run before any model takes
// faces.
void GenObjs_AllocThemeBuffers() {
  Debug_Printf("GenerateThemeNumber is %d, GridSizeIndex is %d\n", int(GenerateThemeNumber), int(GridSizeIndex));
  const int32_t theme = GenerateThemeNumber >= 0 && GenerateThemeNumber < 4 ? GenerateThemeNumber : 0;
  // A size index out of range falls back to 1 and a theme out of range to 0.
  const int32_t size = GridSizeIndex >= 0 && GridSizeIndex < 5 ? GridSizeIndex : 1;
  const LightDef& def = LightSets[theme][size];
  ParkLights.mCount = def.count;
  ParkLights.mContrast = def.contrast;
  ParkLights.mStrength = def.strength;
  ParkLights.mFalloff = def.falloff;
  for (int32_t i = 0; i < def.count; i++) {
    // Changes a cell to park units from the middle of the grid. On a grid 16 by 16, cell (4, 4)
    // lies 4 cells towards negative x and 4 towards positive z.
    ParkLights.mLights[i].mX = (def.cells[i][0] - GridWidth / 2) * PARK_CELL_UNITS;
    ParkLights.mLights[i].mZ = (GridHeight / 2 - def.cells[i][1]) * PARK_CELL_UNITS;
  }
  for (int32_t i = 0; i < 1024; i++) {
    // A falloff above 10 makes the ramp drop faster than evenly. With 12, step 523 gives (1023 -
    // 600) * 256 / 1024 = 105, while step 100 comes out negative and is set to 0.
    const int32_t v = ((1023 - (1023 - i) * def.falloff / 10) * 256) / 1024;
    ParkLights.mRamp[i] = v > 0 ? v : 0;
  }
  // Draws values towards 128 by the contrast in percent: with 30, 0 becomes 89, 128 stays 128 and
  // 255 becomes 166.
  for (int32_t i = 0; i < 256; i++) ParkLights.mContrastTable[i] = ((i - 128) * def.contrast + 12800) / 100;
  GenObjs_AllocFaceList();
}

void GenObjs_FreeThemeBuffers() { GenObjs_FreeFaceList(); }

// Adds up what each light gives at a point, going by the square of its distance in plan; height
// plays no part. The sum is capped at 255 to stay within the contrast table.
uint8_t GenObjs_LightCorner(int32_t x, int32_t z) {
  int32_t total = 0;
  for (int32_t i = 0; i < ParkLights.mCount && i < 8; i++) {
    const int64_t dx = x - ParkLights.mLights[i].mX, dz = z - ParkLights.mLights[i].mZ;
    const int64_t d = dx * dx + dz * dz;
    // strength x 1024 / d reaches 1023 for every d up to strength x 1024 / 1023.
    const int64_t scaled = int64_t(ParkLights.mStrength) * 1024;
    int64_t index = 1023;
    // Close to a light the index stays at 1023, the brightest step. This also covers a distance of
    // 0, so nothing is divided by zero. Farther away, strength 1228800 at a distance of 2000 units
    // gives 1258291200 / 4000000 = 314.
    if (d * 1023 > scaled)  // both fit 32 bits here: the narrower division is the quicker
      index = scaled <= UINT32_MAX && d <= UINT32_MAX ? int64_t(uint32_t(scaled) / uint32_t(d)) : scaled / d;
    total += ParkLights.mRamp[index];
  }
  return uint8_t(ParkLights.mContrastTable[total < 255 ? total : 255]);
}

// ---- Rail strings ------------------------------------------------------

namespace {
// Bound on any walk along a string's points.
constexpr int32_t RAIL_WALK_LIMIT = 1 << 16;

// The copy is not linked to anything; the caller has to set its mNext.
RailPoint* CopyPoint(const RailPoint* p) {
  RailPoint* c = RailPoint_New(p->mX, p->mY, p->mZ, p->mKind, p->mTrickId);
  return c;
}

void FreePoint(RailPoint* p) { Editor_FreeZeroed(p); }

// The points of a string in order, once round a loop.
std::vector<RailPoint*> Points(const RailString* s) {
  std::vector<RailPoint*> v;
  // Stops when the next point is the first again, so a loop is listed once. The limit ends the
  // walk on a chain that runs into a ring without coming back to its first point.
  for (RailPoint* p = s ? s->mFirst : nullptr; p && int32_t(v.size()) < RAIL_WALK_LIMIT; p = p->mNext) {
    v.push_back(p);
    if (p->mNext == s->mFirst) break;
  }
  return v;
}

// For a loop this is the point whose mNext leads back to the first.
RailPoint* LastPoint(const RailString* s) {
  const std::vector<RailPoint*> v = Points(s);
  return v.empty() ? nullptr : v.back();
}

// Points know only the next one, so the string is walked to find the one before. The first point
// of a loop is preceded by the last; that of an open string has none.
RailPoint* PointBefore(const RailString* s, const RailPoint* p) {
  const std::vector<RailPoint*> v = Points(s);
  for (size_t i = 0; i < v.size(); i++)
    if (v[i] == p) return i > 0 ? v[i - 1] : (s->mLoop ? v.back() : nullptr);
  return nullptr;
}

// Relies on the bounds set by Countpoints, so they have to be up to date. The slack of 6 equals
// the distance at which GenObjs_SamePoint takes two points for one.
bool BoxesTouch(const RailString* a, const RailString* b) {
  for (int32_t k = 0; k < 3; k++)
    if (a->mMin[k] > b->mMax[k] + 6 || b->mMin[k] > a->mMax[k] + 6) return false;
  return true;
}

// Deletes the points strictly between from and to (following next).
void DeleteBetween(RailPoint* from, RailPoint* to) {
  // Also links from to to. With from equal to to nothing happens; otherwise to has to be
  // reachable, or every point after from is freed.
  if (from == nullptr || from == to) return;
  RailPoint* p = from->mNext;
  for (int32_t n = 0; p && p != to && n < RAIL_WALK_LIMIT; n++) {
    RailPoint* next = p->mNext;
    FreePoint(p);
    p = next;
  }
  from->mNext = to;
}

// p keeps its position but goes on where the other point did, with that point's kind and trick id.
// The other point is then no longer needed, and the caller frees it.
void TakePlace(RailPoint* p, const RailPoint* of) {
  p->mNext = of->mNext;
  p->mKind = of->mKind;
  p->mTrickId = of->mTrickId;
}

// Forgets the points without freeing them, for strings whose points now belong to another string
// or are already freed.
void Empty(RailString* s) {
  s->mFirst = nullptr;
  s->mCount = 0;
  s->mLoop = 0;
}

// Does not take the string out of a list; that has to be done first.
void FreeString(RailString* s) {
  if (s == nullptr) return;
  RailString_FreePoints(s);
  Editor_FreeZeroed(s);
}

// Reads the stored count, so Countpoints must have run after any change to the points.
bool HasPoints(const RailString* s) { return s && s->mFirst && s->mCount >= 2; }
}  // namespace

RailPoint* RailPoint_New(int32_t x, int32_t y, int32_t z, int32_t kind, int32_t trickId) {
  RailPoint* p = static_cast<RailPoint*>(Editor_NewZeroed(sizeof(RailPoint)));
  p->mX = Clamp16(x);
  p->mY = Clamp16(y);
  p->mZ = Clamp16(z);
  p->mKind = kind;
  p->mTrickId = trickId;
  return p;
}

// Leaves the string itself in place, empty and ready for new points.
void RailString_FreePoints(RailString* s) {
  if (s == nullptr) return;
  // As Points, into one kept buffer: every point is found before any is freed.
  static std::vector<RailPoint*> points;
  points.clear();
  for (RailPoint* p = s->mFirst; p && int32_t(points.size()) < RAIL_WALK_LIMIT; p = p->mNext) {
    points.push_back(p);
    if (p->mNext == s->mFirst) break;
  }
  for (RailPoint* p : points) FreePoint(p);
  Empty(s);
}

// With `close` the point becomes the last of a loop and leads back to the first. Only the count is
// kept up here; the bounds need a call of Countpoints once all points are in.
void RailString_AddPoint(RailString* s, RailPoint* p, int32_t close) {
  EDITOR_CHECK(p != nullptr, "new point is NULL");
  if (s == nullptr || p == nullptr) return;
  if (close && s->mFirst == nullptr) {
    ZV_ASSERT(0, "cannot make a loop");
    close = 0;
  }
  // A loop has no open end, so the point is refused and stays with the caller.
  if (s->mLoop) {
    ZV_ASSERT(0, "can't add new points to a loop");
    return;
  }
  RailPoint* last = LastPoint(s);
  s->mLoop = uint8_t(close != 0);
  p->mNext = close ? s->mFirst : nullptr;
  if (last) last->mNext = p; else s->mFirst = p;
  s->mCount++;
}

// Works out the count and the bounds from the points. The joining functions call it after each
// change, because HasPoints and BoxesTouch rely on these values.
int32_t Countpoints(RailString* s) {
  EDITOR_CHECK(s != nullptr && s->mFirst != nullptr, "point list undefined in Countpoints()");
  if (s == nullptr || s->mFirst == nullptr) return 0;
  EDITOR_CHECK(s->mFirst->mNext != nullptr, "In Countpoints(), not enough points in list");
  for (int32_t k = 0; k < 3; k++) {
    s->mMin[k] = 10000;
    s->mMax[k] = -10000;
  }
  const std::vector<RailPoint*> v = Points(s);
  for (RailPoint* p : v) {
    const int16_t c[3] = {p->mX, p->mY, p->mZ};
    for (int32_t k = 0; k < 3; k++) {
      if (c[k] < s->mMin[k]) s->mMin[k] = c[k];
      if (c[k] > s->mMax[k]) s->mMax[k] = c[k];
    }
  }
  s->mCount = int32_t(v.size());
  EDITOR_CHECK(s->mCount >= 2, "not enough points in rail string, only %d", int(s->mCount));
  return s->mCount;
}

// Appends a copy of the source string, turned about the model's origin and then moved. Every
// copied point gets the given trick id in place of its own, and the last point of a loop closes
// the copy.
void RailString_Place(RailString* s, const RailString* src, int32_t x, int32_t y, int32_t z, int32_t rotation,
                      int32_t trickId) {
  EDITOR_CHECK(src != nullptr, "NULL rail string");
  if (s == nullptr || src == nullptr) return;
  EDITOR_CHECK(src->mFirst != nullptr, "Empty rail string");
  EDITOR_CHECK(rotation >= 0 && rotation <= 3, "weird rotation");
  const std::vector<RailPoint*> v = Points(src);
  for (size_t i = 0; i < v.size(); i++) {
    int32_t rx, rz;
    Rotate(rotation & 3, v[i]->mX, v[i]->mZ, &rx, &rz);
    RailPoint* p = RailPoint_New(rx + x, v[i]->mY + y, rz + z, v[i]->mKind, trickId);
    RailString_AddPoint(s, p, src->mLoop && i + 1 == v.size() ? 1 : 0);
  }
  if (s->mFirst) Countpoints(s);
}

void RailString_Reverse(RailString* s) {
  std::vector<RailPoint*> v = Points(s);
  if (v.size() < 2) return;
  const size_t n = v.size();
  if (s->mLoop) {
    // Keeps its first point and runs the other way.
    for (size_t i = 0; i < n; i++) v[i]->mNext = v[(i + n - 1) % n];
  } else {
    // In an open string the last point becomes the first. The points are relinked, not copied, so
    // pointers to them stay good.
    for (size_t i = n - 1; i > 0; i--) v[i]->mNext = v[i - 1];
    v[0]->mNext = nullptr;
    s->mFirst = v[n - 1];
  }
}

void RailString_OrientLoop(RailString* s) {
  if (s == nullptr || !s->mLoop) return;
  const std::vector<RailPoint*> v = Points(s);
  if (v.empty()) return;
  int64_t sx = 0, sz = 0;
  for (RailPoint* p : v) {
    sx += p->mX;
    sz += p->mZ;
  }
  // The mean of the points serves as the centre that the direction is judged against.
  const int64_t cx = sx / int64_t(v.size()), cz = sz / int64_t(v.size());
  for (size_t i = 0; i < v.size(); i++) {
    const RailPoint* p = v[i];
    const RailPoint* n = v[(i + 1) % v.size()];
    // The sign tells which way the step from p to n goes round the centre, and the first step that
    // is not in line with it decides. For (0,0), (10,0), (10,10), (0,10) the centre is (5,5) and
    // the first step gives 50, so the loop stays as it is.
    const int64_t cross = (p->mX - cx) * (n->mZ - p->mZ) - (p->mZ - cz) * (n->mX - p->mX);
    if (cross > 0) return;
    if (cross < 0) {
      RailString_Reverse(s);
      return;
    }
  }
  // Every point on one line through the centre: left as it is.
  ZV_ASSERT(0, "messed up rail loop");
}

bool GenObjs_SamePoint(const RailPoint* a, const RailPoint* b) {
  // Up to 6 units apart in each coordinate counts as the same place. A chain of such points may
  // still stretch further than 6 from end to end.
  return a && b && std::abs(a->mX - b->mX) <= 6 && std::abs(a->mY - b->mY) <= 6 && std::abs(a->mZ - b->mZ) <= 6;
}

// Compares the directions from a to b and from b to c in plan; height is ignored. Both are scaled
// to length 4096, so going straight on gives about 4096 and a right angle 0. A limit of 2048
// allows turns of less than about 60 degrees, 2896 less than about 45.
int32_t GenObjs_IsStraight(const RailPoint* a, const RailPoint* b, const RailPoint* c, int32_t limit) {
  if (!a || !b || !c) return 0;
  const int64_t d1x = b->mX - a->mX, d1z = b->mZ - a->mZ, d2x = c->mX - b->mX, d2z = c->mZ - b->mZ;
  const int64_t l1 = d1x * d1x + d1z * d1z, l2 = d2x * d2x + d2z * d2z;
  // A segment of no length has no direction: it never runs straight on.
  if (l1 == 0 || l2 == 0) return 0;
  // The square root takes a 32-bit value, so greater lengths are held at its maximum.
  const int64_t s1 = Math_SqrtInt(int32_t(l1 > INT32_MAX ? INT32_MAX : l1));
  const int64_t s2 = Math_SqrtInt(int32_t(l2 > INT32_MAX ? INT32_MAX : l2));
  if (s1 == 0 || s2 == 0) return 0;
  const int64_t u1x = d1x * 4096 / s1, u1z = d1z * 4096 / s1, u2x = d2x * 4096 / s2, u2z = d2z * 4096 / s2;
  return ((u1z * u2z + u1x * u2x) >> 12) > limit ? 1 : 0;
}

// Mode 0 joins two loops, mode 1 two open strings; mixed pairs give 0 here. On success b is left
// empty, its points having gone into a or been freed.
int32_t GenObjs_TryJoin(RailString* a, RailString* b, int32_t mode) {
  if (!HasPoints(a) || !HasPoints(b) || !BoxesTouch(a, b)) return 0;
  if (mode == 0 && a->mLoop && b->mLoop) return GenObjs_JoinLoops(a, b);
  if (mode == 1 && !a->mLoop && !b->mLoop) return GenObjs_JoinNonLoops(a, b);
  return 0;
}

int32_t GenObjs_FindSharedRun(RailPoint* x, RailPoint* y, int32_t xCount, int32_t yCount, RailPoint** xFirst,
                              RailPoint** xLast, RailPoint** yFirst, RailPoint** yLast) {
  *xFirst = *xLast = nullptr;
  // Looks for a stretch of at least two neighbouring shared points in x. mShared has to be set on
  // both loops beforehand. Two rounds are allowed, since the walk may start in the middle of the
  // stretch and has to leave it first.
  RailPoint* p = x;
  int32_t phase = 0;
  bool done = false;
  for (int32_t n = 0; n < 2 * xCount && p; n++, p = p->mNext) {
    if (phase == 0) {
      if (!p->mShared) phase = 1;
    } else if (phase == 1) {
      if (p->mShared && p->mNext && p->mNext->mShared) {
        *xFirst = p;
        phase = 2;
      }
    } else if (p->mShared) {
      *xLast = p;
    } else {
      done = true;
      break;
    }
  }
  // A loop shared all round has no point to start from or end at, so it gives no stretch.
  if (!done || *xFirst == nullptr || *xLast == nullptr) return 0;
  *yFirst = *yLast = nullptr;
  p = y;
  for (int32_t n = 0; n < 2 * yCount && p; n++, p = p->mNext) {
    if (*yFirst == nullptr) {
      // Loops that run the same way round pass a common edge in opposite directions. y therefore
      // has to start where x ends and reach x's first point over shared points only.
      if (GenObjs_SamePoint(p, *xLast)) *yFirst = p;
      continue;
    }
    if (!p->mShared) return 0;
    if (GenObjs_SamePoint(p, *xFirst)) {
      *yLast = p;
      return 1;
    }
  }
  return 0;
}

int32_t GenObjs_JoinLoops(RailString* a, RailString* b) {
  EDITOR_CHECK(a && b && a->mLoop && b->mLoop, "both strings must be loops");
  if (!a || !b || !a->mLoop || !b->mLoop) return 0;
  EDITOR_CHECK(a->mFirst && a->mFirst->mNext, "Source not a loop");
  EDITOR_CHECK(b->mFirst && b->mFirst->mNext, "Dest not a loop");
  if (!a->mFirst || !a->mFirst->mNext || !b->mFirst || !b->mFirst->mNext) return 0;
  EDITOR_CHECK(a->mFirst->mNext != a->mFirst, "Source is loop of one");
  EDITOR_CHECK(b->mFirst->mNext != b->mFirst, "Dest is loop of one");
  if (a->mFirst->mNext == a->mFirst || b->mFirst->mNext == b->mFirst) return 0;
  // The points are listed once, and then every pair is compared to set mShared on both sides. The
  // marks are cleared first, because earlier joins leave theirs behind.
  const std::vector<RailPoint*> pa = Points(a), pb = Points(b);
  for (RailPoint* q : pb) q->mShared = 0;
  for (RailPoint* p : pa) {
    p->mShared = 0;
    for (RailPoint* q : pb)
      if (GenObjs_SamePoint(p, q)) p->mShared = q->mShared = 1;
  }
  RailPoint *aF, *aL, *bF, *bL;
  // If the walk along a finds no match, the roles are exchanged. Either way aF lies at bL and aL
  // at bF.
  if (!GenObjs_FindSharedRun(a->mFirst, b->mFirst, a->mCount, b->mCount, &aF, &aL, &bF, &bL) &&
      !GenObjs_FindSharedRun(b->mFirst, a->mFirst, b->mCount, a->mCount, &bF, &bL, &aF, &aL))
    return 0;
  EDITOR_CHECK(aF && bF, "No first to point found");
  EDITOR_CHECK(aL && bL, "No first from point found");
  if (!aF || !aL || !bF || !bL || aF == aL || bF == bL) return 0;
  // Takes out the common stretch and ties the ends crosswise. With a as A, B, C, D and b as C, B,
  // E, F sharing B and C, the result is A, B, E, F, C, D. bL and aL are freed only after their
  // links have been taken over.
  DeleteBetween(aF, aL);
  DeleteBetween(bF, bL);
  TakePlace(aF, bL);
  TakePlace(bF, aL);
  FreePoint(bL);
  FreePoint(aL);
  // The old first point may have been part of the deleted stretch, so the loop now starts at aF.
  a->mFirst = aF;
  Countpoints(a);
  Empty(b);
  return 1;
}

// Joining can leave a loop that runs back along itself, as when it closes round a gap. This cuts
// the doubled stretch out and makes two loops: s keeps one, and the other is returned for the
// caller to own. Null means that there was nothing to split.
RailString* GenObjs_SplitSharedRun(RailString* s) {
  if (s == nullptr || !s->mLoop) return nullptr;
  std::vector<RailPoint*> v = Points(s);
  // Finds another point of the same loop at the same place, which marks p as part of a doubled
  // stretch.
  auto partner = [&](RailPoint* p) -> RailPoint* {
    for (RailPoint* q : v)
      if (q != p && GenObjs_SamePoint(p, q)) return q;
    return nullptr;
  };
  RailPoint *F = nullptr, *Fp = nullptr, *L = nullptr, *Lp = nullptr;
  bool seenUnshared = false, closed = false;
  RailPoint* p = s->mFirst;
  for (int32_t n = 0; n < 2 * s->mCount && p && !closed; n++, p = p->mNext) {
    RailPoint* q = partner(p);
    if (q == nullptr) {
      seenUnshared = true;
      if (F) closed = true;
      continue;
    }
    // The walk has to see a point without a partner first, so that F is the true start of a
    // stretch and not its middle.
    if (!seenUnshared) continue;
    if (F == nullptr) {
      F = p;
      Fp = q;
    }
    L = p;
    Lp = q;
  }
  if (F == nullptr || !closed) return nullptr;
  // The loop touches itself at a single point. Each of the two loops needs that corner, so it is
  // doubled here and on the partner's side below.
  if (F == L) {
    RailPoint* c = CopyPoint(F);
    c->mNext = F->mNext;
    F->mNext = c;
    L = c;
  }
  if (Lp == Fp) {
    RailPoint* c = CopyPoint(Lp);
    c->mNext = Lp->mNext;
    Lp->mNext = c;
    Fp = c;
  }
  DeleteBetween(F, L);
  // The partner's stretch runs the other way, from Lp to Fp.
  DeleteBetween(Lp, Fp);
  RailString* loop = static_cast<RailString*>(Editor_NewZeroed(sizeof(RailString)));
  // One loop goes from Lp on to what followed L, the other from F on to what followed Fp. Each
  // link is copied before the point that held it is freed.
  Lp->mNext = L->mNext;
  FreePoint(L);
  loop->mFirst = Lp;
  loop->mLoop = 1;
  Countpoints(loop);
  F->mNext = Fp->mNext;
  FreePoint(Fp);
  s->mFirst = F;
  Countpoints(s);
  return loop;
}

int32_t GenObjs_JoinNonLoops(RailString* a, RailString* b) {
  EDITOR_CHECK(a && b && !a->mLoop && !b->mLoop, "both strings must be non-loops");
  if (!HasPoints(a) || !HasPoints(b) || a->mLoop || b->mLoop) return 0;
  // If the strings meet start to start or end to end, b is turned round so that an end meets a
  // start. It stays turned round even if the join is then refused.
  if (GenObjs_SamePoint(b->mFirst, a->mFirst) || GenObjs_SamePoint(LastPoint(b), LastPoint(a))) RailString_Reverse(b);
  RailPoint* aFirst = a->mFirst;
  RailPoint* aLast = LastPoint(a);
  RailPoint* bFirst = b->mFirst;
  RailPoint* bLast = LastPoint(b);
  bool joined = false;
  if (GenObjs_SamePoint(aFirst, bLast)) {
    RailPoint* aSecond = aFirst->mNext;
    RailPoint* bPrev = PointBefore(b, bLast);
    EDITOR_CHECK(aSecond != nullptr, "to next not defined");
    EDITOR_CHECK(bPrev != nullptr, "from last prev not defined");
    // The strings are joined only if they run on with a turn of less than about 60 degrees, and
    // not if they merely lie back along each other.
    if (aSecond && bPrev && !GenObjs_SamePoint(bPrev, aSecond) && GenObjs_IsStraight(bPrev, bLast, aSecond, 2048)) {
      // b's last point and a's first lie at one place, so one of them has to go. The one kept goes
      // on as a did, and the joined string now starts with b.
      TakePlace(bLast, aFirst);
      FreePoint(aFirst);
      a->mFirst = bFirst;
      joined = true;
    }
  } else if (GenObjs_SamePoint(bFirst, aLast)) {
    RailPoint* bSecond = bFirst->mNext;
    RailPoint* aPrev = PointBefore(a, aLast);
    EDITOR_CHECK(bSecond != nullptr, "to next not defined");
    EDITOR_CHECK(aPrev != nullptr, "to last prev not defined");
    // The same test at the other end, where b follows a.
    if (bSecond && aPrev && !GenObjs_SamePoint(aPrev, bSecond) && GenObjs_IsStraight(aPrev, aLast, bSecond, 2048)) {
      TakePlace(aLast, bFirst);
      FreePoint(bFirst);
      joined = true;
    }
  }
  if (!joined) return 0;
  RailPoint* first = a->mFirst;
  RailPoint* last = LastPoint(a);
  // The joined string ends where it began, so it becomes a loop. The last point takes over from
  // the first, which is freed; a string of just two points is not closed.
  if (last != first && GenObjs_SamePoint(first, last) && first->mNext != last) {
    TakePlace(last, first);
    FreePoint(first);
    a->mFirst = last;
    a->mLoop = 1;
  }
  Countpoints(a);
  Empty(b);
  return 1;
}

// Looks for an end of a that lies on a point of b and copies the part of b that carries on from
// there. Neither string is changed. The result belongs to the caller; null means that there is
// nothing to carry on with.
RailString* GenObjs_FindContinuation(RailString* a, RailString* b) {
  if (a == nullptr || b == nullptr || a->mLoop) return nullptr;
  EDITOR_CHECK(a->mCount >= 2, "not enough points in string");
  if (!HasPoints(a) || !HasPoints(b)) return nullptr;
  const std::vector<RailPoint*> pb = Points(b);
  RailPoint* m = nullptr;
  // The point before the meeting end gives the direction in which a arrives. a's first point is
  // tried ahead of its last.
  const RailPoint* from = nullptr;  // a's neighbour of its meeting end
  for (RailPoint* p : pb)
    if (GenObjs_SamePoint(p, a->mFirst)) {
      m = p;
      from = a->mFirst->mNext;
      break;
    }
  if (m == nullptr) {
    RailPoint* aLast = LastPoint(a);
    for (RailPoint* p : pb)
      if (GenObjs_SamePoint(p, aLast)) {
        m = p;
        from = PointBefore(a, aLast);
        break;
      }
  }
  if (m == nullptr || from == nullptr) return nullptr;
  RailString* frag = static_cast<RailString*>(Editor_NewZeroed(sizeof(RailString)));
  RailString_AddPoint(frag, CopyPoint(m), 0);
  RailPoint prev = *from;
  RailPoint* p = m;
  for (int32_t steps = 0; steps < int32_t(pb.size()); steps++) {
    RailPoint* before = PointBefore(b, p);
    RailPoint* next = p->mNext;
    // b itself runs straight through this point, so the stretch ends here and b is not robbed of a
    // rail that goes on.
    if (before && next && GenObjs_IsStraight(before, p, next, 2896)) break;
    RailPoint* fragLast = LastPoint(frag);
    RailPoint* take = nullptr;
    // Either neighbour on b may continue the stretch, as b can run in either direction. The turn
    // has to be less than about 45 degrees.
    for (RailPoint* c : {before, next})
      if (c && GenObjs_IsStraight(&prev, fragLast, c, 2896)) {
        take = c;
        break;
      }
    if (take == nullptr) break;
    // Taken by value, so the direction of the last step stays available as the copy grows.
    prev = *fragLast;
    RailString_AddPoint(frag, CopyPoint(take), 0);
    p = take;
  }
  if (frag->mCount < 2) {
    FreeString(frag);
    return nullptr;
  }
  Countpoints(frag);
  return frag;
}

// Cuts the stretch that frag covers out of s. For an open string P0 to P5 and a stretch P2, P3,
// P4, s keeps P0, P1, P2 and *rest gets P4, P5; both parts keep their end of the cut. The result
// is 1 on every path, so whether anything was cut shows only in the strings.
int32_t GenObjs_KillString(RailString* s, RailString* frag, RailString** rest) {
  if (rest) *rest = nullptr;
  EDITOR_CHECK(HasPoints(s), "PointList not specified");
  EDITOR_CHECK(HasPoints(frag), "kill string PointList not specified");
  EDITOR_CHECK(frag == nullptr || !frag->mLoop, "kill string cannot be a loop");
  if (!HasPoints(s) || !HasPoints(frag) || frag->mLoop) return 1;
  const std::vector<RailPoint*> ps = Points(s), pf = Points(frag);
  for (RailPoint* p : ps) {
    p->mShared = 0;
    for (RailPoint* q : pf)
      if (GenObjs_SamePoint(p, q)) p->mShared = 1;
  }
  RailPoint *firstShared = nullptr, *lastShared = nullptr;
  RailPoint* p = s->mFirst;
  // In a loop the walk may start inside the stretch, so it first goes on to a point outside; hence
  // the two rounds allowed below.
  bool waiting = s->mLoop != 0;
  const int32_t steps = s->mLoop ? 2 * s->mCount : s->mCount;
  for (int32_t n = 0; n < steps; n++) {
    if (p == nullptr) {
      EDITOR_CHECK(firstShared != nullptr, "point is undefined");
      break;
    }
    if (waiting) {
      if (!p->mShared) waiting = false;
    } else if (p->mShared) {
      if (firstShared == nullptr) firstShared = p; else lastShared = p;
    } else if (firstShared) {
      break;
    }
    p = p->mNext;
  }
  EDITOR_CHECK(firstShared != nullptr, "first_shared not defined");
  EDITOR_CHECK(lastShared != nullptr && lastShared != firstShared, "first and last shared are the same");
  // A single common point is a touch and not a stretch, and s stays whole.
  if (firstShared == nullptr || lastShared == nullptr || lastShared == firstShared) return 1;
  DeleteBetween(firstShared, lastShared);
  firstShared->mNext = nullptr;
  // Cutting a loop leaves one open string, from the end of the stretch round to its start.
  if (s->mLoop) {
    s->mLoop = 0;
    s->mFirst = lastShared;
  } else {
    // The stretch began at the very first point, so only a lone point is left ahead of it; s goes
    // on with the part behind the cut instead.
    if (s->mFirst->mNext == nullptr) {
      RailPoint* old = s->mFirst;
      s->mFirst = lastShared;
      FreePoint(old);
    }
    // The stretch reached the end of the string, so nothing but a lone point is left behind it.
    if (lastShared->mNext == nullptr) {
      if (s->mFirst == lastShared) s->mFirst = nullptr;
      FreePoint(lastShared);
    } else if (s->mFirst != lastShared) {
      // Parts remain on both sides of the cut, and the one behind becomes a string of its own. The
      // caller owns it, or it is freed if the caller gave no place for it.
      RailString* r = static_cast<RailString*>(Editor_NewZeroed(sizeof(RailString)));
      r->mFirst = lastShared;
      const int32_t n = Countpoints(r);
      EDITOR_CHECK(n >= 2, "not enough points in string fragment, only %d", int(n));
      if (rest) *rest = r; else FreeString(r);
    }
  }
  // A string left with fewer than two points has no rail: it is emptied so
  // that its list drops it.
  if (s->mFirst == nullptr || s->mFirst->mNext == nullptr) {
    RailString_FreePoints(s);
    return 1;
  }
  Countpoints(s);
  return 1;
}

int32_t GenObjs_JoinStrings(RailString* a, RailString* b, RailString** rest) {
  if (rest) *rest = nullptr;
  EDITOR_CHECK(a && b && (!a->mLoop || !b->mLoop), "at least one string must be non-loop");
  if (!HasPoints(a) || !HasPoints(b) || (a->mLoop && b->mLoop)) return 0;
  if (!BoxesTouch(a, b)) return 0;
  // Lets a take over the part of b that continues it: the part is copied, cut out of b and then
  // joined to a. b may end up shorter or empty, and *rest may be set even if the last join fails,
  // so the caller has to look at both.
  RailString* frag = GenObjs_FindContinuation(a, b);
  if (frag == nullptr) return 0;
  GenObjs_KillString(b, frag, rest);
  Countpoints(a);
  const int32_t joined = GenObjs_JoinNonLoops(a, frag) != 0;
  // After a join frag is empty and its points belong to a; otherwise its points are freed with it.
  FreeString(frag);
  return joined;
}

// ---- Lists --------------------------------------------------------------

void RailList_Append(RailStringList* list, RailString* s) {
  EDITOR_CHECK(s != nullptr, "string not defined");
  if (list == nullptr || s == nullptr) return;
  EDITOR_CHECK(s->mFirst != nullptr, "string point list not defined");
  // The old link is wiped, so the string has to be out of its former list before it is appended.
  s->mNext = nullptr;
  RailString** at = &list->mFirst;
  while (*at) at = &(*at)->mNext;
  *at = s;
}

RailString* RailList_TakeFirst(RailStringList* list) {
  EDITOR_CHECK(list && list->mFirst, "string list is empty");
  if (list == nullptr || list->mFirst == nullptr) return nullptr;
  RailString* s = list->mFirst;
  list->mFirst = s->mNext;
  s->mNext = nullptr;
  return s;
}

RailString* RailList_NewString(RailStringList* list) {
  // The new string is empty, which RailList_Append would report, so it is linked in directly.
  // Without a list it simply belongs to the caller.
  RailString* s = static_cast<RailString*>(Editor_NewZeroed(sizeof(RailString)));
  if (list) {
    RailString** at = &list->mFirst;
    while (*at) at = &(*at)->mNext;
    *at = s;
  }
  return s;
}

// The next string is read before the current one is freed, as the link lies in the freed memory.
void RailList_FreeStrings(RailString* first) {
  while (first) {
    RailString* next = first->mNext;
    FreeString(first);
    first = next;
  }
}

namespace {
// Only takes the string out of the list. The caller then frees it or appends it elsewhere; a
// string that is not in the list is left alone.
void Unlink(RailStringList* list, RailString* s) {
  for (RailString** at = &list->mFirst; *at; at = &(*at)->mNext)
    if (*at == s) {
      *at = s->mNext;
      s->mNext = nullptr;
      return;
    }
}

// Takes over the string: it is either appended or, if it has fewer than two points, freed, so the
// caller must not use it afterwards without checking.
void AppendAny(RailStringList* list, RailString* s) {
  if (s == nullptr) return;
  if (!HasPoints(s)) {
    FreeString(s);  // an emptied string is dropped
    return;
  }
  RailList_Append(list, s);
}

// Tries to combine s with t and tells what happened: 0 nothing, 1 t went wholly into s, 2 t took a
// part of s, 3 s took a part of t. Strings split off on the way are appended to a, to be compared
// like the others.
int32_t TryStep(RailString* s, RailString* t, int32_t mode, RailStringList* a) {
  if (GenObjs_TryJoin(s, t, mode)) {
    AppendAny(a, GenObjs_SplitSharedRun(s));
    return 1;
  }
  if (mode == 1 && !(s->mLoop && t->mLoop)) {
    RailString* rest = nullptr;
    if (GenObjs_JoinStrings(s, t, &rest)) {
      AppendAny(a, rest);
      return 3;
    }
    // A refused join may still have cut t, so the part left over is queued before the same place
    // is used again.
    AppendAny(a, rest);
    rest = nullptr;
    if (GenObjs_JoinStrings(t, s, &rest)) {
      AppendAny(a, rest);
      return 2;
    }
    AppendAny(a, rest);
  }
  return 0;
}

// Joins cut and re-queue strings; a set of rails that never settles ends
// after this many restarts.
constexpr int32_t RAIL_MERGE_PASSES = 20000;
}  // namespace

// a is the queue of strings still to be compared and b collects the settled ones. The first string
// of a is tried against all of b; if nothing combines, it moves to b, and after any change the
// comparison starts again from the head of b. At the end a is empty and b owns every string.
void GenObjs_MergeRails(RailStringList* a, RailStringList* b, int32_t mode) {
  EDITOR_CHECK(a != nullptr, "null pointer");
  if (a == nullptr || b == nullptr) return;
  EDITOR_CHECK(a->mFirst != nullptr, "empty rail set");
  if (a->mFirst == nullptr) return;
  EDITOR_CHECK(a->mFirst->mFirst != nullptr, "empty rail string");
  int32_t passes = 0;
  while (a->mFirst) {
    RailString* s = a->mFirst;
    if (!HasPoints(s)) {
      FreeString(RailList_TakeFirst(a));
      continue;
    }
    // At the limit the strings still waiting are moved over unmerged, so no rail is lost.
    if (passes >= RAIL_MERGE_PASSES) {
      ZV_ASSERT(0, "rail merge stopped after %d passes", int(passes));
      while (a->mFirst) AppendAny(b, RailList_TakeFirst(a));
      break;
    }
    RailString* t = b->mFirst;
    while (true) {
      if (t == nullptr) {
        // TryStep appends to the end of a, so s is still at its head and is the one taken here.
        RailList_Append(b, RailList_TakeFirst(a));
        break;
      }
      const int32_t r = TryStep(s, t, mode, a);
      if (r == 0) {
        t = t->mNext;
        continue;
      }
      passes++;
      // All of t's points have gone into s, so only the empty string is left to free.
      if (r == 1) {
        Unlink(b, t);
        FreeString(t);
      } else if (r == 2) {
        // t has grown, so it goes back to the queue and is compared afresh with the settled
        // strings.
        Unlink(b, t);
        AppendAny(a, t);
      } else if (r == 3) {
        // t has lost a part. It stays settled unless nothing of it remains.
        if (!HasPoints(t)) {
          Unlink(b, t);
          FreeString(t);
        }
      } else {
        ZV_ASSERT(0, "unexpected result");
      }
      // s may have been used up by the step. It has to leave the list before it is freed, and the
      // outer loop then takes the next one.
      if (!HasPoints(s)) {
        Unlink(a, s);
        FreeString(s);
        break;
      }
      if (passes >= RAIL_MERGE_PASSES) break;
      // s or t has changed, so pairs that failed before may fit now.
      t = b->mFirst;
    }
    // The loading screen's tick (LoadScreen_Tick) joins here with it.
  }
}

// Returns the first of the merged strings, which the caller owns, or null if no model has rails.
// The source records' rails are only copied.
RailString* GenObjs_BuildRails(GenModel* models) {
  RailStringList a{nullptr, 0}, b{nullptr, 0};
  int32_t k = 0;
  for (GenModel* m = models; m; m = m->mNext, k++) {
    if (m->mSource == nullptr) continue;
    for (RailString* src = m->mSource->mRails; src; src = src->mNext) {
      if (!HasPoints(src)) continue;
      RailString* s = static_cast<RailString*>(Editor_NewZeroed(sizeof(RailString)));
      // k is the model's position in the list, and its points carry it as their trick id, so the
      // order of the models matters to whoever reads that id.
      RailString_Place(s, src, m->mX, m->mY, m->mZ, m->mRotation, k);
      AppendAny(&a, s);
    }
  }
  b.mTick = TickCounters.total.load();
  if (a.mFirst) {
    // Loops are merged first. What that pass settles becomes the queue of the second pass, which
    // joins open strings; b has to be emptied in between, since it collects the result again.
    GenObjs_MergeRails(&a, &b, 0);
    a.mFirst = b.mFirst;
    b.mFirst = nullptr;
    if (a.mFirst) GenObjs_MergeRails(&a, &b, 1);
  }
  Debug_Printf("Leaving CreateRails\n");
  return b.mFirst;
}
