// Matrix helpers. The rotation builders multiply through the coprocessor, so
// their elements saturate like every other product and the registers change.
#include "pc/matrix.h"

#include <cstring>

#include "pc/fixmath.h"

namespace {

// These are the program's one set of coprocessor registers, not a private copy, so a matrix or
// vector a caller had loaded may be gone after a call into these helpers.
constexpr GeoCopRegisterFile& R = GeoCopRegisters;

// The values are cut to their low 16 bits here, not saturated: 40000 goes in as -25536.
void SetResults(int32_t a, int32_t b, int32_t c) {
  R.result1 = static_cast<int16_t>(a);
  R.result2 = static_cast<int16_t>(b);
  R.result3 = static_cast<int16_t>(c);
}

// Sine and cosine of a game angle at the table's 1024 steps to a turn; the
// angle is deliberately not reduced first.
void AngleSinCos(int32_t angle, int32_t* s, int32_t* c) {
  int32_t t = 0;
  Fix_Mul(angle, 25736, &t, 12);
  *s = 0;
  *c = 0;
  Fix_SinCos(t, s, c, 12);
}

// m = m x rot, column by column through the rotation product.
void MultiplyRight(MatrixRows m, const int16_t (&rot)[3][3]) {
  // All of m is loaded before the loop because each pass overwrites one column of m, while the
  // later passes still need the old rows.
  std::memcpy(R.rotMatrix, m, sizeof R.rotMatrix);
  for (int k = 0; k < 3; ++k) {
    SetResults(rot[0][k], rot[1][k], rot[2][k]);
    GeoCop_RotTimesResults();
    m[0][k] = R.result1;
    m[1][k] = R.result2;
    m[2][k] = R.result3;
  }
}

int16_t S16(int32_t v) { return static_cast<int16_t>(v); }

void RotationX(int32_t angle, int16_t (&r)[3][3]) {
  int32_t s, c;
  AngleSinCos(angle, &s, &c);
  // With 4096 as 1.0, a quarter turn (s = 4096, c = 0) gives rows {4096, 0, 0}, {0, 0, -4096}, {0,
  // 4096, 0}, which takes the y axis to the z axis.
  int16_t rot[3][3] = {{4096, 0, 0}, {0, S16(c), S16(-s)}, {0, S16(s), S16(c)}};
  std::memcpy(r, rot, sizeof rot);
}

void RotationY(int32_t angle, int16_t (&r)[3][3]) {
  int32_t s, c;
  AngleSinCos(angle, &s, &c);
  // The minus sign sits below the diagonal here, unlike in the X and Z builders, so that a
  // positive quarter turn takes z to x.
  int16_t rot[3][3] = {{S16(c), 0, S16(s)}, {0, 4096, 0}, {S16(-s), 0, S16(c)}};
  std::memcpy(r, rot, sizeof rot);
}

void RotationZ(int32_t angle, int16_t (&r)[3][3]) {
  int32_t s, c;
  AngleSinCos(angle, &s, &c);
  int16_t rot[3][3] = {{S16(c), S16(-s), 0}, {S16(s), S16(c), 0}, {0, 0, 4096}};
  std::memcpy(r, rot, sizeof rot);
}

// m1 = matrix x m0, column by column through the given product.
void MultiplyLeft(ConstMatrixRows m0, MatrixRows m1, void (*product)()) {
  int16_t in[3][3];
  // Working from a copy lets m0 and m1 be the same matrix.
  std::memcpy(in, m0, sizeof in);
  for (int k = 0; k < 3; ++k) {
    SetResults(in[0][k], in[1][k], in[2][k]);
    product();
    m1[0][k] = R.result1;
    m1[1][k] = R.result2;
    m1[2][k] = R.result3;
  }
}

void SetVector(GeoCopVector& v, int16_t x, int16_t y, int16_t z) {
  v.x = x;
  v.y = y;
  v.z = z;
}

}  // namespace

void Matrix_RotateX(int32_t angle, MatrixRows m) {
  int16_t r[3][3];
  RotationX(angle, r);
  MultiplyRight(m, r);
}

void Matrix_RotateY(int32_t angle, MatrixRows m) {
  int16_t r[3][3];
  RotationY(angle, r);
  MultiplyRight(m, r);
}

void Matrix_RotateZ(int32_t angle, MatrixRows m) {
  int16_t r[3][3];
  RotationZ(angle, r);
  MultiplyRight(m, r);
}

// Each step multiplies on the right, so a column vector is turned by Z first, then X, then Y. The
// angles are read after m has been set to identity, so they must not lie inside m.
MatrixRows Matrix_FromAngles(const int16_t* angles, MatrixRows m) {
  Matrix_Identity(m);
  Matrix_RotateY(angles[1], m);
  Matrix_RotateX(angles[0], m);
  Matrix_RotateZ(angles[2], m);
  return m;
}

MatrixRows Matrix_FromAnglesB(const int16_t* angles, MatrixRows m) {
  return Matrix_FromAngles(angles, m);
}

MatrixRows Matrix_FromAnglesYXZ(const int16_t* angles, MatrixRows m) {
  return Matrix_FromAngles(angles, m);
}

MatrixRows Matrix_FromAnglesZYX(const int16_t* angles, MatrixRows m) {
  Matrix_Identity(m);
  Matrix_RotateZ(angles[2], m);
  Matrix_RotateY(angles[1], m);
  Matrix_RotateX(angles[0], m);
  return m;
}

// The order here is Rz x Rx x Ry, which neither of the step-by-step builders gives. The products
// go through Matrix_Multiply, so they wrap instead of saturating.
MatrixRows Matrix_FromAnglesDirect(const int16_t* angles, MatrixRows m) {
  int16_t rx[3][3], ry[3][3], rz[3][3], xy[3][3];
  RotationX(angles[0], rx);
  RotationY(angles[1], ry);
  RotationZ(angles[2], rz);
  Matrix_Multiply(xy, rx, ry);
  Matrix_Multiply(m, rz, xy);
  return m;
}

void Matrix_Multiply(MatrixRows out, ConstMatrixRows a, ConstMatrixRows b) {
  // The product is built in r so that out may be a or b.
  int16_t r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      // Three products of -32768 by -32768 add up to more than a signed 32-bit value holds, so the
      // sum is unsigned and wraps. The shift comes once, after the sum: 2048 x 2048 alone gives
      // 4194304 >> 12 = 1024, or 0.5 x 0.5 = 0.25.
      uint32_t s = 0;
      for (int j = 0; j < 3; ++j) s += static_cast<uint32_t>(a[i][j] * b[j][k]);
      r[i][k] = static_cast<int16_t>(static_cast<int32_t>(s) >> 12);
    }
  std::memcpy(out, r, sizeof r);
}

void Matrix_MulByRotation(ConstMatrixRows m0, MatrixRows m1) {
  MultiplyLeft(m0, m1, GeoCop_RotTimesResults);
}

void Matrix_MulByLight(ConstMatrixRows m0, MatrixRows m1) {
  MultiplyLeft(m0, m1, GeoCop_LightTimesResults);
}

// Column k is multiplied by scale[k], which is m x diag(scale): the scaling acts on a vector
// before the rotation does. A factor of 4096 leaves its column's size as it was.
void Matrix_ScaleColumns(const int16_t* scale, MatrixRows m) {
  for (int k = 0; k < 3; ++k) {
    R.result0 = scale[k];
    SetResults(m[0][k], m[1][k], m[2][k]);
    GeoCop_ScaleResults();
    m[0][k] = R.result1;
    m[1][k] = R.result2;
    m[2][k] = R.result3;
  }
}

// The two matrices must be distinct. In place, [1][0] would be overwritten with [0][1] before its
// own value had been read.
void Matrix_Transpose(ConstMatrixRows in, MatrixRows out) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[j][i] = in[i][j];
}

MatrixRows Matrix_TransposeB(ConstMatrixRows in, MatrixRows out) {
  Matrix_Transpose(in, out);
  return out;
}

void Matrix_Copy(ConstMatrixRows in, MatrixRows out) { std::memmove(out, in, 9 * sizeof(int16_t)); }

void Matrix_Identity(MatrixRows m) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 4096 : 0;
}

void Matrix_Zero(MatrixRows m) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = 0;
}

void Matrix_SetTranslation(MatrixRecord* m, const int32_t* t) {
  for (int i = 0; i < 3; ++i) m->t[i] = t[i];
}

void Matrix_Compose(CompactTransform* out, const CompactTransform* a, const CompactTransform* b) {
  const CompactTransform ca = *a, cb = *b;
  CompactTransform r;
  GeoCop_LoadRotTrans(&ca);
  GeoCopVector* vs[3] = {&R.vector0, &R.vector1, &R.vector2};
  // Each triple m[k] is treated as one column vector, and its product goes back to the same triple
  // of r.
  for (int k = 0; k < 3; ++k) SetVector(*vs[k], cb.m[k][0], cb.m[k][1], cb.m[k][2]);
  void (*products[3])() = {GeoCop_RotTimesV0, GeoCop_RotTimesV1, GeoCop_RotTimesV2};
  for (int k = 0; k < 3; ++k) {
    products[k]();
    r.m[k][0] = R.result1;
    r.m[k][1] = R.result2;
    r.m[k][2] = R.result3;
  }
  // The translation goes in only after the three products, since they deliver their output in
  // these same registers. With a still loaded, this gives a's rotation x b.t + a.t.
  SetResults(cb.t[0], cb.t[1], cb.t[2]);
  GeoCop_RotTimesResultsPlusTrans();
  r.t[0] = R.result1;
  r.t[1] = R.result2;
  r.t[2] = R.result3;
  *out = r;
}

void Matrix_ComposeB(CompactTransform* out, const CompactTransform* a, const CompactTransform* b) {
  const CompactTransform ca = *a, cb = *b;
  CompactTransform r;
  std::memcpy(R.rotMatrix, ca.m, sizeof R.rotMatrix);
  GeoCopVector* vs[3] = {&R.vector0, &R.vector1, &R.vector2};
  // Here the vectors are the columns of b.m, but the products are stored as rows, so r.m is the
  // transpose of a.m x b.m.
  for (int k = 0; k < 3; ++k) SetVector(*vs[k], cb.m[0][k], cb.m[1][k], cb.m[2][k]);
  void (*products[3])() = {GeoCop_RotTimesV0, GeoCop_RotTimesV1, GeoCop_RotTimesV2};
  for (int k = 0; k < 3; ++k) {
    products[k]();
    r.m[k][0] = R.result1;
    r.m[k][1] = R.result2;
    r.m[k][2] = R.result3;
  }
  // The new matrix replaces a's for the translation step, so r.t is a.t minus r.m x b.t.
  std::memcpy(R.rotMatrix, r.m, sizeof R.rotMatrix);
  SetResults(cb.t[0], cb.t[1], cb.t[2]);
  GeoCop_RotTimesResults();
  r.t[0] = static_cast<int16_t>(ca.t[0] - R.result1);
  r.t[1] = static_cast<int16_t>(ca.t[1] - R.result2);
  r.t[2] = static_cast<int16_t>(ca.t[2] - R.result3);
  *out = r;
}

int32_t* Matrix_ApplyToLongVector(ConstMatrixRows m, const int32_t* v, int32_t* out) {
  // The loop below reads m itself; this load leaves m in the rotation registers for whatever runs
  // next.
  std::memmove(R.rotMatrix, m, sizeof R.rotMatrix);
  int32_t in[3] = {v[0], v[1], v[2]};
  int32_t r[3];
  for (int i = 0; i < 3; ++i) {
    uint32_t s = 0;
    for (int j = 0; j < 3; ++j) {
      int32_t p = 0;
      // The products are formed in 32 bits outside the registers, so vector components need not
      // fit in 16 bits. Each is scaled down before it is added.
      Fix_Mul(m[i][j], in[j], &p, 12);
      s += static_cast<uint32_t>(p);
    }
    r[i] = static_cast<int32_t>(s);
  }
  for (int i = 0; i < 3; ++i) out[i] = r[i];
  return out;
}

int32_t Vector_Normalize12(int32_t* v) { return Fix_Normalize3(v, 12); }

void Prim_SetDrawArea(void* prim, const int16_t* rect) {
  unsigned char* p = static_cast<unsigned char*>(prim);
  const uint32_t code = 0xE3000000u;
  // A zero width or height becomes 1, so {10, 20, 0, 240} is stored as {10, 20, 1, 240}. Negative
  // sizes pass unchanged.
  int16_t area[4] = {rect[0], rect[1], rect[2] == 0 ? int16_t{1} : rect[2],
                     rect[3] == 0 ? int16_t{1} : rect[3]};
  std::memcpy(p + 4, &code, sizeof code);
  std::memcpy(p + 8, area, sizeof area);
}

// Only the accumulators and the factor are set here; result1 to result3 enter the operation as the
// caller left them.
void GeoCop_InterpolateFrom(const int16_t* v, int16_t factor) {
  R.accum1 = v[0];
  R.accum2 = v[1];
  R.accum3 = v[2];
  R.result0 = factor;
  GeoCop_AccumulateScaled();
}

// The caller loads vector0 first. The matrix stays in the rotation registers afterwards.
void GeoCop_RotateVector0By(ConstMatrixRows m) {
  std::memmove(R.rotMatrix, m, sizeof R.rotMatrix);
  GeoCop_RotTimesV0();
}

void GeoCop_CrossWithResults(const int16_t* v) {
  // The operation takes its first vector from the matrix diagonal, so a rotation loaded earlier
  // must be loaded again after this call.
  R.rotMatrix[0][0] = v[0];
  R.rotMatrix[1][1] = v[1];
  R.rotMatrix[2][2] = v[2];
  GeoCop_OuterProduct();
}

void GeoCop_NormalizeResults() {
  int32_t r[3] = {R.result1, R.result2, R.result3};
  GeoCop_SquareResults();
  uint32_t sum = static_cast<uint32_t>(R.accum1) + static_cast<uint32_t>(R.accum2) +
                 static_cast<uint32_t>(R.accum3);
  int32_t s = static_cast<int32_t>(sum);
  // A zero vector, or a sum that wraps to a negative value, counts as length 0 and its components
  // go back unscaled. Otherwise (300, 0, 400), with length 500, becomes (2457, 0, 3276), as the
  // division drops fractions.
  int32_t length = s <= 0 ? 0 : Math_SqrtInt(s);
  if (length != 0)
    for (int32_t& c : r) c = (c * 4096) / length;
  SetResults(r[0], r[1], r[2]);
}
