// A sprite's tiles may be held by more than the sprite: the count a release
// leaves over is a reference count, not a device failure.
#include <cstring>

#include "game/engine/db.h"
#include "game/engine/mem.h"
#include "game/world/main.h"
#include "pc/d3dsprite.h"
#include "tests/textures/tex_fixture.h"

namespace {

class SpriteRelease : public TexTest {
 protected:
  void SetUp() override {
    TexTest::SetUp();
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    PlayerCount = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    DB_Free();
    DB_Init(0, 0, 1, 0);
    CurrentFullScreenSprite = nullptr;
  }
  void TearDown() override {
    DB_Free();
    CurrentFullScreenSprite = nullptr;
    TexTest::TearDown();
  }
  static uint8_t* InArena(int32_t w, int32_t h) {
    std::vector<uint8_t> b = Bmp_Encode(Indexed(w, h, [](int x, int y) { return (x ^ y) & 0xFF; }));
    auto* p = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(b.size()), 1, 1));
    std::memcpy(p, b.data(), b.size());
    return p;
  }
};

TEST_F(SpriteRelease, TileHeldElsewhereOutlivesTheSprite) {
  for (bool bound : {true, false}) {
    SCOPED_TRACE(bound ? "bound" : "not bound");
    DebugCapture cap;
    auto* s = new D3DSprite(InArena(64, 64), "shared", 0);
    ASSERT_EQ(s->tileCount, 1);
    IDirect3DTexture8* t = s->tiles[0].texture;
    t->AddRef();  // another holder of the tile
    if (bound) D3DDevice->SetTexture(0, t);
    const uint32_t held = t->refCount;
    EXPECT_EQ(held, bound ? 3u : 2u);
    delete s;  // must neither end the program nor report a failure
    EXPECT_EQ(t->refCount, held - 1);
    EXPECT_FALSE(cap.Saw("d3dsprite"));
    D3DDevice->SetTexture(0, nullptr);
    EXPECT_EQ(t->refCount, 1u);
    EXPECT_EQ(t->Release(), 0u);
  }
}

}  // namespace
