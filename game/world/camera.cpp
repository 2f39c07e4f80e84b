// Until the camera modes exist the camera hangs behind and above its skater,
// looking at it.
#include "game/world/camera.h"

#include "game/engine/m3dutils.h"
#include "game/engine/utils.h"
#include "game/skater/mech.h"

uint32_t ClockHold = 0;

CCamera::CCamera(CVesk* target) : mTarget(target) {
  mFlags &= uint16_t(~BODY_SUSPENDABLE);
  Ob_LinkToList(this, &CameraList);
}

CCamera::~CCamera() {
  for (CItem* p = CameraList; p != nullptr; p = p->mNext) {
    if (p == this) {
      Ob_UnlinkFromList(this, &CameraList);
      break;
    }
  }
}

void CCamera::AI() {
  if (mTarget == nullptr) return;
  const CVesk* s = mTarget;
  // Behind along the body's forward axis, flattened so slopes do not tip it.
  CVector back{s->mForward.x, 0, s->mForward.z};
  if (back.x == 0 && back.z == 0) back = {0, 0, 4096};
  M3dUtils_NormaliseVector(&back.x);
  mPos = {s->mPos.x + back.x * CAMERA_BEHIND, s->mPos.y - CAMERA_ABOVE * 4096, s->mPos.z + back.z * CAMERA_BEHIND};
  const CVector look{s->mPos.x, s->mPos.y - 40 * 4096, s->mPos.z};
  Utils_GetAnglesTo(mAngles, mPos, look);
}

void Camera_SetMode(CCamera* camera, int32_t mode) {
  if (camera != nullptr) camera->mMode = mode;
}

int32_t Camera_CompetitionMode() { return 0; }

void CCamera::Reset() { mMode = 1; }
void CCamera::SetMode(int32_t mode) { mMode = mode; }
void CCamera::SetSideFeelers(int32_t) {}
void CCamera::SetSideFeelers2(int32_t) {}
void CCamera::SetSidePush(int32_t) {}
void CCamera::SetSideValue2(int32_t) {}
void CCamera::SetParamTransition(int32_t, int32_t) {}

namespace {
RandStateWords SecondRand{};
}

void Rand_Seed(int32_t seed) {
  SecondRand.w0 = static_cast<uint32_t>(seed);
  SecondRand.w1 = 314159265u;
  SecondRand.w2 = 178453311u;
}

int32_t Rand_Range(int32_t n) {
  RandStateWords& s = SecondRand;
  const uint32_t v = s.w0 * s.w1 + s.w2;
  const int32_t sv = static_cast<int32_t>(v);
  s.w0 = v;
  s.w1 = (s.w1 ^ v) + static_cast<uint32_t>(sv >> 4);
  s.w2 = s.w2 + static_cast<uint32_t>(sv >> 3) - 0x10101010u;
  return static_cast<int32_t>((int64_t(v & 0xFFFF) * n) >> 16);
}
