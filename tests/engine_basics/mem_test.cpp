#include <gtest/gtest.h>

#include "game/engine/mem.h"

TEST(Mem, AllocFreeRoundTrip) {
  ASSERT_NE(Mem_SetUpTestArena(), nullptr);
  void* p = Mem_Alloc(100, 1, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeapUsedBytes[1], 104u);
  Mem_Free(p);
  EXPECT_EQ(HeapUsedBytes[1], 0u);
}
