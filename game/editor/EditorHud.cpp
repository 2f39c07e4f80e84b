#include "game/editor/EditorHud.h"

#include <cstdio>
#include <cstring>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/GenObjs.h"
#include "game/editor/LevelGen.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/frontend/font.h"
#include "pc/debug.h"

namespace {
constexpr const char* HUD_FONT = "q7park1.fnt";
constexpr const char* HINT_TEXTS[5] = {"select first piece to start gap from", "select second piece to end gap on",
                                       "piece already part of another gap", "press ENTER to edit:", "park is full"};
constexpr int32_t BYTE_LIMITS[5] = {274576, 223570, 176960, 222552, 247948};
constexpr int32_t COSTS[4][5] = {
    {256, 432, 585, 423, 420}, {256, 432, 585, 423, 420}, {312, 464, 605, 457, 500}, {300, 484, 637, 464, 434}};
constexpr int32_t RESERVES[4][5] = {{11644, 13332, 12376, 12872, 10888},
                                    {11392, 13080, 12124, 12620, 10636},
                                    {1228, 3984, 2840, 2736, 0},
                                    {0, 0, 0, 0, 2340}};

int32_t ClampTheme(int32_t t) { return t < 0 || t >= PARK_THEMES ? 0 : t; }
int32_t ClampSize(int32_t s) { return s < 0 || s >= PARK_GRID_SIZES ? 1 : s; }

int32_t RowOfId(int32_t id, int32_t column) {
  for (int32_t r = 0; r < PARK_PIECE_ROWS; r++)
    if (ParkPieceTable[r].mId[column] == id) return r;
  return -1;
}
}  // namespace

int32_t EditorHud_FreeByteMeasure(int32_t theme, int32_t size, int32_t freeBytes) {
  const int32_t left = freeBytes - RESERVES[ClampTheme(theme)][ClampSize(size)] - 25400;
  if (left >= 0) return left;
  return left >= -5399 ? 0 : left;
}

EditorHud::EditorHud() {
  mFont = Font_Get(HUD_FONT);
  if (mFont == nullptr) {
    mFont = Font_Load(HUD_FONT);
    mLoadedFont = mFont != nullptr;
  }
  if (mFont == nullptr) mFont = Font_Get("ingame1.fnt");
}

EditorHud::~EditorHud() {
  if (mLoadedFont) Font_Unload(HUD_FONT);
}

void EditorHud::SetLayout(int32_t layout) { mLayout = layout; }

void EditorHud::SetGrid(int32_t theme, int32_t size) {
  mTheme = ClampTheme(theme);
  mSize = ClampSize(size);
}

void EditorHud::SetSet(int32_t set) {
  set %= EDITOR_HUD_SETS;
  if (set < 0) set += EDITOR_HUD_SETS;
  mSet = set;
  const ParkPieceCategory& cat = ParkPieceCategories[set];
  mFirstRow = RowOfId(cat.mFirstId, mTheme);
  if (mFirstRow < 0) mFirstRow = 0;
  int32_t end = PARK_PIECE_ROWS;
  if (set + 1 < EDITOR_HUD_SETS) {
    const int32_t next = RowOfId(ParkPieceCategories[set + 1].mFirstId, mTheme);
    if (next > mFirstRow) end = next;
  }
  mRowCount = end - mFirstRow;
  if (mRowCount < 1) mRowCount = 1;
  std::snprintf(mSetLine[0], sizeof mSetLine[0], "Set %d of %d:", int(set + 1), int(EDITOR_HUD_SETS));
  std::snprintf(mSetLine[1], sizeof mSetLine[1], "%s", cat.mName);
  int32_t row = RowOfId(cat.mLastUsedId, mTheme);
  if (row < mFirstRow || row >= mFirstRow + mRowCount) {
    ZV_ASSERT(0, "last used piece %d not in PieceMap array", int(cat.mLastUsedId));
    row = mFirstRow;
  }
  SetPiece(row);
}

namespace {
bool Usable(int32_t row, int32_t size) {
  return !(size == 4 && (ParkPieceTable[row].mFlags & PIECE_LARGE_POOL));
}
}  // namespace

void EditorHud::SetPiece(int32_t row) {
  if (row < mFirstRow || row >= mFirstRow + mRowCount || !Usable(row, mSize)) {
    if (row >= 0 && row < PARK_PIECE_ROWS && !Usable(row, mSize)) ZV_ASSERT(0, "first piece in category not usable");
    row = mFirstRow;
  }
  mRow = row;
  ParkPieceCategories[mSet].mLastUsedId = ParkPieceTable[row].mId[mTheme];
  std::snprintf(mPieceLine[0], sizeof mPieceLine[0], "Piece %d of %d:", int(row - mFirstRow + 1), int(mRowCount));
  std::snprintf(mPieceLine[1], sizeof mPieceLine[1], "%s", ParkPieceTable[row].mName);
}

void EditorHud::StepPiece(int32_t delta) {
  int32_t at = mRow - mFirstRow;
  for (int32_t tries = 0; tries < mRowCount; tries++) {
    at = (at + delta) % mRowCount;
    if (at < 0) at += mRowCount;
    if (Usable(mFirstRow + at, mSize)) break;
  }
  SetPiece(mFirstRow + at);
}

int32_t EditorHud::PieceId() const { return ParkPieceTable[mRow].mId[mTheme]; }

void EditorHud::ShowHint(int32_t kind, const char* text) {
  if (kind < 0 || kind > HINT_PARK_FULL) {
    mHintShown = 0;
    return;
  }
  if (!mHintShown) mHintY = 240;
  mHintShown = 1;
  mHintKind = kind;
  std::snprintf(mHintName, sizeof mHintName, "[%s]", text ? text : "");
}

void EditorHud::SetMaxAvailableMemory(int32_t theme, int32_t size) {
  Debug_Printf("In SetMaxAvailableMemory()\n\n");
  theme = ClampTheme(theme);
  size = ClampSize(size);
  mFaceBudget = 4000 - COSTS[theme][size];
  mByteLimit = BYTE_LIMITS[size];
}

namespace {
int32_t RemainingBudget(int32_t budget) { return budget - (4000 - LevelGen_RemainingBudget()); }
int32_t FreeBytes(int32_t theme, int32_t size) {
  return EditorHud_FreeByteMeasure(theme, size, int32_t(Mem_GetFreeBytes(1)));
}
}  // namespace

bool EditorHud::IsParkFull() const {
  return FreeBytes(mTheme, mSize) <= 0 || GenObjs_FreeFaces() <= 0 || RemainingBudget(mFaceBudget) <= 0;
}

int32_t EditorHud::MeterSteps() const {
  const int32_t freeBytes = FreeBytes(mTheme, mSize);
  const int32_t bytes = mByteLimit > 0 ? int32_t(159ll * (mByteLimit - freeBytes) / mByteLimit) : 0;
  const int32_t faces = 159 * (2240 - GenObjs_FreeFaces()) / 2240;
  const int32_t budget = mFaceBudget > 0 ? 159 * (mFaceBudget - RemainingBudget(mFaceBudget)) / mFaceBudget : 0;
  int32_t m = bytes > faces ? bytes : faces;
  if (budget > m) m = budget;
  if (m < 0) m = 0;
  if (m > 159) m = 159;
  if (m >= 157 && m <= 158) m = 156;
  return m;
}

void EditorHud::Update() {
  mHintY += (mHintTarget - mHintY) / 2;
  mBlink = (mBlink + 1) % 12;
}

void EditorHud::Draw() {
  if (mFont) {
    if (mLayout == 1) {
      mFont->Print(30, 18, mSetLine[0], 0);
      mFont->Print(30, 32, mSetLine[1], 0);
      mFont->Print(287, 18, mPieceLine[0], 0);
      mFont->Print(287, 32, mPieceLine[1], 0);
    } else if (mLayout == 2) {
      mFont->Print(44, 42, "F1/F3: switch to other side", 0);
    }
    if (mHintShown) {
      const char* text = HINT_TEXTS[mHintKind];
      const int32_t w = mFont->GetStringWidth(text);
      mFont->Print(256 - w / 2, mHintY, text, 0);
      if (mHintKind == HINT_EDIT_GAP) {
        const int32_t w2 = mFont->GetStringWidth(mHintName);
        mFont->Print(256 - w2 / 2, mHintY + 14, mHintName, 0);
      }
      Image_DrawTransparentRect(256 - w / 2 - 6, mHintY - 4, w + 12, mHintKind == HINT_EDIT_GAP ? 32 : 18, 80, 80,
                                80);
    }
    mFont->Print(54, 212, "100%", 0);
    mFont->Print(215, 212, "0%", 0);
  }
  // The meter: filled from its right end, black for the rest.
  const int32_t steps = MeterSteps();
  const bool full = IsParkFull();
  int32_t r = 0, g = 192, b = 0;
  if (steps >= 143) r = 192, g = 0;
  else if (steps >= 119) r = 192, g = 192;
  if (full && mBlink < 3) r = 64, g = 0;
  Image_DrawRect(214 - steps, 216, steps, 6, r, g, b);
  Image_DrawRect(55, 216, 159 - steps, 6, 0, 0, 0);
}
