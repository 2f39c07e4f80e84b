// Rail strings of the pieces placed in the world and joined across pieces.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/GenObjs.h"
#include "game/engine/mem.h"
#include "tests/engine_basics/report_capture.h"

namespace {

using XZ = std::pair<int32_t, int32_t>;

// Tests lay out pieces with Piece(), join them with Build() and compare what comes back. Strings
// made with String() alone are the test's own to free.
class Rails : public ::testing::Test {
 protected:
  std::vector<SourceRecord*> sources;
  std::vector<GenModel*> models;
  RailString* result = nullptr;

  void SetUp() override { ASSERT_NE(Mem_SetUpTestArena(), nullptr); }
  // Each source's strings are freed before the source that points to them. The pointers stay as
  // they were, so a test that calls this by hand must clear both vectors and result, or gtest's
  // own call frees them again.
  void TearDown() override {
    RailList_FreeStrings(result);
    for (SourceRecord* s : sources) {
      RailList_FreeStrings(s->mRails);
      Editor_FreeZeroed(s);
    }
    for (GenModel* m : models) Editor_FreeZeroed(m);
  }
  // All points lie at height -170. The closing flag goes only with the last point, and only for a
  // loop.
  static RailString* String(const std::vector<XZ>& pts, bool loop, int32_t kind = 1) {
    RailString* s = static_cast<RailString*>(Editor_NewZeroed(sizeof(RailString)));
    for (size_t i = 0; i < pts.size(); i++)
      RailString_AddPoint(s, RailPoint_New(pts[i].first, -170, pts[i].second, kind, 0),
                          loop && i + 1 == pts.size() ? 1 : 0);
    Countpoints(s);
    return s;
  }
  // One piece per string, standing at the origin unturned (the points are
  // already where the rail lies).
  void Piece(const std::vector<XZ>& pts, bool loop = false) {
    SourceRecord* src = static_cast<SourceRecord*>(Editor_NewZeroed(sizeof(SourceRecord)));
    src->mRails = String(pts, loop);
    if (loop) RailString_OrientLoop(src->mRails);
    sources.push_back(src);
    GenModel* m = static_cast<GenModel*>(Editor_NewZeroed(sizeof(GenModel)));
    m->mSource = src;
    if (!models.empty()) models.back()->mNext = m;
    models.push_back(m);
  }
  std::vector<RailString*> Build() {
    // Kept in the fixture so that TearDown() frees it; the returned vector only borrows the
    // strings.
    result = GenObjs_BuildRails(models.empty() ? nullptr : models.front());
    std::vector<RailString*> v;
    for (RailString* s = result; s; s = s->mNext) v.push_back(s);
    return v;
  }
  static std::set<XZ> PointSet(const RailString* s) {
    std::set<XZ> out;
    const RailPoint* p = s->mFirst;
    // A loop's last point leads back to its first, so the count ends the walk; the null check is
    // for open strings.
    for (int32_t i = 0; i < s->mCount && p; i++, p = p->mNext) out.insert({p->mX, p->mZ});
    return out;
  }
};

TEST_F(Rails, JoinTable) {
  struct Case {
    const char* what;
    std::vector<std::vector<XZ>> open;
    std::vector<std::vector<XZ>> loops;
    std::vector<std::pair<int32_t, bool>> expect;  // point count and loop flag of each result string
  };
  // A point where rails join counts once: 2 + 2 points give 3, four arcs of 3 give 12 - 4 = 8, two
  // squares give 8 - 2 = 6. In the corner case the rail runs on along the side to (340, 0), 3
  // points, and the loop's other three sides stay as an open string of 4. The last two rows pin
  // the joining distance: 346 - 340 = 6 joins, 7 does not.
  const std::vector<Case> cases = {
      {"two straight rails end to end", {{{0, 0}, {340, 0}}, {{340, 0}, {680, 0}}}, {}, {{3, false}}},
      {"a right angle stays two", {{{0, 0}, {340, 0}}, {{340, 0}, {340, 340}}}, {}, {{2, false}, {2, false}}},
      {"four quarter circles make a ring",
       {{{340, 0}, {240, 240}, {0, 340}},
        {{0, 340}, {-240, 240}, {-340, 0}},
        {{-340, 0}, {-240, -240}, {0, -340}},
        {{0, -340}, {240, -240}, {340, 0}}},
       {},
       {{8, true}}},
      {"two squares sharing a side",
       {},
       {{{0, 0}, {340, 0}, {340, 340}, {0, 340}}, {{340, 0}, {680, 0}, {680, 340}, {340, 340}}},
       {{6, true}}},
      {"a rail ending on a loop's corner takes over its side",
       {{{-340, 0}, {0, 0}}},
       {{{0, 0}, {340, 0}, {340, 340}, {0, 340}}},
       {{4, false}, {3, false}}},
      {"a rail ending where another runs straight through",
       {{{0, 0}, {340, 0}, {680, 0}}, {{340, -340}, {340, 0}}},
       {},
       {{3, false}, {2, false}}},
      {"seven units apart stay separate", {{{0, 0}, {340, 0}}, {{347, 0}, {680, 0}}}, {}, {{2, false}, {2, false}}},
      {"six units apart are one point", {{{0, 0}, {340, 0}}, {{346, 0}, {680, 0}}}, {}, {{3, false}}},
  };
  for (const Case& c : cases) {
    for (const auto& pts : c.loops) Piece(pts, true);
    for (const auto& pts : c.open) Piece(pts);
    const std::vector<RailString*> got = Build();
    ASSERT_EQ(got.size(), c.expect.size()) << c.what;
    // Multisets, since the order of the strings does not matter here and two equal ones, as in the
    // right-angle row, must count twice.
    std::multiset<std::pair<int32_t, bool>> g, e(c.expect.begin(), c.expect.end());
    for (RailString* s : got) g.insert({s->mCount, s->mLoop != 0});
    EXPECT_EQ(g, e) << c.what;
    TearDown();
    sources.clear();
    models.clear();
    result = nullptr;
  }
}

TEST_F(Rails, JoinedSquaresRunRoundBothWithoutTheSharedSide) {
  Piece({{0, 0}, {340, 0}, {340, 340}, {0, 340}}, true);
  Piece({{340, 0}, {680, 0}, {680, 340}, {340, 340}}, true);
  const std::vector<RailString*> got = Build();
  ASSERT_EQ(got.size(), 1u);
  const std::set<XZ> expect = {{0, 0}, {340, 0}, {680, 0}, {680, 340}, {340, 340}, {0, 340}};
  EXPECT_EQ(PointSet(got[0]), expect);
  EXPECT_EQ(got[0]->mMin[0], 0);
  EXPECT_EQ(got[0]->mMax[0], 680);
  // No segment crosses the middle: (340, 0) is never followed by (340, 340).
  const RailPoint* p = got[0]->mFirst;
  // Six steps on a ring of six also cover the segment from the last point back to the first.
  // Testing both ends for x = 340 catches the side in either direction.
  for (int32_t i = 0; i < 6; i++, p = p->mNext) {
    const bool middle = p->mX == 340 && p->mNext->mX == 340;
    EXPECT_FALSE(middle);
  }
}

TEST_F(Rails, PlacedStringsTurnMoveAndCarryTheirModel) {
  RailString* src = String({{0, 0}, {100, 50}}, false, 14);
  RailString placed{};
  // The source point (100, -170, 50) turns to (-50, -170, 100) and is then moved by (1000, -170,
  // 2000), giving (950, -340, 2100). The kind comes from the source, the trick id from the last
  // argument.
  RailString_Place(&placed, src, 1000, -170, 2000, 1, 7);
  ASSERT_EQ(placed.mCount, 2);
  // Rotation 1: (x, z) -> (-z, x).
  EXPECT_EQ(placed.mFirst->mNext->mX, 1000 - 50);
  EXPECT_EQ(placed.mFirst->mNext->mZ, 2000 + 100);
  EXPECT_EQ(placed.mFirst->mNext->mY, -340);
  EXPECT_EQ(placed.mFirst->mTrickId, 7);
  EXPECT_EQ(placed.mFirst->mKind, 14);
  // placed itself is on the stack, so only its points are freed.
  RailString_FreePoints(&placed);
  RailList_FreeStrings(src);
}

TEST_F(Rails, OrientationAndTheAllZeroLoop) {
  RailString* cw = String({{0, 0}, {0, 340}, {340, 340}, {340, 0}}, true);
  RailPoint* first = cw->mFirst;
  // The second point is (0, 340) before the call and (340, 0) after it, so both the pointer and x
  // show the reversal.
  RailPoint* second = first->mNext;
  RailString_OrientLoop(cw);
  EXPECT_EQ(cw->mFirst, first);
  EXPECT_NE(cw->mFirst->mNext, second);  // reversed, same first point
  EXPECT_EQ(cw->mFirst->mNext->mX, 340);
  RailString_OrientLoop(cw);
  EXPECT_EQ(cw->mFirst->mNext->mX, 340);  // already anticlockwise: kept
  // Three points on one line enclose no area, so there is no direction to correct: the call must
  // report it and leave the order alone.
  RailString* flat = String({{0, 0}, {340, 0}, {680, 0}}, true);
  second = flat->mFirst->mNext;
  ReportCapture reports;
  RailString_OrientLoop(flat);
  EXPECT_TRUE(reports.Has("messed up rail loop"));
  EXPECT_EQ(flat->mFirst->mNext, second);
  RailList_FreeStrings(cw);
  RailList_FreeStrings(flat);
}

TEST_F(Rails, ZeroLengthSegmentsAreNotStraightAndEmptiedStringsAreDropped) {
  RailPoint a{0, 0, 0, nullptr, 0, 0, 0}, b{0, 0, 0, nullptr, 0, 0, 0}, c{340, 0, 0, nullptr, 0, 0, 0};
  // a and b coincide, so the first segment has no direction to compare.
  EXPECT_EQ(GenObjs_IsStraight(&a, &b, &c, 2048), 0);
  RailPoint d{680, 0, 0, nullptr, 0, 0, 0};
  // The limit is a cosine in 4096ths: 2048 is 0.5, so a turn of less than 60 degrees passes.
  EXPECT_EQ(GenObjs_IsStraight(&a, &c, &d, 2048), 1);
  RailPoint e{680, 0, 340, nullptr, 0, 0, 0};
  EXPECT_EQ(GenObjs_IsStraight(&a, &c, &e, 2048), 1);  // 45 degrees: cos 45 x 4096 = 2896 > 2048
  RailPoint f{340, 0, 340, nullptr, 0, 0, 0};
  EXPECT_EQ(GenObjs_IsStraight(&a, &c, &f, 2048), 0);  // a right angle
  // A two-point string whose only segment is cut out has no points left.
  RailString* s = String({{0, 0}, {340, 0}}, false);
  // frag has the same coordinates but its own points, so the cut has to match by position.
  RailString* frag = String({{0, 0}, {340, 0}}, false);
  RailString* rest = nullptr;
  EXPECT_EQ(GenObjs_KillString(s, frag, &rest), 1);
  EXPECT_EQ(rest, nullptr);
  EXPECT_EQ(s->mFirst, nullptr);
  EXPECT_EQ(s->mCount, 0);
  RailList_FreeStrings(s);
  RailList_FreeStrings(frag);
}

}  // namespace
