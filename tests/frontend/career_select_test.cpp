// The career autoload (newest of several files, a failed load, no files),
// the career select's rows and answers over the card screen, and headless
// PNGs of the card screen's list and of the career select made from the
// demo content.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/sfx.h"
#include "game/frontend/mmu.h"
#include "game/screens/MainMenu.h"
#include "game/screens/autoload.h"
#include "game/screens/carsel.h"
#include "game/skater/career.h"
#include "pc/D3dTimer.h"
#include "pc/files/card.h"
#include "pc/fixedPoly.h"
#include "pc/platform/png.h"
#include "game/engine/m3d.h"
#include "tests/frontend/frontend_fixture.h"
#include "tests/support/png_read.h"
#include "tools/content/checklist_writer.h"
#include "tools/content/fnt_writer.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/save_writer.h"
#include "tools/content/shell_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Runs the career autoload, the career select and the card screen on pressed pads and counted
// frames, against career files the fixture writes into its root directory. A case marks a career
// by a number in mGapBits, saves it with CareerFile, resets or changes the live Career and then
// checks which number is there at the end. CareerNotLoaded is the state the screens share: it is 1
// at the start of a case and 0 once a career was loaded or begun. Played holds the sound numbers
// recorded since it was last cleared.
std::vector<int>& Played = PlayedSounds();

class CareerSelectTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    StartPictures();
    DemoContext ctx{root, root};
    // The demo files have to be in root before Font_Load below can find the fonts among them.
    ASSERT_TRUE(FrontendWriter_WriteDemo(ctx));
    ASSERT_TRUE(ShellWriter_WriteDemo(ctx));
    ASSERT_TRUE(ChecklistWriter_WriteDemo(ctx));
    ASSERT_TRUE(FntWriter_WriteDemo(ctx));
    for (const char* f : {"mainf.fnt", "q7font2.fnt", "q7tricks.fnt"}) ASSERT_NE(Font_Load(f), nullptr) << f;
    ResetCards();
    CareerNotLoaded = 1;
    Career_InitSettings();
    Career_Reset();
    RecordSounds();
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body early, so the card screen may still be up here and has
    // to go before the next case.
    if (MMU_IsIngameScreenActive()) MMU_FreeIngameScreen(2);
    SFX_SetSoundCalls(nullptr);
    Host_Options().screenshot.clear();
    FixedPoly_ResetForTest();
    Card_FinishPending();
    CareerNotLoaded = 1;
    FrontendTest::TearDown();
  }
  // Takes the live Career as it is at the moment of the call, so a test sets its marks first and
  // calls this afterwards.
  static Bytes Image() {
    Bytes image(CAREER_SAVE_SIZE, 0);
    Career_WriteSaveImage(image.data());
    return image;
  }
  // Wraps the image as a save file and then moves its write time back: an age of 10 is newer than
  // one of 100. The autoload picks by that time, and files written within one test would otherwise
  // be nearly the same age.
  void CareerFile(const std::string& name, const Bytes& image, int32_t ageSeconds) {
    const std::string file = std::string("ZRVN2 CAREER- ") + name + ".SAV";
    const Bytes b = savew::Career(name, image);
    WriteBytes(file, b.data(), b.size());
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(std::filesystem::path(root) / file, now - std::chrono::seconds(ageSeconds));
  }
  // Joins the lines of a box with "&", so one comparison checks both the words and where the text
  // breaks.
  static std::string Lines(const TextBox* box) {
    std::string s;
    for (int32_t i = 0; i < box->mLineCount; ++i) s += std::string(i ? "&" : "") + box->mLines[i];
    return s;
  }
  // Frames of the autoload as the main menu runs it; the frames it took.
  static int32_t RunAutoload(AutoloadCareerScreen& a, int32_t limit) {
    // The count stops at the limit, so an autoload that hangs gives n == limit and fails the
    // caller's check instead of blocking the run.
    int32_t n = 0;
    while (!a.IsDone() && n < limit) {
      NewFrame();
      a.Update();
      a.Draw(0, 0);
      ++n;
    }
    return n;
  }
};

// The three files carry the marks 1, 3 and 2. The newest is neither the first nor the last one
// written, nor first or last by name, so a choice by either order would end with the wrong mark.
TEST_F(CareerSelectTest, AutoloadTakesTheNewestOfThreeCareers) {
  Career.mGapBits[0][0] = 1;
  Career_StoreSettings();
  CareerFile("OLDEST", Image(), 300);
  Career.mGapBits[0][0] = 3;
  CareerFile("NEWEST", Image(), 10);
  Career.mGapBits[0][0] = 2;
  CareerFile("MIDDLE", Image(), 100);
  Career_Reset();
  // The manager's listing lies in the game memory: screens live on the heap.
  auto* screen = new AutoloadCareerScreen();
  AutoloadCareerScreen& a = *screen;
  // Busy until the first check of the card.
  a.Draw(0, 0);
  EXPECT_EQ(Lines(a.mMessage), "Scanning memory card&in memory card slot 1");
  NewFrame();
  // One update both checks the card and picks the file; the load itself follows in later frames.
  a.Update();
  EXPECT_EQ(a.mStep, uint32_t(AUTOLOAD_LOADING));
  EXPECT_EQ(Lines(a.mMessage), "Loading [NEWEST]...");
  RunAutoload(a, 10);
  EXPECT_TRUE(a.IsDone());
  EXPECT_EQ(Career.mGapBits[0][0], 3u);
  EXPECT_EQ(CareerNotLoaded, 0);
  EXPECT_STREQ(RememberedCareerFile.name, "ZRVN2 CAREER- NEWEST.SAV");
  delete screen;
}

// Both files are found but refused: one image is too short, the other has an in-use byte that is
// neither 0 nor 1.
TEST_F(CareerSelectTest, AutoloadFailureIsShownFor45FramesAndResetsTheCareer) {
  struct Case {
    const char* what;
    Bytes image;
  } cases[] = {{"short", Bytes(200, 0)}, {"custom in-use byte 2", Image()}};
  cases[1].image[savew::CUSTOM_IN_USE_AT] = 2;
  for (const Case& c : cases) {
    std::filesystem::remove_all(std::filesystem::path(root) / "ZRVN2 CAREER- X.SAV");
    CareerFile("X", c.image, 5);
    // A mark other than 0, so that the 0 checked below proves the reset.
    Career.mGapBits[0][0] = 77;
    CareerNotLoaded = 1;
    auto* screen = new AutoloadCareerScreen();
    AutoloadCareerScreen& a = *screen;
    NewFrame();
    a.Update();
    a.Draw(0, 0);
    // The frame above is not counted. The range of 45 to 52 leaves a few frames for the load
    // attempt on top of the 45 for the message, and the limit of 200 lies far above both.
    const int32_t frames = RunAutoload(a, 200);
    EXPECT_EQ(a.mStep, uint32_t(AUTOLOAD_FAILED)) << c.what;
    EXPECT_EQ(Lines(a.mMessage), "load failed") << c.what;
    EXPECT_GE(frames, 45) << c.what;
    EXPECT_LE(frames, 52) << c.what;
    EXPECT_EQ(Career.mGapBits[0][0], 0u) << c.what;  // reset
    EXPECT_EQ(CareerNotLoaded, 1) << c.what;
    EXPECT_EQ(RememberedCareerFile.flag, 0) << c.what;
    delete screen;
  }
  // A confirm press ends the page at once.
  auto* screen = new AutoloadCareerScreen();
  AutoloadCareerScreen& a = *screen;
  // The bad file of the last case is still in root, so this autoload fails in the same way.
  NewFrame();
  a.Update();
  // Eight frames are enough to reach the failure page and far fewer than the 45 after which it
  // would close by itself.
  RunAutoload(a, 8);
  ASSERT_EQ(a.mStep, uint32_t(AUTOLOAD_FAILED));
  Played.clear();
  Press(0, PAD_CROSS);
  RunAutoload(a, 2);
  EXPECT_TRUE(a.IsDone());
  EXPECT_EQ(Played, (std::vector<int>{180}));
  delete screen;
}

TEST_F(CareerSelectTest, AutoloadWithoutCareerFilesIsDoneAtOnce) {
  Write("OTHER.SAV", std::string(8192, 'x'));
  // With no career file the mark stays 9, whereas a failed load sets it to 0.
  Career.mGapBits[0][0] = 9;
  auto* a = new AutoloadCareerScreen();
  NewFrame();
  a->Update();
  EXPECT_TRUE(a->IsDone());
  delete a;
  EXPECT_EQ(Career.mGapBits[0][0], 9u);
  // The main menu takes no choice until it is done, then drops it.
  AutoloadPending = 1;
  // The menu takes up AutoloadPending when it is built, so the flag has to be set before this
  // line.
  MainMenuScreen menu;
  EXPECT_EQ(menu.mAutoload, 1u);
  Press(0, PAD_CROSS);
  int32_t code = 0;
  EXPECT_EQ(menu.CheckSelection(&code), 0);
  menu.Update();
  // This call still answers 0 although the autoload is finished, so the choice takes a further
  // press below.
  EXPECT_EQ(menu.CheckSelection(&code), 0);  // deletes the finished autoload
  EXPECT_EQ(menu.mAutoload, 0u);
  EXPECT_EQ(AutoloadPending, 0);
  Press(0, PAD_CROSS);
  EXPECT_EQ(menu.CheckSelection(&code), 1);
  EXPECT_EQ(code, 33);
  // The menu has cleared this global, which outlives the test, so it is set again.
  AutoloadPending = 1;
}

TEST_F(CareerSelectTest, ContinueIsSelectableOnlyOnceACareerIsReady) {
  {
    // This screen is built while CareerNotLoaded is 1. Its own block ends it before the second one
    // is built, which then finds the flag at 0.
    CareerSelectScreen s;
    EXPECT_EQ(s.mItems[0]->mId, CAREER_SELECT_CONTINUE);
    EXPECT_EQ(s.mItems[0]->mSelectable, 0);
    EXPECT_EQ(s.mMenu->GetHighlightedId(), CAREER_SELECT_NEW);
    // Up from New skips the unselectable Continue.
    Press(0, PAD_UP);
    s.Update();
    EXPECT_EQ(s.mMenu->GetHighlightedId(), CAREER_SELECT_LOAD);
    Press(0, PAD_DOWN);
    s.Update();
    Press(0, PAD_CROSS);
    // Set after the screen is built and just before the answer, so the 0 below comes from choosing
    // New.
    Career.mGapBits[0][0] = 5;
    EXPECT_EQ(s.HandleInput(), 1);
    EXPECT_EQ(CareerNotLoaded, 0);
    EXPECT_EQ(Career.mGapBits[0][0], 0u);  // a new career
  }
  CareerSelectScreen s;
  EXPECT_EQ(s.mItems[0]->mSelectable, 1);
  s.mMenu->HighlightId(CAREER_SELECT_CONTINUE);
  Career.mGapBits[0][0] = 5;
  Press(0, PAD_CROSS);
  EXPECT_EQ(s.HandleInput(), 1);
  EXPECT_EQ(Career.mGapBits[0][0], 5u);  // continued as it is
  Played.clear();
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(s.HandleInput(), 2);
  EXPECT_EQ(Played, (std::vector<int>{147}));
}

// HandleInput answers 0 while the screen goes on, 1 when there is a career to play and 2 for back.
// While mMode is CAREER_SELECT_CARD the same call also runs the card screen and frees it at the
// end.
TEST_F(CareerSelectTest, LoadCareerGoesThroughTheCardScreen) {
  Career.mGapBits[0][0] = 8;
  Career_StoreSettings();
  CareerFile("SAVED", Image(), 5);
  Career_Reset();
  CareerSelectScreen s;
  s.mMenu->HighlightId(CAREER_SELECT_LOAD);
  Press(0, PAD_CROSS);
  EXPECT_EQ(s.HandleInput(), 0);
  EXPECT_EQ(s.mMode, CAREER_SELECT_CARD);
  ASSERT_TRUE(MMU_IsIngameScreenActive());
  // Backing out of the card screen: the menu again, highlight unchanged.
  NewFrame();
  EXPECT_EQ(s.HandleInput(), 0);
  s.Draw(0, 0);
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(s.HandleInput(), 0);
  EXPECT_EQ(s.mMode, CAREER_SELECT_MENU);
  EXPECT_FALSE(MMU_IsIngameScreenActive());
  EXPECT_EQ(s.mMenu->GetHighlightedId(), CAREER_SELECT_LOAD);
  EXPECT_EQ(CareerNotLoaded, 1);
  // Loading it ends the screen with a career.
  Press(0, PAD_CROSS);
  s.HandleInput();
  int32_t r = 0;
  // The confirm comes on the second frame, once the card screen has had one of its own. The limit
  // of 12 ends the loop if the load gives no answer.
  for (int32_t i = 0; i < 12 && r == 0; ++i) {
    NewFrame();
    if (i == 1) Press(0, PAD_CROSS);
    r = s.HandleInput();
    s.Update();
    s.Draw(0, 0);
  }
  EXPECT_EQ(r, 1);
  EXPECT_EQ(Career.mGapBits[0][0], 8u);
  EXPECT_EQ(CareerNotLoaded, 0);
  CareerSelectScreen again;
  EXPECT_EQ(again.mItems[0]->mSelectable, 1);
}

TEST_F(CareerSelectTest, PicturesOfTheCareerSelectAndTheCardList) {
  CareerNotLoaded = 0;
  {
    CareerSelectScreen s;
    for (int32_t i = 0; i < 30; ++i) {
      NewFrame();
      s.Update();
      s.Draw(0, 0);
    }
    const std::vector<drawlist::Prim> list = drawlist::Record();
    // The background at entry 32, the rows and prompts in front of it.
    bool background = false;
    for (const drawlist::Prim& p : list) background = background || p.kind == drawlist::Kind::DxPoly;
    EXPECT_TRUE(background) << drawlist::Describe(list);
    const RgbaImage im = DrawnPicture("career_select.png");
    ASSERT_EQ(im.w, 640u);
    // Three rows about the middle of the screen, three prompts at the foot.
    EXPECT_GT(BrightIn(im, 150, 90, 212, 60, 110), 100);
    EXPECT_GT(BrightIn(im, 40, 210, 440, 25, 110), 50);
  }
  // The captured frame is dropped so that the second picture starts from a new one.
  Png_DropCapturedFrame();
  Career_StoreSettings();
  CareerFile("DEMO", Image(), 50);
  CareerFile("SECOND RUN", Image(), 20);
  MMU_InitSaveCareerScreen(0, 1, 1);
  for (int32_t i = 0; i < 30; ++i) {
    NewFrame();
    // Any answer other than 0 would mean the card screen has ended and there is no list to draw.
    ASSERT_EQ(MMU_UpdateIngameScreen(), 0);
    MMU_DrawIngameScreen();
  }
  ASSERT_EQ(MMU_GetScreen()->mState, CARD_SCREEN_LIST);
  const std::vector<drawlist::Prim> glyphs = Glyphs();
  // Banner, two file rows and the empty slot, the two block lines (device
  // pixels: 640 x 480).
  EXPECT_GT(drawlist::CountIn(glyphs, 125, 70, 390, 35), 10u) << drawlist::Describe(glyphs);
  EXPECT_GT(drawlist::CountIn(glyphs, 20, 110, 560, 80), 20u);
  EXPECT_GT(drawlist::CountIn(glyphs, 125, 350, 390, 50), 10u);
  const RgbaImage im = DrawnPicture("card_screen_list.png");
  // BrightIn takes the game's coordinates and CountIn device pixels. The banner box at 100, 35
  // with width 312 is the one counted above at 125, 70 with width 390: x times 1.25, y times 2.
  EXPECT_GT(BrightIn(im, 100, 35, 312, 18, 110), 50);
  EXPECT_GT(BrightIn(im, 16, 57, 300, 50, 110), 100);
  MMU_FreeIngameScreen(2);
}

}  // namespace
