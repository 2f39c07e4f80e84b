// Shared fixture of the scripted-world tests: a fresh heap, empty lists,
// report lines and sound calls recorded, and trigger files written with the
// content library (object scripts through its assembler) installed and
// parsed. Frames are stepped by hand: one game-logic pass of the object
// lists at the normal frame length.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/frontend/message.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/world/baddy.h"
#include "game/world/bit.h"
#include "game/world/car.h"
#include "game/world/main.h"
#include "game/world/platform.h"
#include "game/world/powerup.h"
#include "game/world/scenery.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "tests/support/level_fixture.h"
#include "tools/content/script_asm.h"
#include "tools/content/trg_writer.h"

namespace scripted {

using levelfix::CountPlayed;
using levelfix::CountReports;
using levelfix::Played;
using levelfix::Reports;

inline CVector U(int32_t x, int32_t y, int32_t z) { return CVector{x * 4096, y * 4096, z * 4096}; }

inline int32_t CountNode(CBody* list, uint16_t node) {
  int32_t n = 0;
  for (CBody* b = list; b; b = static_cast<CBody*>(b->mNext)) n += b->mNode == node;
  return n;
}

template <class T>
T* FirstOf(CBody* list) {
  for (CBody* b = list; b; b = static_cast<CBody*>(b->mNext))
    if (auto* t = dynamic_cast<T*>(b)) return t;
  return nullptr;
}

class ScriptedTest : public levelfix::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    if (HasFatalFailure()) return;
    Played().clear();
    SFX_SetSoundCalls(&levelfix::kRecordingCalls<5>);
    Utils_SeedRand(UTILS_LEVEL_SEED);
  }
  void TearDown() override {
    for (CBody** list : {&BaddyList, &EnvironmentalObjectList, &BackgroundList, &SuspendedList, &PowerUpList})
      while (*list) {
        CBody* b = *list;
        b->mFlags &= uint16_t(~BODY_SUSPENDED);
        delete b;
      }
    Bit_DeleteTransient();
    DeleteSkaters();
    SFX_SetSoundCalls(nullptr);
    LevelTest::TearDown();
  }
  void ResetMoreLevelState() override {
    UseModelName[0] = 0;
    UseModelRegion = 255;
    WaterHeight[0] = WaterHeight[1] = WATER_NONE;
    FrameStep = 256;
    ElapsedTicksScaled = 4096;
    GameFrameCount = 0;
    FrameStepWhole = 0;
    TickCounters.game = 1000;
  }
  // An object node created at level start, active, with that script.
  static trgw::Node Object(int16_t type, const sasm::Script& script, const trgw::Vec& pos = {},
                           const std::vector<uint16_t>& links = {}, bool create = true) {
    std::vector<uint8_t> flags{trgw::FLAG_ACTIVE};
    if (create) flags.push_back(trgw::FLAG_CREATE_AT_START);
    return trgw::ObjectNode(type, links, flags, pos, sasm::ObjectRecord(0, 0, 0, script));
  }
  // One game-logic pass over the object lists at the normal frame length.
  static void Frame(uint32_t ticks = 2) {
    TickCounters.game += ticks;
    GameFrameCount++;
    FrameStepWhole += 2;
    Ob_ProcessSimpleList(&EnvironmentalObjectList);
    Ob_ProcessSimpleList(&BackgroundList);
    Ob_ProcessList(&BaddyList);
  }
  static CVesk* NewSkater(int32_t player, const CVector& pos) {
    auto* s = new CVesk();  // links itself at the head of MechList
    s->mPlayerIndex = player;
    s->mPos = s->mOldPos = pos;
    PlayerSkaters[player] = s;
    return s;
  }
  static void DeleteSkaters() {
    LevelTest::DeleteSkaters();
    PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
  }
};

}  // namespace scripted
