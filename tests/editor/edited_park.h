// An empty 24 x 24 park of theme 0 being edited, on the demo theme files:
// what the generator, level build and editor screen fixtures start from.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/LevelGen.h"
#include "tools/content/demo.h"
#include "tools/content/theme_writer.h"

// The theme files go into `root`; callers check HasFatalFailure() afterwards.
inline void StartEditedPark(const std::string& root) {
  ParkMap = ParkMapRecord{0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, PARK_CELL_UNITS, PARK_LEVEL_UNITS,
                          nullptr, nullptr, -1};
  const DemoContext ctx{root + "/out", root};
  ASSERT_TRUE(ThemeWriter_WriteDemo(ctx));
  GridSizeIndex = 1;
  GridWidth = GridHeight = 24;
  EditorPieces_SetTheme(0);
  Editor_AllocParkMap();
  LevelGen_ResetParkMap(1);
  ParkMap.mState = 2;
}

// A piece in one slot of a cell, the cell's slots grown to hold it.
inline void PutInSlot(int32_t c, int32_t r, int32_t slot, uint16_t id, uint8_t rot = 0) {
  ParkCell& cell = ParkMap.mGridTab[r][c];
  cell.mId[slot] = id;
  cell.mRotation[slot] = rot;
  if (cell.mSlotCount < slot + 1) cell.mSlotCount = uint8_t(slot + 1);
}
