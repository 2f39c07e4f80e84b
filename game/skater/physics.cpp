// The skater's physics: the per-frame loop and the state machine, the ground
// step with its walls, pushing, braking and turning, the manual balance, the
// steering and the follow-up animations of the jump code.
#include "game/skater/physics.h"
#include "game/skater/goals.h"

#include <cstring>

#include "game/engine/anim.h"
#include "game/engine/collide.h"
#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "game/skater/physmath.h"
#include "game/skater/skaterdata.h"
#include "game/skater/tag.h"
#include "game/skater/tricktable.h"
#include "game/skater/trickscript.h"
#include "game/skater/video.h"
#include "game/world/bit.h"
#include "game/world/camera.h"
#include "game/world/lines.h"
#include "game/world/main.h"
#include "game/world/platform.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/fixmath.h"

// These globals describe the last face given to Physics_ReadSurfaceFlags. A missed probe leaves
// the values of an earlier face standing, so they mean something just after a confirmed hit.
int32_t SurfaceVert = 0;
int32_t SurfaceNotWall = 0;
int32_t SurfaceWallrideOk = 0;
int32_t SurfaceVertWallride = 0;
int32_t SurfaceTerrain = 0;
const uint8_t* SurfaceFace = nullptr;
CVector WorldUp{};

namespace {

// Positions and speeds are 20.12 fixed point, so 4096 is one whole unit. Directions are 4.12,
// where 4096 is a length of one.
constexpr int32_t UNIT = 4096;
constexpr int32_t SOUND_VOLUME = 0x3FFF;

int32_t Clock() { return FrameStepWhole; }

// A skater with no pad reads as holding nothing, so the callers need no null test of their own.
bool Held(const CVesk* s, int32_t b) { return s->mPad != nullptr && s->mPad->buttons[b].held != 0; }
bool Pressed(const CVesk* s, int32_t b) { return s->mPad != nullptr && s->mPad->buttons[b].pressed != 0; }
// Consuming a press stops a later check in the same frame from acting on it again.
void ClearPressed(CVesk* s, int32_t b) {
  if (s->mPad != nullptr) s->mPad->buttons[b].pressed = 0;
}

CVector Add(const CVector& a, const CVector& b) { return CVector{a.x + b.x, a.y + b.y, a.z + b.z}; }
CVector Sub(const CVector& a, const CVector& b) { return CVector{a.x - b.x, a.y - b.y, a.z - b.z}; }
// A 4.12 direction times whole units: a 20.12 offset.
CVector Along(const CVector& dir, int32_t units) { return CVector{dir.x * units, dir.y * units, dir.z * units}; }
CVector AlongS(const CSVector& dir, int32_t units) { return CVector{dir.x * units, dir.y * units, dir.z * units}; }
bool Same(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool SameS(const CSVector& a, const CSVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A zone line test with the environment objects too; true on a hit.
bool TestLine(CollisionLine& l, const CVector& a, const CVector& b) {
  // The record is zeroed first because a hit is recognised by hitItem no longer being null.
  std::memset(&l, 0, sizeof l);
  l.start = a;
  l.end = b;
  M3dColij_SetupLine(&l);
  M3dZone_Collide(&l, 1);
  return l.hitItem != nullptr;
}

// The angle (4096 a turn) of a 4.12 direction's cosine and sine.
void RotateUpBy(CVesk* s, int32_t c, int32_t sn) {
  const int16_t r[3][3] = {{int16_t(c), 0, int16_t(sn)}, {0, 4096, 0}, {int16_t(-sn), 0, int16_t(c)}};
  Matrix_Multiply(s->mMatrix.m, s->mMatrix.m, r);
}

void PlaySound(int32_t id) { SFX_Play(id, SOUND_VOLUME, 0); }

// A pending gap reached in the state that completes it.
void Gap_Credit(CVesk* s, int32_t row, int32_t node) {
  if (s->mTricksAllowed == 0) s->ResetTrickState();
  // The score goes in negated. A node below zero means that no trigger links are to be pulsed.
  s->AddTrick(Gap_RowName(row), -Gap_RowScore(row), 2, -1);
  Career_GotGap(row);
  if (node >= 0) Trig_SendPulseToLinks(Trig_GetLinksPointer(uint32_t(node)));
  PlaySound(161);
}

}  // namespace

// ---- surface flags and plane helpers ----

uint32_t Physics_FaceFlags(const uint8_t* face) {
  if (face == nullptr) return 0;
  // The flags are two bytes, low byte first: 0x04 in byte 14 and 0x02 in byte 15 give 0x0204.
  // Reading them bytewise asks no alignment of the face pointer.
  return uint32_t(face[14]) | uint32_t(face[15]) << 8;
}

void Physics_ReadSurfaceFlags(const CollisionLine* line) {
  if (line == nullptr || line->hitItem == nullptr || line->hitFace == nullptr) return;
  const uint32_t f = Physics_FaceFlags(line->hitFace);
  SurfaceVert = (f & SURF_VERT) ? 1 : 0;
  // This flag and the next are stored inverted: a set bit in the face gives 0 here.
  SurfaceNotWall = (f & SURF_WALL) ? 0 : 1;
  SurfaceWallrideOk = (f & SURF_NO_WALLRIDE) ? 0 : 1;
  SurfaceVertWallride = (line->hitFace[0] & 0x80) ? 1 : 0;
  // The terrain number sits in bits 9 to 12. Flags of 0x0A00 shifted down by 9 give terrain 5.
  SurfaceTerrain = int32_t((f >> 9) & 15);
  SurfaceFace = line->hitFace;
}

// Removes the part of v that points along n. The normal must have length 4096 for the division to
// come out right: v = (0, 8192, 0) with n = (0, -4096, 0) gives d = -8192, and y ends at 0. The
// products are 64 bits wide because a speed times 4096 can overflow 32.
void Physics_ProjectOnPlane(CVector& v, const CSVector& n) {
  const int32_t d = Phys_DotS(v, n);
  v.x -= int32_t(int64_t(n.x) * d / 4096);
  v.y -= int32_t(int64_t(n.y) * d / 4096);
  v.z -= int32_t(int64_t(n.z) * d / 4096);
}

// Projection shortens a vector, so the result is stretched back by the ratio of the old length to
// the new. A length of 0x5000 that falls to 0x4000 is scaled by 80/64. Below 256 the direction is
// too coarse to stretch and the ratio's divisor would be zero, so the short vector is returned as
// it is.
void Physics_ProjectKeepSpeed(const CVector& v, const CSVector& n, CVector& out) {
  const int32_t before = Phys_Speed(v);
  CVector p = v;
  Physics_ProjectOnPlane(p, n);
  const int32_t after = Phys_Speed(p);
  if (after >= 256) {
    const int64_t num = before >> 8, den = after >> 8;
    if (den != 0) p = CVector{int32_t(p.x * num / den), int32_t(p.y * num / den), int32_t(p.z * num / den)};
  }
  out = p;
}

// A triangle wave driven by the clock. With low 0, high 3 and rate 30 the value changes every 2
// ticks and runs 0, 1, 2, 3, 2, 1, then repeats.
int32_t Physics_PingPong(int32_t low, int32_t high, int32_t rate) {
  int32_t div = rate != 0 ? 60 / rate : 60;
  // A rate above 60 would divide by zero.
  if (div < 1) div = 1;
  const int32_t t = Clock() / div;
  const int32_t span = high - low;
  // An empty or reversed range must leave here, because a span of zero would make the modulus
  // below divide by zero.
  if (span <= 0) return low;
  const int32_t m = t % (2 * span);
  return m <= span ? low + m : low + 2 * span - m;
}

// The speed under which braking can end, rising with the slope. Up is negative Y, so flat ground
// has ny = 4096 and yields the floor of 0xA000, 10 units. The steepest value, ny held at 768,
// gives 3328 * 0x1800 / 208 = 0x18000, 24 units. DoBraking compares the result with exactly 0xA000
// to tell gentle ground from steep, so the floor must match there.
int32_t Physics_StopSpeed(const CSVector& n) {
  int32_t ny = -n.y;
  if (ny < 768) ny = 768;
  const int32_t v = (4096 - ny) * 0x1800 / 208;
  return v > 0xA000 ? v : 0xA000;
}

int32_t Physics_Autokick(const CVesk* skater) {
  const int32_t p = GameMode == GAMEMODE_HORSE ? HorseTurnPlayer : skater->mPlayerIndex;
  return Settings_Autokick(p);
}

uint16_t Physics_GapCancelMask(int32_t row) {
  // With no gap list, or a row below zero, the mask is empty, so nothing the skater does closes
  // that slot.
  if (TrigGapList == nullptr || row < 0) return 0;
  return TrigGapList[row].mFlags;
}


// ---- the main loop ----

void CVesk::MainPhysicsLoop() {
  // 1, 2
  mDust.Update(this);
  WorldUp = {0, -4096, 0};
  // A gravity percent of 100 gives 13000. In the vert state a hang time stat of 100 leaves 80
  // percent of that, 10400. The cheats multiply one after another, so they stack.
  int32_t g = mGravityPercent * 13000 / 100;
  if (mPhysicsState == PHYS_VERT) g = g * (10000 - 20 * GetStat(STAT_HANG_TIME)) / 10000;
  if (Career_GetCheat(12)) g = g * 150 / 100;
  if (Career_GetCheat(14)) g = g * 50 / 100;
  if (CheatLowGravity) g = g * 50 / 200;
  mGravity = {0, g, 0};
  // 3, 4, 5
  mLandTolerance = (LevelIndex < 10 || LevelIndex == 13) ? 963 : 1926;
  // The landing stat widens the tolerance by 0.7 percent a point: 963 at a stat of 100 becomes
  // 1637.
  mLandTolerance = mLandTolerance * (10000 + 70 * GetStat(STAT_LANDING)) / 10000;
  // The ground step sets this to 20 while in the vert state. It then drains by 5 a frame, so the
  // ground probe's extra reach fades out within four frames of coming down.
  if (mSnapAllowance != 0) {
    mSnapAllowance -= 5;
    if (mSnapAllowance < 0) mSnapAllowance = 0;
  }
  // Each meter counts down only from 4096 upwards and drops straight to zero once it passes below.
  // Smaller values are still building up and are left alone.
  for (int32_t* m : {&mSpecialMeter, &mSpecialActive}) {
    if (*m >= 4096) {
      *m -= 2 * ElapsedTicksScaled;
      if (*m < 4096) *m = 0;
    }
  }
  // 6
  const bool steer = Held(this, PAD_LEFT) || Held(this, PAD_RIGHT) || mAnalogX >= 50 || mAnalogX <= -50;
  // Holds the clock value at which up was first held without steering, and zero otherwise. The
  // vert code compares it with the clock to tell a deliberate hold from a tap, so steering for a
  // single frame restarts the wait.
  if ((Held(this, PAD_UP) || mAnalogY < -40) && !steer) {
    if (mPushHoldTime == 0) mPushHoldTime = Clock();
  } else {
    mPushHoldTime = 0;
  }
  // 7, 8
  mOldVel = mVel;
  ColFlag21Faces = 1;
  ColFlag22Toggle = 0;
  SetPanelPlayer(0);
  CheckTimeLimit();
  StepFlipRotation();
  SaveMatrix();
  IntegrateRotation();
  // 9, 10, 11
  if (mPhysicsState != PHYS_AIR) {
    mLastCar = nullptr;
    mStraightenInAir = 0;
  }
  // Acceleration is rebuilt from zero. DoPushing must come straight after this, because it assigns
  // mAccel where the boost, slope and drag code further on add to it.
  mAccel = {0, 0, 0};
  DoPushing();
  Ollie();
  if (mPhysicsState != PHYS_WALLRIDE && (mAnim == 35 || mAnim == 36) && !mAnimDone) {
    ResolvePendingFlips();
    SetAnimRate(ANIM_RATE_NORMAL);
    if (mPhysicsState == PHYS_GROUND) RunAnim(this, 0, 0, -1, -1);
    else RunAnim(this, 14, 0, -1, -1);
  }
  // 12, 13
  DoPadTricks();
  DoBraking();
  if ((mAnim == 11 || mAnim == 12) && mAnimDone) {
    ResolvePendingFlips();
    SetAnimRate(ANIM_RATE_NORMAL);
    if (mCrouching == 0) RunAnim(this, 0, 0, -1, -1);
    else RunAnim(this, 8, 19, 26, 19);
  }
  // 14, 15
  mPrevPhysicsState = mPhysicsState;
  // The state before this frame's physics is kept here. RotateAboutUp turns the velocity in the
  // frame of mPrevMatrix, and CollidePlayers measures from mPrevPos. From here mPos and mOldPos
  // must be equal, which the ground step asserts before it moves.
  mPrevMatrix = mMatrix;
  mPrevPos = mOldPos;
  mOldPos = mPos;
  StepRailType();
  ZV_ASSERT(Same(mPos, mOldPos), "mOldPos incorrect before main loop");
  // 16, 17
  const int32_t speedStat = GetStat(STAT_SPEED);
  // Crouching holds the cap at the button push value. Standing lets it sink by one raw unit a
  // frame until it meets the plain push cap.
  if (mCrouching) {
    mSpeedCap = Physics_PushButtonCap(speedStat);
  } else if (mSpeedCap > Physics_PushCap(speedStat)) {
    mSpeedCap -= 1;
  }
  if (mBoostFrames != 0) {
    const int32_t s = Phys_Speed(mVel) >> 12;
    // Dividing the velocity by its speed in whole units leaves a thrust about one unit long: a
    // component of 0x8000 at speed 8 gives 4096. Speeds under one unit are skipped because s would
    // be zero.
    if (s > 0) mAccel = Add(mAccel, CVector{mVel.x / s, mVel.y / s, mVel.z / s});
    mBoostFrames -= 1;
  }
  // 18
  UberFrig(mPos.x, mPos.y, mPos.z, "restart at start of main physics loop");
  // The position that passed the ground check becomes the place to return to when a later probe
  // finds the skater stuck. UberFrig itself still sees the previous frame's value, since this is
  // set after the call.
  mPostFrigPos = mPos;
  ZV_ASSERT(Same(mPos, mOldPos), "mOldPos incorrect after UberFrig");
  // 19
  if (!mBailing) {
    Mech_ClearPartFlags(this);
  } else if (mAnim == 46) {
    const int32_t row = mSkaterIndex;
    // Minus one means no splat. Row 0 splats at frame 19, row 1 not at all, the other rows up to
    // 10 at frame 17, and the rows above at frame 0.
    const int32_t bloodFrame = row == 0 ? 19 : (row == 1 ? -1 : (row <= 10 ? 17 : 0));
    if (bloodFrame >= 0 && mFrame == bloodFrame) {
      RequestBloodSplat(0, 250);
      mDust.Start(mTerrain, 1);
    }
  }
  // 20, 21
  if (mScriptHold == 0) {
    DoPhysicsByState();
    DoBailDrag();
  }
  // Leaving the ground ends the manual but keeps its tilt, rate and time, which StartPendingManual
  // builds on. They are cleared after a ground frame without a manual.
  if (mPhysicsState == PHYS_GROUND) {
    if (mInManual == 0) mManualTilt = mManualTiltRate = mManualTime = mManualBonus = 0;
  } else {
    mInManual = 0;
  }
  // 22
  if (GameMode == GAMEMODE_TAG && Tag_State() == 2)
    Tag_Update(this);
  else
    CollidePlayers();
  // 23, 24, 25
  const int32_t savedSwitch = ColFlag22Toggle;
  if ((mPhysicsState == PHYS_GROUND || mPhysicsState == PHYS_STOPPED) && !CamNoProbeFlag) {
    ColFlag22Toggle = 1;
    if (mUp.x != 0 || mUp.z != 0) {
      CollisionLine l;
      if (TestLine(l, mPos, Add(mPos, Along(mUp, 60)))) {
        mUp = {0, -4096, 0};
        Phys_Normalise(mForward);
        Phys_Normalise(mUp);
        // Side comes from forward and up, then forward is rebuilt from up and side. This order
        // keeps the new up exact and bends forward to be square to it.
        mSide = Phys_Cross(mForward, mUp);
        Phys_Normalise(mSide);
        mForward = Phys_Cross(mUp, mSide);
        // Two copies of the orientation exist. After the three axis vectors are edited LoadMatrix
        // must follow, and after mMatrix is edited SaveMatrix must follow, or the next reader
        // works from the old copy.
        LoadMatrix();
        BounceOffWall(l.hitNormal, 512);
        mGroundTime = 0;
      }
    }
  }
  if (mAppliedTurn != 0 && !CamNoProbeFlag) {
    int32_t factor = 0;
    if (mAnim == 9 || mAnim == 10) factor = 12;
    else if (mAnim == 6 || mAnim == 7) factor = 22;
    if (factor != 0) {
      if (mAppliedTurn < 0) factor = -factor;
      const CVector a = Add(mPos, Along(mUp, 100));
      // The lean frame is turned into a sideways reach: 90 units at the full frame count, so
      // crouched frame 6 of 12 reaches 45. If that line meets a wall at 30 units, the frame is cut
      // back to 30 * 12 / 90 = 4, and the skater is shifted 2 units off the wall.
      const int32_t off = mFrame * 90 / factor;
      const CVector b = Sub(a, Along(mSide, off));
      CollisionLine l;
      std::memset(&l, 0, sizeof l);
      l.start = a;
      l.end = b;
      M3dColij_SetupLine(&l);
      M3dZone_CollideLine(&l, 0);
      if (l.hitItem != nullptr) {
        int32_t f = l.nearest * factor / 90;
        mFrame = int16_t(f < 0 ? -f : f);
        if (l.nearest < 60) mPos = Add(mPos, AlongS(l.hitNormal, 2));
      }
    }
  }
  ColFlag22Toggle = savedSwitch;
  // 26, 27
  if (!CamNoProbeFlag && !mOnRail && mPhysicsState != PHYS_LIP) {
    // The whole frame's movement is replayed as one MoveTo from the old position, so a wall
    // crossed by the sum of the smaller moves is still met. After a Bounce has set mTeleported the
    // point is accepted untested.
    const CVector p = mPos;
    mPos = mOldPos;
    MoveTo(p.x, p.y, p.z);
  }
  if (mPhysicsState != PHYS_LIP) TryGrind();
  // 28
  const int32_t d = mPos.y - mOldPos.y;
  // Y grows downwards, so a positive d is a fall. It uses up the drop height that UberFrig
  // measured.
  if (mPhysicsState == PHYS_AIR && mVertFlag == 0 && d > 0) {
    mDropHeight -= d;
    mClimb += d;
  } else {
    mClimb = 0;
  }
  // 29, 30, 31
  CheckTriggerZones();
  if (mPhysicsState == PHYS_AIR || mPhysicsState == PHYS_VERT || mPhysicsState == PHYS_LIP_AIR) {
    if (mAirStartFrame == 0) mAirStartFrame = Clock();
  } else {
    mAirStartFrame = 0;
    // A changed gravity percent lasts for one flight. Outside the air states it goes back to 100.
    mGravityPercent = 100;
    mAxisDone[0] = mAxisDone[1] = mAxisDone[2] = 0;
  }
  // -3800 of 4096 allows a lean of about 22 degrees.
  if (mUp.y < -3800) {
    mUprightTime = int32_t(TickCounters.game.load());
    mUprightY = mPos.y;
  }
  if (mPhysicsState == PHYS_GROUND) mGroundY = mPos.y;
  // 32, 33
  if (mScriptHold == 0) {
    // Velocity is updated last, so the ground step moved with the old velocity plus its own half
    // acceleration term. The speed limit follows at once, so that the next frame starts with a
    // capped value.
    mVel.x += Phys_Step(mAccel.x);
    mVel.y += Phys_Step(mAccel.y);
    mVel.z += Phys_Step(mAccel.z);
    LimitSpeed();
  } else {
    mAccel = {0, 0, 0};
  }
  ToggleNollie();
  // This is cleared at the very end because the flag has to outlive the replayed MoveTo above.
  mTeleported = 0;
}

// Changes the state and does the work tied to particular transitions. A call with the state
// already in force still reloads the matrix and records that state as the previous one, which the
// landing test in Ollie reads.
void CVesk::SetPhysicsState(int32_t state) {
  const int32_t old = mPhysicsState;
  if (state != old) {
    // Passing between air and vert is one flight, so it does not count again.
    if ((state == PHYS_AIR && old != PHYS_VERT) || (state == PHYS_VERT && old != PHYS_AIR)) mAirCount += 1;
  }
  if (state == PHYS_VERT && old != PHYS_VERT) {
    // The ground step writes mSlopeForce on ground and leaves it alone in the vert state, so the
    // force that SlopeSteer needs there is made once on entry from the direction faced.
    mSlopeForce = {-Math_Mul12(mForward.x, 13000), Math_Mul12(mForward.y, 13000), -Math_Mul12(mForward.z, 13000)};
  }
  if (old == PHYS_WALLRIDE && state == PHYS_AIR) {
    // On the wall the skater is rolled a quarter turn. Side and up trade places, one of them
    // negated, to roll him back about the forward axis. Which one is negated depends on the wall
    // animation and on whether he is mirrored.
    const bool mirrored = (mMirrorFlags & VESK_MIRRORED) != 0;
    const CVector side = mSide;
    if ((mAnim == 35 && !mirrored) || (mAnim != 35 && mirrored)) {
      mSide = mUp;
      mUp = {-side.x, -side.y, -side.z};
    } else {
      mSide = {-mUp.x, -mUp.y, -mUp.z};
      mUp = side;
    }
  }
  LoadMatrix();
  mPrevPhysicsState = old;
  mPhysicsState = state;
}

void CVesk::DoPhysicsByState() {
  // 1, 2: gap slots closed by what the skater does now.
  uint32_t mask = mBailing ? 0xFFFFFFFFu : 0u;
  switch (mPhysicsState) {
    case PHYS_GROUND: mask |= mInManual ? 16u : 1u; break;
    case PHYS_RAIL:
      mask |= 2u;
      mGrindTime += ElapsedTicksScaled;
      break;
    case PHYS_WALLRIDE: mask |= 4u; break;
    case PHYS_AIR:
    case PHYS_VERT: mask |= 32u; break;
    default: break;
  }
  for (GapSlot& slot : mGapSlots) {
    if (slot.mEndChecksum != 0 && (Physics_GapCancelMask(slot.mGapRow) & mask)) slot.mEndChecksum = 0;
  }
  // 3: pending gaps.
  if (mPhysicsState == PHYS_GROUND) {
    // A pending manual gap pays out only if the skater is on the ground in a manual. Touching the
    // ground in another way forfeits it, and the grind gap is dropped in both cases.
    if (mInManual && mPendingManualGap.mRow >= 0) Gap_Credit(this, mPendingManualGap.mRow, mPendingManualGap.mNode);
    mPendingManualGap = {-1, -1};
    mPendingGrindGap = {-1, -1};
  } else if (mPhysicsState == PHYS_RAIL && mPendingGrindGap.mRow >= 0) {
    Gap_Credit(this, mPendingGrindGap.mRow, mPendingGrindGap.mNode);
    mPendingGrindGap = {-1, -1};
  }
  if (mAnim != 130) mStepOff = 0;
  switch (mPhysicsState) {
    case PHYS_GROUND:
      mVertFlag = 0;
      if (mInManual == 0) mGrindBalance = mGrindBalanceRate = mGrindTime = mGrindCount = 0;
      mLastGrindRail = 0;
      CheckStepOff();
      DoPhysicsOnGround();
      DoManualBalance();
      CheckSideWalls();
      // A positive up.y means hanging upside down, and 1000 is about 14 degrees past sideways. If
      // that has lasted more than 5 ticks on one surface, or comes just after landing, he is
      // thrown into the air and bails. The state is tested again because the calls above can
      // change it.
      if (mPhysicsState == PHYS_GROUND && mUp.y > 1000 &&
          (mGroundTime > 0x5000 || Clock() - mLandTime < Phys_Step(6))) {
        Camera_SetMode(mCamera, 25);
        SetPhysicsState(PHYS_AIR);
        if (mVel.y < 0) mVel.y = 0;
        Bail(20, 0);
        mStraightenInAir = 40;
      }
      break;
    case PHYS_AIR: DoPhysicsInAir(); break;
    case PHYS_VERT:
      // Vert uses the ground step too, since it still needs the wall face below him. mVertFlag
      // stays set when he leaves for plain air, and StepAirTurn uses it to keep the vert turning
      // rules.
      mVertFlag = 1;
      DoPhysicsOnGround();
      break;
    case PHYS_LIP_AIR:
      DoPhysicsInAir();
      if (mPhysicsState == PHYS_LIP_AIR && Clock() - mState3Time > 25) SetPhysicsState(PHYS_AIR);
      break;
    case PHYS_RAIL:
      mVertFlag = 0;
      DoPhysicsOnRail();
      break;
    case PHYS_WALLRIDE:
      mVertFlag = 0;
      mLastGrindRail = 0;
      DoPhysicsOnWall();
      break;
    case PHYS_FOOTPLANT:
      DoFootplant();
      DoPhysicsInAir();
      break;
    case PHYS_STOPPED:
      CheckStepOff();
      DoPhysicsOnGround();
      DoManualBalance();
      // The ground step is run for its probes and alignment, then its movement is undone so that a
      // stopped skater stays put. The side walls are tested afterwards and may still push him out.
      mPos = mOldPos;
      CheckSideWalls();
      break;
    case PHYS_LIP:
      mVertFlag = 0;
      DoPhysicsOnLip();
      break;
    default: break;
  }
}

// Makes sure there is ground under the point. With ground below it refreshes the drop height and,
// in a custom park, looks for a roof. Without ground it tries to lift the skater onto a nearby
// surface, then to undo the x move, then the z move, then both. A skater on a rail is left alone.
void CVesk::UberFrig(int32_t x, int32_t y, int32_t z, const char*) {
  if (mOnRail) return;
  const CVector p{x, y, z};
  CollisionLine l;
  if (TestLine(l, p, Add(p, CVector{0, 8000 * UNIT, 0}))) {
    mDropHeight = l.hitPoint.y - mPos.y - 30 * UNIT;
    // The roof test applies when the ground found lies within about 1.5 units of height zero.
    if (CustomParkActive && (l.hitPoint.y < 6000 && l.hitPoint.y > -6000)) {
      CollisionLine up;
      // The line test reaches a little past its end: the ground just under
      // the point is no roof over it.
      bool open = !TestLine(up, Sub(p, CVector{0, 2000 * UNIT, 0}), p) || up.hitPoint.y >= p.y;
      // A roof face with flag 0x4 may be passed through. The second probe starts 6 units beneath
      // it, so as not to hit it again, and the way counts as open if nothing or another such face
      // lies between.
      if (!open && (Physics_FaceFlags(up.hitFace) & 0x4)) {
        CollisionLine second;
        const CVector from{p.x, up.hitPoint.y + 6 * UNIT, p.z};
        open = !TestLine(second, from, p) || (Physics_FaceFlags(second.hitFace) & 0x4);
      }
      if (!open) {
        // Under a closed roof he goes back to the last checked position and is turned by 1200,
        // about 105 degrees, with his velocity.
        mPos = mOldPos = mPostFrigPos;
        RotateAboutUp(1200, 1);
        return;
      }
    }
    UpdateGroundLight(&l);
    return;
  }
  // The line runs from 300 units above to 100 below, so it finds a floor that he has sunk through.
  // He is placed 30 units over it, the riding height used throughout the ground code.
  if (TestLine(l, Sub(p, CVector{0, 300 * UNIT, 0}), Add(p, CVector{0, 100 * UNIT, 0}))) {
    mPos = {l.hitPoint.x, l.hitPoint.y - 30 * UNIT, l.hitPoint.z};
    mOldPos = mPos;
    return;
  }
  mPos.x = mOldPos.x = mPostFrigPos.x;
  if (TestLine(l, mPos, Add(mPos, CVector{0, 400 * UNIT, 0}))) return;
  mPos.x = mOldPos.x = x;
  mPos.z = mOldPos.z = mPostFrigPos.z;
  if (TestLine(l, mPos, Add(mPos, CVector{0, 400 * UNIT, 0}))) return;
  mPos = mPostFrigPos;
  mOldPos = mPos;
  // Kept as it stands: the recovery velocity mixes the axes.
  const int32_t vz = mVel.z;
  mVel = {-vz / 2, mVel.y, -vz / 4};
}

// Runs a line along this frame's movement and lets the collision code report the trigger zones it
// crosses. TriggerSkater has to be set for the length of that call and cleared afterwards. A
// skater who did not move touches nothing and leaves the touched bits as they were.
void CVesk::CheckTriggerZones() {
  static CVector lastMotion{};
  if (Same(mPos, mOldPos)) return;
  const CVector d = Sub(mPos, mOldPos);
  lastMotion = d;
  CVector u = d;
  Phys_Normalise(u);
  CollisionLine l;
  std::memset(&l, 0, sizeof l);
  // Starting 16 units behind the old position makes the lines of successive frames overlap, so a
  // thin zone at the join is not stepped over.
  l.start = Sub(mOldPos, Along(u, 16));
  l.end = mPos;
  M3dColij_SetupLine(&l);
  const uint8_t bit = uint8_t(mPlayerIndex + 1);
  Trig_ClearTouchedBits(bit);
  TriggerSkater = this;
  l.reportTriggers = 1;
  M3dZone_CollideLine(&l, 0);
  Trig_RearmCommandPoints(bit);
  TriggerSkater = nullptr;
}

void CVesk::CheckTimeLimit() {
  if (GameMode == GAMEMODE_PRACTICE || GameMode == GAMEMODE_SKATE) return;
  const int32_t left = Video_IsReplaying() ? 100 - Clock() : mTimeLimitEnd - Clock();
  if (left >= 0 || RunOverState != 0) return;
  if (Video_IsReplaying()) {
    EndCode = 8;
    return;
  }
  if (GameMode == GAMEMODE_CAREER && Level_IsCompetition(LevelIndex)) PlaySound(160);
  if (GameMode != GAMEMODE_TAG) {
    Main_UpdateScoreCounters();
  } else if (CVesk* it = Tag_It()) {
    // In tag the call is held back until the skater who is it rides on the ground outside a
    // manual.
    if (it->mPhysicsState == PHYS_GROUND && it->mInManual == 0) Main_UpdateScoreCounters();
  }
}

// A full turn is 4096, so bit 12 of the angle changes whenever a turn is completed in either
// direction. Going from 4000 to 4200 counts one turn. The step must stay below 4096, since a jump
// of two turns would leave the bit unchanged. The last turn ends at exactly zero.
void CVesk::StepFlipRotation() {
  if (mFlipTurns == 0) return;
  const int32_t a = mFlipAngle + Phys_Step(mFlipRate);
  if (((a >> 12) & 1) == ((mFlipAngle >> 12) & 1)) {
    mFlipAngle = a;
    return;
  }
  mFlipTurns -= 1;
  if (mFlipTurns == 0) mFlipAngle = mFlipRate = 0;
  else mFlipAngle = a;
}

void CVesk::DoBailDrag() {
  if (!mBailing) return;
  mOllieRequested = 0;
  // The push and slope forces are dropped in the horizontal axes. The vertical part stays so that
  // he keeps falling.
  mAccel.x = mAccel.z = 0;
  // With this cleared, Ollie does not treat the end of a bail as a landing.
  mAirborne = 0;
  if ((mBailType == 0 || mPhysicsState == PHYS_VERT) && mVel.y < 0) mVel.y = 0;
  if (mBailSlideDivisor != 0) {
    mVel.x -= Phys_Step(mVel.x / mBailSlideDivisor);
    mVel.y -= Phys_Step(mVel.y / mBailSlideDivisor);
    mVel.z -= Phys_Step(mVel.z / mBailSlideDivisor);
  }
  int32_t count = 0, lastTime = 0x7FFFFFFF;
  for (int32_t i = 0; i < VESK_BUTTON_RING; i++) {
    // The ring is read from the newest entry back. Adding twice its size keeps the index positive
    // before the modulus.
    const ButtonRingEntry& e = mButtonRing[(mButtonRingNext - 1 - i + 2 * VESK_BUTTON_RING) % VESK_BUTTON_RING];
    if (Clock() - e.mTime >= 20) break;
    if (e.mCode != 0 && e.mTime != lastTime) {
      count++;
      lastTime = e.mTime;
    }
  }
  // Tapping buttons speeds up the bail animation. Presses from the last 20 ticks count, those
  // sharing a tick once: three of them give 0x14000 + 0x5555.
  mAnimRate = count * 0x5555 / 3 + 0x14000;
}

void CVesk::CheckUpright() {
  ZV_ASSERT(mPhysicsState != PHYS_VERT, "Upright on invis!");
  ZV_ASSERT(mPhysicsState != PHYS_GROUND, "Upright on ground!");
  const CVector w = Phys_Cross(mForward, WorldUp);
  const int32_t c = Phys_Dot(mUp, w);
  // Rolls by 11 of 4096, about one degree a call, and 4085 is the same step the other way. The
  // dead band of about 41 on both sides stops him from rocking around upright.
  if (c >= 42) Matrix_RotateZ(11, mMatrix.m);
  else if (c < -41) Matrix_RotateZ(4085, mMatrix.m);
  SaveMatrix();
}

void CVesk::StraightenUp() {
  // Within about 29 degrees of upright he snaps there. Further out, up is nudged by 500 and
  // normalised, so he comes round over several calls.
  if (mUp.y < -3596) {
    mUp = {0, -4096, 0};
  } else {
    mUp.y -= 500;
    Phys_Normalise(mUp);
  }
  mSide = Phys_Cross(mForward, mUp);
  Phys_Normalise(mSide);
  mForward = Phys_Cross(mUp, mSide);
  LoadMatrix();
}

// Picks between leaving a vert face for plain air and staying in the vert state above it. Plain
// air is chosen when he did not take off from a lip, or when up was held for more than 4 ticks and
// the face does not forbid it. A null hit skips the push and leaves the flags of the face read
// before.
void CVesk::ChooseVertAir(CollisionLine* hit) {
  const bool upHeld = mPushHoldTime != 0 && Clock() - mPushHoldTime > 4;
  Physics_ReadSurfaceFlags(hit);
  if (mVertLipAtTakeOff == 0 || (upHeld && !SurfaceVertWallride)) {
    SetPhysicsState(PHYS_AIR);
    if ((Held(this, PAD_UP) || mAnalogY < -40) && hit != nullptr) {
      // A quarter of the speed is turned against the horizontal part of the face normal, which
      // carries him over the top.
      const int32_t k = Phys_Speed(mVel) / 4;
      mVel.x -= int32_t(int64_t(hit->hitNormal.x) * k / 4096);
      mVel.z -= int32_t(int64_t(hit->hitNormal.z) * k / 4096);
      OnVertLaunch();
    }
    mVertLipFlag = 0;
    if (mAirborne == 0 || mTrickInProgress == 0) {
      ResetTrickState();
      PlayAnim(14);
      mAirborne = 1;
    }
  } else {
    SetPhysicsState(PHYS_VERT);
  }
}

void CVesk::LeaveRail() {
  SetPhysicsState(PHYS_AIR);
  mDontStickTimer = 5;
  mRegrabDelay = 15;
  mAirborne = 1;
  mOnRail = mGrindFound = mTrickInProgress = 0;
  mSpinAngle = mHalfTurns = 0;
  PlayRailExitSound();
  mTakeOffScript = 0;
  if (mDropScript) {
    StartTrickScript(mDropScript);
    mDropScript = 0;
  } else {
    PlayAnim(14);
    mScriptRunning = 0;
  }
}

void CVesk::TickGrindPoints() {
  const int64_t dx = mPos.x - mGrindPointsPos.x, dy = mPos.y - mGrindPointsPos.y, dz = mPos.z - mGrindPointsPos.z;
  // The square of 30 units in 20.12 is over 15 thousand million, so the distance test needs 64
  // bits. The trick is tweaked once for each stretch longer than 30 units.
  constexpr int64_t STRIDE = 30 * 4096;
  if (dx * dx + dy * dy + dz * dz <= STRIDE * STRIDE) return;
  TweakTrick(mHeldTrick);
  mGrindPointsPos = mPos;
}
void CVesk::EmitGrindSparks() {
  if (LiveBitCount >= BIT_BURST_CEILING) return;
  MatrixToAngles();
  Bit_SetSparkVelocity(mAngles);
  Bit_SetSparkSpread(CSVector{450, 900, 0});
  for (int32_t i = 0; i < 49; i++) new CGrindSpark(this, CVector{0, 0x19000, 0}, -40, 4096, 5);
}

int32_t CVesk::GetPadDirection() {
  // The index has bit 1 for up, 2 for down, 4 for left and 8 for right. With opposite directions
  // held, down wins over up and right wins over left: index 3 gives 2 and index 12 gives 4.
  static const int8_t codes[16] = {0, 1, 2, 2, 3, 5, 7, 7, 4, 6, 8, 8, 4, 6, 8, 8};
  int32_t bits = 0;
  if (Held(this, PAD_UP) || mAnalogY < -40) bits |= 1;
  if (Held(this, PAD_DOWN) || mAnalogY > 40) bits |= 2;
  if (Held(this, PAD_LEFT) || mAnalogX < -40) bits |= 4;
  if (Held(this, PAD_RIGHT) || mAnalogX > 40) bits |= 8;
  return codes[bits];
}

// ---- ground ----

void CVesk::DoPhysicsOnGround() {
  // Remembered at entry because the collision code below may change the state, while later choices
  // depend on how the step began.
  const bool vert = mPhysicsState == PHYS_VERT;
  // 1, 2, 3
  mPendingFlipMark = 0;
  if (mWallBumpTimer != 0) mWallBumpTimer -= 1;
  if (Clock() - mLandTime > Phys_Step(20) && RunOverState != 1) StartPendingManual(1);
  mStepStartPos = mPos;
  // Half the normal gravity, applied when the probe finds no ground to ride. It is scaled by the
  // cheats separately from mGravity.
  int32_t G = 6500;
  if (Career_GetCheat(12)) G = G * 150 / 100;
  if (Career_GetCheat(14)) G = G * 50 / 100;
  if (CheatLowGravity) G = G * 50 / 200;
  if (mPhysicsState == PHYS_GROUND) mFlipAngle = mVertTilt = 0;
  // 4, 5
  TerrainEffects();
  ZV_ASSERT(Same(mPos, mOldPos), "mOldPos incorrect?");
  for (int32_t i = 0; i < 3; i++) {
    // Position moves by v*t + a*t*t/2. With FrameStep and FrameStepSquared at 256, a velocity of
    // 8192 moves it 2 units and an acceleration of 4096 half a unit. The loop treats x, y and z as
    // a three-element array, so they must stay adjacent in CVector.
    const int64_t v = (&mVel.x)[i], a = (&mAccel.x)[i];
    (&mPos.x)[i] += int32_t(v * FrameStep / 256 + (a * FrameStepSquared / 256) / 2);
  }
  Platform_CheckBounce(this);
  // 6, 7
  if (!vert && !mBailing && FlipDirection()) {
    if (mPhysicsState == PHYS_GROUND && Clock() - mLandTime > Phys_Step(5) && mInManual) {
      EndManual();
      mScriptRunning = 0;
      LandCombo();
      PlayAnim(5);
    }
  }
  StepAirTurn();

  // 8: the step's own collision.
  const CVector d = Sub(mPos, mOldPos);
  if (!Same(d, CVector{0, 0, 0})) {
    CVector end = mPos;
    // The movement line is stretched to at least 30 units, or 100 in a bail, so that a slow skater
    // meets a wall before his body is in it. A move of 2 units along x becomes a line of 30. The
    // length is held to half a unit to keep the division sound.
    const int32_t k = mBailing ? 100 : 30;
    int32_t len = Phys_Speed(d);
    if (len < k * UNIT) {
      if (len < UNIT / 2) len = UNIT / 2;
      end = {mOldPos.x + int32_t(int64_t(d.x) * k / len) * UNIT, mOldPos.y + int32_t(int64_t(d.y) * k / len) * UNIT,
             mOldPos.z + int32_t(int64_t(d.z) * k / len) * UNIT};
    }
    CollisionLine l;
    if (TestLine(l, mOldPos, end)) {
      Physics_ReadSurfaceFlags(&l);
      const CSVector n = l.hitNormal;
      const uint32_t f = Physics_FaceFlags(l.hitFace);
      const bool faceVert = (f & SURF_VERT) != 0;
      auto bump = [&](bool needSpeed) {
        int32_t b = 0;
        // mForward points against the direction of travel, as the push code shows, so a positive
        // product with the wall normal means heading into the wall. Above 2896 he is within 45
        // degrees of head on, and the crash animation plays.
        if (mAnim != 12 && !mBailing && !mComboFlag && Phys_DotS(mForward, n) > 2896 &&
            (!needSpeed || Phys_Speed(mVel) > 6 * UNIT)) {
          EndManual();
          CancelCombo();
          PlayAnim(12);
          Mech_PlaySoundSet(this, SOUNDSET_BUMP);
          b = 200;
        }
        return b;
      };
      auto afterBump = [&](int32_t b) {
        mSpinButtonUsed = 1;
        BounceOffWall(n, b);
        // The timer loses one at the start of the ground step, so a second bump in the next frame
        // still finds it running. In a custom park that turns him by 2200, a little over half a
        // turn, to get him out of a corner.
        if (mWallBumpTimer == 0) mWallBumpTimer = 2;
        else if (CustomParkActive) RotateAboutUp(2200, 1);
      };
      if ((f & SURF_WALL) && (f & SURF_NO_WALLRIDE) && !faceVert) {
        mPos = mOldPos;
        afterBump(bump(false));
      } else if (!faceVert || SurfaceVertWallride) {
        const int32_t dn = Phys_DotS(Phys_Long(n), mGroundNormal);
        // Under 2048 the new face is more than 60 degrees away from the ground he rode, so it is
        // either a wall or a new floor.
        if ((dn < 0 ? -dn : dn) < 2048) {
          const int32_t ax = n.x < 0 ? -n.x : n.x, az = n.z < 0 ? -n.z : n.z;
          // A normal that leans sideways at least as much as it points up is a wall, and he
          // bounces. Otherwise he is moved onto the face.
          if (ax >= -n.y || az >= -n.y) {
            mPos = mOldPos;
            afterBump(bump(true));
          } else {
            const CVector to = Add(l.hitPoint, AlongS(n, 30));
            MoveTo(to.x, to.y, to.z);
            mGroundNormal = n;
            mGroundTime = 0;
            AlignToSurface();
            if (vert) {
              mGroundNormal = n;
              mSmoothedNormal = Phys_Long(n);
              // A value over 0x18000 turns off the blending in AlignToSurface. Coming down from
              // vert he takes the new plane at once.
              mGroundTime = 0x19000;
              Physics_ProjectOnPlane(mForward, n);
              Phys_Normalise(mForward);
              mUp = Phys_Long(n);
              mSide = Phys_Cross(mForward, mUp);
              LoadMatrix();
            }
          }
          SetPhysicsState(PHYS_GROUND);
        } else if (l.nearest <= (Phys_Speed(d) >> 12)) {
          const CVector to = Add(l.hitPoint, AlongS(n, 30));
          MoveTo(to.x, to.y, to.z);
          if (SameS(n, mGroundNormal)) {
            mGroundTime += ElapsedTicksScaled;
          } else {
            mGroundNormal = n;
            mGroundTime = 0;
          }
          AlignToSurface();
        }
      }
    }
  }
  // 9
  const int32_t speedStat = GetStat(STAT_SPEED);
  mOverSpeed = Phys_Speed(mVel) > Physics_TopSpeed(speedStat) ? 1 : 0;
  SaveMatrix();

  // 10: the ground probe.
  const CVector top = Add(mPos, Along(mUp, 70));
  const CVector bottom = Sub(top, Along(mUp, 256));
  const int32_t savedSwitch = ColFlag22Toggle;
  if (mPhysicsState == PHYS_GROUND && (mVel.y > 0 || mForward.y < 1)) ColFlag22Toggle = 1;
  CollisionLine g;
  const bool hit = TestLine(g, top, bottom);
  ColFlag22Toggle = savedSwitch;
  bool freeFall = false;
  if (hit) {
    Physics_ReadSurfaceFlags(&g);
    mTerrain = SurfaceTerrain;
  }
  const uint32_t gf = hit ? Physics_FaceFlags(g.hitFace) : 0;
  const CSVector n = g.hitNormal;
  // 11
  if (!hit || ((gf & SURF_WALL) && (gf & SURF_NO_WALLRIDE) && !(gf & SURF_VERT))) {
    RollOffEdge();
    freeFall = true;
  }
  // 12
  if (!freeFall) {
    int32_t L;
    if (mPhysicsState == PHYS_VERT) {
      L = 160;
      mSnapAllowance = 20;
    } else {
      // 116 leaves 16 units of slack over the riding distance of 100, and the vert limit of 160
      // leaves 60. Ground beyond that is lost, and he rolls off.
      L = mSnapAllowance + 116;
    }
    if (g.nearest > L) {
      const int32_t c = Phys_DotS(Phys_Long(mGroundNormal), n);
      // Holding up lets him follow a sharp bend, between about 22 and 90 degrees, at up to twice
      // the normal reach.
      const bool keep = Held(this, PAD_UP) && c > 0 && c < 3800 && g.nearest <= 2 * L;
      if (!keep) {
        mVertLipFlag = int32_t(gf & SURF_LIP);
        RollOffEdge();
        freeFall = true;
      }
    }
  }
  // 13
  if (!freeFall) {
    mVertLipFlag = int32_t(gf & SURF_LIP);
    const CVector before = mPos;
    const CVector to = Add(g.hitPoint, Along(mUp, 30));
    MoveTo(to.x, to.y, to.z);
    const CVector moved = Sub(mPos, before);
    // A correction of less than one unit is undone so that he does not tremble on rough ground.
    if (Phys_Speed(moved) < UNIT) mPos = before;
    if (!(gf & SURF_VERT) && !(gf & SURF_WALL)) {
      if (mPhysicsState == PHYS_GROUND) {
        const int32_t c = Phys_DotS(Phys_Long(mGroundNormal), n);
        // His travel points away from the new surface, he is not sinking, and the ground bends by
        // more than about 43 degrees. That is the top of a ramp, so he leaves it instead of being
        // pulled round the edge.
        if (Phys_DotS(mForward, n) < 0 && mVel.y < 1 && c > 0 && c < 3000) {
          RollOffEdge();
          freeFall = true;
        }
      } else if (mPhysicsState == PHYS_STOPPED) {
        mVel = {0, 0, 0};
      } else if (mPhysicsState == PHYS_VERT) {
        CheckBigDrop(n);
        SetPhysicsState(PHYS_GROUND);
        mGroundTrickScript = 0;
        mLandTime = Clock();
        // Presses made in the air must not count towards a trick begun on the ground.
        for (ButtonRingEntry& e : mButtonRing) e.mCode = 0;
      }
      if (!freeFall && !vert) {
        if (!mInManual) mTrickItemCount = 0;
        AddTrickItem(g.hitItem);
      }
    } else if (!(gf & SURF_VERT)) {
      RollOffEdge();
      freeFall = true;
    } else if (mPhysicsState == PHYS_VERT) {
      CVector v = mVel;
      CVector nn = Phys_Long(n);
      Phys_Normalise(v);
      Phys_Normalise(nn);
      // The angle between velocity and face normal, less about a quarter turn, is zero when he
      // moves along the face. Angles of the same sign add up, a change of sign starts over, and
      // more than a quarter turn in the negative direction puts him in the air.
      const int32_t a = Utils_AcosAngle(Phys_Dot(v, nn)) - 1023;
      if ((a <= 2 && a >= -2) || ((a >= 0) == (mVertTilt >= 0))) mVertTilt += a;
      else mVertTilt = a;
      if (mVertTilt < -1024) SetPhysicsState(PHYS_AIR);
    } else if (mPushHoldTime == 0 || Clock() - mPushHoldTime < 5 || SurfaceVertWallride || mBailing) {
      if (!mAirborne && !mBailing) {
        PlayAnim(14);
        mAirborne = 1;
      }
      ResetTrickState();
      mSpinAngle = mHalfTurns = 0;
      SetPhysicsState(PHYS_VERT);
    } else {
      const int32_t k = Phys_Speed(mVel) / 4;
      mVel.x -= int32_t(int64_t(n.x) * k / 4096);
      mVel.z -= int32_t(int64_t(n.z) * k / 4096);
      mVel.y = mVel.y / 2;
      if (mPhysicsState == PHYS_GROUND) mSpinAngle = mHalfTurns = 0;
      SetPhysicsState(PHYS_AIR);
      ResetTrickState();
      mVertLipFlag = 0;
      PlayAnim(14);
      mAirborne = 1;
      OnVertLaunch();
    }
    if (!freeFall && mPhysicsState != PHYS_AIR) {
      if (SameS(n, mGroundNormal)) {
        mGroundTime += ElapsedTicksScaled;
      } else {
        mGroundNormal = n;
        mGroundTime = 0;
      }
      AlignToSurface();
    }
    // Leaving into the air skips the slope: the launch keeps its speed off the face.
    if (!freeFall && mPhysicsState == PHYS_AIR) freeFall = true;
    // 14
    if (!freeFall) {
      CVector gv = mPhysicsState == PHYS_VERT ? mGravity : CVector{0, 6500, 0};
      // Gravity is cut down to its part along the surface: nothing on flat ground, about 4600 of
      // the 6500 on a 45 degree slope. Outside vert it is kept as mSlopeForce, which pushing and
      // slope steering read.
      Physics_ProjectOnPlane(gv, n);
      mAccel = Add(mAccel, gv);
      if (mPhysicsState != PHYS_VERT) mSlopeForce = gv;
      mGroundHitNormal = n;
      // Turns the velocity into the new plane at its old speed, so a change of slope costs him
      // nothing.
      Physics_ProjectKeepSpeed(mVel, n, mVel);
    }
  }
  // 15
  if (freeFall) mAccel.y += G;
  // 16
  if (mPhysicsState == PHYS_GROUND && !mBailing) {
    // Wheels roll along the board and not across it, so the sideways part of the velocity is taken
    // away. The drags then act on what is left.
    const int32_t vs = Phys_Dot(mVel, mSide);
    mVel.x -= int32_t(int64_t(mSide.x) * vs / 4096);
    mVel.y -= int32_t(int64_t(mSide.y) * vs / 4096);
    mVel.z -= int32_t(int64_t(mSide.z) * vs / 4096);
    const int32_t vf = Phys_Dot(mVel, mForward);
    const CVector fwd{int32_t(int64_t(mForward.x) * vf / 4096), int32_t(int64_t(mForward.y) * vf / 4096),
                      int32_t(int64_t(mForward.z) * vf / 4096)};
    // The drags add up, each taking c/4096 of the forward speed a step. Terrain 3 with 180 costs
    // about 4.4 percent.
    auto drag = [&](int32_t c) {
      mAccel.x -= Phys_Step(int32_t(int64_t(fwd.x) * c / 4096));
      mAccel.y -= Phys_Step(int32_t(int64_t(fwd.y) * c / 4096));
      mAccel.z -= Phys_Step(int32_t(int64_t(fwd.z) * c / 4096));
    };
    if (mOverSpeed == 0 && Physics_Autokick(this)) drag(8);
    if (mTerrain == 5) drag(60);
    if (mTerrain == 6) drag(120);
    if (mTerrain == 3) drag(180);
    if (mInManual) drag(mManualFriction);
  }
}

void CVesk::DoPushing() {
  if (mInManual || mBrakeMode != 0) return;
  // 1
  if (mAnimDone) {
    if (mAnim == 1) {
      PlayAnim(3);
      SetAnimRate(0x19000);
    } else if (mAnim == 3 || mAnim == 94) {
      PlayAnim(0);
    }
  }
  // 2
  if (mPhysicsState != PHYS_GROUND) return;
  if (mPushCooldown > 0) mPushCooldown -= 1;
  const int32_t v = Phys_Speed(mVel);
  CVector along = mVel;
  Physics_ProjectOnPlane(along, mGroundHitNormal);
  // The slope force measured against the motion: a value below zero means climbing. A push starts
  // by itself when he climbs, or when his speed is down to half the cap.
  const int32_t u = Phys_Dot(mSlopeForce, along);
  const bool autokick = Physics_Autokick(this) != 0;
  const bool button = Held(this, PAD_SQUARE);
  const int32_t speedStat = GetStat(STAT_SPEED);
  const bool idle = mAnim == 0 || mAnim == 5 || mAnim == 6 || mAnim == 7;
  auto push = [&](int32_t k) {
    // Thrust runs along minus mForward because that axis points backwards. It is assigned, not
    // added, so several calls in one frame do not multiply it.
    if (v < mSpeedCap && mPhysicsState != PHYS_VERT) mAccel = Along(mForward, -k);
  };
  auto startPush = [&](int32_t cap) {
    mPushCooldown = 20;
    mPushSoundDue = 1;
    mSpeedCap = cap;
    PlayAnim(1);
    SetAnimRate(0x19000);
  };
  // 3
  if ((autokick || button) && !(mBrakeTurn && mTurning)) {
    if (mPushCooldown == 0) {
      if ((u < -1228 || v <= mSpeedCap / 2) && !mCrouching && mAnim != 94 && mPhysicsState == PHYS_GROUND && idle) {
        startPush(Physics_PushCap(speedStat));
      } else {
        mPushCooldown = 20;
      }
    }
    if (mAnim == 2 || mAnim == 3) {
      int32_t k = 4;
      // The due flag lets the sound play once per push, although this frame test stays true for
      // the rest of the animation.
      if (mFrame >= 11 && mPushSoundDue) {
        PlaySound(34);
        mPushSoundWord = 34;
        mPushSoundDue = 0;
      }
      if (mFrame >= 11 && mFrame <= 15) {
        if (button) k = 8;
        push(k);
      }
    } else if (mAnim == 94) {
      if (mFrame >= 16 && mFrame <= 19) push(8);
    } else if (v > 20000 || mForward.y < 500) {
      push(1);
    }
    // With autokick on, everything is decided above. What follows handles pushes asked for by
    // button.
    if (autokick) return;
  }
  // 4, 5
  if (button && !autokick && u >= -1228 && !mCrouching && mPhysicsState == PHYS_GROUND && idle) {
    startPush(Physics_PushButtonCap(speedStat));
  }
  if ((mAnim == 2 || mAnim == 3) && mFrame >= 11 && mFrame <= 15) push(button ? 8 : 4);
}

// Slows the skater and steps the brake animation. Mode 0 is idle, 1 and 5 hold the fast or
// crouched and the slow pose, 3 and 6 play them backwards, and 4 waits for the button to be
// released. The push cooldown is kept at 2 meanwhile so that no push starts.
void CVesk::DoBraking() {
  const bool allowed = !mScriptRunning && !mStepOff && !mInManual && !mBailing &&
                       (mPhysicsState == PHYS_GROUND || mPhysicsState == PHYS_STOPPED);
  if (!allowed) {
    if (mPhysicsState == PHYS_STOPPED) SetPhysicsState(PHYS_GROUND);
    mBrakeMode = 0;
    return;
  }
  const bool brake = (Held(this, PAD_DOWN) && !Held(this, PAD_LEFT) && !Held(this, PAD_RIGHT)) ||
                     (mAnalogY >= 1 && mAnalogX == 0);
  // 1, 2, 3
  if (mPhysicsState == PHYS_STOPPED && !brake) SetPhysicsState(PHYS_GROUND);
  const int32_t V = Physics_StopSpeed(mGroundHitNormal);
  const int32_t v = Phys_Speed(mVel);
  if (mPhysicsState == PHYS_GROUND && brake) {
    if (v > V) {
      int32_t* c[3] = {&mVel.x, &mVel.y, &mVel.z};
      for (int32_t* p : c) {
        // A full stick of 128 gives 128 / 16 = 8, and 8 / 128 is the same sixteenth a step that
        // the button takes.
        if (mAnalogY < 1) *p -= Phys_Step(*p / 16);
        else *p -= Phys_Step(*p * (mAnalogY / 16) / 128);
      }
    } else if (V == 0xA000) {
      SetPhysicsState(PHYS_STOPPED);
      mVel = {0, 0, 0};
    }
  }
  // 4
  auto reverse = [&]() {
    mAnimDone = 0;
    // Start and end frames are swapped and the direction is reversed, so the pose unwinds to where
    // it began.
    const int16_t start = mBounceFrame;
    mBounceFrame = mAnimEnd;
    mAnimEnd = int8_t(start);
    mAnimDir = -1;
  };
  switch (mBrakeMode) {
    case 0:
      if (!brake) break;
      if (v > V) {
        const bool landing = mAnim == 93 || mAnim == 95;
        if (!mCrouching && v < 0x30000) {
          if (!landing) PlayAnim(49);
          mBrakeMode = 5;
        } else {
          if (!landing) PlayAnim(131);
          mBrakeMode = 1;
        }
      }
      mPushCooldown = 2;
      break;
    case 1:
    case 5:
      // The further the pose has got, the sooner it unwinds: at frame 6 with V at 10 units it ends
      // below 16 units.
      if (!brake || v < V + mFrame * UNIT) {
        reverse();
        if (mBrakeMode == 1) {
          mBrakeMode = 3;
          if (brake) {
            PlaySound(Utils_Rand(128) < 64 ? 177 : 176);
            mDust.Start(mTerrain, 2);
          }
        } else {
          mBrakeMode = 6;
          if (brake && mFrame > 4) PlaySound(2);
        }
      }
      mPushCooldown = 2;
      break;
    case 2: break;
    case 3:
      if (mAnimDone) {
        if (!mCrouching) RunAnim(this, 8, 19, 0, -1);
        else RunAnim(this, 8, 19, 26, 19);
        mBrakeMode = 4;
      }
      mPushCooldown = 2;
      break;
    case 6:
      if (mAnimDone) {
        PlayAnim(0);
        mBrakeMode = 4;
      }
      mPushCooldown = 2;
      break;
    case 4:
      // One hold of the brake gives one brake. It has to be released before another can start.
      if (!brake) mBrakeMode = 0;
      break;
    default: ZV_ASSERT(0, "Illegal Brake mode %d", mBrakeMode); break;
  }
}

void CVesk::StepAirTurn() {
  const bool vertMode = mPhysicsState == PHYS_VERT || (mPhysicsState == PHYS_AIR && mVertFlag);
  // A flip, a spin or a spin lock ends the slope steering in every state.
  if (mFlipTurns || mSpinSteps || mSpinLocked) mSlopeSteerTime = 0;
  int32_t t = mTurnRate >> 12;
  // The spin stat scales the turn from 75 percent at zero to 100 percent at a stat of 100, and the
  // balance tolerance then applies as a percentage.
  if (vertMode) t = ((GetStat(STAT_SPIN) * 25 + 7500) * t / 10000) * GetBalanceTolerance() / 100;
  mSlopeTurn = 0;
  if (mSlopeSteerTime != 0) {
    if (t != 0) {
      // Steering by hand uses up the time left for slope steering, three times slower with square
      // or circle held. Without input the slope turns him.
      mSlopeSteerTime -= (Held(this, PAD_SQUARE) || Held(this, PAD_CIRCLE)) ? 1 : 3;
      if (mSlopeSteerTime < 0) mSlopeSteerTime = 0;
    } else {
      SlopeSteer(40);
      t = mSlopeTurn;
    }
  }
  // In vert the board turns under an unchanged path. Elsewhere the velocity turns with it.
  RotateAboutUp(Phys_Step(t), vertMode ? 0 : 1);
  if (!mInManual) {
    mSpinAngle += Phys_Step(t);
    while (mSpinAngle >= 2048 || mSpinAngle <= -2048) {
      // Each half turn is counted and the rest is kept: 2100 leaves 52. The angle still wraps when
      // counting is off.
      mSpinAngle += mSpinAngle > 0 ? -2048 : 2048;
      if (!mNoSpinCount) {
        mHalfTurns += 1;
        Panel_RefreshMessage(&mPanel);
      }
    }
  }
}

void CVesk::SlopeSteer(int32_t strength) {
  mSlopeTurn = 0;
  if (mBailing) return;
  const int32_t top = Physics_TopSpeed(GetStat(STAT_SPEED));
  int32_t v = Phys_Speed(mVel);
  if (v > top) v = top;
  const int32_t q = Math_SqrtInt(Phys_Dot(mSlopeForce, mSlopeForce));
  const int64_t p = 64 * int64_t(q);
  // The turn grows with the square of the slope force and shrinks as speed nears the top speed.
  // Speed was clamped above, so the last factor cannot become negative for a positive strength.
  const int64_t r64 = ((p * (int64_t(q) * 3200 / 13000)) / 13000) * (top + strength * UNIT - v) / top;
  const int32_t r = int32_t(r64);
  if (r == 0) return;
  if (Clock() - mSlopeLockTime > 10) mSlopeLock = 0;
  mSlopeLockTime = Clock();
  CVector sf = mSlopeForce;
  Phys_Normalise(sf);
  const CVector w = Phys_Cross(Phys_Long(mGroundNormal), sf);
  const int32_t c = Phys_Dot(mForward, w);
  // The product is near zero when he is lined up with the slope. The lock remembers the first
  // direction of turn and refuses the opposite one until he is lined up or 10 ticks have passed
  // without steering, which stops him from swinging to and fro.
  if (c >= 42) {
    if (mSlopeLock != 2) {
      mSlopeTurn = -r;
      mSlopeLock = 1;
    }
  } else if (c < -41) {
    if (mSlopeLock != 1) {
      mSlopeTurn = r;
      mSlopeLock = 2;
    }
  } else {
    mSlopeLock = 0;
  }
}

void CVesk::MoveTo(int32_t x, int32_t y, int32_t z) {
  if (mTeleported) {
    mPos = {x, y, z};
    return;
  }
  const int32_t saved = ColFlag22Toggle;
  ColFlag22Toggle = 1;
  const CVector p = mPos;
  // If the straight line is blocked, the move is tried without one axis, then without two, so he
  // slides along a wall. The first clear try wins, and if none is clear he stays where he is.
  const CVector tries[7] = {{x, y, z},       {p.x, y, z},   {x, y, p.z},  {x, p.y, z},
                            {x, p.y, p.z},   {p.x, p.y, z}, {p.x, y, p.z}};
  for (const CVector& t : tries) {
    CollisionLine l;
    if (!TestLine(l, p, t)) {
      mPos = t;
      break;
    }
  }
  ColFlag22Toggle = saved;
}

// Tests both sides and, once pushed off the second, tests the first again. Being pushed from both
// means that he is in a gap too narrow for him, so the pushes are undone.
void CVesk::CheckSideWalls() {
  const int32_t k = mBailing ? 70 : 10;
  const CVector start = mPos;
  auto squeezed = [&]() {
    mPos = start;
    if (CustomParkActive) {
      Debug_Printf("%d: bounce", GameFrameCount);
      mPos = mPostFrigPos;
      RotateAboutUp(2200, 1);
    }
  };
  if (Bounce(-1, k, 1) == 0) {
    if (Bounce(1, k, 1) && Bounce(-1, k, 1)) squeezed();
  } else if (Bounce(1, k, 1)) {
    squeezed();
  }
}

// Returns 1 when he was moved clear of a wall at his side. A return of 0 does not mean untouched:
// with no room to move out he has still been put back to mOldPos and his velocity turned.
int32_t CVesk::Bounce(int32_t side, int32_t distance, int32_t bump) {
  const CVector a = Add(mPos, Along(mUp, 30));
  const CVector b = Add(a, Along(mSide, side * distance));
  CollisionLine l;
  if (!TestLine(l, a, b)) return 0;
  const CSVector n = l.hitNormal;
  const int32_t c = Phys_DotS(mUp, n);
  // A face whose normal is within about 75 degrees of his up axis, or its opposite, is floor or
  // ceiling and not a side wall.
  if (c >= 1024 || c <= -1024) return 0;
  mPos = mOldPos;
  if (bump) {
    int32_t angle = 0;
    if (mAnim != 12 && !mBailing && !mComboFlag && Phys_DotS(mForward, n) > 2896 && Phys_Speed(mVel) > 6 * UNIT) {
      EndManual();
      CancelCombo();
      PlayAnim(12);
      Mech_PlaySoundSet(this, SOUNDSET_BUMP);
      angle = 200;
    }
    BounceOffWall(n, angle);
  }
  CollisionLine out;
  // The line starts one unit off the position so that it does not hit the wall just found.
  const CVector from = Add(mPos, Phys_Long(n));
  const CVector to = Add(mPos, AlongS(n, distance));
  if (!TestLine(out, from, to)) {
    mPos = to;
    // From here to the end of the frame MoveTo accepts positions untested. Otherwise the replayed
    // move could undo this push.
    mTeleported = 1;
    return 1;
  }
  if (CustomParkActive) {
    Debug_Printf("%d: bounce", GameFrameCount);
    mPos = mPostFrigPos;
    RotateAboutUp(2200, 1);
  }
  return 0;
}

void CVesk::BounceOffWall(const CSVector& n, int32_t bumpAngle) {
  // A negative value is motion into the wall. That part is removed and a small push of 205, a
  // twentieth of a unit, is added outwards.
  const int32_t into = Phys_DotS(mVel, n);
  if (into < 0) {
    mVel.x -= int32_t(int64_t(n.x) * into / 4096);
    mVel.y -= int32_t(int64_t(n.y) * into / 4096);
    mVel.z -= int32_t(int64_t(n.z) * into / 4096);
    mVel.x += n.x * 205 / 4096;
    mVel.y += n.y * 205 / 4096;
    mVel.z += n.z * 205 / 4096;
  }
  const CVector m{-n.x, -n.y, -n.z};
  const int32_t c = Phys_Dot(mForward, m);
  // Since mForward points backwards, a value of zero or more means that he is already heading away
  // or along the wall and needs no turn.
  if (c >= 0) return;
  const bool positive = Phys_Dot(mSide, m) < 1;
  // The sine follows from the cosine: c = -2896 gives s = 2896. The side he leans to gives its
  // sign.
  const int32_t s = Math_SqrtInt(4096 * 4096 - c * c);
  RotateUpBy(this, c, positive ? s : -s);
  // The quarter turn is shortened by b, which is 25, about 2 degrees, for a scrape and 200, about
  // 18 degrees, for a crash.
  const int32_t b = bumpAngle != 0 ? bumpAngle : 25;
  Matrix_RotateY(positive ? 1024 - b : b - 1024, mMatrix.m);
  SaveMatrix();
  Phys_Normalise(mForward);
  Phys_Normalise(mUp);
  mSide = Phys_Cross(mForward, mUp);
  Phys_Normalise(mSide);
  mForward = Phys_Cross(mUp, mSide);
  LoadMatrix();
}

// The press is consumed on success. ResolvePendingFlips later swaps the mirroring if animation 130
// has passed frame 15.
void CVesk::CheckStepOff() {
  if ((mBrakeMode != 0 && mBrakeMode != 4) || mBailing || mInManual || mAnim == 130) return;
  if (!Pressed(this, PAD_R2)) return;
  ClearPressed(this, PAD_R2);
  PlaySound(Utils_Rand(128) < 64 ? 175 : 174);
  PlayAnim(130);
  mStepOff = 1;
  mInManual = 0;
  mNolliePose = 0;
}

void CVesk::ToggleNollie() {
  const bool ground = mPhysicsState == PHYS_GROUND || mPhysicsState == PHYS_STOPPED;
  if (mPrevPhysicsState == mPhysicsState && ground) mNollieTakeOff = mFakieTakeOff = 0;
  if (ground && !mBailing && !mInManual && mAnim != 130) {
    if (Pressed(this, PAD_L2)) {
      mNollie = !mNollie;
      PlayAnim(mCrouching ? 163 : 162);
      if (mNollie == 0) {
        // Turning it off plays the same animation from its end back to its start.
        const int16_t f = mFrame;
        mFrame = mAnimEnd;
        mAnimEnd = int8_t(f);
        mAnimDir = int8_t(-mAnimDir);
        mAnimDone = 0;
        mNolliePose = 0;
      }
    }
  } else {
    mNollie = mNolliePose = 0;
  }
  // Cleared even when not used, so a press in the air does not take effect on landing.
  ClearPressed(this, PAD_L2);
}

void CVesk::TerrainEffects() {
  if (mTerrain != 5 && mTerrain != 6 && mTerrain != 3) return;
  const int32_t v = Phys_Speed(mVel);
  if (v <= 16 * UNIT) return;
  if (LiveBitCount < BIT_BURST_CEILING) {
    MatrixToAngles();
    Bit_SetSparkVelocity(mAngles);
    Bit_SetSparkSpread(CSVector{512, 4096, 0});
    Bit_SetSparkSize(1);
    if (mTerrain == 5) Bit_SetSparkColour(2, 160, 32);
    else if (mTerrain == 6) Bit_SetSparkColour(160, 160, 160);
    else Bit_SetSparkColour(128, 64, 32);
    Bit_SetSparkFade(0, 0, 0);
    for (int32_t i = 0; i < 6 && Mem_GetFreeBytes(1) > 10000; i++) {
      auto* spark = new CSpark(mPos, 20, v >> 16, 20);
      spark->mVel.x += mVel.x;
      spark->mVel.y += mVel.y;
      spark->mVel.z += mVel.z;
    }
  }
  const int32_t s = (v >> 12) < 64 ? (v >> 12) : 64;
  const int32_t period = mTerrain == 5 ? 9600 : (mTerrain == 6 ? 4480 : 16320);
  // The faster he goes the shorter the period: terrain 5 at 32 units gives 300, and from 64 units
  // on it stays at 150.
  Vibrate(8, 1, s > 0 ? period / s : period);
}

void CVesk::OnVertLaunch() {}

// ---- manuals ----

void CVesk::StartPendingManual(int32_t resetSpin) {
  if (mBailing || mAnim == 130 || mInManual || mPhysicsState == PHYS_VERT) return;
  if (mGroundTrickScript == 0) return;
  if (resetSpin) mHalfTurns = mSpinAngle = 0;
  mManualStartArg = resetSpin;
  mManualFriction = 20;
  StartTrickScript(mGroundTrickScript);
  TrickScript_Run(this);
  mGroundTrickScript = 0;
  mAirTrickCount = 0;
  // The script decides whether a manual begins. If it did not set mInManual there is nothing to
  // balance.
  if (!mInManual) return;
  const int32_t M = GetStat(STAT_MANUALS);
  mManualStartPos = mPos;
  mManualReleased = 0;
  // A manual starts with a minimum rate in its own direction, positive for kind 1 and negative
  // otherwise. With a stat of 100 and no time on it the minimum is 30, the scaling gives 15, and
  // 15 * 60 / 80 leaves 11.
  const int32_t r0 = M * 3000 / 10000;
  if (mInManual == 1) {
    if (mManualTiltRate < r0) mManualTiltRate = r0;
  } else {
    if (mManualTiltRate > -r0) mManualTiltRate = -r0;
  }
  mManualTiltRate = ((1000000 - 5000 * M) / 10000 * mManualTiltRate / 100) * ((mManualTime >> 12) + 60) /
                    ((6000 * M + 200000) / 10000);
  const int32_t s = mManualTilt < 0 ? -1 : 1;
  const int32_t r = mManualTiltRate >= 0 ? 1 : -1;
  const int32_t t = mManualTilt + s * mManualBonus;
  // The tilt takes the sign of the rate, so he starts out leaning the way he is tipping. A tilt of
  // -100 with a bonus of 200 and a positive rate becomes 300.
  mManualTilt = (t < 0 ? -t : t) * r;
}

void CVesk::DoManualBalance() {
  if (!mInManual) return;
  const int32_t M = GetStat(STAT_MANUALS);
  if (mManualBonus != 0) {
    mManualBonus -= 200;
    if (mManualBonus < 0) mManualBonus = 0;
  }
  TweakTrick(mHeldTrick);
  mManualTime += ElapsedTicksScaled;
  const int32_t t = mManualTime >> 12;
  const int32_t grow = (6000 * M + 200000) / 10000;
  // The tilt feeds on itself, like a stick balanced on end, and faster the longer the manual
  // lasts. At a stat of 0 and time 0 a tilt of 280 adds 280 / 28 * 30 / 20 = 15 a step.
  mManualTilt += Phys_Step(((mManualTilt / ((3300 * M + 280000) / 10000)) * (t + 30)) / grow);
  mManualTilt += Phys_Step((mManualTiltRate * (t + 30)) / grow);
  if (Career_GetCheat(5)) mManualTilt = 0;
  const bool up = Held(this, PAD_UP) || mAnalogY < -40;
  const bool down = Held(this, PAD_DOWN) || mAnalogY > 40;
  // Up and down must be released once before they steer the balance, so the input that began the
  // manual does not tip him.
  if (!Held(this, PAD_UP) && !Held(this, PAD_DOWN) && mAnalogY >= -40 && mAnalogY <= 40) mManualReleased = 1;
  if (mManualReleased && up) {
    mManualTiltRate -= Phys_Step(20);
  } else if (mManualReleased && down) {
    mManualTiltRate += Phys_Step(20);
  } else {
    const int32_t rate = mManualTiltRate < 0 ? -mManualTiltRate : mManualTiltRate;
    // A rate that has become too small is replaced by a random one, so he cannot stand balanced
    // without input.
    if (rate < (200000 - 1000 * M) / 10000) {
      const int32_t w = (800000 - 3300 * M) / 10000;
      mManualTiltRate = Utils_Rand(w) - w / 2;
    } else {
      mManualTiltRate += Utils_Rand(4) - 2;
    }
  }
  if (mManualTilt > 4000 || mManualTilt < -4000) {
    // Tipping too far the way the manual leans is a fall. Tipping the other way puts the wheels
    // down and ends it.
    const bool fall = (mInManual == 1 && mManualTilt > 0) || (mInManual == 2 && mManualTilt < 0);
    if (fall) {
      mManualTilt = 0;
      const int32_t b = mLandBailType != 0 ? mLandBailType : (mInManual == 1 ? 6 : 0);
      Bail(b, 0);
    } else {
      mManualTilt = 0;
      EndManual();
      if (mDropScript) {
        StartTrickScript(mDropScript);
        mDropScript = 0;
      } else {
        PlayAnim(5);
      }
    }
  }
}

void CVesk::EndManual() {
  // The test lets callers end a manual without knowing whether one is running. LandCombo then runs
  // only if there was one.
  if (!mInManual) return;
  mGroundTrickScript = 0;
  for (ButtonRingEntry& e : mButtonRing) e.mCode = 0;
  mInManual = 0;
  LandCombo();
}

// ---- steering, jumps and drops ----

void CVesk::Ollie() {
  if (mBailing) return;
  // Landing bookkeeping: back on the ground after a jump or a drop.
  const bool ground = mPhysicsState == PHYS_GROUND || mPhysicsState == PHYS_STOPPED;
  // This runs before the frame's state step, so the previous state still tells whether he came
  // from the air.
  if (mAirborne && mPrevPhysicsState != PHYS_GROUND && ground) {
    if (!mInManual) mScriptRunning = 0;
    mAirborne = mVertLipAtTakeOff = 0;
    Physics_PlayTerrainSound2(this, mTerrain);
    Vibrate(2, 1, 255);
    if (!mInManual) {
      if (mCrouching) PlayAnimEx(25, 3, -1, -1);
      else PlayAnimEx(5, 0, -1, -1);
      BailIfTrickUnfinished();
    }
    // A landing that bailed has dropped its combo: nothing to bank.
    if (!mBailing) {
      // One boost frame per 100 points, at most 20: a combo of 1500 gives 15. It is read before
      // LandCombo is called.
      int32_t boost = Panel_GetComboScore(&mPanel) / 100;
      if (boost > 20) boost = 20;
      mBoostFrames += boost;
      if (!mInManual) {
        LandCombo();
        mDust.Start(mTerrain, 0);
      }
    }
    mTrickInProgress = 0;
  }
  // The crouch.
  if (!mCrouching) {
    if (mAnim == 8) {
      if (mAnimHold <= 0 && mFrame == 0 && mAnimDir <= 0) PlayAnimEx(0, 0, -1, -1);
      else if (mAnimHold > 0) PlayAnimEx(8, 19, 0, -1);
    }
  } else if (mAnim == 0) {
    PlayAnimEx(8, 0, 26, 19);
  }
  // Follow-up animations.
  if (mAnimDone) {
    const auto crouchLoop = [&]() { PlayAnimEx(8, 19, 26, 19); };
    const auto ride = [&]() { PlayAnimEx(0, 0, -1, -1); };
    switch (mAnim) {
      case 0:
      case 5:
      case 25:
        if (mCrouching) crouchLoop();
        else ride();
        break;
      case 4:
      case 175:
        if (!mCrouching) PlayAnimEx(14, 0, -1, -1);
        break;
      case 8:
        if (mFrame == 0) ride();
        else crouchLoop();
        break;
      case 14: PlayAnimEx(14, 0, -1, -1); break;
      case 34: case 48: case 123: case 124: case 125: case 126: case 147: case 148: case 149: case 151:
      case 152: case 168: case 181:
        if (mCrouching) crouchLoop();
        else PlayAnimEx(8, 19, 0, -1);
        break;
      case 130:
        mStepOff = 0;
        if (mCrouching) PlayAnimEx(8, 0, 26, 19);
        else ride();
        break;
      case 162:
      case 163:
        // Ending on a frame other than 0 means that the pose was played forwards and is held.
        // Frame 0 means that it was unwound.
        mNolliePose = mFrame != 0 ? 250 : 0;
        if (mCrouching) crouchLoop();
        else ride();
        break;
      default:
        if ((mPhysicsState == PHYS_AIR || mPhysicsState == PHYS_VERT) && !mScriptRunning && !mBailing)
          PlayAnimEx(14, 0, -1, -1);
        break;
    }
  }
  // The jump button: the charge and the crouch; its release takes off.
  const int32_t limit = ChargeLimit();
  if (Held(this, PAD_CROSS)) {
    // The charge grows by one a frame up to the limit. In kid mode it is full at once.
    mOllieCharge += 1;
    if (mOllieCharge > limit || KidModeFlag()) mOllieCharge = limit;
    const bool ground = mPhysicsState == PHYS_GROUND || mPhysicsState == PHYS_STOPPED;
    if (ground && !mJumpLocked) {
      mOllieRequested = 1;
      if (!mCrouching && mTurnRate < 0xA000 && mTurnRate > -0xA000) {
        mTurnRate = 0;
        if (!mInManual) PlayAnimEx(8, 0, 26, 19);
      }
    } else if ((mPhysicsState == PHYS_RAIL || mPhysicsState == PHYS_WALLRIDE) && !mJumpLocked) {
      mOllieRequested = 1;
    }
    if (!mJumpLocked) mCrouching = 1;
  } else {
    // This is reached on each frame with the button up outside a bail, not just on the one of its
    // release.
    TakeOff();
  }
}

void CVesk::ResetUpright() {
  mUp = {0, -4096, 0};
  mSide = Phys_Cross(mForward, mUp);
  Phys_Normalise(mSide);
  // Forward stays as it is and up is bent to suit it. StraightenUp does the opposite and bends
  // forward.
  mUp = Phys_Cross(mSide, mForward);
  LoadMatrix();
}

void CVesk::IntegrateRotation() {
  TrackGrindButton();
  StepAxisRotation();
  // A spin that is stepped by its own counter takes the whole frame, so neither steering nor the
  // turn animation runs.
  if (StepSpinSteps()) return;
  mTurning = 0;
  const bool ground = mPhysicsState == PHYS_GROUND || mPhysicsState == PHYS_STOPPED;
  bool left, right;
  int32_t step, limit;
  bool anyInput = true;
  if (ground) {
    left = Held(this, PAD_LEFT);
    right = Held(this, PAD_RIGHT);
    // The ground step counts in the turn rate's 20.12 units a frame.
    step = (mDeckTurning == 0 ? 60 : (mDeckTurning == 1 ? 120 : 180)) * FrameStep;
    limit = 0x2D000;
    if (mAnalogY > 30 || Held(this, PAD_DOWN)) {
      mBrakeTurn = 1;
      step *= 2;
      limit = 0x5A000;
      const int32_t s = Phys_Speed(mVel) >> 12;
      if (s >= 1) mAccel = Sub(mAccel, CVector{mVel.x / s, mVel.y / s, mVel.z / s});
    } else {
      mBrakeTurn = 0;
    }
    if (!left && !right) mSlideSoundPlayed = 0;
    mLastNoSteerFrame = 0;
  } else {
    const bool fast = !CamNoLagFlag && (Held(this, PAD_L1) || Held(this, PAD_R1));
    step = Phys_Step(fast ? 0x64000 : 0xA000);
    limit = 0xA0000;
    const bool dirHeld = Held(this, PAD_LEFT) || Held(this, PAD_RIGHT);
    if (!dirHeld && !fast) mLastNoSteerFrame = Clock();
    // In the air a direction has to be held for 8 ticks before it turns him, so a short tap for a
    // trick does not. The shoulder buttons act at once, and so does a direction carried over from
    // the ground, where the stamp is zero.
    const bool late = mLastNoSteerFrame <= 0 || Clock() - mLastNoSteerFrame >= 8;
    left = (Held(this, PAD_LEFT) && late) || (!CamNoLagFlag && Held(this, PAD_L1));
    right = (Held(this, PAD_RIGHT) && late) || (!CamNoLagFlag && Held(this, PAD_R1));
    if (CamNoLagFlag) mSpinLocked = 0;
    if (mSpinLocked) left = right = false;
    anyInput = left || right;
    if (!anyInput && (mAnalogX < 20 && mAnalogX > -20)) mTurnRate = 0;
    mBrakeTurn = 0;
  }
  const int32_t x = mAnalogX;
  if (left) {
    mTurnRate -= step;
    if (mTurnRate < -limit) mTurnRate = -limit;
    mTurning = 1;
  } else if (right) {
    mTurnRate += step;
    if (mTurnRate > limit) mTurnRate = limit;
    mTurning = 1;
  } else if (x > 25 || x < -25) {
    int32_t target = int32_t(int64_t(limit) * x / 128);
    if (target > limit) target = limit;
    if (target < -limit) target = -limit;
    const int32_t half = (limit >> 12) / 2;
    if (mTurnRate < target) {
      // The step grows with the distance to the target. At limit 0x2D000 a stick of 64 asks for
      // 0x16800. From rest the gap is 22 and half is 22, so the first step is doubled.
      mTurnRate += step + (half ? step * ((target - mTurnRate) >> 12) / half : 0);
      if (mTurnRate > target) mTurnRate = target;
    } else if (mTurnRate > target) {
      mTurnRate -= step + (half ? step * ((mTurnRate - target) >> 12) / half : 0);
      if (mTurnRate < target) mTurnRate = target;
    }
    mTurning = 1;
  } else {
    // Without input the rate loses a quarter a frame, or half in a brake turn. Small remainders
    // become zero because the integer division would otherwise leave them standing.
    mTurnRate -= mBrakeTurn ? mTurnRate / 2 : mTurnRate / 4;
    if (mTurnRate >= -0x800 && mTurnRate < 0x800) mTurnRate = 0;
  }
  mAppliedTurn = mTurnRate;
  UpdateTurnAnim();
  StepFlipInput();
}

void CVesk::RotateAboutUp(int32_t angle, int32_t carryVelocity, int32_t velocityOffset) {
  if (angle == 0 || mBailing) return;
  Matrix_RotateY(angle & 0xFFF, mMatrix.m);
  SaveMatrix();
  if (!carryVelocity) return;
  const int32_t before = Phys_Speed(mVel) >> 8;
  int16_t t[3][3];
  // The transpose of a rotation is its inverse, so the velocity is taken into the skater's old
  // frame, turned there about his own up axis and brought back. Rounding in the 4.12 matrices
  // changes its length, so the old speed is restored afterwards.
  Matrix_Transpose(mPrevMatrix.m, t);
  int32_t body[3], turned[3], world[3];
  Phys_MatrixApply(t, &mVel.x, body);
  int16_t r[3][3];
  Matrix_Identity(r);
  Matrix_RotateY((angle - velocityOffset) & 0xFFF, r);
  Phys_MatrixApply(r, body, turned);
  Phys_MatrixApply(mPrevMatrix.m, turned, world);
  CVector v{world[0], world[1], world[2]};
  const int32_t after = Phys_Speed(v) >> 8;
  if (after != 0) v = {int32_t(int64_t(v.x) * before / after), int32_t(int64_t(v.y) * before / after),
                       int32_t(int64_t(v.z) * before / after)};
  mVel = v;
}

void CVesk::UpdateTurnAnim() {
  if (mAppliedTurn == 0) {
    if (mAnim == 6 || mAnim == 7) PlayAnimEx(0, 0, -1, -1);
    else if (mAnim == 9 || mAnim == 10) PlayAnimEx(8, 19, 26, 19);
    return;
  }
  const int32_t a = mAnim;
  if (!(a == 0 || a == 6 || a == 7 || a == 8 || a == 9 || a == 10)) return;
  // These limits must match those of the ground steering in IntegrateRotation, since the frame
  // shown is the rate as a share of the limit.
  const int32_t limit = (mAnalogY > 30 || Held(this, PAD_DOWN)) ? 0x5A000 : 0x2D000;
  const bool mirrored = (mMirrorFlags & VESK_MIRRORED) != 0;
  const bool leftTurn = mirrored ? mAppliedTurn > 0 : mAppliedTurn < 0;
  const int64_t rate = mAppliedTurn < 0 ? -int64_t(mAppliedTurn) : mAppliedTurn;
  if (!mCrouching) {
    const int32_t anim = leftTurn ? 6 : 7;
    int32_t target = int32_t(rate * 22 / limit);
    if (target > 22) target = 22;
    int32_t f = a == anim ? mFrame : 0;
    const int32_t gap = target - f;
    const int32_t dist = gap < 0 ? -gap : gap;
    // The frame closes in on its target by 5, 3 or 1 depending on the gap: from 0 to 22 it shows
    // 5, 10, 13, 16, 19, 20, 21, 22.
    const int32_t by = dist > 12 ? 5 : (dist > 3 ? 3 : 1);
    if (gap > 0) f += by < gap ? by : gap;
    else if (gap < 0) f -= by < -gap ? by : -gap;
    PlayAnimEx(anim, f, f, -1);
  } else {
    const int32_t anim = leftTurn ? 9 : 10;
    const int32_t top = leftTurn ? 15 : 12;
    int32_t target = int32_t(rate * top / limit);
    if (target > top) target = top;
    int32_t f;
    if (a == anim) {
      f = mFrame;
      const int32_t gap = target - f;
      const int32_t dist = gap < 0 ? -gap : gap;
      const int32_t by = dist > 12 ? 5 : (dist > 3 ? 3 : 1);
      if (gap > 0) f += by < gap ? by : gap;
      else if (gap < 0) f -= by < -gap ? by : -gap;
    } else if ((anim == 9 && a == 6) || (anim == 10 && a == 7)) {
      // Crouching in the middle of a turn to the same side goes straight to the matching frame and
      // not through the upright pose.
      f = target;
    } else {
      f = 0;
    }
    PlayAnimEx(anim, f, f, -1);
    if (f == top) PlaySlideSound();
  }
}

void CVesk::PlaySlideSound() {
  const bool moving = (mVel.x >> 12) >= 2 || (mVel.x >> 12) <= -2 || (mVel.z >> 12) >= 2 || (mVel.z >> 12) <= -2;
  // One sound per turn: the flag is cleared in the ground steering once left and right are both
  // up.
  if (!moving || mSlideSoundPlayed) return;
  SFX_Play(232, 0x2000, 0);
  mSlideSoundPlayed = 1;
}

void CVesk::LimitSpeed() {
  const int32_t S = GetStat(STAT_SPEED);
  int32_t v = Phys_Speed(mVel);
  // The hard cap scales the velocity down at once: a stat of 60 gives 560 * 0x2D000 / 280, 90
  // units. Between top speed and the cap he loses about 2.4 percent a step.
  const int32_t cap = (S + 500) * 0x2D000 / 280;
  if (v > cap && (v >> 12) != 0) {
    const int32_t c = cap >> 12, w = v >> 12;
    mVel = {int32_t(int64_t(mVel.x) * c / w), int32_t(int64_t(mVel.y) * c / w), int32_t(int64_t(mVel.z) * c / w)};
    v = Phys_Speed(mVel);
  }
  if (v > Physics_TopSpeed(S)) {
    mVel.x -= Phys_Step((mVel.x * 100) >> 12);
    mVel.y -= Phys_Step((mVel.y * 100) >> 12);
    mVel.z -= Phys_Step((mVel.z * 100) >> 12);
  }
  if (!Physics_Autokick(this)) {
    // Without autokick he rolls to a halt: a thirty-second a frame under 16 units, and a further
    // quarter under 2. Remainders below 16 are zeroed, since dividing small integers would leave
    // them creeping.
    if (v < 0x10000) {
      mVel.x -= mVel.x / 32;
      mVel.y -= mVel.y / 32;
      mVel.z -= mVel.z / 32;
    }
    if (v < 0x2000) {
      for (int32_t* c : {&mVel.x, &mVel.y, &mVel.z}) {
        *c -= *c / 4;
        if (*c < 16 && *c > -16) *c = 0;
      }
    }
  }
}

void CVesk::CollidePlayers() {
  if (PlayerSkaters[1] == nullptr) return;
  ZV_ASSERT(mOtherSkater != nullptr, "No other player to collide with");
  CVesk* o = mOtherSkater;
  if (o == nullptr || mBailing || o->mBailing) return;
  if (Utils_Distance(mPos, o->mPos) >= 60) return;
  CVector n = Sub(o->mPos, mPrevPos);
  Phys_Normalise(n);
  const int32_t a = Phys_Dot(mVel, n), b = Phys_Dot(o->mVel, n);
  // Both speeds are measured along the line to the other skater. If both are positive, this one
  // ran into him from behind and the other falls. If they meet head on, the slower falls, and on a
  // tie the other one. If both are below 1, this skater was caught from behind. Otherwise they are
  // moving apart.
  if (a >= 1 && b >= 1) o->Bail(0, 0);
  else if (a >= 1) {
    if (Phys_Speed(mVel) < Phys_Speed(o->mVel)) Bail(0, 0);
    else o->Bail(0, 0);
  } else if (b < 1) {
    Bail(0, 0);
  }
}

void CVesk::RollOffEdge() {
  if (mPhysicsState == PHYS_VERT) {
    SetPhysicsState(PHYS_AIR);
    return;
  }
  SetPhysicsState(PHYS_AIR);
  ResetTrickState();
  mSpinAngle = mHalfTurns = mTrickInProgress = mStepOff = 0;
  mAirborne = 1;
  if (!mBailing) {
    // mInManual is read here and cleared at the end, so that a manual rolling off an edge can go
    // on into its drop script.
    if (mInManual && mDropScript) {
      StartTrickScript(mDropScript);
      mDropScript = 0;
    } else {
      mScriptRunning = 0;
      if (mCrouching) PlayAnimEx(26, 0, -1, -1);
      else PlayAnimEx(27, 0, -1, -1);
    }
  }
  mInManual = 0;
}

// ---- air, landing and bails ----

void CVesk::AlignToSurface() {
  // Up moves a quarter of the way to the ground normal on each call while mGroundTime is under
  // 0x18000, 24 ticks. At exactly that value the normal is taken whole, and beyond it the axes are
  // left alone. Setting mGroundTime to zero restarts the blend.
  if (mGroundTime > 0x18000) return;
  CVector target = Phys_Long(mGroundNormal);
  if (mGroundTime != 0x18000) {
    target = {mSmoothedNormal.x + ((target.x - mSmoothedNormal.x) >> 2),
              mSmoothedNormal.y + ((target.y - mSmoothedNormal.y) >> 2),
              mSmoothedNormal.z + ((target.z - mSmoothedNormal.z) >> 2)};
    Phys_Normalise(target);
  }
  mForward = {mMatrix.m[0][2], mMatrix.m[1][2], mMatrix.m[2][2]};
  mSide = Phys_Cross(mForward, target);
  Phys_Normalise(mSide);
  mForward = Phys_Cross(target, mSide);
  mUp = target;
  mSmoothedNormal = target;
  LoadMatrix();
}

void CVesk::ResolvePendingFlips() {
  // Call this before starting a new animation: the test needs the old animation and frame, which
  // the new one replaces.
  if (mAnim == 130 && mFrame > 15) {
    mStepOff = 0;
    mMirrorFlags ^= VESK_MIRRORED;
  }
  if (mPendingMirror) {
    mPendingMirror = 0;
    mPendingFlipMark = 0;
    mMirrorFlags ^= VESK_MIRRORED;
  }
  if (mPendingTurnAround) {
    // Negating side and forward together is a half turn about up. Negating just one would mirror
    // the axes.
    mSide = {-mSide.x, -mSide.y, -mSide.z};
    mForward = {-mForward.x, -mForward.y, -mForward.z};
    LoadMatrix();
    mPendingTurnAround = 0;
    mPendingFlipMark = 0;
  }
}

// Without a trick table there is no bail script to end the bail: the combo
// drops and the skater rides on.
void CVesk::Bail(int32_t type, int32_t nextType) {
  mBailType = nextType;
  mGrindTrickScript = mGroundTrickScript = mDropScript = 0;
  mLandBailType = 0;
  mScriptRunning = 0;
  mScriptHold = 0;
  mFlipAngle = 0;
  mAirTrickCount = 0;
  mRegrabRail = mOnRail = 0;
  mTakeOffScript = 0;
  mStepOff = 0;
  mInManual = 0;
  mBailCount += 1;
  mGravityPercent = 100;
  DropCombo();
  if (GTricks.mImage == nullptr) return;
  mBailing = 1;
  mOllieRequested = mOllieCharge = 0;
  StopSpin();
  mTrickInProgress = 0;
  mGrindFound = 0;
  SetPhysicsState(PHYS_AIR);
  // Below 45 units of speed, bail 0 is replaced by bail 1.
  if (type == 0 && Phys_Speed(mVel) < 0x2d000) type = 1;
  StartTrickScript(GTricks_ScriptAddress(GTricks_BailScript(type)));
  TrickScript_Run(this);
  mTrickInProgress = 0;
}

