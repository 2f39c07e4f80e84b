/*
 * Draws a fixed set of 16-colour bitmaps in memory and writes them below the stage's data folder.
 * The shape helpers get a picture filled with index 0 from Blank, paint it through the clipping
 * Set and, where there is text, stamp it last so that it lies on top. SetupWriter_WriteDemo
 * supplies sizes, colours and outer sides and joins the writes with &&, so the first failure stops
 * the rest. Palette numbers are local to each helper.
 */
#include "tools/content/setup_writer.h"

#include <cstring>

#include "tools/content/fnt_writer.h"

// Holds the same names as the writes in SetupWriter_WriteDemo; nothing ties the two together, so a
// change to one needs the same change in the other.
const std::vector<std::string> SetupWriter_Bitmaps = {
    "qev/vidbk.bmp",   "qev/vidwin1a.bmp", "qev/vidwin1b.bmp", "qev/vidwin2a.bmp", "qev/vidwin2b.bmp",
    "qev/conbk.bmp",   "qev/conwina.bmp",  "qev/conwinb.bmp",  "qev/conwinc.bmp",  "qev/conwind.bmp",
    "qev/conwine.bmp", "qev/conwinf.bmp",  "QevReset.bmp",     "q7arrow6.bmp",     "q7arrow7.bmp",
    "q7bgd4.bmp",      "q7prmpt1.bmp",     "q7prmpt2.bmp",     "q7prmpt4.bmp",     "q7prmpt5.bmp",
};

namespace {

void Stamp(BmpImage& im, const std::string& text, int32_t cx, int32_t cy, int32_t zoom, uint8_t ink) {
  BmpWriter_Stamp(im, text, cx, cy, zoom, ink, ink);
}

constexpr uint32_t kKey = 0xFF00FF;  // index 0: transparent

// Callers list just the entries they use; resize fills up to 16 with black and would drop any
// beyond that.
BmpImage Blank(int32_t w, int32_t h, std::vector<uint32_t> palette) {
  BmpImage im;
  im.width = w;
  im.height = h;
  im.palette = std::move(palette);
  im.palette.resize(16, 0);
  im.usedColours = 16;
  im.indices.assign(size_t(w) * size_t(h), 0);
  return im;
}

void Set(BmpImage& im, int32_t x, int32_t y, uint8_t c) {
  if (x >= 0 && y >= 0 && x < im.width && y < im.height) im.indices[size_t(y) * size_t(im.width) + size_t(x)] = c;
}


// A full-screen background: a vertical ramp between two colours over
// palette entries 1..12, with an optional title near the top.
BmpImage Background(uint32_t top, uint32_t bottom, const char* title) {
  std::vector<uint32_t> palette(16, 0);
  // Dividing by 11 makes the twelve steps reach both end colours exactly. A channel going from 24
  // to 4 gives 24 - 100 / 11 = 15 at i = 5 and 4 at i = 11; it is signed because b - a can be
  // negative.
  for (int32_t i = 0; i < 12; ++i) {
    uint32_t c = 0;
    for (int32_t s = 0; s < 24; s += 8) {
      const int32_t a = int32_t(top >> s & 255), b = int32_t(bottom >> s & 255);
      c |= uint32_t(a + (b - a) * i / 11) << s;
    }
    palette[size_t(1 + i)] = c;
  }
  palette[13] = 0xF0F0F0;
  BmpImage im = Blank(512, 240, palette);
  // Each ramp entry covers 20 rows: 0 to 19 use entry 1, 220 to 239 use entry 12.
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 512; ++x) Set(im, x, y, uint8_t(1 + y * 12 / 240));
  if (title) Stamp(im, title, 256, 26, 2, 13);
  return im;
}

// One piece of a window panel: a dark translucent-looking fill with the
// rims of the sides that are the panel's outer edges.
BmpImage Panel(int32_t w, int32_t h, bool left, bool right, bool top, bool bottom, uint32_t rim) {
  BmpImage im = Blank(w, h, {kKey, 0x101828, rim, 0x182438});
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool edge = (left && x < 2) || (right && x >= w - 2) || (top && y < 2) || (bottom && y >= h - 2);
      // The rim wins over the pattern of entry 3 on rows 8, 17, 26 and so on, counted from the
      // piece's own top.
      Set(im, x, y, edge ? 2 : ((y % 9) == 8 ? 3 : 1));
    }
  return im;
}

// A solid triangle pointing left or right, 10 x 12.
BmpImage Arrow(bool left, uint32_t rgb) {
  BmpImage im = Blank(10, 12, {kKey, rgb, 0x202020});
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const int32_t a = left ? x : 9 - x;  // distance from the tip
      const int32_t d = y < 6 ? 5 - y : y - 6;
      // At a = 9 the limit is 54, so d up to 5 is painted; d = 5 gives 50, at least 48, and takes
      // the outline colour.
      if (d * 10 <= a * 6) Set(im, x, y, d * 10 >= a * 6 - 6 ? 2 : 1);
    }
  return im;
}

// A rounded button with a word on it.
BmpImage Button(uint32_t rgb, const char* word) {
  BmpImage im = Blank(48, 20, {kKey, rgb, 0xF8F8F8, 0x101010});
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 48; ++x) {
      // Distance past the nearest corner circle's centre, 0 between them. At (0, 0) the squares
      // sum to 50 and the pixel stays transparent; at (0, 10) 25 is outline; at (1, 10) 16 is
      // fill.
      const int32_t dx = x < 5 ? 5 - x : x > 42 ? x - 42 : 0, dy = y < 5 ? 5 - y : y > 14 ? y - 14 : 0;
      if (dx * dx + dy * dy > 25) continue;
      Set(im, x, y, dx * dx + dy * dy > 16 ? 3 : 1);
    }
  Stamp(im, word, 24, 10, 1, 2);
  return im;
}

}  // namespace

bool SetupWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  const uint32_t kVideoRim = 0x50A0F0, kControlRim = 0xF0A040;
  bool ok = BmpWriter_WriteFile(dir + "qev/vidbk.bmp", Background(0x182850, 0x04040C, "VIDEO OPTIONS")) &&
            BmpWriter_WriteFile(dir + "qev/vidwin1a.bmp", Panel(205, 63, true, false, true, false, kVideoRim)) &&
            BmpWriter_WriteFile(dir + "qev/vidwin1b.bmp", Panel(205, 63, false, true, true, false, kVideoRim)) &&
            BmpWriter_WriteFile(dir + "qev/vidwin2a.bmp", Panel(205, 52, true, false, false, true, kVideoRim)) &&
            BmpWriter_WriteFile(dir + "qev/vidwin2b.bmp", Panel(205, 52, false, true, false, true, kVideoRim));
  // Three pieces across and two down, 426 x 198 together; the middle ones have no side rims, so no
  // line shows at the joints.
  ok = ok && BmpWriter_WriteFile(dir + "qev/conbk.bmp", Background(0x302010, 0x080404, nullptr)) &&
       BmpWriter_WriteFile(dir + "qev/conwina.bmp", Panel(205, 128, true, false, true, false, kControlRim)) &&
       BmpWriter_WriteFile(dir + "qev/conwinb.bmp", Panel(205, 128, false, false, true, false, kControlRim)) &&
       BmpWriter_WriteFile(dir + "qev/conwinc.bmp", Panel(16, 128, false, true, true, false, kControlRim)) &&
       BmpWriter_WriteFile(dir + "qev/conwind.bmp", Panel(205, 70, true, false, false, true, kControlRim)) &&
       BmpWriter_WriteFile(dir + "qev/conwine.bmp", Panel(205, 70, false, false, false, true, kControlRim)) &&
       BmpWriter_WriteFile(dir + "qev/conwinf.bmp", Panel(16, 70, false, true, false, true, kControlRim));
  ok = ok && BmpWriter_WriteFile(dir + "QevReset.bmp", Button(0xC04040, "RESET")) &&
       BmpWriter_WriteFile(dir + "q7arrow6.bmp", Arrow(true, 0xF0C040)) &&
       BmpWriter_WriteFile(dir + "q7arrow7.bmp", Arrow(false, 0xF0C040)) &&
       BmpWriter_WriteFile(dir + "q7bgd4.bmp", Background(0x401828, 0x080408, nullptr)) &&
       BmpWriter_WriteFile(dir + "q7prmpt1.bmp", Button(0x30A040, "OK")) &&
       BmpWriter_WriteFile(dir + "q7prmpt2.bmp", Button(0xB03030, "BACK")) &&
       BmpWriter_WriteFile(dir + "q7prmpt4.bmp", Button(0x3070C0, "-/+")) &&
       BmpWriter_WriteFile(dir + "q7prmpt5.bmp", Button(0x8040C0, "UP/DN"));
  return ok;
}
