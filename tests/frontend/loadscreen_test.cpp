// The loading screen: the choice of bitmap, caption page, prompts and
// expected duration by game, the progress record, the wait after the load
// (play, back, the second pad, the stylus) and what the screen draws.
#include <png.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/engine/m3d.h"
#include "game/engine/pad.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/frontend/loadscreen.h"
#include "game/frontend/menupc.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/skater/video.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/png.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/checklist_writer.h"
#include "tools/content/loadscreen_writer.h"

namespace {

// The pads' words, frame by frame of the wait (pad 0 low half, pad 1 high).
std::function<uint32_t(int32_t)> g_words;
// WaitHook calls this after it has set the frame number and reset the read count, so a test can
// send mouse messages or copy the draw list at a known frame.
std::function<void(int32_t)> g_frame;
// -1 stands for no wait yet, and Words then passes its input through untouched. Tests that wait
// more than once put it back, since it otherwise keeps the last frame's number.
int32_t g_waitFrame = -1;
int32_t g_waitFrames = 0;
int32_t g_reads = 0;

// The frame's two reads see the scripted buttons; the wait for the release
// after them sees none.
uint32_t Words(uint32_t words) {
  // The order of the conditions matters: g_reads counts only the reads made during a scripted
  // wait. A script that returns the same button on every frame would otherwise never look
  // released, and the wait for the release would not end.
  if (!g_words || g_waitFrame < 0 || g_reads++ >= 2) return words;
  return words | g_words(g_waitFrame);
}

void WaitHook(int32_t frame) {
  // Frames are numbered from 0 while g_waitFrames counts them, so a wait that ends on frame 3
  // leaves a count of 4.
  g_waitFrame = frame;
  g_reads = 0;
  g_waitFrames++;
  if (g_frame) g_frame(frame);
}

// Packs a point as the Windows mouse messages do, y in the high word and x in the low: Pos(60,
// 120) is 0x0078003C. The mask keeps a negative x from spilling into y.
LPARAM Pos(int x, int y) { return static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | (x & 0xFFFF)); }

// Writes the signed count low byte first: -2 is stored as 0xFE, 0xFF. The cast to unsigned keeps
// the shift well defined for a negative count.
void SetReplaySkaters(int16_t n) {
  GVideoRestart[VIDEO_HEADER_SKATERS] = uint8_t(uint16_t(n));
  GVideoRestart[VIDEO_HEADER_SKATERS + 1] = uint8_t(uint16_t(n) >> 8);
}

// Runs the loading screen with scripted input. A test sets the globals that choose the screen,
// calls LoadScreen_ShowForMode to build it and then LoadScreen_ShowChecklist to wait on it and
// take it down. During the wait, WaitHook announces a frame and Words adds that frame's buttons to
// the pad reads, so the frame count tells which press ended it. The bitmaps, checklist and caption
// fonts are written by SetUp, so nothing outside the fixture's root is needed.
class LoadScreenTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    // An earlier test's picture would otherwise satisfy the Png_HasCapturedFrame check in the
    // drawing test.
    Png_DropCapturedFrame();
    FixedPoly_ResetForTest();
    M3dRenderState.viewport = &M3dDefaultViewport;
    FixedPoly_Init();
    FixedPoly_SetBrightness(1.0f);
    DemoContext ctx{root, root};
    ASSERT_TRUE(BmpWriter_WriteDemo(ctx));
    ASSERT_TRUE(ChecklistWriter_WriteDemo(ctx));
    ASSERT_TRUE(LoadScreenWriter_WriteDemo(ctx));
    ASSERT_TRUE(LoadScreenWriter_WriteCaptionFonts(ctx));
    Career_Reset();
    Input_ResetForTest();
    Stylus = StylusState{};
    ResetFlags();
    g_words = nullptr;
    g_frame = nullptr;
    g_waitFrame = -1;
    g_waitFrames = 0;
    Pad_SetWordsHook(Words);
    LoadScreen_SetWaitHook(WaitHook);
    // A wait that nothing ends stops at the frame limit, as a back-out.
    FrontFrameCount = 0;
    // The longest scripted wait in these tests ends after 32 frames, so the limit is reached only
    // when an expected press is not taken.
    Host_Options().frames = 400;
  }
  void TearDown() override {
    // The hooks come off first: g_frame may still hold references to locals of the test body,
    // which are gone by now.
    Pad_SetWordsHook(nullptr);
    LoadScreen_SetWaitHook(nullptr);
    Host_Options().frames = -1;
    Host_Options().screenshot.clear();
    FixedPoly_ResetForTest();
    ResetFlags();
    LoadAborted = 0;
    HostScreenId = 0;
    StylusLayerActive = 0;
    Stylus = StylusState{};
    Input_ResetForTest();
    Career_Reset();
    FrontendTest::TearDown();
  }
  // Puts back the globals that the choice of screen depends on. The table test also calls it for
  // each row, because one row's flag or replay count would otherwise decide the next row's screen.
  static void ResetFlags() {
    ParkEditorLoading = 0;
    AttractDemoActive = 0;
    TestPlayActive = 0;
    ShellPlayAgain = 0;
    GeneratedParkLevel = 0;
    SetReplaySkaters(0);
    GameMode = GAMEMODE_SINGLE;
    LevelIndex = 0;
    PlayerCount = 1;
  }
  // Shows the screen for a one-player game of the mode and waits on it.
  void ShowAndWait(int32_t mode, int32_t level, int32_t promptMode) {
    GameMode = mode;
    LevelIndex = level;
    LoadScreen_ShowForMode(promptMode);
    LoadScreen_ShowChecklist();
  }
};

// ---- The choice by game ----

TEST_F(LoadScreenTest, EachGameShowsItsBitmapPagePromptsAndDuration) {
  enum Flag { NONE, EDITOR, DEMO, TESTPLAY, AGAIN, PARK };
  struct Case {
    const char* what;
    int32_t mode, level;
    Flag flag;
    // A negative count is a loaded replay. The sign makes no difference to the duration: 1 and -1
    // both expect 720 ticks, and -2 expects 1020.
    int16_t replaySkaters;
    // What the caller asks for, which the screen may overrule: a career game played again turns 0
    // into 2, and free skate turns 1 into 0, while competition 2 keeps its 1.
    int32_t given;
    const char* bitmap;
    int32_t page;  // -1: no caption list (checklist or bitmap alone)
    int32_t prompts;
    int32_t checklist;
    uint32_t ticks;
  };
  const Case cases[] = {
      {"park editor", GAMEMODE_PRACTICE, 13, EDITOR, 0, 0, "loadingg.bmp", LOADPAGE_PARK_EDITOR, 2, 0, 600},
      {"attract demo", GAMEMODE_SINGLE, 0, DEMO, 0, 2, "loadingt.bmp", LOADPAGE_NONE, 0, 0, 1020},
      {"replay of one", GAMEMODE_SINGLE, 0, NONE, 1, 2, "loadingt.bmp", LOADPAGE_NONE, 0, 0, 720},
      {"loaded replay of one", GAMEMODE_SINGLE, 0, NONE, -1, 2, "loadingt.bmp", LOADPAGE_NONE, 0, 0, 720},
      {"replay of two", GAMEMODE_TRICK, 0, NONE, -2, 2, "loadingt.bmp", LOADPAGE_NONE, 0, 0, 1020},
      {"career checklist", GAMEMODE_CAREER, 0, NONE, 0, 0, "q7bgd6.bmp", -1, 0, 1, 780},
      {"career checklist, back only", GAMEMODE_CAREER, 1, NONE, 0, 1, "q7bgd6.bmp", -1, 1, 1, 780},
      {"career played again", GAMEMODE_CAREER, 0, AGAIN, 0, 0, "q7bgd6.bmp", -1, 2, 1, 780},
      {"career level 8", GAMEMODE_CAREER, 8, NONE, 0, 1, "q7bgd12.bmp", LOADPAGE_NONE, 0, 0, 780},
      {"career level 9", GAMEMODE_CAREER, 9, NONE, 0, 1, "q7bgd11.bmp", LOADPAGE_NONE, 0, 0, 780},
      {"test play", GAMEMODE_PRACTICE, 13, TESTPLAY, 0, 1, "loadingg.bmp", LOADPAGE_TEST_PLAY, 1, 0, 960},
      {"competition 2", GAMEMODE_CAREER, 2, NONE, 0, 1, "q7bgd7.bmp", LOADPAGE_NONE, 1, 0, 780},
      {"competition 5", GAMEMODE_CAREER, 5, NONE, 0, 0, "q7bgd8.bmp", LOADPAGE_NONE, 0, 0, 780},
      {"competition 7", GAMEMODE_CAREER, 7, NONE, 0, 2, "q7bgd9.bmp", LOADPAGE_NONE, 2, 0, 780},
      {"free skate", GAMEMODE_PRACTICE, 0, NONE, 0, 1, "loadingg.bmp", LOADPAGE_FREE_SKATE, 0, 0, 780},
      {"skate", GAMEMODE_SKATE, 0, NONE, 0, 2, "loadingg.bmp", LOADPAGE_FREE_SKATE, 0, 0, 780},
      {"single session", GAMEMODE_SINGLE, 0, NONE, 0, 0, "loadingg.bmp", LOADPAGE_SINGLE_SESSION, 0, 0, 780},
      {"trick attack", GAMEMODE_TRICK, 0, NONE, 0, 0, "loadingg.bmp", LOADPAGE_TRICK_ATTACK, 0, 0, 780},
      {"horse", GAMEMODE_HORSE, 0, NONE, 0, 0, "loadingg.bmp", LOADPAGE_HORSE, 0, 0, 780},
      {"graffiti", GAMEMODE_GRAFFITI, 0, NONE, 0, 0, "loadingg.bmp", LOADPAGE_GRAFFITI, 0, 0, 780},
      {"tag", GAMEMODE_TAG, 0, NONE, 0, 0, "loadingg.bmp", LOADPAGE_TAG, 0, 0, 780},
      {"contest", GAMEMODE_CONTEST, 0, NONE, 0, 0, "loadingg.bmp", LOADPAGE_CONTEST, 0, 0, 780},
      {"generated park", GAMEMODE_SINGLE, 13, PARK, 0, 0, "loadingg.bmp", LOADPAGE_SINGLE_SESSION, 0, 0, 1020},
      {"hoops: the bitmap alone", GAMEMODE_HOOPS, 0, NONE, 0, 1, "loadingg.bmp", -1, 1, 0, 780},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFlags();
    GameMode = c.mode;
    LevelIndex = c.level;
    ParkEditorLoading = c.flag == EDITOR;
    AttractDemoActive = c.flag == DEMO;
    TestPlayActive = c.flag == TESTPLAY;
    ShellPlayAgain = c.flag == AGAIN;
    GeneratedParkLevel = c.flag == PARK;
    SetReplaySkaters(c.replaySkaters);
    // Starts from a back-out so that the next check proves that showing the screen clears it.
    LoadAborted = 1;
    LoadScreen_ShowForMode(c.given);
    EXPECT_EQ(LoadAborted, 0);
    ASSERT_NE(LoadScreen.bitmapName, nullptr);
    EXPECT_STREQ(LoadScreen.bitmapName, c.bitmap);
    // No caption list and an empty page are different results: -1 expects a null pointer,
    // LOADPAGE_NONE a page without lines. Comparing pointers is enough because LoadScreen_Page
    // gives the same address for the same page.
    const char* const* page = c.page < 0 ? nullptr : LoadScreen_Page(c.page);
    EXPECT_EQ(LoadScreen.captions, page);
    EXPECT_EQ(LoadScreen.promptMode, c.prompts);
    EXPECT_EQ(LoadScreen.checklistMode, c.checklist);
    EXPECT_EQ(LoadScreenProgress.expectedDuration, c.ticks);
    EXPECT_EQ(LoadScreenProgress.active, 1u);
    // The bar is centred on x 256: 256 - 200 / 2 = 156.
    EXPECT_EQ(LoadScreenProgress.barX, 156);
    EXPECT_EQ(LoadScreenProgress.barY, 210);
    EXPECT_EQ(LoadScreenProgress.barWidth, 200);
    EXPECT_EQ(LoadScreenProgress.barHeight, 3);
    // The prompts that the mode offers, parked below the screen.
    const bool play = c.page != -1 || c.checklist ? c.prompts != 1 : false;
    // Prompt mode 0 offers both, 1 only back and 2 only play. The hoops row has neither a page nor
    // a checklist, so it gets no prompt although its mode is 1.
    const bool back = c.page != -1 || c.checklist ? c.prompts != 2 : false;
    EXPECT_EQ(LoadScreen.play != nullptr, play);
    EXPECT_EQ(LoadScreen.back != nullptr, back);
    if (LoadScreen.play) {
      // Side by side the prompts aim for x 164 and x 306; either one alone goes to 234.
      EXPECT_EQ(LoadScreen.play->mTargetX, c.prompts == 0 ? 164 : 234);
      EXPECT_EQ(LoadScreen.play->mCurrentY, 260);
    }
    if (LoadScreen.back) {
      EXPECT_EQ(LoadScreen.back->mTargetX, c.prompts == 0 ? 306 : 234);
    }
    // The wait's back step deletes what the screen made.
    g_words = [](int32_t) { return uint32_t(PADW_TRIANGLE); };
    ShellPlayAgain = 0;
    // With a replay still in the header, LoadScreen_ShowChecklist would play at once and never
    // read the script.
    SetReplaySkaters(0);
    // A play-only wait refuses back, so the Triangle script would run on to the frame limit.
    if (c.prompts == 2) g_words = [](int32_t) { return uint32_t(PADW_CROSS); };
    LoadScreen_ShowChecklist();
    EXPECT_EQ(LoadScreen.play, nullptr);
    EXPECT_EQ(LoadScreen.back, nullptr);
    EXPECT_EQ(LoadScreen.background, nullptr);
    EXPECT_EQ(LoadScreen.tick, nullptr);
    EXPECT_EQ(LoadScreen.checklistMode, 0);
  }
}

TEST_F(LoadScreenTest, TheCaptionPagesAreTheRulesWordForWord) {
  auto lines = [](int32_t page) {
    std::vector<std::string> out;
    // A page ends at a null pointer or at an empty string. A line holding one space is neither, so
    // it is kept as a blank line.
    for (const char* const* l = LoadScreen_Page(page); *l && (*l)[0]; ++l) out.push_back(*l);
    return out;
  };
  EXPECT_TRUE(lines(LOADPAGE_NONE).empty());
  EXPECT_EQ(lines(LOADPAGE_FREE_SKATE),
            (std::vector<std::string>{"- Free Skate -", " ", "Rules:", "- No time limit.",
                                      "- Practice your tricks and lines.", "- Look for gaps and secret areas."}));
  EXPECT_EQ(lines(LOADPAGE_TAG).size(), 8u);
  EXPECT_EQ(lines(LOADPAGE_TAG)[1], "Rules:");  // no blank line on this page
  EXPECT_EQ(lines(LOADPAGE_TAG)[7], "  you lose!");
  EXPECT_EQ(lines(LOADPAGE_PARK_EDITOR)[4], "- Use the contact button to rotate pieces. ");
  EXPECT_EQ(lines(LOADPAGE_HORSE)[6], "- Get all letters first and you lose!");
  EXPECT_EQ(lines(LOADPAGE_CONTEST), (std::vector<std::string>{"Contest"}));
  // A page number out of range falls back to the empty page.
  EXPECT_EQ(LoadScreen_Page(99), LoadScreen_Page(LOADPAGE_NONE));
}

// ---- The progress record ----

TEST_F(LoadScreenTest, ProgressFollowsTheTicksUpToTheExpectedDuration) {
  TickCounters.total.store(1000);
  LoadScreen_InitProgress(13, 210, 200, 3);
  EXPECT_EQ(LoadScreenProgress.startTick, 1000u);
  // The first argument counts in units of 60 ticks: 13 * 60 = 780 here, and 10 * 60 = 600 in the
  // next test.
  EXPECT_EQ(LoadScreenProgress.expectedDuration, 780u);
  struct Step {
    uint32_t now;
    uint32_t progress;
  };
  // The progress is the ticks since the start, capped at the expected duration: 1779 gives 779,
  // while 1781 would give 781 and is held at 780.
  for (const Step& s : {Step{1000, 0}, Step{1500, 500}, Step{1779, 779}, Step{1780, 780}, Step{1781, 780},
                        Step{5000, 780}}) {
    TickCounters.total.store(s.now);
    LoadScreen_UpdateProgress();
    EXPECT_EQ(LoadScreenProgress.progress, s.progress) << s.now;
  }
  // Backed out or stopped: the progress stands still.
  LoadScreen_InitProgress(13, 210, 200, 3);
  TickCounters.total.store(5100);
  // The record started at tick 5000 and the counter now reads 5100, so a running record would show
  // 100.
  LoadAborted = 1;
  LoadScreen_UpdateProgress();
  EXPECT_EQ(LoadScreenProgress.progress, 0u);
  // With the back-out cleared, only LoadScreen_StopProgress can be holding the progress at 0.
  LoadAborted = 0;
  LoadScreen_StopProgress();
  LoadScreen_UpdateProgress();
  EXPECT_EQ(LoadScreenProgress.progress, 0u);
}

TEST_F(LoadScreenTest, TheEditorsTickGivesAMovingLoadMoreTime) {
  TickCounters.total.store(0);
  LoadScreen_InitProgress(10, 210, 100, 3);
  EXPECT_EQ(LoadScreenProgress.barX, 206);
  TickCounters.total.store(100);
  LoadScreen_Tick(0);  // no extension: only the progress moves
  EXPECT_EQ(LoadScreenProgress.progress, 100u);
  EXPECT_EQ(LoadScreenProgress.expectedDuration, 600u);
  TickCounters.total.store(150);
  LoadScreen_Tick(1);  // 50 more ticks: 48 more expected
  EXPECT_EQ(LoadScreenProgress.expectedDuration, 648u);
  // The extending call stores the progress it saw. The next call comes at the same tick, finds 150
  // again and so adds nothing.
  EXPECT_EQ(LoadScreenProgress.lastProgress, 150u);
  LoadScreen_Tick(1);  // nothing moved: nothing added
  EXPECT_EQ(LoadScreenProgress.expectedDuration, 648u);
}

// ---- The wait ----

TEST_F(LoadScreenTest, ConfirmPlaysAndTheLevelContextFollowsTheWaitsOwn) {
  uint32_t contextInWait = 0;
  // The context has to be sampled inside the wait, since it has already changed to the level's by
  // the time the call returns.
  g_frame = [&](int32_t) { contextInWait = HostScreenId; };
  g_words = [](int32_t f) { return f == 3 ? uint32_t(PADW_CROSS) : 0u; };
  ShowAndWait(GAMEMODE_PRACTICE, 0, 0);
  EXPECT_EQ(LoadAborted, 0);
  EXPECT_EQ(g_waitFrames, 4);
  EXPECT_EQ(contextInWait, HOSTSCREEN_LOADING);
  EXPECT_EQ(HostScreenId, HOSTSCREEN_INLEVEL);
  EXPECT_EQ(ScreenFlashState.framesLeft, 52);
  EXPECT_EQ(ScreenFlashState.mode, 2);
  EXPECT_EQ(LoadScreen.captions, nullptr);
  EXPECT_FALSE(Font_IsLoaded("q7font1.fnt"));
  EXPECT_FALSE(Font_IsLoaded("q7skata1.fnt"));
}

TEST_F(LoadScreenTest, BackOnPadZeroBacksOutAndTheSecondPadOnlyCountsWithTwoPlayers) {
  struct Case {
    const char* what;
    int32_t players;
    uint32_t words;  // pressed on frame 2; Cross on pad 0 on frame 6 plays
    int32_t aborted;
  };
  const Case cases[] = {
      {"back on pad 0", 1, PADW_TRIANGLE, 1},
      {"pad 1's back, one player", 1, uint32_t(PADW_TRIANGLE) << 16, 0},
      {"pad 1's back, two players", 2, uint32_t(PADW_TRIANGLE) << 16, 1},
      {"pad 1's confirm, one player", 1, uint32_t(PADW_CROSS) << 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_waitFrames = 0;
    g_waitFrame = -1;
    const uint32_t words = c.words;
    // The Cross on frame 6 ends the rows whose press on frame 2 is refused, so they finish as a
    // played game and not at the frame limit.
    g_words = [words](int32_t f) { return f == 2 ? words : f == 6 ? uint32_t(PADW_CROSS) : 0u; };
    PlayerCount = c.players;
    ShowAndWait(GAMEMODE_PRACTICE, 0, 0);
    EXPECT_EQ(LoadAborted, c.aborted);
    // Three frames mean that the press on frame 2 was taken, seven that it was passed over.
    EXPECT_EQ(g_waitFrames, c.aborted ? 3 : 7);
    // The third row starts with the level's context left by the second, so its 0 shows that
    // backing out clears it.
    EXPECT_EQ(HostScreenId, c.aborted ? 0u : HOSTSCREEN_INLEVEL);
    LoadAborted = 0;
  }
  // Two players: pad 1's confirm starts the game.
  g_waitFrames = 0;
  g_waitFrame = -1;
  // Only pad 1 presses here and no later Cross follows, so the wait can end after three frames
  // only through that pad.
  g_words = [](int32_t f) { return f == 2 ? uint32_t(PADW_CROSS) << 16 : 0u; };
  PlayerCount = 2;
  ShowAndWait(GAMEMODE_TRICK, 0, 0);
  EXPECT_EQ(LoadAborted, 0);
  EXPECT_EQ(g_waitFrames, 3);
}

TEST_F(LoadScreenTest, BackOnlyAndPlayOnlyWaitsRefuseTheOtherButton) {
  // The level select's checklist (prompt mode 1): confirm does nothing.
  g_words = [](int32_t f) { return f == 2 ? uint32_t(PADW_CROSS) : f == 5 ? uint32_t(PADW_TRIANGLE) : 0u; };
  GameMode = GAMEMODE_CAREER;
  LevelIndex = 0;
  LoadScreen_ShowForMode(1);
  LoadScreen_ShowChecklist();
  EXPECT_EQ(LoadAborted, 1);
  EXPECT_EQ(g_waitFrames, 6);
  LoadAborted = 0;
  // Played again (only play offered): back is refused.
  g_waitFrames = 0;
  g_waitFrame = -1;
  ShellPlayAgain = 1;
  g_words = [](int32_t f) { return f == 2 ? uint32_t(PADW_TRIANGLE) : f == 5 ? uint32_t(PADW_CROSS) : 0u; };
  // Both prompts are asked for, but ShellPlayAgain turns the mode into 2, so the back prompt is
  // never made.
  LoadScreen_ShowForMode(0);
  EXPECT_EQ(LoadScreen.promptMode, 2);
  EXPECT_EQ(LoadScreen.back, nullptr);
  LoadScreen_ShowChecklist();
  EXPECT_EQ(LoadAborted, 0);
  EXPECT_EQ(g_waitFrames, 6);
}

TEST_F(LoadScreenTest, AReplayPlaysWithoutWaiting) {
  SetReplaySkaters(-1);
  // Back is scripted for every frame, so if even one frame of a wait ran the load would be backed
  // out.
  g_words = [](int32_t) { return uint32_t(PADW_TRIANGLE); };
  ShowAndWait(GAMEMODE_SINGLE, 0, 0);
  EXPECT_EQ(g_waitFrames, 0);
  EXPECT_EQ(LoadAborted, 0);
  EXPECT_EQ(HostScreenId, HOSTSCREEN_INLEVEL);
  EXPECT_EQ(LoadScreen.background, nullptr);
}

TEST_F(LoadScreenTest, OnlyTheBackPromptBacksOutAStrayTapDoesNothing) {
  // Taps (down on one frame, up on the next) once the prompts have glided
  // in: on empty screen at frame 20, then on a prompt at frame 30.
  struct Case {
    const char* what;
    int32_t x, y;  // the second tap
    int32_t aborted;
    int32_t frames;
  };
  const Case cases[] = {
      {"the back prompt", 306 + 20, 220 + 8, 1, 32},
      {"the play prompt", 164 + 20, 220 + 8, 0, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_waitFrames = 0;
    g_waitFrame = -1;
    Stylus = StylusState{};
    const int32_t x = c.x, y = c.y;
    // A tap counts on its release, so the second one ends the wait on frame 31, after 32 frames.
    // Had the tap on empty screen at frames 20 and 21 counted, the wait would have ended after 22.
    g_frame = [x, y](int32_t f) {
      if (f == 20) Input_OnMouseMessage(WM_LBUTTONDOWN, Pos(60, 120));
      if (f == 21) Input_OnMouseMessage(WM_LBUTTONUP, Pos(60, 120));
      if (f == 30) Input_OnMouseMessage(WM_LBUTTONDOWN, Pos(x, y));
      if (f == 31) Input_OnMouseMessage(WM_LBUTTONUP, Pos(x, y));
    };
    ShowAndWait(GAMEMODE_PRACTICE, 0, 0);
    EXPECT_EQ(LoadAborted, c.aborted);
    EXPECT_EQ(g_waitFrames, c.frames);
    LoadAborted = 0;
  }
}

// ---- What the screen draws ----

TEST_F(LoadScreenTest, TheWaitDrawsTheRulesOverTheBitmapWithBothPrompts) {
  Host_Options().screenshot = std::string(ZV2_BINARY_DIR) + "/loading_screen.png";
  std::vector<drawlist::Prim> drawn;
  g_frame = [&](int32_t f) {
    // The list is copied because the checks run after the wait has ended and the screen is gone.
    if (f == 25) drawn = drawlist::Record();
  };
  g_words = [](int32_t f) { return f == 25 ? uint32_t(PADW_CROSS) : 0u; };
  ShowAndWait(GAMEMODE_PRACTICE, 0, 0);
  ASSERT_EQ(LoadAborted, 0);
  ASSERT_FALSE(drawn.empty());
  // The bitmap: its tiles at the table's back entry (the picture below
  // shows where they go).
  int32_t tiles = 0;
  for (const drawlist::Prim& p : drawn)
    if (p.entry == OTLength - 1 && p.kind == drawlist::Kind::DxPoly) tiles++;
  EXPECT_GT(tiles, 0);
  // The caption lines: the title centred on 256 at y 60, the rules from
  // x 26 at y 90, 105, 120 (the blank second line draws nothing).
  auto row = [&](int32_t top) {
    // Picks the glyphs of one text line: textured, starting between 1 above and 12 below the
    // line's top, and narrower than 40 so that larger pieces of the picture don't count.
    std::vector<drawlist::Prim> out;
    for (const drawlist::Prim& p : drawn)
      if (p.Textured() && p.y >= top - 1 && p.y <= top + 12 && p.w < 40) out.push_back(p);
    return out;
  };
  const std::vector<drawlist::Prim> title = row(60);
  ASSERT_FALSE(title.empty());
  // The starting values are the far ends of the range, so the first glyph replaces both. The
  // title's middle is then half the sum of its outer edges.
  int32_t left = 512, titleRight = 0;
  for (const drawlist::Prim& p : title) {
    left = std::min(left, p.x);
    titleRight = std::max(titleRight, p.x + p.w);
  }
  EXPECT_NEAR((left + titleRight) / 2, 256, 4);
  // Lines are 15 apart: the title is at 60, the blank second line at 75, and the three dashed
  // rules are the fourth to sixth lines, at 60 + 3 * 15 = 105, then 120 and 135.
  for (int32_t top : {105, 120, 135}) {
    const std::vector<drawlist::Prim> r = row(top);
    ASSERT_FALSE(r.empty()) << top;
    int32_t l = 512;
    for (const drawlist::Prim& p : r) l = std::min(l, p.x);
    EXPECT_NEAR(l, 26, 2) << top;
  }
  EXPECT_TRUE(row(75).empty());
  // The prompts centred on y 220: play at x 164, back at x 306.
  bool play = false, back = false;
  for (const drawlist::Prim& p : drawn) {
    // Sprites are matched by their middle and not their top, so the check holds whatever their
    // height.
    if (!p.Textured() || p.y + p.h / 2 != 220) continue;
    play = play || (p.x >= 162 && p.x <= 166);
    back = back || (p.x >= 304 && p.x <= 308);
  }
  EXPECT_TRUE(play);
  EXPECT_TRUE(back);
  // And the picture: the rules panel is dark, the stripes outside it lighter.
  ASSERT_TRUE(Png_HasCapturedFrame());
  ASSERT_TRUE(Png_WriteCapturedFrame(Host_Options().screenshot));
  png_image image{};
  // libpng wants the struct zeroed and its version set before the read begins.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, Host_Options().screenshot.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, which the index in the lambda below relies on.
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // The device draws the virtual screen pixel for pixel here.
  auto blue = [&](uint32_t x, uint32_t y) { return int(rgb[(size_t(y) * image.width + x) * 3 + 2]); };
  // The stripe must be more than 20 brighter than the panel. The second check sets a floor, so a
  // panel drawn fully black would fail too.
  EXPECT_GT(blue(4, 4), blue(480, 190) + 20);
  EXPECT_GT(blue(480, 190), 16);
}

TEST_F(LoadScreenTest, TheCareerChecklistWaitsWithItsGoalsAndTicks) {
  GameMode = GAMEMODE_CAREER;
  LevelIndex = 0;
  // Bit 2 marks goal 2 as done, which puts the one expected tick at y 50 + 16 * 2 = 82.
  Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId())->mGoals[0] = 1u << 2;
  std::vector<drawlist::Prim> drawn;
  g_frame = [&](int32_t f) {
    if (f == 1) drawn = drawlist::Record();
  };
  g_words = [](int32_t f) { return f == 1 ? uint32_t(PADW_CROSS) : 0u; };
  LoadScreen_ShowForMode(0);
  EXPECT_EQ(LoadScreen.checklistMode, 1);
  ASSERT_NE(LoadScreen.tick, nullptr);
  LoadScreen_ShowChecklist();
  EXPECT_EQ(LoadAborted, 0);
  EXPECT_FALSE(Font_IsLoaded("q7goal.fnt"));
  // The tick mark beside goal 2 only: its sprite at (115, 50 + 16 * 2).
  int32_t ticks = 0;
  // Accepts a sprite in the tick column on any of the ten goal rows from y 50 to 194, so a tick
  // beside a wrong goal is caught and not filtered out.
  for (const drawlist::Prim& p : drawn)
    if (p.Textured() && p.x >= 114 && p.x <= 116 && (p.y - 50) % 16 == 0 && p.y >= 50 && p.y < 210) {
      ticks++;
      EXPECT_EQ(p.y, 50 + 16 * 2);
    }
  EXPECT_EQ(ticks, 1);
}

}  // namespace
