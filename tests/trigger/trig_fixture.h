// Shared fixture of the trigger tests: a fresh heap arena, empty object
// lists and level state, report lines captured, and trigger files written
// with the content library's writer (or raw bytes) installed as current.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/db.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/frontend/message.h"
#include "game/skater/career.h"
#include "game/skater/physics.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "tests/support/level_fixture.h"
#include "tools/content/trg_writer.h"

namespace trigtest {

using levelfix::CountReports;
using levelfix::Reports;

inline int32_t CountList(CBody* list) {
  int32_t n = 0;
  for (CBody* b = list; b; b = static_cast<CBody*>(b->mNext)) n++;
  return n;
}

class TrigTest : public levelfix::LevelTest {
 protected:
  void ResetMoreLevelState() override { GHorseRestart = 0; }
  // A skater for the trigger commands, at the head of MechList.
  static CVesk* NewSkater(int32_t player) {
    auto* s = new CVesk();  // links itself at the head of MechList
    s->mPlayerIndex = player;
    return s;
  }
};

}  // namespace trigtest
