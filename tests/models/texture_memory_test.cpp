// What a model file's textures cost in the arena, and that their device
// textures can be rebuilt from valid texels however the file's image is
// cleared, reloaded or compacted.
#include <vector>

#include "game/engine/palette.h"
#include "tests/models/models_device.h"

namespace {

uint32_t FreeBytes() { return Mem_GetFreeBytes(0) + Mem_GetFreeBytes(1); }

// The device texture's pixels, row by row.
std::vector<uint16_t> Pixels(const TextureRecord* rec) {
  std::vector<uint16_t> out;
  D3DTexture* t = Tex_OwnerTexture(rec);
  if (t == nullptr || t->texture == nullptr) return out;
  D3DLOCKED_RECT lr{};
  if (t->texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY) != D3D_OK) return out;
  for (int32_t y = 0; y < t->texHeight; y++) {
    const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch);
    out.insert(out.end(), row, row + t->texWidth);
  }
  t->texture->UnlockRect(0);
  return out;
}

// Rebuilds every texture of the palette from the record's texels.
void Rebuild(uint32_t paletteChecksum) {
  PaletteRecord* pal = Pal_Find(paletteChecksum);
  ASSERT_NE(pal, nullptr);
  uint16_t colours[256];
  Pal_GetColours(pal, colours);
  Pal_SetColours(pal, colours);
}

}  // namespace

using TextureCost = ModelsOnDevice;

// One 256 x 256 texture of 256 colours: the file's bytes go into the arena
// once, with a few hundred bytes of records beside them.
TEST_F(TextureCost, ArenaGrowsByTheFileOnce) {
  psxw::File f;
  f.textureChecksums = {0x7E000001u};
  psxw::Palette p;
  p.checksum = 0x7F000001u;
  for (int i = 0; i < 256; i++) p.colours.push_back(uint16_t(i | (i << 7)));
  f.palettes256.push_back(p);
  psxw::Texture t;
  t.colours = 256;
  t.palette = p.checksum;
  t.width = t.height = 256;
  for (int i = 0; i < 256 * 256; i++) t.texels.push_back(uint8_t(i * 7));
  f.textures.push_back(t);
  f.models.push_back(psxw::BoxModel(-10, -10, -10, 10, 10, 10, 0x808080, 0, 0xAB000001u));
  f.items.push_back(psxw::Item{});
  const std::vector<uint8_t> bytes = psxw::Write(f);
  ASSERT_GT(bytes.size(), 66000u);
  WriteBytes("data/big.psx", bytes.data(), bytes.size());

  const uint32_t before = FreeBytes();
  const int32_t r = Spool_PSX("big", 0, 0, 1);
  Spool_Sync();
  ASSERT_EQ(SpoolRegions[r].state, SPOOL_STATE_PROCESSED);
  const TextureRecord* rec = Spool_FindTexture(0x7E000001u);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->loaded, 1);
  const uint32_t growth = before - FreeBytes();
  EXPECT_GE(growth, bytes.size());
  // Records: the texture and palette records, the palette's colours (512
  // bytes), the item array and block headers.
  EXPECT_LE(growth, bytes.size() + 1024) << "texels held twice";
  EXPECT_FALSE(GameMem_Contains(Tex_OwnerTexture(rec)->pixels, 1));

  ClearRegion(r, 1, 0);
  EXPECT_EQ(FreeBytes(), before);
}

// The skater model's image is compacted behind its texture list; the freed
// bytes are then taken and overwritten. Every rebuild of its texture must
// still give the pixels of the first upload.
TEST_F(TextureCost, SkaterTexturesRebuildFromValidTexelsAfterClearReloadAndCompaction) {
  WriteModel("skater", psxw::DemoSkater());
  const uint32_t palette = 0x9C000001u;  // the offset of player 0's skater is 0
  int32_t r = Spool_LoadSkaterModel("skater", 0);
  ASSERT_GE(r, 0);
  const std::vector<uint16_t> first = Pixels(Spool_FindTexture(0x5C000001u));
  ASSERT_FALSE(first.empty());

  for (int round = 0; round < 2; round++) {
    // Whatever takes the compacted image's old bytes fills them.
    void* filler = Mem_Alloc(16384, 1, 1);
    std::memset(filler, 0x5A, 16384);
    Rebuild(palette);
    const TextureRecord* rec = Spool_FindTexture(0x5C000001u);
    ASSERT_NE(rec, nullptr) << round;
    EXPECT_EQ(Pixels(rec), first) << round;
    for (uint32_t t = 0; t < SpoolRegions[r].textureList[0]; t++) {
      const TextureRecord* listed = GameMem_Ptr<TextureRecord>(SpoolRegions[r].textureList[1 + t]);
      ASSERT_NE(Tex_OwnerTexture(listed), nullptr);
      EXPECT_NE(Tex_OwnerTexture(listed)->pixels, nullptr);
      EXPECT_FALSE(GameMem_Contains(Tex_OwnerTexture(listed)->pixels, 1));
    }
    Mem_Free(filler);
    // Cleared and loaded again: new records, a new compaction.
    ClearRegion(r, 1, 0);
    EXPECT_EQ(Spool_FindTexture(0x5C000001u), nullptr);
    r = Spool_LoadSkaterModel("skater", 0);
    ASSERT_GE(r, 0);
  }
}
