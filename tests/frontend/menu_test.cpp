// Menu items (states, easing, choices, values, colours, stat rows), the
// menus (layout, highlight wrap, scrolling, grids) and the pad directions.
#include "game/engine/sfx.h"
#include "game/skater/career.h"
#include "game/skater/goals.h"
#include "game/skater/skaterman.h"
#include "game/skater/video.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

// A reference, not a copy, so a test sees the sounds recorded after this line has run.
std::vector<int>& Played = PlayedSounds();

// Adds sound recording to the frontend fixture, so a test can check which sounds an input played
// as well as what it changed.
class MenuTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    RecordSounds();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the sound calls are cleared before the base fixture
    // goes, so no later suite in this program runs with them.
    SFX_SetSoundCalls(nullptr);
    FrontendTest::TearDown();
  }
};

// ---- Items --------------------------------------------------------------------

TEST_F(MenuTest, TextItemsDrawInTheLookOfTheirState) {
  struct Case {
    bool selectable, highlighted;
    // Fixed point with 12 fraction bits: 4096 is full size and 4900 is about 1.2 times that.
    int32_t scale;
    uint8_t r, g, b;
  };
  const Case cases[] = {
      {true, false, 4096, 122, 122, 122},
      {true, true, 4900, 182, 132, 36},
      {false, false, 4096, 64, 64, 64},
  };
  for (const Case& c : cases) {
    TextMenuItem item(1, "AB", &props);
    item.mSelectable = c.selectable;
    item.SetHighlighted(c.highlighted);
    item.SetPosition(20, 30);
    // Starts a new frame for each case, so the two glyphs counted below come from this item alone.
    NewFrame();
    item.Draw();
    EXPECT_EQ(props.mFont.mScale, c.scale);
    const std::vector<drawlist::Prim> g = Glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].r, c.r);
    EXPECT_EQ(g[0].g, c.g);
    EXPECT_EQ(g[0].b, c.b);
  }
  // The rectangle is the text's size at the highlighted scale: "AB" is
  // (4 + 8 + 4 + 4) x 4900 >> 12 wide, "A" 8 + 2 rows, scaled, high.
  TextMenuItem item(1, "AB", &props);
  // The product is taken before the shift: 20 * 4900 = 98000, and 98000 >> 12 = 23.
  EXPECT_EQ(item.mWidth, 20 * 4900 >> 12);
  // Glyph height and extra rows are scaled and truncated separately: 39200 >> 12 = 9 and 9800 >>
  // 12 = 2, so 11 in all. The scrolling test relies on this 11.
  EXPECT_EQ(item.mHeight, (8 * 4900 >> 12) + (2 * 4900 >> 12));
  // The 36 characters are cut to 31 and the cut is reported; the item can still be used.
  TextMenuItem tooLong(2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", &props);
  EXPECT_TRUE(Saw("String too long for menu"));
  EXPECT_EQ(std::string(tooLong.GetText()).size(), 31u);
}

TEST_F(MenuTest, EasedHighlightSettlesOverFourFrames) {
  TextMenuItem item(1, "A", &props);
  item.mEase = 1;
  item.SetHighlighted(1);
  // Set by hand to the value that MoveHighlight leaves on a newly highlighted item.
  item.mHighlightTimer = 4;
  std::vector<int32_t> scales;
  // Each draw uses the timer and then lowers it. The extra over 4096 is 804 * timer / 4, so timers
  // 4, 3, 2, 1 and 0 add 804, 603, 402, 201 and 0. The fifth draw shows that the timer stops at 0.
  for (int i = 0; i < 5; ++i) {
    item.Draw();
    scales.push_back(props.mFont.mScale);
  }
  EXPECT_EQ(scales, (std::vector<int32_t>{4900, 4699, 4498, 4297, 4096}));
  EXPECT_EQ(item.mHighlightTimer, 0);
}

TEST_F(MenuTest, ChoiceValueAndColourRowsWrap) {
  const char* strings[] = {"Sound", "On", "Off"};
  // String 0 is the label and strings 1 and 2 are the choices, so a valid value is 1 or 2; the row
  // starts at 1.
  SelectMenuItem select(1, &props, strings, 3, 1);
  // The label gains a trailing space to part it from the first choice. The space gives no glyph,
  // so the label counts as 5 below.
  EXPECT_STREQ(select.mStrings[0], "Sound ");
  EXPECT_STREQ(select.mStrings[2], "Off");
  select.SetHighlighted(1);
  NewFrame();
  select.Draw();
  std::vector<drawlist::Prim> g = Glyphs();
  // Walked last-printed first: "Off" dim, then "On" and the label lit.
  ASSERT_EQ(g.size(), 3u + 2u + 5u);
  EXPECT_EQ(g[0].r, 64);
  EXPECT_EQ(g[3].r, 182);
  EXPECT_EQ(g.back().r, 182);
  std::vector<uint32_t> choices;
  for (int32_t d : {MENU_DIR_RIGHT, MENU_DIR_RIGHT, MENU_DIR_LEFT, MENU_DIR_LEFT}) {
    select.HandleInput(d);
    choices.push_back(select.mValue);
  }
  // From 1, right gives 2, and right again wraps to 1, passing over the label at 0. Left from 1
  // wraps back to 2, then steps to 1.
  EXPECT_EQ(choices, (std::vector<uint32_t>{2, 1, 2, 1}));

  // This row stops at its limit: 14 goes to 15, the second step right leaves it at 15, and one
  // step left gives 14. Column 1 holds the number as text and must follow the value.
  ValueMenuItem value(2, "Gamma", 14, -15, 15, 100, &props, &props, nullptr, nullptr);
  value.HandleInput(MENU_DIR_RIGHT);
  value.HandleInput(MENU_DIR_RIGHT);
  EXPECT_EQ(value.GetRawValue(), 15);
  EXPECT_STREQ(value.mColumns[1].text, "15");
  value.HandleInput(MENU_DIR_LEFT);
  EXPECT_STREQ(value.mColumns[1].text, "14");

  const ColorMenuEntry table[4] = {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  ColorMenuItem colour(3, "Shirt", &props, table, 4, nullptr, nullptr);
  std::vector<int32_t> indexes;
  // Left from the starting index 0 wraps to the last of the four entries, 3, then counts down.
  for (int32_t d : {MENU_DIR_LEFT, MENU_DIR_LEFT, MENU_DIR_LEFT}) {
    colour.HandleInput(d);
    indexes.push_back(colour.GetIndex());
  }
  EXPECT_EQ(indexes, (std::vector<int32_t>{3, 2, 1}));
  colour.SetIndex(0);
  colour.HandleInput(MENU_DIR_RIGHT);
  EXPECT_EQ(colour.GetIndex(), 1);
  int32_t h, s, v;
  colour.GetHSV(&h, &s, &v);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(v, 30);
  // Entry 0 answers hue -1, although its table row holds 0, so a caller must be ready for a hue
  // below zero.
  colour.SetIndex(0);
  colour.GetHSV(&h, &s, &v);
  EXPECT_EQ(h, -1);
  // Valid indexes are 0 to 3. The value 4, one past the end, is reported and the index reads 0
  // afterwards.
  colour.SetIndex(4);
  EXPECT_TRUE(Saw("Val is out of range 4 4"));
  EXPECT_EQ(colour.GetIndex(), 0);
}

TEST_F(MenuTest, StatRowsSellAndBuyWithSounds) {
  const int32_t skater = TheSkaterManager.GetCurrentSkaterId();
  SkaterProgress* progress = Career_GetSkaterProgress(skater);
  ASSERT_NE(progress, nullptr);
  // Taken by value before the stats and cash are changed; the last line writes it back, since the
  // record belongs to the shared career state.
  const SkaterProgress kept = *progress;
  // Stats high enough that a point has a price.
  for (int8_t& stat : progress->mStats) stat = 9;
  // The row below is built with id 2 and works on this stat, which starts at the row's minimum.
  progress->mStats[2] = 4;
  progress->mCash = 0;
  // With a price of zero the purchase with no cash would go through, and the refusal below would
  // prove nothing.
  ASSERT_GT(Career_StatPointPrice(), 0);
  StatsMenuItem row(2, "Ollie", &props, nullptr, 4, nullptr, nullptr);
  row.HandleInput(MENU_DIR_LEFT);  // at its minimum
  EXPECT_EQ(row.LightBar::mValue, 4);
  row.HandleInput(MENU_DIR_RIGHT);  // no money
  EXPECT_EQ(row.LightBar::mValue, 4);
  progress->mCash = 1000000;
  row.HandleInput(MENU_DIR_RIGHT);
  EXPECT_EQ(row.LightBar::mValue, 5);
  row.HandleInput(MENU_DIR_LEFT);
  EXPECT_EQ(row.LightBar::mValue, 4);
  // The two refused inputs, below the minimum and without money, each play 146. Buying the point
  // and selling it back each play 144.
  EXPECT_EQ(Played, (std::vector<int>{146, 146, 144, 144}));
  *progress = kept;
}

TEST_F(MenuTest, ScaleValueTruncatesAndReports) {
  // 64 * 7 / 15 = 448 / 15 = 29 after truncation, so the result is 93.
  EXPECT_EQ(Menu_ScaleValue(64, 128, 7, 15), 64 + 64 * 7 / 15);
  // A falling range truncates toward zero: -64 / 3 gives -21, not -22, so the result is 107.
  EXPECT_EQ(Menu_ScaleValue(128, 64, 1, 3), 128 - 21);
  // Step 4 of 3 lies past the end. Only the report is checked, not the value returned.
  Menu_ScaleValue(0, 10, 4, 3);
  EXPECT_TRUE(Saw("Scale out of range"));
}

// ---- Menus --------------------------------------------------------------------

TEST_F(MenuTest, VerticalLayoutCentresTheStack) {
  TextMenuItem a(1, "AB", &props), b(2, "A", &props), c(3, "ABC", &props);
  VerticalMenu2 menu(0, 40, 512, 100, 1, 1, 3, 1);
  for (MenuItem* i : {static_cast<MenuItem*>(&a), static_cast<MenuItem*>(&b), static_cast<MenuItem*>(&c)})
    menu.AddItem(i);
  menu.Layout();
  const int32_t h = a.mHeight;
  // The gap of 3 is counted after the last item too. With rows 11 high the stack is 3 * 14 = 42,
  // so it starts at 40 + (100 - 42) / 2 = 69.
  const int32_t total = 3 * (h + 3);
  EXPECT_EQ(menu.mY, 40 + (100 - total) / 2);
  EXPECT_EQ(menu.mH, total);
  EXPECT_EQ(menu.mW, c.mWidth);
  EXPECT_EQ(menu.mX, 256 - c.mWidth / 2);
  const MenuItem* items[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i]->mY, menu.mY + i * (h + 3)) << i;
    EXPECT_EQ(items[i]->mX, menu.mX + menu.mW / 2 - items[i]->mWidth / 2) << i;
    EXPECT_EQ(items[i]->mEase, 1u);
    EXPECT_EQ(items[i]->mStylusCode, MENU_PAD_CONFIRM);
  }
  EXPECT_EQ(menu.GetHighlightedId(), 1);
}

TEST_F(MenuTest, HighlightWrapsPastUnselectableItems) {
  TextMenuItem a(10, "A", &props), c(12, "C", &props);
  TitleMenuItem title(11, "T", &props, 0), tail(13, "X", &props, 0);
  VerticalMenu2 menu(0, 0, 512, 240, 0, 0, 2, 0);
  menu.AddItem(&a);
  menu.AddItem(&title);
  menu.AddItem(&c);
  menu.AddItem(&tail);
  menu.Layout();
  std::vector<int32_t> ids;
  for (int32_t d : {MENU_DIR_DOWN, MENU_DIR_DOWN, MENU_DIR_UP, MENU_DIR_NONE}) {
    menu.MoveHighlight(d);
    ids.push_back(menu.GetHighlightedId());
  }
  // Down from 10 skips title 11 to reach 12. Down again skips 13 and wraps to 10, up wraps back
  // past 13 to 12, and no direction leaves it there.
  EXPECT_EQ(ids, (std::vector<int32_t>{12, 10, 12, 12}));
  EXPECT_EQ(c.mHighlightTimer, 4);
  // Nothing selectable: one pass, then the first item.
  TitleMenuItem t1(1, "A", &props, 0), t2(2, "B", &props, 0);
  VerticalMenu2 none(0, 0, 512, 240, 0, 0, 2, 0);
  none.AddItem(&t1);
  none.AddItem(&t2);
  none.Layout();
  // The search must end after one pass, or a menu with nothing selectable would loop for good.
  none.MoveHighlight(MENU_DIR_DOWN);
  EXPECT_EQ(none.mHighlighted, 0);
  // An unknown id is reported and the highlight stays on the first item.
  none.HighlightId(7);
  EXPECT_TRUE(Saw("requested item does not exist"));
  EXPECT_EQ(none.GetHighlightedId(), 1);
}

TEST_F(MenuTest, ScrollingMenuEasesTowardTheHighlightAndJumpsOnAWrap) {
  std::vector<TextMenuItem*> items;
  ScrollingMenu2 menu(0, 50, 512, 53, 1, 3, 3, 0);
  for (int i = 0; i < 10; ++i) {
    items.push_back(new TextMenuItem(i, "A", &props));
    menu.AddItem(items.back());
  }
  const int32_t h = items[0]->mHeight;
  ASSERT_EQ(h, 11);  // four rows of 11 + 3 fill a window of 53
  menu.Layout();
  EXPECT_EQ(menu.mH, 4 * 14 - 3);
  EXPECT_EQ(menu.mOffsets[4], 56);
  for (int i = 0; i < 4; ++i) menu.MoveHighlight(MENU_DIR_DOWN);
  std::vector<int32_t> offsets;
  // The target offset is 67 - 53 = 14. The distance left goes 14, 7, 4, 2, 1, and each step is
  // half of it rounded down, but at least 1; otherwise the last unit would never be covered.
  for (int i = 0; i < 6; ++i) {
    menu.UpdateItems();
    offsets.push_back(menu.mScrollOffset);
  }
  // The bottom (53) eases to the item's bottom (67), halving the distance.
  EXPECT_EQ(offsets, (std::vector<int32_t>{7, 10, 12, 13, 14, 14}));
  // A row's position is the window top plus its own offset less the scroll: 50 + 56 - 14 = 92.
  EXPECT_EQ(items[4]->mY, 50 + 56 - 14);
  for (int i = 0; i < 5; ++i) menu.MoveHighlight(MENU_DIR_DOWN);
  EXPECT_EQ(menu.GetHighlightedId(), 9);
  menu.MoveHighlight(MENU_DIR_DOWN);
  EXPECT_EQ(menu.GetHighlightedId(), 0);
  // On a wrap the offset is right at once, before any UpdateItems call, so the list does not glide
  // through all ten rows.
  EXPECT_EQ(menu.mScrollOffset, 0);
  menu.MoveHighlight(MENU_DIR_UP);
  EXPECT_EQ(menu.mScrollBottom, 9 * 14 + 11);
  // The last row ends at 137, so the offset is 137 - 53 = 84. Rows 6 to 9, at 84, 98, 112 and 126,
  // fill the window.
  EXPECT_EQ(menu.mScrollOffset, 9 * 14 + 11 - 53);
  // Only rows inside the window draw.
  menu.UpdateItems();
  NewFrame();
  menu.Draw();
  const std::vector<drawlist::Prim> g = Glyphs();
  EXPECT_GE(g.size(), 4u);
  EXPECT_LE(g.size(), 5u);
  // The test made these items with new and frees them itself; the menu must not be drawn or
  // updated after this.
  for (TextMenuItem* i : items) delete i;
}

TEST_F(MenuTest, GridPassesOverAnEmptyCell) {
  TextMenuItem a(0, "A", &props), b(1, "B", &props), c(2, "C", &props), d(3, "D", &props), f(5, "F", &props);
  GridMenu grid(256, 120, 3, 2, 10, 10, 0);
  grid.AddItem(&a);
  grid.AddItem(&b);
  grid.AddItem(&c);
  grid.AddItem(&d);
  // The null keeps cell 4 in its place. Without it, item 5 would land in the middle of the bottom
  // row and nothing would be empty.
  grid.AddItem(nullptr);
  grid.AddItem(&f);
  grid.Layout();
  EXPECT_EQ(grid.GetHighlightedId(), 0);
  grid.MoveHighlight(MENU_DIR_DOWN);
  EXPECT_EQ(grid.GetHighlightedId(), 3);
  // Right from cell 3 passes over empty cell 4 and lands on 5; left comes back the same way.
  grid.MoveHighlight(MENU_DIR_RIGHT);
  EXPECT_EQ(grid.GetHighlightedId(), 5);
  grid.MoveHighlight(MENU_DIR_LEFT);
  EXPECT_EQ(grid.GetHighlightedId(), 3);
  grid.MoveHighlight(MENU_DIR_UP);
  grid.MoveHighlight(MENU_DIR_RIGHT);
  EXPECT_EQ(grid.GetHighlightedId(), 1);
  grid.MoveHighlight(MENU_DIR_DOWN);  // onto the empty cell: on to the next row down (wrapping)
  EXPECT_EQ(grid.GetHighlightedId(), 1);
  EXPECT_EQ(grid.mHighlightRow, 0);
}

// ---- Pad directions ---------------------------------------------------------------

TEST_F(MenuTest, HeldDirectionsRepeat) {
  struct Case {
    int32_t delayed;
    std::vector<int> firing;  // frames of a 24-frame hold that give Down
  };
  // With an interval of 6, the plain repeat leaves six quiet frames between firings, so it fires
  // every 7th frame. The delayed one waits until frame 10 and then fires on every frame.
  const Case cases[] = {
      {0, {0, 7, 14, 21}},
      {1, {0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
  };
  for (const Case& c : cases) {
    PadRecords[0] = PadRecord{};
    EXPECT_EQ(Menu_GetPadDirection(0, c.delayed, 6), MENU_DIR_NONE);  // released
    std::vector<int> fired;
    for (int frame = 0; frame < 24; ++frame) {
      if (frame == 0) Press(0, PAD_DOWN);
      if (Menu_GetPadDirection(0, c.delayed, 6) == MENU_DIR_DOWN) fired.push_back(frame);
    }
    EXPECT_EQ(fired, c.firing) << c.delayed;
  }
}

TEST_F(MenuTest, NewPressesComeFirstAndPadsInOrder) {
  PadRecords[1].buttons[PAD_UP].pressed = 1;
  EXPECT_EQ(Menu_GetPadDirection(1, 0, 6), MENU_DIR_UP);
  // Reading a press also clears it, so the second call with the same pad finds nothing.
  EXPECT_EQ(PadRecords[1].buttons[PAD_UP].pressed, 0);
  EXPECT_EQ(Menu_GetPadDirection(1, 0, 6), MENU_DIR_NONE);
  // Pad -1: pad 0, then pad 1.
  PadRecords[1].buttons[PAD_LEFT].pressed = 1;
  EXPECT_EQ(Menu_GetPadDirection(-1, 0, 6), MENU_DIR_LEFT);
  PadRecords[0].buttons[PAD_RIGHT].pressed = 1;
  PadRecords[1].buttons[PAD_LEFT].pressed = 1;
  // Pad 0 answers first and pad 1's press is not used up, which is why the next call still returns
  // left.
  EXPECT_EQ(Menu_GetPadDirection(-1, 0, 6), MENU_DIR_RIGHT);
  EXPECT_EQ(Menu_GetAnyPadDirection(), MENU_DIR_LEFT);
  EXPECT_EQ(Menu_GetPadDirection(2, 0, 6), MENU_DIR_NONE);
}

TEST_F(MenuTest, ListRepeatFiresOnTheFirstFrameThenFromSixteen) {
  std::vector<int> fired;
  Hold(1, PAD_DOWN, true);
  for (int frame = 0; frame < 26; ++frame)
    if (Pad_GetRepeatDirection() == 1) fired.push_back(frame);
  // After the first frame the repeat waits 16 frames and then fires every 4th. The 26 frames are
  // just enough to see the firing on 24.
  EXPECT_EQ(fired, (std::vector<int>{0, 16, 20, 24}));
  Hold(0, PAD_UP, true);
  Hold(1, PAD_DOWN, false);
  Hold(0, PAD_UP, false);
  EXPECT_EQ(Pad_GetRepeatDirection(), 0);
  Hold(0, PAD_UP, true);
  Hold(1, PAD_DOWN, true);
  // Pad 0 holding up and pad 1 holding down do not cancel out to 0: up wins.
  EXPECT_EQ(Pad_GetRepeatDirection(), -1);
}

TEST_F(MenuTest, ReplayHeaderSkatersReset) {
  // The fill of 7 marks untouched entries: 44 to 51 must change, and 52 keeping its 7 shows that
  // the reset stops there.
  std::memset(GVideoRestart, 7, sizeof GVideoRestart);
  Replay_ResetHeaderSkaters();
  EXPECT_EQ(GVideoRestart[44], 0);
  EXPECT_EQ(GVideoRestart[45], 0);
  for (int i = 46; i < 52; ++i) EXPECT_EQ(GVideoRestart[i], 255) << i;
  EXPECT_EQ(GVideoRestart[52], 7);
}

}  // namespace
