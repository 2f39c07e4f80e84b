#include "pc/fixedPoly.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/engine/m3d.h"
#include "game/screens/video.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dmodel.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"
#include "pc/wingl.h"


PrimHandler PrimHandlerTable[256];
PrimStateCacheRecord PrimStateCache = {-1, -1, -1, -1, -1, -1};
uint32_t SemiTransMode = 0;
PrimDrawStateRecord PrimDrawState = {0xFF000000u, 0, 0, nullptr};
BrightnessTables BrightnessTable = {};
FogTables FogTable = {};
uint32_t FogColourCache = 0xAA55AA55u;
int32_t FogStart = 0x1000;
int32_t FogScale = 0x800;
float FogScaleFloat = 0.5f;
uint8_t PrimFrameBegun = 0;

namespace {

struct ReversedNode {
  uint8_t* packet;
  ReversedNode* next;
};
ReversedNode* g_revHeap = nullptr;
uint32_t g_revTop = 0;  // index of the next node; never moved back within a walk
ReversedNode* g_revHead = nullptr;

// Frame-rate measurement of the frame end.
bool g_rateStarted = false;
uint32_t g_rateStart = 0;
uint32_t g_rateFrames = 0;

inline int16_t S16(const uint8_t* p, int off) {
  int16_t v;
  std::memcpy(&v, p + off, 2);
  return v;
}
inline uint32_t U32(const uint8_t* p, int off) {
  uint32_t v;
  std::memcpy(&v, p + off, 4);
  return v;
}
inline void W32(uint8_t* p, int off, uint32_t v) { std::memcpy(p + off, &v, 4); }
inline float F32(const uint8_t* p, int off) {
  float v;
  std::memcpy(&v, p + off, 4);
  return v;
}

inline bool Hardware() { return RenderMode == 0 && D3DDevice != nullptr; }

PrimVertexSink g_sink = nullptr;
PrimVertexTarget* g_target = nullptr;

// The code whose states (draw state, alpha op, depth and blending) are the
// ones in place, or none: a packet of that code finds nothing to change. Any
// setter, a new mode or a reset of the caches forgets it.
constexpr uint32_t kNoCode = 0x100;
uint32_t g_statesOfCode = kNoCode;

// The per-vertex loops have constant trip counts of 2 to 4: unrolled.
#define UNROLL _Pragma("GCC unroll 4")

// The state caches' fast path: the common case (state unchanged) stays in
// the caller; a change goes to the full setter.
inline void Depth(int32_t s) {
  if (PrimStateCache.depth != s) FixedPoly_SetDepthState(s);
}
inline void Blend(int32_t s) {
  if (PrimStateCache.blend != s) FixedPoly_SetBlendState(s);
}
inline void AlphaOp(int32_t op) {
  if (PrimStateCache.alphaOp != op) FixedPoly_SetAlphaOp(op);
}
inline void PrimClass(int32_t cls) {
  if (PrimStateCache.primClass != cls) FixedPoly_SetPrimClass(cls);
}

// Float to integer by truncation; values beyond 32 bits saturate.
inline int32_t Trunc(float f) {
  if (f > -2147483648.0f && f < 2147483520.0f) return static_cast<int32_t>(f);
  if (!(f == f)) return 0;
  if (f >= 2147483520.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}

// A packet's depth, truncated as above. Depths of 0 up to 2^31 - 129 (nearly
// all) take one comparison: the conversion instruction gives them exactly,
// and gives anything out of its range as 0x80000000, which the same unsigned
// comparison sends to the full version with the negative depths.
inline int32_t TruncDepth(float f) {
#if defined(__SSE2__)
  const int32_t r = _mm_cvttss_si32(_mm_set_ss(f));
  if (static_cast<uint32_t>(r) < 2147483520u) return r;
#endif
  return Trunc(f);
}

inline uint32_t Bright(uint8_t r, uint8_t g, uint8_t b) {
  return BrightnessTable.red[r] | BrightnessTable.green[g] | BrightnessTable.blue[b];
}

void SetStage(uint32_t type, uint32_t value) {
  if (D3DDevice) D3DDevice->SetTextureStageState(0, type, value);
}
void SetRender(uint32_t state, uint32_t value) {
  if (D3DDevice) D3DDevice->SetRenderState(state, value);
}

// The texture record a texture owner (a game record whose sixth word links
// its texture) points to.
const D3DTexture* TextureOf(uint32_t owner) {
  if (owner == 0) return nullptr;
  return Tex_OwnerTexture(GameMem_Pointer(owner, 24));
}

// Binds a texture record when it differs from the one bound last.
void BindRecord(const void* record, IDirect3DTexture8* device) {
  if (record == PrimDrawState.bound) return;
  PrimDrawState.bound = record;
  if (Hardware()) D3DDevice->SetTexture(0, device);
}

// A primitive being converted: where its vertices go (the device's next
// batch record, the target's buffer, or aside for a sink), and the texture an
// untextured draw set aside.
struct Placing {
  FixedTLVertex* v;
  IDirect3DTexture8* keep;
};
FixedTLVertex g_aside[6];

Placing BeginOnDevice(uint32_t type, uint32_t count, uint32_t fvf, bool unbind) {
  D3DDevice->SetVertexShader(fvf);
  // Untextured draws must not sample what the last textured packet bound.
  IDirect3DTexture8* keep = nullptr;
  if (unbind) {
    keep = D3DDevice->GetTexture();
    if (keep) {
      keep->AddRef();
      D3DDevice->SetTexture(0, nullptr);
    }
  }
  return {D3DDevice->BeginFixedPrimitive(type, count), keep};
}

void EndOnDevice(const Placing& s) {
  D3DDevice->EndFixedPrimitive();
  if (s.keep) {
    D3DDevice->SetTexture(0, s.keep);
    s.keep->Release();
  }
}

// A target's window is taken inline; only a primitive that does not fit
// calls out.
inline FixedTLVertex* TargetPlace(uint32_t type, uint32_t count, uint32_t vertices, uint32_t fvf) {
  PrimVertexTarget& t = *g_target;
  FixedTLVertex* const at = t.next;
  if (reinterpret_cast<uintptr_t>(at) + vertices * sizeof(FixedTLVertex) <= reinterpret_cast<uintptr_t>(t.end)) {
    t.next = at + vertices;
    return at;
  }
  return t.more(t, type, count, vertices, fvf);
}

// The states go first, then the vertices are written where Begin says:
// straight into the batch record, with no copy between.
inline Placing BeginSubmit(const PrimVertexTarget* target, uint32_t type, uint32_t count, uint32_t vertices,
                           uint32_t fvf, bool unbind) {
  if (target) return {TargetPlace(type, count, vertices, fvf), nullptr};
  if (g_sink || !D3DDevice) return {g_aside, nullptr};
  return BeginOnDevice(type, count, fvf, unbind);
}

// The end goes with its begin: the target the begin saw, held in a register
// over the vertex stores.
inline void EndSubmit(const PrimVertexTarget* target, const Placing& s, uint32_t type, uint32_t count,
                      uint32_t fvf) {
  if (target) return;
  if (g_sink) {
    g_sink(type, count, s.v, fvf);
    return;
  }
  if (D3DDevice) EndOnDevice(s);
}

// A textured device polygon of count + 2 vertices (at most six).
void SubmitPolygon(uint32_t count, const FixedTLVertex* v) {
  const PrimVertexTarget* const target = g_target;
  const Placing s = BeginSubmit(target, D3DPT_POLYGON_PPC, count, count + 2, D3DFVF_TL_COLOUR_TEX1, false);
  for (uint32_t i = 0; i < count + 2; ++i) s.v[i] = v[i];
  EndSubmit(target, s, D3DPT_POLYGON_PPC, count, D3DFVF_TL_COLOUR_TEX1);
}

// Leaves the device with no texture and forgets the bound record, so the next
// textured packet binds its own again. Device polygons without a texture
// unbind this way rather than unbinding and restoring around each one: a run
// of them then keeps one device state instead of two changes per polygon.
void UnbindTexture() {
  PrimDrawState.bound = nullptr;
  if (D3DDevice->GetTexture()) D3DDevice->SetTexture(0, nullptr);
}

void SubmitUntexturedPolygon(uint32_t count, const FixedTLVertex* v) {
  if (g_target) {
    FixedTLVertex* out = TargetPlace(D3DPT_PLAINPOLYGON_PPC, count, count + 2, D3DFVF_TL_COLOUR);
    for (uint32_t i = 0; i < count + 2; ++i) out[i] = v[i];
    return;
  }
  if (g_sink) {
    g_sink(D3DPT_PLAINPOLYGON_PPC, count, v, D3DFVF_TL_COLOUR);
    return;
  }
  if (!D3DDevice) return;
  D3DDevice->SetVertexShader(D3DFVF_TL_COLOUR);
  UnbindTexture();
  D3DDevice->DrawFixedPrimitiveUP(D3DPT_PLAINPOLYGON_PPC, count, v);
}

template <int N>
inline bool Oversized(const int32_t* xs, const int32_t* ys) {
  // Positions all within 0..1024 across and 0..512 down cannot span more.
  uint32_t ox = 0, oy = 0;
  UNROLL for (int i = 0; i < N; ++i) {
    ox |= static_cast<uint32_t>(xs[i]);
    oy |= static_cast<uint32_t>(ys[i]);
  }
  if ((ox >> 26) == 0 && (oy >> 25) == 0) return false;
  int32_t minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
  UNROLL for (int i = 1; i < N; ++i) {
    minX = xs[i] < minX ? xs[i] : minX;
    maxX = xs[i] > maxX ? xs[i] : maxX;
    minY = ys[i] < minY ? ys[i] : minY;
    maxY = ys[i] > maxY ? ys[i] : maxY;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(maxX) - static_cast<uint32_t>(minX)) > 0x4000000 ||
         static_cast<int32_t>(static_cast<uint32_t>(maxY) - static_cast<uint32_t>(minY)) > 0x2000000;
}

// Layout of a console polygon or line packet.
struct Layout {
  int n;              // vertices
  int xy[4];          // position offsets
  int uv[4];          // texel offsets, textured only
  int col[4];         // colour offsets, gouraud only (0: the header colour)
  int depth;          // depth offset
  int owner;          // texture owner offset, 0 untextured
  bool gouraud;
  bool exact;         // exact reciprocal for the texel scale
  bool sizeChecked;   // polygons and rectangles
  int primClass;
  uint32_t type;
};

constexpr Layout kF3 = {3, {8, 12, 16}, {}, {}, 20, 0, false, false, true, 1, D3DPT_TRIANGLELIST};
constexpr Layout kFT3 = {3, {8, 16, 24}, {12, 20, 28}, {}, 32, 36, false, false, true, 2, D3DPT_TRIANGLELIST};
constexpr Layout kF4 = {4, {8, 12, 16, 20}, {}, {}, 24, 0, false, false, true, 0, D3DPT_TRIANGLEFAN};
constexpr Layout kFT4 = {4, {8, 16, 24, 32}, {12, 20, 28, 36}, {}, 40, 44, false, true, true, 2, D3DPT_TRIANGLEFAN};
constexpr Layout kG3 = {3, {8, 16, 24}, {}, {4, 12, 20}, 28, 0, true, false, true, 1, D3DPT_TRIANGLELIST};
constexpr Layout kGT3 = {3, {8, 20, 32}, {12, 24, 36}, {4, 16, 28}, 40, 44, true, false, true, 3, D3DPT_TRIANGLELIST};
constexpr Layout kG4 = {4, {8, 16, 24, 32}, {}, {4, 12, 20, 28}, 36, 0, true, false, true, 1, D3DPT_TRIANGLEFAN};
constexpr Layout kGT4 = {4, {8, 20, 32, 44}, {12, 24, 36, 48}, {4, 16, 28, 40}, 52, 56, true, false, true, 3,
                     D3DPT_TRIANGLEFAN};
constexpr Layout kLF2 = {2, {8, 12}, {}, {}, 16, 0, false, false, false, 1, D3DPT_LINELIST};
constexpr Layout kLG2 = {2, {8, 16}, {}, {4, 12}, 20, 0, true, false, false, 1, D3DPT_LINELIST};

// Position words (x in the low half, y in the high): each half is the high
// half of its 16.16 value. A primitive's words travel together, in lanes 0
// to n - 1 of one register where there are vector registers.
#if defined(__SSE2__)
using PosWords = __m128i;
inline PosWords At16(const uint8_t* p, int off) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + off)); }
inline PosWords FromWords(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return _mm_set_epi32(static_cast<int32_t>(d), static_cast<int32_t>(c), static_cast<int32_t>(b),
                       static_cast<int32_t>(a));
}
inline void ToWords(PosWords w, uint32_t* out) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), w); }
#else
struct PosWords {
  uint32_t w[4];
};
inline PosWords FromWords(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return {{a, b, c, d}}; }
inline void ToWords(PosWords w, uint32_t* out) { std::memcpy(out, w.w, sizeof w.w); }
#endif

// A layout's words, read with loads that stay inside the packet.
template <const Layout& L>
[[gnu::always_inline]] inline PosWords LoadWords(const uint8_t* p) {
  constexpr int n = L.n;
#if defined(__SSE2__)
  constexpr int x0 = L.xy[0], size = (L.owner ? L.owner : L.depth) + 4;
  constexpr bool step4 = L.xy[1] == x0 + 4 && (n < 3 || L.xy[2] == x0 + 8) && (n < 4 || L.xy[3] == x0 + 12);
  constexpr bool step8 = L.xy[1] == x0 + 8 && (n < 3 || L.xy[2] == x0 + 16) && (n < 4 || L.xy[3] == x0 + 24);
  if constexpr (step4 && x0 + 16 <= size) {
    return At16(p, x0);
  } else if constexpr (step4 && n == 2) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + x0));
  } else if constexpr (step8 && n == 4 && x0 + 32 <= size) {
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(At16(p, x0)), _mm_castsi128_ps(At16(p, x0 + 16)),
                                           _MM_SHUFFLE(2, 0, 2, 0)));
  } else if constexpr (step8 && n == 3 && x0 + 24 <= size) {
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(At16(p, x0)), _mm_castsi128_ps(At16(p, x0 + 8)),
                                           _MM_SHUFFLE(2, 2, 2, 0)));
  } else if constexpr (step8 && n == 2 && x0 + 16 <= size) {
    return _mm_shuffle_epi32(At16(p, x0), _MM_SHUFFLE(2, 2, 2, 0));
  }
#endif
  return FromWords(U32(p, L.xy[0]), U32(p, L.xy[1]), n > 2 ? U32(p, L.xy[2]) : 0, n > 3 ? U32(p, L.xy[3]) : 0);
}

// A rectangle's corners from its position and size, in fan order. The sums
// wrap at 16 bits: only their low halves reach the 16.16 values.
inline PosWords TileWords(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8));  // x, y, w, h
  const __m128i at = _mm_shuffle_epi32(v, 0);
  const __m128i size = _mm_and_si128(_mm_shuffle_epi32(v, 0x55), _mm_set_epi16(-1, 0, -1, -1, 0, -1, 0, 0));
  return _mm_add_epi16(at, size);
#else
  const uint32_t a = U32(p, 8), d = U32(p, 12);
  const uint32_t x0 = a & 0xFFFFu, y0 = a & 0xFFFF0000u;
  const uint32_t x1 = (a + d) & 0xFFFFu, y1 = y0 + (d & 0xFFFF0000u);
  return FromWords(x0 | y0, x1 | y0, x1 | y1, x0 | y1);
#endif
}

// Oversized<N> of the words.
template <int N>
[[gnu::always_inline]] inline bool OversizedWords(PosWords w) {
  // Positions all within 0..1023 across and 0..511 down cannot span more.
#if defined(__SSE2__)
  const __m128i high = _mm_set_epi32(N > 3 ? static_cast<int32_t>(0xFE00FC00u) : 0,
                                     N > 2 ? static_cast<int32_t>(0xFE00FC00u) : 0,
                                     static_cast<int32_t>(0xFE00FC00u), static_cast<int32_t>(0xFE00FC00u));
  const __m128i none = _mm_cmpeq_epi32(_mm_and_si128(w, high), _mm_setzero_si128());
  if (_mm_movemask_epi8(none) == 0xFFFF) return false;
#endif
  uint32_t xy[4];
  ToWords(w, xy);
  int32_t xs[N], ys[N];
  UNROLL for (int i = 0; i < N; ++i) {
    xs[i] = static_cast<int32_t>(xy[i] << 16);
    ys[i] = static_cast<int32_t>(xy[i] & 0xFFFF0000u);
  }
  return Oversized<N>(xs, ys);
}

// Vertices from position words, written to their slots: x, y, z and w go
// as one 16-byte store, and colour and texels as another over w when every
// vertex has the same (a flat untextured primitive).
template <int N, bool Same>
[[gnu::always_inline]] inline void PutVertices(FixedTLVertex* out, const int* slot, PosWords w, int32_t z,
                                               const uint32_t* colours, const int32_t* us, const int32_t* ts) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i zw = _mm_or_si128(_mm_shuffle_epi32(_mm_cvtsi32_si128(z), _MM_SHUFFLE(1, 0, 1, 0)),
                                  _mm_set_epi32(0x10000, 0, 0x10000, 0));
  const __m128i lo = _mm_unpacklo_epi16(zero, w), hi = _mm_unpackhi_epi16(zero, w);
  const __m128i heads[4] = {_mm_unpacklo_epi64(lo, zw), _mm_unpackhi_epi64(lo, zw), _mm_unpacklo_epi64(hi, zw),
                            _mm_unpackhi_epi64(hi, zw)};
  const __m128i tail =
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(0x10000), _mm_cvtsi32_si128(static_cast<int32_t>(colours[0])));
  UNROLL for (int i = 0; i < N; ++i) {
    FixedTLVertex& o = out[slot[i]];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&o), heads[i]);
    if constexpr (Same) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(reinterpret_cast<char*>(&o) + 12), tail);
    } else {
      o.colour = colours[i], o.u = us[i], o.v = ts[i];
    }
  }
#else
  uint32_t xy[4];
  ToWords(w, xy);
  UNROLL for (int i = 0; i < N; ++i) {
    FixedTLVertex& o = out[slot[i]];
    o.x = static_cast<int32_t>(xy[i] << 16), o.y = static_cast<int32_t>(xy[i] & 0xFFFF0000u), o.z = z;
    o.w = 0x10000, o.colour = Same ? colours[0] : colours[i], o.u = us[i], o.v = ts[i];
  }
#endif
}

int32_t TexelScale(int16_t size, bool exact) {
  int32_t d = size > 1 ? (static_cast<int32_t>(size) - 1) << 16 : static_cast<int32_t>(size) * 65536;
  int32_t out = 0;
  if (exact)
    Fix_DivB16(d, &out);
  else
    Fix_Reciprocal16(d, &out);
  return out;
}

// One console packet into device vertices, specialised per layout. Quads
// are written straight in fan order (0, 1, 3, 2).
template <const Layout& L>
[[gnu::always_inline]] inline void DrawConsole(const uint8_t* p) {
  constexpr bool textured = L.owner != 0;
  constexpr int n = L.n;
  const D3DTexture* tex = nullptr;
  int32_t z = TruncDepth(F32(p, L.depth) * 65536.0f + 0.5f);
  if constexpr (textured) {
    tex = TextureOf(U32(p, L.owner));
    if (!tex) return;
    if (RenderMode == 0 ? tex->texture == nullptr : tex->pixels == nullptr) return;
    if ((tex->flags & TEXF_OPAQUE) == 0) Depth(1);
  }
  if (z < 0) {
    Depth(0);
    z = 0x10000;
  }
  const PosWords xy = LoadWords<L>(p);
  if (L.sizeChecked && OversizedWords<n>(xy)) return;
  int32_t su = 0, sv = 0;
  if constexpr (textured) {
    su = TexelScale(tex->width, L.exact);
    sv = TexelScale(tex->height, L.exact);
  }
  constexpr int kSlot[4] = {0, 1, n == 4 ? 3 : 2, 2};
  int32_t us[4] = {}, ts[4] = {};
  if constexpr (textured) {
    UNROLL for (int i = 0; i < n; ++i) {
      Fix_Mul16(static_cast<int32_t>(p[L.uv[i]]) << 16, su, &us[i]);
      Fix_Mul16(static_cast<int32_t>(p[L.uv[i] + 1]) << 16, sv, &ts[i]);
    }
  }
  PrimClass(L.primClass);
  if constexpr (textured) {
    SetStage(13, 3);
    SetStage(14, 3);
    PrimDrawState.wrap = 0;
    BindRecord(tex, tex->texture);
  }
  constexpr uint32_t fvf = textured ? D3DFVF_TL_COLOUR_TEX1 : D3DFVF_TL_COLOUR;
  const PrimVertexTarget* const target = g_target;
  const Placing s = BeginSubmit(target, L.type, n == 4 ? 2 : 1, n, fvf, !textured);
  // Colours after the place is known: fewer values held across the call
  // (nothing it does touches the brightness table or the draw state).
  uint32_t colours[4];
  const uint32_t alpha = PrimDrawState.alphaWord;
  if (textured && PrimDrawState.rawTexture) {
    const uint32_t c = Bright(255, 255, 255) | alpha;
    UNROLL for (int i = 0; i < n; ++i) colours[i] = c;
  } else if constexpr (!L.gouraud) {
    const uint32_t c = Bright(p[4], p[5], p[6]) | alpha;
    UNROLL for (int i = 0; i < n; ++i) colours[i] = c;
  } else {
    UNROLL for (int i = 0; i < n; ++i) {
      const int off = L.col[i];
      colours[i] = Bright(p[off], p[off + 1], p[off + 2]) | alpha;
    }
  }
  PutVertices<n, !textured && !L.gouraud>(s.v, kSlot, xy, z, colours, us, ts);
  EndSubmit(target, s, L.type, n == 4 ? 2 : 1, fvf);
}

[[gnu::always_inline]] inline void DrawTileAt(const uint8_t* p) {
  int32_t z = TruncDepth(F32(p, 16) * 65536.0f + 0.5f);
  if (z < 0) {
    Depth(0);
    z = 0x10000;
  }
  const PosWords corners = TileWords(p);
  if (OversizedWords<4>(corners)) return;
  PrimClass(1);
  const PrimVertexTarget* const target = g_target;
  const Placing s = BeginSubmit(target, D3DPT_TRIANGLEFAN, 2, 4, D3DFVF_TL_COLOUR, true);
  const uint32_t colour = Bright(p[4], p[5], p[6]) | PrimDrawState.alphaWord;
  constexpr int kSlot[4] = {0, 1, 2, 3};
  constexpr int32_t kNone[4] = {};
  PutVertices<4, true>(s.v, kSlot, corners, z, &colour, kNone, kNone);
  EndSubmit(target, s, D3DPT_TRIANGLEFAN, 2, D3DFVF_TL_COLOUR);
}

// Blending of a device polygon from its flags; the alpha byte of its vertices.
uint32_t DxBlend(uint32_t flags) {
  if ((flags & DXPOLY_SEMITRANS) == 0) {
    FixedPoly_SetBlendState(1);
    FixedPoly_SetDepthState(2);
    return 0xFF;
  }
  FixedPoly_SetDepthState(1);
  switch ((flags >> 7) & 3) {
    case 0: FixedPoly_SetBlendState(1); return 0x80;
    case 1: FixedPoly_SetBlendState(2); return 0xFF;
    case 2: FixedPoly_SetBlendState(4); return 0x00;
    default: FixedPoly_SetBlendState(2); return 0x40;
  }
}

// The fog step (0-255) of a vertex weight, -1 when the vertex is nearer than
// the fog start.
int32_t FogStep(const M3dViewport* V, int32_t rhw) {
  int32_t r = rhw == 0 ? 1 : rhw;
  int32_t t1 = 0, t2 = 0, d = 0, f = 0;
  Fix_Div(static_cast<int32_t>(V->projDistance) << 12, r, &t1, 12);
  Fix_Mul(FogScale, static_cast<int32_t>(V->far) << 12, &t2, 12);
  if (t2 == 0) t2 = 1;
  Fix_Div(t1, t2, &d, 12);
  if (d < FogStart) return -1;
  Fix_Div16(d - FogStart, 0x1000 - FogStart, &f);
  if (f > 0x1000) f = 0x1000;
  if (f < 0) f = 0;
  return static_cast<int32_t>(static_cast<uint32_t>(f * 255) >> 12);
}

// Within a walk the step depends on the weight alone, and a vertex shared by
// several faces brings the same weight round again: steps of weights met
// lately are kept, for as long as the view and fog settings stay the same.
struct FogMemoEntry {
  int32_t rhw;
  int32_t step;  // kNoStep: empty
};
constexpr int32_t kNoStep = -2;
FogMemoEntry g_fogMemo[2048];
int32_t g_fogMemoKey[4] = {0, 0, 0, 0};
bool g_fogMemoSet = false;

// The view and fog settings the kept steps belong to; checked once a packet,
// the vertices of one packet share them.
const M3dViewport* FogMemoView() {
  const M3dViewport* V = M3dRenderState.viewport ? M3dRenderState.viewport : &M3dDefaultViewport;
  const int32_t pd = V->projDistance, far = V->far;
  if (!g_fogMemoSet || g_fogMemoKey[0] != pd || g_fogMemoKey[1] != far || g_fogMemoKey[2] != FogScale ||
      g_fogMemoKey[3] != FogStart) {
    g_fogMemoSet = true;
    g_fogMemoKey[0] = pd, g_fogMemoKey[1] = far, g_fogMemoKey[2] = FogScale, g_fogMemoKey[3] = FogStart;
    for (FogMemoEntry& e : g_fogMemo) e.step = kNoStep;
  }
  return V;
}

uint32_t FogVertex(const M3dViewport* V, uint32_t colour, int32_t rhw) {
  FogMemoEntry& e = g_fogMemo[(static_cast<uint32_t>(rhw) * 0x9E3779B1u) >> 21];
  if (e.step == kNoStep || e.rhw != rhw) e = {rhw, FogStep(V, rhw)};
  const int32_t j = e.step;
  if (j < 0) return colour;
  return FogTable.alpha[colour >> 24][j] | FogTable.red[(colour >> 16) & 0xFF][j] |
         FogTable.green[(colour >> 8) & 0xFF][j] | FogTable.blue[colour & 0xFF][j];
}

inline uint32_t MapKeepAlpha(uint32_t c) { return FixedPoly_MapColour(c); }

void DxAddressing(uint32_t flags) {
  if ((flags & DXPOLY_WRAP) && !PrimDrawState.wrap) {
    SetStage(13, 1);
    SetStage(14, 1);
    PrimDrawState.wrap = 1;
  } else if (!(flags & DXPOLY_WRAP) && PrimDrawState.wrap) {
    SetStage(13, 3);
    SetStage(14, 3);
    PrimDrawState.wrap = 0;
  }
}

}  // namespace

uint32_t FixedPoly_InputMode() { return static_cast<uint32_t>(InputMode); }

void FixedPoly_SetVertexSink(PrimVertexSink sink) { g_sink = sink; }
void FixedPoly_SetVertexTarget(PrimVertexTarget* target) { g_target = target; }

void FixedPoly_ResetForTest() {
  g_statesOfCode = kNoCode;
  g_rateStarted = false;
  g_rateStart = 0;
  g_rateFrames = 0;
  FogColourCache = 0xAA55AA55u;
  FogStart = 0x1000;
  FogScale = 0x800;
  FogScaleFloat = 0.5f;
  PrimFrameBegun = 0;
  SemiTransMode = 0;
  PrimDrawState = {0xFF000000u, 0, 0, nullptr};
  PrimStateCache = {-1, -1, -1, -1, -1, -1};
}

// ---- Cached states -------------------------------------------------------

void FixedPoly_SetDepthState(int32_t state) {
  g_statesOfCode = kNoCode;
  int32_t prev = PrimStateCache.depth;
  if (prev == state) return;
  PrimStateCache.depth = state;
  if (!Hardware()) return;
  if (state == 0) {
    D3DDevice->SetRenderState(D3DRS_ZENABLE, 0);
    return;
  }
  if (prev == -1 || prev == 0) D3DDevice->SetRenderState(D3DRS_ZENABLE, 1);
  D3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, state == 2 ? 1 : 0);
}

void FixedPoly_SetBlendState(int32_t state) {
  g_statesOfCode = kNoCode;
  if (PrimStateCache.blend == state) return;
  PrimStateCache.blend = state;
  if (!Hardware()) return;
  uint32_t src = D3DBLEND_SRCALPHA, dst = D3DBLEND_INVSRCALPHA;
  switch (state) {
    case 0: src = D3DBLEND_ONE; dst = D3DBLEND_ZERO; break;
    case 2: src = D3DBLEND_SRCALPHA; dst = D3DBLEND_ONE; break;
    case 4: src = D3DBLEND_ZERO; dst = D3DBLEND_INVSRCCOLOR; break;
    default: break;
  }
  D3DDevice->SetRenderState(D3DRS_SRCBLEND, src);
  D3DDevice->SetRenderState(D3DRS_DESTBLEND, dst);
}

void FixedPoly_SetAlphaOp(int32_t op) {
  g_statesOfCode = kNoCode;
  if (PrimStateCache.alphaOp == op) return;
  PrimStateCache.alphaOp = op;
  if (Hardware()) D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, op ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
}

void FixedPoly_SetPrimClass(int32_t cls) {
  if (PrimStateCache.primClass == cls) return;
  PrimStateCache.primClass = cls;
  int32_t shade = (cls & 1) ? 2 : 1;
  int32_t colourOp = cls >= 2 ? static_cast<int32_t>(D3DTOP_MODULATE) : static_cast<int32_t>(D3DTOP_SELECTARG2);
  if (PrimStateCache.shadeMode != shade) {
    PrimStateCache.shadeMode = shade;
    if (Hardware()) D3DDevice->SetRenderState(D3DRS_SHADEMODE, static_cast<uint32_t>(shade));
  }
  if (PrimStateCache.colourOp != colourOp) {
    PrimStateCache.colourOp = colourOp;
    if (Hardware()) D3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, static_cast<uint32_t>(colourOp));
  }
}

// ---- Start-up and tables -------------------------------------------------

void FixedPoly_Init() {
  g_statesOfCode = kNoCode;
  D3DModel_InitTables();
  if (!g_revHeap) g_revHeap = new ReversedNode[REVERSED_OT_NODES];
  g_revTop = 0;
  g_revHead = nullptr;
  PrimStateCache = {-1, -1, -1, -1, -1, -1};
  SemiTransMode = 0;
  PrimDrawState.bound = nullptr;
  for (auto& h : PrimHandlerTable) h = FixedPoly_DefaultHandler;
  PrimHandlerTable[PRIM_F3] = FixedPoly_DrawF3;
  PrimHandlerTable[PRIM_FT3] = FixedPoly_DrawFT3;
  PrimHandlerTable[PRIM_F4] = FixedPoly_DrawF4;
  PrimHandlerTable[PRIM_FT4] = FixedPoly_DrawFT4;
  PrimHandlerTable[PRIM_G3] = FixedPoly_DrawG3;
  PrimHandlerTable[PRIM_GT3] = FixedPoly_DrawGT3;
  PrimHandlerTable[PRIM_G4] = FixedPoly_DrawG4;
  PrimHandlerTable[PRIM_GT4] = FixedPoly_DrawGT4;
  PrimHandlerTable[PRIM_LINEF2] = FixedPoly_DrawLineF2;
  PrimHandlerTable[PRIM_LINEG2] = FixedPoly_DrawLineG2;
  PrimHandlerTable[PRIM_TILE] = FixedPoly_DrawTile;
  PrimHandlerTable[PRIM_TILE1] = FixedPoly_DrawTile1;
  PrimHandlerTable[PRIM_TILE8] = FixedPoly_DrawTile8;
  PrimHandlerTable[PRIM_TILE16] = FixedPoly_DrawTile16;
  PrimHandlerTable[PRIM_DXPOLYB] = FixedPoly_DrawDxPolyB;
  PrimHandlerTable[PRIM_DXPOLY] = FixedPoly_DrawDxPoly;
}

void FixedPoly_Free() {
  delete[] g_revHeap;
  g_revHeap = nullptr;
  g_revTop = 0;
  g_revHead = nullptr;
  if (Hardware()) D3DDevice->SetTexture(0, nullptr);
  PrimDrawState.bound = nullptr;
}

// The entries are contiguous: the offsets of the first and last entry linked
// to are checked, and those between follow from the first.
void FixedPoly_ClearOT(OTEntry* table, int32_t n) {
  if (!table || n <= 0) return;
  std::memset(table, 0, static_cast<size_t>(n) * sizeof(OTEntry));
  if (n < 2) return;
  const uint32_t first = GameMem_Offset(&table[0]);
  GameMem_Offset(&table[n - 2]);
  for (int32_t k = 1; k < n; ++k) table[k].link = first + static_cast<uint32_t>(k - 1) * sizeof(OTEntry);
}

void FixedPoly_ClearOTForward(OTEntry* table, int32_t n) {
  if (!table || n <= 0) return;
  std::memset(table, 0, static_cast<size_t>(n) * sizeof(OTEntry));
  if (n < 2) return;
  const uint32_t second = GameMem_Offset(&table[1]);
  GameMem_Offset(&table[n - 1]);
  for (int32_t k = 0; k + 1 < n; ++k) table[k].link = second + static_cast<uint32_t>(k) * sizeof(OTEntry);
}

void FixedPoly_AddPrim(OTEntry* entry, void* packet) {
  uint8_t* p = static_cast<uint8_t*>(packet);
  W32(p, 0, entry->link);
  entry->link = GameMem_Offset(p);
}

// ---- The walk ------------------------------------------------------------

namespace {

// The states of a packet code; the layout part of the code (bits 2-7) is
// `base`, known at compile time where the walk converts inline.
[[gnu::always_inline]] inline void SelectStatesOf(const uint8_t* p, uint8_t code, uint8_t base) {
  if (code == g_statesOfCode) return;  // a run of one code: all in place
  PrimDrawState.rawTexture = code & 1;
  const bool line = base == PRIM_LINEF2 || base == PRIM_LINEG2;
  const bool textured = (base & 4) && !line;
  const bool semi = (code & 2) != 0;
  AlphaOp(textured ? 1 : 0);
  if (semi) {
    Depth(1);
    if (textured) SemiTransMode = (static_cast<uint16_t>(S16(p, (base & 0x10) ? 26 : 22)) >> 5) & 3;
    static const uint32_t kAlpha[4] = {0x80000000u, 0xFF000000u, 0x00000000u, 0x40000000u};
    static const int32_t kBlend[4] = {1, 2, 4, 2};
    PrimDrawState.alphaWord = kAlpha[SemiTransMode & 3];
    Blend(kBlend[SemiTransMode & 3]);
  } else {
    PrimDrawState.alphaWord = 0xFF000000u;
    Blend(1);
    Depth(2);
  }
  // Textured semi-transparent packets carry their own mode.
  g_statesOfCode = semi && textured ? kNoCode : code;
}

void SelectStates(const uint8_t* p, uint8_t code) { SelectStatesOf(p, code, code & 0xFC); }

template <uint8_t Base, const Layout& L>
[[gnu::always_inline]] inline void StatesAndConsole(const uint8_t* p, uint8_t code) {
  SelectStatesOf(p, code, Base);
  DrawConsole<L>(p);
}

[[gnu::always_inline]] inline void DrawElement(uint8_t* p) {
  const uint8_t code = p[7];
  if (code >= 0x80) {
    if (code == PRIM_DRAWMODE)
      SemiTransMode = (U32(p, 4) >> 5) & 3, g_statesOfCode = kNoCode;
    else if (code == PRIM_DRAWAREA)
      FixedPoly_ApplyDrawArea(p);
    else
      PrimHandlerTable[code & 0xFC](p);
    return;
  }
  // The console layouts are converted here, inline, rather than through the
  // table: the same handlers, without a call per packet. The switch is on the
  // code itself (each layout's four codes), which saves masking it first.
#define ZV2_CODES(base) \
  case base:              \
  case base | 1:          \
  case base | 2:          \
  case base | 3
  switch (code) {
    ZV2_CODES(PRIM_F3) : StatesAndConsole<PRIM_F3, kF3>(p, code); break;
    ZV2_CODES(PRIM_FT3) : StatesAndConsole<PRIM_FT3, kFT3>(p, code); break;
    ZV2_CODES(PRIM_F4) : StatesAndConsole<PRIM_F4, kF4>(p, code); break;
    ZV2_CODES(PRIM_FT4) : StatesAndConsole<PRIM_FT4, kFT4>(p, code); break;
    ZV2_CODES(PRIM_G3) : StatesAndConsole<PRIM_G3, kG3>(p, code); break;
    ZV2_CODES(PRIM_GT3) : StatesAndConsole<PRIM_GT3, kGT3>(p, code); break;
    ZV2_CODES(PRIM_G4) : StatesAndConsole<PRIM_G4, kG4>(p, code); break;
    ZV2_CODES(PRIM_GT4) : StatesAndConsole<PRIM_GT4, kGT4>(p, code); break;
    ZV2_CODES(PRIM_LINEF2) : StatesAndConsole<PRIM_LINEF2, kLF2>(p, code); break;
    ZV2_CODES(PRIM_LINEG2) : StatesAndConsole<PRIM_LINEG2, kLG2>(p, code); break;
    ZV2_CODES(PRIM_TILE) :
      SelectStatesOf(p, code, PRIM_TILE);
      DrawTileAt(p);
      break;
    default:
      SelectStates(p, code);
      PrimHandlerTable[code & 0xFC](p);
      break;
  }
#undef ZV2_CODES
}

}  // namespace

void FixedPoly_DrawOT(OTEntry* first) {
  if (!PrimFrameBegun || !first) return;
  if (RenderMode != 0) {
    FixedPoly_ReverseOT(first);
    FixedPoly_DrawReversedOT();
    return;
  }
  // The next element is looked up before this one is drawn: the walk is a
  // chain of dependent loads, and this way each load overlaps the drawing of
  // the element before it. No handler writes a link word.
  // The packets were written long before (a frame's are more than the
  // cache holds): the next one's first lines are fetched while this one is
  // drawn. A prefetch never faults, whatever lies past a short element.
  // The space stays where it is for the walk: links inside it resolve here,
  // anything else goes through the checked helper (which reports it).
  // A link from 1 to size - 8 is inside: one unsigned comparison of link - 1
  // (0 wraps round to the top) against size - 8.
  uint8_t* const base = GameMem_IsLive() ? GameMem_Base() : nullptr;
  const uint32_t size = base ? GameMem_Size() : 0;
  const uint32_t inside = size >= 8 ? size - 8 : 0;
  uint8_t* p = reinterpret_cast<uint8_t*>(first);
  while (p) {
    const uint32_t link = U32(p, 0);
    uint8_t* next = link - 1u < inside ? base + link : link == 0 ? nullptr : GameMem_Ptr<uint8_t>(link, 8);
    if (next) {
      __builtin_prefetch(next);
      __builtin_prefetch(next + 64);
      __builtin_prefetch(next + 128);
    }
    if (U32(p, 4) != 0) DrawElement(p);
    p = next;
  }
}

void FixedPoly_ReverseOT(OTEntry* first) {
  g_revHead = nullptr;
  g_revTop = 0;
  uint8_t* p = reinterpret_cast<uint8_t*>(first);
  while (p) {
    FixedPoly_PushReversed(p);
    p = GameMem_Ptr<uint8_t>(U32(p, 0), 8);
  }
}

void FixedPoly_PushReversed(uint8_t* packet) {
  uint32_t node = g_revTop;
  if (g_revTop <= REVERSED_OT_NODES) ++g_revTop;
  if (g_revHeap && node < REVERSED_OT_NODES) {
    g_revHeap[node] = {packet, g_revHead};
    g_revHead = &g_revHeap[node];
  } else {
    Debug_Printf("Reversed OT heap overrun\n");
  }
}

void FixedPoly_DrawReversedOT() {
  for (ReversedNode* n = g_revHead; n; n = n->next) DrawElement(n->packet);
}

void FixedPoly_ApplyDrawArea(uint8_t* packet) {
  int16_t x = S16(packet, 8);
  int16_t y = static_cast<int16_t>(S16(packet, 10) % 256);
  std::memcpy(packet + 10, &y, 2);
  int16_t w = S16(packet, 12);
  int16_t h = S16(packet, 14);
  const uint32_t SW = ScreenWidth, SH = ScreenHeight;
  uint32_t left = (SW * static_cast<uint32_t>(static_cast<int32_t>(x))) >> 9;
  uint32_t width = (SW * static_cast<uint32_t>(static_cast<int32_t>(w))) >> 9;
  uint32_t top = (SH * static_cast<uint32_t>(static_cast<int32_t>(y))) / 240;
  uint32_t height = (SH * static_cast<uint32_t>(static_cast<int32_t>(h))) / 240;
  if (left > SW) left = SW;
  if (width > SW) width = SW;
  if (top > SH) top = SH;
  if (height > SH) height = SH;
  if (left + width > SW || top + height > SH) return;
  FixedPoly_SetViewport(left, top, width, height);
}

void FixedPoly_SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  if (!D3DDevice) return;
  D3DVIEWPORT8 vp{x, y, width, height, 0.0f, 1.0f};
  int32_t rc = D3DDevice->SetViewport(&vp);
  if (rc != 0) {
    D3D_CheckResult(rc, "fixedPoly", 663);
    D3D_Shutdown(1);
    std::exit(rc);
  }
}

void FixedPoly_DefaultHandler(uint8_t*) {}

void FixedPoly_DumpDxPoly(const char* label, const uint8_t* packet) {
  char line[128];
  Log_AppendLine("DXPOLY.txt", "");
  Log_AppendLine("DXPOLY.txt", label ? label : "");
  std::snprintf(line, sizeof line, "DXPOLY:%lx, tag:%lx", static_cast<unsigned long>(GameMem_Offset(packet)),
                static_cast<unsigned long>(U32(packet, 0)));
  Log_AppendLine("DXPOLY.txt", line);
  std::snprintf(line, sizeof line, "r0:%d, g0:%d, b0:%d, code:%d", packet[4], packet[5], packet[6], packet[7]);
  Log_AppendLine("DXPOLY.txt", line);
  std::snprintf(line, sizeof line, "flags:%d, textureptr:%lx, noverts:%d", static_cast<int>(U32(packet, 8)),
                static_cast<unsigned long>(U32(packet, 16)), static_cast<int>(U32(packet, 20)));
  Log_AppendLine("DXPOLY.txt", line);
}

// ---- Console handlers ----------------------------------------------------

bool FixedPoly_IsOversized(const FixedTLVertex* v, int n) {
  int32_t minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
  for (int i = 1; i < n; ++i) {
    if (v[i].x < minX) minX = v[i].x;
    if (v[i].x > maxX) maxX = v[i].x;
    if (v[i].y < minY) minY = v[i].y;
    if (v[i].y > maxY) maxY = v[i].y;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(maxX) - static_cast<uint32_t>(minX)) > 0x4000000 ||
         static_cast<int32_t>(static_cast<uint32_t>(maxY) - static_cast<uint32_t>(minY)) > 0x2000000;
}

void FixedPoly_DrawF3(uint8_t* p) { DrawConsole<kF3>(p); }
void FixedPoly_DrawFT3(uint8_t* p) { DrawConsole<kFT3>(p); }
void FixedPoly_DrawF4(uint8_t* p) { DrawConsole<kF4>(p); }
void FixedPoly_DrawFT4(uint8_t* p) { DrawConsole<kFT4>(p); }
void FixedPoly_DrawG3(uint8_t* p) { DrawConsole<kG3>(p); }
void FixedPoly_DrawGT3(uint8_t* p) { DrawConsole<kGT3>(p); }
void FixedPoly_DrawG4(uint8_t* p) { DrawConsole<kG4>(p); }
void FixedPoly_DrawGT4(uint8_t* p) { DrawConsole<kGT4>(p); }
void FixedPoly_DrawLineF2(uint8_t* p) { DrawConsole<kLF2>(p); }
void FixedPoly_DrawLineG2(uint8_t* p) { DrawConsole<kLG2>(p); }

void FixedPoly_DrawTile(uint8_t* p) { DrawTileAt(p); }

namespace {
void DrawFixedTile(const uint8_t* p, int16_t size) {
  uint8_t copy[PRIMSIZE_TILE];
  std::memcpy(copy, p, sizeof copy);
  std::memcpy(copy + 12, &size, 2);
  std::memcpy(copy + 14, &size, 2);
  FixedPoly_DrawTile(copy);
}
}  // namespace

void FixedPoly_DrawTile1(uint8_t* p) { DrawFixedTile(p, 1); }
void FixedPoly_DrawTile8(uint8_t* p) { DrawFixedTile(p, 8); }
void FixedPoly_DrawTile16(uint8_t* p) { DrawFixedTile(p, 16); }

// ---- Port polygons -------------------------------------------------------

void FixedPoly_DrawDxPoly(uint8_t* p) {
  const int32_t n = static_cast<int32_t>(U32(p, 20));
  if (n > 6 || n < 3) return;
  const uint32_t flags = U32(p, 8);
  const uint32_t alpha = DxBlend(flags);
  const bool bright = (flags & 0x1C0) != 0x140;
  const bool fog = (flags & DXPOLY_NOFOG) == 0 && FogStart < 0x1000;
  FixedTLVertex v[6];
  // Copies of a constant size: a copy of a run-time length is a slow string
  // move, and is the first touch of the packet.
  const uint8_t* from = p + PRIMSIZE_DXPOLY_HEADER;
  switch (n) {
    case 3: std::memcpy(v, from, sizeof(FixedTLVertex) * 3); break;
    case 4: std::memcpy(v, from, sizeof(FixedTLVertex) * 4); break;
    case 5: std::memcpy(v, from, sizeof(FixedTLVertex) * 5); break;
    default: std::memcpy(v, from, sizeof(FixedTLVertex) * 6); break;
  }
  const M3dViewport* fogView = fog ? FogMemoView() : nullptr;
  bool anyAlpha = false;
  for (int i = 0; i < n; ++i) {
    uint32_t c = (v[i].colour & 0x00FFFFFFu) | alpha << 24;
    if (fog) c = FogVertex(fogView, c, v[i].w);
    if (bright) c = MapKeepAlpha(c);
    v[i].colour = c;
    anyAlpha = anyAlpha || (c >> 24) != 0;
    std::memcpy(p + PRIMSIZE_DXPOLY_HEADER + i * sizeof(FixedTLVertex) + 16, &c, 4);
  }
  const uint32_t owner = U32(p, 16);
  if (owner == 0) {
    // Untextured faces are written in the same fixed-point slots as textured
    // ones (20.12 positions): they go to the device in 16.16 as plain
    // polygons, so that a run of them shares the polygon buffer's draws.
    FixedPoly_SetPrimClass(1);
    FixedPoly_SetAlphaOp(0);
    for (int i = 0; i < n; ++i) {
      v[i].x = static_cast<int32_t>(static_cast<uint32_t>(v[i].x) << 4);
      v[i].y = static_cast<int32_t>(static_cast<uint32_t>(v[i].y) << 4);
      v[i].z = static_cast<int32_t>(static_cast<uint32_t>(v[i].z) << 4);
      v[i].w = 0x10000;
    }
    SubmitUntexturedPolygon(static_cast<uint32_t>(n - 2), v);
    return;
  }
  if (!anyAlpha && alpha != 0) return;
  FixedPoly_SetPrimClass(3);
  FixedPoly_SetAlphaOp(1);
  DxAddressing(flags);
  const D3DTexture* tex = TextureOf(owner);
  if (!tex || (RenderMode == 0 && !tex->texture)) return;
  BindRecord(tex, tex->texture);
  if ((tex->flags & TEXF_OPAQUE) == 0) FixedPoly_SetDepthState(1);
  SubmitPolygon(static_cast<uint32_t>(n - 2), v);
}

void FixedPoly_DrawDxPolyB(uint8_t* p) {
  const int32_t n = static_cast<int32_t>(U32(p, 20));
  const uint32_t owner = U32(p, 16);
  if (n < 3 || (owner != 0 && n > 5)) return;
  const int count = n > 6 ? 6 : n;
  const uint32_t flags = U32(p, 8);
  const uint32_t alpha = DxBlend(flags);
  const bool bright = (flags & 0x1C0) != 0x140;
  const size_t stride = owner ? 28 : 20;
  uint8_t* verts = p + PRIMSIZE_DXPOLY_HEADER;
  bool anyAlpha = false;
  for (int i = 0; i < count; ++i) {
    uint8_t* s = verts + static_cast<size_t>(i) * stride;
    uint32_t c = (U32(s, 16) & 0x00FFFFFFu) | alpha << 24;
    if (bright) c = MapKeepAlpha(c);
    W32(s, 16, c);
    anyAlpha = anyAlpha || (c >> 24) != 0;
  }
  if (owner == 0) {
    FixedPoly_SetPrimClass(1);
    FixedPoly_SetAlphaOp(0);
    if (!D3DDevice) return;
    D3DDevice->SetVertexShader(D3DFVF_TL_COLOUR);
    // Like every untextured draw: never sample what a textured packet bound.
    UnbindTexture();
    D3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<uint32_t>(n - 2), verts);
    return;
  }
  if (!anyAlpha && alpha != 0) return;
  FixedPoly_SetPrimClass(3);
  FixedPoly_SetAlphaOp(1);
  DxAddressing(flags);
  const D3DTexture* tex = TextureOf(owner);
  if (!tex || (RenderMode == 0 && !tex->texture)) return;
  BindRecord(tex, tex->texture);
  if ((tex->flags & TEXF_OPAQUE) == 0) FixedPoly_SetDepthState(1);
  FixedTLVertex v[5];
  for (int i = 0; i < n; ++i) {
    const uint8_t* s = verts + static_cast<size_t>(i) * 28;
    v[i].x = Trunc(F32(s, 0) * 4096.0f + 0.5f);
    v[i].y = Trunc(F32(s, 4) * 4096.0f + 0.5f);
    v[i].z = Trunc(F32(s, 8) * 4096.0f + 0.5f);
    v[i].w = Trunc(F32(s, 12) * 4096.0f + 0.5f);
    v[i].colour = U32(s, 16);
    v[i].u = Trunc(F32(s, 20) * 65536.0f + 0.5f);
    v[i].v = Trunc(F32(s, 24) * 65536.0f + 0.5f);
  }
  SubmitPolygon(static_cast<uint32_t>(n - 2), v);
}

// ---- Frame, brightness and fog ------------------------------------------

void FixedPoly_BeginFrame(uint32_t fogColour, uint32_t clearColour) {
  if (PrimFrameBegun) return;
  PrimFrameBegun = 1;
  FixedPoly_BuildFogTables(fogColour);
  const M3dViewport* V = M3dRenderState.viewport ? M3dRenderState.viewport : &M3dDefaultViewport;
  int32_t fs = 0x1000;
  Fix_DivApprox(static_cast<int32_t>(M3dRenderState.fogStartSetting) << 12, static_cast<int32_t>(V->far) << 12, &fs,
                12);
  FogStart = fs;
  const uint32_t clear = (clearColour & 0xFF000000u) | Bright((clearColour >> 16) & 0xFF, (clearColour >> 8) & 0xFF,
                                                               clearColour & 0xFF);
  if (RenderMode != 0) {
    FogScale = 0x1000;
    FogScaleFloat = FixedPoly_InputMode() == 1 ? 4096000.0f : 1.0f;
  } else {
    // Every frame begin starts again from the setting: a frame-end nudge
    // only reaches the culling and drawing until the next frame begins.
    FogScale = Trunc(FogScaleSetting * 4096.0f + 0.5f);
    FogScaleFloat = FixedPoly_InputMode() == 1 ? 4096000.0f : FogScaleSetting;
  }
  PrimDrawState.bound = nullptr;
  PrimStateCache = {-1, -1, -1, -1, -1, -1};
  g_statesOfCode = kNoCode;
  if (!D3DDevice) return;
  int32_t rc = D3DDevice->BeginScene();
  if (rc != 0) {
    D3D_CheckResult(rc, "fixedPoly", 2705);
    D3D_Shutdown(1);
    std::exit(rc);
  }
  D3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 0.0f, 0);
  SetRender(D3DRS_CULLMODE, D3DCULL_NONE);
  SetRender(D3DRS_CLIPPING, 1);
  SetRender(D3DRS_ALPHABLENDENABLE, 1);
  SetRender(D3DRS_ZFUNC, 7);
  SetRender(D3DRS_ZBIAS, 0);
  SetStage(2, 2);
  SetStage(3, 0);
  SetStage(5, 2);
  SetStage(6, 0);
  SetStage(13, 1);
  SetStage(14, 1);
  PrimDrawState.wrap = 1;
  SetStage(16, 2);
  SetStage(17, 2);
  FixedPoly_SetBlendState(0);
  FixedPoly_SetPrimClass(1);
  FixedPoly_SetAlphaOp(0);
}

void FixedPoly_EndFrame() {
  if (!PrimFrameBegun) return;
  PrimFrameBegun = 0;
  if (!g_rateStarted) {
    g_rateStarted = true;
    g_rateStart = timeGetTime();
  }
  ++g_rateFrames;
  const uint32_t now = timeGetTime();
  if (FixedPoly_InputMode() == 1) {
    g_rateFrames = 0;
    g_rateStart = now;
    return;
  }
  const float seconds = static_cast<float>(now - g_rateStart) / 1000.0f;
  if (seconds < 0.75f) return;
  const float rate = static_cast<float>(g_rateFrames) / seconds;
  if (std::fabs(rate - 13.0f) > 1.5f) {
    if (rate < 13.0f) {
      FogScaleFloat -= 0.075f;
      FogScale -= 77;
    } else {
      FogScaleFloat += 0.075f;
      FogScale += 77;
    }
  }
  if (FogScale < 0xC00) {
    FogScale = 0xC00;
    FogScaleFloat = 0.75f;
  } else if (FogScale > 0x3000) {
    FogScale = 0x3000;
    FogScaleFloat = 3.0f;
  }
  g_rateStart = now;
  g_rateFrames = 0;
}

void FixedPoly_SetBrightness(float gamma) {
  const double e = static_cast<double>(1.0f / gamma);
  for (int i = 0; i < 256; ++i) {
    const float p = static_cast<float>(std::pow(static_cast<double>(static_cast<float>(i) / 255.0f), e));
    double scaled = static_cast<double>(p) * 255.0 + 0.5;
    uint32_t v = scaled >= 255.0 ? 255u : (scaled > 0.0 ? static_cast<uint32_t>(scaled) : 0u);
    BrightnessTable.red[i] = v << 16;
    BrightnessTable.green[i] = v << 8;
    BrightnessTable.blue[i] = v;
  }
}

void FixedPoly_BuildFogTables(uint32_t colour) {
  if (colour == FogColourCache) return;
  FogColourCache = colour;
  const float R = static_cast<float>((colour >> 16) & 0xFF);
  const float G = static_cast<float>((colour >> 8) & 0xFF);
  const float B = static_cast<float>(colour & 0xFF);
  const bool special = (colour & 0xFF000000u) == 0x02000000u;
  auto cut = [](float f) {
    uint32_t v = f > 0.0f ? static_cast<uint32_t>(f) : 0u;
    return v > 255 ? 255u : v;
  };
  for (uint32_t i = 0; i < 256; ++i) {
    const float fi = static_cast<float>(i);
    for (uint32_t j = 0; j < 256; ++j) {
      const float t = static_cast<float>(j) / 255.0f;
      const float s = 1.0f - t;
      const float p = s * fi;
      FogTable.alpha[i][j] = cut(p) << 24;
      if (special) {
        FogTable.red[i][j] = i << 16;
        FogTable.green[i][j] = i << 8;
        FogTable.blue[i][j] = i;
      } else {
        FogTable.red[i][j] = cut(t * R + p) << 16;
        FogTable.green[i][j] = cut(t * G + p) << 8;
        FogTable.blue[i][j] = cut(t * B + p);
      }
    }
  }
}

uint32_t FixedPoly_MapColour(uint32_t c) {
  return Bright((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF) | (c & 0xFF000000u);
}
