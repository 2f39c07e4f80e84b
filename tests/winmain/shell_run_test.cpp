// The whole program headless on the shell's content, without a test launch:
// it opens on the main menu's wheel, and Left then Enter on the Options row
// opens the options list; both read back from the presented frame.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/screens/MainMenu.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/keys.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "pc/platform/wince.h"
#include "pc/platform/window.h"
#include "tests/support/png_read.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/config_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/demo.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/pkr_writer.h"
#include "tools/content/shell_writer.h"
#include "tools/content/medal_writer.h"
#include "tools/content/psx_writer.h"
#include "tools/content/skater_writer.h"
#include "tools/content/trg_writer.h"
#include "pc/debug.h"
#include "game/world/main.h"

namespace {

int32_t Turns = 0;
int32_t LeftAt = -1, EnterAt = -1, DownFrom = -1, RightAt = -1;
std::vector<std::string> Lines;
void Sink(const char* t) { Lines.emplace_back(t); }

void Turn() {
  ++Turns;
  auto key = [](int32_t code, bool down) {
    if (Keys_IsDown(code) != down) Keys_SetDown(code, down);
  };
  key(VK_LEFT, LeftAt >= 0 && Turns >= LeftAt && Turns < LeftAt + 4);
  key(VK_RETURN, EnterAt >= 0 && Turns >= EnterAt && Turns < EnterAt + 4);
  key(VK_DOWN, DownFrom >= 0 && Turns >= DownFrom);
  key(VK_RIGHT, RightAt >= 0 && Turns >= RightAt && Turns < RightAt + 4);
  MMTimer_Fire(1);
}

class ShellRun : public ::testing::Test {
 protected:
  std::string root;
  void SetUp() override {
    char tmpl[] = "/tmp/zv2shellXXXXXX";
    root = mkdtemp(tmpl);
    WinCE_ResetMemory();
    WinCE_SetFreeMemory(256ull << 20);
    WinCE_ClearMessageBoxes();
    WinCE_SetMessageBoxDisplay(false);
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    DemoContext ctx{root, root + "/stage"};
    ASSERT_TRUE(Content_MakeDirs(ctx.stageDir) && Content_DemoConfig(ctx) && BmpWriter_WriteDemo(ctx) &&
                FrontendWriter_WriteDemo(ctx) && ShellWriter_WriteDemo(ctx) && CretexWriter_WriteDemo(ctx) &&
                Content_PackArchive(ctx));
    Front_ClearLaunch();
    // Each run opens on the first visit's row, CAREER.
    MainMenuWheelRowSelected = 2;
    Turns = 0;
    LeftAt = EnterAt = DownFrom = RightAt = -1;
  }
  void TearDown() override {
    for (int32_t k : {int32_t(VK_LEFT), int32_t(VK_RETURN), int32_t(VK_DOWN), int32_t(VK_RIGHT)}) Keys_SetDown(k, false);
    FrontEnd2_SetModules(nullptr);
    Debug_SetSink(nullptr);
    D3DTimer_SetWaitHook(nullptr);
    MMTimer_SetManual(false);
    Host_Options().root.clear();
    Host_Options().screenshot.clear();
    Host_Options().headless = false;
    Host_Options().frames = -1;
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    WinCE_ResetMemory();
    WinCE_ClearMessageBoxes();
    std::error_code ec;
    if (!getenv("ZV2_KEEP_RUN")) std::filesystem::remove_all(root, ec);
  }
  RgbaImage Run(int32_t frames, const std::string& shot) {
    ConfigFile.Clear();
    Host_Options().root = root;
    Host_Options().headless = true;
    Host_Options().frames = frames;
    Host_Options().screenshot = shot;
    MMTimer_SetManual(true);
    Turns = 0;
    D3DTimer_SetWaitHook(Turn);
    Window_ResetForTest();
    EXPECT_EQ(WinMain(nullptr, nullptr, u"", 1), 0);
    return ReadPngRgba(shot);
  }
};

// How many pixels of a virtual-screen box are near the colour.
int32_t Near(const RgbaImage& im, int32_t x, int32_t y, int32_t w, int32_t h, int r, int g, int b) {
  int32_t n = 0;
  for (int32_t py = y * 2; py < (y + h) * 2; ++py)
    for (int32_t px = x * 640 / 512; px < (x + w) * 640 / 512; ++px) {
      if (px < 0 || py < 0 || px >= int32_t(im.w) || py >= int32_t(im.h)) continue;
      const uint8_t* p = im.At(px, py);
      if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40) ++n;
    }
  return n;
}

TEST_F(ShellRun, OpensOnTheWheelAndTheOptionsRowOpensTheOptions) {
  const RgbaImage wheel = Run(120, root + "/wheel.png");
  ASSERT_EQ(wheel.w, 640u);
  EXPECT_GT(Near(wheel, 250, 40, 12, 8, 0xF8, 0xD0, 0x40), 10);       // the pointer above the wheel
  EXPECT_GT(Near(wheel, 130, 120, 16, 20, 0x98, 0x98, 0x46), 50);      // the wheel's rim, left
  EXPECT_GT(Near(wheel, 364, 120, 16, 20, 0x98, 0x98, 0x46), 50);      // and right
  EXPECT_GT(Near(wheel, 40, 215, 30, 10, 0xC0, 0x30, 0x30), 20);       // the exit prompt
  EXPECT_EQ(Near(wheel, 470, 150, 30, 40, 0x98, 0x98, 0x46), 0);       // the background beside it

  // Left turns to Options (row 3), Enter confirms it: the options list,
  // Down held moving its highlight.
  LeftAt = 20;
  EnterAt = 80;
  DownFrom = 160;
  const RgbaImage credits = Run(200, root + "/credits.png");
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
  RightAt = 20;
  EnterAt = 60;
  Run(160, root + "/game.png");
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
