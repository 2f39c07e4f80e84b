// The park kept over a normal level: which parks are kept, and what comes
// back when the map is allocated again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "tests/editor/editor_fixture.h"

namespace {

class ParkKeepUnit : public EditorFixture {
 protected:
  // What the shell does around a normal level.
  static int32_t PlayNormalLevel() {
    Editor_KeepPark();
    Editor_FreeParkMap();
    Editor_AllocParkMap();
    Editor_SetParkName(nullptr, 0);
    return Editor_RestoreKeptPark();
  }
};

struct KeepCase {
  const char* what;
  uint32_t state;
  bool piece, gap;
  int32_t kept;
};

TEST_F(ParkKeepUnit, OnlyAParkWithSomethingInItIsKept) {
  const KeepCase cases[] = {
      {"empty park", 2, false, false, 0},
      {"map never cleared", 1, false, false, 0},
      {"one piece", 2, true, false, 1},
      {"one gap", 2, false, true, 1},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.what);
    LevelGen_ResetParkMap(1);
    ParkMap.mState = c.state;
    if (c.piece) Cell(3, 4).mId[0] = 44;
    if (c.gap) ParkMap.mGaps[2].mKind = 23;
    Editor_SetParkName("Mine", 0);
    EXPECT_EQ(PlayNormalLevel(), c.kept);
    EXPECT_EQ(ParkMap.mState, c.kept ? 3u : 1u);
    EXPECT_STREQ(ParkName, c.kept ? "Mine" : "empty park");
    EXPECT_EQ(ParkNameIsDefault, c.kept ? 0 : 1);
    if (ParkMap.mState == 1) {
      LevelGen_ResetParkMap(1);
      ParkMap.mState = 2;
    }
  }
}

// A 30 x 30 park at the outdoor theme with a named gap, over two normal
// levels in a row (the second keeps the image the first restored).
TEST_F(ParkKeepUnit, TheParkComesBackWithItsGridThemeGapsAndName) {
  SetGrid(2);
  EditorPieces_SetTheme(2);
  LevelGen_ResetParkMap(1);
  Cell(0, 0).mId[0] = 44;
  Cell(29, 29).mId[0] = 34;
  Cell(29, 29).mId[1] = 44;
  Cell(29, 29).mRotation[1] = 3;
  Cell(29, 29).mSlotCount = 2;
  ParkGap& g = ParkMap.mGaps[9];
  g.mColumn[0] = 0, g.mColumn[1] = 29;
  g.mRow[0] = 0, g.mRow[1] = 29;
  g.mSlot[1] = 1;
  g.mKind = 51;
  g.mPointValueIndex = 15;
  std::snprintf(g.mName, sizeof g.mName, "Long Way");
  Editor_SetParkName("Big One", 0);
  ASSERT_EQ(PlayNormalLevel(), 1);
  ASSERT_EQ(PlayNormalLevel(), 1);
  // The grid the map is parsed at comes from the image.
  SetGrid(1);
  EditorPieces_SetTheme(0);
  int32_t size = -1, theme = -1;
  Editor_TakeLoadedPark(&size, &theme);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(theme, 2);
  EXPECT_EQ(ParkMap.mState, 2u);
  SetGrid(2);
  LevelGen_ResetParkMap(0);
  EXPECT_EQ(Cell(0, 0).mId[0], 44);
  EXPECT_EQ(Cell(29, 29).mSlotCount, 2);
  EXPECT_EQ(Cell(29, 29).mId[0], 34);
  EXPECT_EQ(Cell(29, 29).mId[1], 44);
  EXPECT_EQ(Cell(29, 29).mRotation[1], 3);
  EXPECT_EQ(Cell(15, 15).mId[0], PARK_EMPTY_ID);
  const ParkGap& back = ParkMap.mGaps[9];
  EXPECT_EQ(back.mKind, 51);
  EXPECT_EQ(back.mColumn[1], 29);
  EXPECT_EQ(back.mRow[1], 29);
  EXPECT_EQ(back.mSlot[1], 1);
  EXPECT_EQ(back.mPointValueIndex, 15u);
  EXPECT_STREQ(back.mName, "Long Way");
  EXPECT_STREQ(ParkName, "Big One");
  // Restored once: the next normal level with an empty park keeps nothing.
  LevelGen_ResetParkMap(1);
  EXPECT_EQ(PlayNormalLevel(), 0);
  EXPECT_STREQ(ParkName, "empty park");
}

}  // namespace
