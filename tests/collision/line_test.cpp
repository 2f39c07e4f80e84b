// Line frames, stamps and the segment sweep.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/collision/colfixture.h"

namespace coltest {
namespace {

// Checks the set-up of a collision line and the sweep of a segment against a list of spheres.
// Frame tests build a line from two end points, then push its own direction back through the 3 x 3
// frame, where 4096 stands for one, and expect it on +z. The segment tests link bodies into a list
// whose head lives in the fixture and look at the body returned and the hit point. Positions are
// fixed point with 12 fraction bits, while lengths and radii are whole units.
CollisionLine MakeLine(const CVector& a, const CVector& b) {
  CollisionLine line{};
  line.start = a;
  line.end = b;
  M3dColij_SetupLine(&line);
  return line;
}

// frame x (v in whole units) >> 12.
void Apply(const CollisionLine& l, const int32_t v[3], int32_t out[3]) {
  // The shift rounds down, so a row sum just below zero comes out as -1, not 0.
  for (int i = 0; i < 3; ++i) out[i] = (l.frame[i][0] * v[0] + l.frame[i][1] * v[1] + l.frame[i][2] * v[2]) >> 12;
}

TEST(LineFrame, VerticalLinesGetFullUnitRows) {
  const CollisionLine down = MakeLine(U(0, 100, 0), U(0, 0, 0));
  EXPECT_EQ(down.length, 100);
  EXPECT_EQ(down.upward, 0);
  // The last row is the line's direction: (0, -4096, 0) times (0, -100, 0) is 409600, and >> 12
  // gives 100 on z.
  const int16_t want[3][3] = {{4096, 0, 0}, {0, 0, 4096}, {0, -4096, 0}};
  EXPECT_EQ(0, std::memcmp(down.frame, want, sizeof want));

  const CollisionLine up = MakeLine(U(0, 0, 0), U(0, 100, 0));
  EXPECT_EQ(up.length, 100);
  EXPECT_EQ(up.upward, 1);
  const int16_t wantUp[3][3] = {{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}};
  EXPECT_EQ(0, std::memcmp(up.frame, wantUp, sizeof wantUp));
}

TEST(LineFrame, SetUpResetsTheResult) {
  CollisionLine line{};
  line.start = U(10, 20, 30);
  line.end = U(-5, 40, 7);
  // Any non-null pointer will do here, as the test only compares it; the point is that set-up
  // overwrites stale results.
  line.hitItem = reinterpret_cast<CItem*>(&line);
  line.hitModel = 7;
  line.nearest = 3;
  line.reportTriggers = 1;
  M3dColij_SetupLine(&line);
  EXPECT_EQ(line.hitItem, nullptr);
  EXPECT_EQ(line.hitModel, -1);
  EXPECT_EQ(line.nearest, COLLIDE_NO_HIT);
  EXPECT_EQ(line.nearest2, COLLIDE_NO_HIT);
  EXPECT_EQ(line.reportTriggers, 0);
  // The ends are crossed on purpose: the end gives the smaller x and the start the larger, so the
  // box must be sorted axis by axis.
  EXPECT_EQ(line.boxMin.x, -5 * 4096);
  EXPECT_EQ(line.boxMax.x, 10 * 4096);
  EXPECT_EQ(line.boxMin.y, 20 * 4096);
  EXPECT_EQ(line.boxMax.z, 30 * 4096);
  EXPECT_EQ(line.stamp, ColijStampCounter);
}

struct FrameCase {
  int32_t dx, dy, dz;
};

class LineFrameTurns : public ::testing::TestWithParam<FrameCase> {};

// The frame takes the line's own direction onto +z, to its length.
TEST_P(LineFrameTurns, DirectionGoesToZ) {
  const FrameCase c = GetParam();
  const CollisionLine l = MakeLine(U(5, 6, 7), U(5 + c.dx, 6 + c.dy, 7 + c.dz));
  const double len = std::sqrt(double(c.dx) * c.dx + double(c.dy) * c.dy + double(c.dz) * c.dz);
  EXPECT_NEAR(l.length, len, 1.0);
  const int32_t v[3] = {c.dx, c.dy, c.dz};
  int32_t out[3];
  Apply(l, v, out);
  // Two units for rounding plus a five-hundredth of the length, since an error in a 12-bit entry
  // grows with the vector: 62 for the line of 30000 units.
  const double tol = 2 + len / 500;
  EXPECT_NEAR(out[0], 0, tol);
  EXPECT_NEAR(out[1], 0, tol);
  EXPECT_NEAR(out[2], len, tol);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineFrameTurns,
                         ::testing::Values(FrameCase{300, 0, 0}, FrameCase{-300, 0, 0}, FrameCase{0, 0, 250},
                                           FrameCase{0, 0, -250}, FrameCase{100, 100, 0}, FrameCase{3, -4, 12},
                                           FrameCase{-700, 200, 900}, FrameCase{1, 30000, 1},
                                           FrameCase{20000, -20000, 15000}));

// No tolerance here: the entry has to be exactly 4096, as 4095 * 300 >> 12 would already give 299.
TEST(LineFrame, AlongXGivesExactLength) {
  const CollisionLine l = MakeLine(U(0, 0, 0), U(300, 0, 0));
  const int32_t v[3] = {300, 0, 0};
  int32_t out[3];
  Apply(l, v, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 300);
}

TEST(LineStamp, AdvancesAtEverySetUp) {
  const uint16_t before = ColijStampCounter;
  const CollisionLine a = MakeLine(U(0, 0, 0), U(1, 0, 0));
  const CollisionLine b = MakeLine(U(0, 0, 0), U(1, 0, 0));
  EXPECT_EQ(a.stamp, uint16_t(before + 1 == 0 ? 1 : before + 1));
  EXPECT_NE(a.stamp, b.stamp);
}

// ---- segments against spheres ----

class SegmentTest : public CollisionTest {
 protected:
  // Pushes the new body at the head, so the list runs in reverse order of creation.
  CBody* Sphere(CVector pos, uint16_t radius, CBody** list) {
    auto* b = new CBody();
    b->mPos = pos;
    b->mCollisionRadius = radius;
    b->mNext = *list;
    *list = b;
    return b;
  }
  CBody* list_ = nullptr;
};

TEST_F(SegmentTest, EqualEndsHitNothing) {
  Sphere(U(0, 0, 0), 50, &list_);
  // Odd starting values show that a miss leaves the hit point alone.
  CVector hit{1, 2, 3};
  EXPECT_EQ(M3dColij_CollideSegment(U(0, 0, 0), U(0, 0, 0), &hit, list_, nullptr, 4096), nullptr);
  EXPECT_EQ(hit.x, 1);
}

TEST_F(SegmentTest, NearestSphereAlongTheSegmentWins) {
  CBody* far = Sphere(U(300, 0, 0), 20, &list_);
  CBody* near = Sphere(U(100, 5, 0), 20, &list_);
  Sphere(U(200, 100, 0), 20, &list_);  // beside the line
  CVector hit{};
  EXPECT_EQ(M3dColij_CollideSegment(U(0, 0, 0), U(400, 0, 0), &hit, list_, nullptr, 4096), near);
  // The hit point is the sphere's centre projected onto the segment, not the place where the
  // surface is entered, which would lie near x = 81.
  EXPECT_EQ(hit.x, 100 * 4096);
  EXPECT_EQ(hit.y, 0);
  EXPECT_EQ(ColijSegmentObject, near);
  // Excluded and killed objects are passed over.
  EXPECT_EQ(M3dColij_CollideSegment(U(0, 0, 0), U(400, 0, 0), &hit, list_, near, 4096), far);
  near->mFlags |= BODY_KILLED;
  EXPECT_EQ(M3dColij_CollideSegment(U(0, 0, 0), U(400, 0, 0), &hit, list_, nullptr, 4096), far);
}

TEST_F(SegmentTest, EndsOutsideTheSphereMissUnlessInside) {
  CBody* behind = Sphere(U(-10, 0, 0), 30, &list_);  // the start lies inside it
  CVector hit{};
  EXPECT_EQ(M3dColij_CollideSegment(U(0, 0, 0), U(100, 0, 0), &hit, list_, nullptr, 4096), behind);
  list_ = nullptr;
  // The centre is 45 from the line's extension, within the radius of 50, but about 54 from the
  // start (30 and 45 as legs), so only the check at the end can reject it.
  Sphere(U(-30, 0, 45), 50, &list_);  // behind the start, not around it
  EXPECT_EQ(M3dColij_CollideSegment(U(0, 0, 0), U(100, 0, 0), &hit, list_, nullptr, 4096), nullptr);
  list_ = nullptr;
  Sphere(U(130, 0, 45), 50, &list_);  // beyond the end, not around it
  EXPECT_EQ(M3dColij_CollideSegment(U(0, 0, 0), U(100, 0, 0), &hit, list_, nullptr, 4096), nullptr);
}

TEST_F(SegmentTest, RadiusScaleWidensTheSphere) {
  CBody* b = Sphere(U(100, 40, 0), 30, &list_);
  CVector hit{};
  EXPECT_EQ(M3dColij_CollideSegment(U(0, 0, 0), U(200, 0, 0), &hit, list_, nullptr, 4096), nullptr);
  EXPECT_EQ(M3dColij_CollideSegment(U(0, 0, 0), U(200, 0, 0), &hit, list_, nullptr, 8192), b);
}

}  // namespace
}  // namespace coltest
