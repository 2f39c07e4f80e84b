// Small helpers the skater's air, jump and wall steps share: pad reads, the
// zone line test and vector arithmetic in 20.12.
#pragma once
#include <cstdint>
#include <cstring>

#include "game/engine/collide.h"
#include "game/skater/mech.h"
#include "game/world/main.h"

namespace skater {

inline int32_t Clock() { return FrameStepWhole; }
inline bool Held(const CVesk* s, int32_t b) { return s->mPad != nullptr && s->mPad->buttons[b].held != 0; }
inline bool Pressed(const CVesk* s, int32_t b) { return s->mPad != nullptr && s->mPad->buttons[b].pressed != 0; }
inline void ClearPressed(CVesk* s, int32_t b) {
  if (s->mPad != nullptr) s->mPad->buttons[b].pressed = 0;
}
inline CVector Add(const CVector& a, const CVector& b) { return CVector{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline CVector Sub(const CVector& a, const CVector& b) { return CVector{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline CVector Neg(const CVector& a) { return CVector{-a.x, -a.y, -a.z}; }
// A 4.12 direction times whole units: a 20.12 offset.
inline CVector Along(const CVector& d, int32_t units) { return CVector{d.x * units, d.y * units, d.z * units}; }
inline CVector AlongS(const CSVector& d, int32_t units) { return CVector{d.x * units, d.y * units, d.z * units}; }
inline bool Same(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool SameS(const CSVector& a, const CSVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// A zone line test with the environment objects too; true on a hit.
inline bool TestLine(CollisionLine& l, const CVector& a, const CVector& b) {
  std::memset(&l, 0, sizeof l);
  l.start = a;
  l.end = b;
  M3dColij_SetupLine(&l);
  M3dZone_Collide(&l, 1);
  return l.hitItem != nullptr;
}

}  // namespace skater
