// The trick table on hostile images: the load checks, the database, both
// player-table rebuilds, the anim collection, then every script the tables
// reach run on a skater for a bounded number of frames.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/engine/mem.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/skater/trickdb.h"
#include "game/skater/tricktable.h"
#include "game/skater/trickscript.h"
#include "game/world/main.h"

namespace {

// Offers the input bytes to the trick table loader and, once they are accepted, drives the code
// that reads the table. Trick lists and animations are built first, then script ids are gathered
// and run one after another on a single skater, which is created on the first call and kept for
// later inputs.
constexpr int32_t MAX_SCRIPTS = 64;
constexpr int32_t FRAMES = 12;

void Scripts(std::vector<int32_t>& out) {
  for (int32_t i = 0; i < GTRICKS_GRIND_TRICKS; i += 13) out.push_back(GTricks_GrindScript(i));
  for (int32_t t = 0; t < GTricks.mBailCount && t < 24; t++) out.push_back(GTricks_BailScript(t));
  for (int32_t section : {GTRICKS_ALL, GTRICKS_PLAYER1, GTRICKS_PLAYER2}) {
    int32_t off = GTricks_SectionOffset(section);
    // A record is n + 3 words long with its script id in word n + 1: for n = 2 the id is at off +
    // 6 and the next record at off + 10. A count outside 1 to 4 ends the section.
    for (int32_t n = GTricks_Word(off); n >= 1 && n <= 4; n = GTricks_Word(off)) {
      out.push_back(GTricks_Word(off + 2 + 2 * n));
      off += 2 * (n + 3);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CVesk* skater = nullptr;
  if (skater == nullptr) {
    if (Mem_SetUpTestArena() == nullptr) return 0;
    Career_Reset();
    skater = new CVesk();
    PlayerSkaters[0] = skater;
  }
  if (size == 0 || size > 40000) return 0;
  auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(size), 1, 1));
  std::memcpy(block, data, size);
  if (!GTricks_Adopt(block, int32_t(size))) return 0;
  PlayerCount = 2;
  {
    TrickDatabase db;
    for (int32_t r = 0; r < NUM_ROSTER_ROWS; r += 7) {
      TrickDB_GiveDefaultTricks(&db, r, 0);
      TrickDB_BuildSkaterTricks(&db, r, 0);
    }
    TrickDB_BuildSkaterTricks(&db, 0, 1);
  }
  Physics_CollectSkaterAnims();  // rebuilds sections 3 and 4
  std::vector<int32_t> ids;
  Scripts(ids);
  int32_t run = 0;
  for (int32_t id : ids) {
    // Ids without an address count towards the limit too.
    if (run++ == MAX_SCRIPTS) break;
    const uint32_t script = GTricks_ScriptAddress(id);
    if (script == 0) continue;
    skater->mPhysicsState = 1;
    skater->mBailing = 0;
    skater->mTricksAllowed = 1;
    skater->StartTrickScript(script);
    for (int32_t f = 0; f < FRAMES && skater->mScriptRunning; f++) {
      FrameStepWhole += 2;
      TrickScript_Run(skater);
    }
    // A script stopped by the frame limit is still marked as running, so the mark is cleared
    // before the next one.
    skater->mScriptRunning = 0;
    skater->mPanel.mStackCount = 0;
  }
  PlayerCount = 1;
  Physics_UnloadGTricks();
  return 0;
}
