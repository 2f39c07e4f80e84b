/*
 * Builds and runs the front-end menus: items measure, place and print themselves, while containers
 * stack, scroll or grid them and keep track of which one is highlighted. Items are added first,
 * then Layout positions them and picks a starting highlight; after that, pad directions go to
 * MoveHighlight, and UpdateItems and Draw carry the animation forward. Items that share a
 * TextMenuProperties also share its Font, so scale and colour are set again before printing. The
 * pad functions at the end turn pressed and held buttons into directions with auto-repeat.
 */
#include "game/frontend/Menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/creator/create_color.h"
#include "game/engine/image.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/screens/video.h"
#include "game/skater/goals.h"
#include "game/skater/video.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"

namespace {

constexpr int32_t kVirtualWidth = 512;
constexpr int32_t kVirtualHeight = 240;

// The destination must hold MENU_TEXT_SIZE bytes. Longer text is cut to fit with its terminator,
// and null becomes an empty string.
void CopyMenuText(char* to, const char* from) {
  if (!from) from = "";
  std::snprintf(to, MENU_TEXT_SIZE, "%s", from);
}

void SetFontColour(Font& font, const uint32_t c[3]) { font.SetColour(c[0], c[1], c[2]); }

void FullScreenArea() { Image_SetDrawArea(0, 0, kVirtualWidth, kVirtualHeight, 0); }

bool HasGlyphs(const TextMenuProperties* p) { return p && p->mFont.mGlyphs; }

}  // namespace

// Linear blend that gives a at t = 0 and b at t = n, rounding the added part toward zero. For
// example (64, 128, 5, 15) gives 64 + 64 * 5 / 15 = 85. The product is taken in 64 bits so that
// large ranges do not overflow, and n = 0 returns a instead of dividing by zero.
int32_t Menu_ScaleValue(int32_t a, int32_t b, int32_t t, int32_t n) {
  ZV_ASSERT(t >= 0 && t <= n, "Scale out of range");
  if (n == 0) return a;
  return static_cast<int32_t>(a + int64_t(b - a) * t / n);
}

void TextItem_CopyAssign(TextMenuProperties* to, const TextMenuProperties* from) {
  if (to && from) *to = *from;
}

void* Menu_OperatorNew(size_t size) { return CClass::operator new(size); }
void Menu_OperatorDelete(void* p) { CClass::operator delete(p); }

// ---- MenuItem ----

MenuItem::MenuItem(int32_t id) : mId(id) {}
void MenuItem::SetPosition(int32_t, int32_t) {}
void MenuItem::Draw() {}
void MenuItem::SetHighlighted(int32_t flag) { mHighlighted = flag ? 1 : 0; }
void MenuItem::SetValue(uint32_t word) { mValue = word; }
void MenuItem::HandleInput(int32_t) { Debug_Printf("Highlighted is %d\n", mHighlighted); }
void MenuItem::Update() {}

// ---- TextMenuItem ----

TextMenuItem::TextMenuItem(int32_t id, const char* text, TextMenuProperties* properties)
    : VMenuItem(id), mProperties(properties) {
  mSelectable = 1;
  mVisible = 1;
  // SetText puts back the scale it finds, so after construction the shared font is left at the
  // highlighted scale.
  if (properties) properties->mFont.mScale = properties->mHighlightedScale;
  TextMenuItem::SetText(text);
}

// Measures at the highlighted scale, so the box that layouts rely on stays the same when the item
// gains or loses the highlight. The height comes from "A" rather than the text, which gives rows
// of one font equal heights and an empty string a usable one. With null properties the text is
// still stored but the size is not updated.
void TextMenuItem::SetText(const char* text) {
  if (!text) text = "";
  // Only the first 31 characters fit the field.
  ZV_ASSERT(std::strlen(text) < size_t(MENU_TEXT_SIZE), "String too long for menu");
  CopyMenuText(mText, text);
  ZV_ASSERT(mProperties != nullptr, "No properties");
  if (!mProperties) return;
  Font& font = mProperties->mFont;
  // The font is shared with other items, so its scale is put back once the measuring is done.
  const int32_t kept = font.mScale;
  font.mScale = mProperties->mHighlightedScale;
  mWidth = font.GetStringWidth(mText);
  mHeight = font.GetStringHeight("A");
  font.mScale = kept;
}

void TextMenuItem::SetPosition(int32_t x, int32_t y) {
  mX = x;
  mY = y;
}

// Sets scale and colour for the current state. Being unselectable takes precedence over being
// highlighted. The properties are passed in rather than read from mProperties so that a column can
// be drawn in its own style.
void TextMenuItem::ApplyState(TextMenuProperties* p, Font& font) const {
  font.mScale = p->mNormalScale;
  if (!mSelectable) {
    SetFontColour(font, p->mUnselectableColour);
  } else if (!mHighlighted) {
    SetFontColour(font, p->mNormalColour);
  } else {
    SetFontColour(font, p->mHighlightedColour);
    // With mEase set, a newly highlighted item starts at the highlighted scale and shrinks to the
    // normal one, because the timer starts at MENU_HIGHLIGHT_FRAMES and runs down to 0. Without
    // mEase it stays at the highlighted scale.
    font.mScale = mEase ? Menu_ScaleValue(p->mNormalScale, p->mHighlightedScale, mHighlightTimer, MENU_HIGHLIGHT_FRAMES)
                        : p->mHighlightedScale;
  }
}

// Called once per Draw, so the length of the highlight effect is counted in drawn frames. It stops
// at 0.
void TextMenuItem::CountDownTimer() {
  if (mHighlightTimer > 0) --mHighlightTimer;
}

void TextMenuItem::Draw() {
  ZV_ASSERT(mJustify == 0 || mJustify == 1, "unsupported text justification");
  if (!HasGlyphs(mProperties)) {
    ZV_ASSERT(false, "No font");
    return;
  }
  Font& font = mProperties->mFont;
  font.mHJustify = mJustify;
  font.mVJustify = FONT_VJUSTIFY_CENTRE;
  ApplyState(mProperties, font);
  const int32_t y = mY + (mHeight >> 1);
  // When centred, the text is printed around the middle of the measured box, so it stays in place
  // while its scale changes. Otherwise mX is the left edge.
  font.Print(mJustify == 1 ? mX + (mWidth >> 1) : mX, y, mText, 0);
  CountDownTimer();
}


// ---- ColumnTextMenuItem ----

ColumnTextMenuItem::ColumnTextMenuItem(int32_t id, const char* text, TextMenuProperties* properties, int32_t columns,
                                       SlicedImage2* leftArrow, SlicedImage2* rightArrow)
    : TextMenuItem(id, text, properties), mLeftArrow(leftArrow), mRightArrow(rightArrow) {
  ZV_ASSERT(columns >= 1 && columns <= MENU_MAX_COLUMNS, "Bad column count");
  // Keeps the count within the mColumns array even if execution carries on past the assertion.
  mColumnCount = std::clamp(columns, 1, MENU_MAX_COLUMNS);
  // Draw prints from mColumns and not from mText, so the label has to be copied into column 0.
  CopyMenuText(mColumns[0].text, mText);
  mColumns[0].properties = properties;
}

// Replaces the text, offset and style of one column; an invalid column changes nothing. Null
// properties make Draw fall back to the item's own. The item's mWidth is not affected, so menus
// lay the row out by its label alone.
void ColumnTextMenuItem::SetColumnText(const char* text, int32_t column, int32_t xOffset,
                                       TextMenuProperties* properties) {
  if (column < 0 || column >= mColumnCount) {
    ZV_ASSERT(false, "Invalid column");
    return;
  }
  if (!text) text = "";
  ZV_ASSERT(std::strlen(text) < size_t(MENU_TEXT_SIZE), "String too long");
  CopyMenuText(mColumns[column].text, text);
  mColumns[column].xOffset = xOffset;
  mColumns[column].properties = properties;
}

void ColumnTextMenuItem::Draw() {
  ZV_ASSERT(mJustify == 0 || mJustify == 1, "unsupported text justification");
  if (!HasGlyphs(mProperties)) {
    ZV_ASSERT(false, "No font");
    return;
  }
  const int32_t y = mY + (mHeight >> 1);
  for (int32_t c = 0; c < mColumnCount; ++c) {
    TextMenuProperties* p = mColumns[c].properties ? mColumns[c].properties : mProperties;
    if (!HasGlyphs(p)) continue;
    Font& font = p->mFont;
    font.mVJustify = FONT_VJUSTIFY_CENTRE;
    // This must come before the width is measured below, since GetStringWidth depends on the scale
    // set here.
    ApplyState(p, font);
    int32_t x = mX + mColumns[c].xOffset;
    if (mProperties->mFont.mHJustify == FONT_JUSTIFY_CENTRE) x += font.GetStringWidth(mColumns[c].text) / 2;
    font.Print(x, y, mColumns[c].text, 0);
  }
  // Runs once after the loop, not per column, so rows with several columns animate at the same
  // speed as plain text rows.
  CountDownTimer();
  const uint32_t ticks = TickCounters.game.load(std::memory_order_relaxed);
  // The arrows blink on the game tick counter: they are hidden while ticks % 60 is 0 to 30 and
  // shown from 31 to 59. They surround column 1, so a row with one column has none.
  if (!mHighlighted || ticks % 60 <= 30 || mColumnCount < 2) return;
  TextMenuProperties* p = mColumns[1].properties ? mColumns[1].properties : mProperties;
  if (!HasGlyphs(p)) return;
  const int32_t width = p->mFont.GetStringWidth(mColumns[1].text);
  const int32_t shift = p->mFont.mHJustify == FONT_JUSTIFY_CENTRE ? width / 2 : 0;
  const int32_t x = mX + mColumns[1].xOffset;
  if (mLeftArrow) mLeftArrow->Draw(x - 5 - shift, y, 0);
  if (mRightArrow) mRightArrow->Draw(x + width + 5 - shift, y, 0);
}


// ---- TitleMenuItem ----

TitleMenuItem::TitleMenuItem(int32_t id, const char* text, TextMenuProperties* properties, int32_t tall)
    : TextMenuItem(id, text, properties), mMeasuredHeight(mHeight) {
  // Being unselectable makes FindSelectable step over titles when the highlight moves.
  mSelectable = 0;
  // A tall title takes half as much height again, for example 10 becomes 15. Draw still centres
  // the text by mMeasuredHeight, saved before this change, so the extra space falls below the
  // text.
  if (tall) mHeight = mHeight + mHeight / 2;
}

void TitleMenuItem::Draw() {
  ZV_ASSERT(mJustify == 0 || mJustify == 1, "unsupported text justification");
  if (!HasGlyphs(mProperties)) {
    ZV_ASSERT(false, "No font");
    return;
  }
  Font& font = mProperties->mFont;
  font.mHJustify = mJustify;
  font.mVJustify = FONT_VJUSTIFY_CENTRE;
  font.mScale = mProperties->mNormalScale;
  SetFontColour(font, mProperties->mHighlightedColour);
  const int32_t y = mY + (mMeasuredHeight >> 1);
  font.Print(mJustify == 1 ? mX + (mWidth >> 1) : mX, y, mText, 0);
}

// ---- LightBar ----

LightBar::LightBar(int32_t, SlicedImage2* dots, int32_t value, int32_t maximum)
    : mValue(value), mMinimum(value), mMaximum(maximum), mDots(dots) {
  ZV_ASSERT(dots != nullptr, "No dots sprite");
  if (dots) dots->mModulate = 1;
}


// A value below the minimum is raised to it, which keeps the width of the middle segment in Draw
// from going negative.
void LightBar::SetValue(int32_t minimum, int32_t value) {
  ZV_ASSERT(minimum >= 0 && minimum <= mMaximum, "min value is out of range");
  mMinimum = minimum;
  mValue = std::max(value, minimum);
  ZV_ASSERT(mValue >= 0 && mValue <= mMaximum, "value is out of range");
}

// Draws the same dot strip three times, clipped to three neighbouring segments: steady up to
// mMinimum, pulsing from there to mValue, and dim up to mMaximum. With minimum 3, value 5 and
// maximum 10 the segments are 3, 2 and 5 dots wide.
void LightBar::Draw(int32_t x, int32_t y) {
  if (!mDots) return;
  // Folds the countdown from 30 to 0 into a triangle, so brightness goes from 64 at timer 30 up to
  // 128 at 15 and back to 64 at 0.
  const int32_t t = mPulseTimer <= 15 ? mPulseTimer : 30 - mPulseTimer;
  const int32_t pulse = Menu_ScaleValue(64, 128, std::clamp(t, 0, 15), 15);
  if (--mPulseTimer < 0) mPulseTimer = 30;
  // Brightness is written into the sprite itself, so it has to be set again before each of the
  // three draws.
  auto draw = [&](int32_t level) {
    mDots->mRed = mDots->mGreen = mDots->mBlue = static_cast<uint8_t>(level);
    mDots->Draw(x, y, 0);
  };
  auto area = [&](int32_t left, int32_t dots) { Image_SetDrawArea(left, 0, dots * MENU_DOT_WIDTH, kVirtualHeight, 0); };
  FullScreenArea();
  // The packets of one entry are drawn last-linked first: hardware mode links
  // each area after the draw it clips.
  if (RenderMode != 0) {
    area(x, mMinimum);
    draw(128);
    area(x + mMinimum * MENU_DOT_WIDTH, mValue - mMinimum);
    draw(pulse);
    area(x + mValue * MENU_DOT_WIDTH, mMaximum - mValue);
    draw(32);
  } else {
    // RenderMode 0 is the hardware path. The segments and levels match the other branch; only the
    // order of each draw and its area is swapped.
    draw(128);
    area(x, mMinimum);
    draw(pulse);
    area(x + mMinimum * MENU_DOT_WIDTH, mValue - mMinimum);
    draw(32);
    area(x + mValue * MENU_DOT_WIDTH, mMaximum - mValue);
  }
  FullScreenArea();
}

// ---- StatsMenuItem ----

StatsMenuItem::StatsMenuItem(int32_t id, const char* text, TextMenuProperties* properties, SlicedImage2* dots,
                             int32_t value, SlicedImage2* leftArrow, SlicedImage2* rightArrow)
    : LightBar(id, dots, value, STAT_MAXIMUM),
      TextMenuItem(id, text, properties),
      mLeftArrow(leftArrow),
      mRightArrow(rightArrow) {}

void StatsMenuItem::Draw() {
  LightBar::Draw(mX + 100, mY + 2);
  TextMenuItem::Draw();
  const int32_t y = mY + (mHeight >> 1);
  // The arrows show during the upper half of the pulse countdown. They sit 6 units outside the
  // bar, which starts at mX + 100 and is mMaximum dots wide.
  if (mHighlighted && mPulseTimer >= 16) {
    if (mLeftArrow) mLeftArrow->Draw(mX + 94, y, 0);
    if (mRightArrow) mRightArrow->Draw(mX + mMaximum * MENU_DOT_WIDTH + 106, y, 0);
  }
  // Stat rows pulse at double speed.
  if (--mPulseTimer < 0) mPulseTimer = 30;
  FullScreenArea();
}

// Left sells a point and right buys one, with sound 144 for a change and 146 for a refusal.
// LightBar's constructor uses the starting value as the minimum as well, so only points added
// since then, or since the last SetValue, can be sold. The bar grows only if Career_BuyStatPoint
// accepts the purchase.
void StatsMenuItem::HandleInput(int32_t direction) {
  if (direction == MENU_DIR_LEFT) {
    if (LightBar::mValue > mMinimum) {
      Career_SellStatPoint(mId);
      SFX_Play(144, 8192, 0);
      // The qualifier is needed because the item inherits another mValue from MenuItem.
      --LightBar::mValue;
    } else {
      SFX_Play(146, 8192, 0);
    }
  } else if (direction == MENU_DIR_RIGHT) {
    if (Career_BuyStatPoint(mId, Career_StatPointPrice())) {
      SFX_Play(144, 8192, 0);
      ++LightBar::mValue;
    } else {
      SFX_Play(146, 8192, 0);
    }
  }
  ZV_ASSERT(LightBar::mValue >= mMinimum && LightBar::mValue <= mMaximum, "value is out of range");
}


// ---- SelectMenuItem ----

SelectMenuItem::SelectMenuItem(int32_t id, TextMenuProperties* properties, const char* const* strings, int32_t count,
                               int32_t current)
    : VMenuItem(id), mProperties(properties) {
  ZV_ASSERT(count >= 1 && count <= SELECT_MAX_STRINGS, "Bad string count");
  mCount = std::clamp(count, 1, SELECT_MAX_STRINGS);
  for (int32_t i = 0; i < mCount; ++i) {
    const char* s = strings ? strings[i] : "";
    if (!s) s = "";
    // Strings are printed end to end in one row, so a trailing space on all but the last makes the
    // gaps. That space takes one of the characters available in the field.
    if (i + 1 < mCount) std::snprintf(mStrings[i], MENU_TEXT_SIZE, "%s ", s);
    else CopyMenuText(mStrings[i], s);
  }
  mSelectable = 1;
  // Index 0 is the row's label, so the choices run from 1 to mCount - 1.
  mValue = static_cast<uint32_t>(current);
  if (!properties) return;
  Font& font = properties->mFont;
  // Measured at the highlighted scale; Draw relies on this when it works out the width at the
  // normal scale.
  font.mScale = properties->mHighlightedScale;
  for (int32_t i = 0; i < mCount; ++i) {
    mWidth += font.GetStringWidth(mStrings[i]);
    mHeight = std::max(mHeight, font.GetStringHeight(mStrings[i]));
  }
}

void SelectMenuItem::SetPosition(int32_t x, int32_t y) {
  mX = x;
  mY = y;
}

void SelectMenuItem::Draw() {
  ZV_ASSERT(mJustify == 0 || mJustify == 1, "unsupported text justification");
  if (!HasGlyphs(mProperties)) {
    ZV_ASSERT(false, "No font");
    return;
  }
  Font& font = mProperties->mFont;
  font.mHJustify = FONT_JUSTIFY_LEFT;
  font.mVJustify = FONT_VJUSTIFY_CENTRE;
  font.mScale = mHighlighted ? mProperties->mHighlightedScale : mProperties->mNormalScale;
  int32_t x = mX;
  // Recentres the row for its width at the normal scale, taking width as proportional to scale.
  // With mWidth 100, normal scale 80 and highlighted scale 100, the row is 80 wide and starts at
  // mX + 50 - 40 = mX + 10.
  if (mJustify == 1 && mCentring == 0 && mProperties->mHighlightedScale != 0)
    x = mX + mWidth / 2 - (mWidth * mProperties->mNormalScale / mProperties->mHighlightedScale) / 2;
  const int32_t y = mY + (mHeight >> 1);
  for (int32_t i = 0; i < mCount; ++i) {
    // The label and the current choice take the colour of the row's state; the other choices are
    // greyed with the unselectable colour. An unselectable row is greyed throughout.
    if ((i == 0 || uint32_t(i) == mValue) && mSelectable)
      SetFontColour(font, mHighlighted ? mProperties->mHighlightedColour : mProperties->mNormalColour);
    else
      SetFontColour(font, mProperties->mUnselectableColour);
    font.Print(x, y, mStrings[i], 0);
    x += font.GetStringWidth(mStrings[i]);
  }
}

// Steps through the choices and wraps, leaving out the label at index 0. With mCount 4, right from
// 3 gives 1 and left from 1 gives 3. A stored value outside the choices is brought back into range
// by the next left or right.
void SelectMenuItem::HandleInput(int32_t direction) {
  if (mCount < 2) return;
  int32_t choice = static_cast<int32_t>(mValue);
  if (direction == MENU_DIR_RIGHT) choice = (choice >= mCount - 1 || choice < 1) ? 1 : choice + 1;
  else if (direction == MENU_DIR_LEFT) choice = (choice <= 1 || choice >= mCount) ? mCount - 1 : choice - 1;
  mValue = static_cast<uint32_t>(choice);
}


// ---- ValueMenuItem ----

ValueMenuItem::ValueMenuItem(int32_t id, const char* label, int32_t value, int32_t minimum, int32_t maximum,
                             int32_t valueX, TextMenuProperties* properties, TextMenuProperties* valueProperties,
                             SlicedImage2* leftArrow, SlicedImage2* rightArrow)
    : ColumnTextMenuItem(id, label, properties, 2, leftArrow, rightArrow),
      mNumber(value),
      mMinimum(minimum),
      mMaximum(maximum) {
  // Offset and style are stored before SetValueText, which reads them back and passes them on to
  // SetColumnText.
  mColumns[1].xOffset = valueX;
  mColumns[1].properties = valueProperties;
  SetValueText(value);
}

void ValueMenuItem::SetValueText(int32_t value) {
  ZV_ASSERT(value >= mMinimum && value <= mMaximum, "%s", "");
  mNumber = value;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetColumnText(text, 1, mColumns[1].xOffset, mColumns[1].properties);
}

// Stops at the limits instead of wrapping. The inner std::max keeps the bounds in order, because
// std::clamp is undefined when the low bound exceeds the high one; in that case the value settles
// on mMinimum.
void ValueMenuItem::HandleInput(int32_t direction) {
  int32_t v = mNumber;
  if (direction == MENU_DIR_LEFT) --v;
  else if (direction == MENU_DIR_RIGHT) ++v;
  SetValueText(std::clamp(v, mMinimum, std::max(mMinimum, mMaximum)));
}

// ---- ColorMenuItem ----

ColorMenuItem::ColorMenuItem(int32_t id, const char* text, TextMenuProperties* properties, const ColorMenuEntry* table,
                             int32_t count, SlicedImage2* leftArrow, SlicedImage2* rightArrow)
    : TextMenuItem(id, text, properties),
      mTable(table),
      mCount(count),
      mLeftArrow(leftArrow),
      mRightArrow(rightArrow) {
  SetHSV(0, 128, 128);
}

// Moves only the index and ignores one outside the table. The swatch colour is not recomputed
// here; SetHSV does that.
void ColorMenuItem::SetIndex(int32_t index) {
  if (index < 0 || index >= mCount) {
    ZV_ASSERT(false, "Val is out of range %d %d", index, mCount);
    return;
  }
  mIndex = index;
}

// Index 0 stands for no table entry and reports -1 for all three parts, as does a missing table.
// Table entry 0 is therefore never read. Null outputs are skipped.
void ColorMenuItem::GetHSV(int32_t* h, int32_t* s, int32_t* v) const {
  ZV_ASSERT(h != nullptr, "No pointer to H");
  ZV_ASSERT(s != nullptr, "No pointer to S");
  ZV_ASSERT(v != nullptr, "No pointer to V");
  ColorMenuEntry e{-1, -1, -1};
  if (mIndex != 0 && mTable && mIndex > 0 && mIndex < mCount) e = mTable[mIndex];
  if (h) *h = e.hue;
  if (s) *s = e.saturation;
  if (v) *v = e.value;
}

void ColorMenuItem::SetHSV(int32_t h, int32_t s, int32_t v) {
  mHue = h;
  mSaturation = s;
  mBrightness = v;
  UpdateColour(mIndex, &mSwatch[0], &mSwatch[1], &mSwatch[2]);
}

// Index 0 uses the item's own hue with neutral saturation and value; other valid indices take all
// three from the table. The item's saturation and brightness then scale the result.
void ColorMenuItem::UpdateColour(int32_t index, uint8_t* r, uint8_t* g, uint8_t* b) const {
  ColorMenuEntry e{mHue, 128, 128};
  if (index != 0 && mTable && index > 0 && index < mCount) e = mTable[index];
  // Converts to the fixed-point inputs of Colour_HSVToRGB. With 128 on both sides, saturation
  // becomes 128 * 1024 * 1024 / 128 = 1048576, and value becomes 262144 after the shift and 327680
  // after the 5/4 gain. The products are 64-bit, but the results must still fit an int.
  const int64_t hue = int64_t(e.hue) * (1 << 20);
  const int64_t sat = int64_t(mSaturation) * 1024 * (int64_t(e.saturation) * 8) / 128;
  const int64_t val = ((int64_t(mBrightness) * 1024 * (int64_t(e.value) * 8)) >> 9) * 5 / 4;
  Colour_HSVToRGB(static_cast<int>(hue), static_cast<int>(sat), static_cast<int>(val), r, g, b);
}

void ColorMenuItem::Draw() {
  FullScreenArea();
  if (mSelectable) Image_DrawRect(mX + 120, mY, 80, 8, mSwatch[0], mSwatch[1], mSwatch[2]);
  TextMenuItem::Draw();
  const int32_t y = mY + (mHeight >> 1);
  // The timer runs from 30 down to 1, so the arrows show for 15 of every 30 draws. They sit 6
  // units outside the swatch, which spans mX + 120 to mX + 200.
  if (mHighlighted && mBlinkTimer >= 16) {
    if (mLeftArrow) mLeftArrow->Draw(mX + 114, y, 0);
    if (mRightArrow) mRightArrow->Draw(mX + 206, y, 0);
  }
  if (--mBlinkTimer < 1) mBlinkTimer = 30;
  FullScreenArea();
}

// Wraps over the whole range, index 0 included: with 5 entries, left from 0 gives 4. An empty
// table is left alone, since wrapping would produce -1.
void ColorMenuItem::HandleInput(int32_t direction) {
  if (mCount <= 0) return;
  if (direction == MENU_DIR_LEFT) mIndex = mIndex <= 0 ? mCount - 1 : mIndex - 1;
  else if (direction == MENU_DIR_RIGHT) mIndex = mIndex >= mCount - 1 ? 0 : mIndex + 1;
}


// ---- BasicMenu ----

BasicMenu::BasicMenu(int32_t x, int32_t y, int32_t w, int32_t h, int32_t centreH, int32_t itemFlag)
    : mX(x), mY(y), mW(w), mH(h), mItemFlag(static_cast<uint32_t>(itemFlag)), mCentreH(centreH ? 1u : 0u) {}

// The anchors are written into the sprites themselves, so any other user of the same sprite sees
// them too. Either sprite may be null.
void BasicMenu::SetArrows(SlicedImage2* left, SlicedImage2* right, int32_t spacing) {
  mLeftPointer = left;
  mRightPointer = right;
  mPointerSpacing = spacing;
  if (left) {
    left->mHAnchor = 2;
    left->mVAnchor = 1;
  }
  if (right) {
    right->mHAnchor = 0;
    right->mVAnchor = 1;
  }
}

void BasicMenu::Layout() {}
void BasicMenu::UpdateItems() {}
void BasicMenu::MoveHighlight(int32_t) {}
void BasicMenu::AddItem(MenuItem*) {}

void BasicMenu::DrawFrame() {
  if (mFrame) Image_DrawTransparentRect(mX, mY - 2, mW, mH + 3, 60, 60, 60);
}

void BasicMenu::Draw() { DrawFrame(); }

void BasicMenu::DrawPointers(int32_t pointerY) {
  const MenuItem* item = GetHighlightedItem();
  if (!item) return;
  if (mLeftPointer) mLeftPointer->Draw(item->mX - mPointerSpacing, pointerY, 0);
  if (mRightPointer) mRightPointer->Draw(item->mX + item->mWidth + mPointerSpacing, pointerY, 0);
}

// Left margin that keeps room for the left pointer in menus that are not centred. With spacing 4
// and a pointer 8 wide, it is 4 + 16 = 20.
int32_t BasicMenu::Indent() const {
  return mPointerSpacing + (mLeftPointer ? 2 * mLeftPointer->GetScaledWidth() : 0);
}

// Goes by the items' own flags rather than mHighlighted and returns the first flagged item in slot
// order, or -1 if there is none.
int32_t BasicMenu::GetHighlightedId() {
  for (int32_t i = 0; i < MENU_SLOTS; ++i)
    if (mItems[i] && mItems[i]->mHighlighted) return mItems[i]->mId;
  ZV_ASSERT(false, "No menu item highlighted");
  return -1;
}

// Picks the first item with this id, so ids should be unique within a menu. It does not check
// mSelectable, and an unknown id changes nothing.
void BasicMenu::HighlightId(int32_t id) {
  for (int32_t i = 0; i < MENU_SLOTS; ++i) {
    if (!mItems[i] || mItems[i]->mId != id) continue;
    // The old item has to lose its flag before mHighlighted moves on, or two items would be drawn
    // highlighted.
    if (MenuItem* current = GetHighlightedItem()) current->SetHighlighted(0);
    mHighlighted = i;
    mItems[i]->SetHighlighted(1);
    return;
  }
  // The highlight stays where it was.
  ZV_ASSERT(false, "requested item does not exist");
}

// If nothing is selectable, item 0 is highlighted anyway so that GetHighlightedId still has an
// answer.
void BasicMenu::HighlightFirst() {
  if (!mItems[0]) {
    ZV_ASSERT(false, "First menu item does not exist");
    return;
  }
  for (int32_t i = 0; i < mCount; ++i) {
    if (mItems[i] && mItems[i]->mSelectable) {
      HighlightId(mItems[i]->mId);
      return;
    }
  }
  HighlightId(mItems[0]->mId);
}

// Steps before testing, so the starting item is considered last, after a full circle. Adding
// mCount keeps the index from going negative: with 4 items, from 0 with step -1 gives (0 - 1 + 4)
// % 4 = 3. The step must be no lower than -mCount.
int32_t BasicMenu::FindSelectable(int32_t from, int32_t step) const {
  if (mCount <= 0) return 0;
  int32_t i = from;
  for (int32_t n = 0; n < mCount; ++n) {
    i = (i + step + mCount) % mCount;
    if (mItems[i] && mItems[i]->mSelectable) return i;
  }
  // Nothing selectable: one pass, then the first item.
  return 0;
}

void BasicMenu::PlaceItems(int32_t top, int32_t spacing) {
  const int32_t indent = Indent();
  int32_t y = top;
  for (int32_t i = 0; i < mCount; ++i) {
    MenuItem* item = mItems[i];
    if (!item) continue;
    // The item's justification has to match the position chosen below, because its Draw uses
    // mJustify to decide where in its box to print.
    item->mJustify = mCentreH;
    if (mCentreH) item->SetPosition(mX + (mW >> 1) - (item->mWidth >> 1), y);
    else item->SetPosition(mX + indent, y);
    item->mEase = mItemFlag;
    y += item->mHeight + spacing;
  }
}

// ---- VerticalMenu2 ----

VerticalMenu2::VerticalMenu2(int32_t x, int32_t y, int32_t w, int32_t h, int32_t centreH, int32_t centreV,
                             int32_t spacing, int32_t itemFlag)
    : BasicMenu(x, y, w, h, centreH, itemFlag), mCentreV(centreV ? 1u : 0u), mSpacing(spacing) {}

void VerticalMenu2::AddItem(MenuItem* item) {
  if (!item) return;
  if (mCount >= MENU_SLOTS) {
    ZV_ASSERT(false, "Out of menu slots");
    return;
  }
  mItems[mCount++] = item;
  if (item->mStylusCode == 0) item->mStylusCode = MENU_PAD_CONFIRM;
}

void VerticalMenu2::Layout() {
  int32_t total = 0, widest = 0;
  for (int32_t i = 0; i < mCount; ++i) {
    if (!mItems[i]) continue;
    total += mItems[i]->mHeight + mSpacing;
    widest = std::max(widest, mItems[i]->mWidth);
  }
  // The centred menu shrinks to its contents. With mH 100 and three items 10 high spaced by 5,
  // total is 45, so mY moves down by 55 >> 1 = 27 and mH becomes 45. Since mH then equals total,
  // another Layout with the same items does not move the menu again; the horizontal case works the
  // same way.
  if (mCentreV) {
    mY += (mH - total) >> 1;
    mH = total;
  }
  if (mCentreH) {
    mX = mX - (widest >> 1) + (mW >> 1);
    mW = widest;
  }
  PlaceItems(mY, mSpacing);
  if (mCount <= 0) return;
  int32_t i = std::clamp(mHighlighted, 0, mCount - 1);
  if (!(mItems[i] && mItems[i]->mSelectable)) i = FindSelectable(i, 1);
  mHighlighted = i;
  if (mItems[i]) mItems[i]->SetHighlighted(1);
}

void VerticalMenu2::UpdateItems() {
  for (int32_t i = 0; i < mCount; ++i)
    if (mItems[i]) mItems[i]->Update();
}

// Left and right go to the highlighted item, while up and down move the highlight past
// unselectable items. The size animation restarts only if the highlight lands on a different item,
// so changing a value does not trigger it.
void VerticalMenu2::MoveHighlight(int32_t direction) {
  MenuItem* item = GetHighlightedItem();
  if (item && (direction == MENU_DIR_LEFT || direction == MENU_DIR_RIGHT)) item->HandleInput(direction);
  if (item) item->SetHighlighted(0);
  const int32_t before = mHighlighted;
  if (direction == MENU_DIR_UP) mHighlighted = FindSelectable(mHighlighted, -1);
  else if (direction == MENU_DIR_DOWN) mHighlighted = FindSelectable(mHighlighted, 1);
  if (MenuItem* now = GetHighlightedItem()) {
    now->SetHighlighted(1);
    if (mHighlighted != before) now->mHighlightTimer = MENU_HIGHLIGHT_FRAMES;
  }
  CheckStylusHit();
}

// Issues the pointers, then the items from last slot to first, then the frame. Given the
// last-linked-first order described in LightBar::Draw, the frame issued last ends up beneath the
// items.
void VerticalMenu2::Draw() {
  if (const MenuItem* item = GetHighlightedItem()) DrawPointers(item->mY + (item->mHeight >> 1));
  for (int32_t i = MENU_SLOTS - 1; i >= 0; --i)
    if (mItems[i]) mItems[i]->Draw();
  DrawFrame();
}

// ---- ScrollingMenu2 ----

ScrollingMenu2::ScrollingMenu2(int32_t x, int32_t y, int32_t w, int32_t h, int32_t centreH, int32_t unread,
                               int32_t spacing, int32_t itemFlag)
    : BasicMenu(x, y, w, h, centreH, itemFlag), mUnread(unread), mScrollBottom(h), mSpacing(spacing) {}

void ScrollingMenu2::AddItem(MenuItem* item) {
  if (!item) return;
  if (mCount >= MENU_SLOTS) {
    ZV_ASSERT(false, "Out of menu slots");
    return;
  }
  // Records the item's top relative to the start of the list, for scrolling. Items 10 high with
  // spacing 2 get 0, 12, 24. The heights are read as items are added, so they must be final by
  // then.
  mOffsets[mCount] = mCount == 0 ? 0 : mOffsets[mCount - 1] + mItems[mCount - 1]->mHeight + mSpacing;
  mItems[mCount++] = item;
  item->mStylusCode = MENU_PAD_CONFIRM;
}

void ScrollingMenu2::PlaceAndHighlight() {
  PlaceItems(mY - mScrollOffset, mSpacing);
  if (mCount <= 0) return;
  int32_t i = std::clamp(mHighlighted, 0, mCount - 1);
  // Looks only one item ahead, so an unselectable item at the starting position should be followed
  // by a selectable one.
  if (!(mItems[i] && mItems[i]->mSelectable)) i = (i + 1) % mCount;
  mHighlighted = i;
  if (mItems[i]) mItems[i]->SetHighlighted(1);
}

// UpdateItems calls this repeatedly to place items at the current scroll offset. The window is
// sized only on the first call, so the items must have been added by then.
void ScrollingMenu2::Layout() {
  PlaceAndHighlight();
  if (mLaidOut) return;
  mLaidOut = 1;
  int32_t sum = 0;
  // Fits the window to whole items, including the one that reaches mH, so it can grow as well as
  // shrink. With mH 50 and items 10 high spaced by 2, five items sum to 60 and mH becomes 58
  // without the last gap.
  for (int32_t i = 0; i < mCount && sum < mH; ++i)
    if (mItems[i]) sum += mItems[i]->mHeight + mSpacing;
  if (sum > 0) {
    mH = sum - mSpacing;
    mScrollBottom = mScrollOffset + mH;
  }
  if (mSizeToWidest) {
    int32_t widest = 0;
    for (int32_t i = 0; i < mCount; ++i)
      if (mItems[i]) widest = std::max(widest, mItems[i]->mWidth);
    if (mCentreH) mX = mX + (mW >> 1) - (widest >> 1);
    mW = widest;
  }
  // Places the items again, because the sizing above may have moved mX.
  PlaceAndHighlight();
}

// Eases the scroll window toward the highlighted item, covering half the remaining distance per
// call and at least 1. If the bottom is at 58 and must reach 70, it goes 64, 67, 68, 69, 70.
// Offset and bottom move together so that they stay mH apart. Layout follows so that the items
// take up the new offset in the same call.
void ScrollingMenu2::UpdateItems() {
  CheckStylusHit();
  if (mCount > 0 && mHighlighted >= 0 && mHighlighted < mCount && mItems[mHighlighted]) {
    const int32_t top = mOffsets[mHighlighted];
    const int32_t need = top + mItems[mHighlighted]->mHeight;
    if (mScrollOffset <= top && mScrollBottom < need) {
      const int32_t step = std::max((need - mScrollBottom) / 2, 1);
      mScrollOffset += step;
      mScrollBottom += step;
      if (mScrollBottom > need) {
        mScrollBottom = need;
        mScrollOffset = need - mH;
      }
    } else if (top < mScrollOffset) {
      const int32_t step = std::max((mScrollOffset - top) / 2, 1);
      mScrollOffset -= step;
      mScrollBottom -= step;
      if (mScrollOffset < top) {
        mScrollOffset = top;
        mScrollBottom = top + mH;
      }
    }
  }
  Layout();
  for (int32_t i = 0; i < mCount; ++i)
    if (mItems[i]) mItems[i]->Update();
}

void ScrollingMenu2::MoveHighlight(int32_t direction) {
  MenuItem* item = GetHighlightedItem();
  if (item) item->SetHighlighted(0);
  if (item && (direction == MENU_DIR_LEFT || direction == MENU_DIR_RIGHT)) item->HandleInput(direction);
  const int32_t before = mHighlighted;
  if (direction == MENU_DIR_UP || direction == MENU_DIR_DOWN) {
    const bool down = direction == MENU_DIR_DOWN;
    mHighlighted = FindSelectable(mHighlighted, down ? 1 : -1);
    // An index that drops while moving down means the highlight wrapped, so the window jumps to
    // the top instead of easing back through the list. Moves without a wrap are left to
    // UpdateItems.
    if (down && mHighlighted < before) {
      mScrollOffset = 0;
      mScrollBottom = mH;
    } else if (!down && mHighlighted > before && mItems[mHighlighted]) {
      // Wrapping upward jumps so that the item's lower edge meets the bottom of the window. With
      // its top at 108, height 10 and mH 58, the bottom becomes 118 and the offset 60.
      mScrollBottom = mOffsets[mHighlighted] + mItems[mHighlighted]->mHeight;
      mScrollOffset = mScrollBottom - mH;
    }
  }
  if (MenuItem* now = GetHighlightedItem()) {
    now->SetHighlighted(1);
    if (mHighlighted != before) now->mHighlightTimer = MENU_HIGHLIGHT_FRAMES;
  }
}

void ScrollingMenu2::Draw() {
  if (const MenuItem* item = GetHighlightedItem()) {
    int32_t middle = item->mY + (item->mHeight >> 1);
    // While the window is still easing, the highlighted item can lie outside it, so the pointers
    // are held at the nearest edge.
    if (middle < mY) middle = mY;
    else if (middle >= mY + mH) middle = mY + mH - 1;
    DrawPointers(middle);
  }
  const bool hardware = RenderMode == 0;
  if (hardware) FullScreenArea();
  auto clip = [&]() {
    if (mClipMargin) Image_SetDrawArea(mX, mY - 1, mW, mH + 2, 0);
    else Image_SetDrawArea(mX, mY, mW, mH, 0);
  };
  for (int32_t i = MENU_SLOTS - 1; i >= 0; --i) {
    MenuItem* item = mItems[i];
    // An item whose top is above the window is dropped whole, while one that overruns the bottom
    // is kept and trimmed by the clip area.
    if (!item || item->mY < mY || item->mY > mY + mH) continue;
    if (!hardware) clip();
    item->Draw();
    // The hardware path needs the area issued after the draw it clips, as in LightBar::Draw.
    if (hardware) clip();
    if (mSeparators) Image_DrawRect(item->mX, item->mY + item->mHeight + 2, mW, 1, 64, 64, 128);
  }
  if (!hardware) FullScreenArea();
  DrawFrame();
}

// ---- GridMenu ----

GridMenu::GridMenu(int32_t x, int32_t y, int32_t columns, int32_t rows, int32_t columnSpacing, int32_t rowSpacing,
                   int32_t itemFlag)
    : mColumns(std::max(columns, 1)),
      mRows(std::max(rows, 1)),
      mX(x),
      mY(y),
      mColumnSpacing(columnSpacing),
      mRowSpacing(rowSpacing),
      mItemFlag(static_cast<uint32_t>(itemFlag)) {
  // The trailing parentheses set the cells to null, which the rest of the class takes to mean
  // empty. Columns and rows are at least 1, so the modulo operations never divide by zero.
  mCells = new MenuItem*[size_t(mColumns) * size_t(mRows)]();
}

// Frees only the pointer array; the items must be released by whoever created them.
GridMenu::~GridMenu() { delete[] mCells; }


// Null means either an empty cell or a position outside the grid, so callers need a single test
// for both.
MenuItem* GridMenu::Cell(int32_t column, int32_t row) const {
  if (column < 0 || column >= mColumns || row < 0 || row >= mRows) return nullptr;
  return mCells[row * mColumns + column];
}

// Fills the grid row by row: with 3 columns the fifth item lands in column 1 of row 1, counting
// from 0. A null item uses up a cell and leaves a gap.
void GridMenu::AddItem(MenuItem* item) {
  if (mAdded >= mColumns * mRows) {
    ZV_ASSERT(false, "Out of menu slots");
    return;
  }
  mCells[mAdded++] = item;
}

// Column widths come from the top row and row heights from the left column, so those cells should
// be the largest of their line. With centring on, mX and mY are the middle of the grid, and the
// spacing after the last column or row is taken off the totals.
void GridMenu::Layout() {
  int32_t totalW = 0, totalH = 0;
  for (int32_t c = 0; c < mColumns; ++c)
    if (const MenuItem* cell = Cell(c, 0)) totalW += cell->mWidth + mColumnSpacing;
  for (int32_t r = 0; r < mRows; ++r)
    if (const MenuItem* cell = Cell(0, r)) totalH += cell->mHeight + mRowSpacing;
  int32_t y = mCentreV ? mY - (totalH - mRowSpacing) / 2 : mY;
  const int32_t x0 = mCentreH ? mX - (totalW - mColumnSpacing) / 2 : mX;
  for (int32_t r = 0; r < mRows; ++r) {
    int32_t x = x0;
    for (int32_t c = 0; c < mColumns; ++c) {
      const MenuItem* first = Cell(c, 0);
      const int32_t columnWidth = first ? first->mWidth : 0;
      if (MenuItem* cell = Cell(c, r)) {
        // With mJustify other than 1 the item is centred within its column: 20 wide in a column of
        // 30 gives x - 10 + 15 = x + 5. With mJustify 1, x itself is the item's centre.
        const int32_t cx = cell->mJustify != 1 ? x - cell->mWidth / 2 + columnWidth / 2 : x - cell->mWidth / 2;
        cell->SetPosition(cx, y);
        cell->mEase = mItemFlag;
      }
      x += mColumnSpacing + columnWidth;
    }
    const MenuItem* rowFirst = Cell(0, r);
    y += mRowSpacing + (rowFirst ? rowFirst->mHeight : 0);
  }
  const int32_t cells = mColumns * mRows;
  // Searches from the current cell in row order and wraps past the end, so a highlight that is
  // already on a selectable cell stays there.
  int32_t index = mHighlightRow * mColumns + mHighlightColumn;
  for (int32_t n = 0; n < cells; ++n, index = (index + 1) % cells) {
    if (mCells[index] && mCells[index]->mSelectable) {
      mHighlightColumn = index % mColumns;
      mHighlightRow = index / mColumns;
      mCells[index]->SetHighlighted(1);
      return;
    }
  }
  ZV_ASSERT(false, "Could not find any selectable items");
}

void GridMenu::MoveHighlight(int32_t direction) {
  if (MenuItem* cell = Cell(mHighlightColumn, mHighlightRow)) cell->SetHighlighted(0);
  CheckStylusHit();
  const int32_t beforeC = mHighlightColumn, beforeR = mHighlightRow;
  int32_t dc = 0, dr = 0;
  if (direction == MENU_DIR_LEFT) dc = -1;
  else if (direction == MENU_DIR_RIGHT) dc = 1;
  else if (direction == MENU_DIR_UP) dr = -1;
  else if (direction == MENU_DIR_DOWN) dr = 1;
  if (dc || dr) {
    const int32_t steps = dc ? mColumns : mRows;
    // Moves along one row or column, wrapping and skipping empty cells. After a full circle it is
    // back at the start, so a lone item keeps the highlight. Cells are tested for being filled,
    // not for mSelectable, and left and right are not passed on to the item.
    for (int32_t n = 0; n < steps; ++n) {
      mHighlightColumn = (mHighlightColumn + dc + mColumns) % mColumns;
      mHighlightRow = (mHighlightRow + dr + mRows) % mRows;
      if (Cell(mHighlightColumn, mHighlightRow)) break;
    }
  }
  if (MenuItem* cell = Cell(mHighlightColumn, mHighlightRow)) {
    cell->SetHighlighted(1);
    if (mHighlightColumn != beforeC || mHighlightRow != beforeR) cell->mHighlightTimer = MENU_HIGHLIGHT_FRAMES;
  }
}

void GridMenu::Draw() {
  for (int32_t i = mColumns * mRows - 1; i >= 0; --i)
    if (mCells[i]) mCells[i]->Draw();
  // Issued last, like the frame in the list menus, and covers the whole screen instead of the
  // grid's own area.
  Image_DrawTransparentRect(0, 0, kVirtualWidth, kVirtualHeight, 8, 8, 8);
}

void GridMenu::UpdateItems() {
  for (int32_t i = mColumns * mRows - 1; i >= 0; --i)
    if (mCells[i]) mCells[i]->Update();
}

int32_t GridMenu::GetHighlightedId() {
  for (int32_t i = 0; i < mColumns * mRows; ++i)
    if (mCells[i] && mCells[i]->mHighlighted) return mCells[i]->mId;
  ZV_ASSERT(false, "No menu item highlighted");
  return -1;
}

void GridMenu::HighlightId(int32_t id) {
  for (int32_t i = 0; i < mColumns * mRows; ++i) {
    if (!mCells[i] || mCells[i]->mId != id) continue;
    if (MenuItem* cell = Cell(mHighlightColumn, mHighlightRow)) cell->SetHighlighted(0);
    mHighlightColumn = i % mColumns;
    mHighlightRow = i / mColumns;
    mCells[i]->SetHighlighted(1);
    return;
  }
  ZV_ASSERT(false, "requested item does not exist");
}

// ---- Pad directions ----

int32_t MenuRepeatCounters[2] = {0, 0};
// Counts successive Pad_GetRepeatDirection calls with up or down held, on the pads taken together.
int32_t PadRepeatCounter = 0;

namespace {

// Combines fresh presses with auto-repeat for one pad. The index must be valid, and
// MenuRepeatCounters needs an entry for it. The result depends on how often this is called, since
// the counter moves per call and not by time.
int32_t PadDirection(int32_t pad, int32_t delayed, int32_t period) {
  static const int kButtons[4] = {PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN};
  PadRecord& record = PadRecords[pad];
  int32_t result = MENU_DIR_NONE;
  for (int32_t dir = 0; dir < 4; ++dir) {
    PadButton& b = record.buttons[kButtons[dir]];
    if (b.pressed) {
      // The press is used up here so that it is reported once. Only the first one found is
      // cleared; another direction pressed at the same time waits for the next call.
      b.pressed = 0;
      result = dir;
      break;
    }
  }
  int32_t held = MENU_DIR_NONE;
  if (record.buttons[PAD_DOWN].held) held = MENU_DIR_DOWN;
  else if (record.buttons[PAD_UP].held) held = MENU_DIR_UP;
  else if (record.buttons[PAD_RIGHT].held) held = MENU_DIR_RIGHT;
  else if (record.buttons[PAD_LEFT].held) held = MENU_DIR_LEFT;
  int32_t& counter = MenuRepeatCounters[pad];
  if (held == MENU_DIR_NONE) {
    // In delayed mode a held button starts repeating after 10 calls, and the initial response
    // comes from the pressed flag alone. Otherwise 0 lets the first held call respond at once.
    counter = delayed ? 10 : 0;
    return result;
  }
  if (counter == 0) {
    // Without delay the counter is reloaded: period 6 means a response, six calls counting down,
    // then the next response on the seventh. With delay it stays at 0, so the direction is
    // returned on each call until release.
    result = held;
    if (!delayed) counter = period;
  } else {
    --counter;
  }
  return result;
}

}  // namespace

// A pad of -1 takes the first pad that reports a direction. Pads after it are not polled in that
// call, so their presses stay pending and their counters stand still. The period has no effect
// with delayedRepeat set.
int32_t Menu_GetPadDirection(int32_t pad, int32_t delayedRepeat, int32_t period) {
  if (pad == -1) {
    for (int32_t p = 0; p < NUMPADS; ++p) {
      const int32_t d = PadDirection(p, delayedRepeat, period);
      if (d != MENU_DIR_NONE) return d;
    }
    return MENU_DIR_NONE;
  }
  if (pad < 0 || pad >= NUMPADS) return MENU_DIR_NONE;
  return PadDirection(pad, delayedRepeat, period);
}

int32_t Menu_GetAnyPadDirection() {
  const int32_t d = Menu_GetPadDirection(0, 0, 6);
  return d != MENU_DIR_NONE ? d : Menu_GetPadDirection(1, 0, 6);
}

// Returns 1 for down, -1 for up and 0 for nothing due, with up winning if both are held. It
// responds on the first call, then on counts 16, 20, 24 and so on. The count restarts only when
// both are released, so switching straight from up to down does not give an immediate response.
int32_t Pad_GetRepeatDirection() {
  bool up = false, down = false;
  for (const PadRecord& pad : PadRecords) {
    up = up || pad.buttons[PAD_UP].held;
    down = down || pad.buttons[PAD_DOWN].held;
  }
  if (!up && !down) {
    PadRepeatCounter = 0;
    return 0;
  }
  int32_t result = 0;
  if (PadRepeatCounter == 0 || (PadRepeatCounter >= 16 && PadRepeatCounter % 4 == 0)) {
    if (down) result = 1;
    if (up) result = -1;
  }
  ++PadRepeatCounter;
  return result;
}

void Replay_ResetHeaderSkaters() {
  GVideoRestart[VIDEO_HEADER_SKATERS] = 0;
  GVideoRestart[VIDEO_HEADER_SKATERS + 1] = 0;
  GVideoRestart[VIDEO_HEADER_SKATER] = 255;
  GVideoRestart[VIDEO_HEADER_SKATER2] = 255;
  // Covers the four entries that follow VIDEO_HEADER_SKATER2, which itself was set just above.
  for (uint32_t i = VIDEO_HEADER_SKATER2 + 1; i < VIDEO_HEADER_SKATER2 + 5; ++i) GVideoRestart[i] = 0xFF;
}
