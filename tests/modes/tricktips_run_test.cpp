// The whole program as a CAREER game on level 0 with a fresh career, as
// `make run` plays it: the first general tip slides in on the first frame,
// and once the quiet time of 600 frames is over, holding Up for five seconds
// brings the tip about holding forward.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/frontend/front.h"
#include "game/skater/tricktips.h"
#include "game/world/main.h"
#include "pc/platform/keys.h"
#include "pc/platform/png.h"
#include "tests/modes/mode_run.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

struct Seen {
  std::string firstHeading, firstLine;
  int32_t firstX = -1;
  int32_t tip1Frame = -1;
  std::string tip1Heading, tip1Line;
  bool shot = false;
} g;
std::string g_shot;
bool g_done = false;

void Hook(int32_t frame) {
  if (g_done) return;
  const CTrickTipMonitor* m = TrickTipMonitor;
  if (frame == 0 && m->mHeading) {
    g.firstHeading = m->mHeading;
    g.firstLine = m->mLines[0] ? m->mLines[0] : "";
  }
  if (frame == 12) g.shot = Png_WriteCapturedFrame(g_shot);
  // Up from frame 610 on: 151 updates later the tip comes.
  Keys_SetDown(VK_UP, frame >= 610 && frame < 800);
  if (frame > 610 && g.tip1Frame < 0 && m->mHeading && m->mLines[0] &&
      std::strcmp(m->mLines[0], "DONT HOLD FORWARD") == 0) {
    g.tip1Frame = frame;
    g.tip1Heading = m->mHeading;
    g.tip1Line = m->mLines[2] ? m->mLines[2] : "";
  }
  if (frame == 820) {
    g_done = true;
    EndCode = ENDCODE_QUIT;
    ShellQuitFlag = 1;
  }
}

TEST(TrickTipsRun, AFreshCareerShowsTheFirstTipThenTheForwardTip) {
  levelrun::Program program;
  g = Seen{};
  g_done = false;
  g_shot = moderun::ShotDir(program) + "/tip.png";
  EXPECT_EQ(moderun::Play(program, {GAMEMODE_CAREER, 0, 1}, Hook, nullptr, moderun::DemoPark(), 830), 0);
  EXPECT_EQ(g.firstHeading, "TIP: ");
  EXPECT_EQ(g.firstLine, "HOLD JUMP TO");
  EXPECT_TRUE(g.shot);
  // Up held on 151 consecutive updates, counted from the first held one.
  EXPECT_GE(g.tip1Frame, 610 + 150);
  EXPECT_LE(g.tip1Frame, 610 + 152);
  EXPECT_EQ(g.tip1Heading, "TIP: ");
  EXPECT_EQ(g.tip1Line, "TO LEAVE RAMPS");
}

}  // namespace
