// Riding a wall: along the face under a reduced gravity, until the wall ends,
// a floor is reached or the wall leans over into a ceiling.
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/physics.h"
#include "game/skater/physmath.h"
#include "game/skater/skaterline.h"
#include "pc/debug.h"

using namespace skater;

namespace {

// Cheats compound, and each step truncates to an integer: with all three on, 9000 becomes 13500,
// then 6750, then 1687.
int32_t WallGravity() {
  int32_t g = 9000;
  if (Career_GetCheat(12)) g = g * 150 / 100;
  if (Career_GetCheat(14)) g = g * 50 / 100;
  if (CheatLowGravity) g = g * 50 / 200;
  return g;
}

// Stands the skater on a floor of normal n reached from the wall.
void StandOnFloor(CVesk* s, const CSVector& n) {
  // Forward must be flattened onto the floor and normalised first, because side is the cross
  // product of forward and up, and LoadMatrix follows once all three axes are set.
  Physics_ProjectOnPlane(s->mForward, n);
  Phys_Normalise(s->mForward);
  s->mUp = Phys_Long(n);
  s->mSide = Phys_Cross(s->mForward, s->mUp);
  s->LoadMatrix();
  s->mGroundNormal = n;
  s->mSmoothedNormal = Phys_Long(n);
  s->mGroundTime = 0;
  Physics_ProjectOnPlane(s->mVel, n);
}

// Puts the skater 30 units off the hit point along the up axis held before AlignToSurface runs.
// Ground time accumulates only while the face normal stays the same; a new normal restarts it at
// zero.
void TouchFace(CVesk* s, const CollisionLine& l) {
  const CVector to = Add(l.hitPoint, Along(s->mUp, 30));
  s->MoveTo(to.x, to.y, to.z);
  s->AddTrickItem(l.hitItem);
  if (SameS(l.hitNormal, s->mGroundNormal)) {
    s->mGroundTime += ElapsedTicksScaled;
  } else {
    s->mGroundNormal = l.hitNormal;
    s->mGroundTime = 0;
  }
  s->AlignToSurface();
}

}  // namespace

void CVesk::DoPhysicsOnWall() {
  TweakTrick(10);
  if ((mAnim == 35 || mAnim == 36) && mAnimDone) {
    const int32_t f = Physics_PingPong(7, 9, 15);
    PlayAnimEx(mAnim, f, f, -1);
  }
  ZV_ASSERT(Same(mPos, mOldPos), "mOldPos incorrect?");
  for (int32_t i = 0; i < 3; i++) {
    // Widened to 64 bits so that the products with the frame step cannot overflow before the
    // shift.
    const int64_t v = (&mVel.x)[i], a = (&mAccel.x)[i];
    (&mPos.x)[i] += int32_t(((v * FrameStep) >> 8) + ((a * FrameStepSquared) >> 8) / 2);
  }
  int32_t turn = 0;
  if (mFlipTurns == 0 && mSpinSteps == 0) {
    SlopeSteer(4);
    turn = Phys_Step(mSlopeTurn);
  }
  RotateAboutUp(turn, 1);
  const int32_t g = WallGravity();
  // Contact along the motion, stretched so that a slow rider still finds it.
  if (!Same(mPos, mOldPos)) {
    const CVector m = Sub(mPos, mOldPos);
    const int32_t len = Phys_Speed(m);
    const int32_t least = mBailing ? 100 : 30;
    CVector end = mPos;
    if (len < least * 4096) {
      // Motion shorter than 30 units (100 when bailing) is scaled up to that length in 20.12. A
      // one-unit move (4096) is multiplied by 30. The divisor's floor of 0x800 prevents a division
      // by zero and limits the scale, so a move of 1024 reaches only 15 units.
      const int64_t den = len > 0x800 ? len : 0x800;
      end = Add(mOldPos, CVector{int32_t(int64_t(m.x) * least * 4096 / den), int32_t(int64_t(m.y) * least * 4096 / den),
                                 int32_t(int64_t(m.z) * least * 4096 / den)});
    }
    CollisionLine l;
    if (TestLine(l, mOldPos, end)) {
      Physics_ReadSurfaceFlags(&l);
      if (!SurfaceVert || SurfaceVertWallride) {
        TouchFace(this, l);
        if (SurfaceNotWall) {
          // Down the wall onto the floor: the wallride's combo lands.
          LandCombo();
          SetPhysicsState(PHYS_GROUND);
          StandOnFloor(this, l.hitNormal);
          PlayAnim(5);
          mAirborne = 0;
          return;
        }
      }
    }
  }
  SaveMatrix();
  CollisionLine p;
  const bool found = TestLine(p, Add(mPos, Along(mUp, 70)), Sub(mPos, Along(mUp, 58)));
  if (found) Physics_ReadSurfaceFlags(&p);
  // The found test comes first because on a miss the surface flags still describe an earlier face.
  if (!found || !SurfaceWallrideOk) {
    SetPhysicsState(PHYS_AIR);
    ResetTrickState();
    mAirborne = 1;
    mSpinAngle = mHalfTurns = mTrickInProgress = mInManual = 0;
    if (!mBailing) PlayAnimEx(mCrouching ? 26 : 27, 0, -1, -1);
    mAccel.y += g;
    return;
  }
  const CSVector h = p.hitNormal;
  if (p.nearest < 117) {
    const uint32_t flags = Physics_FaceFlags(p.hitFace);
    const bool notWall = SurfaceNotWall != 0;
    mVertLipFlag = int32_t(flags & SURF_LIP);
    TouchFace(this, p);
    // Y grows downward, as gravity is added to it, so a normal with y above 3277 (about 0.8 of
    // 4096) faces down like a ceiling. The position goes back to the frame's start, undoing the
    // snap in TouchFace as well.
    if (!notWall && h.y > 3277) {
      mPos = mOldPos;
      SetPhysicsState(PHYS_AIR);
      mAirborne = 1;
      mAccel.y += g;
      BounceOffWall(h, 200);
      Mech_PlaySoundSet(this, SOUNDSET_BUMP);
    } else if (notWall) {
      SetPhysicsState(PHYS_GROUND);
      StandOnFloor(this, h);
    }
  }
  // Only the part of gravity lying in the face accelerates the skater: a vertical wall keeps all
  // of g, a leaning one less.
  CVector w{0, g, 0};
  Physics_ProjectOnPlane(w, h);
  mAccel = Add(mAccel, w);
  mSlopeForce = w;
  mGroundHitNormal = h;
  Physics_ProjectKeepSpeed(mVel, h, mVel);
}
