/*
 * Checks the 3x3 fixed-point matrix routines, in which 4096 stands for 1.0, and the coprocessor
 * register helpers that go with them. Each test starts from a fresh global register file, calls a
 * routine and compares the result with exact integers; several also look at what the call leaves
 * in the registers. Truncation, 16-bit wrap and saturation are part of the expected numbers, so a
 * change of rounding or of multiplication order shows up as a failure.
 */
#include "pc/matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "pc/fixmath.h"

namespace {

// A reference, so assigning to R in SetUp overwrites the global register file itself.
GeoCopRegisterFile& R = GeoCopRegisters;

using Rows = int16_t[3][3];

class Matrix : public ::testing::Test {
 protected:
  void SetUp() override { R = GeoCopRegisterFile{}; }
};

// Compares in row-major order: element 5 is m[1][2]. Only as many elements as the list holds are
// checked, so an empty list checks nothing, and more than nine would read past the matrix.
void ExpectRows(const int16_t (*m)[3], std::initializer_list<int16_t> want, const char* what) {
  int i = 0;
  for (int16_t w : want) {
    EXPECT_EQ(m[i / 3][i % 3], w) << what << " element " << i;
    ++i;
  }
}

TEST_F(Matrix, RotationAtZeroUsesTableCosine) {
  Rows m;
  Matrix_Identity(m);
  Matrix_RotateX(0, m);
  // The row of the rotation axis keeps 4096, while the other two are scaled by the cosine at angle
  // 0: 4096 * 4095 >> 12 = 4095.
  ExpectRows(m, {4096, 0, 0, 0, 4095, 0, 0, 0, 4095}, "RotateX(0)");
  Matrix_Identity(m);
  Matrix_RotateY(0, m);
  ExpectRows(m, {4095, 0, 0, 0, 4096, 0, 0, 0, 4095}, "RotateY(0)");
  Matrix_Identity(m);
  Matrix_RotateZ(0, m);
  ExpectRows(m, {4095, 0, 0, 0, 4095, 0, 0, 0, 4096}, "RotateZ(0)");
}

// Each diagonal element meets two of the three cosines, so at angle zero it is 4095 * 4095 >> 12 =
// 4094 and not 4096.
TEST_F(Matrix, FromAnglesTable) {
  const struct {
    int16_t angles[3];
    std::initializer_list<int16_t> yxz, zyx;
  } cases[] = {
      {{0, 0, 0}, {4094, 0, 0, 0, 4094, 0, 0, 0, 4094}, {4094, 0, 0, 0, 4094, 0, 0, 0, 4094}},
      {{0, 0, 1024}, {0, -4095, 0, 4094, 0, 0, 0, 0, 4094}, {}},
      {{0, 1024, 0}, {0, 0, 4094, 0, 4094, 0, -4095, 0, 0}, {}},
      {{1024, 0, 1024}, {0, -4095, 0, 0, 0, -4095, 4093, 0, 0}, {0, 0, 4094, 4094, 0, 0, 0, 4094, 0}},
  };
  for (const auto& c : cases) {
    Rows m, b, yxz;
    EXPECT_EQ(Matrix_FromAngles(c.angles, m), m);
    ExpectRows(m, c.yxz, "FromAngles");
    Matrix_FromAnglesB(c.angles, b);
    Matrix_FromAnglesYXZ(c.angles, yxz);
    // The three entry points must agree bit for bit, not just within rounding.
    EXPECT_EQ(std::memcmp(m, b, sizeof m), 0);
    EXPECT_EQ(std::memcmp(m, yxz, sizeof m), 0);
    // An empty list means the case has no ZYX expectation, and m keeps the first result.
    if (c.zyx.size()) {
      Matrix_FromAnglesZYX(c.angles, m);
      ExpectRows(m, c.zyx, "FromAnglesZYX");
    }
  }
}

TEST_F(Matrix, AnglesAreNotReducedButWrap) {
  Rows a, b;
  const int16_t zero[3] = {0, 0, 0}, turn[3] = {4096, 4096, 4096};
  Matrix_FromAngles(zero, a);
  Matrix_FromAngles(turn, b);
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  // 4096 units make a full turn, so -1024 and 3072 are the same angle.
  const int16_t neg[3] = {-1024, 0, 0}, pos[3] = {3072, 0, 0};
  Matrix_FromAngles(neg, a);
  Matrix_FromAngles(pos, b);
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  Matrix_Identity(a);
  Matrix_RotateX(-1024, a);  // sine -4096, cosine 0
  ExpectRows(a, {4096, 0, 0, 0, 0, 4096, 0, -4096, 0}, "RotateX(-1024)");
}

TEST_F(Matrix, RotateLeavesRegisters) {
  Rows m;
  Matrix_Identity(m);
  // A marker. The identity has zero here, as do the cleared registers, so without it the check
  // could not tell whether the old matrix was ever loaded.
  m[0][1] = 123;
  Matrix_RotateZ(512, m);
  EXPECT_EQ(R.rotMatrix[0][1], 123);  // the old m
  EXPECT_EQ(R.result3, m[2][2]);      // the last column
}

TEST_F(Matrix, MultiplyWrapsWhileCoprocessorSaturates) {
  Rows a, b, out;
  Matrix_Identity(a);
  a[0][0] = 16384;  // 4.0
  Matrix_Identity(b);
  b[0][0] = 16384;
  Matrix_Multiply(out, a, b);
  EXPECT_EQ(out[0][0], 0);  // 65536 stored as its low 16 bits
  // Matrix_MulByRotation takes its left factor from the register file, so a has to be put there
  // first. The product is again 65536, but this path clamps it to 32767.
  Matrix_Copy(a, R.rotMatrix);
  Matrix_MulByRotation(b, out);
  EXPECT_EQ(out[0][0], 32767);
  // m1 may be m0.
  Matrix_MulByRotation(b, b);
  EXPECT_EQ(b[0][0], 32767);
  EXPECT_EQ(b[1][1], 4096);
  Rows c = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  Matrix_Identity(R.lightMatrix);
  // 8192 is 2.0. Row 1 of c doubles, not column 1, which shows that the light matrix is the left
  // factor.
  R.lightMatrix[1][1] = 8192;
  Matrix_MulByLight(c, c);
  ExpectRows(c, {1, 2, 3, 8, 10, 12, 7, 8, 9}, "MulByLight");
}

TEST_F(Matrix, DirectOrderMultipliesWithoutCoprocessor) {
  // Rz x (Rx x Ry) with the table's 4095 cosine at angle 0.
  Rows m;
  const int16_t zero[3] = {0, 0, 0};
  EXPECT_EQ(Matrix_FromAnglesDirect(zero, m), m);
  ExpectRows(m, {4094, 0, 0, 0, 4094, 0, 0, 0, 4094}, "Direct(0, 0, 0)");
  const int16_t z90[3] = {0, 0, 1024};
  Matrix_FromAnglesDirect(z90, m);
  ExpectRows(m, {0, -4095, 0, 4094, 0, 0, 0, 0, 4094}, "Direct(0, 0, 1024)");
  // The matrix path reads sine and cosine a table step apart, so rows are
  // not exactly unit length; 300 units reads sine at step 74, cosine at 75.
  int32_t s = 0, c = 0, t = 0;
  Fix_Mul(300, 25736, &t, 12);
  Fix_SinCos(t, &s, &c, 12);
  EXPECT_EQ(s, SineTable256[74] >> 16);
  // Cosine at step n is sine at step 256 - n, a quarter turn being 256 steps of 4 units. 300 / 4
  // is exactly 75, yet the sine comes from step 74.
  EXPECT_EQ(c, SineTable256[256 - 75] >> 16);
}

TEST_F(Matrix, TransposeCopyZero) {
  Rows in = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, out;
  Matrix_Transpose(in, out);
  ExpectRows(out, {1, 4, 7, 2, 5, 8, 3, 6, 9}, "Transpose");
  Rows out2;
  // Transposing twice must give back the input.
  EXPECT_EQ(Matrix_TransposeB(out, out2), out2);
  EXPECT_EQ(std::memcmp(in, out2, sizeof in), 0);
  Matrix_Copy(in, out);
  EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
  Matrix_Zero(out);
  ExpectRows(out, {0, 0, 0, 0, 0, 0, 0, 0, 0}, "Zero");
  MatrixRecord rec{};
  // 1 << 20 does not fit in 16 bits, so this shows the translation is kept at full width.
  const int32_t t[3] = {1 << 20, -5, 7};
  Matrix_SetTranslation(&rec, t);
  EXPECT_EQ(rec.t[0], 1 << 20);
  EXPECT_EQ(rec.t[1], -5);
}

TEST_F(Matrix, ScaleColumns) {
  Rows m = {{4096, 3, -3}, {-1, 100, 0}, {5, 0, 4096}};
  Rows keep;
  Matrix_Copy(m, keep);
  const int16_t same[3] = {4096, 4096, 4096};
  Matrix_ScaleColumns(same, m);
  EXPECT_EQ(std::memcmp(m, keep, sizeof m), 0);
  const int16_t half[3] = {2048, 4096, 4096};
  Matrix_ScaleColumns(half, m);
  // The shift rounds down, not towards zero: -1 * 2048 >> 12 stays -1, and 5 * 2048 >> 12 is 2.
  ExpectRows(m, {2048, 3, -3, -1, 100, 0, 2, 0, 4096}, "half x");
  EXPECT_EQ(R.result0, 4096);
  EXPECT_EQ(R.colourQueue[0].b, 255);  // last column's z, 4096 >> 4 saturated
}

TEST_F(Matrix, ComposeMatchesItsFormula) {
  // a swaps y and z with one sign change, so a mixed-up row and column index gives a different
  // result.
  CompactTransform a{{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, {10, 20, 30}};
  CompactTransform b{{{2048, 0, 0}, {0, 4096, 1000}, {20000, 0, 4096}}, {100, -200, 300}};
  CompactTransform out;
  Matrix_Compose(&out, &a, &b);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) {
      int32_t s = 0;
      // Row k of b is treated as a vector and turned by a; the result becomes row k of out.
      for (int j = 0; j < 3; ++j) s += a.m[i][j] * b.m[k][j];
      EXPECT_EQ(out.m[k][i], std::clamp(s >> 12, -32768, 32767)) << k << i;
    }
  // The translation is a.t plus a applied to b.t: (100, -200, 300) turns into (100, -300, -200).
  EXPECT_EQ(out.t[0], 10 + 100);
  EXPECT_EQ(out.t[1], 20 - 300);
  EXPECT_EQ(out.t[2], 30 - 200);
  // In place: out may be an input.
  CompactTransform a2 = a;
  Matrix_Compose(&a2, &a2, &b);
  EXPECT_EQ(std::memcmp(&a2, &out, sizeof out), 0);
}

TEST_F(Matrix, ComposeBMatchesItsFormula) {
  CompactTransform a{{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, {10, 20, 30}};
  CompactTransform b{{{2048, 0, 0}, {0, 4096, 1000}, {0, 0, 4096}}, {100, -200, 300}};
  CompactTransform out;
  Matrix_ComposeB(&out, &a, &b);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) {
      int32_t s = 0;
      // Here b is read by columns, so out.m is the transpose of a x b.
      for (int j = 0; j < 3; ++j) s += a.m[i][j] * b.m[j][k];
      EXPECT_EQ(out.m[k][i], std::clamp(s >> 12, -32768, 32767)) << k << i;
    }
  for (int i = 0; i < 3; ++i) {
    int32_t s = 0;
    for (int j = 0; j < 3; ++j) s += out.m[i][j] * b.t[j];
    // The translation uses the finished out.m, not a.m. The rotated part is clamped first, and the
    // difference then keeps its low 16 bits.
    EXPECT_EQ(out.t[i], static_cast<int16_t>(a.t[i] - std::clamp(s >> 12, -32768, 32767))) << i;
  }
  CompactTransform b2 = b;
  Matrix_ComposeB(&b2, &a, &b2);
  EXPECT_EQ(std::memcmp(&b2, &out, sizeof out), 0);
}

TEST_F(Matrix, ApplyToLongVectorShiftsEachProduct) {
  Rows m;
  Matrix_Identity(m);
  // 4096 * (1 << 28) is 1 << 40, so the products need more than 32 bits before the shift.
  const int32_t v[3] = {1 << 28, -5, 3};
  int32_t out[3];
  EXPECT_EQ(Matrix_ApplyToLongVector(m, v, out), out);
  EXPECT_EQ(out[0], 1 << 28);
  EXPECT_EQ(out[1], -5);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(R.rotMatrix[0][0], 4096);
  Rows h = {{2048, 2048, 2048}, {0, 0, 0}, {0, 0, 0}};
  const int32_t ones[3] = {1, 1, 1};
  // Each product is 2048 >> 12 = 0. Adding first would give 6144 >> 12 = 1.
  Matrix_ApplyToLongVector(h, ones, out);
  EXPECT_EQ(out[0], 0);  // three halves, each truncated before the sum
  // Row 0 gives 2048 + 4096 - 2048 = 4096, which equals the old value, so the zero in element 1 is
  // what proves the write.
  int32_t inplace[3] = {4096, 8192, -4096};
  Matrix_ApplyToLongVector(h, inplace, inplace);
  EXPECT_EQ(inplace[0], 4096);
  EXPECT_EQ(inplace[1], 0);
}

TEST_F(Matrix, NormalizeVector) {
  int32_t v[3] = {3 * 4096, 4 * 4096, 0};
  Vector_Normalize12(v);
  // 3-4-5 triangle: 0.6 * 4096 = 2457.6 and 0.8 * 4096 = 3276.8, both truncated.
  EXPECT_EQ(v[0], 2457);
  EXPECT_EQ(v[1], 3276);
}

TEST_F(Matrix, DrawAreaPacket) {
  uint32_t packet[4] = {0xDEADBEEF, 0, 0, 0};
  const int16_t rect[4] = {-5, 7, 0, -3};
  Prim_SetDrawArea(packet, rect);
  EXPECT_EQ(packet[0], 0xDEADBEEFu);
  EXPECT_EQ(packet[1], 0xE3000000u);
  int16_t area[4];
  std::memcpy(area, &packet[2], sizeof area);
  EXPECT_EQ(area[0], -5);
  EXPECT_EQ(area[1], 7);
  // A zero in the third or fourth place is raised to 1, while the negative -3 passes unchanged.
  EXPECT_EQ(area[2], 1);
  EXPECT_EQ(area[3], -3);
  const int16_t rect2[4] = {0, 0, 640, 0};
  Prim_SetDrawArea(packet, rect2);
  std::memcpy(area, &packet[2], sizeof area);
  EXPECT_EQ(area[2], 640);
  EXPECT_EQ(area[3], 1);
}

TEST_F(Matrix, RegisterHelpers) {
  const int16_t start[3] = {16, 32, 4080};
  R.result1 = 160;
  R.result2 = 0;
  R.result3 = -4080;
  GeoCop_InterpolateFrom(start, 4096);
  EXPECT_EQ(R.result0, 4096);
  // Start plus result times 4096 >> 12, then divided by 16: (16 + 160) / 16 = 11, 32 / 16 = 2 and
  // (4080 - 4080) / 16 = 0.
  EXPECT_EQ(R.colourQueue[0].r, 11);
  EXPECT_EQ(R.colourQueue[0].g, 2);
  EXPECT_EQ(R.colourQueue[0].b, 0);

  Rows m = {{0, 4096, 0}, {4096, 0, 0}, {0, 0, 4096}};
  R.vector0 = {1, 2, 3, 0};
  GeoCop_RotateVector0By(m);
  EXPECT_EQ(R.result1, 2);
  EXPECT_EQ(R.result2, 1);

  R.result1 = 0;
  R.result2 = 4096;
  R.result3 = 0;
  const int16_t x[3] = {4096, 0, 0};
  // The argument is the left operand: x cross y gives +z. Only the diagonal of the rotation matrix
  // is replaced, so the 4096 checked below is still from m.
  GeoCop_CrossWithResults(x);
  EXPECT_EQ(R.result3, 4096);
  EXPECT_EQ(R.rotMatrix[0][1], 4096);  // off-diagonal left alone

  R.result1 = 300;
  R.result2 = 400;
  R.result3 = 0;
  GeoCop_NormalizeResults();
  EXPECT_EQ(R.result1, 2457);
  EXPECT_EQ(R.result2, 3276);
  EXPECT_EQ(R.result3, 0);
  R.result1 = R.result2 = R.result3 = 0;
  GeoCop_NormalizeResults();
  EXPECT_EQ(R.result1, 0);
  // Sums past 31 bits count as no length: the results come back unchanged.
  R.result1 = R.result2 = R.result3 = 32767;
  // Three times 32767 squared is 3221028867, above the signed limit of 2147483647.
  GeoCop_NormalizeResults();
  EXPECT_EQ(R.result1, 32767);
}

TEST_F(Matrix, ResultsLengthAndScaleBy) {
  R.result1 = 3;
  R.result2 = -4;
  R.result3 = 0;
  EXPECT_EQ(GeoCop_ResultsLength(), 5);
  R.result1 = 100;
  // 100 * 2048 >> 12 = 50, and the factor stays behind in result0.
  GeoCop_ScaleResultsBy(2048);
  EXPECT_EQ(R.result0, 2048);
  EXPECT_EQ(R.result1, 50);
}

}  // namespace
