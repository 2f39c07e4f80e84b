// Vertex batches: fixed-point primitives are queued as records and drawn at
// the next state change, when the pool is full, or at presentation; polygons
// go to GL together through one quad buffer.
#include <cstring>

#include "pc/device/d3d.h"
#include "pc/fixmath.h"
#include "pc/platform/gl.h"

namespace {
GLFixedVertex g_quadBuffer[QUAD_BUFFER_VERTICES];
int g_quadUsed = 0;

uint32_t VertexCount(uint32_t type, uint32_t n) {
  uint64_t c;
  switch (type) {
    case D3DPT_POINTLIST: c = n; break;
    case D3DPT_LINELIST: c = 2ull * n; break;
    case D3DPT_LINESTRIP: c = n + 1ull; break;
    case D3DPT_TRIANGLELIST: c = 3ull * n; break;
    default: c = n + 2ull; break;  // fans, polygons and anything else
  }
  // A record and the immediate arrays hold six vertices.
  return c > 6 ? 6u : static_cast<uint32_t>(c);
}

GLenum GlPrimitive(uint32_t type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return 0xFFFF;
  }
}

bool Drawable(uint32_t type) { return GlPrimitive(type) != 0xFFFF; }

bool FormatSuits(uint32_t type, uint32_t fvf) {
  if (type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLEFAN)
    return fvf == D3DFVF_TL_COLOUR || fvf == D3DFVF_TL_COLOUR_TEX1;
  return fvf == D3DFVF_TL_COLOUR;
}

int32_t Mul16(int32_t a, int32_t b) {
  int32_t out = 0;
  Fix_Mul16(a, b, &out);
  return out;
}

int32_t Recip16(int32_t x) {
  int32_t out = 0;
  Fix_Reciprocal16(x, &out);
  return out;
}

// D3DColorToFixed's values (its white, black and clear cases are the table's
// ends), written straight into the vertex: the polygon runs convert every
// vertex of a frame.
inline void SetColour(GLFixedVertex& g, uint32_t argb) {
  g.r = static_cast<int32_t>(ColourTable[(argb >> 16) & 0xFF]);
  g.g = static_cast<int32_t>(ColourTable[(argb >> 8) & 0xFF]);
  g.b = static_cast<int32_t>(ColourTable[argb & 0xFF]);
  g.a = static_cast<int32_t>(ColourTable[argb >> 24]);
}

inline void ConvertQuadVertex(const FixedTLVertex& v, GLFixedVertex& g) {
  int32_t r = v.w == 0x1000 ? 0x100000 : Recip16(v.w);
  g.x = Mul16(v.x, r);
  g.y = Mul16(v.y, r);
  g.z = Mul16(-v.z, r);
  g.w = r >> 4;
  g.u = v.u;
  g.v = v.v;
  SetColour(g, v.colour);
}

int32_t ToFixed(float f) { return static_cast<int32_t>(f * 65536.0 + 0.5); }

// Linear filters on the bound texture object; an object keeps them, so each
// is set once.
void Filters(IDirect3DDevice8* dev) {
  std::vector<uint8_t>& done = dev->filteredNames;
  const uint32_t name = dev->boundTexture;
  if (name < done.size() && done[name]) return;
  Gl_TexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  Gl_TexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  if (name < (1u << 16)) {
    if (name >= done.size()) done.resize(name + 1, 0);
    done[name] = 1;
  }
}

void ArraysOn(bool tex) {
  if (tex) Gl_EnableClientState(GL_TEXTURE_COORD_ARRAY);
  Gl_EnableClientState(GL_COLOR_ARRAY);
  Gl_EnableClientState(GL_VERTEX_ARRAY);
}

void ArraysOff() {
  Gl_DisableClientState(GL_COLOR_ARRAY);
  Gl_DisableClientState(GL_TEXTURE_COORD_ARRAY);
  Gl_DisableClientState(GL_VERTEX_ARRAY);
}

void DrawArrays(const GLFixedVertex* g, uint32_t count, GLenum prim, bool tex, int vertexComponents) {
  if (tex) Gl_TexCoordPointer(2, GL_FIXED, sizeof(GLFixedVertex), &g[0].u);
  Gl_ColorPointer(4, GL_FIXED, sizeof(GLFixedVertex), &g[0].r);
  Gl_VertexPointer(vertexComponents, GL_FIXED, sizeof(GLFixedVertex), &g[0].x);
  Gl_DrawArrays(prim, 0, static_cast<GLsizei>(count));
}
}  // namespace

namespace {
// A filled primitive whose vertices all share one place draws no pixel: the
// position GL gets depends on x, y and w alone, so such a record can go.
bool CollapsedToAPoint(uint32_t type, uint32_t n, const FixedTLVertex* v) {
  if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLEFAN && type != D3DPT_POLYGON_PPC &&
      type != D3DPT_PLAINPOLYGON_PPC)
    return false;
  for (uint32_t i = 1; i < n; ++i)
    if (v[i].x != v[0].x || v[i].y != v[0].y || v[i].w != v[0].w) return false;
  return true;
}
}  // namespace

int32_t IDirect3DDevice8::DrawFixedPrimitiveUP(uint32_t type, uint32_t primCount, const FixedTLVertex* verts) {
  if (!verts) return D3DERR_INVALIDCALL_PPC;
  if (!batching) return DrawImmediate(type, primCount, verts);
  uint32_t n = VertexCount(type, primCount);
  if (CollapsedToAPoint(type, n, verts)) return D3D_OK;
  BatchRecord* rec = AllocBatchRecord();
  rec->type = type;
  rec->primCount = static_cast<int16_t>(primCount);
  rec->count = static_cast<int16_t>(n);
  // Vertex by vertex: the caller has usually just stored them, and one wide
  // copy of all of them stalls until those stores have retired.
  for (uint32_t i = 0; i < n; ++i) rec->v[i] = verts[i];
  QueueBatchRecord(rec);
  return D3D_OK;
}

int32_t IDirect3DDevice8::EndFixedPrimitive() {
  if (!placedInRecord) return DrawFixedPrimitiveUP(placedType, placedPrims, placed);
  placedInRecord = false;
  BatchRecord* rec = &records[recordsUsed];
  const uint32_t n = VertexCount(placedType, placedPrims);
  if (CollapsedToAPoint(placedType, n, rec->v)) return D3D_OK;
  ++recordsUsed;
  rec->type = placedType;
  rec->primCount = static_cast<int16_t>(placedPrims);
  rec->count = static_cast<int16_t>(n);
  QueueBatchRecord(rec);
  return D3D_OK;
}

int32_t IDirect3DDevice8::DrawImmediate(uint32_t type, uint32_t primCount, const FixedTLVertex* verts) {
  ApplyTextureEnable();
  Filters(this);
  if (!Drawable(type)) return D3DERR_INVALIDCALL_PPC;
  if (!FormatSuits(type, vertexFormat)) return D3DERR_UNSUPPORTED_PPC;
  uint32_t n = VertexCount(type, primCount);
  GLFixedVertex g[6];
  bool tex = vertexFormat == D3DFVF_TL_COLOUR_TEX1;
  for (uint32_t i = 0; i < n; ++i) {
    const FixedTLVertex& v = verts[i];
    g[i] = GLFixedVertex{};
    if (tex) {
      int32_t r = Recip16(v.w);
      g[i].x = Mul16(v.x, r);
      g[i].y = Mul16(v.y, r);
      g[i].z = Mul16(-v.z, r);
      g[i].w = r;
      g[i].u = v.u;
      g[i].v = v.v;
    } else {
      g[i].x = v.x;
      g[i].y = v.y;
      g[i].z = -v.z;
    }
    SetColour(g[i], v.colour);
  }
  ArraysOn(tex);
  DrawArrays(g, n, GlPrimitive(type), tex, tex ? 4 : 3);
  ArraysOff();
  return D3D_OK;
}

int32_t IDirect3DDevice8::DrawPrimitiveUP(uint32_t type, uint32_t primCount, const void* verts) {
  if (!verts) return D3DERR_INVALIDCALL_PPC;
  ApplyTextureEnable();
  Filters(this);
  if (!Drawable(type)) return D3DERR_INVALIDCALL_PPC;
  if (!FormatSuits(type, vertexFormat)) return D3DERR_UNSUPPORTED_PPC;
  uint32_t n = VertexCount(type, primCount);
  const uint8_t* p = static_cast<const uint8_t*>(verts);
  bool tex = vertexFormat == D3DFVF_TL_COLOUR_TEX1;
  const size_t stride = tex ? 28 : 20;
  GLFixedVertex g[6];
  for (uint32_t i = 0; i < n; ++i) {
    float x, y, z, rhw, u = 0, v = 0;
    uint32_t colour;
    const uint8_t* s = p + i * stride;
    std::memcpy(&x, s, 4);
    std::memcpy(&y, s + 4, 4);
    std::memcpy(&z, s + 8, 4);
    std::memcpy(&rhw, s + 12, 4);
    std::memcpy(&colour, s + 16, 4);
    if (tex) {
      std::memcpy(&u, s + 20, 4);
      std::memcpy(&v, s + 24, 4);
    }
    g[i] = GLFixedVertex{};
    if (!tex) {
      g[i].x = ToFixed(x);
      g[i].y = ToFixed(y);
      g[i].z = ToFixed(-z);
    } else if (type == D3DPT_TRIANGLEFAN) {
      int32_t r = Recip16(static_cast<int32_t>(rhw / 256.0 * 65536.0 + 0.5));
      g[i].x = Mul16(static_cast<int32_t>(x / 256.0 * 65536.0 + 0.5), r);
      g[i].y = Mul16(static_cast<int32_t>(y / 256.0 * 65536.0 + 0.5), r);
      g[i].z = Mul16(static_cast<int32_t>(-z * 65536.0 + 0.5) >> 8, r);
      g[i].w = r >> 8;
    } else {
      double q = 1.0 / rhw;
      g[i].x = static_cast<int32_t>(x * q * 65536.0 + 0.5);
      g[i].y = static_cast<int32_t>(y * q * 65536.0 + 0.5);
      g[i].z = static_cast<int32_t>(-z * q * 65536.0 + 0.5);
      g[i].w = static_cast<int32_t>(q * 65536.0 + 0.5);
    }
    if (tex) {
      g[i].u = ToFixed(u);
      g[i].v = ToFixed(v);
    }
    SetColour(g[i], colour);
  }
  ArraysOn(tex);
  DrawArrays(g, n, GlPrimitive(type), tex, tex ? 4 : 3);
  ArraysOff();
  return D3D_OK;
}

BatchRecord* IDirect3DDevice8::AllocBatchRecord() {
  if (recordsUsed >= BATCH_RECORDS) {
    FlushIfPending();
    if (recordsUsed >= BATCH_RECORDS) ResetBatch();
  }
  return &records[recordsUsed++];
}

void IDirect3DDevice8::QueueBatchRecord(BatchRecord* rec) {
  rec->next = nullptr;
  if (queueHead)
    queueTail->next = rec;
  else
    queueHead = rec;
  queueTail = rec;
}

void IDirect3DDevice8::FlushIfPending() {
  if (queueHead && batching) {
    FlushBatch();
    ResetBatch();
  }
}

void IDirect3DDevice8::ResetBatch() {
  queueHead = nullptr;
  queueTail = nullptr;
  recordsUsed = 0;
}

void IDirect3DDevice8::DrawFixedTriangles(const GLFixedVertex* verts, int count) {
  DrawArrays(verts, static_cast<uint32_t>(count), GL_TRIANGLES, true, 4);
}

namespace {
// A run of polygons in the quad buffer: weighted and textured (type 7), or
// plain (untextured, no weight) with three-component positions as every
// other untextured draw has, so that it lands on the same pixels.
bool g_plainRun = false;

inline void ConvertPlainVertex(const FixedTLVertex& v, GLFixedVertex& g) {
  g.x = v.x;
  g.y = v.y;
  g.z = -v.z;
  g.w = 0;
  g.u = g.v = 0;
  SetColour(g, v.colour);
}

void DrawRun(IDirect3DDevice8* dev) {
  if (g_plainRun)
    DrawArrays(g_quadBuffer, static_cast<uint32_t>(g_quadUsed), GL_TRIANGLES, false, 3);
  else
    dev->DrawFixedTriangles(g_quadBuffer, g_quadUsed);
}

// Appends one polygon as a fan from its first vertex, drawing the buffer first
// when the polygon would not fit.
template <bool Plain>
void AppendPolygonAs(IDirect3DDevice8* dev, const BatchRecord& rec) {
  int k = rec.count;
  if (k < 3) return;
  int slots = 3 * (k - 2);
  if (g_quadUsed + k > QUAD_BUFFER_VERTICES - 2 || g_quadUsed + slots > QUAD_BUFFER_VERTICES) {
    DrawRun(dev);
    g_quadUsed = 0;
  }
  GLFixedVertex* out = g_quadBuffer + g_quadUsed;
  const GLFixedVertex* first = out;
  for (int i = 0; i < k; ++i) {
    if (i >= 3) {
      out[0] = *first;
      out[1] = out[-1];
      out += 2;
    }
    if constexpr (Plain)
      ConvertPlainVertex(rec.v[i], *out);
    else
      ConvertQuadVertex(rec.v[i], *out);
    ++out;
  }
  g_quadUsed = static_cast<int>(out - g_quadBuffer);
}

void AppendPolygon(IDirect3DDevice8* dev, const BatchRecord& rec) {
  if (g_plainRun)
    AppendPolygonAs<true>(dev, rec);
  else
    AppendPolygonAs<false>(dev, rec);
}

void BeginPolygons(IDirect3DDevice8* dev, bool plain) {
  dev->ApplyTextureEnable();
  Filters(dev);
  g_plainRun = plain;
  ArraysOn(!plain);
  g_quadUsed = 0;
}

void EndPolygons(IDirect3DDevice8* dev) {
  if (g_quadUsed > 0) DrawRun(dev);
  g_quadUsed = 0;
  Gl_DisableClientState(GL_TEXTURE_COORD_ARRAY);
  Gl_DisableClientState(GL_COLOR_ARRAY);
  Gl_DisableClientState(GL_VERTEX_ARRAY);
}
}  // namespace

void IDirect3DDevice8::DrawBatchedQuads() {
  if (!queueHead) return;
  BeginPolygons(this, false);
  int n = 0;
  for (const BatchRecord* r = queueHead; r && n < BATCH_RECORDS; r = r->next, ++n)
    if (r->type == D3DPT_POLYGON_PPC) AppendPolygon(this, *r);
  EndPolygons(this);
}

namespace {
// A run of queued records that GL can take as one draw: filled triangles
// (lists, and fans as fans of triangles from their first vertex, the very
// triangles GL makes of a fan), points or separate lines, all converted as a
// single immediate record would be.
enum Run { kNoRun = 0, kPolygonRun, kPlainRun, kTriangleRun, kPointRun, kLineRun };

Run ImmediateRun(uint32_t type) {
  switch (type) {
    case D3DPT_TRIANGLELIST:
    case D3DPT_TRIANGLEFAN: return kTriangleRun;
    case D3DPT_POINTLIST: return kPointRun;
    case D3DPT_LINELIST: return kLineRun;
    default: return kNoRun;
  }
}

GLenum RunPrimitive(Run run) {
  return run == kPointRun ? GL_POINTS : run == kLineRun ? GL_LINES : GL_TRIANGLES;
}

inline void ConvertImmediateVertex(const FixedTLVertex& v, GLFixedVertex& g, bool tex) {
  g = GLFixedVertex{};
  if (tex) {
    int32_t r = Recip16(v.w);
    g.x = Mul16(v.x, r);
    g.y = Mul16(v.y, r);
    g.z = Mul16(-v.z, r);
    g.w = r;
    g.u = v.u;
    g.v = v.v;
  } else {
    g.x = v.x;
    g.y = v.y;
    g.z = -v.z;
  }
  SetColour(g, v.colour);
}

void DrawImmediateRun(Run run, bool tex) {
  if (g_quadUsed > 0) DrawArrays(g_quadBuffer, static_cast<uint32_t>(g_quadUsed), RunPrimitive(run), tex, tex ? 4 : 3);
  g_quadUsed = 0;
}

void AppendImmediate(Run run, bool tex, const BatchRecord& rec) {
  const int k = rec.count;
  const bool fan = rec.type == D3DPT_TRIANGLEFAN;
  const int slots = fan ? (k >= 3 ? 3 * (k - 2) : 0) : k;
  if (g_quadUsed + slots > QUAD_BUFFER_VERTICES) DrawImmediateRun(run, tex);
  GLFixedVertex* out = g_quadBuffer + g_quadUsed;
  if (fan) {
    if (k < 3) return;
    GLFixedVertex first, prev;
    ConvertImmediateVertex(rec.v[0], first, tex);
    ConvertImmediateVertex(rec.v[1], prev, tex);
    for (int i = 2; i < k; ++i) {
      out[0] = first;
      out[1] = prev;
      ConvertImmediateVertex(rec.v[i], out[2], tex);
      prev = out[2];
      out += 3;
    }
  } else {
    for (int i = 0; i < k; ++i) ConvertImmediateVertex(rec.v[i], *out++, tex);
  }
  g_quadUsed = static_cast<int>(out - g_quadBuffer);
}
}  // namespace

void IDirect3DDevice8::FlushBatch() {
  // Everything is drawn in the order it was queued, so overlapping
  // translucent primitives keep the ordering table's back-to-front order;
  // consecutive records GL can take together share one draw through the
  // quad buffer. Plain polygons draw only in the untextured format, like the
  // immediate untextured draws.
  batching = 0;
  const bool plainSuits = vertexFormat == D3DFVF_TL_COLOUR;
  const bool tex = vertexFormat == D3DFVF_TL_COLOUR_TEX1;
  Run run = kNoRun;
  bool immediateState = false;  // texture enable and filters applied
  auto endRun = [&] {
    if (run == kPolygonRun || run == kPlainRun) {
      EndPolygons(this);
    } else if (run != kNoRun) {
      DrawImmediateRun(run, tex);
      ArraysOff();
    }
    run = kNoRun;
  };
  int n = 0;
  for (const BatchRecord* r = queueHead; r && n < BATCH_RECORDS; r = r->next, ++n) {
    const BatchRecord& rec = *r;
    const bool polygon = rec.type == D3DPT_POLYGON_PPC || (rec.type == D3DPT_PLAINPOLYGON_PPC && plainSuits);
    if (polygon) {
      const Run want = rec.type == D3DPT_PLAINPOLYGON_PPC ? kPlainRun : kPolygonRun;
      if (run != want) {
        endRun();
        BeginPolygons(this, want == kPlainRun);
        run = want;
      }
      AppendPolygon(this, rec);
      continue;
    }
    if (rec.type == D3DPT_PLAINPOLYGON_PPC) {  // format does not suit: dropped
      endRun();
      continue;
    }
    const Run want = ImmediateRun(rec.type);
    if (want != kNoRun && FormatSuits(rec.type, vertexFormat)) {
      if (run != want) {
        endRun();
        if (!immediateState) {
          ApplyTextureEnable();
          Filters(this);
          immediateState = true;
        }
        ArraysOn(tex);
        g_quadUsed = 0;
        run = want;
      }
      AppendImmediate(run, tex, rec);
      continue;
    }
    endRun();
    DrawFixedPrimitiveUP(rec.type, static_cast<uint32_t>(static_cast<uint16_t>(rec.primCount)), rec.v);
  }
  endRun();
  batching = 1;
}
