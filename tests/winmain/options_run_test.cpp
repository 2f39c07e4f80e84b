// The whole program headless with the options and shop content: from the
// main menu's Options row into the options screen and its windows, each
// frame read back as a PNG (kept with ZV2_KEEP_RUN for a look).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/FrontEnd2.h"
#include "game/screens/MainMenu.h"
#include "tests/winmain/winmain_run.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/shell_writer.h"
#include "tools/content/shop_writer.h"

namespace {

class OptionsRun : public winmainrun::Fixture {
 protected:
  OptionsRun()
      : Fixture("zv2options", {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN, VK_APP4, VK_APP2},
                {BmpWriter_WriteDemo, FrontendWriter_WriteDemo, ShellWriter_WriteDemo, ShopWriter_WriteDemo,
                 CretexWriter_WriteDemo}) {}
  // Left and Enter on the main menu open the options; then the given keys,
  // 30 turns apart.
  RgbaImage Run(const std::vector<int32_t>& keys, int32_t frames, const std::string& name) {
    MainMenuWheelRowSelected = 2;
    winmainrun::TurnScript().presses = {{20, VK_LEFT}, {80, VK_RETURN}};
    winmainrun::PressEvery(keys, 160, 30);
    return RunFor(frames, name);
  }
};

// Pixels of a virtual-screen box brighter than the level on all channels.
int32_t Bright(const RgbaImage& im, int32_t x, int32_t y, int32_t w, int32_t h, int32_t level) {
  return CountInScreenBox(im, x, y, w, h,
                          [level](const uint8_t* p) { return p[0] > level && p[1] > level && p[2] > level; });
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
    winmainrun::TurnScript().presses.clear();
    winmainrun::PressEvery(keys, 40, 30);
    return RunFor(frames, name);
  }
};

TEST_F(ShopRun, TheBarrelTurnsAndTheTrucksShow) {
  const RgbaImage decks = Shop({VK_RIGHT}, 240, "shop.png");
  ASSERT_EQ(decks.w, 640u);
  const RgbaImage trucks = Shop({VK_APP2, VK_RIGHT}, 200, "trucks.png");
  ASSERT_EQ(trucks.w, 640u);
}

}  // namespace
