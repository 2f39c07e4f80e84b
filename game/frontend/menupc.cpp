/*
 * Lets a pointer work menus that were written for a pad, by turning taps into injected button
 * presses. MenuPc_ShowMousePos stores position, press and tap in the shared Stylus record; the
 * CheckStylusHit methods of prompts, items and menus then compare it with their own areas and
 * inject their button code. A report of the pointer therefore has to come before the hit tests of
 * a frame. Prompts mark the pointer as claimed so that a menu does not also change its highlight.
 * The rest maps prompt bitmap names, lists saved parks and edits a typed name in a menu row.
 */
#include "game/frontend/menupc.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/frontend/front.h"
#include "game/frontend/message.h"
#include "game/frontend/screentools.h"
#include "game/frontend/uitext.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/pcinput.h"
#include "pc/wingl.h"

// Tap and move flags hold until the next call of MenuPc_ShowMousePos, so each hit test between two
// reports sees the same tap.
StylusState Stylus = {};
uint8_t StylusLayerActive = 0;
// Owned here: MENUPC_Close deletes both.
CClass* StylusPromptSprites[2] = {nullptr, nullptr};

namespace {

// Two directions in one code: 0x8000 + 0x2000 here and 0x1000 + 0x4000 for up and down. Such a
// code says that a prompt stands for a pair, and PromptScreenElement picks one of the two from
// where the tap fell.
constexpr uint32_t kLeftRight = 0xA000;
constexpr uint32_t kUpDown = 0x5000;
constexpr uint32_t kBothFaces = 0xA0;
constexpr uint16_t kPadLeft = 0x8000, kPadRight = 0x2000, kPadUp = 0x1000, kPadDown = 0x4000;

// Both edges count as inside: left 5 with width 10 takes x from 5 to 15.
bool InRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return Stylus.mX >= left && Stylus.mX <= left + width && Stylus.mY >= top && Stylus.mY <= top + height;
}

// `rows` high: the far edge is outside.
bool InRows(int32_t left, int32_t top, int32_t width, int32_t rows) {
  // With top 100 and 15 rows this takes y from 100 to 114, so two elements stacked directly on
  // each other do not both answer. Horizontally both edges are inside.
  return Stylus.mX >= left && Stylus.mX <= left + width && Stylus.mY >= top && Stylus.mY < top + rows;
}

void Inject(uint32_t mask) { Input_InjectPadButton(static_cast<uint16_t>(mask)); }

// A missing arrow is placed far off the screen. Callers that add 20 to it get -980, which puts
// every pointer on the screen to the right of that limit.
int32_t ArrowX(const SlicedImage2* arrow) { return arrow ? arrow->mLastLeft : -1000; }

bool NearArrow(const SlicedImage2* arrow) {
  return arrow && Stylus.mX >= ArrowX(arrow) - 10 && Stylus.mX <= ArrowX(arrow) + 10;
}

}  // namespace

// ---- The stylus state ----

void MenuPc_ShowMousePos(int32_t x, int32_t y, int32_t down) {
  // Window pixels to the 512 x 240 virtual screen.
  const uint32_t w = ScreenWidth, h = ScreenHeight;
  // In a window 1024 wide, x 300 becomes 150. A window without a size yet gives 0 instead of
  // dividing by zero.
  const int32_t vx = w ? static_cast<int32_t>(uint32_t(x) * 512u / w) : 0;
  const int32_t vy = h ? static_cast<int32_t>(uint32_t(y) * 240u / h) : 0;
  const uint32_t held = down ? 1u : 0u;
  // An unchanged report ends the tap and the move, so one release counts for one report. Hit and
  // claim marks are kept while the pointer rests.
  if (vx == Stylus.mX && vy == Stylus.mY && held == Stylus.mDown) {
    Stylus.mTap = 0;
    Stylus.mMoved = 0;
    return;
  }
  Stylus.mMoved = 1;
  Stylus.mHit = 0;
  Stylus.mHoldClaimed = 0;
  // A tap is the release: down before, up now. It must be worked out before mDown is overwritten
  // below. A release also counts as a move, and BasicMenu and GridMenu depend on that, as they
  // skip their items when nothing moved.
  Stylus.mTap = (Stylus.mDown && !held) ? 1 : 0;
  Debug_Printf("Mouse Pos: %d,%d\n", Stylus.mX, Stylus.mY);
  Stylus.mX = vx;
  Stylus.mY = vy;
  Stylus.mDown = held;
}

// Position, press and tap are left alone; this just turns on hover highlighting and the layer.
void MenuPc_ResetStylus() {
  Stylus.mHoverMode = 1;
  StylusLayerActive = 1;
  Stylus.mMainMenuFlag = 0;
}

void MENUPC_Close() {
  Debug_Printf("MENUPC_Close()\n");
  for (CClass*& sprite : StylusPromptSprites) {
    delete sprite;
    // Cleared so that a second close deletes nothing.
    sprite = nullptr;
  }
  StylusLayerActive = 0;
}

void MenuPc_Pause(int32_t flag) {
  if (flag) {
    Debug_Printf("------PAUSE-------\n");
    MenuPc_ResetStylus();
  }
  // Resuming switches the layer off but leaves the hover mode that the pause set.
  StylusLayerActive = flag ? 1 : 0;
}

void MenuPc_Nothing() {}

// ---- The prompt table ----

const PromptBitmapRow PromptBitmapTable[] = {
    {0x40, "q7prmpt1.bmp", "QevAccept.bmp"},
    {0x10, "q7prmpt2.bmp", "QevBack.bmp"},
    {0x20, "q7prmpt0.bmp", "Pad6Key.bmp"},
    {0x80, "q7prmpt3.bmp", "Pad4Key.bmp"},
    {0xA000, "q7prmpt4", "QevselectA.bmp"},
    {0x5000, "q7prmpt5", "QevselectB.bmp"},
    {0x20, "xxxx", "QevSetTrucks.bmp"},
    {0x20, "xxxx", "QevSetDecks.bmp"},
    {0x80, "xxxx", "QevView.bmp"},
    {0x20, "xxxx", "QevPiece.bmp"},
    {0x40, "xxxx", "QevPlace.bmp"},
    {0x10, "xxxx", "QevErase.bmp"},
    {0x20, "xxxx", "QevGoals.bmp"},
    {0x40, "xxxx", "QevEnter.bmp"},
    {0x40, "xxxx", "QevPlay.bmp"},
    {0, "xxxx", "QevMenu.bmp"},
    {0, "xxxx", "QevNext.bmp"},
    {0, "xxxx", "QevLoad.bmp"},
    {0x5000, "xxxx", "QevSponsor.bmp"},
    {0xA0, "xxxx", "QevRotate.bmp"},
    {0xA000, "xxxx", "Qevchange.bmp"},
    {0, nullptr, nullptr},
};

const char* MenuPc_MapPromptBitmap(const char* name) {
  if (!name) return name;
  // A name that is not in the table comes back unchanged. The search does not stop at a match, so
  // for a console name listed more than once the last row counts.
  const char* mapped = name;
  for (const PromptBitmapRow* row = PromptBitmapTable; row->consoleName; ++row)
    if (StrCmpNoCase(row->consoleName, name) == 0) mapped = row->handheldName;
  return mapped;
}

// The opposite search, by handheld name, stops at the first match: "QevPlay.bmp" finds the row
// with 0x40. The result points into the table, so it is not to be freed.
const PromptBitmapRow* MenuPc_FindPromptRow(const char* handheldName) {
  if (!handheldName) return nullptr;
  for (const PromptBitmapRow* row = PromptBitmapTable; row->consoleName; ++row)
    if (StrCmpNoCase(row->handheldName, handheldName) == 0) return row;
  return nullptr;
}

const char* MenuPc_EmptyText(const char*) { return ""; }

// ---- Helpers ----

void MenuPc_DotsToSpaces(char* text) {
  if (!text) return;
  for (char* c = text; *c; ++c)
    if (*c == '.') *c = ' ';
}

int32_t MenuPc_StylusDistance(int32_t centreX, int32_t centreY, int32_t radius) {
  const double dx = double(Stylus.mX) - centreX, dy = double(Stylus.mY) - centreY;
  // Answers whether the stylus is inside the circle, not how far away it is. The rim is outside:
  // offsets 3 and 4 make 5, which gives 0 for radius 5 and 1 for radius 6.
  return std::sqrt(dx * dx + dy * dy) < double(radius) ? 1 : 0;
}

void MenuPc_SetSpriteColour(SpriteScreenElement* element, uint8_t r, uint8_t g, uint8_t b) {
  if (!element || !element->mSprite) return;
  element->mSprite->mModulate = 1;
  element->mSprite->mRed = r;
  element->mSprite->mGreen = g;
  element->mSprite->mBlue = b;
}

void MenuPc_ShowContinuePrompt() {
  Mess_SetJustify(0);
  Mess_SetScale(192);
  Mess_SetColour(150, 100, 25);
  Mess_DrawString(256, 222, UiTextTable[UITEXT_CONTINUE_PROMPT], 0);
}

// ---- Screen elements ----

int32_t ScreenElement::CheckStylusHit() {
  const int32_t width = GetWidth();
  if (width < 1) return 0;
  if (!InRows(mCurrentX, mCurrentY, width, 13)) return 0;
  // The two pair codes are held back because they stand for two directions at once;
  // PromptScreenElement resolves them by position.
  if (Stylus.mTap && mStylusCode != 0 && mStylusCode != kUpDown && mStylusCode != kLeftRight) Inject(mStylusCode);
  return 1;
}

int32_t TextScreenElement::CheckStylusHit() {
  const int32_t width = GetWidth();
  if (width < 1) return 0;
  // The current position is the font's anchor, so it is moved to the top left corner first.
  // Centred text 80 wide at x 256 is tested from 216, and bottom or baseline text from 14 lines
  // higher.
  int32_t left = mCurrentX, top = mCurrentY;
  if (mFont) {
    if (mFont->mHJustify == FONT_JUSTIFY_RIGHT) left -= width;
    else if (mFont->mHJustify == FONT_JUSTIFY_CENTRE) left -= width / 2;
    if (mFont->mVJustify == FONT_VJUSTIFY_CENTRE) top -= 7;
    else if (mFont->mVJustify == FONT_VJUSTIFY_BOTTOM || mFont->mVJustify == FONT_VJUSTIFY_BASELINE) top -= 14;
  }
  if (!InRows(left, top, width, 15)) return 0;
  if (Stylus.mTap && mStylusCode != 0) Inject(mStylusCode);
  return 1;
}

int32_t SpriteScreenElement::CheckStylusHit() {
  if (!mSprite || !mSprite->CheckStylusHit()) return 0;
  if (Stylus.mTap && mStylusCode != 0) Inject(mStylusCode);
  return 1;
}

int32_t PromptScreenElement::CheckStylusHit() {
  // Called for the press it may inject; its answer is not used. Whether the prompt is hit depends
  // on its text and sprite.
  ScreenElement::CheckStylusHit();
  // Both parts are tested before the results are combined, so each gets to react to the tap.
  const bool textHit = mTextElement && mTextElement->CheckStylusHit();
  const bool spriteHit = mSpriteElement && mSpriteElement->CheckStylusHit();
  if (!textHit && !spriteHit) {
    // The sprite's brightness shows the state: 154 at rest, 255 under the pointer, 192 while
    // pressed.
    MenuPc_SetSpriteColour(mSpriteElement, 154, 154, 154);
    return 0;
  }
  Stylus.mHit = 1;
  // Keeps BasicMenu from moving its highlight to a row behind the prompt. It lasts until the
  // pointer next changes.
  Stylus.mHoldClaimed = 1;
  MenuPc_SetSpriteColour(mSpriteElement, 255, 255, 255);
  const int32_t ex = mTargetX, ey = mTargetY, x = Stylus.mX, y = Stylus.mY;
  // Measured from the target position, not the current one, so the halves do not move with a
  // gliding prompt. With a target x of 234 the left half is 234 to 284 and the right 284 to 334;
  // at 284 both match and left wins, being tested first.
  const bool rowOfHalves = y >= ey - 20 && y <= ey + 20;
  const bool leftHalf = rowOfHalves && x >= ex && x <= ex + 50;
  const bool rightHalf = rowOfHalves && x >= ex + 50 && x <= ex + 100;
  switch (mStylusCode) {
    case kLeftRight:
      if (Stylus.mTap) {
        if (leftHalf) Inject(kPadLeft);
        else if (rightHalf) Inject(kPadRight);
      }
      break;
    case kUpDown: {
      uint16_t direction = 0;
      // Two areas count: a narrow column reaching 15 above and below the target, then a wider
      // strip reaching 8. Ten above the target, x offset 50 gives up, while offset 20 gives
      // nothing. On the target line itself up wins, as it is tested first.
      if (y >= ey - 15 && y <= ey && x >= ex + 40 && x <= ex + 64) direction = kPadUp;
      else if (y >= ey && y <= ey + 15 && x >= ex + 40 && x <= ex + 64) direction = kPadDown;
      else if (y >= ey - 8 && y <= ey && x >= ex + 15 && x <= ex + 87) direction = kPadUp;
      else if (y >= ey && y <= ey + 8 && x >= ex + 15 && x <= ex + 87) direction = kPadDown;
      if (direction == 0) {
        // Between the two areas the prompt counts as missed, so the claim made above is taken back
        // and a menu may react.
        Stylus.mHit = 0;
        Stylus.mHoldClaimed = 0;
        MenuPc_SetSpriteColour(mSpriteElement, 154, 154, 154);
        return 0;
      }
      if (Stylus.mTap) Inject(direction);
      break;
    }
    case kBothFaces:
      // Acts while the button is down rather than on release, so holding the pointer injects again
      // on each call.
      if (Stylus.mDown) {
        if (leftHalf) Inject(0x80);
        else if (rightHalf) Inject(0x20);
      }
      break;
    default:
      if (Stylus.mTap) Inject(mStylusCode);
      break;
  }
  // Nothing else replaces the prompt's press before the next two reads.
  if (Stylus.mTap) InjectBlockCounter = 2;
  if (Stylus.mDown) MenuPc_SetSpriteColour(mSpriteElement, 192, 192, 192);
  return 1;
}

int32_t InitialsScreenElement::CheckStylusHit() { return 0; }

// ---- Menu items ----

int32_t MenuItem::CheckStylusHit() {
  if (!InRect(mX, mY, mWidth, mHeight)) return 0;
  // Recorded even when the item cannot be selected; only the injection asks for mSelectable.
  Stylus.mItemId = mId;
  if (Stylus.mTap && mStylusCode != 0 && mSelectable) Inject(mStylusCode);
  return 1;
}

int32_t TextMenuItem::CheckStylusHit() { return MenuItem::CheckStylusHit(); }

int32_t SelectMenuItem::CheckStylusHit() {
  if (!MenuItem::CheckStylusHit()) return 0;
  // Comes after the base test has injected the item's own code, so right is the last press a tap
  // injects here.
  if (Stylus.mTap) Inject(kPadRight);
  return 1;
}

int32_t ColumnTextMenuItem::CheckStylusHit() {
  // Tests the full screen width first. The row and column under the pointer are recorded even when
  // the pointer is then found to be too far right for a hit.
  if (!InRect(mX, mY, 512, mHeight)) return 0;
  Stylus.mItemId = mId;
  // Takes the first column whose right neighbour starts at or beyond the pointer, or else the
  // last. With mX 20 and offsets 0, 100 and 200, x 90 gives column 0 because 120 is not yet
  // passed, x 150 gives 1 and x 250 gives 2.
  int32_t column = mColumnCount - 1;
  for (int32_t i = 0; i < mColumnCount - 1; ++i) {
    if (mX + mColumns[i + 1].xOffset >= Stylus.mX) {
      column = i;
      break;
    }
  }
  Stylus.mColumn = column;
  int32_t widest = 0;
  for (int32_t i = 0; i < mColumnCount; ++i)
    if (mColumns[i].xOffset > widest) widest = mColumns[i].xOffset;
  // The hit area ends 20 past the start of the rightmost column, whatever the length of its text:
  // x 240 in the same example.
  const bool hit = Stylus.mX <= mX + widest + 20;
  // Arrows come before the row's own code and do not depend on the hit above, since an arrow may
  // lie right of that limit. They answer only on the highlighted row.
  if (mHighlighted && Stylus.mTap && NearArrow(mLeftArrow)) {
    Inject(kPadLeft);
  } else if (mHighlighted && Stylus.mTap && NearArrow(mRightArrow)) {
    Inject(kPadRight);
  } else if (hit && Stylus.mTap && mStylusCode != 0 && InjectedPadButton == 0) {
    // Reached only when no press is waiting, so the row does not replace one that a prompt or
    // another item has injected.
    Inject(mStylusCode);
  }
  return hit ? 1 : 0;
}

int32_t StatsMenuItem::CheckStylusHit() {
  if (!InRect(mX, mY, 512, mHeight)) return 0;
  // The area ends 20 past the right arrow. A row without that arrow is not hit at all, as the
  // limit is then -980.
  if (Stylus.mX > ArrowX(mRightArrow) + 20) return 0;
  Stylus.mItemId = TextMenuItem::mId;
  if (Stylus.mTap) {
    if (NearArrow(mLeftArrow)) Inject(kPadLeft);
    else if (NearArrow(mRightArrow)) Inject(kPadRight);
    else if (TextMenuItem::mStylusCode != 0) Inject(TextMenuItem::mStylusCode);
  }
  return 1;
}

int32_t ColorMenuItem::CheckStylusHit() {
  if (!mHighlighted || !InRect(mX, mY, 512, mHeight)) return 0;
  if (Stylus.mX > ArrowX(mRightArrow) + 20) return 0;
  Stylus.mItemId = mId;
  if (Stylus.mTap) {
    // Only the left arrow steps back; a tap elsewhere in the row steps forward.
    if (NearArrow(mLeftArrow)) Inject(kPadLeft);
    else Inject(kPadRight);
  }
  return 1;
}

int32_t LightBar::CheckStylusHit() { return 0; }

// ---- Menus ----

int32_t BasicMenu::CheckStylusHit() {
  if (!InRect(mX, mY, mW, mH)) return 0;
  // A resting pointer still counts as over the menu, but leaves the highlight to the pad. Taps get
  // past this because a release is reported as a move.
  if (!Stylus.mMoved) return 1;
  for (int32_t i = 0; i < mCount; ++i) {
    MenuItem* item = mItems[i];
    if (!item || !item->mSelectable || !item->CheckStylusHit()) continue;
    // Without hover mode the pointer must be pressed to move the highlight.
    if (!Stylus.mHoldClaimed && (Stylus.mHoverMode || Stylus.mDown)) HighlightId(item->mId);
  }
  return 1;
}

int32_t GridMenu::CheckStylusHit() {
  if (!Stylus.mMoved) return 0;
  for (int32_t i = 0; i < mColumns * mRows; ++i) {
    MenuItem* cell = mCells[i];
    if (!cell || !cell->mSelectable || !cell->CheckStylusHit()) continue;
    if (!(Stylus.mHoverMode || Stylus.mDown)) continue;
    // Cells are stored row by row: with 3 columns, cell 7 is column 1 of row 2.
    mHighlightColumn = i % mColumns;
    mHighlightRow = i / mColumns;
    // Set after the cell's own test, so a cell that had no code answers a tap only after the
    // pointer has highlighted it.
    cell->mStylusCode = 0x40;
  }
  return 0;
}

// ---- The saved park list ----

void GetWinSavedList(WinSavedList* list, int32_t* ids, int32_t maximum) {
  if (!list || !ids) return;
  if (maximum > 64) maximum = 64;
  // Returns before anything is written, so the list and the ids keep what they held.
  if (maximum < 1) return;
  char folder[PC_FOLDER_SIZE] = {};
  Win_GetExeFolder(folder, sizeof folder);
  char pattern[PC_PATH_SIZE + 8];
  std::snprintf(pattern, sizeof pattern, "%s\\*.prk", folder);
  // One zeroed block serves all the names and belongs to the list until WinSavedList_Free. Calling
  // this again without that would lose the earlier block.
  list->buffer = static_cast<char*>(Mem_Alloc(uint32_t(maximum) * PC_LIST_NAME_SIZE, 1, 1));
  std::memset(list->buffer, 0, size_t(maximum) * PC_LIST_NAME_SIZE);
  for (char*& name : list->names) name = nullptr;
  const int32_t count = Win_ListFiles(pattern, list->names, maximum, list->buffer, 0);
  Debug_Printf("GetWinSavedList %d parks\n", count);
  // One less than the count is used: a count of 3 gives two parks, and 1 or 0 gives none.
  const int32_t names = count - 1;
  for (int32_t i = 0; i < maximum; ++i) {
    char* shown = list->shown[i];
    shown[0] = '\0';
    if (i < names && list->names[i]) {
      std::snprintf(shown, sizeof list->shown[i], "%s", list->names[i]);
      // Cuts at the first dot, so "a.b.prk" is shown as "a". The full name stays in list->names
      // for opening the file.
      if (char* dot = std::strchr(shown, '.')) *dot = '\0';
      ids[i] = i;
    } else {
      ids[i] = -1;
    }
  }
  if (names <= 0) {
    std::snprintf(list->shown[0], sizeof list->shown[0], "%s", UiTextTable[UITEXT_NO_SAVED_PARKS]);
    // 1000 marks the message row. It cannot be mistaken for a park, whose ids stay below 64, or
    // for an empty row, which has -1.
    ids[0] = 1000;
  }
}

void WinSavedList_Free(WinSavedList* list) {
  if (!list) return;
  Mem_Free(list->buffer);
  list->buffer = nullptr;
  // The names go with the buffer they were listed into; the shown texts are copies and stay
  // readable.
  for (char*& name : list->names) name = nullptr;
}

// ---- The edit row ----

EditTextMenuItem::EditTextMenuItem(int32_t id, const char* text, TextMenuProperties* properties, int32_t columns)
    : ColumnTextMenuItem(id, text, properties, columns, nullptr, nullptr) {}

void EditTextMenuItem::SetBuffer(char* buffer, size_t size) {
  // Buffer and size are set together or not at all, so a null buffer or a size of 0 turns editing
  // off in Update.
  mBuffer = size ? buffer : nullptr;
  mBufferSize = buffer ? size : 0;
}

void EditTextMenuItem::Update() {
  if (!mBuffer || mBufferSize == 0) return;
  if (mMaxLength > 30) mMaxLength = 30;
  if (mMaxLength < 0) mMaxLength = 0;
  // The buffer holds its terminator; the text never runs past it.
  size_t limit = static_cast<size_t>(mMaxLength);
  // One byte is kept for the terminator: a buffer of 16 with a maximum of 30 takes 15 characters.
  // A size of 0 has returned above, so the subtraction cannot wrap.
  if (limit > mBufferSize - 1) limit = mBufferSize - 1;
  size_t length = strnlen(mBuffer, mBufferSize);
  if (length > limit) length = limit;
  // Text that is already too long is cut in the caller's buffer, even when the row is not
  // highlighted.
  mBuffer[length] = '\0';
  if (mHighlighted) {
    const int32_t key = Input_FirstKeyDown();
    // Acts when the key changes, so a held key types one character.
    if (key != 0 && key != mLastKey) {
      const char c = static_cast<char>(Input_KeyToChar(key));
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      const bool digit = c >= '0' && c <= '9';
      if (c == 8 || key == 203) {
        if (length > 0) mBuffer[--length] = '\0';
      } else if (letter || digit || c == '.' || c == ' ') {
        bool take = true;
        if (mNoSpaces && c == ' ') take = false;
        // Also refuses the space, which is neither a digit nor a point.
        if (mDigitsAndPoints && !digit && c != '.') take = false;
        if (take && length < limit) {
          mBuffer[length++] = c;
          mBuffer[length] = '\0';
        }
      }
    }
    // Stored even when no key is down. That zero is what allows the same letter to be typed twice
    // in a row.
    mLastKey = key;
  }
  // The cursor shows for 16 of every 32 ticks, and is hidden while key 200 or 208 is down.
  const bool cursor = TickCounters.total.load(std::memory_order_relaxed) % 32 < 16 && !Input_IsKeyDown(200) &&
                      !Input_IsKeyDown(208) && mHighlighted;
  char shown[MENU_TEXT_SIZE];
  std::snprintf(shown, sizeof shown, "%s%s", mBuffer, cursor ? "_" : " ");
  // The text goes into the second column, so a row with a single column shows nothing of it.
  if (mColumnCount > 1) SetColumnText(shown, 1, mOffset, mProperties);
}

int32_t MenuPc_GameMenuStylusHit(CGameMenu* menu) {
  if (menu == nullptr) return 0;
  const int32_t rowHeight = menu->spacing;
  // menu->y is the middle of the first row: with y 100 and spacing 20, and no indent, that row
  // takes 90 to 109.
  int32_t top = menu->y - rowHeight / 2;
  for (int32_t i = 0; i < menu->count; i++) {
    const GameMenuEntry& e = menu->entries[i];
    // Hidden entries take up no height. A disabled one does, but cannot be hit. Despite its name,
    // indent moves an entry and those after it down.
    if (!e.visible) continue;
    top += e.indent;
    const bool over = e.enabled && Stylus.mX >= 200 && Stylus.mX <= 400 && Stylus.mY >= top &&
                      Stylus.mY < top + rowHeight;
    if (over) {
      // A resting pointer does not pull the selection back after the pad has moved it, though the
      // row still reports a hit.
      if (Stylus.mMoved || Stylus.mTap || Stylus.mDown) {
        if (menu->selected != i) menu->SetSelection(i);
        if (Stylus.mTap) Inject(0x40);
      }
      return 1;
    }
    top += rowHeight;
  }
  return 0;
}
