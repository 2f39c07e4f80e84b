/*
 * Builds and runs a pick-one text menu from parallel arrays of ids and texts. The constructor
 * makes the items, hands them to a scrolling or a vertical menu and highlights the first id that
 * is not negative. Update then moves the highlight from the pad, and HandleButtons returns 1 once
 * the player confirms or goes back. After that GetSelection gives the chosen id, or -1 for back.
 * The items point at this object's mProperties, so they must not outlive it.
 */
#include "game/frontend/commonfe.h"

#include <cstring>

#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/font.h"
#include "pc/debug.h"

void MenuWrapper::Update() {}
int32_t MenuWrapper::HandleButtons() { return 0; }
int32_t MenuWrapper::GetSelection() { return mSelection; }

TextMenuWrapper::TextMenuWrapper(const char* const* texts, const int32_t* ids, int32_t count, const char* fontName,
                                 int32_t scrolling) {
  if (scrolling) {
    auto* menu = new ScrollingMenu2(80, 60, 352, 120, 1, 4, 0, 0);
    menu->mSizeToWidest = 1;
    mMenu = menu;
  } else {
    mMenu = new VerticalMenu2(0, 0, 512, 256, 1, 1, 4, 0);
  }
  mMenu->mFrame = 1;
  if (Font* font = fontName ? Font_Get(fontName) : nullptr) mProperties.mFont = *font;
  mProperties.mFont.mSpacing = 2;
  const bool ingame = fontName && std::strcmp(fontName, "ingame1.fnt") == 0;
  mProperties.mHighlightedScale = ingame ? 3500 : 3675;
  mProperties.mNormalScale = ingame ? 3000 : 3072;
  if (count > TEXT_WRAPPER_ITEMS) {
    ZV_ASSERT(false, "too many items in menu wrapper");
    count = TEXT_WRAPPER_ITEMS;
  }
  if (!texts || !ids) count = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Id -1 passes the tall flag as 1; any other negative id makes a heading of normal height.
    MenuItem* item = ids[i] < 0 ? static_cast<MenuItem*>(new TitleMenuItem(ids[i], texts[i], &mProperties, ids[i] == -1))
                                : static_cast<MenuItem*>(new TextMenuItem(ids[i], texts[i], &mProperties));
    mItems[mCount++] = item;
    mMenu->AddItem(item);
  }
  for (int32_t i = 0; i < mCount; ++i) {
    if (ids[i] >= 0) {
      mMenu->HighlightId(ids[i]);
      break;
    }
  }
  mPad = 0;
  mDelayedRepeat = 0;
  mMenu->Layout();
  // Only headings: nothing is highlighted.
  bool choosable = false;
  for (int32_t i = 0; i < mCount; ++i) choosable = choosable || ids[i] >= 0;
  // With no highlighted item, a confirm in HandleButtons leaves the selection at -1, the same
  // result as back.
  if (!choosable)
    for (int32_t i = 0; i < mCount; ++i) mItems[i]->SetHighlighted(0);
}

TextMenuWrapper::~TextMenuWrapper() {
  // The menu does not own its items, so they are deleted here. Unused slots are null, which delete
  // accepts.
  for (MenuItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
  delete mMenu;
  mMenu = nullptr;
}

void TextMenuWrapper::Update() {
  const int32_t direction = Menu_GetPadDirection(mPad, mDelayedRepeat, 6);
  if (direction == MENU_DIR_UP || direction == MENU_DIR_DOWN) SFX_Play(144, 8192, 0);
  mMenu->MoveHighlight(direction);
  mMenu->UpdateItems();
}

int32_t TextMenuWrapper::HandleButtons() {
  // A pad number outside the table falls back to pad 0.
  PadRecord& pad = PadRecords[mPad < NUMPADS ? mPad : 0];
  PadButton& confirm = pad.buttons[PAD_CROSS];
  PadButton& start = pad.buttons[PAD_START];
  if (confirm.pressed || start.pressed) {
    // Both presses are consumed, so neither can act again on the next screen.
    confirm.pressed = 0;
    start.pressed = 0;
    mSelection = -1;
    for (int32_t i = 0; i < mCount; ++i)
      if (mItems[i] && mItems[i]->mHighlighted) {
        mSelection = mItems[i]->mId;
        break;
      }
    SFX_Play(145, 8192, 0);
    return 1;
  }
  PadButton& back = pad.buttons[PAD_TRIANGLE];
  if (back.pressed) {
    back.pressed = 0;
    mSelection = -1;
    SFX_Play(147, 8192, 0);
    return 1;
  }
  return 0;
}
