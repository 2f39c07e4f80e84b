// Compaction of a file's animations to a wanted list: numbers that no table
// can hold are reported and skipped, numbers past the file's own table find
// nothing, and only the wanted animations stay.
#include "tests/models/models_fixture.h"

namespace {
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
}  // namespace

using AnimList = ModelsFixture;

TEST_F(AnimList, BadNumbersAreReportedAndSkipped) {
  psxw::File f;
  std::vector<psxw::Anim> anims(5);
  for (size_t i = 0; i < anims.size(); i++) {
    anims[i].frames = uint32_t(i + 1);
    anims[i].bytes.assign(8 * (i + 1), uint8_t(0x20 + i));
  }
  f.chunks.push_back(psxw::AnimChunk(anims));
  f.chunks.push_back(psxw::HierChunk({0, 0}));
  WriteModel("animlist", f);
  const int32_t r = Spool_PSX("animlist", 0, 0, 1);
  ASSERT_GE(r, 0);
  Spool_Sync();
  ASSERT_EQ(SpoolRegions[r].state, SPOOL_STATE_PROCESSED);
  ASSERT_NE(SpoolRegions[r].animations, nullptr);

  // First list: 1, a number past every table, a negative one, 3, one past
  // this file's table. Second list: a number past every table.
  const int16_t wanted[] = {1, 9999, -5, 3, 200, -1, 700, -1};
  ClearLines();
  Spool_LoadDefaultAnims(r, wanted);
  EXPECT_TRUE(Saw("Bad Anim number in DefaultAnimations"));
  EXPECT_TRUE(Saw("Bad Anim number 700 in Extra Animations"));

  const SpoolRegion& reg = SpoolRegions[r];
  ASSERT_EQ(reg.animations, reg.data + 20);
  const uint8_t* t = reg.animations;
  ASSERT_EQ(U32(t), 5u);
  const uint32_t table = 4 + 8 * 5;
  for (uint32_t i : {0u, 2u, 4u}) {
    EXPECT_EQ(U32(t + 4 + 8 * i), 0u) << i;
    EXPECT_EQ(U32(t + 8 + 8 * i), 0u) << i;
  }
  EXPECT_EQ(U32(t + 4 + 8 * 1), table);
  EXPECT_EQ(U32(t + 4 + 8 * 3), table + 16);
  EXPECT_EQ(t[table], 0x21);
  EXPECT_EQ(t[table + 15], 0x21);
  EXPECT_EQ(t[table + 16], 0x23);
  EXPECT_EQ(t[table + 16 + 31], 0x23);
  // The hierarchy follows the kept animations, and the image shrank to them.
  EXPECT_EQ(reg.hierarchy, t + table + 48);
  EXPECT_LE(reg.size, 20 + table + 48 + 8);
  ClearRegion(r, 1, 0);
  EXPECT_EQ(Used(), 0);
}

TEST_F(AnimList, RegionsWithoutAnimationsOrOutOfRangeAreLeftAlone) {
  const int16_t wanted[] = {0, -1, -1};
  ClearLines();
  Spool_LoadDefaultAnims(-1, wanted);
  Spool_LoadDefaultAnims(MAXPSXS, wanted);
  Spool_LoadDefaultAnims(0, nullptr);
  EXPECT_TRUE(Saw("No list of default animations"));
  WriteModel("noanims", Small(0xC1));
  const int32_t r = Spool_PSX("noanims", 0, 0, 1);
  Spool_Sync();
  ASSERT_EQ(SpoolRegions[r].state, SPOOL_STATE_PROCESSED);
  const uint32_t size = SpoolRegions[r].size;
  Spool_LoadDefaultAnims(r, wanted);
  EXPECT_EQ(SpoolRegions[r].size, size);
  EXPECT_EQ(SpoolRegions[r].animations, nullptr);
  // Its textures were counted out once: clearing does not count them again.
  ClearLines();
  ClearRegion(r, 1, 0);
  EXPECT_FALSE(Saw("Tried to decrement zero usage"));
  EXPECT_EQ(Used(), 0);
}
