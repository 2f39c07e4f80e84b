// Device textures and surfaces: level copies in system memory, locks, uploads,
// the GL name's release and restore, and the resources' private data.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "pc/device/d3d.h"
#include "pc/device/pvrtc.h"
#include "pc/platform/gl.h"

const uint8_t IID_IDirect3DSurface8[16] = {0xCA, 0xEB, 0x6E, 0xB9, 0x26, 0xB3, 0xA5, 0x4E,
                                           0x88, 0x2F, 0x2F, 0xF5, 0xBA, 0xE0, 0x21, 0xDD};

// A null on either side counts as not equal, even when both are null.
bool IsEqualGUID16(const uint8_t* a, const uint8_t* b) { return a && b && std::memcmp(a, b, 16) == 0; }

// Two bits per pixel, with the image padded to at least 16 by 8 pixels. An 8 by 8 image therefore
// takes 16 * 8 * 2 = 256 bits, or 32 bytes. The product is formed in 64 bits before it is
// narrowed.
uint32_t Pvrtc2Size(uint32_t w, uint32_t h) {
  uint64_t ww = w < 16 ? 16 : w, hh = h < 8 ? 8 : h;
  return static_cast<uint32_t>((ww * hh * 2 + 7) >> 3);
}

// Frees the list entries alone; a value that is an object pointer is released only through
// FreePrivateData.
IDirect3DResource_PPC::~IDirect3DResource_PPC() {
  while (privateData) {
    PrivateDataEntry* e = privateData;
    privateData = e->next;
    delete e;
  }
}

int32_t IDirect3DResource_PPC::SetPrivateData(const uint8_t* guid, uintptr_t value) {
  // Set even if the allocation below fails. From then on a failed lookup reports "not found"
  // instead of "invalid call".
  hasPrivateList = true;
  for (PrivateDataEntry* e = privateData; e; e = e->next) {
    if (IsEqualGUID16(e->guid, guid)) {
      // A known GUID has its value overwritten in place, so the list holds one entry per GUID; the
      // old value is not released.
      e->value = value;
      return D3D_OK;
    }
  }
  PrivateDataEntry* e = new (std::nothrow) PrivateDataEntry{guid, value, privateData};
  if (!e) return D3DERR_OUTOFMEMORY_PPC;
  privateData = e;
  return D3D_OK;
}

int32_t IDirect3DResource_PPC::GetPrivateData(const uint8_t* guid, uintptr_t* out) {
  if (!hasPrivateList) return D3DERR_INVALIDCALL_PPC;
  for (PrivateDataEntry* e = privateData; e; e = e->next) {
    if (IsEqualGUID16(e->guid, guid)) {
      // A null out turns the call into a plain test for presence.
      if (out) *out = e->value;
      return D3D_OK;
    }
  }
  return D3DERR_NOTFOUND_PPC;
}

int32_t IDirect3DResource_PPC::FreePrivateData(const uint8_t* guid) {
  if (!hasPrivateList) return D3DERR_INVALIDCALL_PPC;
  // Walking the links rather than the entries lets the head and a middle entry be unlinked in the
  // same way.
  for (PrivateDataEntry** p = &privateData; *p; p = &(*p)->next) {
    PrivateDataEntry* e = *p;
    if (!IsEqualGUID16(e->guid, guid)) continue;
    *p = e->next;
    // Both the value and the GUID test must be taken from the entry before it is deleted.
    uintptr_t value = e->value;
    bool surface = IsEqualGUID16(e->guid, IID_IDirect3DSurface8);
    delete e;
    // Only the surface GUID marks its value as an object to release. Under another GUID the entry
    // is still removed, but the caller gets the unsupported code.
    if (!surface) return D3DERR_UNSUPPORTED_PPC;
    if (value) reinterpret_cast<IUnknown_PPC*>(value)->Release();
    return D3D_OK;
  }
  return D3DERR_NOTFOUND_PPC;
}

// ---- textures ----

IDirect3DTexture8::~IDirect3DTexture8() {
  // GL_NO_NAME_PPC means that no name was ever generated or that it is already gone; 0 means that
  // ReleaseGL dropped it and RestoreGL may make a new one.
  if (glName != GL_NO_NAME_PPC) {
    if (device) {
      device->DeleteGLTexture(glName);
    } else if (glName != 0) {
      GLuint n = glName;
      Gl_DeleteTextures(1, &n);
    }
    glName = GL_NO_NAME_PPC;
  }
  if (device) {
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    // As the list head has no prev, the device's own pointer must move on, or ReleaseTextures and
    // RestoreTextures would walk into freed memory.
    if (device->textureList == this) device->textureList = next;
    if (device->texture == this) device->texture = nullptr;
  }
  prev = next = nullptr;
  // Drops the reference to a surface stored under this GUID. Without such an entry the call just
  // returns an error, which does not matter here.
  FreePrivateData(IID_IDirect3DSurface8);
  if (levels) {
    // Levels that were never locked are null, which free accepts.
    for (uint32_t i = 0; i < levelCount; ++i) std::free(levels[i]);
    std::free(levels);
    levels = nullptr;
  }
}

int32_t IDirect3DTexture8::Create(IDirect3DDevice8* dev, uint32_t w, uint32_t h, uint32_t lv, uint32_t use,
                                  uint32_t fmt, uint32_t pl) {
  GLuint name = 0;
  Gl_GenTextures(1, &name);
  glName = name;
  resourceType = D3DRTYPE_TEXTURE;
  device = dev;
  // Joining the front of the device's list is what lets a context rebuild find this texture.
  if (dev) {
    next = dev->textureList;
    prev = nullptr;
    if (next) next->prev = this;
    dev->textureList = this;
  }
  // The rounded size governs memory, pitch and uploads, while width and height keep the requested
  // size for descriptions and for locks without a rectangle.
  allocWidth = NextPow2(w);
  allocHeight = NextPow2(h);
  glTarget = GL_TEXTURE_2D;
  width = w;
  height = h;
  // Zero or all ones asks for a full chain, counted by halving both sides until each is 1. A 64 by
  // 16 texture gives 7 levels: 64x16, 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1.
  if (lv != 0 && lv != 0xFFFFFFFFu) {
    levelCount = lv;
  } else {
    levelCount = 1;
    for (uint32_t a = w ? w : 1, b = h ? h : 1; a > 1 || b > 1; a = a > 1 ? a / 2 : 1, b = b > 1 ? b / 2 : 1)
      ++levelCount;
  }
  usage = use;
  format = fmt;
  pool = pl;
  // Just the table of pointers, all null; LockRect allocates the pixels of a level on its first
  // lock. On failure the texture is already in the device's list, and the destructor takes it out.
  levels = static_cast<uint8_t**>(std::calloc(levelCount, sizeof(uint8_t*)));
  if (!levels) return D3DERR_OUTOFMEMORY_PPC;
  return D3D_OK;
}

// The result is the size of the whole allocated image whatever the level. Zero means that the
// format or size cannot be locked, and LockRect relies on that.
uint32_t IDirect3DTexture8::LevelBytes(uint32_t) const {
  // Sizes beyond any the device accepts cannot be locked.
  if (allocWidth > 0x8000 || allocHeight > 0x8000) return 0;
  switch (format) {
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      // The size limit keeps this within 32 bits: 0x8000 * 0x8000 * 2 is 2147483648.
      return allocWidth * allocHeight * 2;
    case D3DFMT_PVRTC2_PPC:
      return Pvrtc2Size(allocWidth, allocHeight);
    default:
      return 0;
  }
}

int32_t IDirect3DTexture8::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* out) {
  if (glName == GL_NO_NAME_PPC || level >= levelCount || !out) return D3DERR_INVALIDCALL_PPC;
  *out = D3DSURFACE_DESC{format, resourceType, usage, pool, 0, width, height};
  return D3D_OK;
}

int32_t IDirect3DTexture8::GetSurfaceLevel(uint32_t level, IDirect3DSurface8** out) {
  if (glName == GL_NO_NAME_PPC || level >= levelCount || !out) return D3DERR_INVALIDCALL_PPC;
  uintptr_t cached = 0;
  // A surface stored under this GUID is handed out again with one more reference, so the caller
  // owes a Release either way.
  if (GetPrivateData(IID_IDirect3DSurface8, &cached) == D3D_OK && cached) {
    IDirect3DSurface8* s = reinterpret_cast<IDirect3DSurface8*>(cached);
    s->AddRef();
    *out = s;
    return D3D_OK;
  }
  IDirect3DSurface8* s = new (std::nothrow) IDirect3DSurface8();
  if (!s) return D3DERR_OUTOFMEMORY_PPC;
  s->AddRef();
  // Size 0 is enough, since a surface of this kind passes descriptions and locks on to the
  // texture. Init takes no reference on the texture, so the texture must outlive the use of the
  // surface.
  s->Init(nullptr, SURFACE_KIND_TEXLEVEL, usage, this, format, 0, 0, level);
  *out = s;
  return D3D_OK;
}

int32_t IDirect3DTexture8::LockRect(uint32_t level, D3DLOCKED_RECT* out, const RECT* rect, uint32_t flags) {
  if (!out || level >= levelCount || !levels) return D3DERR_INVALIDCALL_PPC;
  // Kept for UnlockRect, which reads the read-only bit from it. There is one value per texture, so
  // the latest lock of any level decides.
  lockFlags = flags;
  uint32_t size = LevelBytes(level);
  if (size == 0) return D3DERR_INVALIDCALL_PPC;
  if (format == D3DFMT_PVRTC2_PPC) {
    compressed = 1;
    compressedSize = size;
  }
  // Without a rectangle the requested size is locked. A given one is checked against the allocated
  // size, so it may reach into the padding; an empty one is accepted.
  RECT r = rect ? *rect : RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  if (r.left < 0 || r.top < 0 || r.right < r.left || r.bottom < r.top ||
      static_cast<uint32_t>(r.right) > allocWidth || static_cast<uint32_t>(r.bottom) > allocHeight)
    return D3DERR_INVALIDCALL_PPC;
  // The zeroed copy stays after the unlock, because RestoreGL needs it to refill the texture after
  // a lost context.
  if (!levels[level]) {
    levels[level] = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!levels[level]) return D3DERR_INVALIDCALL_PPC;
  } else {
    lockFlags += D3DLOCK_HADCOPY_PPC;
  }
  int32_t pitch = static_cast<int32_t>(allocWidth * 2);
  out->Pitch = pitch;
  // With allocWidth 128 the pitch is 256, so left 10 and top 3 give 20 + 768 = 788. A compressed
  // 64 by 64 level has 1024 bytes and pitch 128, so top 8 already lands on its end.
  uint64_t off = static_cast<uint64_t>(r.left) * 2 + static_cast<uint64_t>(r.top) * static_cast<uint32_t>(pitch);
  // A compressed level is smaller than its pitch suggests: a lock past its
  // end gives its start.
  out->pBits = levels[level] + (off < size ? off : 0);
  return D3D_OK;
}

int32_t IDirect3DTexture8::UnlockRect(uint32_t level) {
  // A level that was never locked has no copy and is refused.
  if (level >= levelCount || !levels || !levels[level]) return D3DERR_INVALIDCALL_PPC;
  if (lockFlags & D3DLOCK_READONLY) return D3D_OK;
  if (device) device->BindGLTexture(glTarget, glName, false);
  return UploadLevel(level, levels[level]);
}

int32_t IDirect3DTexture8::UploadLevel(uint32_t level, const uint8_t* data) {
  // A texture that outlived its device has no GL name and no context to
  // upload to; its copy stays as it is.
  if (!device && glName == 0) return D3D_OK;
  // GL uploads go to whichever texture is bound to the target, so this one has to be bound first.
  if (device) device->BindGLTexture(glTarget, glName, false);
  if (format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5) {
    Gl_TexImage2D(glTarget, static_cast<GLint>(level), GL_RGBA, static_cast<GLsizei>(allocWidth),
                  static_cast<GLsizei>(allocHeight), 0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, data);
  } else if (compressed && data) {
    // No PVRTC in Mesa: the blocks are decoded here; the compressed bytes stay
    // the system-memory copy, so a restore decodes again.
    std::vector<uint8_t> rgba(static_cast<size_t>(allocWidth) * allocHeight * 4);
    Pvrtc2_Decode(data, compressedSize, allocWidth, allocHeight, rgba.data());
    Gl_CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,
                            static_cast<GLsizei>(allocWidth), static_cast<GLsizei>(allocHeight), 0,
                            static_cast<GLsizei>(compressedSize), data, rgba.data());
  }
  return D3D_OK;
}

// The system-memory copies are left alone. The name becomes 0 rather than GL_NO_NAME_PPC, so that
// RestoreGL does not skip this texture.
void IDirect3DTexture8::ReleaseGL() {
  if (glName == GL_NO_NAME_PPC) return;
  GLuint n = glName;
  Gl_DeleteTextures(1, &n);
  glName = 0;
}

void IDirect3DTexture8::RestoreGL() {
  if (glName == GL_NO_NAME_PPC) return;
  GLuint n = 0;
  Gl_GenTextures(1, &n);
  glName = n;
  // glGenTextures only reserves a name; the texture object comes into being when it is first
  // bound.
  if (device) device->BindGLTexture(glTarget, glName, false);
  // A texture whose level 0 was never locked has nothing to upload and gets just its new name.
  if (levels && levels[0]) UploadLevel(0, levels[0]);
}

// ---- surfaces ----

IDirect3DSurface8::~IDirect3DSurface8() {
  std::free(bits);
  bits = nullptr;
}

int32_t IDirect3DSurface8::Init(IDirect3DDevice8* dev, uint32_t k, uint32_t use, IDirect3DTexture8* tex,
                                uint32_t fmt, uint32_t w, uint32_t h, uint32_t lv) {
  device = dev;
  kind = k;
  usage = use;
  texture = tex;
  format = fmt;
  width = w;
  height = h;
  allocWidth = NextPow2(w);
  allocHeight = NextPow2(h);
  level = lv;
  return D3D_OK;
}

// A texture level answers through its texture and an image from its own fields; other kinds are
// unsupported.
int32_t IDirect3DSurface8::GetDesc(D3DSURFACE_DESC* out) {
  if (!out) return D3DERR_INVALIDCALL_PPC;
  if (kind == SURFACE_KIND_TEXLEVEL) {
    if (!texture || texture->glTarget != GL_TEXTURE_2D) return D3DERR_INVALIDCALL_PPC;
    return texture->GetLevelDesc(level, out);
  }
  if (kind == SURFACE_KIND_IMAGE) {
    *out = D3DSURFACE_DESC{format, kind, usage, spare, 0, width, height};
    return D3D_OK;
  }
  return D3DERR_UNSUPPORTED_PPC;
}

namespace {
// Zero marks a format that LockRect refuses. For PVRTC the 2 serves only the pitch and offset, as
// the real size comes from Pvrtc2Size.
uint32_t ImageBytesPerPixel(uint32_t format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_PVRTC2_PPC:
      return 2;
    default:
      return 0;
  }
}
}  // namespace

// An image reports 0 until its first lock has allocated it, whereas a texture level reports its
// size even without a copy.
uint32_t IDirect3DSurface8::ImageBytes() {
  if (kind == SURFACE_KIND_TEXLEVEL) return texture ? texture->LevelBytes(level) : 0;
  return bits ? bitsSize : 0;
}

int32_t IDirect3DSurface8::LockRect(D3DLOCKED_RECT* out, const RECT* rect, uint32_t flags) {
  if (!out) return D3DERR_INVALIDCALL_PPC;
  if (kind == SURFACE_KIND_TEXLEVEL) {
    if (!texture || texture->glTarget != GL_TEXTURE_2D) return D3DERR_INVALIDCALL_PPC;
    return texture->LockRect(level, out, rect, flags);
  }
  if (kind != SURFACE_KIND_IMAGE) return D3DERR_INVALIDCALL_PPC;
  uint32_t bpp = ImageBytesPerPixel(format);
  if (bpp == 0) return D3DERR_INVALIDCALL_PPC;
  RECT r = rect ? *rect : RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  if (r.left < 0 || r.top < 0 || r.right < r.left || r.bottom < r.top ||
      static_cast<uint32_t>(r.right) > allocWidth || static_cast<uint32_t>(r.bottom) > allocHeight)
    return D3DERR_INVALIDCALL_PPC;
  if (!bits) {
    // Worked out in 64 bits so that the limit of 0x40000000 bytes (1 GiB) is tested on the true
    // size: 32768 by 16384 at 4 bytes is 2 GiB and fails rather than being cut short.
    uint64_t size = format == D3DFMT_PVRTC2_PPC ? Pvrtc2Size(allocWidth, allocHeight)
                                                : static_cast<uint64_t>(allocWidth) * allocHeight * bpp;
    if (size == 0 || size > 0x40000000u) return D3DERR_INVALIDCALL_PPC;
    bits = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!bits) return D3DERR_INVALIDCALL_PPC;
    bitsSize = static_cast<uint32_t>(size);
  }
  int32_t pitch = static_cast<int32_t>(bpp * allocWidth);
  out->Pitch = pitch;
  uint64_t off = static_cast<uint64_t>(r.left) * bpp + static_cast<uint64_t>(r.top) * static_cast<uint32_t>(pitch);
  out->pBits = bits + (off < bitsSize ? off : 0);
  return D3D_OK;
}

// Only a texture level has something to upload; an image lives in system memory and always
// succeeds.
int32_t IDirect3DSurface8::UnlockRect() {
  if (kind == SURFACE_KIND_TEXLEVEL && texture && texture->glTarget == GL_TEXTURE_2D)
    return texture->UnlockRect(level);
  return D3D_OK;
}
