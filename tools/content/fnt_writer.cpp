/*
 * Encodes 4-bit bitmap fonts and draws the demo's fonts and HUD pictures from code. For a font,
 * FromChars looks up each character's pattern, MakeGlyph scales it and adds a shadow, and
 * Fnt_Encode lays out records, palette and packed pixels. Glyphs carry no character code, so their
 * position in the list is the only link to a letter. The HUD pictures take a separate path:
 * clipped shapes are painted onto indexed canvases, later ones covering earlier ones, with index 0
 * left as the key colour.
 */
#include "tools/content/fnt_writer.h"

#include "tools/content/bmp_writer.h"

namespace {

// Low byte first whatever the host's byte order; Put32 builds on this by writing its low half
// first.
void Put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}

// 5 x 7 cells (narrower for some punctuation) plus an eighth row below the
// baseline; '#' is the letter.
struct Pattern {
  char c;
  // The rows of a pattern must all be as long as the first, because MakeGlyph measures row 0 and
  // reads the others to that length.
  const char* rows[8];
};

const Pattern kPatterns[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "....."}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####.", "....."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###.", "....."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####.", "....."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####", "....."}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#....", "....."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####", "....."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "....."}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##..", "....."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#", "....."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####", "....."}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#", "....."}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "....."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", "....."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#....", "....."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#", "....."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#", "....."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####.", "....."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "....."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", "....."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#..", "....."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#.", "....."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#", "....."}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#..", "....."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####", "....."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###.", "....."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####", "....."}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####.", "....."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.", "....."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###.", "....."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###.", "....."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#...", "....."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###.", "....."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###.", "....."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#..", "....."}},
    {'!', {"#", "#", "#", "#", "#", ".", "#", "."}},
    {':', {".", "#", ".", ".", ".", "#", ".", "."}},
    {'.', {".", ".", ".", ".", ".", ".", "#", "."}},
    {',', {"..", "..", "..", "..", "..", ".#", ".#", "#."}},
    {'-', {"...", "...", "...", "###", "...", "...", "...", "..."}},
    {'%', {"##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", ".....", "....."}},
    {'\'', {"#", "#", ".", ".", ".", ".", ".", "."}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#.", "....."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#....", "....."}},
    {'$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#..", "....."}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####", "....."}},
};

const Pattern* Find(char c) {
  for (const Pattern& p : kPatterns)
    if (p.c == c) return &p;
  return nullptr;
}

// The pattern drawn `zoom` times in colour 1 with a colour 2 shadow one cell
// down and right.
FntGlyph MakeGlyph(const Pattern& p, int32_t zoom) {
  const int32_t cells = static_cast<int32_t>(std::char_traits<char>::length(p.rows[0]));
  FntGlyph g;
  // The extra cell on the right makes room for the shadow. Five cells at zoom 2 give a glyph 12
  // wide and 16 high with an ascent of 14, which leaves one zoomed row below the baseline.
  g.width = (cells + 1) * zoom;
  g.height = 8 * zoom;
  g.ascent = 7 * zoom;
  g.pixels.assign(static_cast<size_t>(g.width) * g.height, 0);
  // The range test comes before the lookup because callers ask for cells outside the pattern: -1
  // for the shadow at the left and top edges, and `cells` in the extra column.
  auto on = [&](int32_t cx, int32_t cy) { return cx >= 0 && cy >= 0 && cx < cells && cy < 8 && p.rows[cy][cx] == '#'; };
  for (int32_t y = 0; y < g.height; ++y)
    for (int32_t x = 0; x < g.width; ++x) {
      const int32_t cx = x / zoom, cy = y / zoom;
      uint8_t v = 0;
      // The letter is tested first, so the shadow shows only where the letter itself has no ink.
      if (on(cx, cy)) v = 1;
      else if (on(cx - 1, cy - 1)) v = 2;
      g.pixels[static_cast<size_t>(y) * g.width + x] = v;
    }
  return g;
}

FntFont FromChars(const char* chars, int32_t zoom, uint32_t rgb) {
  FntFont f;
  // The result of Find is used without a null test, so `chars` may hold only characters that have
  // a pattern. A character added to an order string needs its entry in kPatterns first.
  for (const char* c = chars; *c; ++c) f.glyphs.push_back(MakeGlyph(*Find(*c), zoom));
  f.palette[0] = 0;  // transparent
  f.palette[1] = Fnt_ConsoleColour(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255);
  f.palette[2] = Fnt_ConsoleColour(24, 24, 24);
  // MakeGlyph uses indices 0 to 2 only; the remaining entries are filled with white.
  for (int i = 3; i < 16; ++i) f.palette[i] = Fnt_ConsoleColour(255, 255, 255);
  return f;
}

// The order is shared knowledge: the editor's text drawing repeats this list to find glyphs, and
// the front end's symbol font replaces letters by their distance from 'A', so the capitals must
// stay first and in sequence.
constexpr const char* kFullOrder = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?!:.,-%+'#/$_";

// ---- HUD bitmaps ----------------------------------------------------------------

constexpr uint32_t kKey = 0xFF00FF;  // transparent

BmpImage Canvas(int32_t w, int32_t h, std::vector<uint32_t> palette) {
  BmpImage im;
  im.width = w;
  im.height = h;
  im.bits = 8;
  im.palette = std::move(palette);
  // Counted from the image's own palette, since the parameter has been moved from by now.
  im.usedColours = static_cast<uint32_t>(im.palette.size());
  im.indices.assign(static_cast<size_t>(w) * h, 0);
  return im;
}
void Set(BmpImage& im, int32_t x, int32_t y, uint8_t v) {
  // Clipping here lets Fill and Disc take shapes that reach past the canvas.
  if (x >= 0 && y >= 0 && x < im.width && y < im.height) im.indices[static_cast<size_t>(y) * im.width + x] = v;
}
// x1 and y1 are exclusive: 2, 2, 62, 26 covers columns 2 to 61 and rows 2 to 25.
void Fill(BmpImage& im, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) Set(im, x, y, v);
}
// Compares squared distances, so no root is needed. The disc spans 2 * r + 1 pixels: radius 30
// around 32 covers columns 2 to 62.
void Disc(BmpImage& im, int32_t cx, int32_t cy, int32_t r, uint8_t v) {
  for (int32_t y = cy - r; y <= cy + r; ++y)
    for (int32_t x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(im, x, y, v);
}

// The score backdrop, drawn 20 lines above the panel's origin: a dark plate
// with a light rim over its top 27 rows only, so that the special bar
// (drawn from the origin down) and the meter (10 lines below it) stay in view.
BmpImage ScoreBackdrop() {
  BmpImage im = Canvas(64, 64, {kKey, 0x202040, 0x8080C0});
  // The rim is a full rectangle and the plate is painted over it two pixels further in, so
  // swapping the two calls would hide the plate.
  Fill(im, 2, 2, 62, 26, 2);
  Fill(im, 4, 4, 60, 24, 1);
  return im;
}
// The special bar, drawn 4 columns left of the origin: a dark trough with a
// light rim whose inside holds the meter's three lines (10 to 12 below the
// origin, from 3 columns in); the meter draws over it.
BmpImage SpecialBar() {
  BmpImage im = Canvas(64, 64, {kKey, 0x101018, 0xE0C040});
  Fill(im, 0, 7, 64, 16, 2);
  Fill(im, 1, 8, 63, 15, 1);
  return im;
}
// Two white bars on a grey disc.
BmpImage PausedIcon() {
  BmpImage im = Canvas(64, 64, {kKey, 0x404040, 0xF0F0F0});
  Disc(im, 32, 32, 30, 1);
  Fill(im, 20, 16, 28, 48, 2);
  Fill(im, 36, 16, 44, 48, 2);
  return im;
}
// Two arrows of opposite heading: the switch stance.
BmpImage SwitchIcon() {
  BmpImage im = Canvas(64, 64, {kKey, 0x20A0F0, 0xF0F0F0});
  // Each step adds one column to both heads, two pixels taller than the last. The upper head has
  // its tip at column 8, row 20 and grows to the right up to 23 rows high; the lower one starts at
  // column 55, row 44 and grows to the left.
  for (int32_t i = 0; i < 12; ++i) {
    Fill(im, 8 + i, 20 - i, 9 + i, 20 + i + 1, 1);
    Fill(im, 55 - i, 44 - i, 56 - i, 44 + i + 1, 2);
  }
  // The shafts begin where the heads end, at column 20 for the upper arrow and before column 44
  // for the lower.
  Fill(im, 20, 17, 56, 24, 1);
  Fill(im, 8, 41, 44, 48, 2);
  return im;
}
// Round badges in three colours.
BmpImage Badge(uint32_t rgb) {
  BmpImage im = Canvas(64, 64, {kKey, rgb, 0xF0F0F0});
  // The larger light disc goes first; the coloured one on top leaves a ring about 4 pixels wide.
  Disc(im, 32, 32, 28, 2);
  Disc(im, 32, 32, 24, 1);
  return im;
}
// A red splat on the transparent colour.
BmpImage BloodSplat() {
  BmpImage im = Canvas(32, 32, {kKey, 0xB01010, 0x600808});
  Disc(im, 16, 16, 10, 1);
  Disc(im, 6, 9, 3, 2);
  Disc(im, 26, 22, 4, 2);
  Disc(im, 22, 5, 2, 1);
  return im;
}

}  // namespace

uint16_t Fnt_ConsoleColour(uint32_t r, uint32_t g, uint32_t b) {
  // Each channel loses its low three bits and the top bit of the result stays 0. 0xF8D040 has
  // channels 248, 208 and 64, which become 31, 26 and 8 and pack to 0x235F. Channels must not
  // exceed 255, or they would spill into the next field.
  return static_cast<uint16_t>((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10);
}

std::vector<uint8_t> Fnt_Encode(const FntFont& font) {
  std::vector<uint8_t> o;
  Put32(o, static_cast<uint32_t>(font.glyphs.size()));
  for (const FntGlyph& g : font.glyphs) {
    // Rounded up to whole units of four pixels: a width of 6 needs 2 units, so each row stores 8
    // pixels. The true width goes last in the record.
    Put32(o, static_cast<uint32_t>((g.width + 3) / 4));
    Put32(o, static_cast<uint32_t>(g.height));
    Put32(o, static_cast<uint32_t>(g.ascent));
    Put32(o, static_cast<uint32_t>(g.width));
  }
  for (uint16_t c : font.palette) Put16(o, c);
  for (const FntGlyph& g : font.glyphs) {
    const int32_t stride = (g.width + 3) / 4;
    // A row is stride 16-bit units: four pixels each, low nibble first.
    for (int32_t y = 0; y < g.height; ++y)
      for (int32_t x = 0; x < stride * 4; x += 2) {
        auto at = [&](int32_t px) -> uint8_t {
          // Columns past the glyph's width become transparent padding, and the mask keeps a larger
          // index from spilling into the neighbouring pixel.
          return px < g.width ? g.pixels[static_cast<size_t>(y) * g.width + px] & 0xF : 0;
        };
        // The left pixel takes the low nibble: pixels 1 and 2 become 0x21.
        o.push_back(static_cast<uint8_t>(at(x) | at(x + 1) << 4));
      }
    // An odd number of units leaves the block two bytes short of a 32-bit boundary. The 11 x 11
    // symbol glyphs take 3 * 11 = 33 units, or 66 bytes, and are padded to 68; the pattern glyphs
    // have an even height and need no padding.
    if ((stride * g.height) & 1) Put16(o, 0);
  }
  return o;
}

bool FntWriter_WriteFile(const std::string& path, const FntFont& font) {
  const std::vector<uint8_t> bytes = Fnt_Encode(font);
  return Content_WriteFile(path, bytes.data(), bytes.size());
}

FntFont FntWriter_DemoFull(int32_t zoom, uint32_t rgb) { return FromChars(kFullOrder, zoom, rgb); }

FntFont FntWriter_DemoDigits(int32_t zoom, uint32_t rgb) { return FromChars("0123456789:", zoom, rgb); }

// Must run before the creator select's pack is built, because that reads q7tricks.fnt back from
// this folder. The chain stops at the first failed write, leaving later files unwritten.
bool FntWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  return FntWriter_WriteFile(dir + "time.fnt", FntWriter_DemoDigits(2, 0xF0F0F0)) &&
         FntWriter_WriteFile(dir + "score.fnt", FntWriter_DemoDigits(2, 0xF8D040)) &&
         FntWriter_WriteFile(dir + "q7tricks.fnt", FntWriter_DemoFull(2, 0xF0F0F0)) &&
         FntWriter_WriteFile(dir + "ingame1.fnt", FntWriter_DemoFull(2, 0xF0F0F0)) &&
         BmpWriter_WriteFile(dir + "scorep.bmp", ScoreBackdrop()) &&
         BmpWriter_WriteFile(dir + "spec_bar.bmp", SpecialBar()) &&
         BmpWriter_WriteFile(dir + "paused.bmp", PausedIcon()) &&
         BmpWriter_WriteFile(dir + "q7switch.bmp", SwitchIcon()) &&
         BmpWriter_WriteFile(dir + "q7icon8.bmp", Badge(0x20C040)) &&
         BmpWriter_WriteFile(dir + "q7icon9.bmp", Badge(0xE0A020)) &&
         BmpWriter_WriteFile(dir + "q7icon10.bmp", Badge(0xC02020)) &&
         BmpWriter_WriteFile(dir + "q7blood.bmp", BloodSplat());
}
