// The headless program on the demo content and a trigger file of the test's
// own: the title, then the level loop drawing the park from behind the
// restart that the AUTOEXEC list makes current, under its sky colour; the
// pause button, the quit hold and a window close mid-level; and two runs
// that give the same frames.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/engine/db.h"
#include "game/frontend/front.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/platform/png.h"
#include "pc/pcinput.h"
#include "pc/wingl.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

struct Rgb {
  int r, g, b;
};

struct Image {
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;
  Rgb At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4];
    return Rgb{p[0], p[1], p[2]};
  }
};

Image ReadPng(const std::string& path) {
  Image im;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return im;
  img.format = PNG_FORMAT_RGBA;
  im.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, im.rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return Image{};
  }
  im.w = img.width;
  im.h = img.height;
  return im;
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

constexpr uint32_t kSky = 0x203040;  // r 0x20, g 0x30, b 0x40

// The start restart 2000 units before the park's centre, facing away from
// it: the view looks along +z from (0, -400, -2400).
std::vector<uint8_t> ParkTrg() {
  trgw::File f;
  trgw::CommandList boot;
  boot.SpoolEnvironment("park").SetRestart("start").SetSkyColour(kSky).SetDrawDistance(20000).SetFog(6000, 9000,
                                                                                                     4096);
  f.Add(trgw::AutoexecNode(boot));
  f.Add(trgw::RestartNode({}, trgw::Vec{0, -200, -2000}, trgw::Angles{0, 2048, 0}, "start", {}));
  return f.Write();
}

// What the frame hook does and saw.
struct Script {
  std::string shotPath;
  int shotFrame = -1;  // writes the frame presented before this one
  int closeFrame = -1;
  int pauseFrame = -1;   // Start pressed (read on the next frame)
  int resumeFrame = -1;  // Start pressed again
  int holdFrom = -1;     // Start and Select held from here on
  int frames = 0;
  std::vector<uint32_t> paused, clock;
  int endCodeSeen = -1;
} g_script;

void Hook(int32_t frame) {
  Script& s = g_script;
  s.frames = frame + 1;
  s.paused.push_back(GamePaused);
  s.clock.push_back(static_cast<uint32_t>(FrameStepWhole));
  if (frame == s.shotFrame) Png_WriteCapturedFrame(s.shotPath);
  if (frame == s.closeFrame) PostMessageW(MainWindow, WM_CLOSE, 0, 0);
  if (frame == s.pauseFrame || frame == s.resumeFrame) Input_InjectPadButton(PADW_START);
  if (s.holdFrom >= 0 && frame >= s.holdFrom) Input_InjectPadButton(PADW_START | PADW_SELECT);
}

class LevelView : public ::testing::Test {
 protected:
  levelrun::Program program;
  void SetUp() override {
    g_script = Script{};
    Main_SetFrameHook(Hook);
    FrontFrameCount = 0;
  }
  void TearDown() override { Main_SetFrameHook(nullptr); }
  int Run(int frames) {
    FrontFrameCount = 0;
    // Every presented frame is kept for the hook to write.
    Host_Options().screenshot = program.root + "/last.png";
    return program.Run(levelrun::Content{false, true, ParkTrg()}, frames);
  }
};

TEST_F(LevelView, DrawsTheParkFromBehindTheStartUnderTheSky) {
  g_script.shotPath = program.root + "/level.png";
  g_script.shotFrame = 8;
  ASSERT_EQ(Run(10), 0);
  EXPECT_TRUE(WinCE_MessageBoxes().empty());
  // The level ran its frames, on the manual clock: two ticks each.
  EXPECT_EQ(g_script.frames, 10);
  ASSERT_GE(g_script.clock.size(), 3u);
  EXPECT_EQ(g_script.clock[2] - g_script.clock[1], 2u);
  const Image im = ReadPng(g_script.shotPath);
  ASSERT_EQ(im.w, 640u);
  ASSERT_EQ(im.h, 480u);
  // The top of the screen is the sky colour (through the display's
  // brightness, which keeps its order of channels: blue over green over red).
  const Rgb top = im.At(320, 10);
  EXPECT_GT(top.b, top.g);
  EXPECT_GT(top.g, top.r);
  EXPECT_GT(top.r, 0);
  auto sky = [top](Rgb c) { return c.r == top.r && c.g == top.g && c.b == top.b; };
  for (auto [x, y] : {std::pair{20, 20}, {600, 40}, {320, 100}}) EXPECT_TRUE(sky(im.At(x, y))) << x << "," << y;
  // Below the horizon the park covers most of the screen.
  int covered = 0, total = 0;
  for (int y = 250; y < 480; y += 10)
    for (int x = 0; x < 640; x += 10, ++total) covered += sky(im.At(x, y)) ? 0 : 1;
  EXPECT_GT(covered * 2, total);
}

TEST_F(LevelView, TwoRunsDrawTheSameFrames) {
  std::vector<std::vector<char>> shots;
  for (int run = 0; run < 2; ++run) {
    g_script = Script{};
    g_script.shotPath = program.root + "/run" + std::to_string(run) + ".png";
    g_script.shotFrame = 12;
    ASSERT_EQ(Run(14), 0);
    shots.push_back(FileBytes(g_script.shotPath));
  }
  ASSERT_FALSE(shots[0].empty());
  EXPECT_EQ(shots[0], shots[1]);
}

TEST_F(LevelView, PauseStopsTheGameClockAndResumes) {
  g_script.pauseFrame = 3;
  g_script.resumeFrame = 8;
  ASSERT_EQ(Run(14), 0);
  ASSERT_EQ(g_script.frames, 14);
  // Pressed at 3, read and answered on frame 4; the hook sees it from 5.
  EXPECT_EQ(g_script.paused[4], 0u);
  for (int f = 5; f <= 9; ++f) EXPECT_NE(g_script.paused[f], 0u) << f;
  EXPECT_EQ(g_script.paused[10], 0u);
  // The game clock stands still while paused and runs again after.
  EXPECT_EQ(g_script.clock[6], g_script.clock[8]);
  EXPECT_EQ(g_script.clock[12] - g_script.clock[11], 2u);
}

TEST_F(LevelView, HoldingStartAndSelectQuits) {
  g_script.holdFrom = 3;
  // No frame limit: only the hold ends the program.
  ASSERT_EQ(Run(-1), 0);
  EXPECT_EQ(ShellQuitFlag, 1);
  // Held from the read of frame 4: more than 120 ticks (61 frames) later.
  EXPECT_GE(g_script.frames, 4 + 61);
  EXPECT_LE(g_script.frames, 4 + 63);
}

TEST_F(LevelView, ClosingTheWindowEndsTheLevelAndTheProgram) {
  g_script.closeFrame = 5;
  ASSERT_EQ(Run(-1), 0);
  // The close arrives with frame 5's present; frame 6 is never begun.
  EXPECT_EQ(g_script.frames, 6);
  EXPECT_EQ(EndCode, ENDCODE_QUIT);
  EXPECT_EQ(ShellQuitFlag, 1);
  EXPECT_TRUE(WinCE_MessageBoxes().empty());
}

}  // namespace
