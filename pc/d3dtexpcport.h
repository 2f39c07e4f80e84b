// Texture and palette manager: console indexed textures, 8-bit and 24-bit
// bitmaps and replacement textures become 5551 or PVRTC device textures.
// Palettes are tracked so that a colour change rebuilds every texture that
// uses it; images larger than the device allows are split into tiles.
#pragma once
#include <cstdint>

#include "pc/device/d3d.h"

// One palette: console colours and their device conversions.
struct ClutRecord {
  uint32_t identifier;  // the palette's checksum; 0xFFFFFFFF for a bitmap's own palette
  uint32_t count;       // 16 or 256
  uint16_t* converted;  // owned: device colours
  uint16_t* source;     // console colours (owned only for bitmap palettes)
  ClutRecord* next;
  ClutRecord* prev;
};

// One device texture and the game image it comes from. Records live in the
// game memory space, so that a game record can link to one in 32 bits.
struct D3DTexture {
  IDirect3DTexture8* texture;
  void* owner;
  uint8_t* pixels;
  uint32_t checksum;
  uint8_t* secondBuffer;  // owned when TEXF_OWNS_SECOND is set
  uint32_t flags;
  int16_t width, height;
  int16_t texWidth, texHeight;
  int16_t replWidth, replHeight;
  ClutRecord* palette;
  D3DTexture* next;
  D3DTexture* prev;
};

enum : uint32_t {
  TEXF_OWNS_PIXELS = 0x1,
  TEXF_LOADED = 0x2,
  TEXF_SWAP_SIZES = 0x4,
  TEXF_REPLACEMENT_BMP = 0x8,
  TEXF_OPAQUE = 0x10,
  TEXF_OWNS_PALETTE = 0x20,
  TEXF_BY_NAME = 0x40,
  TEXF_GREY = 0x80,
  TEXF_COLOUR0_CLEAR = 0x100,
  TEXF_OWNS_SECOND = 0x200,
  TEXF_PVRTC = 0x400,
};

// A replacement texture has no palette; this marker equals no record.
inline ClutRecord* const TEX_NO_PALETTE = reinterpret_cast<ClutRecord*>(uintptr_t{1});

// A texture owner is any game record whose sixth 32-bit word holds the game
// memory offset of its D3DTexture; a model file's texture record keeps its
// checksum in the seventh.
constexpr uint32_t TEX_OWNER_LINK_OFFSET = 20;
constexpr uint32_t TEX_OWNER_CHECKSUM_OFFSET = 24;
struct TexLinkRecord {
  uint32_t words[7];
};

// The device's colour layout.
struct TexPixelFormatDesc {
  uint32_t redBits, greenBits, blueBits, alphaBits;
  uint32_t redShift, greenShift, blueShift, alphaShift;
};
extern TexPixelFormatDesc TexPixelFormat;

extern D3DTexture* TexListFirst;
extern D3DTexture* TexListLast;
extern int32_t TexListCount;
extern ClutRecord* ClutListFirst;
extern ClutRecord* ClutListLast;
extern int32_t ClutListCount;

void Tex_InitPixelFormat();
D3DTexture* Tex_NewRecord();
ClutRecord* Clut_NewRecord();
ClutRecord* Clut_Create(uint32_t identifier, uint16_t* sourceColours, uint32_t count);
void Clut_ConvertColours(uint16_t* colours, uint32_t count);
uint16_t* Clut_GetColours(ClutRecord* palette);
ClutRecord* Tex_GetClut(D3DTexture* texture);
void Clut_Update(ClutRecord* palette, uint16_t* newColours);
// Clut_ConvertColours' sixteen-bit way for a producer of whole palettes that
// converts its words itself: the channels' drops and places and the alpha
// bits. Given only for a real palette of `count` colours whose format takes
// every colour that way.
struct ClutConversion {
  uint16_t redDrop, greenDrop, blueDrop, redShift, greenShift, blueShift, alpha;
};
bool Clut_GetConversion(const ClutRecord* palette, uint32_t count, ClutConversion* conversion);
// Clut_Update for colours already converted.
void Clut_UpdateConverted(ClutRecord* palette, uint16_t* converted);
void Tex_RebuildForClut(D3DTexture* texture, ClutRecord* palette, uint16_t* converted);
void Clut_Free(ClutRecord* palette, int32_t freeSource);
void Clut_FreeAll();
void Tex_CreateForPalette(D3DTexture* texture, uint32_t paletteId, int32_t ignored, int32_t direct);

// bitmapSize bounds every read of the image; 0 takes the image's own file
// size field (callers that loaded the file should pass the byte count).
D3DTexture* AddToTextureTable3(const uint8_t* bitmap, D3DTexture* texture, int32_t ignored, const char* name,
                               uint32_t bitmapSize = 0);
void Tex_LoadFromImage(D3DTexture* texture, const uint8_t* bitmap, void* owner, const char* name, int32_t kind,
                       int32_t grey, uint32_t bitmapSize = 0);
// textureData: s16 width, s16 height, then the indexed texels.
D3DTexture* Tex_LoadBmpByChecksum(const uint8_t* textureData, uint32_t paletteId, void* owner, int32_t grey);
D3DTexture* Tex_CreateFromPixels(const uint8_t* pixels, int32_t width, int32_t height, uint16_t* converted,
                                 uint32_t count, void* owner);
void Tex_AttachOwner(void* owner, D3DTexture* texture);
// The D3DTexture an owner links to, or null.
D3DTexture* Tex_OwnerTexture(const void* owner);
// A console texture made over texels it does not own takes a host copy of
// their `bytes` bytes, so that a later rebuild never reads the caller's
// memory; a replacement texture, which never reads them, lets them go.
void Tex_KeepOwnTexels(D3DTexture* texture, uint32_t bytes);
int32_t Tex_CountUsedColours(D3DTexture* texture);
int32_t Tex_CreateTiles(D3DTexture* texture, D3DTexture** tilesOut, RECT** rectanglesOut);
void Tex_Free(D3DTexture* texture);
void Tex_FreeRecord(D3DTexture* texture);
void Tex_FreeAll();
void Tex_FreeEverything();
void Tex_Nothing();
int32_t Tex_LoadSurfaceFromSurface(IDirect3DSurface8* destination, IDirect3DSurface8* source);
int32_t Tex_OpenPvrFile(uint32_t checksum, const char* name);
int32_t Tex_OpenBmpFile(uint32_t checksum, const char* name);

// Zero-filled blocks in the game memory space for records that game records
// link to (texture records, tile arrays, owner records); never null.
void* Tex_AllocRecord(uint32_t size);
void Tex_ReleaseRecord(void* block);

// Test seam: the opener replacement lookups go through (PCopen by default).
using TexOpenFn = int32_t (*)(const char* path, int32_t mode);
void Tex_SetOpenHook(TexOpenFn open);
