/*
 * Builds device textures from palettised texels, BMP images and replacement files, and keeps the
 * texture and palette records behind them. The creating functions fill in a record and call
 * Tex_CreateForPalette, which draws the texels into an image surface and copies or scales that
 * onto the texture. A palette change walks the texture list and refills the textures that use the
 * palette. Records live in the game memory space so that owners can link to them by a 32-bit
 * offset, while pixel and colour arrays come from the C heap. Tex_InitPixelFormat must run before
 * colours are converted.
 */
#include "pc/d3dtexpcport.h"
#include "pc/platform/bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "game/frontend/front.h"
#include "game/screens/video.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"
#include "pc/vectorise.h"
#include "pc/wingl.h"

extern uint8_t HostShuttingDown;
// Weak, so a program without a definition still links. The address is then null, which Check tests
// before calling.
void D3D_Shutdown(uint8_t full) __attribute__((weak));

TexPixelFormatDesc TexPixelFormat;
// Records made by Tex_NewRecord, in creation order. Sprite tiles and records allocated directly
// with Tex_AllocRecord are not listed.
D3DTexture* TexListFirst = nullptr;
D3DTexture* TexListLast = nullptr;
int32_t TexListCount = 0;
ClutRecord* ClutListFirst = nullptr;
ClutRecord* ClutListLast = nullptr;
int32_t ClutListCount = 0;

namespace {

// Device results of this module are fatal.
void Check(int32_t rc, int line) {
  if (rc == D3D_OK) return;
  D3D_CheckResult(rc, "d3dtexpcport", line);
  if (D3D_Shutdown) D3D_Shutdown(1);
  std::exit(rc);
}

// Replacement images and bitmaps larger than this on a side are refused.
constexpr int32_t kMaxImageSide = 4096;


// --- Record blocks in the game memory space: power-of-two size classes with
// free lists, carved on demand.
constexpr uint32_t kBlockHeader = 16;
// Class c holds blocks of 32 << c bytes, so the last class, 25, is 1 GiB.
constexpr int kClasses = 26;
// Heads of singly linked lists. A free block keeps the link to the next one at byte 8 of its own
// header.
void* g_freeLists[kClasses];
uint8_t* g_slab = nullptr;
uint32_t g_slabLeft = 0;
// The game memory base that the free lists and the slab point into. A different base makes them
// all stale.
uint8_t* g_blockSpace = nullptr;

int ClassOf(uint32_t size) {
  // The header counts towards the block: 16 bytes need 32 and give class 0, while 17 need 33 and
  // give class 1. The 64-bit sum keeps huge sizes from wrapping, and the result can reach kClasses
  // or more, which the caller must test.
  uint64_t need = static_cast<uint64_t>(size) + kBlockHeader;
  int c = 0;
  for (uint64_t s = 32; s < need; s <<= 1) ++c;
  return c;
}

TexOpenFn g_open = PCopen;

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  // Each 8-bit channel keeps its top bits. With five bits per colour and one of alpha at shifts
  // 11, 6, 1 and 0, red 255 with alpha 128 gives 0xF801.
  const TexPixelFormatDesc& f = TexPixelFormat;
  return (r >> (8 - f.redBits)) << f.redShift | (g >> (8 - f.greenBits)) << f.greenShift |
         (b >> (8 - f.blueBits)) << f.blueShift | (a >> (8 - f.alphaBits)) << f.alphaShift;
}

uint16_t ConsoleToDevice(uint16_t c) {
  // The source has red in its low five bits and blue in the high ones, and bit 15 decides the
  // alpha. 0x801F becomes 0xF801, while 0x001F becomes 0xF800 with the alpha bit clear.
  uint32_t a = (c & 0x8000) ? 0x80 : 0;
  return static_cast<uint16_t>(Pack((c & 0x1Fu) << 3, ((c >> 5) & 0x1Fu) << 3, ((c >> 10) & 0x1Fu) << 3, a));
}

// 248 is 31 << 3, so red and blue that reduce to a full five-bit value still count as the
// transparent key. Green has to be exactly 0.
bool IsMagenta(uint32_t r, uint32_t g, uint32_t b) { return r >= 248 && g == 0 && b >= 248; }

// TEX_NO_PALETTE is a marker and not a record, so it must be ruled out before a palette pointer is
// followed.
bool RealPalette(const ClutRecord* p) { return p && p != TEX_NO_PALETTE; }

void ReleaseOwnedBuffers(D3DTexture* t) {
  // Frees one buffer per call, the second buffer taking precedence. The flags stay set but the
  // pointer is nulled, so a repeated call frees null, which does nothing.
  if (t->flags & TEXF_OWNS_SECOND) {
    std::free(t->secondBuffer);
    t->secondBuffer = nullptr;
  } else if (t->flags & TEXF_OWNS_PIXELS) {
    std::free(t->pixels);
    t->pixels = nullptr;
  }
}

void UnlinkTexture(D3DTexture* t) {
  // A lone listed record has no neighbours and is recognised by being the list head. Unlisted
  // records return here, which keeps TexListCount right.
  bool listed = t->prev || t->next || TexListFirst == t;
  if (!listed) return;
  if (t->prev) t->prev->next = t->next;
  else TexListFirst = t->next;
  if (t->next) t->next->prev = t->prev;
  else TexListLast = t->prev;
  t->next = t->prev = nullptr;
  --TexListCount;
}

uint32_t MaxWidth() { return TextureLimits[2]; }
uint32_t MaxHeight() { return TextureLimits[3]; }

// Texture size for an image by the device's rules; withMax applies the
// too-big fallback to the image's own size.
void ChooseSize(uint32_t w, uint32_t h, bool withMax, uint32_t* tw, uint32_t* th) {
  // TextureLimits holds the power-of-two flag, the square flag, the maximum width and height, and
  // the minimum width and height. With the square flag set, 128 x 64 becomes 128 x 128.
  uint32_t a = w, b = h;
  if (TextureLimits[0]) {
    a = NextPow2(a ? a : 1);
    b = NextPow2(b ? b : 1);
  }
  if (TextureLimits[1]) a = b = a > b ? a : b;
  // An image that is too big goes back to its own size and is not clamped, so no texels are lost
  // before Tex_CreateTiles splits it.
  if (withMax && (a > MaxWidth() || b > MaxHeight())) {
    Debug_Printf("\tTEX too big. Better be used by D3DSprite...\n");
    a = w;
    b = h;
  }
  if (a < TextureLimits[4]) a = TextureLimits[4];
  if (b < TextureLimits[5]) b = TextureLimits[5];
  *tw = a;
  *th = b;
}

// --- Replacement headers.
struct PvrHeader {
  uint32_t headerSize, height, width, bpp;
};

// Without the first test 0 would pass, since 0 & (0 - 1) is 0 as well.
bool PowerOfTwo(uint32_t v) { return v && (v & (v - 1)) == 0; }

// The device holds PVRTC at 2 bits per pixel in power-of-two sizes up to its
// maximum; any other header would not fit the surface it is read into.
bool ParsePvrHeader(const uint8_t* h, int32_t got, PvrHeader* out) {
  // The count comes straight from PCread, so a failed or short read is refused before any field is
  // looked at.
  if (got < 44) return false;
  out->headerSize = Le32(h);
  out->height = Le32(h + 4);
  out->width = Le32(h + 8);
  out->bpp = Le32(h + 24);
  // A limit of 0 is replaced by 1024, otherwise every size would be refused.
  uint32_t maxW = MaxWidth() ? MaxWidth() : 1024, maxH = MaxHeight() ? MaxHeight() : 1024;
  return out->headerSize >= 44 && out->headerSize <= 0x10000 && out->bpp == 2 && PowerOfTwo(out->width) &&
         PowerOfTwo(out->height) && out->width <= maxW && out->height <= maxH;
}

uint32_t PvrDataBytes(const PvrHeader& h) {
  // At 2 bits per pixel, PVRTC data is never smaller than a 16 x 8 image. An 8 x 8 texture
  // therefore takes 16 * 8 * 2 / 8 = 32 bytes, and 64 x 64 takes 1024.
  uint32_t w = h.width < 16 ? 16 : h.width, hh = h.height < 8 ? 8 : h.height;
  return (h.bpp * w * hh + 7) / 8;
}

struct Bmp24Header {
  uint32_t dataOffset;
  int32_t width, height;  // height > 0
  bool topDown;
};

// Sizes and the pixel-data offset of a 24-bit replacement; false when they
// cannot describe an image.
bool ParseBmp24Sizes(const uint8_t* h, Bmp24Header* out) {
  int32_t w = static_cast<int32_t>(Le32(h + 18));
  int32_t hh = static_cast<int32_t>(Le32(h + 22));
  out->dataOffset = Le32(h + 10);
  out->topDown = hh < 0;
  // INT32_MIN has no positive counterpart, so it is refused before the sign is dropped below.
  if (hh == INT32_MIN) return false;
  out->width = w;
  out->height = hh < 0 ? -hh : hh;
  // The two BMP headers take 54 bytes, so pixel data cannot begin earlier.
  return w > 0 && w <= kMaxImageSide && out->height > 0 && out->height <= kMaxImageSide && out->dataOffset >= 54;
}

// --- Surface fills.
void LoadIndexed(D3DTexture* t, IDirect3DSurface8* s) {
  ClutRecord* p = t->palette;
  // The texture counts as opaque until a texel converts to 0. A palette without 16 or 256
  // converted colours leaves the surface unfilled.
  t->flags |= TEXF_OPAQUE;
  if (!RealPalette(p) || !p->converted || (p->count != 16 && p->count != 256) || !t->pixels) return;
  D3DLOCKED_RECT lr{};
  Check(s->LockRect(&lr, nullptr, 0), 370);
  const int32_t w = t->width, h = t->height;
  const uint32_t avail = s->ImageBytes();
  // Source rows are padded: 4-bit rows to a multiple of four texels, 8-bit rows to an even width.
  // A width of 6 takes 4 bytes at 4 bits, and a width of 5 takes 6 bytes at 8 bits.
  const int32_t rowBytes = p->count == 16 ? ((w + 3) & ~3) / 2 : (w + 1) & ~1;
  for (int32_t y = 0; y < h; ++y) {
    // Stops before a row that would run past the surface's memory.
    if (static_cast<uint64_t>(y) * lr.Pitch + static_cast<uint64_t>(w) * 2 > avail) break;
    const uint8_t* src = t->pixels + static_cast<size_t>(y) * rowBytes;
    auto* dst = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch);
    for (int32_t x = 0; x < w; ++x) {
      // Two 4-bit texels share a byte with the left one in the low half, so 0x52 gives index 2 and
      // then 5.
      uint32_t idx = p->count == 16 ? (src[x >> 1] >> ((x & 1) * 4)) & 0xF : src[x];
      uint16_t c = p->converted[idx];
      if (c == 0) t->flags &= ~TEXF_OPAQUE;
      dst[x] = c;
    }
  }
  Check(s->UnlockRect(), 390);
}

// Opens the replacement again by its checksum, so nothing of the file is held between the header
// check and the fill. The record's width and height must be those of the file at this point; on a
// mismatch the surface is left as it was created.
void LoadBmp24(D3DTexture* t, IDirect3DSurface8* s) {
  int32_t f = Tex_OpenBmpFile(t->checksum, nullptr);
  if (f < 0) return;
  uint8_t hdr[54];
  Bmp24Header bh{};
  if (PCread(f, hdr, 54) != 54 || !ParseBmp24Sizes(hdr, &bh) || bh.width != t->width || bh.height != t->height) {
    PCclose(f);
    return;
  }
  PClseek(f, static_cast<int32_t>(bh.dataOffset), 0);
  // BMP rows are padded to four bytes: 5 pixels are 15 bytes and occupy 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(bh.width) * 3 + 3) & ~3u;
  std::vector<uint8_t> row(rowBytes);
  D3DLOCKED_RECT lr{};
  Check(s->LockRect(&lr, nullptr, 0), 410);
  const uint32_t avail = s->ImageBytes();
  const bool grey = t->flags & TEXF_GREY;
  for (int32_t r = 0; r < bh.height; ++r) {
    if (PCread(f, row.data(), static_cast<int32_t>(rowBytes)) != static_cast<int32_t>(rowBytes)) break;
    int32_t y = bh.topDown ? r : bh.height - 1 - r;
    // Skips the row and does not stop, because a bottom-up file delivers the rows furthest into
    // the surface first.
    if (static_cast<uint64_t>(y) * lr.Pitch + static_cast<uint64_t>(bh.width) * 2 > avail) continue;
    auto* dst = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch);
    for (int32_t x = 0; x < bh.width; ++x) {
      uint32_t b = row[x * 3], g = row[x * 3 + 1], red = row[x * 3 + 2];
      // Flattening comes before the magenta test, so a grey texture ends up without transparent
      // texels.
      if (grey) b = g = red = 128;
      if (IsMagenta(red, g, b)) {
        dst[x] = 0;
        t->flags &= ~TEXF_OPAQUE;
      } else {
        // Written in the fixed layout that Tex_InitPixelFormat sets. The alpha bit makes black 1,
        // which keeps it apart from 0, the transparent value.
        dst[x] = static_cast<uint16_t>((red >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | 1);
      }
    }
  }
  Check(s->UnlockRect(), 432);
  PCclose(f);
}

void LoadPvr(D3DTexture* t, IDirect3DSurface8* s) {
  int32_t f = Tex_OpenPvrFile(t->checksum, nullptr);
  if (f < 0) return;
  uint8_t hdr[44];
  PvrHeader ph{};
  if (!ParsePvrHeader(hdr, PCread(f, hdr, 44), &ph) || static_cast<int32_t>(ph.width) != t->width ||
      static_cast<int32_t>(ph.height) != t->height) {
    PCclose(f);
    return;
  }
  D3DLOCKED_RECT lr{};
  Check(s->LockRect(&lr, nullptr, 0), 450);
  uint32_t n = PvrDataBytes(ph);
  std::vector<uint8_t> data(n);
  PClseek(f, static_cast<int32_t>(ph.headerSize), 0);
  // A partial read leaves the surface untouched, and a complete one is cut to the surface's size.
  if (PCread(f, data.data(), static_cast<int32_t>(n)) == static_cast<int32_t>(n)) {
    uint32_t avail = s->ImageBytes();
    std::memcpy(lr.pBits, data.data(), n < avail ? n : avail);
  }
  Check(s->UnlockRect(), 459);
  PCclose(f);
}

int32_t OpenReplacement(uint32_t checksum, const char* name, const char* ext) {
  // Replacements are looked for when they are switched on or when InputMode is 1.
  if (!ReplacementTexturesOn && InputMode != 1) return -1;
  char path[256];
  // A named image is used only with checksum 0. The part up to the first backslash is replaced, so
  // art\logo.bmp opens NEWBMP\logo.bmp, and the extension argument is ignored.
  if (checksum == 0 && name) {
    const char* rest = std::strchr(name, '\\');
    std::snprintf(path, sizeof path, "%s\\%s", "NEWBMP", rest ? rest + 1 : name);
    return g_open(path, 0);
  }
  // The level's own folder is tried before the shared one: checksum 0x1A2B in level abc tries
  // NEWTEX\abc\00001A2B.PVR and then NEWTEX\00001A2B.PVR. The bounded length allows for a level
  // name that fills its array without a terminator.
  const int setLen = static_cast<int>(strnlen(D3DLevelName, sizeof D3DLevelName));
  if (setLen > 0) {
    std::snprintf(path, sizeof path, "%s\\%.*s\\%08X.%s", "NEWTEX", setLen, D3DLevelName, checksum, ext);
    int32_t h = g_open(path, 0);
    if (h >= 0) return h;
  }
  std::snprintf(path, sizeof path, "%s\\%08X.%s", "NEWTEX", checksum, ext);
  return g_open(path, 0);
}

void* ArrayAlloc(size_t bytes) {
  // Zero-filled, and one byte for a size of 0, since calloc may return null for that. Failure
  // aborts, so callers use the result unchecked and release it with std::free.
  void* p = std::calloc(bytes ? bytes : 1, 1);
  if (!p) {
    Debug_Printf("d3dtexpcport: out of memory\n");
    std::abort();
  }
  return p;
}

}  // namespace

// --- Record blocks.
void* Tex_AllocRecord(uint32_t size) {
  if (!GameMem_IsLive()) GameMem_Init();
  // After the game memory is replaced, the lists and the slab point into the old space. They are
  // dropped before anything is handed out.
  if (g_blockSpace != GameMem_Base()) {
    std::memset(g_freeLists, 0, sizeof g_freeLists);
    g_slab = nullptr;
    g_slabLeft = 0;
    g_blockSpace = GameMem_Base();
  }
  int c = ClassOf(size);
  uint8_t* b = nullptr;
  if (c < kClasses) {
    const uint32_t bytes = 32u << c;
    if (g_freeLists[c]) {
      b = static_cast<uint8_t*>(g_freeLists[c]);
      // Takes the block off its list by moving the head to the link stored in the block. This must
      // happen before the memset below wipes that link.
      std::memcpy(&g_freeLists[c], b + 8, sizeof(void*));
    } else if (bytes <= 4096) {
      // Blocks of up to 4096 bytes are cut from 64 KiB slabs to keep the number of carves down.
      // What remains of a slab too small for the request is abandoned.
      if (g_slabLeft < bytes) {
        g_slab = static_cast<uint8_t*>(GameMem_Carve(65536, 16));
        g_slabLeft = g_slab ? 65536 : 0;
      }
      if (g_slab) {
        b = g_slab;
        g_slab += bytes;
        g_slabLeft -= bytes;
      }
    } else {
      b = static_cast<uint8_t*>(GameMem_Carve(bytes, 16));
    }
  }
  if (!b) {
    Debug_Printf("Texture records: game memory space exhausted (%u bytes)\n", size);
    std::abort();
  }
  // Clears the whole block, so records start with null pointers and zero flags even when reused.
  // The class number goes in afterwards, as Tex_ReleaseRecord needs it to find the list.
  std::memset(b, 0, 32u << c);
  std::memcpy(b, &c, sizeof c);
  return b + kBlockHeader;
}

void Tex_ReleaseRecord(void* block) {
  if (!block) return;
  uint8_t* b = static_cast<uint8_t*>(block) - kBlockHeader;
  int c = 0;
  std::memcpy(&c, b, sizeof c);
  // A block is not put back when its class is out of range or the memory base has changed since
  // the lists were built, as that would mix two spaces.
  if (c < 0 || c >= kClasses || g_blockSpace != GameMem_Base()) return;
  std::memcpy(b + 8, &g_freeLists[c], sizeof(void*));
  g_freeLists[c] = b;
}

// Null puts PCopen back.
void Tex_SetOpenHook(TexOpenFn open) { g_open = open ? open : PCopen; }

// --- Formats and lists.
void Tex_InitPixelFormat() { TexPixelFormat = TexPixelFormatDesc{5, 5, 5, 1, 11, 6, 1, 0}; }

D3DTexture* Tex_NewRecord() {
  auto* t = static_cast<D3DTexture*>(Tex_AllocRecord(sizeof(D3DTexture)));
  // The block arrives zeroed, so next is already null and only the back link needs setting.
  t->prev = TexListLast;
  if (TexListLast) TexListLast->next = t;
  else TexListFirst = t;
  TexListLast = t;
  ++TexListCount;
  return t;
}

ClutRecord* Clut_NewRecord() {
  auto* p = static_cast<ClutRecord*>(Tex_AllocRecord(sizeof(ClutRecord)));
  p->prev = ClutListLast;
  if (ClutListLast) ClutListLast->next = p;
  else ClutListFirst = p;
  ClutListLast = p;
  ++ClutListCount;
  return p;
}

ClutRecord* Clut_Create(uint32_t identifier, uint16_t* sourceColours, uint32_t count) {
  // The source array is kept by pointer and must outlive the palette, while the converted array
  // belongs to the record. A null source leaves all converted colours at 0.
  ClutRecord* p = Clut_NewRecord();
  p->identifier = identifier;
  p->count = count;
  p->source = sourceColours;
  p->converted = static_cast<uint16_t*>(ArrayAlloc(count * sizeof(uint16_t)));
  for (uint32_t i = 0; i < count && sourceColours; ++i) p->converted[i] = ConsoleToDevice(sourceColours[i]);
  return p;
}

// Where the processor has wider vectors a copy built for them runs; the
// loop is vectorised in every optimised build, not only at -O3.
ZV_WIDE_CLONES ZV_VECTOR_LOOP
void Clut_ConvertColours(uint16_t* colours, uint32_t count) {
  // Works in place. Every nonzero colour gets the alpha bit whatever its bit 15 says, so 0x001F
  // becomes 0xF801 with the usual layout, and only 0 stays transparent.
  if (!colours) return;
  // ConsoleToDevice with the layout read once (recolouring converts whole
  // palettes); shifts by the same counts on every entry, so several at a time.
  const TexPixelFormatDesc& f = TexPixelFormat;
  const uint32_t alpha = (0x80u >> (8 - f.alphaBits)) << f.alphaShift;
  const uint32_t rd = 8 - f.redBits, gd = 8 - f.greenBits, bd = 8 - f.blueBits;
  const uint32_t rs = f.redShift, gs = f.greenShift, bs = f.blueShift;
  uint32_t i = 0;
  // A shift by 16 or more is undefined in a 16-bit lane, so an unusual layout takes the scalar
  // loop for all entries.
  if (rd < 16 && gd < 16 && bd < 16 && rs < 16 && gs < 16 && bs < 16) {
    // Sixteen entries a step in 16-bit lanes: the word keeps only the low
    // 16 bits of each shift, which the lanes keep as well.
    using V16 = uint16_t __attribute__((vector_size(32)));
    const uint16_t a16 = uint16_t(alpha);
    for (; i + 16 <= count; i += 16) {
      V16 c;
      std::memcpy(&c, colours + i, sizeof c);
      const V16 d = ((c & 0x1F) << 3 >> rd) << rs | a16 | (((c >> 5) & 0x1F) << 3 >> gd) << gs |
                    (((c >> 10) & 0x1F) << 3 >> bd) << bs;
      // The comparison gives all ones or all zeros per lane, which clears the lanes whose source
      // colour was 0 without a branch.
      const V16 out = d & (V16)(c != 0);
      std::memcpy(colours + i, &out, sizeof out);
    }
  }
  // Handles what the wide loop left: of 20 colours, 16 go above and 4 here.
  for (; i < count; ++i) {
    const uint32_t c = colours[i];
    const uint32_t d = ((c & 0x1Fu) << 3 >> rd) << rs | alpha | (((c >> 5) & 0x1Fu) << 3 >> gd) << gs |
                       (((c >> 10) & 0x1Fu) << 3 >> bd) << bs;
    colours[i] = c == 0 ? uint16_t(0) : static_cast<uint16_t>(d);
  }
}

uint16_t* Clut_GetColours(ClutRecord* palette) { return RealPalette(palette) ? palette->source : nullptr; }

ClutRecord* Tex_GetClut(D3DTexture* texture) { return texture ? texture->palette : nullptr; }

bool Clut_GetConversion(const ClutRecord* palette, uint32_t count, ClutConversion* conversion) {
  // Hands out the shift counts so that a caller can convert the colours itself and pass them to
  // Clut_UpdateConverted. On false the conversion is not written, and Clut_Update remains the way
  // to do it.
  if (!RealPalette(palette) || palette->count != count || !conversion) return false;
  // Clut_ConvertColours' layout and its test for the sixteen-bit lanes.
  const TexPixelFormatDesc& f = TexPixelFormat;
  const uint32_t alpha = (0x80u >> (8 - f.alphaBits)) << f.alphaShift;
  const uint32_t rd = 8 - f.redBits, gd = 8 - f.greenBits, bd = 8 - f.blueBits;
  const uint32_t rs = f.redShift, gs = f.greenShift, bs = f.blueShift;
  if (!(rd < 16 && gd < 16 && bd < 16 && rs < 16 && gs < 16 && bs < 16)) return false;
  *conversion = ClutConversion{uint16_t(rd), uint16_t(gd), uint16_t(bd), uint16_t(rs), uint16_t(gs), uint16_t(bs),
                               uint16_t(alpha)};
  return true;
}

void Clut_Update(ClutRecord* palette, uint16_t* newColours) {
  if (!RealPalette(palette) || !newColours) return;
  // The caller's array holds device colours afterwards, so passing it in a second time would
  // convert them twice.
  Clut_ConvertColours(newColours, palette->count);
  Clut_UpdateConverted(palette, newColours);
}

void Clut_UpdateConverted(ClutRecord* palette, uint16_t* newColours) {
  if (!RealPalette(palette) || !newColours) return;
  // The textures are refilled from the new colours first, and the palette's own array is brought
  // up to date after the loop. The array must hold as many entries as the palette's count.
  for (D3DTexture* t = TexListFirst; t; t = t->next)
    if (t->palette == palette) Tex_RebuildForClut(t, palette, newColours);
  if (palette->converted) std::memcpy(palette->converted, newColours, palette->count * sizeof(uint16_t));
}

void Tex_RebuildForClut(D3DTexture* t, ClutRecord* palette, uint16_t* converted) {
  if (!t || !RealPalette(palette)) return;
  uint16_t* own = palette->converted;
  // LoadIndexed reads its colours through the palette, so the new ones are lent to it for the
  // rebuild. The old pointer is put back at the end, because that array is the one Clut_Free
  // releases.
  palette->converted = converted;
  // Brings the size of the stored texels back into width and height for the fill.
  // Tex_CreateForPalette swaps them again when it is done.
  if (t->flags & TEXF_SWAP_SIZES) {
    std::swap(t->width, t->replWidth);
    std::swap(t->height, t->replHeight);
  }
  // The software renderer keeps a second copy only when one was made.
  if (RenderMode != 0 && (t->flags & TEXF_OWNS_PIXELS) && (t->flags & TEXF_OWNS_SECOND) && t->secondBuffer) {
    // The second buffer becomes the source of the rebuild, and its flag goes so that the same
    // memory is not counted as two buffers.
    std::free(t->pixels);
    t->pixels = t->secondBuffer;
    t->secondBuffer = nullptr;
    t->flags &= ~TEXF_OWNS_SECOND;
  }
  Tex_CreateForPalette(t, palette->identifier, 0, 0);
  palette->converted = own;
}

void Clut_Free(ClutRecord* p, int32_t freeSource) {
  // The palette must be on the list, since the count drops in any case. Textures that point to it
  // are not told, so none may use it afterwards.
  if (!RealPalette(p)) return;
  if (p->prev) p->prev->next = p->next;
  else if (ClutListFirst == p) ClutListFirst = p->next;
  if (p->next) p->next->prev = p->prev;
  else if (ClutListLast == p) ClutListLast = p->prev;
  --ClutListCount;
  std::free(p->converted);
  // A source array handed to Clut_Create belongs to its caller, so it is freed only on request.
  if (freeSource) std::free(p->source);
  Tex_ReleaseRecord(p);
}

void Clut_FreeAll() {
  while (ClutListFirst) Clut_Free(ClutListFirst, 0);
  // Source arrays are not freed here. Each call above moves the head on, which ends the loop.
  ClutListFirst = ClutListLast = nullptr;
  ClutListCount = 0;
}

// --- Texture creation.
void Tex_CreateForPalette(D3DTexture* t, uint32_t paletteId, int32_t, int32_t direct) {
  // Works in two stages: find the palette if none is set, then fill an image surface at the
  // image's own size and transfer it to level 0 of the texture. A texture that already exists is
  // refilled and keeps the size chosen the first time.
  if (!t) return;
  if (!t->palette) {
    // An unknown identifier falls back to the first palette on the list. With an empty list the
    // palette stays null and LoadIndexed fills nothing.
    ClutRecord* p = ClutListFirst;
    while (p && p->identifier != paletteId) p = p->next;
    if (!p) {
      Debug_Printf("Palette Checksum not found %x\n", paletteId);
      p = ClutListFirst;
    }
    t->palette = p;
    if (p && p->source && p->count > 0 && p->source[0] == 0) t->flags |= TEXF_COLOUR0_CLEAR;
  }
  if (t->width <= 0 || t->height <= 0 || !D3DDevice) return;
  const uint32_t w = static_cast<uint32_t>(t->width), h = static_cast<uint32_t>(t->height);
  const uint32_t format = (t->flags & TEXF_PVRTC) ? D3DFMT_PVRTC2_PPC : D3DFMT_A1R5G5B5;
  IDirect3DSurface8* image = nullptr;
  Check(D3DDevice->CreateImageSurface(w, h, format, &image), 560);
  // The PVRTC test comes first because Tex_LoadBmpByChecksum sets the BMP replacement flag on
  // those records too.
  if (t->flags & TEXF_PVRTC) LoadPvr(t, image);
  else if (t->flags & TEXF_REPLACEMENT_BMP) LoadBmp24(t, image);
  else LoadIndexed(t, image);

  if (!t->texture) {
    uint32_t tw = 0, th = 0;
    ChooseSize(w, h, true, &tw, &th);
    t->texWidth = static_cast<int16_t>(tw);
    t->texHeight = static_cast<int16_t>(th);
    Check(D3DDevice->CreateTexture(tw, th, 1, 0, format, 1, &t->texture), 575);
  }
  IDirect3DSurface8* level = nullptr;
  Check(t->texture->GetSurfaceLevel(0, &level), 578);
  // A direct copy puts the image in the top left corner unscaled, and the record then takes on the
  // texture's size. Otherwise the image is stretched over the whole texture, so the full
  // coordinate range still covers it.
  if (direct) {
    RECT r{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    POINT at{0, 0};
    Check(D3DDevice->CopyRects(image, &r, 1, level, &at), 582);
    t->width = t->texWidth;
    t->height = t->texHeight;
  } else {
    Check(Tex_LoadSurfaceFromSurface(level, image), 586);
  }
  level->Release();
  image->Release();
  // During the fill, width and height describe the file or stored texels. The swap gives the
  // record its original size back for drawing and keeps the other in replWidth and replHeight.
  if (t->flags & (TEXF_SWAP_SIZES | TEXF_REPLACEMENT_BMP)) {
    std::swap(t->width, t->replWidth);
    std::swap(t->height, t->replHeight);
  }
}

int32_t Tex_LoadSurfaceFromSurface(IDirect3DSurface8* dst, IDirect3DSurface8* src) {
  if (!dst || !src) return D3DERR_INVALIDCALL_PPC;
  D3DSURFACE_DESC sd{}, dd{};
  int32_t rc = src->GetDesc(&sd);
  if (rc != D3D_OK) return rc;
  rc = dst->GetDesc(&dd);
  if (rc != D3D_OK) return rc;
  D3DLOCKED_RECT sl{}, dl{};
  rc = src->LockRect(&sl, nullptr, D3DLOCK_READONLY);
  if (rc != D3D_OK) return rc;
  rc = dst->LockRect(&dl, nullptr, 0);
  // The source is already locked, so it has to be released before giving up.
  if (rc != D3D_OK) {
    src->UnlockRect();
    return rc;
  }
  const uint64_t sAvail = src->ImageBytes(), dAvail = dst->ImageBytes();
  const auto* sb = static_cast<const uint8_t*>(sl.pBits);
  auto* db = static_cast<uint8_t*>(dl.pBits);
  if (sd.Format == D3DFMT_PVRTC2_PPC && dd.Format == D3DFMT_PVRTC2_PPC) {
    // Compressed data cannot be scaled texel by texel, so it is copied as one run with the size
    // rule of PvrDataBytes, cut to the smaller surface. A pair of unlike formats copies nothing
    // and still returns D3D_OK.
    uint64_t n = (static_cast<uint64_t>(sd.Width < 16 ? 16 : sd.Width) * (sd.Height < 8 ? 8 : sd.Height) * 2 + 7) / 8;
    if (n > sAvail) n = sAvail;
    if (n > dAvail) n = dAvail;
    std::memcpy(db, sb, n);
  } else if (sd.Format == D3DFMT_A1R5G5B5 && dd.Format == D3DFMT_A1R5G5B5) {
    const uint32_t sw = sd.Width, sh = sd.Height, dw = dd.Width, dh = dd.Height;
    const uint64_t sp = static_cast<uint32_t>(sl.Pitch), dp = static_cast<uint32_t>(dl.Pitch);
    if (sw == dw && sh == dh) {
      for (uint32_t y = 0; y < sh; ++y) {
        if (y * sp + sw * 2ull > sAvail || y * dp + sw * 2ull > dAvail) break;
        std::memcpy(db + y * dp, sb + y * sp, sw * 2ull);
      }
    } else if (sw && sh) {
      for (uint32_t y = 0; y < dh; ++y) {
        // Nearest-texel scaling: going from 64 rows to 128, row 3 reads 3 / 128 * 64 = 1.5, hence
        // source row 1. The clamp below guards against float rounding at the far edge.
        uint32_t sy = static_cast<uint32_t>(static_cast<float>(y) / static_cast<float>(dh) * static_cast<float>(sh));
        if (sy >= sh) sy = sh - 1;
        if (y * dp + dw * 2ull > dAvail || sy * sp + sw * 2ull > sAvail) break;
        auto* drow = reinterpret_cast<uint16_t*>(db + y * dp);
        const auto* srow = reinterpret_cast<const uint16_t*>(sb + sy * sp);
        for (uint32_t x = 0; x < dw; ++x) {
          uint32_t sx = static_cast<uint32_t>(static_cast<float>(x) / static_cast<float>(dw) * static_cast<float>(sw));
          if (sx >= sw) sx = sw - 1;
          drow[x] = srow[sx];
        }
      }
    }
  }
  src->UnlockRect();
  dst->UnlockRect();
  return D3D_OK;
}

// --- Bitmaps in memory.
D3DTexture* AddToTextureTable3(const uint8_t* bitmap, D3DTexture* texture, int32_t, const char* name,
                               uint32_t size) {
  // Every refusal returns the texture as it was given, which is null when the caller passed none.
  if (!bitmap) return texture;
  if (size == 0) size = Le32(bitmap + 2);
  // The depth is read only if the bitmap reaches that far; 0 then fails the test below.
  const int32_t bpp = size >= 30 ? static_cast<int32_t>(Le16(bitmap + 28)) : 0;
  // Another depth is refused rather than read as 8 bits.
  if (size < 54 || bpp != 8) {
    ZV_ASSERT(false, "NON 8-bit, %i-bit texture in AddToTextureTable3\r\n", bpp);
    return texture;
  }
  const int32_t width = static_cast<int32_t>(Le32(bitmap + 18));
  const int32_t rawHeight = static_cast<int32_t>(Le32(bitmap + 22));
  const bool topDown = rawHeight < 0;
  // INT32_MIN cannot be negated, so it becomes 0 and is refused by the size check.
  const int32_t height = rawHeight == INT32_MIN ? 0 : (topDown ? -rawHeight : rawHeight);
  if (width <= 0 || width > kMaxImageSide || height <= 0 || height > kMaxImageSide) {
    Debug_Printf("\t\tBitmap %s has an impossible size %i x %i\r\n", name ? name : "", width, rawHeight);
    return texture;
  }

  ClutRecord* oldPalette = nullptr;
  bool hadOld = false;
  // Rebuilds an existing record in place: its buffers go, and only the grey flag and palette
  // ownership survive. A real palette is set aside, because its address must stay valid for others
  // that hold it.
  if (texture) {
    const uint32_t grey = texture->flags & TEXF_GREY;
    ReleaseOwnedBuffers(texture);
    if (RenderMode != 0 && (texture->flags & TEXF_OWNS_PIXELS)) {
      std::free(texture->pixels);
      texture->pixels = nullptr;
    }
    if (!RealPalette(texture->palette)) {
      texture->flags = TEXF_OWNS_PALETTE | grey;
      texture->palette = nullptr;
    } else {
      // The kept palette stays owned by whoever owned it before the rebuild.
      texture->flags = grey | (texture->flags & TEXF_OWNS_PALETTE);
      oldPalette = texture->palette;
      hadOld = true;
      texture->palette = nullptr;
    }
  } else {
    texture = Tex_NewRecord();
    texture->flags = TEXF_OWNS_PALETTE;
  }
  ClutRecord* pal = Clut_NewRecord();
  pal->identifier = 0xFFFFFFFFu;
  // All 256 entries exist whatever the file lists, so each 8-bit index has a colour. Unlisted ones
  // stay 0, which is transparent.
  pal->count = 256;
  pal->converted = static_cast<uint16_t*>(ArrayAlloc(256 * sizeof(uint16_t)));
  pal->source = static_cast<uint16_t*>(ArrayAlloc(256 * sizeof(uint16_t)));
  uint32_t colours = Le32(bitmap + 46);
  if (colours == 0 || colours > 256) colours = 256;
  // Limits the colours to the bytes that follow the 54 header bytes: a 154-byte bitmap has room
  // for 25.
  if (colours > (size - 54) / 4) colours = (size - 54) / 4;
  const bool grey = texture->flags & TEXF_GREY;
  for (uint32_t i = 0; i < colours; ++i) {
    const uint8_t* e = bitmap + 54 + i * 4;
    uint32_t b = e[0], g = e[1], r = e[2];
    if (grey) r = g = b = 128;
    if (IsMagenta(r, g, b)) {
      pal->source[i] = 0;
      pal->converted[i] = 0;
    } else {
      // The source form has red lowest and bit 15 set, so black is 0x8000 and does not clash with
      // the transparent 0. Pure red gives 0x801F.
      pal->source[i] = static_cast<uint16_t>((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10 | 0x8000);
      pal->converted[i] = static_cast<uint16_t>(Pack(r, g, b, 255));
    }
  }

  const int32_t stride = (width + 3) & ~3;
  auto* copy = static_cast<uint8_t*>(ArrayAlloc(static_cast<size_t>(stride) * height + 3u * height));
  const uint32_t dataOffset = Le32(bitmap + 10);
  for (int32_t y = 0; y < height; ++y) {
    const int32_t fileRow = topDown ? y : height - 1 - y;
    const uint64_t at = dataOffset + static_cast<uint64_t>(fileRow) * stride;
    // Rows beyond the end of the data stay at index 0. Later rows may still lie inside it, since a
    // bottom-up file is read from its end.
    if (at >= size) continue;
    const uint64_t n = size - at < static_cast<uint64_t>(width) ? size - at : static_cast<uint64_t>(width);
    std::memcpy(copy + static_cast<size_t>(y) * stride, bitmap + at, n);
  }
  texture->pixels = copy;
  texture->flags |= TEXF_OWNS_PIXELS;
  if (!(texture->flags & (TEXF_SWAP_SIZES | TEXF_REPLACEMENT_BMP))) {
    // The width becomes the padded row length, 8 for a 5-pixel image. LoadIndexed rounds rows only
    // to an even size, so with the true width it would step 6 bytes and shear the image.
    texture->width = static_cast<int16_t>(stride);
    texture->height = static_cast<int16_t>(height);
  }
  texture->flags |= TEXF_OPAQUE;
  texture->palette = pal;
  // The palette is already in place, so the identifier is not looked up.
  Tex_CreateForPalette(texture, 0xFFFFFFFFu, 0, 0);

  if (hadOld) {
    // The new colours move into the old palette, which then returns to the record while the
    // temporary one is freed with both its arrays. With unequal counts the old colours stay in the
    // palette, though the texture was drawn with the new ones.
    if (oldPalette->count == pal->count) {
      if (oldPalette->converted) std::memcpy(oldPalette->converted, pal->converted, pal->count * sizeof(uint16_t));
      if (oldPalette->source) std::memcpy(oldPalette->source, pal->source, pal->count * sizeof(uint16_t));
    } else {
      Debug_Printf("\t\tACK! Palette sizes do not match %s - %i != %i\r\n", name ? name : "",
                   static_cast<int>(oldPalette->count), static_cast<int>(pal->count));
    }
    texture->palette = oldPalette;
    Clut_Free(pal, 1);
  }
  return texture;
}

void Tex_LoadFromImage(D3DTexture* texture, const uint8_t* bitmap, void* owner, const char* name, int32_t kind,
                       int32_t grey, uint32_t bitmapSize) {
  // Set before loading, because AddToTextureTable3 reads the flag while converting colours. It has
  // no effect when no record is passed in.
  if (grey && texture) texture->flags |= TEXF_GREY;
  if (kind == 1) {
    texture = AddToTextureTable3(bitmap, texture, 0, name, bitmapSize);
  } else if (kind == 2) {
    if (name) Debug_Printf("\t\t4-bit BMP %s trying to be loaded!!!!\r\n", name);
    else Debug_Printf("\t\t4-bit BMP trying to be loaded!!!!\r\n");
  }
  // Runs for every kind, so the owner is linked even when nothing was loaded.
  Tex_AttachOwner(owner, texture);
}

D3DTexture* Tex_LoadBmpByChecksum(const uint8_t* data, uint32_t paletteId, void* owner, int32_t grey) {
  D3DTexture* t = Tex_NewRecord();
  if (data) {
    // The data starts with a 16-bit width and height, then the texels. They are borrowed, so the
    // buffer must last as long as the record may be rebuilt, unless Tex_KeepOwnTexels copies them.
    t->pixels = const_cast<uint8_t*>(data) + 4;
    t->width = static_cast<int16_t>(Le16(data));
    t->height = static_cast<int16_t>(Le16(data + 2));
  }
  t->checksum = owner ? Le32(static_cast<const uint8_t*>(owner) + TEX_OWNER_CHECKSUM_OFFSET) : 0;
  t->flags = grey ? 0x92 : 0x12;

  // A PVR replacement is preferred, then a BMP, then the caller's texels. The files are opened
  // here just to check their headers; the loaders open them again.
  int32_t f = Tex_OpenPvrFile(t->checksum, nullptr);
  if (f >= 0) {
    uint8_t hdr[44];
    PvrHeader ph{};
    bool fits = ParsePvrHeader(hdr, PCread(f, hdr, 44), &ph);
    PCclose(f);
    if (fits) {
      // The original size is parked in the replacement fields while width and height take the
      // file's, until the swap at the end of Tex_CreateForPalette.
      t->replWidth = t->width;
      t->replHeight = t->height;
      t->width = static_cast<int16_t>(ph.width);
      t->height = static_cast<int16_t>(ph.height);
      t->flags |= TEXF_PVRTC | TEXF_REPLACEMENT_BMP;
      // The marker is not null, so Tex_CreateForPalette skips the palette search for texels that
      // carry their own colours.
      t->palette = TEX_NO_PALETTE;
      Tex_CreateForPalette(t, paletteId, 0, 0);
      Tex_AttachOwner(owner, t);
      return t;
    }
    // Not a texture the device can take: the other replacement or the console texels instead.
    Debug_Printf("ERROR!: %08X.pvr is not a 2-bit PVRTC texture the device accepts\r\n", t->checksum);
  }
  f = Tex_OpenBmpFile(t->checksum, nullptr);
  if (f >= 0) {
    uint8_t hdr[54] = {};
    const int32_t got = PCread(f, hdr, 54);
    const int32_t bits = got >= 30 ? static_cast<int32_t>(Le16(hdr + 28)) : 0;
    Bmp24Header bh{};
    // The field at byte 30 is the compression method, and 0 means plain rows, the one form
    // LoadBmp24 reads.
    const bool is24 = got == 54 && bits == 24 && Le32(hdr + 30) == 0;
    if (!is24 || !ParseBmp24Sizes(hdr, &bh)) {
      if (!is24) Debug_Printf("ERROR!: %08X.bmp is %i-bit and not 24-bit BMP format\r\n", t->checksum, bits);
      else Debug_Printf("ERROR!: %08X.bmp has an impossible size or pixel offset\r\n", t->checksum);
      PCclose(f);
      // The record stays listed without a texture; it must not keep the
      // caller's texels, which may go before it does.
      t->pixels = nullptr;
      Tex_AttachOwner(owner, nullptr);
      return nullptr;
    }
    t->replWidth = t->width;
    t->replHeight = t->height;
    t->width = static_cast<int16_t>(bh.width);
    t->height = static_cast<int16_t>(bh.height);
    t->flags |= TEXF_REPLACEMENT_BMP;
    t->palette = TEX_NO_PALETTE;
    PCclose(f);
    Tex_CreateForPalette(t, paletteId, 0, 0);
  } else {
    Tex_CreateForPalette(t, paletteId, 0, 0);
  }
  Tex_AttachOwner(owner, t);
  return t;
}

D3DTexture* Tex_CreateFromPixels(const uint8_t* pixels, int32_t width, int32_t height, uint16_t* converted,
                                 uint32_t count, void* owner) {
  D3DTexture* t = Tex_NewRecord();
  t->pixels = const_cast<uint8_t*>(pixels);
  t->width = static_cast<int16_t>(width);
  t->height = static_cast<int16_t>(height);
  t->flags = TEXF_LOADED;
  // The palette lives on the stack and is not on the list. Its pointer must leave the record
  // before this function returns, or it would dangle. The count has to be 16 or 256 for
  // LoadIndexed to fill anything.
  ClutRecord temp{0xFFFFFFFFu, count, converted, nullptr, nullptr, nullptr};
  t->palette = &temp;
  Tex_CreateForPalette(t, 0xFFFFFFFFu, 0, 1);
  t->palette = nullptr;
  Tex_AttachOwner(owner, t);
  return t;
}

void Tex_AttachOwner(void* owner, D3DTexture* texture) {
  // Links both ways: the owner keeps a 32-bit offset and the texture a plain pointer. Passing a
  // null texture changes only the owner's side.
  if (owner) {
    uint32_t off = GameMem_Offset(texture);
    std::memcpy(static_cast<uint8_t*>(owner) + TEX_OWNER_LINK_OFFSET, &off, 4);
  }
  if (texture) texture->owner = owner;
}

D3DTexture* Tex_OwnerTexture(const void* owner) {
  if (!owner) return nullptr;
  uint32_t off = 0;
  // Reads back the offset that Tex_AttachOwner wrote; memcpy places no demand on the owner's
  // alignment.
  std::memcpy(&off, static_cast<const uint8_t*>(owner) + TEX_OWNER_LINK_OFFSET, 4);
  return GameMem_Ptr<D3DTexture>(off);
}

void Tex_KeepOwnTexels(D3DTexture* t, uint32_t bytes) {
  if (!t || !t->pixels || (t->flags & (TEXF_OWNS_PIXELS | TEXF_OWNS_SECOND))) return;
  // A replacement is refilled from its file, so the borrowed pointer is just dropped.
  if (t->flags & TEXF_REPLACEMENT_BMP) {
    t->pixels = nullptr;
    return;
  }
  // Room for the texture's rows at a byte per texel, whatever palette it is
  // later drawn with; texels past the caller's bytes read as colour 0.
  const size_t w = t->width > 0 ? static_cast<size_t>(t->width) : 0;
  const size_t h = t->height > 0 ? static_cast<size_t>(t->height) : 0;
  // A 5 x 4 texture with 12 bytes of 4-bit texels gets ((5 + 1) & ~1) * 4 = 24 bytes, enough for
  // LoadIndexed to read it at 8 bits as well.
  const size_t room = std::max<size_t>(bytes, ((w + 1) & ~size_t{1}) * h);
  auto* copy = static_cast<uint8_t*>(std::calloc(room ? room : 1, 1));
  if (!copy) {
    // Without a copy the texels are given up, as the caller's buffer may vanish; LoadIndexed then
    // leaves the surface alone.
    t->pixels = nullptr;
    return;
  }
  std::memcpy(copy, t->pixels, bytes);
  t->pixels = copy;
  t->flags |= TEXF_OWNS_PIXELS;
}

int32_t Tex_CountUsedColours(D3DTexture* t) {
  if (!t || !t->texture || !RealPalette(t->palette) || !t->palette->converted ||
      t->texture->format != D3DFMT_A1R5G5B5)
    return 0;
  std::vector<uint8_t> inverse(65536, 0);
  const uint32_t n = t->palette->count < 256 ? t->palette->count : 256;
  // Maps a device colour back to its index. When entries 3 and 7 share a colour the later one wins
  // and the pair counts once, and a texel whose colour is not in the palette counts as index 0.
  for (uint32_t i = 0; i < n; ++i) inverse[t->palette->converted[i]] = static_cast<uint8_t>(i);
  D3DLOCKED_RECT lr{};
  Check(t->texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), 790);
  bool used[256] = {};
  const uint64_t avail = t->texture->LevelBytes(0);
  const uint32_t w = t->texture->width, h = t->texture->height;
  for (uint32_t y = 0; y < h; ++y) {
    if (y * static_cast<uint64_t>(lr.Pitch) + w * 2ull > avail) break;
    const auto* row = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
    for (uint32_t x = 0; x < w; ++x) used[inverse[row[x]]] = true;
  }
  Check(t->texture->UnlockRect(0), 800);
  int32_t count = 0;
  for (bool u : used) count += u;
  return count;
}

int32_t Tex_CreateTiles(D3DTexture* t, D3DTexture** tilesOut, RECT** rectsOut) {
  if (tilesOut) *tilesOut = nullptr;
  if (rectsOut) *rectsOut = nullptr;
  // From here on the record is consumed on every path, so callers must drop their pointer. It must
  // not be on the texture list, because it is released without being unlinked.
  if (!t) return 0;
  D3DSURFACE_DESC desc{};
  if (!t->texture || !D3DDevice) {
    ReleaseOwnedBuffers(t);
    Tex_ReleaseRecord(t);
    return 0;
  }
  Check(t->texture->GetLevelDesc(0, &desc), 815);
  const uint32_t W = desc.Width, H = desc.Height;
  // The texture fits, so one tile takes over the device texture, buffers and flags by plain copy.
  // Only the old record block is released, as freeing its contents would pull them from under the
  // tile.
  if (W <= MaxWidth() && H <= MaxHeight()) {
    auto* tile = static_cast<D3DTexture*>(Tex_AllocRecord(sizeof(D3DTexture)));
    *tile = *t;
    tile->next = tile->prev = nullptr;
    auto* rect = static_cast<RECT*>(ArrayAlloc(sizeof(RECT)));
    *rect = RECT{0, 0, t->width, t->height};
    Tex_ReleaseRecord(t);
    if (tilesOut) *tilesOut = tile;
    if (rectsOut) *rectsOut = rect;
    return 1;
  }
  if (RenderMode != 0) ReleaseOwnedBuffers(t);
  IDirect3DSurface8* image = nullptr;
  Check(D3DDevice->CreateImageSurface(W, H, D3DFMT_A1R5G5B5, &image), 832);
  IDirect3DSurface8* level = nullptr;
  Check(t->texture->GetSurfaceLevel(0, &level), 834);
  // The texels move to an image surface, from which the pieces are cut, and the oversized texture
  // is released before the tiles are made.
  Check(Tex_LoadSurfaceFromSurface(image, level), 835);
  level->Release();
  t->texture->Release();
  t->texture = nullptr;
  // Rounds up: 640 x 480 with a limit of 256 gives 3 columns and 2 rows, so 6 tiles. A limit of 0
  // gives none.
  const uint32_t cols = MaxWidth() ? (W + MaxWidth() - 1) / MaxWidth() : 0;
  const uint32_t rows = MaxHeight() ? (H + MaxHeight() - 1) / MaxHeight() : 0;
  int32_t count = 0;
  if (cols && rows) {
    count = static_cast<int32_t>(cols * rows);
    auto* tiles = static_cast<D3DTexture*>(Tex_AllocRecord(sizeof(D3DTexture) * cols * rows));
    auto* rects = static_cast<RECT*>(ArrayAlloc(sizeof(RECT) * cols * rows));
    for (uint32_t i = 0; i < cols; ++i) {
      for (uint32_t j = 0; j < rows; ++j) {
        // Tiles run down each column in turn: with 2 rows, column 2 row 1 is index 5. The
        // rectangles use the same index.
        D3DTexture& tile = tiles[i * rows + j];
        RECT& r = rects[i * rows + j];
        // The tiles do not own the buffers or the palette; those are freed once with the original
        // record below.
        tile.flags = t->flags & ~(TEXF_OWNS_PIXELS | TEXF_OWNS_PALETTE | TEXF_OWNS_SECOND);
        tile.width = t->width;
        tile.height = t->height;
        r.left = static_cast<int32_t>(i * MaxWidth());
        r.top = static_cast<int32_t>(j * MaxHeight());
        // The last column is cut at the image's edge: 512 + 256 is more than 640, so it ends at
        // 640.
        r.right = static_cast<int32_t>(r.left + MaxWidth() < W ? r.left + MaxWidth() : W);
        r.bottom = static_cast<int32_t>(r.top + MaxHeight() < H ? r.top + MaxHeight() : H);
        uint32_t tw = 0, th = 0;
        ChooseSize(static_cast<uint32_t>(r.right - r.left), static_cast<uint32_t>(r.bottom - r.top), false, &tw, &th);
        tile.texWidth = static_cast<int16_t>(tw);
        tile.texHeight = static_cast<int16_t>(th);
        Check(D3DDevice->CreateTexture(tw, th, 1, 0, D3DFMT_A1R5G5B5, 1, &tile.texture), 862);
        IDirect3DSurface8* dst = nullptr;
        Check(tile.texture->GetSurfaceLevel(0, &dst), 864);
        POINT at{0, 0};
        Check(D3DDevice->CopyRects(image, &r, 1, dst, &at), 866);
        dst->Release();
      }
    }
    if (tilesOut) *tilesOut = tiles;
    else Tex_ReleaseRecord(tiles);
    if (rectsOut) *rectsOut = rects;
    else std::free(rects);
  }
  // The record's own buffers go with it: the tiles hold copies of the texels.
  ReleaseOwnedBuffers(t);
  if ((t->flags & TEXF_OWNS_PALETTE) && RealPalette(t->palette)) Clut_Free(t->palette, 1);
  Tex_ReleaseRecord(t);
  image->Release();
  return count;
}

// --- Freeing.
void Tex_FreeRecord(D3DTexture* t) {
  if (!t) return;
  if (t->texture) {
    t->texture->Release();
    t->texture = nullptr;
    // Unbinds the texture from the device, which may still have a hold on it.
    if (D3DDevice) Check(D3DDevice->SetTexture(0, nullptr), 893);
  }
  // Clears the owner's link so it cannot lead to a freed record. During shutdown the owner's
  // memory is left alone.
  if (!HostShuttingDown) Tex_AttachOwner(t->owner, nullptr);
  // Has to come before the block is released, since a freed block can be handed out again and its
  // neighbours would still point to it.
  UnlinkTexture(t);
  // Only buffers the record owns are released: a console texture's pixels
  // belong to its model file in every render mode.
  ReleaseOwnedBuffers(t);
  if ((t->flags & TEXF_OWNS_PALETTE) && RealPalette(t->palette)) Clut_Free(t->palette, 1);
  Tex_ReleaseRecord(t);
}

void Tex_Free(D3DTexture* t) {
  if (!t) {
    ZV_ASSERT(false, "Attempt to free NULL D3DTexture");
    return;
  }
  Tex_FreeRecord(t);
}

// Freeing a record unlinks it, so the head moves on and the loop ends.
void Tex_FreeAll() {
  while (TexListFirst) Tex_FreeRecord(TexListFirst);
  TexListLast = nullptr;
  TexListCount = 0;
}

void Tex_FreeEverything() {
  // Textures go first, as freeing one may free the palette it owns. In the reverse order that
  // palette would already be gone.
  Tex_FreeAll();
  Clut_FreeAll();
}

void Tex_Nothing() {}

int32_t Tex_OpenPvrFile(uint32_t checksum, const char* name) { return OpenReplacement(checksum, name, "PVR"); }
int32_t Tex_OpenBmpFile(uint32_t checksum, const char* name) { return OpenReplacement(checksum, name, "BMP"); }
