/*
 * Drives the trick tip monitor one update or draw at a time and checks which tip is up, when it
 * may appear and how it moves. Requests come from a level start, from Up being held, from rising
 * skater counters or from a direct ShowTip call, and they share one quiet time of 600 updates. The
 * career remembers which tips were shown, so that state is cleared before each test. Updates
 * advance the quiet time, while draws advance the slide.
 */
#include "game/skater/tricktips.h"

#include <cstring>

#include "game/engine/item.h"
#include "game/engine/pad.h"
#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/skater/mech.h"
#include "game/skater/roster.h"
#include "game/skater/video.h"
#include "tests/modes/modes_fixture.h"

namespace {

using modestest::CountLines;
using modestest::Lines;

class TrickTipsTest : public modestest::ModesTest {
 protected:
  // Sets the conditions under which tips appear: career mode, the first level, nothing further
  // opened, and no replay or demo. The monitor pointer is read after TrickTips_StaticInit, which
  // sets up the monitor.
  void SetUp() override {
    ModesTest::SetUp();
    LevelIndex = 0;
    Settings.mTrickTips = 1;
    CareerRun.mHighestOpenLevel = 0;
    ReplayPlayback = 0;
    ShellDemoMode = 0;
    MechList = nullptr;
    std::memset(Career.mTipsShown, 0, sizeof Career.mTipsShown);
    std::memset(Career.mTipsShownTwice, 0, sizeof Career.mTipsShownTwice);
    HoldUp(false);
    TrickTips_StaticInit();
    m = TrickTipMonitor;
  }
  void TearDown() override {
    HoldUp(false);
    ModesTest::TearDown();
  }
  // Writes to every pad record, so the result does not depend on which pad the monitor reads.
  static void HoldUp(bool down) {
    for (PadRecord& pad : PadRecords) pad.buttons[PAD_UP].held = down ? 1 : 0;
  }
  void Updates(int n) {
    for (int i = 0; i < n; i++) TrickTips_Update();
  }
  // The tip up: heading and first line, or "" when none.
  std::string Up() const {
    return m->mHeading ? std::string(m->mHeading) + (m->mLines[0] ? m->mLines[0] : "") : std::string();
  }
  // Takes the tip down without the 200 draws it would normally need. The update counts stay as
  // they are, so a quiet time goes on running.
  void ClearTip() {
    m->mHeading = nullptr;
    m->mTime = 0;
  }
  CTrickTipMonitor* m = nullptr;
};

TEST_F(TrickTipsTest, LevelStartsOfferTheGeneralTipsInTurn) {
  TrickTips_Update();
  EXPECT_EQ(Up(), "TIP: HOLD JUMP TO");
  Lines().clear();
  TrickTips_Draw();
  // The first call slides in from 400 pixels left of x 20.
  EXPECT_EQ(CountLines("Mess_DrawString (-380, 100) TIP: "), 1);
  EXPECT_EQ(CountLines("Mess_DrawString (-380, 120) HOLD JUMP TO"), 1);
  // The text rows are 20 pixels apart from y 120, so this is the tip's third line.
  EXPECT_EQ(CountLines("Mess_DrawString (-380, 160) GO FASTER"), 1);
  // A reset stands for a new level start. It brings the next general tip at once, although the
  // first is still up and its 600 updates have not passed.
  TrickTips_Reset();
  TrickTips_Update();
  EXPECT_EQ(Up(), "TIP: PRESS JUMP AT");
  // After every general tip, level starts bring nothing.
  for (int n = 0; n < 40; n++) {
    // Valid tip numbers end at 21, so 40 more starts are enough to use up the general ones.
    TrickTips_Reset();
    ClearTip();
    TrickTips_Update();
  }
  EXPECT_EQ(Up(), "");
  EXPECT_EQ(m->SelectTip(0), -1);
}

// The tip moves 40 pixels a draw: -380 on the first, -20 on the tenth and 20 from the eleventh. It
// rests there up to index 190, then leaves at the same speed, reaching -340 at index 199. The next
// draw prints nothing and takes the tip down.
TEST_F(TrickTipsTest, TheTipSlidesInAndOutAndGoes) {
  TrickTips_Update();
  std::vector<int> xs;
  for (int i = 0; i < 200; i++) {
    Lines().clear();
    TrickTips_Draw();
    const std::string& l = Lines().at(0);
    // Reads x from a line such as "Mess_DrawString (-380, 100) TIP: "; atoi stops at the comma.
    xs.push_back(std::atoi(l.c_str() + l.find('(') + 1));
  }
  EXPECT_EQ(xs[0], -380);
  EXPECT_EQ(xs[9], -20);
  EXPECT_EQ(xs[10], 20);
  EXPECT_EQ(xs[190], 20);
  EXPECT_EQ(xs[191], -20);  // t 9
  EXPECT_EQ(xs[199], -340);
  Lines().clear();
  TrickTips_Draw();
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Up(), "");
}

// A request inside the quiet time is lost and not kept for later. An accepted tip is headed "TIP:
// " the first time and "REMEMBER: " the second, and after that it no longer appears.
TEST_F(TrickTipsTest, RequestsAreSpacedAndShownTwiceAtMost) {
  TrickTips_Update();  // tip 0 at update 0
  ClearTip();
  Updates(10);
  m->ShowTip(1);
  EXPECT_EQ(Up(), "");  // within 600 updates: dropped
  Updates(600);
  EXPECT_EQ(Up(), "");  // not queued
  m->ShowTip(1);
  EXPECT_EQ(Up(), "TIP: DONT HOLD FORWARD");
  ClearTip();
  Updates(600);
  m->ShowTip(1);
  EXPECT_EQ(Up(), "REMEMBER: DONT HOLD FORWARD");
  ClearTip();
  Updates(600);
  m->ShowTip(1);
  EXPECT_EQ(Up(), "");
  // The third request still began a quiet time.
  Updates(10);
  m->ShowTip(2);
  EXPECT_EQ(Up(), "");
  Updates(600);
  m->ShowTip(2);
  EXPECT_EQ(Up(), "TIP: HOLD JUMP");
}

// The level start's request counts for the quiet time although nothing is shown. That is why
// ShowTip is still refused ten updates later, with tips switched on again, and why the tip is not
// marked as shown.
TEST_F(TrickTipsTest, TipsOffShowNothingButKeepTheQuietTime) {
  Settings.mTrickTips = 0;
  TrickTips_Update();
  EXPECT_EQ(Up(), "");
  EXPECT_EQ(Career.mTipsShown[0], 0u);
  Updates(10);
  Settings.mTrickTips = 1;
  m->ShowTip(1);
  EXPECT_EQ(Up(), "");
  EXPECT_EQ(m->mLastTipUpdate, 0u);
}

TEST_F(TrickTipsTest, HoldingUpBringsTip1) {
  // Gets past the quiet time of the level start's tip, which would otherwise swallow the request.
  Updates(700);
  ClearTip();
  HoldUp(true);
  Updates(150);
  EXPECT_EQ(Up(), "");
  // A single update with Up released starts the count again. Without that, the second run of 150
  // would pass the limit of 151 on its first update.
  HoldUp(false);
  TrickTips_Update();
  HoldUp(true);
  Updates(150);
  EXPECT_EQ(Up(), "");
  TrickTips_Update();
  EXPECT_EQ(Up(), "TIP: DONT HOLD FORWARD");
}

TEST_F(TrickTipsTest, NoTipsOutsideTheEarlyCareer) {
  struct Case {
    int32_t mode, level, highest;
  } cases[] = {
      {GAMEMODE_SINGLE, 0, 0},
      {GAMEMODE_CAREER, 2, 0},  // a competition
      {GAMEMODE_CAREER, 0, 4},
  };
  for (const Case& k : cases) {
    GameMode = k.mode;
    LevelIndex = k.level;
    CareerRun.mHighestOpenLevel = k.highest;
    TrickTips_Reset();
    TrickTips_Update();
    EXPECT_EQ(Up(), "") << k.mode << " " << k.level << " " << k.highest;
    // The update count stays at zero too, so no quiet time passes where tips are not allowed.
    EXPECT_EQ(m->mUpdateCount, 0u);
  }
}

TEST_F(TrickTipsTest, NoTipsWhileTheRunsOwnReplayPlays) {
  // The end-of-run replay: a stream plays, no replay file was loaded.
  GameMode = GAMEMODE_CAREER;
  ASSERT_EQ(ReplayPlayback, 0u);
  GVInfo[0].mMode = VIDEO_MODE_PLAY;
  TrickTips_Update();
  const std::string up = Up();
  const uint32_t count = m->mUpdateCount;
  // GVInfo is global, so the results are copied first and the slot is switched off before they are
  // checked.
  GVInfo[0].mMode = VIDEO_MODE_OFF;
  EXPECT_EQ(up, "");
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Career.mTipsShown[0], 0u);
}

TEST_F(TrickTipsTest, BadNumbersAreReportedAndDropped) {
  // 22 is the first number past the last tip. A rejected number must not start a quiet time
  // either.
  m->ShowTip(22);
  EXPECT_EQ(CountLines("bad trick tip number"), 1);
  EXPECT_EQ(Up(), "");
  EXPECT_EQ(m->mLastTipUpdate, 0u);
  m->ShowTip(-1);
  EXPECT_EQ(Up(), "");
  EXPECT_EQ(m->SelectTip(1), -1);
  EXPECT_EQ(m->SelectTip(3), -1);
  // The two calls together leave one report, so finding no tip to offer is not in itself an error.
  EXPECT_EQ(CountLines("bad tip occurance"), 1);
  // Each mask word covers 32 tips, so tip 40 lies in word 1. There are two words, and 64 is the
  // first number outside them; it is reported and falls back to word 0.
  EXPECT_EQ(m->MaskWord(40), 1);
  EXPECT_EQ(m->MaskWord(64), 0);
  EXPECT_EQ(CountLines("trick tip mask out of bounds"), 1);
}

TEST_F(TrickTipsTest, ALevelMaskHidesItsTips) {
  const uint32_t kept = LevelTable[0].mTipMask[0];
  // Bit 0 stands for tip 0. The level start then shows nothing at all, instead of moving on to the
  // next general tip, and tip 0 stays unmarked.
  LevelTable[0].mTipMask[0] = 1;
  TrickTips_Update();
  EXPECT_EQ(Up(), "");
  EXPECT_EQ(Career.mTipsShown[0], 0u);
  // LevelTable is shared by the whole program, so its old mask is put back for the other tests.
  LevelTable[0].mTipMask[0] = kept;
}

}  // namespace

namespace {

// The skater's statistics the tips watch: a tip after the Nth rise, one rise
// an update however much the word grew.
TEST_F(TrickTipsTest, ShortOlliesAndRailBailsBringTheirTips) {
  struct Case {
    const char* what;
    // A pointer to member lets the same steps run on either counter of the skater.
    int32_t CVesk::*counter;
    int32_t rises;
    const char* tip;
  } cases[] = {
      {"short ollies", &CVesk::mShortOllieCount, 5, "TIP: HOLD JUMP"},
      {"rail bails", &CVesk::mRailBailCount, 3, "TIP: USE LEFT AND"},
  };
  for (const Case& c : cases) {
    // The second case needs fresh counts and a fresh quiet time, and m has to be read again after
    // the new set-up.
    TrickTips_StaticInit();
    m = TrickTipMonitor;
    std::memset(Career.mTipsShown, 0, sizeof Career.mTipsShown);
    auto* s = new CVesk();
    MechList = s;
    Updates(700);  // the level start's tip and its quiet time
    ClearTip();
    // Stops one rise short of the tip. For five short ollies the counter goes 3, 4, 5, 6, which is
    // four rises, and the increase after the loop is the fifth.
    for (int32_t r = 1; r < c.rises; r++) {
      s->*c.counter += r == 1 ? 3 : 1;  // a jump of three is one rise
      TrickTips_Update();
      EXPECT_EQ(Up(), "") << c.what << " rise " << r;
      TrickTips_Update();  // no rise: nothing counted
    }
    s->*c.counter += 1;
    TrickTips_Update();
    EXPECT_EQ(Up(), c.tip) << c.what;
    // The count starts again: the next rises bring nothing yet.
    ClearTip();
    // Waits out the quiet time, so that the silence below can come only from the restarted count.
    Updates(700);
    s->*c.counter += 1;
    TrickTips_Update();
    EXPECT_EQ(Up(), "") << c.what;
    // The list must let go of the skater before it is deleted, or the next update would read freed
    // memory.
    MechList = nullptr;
    delete s;
  }
}

}  // namespace
