// The on-screen keyboard: a grid of letter cells with SPC, DEL and END, the
// name's character slots with a blinking cursor, and optional prompts.
#pragma once
#include <cstdint>

#include "game/frontend/Menu.h"
#include "game/frontend/screentools.h"

constexpr int32_t NAME_FIELD_SIZE = 32;  // 31 characters and the terminator
constexpr int32_t NAME_CELLS = 64;
enum : int32_t { NAME_CELL_END = -1, NAME_CELL_DEL = -2, NAME_CELL_SPACE = -3 };

class NameControl : public ScreenElementList {
 public:
  NameControl(Font* font, int32_t maxLength, int32_t nameX, int32_t nameY, int32_t gridX, int32_t gridY,
              int32_t minLength, int32_t spaces, int32_t digits, int32_t punctuation, int32_t prompts);
  ~NameControl() override;

  void Draw(int32_t xOffset, int32_t yOffset) override;
  void SetName(const char* text);
  void SetPrompt(const char* text, int32_t x, int32_t y);
  const char* GetName() const { return mName; }
  // 0 editing, 1 accepted, 2 cancelled; once a frame with the menu direction.
  int32_t HandleInput(int32_t direction);

  int32_t mCellWidth = 20;
  char mName[NAME_FIELD_SIZE] = "EMPTY";
  int32_t mLength = 0;
  int32_t mNameX, mNameY;
  int32_t mLimit;  // maximum length + 1
  GridMenu* mGrid = nullptr;
  TextMenuItem* mCells[NAME_CELLS] = {};
  TextMenuProperties* mProperties = nullptr;
  Font* mFont;
  int32_t mMinLength;
  PromptScreenElement* mPrompts[3] = {};
  Font* mPromptFont = nullptr;
  char mPrompt[NAME_FIELD_SIZE] = {};
  int32_t mPromptX = 0, mPromptY = 0;
  int32_t mBlink = 0;
};
