// The creator's personal page: the current custom skater's name, home town,
// age, style, stance and weight, with the on-screen keyboard for the two
// texts. Every change goes straight into the current custom record.
#pragma once
#include <cstdint>

#include "game/frontend/Menu.h"
#include "game/frontend/font.h"
#include "game/frontend/screentools.h"

class NameControl;
class Sprite2;
class ValueMenuItem;
struct CustomSkaterRecord;

enum : int32_t { PERWIN_MENU = 0, PERWIN_TEXT = 1 };
enum : int32_t {
  PERWIN_ID_NAME = 0,
  PERWIN_ID_HOMETOWN = 1,
  PERWIN_ID_AGE = 2,
  PERWIN_ID_STYLE = 3,
  PERWIN_ID_STANCE = 4,
  PERWIN_ID_WEIGHT = 5,
  PERWIN_ID_CONTINUE = -1,
  PERWIN_ID_SPACER = -2,
};
constexpr int32_t PERWIN_ROWS = 10;
constexpr int32_t PERWIN_MIN_WEIGHT = 70, PERWIN_MAX_WEIGHT = 145;

// The record of the skater manager's current custom index; null (reported)
// when that index is out of range.
CustomSkaterRecord* Creator_CurrentRecord();
// The weight as the page shows it, in pounds.
int32_t PerWin_DisplayedWeight(int32_t weight, int32_t kid);

class PersonalInfoWindow : public ScreenElementList {
 public:
  PersonalInfoWindow(int32_t x, int32_t y);
  ~PersonalInfoWindow() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t CheckStylusHit() override;

  void BuildMenu();
  void ResetMenu();
  int32_t IsEditingText() const { return mState == PERWIN_TEXT ? 1 : 0; }
  // 0 stay, 1 forward (Continue), 2 back.
  int32_t HandleInput();
  // 1 when the record's name is a skate-team member's; the age row follows.
  int32_t CheckTeamMember();

  uint32_t mTeamMatch = 0;  // set for the frame the entered name matched
  Font mFont;
  ScrollingMenu2* mMenu = nullptr;
  MenuItem* mItems[MENU_SLOTS] = {};
  TextMenuProperties* mProps[2] = {};
  Sprite2* mLeftArrow = nullptr;
  Sprite2* mRightArrow = nullptr;
  NameControl* mKeyboard = nullptr;
  int32_t mState = PERWIN_MENU;
  // Style street, vert, all-around; stance regular, goofy (children).
  SpriteScreenElement* mIcons[5] = {};

 private:
  ValueMenuItem* AgeItem();
};
