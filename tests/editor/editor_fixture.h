// A heap arena with an allocated park map of the given grid, theme 0.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/engine/mem.h"

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    ParkMap = ParkMapRecord{0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, PARK_CELL_UNITS, PARK_LEVEL_UNITS,
                            nullptr, nullptr, -1};
    // The grid globals are set before the map is allocated, so that both agree on the size.
    SetGrid(1);
    EditorPieces_SetTheme(0);
    Editor_AllocParkMap();
    LevelGen_ResetParkMap(1);
    ParkMap.mState = 2;
  }
  void TearDown() override {
    // Runs even when SetUp stopped at a failed ASSERT, so mState decides whether there is a map to
    // free.
    if (ParkMap.mState != 0) Editor_FreeParkMap();
  }
  static void SetGrid(int32_t size) {
    GridSizeIndex = size;
    GridWidth = int32_t(ParkGridSizes[size][0]);
    GridHeight = int32_t(ParkGridSizes[size][1]);
  }
  // The table is indexed by row first: Cell(10, 12) is mGridTab[12][10].
  static ParkCell& Cell(int32_t column, int32_t row) { return ParkMap.mGridTab[row][column]; }
};
