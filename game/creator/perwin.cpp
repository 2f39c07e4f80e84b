/*
 * Runs the creator's page of personal details, made of menu rows and a keyboard for the two texts.
 * HandleInput takes the confirm and back buttons and switches mState between menu and keyboard;
 * Update reads the pad direction and steps the highlighted row's value; Draw sets the shown texts
 * and icons from the record again on each menu frame. While mState is PERWIN_TEXT, Update leaves
 * the menu alone and Draw shows just the keyboard. The record is looked up anew in each of these
 * calls, since the current index belongs to the skater manager.
 */
#include "game/creator/perwin.h"

#include <cstdio>
#include <cstring>

#include "game/creator/create.h"
#include "game/engine/image.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/menupc.h"
#include "game/frontend/uitext.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "pc/D3dTimer.h"
#include "pc/pcinput.h"
#include "pc/debug.h"

namespace {

constexpr int32_t kNameText = 264, kHomeText = 265, kAgeText = 266, kStyleText = 267, kStanceText = 268,
                  kWeightText = 269, kLbsText = 285, kEnterNameText = 286, kEnterHomeText = 287,
                  kContinueText = 436;
constexpr int32_t kColumnX = 160, kFitWidth = 165;
// Range of the age row. A record's age is clamped to it, while a team member's age outside it is
// ignored.
constexpr int32_t kMinAge = 5, kMaxAge = 55;
constexpr uint32_t kPadLeft = 0x8000, kPadRight = 0x2000, kPadConfirm = 0x40;

// Works on a copy, so justification, scale and colour can change without touching the loaded font.
// If no font of that name is loaded, a default Font gets the same settings.
Font FontCopy(const char* name, uint32_t hJustify) {
  Font f;
  if (const Font* loaded = Font_Get(name)) f = *loaded;
  f.mHJustify = hJustify;
  f.mVJustify = 3;
  f.mScale = 4096;
  f.SetColour(128, 128, 128);
  return f;
}

// The caller owns the result; BuildMenu keeps its two in mProps for the destructor. A highlighted
// row grows from 4096 to 4900, by about a fifth.
TextMenuProperties* MenuLook(const char* font, uint32_t hJustify) {
  auto* p = new TextMenuProperties();
  p->mFont = FontCopy(font, hJustify);
  p->mHighlightedColour[0] = 255;
  p->mHighlightedColour[1] = 96;
  p->mHighlightedColour[2] = 32;
  p->mNormalScale = 4096;
  p->mHighlightedScale = 4900;
  return p;
}

void Sound(int32_t id) { SFX_Play(id, 8192, 0); }

// A record's text field read up to its end: saved careers may leave it
// unterminated.
void FieldText(char* out, const char* field) {
  // Copies the whole field and puts a zero behind it, so out needs CUSTOM_NAME_SIZE + 1 bytes; a
  // shorter text still ends at its own zero.
  std::memcpy(out, field, CUSTOM_NAME_SIZE);
  out[CUSTOM_NAME_SIZE] = 0;
}

// A typed text into a record field: at most 15 characters, terminated.
void CopyField(char* field, const char* text) {
  // Clearing first removes the old text's tail and supplies the terminator, as the loop stops one
  // short of the field's end. A null text leaves the field empty.
  std::memset(field, 0, CUSTOM_NAME_SIZE);
  for (int32_t i = 0; text && i < CUSTOM_NAME_SIZE - 1 && text[i]; i++) field[i] = text[i];
}

}  // namespace

CustomSkaterRecord* Creator_CurrentRecord() {
  const int32_t c = TheSkaterManager.GetCurrentCustomIndex();
  ZV_ASSERT(c >= 0 && c < CUSTOM_RECORDS, "Out of range custom skater");
  if (c < 0 || c >= CUSTOM_RECORDS) return nullptr;
  return &Career.mCustom[c];
}

int32_t PerWin_DisplayedWeight(int32_t weight, int32_t kid) {
  // Multiplies before dividing, so just the final result is truncated. A stored 100 shows as 100 *
  // 100 * 180 / 10000 = 180, or 90 for a kid; the page's limits of 70 and 145 show as 88 and 378.
  return weight * weight * 180 / (kid == 1 ? 20000 : 10000);
}

PersonalInfoWindow::PersonalInfoWindow(int32_t x, int32_t y) : ScreenElementList(x, y, -1, -1) {
  mFont = FontCopy("q7font1.fnt", 1);
  mState = PERWIN_MENU;
  mLeftArrow = new Sprite2("q7arrow6.bmp", 1, 64, 64);
  mRightArrow = new Sprite2("q7arrow7.bmp", 1, 64, 64);
  const char* const icons[5] = {"q7icon3.bmp", "q7icon4.bmp", "q7icon7.bmp", "q7icon5.bmp", "q7icon6.bmp"};
  for (int32_t i = 0; i < 5; i++) {
    // Icons of one group get the same coordinates, 202,87 for style and 202,111 for stance,
    // because Draw unhides at most one of each.
    mIcons[i] = new SpriteScreenElement(icons[i], 202, i < 3 ? 87 : 111, -1, -1, 0, 0);
    Add(mIcons[i]);
  }
  // Takes the address of mFont, so the font has to be set up before this point and live as long as
  // the keyboard.
  mKeyboard = new NameControl(&mFont, 15, 256, 80, 256, 150, 1, 1, 1, 1, 1);
  char name[CUSTOM_NAME_SIZE + 1] = {};
  if (const CustomSkaterRecord* rec = Creator_CurrentRecord()) FieldText(name, rec->mName);
  mKeyboard->SetName(name);
  mKeyboard->SetPrompt(UiTextTable[kEnterNameText], 256, 60);
  BuildMenu();
}

PersonalInfoWindow::~PersonalInfoWindow() {
  delete mMenu;
  mMenu = nullptr;
  for (TextMenuProperties*& p : mProps) {
    delete p;
    p = nullptr;
  }
  // Deletes the rows through mItems, apart from the menu they were added to. Unused entries are
  // null, which delete accepts.
  for (MenuItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
  delete mKeyboard;
  mKeyboard = nullptr;
  delete mLeftArrow;
  delete mRightArrow;
}

// Needs both arrows to exist already, as the age and weight rows are given them. Row index and row
// id differ: index 5 holds the stance id 4, index 7 the weight id 5. Draw and AgeItem reach rows
// by the fixed indexes 0, 1, 2 and 7 and cast them to their type, so moving a row here means
// changing those places too.
void PersonalInfoWindow::BuildMenu() {
  mMenu = new ScrollingMenu2(42, 47, 239, 150, 0, 3, 6, 1);
  mProps[0] = MenuLook("q7menu1.fnt", 2);
  mProps[1] = MenuLook("q7skata2.fnt", 1);
  const CustomSkaterRecord* rec = Creator_CurrentRecord();
  int32_t age = rec ? rec->mAge : 18;
  // The record may hold an age outside the row's range, and Update copies the row's number back
  // into the record, so the row has to start with a valid one.
  if (age < kMinAge) age = kMinAge;
  if (age > kMaxAge) age = kMaxAge;
  mItems[0] = new ColumnTextMenuItem(PERWIN_ID_NAME, UiTextTable[kNameText], mProps[0], 2, nullptr, nullptr);
  mItems[1] = new ColumnTextMenuItem(PERWIN_ID_HOMETOWN, UiTextTable[kHomeText], mProps[0], 2, nullptr, nullptr);
  mItems[2] = new ValueMenuItem(PERWIN_ID_AGE, UiTextTable[kAgeText], age, kMinAge, kMaxAge, kColumnX, mProps[0],
                                mProps[1], mLeftArrow, mRightArrow);
  mItems[3] = new TextMenuItem(PERWIN_ID_STYLE, UiTextTable[kStyleText], mProps[0]);
  mItems[4] = new TextMenuItem(PERWIN_ID_SPACER, "", mProps[0]);
  mItems[5] = new TextMenuItem(PERWIN_ID_STANCE, UiTextTable[kStanceText], mProps[0]);
  mItems[6] = new TextMenuItem(PERWIN_ID_SPACER, "", mProps[0]);
  mItems[7] = new ColumnTextMenuItem(PERWIN_ID_WEIGHT, UiTextTable[kWeightText], mProps[0], 2, mLeftArrow, mRightArrow);
  char text[MENU_TEXT_SIZE];
  std::snprintf(text, sizeof text, "         %s", UiTextTable[kContinueText]);
  mItems[9] = new TextMenuItem(PERWIN_ID_CONTINUE, text, mProps[0]);
  // Both spacers share one id and have no action, so they must not be selectable; CheckStylusHit
  // skips them by this flag.
  mItems[4]->mSelectable = 0;
  mItems[6]->mSelectable = 0;
  // Index 8 is not filled, hence the null test here and in the other loops over the rows.
  for (int32_t i = 0; i < PERWIN_ROWS; i++)
    if (mItems[i]) mMenu->AddItem(mItems[i]);
  mMenu->Layout();
}

void PersonalInfoWindow::ResetMenu() {
  if (mMenu) mMenu->HighlightFirst();
}

ValueMenuItem* PersonalInfoWindow::AgeItem() { return static_cast<ValueMenuItem*>(mItems[2]); }

// Puts the member's age into the row and not into the record; Update carries it over from there. A
// match whose age lies outside the range still returns 1 but leaves the row as it was.
int32_t PersonalInfoWindow::CheckTeamMember() {
  int32_t age = 0;
  if (!Create_CheckTeamMember(Creator_CurrentRecord(), &age)) return 0;
  if (age >= kMinAge && age <= kMaxAge) AgeItem()->SetValueText(age);
  return 1;
}

int32_t PersonalInfoWindow::HandleInput() {
  mTeamMatch = 0;
  PadRecord& pad = PadRecords[0];
  CustomSkaterRecord* rec = Creator_CurrentRecord();
  if (mState == PERWIN_MENU) {
    if (pad.buttons[PAD_CROSS].pressed) {
      Sound(145);
      // Uses up the press, so that code looking at this pad later does not act on it again.
      pad.buttons[PAD_CROSS].pressed = 0;
      const int32_t id = mMenu->GetHighlightedId();
      if (id == PERWIN_ID_CONTINUE) return 1;
      if (id == PERWIN_ID_NAME || id == PERWIN_ID_HOMETOWN) {
        char text[CUSTOM_NAME_SIZE + 1] = {};
        if (rec) FieldText(text, id == PERWIN_ID_NAME ? rec->mName : rec->mHomeTown);
        mState = PERWIN_TEXT;
        // One keyboard serves both texts, so it gets the chosen row's current text and prompt
        // whenever it opens.
        mKeyboard->SetName(text);
        mKeyboard->SetPrompt(UiTextTable[id == PERWIN_ID_NAME ? kEnterNameText : kEnterHomeText], 256, 60);
        return 0;
      }
      // Confirm on a value row changes nothing and just moves on to the next row.
      mMenu->MoveHighlight(MENU_DIR_DOWN);
      return 0;
    }
    if (pad.buttons[PAD_TRIANGLE].pressed) {
      Sound(147);
      pad.buttons[PAD_TRIANGLE].pressed = 0;
      return 2;
    }
    return 0;
  }
  // A result of 1 takes the text and 2 drops it, leaving the record as it was; with other results
  // the keyboard stays open.
  const int32_t r = mKeyboard->HandleInput(Menu_GetPadDirection(0, 0, 6));
  if (r == 1) {
    // The highlighted row, which Update leaves alone while the keyboard is open, tells which field
    // the text goes into.
    const int32_t id = mMenu->GetHighlightedId();
    if (rec != nullptr && id == PERWIN_ID_NAME) {
      CopyField(rec->mName, mKeyboard->GetName());
      mTeamMatch = uint32_t(CheckTeamMember());
    } else if (rec != nullptr && id == PERWIN_ID_HOMETOWN) {
      CopyField(rec->mHomeTown, mKeyboard->GetName());
    } else {
      ZV_ASSERT(false, "No valid entry");
    }
    mState = PERWIN_MENU;
  } else if (r == 2) {
    mState = PERWIN_MENU;
  }
  return 0;
}

int32_t PersonalInfoWindow::Update() {
  if (mHidden) return 0;
  CustomSkaterRecord* rec = Creator_CurrentRecord();
  // The age row keeps its own number and the record follows it here, before the state test, so an
  // age set by CheckTeamMember arrives too.
  if (rec) rec->mAge = uint8_t(AgeItem()->GetRawValue());
  if (mState == PERWIN_TEXT) return 0;
  ZV_ASSERT(mState == PERWIN_MENU, "Unrecognized state");
  const int32_t direction = Menu_GetPadDirection(0, 0, 6);
  // Has to run before the switch below, along with UpdateItems: the age case reads a number that
  // the row has changed by itself.
  if (direction != MENU_DIR_NONE) mMenu->MoveHighlight(direction);
  mMenu->UpdateItems();
  if (direction == MENU_DIR_UP || direction == MENU_DIR_DOWN) Sound(144);
  if ((direction == MENU_DIR_LEFT || direction == MENU_DIR_RIGHT) && rec != nullptr) {
    const int32_t step = direction == MENU_DIR_RIGHT ? 1 : -1;
    switch (mMenu->GetHighlightedId()) {
      case PERWIN_ID_AGE:
        // The row changed its own number.
        rec->mAge = uint8_t(AgeItem()->GetRawValue());
        Sound(144);
        break;
      case PERWIN_ID_STYLE: {
        int32_t s = rec->mStyle + step;
        // Wraps round at both ends, which relies on vert being the lowest style value and
        // all-around the highest; stance does the same with regular and goofy.
        if (s > STYLE_ALLAROUND) s = STYLE_VERT;
        if (s < STYLE_VERT) s = STYLE_ALLAROUND;
        rec->mStyle = int8_t(s);
        Sound(144);
        break;
      }
      case PERWIN_ID_STANCE: {
        int32_t s = rec->mStance + step;
        if (s > STANCE_GOOFY) s = STANCE_REGULAR;
        if (s < STANCE_REGULAR) s = STANCE_GOOFY;
        rec->mStance = int8_t(s);
        Sound(144);
        break;
      }
      case PERWIN_ID_WEIGHT: {
        int32_t w = rec->mWeight + 5 * step;
        // Weight stops at its limits and does not wrap: a step right from 145 gives 150 and is cut
        // back to 145. Both limits fit the record's byte.
        if (w > PERWIN_MAX_WEIGHT) w = PERWIN_MAX_WEIGHT;
        if (w < PERWIN_MIN_WEIGHT) w = PERWIN_MIN_WEIGHT;
        rec->mWeight = uint8_t(w);
        Sound(144);
        break;
      }
      default: break;
    }
  }
  return ScreenElementList::Update();
}

void PersonalInfoWindow::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden) return;
  if (mState == PERWIN_TEXT) {
    mKeyboard->Draw(0, 0);
    return;
  }
  const CustomSkaterRecord* rec = Creator_CurrentRecord();
  Font* fit = &mProps[1]->mFont;
  char text[CUSTOM_NAME_SIZE + 4] = {};
  if (rec) FieldText(text, rec->mName);
  // Measured with the value column's own font, the one the text is then drawn in, so the width
  // fits what is shown.
  Font_FitText(fit, text, kFitWidth);
  static_cast<ColumnTextMenuItem*>(mItems[0])->SetColumnText(text, 1, kColumnX, mProps[1]);
  std::memset(text, 0, sizeof text);
  if (rec) FieldText(text, rec->mHomeTown);
  Font_FitText(fit, text, kFitWidth);
  static_cast<ColumnTextMenuItem*>(mItems[1])->SetColumnText(text, 1, kColumnX, mProps[1]);
  for (SpriteScreenElement* icon : mIcons) icon->mHidden = 1;
  // Without a record both are -1, which matches no icon, so the five stay hidden.
  const int32_t style = rec ? rec->mStyle : -1, stance = rec ? rec->mStance : -1;
  if (style == STYLE_STREET) mIcons[0]->mHidden = 0;
  else if (style == STYLE_VERT) mIcons[1]->mHidden = 0;
  else if (style == STYLE_ALLAROUND) mIcons[2]->mHidden = 0;
  else ZV_ASSERT(false, "Bad style");
  if (stance == STANCE_REGULAR) mIcons[3]->mHidden = 0;
  else if (stance == STANCE_GOOFY) mIcons[4]->mHidden = 0;
  else ZV_ASSERT(false, "Bad stance");
  char weight[MENU_TEXT_SIZE];
  std::snprintf(weight, sizeof weight, "%d %s", rec ? PerWin_DisplayedWeight(rec->mWeight, rec->mKid) : 0,
                UiTextTable[kLbsText]);
  static_cast<ColumnTextMenuItem*>(mItems[7])->SetColumnText(weight, 1, kColumnX, mProps[1]);
  for (const MenuItem* item : mItems) {
    // Style and stance get no line under their own row; the spacer below each one carries it.
    if (item == nullptr || item->mId == PERWIN_ID_STYLE || item->mId == PERWIN_ID_STANCE) continue;
    Image_DrawRect(item->mX, item->mY + item->mHeight + 2, 224, 1, 64, 64, 128);
  }
  // Blinks the arrows in a cycle of 60 ticks: hidden for 0 to 30, drawn for 31 to 59.
  if (TickCounters.game.load(std::memory_order_relaxed) % 60 > 30) {
    const int32_t id = mMenu->GetHighlightedId();
    const int32_t y = id == PERWIN_ID_STYLE ? 100 : id == PERWIN_ID_STANCE ? 128 : -1;
    if (y >= 0) {
      mLeftArrow->Draw(162, y, 0);
      mRightArrow->Draw(242, y, 0);
    }
  }
  mMenu->Draw();
  ScreenElementList::Draw(xOffset, yOffset);
}

int32_t PersonalInfoWindow::CheckStylusHit() {
  if (mMenu == nullptr) return 0;
  const int32_t highlighted = mMenu->GetHighlightedId();
  // A tap within 10 units of an arrow's mLastLeft is injected as a left or right press, so the
  // value steps through the same code in Update as it does for the pad.
  if (Stylus.mTap && Stylus.mY < 200 && (highlighted == PERWIN_ID_STYLE || highlighted == PERWIN_ID_STANCE)) {
    if (Stylus.mX >= mLeftArrow->mLastLeft - 10 && Stylus.mX <= mLeftArrow->mLastLeft + 10)
      Input_InjectPadButton(uint16_t(kPadLeft));
    else if (Stylus.mX >= mRightArrow->mLastLeft - 10 && Stylus.mX <= mRightArrow->mLastLeft + 10)
      Input_InjectPadButton(uint16_t(kPadRight));
  }
  for (int32_t i = 0; i < PERWIN_ROWS; i++) {
    MenuItem* row = mItems[i];
    if (row == nullptr || !Stylus.mMoved) continue;
    // The box is two row heights tall, so neighbouring boxes can overlap. The loop does not stop
    // at a hit, and the later row then has the last word.
    const bool inside = Stylus.mX >= row->mX && Stylus.mX <= row->mX + mRightArrow->mLastLeft + 20 &&
                        Stylus.mY >= row->mY && Stylus.mY <= row->mY + 2 * row->mHeight;
    if (!inside || !row->mSelectable || !(Stylus.mHoverMode || Stylus.mDown)) continue;
    if (row->mId == PERWIN_ID_STYLE || row->mId == PERWIN_ID_STANCE) {
      row->mStylusCode = kPadRight;
      mMenu->HighlightId(row->mId);
    } else {
      const bool confirms = row->mId == PERWIN_ID_CONTINUE || row->mId == PERWIN_ID_NAME ||
                            row->mId == PERWIN_ID_HOMETOWN;
      // Name, home town and Continue get the confirm code because HandleInput acts on confirm for
      // them; the remaining value rows get right, which is a step up.
      row->mStylusCode = confirms ? kPadConfirm : kPadRight;
    }
  }
  return 0;
}
