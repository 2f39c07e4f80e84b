// The main menu's wheel: its steps, the turn through angle 0, the codes each
// pad confirms, the band brightening and the dim, and its stylus taps.
#include "game/engine/sfx.h"
#include "game/frontend/menupc.h"
#include "game/screens/MainMenu.h"
#include "pc/pcinput.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/content/shell_writer.h"

namespace {

// Exercises the wheel alone and inside MainMenuScreen, with pad presses and stylus taps set by
// hand. A left or right press makes WheelElementList::Update choose a new row and target angle,
// and further updates step the angle there on a circle of 4096. CheckSelection turns the selected
// row and the pad that pressed into a code. A tap isn't acted on directly: CheckStylusHit writes a
// pad button to InjectedPadButton. Played is the shared sound log, which tests clear before a case
// that compares it.
std::vector<int>& Played = PlayedSounds();

class MainMenuTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    WriteBmp("q7wheel.bmp", ShellWriter_Wheel());
    WriteBmp("q7arrow3.bmp", Picture(16, 16));
    // The wheel takes its starting row from this global, so it has to be set before a wheel is
    // built.
    MainMenuWheelRowSelected = 2;
    RecordSounds();
    Stylus = StylusState{};
    Input_ResetForTest();
    // Both pads count as connected, because a missing one makes the wheel dim a band.
    for (PadRecord& p : PadRecords) p.type = PAD_TYPE_DIGITAL;
  }
  void TearDown() override {
    SFX_SetSoundCalls(nullptr);
    Stylus = StylusState{};
    Input_ResetForTest();
    MainMenuWheelRowSelected = 2;
    FrontendTest::TearDown();
  }
  // Frames of the wheel until it rests; the angles it passed.
  static std::vector<int32_t> Settle(WheelElementList& w) {
    std::vector<int32_t> angles;
    // At least one update runs even when the wheel is already at rest, and the cap of 100 keeps a
    // wheel that never settles from hanging the test.
    for (int32_t i = 0; i < 100 && (w.mAngle != w.mTarget || angles.empty()); ++i) {
      w.Update();
      angles.push_back(w.mAngle);
    }
    return angles;
  }
};

TEST_F(MainMenuTest, AngleStepsByTheDistanceToTheTarget) {
  struct Case {
    int32_t d, step;
  };
  // The fast step needs a distance above 600, so 601 moves by 128 and 600 by 64. A distance of
  // exactly 64 lands on the target.
  for (const Case& c : {Case{601, 128}, Case{600, 64}, Case{65, 64}, Case{64, 64}, Case{-601, -128},
                        Case{-600, -64}, Case{-65, -64}, Case{-64, -64}, Case{0, 0}}) {
    EXPECT_EQ(MainMenu_StepAngle(1000, 1000 + c.d) - 1000, c.step) << c.d;
  }
}

TEST_F(MainMenuTest, LeftFromRow5TurnsOnThroughAngle0AndRightBack) {
  MainMenuWheelRowSelected = 5;
  WheelElementList wheel(255, 129, -110, 128);
  EXPECT_EQ(wheel.mAngle, 410);
  // The target is kept as -313, so the way from 410 is 723 down. Aiming for 3783 would mean 3373
  // up.
  Press(0, PAD_LEFT);
  wheel.Update();
  EXPECT_EQ(wheel.mSelected, 0);
  // 3783 - 4096: the wheel turns down through 0 instead of across the wheel.
  EXPECT_EQ(wheel.mTarget + (wheel.mAngle > 410 ? 4096 : 0), -313 + (wheel.mAngle > 410 ? 4096 : 0));
  const std::vector<int32_t> angles = Settle(wheel);
  EXPECT_EQ(wheel.mAngle, 3783);
  for (size_t i = 1; i < angles.size(); ++i) {
    // Adding 4096 before the remainder keeps the fall positive across 0: from 26 to 4058 is 64. A
    // step upwards would come out near 4096 and fail the limit.
    const int32_t d = (angles[i - 1] - angles[i] + 4096) % 4096;
    EXPECT_LE(d, 128) << i;  // always the short way, falling
  }
  EXPECT_EQ(Played, (std::vector<int>{233}));
  Press(1, PAD_RIGHT);
  wheel.Update();
  EXPECT_EQ(wheel.mSelected, 5);
  Settle(wheel);
  EXPECT_EQ(wheel.mAngle, 410);
  EXPECT_EQ(wheel.mHighlighted, 5);
}

TEST_F(MainMenuTest, EachPadConfirmsItsCodeOfTheRow) {
  MainMenuScreen screen;
  screen.mAutoload = 0;
  struct Case {
    int32_t row, pad;
    int32_t result;  // -1: refused
  };
  // Row 3 gives both pads the same code, while rows 0 and 2 refuse pad 1.
  const Case cases[] = {{3, 0, 43}, {3, 1, 43}, {0, 0, 32}, {0, 1, -1}, {2, 1, -1}, {5, 0, 35}};
  for (const Case& c : cases) {
    screen.mWheel->mSelected = c.row;
    Played.clear();
    Press(c.pad, PAD_CROSS);
    int32_t code = 0;
    EXPECT_EQ(screen.CheckSelection(&code), c.result != -1 ? 1 : 0) << c.row << "," << c.pad;
    if (c.result != -1) {
      EXPECT_EQ(code, c.result);
      EXPECT_EQ(Played, (std::vector<int>{145}));
    } else {
      EXPECT_EQ(Played, (std::vector<int>{146}));
    }
  }
  // Start confirms even while L1 is held; Cross does not.
  screen.mWheel->mSelected = 1;
  Hold(0, PAD_L1, true);
  Press(0, PAD_CROSS);
  int32_t code = 0;
  EXPECT_EQ(screen.CheckSelection(&code), 0);
  Press(0, PAD_START);
  EXPECT_EQ(screen.CheckSelection(&code), 1);
  EXPECT_EQ(code, 40);
}

TEST_F(MainMenuTest, SquareOnTheFreeSkateRowAsksForTheTwoPlayerGames) {
  MainMenuScreen screen;
  screen.mAutoload = 0;
  struct Case {
    int32_t row, pad;
    int32_t result;  // 0: not taken
  } cases[] = {{0, 0, 39}, {0, 1, 0}, {1, 0, 0}, {3, 0, 0}};
  for (const Case& c : cases) {
    screen.mWheel->mSelected = c.row;
    Played.clear();
    Press(c.pad, PAD_SQUARE);
    int32_t code = 0;
    EXPECT_EQ(screen.CheckSelection(&code), c.result ? 1 : 0) << c.row << "," << c.pad;
    EXPECT_EQ(code, c.result) << c.row << "," << c.pad;
    // Square on another row is passed over in silence, unlike a refused Cross, which plays 146.
    EXPECT_EQ(Played, c.result ? std::vector<int>{145} : std::vector<int>{}) << c.row;
    // A press that was not taken is still set and would carry over into the next row.
    for (PadRecord& p : PadRecords) p.buttons[PAD_SQUARE].pressed = 0;
  }
}

TEST_F(MainMenuTest, HighlightedBandIsBrightenedAndBand0DimmedWithoutAPad) {
  WheelElementList wheel(255, 129, -110, 128);
  ASSERT_NE(wheel.mBasePalette, nullptr);
  for (int32_t row = 0; row < 6; ++row) {
    wheel.mHighlighted = row;
    wheel.mDim = 0;
    wheel.Recolour();
    // The bands run against the rows: row 0 is 200 + 8 * 6 = 248 and row 5 is 208. No row lands on
    // 200 to 207, the band that is dimmed.
    const int32_t band = 200 + 8 * ((6 - row) % 7);
    for (int32_t i = 200; i < 256; ++i) {
      const uint16_t b = wheel.mBasePalette[i], w = wheel.mWorkPalette[i];
      if (i >= band && i < band + 8) {
        // Green is doubled within its five bits, so 10 becomes 20 and 20 stops at 31. Blue goes to
        // full, and the mask keeps red and the top bit.
        const uint16_t g = std::min<uint16_t>(31, uint16_t((b >> 5 & 31) * 2));
        EXPECT_EQ(w, uint16_t((b & 0x801F) | g << 5 | 31 << 10)) << row << "," << i;
      } else {
        EXPECT_EQ(w, b) << row << "," << i;
      }
    }
  }
  // One pad missing: colours 200..207 halved; row 0 is then not brightened.
  PadRecords[1].type = 0;
  wheel.mHighlighted = 0;
  wheel.mDim = 1;
  wheel.Recolour();
  // The channels are halved one by one, 31 becoming 15, so no bit slips into the neighbouring
  // colour; the top bit is kept.
  for (int32_t i = 200; i < 208; ++i) {
    const uint16_t b = wheel.mBasePalette[i];
    EXPECT_EQ(wheel.mWorkPalette[i],
              uint16_t((b & 0x8000) | ((b & 31) >> 1) | ((b >> 5 & 31) >> 1) << 5 | ((b >> 10 & 31) >> 1) << 10));
  }
  for (int32_t i = 248; i < 256; ++i) EXPECT_EQ(wheel.mWorkPalette[i], wheel.mBasePalette[i]);
  // The update notices the missing pad itself.
  wheel.mDim = 0;
  wheel.Update();
  EXPECT_EQ(wheel.mDim, 1);
}

TEST_F(MainMenuTest, TapsOnTheWheelTurnItOrConfirm) {
  WheelElementList wheel(255, 129, -110, 128);
  // The tap lasts for one call. Later calls to CheckStylusHit then only work off the pending
  // rotation.
  auto tap = [&](int32_t x, int32_t y) {
    Stylus.mX = x;
    Stylus.mY = y;
    Stylus.mTap = 1;
    Stylus.mMoved = 1;
    wheel.CheckStylusHit();
    Stylus.mTap = 0;
    Stylus.mMoved = 0;
  };
  // Upper right: one step, a right press (the negative rotation), after five
  // frames, no confirm.
  tap(334, 88);
  EXPECT_EQ(wheel.mPendingRotation, -1);
  std::vector<uint16_t> injected;
  for (int32_t frame = 1; frame <= 8; ++frame) {
    // Cleared before each call so that a value seen afterwards was written in that frame.
    InjectedPadButton = 0;
    wheel.CheckStylusHit();
    injected.push_back(InjectedPadButton);
  }
  EXPECT_EQ(injected, (std::vector<uint16_t>{0, 0, 0, 0, 0x2000, 0, 0, 0}));
  // The bottom: three steps left.
  tap(255, 190);
  EXPECT_EQ(wheel.mPendingRotation, 3);
  int32_t lefts = 0;
  // Thirty frames are twice what three presses need at five frames each, so a fourth press would
  // show up.
  for (int32_t frame = 0; frame < 30; ++frame) {
    InjectedPadButton = 0;
    wheel.CheckStylusHit();
    if (InjectedPadButton == 0x8000) ++lefts;
  }
  EXPECT_EQ(lefts, 3);
  // The front confirms.
  InjectedPadButton = 0;
  // The front leaves no rotation pending; its button is injected in the same call.
  tap(255, 40);
  EXPECT_EQ(InjectedPadButton, 0x40);
  EXPECT_EQ(wheel.mPendingRotation, 0);
  // Outside the wheel nothing is hit.
  Stylus.mX = 20;
  Stylus.mY = 20;
  EXPECT_EQ(wheel.CheckStylusHit(), 0);
}

}  // namespace
