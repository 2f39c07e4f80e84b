// The park editor's heads-up display: the current set and piece with their
// arrows, the button prompts of each layout, the sliding hint box and the
// memory meter, with the memory budget and the park-full test behind it.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

class Font;
class Sprite2;
class RotateSprite;
class ScreenElementList;
class PromptScreenElement;
class TextScreenElement;

// Layouts: which prompts stand on screen.
enum : int32_t {
  EDITOR_LAYOUT_MENU = 0,    // a menu is open: everything off
  EDITOR_LAYOUT_BUILD = 1,   // the build prompts and the set and piece lines
  EDITOR_LAYOUT_ADJUST = 2,  // gap adjust: the select prompt and the side switch text
  EDITOR_LAYOUT_SCREEN = 3,  // card, loader, name entry, pad removed: everything off
};

// Hint kinds.
enum : int32_t {
  EDITOR_HINT_NONE = -1,
  EDITOR_HINT_FIRST_PIECE = 0,   // "select first piece to start gap from"
  EDITOR_HINT_SECOND_PIECE = 1,  // "select second piece to end gap on"
  EDITOR_HINT_TAKEN = 2,         // "piece already part of another gap"
  EDITOR_HINT_EDIT = 3,          // "press ENTER to edit:" with the gap's name
  EDITOR_HINT_FULL = 4,          // "park is full"
};

constexpr int32_t EDITOR_SET_COUNT = 18;
constexpr int32_t EDITOR_METER_STEPS = 159;
constexpr int32_t EDITOR_METER_RIGHT = 214;  // the filled part ends here
constexpr int32_t EDITOR_METER_Y = 212;
constexpr int32_t EDITOR_METER_HEIGHT = 6;
constexpr int32_t EDITOR_HINT_Y = 178;
constexpr int32_t EDITOR_FACE_ENTRIES = 2240;  // the generated face records

// Face budget of a theme and grid size: 4000 less the cost of the park's
// walls and floor (-1 for a theme or size out of range).
int32_t Editor_FaceBudget(int32_t theme, int32_t size);
// Byte limit of a grid size (-1 out of range).
int32_t Editor_ByteLimit(int32_t size);
// Heap-1 bytes kept back by theme and size (0 out of range).
int32_t Editor_HeapReserve(int32_t theme, int32_t size);
// The free-byte measure from heap 1's free bytes: less the reserve and
// 25400; a shortfall under 5400 bytes reads as no room.
int32_t Editor_FreeByteMeasure(int32_t heapFree, int32_t theme, int32_t size);
// The meter's shown steps (0..159) from the three usages: bytes against
// the limit, face records against 2240, faces against the budget; the
// largest wins, 157 and 158 read as 156, nothing reads below empty.
int32_t Editor_MeterSteps(int32_t limit, int32_t freeBytes, int32_t freeFaces, int32_t budget, int32_t remaining);

class EditorHud : public CClass {
 public:
  EditorHud();
  ~EditorHud() override;

  // Once a frame: the prompts glide (and answer the stylus), the hint box
  // slides, the meter's blink counter runs.
  void Update();
  // The lines, prompts, hint box and memory meter.
  void Draw();

  void SetLayout(int32_t layout);
  // The theme column and grid size the pieces are read and tested with.
  void SetTheme(int32_t theme);
  void SetGridSize(int32_t size);
  // set := set + delta, wrapping over the 18 sets; then ShowSet.
  void SetSet(int32_t delta);
  // row := row + delta within the set, wrapping, until a usable row; 0
  // re-checks the current piece. Then ShowPiece.
  void SetPiece(int32_t delta);
  // The set's rows and its last used piece, the set line, then that piece.
  void ShowSet(int32_t set);
  // An unusable row falls back to the set's first row; the piece becomes
  // its set's last used one; the piece line.
  void ShowPiece(int32_t row);
  // Usable unless the grid is 60 by 6 and the piece is a large pool.
  bool IsUsable(int32_t row) const;
  // The current piece's model id in the theme column (the cursor's piece).
  int32_t CurrentModelId() const;

  // kind EDITOR_HINT_NONE (or text-less kind 3) hides the box; kind 3 shows
  // text as the gap's name on a second line.
  void ShowHint(int32_t kind, const char* text);
  void HideHint();
  int32_t HintKind() const { return mHintKind; }

  // The face budget and byte limit of a theme and grid size (also the
  // reserve the free-byte measure takes).
  void SetMaxAvailableMemory(int32_t theme, int32_t size);
  // Heap 1's free bytes as the meter and the park-full test read them.
  int32_t FreeBytes() const;
  // The park-full test: the free-byte measure, the free face records or the
  // remaining face budget at 0 or less. Stores and returns the answer.
  bool CheckParkFull();
  bool IsParkFull() const { return mParkFull; }
  void SetParkFull(bool full) { mParkFull = full; }
  // The meter's steps from the current counts.
  int32_t MeterSteps() const;
  // Blink phase: the red part is dark in 3 frames of every 12.
  bool MeterDark() const { return mParkFull && mBlink < 3; }

  // The two lines of each block, as last written.
  const char* SetLine(int32_t i) const { return mSetLines[i & 1]; }
  const char* PieceLine(int32_t i) const { return mPieceLines[i & 1]; }

  Font* mFont = nullptr;        // the loaded "q7park1.fnt"
  Font* mLineFont = nullptr;    // copy for the lines and the hint
  Font* mPromptFont = nullptr;  // copy for the prompts
  bool mLoadedFont = false;
  int32_t mSet = 0;
  int32_t mSetCount = EDITOR_SET_COUNT;
  int32_t mFirstRow = 0, mRowCount = 1, mRow = 0;
  int32_t mTheme = 0, mGridSize = 1;
  int32_t mLayout = -1;
  char mSetLines[2][40] = {};
  char mPieceLines[2][40] = {};
  int32_t mSetLineX = 34, mPieceLineX = 478, mLineY[2] = {20, 34};
  Sprite2* mArrow = nullptr;          // left of the set lines
  RotateSprite* mArrowMirror = nullptr;  // right of the piece lines
  ScreenElementList* mElements = nullptr;
  PromptScreenElement* mView = nullptr;
  PromptScreenElement* mPiece = nullptr;
  PromptScreenElement* mErase = nullptr;
  PromptScreenElement* mPlace = nullptr;
  PromptScreenElement* mSelect = nullptr;
  PromptScreenElement* mBlank[2] = {};
  TextScreenElement* mSwitchText = nullptr;
  // Hint box.
  int32_t mHintKind = EDITOR_HINT_NONE;
  char mHintName[40] = {};
  int32_t mHintX = 512, mHintTarget = 512;
  // Meter.
  int32_t mBlink = 0;
  int32_t mFaceBudget = 4000;
  int32_t mByteLimit = 223570;
  int32_t mMemTheme = 0, mMemSize = 1;
  bool mParkFull = false;

 private:
  int32_t HintWidth() const;
};
