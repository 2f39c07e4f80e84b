#include "game/skater/physics.h"

#include "pc/debug.h"

CVesk* UpdatingSkater = nullptr;

CVesk::CVesk() {
  mSkaterMarker = 1;
  for (int32_t i = 0; i < VESK_MAX_PARTS; i++) mPartRemap[i] = static_cast<uint8_t>(i);
  for (int32_t r = 0; r < 3; r++) mPhysicsMatrix.m[r][r] = 4096;
}

CVesk::~CVesk() {
  if (UpdatingSkater == this) UpdatingSkater = nullptr;
}

void CVesk::AI() {
  UpdatingSkater = this;
  UpdatingSkater = nullptr;
}

int32_t CVesk::GetPartIndex(int32_t order) {
  ZV_ASSERT(mUseAnimOrder != 0, "mUseAnimOrder is not true");
  for (int32_t id = 0; id < RENDER_ORDER_COUNT; id++) {
    if (mRenderOrder[id] == order) return id;
  }
  ZV_ASSERT(0, "Part %d not found", order);
  return 0;
}

void Physics_CollectSkaterAnims() {}

// The combo calls stand empty until the trick bookkeeping exists.
void CVesk::DropCombo() {}
void CVesk::StopSpin() {}
void CVesk::CancelCombo() {}
void CVesk::ResetTrickState() {}
void CVesk::AddTrick(const char*, int32_t, int32_t, int32_t) {}
void CVesk::LandCombo() {}

void CVesk::ResetOrientation() {
  mMatrix = MatrixRecord{};
  for (int32_t r = 0; r < 3; r++) mMatrix.m[r][r] = -4096;
  SaveMatrix();
  mPrevMatrix = mMatrix;
  mGroundTime = 0;
  mSmoothedNormal = CVector{mMatrix.m[0][1], mMatrix.m[1][1], mMatrix.m[2][1]};
  mGroundNormal = CSVector{mMatrix.m[0][1], mMatrix.m[1][1], mMatrix.m[2][1]};
}

void CVesk::SaveMatrix() {
  mForward = CVector{mMatrix.m[0][2], mMatrix.m[1][2], mMatrix.m[2][2]};
  mSide = CVector{mMatrix.m[0][0], mMatrix.m[1][0], mMatrix.m[2][0]};
  mUp = CVector{mMatrix.m[0][1], mMatrix.m[1][1], mMatrix.m[2][1]};
}
