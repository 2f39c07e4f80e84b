#include "game/creator/create.h"

#include "game/skater/career.h"

CustomSkater* WorkingCustomSkaters[2] = {nullptr, nullptr};

void Create_ResetAllRecords() {
  // Until the creator has its own defaults a reset record is an empty, unused one.
  for (CustomSkaterRecord& r : Career.mCustom) r = CustomSkaterRecord{};
}
