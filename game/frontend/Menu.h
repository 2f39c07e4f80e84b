// Menus: the shared text properties, the item classes (text rows, column
// rows, headings, choice rows, number rows, stat rows with a dot bar, colour
// rows), the containers that stack, highlight and scroll them (vertical,
// scrolling, grid), and the pad directions the menus read.
//
// Items and menus draw on the 512 x 240 virtual screen; item coordinates are
// absolute. Menus do not own their items: the screen deletes them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/engine/mem.h"
#include "game/frontend/font.h"

class SlicedImage2;

enum : int32_t { MENU_DIR_NONE = -1, MENU_DIR_LEFT = 0, MENU_DIR_RIGHT = 1, MENU_DIR_UP = 2, MENU_DIR_DOWN = 3 };

// Pad masks the menus give their items.
constexpr uint32_t MENU_PAD_CONFIRM = 0x40;
constexpr uint32_t MENU_PAD_RIGHT = 0x2000;

constexpr int32_t MENU_TEXT_SIZE = 32;  // characters, terminator included
constexpr int32_t MENU_HIGHLIGHT_FRAMES = 4;

// a + (b - a) * t / n, truncating; reports unless 0 <= t <= n.
int32_t Menu_ScaleValue(int32_t a, int32_t b, int32_t t, int32_t n);

// A font copy and the look of a whole menu; drawing rewrites the font's
// justification, scale and colour for every item.
class TextMenuProperties : public CClass {
 public:
  TextMenuProperties() = default;
  TextMenuProperties(const TextMenuProperties&) = default;
  TextMenuProperties& operator=(const TextMenuProperties&) = default;

  Font mFont;
  int32_t mHighlightedScale = 4900;
  int32_t mNormalScale = 4096;
  uint32_t mHighlightedColour[3] = {182, 132, 36};
  uint32_t mNormalColour[3] = {122, 122, 122};
  uint32_t mUnselectableColour[3] = {64, 64, 64};
};
// Copies the font and the eleven settings.
void TextItem_CopyAssign(TextMenuProperties* to, const TextMenuProperties* from);

// The object allocator, through which the item classes are made.
void* Menu_OperatorNew(size_t size);
void Menu_OperatorDelete(void* p);

class MenuItem : public CClass {
 public:
  explicit MenuItem(int32_t id);
  static void* operator new(size_t size) { return Menu_OperatorNew(size); }
  static void operator delete(void* p) { Menu_OperatorDelete(p); }

  virtual void SetPosition(int32_t x, int32_t y);
  virtual void Draw();
  virtual void SetHighlighted(int32_t flag);
  virtual void SetValue(uint32_t word);
  // 0 left, 1 right only.
  virtual void HandleInput(int32_t direction);
  virtual void Update();
  // The stylus test (last slot; the stylus layer, menupc.cpp).
  virtual int32_t CheckStylusHit();

  uint32_t mStylusCode = 0;
  int32_t mId;
  uint8_t mSelectable = 0;
  uint8_t mVisible = 0;
  uint8_t mHighlighted = 0;
  uint32_t mValue = 0;
  int32_t mWidth = 0, mHeight = 0;
  int32_t mX = 0, mY = 0;
  int32_t mHighlightTimer = 0;
  uint32_t mEase = 0;
  // Set by the menus' layout: 1 centres the item on its position.
  uint32_t mJustify = 0;
};

class VMenuItem : public MenuItem {
 public:
  explicit VMenuItem(int32_t id) : MenuItem(id) {}
};

class TextMenuItem : public VMenuItem {
 public:
  TextMenuItem(int32_t id, const char* text, TextMenuProperties* properties);

  void SetPosition(int32_t x, int32_t y) override;
  void Draw() override;
  int32_t CheckStylusHit() override;
  virtual void SetText(const char* text);

  const char* GetText() const { return mText; }

  char mText[MENU_TEXT_SIZE] = {};
  TextMenuProperties* mProperties;

 protected:
  // The font set to the item's state: colour and scale (justification and
  // vertical centre as the caller set them).
  void ApplyState(TextMenuProperties* p, Font& font) const;
  void CountDownTimer();
};

constexpr int32_t MENU_MAX_COLUMNS = 3;

class ColumnTextMenuItem : public TextMenuItem {
 public:
  ColumnTextMenuItem(int32_t id, const char* text, TextMenuProperties* properties, int32_t columns,
                     SlicedImage2* leftArrow, SlicedImage2* rightArrow);

  void Draw() override;
  int32_t CheckStylusHit() override;
  virtual void SetColumnText(const char* text, int32_t column, int32_t xOffset, TextMenuProperties* properties);

  struct Column {
    char text[MENU_TEXT_SIZE];
    int32_t xOffset;
    TextMenuProperties* properties;  // null: the item's
  };
  Column mColumns[MENU_MAX_COLUMNS] = {};
  int32_t mColumnCount = 1;
  SlicedImage2* mLeftArrow;
  SlicedImage2* mRightArrow;
};

// A heading: not selectable; with the tall flag it takes 1.5 times its height.
class TitleMenuItem : public TextMenuItem {
 public:
  TitleMenuItem(int32_t id, const char* text, TextMenuProperties* properties, int32_t tall);
  void Draw() override;

  int32_t mMeasuredHeight;
};

// A row of dots: below the minimum bright, up to the value pulsing, to the
// maximum dim; each dot 12 pixels wide.
class LightBar : public CClass {
 public:
  LightBar(int32_t id, SlicedImage2* dots, int32_t value, int32_t maximum);
  virtual int32_t CheckStylusHit();

  void SetValue(int32_t minimum, int32_t value);
  void Draw(int32_t x, int32_t y);

  int32_t mValue;
  int32_t mMinimum;
  int32_t mMaximum;
  SlicedImage2* mDots;
  int32_t mPulseTimer = 30;
};

constexpr int32_t MENU_DOT_WIDTH = 12;
constexpr int32_t STAT_MAXIMUM = 10;

// A stat row: the bar shows the stat, left sells a point and right buys one.
class StatsMenuItem : public LightBar, public TextMenuItem {
 public:
  static void* operator new(size_t size) { return Menu_OperatorNew(size); }
  static void operator delete(void* p) { Menu_OperatorDelete(p); }
  StatsMenuItem(int32_t id, const char* text, TextMenuProperties* properties, SlicedImage2* dots, int32_t value,
                SlicedImage2* leftArrow, SlicedImage2* rightArrow);

  void Draw() override;
  void HandleInput(int32_t direction) override;
  int32_t CheckStylusHit() override;

  SlicedImage2* mLeftArrow;
  SlicedImage2* mRightArrow;
};

constexpr int32_t SELECT_MAX_STRINGS = 16;

// A label and its choices; the current choice is the value word (1..N-1).
class SelectMenuItem : public VMenuItem {
 public:
  SelectMenuItem(int32_t id, TextMenuProperties* properties, const char* const* strings, int32_t count,
                 int32_t current);

  void SetPosition(int32_t x, int32_t y) override;
  void Draw() override;
  void HandleInput(int32_t direction) override;
  int32_t CheckStylusHit() override;

  char mStrings[SELECT_MAX_STRINGS][MENU_TEXT_SIZE] = {};
  int32_t mCount;
  TextMenuProperties* mProperties;
  uint8_t mCentring = 0;  // non-zero: the strings start at x even when centred
};

// A label and a number in column 1, stepped by left and right.
class ValueMenuItem : public ColumnTextMenuItem {
 public:
  ValueMenuItem(int32_t id, const char* label, int32_t value, int32_t minimum, int32_t maximum, int32_t valueX,
                TextMenuProperties* properties, TextMenuProperties* valueProperties, SlicedImage2* leftArrow,
                SlicedImage2* rightArrow);

  void HandleInput(int32_t direction) override;
  void SetValueText(int32_t value);
  int32_t GetRawValue() const { return mNumber; }

  int32_t mNumber;
  int32_t mMinimum;
  int32_t mMaximum;
};

// One colour of a caller's table: hue, saturation, value.
struct ColorMenuEntry {
  int32_t hue, saturation, value;
};

// A colour row: a swatch and a choice in the caller's colour table.
class ColorMenuItem : public TextMenuItem {
 public:
  ColorMenuItem(int32_t id, const char* text, TextMenuProperties* properties, const ColorMenuEntry* table,
                int32_t count, SlicedImage2* leftArrow, SlicedImage2* rightArrow);

  void Draw() override;
  void HandleInput(int32_t direction) override;
  int32_t CheckStylusHit() override;

  void SetIndex(int32_t index);
  int32_t GetIndex() const { return mIndex; }
  // The entry at the current index; -1 three times for entry 0.
  void GetHSV(int32_t* h, int32_t* s, int32_t* v) const;
  void SetHSV(int32_t h, int32_t s, int32_t v);
  void UpdateColour(int32_t index, uint8_t* r, uint8_t* g, uint8_t* b) const;

  uint8_t mSwatch[3] = {255, 0, 255};
  int32_t mIndex = 0;
  const ColorMenuEntry* mTable;
  int32_t mCount;
  int32_t mHue = 0, mSaturation = 0, mBrightness = 0;
  SlicedImage2* mLeftArrow;
  SlicedImage2* mRightArrow;
  int32_t mBlinkTimer = 30;
};

// ---- Menus ----

constexpr int32_t MENU_SLOTS = 96;

class BasicMenu : public CClass {
 public:
  BasicMenu(int32_t x, int32_t y, int32_t w, int32_t h, int32_t centreH, int32_t itemFlag);

  // The left sprite hangs from its right edge, the right one from its left.
  virtual void SetArrows(SlicedImage2* left, SlicedImage2* right, int32_t spacing);
  virtual void Layout();
  // The frame only.
  virtual void Draw();
  virtual void UpdateItems();
  virtual void MoveHighlight(int32_t direction);
  virtual void AddItem(MenuItem* item);
  // The stylus test (last slot; the stylus layer, menupc.cpp).
  virtual int32_t CheckStylusHit();

  int32_t GetHighlightedId();
  void HighlightId(int32_t id);
  void HighlightFirst();
  MenuItem* GetHighlightedItem() const {
    return (mHighlighted >= 0 && mHighlighted < MENU_SLOTS) ? mItems[mHighlighted] : nullptr;
  }

  uint8_t mFrame = 0;
  SlicedImage2* mLeftPointer = nullptr;
  SlicedImage2* mRightPointer = nullptr;
  int32_t mPointerSpacing = 0;
  MenuItem* mItems[MENU_SLOTS] = {};
  int32_t mCount = 0;
  int32_t mHighlighted = 0;
  int32_t mX, mY, mW, mH;
  uint32_t mItemFlag;
  uint32_t mCentreH;

 protected:
  void DrawPointers(int32_t pointerY);
  void DrawFrame();
  int32_t Indent() const;
  // Places the items from `top`; returns nothing, sets each item's position.
  void PlaceItems(int32_t top, int32_t widest);
  // Steps from the highlight by `step` (wrapping) to a selectable item; one
  // bounded pass, else item 0.
  int32_t FindSelectable(int32_t from, int32_t step) const;
};

class VerticalMenu2 : public BasicMenu {
 public:
  VerticalMenu2(int32_t x, int32_t y, int32_t w, int32_t h, int32_t centreH, int32_t centreV, int32_t spacing,
                int32_t itemFlag);

  void Layout() override;
  void Draw() override;
  void UpdateItems() override;
  void MoveHighlight(int32_t direction) override;
  void AddItem(MenuItem* item) override;

  uint32_t mCentreV;
  int32_t mSpacing;
};

class ScrollingMenu2 : public BasicMenu {
 public:
  ScrollingMenu2(int32_t x, int32_t y, int32_t w, int32_t h, int32_t centreH, int32_t unread, int32_t spacing,
                 int32_t itemFlag);

  void Layout() override;
  void Draw() override;
  void UpdateItems() override;
  void MoveHighlight(int32_t direction) override;
  void AddItem(MenuItem* item) override;

  uint32_t mSeparators = 0;
  uint8_t mSizeToWidest = 0;
  uint8_t mClipMargin = 1;
  int32_t mOffsets[MENU_SLOTS] = {};
  int32_t mUnread;
  int32_t mScrollOffset = 0;
  int32_t mScrollBottom;
  int32_t mSpacing;
  uint32_t mLaidOut = 0;

 private:
  void PlaceAndHighlight();
};

class GridMenu : public CClass {
 public:
  GridMenu(int32_t x, int32_t y, int32_t columns, int32_t rows, int32_t columnSpacing, int32_t rowSpacing,
           int32_t itemFlag);
  ~GridMenu() override;
  // The stylus test (last slot; the stylus layer, menupc.cpp).
  virtual int32_t CheckStylusHit();

  void Layout();
  void Draw();
  void UpdateItems();
  void MoveHighlight(int32_t direction);
  void AddItem(MenuItem* item);
  int32_t GetHighlightedId();
  void HighlightId(int32_t id);
  MenuItem* Cell(int32_t column, int32_t row) const;

  int32_t mColumns, mRows;
  MenuItem** mCells;  // columns x rows, row by row
  int32_t mHighlightColumn = 0, mHighlightRow = 0;
  int32_t mAdded = 0;
  int32_t mX, mY;
  int32_t mColumnSpacing, mRowSpacing;
  uint32_t mCentreH = 1, mCentreV = 1;
  uint32_t mItemFlag;
};

// ---- Pad directions ----

// The direction newly pressed (the press is consumed) on the pad, or on pad
// 0 then pad 1 for pad -1, or a held direction repeating: at once and then
// every period + 1 reads, or with the delayed flag after 10 reads and then
// every read. MENU_DIR_NONE for none.
int32_t Menu_GetPadDirection(int32_t pad, int32_t delayedRepeat, int32_t period);
// Pad 0's direction (period 6), else pad 1's.
int32_t Menu_GetAnyPadDirection();
// The in-level lists' repeat: -1 up, +1 down, 0 none; fires on the first
// frame of a hold and then on frames 16, 20, 24 ...
int32_t Pad_GetRepeatDirection();
// The menus' and lists' repeat counters.
extern int32_t MenuRepeatCounters[2];
extern int32_t PadRepeatCounter;

// Resets the replay header's skater fields.
void Replay_ResetHeaderSkaters();
