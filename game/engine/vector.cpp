/*
 * Does fixed-point arithmetic on 32-bit vectors, 16-bit vectors and quaternions. Results wrap or
 * are cut to the width of the field rather than saturating. Most in-place forms pass the same
 * vector as source and output, which works because each result is complete before it is assigned.
 * Quaternions hold 4096 as 1: they are built from angles or matrices, combined or interpolated,
 * and turned back into a matrix. Lengths go through the shared coprocessor registers and overwrite
 * what was there.
 */
#include "game/engine/vector.h"

#include <initializer_list>


#include "game/engine/utils.h"
#include "pc/fixmath.h"
#include "pc/geocop.h"
#include "pc/matrix.h"

namespace {

// 32-bit wrapping arithmetic, as the target's registers behave.
inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }
inline int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }
// The count is masked to 0..31, because C++ leaves larger shifts undefined; a count of 32
// therefore shifts by nothing.
inline int32_t Shl(int32_t a, int32_t n) { return static_cast<int32_t>(uint32_t(a) << (n & 31)); }
inline int32_t Shr(int32_t a, int32_t n) { return a >> (n & 31); }
// Truncating division; a zero divisor keeps the value, and the one overflowing
// quotient wraps instead of trapping.
inline int32_t Div(int32_t a, int32_t s) {
  if (s == 0) return a;
  if (s == -1) return Sub(0, a);
  return a / s;
}
// Keeps the low 16 bits, so 40000 becomes -25536.
inline int16_t Cut(int32_t v) { return static_cast<int16_t>(v); }

// Squares the three values on the coprocessor and takes the root of the sum.
int32_t CoprocessorLength(int16_t a, int16_t b, int16_t c) {
  GeoCopRegisters.result1 = a;
  GeoCopRegisters.result2 = b;
  GeoCopRegisters.result3 = c;
  GeoCop_SquareResults();
  const int32_t sum = Add(Add(GeoCopRegisters.accum1, GeoCopRegisters.accum2), GeoCopRegisters.accum3);
  return Math_SqrtInt(sum);
}

// Adds or takes away a single turn, so the input must already be within a turn and a half.
inline int32_t WrapHalfTurn(int32_t d) {
  if (d < -2048) d += 4096;
  if (d > 2048) d -= 4096;
  return d;
}

}  // namespace

// ---- long vectors ----

void Vec_Add(CVector& c, const CVector& a, const CVector& b) { c = {Add(a.x, b.x), Add(a.y, b.y), Add(a.z, b.z)}; }
void Vec_Sub(CVector& c, const CVector& a, const CVector& b) { c = {Sub(a.x, b.x), Sub(a.y, b.y), Sub(a.z, b.z)}; }
// The factor is a plain integer, not 4.12: nothing is shifted back. It may refer to a part of the
// output, since all three products are made before the assignment.
void Vec_Scale(CVector& c, const CVector& a, const int32_t& s) { c = {Mul(a.x, s), Mul(a.y, s), Mul(a.z, s)}; }
void Vec_ScalarMul(CVector& c, const int32_t& s, const CVector& a) { c = {Mul(s, a.x), Mul(s, a.y), Mul(s, a.z)}; }
void Vec_Div(CVector& c, const CVector& a, const int32_t& s) { c = {Div(a.x, s), Div(a.y, s), Div(a.z, s)}; }
// Rounds down, where Vec_Div rounds towards zero: -1 shifted by 1 stays -1, but -1 divided by 2 is
// 0.
void Vec_ShiftRight(CVector& c, const CVector& a, const int32_t& n) { c = {Shr(a.x, n), Shr(a.y, n), Shr(a.z, n)}; }
void Vec_ShiftLeft(CVector& c, const CVector& a, const int32_t& n) { c = {Shl(a.x, n), Shl(a.y, n), Shl(a.z, n)}; }
void Vec_AddTo(CVector& a, const CVector& b) { Vec_Add(a, a, b); }
void Vec_SubFrom(CVector& a, const CVector& b) { Vec_Sub(a, a, b); }
void Vec_ScaleInPlace(CVector& a, const int32_t& s) { Vec_Scale(a, a, s); }
void Vec_DivInPlace(CVector& a, const int32_t& s) { Vec_Div(a, a, s); }
void Vec_ShiftRightInPlace(CVector& a, const int32_t& n) { Vec_ShiftRight(a, a, n); }
void Vec_ShiftLeftInPlace(CVector& a, const int32_t& n) { Vec_ShiftLeft(a, a, n); }

// Takes 1 / 2^shift off each axis: 1600 with shift 4 becomes 1500. Small positive values stick,
// since 15 >> 4 is 0, while negative ones creep up to 0. A shift of 0 clears the axis.
void Vec_DampByShift(CVector& a, const uint8_t* shifts) {
  a.x = Sub(a.x, Shr(a.x, shifts[0]));
  a.y = Sub(a.y, Shr(a.y, shifts[1]));
  a.z = Sub(a.z, Shr(a.z, shifts[2]));
}

// Clears each axis on its own once it is within half a unit of zero in 20.12, both ends included.
// This removes the remainder that Vec_DampByShift cannot.
void Vec_DeadZone(CVector& a) {
  for (int32_t* c : {&a.x, &a.y, &a.z})
    if (*c >= -2048 && *c <= 2048) *c = 0;
}

bool Vec_Equal(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Vec_NotEqual(const CVector& a, const CVector& b) { return !Vec_Equal(a, b); }
void Vec_Negate(const CVector& a, CVector& b) { b = {Sub(0, a.x), Sub(0, a.y), Sub(0, a.z)}; }

// Gives whole units from a 20.12 vector. Each axis is cut to 16 bits, so it must lie within
// -32768..32767 units.
int32_t Vec_Length(const CVector& a) { return CoprocessorLength(Cut(a.x >> 12), Cut(a.y >> 12), Cut(a.z >> 12)); }

// Squares the full whole-unit values without the coprocessor, so axes are not cut to 16 bits. The
// sum fits up to a length of 46340 units.
int32_t Vec_LengthSquared(const CVector& a) {
  const int32_t x = a.x >> 12, y = a.y >> 12, z = a.z >> 12;
  return Add(Add(Mul(x, x), Mul(y, y)), Mul(z, z));
}

// Hands back no length. A vector whose whole-unit length is 0 is left unchanged, where
// Utils_Normalize would set it to zero; other vectors end up about 4096 long.
void Vec_NormaliseGetLength(CVector& a) {
  const int32_t len = Vec_Length(a);
  if (len < 1) return;
  a = {a.x / len, a.y / len, a.z / len};
}

// ---- short vectors ----

void SVec_ScalarMul(CSVector& c, const int32_t& s, const CSVector& a) {
  // The product is made in 32 bits and then cut, so 300 * 200 = 60000 is stored as -5536.
  c = {Cut(Mul(s, a.x)), Cut(Mul(s, a.y)), Cut(Mul(s, a.z))};
}
void SVec_ShiftRight(CSVector& c, const CSVector& a, const int32_t& n) {
  c = {Cut(Shr(a.x, n)), Cut(Shr(a.y, n)), Cut(Shr(a.z, n))};
}
// Adds into its first argument, unlike Vec_Add, whose first argument is only the output.
// SVec_AddOut is the three-operand form.
void SVec_Add(CSVector& a, const CSVector& b) { SVec_AddOut(a, a, b); }

void SVec_DampByShift(CSVector& a, const uint8_t* shifts) {
  a.x = Cut(a.x - Shr(a.x, shifts[0]));
  a.y = Cut(a.y - Shr(a.y, shifts[1]));
  a.z = Cut(a.z - Shr(a.z, shifts[2]));
}

// The limit is one raw step, not half a unit as in Vec_DeadZone, because short vectors carry no
// 12-bit fraction here.
void SVec_DeadZone(CSVector& a) {
  for (int16_t* c : {&a.x, &a.y, &a.z})
    if (*c >= -1 && *c <= 1) *c = 0;
}

void SVec_AddOut(CSVector& c, const CSVector& a, const CSVector& b) {
  c = {Cut(a.x + b.x), Cut(a.y + b.y), Cut(a.z + b.z)};
}
void SVec_SubOut(CSVector& c, const CSVector& a, const CSVector& b) {
  c = {Cut(a.x - b.x), Cut(a.y - b.y), Cut(a.z - b.z)};
}
void SVec_Scale(CSVector& c, const CSVector& a, const int32_t& s) {
  c = {Cut(Mul(a.x, s)), Cut(Mul(a.y, s)), Cut(Mul(a.z, s))};
}
void SVec_Div(CSVector& c, const CSVector& a, const int32_t& s) {
  c = {Cut(Div(a.x, s)), Cut(Div(a.y, s)), Cut(Div(a.z, s))};
}
void SVec_ShiftLeft(CSVector& c, const CSVector& a, const int32_t& n) {
  c = {Cut(Shl(a.x, n)), Cut(Shl(a.y, n)), Cut(Shl(a.z, n))};
}
void SVec_SubFrom(CSVector& a, const CSVector& b) { SVec_SubOut(a, a, b); }
void SVec_ScaleInPlace(CSVector& a, const int32_t& s) { SVec_Scale(a, a, s); }
void SVec_DivInPlace(CSVector& a, const int32_t& s) { SVec_Div(a, a, s); }
void SVec_ShiftRightInPlace(CSVector& a, const int32_t& n) { SVec_ShiftRight(a, a, n); }
void SVec_ShiftLeftInPlace(CSVector& a, const int32_t& n) { SVec_ShiftLeft(a, a, n); }
bool SVec_Equal(const CSVector& a, const CSVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool SVec_NotEqual(const CSVector& a, const CSVector& b) { return !SVec_Equal(a, b); }
// -32768 has no positive partner in 16 bits and stays -32768.
void SVec_Negate(const CSVector& a, CSVector& b) { b = {Cut(-a.x), Cut(-a.y), Cut(-a.z)}; }
// Uses the raw values with no shift, unlike Vec_Length.
int32_t SVec_Length(const CSVector& a) { return CoprocessorLength(a.x, a.y, a.z); }

// ---- angles ----

void Angle_Wrap(CSVector& a) {
  // The mask also brings negative angles into 0..4095: -1 becomes 4095.
  a.x = Cut(a.x & 4095);
  a.y = Cut(a.y & 4095);
  a.z = Cut(a.z & 4095);
}

// The output sits between the operands, and the result is a minus b the short way round: 100 minus
// 4000 is -3900, which wraps to 196. Angles already in 0..4095 need no more than the one
// correction.
void Angle_Difference(const CSVector& a, CSVector& out, const CSVector& b) {
  out.x = Cut(WrapHalfTurn(Cut(a.x - b.x)));
  out.y = Cut(WrapHalfTurn(Cut(a.y - b.y)));
  out.z = Cut(WrapHalfTurn(Cut(a.z - b.z)));
}

// ---- value helpers ----

void Vector_Zero(CVector& v) { v = {0, 0, 0}; }
void Vector_ZeroB(CVector& v) { v = {0, 0, 0}; }
void Vector_Set(CVector& v, int32_t x, int32_t y, int32_t z) { v = {x, y, z}; }
void Vec_Set3(CVector& v, int32_t x, int32_t y, int32_t z) { v = {x, y, z}; }
void ShortVector_Zero(CSVector& v) { v = {0, 0, 0}; }
void ShortVector_Set(CSVector& v, int16_t x, int16_t y, int16_t z) { v = {x, y, z}; }
void ShortVector_Set3(CSVector& v, int16_t x, int16_t y, int16_t z) { v = {x, y, z}; }
void Colour_Zero(CColour& c) { c = {0, 0, 0}; }
void Colour_Set(CColour& c, uint8_t r, uint8_t g, uint8_t b) { c = {r, g, b}; }
void Colour_SetCopy(CColour& c, uint8_t r, uint8_t g, uint8_t b) { c = {r, g, b}; }

// ---- quaternions ----

CQuat& CQuat::operator=(const CQuat& q) {
  x = q.x;
  y = q.y;
  z = q.z;
  w = q.w;
  return *this;
}

CQuat::~CQuat() = default;

void CQuat::Normalize() {
  // A unit quaternion sums to 2^24, which leaves room for magnitudes up to 46340 before the sum
  // passes 31 bits.
  const int32_t sq = Add(Add(Mul(x, x), Mul(y, y)), Add(Mul(z, z), Mul(w, w)));
  int32_t n = Math_SqrtViaDouble(sq);
  // A zero quaternion divides by 1 and stays zero instead of becoming the identity.
  if (n == 0) n = 1;
  x = Div(Shl(x, 12), n);
  y = Div(Shl(y, 12), n);
  z = Div(Shl(z, 12), n);
  w = Div(Shl(w, 12), n);
}

void CQuat::Multiply(const CQuat& b) {
  // The old parts are needed after x, y and z have been overwritten. Only this object is copied,
  // so b must be a different one.
  const CQuat a = *this;
  x = Add(Add(Mul(a.x, b.w), Mul(a.w, b.x)), Sub(Mul(a.y, b.z), Mul(a.z, b.y))) >> 12;
  y = Add(Add(Mul(a.y, b.w), Mul(a.w, b.y)), Sub(Mul(a.z, b.x), Mul(a.x, b.z))) >> 12;
  z = Add(Add(Mul(a.z, b.w), Mul(a.w, b.z)), Sub(Mul(a.x, b.y), Mul(a.y, b.x))) >> 12;
  w = Sub(Sub(Mul(a.w, b.w), Mul(a.x, b.x)), Add(Mul(a.y, b.y), Mul(a.z, b.z))) >> 12;
}

// Starts from b and multiplies by this object, so a * b equals b.Multiply(a). The order matters
// because quaternion products do not commute.
CQuat CQuat::operator*(const CQuat& b) const {
  CQuat r(b);
  r.Multiply(*this);
  return r;
}

// The direction of v is the axis and its length the angle, 4096 a turn. (0, 1024, 0) is a quarter
// turn about y and gives y and w of about 2896. A zero vector has no axis and gives the identity.
CQuat CQuat::FromRotationVector(const CVector& v) {
  const int32_t len = Math_SqrtInt(Add(Add(Mul(v.x, v.x), Mul(v.y, v.y)), Mul(v.z, v.z)));
  if (len == 0) return CQuat(0, 0, 0, 4096);
  int32_t u[3] = {v.x, v.y, v.z};
  Vector_Normalize12(u);
  // A quaternion holds the sine and cosine of half the angle. The shift drops the lowest bit, so
  // odd angles act like the even one below.
  const int32_t s = Math_SinFixed(len >> 1);
  const int32_t c = Math_CosFixed(len >> 1);
  return CQuat(Mul(u[0], s) >> 12, Mul(u[1], s) >> 12, Mul(u[2], s) >> 12, c);
}

CQuat CQuat::FromRotX(int32_t angle) { return CQuat(Math_SinFixed(angle >> 1), 0, 0, Math_CosFixed(angle >> 1)); }
CQuat CQuat::FromRotY(int32_t angle) { return CQuat(0, Math_SinFixed(angle >> 1), 0, Math_CosFixed(angle >> 1)); }
CQuat CQuat::FromRotZ(int32_t angle) { return CQuat(0, 0, Math_SinFixed(angle >> 1), Math_CosFixed(angle >> 1)); }

void CQuat::ToMatrix(MatrixRecord& m) const {
  // Shifting by 11 instead of 12 doubles the product in the same step. The quaternion must be of
  // unit length, since the diagonal is taken as 4096 minus two of these.
  auto twice = [](int32_t p, int32_t q) { return static_cast<int32_t>(Cut(Mul(p, q) >> 11)); };
  const int32_t xx = twice(x, x), yy = twice(y, y), zz = twice(z, z);
  const int32_t xy = twice(x, y), xz = twice(x, z), yz = twice(y, z);
  const int32_t wx = twice(w, x), wy = twice(w, y), wz = twice(w, z);
  m.m[0][0] = Cut(4096 - (yy + zz));
  m.m[0][1] = Cut(xy + wz);
  m.m[0][2] = Cut(xz - wy);
  m.m[1][0] = Cut(xy - wz);
  m.m[1][1] = Cut(4096 - (zz + xx));
  m.m[1][2] = Cut(yz + wx);
  m.m[2][0] = Cut(xz + wy);
  m.m[2][1] = Cut(yz - wx);
  m.m[2][2] = Cut(4096 - (yy + xx));
  // Any translation the record held is lost, so set it after this call.
  m.t[0] = m.t[1] = m.t[2] = 0;
}

void CQuat::FromMatrix(const MatrixRecord& m, CQuat& q) {
  auto e = [&](int i, int j) { return static_cast<int32_t>(m.m[i][j]); };
  // 8388608 is 2^23. As r is twice the chosen part, 2^23 / r followed by a shift of 12 divides a
  // difference by four times that part. The zero test avoids a division by zero and gives 0 for
  // the other parts.
  auto factor = [](int32_t r) { return r == 0 ? 0 : 8388608 / r; };
  const int32_t trace = e(0, 0) + e(1, 1) + e(2, 2);
  // A positive trace means that w is large enough to divide by. The identity has trace 12288, so r
  // is 8192 and w is 4096.
  if (trace >= 1) {
    const int32_t r = Math_SqrtViaDouble(Mul(trace + 4096, 4096));
    const int32_t f = factor(r);
    q.w = r >> 1;
    q.x = Mul(e(1, 2) - e(2, 1), f) >> 12;
    q.y = Mul(e(2, 0) - e(0, 2), f) >> 12;
    q.z = Mul(e(0, 1) - e(1, 0), f) >> 12;
    return;
  }
  static const int kNext[3] = {1, 2, 0};
  // Otherwise the largest diagonal entry picks the part to solve first, which keeps r well away
  // from zero. A half turn about y has the diagonal (-4096, 4096, -4096), so i is 1, y becomes
  // 4096 and w 0.
  int i = e(0, 0) < e(1, 1) ? 1 : 0;
  if (e(i, i) < e(2, 2)) i = 2;
  // j and k follow i in cyclic order; swapping them would flip the sign of w.
  const int j = kNext[i], k = kNext[j];
  const int32_t r = Math_SqrtViaDouble(Mul(e(i, i) - (e(j, j) + e(k, k)) + 4096, 4096));
  const int32_t f = factor(r);
  int32_t c[3];
  c[i] = r >> 1;
  q.w = Mul(e(j, k) - e(k, j), f) >> 12;
  c[j] = Mul(e(i, j) + e(j, i), f) >> 12;
  c[k] = Mul(e(i, k) + e(k, i), f) >> 12;
  q.x = c[0];
  q.y = c[1];
  q.z = c[2];
}

// a and b are copies, so normalising and negating them leaves the caller's values alone. t runs
// from 0 for a to 4096 for b.
void CQuat::Slerp(CQuat a, CQuat b, int32_t t, CQuat& out) {
  a.Normalize();
  b.Normalize();
  int32_t cosv = Add(Add(Mul(a.x, b.x), Mul(a.y, b.y)), Add(Mul(a.z, b.z), Mul(a.w, b.w))) >> 12;
  // A quaternion and its negative are the same rotation; negating one makes the blend take the
  // shorter way.
  if (cosv < 0) {
    cosv = -cosv;
    a = CQuat(-a.x, -a.y, -a.z, -a.w);
  }
  // Rounding can lift the product of two unit quaternions slightly above 4096.
  if (cosv > 4096) cosv = 4096;
  int32_t s0, s1;
  // A cosine of 3968 or more counts as nearly equal, which avoids dividing by a small sine.
  const int32_t theta = 4096 - cosv < 129 ? 0 : Utils_AcosAngle(cosv);
  const int32_t d = theta ? Math_SinFixed(theta) : 0;
  if (d == 0) {
    // Nearly equal: a straight blend is as good and needs no division.
    s0 = 4096 - t;
    s1 = t;
  } else {
    // Each weight is the sine of its share of theta over the sine of theta. At theta 1024 and t
    // 2048 both are about 2896.
    s0 = Shl(Math_SinFixed(Mul(4096 - t, theta) >> 12), 12) / d;
    s1 = Shl(Math_SinFixed(Mul(t, theta) >> 12), 12) / d;
  }
  out.x = Add(Mul(s0, a.x), Mul(s1, b.x)) >> 12;
  out.y = Add(Mul(s0, a.y), Mul(s1, b.y)) >> 12;
  out.z = Add(Mul(s0, a.z), Mul(s1, b.z)) >> 12;
  out.w = Add(Mul(s0, a.w), Mul(s1, b.w)) >> 12;
  // The straight blend falls a little short of unit length and the shifts round down, so the
  // result is scaled back to 4096.
  out.Normalize();
}

int32_t Quat_ReturnZero() { return 0; }
void Quat_Empty() {}
void Quat_EmptyB() {}
void Quat_EmptyC() {}
