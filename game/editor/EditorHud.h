// The park editor's heads-up display: the current set and piece, the hint
// box, the memory meter and its budget.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

class Font;

constexpr int32_t EDITOR_HUD_SETS = 18;
enum : int32_t {
  HINT_FIRST_PIECE = 0,
  HINT_SECOND_PIECE = 1,
  HINT_PIECE_TAKEN = 2,
  HINT_EDIT_GAP = 3,
  HINT_PARK_FULL = 4,
};

// The free-byte measure of the park-full check: heap 1's free bytes less the
// theme's reserve and 25400; -5399..-1 counts as 0.
int32_t EditorHud_FreeByteMeasure(int32_t theme, int32_t size, int32_t freeBytes);

class EditorHud : public CClass {
 public:
  EditorHud();
  ~EditorHud() override;

  // Once a frame: the hint box slides, the meter blinks.
  void Update();
  void Draw();

  // 0 menu open, 1 build, 2 gap adjust, 3 card, loader and name screens.
  void SetLayout(int32_t layout);
  // The theme column and the grid size the piece rows are tested against.
  void SetGrid(int32_t theme, int32_t size);

  // Set 0..17 (wrapping); shows the set's last used piece.
  void SetSet(int32_t set);
  int32_t GetSet() const { return mSet; }
  // A piece row; one outside the set or unusable falls back to the set's
  // first row.
  void SetPiece(int32_t row);
  int32_t GetPiece() const { return mRow; }
  // Steps within the set, wrapping, to the next usable row.
  void StepPiece(int32_t delta);
  // The current piece's model id in the theme column.
  int32_t PieceId() const;

  // kind HINT_..., text the gap name for HINT_EDIT_GAP; kind < 0 hides.
  void ShowHint(int32_t kind, const char* text);
  void HideHint() { mHintShown = 0; }
  int32_t HintKind() const { return mHintShown ? mHintKind : -1; }

  // The face budget and byte limit of a theme and grid size.
  void SetMaxAvailableMemory(int32_t theme, int32_t size);
  // Free bytes, free faces or the remaining budget at 0 or less.
  bool IsParkFull() const;
  // The meter's shown fraction (0..156 of 159).
  int32_t MeterSteps() const;

  Font* mFont = nullptr;
  bool mLoadedFont = false;
  int32_t mLayout = 1;
  int32_t mSet = 0;
  int32_t mFirstRow = 0, mRowCount = 1, mRow = 0;
  int32_t mTheme = 0, mSize = 1;
  int32_t mHintShown = 0, mHintKind = 0;
  char mHintName[40] = {};
  int32_t mHintY = 240, mHintTarget = 178;
  int32_t mBlink = 0;
  int32_t mFaceBudget = 4000;
  int32_t mByteLimit = 223570;
  char mSetLine[2][48] = {};
  char mPieceLine[2][48] = {};
};
