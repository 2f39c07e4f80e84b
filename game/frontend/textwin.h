// Text boxes: a text word-wrapped into at most eight centred lines with an
// optional dark frame, and the general yes/no dialog built on one.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

class Font;
class VerticalMenu2;
class TextMenuItem;
class TextMenuProperties;

constexpr int32_t TEXTBOX_LINES = 8;
constexpr int32_t TEXTBOX_LINE_SIZE = 128;
// Lines wrap at this width in pixels.
constexpr int32_t TEXTBOX_WRAP_WIDTH = 500;

class TextBox : public CClass {
 public:
  // (x, y): the centre of the text block. The font is not owned.
  TextBox(Font* font, const char* text, int32_t x, int32_t y);
  virtual void Draw();

  // Wraps the text; "&" starts a new line.
  void SetText(const char* text);

  uint32_t mFrame = 0;  // non-zero: a dark frame behind the text
  int32_t mX, mY;
  Font* mFont;
  char mLines[TEXTBOX_LINES][TEXTBOX_LINE_SIZE] = {};
  int32_t mLineCount = 0;
};

// Copies the next word (up to a space, "&" or the end, at most size - 1
// characters) and returns the text after it, past one space but not an "&".
const char* TextBox_NextWord(const char* text, char* word, int32_t size = TEXTBOX_LINE_SIZE);

enum : int32_t { DIALOG_NO_ANSWER = 0, DIALOG_YES = 1, DIALOG_NO = 2 };

// The yes/no question: a text box with a two-item menu under it.
class tDialogBox : public TextBox {
 public:
  tDialogBox(Font* font, const char* question, int32_t x, int32_t y);
  ~tDialogBox() override;

  void Draw() override;
  virtual void Update();

  // 1 yes, 0 no.
  void SetSelection(int32_t id);
  // The pad direction moves the highlight; then confirm or back on the pad
  // (pads 0 and 1 for -1) answers: DIALOG_YES, DIALOG_NO (no or back), or
  // DIALOG_NO_ANSWER.
  int32_t HandleInput(int32_t direction, int32_t pad);

  VerticalMenu2* mMenu = nullptr;
  TextMenuItem* mYes = nullptr;
  TextMenuItem* mNo = nullptr;
  TextMenuProperties* mProperties = nullptr;
};
