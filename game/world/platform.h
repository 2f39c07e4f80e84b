// Platforms: scripted scenery that flies to targets, scales, breaks when hit
// and, as kickable props, is knocked over by the skater, tumbles, bounces,
// settles and goes.
#pragma once
#include <cstdint>

#include "game/world/baddy.h"

class CVesk;

// Script flags of a platform.
enum : uint32_t {
  PLATFORM_MOVING = 0x1,
  PLATFORM_FLAG4 = 0x4,
  PLATFORM_KICKABLE = 0x10,
  PLATFORM_KNOCKED = 0x20,  // also: a type-1 mover banks into turns
};
// Display flag that marks a platform.
constexpr uint16_t ITEM_PLATFORM = 0x100;

class CPlatform : public CBaddy {
 public:
  CPlatform(uint32_t record, uint16_t node);
  ~CPlatform() override;

  void AI() override;
  int32_t Hit(int32_t damage, const CVector* direction, CBody* source) override;
  int32_t ExecuteCommand(uint16_t word) override;
  void ExecuteSetCommand(uint16_t word) override;
  int32_t EvalParam(uint16_t word) override;
  void OnPlatformWait() override;

  void SetTarget(const CVector& point);
  void SetSpeedParam(int32_t speed) { mParams[0] = uint16_t(speed); }
  void Tumble();
  void DoPhysics();

  CVector mTarget{};
  uint8_t mGravityOn = 0;
  // Own fields.
  uint32_t mWaitSteps = 0;
  uint32_t mWaitStart = 0;
  uint16_t mScaleFrames[3] = {};
  int16_t mScaleStep[3] = {};
  uint16_t mBounceCount = 0;
  uint16_t mKnockType = 0;
  uint16_t mExtent[3] = {};
  uint16_t mSettleTimer = 0;
  int16_t mTargetAngles[3] = {};
  ScriptLoopVoice mLoop;
  // The body's angular motion (turn per frame, its change per frame).
  CSVector mAngVel{};
  CSVector mAngAccel{};
  CVector mAccel{};
  uint8_t mVelDamp[3] = {};
  uint8_t mAngDamp[3] = {};

 private:
  void ScaleChange(int32_t axis, int32_t percent, int32_t frames);
  void Step0();
};

// The skater's motion knocks the kickable props it sweeps through.
void Platform_CheckBounce(CVesk* skater);
void Platform_Bounce(CPlatform* platform, CVesk* skater, const CVector& velocity);
// The platform gravity: 8 units per frame per frame downwards.
extern CVector PlatformGravity;
