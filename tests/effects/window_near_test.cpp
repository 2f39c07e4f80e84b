// The demo park's window broken with the skater just before it, as riding
// through its trigger does: the shards and pieces fly round the view, and
// the skater stays in sight in every frame of the burst; the glass never
// washes the picture out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/m3d.h"
#include "game/frontend/front.h"
#include "game/skater/mech.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/pcinput.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tests/support/png_read.h"
#include "tools/content/park.h"
#include "tools/content/trg_writer.h"

namespace {

constexpr uint32_t kBreakPoint = 0x42524B31u;
constexpr int kBreakFrame = 10;
constexpr int kShots[] = {kBreakFrame + 1, kBreakFrame + 2, kBreakFrame + 3, kBreakFrame + 4, kBreakFrame + 6};

// A start inside the window's trigger gap (WINDOW_TRIGGER_GAP is 120), facing it along -x.
std::vector<uint8_t> NearTrg() {
  using namespace park;
  trgw::File f;
  trgw::CommandList boot;
  boot.SpoolEnvironment("park").SpoolModel("skater").SetRestart("start");
  f.Add(trgw::AutoexecNode(boot));
  f.Add(trgw::RestartNode({}, trgw::Vec{WINDOW_X + 110, 0, 0}, trgw::Angles{0, 1024, 0}, "start", {}));
  const uint16_t window = f.Add(trgw::PulseTriggerNode({}, WINDOW_CHECKSUM));
  f.Add(trgw::CommandPointNode({window}, kBreakPoint, trgw::CommandList().SendShatter()));
  return f.Write();
}

struct Script {
  std::string prefix;
  CVector start{};
  int shards = 0;
} g_near;

void NearHook(int32_t frame) {
  // The skater stays where the break finds it.
  if (CVesk* s = PlayerSkaters[0]) {
    if (frame == 0) g_near.start = s->mPos;
    s->mPos = s->mOldPos = g_near.start;
    s->mVel = CVector{};
  }
  if (frame == kBreakFrame) Trig_TriggerChecksum(kBreakPoint);
  if (frame == kBreakFrame + 1)
    for (CBit* b = GlassBitList; b != nullptr; b = b->mNext) ++g_near.shards;
  for (int shot : kShots)
    if (frame == shot + 1) Png_WriteCapturedFrame(g_near.prefix + std::to_string(shot) + ".png");
}

TEST(WindowNear, BreakingTheWindowBeforeTheSkaterLeavesItInSight) {
  GamePaused = 0;
  Input_InjectPadButton(0);
  // An earlier run's camera lies in that run's freed game heap; the level
  // load's first positional sound (the taxi's engine) would read it.
  M3dRenderState.camera = nullptr;
  levelrun::Program program;
  g_near = Script{program.root + "/near"};
  Main_SetFrameHook(NearHook);
  Host_Options().screenshot = program.root + "/last.png";
  const int rc = program.Run(levelrun::Content{false, true, NearTrg(), true}, kShots[4] + 3);
  Main_SetFrameHook(nullptr);
  ASSERT_EQ(rc, 0);
  EXPECT_GT(g_near.shards, 60);
  // The skater's orange shirt in the middle of the view; the glass is
  // semi-transparent, so the picture keeps its colours.
  auto shirt = [](const uint8_t* p) { return p[0] > 180 && p[1] > 70 && p[1] < 160 && p[2] < 120 && p[0] > p[1] + 60; };
  auto white = [](const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; };
  for (int shot : kShots) {
    const RgbaImage im = ReadPngRgba(g_near.prefix + std::to_string(shot) + ".png");
    ASSERT_EQ(im.rgba.size(), 640u * 480u * 4u) << shot;
    EXPECT_GT(CountPixels(im, 260, 200, 380, 380, shirt), 200) << shot;
    EXPECT_LT(CountPixels(im, 0, 0, 640, 480, white), 640 * 480 / 20) << shot;
  }
}

}  // namespace
