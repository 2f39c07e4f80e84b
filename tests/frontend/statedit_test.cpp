// The stats page: prices, buying and selling on the career data, the limits
// of a visit, when leaving asks, and the wording of the question.
#include <cstring>

#include "game/creator/create.h"
#include "game/engine/sfx.h"
#include "game/frontend/textwin.h"
#include "game/screens/statedit.h"
#include "game/screens/statwin.h"
#include "game/screens/tricksel.h"
#include "game/frontend/FrontEnd2.h"
#include "game/engine/m3d.h"
#include "pc/D3dTimer.h"
#include "pc/fixedPoly.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "tests/support/png_read.h"
#include "tools/content/frontend_writer.h"
#include "game/skater/career.h"
#include "game/skater/goals.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

std::vector<int> Played;

class StatsPage : public FrontendTest {
 protected:
  SoundCalls calls;
  void SetUp() override {
    FrontendTest::SetUp();
    static const bool backedUp = (Roster_BackupFlags(), true);
    (void)backedUp;
    std::memset(static_cast<void*>(&Career), 0, sizeof Career);
    SkaterManager_StaticInit();
    Career_InitSettings();
    Career_Reset();
    Played.clear();
    calls = SFX_Calls();
    calls.effectLoaded = [](int) { return true; };
    calls.playEffect = [](int id, int, int) -> SoundHandle {
      Played.push_back(id);
      return 1;
    };
    SFX_SetSoundCalls(&calls);
    TheSkaterManager.SetCurrentSlot(0);
  }
  void TearDown() override {
    delete window;
    SFX_SetSoundCalls(nullptr);
    Roster_RestoreFlags();
    SkaterManager_StaticInit();
    FrontendTest::TearDown();
  }
  // The page for roster skater `id` (or custom index `custom`).
  void Open(int32_t id) {
    SkaterManager_SetSkater(id, 0);
    delete window;
    window = new StatsWindow(0, 0);
  }
  SkaterProgress* Progress() { return Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId()); }
  StatsMenuItem* Row(int i) { return dynamic_cast<StatsMenuItem*>(window->mItems[i]); }
  int32_t Leave(int button) {
    Press(0, button);
    return window->HandleInput();
  }
  StatsWindow* window = nullptr;
};

int32_t StatTotal(const int8_t* s) {
  int32_t t = 0;
  for (int i = 0; i < 10; i++) t += s[i];
  return t;
}

}  // namespace

TEST_F(StatsPage, ARosterSkaterPaysFiftyThenAHundredAndSellsBack) {
  // Skater 1's roster stats total 50: the first point costs $50.
  Open(1);
  ASSERT_EQ(StatTotal(Progress()->mStats), 50);
  Progress()->mCash = 0;
  window->Reload();
  EXPECT_EQ(Career_StatPointPrice(), 50);
  const int8_t opened = Progress()->mStats[2];
  Row(2)->HandleInput(MENU_DIR_RIGHT);  // no cash: refused
  EXPECT_EQ(Played.back(), 146);
  EXPECT_EQ(Progress()->mStats[2], opened);
  Progress()->mCash = 160;
  Row(2)->HandleInput(MENU_DIR_RIGHT);
  EXPECT_EQ(Played.back(), 144);
  EXPECT_EQ(Progress()->mCash, 110);
  EXPECT_EQ(Career_StatPointPrice(), 100);
  Row(2)->HandleInput(MENU_DIR_RIGHT);  // $100 of $110
  EXPECT_EQ(Progress()->mCash, 10);
  Row(2)->HandleInput(MENU_DIR_LEFT);  // refunds what it cost
  EXPECT_EQ(Progress()->mCash, 110);
  Row(2)->HandleInput(MENU_DIR_LEFT);
  EXPECT_EQ(Progress()->mCash, 160);
  // Not below the value the stat had when the page opened.
  Row(2)->HandleInput(MENU_DIR_LEFT);
  EXPECT_EQ(Played.back(), 146);
  EXPECT_EQ(Progress()->mStats[2], opened);
  EXPECT_EQ(Progress()->mCash, 160);
}

TEST_F(StatsPage, NoStatPassesTen) {
  Open(1);
  Progress()->mStats[0] = 9;
  Progress()->mCash = 100000;
  window->Reload();
  Row(0)->HandleInput(MENU_DIR_RIGHT);
  EXPECT_EQ(Progress()->mStats[0], 10);
  Row(0)->HandleInput(MENU_DIR_RIGHT);
  EXPECT_EQ(Progress()->mStats[0], 10);
  EXPECT_EQ(Played.back(), 146);
}

TEST_F(StatsPage, LeavingWithoutChangesAsksNothing) {
  Open(1);
  EXPECT_EQ(Leave(PAD_TRIANGLE), 2);
  EXPECT_EQ(window->mDialog, nullptr);
  window->mMenu->HighlightId(-1);
  EXPECT_EQ(Leave(PAD_CROSS), 1);
  EXPECT_EQ(window->mDialog, nullptr);
  // Confirm on a stat row moves down a row.
  window->mMenu->HighlightFirst();
  EXPECT_EQ(Leave(PAD_CROSS), 0);
  EXPECT_EQ(window->mMenu->GetHighlightedId(), 1);
  for (const CustomSkaterRecord& r : Career.mCustom) EXPECT_EQ(r.mNewSkater, 0) << "no record changed";
}

TEST_F(StatsPage, LeavingAfterAPurchaseAsksAndNoStaysOnThePage) {
  Open(1);
  Progress()->mCash = 500;
  window->Reload();
  Row(4)->HandleInput(MENU_DIR_RIGHT);
  Row(5)->HandleInput(MENU_DIR_RIGHT);
  Row(5)->HandleInput(MENU_DIR_LEFT);
  EXPECT_EQ(Leave(PAD_TRIANGLE), 0);
  ASSERT_NE(window->mDialog, nullptr);
  EXPECT_STREQ(window->mLevelUp->mConfirmText, "Spend $50 on 1 point?");
  // No: the dialog closes, nothing is undone.
  window->mDialog->SetSelection(0);
  EXPECT_EQ(Leave(PAD_CROSS), 0);
  EXPECT_EQ(window->mDialog, nullptr);
  EXPECT_EQ(Progress()->mCash, 450);
  // Yes: the pending action.
  window->mMenu->HighlightId(-1);
  EXPECT_EQ(Leave(PAD_CROSS), 0);
  ASSERT_NE(window->mDialog, nullptr);
  window->mDialog->SetSelection(1);
  EXPECT_EQ(Leave(PAD_CROSS), 1);
  EXPECT_FALSE(window->mLevelUp->HasChanges());
}

TEST_F(StatsPage, ANewCustomSkaterIsToldOfItsUnusedPoints) {
  const int32_t row = SkaterManager_FindCustomSkater(0);
  CustomSkaterRecord& rec = Career.mCustom[0];
  struct Case {
    int spend;
    const char* text;
  } cases[] = {
      {0, "Are you sure you want to exit?&your 5 unused points will be lost."},
      {4, "Use initial 4 points?&your 1 unused point will be lost."},
      {5, "Use initial 5 points?"},
  };
  for (const Case& c : cases) {
    rec.mNewSkater = 1;
    rec.mPoints = 5;
    Open(row);
    for (int i = 0; i < 10; i++) Progress()->mStats[i] = 3;
    window->Reload();
    for (int i = 0; i < c.spend; i++) Row(i)->HandleInput(MENU_DIR_RIGHT);
    EXPECT_EQ(rec.mPoints, 5 - c.spend);
    EXPECT_STREQ(window->mLevelUp->FormatConfirmText(), c.text) << c.spend;
    // Back leaves at once and keeps the new flag.
    EXPECT_EQ(Leave(PAD_TRIANGLE), 2);
    EXPECT_EQ(rec.mNewSkater, 1);
    // Continue asks even with nothing spent; yes clears the flag.
    window->mMenu->HighlightId(-1);
    EXPECT_EQ(Leave(PAD_CROSS), 0);
    ASSERT_NE(window->mDialog, nullptr);
    window->mDialog->SetSelection(1);
    EXPECT_EQ(Leave(PAD_CROSS), 1);
    EXPECT_EQ(rec.mNewSkater, 0);
    for (int i = 0; i < 10; i++) Progress()->mStats[i] = 3;
  }
}

namespace {

class StatsScreen : public StatsPage {
 protected:
  void SetUp() override {
    StatsPage::SetUp();
    ScreenWidth = 640;
    ScreenHeight = 480;
    Png_DropCapturedFrame();
    MMTimer_ResetForTest();
    MMTimer_SetManual(true);
    D3DTimer_ResetForTest();
    FixedPoly_ResetForTest();
    M3dRenderState.viewport = &M3dDefaultViewport;
    M3dRenderState.fogStartSetting = 0x7FFF;
    FixedPoly_Init();
    FixedPoly_SetBrightness(1.0f);
    DemoContext ctx{root, root};
    ASSERT_TRUE(FrontendWriter_WriteDemo(ctx));
    D3DTimer_SetWaitHook([] { TickCounters.total.fetch_add(1); });
  }
  void TearDown() override {
    D3DTimer_SetWaitHook(nullptr);
    Host_Options().frames = -1;
    Host_Options().screenshot.clear();
    MMTimer_SetManual(false);
    FixedPoly_ResetForTest();
    StatsPage::TearDown();
  }
};

}  // namespace

TEST_F(StatsScreen, TheScreenDrawsItsRowsAndPanel) {
  SkaterManager_SetSkater(1, 0);
  Progress()->mCash = 250;
  const std::string path = std::string(ZV2_BINARY_DIR) + "/stats_editor.png";
  Host_Options().screenshot = path;
  Host_Options().frames = 20;
  FrontFrameCount = 0;
  EXPECT_EQ(StatEdit_Main(), 0);
  ASSERT_TRUE(Png_HasCapturedFrame());
  ASSERT_TRUE(Png_WriteCapturedFrame(path));
  const RgbaImage im = ReadPngRgba(path);
  ASSERT_EQ(im.w, 640u);
  // Something bright on the rows' side.
  int32_t bright = 0;
  for (uint32_t y = 80; y < 400; y++)
    for (uint32_t x = 40; x < 360; x++) bright += im.At(x, y)[0] + im.At(x, y)[1] + im.At(x, y)[2] > 300;
  EXPECT_GT(bright, 200);
  Png_HoldCapturedFrame(false);
}

TEST_F(StatsScreen, TheTrickScreenDrawsItsCategories) {
  SkaterManager_SetSkater(1, 0);
  const std::string path = std::string(ZV2_BINARY_DIR) + "/trick_editor.png";
  Host_Options().screenshot = path;
  Host_Options().frames = 20;
  FrontFrameCount = 0;
  EXPECT_EQ(TrickSel_Main(), 0);
  ASSERT_TRUE(Png_HasCapturedFrame());
  ASSERT_TRUE(Png_WriteCapturedFrame(path));
  const RgbaImage im = ReadPngRgba(path);
  ASSERT_EQ(im.w, 640u);
  int32_t bright = 0;
  for (uint32_t y = 100; y < 400; y++)
    for (uint32_t x = 40; x < 360; x++) bright += im.At(x, y)[0] + im.At(x, y)[1] + im.At(x, y)[2] > 300;
  EXPECT_GT(bright, 100);
  Png_HoldCapturedFrame(false);
}
