// The whole program as a two-player TAG game on the demo park, through the
// stand-in front end's launch, with scripted input on both pads: the
// it-skater catches the runner, the roles swap with their messages, the
// runner is handicapped, and the score panels close the game.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/pad.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/skater/physics.h"
#include "game/skater/tag.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "pc/pcinput.h"
#include "pc/platform/keys.h"
#include "pc/platform/png.h"
#include "tests/modes/mode_run.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

struct Seen {
  int32_t passes = 0, lastFrame = -1;
  std::vector<int32_t> swaps;  // frames at which the it-skater changed (first game)
  bool newItBailing = false;
  int32_t apartAtSwap = -1;
  CVesk* lastIt = nullptr;
  int32_t messagesIt = 0, messagesRun = 0, messagesStart = 0;
  int32_t freeStat = -1, handicapped = -1, itStat = -1, itFree = -2;
  int32_t panelFrames = 0;
  bool shot = false;
  uint16_t pad1 = 0;
  int32_t playFrom = 0, timeLimit = -1;
} g;

std::string g_shot;

void Sink(const char* text) {
  if (!text || g.passes != 1) return;
  const std::string t = text;
  if (t.find("Mess_Add \"You're It\"") != std::string::npos) g.messagesIt++;
  if (t.find("Mess_Add \"Run Away\"") != std::string::npos) g.messagesRun++;
  if (t.find("Mess_Add \"10 Seconds\"") != std::string::npos) g.messagesStart++;
}

// Pad 2's buttons join the host's pad words.
uint32_t Words(uint32_t words) { return words | uint32_t(g.pad1) << 16; }

int32_t Apart() {
  const CVesk* a = PlayerSkaters[0];
  const CVesk* b = PlayerSkaters[1];
  return a && b ? Utils_Distance(a->mPos, b->mPos) : -1;
}

void Hook(int32_t frame) {
  if (frame < g.lastFrame || g.lastFrame < 0) g.passes++;
  g.lastFrame = frame;
  if (GState == GSTATE_TIMESELECT) {
    // The game opens on the time menu: one minute.
    if (TimeMenu) TimeMenu->SetSelection(TimeMenu->FindEntry("One Minute"));
    Keys_SetDown(VK_RETURN, (frame & 3) == 0);
    g.playFrom = frame + 1;
    return;
  }
  if (g.passes == 1 && frame == g.playFrom) Keys_SetDown(VK_RETURN, false);
  // The play's frames count from the end of the time menu.
  if (g.passes == 1) frame -= g.playFrom;
  if (g.passes != 1) {
    // The next game has begun: the program quits.
    Keys_SetDown(VK_RETURN, false);
    g.pad1 = 0;
    EndCode = ENDCODE_QUIT;
    ShellQuitFlag = 1;
    return;
  }
  CVesk* it = Tag.mIt;
  CVesk* runner = Tag.mOther;
  if (frame == 0) {
    g.lastIt = it;
    if (PlayerSkaters[0]) g.timeLimit = PlayerSkaters[0]->mTimeLimitEnd;
    // Both push by themselves, side by side.
    Settings.mPlayers[0].mAutokick = 1;
    Settings.mPlayers[1].mAutokick = 1;
  }
  if (GState == GSTATE_STATS) {
    // The score panels close the game; a button ends it.
    if (++g.panelFrames == 20) g.shot = Png_WriteCapturedFrame(g_shot);
    Keys_SetDown(VK_RETURN, g.panelFrames > 20 && (frame & 3) == 0);
    return;
  }
  if (GState == GSTATE_ENDINGSCREEN) {
    // The end-of-run menu: "Retry" starts the next game.
    Keys_SetDown(VK_RETURN, (frame & 3) == 0);
    return;
  }
  if (!it || !runner) return;
  if (it != g.lastIt) {
    if (g.swaps.empty()) {
      g.newItBailing = it->mBailing != 0;
      g.apartAtSwap = Apart();
    }
    g.swaps.push_back(frame);
    g.lastIt = it;
  }
  // The second pad turns in toward the first, into its reach.
  g.pad1 = frame >= 15 && frame < 30 ? PADW_LEFT : 0;
  if (frame == 80) {
    // The runner's speed stat with the it-skater on 0 and on 12000 points.
    const int32_t shown = it->mPanel.mShownScore;
    const uint32_t landed = it->mPanel.mLandedTotal;
    it->mPanel.mShownScore = 0;
    it->mPanel.mLandedTotal = 0;
    g.freeStat = runner->GetStat(STAT_SPEED);
    g.itFree = it->GetStat(STAT_SPEED);
    it->mPanel.mShownScore = 12000;
    g.handicapped = runner->GetStat(STAT_SPEED);
    g.itStat = it->GetStat(STAT_SPEED);
    it->mPanel.mShownScore = shown;
    it->mPanel.mLandedTotal = landed;
  }
  // The clock of the skater who is it runs out.
  if (frame == 100) it->mTimeLimitEnd = FrameStepWhole;
}

TEST(TagRun, TheItSkaterTagsTheRunnerAndThePanelsCloseTheGame) {
  levelrun::Program program;
  g = Seen{};
  g_shot = moderun::ShotDir(program) + "/tag_scores.png";
  Debug_SetSink(Sink);
  const int rc = moderun::Play(program, {GAMEMODE_TAG, 0, 2}, Hook, Words, moderun::DemoPark(), 600);
  Debug_SetSink(nullptr);
  EXPECT_EQ(rc, 0);
  // The opening messages, then a tag within reach (150 units with no score):
  // the runner bails and is it, and both messages come again.
  // The time menu's one minute is the run's length.
  EXPECT_GT(g.playFrom, 10);
  EXPECT_EQ(g.timeLimit, 3630);
  EXPECT_EQ(g.messagesStart, 2);
  ASSERT_FALSE(g.swaps.empty());
  EXPECT_GT(g.swaps[0], 15);
  EXPECT_TRUE(g.newItBailing);
  EXPECT_LT(g.apartAtSwap, 150 + 40);
  EXPECT_GE(g.messagesIt, 1);
  EXPECT_GE(g.messagesRun, 1);
  // Stat 3 of the runner drops by 240 with the it-skater on 12000 points;
  // the it-skater's does not.
  EXPECT_EQ(g.freeStat - g.handicapped, 240);
  EXPECT_EQ(g.itStat, g.itFree);
  // The score panels close the game, and the next one starts.
  EXPECT_GT(g.panelFrames, 20);
  EXPECT_TRUE(g.shot);
  EXPECT_GE(g.passes, 2);
}

}  // namespace
