// Pickups: the floating letters, cash icons, goal items, the tape and the
// medals. Each spins, bobs or falls, may run out and blink away, and is
// collected by the skater's motion with an effect by its type.
#pragma once
#include <cstdint>

#include "game/engine/item.h"

class CVesk;
class CGlow;

// Power-up types.
enum : int32_t {
  POWERUP_K = 4,
  POWERUP_S = 5,
  POWERUP_A = 6,
  POWERUP_E = 10,
  POWERUP_UNUSED = 14,
  POWERUP_T = 15,
  POWERUP_TAPE = 16,
  POWERUP_TAPE_SHOWN = 18,
  POWERUP_CASH_250 = 24,
  POWERUP_CASH_50 = 25,
  POWERUP_CASH_100 = 26,
  POWERUP_ITEM = 33,
  POWERUP_MEDAL_GOLD = 1636,
  POWERUP_MEDAL_SILVER = 1637,
  POWERUP_MEDAL_BRONZE = 1638,
};

// Creation flags.
enum : int32_t { POWERUP_FALLS = 4, POWERUP_JUMPS = 8, POWERUP_FALLS_FREE = 16 };

constexpr uint16_t POWERUP_FOREVER = 65535;

class CPowerUp : public CBody {
 public:
  CPowerUp(int32_t type, const CVector& pos, const CVector& vel, int32_t flags, int32_t lifetime, int32_t node);
  ~CPowerUp() override;

  void OnSuspend() override;
  int32_t Kill() override;
  void AI() override;

  void SetLink(int32_t node);
  void SetParams(int32_t gravity, int32_t yShift);
  void HideAndSuspend();
  static void Collect(CPowerUp* powerUp, CVesk* skater);

  int32_t mType = 0;
  CVector mAccel{};     // its y is the gravity
  uint8_t mDamping[3] = {};
  CSVector mSpin{};
  CGlow* mGlow = nullptr;
  int16_t mGlowRadius = 0;
  int16_t mGlowPulse = 0;
  uint8_t mLinked = 0;
  uint8_t mHasGlow = 0;
  uint8_t mFalling = 0;
  uint8_t mNoGround = 0;
  uint8_t mHover = 0;
  uint16_t mLinkNode = 0;
  int32_t mGroundY = 0;
  CVector mBasePos{};
  uint16_t mBobPhase = 0;
  uint16_t mBobAmplitude = 0;
  uint16_t mBobCurrent = 0;
  uint16_t mBobSpeed = 0;
  uint16_t mLifetime = 0;
  CSVector mCameraOffset{};
  uint32_t mFramesLived = 0;
  // A goal item made while its level's model file is not loaded (a restart
  // in place spools it again after the parse): its model checksum, found on
  // the first frame the file is there; 0 when none is awaited.
  uint32_t mAwaitedModel = 0;

 private:
  void StepLifetime();
  // Puts on the awaited model once the level's own region has it.
  void FindAwaitedModel();
  void Move();
  // Creates the glow on the first visible frame and pulses its rings.
  void StepGlow();
};

CPowerUp* PowerUp_Create(int32_t type, const CVector& pos, int32_t flags, int32_t lifetime, int32_t node);
// The skater's motion met a body of PowerUpList.
void PowerUp_TryCollect(CBody* powerUp, CVesk* skater);

// A competition medal (type 10 gold, 11 silver, 12 bronze) at (x, y, z) whole
// units from the current camera, which it follows while z is not 0.
CPowerUp* Medal_Create(int32_t type, int32_t x, int32_t y, int32_t z, int32_t scale, int32_t amplitude);
// The world point (20.12) at this offset from the current camera.
CVector Medal_CameraPoint(const CSVector& offset);
