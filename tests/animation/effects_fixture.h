// A current buffer in the game memory space: an ordering table long enough
// for the walk of the post effects and a primitive area.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "game/engine/db.h"
#include "pc/platform/gamemem.h"

class EffectsFixture : public ::testing::Test {
 protected:
  static constexpr int32_t kEntries = 4100;
  static constexpr uint32_t kPrimBytes = 4096;
  void SetUp() override {
    ASSERT_TRUE(GameMem_Init());
    saved = {pDoubleBuffer, PrimPtr, PrimLimit, OTLength};
    table = static_cast<OTEntry*>(GameMem_Carve(kEntries * sizeof(OTEntry)));
    prims = static_cast<uint8_t*>(GameMem_Carve(kPrimBytes));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(prims, nullptr);
    std::memset(table, 0, kEntries * sizeof(OTEntry));
    std::memset(&buffer, 0, sizeof buffer);
    buffer.orderingTable = table;
    buffer.gameTable = table + 2;
    pDoubleBuffer = &buffer;
    OTLength = kEntries;
    PrimPtr = prims;
    PrimLimit = prims + kPrimBytes;
  }
  void TearDown() override {
    pDoubleBuffer = saved.db;
    PrimPtr = saved.ptr;
    PrimLimit = saved.limit;
    OTLength = saved.length;
  }
  // Packets of an entry's chain in walk order.
  std::vector<uint8_t*> Chain(int32_t k) const {
    std::vector<uint8_t*> out;
    for (uint32_t link = table[k].link; link != 0;) {
      uint8_t* p = GameMem_Ptr<uint8_t>(link, 8);
      out.push_back(p);
      std::memcpy(&link, p, 4);
    }
    return out;
  }
  static uint32_t Word(const uint8_t* p, int off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
  }
  DoubleBuffer buffer{};
  OTEntry* table = nullptr;
  uint8_t* prims = nullptr;
  struct {
    DoubleBuffer* db;
    uint8_t *ptr, *limit;
    int32_t length;
  } saved{};
};
