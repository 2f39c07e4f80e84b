// The in-level display in a headless frame of the demo content: the score
// backdrop and score top left, the time at the top centre, and the trick line
// at the bottom centre once a combo is on the stack.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/world/main.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

struct Shot {
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4]; }
};

Shot ReadShot(const std::string& path) {
  Shot im;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return im;
  img.format = PNG_FORMAT_RGBA;
  im.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, im.rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return Shot{};
  }
  im.w = img.width;
  im.h = img.height;
  return im;
}

// Pixels of a box (host pixels, end exclusive) that pass a test.
template <typename F>
int Count(const Shot& im, int x0, int y0, int x1, int y1, F test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += test(im.At(x, y)) ? 1 : 0;
  return n;
}

struct HudScript {
  std::string clean, combo;
  int comboFrame = 20;
} g_hud;

void HudHook(int32_t frame) {
  if (frame == 12) Png_WriteCapturedFrame(g_hud.clean);
  if (frame == g_hud.comboFrame && MechList != nullptr) {
    Panel* p = &static_cast<CVesk*>(MechList)->mPanel;
    // Two tricks of 500: 1000 points, times 2.
    Panel_AddTrick(p, "Kickflip", 500, PANEL_NO_SPIN, 0, 0);
    Panel_AddTrick(p, "Heelflip", 500, PANEL_NO_SPIN, 0, 0);
  }
  if (frame == g_hud.comboFrame + 2) Png_WriteCapturedFrame(g_hud.combo);
}

class HudFrame : public ::testing::Test {
 protected:
  levelrun::Program program;
  void SetUp() override {
    g_hud = HudScript{};
    g_hud.clean = program.root + "/clean.png";
    g_hud.combo = program.root + "/combo.png";
    Main_SetFrameHook(HudHook);
  }
  void TearDown() override { Main_SetFrameHook(nullptr); }
};

TEST_F(HudFrame, ScoreTimeAndTrickLineAreDrawnAtTheirPlaces) {
  levelrun::Content c;
  c.trg = trgw::DemoParkTrg();
  c.hud = true;
  Host_Options().screenshot = program.root + "/last.png";
  ASSERT_EQ(program.Run(c, 26), 0);
  const Shot clean = ReadShot(g_hud.clean), combo = ReadShot(g_hud.combo);
  ASSERT_EQ(clean.w, 640u);
  ASSERT_EQ(clean.h, 480u);
  ASSERT_EQ(combo.w, 640u);

  // The score backdrop: 64 x 64 virtual units from (25, 25), 1.25 x 2 host
  // pixels each; its inside is dark.
  auto dark = [](const uint8_t* p) { return p[0] < 80 && p[1] < 80 && p[2] < 110; };
  EXPECT_GT(Count(clean, 40, 60, 100, 170, dark), 60 * 110 * 8 / 10);
  // The score "0" in the yellow score font, right of the backdrop around
  // virtual (150, 41).
  auto yellow = [](const uint8_t* p) { return p[0] > 150 && p[1] > 120 && p[2] < 90; };
  EXPECT_GT(Count(clean, 160, 60, 230, 130, yellow), 20);
  // The time in red at the top centre (virtual (256, 48)); nothing of that
  // red on the left and right of it.
  auto red = [](const uint8_t* p) { return p[0] > 150 && p[1] < 120 && p[2] < 120; };
  EXPECT_GT(Count(clean, 280, 80, 360, 130, red), 40);
  EXPECT_EQ(Count(clean, 420, 80, 640, 130, red), 0);
  // No trick line before the combo; during it the digits and "x2" at the
  // bottom centre (virtual (256, 224)), told by the glyphs' black outline,
  // which the floor never comes near.
  auto outline = [](const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; };
  EXPECT_EQ(Count(clean, 200, 444, 440, 478, outline), 0);
  // The points end right of the centre line and the multiplier starts there.
  EXPECT_GT(Count(combo, 240, 444, 320, 478, outline), 40);
  EXPECT_GT(Count(combo, 320, 444, 400, 478, outline), 40);
  EXPECT_EQ(Count(combo, 420, 444, 640, 478, outline), 0);
  // The message line of the two trick names above it (virtual y 205).
  EXPECT_GT(Count(combo, 140, 405, 500, 440, outline), 100);
}

}  // namespace
