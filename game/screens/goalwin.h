// The level select's goal window: the level's thumbnail, sliding out as the
// next one comes in, or the reason the level is locked.
#pragma once
#include <cstdint>

#include "game/frontend/font.h"
#include "game/frontend/screentools.h"

class Sprite2;

constexpr int32_t GOAL_LEVELS = 14;
constexpr int32_t GOAL_LINE_SIZE = 32;

class GoalScreenElement : public ScreenElement {
 public:
  GoalScreenElement(int32_t level, uint32_t gameType, int32_t x, int32_t y, int32_t startX, int32_t startY);
  ~GoalScreenElement() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  void SetLevel(int32_t level, int32_t backwards);
  void UpdateText();

  uint32_t mGameType;
  Font mFont;
  uint8_t mLocked = 0;
  char mLines[2][GOAL_LINE_SIZE] = {};
  int32_t mLineX[2] = {}, mLineY[2] = {};
  int32_t mWidth = 0, mHeight = 0;
  int32_t mAnimState = 0;
  int32_t mShown;
  int32_t mPrevious = -1;
  int32_t mPending = -1;
  int32_t mOffset = 0;
  int32_t mSpeed = 0;
  int32_t mDirection = -1;
  int32_t mCountdown = 0;
  Sprite2* mThumbs[GOAL_LEVELS] = {};
  int32_t mHandles[GOAL_LEVELS];
};

// The two reason lines of a locked level for the game type (empty when the
// level is open).
void GoalWin_ReasonText(int32_t level, uint32_t gameType, char first[GOAL_LINE_SIZE], char second[GOAL_LINE_SIZE]);
