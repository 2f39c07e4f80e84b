/*
 * Runs the skater select as one loop, which acts on the last frame's presses, reads the pad, then
 * updates and draws, until a choice hands over to another screen. The screen moves between three
 * states: choosing a skater, the short menu, and the window that loads a custom skater from a
 * career file. FrontCurrentPlayer says whose turn it is and drives the pad, the roster slot and
 * the caption, so code that changes it must also set the current slot and the preview. The load
 * window borrows the global Career block and puts it back from its own copy. ShellScreen carries
 * the choice of the next screen out of the loop.
 */
#include "game/screens/playsel.h"

#include <cstdio>
#include <cstring>

#include "game/creator/create.h"
#include "game/engine/Spooler.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/menupc.h"
#include "game/frontend/mmu.h"
#include "game/frontend/uitext.h"
#include "game/screens/video.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "game/screens/player_spool.h"
#include "pc/debug.h"
#include "pc/pcinput.h"
#include "pc/wingl.h"

int32_t PlayerSkaterIds[2] = {0, 0};
PlayerSelectScreen* ThePlayerSelectScreen = nullptr;

namespace {

constexpr int32_t kVirtualWidth = 512;
constexpr int32_t kVirtualHeight = 240;
constexpr uint32_t kSkaterSelectContext = 4;
// The scroll limits of the biography: the first line's target y comes back down no further than
// 20, and scrolling up stops once the last line's target is above 73.
constexpr int32_t kBioTop = 20;
constexpr int32_t kBioBottom = 73;
constexpr int32_t kCareerBytes = int32_t(sizeof(CareerBlock));
const char* const kFonts[5] = {"q7font1.fnt", "q7font2.fnt", "q7font3.fnt", "q7bio.fnt", "q7tricks.fnt"};

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

// Player 1 uses the second pad; any other value of FrontCurrentPlayer falls back to the first, so
// the index stays within two.
PadRecord& ActivePad() { return PadRecords[(FrontCurrentPlayer == 1) ? 1 : 0]; }
bool Pressed(int32_t button) { return ActivePad().buttons[button].pressed != 0; }
bool Held(int32_t button) { return ActivePad().buttons[button].held != 0; }
// Drops the press but leaves the held mark, so turning the preview and scrolling the biography go
// on while a button stays down.
void Clear(int32_t button) { ActivePad().buttons[button].pressed = 0; }
void ClearBothPads() {
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
}
// The one device plays the active player's pad. When the turn has passed, a
// key still down from the other player's last press must not reach the new
// pad as a press of its own.
void ReadActivePad() {
  const int32_t player = FrontCurrentPlayer == 1 ? 1 : 0;
  if (CurrentPlayerIndex != player) {
    CurrentPlayerIndex = player;
    Pad_ReadAll();
    ClearBothPads();
  }
  Pad_ReadAll();
}

// Types 1, 2 and 3 are the single-player ones. Any other value, 0 included, counts as two-player
// here, while the number of turns is set separately in the screen's constructor.
bool IsTwoPlayerType(uint32_t type) { return type != 1 && type != 2 && type != 3; }
bool ValidRoster(int32_t id) { return id >= 0 && id < NUM_ROSTER_ROWS; }
// Falls back to row 0 when the manager's id is outside the roster, so callers can index
// SkaterRoster with the result directly.
int32_t CurrentId() {
  const int32_t id = TheSkaterManager.GetCurrentSkaterId();
  return ValidRoster(id) ? id : 0;
}
bool CurrentIsCustom() { return (SkaterRoster[CurrentId()].mFlags & ROSTER_CUSTOM) != 0; }

// A font copy of a loaded font with the screen's settings.
void SetupFont(Font& out, const char* name, uint32_t h, uint32_t v, int32_t spacing, int32_t scale, uint32_t r,
               uint32_t g, uint32_t b) {
  // Works on a copy, so the justification, scale and colour set below do not alter the loaded
  // font. When the font is not loaded, the settings still go onto whatever out already holds.
  if (Font* loaded = Font_Get(name)) out = *loaded;
  out.mHJustify = h;
  out.mVJustify = v;
  out.mSpacing = spacing;
  out.mScale = scale;
  out.SetColour(r, g, b);
}

// Gives null when the file is missing or there is no device; a bitmap that was read but cannot
// become a sprite is freed here. Callers must cope with the null.
D3DSprite* LoadBackground(const char* name) {
  int32_t size = 0;
  auto* bitmap = Screens_FileExists(name) ? static_cast<uint8_t*>(FileIO_OpenLoad(name, 1, &size)) : nullptr;
  if (bitmap && D3DDevice) return new D3DSprite(bitmap, name, 1, static_cast<uint32_t>(size));
  Mem_Free(bitmap);
  return nullptr;
}

}  // namespace

// ---- MenuScreenElement ----

MenuScreenElement::MenuScreenElement(Font* font, int32_t x, int32_t y, uint32_t twoPlayer)
    : ScreenElementList(x, y, -1, -1) {
  // Read from the global, not from a parameter, so PlayerSel_Main has to set ShellGameType before
  // it builds the screen.
  const bool career = ShellGameType == 1;
  mMenu = new VerticalMenu2(x, y, 256, 120, 1, 1, career ? 2 : 3, 0);
  if (font) mProperties.mFont = *font;
  // With 2560 against 2048, the highlighted row is drawn a quarter larger than the others.
  mProperties.mHighlightedScale = 2560;
  mProperties.mNormalScale = 2048;
  mProperties.mFont.mScale = 2048;
  for (uint32_t& c : mProperties.mNormalColour) c = 128;
  int32_t n = 0;
  // Each row goes both into mItems, which the destructor deletes, and into the menu, which sets
  // the order. The rows point at mProperties, so it must live as long as they do.
  auto add = [&](int32_t id, const char* text) {
    mItems[n] = new TextMenuItem(id, text, &mProperties);
    mMenu->AddItem(mItems[n]);
    ++n;
  };
  add(1, UiTextTable[217]);
  add(2, UiTextTable[218]);
  // The ids are what HandleMenu switches on, so they stay fixed while rows come and go: career has
  // 1 to 5, the other single-player types 1, 2, 4 and 5, and the two-player types 1, 2 and 5.
  if (career) {
    add(3, UiTextTable[219]);
    add(4, UiTextTable[220]);
  } else if (!twoPlayer) {
    add(4, UiTextTable[221]);
  }
  add(5, UiTextTable[222]);
  mArrows[0] = Screens_FileExists("q7arrow9.bmp") ? new Sprite2("q7arrow9.bmp", 0, 64, 64) : nullptr;
  mArrows[1] = Screens_FileExists("q7arrow8.bmp") ? new Sprite2("q7arrow8.bmp", 0, 64, 64) : nullptr;
  if (mArrows[0] && mArrows[1]) mMenu->SetArrows(mArrows[0], mArrows[1], 5);
  SetAppearanceText();
  mMenu->Layout();
  ResetHighlight();
}

MenuScreenElement::~MenuScreenElement() {
  delete mMenu;
  for (MenuItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
  for (Sprite2*& a : mArrows) {
    delete a;
    a = nullptr;
  }
}

// Row ids start at 1, so 0 tells the caller that there is no such row.
int32_t MenuScreenElement::RowId(int32_t i) const {
  return (mMenu && i >= 0 && i < mMenu->mCount && mMenu->mItems[i]) ? mMenu->mItems[i]->mId : 0;
}

const char* MenuScreenElement::RowText(int32_t id) const {
  for (MenuItem* item : mItems)
    if (item && item->mId == id) return static_cast<TextMenuItem*>(item)->GetText();
  return nullptr;
}

void MenuScreenElement::ResetHighlight() {
  if (mMenu) mMenu->HighlightId(1);
}

// Draw calls this every frame, so a costume change made through the menu shows at once. A custom
// skater gets a plain label, the others a costume letter.
void MenuScreenElement::SetAppearanceText() {
  TextMenuItem* row = nullptr;
  for (MenuItem* item : mItems)
    if (item && item->mId == 2) row = static_cast<TextMenuItem*>(item);
  ZV_ASSERT(row != nullptr, "No item");
  if (row == nullptr) return;
  if (CurrentIsCustom()) {
    row->SetText(UiTextTable[218]);
  } else {
    char text[MENU_TEXT_SIZE];
    const int32_t costume = TheSkaterManager.GetCurrentCostume();
    // Costume 0 gives A and costume 2 gives C; a number outside 0 to 25 is shown as A.
    std::snprintf(text, sizeof text, "%s %c", UiTextTable[223], char('A' + (costume >= 0 && costume < 26 ? costume : 0)));
    row->SetText(text);
  }
}

// Drawing also takes the menu's input: the choice found here is read by HandleMenu on the next
// pass of the loop. A hidden or delayed menu returns before touching mChosen, so the old choice
// stays until the next visible draw.
void MenuScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden || mDelay >= 1) return;
  SetAppearanceText();
  if (Pressed(PAD_UP) || Pressed(PAD_DOWN)) Play(144);
  mMenu->Layout();
  mMenu->Draw();
  // Every frame, with no direction too: the move also runs the rows' stylus test.
  mMenu->MoveHighlight(Menu_GetPadDirection(FrontCurrentPlayer == 1 ? 1 : 0, 0, 6));
  mMenu->UpdateItems();
  // Zeroed on each visible draw, so one press yields one choice and HandleMenu does not act on it
  // again the next frame.
  mChosen = 0;
  if (Pressed(PAD_CROSS)) {
    Play(145);
    // Cleared here so that the same press is not seen again by HandleInput after the menu has
    // taken it.
    Clear(PAD_CROSS);
    mChosen = mMenu->GetHighlightedId();
  }
  ScreenElementList::Draw(xOffset, yOffset);
}

// ---- LoadCustomSkaterWindow ----

LoadCustomSkaterWindow::LoadCustomSkaterWindow(int32_t x, int32_t y) : ScreenElementList(x, y, -1, -1) {
  // Reading a career file fills the global Career block, so the player's own career is kept here
  // meanwhile. If this pointer is null, both backup and restore do nothing.
  mBackup = static_cast<uint8_t*>(Mem_Alloc(uint32_t(kCareerBytes), 0, 1));
  mMenu = new VerticalMenu2(0, 0, kVirtualWidth, kVirtualHeight, 1, 1, 3, 0);
  Font* tricks = Font_Get("q7tricks.fnt");
  if (tricks) mProperties.mFont = *tricks;
  mProperties.mFont.mHJustify = FONT_JUSTIFY_CENTRE;
  for (uint32_t& c : mProperties.mNormalColour) c = 128;
  mProperties.mHighlightedScale = mProperties.mNormalScale = mProperties.mFont.mScale = 3072;
  // Copied after the font and scale are set, so the heading differs from the rows in colour alone.
  // Its normal and highlighted colours are the same, so a highlight would not change it.
  mHeadingProperties = mProperties;
  mHeadingProperties.mHighlightedColour[0] = 145;
  mHeadingProperties.mHighlightedColour[1] = 18;
  mHeadingProperties.mHighlightedColour[2] = 15;
  mHeadingProperties.mNormalColour[0] = 145;
  mHeadingProperties.mNormalColour[1] = 18;
  mHeadingProperties.mNormalColour[2] = 15;
  int32_t n = 0;
  // Ids 0 and up are record numbers into Career.mCustom. The title takes -2 and the last row -1,
  // and HandleInput treats an id outside the record range as leaving the window.
  mItems[n] = new TitleMenuItem(-2, UiTextTable[297], &mHeadingProperties, 0);
  mMenu->AddItem(mItems[n++]);
  for (int32_t r = 0; r < NUM_CUSTOM_SKATERS; ++r) {
    // The text is a placeholder; Update writes the record names once a career has been loaded.
    mItems[n] = new TextMenuItem(r, "TEMP", &mProperties);
    mMenu->AddItem(mItems[n++]);
  }
  mItems[n] = new TextMenuItem(-1, UiTextTable[216], &mProperties);
  mMenu->AddItem(mItems[n++]);
  mArrows[0] = Screens_FileExists("q7arrow9.bmp") ? new Sprite2("q7arrow9.bmp", 0, 64, 64) : nullptr;
  mArrows[1] = Screens_FileExists("q7arrow8.bmp") ? new Sprite2("q7arrow8.bmp", 0, 64, 64) : nullptr;
  if (mArrows[0] && mArrows[1]) mMenu->SetArrows(mArrows[0], mArrows[1], 5);
  mMenu->Layout();
  mMenu->HighlightId(0);
  // Taken already at construction because the destructor restores without asking whether Start
  // ever ran.
  BackupCareer();
}

// Puts the career back even if the window is torn down in the middle of a load. Anything written
// to Career after the last backup is therefore lost when the window is deleted, so such changes
// must be made later.
LoadCustomSkaterWindow::~LoadCustomSkaterWindow() {
  RestoreCareer();
  Mem_Free(mBackup);
  mBackup = nullptr;
  delete mMenu;
  for (MenuItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
  for (Sprite2*& a : mArrows) {
    delete a;
    a = nullptr;
  }
}

void LoadCustomSkaterWindow::BackupCareer() {
  if (mBackup) std::memcpy(mBackup, &Career, size_t(kCareerBytes));
}

void LoadCustomSkaterWindow::RestoreCareer() {
  if (mBackup) std::memcpy(&Career, mBackup, size_t(kCareerBytes));
}

// Opens the career file screen, with the spooler finished before it is set up and resumed after.
// Career must hold the player's own data on entry, since the backup is taken again here.
void LoadCustomSkaterWindow::Start() {
  if (GlobalSpooler) GlobalSpooler->FinishCurrent();
  MMU_InitLoadCareerScreen(1, 0, 1);
  if (GlobalSpooler) GlobalSpooler->Resume();
  BackupCareer();
  mState = 1;
}

// Looks at unused records too, so a free record with a bad colour fails like a used one. A wrong
// version fails all records, as the test is on the whole block.
int32_t LoadCustomSkaterWindow::RecordIsSound(int32_t record) {
  if (Career.mVersion != CAREER_VERSION || record < 0 || record >= NUM_CUSTOM_SKATERS) return 0;
  const CustomSkaterRecord& r = Career.mCustom[record];
  if (r.mInUse != 0 && r.mInUse != 1) return 0;
  if (std::memchr(r.mName, 0, sizeof r.mName) == nullptr) return 0;
  if (r.mStyle < 0 || r.mStyle > 2 || r.mStance < 0 || r.mStance > 1) return 0;
  for (uint8_t c : r.mColours)
    if (c > 35) return 0;
  return 1;
}

// The record has to be taken into the current slot while Career still holds the loaded file;
// restoring first would hand over the player's own record of that number.
void LoadCustomSkaterWindow::Finish(int32_t record) {
  TheSkaterManager.LoadCustomIntoSlot(record);
  RestoreCareer();
}

// Gives 0 while the window is still at work, 1 when a skater was loaded and 2 when it was given up
// or failed. In state 1 the career file screen runs, in state 2 the player picks a record, and
// state 0 is idle.
int32_t LoadCustomSkaterWindow::HandleInput() {
  switch (mState) {
    case 0: return 0;
    case 1: {
      const int32_t r = MMU_UpdateIngameScreen();
      if (r == 1) {
        MMU_FreeIngameScreen(1);
        // A career whose records do not hold together offers none of them.
        bool sound = true;
        // One bad record is enough to refuse the whole file, which then ends like a cancel, with
        // the career restored.
        for (int32_t i = 0; i < NUM_CUSTOM_SKATERS; ++i) sound = sound && RecordIsSound(i);
        if (!sound) {
          Play(146);
          RestoreCareer();
          mState = 0;
          return 2;
        }
        mState = 2;
        mMenu->HighlightId(0);
      } else if (r == 2) {
        MMU_FreeIngameScreen(2);
        RestoreCareer();
        mState = 0;
        return 2;
      }
      return 0;
    }
    case 2: {
      const int32_t direction = Menu_GetPadDirection(FrontCurrentPlayer == 1 ? 1 : 0, 0, 6);
      if (direction != MENU_DIR_NONE) mMenu->MoveHighlight(direction);
      if (Pressed(PAD_CROSS)) {
        Clear(PAD_CROSS);
        const int32_t id = mMenu->GetHighlightedId();
        if (id >= 0 && id < NUM_CUSTOM_SKATERS) {
          // A free record is refused with a sound and the list stays open, so the player can pick
          // another.
          if (Career.mCustom[id].mInUse == 0) {
            Play(146);
            return 0;
          }
          Play(145);
          Finish(id);
          mState = 0;
          return 1;
        }
        // Reached from the last row, whose id of -1 is no record: the window closes and nothing is
        // loaded.
        RestoreCareer();
        mState = 0;
        return 2;
      }
      if (Pressed(PAD_TRIANGLE)) {
        Clear(PAD_TRIANGLE);
        // Start takes a fresh backup, so the player's career must be back in place first. Without
        // this the loaded file's career would overwrite the backup and become the one restored
        // later.
        RestoreCareer();
        Start();
      }
      return 0;
    }
    default:
      ZV_ASSERT(0, "Unrecognized state %d\n", int(mState));
      return 0;
  }
}

// The rows are labelled from Career in state 2 alone, when it holds the loaded file; in the other
// states the labels would come from the wrong data.
int32_t LoadCustomSkaterWindow::Update() {
  if (mHidden) return 0;
  if (mState == 2) {
    for (MenuItem* item : mItems) {
      if (item == nullptr || item->mId < 0 || item->mId >= NUM_CUSTOM_SKATERS) continue;
      const CustomSkaterRecord& r = Career.mCustom[item->mId];
      char name[CUSTOM_NAME_SIZE + 1];
      // The precision limits how much of the record's name is read, so the copy ends within the
      // buffer.
      std::snprintf(name, sizeof name, "%.*s", int(CUSTOM_NAME_SIZE - 1), r.mName);
      char text[MENU_TEXT_SIZE];
      if (r.mInUse) std::snprintf(text, sizeof text, "%s", name);
      else std::snprintf(text, sizeof text, "<%s>", UiTextTable[299]);
      static_cast<TextMenuItem*>(item)->SetText(text);
    }
    mMenu->Layout();
    mMenu->UpdateItems();
  }
  return ScreenElementList::Update();
}

void LoadCustomSkaterWindow::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden) return;
  if (mState == 1) MMU_DrawIngameScreen();
  else if (mState == 2) mMenu->Draw();
  else if (mState != 0) ZV_ASSERT(0, "Unrecognized state %d\n", int(mState));
  ScreenElementList::Draw(xOffset, yOffset);
  Image_DrawTransparentRect(0, 0, kVirtualWidth, kVirtualHeight, 96, 96, 96);
}

// ---- BioScreenElement ----

BioScreenElement::BioScreenElement(int32_t x, int32_t y, int32_t startX, int32_t startY)
    : ScreenElementList(x, y, startX, startY) {
  // The screen's own copy of the font, because the lower-case mapping set next should not reach
  // other users of it.
  SetupFont(mFont, "q7bio.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 1, 2048, 255, 255, 255);
  mFont.SetMapping(FONT_MAP_LOWER);
  mMarker = new SpriteScreenElement("q7scroll.bmp", 2, 16, -1, -1, 0, 0);
  mFrame = new SpriteScreenElement("q7win3.bmp", 0, 0, -1, -1, 0, 0);
  Add(mMarker);
  Add(mFrame);
}

// The text lines are not in the child list, because Draw clips them to the window while the marker
// and frame are drawn whole. So this class also updates and deletes them itself.
BioScreenElement::~BioScreenElement() {
  for (TextScreenElement*& line : mLines) {
    delete line;
    line = nullptr;
  }
}

// The list ends at a null pointer, and a null list gives an empty biography. The old lines are
// deleted first, so this also resets the scroll position.
void BioScreenElement::SetLines(const char* const* lines) {
  for (TextScreenElement*& line : mLines) {
    delete line;
    line = nullptr;
  }
  mLineCount = 0;
  // Each entry takes 10 units, starting at 20. Eight entries end with y at 100, so the last sits
  // at 90 and the range is 3, which shows the marker; seven give -7, which hides it.
  int32_t y = kBioTop;
  for (int32_t i = 0; lines && lines[i]; ++i) {
    // An empty string leaves a blank row: it moves y on but uses up none of the line slots.
    if (lines[i][0] != 0) {
      if (mLineCount >= BIO_MAX_LINES) {
        // The first lines are shown; the rest is dropped after the report.
        ZV_ASSERT(0, "Too many lines of text");
        break;
      }
      mLines[mLineCount++] = new TextScreenElement(lines[i], &mFont, 23, y, -1, -1);
    }
    y += 10;
  }
  // The last line's position sets the range: seven lines or fewer need no
  // scrolling.
  mRange = (y - 10) - 87;
  mMarker->mHidden = mRange < 1 ? 1 : 0;
}

// Moves the text up by one unit a call. Checking the last line before the move means that a last
// line at 90 stops at 72, after 18 calls.
void BioScreenElement::ScrollUp() {
  if (mLineCount == 0 || mLines[mLineCount - 1]->mTargetY < kBioBottom) return;
  for (int32_t i = 0; i < mLineCount; ++i) mLines[i]->mTargetY -= 1;
}

// The reverse of ScrollUp; it stops when the first line is back at its starting height of 20.
void BioScreenElement::ScrollDown() {
  if (mLineCount == 0 || mLines[0]->mTargetY >= kBioTop) return;
  for (int32_t i = 0; i < mLineCount; ++i) mLines[i]->mTargetY += 1;
}

// Covers the scroll strip, x 67 to 83 and y 138 to 288. It returns 1 for a stylus over the strip
// even when it is not down.
int32_t BioScreenElement::CheckStylusHit() {
  if (mHidden) return 0;
  if (Stylus.mX < 67 || Stylus.mX > 83 || Stylus.mY < 138 || Stylus.mY > 288) return 0;
  Stylus.mHit = 1;
  if (Stylus.mDown) {
    // The strip injects a pad button instead of moving the lines. With the marker at 16, a touch
    // above y 146 injects one button and a touch below 152 the other, while 146 to 152, on the
    // marker, does nothing.
    const int32_t thumb = mMarker ? mMarker->mTargetY : 16;
    if (Stylus.mY < thumb + 130) Input_InjectPadButton(0x1000);
    else if (Stylus.mY > thumb + 136) Input_InjectPadButton(0x4000);
  }
  return 1;
}

int32_t BioScreenElement::Update() {
  if (Held(PAD_DOWN)) ScrollUp();
  else if (Held(PAD_UP)) ScrollDown();
  // The lines are rebuilt when the shown id differs from the current one; mShownSkater starts at
  // -1, which is no roster id, so the first update fills them. Doing it before the marker is
  // placed sends the marker back to the top for a new skater.
  const int32_t id = CurrentId();
  if (id != mShownSkater) {
    SetLines(SkaterRoster[id].mBio);
    mShownSkater = id;
  }
  const int32_t first = mLineCount > 0 ? mLines[0]->mTargetY : kBioTop;
  // Scales the distance scrolled to the marker's track. With ten entries the range is 23, so after
  // 8 steps the first line is at 12 and the marker at 8 * 49 / 28 + 16 = 30. The divisor is held
  // at 1 or more because short biographies have a negative range.
  mMarker->mTargetY = (kBioTop - first) * 49 / (mRange + 5 > 0 ? mRange + 5 : 1) + 16;
  for (int32_t i = 0; i < mLineCount; ++i) mLines[i]->Update();
  // The list update runs the stylus test first.
  return ScreenElementList::Update();
}

void BioScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden || mDelay >= 1) return;
  const int32_t cx = mCurrentX + 23, cy = mCurrentY + 10;
  // The two renderers take the packets in opposite order, so the clip and the full area swap
  // places around the lines. In either mode the clip is in force for the text and the full screen
  // for the marker and frame that follow.
  if (RenderMode) Image_SetDrawArea(cx, cy, 165, 67, 0);
  else Image_SetDrawArea(0, 0, kVirtualWidth, kVirtualHeight, 0);
  for (int32_t i = 0; i < mLineCount; ++i) mLines[i]->Draw(mCurrentX + xOffset, mCurrentY + yOffset);
  if (RenderMode) Image_SetDrawArea(0, 0, kVirtualWidth, kVirtualHeight, 0);
  else Image_SetDrawArea(cx, cy, 165, 67, 0);
  ScreenElementList::Draw(xOffset, yOffset);
}

// ---- StatsScreenElement ----

StatsScreenElement::StatsScreenElement(int32_t x, int32_t y) : ScreenElementList(x, y, -1, -1) {
  // One sprite serves every stat row, so it is kept out of the child list, which would draw it
  // once more at its own position.
  mDots = new SpriteScreenElement("q7dots.bmp", 0, 0, -1, -1, 0, 0);
}

StatsScreenElement::~StatsScreenElement() { delete mDots; }

int32_t StatsScreenElement::Update() {
  if (!mHidden && mDots) mDots->Update();
  return ScreenElementList::Update();
}

void StatsScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden || mDelay >= 1 || mDots == nullptr) return;
  const SkaterProgress* p = Career_GetSkaterProgress(CurrentId());
  if (p == nullptr) return;
  for (int32_t i = 0; i < NUM_STATS; ++i) {
    // Clamped before use, since the stat sets the width of the clip below.
    int32_t stat = p->mStats[i];
    if (stat < 0) stat = 0;
    if (stat > STAT_MAXIMUM) stat = STAT_MAXIMUM;
    // The sprite is a full row of dots and the clip uncovers as many as the stat: a stat of 3
    // leaves 3 * MENU_DOT_WIDTH visible. As in the biography, the clip and the full area trade
    // places by render mode.
    if (RenderMode) Image_SetDrawArea(mCurrentX, 0, stat * MENU_DOT_WIDTH, kVirtualHeight, 0);
    else Image_SetDrawArea(0, 0, kVirtualWidth, kVirtualHeight, 0);
    if (stat > 0) mDots->Draw(mCurrentX + xOffset, mCurrentY + yOffset + 8 * i);
    if (RenderMode) Image_SetDrawArea(0, 0, kVirtualWidth, kVirtualHeight, 0);
    else Image_SetDrawArea(mCurrentX, 0, stat * MENU_DOT_WIDTH, kVirtualHeight, 0);
  }
}

// ---- MultiPlayerScreenElement ----

MultiPlayerScreenElement::MultiPlayerScreenElement(Font* font, int32_t x, int32_t y, int32_t startX, int32_t startY)
    : ScreenElementList(x, y, startX, startY), mFont(font) {
  mPlayerLine = new TextScreenElement("DUMMY", font, 64, 6, -1, -1);
  mChoose = new TextScreenElement(UiTextTable[226], font, 26, 22, -1, -1);
  Add(mPlayerLine);
  Add(mChoose);
}

int32_t MultiPlayerScreenElement::Update() {
  ZV_ASSERT(FrontCurrentPlayer >= 0 && FrontCurrentPlayer < 8, "Invalid list count");
  char text[32];
  // Players count from 0 in the code and from 1 on the screen, so FrontCurrentPlayer 1 is shown as
  // 2.
  std::snprintf(text, sizeof text, "%s %d", UiTextTable[227], int(FrontCurrentPlayer + 1));
  mPlayerLine->SetText(text);
  return ScreenElementList::Update();
}

// Puts the caption back at the right edge, x 512, and clears its arrival mark. It is called at
// each change of turn.
void MultiPlayerScreenElement::Reset() {
  mCurrentX = kVirtualWidth;
  mArrived = 0;
}

// ---- PlayerSelectScreen ----

PlayerSelectScreen::PlayerSelectScreen(uint32_t gameType) : ScreenElementList(0, 0, -1, -1), mGameType(gameType) {
  Create_ReleaseSpooler();
  SetupFont(mFontA, "q7font2.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 0, 2048, 128, 128, 128);
  SetupFont(mFontB, "q7font1.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, -1, 2048, 128, 128, 128);
  SetupFont(mFontC, "q7font3.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 0, 2048, 128, 128, 128);
  // The custom rows of the roster can be chosen only if their career record is in use. This is
  // settled before the first Update, which moves an unavailable skater to row 0.
  for (int32_t id = 0; id < NUM_ROSTER_ROWS; ++id) {
    if (!(SkaterRoster[id].mFlags & ROSTER_CUSTOM)) continue;
    const int32_t c = SkaterManager_GetCustomIndex(id);
    if (c >= 0 && c < NUM_CUSTOM_SKATERS) SkaterRoster[id].mAvailable = Career.mCustom[c].mInUse ? 1 : 0;
  }
  mTwoPlayer = IsTwoPlayerType(gameType) ? 1 : 0;
  mState = 0;
  // Replaces the 0 just set with the state kept when the screen was left. A resume request then
  // overrides both with the menu state, and is cleared so that it counts once.
  RestoreState();
  if (SkaterSelectResume) {
    SkaterSelectResume = 0;
    mState = 1;
  }
  const bool freeMode = gameType == 2 || gameType == 3;
  mPreview = new SkaterScreenElement(freeMode ? 1 : 0, &mFontA, 340, 16, 340, -200);
  mLoadWindow = new LoadCustomSkaterWindow(0, 0);
  Add(mPreview);
  Add(mLoadWindow);
  struct PromptRow {
    const char* bitmap;
    int32_t x, y;
  };
  // All seven start at y 260, below the 240-line screen. DrawAll sets the target of the first five
  // each frame, so their y here is soon replaced; the last two keep 220 from this table.
  static const PromptRow kPrompts[7] = {{"qevSelectA.bmp", 140, 220}, {"QevBlank.bmp", -41, 999},
                                        {"qevBlank.bmp", -103, 999},  {"QevRotate.bmp", 308, 220},
                                        {"qevBlank.bmp", -261, 999},  {"qevAccept.bmp", 420, 220},
                                        {"qevBack.bmp", 50, 220}};
  for (int32_t i = 0; i < 7; ++i) {
    mPrompts[i] = new PromptScreenElement(kPrompts[i].bitmap, " ", &mFontA, kPrompts[i].x, kPrompts[i].y,
                                          kPrompts[i].x, kVirtualHeight + 20);
    Add(mPrompts[i]);
  }
  mName = new TextScreenElement("SKATER NAME HERE", &mFontB, 66, 35, -1, -1);
  mStats = new StatsScreenElement(154, 45);
  mPlayerCount = 1;
  bool slot0Loaded = false;
  // A slot still holding a loaded custom skater is set back to roster row 0. Slot 0's state is
  // noted first, because the preview should still open on the load entry for that player.
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (TheSkaterManager.IsLoadedCustom(slot)) {
      if (slot == 0) slot0Loaded = true;
      // This free function takes the id first and the slot second, the reverse of the manager's
      // own SetSkater used at the end of PlayerSel_Main.
      SkaterManager_SetSkater(0, slot);
    }
  }
  TheSkaterManager.SetCurrentSlot(FrontCurrentPlayer);
  TheSkaterManager.ReleaseLoadedSkater();
  // At most one of the caption and the career panel exists, and types 2 and 3 have neither, so
  // users of these pointers test for null. The player count decides how many turns NextPlayer
  // allows.
  if (mTwoPlayer) {
    mCaption = new MultiPlayerScreenElement(&mFontB, 270, 163, 512, 163);
    if (gameType == 4 || gameType == 5 || gameType == 7 || gameType == 8 || gameType == 9) mPlayerCount = 2;
  } else if (gameType == 1) {
    mCareer = new CareerScreenElement(&mFontC, 244, 144, 512, 144);
  }
  mBio = new BioScreenElement(65, 127, -512, 127);
  mMenu = new MenuScreenElement(&mFontB, 25, 108, mTwoPlayer);
  Add(mName);
  Add(mStats);
  if (mCaption) Add(mCaption);
  if (mCareer) Add(mCareer);
  Add(mBio);
  Add(mMenu);
  mPreview->Refresh();
  mPreview->SetShownEntry(slot0Loaded ? PLAYER_LOAD_ENTRY : CurrentId());
  if (mPreview->GetShownEntry() == 17) mPreview->StepSkater(+1);
  mBackground = LoadBackground("q7bgd1.bmp");
}

PlayerSelectScreen::~PlayerSelectScreen() {
  ZV_ASSERT(mBackground != nullptr || D3DDevice == nullptr, "No background");
  delete mBackground;
  mBackground = nullptr;
  Spool_FreeUnusedPalettes();
  Pal_FreeUnused();
  Vram_EmptyHook();
  // The named members such as mPreview and mBio point at these same objects, so they are not
  // deleted separately. Deleting the load window here also restores Career. The fonts are members
  // and outlive the children that use them.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  mChildCount = 0;
}

// Called from HandleMenu alone, where the state is the menu, so a return from the shop or an
// editor opens on the menu again. The value is a global because the screen object is deleted in
// between.
void PlayerSelectScreen::SaveState() { SkaterSelectKeptState = int32_t(mState); }
void PlayerSelectScreen::RestoreState() { mState = uint32_t(SkaterSelectKeptState); }

void PlayerSelectScreen::ShowPrompts(int32_t show) {
  for (PromptScreenElement* p : mPrompts)
    if (p) p->mHidden = show ? 0 : 1;
}

int32_t PlayerSelectScreen::Update() {
  // The slot is set first because CurrentId and the custom test both read the manager's current
  // slot. A skater that is no longer available gives way to row 0 before the name is fetched.
  TheSkaterManager.SetCurrentSlot(FrontCurrentPlayer);
  if (SkaterRoster[CurrentId()].mAvailable == 0) TheSkaterManager.SetCurrentSkater(0);
  if (mPreview->IsLoadEntry()) {
    mName->SetText(UiTextTable[224]);
  } else {
    char name[ROSTER_NAME_SIZE];
    TheSkaterManager.GetSkaterName(FrontCurrentPlayer, name, sizeof name);
    Font_FitText(&mFontB, name, 230);
    mName->SetText(name);
  }
  mPreview->UpdateSpool();
  return ScreenElementList::Update();
}

// Gives 1 when a skater or the load entry was taken, 2 when the first player backs out of the
// screen, and 0 otherwise.
int32_t PlayerSelectScreen::HandleSkaterChoice() {
  if (Pressed(PAD_LEFT)) {
    Play(144);
    Clear(PAD_LEFT);
    mPreview->StepSkater(-1);
    mPreview->Refresh();
  } else if (Pressed(PAD_RIGHT)) {
    Play(144);
    Clear(PAD_RIGHT);
    mPreview->StepSkater(+1);
    mPreview->Refresh();
  }
  if (Pressed(PAD_CROSS)) {
    Clear(PAD_CROSS);
    // The load entry passes without the availability test, as the skater it stands for has not
    // been loaded yet.
    if (mPreview->IsLoadEntry() || SkaterRoster[CurrentId()].mAvailable != 0) {
      Play(145);
      return 1;
    }
    ZV_ASSERT(0, "Skater %d is not available", CurrentId());
    Play(146);
    return 0;
  }
  if (Pressed(PAD_TRIANGLE)) {
    Play(147);
    Clear(PAD_TRIANGLE);
    // Backing out on the load entry leaves no loaded skater behind: the slot returns to roster row
    // 0.
    if (mPreview->IsLoadEntry()) SkaterManager_SetSkater(0, FrontCurrentPlayer);
    if (FrontCurrentPlayer == 0) return 2;
    // A later player's back step does not leave the screen but returns the turn to the player
    // before.
    FrontCurrentPlayer -= 1;
    if (mCaption) mCaption->Reset();
    TheSkaterManager.SetCurrentSlot(FrontCurrentPlayer);
    // The entry to show is picked before ReleaseLoadedSkater runs, while the slot can still be
    // asked for its loaded state. The constructor and NextPlayer keep the same order.
    mPreview->SetShownEntry(TheSkaterManager.IsLoadedCustom(FrontCurrentPlayer) ? PLAYER_LOAD_ENTRY : CurrentId());
    TheSkaterManager.ReleaseLoadedSkater();
    mPreview->Refresh();
    return 0;
  }
  // Presses nobody used are dropped, so they cannot act later in another state.
  ClearBothPads();
  return 0;
}

// Gives 0 to stay in the menu, 1 to leave for the screen in ShellScreen and 2 to return to the
// skater choice. The choice itself was made in the menu's last Draw.
int32_t PlayerSelectScreen::HandleMenu() {
  switch (mMenu->GetChoice()) {
    case 1:
      // With another player to come, 2 sends the screen back to the skater choice for that turn;
      // after the last one, NextPlayer has set the level select and 1 leaves.
      return NextPlayer() ? 2 : 1;
    case 2:
      // The same row opens the appearance editor for a custom skater but only steps to the next
      // costume for the others.
      if (CurrentIsCustom()) {
        SaveState();
        ShellScreen = CREATA_SKATA_APEARENCE;
        return 1;
      }
      mPreview->NextCostume();
      return 0;
    case 3:
      ShellScreen = STATS_EDITOR;
      SaveState();
      return 1;
    case 4:
      ShellScreen = TRICK_SELECT;
      SaveState();
      return 1;
    case 5:
      ShellScreen = EQUIPMENT_SELECT;
      SaveState();
      return 1;
    default:
      break;
  }
  if (Pressed(PAD_TRIANGLE)) {
    Play(147);
    Clear(PAD_TRIANGLE);
    return 2;
  }
  ClearBothPads();
  return 0;
}

// Passes the turn on and returns 1, or returns 0 after the last player. With two players the first
// call moves to player 1 and the second ends the screen; with one, the first call already does.
int32_t PlayerSelectScreen::NextPlayer() {
  FrontCurrentPlayer += 1;
  // The turn has already passed, so these reads go to the next player's pad. Clearing after each
  // one discards what was pressed during the five polls.
  if (mGameType == 7) {
    for (int32_t i = 0; i < 5; ++i) {
      Win_Poll();
      ReadActivePad();
      ClearBothPads();
    }
  }
  if (FrontCurrentPlayer >= mPlayerCount) {
    ShellScreen = LEVEL_SELECT;
    return 0;
  }
  TheSkaterManager.SetCurrentSlot(FrontCurrentPlayer);
  mPreview->SetShownEntry(TheSkaterManager.IsLoadedCustom(FrontCurrentPlayer) ? PLAYER_LOAD_ENTRY : CurrentId());
  TheSkaterManager.ReleaseLoadedSkater();
  if (mCaption) mCaption->Reset();
  mPreview->Refresh();
  return 1;
}

// Gives 0 to go on, 1 to leave for the next screen and 2 to back out. Turning the preview comes
// before the switch, so it works in all three states.
int32_t PlayerSelectScreen::HandleInput() {
  if (Held(PAD_CIRCLE)) mPreview->Rotate(-30);
  if (Held(PAD_SQUARE)) mPreview->Rotate(30);
  switch (mState) {
    case 0: {
      const int32_t r = HandleSkaterChoice();
      if (r == 1) {
        mMenu->ResetHighlight();
        // The load entry has no skater to dress or equip yet, so it opens the load window instead
        // of the menu.
        if (mPreview->IsLoadEntry()) {
          mState = 2;
          mLoadWindow->Start();
        } else {
          mState = 1;
        }
      } else if (r == 2) {
        return 2;
      }
      return 0;
    }
    case 1: {
      const int32_t r = HandleMenu();
      if (r == 1) return 1;
      if (r == 2) mState = 0;
      return 0;
    }
    case 2: {
      const int32_t r = mLoadWindow->HandleInput();
      if (r == 1) {
        // A loaded custom skater skips the menu: the turn passes straight to the next player, or
        // the screen ends.
        if (NextPlayer()) {
          mState = 0;
          return 0;
        }
        return 1;
      }
      if (r == 2) mState = 0;
      return 0;
    }
    default:
      ZV_ASSERT(0, "Unrecognized state %d", int(mState));
      return 0;
  }
}

// Hides the state-dependent parts first and then shows what the current state needs, so a change
// of state needs no clean-up of its own.
void PlayerSelectScreen::DrawAll() {
  mBio->mHidden = 1;
  mMenu->mHidden = 1;
  mStats->mHidden = 1;
  mName->mHidden = 1;
  ShowPrompts(0);
  // Sends the first five prompts below the screen; the cases below bring back the ones they need
  // by setting y 220. The last two are not moved, only hidden or shown.
  for (int32_t i = 0; i < 5; ++i) mPrompts[i]->mTargetY = 260;
  if (mCaption) mCaption->mHidden = 1;
  mLoadWindow->mHidden = 1;
  const bool load = mPreview->IsLoadEntry() != 0;
  switch (mState) {
    case 0:
      if (!load) mBio->mHidden = 0;
      if (mCaption) mCaption->mHidden = 0;
      ShowPrompts(1);
      mPrompts[0]->mTargetY = 220;
      // The load entry has no biography and no costume of its own to turn to, so these three
      // prompts stay away.
      if (!load) mPrompts[2]->mTargetY = mPrompts[3]->mTargetY = mPrompts[4]->mTargetY = 220;
      mStats->mHidden = 0;
      mName->mHidden = 0;
      break;
    case 1:
      mMenu->mHidden = 0;
      ShowPrompts(1);
      mPrompts[1]->mTargetY = mPrompts[3]->mTargetY = mPrompts[4]->mTargetY = 220;
      mStats->mHidden = 0;
      mName->mHidden = 0;
      break;
    case 2: mLoadWindow->mHidden = 0; break;
    default: ZV_ASSERT(0, "Unrecognized state %d\n", int(mState)); break;
  }
  if (mState == 2 && mLoadWindow->IsChoosing()) {
    ShowPrompts(1);
    mPrompts[1]->mTargetY = 220;
    mPrompts[1]->Draw(0, 0);
    mPrompts[5]->Draw(0, 0);
    mPrompts[6]->Draw(0, 0);
  }
  ScreenElementList::Draw(0, 0);
  // The 3D views leave their clip behind them in the table: the hardware
  // renderer walks the front entry from its last packet, so this one opens it
  // on the whole screen.
  if (!RenderMode) Image_SetDrawArea(0, 0, kVirtualWidth, kVirtualHeight, 0);
  ZV_ASSERT(mBackground != nullptr || D3DDevice == nullptr, "No background");
  if (mBackground && pDoubleBuffer && pDoubleBuffer->orderingTable)
    mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

// ---- The module ----

int32_t PlayerSel_Main(uint32_t gameType) {
  HostScreenId = kSkaterSelectContext;
  Pal_Shutdown();
  // The screen runs with a different second palette setting from the one put back at the end, so
  // the palettes are shut down and set up again on both sides.
  Pal_Init(256, 96);
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  // The fonts must be loaded before the screen is built, since its constructors copy them. The
  // flags make sure that only fonts loaded here are unloaded again.
  bool loaded[5] = {};
  for (int32_t i = 0; i < 5; ++i) loaded[i] = Font_Load(kFonts[i]) != nullptr;
  ShellGameType = gameType;
  ThePlayerSelectScreen = new PlayerSelectScreen(gameType);
  // Keeps the press that opened the screen from also choosing the first skater.
  ClearBothPads();
  Utils_StopScreenFlash();
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  // ReadActivePad changes CurrentPlayerIndex with the turn, so the caller's value is put back
  // after the loop.
  const int32_t keptPlayer = CurrentPlayerIndex;
  int32_t last = 0;
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    if (FE_CountFrame()) {
      last = 2;
      break;
    }
    FE_FadeSample();
    // Runs before the pad is read, on presses from the frame before. This lets the menu's Draw
    // take its cross press first and HandleMenu pick up the resulting choice here.
    last = ThePlayerSelectScreen->HandleInput();
    if (last == 1 || last == 2) break;
    DB_Swap();
    Main_GetCurrentOT();
    ReadActivePad();
    // Leaves with last still 0, so quitting this way starts the flash and returns 0, unlike
    // backing out.
    if (FrontEnd2_CheckQuitCombo()) break;
    ThePlayerSelectScreen->Update();
    ThePlayerSelectScreen->DrawAll();
    FE_PaceAndDraw();
  }
  CurrentPlayerIndex = keptPlayer;
  Create_ReleaseSpooler();
  BackgroundColour = keptBack;
  // Must come before the fonts are unloaded, and before Career is written below, because the load
  // window's destructor copies its backup over Career.
  delete ThePlayerSelectScreen;
  ThePlayerSelectScreen = nullptr;
  if (last != 2) Utils_StartScreenFlash(236, 1);
  for (int32_t i = 0; i < 5; ++i)
    if (loaded[i]) Font_Unload(kFonts[i]);
  HostScreenId = 0;
  // Slots with an invalid or unavailable skater fall back to row 0 before the ids are published,
  // so PlayerSkaterIds holds usable roster rows.
  for (int32_t slot = 0; slot < SKATERMAN_SLOTS; ++slot) {
    const int32_t id = TheSkaterManager.GetSkaterId(slot);
    if (!ValidRoster(id) || SkaterRoster[id].mAvailable == 0) TheSkaterManager.SetSkater(slot, 0);
  }
  PlayerSkaterIds[0] = TheSkaterManager.GetSkaterId(0);
  PlayerSkaterIds[1] = TheSkaterManager.GetSkaterId(1);
  if (ShellScreen == LEVEL_SELECT) {
    SkaterManager_ClearSelection();
  } else if (ShellScreen == EQUIPMENT_SELECT || ShellScreen == CREATA_SKATA_APEARENCE) {
    // The active player stays for the screen that follows.
  } else {
    FrontCurrentPlayer = 0;
  }
  TheSkaterManager.SetCurrentSlot(FrontCurrentPlayer);
  Pal_Shutdown();
  Pal_Init(256, 80);
  // Written after the screen is gone; set any earlier, the zeroes would be undone by the career
  // restore.
  Career.mHandicap[0] = Career.mHandicap[1] = 0;
  // Backing out, or an end signalled by FE_CountFrame, gives -1; every other way out gives 0.
  return last == 2 ? -1 : 0;
}

// Without a parameter the game type last set in ShellGameType is used again. The result pointer
// may be null, as the same value is also returned.
int32_t PlayerSel_ModuleEntry(void* parameter, int32_t* result) {
  const uint32_t type = parameter ? uint32_t(*static_cast<int32_t*>(parameter)) : ShellGameType;
  const int32_t r = PlayerSel_Main(type);
  if (result) *result = r;
  return r;
}
