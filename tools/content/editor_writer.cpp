/*
 * Draws the park editor's bitmaps as palette indices and writes them to the staged data folder.
 * Text uses the demo font at zoom 1: a character's place in kGlyphOrder is its glyph's index, so
 * that list must keep the order FntWriter_DemoFull uses. TextWidth and Stamp advance by the same
 * amounts, which centres the words and lets the demo step fit each badge to its text.
 */
#include "tools/content/editor_writer.h"

#include <cstring>

#include "tools/content/fnt_writer.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;  // index 0: transparent
constexpr const char* kGlyphOrder = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?!:.,-%+'#/$_";

BmpImage Blank(int32_t w, int32_t h, std::vector<uint32_t> palette) {
  BmpImage im;
  im.width = w;
  im.height = h;
  im.palette = std::move(palette);
  im.palette.resize(256, 0);
  im.indices.assign(size_t(w) * size_t(h), 0);
  return im;
}

void Set(BmpImage& im, int32_t x, int32_t y, uint8_t c) {
  // Pixels outside the image are dropped, so overhanging text is clipped.
  if (x >= 0 && y >= 0 && x < im.width && y < im.height) im.indices[size_t(y) * size_t(im.width) + size_t(x)] = c;
}

const char* GlyphOf(char c);
int32_t TextWidth(const std::string& text);

// Upper-case text in the demo font's letters, centred on (cx, cy).
void Stamp(BmpImage& im, const std::string& text, int32_t cx, int32_t cy, uint8_t ink) {
  // The font is built once and its colour does not matter: only index 1 pixels are copied, in the
  // caller's ink, which leaves out the font's shadow.
  static const FntFont font = FntWriter_DemoFull(1, 0xFFFFFF);
  int32_t x = cx - TextWidth(text) / 2;
  for (char c : text) {
    const char* at = GlyphOf(c);
    if (!at) {
      x += 5;
      continue;
    }
    const FntGlyph& g = font.glyphs[size_t(at - kGlyphOrder)];
    for (int32_t gy = 0; gy < g.height; ++gy)
      for (int32_t gx = 0; gx < g.width; ++gx)
        if (g.pixels[size_t(gy) * size_t(g.width) + size_t(gx)] == 1) Set(im, x + gx, cy - g.height / 2 + gy, ink);
    x += g.width + 1;
  }
}

const char* GlyphOf(char c) {
  // The font has capitals only, so lower case is folded onto them.
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return c == ' ' ? nullptr : std::strchr(kGlyphOrder, c);
}

int32_t TextWidth(const std::string& text) {
  static const FntFont font = FntWriter_DemoFull(1, 0xFFFFFF);
  int32_t width = 0;
  for (char c : text) {
    const char* at = GlyphOf(c);
    // A letter of 5 cells is 6 pixels wide and advances 7; a space or unknown character advances
    // 5. "K VIEW" measures 5 * 7 + 5 = 40.
    width += at ? font.glyphs[size_t(at - kGlyphOrder)].width + 1 : 5;
  }
  return width;
}

// The gap label: a small yellow flag over a post, set beside the name.
BmpImage GapFlag() {
  BmpImage im = Blank(14, 16, {kKey, 0xF0D030, 0x202020, 0xE0E0E0});
  for (int32_t y = 0; y < 16; ++y) Set(im, 1, y, 2), Set(im, 2, y, 3);
  // The flag widens from 4 columns in row 1 to 10 in rows 4 and 5, then narrows to 4 in row 8.
  for (int32_t y = 1; y < 9; ++y)
    for (int32_t x = 3; x < 3 + (y < 5 ? 2 * y + 2 : 2 * (9 - y) + 2); ++x) Set(im, x, y, x == 3 ? 2 : 1);
  return im;
}

}  // namespace

BmpImage EditorWriter_Arrows() {
  BmpImage im = Blank(12, 30, {kKey, 0xF0C040, 0x181818});
  // Up arrow in rows 0..11, down arrow in rows 18..29, the bar in column 0.
  for (int32_t a = 0; a < 12; ++a)
    for (int32_t x = 2; x < 12; ++x) {
      // Row a reaches a / 2 columns to each side of column 7, so row 0 is the tip alone.
      const int32_t half = a / 2, d = x - 7;
      if (d < -half || d > half) continue;
      const uint8_t c = (d == -half || d == half || a == 11) ? 2 : 1;
      Set(im, x, a, c);
      Set(im, x, 29 - a, c);
    }
  for (int32_t y = 0; y < 30; ++y) Set(im, 0, y, 1);
  return im;
}

BmpImage EditorWriter_Badge(const std::string& text, uint32_t rgb, int32_t w, int32_t h) {
  BmpImage im = Blank(w, h, {kKey, rgb, 0x101010, 0xF8F8F8});
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
      if (!corner) Set(im, x, y, rim ? 2 : 1);
    }
  Stamp(im, text, w / 2, h / 2, 3);
  return im;
}

// Has to run after the front end's step, which writes the same four prompt names to the same
// folder; the later write wins.
bool EditorWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  // The build prompts name their key and what it does; they replace the
  // front end's plain buttons of the same names.
  struct Prompt {
    const char* name;
    const char* text;
    uint32_t rgb;
  } const prompts[] = {
      {"QevView.bmp", "K VIEW", 0x3070C0},
      {"QevPiece.bmp", "L TURN", 0xC08030},
      {"QevErase.bmp", "HOME ERASE", 0xC03030},
      {"QevPlace.bmp", "ENTER PLACE", 0x30A040},
  };
  bool ok = BmpWriter_WriteFile(dir + "qevEdArrows.bmp", EditorWriter_Arrows()) &&
            BmpWriter_WriteFile(dir + "q7gap.bmp", GapFlag());
  for (const Prompt& p : prompts)
    ok = ok && BmpWriter_WriteFile(dir + p.name, EditorWriter_Badge(p.text, p.rgb, TextWidth(p.text) + 8, 14));
  return ok;
}
