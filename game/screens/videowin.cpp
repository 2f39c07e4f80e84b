/*
 * Shows a still picture per level and starts a movie for levels that have one. Update steps a
 * state machine that counts down, plays, and switches when mPending names another level. The movie
 * start sits in Draw, so both must run before the element gets from waiting to playing.
 */
#include "game/screens/videowin.h"

#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/music.h"
#include "game/engine/palette.h"
#include "game/skater/roster.h"
#include "game/screens/player_spool.h"
#include "pc/debug.h"

namespace {

int32_t Clamp(int32_t level) { return (level >= 0 && level < VIDEO_LEVELS) ? level : 0; }
bool HasMovie(int32_t level) { return level >= 0 && level <= 9 && int8_t(LevelTable[level].mVideoValue) != 0; }

}  // namespace

VideoScreenElement::VideoScreenElement(int32_t level, int32_t withFrame, int32_t x, int32_t y, int32_t startX,
                                       int32_t startY)
    : ScreenElementList(x, y, startX, startY), mShown(Clamp(level)) {
  if (withFrame) Add(new SpriteScreenElement("q7win5.bmp", 0, 0, -1, -1, 0, 0));
  Vram_AllocArea(0, mVramW, mVramH, &mVramX, &mVramY);
  for (int32_t l = 0; l < VIDEO_LEVELS; ++l) {
    const char* name = LevelTable[l].mVideoImage;
    if (name == nullptr || name[0] == 0) {
      ZV_ASSERT(0, "zero video image for %s\n", LevelTable[l].mName);
      continue;
    }
    // A picture without a file is not created, so later uses test the pointer first.
    if (Screens_FileExists(name)) mPictures[l] = new Sprite2(name, 0, 64, 64);
  }
  mState = 0;
  mTimer = 32;
  mFirstTime = 1;
}

VideoScreenElement::~VideoScreenElement() {
  for (Sprite2*& p : mPictures) {
    delete p;
    p = nullptr;
  }
  Vram_FreeArea(mVramX, mVramY);
  if (mShown <= 9) GameFmv_Stop();
}

int32_t VideoScreenElement::Update() {
  switch (mState) {
    case 0:
      if (mTimer > 0) --mTimer;
      mState = 1;
      break;
    case 1:
      mState = 2;
      // Thirty more Update calls bring this to 0, which lets Draw start the movie.
      mTimer = 30;
      break;
    case 2:
      if (mTimer > 0) --mTimer;
      break;
    case 3:
      if (mShown <= 9) GameFmv_Update(1);
      // Requests are picked up just in this state, so one made during the countdown waits for Draw
      // to reach state 3.
      if (mPending != -1) mState = 4;
      break;
    case 4:
      if (HasMovie(mShown)) GameFmv_Stop();
      if (mPictures[mShown]) Image_EmptyHookOnDestroy(mPictures[mShown]);
      // The old movie and picture are handled before this line because both are looked up through
      // mShown. An out-of-range request becomes level 0.
      mShown = Clamp(mPending);
      if (mPictures[mShown]) Image_EmptyHookKeep(mPictures[mShown]);
      mPending = -1;
      mState = 1;
      break;
    default: mState = 0; break;
  }
  return ScreenElementList::Update();
}

void VideoScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden || mDelay >= 1) return;
  if (Sprite2* p = mPictures[mShown]) p->Draw(mCurrentX + mPictureX + xOffset, mCurrentY + mPictureY + yOffset, 0);
  if (mState == 2 && mTimer == 0) {
    // The first pass starts no movie but still moves on to state 3; passes after a level switch do
    // start one.
    if (HasMovie(mShown) && !mFirstTime) {
      GameFmv_NextTrack(int8_t(LevelTable[mShown].mVideoValue));
      GameFmv_Start(1);
    }
    mFirstTime = 0;
    mState = 3;
  }
  ScreenElementList::Draw(xOffset, yOffset);
}
