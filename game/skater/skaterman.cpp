#include "game/skater/skaterman.h"

#include "game/skater/career.h"
#include "pc/debug.h"

int32_t SelectedSkaters[2] = {0, 0};

int32_t Get_Selected_Skater(int32_t slot) {
  if (slot == -1) slot = 0;
  if (slot < 0 || slot >= 2) return SelectedSkaters[0];
  return SelectedSkaters[slot];
}

int32_t SkaterManager_CountCustomRows(const SkaterRosterRow* roster, int32_t rows, int32_t row) {
  bool inRange = row >= 0 && row < rows;
  ZV_ASSERT(inRange && (roster[row].mFlags & ROSTER_CUSTOM) != 0, "Not a custom skater %d", row);
  if (row > rows) row = rows;
  int32_t index = 0;
  for (int32_t i = 0; i < row; i++) {
    if (roster[i].mFlags & ROSTER_CUSTOM) index++;
  }
  return index;
}

int32_t SkaterManager_GetCustomIndex(int32_t row) {
  return SkaterManager_CountCustomRows(SkaterRoster, NUM_ROSTER_ROWS, row);
}
