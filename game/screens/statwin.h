// The stats page: ten stat rows as dot bars that buy and sell points on the
// career data at once, a panel with the cash and the next point's price (or
// a new custom skater's points left), and the question asked on leaving.
#pragma once
#include <cstdint>

#include "game/frontend/Menu.h"
#include "game/frontend/font.h"
#include "game/frontend/screentools.h"

class Sprite2;
class tDialogBox;
struct CustomSkaterRecord;

constexpr int32_t STAT_ROWS = 10;
constexpr int32_t CONFIRM_TEXT_SIZE = 128;

// The current skater's custom record while it is new; null otherwise.
CustomSkaterRecord* StatWin_NewCustomRecord();

class LevelUpWindow : public ScreenElementList {
 public:
  LevelUpWindow(Font* labelFont, Font* valueFont, int32_t x, int32_t y, int32_t startX, int32_t startY);

  void Refresh() override;
  void LoadSkater(int32_t id);
  int32_t HasChanges();
  const char* FormatConfirmText();
  // Points added during the visit.
  int32_t PointsAdded();

  ScoreScreenElement* mCash = nullptr;
  ScoreScreenElement* mPrice = nullptr;
  TextScreenElement* mLabel = nullptr;
  TextScreenElement* mPointsLeft = nullptr;
  int8_t mSavedStats[STAT_ROWS] = {};
  int32_t mSavedCash = 0;
  char mConfirmText[CONFIRM_TEXT_SIZE] = {};
};

class StatsWindow : public ScreenElementList {
 public:
  StatsWindow(int32_t x, int32_t y);
  ~StatsWindow() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  // 0 stay, 1 continue, 2 back; once a frame before Update.
  int32_t HandleInput();
  void ResetHighlight();
  void ChangePreset(int32_t oldStyle);
  // Every bar's minimum and value to the current stat, the panel reloaded.
  void Reload();

  Font mLabelFont, mValueFont, mDialogFont;
  ScrollingMenu2* mMenu = nullptr;
  MenuItem* mItems[MENU_SLOTS] = {};
  TextMenuProperties* mProperties = nullptr;
  Sprite2* mDots = nullptr;
  LevelUpWindow* mLevelUp = nullptr;
  tDialogBox* mDialog = nullptr;
  int32_t mPendingAction = 0;
  Sprite2* mLeftArrow = nullptr;
  Sprite2* mRightArrow = nullptr;

 private:
  void OpenDialog(int32_t action);
};
