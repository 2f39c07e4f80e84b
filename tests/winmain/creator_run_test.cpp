// The whole program headless: from the main menu's "create skater" row into
// the creator select, its slot list and its load through the card screen
// (kept with ZV2_KEEP_RUN for a look).
#include <gtest/gtest.h>

#include <string>

#include "game/creator/cresel.h"
#include "game/engine/pad.h"
#include "game/screens/MainMenu.h"
#include "pc/pcinput.h"
#include "tests/winmain/winmain_run.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/cresel_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/fnt_writer.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/save_writer.h"
#include "tools/content/shell_writer.h"
#include "tools/content/shop_writer.h"

namespace {

// The load button on the select screen's list, once, after it has settled.
int32_t SelectReads = 0;
bool PressLoad = false;
uint32_t Words(uint32_t words) {
  if (!TheCreateSelect) return words;
  ++SelectReads;
  return PressLoad && SelectReads >= 40 && SelectReads < 42 ? words | uint32_t(PADW_CIRCLE) : words;
}

class CreatorRun : public winmainrun::Fixture {
 protected:
  CreatorRun()
      : Fixture("zv2creator", {VK_RETURN},
                {BmpWriter_WriteDemo, FntWriter_WriteDemo, FrontendWriter_WriteDemo, ShellWriter_WriteDemo,
                 CreselWriter_WriteDemo, ShopWriter_WriteDemo, CretexWriter_WriteDemo, SaveWriter_WriteDemo}) {}
  // Enter on the main menu's "create skater" row at turn 80.
  RgbaImage Run(int32_t frames, const std::string& name) {
    MainMenuWheelRowSelected = 5;
    winmainrun::TurnScript().presses = {{80, VK_RETURN}};
    SelectReads = 0;
    Pad_SetWordsHook(Words);
    return RunFor(frames, name);
  }
};

TEST_F(CreatorRun, TheCreateSkaterRowOpensTheSelectAndItsLoad) {
  PressLoad = false;
  const RgbaImage list = Run(160, "creator_select_run.png");
  ASSERT_EQ(list.w, 640u);
  EXPECT_GT(BrightIn(list, 150, 60, 212, 120, 110), 200);  // title, four slots, Back
  EXPECT_GT(SelectReads, 30);
  // Load on the empty first slot: the card screen lists the demo career.
  PressLoad = true;
  const RgbaImage card = Run(200, "creator_select_load_run.png");
  ASSERT_EQ(card.w, 640u);
  EXPECT_GT(BrightIn(card, 16, 57, 300, 50, 110), 100);
}

}  // namespace
