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
#include "game/frontend/mess.h"
#include "game/skater/career.h"
#include "game/skater/physics.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "tools/content/trg_writer.h"

namespace trigtest {

inline std::vector<std::string>& Reports() {
  static std::vector<std::string> lines;
  return lines;
}
inline void Capture(const char* text) { Reports().emplace_back(text); }
inline int CountReports(const std::string& text) {
  int n = 0;
  for (const std::string& s : Reports()) n += s.find(text) != std::string::npos;
  return n;
}

inline int32_t CountList(CBody* list) {
  int32_t n = 0;
  for (CBody* b = list; b; b = static_cast<CBody*>(b->mNext)) n++;
  return n;
}

class TrigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    Math_InitAtanTable();
    ResetLevel();
    Career_Reset();
    Reports().clear();
    Debug_SetSink(&Capture);
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    Trig_FreeCommandPoints();
    Trig_Free();
    ResetLevel();
  }
  static void ResetLevel() {
    MechList = CameraList = BaddyList = BackgroundList = nullptr;
    EnvironmentalObjectList = PowerUpList = SuspendedList = nullptr;
    PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
    PlayerCount = 1;
    GameMode = GAMEMODE_SINGLE;
    CustomParkActive = 0;
    TriggerSkater = nullptr;
    ReplayPlayback = 0;
    TrigGapList = nullptr;
    GHorseRestart = 0;
    std::memset(SpoolRegions, 0, sizeof(SpoolRegions));
    EnviroItemList = nullptr;
    TrigFileData = nullptr;
    NumNodes = 0;
    CommandPointList = nullptr;
    for (auto& b : CommandPointHash) b = nullptr;
    Mess_DeleteAll();
  }
  // Installs the bytes as the current trigger file; false when refused.
  static bool Install(const std::vector<uint8_t>& bytes) {
    auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    return Trig_Install(block, static_cast<uint32_t>(bytes.size()), "test");
  }
  // Installs and parses a written file.
  static void Load(const trgw::File& f) {
    ASSERT_TRUE(Install(f.Write()));
    Trig_Parse();
  }
  // A skater for the trigger commands, at the head of MechList.
  static CVesk* NewSkater(int32_t player) {
    auto* s = new CVesk();  // links itself at the head of MechList
    s->mPlayerIndex = player;
    return s;
  }
  static void DeleteSkaters() {
    while (MechList) {
      CBody* b = MechList;
      Ob_UnlinkFromList(b, &MechList);
      delete b;
    }
  }
};

}  // namespace trigtest
