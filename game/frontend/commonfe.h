// Small self-contained pick-one menus: the wrapper interface and a vertical
// or scrolling text menu built from parallel arrays of ids and texts.
#pragma once
#include <cstdint>

#include "game/frontend/Menu.h"

class MenuWrapper : public CClass {
 public:
  virtual void Update();
  // 1 once the player decided.
  virtual int32_t HandleButtons();
  virtual int32_t GetSelection();

  BasicMenu* mMenu = nullptr;  // the subclass's
  int32_t mSelection = -1;     // -1 after back
  uint8_t mPad = 0;
  uint8_t mDelayedRepeat = 0;
};

constexpr int32_t TEXT_WRAPPER_ITEMS = 64;

class TextMenuWrapper : public MenuWrapper {
 public:
  // Ids below 0 make headings (-1 a tall one).
  TextMenuWrapper(const char* const* texts, const int32_t* ids, int32_t count, const char* fontName, int32_t scrolling);
  ~TextMenuWrapper() override;
  void Update() override;
  int32_t HandleButtons() override;

  TextMenuProperties mProperties;
  MenuItem* mItems[TEXT_WRAPPER_ITEMS] = {};
  int32_t mCount = 0;
};
