// The flight: ballistic motion with the flip and spin rotations, what the
// path meets (a landing, a wallride, a bounce, a slam), the landing rating
// and the bails of a bad landing.
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/physics.h"
#include "game/skater/physmath.h"
#include "game/skater/skaterdata.h"
#include "game/skater/skaterline.h"
#include "game/world/platform.h"
#include "pc/debug.h"
#include "pc/matrix.h"

using namespace skater;

namespace {

// The horizontal part of v, to 4096 long (zero stays zero).
CVector Flat(const CVector& v) {
  CVector f{v.x, 0, v.z};
  // Keeps the normalising inside its range for fast motion.
  while (Abs(f.x) > 0x4000000 || Abs(f.z) > 0x4000000) f = {f.x / 16, 0, f.z / 16};
  // Dropping y first makes the result a pure compass direction, so the wallride test below
  // compares headings without the fall speed.
  Phys_Normalise(f);
  return f;
}

}  // namespace

// Moves and turns the skater first and then tests the line from mOldPos to mPos, so both must be
// equal on entry or the line would miss part of the path. A wallride, a bounce, a grind or a
// refused wallride returns early and skips the lip check at the end.
void CVesk::DoPhysicsInAir() {
  // Fly mode steers the flight directly.
  if (CamNoLagFlag) {
    StraightenUp();
    const int32_t g = mGravity.y;
    if (Held(this, PAD_CROSS)) {
      // 1.8 times gravity along mUp, in fixed point with 4096 as one. Up is negative y, so an
      // upright skater with mUp.y = -4096 gets -1.8 g, and the gravity added later leaves -0.8 g.
      const int32_t k = g * 180 / 100;
      mAccel = Add(mAccel, CVector{int32_t(int64_t(mUp.x) * k >> 12), int32_t(int64_t(mUp.y) * k >> 12),
                                   int32_t(int64_t(mUp.z) * k >> 12)});
    }
    mHoverFrames = Held(this, PAD_TRIANGLE) ? mHoverFrames + 1 : 0;
    // Vertical motion is stopped from the third frame in a row with triangle held; letting go
    // restarts the count.
    if (mHoverFrames > 2) mVel.y = mAccel.y = 0;
    const int32_t k = g * 150 / 100;
    const auto push = [&](const CVector& d, int32_t sign) {
      mAccel = Add(mAccel, CVector{sign * int32_t(int64_t(d.x) * k >> 12), sign * int32_t(int64_t(d.y) * k >> 12),
                                   sign * int32_t(int64_t(d.z) * k >> 12)});
    };
    if (Held(this, PAD_UP)) push(mForward, -1);
    if (Held(this, PAD_DOWN)) push(mForward, 1);
    if (Held(this, PAD_L1)) push(mSide, 1);
    if (Held(this, PAD_R1)) push(mSide, -1);
    // Takes away 1/32 of the sideways speed in each call, so drift dies out gradually while
    // forward motion is kept.
    const int32_t s = Phys_Dot(mVel, mSide);
    mVel = Sub(mVel, CVector{int32_t(int64_t(mSide.x) * s >> 12) / 32, int32_t(int64_t(mSide.y) * s >> 12) / 32,
                             int32_t(int64_t(mSide.z) * s >> 12) / 32});
  }
  ZV_ASSERT(mPhysicsState != PHYS_VERT, "P_O_I in DoPhysicsInAir");
  ZV_ASSERT(Same(mPos, mOldPos), "mOldPos wrong at start of DoInAirPhysics");
  if (mStraightenInAir != 0 && mVertFlag == 0) StraightenUp();
  // Motion.
  for (int32_t i = 0; i < 3; i++) {
    // Distance is v*t + a*t*t/2 with 256 as a full step: for v = 4096, a = 512 and both step
    // values 256 it is 4096 + 256 = 4352. The 64-bit products keep fast motion from overflowing.
    const int64_t v = (&mVel.x)[i], a = (&mAccel.x)[i];
    (&mPos.x)[i] += int32_t(((v * FrameStep) >> 8) + ((a * FrameStepSquared) >> 8) / 2);
  }
  Platform_CheckBounce(this);
  // Flip: about the body's x axis, never beyond horizontal.
  if (mPitchStep != 0) {
    const MatrixRecord saved = mMatrix;
    // A point 70 units along the body's y axis is noted before and after the rotation. Moving mPos
    // by the difference keeps that point still, so the body flips around it and not around its
    // origin.
    const CVector before{mMatrix.m[0][1] * 70, mMatrix.m[1][1] * 70, mMatrix.m[2][1] * 70};
    Matrix_RotateX(mPitchStep & 0xFFF, mMatrix.m);
    if (mMatrix.m[1][1] >= 1) {
      mMatrix = saved;
    } else {
      const CVector after{mMatrix.m[0][1] * 70, mMatrix.m[1][1] * 70, mMatrix.m[2][1] * 70};
      mPos = Add(mPos, Sub(before, after));
      SaveMatrix();
    }
  }
  // Spin: slower with every half turn of the combo.
  if (!mVertFlag) {
    const int32_t S = GetStat(STAT_SPIN);
    const int32_t n = mPanel.mStackCount == 0 ? mHalfTurns : Panel_GetGroupSpin(&mPanel);
    // Each half turn costs 9 percent of the spin speed: 5 half turns leave 55 percent, and 12
    // would give -8, which is raised to 0.
    int32_t factor = 100 - 9 * n;
    if (factor < 0) factor = 0;
    // A stat of 0 gives 75 percent of the turn rate and a stat of 100 the full rate, before the
    // combo factor.
    const int32_t a = (((S * 25 + 7500) * (mTurnRate >> 12)) / 10000) * factor / 100;
    if (a != 0) {
      const int32_t r = Career_GetCheat(10) ? a : (a * FrameStep) >> 8;
      Matrix_RotateY(r & 0xFFF, mMatrix.m);
      SaveMatrix();
      mSpinAngle += r;
      // 2048 is half a circle of 4096. The remainder is kept, so 2100 counts one half turn and
      // leaves 52; the loop handles a step that covers several. With mNoSpinCount the angle still
      // wraps but nothing is counted.
      while (mSpinAngle >= 2048 || mSpinAngle <= -2048) {
        mSpinAngle += mSpinAngle > 0 ? -2048 : 2048;
        if (!mNoSpinCount) {
          mHalfTurns += 1;
          Panel_RefreshMessage(&mPanel);
        }
      }
    }
  } else {
    StepAirTurn();
  }
  if (mPhysicsState != PHYS_VERT && !mVertFlag) CheckUpright();
  // What the path meets.
  CollisionLine l;
  bool hit = TestLine(l, mOldPos, mPos);
  if (hit) {
    Physics_ReadSurfaceFlags(&l);
    if (SurfaceVert && !SurfaceVertWallride && mPhysicsState != PHYS_LIP_AIR) {
      // A vert face is tested again with the toggle set, and that second answer replaces the
      // first, even if it is a miss. The toggle is put back at once, and the flags are read again
      // because the surface globals describe the last face read.
      const int32_t saved = ColFlag22Toggle;
      ColFlag22Toggle = 1;
      hit = TestLine(l, mOldPos, mPos);
      ColFlag22Toggle = saved;
      if (hit) Physics_ReadSurfaceFlags(&l);
    }
  }
  if (!hit) {
    mAccel = Add(mAccel, mGravity);
  } else {
    const CSVector h = l.hitNormal;
    const bool wall = !SurfaceNotWall;
    // Triangle must be held, or a grind released less than 40 clock counts ago, and the last
    // wallride must be more than 40 counts old.
    const bool candidate = (wall || (SurfaceVert && SurfaceVertWallride)) && SurfaceWallrideOk && !mBailing &&
                           (Held(this, PAD_TRIANGLE) || Clock() - mGrindReleaseTime < 40) &&
                           Clock() - mWallrideTime > 40;
    if (candidate) {
      const CVector fv = Flat(mVel), fn = Flat(Phys_Long(h));
      const int32_t d = Phys_Dot(fv, fn);
      // Refuses faces pointing steeply down, headings within about 30 degrees of straight into the
      // wall (3547/4096 is cos 30), and a body tipped more than about 68 degrees from upright.
      if (h.y > 3277 || Abs(d) >= 3547 || mUp.y >= -1500) {
        mPos = mOldPos;
        Bail(0, 0);
        return;
      }
      if (mTrickInProgress && !mScriptEnded) {
        Bail(0, 0);
        mTrickBailCount += 1;
      } else {
        mScriptEnded = 1;
      }
      // Reached with mBailing set if the unfinished trick above led to a bail; otherwise the
      // wallride goes ahead.
      if (mBailing) {
        mPos = mOldPos;
        return;
      }
      ZV_ASSERT(mPhysicsState != PHYS_WALLRIDE, "Entering wallride, when already in it");
      SetPhysicsState(PHYS_WALLRIDE);
      AddTrick("WALL RIDE", 500, 1, -1);
      SFX_Play(179, 0x2000, 0);
      mWallrideTime = Clock();
      const CVector to = Add(l.hitPoint, AlongS(h, 30));
      MoveTo(to.x, to.y, to.z);
      FlipDirection();
      // With mForward flattened onto the wall and brought back to unit length, its cross product
      // with the normal gives a third axis at right angles to both.
      Physics_ProjectOnPlane(mForward, h);
      Phys_Normalise(mForward);
      mUp = Phys_Long(h);
      mSide = Phys_Cross(mForward, mUp);
      LoadMatrix();
      FlipDirection();
      mSmoothedNormal = Phys_Long(h);
      mGroundNormal = h;
      mGroundTime = 0;
      Physics_ProjectOnPlane(mVel, h);
      // This vector runs level along the wall, so the sign of its dot product with the velocity
      // tells which way the skater travels. A mirrored skater takes the opposite animation.
      const CVector w = Phys_Cross(WorldUp, mUp);
      LoadMatrix();
      mScriptRunning = 0;
      bool left = Phys_Dot(w, mVel) < 0;
      if (mMirrorFlags & VESK_MIRRORED) left = !left;
      PlayAnim(left ? 35 : 36);
      return;
    }
    if (wall && !(SurfaceVert && mPhysicsState == PHYS_LIP_AIR)) {
      // A bounce back into the air.
      if (SurfaceTerrain == 7) SFX_Play(53, 0x2000, 0);
      else if (SurfaceTerrain == 9) SFX_Play(40, 0x2000, 0);
      if (mDontStickTimer != 0) {
        mDontStickTimer = 10;
        // With Utils_Rand(2) giving 0 or 1, this turns by -256 or +256, which is 22.5 degrees
        // either way.
        RotateAboutUp(Utils_Rand(2) * 512 - 256, 1);
      }
      mGroundNormal = {0, -4096, 0};
      mSmoothedNormal = {0, -4096, 0};
      mGroundTime = 0;
      AlignToSurface();
      const CVector to = Add(l.hitPoint, AlongS(h, 1));
      MoveTo(to.x, to.y, to.z);
      SetPhysicsState(PHYS_AIR);
      mAirborne = 1;
      BounceOffWall(h, 0);
      // Adds a quarter of the normal to the rebound, so the skater moves off the wall even after a
      // grazing hit.
      mVel = Add(mVel, CVector{h.x / 4, h.y / 4, h.z / 4});
      if (Utils_Rand(3) == 0) {
        mVel.x += Utils_Rand(0x4000) - 0x2000;
        mVel.z += Utils_Rand(0x4000) - 0x2000;
      }
      return;
    }
    // A landing.
    const uint32_t faceFlags = Physics_FaceFlags(l.hitFace);
    // Copied now because the surface globals can be overwritten by the grind and vert calls below.
    const int32_t terrain = SurfaceTerrain;
    const CVector to = Add(l.hitPoint, AlongS(h, 30));
    MoveTo(to.x, to.y, to.z);
    if (SurfaceVert && !mBailing) {
      ChooseVertAir(&l);
    } else {
      mTurnRate = 0;
      mGrindTrickScript = 0;
      // For the first 30 counts of lip air a touch does not count as a landing, so the take-off is
      // not ended by the face it started from.
      if (!(mPhysicsState == PHYS_LIP_AIR && Clock() - mTakeOffFrame <= 30)) {
        mDontStickTimer = 1;
        TryGrind();
        if (mOnRail) return;
        mTerrain = terrain;
        SetPhysicsState(PHYS_GROUND);
        if (!mBailing) {
          // These checks run before the velocity is projected onto the ground below, since they
          // need the real fall speed. A bail in one makes the following two return early.
          CheckBigDrop(h);
          CheckLandUpsideDown(h);
          BailIfTrickUnfinished();
          StartPendingManual(0);
        }
        mLandTime = Clock();
      }
    }
    mVertLipFlag = int32_t(faceFlags & SURF_LIP);
    if (mPhysicsState != PHYS_AIR) {
      Physics_ProjectOnPlane(mVel, h);
      mGroundNormal = h;
      mSmoothedNormal = Phys_Long(h);
      mGroundTime = 0;
      AlignToSurface();
    }
  }
  // Lip air holds on to a vert face it rises past.
  if (mPhysicsState == PHYS_LIP_AIR && mVel.y < 0 && Clock() - mTakeOffFrame < 30 && !mBailing) {
    // Looks 128 units below the board while the skater still rises (negative y).
    CollisionLine l2;
    if (TestLine(l2, mPos, Sub(mPos, Along(mUp, 128)))) {
      Physics_ReadSurfaceFlags(&l2);
      if (SurfaceVert) ChooseVertAir(&l2);
    }
  }
}

void CVesk::CheckBigDrop(const CSVector& h) {
  mPerfect = mSloppy = 0;
  CVector v = mVel;
  Physics_ProjectOnPlane(v, h);
  // 0x1E000 is 30 units with 4096 to the unit; slower landings get neither rating.
  if (Phys_Speed(v) > 0x1E000) {
    CVector vn = v;
    Phys_Normalise(vn);
    CVector f = mForward;
    Physics_ProjectOnPlane(f, h);
    Phys_Normalise(f);
    // The sign is dropped, so landing backwards rates the same as forwards. Above 4033 is within
    // about 10 degrees of the motion, and below 2896 is more than 45 degrees off.
    const int32_t c = Abs(Phys_Dot(vn, f));
    if (!mSpinButtonUsed) {
      if (c > 4033) mPerfect = 1;
      if (c < 2896) mSloppy = 1;
    }
    if (KidModeFlag()) return;
    if (c < 1638) {
      // Landed sideways: stood up facing back along the last frame's motion.
      FlipDirection();
      // Measured against the old side axis, before the axes are replaced, because its sign picks
      // the bail type.
      int32_t s = Phys_Dot(v, mSide);
      mUp = Phys_Long(h);
      CVector m = Sub(mOldPos, mPrevPos);
      if (Abs(m.x) + Abs(m.y) + Abs(m.z) > 0x8000) m = {m.x / 16, m.y / 16, m.z / 16};
      Phys_Normalise(m);
      mForward = Neg(m);
      mSide = Phys_Cross(mForward, mUp);
      // The motion need not lie in the ground plane, so the forward axis is rebuilt from the other
      // two to stay at right angles.
      mForward = Phys_Cross(mUp, mSide);
      LoadMatrix();
      if (mMirrorFlags & VESK_MIRRORED) s = -s;
      Bail(s < 1 ? 2 : 0, 0);
      mSidewaysLandCount += 1;
    }
  }
  if (mBailing || mVertFlag || Career_GetCheat(14) || CheatLowGravity || CamNoLagFlag) return;
  const int32_t T = mLandTolerance, C = mOllieCharge;
  // The shift drops the 12 fraction bits, leaving whole units to compare with the tolerance.
  const int32_t D = (mClimb + mDropHeight) >> 12;
  const int32_t held = C != 0 ? T - 60 * C + 660 : T;
  if (D > held) {
    mPerfect = mSloppy = 0;
    Bail(0, 0);
  } else if (D > T) {
    AddTrick("BIG DROP", 100 * C - 1100, 0, -1);
  }
}

void CVesk::CheckLandUpsideDown(const CSVector& h) {
  if (mBailing || mPhysicsState == PHYS_VERT) return;
  const int32_t d = Phys_DotS(mUp, h);
  // Bails when the body is more than about 60 degrees off the landing normal and also far from
  // upright, provided the fall is fast or the body is nearly level with the surface or worse (d
  // under 200).
  if (!(d < 2000 && mUp.y > -2000 && (mVel.y > 150000 || d < 200))) return;
  Bail(3, 0);
  // Both axes are copied because each new one is made from the other's old value: this pitches the
  // body a quarter turn so that it lies down.
  const CVector up = mUp, forward = mForward;
  mForward = Neg(up);
  mUp = forward;
  LoadMatrix();
  mVel = Neg(Along(mForward, 10));
  mVel.y = 0;
}

void CVesk::BailIfTrickUnfinished() {
  if (mBailing || KidModeFlag()) return;
  bool bad;
  // A flip counts as finished within 300 of a whole turn of 4096, about 26 degrees, on the side it
  // approaches from: at a positive rate 3900 passes and 3700 bails.
  if (mFlipTurns != 0 && !(mFlipRate <= 0 ? (mFlipAngle & 0xFFF) <= 300 : (mFlipAngle & 0xFFF) >= 3796)) {
    bad = true;
  } else {
    bad = (mTrickInProgress || mFlipTurns != 0) && !mScriptEnded;
  }
  if (!bad) return;
  Bail(mLandBailType, 0);
  mLandBailType = 0;
  mTrickBailCount += 1;
}
