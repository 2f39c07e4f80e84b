// The font writer against the ".fnt" layout: counts, records, palette and
// pixel blocks with their row and block padding, worked out by hand.
#include <gtest/gtest.h>

#include "tools/content/fnt_writer.h"

namespace {

TEST(FntWriter, LayoutOfTwoGlyphs) {
  FntFont f;
  FntGlyph a;  // 5 x 3: rows of 8 pixels (2 units), 6 units, no padding
  a.width = 5;
  a.height = 3;
  a.ascent = 2;
  a.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  FntGlyph b;  // 3 x 1: one unit, padded by 2 bytes
  b.width = 3;
  b.height = 1;
  b.ascent = 1;
  b.pixels = {15, 0, 7};
  f.glyphs = {a, b};
  for (int i = 0; i < 16; ++i) f.palette[i] = static_cast<uint16_t>(0x100 + i);
  const std::vector<uint8_t> bytes = Fnt_Encode(f);
  const std::vector<uint8_t> want = {
      2, 0, 0, 0,                                            // glyph count
      2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0,        // stride, height, ascent, width
      1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0,
      0x00, 1, 0x01, 1, 0x02, 1, 0x03, 1, 0x04, 1, 0x05, 1, 0x06, 1, 0x07, 1,  // palette
      0x08, 1, 0x09, 1, 0x0A, 1, 0x0B, 1, 0x0C, 1, 0x0D, 1, 0x0E, 1, 0x0F, 1,
      0x21, 0x43, 0x05, 0x00,                                // row 0: 1 2 3 4 5, padded to 8
      0x76, 0x98, 0x0A, 0x00,                                // row 1: 6 7 8 9 10
      0xCB, 0xED, 0x0F, 0x00,                                // row 2: 11 12 13 14 15
      0x0F, 0x07, 0x00, 0x00,                                // 15 0 7, then the block padding
  };
  EXPECT_EQ(bytes, want);
}

TEST(FntWriter, DemoFontsHoldTheirMappings) {
  const FntFont full = FntWriter_DemoFull(1, 0xFFFFFF);
  const FntFont digits = FntWriter_DemoDigits(2, 0xFFFFFF);
  ASSERT_EQ(full.glyphs.size(), 49u);
  ASSERT_EQ(digits.glyphs.size(), 11u);
  // Letters are 5 cells and a shadow column wide, 8 rows with 7 above the baseline.
  EXPECT_EQ(full.glyphs[0].width, 6);
  EXPECT_EQ(full.glyphs[0].height, 8);
  EXPECT_EQ(full.glyphs[0].ascent, 7);
  EXPECT_EQ(digits.glyphs[0].width, 12);
  EXPECT_EQ(digits.glyphs[10].width, 4);  // ":" is one cell
  EXPECT_EQ(full.palette[0], 0);          // transparent
  EXPECT_EQ(full.palette[1], 0x7FFF);     // white
}

}  // namespace
