// The whole program headless on the shell's content: from the main menu's
// free-skate row, Square (K) opens the two-player select, whose background,
// heading and rows come from the packed archive; Down moves to "Horse". The
// video and control screens' folder is in the archive too.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/screens/MainMenu.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/files/pkr.h"
#include "pc/config/config.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/keys.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "pc/platform/wince.h"
#include "pc/platform/window.h"
#include "tests/support/png_read.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/checklist_writer.h"
#include "tools/content/config_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/demo.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/pkr_writer.h"
#include "tools/content/setup_writer.h"
#include "tools/content/shell_writer.h"

namespace {

constexpr int32_t kSquare = 193;  // K on the desktop
int32_t Turns = 0;

struct KeyWindow {
  int32_t code, from;
};
// Right twice (CAREER to PRACTICE), Square, then Down twice.
constexpr KeyWindow kKeys[] = {{VK_RIGHT, 20}, {VK_RIGHT, 60}, {kSquare, 110}, {VK_DOWN, 170}, {VK_DOWN, 200}};

void Turn() {
  ++Turns;
  for (int32_t code : {int32_t(VK_RIGHT), kSquare, int32_t(VK_DOWN)}) {
    bool down = false;
    for (const KeyWindow& k : kKeys) down = down || (k.code == code && Turns >= k.from && Turns < k.from + 4);
    if (Keys_IsDown(code) != down) Keys_SetDown(code, down);
  }
  MMTimer_Fire(1);
}

// Pixels of a virtual-screen box near the colour.
int32_t Near(const RgbaImage& im, int32_t x, int32_t y, int32_t w, int32_t h, int r, int g, int b) {
  int32_t n = 0;
  for (int32_t py = y * 2; py < (y + h) * 2; ++py)
    for (int32_t px = x * 640 / 512; px < (x + w) * 640 / 512; ++px) {
      if (px < 0 || py < 0 || px >= int32_t(im.w) || py >= int32_t(im.h)) continue;
      const uint8_t* p = im.At(px, py);
      if (std::abs(p[0] - r) < 30 && std::abs(p[1] - g) < 30 && std::abs(p[2] - b) < 30) ++n;
    }
  return n;
}

TEST(TwoPlayerRun, SquareOnFreeSkateOpensTheTwoPlayerSelect) {
  char tmpl[] = "/tmp/zv2twoXXXXXX";
  const std::string root = mkdtemp(tmpl);
  WinCE_ResetMemory();
  WinCE_SetFreeMemory(256ull << 20);
  WinCE_ClearMessageBoxes();
  WinCE_SetMessageBoxDisplay(false);
  ConfigFile.Clear();
  ConfigVersionReset = 0;
  DemoContext ctx{root, root + "/stage"};
  ASSERT_TRUE(Content_MakeDirs(ctx.stageDir) && Content_DemoConfig(ctx) && BmpWriter_WriteDemo(ctx) &&
              FrontendWriter_WriteDemo(ctx) && ShellWriter_WriteDemo(ctx) && CretexWriter_WriteDemo(ctx) &&
              ChecklistWriter_WriteDemo(ctx) && SetupWriter_WriteDemo(ctx) && Content_PackArchive(ctx));
  Front_ClearLaunch();
  MainMenuWheelRowSelected = 2;
  const std::string shot = root + "/multisel.png";
  Host_Options().root = root;
  Host_Options().headless = true;
  Host_Options().frames = 120;
  Host_Options().screenshot = shot;
  MMTimer_SetManual(true);
  Turns = 0;
  D3DTimer_SetWaitHook(Turn);
  Window_ResetForTest();
  EXPECT_EQ(WinMain(nullptr, nullptr, u"", 1), 0);
  const RgbaImage im = ReadPngRgba(shot);
  for (int32_t code : {int32_t(VK_RIGHT), kSquare, int32_t(VK_DOWN)}) Keys_SetDown(code, false);
  D3DTimer_SetWaitHook(nullptr);
  MMTimer_SetManual(false);
  Host_Options().root.clear();
  Host_Options().screenshot.clear();
  Host_Options().headless = false;
  Host_Options().frames = -1;
  ConfigFile.Clear();
  WinCE_ResetMemory();
  WinCE_ClearMessageBoxes();
  if (getenv("ZV2_SHOTS")) std::filesystem::copy_file(shot, std::string(getenv("ZV2_SHOTS")) + "/multisel_run.png",
                                                     std::filesystem::copy_options::overwrite_existing);
  // The video and control screens' bitmaps sit in their folder of the archive.
  PkrResRecord rec;
  for (const char* name : {"vidbk.bmp", "vidwin2b.bmp", "conbk.bmp", "conwinf.bmp"})
    EXPECT_EQ(Pkr_FindResource((root + "/all.pkr").c_str(), "data/qev/", name, &rec), 0) << name;
  std::error_code ec;
  std::filesystem::remove_all(root, ec);

  ASSERT_EQ(im.w, 640u);
  // The top band of the select's background (0x401828), not the main menu's.
  EXPECT_GT(Near(im, 0, 0, 512, 8, 0x40, 0x18, 0x28), 2000);
  // The heading in its red and the rows in grey around the middle.
  EXPECT_GT(Near(im, 200, 90, 112, 10, 145, 18, 15), 5);
  int32_t rows = 0;
  for (uint32_t y = 100 * 2; y < 145 * 2; ++y)
    for (uint32_t x = 220; x < 420; ++x)
      if (im.At(x, y)[0] > 100) ++rows;
  EXPECT_GT(rows, 200);
}

}  // namespace
