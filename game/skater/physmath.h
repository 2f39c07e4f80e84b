// Small fixed-point helpers of the skater physics: speeds, products, the
// outer product and normalising, all in integers so a run repeats exactly.
#pragma once
#include <cstdint>

#include "game/engine/m3dutils.h"
#include "game/engine/vector.h"
#include "game/world/main.h"
#include "pc/fixmath.h"

// |v| as a 20.12 length: 64 x the integer root of v.v >> 12 (low six bits 0).
inline int32_t Phys_Speed(const CVector& v) { return 64 * Math_SqrtInt(Vector_Dot12(&v.x, &v.x)); }
inline int32_t Phys_Dot(const CVector& a, const CVector& b) { return Vector_Dot12(&a.x, &b.x); }
inline int32_t Phys_DotS(const CVector& a, const CSVector& b) {
  const CVector w{b.x, b.y, b.z};
  return Vector_Dot12(&a.x, &w.x);
}
inline CVector Phys_Long(const CSVector& s) { return CVector{s.x, s.y, s.z}; }
inline CSVector Phys_Short(const CVector& v) { return CSVector{int16_t(v.x), int16_t(v.y), int16_t(v.z)}; }
// The coprocessor outer product of two 4.12 directions.
inline CVector Phys_Cross(const CVector& a, const CVector& b) {
  auto w = [](int64_t p, int64_t q) { return int32_t((p - q) >> 12); };
  return CVector{w(int64_t(a.y) * b.z, int64_t(a.z) * b.y), w(int64_t(a.z) * b.x, int64_t(a.x) * b.z),
                 w(int64_t(a.x) * b.y, int64_t(a.y) * b.x)};
}
// To 4096 long; zero stays zero.
inline void Phys_Normalise(CVector& v) { M3dUtils_NormaliseVector(&v.x); }
// x x step: scaled by the frame length.
inline int32_t Phys_Step(int32_t x) { return int32_t(int64_t(x) * FrameStep / 256); }
inline void Phys_MatrixApply(const int16_t (*m)[3], const int32_t* v, int32_t* out) {
  for (int i = 0; i < 3; i++) {
    int64_t s = 0;
    for (int j = 0; j < 3; j++) s += int64_t(m[i][j]) * v[j];
    out[i] = int32_t(s >> 12);
  }
}
inline void Phys_MatrixToAngles(const int16_t (*m)[3], CSVector* out) {
  int16_t a[3];
  M3dUtils_MatrixToAngles(a, m);
  *out = CSVector{a[0], a[1], a[2]};
}
