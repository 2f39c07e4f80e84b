// Shared fixture of the object tests: a fresh heap arena, empty lists and
// level state, and the report lines captured from the assert path.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/debug.h"
#include "pc/fixmath.h"

namespace obtest {

inline std::vector<std::string>& Reports() {
  static std::vector<std::string> lines;
  return lines;
}

inline void Capture(const char* text) { Reports().emplace_back(text); }

// Number of captured lines that contain the text.
inline int CountReports(const char* text) {
  int n = 0;
  for (const std::string& s : Reports()) {
    if (s.find(text) != std::string::npos) n++;
  }
  return n;
}

inline CVector Units(int32_t x, int32_t y, int32_t z) { return CVector{x * 4096, y * 4096, z * 4096}; }

inline void ResetWorld() {
  MechList = CameraList = BaddyList = BackgroundList = nullptr;
  EnvironmentalObjectList = PowerUpList = SuspendedList = nullptr;
  PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
  PlayerCount = 1;
  GameMode = GAMEMODE_NONE;
  TriggerSkater = nullptr;
  SuspendDistance = SUSPEND_DISTANCE_DEFAULT;
  FrameStep = 256;
  FrameStepWhole = 0;
  std::memset(SpoolRegions, 0, sizeof(SpoolRegions));
  EnviroItemList = nullptr;
  for (CBit*& head : BitList) head = nullptr;
}

class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    Math_InitAtanTable();  // start-up fills it before any angle is taken
    ResetWorld();
    Reports().clear();
    Debug_SetSink(&Capture);
    usedAtStart_ = HeapUsedBytes[1];
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    ResetWorld();
  }
  uint32_t HeapGrowth() const { return HeapUsedBytes[1] - usedAtStart_; }

 private:
  uint32_t usedAtStart_ = 0;
};

}  // namespace obtest
