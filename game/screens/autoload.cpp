/*
 * Finds the newest career save on the card and loads it, while the owning screen calls Update and
 * Draw each frame and waits for IsDone. Update waits for the card manager to go idle, scans, and
 * then moves through loading to done or to a failure message. The two calls depend on each other:
 * Draw counts down the frames before the load, which Update then performs.
 */
#include "game/screens/autoload.h"

#include <cstdio>
#include <cstring>

#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/font.h"
#include "game/frontend/textwin.h"
#include "game/skater/career.h"
#include "pc/debug.h"

AutoloadCareerScreen::AutoloadCareerScreen() : ScreenElementList(0, 0, -1, -1) {
  Font* loaded = nullptr;
  if (Font_IsLoaded("q7font2.fnt")) {
    loaded = Font_Get("q7font2.fnt");
  } else {
    loaded = Font_Load("q7font2.fnt");
    // The destructor unloads the font only if it was loaded here.
    mLoadedFont = loaded != nullptr;
  }
  mFont = new Font();
  if (loaded) *mFont = *loaded;
  mFont->mHJustify = FONT_JUSTIFY_CENTRE;
  mFont->mVJustify = FONT_VJUSTIFY_BASELINE;
  mFont->mSpacing = 2;
  mFont->SetColour(128, 128, 128);
  mFont->mScale = 2048;
  mMessage = new TextBox(mFont, "TEMP", 256, 215);
  mMessage->mFrame = 1;
}

AutoloadCareerScreen::~AutoloadCareerScreen() {
  delete mMessage;
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mFont;
  if (mLoadedFont) Font_Unload("q7font2.fnt");
}

int32_t AutoloadCareerScreen::Update() {
  const uint8_t was = mStatus;
  mManager.CheckResult(&mStatus);
  if (mStatus == 1) return ScreenElementList::Update();
  // True only on the update where the manager goes from busy to idle, so the scan is not repeated
  // every frame. A failed scan or a card without career files ends the autoload with no message.
  if (was != 0 && mStatus == 0 && mManager.GetCardState() == CARD_STATE_READY) {
    if (mManager.Scan(SAVE_TYPE_CAREER) == 0 && mManager.CountFilesOfType(SAVE_TYPE_CAREER) > 0) {
      mNewest = mManager.FindNewestFile();
      if (mNewest < 0) {
        // No career file could be read: nothing to load.
        mDone = 1;
      } else {
        // The load happens inside a single Update, so the message is drawn three times first: the
        // draws take this to 2, 1 and 0, and the next Update loads.
        mFramesBeforeLoading = 3;
        char text[96];
        std::snprintf(text, sizeof text, "Loading [%s]...", mManager.GetDisplayName(mNewest));
        mMessage->SetText(text);
        mStep = AUTOLOAD_LOADING;
      }
    } else {
      mDone = 1;
    }
  }
  ZV_ASSERT(mStatus == 0, "Should be idle");
  // A card that is no longer ready ends the autoload, but a failure message already showing stays
  // for its time.
  if (mManager.GetCardState() != CARD_STATE_READY && mStep != AUTOLOAD_FAILED) mDone = 1;
  if (!mDone) {
    switch (mStep) {
      case AUTOLOAD_LOADING:
        if (mFramesBeforeLoading == 0) {
          auto* buffer = static_cast<uint8_t*>(Mem_Alloc(CAREER_SAVE_SIZE, 0, 1));
          bool ok = false;
          if (buffer) {
            std::memset(buffer, 0, CAREER_SAVE_SIZE);
            // The file goes into a scratch block and counts as loaded only if the check keeps it.
            // A failed read or allocation resets the career instead.
            mManager.AddBuffer(buffer, CAREER_SAVE_SIZE);
            if (mManager.Load(mNewest, SAVE_TYPE_CAREER)) {
              // A block the check reset is a failed load as well.
              ok = MMU_AcceptLoadedCareer(buffer, CAREER_SAVE_SIZE) == CAREER_LOAD_KEPT;
            } else {
              Career_Reset();
            }
          } else {
            Career_Reset();
          }
          if (ok) {
            mDone = 1;
          } else {
            mMessage->SetText("load failed");
            mFailureCountdown = 45;
            mStep = AUTOLOAD_FAILED;
          }
          Mem_Free(buffer);
        }
        break;
      case AUTOLOAD_FAILED: {
        --mFailureCountdown;
        // The count goes from 45 to -1 on the forty-sixth update, unless cross on a pad ends it
        // sooner.
        if (mFailureCountdown < 0) mDone = 1;
        bool confirm = false;
        for (PadRecord& pad : PadRecords) {
          confirm = confirm || pad.buttons[PAD_CROSS].pressed;
          pad.buttons[PAD_CROSS].pressed = 0;
        }
        if (confirm) {
          SFX_Play(180, 8192, 0);
          mDone = 1;
        }
        break;
      }
      default:
        ZV_ASSERT(0, "Unrecognized state %d\n", int(mStep));
        // Nothing more would end it: the main menu must not wait for ever.
        mDone = 1;
        break;
    }
  }
  return ScreenElementList::Update();
}

void AutoloadCareerScreen::Draw(int32_t xOffset, int32_t yOffset) {
  if (!mDone) {
    if (mStatus == 1) {
      mMessage->SetText("Scanning memory card&in memory card slot 1");
      mMessage->Draw();
    } else if (mStep == AUTOLOAD_LOADING || mStep == AUTOLOAD_FAILED) {
      if (mFramesBeforeLoading > 0) --mFramesBeforeLoading;
      mMessage->Draw();
    }
  }
  ScreenElementList::Draw(xOffset, yOffset);
}

void* Autoload_ModuleIdentity(void* argument) { return argument; }

void Autoload_FillModuleInfo(ScreenModuleInfo* info) {
  if (!info) return;
  info->identity = Autoload_ModuleIdentity;
  info->entry = nullptr;
}
