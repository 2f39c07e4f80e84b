// Region services the game calls on loaded files: items found by their
// model's checksum, textures dropped from texture memory and loaded again,
// the first bytes of an image memorized and put back, and the environment
// items sorted into the cull grid.
#include "game/engine/collide.h"
#include "tests/models/box_park.h"
#include "tests/models/models_fixture.h"

class Regions : public ModelsFixture {
 protected:
  // The Small file with a 256 x 128 texture of 256 colours: over 30000 bytes.
  static psxw::File Large(uint32_t texture) {
    psxw::File f = Small(texture);
    psxw::Palette p;
    p.checksum = 0x77000002u;
    p.colours.assign(256, 0x1111);
    f.palettes256.push_back(p);
    f.textures[0].colours = 256;
    f.textures[0].palette = p.checksum;
    f.textures[0].width = 256;
    f.textures[0].height = 128;
    f.textures[0].texels.assign(256 * 128, 9);
    return f;
  }
};

TEST_F(Regions, ItemsAreFoundByTheirModelsChecksumNewestEnvironmentFirst) {
  WriteModel("park", BoxPark());
  psxw::File other = BoxPark();
  for (psxw::Item& it : other.items) it.pos[0] += 10000 << 12;
  WriteModel("parkb", other);
  const int32_t a = Spool_PSX("park", 1, 0, 1);
  Spool_Sync();
  EXPECT_EQ(Spool_FindItemByChecksum(0xF1000004u), &SpoolRegions[a].items[3]);  // the first wall
  EXPECT_EQ(Spool_FindItemByChecksum(0xF1000002u), &SpoolRegions[a].items[1]);
  EXPECT_EQ(Spool_FindItemByChecksum(0x12345678u), nullptr);

  const int32_t b = Spool_PSX("parkb", 1, 0, 1);
  Spool_Sync();
  ASSERT_EQ(EnviroSlots[1], b);
  EXPECT_EQ(Spool_FindItemByChecksum(0xF1000004u), &SpoolRegions[b].items[3]);
  ClearRegion(b, 1, 0);
  EXPECT_EQ(Spool_FindItemByChecksum(0xF1000004u), &SpoolRegions[a].items[3]);
  ClearRegion(a, 1, 0);
  EXPECT_EQ(Spool_FindItemByChecksum(0xF1000004u), nullptr);
}

TEST_F(Regions, TexturesKeptInTheImageLeaveTextureMemoryAndComeBack) {
  WriteModel("kept", Small(0xC1));
  const int32_t r = Spool_PSX("kept", 0, 1, 1);
  Spool_Sync();
  ASSERT_EQ(SpoolRegions[r].keepTextures, 1);
  TextureRecord* rec = Spool_FindTexture(0xC1);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->loaded, 1);
  PaletteRecord* pal = GameMem_Ptr<PaletteRecord>(rec->palette);
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(pal->useCount, 1);

  Spool_ClearRamTextures(r);
  EXPECT_EQ(rec->loaded, 0);
  EXPECT_EQ(Tex_OwnerTexture(rec), nullptr);
  EXPECT_EQ(pal->useCount, 0);
  EXPECT_FALSE(Saw("Tried to clear textures that are not kept in RAM"));

  // The texels are still in the image: the textures load again.
  Spool_LoadTextures(r, 1);
  EXPECT_EQ(rec->loaded, 1);
  EXPECT_NE(Tex_OwnerTexture(rec), nullptr);
  EXPECT_EQ(pal->useCount, 1);
  ClearRegion(r, 1, 0);
  EXPECT_EQ(Spool_FindTexture(0xC1), nullptr);
  EXPECT_EQ(PaletteList, nullptr);
  EXPECT_EQ(TexListCount, 0);

  // A region whose textures are not kept is reported.
  WriteModel("plain", Small(0xC2));
  const int32_t p = Spool_PSX("plain", 0, 0, 1);
  Spool_Sync();
  Spool_ClearRamTextures(p);
  EXPECT_TRUE(Saw("Tried to clear textures that are not kept in RAM"));
}

TEST_F(Regions, MemorizedBytesArePutBack) {
  WriteModel("large", Large(0xC3));
  const int32_t r = Spool_PSX("large", 0, 0, 1);
  Spool_Sync();
  ASSERT_EQ(SpoolRegions[r].state, SPOOL_STATE_PROCESSED);
  ASSERT_GE(SpoolRegions[r].size, SPOOL_MEMORIZE_BYTES);
  uint8_t* image = SpoolRegions[r].data;
  const std::vector<uint8_t> before(image, image + SpoolRegions[r].size);
  const uint32_t free = Mem_GetFreeBytes(1);

  Spool_MemorizeRegion(r);
  ASSERT_NE(RegionMemory[r], nullptr);
  std::memset(image + 100, 0xEE, 1000);          // inside the memorized bytes
  std::memset(image + SPOOL_MEMORIZE_BYTES, 0xEE, 16);  // behind them
  Spool_resore(r);
  EXPECT_EQ(RegionMemory[r], nullptr);
  EXPECT_EQ(Mem_GetFreeBytes(1), free);
  EXPECT_TRUE(std::equal(image, image + SPOOL_MEMORIZE_BYTES, before.begin()));
  EXPECT_EQ(image[SPOOL_MEMORIZE_BYTES], 0xEE);

  Spool_resore(r);
  EXPECT_TRUE(Saw("Spool_resore called un memorized region"));
}

// The box park's items in the 4 x 4 cull grid over its zone box: cell
// (x * 4 + z) of each item from its position, the chain in cell order.
TEST_F(Regions, EnvironmentItemsSortIntoTheCullGrid) {
  WriteModel("park", BoxPark());
  const int32_t r = Spool_PSX("park", 1, 0, 1);
  Spool_Sync();
  ASSERT_EQ(EnviroSlots[0], r);
  CItem* items = SpoolRegions[r].items;
  HCull_SortEnvItems();
  EXPECT_TRUE(Saw("Shouldn't call me!!!"));

  const int order[] = {5, 2, 3, 0, 1, 4, 6};  // cells 2, 5, 8, 10, 10, 11, 14
  CItem* it = EnviroItemList;
  for (int i : order) {
    ASSERT_EQ(it, &items[i]) << i;
    it = it->mNext;
  }
  EXPECT_EQ(it, nullptr);

  const CullCell& shared = CullCells[2][2];
  EXPECT_EQ(shared.count, 2);
  EXPECT_EQ(shared.first, &items[0]);
  EXPECT_EQ(shared.centre.x, 400 << 12);
  EXPECT_EQ(shared.centre.z, 300 << 12);
  // The floor's radius (4000 units) and the half-diagonal of the items' box (500).
  EXPECT_EQ(shared.radius, 4500 << 12);
  EXPECT_EQ(CullCells[0][2].count, 1);
  EXPECT_EQ(CullCells[0][2].first, &items[5]);
  EXPECT_EQ(CullCells[0][2].centre.x, -2000 << 12);
  EXPECT_EQ(CullCells[0][0].count, 0);
  EXPECT_EQ(CullCells[0][0].first, nullptr);
  EXPECT_EQ(CullCells[0][0].radius, 0);
  EXPECT_EQ(uint32_t(CullCells[0][0].centre.y), 0xDEADBEEFu);
}
