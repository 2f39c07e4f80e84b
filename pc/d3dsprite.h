// Large sprites: a bitmap turned into device textures once, split into tiles
// the device accepts, and drawn each frame as one device polygon per tile.
#pragma once
#include <cstdint>

#include "pc/d3dtexpcport.h"
#include "pc/fixedPoly.h"

constexpr int32_t D3DSPRITE_DEPTH_FULLSCREEN = 41;
constexpr int32_t D3DSPRITE_DEPTH_NORMAL = 3686;
constexpr uint32_t D3DSPRITE_PACKET_BYTES = 192;

class D3DSprite {
 public:
  // bitmap: a whole BMP file image in the game's heap arena (released here
  // with the hardware renderer); bitmapSize 0 takes the arena block's size.
  D3DSprite(uint8_t* bitmap, const char* name, int32_t fullScreen, uint32_t bitmapSize = 0);
  ~D3DSprite();
  D3DSprite(const D3DSprite&) = delete;
  D3DSprite& operator=(const D3DSprite&) = delete;

  // One 0xB8 polygon per tile at (x, y) on the 512 x 240 virtual screen.
  void Draw(OTEntry* orderingTable, int32_t x, int32_t y);
  void CopyPixels(uint16_t* destination, int32_t pitchBytes);

  D3DTexture* record = nullptr;
  D3DTexture* tiles = nullptr;
  RECT* rectangles = nullptr;
  int32_t tileCount = 0;
  TexLinkRecord* owners = nullptr;
  int32_t depth = 0;
  uint16_t* softwarePixels = nullptr;
};

extern D3DSprite* CurrentFullScreenSprite;
