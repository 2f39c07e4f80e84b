/*
 * Draws a striped, bordered logo for each brand and width class and writes them as separate
 * bitmaps, under file names built the same way as the published name list.
 */
#include "tools/content/logo_writer.h"

namespace {

const char* const kBrands[10] = {"orka", "tund", "rayl", "foxe", "grim", "zeph", "kilo", "mosa", "quin", "brix"};
// Parallel to kBrands: a brand's number indexes both tables, so reorder them together.
const uint32_t kColours[10] = {0xE03020, 0x2060E0, 0xE0C020, 0xE07010, 0x606060,
                               0x20C0C0, 0x9030C0, 0x30A040, 0xF0F0F0, 0xA05030};

}  // namespace

std::vector<std::string> LogoWriter_Names() {
  std::vector<std::string> names;
  for (const char* brand : kBrands)
    for (int c = 1; c <= 4; ++c) names.push_back(std::string(brand) + std::to_string(c) + ".bmp");
  return names;
}

BmpImage LogoWriter_Logo(int brand, int widthClass) {
  BmpImage im;
  im.width = 32 * widthClass;
  im.height = 32;
  // 0 background, 1 brand colour, 2 dark border, 3 white stripe.
  im.palette = {0x101010, kColours[brand % 10], 0x000000, 0xFFFFFF};
  im.usedColours = 4;
  im.indices.resize(static_cast<size_t>(im.width) * im.height);
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      // The border is tested first, so stripes never cut it. Stripes cover 3 of every 16
      // diagonals, shifted by brand: for brand 1, (10, 3) sums to 16 and turns white.
      uint8_t i = 1;
      if (x < 2 || y < 2 || x >= im.width - 2 || y >= im.height - 2) i = 2;
      else if ((x + y + brand * 3) % 16 < 3) i = 3;
      im.indices[static_cast<size_t>(y) * im.width + x] = i;
    }
  return im;
}

bool LogoWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/logos/";
  // The first failed write ends the run.
  for (int b = 0; b < 10; ++b)
    for (int c = 1; c <= 4; ++c)
      if (!BmpWriter_WriteFile(dir + kBrands[b] + std::to_string(c) + ".bmp", LogoWriter_Logo(b, c))) return false;
  return true;
}
