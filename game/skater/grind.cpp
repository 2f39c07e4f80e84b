// Grinds: whether a proposed rail is taken, the grind trick that starts on
// it, the ride along the rail with its balance, falling off, and the looped
// sounds of the skater's states.
#include <cstdlib>
#include <cstring>

#include "game/engine/collide.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/skater/cheats.h"
#include "game/skater/goals.h"
#include "game/skater/roster.h"
#include "game/skater/skaterdata.h"
#include "game/skater/physics.h"
#include "game/skater/physmath.h"
#include "game/skater/tricktable.h"
#include "game/skater/trickscript.h"
#include "game/engine/spool.h"
#include "game/world/main.h"
#include "game/world/rail.h"
#include "game/world/trickob.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"

namespace {

// Volume passed for the grind, wall, roll and gap sounds in this file; the wind loop works out its
// own.
constexpr int32_t GRIND_VOLUME = 0x2000;
// Thirteen pad directions times sixteen entry combinations, the range of the index that StartGrind
// builds.
constexpr int32_t GRIND_TRICKS = 208;
constexpr int32_t RAISE = 0x19000;  // 25 units

int32_t Clock() { return FrameStepWhole; }
// A skater without a pad holds nothing, so callers need no null test of their own.
bool Held(const CVesk* s, int32_t b) { return s->mPad != nullptr && s->mPad->buttons[b].held != 0; }
CVector Add(const CVector& a, const CVector& b) { return CVector{a.x + b.x, a.y + b.y, a.z + b.z}; }
CVector Sub(const CVector& a, const CVector& b) { return CVector{a.x - b.x, a.y - b.y, a.z - b.z}; }
// A 4.12 direction times a 20.12 length: a 20.12 vector.
CVector Scale(const CVector& dir, int32_t len) {
  // The product goes through 64 bits because a direction near 4096 times a long length overflows
  // 32.
  return CVector{int32_t(int64_t(dir.x) * len / 4096), int32_t(int64_t(dir.y) * len / 4096),
                 int32_t(int64_t(dir.z) * len / 4096)};
}
// Y grows downwards, so subtracting lifts the point. Rail nodes lie on the rail itself, while mPos
// rides above them.
CVector Raised(const CVector& p) { return CVector{p.x, p.y - RAISE, p.z}; }

// The line is cleared first so that hitItem stays null unless this test sets it. On a hit the
// caller reads the normal and point out of l.
bool TestLine(CollisionLine& l, const CVector& a, const CVector& b) {
  std::memset(&l, 0, sizeof l);
  l.start = a;
  l.end = b;
  M3dColij_SetupLine(&l);
  M3dZone_Collide(&l, 1);
  return l.hitItem != nullptr;
}

// The horizontal unit direction from a to b.
CVector Flat(const CVector& a, const CVector& b) {
  // The shift by 4 shrinks world differences before they are normalised and leaves their ratio
  // alone. Height is dropped, so a change of slope alone is no corner.
  CVector d{(b.x - a.x) >> 4, 0, (b.z - a.z) >> 4};
  Phys_Normalise(d);
  return d;
}

// A bend sharper than about 50 degrees between two segments.
bool SharpCorner(const CVector& p, const CVector& a, const CVector& b) {
  // 2633 / 4096 is about 0.643, the cosine of 50 degrees. Segments in one line give about 4096 and
  // pass; a right angle gives about 0 and counts as sharp.
  return Phys_Dot(Flat(p, a), Flat(a, b)) < 2633;
}

int32_t Component(const CVector& v, int32_t k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// A trick of the air still running when the skater meets the rail.
bool TrickUnfinished(const CVesk* s) {
  // A flip within 300 of a full 4096 turn, about 26 degrees, counts as done. Turning forwards, an
  // angle of 3800 passes and 3700 does not; turning backwards the angle must have come down to
  // 300.
  if (s->mFlipTurns != 0 && !(s->mFlipRate <= 0 ? (s->mFlipAngle & 0xFFF) <= 300 : (s->mFlipAngle & 0xFFF) >= 3796))
    return true;
  return s->mTrickInProgress && !s->mScriptEnded;
}

// Counts the animation frames still to play, in whichever direction it runs. With 4 grace frames,
// frame 27 of an animation ending at 30 has 3 left and is let through. Zero grace frames means no
// grace.
bool WithinGrace(const CVesk* s) {
  if (s->mGrindGraceFrames == 0) return false;
  const int32_t left = s->mAnimDir < 0 ? s->mFrame - s->mAnimEnd : s->mAnimEnd - s->mFrame;
  return left <= s->mGrindGraceFrames;
}

}  // namespace

// Decides whether the rail proposed by Rail_FindGrind is taken. Each refusal clears mGrindFound,
// so an old proposal is not picked up later; an accepted one goes on to StartGrind, which places
// the skater.
void CVesk::TryGrind() {
  Rail_FindGrind(this);
  const bool grind = Held(this, PAD_TRIANGLE);
  // Letting go of the grind button while on the rail unlocks the jump.
  if (!grind && mOnRail) mJumpLocked = 0;
  if (mRegrabDelay != 0) mRegrabDelay -= 1;
  // TakeOff sets this to 5 when jumping off a rail, so the next five calls refuse every rail and
  // the skater gets clear of the one just left.
  if (mDontStickTimer > 0) {
    mDontStickTimer -= 1;
    mOnRail = mGrindFound = 0;
    return;
  }
  // Positive mVel.y is downwards: in the vert state a rail is taken on the way up, not on the way
  // down.
  if (!grind || mBailing || (mPhysicsState == PHYS_VERT && mVel.y > 0) || mGrindLock || mOnRail) {
    mGrindFound = 0;
    return;
  }
  if (!mGrindFound) return;
  mDontStickTimer = 0;
  if (mPhysicsState == PHYS_GROUND) mHalfTurns = mSpinAngle = 0;
  // Meeting the rail in the middle of a trick is a bail unless the animation is within its grace
  // frames. The bail type is used once and then cleared.
  if (TrickUnfinished(this) && !WithinGrace(this)) {
    Bail(mGrindBailType, 0);
    mGrindBailType = 0;
    mTrickBailCount += 1;
    return;
  }
  if (mTrickInProgress) mTrickAdded = 1;
  // True when rising along a steep surface with the body tilted to match. mForward points against
  // the travel, so a positive y means heading upwards. The side axis must also lie within 30
  // degrees of level (2048 / 4096).
  const int32_t vert = mVel.y < 0 && std::abs(mUp.y) < 3000 && mForward.y > 2048 && std::abs(mGroundNormal.y) < 1500 &&
                       std::abs(mSide.y) < 2048;
  DetectButtonTrick();
  if (mTricksAllowed) StartGrind(vert);
  else mGrindFound = 0;
}

void CVesk::StartGrindTrick(int32_t n) {
  Debug_AssertReport(n >= 0 && n < GRIND_TRICKS ? 1 : 0, "Invalid grind Trick %d\n", n);
  // The report above does not stop the call, so this test keeps a bad index out of the script
  // table.
  if (n < 0 || n >= GRIND_TRICKS) return;
  StartTrickScript(GTricks_ScriptAddress(GTricks_GrindScript(n)));
}

// Places the skater on the rail, works out the entry words, picks and starts the trick script,
// then redirects the speed along the rail. mGrindDir is reversed on entry and reversed back at the
// end, so an early return in between would leave it pointing the wrong way.
void CVesk::StartGrind(int32_t vert) {
  // Pointing the way the skater travels while the grind starts.
  mGrindDir = CVector{-mGrindDir.x, -mGrindDir.y, -mGrindDir.z};
  PlayAnim(14);
  // A vertical entry drops turns and mirroring still pending from the air, along with a stored
  // jump request that would otherwise throw the skater straight off.
  if (vert) {
    mPendingMirror = mPendingTurnAround = 0;
    for (int i = 0; i < 3; i++) mAxisRate[i] = mAxisLeft[i] = mAxisDone[i] = 0;
    mOllieRequested = 0;
  }
  // Steering stays dead until left and right have both been let go once, so a direction held for
  // the approach does not tip the balance at once.
  mGrindInputReleased = 0;
  // A lip trick's script plants the skater where the rail was met.
  mLipPos = mGrindPoint;
  mPos = Raised(mGrindPoint);
  mGrindFound = 0;
  mOnRail = 1;
  // DoPhysicsOnRail compares mGrindStartPos with mOldPos to recognise the first frame of the ride.
  mGrindStartPos = mGrindPointsPos = mPos;
  // 0x28000 is 40 whole units of grind time. From 30, taking the same rail again gives 70 and a
  // harder balance; another rail brings it down to 0 and clears the balance rate.
  if (mGrindRail == mLastGrindRail) {
    mGrindTime += 0x28000;
  } else {
    mGrindTime = mGrindTime > 0x28000 ? mGrindTime - 0x28000 : 0;
    mLastGrindRail = mGrindRail;
    mGrindBalanceRate = 0;
  }
  const int32_t r = GetStat(STAT_RAIL_BAL);
  // Carries part of the old rate over to the same rail; on a new rail it is already 0. For a rate
  // of 1000 at time 40, a balance stat of 0 keeps 428 and a stat of 100 keeps 133.
  mGrindBalanceRate = ((((r * -1800 + 300000) / 10000) * mGrindBalanceRate / 100) * ((mGrindTime >> 12) + 60)) /
                      ((r * 2000 + 700000) / 10000);
  mTrickInProgress = 1;
  mGrindCount += 1;
  mGrindStatCounts[0] += 1;
  mGrindStatCounts[1] += 1;
  // Entry words.
  const int32_t side = Phys_Dot(mGrindDir, mSide);
  // 2867 / 4096 is about 0.7: the word is 1 when the side axis is more than about 45 degrees off
  // the rail, so the body lies roughly along it. The next word then gives the sense along the
  // rail, or of the side axis when the body lies across.
  mGrindEntry[0] = std::abs(side) < 2867 ? 1 : 0;
  mGrindEntry[1] = mGrindEntry[0] ? (Phys_Dot(mGrindDir, mForward) > 0 ? 1 : 0) : (side < 0 ? 1 : 0);
  // The approach words are worked out for a new rail only; taking the same rail again keeps those
  // of the first entry. perp is the approach turned a quarter in the horizontal plane, and its
  // sign against the rail direction tells the side the skater came from.
  if (mGrindRail != mRegrabRail) {
    const CVector approach = Sub(mGrindPoint, mStepStartPos);
    CVector perp{-(approach.z >> 4), 0, approach.x >> 4};
    Phys_Normalise(perp);
    mGrindEntry[2] = Phys_Dot(mGrindDir, perp) >= 1 ? 1 : 0;
    mGrindEntry[4] = (mMirrorFlags & VESK_MIRRORED) ? 1 : 0;
    mGrindEntry[3] = mGrindEntry[2] != mGrindEntry[4] ? 1 : 0;
  }
  mGrindEntry[5] = mGrindLedge;
  mGrindEntry[6] = mGrindDirSign;
  mGrindEntry[7] = mGrindDirSign == 1 ? mGrindEntry[2] : mGrindDirSign == -1 ? 1 : 0;
  mRegrabRail = mGrindRail;
  const int32_t d = GetPadDirection();
  mGrindSoundAlt = 0;
  mGrindFacing = 1;
  // A requested trick wins over the table if it is less than 30 ticks old: 29 still counts, 30
  // does not. A lip trick also needs a vertical entry.
  if (mGrindTrickScript != 0 && Clock() - int32_t(mGrindRequestFrame) < 30 && (vert || !mGrindTrickLip)) {
    mTrickPressFrame = mGrindRequestFrame;
    mTrickButton = 12;
    StartTrickScript(mGrindTrickScript);
    mGrindTrickScript = 0;
  } else {
    int32_t w1 = mGrindEntry[1], w4 = mGrindEntry[4];
    // A pending flip mark means the stored words describe the stance before the turn, so the
    // facing and mirror bits are inverted for the lookup.
    if (mPendingFlipMark) {
      w1 ^= 1;
      w4 ^= 1;
    }
    // Four entry bits plus 16 per pad direction. Direction 3 with words 2, 0 and 4 set and word 1
    // clear gives 1 + 48 + 2 + 0 + 8 = 59. The direction must not exceed 12 or the index leaves
    // the table.
    StartGrindTrick(mGrindEntry[2] + 16 * d + 2 * mGrindEntry[0] + 4 * w1 + 8 * w4);
  }
  // Run at once, before the tests below, so that what the script changes in mOnRail or
  // mGrindSoundAlt already counts for this entry.
  TrickScript_Run(this);
  if (mOnRail) {
    int32_t sound = -1;
    switch (mGrindTerrain) {
      case 0: sound = 5; break;
      case 1: sound = mGrindSoundAlt ? 213 : 214; break;
      case 2: sound = 200; break;
      case 3: sound = mGrindSoundAlt ? 215 : 214; break;
      default: Debug_AssertReport(0, "Unknown rail type in StartGrind"); break;
    }
    if (sound >= 0) SFX_Play(sound, GRIND_VOLUME, 0);
    SetPhysicsState(PHYS_RAIL);
    const CVector dir = mGrindDir;
    // Only the part of the speed along the rail survives; a square approach would leave almost
    // nothing, which the push makes up for.
    mVel = Scale(dir, Phys_Dot(dir, mVel));
    // The push is 5 units at a speed stat of 0 and 10 units at 100.
    const int32_t push = ((GetStat(STAT_SPEED) * 5000 + 500000) / 10000) * 4096 / 10;
    mVel = Add(mVel, Scale(dir, push));
  }
  // Back to the stored sense, against the travel, which is also how DoPhysicsOnRail writes it and
  // how TakeOff uses it for mForward.
  mGrindDir = CVector{-mGrindDir.x, -mGrindDir.y, -mGrindDir.z};
}

// One step of the ride: move along the segments, turn the body to the rail, update the balance,
// then test for falling and for a wall ahead. A path that leaves the rail or bails returns at
// once, so the later stages run only for a skater still riding.
void CVesk::DoPhysicsOnRail() {
  mGrindClock = Clock();
  mManualTilt = 0;
  Vibrate(2, 0, 1);
  if (mGrindSoundAlt) EmitGrindSparks();
  mAccel = CVector{};
  // The cheats multiply in turn: 12 and 14 together make 13000 into 19500 and then 9750. Low
  // gravity leaves a quarter.
  int32_t g = 13000;
  if (Career_GetCheat(12)) g = g * 150 / 100;
  if (Career_GetCheat(14)) g = g * 50 / 100;
  if (CheatLowGravity) g = g * 50 / 200;
  TickGrindPoints();

  bool junction = false;
  CVector u{};
  int32_t s = 0;
  // Each pass tries the segment that starts at mGrindNode. If the step would run past an end, the
  // skater is set on that node and the neighbouring segment is tried. Five passes are the limit,
  // so a run of tiny segments ends in leaving the rail, not in an endless loop.
  for (int pass = 0;; pass++) {
    if (pass == 5) {
      LeaveRail();
      return;
    }
    RailTrickOb(mGrindNode);
    Debug_AssertReport(mGrindNode != 0 ? 1 : 0, "Null mCurrentRailSegemnt\n");
    const int32_t b = mGrindNode != 0 ? Rail_GetNextNode(mGrindNode) : 0;
    Debug_AssertReport(b != 0 ? 1 : 0, "No rail segment when one expected\n");
    if (b == 0) {
      LeaveRail();
      return;
    }
    const CVector A = Rail_NodePos(mGrindNode), B = Rail_NodePos(b);
    u = CVector{(B.x - A.x) >> 4, (B.y - A.y) >> 4, (B.z - A.z) >> 4};
    Phys_Normalise(u);
    // Picks the axis with the largest share of the direction. Distances along the rail are found
    // by dividing by that component, and the largest one loses the least precision.
    int32_t k = 0;
    if (std::abs(u.y) > std::abs(Component(u, k))) k = 1;
    if (std::abs(u.z) > std::abs(Component(u, k))) k = 2;
    // Signed speed along the segment: positive runs from A to B, negative back towards A.
    s = Phys_Dot(u, mVel);
    // Gravity and the minimum push belong to the first pass only; otherwise crossing a node would
    // apply them twice in one step.
    if (pass == 0) {
      mAccel.y += g;
      if (s == 0) s = 1000;
      // Keeps slow riders moving. On a level rail 40000 becomes 50000; on a slope 2000 is added
      // towards the lower end, since positive u.y leads down.
      if (std::abs(s) < 60000) {
        if (u.y == 0) s = s * 5 / 4;
        else s += 2000 * (u.y >= 0 ? 1 : -1);
      }
    }
    mAccel = Scale(u, Phys_Dot(u, mAccel));
    mVel = Scale(u, s);
    const int32_t uk = Component(u, k);
    // A segment without length has no direction, and the divisions below would be by zero.
    if (uk == 0) {
      LeaveRail();
      return;
    }
    // A 20.12 difference over a 4.12 component gives whole units, shifted back to 20.12. With
    // 819200 along x and u.x at 4096 the segment is 200 units long.
    const int32_t L = ((Component(B, k) - Component(A, k)) / uk) << 12;
    const int32_t p = ((Component(mPos, k) - Component(A, k)) / uk) << 12;
    const int32_t t = p + s;
    // Past the start: carry on with the segment before, unless the rail ends here or bends too
    // sharply to follow.
    if (t < 0) {
      const int32_t prev = Rail_FindPrevNode(mGrindNode, mGrindRail);
      if (prev == 0 || SharpCorner(Rail_NodePos(prev), A, B)) {
        LeaveRail();
        return;
      }
      mGrindNode = prev;
      mGrindTerrain = Rail_GetNodeTerrain(prev);
      mPos = Raised(A);
      junction = true;
      continue;
    }
    if (t > L) {
      const int32_t next = Rail_GetNextNode(b);
      if (next == 0 || SharpCorner(A, B, Rail_NodePos(next))) {
        LeaveRail();
        return;
      }
      mGrindNode = b;
      mGrindTerrain = Rail_GetNodeTerrain(b);
      mPos = Raised(B);
      // The position has been snapped to a node, so the stretch from mOldPos may span two
      // segments; the wall test is skipped for this step.
      junction = true;
      continue;
    }
    const CVector v{int32_t((int64_t(mVel.x) * FrameStep) >> 8), int32_t((int64_t(mVel.y) * FrameStep) >> 8),
                    int32_t((int64_t(mVel.z) * FrameStep) >> 8)};
    const CVector a{int32_t((int64_t(mAccel.x) * FrameStepSquared) >> 8) / 2,
                    int32_t((int64_t(mAccel.y) * FrameStepSquared) >> 8) / 2,
                    int32_t((int64_t(mAccel.z) * FrameStepSquared) >> 8) / 2};
    // Distance is speed times time plus half the acceleration times time squared. The shifts by 8
    // remove the fraction bits of the frame step.
    mPos = Add(mPos, Add(v, a));
    break;
  }
  mGrindDir = s < 0 ? u : CVector{-u.x, -u.y, -u.z};

  // Facing.
  const CVector facing{mGrindDir.x * mGrindFacing, mGrindDir.y * mGrindFacing, mGrindDir.z * mGrindFacing};
  // On the first frame mForward still has its direction from the approach, so it is laid along the
  // rail without counting as a turn.
  const bool firstFrame = mGrindStartPos.x == mOldPos.x && mGrindStartPos.y == mOldPos.y && mGrindStartPos.z == mOldPos.z;
  CVector ahead = facing;
  // The body keeps the end of the rail it already faces: when the wanted facing is opposite, the
  // sign flips and the mirror and turn-around marks toggle with it.
  if (Phys_Dot(facing, mForward) < 0 && !firstFrame) {
    mPendingMirror ^= 1;
    mPendingTurnAround ^= 1;
    mGrindFacing = -mGrindFacing;
    ahead = CVector{-facing.x, -facing.y, -facing.z};
  }
  mForward = ahead;
  ResetUpright();

  // Balance.
  const int32_t r = GetStat(STAT_RAIL_BAL);
  const int32_t f = (mGrindTime >> 12) + 60;
  const int32_t div = (r * 2000 + 700000) / 10000;
  // The lean feeds itself, faster the longer the grind lasts. At time 40 a lean of 1000 grows by
  // 35 before step scaling with a stat of 0, and by 17 with a stat of 100.
  mGrindBalance += Phys_Step(((mGrindBalance / ((r * 2100 + 400000) / 10000)) * f) / div);
  mGrindBalance += Phys_Step((mGrindBalanceRate * f) / div);
  const int32_t rate = std::abs(mGrindBalanceRate);
  // The drift wanders by a random amount in proportion to its own size.
  mGrindBalanceRate += (Utils_Rand(rate) - rate / 2) / 10;
  if (Career_GetCheat(5)) mGrindBalance = 0;

  // Steering.
  const bool left = Held(this, PAD_LEFT), right = Held(this, PAD_RIGHT);
  if (!left && !right && mAnalogX >= -40 && mAnalogX <= 40) mGrindInputReleased = 1;
  bool steered = false;
  if (mGrindInputReleased) {
    if (left || mAnalogX <= -41) {
      // The facing sign keeps left and right matched to the body after it has turned round on the
      // rail.
      mGrindBalanceRate -= Phys_Step(20 * mGrindFacing);
      steered = true;
    } else if (right || mAnalogX >= 41) {
      mGrindBalanceRate += Phys_Step(20 * mGrindFacing);
      steered = true;
    }
  }
  // An unsteered skater near rest gets a fresh random drift, so the balance does not settle by
  // itself. With a stat of 100 this happens below a rate of 10, with a stat of 0 below 20.
  if (!steered && std::abs(mGrindBalanceRate) < (r * -1000 + 200000) / 10000) {
    const int32_t kk = (r * -3300 + 800000) / 10000;
    mGrindBalanceRate = Utils_Rand(kk) - kk / 2;
  }

  // Falling.
  if (std::abs(mGrindBalance) > 4000) {
    // The sign test picks the side of the ledge with ground to step onto. For mGrindLedge 1 the
    // lean and the speed along the segment must have the same sign, for 2 opposite signs. Other
    // falls go straight to the bail.
    if (mGrindLedge != 0 && ((mGrindBalance ^ Phys_Dot(u, mVel) ^ (mGrindLedge - 2)) < 0)) {
      const int32_t sign = mGrindBalance >= 0 ? -1 : 1;
      const CVector o{mSide.x * 20 * sign, mSide.y * 20 * sign, mSide.z * 20 * sign};
      const int32_t saved = ColFlag22Toggle;
      ColFlag22Toggle = 0;
      CollisionLine l;
      // A line across the rail, 20 units to each side and 40 units up. The second test runs 40
      // units down and reuses l, so the normal and point used for landing are those of the lower
      // hit.
      bool hit = TestLine(l, CVector{mPos.x + o.x, mPos.y + o.y - 0x28000, mPos.z + o.z},
                          CVector{mPos.x - o.x, mPos.y - o.y - 0x28000, mPos.z - o.z});
      if (hit) {
        Debug_Printf("Hit something above the ledge\n");
        hit = TestLine(l, CVector{mPos.x + o.x, mPos.y + o.y + 0x28000, mPos.z + o.z},
                       CVector{mPos.x - o.x, mPos.y - o.y + 0x28000, mPos.z - o.z});
        if (hit) Debug_Printf("Hit something below the ledge\n");
      }
      ColFlag22Toggle = saved;
      // A lower line that hits nothing leaves no floor to step onto: a bail.
      if (hit) {
        Matrix_RotateZ(mGrindBalance >= 0 ? 512 : -512, mMatrix.m);
        SaveMatrix();
        mGroundTime = 0;
        mGroundNormal = l.hitNormal;
        mSmoothedNormal = Phys_Long(l.hitNormal);
        AlignToSurface();
        const int32_t speed = Phys_Speed(mVel);
        // The whole speed is kept but turned along the new travel direction, opposite to mForward,
        // so stepping down costs no speed.
        mVel = Scale(CVector{-mForward.x, -mForward.y, -mForward.z}, speed);
        mPos = Add(l.hitPoint, CVector{mUp.x * 30, mUp.y * 30, mUp.z * 30});
        mDropScript = 0;
        LeaveRail();
        // Set after LeaveRail so that the ground is the state the skater ends up in.
        SetPhysicsState(PHYS_GROUND);
        return;
      }
    }
    Bail(mGrindBailType, 0);
    mGrindBailType = 0;
    mRailBailCount += 1;
    return;
  }

  // The lean shows as a roll of a tenth: at the limit of 4000 that is 400 of 4096, about 35
  // degrees. The mask wraps a negative roll, so -400 becomes 3696.
  Matrix_RotateZ((mGrindBalance / 10) & 0xfff, mMatrix.m);
  SaveMatrix();

  // Wall test.
  const bool moved = !(mPos.x == mOldPos.x && mPos.y == mOldPos.y && mPos.z == mOldPos.z);
  // The first ticks are skipped, as is a step without movement.
  if (mOnRail && (mGrindTime >> 12) > 2 && !junction && moved) {
    const int32_t saved = ColFlag22Toggle;
    ColFlag22Toggle = 1;
    CollisionLine l;
    // mGrindDir points backwards, so subtracting it reaches 120 units ahead of the skater. The
    // line runs 50 units above the rail position to meet walls and not the rail.
    const CVector end = Sub(mPos, CVector{mGrindDir.x * 120, mGrindDir.y * 120, mGrindDir.z * 120});
    const bool hit = TestLine(l, CVector{mOldPos.x, mOldPos.y - 0x32000, mOldPos.z}, CVector{end.x, end.y - 0x32000, end.z});
    ColFlag22Toggle = saved;
    if (hit) {
      Debug_Printf("%d: Hit wall on rail, so leaving it\n", Clock());
      // Back to the position before the step, so the skater leaves the rail on the near side of
      // the wall.
      mPos = mOldPos;
      mWallrideTime = Clock();
      LeaveRail();
    }
  }
}

// The trick-object node a rail node links to (link 0, else link 1); 0 none.
static int32_t LinkedTrickOb(int32_t node) {
  const int32_t count = Rail_GetLinkCount(node);
  for (int32_t i = 0; i < 2 && i < count; i++) {
    const int32_t to = Rail_GetLink(node, i);
    // Link values outside the node table are skipped, since Trig_NodeType is asked about the rest.
    if (to <= 0 || to >= NumNodes) continue;
    const int32_t type = Trig_NodeType(uint32_t(to));
    if (type == NODE_TRICKOB || type == NODE_GOALOB) return to;
  }
  return 0;
}

// The checksum word behind the node's link list.
static uint32_t NodeChecksum(int32_t node) {
  const uint32_t links = Trig_GetLinksPointer(uint32_t(node));
  if (links == 0) return 0;
  // The list is a 2-byte count and 2 bytes per link, and the word behind it starts on a multiple
  // of 4. A list at 100 with 2 links ends at 106, so the word is read at 108.
  const uint32_t at = (links + 2 + 2u * Trig_LinkCount(links) + 3) & ~3u;
  if (at + 4 > Trig_NodeEnd(uint32_t(node))) return 0;
  const uint8_t* w = Trig_Bytes(at, 4);
  // Put together byte by byte, lowest first, so the result does not depend on the byte order of
  // the machine.
  return w ? uint32_t(w[0]) | uint32_t(w[1]) << 8 | uint32_t(w[2]) << 16 | uint32_t(w[3]) << 24 : 0;
}

// Reports the trick object behind a rail. In graffiti mode it walks back node by node until it
// finds one, so riding a later segment still marks the object; in the other modes only the given
// node is looked at.
void CVesk::RailTrickOb(int32_t node) {
  int32_t n = node;
  // A branch merging into a loop away from its start never comes back to
  // it: the walk is bounded by the node count.
  for (int32_t steps = 0; n != 0 && steps < NumNodes; steps++) {
    // Both rail node types make rails, so neither is reported.
    const int32_t type = Trig_NodeType(uint32_t(n));
    Debug_AssertReport(type == NODE_RAIL || type == NODE_RAIL2 ? 1 : 0, "Node %d not Raildef", n);
    if (const int32_t ob = LinkedTrickOb(n)) {
      CItem* item = Spool_FindItemByChecksum(NodeChecksum(ob));
      Debug_AssertReport(item != nullptr ? 1 : 0, "RAIL at node %d HAS INVALID CHECKSUM FOR TRICKOB", n);
      if (item != nullptr) {
        AddTrickItem(item);
        if (GameMode == GAMEMODE_CAREER) TrickOb_Hit(item, this, -1);
      }
      return;
    }
    if (GameMode != GAMEMODE_GRAFFITI) return;
    n = Rail_FindPrevNode(n, mGrindRail);
    // Back at the starting node: the rail is a closed loop without a trick object.
    if (n == node) return;
  }
}

// The row of the gap list with that id; -1 when none.
static int32_t GapRowOfId(uint16_t id) {
  // Without a loaded list there are no rows to search; otherwise the end id closes the list.
  if (TrigGapList == nullptr) return -1;
  for (int32_t row = 0; TrigGapList[row].mId != GAP_ID_END; row++)
    if (TrigGapList[row].mId == id) return row;
  return -1;
}

// The gap id of the first command point of that checksum whose list begins
// with a Gap command; false when none does.
static bool GapIdOfChecksum(uint32_t checksum, uint16_t* id) {
  // The mask picks the chain, which needs a power of two as table size. Different checksums can
  // share a chain, hence the full comparison.
  for (TrigCommandPoint* p = CommandPointHash[checksum & (TRIG_HASH_SIZE - 1)]; p; p = p->hashNext)
    if (p->checksum == checksum && Trig_ListGapId(p->list, id)) return true;
  return false;
}

// Awards the gap tied to the rail being ridden, walking back from the current node. The first
// linked trick object ends the walk even if it yields no gap, so one call gives at most one.
void CVesk::WalkRailNodes() {
  int32_t n = mGrindNode;
  for (int32_t steps = 0; n != 0 && steps < NumNodes; steps++) {
    const int32_t type = Trig_NodeType(uint32_t(n));
    Debug_AssertReport(type == NODE_RAIL || type == NODE_RAIL2 ? 1 : 0, "Node %d not Raildef", n);
    if (const int32_t ob = LinkedTrickOb(n)) {
      uint16_t id = 0;
      if (!GapIdOfChecksum(NodeChecksum(ob), &id)) return;
      const int32_t row = GapRowOfId(id);
      if (row < 0) return;
      AddTrick(Gap_RowName(row), -int32_t(TrigGapList[row].mScore), 0, row);
      mTrickAdded = 1;
      Career_GotGap(row);
      SFX_Play(161, GRIND_VOLUME, 0);
      Trig_SendPulseToLinks(Trig_GetLinksPointer(uint32_t(n)));
      return;
    }
    n = Rail_FindPrevNode(n, mGrindRail);
    if (n == mGrindNode) return;
  }
}

void CVesk::PlayRailExitSound() {
  switch (mGrindTerrain) {
    case 0: SFX_Play(6, GRIND_VOLUME, 0); break;
    // This terrain has no exit sound unless the alternative grind sound was on.
    case 1: if (mGrindSoundAlt) SFX_Play(16, GRIND_VOLUME, 0); break;
    case 2: SFX_Play(198, GRIND_VOLUME, 0); break;
    case 3: SFX_Play(16, GRIND_VOLUME, 0); break;
    default: Debug_AssertReport(0, "Unknown rail type"); break;
  }
}

// Keeps one looped voice for each kind of movement. -1 means silent: a loop starts when its state
// holds and the voice is -1, and stops when the state is left, so repeated calls do not stack
// sounds.
void CVesk::StepRailType() {
  if (mPhysicsState == PHYS_WALLRIDE) {
    if (mWallVoice == -1) mWallVoice = SFX_Play(15, GRIND_VOLUME, 0);
  } else if (mWallVoice != -1) {
    SFX_StopVoice(mWallVoice);
    mWallVoice = -1;
  }
  int32_t& grindVoice = mLoopVoices[0];
  if (mPhysicsState == PHYS_RAIL) {
    // The sound is chosen only when the loop starts, so a terrain change in the middle of a ride
    // keeps the running one.
    if (grindVoice == -1) {
      int32_t sound = -1;
      switch (mGrindTerrain) {
        case 0: sound = mGrindSoundAlt ? 206 : 11; break;
        case 1: sound = mGrindSoundAlt ? 12 : 209; break;
        case 2: sound = mGrindSoundAlt ? 207 : 211; break;
        case 3: sound = mGrindSoundAlt ? 208 : 212; break;
        default: Debug_AssertReport(0, "Unknown rail type"); break;
      }
      if (sound >= 0) grindVoice = SFX_Play(sound, GRIND_VOLUME, 0);
    }
  } else if (grindVoice != -1) {
    SFX_StopVoice(grindVoice);
    grindVoice = -1;
  }

  // The speed scale of both loops grows with the speed stat.
  const int32_t C = int32_t(int64_t(GetStat(STAT_SPEED) + 500) * 0x2d000 / 280);
  int32_t& rollVoice = mLoopVoices[1];
  if (mPhysicsState == PHYS_GROUND || mPhysicsState == PHYS_STOPPED) {
    // Rolling onto another terrain stops the loop, and the block below starts the new one in the
    // same call. A bail stops it without a restart.
    if (rollVoice != -1 && (mTerrain != mRollTerrain || mBailing)) {
      SFX_StopVoice(rollVoice);
      rollVoice = -1;
    }
    if (rollVoice == -1 && !mBailing) {
      // Terrains not listed keep sound 0 at full volume and pitch.
      int32_t sound = 0, volume = 100, pitch = 100;
      switch (mTerrain) {
        case 1: sound = 73; break;
        case 2: sound = 1; break;
        case 3: sound = 33; break;
        case 4: sound = 169; break;
        case 5: sound = 61; volume = 40; pitch = 150; break;
        case 6: sound = 72; break;
        case 8: sound = 57; break;
        case 12: sound = 55; break;
        case 13: sound = 56; break;
        case 14: sound = 105; break;
        case 15: sound = 119; break;
        default: break;
      }
      rollVoice = SFX_Play(sound, GRIND_VOLUME, 0);
      mRollTerrain = mTerrain;
      mRollVolume = volume;
      mRollPitch = pitch;
    }
  } else if (rollVoice != -1) {
    SFX_StopVoice(rollVoice);
    rollVoice = -1;
  }

  if (mPhysicsState == PHYS_AIR || mPhysicsState == PHYS_VERT || mPhysicsState == PHYS_LIP) {
    if (mWindVoice == -1) {
      // A lip stall has hardly any speed of its own, so a fixed value stands in for it.
      const int32_t v = mPhysicsState == PHYS_LIP ? 300000 : Phys_Speed(mVel);
      const int32_t a = int16_t(int64_t(v) * 200 / (C / 16));
      mWindVoice = SFX_Play(7, a * 2 / 3, 0);
      int32_t pitch = int16_t((int64_t(v) << 11) / C);
      pitch = pitch < 400 ? 400 : pitch > 1023 ? 1023 : pitch;
      mVoicePitch = pitch;
      SFX_EmptyStub(mWindVoice, pitch);
      mVoiceVolume = a;
    } else {
      // The wind fades by a 32nd per call from its take-off level. Below 32 the division gives 0
      // and the fade stops.
      mVoiceVolume -= mVoiceVolume / 32;
      SFX_SetVoiceVolumes(mWindVoice, mVoiceVolume, mVoiceVolume);
    }
  } else if (mWindVoice != -1) {
    SFX_StopVoice(mWindVoice);
    mWindVoice = -1;
  }

  if (rollVoice != -1) {
    const int64_t w = Math_SqrtInt(Vector_Dot12(&mVel.x, &mVel.x));
    int32_t pitch = int32_t((w << 17) / C);
    pitch = pitch < 700 ? 700 : pitch > 1023 ? 1023 : pitch;
    // The terrain's percentage comes after the clamp, so terrain 5 at 150 percent runs from 1050
    // to 1534.
    pitch = pitch * mRollPitch / 100;
    SFX_EmptyStub(rollVoice, pitch);
    const int32_t volume = int32_t(w * 0x1fa00 / (C / 16)) * mRollVolume / 100;
    SFX_SetVoiceVolumes(rollVoice, volume, volume);
    mVoicePitch = pitch;
    mVoiceVolume = volume;
  }
}
