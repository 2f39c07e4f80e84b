// The headless program on the demo content and a trigger file of the test's
// own: the title, then the level loop drawing the park from behind the
// restart that the AUTOEXEC list makes current, under its sky colour; the
// pause button, the quit hold and a window close mid-level; and two runs
// that give the same frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/engine/db.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/platform/png.h"
#include "pc/pcinput.h"
#include "pc/wingl.h"
#include "tests/support/level_run.h"
#include "tests/support/png_read.h"
#include "tools/content/trg_writer.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb ColourAt(const RgbaImage& im, int x, int y) {
  const uint8_t* p = im.At(x, y);
  return Rgb{p[0], p[1], p[2]};
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

constexpr uint32_t kSky = 0x203040;  // r 0x20, g 0x30, b 0x40

// The start restart 2000 units before the park's centre, facing away from
// it: the skater's camera looks along +z from behind and above the start.
constexpr uint32_t kFlagPoint = 0x464C4147u;

// The restart's own list spools the environment again after a restart in
// place has cleared it; a command point sets career flag 1.
std::vector<uint8_t> ParkTrg() {
  trgw::File f;
  f.Add(trgw::CommandPointNode({}, kFlagPoint, trgw::CommandList().SetCareerFlag(1)));
  trgw::CommandList boot;
  boot.SpoolEnvironment("park").SpoolModel("skater").SetRestart("start").SetSkyColour(kSky).SetDrawDistance(20000)
      .SetFog(6000, 9000, 4096);
  f.Add(trgw::AutoexecNode(boot));
  trgw::CommandList placed;
  placed.SpoolEnvironment("park");
  f.Add(trgw::RestartNode({}, trgw::Vec{0, -200, -2000}, trgw::Angles{0, 2048, 0}, "start", placed));
  return f.Write();
}

// A start that puts the view at (0, -800, -3000) looking along +z, with
// the renderer's own sky (black) and fog.
std::vector<uint8_t> PlainParkTrg() {
  trgw::File f;
  trgw::CommandList boot;
  boot.SpoolEnvironment("park").SetRestart("start");
  f.Add(trgw::AutoexecNode(boot));
  f.Add(trgw::RestartNode({}, trgw::Vec{0, -600, -2600}, trgw::Angles{0, 2048, 0}, "start", {}));
  return f.Write();
}

bool Black(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }
// The concrete floor: grey under a white face colour.
bool Grey(Rgb c) { return std::abs(c.r - c.g) <= 12 && std::abs(c.g - c.b) <= 12 && std::max({c.r, c.g, c.b}) >= 60; }
// Brick: more red than green and blue.
bool Reddish(Rgb c) { return c.r >= 40 && c.r * 10 >= c.g * 13 && c.r * 10 >= c.b * 13; }
// Wood: orange-brown.
bool Wooden(Rgb c) { return c.r > c.b + 40 && c.r >= c.g && c.g > c.b; }
// The painted quarter pipe under a blue face colour.
bool Bluish(Rgb c) { return c.b > c.r + 10 && c.b >= c.g; }

std::string Show(Rgb c) {
  char b[32];
  std::snprintf(b, sizeof b, "(%d,%d,%d)", c.r, c.g, c.b);
  return b;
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
  int setEndCodeAt = -1;  // the logic of this frame ends the pass
  int32_t endCode = 0;
  int32_t frontFramesAtEnd = -1;
  int passes = 0;
  int fireFrame = -1;  // runs the command point of kFlagPoint
  bool flagSeen = false;
  std::vector<uint8_t*> skaterModel;  // the "skater" file image at each pass
  std::vector<uint8_t*> parkModel;
} g_script;

void Hook(int32_t frame) {
  Script& s = g_script;
  s.frames = frame + 1;
  s.paused.push_back(GamePaused);
  s.clock.push_back(static_cast<uint32_t>(FrameStepWhole));
  if (frame == 0) {
    s.passes++;
    const int32_t skater = Spool_FindRegion("skater"), park = Spool_FindRegion("park");
    s.skaterModel.push_back(skater >= 0 ? SpoolRegions[skater].data : nullptr);
    s.parkModel.push_back(park >= 0 ? SpoolRegions[park].data : nullptr);
  }
  if (frame == s.setEndCodeAt && s.passes == 1) {
    EndCode = s.endCode;
    if (s.endCode == ENDCODE_QUIT) ShellQuitFlag = 1;
    s.frontFramesAtEnd = FrontFrameCount;
  }
  if (frame == s.fireFrame) Trig_TriggerChecksum(kFlagPoint);
  if (frame == s.fireFrame + 1) s.flagSeen = (Career_GetSkaterProgress(0)->mScriptFlags[0] & 2) != 0;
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
  int Run(int frames, std::vector<uint8_t> trg = ParkTrg(), bool skater = true) {
    FrontFrameCount = 0;
    // Every presented frame is kept for the hook to write.
    Host_Options().screenshot = program.root + "/last.png";
    return program.Run(levelrun::Content{false, true, std::move(trg), skater}, frames);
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
  const RgbaImage im = ReadPngRgba(g_script.shotPath);
  ASSERT_EQ(im.w, 640u);
  ASSERT_EQ(im.h, 480u);
  // The top of the screen is the sky colour (through the display's
  // brightness, which keeps its order of channels: blue over green over red).
  const Rgb top = ColourAt(im, 320, 10);
  EXPECT_GT(top.b, top.g);
  EXPECT_GT(top.g, top.r);
  EXPECT_GT(top.r, 0);
  auto sky = [top](Rgb c) { return c.r == top.r && c.g == top.g && c.b == top.b; };
  for (auto [x, y] : {std::pair{20, 20}, {600, 40}, {320, 30}}) EXPECT_TRUE(sky(ColourAt(im, x, y))) << x << "," << y;
  // Below the horizon the park covers most of the screen.
  int covered = 0, total = 0;
  for (int y = 250; y < 480; y += 10)
    for (int x = 0; x < 640; x += 10, ++total) covered += sky(ColourAt(im, x, y)) ? 0 : 1;
  EXPECT_GT(covered * 2, total);
}

TEST_F(LevelView, TheFirstLevelFrameShowsTheParkAheadOfTheStart) {
  g_script.shotPath = program.root + "/first.png";
  g_script.shotFrame = 1;  // written while frame 1 runs: frame 0 as presented
  // The game camera stands behind and above the (undressed) skater at the
  // start, looking along +z over the park, under the renderer's black sky.
  ASSERT_EQ(Run(3, PlainParkTrg(), false), 0);
  const RgbaImage im = ReadPngRgba(g_script.shotPath);
  ASSERT_EQ(im.rgba.size(), 640u * 480u * 4u);
  // The sky at the top is empty and the title is gone.
  for (auto [x, y] : {std::pair{320, 10}, {20, 10}, {620, 10}}) {
    EXPECT_TRUE(Black(ColourAt(im, x, y))) << x << "," << y << " " << Show(ColourAt(im, x, y));
  }
  // Concrete right below the camera, and the park's painted and built
  // structures somewhere ahead.
  for (auto [x, y] : {std::pair{320, 470}, {100, 470}, {540, 470}}) {
    EXPECT_TRUE(Grey(ColourAt(im, x, y))) << x << "," << y << " " << Show(ColourAt(im, x, y));
  }
  int bluish = 0, wooden = 0, reddish = 0;
  for (int y = 0; y < 480; y += 4)
    for (int x = 0; x < 640; x += 4) {
      const Rgb c = ColourAt(im, x, y);
      bluish += Bluish(c);
      wooden += Wooden(c);
      reddish += Reddish(c);
    }
  EXPECT_GT(bluish, 0) << "a quarter pipe";
  EXPECT_GT(wooden, 0) << "the kicker or the decks";
  EXPECT_GT(reddish, 0) << "the tower or the walls";
}

TEST_F(LevelView, TheDemoParkRunsUnderItsOwnSky) {
  g_script.shotPath = program.root + "/demo.png";
  g_script.shotFrame = 4;
  ASSERT_EQ(Run(6, trgw::DemoParkTrg()), 0);
  EXPECT_EQ(g_script.frames, 6);
  const RgbaImage im = ReadPngRgba(g_script.shotPath);
  ASSERT_EQ(im.rgba.size(), 640u * 480u * 4u);
  // The AUTOEXEC's sky (0x6A9AD2 through the display's brightness) at the top.
  const Rgb top = ColourAt(im, 320, 8);
  EXPECT_GT(top.b, top.g) << Show(top);
  EXPECT_GT(top.g, top.r) << Show(top);
  EXPECT_FALSE(Black(top));
  // The park below it.
  const Rgb low = ColourAt(im, 320, 460);
  EXPECT_FALSE(low.r == top.r && low.g == top.g && low.b == top.b) << Show(low);
}

TEST_F(LevelView, TheDemoParksSkyComesBackAfterARetry) {
  // The level's end clears the sky to black and a retry runs no AUTOEXEC.
  g_script.setEndCodeAt = 3;
  g_script.endCode = ENDCODE_TWEAKJUMP;
  g_script.shotPath = program.root + "/retry.png";
  g_script.shotFrame = 4;
  ASSERT_EQ(Run(8, trgw::DemoParkTrg()), 0);
  ASSERT_EQ(g_script.passes, 2);
  const RgbaImage im = ReadPngRgba(g_script.shotPath);
  ASSERT_EQ(im.rgba.size(), 640u * 480u * 4u);
  const Rgb top = ColourAt(im, 320, 8);
  EXPECT_FALSE(Black(top)) << Show(top);
  EXPECT_GT(top.b, top.g) << Show(top);
  EXPECT_GT(top.g, top.r) << Show(top);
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

TEST_F(LevelView, APassThatSetsTheEndCodeDrawsNothingMore) {
  g_script.setEndCodeAt = 4;
  g_script.endCode = ENDCODE_QUIT;
  ASSERT_EQ(Run(-1), 0);
  EXPECT_EQ(g_script.frames, 5);
  // Frames 0..3 were drawn (each runs the front end once); frame 4 was not.
  EXPECT_EQ(g_script.frontFramesAtEnd, 4);
  EXPECT_EQ(FrontFrameCount, 4);
}

TEST_F(LevelView, ARetryRunsThePassAgainWithoutReloadingTheModels) {
  g_script.setEndCodeAt = 3;
  g_script.endCode = ENDCODE_TWEAKJUMP;
  ASSERT_EQ(Run(8), 0);
  ASSERT_EQ(g_script.passes, 2);
  // The models stay as loaded; the environment is cleared and spooled again
  // by the restart's list.
  ASSERT_NE(g_script.skaterModel[0], nullptr);
  EXPECT_EQ(g_script.skaterModel[1], g_script.skaterModel[0]);
  EXPECT_NE(g_script.parkModel[0], nullptr);
  EXPECT_NE(g_script.parkModel[1], nullptr);
  // Three frames of the first pass were drawn (its fourth ended it); the
  // second counts from 0 again and draws the other five of the limit.
  EXPECT_EQ(g_script.frames, 5);
  EXPECT_EQ(FrontFrameCount, 8);
}

TEST_F(LevelView, ALevelWithoutItsTriggerFileStillRuns) {
  std::vector<uint8_t> hostile = ParkTrg();
  hostile[0] = 'X';  // refused at load, as a missing file would be
  ASSERT_EQ(Run(5, hostile), 0);
  EXPECT_EQ(g_script.frames, 5);
  EXPECT_EQ(TrigFileData, nullptr);
  EXPECT_EQ(CurrentRestartNode, TRIG_NO_NODE);
}

TEST_F(LevelView, OutsideTheCareerTheProgressByteIsKept) {
  g_script.fireFrame = 2;
  ASSERT_EQ(Run(6), 0);
  EXPECT_TRUE(g_script.flagSeen);
  EXPECT_EQ(Career_GetSkaterProgress(0)->mScriptFlags[0] & 2, 0);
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
