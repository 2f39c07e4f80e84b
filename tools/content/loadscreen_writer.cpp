/*
 * Paints the 512 x 240 palette-indexed pictures pixel by pixel and writes them, with two caption
 * fonts, into the stage's data directory. Each painter starts from a blank image, picks a palette
 * index per pixel and stores it through the bounds-checked setter. Within a pixel the tests run
 * from back to front, so a later match replaces an earlier one.
 */
#include "tools/content/loadscreen_writer.h"

#include <cstdint>
#include <string>

#include "tools/content/fnt_writer.h"
#include "tools/content/frontend_writer.h"

namespace {

// Index 0 fills the image, so a palette's first entry is its background. The colour count is read
// from the image after the move, since the parameter no longer holds the entries.
BmpImage Blank(std::vector<uint32_t> palette) {
  BmpImage im;
  im.width = 512;
  im.height = 240;
  im.palette = std::move(palette);
  im.usedColours = uint32_t(im.palette.size());
  im.indices.assign(size_t(im.width) * size_t(im.height), 0);
  return im;
}

void Set(BmpImage& im, int32_t x, int32_t y, uint8_t c) {
  if (x >= 0 && x < im.width && y >= 0 && y < im.height) im.indices[size_t(y) * size_t(im.width) + size_t(x)] = c;
}

// Concrete blue with diagonal stripes; a darker panel under the captions
// (title centred at y 60, rules from x 26 and y 90) and a strip under the
// prompts at y 220.
BmpImage Rules() {
  BmpImage im = Blank({0x203048, 0x283C58, 0x101820, 0x182430, 0x6080A0});
  for (int32_t y = 0; y < im.height; y++)
    for (int32_t x = 0; x < im.width; x++) {
      // Stripes are 24 wide along x + y: at (20, 10) the sum 30 gives band 1, which is odd and
      // takes colour 1.
      uint8_t c = ((x + y) / 24) & 1 ? 1 : 0;
      if (x >= 16 && x < 496 && y >= 48 && y < 208) c = 2;
      if (y >= 212) c = 3;
      // Must follow the panel test, because rows 48 and 207 are the panel's own first and last
      // rows.
      if ((x >= 16 && x < 496) && (y == 48 || y == 207)) c = 4;
      Set(im, x, y, c);
    }
  return im;
}

// A film strip across the middle: sprocket holes above and below.
BmpImage Replay() {
  BmpImage im = Blank({0x181818, 0x303030, 0xD0D0D0, 0x604020});
  for (int32_t y = 0; y < im.height; y++)
    for (int32_t x = 0; x < im.width; x++) {
      uint8_t c = 0;
      if (y >= 60 && y < 180) {
        c = 1;
        const bool holes = (y >= 66 && y < 76) || (y >= 164 && y < 174);
        if (holes && (x % 32) >= 8 && (x % 32) < 20) c = 2;
        // Four frames of 112 pixels, one per 128, so neighbours stand 16 apart; their rows never
        // meet the hole rows.
        if (y >= 84 && y < 156 && (x % 128) >= 8 && (x % 128) < 120) c = 3;
      }
      Set(im, x, y, c);
    }
  return im;
}

// A level's picture: a sky over a ground, a band of the level's own colour
// and a frame.
BmpImage LevelPicture(int32_t level) {
  // Each level adds a fixed step to every colour byte: level 2 gives 0x584820. From level 12 the
  // middle byte would carry into the top one.
  const uint32_t band = 0x402010u + uint32_t(level) * 0x0C1408u;
  BmpImage im = Blank({0x5078A8, 0x486038, band & 0xFFFFFFu, 0x101010});
  for (int32_t y = 0; y < im.height; y++)
    for (int32_t x = 0; x < im.width; x++) {
      uint8_t c = y < 140 ? 0 : 1;
      if (y >= 100 && y < 140 && ((x / 40) & 1)) c = 2;
      if (x < 6 || x >= 506 || y < 6 || y >= 234) c = 3;
      Set(im, x, y, c);
    }
  return im;
}

}  // namespace

BmpImage LoadScreenWriter_LevelPicture(int32_t level) { return LevelPicture(level); }

BmpImage LoadScreenWriter_Rules() { return Rules(); }
BmpImage LoadScreenWriter_Replay() { return Replay(); }

bool LoadScreenWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  bool ok = BmpWriter_WriteFile(dir + "loadingg.bmp", Rules()) && BmpWriter_WriteFile(dir + "loadingt.bmp", Replay());
  const struct {
    const char* name;
    int32_t level;
  } pictures[] = {{"q7bgd7.bmp", 2}, {"q7bgd8.bmp", 5}, {"q7bgd9.bmp", 7}, {"q7bgd12.bmp", 8}, {"q7bgd11.bmp", 9}};
  // After a failed write the short circuit skips the remaining pictures, but files already written
  // stay.
  for (const auto& p : pictures) ok = ok && BmpWriter_WriteFile(dir + p.name, LevelPicture(p.level));
  return ok;
}

bool LoadScreenWriter_WriteCaptionFonts(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  return FntWriter_WriteFile(dir + "q7font1.fnt", FntWriter_DemoFull(FrontendWriter_FontZoom("q7font1.fnt"), 0xF0D070)) &&
         FntWriter_WriteFile(dir + "q7skata1.fnt", FntWriter_DemoFull(FrontendWriter_FontZoom("q7skata1.fnt"), 0xF0A040));
}
