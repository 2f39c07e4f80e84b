// Factory and device objects: creation with the GL set-up, state setters with
// their recorded GL state, Clear, CopyRects, the viewport and the colours.
#include <cstring>
#include <new>

#include "pc/device/d3d.h"
#include "pc/platform/gl.h"
#include "pc/wingl.h"

// Creates the factory and the device, then turns Direct3D-style state, texture, viewport, clear
// and copy calls into fixed-point GL calls. Direct3DCreate8 fills the colour table that later
// colour conversions read, and CreateDevice runs InitGL, which needs a context before SetUpGL can
// issue GL calls. The device keeps a record of GL state, and setters such as those for depth test,
// blending and culling compare against it, draw the queued batch under the old state, and only
// then update the record and GL. Textures and surfaces are reference counted, and the device's
// destructor releases its own before shutting the context down.
uint32_t ColourTable[256];

uint32_t IUnknown_PPC::AddRef() { return ++refCount; }

// The count lives inside the object, so after the delete the result has to be the literal 0 rather
// than a read of refCount.
uint32_t IUnknown_PPC::Release() {
  if (--refCount == 0) {
    delete this;
    return 0;
  }
  return refCount;
}

IDirect3D8* Direct3DCreate8(uint32_t) {
  IDirect3D8* f = new (std::nothrow) IDirect3D8();
  if (!f) return nullptr;
  f->AddRef();
  // Maps 0..255 onto 0..65536, which is 1.0 in 16.16, rounding to nearest: 255 gives 65536, and 51
  // gives 13107.2 + 0.5, cut to 13107.
  for (int i = 0; i < 256; ++i)
    ColourTable[i] = static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(i) / 255.0f * 65536.0f + 0.5f));
  return f;
}

int32_t IDirect3D8::CreateDevice(uint32_t adapter, uint32_t deviceType, HWND focus, uint32_t behaviour,
                                 const D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL_PPC;
  IDirect3DDevice8* dev = new (std::nothrow) IDirect3DDevice8();
  if (!dev) {
    *out = nullptr;
    return D3DERR_OUTOFMEMORY_PPC;
  }
  // A plain back pointer without a reference. The device's destructor clears it, so it does not
  // keep the device alive. The AddRef below is the caller's reference.
  createdDevice = dev;
  dev->AddRef();
  int32_t rc = dev->InitGL(this, adapter, deviceType, focus, behaviour, params);
  *out = dev;
  return rc;
}

// The starting stage operations count as textured in ApplyTextureEnable, which needs both set to
// DISABLE to switch texturing off. The vertex format starts at 0, which FormatSuits rejects, so
// immediate draws are refused until ChangeVertexShader sets a format.
IDirect3DDevice8::IDirect3DDevice8() {
  stageState[D3DTSS_COLOROP] = D3DTOP_MODULATE;
  stageState[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  ResetRecords();
  std::memset(records, 0, sizeof records);
}

IDirect3DDevice8::~IDirect3DDevice8() {
  if (texture) texture->Release();
  texture = nullptr;
  // Both slots hold a reference of their own.
  if (renderTarget) renderTarget->Release();
  renderTarget = nullptr;
  if (backBuffer) backBuffer->Release();
  backBuffer = nullptr;
  if (factory && factory->createdDevice == this) factory->createdDevice = nullptr;
  // Textures the texture manager has not freed yet outlive the device: they
  // give up their GL names while the context still exists and forget the
  // device, keeping their pixel copies.
  while (textureList) {
    IDirect3DTexture8* t = textureList;
    // The head moves on before the texture's links are cleared; otherwise the rest of the list
    // would be lost.
    textureList = t->next;
    t->ReleaseGL();
    t->device = nullptr;
    t->prev = t->next = nullptr;
  }
  Egl_Shutdown();
}

// These are the values the setters compare against: a first request equal to one of them makes no
// GL call. Changing a value here therefore changes which early requests reach GL.
void IDirect3DDevice8::ResetRecords() {
  vertexFormat = 0;
  blendEnabled = 0;
  srcBlend = GL_ONE;
  dstBlend = GL_ZERO;
  cullMode = 0;
  depthTest = 1;
  depthFunc = GL_LEQUAL;
  depthWrite = 1;
}

void IDirect3DDevice8::SetUpProjection() {
  Gl_MatrixMode(GL_PROJECTION);
  Gl_LoadIdentity();
  // Positions are in a 640 by 480 space whatever the screen size. GL applies the last matrix call
  // to the vertex first, so y becomes -(y - 480): 0 lands on 480, the top edge, and 480 on 0, the
  // bottom. Vertices carry a negated z to suit the near plane at 0.
  Gl_Orthox(0, 640 << 16, 0, 480 << 16, 0, DEVICE_FAR_PLANE);
  Gl_Scalex(1 << 16, -(1 << 16), 1 << 16);
  Gl_Translatex(0, -(480 << 16), 0);
  Gl_MatrixMode(GL_MODELVIEW);
  Gl_LoadIdentity();
}

// Can run again on the same device: an existing surface is kept and only initialised anew. If the
// allocation fails, both slots stay null and the viewport size is still recorded.
void IDirect3DDevice8::SetUpBackBuffer() {
  uint32_t w = params.BackBufferWidth, h = params.BackBufferHeight;
  if (!backBuffer) {
    IDirect3DSurface8* s = new (std::nothrow) IDirect3DSurface8();
    if (s) {
      s->AddRef();  // back-buffer slot
      s->AddRef();  // render-target slot
    }
    backBuffer = renderTarget = s;
  }
  if (backBuffer) {
    backBuffer->Init(this, SURFACE_KIND_IMAGE, 0, nullptr, params.BackBufferFormat, w, h, 0);
    backBuffer->allocWidth = w;
    backBuffer->allocHeight = h;
  }
  viewport.Width = w;
  viewport.Height = h;
}

int32_t IDirect3DDevice8::InitGL(IDirect3D8* f, uint32_t adapt, uint32_t type, HWND focus, uint32_t flags,
                                 const D3DPRESENT_PARAMETERS* pp) {
  factory = f;
  adapter = adapt;
  deviceType = type;
  focusWindow = focus;
  behaviourFlags = flags;
  if (pp) params = *pp;
  uint32_t cx = static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN));
  uint32_t cy = static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN));
  // The caller's back-buffer size is replaced by the screen's, longer side first, so a 480 by 800
  // screen gives 800 by 480.
  params.BackBufferWidth = cx > cy ? cx : cy;
  params.BackBufferHeight = cx > cy ? cy : cx;
  viewport = D3DVIEWPORT8{0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 0.0f};

  App_InitInstance(&eglContext);

  SetUpGL();
  return D3D_OK;
}

void IDirect3DDevice8::SetUpGL() {
  SetUpProjection();
  SetUpBackBuffer();
  Gl_Fogx(GL_FOG_START, 0);
  Gl_TexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  Gl_TexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  filteredNames.clear();  // a new context: no texture object of it is known
  Gl_Disable(GL_NORMALIZE);
  // 16-bit texture rows of width 1 are 2 bytes long.
  Gl_PixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// The rectangle list and stencil value are ignored. GL clears the whole target, limited by the
// scissor box that SetViewport may have enabled.
int32_t IDirect3DDevice8::Clear(uint32_t, const D3DRECT*, uint32_t flags, uint32_t colour, float z, uint32_t) {
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    int32_t c[4];
    D3DColorToFixed(colour, c);
    Gl_ClearColorx(c[0], c[1], c[2], c[3]);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    // The depth clear needs writes on; the record follows, so that a later
    // request to turn them off is not taken for "no change".
    Gl_DepthMask(1);
    depthWrite = 1;
    Gl_ClearDepthx(static_cast<GLfixed>(z * 65536.0 + 0.5));
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (mask) Gl_Clear(mask);
  return D3D_OK;
}

namespace {
// A result of 0 means either GL_ZERO or no equivalent, so the caller must also look at the value.
// Value 3, for example, is refused as a source factor but accepted by DstBlendFactor.
GLenum SrcBlendFactor(uint32_t v) {
  switch (v) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    default: return 0;
  }
}

GLenum DstBlendFactor(uint32_t v) {
  switch (v) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    default: return 0;
  }
}
}  // namespace

int32_t IDirect3DDevice8::SetRenderState(uint32_t state, uint32_t value) {
  switch (state) {
    case D3DRS_ZENABLE: {
      // Only 1 turns the test on; any other value, including Direct3D's w-buffer setting 2, turns
      // it off.
      uint8_t on = value == 1 ? 1 : 0;
      if (on == depthTest) return D3D_OK;
      // Queued records carry no render state and are drawn with whatever GL holds at the flush, so
      // this must come before the change. The early return above keeps repeated settings from
      // splitting a batch.
      FlushIfPending();
      depthTest = on;
      if (on)
        Gl_Enable(GL_DEPTH_TEST);
      else
        Gl_Disable(GL_DEPTH_TEST);
      return D3D_OK;
    }
    case D3DRS_SHADEMODE:
      Gl_ShadeModel(value == 1 ? GL_FLAT : GL_SMOOTH);
      return D3D_OK;
    case D3DRS_ZWRITEENABLE: {
      uint8_t on = value ? 1 : 0;
      if (on == depthWrite) return D3D_OK;
      FlushIfPending();
      depthWrite = on;
      Gl_DepthMask(on);
      return D3D_OK;
    }
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND: {
      GLenum f = state == D3DRS_SRCBLEND ? SrcBlendFactor(value) : DstBlendFactor(value);
      if (!f && value != 1) return D3DERR_UNSUPPORTED_PPC;  // GL_ZERO is 0 itself
      // GL takes both factors in one call, so the changed one is stored through this reference and
      // sent with the other's recorded value.
      uint32_t& rec = state == D3DRS_SRCBLEND ? srcBlend : dstBlend;
      if (rec == f) return D3D_OK;
      FlushIfPending();
      rec = f;
      Gl_BlendFunc(srcBlend, dstBlend);
      return D3D_OK;
    }
    case D3DRS_CULLMODE: {
      uint32_t mode;
      // Direct3D names the winding to discard, while GL names the front face and by default culls
      // the back. Discarding counter-clockwise triangles thus means making clockwise the front.
      // Zero stands for culling off, as neither GL winding constant is 0.
      if (value == D3DCULL_NONE)
        mode = 0;
      else if (value == D3DCULL_CCW)
        mode = GL_CW;
      else if (value == D3DCULL_CW)
        mode = GL_CCW;
      else
        return D3DERR_UNSUPPORTED_PPC;
      if (mode == cullMode) return D3D_OK;
      FlushIfPending();
      cullMode = mode;
      if (mode == 0) {
        Gl_Disable(GL_CULL_FACE);
      } else {
        Gl_Enable(GL_CULL_FACE);
        Gl_FrontFace(mode);
      }
      return D3D_OK;
    }
    case D3DRS_ZFUNC: {
      // Direct3D's comparison values 1 to 8 run in the same order as GL_NEVER to GL_ALWAYS, 0x200
      // to 0x207. For example, 4 (less or equal) gives 0x203, GL_LEQUAL.
      uint32_t func = value + 0x1FF;
      if (func != depthFunc) {
        FlushIfPending();
        depthFunc = func;
        Gl_DepthFunc(func);
        return D3D_OK;
      }
      // An unchanged function falls through to the depth-write state: this
      // is what brings depth writes back after each frame's clear.
      return SetRenderState(D3DRS_ZWRITEENABLE, value);
    }
    case D3DRS_ALPHABLENDENABLE: {
      uint8_t on = value ? 1 : 0;
      if (on == blendEnabled) return D3D_OK;
      FlushIfPending();
      blendEnabled = on;
      if (on)
        Gl_Enable(GL_BLEND);
      else
        Gl_Disable(GL_BLEND);
      return D3D_OK;
    }
    case D3DRS_ZBIAS:
      return D3D_OK;
    default:
      return D3DERR_UNSUPPORTED_PPC;
  }
}

int32_t IDirect3DDevice8::SetTextureStageState(uint32_t, uint32_t type, uint32_t value) {
  // The value is only stored; ApplyTextureEnable reads the two operations when something is drawn.
  // Types out of range are ignored, still with D3D_OK.
  if (type < D3DTSS_COUNT) stageState[type] = value;
  return D3D_OK;
}

int32_t IDirect3DDevice8::SetTexture(uint32_t, IDirect3DTexture8* tex) {
  if (tex != texture) FlushIfPending();
  IDirect3DTexture8* old = texture;
  texture = nullptr;
  if (tex) {
    texture = tex;
    tex->AddRef();
  }
  // Released after the new one is held, so setting the same texture again
  // never drops its last reference.
  if (old) old->Release();
  // The flush above has already drawn the records that belong to the old texture. The bind is not
  // forced, so an already bound name leaves texturing as it is. With a null texture nothing is
  // bound here; ApplyTextureEnable picks name 0 at the next textured draw.
  if (tex) BindGLTexture(tex->glTarget, tex->glName, false);
  return D3D_OK;
}

int32_t IDirect3DDevice8::ChangeVertexShader(uint32_t fvf) {
  if (fvf == vertexFormat) return D3D_OK;
  // FlushBatch chooses the vertex conversion and decides which records may draw from vertexFormat,
  // so queued records must go out before it changes.
  FlushIfPending();
  vertexFormat = fvf;
  return D3D_OK;
}

int32_t IDirect3DDevice8::SetViewport(const D3DVIEWPORT8* vp) {
  if (!vp) return D3DERR_INVALIDCALL_PPC;
  FlushIfPending();
  viewport = *vp;
  uint32_t tw = renderTarget ? renderTarget->allocWidth : 0;
  uint32_t th = renderTarget ? renderTarget->allocHeight : 0;
  // The viewport only clips, through the scissor; vertex coordinates stay relative to the whole
  // screen. A viewport covering the target needs no clipping.
  if (vp->X == 0 && vp->Y == 0 && vp->Width >= tw && vp->Height >= th) {
    Gl_Disable(GL_SCISSOR_TEST);
  } else {
    Gl_Enable(GL_SCISSOR_TEST);
    // GL measures from the bottom edge. On a target 480 high, Y 100 with Height 200 gives 480 -
    // 300 = 180.
    Gl_Scissor(static_cast<GLint>(vp->X), static_cast<GLint>(th) - static_cast<GLint>(vp->Y + vp->Height),
               static_cast<GLsizei>(vp->Width), static_cast<GLsizei>(vp->Height));
  }
  Gl_DepthRangex(static_cast<GLfixed>(vp->MinZ * 65536.0 + 0.5), static_cast<GLfixed>(vp->MaxZ * 65536.0 + 0.5));
  return D3D_OK;
}

int32_t IDirect3DDevice8::GetViewport(D3DVIEWPORT8* out) {
  if (!out) return D3DERR_INVALIDCALL_PPC;
  *out = viewport;
  return D3D_OK;
}

int32_t IDirect3DDevice8::CreateTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t use, uint32_t fmt,
                                        uint32_t pool, IDirect3DTexture8** out) {
  if (!out) return D3DERR_INVALIDCALL_PPC;
  *out = nullptr;
  IDirect3DTexture8* t = new (std::nothrow) IDirect3DTexture8();
  if (!t) return D3DERR_OUTOFMEMORY_PPC;
  t->AddRef();
  int32_t rc = t->Create(this, w, h, levels, use, fmt, pool);
  if (rc != D3D_OK) {
    // Drops the creation reference, and the caller's pointer stays null as set above.
    t->Release();
    return rc;
  }
  *out = t;
  return D3D_OK;
}

int32_t IDirect3DDevice8::CreateImageSurface(uint32_t w, uint32_t h, uint32_t fmt, IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL_PPC;
  *out = nullptr;
  IDirect3DSurface8* s = new (std::nothrow) IDirect3DSurface8();
  if (!s) return D3DERR_OUTOFMEMORY_PPC;
  s->AddRef();
  int32_t rc = s->Init(this, SURFACE_KIND_IMAGE, 0, nullptr, fmt, w, h, 0);
  if (rc != D3D_OK) {
    s->Release();
    return rc;
  }
  *out = s;
  return D3D_OK;
}

namespace {
// Copies rows between two locked images without leaving either one.
void CopyRows(const D3DLOCKED_RECT& s, uint32_t sAvail, const D3DLOCKED_RECT& d, uint32_t dAvail, uint32_t rows,
              uint32_t rowBytes) {
  if (s.Pitch <= 0 || d.Pitch <= 0) return;
  for (uint32_t y = 0; y < rows; ++y) {
    // Offsets are 64-bit so that row times pitch cannot wrap before the bounds test. With 1000
    // bytes available, a pitch of 400 and 400-byte rows, rows 0 and 1 are copied and row 2, which
    // would end at 1200, stops the loop.
    uint64_t so = static_cast<uint64_t>(y) * static_cast<uint32_t>(s.Pitch);
    uint64_t dO = static_cast<uint64_t>(y) * static_cast<uint32_t>(d.Pitch);
    if (so + rowBytes > sAvail || dO + rowBytes > dAvail) break;
    std::memcpy(static_cast<uint8_t*>(d.pBits) + dO, static_cast<const uint8_t*>(s.pBits) + so, rowBytes);
  }
}

// Counts the bytes from the locked address to the end of the image, which bounds CopyRows. The
// lock must come from this same surface: one starting 600 bytes into a 2048-byte image leaves
// 1448.
uint32_t Remaining(IDirect3DSurface8* s, const D3DLOCKED_RECT& lr) {
  uint32_t total = s->ImageBytes();
  uint8_t* base = nullptr;
  if (s->kind == SURFACE_KIND_TEXLEVEL && s->texture && s->texture->levels)
    base = s->texture->levels[s->level];
  else
    base = s->bits;
  if (!base || !lr.pBits) return 0;
  uint64_t off = static_cast<uint64_t>(static_cast<uint8_t*>(lr.pBits) - base);
  return off >= total ? 0 : static_cast<uint32_t>(total - off);
}
}  // namespace

int32_t IDirect3DDevice8::CopyRects(IDirect3DSurface8* src, const RECT* rects, uint32_t count,
                                    IDirect3DSurface8* dst, const POINT* points) {
  if (!src || !dst) return D3DERR_INVALIDCALL_PPC;
  if (src->format != dst->format) return D3DERR_INVALIDCALL_PPC;
  if (count == 0 && !rects && !points) {
    // A surface without a size takes the other's before locking; two surfaces with different sizes
    // are refused.
    if (src->allocWidth != dst->allocWidth || src->allocHeight != dst->allocHeight) {
      bool dstSized = dst->allocWidth || dst->allocHeight;
      bool srcSized = src->allocWidth || src->allocHeight;
      if (dstSized && srcSized) return D3DERR_INVALIDCALL_PPC;
      if (dstSized) {
        src->allocWidth = dst->allocWidth;
        src->allocHeight = dst->allocHeight;
      } else {
        dst->allocWidth = src->allocWidth;
        dst->allocHeight = src->allocHeight;
      }
    }
    D3DLOCKED_RECT ls{}, ld{};
    if (src->LockRect(&ls, nullptr, D3DLOCK_READONLY) != D3D_OK) return D3DERR_INVALIDCALL_PPC;
    if (dst->LockRect(&ld, nullptr, 0) != D3D_OK) {
      src->UnlockRect();
      return D3DERR_INVALIDCALL_PPC;
    }
    // Whole rows are copied, any padding included, so the smaller pitch keeps each copy within a
    // row on both sides.
    uint32_t rowBytes = static_cast<uint32_t>(ls.Pitch < ld.Pitch ? ls.Pitch : ld.Pitch);
    CopyRows(ls, Remaining(src, ls), ld, Remaining(dst, ld), src->allocHeight, rowBytes);
    src->UnlockRect();
    dst->UnlockRect();
    return D3D_OK;
  }
  if (!rects || !points) return D3DERR_INVALIDCALL_PPC;
  D3DLOCKED_RECT probe{};
  if (src->LockRect(&probe, nullptr, D3DLOCK_READONLY) != D3D_OK) return D3DERR_INVALIDCALL_PPC;
  src->UnlockRect();
  // Bytes per pixel come from the pitch of a full lock: 512 for a width of 256 gives 2. The
  // division is whole, so a small row padding drops out: 512 / 255 is still 2.
  uint32_t bpp = src->allocWidth ? static_cast<uint32_t>(probe.Pitch) / src->allocWidth : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    if (r.right < r.left || r.bottom < r.top) continue;
    // The points give only the top-left corner; the size comes from the source rectangle, so
    // nothing is scaled. A rectangle that cannot be locked on either side is skipped and the call
    // still returns D3D_OK.
    RECT dr{points[i].x, points[i].y, points[i].x + (r.right - r.left), points[i].y + (r.bottom - r.top)};
    D3DLOCKED_RECT ls{}, ld{};
    if (src->LockRect(&ls, &r, D3DLOCK_READONLY) != D3D_OK) continue;
    if (dst->LockRect(&ld, &dr, 0) != D3D_OK) {
      src->UnlockRect();
      continue;
    }
    CopyRows(ls, Remaining(src, ls), ld, Remaining(dst, ld), static_cast<uint32_t>(r.bottom - r.top),
             static_cast<uint32_t>(r.right - r.left) * bpp);
    src->UnlockRect();
    dst->UnlockRect();
  }
  return D3D_OK;
}

void IDirect3DDevice8::BindGLTexture(uint32_t target, uint32_t name, bool force) {
  // A forced bind always binds: it is what turns texturing back on after the
  // target was switched off with the same name still cached.
  if (name == boundTexture && (texturing || !force)) return;
  // Enabling an enabled target or binding the bound name changes nothing.
  if (!texturing) Gl_Enable(target);
  if (name != boundTexture || !texturing) Gl_BindTexture(target, name);
  boundTexture = name;
  texturing = 1;
}

void IDirect3DDevice8::DeleteGLTexture(uint32_t name) {
  // GL falls back to texture 0 when the bound one is deleted, and it may hand the same name out
  // again. A stale filter mark would make Filters skip the new texture.
  if (boundTexture == name) boundTexture = 0;
  if (name < filteredNames.size()) filteredNames[name] = 0;
  GLuint n = name;
  Gl_DeleteTextures(1, &n);
}

void IDirect3DDevice8::ApplyTextureEnable() {
  bool textured = !(stageState[D3DTSS_COLOROP] == D3DTOP_DISABLE && stageState[D3DTSS_ALPHAOP] == D3DTOP_DISABLE);
  if (textured) {
    uint32_t name = texture ? texture->glName : 0;
    if (name == GL_NO_NAME_PPC) name = 0;
    BindGLTexture(GL_TEXTURE_2D, name, true);
  } else {
    // This clears the texturing flag but leaves boundTexture, which is why the bind above is
    // forced.
    SetCap(&texturing, GL_TEXTURE_2D, false);
  }
}

void IDirect3DDevice8::SetCap(uint8_t* record, uint32_t cap, bool on) {
  if (!record || (*record != 0) == on) return;
  // FlushBatch sets batching to 0 while it draws, so when ApplyTextureEnable gets here from inside
  // a flush this call does nothing and cannot recurse.
  FlushIfPending();
  if (on)
    Gl_Enable(cap);
  else
    Gl_Disable(cap);
  *record = on ? 1 : 0;
}

void D3DColorToFixed(uint32_t argb, int32_t out[4]) {
  // The three shortcuts give the table's own end values. Input is ordered alpha, red, green, blue
  // from the top byte; output is red, green, blue, alpha.
  if (argb == 0xFFFFFFFFu) {
    out[0] = out[1] = out[2] = out[3] = 0x10000;
  } else if (argb == 0) {
    out[0] = out[1] = out[2] = out[3] = 0;
  } else if (argb == 0xFF000000u) {
    out[0] = out[1] = out[2] = 0;
    out[3] = 0x10000;
  } else {
    out[0] = static_cast<int32_t>(ColourTable[(argb >> 16) & 0xFF]);
    out[1] = static_cast<int32_t>(ColourTable[(argb >> 8) & 0xFF]);
    out[2] = static_cast<int32_t>(ColourTable[argb & 0xFF]);
    out[3] = static_cast<int32_t>(ColourTable[argb >> 24]);
  }
}

uint32_t NextPow2(uint32_t n) {
  // Powers of two, and 0, come back unchanged. Otherwise the loop clears the lowest set bit until
  // only the highest is left, then doubles it: 640 is 512 + 128, leaving 512, which gives 1024.
  // Above 0x80000000 the shift overflows to 0.
  if ((n & (n - 1)) == 0) return n;
  while (n & (n - 1)) n &= n - 1;
  return n << 1;
}
