// Golden runs of tricks from the pad: the whole program on the demo park
// with the demo trick set, on the manual clock. Besides the skater's place,
// state and animation every frame records the panel: stack count, trick
// points, combo score, shown score and landed total. ZV2_RECORD_GOLDEN=1
// writes the files afresh.
#include "tests/skater/golden_run.h"

namespace {

using golden::SetKey;
using Frame = golden::Step;

// Up then Down from frame f: the manual's two presses, two frames each.
void ManualKeys(int32_t frame, int32_t f) {
  SetKey(VK_UP, frame >= f && frame < f + 2);
  SetKey(VK_DOWN, frame >= f + 3 && frame < f + 5);
}

class TrickRun : public golden::GoldenTest {
 protected:
  std::vector<Frame> Run(int frames) { return GoldenTest::Run(frames, true); }
  void Check(const std::string& name, const std::vector<Frame>& frames) {
    GoldenTest::Check(name, frames, golden::PanelLine);
  }
};

int Last(const std::vector<Frame>& f, int32_t Frame::*field) { return f.empty() ? 0 : f.back().*field; }

TEST_F(TrickRun, AManualFromThePadBalancedAndLanded) {
  // Up, Down at frame 10; Up held a while after the release leans it back.
  run.keys = [](int32_t f, CVesk*) {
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
  run.keys = [](int32_t f, CVesk*) {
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
  run.keys = [](int32_t f, CVesk*) {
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
