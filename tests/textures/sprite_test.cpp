/*
 * Draws D3DSprite objects into ordering tables and reads the resulting packets back as raw bytes.
 * A BMP image is encoded and copied into the game arena, the sprite cuts it into tiles, and Draw
 * links one packet per tile into a table entry: the last entry for a full-screen sprite, the first
 * for an ordinary one. The tests follow those links and compare corners, texture coordinates and
 * depth keys. Screen size, render mode, double buffer and current full-screen sprite are globals,
 * so a test that changes something the set-up does not reset has to put it back.
 */
#include <cstring>

#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/world/main.h"
#include "pc/d3dsprite.h"
#include "tests/textures/tex_fixture.h"

namespace {

class SpriteTest : public TexTest {
 protected:
  // The base set-up runs first, since it makes the device and the game memory space. The 640 x 480
  // screen set here is what most expected corners are worked out from: the 512 x 240 virtual
  // screen grows by 1.25 across and by 2 down.
  void SetUp() override {
    TexTest::SetUp();
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    PlayerCount = 1;
    LevelIndex = -1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    DB_Free();
    DB_Init(0, 0, 1, 0);
    CurrentFullScreenSprite = nullptr;
  }
  void TearDown() override {
    DB_Free();
    // A test stopped early by an ASSERT never deletes its sprite, so the global is cleared here
    // rather than left pointing at it.
    CurrentFullScreenSprite = nullptr;
    TexTest::TearDown();
  }
  // The BMP file image in the arena, as the game's file access leaves it.
  static uint8_t* InArena(const BmpImage& im) {
    std::vector<uint8_t> b = Bmp_Encode(im);
    // The encoded vector dies on return, so the sprite is given a copy in the arena that outlives
    // this call.
    auto* p = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(b.size()), 1, 1));
    std::memcpy(p, b.data(), b.size());
    return p;
  }
  static BmpImage Plain(int32_t w, int32_t h) {
    return Indexed(w, h, [](int x, int y) { return (x + y) & 0xFF; });
  }
  // The packets of one entry, in drawing order.
  static std::vector<uint8_t*> Packets(OTEntry* entry) {
    std::vector<uint8_t*> out;
    for (uint32_t link = entry->link; link;) {
      // Links are game-memory offsets, not host pointers. Eight bytes are asked for because two
      // words are read: the next link at 0 and the colour and code word at 4, which is zero in a
      // table entry and set in a packet.
      auto* p = static_cast<uint8_t*>(GameMem_Pointer(link, 8));
      if (Le32At(p, 4) == 0) break;  // the next entry
      out.push_back(p);
      link = Le32At(p, 0);
    }
    return out;
  }
  static uint32_t Le32At(const uint8_t* p, int at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
  }
  // Vertices start after a 24-byte packet header and take 28 bytes each, so corner 2 is at 24 + 56
  // = 80. Corners run top left, top right, bottom right, bottom left.
  static FixedTLVertex Vertex(const uint8_t* packet, int k) {
    FixedTLVertex v;
    std::memcpy(&v, packet + 24 + k * 28, 28);
    return v;
  }
  // Reads pDoubleBuffer at every call, so after DB_Swap it gives the table of the buffer now being
  // filled.
  static OTEntry* Table() { return pDoubleBuffer->orderingTable; }
};

TEST_F(SpriteTest, FullScreenBackgroundScalesToTheScreen) {
  auto* s = new D3DSprite(InArena(Plain(512, 240)), "bg", 1);
  EXPECT_EQ(CurrentFullScreenSprite, s);
  ASSERT_EQ(s->tileCount, 1);
  EXPECT_EQ(s->rectangles[0].right, 512);
  EXPECT_EQ(s->rectangles[0].bottom, 240);
  EXPECT_EQ(s->tiles[0].texture->width, 512u);
  EXPECT_EQ(s->tiles[0].texture->height, 256u);
  EXPECT_EQ(s->tiles[0].pixels, nullptr);  // released with the hardware renderer
  EXPECT_EQ(ClutListCount, 0);
  s->Draw(Table(), 0, 0);
  // Behind everything: the one-player table's last entry.
  std::vector<uint8_t*> last = Packets(&Table()[OTLength - 1]);
  ASSERT_EQ(last.size(), 1u);
  const uint8_t* p = last[0];
  EXPECT_EQ(p[7], 0xB8);
  // The AND of the three colour bytes is 255 only when each of them is 255.
  EXPECT_EQ(p[4] & p[5] & p[6], 255);
  float key;
  std::memcpy(&key, p + 12, 4);
  EXPECT_EQ(key, -1.0f);
  EXPECT_EQ(Le32At(p, 20), 4u);
  EXPECT_EQ(Tex_OwnerTexture(GameMem_Pointer(Le32At(p, 16), 28)), &s->tiles[0]);
  // Screen x and y in whole pixels, then u and v with 0x10000 for the full texture. The 240 rows
  // are stretched over a 256-row texture, so v still runs to the very end and not to 240/256.
  const int32_t want[4][4] = {{0, 0, 0, 0}, {640, 0, 0x10000, 0}, {640, 480, 0x10000, 0x10000}, {0, 480, 0, 0x10000}};
  for (int k = 0; k < 4; ++k) {
    FixedTLVertex v = Vertex(p, k);
    EXPECT_EQ(v.x, want[k][0] << 12) << k;
    EXPECT_EQ(v.y, want[k][1] << 12) << k;
    EXPECT_EQ(v.u, want[k][2]) << k;
    EXPECT_EQ(v.v, want[k][3]) << k;
    EXPECT_EQ(v.z, 41);
    EXPECT_EQ(v.w, 4096);
    EXPECT_EQ(v.colour, 0xFFFFFFFFu);
  }
  // One packet takes 192 bytes of the primitive area, the size FullPrimitiveAreaTakesNoPacket
  // relies on.
  EXPECT_EQ(PrimPtr - pDoubleBuffer->primArea, 192);
  delete s;
  EXPECT_EQ(CurrentFullScreenSprite, nullptr);
}

// A virtual x is multiplied by width / 512 and a y by height / 240, and the fraction is kept in
// 20.12. On an 800-wide screen x = 3 gives 4.6875 pixels, and 4.6875 * 4096 = 19200. Rounding to
// whole pixels would fail the second and fourth cases.
TEST_F(SpriteTest, VertexScalingFromTheVirtualScreen) {
  const struct {
    uint32_t sw, sh;
    int32_t x, y;
    int32_t x0, y0, x2, y2;  // device pixels in 20.12
  } cases[] = {
      // A 64 x 40 sprite: corners 0 and 2 in 20.12 device units.
      {640, 480, 0, 0, 0, 0, 80 << 12, 80 << 12},
      {640, 480, 10, 20, 51200, 40 << 12, 378880, 120 << 12},  // 12.5 and 92.5 pixels
      {320, 240, 0, 0, 0, 0, 40 << 12, 40 << 12},
      {800, 480, 3, 7, 19200, 14 << 12, 428800, 94 << 12},  // 4.6875 and 104.6875 pixels
  };
  auto* s = new D3DSprite(InArena(Plain(64, 40)), "small", 0);
  for (const auto& c : cases) {
    ScreenWidth = c.sw;
    ScreenHeight = c.sh;
    // The swap gives each case an empty table. Without it the packets of the earlier cases would
    // pile up in entry 0 and the count would not be 1.
    DB_Swap();
    s->Draw(Table(), c.x, c.y);
    std::vector<uint8_t*> front = Packets(&Table()[0]);
    ASSERT_EQ(front.size(), 1u);
    EXPECT_EQ(Vertex(front[0], 0).x, c.x0);
    EXPECT_EQ(Vertex(front[0], 0).y, c.y0);
    EXPECT_EQ(Vertex(front[0], 2).x, c.x2);
    EXPECT_EQ(Vertex(front[0], 2).y, c.y2);
    EXPECT_EQ(Vertex(front[0], 0).z, 3686);
  }
  delete s;
}

// The 2048 columns are split into two tiles of 1024. The seam falls at 1024 * 640 / 512 = 1280
// pixels, where the right edge of one tile must equal the left edge of the other, and each tile
// uses its own texture from end to end.
TEST_F(SpriteTest, WideBitmapDrawsTwoTilesSideBySide) {
  auto* s = new D3DSprite(InArena(Plain(2048, 16)), "wide", 0);
  ASSERT_EQ(s->tileCount, 2);
  s->Draw(Table(), 0, 0);
  std::vector<uint8_t*> front = Packets(&Table()[0]);
  ASSERT_EQ(front.size(), 2u);
  // The tile added last is drawn first.
  EXPECT_EQ(Vertex(front[0], 0).x, 1280 << 12);
  EXPECT_EQ(Vertex(front[0], 1).x, 2560 << 12);
  EXPECT_EQ(Vertex(front[1], 0).x, 0);
  EXPECT_EQ(Vertex(front[1], 1).x, 1280 << 12);
  for (uint8_t* p : front) {
    EXPECT_EQ(Vertex(p, 0).u, 0);
    EXPECT_EQ(Vertex(p, 2).u, 0x10000);
    EXPECT_EQ(Vertex(p, 2).v, 0x10000);
  }
  delete s;
}

TEST_F(SpriteTest, SoftwareRendererSkipsOnlyTheFullScreenSprite) {
  RenderMode = 1;
  auto* bg = new D3DSprite(InArena(Plain(512, 240)), "bg", 1);
  auto* fg = new D3DSprite(InArena(Plain(32, 32)), "fg", 0);
  bg->Draw(Table(), 0, 0);
  fg->Draw(Table(), 0, 0);
  EXPECT_TRUE(Packets(&Table()[OTLength - 1]).empty());
  EXPECT_EQ(Packets(&Table()[0]).size(), 1u);
  // Both sprites go while the mode they were made under is still set; only then is the hardware
  // renderer restored.
  delete fg;
  delete bg;
  RenderMode = 0;
}

TEST_F(SpriteTest, DeletingANarrowFullScreenSpriteForgetsIt) {
  auto* s = new D3DSprite(InArena(Plain(320, 200)), "narrow", 1);
  // A second sprite that is not full-screen shows that the destructor clears the global only when
  // it points at the sprite being deleted.
  auto* other = new D3DSprite(InArena(Plain(640, 16)), "other", 0);
  EXPECT_EQ(CurrentFullScreenSprite, s);
  delete other;  // not the current one
  EXPECT_EQ(CurrentFullScreenSprite, s);
  delete s;
  EXPECT_EQ(CurrentFullScreenSprite, nullptr);
}

TEST_F(SpriteTest, FullPrimitiveAreaTakesNoPacket) {
  auto* s = new D3DSprite(InArena(Plain(2048, 16)), "wide", 0);
  // The first tile's 192 bytes leave 100, too few for the second. With 10 bytes left the next Draw
  // adds nothing, and the count stays 1 because the first packet is still in the table.
  PrimLimit = PrimPtr + 192 + 100;  // room for one tile only
  s->Draw(Table(), 0, 0);
  EXPECT_EQ(Packets(&Table()[0]).size(), 1u);
  PrimLimit = PrimPtr + 10;
  s->Draw(Table(), 0, 0);
  EXPECT_EQ(Packets(&Table()[0]).size(), 1u);
  delete s;
}

TEST_F(SpriteTest, ForeignTableTakesTheViewDepth) {
  M3dViewport vp{};
  vp.far = 8190;
  M3dViewport* saved = M3dRenderState.viewport;
  // The viewport is a local, so the saved pointer has to be put back before the test returns.
  M3dRenderState.viewport = &vp;
  auto* bg = new D3DSprite(InArena(Plain(64, 64)), "bg", 1);
  auto* fg = new D3DSprite(InArena(Plain(64, 64)), "fg", 0);
  OTEntry* other = pOtherBuffer->orderingTable;
  bg->Draw(other, 0, 0);
  fg->Draw(other, 0, 0);
  float kb, kf;
  // at(0) throws when the entry is empty, where an index would read past the vector.
  std::memcpy(&kb, Packets(&other[OTLength - 1]).at(0) + 12, 4);
  std::memcpy(&kf, Packets(&other[0]).at(0) + 12, 4);
  EXPECT_FLOAT_EQ(kb, 8190.0f / 16380.0f);
  EXPECT_FLOAT_EQ(kf, 8190.0f);
  M3dRenderState.viewport = saved;
  delete fg;
  delete bg;
}

TEST_F(SpriteTest, BoundTileIsUnboundWhenTheSpriteGoes) {
  auto* s = new D3DSprite(InArena(Plain(64, 64)), "bound", 0);
  IDirect3DTexture8* t = s->tiles[0].texture;
  D3DDevice->SetTexture(0, t);
  // One reference belongs to the sprite and one to the device. After the delete only the device is
  // asked, because the texture itself may be gone.
  EXPECT_EQ(t->refCount, 2u);
  delete s;
  EXPECT_EQ(D3DDevice->GetTexture(), nullptr);
}

// A 24-bit bitmap is not taken by the sprite loader. The sprite is still a valid object with no
// tiles, so both Draw and delete have to cope with a count of zero.
TEST_F(SpriteTest, RefusedBitmapMakesAnEmptySprite) {
  BmpImage im;
  im.width = 8;
  im.height = 8;
  im.bits = 24;
  im.rgb.assign(64, 0x123456);
  auto* s = new D3DSprite(InArena(im), "deep", 0);
  EXPECT_EQ(s->tileCount, 0);
  s->Draw(Table(), 0, 0);
  EXPECT_TRUE(Packets(&Table()[0]).empty());
  delete s;
}

}  // namespace
