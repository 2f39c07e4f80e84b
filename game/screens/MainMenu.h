// The main menu: a wheel of six rows turned left and right; confirming a row
// returns its code to the shell. On the first visit of a run it embeds the
// career autoload and takes no choice until that is done.
#pragma once
#include <cstdint>

#include "game/frontend/screentools.h"
#include "game/screens/autoload.h"

class Font;
class D3DSprite;
class RotateSprite;
class PromptScreenElement;

struct MainMenuWheelRow {
  int32_t angle;  // 0..4095
  int32_t code[2];  // by pad; -1: not from that pad
};
constexpr int32_t MAIN_MENU_ROWS = 6;
extern const MainMenuWheelRow MainMenuWheelTable[MAIN_MENU_ROWS];

extern uint8_t MainMenuWheelRowSelected;  // the row when the menu was last left; 2 at start
extern uint8_t AutoloadPending;
extern uint8_t CareerNotLoaded;
extern uint8_t MainMenuQuitTapped;

// The angle one frame nearer the target: by 128 beyond 600 away, by 64 beyond
// 64 away, else the target itself.
int32_t MainMenu_StepAngle(int32_t current, int32_t target);

class WheelElementList : public ScreenElementList {
 public:
  WheelElementList(int32_t targetX, int32_t targetY, int32_t startX, int32_t startY);
  ~WheelElementList() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t CheckStylusHit() override;
  void CopyPalette();
  void Recolour();

  RotateSprite* mWheel = nullptr;
  int32_t mAngle = 0;
  int32_t mTarget = 0;
  int32_t mRowCount = MAIN_MENU_ROWS;
  int32_t mHighlighted = 0;
  uint8_t mDim = 0;
  uint16_t* mBasePalette = nullptr;
  uint16_t* mWorkPalette = nullptr;
  int32_t mSelected = 0;
  // The stylus: steps still to turn (negative: to the right) and frames
  // since the last step.
  int32_t mPendingRotation = 0;
  int32_t mStepCounter = 0;
};

class MainMenuScreen : public ScreenElementList {
 public:
  MainMenuScreen();
  ~MainMenuScreen() override;

  int32_t Update() override;
  int32_t CheckStylusHit() override;
  int32_t CheckSelection(int32_t* result);
  void DrawAll();

  Font* mVersionFont = nullptr;
  uint32_t mAutoload = 0;
  PromptScreenElement* mExit = nullptr;
  D3DSprite* mBackground = nullptr;
  WheelElementList* mWheel = nullptr;
  Font* mPromptFont = nullptr;
  AutoloadCareerScreen* mAutoloadScreen = nullptr;
  PromptScreenElement* mSelect = nullptr;
  PromptScreenElement* mAccept = nullptr;
  bool mLoadedVersionFont = false;
  bool mLoadedPromptFont = false;
};

extern MainMenuScreen* TheMainMenu;

int32_t MainMenu_Main();
int32_t MainMenu_ModuleEntry(void* parameter, int32_t* result);
void* MainMenu_ModuleIdentity(void* argument);
void MainMenu_FillModuleInfo(ScreenModuleInfo* info);
