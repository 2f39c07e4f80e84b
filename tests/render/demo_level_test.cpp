// The headless program on the demo content: the title first, then the demo
// level through the spool queue, a view, the ordering table and the
// primitive pipeline, ending in the screenshot. Sample points are placed by
// the first level frame's camera: at (0, -800, -3000) looking along +z with
// the projection distance of half the screen width (320).
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/world/demo.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/window.h"
#include "pc/platform/wince.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/config_writer.h"
#include "tools/content/demo.h"
#include "tools/content/pkr_writer.h"
#include "tools/content/psx_writer.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
  int r, g, b;
};

struct Image {
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;
  Rgb At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4];
    return Rgb{p[0], p[1], p[2]};
  }
};

Image ReadPng(const std::string& path) {
  Image im;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return im;
  img.format = PNG_FORMAT_RGBA;
  im.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, im.rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return Image{};
  }
  im.w = img.width;
  im.h = img.height;
  return im;
}

bool Black(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }
// The concrete floor: grey under a white face colour.
bool Grey(Rgb c) { return std::abs(c.r - c.g) <= 12 && std::abs(c.g - c.b) <= 12 && std::max({c.r, c.g, c.b}) >= 60; }
// Brick: more red than green and blue.
bool Reddish(Rgb c) { return c.r >= 40 && c.r * 10 >= c.g * 13 && c.r * 10 >= c.b * 13; }
// Wood: orange-brown.
bool Wooden(Rgb c) { return c.r > c.b + 40 && c.r >= c.g && c.g > c.b; }
// The painted quarter pipe under a blue face colour.
bool Bluish(Rgb c) { return c.b > c.r + 10 && c.b >= c.g; }
// Hazard stripes: yellow or near black.
bool Hazard(Rgb c) { return (c.r > 150 && c.g > 120 && c.b < 100) || std::max({c.r, c.g, c.b}) < 80; }

std::string Show(Rgb c) {
  char b[32];
  std::snprintf(b, sizeof b, "(%d,%d,%d)", c.r, c.g, c.b);
  return b;
}

class DemoLevelRun : public ::testing::Test {
 protected:
  std::string root;
  void SetUp() override {
    char tmpl[] = "/tmp/zv2demoXXXXXX";
    root = mkdtemp(tmpl);
    WinCE_ResetMemory();
    WinCE_SetFreeMemory(256ull << 20);
    WinCE_ClearMessageBoxes();
    WinCE_SetMessageBoxDisplay(false);
    ConfigFile.Clear();
    ConfigVersionReset = 0;
  }
  void TearDown() override {
    Host_Options().root.clear();
    Host_Options().screenshot.clear();
    Host_Options().frames = -1;
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    WinCE_ResetMemory();
    WinCE_ClearMessageBoxes();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The demo content (configuration, bitmaps, and the models when asked)
  // packed into the archive, then the program for `frames` frames.
  Image Run(bool withLevel, int frames) {
    DemoContext ctx{root, root + "/stage"};
    EXPECT_TRUE(Content_MakeDirs(ctx.stageDir));
    EXPECT_TRUE(Content_DemoConfig(ctx));
    EXPECT_TRUE(BmpWriter_WriteDemo(ctx));
    if (withLevel) {
      EXPECT_TRUE(PsxWriter_WriteDemo(ctx));
    }
    EXPECT_TRUE(Content_PackArchive(ctx));
    Host_Options().root = root;
    Host_Options().headless = true;
    Host_Options().frames = frames;
    Host_Options().screenshot = root + "/shot.png";
    // A finished run leaves its own close message queued.
    Window_ResetForTest();
    EXPECT_EQ(WinMain(nullptr, nullptr, u"", 1), 0);
    EXPECT_TRUE(WinCE_MessageBoxes().empty());
    Image im = ReadPng(root + "/shot.png");
    EXPECT_EQ(im.w, 640u);
    EXPECT_EQ(im.h, 480u);
    return im;
  }
};

TEST_F(DemoLevelRun, FirstLevelFrameShowsThePark) {
  const Image im = Run(true, DEMO_TITLE_FRAMES + 1);
  ASSERT_EQ(im.rgba.size(), 640u * 480u * 4u);
  // A point at height y (up negative) and depth d ahead of the eye (800 up)
  // lands on screen row 240 + 320 (y + 800) / d; x on column 320 + 320 x / d.
  // Above the horizon and the far quarter pipe's top (row 262) nothing, and
  // the title is gone.
  for (auto [x, y] : {std::pair{320, 100}, {20, 20}, {600, 200}, {320, 230}}) {
    EXPECT_TRUE(Black(im.At(x, y))) << x << "," << y << " " << Show(im.At(x, y));
  }
  auto all = [&](int x, int y, bool (*test)(Rgb)) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (!test(im.At(x + dx, y + dy))) return false;
    return true;
  };
  struct Want {
    const char* what;
    int x, y;
    bool (*test)(Rgb);
  };
  const Want wants[] = {
      // The far quarter pipe's curve: from its top (row 262) to its foot (row 284).
      {"far quarter pipe", 320, 272, Bluish},
      // The kicker's slope: rows 348 (top edge, 1900 ahead) to 410 (foot, 1500 ahead).
      {"kicker", 320, 380, Wooden},
      {"kicker", 300, 400, Wooden},
      // The tower's front, 4600 ahead and 2000 to the left: columns 146 to 216.
      {"tower", 185, 250, Reddish},
      // The pit's far wall seen through the hole: rows 342 to 368 around column 142.
      {"pit", 142, 356, Hazard},
      // Concrete before the kicker and beside it, and between the kicker and the decks.
      {"floor", 320, 450, Grey},
      {"floor", 100, 450, Grey},
      {"floor", 540, 450, Grey},
      {"floor", 320, 300, Grey},
  };
  for (const Want& w : wants) EXPECT_TRUE(all(w.x, w.y, w.test)) << w.what << " " << w.x << "," << w.y << " " << Show(im.At(w.x, w.y));
}

TEST_F(DemoLevelRun, WithoutTheLevelTheTitleStays) {
  const Image im = Run(false, DEMO_TITLE_FRAMES + 1);
  ASSERT_EQ(im.rgba.size(), 640u * 480u * 4u);
  // The title background's sky at the top, blue above red and green.
  const Rgb sky = im.At(320, 4);
  EXPECT_GT(sky.b, sky.r + 30) << Show(sky);
  EXPECT_GT(sky.b, sky.g + 30) << Show(sky);
}

}  // namespace
