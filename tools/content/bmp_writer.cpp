/*
 * Encodes images held in memory as uncompressed BMP files, builds the demo's four bitmaps and
 * stamps text into indexed images. Bmp_Encode lays out headers, palette, optional gap and padded
 * rows in one byte buffer, which BmpWriter_WriteFile passes on to be stored. The stamping
 * functions share one glyph lookup, so the measured width and the drawn advance agree. Pixels are
 * held top row first in memory whatever the row order in the file.
 */
#include "tools/content/bmp_writer.h"

#include <cstring>

#include "tools/content/fnt_writer.h"

namespace {
void Put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  // Low half first, which together with Put16 gives the little-endian order BMP fields need.
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}
}  // namespace

// The caller must supply width x height entries in indices for 4 and 8 bits, or in rgb for 16 and
// 24 bits; the sizes are not checked here.
std::vector<uint8_t> Bmp_Encode(const BmpImage& im) {
  const bool indexed = im.bits == 4 || im.bits == 8;
  const uint32_t paletteEntries = indexed ? static_cast<uint32_t>(im.palette.size()) : 0;
  // BMP rows are padded to a multiple of four bytes: 5 pixels of 8 bits are 40 bits, which round
  // up to 8 bytes.
  const uint32_t rowBytes = ((static_cast<uint32_t>(im.width) * im.bits + 31) / 32) * 4;
  // The two headers take 14 and 40 bytes and each palette entry four, so a full 256-colour palette
  // with no gap puts the pixels at 1078.
  const uint32_t dataOffset = 14 + 40 + paletteEntries * 4 + im.gap;
  const uint32_t fileSize = dataOffset + rowBytes * static_cast<uint32_t>(im.height);
  std::vector<uint8_t> o;
  o.reserve(fileSize);
  // File header.
  o.push_back('B');
  o.push_back('M');
  Put32(o, fileSize);
  Put32(o, 0);
  Put32(o, dataOffset);
  // Information header.
  Put32(o, 40);
  Put32(o, static_cast<uint32_t>(im.width));
  // A negative height tells readers that the first stored row is the top one; it must agree with
  // the choice of y in the row loop.
  Put32(o, static_cast<uint32_t>(im.topDown ? -im.height : im.height));
  Put16(o, 1);
  Put16(o, static_cast<uint32_t>(im.bits));
  Put32(o, 0);  // no compression
  Put32(o, rowBytes * static_cast<uint32_t>(im.height));
  Put32(o, 2835);
  Put32(o, 2835);
  Put32(o, indexed ? im.usedColours : 0);
  Put32(o, 0);
  for (uint32_t c : (indexed ? im.palette : std::vector<uint32_t>{})) {
    o.push_back(static_cast<uint8_t>(c));        // blue
    o.push_back(static_cast<uint8_t>(c >> 8));   // green
    o.push_back(static_cast<uint8_t>(c >> 16));  // red
    o.push_back(0);
  }
  o.insert(o.end(), im.gap, 0);
  for (int32_t r = 0; r < im.height; ++r) {
    // Bottom-up files start with the last image row: for a height of 240, r = 0 reads y = 239.
    const int32_t y = im.topDown ? r : im.height - 1 - r;
    std::vector<uint8_t> row(rowBytes, 0);
    for (int32_t x = 0; x < im.width; ++x) {
      const size_t i = static_cast<size_t>(y) * im.width + x;
      if (im.bits == 8) {
        row[x] = im.indices[i];
      } else if (im.bits == 4) {
        // The left pixel of a pair takes the high four bits: indices 10 and 5 become 0xA5.
        row[x / 2] |= static_cast<uint8_t>((im.indices[i] & 0xF) << (x % 2 ? 0 : 4));
      } else {
        const uint32_t c = im.rgb[i];
        const uint32_t r8 = (c >> 16) & 0xFF, g8 = (c >> 8) & 0xFF, b8 = c & 0xFF;
        if (im.bits == 24) {
          row[x * 3] = static_cast<uint8_t>(b8);
          row[x * 3 + 1] = static_cast<uint8_t>(g8);
          row[x * 3 + 2] = static_cast<uint8_t>(r8);
        } else {
          // Keeps the top five bits of each channel and leaves bit 15 clear: 0xFF8000 becomes
          // 0x7E00.
          const uint32_t v = (r8 >> 3) << 10 | (g8 >> 3) << 5 | (b8 >> 3);
          row[x * 2] = static_cast<uint8_t>(v);
          row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
        }
      }
    }
    o.insert(o.end(), row.begin(), row.end());
  }
  return o;
}

bool BmpWriter_WriteFile(const std::string& path, const BmpImage& image) {
  std::vector<uint8_t> bytes = Bmp_Encode(image);
  return Content_WriteFile(path, bytes.data(), bytes.size());
}

BmpImage BmpWriter_DemoTitle() {
  // A sky gradient over a ground band, with a diagonal ramp stripe.
  BmpImage im;
  im.width = 512;
  im.height = 240;
  im.bits = 8;
  // The palette is split by use: 0 to 127 for the upper rows, 128 to 191 for the ground and 192 to
  // 255 for the stripe. The index formulas below depend on these bounds.
  for (uint32_t i = 0; i < 128; ++i) im.palette.push_back((20 + i) << 16 | (60 + i) << 8 | (140 + i));
  for (uint32_t i = 0; i < 64; ++i) im.palette.push_back((90 + i) << 16 | (70 + i / 2) << 8 | (40 + i / 4));
  for (uint32_t i = 0; i < 64; ++i) im.palette.push_back((200 + i / 2) << 16 | (200 + i / 2) << 8 | (60 + i));
  im.indices.resize(static_cast<size_t>(im.width) * im.height);
  for (int32_t y = 0; y < im.height; ++y) {
    for (int32_t x = 0; x < im.width; ++x) {
      uint8_t v;
      if (y < 160) v = static_cast<uint8_t>(y * 127 / 159);
      else v = static_cast<uint8_t>(128 + (y - 160) * 63 / 79);
      // The stripe is 40 pixels wide and moves two pixels right with each row down: on row 61 it
      // covers x = 142 to 181.
      int32_t d = x - 2 * (y - 40);
      if (y > 60 && y < 200 && d >= 100 && d < 140) v = static_cast<uint8_t>(192 + (x * 63 / 511));
      im.indices[static_cast<size_t>(y) * im.width + x] = v;
    }
  }
  return im;
}

bool BmpWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  BmpImage tick;
  tick.width = 16;
  tick.height = 16;
  tick.palette = {0xFF00FF, 0x000000, 0xF0F0F0};
  tick.usedColours = 3;  // a short palette must say so, or readers expect 256 entries
  tick.indices.resize(256, 0);
  for (int i = 0; i < 16; ++i) {
    // The stroke goes down from row 8 to row 13 over columns 0 to 5, then up to row 4 at column
    // 15.
    int y = i < 6 ? 8 + i : 13 - (i - 6);
    if (y >= 0 && y < 16) tick.indices[static_cast<size_t>(y) * 16 + i] = 2;
  }
  BmpImage picture;
  picture.width = 64;
  picture.height = 64;
  picture.bits = 24;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      picture.rgb.push_back(static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4) << 8 | 0x80);
  // A 4-bit panel: the game takes its size but uploads no texture for it.
  BmpImage panel;
  panel.width = 24;
  panel.height = 12;
  panel.bits = 4;
  for (uint32_t i = 0; i < 16; ++i) panel.palette.push_back(i * 0x101010u);
  for (int32_t i = 0; i < panel.width * panel.height; ++i) panel.indices.push_back(static_cast<uint8_t>(i % 16));
  // Writing stops at the first failure, and files already written stay in place.
  return BmpWriter_WriteFile(dir + "q7bgd0.bmp", BmpWriter_DemoTitle()) &&
         BmpWriter_WriteFile(dir + "q7_scrib.bmp", tick) && BmpWriter_WriteFile(dir + "q7bgd24.bmp", picture) &&
         BmpWriter_WriteFile(dir + "q7pad4.bmp", panel);
}

namespace {
// The tool font's glyph of a character; null for a space or one it lacks.
const FntGlyph* StampGlyph(char c) {
  static constexpr const char* kGlyphOrder = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?!:.,-%+'#/$_";
  // Built once on the first call and kept, so the glyph pointers handed out stay valid between
  // calls.
  static const FntFont font = FntWriter_DemoFull(1, 0xFFFFFF);
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  // The zero character is excluded because strchr would find the string's terminator and give an
  // index past the last glyph.
  const char* at = c == ' ' || c == 0 ? nullptr : std::strchr(kGlyphOrder, c);
  return at ? &font.glyphs[size_t(at - kGlyphOrder)] : nullptr;
}
}  // namespace

int32_t BmpWriter_StampWidth(const std::string& text) {
  int32_t width = 0;
  // A character without a glyph takes 4 + 1 pixels, the same 5 that BmpWriter_Stamp advances. The
  // one-pixel space after the last character is counted too.
  for (char c : text) width += (StampGlyph(c) ? StampGlyph(c)->width : 4) + 1;
  return width;
}

void BmpWriter_Stamp(BmpImage& im, const std::string& text, int32_t cx, int32_t cy, int32_t zoom, uint8_t ink,
                     uint8_t shadow) {
  auto set = [&im](int32_t x, int32_t y, uint8_t v) {
    // Clips each pixel on its own, so text may hang over any edge of the image.
    if (x >= 0 && y >= 0 && x < im.width && y < im.height) im.indices[size_t(y) * size_t(im.width) + size_t(x)] = v;
  };
  const int32_t width = BmpWriter_StampWidth(text) * zoom;
  int32_t x = cx - width / 2;
  for (char c : text) {
    const FntGlyph* g = StampGlyph(c);
    if (!g) {
      x += 5 * zoom;
      continue;
    }
    for (int32_t gy = 0; gy < g->height; ++gy)
      for (int32_t gx = 0; gx < g->width; ++gx) {
        const uint8_t v = g->pixels[size_t(gy) * size_t(g->width) + size_t(gx)];
        if (!v) continue;
        // Each font pixel becomes a zoom x zoom square, and each glyph is centred vertically by
        // its own height.
        for (int32_t zy = 0; zy < zoom; ++zy)
          for (int32_t zx = 0; zx < zoom; ++zx)
            set(x + gx * zoom + zx, cy - g->height * zoom / 2 + gy * zoom + zy, v == 1 ? ink : shadow);
      }
    x += g->width * zoom + zoom;
  }
}
