/*
 * Checks that game memory pointers and 32-bit offsets convert both ways, and that requests outside
 * the space fail.
 */
#include <gtest/gtest.h>

#include "pc/platform/gamemem.h"

TEST(GameMem, OffsetsRoundTripAndNullIsZero) {
  ASSERT_TRUE(GameMem_Init());
  auto* p = static_cast<uint8_t*>(GameMem_Carve(100, 16));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  uint32_t off = GameMem_Offset(p);
  // Zero stands for null, so a carved block must never sit there.
  EXPECT_GE(off, 64u);
  EXPECT_EQ(GameMem_Pointer(off), p);
  EXPECT_EQ(GameMem_Offset(nullptr), 0u);
  EXPECT_EQ(GameMem_Pointer(0), nullptr);
  EXPECT_TRUE(GameMem_Contains(p, 100));
  // Starts inside but ends 4 bytes past the end.
  EXPECT_FALSE(GameMem_Contains(GameMem_Base() + GameMem_Size() - 4, 8));
}

TEST(GameMem, CarveRefusesWhatDoesNotFit) {
  ASSERT_TRUE(GameMem_Init());
  EXPECT_EQ(GameMem_Carve(GameMem_Size(), 16), nullptr);
  // The size fits; the alignment, not a power of two, is refused.
  EXPECT_EQ(GameMem_Carve(16, 3), nullptr);
}

TEST(GameMemDeath, ForeignPointerAndOffsetAbort) {
  ASSERT_TRUE(GameMem_Init());
  int local = 0;
  EXPECT_DEATH(GameMem_Offset(&local), "outside the game memory space");
  EXPECT_DEATH(GameMem_Pointer(GameMem_Size() - 2, 4), "outside the game memory space");
}
