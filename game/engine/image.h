// Images and sprites: bitmaps loaded from BMP files into device textures and
// drawn as one textured quad scaled from the 512 x 240 virtual screen, plain
// and translucent screen rectangles, draw areas, and bitmaps loaded into a
// model file's texture by checksum.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"
#include "pc/d3dtexpcport.h"

// BMP header offsets (little-endian).
enum : uint32_t {
  BMP_FILE_SIZE = 2,
  BMP_PIXEL_OFFSET = 10,
  BMP_INFO_SIZE = 14,
  BMP_WIDTH = 18,
  BMP_HEIGHT = 22,
  BMP_BITS_PER_PIXEL = 28,
  BMP_COMPRESSION = 30,
  BMP_COLOURS_USED = 46,
  BMP_PALETTE = 54,
};

// Depth codes of an image: texels of 4, 8 or 16 bits.
enum : uint8_t { IMAGE_DEPTH_16 = 0, IMAGE_DEPTH_8 = 1, IMAGE_DEPTH_4 = 2 };

// The texture the latest 8-bit bitmap load made; the next upload takes it.
extern D3DTexture* PendingImageTexture;

// Sizes the image reader accepts; anything else is refused.
constexpr int32_t IMAGE_MAX_DIMENSION = 4096;

// True when the bitmap's header, palette and pixel rows all lie inside its
// `size` bytes (size 0: the image's own file-size field). Reports why not.
bool Image_CheckBmp(const uint8_t* bmp, uint32_t size, const char* name);

class Image : public CClass {
 public:
  Image();
  ~Image() override;
  virtual void Nothing();

  uint8_t mSemiTrans = 0;  // draw with the translucent code
  uint8_t mModulate = 0;   // non-zero multiplies the texels by the colour
  uint8_t mSemiMode = 0;   // semi-transparency mode 0..3
  uint8_t mRed = 128, mGreen = 128, mBlue = 128;
  uint8_t mHAnchor = 0, mVAnchor = 0;  // 0 left/top, 1 centre, else right/bottom
  int32_t mScale = 4096;
};

struct SlicedFromDataTag {};

class SlicedImage2 : public Image {
 public:
  SlicedImage2();
  // An image over a texture the caller has made and left pending (fonts).
  SlicedImage2(SlicedFromDataTag, uint8_t* pixels, int32_t width, int32_t height, int32_t sliceWidth,
               int32_t sliceHeight, int32_t bitsPerPixel, uint16_t clut);
  static SlicedImage2* SlicedImage2FromData(uint8_t* pixels, int32_t width, int32_t height, int32_t sliceWidth,
                                            int32_t sliceHeight, int32_t bitsPerPixel, uint16_t clut);
  ~SlicedImage2() override;

  // Slot 2: takes the pending texture. `size` bounds a bitmap argument.
  virtual void Upload(const uint8_t* data, uint32_t size = 0);
  // Slot 3: (x, y, back layer) here; (x, y, angle) for a rotated sprite.
  virtual void Draw(int32_t x, int32_t y, int32_t arg);
  // Slot 4: the stylus hit test over the last drawn rectangle.
  virtual int32_t CheckStylusHit();

  void Init(uint8_t* pixels, int32_t width, int32_t height, int32_t sliceWidth, int32_t sliceHeight,
            int32_t bitsPerPixel, uint16_t clut);
  int32_t GetScaledWidth() const;
  int32_t GetScaledHeight() const;
  int32_t GetBitsPerPixel() const;
  uint16_t GetClutWord() const;
  uint16_t* GetPaletteColours();
  void SetPaletteColours(uint16_t* colours);
  D3DTexture* Texture() const;

  TexLinkRecord mTexLink = {};  // the texture owner; word 5 links the D3DTexture
  uint8_t* mPixels = nullptr;   // arena block, freed with the image
  int16_t mWidth = 0, mHeight = 0;
  int32_t mLastLeft = 0, mLastTop = 0;
  uint16_t mStylusButton = 0;  // pad button a tap injects, 0 for none
  uint16_t mSliceWidth = 0, mSliceHeight = 0;
  uint16_t mWork[2] = {0, 0};
  uint8_t mCreated = 0, mKeep = 0;
  uint8_t mDepthCode = IMAGE_DEPTH_8;
  uint16_t mClut = 0;
};

struct SpriteFromMemoryTag {};
struct SpriteFromVramTag {};

class Sprite2 : public SlicedImage2 {
 public:
  Sprite2(const char* fileName, int32_t keep, int32_t sliceWidth, int32_t sliceHeight);
  // From a BMP image the caller keeps; `size` is its byte count (0: the
  // image's own file-size field).
  Sprite2(SpriteFromMemoryTag, const uint8_t* bmp, int32_t keep, int32_t sliceWidth, int32_t sliceHeight,
          uint32_t size = 0);
  Sprite2(SpriteFromVramTag, int32_t a, int32_t b, int32_t c, int32_t d);
  static Sprite2* Sprite2FromMemory(const uint8_t* bmp, int32_t keep, int32_t sliceWidth, int32_t sliceHeight,
                                    uint32_t size = 0);
  static Sprite2* Sprite2FromVram(int32_t a, int32_t b, int32_t c, int32_t d);
  ~Sprite2() override;

  // Slot 2: a BMP image of the image's own size.
  void Upload(const uint8_t* bmp, uint32_t size = 0) override;
  void ReleaseTexture();

 private:
  void FinishLoad(int32_t keep);
};

class RotateSprite : public Sprite2 {
 public:
  RotateSprite(const char* fileName, int32_t keep, int32_t sliceWidth, int32_t sliceHeight);
  RotateSprite(SpriteFromMemoryTag, const uint8_t* bmp, int32_t keep, int32_t sliceWidth, int32_t sliceHeight,
               uint32_t size = 0);
  RotateSprite(SpriteFromVramTag, int32_t a, int32_t b, int32_t c, int32_t d);
  static RotateSprite* RotateSpriteFromMemory(const uint8_t* bmp, int32_t keep, int32_t sliceWidth,
                                              int32_t sliceHeight, uint32_t size = 0);
  static RotateSprite* RotateSpriteFromVram(int32_t a, int32_t b, int32_t c, int32_t d);
  ~RotateSprite() override;

  // Slot 3: (x, y, angle in 4096 steps to a turn); always the front layer.
  void Draw(int32_t x, int32_t y, int32_t angle) override;

  uint8_t mAspect = 1;  // 1 squeezes the height to 0.625
};

// Loading. Returns 1 loaded, 0 not (missing or refused file).
int32_t Image_LoadBmp(const char* fileName, uint8_t** pixels, int32_t* width, int32_t* height, uint16_t* clut,
                      int32_t* bitsPerPixel);
int32_t Image_GetBmpDepth(const uint8_t* bmp);
int32_t Image_GetBmpInfo(const uint8_t* bmp, uint8_t** pixels, int32_t* width, int32_t* height, uint16_t* clut);
int32_t Image_GetBmpPalette(const uint8_t* bmp, uint8_t** pixels, int32_t* width, int32_t* height, uint16_t* clut,
                            const char* name, uint32_t size = 0);

// Screen primitives in virtual-screen units.
void Image_DrawRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b);
void Image_DrawTransparentRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b);
void Image_SetDrawArea(int32_t x, int32_t y, int32_t w, int32_t h, int32_t backLayer);

// Model textures by checksum. `size` bounds the bitmap (0: its own field).
void Image_LoadBmpTexture(uint32_t checksum, const uint8_t* bmp, const char* name, uint32_t size = 0);
void* Image_FindTexture(uint32_t checksum);

// Loaders nothing calls.
int32_t ValidateBMPDimensions(const uint8_t* bmp, int32_t halfWidth, int32_t height, const char* name = nullptr);
void Image_DecrementTextureUsage(int32_t region);
int32_t Bmp8_Load(const char* fileName, uint8_t** pixels, int32_t* stride, int32_t* height, uint16_t* clut);
int32_t Bmp8_ToTexture(const uint8_t* bmp, uint32_t size, uint8_t** pixels, int32_t* stride, int32_t* height,
                       uint16_t* clut);
void Bmp8_ToImageA(const uint8_t* bmp);
void Bmp8_ToImageB(const uint8_t* bmp);
void Bmp8_Free(uint8_t* pixels);

// The font test loop's primitives.
extern int32_t ScreenDepthIndex;
void Screen_ResetPrimitives();
void Screen_AddFlatRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b);
void Screen_AddDrawArea(int32_t x, int32_t y, int32_t w, int32_t h);
void Screen_AddSpriteQuad(int32_t x, int32_t y, int32_t w, int32_t h);

// Hooks that do nothing.
void Image_EmptyHookOnCreate(void* image);
void Image_EmptyHookKeep(void* image);
void Image_EmptyHookOnDestroy(void* image);
void Image_EmptyHookAfterLoad(void* image);
