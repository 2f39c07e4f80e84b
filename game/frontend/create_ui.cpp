/*
 * Runs an on-screen keyboard that edits a short name. The constructor fills a grid with cells
 * whose id is either a character code or a negative command, then HandleInput moves through the
 * grid and applies the chosen cell to mName and mLength. Draw shows the name slots, the cursor,
 * the grid and the prompts. The cells share one mProperties, which must live until they are
 * deleted.
 */
#include "game/frontend/create_ui.h"

#include <cstdio>
#include <cstring>

#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/font.h"
#include "pc/debug.h"

namespace {
constexpr int32_t kVirtualHeight = 240;
void Play(int32_t id) { SFX_Play(id, 8192, 0); }
}  // namespace

NameControl::NameControl(Font* font, int32_t maxLength, int32_t nameX, int32_t nameY, int32_t gridX, int32_t gridY,
                         int32_t minLength, int32_t spaces, int32_t digits, int32_t punctuation, int32_t prompts)
    : ScreenElementList(0, 0, -1, -1), mNameX(nameX), mNameY(nameY), mFont(font), mMinLength(minLength) {
  ZV_ASSERT(font != nullptr, "No font specified");
  if (maxLength > NAME_FIELD_SIZE - 1) {
    ZV_ASSERT(false, "Too many characters allowed in name control");
    maxLength = NAME_FIELD_SIZE - 1;
  }
  if (maxLength < 1) maxLength = 1;
  // mLimit counts the terminator: a maximum of 10 letters gives 11, and the other methods take
  // mLimit - 1 as the maximum.
  mLimit = maxLength + 1;
  mProperties = new TextMenuProperties();
  if (font) mProperties->mFont = *font;
  mProperties->mFont.mHJustify = FONT_JUSTIFY_LEFT;
  mProperties->mNormalScale = mProperties->mFont.mScale;
  mProperties->mHighlightedScale = mProperties->mFont.mScale * 5 / 4;
  // Five rows must hold the fullest set. Without punctuation that is 26 letters, 10 digits and 3
  // commands, 39 of 40 cells; with its 5 signs it is 44 of 45.
  const int32_t columns = punctuation ? 9 : 8;
  mGrid = punctuation ? new GridMenu(gridX, gridY, columns, 5, 38, 6, 1) : new GridMenu(gridX, gridY, columns, 5, 40, 8, 1);
  int32_t count = 0;
  // Ids double as the data: HandleInput appends a positive id as a character, so a new command
  // needs a negative id.
  auto add = [&](const char* text, int32_t id) {
    if (count >= NAME_CELLS || count >= columns * 5) {
      ZV_ASSERT(false, "Too many entries in grid");
      return;
    }
    mCells[count] = new TextMenuItem(id, text, mProperties);
    mGrid->AddItem(mCells[count]);
    ++count;
  };
  char one[2] = {};
  for (char c = 'A'; c <= 'Z'; ++c) {
    one[0] = c;
    add(one, c);
  }
  if (digits)
    for (char c = '0'; c <= '9'; ++c) {
      one[0] = c;
      add(one, c);
    }
  if (punctuation)
    for (const char* c = "?!:-'"; *c; ++c) {
      one[0] = *c;
      add(one, *c);
    }
  if (spaces) add("SPC", NAME_CELL_SPACE);
  add("DEL", NAME_CELL_DEL);
  add("END", NAME_CELL_END);
  mGrid->Layout();
  SetName("EMPTY");
  SetPrompt("", 0, 0);
  mBlink = 0;
  if (prompts) {
    if (Font* loaded = Font_Get("q7font2.fnt")) {
      mPromptFont = new Font(*loaded);
    } else {
      mPromptFont = new Font();
    }
    mPromptFont->mHJustify = FONT_JUSTIFY_LEFT;
    mPromptFont->mVJustify = FONT_VJUSTIFY_BASELINE;
    mPromptFont->SetColour(128, 128, 128);
    mPromptFont->mSpacing = 0;
    mPromptFont->mScale = 2048;
    const struct {
      const char* bitmap;
      int32_t x;
    } kPrompts[3] = {{"qevBlank.bmp", -150}, {"qevEnter.bmp", 400}, {"qevBack.bmp", 50}};
    for (int32_t i = 0; i < 3; ++i) {
      mPrompts[i] =
          new PromptScreenElement(kPrompts[i].bitmap, " ", mPromptFont, kPrompts[i].x, 220, kPrompts[i].x, kVirtualHeight + 20);
      Add(mPrompts[i]);
    }
  }
}

NameControl::~NameControl() {
  ZV_ASSERT(mProperties != nullptr, "No properties to delete");
  // The cells go first because the grid does not own them and they point at mProperties, which is
  // deleted last.
  for (TextMenuItem*& cell : mCells) {
    delete cell;
    cell = nullptr;
  }
  ZV_ASSERT(mGrid != nullptr, "No grid menu to delete");
  delete mGrid;
  // The prompts are children: they go before their font.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mPromptFont;
  delete mProperties;
}

void NameControl::SetName(const char* text) {
  if (!text) {
    ZV_ASSERT(false, "no name");
    return;
  }
  const size_t length = std::strlen(text);
  if (length > size_t(NAME_FIELD_SIZE)) ZV_ASSERT(false, "name too long %s (limit = %d)", text, mLimit);
  const int32_t maximum = mLimit - 1;
  // The text is cut where the length is set, so END never accepts more.
  int32_t kept = static_cast<int32_t>(length < size_t(NAME_FIELD_SIZE - 1) ? length : size_t(NAME_FIELD_SIZE - 1));
  // A preset text leaves at least one slot free for the cursor when the maximum is above 1: with a
  // maximum of 10, a 10-letter text keeps 9 letters.
  if (kept >= maximum) kept = maximum - 1;
  if (kept < 0) kept = 0;
  std::memcpy(mName, text, size_t(kept));
  mName[kept] = '\0';
  mLength = kept;
  // END is highlighted, so a single confirm can accept the preset name.
  if (mGrid) mGrid->HighlightId(NAME_CELL_END);
}

void NameControl::SetPrompt(const char* text, int32_t x, int32_t y) {
  if (!text) {
    ZV_ASSERT(false, "no name");
    return;
  }
  if (std::strlen(text) > size_t(NAME_FIELD_SIZE)) ZV_ASSERT(false, "Name too long");
  std::snprintf(mPrompt, sizeof mPrompt, "%s", text);
  mPromptX = x;
  mPromptY = y;
}

// Moves the highlight first, so a confirm in the same frame acts on the new cell. A refused choice
// plays its own sound and leaves the name as it was. Confirm is tested before back, and just pad
// 0's buttons are read.
int32_t NameControl::HandleInput(int32_t direction) {
  if (direction >= 0 && direction <= 3) Play(287);
  if (mGrid) mGrid->MoveHighlight(direction);
  PadButton& confirm = PadRecords[0].buttons[PAD_CROSS];
  if (confirm.pressed) {
    confirm.pressed = 0;
    const int32_t id = mGrid ? mGrid->GetHighlightedId() : NAME_CELL_END;
    const int32_t maximum = mLimit - 1;
    bool refused = false;
    if (id == NAME_CELL_END) {
      bool onlySpaces = true;
      for (int32_t i = 0; i < mLength; ++i) onlySpaces = onlySpaces && mName[i] == ' ';
      refused = mLength == 0 || onlySpaces || mLength < mMinLength;
    } else if (id == NAME_CELL_DEL) {
      refused = mLength == 0;
    } else {
      refused = mLength >= maximum;
    }
    if (refused) {
      Play(189);
      return 0;
    }
    Play(180);
    // Trailing spaces are dropped on acceptance. The refusal test has ruled out a name of spaces
    // alone, so at least one character stays.
    if (id == NAME_CELL_END) {
      while (mLength > 0 && mName[mLength - 1] == ' ') mName[--mLength] = '\0';
      Debug_Printf("Name selected = [%s]\n", mName);
      return 1;
    }
    if (id == NAME_CELL_DEL) {
      mName[--mLength] = '\0';
      return 0;
    }
    if (mLength + 1 > mLimit || mLength + 1 >= NAME_FIELD_SIZE) {
      ZV_ASSERT(false, "Bad index");
      return 0;
    }
    mName[mLength++] = id == NAME_CELL_SPACE ? ' ' : static_cast<char>(id);
    mName[mLength] = '\0';
    return 0;
  }
  PadButton& back = PadRecords[0].buttons[PAD_TRIANGLE];
  if (back.pressed) {
    Play(176);
    back.pressed = 0;
    return 2;
  }
  return 0;
}

void NameControl::Draw(int32_t xOffset, int32_t yOffset) {
  // The counter runs from 0 to 20, a cycle of 21 draws; the cursor slot's dash is hidden for
  // values 0 to 10.
  mBlink = mBlink >= 20 ? 0 : mBlink + 1;
  Font& font = mProperties->mFont;
  if (font.mGlyphs) {
    font.Print(mPromptX, mPromptY, mPrompt, 0);
    const int32_t maximum = mLimit - 1;
    for (int32_t i = 0; i < maximum; ++i) {
      // Centres the slots on mNameX: ten slots of 20 pixels run from mNameX - 90 to mNameX + 90.
      const int32_t x = mNameX - (mCellWidth * (maximum - 1)) / 2 + i * mCellWidth;
      // Slot mLength holds the terminator, so nothing is printed there; slots past it are not
      // read.
      if (i <= mLength) {
        const char shown[2] = {mName[i], '\0'};
        if (shown[0]) font.Print(x, mNameY, shown, 0);
      }
      if (!(i == mLength && mBlink <= 10)) font.Print(x, mNameY + 13, "-", 0);
    }
  }
  if (mGrid) mGrid->Draw();
  // The child elements advance here, so they move once per draw and not once per input update.
  ScreenElementList::Update();
  ScreenElementList::Draw(xOffset, yOffset);
}
