// The level select: left and right step through the 14 levels with the
// spinning globe, the level's name and region, the level picture and the
// goal window with the level's thumbnail or why it is locked; confirm plays
// an open level, the custom park opens a small menu of its own, and in a
// career the checklist can be opened.
#pragma once
#include <cstdint>

#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/frontend/Menu.h"
#include "game/frontend/font.h"
#include "game/frontend/screentools.h"

class D3DSprite;
class Sprite2;
class PromptScreenElement;
class ParkLoader;
class VideoScreenElement;
class GoalScreenElement;

constexpr int32_t LEVELSEL_CHECKLIST = 555;
constexpr int32_t LEVELSEL_NAME_LINE = 32;

// 1 when the level may be chosen in the game type.
int32_t LevelSel_GetLevelState(int32_t level, uint32_t gameType);
// The career goal percentage of the level for player slot 0's skater.
int32_t LevelSel_GoalPercentage(int32_t level);

class SkaterNameScreenElement : public ScreenElementList {
 public:
  SkaterNameScreenElement(int32_t player, int32_t x, int32_t y, int32_t startX, int32_t startY);
  ~SkaterNameScreenElement() override;

  // Copies one line of at most nine characters of `source` into
  // `destination` (at least 13 bytes); returns the source characters used.
  static int32_t ShortenName(char* destination, const char* source, int32_t withDots);

  SpriteScreenElement* mFace = nullptr;
  TextScreenElement* mLines[2] = {};
  Font mFont;
  char mText[2][16] = {};
};

class GlobeScreenElement : public ScreenElement {
 public:
  GlobeScreenElement(int32_t x, int32_t y, int32_t startX, int32_t startY);
  ~GlobeScreenElement() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t CheckStylusHit() override;
  void SetTarget(int32_t level);

  CItem* mItem = nullptr;
  int32_t mRegion = -1;
  Sprite2* mCrosshair = nullptr;
  int32_t mCrossHeight = 0, mCrossTarget = 0;
  int32_t mAngle = 0, mAngleTarget = 0;
  M3dViewport mView{};
  M3dCamera mCamera{};
};

class LevelNameScreenElement : public ScreenElementList {
 public:
  LevelNameScreenElement(int32_t x, int32_t y, int32_t startX, int32_t startY);

  int32_t Update() override;
  void SetLevel(int32_t level);
  void SetCustomName();

  NameScreenElement* mName = nullptr;
  NameScreenElement* mRegion = nullptr;
  Font mFont;
  int32_t mGap = 20;
  int32_t mShown;
  int32_t mTarget;
  int32_t mState = 1;
};

class CustomParkMenu : public ScreenElementList {
 public:
  CustomParkMenu(Font* font, int32_t x, int32_t y);
  ~CustomParkMenu() override;

  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t HandleInput(int32_t* pad);

  ScrollingMenu2* mMenu = nullptr;
  MenuItem* mItems[MENU_SLOTS] = {};
  TextMenuProperties mProperties;
  int32_t mResult = 0;
  uint8_t mNameDefault = 0xFF;
  int32_t mPad = 0;
};

class LevelSelectScreen : public ScreenElementList {
 public:
  LevelSelectScreen();
  ~LevelSelectScreen() override;

  int32_t Update() override;
  void Refresh() override {}
  void DrawAll();
  void ShowLevel(int32_t step);
  int32_t CheckExit(int32_t* result);

  SkaterNameScreenElement* mSkaterNames[2] = {};
  int32_t mSkaterNameX = 427;
  PromptScreenElement* mPrompts[5] = {};
  LevelNameScreenElement* mLevelName = nullptr;
  GlobeScreenElement* mGlobe = nullptr;
  VideoScreenElement* mVideo = nullptr;
  GoalScreenElement* mGoal = nullptr;
  CustomParkMenu* mParkMenu = nullptr;
  PromptScreenElement* mGoalPercent = nullptr;
  D3DSprite* mBackground = nullptr;
  Font mFonts[4];
  int32_t mState = 0;
  ParkLoader* mLoader = nullptr;
  uint8_t mDone = 0;
  int32_t mResult = -1;
};

extern LevelSelectScreen* TheLevelSelectScreen;

int32_t LevelSel_Main();
int32_t LevelSel_ModuleEntry(void* parameter, int32_t* result);
