// The host model drawer and its polygon emission. Integer arithmetic
// throughout: 4.12 rotations and factors, 20.12 positions and depths, 16.16
// texel coordinates. Products follow the fixed-point library's rules (exact
// 64-bit product shifted; an overflowing product leaves its output as it was).
#include "pc/d3dmodel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/editor/EditorGlobal.h"
#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/screens/video.h"
#include "game/skater/career.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/fixedPoly.h"
#include "pc/fixmath.h"
#include "pc/geocop.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"

int16_t ModelDepthBiasTable[DEPTH_BIAS_LEVELS][DEPTH_BIAS_MODELS];
TransformedVertex D3DModelVertices[D3DMODEL_MAX_VERTICES];
uint32_t LitColourTable[D3DMODEL_MAX_NORMALS];
int32_t D3DModelGreyLevel = 0;
D3DModelStats D3DModelCounters;
uint32_t D3DModelFaceColours[4];
uint32_t D3DModelFaceFlags;
uint32_t D3DModelFaceOutcodes;

namespace {

TransformedVertex VertexCache[D3DMODEL_CACHE_SIZE];
int32_t VertexCacheCount = 0;
uint32_t LitCache[D3DMODEL_LIT_CACHE_SIZE];
int32_t LitCacheCount = 0;
int32_t LitCount = 0;  // entries of LitColourTable filled for the current model

// Drawing state of the current call.
uint32_t Flags = 0;
const uint8_t* Model = nullptr;
const uint8_t* Vertices = nullptr;
const uint8_t* Normals = nullptr;
const uint8_t* Faces = nullptr;
int32_t VertexCount = 0, NormalCount = 0, FaceCount = 0;
int32_t FaceCounter = 0;
int32_t ProjH = 0, CentreX = 0, CentreY = 0, NearZ = 0, FarLimit = 0;
int32_t ViewLeft = 0, ViewRight = 0, ViewTop = 0, ViewBottom = 0;
int32_t Rot[3][3];
int32_t Trans[3];
int32_t Up[3];
int32_t PlaneOffset = 0;  // environment-map plane term, 20.12
int32_t ModelBias = 0;    // whole units
uint32_t GreyColour = 0xFF000000u;

// Fix_Mul with 12 (or q) fraction bits; out keeps its value on overflow.
inline void Mul(int32_t a, int32_t b, int32_t* out, int32_t q = 12) {
  int64_t p = static_cast<int64_t>(a) * b;
  int64_t top = p >> (32 + q - 1);
  if (top != 0 && top != -1) return;
  *out = static_cast<int32_t>(p >> q);
}
// Sums and differences of fixed-point words wrap as the device's 32-bit
// registers do (a file's far-off positions reach them).
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// A whole-unit value as 20.12, wrapping.
inline int32_t WrapMulWhole(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 12); }
inline int32_t Mul12(int32_t a, int32_t b) {
  int32_t r = 0;
  Mul(a, b, &r);
  return r;
}
inline int32_t Div12(int32_t a, int32_t b) { return Fix_Div12Value(a, b); }

inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline int16_t S16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
inline uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline uint32_t ToArgb(uint32_t c) {
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

struct TextureInfo {
  int32_t width = 0, height = 0;
  uint32_t flags = 0;
};

// The device texture behind a face's texture owner; false when there is none.
bool FaceTexture(uint32_t owner, TextureInfo* info) {
  if (owner == 0 || !GameMem_IsLive()) return false;
  const uint32_t space = GameMem_Size();
  if (owner >= space || space - owner < sizeof(TexLinkRecord)) return false;
  uint32_t link = 0;
  std::memcpy(&link, static_cast<const uint8_t*>(GameMem_Pointer(owner, sizeof(TexLinkRecord))) +
                         TEX_OWNER_LINK_OFFSET, 4);
  if (link == 0 || link >= space || space - link < sizeof(D3DTexture)) return false;
  const D3DTexture* t = GameMem_Ptr<D3DTexture>(link);
  if (t->width <= 0 || t->height <= 0) return false;
  info->width = t->width;
  info->height = t->height;
  info->flags = t->flags;
  return true;
}

inline const TransformedVertex* Resolve(const TransformedVertex* v) {
  return v->redirect ? v->redirect : v;
}

// Whether the last vertex transform left any vertex standing for a cache
// record; a model without shared vertices needs no look-up per face corner.
bool g_anyRedirect = true;

inline const TransformedVertex* Corner(uint8_t index) {
  const TransformedVertex* v = &D3DModelVertices[index];
  return g_anyRedirect ? Resolve(v) : v;
}

// The view coordinate (20.12) behind a screen offset from the centre at view
// depth z: offset * z / H, limited to 32 bits.
int32_t ViewFromScreen(int32_t offset, int32_t z) {
  if (ProjH == 0) return 0;
  const int64_t v = static_cast<int64_t>(offset) * z / ProjH;
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

uint32_t ScreenOutcodes(int32_t x, int32_t y) {
  uint32_t oc = 0;
  if (x < ViewLeft) oc |= OUT_LEFT;
  if (x >= ViewRight) oc |= OUT_RIGHT;
  if (y < ViewTop) oc |= OUT_ABOVE;
  if (y >= ViewBottom) oc |= OUT_BELOW;
  return oc;
}

// Whether the face's records all exist: vertex indices, the face normal, the
// lit colours of its corners, colour-table indices and the bytes it spans.
// The largest of a face's four corner bytes.
inline int32_t MaxCorner(const uint8_t* face) {
  const uint8_t a = face[4] > face[5] ? face[4] : face[5], b = face[6] > face[7] ? face[6] : face[7];
  return a > b ? a : b;
}

// Byte indices are below 256: with that many vertices or lit colours (a
// model's own count), every index a face holds exists.
bool FaceValid(const uint8_t* face, uint32_t flags, uint32_t size) {
  const bool textured = flags & FACE_TEXTURED;
  if (size < (textured ? 28u : 16u)) return false;
  const int corners = (flags & FACE_TRIANGLE) ? 3 : 4;
  if (VertexCount < 256 && MaxCorner(face) >= VertexCount) return false;
  if (flags & FACE_LIT) {
    if (flags & FACE_PER_CORNER) {
      if (LitCount < 256 && MaxCorner(face) >= LitCount) return false;
    } else if ((U16(face + 12) >> 3) >= LitCount) {
      return false;
    }
  }
  if ((flags & FACE_COLOUR_TABLE) && !(Flags & RF_MODEL_FLAG)) {
    if (M3dRenderState.colourTable == nullptr) return false;
    for (int j = 0; j < corners; ++j)
      if (face[8 + j] >= M3dRenderState.colourCount) return false;
  }
  return true;
}

// Checks the whole face list before anything is drawn.
bool FacesValid() {
  const uint8_t* face = Faces;
  const bool bounded = GameMem_IsLive() && GameMem_Contains(Model, 28);
  // Faces only run upwards from the model's header, so each needs only its
  // end checked against the end of the space.
  const uintptr_t spaceEnd = bounded ? reinterpret_cast<uintptr_t>(GameMem_Base()) + GameMem_Size() : 0;
  auto fits = [&](const uint8_t* p, uint32_t len) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return a <= spaceEnd && len <= spaceEnd - a;
  };
  const uint32_t fm = M3dRenderState.faceMask;
  const uint32_t keep = (fm >> 16) & ((Flags & RF_GREY) ? ~uint32_t(FACE_TEXTURED) : ~0u);
  const uint32_t set = (fm & 0xFFFF) & ((Flags & RF_GREY) ? ~uint32_t(FACE_TEXTURED) : ~0u);
  for (int32_t i = 0; i < FaceCount; ++i) {
    if (bounded && !fits(face, 4)) return false;
    uint32_t size = U16(face + 2);
    if (size < 16) return false;
    if (bounded && !fits(face, size)) return false;
    const uint32_t flags = (U16(face) & keep) | set;
    if ((flags & 0x00C0) && !FaceValid(face, flags, size)) return false;
    face += size;
  }
  return true;
}

struct ScreenPoint {
  int32_t x, y;
};

// The back-face cull of a polygon from its first two corners and its last
// (a quad, `quad`, also from its third and fourth: when its two halves face
// different ways it is drawn).
inline bool BackFacing(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d, ScreenPoint last, bool quad) {
  int32_t p1 = 0, p2 = 0;
  Mul(WrapSub(b.x, a.x), WrapSub(last.y, a.y), &p1, 24);
  Mul(WrapSub(b.y, a.y), WrapSub(last.x, a.x), &p2, 24);
  bool back = int64_t{p1} - p2 <= 0;
  if (quad) {
    int32_t q1 = 0, q2 = 0;
    Mul(WrapSub(d.x, c.x), WrapSub(b.y, c.y), &q1, 24);
    Mul(WrapSub(d.y, c.y), WrapSub(b.x, c.x), &q2, 24);
    if ((int64_t{q1} - q2 <= 0) != back) return false;
  }
  if (M3dRenderState.mirror) back = !back;
  return back;
}

// The emission's rejections that need nothing but the transformed corners,
// made before the face's colours are worked out: most faces of a level lie
// wholly off the screen, behind the camera or facing away. A face that
// crosses the near plane is culled only after its cut, and a textured quad
// only as its two halves, so those go the whole way.
// Set when the face was kept after its cull was made here: the polygon built
// from the same corners needs no second one.
bool g_frontFacing = false;

bool Rejected(const uint8_t* face, uint32_t flags) {
  g_frontFacing = false;
  const bool triangle = flags & FACE_TRIANGLE;
  const int corners = triangle ? 3 : 4;
  const TransformedVertex* tv[4];
  uint32_t andOc = 0xFFFFFFFFu, orOc = 0;
  for (int k = 0; k < corners; ++k) {
    tv[k] = Corner(face[4 + k]);
    andOc &= tv[k]->outcodes;
    orOc |= tv[k]->outcodes;
  }
  bool rejected = (andOc & OUT_NEAR) || ((andOc & 0x3F) && !(orOc & OUT_NEAR));
  if (!rejected && !(orOc & OUT_NEAR)) {
    if (orOc & OUT_FAR) {
      rejected = true;
    } else if (triangle) {
      const ScreenPoint a{tv[0]->x, tv[0]->y}, b{tv[1]->x, tv[1]->y}, c{tv[2]->x, tv[2]->y};
      rejected = BackFacing(a, b, c, c, c, false);
    } else if (!(flags & FACE_TEXTURED)) {
      // Polygon order of a quad's corners: 0, 1, 3, 2.
      const ScreenPoint a{tv[0]->x, tv[0]->y}, b{tv[1]->x, tv[1]->y}, c{tv[3]->x, tv[3]->y},
          d{tv[2]->x, tv[2]->y};
      rejected = BackFacing(a, b, c, d, d, true);
    }
  }
  if (rejected) {
    D3DModelFaceOutcodes = orOc;
  } else {
    g_frontFacing = !(orOc & OUT_NEAR) && (triangle || !(flags & FACE_TEXTURED));
  }
  return rejected;
}

void TakeBack() {
  // The polygon in hand was never written: nothing to move back.
}

// Writes the polygon at PrimPtr and links it into the view's entry.
void LinkPolygon(const ModelPolygon* poly, int32_t index) {
  OTEntry* entry = M3dRenderState.entry;
  if (entry == nullptr || PrimPtr == nullptr) return;
  if (PrimPtr + D3DMODEL_POLY_BYTES > PrimLimit) return;
  uint8_t* at = PrimPtr;
  // The slot takes six vertices; only those in use are written (and read by
  // the walk), the rest of the slot is left as it was.
  const int32_t n = poly->count < 0 ? 0 : (poly->count > 6 ? 6 : poly->count);
  std::memcpy(at, poly, offsetof(ModelPolygon, v) + sizeof(FixedTLVertex) * static_cast<size_t>(n));
  PrimPtr += D3DMODEL_POLY_BYTES;
  FixedPoly_AddPrim(entry + index, at);
  ++D3DModelCounters.polygons;
}

// Untextured polygons reach the device in 16.16 screen pixels, which hold
// only +-32768 pixels; a big face near the camera projects far beyond that.
// Such a polygon is cut to a band of 8192 pixels round the screen origin
// first: depth values, factors and colours are linear across the screen, so
// the cut changes nothing that is drawn.
constexpr int64_t kGuard = int64_t(8192) << 12;

bool InsideGuard(const ModelPolygon* poly) {
  for (int i = 0; i < poly->count; ++i) {
    const FixedTLVertex& v = poly->v[i];
    if (v.x < -kGuard || v.x > kGuard || v.y < -kGuard || v.y > kGuard) return false;
  }
  return true;
}

// Cuts `in` (n vertices) by one guard edge: axis 0 x, 1 y; side -1 keeps the
// values at or above -guard, +1 those at or below +guard.
int CutByGuard(const FixedTLVertex* in, int n, FixedTLVertex* out, int capacity, int axis, int side) {
  auto value = [axis](const FixedTLVertex& v) { return static_cast<int64_t>(axis == 0 ? v.x : v.y); };
  auto inside = [&](const FixedTLVertex& v) { return side < 0 ? value(v) >= -kGuard : value(v) <= kGuard; };
  const int64_t edge = side < 0 ? -kGuard : kGuard;
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const FixedTLVertex& a = in[i];
    const FixedTLVertex& b = in[(i + 1) % n];
    const bool aIn = inside(a), bIn = inside(b);
    if (aIn) {
      if (m == capacity) return m;
      out[m++] = a;
    }
    if (aIn == bIn) continue;
    // From the inside end, so a shared edge is cut at one point.
    const FixedTLVertex& p = aIn ? a : b;
    const FixedTLVertex& q = aIn ? b : a;
    const int64_t num = edge - value(p), den = value(q) - value(p);
    auto lerp = [&](int32_t from, int32_t to) {
      return static_cast<int32_t>(from + (static_cast<int64_t>(to) - from) * num / den);
    };
    FixedTLVertex c = p;
    c.x = axis == 0 ? static_cast<int32_t>(edge) : lerp(p.x, q.x);
    c.y = axis == 1 ? static_cast<int32_t>(edge) : lerp(p.y, q.y);
    c.z = lerp(p.z, q.z);
    c.w = lerp(p.w, q.w);
    uint32_t col = 0;
    for (int sh = 0; sh < 32; sh += 8)
      col |= (static_cast<uint32_t>(lerp(p.colour >> sh & 0xFF, q.colour >> sh & 0xFF)) & 0xFF) << sh;
    c.colour = col;
    if (m == capacity) return m;
    out[m++] = c;
  }
  return m;
}

// Links an untextured polygon cut to the guard band: up to ten vertices,
// linked as one or two fans of at most six. A face's outline that crosses
// itself can come out with more; it is not drawn.
void LinkGuarded(ModelPolygon* poly, int32_t index) {
  constexpr int kCut = 32;  // each cut adds at most half of its input
  FixedTLVertex a[kCut], b[kCut];
  int n = poly->count < 6 ? poly->count : 6;
  if (n < 3) return;
  std::memcpy(a, poly->v, sizeof(FixedTLVertex) * static_cast<size_t>(n));
  n = CutByGuard(a, n, b, kCut, 0, -1);
  n = CutByGuard(b, n, a, kCut, 0, +1);
  n = CutByGuard(a, n, b, kCut, 1, -1);
  n = CutByGuard(b, n, a, kCut, 1, +1);
  if (n < 3 || n > 10) return;
  ModelPolygon piece = *poly;
  const int first = n < 6 ? n : 6;
  std::memcpy(piece.v, a, sizeof(FixedTLVertex) * static_cast<size_t>(first));
  piece.count = first;
  LinkPolygon(&piece, index);
  if (n > 6) {
    piece.v[0] = a[0];
    std::memcpy(piece.v + 1, a + 5, sizeof(FixedTLVertex) * static_cast<size_t>(n - 5));
    piece.count = n - 4;
    LinkPolygon(&piece, index);
  }
}

}  // namespace

// ---- Drawing a model ----

void D3DModel_DrawModel(const uint8_t* model, uint32_t flags) {
  const M3dViewport* vp = M3dRenderState.viewport;
  if (model == nullptr || vp == nullptr) return;
  ProjH = vp->projDistance << 12;
  CentreX = vp->centreX << 12;
  CentreY = vp->centreY << 12;
  NearZ = vp->near << 12;
  FarLimit = (vp->far << 12) + 0x800000;
  ViewLeft = vp->left << 12;
  ViewRight = vp->right << 12;
  ViewTop = vp->top << 12;
  ViewBottom = vp->bottom << 12;
  FogScaleFloat = static_cast<float>(vp->far);
  Flags = flags;
  FaceCounter = 0;
  ++D3DModelCounters.models;

  if ((flags & RF_LIST) && RenderMode == 1) return;

  const M3dCamera* cam = M3dRenderState.camera;
  if (!(flags & RF_PART)) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) Rot[r][c] = M3dRenderState.objectMatrix.m[r][c];
      int32_t t = 0;
      if (cam) {
        for (int c = 0; c < 3; ++c)
          t = WrapAdd(t, Mul12(cam->scaledView[r][c], WrapMulWhole(M3dRenderState.relPos[c])));
      }
      Trans[r] = t;
    }
    if ((flags & RF_ENVMAP) && cam) {
      for (int r = 0; r < 3; ++r) Up[r] = -cam->scaledView[r][1];
    }
    VertexCacheCount = 0;
  } else {
    const MatrixRecord& a = M3dRenderState.superMatrix;
    const CompactTransform& p = M3dRenderState.partTransform;
    for (int r = 0; r < 3; ++r) {
      int32_t t = 0;
      for (int c = 0; c < 3; ++c) {
        int32_t s = 0;
        for (int k = 0; k < 3; ++k) s += Mul12(a.m[r][k], p.m[k][c] >> 4);
        Rot[r][c] = s;
        t += Mul12(a.m[r][c], static_cast<int32_t>(static_cast<uint32_t>(p.t[c]) << 8));
      }
      Trans[r] = t + static_cast<int32_t>(static_cast<uint32_t>(a.t[r]) << 12);
    }
    if (flags & RF_FIRST_PART) VertexCacheCount = 0;
  }
  if (flags & RF_ENVMAP) {
    int32_t camY = cam ? cam->position[1] : 0;
    PlaneOffset = static_cast<int32_t>(M3dRenderState.envMapValues[1] * 4096.0f + 0.5f) -
                  camY * 4096;
  }

  Model = model;
  VertexCount = U16(model + 2);
  NormalCount = U16(model + 4);
  FaceCount = U16(model + 6);
  Vertices = model + 28;
  Normals = Vertices + VertexCount * 8;
  Faces = Normals + NormalCount * 8;

  if (VertexCount > D3DMODEL_MAX_VERTICES) {
    ZV_ASSERT(0, "Model has %d vertices, more than %d", VertexCount, D3DMODEL_MAX_VERTICES);
    ++D3DModelCounters.skipped;
    return;
  }
  if (!D3DModel_TransformVertices(Vertices, VertexCount, 0)) {
    ++D3DModelCounters.skipped;
    return;
  }
  if (flags & RF_TRANSFORM_ONLY) return;
  if (flags & RF_GREY) {
    uint32_t g = static_cast<uint32_t>((D3DModelGreyLevel * 3) >> 6) & 0xFF;
    GreyColour = 0xFF000000u | g << 16 | g << 8 | g;
  }
  if (!FacesValid()) {
    ZV_ASSERT(0, "Bad face list in model %u", M3dRenderState.modelIndex);
    ++D3DModelCounters.skipped;
    return;
  }
  D3DModel_DrawFaces();
}

bool D3DModel_TransformVertices(const uint8_t* first, int32_t count, uint32_t) {
  if (count > D3DMODEL_MAX_VERTICES) count = D3DMODEL_MAX_VERTICES;
  const bool list = Flags & RF_LIST;
  const bool envmap = Flags & RF_ENVMAP;
  const uint8_t* in = first;
  // Until the loop is through, earlier vertices may already redirect.
  g_anyRedirect = true;
  bool redirected = false;
  for (int32_t i = 0; i < count; ++i, in += 8) {
    TransformedVertex& out = D3DModelVertices[i];
    const uint16_t vflags = U16(in + 6);
    if (vflags & 0x10) {
      uint32_t ia = U16(in) >> 3, ib = U16(in + 2) >> 3;
      if (ia >= static_cast<uint32_t>(i) || ib >= static_cast<uint32_t>(i)) {
        ZV_ASSERT(0, "Ribbon vertex %d refers to vertices %u and %u", i, ia, ib);
        return false;
      }
      const TransformedVertex* A = Resolve(&D3DModelVertices[ia]);
      const TransformedVertex* B = Resolve(&D3DModelVertices[ib]);
      int32_t dy = A->y - B->y, dx = B->x - A->x;
      int32_t sy = 0, sx = 0, len = 0;
      Fix_Square(dy, &sy, 12);
      Fix_Square(dx, &sx, 12);
      Fix_Sqrt(static_cast<uint32_t>(sy) + static_cast<uint32_t>(sx), &len, 12);
      if (len == 0) len = 1;
      int32_t width = S16(in + 4) * 4096;
      int32_t ty = Mul12(Mul12(Div12(dy, len), width), A->f);
      int32_t tx = Mul12(Mul12(Div12(dx, len), width), A->f);
      out.x = A->x + ty;
      out.y = A->y + tx;
      out.z = A->z;
      out.f = A->f;
      out.redirect = nullptr;
      out.viewX = ViewFromScreen(out.x - CentreX, out.z);
      out.viewY = ViewFromScreen(out.y - CentreY, out.z);
      uint32_t oc = ScreenOutcodes(out.x, out.y) | (A->outcodes & OUT_ENVMAP);
      if (out.z < NearZ) oc |= OUT_NEAR;
      if (out.z >= FarLimit && !list) oc |= OUT_FAR;
      out.outcodes = oc;
      continue;
    }
    if (vflags & 0x02) {
      uint32_t idx = U32(in) >> 3;
      if (idx >= static_cast<uint32_t>(VertexCacheCount)) {
        ZV_ASSERT(0, "Shared vertex %d refers to cache record %u of %d", i, idx,
                  VertexCacheCount);
        return false;
      }
      out.redirect = &VertexCache[idx];
      redirected = true;
      continue;
    }
    const int32_t v[3] = {S16(in) * 4096, S16(in + 2) * 4096, S16(in + 4) * 4096};
    int32_t p[3];
    for (int r = 0; r < 3; ++r) {
      p[r] = WrapAdd(WrapAdd(Mul12(Rot[r][0], v[0]), Mul12(Rot[r][1], v[1])),
                     WrapAdd(Mul12(Rot[r][2], v[2]), Trans[r]));
    }
    uint32_t oc = 0;
    if (envmap) {
      int32_t s = Mul12(Up[0], p[0]) + Mul12(Up[1], p[1]) + Mul12(Up[2], p[2]) + PlaneOffset;
      if (s > 0) oc |= OUT_ENVMAP;
    }
    int32_t z = p[2] == 0 ? 1 : p[2];
    int32_t f = Div12(ProjH, z);
    if (list) p[1] = Mul12(p[1], 4710);
    int32_t mx = 0, my = 0;
    Mul(p[0], f, &mx);
    Mul(p[1], f, &my);
    out.x = WrapAdd(CentreX, mx);
    out.y = WrapAdd(CentreY, my);
    out.z = z;
    out.f = f;
    out.redirect = nullptr;
    out.viewX = p[0];
    out.viewY = p[1];
    oc |= ScreenOutcodes(out.x, out.y);
    if (z < NearZ) oc |= OUT_NEAR;
    if (z >= FarLimit && !list) oc |= OUT_FAR;
    out.outcodes = oc;
    if (vflags & 0x01) {
      if (VertexCacheCount >= D3DMODEL_CACHE_SIZE) {
        ZV_ASSERT(0, "Vertex cache full");
        return false;
      }
      VertexCache[VertexCacheCount++] = out;
    }
  }
  g_anyRedirect = redirected;
  return true;
}

void D3DModel_LightNormals(const uint8_t* first, int32_t count, const int16_t* directions,
                           uint32_t reset) {
  const GeoCopRegisterFile& R = GeoCopRegisters;
  int16_t D[3][3];
  if (directions) {
    for (int k = 0; k < 9; ++k) D[k / 3][k % 3] = directions[k];
  } else {
    std::memcpy(D, R.colourMatrix, sizeof D);
  }
  if (directions == nullptr || reset) LitCacheCount = 0;
  if (count < 0) count = 0;
  if (count > D3DMODEL_MAX_NORMALS) {
    ZV_ASSERT(0, "Model has %d normals, more than %d", count, D3DMODEL_MAX_NORMALS);
    count = 0;
  }
  LitCount = 0;
  const uint8_t* n = first;
  for (int32_t i = 0; i < count; ++i, n += 8) {
    const uint16_t nflags = U16(n + 6);
    if (nflags & 0x02) {
      uint32_t idx = U32(n) >> 3;
      if (idx >= static_cast<uint32_t>(LitCacheCount)) {
        ZV_ASSERT(0, "Shared normal %d refers to cache entry %u of %d", i, idx, LitCacheCount);
        LitColourTable[i] = 0;
      } else {
        LitColourTable[i] = LitCache[idx];
      }
      LitCount = i + 1;
      continue;
    }
    const int32_t nv[3] = {S16(n), S16(n + 2), S16(n + 4)};
    int32_t v[3];
    for (int k = 0; k < 3; ++k) {
      v[k] = Mul12(D[k][0], nv[0]) + Mul12(D[k][1], nv[1]) + Mul12(D[k][2], nv[2]);
      if (v[k] < 0) v[k] = 0;
    }
    int32_t c[3];
    for (int r = 0; r < 3; ++r) {
      c[r] = Mul12(R.lightMatrix[r][0], v[0]) + Mul12(R.lightMatrix[r][1], v[1]) +
             Mul12(R.lightMatrix[r][2], v[2]) + R.backColour[r];
      if (c[r] > 0xFFF) c[r] = 0xFFF;
      if (c[r] < 0) c[r] = 0;
    }
    uint32_t e = static_cast<uint32_t>(c[2] >> 4) | static_cast<uint32_t>(c[1] >> 4) << 8 |
                 static_cast<uint32_t>(c[0] >> 4) << 16;
    LitColourTable[i] = e;
    LitCount = i + 1;
    if (nflags & 0x01) {
      if (LitCacheCount < D3DMODEL_LIT_CACHE_SIZE) {
        LitCache[LitCacheCount++] = e;
      } else {
        ZV_ASSERT(0, "Lit-colour cache full");
      }
    }
  }
}

void D3DModel_DrawFaces() {
  ModelBias = 0;
  if (LevelIndex >= 0 && LevelIndex < DEPTH_BIAS_LEVELS &&
      M3dRenderState.modelIndex < static_cast<uint32_t>(DEPTH_BIAS_MODELS)) {
    ModelBias = ModelDepthBiasTable[LevelIndex][M3dRenderState.modelIndex];
  }
  const uint32_t fm = M3dRenderState.faceMask;
  const uint32_t keep = (fm >> 16) & ((Flags & RF_GREY) ? ~uint32_t(FACE_TEXTURED) : ~0u);
  const uint32_t set = (fm & 0xFFFF) & ((Flags & RF_GREY) ? ~uint32_t(FACE_TEXTURED) : ~0u);
  const uint8_t* face = Faces;
  for (int32_t i = 0; i < FaceCount; ++i) {
    const uint32_t flags = (U16(face) & keep) | set;
    D3DModelFaceFlags = flags;
    if ((flags & 0x00C0) && !Rejected(face, flags)) {
      D3DModel_FaceColours(face);
      D3DModel_EmitFace(face);
      g_frontFacing = false;
    }
    face += U16(face + 2);
  }
  FaceCounter += FaceCount > 0 ? FaceCount : 0;
  D3DModelCounters.faces += static_cast<uint32_t>(FaceCount > 0 ? FaceCount : 0);
}

void D3DModel_FaceColours(const uint8_t* face) {
  uint32_t* c = D3DModelFaceColours;
  const uint32_t flags = D3DModelFaceFlags;
  if (Flags & RF_MODEL_FLAG) {
    uint32_t col = OverrideColour != 0 ? OverrideColour : 0x000080u;
    if (OverrideColour == 0x800080u) {
      if (flags & FACE_GROUP2)
        col = 0x000080u;
      else if (flags & FACE_GROUP1)
        col = 0x008000u;
    }
    c[0] = c[1] = c[2] = c[3] = ToArgb(col);
    return;
  }
  if (flags & FACE_COLOUR_TABLE) {
    const uint8_t* table = M3dRenderState.colourTable;
    const int corners = (flags & FACE_TRIANGLE) ? 3 : 4;
    for (int j = 0; j < corners; ++j) {
      uint32_t idx = face[8 + j];
      c[j] = (table && idx < M3dRenderState.colourCount) ? ToArgb(U32(table + idx * 4))
                                                          : 0xFF000000u;
    }
  } else {
    c[0] = c[1] = c[2] = c[3] = ToArgb(U32(face + 8) & 0xFFFFFF);
  }
  if (Flags & RF_LIST) {
    if (LevelIndex == 3) {
      for (int j = 0; j < 4; ++j) {
        uint32_t out = c[j] & 0xFF000000u;
        for (int s = 0; s < 24; s += 8) out |= (((c[j] >> s & 0xFF) * 255) >> 7 & 0xFF) << s;
        c[j] = out;
      }
    } else if (LevelIndex == 6) {
      c[0] = c[1] = c[2] = c[3] = 0xFFFFFFFFu;
    }
  }
  if (flags & FACE_LIT) {
    if (flags & FACE_PER_CORNER) {
      for (int j = 0; j < 4; ++j) {
        uint32_t idx = face[4 + j];
        uint32_t lit = idx < static_cast<uint32_t>(LitCount) ? LitColourTable[idx] : 0;
        c[j] = D3DModel_ModulateColour(&c[j], &lit);
      }
    } else {
      uint32_t idx = U16(face + 12) >> 3;
      uint32_t lit = idx < static_cast<uint32_t>(LitCount) ? LitColourTable[idx] : 0;
      for (int j = 0; j < 4; ++j) c[j] = D3DModel_ModulateColour(&c[j], &lit);
    }
  } else if (flags & FACE_PER_CORNER) {
    uint32_t tint = ToArgb(M3dRenderState.tint & 0xFFFFFF);
    for (int j = 0; j < 4; ++j) c[j] = D3DModel_ModulateColour(&c[j], &tint);
  }
}

uint32_t D3DModel_ModulateColour(const uint32_t* a, const uint32_t* b) {
  uint32_t out = *a & 0xFF000000u;
  for (int s = 0; s < 24; s += 8) out |= (((*a >> s & 0xFF) * (*b >> s & 0xFF)) / 255) << s;
  return out;
}

void D3DModel_SetPointers(const uint8_t** out, const uint8_t* model) {
  out[0] = model;
  out[1] = model + 28;
  out[2] = out[1] + U16(model + 2) * 8;
  out[3] = out[2] + U16(model + 4) * 8;
}

void D3DModel_CopyTransformed(int32_t count, int16_t* destination) {
  if (count > D3DMODEL_MAX_VERTICES) count = D3DMODEL_MAX_VERTICES;
  for (int32_t i = 0; i < count; ++i) {
    destination[i * 4 + 0] = static_cast<int16_t>(D3DModelVertices[i].x);
    destination[i * 4 + 1] = static_cast<int16_t>(D3DModelVertices[i].y);
    destination[i * 4 + 2] = static_cast<int16_t>(D3DModelVertices[i].z);
    destination[i * 4 + 3] = 0;
  }
}

void D3DModel_Empty() {}

// ---- Polygon emission ----

void D3DModel_EmitFace(const uint8_t* face) {
  uint32_t flags = D3DModelFaceFlags;
  ModelPolygon poly;
  poly.link = 0;
  poly.r = poly.g = poly.b = 0;
  poly.code = PRIM_DXPOLY;
  poly.unused = 0;
  const bool triangle = flags & FACE_TRIANGLE;
  poly.count = triangle ? 3 : 4;

  TextureInfo tex;
  poly.owner = 0;
  if (flags & FACE_TEXTURED) {
    uint32_t owner = U32(face + 16);
    if (FaceTexture(owner, &tex)) {
      poly.owner = owner;
    } else {
      flags &= ~FACE_TEXTURED;  // no device texture: drawn untextured
    }
  }
  uint32_t pf = flags & 0xFFFF;
  if ((Flags & RF_NO_FOG) || (Flags & RF_LIST)) pf |= DXPOLY_NOFOG;
  if (Flags & RF_MODEL_FLAG) pf = (pf & ~0x30000000u) | (GlobalModelFlag & 3) << 28;
  if ((Flags & RF_SKATER) && RenderMode != 0) pf |= 0x40000000u;
  poly.flags = pf;

  static const int kQuadOrder[4] = {0, 1, 3, 2};
  ModelViewPoint view[6] = {};
  uint32_t andOc = 0xFFFFFFFFu, orOc = 0;
  const bool brighten = (flags & 0x01C0) == 0x0140 && RenderMode == 0;
  for (int k = 0; k < poly.count; ++k) {
    const int corner = triangle ? k : kQuadOrder[k];
    const TransformedVertex* tv = Corner(face[4 + corner]);
    FixedTLVertex& s = poly.v[k];
    s.x = tv->x;
    s.y = tv->y;
    s.z = tv->z;
    s.w = tv->f;
    view[k] = {tv->viewX, tv->viewY};
    andOc &= tv->outcodes;
    orOc |= tv->outcodes;
    uint32_t col = D3DModelFaceColours[corner];
    if (brighten) {
      uint32_t out = col & 0xFF000000u;
      for (int sh = 0; sh < 24; sh += 8) {
        uint32_t b = (col >> sh & 0xFF) * 5;
        out |= (b > 255 ? 255 : b) << sh;
      }
      col = out;
    }
    if (Flags & RF_GREY) col = GreyColour;
    s.colour = col;
    if (poly.owner) {
      Fix_DivApprox16((face[20 + corner * 2] << 16) + 0x8000, tex.width << 16, &s.u);
      Fix_DivApprox16((face[21 + corner * 2] << 16) + 0x8000, tex.height << 16, &s.v);
    } else {
      s.u = s.v = 0;
    }
  }
  D3DModelFaceOutcodes = orOc;
  if (andOc & OUT_NEAR) return;
  if ((andOc & 0x3F) && !(orOc & OUT_NEAR)) return;

  if (poly.owner && !triangle) {
    ModelPolygon second = poly;
    ModelViewPoint secondView[6];
    std::memcpy(secondView, view, sizeof view);
    poly.v[2] = poly.v[3];
    view[2] = view[3];
    poly.count = 3;
    D3DModel_SubmitPolygon(&poly, face, orOc, view);
    second.v[0] = second.v[3];
    secondView[0] = secondView[3];
    second.count = 3;
    D3DModel_SubmitPolygon(&second, face, orOc, secondView);
  } else {
    D3DModel_SubmitPolygon(&poly, face, orOc, view);
  }
}

void D3DModel_SubmitPolygon(ModelPolygon* poly, const uint8_t* face, uint32_t outcodes,
                            const ModelViewPoint* view) {
  if (outcodes & OUT_NEAR) {
    ++D3DModelCounters.clipped;
    if (D3DModel_ClipNear(poly, view) == nullptr) return TakeBack();
  }
  if (outcodes & OUT_FAR) return TakeBack();

  const int n = poly->count;
  const FixedTLVertex &A = poly->v[0], &B = poly->v[1], &C = poly->v[2], &L = poly->v[n - 1],
                      &D = n > 3 ? poly->v[3] : L;
  const bool culled = g_frontFacing && !(outcodes & OUT_NEAR);
  if (!culled && BackFacing({A.x, A.y}, {B.x, B.y}, {C.x, C.y}, {D.x, D.y}, {L.x, L.y}, n > 3)) return TakeBack();

  int32_t bias = 0;
  switch (poly->flags & 0x6000) {
    case 0x2000: bias = M3dRenderState.depthBias[0] * 4096; break;
    case 0x4000: bias = M3dRenderState.depthBias[1] * 4096; break;
    case 0x6000: bias = M3dRenderState.depthBias[2] * 4096; break;
    default: break;
  }
  int32_t index = D3DModel_SortDepth(poly, face, bias);

  if (LevelIndex != 6 && LevelIndex != 10 && poly->owner && (poly->flags & 0x01C0) == 0x0040) {
    TextureInfo tex;
    if (FaceTexture(poly->owner, &tex) && !(tex.flags & (TEXF_OPAQUE | TEXF_COLOUR0_CLEAR))) {
      poly->flags = (poly->flags & ~0x40u) | 0x80u;
    }
  }
  if (poly->owner == 0 && !InsideGuard(poly)) return LinkGuarded(poly, index);
  LinkPolygon(poly, index);
}

ModelPolygon* D3DModel_ClipNear(ModelPolygon* poly, const ModelViewPoint* view) {
  struct ViewVertex {
    int32_t x, y, z;
    uint32_t colour;
    int32_t u, v;
  };
  const int n = poly->count < 0 ? 0 : (poly->count > 6 ? 6 : poly->count);
  ViewVertex in[6];
  for (int i = 0; i < n; ++i) {
    const FixedTLVertex& s = poly->v[i];
    if (view) {
      // Straight from the transform: rebuilding from the screen position
      // breaks where the projection overflowed (a corner near the camera
      // plane) and loses bits through the 4.12 factor.
      in[i].x = view[i].x;
      in[i].y = view[i].y;
      in[i].z = s.z;
    } else {
      int32_t r = 0;
      Fix_ReciprocalA(s.w, &r, 12);
      in[i].x = Mul12(s.x - CentreX, r);
      in[i].y = Mul12(s.y - CentreY, r);
      in[i].z = Mul12(ProjH, r);
    }
    in[i].colour = s.colour;
    in[i].u = s.u;
    in[i].v = s.v;
  }
  // Each edge gives at most two vertices; more than six is dropped below.
  ViewVertex out[12];
  int m = 0;
  const bool textured = poly->owner != 0;
  for (int i = 0; i < n; ++i) {
    const ViewVertex& a = in[i];
    const ViewVertex& b = in[(i + 1) % n];
    const bool aIn = a.z >= NearZ, bIn = b.z >= NearZ;
    if (aIn) out[m++] = a;
    if (aIn != bIn) {
      // From the end in front of the near plane towards the other, whichever
      // way the edge runs: two polygons sharing the edge (the halves of a
      // split quad walk it in opposite directions) get the same point.
      const ViewVertex& p = aIn ? a : b;
      const ViewVertex& q = aIn ? b : a;
      int32_t span = q.z - p.z;
      if (span == 0) span = 1;
      int32_t t = Div12(NearZ - p.z, span);
      ViewVertex& c = out[m++];
      c.z = NearZ;
      c.x = p.x + Mul12(t, q.x - p.x);
      c.y = p.y + Mul12(t, q.y - p.y);
      uint32_t col = a.colour & 0xFF000000u;
      for (int s = 0; s < 24; s += 8) {
        int32_t cp = static_cast<int32_t>(p.colour >> s & 0xFF);
        int32_t cq = static_cast<int32_t>(q.colour >> s & 0xFF);
        col |= (static_cast<uint32_t>(cp + Mul12(t, cq - cp)) & 0xFF) << s;
      }
      c.colour = col;
      if (textured) {
        int32_t du = 0, dv = 0;
        Mul(t * 16, q.u - p.u, &du, 16);
        Mul(t * 16, q.v - p.v, &dv, 16);
        c.u = p.u + du;
        c.v = p.v + dv;
      } else {
        c.u = c.v = 0;
      }
    }
  }
  if (m < 3 || m > 6) {
    poly->count = 0;
    return nullptr;
  }
  uint32_t andOc = 0xFFFFFFFFu;
  for (int i = 0; i < m; ++i) {
    const ViewVertex& w = out[i];
    if (w.z == 0) {
      poly->count = 0;
      return nullptr;
    }
    int32_t f = Div12(ProjH, w.z);
    FixedTLVertex& s = poly->v[i];
    int32_t mx = 0, my = 0;
    Mul(w.x, f, &mx);
    Mul(w.y, f, &my);
    s.x = CentreX + mx;
    s.y = CentreY + my;
    s.z = w.z;
    s.w = f;
    s.colour = w.colour;
    s.u = w.u;
    s.v = w.v;
    const int64_t X = CentreX + ((static_cast<int64_t>(w.x) * f) >> 12);
    const int64_t Y = CentreY + ((static_cast<int64_t>(w.y) * f) >> 12);
    uint32_t oc = 0;
    if (X < ViewLeft) oc |= OUT_LEFT;
    if (X >= ViewRight) oc |= OUT_RIGHT;
    if (Y < ViewTop) oc |= OUT_ABOVE;
    if (Y >= ViewBottom) oc |= OUT_BELOW;
    andOc &= oc;
  }
  poly->count = m;
  if (andOc != 0) return nullptr;
  return poly;
}

namespace {
// A corner's depth value is a division of the near distance by its depth,
// and a level's corners are shared by several faces: the values of depths
// met lately are kept while the near distance stays the same.
struct DepthMemoEntry {
  int32_t d, depth;
  bool set;
};
DepthMemoEntry g_depthMemo[256];
int32_t g_depthMemoNear = 0;
bool g_depthMemoValid = false;

inline int32_t CornerDepth(int32_t d) {
  DepthMemoEntry& e = g_depthMemo[(static_cast<uint32_t>(d) * 0x9E3779B1u) >> 24];
  if (e.set && e.d == d) return e.depth;
  int32_t depth = 4055;
  if (d != 0) {
    depth = Div12(NearZ, d);
    if (depth > 4055) depth = 4055;
  }
  e = {d, depth, true};
  return depth;
}
}  // namespace

int32_t D3DModel_SortDepth(ModelPolygon* poly, const uint8_t* face, int32_t bias) {
  if (!g_depthMemoValid || g_depthMemoNear != NearZ) {
    for (DepthMemoEntry& e : g_depthMemo) e.set = false;
    g_depthMemoNear = NearZ;
    g_depthMemoValid = true;
  }
  const uint32_t flags = poly->flags;
  int kind = 0;
  if (flags & FACE_SEMITRANS) kind = 1;
  if (poly->owner && kind == 0) {
    TextureInfo tex;
    if (FaceTexture(poly->owner, &tex) && !(tex.flags & TEXF_OPAQUE)) kind = 1;
  }
  if (Flags & (RF_SKATER | RF_GREY)) kind = 2;
  if ((Flags & RF_ENVMAP_DEPTH) || ((Flags & RF_ENVMAP) && !(D3DModelFaceOutcodes & OUT_ENVMAP)))
    kind = 3;
  if (Flags & RF_LIST) {
    kind = 4;
    poly->flags |= DXPOLY_NOFOG;
  }
  const int32_t inputMode = InputMode;
  if (inputMode == 0 && LevelIndex != 13) bias = ModelBias * 4096;
  int32_t scale = 4096;
  bool nearest = false;
  switch (kind) {
    case 1:
      scale = 3891;
      nearest = inputMode == 0 && ModelBias == 0;
      break;
    case 2: scale = Video_IsReplaying() ? 3891 : 2867; break;
    case 3: bias += static_cast<int32_t>(M3dRenderState.envMapValues[0] * 4096.0f + 0.5f); break;
    case 4: bias = 0xFFF << 14; break;
    default: break;
  }
  int32_t sort = nearest ? 0x7FFFFFFF : static_cast<int32_t>(0x80000000u);
  for (int i = 0; i < poly->count; ++i) {
    FixedTLVertex& s = poly->v[i];
    int32_t d = 0;
    Mul(s.z + bias, scale, &d);
    if (nearest ? d < sort : d > sort) sort = d;
    if (d < NearZ) d = NearZ;
    s.z = CornerDepth(d);
  }
  if (poly->count <= 0) sort = 0;
  int32_t index = ((sort > 0 ? sort : 0) + 0x800) >> 14;
  return index > 4095 ? 4095 : index;
}

void D3DModel_InitTables() {
  std::memset(ModelDepthBiasTable, 0, sizeof ModelDepthBiasTable);
  struct Entry {
    int16_t level, model, bias;
  };
  static const Entry kEntries[] = {
      {0, 33, 128}, {0, 38, 128}, {0, 62, 32}, {0, 135, 512}, {0, 136, 32}, {0, 137, 32},
      {0, 378, 32}, {0, 400, -32}, {0, 401, -32}, {0, 420, 4096}, {0, 421, 4096}, {0, 422, 4096},
      {1, 311, 256}, {1, 378, 256}, {1, 425, 3840}, {1, 712, 64}, {1, 733, 64}, {1, 736, 64},
      {1, 737, 64}, {1, 792, 64}, {1, 962, 2048}, {1, 963, 256}, {1, 965, 4096}, {1, 981, 64},
      {1, 1105, 64}, {1, 1127, 256},
      {2, 601, 16}, {2, 602, 16}, {2, 607, 16}, {2, 609, 16}, {2, 610, 16}, {2, 612, 16},
      {2, 614, 16}, {2, 617, 16}, {2, 618, 16}, {2, 619, 16}, {2, 621, 16}, {2, 624, 16},
      {2, 625, 16}, {2, 680, 16}, {2, 689, 16},
      {3, 15, 8192}, {3, 724, -32}, {3, 763, 128}, {3, 942, 128}, {3, 943, 128}, {3, 1127, -32},
      {4, 33, -16}, {4, 35, -16}, {4, 36, -16}, {4, 37, -16}, {4, 38, -16}, {4, 66, -16},
      {4, 86, -16}, {4, 227, 256}, {4, 688, -8}, {4, 689, -16}, {4, 690, -24}, {4, 781, -8},
      {4, 782, -16}, {4, 783, -24}, {4, 784, -8}, {4, 785, -16}, {4, 786, -24}, {4, 787, -8},
      {4, 788, -16}, {4, 789, -24}, {4, 790, 64}, {4, 791, 80}, {4, 792, 96},
      {5, 236, 256}, {5, 237, 256}, {5, 405, 256}, {5, 429, 256}, {5, 484, 256}, {5, 500, 256},
      {5, 501, 256}, {5, 575, 256}, {5, 686, 256}, {5, 687, 256}, {5, 688, 256}, {5, 689, 256},
      {5, 690, 256}, {5, 700, 256}, {5, 701, 256}, {5, 702, 256}, {5, 704, 256}, {5, 798, 256},
      {5, 807, 256}, {5, 810, 256}, {5, 811, 256}, {5, 644, 32},
      {6, 5, 256}, {6, 10, 256}, {6, 15, 256}, {6, 21, 256}, {6, 267, 256}, {6, 339, 256},
      {6, 341, 256}, {6, 472, 256}, {6, 777, 256}, {6, 789, 256}, {6, 794, 256}, {6, 459, 128},
      {7, 516, -64},
      {9, 287, 1}, {9, 288, 1}, {9, 289, 1}, {9, 294, 1}, {9, 295, 1}, {9, 296, 1}, {9, 297, 1},
      {11, 26, -48}, {11, 27, -48}, {11, 28, -48}, {11, 173, -48}, {11, 176, -48},
      {11, 177, -48}, {11, 37, 256}, {11, 38, 256}, {11, 39, 256}, {11, 154, 64},
      {12, 94, -64}, {12, 113, 128}, {12, 150, -64}, {12, 162, 128},
  };
  static_assert(sizeof kEntries / sizeof kEntries[0] == 126);
  for (const Entry& e : kEntries) ModelDepthBiasTable[e.level][e.model] = e.bias;
}
