// The whole program headless on the shell's content: from the main menu's
// free-skate row, Square (K) opens the two-player select, whose background,
// heading and rows come from the packed archive; Down moves to "Horse". The
// video and control screens' folder is in the archive too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/files/pkr.h"
#include "tests/winmain/winmain_run.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/checklist_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/setup_writer.h"
#include "tools/content/shell_writer.h"

namespace {

constexpr int32_t kSquare = 193;  // K on the desktop

class TwoPlayerRun : public winmainrun::Fixture {
 protected:
  TwoPlayerRun()
      : Fixture("zv2two", {VK_RIGHT, kSquare, VK_DOWN},
                {BmpWriter_WriteDemo, FrontendWriter_WriteDemo, ShellWriter_WriteDemo, CretexWriter_WriteDemo,
                 ChecklistWriter_WriteDemo, SetupWriter_WriteDemo}) {}
};

TEST_F(TwoPlayerRun, SquareOnFreeSkateOpensTheTwoPlayerSelect) {
  // Right twice (CAREER to PRACTICE), Square, then Down twice.
  winmainrun::TurnScript().presses = {{20, VK_RIGHT}, {60, VK_RIGHT}, {110, kSquare}, {170, VK_DOWN}, {200, VK_DOWN}};
  const RgbaImage im = RunFor(120, "multisel.png");
  if (getenv("ZV2_SHOTS"))
    std::filesystem::copy_file(root + "/multisel.png", std::string(getenv("ZV2_SHOTS")) + "/multisel_run.png",
                               std::filesystem::copy_options::overwrite_existing);
  // The video and control screens' bitmaps sit in their folder of the archive.
  PkrResRecord rec;
  for (const char* name : {"vidbk.bmp", "vidwin2b.bmp", "conbk.bmp", "conwinf.bmp"})
    EXPECT_EQ(Pkr_FindResource((root + "/all.pkr").c_str(), "data/qev/", name, &rec), 0) << name;

  ASSERT_EQ(im.w, 640u);
  // The top band of the select's background (0x401828), not the main menu's.
  EXPECT_GT(NearIn(im, 0, 0, 512, 8, 0x40, 0x18, 0x28, 30), 2000);
  // The heading in its red and the rows in grey around the middle.
  EXPECT_GT(NearIn(im, 200, 90, 112, 10, 145, 18, 15, 30), 5);
  int32_t rows = 0;
  for (uint32_t y = 100 * 2; y < 145 * 2; ++y)
    for (uint32_t x = 220; x < 420; ++x)
      if (im.At(x, y)[0] > 100) ++rows;
  EXPECT_GT(rows, 200);
}

}  // namespace
