// Fixed-point value types of the game: long vectors (20.12 positions and
// velocities), short vectors (12-bit angles, normals, offsets), colours, and
// the quaternion the camera interpolates with. Integer code throughout:
// 32-bit wrapping products, truncating divisions, arithmetic shifts.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

struct MatrixRecord;  // pc/matrix.h

struct CVector {
  int32_t x, y, z;
};

struct CSVector {
  int16_t x, y, z;
};

struct CColour {
  uint8_t r, g, b;
};

// ---- long vectors ----
void Vec_Add(CVector& c, const CVector& a, const CVector& b);
void Vec_Sub(CVector& c, const CVector& a, const CVector& b);
void Vec_Scale(CVector& c, const CVector& a, const int32_t& s);
void Vec_ScalarMul(CVector& c, const int32_t& s, const CVector& a);
// A divisor of 0 leaves the vector as it is.
void Vec_Div(CVector& c, const CVector& a, const int32_t& s);
void Vec_ShiftRight(CVector& c, const CVector& a, const int32_t& n);
void Vec_ShiftLeft(CVector& c, const CVector& a, const int32_t& n);
void Vec_AddTo(CVector& a, const CVector& b);
void Vec_SubFrom(CVector& a, const CVector& b);
void Vec_ScaleInPlace(CVector& a, const int32_t& s);
void Vec_DivInPlace(CVector& a, const int32_t& s);
void Vec_ShiftRightInPlace(CVector& a, const int32_t& n);
void Vec_ShiftLeftInPlace(CVector& a, const int32_t& n);
// a -= a >> shifts[axis], one 8-bit shift count per axis.
void Vec_DampByShift(CVector& a, const uint8_t* shifts);
void Vec_DeadZone(CVector& a);
bool Vec_Equal(const CVector& a, const CVector& b);
bool Vec_NotEqual(const CVector& a, const CVector& b);
void Vec_Negate(const CVector& a, CVector& b);
// Whole-unit length through the coprocessor.
int32_t Vec_Length(const CVector& a);
int32_t Vec_LengthSquared(const CVector& a);
void Vec_NormaliseGetLength(CVector& a);

// ---- short vectors (every result cut to 16 bits) ----
void SVec_ScalarMul(CSVector& c, const int32_t& s, const CSVector& a);
void SVec_ShiftRight(CSVector& c, const CSVector& a, const int32_t& n);
void SVec_Add(CSVector& a, const CSVector& b);
void SVec_DampByShift(CSVector& a, const uint8_t* shifts);
void SVec_DeadZone(CSVector& a);
void SVec_AddOut(CSVector& c, const CSVector& a, const CSVector& b);
void SVec_SubOut(CSVector& c, const CSVector& a, const CSVector& b);
void SVec_Scale(CSVector& c, const CSVector& a, const int32_t& s);
void SVec_Div(CSVector& c, const CSVector& a, const int32_t& s);
void SVec_ShiftLeft(CSVector& c, const CSVector& a, const int32_t& n);
void SVec_SubFrom(CSVector& a, const CSVector& b);
void SVec_ScaleInPlace(CSVector& a, const int32_t& s);
void SVec_DivInPlace(CSVector& a, const int32_t& s);
void SVec_ShiftRightInPlace(CSVector& a, const int32_t& n);
void SVec_ShiftLeftInPlace(CSVector& a, const int32_t& n);
bool SVec_Equal(const CSVector& a, const CSVector& b);
bool SVec_NotEqual(const CSVector& a, const CSVector& b);
void SVec_Negate(const CSVector& a, CSVector& b);
int32_t SVec_Length(const CSVector& a);

// ---- angles (4096 to a turn) ----
void Angle_Wrap(CSVector& a);
// out = a - b per component, wrapped into -2048..2048.
void Angle_Difference(const CSVector& a, CSVector& out, const CSVector& b);

// ---- value helpers ----
void Vector_Zero(CVector& v);
void Vector_ZeroB(CVector& v);
void Vector_Set(CVector& v, int32_t x, int32_t y, int32_t z);
void Vec_Set3(CVector& v, int32_t x, int32_t y, int32_t z);
void ShortVector_Zero(CSVector& v);
void ShortVector_Set(CSVector& v, int16_t x, int16_t y, int16_t z);
void ShortVector_Set3(CSVector& v, int16_t x, int16_t y, int16_t z);
void Colour_Zero(CColour& c);
void Colour_Set(CColour& c, uint8_t r, uint8_t g, uint8_t b);
void Colour_SetCopy(CColour& c, uint8_t r, uint8_t g, uint8_t b);

// ---- quaternions (4096 = 1.0) ----
class CQuat : public CClass {
 public:
  CQuat() = default;
  CQuat(int32_t qx, int32_t qy, int32_t qz, int32_t qw) : x(qx), y(qy), z(qz), w(qw) {}
  CQuat(const CQuat& q) : CClass(q), x(q.x), y(q.y), z(q.z), w(q.w) {}
  CQuat& operator=(const CQuat& q);
  ~CQuat() override;

  void Normalize();
  // this = this (x) b.
  void Multiply(const CQuat& b);
  // b (x) this.
  CQuat operator*(const CQuat& b) const;

  // Axis along v, angle its length (4096 a full turn).
  static CQuat FromRotationVector(const CVector& v);
  static CQuat FromRotX(int32_t angle);
  static CQuat FromRotY(int32_t angle);
  static CQuat FromRotZ(int32_t angle);

  void ToMatrix(MatrixRecord& m) const;
  static void FromMatrix(const MatrixRecord& m, CQuat& q);
  // t: 0..4096 from a to b along the shorter great arc.
  static void Slerp(CQuat a, CQuat b, int32_t t, CQuat& out);

  int32_t x = 0, y = 0, z = 0, w = 0;
};

// Uncalled members of the quaternion module.
int32_t Quat_ReturnZero();
void Quat_Empty();
void Quat_EmptyB();
void Quat_EmptyC();
