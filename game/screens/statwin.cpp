/*
 * Lets the player raise stats directly in the career record and asks for confirmation on leaving.
 * The rows change the live data, while the panel holds a snapshot taken on entry and works out the
 * points added and cash spent as the difference. Each frame HandleInput answers whether to stay or
 * leave, Update passes directions to the menu and then refreshes the panel, and Draw links the
 * dialog ahead of the rest. A custom skater still marked as new spends free points instead of
 * cash, and much of the code branches on that.
 */
#include "game/screens/statwin.h"

#include <cstdio>
#include <cstring>

#include "game/creator/create.h"
#include "game/engine/image.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/textwin.h"
#include "game/frontend/uitext.h"
#include "game/skater/career.h"
#include "game/skater/goals.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "pc/debug.h"

namespace {

// Entry i is the text index for the label of mStats[i], so this order has to match the stat order
// in the career data.
constexpr int32_t kStatText[STAT_ROWS] = {349, 350, 351, 352, 353, 354, 355, 356, 357, 358};
constexpr int32_t kCashTotalText = 346, kNextPointText = 347, kSpendText = 348;
constexpr int32_t kPointsLeftText = 61, kExitText = 62, kUseInitialText = 63, kLostPointsText = 64;
constexpr int32_t kContinueText = 436;

// Fills a "%s" after a noun: 1 gives nothing, while 0 and 3 give "s".
const char* Plural(int32_t n) { return n == 1 ? "" : "s"; }

int32_t CurrentId() { return TheSkaterManager.GetCurrentSkaterId(); }

// May return null, so users test the result before reading stats or cash.
SkaterProgress* CurrentProgress() { return Career_GetSkaterProgress(CurrentId()); }

int32_t StatSum(const int8_t* stats) {
  int32_t s = 0;
  for (int32_t i = 0; i < STAT_ROWS; i++) s += stats[i];
  return s;
}

// A copy of a loaded font, or an empty one when the font is not loaded.
Font FontCopy(const char* name, uint32_t hJustify, int32_t scale) {
  Font f;
  if (const Font* loaded = Font_Get(name)) f = *loaded;
  f.mHJustify = hJustify;
  f.mVJustify = 3;
  f.mSpacing = 0;
  f.mScale = scale;
  f.SetColour(128, 128, 128);
  return f;
}

}  // namespace

// Serves as the page's test for free points. It answers null for a bad id, a roster skater, or a
// custom skater whose mNewSkater flag has been cleared, and such skaters are shown a cash price.
CustomSkaterRecord* StatWin_NewCustomRecord() {
  const int32_t id = CurrentId();
  if (id < 0 || id >= NUM_ROSTER_ROWS || (SkaterRoster[id].mFlags & ROSTER_CUSTOM) == 0) return nullptr;
  const int32_t index = SkaterManager_GetCustomIndex(id);
  // The index is checked before it is used on Career.mCustom; swapping the conditions would read
  // outside the array.
  if (index < 0 || index >= CUSTOM_RECORDS || !Career.mCustom[index].mNewSkater) return nullptr;
  return &Career.mCustom[index];
}

// ---- LevelUpWindow ----

LevelUpWindow::LevelUpWindow(Font* labelFont, Font* valueFont, int32_t x, int32_t y, int32_t startX, int32_t startY)
    : ScreenElementList(x, y, startX, startY) {
  ZV_ASSERT(labelFont != nullptr, "No font");
  ZV_ASSERT(valueFont != nullptr, "No font2");
  // If a font is missing, the element pointers stay null, which is why Refresh tests each one
  // before using it.
  if (labelFont != nullptr && valueFont != nullptr) {
    Add(new TextScreenElement(UiTextTable[kCashTotalText], labelFont, 13, 23, -1, -1));
    mCash = new ScoreScreenElement(0, valueFont, 182, 23);
    Add(mCash);
    mLabel = new TextScreenElement(UiTextTable[kNextPointText], labelFont, 13, 35, -1, -1);
    Add(mLabel);
    mPrice = new ScoreScreenElement(0, valueFont, 182, 35);
    Add(mPrice);
    // Shares its place with the price at (182, 35); Refresh shows one and hides the other. The
    // placeholder text does not reach the screen, because LoadSkater below runs Refresh, which
    // replaces or hides it.
    mPointsLeft = new TextScreenElement("TEMP", valueFont, 182, 35, -1, -1);
    Add(mPointsLeft);
  }
  Add(new SpriteScreenElement("q7win6.bmp", 0, 0, -1, -1, 0, 0));
  LoadSkater(CurrentId());
}

// Takes the snapshot that PointsAdded and the spent cash are measured against. Calling it again
// makes the present values the new starting point. With no progress record the old snapshot is
// kept.
void LevelUpWindow::LoadSkater(int32_t id) {
  if (const SkaterProgress* p = Career_GetSkaterProgress(id)) {
    std::memcpy(mSavedStats, p->mStats, sizeof mSavedStats);
    mSavedCash = p->mCash;
  }
  Refresh();
}

// Runs each frame from StatsWindow::Update, so the panel follows a change at once, and also
// follows a custom skater's switch from free points to cash.
void LevelUpWindow::Refresh() {
  const SkaterProgress* p = CurrentProgress();
  if (mCash && p) mCash->SetScore(p->mCash);
  const CustomSkaterRecord* rec = StatWin_NewCustomRecord();
  if (rec != nullptr) {
    if (mPrice) mPrice->mHidden = 1;
    if (mLabel) mLabel->SetText(UiTextTable[kPointsLeftText]);
    if (mPointsLeft) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", rec->mPoints);
      mPointsLeft->SetText(text);
      mPointsLeft->mHidden = 0;
    }
  } else {
    if (mPointsLeft) mPointsLeft->mHidden = 1;
    if (mLabel) mLabel->SetText(UiTextTable[kNextPointText]);
    if (mPrice) {
      mPrice->mHidden = 0;
      mPrice->SetScore(Career_StatPointPrice());
    }
  }
}

// Compares totals, not single stats: a saved sum of 30 and a present one of 33 gives 3, while one
// stat up and another down by one gives 0.
int32_t LevelUpWindow::PointsAdded() {
  const SkaterProgress* p = CurrentProgress();
  return p ? StatSum(p->mStats) - StatSum(mSavedStats) : 0;
}

int32_t LevelUpWindow::HasChanges() {
  const int32_t n = PointsAdded();
  ZV_ASSERT(n >= 0, "points should not have decreased");
  return n != 0 ? 1 : 0;
}

// The result points into mConfirmText, so the next call overwrites it. Text beyond the buffer size
// is cut off.
const char* LevelUpWindow::FormatConfirmText() {
  const int32_t n = PointsAdded();
  const SkaterProgress* p = CurrentProgress();
  if (StatWin_NewCustomRecord() != nullptr) {
    // The first sentence goes into a buffer of its own: formatting the
    // window's buffer from itself would overlap.
    char first[CONFIRM_TEXT_SIZE];
    // The table text is itself the format string and has to take the count and the plural suffix
    // in that order.
    if (n > 0) std::snprintf(first, sizeof first, UiTextTable[kUseInitialText], n, Plural(n));
    else std::snprintf(first, sizeof first, "%s", UiTextTable[kExitText]);
    // With 3 points added m is 2, and the first sentence is passed into the longer text with 2 and
    // "s". With 5 added m is 0 and the first sentence stands alone.
    const int32_t m = 5 - n;
    if (m != 0) std::snprintf(mConfirmText, sizeof mConfirmText, UiTextTable[kLostPointsText], first, m, Plural(m));
    else std::snprintf(mConfirmText, sizeof mConfirmText, "%s", first);
  } else {
    // Cash saved on entry minus cash now: 1000 then and 700 now gives 300.
    const int32_t spent = p ? mSavedCash - p->mCash : 0;
    std::snprintf(mConfirmText, sizeof mConfirmText, UiTextTable[kSpendText], spent, n, Plural(n));
  }
  return mConfirmText;
}

// ---- StatsWindow ----

StatsWindow::StatsWindow(int32_t x, int32_t y) : ScreenElementList(x, y, -1, -1) {
  mLabelFont = FontCopy("q7menu1.fnt", 0, 4096);
  mValueFont = FontCopy("q7font3.fnt", 2, 4096);
  mDialogFont = FontCopy("q7font1.fnt", 1, 4096);
  mDots = new Sprite2("q7dots.bmp", 1, 64, 64);
  mLeftArrow = new Sprite2("q7arrow6.bmp", 1, 64, 64);
  mRightArrow = new Sprite2("q7arrow7.bmp", 1, 64, 64);
  mLevelUp = new LevelUpWindow(&mLabelFont, &mValueFont, 301, 161, -1, -1);
  Add(mLevelUp);
  mMenu = new ScrollingMenu2(42, 47, 239, 150, 0, 3, 6, 1);
  mMenu->mSeparators = 1;
  mProperties = new TextMenuProperties();
  mProperties->mFont = mLabelFont;
  mProperties->mFont.mHJustify = 2;
  mProperties->mHighlightedColour[0] = 255;
  mProperties->mHighlightedColour[1] = 96;
  mProperties->mHighlightedColour[2] = 32;
  mProperties->mHighlightedScale = 4900;
  mProperties->mNormalScale = 4096;
  const SkaterProgress* p = CurrentProgress();
  for (int32_t i = 0; i < STAT_ROWS; i++) {
    const int32_t value = p ? p->mStats[i] : 0;
    mItems[i] = new StatsMenuItem(i, UiTextTable[kStatText[i]], mProperties, mDots, value, mLeftArrow, mRightArrow);
  }
  char text[MENU_TEXT_SIZE];
  std::snprintf(text, sizeof text, "         %s", UiTextTable[kContinueText]);
  // The id -1 marks the continue row; HandleInput tests for it to tell this row from a stat.
  mItems[STAT_ROWS] = new TextMenuItem(-1, text, mProperties);
  for (int32_t i = 0; i <= STAT_ROWS; i++) mMenu->AddItem(mItems[i]);
  mMenu->Layout();
  // Keeps the x from Layout but replaces the y, so it has to run after Layout. Rows are 13 apart:
  // the first is at 47 and the tenth at 164, with the continue row at 190.
  for (int32_t i = 0; i < STAT_ROWS; i++) mItems[i]->SetPosition(mItems[i]->mX, 47 + 13 * i);
  mItems[STAT_ROWS]->SetPosition(mItems[STAT_ROWS]->mX + 60, 60 + 13 * STAT_ROWS);
}

// The menu and its items were not added to the element list, so they are deleted here, the menu
// before the items it refers to. mLevelUp was given to the list with Add and is not deleted here.
StatsWindow::~StatsWindow() {
  delete mDialog;
  delete mMenu;
  for (MenuItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
  delete mProperties;
  delete mDots;
  delete mLeftArrow;
  delete mRightArrow;
}

void StatsWindow::ResetHighlight() {
  if (mMenu) mMenu->HighlightFirst();
}

// Accepts the present stats: each bar's minimum moves up to its value, and the panel's new
// snapshot makes PointsAdded return 0 until the next change.
void StatsWindow::Reload() {
  const SkaterProgress* p = CurrentProgress();
  for (int32_t i = 0; i < STAT_ROWS && p; i++)
    if (auto* row = dynamic_cast<StatsMenuItem*>(mItems[i])) row->LightBar::SetValue(p->mStats[i], p->mStats[i]);
  mLevelUp->LoadSkater(CurrentId());
}

// Swaps the old style's share of each stat for the new one and keeps the points spent on top: a
// stat of 6 with an old preset of 3 and a new one of 5 becomes 8. The caller stores the new style
// in the record first and passes the previous one.
void StatsWindow::ChangePreset(int32_t oldStyle) {
  CustomSkaterRecord* rec = StatWin_NewCustomRecord();
  ZV_ASSERT(rec != nullptr, "Not initial revision");
  SkaterProgress* p = CurrentProgress();
  if (rec == nullptr || p == nullptr) return;
  const int32_t from = Create_PresetStyle(oldStyle), to = Create_PresetStyle(rec->mStyle);
  for (int32_t i = 0; i < STAT_ROWS; i++) {
    const int32_t v = p->mStats[i] - StylePresets[from][i] + StylePresets[to][i];
    p->mStats[i] = int8_t(v);
    // The bonus goes into the displayed bar alone, which is capped at the maximum; the stored stat
    // leaves it out.
    int32_t shown = v + rec->mStatBonus[i];
    if (shown > STAT_MAXIMUM) shown = STAT_MAXIMUM;
    if (auto* row = dynamic_cast<StatsMenuItem*>(mItems[i])) row->LightBar::SetValue(v, shown);
  }
}

// The text is formatted now, from the present totals, and the action is held until the player says
// yes.
void StatsWindow::OpenDialog(int32_t action) {
  ZV_ASSERT(mDialog == nullptr, "There should be no dialog box");
  delete mDialog;
  mDialog = new tDialogBox(&mDialogFont, mLevelUp->FormatConfirmText(), 256, 120);
  mPendingAction = action;
}

// An open dialog takes the input for itself: the page buttons below are not looked at until it is
// answered.
int32_t StatsWindow::HandleInput() {
  PadRecord& pad = PadRecords[0];
  if (mDialog != nullptr) {
    const int32_t answer = mDialog->HandleInput(Menu_GetPadDirection(0, 0, 6), -1);
    if (answer == DIALOG_YES) {
      Reload();
      delete mDialog;
      mDialog = nullptr;
      // Once confirmed, the skater is no longer new, and from then on points are priced in cash.
      // Yes keeps the bought stats whichever way the player is leaving.
      if (CustomSkaterRecord* rec = StatWin_NewCustomRecord()) rec->mNewSkater = 0;
      return mPendingAction;
    }
    if (answer == DIALOG_NO) {
      delete mDialog;
      mDialog = nullptr;
    }
    return 0;
  }
  const bool fresh = StatWin_NewCustomRecord() != nullptr;
  if (pad.buttons[PAD_CROSS].pressed) {
    pad.buttons[PAD_CROSS].pressed = 0;
    SFX_Play(145, 8192, 0);
    // On a stat row the button just steps down; leaving takes a press on the continue row.
    if (mMenu->GetHighlightedId() != -1) {
      mMenu->MoveHighlight(MENU_DIR_DOWN);
      return 0;
    }
    // A new skater is asked even with no points used, because confirming ends its new state.
    if (!mLevelUp->HasChanges() && !fresh) return 1;
    OpenDialog(1);
    return 0;
  }
  if (pad.buttons[PAD_TRIANGLE].pressed) {
    pad.buttons[PAD_TRIANGLE].pressed = 0;
    SFX_Play(147, 8192, 0);
    // A new skater goes back without a question and its record stays new, so the free points
    // remain.
    if (mLevelUp->HasChanges() && !fresh) {
      OpenDialog(2);
      return 0;
    }
    return 2;
  }
  return 0;
}

int32_t StatsWindow::Update() {
  if (mHidden) return 0;
  if (mDialog == nullptr) {
    PadRecord& pad = PadRecords[0];
    if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) SFX_Play(144, 8192, 0);
    const int32_t direction = Menu_GetPadDirection(0, 0, 6);
    if (direction == MENU_DIR_UP || direction == MENU_DIR_DOWN) {
      mMenu->MoveHighlight(direction);
    } else if (direction == MENU_DIR_LEFT || direction == MENU_DIR_RIGHT) {
      if (MenuItem* item = mMenu->GetHighlightedItem()) item->HandleInput(direction);
    }
    mMenu->UpdateItems();
    // Comes after the items have handled input, so the cash and price shown include this frame's
    // change.
    mLevelUp->Refresh();
  } else {
    mDialog->Update();
  }
  return ScreenElementList::Update();
}

void StatsWindow::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden) return;
  // What is linked first lies in front, so the dialog is drawn before the menu and the panel.
  if (mDialog) mDialog->Draw();
  mMenu->Draw();
  ScreenElementList::Draw(xOffset, yOffset);
}
