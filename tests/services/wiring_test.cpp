// Start-up and clean-up wiring, the camera's fog copy, the collision work
// areas, quad textures from sequences and the loading screen's progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/collide.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/m3dinit.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/mem.h"
#include "game/engine/music.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/platform/gamemem.h"

namespace {

// Points at the lines of the live Reports object, or is null when there is none, in which case the
// sink ignores its text.
std::vector<std::string>* g_seen = nullptr;
// Collects debug text for its own lifetime. It counts matches instead of testing for presence, so
// a test can demand exactly one report.
struct Reports {
  std::vector<std::string> lines;
  Reports() {
    g_seen = &lines;
    Debug_SetSink([](const char* t) {
      if (g_seen) g_seen->push_back(t);
    });
  }
  ~Reports() {
    Debug_SetSink(nullptr);
    g_seen = nullptr;
  }
  int Count(const std::string& t) const {
    int n = 0;
    // The comparison adds 0 or 1, so a line that holds the text twice still counts once.
    for (const auto& l : lines) n += l.find(t) != std::string::npos;
    return n;
  }
};

TEST(StartupWiring, StartupSetsTheViewportAndTheStartOfProgramState) {
  // Static, so the render state never holds a dangling address even if the viewport is not
  // replaced. This and the values below are junk that start-up has to overwrite.
  static M3dViewport other{};
  M3dRenderState.viewport = &other;
  ColijHitNormal = CSVector{1, 2, 3};
  AreaEventTable.events[1].pos = CVector{5, 6, 7};
  MovieChannels[0][0] = 9;
  Init_Startup();
  EXPECT_EQ(M3dRenderState.viewport, &ViewportRects[0]);
  EXPECT_EQ(ColijHitNormal.x, 0);
  EXPECT_EQ(ColijHitNormal.y, 0);
  EXPECT_EQ(ColijHitNormal.z, 0);
  EXPECT_EQ(AreaEventTable.events[1].pos.y, 0);
  EXPECT_EQ(MovieChannels[0][0], 0);
  // Gives back the heap block that Init_Startup took, so that later tests start without it.
  Main_FreeHeapBlock();
}

TEST(StartupWiring, CleanupRestoresViewportSuspendDistanceAndSeed) {
  // Records the first six draws after the level seed. The generator is then moved on with seed 4,
  // so the same six draws at the end show that clean-up seeded it again.
  Utils_SeedRand(UTILS_LEVEL_SEED);
  int32_t expected[6];
  for (int32_t& v : expected) v = Utils_Rand(1000);

  static M3dViewport other{};
  M3dRenderState.viewport = &other;
  SuspendDistance = 77;
  Utils_SeedRand(4);
  (void)Utils_Rand(10);
  Init_Cleanup(CLEANUP_RESTART);
  EXPECT_EQ(M3dRenderState.viewport, &ViewportRects[0]);
  EXPECT_EQ(ViewportRects[0].lens, 256);
  EXPECT_EQ(SuspendDistance, 13000u);
  for (int32_t v : expected) EXPECT_EQ(Utils_Rand(1000), v);
}

TEST(FogWiring, SetFogKeepsTheCameraCopy) {
  struct Case {
    // The far clip is start + range: 6000 + 2048 = 8048. The shift falls by one each time the
    // range doubles: 2048 gives 1, 4096 gives 0, 8192 gives -1 and 16384 gives -2.
    int32_t start, range, farClip, shift;
  } cases[] = {{6000, 2048, 8048, 1}, {1000, 4096, 5096, 0}, {1000, 16384, 17384, -2}, {200, 8192, 8392, -1}};
  for (const Case& c : cases) {
    // Cleared for each case, so values left by the previous call cannot pass the checks.
    M3dCameraFog = {};
    M3d_SetFog(0, c.start, c.range);
    EXPECT_EQ(M3dCameraFog.farClip, c.farClip) << c.range;
    EXPECT_EQ(M3dCameraFog.fogStart, c.start) << c.range;
    EXPECT_EQ(M3dCameraFog.fogShift, c.shift) << c.range;
    EXPECT_EQ(M3dCameraFog.farClip, M3dRenderState.farClip);
    EXPECT_EQ(M3dCameraFog.fogShift, M3dRenderState.fogShiftSetting);
  }
  // A range the check refuses still gives both copies the same settings.
  Reports rep;
  // 3000 is not a power of two, so it is reported once, yet the far clip still becomes 1000 +
  // 3000.
  M3d_SetFog(0, 1000, 3000);
  EXPECT_EQ(rep.Count("Fogging range must be a power of two"), 1);
  EXPECT_EQ(M3dCameraFog.farClip, 4000);
  EXPECT_EQ(M3dCameraFog.fogShift, M3dRenderState.fogShiftSetting);
}

TEST(FogWiring, InitPointsTheCollisionWorkAreasAtItsArrays) {
  // Nulled first, so the pointers found afterwards must come from M3d_Init.
  ColijWorkArea0 = ColijWorkArea1 = nullptr;
  M3d_Init();
  ASSERT_NE(ColijWorkArea0, nullptr);
  EXPECT_EQ(ColijWorkArea0, ColijWorkArea[0]);
  EXPECT_EQ(ColijWorkArea1, ColijWorkArea[1]);
  // The second area follows the first directly, and the start must be aligned to 8 bytes.
  EXPECT_EQ(ColijWorkArea1, ColijWorkArea0 + COLIJ_WORK_AREA_BYTES);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ColijWorkArea0) % 8, 0u);
  // Init leaves the camera copy as a fog start of 6000 with a range of 2048 would set it.
  EXPECT_EQ(M3dCameraFog.farClip, 8048);
  EXPECT_EQ(M3dCameraFog.fogStart, 6000);
  EXPECT_EQ(M3dCameraFog.fogShift, 1);
}

// Builds a small sequence chunk by hand and makes it the sequence list, so texture lookups run
// without loading a file.
class QuadTexture : public ::testing::Test {
 protected:
  std::vector<uint8_t> chunk;
  SequenceNode node{};
  SequenceNode* savedList = nullptr;
  TextureRecord* records[3] = {};

  void SetUp() override {
    // The arena has to exist before the records are allocated, because the chunk refers to them by
    // their 32-bit game memory offsets.
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    for (TextureRecord*& r : records) {
      r = static_cast<TextureRecord*>(Mem_Alloc(sizeof(TextureRecord), 1, 1));
      std::memset(r, 0, sizeof *r);
    }
    // Two sequences: "Smoke" of two frames, "spark" of one.
    Put(2);
    // After the sequence count, each sequence is an 8-byte name, a frame count and 8 bytes per
    // frame. The whole chunk is 4 + 28 + 20 = 52 bytes.
    Name("Smoke");
    Put(2);
    Frame(records[0]);
    Frame(records[1]);
    Name("spark");
    Put(1);
    Frame(records[2]);
    // Taken only after the last append, since a growing vector may move its data and leave this
    // pointer stale.
    node.chunk = chunk.data();
    node.size = static_cast<uint32_t>(chunk.size());
    savedList = SequenceList;
    SequenceList = &node;
  }
  // The node is a member of the fixture and dies with it, so the list must stop pointing at it.
  void TearDown() override { SequenceList = savedList; }
  void Put(uint32_t v) {
    // Writes the low byte first: 2 becomes 02 00 00 00.
    for (int i = 0; i < 4; i++) chunk.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Name(const char* n) {
    char field[8] = {};
    // Shorter names are padded with zeros; a name of eight characters fills the field and has no
    // terminator.
    std::memcpy(field, n, std::min<size_t>(std::strlen(n), 8));
    chunk.insert(chunk.end(), field, field + 8);
  }
  void Frame(TextureRecord* r) {
    Put(0);
    Put(GameMem_Offset(r));
  }
};

TEST_F(QuadTexture, TakesTheFrameTextureAndRefusesBadFrames) {
  CQuadBit* quad = new CQuadBit;
  struct Case {
    const char* name;
    int32_t frame;
    // Names match without case, and the frame limit belongs to each sequence: frame 1 exists in
    // "Smoke" but not in "spark". A negative frame, an unknown name and a null name all give the
    // same report.
    int want;  // index into records, -1: a bad frame (texture kept)
  } cases[] = {{"Smoke", 0, 0}, {"SMOKE", 1, 1}, {"smoke", 2, -1}, {"Smoke", -1, -1},
               {"spark", 0, 2}, {"spark", 1, -1}, {"nothing", 0, -1}, {nullptr, 0, -1}};
  for (const Case& c : cases) {
    Reports rep;
    // One quad serves all cases, so a refused call is compared with the texture of the last good
    // one: "smoke" frame 2 must keep records[1].
    TextureRecord* before = quad->mQuadTexture;
    quad->SetTexture(c.name, c.frame);
    const std::string what = std::string(c.name ? c.name : "(null)") + " " + std::to_string(c.frame);
    if (c.want < 0) {
      EXPECT_EQ(rep.Count("Bad frame sent to CQuadBit::SetTexture"), 1) << what;
      EXPECT_EQ(quad->mQuadTexture, before) << what;
    } else {
      EXPECT_EQ(rep.Count("Bad frame"), 0) << what;
      EXPECT_EQ(quad->mQuadTexture, records[c.want]) << what;
    }
  }
  delete quad;
}

class LoadProgress : public ::testing::Test {
 protected:
  uint32_t savedTotal = 0;
  void SetUp() override {
    // The tick total is shared by the whole program, so the tests overwrite it and TearDown puts
    // it back.
    savedTotal = TickCounters.total.load();
    LoadScreenProgress = {};
    LoadAborted = 0;
  }
  void TearDown() override {
    TickCounters.total.store(savedTotal);
    LoadScreenProgress = {};
    LoadAborted = 0;
  }
};

TEST_F(LoadProgress, FollowsTheTicksUpToTheExpectedDuration) {
  struct Case {
    // Progress is now - start, limited to the expected duration: 1030 - 1000 = 30, while 2000 -
    // 1000 is cut to 600. An inactive or aborted load keeps the 5. Across the wrap, unsigned
    // subtraction still works: 0x10 - 0xFFFFFFF0 = 0x20.
    uint32_t start, now, expected;
    uint32_t active;
    uint8_t aborted;
    uint32_t progress;  // starting from 5
  } cases[] = {
      {1000, 1030, 600, 1, 0, 30},  {1000, 1000, 600, 1, 0, 0},   {1000, 2000, 600, 1, 0, 600},
      {1000, 1600, 600, 1, 0, 600}, {1000, 1030, 600, 0, 0, 5},   {1000, 1030, 600, 1, 1, 5},
      {0xFFFFFFF0u, 0x10, 600, 1, 0, 0x20},  // across the counter's wrap
  };
  for (const Case& c : cases) {
    LoadScreenProgress = {};
    LoadScreenProgress.startTick = c.start;
    LoadScreenProgress.expectedDuration = c.expected;
    LoadScreenProgress.active = c.active;
    // A starting value that no running case expects, so an untouched progress differs from one
    // computed as 0.
    LoadScreenProgress.progress = 5;
    LoadAborted = c.aborted;
    // Setting the counter directly makes time exact, without waiting for real ticks.
    TickCounters.total.store(c.now);
    LoadScreen_UpdateProgress();
    EXPECT_EQ(LoadScreenProgress.progress, c.progress) << c.start << " " << c.now;
    EXPECT_EQ(LoadScreenProgress.expectedDuration, c.expected);
  }
}

}  // namespace
