/*
 * Draws the park editor's set and piece lines, prompts, hint box and memory meter, and decides
 * when a park is full. SetSet and SetPiece pick a row of ParkPieceTable and end in ShowSet and
 * ShowPiece, which store the choice and write the text that Draw prints later. SetLayout, ShowHint
 * and Update only move targets, positions and counters. SetMaxAvailableMemory must follow the
 * park's theme and grid size, because FreeBytes, CheckParkFull and MeterSteps measure against the
 * values it stored. The free functions at the top hold the arithmetic and work without an
 * EditorHud.
 */
#include "game/editor/EditorHud.h"

#include <cstdio>
#include <cstring>

#include "game/editor/EditorPieces2.h"
#include "game/editor/GenObjs.h"
#include "game/editor/LevelGen.h"
#include "game/engine/image.h"
#include "game/frontend/font.h"
#include "game/frontend/screentools.h"
#include "game/frontend/uitext.h"
#include "pc/debug.h"

namespace {

constexpr int32_t kByteLimits[PARK_GRID_SIZES] = {274576, 223570, 176960, 222552, 247948};
// Faces of the walls and floor by theme (themes 0 and 1 alike) and size.
constexpr int32_t kFaceCosts[PARK_THEMES][PARK_GRID_SIZES] = {
    {256, 432, 585, 423, 420}, {256, 432, 585, 423, 420}, {312, 464, 605, 457, 500}, {300, 484, 637, 464, 434}};
// Bytes taken off heap 1's free count before the editor sees it, so a larger entry makes the park
// read as full sooner.
constexpr int32_t kHeapReserves[PARK_THEMES][PARK_GRID_SIZES] = {{11644, 13332, 12376, 12872, 10888},
                                                                  {11392, 13080, 12124, 12620, 10636},
                                                                  {1228, 3984, 2840, 2736, 0},
                                                                  {0, 0, 0, 0, 2340}};
// Indexed by hint kind, so the order must match EDITOR_HINT_FIRST_PIECE to EDITOR_HINT_FULL. The
// park-full text is not in the run of the first four rows.
constexpr int32_t kHintRows[5] = {UITEXT_EDITOR_HINT_FIRST, UITEXT_EDITOR_HINT_FIRST + 1, UITEXT_EDITOR_HINT_FIRST + 2,
                                     UITEXT_EDITOR_HINT_FIRST + 3, UITEXT_EDITOR_PARK_FULL};
constexpr int32_t kBottomY = 231, kOffBottom = 240 + 24, kOffTop = -24;
constexpr int32_t kHintPad = 6, kHintLine = 12;

// GenerateThemeNumber and GridSizeIndex can be -1, so the two-dimensional tables are read only
// behind this test.
bool InRange(int32_t theme, int32_t size) {
  return theme >= 0 && theme < PARK_THEMES && size >= 0 && size < PARK_GRID_SIZES;
}

// The piece row holding an id in a theme column, -1 when none.
int32_t RowOfId(int32_t id, int32_t column) { return EditorPieces_FindModel(id, column); }

// Walks the table to the row whose first id is 255; that closing row is not counted.
int32_t PieceRows() {
  int32_t n = 0;
  while (ParkPieceTable[n].mId[0] != 255) n++;
  return n;
}

}  // namespace

// Theme 0 at size 1 gives 4000 - 432 = 3568 faces.
int32_t Editor_FaceBudget(int32_t theme, int32_t size) {
  return InRange(theme, size) ? 4000 - kFaceCosts[theme][size] : -1;
}

int32_t Editor_ByteLimit(int32_t size) { return size >= 0 && size < PARK_GRID_SIZES ? kByteLimits[size] : -1; }

// Out of range gives 0 and not -1, because the result is subtracted from a byte count.
int32_t Editor_HeapReserve(int32_t theme, int32_t size) {
  return InRange(theme, size) ? kHeapReserves[theme][size] : 0;
}

int32_t Editor_FreeByteMeasure(int32_t heapFree, int32_t theme, int32_t size) {
  // With theme 0 and size 1 the deduction is 13332 + 25400 = 38732. A heap with 40000 free gives
  // 1268, one with 35000 free gives -3732 and reads as 0, and from -5400 down the negative figure
  // is returned as it is.
  const int32_t room = heapFree - Editor_HeapReserve(theme, size) - 25400;
  return room < 0 && room >= -5399 ? 0 : room;
}

int32_t Editor_MeterSteps(int32_t limit, int32_t freeBytes, int32_t freeFaces, int32_t budget, int32_t remaining) {
  // 64-bit products: the byte measure can run far below zero.
  auto part = [](int64_t used, int64_t whole) -> int64_t {
    // Multiplying before dividing keeps the fraction from being lost early. A limit or budget of
    // -1, the out-of-range answer, yields 0 instead of a meaningless share.
    return whole > 0 ? int64_t(EDITOR_METER_STEPS) * used / whole : 0;
  };
  // Example: a limit of 223570 with 111785 free gives 79 steps, 560 free face records give 159 *
  // 1680 / 2240 = 119, and a budget of 3568 with 1784 left gives 79. The meter shows 119.
  const int64_t bytes = part(int64_t(limit) - freeBytes, limit);
  const int64_t faces = part(int64_t(EDITOR_FACE_ENTRIES) - freeFaces, EDITOR_FACE_ENTRIES);
  const int64_t spent = part(int64_t(budget) - remaining, budget);
  int64_t shown = bytes > faces ? bytes : faces;
  if (spent > shown) shown = spent;
  // More free than the limit makes a share negative, and free counts below zero push it past the
  // end, so both sides are clamped.
  if (shown < 0) shown = 0;
  if (shown > EDITOR_METER_STEPS) shown = EDITOR_METER_STEPS;
  // A nearly full bar keeps at least three empty steps, so the last ones fill only when a share
  // reaches 159.
  if (shown == 157 || shown == 158) shown = 156;
  return int32_t(shown);
}

// ---- EditorHud ------------------------------------------------------------

EditorHud::EditorHud() {
  // A font that is already loaded is shared, and mLoadedFont stays false so that the destructor
  // leaves it loaded for its other users.
  if (Font_IsLoaded("q7park1.fnt")) {
    mFont = Font_Get("q7park1.fnt");
  } else {
    mFont = Font_Load("q7park1.fnt");
    mLoadedFont = mFont != nullptr;
  }
  // Working copies, so that changes of justification, spacing and colour do not reach the shared
  // font.
  mLineFont = new Font();
  mPromptFont = new Font();
  if (mFont) {
    *mLineFont = *mFont;
    *mPromptFont = *mFont;
  }
  mLineFont->mHJustify = FONT_JUSTIFY_LEFT;
  mLineFont->mVJustify = FONT_VJUSTIFY_TOP;
  mLineFont->mSpacing = 1;
  mLineFont->SetColour(128, 128, 128);
  mPromptFont->mHJustify = FONT_JUSTIFY_LEFT;
  mPromptFont->mVJustify = FONT_VJUSTIFY_BASELINE;
  mPromptFont->mSpacing = 1;
  mPromptFont->SetColour(128, 128, 128);

  // One arrow picture; the other side's is the same turned by half a turn,
  // which mirrors its up-and-down pair.
  mArrow = new Sprite2("qevEdArrows.bmp", 1, 64, 64);
  mArrow->mHAnchor = mArrow->mVAnchor = 1;
  mArrowMirror = new RotateSprite("qevEdArrows.bmp", 1, 64, 64);
  mArrowMirror->mHAnchor = mArrowMirror->mVAnchor = 1;
  mArrowMirror->mAspect = 0;

  mElements = new ScreenElementList(0, 0, -1, -1);
  // Prompts start outside the screen. SetLayout later changes just mTargetY, so they come and go
  // vertically.
  mView = new PromptScreenElement("qevView.bmp", UiTextTable[402], mPromptFont, 50, kOffBottom, 50, kOffBottom);
  mPiece = new PromptScreenElement("qevpiece.bmp", UiTextTable[399], mPromptFont, 120, kOffBottom, 120, kOffBottom);
  mErase = new PromptScreenElement("qevErase.bmp", UiTextTable[397], mPromptFont, 230, kOffBottom, 230, kOffBottom);
  mPlace = new PromptScreenElement("qevPlace.bmp", UiTextTable[396], mPromptFont, 355, kOffBottom, 355, kOffBottom);
  mSelect = new PromptScreenElement("qevSelectA.bmp", UiTextTable[86], mPromptFont, 44, kOffTop, 44, kOffTop);
  mBlank[0] = new PromptScreenElement("qevBlank.bmp", UiTextTable[412], mPromptFont, -262, 30, -1, -1);
  mBlank[1] = new PromptScreenElement("qevBlank.bmp", UiTextTable[412], mPromptFont, -60, kBottomY, -1, -1);
  mSwitchText = new TextScreenElement("F1/F3: switch to other side", mPromptFont, 44, kOffTop, 44, kOffTop);
  for (ScreenElement* e : {static_cast<ScreenElement*>(mView), static_cast<ScreenElement*>(mPiece),
                           static_cast<ScreenElement*>(mErase), static_cast<ScreenElement*>(mPlace),
                           static_cast<ScreenElement*>(mSelect), static_cast<ScreenElement*>(mBlank[0]),
                           static_cast<ScreenElement*>(mBlank[1]), static_cast<ScreenElement*>(mSwitchText)})
    mElements->Add(e);
  // Theme and grid size must be set before ShowSet, which looks ids up in the theme's column and
  // tests pieces against the grid size.
  SetLayout(EDITOR_LAYOUT_BUILD);
  SetTheme(GenerateThemeNumber >= 0 && GenerateThemeNumber < PARK_THEMES ? GenerateThemeNumber : 0);
  SetGridSize(GridSizeIndex >= 0 && GridSizeIndex < PARK_GRID_SIZES ? GridSizeIndex : 1);
  ShowSet(0);
}

EditorHud::~EditorHud() {
  // The list owns the prompts, so deleting mView and the others here as well would free them
  // twice. It goes before mPromptFont, which they were built with.
  delete mElements;  // and the prompts with it
  delete mArrow;
  delete mArrowMirror;
  delete mLineFont;
  delete mPromptFont;
  if (mLoadedFont) Font_Unload("q7park1.fnt");
}

// Sets targets only, so prompts glide over the next Updates, while the set lines and the meter
// follow mLayout at the next Draw.
void EditorHud::SetLayout(int32_t layout) {
  mLayout = layout;
  const bool build = layout == EDITOR_LAYOUT_BUILD, adjust = layout == EDITOR_LAYOUT_ADJUST;
  for (PromptScreenElement* p : {mView, mPiece, mErase, mPlace}) p->mTargetY = build ? kBottomY : kOffBottom;
  mSelect->mTargetY = adjust ? 30 : kOffTop;
  mSwitchText->mTargetY = adjust ? 42 : kOffTop;
}

// Stores the column and no more: the set's rows and text stay as they were until ShowSet runs, but
// CurrentModelId reads the new column at once.
void EditorHud::SetTheme(int32_t theme) { mTheme = theme >= 0 && theme < PARK_THEMES ? theme : 0; }

// The current piece is not tested again here; SetPiece(0) does that.
void EditorHud::SetGridSize(int32_t size) { mGridSize = size >= 0 && size < PARK_GRID_SIZES ? size : 1; }

bool EditorHud::IsUsable(int32_t row) const {
  if (row < 0 || row >= PieceRows()) return false;
  return !(mGridSize == 4 && (ParkPieceTable[row].mFlags & PIECE_LARGE_POOL));
}

void EditorHud::SetSet(int32_t delta) {
  // The remainder keeps the sign of a negative sum: from set 0 a delta of -1 gives -1, which
  // becomes 17 of 18.
  int32_t set = (mSet + delta) % mSetCount;
  if (set < 0) set += mSetCount;
  ShowSet(set);
}

void EditorHud::ShowSet(int32_t set) {
  if (set < 0 || set >= mSetCount) set = 0;
  mSet = set;
  const ParkPieceCategory& cat = ParkPieceCategories[set];
  // A set runs from the row of its own first id up to the row of the next set's first id, and the
  // last set to the table's end. Rows 10 and 16 give six pieces. This needs the table to be in set
  // order.
  const int32_t first = RowOfId(cat.mFirstId, mTheme);
  const int32_t next = set + 1 < mSetCount ? RowOfId(ParkPieceCategories[set + 1].mFirstId, mTheme) : PieceRows();
  mFirstRow = first >= 0 ? first : 0;
  mRowCount = next > mFirstRow ? next - mFirstRow : 1;
  int32_t row = -1;
  for (int32_t r = mFirstRow; r < mFirstRow + mRowCount; r++)
    if (ParkPieceTable[r].mId[mTheme] == cat.mLastUsedId) row = r;
  if (row < 0) {
    ZV_ASSERT(0, "last used piece %d not in PieceMap array", cat.mLastUsedId);
    row = mFirstRow;
  }
  std::snprintf(mSetLines[0], sizeof mSetLines[0], "Set %d of %d:", set + 1, mSetCount);
  std::snprintf(mSetLines[1], sizeof mSetLines[1], "%s", cat.mName);
  // Has to come last, since ShowPiece checks the row against mFirstRow and mRowCount and writes to
  // the category of mSet.
  ShowPiece(row);
}

// Only the sign of delta counts: each call moves to the next usable row in that direction. Zero
// skips the loop and lets ShowPiece test the current row again.
void EditorHud::SetPiece(int32_t delta) {
  int32_t row = mRow;
  const int32_t step = delta > 0 ? 1 : -1;
  // Bounded: a set holds a usable row (its first, at the least).
  for (int32_t tries = 0; delta != 0 && tries < mRowCount; tries++) {
    // Counted from the set's start so that it wraps inside the set: with first row 10 and six
    // rows, stepping back from row 10 gives -1, then 5, which is row 15.
    int32_t i = (row - mFirstRow + step) % mRowCount;
    if (i < 0) i += mRowCount;
    row = mFirstRow + i;
    if (IsUsable(row)) break;
  }
  ShowPiece(row);
}

void EditorHud::ShowPiece(int32_t row) {
  if (row < mFirstRow || row >= mFirstRow + mRowCount || !IsUsable(row)) {
    ZV_ASSERT(0, "first piece in category not usable");
    row = mFirstRow;
  }
  mRow = row;
  // Remembered in the category table, so ShowSet comes back to this piece when the set is chosen
  // again.
  ParkPieceCategories[mSet].mLastUsedId = ParkPieceTable[row].mId[mTheme];
  std::snprintf(mPieceLines[0], sizeof mPieceLines[0], "Piece %d of %d:", row - mFirstRow + 1, mRowCount);
  std::snprintf(mPieceLines[1], sizeof mPieceLines[1], "%s", ParkPieceTable[row].mName);
}

int32_t EditorHud::CurrentModelId() const { return ParkPieceTable[mRow].mId[mTheme]; }

// ---- Hint box ---------------------------------------------------------------

void EditorHud::ShowHint(int32_t kind, const char* text) {
  if (kind < 0 || kind > EDITOR_HINT_FULL) {
    HideHint();
    return;
  }
  // A null text gives "[]" and the box still shows.
  if (kind == EDITOR_HINT_EDIT) std::snprintf(mHintName, sizeof mHintName, "[%s]", text ? text : "");
  else mHintName[0] = 0;
  // Must be tested before mHintKind is overwritten. A box already showing keeps its place and
  // slides on from there.
  if (mHintKind == EDITOR_HINT_NONE) mHintX = 512;  // a new box slides in from the right
  mHintKind = kind;
  // HintWidth reads the kind and name just stored. A text 100 wide makes a box of 112 and a target
  // of 200, centred on 256.
  mHintTarget = 256 - HintWidth() / 2;
}

// The box vanishes at once, with no slide out.
void EditorHud::HideHint() {
  mHintKind = EDITOR_HINT_NONE;
  mHintX = mHintTarget = 512;
}

int32_t EditorHud::HintWidth() const {
  if (mHintKind == EDITOR_HINT_NONE) return 0;
  int32_t w = mLineFont->GetStringWidth(UiTextTable[kHintRows[mHintKind]]);
  if (mHintName[0]) {
    const int32_t n = mLineFont->GetStringWidth(mHintName);
    if (n > w) w = n;
  }
  return w + 2 * kHintPad;
}

// ---- Memory ---------------------------------------------------------------

void EditorHud::SetMaxAvailableMemory(int32_t theme, int32_t size) {
  Debug_Printf("In SetMaxAvailableMemory()\n\n");
  if (!InRange(theme, size)) {
    ZV_ASSERT(0, "bad theme %d or size %d", theme, size);
    theme = 0;
    size = 1;
  }
  // Kept apart from mTheme and mGridSize; FreeBytes takes its reserve from these two.
  mMemTheme = theme;
  mMemSize = size;
  mFaceBudget = Editor_FaceBudget(theme, size);
  mByteLimit = Editor_ByteLimit(size);
}

int32_t EditorHud::FreeBytes() const {
  return Editor_FreeByteMeasure(int32_t(Mem_GetFreeBytes(1)), mMemTheme, mMemSize);
}

// Update does not call this, so the stored answer, which also drives the meter's blinking, is as
// old as the last call here or to SetParkFull.
bool EditorHud::CheckParkFull() {
  mParkFull = FreeBytes() <= 0 || GenObjs_FreeFaces() <= 0 || LevelGen_RemainingBudget() <= 0;
  return mParkFull;
}

int32_t EditorHud::MeterSteps() const {
  return Editor_MeterSteps(mByteLimit, FreeBytes(), GenObjs_FreeFaces(), mFaceBudget, LevelGen_RemainingBudget());
}

// ---- Per frame ------------------------------------------------------------

void EditorHud::Update() {
  mElements->Update();
  if (mHintKind != EDITOR_HINT_NONE) {
    const int32_t d = mHintTarget - mHintX;
    // Covers half the remaining distance each frame: from 512 to a target of 200 it passes 356,
    // 278 and 239. Halving a distance of 1 gives 0, so the last step snaps to the target.
    mHintX = d > -2 && d < 2 ? mHintTarget : mHintX + d / 2;
  }
  mBlink = (mBlink + 1) % 12;
}

void EditorHud::Draw() {
  // Within one table entry the later packet lies behind: text first, then
  // what stands behind it.
  if (mLayout == EDITOR_LAYOUT_BUILD && mFont) {
    // The lines and the hint share mLineFont, so justification is set before each block and put
    // back to left for the hint text.
    mLineFont->mHJustify = FONT_JUSTIFY_LEFT;
    for (int32_t i = 0; i < 2; i++) mLineFont->Print(mSetLineX, mLineY[i], mSetLines[i], 0);
    mLineFont->mHJustify = FONT_JUSTIFY_RIGHT;
    for (int32_t i = 0; i < 2; i++) mLineFont->Print(mPieceLineX, mLineY[i], mPieceLines[i], 0);
    mLineFont->mHJustify = FONT_JUSTIFY_LEFT;
    mArrow->Draw(mSetLineX - 12, (mLineY[0] + mLineY[1]) / 2 + 4, 0);
    mArrowMirror->Draw(mPieceLineX + 12, (mLineY[0] + mLineY[1]) / 2 + 4, 2048);
  }
  mElements->Draw(0, 0);

  if (mHintKind != EDITOR_HINT_NONE && mFont) {
    const int32_t w = HintWidth();
    const int32_t lines = mHintName[0] ? 2 : 1;
    mLineFont->Print(mHintX + kHintPad, EDITOR_HINT_Y + kHintPad / 2, UiTextTable[kHintRows[mHintKind]], 0);
    if (mHintName[0]) mLineFont->Print(mHintX + kHintPad, EDITOR_HINT_Y + kHintPad / 2 + kHintLine, mHintName, 0);
    Image_DrawTransparentRect(mHintX, EDITOR_HINT_Y, w, lines * kHintLine + kHintPad, 80, 80, 80);
  }

  // The meter: "100%" left of the bar, "0%" right of it; the filled part
  // grows from the right end towards "100%".
  if (mLayout == EDITOR_LAYOUT_BUILD || mLayout == EDITOR_LAYOUT_ADJUST) {
    const int32_t shown = MeterSteps();
    const int32_t left = EDITOR_METER_RIGHT - EDITOR_METER_STEPS;
    if (mFont) {
      mLineFont->mHJustify = FONT_JUSTIFY_RIGHT;
      mLineFont->Print(54, EDITOR_METER_Y - 2, "100%", 0);
      mLineFont->mHJustify = FONT_JUSTIFY_LEFT;
      mLineFont->Print(215 + 2, EDITOR_METER_Y - 2, "0%", 0);
    }
    if (shown > 0) {
      int32_t r = 0, g = 192, b = 0;
      // Green below 119 steps, yellow from 119, red from 143, roughly 75 and 90 percent of 159.
      // Only the red bar blinks, and only while the park is marked full.
      if (shown >= 143) r = 192, g = 0;
      else if (shown >= 119) r = 192, g = 192;
      if (shown >= 143 && MeterDark()) r = 48, g = 0;
      Image_DrawRect(EDITOR_METER_RIGHT - shown, EDITOR_METER_Y, shown, EDITOR_METER_HEIGHT, r, g, b);
    }
    // The black rest starts at 55 and meets the filled part: at 119 steps it is 40 wide and the
    // fill runs from 95 to 214.
    if (shown < EDITOR_METER_STEPS)
      Image_DrawRect(left, EDITOR_METER_Y, EDITOR_METER_STEPS - shown, EDITOR_METER_HEIGHT, 0, 0, 0);
  }
}
