// A whole front-end frame drawn headless: a background image wider than a
// byte texel coordinate reaches, sprites and a rotated sprite, walked through the primitive renderer and written to a PNG.
#include <filesystem>

#include "game/engine/m3d.h"
#include "game/screens/video.h"
#include "pc/D3dTimer.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "tests/images/image_fixture.h"
#include "tests/support/png_read.h"

namespace {

class FrameTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    Png_DropCapturedFrame();
    MMTimer_ResetForTest();
    D3DTimer_ResetForTest();
    FixedPoly_ResetForTest();
    RenderMode = 0;
    InputMode = INPUT_MODE_FRONTEND;
    M3dRenderState.viewport = &M3dDefaultViewport;
    M3dRenderState.fogStartSetting = 0x7FFF;
    FixedPoly_Init();
    FixedPoly_SetBrightness(1.0f);
  }
  void TearDown() override {
    Host_Options().screenshot.clear();
    FixedPoly_ResetForTest();
    ImageTest::TearDown();
  }
  static uint32_t Pixel(const std::vector<uint8_t>& f, int x, int y) {
    const uint8_t* p = &f[(static_cast<size_t>(y) * 640 + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
  static BmpImage Solid(int32_t w, int32_t h, uint32_t rgb) {
    BmpImage im;
    im.width = w;
    im.height = h;
    im.palette = {rgb, 0xFF00FF, 0xFFFFFF};
    im.usedColours = 3;
    im.indices.assign(static_cast<size_t>(w) * h, 0);
    return im;
  }
};

}  // namespace

TEST_F(FrameTest, BackgroundSpritesAndRotatedSpriteReachTheScreen) {
  // Background: a 320 x 240 vertical blend of blue shades, stretched over the screen.
  BmpImage bg;
  bg.width = 320;
  bg.height = 240;
  for (uint32_t i = 0; i < 256; ++i) bg.palette.push_back((i / 4) << 16 | (i / 2) << 8 | (64 + i * 3 / 4));
  for (int32_t y = 0; y < bg.height; ++y)
    for (int32_t x = 0; x < bg.width; ++x) bg.indices.push_back(static_cast<uint8_t>(y + x / 8));
  WriteBmp("bgd.bmp", bg);
  // A red sprite with a transparent magenta hole in the middle.
  BmpImage spot = Solid(32, 32, 0xE02020);
  for (int y = 12; y < 20; ++y)
    for (int x = 12; x < 20; ++x) spot.indices[static_cast<size_t>(y) * 32 + x] = 1;
  WriteBmp("spot.bmp", spot);
  WriteBmp("bar.bmp", Solid(64, 16, 0x20E020));

  auto* background = new Sprite2("bgd.bmp", 0, 0, 0);
  auto* sprite = new Sprite2("spot.bmp", 0, 0, 0);
  auto* bar = new RotateSprite("bar.bmp", 0, 0, 0);
  ASSERT_NE(background->Texture(), nullptr);
  ASSERT_NE(sprite->Texture(), nullptr);
  ASSERT_NE(bar->Texture(), nullptr);

  DB_Swap();
  background->mScale = 512 * 4096 / 320;
  background->Draw(0, 0, 1);  // back layer
  sprite->Draw(40, 40, 0);
  sprite->mHAnchor = sprite->mVAnchor = 1;
  sprite->mScale = 8192;
  sprite->Draw(160, 120, 0);
  bar->mHAnchor = bar->mVAnchor = 1;
  bar->Draw(380, 170, 512);  // an eighth of a turn

  D3D_BeginFrame(0, 0);
  FixedPoly_DrawOT(&pDoubleBuffer->orderingTable[OTLength - 1]);
  Host_Options().screenshot = std::string(ZV2_BINARY_DIR) + "/images_frame.png";
  D3D_EndFrame();
  ASSERT_TRUE(Png_HasCapturedFrame());
  ASSERT_TRUE(Png_WriteCapturedFrame(Host_Options().screenshot));
  const std::vector<uint8_t> f = ReadPngRgba(Host_Options().screenshot).rgba;
  ASSERT_EQ(f.size(), 640u * 480u * 4u);

  auto red = [](uint32_t c) { return c >> 16 & 255; };
  auto green = [](uint32_t c) { return c >> 8 & 255; };
  auto blue = [](uint32_t c) { return c & 255; };
  // The background fills the screen, the right half too (beyond texel 255).
  const uint32_t far = Pixel(f, 620, 400);
  EXPECT_GT(blue(far), red(far)) << std::hex << far;
  EXPECT_GT(blue(Pixel(f, 10, 470)), 40u);
  // Small sprite at virtual (40, 40): screen (50, 80) .. (90, 144).
  const uint32_t s = Pixel(f, 60, 90);
  EXPECT_GT(red(s), 200u) << std::hex << s;
  EXPECT_LT(green(s), 60u);
  // Its magenta hole shows the background.
  const uint32_t hole = Pixel(f, 70, 112);
  EXPECT_LT(red(hole), 150u) << std::hex << hole;
  // The doubled sprite centred on (160, 120): screen (160, 176) .. (240, 304).
  EXPECT_GT(red(Pixel(f, 170, 190)), 200u);
  EXPECT_GT(red(Pixel(f, 230, 290)), 200u);
  // The rotated bar crosses its centre (475, 340) and not the corner of its box.
  EXPECT_GT(green(Pixel(f, 475, 340)), 150u);
  EXPECT_LT(green(Pixel(f, 475 - 48, 340 - 34)), 150u);

  delete background;
  delete sprite;
  delete bar;
}
