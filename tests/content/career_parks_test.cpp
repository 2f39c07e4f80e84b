// The career parks' content, without running them: every gap a park's
// trigger file uses is a row of the gap list its level loads, inside the
// level's gap id range, and every goal gap and trick gap of that range has
// its gap in the park; each park is a level row's trigger file and has the
// objects of its row's count goal.
#include "tools/content/career_parks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "game/skater/roster.h"

namespace {

int32_t RowOf(const std::string& name) {
  for (int32_t r = 0; r < NUM_LEVELS; r++)
    if (LevelTable[r].mTrigName && name == LevelTable[r].mTrigName) return r;
  return -1;
}

TEST(CareerParks, GapsAreTheirLevelsRowsAndCoverItsGoalAndTrickGaps) {
  const std::vector<CareerParkFiles> parks = CareerParks_Build();
  ASSERT_EQ(parks.size(), 12u);
  std::set<int32_t> rows;
  for (const CareerParkFiles& p : parks) {
    SCOPED_TRACE(p.name);
    const int32_t row = RowOf(p.name);
    ASSERT_GE(row, 1);
    ASSERT_LE(row, 12);
    rows.insert(row);
    EXPECT_FALSE(p.psx.empty());
    EXPECT_FALSE(p.trg.empty());
    // The list the level launch picks for the row.
    const GapRow* list = (row >= 10 && row <= 12) ? SecondGapList : CareerGapList;
    auto inLevel = [&](const GapRow& g) {
      const int32_t id = static_cast<int16_t>(g.mId) % 10000;
      return id >= LevelTable[row].mGapLow && id <= LevelTable[row].mGapHigh;
    };
    std::set<uint16_t> used(p.gaps.begin(), p.gaps.end());
    EXPECT_FALSE(used.empty());
    for (uint16_t id : used) {
      const GapRow* found = nullptr;
      for (const GapRow* g = list; g->mId != GAP_ID_END; g++)
        if (g->mId == id && inLevel(*g)) found = g;
      EXPECT_NE(found, nullptr) << "gap " << id << " is no row of the level's list";
    }
    // As many objects as the count goal asks for.
    for (const GoalRecord& goal : LevelTable[row].mGoals) {
      if (goal.mKind == GOAL_COUNT) {
        EXPECT_GE(p.counts, goal.mValue) << goal.mText;
      }
    }
    for (const GapRow* g = list; g->mId != GAP_ID_END; g++) {
      if (!inLevel(*g) || (g->mKind != GAPKIND_GOAL && g->mKind != GAPKIND_TRICK)) continue;
      EXPECT_TRUE(used.count(g->mId)) << g->mName << " has no gap in the park";
    }
  }
  EXPECT_EQ(rows.size(), 12u);  // one park a row
}

}  // namespace
