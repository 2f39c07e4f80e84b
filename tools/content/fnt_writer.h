// Bitmap fonts ".fnt": a glyph count, one record per glyph (stride in 16-bit
// units, height, ascent, width), 16 console colours, then each glyph's 4-bit
// pixels, rows padded to 4 pixels and blocks to a whole 32-bit word. The
// demo fonts are our own pixel glyphs; the HUD bitmaps come with them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

struct FntGlyph {
  int32_t width = 0, height = 0, ascent = 0;
  std::vector<uint8_t> pixels;  // width x height palette indices 0..15, top row first
};

struct FntFont {
  std::vector<FntGlyph> glyphs;
  uint16_t palette[16] = {};  // console colours: 5 bits each of red, green, blue from the low bit
};

std::vector<uint8_t> Fnt_Encode(const FntFont& font);
bool FntWriter_WriteFile(const std::string& path, const FntFont& font);

// A console colour from 8-bit channels.
uint16_t Fnt_ConsoleColour(uint32_t r, uint32_t g, uint32_t b);

// The 49 glyphs of the full mapping ("A".."Z", "0".."9", then
// ? ! : . , - % + ' # / $ _), drawn `zoom` times; 1 is 5 x 7 cells on an
// 8-row glyph with one row below the baseline. Colour 1 is the letter,
// colour 2 its shadow.
FntFont FntWriter_DemoFull(int32_t zoom, uint32_t rgb);
// The 11 glyphs of the digits mapping ("0".."9", ":").
FntFont FntWriter_DemoDigits(int32_t zoom, uint32_t rgb);

// The demo fonts "data\time.fnt", "data\score.fnt" (digits), "data\q7tricks.fnt"
// and "data\ingame1.fnt" (full), and the HUD bitmaps "scorep.bmp",
// "spec_bar.bmp", "paused.bmp", "q7switch.bmp", "q7icon8.bmp", "q7icon9.bmp",
// "q7icon10.bmp" (64 x 64) and "q7blood.bmp" (32 x 32), all 8-bit.
bool FntWriter_WriteDemo(const DemoContext& ctx);
