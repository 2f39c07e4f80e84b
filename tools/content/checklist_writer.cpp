#include "tools/content/checklist_writer.h"

#include <cstdint>
#include <string>

#include "tools/content/fnt_writer.h"
#include "tools/content/frontend_writer.h"

namespace {

// A clipboard: a dark frame, a paper sheet with ruled lines where the ten
// goals go, and a clip at the top.
BmpImage Background() {
  BmpImage im;
  im.width = 512;
  im.height = 240;
  im.palette = {0x202830, 0x384450, 0xE8E0C8, 0xB8B0A0, 0x908070, 0xC0C0C8};
  im.usedColours = uint32_t(im.palette.size());
  im.indices.assign(size_t(im.width) * size_t(im.height), 0);
  for (int32_t y = 0; y < im.height; y++)
    for (int32_t x = 0; x < im.width; x++) {
      uint8_t c = ((x / 16 + y / 16) & 1) ? 1 : 0;
      const bool paper = x >= 96 && x < 432 && y >= 24 && y < 216;
      if (paper) {
        c = 2;
        // A ruled line under each goal's row (rows from y 60, 16 apart).
        if (y >= 62 && (y - 62) % 16 == 0 && y < 222) c = 3;
        if (x == 124) c = 4;  // the margin, left of the goal texts
      }
      const bool clip = x >= 224 && x < 288 && y >= 14 && y < 30;
      if (clip) c = 5;
      im.indices[size_t(y) * size_t(im.width) + size_t(x)] = c;
    }
  return im;
}

// A rounded button in `rgb` naming its key over what it does (play or back);
// index 0 is the transparent magenta.
BmpImage Button(uint32_t rgb, bool right) {
  BmpImage im;
  im.width = 64;
  im.height = 24;
  im.palette = {0xFF00FF, rgb, 0xF8F8F8, 0x101010};
  im.usedColours = uint32_t(im.palette.size());
  im.indices.assign(size_t(im.width) * size_t(im.height), 0);
  for (int32_t y = 0; y < im.height; y++)
    for (int32_t x = 0; x < im.width; x++) {
      const int32_t dx = x < 6 ? 6 - x : x > 57 ? x - 57 : 0, dy = y < 6 ? 6 - y : y > 17 ? y - 17 : 0;
      if (dx * dx + dy * dy > 36) continue;
      im.indices[size_t(y) * size_t(im.width) + size_t(x)] = dx * dx + dy * dy > 25 ? 3 : 1;
    }
  BmpWriter_Stamp(im, right ? "ENTER" : "HOME", 32, 7, 1, 2, 3);
  BmpWriter_Stamp(im, right ? "PLAY" : "BACK", 32, 16, 1, 2, 3);
  return im;
}

}  // namespace

BmpImage ChecklistWriter_Background() { return Background(); }

bool ChecklistWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  return BmpWriter_WriteFile(dir + "q7bgd6.bmp", Background()) &&
         BmpWriter_WriteFile(dir + "QevPlay.bmp", Button(0x30A040, true)) &&
         BmpWriter_WriteFile(dir + "QevBack.bmp", Button(0xB03030, false)) &&
         FntWriter_WriteFile(dir + "q7goal.fnt", FrontendWriter_LowerFont(FrontendWriter_FontZoom("q7goal.fnt"), 0x303848));
}
