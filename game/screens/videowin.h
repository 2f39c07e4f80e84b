// The level select's video window: the level picture in a frame, where the
// level's movie plays over the picture once it has settled.
#pragma once
#include <cstdint>

#include "game/frontend/screentools.h"

class Sprite2;

constexpr int32_t VIDEO_LEVELS = 14;

class VideoScreenElement : public ScreenElementList {
 public:
  VideoScreenElement(int32_t level, int32_t withFrame, int32_t x, int32_t y, int32_t startX, int32_t startY);
  ~VideoScreenElement() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  // The level to show next.
  void SetLevel(int32_t level) { mPending = level; }

  int32_t mShown;
  int32_t mPending = -1;
  int32_t mState = 0;
  int32_t mTimer = 32;
  int32_t mVramX = 0, mVramY = 0, mVramW = 176, mVramH = 48;
  Sprite2* mPictures[VIDEO_LEVELS] = {};
  int32_t mPictureX = 10, mPictureY = 19;
  uint8_t mFirstTime = 1;
};
