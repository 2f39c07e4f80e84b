// A headless test screen built from the front end's blocks and driven
// through the input layer's key seam and the manual clock: texts gliding in
// three fonts with colour escapes, a scrolling menu moved by Down and Up,
// stacked messages, and a yes/no dialog answered with Cross. The last frame
// is drawn by the primitive renderer, written as PNG and read back.
#include "game/engine/pad.h"
#include "game/frontend/front.h"
#include "pc/D3dTimer.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/keys.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "game/engine/image.h"
#include "game/engine/m3d.h"
#include "game/world/main.h"
#include "tests/frontend/frontend_fixture.h"
#include "tests/support/png_read.h"
#include "tools/content/frontend_writer.h"

namespace {

constexpr int32_t kDown = 40, kUp = 38, kEnter = 13;

class ScreenTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    StartManualClock();
    StartPictures();
    InputMode = INPUT_MODE_FRONTEND;
    Input_SetMode(INPUT_MODE_FRONTEND);
    DemoContext ctx{root, root};
    ASSERT_TRUE(FrontendWriter_WriteDemo(ctx));
  }
  void TearDown() override {
    for (int32_t k : {kDown, kUp, kEnter}) Keys_SetDown(k, false);
    StylusLayerActive = 0;
    Host_Options().screenshot.clear();
    MMTimer_SetManual(false);
    FixedPoly_ResetForTest();
    FrontendTest::TearDown();
  }
};

TEST_F(ScreenTest, BlocksComposeAScreenDrivenByKeysAndTheClock) {
  Font* big = Font_Load("mainf.fnt");
  Font* small = Font_Load("q7font1.fnt");
  Font* bio = Font_Load("q7bio.fnt");
  ASSERT_TRUE(big && small && bio);
  bio->SetMapping(FONT_MAP_LOWER);
  Mess_SetFont("q7font2.fnt", 2, 2, 0);
  Font bigCopy = *big, smallCopy = *small, bioCopy = *bio;

  auto* root = new ScreenElementList(0, 0, -1, -1);
  auto* title = new TextScreenElement("FRONT [END]", &bigCopy, 20, 12, -300, -1);
  auto* line = new TextScreenElement("Menus {and} ~messages>", &smallCopy, 20, 40, 600, -1);
  auto* biography = new NameScreenElement("A rail-yard kid", &bioCopy, 1, 300, 40, 300, -40);
  root->Add(title);
  root->Add(line);
  root->Add(biography);

  TextMenuProperties menuLook;
  menuLook.mFont = smallCopy;
  ScrollingMenu2 menu(20, 70, 150, 60, 0, 3, 3, 1);
  std::vector<TextMenuItem*> rows;
  for (int i = 0; i < 12; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "ROW %d", i);
    rows.push_back(new TextMenuItem(i, text, &menuLook));
    menu.AddItem(rows.back());
  }
  menu.Layout();

  static const char kGap[] = "GAP", kGoal[] = "GOAL", kCash[] = "50 BUCKS";
  auto* dialog = new tDialogBox(&smallCopy, "KEEP GOING?", 256, 180);
  int32_t answer = DIALOG_NO_ANSWER;

  // Key presses by frame: the menu takes Down, Down, Up; the dialog Up,
  // then Cross.
  auto key = [](int32_t frame) -> int32_t {
    switch (frame) {
      case 3: case 6: return kDown;
      case 9: return kUp;
      case 24: return kUp;
      case 30: return kEnter;
      default: return 0;
    }
  };
  std::vector<int32_t> highlights;
  const int32_t frames = 40;
  for (int32_t frame = 0; frame < frames; ++frame) {
    for (int32_t k : {kDown, kUp, kEnter}) Keys_SetDown(k, key(frame) == k);
    MMTimer_Fire(2);
    Frame_PollTicks();
    Pad_ReadAll();
    if (frame == 12) {
      Mess_Add(kGap, MESS_STYLE_GOAL, 1, 0, 0);
      Mess_Add(kGoal, MESS_STYLE_GOAL, 1, 0, 0);
      Mess_Add(kCash, MESS_STYLE_GOAL, 1, 0, 0);
    }
    root->Update();
    if (frame < 20) {
      menu.MoveHighlight(Menu_GetPadDirection(0, 0, 6));
      highlights.push_back(menu.GetHighlightedId());
    } else if (answer == DIALOG_NO_ANSWER) {
      answer = dialog->HandleInput(Menu_GetPadDirection(0, 0, 6), 0);
    }
    menu.UpdateItems();
    dialog->Update();
    Mess_Update();

    DB_Swap();
    root->Draw(0, 0);
    menu.Draw();
    Mess_Draw();
    dialog->Draw();
    if (frame == frames - 1) {
      const std::vector<drawlist::Prim> list = drawlist::Record();
      EXPECT_GT(drawlist::OfKind(list, drawlist::Kind::TexturedQuad).size(), 60u) << drawlist::Describe(list);
      D3D_BeginFrame(0, 0);
      FixedPoly_DrawOT(&pDoubleBuffer->orderingTable[OTLength - 1]);
      Host_Options().screenshot = std::string(ZV2_BINARY_DIR) + "/frontend_screen.png";
      D3D_EndFrame();
    }
  }
  EXPECT_EQ(answer, DIALOG_YES);
  EXPECT_EQ(highlights[2], 0);
  EXPECT_EQ(highlights[3], 1);
  EXPECT_EQ(highlights[6], 2);
  EXPECT_EQ(highlights[9], 1);
  EXPECT_EQ(highlights.back(), 1);
  EXPECT_EQ(title->mArrived, 1);
  EXPECT_EQ(biography->mArrived, 1);

  ASSERT_TRUE(Png_HasCapturedFrame());
  ASSERT_TRUE(Png_WriteCapturedFrame(Host_Options().screenshot));
  const RgbaImage im = ReadPngRgba(Host_Options().screenshot);
  ASSERT_EQ(im.w, 640u);
  ASSERT_EQ(im.h, 480u);
  struct Area {
    const char* what;
    int32_t x, y, w, h;
  };
  const Area areas[] = {
      {"title", 20, 12, big->GetStringWidth("FRONT [END]"), 16},
      {"line", 20, 40, small->GetStringWidth("Menus {and} ~messages>"), 8},
      {"biography", 300, 40, bio->GetStringWidth("A rail-yard kid"), 8},
      {"menu", 20, 70, 150, 60},
      {"messages", 200, 80, 112, 80},
      {"question", 180, 170, 152, 16},
      {"answers", 230, 198, 52, 30},
  };
  for (const Area& a : areas) EXPECT_GT(BrightIn(im, a.x, a.y, a.w, a.h, 80), 20) << a.what;
  // Nothing drawn far from every element: the right edge below the texts.
  EXPECT_EQ(BrightIn(im, 470, 70, 40, 90, 80), 0);

  for (TextMenuItem* r : rows) delete r;
  delete dialog;
  delete root;
  Mess_DeleteAll();
  Mess_FreeFont();
  Font_Unload("mainf.fnt");
  Font_Unload("q7font1.fnt");
  Font_Unload("q7bio.fnt");
}

TEST_F(ScreenTest, MessageScreenPrintsItsTextUnlessTheLastFrameIsHeld) {
  Font* tricks = Font_Load("q7font1.fnt");
  ASSERT_NE(tricks, nullptr);
  // The message screen paces its frames on the clock: one tick a wait.
  D3DTimer_SetWaitHook([] { TickCounters.total.fetch_add(1); });
  Host_Options().screenshot = std::string(ZV2_BINARY_DIR) + "/frontend_message_screen.png";
  auto shot = [&]() {
    EXPECT_TRUE(Png_WriteCapturedFrame(Host_Options().screenshot));
    return ReadPngRgba(Host_Options().screenshot);
  };
  // A "level" frame: a green block at the top left.
  DB_Swap();
  Image_DrawRect(0, 0, 100, 50, 0, 200, 0);
  DB_Draw();
  // The closing screens of a limited run leave it up.
  Png_HoldCapturedFrame(true);
  Main_MessageScreen(tricks, "LOADING...");
  RgbaImage im = shot();
  ASSERT_EQ(im.w, 640u);
  EXPECT_GT(im.At(40, 40)[1], 150);
  EXPECT_EQ(BrightIn(im, 200, 95, 112, 20, 80), 0);
  Png_HoldCapturedFrame(false);
  // Centred at (256, 105) in (128, 64, 0) at scale 3076, over black.
  Main_MessageScreen(tricks, "LOADING...");
  im = shot();
  EXPECT_GT(BrightIn(im, 200, 95, 112, 20, 80), 20);
  EXPECT_LT(im.At(40, 40)[1], 40);
  int32_t reddest = 0;
  for (int32_t y = 190; y < 230; ++y)
    for (int32_t x = 240; x < 400; ++x) reddest = std::max<int32_t>(reddest, im.At(x, y)[0] - im.At(x, y)[2]);
  EXPECT_GT(reddest, 100);
  // Without glyphs nothing is presented.
  Png_DropCapturedFrame();
  Font none;
  Main_MessageScreen(&none, "LOADING...");
  Main_MessageScreen(nullptr, "LOADING...");
  EXPECT_FALSE(Png_HasCapturedFrame());
  D3DTimer_SetWaitHook(nullptr);
  Font_Unload("q7font1.fnt");
}

}  // namespace
