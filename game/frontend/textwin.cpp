/*
 * Wraps a text once, when it is set, into fixed line buffers, and prints those buffers around a
 * centre point on every draw. The dialog reuses that for its question and hangs a two-item menu
 * below it. Its caller runs Update, HandleInput and Draw each frame and acts on the answer
 * HandleInput returns; the dialog does not close itself.
 */
#include "game/frontend/textwin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/engine/image.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/Menu.h"
#include "game/frontend/font.h"
#include "game/frontend/uitext.h"
#include "pc/debug.h"

// ---- TextBox ----

TextBox::TextBox(Font* font, const char* text, int32_t x, int32_t y) : mX(x), mY(y), mFont(font) {
  ZV_ASSERT(text != nullptr, "No text");
  ZV_ASSERT(font != nullptr, "No font");
  SetText(text ? text : "");
}

// A null word just skips the text. A word longer than size - 1 is cut but still stepped over
// whole. At an "&" the result is an empty word and the same pointer, so the caller has to step
// over the "&" itself or it would loop for good.
const char* TextBox_NextWord(const char* text, char* word, int32_t size) {
  if (!text) {
    ZV_ASSERT(false, "No src");
    if (word && size > 0) word[0] = '\0';
    return text;
  }
  int32_t n = 0;
  while (*text && *text != ' ' && *text != '&') {
    if (word && n < size - 1) word[n++] = *text;
    ++text;
  }
  if (word && size > 0) word[n] = '\0';
  if (*text == ' ') ++text;
  return text;
}

void TextBox::SetText(const char* text) {
  mLineCount = 0;
  std::memset(mLines, 0, sizeof mLines);
  if (!text) return;
  bool full = false;
  // Begins the next line; past the last one the remaining words are dropped.
  auto nextLine = [&]() {
    if (mLineCount + 1 >= TEXTBOX_LINES) {
      ZV_ASSERT(false, "Too many lines of text");
      full = true;
      return;
    }
    ++mLineCount;
  };
  const char* p = text;
  while (*p && !full) {
    if (*p == '&') {
      ++p;
      nextLine();
      continue;
    }
    char word[TEXTBOX_LINE_SIZE];
    const char* rest = TextBox_NextWord(p, word, TEXTBOX_LINE_SIZE);
    // An empty word comes from a leading or doubled space, which is dropped.
    if (word[0] == '\0') {
      p = rest;
      continue;
    }
    char* line = mLines[mLineCount];
    char candidate[2 * TEXTBOX_LINE_SIZE + 2];
    if (line[0]) std::snprintf(candidate, sizeof candidate, "%s %s", line, word);
    else std::snprintf(candidate, sizeof candidate, "%s", word);
    const int32_t width = mFont ? mFont->GetStringWidth(candidate) : 0;
    // A line also ends where its 128 characters do, and where the font
    // stops printing (a longer line would lose its end).
    const size_t length = std::strlen(candidate);
    if (width <= TEXTBOX_WRAP_WIDTH && length < size_t(TEXTBOX_LINE_SIZE) &&
        (length <= size_t(FONT_MAX_PRINT_CHARS) || !std::strchr(candidate, ' '))) {
      std::memcpy(line, candidate, length + 1);
      p = rest;
    } else if (!std::strchr(candidate, ' ')) {
      // One word alone too wide: it stands on its own line, cut to the line.
      const size_t n = std::min(length, size_t(TEXTBOX_LINE_SIZE - 1));
      std::memcpy(line, candidate, n);
      line[n] = '\0';
      p = rest;
      // An "&" next starts its own line; breaking here too would leave a blank one.
      if (*p && *p != '&') nextLine();
    } else {
      // The word is not consumed: p stays, so the next pass tries it alone on the fresh line,
      // where it either fits or is cut.
      nextLine();
    }
  }
  // Until here mLineCount was the index of the line being filled; now it becomes a count, so an
  // empty text still has one blank line.
  ++mLineCount;
}

void TextBox::Draw() {
  if (!mFont || !mFont->mGlyphs || mLineCount <= 0) return;
  const int32_t firstHeight = mFont->GetStringHeight(mLines[0]);
  // The line pitch is one and a half text heights, centred on mY: with height 10 and three lines
  // it is 15, and they print at mY - 15, mY and mY + 15.
  const int32_t h = firstHeight * 3 / 2;
  const int32_t firstY = mY - (h * mLineCount - h) / 2;
  for (int32_t i = 0; i < mLineCount; ++i) mFont->Print(mX, firstY + i * h, mLines[i], 0);
  if (!mFrame) return;
  int32_t widest = 0;
  for (int32_t i = 0; i < mLineCount; ++i) widest = std::max(widest, mFont->GetStringWidth(mLines[i]));
  const int32_t ascent = mFont->GetMaxAscent(mLines[0]);
  Image_DrawTransparentRect(mX - widest / 2 - 4, firstY - ascent - 4, widest + 8,
                            mLineCount * h - firstHeight / 2 + 8, 32, 32, 32);
}

// ---- tDialogBox ----

tDialogBox::tDialogBox(Font* font, const char* question, int32_t x, int32_t y) : TextBox(font, question, x, y) {
  mProperties = new TextMenuProperties();
  // A copy, so the menu's scaling leaves the caller's font alone.
  if (font) mProperties->mFont = *font;
  mProperties->mFont.mScale = 4096;
  mProperties->mHighlightedScale = 4900;
  mProperties->mNormalScale = 4096;
  mMenu = new VerticalMenu2(0, y + 20, 512, y + 60, 1, 0, 3, 1);
  mYes = new TextMenuItem(1, UiTextTable[UITEXT_YES], mProperties);
  mNo = new TextMenuItem(0, UiTextTable[UITEXT_NO], mProperties);
  mMenu->AddItem(mYes);
  mMenu->AddItem(mNo);
  mMenu->Layout();
  // No is highlighted at first, so a hasty confirm declines.
  mMenu->HighlightId(0);
}

tDialogBox::~tDialogBox() {
  delete mYes;
  delete mNo;
  delete mMenu;
  delete mProperties;
}

void tDialogBox::SetSelection(int32_t id) { mMenu->HighlightId(id); }

int32_t tDialogBox::HandleInput(int32_t direction, int32_t pad) {
  if (direction == MENU_DIR_UP || direction == MENU_DIR_DOWN) SFX_Play(287, 8192, 0);
  mMenu->MoveHighlight(direction);
  const int32_t first = pad == -1 ? 0 : pad, last = pad == -1 ? NUMPADS - 1 : pad;
  if (first < 0 || last >= NUMPADS) return DIALOG_NO_ANSWER;
  for (int32_t p = first; p <= last; ++p) {
    PadButton& confirm = PadRecords[p].buttons[PAD_CROSS];
    if (confirm.pressed) {
      // The press is used up so the caller does not act on it again.
      confirm.pressed = 0;
      SFX_Play(180, 8192, 0);
      return mMenu->GetHighlightedId() == 0 ? DIALOG_NO : DIALOG_YES;
    }
    PadButton& back = PadRecords[p].buttons[PAD_TRIANGLE];
    if (back.pressed) {
      back.pressed = 0;
      SFX_Play(176, 8192, 0);
      return DIALOG_NO;
    }
  }
  return DIALOG_NO_ANSWER;
}

void tDialogBox::Update() { mMenu->UpdateItems(); }

void tDialogBox::Draw() {
  mMenu->Draw();
  TextBox::Draw();
  Image_DrawTransparentRect(0, 0, 512, 240, 32, 32, 32);
}
