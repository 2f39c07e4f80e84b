// Golden runs of tricks from the pad: the whole program on the demo park
// with the demo trick set, on the manual clock. Besides the skater's place,
// state and animation every frame records the panel: stack count, trick
// points, combo score, shown score and landed total. ZV2_RECORD_GOLDEN=1
// writes the files afresh.
#include <string>
#include <utility>

#include "game/engine/pad.h"
#include "tests/skater/golden_run.h"

namespace {

using golden::SetKey;
using Frame = golden::Step;

// Up then Down from frame f: the manual's two presses, two frames each.
void ManualKeys(int32_t frame, int32_t f) {
  SetKey(VK_UP, frame >= f && frame < f + 2);
  SetKey(VK_DOWN, frame >= f + 3 && frame < f + 5);
}

// The manual's balance words after each frame, with the frame's Up and Down.
struct Balance {
  int32_t manual, tilt, rate, time, released, up, down, bailing, state, stat;
};

Balance BalanceOf(CVesk* s) {
  return Balance{s->mInManual, s->mManualTilt, s->mManualTiltRate, s->mManualTime, s->mManualReleased,
                 s->mPad && s->mPad->buttons[PAD_UP].held ? 1 : 0, s->mPad && s->mPad->buttons[PAD_DOWN].held ? 1 : 0,
                 s->mBailing, s->mPhysicsState, s->GetStat(STAT_MANUALS)};
}

// Key frames from the balance rules, for every frame of a manual after its
// first balance step (M the Manuals stat as the skater reads it that frame,
// a frame of two ticks): the time
// grows by 4096; with t its whole frames, the tilt grows by
// ((tilt / ((3300 M + 280000) / 10000)) x (t + 30)) / ((6000 M + 200000) / 10000)
// and by (rate x (t + 30)) / ((6000 M + 200000) / 10000); once Up and Down
// were both let go, Up takes 20 off the rate and Down adds 20; without
// them a slow rate (below (200000 - 1000 M) / 10000) is pushed to a random
// value in -w/2 .. w/2 - 1 (w = (800000 - 3300 M) / 10000) and a faster one
// moves by -2 .. 1. A tilt past 4000 ends the manual: a fall of type 1 past
// +4000 (type 2 past -4000) bails, the other way lands. Returns the frames
// checked and the ends seen as 'B' (bail) or 'L' (landed).
std::pair<int, std::string> CheckBalance(const std::vector<Balance>& b) {
  int checked = 0;
  std::string ends;
  for (size_t k = 1; k < b.size(); k++) {
    const Balance& was = b[k - 1];
    const Balance& now = b[k];
    if (was.manual == 0 || was.time == 0 || was.bailing || was.state != PHYS_GROUND) continue;
    const int32_t M = now.stat;
    const int32_t tilt = (3300 * M + 280000) / 10000, time = (6000 * M + 200000) / 10000;
    const int32_t slow = (200000 - 1000 * M) / 10000, w = (800000 - 3300 * M) / 10000;
    const int32_t t = (was.time + 4096) >> 12;
    int32_t next = was.tilt;
    next += ((next / tilt) * (t + 30)) / time;
    next += (was.rate * (t + 30)) / time;
    if (now.manual == 0) {
      // Ended this frame: by the tilt, or by a landing or a fall of its own.
      if (next > 4000 || next < -4000) {
        const bool fall = (was.manual == 1) == (next > 0);
        ends += fall ? 'B' : 'L';
        EXPECT_EQ(now.bailing, fall ? 1 : 0) << "frame " << k;
      }
      continue;
    }
    checked++;
    EXPECT_EQ(now.time, was.time + 4096) << "frame " << k;
    EXPECT_EQ(now.tilt, next) << "frame " << k;
    if (now.released && now.up) {
      EXPECT_EQ(now.rate, was.rate - 20) << "frame " << k;
    } else if (now.released && now.down) {
      EXPECT_EQ(now.rate, was.rate + 20) << "frame " << k;
    } else if (was.rate > -slow && was.rate < slow) {
      EXPECT_GE(now.rate, -(w / 2)) << "frame " << k;
      EXPECT_LE(now.rate, w - 1 - w / 2) << "frame " << k;
    } else {
      EXPECT_GE(now.rate - was.rate, -2) << "frame " << k;
      EXPECT_LE(now.rate - was.rate, 1) << "frame " << k;
    }
  }
  return {checked, ends};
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
  std::vector<Balance> balance;
  run.keys = [&](int32_t f, CVesk* s) {
    balance.push_back(BalanceOf(s));
    ManualKeys(f, 10);
    if (f >= 40) SetKey(VK_UP, f < 48);
  };
  const std::vector<Frame> frames = Run(200);
  // Leaned back by Up past -4000, the manual (type 1) lands.
  const auto [checked, ends] = CheckBalance(balance);
  EXPECT_GT(checked, 30);
  EXPECT_EQ(ends, "L");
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
  std::vector<Balance> balance;
  run.keys = [&](int32_t f, CVesk* s) {
    balance.push_back(BalanceOf(s));
    ManualKeys(f, 10);
    if (f >= 18) SetKey(VK_DOWN, f < 70);
  };
  const std::vector<Frame> frames = Run(160);
  // Down tips it over past +4000: a fall.
  const auto [checked, ends] = CheckBalance(balance);
  EXPECT_GT(checked, 3);
  EXPECT_EQ(ends, "B");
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
  std::vector<Balance> balance;
  run.keys = [&](int32_t f, CVesk* s) {
    balance.push_back(BalanceOf(s));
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
  EXPECT_GT(CheckBalance(balance).first, 30);
  Check("manual_twice", frames);
}

}  // namespace
