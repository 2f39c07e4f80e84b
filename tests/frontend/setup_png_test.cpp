// Each of the four screens run headless for a few frames at 640 x 480 and
// its last frame written as a PNG: something is drawn where its rows,
// windows and bars stand, and the edges keep the background.
#include "game/engine/m3d.h"
#include "game/screens/controlmenu.h"
#include "game/screens/handicap.h"
#include "game/screens/multisel.h"
#include "pc/platform/png.h"
#include "tests/frontend/setup_fixture.h"
#include "tests/support/png_read.h"

namespace {

class SetupPngTest : public SetupScreensTest {
 protected:
  void SetUp() override {
    SetupScreensTest::SetUp();
    ScreenWidth = 640;
    ScreenHeight = 480;
    Png_DropCapturedFrame();
    M3dRenderState.viewport = &M3dDefaultViewport;
    FixedPoly_SetBrightness(2.0f);
  }
  void TearDown() override {
    Host_Options().screenshot.clear();
    Png_HoldCapturedFrame(false);
    Png_DropCapturedFrame();
    SetupScreensTest::TearDown();
  }
  RgbaImage Shot(const char* name, int32_t (*entry)(void*, int32_t*), int32_t frames) {
    const std::string path = std::string(ZV2_BINARY_DIR) + "/" + name;
    Host_Options().screenshot = path;
    Host_Options().frames = frames;
    setupfx::Script s;
    s.device = true;
    RunWith(s, entry);
    EXPECT_TRUE(Png_HasCapturedFrame()) << name;
    EXPECT_TRUE(Png_WriteCapturedFrame(path)) << name;
    return ReadPngRgba(path);
  }
};

TEST_F(SetupPngTest, VideoOptions) {
  VidMenu_LoadConfig();
  const RgbaImage im = Shot("setup_video.png", VidMenu_ModuleEntry, 30);
  ASSERT_EQ(im.w, 640u);
  EXPECT_GT(BrightIn(im, 86, 60, 150, 40, 100), 50);   // labels of rows 0 and 1
  EXPECT_GT(BrightIn(im, 340, 60, 100, 40, 100), 20);  // their values
  EXPECT_GT(BrightIn(im, 86, 125, 60, 12, 100), 20);   // "GAMMA"
  EXPECT_GT(BrightIn(im, 150, 15, 210, 25, 100), 50);  // the title on the background
}

TEST_F(SetupPngTest, ControlSetUp) {
  const RgbaImage im = Shot("setup_controls.png", ControlMenu_ModuleEntry, 30);
  ASSERT_EQ(im.w, 640u);
  EXPECT_GT(BrightIn(im, 89, 30, 150, 12, 100), 20);   // "CONTROL SELECT"
  EXPECT_GT(BrightIn(im, 89, 78, 150, 120, 100), 200);  // the fourteen action rows
  EXPECT_GT(BrightIn(im, 300, 78, 60, 120, 100), 50);  // their first keys
}

TEST_F(SetupPngTest, TwoPlayerSelect) {
  const RgbaImage im = Shot("setup_multisel.png", MultiSelect_ModuleEntry, 30);
  ASSERT_EQ(im.w, 640u);
  EXPECT_GT(BrightIn(im, 180, 60, 150, 120, 100), 100);  // the heading and five rows
  EXPECT_EQ(BrightIn(im, 0, 0, 100, 200, 160), 0);
}

TEST_F(SetupPngTest, Handicap) {
  Career.mHandicap[1] = 2;
  const RgbaImage im = Shot("setup_handicap.png", Handicap_ModuleEntry, 30);
  ASSERT_EQ(im.w, 640u);
  EXPECT_GT(BrightIn(im, 68, 138, 120, 12, 100), 40);   // player 1's bar
  EXPECT_GT(BrightIn(im, 324, 138, 120, 12, 100), 40);  // player 2's bar
  EXPECT_GT(BrightIn(im, 80, 155, 100, 20, 100), 20);   // the stat lines
  EXPECT_GT(BrightIn(im, 200, 70, 110, 14, 100), 20);   // "Handicap"
}

}  // namespace
