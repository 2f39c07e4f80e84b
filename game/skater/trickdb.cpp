#include "game/skater/trickdb.h"

#include <cstring>

#include "game/skater/career.h"

// Without the trick table loaded there are no records: no tricks to give and
// every slot of a configuration stays free.

TrickDatabase::TrickDatabase() = default;
TrickDatabase::~TrickDatabase() = default;

int32_t TrickDatabase::GetCount() { return 0; }

SkaterProgress* TrickDB_GiveDefaultTricks(TrickDatabase*, int32_t skater, int32_t) {
  return Career_GetSkaterProgress(skater);
}

void TrickDB_BuildSkaterTricks(TrickDatabase*, int32_t skater, int32_t alternate) {
  TrickConfig* config = alternate ? &Career.mCostume2Tricks : &Career_GetSkaterProgress(skater)->mTricks;
  std::memset(config, TRICK_NONE, sizeof *config);
}
