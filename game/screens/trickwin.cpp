/*
 * Lets the player bind tricks to button combinations and buy the ones not yet owned. The page is a
 * state machine: a category leads to its list of slots, a slot to the tricks that fit it, and a
 * trick not owned to a purchase dialog or a warning. HandleInput passes each frame to the handler
 * for mState, the handler may change the state, and Draw then shows what belongs to it. The slot
 * menu stays alive under the later states, so its highlight keeps telling which slot is being
 * edited. Bindings are written straight to the career data through mConfig.
 */
#include "game/screens/trickwin.h"

#include <cstdio>
#include <cstring>

#include "game/engine/image.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/textwin.h"
#include "game/frontend/uitext.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/trickdb.h"
#include "pc/debug.h"

namespace {

// Marks an empty slot or special entry. The entries are bytes, so 255 cannot also be a trick
// index.
constexpr uint8_t kNone = 255;
// Upper bound for indexes into SpecialComboTable; the list may end sooner, at the first combo with
// a count of 0.
constexpr int32_t kKeys = 36;

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

// Linked after the dialog or warning, so it lies behind them and over the rest.
void DarkenScreen() { Image_DrawTransparentRect(0, 0, 512, 240, 32, 32, 32); }

// Clears the press it reports, so one press acts once and is not seen again by the next state's
// handler.
bool Pressed(int32_t button) {
  PadButton& b = PadRecords[0].buttons[button];
  if (!b.pressed) return false;
  b.pressed = 0;
  return true;
}

// Each font member gets its own copy to adjust, and a font that is not loaded yields a default one
// with the same settings.
Font FontCopy(const char* name, uint32_t hJustify, int32_t scale) {
  Font f;
  if (const Font* loaded = Font_Get(name)) f = *loaded;
  f.mHJustify = hJustify;
  f.mVJustify = 3;
  f.mSpacing = 0;
  f.mScale = scale;
  f.SetColour(128, 128, 128);
  return f;
}

void SetTriple(uint32_t* t, uint32_t r, uint32_t g, uint32_t b) {
  t[0] = r;
  t[1] = g;
  t[2] = b;
}

// The final button decides which category a combo belongs to. A count outside 1 to 3 gives 0,
// which matches none of the codes tested here.
int32_t LastCode(const KeyCombo& c) { return (c.mCount >= 1 && c.mCount <= 3) ? c.mButtons[c.mCount - 1] : 0; }

SkaterProgress* Progress() { return Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId()); }

// A null config counts as no specials in use.
int32_t SpecialsInUse(const TrickConfig* c) {
  int32_t n = 0;
  for (int32_t i = 0; c && i < SPECIAL_TRICKS; i++) n += c->mSpecialTricks[i] != kNone;
  return n;
}

// The special entry bound to a key, -1 when none.
int32_t SpecialOnKey(const TrickConfig* c, int32_t key) {
  for (int32_t i = 0; c && i < SPECIAL_TRICKS; i++)
    if (c->mSpecialTricks[i] != kNone && c->mSpecialSlots[i] == key) return i;
  return -1;
}

// The reverse lookup of SpecialOnKey. Empty entries are skipped, so asking for 255 finds nothing.
int32_t SpecialOfTrick(const TrickConfig* c, int32_t trick) {
  for (int32_t i = 0; c && i < SPECIAL_TRICKS; i++)
    if (c->mSpecialTricks[i] != kNone && c->mSpecialTricks[i] == trick) return i;
  return -1;
}

// Binds a special to a key (255: frees the key); 0 when no entry is free.
int32_t SetSpecialTrick(TrickConfig* c, int32_t key, int32_t trick) {
  if (c == nullptr) return 0;
  // mSpecialTricks and mSpecialSlots are parallel: entry i binds one trick to one key. The entry
  // number has no meaning of its own, so both lookups search.
  const int32_t onKey = SpecialOnKey(c, key);
  if (trick == kNone) {
    if (onKey < 0) return 0;
    // Both halves are cleared together, so the freed entry can be taken for another key.
    c->mSpecialTricks[onKey] = c->mSpecialSlots[onKey] = kNone;
    return 1;
  }
  const int32_t existing = SpecialOfTrick(c, trick);
  // A special may sit on one key at a time; asking for it on a second key is refused instead of
  // moving it.
  if (existing >= 0 && existing != onKey && c->mSpecialSlots[existing] != key) return 0;
  // A key that already has a special keeps its entry and just changes trick, so replacing works
  // even when no entry is free.
  if (onKey >= 0) {
    c->mSpecialTricks[onKey] = uint8_t(trick);
    return 1;
  }
  for (int32_t i = 0; i < SPECIAL_TRICKS; i++) {
    if (c->mSpecialTricks[i] != kNone) continue;
    c->mSpecialTricks[i] = uint8_t(trick);
    c->mSpecialSlots[i] = uint8_t(key);
    return 1;
  }
  return 0;
}

}  // namespace

// Tests a trick's flags against the roster. Each test can refuse the trick, and one that passes
// them all is allowed. It says nothing about ownership or price.
bool TrickWin_IsTrickAllowed(int32_t skater, uint32_t flags) {
  // There is no early exit, so the last matching row wins; -1 means that no row has the flag.
  auto lastWith = [](uint32_t flag) {
    int32_t found = -1;
    for (int32_t i = 0; i < NUM_ROSTER_ROWS; i++)
      if (SkaterRoster[i].mFlags & flag) found = i;
    return found;
  };
  const uint32_t own = (skater >= 0 && skater < NUM_ROSTER_ROWS) ? SkaterRoster[skater].mFlags : 0;
  // A trick with both bits, such as 0x88, is refused unless the skater's own row has 0x100. An id
  // outside the roster counts as having no flags.
  if ((flags & 0x08) && (flags & 0x80) && !(own & 0x100)) return false;
  struct Rule {
    uint32_t trickFlag, rosterFlag;
  } rules[] = {{0x80, 0x100}, {0x40, 0x80}, {0x20, 0x40}};
  // Each trick flag is tied to a roster row found by its flag, and the trick stays hidden while
  // that row is unavailable. For example, 0x40 looks for the row with 0x80 and is refused if its
  // mAvailable is 0. If no row has the flag, nothing is refused.
  for (const Rule& r : rules) {
    if (!(flags & r.trickFlag)) continue;
    const int32_t row = lastWith(r.rosterFlag);
    if (row >= 0 && SkaterRoster[row].mAvailable == 0) return false;
  }
  if ((flags & 0x10) && (SkaterRoster[0].mFlags & 8)) return false;
  return true;
}

// Turns button codes into characters of the symbol font: codes 1 and 10 give "GD". Codes outside 1
// to 12 are left out, a null combo gives an empty string, and room is kept for the terminator.
void TrickWin_FormatCombo(const KeyCombo* combo, char* out, int32_t size) {
  static const char kGlyphs[13] = {0, 'G', 'H', 'E', 'F', 'J', 'I', 'K', 'L', 'B', 'D', 'C', 'A'};
  if (out == nullptr || size <= 0) return;
  int32_t n = 0;
  for (int32_t i = 0; combo && i < combo->mCount && i < 3 && n < size - 1; i++) {
    const int32_t code = combo->mButtons[i];
    if (code >= 1 && code <= 12) out[n++] = kGlyphs[code];
  }
  out[n] = 0;
}

// Translates a category row's id into the trick flag that the slot and trick lists filter on. Id
// 11 is the row that ends the page, so it must not be passed in.
uint32_t TrickWin_CategoryFlag(int32_t id) {
  switch (id) {
    case 6: return 0x200;
    case 7: return 0x100;
    case 8: return 0x800;
    case 9: return 0x4000;
    case 10: return 0x8000;
    default: break;
  }
  ZV_ASSERT(0, "Unrecognized category");
  return 0;
}

// ---- BuyTrickWindow ----

BuyTrickWindow::BuyTrickWindow(Font* labelFont, Font* valueFont, Font* glyphFont, int32_t x, int32_t y,
                               int32_t startX, int32_t startY)
    : ScreenElementList(x, y, startX, startY) {
  ZV_ASSERT(labelFont != nullptr, "No font");
  ZV_ASSERT(valueFont != nullptr, "No font2");
  // Without all three fonts the element pointers stay null, and Update tests for that before it
  // touches them.
  if (labelFont == nullptr || valueFont == nullptr || glyphFont == nullptr) return;
  // Two sets of elements share this panel: cash and specials in use, or the "already assigned"
  // line with its symbols. Update shows one set at a time.
  mCash = new ScoreScreenElement(0, valueFont, 182, 23);
  Add(mCash);
  mCashLabel = new TextScreenElement(UiTextTable[346], labelFont, 13, 23, -1, -1);
  Add(mCashLabel);
  mSpecials = new TextScreenElement(UiTextTable[29], valueFont, 182, 35, -1, -1);
  Add(mSpecials);
  mSpecialsLabel = new TextScreenElement(UiTextTable[28], labelFont, 13, 35, -1, -1);
  Add(mSpecialsLabel);
  mGlyphs = new TextScreenElement("A B A", glyphFont, 100, 35, -1, -1);
  Add(mGlyphs);
  mAssigned = new TextScreenElement("Already assigned to", labelFont, 20, 23, -1, -1);
  Add(mAssigned);
  Add(new SpriteScreenElement("q7win6.bmp", 0, 0, -1, -1, 0, 0));
}

void BuyTrickWindow::SetMessage(int32_t kind, const char* text) {
  ZV_ASSERT(kind >= 0 && kind <= 2, "Bad message kind %d", kind);
  if (kind < 0 || kind > 2) return;
  mTimers[kind] = 20;
  // With the count at 4 the message blinks five times and with 2 three times, since the first pass
  // is not counted. A new message of the same kind starts the blinking over.
  mCounts[kind] = kind == TRICKMSG_ASSIGNED ? 4 : 2;
  if (text && mGlyphs) mGlyphs->SetText(text);
}

int32_t BuyTrickWindow::Update() {
  for (int32_t k = 0; k < 3; k++) {
    if (--mTimers[k] < 0) {
      // Restarts while the count, taken down each time, was positive: the
      // message shows count + 1 times.
      if (mCounts[k] > 0) {
        mCounts[k]--;
        mTimers[k] = 20;
      } else {
        // An idle timer drops to -1 and is put back to 0 each frame, so it stays below the blink
        // threshold and the text remains visible.
        mTimers[k] = 0;
      }
    }
  }
  if (mCash && mSpecials && mAssigned && mGlyphs) {
    // This message takes over the whole panel while it runs; the other two kinds blink lines that
    // are shown anyway.
    if (mCounts[TRICKMSG_ASSIGNED] > 0 || mTimers[TRICKMSG_ASSIGNED] > 0) {
      mCash->mHidden = mCashLabel->mHidden = mSpecials->mHidden = mSpecialsLabel->mHidden = 1;
      // Hidden while the timer is above 10 and shown from 10 down to 0, which makes one blink of
      // each pass.
      mAssigned->mHidden = mGlyphs->mHidden = mTimers[TRICKMSG_ASSIGNED] > 10 ? 1 : 0;
    } else {
      mAssigned->mHidden = mGlyphs->mHidden = 1;
      if (const SkaterProgress* p = Progress()) mCash->SetScore(p->mCash);
      mCash->mHidden = mCashLabel->mHidden = mTimers[TRICKMSG_CASH] > 10 ? 1 : 0;
      char text[32];
      std::snprintf(text, sizeof text, UiTextTable[29], SpecialsInUse(mConfig), SPECIAL_TRICKS);
      mSpecials->SetText(text);
      mSpecials->mHidden = mSpecialsLabel->mHidden = mTimers[TRICKMSG_SPECIALS_FULL] > 10 ? 1 : 0;
    }
  }
  return ScreenElementList::Update();
}

// ---- TrickWindow ----

TrickWindow::TrickWindow(int32_t x, int32_t y) : ScreenElementList(x, y, -1, -1) {
  mItemFont = FontCopy("q7menu1.fnt", 0, 4096);
  mHeadingFont = FontCopy("q7menu1.fnt", 1, 4096);
  mValueFont = FontCopy("q7font3.fnt", 2, 4096);
  mPromptFont = FontCopy("q7font2.fnt", 0, 4096);
  mGlyphFont = FontCopy("qevsymbol.fnt", 1, 4096);
  mGlyphFont.mSpacing = 6;
  mGlyphFont.mFixedPitch = 1;
  mDialogFont = FontCopy("q7font1.fnt", 1, 4096);
  mDatabase = new TrickDatabase();
  if (Career_IsCheatOpen(0)) TrickDB_GiveDefaultTricks(mDatabase, 0, 1);
  const int32_t id = TheSkaterManager.GetCurrentSkaterId();
  // Skater 0 in costume 2 has a trick set of its own; otherwise the skater's own set is edited.
  // With no progress record mConfig stays null, and the functions that read it allow for that.
  if (id == 0 && TheSkaterManager.GetCurrentCostume() == 2) mConfig = &Career.mCostume2Tricks;
  else if (SkaterProgress* p = Progress()) mConfig = &p->mTricks;
  mUpArrow = new Sprite2("q7arrow9.bmp", 1, 64, 64);
  mDownArrow = new Sprite2("q7arrow8.bmp", 1, 64, 64);
  mBuyWindow = new BuyTrickWindow(&mItemFont, &mValueFont, &mGlyphFont, 301, 161, -1, -1);
  mBuyWindow->mConfig = mConfig;
  Add(mBuyWindow);
  mHeading = new TextScreenElement(UiTextTable[26], &mHeadingFont, 154, 58, -1, -1);
  Add(mHeading);
  mGlyphLine = new TextScreenElement(UiTextTable[26], &mGlyphFont, 154, 68, -1, -1);
  Add(mGlyphLine);
  // Needs the arrows made above. It builds just the category menu; the slot and trick menus are
  // made when their state is entered.
  BuildMenus();
  const char* bitmaps[4] = {"QevSelectB.bmp", "qevDelete.bmp", "qevAccept.bmp", "qevBack.bmp"};
  const int32_t xs[4] = {100, 200, 400, 50};
  for (int32_t i = 0; i < 4; i++) {
    mPrompts[i] = new PromptScreenElement(bitmaps[i], "", &mPromptFont, xs[i], 220, -1, -1);
    Add(mPrompts[i]);
  }
  mPrompts[1]->mStylusCode = 0x80;
  mWarning = new TextBox(&mDialogFont, UiTextTable[24], 256, 120);
}

// Takes the menu pointer by reference so that it ends up null, which makes a call before the first
// build harmless. The menu goes before the items it refers to, and every slot is cleared because
// code elsewhere stops at the first null.
void TrickWindow::DeleteMenu(ScrollingMenu2*& menu, MenuItem** items) {
  delete menu;
  menu = nullptr;
  for (int32_t i = 0; i < MENU_SLOTS; i++) {
    delete items[i];
    items[i] = nullptr;
  }
}

TrickWindow::~TrickWindow() {
  DeleteMenu(mCategoryMenu, mCategoryItems);
  DeleteMenu(mSlotMenu, mSlotItems);
  DeleteMenu(mTrickMenu, mTrickItems);
  // The text properties were handed to the menu items, so they are deleted after the three menus.
  for (TextMenuProperties*& p : mProps) {
    delete p;
    p = nullptr;
  }
  delete mDialog;
  delete mWarning;
  delete mUpArrow;
  delete mDownArrow;
  delete mDatabase;
}

void TrickWindow::BuildMenus() {
  mCategoryMenu = new ScrollingMenu2(42, 77, 239, 147, 1, 3, 3, 1);
  // Shared by the menus: 0 is for category rows, 1 for the title, 2 for button symbols, 3 for
  // trick names, 4 for the slot list's done row and 5 for empty slots. They have to exist before
  // the copies below.
  for (TextMenuProperties*& p : mProps) p = new TextMenuProperties();
  TextMenuProperties& p0 = *mProps[0];
  p0.mFont = FontCopy("q7font1.fnt", 0, 4096);
  *mProps[1] = p0;
  SetTriple(mProps[1]->mHighlightedColour, 145, 18, 15);
  TextMenuProperties& p2 = *mProps[2];
  p2.mFont = FontCopy("qevsymbol.fnt", 0, 4096);
  p2.mFont.mSpacing = 6;
  p2.mFont.mFixedPitch = 1;
  p2.mFont.SetColour(255, 96, 32);
  TextMenuProperties& p3 = *mProps[3];
  p3.mFont = FontCopy("q7skata2.fnt", 1, 4096);
  p3.mFont.SetColour(255, 96, 32);
  SetTriple(p3.mHighlightedColour, 192, 192, 192);
  SetTriple(p3.mNormalColour, 128, 128, 128);
  *mProps[4] = p3;
  *mProps[5] = p3;
  // Dimmer than the trick names, so a slot without a trick stands out in the list.
  SetTriple(mProps[5]->mHighlightedColour, 96, 64, 16);
  SetTriple(mProps[5]->mNormalColour, 64, 64, 64);
  int32_t n = 0;
  mCategoryItems[n++] = new TitleMenuItem(5, UiTextTable[25], mProps[1], 1);
  // Runs parallel to the text rows below. Ids 6, 7, 9 and 10 open a category and 11 ends the page.
  const int32_t ids[5] = {6, 7, 9, 10, 11};
  const int32_t rows[5] = {337, 338, 340, 341, 436};
  for (int32_t i = 0; i < 5; i++) mCategoryItems[n++] = new TextMenuItem(ids[i], UiTextTable[rows[i]], mProps[0]);
  for (int32_t i = 0; i < n; i++) mCategoryMenu->AddItem(mCategoryItems[i]);
  mCategoryMenu->SetArrows(mUpArrow, mDownArrow, 5);
  mCategoryMenu->Layout();
  mCategoryMenu->HighlightFirst();
}

// Builds the slot list for mCategory, which the caller sets first. An item's id is its index in
// the combo table used, and HighlightedSlot later hands that number on as the slot or key.
void TrickWindow::BuildConfigMenus() {
  DeleteMenu(mSlotMenu, mSlotItems);
  mSlotMenu = new ScrollingMenu2(42, 67, 224, 125, 0, 3, 6, 1);
  mSlotMenu->mSeparators = 1;
  const uint32_t flag = TrickWin_CategoryFlag(mCategory);
  int32_t n = 0;
  char glyphs[8];
  // Takes ownership of the item: when the list is full the item is deleted, since nothing else
  // would hold it.
  auto add = [&](MenuItem* item) {
    ZV_ASSERT(n < MENU_SLOTS, "Too many menu items");
    if (n >= MENU_SLOTS) {
      delete item;
      return;
    }
    mSlotItems[n++] = item;
  };
  if (InSpecials()) {
    for (int32_t k = 0; k < kKeys && SpecialComboTable[k].mCount != 0; k++) {
      TrickWin_FormatCombo(&SpecialComboTable[k], glyphs, sizeof glyphs);
      add(new ColumnTextMenuItem(k, glyphs, mProps[2], 2, nullptr, nullptr));
    }
  } else {
    for (int32_t i = 0; i < TRICK_SLOTS && ButtonSlotTable[i].mCount != 0; i++) {
      const KeyCombo& c = ButtonSlotTable[i];
      const int32_t last = LastCode(c);
      // Filtering uses the final button and the category bits together. For the 0x100 category, a
      // combo ending in 9 is taken if it has either bit of 0x300, while one ending in 10 goes to
      // the 0x200 category.
      const uint32_t f = uint32_t(uint16_t(c.mCategory));
      bool take = false;
      if (flag == 0x200) take = last == 10 && (f & 0x300);
      else if (flag == 0x100) take = last == 9 && (f & 0x300);
      else if (flag == 0x4000) take = last == 12 && (f & 0x4000);
      else if (flag == 0x800) take = last == 12 && (f & 0x800);
      if (!take) continue;
      TrickWin_FormatCombo(&c, glyphs, sizeof glyphs);
      add(new ColumnTextMenuItem(i, glyphs, mProps[2], 2, nullptr, nullptr));
    }
  }
  ZV_ASSERT(n != 0, "Configuration menu was empty");
  char done[MENU_TEXT_SIZE];
  std::snprintf(done, sizeof done, "            %s", UiTextTable[107]);
  // The id -1 is what makes HighlightedSlot negative on the done row, and the handlers rely on
  // that to go back.
  add(new TextMenuItem(-1, done, mProps[4]));
  for (int32_t i = 0; i < n; i++) mSlotMenu->AddItem(mSlotItems[i]);
  mSlotMenu->Layout();
  mSlotMenu->HighlightFirst();
  // The new list is drawn in this same frame, before HandleConfigMenu has run, so the trick names
  // are filled in now.
  RefreshSlotColumns();
}

void TrickWindow::SortTrickItemsByCost(MenuItem** items, const uint16_t* costs, int32_t count) {
  // Insertion sort: stable, and the lists are short.
  for (int32_t i = 1; i < count; i++) {
    MenuItem* item = items[i];
    // Both arrays move in step, and the costs are reordered in place despite the const, so the
    // caller passes a copy. Costs 500, 0, 500 become 0, 500, 500 with the two equal tricks in
    // their former order.
    const uint16_t cost = costs[i];
    uint16_t* c = const_cast<uint16_t*>(costs);
    int32_t j = i - 1;
    while (j >= 0 && costs[j] > cost) {
      items[j + 1] = items[j];
      c[j + 1] = c[j];
      j--;
    }
    items[j + 1] = item;
    c[j + 1] = cost;
  }
}

// Collects the tricks that fit the highlighted slot, sorts them by cost, then lists them in groups
// with the closest match first. The items are built once and just their pointers are rearranged.
void TrickWindow::FillTrickMenu() {
  DeleteMenu(mTrickMenu, mTrickItems);
  mTrickMenu = new ScrollingMenu2(42, 77, 224, 115, 0, 3, 6, 1);
  mTrickMenu->mSeparators = 1;
  const uint32_t flag = TrickWin_CategoryFlag(mCategory);
  const int32_t skater = TheSkaterManager.GetCurrentSkaterId();
  const SkaterProgress* p = Progress();
  MenuItem* found[MENU_SLOTS] = {};
  uint16_t costs[MENU_SLOTS] = {};
  uint16_t flags[MENU_SLOTS] = {};
  int32_t n = 0;
  const int32_t key = HighlightedSlot();
  // Read from the key being edited: true when its combo ends in code 12. It decides which specials
  // are offered.
  const bool keyIsLip = key >= 0 && key < kKeys && LastCode(SpecialComboTable[key]) == 12;
  // One place is kept back for the done row.
  for (int32_t i = 0; i < mDatabase->GetCount() && n < MENU_SLOTS - 1; i++) {
    const TrickRecord* t = mDatabase->GetTrick(i);
    if (t == nullptr || !TrickWin_IsTrickAllowed(skater, t->mFlags)) continue;
    const bool special = (t->mFlags & 0x8000) != 0;
    bool take = false;
    // Specials with a bit of 0x4800 are offered on keys ending in 12, and the others on the
    // remaining keys. Flags of 0x8800 fit the first kind of key and not the second.
    if (InSpecials()) take = special && (((t->mFlags & 0x4800) != 0) == keyIsLip);
    else if (flag == 0x200 || flag == 0x100) take = !special && (t->mFlags & 0x300);
    else take = !special && (t->mFlags & flag);
    if (!take) continue;
    // The row carries the trick's mId, which is not its position in the database; HandleTrickMenu
    // converts it back with FindIndex.
    auto* item = new ColumnTextMenuItem(t->mId, t->mName, mProps[3], 2, nullptr, nullptr);
    char price[24];
    // Ownership is looked up by database index. A trick that is owned or costs nothing shows a
    // text in place of a price.
    if ((p && Career_HasTrick(p, i)) || t->mCost == 0) std::snprintf(price, sizeof price, "%s", UiTextTable[342]);
    else std::snprintf(price, sizeof price, "$%d", t->mCost);
    item->SetColumnText(price, 1, 160, mProps[3]);
    found[n] = item;
    costs[n] = t->mCost;
    flags[n] = t->mFlags;
    n++;
  }
  // Flags go with their items through the sort.
  struct Pair {
    MenuItem* item;
    uint16_t flags;
  };
  MenuItem* sorted[MENU_SLOTS] = {};
  for (int32_t i = 0; i < n; i++) sorted[i] = found[i];
  uint16_t sortedCosts[MENU_SLOTS];
  // The sort changes the costs it is given, so it works on a copy, and costs and flags stay in
  // step with found.
  std::memcpy(sortedCosts, costs, sizeof costs);
  SortTrickItemsByCost(sorted, sortedCosts, n);
  // flags still has the unsorted order, so an item's flags are found through its pointer.
  auto flagsOf = [&](MenuItem* item) {
    for (int32_t i = 0; i < n; i++)
      if (found[i] == item) return flags[i];
    return uint16_t(0);
  };
  int32_t m = 0;
  auto addGroup = [&](uint16_t want, bool all) {
    for (int32_t i = 0; i < n; i++)
      if (all || (flagsOf(sorted[i]) & want)) {
        // A trick with both 0x100 and 0x200 matches both groups; it stays in the first and is
        // skipped in the second, so no item is listed or deleted twice.
        bool dup = false;
        for (int32_t k = 0; k < m; k++) dup = dup || mTrickItems[k] == sorted[i];
        if (!dup) mTrickItems[m++] = sorted[i];
      }
  };
  // Both of these categories offer the same tricks, with their own group first. Each trick
  // collected for them has one of the two bits, so every item lands in mTrickItems, whose entries
  // DeleteMenu frees.
  if (flag == 0x200) {
    addGroup(0x200, false);
    addGroup(0x100, false);
  } else if (flag == 0x100) {
    addGroup(0x100, false);
    addGroup(0x200, false);
  } else {
    addGroup(0, true);
  }
  char done[MENU_TEXT_SIZE];
  std::snprintf(done, sizeof done, "            %s", UiTextTable[107]);
  mTrickItems[m++] = new TextMenuItem(-1, done, mProps[3]);
  for (int32_t i = 0; i < m; i++) mTrickMenu->AddItem(mTrickItems[i]);
  mTrickMenu->Layout();
  mTrickMenu->HighlightFirst();
  // Starts on the trick already bound to the slot; with an empty slot the first row stays
  // highlighted.
  if (const TrickRecord* t = GetSlotTrick()) mTrickMenu->HighlightId(t->mId);
}

// Gives -1 before the slot menu exists and on its done row. It is still valid while the trick list
// or dialog is open, because the slot menu is kept.
int32_t TrickWindow::HighlightedSlot() { return mSlotMenu ? mSlotMenu->GetHighlightedId() : -1; }

// Looks up the trick bound to the highlighted slot, and gives null for the done row, an empty slot
// or an index past the database.
const TrickRecord* TrickWindow::GetSlotTrick() {
  const int32_t slot = HighlightedSlot();
  if (mConfig == nullptr || slot < 0) return nullptr;
  int32_t index = kNone;
  if (InSpecials()) {
    const int32_t e = SpecialOnKey(mConfig, slot);
    if (e >= 0) index = mConfig->mSpecialTricks[e];
  } else if (slot < TRICK_SLOTS) {
    index = mConfig->mSlots[slot];
  } else {
    ZV_ASSERT(0, "button index out of range");
  }
  // Saved configurations may name tricks the database does not hold.
  if (index == kNone || index >= mDatabase->GetCount()) return nullptr;
  return mDatabase->GetTrick(index);
}

bool TrickWindow::AreSpecialsFull() {
  // A slot that already has a trick can take another by reusing its entry, so it does not count as
  // full.
  if (GetSlotTrick() != nullptr) return false;
  return SpecialsInUse(mConfig) >= SPECIAL_TRICKS;
}

// Takes a database index, not an mId. Ordinary slots are simply overwritten; specials can be
// refused, which plays a sound, puts a message on the panel and returns false.
bool TrickWindow::AssignTrick(int32_t index) {
  const int32_t slot = HighlightedSlot();
  if (mConfig == nullptr || slot < 0) return false;
  if (!InSpecials()) {
    Career_SetAssignedTrick(mConfig, slot, index);
    return true;
  }
  const int32_t existing = SpecialOfTrick(mConfig, index);
  // SetSpecialTrick would refuse this too, but checking first lets the message show which
  // combination holds the trick.
  if (existing >= 0 && mConfig->mSpecialSlots[existing] != slot) {
    Play(146);
    char glyphs[8] = {};
    const int32_t other = mConfig->mSpecialSlots[existing];
    if (other < kKeys) TrickWin_FormatCombo(&SpecialComboTable[other], glyphs, sizeof glyphs);
    mBuyWindow->SetMessage(TRICKMSG_ASSIGNED, glyphs);
    return false;
  }
  // A trick on another key was ruled out above, so a failure here means that there is no free
  // entry.
  if (!SetSpecialTrick(mConfig, slot, index)) {
    Play(146);
    mBuyWindow->SetMessage(TRICKMSG_SPECIALS_FULL, nullptr);
    return false;
  }
  return true;
}

// HandleConfigMenu calls this after checking that the slot holds a trick, which is what the assert
// on the special entry relies on.
void TrickWindow::UnassignSlot() {
  const int32_t slot = HighlightedSlot();
  if (mConfig == nullptr || slot < 0) return;
  if (!InSpecials()) {
    Career_SetAssignedTrick(mConfig, slot, kNone);
    return;
  }
  const int32_t ok = SetSpecialTrick(mConfig, slot, kNone);
  ZV_ASSERT(ok, "Special trick should have been removed properly");
}

void TrickWindow::ResetHighlights() {
  if (mCategoryMenu) mCategoryMenu->HighlightFirst();
  if (mSlotMenu) mSlotMenu->HighlightFirst();
  if (mTrickMenu) mTrickMenu->HighlightFirst();
}

// Runs each frame while the slot list is handled, so a new or removed binding shows without
// rebuilding the menu. The done row has a negative id and is skipped.
void TrickWindow::RefreshSlotColumns() {
  if (mSlotMenu == nullptr) return;
  for (int32_t i = 0; i < MENU_SLOTS && mSlotItems[i]; i++) {
    auto* item = dynamic_cast<ColumnTextMenuItem*>(mSlotItems[i]);
    if (item == nullptr || item->mId < 0) continue;
    int32_t index = kNone;
    if (InSpecials()) {
      const int32_t e = SpecialOnKey(mConfig, item->mId);
      if (e >= 0) index = mConfig->mSpecialTricks[e];
    } else if (mConfig && item->mId < TRICK_SLOTS) {
      index = mConfig->mSlots[item->mId];
    }
    // The index comes from saved data, so it is checked against the database before use, and an
    // unknown trick is shown as an empty slot.
    const TrickRecord* t = (index != kNone && index < mDatabase->GetCount()) ? mDatabase->GetTrick(index) : nullptr;
    if (t) item->SetColumnText(t->mName, 1, 152, mProps[3]);
    else item->SetColumnText(UiTextTable[343], 1, 152, mProps[5]);
  }
}

// The one handler that can end the page: 1 for the last row and 2 for back. The other handlers
// return 0 and just change the state.
int32_t TrickWindow::HandleCategoryMenu() {
  if (PadRecords[0].buttons[PAD_UP].pressed || PadRecords[0].buttons[PAD_DOWN].pressed) Play(144);
  const int32_t d = Menu_GetPadDirection(0, 0, 6);
  if (d == MENU_DIR_UP || d == MENU_DIR_DOWN) mCategoryMenu->MoveHighlight(d);
  mCategoryMenu->UpdateItems();
  if (Pressed(PAD_CROSS)) {
    Play(145);
    const int32_t id = mCategoryMenu->GetHighlightedId();
    if (id >= 6 && id <= 10) {
      // Set before the build, which filters by it.
      mCategory = id;
      BuildConfigMenus();
      mState = TRICKWIN_SLOTS;
    } else if (id == 11) {
      return 1;
    } else {
      ZV_ASSERT(0, "Unrecognized item %d", id);
    }
    return 0;
  }
  if (Pressed(PAD_TRIANGLE)) {
    Play(145);
    return 2;
  }
  return 0;
}

int32_t TrickWindow::HandleConfigMenu() {
  if (PadRecords[0].buttons[PAD_UP].pressed || PadRecords[0].buttons[PAD_DOWN].pressed) Play(144);
  RefreshSlotColumns();
  const int32_t d = Menu_GetPadDirection(0, 0, 3);
  if (d == MENU_DIR_UP || d == MENU_DIR_DOWN) mSlotMenu->MoveHighlight(d);
  mSlotMenu->UpdateItems();
  if (Pressed(PAD_CROSS)) {
    Play(145);
    // A negative slot is the done row, which leads back to the categories.
    if (HighlightedSlot() >= 0) {
      mState = TRICKWIN_TRICKS;
      FillTrickMenu();
    } else {
      mState = TRICKWIN_CATEGORIES;
    }
    return 0;
  }
  if (Pressed(PAD_SQUARE)) {
    // The done row and an empty slot have nothing to remove, so they get a different sound and no
    // change.
    if (HighlightedSlot() < 0 || GetSlotTrick() == nullptr) {
      Play(146);
    } else {
      Play(147);
      UnassignSlot();
    }
    return 0;
  }
  if (Pressed(PAD_TRIANGLE)) {
    Play(145);
    mState = TRICKWIN_CATEGORIES;
  }
  return 0;
}

// Choosing a trick has three outcomes: an owned one is bound at once, one that costs too much
// starts a blinking message, and the rest open a purchase dialog.
int32_t TrickWindow::HandleTrickMenu() {
  if (PadRecords[0].buttons[PAD_UP].pressed || PadRecords[0].buttons[PAD_DOWN].pressed) Play(144);
  const int32_t d = Menu_GetPadDirection(0, 0, 3);
  if (d == MENU_DIR_UP || d == MENU_DIR_DOWN) mTrickMenu->MoveHighlight(d);
  mTrickMenu->UpdateItems();
  if (Pressed(PAD_CROSS)) {
    Play(145);
    const int32_t id = mTrickMenu->GetHighlightedId();
    if (id == -1) {
      mState = TRICKWIN_SLOTS;
      return 0;
    }
    // The row id is an mId, while ownership and bindings use database indexes.
    const int32_t index = mDatabase->FindIndex(id);
    const TrickRecord* t = index >= 0 ? mDatabase->GetTrick(index) : nullptr;
    SkaterProgress* p = Progress();
    if (t == nullptr || p == nullptr) return 0;
    if (Career_HasTrick(p, index)) {
      // The result is not needed: a refused special has already put its message on the panel, and
      // the slot list returns either way.
      AssignTrick(index);
      mState = TRICKWIN_SLOTS;
    } else if (p->mCash < int32_t(t->mCost)) {
      // The state does not change, so the player stays in the list and can pick something cheaper.
      mBuyWindow->SetMessage(TRICKMSG_CASH, nullptr);
      Play(146);
    } else {
      ZV_ASSERT(mDialog == nullptr, "Possible mem leak");
      delete mDialog;
      char text[128];
      std::snprintf(text, sizeof text, UiTextTable[345], int32_t(t->mCost), t->mName);
      mDialog = new tDialogBox(&mDialogFont, text, 256, 120);
      // Remembered for the dialog's answer; no cash is taken and nothing is bound until then.
      mPendingTrick = index;
      mState = TRICKWIN_DIALOG;
    }
    return 0;
  }
  if (Pressed(PAD_TRIANGLE)) {
    Play(145);
    mState = TRICKWIN_SLOTS;
  }
  return 0;
}

int32_t TrickWindow::HandleDialog() {
  if (PadRecords[0].buttons[PAD_UP].pressed || PadRecords[0].buttons[PAD_DOWN].pressed) Play(144);
  // Read before the dialog handles input, in case that clears the press. It is used below to leave
  // out the sound when the back button gave the no.
  const bool back = PadRecords[0].buttons[PAD_TRIANGLE].pressed != 0;
  // A missing dialog counts as no, so the page returns to the trick list and cannot get stuck in
  // this state.
  const int32_t answer = mDialog ? mDialog->HandleInput(Menu_GetPadDirection(0, 0, 6), -1) : DIALOG_NO;
  if (mDialog) mDialog->Update();
  if (answer == DIALOG_YES) {
    delete mDialog;
    mDialog = nullptr;
    mState = TRICKWIN_SLOTS;
    const TrickRecord* t = mDatabase->GetTrick(mPendingTrick);
    // Checked before the purchase, so no cash goes on a special that could not be bound. A slot
    // that already holds a special passes, since its entry is reused.
    if (t != nullptr && (t->mFlags & 0x8000) && AreSpecialsFull()) {
      Play(146);
      mBuyWindow->SetMessage(TRICKMSG_SPECIALS_FULL, nullptr);
      mState = TRICKWIN_WARNING;
      return 0;
    }
    // The trick is bound when Career_GiveTrick reports success; otherwise the slot keeps what it
    // had.
    if (t != nullptr && Career_GiveTrick(Progress(), mPendingTrick, t->mCost)) AssignTrick(mPendingTrick);
    RefreshSlotColumns();
    Play(145);
  } else if (answer == DIALOG_NO) {
    delete mDialog;
    mDialog = nullptr;
    mState = TRICKWIN_TRICKS;
    if (!back) Play(147);
  }
  return 0;
}

// Holds the warning until it is acknowledged, then returns to the slot list, where a special can
// be removed to make room.
int32_t TrickWindow::HandleBuyWindow() {
  if (Pressed(PAD_CROSS)) {
    Play(145);
    mState = TRICKWIN_SLOTS;
  }
  return 0;
}

int32_t TrickWindow::HandleInput() {
  switch (mState) {
    case TRICKWIN_CATEGORIES: return HandleCategoryMenu();
    case TRICKWIN_SLOTS: return HandleConfigMenu();
    case TRICKWIN_TRICKS: return HandleTrickMenu();
    case TRICKWIN_DIALOG: return HandleDialog();
    case TRICKWIN_WARNING: return HandleBuyWindow();
    default: break;
  }
  Debug_Printf("Unrecognized state %d\n", mState);
  return 0;
}

// Does no menu work: the handlers called from HandleInput move and update the menus, so running
// them here too would do it twice a frame.
int32_t TrickWindow::Update() {
  if (mHidden) return 0;
  return ScreenElementList::Update();
}

// Starts by hiding the heading, the symbols and the prompts, and lets the state bring back what it
// needs, so nothing stays behind from the previous state.
void TrickWindow::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden) return;
  mHeading->mHidden = mGlyphLine->mHidden = 1;
  // At 260 the prompts are below the 240-line screen. Target and current position are set
  // together, so they jump into place and do not slide.
  for (PromptScreenElement* p : mPrompts) p->mTargetY = p->mCurrentY = 240 + 20;
  auto show = [&](std::initializer_list<int32_t> which) {
    for (int32_t i : which) mPrompts[i]->mTargetY = mPrompts[i]->mCurrentY = 220;
  };
  switch (mState) {
    case TRICKWIN_CATEGORIES:
      show({0, 2, 3});
      mCategoryMenu->Draw();
      break;
    case TRICKWIN_SLOTS:
      mHeading->SetText(UiTextTable[26]);
      mHeading->mHidden = 0;
      show({0, 1, 2, 3});
      if (mSlotMenu) mSlotMenu->Draw();
      ScreenTools_DrawLine(42, 62, 266, 62, 0x804040);
      break;
    case TRICKWIN_TRICKS: {
      mHeading->SetText(UiTextTable[27]);
      mHeading->mHidden = 0;
      show({0, 2, 3});
      const int32_t slot = HighlightedSlot();
      // Stays empty if neither table covers the slot. The text comes from the table the slot list
      // was built from, so it matches the row chosen there.
      char glyphs[8] = {};
      if (slot < 0) ZV_ASSERT(0, "Invalid");
      else if (InSpecials() && slot < kKeys) TrickWin_FormatCombo(&SpecialComboTable[slot], glyphs, sizeof glyphs);
      else if (slot < TRICK_SLOTS) TrickWin_FormatCombo(&ButtonSlotTable[slot], glyphs, sizeof glyphs);
      mGlyphLine->SetText(glyphs);
      mGlyphLine->mHidden = 0;
      if (mTrickMenu) mTrickMenu->Draw();
      ScreenTools_DrawLine(42, 72, 266, 72, 0x804040);
      break;
    }
    case TRICKWIN_DIALOG:
      show({0, 2, 3});
      // The dialog is linked before the darkening, which puts it in front; the other way round it
      // would be dimmed as well.
      if (mDialog) mDialog->Draw();
      DarkenScreen();
      break;
    case TRICKWIN_WARNING:
      show({2});
      if (mWarning) mWarning->Draw();
      DarkenScreen();
      break;
    default: break;
  }
  // The children are linked last, so in the dialog and warning states the panel and prompts lie
  // behind the darkening.
  ScreenElementList::Draw(xOffset + mCurrentX, yOffset + mCurrentY);
}
