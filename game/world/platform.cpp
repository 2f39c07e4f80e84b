/*
 * Runs scripted platforms that move, turn, scale and shatter, and props that a skater can knock
 * over. Script commands mostly leave state behind (a target, scale steps, speeds, flags), which AI
 * turns into acceleration before DoPhysics moves the object. A kickable prop leaves that path:
 * Platform_CheckBounce finds it in the skater's way, Platform_Bounce gives it a velocity and
 * target angles, and Tumble then moves it until it settles and is killed. Positions and velocities
 * are 20.12 fixed point with y growing downward, and a full turn is 4096.
 */
#include "game/world/platform.h"

#include <algorithm>
#include <cstdlib>

#include "game/engine/collide.h"
#include "game/engine/m3d.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/world/main.h"
#include "game/world/shatter.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/fixmath.h"

// 0x8000 is 8 units in 20.12, the same pull that Tumble adds to its own y velocity.
CVector PlatformGravity{0, 0x8000, 0};

namespace {

// The model's box: x max, x min, y max, y min, z max, z min (whole units).
bool ModelBox(const CItem* item, int16_t box[6]) {
  const uint8_t* m = M3d_ItemModel(item);
  if (m == nullptr) return false;
  for (int a = 0; a < 3; a++) {
    // Each axis is a little-endian pair of 16-bit values with the maximum first, so the box must
    // be indexed 2a for max and 2a+1 for min.
    const uint8_t* p = m + 12 + 4 * a;
    box[2 * a] = int16_t(p[0] | p[1] << 8);
    box[2 * a + 1] = int16_t(p[2] | p[3] << 8);
  }
  return true;
}

int32_t DeadZone(int32_t v, int32_t size) { return (v >= -size && v <= size) ? 0 : v; }

int16_t Wrap12(int32_t a) { return int16_t(a & 0xFFF); }

// Shortest signed turn, -2048..2047. From 4000 to 100 the raw difference is -3900, which masks to
// 196, a small step forward through zero.
int32_t WrapDiff(int32_t d) {
  d &= 0xFFF;
  return d >= 2048 ? d - 4096 : d;
}

uint32_t GameTicks() { return TickCounters.game.load(std::memory_order_relaxed); }

}  // namespace

CPlatform::CPlatform(uint32_t record, uint16_t node) {
  (void)record;
  mOwner = TriggeringSkater;
  Ob_SetModel(this, UseModelName);
  // 255 means no region was given, so mRegion is left as it stands.
  if (UseModelRegion != 255) mRegion = uint8_t(UseModelRegion);
  Ob_LinkToList(this, &EnvironmentalObjectList);
  mItemFlags |= ITEM_HIDDEN_VIEW0 | 0x10 | ITEM_PLATFORM;
  mItemFlags &= uint16_t(~ITEM_ANIMATED);
  mKnockType = 402;
  const uint32_t script = ReadRecord(node);
  BindScript(node, script);
  mNode = node;
  // The defaults are set before StartScript, so that a script which sets them itself is not
  // overwritten.
  SetSpeedParam(32);
  mObjectType = 402;
  if (script) StartScript();
}

CPlatform::~CPlatform() {
  Baddy_Unlink(this, &EnvironmentalObjectList);
  mLoop.Stop();
}

void CPlatform::SetTarget(const CVector& point) {
  // A repeated target does not set PLATFORM_MOVING again, so a platform already resting on it
  // stays at rest.
  if (Vec_Equal(point, mTarget)) return;
  mTarget = point;
  mScriptFlags |= PLATFORM_MOVING;
}

// Restarts the step count and its clock together; DoPhysics measures the steps due from
// mWaitStart, and AI ends the wait once mWaitSteps reaches mWaitTimer.
void CPlatform::OnPlatformWait() {
  mWaitSteps = 0;
  mWaitStart = GameTicks();
}

void CPlatform::ScaleChange(int32_t axis, int32_t percent, int32_t frames) {
  if (!(mItemFlags & ITEM_SCALED)) {
    mItemFlags |= ITEM_SCALED;
    mScale[0] = mScale[1] = mScale[2] = 4096;
  }
  // 4096 is full size. With frames 0 the whole change lands at once: 50 percent gives a step of
  // 2048, and the zero frame count keeps AI from adding more.
  const int32_t step = frames == 0 ? percent * 4096 / 100 : percent * 4096 / (frames * 100);
  for (int a = 0; a < 3; a++) {
    if (axis >= 0 && a != axis) continue;
    mScaleStep[a] = int16_t(step);
    mScaleFrames[a] = uint16_t(frames);
    mScale[a] = int16_t(mScale[a] + step);
  }
}

int32_t CPlatform::ExecuteCommand(uint16_t word) {
  switch (word) {
    case 0x4220:
    case 0x4222: {
      // The operands are read even when the script is not running, so the PC still moves past
      // them; only SetTarget depends on mScriptRunning.
      const int32_t x = int32_t(NextU32Aligned());
      const int32_t y = int32_t(NextWord() | uint32_t(NextWord()) << 16);
      const int32_t z = int32_t(NextWord() | uint32_t(NextWord()) << 16);
      CVector t{int32_t(uint32_t(x) << 12), int32_t(uint32_t(y) << 12), int32_t(uint32_t(z) << 12)};
      // 0x4222 gives an offset from the present position, 0x4220 an absolute point.
      if (word == 0x4222) t = CVector{mPos.x + t.x, mPos.y + t.y, mPos.z + t.z};
      if (mScriptRunning) SetTarget(t);
      return 1;
    }
    case 0x4221: {
      CVector t = mTarget;
      if (Trig_GetPosition(t, uint16_t(ReadInline())) != 0) SetTarget(t);
      return 1;
    }
    case 0x4205: Kill(); return 0;
    // Moves the PC back, so a later RunScript(mScriptPC) starts from the rewound place instead of
    // going on past this command.
    case 0x4300: mScriptPC -= 2; return 0;
    case 0x4301:
      Hide();
      Kill();
      Shatter_ShatterItem(this, 0, 0);
      return 0;
    case 0x4302:
      NextWord();
      NextWord();
      NextWord();
      mScriptFlags |= PLATFORM_FLAG4;
      return 1;
    case 0x4303: NextWord(); return 1;
    case 0x4304:
    case 0x4306:
    case 0x4307:
    case 0x4308: {
      // The percentage is signed, so a negative one shrinks the object. 0x4304 scales all axes,
      // while 0x4306 to 0x4308 map to axes 0 to 2.
      const int32_t t = int16_t(NextWord());
      const int32_t n = NextWord();
      ScaleChange(word == 0x4304 ? -1 : word - 0x4306, t, n);
      return 1;
    }
    case 0x4305:
      if (NextWord() != 0) mItemFlags |= 0x8;
      else mItemFlags &= uint16_t(~0x8u);
      return 1;
    case 0x4309: {
      mKnockType = NextWord();
      if (mKnockType != 0) mScriptFlags |= PLATFORM_KICKABLE;
      else mScriptFlags &= ~PLATFORM_KICKABLE;
      int16_t box[6];
      // Tumble needs these full side lengths to work out how far the rotated prop reaches above
      // and below its centre.
      if (ModelBox(this, box))
        for (int a = 0; a < 3; a++) mExtent[a] = uint16_t(box[2 * a] - box[2 * a + 1]);
      return 1;
    }
    case 0x4507:
    case 0x4508:
    case 0x4509: return LoopVoiceCommand(word, mLoop) ? 1 : 0;
    default: return CBaddy::ExecuteCommand(word);
  }
}

void CPlatform::ExecuteSetCommand(uint16_t word) {
  switch (word) {
    case 0x2123: mGravityOn = uint8_t(ReadParam() != 0); break;
    case 0x2124: {
      mModelIndex = uint16_t(ReadParam());
      const uint8_t* m = M3d_ItemModel(this);
      const bool bit4 = m && (m[0] & 0x10);
      if (bit4) mItemFlags |= 0x20;
      else mItemFlags &= uint16_t(~0x20u);
      break;
    }
    case 0x212F: {
      // Read before the checks, so the checksum is consumed even when the model is not changed.
      const uint32_t sum = NextU32Aligned();
      if (!mScriptRunning || mRegion >= MAXPSXS) break;
      mModelIndex = uint16_t(Spool_GetModel(sum, mRegion));
      const uint8_t* m = M3d_ItemModel(this);
      if (m && (m[0] & 0x10)) mItemFlags |= 0x20;
      else mItemFlags &= uint16_t(~0x20u);
      Show();
      break;
    }
    case 0x2134:
    case 0x2137:
    case 0x2127:
    case 0x2128: {
      // Separate declarators fix the reading order as x, y, z. Only the velocity is scaled from
      // whole units to 20.12; angles and spins are taken as they are.
      const int16_t x = int16_t(ReadParam()), y = int16_t(ReadParam()), z = int16_t(ReadParam());
      if (word == 0x2134) mVelocity = CVector{x * 4096, y * 4096, z * 4096};
      else if (word == 0x2137) mAngles = CSVector{x, y, z};
      else if (word == 0x2127) mAngVel = CSVector{x, y, z};
      else mAngAccel = CSVector{x, y, z};
      break;
    }
    default: CBaddy::ExecuteSetCommand(word); break;
  }
}

int32_t CPlatform::EvalParam(uint16_t word) {
  if (word == 0x2200) {
    ZV_ASSERT(0, "Parameter 0x2200 was removed");
    return 0;
  }
  return CBaddy::EvalParam(word);
}

int32_t CPlatform::Hit(int32_t damage, const CVector*, CBody*) {
  mScriptByte = uint8_t(mScriptByte + 1);
  // Every hit is counted above, but health falls only when mParams[1] is set. The test for health
  // above zero stops a broken platform from shattering twice.
  if (mParams[1] != 0 && mHealth > 0) {
    mHealth = int16_t(mHealth - damage);
    if (mHealth <= 0) {
      Kill();
      Shatter_ShatterItem(this, 0, 1);
    } else {
      Ob_SetColourFade(this, 3, 255, 255, 255);
    }
  }
  return 1;
}

void CPlatform::Step0() {
  mVelocity.x = DeadZone(mVelocity.x + mAccel.x, 2048);
  mVelocity.y = DeadZone(mVelocity.y + mAccel.y, 2048);
  mVelocity.z = DeadZone(mVelocity.z + mAccel.z, 2048);
  // The angles use the spin from before this step, since angular acceleration is added last;
  // linear acceleration already counts in the same step.
  mAngles = CSVector{Wrap12(mAngles.x + mAngVel.x), Wrap12(mAngles.y + mAngVel.y), Wrap12(mAngles.z + mAngVel.z)};
  mPos.x += mVelocity.x;
  mPos.y += mVelocity.y;
  mPos.z += mVelocity.z;
  mAngVel.x = int16_t(DeadZone(mAngVel.x + mAngAccel.x, 1));
  mAngVel.y = int16_t(DeadZone(mAngVel.y + mAngAccel.y, 1));
  mAngVel.z = int16_t(DeadZone(mAngVel.z + mAngAccel.z, 1));
}

void CPlatform::DoPhysics() {
  mGroundNormal = CSVector{};
  const int32_t type = mParams[2];
  // A wait counts its 30 Hz steps whatever the type; only type 0 moves in them.
  if (mWaitTimer != 0 && (type == 0 || type == 1 || type == 2)) {
    const uint32_t now = GameTicks();
    // A step is due every two ticks, and a late frame catches up on several. With start 100 and
    // timer 3, a first call at tick 106 counts three steps, but the break comes before the third
    // Step0, so type 0 moves twice.
    while (now > mWaitStart + 2 * mWaitSteps) {
      mWaitSteps++;
      if (mWaitSteps >= mWaitTimer) break;
      if (type == 0) Step0();
    }
    // Type 0 has already moved in the loop above; going on would give it an extra step.
    if (type == 0) return;
  }
  switch (type) {
    case 0: Step0(); break;
    case 1:
    case 2: {
      mVelocity.x += mAccel.x;
      mVelocity.y += mAccel.y;
      mVelocity.z += mAccel.z;
      // mColourA and mColourB serve here as the damping shifts for velocity and spin.
      Vec_DampByShift(mVelocity, mColourA);
      mVelocity = CVector{DeadZone(mVelocity.x, 2048), DeadZone(mVelocity.y, 2048), DeadZone(mVelocity.z, 2048)};
      mPos.x += mVelocity.x;
      mPos.y += mVelocity.y;
      mPos.z += mVelocity.z;
      mAngles = CSVector{Wrap12(mAngles.x + mAngVel.x), Wrap12(mAngles.y + mAngVel.y), Wrap12(mAngles.z + mAngVel.z)};
      mAngVel.x = int16_t(mAngVel.x + mAngAccel.x);
      mAngVel.y = int16_t(mAngVel.y + mAngAccel.y);
      mAngVel.z = int16_t(mAngVel.z + mAngAccel.z);
      SVec_DampByShift(mAngVel, mColourB);
      mAngVel = CSVector{int16_t(DeadZone(mAngVel.x, 1)), int16_t(DeadZone(mAngVel.y, 1)),
                         int16_t(DeadZone(mAngVel.z, 1))};
      break;
    }
    default: ZV_ASSERT(0, "unknown type in platform physics"); break;
  }
}

void CPlatform::AI() {
  for (int a = 0; a < 3; a++) {
    if (mScaleFrames[a] == 0) continue;
    mScaleFrames[a]--;
    mScale[a] = int16_t(mScale[a] + mScaleStep[a]);
  }
  // Acceleration is built afresh on each call, from the target and then gravity, so nothing
  // carries over from the last frame.
  mAccel = CVector{};
  mFrameFlagsCopy = mFrameFlags;
  if (mFrameFlags & 1) {
    mSignalCount = uint8_t(mSignalCount + 1);
    mFrameFlags &= uint16_t(~1u);
  }
  // A kickable prop skips its script, its target and DoPhysics altogether; Tumble does its own
  // motion.
  if (mScriptFlags & PLATFORM_KICKABLE) {
    Tumble();
    return;
  }
  if (mScriptRunning) {
    if (mWaitTimer != 0) {
      // This call only clears the wait; the script goes on at the next one.
      if (mWaitSteps >= mWaitTimer) mWaitTimer = mWaitSteps = mWaitStart = 0;
    } else {
      RunScript(mScriptPC);
    }
  }
  // The script may just have killed the platform.
  if (Ob_IsKilled(this)) return;
  const int32_t type = mParams[2];
  if (mScriptFlags & PLATFORM_MOVING) {
    CVector d{mPos.x - mTarget.x, mPos.y - mTarget.y, mPos.z - mTarget.z};
    // mParams[0] is both the arrival distance and the strength of the drive. Type 0 gets it as
    // velocity, types 1 and 2 as acceleration, and type 2 keeps its velocity on arrival.
    const int32_t s = mParams[0];
    const int32_t dist = Vec_Length(d);
    if (dist <= s) {
      mPos = mTarget;
      if (type == 0 || type == 1) mVelocity = CVector{};
      mScriptFlags &= ~PLATFORM_MOVING;
    } else {
      CSVector to{};
      Utils_GetAnglesTo(to, mPos, mTarget);
      if (type == 0) {
        Utils_VectorFromAngles(mVelocity, s, to);
      } else if (type == 1 || type == 2) {
        // The turn rate grows as the target nears. Distance 10 gives 816, cut to 256; 4000 gives
        // 2, raised to 4; beyond 8160 the division gives 0, which stays 0.
        int32_t r = 8160 / (dist > 0 ? dist : 1);
        r = r < -256 ? -256 : r > 256 ? 256 : r;
        if (r != 0 && r < 4 && r > -4) r = r < 0 ? -4 : 4;
        Utils_GetTurnStep(mAngles, mAngVel, mAngAccel, to, r);
        mAngles.x = 0;
        Utils_VectorFromAngles(mAccel, s, to);
        if (type == 1) {
          int32_t rollTarget = 0;
          // Kickable props have returned by now, so here the flag makes the platform bank into
          // turns, by at most 512. A heading error of 400 gives a roll target of 3896, that is
          // -200, and from level a roll acceleration of -25.
          if (mScriptFlags & PLATFORM_KNOCKED) {
            int32_t dy = WrapDiff(to.y - mAngles.y);
            dy = dy < -1024 ? -1024 : dy > 1024 ? 1024 : dy;
            rollTarget = (-dy / 2) & 0xFFF;
          }
          const int32_t e = WrapDiff(rollTarget - mAngles.z);
          if (e != 0) mAngAccel.z = int16_t(e * 32 / 256);
          else mAngVel.z = 0;
        }
      }
    }
  }
  if (mGravityOn) {
    mAccel.x += PlatformGravity.x;
    mAccel.y += PlatformGravity.y;
    mAccel.z += PlatformGravity.z;
  }
  DoPhysics();
  if (mLoop.Due()) SFX_SetVoicePosition(mLoop.voice, mPos);
}

// ---- Kickable props ----

void Platform_CheckBounce(CVesk* skater) {
  if (skater == nullptr) return;
  CVector lo, hi;
  const CVector& a = skater->mOldPos;
  const CVector& b = skater->mPos;
  // The box covers the whole path from old to new position, so a fast skater cannot skip over a
  // prop; 0x14000 adds 20 units on each side.
  lo = CVector{std::min(a.x, b.x) - 0x14000, std::min(a.y, b.y) - 0x14000, std::min(a.z, b.z) - 0x14000};
  hi = CVector{std::max(a.x, b.x) + 0x14000, std::max(a.y, b.y) + 0x14000, std::max(a.z, b.z) + 0x14000};
  for (CBody* o = EnvironmentalObjectList; o;) {
    CBody* next = static_cast<CBody*>(o->mNext);
    auto* p = dynamic_cast<CPlatform*>(o);
    if (p && (p->mItemFlags & ITEM_PLATFORM) && (p->mScriptFlags & PLATFORM_KICKABLE) && !Ob_IsKilled(p)) {
      p->mItemFlags |= 0x20;
      int16_t box[6];
      if (!(p->mScriptFlags & PLATFORM_KNOCKED) && ModelBox(p, box)) {
        const int32_t* pos = &p->mPos.x;
        const int32_t* l = &lo.x;
        const int32_t* h = &hi.x;
        bool overlap = true;
        for (int k = 0; k < 3 && overlap; k++) {
          const int32_t mn = pos[k] + box[2 * k + 1] * 4096, mx = pos[k] + box[2 * k] * 4096;
          overlap = h[k] >= mn && l[k] <= mx;
        }
        if (overlap) Platform_Bounce(p, static_cast<CVesk*>(MechList), skater->mVel);
      }
    }
    o = next;
  }
}

void Platform_Bounce(CPlatform* p, CVesk* skater, const CVector& v) {
  // PLATFORM_KNOCKED makes a kick count once; Tumble clears it when the prop settles.
  if (p == nullptr || !(p->mScriptFlags & PLATFORM_KICKABLE) || (p->mScriptFlags & PLATFORM_KNOCKED)) return;
  const int32_t h = Vec_Length(CVector{v.x, 0, v.z});
  p->mScriptFlags |= PLATFORM_KNOCKED;
  p->mItemFlags |= 0x20;
  p->mBounceCount = 0;
  int16_t* t = p->mTargetAngles;
  t[1] = int16_t(Utils_Rand(4096));
  // Adds a quarter turn, 1024, one way or the other.
  t[0] = int16_t(p->mAngles.x + 2048 * Utils_Rand(2) - 1024);
  t[2] = int16_t(p->mAngles.z + 2048 * Utils_Rand(2) - 1024);
  switch (p->mKnockType) {
    case 1:
    case 3:
      SFX_Play(p->mKnockType == 1 ? 104 : 60, 8192, 0);
      if (skater) {
        Mech_PlaySoundSet(skater, SOUNDSET_BUMP);
        skater->Vibrate(6, 1, 120);
      }
      if (h < 18) {
        // Rounds to the nearest quarter turn, so a gentle knock leaves the prop square: 700
        // becomes 1024 and 300 becomes 0.
        t[0] = int16_t((p->mAngles.x + 512) & 0xC00);
        t[2] = int16_t((p->mAngles.z + 512) & 0xC00);
        t[1] = int16_t(p->mAngles.y + Utils_Rand(1024) - 512);
      }
      p->mVelocity = CVector{v.x, h < 40 ? -131072 : -262144, v.z};
      break;
    case 2:
    case 4:
    case 5:
      if (p->mKnockType == 2) SFX_Play(106, 8192, 0);
      if (p->mKnockType == 4) {
        if (skater) Mech_PlaySoundSet(skater, SOUNDSET_BUMP);
        SFX_Play(82, 8192, 0);
      }
      if (skater) skater->Vibrate(2, 1, 180);
      p->mVelocity = CVector{v.x * 3 / 2, -327680, v.z * 3 / 2};
      // A half turn about one axis with none about the other would leave the prop upside down.
      // From x and z both 1024, targets of 2048 and 0 are changed to 2048 and 1024.
      if (std::abs(t[0]) == 2048 && t[2] == 0) t[2] = p->mAngles.z;
      else if (t[0] == 0 && std::abs(t[2]) == 2048) t[0] = p->mAngles.x;
      break;
    default:
      ZV_ASSERT(0, "unknown bouncy platform type");
      p->mVelocity = CVector{v.x, -262144, v.z};
      break;
  }
}

void CPlatform::Tumble() {
  // Tested before the knocked flag, because settling clears that flag and this countdown must
  // still run to Kill.
  if (mSettleTimer != 0) {
    if (--mSettleTimer == 0) Kill();
    return;
  }
  if (!(mScriptFlags & PLATFORM_KNOCKED)) return;
  // Spin toward the targets.
  int16_t* ang = &mAngles.x;
  int16_t* vel = &mAngVel.x;
  for (int a = 0; a < 3; a++) {
    mTargetAngles[a] = Wrap12(mTargetAngles[a]);
    const int32_t diff = mTargetAngles[a] - ang[a];
    // Turns 1/32 of the remaining angle, but at least 40 while more than 40 remains: 2000 gives
    // 62, 300 gives 40 instead of 9, and 30 gives 0.
    int32_t w = diff >> 5;
    if (w >= -1 && w <= 1) w = 0;
    if (std::abs(w) < 40 && std::abs(diff) > 40) w = w < 0 ? -40 : 40;
    vel[a] = int16_t(w);
    ang[a] = Wrap12(ang[a] + w);
  }
  // The matrix must follow the new angles, since its second row gives r, half the prop's height as
  // now rotated. Upright with a height of 40, r is 4096 * 40 / 2 = 81920, or 20 units.
  M3d_BuildObjectMatrix(this);
  const int16_t(*m)[3] = mObjectMatrix.m;
  const int32_t r = (std::abs(int32_t(m[1][0])) * mExtent[0] + std::abs(int32_t(m[1][1])) * mExtent[1] +
                     std::abs(int32_t(m[1][2])) * mExtent[2]) >> 1;
  // Motion.
  CVector v{mVelocity.x, mVelocity.y + 32768, mVelocity.z};
  v.x -= v.x >> 6;
  v.y -= v.y >> 6;
  v.z -= v.z >> 6;
  v = CVector{DeadZone(v.x, 2048), DeadZone(v.y, 2048), DeadZone(v.z, 2048)};
  CVector target{mPos.x + v.x, mPos.y + v.y, mPos.z + v.z};
  const int32_t h = Vec_Length(CVector{v.x, 0, v.z});
  // Each hit bends the move and tries again from the same mPos. If all three tries hit, position
  // and velocity keep their old values for this frame.
  for (int tries = 0; tries < 3; tries++) {
    CollisionLine line{};
    line.start = mPos;
    line.end = target;
    M3dColij_SetupLine(&line);
    // The prop's own model is no ground for it.
    mItemWord = line.stamp;
    M3dZone_Collide(&line, 1);
    // The centre's path is clear, but the prop has size: while it falls, a vertical line of r
    // above and below the target finds ground that its lower side would reach.
    if (line.hitItem == nullptr && v.y > 0) {
      line = CollisionLine{};
      line.start = CVector{target.x, target.y - r, target.z};
      line.end = CVector{target.x, target.y + r, target.z};
      M3dColij_SetupLine(&line);
      mItemWord = line.stamp;
      M3dZone_Collide(&line, 1);
    }
    if (line.hitItem == nullptr) {
      mPos = target;
      mVelocity = v;
      goto settle;
    }
    {
      const CSVector n = line.hitNormal;
      // Only the first five hits sound, and a knock type above 5 uses the silent row 0.
      if (mBounceCount < 5) {
        static const int16_t sounds[6][2] = {{0, 0}, {102, 103}, {106, 107}, {69, 69}, {80, 81}, {83, 84}};
        const int32_t k = mKnockType <= 5 ? mKnockType : 0;
        if (k != 0) SFX_Play(sounds[k][Utils_Rand(2)], 8192, 0);
      }
      mBounceCount++;
      // Mirrors the velocity about the surface: v minus twice its part along the normal. 64 bits
      // hold the products; falling at 262144 onto a normal of y -4096 gives -262144.
      const int64_t dot = (int64_t(v.x) * n.x + int64_t(v.y) * n.y + int64_t(v.z) * n.z) >> 12;
      v.x -= int32_t(2 * ((dot * n.x) >> 12));
      v.y -= int32_t(2 * ((dot * n.y) >> 12));
      v.z -= int32_t(2 * ((dot * n.z) >> 12));
      // Below 12 units a frame the rebound is dropped and the prop slides, losing a quarter of its
      // horizontal speed with each hit.
      if (std::abs(v.y) < 49152) {
        v.x -= v.x >> 2;
        v.y = 0;
        v.z -= v.z >> 2;
      } else {
        int16_t* t = mTargetAngles;
        t[1] = int16_t(Utils_Rand(4096));
        // Only the first bounce picks a new tilt. Later ones redraw just the heading, so x and z
        // can close in on their targets.
        if (mBounceCount == 1) {
          const bool pairs = mKnockType == 2 || mKnockType == 4;
          t[0] = int16_t(t[0] + 2048 * Utils_Rand(2) - 1024);
          if (pairs && ((t[0] == 2048 && t[2] == 0) || (t[0] == 0 && t[2] == 2048)))
            t[0] = int16_t(2048 * Utils_Rand(2) - 1024);
          t[2] = int16_t(t[2] + 1024 * Utils_Rand(3) - 1024);
          if (pairs && ((std::abs(t[0]) == 2048 && t[2] == 0) || (t[0] == 0 && std::abs(t[2]) == 2048)))
            t[2] = int16_t(2048 * Utils_Rand(2) - 1024);
          // Every knock type snaps a slow prop to quarter turns.
          if (h < 18) {
            t[1] = int16_t(mAngles.y + Utils_Rand(1024) - 512);
            t[0] = int16_t((mAngles.x + 512) & 0xC00);
            t[2] = int16_t((mAngles.z + 512) & 0xC00);
          }
        }
        // A real bounce keeps 7/8 of the horizontal speed and 3/4 of the vertical.
        v.x -= v.x >> 3;
        v.y -= v.y >> 2;
        v.z -= v.z >> 3;
      }
      v = CVector{DeadZone(v.x, 2048), DeadZone(v.y, 2048), DeadZone(v.z, 2048)};
      if (mBounceCount > 18) goto settle;
      // The next try aims r away from the surface along its normal, so the prop rests against it
      // instead of sinking in.
      target = CVector{line.hitPoint.x + int32_t((int64_t(n.x) * r) >> 12),
                       line.hitPoint.y + int32_t((int64_t(n.y) * r) >> 12),
                       line.hitPoint.z + int32_t((int64_t(n.z) * r) >> 12)};
    }
  }
settle:
  // Reached on the 19th hit; several can count in one frame. The tilt snaps to its targets, and
  // the timer gives the prop ten more Tumble calls before Kill.
  if (mBounceCount > 18) {
    mAngles.x = mTargetAngles[0];
    mAngles.z = mTargetAngles[2];
    mSettleTimer = 10;
    mScriptFlags &= ~PLATFORM_KNOCKED;
  }
}
