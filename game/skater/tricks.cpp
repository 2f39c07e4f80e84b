// The skater's side of scoring, its animation calls, and the pad trick
// detection: the button ring, the match against the player key table, the
// air-trick queue.
#include "game/skater/tricks.h"

#include "game/engine/anim.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/skater/crowd.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/skater/physics.h"
#include "game/skater/physmath.h"
#include "game/skater/skaterdata.h"
#include "game/skater/tricktable.h"
#include "game/skater/trickscript.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "game/world/trickob.h"
#include "pc/debug.h"

// Opens a combo: AddTrick refuses tricks until mTricksAllowed is set. It declines during a wall
// ride or once mTimeLimitEnd is 0, so a caller that needs a combo must test mTricksAllowed
// afterwards, as Handplant does.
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

// Negative points are passed on as their size with sign 0: -500 becomes 500 and 0. In
// GAMEMODE_HORSE the cleared mTimeLimitEnd keeps ResetTrickState from opening another combo.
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

// mBalanceTime is 20.12. The balance stat scales the limit in ten-thousandths: stat 10 gives 10 *
// 113 + 2000 = 3130, so a limit of 1000 allows 313 before the bail. A limit of 0 means none.
void CVesk::TweakTrick(int32_t rate) {
  mBalanceTime += ElapsedTicksScaled;
  if (mBalanceLimit != 0) {
    const int32_t L = GetStat(STAT_LIP_BAL);
    if ((L * 113 + 2000) * mBalanceLimit / 10000 < (mBalanceTime >> 12)) {
      mVel.y = 0;
      Bail(mLandBailType, 0);
      return;
    }
  }
  Panel_TweakTrick(&mPanel, (ElapsedTicksScaled * rate) >> 12);
}

// The order matters: half turns are settled before the rating and the ollie points that use them,
// the panel lands the combo before its scores are read, and the combo state is cleared last.
void CVesk::LandCombo() {
  mFlipTurns = 0;
  mManualCount += 1;
  mHalfTurns = CountHalfTurns();
  Panel_RefreshMessage(&mPanel);
  // A rating only counts for a combo with a spin.
  const int32_t turns = mPanel.mStackCount == 0 ? mHalfTurns : Panel_SumSpins(&mPanel);
  if (turns == 0 || (mPrevPhysicsState == PHYS_VERT && turns == 1)) {
    mPerfect = mSloppy = 0;
    Panel_RefreshMessage(&mPanel);
  }
  if (mPerfect) SFX_Play(188, 0x2000, 0);
  if (mSloppy) SFX_Play(189, 0x2000, 0);
  const bool named = mPanel.mStackCount != 0 && mPanel.mStack[mPanel.mStackCount - 1].mKind == PANEL_AIR;
  if (!named && mHalfTurns > 0 && !(mPrevPhysicsState == PHYS_VERT && mHalfTurns == 1)) {
    AddTrick("OLLIE", 50 * mHalfTurns, 0, -1);
    mTrickAdded = 1;
    mFakieTakeOff = 0;
  }
  Panel_LandCombo(&mPanel);
  mNoSpinCount = mSpinLocked = 0;
  if (mTrickAdded && mTrickItemCount != 0) {
    TrickObTagSoundDue = TrickObStealSoundDue = 1;
    // AddTrickItem keeps counting past the array size once slots are reused, so the count is cut
    // to the slots that exist.
    const int32_t n = mTrickItemCount < VESK_TRICK_ITEMS ? mTrickItemCount : VESK_TRICK_ITEMS;
    for (int32_t i = 0; i < n; i++)
      if (mTrickItems[i] != nullptr) TrickOb_Hit(mTrickItems[i], this, static_cast<int32_t>(mPanel.mLastComboScore));
    mTrickItemCount = 0;
  }
  if (GameMode == GAMEMODE_HORSE && mTrickAdded) mTimeLimitEnd = 0;
  CrowdSfx_PlayScaledReaction(int32_t(mPanel.mLandedTotal));
  if (mTrickAdded) {
    // In 64 bits: a big combo would overflow the 20.12 sum.
    const int64_t p = mPanel.mLandedTotal;
    // Both values are 20.12. A meter of 2500 and a combo of 600 reach 3100, so the special starts
    // at 3000 * 1024, which is 750 in 20.12. While it is active a fifth of the combo is added
    // instead: 700 plus 500 / 5 makes 800, cut to 750.
    if ((mSpecialActive >> 12) == 0) {
      const int64_t m = mSpecialMeter + p * 4096;
      if ((m >> 12) >= 3000) {
        mSpecialActive = 3000 * 1024;
        mSpecialMeter = 0;
      } else {
        mSpecialMeter = int32_t(m);
      }
    } else {
      const int64_t a = mSpecialActive + (p / 5) * 4096;
      mSpecialActive = (a >> 12) > 750 ? 3000 * 1024 : int32_t(a);
    }
  }
  mTrickAdded = mHalfTurns = mSpinAngle = mTricksAllowed = 0;
}

void CVesk::DropCombo() {
  if (GameMode == GAMEMODE_HORSE) mTimeLimitEnd = 0;
  mTrickItemCount = mTricksAllowed = mHalfTurns = mSpinAngle = 0;
  mPendingGrindGap = mPendingManualGap = PendingGap{-1, -1};
  mFlipTurns = mNoSpinCount = mSpecialMeter = mSpecialActive = mSpinLocked = 0;
  // The score has to be read before Panel_BailCombo closes the combo. Without a score the crowd
  // reacts to the skater's speed.
  if (const int32_t score = Panel_GetComboScore(&mPanel); score == 0)
    CrowdSfx_PlayCheer(int32_t((int64_t(Phys_Speed(mVel)) * 64) >> 12));
  else
    CrowdSfx_PlayScoreReaction(score);
  Panel_BailCombo(&mPanel);
  mTrickAdded = 0;
  Vibrate(8, 1, 150);
}

// Stops the script and drops the queued and stored tricks. The combo is bailed only when a trick
// was still in progress, and unlike DropCombo this leaves the special meter alone.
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

// Adds a pending rotation of more than 1500 to the count and clears the angle, but does not store
// the new count: 2 half turns and an angle of -1600 return 3. The caller has to store it, since a
// second call would return 2 again.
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
  // Past 11 half turns the factor would turn negative and reverse the steering.
  const int32_t t = 100 - 9 * n;
  return t > 0 ? t : 0;
}

void CVesk::AddTrickItem(CItem* item) {
  ZV_ASSERT(item != nullptr, "Adding NULL pItem to trick item list");
  if (item == nullptr) return;
  const int32_t n = mTrickItemCount < VESK_TRICK_ITEMS ? mTrickItemCount : VESK_TRICK_ITEMS;
  for (int32_t i = 0; i < n; i++) {
    if (mTrickItems[i] == item) return;
  }
  // Once the slots are full, a new item replaces the oldest. LandCombo uses the stored pointers,
  // so an item has to stay valid until the combo ends.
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


// ---- lips ----

void CVesk::Handplant() {
  mBalanceTime = 0;
  if (!mTricksAllowed) ResetTrickState();
  if (!mTricksAllowed) {
    mGrindFound = 0;
    return;
  }
  AddTrick("Handplant", 1000, 1, -1);
  PlayAnimFrom(34, 8);
  SetPhysicsState(PHYS_LIP);
  SFX_Play(231, 0x1000, 0);
  mPos = mGrindPoint;
  RailTrickOb(mGrindNode);
  mVel.x = mVel.z = 0;
  mVel.y = -mVel.y;
  mRegrabRail = mGrindRail;
}

void CVesk::DoPhysicsOnLip() {
  mDontStickTimer = 5;
  // Raising y before normalising turns a steep forward vector a little further towards the
  // vertical on each call.
  if (mForward.y > 3495) mForward.y += 300;
  Phys_Normalise(mForward);
  CVector side = mSide;
  Phys_Normalise(side);
  // Forward may no longer be square to the side, so up is taken from both and the side is then
  // taken again from forward and up. This leaves three perpendicular axes.
  mUp = Phys_Cross(side, mForward);
  mSide = Phys_Cross(mForward, mUp);
  LoadMatrix();
}

// ---- pad trick detection ----

namespace {

constexpr int32_t RING = VESK_BUTTON_RING;
constexpr int32_t QUEUE = 10;
constexpr uint32_t QUEUE_LIFE = 180;
constexpr int32_t MAX_CODE = 16;

uint32_t Now() { return uint32_t(FrameStepWhole); }
bool IsDirection(int32_t code) { return code >= B_UP && code <= B_DOWNRIGHT; }
int32_t Older(int32_t i) { return i == 0 ? RING - 1 : i - 1; }

}  // namespace

// Logs changes only, so a held button takes one slot and not one per frame. mButtonRingNext is the
// slot to be overwritten next; the newest entry is the one before it.
void CVesk::RecordButton(int32_t code, int32_t pressed) {
  ZV_ASSERT(pressed == 0 || pressed == 1, "Illegal Pressed Value");
  ZV_ASSERT(code >= 0 && code <= MAX_CODE, "Illegal Pad button number");
  if (code < 0 || code > MAX_CODE) return;
  pressed = pressed ? 1 : 0;
  if (mButtonState[code] == pressed) return;
  mButtonState[code] = uint8_t(pressed);
  ButtonRingEntry& e = mButtonRing[mButtonRingNext];
  e.mCode = code;
  e.mPressed = pressed;
  e.mTime = FrameStepWhole;
  mButtonRingNext = (mButtonRingNext + 1) % RING;
}

void CVesk::RecordPad() {
  const int32_t d = GetPadDirection();
  // At most one direction is down at a time, so rolling from one to the next logs a release and a
  // press. Directions are logged before buttons, so within one frame they count as older.
  for (int32_t code = B_UP; code <= B_DOWNRIGHT; code++) RecordButton(code, d == code ? 1 : 0);
  auto held = [&](int32_t button) { return mPad != nullptr && mPad->buttons[button].held ? 1 : 0; };
  RecordButton(B_GRAB, held(2));
  RecordButton(B_FLIP, held(1));
  RecordButton(B_JUMP, held(3));
  RecordButton(B_GRIND, held(0));
  RecordButton(B_SPIN_L, held(5));
  RecordButton(B_SPIN_R, held(7));
}

// Walks back in time from slot from - skip to the first press. Blank entries, and diagonals if
// unwanted, are passed over without a time check. Any other entry older than the window ends the
// search, as the ring is in time order; an age equal to the window still counts.
int32_t CVesk::FindPress(int32_t from, int32_t skip, uint32_t window, int32_t stop, int32_t noDiagonals) {
  int32_t i = from - skip;
  if (i < 0) i += RING;
  if (i < 0 || i >= RING) return -1;
  for (;;) {
    const ButtonRingEntry& e = mButtonRing[i];
    const bool passed = e.mCode == 0 || (noDiagonals && e.mCode >= B_UPLEFT && e.mCode <= B_DOWNRIGHT);
    if (!passed) {
      if (Now() - uint32_t(e.mTime) > window) return -1;
      if (e.mPressed) return i;
    }
    i = Older(i);
    if (i == stop) return -1;
  }
}

// Blanks the newest matching entry so that FindPress passes over it. mButtonState is left alone,
// so a button that is still held is not logged as a new press.
void CVesk::ConsumePress(int32_t code, int32_t pressed) {
  ZV_ASSERT(pressed == 0 || pressed == 1, "Illegal Pressed Value");
  ZV_ASSERT(code >= 0 && code <= MAX_CODE, "Illegal Pad button number");
  int32_t i = Older(mButtonRingNext);
  for (int32_t k = 0; k < RING - 1; k++, i = Older(i)) {
    ButtonRingEntry& e = mButtonRing[i];
    if (e.mCode == code && e.mPressed == pressed) {
      e.mCode = 0;
      return;
    }
  }
}

uint32_t CVesk::LastPressFrame(int32_t code, int32_t skip) {
  ZV_ASSERT(code >= 0 && code <= MAX_CODE, "Illegal Pad button number");
  int32_t i = Older(mButtonRingNext);
  for (int32_t k = 0; k < RING - 1; k++, i = Older(i)) {
    const ButtonRingEntry& e = mButtonRing[i];
    if (e.mCode != code || !e.mPressed) continue;
    if (skip-- > 0) continue;
    return uint32_t(e.mTime);
  }
  return 0xFFFFFFFFu;
}

// Needs one of the two to have been pressed just now. With n = 5, ages 0 and 3 give 1, but ages 1
// and 1 give 0, which PressedWithin would accept.
int32_t CVesk::PressedTogether(int32_t code1, int32_t code2, uint32_t n) {
  ZV_ASSERT(code1 >= 0 && code1 <= MAX_CODE, "Illegal Pad button1 number");
  ZV_ASSERT(code2 >= 0 && code2 <= MAX_CODE, "Illegal Pad button2 number");
  const uint32_t t1 = LastPressFrame(code1, 0), t2 = LastPressFrame(code2, 0);
  if (t1 == 0xFFFFFFFFu || t2 == 0xFFFFFFFFu) return 0;
  const uint32_t a1 = Now() - t1, a2 = Now() - t2;
  return (a1 == 0 && a2 < n) || (a2 == 0 && a1 < n) ? 1 : 0;
}

int32_t CVesk::PressedWithin(int32_t code1, int32_t code2, uint32_t n) {
  ZV_ASSERT(code1 >= 0 && code1 <= MAX_CODE, "Illegal Pad button1 number");
  ZV_ASSERT(code2 >= 0 && code2 <= MAX_CODE, "Illegal Pad button2 number");
  const uint32_t t1 = LastPressFrame(code1, 0), t2 = LastPressFrame(code2, 0);
  if (t1 == 0xFFFFFFFFu || t2 == 0xFFFFFFFFu) return 0;
  return Now() - t1 < n && Now() - t2 < n ? 1 : 0;
}

// Gives 1 until the trick's button is logged as released after its press; the hold commands of the
// scripts rely on this. The signed difference keeps the order right when the counter wraps.
int32_t CVesk::ButtonPressedSince() {
  int32_t i = Older(mButtonRingNext);
  for (int32_t k = 0; k < RING - 1; k++, i = Older(i)) {
    const ButtonRingEntry& e = mButtonRing[i];
    if (e.mCode == mTrickButton && !e.mPressed && int32_t(uint32_t(e.mTime) - mTrickPressFrame) > 0) return 0;
  }
  return 1;
}

// Reads the player's key table row by row: a count n, n button codes, the trick id and the key
// flags. That is n + 3 words, so 10 bytes for two buttons. A count outside 1 to 4 ends the table.
void CVesk::DetectButtonTrick() {
  if (mBailing || GTricks.mImage == nullptr) return;
  const int32_t section = this == PlayerSkaters[0] ? GTRICKS_PLAYER1 : GTRICKS_PLAYER2;
  int32_t off = GTricks_SectionOffset(section);
  const int32_t newest = Older(mButtonRingNext);
  for (;; ) {
    const int32_t n = GTricks_Word(off);
    if (n == 0 || n < 1 || n > 4 || GTricks_At(off, 2 * (n + 3)) == nullptr) return;
    int16_t b[4] = {};
    for (int32_t k = 0; k < n; k++) b[k] = GTricks_Word(off + 2 + 2 * k);
    const int32_t id = GTricks_Word(off + 2 + 2 * n);
    const uint16_t keyFlags = uint16_t(GTricks_Word(off + 4 + 2 * n));
    // Step to the next row before a test can reject this one, or the loop would read the same row
    // forever.
    off += 2 * (n + 3);
    // One button gives nothing to match the previous press against.
    if (n < 2) continue;
    const uint32_t window = keyFlags & KEY_WINDOW;
    const int32_t noDiag = (keyFlags & KEY_NO_DIAGONALS) ? 1 : 0;
    const int32_t ground = (keyFlags & KEY_GROUND) ? 1 : 0;
    const int32_t lip = (keyFlags & KEY_LIP) ? 1 : 0;
    const int32_t special = (keyFlags & KEY_SPECIAL) ? 1 : 0;
    const int32_t last = b[n - 1], prev = b[n - 2];
    const uint32_t script = GTricks_ScriptAddress(id);
    if (!ground && mPhysicsState != PHYS_AIR && mPhysicsState != PHYS_VERT && mPhysicsState != PHYS_LIP_AIR) continue;
    if (special && (mSpecialActive >> 12) == 0) continue;
    if (script == 0) continue;

    // One direction and one button may come in either order, and a direction still held on the pad
    // counts even if its press has left the window. pressTime is that of the button, not of the
    // direction. Ground rows consume nothing here, so they can match again while the presses stay
    // in the window.
    if (n == 2 && IsDirection(prev) && !IsDirection(last)) {
      const int32_t i1 = FindPress(newest, 0, window, newest, noDiag);
      if (i1 < 0) continue;
      const int32_t i2 = FindPress(i1, 1, window, newest, noDiag);
      const int32_t d = GetPadDirection();
      uint32_t pressTime = 0;
      if (i2 < 0) {
        if (d == 0 || !(d == prev && mButtonRing[i1].mCode == last)) continue;
        pressTime = uint32_t(mButtonRing[i1].mTime);
      } else {
        const int32_t c1 = mButtonRing[i1].mCode, c2 = mButtonRing[i2].mCode;
        if (c1 == prev && c2 == last) {
          pressTime = uint32_t(mButtonRing[i2].mTime);
          if (!ground) ConsumePress(prev, 1);
        } else if (c2 == prev && c1 == last) {
          if (!ground) ConsumePress(prev, 1);
          pressTime = uint32_t(mButtonRing[i1].mTime);
        } else if (d == prev && c1 == last) {
          pressTime = uint32_t(mButtonRing[i1].mTime);
        } else if (d == prev && c2 == last) {
          pressTime = uint32_t(mButtonRing[i2].mTime);
        } else {
          continue;
        }
      }
      if (!ground) ConsumePress(last, 1);
      StartOrQueueTrick(script, last, pressTime, lip, ground, special);
      continue;
    }

    const bool sameKind = IsDirection(prev) == IsDirection(last);
    const int32_t i1 = FindPress(newest, 0, window, newest, noDiag);
    if (i1 < 0) return;
    const int32_t i2 = FindPress(i1, 1, window, newest, noDiag);
    if (i2 < 0) continue;
    const int32_t c1 = mButtonRing[i1].mCode, c2 = mButtonRing[i2].mCode;
    uint32_t pressTime = 0;
    if (c2 == prev && c1 == last) {
      pressTime = uint32_t(mButtonRing[i1].mTime);
    } else if (!sameKind && c1 == prev && c2 == last) {
      pressTime = uint32_t(mButtonRing[i2].mTime);
    } else {
      continue;
    }
    bool all = true;
    // The older buttons must precede these two directly and in order: for a row of four, k is 1
    // and then 0. Another press in between fails the row, apart from ignored diagonals.
    for (int32_t k = n - 3, at = i2; k >= 0; k--) {
      at = FindPress(at, 1, window, newest, noDiag);
      if (at < 0 || mButtonRing[at].mCode != b[k]) {
        all = false;
        break;
      }
    }
    if (!all) continue;
    if (!ground) {
      ConsumePress(prev, 1);
      ConsumePress(last, 1);
      for (int32_t k = n - 3; k >= 0; k--) ConsumePress(b[k], 1);
    }
    StartOrQueueTrick(script, last, pressTime, lip, ground, special);
    return;
  }
}

// Sends a matched trick to one of three places: with B_GRIND as its last button it waits in
// mGrindTrickScript, a ground trick waits in mGroundTrickScript, and an air trick joins the queue
// that RunQueuedTrick empties.
void CVesk::StartOrQueueTrick(uint32_t script, int32_t last, uint32_t pressTime, int32_t lip, int32_t ground,
                              int32_t special) {
  if (mAirTrickCount >= QUEUE) return;
  if (last == B_GRIND) {
    mGrindTrickScript = script;
    mGrindTrickLip = lip;
    if (!lip) {
      mGrindRequestFrame = pressTime;
    } else {
      // A lip request is dated to the earlier of press + 60 and the previous frame, which keeps it
      // fresh for a while: pressed at 100, it gets 129 when matched at 130 and 160 when matched at
      // 170.
      const uint32_t late = pressTime + 60, now = Now() - 1;
      mGrindRequestFrame = int32_t(late - now) < 0 ? late : now;
    }
    return;
  }
  if (ground) {
    // A special ends the manual first; the mInManual test below would otherwise turn it away.
    if (mInManual && special) {
      mManualBonus = 0;
      mGroundTrickScript = 0;
      mInManual = 0;
      mTrickInProgress = 0;
      for (ButtonRingEntry& e : mButtonRing) e.mCode = 0;
    }
    if (mPhysicsState == PHYS_VERT || mInManual) return;
    mGroundTrickScript = script;
    mGroundTrickFrame = pressTime;
    if ((mPhysicsState == PHYS_GROUND || mPhysicsState == PHYS_STOPPED) && RunOverState != 1) StartPendingManual(1);
    if (special) {
      for (ButtonRingEntry& e : mButtonRing) e.mCode = 0;
    }
    return;
  }
  mGroundTrickScript = 0;
  QueuedTrick& q = mAirTrickQueue[(mAirTrickHead + mAirTrickCount) % QUEUE];
  q = QueuedTrick{script, Now(), last, pressTime};
  mAirTrickCount++;
}

// Starts at most one trick per call, and only when no trick is in progress. Leaving the air throws
// the whole queue away; a trick that has waited QUEUE_LIFE or longer is dropped without starting.
void CVesk::RunQueuedTrick() {
  if (mTrickInProgress || mBailing || mAirTrickCount <= 0) return;
  if (mPhysicsState != PHYS_AIR && mPhysicsState != PHYS_VERT && mPhysicsState != PHYS_LIP_AIR) {
    mAirTrickCount = 0;
    return;
  }
  const QueuedTrick q = mAirTrickQueue[mAirTrickHead % QUEUE];
  if (Now() - q.mQueued < QUEUE_LIFE) {
    mTrickButton = q.mButton;
    mTrickPressFrame = q.mPressed;
    // Presses from before this trick's button can no longer be part of a later match; the press
    // itself and newer ones stay.
    for (ButtonRingEntry& e : mButtonRing) {
      if (e.mCode != 0 && e.mPressed && int32_t(uint32_t(e.mTime) - q.mPressed) < 0) e.mCode = 0;
    }
    StartTrickScript(q.mScript);
  }
  mAirTrickCount--;
  mAirTrickHead = (mAirTrickHead + 1) % QUEUE;
}

// The order matters: this frame's buttons must be in the ring before matching, and matching comes
// before the queue so that a new trick can start and run its first commands in the same frame.
void CVesk::DoPadTricks() {
  RecordPad();
  DetectButtonTrick();
  RunQueuedTrick();
  if (mScriptRunning) TrickScript_Run(this);
}
