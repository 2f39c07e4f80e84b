// The in-level display in a headless frame of the demo content: the score
// backdrop and score top left, the time at the top centre, and the trick line
// at the bottom centre once a combo is on the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/world/main.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tests/support/png_read.h"
#include "tools/content/trg_writer.h"

namespace {

struct HudScript {
  std::string clean, combo;
  int comboFrame = 20;
} g_hud;

void HudHook(int32_t frame) {
  // A special meter two thirds full for the clean frame.
  if (frame >= 8 && frame <= 12 && MechList != nullptr) static_cast<CVesk*>(MechList)->mSpecialMeter = 2000 << 12;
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
  const RgbaImage clean = ReadPngRgba(g_hud.clean), combo = ReadPngRgba(g_hud.combo);
  ASSERT_EQ(clean.w, 640u);
  ASSERT_EQ(clean.h, 480u);
  ASSERT_EQ(combo.w, 640u);

  // The score backdrop: 64 x 64 virtual units from (25, 25), 1.25 x 2 host
  // pixels each; the inside of its plate (rows 4 to 23) is dark.
  auto dark = [](const uint8_t* p) { return p[0] < 80 && p[1] < 80 && p[2] < 110; };
  EXPECT_GT(CountPixels(clean, 40, 60, 100, 96, dark), 60 * 36 * 8 / 10);
  // Below it, the special meter's three lines (virtual (24, 55), 80 wide two
  // thirds full) in green, not hidden by the backdrop or the special bar's trough;
  // the trough's gold rim shows round its left part.
  auto green = [](const uint8_t* p) { return p[1] > 100 && p[0] < 60 && p[1] > p[2]; };
  EXPECT_GT(CountPixels(clean, 36, 110, 126, 116, green), 90 * 6 * 7 / 10);
  auto gold = [](const uint8_t* p) { return p[0] > 170 && p[1] > 140 && p[2] < 110; };
  EXPECT_GT(CountPixels(clean, 30, 102, 100, 124, gold), 100);
  // The score "0" in the yellow score font, right of the backdrop around
  // virtual (150, 41).
  auto yellow = [](const uint8_t* p) { return p[0] > 150 && p[1] > 120 && p[2] < 90; };
  EXPECT_GT(CountPixels(clean, 160, 60, 230, 130, yellow), 20);
  // The time in red at the top centre (virtual (256, 48)); nothing of that
  // red on the left and right of it.
  auto red = [](const uint8_t* p) { return p[0] > 150 && p[1] < 120 && p[2] < 120; };
  EXPECT_GT(CountPixels(clean, 280, 80, 360, 130, red), 40);
  EXPECT_EQ(CountPixels(clean, 420, 80, 640, 130, red), 0);
  // No trick line before the combo; during it the digits and "x2" at the
  // bottom centre (virtual (256, 224)), told by the glyphs' black outline,
  // which the floor never comes near.
  auto outline = [](const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; };
  EXPECT_EQ(CountPixels(clean, 200, 444, 440, 478, outline), 0);
  // The points end right of the centre line and the multiplier starts there.
  EXPECT_GT(CountPixels(combo, 240, 444, 320, 478, outline), 40);
  EXPECT_GT(CountPixels(combo, 320, 444, 400, 478, outline), 40);
  EXPECT_EQ(CountPixels(combo, 420, 444, 640, 478, outline), 0);
  // The message line of the two trick names above it (virtual y 205).
  EXPECT_GT(CountPixels(combo, 140, 405, 500, 440, outline), 100);
}

}  // namespace
