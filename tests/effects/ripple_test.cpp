// Ripple rings and the blood holder.
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/effects.h"
#include "tests/effects/effects_fixture.h"

namespace {

// Updates rings by hand to check their growth, fade and shape, then checks that the blood holder
// owns what is put in it.
class RippleTest : public fxtest::EffectsTest {};

// Drops the top byte, which holds drawing bits and is checked separately; red is the lowest byte.
uint32_t Rgb(const LinePoint& p) { return p.colour & 0xFFFFFF; }

TEST_F(RippleTest, MaximumFortyGrowthFourIsKilledBlackInItsTenthUpdate) {
  auto* r = new CFlatRipple(Units(10, 50, -20), 40, 221, 238, 255, 12, 4);
  // Every point starts on the centre in the ring's colour, semi-transparent flat lines.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(r->mPoints[i].colour, 0x42FFEEDDu);
    EXPECT_EQ(r->mPoints[i].x, Units(10, 0, 0).x);
  }
  for (int update = 1; update <= 10; ++update) {
    SCOPED_TRACE(update);
    ASSERT_FALSE(r->mDead);
    r->Update();
    EXPECT_EQ(r->mRadius, 4 * update);
    // The colour falls linearly: f = (40 - radius) * 256 / 40.
    const int32_t f = ((40 - 4 * update) << 8) / 40;
    EXPECT_EQ(Rgb(r->mPoints[5]), uint32_t((f * 221 >> 8) | (f * 238 >> 8) << 8 | (f * 255 >> 8) << 16));
    EXPECT_EQ(r->mPoints[5].colour >> 24, 0x42u);
  }
  EXPECT_TRUE(r->mDead);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Rgb(r->mPoints[i]), 0u);
  delete r;
}

TEST_F(RippleTest, TheRingClosesOnItsStartAndKeepsTheCentresHeight) {
  // With a single point, that point must itself coincide with the start.
  for (int32_t n : {12, 7, 5, 1}) {
    SCOPED_TRACE(n);
    const CVector centre = Units(-300, 90, 1200);
    auto* r = new CFlatRipple(centre, 100, 200, 200, 200, n, 25);
    r->Update();
    const LinePoint& last = r->mPoints[n - 1];
    EXPECT_EQ(last.x, r->mStart.x);
    EXPECT_EQ(last.z, r->mStart.z);
    for (int i = 0; i < n; ++i) EXPECT_EQ(r->mPoints[i].y, centre.y);
    // Every point lies on the circle of radius 25 around the centre (to the
    // whole unit that each coordinate is cut to).
    auto onRing = [&](int32_t x, int32_t z) {
      const double dx = (x - centre.x) / 4096.0, dz = (z - centre.z) / 4096.0;
      // Cutting x and z can each move a point by almost one unit, together up to about 1.41, which
      // the tolerance of 1.5 covers.
      return std::abs(std::sqrt(dx * dx + dz * dz) - 25) <= 1.5;
    };
    EXPECT_TRUE(onRing(r->mStart.x, r->mStart.z));
    for (int i = 0; i < n; ++i) EXPECT_TRUE(onRing(r->mPoints[i].x, r->mPoints[i].z)) << i;
    delete r;
  }
}

TEST_F(RippleTest, ARingWithoutRoomToGrowDiesAtOnce) {
  // A maximum of zero cannot go through the linear fade, which divides by it. The ring must still
  // end up dead and black after one update.
  for (int32_t maximum : {0, -5}) {
    SCOPED_TRACE(maximum);
    auto* r = new CFlatRipple(Units(0, 0, 0), maximum, 221, 238, 255, 12, 4);
    r->Update();
    EXPECT_TRUE(r->mDead);
    EXPECT_EQ(Rgb(r->mPoints[0]), 0u);
    delete r;
  }
}

// An owned object that counts its deletions.
struct Counted : CClass {
  // The count is shared by all objects and outlasts a test, so the test resets it first.
  static int& Deleted() {
    static int n = 0;
    return n;
  }
  ~Counted() override { ++Deleted(); }
};

TEST_F(RippleTest, BloodDeletesWhatItHolds) {
  Counted::Deleted() = 0;
  auto* b = new Blood;
  EXPECT_EQ(b->mValue, 128);
  // mCount is also the index of the next free slot, so filling the array directly must raise it.
  for (int i = 0; i < 3; ++i) b->mObjects[b->mCount++] = new Counted;
  b->DeleteAll();
  EXPECT_EQ(Counted::Deleted(), 3);
  EXPECT_EQ(b->mCount, 0);
  EXPECT_EQ(b->mValue, 0);
  // The holder can be used again after DeleteAll. Its destructor deletes only this new object,
  // giving 3 + 1 = 4.
  b->mObjects[b->mCount++] = new Counted;
  delete b;
  EXPECT_EQ(Counted::Deleted(), 4);
}

TEST_F(RippleTest, BloodOffsetsStayInTheirRange) {
  for (int i = 0; i < 200; ++i) {
    CVector v{1000, 2000, 3000};
    // The bounds are uneven: ten values from -5 to 4, times 4 for x and z (-20 to 16) and times 2
    // for y (-10 to 8). The starting values are multiples of these steps, so the remainders test
    // the offsets alone.
    Blood::RandomOffset(v, 10);
    EXPECT_TRUE(v.x >= 1000 - 20 && v.x <= 1000 + 16) << v.x;
    EXPECT_TRUE(v.y >= 2000 - 10 && v.y <= 2000 + 8) << v.y;
    EXPECT_TRUE(v.z >= 3000 - 20 && v.z <= 3000 + 16) << v.z;
    EXPECT_EQ(v.x % 4, 0);
    EXPECT_EQ(v.y % 2, 0);
  }
}

}  // namespace
