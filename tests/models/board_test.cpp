// The skater's board: the textures of its model, their colour counts, the
// deck texture of roster and custom skaters, the model index of a skater's
// files, and a palette's colours changed on the device. The roster is a
// small local one.
#include <set>
#include <vector>

#include "game/creator/create.h"
#include "game/engine/palette.h"
#include "game/skater/physics.h"
#include "game/world/main.h"
#include "tests/models/models_device.h"

namespace {

constexpr uint32_t kDeckA = 0x5D000001u, kDeckB = 0x5D000002u;  // 3 and 64 colours
constexpr uint32_t kPal16 = 0x9D000001u, kPal256 = 0x9D000002u;

uint16_t Colour16(uint32_t i) { return uint16_t(0x0400 + i); }
uint16_t Colour256(uint32_t i) { return uint16_t(0x2000 | i); }

// The demo skater whose board (model 3) shows texture A on faces 0, 2 and 4,
// texture B on faces 1 and 3 and no texture on face 5.
psxw::File BoardSkater() {
  psxw::File f = psxw::DemoSkater();
  f.textureChecksums = {kDeckA, kDeckB};
  f.palettes16.clear();
  psxw::Palette p16;
  p16.checksum = kPal16;
  for (uint32_t i = 0; i < 16; i++) p16.colours.push_back(Colour16(i));
  f.palettes16.push_back(p16);
  psxw::Palette p256;
  p256.checksum = kPal256;
  for (uint32_t i = 0; i < 256; i++) p256.colours.push_back(Colour256(i));
  f.palettes256.push_back(p256);
  f.textures.clear();
  psxw::Texture a;
  a.colours = 16;
  a.palette = kPal16;
  a.index = 0;
  a.width = a.height = 8;
  for (uint32_t i = 0; i < 64; i++) a.texels.push_back(uint8_t(1 + i % 3));
  f.textures.push_back(a);
  psxw::Texture b;
  b.colours = 256;
  b.palette = kPal256;
  b.index = 1;
  b.width = 16;
  b.height = 8;
  for (uint32_t y = 0; y < 8; y++)
    for (uint32_t x = 0; x < 16; x++) b.texels.push_back(uint8_t(x + 16 * (y % 4)));
  f.textures.push_back(b);
  // The body keeps a texture too: texture A.
  for (psxw::Face& face : f.models[0].faces) face.texture = 0;
  std::vector<psxw::Face>& board = f.models[3].faces;
  for (size_t i = 0; i < board.size(); i++) board[i].texture = (i == 1 || i == 3) ? 1 : 0;
  board[5].flags = uint16_t(board[5].flags & ~0x0001u);
  board[5].texture = 0;
  return f;
}

class Board : public ModelsOnDevice {
 protected:
  void SetUp() override {
    ModelsOnDevice::SetUp();
    GameMode = 0;
    HorseTurnPlayer = 0;
    PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
    PlayerCustomSkaters[0] = PlayerCustomSkaters[1] = nullptr;
    std::memset(roster, 0, sizeof(roster));
    roster[1].mFlags = ROSTER_CUSTOM;
    roster[3].mFlags = ROSTER_CUSTOM;
    Spool_SetRoster(roster, 4);
  }
  void TearDown() override {
    Spool_SetRoster(nullptr, 0);
    PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
    for (CustomSkater*& c : PlayerCustomSkaters) {
      delete c;
      c = nullptr;
    }
    for (CVesk* v : skaters) delete v;
    GameMode = 0;
    ModelsOnDevice::TearDown();
  }
  // A roster skater of the loaded region whose board is model `board`.
  CVesk* Skater(int32_t region, int32_t row, int32_t board = 3) {
    CVesk* v = new CVesk();
    v->mRegion = uint8_t(region);
    v->mSkaterIndex = row;
    v->mUseAnimOrder = 1;
    v->mRenderOrder[board] = uint8_t(VESK_BOARD_ORDER);
    skaters.push_back(v);
    return v;
  }
  SkaterRosterRow roster[4];
  std::vector<CVesk*> skaters;
};

}  // namespace

TEST_F(Board, TexturesOfTheBoardModelAndTheirColours) {
  WriteModel("skater", BoardSkater());
  const int32_t r = Spool_LoadSkaterModel("skater", 0);
  ASSERT_GE(r, 0);
  uint32_t list[BOARD_MAX_CHECKSUMS] = {};
  int32_t count = 0;
  Spool_FindBoardTextures(&SpoolRegions[r], Spool_ModelAt(r, 3), list, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0], kDeckA);
  EXPECT_EQ(list[1], kDeckB);
  EXPECT_TRUE(Saw("Couldn't reverse-engineer texture checksum!\n"));  // the untextured face

  // Distinct colours of the texels: 1, 2, 3 of the first; 64 indices of the second.
  EXPECT_EQ(Spool_GetBoardTexture(kDeckA), 3u);
  EXPECT_EQ(Spool_GetBoardTexture(kDeckB), 64u);
  ClearLines();
  EXPECT_EQ(Spool_GetBoardTexture(0x12345678u), 0u);
  EXPECT_TRUE(Saw("Board texture not found\n"));

  // A roster skater's deck: the board texture with the most colours.
  EXPECT_EQ(Spool_SetupSkaterBoard(Skater(r, 0)), kDeckB);
  // A board model without textures has no deck.
  EXPECT_EQ(Spool_SetupSkaterBoard(Skater(r, 2, 1)), 0u);
}

TEST_F(Board, CustomSkatersTakeTheirWorkingDeck) {
  WriteModel("skater", BoardSkater());
  const int32_t r = Spool_LoadSkaterModel("skater", 0);
  ASSERT_GE(r, 0);
  for (int p = 0; p < 2; p++) {
    PlayerCustomSkaters[p] = new CustomSkater(p, 0, nullptr);
    PlayerCustomSkaters[p]->mBoardChecksum = 0xDEC00000u + uint32_t(p);
  }
  CVesk* custom = Skater(r, 1);
  PlayerSkaters[0] = Skater(r, 0);
  PlayerSkaters[1] = custom;
  EXPECT_EQ(Spool_SetupSkaterBoard(custom), 0xDEC00001u);

  // In HORSE the deck is that of the player whose turn it is.
  GameMode = GAMEMODE_HORSE;
  HorseTurnPlayer = 0;
  EXPECT_EQ(Spool_SetupSkaterBoard(custom), 0xDEC00000u);
  HorseTurnPlayer = 1;
  EXPECT_EQ(Spool_SetupSkaterBoard(custom), 0xDEC00001u);
  // A build that found no deck leaves -1: no deck.
  HorseTurnPlayer = 0;
  PlayerCustomSkaters[0]->mBoardChecksum = 0xFFFFFFFFu;
  EXPECT_EQ(Spool_SetupSkaterBoard(custom), 0u);
  GameMode = 0;

  // A custom skater that is neither player.
  PlayerSkaters[1] = nullptr;
  EXPECT_EQ(Spool_SetupSkaterBoard(custom), 0u);
  EXPECT_TRUE(Saw("Could not find custom skater"));
}

TEST_F(Board, SkaterModelIndexGivesEachSkatersFilesTheirOwnChecksums) {
  struct Case {
    int32_t a, b, index;
  } cases[] = {{0, 0, 0}, {2, 0, 10}, {2, 1, 11}, {1, 3, 7}, {3, 2, 15}};
  for (const Case& c : cases) EXPECT_EQ(Spool_GetSkaterModelIndex(c.a, c.b), c.index) << c.a << " " << c.b;

  // Player 1 on a custom first row: 1 x 5 + 1 + 0 custom rows before it.
  roster[0].mFlags = ROSTER_CUSTOM;
  WriteModel("skater", BoardSkater());
  const int32_t r = Spool_LoadSkaterModel("skater", 1);
  ASSERT_GE(r, 0);
  EXPECT_EQ(SpoolRegions[r].name[0], '1');
  EXPECT_NE(Spool_FindTexture(kDeckA + 6), nullptr);
  EXPECT_NE(Pal_Find(kPal256 + 6), nullptr);
  EXPECT_EQ(Spool_FindTexture(kDeckA), nullptr);
}

// New colours go to the device textures of the palette; the palette's own
// colours stay those loaded.
TEST_F(Board, PaletteColoursChangeOnTheDevice) {
  WriteModel("skater", BoardSkater());
  ASSERT_GE(Spool_LoadSkaterModel("skater", 0), 0);
  PaletteRecord* pal = Pal_Find(kPal16);
  ASSERT_NE(pal, nullptr);
  D3DTexture* tex = Tex_OwnerTexture(Spool_FindTexture(kDeckA));
  ASSERT_NE(tex, nullptr);
  ASSERT_NE(tex->texture, nullptr);
  const int32_t before = Tex_CountUsedColours(tex);
  EXPECT_EQ(before, 3);

  // Colours 1 and 2 become the same red; 3 stays.
  uint16_t colours[16];
  for (uint32_t i = 0; i < 16; i++) colours[i] = Colour16(i);
  colours[1] = colours[2] = 0x001F;
  Pal_SetColours(pal, colours);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(tex->texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::set<uint16_t> seen;
  for (int32_t y = 0; y < 8; y++) {
    const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch);
    for (int32_t x = 0; x < 8; x++) seen.insert(row[x]);
  }
  tex->texture->UnlockRect(0);
  EXPECT_EQ(seen.size(), 2u);

  uint16_t back[16];
  Pal_GetColours(pal, back);
  for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(back[i] & 0x7FFF, Colour16(i)) << i;
}
