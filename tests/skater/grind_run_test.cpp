// A grind in the whole program on the demo park: the skater rolls up to the
// handrail, ollies with the grind key held, grinds to the rail's end and
// lands on the floor beyond it.
#include <gtest/gtest.h>

#include <vector>

#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/skater/physics.h"
#include "game/world/main.h"
#include "pc/platform/keys.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

constexpr int32_t KEY_JUMP = 28, KEY_GRIND = 30;

struct Frame {
  int32_t x, y, z, state, bails;
};
std::vector<Frame> g_frames;
int g_jumpAt = 0;

using levelrun::SetKey;

void Hook(int32_t frame) {
  CVesk* s = PlayerSkaters[0];
  if (s == nullptr) return;
  if (frame == 0) {
    Settings.mPlayers[0].mAutokick = 1;
    // In line with the handrail (x = -600, z from -2000 to -1400), short of it.
    s->mPos.x = s->mOldPos.x = s->mPostFrigPos.x = -600 * 4096;
    s->mPos.z = s->mOldPos.z = s->mPostFrigPos.z = -2300 * 4096;
  }
  g_frames.push_back(Frame{s->mPos.x, s->mPos.y, s->mPos.z, s->mPhysicsState, s->mRailBailCount});
  SetKey(KEY_GRIND, frame >= g_jumpAt - 10 && frame < g_jumpAt + 200);
  SetKey(KEY_JUMP, frame >= g_jumpAt - 8 && frame < g_jumpAt);
}

class GrindRun : public ::testing::Test {
 protected:
  levelrun::Program program;
  void SetUp() override { Main_SetFrameHook(Hook); }
  void TearDown() override {
    Main_SetFrameHook(nullptr);
    Keys_ResetForTest();
  }
};

TEST_F(GrindRun, OlliesOntoTheHandrailGrindsAlongItAndLands) {
  g_frames.clear();
  // The ollie leaves about 400 units short of the rail's start.
  g_jumpAt = 20;
  Keys_ResetForTest();
  FrontFrameCount = 0;
  ASSERT_EQ(program.Run(levelrun::Content{false, true, trgw::DemoParkTrg()}, 200), 0);
  int first = -1, last = -1, landed = -1;
  for (size_t i = 0; i < g_frames.size(); i++) {
    const Frame& f = g_frames[i];
    if (f.state == PHYS_RAIL) {
      if (first < 0) first = int(i);
      // The first grind only: the run goes on up the quarter pipe's coping.
      if (landed < 0) last = int(i);
    } else if (last >= 0 && landed < 0 && f.state == PHYS_GROUND) {
      landed = int(i);
    }
  }
  ASSERT_GE(first, 0) << "never grinded";
  // Along the rail, 25 units over it, up to its end, without a fall.
  for (int i = first; i <= last; i++) {
    EXPECT_EQ(g_frames[i].x, -600 * 4096) << i;
    EXPECT_EQ(g_frames[i].y, -65 * 4096) << i;
    EXPECT_EQ(g_frames[i].state, PHYS_RAIL) << i;
  }
  EXPECT_GT(g_frames[last].z - g_frames[first].z, 100 * 4096);
  EXPECT_GT(g_frames[last].z, -1500 * 4096);
  EXPECT_LE(g_frames[last].z, -1400 * 4096);
  ASSERT_GT(landed, last);
  EXPECT_GT(g_frames[landed].z, -1400 * 4096);
  EXPECT_EQ(g_frames.back().bails, 0);
}

}  // namespace
