// The tricks page: trick categories, the button-combination slots of a
// category, the tricks that fit a slot (bought with career cash through a
// dialog), the specials-full warning and a panel of blinking messages.
#pragma once
#include <cstdint>

#include "game/frontend/Menu.h"
#include "game/frontend/font.h"
#include "game/frontend/screentools.h"

class Sprite2;
class TextBox;
class tDialogBox;
class TrickDatabase;
struct TrickConfig;
struct TrickRecord;
struct KeyCombo;

enum : int32_t {
  TRICKWIN_CATEGORIES = 0,
  TRICKWIN_SLOTS = 1,
  TRICKWIN_TRICKS = 2,
  TRICKWIN_DIALOG = 3,
  TRICKWIN_WARNING = 4,
};
enum : int32_t { TRICKMSG_CASH = 0, TRICKMSG_SPECIALS_FULL = 1, TRICKMSG_ASSIGNED = 2 };

// Whether the skater may have a trick with these flags.
bool TrickWin_IsTrickAllowed(int32_t skater, uint32_t flags);
// A combination in the symbol font's glyphs; codes outside 1..12 are skipped.
void TrickWin_FormatCombo(const KeyCombo* combo, char* out, int32_t size);
// The category item's trick flag; 0 (reported) for other ids.
uint32_t TrickWin_CategoryFlag(int32_t id);

class BuyTrickWindow : public ScreenElementList {
 public:
  BuyTrickWindow(Font* labelFont, Font* valueFont, Font* glyphFont, int32_t x, int32_t y, int32_t startX,
                 int32_t startY);

  int32_t Update() override;
  void SetMessage(int32_t kind, const char* text);

  ScoreScreenElement* mCash = nullptr;
  TextScreenElement* mCashLabel = nullptr;
  TextScreenElement* mSpecials = nullptr;
  TextScreenElement* mSpecialsLabel = nullptr;
  TextScreenElement* mGlyphs = nullptr;
  TextScreenElement* mAssigned = nullptr;
  int32_t mTimers[3] = {};
  int32_t mCounts[3] = {};
  TrickConfig* mConfig = nullptr;
};

class TrickWindow : public ScreenElementList {
 public:
  TrickWindow(int32_t x, int32_t y);
  ~TrickWindow() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  // 0 stay, 1 done, 2 back.
  int32_t HandleInput();
  void ResetHighlights();

  void BuildMenus();
  void BuildConfigMenus();
  void FillTrickMenu();
  // Stable: equal costs keep their order.
  static void SortTrickItemsByCost(MenuItem** items, const uint16_t* costs, int32_t count);
  const TrickRecord* GetSlotTrick();
  bool AreSpecialsFull();
  // False when the trick could not be assigned (a message says why).
  bool AssignTrick(int32_t index);
  void UnassignSlot();
  int32_t HighlightedSlot();
  bool InSpecials() const { return mCategory == 10; }

  Font mItemFont, mHeadingFont, mValueFont, mPromptFont, mGlyphFont, mDialogFont;
  ScrollingMenu2* mCategoryMenu = nullptr;
  MenuItem* mCategoryItems[MENU_SLOTS] = {};
  ScrollingMenu2* mSlotMenu = nullptr;
  MenuItem* mSlotItems[MENU_SLOTS] = {};
  ScrollingMenu2* mTrickMenu = nullptr;
  MenuItem* mTrickItems[MENU_SLOTS] = {};
  TextMenuProperties* mProps[6] = {};
  tDialogBox* mDialog = nullptr;
  TextBox* mWarning = nullptr;
  Sprite2* mUpArrow = nullptr;
  Sprite2* mDownArrow = nullptr;
  BuyTrickWindow* mBuyWindow = nullptr;
  TextScreenElement* mHeading = nullptr;
  TextScreenElement* mGlyphLine = nullptr;
  PromptScreenElement* mPrompts[4] = {};
  TrickDatabase* mDatabase = nullptr;
  int32_t mState = TRICKWIN_CATEGORIES;
  TrickConfig* mConfig = nullptr;
  int32_t mCategory = 0;
  int32_t mPendingTrick = -1;  // database index of the trick the dialog asks about

 private:
  int32_t HandleCategoryMenu();
  int32_t HandleConfigMenu();
  int32_t HandleTrickMenu();
  int32_t HandleDialog();
  int32_t HandleBuyWindow();
  static void DeleteMenu(ScrollingMenu2*& menu, MenuItem** items);
  void RefreshSlotColumns();
};
