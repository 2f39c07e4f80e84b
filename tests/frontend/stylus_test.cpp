// The stylus layer: the stylus state, the element, item, menu, grid and
// prompt tests with their injections and the injection block, the edit row
// and the saved park list.
#include <filesystem>

#include "game/frontend/menupc.h"
#include "pc/pcinput.h"
#include "pc/platform/keys.h"
#include "pc/platform/window.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

LPARAM Pos(int x, int y) { return static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | (x & 0xFFFF)); }

class StylusTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    Input_ResetForTest();
    Stylus = StylusState{};
    MenuPc_ResetStylus();
  }
  void TearDown() override {
    Stylus = StylusState{};
    StylusLayerActive = 0;
    Input_ResetForTest();
    FrontendTest::TearDown();
  }
  // One frame's pad read with the stylus at (x, y), held or not; the pad
  // word it made.
  static uint16_t Read(int32_t x, int32_t y, bool down) {
    Input_OnMouseMessage(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, Pos(x, y));
    Input_ReadPad();
    return PadWords[0];
  }
  static void Place(int32_t x, int32_t y, bool down, bool tap) {
    Stylus.mX = x;
    Stylus.mY = y;
    Stylus.mDown = down ? 1 : 0;
    Stylus.mTap = tap ? 1 : 0;
    Stylus.mMoved = 1;
  }
};

TEST_F(StylusTest, ChangesOfPositionOrHoldAreChangesAndALiftIsATap) {
  MenuPc_ShowMousePos(100, 50, 1);
  EXPECT_EQ(Stylus.mMoved, 1);
  EXPECT_EQ(Stylus.mTap, 0);
  Stylus.mHit = 1;
  Stylus.mHoldClaimed = 1;
  MenuPc_ShowMousePos(100, 50, 1);
  EXPECT_EQ(Stylus.mMoved, 0);
  EXPECT_EQ(Stylus.mHit, 1);  // kept while nothing changes
  // Lifting in place is a change: hit and claim are cleared.
  MenuPc_ShowMousePos(100, 50, 0);
  EXPECT_EQ(Stylus.mMoved, 1);
  EXPECT_EQ(Stylus.mTap, 1);
  EXPECT_EQ(Stylus.mHit, 0);
  EXPECT_EQ(Stylus.mHoldClaimed, 0u);
  // The line names the position before the change.
  MenuPc_ShowMousePos(300, 60, 0);
  EXPECT_EQ(Stylus.mTap, 0);
  EXPECT_TRUE(Saw("Mouse Pos: 100,50\n"));
  EXPECT_FALSE(Saw("Mouse Pos: 300,60"));
}

TEST_F(StylusTest, TapOnTheBackPromptInjectsBackOnceInTheNextRead) {
  WriteBmp("QevBack.bmp", Picture(32, 16));
  PromptScreenElement prompt("QevBack.bmp", " ", font, 50, 200, -1, -1);
  EXPECT_EQ(prompt.mStylusCode, 0x10u);
  NewFrame();
  prompt.Draw(0, 0);
  EXPECT_EQ(Read(60, 200, true), 0);
  prompt.Update();
  EXPECT_EQ(InjectedPadButton, 0);
  EXPECT_EQ(Read(60, 200, false), 0);  // the frame of lifting
  prompt.Update();
  EXPECT_EQ(InjectedPadButton, 0x10);
  EXPECT_EQ(Read(60, 200, false), 0x10);
  prompt.Update();
  EXPECT_EQ(Read(60, 200, false), 0);
}

TEST_F(StylusTest, LeftRightPromptHalvesAndTheBlockOfTwoReads) {
  WriteBmp("QevselectA.bmp", Picture(100, 16));
  PromptScreenElement prompt("QevselectA.bmp", " ", font, 200, 200, -1, -1);
  ASSERT_EQ(prompt.mStylusCode, 0xA000u);
  NewFrame();
  prompt.Draw(0, 0);
  struct Case {
    int32_t x;
    uint16_t word;
  };
  for (const Case& c : {Case{220, 0x8000}, Case{280, 0x2000}}) {
    Input_ResetForTest();
    Read(c.x, 200, true);
    prompt.Update();
    Read(c.x, 200, false);
    prompt.Update();
    EXPECT_EQ(InjectedPadButton, c.word) << c.x;
    EXPECT_EQ(InjectBlockCounter, 2);
    // Another element's tap in the same frame and the next is refused.
    Input_InjectPadButton(0x40);
    EXPECT_EQ(Read(c.x, 200, false), c.word);
    Input_InjectPadButton(0x40);
    EXPECT_EQ(Read(c.x, 200, false), 0);
    Input_InjectPadButton(0x40);
    EXPECT_EQ(Read(c.x, 200, false), 0x40);
  }
}

TEST_F(StylusTest, UpDownPromptZonesAndTheMissOutsideThem) {
  WriteBmp("QevselectB.bmp", Picture(100, 40));
  PromptScreenElement prompt("QevselectB.bmp", " ", font, 200, 100, -1, -1);
  ASSERT_EQ(prompt.mStylusCode, 0x5000u);
  NewFrame();
  prompt.Draw(0, 0);
  struct Case {
    int32_t x, y;
    int32_t hit;
    uint16_t injected;
  };
  const Case cases[] = {
      {250, 90, 1, 0x1000},   // the middle column, above
      {250, 110, 1, 0x4000},  // the middle column, below
      {220, 95, 1, 0x1000},   // the wide band above
      {220, 105, 1, 0x4000},  // the wide band below
      {220, 90, 0, 0},        // left of the column, too far up for the band
      {295, 100, 0, 0},       // past the band
  };
  for (const Case& c : cases) {
    InjectedPadButton = 0;
    InjectBlockCounter = 0;
    Place(c.x, c.y, false, true);
    EXPECT_EQ(prompt.CheckStylusHit(), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(InjectedPadButton, c.injected) << c.x << "," << c.y;
    EXPECT_EQ(Stylus.mHoldClaimed, uint32_t(c.hit)) << c.x << "," << c.y;
    EXPECT_EQ(prompt.mSpriteElement->mSprite->mRed, c.hit ? 255 : 154);
  }
}

TEST_F(StylusTest, ElementRectanglesFollowWidthRowsAndJustification) {
  Font centred = *font;
  centred.mHJustify = FONT_JUSTIFY_CENTRE;
  centred.mVJustify = FONT_VJUSTIFY_CENTRE;
  TextScreenElement left("AB", font, 100, 50, -1, -1);
  TextScreenElement middle("AB", &centred, 100, 50, -1, -1);
  const int32_t w = left.GetWidth();
  ASSERT_GT(w, 2);
  left.mStylusCode = middle.mStylusCode = 0x40;
  struct Case {
    TextScreenElement* e;
    int32_t x, y, hit;
  };
  const Case cases[] = {
      {&left, 100, 50, 1},           {&left, 100 + w, 64, 1},     {&left, 100, 65, 0},
      {&left, 99, 50, 0},            {&left, 101 + w, 50, 0},     {&middle, 100 - w / 2, 43, 1},
      {&middle, 100 - w / 2 - 1, 43, 0}, {&middle, 100, 42, 0}, {&middle, 100, 57, 1},
      {&middle, 100, 58, 0},
  };
  for (const Case& c : cases) {
    InjectedPadButton = 0;
    Place(c.x, c.y, false, true);
    EXPECT_EQ(c.e->CheckStylusHit(), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(InjectedPadButton, c.hit ? 0x40 : 0);
  }
  // An element of width 0 (empty text) is never hit.
  TextScreenElement empty("", font, 100, 50, -1, -1);
  empty.mStylusCode = 0x40;
  InjectedPadButton = 0;
  Place(100, 50, false, true);
  EXPECT_EQ(empty.CheckStylusHit(), 0);
  EXPECT_EQ(InjectedPadButton, 0);
}

TEST_F(StylusTest, HeldSlideHighlightsEachRowItCrossesAndLiftingConfirms) {
  TextMenuItem a(10, "AA", &props), b(11, "BB", &props), c(12, "CC", &props);
  VerticalMenu2 menu(0, 0, 512, 240, 1, 1, 4, 0);
  for (TextMenuItem* item : {&a, &b, &c}) menu.AddItem(item);
  menu.Layout();
  Stylus.mHoverMode = 0;
  // Without a hold and without hover mode nothing follows the stylus.
  Place(b.mX + 1, b.mY + 1, false, false);
  menu.MoveHighlight(MENU_DIR_NONE);
  EXPECT_EQ(menu.GetHighlightedId(), 10);
  std::vector<int32_t> seen;
  for (TextMenuItem* item : {&a, &b, &c}) {
    Read(item->mX + 1, item->mY + 1, true);
    menu.MoveHighlight(MENU_DIR_NONE);
    seen.push_back(menu.GetHighlightedId());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{10, 11, 12}));
  EXPECT_EQ(InjectedPadButton, 0);
  Read(c.mX + 1, c.mY + 1, false);
  menu.MoveHighlight(MENU_DIR_NONE);
  EXPECT_EQ(InjectedPadButton, 0x40);
  EXPECT_EQ(Stylus.mItemId, 12);
  // A prompt that claimed the hold keeps the highlight where it is.
  Read(a.mX + 1, a.mY + 1, true);
  Stylus.mHoldClaimed = 1;
  menu.MoveHighlight(MENU_DIR_NONE);
  EXPECT_EQ(menu.GetHighlightedId(), 12);
}

TEST_F(StylusTest, RowTestsOfColumnChoiceAndGridItems) {
  ColumnTextMenuItem row(5, "NAME", &props, 2, nullptr, nullptr);
  row.SetPosition(40, 100);
  row.SetColumnText("X", 1, 100, nullptr);
  row.mStylusCode = 0x40;
  struct Case {
    int32_t x, hit, column;
  };
  for (const Case& c : {Case{45, 1, 0}, Case{140, 1, 0}, Case{141, 1, 1}, Case{160, 1, 1}, Case{161, 0, 1}}) {
    InjectedPadButton = 0;
    Place(c.x, 101, false, true);
    EXPECT_EQ(row.CheckStylusHit(), c.hit) << c.x;
    EXPECT_EQ(Stylus.mColumn, c.column) << c.x;
    EXPECT_EQ(InjectedPadButton, c.hit ? 0x40 : 0) << c.x;
  }
  // A pending injection is not replaced by the row's.
  InjectedPadButton = 0x10;
  Place(45, 101, false, true);
  row.CheckStylusHit();
  EXPECT_EQ(InjectedPadButton, 0x10);

  const char* const choices[] = {"LABEL", "ONE", "TWO"};
  SelectMenuItem choice(6, &props, choices, 3, 1);
  choice.SetPosition(40, 150);
  choice.mStylusCode = 0x40;
  InjectedPadButton = 0;
  Place(41, 151, false, true);
  EXPECT_EQ(choice.CheckStylusHit(), 1);
  EXPECT_EQ(InjectedPadButton, 0x2000);

  // A grid cell under the stylus becomes the highlighted one with code 0x40.
  TextMenuItem c0(65, "A", &props), c1(66, "B", &props), c2(67, "C", &props), c3(68, "D", &props);
  GridMenu grid(100, 100, 2, 2, 20, 10, 0);
  for (TextMenuItem* cell : {&c0, &c1, &c2, &c3}) grid.AddItem(cell);
  grid.Layout();
  InjectedPadButton = 0;
  Place(c3.mX + 1, c3.mY + 1, true, false);
  grid.MoveHighlight(MENU_DIR_NONE);
  EXPECT_EQ(grid.GetHighlightedId(), 68);
  EXPECT_EQ(c3.mStylusCode, 0x40u);
  Place(c3.mX + 1, c3.mY + 1, false, true);
  grid.MoveHighlight(MENU_DIR_NONE);
  EXPECT_EQ(InjectedPadButton, 0x40);
}

TEST_F(StylusTest, HelpersAndTheDistanceTest) {
  char name[] = "PARK.PRK.";
  MenuPc_DotsToSpaces(name);
  EXPECT_STREQ(name, "PARK PRK ");
  EXPECT_STREQ(MenuPc_EmptyText("Back"), "");
  Place(261, 128, false, false);
  EXPECT_EQ(MenuPc_StylusDistance(255, 120, 11), 1);  // 10 away
  EXPECT_EQ(MenuPc_StylusDistance(255, 120, 10), 0);
  MenuPc_Pause(1);
  EXPECT_EQ(StylusLayerActive, 1);
  EXPECT_EQ(Stylus.mHoverMode, 1);
  MenuPc_Pause(0);
  EXPECT_EQ(StylusLayerActive, 0);
}

TEST_F(StylusTest, NoSavedParkGivesTheNoParksEntry) {
  WinSavedList list{};
  int32_t ids[4] = {7, 7, 7, 7};
  GetWinSavedList(&list, ids, 4);
  EXPECT_EQ(ids[0], 1000);
  EXPECT_STREQ(list.shown[0], "No Saved Parks");
  EXPECT_EQ(ids[1], -1);
  WinSavedList_Free(&list);
  Write("ramps.prk", "x");
  Write("A.LONGER.NAME.PRK", "x");
  GetWinSavedList(&list, ids, 4);
  EXPECT_STREQ(list.shown[0], "A");
  EXPECT_STREQ(list.shown[1], "ramps");
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], -1);
  WinSavedList_Free(&list);
}

TEST_F(StylusTest, EditRowTypesIntoItsBufferAndNeverPastIt) {
  char buffer[6] = "AB";
  EditTextMenuItem edit(1, "NAME", &props, 2);
  edit.SetBuffer(buffer, sizeof buffer);
  edit.SetHighlighted(1);
  const int32_t kC = 46, kDot = 52, kSpace = 57, kBack = 14;
  auto press = [&](int32_t key) {
    Keys_SetDown(key, true);
    edit.Update();
    edit.Update();  // held: taken once
    Keys_SetDown(key, false);
    edit.Update();
  };
  press(kC);
  EXPECT_STREQ(buffer, "ABC");
  press(kDot);
  press(kSpace);
  press(kC);  // the buffer of 6 holds five characters
  EXPECT_STREQ(buffer, "ABC. ");
  press(kBack);
  EXPECT_STREQ(buffer, "ABC.");
  edit.mDigitsAndPoints = 1;
  press(kC);
  EXPECT_STREQ(buffer, "ABC.");
  edit.mDigitsAndPoints = 0;
  edit.mNoSpaces = 1;
  press(kSpace);
  EXPECT_STREQ(buffer, "ABC.");
  // A longer text than the maximum is cut to it.
  edit.mMaxLength = 2;
  edit.Update();
  EXPECT_STREQ(buffer, "AB");
}

}  // namespace
