// BMP files as the game's bitmaps and replacement textures use them:
// 4-bit and 8-bit with a palette, 16-bit (X1R5G5B5) and 24-bit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

struct BmpImage {
  int32_t width = 0, height = 0;
  int32_t bits = 8;                // 4, 8, 16 or 24
  std::vector<uint32_t> palette;   // 0x00RRGGBB, 4- and 8-bit images
  std::vector<uint8_t> indices;    // width x height, top row first (4- and 8-bit)
  std::vector<uint32_t> rgb;       // width x height 0x00RRGGBB, top row first (16- and 24-bit)
  bool topDown = false;            // rows stored top row first (negative height)
  uint32_t gap = 0;                // extra bytes between the palette and the pixel data
  uint32_t usedColours = 0;        // the header's used-colour count (0: all)
};

std::vector<uint8_t> Bmp_Encode(const BmpImage& image);
bool BmpWriter_WriteFile(const std::string& path, const BmpImage& image);
// Text in the demo font's capitals (small letters drawn as capitals), `zoom`
// pixels a cell, centred on (cx, cy): the glyphs' ink in palette index `ink`,
// their shadow in `shadow`.
void BmpWriter_Stamp(BmpImage& im, const std::string& text, int32_t cx, int32_t cy, int32_t zoom, uint8_t ink,
                     uint8_t shadow);
// The width BmpWriter_Stamp gives a text of the tool's font at zoom 1.
int32_t BmpWriter_StampWidth(const std::string& text);

// The demo bitmaps: the title background "data\q7bgd0.bmp" (512 x 240, 8-bit),
// the tick mark "data\q7_scrib.bmp" (8-bit, magenta transparent), a 24-bit
// picture "data\q7bgd24.bmp" and a 4-bit panel "data\q7pad4.bmp".
BmpImage BmpWriter_DemoTitle();
bool BmpWriter_WriteDemo(const DemoContext& ctx);
