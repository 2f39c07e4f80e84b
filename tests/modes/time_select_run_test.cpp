// The whole program as a two-player TRICK game on the demo park: the game
// opens on the time menu, the chosen five minutes become both skaters' run
// length, "Watch replay" leaves the end-of-run menu for a limit above two
// minutes, and a retry in the same game does not ask again. The picture goes
// into the run folder (kept with ZV2_KEEP_RUN=1), or into the folder ZV2_SHOTS
// names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/frontend/front.h"
#include "game/skater/mech.h"
#include "game/world/main.h"
#include "pc/pcinput.h"
#include "pc/platform/keys.h"
#include "pc/platform/png.h"
#include "tests/modes/mode_run.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

struct Seen {
  int32_t pass = 0, lastFrame = -1, menuFrames = 0;
  std::vector<int32_t> firstState;
  int32_t limits[2] = {-1, -1};
  int32_t retryLimit = -1;
  int32_t replayShown = -1;
  bool shot = false;
} g;
std::string g_dir;

void Hook(int32_t frame) {
  if (frame < g.lastFrame || g.lastFrame < 0) {
    g.pass++;
    g.firstState.push_back(GState);
  }
  g.lastFrame = frame;
  if (g.pass == 2) {
    // The retried pass: the skaters were made with the chosen length.
    if (PlayerSkaters[0]) g.retryLimit = PlayerSkaters[0]->mTimeLimitEnd;
    EndCode = ENDCODE_QUIT;
    ShellQuitFlag = 1;
    return;
  }
  if (GState == GSTATE_TIMESELECT) {
    if (++g.menuFrames == 15) g.shot = Png_WriteCapturedFrame(g_dir + "/time_select.png");
    if (TimeMenu) TimeMenu->SetSelection(TimeMenu->FindEntry("Five Minutes"));
    Keys_SetDown(VK_RETURN, g.menuFrames > 15 && (frame & 3) == 0);
    return;
  }
  Keys_SetDown(VK_RETURN, false);
  if (g.limits[0] < 0) {
    for (int32_t i = 0; i < 2; i++)
      if (PlayerSkaters[i]) g.limits[i] = PlayerSkaters[i]->mTimeLimitEnd;
    if (EndLevelMenu) g.replayShown = EndLevelMenu->IsEntryShown("Watch replay") ? 1 : 0;
    // Play again at once.
    EndCode = ENDCODE_TWEAKJUMP;
  }
}

TEST(TimeSelectRun, TheTimedGameOpensOnTheTimeMenuAndTakesTheChosenLength) {
  levelrun::Program program;
  g = Seen{};
  g_dir = moderun::ShotDir(program);
  const int rc = moderun::Play(program, {GAMEMODE_TRICK, 0, 2}, Hook, nullptr, moderun::DemoPark(), 200);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(g.firstState.size(), 2u);
  EXPECT_EQ(g.firstState[0], GSTATE_TIMESELECT);
  EXPECT_EQ(g.firstState[1], GSTATE_NORMAL);
  EXPECT_GT(g.menuFrames, 15);
  // Five minutes and half a second of the game clock.
  EXPECT_EQ(g.limits[0], 18030);
  EXPECT_EQ(g.limits[1], 18030);
  EXPECT_EQ(g.retryLimit, 18030);
  EXPECT_EQ(g.replayShown, 0);
  EXPECT_TRUE(g.shot);
}

}  // namespace
