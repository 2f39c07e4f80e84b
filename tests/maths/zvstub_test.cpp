/*
 * Exercises the routines that turn a segment or a model's bounds into a min and max box and decide
 * whether a segment hits such a box, along with placeholder functions that report themselves. Flag
 * bits 1, 2 and 4 stand for x, y and z, and mark the axes on which the segment's ends were
 * swapped. Several routines also leave the extent of each axis on the diagonal of the shared
 * rotation matrix, so the tests check those registers too.
 */
#include "pc/zvstub.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/debug.h"
#include "pc/geocop.h"

namespace {

GeoCopRegisterFile& R = GeoCopRegisters;

class Stub : public ::testing::Test {
 protected:
  void SetUp() override { R = GeoCopRegisterFile{}; }
};

TEST_F(Stub, OrderSegmentBox) {
  int32_t start[3] = {10, 5, 0}, end[3] = {0, 5, 8}, flags = 0;
  // A marker off the diagonal: the extents 10, 0 and 8 may replace only the diagonal.
  R.rotMatrix[0][1] = 77;
  ZVSTUB_OrderSegmentBox(start, end, &flags);
  EXPECT_EQ(start[0], 0);
  EXPECT_EQ(start[1], 5);
  EXPECT_EQ(start[2], 0);
  EXPECT_EQ(end[0], 10);
  EXPECT_EQ(end[1], 5);
  EXPECT_EQ(end[2], 8);
  EXPECT_EQ(flags, 1);
  EXPECT_EQ(R.rotMatrix[0][0], 10);
  EXPECT_EQ(R.rotMatrix[1][1], 0);
  EXPECT_EQ(R.rotMatrix[2][2], 8);
  EXPECT_EQ(R.rotMatrix[0][1], 77);
  // The flags are toggled, not set.
  int32_t s2[3] = {0, 9, 9}, e2[3] = {0, 1, 1}, f2 = 2;
  // y and z are swapped and x is equal, so bits 2 and 4 toggle: 2 xor 6 = 4.
  ZVSTUB_OrderSegmentBox(s2, e2, &f2);
  EXPECT_EQ(f2, 4);
}

TEST_F(Stub, SegmentToBox) {
  // Start triple, then end triple, with 12 fraction bits. The shift rounds down, so 2 << 12 plus
  // 100 becomes 2, and -1 becomes -1 rather than 0.
  const int32_t seg[6] = {5 << 12, -(1 << 12), 3 << 12, (2 << 12) + 100, 4 << 12, -1};
  int32_t start[3], end[3], flags = 99;
  ZVSTUB_SegmentToBox(seg, start, end, &flags);
  EXPECT_EQ(start[0], 2);
  EXPECT_EQ(end[0], 5);
  EXPECT_EQ(start[1], -1);
  EXPECT_EQ(end[1], 4);
  EXPECT_EQ(start[2], -1);
  EXPECT_EQ(end[2], 3);
  // The initial 99 must not survive: unlike the ordering routine, this one begins with cleared
  // flags. x and z were swapped.
  EXPECT_EQ(flags, 1 | 4);
  EXPECT_EQ(R.rotMatrix[1][1], 5);
}

// Packs each axis into a 32-bit word from byte 12 on, minimum in the high half and maximum in the
// low half. The casts through uint16_t keep the sign bits of a negative maximum from spilling into
// the minimum.
std::vector<unsigned char> ModelWithBox(int16_t mn, int16_t mx) {
  std::vector<unsigned char> model(32, 0);
  for (int i = 0; i < 3; ++i) {
    uint32_t w = (static_cast<uint32_t>(static_cast<uint16_t>(mn)) << 16) | static_cast<uint16_t>(mx);
    std::memcpy(model.data() + 12 + 4 * i, &w, 4);
  }
  return model;
}

TEST_F(Stub, ModelBoxForSegment) {
  auto model = ModelWithBox(-10, 20);
  int32_t mn[3], mx[3];
  ZVSTUB_ModelBoxForSegment(model.data(), 0, 0, 0, 0, 0, 0, 100, 0, -5, 0, mn, mx);
  // Position plus bound, widened by 2 on both sides: 100 - 10 - 2 = 88 and 100 + 20 + 2 = 122.
  EXPECT_EQ(mn[0], 88);
  EXPECT_EQ(mx[0], 122);
  EXPECT_EQ(mn[1], -12);
  EXPECT_EQ(mx[1], 22);
  EXPECT_EQ(mn[2], -17);
  EXPECT_EQ(mx[2], 17);
  // Flip bit on x with start + end = 50 mirrors the box about the segment.
  ZVSTUB_ModelBoxForSegment(model.data(), 20, 0, 0, 30, 0, 0, 100, 0, 0, 1, mn, mx);
  // Mirroring subtracts from 50 and exchanges the bounds: 50 - 122 = -72 and 50 - 88 = -38.
  EXPECT_EQ(mn[0], -72);
  EXPECT_EQ(mx[0], -38);
  EXPECT_EQ(mn[1], -12);
  EXPECT_EQ(mx[1], 22);
}

struct HitCase {
  const char* name;
  int32_t s[3], e[3], mn[3], mx[3];
  int32_t want;
};

// The point cases fix the edges: a point on boxMin is outside and one on boxMax is inside. In
// every case the start is no larger than the end on each axis, so the deltas passed in are never
// negative.
TEST_F(Stub, SegmentHitsBox) {
  const HitCase cases[] = {
      {"through the middle", {0, 0, 0}, {100, 100, 0}, {40, 40, -5}, {60, 60, 5}, 1},
      {"passes beside", {0, 0, 0}, {100, 100, 0}, {80, 0, -5}, {90, 10, 5}, 0},
      {"passes the other side", {0, 0, 0}, {100, 100, 0}, {0, 80, -5}, {10, 90, 5}, 0},
      {"ends before the box", {0, 0, 0}, {30, 30, 0}, {40, 40, -5}, {60, 60, 5}, 0},
      {"starts past the box", {70, 70, 0}, {100, 100, 0}, {40, 40, -5}, {60, 60, 5}, 0},
      {"end on boxMin x is out", {0, 0, 0}, {40, 50, 0}, {40, 40, -5}, {60, 60, 5}, 0},
      {"start on boxMax x goes on", {60, 50, 0}, {80, 50, 0}, {40, 40, -5}, {60, 60, 5}, 1},
      {"point inside", {50, 50, 0}, {50, 50, 0}, {40, 40, -5}, {60, 60, 5}, 1},
      {"point on boxMax", {60, 60, 5}, {60, 60, 5}, {40, 40, -5}, {60, 60, 5}, 1},
      {"point on boxMin", {40, 50, 0}, {40, 50, 0}, {40, 40, -5}, {60, 60, 5}, 0},
      {"point above boxMax", {61, 50, 0}, {61, 50, 0}, {40, 40, -5}, {60, 60, 5}, 0},
      {"3d diagonal through", {0, 0, 0}, {100, 100, 100}, {45, 45, 45}, {55, 55, 55}, 1},
      {"3d diagonal misses", {0, 0, 0}, {100, 100, 100}, {70, 10, 40}, {80, 20, 50}, 0},
      {"steep in z misses", {0, 0, 0}, {10, 10, 100}, {0, 0, 90}, {2, 2, 95}, 0},
      {"steep in z hits", {0, 0, 0}, {10, 10, 100}, {8, 8, 85}, {10, 10, 95}, 1},
  };
  for (const HitCase& c : cases) {
    int32_t d[3] = {c.e[0] - c.s[0], c.e[1] - c.s[1], c.e[2] - c.s[2]};
    EXPECT_EQ(ZVSTUB_SegmentHitsBox(c.s[0], c.s[1], c.s[2], c.e[0], c.e[1], c.e[2], c.mn[0],
                                    c.mn[1], c.mn[2], c.mx[0], c.mx[1], c.mx[2], d[0], d[1], d[2]),
              c.want)
        << c.name;
    // The deltas must reach the diagonal whether the segment hits or misses.
    EXPECT_EQ(R.rotMatrix[0][0], d[0]) << c.name;
    EXPECT_EQ(R.rotMatrix[2][2], d[2]) << c.name;
  }
}

// Capture is a plain function without state of its own, so it finds the test's vector through this
// pointer; while it is null, text is dropped.
std::vector<std::string>* g_lines = nullptr;
void Capture(const char* text) {
  if (g_lines) g_lines->push_back(text);
}

TEST_F(Stub, UnimplementedReportTheirLines) {
  std::vector<std::string> lines;
  g_lines = &lines;
  Debug_SetSink(Capture);
  ZVSTUB_Unimplemented();
  ZVSTUB_Unimplemented1715();
  EXPECT_EQ(ZVSTUB_Unimplemented1882(), 0);
  EXPECT_EQ(ZVSTUB_Unimplemented1833(), 0);
  // Detached before ASSERT_EQ, which leaves the test on failure and would otherwise keep g_lines
  // pointing at a destroyed local.
  Debug_SetSink(nullptr);
  g_lines = nullptr;
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Unimplemented Function!  Line:881  .\\pc\\zvstub\n");
  EXPECT_EQ(lines[1], "Unimplemented Function!  Line:1715  .\\pc\\zvstub\n");
  EXPECT_EQ(lines[2], "Unimplemented Function!  Line:1882  .\\pc\\zvstub\n");
  EXPECT_EQ(lines[3], "Unimplemented Function!  Line:1833  .\\pc\\zvstub\n");
  Stub_Nothing(1, 2);
  ZVSTUB_Empty0();
}

}  // namespace
