/*
 * Checks the fixed point vector, angle and quaternion arithmetic against values worked out by
 * hand. Vectors hold 4096 to a unit, quaternions use 4096 for 1.0, and angles wrap at 4096. Most
 * vector checks demand exact results because rounding is part of the behaviour. Quaternion checks
 * allow a small tolerance where table lookups and matrix conversion lose bits.
 */
#include <gtest/gtest.h>

#include "game/engine/mem.h"
#include "pc/platform/gamemem.h"

#include <cstdlib>

#include "game/engine/vector.h"
#include "pc/fixmath.h"
#include "pc/matrix.h"

namespace {

TEST(Vector, LengthInWholeUnits) {
  struct Case {
    CVector v;
    int32_t len;
  };
  // Fractions are dropped from each component before squaring. Three components of 4095 therefore
  // give 0, although the true length is about 1.7 units.
  const Case cases[] = {
      {{12288, 16384, 0}, 5}, {{0, 0, 0}, 0}, {{-12288, 0, -16384}, 5}, {{4095, 4095, 4095}, 0}, {{8192, 8192, 4096}, 3}};
  for (const Case& c : cases) EXPECT_EQ(Vec_Length(c.v), c.len) << c.v.x;
  EXPECT_EQ(Vec_LengthSquared(CVector{12288, 16384, 4096}), 26);
  // The 16-bit version takes its components as whole numbers: 3 and 4 give 5.
  EXPECT_EQ(SVec_Length(CSVector{3, 4, 0}), 5);
}

TEST(Vector, NormaliseDividesByTheWholeUnitLength) {
  CVector v{0x2000, 0x3000, 0x6000};
  Vec_NormaliseGetLength(v);
  // Whole units 2, 3 and 6 have length 7, and 8192 / 7 truncates to 1170.
  EXPECT_EQ(v.x, 1170);
  EXPECT_EQ(v.y, 1755);
  EXPECT_EQ(v.z, 3510);
  // Shorter than one whole unit, so the length is 0 and the vector must stay as it is.
  CVector shortv{100, -200, 4000};
  Vec_NormaliseGetLength(shortv);
  EXPECT_TRUE(Vec_Equal(shortv, CVector{100, -200, 4000}));
}

TEST(Vector, Operators) {
  CVector a{10, -20, 30}, b{1, 2, 3}, c{};
  Vec_Add(c, a, b);
  EXPECT_TRUE(Vec_Equal(c, CVector{11, -18, 33}));
  Vec_Sub(c, a, b);
  EXPECT_TRUE(Vec_Equal(c, CVector{9, -22, 27}));
  Vec_Scale(c, a, 3);
  EXPECT_TRUE(Vec_Equal(c, CVector{30, -60, 90}));
  Vec_Div(c, a, -3);
  // Division rounds towards zero: -20 / -3 is 6 and 10 / -3 is -3.
  EXPECT_TRUE(Vec_Equal(c, CVector{-3, 6, -10}));
  Vec_Div(c, a, 0);  // left as it is
  EXPECT_TRUE(Vec_Equal(c, a));
  Vec_ShiftRight(c, a, 2);
  EXPECT_TRUE(Vec_Equal(c, CVector{2, -5, 7}));
  // Each axis loses its own value shifted right by its entry: 64 - 32 = 32, -64 + 16 = -48, 64 - 8
  // = 56.
  const uint8_t shifts[3] = {1, 2, 3};
  CVector d{64, -64, 64};
  Vec_DampByShift(d, shifts);
  EXPECT_TRUE(Vec_Equal(d, CVector{32, -48, 56}));
  // The limit belongs to the dead zone: 2048 becomes 0 and 2049 survives. The 16-bit version below
  // does the same with 1 and 2.
  CVector z{2048, -2048, 2049};
  Vec_DeadZone(z);
  EXPECT_TRUE(Vec_Equal(z, CVector{0, 0, 2049}));
  CSVector s{1, -1, 2};
  SVec_DeadZone(s);
  EXPECT_TRUE(SVec_Equal(s, CSVector{0, 0, 2}));
  CSVector big{30000, 0, 0}, out{};
  SVec_AddOut(out, big, big);  // cut to 16 bits
  EXPECT_EQ(out.x, static_cast<int16_t>(60000));
  Vec_Negate(a, c);
  EXPECT_TRUE(Vec_NotEqual(c, a));
  EXPECT_EQ(c.y, 20);
}

TEST(Vector, AngleWrapAndDifference) {
  CSVector a{-1, 4096, 5000};
  Angle_Wrap(a);
  EXPECT_EQ(a.x, 4095);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(a.z, 904);
  CSVector out{};
  // The result is first minus last, brought into half a turn: 100 - 4000 = -3900, plus 4096 is
  // 196. Exactly half a turn comes out as -2048.
  Angle_Difference(CSVector{100, 4000, 0}, out, CSVector{4000, 100, 2048});
  EXPECT_EQ(out.x, 196);
  EXPECT_EQ(out.y, -196);
  EXPECT_EQ(out.z, -2048);
}

void ExpectQuat(const CQuat& q, int32_t x, int32_t y, int32_t z, int32_t w, int32_t tol = 0) {
  EXPECT_LE(std::abs(q.x - x), tol) << q.x;
  EXPECT_LE(std::abs(q.y - y), tol) << q.y;
  EXPECT_LE(std::abs(q.z - z), tol) << q.z;
  EXPECT_LE(std::abs(q.w - w), tol) << q.w;
}

TEST(Quat, HalfTurnAboutYAndItsMatrix) {
  const CQuat q = CQuat::FromRotY(2048);
  // A quaternion stores the sine and cosine of half the angle, so 2048 looks up 1024.
  ExpectQuat(q, 0, Math_SinFixed(1024), 0, Math_CosFixed(1024));
  ExpectQuat(q, 0, 4096, 0, 0, 1);
  MatrixRecord m{};
  // A non-zero value here lets the last check show that ToMatrix clears the translation.
  m.t[0] = 7;
  q.ToMatrix(m);
  const int32_t s = q.y;
  // This is 1 - 2s² in fixed point. For s = 4096 it is 4096 - 8192 = -4096, the cosine of half a
  // turn.
  const int32_t corner = 4096 - ((s * s) >> 11);
  EXPECT_EQ(m.m[0][0], corner);
  EXPECT_EQ(m.m[2][2], corner);
  EXPECT_EQ(m.m[1][1], 4096 - ((q.w * q.w) >> 11) + ((q.w * q.w) >> 11));
  EXPECT_NEAR(m.m[0][0], -4096, 4);
  EXPECT_EQ(m.m[0][1], 0);
  EXPECT_EQ(m.m[1][0], 0);
  EXPECT_EQ(m.t[0], 0);
}

TEST(Quat, IdentityTimesAnyIsTheSame) {
  const CQuat qs[] = {{0, 0, 0, 4096}, {100, -200, 300, 4000}, {4096, 0, 0, 0}, {-1, 2, -3, 4}};
  for (const CQuat& q : qs) {
    CQuat id(0, 0, 0, 4096);
    id.Multiply(q);
    ExpectQuat(id, q.x, q.y, q.z, q.w);
    const CQuat r = CQuat(0, 0, 0, 4096) * q;
    ExpectQuat(r, q.x, q.y, q.z, q.w);
  }
}

TEST(Quat, ProductOrder) {
  // b (x) a for the operator, a (x) b for Multiply.
  const CQuat a = CQuat::FromRotX(1024), b = CQuat::FromRotY(1024);
  CQuat ab = a;
  ab.Multiply(b);
  CQuat ba = b;
  ba.Multiply(a);
  const CQuat op = a * b;
  ExpectQuat(op, ba.x, ba.y, ba.z, ba.w);
  // Confirms that the two orders really differ; otherwise the check above would pass either way.
  EXPECT_NE(ab.z, ba.z);
}

TEST(Quat, ZeroRotationVectorIsIdentity) {
  ExpectQuat(CQuat::FromRotationVector(CVector{0, 0, 0}), 0, 0, 0, 4096);
  // A quarter turn about z.
  const CQuat q = CQuat::FromRotationVector(CVector{0, 0, 1024});
  const CQuat r = CQuat::FromRotZ(1024);
  ExpectQuat(q, r.x, r.y, r.z, r.w, 2);
}

TEST(Quat, MatrixRoundTrip) {
  const CQuat qs[] = {CQuat::FromRotX(700), CQuat::FromRotY(3000), CQuat::FromRotZ(2048), CQuat::FromRotY(2048),
                      CQuat(0, 0, 0, 4096)};
  for (CQuat q : qs) {
    // q and -q describe the same rotation, so both sides are brought to w >= 0 before comparing.
    if (q.w < 0) q = CQuat(-q.x, -q.y, -q.z, -q.w);
    MatrixRecord m{};
    q.ToMatrix(m);
    CQuat back;
    CQuat::FromMatrix(m, back);
    // At half a turn w can be 0 and no longer settles the sign, so y decides.
    if (back.w < 0 || (back.w == 0 && back.y < 0)) back = CQuat(-back.x, -back.y, -back.z, -back.w);
    ExpectQuat(back, q.x, q.y, q.z, q.w, 24);
  }
}

TEST(Quat, SlerpEnds) {
  const CQuat a(0, 0, 0, 8192);  // not unit: Slerp normalises
  const CQuat b = CQuat::FromRotY(1500);
  CQuat out;
  // The weight runs from 0 for the first rotation to 4096 for the second; 2048 is midway.
  CQuat::Slerp(a, b, 4096, out);
  CQuat bn = b;
  bn.Normalize();
  ExpectQuat(out, bn.x, bn.y, bn.z, bn.w, 2);
  CQuat::Slerp(a, b, 0, out);
  ExpectQuat(out, 0, 0, 0, 4096, 1);
  // A negative dot product takes the other sign of a.
  const CQuat neg(0, 0, 0, -4096);
  CQuat::Slerp(neg, b, 0, out);
  ExpectQuat(out, 0, 0, 0, 4096, 1);
  CQuat::Slerp(CQuat(0, 0, 0, 4096), CQuat::FromRotY(2000), 2048, out);
  const CQuat half = CQuat::FromRotY(1000);
  ExpectQuat(out, half.x, half.y, half.z, half.w, 8);
}

TEST(Quat, IsAClassObject) {
  // Memory has to be set up before the object is created, and an ASSERT ends the test if that
  // fails.
  ASSERT_TRUE(GameMem_Init());
  ASSERT_NE(Mem_SetUpTestArena(), nullptr);
  CQuat* q = new CQuat(1, 2, 3, 4);
  CClass* base = q;
  // Deletes through the base pointer; the test passes by getting beyond this line.
  delete base;
  SUCCEED();
}

}  // namespace
