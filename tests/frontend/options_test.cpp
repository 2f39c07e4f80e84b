// The options screen and its windows headless: the state and request table,
// the second pad's refusals, the reopen rules, the values read and stored,
// the cheats rows (closed rows, the weight, the two exclusive cheats), the
// gap checklist's sort, headings and count, the high-score level walk, the
// sound levels and a hostile loaded career through the high scores.
#include <cstring>

#include "game/editor/EditorGlobal.h"
#include "game/engine/sfx.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/mmu.h"
#include "game/frontend/settings.h"
#include "game/screens/options.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/goals.h"
#include "game/world/trig.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

std::vector<int>& Played = PlayedSounds();

class OptionsTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    ASSERT_NE(AddFont(TestFont(49), "mainf.fnt"), nullptr);
    ASSERT_NE(AddFont(TestFont(49), "q7font2.fnt"), nullptr);
    Career_Reset();
    Career_RestoreSettings();
    RecordSounds();
    OptionsWantControls = OptionsWantVideo = OptionsReopen = CreditsRequest = 0;
    LevelIndex = 0;
  }
  void TearDown() override {
    // A card window the test left open: its screen goes with the heap.
    if (MMU_IsIngameScreenActive()) MMU_FreeIngameScreen(2);
    SFX_SetSoundCalls(nullptr);
    OptionsWantControls = OptionsWantVideo = OptionsReopen = CreditsRequest = 0;
    Career_Reset();
    FrontendTest::TearDown();
  }
  static void ClearAll() {
    for (PadRecord& p : PadRecords) p = PadRecord{};
  }
  // One frame of the screen as the module runs it.
  static int32_t Frame(OptionsScreen& s) {
    const int32_t r = s.HandleInput();
    if (r == 0) {
      s.Update();
      s.Draw(0, 0);
    }
    ClearAll();
    return r;
  }
};

TEST_F(OptionsTest, MainListRowsRequestTheirStatesAndTheSecondPadIsRefusedThree) {
  struct Case {
    int32_t id;
    int32_t pad;
    int32_t result;
    uint32_t requested;
    int32_t sound;
  };
  const Case cases[] = {
      {1, 0, 1, OPTIONS_MAIN, 145},   {2, 0, 1, OPTIONS_MAIN, 145},        {3, 0, 0, OPTIONS_SOUND, 145},
      {4, 0, 0, OPTIONS_CREDITS, 145}, {5, 0, 0, OPTIONS_SAVED_DATA, 145}, {12, 0, 0, OPTIONS_HIGH_SCORES, 145},
      {13, 0, 0, OPTIONS_GAPS, 145},   {18, 0, 0, OPTIONS_DISPLAY, 145},   {19, 0, 1, OPTIONS_MAIN, 145},
      {1, 1, 0, OPTIONS_MAIN, 146},    {4, 1, 0, OPTIONS_MAIN, 146},       {5, 1, 0, OPTIONS_MAIN, 146},
      {2, 1, 1, OPTIONS_MAIN, 145},    {3, 1, 0, OPTIONS_SOUND, 145},
  };
  for (const Case& c : cases) {
    OptionsWantControls = OptionsWantVideo = 0;
    OptionsScreen s;
    s.mMenus[0]->HighlightId(c.id);
    Played.clear();
    Press(c.pad, PAD_CROSS);
    EXPECT_EQ(s.HandleInput(), c.result) << c.id << "," << c.pad;
    EXPECT_EQ(s.mRequested, c.requested) << c.id << "," << c.pad;
    EXPECT_EQ(Played, (std::vector<int>{c.sound})) << c.id << "," << c.pad;
    EXPECT_EQ(OptionsWantControls, c.id == 1 && c.pad == 0 ? 1u : 0u);
    EXPECT_EQ(OptionsWantVideo, c.id == 2 ? 1u : 0u);
    EXPECT_EQ(s.mSound != nullptr, c.requested == OPTIONS_SOUND);
    EXPECT_EQ(s.mGaps != nullptr, c.requested == OPTIONS_GAPS);
    EXPECT_EQ(s.mHighScores != nullptr, c.requested == OPTIONS_HIGH_SCORES);
    EXPECT_FALSE(PadRecords[c.pad].buttons[PAD_CROSS].pressed);
    ClearAll();
  }
  // The back button leaves with 2; the module answers -1 for it.
  OptionsScreen s;
  Press(1, PAD_TRIANGLE);
  Played.clear();
  EXPECT_EQ(s.HandleInput(), 2);
  EXPECT_EQ(Played, (std::vector<int>{147}));
}

TEST_F(OptionsTest, ARequestTakesEffectAtTheNextUpdateAndSubMenusOpenOnTheirFirstRow) {
  OptionsScreen s;
  EXPECT_EQ(s.mState, OPTIONS_MAIN);
  s.mMenus[0]->HighlightId(5);
  s.mMenus[3]->HighlightId(16);
  Press(0, PAD_CROSS);
  // The handler requests; the update of the same frame makes it current.
  EXPECT_EQ(s.HandleInput(), 0);
  EXPECT_EQ(s.mState, OPTIONS_MAIN);
  EXPECT_EQ(s.mRequested, OPTIONS_SAVED_DATA);
  s.Update();
  EXPECT_EQ(s.mState, OPTIONS_SAVED_DATA);
  ClearAll();
  Frame(s);
  EXPECT_EQ(s.mMenus[3]->GetHighlightedId(), 14);  // the first selectable row, under the heading
  EXPECT_FALSE(s.mIcons[0]->mHidden);              // the card icon
  // Back to the main list, which kept its row.
  Press(0, PAD_TRIANGLE);
  Frame(s);
  EXPECT_EQ(s.mState, OPTIONS_MAIN);
  EXPECT_EQ(s.mMenus[0]->GetHighlightedId(), 5);
  // The credits menu counts the first pad only.
  s.mMenus[0]->HighlightId(4);
  Press(0, PAD_CROSS);
  Frame(s);
  ASSERT_EQ(s.mState, OPTIONS_CREDITS);
  Press(1, PAD_CROSS);
  EXPECT_EQ(s.HandleInput(), 0);
  EXPECT_EQ(CreditsRequest, 0u);
  s.mMenus[2]->HighlightId(10);
  Press(0, PAD_CROSS);
  EXPECT_EQ(s.HandleInput(), 1);
  EXPECT_EQ(CreditsRequest, 2u);
}

TEST_F(OptionsTest, OpeningStateAndReopenRules) {
  CreditsRequest = 1;
  {
    OptionsScreen s;
    EXPECT_EQ(s.mState, OPTIONS_CREDITS);
    EXPECT_EQ(CreditsRequest, 0u);
  }
  OptionsReopen = 1;
  {
    OptionsScreen s;
    EXPECT_EQ(s.mState, OPTIONS_SAVED_DATA);
    EXPECT_EQ(s.mRequested, OPTIONS_SAVED_DATA);
    EXPECT_EQ(OptionsReopen, 0u);
  }
  // After Player Controls the list comes back on that row, after Display
  // Controls on that one.
  OptionsWantControls = 1;
  {
    OptionsScreen s;
    s.LoadValues();
    EXPECT_EQ(s.mMenus[0]->GetHighlightedId(), 1);
    EXPECT_EQ(OptionsWantControls, 0u);
  }
  OptionsWantVideo = 1;
  {
    OptionsScreen s;
    s.LoadValues();
    EXPECT_EQ(s.mMenus[0]->GetHighlightedId(), 2);
  }
}

TEST_F(OptionsTest, ValuesAreReadAndStoredButNotOverALoadedCareer) {
  Settings.mTrickTips = 0;
  Settings.mScoreDisplay = 1;
  OptionsScreen s;
  s.LoadValues();
  EXPECT_EQ(s.mTrickTips->mValue, 2u);
  EXPECT_EQ(s.mScoreDisplay->mValue, 1u);
  s.mTrickTips->mValue = 1;
  s.mScoreDisplay->mValue = 2;
  s.StoreValues();
  EXPECT_EQ(Settings.mTrickTips, 1);
  EXPECT_EQ(Settings.mScoreDisplay, 0);
  EXPECT_EQ(Career.mTrickTips, 1);
  EXPECT_EQ(Career.mScoreDisplay, 0);
  // A career just loaded: the old screen's values stay out of it.
  s.mTrickTips->mValue = 2;
  OptionsReopen = 1;
  s.StoreValues();
  EXPECT_EQ(Settings.mTrickTips, 1);
  // "Save data" stores the values before the card window opens.
  OptionsReopen = 0;
  s.mRequested = s.mState = OPTIONS_SAVED_DATA;
  s.mMenus[3]->HighlightId(15);
  Press(0, PAD_CROSS);
  s.HandleInput();
  EXPECT_EQ(Settings.mTrickTips, 0);
  EXPECT_EQ(s.mRequested, OPTIONS_CAREER_CARD);
  ASSERT_NE(s.mCareerCard, nullptr);
  EXPECT_EQ(s.mCareerCard->mLoading, 0u);
}

TEST_F(OptionsTest, CardWindowsComeBackToSavedDataWhenTheCardScreenIsLeft) {
  // Back on the card screen leaves it.
  OptionsScreen s;
  s.mState = s.mRequested = OPTIONS_SAVED_DATA;
  s.mMenus[3]->HighlightId(14);
  Press(0, PAD_CROSS);
  s.HandleInput();
  ASSERT_NE(s.mCareerCard, nullptr);
  s.mState = s.mRequested;
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(s.HandleInput(), 0);
  EXPECT_EQ(s.mCareerCard, nullptr);
  EXPECT_EQ(s.mRequested, OPTIONS_SAVED_DATA);
  EXPECT_EQ(OptionsReopen, 0u);
  s.mState = OPTIONS_SAVED_DATA;
  s.mMenus[3]->HighlightId(16);
  Press(0, PAD_CROSS);
  s.HandleInput();
  ASSERT_NE(s.mReplayCard, nullptr);
  s.mState = s.mRequested;
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(s.HandleInput(), 0);
  EXPECT_EQ(s.mReplayCard, nullptr);
  EXPECT_EQ(s.mRequested, OPTIONS_SAVED_DATA);
}

TEST_F(OptionsTest, CheatsRowsClosedOpenAndTheWeight) {
  EXPECT_EQ(Options_CheatsAvailable(), 0);
  {
    OptionsScreen s;
    EXPECT_EQ(s.mItems[0][5]->mId, 17);
    EXPECT_EQ(s.mItems[0][5]->mSelectable, 0);  // no cheat open: Cheats cannot be had
  }
  for (int32_t n : {CHEAT_KID, CHEAT_WEIGHT, CHEAT_BIG_HEAD, CHEAT_GUEST}) Career_UnlockCheat(n, 0);
  EXPECT_EQ(Options_CheatsAvailable(), 1);
  CheatsWindow w(font, 0, 0, -1, -1, nullptr, nullptr);
  int32_t rows = 0, closed = 0;
  for (MenuItem* r : w.mRows) {
    if (!r) continue;
    ++rows;
    if (r->mId >= 0 && !Career_IsCheatOpen(r->mId)) {
      ++closed;
      EXPECT_STREQ(static_cast<TextMenuItem*>(r)->GetText(), "???");
      EXPECT_EQ(r->mSelectable, 0);
    }
  }
  EXPECT_EQ(rows, 18);
  EXPECT_EQ(closed, 13);
  EXPECT_EQ(w.mRows[17]->mId, -1);
  // The weight row: 45 at 50, 180 at 100, 405 at 150, steps of ten.
  EXPECT_EQ(Options_ShownWeight(50), 45);
  EXPECT_EQ(Options_ShownWeight(100), 180);
  EXPECT_EQ(Options_ShownWeight(150), 405);
  w.ReadValues();
  MenuItem* weight = w.FindRow(CHEAT_WEIGHT);
  ASSERT_NE(weight, nullptr);
  EXPECT_EQ(weight->mValue, 100u);
  w.mList->HighlightId(CHEAT_WEIGHT);
  for (int32_t i = 0; i < 8; ++i) {
    Press(0, PAD_RIGHT);
    w.Draw(0, 0);
    ClearAll();
  }
  EXPECT_EQ(weight->mValue, 150u);
  EXPECT_STREQ(static_cast<TextMenuItem*>(weight)->GetText(), "Weight: 405 lbs");
  for (int32_t i = 0; i < 12; ++i) {
    Press(1, PAD_LEFT);
    w.Draw(0, 0);
    ClearAll();
  }
  EXPECT_EQ(weight->mValue, 50u);
  EXPECT_STREQ(static_cast<TextMenuItem*>(weight)->GetText(), "Weight: 45 lbs");
  w.WriteValues();
  EXPECT_EQ(Career_GetCheat(CHEAT_WEIGHT), 50);
  // Confirm on a cheat row is refused; on Back it is accepted.
  Played.clear();
  Press(0, PAD_CROSS);
  EXPECT_EQ(w.HandleInput(), 0);
  EXPECT_EQ(Played, (std::vector<int>{146}));
  w.mList->HighlightId(-1);
  Press(0, PAD_CROSS);
  EXPECT_EQ(w.HandleInput(), 1);
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(w.HandleInput(), 2);
}

TEST_F(OptionsTest, CheatsFourAndElevenAreShownExclusive) {
  Career_UnlockCheat(CHEAT_KID, 0);
  Career_UnlockCheat(CHEAT_BIG_HEAD, 0);
  Career_SetCheat(CHEAT_BIG_HEAD, 1, 0);
  CheatsWindow w(font, 0, 0, -1, -1, nullptr, nullptr);
  w.ReadValues();
  MenuItem* kid = w.FindRow(CHEAT_KID);
  MenuItem* head = w.FindRow(CHEAT_BIG_HEAD);
  ASSERT_TRUE(kid && head);
  EXPECT_EQ(kid->mValue, 2u);
  EXPECT_EQ(head->mValue, 1u);
  w.mList->HighlightId(CHEAT_KID);
  Press(0, PAD_RIGHT);
  w.Draw(0, 0);
  ClearAll();
  EXPECT_EQ(kid->mValue, 1u);   // on
  EXPECT_EQ(head->mValue, 2u);  // shown off at once
  // Switching it off again leaves the other alone.
  head->mValue = 1;
  Press(0, PAD_LEFT);
  w.Draw(0, 0);
  ClearAll();
  EXPECT_EQ(kid->mValue, 2u);
  EXPECT_EQ(head->mValue, 1u);
  // Written back: the career keeps them apart as well.
  kid->mValue = 1;
  head->mValue = 2;
  w.WriteValues();
  EXPECT_EQ(Career_GetCheat(CHEAT_KID), 1);
  EXPECT_EQ(Career_GetCheat(CHEAT_BIG_HEAD), 0);
}

TEST_F(OptionsTest, BracketsAreStrippedAndRunsSortedBetweenHeadings) {
  char text[] = "[RAIL [X]] GAP]";
  Options_StripBrackets(text);
  EXPECT_STREQ(text, "RAIL X GAP");
  GapChecklistWindow w(font, 0, 0, -1, -1);
  w.FreeList();
  const int32_t ids[] = {-2, 300, 100, 200, 100, -2, 50, 10, -2};
  for (int32_t id : ids) {
    w.mRows[w.mRowCount] = new TextMenuItem(id, id == -2 ? "H" : "G", &props);
    // Equal scores keep their order: tag the first 100.
    if (id == 100 && w.mRowCount == 2) static_cast<TextMenuItem*>(w.mRows[w.mRowCount])->SetText("FIRST");
    ++w.mRowCount;
  }
  Options_SortGaps(&w);
  std::vector<int32_t> got;
  for (int32_t i = 0; i < w.mRowCount; ++i) got.push_back(w.mRows[i]->mId);
  EXPECT_EQ(got, (std::vector<int32_t>{-2, 100, 100, 200, 300, -2, 10, 50, -2}));
  EXPECT_STREQ(static_cast<TextMenuItem*>(w.mRows[1])->GetText(), "FIRST");
  // A heading inside a run is refused, not moved.
  EXPECT_EQ(Options_CompareGaps(&w, 4, 6), 0);
  EXPECT_EQ(w.mRows[5]->mId, -2);
}

TEST_F(OptionsTest, GapListShowsTheLevelsGapsWithHeadingsAndTheCount) {
  // Level 0's gaps by an independent walk of the list: its id range.
  int32_t total = 0;
  for (int32_t r = 0; CareerGapList[r].mId != GAP_ID_END; ++r)
    if (CareerGapList[r].mId != GAP_ID_HEADING && Gap_LevelOfId(CareerGapList[r].mId) == 0) ++total;
  ASSERT_GT(total, 3);
  // Three of them collected.
  Career.mGapBits[0][0] = 0x15;
  LevelIndex = 0;
  GapChecklistWindow w(font, 0, 0, -1, -1);
  w.Update();
  EXPECT_EQ(w.mShownLevel, 0);
  EXPECT_EQ(w.mTotal, total);
  EXPECT_EQ(w.mGot, 3);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%d of %d gaps", 3, total);
  EXPECT_STREQ(w.mCount->GetText(), expected);
  EXPECT_EQ(LevelIndex, 0);
  // Headings only before a gap of the level; scores ascending in each run;
  // collected rows keep their brackets and show the score, missing ones "?".
  int32_t gaps = 0, got = 0;
  int32_t last = -1;
  for (int32_t i = 0; i < w.mRowCount; ++i) {
    MenuItem* row = w.mRows[i];
    if (row->mId == -2) {
      ASSERT_LT(i + 1, w.mRowCount);
      EXPECT_NE(w.mRows[i + 1]->mId, -2);
      last = -1;
      continue;
    }
    ++gaps;
    EXPECT_GE(row->mId, last);
    last = row->mId;
    auto* item = static_cast<ColumnTextMenuItem*>(row);
    if (std::strcmp(item->mColumns[1].text, "?") == 0) {
      EXPECT_EQ(std::strchr(item->GetText(), '['), nullptr);
      EXPECT_EQ(item->mProperties, w.mMissing);
    } else {
      ++got;
      EXPECT_NE(std::strchr(item->GetText(), '['), nullptr);
    }
  }
  EXPECT_EQ(gaps, total);
  EXPECT_EQ(got, 3);
  // Left from level 0 never offers 13..10, nor 9 and 8 while they are shut.
  Press(0, PAD_LEFT);
  w.Draw(0, 0);
  EXPECT_EQ(w.mChosenLevel, 7);
  w.mChosenLevel = 7;
  Press(0, PAD_RIGHT);
  w.Draw(0, 0);
  EXPECT_EQ(w.mChosenLevel, 0);
}

TEST_F(OptionsTest, HighScoreLevelWalkAndAHostileCareer) {
  ParkNameIsDefault = 1;
  LevelIndex = 7;
  HighScoreWindow w(font, 0, 0, -1, -1);
  EXPECT_EQ(w.mChosenLevel, 7);
  Press(0, PAD_RIGHT);
  w.Draw(0, 0);
  EXPECT_EQ(w.mChosenLevel, 0);  // 8..13 not shown
  ParkNameIsDefault = 0;
  Press(1, PAD_LEFT);
  w.Draw(0, 0);
  EXPECT_EQ(w.mChosenLevel, 13);  // a named custom park
  // Up and down change nothing here.
  Press(0, PAD_UP);
  Played.clear();
  w.Draw(0, 0);
  EXPECT_TRUE(Played.empty());
  ParkNameIsDefault = 1;
  // Rows slide in again on a level change: odd rows from the left.
  w.mChosenLevel = 2;
  w.Update();
  EXPECT_EQ(w.mShownLevel, 2);
  EXPECT_LT(w.mInitials[1]->mCurrentX, 0);
  EXPECT_GT(w.mInitials[0]->mCurrentX, 300);  // even rows from the right
  EXPECT_EQ(w.mNames[0]->mTargetX, 192);
  // A loaded career whose high-score rows name skaters that do not exist is
  // mended on loading; the table then shows names of the roster.
  uint8_t image[CAREER_SAVE_SIZE];
  Career_WriteSaveImage(image);
  auto* block = reinterpret_cast<CareerBlock*>(image);
  block->mHighScores[2][3].mSkater = 100;
  block->mHighScores[2][4].mSkater = -7;
  Career_ReadSaveImage(image, sizeof image);
  for (int32_t r = 0; r < OPTIONS_SCORE_ROWS; ++r) {
    EXPECT_GE(Career.mHighScores[2][r].mSkater, 0);
    EXPECT_LT(Career.mHighScores[2][r].mSkater, NUM_ROSTER_ROWS);
  }
  w.Update();
  EXPECT_STREQ(w.mNames[3]->GetText(), SkaterRoster[Career.mHighScores[2][3].mSkater].mShortName);
}

TEST_F(OptionsTest, SoundLevelsStayWithinTwelveWithTheirVolumes) {
  Settings.mSfxLevel = 11;
  Settings.mMusicLevel = 1;
  SoundLevelsWindow w(font, 0, 0, -1, -1, nullptr, nullptr);
  EXPECT_EQ(w.mList->GetHighlightedId(), 0);
  for (int32_t i = 0; i < 3; ++i) {
    Press(0, PAD_RIGHT);
    w.Update();
    ClearAll();
  }
  EXPECT_EQ(Settings.mSfxLevel, 12);
  EXPECT_EQ(SfxMasterVolume, 16383);
  w.mList->HighlightId(1);
  for (int32_t i = 0; i < 3; ++i) {
    Press(1, PAD_LEFT);
    w.Update();
    ClearAll();
  }
  EXPECT_EQ(Settings.mMusicLevel, 0);
  EXPECT_EQ(MusicMasterVolume, 0);
  for (int32_t i = 0; i < 14; ++i) {
    Press(0, PAD_RIGHT);
    w.Update();
    ClearAll();
  }
  EXPECT_EQ(Settings.mMusicLevel, 12);
  EXPECT_EQ(MusicMasterVolume, 255);
  EXPECT_EQ(w.mBars[1]->mValue, 12);
  EXPECT_EQ(w.IsLevelRow(), 1);
  // Confirm on Back leaves with 1 (two accept sounds), the back button with 2.
  w.mList->HighlightId(-1);
  Played.clear();
  Press(0, PAD_CROSS);
  EXPECT_EQ(w.HandleInput(), 1);
  EXPECT_EQ(Played, (std::vector<int>{145, 145}));
  Press(1, PAD_TRIANGLE);
  EXPECT_EQ(w.HandleInput(), 2);
}

TEST_F(OptionsTest, TheListIsDrawnOverItsBackgroundWithTheHighlightedRowLit) {
  OptionsScreen s;
  NewFrame();
  s.Update();
  s.Draw(0, 0);
  const std::vector<drawlist::Prim> quads = Glyphs();
  // Ten rows of glyphs between y 4 and 240, the first row in the highlight
  // colour.
  int32_t lit = 0, plain = 0;
  for (const drawlist::Prim& q : quads) {
    if (q.r == 182 && q.g == 132 && q.b == 36) ++lit;
    if (q.r == 122 && q.g == 122 && q.b == 122) ++plain;
  }
  EXPECT_GE(lit, 14);  // "Player Controls"
  EXPECT_GT(plain, 60);
}

}  // namespace
