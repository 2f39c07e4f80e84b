/*
 * Checks the double-precision vector and matrix operations on small inputs whose answers can be
 * worked out by hand. Each test builds its own values and shares nothing but library constants, so
 * order does not matter. Scalars are compared exactly, vectors and matrices through their own ==,
 * and a tolerance appears just where elimination may leave rounding behind.
 */
#include "pc/dmath.h"

#include <gtest/gtest.h>

namespace {

TEST(DMath, Constants) {
  EXPECT_EQ(DMat3Identity.row[1].y, 1.0);
  EXPECT_EQ(DMat3Identity.row[1].x, 0.0);
  EXPECT_EQ(DMat4Identity.row[3].w, 1.0);
  EXPECT_EQ(DMat2Identity.row[0].x, 1.0);
  EXPECT_TRUE(DMat4Zero == DMat4Zero * 3.0);
  EXPECT_TRUE(DMat2Zero == DMat2Identity - DMat2Identity);
  EXPECT_TRUE(DMat3Zero != DMat3Identity);
}

TEST(DMath, VectorOperators) {
  DVec3 a{1, 2, 3}, b{4, 5, 6};
  EXPECT_TRUE((a + b) == (DVec3{5, 7, 9}));
  EXPECT_TRUE((a - 1.0) == (DVec3{0, 1, 2}));
  EXPECT_TRUE((10.0 - a) == (DVec3{9, 8, 7}));
  EXPECT_TRUE((a * b) == (DVec3{4, 10, 18}));
  EXPECT_TRUE((6.0 / a) == (DVec3{6, 3, 2}));
  EXPECT_TRUE((b / 2.0) == (DVec3{2, 2.5, 3}));
  EXPECT_TRUE(-a == (DVec3{-1, -2, -3}));
  EXPECT_TRUE(a != b);
  // The dot product is 32 in either order, so a.x turning from 1 to 4 is what proves the swap.
  DSwap(a, b);
  EXPECT_EQ(a.x, 4.0);
  EXPECT_EQ(DDot(a, b), 32.0);
  EXPECT_TRUE(DCross(DVec3{1, 0, 0}, DVec3{0, 1, 0}) == (DVec3{0, 0, 1}));
  EXPECT_TRUE(DCross(DVec2{1, 0}, DVec2{0, 1}) == (DVec3{0, 0, 1}));
  EXPECT_TRUE(DCross(DVec4{1, 0, 0, 7}, DVec4{0, 1, 0, 9}) == (DVec4{0, 0, 1, 1}));
  EXPECT_EQ(DLength(DVec2{3, 4}), 5.0);
  EXPECT_EQ(DLength(DVec4{1, 1, 1, 1}), 2.0);
  // w is left out of this length: sqrt(4 + 9 + 36) = 7, whatever the 100 is.
  EXPECT_EQ(DLength3(DVec4{2, 3, 6, 100}), 7.0);
}

TEST(DMath, NormaliseAndAxes) {
  // The xyz length is 5, giving 0.6 and 0.8; w is not divided but set, to 1 for a position and 0
  // for a direction.
  DVec4 p{0, 3, 4, 7.5};
  EXPECT_EQ(DNormalizedPosition(p).w, 1.0);
  EXPECT_EQ(DNormalizedPosition(p).z, 0.8);
  DNormalizeDirection(p);
  EXPECT_EQ(p.w, 0.0);
  EXPECT_EQ(p.y, 0.6);
  DVec3 v{0, 0, -2};
  DNormalize(v);
  EXPECT_EQ(v.z, -1.0);
  EXPECT_EQ(DNormalized(DVec2{0, 5}).y, 1.0);
  EXPECT_TRUE(DDropAxis(DVec3{1, 2, 3}, 1) == (DVec2{1, 3}));
  // An axis out of range drops the last component.
  EXPECT_TRUE(DDropAxis(DVec3{1, 2, 3}, 7) == (DVec2{1, 2}));
  EXPECT_TRUE(DDropAxis(DVec4{1, 2, 3, 4}, 0) == (DVec3{2, 3, 4}));
  EXPECT_TRUE(DDropAxis(DVec4{1, 2, 3, 4}, 3) == (DVec3{1, 2, 3}));
  EXPECT_EQ(DDropAxis(DVec2{1, 2}, 0), 2.0);
  EXPECT_TRUE(DPerspective(DVec4{2, 4, 6, 2}) == (DVec4{1, 2, 3, 1}));
  EXPECT_TRUE(DPerspective(DVec3{2, 4, 2}) == (DVec3{1, 2, 1}));
  // Halves round upwards, not away from zero.
  EXPECT_EQ(DRound(2.5), 3.0);
  EXPECT_EQ(DRound(-2.5), -2.0);
}

TEST(DMath, MatrixProductsAndInverses) {
  DMat3 a{{{2, 1, 3}, {1, 1, 2}, {0, 0, 1}}};
  EXPECT_EQ(DDeterminant(a), 1.0);
  EXPECT_TRUE(a * DMat3Identity == a);
  EXPECT_TRUE(DInverseAdjoint(a) * a == DMat3Identity);
  DMat3 e = DInverseElimination(a);
  DMat3 p = e * a;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(p.row[i].x, i == 0 ? 1.0 : 0.0, 1e-12);
    EXPECT_NEAR(p.row[i].y, i == 1 ? 1.0 : 0.0, 1e-12);
    EXPECT_NEAR(p.row[i].z, i == 2 ? 1.0 : 0.0, 1e-12);
  }
  // The second row is twice the first; a matrix with no inverse gives the zero matrix.
  DMat3 singular{{{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}};
  EXPECT_TRUE(DInverseElimination(singular) == DMat3Zero);
  DMat4 s4{{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 1, 0}, {5, 0, 0, 1}}};
  EXPECT_TRUE(DInverseElimination(s4) == DMat4Zero);
  EXPECT_EQ(DDeterminant(s4), 0.0);
  DMat4 t{{{1, 0, 0, 5}, {0, 2, 0, 6}, {0, 0, 4, 7}, {0, 0, 0, 1}}};
  DMat4 ti = DInverseElimination(t);
  EXPECT_TRUE(ti * t == DMat4Identity);
  EXPECT_EQ(DDeterminant(t), 8.0);
  EXPECT_TRUE(DInverseAdjoint(t) == ti);
  DMat2 m2{{{4, 7}, {2, 6}}};
  EXPECT_EQ(DDeterminant(m2), 10.0);
  DMat2 i2 = DInverseAdjoint(m2);
  EXPECT_TRUE(i2 == (DMat2{{{0.6, -0.7}, {-0.2, 0.4}}}));
  // Striking row 0 and column 1 leaves {1, 2}, {0, 1}, determinant 1, and the odd position turns
  // the sign.
  EXPECT_EQ(DCofactor(a, 0, 1), -1.0);
  EXPECT_TRUE(DMinor(t, 3, 3) == (DMat3{{{1, 0, 0}, {0, 2, 0}, {0, 0, 4}}}));
  EXPECT_TRUE(DTranspose(DTranspose(a)) == a);
  DMat3 at = a;
  DTransposeInPlace(at);
  EXPECT_EQ(at.row[0].y, 1.0);
  // A vector on the right picks out column 0, one on the left row 0.
  EXPECT_TRUE((a * DVec3{1, 0, 0}) == (DVec3{2, 1, 0}));
  EXPECT_TRUE((DVec3{1, 0, 0} * a) == (DVec3{2, 1, 3}));
  EXPECT_TRUE(DAffineProduct(t, t) == t * t);
  DMat3 aff = DAffineProduct(a, a);
  EXPECT_TRUE(aff.row[2] == (DVec3{0, 0, 1}));
  EXPECT_TRUE((2.0 * a - a) == a);
  EXPECT_TRUE(-(-a) == a);
}

}  // namespace
