/*
 * Turns bitmaps into device textures and draws images and flat rectangles as packets in the
 * current ordering table. Bitmap bytes, from a file or from memory, are checked by Image_CheckBmp,
 * and an 8-bit one becomes a texture left in PendingImageTexture; SlicedImage2::Upload then
 * attaches that texture to the image. The pending pointer is shared, so an image must take its
 * texture before another is loaded. Drawing works in a virtual screen of 512 x 240, scaled to
 * device pixels as packets are filled, and draws nothing when no packet can be had. Other
 * functions replace model textures by checksum and unpack 8-bit bitmaps into plain pixels.
 */
#include "game/engine/image.h"
#include "pc/platform/bytes.h"

#include <cstring>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/palette.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "pc/debug.h"
#include "pc/fixedPoly.h"
#include "pc/fixmath.h"
#include "pc/matrix.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"
#include "pc/wingl.h"

// Hands a texture from Image_GetBmpPalette to SlicedImage2::Upload, which attaches it and clears
// the pointer.
D3DTexture* PendingImageTexture = nullptr;
// The entry for the next Screen_Add packet. It counts down from 4095, so later packets land nearer
// the front of the table.
int32_t ScreenDepthIndex = 4095;

namespace {


void Put8(uint8_t* p, uint32_t at, uint32_t v) { p[at] = static_cast<uint8_t>(v); }
// Writes the low byte first and byte by byte, so the packet offset needs no alignment and the
// layout does not depend on the host.
void Put16(uint8_t* p, uint32_t at, int32_t v) {
  const uint16_t u = static_cast<uint16_t>(v);
  p[at] = static_cast<uint8_t>(u);
  p[at + 1] = static_cast<uint8_t>(u >> 8);
}
void Put32(uint8_t* p, uint32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutFloat(uint8_t* p, uint32_t at, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  Put32(p, at, bits);
}

// Virtual screen (512 x 240) to device pixels.
int32_t ScaleX(int32_t x) { return static_cast<int32_t>((static_cast<int64_t>(ScreenWidth) * x) >> 9); }
// On a 480-line screen y 120 becomes 240. The product is formed in 64 bits so it cannot overflow.
// The division rounds negative values toward zero, while the shift in ScaleX rounds them down.
int32_t ScaleY(int32_t y) { return static_cast<int32_t>(static_cast<int64_t>(ScreenHeight) * y / 240); }

OTEntry* CurrentTable() { return pDoubleBuffer ? pDoubleBuffer->orderingTable : nullptr; }

// The back layer is the table's far end, whatever its length.
int32_t LastEntry() { return OTLength > 0 ? OTLength - 1 : 0; }

// A packet of `size` bytes linked at entry k of the current table; null when
// the primitive area is full or there is no table.
uint8_t* NewPacket(uint32_t size) {
  if (!CurrentTable() || OTLength <= 0) return nullptr;
  return static_cast<uint8_t*>(DB_AllocPrim(size));
}
// The packet must come from a successful NewPacket, which has also checked that there is a table,
// and k must be an entry of that table.
void LinkPacket(uint8_t* packet, int32_t k) { FixedPoly_AddPrim(&CurrentTable()[k], packet); }

// How far the anchor lies from the left or top edge: nothing for 0, half for 1, the full size
// otherwise. A size of 33 gives 0, 16 or 33.
int32_t AnchorOffset(uint8_t anchor, int32_t size) {
  if (anchor == 0) return 0;
  if (anchor == 1) return size >> 1;
  return size;
}

// Draws a one-colour rectangle. Both edges are scaled on their own rather than adding a scaled
// width, so neighbours share an edge: at 640 pixels wide, 0..10 ends at 12 and 10..20 starts at
// 12.
void FlatRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b, uint8_t code,
              int32_t entry, float depth) {
  uint8_t* p = NewPacket(PRIMSIZE_F4);
  if (!p) return;
  const int16_t sx = static_cast<int16_t>(x), sy = static_cast<int16_t>(y);
  const int16_t sx1 = static_cast<int16_t>(x + w), sy1 = static_cast<int16_t>(y + h);
  const int32_t x0 = ScaleX(sx), x1 = ScaleX(sx1), y0 = ScaleY(sy), y1 = ScaleY(sy1);
  Put8(p, 4, static_cast<uint32_t>(r));
  Put8(p, 5, static_cast<uint32_t>(g));
  Put8(p, 6, static_cast<uint32_t>(b));
  Put8(p, 7, code);
  // Corner order is top left, top right, bottom left, bottom right, not the order around the edge.
  Put16(p, 8, x0);
  Put16(p, 10, y0);
  Put16(p, 12, x1);
  Put16(p, 14, y0);
  Put16(p, 16, x0);
  Put16(p, 18, y1);
  Put16(p, 20, x1);
  Put16(p, 22, y1);
  PutFloat(p, 24, depth);
  LinkPacket(p, entry);
}

// Fills a textured quad packet for an image from four virtual-screen corners.
void FillTexturedQuad(uint8_t* p, const SlicedImage2* image, const int32_t (*corner)[2]) {
  uint8_t code = PRIM_FT4;
  // Bit 2 of the code asks for semi-transparency; bit 1 asks for the texels as they are, without
  // the image's colour.
  if (image->mSemiTrans) code |= 2;
  if (image->mModulate == 0) code |= 1;
  Put8(p, 4, image->mRed);
  Put8(p, 5, image->mGreen);
  Put8(p, 6, image->mBlue);
  Put8(p, 7, code);
  // Texture coordinates name the last texel, not one past it. A side of 256 gives 255, the largest
  // value a byte holds.
  const int32_t u1 = image->mWidth - 1, v1 = image->mHeight - 1;
  const int32_t uv[4][2] = {{0, 0}, {u1, 0}, {0, v1}, {u1, v1}};
  static const uint32_t kXY[4] = {8, 16, 24, 32};
  for (int i = 0; i < 4; ++i) {
    Put16(p, kXY[i], ScaleX(corner[i][0]));
    Put16(p, kXY[i] + 2, ScaleY(corner[i][1]));
    Put8(p, kXY[i] + 4, static_cast<uint32_t>(uv[i][0]));
    Put8(p, kXY[i] + 5, static_cast<uint32_t>(uv[i][1]));
  }
  Put16(p, 14, image->mClut);
  // The semi-transparency mode goes into bits 5 and 6 and the depth into bits 7 and 8. The depth
  // is stored the other way round from mDepthCode: 0 for 4 bits, 1 for 8 bits, 2 for 16 bits.
  Put16(p, 22, (image->mSemiMode & 3) << 5 | ((2 - image->mDepthCode) & 3) << 7);
  Put16(p, 30, 0);
  Put16(p, 38, 0);
  PutFloat(p, 40, -1.0f);
  // The packet refers to the image's texture link and not to the texture itself.
  Put32(p, 44, GameMem_Offset(&image->mTexLink));
}

// Byte texel coordinates reach only 256 texels: a larger image is drawn as
// one device polygon whose texture coordinates are 16.16 fractions.
constexpr int32_t IMAGE_MAX_BYTE_TEXELS = 256;
constexpr uint32_t PRIMSIZE_IMAGE_DXPOLY = PRIMSIZE_DXPOLY_HEADER + 4 * sizeof(FixedTLVertex);

// One side over the limit is enough. An image of exactly 256 x 256 still goes out as an ordinary
// quad.
bool NeedsDevicePolygon(const SlicedImage2* image) {
  return image->mWidth > IMAGE_MAX_BYTE_TEXELS || image->mHeight > IMAGE_MAX_BYTE_TEXELS;
}

// The last texel used, as a 16.16 fraction of the record's last texel. 300 texels in a record of
// 300 give 0x10000, and in a record of 512 they give 299 * 65536 / 511 = 38346. A record of one
// texel would divide by zero, so it gets 1.0.
int32_t TexelFraction(int32_t texels, int32_t recordSize) {
  if (recordSize <= 1) return 0x10000;
  return static_cast<int32_t>((static_cast<int64_t>(texels - 1) << 16) / (recordSize - 1));
}

// Builds the packet for a large image: a header with flags, texture link and vertex count, then
// four complete vertices. The corners arrive in the same order as for FillTexturedQuad and are put
// into fan order here.
void FillDevicePolygon(uint8_t* p, const SlicedImage2* image, const int32_t (*corner)[2]) {
  // Clears the packet from byte 4 on; the first word is left alone, as in the other packets filled
  // here.
  std::memset(p + 4, 0, PRIMSIZE_IMAGE_DXPOLY - 4);
  Put8(p, 7, PRIM_DXPOLY);
  uint32_t flags = DXPOLY_NOFOG;
  if (image->mSemiTrans) flags |= DXPOLY_SEMITRANS | static_cast<uint32_t>(image->mSemiMode & 3) << 7;
  Put32(p, 8, flags);
  Put32(p, 16, GameMem_Offset(&image->mTexLink));
  Put32(p, 20, 4);
  // Raw texels are modulated by white; 128 is the unchanged colour otherwise.
  auto channel = [&](uint8_t c) -> uint32_t { return image->mModulate ? (c >= 128 ? 255u : c * 2u) : 255u; };
  // With modulation on, a channel of 64 becomes 128, and 128 or more becomes 255. Red ends up in
  // the highest of the three bytes.
  const uint32_t colour = channel(image->mRed) << 16 | channel(image->mGreen) << 8 | channel(image->mBlue);
  const D3DTexture* t = image->Texture();
  // Without a texture the image's own size stands in for the record's, so the fraction comes to
  // 1.0.
  const int32_t u1 = TexelFraction(image->mWidth, t ? t->width : image->mWidth);
  const int32_t v1 = TexelFraction(image->mHeight, t ? t->height : image->mHeight);
  // Fan order: top left, top right, bottom right, bottom left.
  static const int kOrder[4] = {0, 1, 3, 2};
  const int32_t uv[4][2] = {{0, 0}, {u1, 0}, {0, v1}, {u1, v1}};
  for (int i = 0; i < 4; ++i) {
    const int c = kOrder[i];
    FixedTLVertex v{};
    // Device pixels carry 12 fraction bits here, and the w of 0x1000 is 1.0 in the same format.
    v.x = ScaleX(corner[c][0]) << 12;
    v.y = ScaleY(corner[c][1]) << 12;
    v.z = 0;
    v.w = 0x1000;
    v.colour = colour;
    v.u = uv[c][0];
    v.v = uv[c][1];
    std::memcpy(p + PRIMSIZE_DXPOLY_HEADER + i * sizeof(FixedTLVertex), &v, sizeof v);
  }
}

// Any depth other than 4 or 16 counts as 8 bits, including the 0 that a failed load leaves behind.
uint8_t DepthCodeOf(int32_t bitsPerPixel) {
  if (bitsPerPixel == 4) return IMAGE_DEPTH_4;
  if (bitsPerPixel == 16) return IMAGE_DEPTH_16;
  return IMAGE_DEPTH_8;
}

// A size of 0 means the caller does not know it; the header's own field is used then.
uint32_t SizeOrField(const uint8_t* bmp, uint32_t size) { return size ? size : Le32(bmp + BMP_FILE_SIZE); }

}  // namespace

// ---- Checking a bitmap ------------------------------------------------------

bool Image_CheckBmp(const uint8_t* bmp, uint32_t size, const char* name) {
  const char* n = name ? name : "";
  if (!bmp) return false;
  // With no size given, the header's field becomes the bound for the checks below, so the buffer
  // must at least hold the header.
  if (size == 0) size = Le32(bmp + BMP_FILE_SIZE);
  // This has to come before the fields are read: a shorter buffer does not contain them.
  if (size < BMP_PALETTE) {
    Debug_Printf("\nBMP %s too short (%u bytes)", n, size);
    return false;
  }
  const int32_t width = static_cast<int32_t>(Le32(bmp + BMP_WIDTH));
  const int32_t height = static_cast<int32_t>(Le32(bmp + BMP_HEIGHT));
  const uint32_t bpp = Le16(bmp + BMP_BITS_PER_PIXEL);
  const uint32_t compression = Le32(bmp + BMP_COMPRESSION);
  if (Le32(bmp + BMP_INFO_SIZE) < 40 || compression != 0) {
    Debug_Printf("\nBMP %s has an unknown header or compression %u", n, compression);
    return false;
  }
  // Negative heights, which mark bitmaps stored top row first, are refused too; the code that
  // reads rows expects the bottom row first.
  if (width <= 0 || height <= 0 || width > IMAGE_MAX_DIMENSION || height > IMAGE_MAX_DIMENSION) {
    Debug_Printf("\nBMP %s has an impossible size %d x %d", n, width, height);
    return false;
  }
  if (bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24) {
    Debug_Printf("\nBMP %s has an impossible depth %u", n, bpp);
    return false;
  }
  uint64_t colours = 0;
  if (bpp <= 8) {
    colours = Le32(bmp + BMP_COLOURS_USED);
    // Zero in the header means a full palette: 16 colours at 4 bits, 256 at 8 bits. Deeper bitmaps
    // keep a count of 0 and need no palette.
    if (colours == 0) colours = 1u << bpp;
    if (colours > (1u << bpp)) {
      Debug_Printf("\nBMP %s claims %llu colours", n, static_cast<unsigned long long>(colours));
      return false;
    }
  }
  const uint64_t paletteEnd = BMP_PALETTE + colours * 4;
  // Rows are padded to whole 32-bit words: 5 pixels of 8 bits are 40 bits, which take 8 bytes.
  const uint64_t stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
  const uint64_t pixelOffset = Le32(bmp + BMP_PIXEL_OFFSET);
  // The sums are 64-bit, so a huge offset in the header cannot wrap round and pass as a small one.
  if (paletteEnd > size || pixelOffset < BMP_PALETTE || pixelOffset + stride * height > size) {
    Debug_Printf("\nBMP %s palette or pixels lie outside its %u bytes", n, size);
    return false;
  }
  return true;
}

// ---- Image ----------------------------------------------------------------

Image::Image() = default;
Image::~Image() = default;
void Image::Nothing() {}

// ---- SlicedImage2 -----------------------------------------------------------

SlicedImage2::SlicedImage2() = default;

SlicedImage2::SlicedImage2(SlicedFromDataTag, uint8_t* pixels, int32_t width, int32_t height, int32_t sliceWidth,
                           int32_t sliceHeight, int32_t bitsPerPixel, uint16_t clut) {
  Init(pixels, width, height, sliceWidth, sliceHeight, bitsPerPixel, clut);
}

// The caller owns the new image. The image takes over pixels, which its destructor hands to
// Mem_Free, so they must be a block of that heap or null.
SlicedImage2* SlicedImage2::SlicedImage2FromData(uint8_t* pixels, int32_t width, int32_t height,
                                                 int32_t sliceWidth, int32_t sliceHeight, int32_t bitsPerPixel,
                                                 uint16_t clut) {
  return new SlicedImage2(SlicedFromDataTag{}, pixels, width, height, sliceWidth, sliceHeight, bitsPerPixel, clut);
}

SlicedImage2::~SlicedImage2() {
  Tex_Free(Texture());
  if (mKeep) Image_EmptyHookOnDestroy(this);
  if (mCreated) Image_EmptyHookOnCreate(this);
  Mem_Free(mPixels);
  mPixels = nullptr;
}

// The texture is looked up through the link on each call and not kept as a pointer, so callers see
// the one attached now.
D3DTexture* SlicedImage2::Texture() const { return Tex_OwnerTexture(&mTexLink); }

// Shared by the constructors: stores the sizes and the depth code, then takes the pending texture.
// A texture for this image must therefore be pending before the call.
void SlicedImage2::Init(uint8_t* pixels, int32_t width, int32_t height, int32_t sliceWidth, int32_t sliceHeight,
                        int32_t bitsPerPixel, uint16_t clut) {
  mPixels = pixels;
  mWidth = static_cast<int16_t>(width);
  mHeight = static_cast<int16_t>(height);
  mSliceWidth = static_cast<uint16_t>(sliceWidth);
  mSliceHeight = static_cast<uint16_t>(sliceHeight);
  mDepthCode = DepthCodeOf(bitsPerPixel);
  mClut = clut;
  ZV_ASSERT(bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16, "Unsupported bpp value");
  ZV_ASSERT(width > 0 && width < 640, "Unlikely width value %d", width);
  ZV_ASSERT(height > 0 && height < 480, "Unlikely height value %d", height);
  ZV_ASSERT(sliceWidth >= 0 && sliceWidth < 640, "Unlikely slice_width value %d", sliceWidth);
  ZV_ASSERT(sliceHeight >= 0 && sliceHeight < 480, "Unlikely slice_height value %d", sliceHeight);
  ZV_ASSERT(bitsPerPixel != 8 || (sliceWidth & 1) == 0, "8 bit slicedimage must have even width");
  // A slice size of 0 means no particular size was asked for and becomes 255.
  if (mSliceWidth == 0) mSliceWidth = 255;
  if (mSliceHeight == 0) mSliceHeight = 255;
  // The qualified call keeps to this class's Upload. Sprite2::Upload expects a whole bitmap with
  // headers, and what is passed here is pixels.
  SlicedImage2::Upload(pixels);
}

// Attaches the pending texture; the data and size arguments are not used. The old texture is freed
// first, so a call with nothing pending leaves the image without one.
void SlicedImage2::Upload(const uint8_t* data, uint32_t size) {
  (void)data;
  (void)size;
  mWork[0] = mWork[1] = 0;
  mCreated = 0;
  if (D3DTexture* old = Texture()) Tex_Free(old);
  if (!PendingImageTexture) {
    ZV_ASSERT(false, "No D3D Texture Loaded!!!");
    return;
  }
  Tex_AttachOwner(&mTexLink, PendingImageTexture);
  // Cleared so that a later image cannot attach the same texture.
  PendingImageTexture = nullptr;
}

// A scale of 4096 is full size: a width of 64 at 2048 gives 32.
int32_t SlicedImage2::GetScaledWidth() const { return mWidth * mScale >> 12; }
int32_t SlicedImage2::GetScaledHeight() const { return mHeight * mScale >> 12; }
// Reverses DepthCodeOf: code 2 is 4 bits, 1 is 8 bits, 0 is 16 bits.
int32_t SlicedImage2::GetBitsPerPixel() const { return 4 << (2 - mDepthCode); }
uint16_t SlicedImage2::GetClutWord() const { return mClut; }

uint16_t* SlicedImage2::GetPaletteColours() { return Clut_GetColours(Tex_GetClut(Texture())); }

void SlicedImage2::SetPaletteColours(uint16_t* colours) {
  ClutRecord* palette = Tex_GetClut(Texture());
  // An image without a texture has no palette to change.
  if (!palette || palette == TEX_NO_PALETTE || !colours) return;
  Clut_Update(palette, colours);
}

// Draws the image with its anchor at x, y, through a byte-coordinate quad or, for large images, a
// device polygon. It goes to the front entry, or to the last one for the back layer.
void SlicedImage2::Draw(int32_t x, int32_t y, int32_t backLayer) {
  const int32_t ax = AnchorOffset(mHAnchor, mWidth), ay = AnchorOffset(mVAnchor, mHeight);
  // The anchor offset is scaled along with the image: a centred width of 64 at scale 2048 moves
  // the left edge by 16, not 32.
  const int32_t left = x - (mScale * ax >> 12), top = y - (mScale * ay >> 12);
  // Kept for CheckStylusHit. It is stored before the packet is allocated, so the hit area follows
  // the image even in a frame where the packet area is full.
  mLastLeft = left;
  mLastTop = top;
  const bool large = NeedsDevicePolygon(this);
  uint8_t* p = NewPacket(large ? PRIMSIZE_IMAGE_DXPOLY : PRIMSIZE_FT4);
  if (!p) return;
  const int32_t w = GetScaledWidth(), h = GetScaledHeight();
  const int32_t corner[4][2] = {{left, top}, {left + w, top}, {left, top + h}, {left + w, top + h}};
  if (large) FillDevicePolygon(p, this, corner);
  else FillTexturedQuad(p, this, corner);
  LinkPacket(p, backLayer ? LastEntry() : 0);
}

// Tests the stylus against the place of the last SlicedImage2::Draw, so that must have run first.
// The right and bottom edges count as inside. The result is 1 while the stylus is over the image;
// the button is injected only on a tap.
int32_t SlicedImage2::CheckStylusHit() {
  const int32_t x = Stylus.mX, y = Stylus.mY;
  const bool hit = mLastLeft <= x && x <= mLastLeft + GetScaledWidth() && mLastTop <= y &&
                   y <= mLastTop + GetScaledHeight();
  if (!hit) return 0;
  if (Stylus.mTap && mStylusButton != 0) Input_InjectPadButton(mStylusButton);
  return 1;
}

// ---- Sprite2 ----------------------------------------------------------------

Sprite2::Sprite2(const char* fileName, int32_t keep, int32_t sliceWidth, int32_t sliceHeight) {
  uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0, bpp = 0;
  uint16_t clut = 0;
  // A failed load leaves the pointer null and the numbers 0. Init still runs on them, and the
  // image ends up 0 x 0 with no texture of its own from this load.
  Image_LoadBmp(fileName, &pixels, &width, &height, &clut, &bpp);
  Init(pixels, width, height, sliceWidth, sliceHeight, bpp, clut);
  FinishLoad(keep);
}

Sprite2::Sprite2(SpriteFromMemoryTag, const uint8_t* bmp, int32_t keep, int32_t sliceWidth, int32_t sliceHeight,
                 uint32_t size) {
  uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0, bpp = 0;
  uint16_t clut = 0;
  // The check has to come first, because the readers below take the header fields without testing
  // them. Null or refused bytes leave the same empty values as a failed file load.
  if (bmp && Image_CheckBmp(bmp, size, "memory image")) {
    bpp = Image_GetBmpDepth(bmp);
    if (bpp == 4) Image_GetBmpInfo(bmp, &pixels, &width, &height, &clut);
    else Image_GetBmpPalette(bmp, &pixels, &width, &height, &clut, "memory image", SizeOrField(bmp, size));
  }
  Init(pixels, width, height, sliceWidth, sliceHeight, bpp, clut);
  FinishLoad(keep);
}

Sprite2::Sprite2(SpriteFromVramTag, int32_t, int32_t, int32_t, int32_t) {
  ZV_ASSERT(false, "\t\t\tUSING VRAM Based sprite!!!!!!!!!!!");
}

void Sprite2::FinishLoad(int32_t keep) {
  if (keep) Image_EmptyHookKeep(this);
  if (mDepthCode == IMAGE_DEPTH_4) (void)Pal_Return0A();
  else (void)Pal_Return0B();
  Image_EmptyHookAfterLoad(this);
}

// The bitmap is read during the call and the caller owns the returned sprite; delete it to release
// the texture.
Sprite2* Sprite2::Sprite2FromMemory(const uint8_t* bmp, int32_t keep, int32_t sliceWidth, int32_t sliceHeight,
                                    uint32_t size) {
  return new Sprite2(SpriteFromMemoryTag{}, bmp, keep, sliceWidth, sliceHeight, size);
}

Sprite2* Sprite2::Sprite2FromVram(int32_t a, int32_t b, int32_t c, int32_t d) {
  return new Sprite2(SpriteFromVramTag{}, a, b, c, d);
}

Sprite2::~Sprite2() = default;

// Replaces the texture with that of another bitmap, which should have the same size as the image.
// The reader is chosen by the image's own depth and not by the bitmap's.
void Sprite2::Upload(const uint8_t* bmp, uint32_t size) {
  uint8_t* pixels = nullptr;
  // Starting from the current size lets a refused bitmap pass the two size checks below, so only a
  // real mismatch is reported.
  int32_t width = mWidth, height = mHeight;
  uint16_t clut = mClut;
  // A bitmap that does not hold together uploads nothing new.
  if (bmp && Image_CheckBmp(bmp, size, "upload")) {
    if (mDepthCode == IMAGE_DEPTH_8) {
      Image_GetBmpPalette(bmp, &pixels, &width, &height, &clut, "upload", SizeOrField(bmp, size));
    } else if (mDepthCode == IMAGE_DEPTH_4) {
      Image_GetBmpInfo(bmp, &pixels, &width, &height, &clut);
    }
  }
  ZV_ASSERT(width == mWidth, "data width %d does not match image width %d", width, mWidth);
  ZV_ASSERT(height == mHeight, "data height %d does not match image height %d", height, mHeight);
  mClut = clut;
  // This runs for a refused bitmap too, and the base class then frees the old texture without
  // attaching a new one.
  SlicedImage2::Upload(pixels);
}

void Sprite2::ReleaseTexture() { Tex_Nothing(); }

// ---- RotateSprite -------------------------------------------------------------

RotateSprite::RotateSprite(const char* fileName, int32_t keep, int32_t sliceWidth, int32_t sliceHeight)
    : Sprite2(fileName, keep, sliceWidth, sliceHeight) {}

RotateSprite::RotateSprite(SpriteFromMemoryTag tag, const uint8_t* bmp, int32_t keep, int32_t sliceWidth,
                           int32_t sliceHeight, uint32_t size)
    : Sprite2(tag, bmp, keep, sliceWidth, sliceHeight, size) {}

RotateSprite::RotateSprite(SpriteFromVramTag tag, int32_t a, int32_t b, int32_t c, int32_t d)
    : Sprite2(tag, a, b, c, d) {}

RotateSprite* RotateSprite::RotateSpriteFromMemory(const uint8_t* bmp, int32_t keep, int32_t sliceWidth,
                                                   int32_t sliceHeight, uint32_t size) {
  return new RotateSprite(SpriteFromMemoryTag{}, bmp, keep, sliceWidth, sliceHeight, size);
}

RotateSprite* RotateSprite::RotateSpriteFromVram(int32_t a, int32_t b, int32_t c, int32_t d) {
  return new RotateSprite(SpriteFromVramTag{}, a, b, c, d);
}

RotateSprite::~RotateSprite() = default;

// Draws the image turned about its anchor, always at the front entry. A full turn is 4096 and the
// angle must lie in 0 .. 4095. The third argument is an angle here, not the back layer flag of
// SlicedImage2::Draw, and the position is not recorded for CheckStylusHit.
void RotateSprite::Draw(int32_t x, int32_t y, int32_t angle) {
  ZV_ASSERT(angle >= 0 && angle < 4096, "illegal rotation value");
  // Factor for the vertical parts of the turn, with 4096 as 1.0; 2560 shrinks them to 0.625.
  const int32_t aspect = mAspect == 0 ? 4096 : 2560;
  const int32_t c = Math_CosFixed(angle), s = Math_SinFixed(angle), k = mScale;
  // xe is the screen step for one texel along the width, and ye the step for one along the height,
  // both with 12 fraction bits. At full scale and an aspect of 4096, angle 0 gives xe (4096, 0)
  // and ye (0, 4096). Angle 1024 gives xe (0, -4096), so the width runs up the screen.
  const int32_t xeX = c * k >> 12, xeY = ((-aspect * s) >> 12) * k >> 12;
  const int32_t yeX = s * k >> 12, yeY = ((aspect * c) >> 12) * k >> 12;
  const int32_t ax = AnchorOffset(mHAnchor, mWidth), ay = AnchorOffset(mVAnchor, mHeight);
  // The top left corner, found by stepping back from the anchor. It keeps its 12 fraction bits in
  // 64 bits, so the four corners below are rounded once, at the end.
  const int64_t ox = static_cast<int64_t>(x) * 4096 - static_cast<int64_t>(xeX) * ax - static_cast<int64_t>(yeX) * ay;
  const int64_t oy = static_cast<int64_t>(y) * 4096 - static_cast<int64_t>(xeY) * ax - static_cast<int64_t>(yeY) * ay;
  const bool large = NeedsDevicePolygon(this);
  uint8_t* p = NewPacket(large ? PRIMSIZE_IMAGE_DXPOLY : PRIMSIZE_FT4);
  if (!p) return;
  const int64_t w = mWidth, h = mHeight;
  const int32_t corner[4][2] = {
      {static_cast<int32_t>(ox >> 12), static_cast<int32_t>(oy >> 12)},
      {static_cast<int32_t>((ox + w * xeX) >> 12), static_cast<int32_t>((oy + w * xeY) >> 12)},
      {static_cast<int32_t>((ox + h * yeX) >> 12), static_cast<int32_t>((oy + h * yeY) >> 12)},
      {static_cast<int32_t>((ox + w * xeX + h * yeX) >> 12), static_cast<int32_t>((oy + w * xeY + h * yeY) >> 12)},
  };
  if (large) FillDevicePolygon(p, this, corner);
  else FillTexturedQuad(p, this, corner);
  LinkPacket(p, 0);
}

// ---- Loading ------------------------------------------------------------------

int32_t Image_GetBmpDepth(const uint8_t* bmp) {
  // Reads the field without a bounds check, so the bytes should have passed Image_CheckBmp. That
  // check also lets 16 and 24 bits through, which are reported here.
  const int32_t bpp = static_cast<int32_t>(Le16(bmp + BMP_BITS_PER_PIXEL));
  ZV_ASSERT(bpp == 4 || bpp == 8, "Unrecognized color depth %d", bpp);
  return bpp;
}

// Delivers the size alone: pixels is set to null and clut to 0, and no texture is made.
int32_t Image_GetBmpInfo(const uint8_t* bmp, uint8_t** pixels, int32_t* width, int32_t* height, uint16_t* clut) {
  *pixels = nullptr;
  *width = static_cast<int16_t>(Le16(bmp + BMP_WIDTH));
  *height = static_cast<int16_t>(Le16(bmp + BMP_HEIGHT));
  *clut = 0;
  return 1;
}

// Besides the size, this makes the texture and leaves it in PendingImageTexture. The next
// SlicedImage2::Upload takes it, so no other bitmap may be loaded in between.
int32_t Image_GetBmpPalette(const uint8_t* bmp, uint8_t** pixels, int32_t* width, int32_t* height, uint16_t* clut,
                            const char* name, uint32_t size) {
  Image_GetBmpInfo(bmp, pixels, width, height, clut);
  PendingImageTexture = AddToTextureTable3(bmp, nullptr, 0, name, size);
  return 1;
}

// Reads a bitmap file into a temporary block, checks it and passes it to the reader for its depth.
// It returns 0 on failure and leaves the outputs as they were, so callers must set them
// beforehand.
int32_t Image_LoadBmp(const char* fileName, uint8_t** pixels, int32_t* width, int32_t* height, uint16_t* clut,
                      int32_t* bitsPerPixel) {
  const int32_t size = FileIO_Open(fileName);
  if (size <= 0) {
    Debug_Printf("\nFile %s not found", fileName);
    return 0;
  }
  // Anything shorter than the headers cannot be a bitmap: refused.
  if (size < static_cast<int32_t>(BMP_PALETTE)) {
    ZV_ASSERT(false, "screwy BMP file size");
    FileIO_Close();
    return 0;
  }
  auto* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(size), 1, 1));
  if (!image) {
    Debug_Printf("\nNot enough memory to load %s", fileName);
    FileIO_Close();
    return 0;
  }
  FileIO_Load(image);
  FileIO_Sync();
  // FileIO_Sync returns after a failed read as well, so the failure mark is tested before the
  // bytes are looked at.
  if (FileIO_LoadFailed() || !Image_CheckBmp(image, static_cast<uint32_t>(size), fileName)) {
    Mem_Free(image);
    return 0;
  }
  const int32_t bpp = Image_GetBmpDepth(image);
  *bitsPerPixel = bpp;
  if (bpp == 4) {
    Image_GetBmpInfo(image, pixels, width, height, clut);
  } else if (bpp == 8) {
    Image_GetBmpPalette(image, pixels, width, height, clut, fileName, static_cast<uint32_t>(size));
  } else {
    ZV_ASSERT(false, "Image %s has bpp of %i", fileName, bpp);
  }
  // The file's bytes are needed only while the header is read and the texture is made; no output
  // points into them.
  Mem_Free(image);
  return 1;
}

// ---- Screen primitives ----------------------------------------------------------

void Image_DrawRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b) {
  FlatRect(x, y, w, h, r, g, b, PRIM_F4, 0, -1.0f);
}

void Image_DrawTransparentRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b) {
  FlatRect(x, y, w, h, r, g, b, PRIM_F4 | 2, 0, -1.0f);
}

void Image_SetDrawArea(int32_t x, int32_t y, int32_t w, int32_t h, int32_t backLayer) {
  uint8_t* p = NewPacket(PRIMSIZE_DRAWAREA);
  if (!p) return;
  // The rectangle is passed on without scaling to device pixels, unlike the drawing calls. The
  // buffer's own offset is added to y.
  const int16_t rect[4] = {static_cast<int16_t>(x), static_cast<int16_t>(y + pDoubleBuffer->drawAreaYOffset),
                           static_cast<int16_t>(w), static_cast<int16_t>(h)};
  Prim_SetDrawArea(p, rect);
  PutFloat(p, 16, -1.0f);
  LinkPacket(p, backLayer ? LastEntry() : 0);
}

// ---- Model textures by checksum ---------------------------------------------------

void Image_LoadBmpTexture(uint32_t checksum, const uint8_t* bmp, const char* name, uint32_t size) {
  if (!bmp) {
    ZV_ASSERT(false, "No data buffer");
    return;
  }
  // Replaces the picture of a texture that is already known by its checksum; an unknown checksum
  // is logged and creates nothing.
  TextureRecord* record = Spool_FindTexture(checksum);
  if (!record) {
    Debug_Printf("Could not find texture %x\n", checksum);
    return;
  }
  if (!Image_CheckBmp(bmp, size, name)) return;
  // Grey needs both conditions: the cheat is on and level textures are being loaded.
  const int32_t grey = (Career_GetCheat(13) && LevelTextureLoad) ? 1 : 0;
  D3DTexture* texture = Tex_OwnerTexture(record);
  // Bitmaps of 16 or 24 bits pass the check above but match neither branch, so the texture stays
  // unchanged.
  const int32_t bpp = static_cast<int32_t>(Le16(bmp + BMP_BITS_PER_PIXEL));
  if (bpp == 8) {
    Tex_LoadFromImage(texture, bmp, record, name, 1, grey, SizeOrField(bmp, size));
  } else if (bpp == 4) {
    Debug_Printf("\t\tLoading 4-bit BMP %s. This will fail....\r\n", name ? name : "");
    Tex_LoadFromImage(texture, bmp, record, name, 2, grey, SizeOrField(bmp, size));
  }
}

// Returns the texture record, not the device texture, or null when the checksum is unknown.
void* Image_FindTexture(uint32_t checksum) {
  TextureRecord* record = Spool_FindTexture(checksum);
  if (!record) Debug_Printf("Could not find texture %x\n", checksum);
  return record;
}

// ---- Loaders nothing calls ----------------------------------------------------------

int32_t ValidateBMPDimensions(const uint8_t* bmp, int32_t halfWidth, int32_t height, const char* name) {
  if (!name) name = "unknown texture";
  const int32_t bpp = static_cast<int32_t>(Le16(bmp + BMP_BITS_PER_PIXEL));
  const int32_t w = static_cast<int32_t>(Le32(bmp + BMP_WIDTH));
  const int32_t h = static_cast<int32_t>(Le32(bmp + BMP_HEIGHT));
  ZV_ASSERT(bpp == 8, "Non-8 bit texture in ValidateBMPDimensions %x", static_cast<uint32_t>(bpp));
  ZV_ASSERT(w == 2 * halfWidth, "Bad W in %s (%d instead of %d)", name, w, 2 * halfWidth);
  ZV_ASSERT(h == height, "Bad H in %s (%d instead of %d)", name, h, height);
  // The expected width comes in as half the pixel count: a halfWidth of 64 asks for a bitmap 128
  // wide.
  return bpp == 8 && w == 2 * halfWidth && h == height;
}

void Image_DecrementTextureUsage(int32_t region) {
  if (region < 0 || region >= MAXPSXS) {
    ZV_ASSERT(false, "Bad Region number %d in DecrementTextureUsage", region);
    return;
  }
  const SpoolRegion& r = SpoolRegions[region];
  if (r.name[0] == 0) {
    ZV_ASSERT(false, "Region %d has null filename", region);
    return;
  }
  if (r.state == SPOOL_STATE_LOADING) {
    ZV_ASSERT(false, "Region %d (%s) not usable\n  Maybe SpoolSync Missing? ", region, r.name);
    return;
  }
  // The number of models is stored in the word just before the table's first entry. A region
  // without a table counts as 0.
  const int32_t models = r.modelTable ? static_cast<int32_t>(reinterpret_cast<const uint32_t*>(r.modelTable)[-1]) : 0;
  ZV_ASSERT(models >= 0 && models < 10000, "Illegal NumModels (%d) in Decrement Texture Usage", models);
}

// Unpacks an 8-bit bitmap into a new block with the top row first and rows padded to 4 bytes. The
// caller owns the block. On failure the result is 0 and pixels is null.
int32_t Bmp8_ToTexture(const uint8_t* bmp, uint32_t size, uint8_t** pixels, int32_t* stride, int32_t* height,
                       uint16_t* clut) {
  *pixels = nullptr;
  const int32_t bpp = static_cast<int32_t>(Le16(bmp + BMP_BITS_PER_PIXEL));
  if (bpp != 8) {
    Debug_Printf("\nNot 8 bits per pixel, is %d bits per pixel", bpp);
    return 0;
  }
  if (!Image_CheckBmp(bmp, size, "8-bit texture")) return 0;
  uint32_t colours = Le32(bmp + BMP_COLOURS_USED);
  if (colours == 0) colours = 256;
  uint16_t table[256] = {};
  uint8_t keyIndex = 0;
  bool keyFound = false;
  for (uint32_t i = 0; i < colours; ++i) {
    const uint8_t* e = bmp + BMP_PALETTE + 4 * i;
    const uint32_t b = e[0], g = e[1], r = e[2];
    // Keeps the top 5 bits of each channel, with red lowest. The file stores blue, green, red, so
    // the bytes 0, 0, 255 give 31.
    table[i] = static_cast<uint16_t>((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10);
    // The first palette entry with the key colour is used to fill the row padding; without one the
    // padding is index 0.
    if (!keyFound && table[i] == PAL_KEY_COLOUR) {
      keyIndex = static_cast<uint8_t>(i);
      keyFound = true;
    }
  }
  const int32_t slot = Pal_Alloc256();
  *clut = slot < 0 ? 0 : static_cast<uint16_t>(slot);
  const int32_t w = static_cast<int32_t>(Le32(bmp + BMP_WIDTH));
  const int32_t h = static_cast<int32_t>(Le32(bmp + BMP_HEIGHT));
  // A width of 5 gives rows of 8 bytes, the same padding the file uses.
  const int32_t fileStride = (w + 3) & ~3;
  auto* out = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(fileStride * h), 1, 1));
  const uint8_t* rows = bmp + Le32(bmp + BMP_PIXEL_OFFSET);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* dst = out + y * fileStride;
    // The file holds the bottom row first, so output row 0 comes from file row h - 1. The file's
    // padding is not copied, and the key index is written in its place.
    std::memcpy(dst, rows + (h - 1 - y) * fileStride, static_cast<size_t>(w));
    std::memset(dst + w, keyIndex, static_cast<size_t>(fileStride - w));
  }
  *pixels = out;
  *stride = fileStride;
  *height = h;
  return 1;
}

int32_t Bmp8_Load(const char* fileName, uint8_t** pixels, int32_t* stride, int32_t* height, uint16_t* clut) {
  *pixels = nullptr;
  int32_t size = 0;
  auto* image = static_cast<uint8_t*>(FileIO_OpenLoad(fileName, 1, &size));
  if (!image) return 0;
  // A file shorter than the headers is turned away here, because Bmp8_ToTexture reads the depth
  // field before it checks the size.
  const int32_t result = size >= static_cast<int32_t>(BMP_PALETTE)
                             ? Bmp8_ToTexture(image, static_cast<uint32_t>(size), pixels, stride, height, clut)
                             : 0;
  // The pixels were written to a block of their own, so the file can go whatever the result.
  Mem_Free(image);
  return result;
}

void Bmp8_ToImageA(const uint8_t*) {}
void Bmp8_ToImageB(const uint8_t*) {}
void Bmp8_Free(uint8_t*) {}

// ---- Font test primitives ------------------------------------------------------------

void Screen_ResetPrimitives() { ScreenDepthIndex = 4095; }

void Screen_AddFlatRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b) {
  // An index outside the table draws nothing and stays as it is; Screen_ResetPrimitives sets it
  // back to 4095.
  if (ScreenDepthIndex < 0 || ScreenDepthIndex >= OTLength) return;
  FlatRect(x, y, w, h, r, g, b, PRIM_F4, ScreenDepthIndex, -1.0f);
  // Moves on even when no packet could be had, unlike Screen_AddDrawArea, which keeps its entry in
  // that case.
  --ScreenDepthIndex;
}

void Screen_AddDrawArea(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (ScreenDepthIndex < 0 || ScreenDepthIndex >= OTLength) return;
  uint8_t* p = NewPacket(PRIMSIZE_DRAWAREA);
  if (!p) return;
  // Here y is used as given, without the buffer offset that Image_SetDrawArea adds.
  const int16_t rect[4] = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                           static_cast<int16_t>(h)};
  Prim_SetDrawArea(p, rect);
  PutFloat(p, 16, -1.0f);
  LinkPacket(p, ScreenDepthIndex);
  --ScreenDepthIndex;
}

void Screen_AddSpriteQuad(int32_t x, int32_t y, int32_t w, int32_t h) {
  uint8_t local[PRIMSIZE_FT4] = {};
  Put8(local, 7, PRIM_FT4);
  Put16(local, 8, ScaleX(x));
  Put16(local, 10, ScaleY(y));
  Put16(local, 32, ScaleX(x + w));
  Put16(local, 34, ScaleY(y + h));
}

// ---- Hooks ----------------------------------------------------------------------------

void Image_EmptyHookOnCreate(void*) {}
void Image_EmptyHookKeep(void*) {}
void Image_EmptyHookOnDestroy(void*) {}
void Image_EmptyHookAfterLoad(void*) {}
