// The two-player select and the handicap screen: either pad picks the game
// type, back leaves 2 behind; the handicap's bounds, lines, confirm and
// withdraw, the cancels, the bars' place, and the one device following the
// first player who has not confirmed.
#include "game/frontend/Menu.h"
#include "game/screens/handicap.h"
#include "game/screens/multisel.h"
#include "tests/frontend/setup_fixture.h"

namespace {

using setupfx::Tap;

class TwoPlayerTest : public SetupScreensTest {
 protected:
  // Called by the tests that build a screen or window themselves. Those that run a module entry do
  // without it, because the entry handles its own fonts.
  void LoadFonts() {
    for (const char* f : {"mainf.fnt", "q7font1.fnt", "q7font2.fnt"}) ASSERT_NE(Font_Load(f), nullptr) << f;
  }
};

TEST_F(TwoPlayerTest, SelectConfirmIsTestedBeforeBackOnEitherPad) {
  LoadFonts();
  MultiSelectScreen screen;
  EXPECT_EQ(screen.GetSelectedId(), 5);  // "Trick attack", below the heading
  // A pad of -1 means that nobody presses that button. In the first case both buttons go down in
  // one frame on different pads, and confirm must win.
  struct Case {
    int confirmPad, backPad;
    int32_t result;
    int sound;
  } cases[] = {{1, 0, MULTISEL_ACCEPTED, 145}, {0, -1, MULTISEL_ACCEPTED, 145},
               {-1, 1, MULTISEL_BACK, 147},    {-1, 0, MULTISEL_BACK, 147},
               {-1, -1, MULTISEL_GO_ON, 0}};
  for (const Case& c : cases) {
    setupfx::Played.clear();
    if (c.confirmPad >= 0) Press(c.confirmPad, PAD_CROSS);
    if (c.backPad >= 0) Press(c.backPad, PAD_TRIANGLE);
    EXPECT_EQ(screen.HandleInput(), c.result) << c.confirmPad << "," << c.backPad;
    if (c.sound) {
      EXPECT_EQ(setupfx::Played, std::vector<int>{c.sound});
    } else {
      EXPECT_TRUE(setupfx::Played.empty());
    }
    // One screen serves all the cases, so the presses are cleared here to keep them out of the
    // next one.
    for (PadRecord& p : PadRecords) p.buttons[PAD_CROSS].pressed = 0;
    for (PadRecord& p : PadRecords) p.buttons[PAD_TRIANGLE].pressed = 0;
  }
  // The second pad moves the highlight too.
  Press(1, PAD_DOWN);
  setupfx::Played.clear();
  EXPECT_EQ(screen.HandleInput(), MULTISEL_GO_ON);
  EXPECT_EQ(setupfx::Played, std::vector<int>{144});
  // The move shows in the selected id after an update. Ids do not follow the menu order: below 5
  // comes 8, and below that 7.
  screen.Update();
  EXPECT_EQ(screen.GetSelectedId(), 8);
}

TEST_F(TwoPlayerTest, SelectLoopLeavesTheGameTypeInTheSharedWord) {
  struct Case {
    // Each word is one pad reading, with the first pad in the low 16 bits and the second in the
    // high ones. The zeros between are releases, so that each press counts as a new one.
    std::vector<uint32_t> words;
    int32_t result;
    uint32_t mode;
  } cases[] = {
      {{0, PADW_DOWN << 16, 0, PADW_DOWN, 0, PADW_CROSS << 16}, 0, 7},  // Horse
      {{0, PADW_CROSS}, 0, 5},
      {{0, PADW_TRIANGLE << 16}, -1, 2},
      {{0, PADW_TRIANGLE}, -1, 2},
  };
  for (const Case& c : cases) {
    // No case expects 99, so the word must have been written by the run itself, also when the
    // player backs out.
    MultiSelectGameMode = 99;
    setupfx::Script s;
    s.words = c.words;
    EXPECT_EQ(RunWith(s, MultiSelect_ModuleEntry), c.result);
    EXPECT_EQ(MultiSelectGameMode, c.mode);
    EXPECT_EQ(Font_IsLoaded("mainf.fnt"), 0);
  }
}

TEST_F(TwoPlayerTest, HandicapStaysWithinItsBoundsWithASoundEachPress) {
  LoadFonts();
  struct Case {
    int32_t start;
    int button;
    int32_t want;
  } cases[] = {{-5, PAD_LEFT, -5}, {5, PAD_RIGHT, 5}, {0, PAD_RIGHT, 1}, {0, PAD_LEFT, -1}, {-4, PAD_LEFT, -5}};
  for (const Case& c : cases) {
    // The window takes its starting value from the career, so this must be set before it is built.
    Career.mHandicap[1] = c.start;
    HandicapWindow w(1);
    setupfx::Played.clear();
    Press(1, c.button);
    Press(0, PAD_RIGHT);  // the other player's pad is not this window's
    w.Update();
    EXPECT_EQ(Career.mHandicap[1], c.want) << c.start;
    // The sound is played even when the value is already at its bound and does not move.
    EXPECT_EQ(setupfx::Played, std::vector<int>{144});
    // The bar cannot go below zero, so the handicap from -5 to 5 is shown as 0 to 10.
    EXPECT_EQ(w.mBar->mValue, c.want + 5);
    EXPECT_EQ(w.mBar->mMinimum, c.want + 5);
    PadRecords[0].buttons[PAD_RIGHT].pressed = 0;
  }
}

TEST_F(TwoPlayerTest, HandicapLines) {
  struct Case {
    int32_t h;
    const char* first;
    const char* second;
  } cases[] = {{0, "No change", "to stats"}, {3, "add 3", "to stats"}, {-2, "subtract 2", "from stats"},
               {5, "add 5", "to stats"}};
  for (const Case& c : cases) {
    char a[64], b[64];
    // The sign goes into the words: -2 becomes "subtract 2" and "from stats". Zero has its own
    // first line and shares the second with the positive values.
    HandicapWindow::ComposeLines(c.h, a, b, 64);
    EXPECT_STREQ(a, c.first) << c.h;
    EXPECT_STREQ(b, c.second) << c.h;
  }
}

TEST_F(TwoPlayerTest, ConfirmThenBackWithdrawsAndAnUnconfirmedBackCancels) {
  LoadFonts();
  HandicapScreen screen;
  HandicapWindow& p0 = *screen.mWindows[0];
  Press(0, PAD_CROSS);
  EXPECT_EQ(screen.Poll(), HANDICAP_OPEN);
  EXPECT_EQ(p0.mConfirmed, 1);
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(screen.Poll(), HANDICAP_OPEN);
  EXPECT_EQ(p0.mConfirmed, 0);
  // Confirm and back in one frame: confirmed and withdrawn at once.
  Press(0, PAD_CROSS);
  Press(0, PAD_TRIANGLE);
  // Confirm is handled before back within one poll. In the other order the back would find the
  // window unconfirmed and cancel the whole screen.
  EXPECT_EQ(screen.Poll(), HANDICAP_OPEN);
  EXPECT_EQ(p0.mConfirmed, 0);
  // Player 0 confirmed, player 1 backs out unconfirmed: cancelled.
  Press(0, PAD_CROSS);
  EXPECT_EQ(screen.Poll(), HANDICAP_OPEN);
  Press(1, PAD_TRIANGLE);
  // One player's confirmation does not protect the screen; an unconfirmed back from the other
  // still ends it.
  EXPECT_EQ(screen.Poll(), HANDICAP_CANCELLED);
  // Both confirmed in the same poll.
  HandicapScreen again;
  Press(0, PAD_CROSS);
  Press(1, PAD_CROSS);
  EXPECT_EQ(again.Poll(), HANDICAP_CONFIRMED);
  // No second pad: cancelled before the windows are asked.
  HandicapScreen third;
  PadRecords[1].type = 0;
  Press(0, PAD_CROSS);
  EXPECT_EQ(third.Poll(), HANDICAP_CANCELLED);
  EXPECT_EQ(third.mWindows[0]->mConfirmed, 0);
  // The press is still there, which shows that the missing pad was noticed before any input was
  // used.
  EXPECT_EQ(PadRecords[0].buttons[PAD_CROSS].pressed, 1);
}

TEST_F(TwoPlayerTest, BarsStartAt68And324OnLine138WithTenDots) {
  LoadFonts();
  Career.mHandicap[0] = 0;
  Career.mHandicap[1] = 3;
  HandicapScreen screen;
  DB_Swap();
  screen.Update();
  screen.Draw(0, 0);
  int32_t left = 0, right = 0;
  for (const drawlist::Prim& p : drawlist::Record()) {
    // Bars are told from letters and other pictures by their line and their size of 120 by 12.
    if (p.kind != drawlist::Kind::TexturedQuad || p.y != 138 || p.w != 120 || p.h != 12) continue;
    if (p.x == 68) ++left;
    if (p.x == 324) ++right;
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  // A handicap of 3 is shown as 3 + 5 = 8 out of 10.
  EXPECT_EQ(screen.mWindows[1]->mBar->mValue, 8);
  EXPECT_EQ(screen.mWindows[1]->mBar->mMaximum, 10);
}

TEST_F(TwoPlayerTest, ConfirmedWindowBlinksItsWaitingLines) {
  LoadFonts();
  HandicapScreen screen;
  HandicapWindow& w = *screen.mWindows[0];
  w.mConfirmed = 1;
  // Counts small textured quads in the left half of the screen, which is the first player's side,
  // between two heights. Taller pictures are left out by the limit of 20.
  auto glyphsAt = [](int32_t y0, int32_t y1) {
    int32_t n = 0;
    for (const drawlist::Prim& p : drawlist::Record())
      if (p.kind == drawlist::Kind::TexturedQuad && p.y >= y0 && p.y < y1 && p.x < 256 && p.h < 20) ++n;
    return n;
  };
  // The blink follows the game's tick counter: at 30 the waiting lines are off, at 31 they are on.
  // Equal counts for the two ranges mean that nothing lies between 176 and 196.
  TickCounters.game.store(30);
  DB_Swap();
  w.Draw(0, 0);
  EXPECT_EQ(glyphsAt(170, 196), glyphsAt(170, 176));  // only the second stat line, no waiting lines
  EXPECT_EQ(w.mNameFont->mRed, 64u);
  TickCounters.game.store(31);
  DB_Swap();
  w.Draw(0, 0);
  EXPECT_GT(glyphsAt(176, 196), 0);
  EXPECT_EQ(w.mFace->mHidden, 1u);
  // Draw sets the name's brightness and the face's visibility from the flag each time, so
  // withdrawing needs no other step to restore them.
  w.mConfirmed = 0;
  DB_Swap();
  w.Draw(0, 0);
  EXPECT_EQ(w.mNameFont->mRed, 128u);
  EXPECT_EQ(w.mFace->mHidden, 0u);
}

TEST_F(TwoPlayerTest, OneDeviceSetsBothHandicapsInTurn) {
  // Player 0 raises by one and confirms; the device then plays player 1,
  // who lowers by two and confirms.
  setupfx::Script s;
  s.device = true;
  // The device's presses all come in the low half. After the first confirm they steer player 1,
  // who goes from 0 to -1 and then -2.
  s.words = {0, PADW_RIGHT, 0, PADW_CROSS, 0, 0, PADW_LEFT, 0, PADW_LEFT, 0, PADW_CROSS};
  CurrentPlayerIndex = 0;
  EXPECT_EQ(RunWith(s, Handicap_ModuleEntry), 0);
  EXPECT_EQ(Career.mHandicap[0], 1);
  EXPECT_EQ(Career.mHandicap[1], -2);
  EXPECT_EQ(CurrentPlayerIndex, 0);
  // All eleven words are used, so the loop ended on the second confirm and not before.
  EXPECT_EQ(s.read, 11u);
}

TEST_F(TwoPlayerTest, HandicapBackCancels) {
  setupfx::Script s;
  s.device = true;
  s.words = {0, PADW_TRIANGLE};
  // Backing out gives -1, where confirming gives 0.
  EXPECT_EQ(RunWith(s, Handicap_ModuleEntry), -1);
  ASSERT_FALSE(setupfx::Played.empty());
  EXPECT_EQ(setupfx::Played.back(), 147);
}

TEST_F(TwoPlayerTest, DescriptorPairs) {
  // The array starts at zero so that an entry the fill leaves empty can be checked. The identity
  // function goes first and the entry function last.
  uintptr_t d[4] = {0, 0, 0, 0};
  MultiSelect_FillModuleInfo(d);
  EXPECT_EQ(d[0], reinterpret_cast<uintptr_t>(&MultiSelect_ModuleIdentity));
  EXPECT_EQ(d[3], reinterpret_cast<uintptr_t>(&MultiSelect_ModuleEntry));
  EXPECT_EQ(d[1], 0u);
  Handicap_FillModuleInfo(d);
  EXPECT_EQ(d[3], reinterpret_cast<uintptr_t>(&Handicap_ModuleEntry));
  int x = 0;
  EXPECT_EQ(Handicap_ModuleIdentity(&x), &x);
  EXPECT_EQ(MultiSelect_ModuleIdentity(&x), &x);
}

}  // namespace
