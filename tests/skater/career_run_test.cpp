// The whole program on the demo park as a CAREER game, through the stand-in
// front end's launch: the career pickups are made, stay, and float.
#include <gtest/gtest.h>

#include "game/engine/item.h"
#include "game/frontend/front.h"
#include "game/world/main.h"
#include "game/world/powerup.h"
#include "game/world/rail.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

struct Seen {
  int frames = 0;
  int pickups = 0;
  int rails = 0;
  int bobbed = 0;
  int32_t firstY = 0;
};
Seen g_seen;

void Hook(int32_t) {
  g_seen.frames++;
  int n = 0;
  for (CBody* b = PowerUpList; b != nullptr; b = static_cast<CBody*>(b->mNext)) n++;
  int r = 0;
  for (CRail* rail = RailList; rail != nullptr; rail = rail->mNext) r++;
  g_seen.pickups = n;
  g_seen.rails = r;
  if (auto* p = dynamic_cast<CPowerUp*>(PowerUpList)) {
    if (g_seen.frames == 1) g_seen.firstY = p->mPos.y;
    else if (p->mPos.y != g_seen.firstY) g_seen.bobbed = 1;
  }
}

TEST(CareerRun, TheDemoParkShowsItsPickupsAndRails) {
  struct Case {
    int32_t mode;
    int pickups;
  } cases[] = {{GAMEMODE_CAREER, 14}, {GAMEMODE_SINGLE, 0}};
  for (const Case& c : cases) {
    levelrun::Program program;
    program.launch.mode = c.mode;
    g_seen = Seen{};
    Main_SetFrameHook(Hook);
    FrontFrameCount = 0;
    EXPECT_EQ(program.Run(levelrun::Content{false, true, trgw::DemoParkTrg()}, 40), 0);
    Main_SetFrameHook(nullptr);
    EXPECT_GT(g_seen.frames, 10);
    EXPECT_EQ(g_seen.pickups, c.pickups) << c.mode;
    EXPECT_EQ(g_seen.rails, 8);  // with the quarter pipe's coping
    if (c.pickups != 0) {
      EXPECT_EQ(g_seen.bobbed, 1);
    }
  }
}

}  // namespace
