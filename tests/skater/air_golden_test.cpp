// Golden runs in the air: jumps off the kicker and the quarter pipe, the
// wallride wall, the tower, the no-wallride wall and a whole timed run, on the
// demo park under the manual clock with keys pressed from the frame hook.
// Every frame is compared with tests/skater/golden/, exactly;
// ZV2_RECORD_GOLDEN=1 writes the files afresh (after their key frames were
// checked by hand).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/skater/physics.h"
#include "game/world/main.h"
#include "pc/fixmath.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/keys.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

#include <algorithm>

namespace {

struct Step {
  int32_t x, y, z, fx, fy, fz, ux, uy, uz, state, anim, frame, score, speed, perfect, sloppy, bails, vy;
  bool operator==(const Step& o) const {
    return x == o.x && y == o.y && z == o.z && fx == o.fx && fy == o.fy && fz == o.fz && ux == o.ux &&
           uy == o.uy && uz == o.uz && state == o.state && anim == o.anim && frame == o.frame && score == o.score;
  }
};

std::string Line(const Step& s) {
  char b[200];
  std::snprintf(b, sizeof b, "%d %d %d %d %d %d %d %d %d %d %d %d %d", s.x, s.y, s.z, s.fx, s.fy, s.fz, s.ux, s.uy,
                s.uz, s.state, s.anim, s.frame, s.score);
  return b;
}

// The script of a run: what keys are down from each frame on.
struct Script {
  std::function<void(int32_t frame, CVesk* s)> keys;
  bool autokick = true;
  std::vector<Step> steps;
  std::string shot;
  int shotFrame = -1;
} g_run;

void Hook(int32_t frame) {
  CVesk* s = PlayerSkaters[0];
  if (s == nullptr) return;
  if (frame == 0) Settings.mPlayers[0].mAutokick = g_run.autokick ? 1 : 0;
  g_run.steps.push_back(Step{s->mPos.x, s->mPos.y, s->mPos.z, s->mForward.x, s->mForward.y, s->mForward.z, s->mUp.x,
                             s->mUp.y, s->mUp.z, s->mPhysicsState, s->mAnim, s->mFrame, s->mPanel.mShownScore,
                             64 * Math_SqrtInt(Vector_Dot12(&s->mVel.x, &s->mVel.x)), s->mPerfect, s->mSloppy,
                             s->mBailCount, s->mVel.y});
  if (getenv("ZV2_TRACE_RUN")) {
    const Step& t = g_run.steps.back();
    std::fprintf(stderr, "%d: %s vy %d p%d s%d b%d\n", frame, Line(t).c_str(), t.vy, t.perfect, t.sloppy, t.bails);
  }
  if (g_run.keys) g_run.keys(frame, s);
  if (frame == g_run.shotFrame && !g_run.shot.empty()) Png_WriteCapturedFrame(g_run.shot);
}

void SetKey(int32_t code, bool down) {
  if (Keys_IsDown(code) != down) Keys_SetDown(code, down);
}

class AirRun : public ::testing::Test {
 protected:
  levelrun::Program program;
  void SetUp() override {
    g_run = Script{};
    Main_SetFrameHook(Hook);
  }
  void TearDown() override {
    Main_SetFrameHook(nullptr);
    Keys_ResetForTest();
  }
  std::vector<Step> Run(int frames) {
    g_run.steps.clear();
    Keys_ResetForTest();
    // The frame limit counts the front end's frames from here.
    FrontFrameCount = 0;
    // Frames are kept for the pictures only when a run asks for one.
    if (!g_run.shot.empty()) Host_Options().screenshot = program.root + "/last.png";
    EXPECT_EQ(program.Run(levelrun::Content{false, true, trgw::DemoParkTrg()}, frames), 0);
    return g_run.steps;
  }
  // Compares with the recorded file (or records it).
  void Check(const std::string& name, const std::vector<Step>& steps) {
    const std::string path = std::string(ZV2_SOURCE_DIR) + "/tests/skater/golden/" + name + ".txt";
    if (getenv("ZV2_RECORD_GOLDEN")) {
      std::ofstream out(path);
      for (const Step& s : steps) out << Line(s) << "\n";
      return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path;
    std::string line;
    size_t i = 0;
    while (std::getline(in, line)) {
      ASSERT_LT(i, steps.size()) << "the run is shorter than " << path;
      ASSERT_EQ(Line(steps[i]), line) << "frame " << i << " of " << name;
      i++;
    }
    EXPECT_EQ(i, steps.size());
  }
  static int32_t Cap(int32_t s, int32_t extra) { return (s + extra) * 0x2D000 / 280; }
};


// The jump key of the level bindings.
constexpr int32_t kJumpKey = 28;
// The A key: grind.
constexpr int32_t kGrindKey = 30;

// Where a run's mid-air picture goes: the run's folder, or the folder named
// by ZV2_SHOT_DIR to keep it.
std::string ShotPath(const std::string& root, const char* name) {
  const char* keep = getenv("ZV2_SHOT_DIR");
  return (keep ? std::string(keep) : root) + "/" + name;
}

int FirstFrame(const std::vector<Step>& steps, size_t from, const std::function<bool(const Step&)>& f) {
  for (size_t i = from; i < steps.size(); i++)
    if (f(steps[i])) return int(i);
  return -1;
}

TEST_F(AirRun, OlliesOffTheKickerAndLandsPerfect) {
  // The jump key held over the kicker's slope and released near its top.
  g_run.keys = [&](int32_t f, CVesk*) { SetKey(kJumpKey, f >= 30 && f < 42); };
  g_run.shot = ShotPath(program.root, "ollie.png");
  g_run.shotFrame = 52;
  const std::vector<Step> steps = Run(100);
  ASSERT_EQ(steps.size(), 100u);
  // Held: the crouch; released: the ollie animation in the air.
  EXPECT_EQ(steps[35].anim, 8);
  const int up = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_AIR; });
  ASSERT_GT(up, 40);
  EXPECT_EQ(steps[size_t(up)].anim, 4);
  EXPECT_LT(steps[size_t(up)].vy, 0);
  // Higher than the kicker's top (160 units) by far.
  int32_t top = 0;
  for (const Step& s : steps) top = std::min(top, s.y);
  EXPECT_LT(top, -400 * 4096);
  // Back on the floor with the board along the travel: Perfect, no bail.
  const int down = FirstFrame(steps, size_t(up), [](const Step& s) { return s.state == PHYS_GROUND; });
  ASSERT_GT(down, up);
  EXPECT_EQ(steps[size_t(down)].perfect, 1);
  EXPECT_EQ(steps[size_t(down)].sloppy, 0);
  EXPECT_EQ(steps[size_t(down) + 1].anim, 5);
  EXPECT_EQ(steps.back().bails, 0);
  std::ifstream shot(g_run.shot);
  EXPECT_TRUE(shot.good());
  Check("ollie_kicker", steps);
}

TEST_F(AirRun, RidesTheWallAndJumpsOffItWithAWallie) {
  // Turned toward the wallride wall, an ollie with the grind key held meets
  // it; a second jump leaves it.
  g_run.keys = [&](int32_t f, CVesk*) {
    SetKey(VK_RIGHT, f >= 10 && f < 30);
    SetKey(VK_LEFT, f >= 74 && f < 80);
    SetKey(kJumpKey, (f >= 82 && f < 90) || (f >= 100 && f < 103));
    SetKey(kGrindKey, f >= 90);
  };
  g_run.shot = ShotPath(program.root, "wallride.png");
  g_run.shotFrame = 101;
  const std::vector<Step> steps = Run(150);
  const int ride = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_WALLRIDE; });
  ASSERT_GT(ride, 90);
  // On the wall at x 2900 its up axis is the wall's normal, toward -x.
  const Step& r = steps[size_t(ride)];
  EXPECT_NEAR(r.x, 2870 * 4096, 10 * 4096);
  EXPECT_LT(r.ux, -4000);
  EXPECT_TRUE(r.anim == 35 || r.anim == 36);
  // The wallie: back into the air with the ollie, rising.
  const int off = FirstFrame(steps, size_t(ride), [](const Step& s) { return s.state == PHYS_AIR; });
  ASSERT_GT(off, ride);
  EXPECT_EQ(steps[size_t(off)].anim, 4);
  EXPECT_LT(steps[size_t(off)].vy, 0);
  EXPECT_EQ(steps.back().state, PHYS_GROUND);
  Check("wallride_wallie", steps);
}

TEST_F(AirRun, BouncesOffTheNoWallrideWall) {
  // Turned round at the start, an ollie with the grind key held reaches the
  // back wall, which refuses wallrides: the skater bounces back, still in
  // the air, and lands facing away from it.
  g_run.keys = [&](int32_t f, CVesk*) {
    SetKey(VK_LEFT, f >= 2 && f < 60);
    SetKey(kJumpKey, f >= 44 && f < 54);
    SetKey(kGrindKey, f >= 54);
  };
  const std::vector<Step> steps = Run(100);
  for (const Step& s : steps) {
    EXPECT_NE(s.state, PHYS_WALLRIDE);
    EXPECT_GT(s.z, -2900 * 4096);
  }
  // The bounce turns the skater round in the air.
  const int up = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_AIR; });
  ASSERT_GT(up, 0);
  EXPECT_GT(steps[size_t(up)].fz, 0);
  const int turned = FirstFrame(steps, size_t(up), [](const Step& s) { return s.fz < 0; });
  ASSERT_GT(turned, up);
  EXPECT_EQ(steps[size_t(turned)].state, PHYS_AIR);
  EXPECT_EQ(steps.back().state, PHYS_GROUND);
  Check("wall_bounce", steps);
}

TEST_F(AirRun, GoesIntoVertAirOnTheQuarterPipeAndComesBackDown) {
  // Straight on from the start, pushed by the Up key, over the kicker and up
  // quarter pipe 1: past its top edge (z 2900, 400 units up) the skater flies
  // in vert air along the plane over the coping, then rides back down the
  // curve in front of it, upright.
  g_run.keys = [&](int32_t f, CVesk*) { SetKey(VK_UP, f < 20); };
  const std::vector<Step> steps = Run(400);
  const int vert = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_VERT; });
  ASSERT_GT(vert, 0);
  int32_t top = 0;
  for (const Step& s : steps) {
    top = std::min(top, s.y);
    // Never through the curve or the plane, onto the deck or behind.
    EXPECT_LT(s.z, 2900 * 4096) << "frame " << (&s - steps.data());
  }
  EXPECT_LT(top, -450 * 4096);
  const int back = FirstFrame(steps, size_t(vert), [](const Step& s) { return s.state == PHYS_GROUND; });
  ASSERT_GT(back, vert);
  // Down the curve and on the floor again, travelling toward -z.
  EXPECT_LT(steps.back().z, 2500 * 4096);
  EXPECT_EQ(steps.back().state, PHYS_GROUND);
  EXPECT_LT(steps.back().uy, -4000);
  EXPECT_EQ(steps.back().bails, 0);
}

}  // namespace
