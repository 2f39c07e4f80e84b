// Shared set-up of the career tests: a fresh career block from the start-up
// settings, the roster at its start-up words, a fresh skater manager and a
// capture of the diagnostic lines.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "pc/debug.h"

class CareerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool backedUp = (Roster_BackupFlags(), true);
    (void)backedUp;
    Lines().clear();
    Debug_SetSink([](const char* t) { Lines().push_back(t); });
    GameMode = GAMEMODE_NONE;
    std::memset(static_cast<void*>(&Career), 0, sizeof Career);
    SkaterManager_StaticInit();
    Career_InitSettings();
    Career_Reset();
    Lines().clear();
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    GameMode = GAMEMODE_NONE;
    Roster_RestoreFlags();
    SkaterManager_StaticInit();
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static bool Saw(const std::string& text) {
    for (const std::string& l : Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  static uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(&Career); }
  static uint32_t U32(int32_t offset) {
    const uint8_t* b = Bytes() + offset;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  static void Put32(int32_t offset, uint32_t v) {
    uint8_t* b = Bytes() + offset;
    for (int i = 0; i < 4; i++) b[i] = uint8_t(v >> (8 * i));
  }
};
