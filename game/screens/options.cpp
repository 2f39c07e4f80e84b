/*
 * Runs the options menu as a state machine: input handlers set mRequested, and the next Update
 * makes it the current state and draws the menu or window that belongs to it. Windows for gaps,
 * high scores, sound and the memory card are built when their row is chosen and deleted when the
 * player leaves them, while the cheats window lives as long as the screen. Rows hold a working
 * copy of the settings and cheats, filled by LoadValues before the loop and written back by
 * StoreValues after it. A nonzero result from a handler ends the loop, and flags such as
 * CreditsRequest and OptionsReopen outlive the screen to tell the next one where to open.
 */
#include "game/screens/options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/editor/EditorGlobal.h"
#include "game/engine/PRE.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/m3dinit.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/mem.h"
#include "game/engine/music.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/mmu.h"
#include "game/frontend/settings.h"
#include "game/frontend/uitext.h"
#include "game/screens/videowin.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/goals.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/debug.h"
#include "pc/wingl.h"

// Set only while Options_Main runs; null before and after.
OptionsScreen* TheOptionsScreen = nullptr;

namespace {

constexpr uint32_t kOptionsContext = 14;
constexpr int32_t kVirtualHeight = 240;
constexpr int32_t kCheatRowsEnd = NUM_CHEATS;
constexpr int32_t kNameChars = 31;

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

// A press on either pad counts; handlers that must tell the pads apart read PadRecords themselves.
bool Pressed(int32_t button) {
  return PadRecords[0].buttons[button].pressed || PadRecords[1].buttons[button].pressed;
}
// Clears the button on both pads, since Pressed would otherwise still report the other pad's
// press.
void Clear(int32_t button) {
  PadRecords[0].buttons[button].pressed = 0;
  PadRecords[1].buttons[button].pressed = 0;
}
void ClearPads() {
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
}

// A copy of a loaded font with the look a screen asks for; a font that is
// not loaded gives a copy without glyphs, whose texts are skipped.
Font* CopyFont(const char* name, uint32_t hJustify, uint32_t vJustify, int32_t spacing, int32_t scale) {
  auto* font = new Font();
  if (Font* loaded = Font_IsLoaded(name) ? Font_Get(name) : nullptr) *font = *loaded;
  font->mHJustify = hJustify;
  font->mVJustify = vJustify;
  font->mSpacing = spacing;
  font->SetColour(128, 128, 128);
  font->mScale = scale;
  return font;
}

// A null source gives a default font rather than a null pointer, so callers can set its fields
// without a test.
Font* CopyOf(const Font* from) {
  auto* font = new Font();
  if (from) *font = *from;
  return font;
}

Font* PromptFont() { return CopyFont("q7font2.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 0, 2048); }

// The prompt stands at y 220 when shown and starts at 260, which is 20 lines below the 240-line
// screen. SetPrompts moves the main screen's prompts between the same two heights.
PromptScreenElement* Prompt(const char* bitmap, Font* font, int32_t x) {
  return new PromptScreenElement(bitmap, " ", font, x, 220, x, kVirtualHeight + 20);
}

// The side arrows of the level choice: q7arrow8 hangs from its right edge,
// q7arrow9 from its left.
void MakeSideArrows(Sprite2*& left, Sprite2*& right) {
  left = new Sprite2("q7arrow8.bmp", 1, 64, 64);
  left->mHAnchor = 2;
  left->mVAnchor = 1;
  right = new Sprite2("q7arrow9.bmp", 1, 64, 64);
  right->mHAnchor = 0;
  right->mVAnchor = 1;
}

void DrawSideArrows(Sprite2* left, Sprite2* right, int32_t leftX, int32_t rightX) {
  // Makes the arrows blink over 60 game ticks: they are skipped for ticks 0 to 30 and drawn for 31
  // to 59.
  if (TickCounters.game.load(std::memory_order_relaxed) % 60 < 31) return;
  if (left) left->Draw(leftX, 120, 0);
  if (right) right->Draw(rightX, 120, 0);
}

// An index outside the table gives an empty name instead of reading past LevelTable.
const char* LevelName(int32_t level) {
  return (level >= 0 && level < NUM_LEVELS) ? LevelTable[level].mName : "";
}

// The level name shortened to 256 pixels in the font.
void SetLevelName(NameScreenElement* element, Font* font, int32_t level) {
  if (!element) return;
  // Font_FitText shortens the text in place, so the name is first copied into a local buffer and
  // LevelTable is left alone.
  char name[FONT_FIT_MAX_TEXT];
  std::snprintf(name, sizeof name, "%s", LevelName(level));
  // Fitting measures glyphs, and a copy of a font that was not loaded has none, so the name is
  // then passed on unfitted.
  if (font && font->mGlyphs) Font_FitText(font, name, 256);
  element->SetText(name);
}

// Checklist levels: not hidden and below 10.
bool GapLevelShown(int32_t level) { return level >= 0 && level < 10 && !Options_IsHiddenLevel(level); }

// Wraps a single step past either end: -1 becomes the last level and NUM_LEVELS becomes 0. It is
// not a modulo, so a larger overshoot also lands on the end or on 0.
int32_t WrapLevel(int32_t level) { return level < 0 ? NUM_LEVELS - 1 : level >= NUM_LEVELS ? 0 : level; }

}  // namespace

// ---- Cheats and helpers ----

int32_t Options_CheatsAvailable() { return Career_CountOpenCheats() > 0 ? 1 : 0; }
int32_t Options_GetCheat(int32_t cheat) { return Career_GetCheat(cheat); }
void Options_SetCheat(int32_t cheat, int32_t value, int32_t applyNow) { Career_SetCheat(cheat, value, applyNow); }
int32_t Options_GetCheatKind(int32_t cheat) { return Cheat_GetKind(cheat); }

// Levels 8 and 9 count as hidden until the single-player career has opened them. Any other number,
// even one out of range, gives 0, so callers check the range themselves.
int32_t Options_IsHiddenLevel(int32_t level) {
  if (level == 8) return Career_IsLevelOpen(8, GAMEMODE_SINGLE) ? 0 : 1;
  if (level == 9) return Career_IsLevelOpen(9, GAMEMODE_SINGLE) ? 0 : 1;
  return 0;
}

// Removes the brackets in place: out never gets ahead of in, so no character is overwritten before
// it is read. "[A] to [B]" becomes "A to B".
void Options_StripBrackets(char* text) {
  if (!text) return;
  char* out = text;
  for (const char* in = text; *in; ++in)
    if (*in != '[' && *in != ']') *out++ = *in;
  *out = '\0';
}

// The weight shown grows with the square of the cheat's value, with 100 shown as 180. The limits
// 50 and 150 show as 45 and 405; 110 gives 12100 * 180 / 10000 = 217, the fraction dropped.
int32_t Options_ShownWeight(int32_t value) { return value * value * 180 / 10000; }

// ---- CheatsWindow ----

CheatsWindow::CheatsWindow(Font* itemFont, int32_t targetX, int32_t targetY, int32_t startX, int32_t startY,
                           SlicedImage2* leftPointer, SlicedImage2* rightPointer)
    : ScreenElementList(targetX, targetY, startX, startY) {
  mList = new ScrollingMenu2(0, 42, 512, 80, 1, 100, 2, 1);
  mItemProperties = new TextMenuProperties();
  if (itemFont) mItemProperties->mFont = *itemFont;
  mItemProperties->mFont.mHJustify = FONT_JUSTIFY_CENTRE;
  mItemProperties->mFont.SetColour(128, 128, 128);
  mItemProperties->mFont.mScale = 3072;
  mItemProperties->mHighlightedScale = 2048;
  mItemProperties->mNormalScale = 2048;
  // Closed cheats share the font and scales but get dimmer colours, so the copy is taken only
  // after the normal properties are complete.
  mClosedProperties = new TextMenuProperties(*mItemProperties);
  const uint32_t closedHigh[3] = {96, 64, 16}, closedNormal[3] = {64, 64, 64};
  std::copy(closedHigh, closedHigh + 3, mClosedProperties->mHighlightedColour);
  std::copy(closedNormal, closedNormal + 3, mClosedProperties->mNormalColour);
  std::copy(closedNormal, closedNormal + 3, mClosedProperties->mUnselectableColour);
  int32_t count = 0;
  for (int32_t n = 0; n < NUM_CHEATS; ++n) {
    MenuItem* row = nullptr;
    char text[MENU_TEXT_SIZE];
    // A closed cheat still gets a row carrying its own id, so ReadValues and WriteValues handle it
    // like the others; it only shows question marks and cannot be highlighted.
    if (!Career_IsCheatOpen(n)) {
      row = new TextMenuItem(n, "???", mClosedProperties);
      row->mSelectable = 0;
    } else {
      switch (Cheat_GetKind(n)) {
        // The first string is the label and the next two are the choices, so the row's value is 1
        // for on and 2 for off, as ReadValues and WriteValues use it.
        case CHEATKIND_SWITCH: {
          std::snprintf(text, sizeof text, "%s:", Career_GetCheatName(n));
          const char* strings[3] = {text, UiTextTable[165], UiTextTable[166]};
          row = new SelectMenuItem(n, mItemProperties, strings, 3, 1);
          break;
        }
        // The row keeps the raw cheat value in mValue and shows the converted weight, so Draw can
        // step the raw value and compose the text again.
        case CHEATKIND_VALUE: {
          const int32_t v = Career_GetCheat(n);
          std::snprintf(text, sizeof text, "%s: %d %s", Career_GetCheatName(n), Options_ShownWeight(v),
                        UiTextTable[285]);
          row = new TextMenuItem(n, text, mItemProperties);
          row->mValue = static_cast<uint32_t>(v);
          break;
        }
        default: row = new TextMenuItem(n, Career_GetCheatName(n), mItemProperties); break;
      }
    }
    mRows[count++] = row;
    mList->AddItem(row);
  }
  // The closing row has id -1, which keeps it out of the cheat range and lets IsBackRow find it.
  // It follows one row per cheat, so mRows needs NUM_CHEATS + 1 slots.
  mRows[count] = new TextMenuItem(-1, UiTextTable[321], mItemProperties);
  mList->AddItem(mRows[count]);
  mList->SetArrows(leftPointer, rightPointer, 5);
  mList->Layout();
  mList->HighlightFirst();
  for (int32_t i = 0; i < NUM_ROSTER_ROWS; ++i) {
    const SkaterRosterRow& row = SkaterRoster[i];
    const char* face = "q7face14.bmp";
    uint8_t finished = 0;
    // Custom roster rows share one face, which counts as finished as soon as any one of the custom
    // skaters has completed the career. A skater that is not found gives a negative index and is
    // passed over.
    if (row.mFlags & ROSTER_CUSTOM) {
      face = "q7face0.bmp";
      for (int32_t c = 0; c < NUM_CUSTOM_SKATERS; ++c) {
        const int32_t roster = SkaterManager_FindCustomSkater(c);
        if (roster >= 0 && Career_IsSkaterComplete(roster)) finished = 1;
      }
    } else if (row.mAvailable != 0 && row.mFace) {
      face = row.mFace;
      finished = Career_IsSkaterComplete(i) ? 1 : 0;
    }
    mFaces[i] = new Sprite2(face, 1, 64, 64);
    mFaceFinished[i] = finished;
    // Only finished skaters keep the face's texture. The sprite itself stays for every roster row,
    // so the indices of mFaces match those of SkaterRoster.
    if (!finished) mFaces[i]->ReleaseTexture();
    mFaces[i]->mScale = 3072;
  }
}

// The menu goes first, then the rows it refers to, then the properties the rows were built with.
// The two pointer images were passed in and are deleted by OptionsScreen.
CheatsWindow::~CheatsWindow() {
  delete mList;
  for (MenuItem*& row : mRows) {
    delete row;
    row = nullptr;
  }
  for (Sprite2*& face : mFaces) {
    delete face;
    face = nullptr;
  }
  delete mItemProperties;
  delete mClosedProperties;
}

// Unused slots are skipped, and an id without a row gives null.
MenuItem* CheatsWindow::FindRow(int32_t id) {
  for (MenuItem* row : mRows)
    if (row && row->mId == id) return row;
  return nullptr;
}

// Fills the rows from the career. OptionsScreen::LoadValues calls this before the first frame, so
// that a later WriteValues finds 1 or 2 in the rows that are not the weight.
void CheatsWindow::ReadValues() {
  for (MenuItem* row : mRows) {
    if (!row || row->mId < 0 || row->mId >= kCheatRowsEnd) continue;
    if (row->mId == CHEAT_WEIGHT) row->mValue = static_cast<uint32_t>(Career_GetCheat(CHEAT_WEIGHT));
    else row->mValue = Career_GetCheat(row->mId) ? 1 : 2;
  }
}

// Copies the rows back into the career, the reverse of ReadValues: the weight as a number, the
// rest as on for 1 and off for 2. The back row, with id -1, is passed over.
void CheatsWindow::WriteValues() {
  for (MenuItem* row : mRows) {
    if (!row || row->mId < 0 || row->mId >= kCheatRowsEnd) continue;
    if (row->mId == CHEAT_WEIGHT) {
      // The mask keeps the low byte, which is enough for the range of 50 to 150 that Draw allows.
      Career_SetCheat(CHEAT_WEIGHT, static_cast<int32_t>(row->mValue & 0xFF), 0);
    } else if (row->mValue == 1) {
      Career_SetCheat(row->mId, 1, 0);
    } else if (row->mValue == 2) {
      Career_SetCheat(row->mId, 0, 0);
    } else {
      ZV_ASSERT(false, "Unrecognized state %d\n", static_cast<int32_t>(row->mValue));
    }
  }
}

// Tells whether left and right change the highlighted row, which decides if OptionsScreen shows
// the extra prompt. Closed cheats and character cheats have nothing to change.
int32_t CheatsWindow::IsToggleRow() {
  const int32_t id = mList ? mList->GetHighlightedId() : -1;
  return id >= 0 && id < kCheatRowsEnd && Career_IsCheatOpen(id) && Cheat_GetKind(id) != CHEATKIND_CHARACTER;
}

int32_t CheatsWindow::IsBackRow() { return mList && mList->GetHighlightedId() == -1; }

// Only leaves or stays; the values themselves change in Draw. Cross on a row other than the back
// row just plays a sound, while triangle leaves from anywhere in the list.
int32_t CheatsWindow::HandleInput() {
  if (Pressed(PAD_CROSS)) {
    Clear(PAD_CROSS);
    if (IsBackRow()) {
      Play(145);
      return OPTIONS_DONE;
    }
    Play(146);
    return OPTIONS_GO_ON;
  }
  if (Pressed(PAD_TRIANGLE)) {
    Play(147);
    Clear(PAD_TRIANGLE);
    return OPTIONS_BACK;
  }
  return OPTIONS_GO_ON;
}

int32_t CheatsWindow::Update() {
  if (mHidden) return 0;
  return ScreenElementList::Update();
}

// Handles the movement and value input as well as drawing, so it must run once a frame while the
// window is visible. The hidden test keeps presses meant for other menus from changing cheats.
void CheatsWindow::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden || !mList) return;
  if (Pressed(PAD_UP) || Pressed(PAD_DOWN)) Play(287);
  const bool left = Pressed(PAD_LEFT);
  if (left || Pressed(PAD_RIGHT)) {
    Play(287);
    // When both directions are down, left wins and the value goes down.
    const int32_t step = left ? -10 : 10;
    MenuItem* item = mList->GetHighlightedItem();
    const int32_t id = item ? item->mId : -1;
    if (id == CHEAT_WEIGHT && Career_IsCheatOpen(CHEAT_WEIGHT)) {
      // The weight moves in steps of 10 and stops at the ends: from 150 a press to the right stays
      // at 150.
      const int32_t v = std::clamp(static_cast<int32_t>(item->mValue) + step, 50, 150);
      item->mValue = static_cast<uint32_t>(v);
      char text[MENU_TEXT_SIZE];
      std::snprintf(text, sizeof text, "%s: %d %s", UiTextTable[70], Options_ShownWeight(v), UiTextTable[285]);
      static_cast<TextMenuItem*>(item)->SetText(text);
    } else if (id == CHEAT_KID || id == CHEAT_BIG_HEAD) {
      // These two cheats exclude each other. This runs before MoveHighlight gets the same press,
      // so a value of 2 means the row was off until now, and its partner is set to off. The
      // partner is left alone if it is closed or not a switch.
      MenuItem* other = FindRow(id == CHEAT_KID ? CHEAT_BIG_HEAD : CHEAT_KID);
      ZV_ASSERT(other != nullptr, "%s", "");
      if (other && item->mValue == 2 && Career_IsCheatOpen(other->mId) &&
          Cheat_GetKind(other->mId) == CHEATKIND_SWITCH)
        other->mValue = 2;
    }
  }
  mList->Layout();
  mList->Draw();
  // The second pad is asked only when the first gives no direction, so two pads cannot move the
  // highlight twice in one frame.
  int32_t direction = Menu_GetPadDirection(0, 0, 10);
  if (direction == MENU_DIR_NONE) direction = Menu_GetPadDirection(1, 0, 10);
  // The weight row's value moves only by the steps above.
  MenuItem* highlighted = mList->GetHighlightedItem();
  if (highlighted && highlighted->mId == CHEAT_WEIGHT &&
      (direction == MENU_DIR_LEFT || direction == MENU_DIR_RIGHT))
    direction = MENU_DIR_NONE;
  mList->MoveHighlight(direction);
  mList->UpdateItems();
  ScreenElementList::Draw(xOffset, yOffset);
  int32_t k = 0;
  for (int32_t i = 0; i < NUM_ROSTER_ROWS; ++i) {
    // Of the custom rows only the one holding custom skater 0 is drawn, so the custom face appears
    // once. Skipped rows do not advance k, which keeps the faces evenly spaced.
    if ((SkaterRoster[i].mFlags & ROSTER_CUSTOM) && SkaterManager_FindCustomSkater(0) != i) continue;
    if (mFaces[i]) {
      // Roster rows 0 to 7 go on the upper line and the rest below. Both lines share the counter
      // k: with no row skipped, k 0 draws at x 64 and k 7 at 400, then k 8 starts the lower line
      // at 48 * 8 - 344 = 40.
      if (i < 8) mFaces[i]->Draw(64 + 48 * k, 128, 0);
      else mFaces[i]->Draw(48 * k - 344, 165, 0);
    }
    ++k;
  }
}

// ---- GapChecklistWindow ----

GapChecklistWindow::GapChecklistWindow(Font* itemFont, int32_t targetX, int32_t targetY, int32_t startX,
                                       int32_t startY)
    : ScreenElementList(targetX, targetY, startX, startY), mItemFont(itemFont) {
  // Title, rows and prompts each get their own font copy, so the justification, scale and colour
  // set here do not reach the font passed in.
  mTitleFont = CopyOf(itemFont);
  mTitleFont->mHJustify = FONT_JUSTIFY_CENTRE;
  mTitleFont->mScale = 3072;
  mTitleFont->SetColour(145, 18, 15);
  mPromptFont = PromptFont();
  mPlain = new TextMenuProperties();
  if (itemFont) mPlain->mFont = *itemFont;
  mPlain->mFont.mHJustify = FONT_JUSTIFY_LEFT;
  mPlain->mFont.SetColour(128, 128, 128);
  mPlain->mFont.mScale = 3072;
  mPlain->mHighlightedScale = 3072;
  mPlain->mNormalScale = 2048;
  // Headings and missing gaps start from the plain style, so a change to mPlain above this line
  // reaches both of them.
  mHeading = new TextMenuProperties(*mPlain);
  mHeading->mFont.mHJustify = FONT_JUSTIFY_CENTRE;
  const uint32_t gold[3] = {182, 132, 36};
  std::copy(gold, gold + 3, mHeading->mHighlightedColour);
  std::copy(gold, gold + 3, mHeading->mNormalColour);
  std::copy(gold, gold + 3, mHeading->mUnselectableColour);
  mMissing = new TextMenuProperties(*mPlain);
  const uint32_t dimHigh[3] = {96, 64, 16}, dim[3] = {64, 64, 64};
  std::copy(dimHigh, dimHigh + 3, mMissing->mHighlightedColour);
  std::copy(dim, dim + 3, mMissing->mNormalColour);
  mMissing->mHighlightedScale = 3072;
  mMissing->mNormalScale = 2048;
  mName = new NameScreenElement(" ", mTitleFont, 1, 140, 56, -1, -1);
  mCount = new NameScreenElement(" ", mTitleFont, 1, 140, 70, -1, -1);
  Add(mName);
  Add(mCount);
  // The current level is used only if it is a real index; otherwise the picture starts at level 0.
  mPicture = new VideoScreenElement(WrapLevel(LevelIndex >= 0 && LevelIndex < NUM_LEVELS ? LevelIndex : 0), 0, 282,
                                    -6, -1, -1);
  Add(mPicture);
  mPrompts[0] = Prompt("qevSelectB.bmp", mPromptFont, 130);
  mPrompts[1] = Prompt("qevSelectA.bmp", mPromptFont, 240);
  mPrompts[2] = Prompt("qevBack.bmp", mPromptFont, 50);
  for (PromptScreenElement* p : mPrompts) Add(p);
  MakeSideArrows(mLeftArrow, mRightArrow);
  mChosenLevel = WrapLevel(LevelIndex >= 0 && LevelIndex < NUM_LEVELS ? LevelIndex : 0);
  // A step of 0 keeps the level if it may be shown and otherwise walks forward to one that may.
  // The list is not built here; Update does it once it sees the chosen level differ from the shown
  // one.
  StepLevel(0);
}

// The rows and children go before the properties and fonts they print with. mItemFont was passed
// in by OptionsScreen and is left to it.
GapChecklistWindow::~GapChecklistWindow() {
  FreeList();
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mLeftArrow;
  delete mRightArrow;
  delete mPlain;
  delete mHeading;
  delete mMissing;
  delete mTitleFont;
  delete mPromptFont;
}

// Moves in the given direction past levels that are not shown, trying at most NUM_LEVELS times so
// the walk ends even if none qualifies; it then falls back to 0. With 8 and 9 hidden, a step right
// from 7 goes over all higher levels and wraps to 0.
void GapChecklistWindow::StepLevel(int32_t step) {
  int32_t level = step ? WrapLevel(mChosenLevel + step) : mChosenLevel;
  const int32_t direction = step < 0 ? -1 : 1;
  for (int32_t n = 0; n < NUM_LEVELS && !GapLevelShown(level); ++n) level = WrapLevel(level + direction);
  mChosenLevel = GapLevelShown(level) ? level : 0;
}

// Deletes the menu before the rows it refers to and clears the pointers and the count, so
// BuildList and the destructor can call it whether or not a list exists.
void GapChecklistWindow::FreeList() {
  delete mList;
  mList = nullptr;
  for (MenuItem*& row : mRows) {
    delete row;
    row = nullptr;
  }
  mRowCount = 0;
}

// Rebuilds the whole list for mChosenLevel: it collects headings and gaps from the career's gap
// table, sorts each group, and only then hands the rows to the menu.
void GapChecklistWindow::BuildList() {
  FreeList();
  mList = new ScrollingMenu2(60, 74, 512, 120, 0, 3, -2, 1);
  mList->mClipMargin = 0;
  // Career_IsGapInLevel takes only a row number, so the chosen level is put into LevelIndex for
  // the walk and the old one restored below. An early return between the two would leave the game
  // on the wrong level.
  const int32_t keptLevel = LevelIndex;
  LevelIndex = mChosenLevel;
  TrigGapList = CareerGapList;
  mGot = mTotal = 0;
  // The bound is inclusive, so CareerGapList must hold CAREER_GAP_ROWS + 1 entries. The walk
  // normally ends sooner, at the end mark or at a row whose flags and kind are both 0.
  for (int32_t r = 0; r <= CAREER_GAP_ROWS; ++r) {
    const GapRow& g = CareerGapList[r];
    if (g.mId == GAP_ID_END || (g.mFlags == 0 && g.mKind == 0)) break;
    if (g.mId == GAP_ID_HEADING) {
      // A heading is kept only if the row right after it is a gap of the chosen level, which
      // leaves out headings of other levels. It must look ahead because the heading itself is not
      // tested against the level.
      if (r + 1 <= CAREER_GAP_ROWS && CareerGapList[r + 1].mId != GAP_ID_HEADING && Career_IsGapInLevel(r + 1)) {
        if (mRowCount >= OPTIONS_GAP_ROWS) {
          ZV_ASSERT(false, "Too many gaps to display");
          continue;
        }
        // The name is copied as a fixed-size field that may lack a terminator. The zeroed extra
        // byte ends it, and the line below the copy also cuts it to 31 characters.
        char name[GAP_NAME_SIZE + 1] = {};
        std::memcpy(name, g.mName, GAP_NAME_SIZE);
        name[kNameChars] = '\0';
        // Id -2 marks a heading; Options_SortGaps splits the list at these rows, so no gap may use
        // that id.
        mRows[mRowCount++] = new TextMenuItem(-2, name, mHeading);
      }
      continue;
    }
    // Only gaps of the chosen level reach the counters below, so the totals shown are for this
    // level alone.
    if (!Career_IsGapInLevel(r)) continue;
    // Rows past the list's 96 show nothing; the gap still counts.
    const bool room = mRowCount < OPTIONS_GAP_ROWS;
    if (!room) ZV_ASSERT(false, "Too many gaps to display");
    char name[GAP_NAME_SIZE + 1] = {};
    std::memcpy(name, g.mName, GAP_NAME_SIZE);
    name[kNameChars] = '\0';
    ++mTotal;
    ColumnTextMenuItem* item = nullptr;
    // A gap already found shows its name as stored and its score; a missing one loses the
    // brackets, turns dim and shows a question mark. Both get the score as the item's id, which is
    // the sort key.
    if (Career_HasGap(r)) {
      ++mGot;
      if (room) {
        item = new ColumnTextMenuItem(g.mScore, name, mPlain, 2, nullptr, nullptr);
        char score[16];
        std::snprintf(score, sizeof score, "%d", g.mScore);
        item->SetColumnText(score, 1, 360, mPlain);
      }
    } else if (room) {
      Options_StripBrackets(name);
      item = new ColumnTextMenuItem(g.mScore, name, mMissing, 2, nullptr, nullptr);
      item->SetColumnText("?", 1, 360, mMissing);
    }
    if (item) mRows[mRowCount++] = item;
  }
  // Sorting swaps entries of mRows, so it has to come before the loop that adds them to the menu
  // in array order.
  Options_SortGaps(this);
  for (int32_t i = 0; i < mRowCount; ++i) mList->AddItem(mRows[i]);
  LevelIndex = keptLevel;
  mList->Layout();
  SetLevelName(mName, mTitleFont, mChosenLevel);
  char count[64];
  // The format comes from the text table and must take exactly two integers, first the gaps found
  // and then the total.
  std::snprintf(count, sizeof count, UiTextTable[325], mGot, mTotal);
  if (mCount) mCount->SetText(count);
  if (mPicture) mPicture->SetLevel(mChosenLevel);
  // Marks the list as current; without this Update would rebuild it every frame.
  mShownLevel = mChosenLevel;
}

// Bubble-sorts rows first to last, both included, by rising id and returns the number of swaps.
// Scores 300, 100, 200 become 100, 300, 200 and then 100, 200, 300, so it returns 2 after a second
// pass without swaps. Equal ids keep their order, since only a greater one is swapped. An empty
// slot or a heading inside the range stops the sort.
int32_t Options_CompareGaps(GapChecklistWindow* window, int32_t first, int32_t last) {
  if (!window) return 0;
  int32_t swaps = 0;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int32_t i = first; i < last; ++i) {
      MenuItem* a = (i >= 0 && i < OPTIONS_GAP_ROWS) ? window->mRows[i] : nullptr;
      MenuItem* b = (i + 1 >= 0 && i + 1 < OPTIONS_GAP_ROWS) ? window->mRows[i + 1] : nullptr;
      if (!a || !b) {
        ZV_ASSERT(false, "No menu item");
        return swaps;
      }
      if (a->mId == -2 || b->mId == -2) {
        ZV_ASSERT(false, "trying to sort fake gap");
        return swaps;
      }
      if (a->mId > b->mId) {
        std::swap(window->mRows[i], window->mRows[i + 1]);
        swapped = true;
        ++swaps;
      }
    }
  }
  return swaps;
}

// Sorts each run of gaps between headings by itself, so gaps never move to another group. With a
// heading at 0, gaps at 1 and 2, a heading at 3 and a gap at 4, it sorts rows 1 to 2; the single
// row 4 needs no sorting.
void Options_SortGaps(GapChecklistWindow* window) {
  if (!window) return;
  int32_t start = 0;
  for (int32_t i = 0; i <= window->mRowCount; ++i) {
    // The index one past the last row closes the final run. It is tested first, so mRows is not
    // read at that index.
    if (i == window->mRowCount || (window->mRows[i] && window->mRows[i]->mId == -2)) {
      if (i - 1 > start) Options_CompareGaps(window, start, i - 1);
      start = i + 1;
    }
  }
}

// The rebuild waits for Update, so the menu is never replaced in the middle of Draw, where the
// level changes.
int32_t GapChecklistWindow::Update() {
  if (mChosenLevel != mShownLevel) BuildList();
  return ScreenElementList::Update();
}

// Also takes the window's movement input. A level change made here shows in the list on the next
// frame, when Update notices it; until then the old list is still drawn and moved.
void GapChecklistWindow::Draw(int32_t xOffset, int32_t yOffset) {
  if (Pressed(PAD_LEFT) || Pressed(PAD_RIGHT) || Pressed(PAD_UP) || Pressed(PAD_DOWN)) Play(287);
  if (Pressed(PAD_LEFT)) {
    // Cleared so that one press steps one level; a press left set would be there for the next
    // reader.
    Clear(PAD_LEFT);
    StepLevel(-1);
  } else if (Pressed(PAD_RIGHT)) {
    Clear(PAD_RIGHT);
    StepLevel(1);
  }
  if (PadRecords[0].buttons[PAD_R2].pressed) {
    PadRecords[0].buttons[PAD_R2].pressed = 0;
    // The chosen level is never negative, so -1 always differs from it and makes the next Update
    // rebuild the list for the same level.
    mShownLevel = -1;
  }
  if (mList) {
    mList->Draw();
    mList->MoveHighlight(Menu_GetAnyPadDirection());
    mList->UpdateItems();
  }
  DrawSideArrows(mLeftArrow, mRightArrow, 30, 462);
  ScreenElementList::Draw(xOffset, yOffset);
}

// ---- HighScoreWindow ----

HighScoreWindow::HighScoreWindow(Font* itemFont, int32_t targetX, int32_t targetY, int32_t startX, int32_t startY)
    : ScreenElementList(targetX, targetY, startX, startY) {
  // Each column needs its own justification, so each gets its own copy of the item font: initials
  // centred, names to the left, scores to the right.
  mInitialsFont = CopyOf(itemFont);
  mInitialsFont->mHJustify = FONT_JUSTIFY_CENTRE;
  mInitialsFont->mScale = 3072;
  mNameFont = CopyOf(itemFont);
  mNameFont->mHJustify = FONT_JUSTIFY_LEFT;
  mNameFont->mScale = 3072;
  mScoreFont = CopyOf(itemFont);
  mScoreFont->mHJustify = FONT_JUSTIFY_RIGHT;
  mScoreFont->mSpacing = 5;
  // A fixed pitch gives digits equal width, which together with the right justification keeps the
  // score columns aligned.
  mScoreFont->mFixedPitch = 1;
  mScoreFont->mScale = 3072;
  mTitleFont = CopyOf(itemFont);
  mTitleFont->mHJustify = FONT_JUSTIFY_CENTRE;
  mTitleFont->mScale = 3072;
  mTitleFont->SetColour(145, 18, 15);
  mPromptFont = PromptFont();
  for (int32_t r = 0; r < OPTIONS_SCORE_ROWS; ++r) {
    // Rows are 16 lines apart: row 0 stands at y 88, row 1 at 104. The x values given below last
    // only until Update slides a level in with its own targets.
    const int32_t y = 88 + 16 * r;
    mInitials[r] = new InitialsScreenElement(mInitialsFont, 128, y, -1, -1);
    mNames[r] = new TextScreenElement(" ", mNameFont, 256, y, -1, -1);
    mScores[r] = new TextScreenElement(" ", mScoreFont, 384, y, -1, -1);
    Add(mInitials[r]);
    Add(mNames[r]);
    Add(mScores[r]);
  }
  mLevelName = new NameScreenElement(" ", mTitleFont, 1, 140, 56, -1, -1);
  mHeading = new NameScreenElement("HIGH SCORES", mTitleFont, 1, 140, 70, -1, -1);
  Add(mLevelName);
  Add(mHeading);
  mPicture = new VideoScreenElement(WrapLevel(LevelIndex >= 0 && LevelIndex < NUM_LEVELS ? LevelIndex : 0), 0, 282,
                                    -6, -1, -1);
  Add(mPicture);
  mPrompts[0] = Prompt("qevSelectA.bmp", mPromptFont, 143);
  mPrompts[1] = Prompt("qevBack.bmp", mPromptFont, 50);
  for (PromptScreenElement* p : mPrompts) Add(p);
  MakeSideArrows(mLeftArrow, mRightArrow);
  mChosenLevel = WrapLevel(LevelIndex >= 0 && LevelIndex < NUM_LEVELS ? LevelIndex : 0);
  // Moves off the current level if it has no scores to show, such as a hidden one.
  StepLevel(0);
}

// The children print in the fonts, so they are deleted first. The arrows are not children and need
// their own deletes.
HighScoreWindow::~HighScoreWindow() {
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mLeftArrow;
  delete mRightArrow;
  delete mInitialsFont;
  delete mNameFont;
  delete mScoreFont;
  delete mTitleFont;
  delete mPromptFont;
}

// The custom park counts only once it has a name of its own; the other levels follow the same rule
// as the gap checklist.
int32_t HighScoreWindow::IsShownLevel(int32_t level) const {
  if (level == LEVEL_CUSTOM_PARK) return ParkNameIsDefault ? 0 : 1;
  return GapLevelShown(level) ? 1 : 0;
}

// The same bounded walk as in the gap checklist, but tested with IsShownLevel, so a named custom
// park can be reached here.
void HighScoreWindow::StepLevel(int32_t step) {
  int32_t level = step ? WrapLevel(mChosenLevel + step) : mChosenLevel;
  const int32_t direction = step < 0 ? -1 : 1;
  for (int32_t n = 0; n < NUM_LEVELS && !IsShownLevel(level); ++n) level = WrapLevel(level + direction);
  mChosenLevel = IsShownLevel(level) ? level : 0;
}

// Starts the slide when the level has changed, then refreshes the texts every frame from the
// career, so the table follows the stored scores.
int32_t HighScoreWindow::Update() {
  if (mChosenLevel != mShownLevel) {
    static const int32_t kStartOdd[3] = {-288, -192, -64}, kStartEven[3] = {544, 576, 832};
    static const int32_t kTarget[3] = {106, 192, 448};
    for (int32_t r = 0; r < OPTIONS_SCORE_ROWS; ++r) {
      // Odd rows come in from the left and even rows from the right: the initials of row 0 start
      // at 544, those of row 1 at -288, and both end at 106.
      const int32_t* start = (r & 1) ? kStartOdd : kStartEven;
      ScreenElement* elements[3] = {mInitials[r], mNames[r], mScores[r]};
      for (int32_t k = 0; k < 3; ++k) {
        // The order matters: SnapX puts the element at its target at once, so the start is set as
        // target first, and the real target after the snap is what it then moves towards.
        elements[k]->mTargetX = start[k];
        elements[k]->SnapX();
        elements[k]->mTargetX = kTarget[k];
      }
    }
    SetLevelName(mLevelName, mTitleFont, mChosenLevel);
    if (mPicture) mPicture->SetLevel(mChosenLevel);
    mShownLevel = mChosenLevel;
  }
  // The level indexes Career.mHighScores directly, so a value outside the table must not get this
  // far.
  if (mChosenLevel >= 0 && mChosenLevel < NUM_LEVELS) {
    for (int32_t r = 0; r < OPTIONS_SCORE_ROWS; ++r) {
      const HighScoreEntry& e = Career.mHighScores[mChosenLevel][r];
      mInitials[r]->SetLetters(e.mInitials[0], e.mInitials[1], e.mInitials[2]);
      // A loaded career's roster index is checked on loading; a bad one
      // shows no name.
      const int32_t roster = e.mSkater;
      // Both the index range and the name pointer are tested, and the row then shows its score
      // beside an empty name.
      const char* name = (roster >= 0 && roster < NUM_ROSTER_ROWS && SkaterRoster[roster].mShortName)
                             ? SkaterRoster[roster].mShortName
                             : "";
      mNames[r]->SetText(name);
      char score[16];
      std::snprintf(score, sizeof score, "%u", e.mScore);
      mScores[r]->SetText(score);
    }
  }
  return ScreenElementList::Update();
}

// The level changes here, after this frame's Update, so the new scores slide in from the next
// frame on.
void HighScoreWindow::Draw(int32_t xOffset, int32_t yOffset) {
  if (Pressed(PAD_LEFT) || Pressed(PAD_RIGHT)) Play(287);
  if (Pressed(PAD_LEFT)) {
    Clear(PAD_LEFT);
    StepLevel(-1);
  } else if (Pressed(PAD_RIGHT)) {
    Clear(PAD_RIGHT);
    StepLevel(1);
  }
  DrawSideArrows(mLeftArrow, mRightArrow, 50, 462);
  ScreenElementList::Draw(xOffset, yOffset);
}

// ---- SoundLevelsWindow ----

SoundLevelsWindow::SoundLevelsWindow(Font* itemFont, int32_t targetX, int32_t targetY, int32_t startX,
                                     int32_t startY, SlicedImage2* leftPointer, SlicedImage2* rightPointer)
    : ScreenElementList(targetX, targetY, startX, startY) {
  // The row ids follow the settings they change: 0 for the effects level and 1 for the music
  // level, with -1 for the way back. Update and the row tests below rely on them.
  mList = new VerticalMenu2(0, 50, 512, 190, 1, 1, 30, 0);
  mProperties = new TextMenuProperties();
  if (itemFont) mProperties->mFont = *itemFont;
  mProperties->mFont.mHJustify = FONT_JUSTIFY_CENTRE;
  mProperties->mFont.SetColour(128, 128, 128);
  mProperties->mFont.mScale = 3072;
  mProperties->mHighlightedScale = 3072;
  mProperties->mNormalScale = 3072;
  mRows[0] = new TextMenuItem(0, UiTextTable[205], mProperties);
  mRows[1] = new TextMenuItem(1, UiTextTable[206], mProperties);
  mRows[2] = new TextMenuItem(-1, UiTextTable[321], mProperties);
  for (MenuItem* row : mRows) mList->AddItem(row);
  // Both bars draw with the one dot sprite, so it is deleted only after them in the destructor.
  mDots = new Sprite2("q7dots12.bmp", 1, 64, 64);
  mBars[0] = new LightBar(0, mDots, 5, 12);
  mBars[1] = new LightBar(1, mDots, 5, 12);
  mList->SetArrows(leftPointer, rightPointer, 5);
  mList->Layout();
  mList->HighlightFirst();
  // Moves the music on to a track for the player to judge the level by; Update keeps it paused
  // unless the music row is highlighted.
  Redbook_NextTrack(1);
}

// Besides freeing its parts, this hands the sound back to the menu: the music stops, the shell
// loop returns to full volume and is started again if it has no voice. Deleting the window is
// therefore what ends the music preview.
SoundLevelsWindow::~SoundLevelsWindow() {
  delete mList;
  for (MenuItem*& row : mRows) {
    delete row;
    row = nullptr;
  }
  delete mBars[0];
  delete mBars[1];
  delete mDots;
  delete mProperties;
  Redbook_Stop();
  ShellLoopTarget = ShellLoopVolume = 16383;
  if (ShellLoopVoice == -1) FrontEnd2_PlayVolumeSample();
}

// Rows 0 and 1 have a bar that left and right can move, so OptionsScreen shows the extra prompt
// for them.
int32_t SoundLevelsWindow::IsLevelRow() {
  const int32_t id = mList ? mList->GetHighlightedId() : -1;
  return id == 0 || id == 1;
}

int32_t SoundLevelsWindow::IsBackRow() { return mList && mList->GetHighlightedId() == -1; }

// Reports only whether to leave; the levels change in Update. Cross on a level row clicks and
// stays, while triangle leaves from any row.
int32_t SoundLevelsWindow::HandleInput() {
  if (Pressed(PAD_CROSS)) {
    Play(145);
    Clear(PAD_CROSS);
    if (IsBackRow()) {
      Play(145);
      return OPTIONS_DONE;
    }
    return OPTIONS_GO_ON;
  }
  if (Pressed(PAD_TRIANGLE)) {
    Play(147);
    Clear(PAD_TRIANGLE);
    return OPTIONS_BACK;
  }
  return OPTIONS_GO_ON;
}

// Adjusts the highlighted level, then derives the volumes from both levels and applies them every
// frame. The music and the shell loop take turns: on the music row the loop is silenced and the
// track plays, on the others the track is paused and the loop comes back.
int32_t SoundLevelsWindow::Update() {
  const int32_t id = mList ? mList->GetHighlightedId() : -1;
  const bool music = id == 1;
  if (!music) {
    Redbook_SetPaused(1);
  } else {
    ShellLoopTarget = ShellLoopVolume = 0;
    Redbook_SetPaused(0);
  }
  if (id == 0 || id == 1) {
    // A reference, so the steps and the clamp below change the setting itself.
    int32_t& level = id == 0 ? Settings.mSfxLevel : Settings.mMusicLevel;
    const bool left = Pressed(PAD_LEFT), right = Pressed(PAD_RIGHT);
    if (left) --level;
    else if (right) ++level;
    level = std::clamp(level, 0, 12);
    if (left || right) {
      // Both directions are cleared so that one press moves the level by one.
      Clear(PAD_LEFT);
      Clear(PAD_RIGHT);
      if (id == 0) {
        // Sets the effects volume before the click below is played. 1365 a step gives 16380 at
        // level 12; the exact scaling further down replaces it in the same frame.
        SfxMasterVolume = Settings.mSfxLevel * 1365;
        Play(145);
      }
    }
  }
  // Both levels are clamped again, since the row that is not highlighted was not covered above and
  // its stored value could be out of range.
  Settings.mSfxLevel = std::clamp(Settings.mSfxLevel, 0, 12);
  Settings.mMusicLevel = std::clamp(Settings.mMusicLevel, 0, 12);
  mBars[0]->SetValue(Settings.mSfxLevel, Settings.mSfxLevel);
  mBars[1]->SetValue(Settings.mMusicLevel, Settings.mMusicLevel);
  // Levels 0 to 12 are scaled to the full range of each volume, multiplying first so the division
  // loses little: level 12 gives 16383 and 255, level 6 gives 8191 and 127.
  SfxMasterVolume = Settings.mSfxLevel * 16383 / 12;
  MusicMasterVolume = Settings.mMusicLevel * 255 / 12;
  // The engine's own masters follow, so the change is heard at once.
  SfxVolume = SfxMasterVolume;
  MusicVolume = MusicMasterVolume;
  Settings_UpdateVolumes();
  // The loop is restored only off the music row, where it was set to 0 above; a loop without a
  // voice is started again.
  if (!music) {
    ShellLoopTarget = ShellLoopVolume = 16383;
    if (ShellLoopTarget > 0 && ShellLoopVoice == -1) FrontEnd2_PlayVolumeSample();
  }
  Redbook_ApplyVolume();
  Redbook_Update();
  return ScreenElementList::Update();
}

// The highlight moves after the menu is drawn, so Update acts on a new row from the next frame.
void SoundLevelsWindow::Draw(int32_t xOffset, int32_t yOffset) {
  if (Pressed(PAD_UP) || Pressed(PAD_DOWN)) Play(287);
  if (mList) {
    mList->Draw();
    mList->MoveHighlight(Menu_GetAnyPadDirection());
    mList->UpdateItems();
  }
  mBars[0]->Draw(190, 98);
  mBars[1]->Draw(190, 140);
  ScreenElementList::Draw(xOffset, yOffset);
}

// ---- The card windows ----

LoadCareerWindow::LoadCareerWindow(uint32_t loading) : ScreenElementList(0, 0, -1, -1), mLoading(loading) {
  // A nonzero flag opens the load screen, 0 the save screen. The flag is also kept in mLoading,
  // because HandleLoadCareer treats a finished load differently from a finished save.
  if (loading) MMU_InitLoadCareerScreen(1, 1, 0);
  else MMU_InitSaveCareerScreen(18, 18, 1);
}

void LoadCareerWindow::Draw(int32_t xOffset, int32_t yOffset) {
  MMU_DrawIngameScreen();
  ScreenElementList::Draw(xOffset, yOffset);
}

// Results 1 and 2 end the card screen, and it is freed here with the result. The caller must then
// delete the window and not poll it again; any other result means it is still busy.
int32_t LoadCareerWindow::Poll() {
  const int32_t r = MMU_UpdateIngameScreen();
  if (r == 1 || r == 2) MMU_FreeIngameScreen(r);
  return r;
}

LoadReplayWindow::LoadReplayWindow() : ScreenElementList(0, 0, -1, -1) { MMU_InitLoadReplayScreen(1); }

void LoadReplayWindow::Draw(int32_t xOffset, int32_t yOffset) {
  MMU_DrawIngameScreen();
  ScreenElementList::Draw(xOffset, yOffset);
}

// Follows the same rule as the career window: 1 or 2 frees the card screen, and HandleLoadReplay
// then drops the window.
int32_t LoadReplayWindow::Poll() {
  const int32_t r = MMU_UpdateIngameScreen();
  if (r == 1 || r == 2) MMU_FreeIngameScreen(r);
  return r;
}

// ---- OptionsScreen ----

namespace {

// Kept at file level because the icons are given its address.
M3dCamera OptionsCamera{};

// Id 0 makes a heading and 19 the row that leaves the menu; the other ids are the cases in the
// handlers, so an id changed here must be changed there too.
struct MenuRow {
  int32_t menu, id, text;
};
// Menus 0 main list, 1 display options, 2 credits, 3 saved data; the
// display options' two choice rows are made apart.
constexpr MenuRow kMenuRows[] = {
    {0, 1, 533}, {0, 2, 534}, {0, 3, 311}, {0, 4, 312}, {0, 5, 313}, {0, 17, 32}, {0, 12, 314}, {0, 13, 322},
    {0, 18, 33}, {0, 19, 208}, {2, 0, 312}, {2, 9, 318}, {2, 10, 319}, {2, 19, 321}, {3, 0, 313}, {3, 14, 323},
    {3, 15, 31}, {3, 16, 324}, {3, 19, 321},
};

// Stores a newly built window where none is expected. If there is one, it asserts and deletes the
// old one, by which time the new window has already been constructed.
template <typename T>
void ReplaceWindow(T*& window, T* made) {
  if (window) {
    ZV_ASSERT(false, "Possible memory leak");
    delete window;
  }
  window = made;
}

// The pointer is set to null because Update and the destructor use it afterwards.
template <typename T>
void DeleteWindow(T*& window) {
  if (!window) {
    ZV_ASSERT(false, "Nothing to delete");
    return;
  }
  delete window;
  window = nullptr;
}

}  // namespace

OptionsScreen::OptionsScreen() : ScreenElementList(0, 0, -1, -1) {
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd4.bmp", 1, &size));
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "q7bgd4.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);
  mFrame = new Sprite2("q7video.bmp", 1, 64, 64);
  mItemFont = CopyFont("mainf.fnt", FONT_JUSTIFY_CENTRE, FONT_VJUSTIFY_BASELINE, 0, 3072);
  mPromptFont = PromptFont();
  mMenus[0] = new VerticalMenu2(0, 4, 512, 240, 1, 1, 2, 1);
  for (int32_t m = 1; m < 4; ++m) mMenus[m] = new VerticalMenu2(0, 4, 512, 240, 1, 1, 3, 0);
  mItemProperties = new TextMenuProperties();
  mItemProperties->mFont = *mItemFont;
  mItemProperties->mFont.SetColour(128, 128, 128);
  mItemProperties->mFont.mScale = 3072;
  mItemProperties->mHighlightedScale = 3072;
  mItemProperties->mNormalScale = 3072;
  mHeadingProperties = new TextMenuProperties(*mItemProperties);
  const uint32_t red[3] = {145, 18, 15};
  std::copy(red, red + 3, mHeadingProperties->mHighlightedColour);
  std::copy(red, red + 3, mHeadingProperties->mUnselectableColour);
  int32_t counts[4] = {};
  // Each item is recorded twice: in mItems, from which the destructor deletes it, and in the menu,
  // which draws and moves through it.
  auto add = [&](int32_t menu, MenuItem* item) {
    mItems[menu][counts[menu]++] = item;
    mMenus[menu]->AddItem(item);
  };
  for (const MenuRow& row : kMenuRows) {
    if (row.menu == 1) continue;
    MenuItem* item = row.id == 0 ? static_cast<MenuItem*>(new TitleMenuItem(0, UiTextTable[row.text], mHeadingProperties, 0))
                                 : new TextMenuItem(row.id, UiTextTable[row.text], mItemProperties);
    // The cheats row stays visible but cannot be chosen until at least one cheat is open.
    if (row.menu == 0 && row.id == 17 && !Options_CheatsAvailable()) item->mSelectable = 0;
    add(row.menu, item);
    // The display-options menu goes in before the credits heading.
    if (row.menu == 0 && row.id == 19) {
      add(1, new TitleMenuItem(0, UiTextTable[33], mHeadingProperties, 0));
      // The label is followed by the on and off texts, so a value of 1 means on and 2 means off,
      // as LoadValues and StoreValues expect.
      const char* tips[3] = {UiTextTable[315], UiTextTable[165], UiTextTable[166]};
      const char* score[3] = {UiTextTable[30], UiTextTable[165], UiTextTable[166]};
      mTrickTips = new SelectMenuItem(6, mItemProperties, tips, 3, 1);
      mScoreDisplay = new SelectMenuItem(7, mItemProperties, score, 3, 1);
      add(1, mTrickTips);
      add(1, mScoreDisplay);
      add(1, new TextMenuItem(19, UiTextTable[321], mItemProperties));
    }
  }
  mLeftPointer = new Sprite2("q7arrow9.bmp", 1, 64, 64);
  mRightPointer = new Sprite2("q7arrow8.bmp", 1, 64, 64);
  // The four menus and the cheats and sound windows share one pair of pointer images, which is why
  // the destructor deletes the pair after them.
  for (VerticalMenu2* menu : mMenus) {
    menu->SetArrows(mLeftPointer, mRightPointer, 5);
    menu->Layout();
    menu->HighlightFirst();
  }
  for (auto& c : OptionsCamera.orientation)
    for (int16_t& v : c) v = 0;
  for (int32_t k = 0; k < 3; ++k) {
    // Equal values on the diagonal and zeros elsewhere leave the camera unturned; it only stands
    // back 600 units along the third axis.
    OptionsCamera.orientation[k][k] = 4096;
    OptionsCamera.position[k] = 0;
  }
  OptionsCamera.position[2] = -600;
  M3d_SetFog(10, 6000, 2048);
  M3d_Init();
  // Scales the 512 by 240 layout to the window: the factors cancel, so a 640 by 480 screen gives
  // 640 and 480.
  mView.right = static_cast<uint16_t>(512 * ScreenWidth / 512);
  mView.bottom = static_cast<uint16_t>(240 * ScreenHeight / 240);
  mView.left = 0;
  mView.top = 0;
  mView.near = 10;
  mView.far = 30000;
  mView.lens = 1706;
  mLight = DefaultLightRecord;
  static const char* const kIcons[3] = {"mem_card", "boombox", "control"};
  for (int32_t i = 0; i < 3; ++i) {
    // The icons receive the addresses of the view and the light, so both are filled in before this
    // and must last as long as the icons.
    mIcons[i] = new M3dScreenElement(kIcons[i], &OptionsCamera, &mView, &mLight, 0, 0, 0);
    mIcons[i]->mTurnSpeed = 30;
    mIcons[i]->mHidden = 1;
    Add(mIcons[i]);
  }
  mCheats = new CheatsWindow(mItemFont, 0, 0, -1, -1, mLeftPointer, mRightPointer);
  // The cheats window is a child from the start and stays hidden; Update reveals it in its own
  // state. That way its rows hold the cheat values for LoadValues and StoreValues whichever menu
  // is open.
  mCheats->mHidden = 1;
  Add(mCheats);
  mPrompts[0] = Prompt("qevSelectb.bmp", mPromptFont, 140);
  mPrompts[1] = Prompt("qevSelecta.bmp", mPromptFont, 240);
  mPrompts[2] = Prompt("qevaccept.bmp", mPromptFont, 400);
  mPrompts[3] = Prompt("qevBack.bmp", mPromptFont, 50);
  for (PromptScreenElement* p : mPrompts) Add(p);
  // A request left by an earlier visit decides where to open, credits before saved data. The flag
  // that is used is cleared so that the next visit opens normally.
  uint32_t opening = OPTIONS_MAIN;
  if (CreditsRequest) {
    CreditsRequest = 0;
    opening = OPTIONS_CREDITS;
  } else if (OptionsReopen) {
    OptionsReopen = 0;
    opening = OPTIONS_SAVED_DATA;
  }
  // Setting both avoids a state change in the first Update, which would clear the pads and reset
  // the highlights.
  mState = mRequested = opening;
}

// Takes things down from users to used: menus and windows first, then items and children, and last
// the images, properties and fonts they share. Windows still open when the program ends are
// deleted here too.
OptionsScreen::~OptionsScreen() {
  delete mBackground;
  delete mFrame;
  for (VerticalMenu2*& menu : mMenus) {
    delete menu;
    menu = nullptr;
  }
  delete mGaps;
  delete mHighScores;
  delete mSound;
  delete mCareerCard;
  delete mReplayCard;
  for (auto& items : mItems)
    for (MenuItem*& item : items) {
      delete item;
      item = nullptr;
    }
  // The children (icons, cheats window, prompts) go with the list, before
  // the fonts and pointers they use.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mLeftPointer;
  delete mRightPointer;
  delete mItemProperties;
  delete mHeadingProperties;
  delete mItemFont;
  delete mPromptFont;
}

// Bit i of the mask raises prompt i to y 220; a clear bit sends it to 260, off the screen. Mask 9,
// binary 1001, shows prompts 0 and 3. With show 0 all four are hidden, for the windows that bring
// their own prompts.
void OptionsScreen::SetPrompts(int32_t show, uint32_t mask) {
  for (int32_t i = 0; i < 4; ++i) {
    if (!mPrompts[i]) continue;
    mPrompts[i]->mHidden = show ? 0 : 1;
    mPrompts[i]->mTargetY = (mask >> i & 1) ? 220 : kVirtualHeight + 20;
  }
}

// Copies settings and cheats into the rows. It must run before the loop, because StoreValues
// writes the rows back at the end.
void OptionsScreen::LoadValues() {
  // Coming back from the controls or video page puts the highlight on the row that led there; both
  // flags are then used up.
  if (OptionsWantControls) mMenus[0]->HighlightId(1);
  else if (OptionsWantVideo) mMenus[0]->HighlightId(2);
  OptionsWantControls = 0;
  OptionsWantVideo = 0;
  ZV_ASSERT(mTrickTips != nullptr, "No trick tips item");
  ZV_ASSERT(mScoreDisplay != nullptr, "No panel display item");
  if (mTrickTips) mTrickTips->mValue = Settings.mTrickTips ? 1 : 2;
  if (mScoreDisplay) mScoreDisplay->mValue = Settings.mScoreDisplay ? 1 : 2;
  if (mCheats) mCheats->ReadValues();
}

// Writes the rows back and stores the settings in the career. After a career load OptionsReopen is
// set, and the rows still hold the values from before it, so writing them would overwrite what was
// just loaded.
void OptionsScreen::StoreValues() {
  if (!OptionsReopen) {
    if (mTrickTips) Settings.mTrickTips = mTrickTips->mValue == 1 ? 1 : 0;
    if (mScoreDisplay) Settings.mScoreDisplay = mScoreDisplay->mValue == 1 ? 1 : 0;
    if (mCheats) mCheats->WriteValues();
  }
  Career_StoreSettings();
}

// Takes over a requested state, then draws whatever belongs to it and works out the prompts. Menus
// and windows that are not children are drawn from here rather than from Draw.
int32_t OptionsScreen::Update() {
  if (mRequested != mState) {
    // The submenus start again at their first row, while the main menu keeps its highlight so the
    // player returns to the row chosen before.
    for (int32_t m = 1; m < 4; ++m) mMenus[m]->HighlightFirst();
    mState = mRequested;
    // Drops presses made for the old state, so they do not act in the new one.
    ClearPads();
  }
  // The icons and the cheats window are hidden first and the current state shows its own again, so
  // no state has to undo another's.
  for (M3dScreenElement* icon : mIcons)
    if (icon) icon->mHidden = 1;
  if (mCheats) mCheats->mHidden = 1;
  int32_t show = 1;
  uint32_t mask = 0;
  // These windows are not children, so the list does not update or draw them; this does both. A
  // null window is allowed.
  auto windowFrame = [&](ScreenElementList* window) {
    if (!window) return;
    window->Update();
    window->Draw(mCurrentX, mCurrentY);
  };
  switch (mState) {
    case OPTIONS_MAIN: {
      VerticalMenu2* menu = mMenus[0];
      menu->Layout();
      menu->MoveHighlight(Menu_GetAnyPadDirection());
      menu->UpdateItems();
      menu->Draw();
      mask = 9;
      break;
    }
    case OPTIONS_CHEATS:
      if (mCheats) {
        mCheats->mHidden = 0;
        // Bits 0, 1 and 3 for a row whose value can change, 0 and 3 for the others; the back row
        // adds bit 2, making 9 into 13.
        mask = mCheats->IsToggleRow() ? 11 : 9;
        if (mCheats->IsBackRow()) mask |= 4;
      }
      break;
    case OPTIONS_DISPLAY: {
      VerticalMenu2* menu = mMenus[1];
      // Read before the highlight moves, so the prompts match the row that is drawn in this frame.
      const int32_t id = menu->GetHighlightedId();
      const int32_t direction = Menu_GetAnyPadDirection();
      if ((id == 6 || id == 7) && (direction == MENU_DIR_LEFT || direction == MENU_DIR_RIGHT)) Play(287);
      menu->Draw();
      menu->MoveHighlight(direction);
      menu->UpdateItems();
      mask = (id == 6 || id == 7) ? 15 : 13;
      break;
    }
    case OPTIONS_CREDITS:
    case OPTIONS_SAVED_DATA: {
      VerticalMenu2* menu = mMenus[mState == OPTIONS_CREDITS ? 2 : 3];
      if (mState == OPTIONS_SAVED_DATA && mIcons[0]) mIcons[0]->mHidden = 0;
      menu->Draw();
      // Asks only the first pad, as the handlers for these two menus ignore the second.
      menu->MoveHighlight(Menu_GetPadDirection(0, 0, 6));
      menu->UpdateItems();
      mask = 13;
      break;
    }
    case OPTIONS_GAPS:
      windowFrame(mGaps);
      // The window has its own prompts, so the screen's are hidden.
      show = 0;
      break;
    case OPTIONS_HIGH_SCORES:
      windowFrame(mHighScores);
      show = 0;
      break;
    case OPTIONS_SOUND:
      if (mIcons[1]) mIcons[1]->mHidden = 0;
      windowFrame(mSound);
      if (mSound) {
        mask = mSound->IsLevelRow() ? 11 : 9;
        if (mSound->IsBackRow()) mask |= 4;
      }
      break;
    case OPTIONS_CAREER_CARD:
      if (mIcons[0]) mIcons[0]->mHidden = 0;
      windowFrame(mCareerCard);
      show = 0;
      break;
    case OPTIONS_REPLAY_CARD:
      if (mIcons[0]) mIcons[0]->mHidden = 0;
      windowFrame(mReplayCard);
      show = 0;
      break;
    default: ZV_ASSERT(false, "Unrecognized state %d", static_cast<int32_t>(mState)); break;
  }
  // Called last because the cases above only collect the visibility and the mask.
  SetPrompts(show, mask);
  return ScreenElementList::Update();
}

void OptionsScreen::Draw(int32_t xOffset, int32_t yOffset) {
  ScreenElementList::Draw(xOffset, yOffset);
  // Only these two states show a level picture, so only they draw the frame.
  if ((mState == OPTIONS_GAPS || mState == OPTIONS_HIGH_SCORES) && mFrame) mFrame->Draw(256, 0, 0);
  if (!mBackground) {
    ZV_ASSERT(false, "No background");
    return;
  }
  if (pDoubleBuffer && pDoubleBuffer->orderingTable) mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

// Passes the input to the handler of the current state. A result of 0 stays on the screen, 1
// leaves it, and 2 leaves it by backing out of the main menu, which Options_Main turns into -1.
int32_t OptionsScreen::HandleInput() {
  switch (mState) {
    case OPTIONS_MAIN: return HandleMainMenu();
    case OPTIONS_CHEATS: return HandleCheats();
    case OPTIONS_DISPLAY: return HandleDisplayOptions();
    case OPTIONS_CREDITS: return HandleCreditsMenu();
    case OPTIONS_GAPS: return HandleGapChecklist();
    case OPTIONS_HIGH_SCORES: return HandleHighScores();
    case OPTIONS_SOUND: return HandleSoundLevels();
    case OPTIONS_SAVED_DATA: return HandleSavedData();
    case OPTIONS_CAREER_CARD: return HandleLoadCareer();
    case OPTIONS_REPLAY_CARD: return HandleLoadReplay();
    default: ZV_ASSERT(false, "Unrecognized state %d", static_cast<int32_t>(mState)); return 0;
  }
}

// Opens the chosen submenu or window, or ends the screen for pages that are run elsewhere.
// Triangle counts only when neither pad pressed cross.
int32_t OptionsScreen::HandleMainMenu() {
  if (Pressed(PAD_UP) || Pressed(PAD_DOWN)) Play(287);
  const bool first = PadRecords[0].buttons[PAD_CROSS].pressed, second = PadRecords[1].buttons[PAD_CROSS].pressed;
  if (!first && !second) {
    if (Pressed(PAD_TRIANGLE)) {
      Play(147);
      Clear(PAD_TRIANGLE);
      return 2;
    }
    return 0;
  }
  const int32_t id = mMenus[0]->GetHighlightedId();
  // These three rows answer only to the first pad. The second pad alone gets the refusal sound,
  // but if both press cross the first pad's press counts.
  if (!first && (id == 1 || id == 4 || id == 5)) {
    Play(146);
    Clear(PAD_CROSS);
    return 0;
  }
  Play(145);
  Clear(PAD_CROSS);
  switch (id) {
    // The flag stays set after the screen is gone, and LoadValues uses it to highlight this row on
    // the way back.
    case 1: OptionsWantControls = 1; return 1;
    case 2: OptionsWantVideo = 1; return 1;
    case 3:
      mRequested = OPTIONS_SOUND;
      // The window is built now, so that it exists when Update enters the new state later in this
      // frame.
      ReplaceWindow(mSound, new SoundLevelsWindow(mItemFont, 0, 0, -1, -1, mLeftPointer, mRightPointer));
      return 0;
    case 4: mRequested = OPTIONS_CREDITS; return 0;
    case 5: mRequested = OPTIONS_SAVED_DATA; return 0;
    case 12:
      mRequested = OPTIONS_HIGH_SCORES;
      ReplaceWindow(mHighScores, new HighScoreWindow(mItemFont, 0, 0, -1, -1));
      return 0;
    case 13:
      mRequested = OPTIONS_GAPS;
      ReplaceWindow(mGaps, new GapChecklistWindow(mItemFont, 0, 0, -1, -1));
      return 0;
    case 17: mRequested = OPTIONS_CHEATS; return 0;
    case 18: mRequested = OPTIONS_DISPLAY; return 0;
    case 19: return 1;
    default: ZV_ASSERT(false, "Unrecognized menu option"); return 0;
  }
}

// Writes the cheats on the way out instead of at each change. A missing window counts as going
// back, so the player cannot get stuck in this state.
int32_t OptionsScreen::HandleCheats() {
  const int32_t r = mCheats ? mCheats->HandleInput() : OPTIONS_BACK;
  if (r == OPTIONS_DONE || r == OPTIONS_BACK) {
    if (mCheats) mCheats->WriteValues();
    mRequested = OPTIONS_MAIN;
  }
  return 0;
}

// The two choice rows change with left and right in Update, so cross on them only clicks; on row
// 19 it goes back. The new values reach the settings in StoreValues.
int32_t OptionsScreen::HandleDisplayOptions() {
  if (Pressed(PAD_UP) || Pressed(PAD_DOWN)) Play(287);
  if (Pressed(PAD_TRIANGLE)) {
    Play(147);
    mRequested = OPTIONS_MAIN;
    Clear(PAD_TRIANGLE);
  }
  if (Pressed(PAD_CROSS)) {
    Play(145);
    Clear(PAD_CROSS);
    const int32_t id = mMenus[1]->GetHighlightedId();
    if (id == 19) mRequested = OPTIONS_MAIN;
    else if (id != 0 && id != 6 && id != 7) ZV_ASSERT(false, "Unrecognized menu option");
  }
  return 0;
}

int32_t OptionsScreen::HandleCreditsMenu() {
  // Only the first pad works this menu; the second's presses are dropped so they do not linger
  // into the next state.
  Pad_ClearPressed(&PadRecords[1]);
  PadRecord& pad = PadRecords[0];
  if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) Play(287);
  if (pad.buttons[PAD_TRIANGLE].pressed) {
    Play(147);
    pad.buttons[PAD_TRIANGLE].pressed = 0;
    mRequested = OPTIONS_MAIN;
  }
  if (pad.buttons[PAD_CROSS].pressed) {
    Play(145);
    pad.buttons[PAD_CROSS].pressed = 0;
    switch (mMenus[2]->GetHighlightedId()) {
      // The number tells the two credits rows apart. It also makes the next options screen open on
      // this menu again, where the constructor clears it.
      case 9: CreditsRequest = 1; return 1;
      case 10: CreditsRequest = 2; return 1;
      case 19: mRequested = OPTIONS_MAIN; break;
      default: ZV_ASSERT(false, "Unrecognized menu option"); break;
    }
  }
  return 0;
}

// Like the credits menu, this one obeys only the first pad. Each card row builds its window
// together with the state request.
int32_t OptionsScreen::HandleSavedData() {
  Pad_ClearPressed(&PadRecords[1]);
  PadRecord& pad = PadRecords[0];
  if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) Play(287);
  if (pad.buttons[PAD_TRIANGLE].pressed) {
    Play(147);
    pad.buttons[PAD_TRIANGLE].pressed = 0;
    mRequested = OPTIONS_MAIN;
  }
  if (pad.buttons[PAD_CROSS].pressed) {
    Play(145);
    pad.buttons[PAD_CROSS].pressed = 0;
    const int32_t id = mMenus[3]->GetHighlightedId();
    switch (id) {
      case 14:
        mRequested = OPTIONS_CAREER_CARD;
        ReplaceWindow(mCareerCard, new LoadCareerWindow(1));
        break;
      case 15:
        // The rows may hold changes not yet in the settings, so they are stored before the save
        // window is built; otherwise the card could get the old values.
        StoreValues();
        mRequested = OPTIONS_CAREER_CARD;
        ReplaceWindow(mCareerCard, new LoadCareerWindow(0));
        break;
      case 16:
        mRequested = OPTIONS_REPLAY_CARD;
        ReplaceWindow(mReplayCard, new LoadReplayWindow());
        break;
      case 19: mRequested = OPTIONS_MAIN; break;
      default: ZV_ASSERT(false, "Unrecognized menu option %d", id); break;
    }
  }
  return 0;
}

// Triangle is the only way out. The window goes at once, and the main menu is drawn in the same
// frame because the loop calls Update after this.
int32_t OptionsScreen::HandleGapChecklist() {
  if (Pressed(PAD_TRIANGLE)) {
    Play(147);
    mRequested = OPTIONS_MAIN;
    Clear(PAD_TRIANGLE);
    DeleteWindow(mGaps);
  }
  return 0;
}

// Leaves and deletes the window in the same way as the gap checklist.
int32_t OptionsScreen::HandleHighScores() {
  if (Pressed(PAD_TRIANGLE)) {
    Play(147);
    mRequested = OPTIONS_MAIN;
    Clear(PAD_TRIANGLE);
    DeleteWindow(mHighScores);
  }
  return 0;
}

int32_t OptionsScreen::HandleSoundLevels() {
  const int32_t r = mSound ? mSound->HandleInput() : OPTIONS_BACK;
  if (r == OPTIONS_DONE || r == OPTIONS_BACK) {
    // The destructor stops the music preview and brings the shell loop back, so the window must be
    // deleted here and not just hidden.
    delete mSound;
    mSound = nullptr;
    mRequested = OPTIONS_MAIN;
  }
  return 0;
}

// A missing window counts as result 2, which returns to the saved-data menu.
int32_t OptionsScreen::HandleLoadCareer() {
  const int32_t r = mCareerCard ? mCareerCard->Poll() : 2;
  if (r != 1 && r != 2) return 0;
  // Read before the delete, since the flag lives in the window.
  const uint32_t loading = mCareerCard ? mCareerCard->mLoading : 0;
  delete mCareerCard;
  mCareerCard = nullptr;
  if (r == 1 && loading) {
    // After a finished load the whole screen closes, so that the next one is built from the loaded
    // career. The flag makes it open on the saved-data menu and keeps StoreValues from writing the
    // old rows. A finished save just goes back to that menu.
    OptionsReopen = 1;
    return 1;
  }
  mRequested = OPTIONS_SAVED_DATA;
  return 0;
}

int32_t OptionsScreen::HandleLoadReplay() {
  const int32_t r = mReplayCard ? mReplayCard->Poll() : 2;
  if (r != 1 && r != 2) return 0;
  delete mReplayCard;
  mReplayCard = nullptr;
  mRequested = OPTIONS_SAVED_DATA;
  // A loaded replay ends the options screen; any other outcome returns to the saved-data menu.
  return r == 1 ? 1 : 0;
}

// ---- The module ----

int32_t Options_Main() {
  // Saved so the colour can be put back after the loop, whichever way it ends.
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  // The archive is held only while the constructor runs and is unloaded straight after it.
  if (GlobalPREManager) GlobalPREManager->LoadPRE("options.pre", 1);
  HostScreenId = kOptionsContext;
  // The fonts must be there before the screen is built, as it copies them. The flags record which
  // loads succeeded, so only those are unloaded at the end.
  const bool mainLoaded = Font_Load("mainf.fnt") != nullptr;
  const bool promptLoaded = Font_Load("q7font2.fnt") != nullptr;
  const bool tricksLoaded = Font_Load("q7tricks.fnt") != nullptr;
  TheOptionsScreen = new OptionsScreen();
  if (GlobalPREManager) GlobalPREManager->UnloadPRE("options.pre");
  TheOptionsScreen->LoadValues();
  // The press that opened this screen must not act on its first frame.
  ClearPads();
  Utils_StopScreenFlash();
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  int32_t last = 0;
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    // The program is ending; the code after the loop still stores the values and frees everything.
    if (FE_CountFrame()) break;
    FE_FadeSample();
    DB_Swap();
    Main_GetCurrentOT();
    Pad_ReadAll();
    // Input comes before Update, so a state requested by a handler is already drawn in the same
    // frame.
    last = TheOptionsScreen->HandleInput();
    if (last != 0) break;
    if (FrontEnd2_CheckQuitCombo()) break;
    TheOptionsScreen->Update();
    TheOptionsScreen->Draw(0, 0);
    FE_PaceAndDraw();
  }
  BackgroundColour = keptBack;
  // The values live in the menu rows, so they must be stored before the screen is deleted. This
  // happens on every way out of the loop, backing out included.
  TheOptionsScreen->StoreValues();
  delete TheOptionsScreen;
  TheOptionsScreen = nullptr;
  if (mainLoaded) Font_Unload("mainf.fnt");
  if (promptLoaded) Font_Unload("q7font2.fnt");
  if (tricksLoaded) Font_Unload("q7tricks.fnt");
  HostScreenId = 0;
  Mem_Nop();
  // Only backing out of the main menu gives -1. The quit combination and the end of the program
  // give 0, as leaving by a menu row does.
  return last == 2 ? -1 : 0;
}

// Hands the result back both ways; result may be null.
int32_t Options_ModuleEntry(void*, int32_t* result) {
  const int32_t r = Options_Main();
  if (result) *result = r;
  return r;
}
