// The demo level model on a headless device: queued, loaded over three
// frames and its textures uploaded at their sizes.
#include "pc/device/d3d.h"
#include "pc/device/d3dpresent.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/window.h"
#include "pc/wingl.h"
#include "tests/models/models_fixture.h"

class ModelsOnDevice : public ModelsFixture {
 protected:
  // The headless option is set before Win_SetupDisplay, and the pixel format is chosen once the
  // device exists. If the assertion fails, the test body is skipped but TearDown still runs.
  void SetUp() override {
    ModelsFixture::SetUp();
    WinGl_ResetForTest();
    Present_ResetForTest();
    Host_Options().headless = true;
    Win_SetupDisplay();
    ASSERT_NE(D3DDevice, nullptr);
    Tex_InitPixelFormat();
  }
  // Regions and textures go first, before the window and present state they were made under is
  // reset.
  void TearDown() override {
    Spool_ClearAll();
    Tex_FreeEverything();
    WinGl_ResetForTest();
    Present_ResetForTest();
    ModelsFixture::TearDown();
  }
};

TEST_F(ModelsOnDevice, DemoParkLoadsAndUploadsItsTextures) {
  WriteModel("park", psxw::DemoPark());
  const int32_t r = Spool_PSX("park", 1, 0, 1);
  ASSERT_GE(r, 0);
  // The state is read before each step, so the region must still be loading when the third pass
  // begins and be processed once it ends. Finishing a frame earlier or later fails the test.
  for (int frame = 0; frame < 3; frame++) {
    EXPECT_EQ(SpoolRegions[r].state, SPOOL_STATE_LOADING) << frame;
    Spool_ProcessQueue();
    FileIO_Continue();
  }
  ASSERT_EQ(SpoolRegions[r].state, SPOOL_STATE_PROCESSED);
  EXPECT_EQ(EnviroSlots[0], r);
  EXPECT_EQ(EnviroItemList, &SpoolRegions[r].items[0]);
  EXPECT_EQ(M3dZoneGrid.present, 1);
  struct Want {
    uint32_t checksum;
    int16_t w, h;
  } wants[] = {{0x5A110001u, 64, 64}, {0x5A110002u, 64, 64}};
  for (const Want& w : wants) {
    const TextureRecord* rec = Spool_FindTexture(w.checksum);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->loaded, 1);
    // u3 and v3 are the last texel, not the size: 63 for a width of 64.
    EXPECT_EQ(rec->u3, w.w - 1);
    EXPECT_EQ(rec->v3, w.h - 1);
    D3DTexture* tex = Tex_OwnerTexture(rec);
    ASSERT_NE(tex, nullptr);
    EXPECT_NE(tex->texture, nullptr);
    EXPECT_EQ(tex->texWidth, w.w);
    EXPECT_EQ(tex->texHeight, w.h);
  }
  // Every item names the region and a model of it.
  for (CItem* it = EnviroItemList; it; it = it->mNext) {
    EXPECT_EQ(it->mRegion, r);
    EXPECT_NE(Spool_GetItemModel(it), nullptr);
  }
}
