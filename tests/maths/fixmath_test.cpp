/*
 * Pins the fixed-point division, roots, normalising and trigonometry to exact integers, so the
 * small errors of the approximate routines are part of what is kept. The q argument is the number
 * of fraction bits: at q = 12, 4096 stands for 1.0. Most Fix_ calls return a status and write
 * through a pointer: 0 is success, -2 overflow, -3 a zero divisor and -5 a null output. Tables
 * cover the edge cases, and sweeps with fixed seeds compare the approximate and inline divisions
 * with exact references.
 */
#include "pc/fixmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

// Put in the output before a call; finding it there afterwards shows that the call wrote nothing,
// as an overflowing Fix_Mul does.
constexpr int32_t kUnset = 0x5A5A5A5A;

struct DivCase {
  const char* name;
  int32_t (*op)(int32_t, int32_t, int32_t*, int32_t);
  int32_t a, b, q;
  int32_t status, out;
};

TEST(FixMath, TwoArgumentTable) {
  // Fix_Div truncates toward zero, so -4096 / 3 gives -1365, while Fix_Mul shifts and rounds down,
  // so -1 x 1 gives -1. The largest fit is 2^21 x (2^22 - 1) >> 12 = 2^31 - 512. A failed division
  // writes -1.
  const DivCase cases[] = {
      {"div 1/3", Fix_Div, 1, 3, 12, 0, 1365},
      {"div -1/3", Fix_Div, -1, 3, 12, 0, -1365},
      {"div 1/-3", Fix_Div, 1, -3, 12, 0, -1365},
      {"div overflow", Fix_Div, 1 << 20, 1, 12, -2, -1},
      {"div by zero", Fix_Div, 5, 0, 12, -3, -1},
      {"div by min int always overflows", Fix_Div, 1, INT32_MIN, 12, -2, -1},
      {"div q0", Fix_Div, 7, 2, 0, 0, 3},
      {"mul overflow", Fix_Mul, 1 << 22, 1 << 22, 12, -2, kUnset},
      {"mul -1.0*1.0", Fix_Mul, -4096, 4096, 12, 0, -4096},
      {"mul rounds down", Fix_Mul, -1, 1, 12, 0, -1},
      {"mul largest fit", Fix_Mul, 1 << 21, (1 << 22) - 1, 12, 0, INT32_MAX - 511},
      {"divapprox 1/1", Fix_DivApprox, 4096, 4096, 12, 0, 4095},
      {"divapprox 3/2", Fix_DivApprox, 3 * 4096, 2 * 4096, 12, 0, 6143},
      {"divapprox 1/3", Fix_DivApprox, 4096, 3 * 4096, 12, 0, 1364},
      {"divapprox -1/3", Fix_DivApprox, -4096, 3 * 4096, 12, 0, -1364},
      {"divapprox by zero", Fix_DivApprox, 4096, 0, 12, -3, -1},
  };
  for (const DivCase& c : cases) {
    int32_t out = kUnset;
    EXPECT_EQ(c.op(c.a, c.b, &out, c.q), c.status) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
}

struct OneCase {
  const char* name;
  int32_t (*op)(int32_t, int32_t*, int32_t);
  int32_t x, q;
  int32_t status, out;
};

// The roots take an unsigned input; these adapters give them the signed signature the table's
// function pointer needs.
int32_t SqrtS(int32_t x, int32_t* out, int32_t q) { return Fix_Sqrt(static_cast<uint32_t>(x), out, q); }
int32_t InvSqrtS(int32_t x, int32_t* out, int32_t q) {
  return Fix_InvSqrt(static_cast<uint32_t>(x), out, q);
}

TEST(FixMath, OneArgumentTable) {
  // The approximate results sit slightly low: 1 / 1.0 gives 4095 and the root of 9.0 gives 12286,
  // not 12288. Fix_DivB is the exact counterpart, with -1365 for -1/3 where Fix_ReciprocalA has
  // -1364.
  const OneCase cases[] = {
      {"recip 1.0", Fix_ReciprocalA, 4096, 12, 0, 4095},
      {"recip 2.0", Fix_ReciprocalA, 8192, 12, 0, 2047},
      {"recip 3.0", Fix_ReciprocalA, 3 * 4096, 12, 0, 1364},
      {"recip -3.0", Fix_ReciprocalA, -3 * 4096, 12, 0, -1364},
      {"recip zero", Fix_ReciprocalA, 0, 12, -3, -1},
      {"sqrt 4", SqrtS, 4 * 4096, 12, 0, 8192},
      {"sqrt 2", SqrtS, 2 * 4096, 12, 0, 5792},
      {"sqrt 9", SqrtS, 9 * 4096, 12, 0, 12286},
      {"sqrt 0", SqrtS, 0, 12, 0, 0},
      {"invsqrt 1", InvSqrtS, 4096, 12, 0, 4095},
      {"invsqrt 4", InvSqrtS, 4 * 4096, 12, 0, 2047},
      {"invsqrt 3", InvSqrtS, 3 * 4096, 12, 0, 2364},
      {"invsqrt 0", InvSqrtS, 0, 12, -3, -1},
      {"exact recip 1/4", Fix_DivB, 4 * 4096, 12, 0, 1024},
      {"exact recip -1/3", Fix_DivB, -3 * 4096, 12, 0, -1365},
      {"exact recip zero", Fix_DivB, 0, 12, -3, -1},
  };
  for (const OneCase& c : cases) {
    int32_t out = kUnset;
    EXPECT_EQ(c.op(c.x, &out, c.q), c.status) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
}

TEST(FixMath, FixedQWrappers) {
  int32_t out = 0;
  EXPECT_EQ(Fix_Reciprocal16(65536, &out), 0);
  EXPECT_EQ(out, 65535);
  EXPECT_EQ(Fix_DivApprox16(65536, 2 * 65536, &out), 0);
  EXPECT_EQ(out, 32767);
  EXPECT_EQ(Fix_Div16(1, 4, &out), 0);
  EXPECT_EQ(out, 16384);
  EXPECT_EQ(Fix_Mul16(3 << 16, 1 << 15, &out), 0);
  EXPECT_EQ(out, 3 << 15);
  EXPECT_EQ(Fix_Square(-3 * 4096, &out, 12), 0);
  EXPECT_EQ(out, 9 * 4096);
  // 2^32 / x: the overflow rule fires for |x| <= 2 and for -2^31.
  for (int32_t x : {1, 2, -1, -2, INT32_MIN}) {
    // Cleared on each pass, so that a -1 left by the previous divisor cannot pass for this one's.
    out = 0;
    EXPECT_EQ(Fix_DivB16(x, &out), -2) << x;
    EXPECT_EQ(out, -1) << x;
  }
  // The smallest positive divisor whose quotient fits: 2^32 / 3 = 1431655765.
  EXPECT_EQ(Fix_DivB16(3, &out), 0);
  EXPECT_EQ(out, 1431655765);
  EXPECT_EQ(Fix_DivB16(-65536, &out), 0);
  EXPECT_EQ(out, -65536);
}

// The null check comes before the others: a zero divisor with a null output gives -5, not -3.
TEST(FixMath, NullOutputGivesMinusFive) {
  int32_t v = 0;
  EXPECT_EQ(Fix_Mul(1, 1, nullptr, 12), -5);
  EXPECT_EQ(Fix_Square(1, nullptr, 12), -5);
  EXPECT_EQ(Fix_Mul16(1, 1, nullptr), -5);
  EXPECT_EQ(Fix_Div(1, 0, nullptr, 12), -5);
  EXPECT_EQ(Fix_Div16(1, 1, nullptr), -5);
  EXPECT_EQ(Fix_DivB(0, nullptr, 12), -5);
  EXPECT_EQ(Fix_DivB16(1, nullptr), -5);
  EXPECT_EQ(Fix_DivApprox(1, 0, nullptr, 12), -5);
  EXPECT_EQ(Fix_DivApprox16(1, 1, nullptr), -5);
  EXPECT_EQ(Fix_ReciprocalA(0, nullptr, 12), -5);
  EXPECT_EQ(Fix_Reciprocal16(1, nullptr), -5);
  EXPECT_EQ(Fix_Sqrt(4, nullptr, 12), -5);
  EXPECT_EQ(Fix_InvSqrt(0, nullptr, 12), -5);
  EXPECT_EQ(Fix_Normalize3(nullptr, 12), -5);
  EXPECT_EQ(Fix_SinCos(0, nullptr, &v, 12), -5);
  EXPECT_EQ(Fix_SinCos(0, &v, nullptr, 12), -5);
  EXPECT_EQ(Fix_Sin(0, nullptr, 12), -5);
  EXPECT_EQ(Fix_Cos(0, nullptr, 12), -5);
}

TEST(FixMath, Normalize3Table) {
  struct Case {
    int32_t in[3];
    int32_t out[3];
  };
  // A length of 5.0 has the inverse 819, so 3.0 and 4.0 become 2457 and 3276. For tiny vectors the
  // squared length shifts down to 0, and the results match multiplying by the -1 that Fix_InvSqrt
  // writes for zero: 10 gives -1, -10 gives 0. The status is still 0.
  const Case cases[] = {
      {{4096, 0, 0}, {4095, 0, 0}},
      {{3 * 4096, 4 * 4096, 0}, {2457, 3276, 0}},
      {{10, 10, 10}, {-1, -1, -1}},
      {{-10, 5, 0}, {0, -1, 0}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    int32_t v[3] = {c.in[0], c.in[1], c.in[2]};
    EXPECT_EQ(Fix_Normalize3(v, 12), 0);
    EXPECT_EQ(v[0], c.out[0]) << c.in[0] << "," << c.in[1] << "," << c.in[2];
    EXPECT_EQ(v[1], c.out[1]) << c.in[0] << "," << c.in[1] << "," << c.in[2];
    EXPECT_EQ(v[2], c.out[2]) << c.in[0] << "," << c.in[1] << "," << c.in[2];
  }
  // Squared length beyond 32 bits after the shift: refused, v untouched.
  int32_t big[3] = {1 << 30, 1 << 30, 0};
  // The squares add up to 2^61, still 2^49 after the shift by 12.
  EXPECT_EQ(Fix_Normalize3(big, 12), -2);
  EXPECT_EQ(big[0], 1 << 30);
  EXPECT_EQ(big[1], 1 << 30);
}

// The series quotient is never more than 0.2 % high, and below the exact
// floor only by the truncated last unit.
TEST(FixMath, DivApproxBound) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int32_t> den(1, 1 << 24);
  std::uniform_int_distribution<int32_t> num(-(1 << 26), 1 << 26);
  for (int i = 0; i < 200000; ++i) {
    int32_t d = den(rng), n = num(rng);
    // Exact powers of two, 2^0 to 2^23, which random draws would rarely hit.
    if (i % 7 == 0) d = 1 << (i % 24);  // powers of two
    int64_t exact = (static_cast<int64_t>(n) << 12) / d;  // truncated toward zero
    int64_t mag = exact < 0 ? -exact : exact;
    // Past 2^30 the wrapping up-shift (before the third is taken) is expected.
    if ((static_cast<int64_t>(std::llabs(n)) << 12) / d >= (1 << 30)) continue;
    int32_t out = 0;
    ASSERT_EQ(Fix_DivApprox(n, d, &out, 12), 0);
    int64_t got = out < 0 ? -int64_t{out} : out;
    // The unit lost before an up-shift (divisors below 2^q) scales with it.
    int32_t top = 31 - __builtin_clz(static_cast<uint32_t>(d));
    // The allowance doubles for each bit the divisor falls below 2^13: 1 unit at 8192, 2 at 4096,
    // 8192 at 1.
    int64_t unit = top < 13 ? int64_t{1} << (13 - top) : 1;
    ASSERT_LE(got, mag + mag / 500 + unit) << n << "/" << d;
    ASSERT_GE(got, mag - unit) << n << "/" << d;
    // Below only by truncation: large quotients are never materially low.
    if (mag > (1 << 20) && top >= 13) {
      ASSERT_GT(static_cast<double>(got), mag * (1.0 - 1e-5)) << n << "/" << d;
    }
    // The sign follows the operands.
    if (out != 0) {
      // A zero result is left out because it has no sign, even when a small negative dividend led
      // to it.
      ASSERT_EQ(out < 0, (n < 0) != (d < 0));
    }
  }
}

TEST(FixMath, SineTablesFollowTheirRule) {
  // Entry k is the sine of k steps, with 28 fraction bits, rounded to nearest. The step count is
  // for a full turn, four times the table's length, so a table holds one quarter turn.
  auto rule = [](int k, int steps) {
    return static_cast<int32_t>(std::floor(std::sin(2.0 * M_PI * k / steps) * 268435456.0 + 0.5));
  };
  int64_t sum1024 = 0, sum256 = 0;
  uint32_t h1024 = 0, h256 = 0;
  for (int k = 0; k < 1024; ++k) {
    EXPECT_EQ(SineTable1024[k], rule(k, 4096)) << k;
    sum1024 += SineTable1024[k];
    // The sum would miss two entries changing places; this hash depends on their order and wraps
    // at 32 bits.
    h1024 = h1024 * 31 + static_cast<uint32_t>(SineTable1024[k]);
  }
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(SineTable256[k], rule(k, 1024)) << k;
    sum256 += SineTable256[k];
    h256 = h256 * 31 + static_cast<uint32_t>(SineTable256[k]);
  }
  EXPECT_EQ(sum1024, 174858458529LL);
  EXPECT_EQ(sum256, 43613822662LL);
  EXPECT_EQ(h1024, 0xfaef9b6fu);
  EXPECT_EQ(h256, 0x0e60a11cu);
  EXPECT_EQ(SineTable1024[0], 0);
  EXPECT_EQ(SineTable1024[1], 411775);
  EXPECT_EQ(SineTable1024[256], 102725802);
  EXPECT_EQ(SineTable1024[512], 189812531);
  EXPECT_EQ(SineTable1024[1023], 268435140);
  EXPECT_EQ(SineTable256[0], 0);
  // The same angle as entry 256 of the larger table, a sixteenth of a turn, hence the same value.
  EXPECT_EQ(SineTable256[64], 102725802);
  EXPECT_EQ(SineTable256[128], 189812531);
  EXPECT_EQ(SineTable256[255], 268430403);
  // Neither table reaches the peak.
  EXPECT_LT(SineTable1024[1023], 1 << 28);
  EXPECT_LT(SineTable256[255], 1 << 28);
}

TEST(FixMath, GameSineAndCosine) {
  // A turn is 4096 and the result has 12 fraction bits. The peak is 4095 but the trough -4096,
  // because negative values round down. At 512 sine and cosine differ, 2891 against 2896, though
  // the true values are equal.
  const struct {
    int32_t angle, sin;
  } sines[] = {{0, 0}, {512, 2891}, {1024, 4095}, {2048, 0}, {3072, -4096}, {4095, -7}};
  for (auto c : sines) EXPECT_EQ(Math_SinFixed(c.angle), c.sin) << c.angle;
  const struct {
    int32_t angle, cos;
  } cosines[] = {{0, 4095}, {512, 2896}, {2048, -4096}};
  for (auto c : cosines) EXPECT_EQ(Math_CosFixed(c.angle), c.cos) << c.angle;
  // Angles wrap at a full turn, negative ones too: -1024 + 4096 = 3072.
  EXPECT_EQ(Math_SinFixed(-1024), Math_SinFixed(3072));
  EXPECT_EQ(Math_CosFixed(-1024), Math_CosFixed(3072));
  EXPECT_EQ(Math_SinFixed(4096 + 512), Math_SinFixed(512));
}

TEST(FixMath, RadianSinCos) {
  int32_t s = 0, c = 0;
  EXPECT_EQ(Fix_SinCos(6434, &s, &c, 12), 0);  // pi/2
  EXPECT_EQ(s, 4095);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(Fix_SinCos(3217, &s, &c, 12), 0);  // pi/4
  EXPECT_EQ(s, 2896);
  EXPECT_EQ(c, 2878);
  // Q28 itself is not rescaled; q 16 keeps 16 fraction bits.
  EXPECT_EQ(Fix_Sin(0, &s, 28), 0);
  EXPECT_EQ(Fix_Cos(0, &c, 28), 0);
  // Cosine of zero reads the table's last entry, so it stays just under 1.0.
  EXPECT_EQ(c, SineTable1024[1023]);
  EXPECT_EQ(Fix_Cos(0, &c, 16), 0);
  EXPECT_EQ(c, SineTable1024[1023] >> 12);
}

TEST(FixMath, Arctangent) {
  // Fills the table, which the checks below read.
  Math_InitAtanTable();
  EXPECT_EQ(AtanTable[0], 0);
  EXPECT_EQ(AtanTable[64], 511);
  EXPECT_EQ(AtanTable[1023], 983);
  EXPECT_EQ(Math_AtanEntry(4096), 511);
  // The table steps by 64, so its 1024 entries end below 65536 (16.0); ratios from there on share
  // 990. Likewise 4096 + 63 still falls in entry 64.
  EXPECT_EQ(Math_AtanLookup(70000), 990);
  EXPECT_EQ(Math_AtanLookup(65536), 990);
  EXPECT_EQ(Math_AtanLookup(-4096), -511);
  EXPECT_EQ(Math_AtanLookup(4096 + 63), 511);
  EXPECT_EQ(Math_Atan2(1, 1), 511);
  EXPECT_EQ(Math_Atan2(0, -1), 2047);
  EXPECT_EQ(Math_Atan2(-1, 0), -1023);
  EXPECT_EQ(Math_Atan2(0, 0), 0);
}

TEST(FixMath, GameWrappers) {
  // The product, 2^32, needs 64 bits before the division brings it back into 32. A zero divisor
  // gives all ones.
  EXPECT_EQ(Math_MulDiv64(65536, 65536, 3), 1431655765u);
  EXPECT_EQ(Math_MulDiv64(1, 2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Math_MulDiv64(0xFFFFFFFFu, 0x7FFFFFFEu, 0x7FFFFFFFu),
            static_cast<uint32_t>(uint64_t{0xFFFFFFFFu} * 0x7FFFFFFEu / 0x7FFFFFFFu));
  EXPECT_EQ(Math_SqrtInt(-5), 0);
  EXPECT_EQ(Math_SqrtInt(0), 0);
  EXPECT_EQ(Math_SqrtInt(15), 3);
  EXPECT_EQ(Math_SqrtInt(16), 4);
  EXPECT_EQ(Math_SqrtViaDouble(15), 3);
  EXPECT_EQ(Math_SqrtViaDouble(-5), 0);
  // The most negative value has no positive counterpart and comes back as it is.
  EXPECT_EQ(Math_Abs(INT32_MIN), INT32_MIN);
  EXPECT_EQ(Math_Abs(-7), 7);
  EXPECT_EQ(Math_Mul12(3 * 4096, -2048), -6144);
  EXPECT_EQ(Math_Mul12(-1, 1), -1);
  EXPECT_EQ(Math_MulAdd12(4096, 5, 8192, 3), 11);
  EXPECT_EQ(Math_SignOfSum12(4096, 5, 4096, -5), 0);
  EXPECT_EQ(Math_SignOfSum12(4096, 5, 4096, -6), -1);
  EXPECT_EQ(Math_SignOfSum12(4096, 7, 4096, -6), 1);
  const int32_t a[3] = {4096, -8192, 1}, b[3] = {100, 100, 4095};
  // The last product, 4095, is just short of one whole unit and adds nothing.
  EXPECT_EQ(Vector_Dot12(a, b), 100 - 200 + 0);
}

// The inline q = 12 division gives Fix_Div's value everywhere: the table's
// cases (signs, overflow, zero divisor, the most negative values), then a
// sweep of dividends and divisors of every size.
TEST(FixMath, InlineDiv12MatchesFixDiv) {
  const int32_t special[] = {0, 1, -1, 3, -3, 4096, -4096, 1 << 19, (1 << 20) - 1, 1 << 20, -(1 << 20),
                             0x7FFFFFFF, INT32_MIN, 0x12345678, -0x12345678, 700, 20001};
  auto check = [](int32_t a, int32_t b) {
    int32_t want = kUnset;
    // The status is ignored: the inline form must also give the -1 that Fix_Div writes on overflow
    // or a zero divisor.
    Fix_Div(a, b, &want, 12);
    EXPECT_EQ(Fix_Div12Value(a, b), want) << a << " / " << b;
  };
  for (int32_t a : special)
    for (int32_t b : special) check(a, b);
  std::mt19937 rng(40);
  for (int i = 0; i < 200000; ++i) {
    // The random shift of 0 to 31 spreads the sizes, down to 0 and -1; plain draws would nearly
    // all be huge.
    const int32_t a = static_cast<int32_t>(rng()) >> (rng() % 32);
    const int32_t b = static_cast<int32_t>(rng()) >> (rng() % 32);
    check(a, b);
  }
}

}  // namespace
