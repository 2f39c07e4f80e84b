// The whole program headless on the shell's content, without a test launch:
// it opens on the main menu's wheel, and Left then Enter on the Options row
// opens the options list; both read back from the presented frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/FrontEnd2.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "tests/winmain/winmain_run.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/medal_writer.h"
#include "tools/content/psx_writer.h"
#include "tools/content/shell_writer.h"
#include "tools/content/skater_writer.h"
#include "tools/content/trg_writer.h"

namespace {

std::vector<std::string> Lines;
void Sink(const char* t) { Lines.emplace_back(t); }

// Held from its turn on, to the end of the run.
constexpr int32_t kHeld = 1 << 30;

class ShellRun : public winmainrun::Fixture {
 protected:
  ShellRun()
      : Fixture("zv2shell", {VK_LEFT, VK_RETURN, VK_DOWN, VK_RIGHT},
                {BmpWriter_WriteDemo, FrontendWriter_WriteDemo, ShellWriter_WriteDemo, CretexWriter_WriteDemo}) {}
};

// How many pixels of a virtual-screen box are near the colour.
int32_t Near(const RgbaImage& im, int32_t x, int32_t y, int32_t w, int32_t h, int r, int g, int b) {
  return NearIn(im, x, y, w, h, r, g, b, 40);
}

TEST_F(ShellRun, OpensOnTheWheelAndTheOptionsRowOpensTheOptions) {
  const RgbaImage wheel = RunFor(120, "wheel.png");
  ASSERT_EQ(wheel.w, 640u);
  EXPECT_GT(Near(wheel, 250, 40, 12, 8, 0xF8, 0xD0, 0x40), 10);       // the pointer above the wheel
  EXPECT_GT(Near(wheel, 130, 120, 16, 20, 0x98, 0x98, 0x46), 50);      // the wheel's rim, left
  EXPECT_GT(Near(wheel, 364, 120, 16, 20, 0x98, 0x98, 0x46), 50);      // and right
  EXPECT_GT(Near(wheel, 40, 215, 30, 10, 0xC0, 0x30, 0x30), 20);       // the exit prompt
  EXPECT_EQ(Near(wheel, 470, 150, 30, 40, 0x98, 0x98, 0x46), 0);       // the background beside it

  // Left turns to Options (row 3), Enter confirms it: the options list,
  // Down held moving its highlight.
  winmainrun::TurnScript().presses = {{20, VK_LEFT}, {80, VK_RETURN}, {160, VK_DOWN, kHeld}};
  const RgbaImage credits = RunFor(200, "credits.png");
  ASSERT_EQ(credits.w, 640u);
  EXPECT_EQ(Near(credits, 130, 120, 16, 20, 0x98, 0x98, 0x46), 0);  // the wheel is gone
  int32_t text = 0;
  for (uint32_t y = 0; y < credits.h; ++y)
    for (uint32_t x = 160; x < 480; ++x) {
      const uint8_t* p = credits.At(x, y);
      if (p[0] > 150 && p[1] > 150 && p[2] > 150) ++text;
    }
  EXPECT_GT(text, 100);  // the list's light rows
}

// The screens between the menu and the game are not built yet: here they
// pick the first choice, so that the menu's SINGLE row launches level 0.
int32_t PickFirst(void*, int32_t* result) {
  *result = 0;
  return 0;
}

TEST_F(ShellRun, TheSingleRowLaunchesAGameThroughTheShell) {
  DemoContext ctx{root, root + "/stage"};
  ASSERT_TRUE(PsxWriter_WriteDemo(ctx) && MedalWriter_WriteDemo(ctx) && SkaterWriter_WriteDemo(ctx) &&
              TrgWriter_WriteDemo(ctx) && Content_PackArchive(ctx));
  static ShellModules modules;
  modules = FrontEnd2_RealModules();
  modules.skaterSelect = PickFirst;
  modules.levelSelect = PickFirst;
  FrontEnd2_SetModules(&modules);
  Lines.clear();
  Debug_SetSink(Sink);
  winmainrun::TurnScript().presses = {{20, VK_RIGHT}, {60, VK_RETURN}};
  RunFor(160, "game.png");
  bool launched = false, shell = false;
  for (const std::string& l : Lines) {
    launched = launched || l.find("Launch The Game Level: 0, Mode: 3") != std::string::npos;
    shell = shell || l.find("Shell Screen: 2 - LEVEL_SELECT") != std::string::npos;
  }
  EXPECT_TRUE(shell);
  EXPECT_TRUE(launched);
  EXPECT_GT(FrontFrameCount, 0);
  EXPECT_EQ(InShell, 1u);
}

}  // namespace
