// The whole program headless with the options and shop content: from the
// main menu's Options row into the options screen and its windows, each
// frame read back as a PNG (kept with ZV2_KEEP_RUN for a look).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/screens/MainMenu.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/keys.h"
#include "pc/platform/mmtimer.h"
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
#include "tools/content/shop_writer.h"

namespace {

// Keys pressed for four turns from the given turn.
std::vector<std::pair<int32_t, int32_t>> Presses;
int32_t Turns = 0;
const int32_t kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN, VK_APP4, VK_APP2};

void Turn() {
  ++Turns;
  for (int32_t key : kKeys) {
    bool down = false;
    for (const auto& p : Presses) down = down || (p.second == key && Turns >= p.first && Turns < p.first + 4);
    if (Keys_IsDown(key) != down) Keys_SetDown(key, down);
  }
  MMTimer_Fire(1);
}

class OptionsRun : public ::testing::Test {
 protected:
  std::string root;
  void SetUp() override {
    char tmpl[] = "/tmp/zv2optionsXXXXXX";
    root = mkdtemp(tmpl);
    WinCE_ResetMemory();
    WinCE_SetFreeMemory(256ull << 20);
    WinCE_ClearMessageBoxes();
    WinCE_SetMessageBoxDisplay(false);
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    DemoContext ctx{root, root + "/stage"};
    ASSERT_TRUE(Content_MakeDirs(ctx.stageDir) && Content_DemoConfig(ctx) && BmpWriter_WriteDemo(ctx) &&
                FrontendWriter_WriteDemo(ctx) && ShellWriter_WriteDemo(ctx) && ShopWriter_WriteDemo(ctx) &&
                CretexWriter_WriteDemo(ctx) && Content_PackArchive(ctx));
    Front_ClearLaunch();
    MainMenuWheelRowSelected = 2;
    Presses.clear();
  }
  void TearDown() override {
    for (int32_t k : kKeys) Keys_SetDown(k, false);
    FrontEnd2_SetModules(nullptr);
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
  // Left and Enter on the main menu open the options; then the given keys,
  // 30 turns apart.
  RgbaImage Run(const std::vector<int32_t>& keys, int32_t frames, const std::string& name) {
    MainMenuWheelRowSelected = 2;
    Presses = {{20, VK_LEFT}, {80, VK_RETURN}};
    int32_t at = 160;
    for (int32_t k : keys) {
      Presses.push_back({at, k});
      at += 30;
    }
    const std::string shot = root + "/" + name;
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

// Pixels of a virtual-screen box brighter than the level on all channels.
int32_t Bright(const RgbaImage& im, int32_t x, int32_t y, int32_t w, int32_t h, int32_t level) {
  int32_t n = 0;
  for (int32_t py = y * 2; py < (y + h) * 2; ++py)
    for (int32_t px = x * 640 / 512; px < (x + w) * 640 / 512; ++px) {
      if (px < 0 || py < 0 || px >= int32_t(im.w) || py >= int32_t(im.h)) continue;
      const uint8_t* p = im.At(px, py);
      if (p[0] > level && p[1] > level && p[2] > level) ++n;
    }
  return n;
}

TEST_F(OptionsRun, TheMainListAndTheSoundLevels) {
  const RgbaImage list = Run({}, 200, "options.png");
  ASSERT_EQ(list.w, 640u);
  EXPECT_GT(Bright(list, 150, 20, 212, 200, 100), 200);  // the rows' text
  const RgbaImage sound = Run({VK_DOWN, VK_DOWN, VK_RETURN, VK_RIGHT}, 320, "sound.png");
  ASSERT_EQ(sound.w, 640u);
}

TEST_F(OptionsRun, TheWindowsOfTheList) {
  // Cheats are closed in a fresh career: the highlight skips that row.
  const RgbaImage scores = Run({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_RIGHT}, 400, "scores.png");
  ASSERT_EQ(scores.w, 640u);
  EXPECT_GT(Bright(scores, 100, 80, 300, 140, 100), 200);  // the table's rows
  const RgbaImage gaps = Run({VK_UP, VK_UP, VK_UP, VK_RETURN}, 320, "gaps.png");
  ASSERT_EQ(gaps.w, 640u);
  const RgbaImage display = Run({VK_UP, VK_UP, VK_RETURN, VK_DOWN, VK_RIGHT}, 360, "display.png");
  ASSERT_EQ(display.w, 640u);
  const RgbaImage saved = Run({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 360, "saved.png");
  ASSERT_EQ(saved.w, 640u);
}

}  // namespace

namespace {

// The main menu's stand-in goes straight to the shop, in a career.
int32_t ToTheShop(void*, int32_t* result) {
  ShellGameType = 1;
  *result = 41;
  return 41;
}

class ShopRun : public OptionsRun {
 protected:
  RgbaImage Shop(const std::vector<int32_t>& keys, int32_t frames, const std::string& name) {
    static ShellModules modules;
    modules = FrontEnd2_RealModules();
    modules.mainMenu = ToTheShop;
    FrontEnd2_SetModules(&modules);
    Presses.clear();
    int32_t at = 40;
    for (int32_t k : keys) {
      Presses.push_back({at, k});
      at += 30;
    }
    const std::string shot = root + "/" + name;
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

TEST_F(ShopRun, TheBarrelTurnsAndTheTrucksShow) {
  const RgbaImage decks = Shop({VK_RIGHT}, 240, "shop.png");
  ASSERT_EQ(decks.w, 640u);
  const RgbaImage trucks = Shop({VK_APP2, VK_RIGHT}, 200, "trucks.png");
  ASSERT_EQ(trucks.w, 640u);
}

}  // namespace
