/*
 * Shows one level's thumbnail in a window, or two lines telling why that level is locked. The
 * constructor makes the thumbnails from one placeholder picture and queues the real images with
 * GlobalSpooler; Update swaps each in as it arrives. SetLevel only records a request, which Update
 * turns into a slide of the old picture, ending in UpdateText. Draw paints from that shared state.
 */
#include "game/screens/goalwin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/engine/Spooler.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/frontend/uitext.h"
#include "game/screens/LevelSel.h"
#include "game/screens/video.h"
#include "game/skater/goals.h"
#include "game/skater/roster.h"
#include "game/screens/player_spool.h"
#include "pc/debug.h"

namespace {

constexpr const char* kPlaceholder = "q7levl11.bmp";
int32_t Clamp(int32_t level) { return (level >= 0 && level < GOAL_LEVELS) ? level : 0; }

}  // namespace

void GoalWin_ReasonText(int32_t level, uint32_t gameType, char first[GOAL_LINE_SIZE], char second[GOAL_LINE_SIZE]) {
  first[0] = second[0] = 0;
  // Two empty lines mean the level is open; UpdateText derives mLocked from the first one.
  if (LevelSel_GetLevelState(level, gameType)) return;
  if (gameType != 1) {
    std::snprintf(first, GOAL_LINE_SIZE, "%s", UiTextTable[433]);
    std::snprintf(second, GOAL_LINE_SIZE, "%s", UiTextTable[432]);
    return;
  }
  if (level == LEVEL_CUSTOM_PARK) {
    std::snprintf(first, GOAL_LINE_SIZE, "%s", UiTextTable[427]);
    std::snprintf(second, GOAL_LINE_SIZE, "%s", UiTextTable[428]);
  } else if (level >= 10) {
    std::snprintf(first, GOAL_LINE_SIZE, "%s", UiTextTable[479]);
    std::snprintf(second, GOAL_LINE_SIZE, "%s", UiTextTable[428]);
  } else {
    // The sign picks the text: 5 prints 5 through row 429, -3 prints 3 through row 431, and -1 has
    // a row printed as it stands, so it is tested first. Rows 429 and 431 serve as formats and
    // must hold exactly one integer conversion.
    const int32_t c = Career_LevelUnlockCost(level);
    if (c == -1) std::snprintf(first, GOAL_LINE_SIZE, "%s", UiTextTable[430]);
    else if (c < 0) std::snprintf(first, GOAL_LINE_SIZE, UiTextTable[431], int(-c));
    else std::snprintf(first, GOAL_LINE_SIZE, UiTextTable[429], int(c));
    std::snprintf(second, GOAL_LINE_SIZE, "%s", UiTextTable[432]);
  }
}

GoalScreenElement::GoalScreenElement(int32_t level, uint32_t gameType, int32_t x, int32_t y, int32_t startX,
                                     int32_t startY)
    : ScreenElement(x, y, startX, startY), mGameType(gameType), mShown(Clamp(level)) {
  if (Font* f = Font_Get("q7font2.fnt")) mFont = *f;
  mFont.mHJustify = FONT_JUSTIFY_CENTRE;
  mFont.mVJustify = FONT_VJUSTIFY_CENTRE;
  mFont.mSpacing = 0;
  mFont.mScale = 4096;
  mFont.SetColour(128, 128, 128);
  for (int32_t& h : mHandles) h = -1;
  int32_t size = Screens_FileExists(kPlaceholder) ? FileIO_Open(kPlaceholder) : 0;
  uint8_t* file = nullptr;
  if (size < 1) {
    ZV_ASSERT(0, "couldn't load");
    FileIO_Close();
  } else {
    file = static_cast<uint8_t*>(Mem_Alloc(uint32_t(size), 1, 0));
    if (file == nullptr) {
      ZV_ASSERT(0, "couldn't allocate memory");
      FileIO_Close();
    } else {
      FileIO_Load(file);
      FileIO_Sync();
    }
  }
  if (file) {
    // Each sprite is built from the same buffer, which is freed only after the loop. A locked
    // level gives up its texture but keeps its sprite.
    for (int32_t l = 0; l < GOAL_LEVELS; ++l) {
      mThumbs[l] = Sprite2::Sprite2FromMemory(file, 0, 64, 64, uint32_t(size));
      if (mThumbs[l]) {
        mThumbs[l]->mHAnchor = 1;
        mThumbs[l]->mVAnchor = 1;
        if (!LevelSel_GetLevelState(l, gameType)) mThumbs[l]->ReleaseTexture();
      }
    }
    Mem_Free(file);
  }
  if (mThumbs[mShown]) {
    mWidth = mThumbs[mShown]->GetScaledWidth();
    mHeight = mThumbs[mShown]->GetScaledHeight();
  }
  mPending = -1;
  if (GlobalSpooler) {
    int32_t order[GOAL_LEVELS];
    // Files are queued in an order built around the shown level. A level without an image file
    // keeps handle -1 and the placeholder.
    Spooler_BuildNeighbourOrder(order, GOAL_LEVELS, mShown);
    for (int32_t k = 0; k < GOAL_LEVELS; ++k) {
      const int32_t l = order[k];
      const char* name = LevelTable[l].mGoalImage;
      if (name && Screens_FileExists(name)) mHandles[l] = GlobalSpooler->AddFile(name, 0, 1, -1);
    }
  }
  UpdateText();
}

GoalScreenElement::~GoalScreenElement() {
  for (Sprite2*& t : mThumbs) {
    delete t;
    t = nullptr;
  }
  if (GlobalSpooler) GlobalSpooler->KillAll();
}

// A request made during a slide waits in mPending, and a later one for another level replaces it.
void GoalScreenElement::SetLevel(int32_t level, int32_t backwards) {
  level = Clamp(level);
  if (level == mShown) return;
  mPending = level;
  mDirection = backwards ? 1 : -1;
}

void GoalScreenElement::UpdateText() {
  GoalWin_ReasonText(mShown, mGameType, mLines[0], mLines[1]);
  mLocked = mLines[0][0] != 0 ? 1 : 0;
  const int32_t h0 = mFont.mGlyphs ? mFont.GetStringHeight(mLines[0]) : 0;
  const int32_t h1 = mFont.mGlyphs ? mFont.GetStringHeight(mLines[1]) : 0;
  // Both lines are centred on their points. With height 64 and text 10 high, the centres are 25
  // and 39, which leaves a gap of 4 between the lines.
  mLineX[0] = mLineX[1] = mWidth / 2;
  mLineY[0] = mHeight / 2 - h0 / 2 - 2;
  mLineY[1] = mHeight / 2 + h1 / 2 + 2;
}

int32_t GoalScreenElement::Update() {
  if (GlobalSpooler) {
    for (int32_t l = 0; l < GOAL_LEVELS; ++l) {
      if (mHandles[l] < 0 || !GlobalSpooler->IsLoaded(mHandles[l])) continue;
      // The buffer belongs to this code once taken, so it is freed after the upload. Setting the
      // handle to -1 keeps it from being taken again.
      uint8_t* buffer = GlobalSpooler->TakeBuffer(mHandles[l]);
      ZV_ASSERT(buffer != nullptr, "no file data found");
      if (buffer && mThumbs[l]) {
        mThumbs[l]->Upload(buffer, Mem_AllocSize(buffer));
        if (!LevelSel_GetLevelState(l, mGameType)) mThumbs[l]->ReleaseTexture();
      }
      Mem_Free(buffer);
      mHandles[l] = -1;
    }
  }
  switch (mAnimState) {
    case 0:
      if (mPending != -1) {
        mPrevious = mShown;
        mShown = mPending;
        mPending = -1;
        if (mThumbs[mShown]) Image_EmptyHookKeep(mThumbs[mShown]);
        mOffset = 0;
        mSpeed = mDirection;
        mAnimState = 1;
      }
      break;
    case 1: {
      Sprite2* prev = mPrevious >= 0 ? mThumbs[mPrevious] : nullptr;
      if (prev) prev->mScale += 400;
      mOffset += mSpeed;
      // The slide speeds up by about half each update: 1, 2, 4, 7, 11 to the right and -1, -3, -6,
      // -10, -16 to the left, where the shift rounds down.
      mSpeed = mSpeed < 1 ? mSpeed + (mSpeed >> 1) - 1 : mSpeed + (mSpeed >> 1) + 1;
      const int32_t scale = prev ? prev->mScale : 4096;
      // The picture is out when its offset passes half the window plus half its scaled width. For
      // width 64 that is 32 + 32 = 64 at scale 4096 and 32 + 53 = 85 at 6896.
      if (std::abs(mOffset) > mWidth / 2 + ((scale * mWidth) >> 13)) {
        mCountdown = 2;
        mAnimState = 2;
      }
      break;
    }
    case 2:
      // The old picture, no longer drawn, waits two updates before its scale is reset. The text is
      // renewed only here, so a slide keeps the old level's lines.
      if (--mCountdown < 1) {
        Sprite2* prev = mPrevious >= 0 ? mThumbs[mPrevious] : nullptr;
        if (prev) {
          prev->mScale = 4096;
          Image_EmptyHookOnDestroy(prev);
        }
        mAnimState = 0;
        UpdateText();
      }
      break;
    default: mAnimState = 0; break;
  }
  return ScreenElement::Update();
}

void GoalScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden || mDelay >= 1) return;
  const int32_t x = mCurrentX + xOffset, y = mCurrentY + yOffset;
  if (mLocked && mFont.mGlyphs) {
    mFont.Print(x + mLineX[0], y + mLineY[0], mLines[0], 0);
    mFont.Print(x + mLineX[1], y + mLineY[1], mLines[1], 0);
  }
  // The two area calls enclose the thumbnail draws, in opposite order for the two modes; a draw
  // moved outside the pair would escape the window's clipping.
  if (RenderMode == 0) Image_SetDrawArea(0, 0, 512, 256, 0);
  else Image_SetDrawArea(mCurrentX, mCurrentY, mWidth, mHeight, 0);
  if (mAnimState == 1 && mPrevious >= 0 && mThumbs[mPrevious])
    mThumbs[mPrevious]->Draw(x + mWidth / 2 + mOffset, y + mHeight / 2, 0);
  if (mThumbs[mShown]) mThumbs[mShown]->Draw(x + mWidth / 2, y + mHeight / 2, 0);
  if (RenderMode == 0) Image_SetDrawArea(mCurrentX, mCurrentY, mWidth, mHeight, 0);
  else Image_SetDrawArea(0, 0, 512, 256, 0);
}
