// A headless frame of the demo park during a combo the pad scripted (a
// manual from Up, Down): the skater in front of the camera, the score and
// its backdrop, the time, the combo's points on the trick line, the trick's
// name above it and the manual's balance meter, at their places.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/world/main.h"
#include "pc/platform/keys.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tests/support/png_read.h"
#include "tools/content/trg_writer.h"

namespace {

struct ComboRun {
  std::string shot;
  int shotFrame = 36;
  int stackAtShot = -1, pointsAtShot = 0;
} g_run;

using levelrun::SetKey;

void Hook(int32_t frame) {
  CVesk* s = PlayerSkaters[0];
  if (s == nullptr) return;
  if (frame == 0) Settings.mPlayers[0].mAutokick = 1;
  // The manual: Up, then Down, two frames each.
  SetKey(VK_UP, frame >= 10 && frame < 12);
  SetKey(VK_DOWN, frame >= 13 && frame < 15);
  // The picture of the frame before this hook.
  if (frame == g_run.shotFrame) {
    g_run.stackAtShot = s->mPanel.mStackCount;
    g_run.pointsAtShot = Panel_GetTrickPoints(&s->mPanel);
    Png_WriteCapturedFrame(g_run.shot);
  }
}

TEST(ComboFrame, SkaterAndHudDuringAScriptedCombo) {
  levelrun::Program program;
  g_run = ComboRun{};
  const char* keep = std::getenv("ZV2_COMBO_SHOT");
  g_run.shot = keep ? keep : program.root + "/combo.png";
  Keys_ResetForTest();
  Main_SetFrameHook(Hook);
  FrontFrameCount = 0;
  Host_Options().screenshot = program.root + "/last.png";
  levelrun::Content c{false, true, trgw::DemoParkTrg()};
  c.tricks = true;
  c.hud = true;
  const int rc = program.Run(c, 40);
  Main_SetFrameHook(nullptr);
  Keys_ResetForTest();
  ASSERT_EQ(rc, 0);
  // The manual is on the stack with its points.
  ASSERT_EQ(g_run.stackAtShot, 1);
  ASSERT_GT(g_run.pointsAtShot, 0);
  const RgbaImage im = ReadPngRgba(g_run.shot);
  ASSERT_EQ(im.w, 640u);
  ASSERT_EQ(im.h, 480u);
  // The skater's shirt near the middle of the view.
  auto shirt = [](const uint8_t* p) { return p[0] > 180 && p[1] > 70 && p[1] < 160 && p[2] < 120 && p[0] > p[1] + 60; };
  EXPECT_GT(CountPixels(im, 260, 200, 380, 380, shirt), 50);
  // The score backdrop top left (dark inside), the score in yellow right of
  // it, the time in red at the top centre.
  auto dark = [](const uint8_t* p) { return p[0] < 80 && p[1] < 80 && p[2] < 110; };
  EXPECT_GT(CountPixels(im, 40, 60, 100, 96, dark), 60 * 36 * 8 / 10);
  auto yellow = [](const uint8_t* p) { return p[0] > 150 && p[1] > 120 && p[2] < 90; };
  EXPECT_GT(CountPixels(im, 160, 60, 230, 130, yellow), 20);
  auto red = [](const uint8_t* p) { return p[0] > 150 && p[1] < 120 && p[2] < 120; };
  EXPECT_GT(CountPixels(im, 280, 80, 360, 130, red), 40);
  // The manual's balance meter: a red gauge at virtual x 200 over y 90..150,
  // four pixels thick, with the green marker of the balance on it.
  auto gauge = [](const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
  EXPECT_GT(CountPixels(im, 248, 176, 262, 306, gauge), 4 * 110);
  auto marker = [](const uint8_t* p) { return p[1] > 200 && p[0] < 100 && p[2] < 100; };
  EXPECT_GT(CountPixels(im, 248, 176, 266, 306, marker), 10);
  // One trick: its points centred on the trick line (virtual (256, 224)),
  // told by the glyphs' black outline; the name on the message line above.
  auto outline = [](const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; };
  EXPECT_GT(CountPixels(im, 260, 444, 380, 478, outline), 40);
  EXPECT_GT(CountPixels(im, 200, 405, 440, 440, outline), 40);
}

}  // namespace
