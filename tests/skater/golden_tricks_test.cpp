// Golden runs of tricks from the pad: the whole program on the demo park
// with the demo trick set, on the manual clock. Besides the skater's place,
// state and animation every frame records the panel: stack count, trick
// points, combo score, shown score and landed total. ZV2_RECORD_GOLDEN=1
// writes the files afresh.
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
#include "pc/platform/keys.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

struct Frame {
  int32_t x, z, state, anim, frame, manual, stack, points, combo, shown, landed, bailing;
};

std::string Line(const Frame& f) {
  char b[200];
  std::snprintf(b, sizeof b, "%d %d %d %d %d %d %d %d %d %d %d %d", f.x, f.z, f.state, f.anim, f.frame, f.manual,
                f.stack, f.points, f.combo, f.shown, f.landed, f.bailing);
  return b;
}

std::function<void(int32_t, CVesk*)> g_keys;
std::vector<Frame> g_frames;

void Hook(int32_t frame) {
  CVesk* s = PlayerSkaters[0];
  if (s == nullptr) return;
  if (frame == 0) Settings.mPlayers[0].mAutokick = 1;
  const Panel& p = s->mPanel;
  g_frames.push_back(Frame{s->mPos.x, s->mPos.z, s->mPhysicsState, s->mAnim, s->mFrame, s->mInManual,
                           p.mStackCount, Panel_GetTrickPoints(&p), Panel_GetComboScore(&p), p.mShownScore,
                           int32_t(p.mLandedTotal), s->mBailing});
  if (g_keys) g_keys(frame, s);
}

void SetKey(int32_t code, bool down) {
  if (Keys_IsDown(code) != down) Keys_SetDown(code, down);
}

// Up then Down from frame f: the manual's two presses, two frames each.
void ManualKeys(int32_t frame, int32_t f) {
  SetKey(VK_UP, frame >= f && frame < f + 2);
  SetKey(VK_DOWN, frame >= f + 3 && frame < f + 5);
}

class TrickRun : public ::testing::Test {
 protected:
  levelrun::Program program;
  void SetUp() override {
    g_keys = nullptr;
    g_frames.clear();
    Main_SetFrameHook(Hook);
  }
  void TearDown() override {
    Main_SetFrameHook(nullptr);
    Keys_ResetForTest();
    g_keys = nullptr;
  }
  std::vector<Frame> Run(int frames) {
    g_frames.clear();
    Keys_ResetForTest();
    FrontFrameCount = 0;
    levelrun::Content c{false, true, trgw::DemoParkTrg()};
    c.tricks = true;
    EXPECT_EQ(program.Run(c, frames), 0);
    return g_frames;
  }
  void Check(const std::string& name, const std::vector<Frame>& frames) {
    const std::string path = std::string(ZV2_SOURCE_DIR) + "/tests/skater/golden/" + name + ".txt";
    if (getenv("ZV2_RECORD_GOLDEN")) {
      std::ofstream out(path);
      for (const Frame& f : frames) out << Line(f) << "\n";
      return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path;
    std::string line;
    size_t i = 0;
    while (std::getline(in, line)) {
      ASSERT_LT(i, frames.size()) << "the run is shorter than " << path;
      ASSERT_EQ(Line(frames[i]), line) << "frame " << i << " of " << name;
      i++;
    }
    EXPECT_EQ(i, frames.size());
  }
};

int Last(const std::vector<Frame>& f, int32_t Frame::*field) { return f.empty() ? 0 : f.back().*field; }

TEST_F(TrickRun, AManualFromThePadBalancedAndLanded) {
  // Up, Down at frame 10; Up held a while after the release leans it back.
  g_keys = [](int32_t f, CVesk*) {
    ManualKeys(f, 10);
    if (f >= 40) SetKey(VK_UP, f < 48);
  };
  const std::vector<Frame> frames = Run(200);
  ASSERT_EQ(frames.size(), 200u);
  int manualFrames = 0, best = 0;
  for (const Frame& f : frames) {
    manualFrames += f.manual == 1;
    best = std::max(best, f.points);
    EXPECT_EQ(f.bailing, 0);
  }
  EXPECT_GT(manualFrames, 30);
  // 100 for the manual, 10 a frame while it is held; one trick: x 2 / 2.
  EXPECT_GT(best, 400);
  EXPECT_EQ(Last(frames, &Frame::stack), 0);
  // Banked: the points last seen, and the held points of the landing frame.
  const int banked = Last(frames, &Frame::shown) + Last(frames, &Frame::landed);
  EXPECT_GE(banked, best);
  EXPECT_LE(banked, best + 10);
  Check("manual", frames);
}

TEST_F(TrickRun, AManualBailsThroughItsScriptAndGetsUp) {
  // Down held leans a manual over its tail.
  g_keys = [](int32_t f, CVesk*) {
    ManualKeys(f, 10);
    if (f >= 18) SetKey(VK_DOWN, f < 70);
  };
  const std::vector<Frame> frames = Run(160);
  ASSERT_EQ(frames.size(), 160u);
  int bailFrames = 0, firstBail = -1;
  for (size_t i = 0; i < frames.size(); i++) {
    if (frames[i].bailing && firstBail < 0) firstBail = int(i);
    bailFrames += frames[i].bailing;
  }
  ASSERT_GE(firstBail, 0);
  EXPECT_EQ(frames[size_t(firstBail)].stack, 0);  // the combo is dropped
  EXPECT_GT(bailFrames, 5);
  EXPECT_EQ(frames.back().bailing, 0);  // up again
  EXPECT_EQ(Last(frames, &Frame::shown) + Last(frames, &Frame::landed), 0);
  Check("manual_bail", frames);
}

TEST_F(TrickRun, TwoManualsBankTwoCombos) {
  g_keys = [](int32_t f, CVesk*) {
    ManualKeys(f, 10);
    if (f >= 150) {
      SetKey(VK_DOWN, f >= 150 && f < 152);  // the nose manual: Down, Up
      SetKey(VK_UP, f >= 153 && f < 155);
    }
  };
  const std::vector<Frame> frames = Run(320);
  int manuals = 0;
  for (size_t i = 1; i < frames.size(); i++) manuals += frames[i].manual != 0 && frames[i - 1].manual == 0;
  EXPECT_EQ(manuals, 2);
  Check("manual_twice", frames);
}

}  // namespace
