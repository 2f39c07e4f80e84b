#include "game/world/camera.h"

#include "game/engine/utils.h"

uint32_t ClockHold = 0;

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
