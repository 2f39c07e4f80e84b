// The whole program headless: from the main menu's "create skater" row into
// the creator select, its slot list and its load through the card screen
// (kept with ZV2_KEEP_RUN for a look).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game/creator/cresel.h"
#include "game/engine/pad.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/frontend/mmu.h"
#include "game/screens/MainMenu.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/pcinput.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/keys.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/wince.h"
#include "pc/platform/window.h"
#include "tests/support/png_read.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/config_writer.h"
#include "tools/content/cresel_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/demo.h"
#include "tools/content/fnt_writer.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/pkr_writer.h"
#include "tools/content/save_writer.h"
#include "tools/content/shell_writer.h"
#include "tools/content/shop_writer.h"

namespace {

int32_t Turns = 0;
// Enter on the main menu at turn 80.
void Turn() {
  ++Turns;
  const bool down = Turns >= 80 && Turns < 84;
  if (Keys_IsDown(VK_RETURN) != down) Keys_SetDown(VK_RETURN, down);
  MMTimer_Fire(1);
}

// The load button on the select screen's list, once, after it has settled.
int32_t SelectReads = 0;
bool PressLoad = false;
uint32_t Words(uint32_t words) {
  if (!TheCreateSelect) return words;
  ++SelectReads;
  return PressLoad && SelectReads >= 40 && SelectReads < 42 ? words | uint32_t(PADW_CIRCLE) : words;
}

class CreatorRun : public ::testing::Test {
 protected:
  std::string root;
  void SetUp() override {
    char tmpl[] = "/tmp/zv2creatorXXXXXX";
    root = mkdtemp(tmpl);
    WinCE_ResetMemory();
    WinCE_SetFreeMemory(256ull << 20);
    WinCE_ClearMessageBoxes();
    WinCE_SetMessageBoxDisplay(false);
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    DemoContext ctx{root, root + "/stage"};
    ASSERT_TRUE(Content_MakeDirs(ctx.stageDir) && Content_DemoConfig(ctx) && BmpWriter_WriteDemo(ctx) &&
                FntWriter_WriteDemo(ctx) && FrontendWriter_WriteDemo(ctx) && ShellWriter_WriteDemo(ctx) &&
                CreselWriter_WriteDemo(ctx) && ShopWriter_WriteDemo(ctx) && CretexWriter_WriteDemo(ctx) &&
                SaveWriter_WriteDemo(ctx) && Content_PackArchive(ctx));
    Front_ClearLaunch();
  }
  void TearDown() override {
    Keys_SetDown(VK_RETURN, false);
    Pad_SetWordsHook(nullptr);
    D3DTimer_SetWaitHook(nullptr);
    MMTimer_SetManual(false);
    Host_Options().root.clear();
    Host_Options().screenshot.clear();
    Host_Options().headless = false;
    Host_Options().frames = -1;
    MainMenuWheelRowSelected = 2;
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    WinCE_ResetMemory();
    WinCE_ClearMessageBoxes();
    std::error_code ec;
    if (!getenv("ZV2_KEEP_RUN")) std::filesystem::remove_all(root, ec);
  }
  RgbaImage Run(int32_t frames, const std::string& name) {
    MainMenuWheelRowSelected = 5;
    const std::string shot = root + "/" + name;
    ConfigFile.Clear();
    Host_Options().root = root;
    Host_Options().headless = true;
    Host_Options().frames = frames;
    Host_Options().screenshot = shot;
    MMTimer_SetManual(true);
    Turns = 0;
    SelectReads = 0;
    D3DTimer_SetWaitHook(Turn);
    Pad_SetWordsHook(Words);
    Window_ResetForTest();
    EXPECT_EQ(WinMain(nullptr, nullptr, u"", 1), 0);
    return ReadPngRgba(shot);
  }
};

int32_t Bright(const RgbaImage& im, int32_t x, int32_t y, int32_t w, int32_t h, int32_t level) {
  int32_t n = 0;
  for (int32_t py = y * 2; py < (y + h) * 2; ++py)
    for (int32_t px = x * 640 / 512; px < (x + w) * 640 / 512; ++px) {
      if (px < 0 || py < 0 || px >= int32_t(im.w) || py >= int32_t(im.h)) continue;
      const uint8_t* p = im.At(px, py);
      if (p[0] > level || p[1] > level || p[2] > level) ++n;
    }
  return n;
}

TEST_F(CreatorRun, TheCreateSkaterRowOpensTheSelectAndItsLoad) {
  PressLoad = false;
  const RgbaImage list = Run(160, "creator_select_run.png");
  ASSERT_EQ(list.w, 640u);
  EXPECT_GT(Bright(list, 150, 60, 212, 120, 110), 200);  // title, four slots, Back
  EXPECT_GT(SelectReads, 30);
  // Load on the empty first slot: the card screen lists the demo career.
  PressLoad = true;
  const RgbaImage card = Run(200, "creator_select_load_run.png");
  ASSERT_EQ(card.w, 640u);
  EXPECT_GT(Bright(card, 16, 57, 300, 50, 110), 100);
}

}  // namespace
