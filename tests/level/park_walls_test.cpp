// A generated park's pieces in play: a skater riding at a piece's side meets
// its wall and is turned back, and the rail along two rail pieces laid end to
// end is one rail that the skater grinds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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
#include "game/world/rail.h"
#include "pc/pcinput.h"
#include "pc/platform/keys.h"
#include "tests/level/park_test_play.h"
#include "tests/support/level_run.h"

namespace {

constexpr int32_t KEY_JUMP = 28, KEY_GRIND = 30;
constexpr int32_t kRideAt = 5, kGrindAt = 120, kJumpAt = kGrindAt + 12;

struct Frame {
  int32_t x, y, z, state, bump;
};
struct Seen {
  int32_t level = -1;
  uint8_t customPark = 0;
  int32_t rails = 0, railSteps = -1;
  std::vector<Frame> frames;
} g_seen;

// Stands the skater at (x, y, z) in whole units, riding along +x (it rides
// against its forward axis).
void Place(CVesk* s, int32_t x, int32_t y, int32_t z) {
  s->mPos = s->mOldPos = s->mPostFrigPos = CVector{x * 4096, y * 4096, z * 4096};
  s->mVel = CVector{0, 0, 0};
  s->mForward = {-4096, 0, 0};
  s->mUp = {0, -4096, 0};
  s->mSide = Phys_Cross(s->mForward, s->mUp);
  s->LoadMatrix();
}

void Hook(int32_t) {
  CVesk* s = PlayerSkaters[0];
  const int32_t f = int32_t(g_seen.frames.size());
  if (f == 0) {
    g_seen.level = LevelIndex;
    g_seen.customPark = CustomParkActive;
    for (CRail* r = RailList; r; r = r->mNext) {
      g_seen.rails++;
      g_seen.railSteps = r->mSteps;
    }
    Settings.mPlayers[0].mAutokick = 1;
  }
  if (s == nullptr) {
    g_seen.frames.push_back(Frame{});
    return;
  }
  // At the riser's side: its wall stands at x 340, 140 units ahead.
  if (f == kRideAt) Place(s, 200, s->mPos.y >> 12, 510);
  // On the rail pieces' top, 40 units in from the rail along its far edge.
  if (f == kGrindAt) Place(s, -640, -170, 1060);
  levelrun::SetKey(KEY_GRIND, f >= kJumpAt - 10);
  levelrun::SetKey(KEY_JUMP, f >= kJumpAt - 8 && f < kJumpAt);
  g_seen.frames.push_back(Frame{s->mPos.x, s->mPos.y, s->mPos.z, s->mPhysicsState, s->mWallBumpTimer});
}

// The park: the start, a low riser (x 340..680, z 340..680, 170 high) and
// two rails end to end (x -680..0, z 1020..1360).
void Layout() {
  testplay::Put(10, 12, 114, 1);
  testplay::Put(13, 10, 34);
  testplay::Put(10, 8, 44);
  testplay::Put(11, 8, 44);
}

TEST(ParkWalls, ASkaterMeetsAPiecesWallAndGrindsTheParksRail) {
  constexpr int kFrames = 220;
  g_seen = Seen{};
  levelrun::Program program;
  levelrun::Content content;
  content.tricks = true;
  content.themes = true;
  EXPECT_EQ(testplay::Run(program, content, kFrames, Layout, Hook), 0);
  EXPECT_EQ(g_seen.level, 13);
  EXPECT_EQ(g_seen.customPark, 1);
  ASSERT_GE(int(g_seen.frames.size()), kFrames - 5);
  const std::vector<Frame>& fr = g_seen.frames;
  if (std::getenv("ZV2_TRACE_RUN"))
    for (size_t i = 0; i < fr.size(); i++)
      std::fprintf(stderr, "%zu: %d %d %d state %d bump %d\n", i, fr[i].x >> 12, fr[i].y >> 12, fr[i].z >> 12,
                   fr[i].state, fr[i].bump);

  // The wall: the skater bumps it and never gets past its plane.
  bool bumped = false;
  int32_t furthest = -1 << 30;
  for (int32_t i = kRideAt + 1; i < kGrindAt; i++) {
    bumped = bumped || fr[size_t(i)].bump > 0;
    furthest = std::max(furthest, fr[size_t(i)].x >> 12);
  }
  EXPECT_TRUE(bumped);
  EXPECT_LT(furthest, 340);
  EXPECT_GT(furthest, 200);  // it rode up to the wall

  // The rail: one rail of two steps, and the skater grinds it, along its
  // far edge 8 units over the pieces' top.
  EXPECT_EQ(g_seen.rails, 1);
  EXPECT_EQ(g_seen.railSteps, 2);
  int32_t grinding = 0;
  for (size_t i = size_t(kGrindAt); i < fr.size(); i++) {
    if (fr[i].state != PHYS_RAIL) continue;
    grinding++;
    EXPECT_EQ(fr[i].z >> 12, 1020) << i;
    EXPECT_GE(fr[i].x >> 12, -680) << i;
    EXPECT_LE(fr[i].x >> 12, 0) << i;
  }
  EXPECT_GT(grinding, 5);
}

}  // namespace
