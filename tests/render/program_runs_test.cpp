// Whole-program runs back to back in one process, as the shell's runs of many
// levels are: nothing a run leaves behind changes the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/item.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

struct RunScript {
  int frames = 0;
  int protectAt = -1;  // this frame marks the skater protected
} g_run;

std::vector<std::string> g_lines;
void Capture(const char* t) { g_lines.emplace_back(t ? t : ""); }

void Hook(int32_t frame) {
  g_run.frames = frame + 1;
  if (frame == g_run.protectAt && MechList != nullptr) MechList->mFlags |= BODY_PROTECTED;
}

class ProgramRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    Main_SetFrameHook(Hook);
  }
  void TearDown() override {
    Main_SetFrameHook(nullptr);
    Debug_SetSink(nullptr);
  }
  // One whole program run of its own content; the frames its level drew.
  static int Run(int frames, int protectAt = -1) {
    levelrun::Program program;
    levelrun::Content c;
    c.trg = trgw::DemoParkTrg();
    g_run = RunScript{};
    g_run.protectAt = protectAt;
    if (program.Run(c, frames) != 0) return -1;
    return g_run.frames;
  }
};

// The frame limit is the run's own: a longer run before it leaves its count.
TEST_F(ProgramRuns, EachRunDrawsTheFramesOfItsOwnLimit) {
  EXPECT_EQ(Run(30), 30);
  EXPECT_EQ(Run(6), 6);
  EXPECT_EQ(Run(9), 9);
}

// A protected object outlives every clean-up and stays in its list, reported;
// the next start lays the heap out anew and must not delete it from there.
TEST_F(ProgramRuns, AnObjectThatOutlivedTheLastRunIsForgottenAtTheNextStart) {
  Debug_SetSink(Capture);
  EXPECT_EQ(Run(8, 2), 8);
  bool reported = false;
  for (const std::string& l : g_lines) reported = reported || l.find("Leftover protected members of MechList") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(Run(8), 8);
  EXPECT_EQ(Run(8), 8);
}

}  // namespace
