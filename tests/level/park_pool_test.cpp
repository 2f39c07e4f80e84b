// A generated park's pool in play: a skater rolling at floor level over the
// edge of a pool drops in and rides on its bottom, below the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/engine/pad.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/loadscreen.h"
#include "game/frontend/settings.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/skater/physmath.h"
#include "game/world/main.h"
#include "pc/pcinput.h"
#include "pc/platform/keys.h"
#include "tests/level/park_test_play.h"
#include "tests/support/level_run.h"

namespace {

constexpr int32_t kRideAt = 5;

struct Frame {
  int32_t x, y, z;
};
struct Seen {
  int32_t level = -1;
  std::vector<Frame> frames;
} g_seen;

void Hook(int32_t) {
  CVesk* s = PlayerSkaters[0];
  const int32_t f = int32_t(g_seen.frames.size());
  if (f == 0) {
    g_seen.level = LevelIndex;
    Settings.mPlayers[0].mAutokick = 1;
  }
  if (s == nullptr) {
    g_seen.frames.push_back(Frame{});
    return;
  }
  // On the floor 140 units short of the bowl's edge at x 340, riding along
  // +x (a skater rides against its forward axis).
  if (f == kRideAt) {
    s->mPos = s->mOldPos = s->mPostFrigPos = CVector{200 * 4096, s->mPos.y, 340 * 4096};
    s->mVel = CVector{0, 0, 0};
    s->mForward = {-4096, 0, 0};
    s->mUp = {0, -4096, 0};
    s->mSide = Phys_Cross(s->mForward, s->mUp);
    s->LoadMatrix();
  }
  g_seen.frames.push_back(Frame{s->mPos.x >> 12, s->mPos.y >> 12, s->mPos.z >> 12});
}

// The park: a start and, ahead of it, a bowl (x 340..1020, z 0..680).
void Layout() {
  testplay::Put(10, 12, 114, 1);
  testplay::Put(13, 10, 83);
}

TEST(ParkPool, ASkaterRollsOverAPoolsEdgeAndRidesItsBottom) {
  constexpr int kFrames = 120;
  g_seen = Seen{};
  levelrun::Program program;
  levelrun::Content content;
  content.tricks = true;
  content.themes = true;
  EXPECT_EQ(testplay::Run(program, content, kFrames, Layout, Hook), 0);
  EXPECT_EQ(g_seen.level, 13);
  ASSERT_GE(int(g_seen.frames.size()), kFrames - 5);
  const std::vector<Frame>& fr = g_seen.frames;
  if (std::getenv("ZV2_TRACE_RUN"))
    for (size_t i = 0; i < fr.size(); i++) std::fprintf(stderr, "%zu: %d %d %d\n", i, fr[i].x, fr[i].y, fr[i].z);

  // On the floor before the edge (the skater's position rides a little over
  // its board); in the bowl at the end, one level lower, on its bottom.
  const int32_t onFloor = fr[size_t(kRideAt) + 1].y;
  EXPECT_LT(std::abs(onFloor), 40);
  const Frame& last = fr.back();
  EXPECT_GT(last.x, 340);
  EXPECT_LT(last.x, 1020);
  EXPECT_NEAR(last.y - onFloor, 170, 4);
  EXPECT_GT(last.y, 0);  // below the floor
  // It went in over the edge and never out past the bowl's far wall.
  int32_t furthest = -1 << 30;
  for (size_t i = size_t(kRideAt) + 1; i < fr.size(); i++) furthest = std::max(furthest, fr[i].x);
  EXPECT_LT(furthest, 1020);
}

}  // namespace
