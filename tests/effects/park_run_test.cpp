// The demo park's window breaking in the headless program: frames before and
// after written as PNG and compared with a run in which the window breaks at
// the same frame with the heap nearly full, so that its faces break and
// nothing flies. Pieces and shards show where the runs differ just after
// the break; once they have fallen and faded, the two runs draw the same
// picture, and the window is gone from it: the broken faces no longer draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/skater/mech.h"
#include "game/world/baddy.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tests/support/png_read.h"
#include "tools/content/park.h"
#include "tools/content/trg_writer.h"

namespace {

// Pixels of the two pictures that differ by more than a little.
int Differing(const RgbaImage& a, const RgbaImage& b) {
  if (a.w != b.w || a.h != b.h || a.rgba.empty()) return -1;
  int n = 0;
  for (uint32_t y = 0; y < a.h; ++y)
    for (uint32_t x = 0; x < a.w; ++x) {
      const uint8_t *p = a.At(x, y), *q = b.At(x, y);
      n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
    }
  return n;
}

// A command point without a face, fired by the test, breaks the window; the
// park's own trigger planes fire nothing here.
constexpr uint32_t kBreakPoint = 0x42524B31u;
// Counts of the window's wood (orange-brown) and glass (pale blue) pixels in
// the part of the picture where it stands, seen from its start.
struct WindowPixels {
  int wood = 0, glass = 0;
};
WindowPixels InWindowArea(const RgbaImage& im) {
  WindowPixels n;
  for (uint32_t y = 100; y < 260 && y < im.h; ++y)
    for (uint32_t x = 220; x < 420 && x < im.w; ++x) {
      const uint8_t* p = im.At(x, y);
      n.wood += p[0] > p[2] + 40 && p[0] >= p[1] && p[1] > p[2];
      n.glass += p[2] >= p[0] + 6 && p[2] >= p[1] && p[2] > 150;
    }
  return n;
}

constexpr int kBreakFrame = 10;
// Frames whose pictures are kept: just before the break, pieces flying,
// shards on the floor, everything gone.
constexpr int kShots[] = {kBreakFrame, kBreakFrame + 4, kBreakFrame + 14, kBreakFrame + 85};

// The park, and a start 500 units before the window, facing it along -x.
std::vector<uint8_t> WindowTrg() {
  using namespace park;
  trgw::File f;
  trgw::CommandList boot;
  boot.SpoolEnvironment("park").SetRestart("start");
  f.Add(trgw::AutoexecNode(boot));
  f.Add(trgw::RestartNode({}, trgw::Vec{WINDOW_X + 600, 0, 0}, trgw::Angles{0, 1024, 0}, "start", {}));
  const uint16_t window = f.Add(trgw::PulseTriggerNode({}, WINDOW_CHECKSUM));
  f.Add(trgw::CommandPointNode({window}, kBreakPoint, trgw::CommandList().SendShatter()));
  return f.Write();
}

struct Script {
  std::string prefix;  // of the pictures' paths
  bool spawn = true;
  int chunks = 0, shards = 0;  // live just after the break
  bool hidden = false;
  CVector start{};
} g_script;

void Hook(int32_t frame) {
  Script& s = g_script;
  // The skater stays on its start, so that the view stays on the window.
  if (CVesk* skater = PlayerSkaters[0]) {
    if (frame == 0) s.start = skater->mPos;
    skater->mPos = skater->mOldPos = s.start;
    skater->mVel = CVector{};
  }
  if (frame == kBreakFrame) {
    const uint32_t full = HeapNearlyFull;
    if (!s.spawn) HeapNearlyFull = 1;
    Trig_TriggerChecksum(kBreakPoint);
    HeapNearlyFull = full;
  }
  if (frame == kBreakFrame + 1) {
    for (CBit* b = ChunkBitList; b != nullptr; b = b->mNext) ++s.chunks;
    for (CBit* b = GlassBitList; b != nullptr; b = b->mNext) ++s.shards;
    if (CItem* window = Spool_FindItemByChecksum(park::WINDOW_CHECKSUM)) s.hidden = window->mItemFlags & 1;
  }
  // Written while frame n runs: frame n - 1 as presented.
  for (int shot : kShots)
    if (frame == shot) Png_WriteCapturedFrame(s.prefix + std::to_string(shot - 1) + ".png");
}

class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override { Main_SetFrameHook(Hook); }
  void TearDown() override { Main_SetFrameHook(nullptr); }
  levelrun::Program program;
  Script Run(const std::string& name, bool spawn) {
    g_script = Script{program.root + "/" + name, spawn};
    Host_Options().screenshot = program.root + "/last.png";
    FrontFrameCount = 0;
    EXPECT_EQ(program.Run(levelrun::Content{false, true, WindowTrg(), false}, kShots[3] + 2), 0);
    return g_script;
  }
  static RgbaImage Shot(const Script& s, int shot) { return ReadPngRgba(s.prefix + std::to_string(shot - 1) + ".png"); }
};

TEST_F(WindowRun, TheWindowBreaksIntoPiecesAndShardsAndIsGoneOnceTheyHaveFallen) {
  const Script a = Run("broken", true);
  const Script b = Run("quiet", false);
  // Chunks from the frame, shards from the glass; the item hidden.
  EXPECT_GT(a.chunks, 6);
  EXPECT_GT(a.shards, 60);
  EXPECT_TRUE(a.hidden);
  EXPECT_EQ(b.chunks + b.shards, 0);
  EXPECT_TRUE(b.hidden);
  for (int shot : kShots) ASSERT_EQ(Shot(a, shot).rgba.size(), 640u * 480u * 4u) << shot;
  // Before the break the runs agree, and the window stands in view.
  EXPECT_EQ(Differing(Shot(a, kShots[0]), Shot(b, kShots[0])), 0);
  const WindowPixels before = InWindowArea(Shot(a, kShots[0]));
  EXPECT_GT(before.wood, 2000);
  EXPECT_GT(before.glass, 2000);
  // Pieces and shards fly, then lie on the floor.
  EXPECT_GT(Differing(Shot(a, kShots[1]), Shot(b, kShots[1])), 5000);
  EXPECT_GT(Differing(Shot(a, kShots[2]), Shot(b, kShots[2])), 1000);
  // All gone, and the window with them; the two pictures agree but for the
  // edges of a view that the shards' random numbers moved a little.
  for (const Script* s : {&a, &b}) {
    const WindowPixels after = InWindowArea(Shot(*s, kShots[3]));
    EXPECT_LT(after.wood, 20);
    EXPECT_LT(after.glass, 20);
  }
  EXPECT_LT(Differing(Shot(a, kShots[3]), Shot(b, kShots[3])), 640 * 480 / 100);
  if (getenv("ZV2_KEEP_RUN")) std::printf("pictures in %s\n", program.root.c_str());
}

}  // namespace

namespace {

// A start on the floor before the sunken pool's bank, facing into it along +x.
std::vector<uint8_t> PoolTrg() {
  using namespace park;
  trgw::File f;
  trgw::CommandList boot;
  boot.SpoolEnvironment("park").SetRestart("start");
  f.Add(trgw::AutoexecNode(boot));
  f.Add(trgw::RestartNode({}, trgw::Vec{POOL_X.lo - 300, 0, (POOL_Z.lo + POOL_Z.hi) / 2}, trgw::Angles{0, 3072, 0},
                          "start", {}));
  // The pool's own water object, as the demo park has it.
  f.Add(trgw::ObjectNode(203, {}, {trgw::FLAG_CREATE_AT_START, trgw::FLAG_ACTIVE},
                         {(POOL_X.lo + POOL_X.hi) / 2, POOL_WATER_Y, (POOL_Z.lo + POOL_Z.hi) / 2},
                         trgw::ScriptRecord({}, {0x429E})));
  return f.Write();
}

struct Wade {
  std::string shot;
  int32_t deepest = INT32_MIN;  // the skater's largest y, whole units
  int firstWet = -1;            // the first frame the skater wades
  int ripples = 0;              // the most ripples alive at once
} g_wade;

void WadeHook(int32_t frame) {
  Wade& w = g_wade;
  // The water line the pool's script object set at the level start, for both players.
  EXPECT_EQ(WaterHeight[0], park::POOL_WATER_Y * 4096);
  EXPECT_EQ(WaterHeight[1], park::POOL_WATER_Y * 4096);
  if (CVesk* s = PlayerSkaters[0]) {
    w.deepest = std::max(w.deepest, s->mPos.y >> 12);
    if (w.firstWet < 0 && (s->mItemFlags & 0x0008)) w.firstWet = frame;
  }
  int n = 0;
  for (CBit* b = PolyLineList; b != nullptr; b = b->mNext) ++n;
  w.ripples = std::max(w.ripples, n);
  if (frame == 70) Png_WriteCapturedFrame(w.shot);
}

TEST(PoolRun, TheSkaterRollsIntoThePoolAndWadesThroughRipples) {
  levelrun::Program program;
  g_wade = Wade{program.root + "/pool.png"};
  Main_SetFrameHook(WadeHook);
  Host_Options().screenshot = program.root + "/last.png";
  FrontFrameCount = 0;
  EXPECT_EQ(program.Run(levelrun::Content{false, true, PoolTrg(), false}, 90), 0);
  Main_SetFrameHook(nullptr);
  // Down the bank to the bottom, its origin 30 units over it.
  EXPECT_GE(g_wade.deepest, park::POOL_DEPTH - 40);
  EXPECT_GE(g_wade.firstWet, 0);
  // A ring every fourth frame, each living ten to sixteen frames.
  EXPECT_GE(g_wade.ripples, 2);
  EXPECT_EQ(ReadPngRgba(g_wade.shot).rgba.size(), 640u * 480u * 4u);
  if (getenv("ZV2_KEEP_RUN")) std::printf("pool picture in %s\n", program.root.c_str());
}

}  // namespace

namespace {

struct DemoBreak {
  bool hidden = false;
  int shards = 0, chunks = 0;
} g_demo;

void DemoHook(int32_t frame) {
  if (frame == 6) Trig_TriggerChecksum(park::WINDOW_TRIGGER_CHECKSUM);
  if (frame == 7) {
    if (CItem* window = Spool_FindItemByChecksum(park::WINDOW_CHECKSUM)) g_demo.hidden = window->mItemFlags & 1;
    for (CBit* b = GlassBitList; b != nullptr; b = b->mNext) ++g_demo.shards;
    for (CBit* b = ChunkBitList; b != nullptr; b = b->mNext) ++g_demo.chunks;
  }
}

// The demo's own trigger file: its command point on the window's trigger
// planes breaks the window through the linked node that names it.
TEST(DemoPark, TheWindowsTriggerBreaksIt) {
  levelrun::Program program;
  g_demo = DemoBreak{};
  Main_SetFrameHook(DemoHook);
  Host_Options().screenshot = program.root + "/last.png";
  FrontFrameCount = 0;
  EXPECT_EQ(program.Run(levelrun::Content{false, true, trgw::DemoParkTrg(), false}, 9), 0);
  Main_SetFrameHook(nullptr);
  EXPECT_TRUE(g_demo.hidden);
  EXPECT_EQ(g_demo.shards, 4 * 30);
  EXPECT_GT(g_demo.chunks, 6);
}

}  // namespace
