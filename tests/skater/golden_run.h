// The golden-run harness: the whole program on the demo park and our skater,
// on the manual clock, keys pressed from the level loop's frame hook. Every
// frame's record is compared with the recorded run in tests/skater/golden/,
// exactly. ZV2_RECORD_GOLDEN=1 writes the files afresh (after their key
// frames were checked by hand); ZV2_TRACE_RUN=1 prints every frame.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/skater/panel.h"
#include "game/skater/physics.h"
#include "game/world/main.h"
#include "pc/fixmath.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/keys.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace golden {

// One frame of a run, as the hook saw it before the frame's logic.
struct Step {
  int32_t x, y, z, fx, fy, fz, ux, uy, uz, state, anim, frame, score;
  int32_t speed, perfect, sloppy, bails, vy;
  int32_t manual, stack, points, combo, shown, landed, bailing, halfTurns;
  int32_t runOver, countdown, endCode;
};

// The record of the skater's place and pose and the shown score.
inline std::string BodyLine(const Step& s) {
  char b[200];
  std::snprintf(b, sizeof b, "%d %d %d %d %d %d %d %d %d %d %d %d %d", s.x, s.y, s.z, s.fx, s.fy, s.fz, s.ux, s.uy,
                s.uz, s.state, s.anim, s.frame, s.score);
  return b;
}

// The record of the trick runs: place, state, animation, manual and panel.
inline std::string PanelLine(const Step& s) {
  char b[200];
  std::snprintf(b, sizeof b, "%d %d %d %d %d %d %d %d %d %d %d %d", s.x, s.z, s.state, s.anim, s.frame, s.manual,
                s.stack, s.points, s.combo, s.shown, s.landed, s.bailing);
  return b;
}

// Both: the body record, then the panel's stack count, trick points, combo
// score, landed total and the bail flag; then the run-over state, its
// countdown and the end code.
inline std::string FullLine(const Step& s) {
  char b[96];
  std::snprintf(b, sizeof b, " | %d %d %d %d %d | %d %d %d", s.stack, s.points, s.combo, s.landed, s.bailing,
                s.runOver, s.countdown, s.endCode);
  return BodyLine(s) + b;
}

using LineFn = std::string (*)(const Step&);

// The script of a run: what keys are down from each frame on.
struct Script {
  std::function<void(int32_t frame, CVesk* s)> keys;
  bool autokick = true;
  std::vector<Step> steps;
  std::string shot;
  int shotFrame = -1;
};

inline Script& Current() {
  static Script run;
  return run;
}

inline Step Record(const CVesk* s) {
  const Panel& p = s->mPanel;
  return Step{s->mPos.x,
              s->mPos.y,
              s->mPos.z,
              s->mForward.x,
              s->mForward.y,
              s->mForward.z,
              s->mUp.x,
              s->mUp.y,
              s->mUp.z,
              s->mPhysicsState,
              s->mAnim,
              s->mFrame,
              p.mShownScore,
              64 * Math_SqrtInt(Vector_Dot12(&s->mVel.x, &s->mVel.x)),
              s->mPerfect,
              s->mSloppy,
              s->mBailCount,
              s->mVel.y,
              s->mInManual,
              p.mStackCount,
              Panel_GetTrickPoints(&p),
              Panel_GetComboScore(&p),
              p.mShownScore,
              int32_t(p.mLandedTotal),
              s->mBailing,
              s->mHalfTurns,
              RunOverState,
              RunOverState ? RunOverCountdown : 0,  // read only while winding down
              EndCode};
}

inline void Hook(int32_t frame) {
  Script& run = Current();
  CVesk* s = PlayerSkaters[0];
  if (s == nullptr) return;
  if (frame == 0) Settings.mPlayers[0].mAutokick = run.autokick ? 1 : 0;
  run.steps.push_back(Record(s));
  if (getenv("ZV2_TRACE_RUN")) {
    const Step& t = run.steps.back();
    std::fprintf(stderr, "%d: %s vy %d p%d s%d b%d h%d\n", frame, FullLine(t).c_str(), t.vy, t.perfect, t.sloppy,
                 t.bails, t.halfTurns);
  }
  if (run.keys) run.keys(frame, s);
  if (frame == run.shotFrame && !run.shot.empty()) Png_WriteCapturedFrame(run.shot);
}

using levelrun::SetKey;

// Keys of the level bindings.
constexpr int32_t kJumpKey = 28;   // jump (ollie)
constexpr int32_t kGrindKey = 30;  // A: grind
constexpr int32_t kPushKey = 31;   // S: pushes without Autokick
constexpr int32_t kFlipKey = 31;   // S: with a direction, the flips
constexpr int32_t kGrabKey = 32;   // D: with a direction, the grabs
constexpr int32_t kSpinLeftKey = 198;

// A run's frame lines against tests/skater/golden/NAME.txt, line by line
// (or written there under ZV2_RECORD_GOLDEN).
inline void CheckLines(const std::string& name, const std::vector<std::string>& lines) {
  const std::string path = std::string(ZV2_SOURCE_DIR) + "/tests/skater/golden/" + name + ".txt";
  if (getenv("ZV2_RECORD_GOLDEN")) {
    std::ofstream out(path);
    for (const std::string& l : lines) out << l << "\n";
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path;
  std::string text;
  size_t i = 0;
  while (std::getline(in, text)) {
    ASSERT_LT(i, lines.size()) << "the run is shorter than " << path;
    ASSERT_EQ(lines[i], text) << "frame " << i << " of " << name;
    i++;
  }
  EXPECT_EQ(i, lines.size());
}

inline int FirstFrame(const std::vector<Step>& steps, size_t from, const std::function<bool(const Step&)>& f) {
  for (size_t i = from; i < steps.size(); i++)
    if (f(steps[i])) return int(i);
  return -1;
}

// Where a run's picture goes: the run's folder, or the folder named by
// ZV2_SHOT_DIR to keep it.
inline std::string ShotPath(const std::string& root, const char* name) {
  const char* keep = getenv("ZV2_SHOT_DIR");
  return (keep ? std::string(keep) : root) + "/" + name;
}

class GoldenTest : public ::testing::Test {
 protected:
  levelrun::Program program;
  Script& run = Current();
  void SetUp() override {
    run = Script{};
    Main_SetFrameHook(Hook);
  }
  void TearDown() override {
    Main_SetFrameHook(nullptr);
    Keys_ResetForTest();
    run = Script{};
  }
  // Runs the level for `frames` frames, with the demo trick set when asked.
  std::vector<Step> Run(int frames, bool tricks = false) {
    run.steps.clear();
    Keys_ResetForTest();
    // The frame limit counts the front end's frames from here.
    FrontFrameCount = 0;
    // Frames are kept for the pictures only when a run asks for one.
    if (!run.shot.empty() && run.shotFrame >= 0) Host_Options().screenshot = program.root + "/last.png";
    levelrun::Content c{false, true, trgw::DemoParkTrg()};
    c.tricks = tricks;
    EXPECT_EQ(program.Run(c, frames), 0);
    return run.steps;
  }
  // Compares with the recorded file (or records it).
  void Check(const std::string& name, const std::vector<Step>& steps, LineFn line = BodyLine) {
    std::vector<std::string> lines;
    for (const Step& s : steps) lines.push_back(line(s));
    CheckLines(name, lines);
  }
  static int32_t Cap(int32_t s, int32_t extra) { return (s + extra) * 0x2D000 / 280; }
};

// One frame of a grind run: place, facing, state, animation, the grind's
// balance and node, and the panel's stack, last trick points and scores.
struct GrindFrame {
  int32_t x, y, z, fx, fy, fz, state, anim, frame, balance, node, stack, points, combo, score;
};

inline std::string GrindLine(const GrindFrame& f) {
  char b[240];
  std::snprintf(b, sizeof b, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", f.x, f.y, f.z, f.fx, f.fy, f.fz,
                f.state, f.anim, f.frame, f.balance, f.node, f.stack, f.points, f.combo, f.score);
  return b;
}

inline GrindFrame RecordGrind(const CVesk* s) {
  const Panel& p = s->mPanel;
  return GrindFrame{s->mPos.x, s->mPos.y, s->mPos.z, s->mForward.x, s->mForward.y, s->mForward.z,
                    s->mPhysicsState, int32_t(s->mAnim), s->mFrame, s->mGrindBalance, s->mGrindNode,
                    p.mStackCount, p.mStackCount > 0 ? p.mStack[p.mStackCount - 1].mPoints : 0,
                    Panel_GetComboScore(const_cast<Panel*>(&p)), p.mShownScore};
}

// On the rail the player leans against the fall.
inline void LeanAgainstTheFall(const CVesk* s) {
  const bool rail = s->mPhysicsState == PHYS_RAIL;
  const bool leanLeft = s->mGrindBalance + 8 * s->mGrindBalanceRate < 0;
  SetKey(VK_RIGHT, rail && leanLeft == (s->mGrindFacing > 0));
  SetKey(VK_LEFT, rail && leanLeft != (s->mGrindFacing > 0));
}

// The first and last frames on the rail, and the first on the ground after
// them (-1: none).
struct GrindSpan {
  int first = -1, last = -1, landed = -1;
};
inline GrindSpan FindGrind(const std::vector<GrindFrame>& f) {
  GrindSpan g;
  for (size_t i = 0; i < f.size(); i++) {
    if (f[i].state == PHYS_RAIL) {
      if (g.first < 0) g.first = int(i);
      g.last = int(i);
    } else if (g.last >= 0 && g.landed < 0 && f[i].state == PHYS_GROUND) {
      g.landed = int(i);
    }
  }
  return g;
}

// The frames against the recorded run `name`.
inline void CheckGrind(const std::string& name, const std::vector<GrindFrame>& frames) {
  std::vector<std::string> lines;
  for (const GrindFrame& f : frames) lines.push_back(GrindLine(f));
  CheckLines(name, lines);
}

}  // namespace golden
