// The skater's side of scoring and its animation calls. Until the trick
// table and the scoring exist, combos bank nothing and no pad trick is found.
#include "game/skater/tricks.h"

#include "game/engine/anim.h"
#include "game/engine/pad.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/skater/physics.h"
#include "game/skater/skaterdata.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "pc/debug.h"

void CVesk::ResetTrickState() {
  if (mPhysicsState == PHYS_WALLRIDE || mTimeLimitEnd == 0) return;
  mTricksAllowed = 1;
  mSpinButtonUsed = mPerfect = mSloppy = 0;
  mSlopeSteerTime = 15;
  if (mPhysicsState != PHYS_VERT) StopSpin();
  mSpinLocked = mNoSpinCount = 0;
  Panel_ClearTrickFlags(&mPanel);
  if (GameMode == GAMEMODE_PRACTICE || GameMode == GAMEMODE_SKATE) mHistoryCount = 0;
}

void CVesk::AddTrick(const char* name, int32_t points, int32_t type, int32_t flags) {
  if (!mTricksAllowed) return;
  if (GameMode == GAMEMODE_HORSE) mTimeLimitEnd = 0;
  int32_t sign = 1;
  if (points < 0) {
    points = -points;
    sign = 0;
  }
  if (mInManual) {
    mGroundTrickScript = 0;
    mManualBonus = 4000;
    for (ButtonRingEntry& e : mButtonRing) e.mCode = 0;
  }
  Panel_AddTrick(&mPanel, name, points, type, sign, flags);
}

void CVesk::TweakTrick(int32_t rate) {
  mBalanceTime += ElapsedTicksScaled;
  Panel_TweakTrick(&mPanel, (ElapsedTicksScaled * rate) >> 12);
}

void CVesk::LandCombo() {
  mFlipTurns = 0;
  mManualCount += 1;
  mHalfTurns = CountHalfTurns();
  Panel_RefreshMessage(&mPanel);
  Panel_LandCombo(&mPanel);
  mNoSpinCount = mSpinLocked = 0;
  mTrickItemCount = 0;
  mTrickAdded = mHalfTurns = mSpinAngle = mTricksAllowed = 0;
}

void CVesk::DropCombo() {
  if (GameMode == GAMEMODE_HORSE) mTimeLimitEnd = 0;
  mTrickItemCount = mTricksAllowed = mHalfTurns = mSpinAngle = 0;
  mPendingGrindGap = mPendingManualGap = PendingGap{-1, -1};
  mFlipTurns = mNoSpinCount = mSpecialMeter = mSpecialActive = mSpinLocked = 0;
  Panel_BailCombo(&mPanel);
  mTrickAdded = 0;
  Vibrate(8, 1, 150);
}

void CVesk::CancelCombo() {
  mScriptRunning = 0;
  mGrindTrickScript = 0;
  mAirTrickCount = 0;
  mGroundTrickScript = 0;
  if (mTrickInProgress && !mScriptEnded) {
    mTrickAdded = mTrickInProgress = 0;
    if (mPanel.mStackCount != 0) {
      Panel_BailCombo(&mPanel);
      mPanel.mStackCount = 0;
    }
  }
}

int32_t CVesk::CountHalfTurns() {
  if (mInManual || mNoSpinCount) return mHalfTurns;
  const int32_t a = mSpinAngle < 0 ? -mSpinAngle : mSpinAngle;
  if (a > 1500) {
    mSpinAngle = 0;
    return mHalfTurns + 1;
  }
  return mHalfTurns;
}

int32_t CVesk::GetBalanceTolerance() {
  const int32_t n = mPanel.mStackCount == 0 ? mHalfTurns : Panel_GetGroupSpin(&mPanel);
  return 100 - 9 * n;
}

void CVesk::AddTrickItem(CItem* item) {
  ZV_ASSERT(item != nullptr, "Adding NULL pItem to trick item list");
  if (item == nullptr) return;
  const int32_t n = mTrickItemCount < VESK_TRICK_ITEMS ? mTrickItemCount : VESK_TRICK_ITEMS;
  for (int32_t i = 0; i < n; i++) {
    if (mTrickItems[i] == item) return;
  }
  mTrickItems[mTrickItemCount % VESK_TRICK_ITEMS] = item;
  mTrickItemCount++;
}

void CVesk::Vibrate(int32_t strength, int32_t on, int32_t frames) {
  int32_t pad = mPlayerIndex;
  if (GameMode == GAMEMODE_HORSE) pad ^= HorseTurnPlayer;
  if (Settings_Vibration(pad) && !Video_IsReplaying()) Pad_Vibrate(pad, strength, on, frames);
}

void CVesk::PlayAnim(int32_t anim) { PlayAnimEx(anim, 0, -1, -1); }
void CVesk::PlayAnimFrom(int32_t anim, int32_t first) { PlayAnimEx(anim, first, -1, -1); }
void CVesk::PlayAnimRange(int32_t anim, int32_t first, int32_t last) { PlayAnimEx(anim, first, last, -1); }
void CVesk::PlayAnimEx(int32_t anim, int32_t first, int32_t last, int32_t then) {
  ResolvePendingFlips();
  SetAnimRate(ANIM_RATE_NORMAL);
  RunAnim(this, uint32_t(anim), first, last, then);
}

void CVesk::DoPadTricks() {}
