// Leaving the ground: the take-off with its named jumps and the jump speed;
// the spin buttons, the flip input and the scripted axis turns of the
// steering step; the footplant launch of a replay.
#include <utility>

#include "game/engine/sfx.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/physics.h"
#include "game/skater/physmath.h"
#include "game/skater/skaterdata.h"
#include "game/skater/skaterline.h"
#include "game/skater/trickscript.h"
#include "game/world/camera.h"
#include "pc/matrix.h"

using namespace skater;

namespace {

// The ring code of the Up button, as FindUpPress looks for it.
constexpr int32_t RING_UP = 1;

// The newest press of Up (not a release) in the button ring, walking back from index `from`
// (inclusive) while entries are at most `window` ticks old, never reaching
// index `stop`; -1 when none.
int32_t FindUpPress(const CVesk* s, int32_t from, int32_t window, int32_t stop) {
  int32_t i = from;
  for (int32_t k = 0; k < VESK_BUTTON_RING; k++) {
    // Stepping back from slot 0 goes on at the end of the ring; this also covers a start index of
    // -1.
    if (i < 0) i += VESK_BUTTON_RING;
    // With the first press as stop, the search for a second one cannot come round the ring and
    // find the same press again.
    if (i == stop) return -1;
    const ButtonRingEntry& e = s->mButtonRing[i];
    if (e.mCode != 0) {
      // Older entries lie further back, so the first one past the window ends the search. Empty
      // slots are passed over.
      if (Clock() - e.mTime > window) return -1;
      if (e.mCode == RING_UP && e.mPressed) return i;
    }
    i -= 1;
  }
  return -1;
}

}  // namespace

// The charge that counts as full: 15 with both stats at 0, 5 with both at 100.
int32_t CVesk::ChargeLimit() { return 15 - (GetStat(STAT_OLLIE) + GetStat(STAT_AIR)) / 20; }

// Returns a negative speed, since up is negative y. With an ollie stat of 0 on level ground, no
// charge gives -82944 and a full charge of 15 gives -120729, about 20 and 29 units.
int32_t CVesk::JumpSpeed(int32_t charge, int32_t ollieForm) {
  const int32_t A = GetStat(STAT_AIR), O = GetStat(STAT_OLLIE);
  int32_t L = ChargeLimit();
  // High stats could bring the limit down to 0, and the charge is divided by it.
  if (L < 1) L = 1;
  const int64_t C = charge;
  const bool steep = !ollieForm && Abs(mUp.y) < 2500;
  const int64_t base = steep ? (A * 3000 + 2700000) / 10000 : (O * 5000 + 2700000) / 10000;
  const int64_t drag = steep ? (A * 3300 + 1470000) / 10000 : (O * 3300 + 1470000) / 10000;
  int64_t jump = -3 * ((1024 * (base - drag) * C / 10) / L + base * 1024 / 10);
  // Reads mTakeOffSpeed, so TakeOff must store it before calling. From a steep surface at 40 units
  // of speed or more, height above 500 raises the jump: at 600 by 1.5 and then 1.2, making 1.8
  // times; from 700 on it stays at 2.4 times.
  if (steep && mTakeOffSpeed >= 0x28000) {
    const int32_t h = (mUprightY - mGroundY) >> 12;
    if (h > 500) jump = ((int64_t(h < 700 ? h : 700) - 300) * jump / 200) * 120 / 100;
  }
  return int32_t(jump);
}

// Carries out a stored jump request, and without one merely clears the jump lock, crouch and
// charge. The state on entry is kept in a local, because SetPhysicsState changes it before the
// later tests need it.
void CVesk::TakeOff() {
  mJumpLocked = 0;
  mCrouching = 0;
  // A request from the ground survives the first 20 ticks of a drop.
  if (mOllieRequested && mAirStartFrame > 0 && Clock() - mAirStartFrame > 20) mOllieRequested = 0;
  if (mOllieRequested) {
    const int32_t state = mPhysicsState;
    if (RunOverState == 1 && state != PHYS_RAIL && state != PHYS_WALLRIDE && !mInManual) {
      mOllieRequested = 0;
      PlayAnimEx(0, 0, -1, -1);
    } else {
      const int32_t limit = ChargeLimit();
      mAirborne = 1;
      mOllieChargeAtTakeOff = mOllieCharge;
      mPendingFlipMark = 0;
      mOllieRequested = 0;
      mTakeOffSpeed = Phys_Speed(mVel);
      if (mOnRail) {
        // Both timers hold TryGrind off the rail just left.
        mDontStickTimer = mRegrabDelay = 5;
        mOnRail = mGrindFound = mScriptRunning = mTrickInProgress = 0;
        mForward = mGrindDir;
        ResetUpright();
        // Speed across the rail is dropped before the jump; left or right then turns the skater by
        // 200 of 4096, about 18 degrees.
        const int32_t along = Phys_Dot(mGrindDir, mVel);
        mVel = {int32_t(int64_t(mGrindDir.x) * along >> 12), int32_t(int64_t(mGrindDir.y) * along >> 12),
                int32_t(int64_t(mGrindDir.z) * along >> 12)};
        const int32_t turn = Held(this, PAD_RIGHT) ? 200 : (Held(this, PAD_LEFT) ? -200 : 0);
        RotateAboutUp(turn, 1, 0);
      }
      mVertLipAtTakeOff = mVertLipFlag;
      mWallieTakeOff = state == PHYS_WALLRIDE ? 1 : 0;
      bool sound = true;
      if (state == PHYS_WALLRIDE) {
        AddTrick("WALLIE", 200, 1, -1);
        // A wall jump gets full charge however briefly the button was held, a push away from the
        // wall and 15 units of extra lift.
        mOllieCharge = limit;
        mAccel = Add(mAccel, AlongS(mGroundHitNormal, 2));
        mVel.y -= 0xF000;
      }
      if (state == PHYS_RAIL) {
        if (mTakeOffScript) {
          StartTrickScript(mTakeOffScript);
          mTakeOffScript = 0;
          PlayRailExitSound();
          // The rail exit sound replaces the terrain sound at the end.
          sound = false;
        }
      } else if (state == PHYS_GROUND && !mInManual && mTrickInProgress) {
        // A trick still open on the ground is closed before the jump starts a new one.
        mScriptRunning = mTrickInProgress = 0;
        LandCombo();
      }
      mVel.y += JumpSpeed(mOllieCharge, 0);
      mOllieCount += 1;
      if (mOllieCharge < limit) mShortOllieCount += 1;
      mSpinAngle = mHalfTurns = 0;
      // A vert take-off keeps its state; the others become a lip jump or plain air.
      if (state != PHYS_VERT) {
        if (mVertLipAtTakeOff && state == PHYS_GROUND) {
          SetPhysicsState(PHYS_LIP_AIR);
          mState3Time = Clock();
        } else {
          SetPhysicsState(PHYS_AIR);
        }
      }
      if (mInManual) {
        mTrickInProgress = mScriptRunning = 0;
        if (mTakeOffScript) {
          StartTrickScript(mTakeOffScript);
          mTakeOffScript = 0;
        }
        mManualBonus = 0;
      }
      mGroundTrickScript = 0;
      mNollieTakeOff = 0;
      // A take-off script that has just started already names the trick, so the button ring is not
      // searched.
      if (!mScriptRunning) {
        const int32_t newest = mButtonRingNext - 1;
        const int32_t first = FindUpPress(this, newest, 20, -1);
        // Both windows count back from now: the last Up within 20 ticks, the one before it within
        // 35.
        const int32_t second = first >= 0 ? FindUpPress(this, first - 1, 35, first) : -1;
        const bool switchStance = ((mMirrorFlags & VESK_MIRRORED) != 0) != (mNaturalStance != 0);
        if (!mNollie && (mInManual || first < 0 || state == PHYS_WALLRIDE)) {
          ResetTrickState();
          PlayAnim(4);
        } else {
          // Two presses of Up make a boneless with 5 units of extra lift, even in a nollie stance.
          // One press makes a no comply, and the nollie form needs none.
          if (second >= 0) {
            ResetTrickState();
            mVel.y -= 0x5000;
            AddTrick("BONELESS", 250, 0, -1);
            PlayAnimEx(145, 5, -1, -1);
            SFX_Play(180, 0x2000, 0);
            // Used presses are blanked so that the next jump does not count them again.
            mButtonRing[first].mCode = 0;
            mButtonRing[second].mCode = 0;
          } else if (!mNollie) {
            ResetTrickState();
            AddTrick("NO COMPLY", 200, 0, -1);
            PlayAnim(216);
          } else {
            ResetTrickState();
            if (switchStance) mFakieTakeOff = 1;
            AddTrick(mFakieTakeOff ? "FAKIE OLLIE" : "NOLLIE", 200, 0, -1);
            PlayAnim(175);
            if (first >= 0) mButtonRing[first].mCode = 0;
            mNollieTakeOff = 1;
          }
          mTrickAdded = 1;
        }
      }
      if (sound) Physics_PlayTerrainSound1(this, mTerrain);
      mTakeOffFrame = Clock();
    }
  }
  // Cleared on every path, so a refused or expired request leaves no charge for the next jump.
  mOllieCharge = 0;
}

void CVesk::TrackGrindButton() {
  // Renewed on each call while the button is held, so after release it keeps the last tick it was
  // down.
  if (Held(this, PAD_TRIANGLE)) mGrindReleaseTime = Clock();
}

// Works off scripted turns at mAxisRate per axis until nothing is left in mAxisLeft.
void CVesk::StepAxisRotation() {
  if (mAxisLeft[0] == 0 && mAxisLeft[1] == 0 && mAxisLeft[2] == 0) return;
  int32_t turn[3];
  for (int32_t i = 0; i < 3; i++) {
    const int32_t rate = mAxisRate[i];
    const int32_t t = Phys_Step(Abs(rate));
    // The last step takes just what is left: with 100 to go and a step of 150 it turns 100, so the
    // turn ends on its mark.
    if (Abs(mAxisLeft[i]) < t) {
      turn[i] = rate < 0 ? -Abs(mAxisLeft[i]) : Abs(mAxisLeft[i]);
      mAxisLeft[i] = 0;
    } else {
      mAxisLeft[i] += mAxisLeft[i] < 0 ? t : -t;
      turn[i] = Phys_Step(rate);
      mAxisDone[i] += turn[i];
    }
  }
  // The body turns about its centre, 70 units above the feet.
  const CVector before{mMatrix.m[0][1] * 70, mMatrix.m[1][1] * 70, mMatrix.m[2][1] * 70};
  Matrix_RotateY(turn[1] & 0xFFF, mMatrix.m);
  const CVector after{mMatrix.m[0][1] * 70, mMatrix.m[1][1] * 70, mMatrix.m[2][1] * 70};
  mPos = Add(mPos, Sub(before, after));
  SaveMatrix();
}

// Returns true while a button spin is turning the skater. Each press queues half a turn, and
// leaving the air drops the queue.
bool CVesk::StepSpinSteps() {
  const bool air = mPhysicsState == PHYS_AIR || mPhysicsState == PHYS_VERT;
  if (!air) {
    mSpinSteps = 0;
    return false;
  }
  if (!mSpinLocked) {
    int32_t leftButton = PAD_L2, rightButton = PAD_R2;
    if (LevelFlipFlag) std::swap(leftButton, rightButton);
    if (Pressed(this, leftButton)) {
      // A press against the current spin discards what is queued: with 2 steps to the right, one
      // left press gives -1.
      mSpinSteps = (mSpinSteps < 0 ? mSpinSteps : 0) - 1;
      mSpinButtonUsed = 1;
      ClearPressed(this, leftButton);
    }
    if (Pressed(this, rightButton)) {
      mSpinSteps = (mSpinSteps > 0 ? mSpinSteps : 0) + 1;
      mSpinButtonUsed = 1;
      ClearPressed(this, rightButton);
    }
  }
  if (mSpinSteps == 0) return false;
  const int32_t turn = mSpinSteps > 0 ? Phys_Step(150) : -Phys_Step(150);
  RotateAboutUp(turn, 0);
  mSpinAngle += turn;
  // 2048 is half a turn. The surplus carries over, so 2060 leaves 12 and uses up one step.
  if (mSpinAngle >= 2048 || mSpinAngle <= -2048) {
    mSpinAngle += mSpinAngle > 0 ? -2048 : 2048;
    mSpinSteps += mSpinSteps > 0 ? -1 : 1;
    if (!mNoSpinCount) {
      mHalfTurns += 1;
      Panel_RefreshMessage(&mPanel);
    }
  }
  mTurnRate = 0;
  // No flip while the spin runs: last frame's pitch must not carry on.
  mPitchStep = 0;
  return true;
}

void CVesk::StepFlipInput() {
  mPitchStep = 0;
  // Square and circle keep the directions for their tricks, so no flip starts while either is
  // held.
  if (mPhysicsState != PHYS_AIR || Held(this, PAD_SQUARE) || Held(this, PAD_CIRCLE)) return;
  if (Held(this, PAD_DOWN) || mAnalogY > 40) mPitchStep = Phys_Step(20);
  else if (Held(this, PAD_UP) || mAnalogY < -40) mPitchStep = -Phys_Step(20);
  if (mPitchStep == 0 || CamNoLagFlag) return;
  // Up always flips away from the viewer.
  const CVector eye = mCamera != nullptr ? mCamera->mPos : CVector{0, 0, 0};
  const CVector d = Sub(mPos, eye);
  const int64_t f = int64_t(mForward.x) * d.x + int64_t(mForward.y) * d.y + int64_t(mForward.z) * d.z;
  if (f > 0) mPitchStep = -mPitchStep;
}

void CVesk::DoFootplant() {
  AddTrick("FOOTPLANT", 100, 0, -1);
  // JumpSpeed below gets the full charge and the ollie form, so the result depends on the ollie
  // stat and not on the body's tilt.
  mOllieCharge = ChargeLimit();
  SetPhysicsState(PHYS_AIR);
  mAirborne = 1;
  const int32_t s = Phys_Speed(mVel) >> 12;
  // Travel runs against mForward. The level part loses 5 units, so a speed of 40 goes on at 35,
  // while the vertical part keeps the full factor.
  mVel = {-mForward.x * s + 5 * mForward.x, -mForward.y * s, -mForward.z * s + 5 * mForward.z};
  mVel.y += JumpSpeed(ChargeLimit(), 1);
}
