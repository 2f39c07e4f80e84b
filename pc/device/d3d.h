// The device object layer: a reference-counted object model in Direct3D 8
// numbering over OpenGL ES 1.1 and EGL. The primitive renderer, the texture
// manager, the large sprites and the touch buttons all draw through it.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/platform/window.h"

// Result codes.
enum : int32_t {
  D3D_OK = 0,
  D3DERR_OUTOFMEMORY_PPC = -3,
  D3DERR_UNSUPPORTED_PPC = -5,
  D3DERR_INVALIDCALL_PPC = -7,
  D3DERR_NOTFOUND_PPC = -11,
};

// Render states.
enum : uint32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_SHADEMODE = 9,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_ZBIAS = 47,
  D3DRS_CLIPPING = 136,
};
enum : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum : uint32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
};
// Stage states and operations.
enum : uint32_t {
  D3DTSS_COLOROP = 1,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_COUNT = 29,
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
};
// Clear flags, lock flags, vertex formats, primitive types.
enum : uint32_t {
  D3DCLEAR_TARGET = 1,
  D3DCLEAR_ZBUFFER = 2,
  D3DLOCK_READONLY = 16,
  D3DLOCK_HADCOPY_PPC = 0x10000000,
  D3DFVF_TL_COLOUR = 68,
  D3DFVF_TL_COLOUR_TEX1 = 324,
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
  D3DPT_POLYGON_PPC = 7,
  // The device's own too: an untextured polygon of 3 to 6 vertices in 16.16
  // (format 68, no weight), batched only and gathered like type 7.
  D3DPT_PLAINPOLYGON_PPC = 8,
};
// Formats.
enum : uint32_t {
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_PVRTC2_PPC = 35,
  D3DFMT_BACKBUFFER_PPC = 77,
  D3DFMT_D16_PPC = 80,
};
enum : uint32_t { D3DRTYPE_TEXTURE = 3, SURFACE_KIND_IMAGE = 1, SURFACE_KIND_TEXLEVEL = 3 };
constexpr uint32_t GL_NO_NAME_PPC = 0xFFFFFFFFu;
// Far plane of the logical screen's projection (16.16). Depth runs from 0 to
// 1.0, and 1.0 itself is where every packet without a depth is drawn, so the
// plane sits sixteen 16.16 steps beyond it: GL clips a vertex lying exactly on
// the plane. The window depth of z is z / far, which keeps every depth order.
constexpr int32_t DEVICE_FAR_PLANE = 0x10010;
constexpr int BATCH_RECORDS = 300;
constexpr int QUAD_BUFFER_VERTICES = 300;

struct D3DVIEWPORT8 {
  uint32_t X, Y, Width, Height;
  float MinZ, MaxZ;
};

// Fourteen words, in this order.
struct D3DPRESENT_PARAMETERS {
  uint32_t BackBufferWidth, BackBufferHeight, BackBufferFormat, BackBufferCount;
  uint32_t MultiSampleType, MultiSampleQuality, SwapEffect, DeviceWindow, Windowed;
  uint32_t EnableAutoDepthStencil, AutoDepthStencilFormat, Flags, RefreshRate, PresentationInterval;
};
static_assert(sizeof(D3DPRESENT_PARAMETERS) == 56);

struct D3DRECT {
  int32_t x1, y1, x2, y2;
};
struct D3DLOCKED_RECT {
  int32_t Pitch;
  void* pBits;
};
struct D3DSURFACE_DESC {
  uint32_t Format, Type, Usage, Pool, Size, Width, Height;
};

// The 28-byte device vertex.
struct FixedTLVertex {
  int32_t x, y, z, w;
  uint32_t colour;
  int32_t u, v;
};
static_assert(sizeof(FixedTLVertex) == 28);

// The 40-byte GL vertex of ten 16.16 words.
struct GLFixedVertex {
  int32_t x, y, z, w;
  int32_t r, g, b, a;
  int32_t u, v;
};
static_assert(sizeof(GLFixedVertex) == 40);

struct BatchRecord {
  FixedTLVertex v[6];
  int16_t count;
  int16_t primCount;
  uint32_t type;
  BatchRecord* next;
};

class IDirect3DDevice8;
class IDirect3DTexture8;
class IDirect3DSurface8;

class IUnknown_PPC {
 public:
  virtual ~IUnknown_PPC() = default;
  uint32_t AddRef();
  uint32_t Release();
  uint32_t refCount = 0;
};

struct PrivateDataEntry {
  const uint8_t* guid;  // 16 bytes
  uintptr_t value;
  PrivateDataEntry* next;
};

class IDirect3DResource_PPC : public IUnknown_PPC {
 public:
  ~IDirect3DResource_PPC() override;
  int32_t SetPrivateData(const uint8_t* guid, uintptr_t value);
  int32_t GetPrivateData(const uint8_t* guid, uintptr_t* out);
  int32_t FreePrivateData(const uint8_t* guid);
  IDirect3DDevice8* device = nullptr;
  PrivateDataEntry* privateData = nullptr;
  bool hasPrivateList = false;
};

extern const uint8_t IID_IDirect3DSurface8[16];
bool IsEqualGUID16(const uint8_t* a, const uint8_t* b);

class IDirect3D8 : public IDirect3DResource_PPC {
 public:
  int32_t CreateDevice(uint32_t adapter, uint32_t deviceType, HWND focus, uint32_t behaviour,
                       const D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out);
  IDirect3DDevice8* createdDevice = nullptr;
};

IDirect3D8* Direct3DCreate8(uint32_t sdkVersion);

class IDirect3DSurface8 : public IDirect3DResource_PPC {
 public:
  ~IDirect3DSurface8() override;
  int32_t Init(IDirect3DDevice8* dev, uint32_t kind, uint32_t usage, IDirect3DTexture8* tex, uint32_t format,
               uint32_t width, uint32_t height, uint32_t level);
  int32_t GetDesc(D3DSURFACE_DESC* out);
  int32_t LockRect(D3DLOCKED_RECT* out, const RECT* rect, uint32_t flags);
  int32_t UnlockRect();
  // Bytes from the start of the locked image to the end of its memory (0 when
  // it cannot be locked); copies use it to stay inside both images.
  uint32_t ImageBytes();

  uint32_t kind = SURFACE_KIND_IMAGE;
  uint32_t usage = 512;
  IDirect3DTexture8* texture = nullptr;
  uint32_t format = 0;
  uint32_t spare = 0;
  uint32_t width = 0, height = 0;
  uint8_t* bits = nullptr;
  uint32_t bitsSize = 0;
  uint32_t allocWidth = 0, allocHeight = 0;
  uint32_t level = 0;
};

class IDirect3DTexture8 : public IDirect3DResource_PPC {
 public:
  ~IDirect3DTexture8() override;
  int32_t Create(IDirect3DDevice8* dev, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                 uint32_t format, uint32_t pool);
  int32_t GetLevelDesc(uint32_t level, D3DSURFACE_DESC* out);
  int32_t GetSurfaceLevel(uint32_t level, IDirect3DSurface8** out);
  int32_t LockRect(uint32_t level, D3DLOCKED_RECT* out, const RECT* rect, uint32_t flags);
  int32_t UnlockRect(uint32_t level);
  int32_t UploadLevel(uint32_t level, const uint8_t* data);
  void ReleaseGL();
  void RestoreGL();
  uint32_t LevelBytes(uint32_t level) const;

  uint32_t resourceType = 0;
  uint32_t width = 0, height = 0;
  uint32_t allocWidth = 0, allocHeight = 0;
  uint32_t levelCount = 0;
  uint32_t usage = 0, format = 0, compressed = 0, compressedSize = 0, pool = 0;
  uint8_t** levels = nullptr;
  uint32_t lockFlags = 0;
  uint32_t glName = GL_NO_NAME_PPC;
  uint32_t glTarget = 0;
  IDirect3DTexture8* prev = nullptr;
  IDirect3DTexture8* next = nullptr;
};

class IDirect3DDevice8 : public IDirect3DResource_PPC {
 public:
  IDirect3DDevice8();
  ~IDirect3DDevice8() override;

  int32_t InitGL(IDirect3D8* factory, uint32_t adapter, uint32_t deviceType, HWND focus, uint32_t flags,
                 const D3DPRESENT_PARAMETERS* params);
  int32_t BeginScene() { return D3D_OK; }
  int32_t EndScene() { return D3D_OK; }
  int32_t Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t colour, float z, uint32_t stencil);
  int32_t SetRenderState(uint32_t state, uint32_t value);
  int32_t SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  int32_t SetTexture(uint32_t stage, IDirect3DTexture8* tex);
  IDirect3DTexture8* GetTexture() { return texture; }
  // The format nearly always stays: that case is here, and a change (which
  // flushes the queued batch) goes out of line.
  int32_t SetVertexShader(uint32_t fvf) { return fvf == vertexFormat ? D3D_OK : ChangeVertexShader(fvf); }
  int32_t ChangeVertexShader(uint32_t fvf);
  int32_t SetViewport(const D3DVIEWPORT8* vp);
  int32_t GetViewport(D3DVIEWPORT8* out);
  int32_t CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                        uint32_t pool, IDirect3DTexture8** out);
  int32_t CreateImageSurface(uint32_t width, uint32_t height, uint32_t format, IDirect3DSurface8** out);
  int32_t CopyRects(IDirect3DSurface8* src, const RECT* rects, uint32_t count, IDirect3DSurface8* dst,
                    const POINT* points);
  void BindGLTexture(uint32_t target, uint32_t name, bool force);
  void DeleteGLTexture(uint32_t name);
  void ApplyTextureEnable();
  void SetCap(uint8_t* record, uint32_t cap, bool on);

  // Vertex batches and drawing.
  int32_t DrawFixedPrimitiveUP(uint32_t type, uint32_t primCount, const FixedTLVertex* verts);
  // The same primitive written in place: Begin hands out where its vertices
  // go (the next batch record when one is free), End takes it as
  // DrawFixedPrimitiveUP would. Nothing may come between the two. A full
  // pool is flushed only for a record that is kept: the vertices wait aside
  // until the collapse check has seen them.
  FixedTLVertex* BeginFixedPrimitive(uint32_t type, uint32_t primCount) {
    placedType = type;
    placedPrims = primCount;
    placedInRecord = batching && recordsUsed < BATCH_RECORDS;
    return placedInRecord ? records[recordsUsed].v : placed;
  }
  int32_t EndFixedPrimitive();
  int32_t DrawPrimitiveUP(uint32_t type, uint32_t primCount, const void* verts);
  BatchRecord* AllocBatchRecord();
  void QueueBatchRecord(BatchRecord* rec);
  void FlushIfPending();
  void FlushBatch();
  void ResetBatch();
  void DrawBatchedQuads();
  void DrawFixedTriangles(const GLFixedVertex* verts, int count);

  // Presentation and context recovery.
  int32_t Present(const void* a = nullptr, const void* b = nullptr, void* c = nullptr, const void* d = nullptr);
  void ReinitGL();
  void ReleaseTextures();
  void RestoreTextures();

  // Creation record.
  IDirect3D8* factory = nullptr;
  uint32_t adapter = 0, deviceType = 0;
  HWND focusWindow = nullptr;
  uint32_t behaviourFlags = 0;
  D3DPRESENT_PARAMETERS params{};
  D3DVIEWPORT8 viewport{};
  uint8_t batching = 1;
  IDirect3DSurface8* backBuffer = nullptr;
  IDirect3DSurface8* renderTarget = nullptr;
  IDirect3DTexture8* texture = nullptr;
  uint32_t stageState[D3DTSS_COUNT]{};
  uint8_t texturing = 0;
  uint32_t boundTexture = 0;
  // By GL name: 1 where that texture object's filters are already linear.
  std::vector<uint8_t> filteredNames;
  void* eglContext = nullptr;
  BatchRecord records[BATCH_RECORDS];
  int32_t recordsUsed = 0;
  BatchRecord* queueHead = nullptr;  // oldest first
  BatchRecord* queueTail = nullptr;
  uint32_t vertexFormat = 0;
  // The primitive between BeginFixedPrimitive and EndFixedPrimitive.
  uint32_t placedType = 0, placedPrims = 0;
  bool placedInRecord = false;
  FixedTLVertex placed[6]{};
  // Recorded GL state.
  uint8_t blendEnabled = 0;
  uint32_t srcBlend = 0, dstBlend = 0;
  uint32_t cullMode = 0;
  uint8_t depthTest = 1;
  uint32_t depthFunc = 0;
  uint8_t depthWrite = 1;
  IDirect3DTexture8* textureList = nullptr;

 private:
  void ResetRecords();
  void SetUpProjection();
  void SetUpBackBuffer();
  // The fixed GL set-up of a new context (creation and rebuild).
  void SetUpGL();
  int32_t DrawImmediate(uint32_t type, uint32_t primCount, const FixedTLVertex* verts);
};

// 16.16 colour table: entry i = i / 255 in 16.16.
extern uint32_t ColourTable[256];
void D3DColorToFixed(uint32_t argb, int32_t out[4]);
uint32_t NextPow2(uint32_t n);
// PVRTC 2 bpp level size for the allocated dimensions.
uint32_t Pvrtc2Size(uint32_t w, uint32_t h);
