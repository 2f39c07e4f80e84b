/*
 * Breaks the faces of loaded models into flying debris. Shatter_ShatterItem walks an item's face
 * list and hands each face to Shatter_ShatterFace, which checks it against the model's tables,
 * edits its flags and fills the shared normal, colour, texture and centre globals. Textured faces
 * then go through Shatter_SplitFace to become CShatterBit pieces, and glass or untextured ones
 * through Shatter_SpawnBit to become glass bits. The globals must be filled before either call,
 * because the pieces read them while being built. Glass only marks its sound as pending, and
 * Shatter_Update plays it.
 */
#include "game/world/shatter.h"

#include <cstring>

#include "game/engine/collide.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/skater/video.h"
#include "pc/debug.h"
#include "pc/geocop.h"
#include "pc/matrix.h"
#include "pc/platform/gamemem.h"

// These globals describe the face being broken and are overwritten by the next one that spawns
// debris, so pieces must be created before another face is processed.
CSVector ShatterNormal{};
uint8_t ShatterColour[3] = {};
uint16_t ShatterPalette = 0;
uint16_t ShatterPage = 0;
CVector ShatterCentre{};
// A flag rather than a count: however many faces throw glass between two updates, one sound is
// played.
uint32_t ShatterSoundPending = 0;

void Shatter_StaticInit() {
  ShatterNormal = CSVector{};
  ShatterCentre = CVector{};
}

namespace {

constexpr uint32_t MODEL_HEADER_BYTES = 28;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void SetU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// An item's model with the bounds of its tables, all inside its region's image.
struct ModelTables {
  uint8_t* model = nullptr;
  uint32_t vertices = 0, normals = 0, faces = 0;
  const uint8_t* vertexTable = nullptr;
  const uint8_t* normalTable = nullptr;
  uint8_t* firstFace = nullptr;
  const uint8_t* end = nullptr;  // end of the region's image
  // Stays null with a count of 0 when the region has no usable colour chunk; FaceValid then
  // rejects gouraud faces.
  const uint8_t* colours = nullptr;
  uint32_t colourCount = 0;
};

bool Loaded(const CItem* item) {
  if (item->mRegion >= MAXPSXS) return false;
  const SpoolRegion& r = SpoolRegions[item->mRegion];
  return r.state != SPOOL_STATE_LOADING && r.data != nullptr && r.modelTable != nullptr;
}

bool Tables(const CItem* item, ModelTables* t) {
  if (!Loaded(item)) return false;
  const SpoolRegion& r = SpoolRegions[item->mRegion];
  uint8_t* model = Spool_ModelAt(item->mRegion, item->mModelIndex);
  if (model == nullptr) return false;
  const uint8_t* begin = r.data;
  const uint8_t* end = r.data + r.size;
  // The pointer is checked against both ends before the subtraction, since a negative difference
  // would turn into a huge unsigned room.
  if (model < begin || model > end || uint32_t(end - model) < MODEL_HEADER_BYTES) return false;
  t->model = model;
  t->vertices = U16(model + 2);
  t->normals = U16(model + 4);
  t->faces = U16(model + 6);
  // Offset of the first face: 10 vertices and 6 normals give 28 + 80 + 48 = 156 bytes.
  const uint64_t tables = MODEL_HEADER_BYTES + 8ull * t->vertices + 8ull * t->normals;
  if (tables > uint64_t(end - model)) return false;
  t->vertexTable = model + MODEL_HEADER_BYTES;
  t->normalTable = t->vertexTable + 8 * t->vertices;
  t->firstFace = model + tables;
  t->end = end;
  // The colour chunk's size word stands right before its payload.
  if (r.colours != nullptr && r.colours >= begin + 8 && r.colours <= end) {
    // The stored size is cut to what is left of the image, so colourCount covers just the
    // four-byte entries that can be read.
    uint32_t size = U32(r.colours - 4);
    const uint32_t room = static_cast<uint32_t>(end - r.colours);
    if (size > room) size = room;
    t->colours = r.colours;
    t->colourCount = size / 4;
  }
  return true;
}

// The face's size, or 0 when it does not fit the image.
uint32_t FaceSize(const ModelTables& t, const uint8_t* face) {
  // Sixteen bytes are needed for the fixed part of a face, whose last word is the second flags
  // word at byte 14. The minimum size also rules out zero, which would keep a walk over the list
  // on the same face.
  if (face < t.firstFace || face > t.end || t.end - face < 16) return 0;
  const uint32_t size = U16(face + 2);
  if (size < 16 || size > uint32_t(t.end - face)) return 0;
  return size;
}

TextureRecord* FaceTexture(const uint8_t* face) {
  // The record is named by an offset into game memory, not a pointer. The offset is compared with
  // the size before subtracting, so the remaining room cannot wrap. FaceValid must have passed
  // first, as it guarantees that a textured face is long enough for this word.
  const uint32_t off = U32(face + 16);
  if (off == 0 || !GameMem_IsLive() || off > GameMem_Size() || GameMem_Size() - off < sizeof(TextureRecord))
    return nullptr;
  return GameMem_Ptr<TextureRecord>(off);
}

// Whether every record the face names exists in its model.
bool FaceValid(const ModelTables& t, const uint8_t* face, uint32_t size) {
  const uint16_t flags = U16(face);
  const int corners = (flags & SHATTER_FACE_TRIANGLE) ? 3 : 4;
  for (int c = 0; c < corners; ++c)
    if (face[4 + c] >= t.vertices) return false;
  // The normal's index sits above the low three bits of the word, so 43 selects normal 5.
  if ((U16(face + 12) >> 3) >= t.normals) return false;
  // For gouraud faces bytes 8 onward are indices into the colour table; for the others they are
  // the colour itself and need no check.
  if (flags & SHATTER_FACE_GOURAUD) {
    if (t.colours == nullptr) return false;
    for (int c = 0; c < corners; ++c)
      if (face[8 + c] >= t.colourCount) return false;
  }
  if (flags & SHATTER_FACE_TEXTURED) {
    // Texture coordinates end at byte 28, and a texture window takes four bytes more.
    const uint32_t need = (flags & SHATTER_FACE_WINDOW) ? 32u : 28u;
    if (size < need) return false;
  }
  return true;
}

// Pieces fly a few tens of thousands of units at most in their lives, and
// the cut takes differences of corners: a corner farther out than this
// would carry them past the 20.12 range.
constexpr int64_t WORLD_LIMIT = (1 << 18) - (1 << 16);

// Model-space corner into the world, 20.12; false when it lies beyond the limit.
bool ToWorld(const ModelTables& t, uint8_t index, CVector* out) {
  // Uses the rotation and translation already in GeoCopRegisters, so the caller loads both before
  // the first corner.
  const uint8_t* v = t.vertexTable + 8 * index;
  GeoCopRegisters.vector0 = {static_cast<int16_t>(U16(v)), static_cast<int16_t>(U16(v + 2)),
                             static_cast<int16_t>(U16(v + 4)), 0};
  GeoCop_RotTimesV0PlusTransB();
  const int64_t w[3] = {GeoCopRegisters.accum1, GeoCopRegisters.accum2, GeoCopRegisters.accum3};
  // The limit is 196608 whole units. Two accepted corners are therefore less than 393216 apart,
  // which still fits the 524288 that signed 20.12 can hold.
  for (int64_t c : w)
    if (c <= -WORLD_LIMIT || c >= WORLD_LIMIT) return false;
  *out = CVector{static_cast<int32_t>(w[0] * 4096), static_cast<int32_t>(w[1] * 4096),
                 static_cast<int32_t>(w[2] * 4096)};
  return true;
}

int32_t Whole(int32_t v) { return v >> 12; }

int32_t EdgeLength(const CVector& a, const CVector& b) { return Utils_Distance(a, b); }

// Moves from a towards b by t eighths: from 0 to 80 with t 3 gives 30. The product is taken in 64
// bits because 20.12 differences times t can exceed 32.
CVector Cut(const CVector& a, const CVector& b, int32_t t) {
  return CVector{a.x + static_cast<int32_t>((int64_t(b.x) - a.x) * t >> 3),
                 a.y + static_cast<int32_t>((int64_t(b.y) - a.y) * t >> 3),
                 a.z + static_cast<int32_t>((int64_t(b.z) - a.z) * t >> 3)};
}
// Must be given the same t as the matching Cut, so that the texture stays in place across the new
// edge. From 200 to 100 with t 4 gives 150.
ShatterUV CutUV(ShatterUV a, ShatterUV b, int32_t t) {
  return ShatterUV{static_cast<uint8_t>(a.u + ((b.u - a.u) * t >> 3)),
                   static_cast<uint8_t>(a.v + ((b.v - a.v) * t >> 3))};
}

}  // namespace

// Returns 0 when the face is left alone, 2 when it takes the glass path, and 1 when it takes the
// textured path or breaks without spawning. A return of 1 or 2 does not promise that pieces exist,
// since a nearly full heap suppresses them.
int32_t Shatter_ShatterFace(CItem* item, uint8_t* face, int32_t depth, int32_t onlyBreakable, int32_t hide,
                            int32_t spawn) {
  // Reported only when missing: the macro records its site every time.
  if (item == nullptr || face == nullptr) {
    ZV_ASSERT(item != nullptr, "NULL pItem");
    ZV_ASSERT(face != nullptr, "NULL pFace");
    return 0;
  }
  ModelTables t;
  const uint32_t size = Tables(item, &t) ? FaceSize(t, face) : 0;
  if (size == 0 || !FaceValid(t, face, size)) {
    ZV_ASSERT(0, "Bad face sent to Shatter_ShatterFace");
    return 0;
  }
  uint16_t flags = U16(face);
  const int corners = (flags & SHATTER_FACE_TRIANGLE) ? 3 : 4;
  // The world corners first: a face out of range is left as it is.
  const int16_t angles[3] = {item->mAngles.x, item->mAngles.y, item->mAngles.z};
  int16_t rot[3][3];
  Matrix_FromAnglesB(angles, rot);
  std::memcpy(GeoCopRegisters.rotMatrix, rot, sizeof rot);
  const int32_t pos[3] = {item->mPos.x, item->mPos.y, item->mPos.z};
  GeoCop_LoadTranslation(pos);
  CVector p[4];
  for (int c = 0; c < corners; ++c) {
    if (!ToWorld(t, face[4 + c], &p[c])) {
      ZV_ASSERT(0, "Face out of the world sent to Shatter_ShatterFace");
      return 0;
    }
  }
  if (onlyBreakable) {
    uint16_t second = U16(face + 14);
    if (!(second & SHATTER_BREAKABLE)) return 0;
    if (hide) {
      // Swapping breakable for broken makes a later call with onlyBreakable stop at the test
      // above, so the face cannot break twice that way.
      second = static_cast<uint16_t>((second | SHATTER_BROKEN) & ~SHATTER_BREAKABLE);
      SetU16(face + 14, second);
      flags = static_cast<uint16_t>(flags & ~(SHATTER_FACE_DRAW_80 | SHATTER_FACE_DRAW_100));
      // Without spawning, the function returns before the glass path that normally clears this bit
      // at its end, so it is cleared here.
      if (!spawn && ((flags & SHATTER_FACE_GLASS) || !(flags & SHATTER_FACE_TEXTURED)))
        flags = static_cast<uint16_t>(flags & ~SHATTER_FACE_GLASS);
      // This writes into the region's loaded image, not a copy: other items using the same region
      // and model index see the changed face too.
      SetU16(face, flags);
    }
  }
  if (!spawn) return 1;

  // A textured face without its texture record breaks as an untextured one.
  TextureRecord* texture = (flags & SHATTER_FACE_TEXTURED) ? FaceTexture(face) : nullptr;
  if (texture != nullptr) {
    ShatterPalette = texture->clut;
    ShatterPage = texture->tpage;
  }
  const uint8_t* n = t.normalTable + 8 * (U16(face + 12) >> 3);
  ShatterNormal = CSVector{static_cast<int16_t>(U16(n)), static_cast<int16_t>(U16(n + 2)),
                           static_cast<int16_t>(U16(n + 4))};

  int32_t colour[3] = {};
  if (flags & SHATTER_FACE_GOURAUD) {
    for (int c = 0; c < corners; ++c) {
      const uint8_t* entry = t.colours + 4 * face[8 + c];
      for (int k = 0; k < 3; ++k) colour[k] += entry[k];
    }
    // Averages the corner colours per channel: 90, 120 and 150 on a triangle give 120.
    for (int32_t& k : colour) k = corners == 3 ? k / 3 : k >> 2;
  } else {
    for (int k = 0; k < 3; ++k) colour[k] = face[8 + k];
  }
  for (int k = 0; k < 3; ++k) ShatterColour[k] = static_cast<uint8_t>(colour[k]);
  // The corners are summed in whole units because four 20.12 coordinates near the limit would
  // overflow 32 bits. The average is scaled back afterwards.
  int32_t sum[3] = {};
  for (int c = 0; c < corners; ++c) {
    sum[0] += Whole(p[c].x);
    sum[1] += Whole(p[c].y);
    sum[2] += Whole(p[c].z);
  }
  ShatterCentre = CVector{sum[0] / corners * 4096, sum[1] / corners * 4096, sum[2] / corners * 4096};

  if (texture != nullptr && !(flags & SHATTER_FACE_GLASS)) {
    if (!HeapNearlyFull) {
      const uint32_t window = (flags & SHATTER_FACE_WINDOW) ? U32(face + 28) : 0;
      const ShatterUV uv[4] = {{face[20], face[21]}, {face[22], face[23]}, {face[24], face[25]}, {face[26], face[27]}};
      // A quad's corners run in strip order, so its two triangles are 0-1-2 and 1-2-3, sharing the
      // edge 1-2.
      Shatter_SplitFace(p[0], p[1], p[2], uv[0], uv[1], uv[2], window, depth, texture);
      if (corners == 4) Shatter_SplitFace(p[1], p[2], p[3], uv[1], uv[2], uv[3], window, depth, texture);
    }
    return 1;
  }
  if (!HeapNearlyFull) Shatter_SpawnBit(corners == 3 ? 15 : 30, p[0], p[1], p[2], ShatterNormal, ShatterColour[0],
                                        ShatterColour[1], ShatterColour[2]);
  // The flags are read again from the model and only the glass bit is dropped. This also happens
  // when onlyBreakable is off, unlike the flag changes above.
  if (hide) SetU16(face, static_cast<uint16_t>(U16(face) & ~SHATTER_FACE_GLASS));
  return 2;
}

int32_t Shatter_ShatterItem(CItem* item, int32_t onlyBreakable, int32_t hide) {
  if (item == nullptr) {
    ZV_ASSERT(0, "NULL pItem");
    return 0;
  }
  ModelTables t;
  if (!Tables(item, &t)) return 0;
  int32_t broke = 0, spawned = 0;
  uint8_t* face = t.firstFace;
  for (uint32_t i = 0; i < t.faces; ++i) {
    const uint32_t size = FaceSize(t, face);
    if (size == 0) {
      ZV_ASSERT(0, "Face list runs out of the model in Shatter_ShatterItem");
      break;
    }
    const int32_t depth = Utils_Rand(5) == 0 ? 1 : 0;
    // Once the budget of spawning faces is used up, the remaining faces still break and change
    // their flags, but throw nothing.
    const int32_t r = Shatter_ShatterFace(item, face, depth, onlyBreakable, hide, spawned < SHATTER_SPAWNING_FACES);
    // Glass faces return 2 and so do not use up the budget.
    if (r == 1) ++spawned;
    if (r != 0) broke = 1;
    face += size;
  }
  // One broken face is enough to hide the whole item, including faces that did not break.
  if (hide && broke) item->mItemFlags |= ITEM_HIDDEN_VIEW0;
  return broke;
}

void Shatter_SplitFace(const CVector& p0, const CVector& p1, const CVector& p2, ShatterUV uv0, ShatterUV uv1,
                       ShatterUV uv2, uint32_t window, int32_t depth, TextureRecord* texture) {
  // Each level cuts the triangle in two across its longest edge, so depth 1 makes two pieces and
  // depth 2 four. The comparisons are strict, so a tie keeps the edge tested earlier. With p1-p2
  // at 30, p0-p2 at 50 and p0-p1 at 40, the cut falls on p0-p2.
  if (depth > 0) {
    int edge = 0;  // 0: p1-p2, 1: p0-p2, 2: p0-p1
    int32_t longest = EdgeLength(p1, p2);
    if (const int32_t l = EdgeLength(p0, p2); l > longest) edge = 1, longest = l;
    if (const int32_t l = EdgeLength(p0, p1); l > longest) edge = 2;
    const int32_t t = Utils_Rand(9);
    if (edge == 0) {
      const CVector P = Cut(p1, p2, t);
      const ShatterUV uv = CutUV(uv1, uv2, t);
      Shatter_SplitFace(p0, p1, P, uv0, uv1, uv, window, depth - 1, texture);
      Shatter_SplitFace(p0, p2, P, uv0, uv2, uv, window, depth - 1, texture);
    } else if (edge == 1) {
      const CVector P = Cut(p0, p2, t);
      const ShatterUV uv = CutUV(uv0, uv2, t);
      Shatter_SplitFace(p1, p0, P, uv1, uv0, uv, window, depth - 1, texture);
      Shatter_SplitFace(p1, p2, P, uv1, uv2, uv, window, depth - 1, texture);
    } else {
      const CVector P = Cut(p0, p1, t);
      const ShatterUV uv = CutUV(uv0, uv1, t);
      Shatter_SplitFace(p2, p0, P, uv2, uv0, uv, window, depth - 1, texture);
      Shatter_SplitFace(p2, p1, P, uv2, uv1, uv, window, depth - 1, texture);
    }
    return;
  }
  const CVector a{Whole(p0.x), Whole(p0.y), Whole(p0.z)}, b{Whole(p1.x), Whole(p1.y), Whole(p1.z)},
      c{Whole(p2.x), Whole(p2.y), Whole(p2.z)};
  const CVector m{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
  // Corners are stored relative to the centroid so that they fit 16 bits and the piece turns about
  // its middle: x of 100, 130 and 160 become -30, 0 and 30 around 130.
  CSVector local[3] = {
      {static_cast<int16_t>(a.x - m.x), static_cast<int16_t>(a.y - m.y), static_cast<int16_t>(a.z - m.z)},
      {static_cast<int16_t>(b.x - m.x), static_cast<int16_t>(b.y - m.y), static_cast<int16_t>(b.z - m.z)},
      {static_cast<int16_t>(c.x - m.x), static_cast<int16_t>(c.y - m.y), static_cast<int16_t>(c.z - m.z)}};
  for (CSVector& l : local) {
    // Each corner gets its own shift along the normal. The product wraps at 16 bits before the
    // shift, so a component moves by -8 to 7: with a normal of 4096, r 5 gives 5, while r 10 wraps
    // to -24576 and gives -6.
    const int32_t r = Utils_Rand(100);
    // Sixteen-bit products, as the pieces were always thickened.
    l.x = static_cast<int16_t>(l.x + (static_cast<int16_t>(r * ShatterNormal.x) >> 12));
    l.y = static_cast<int16_t>(l.y + (static_cast<int16_t>(r * ShatterNormal.y) >> 12));
    l.z = static_cast<int16_t>(l.z + (static_cast<int16_t>(r * ShatterNormal.z) >> 12));
  }
  auto* piece = new CShatterBit(local, CVector{m.x * 4096, m.y * 4096, m.z * 4096});
  piece->SetColours(ShatterColour[0], ShatterColour[1], ShatterColour[2]);
  piece->SetUV(ShatterPalette, ShatterPage, uv0.u, uv0.v, uv1.u, uv1.v, uv2.u, uv2.v);
  piece->SetTexWindow(window);
  piece->mTexture = texture;
}

void Shatter_SpawnBit(int32_t count, const CVector& p0, const CVector& p1, const CVector& p2, const CSVector& normal,
                      uint8_t r, uint8_t g, uint8_t b) {
  // The middle of the edge p1-p2 is also the centre of the parallelogram spanned from p0, and the
  // bits are thrown away from it.
  const CVector mid{static_cast<int32_t>((int64_t(p1.x) + p2.x) >> 1),
                    static_cast<int32_t>((int64_t(p1.y) + p2.y) >> 1),
                    static_cast<int32_t>((int64_t(p1.z) + p2.z) >> 1)};
  CollisionLine line{};
  // One floor probe serves all the bits. It starts out along the normal, 500 units for a component
  // of 4096, and runs 3000 units towards positive y, which is down. Without a hit the floor is the
  // largest coordinate.
  line.start = CVector{mid.x + 500 * normal.x, mid.y + 500 * normal.y, mid.z + 500 * normal.z};
  line.end = CVector{line.start.x, line.start.y + 3000 * 4096, line.start.z};
  M3dColij_SetupLine(&line);
  M3dZone_Collide(&line, 1);
  const int32_t floor = line.hitItem != nullptr ? line.hitPoint.y : 0x7FFFFFFF;
  const CVector e1{Whole(p2.x - p0.x), Whole(p2.y - p0.y), Whole(p2.z - p0.z)};
  const CVector e2{Whole(p1.x - p0.x), Whole(p1.y - p0.y), Whole(p1.z - p0.z)};
  for (int32_t i = 0; i < count; ++i) {
    // The two weights are in 4096ths of the edges from p0: an edge of 100 with a weight of 2048
    // adds 50.
    const int32_t a = Utils_Rand(4096), c = Utils_Rand(4096);
    auto along = [&](int64_t x1, int64_t x2, int32_t base) {
      return static_cast<int32_t>(((x1 * a + x2 * c) >> 12) * 4096 + base);
    };
    const CVector point{along(e1.x, e2.x, p0.x), along(e1.y, e2.y, p0.y), along(e1.z, e2.z, p0.z)};
    CVector dir{};
    Utils_Normalize(dir, CVector{point.x - mid.x, point.y - mid.y, point.z - mid.z});
    const int32_t s = Utils_Rand(40), k = Utils_Rand(40);
    const CVector vel{dir.x * s + normal.x * k, dir.y * s + normal.y * k, dir.z * s + normal.z * k};
    // A fast-forwarding replay breaks the faces without throwing glass.
    if (!VideoFastForwarding) new CGlassBit(point, vel, floor, r, g, b, 100, 100, 100);
  }
  // Set even when fast-forwarding suppressed the bits, so the sound is still requested.
  ShatterSoundPending = 1;
}

void Shatter_Update() {
  if (!ShatterSoundPending) return;
  SFX_Play(SHATTER_SOUND, 8192, 0);
  ShatterSoundPending = 0;
}

// ---- Pieces ----

CShatterBit::CShatterBit(const CSVector* local, const CVector& pos) : CChunkBit(local[0], local[1], local[2]) {
  // A piece spins about a single axis, either y or x.
  if (Utils_Rand(2) == 0) {
    mSpin = CSVector{0, static_cast<int16_t>(80 + Utils_Rand(160)), 0};
  } else {
    mSpin = CSVector{static_cast<int16_t>(80 + Utils_Rand(160)), 0, 0};
  }
  mLifetime = static_cast<int16_t>(45 + Utils_Rand(30));
  // Launch sets mPos, so it must run before the trail is created at that position. The trail is
  // still null then, and Launch adds no point to it.
  Launch(pos);
  Transform();
  if (Utils_Rand(2) == 0) {
    // The trail starts on the piece: its ring is filled with that point.
    mTrail = new CSmokeTrail(mPos, 4, 128, 128, 128);
    mTrail->mKeep = 1;
    mTrail->SetSize(1200);
    mTrail->SetRGB(32, 32, 32);
  }
}

// The piece owns its trail, which goes with it.
CShatterBit::~CShatterBit() { delete mTrail; }

void CShatterBit::Launch(const CVector& pos) {
  mPos = pos;
  const CVector d{pos.x - ShatterCentre.x, pos.y - ShatterCentre.y, pos.z - ShatterCentre.z};
  const int32_t L = Vec_Length(d);
  // A piece exactly at the face's centre has no outward direction; it is killed instead of
  // dividing by zero.
  if (L == 0) {
    Kill();
  } else {
    const int64_t k = Utils_Rand(48);
    mVel = CVector{static_cast<int32_t>(d.x * k / L), static_cast<int32_t>(d.y * k / L),
                   static_cast<int32_t>(d.z * k / L)};
  }
  const int32_t k = Utils_Rand(45);
  mVel.x += ShatterNormal.x * k;
  mVel.y += ShatterNormal.y * k;
  mVel.z += ShatterNormal.z * k;
  // Negative y is up, so this is an upward kick on top of the outward and normal speeds.
  mVel.y -= Utils_Rand(175) * 4096;
  if (Utils_Rand(20) == 0) {
    mVel.x *= 2;
    mVel.y *= 2;
    mVel.z *= 2;
  }
  // Clamped last, so that neither the normal nor the doubling can launch a piece downwards.
  if (mVel.y > 0) mVel.y = 0;
  if (mTrail != nullptr) mTrail->AddPoint(mPos);
}

void CShatterBit::Update() {
  mPos.x += mVel.x;
  mPos.y += mVel.y;
  mPos.z += mVel.z;
  // Gravity, about 5 units per update each update. It is added after the move, so the first step
  // uses the launch velocity unchanged.
  mVel.y += 20500;
  mAngles.x = static_cast<int16_t>(mAngles.x + mSpin.x);
  mAngles.y = static_cast<int16_t>(mAngles.y + mSpin.y);
  mAngles.z = static_cast<int16_t>(mAngles.z + mSpin.z);
  if (mTrail != nullptr) mTrail->AddPoint(mPos);
  Transform();
  // Tested before counting down, so a lifetime of 45 ends on the 46th update.
  if (mLifetime == 0) Kill();
  else --mLifetime;
}
