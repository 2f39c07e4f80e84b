// The player skater and its physics.
#pragma once
#include <cstdint>

#include "game/engine/item.h"

class CCamera;

constexpr int32_t VESK_MAX_PARTS = 32;
// Render order of the board.
constexpr int32_t VESK_BOARD_ORDER = 16;

class CVesk : public CSuper {
 public:
  CVesk();
  ~CVesk() override;

  void AI() override;

  // Render id (0..18) whose render-order entry is `order`; 0 when none.
  int32_t GetPartIndex(int32_t order);

  int32_t mRosterIndex = 0;  // row in SkaterRoster
  // Parts drawn with part flag 0x100; -1 for none.
  int32_t mSpecialParts[2] = {-1, -1};
  // Which animation transform each part takes.
  uint8_t mPartRemap[VESK_MAX_PARTS] = {};
  // Orientation from the physics, used while mirror bit 0 is set.
  MatrixRecord mPhysicsMatrix{};

  // Combo and orientation helpers the trigger commands call.
  void DropCombo();
  void StopSpin();
  void CancelCombo();
  void ResetOrientation();
  void SaveMatrix();
  void ResetTrickState();
  void AddTrick(const char* name, int32_t points, int32_t type, int32_t flags);
  void LandCombo();

  CCamera* mCamera = nullptr;
  CVesk* mOtherSkater = nullptr;
  int32_t mPlayerIndex = 0;
  int32_t mTimeLimitEnd = 0;
  int32_t mJumpLocked = 0;
  int32_t mGrindLock = 0;

  CVector mVel{};
  CVector mAccel{};
  CVector mOldPos{};
  CVector mPostFrigPos{};
  CVector mShadowPos{};

  MatrixRecord mMatrix{};
  CVector mForward{};
  CVector mSide{};
  CVector mUp{};
  CVector mSmoothedNormal{};
  int32_t mGroundTime = 0;
  MatrixRecord mPrevMatrix{};

  int32_t mPhysicsState = 0;
  int32_t mPrevPhysicsState = 0;
  int32_t mBailing = 0;
  int32_t mAirborne = 0;
  int32_t mOllieRequested = 0;
  int32_t mOllieCharge = 0;
  int32_t mInManual = 0;
  int32_t mTrickInProgress = 0;
  int32_t mTrickAdded = 0;
  int32_t mScriptRunning = 0;
  void* mGroundTrickScript = nullptr;
  int32_t mPendingMirror = 0;
  int32_t mPendingTurnAround = 0;
  struct ButtonRingEntry {
    uint8_t code;
    uint8_t pressed;
    uint32_t time;
  };
  ButtonRingEntry mButtonRing[32]{};

  // Open gaps: the checksum of the trigger that completes each (0: free).
  struct GapSlot {
    int32_t endChecksum;
    int32_t row;
  };
  static constexpr int32_t GAP_SLOTS = 20;
  GapSlot mGapSlots[GAP_SLOTS]{};
  // A gap row waiting for the grind or the manual to last, and its node.
  struct PendingGap {
    int32_t row;
    int32_t node;
  };
  PendingGap mPendingGrindGap{-1, -1};
  PendingGap mPendingManualGap{-1, -1};
};

// The skater whose per-frame operation is running; null otherwise.
extern CVesk* UpdatingSkater;

void Physics_CollectSkaterAnims();

// Scales a skater model's body: mode 0 by percent, 1 kid scaling, 2 big head.
void Fatten(CItem* item, int32_t percent, int32_t inverse, int32_t mode);
