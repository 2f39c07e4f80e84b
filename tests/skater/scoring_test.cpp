// Pad trick detection with the skater put into the air directly, the panel's
// scoring, and the bookkeeping of a landing.
#include <gtest/gtest.h>

#include "game/skater/cheats.h"
#include "game/skater/panel.h"
#include "tests/skater/trick_fixture.h"

namespace sktest {
namespace {

// Drives a skater's trick code step by step and compares queue, stack and score with hand-worked
// numbers. Detection tests write key entries into the first player's section of the trick table,
// set the clock with At, put presses into the skater's button ring and then ask for a match.
// Matches go to the air queue or to the ground trick slot. The panel and landing tests push tricks
// straight onto the panel's stack, so no script has to run, and then land, bail or draw. The
// clock, the repeat history and the tenfold cheat are globals, so the fixtures put them back.
struct Key {
  std::vector<int16_t> buttons;
  const char* script;
  uint16_t flags;
};

class DetectTest : public TrickTest {
 protected:
  // Scripts a..e; the player table is written directly.
  CVesk* SetupKeys(const std::vector<Key>& keys) {
    // The scripts have to be loaded before the entries are written, because Id looks the labels up
    // in the loaded set.
    EXPECT_TRUE(LoadScripts("a: WAIT\nEND\nb: WAIT\nEND\nc: WAIT\nEND\nd: WAIT\nEND\ne: WAIT\nEND\n", "a"));
    uint8_t* t = GTricks.mSections[GTRICKS_PLAYER1];
    // Counts 16-bit words, not bytes. An entry is its button count, the buttons, the script's
    // offset and the flags, each stored low byte first, so {B_RIGHT, B_FLIP} takes five words.
    int32_t w = 0;
    auto put = [&](int32_t v) {
      t[2 * w] = uint8_t(v & 0xFF);
      t[2 * w + 1] = uint8_t((v >> 8) & 0xFF);
      w++;
    };
    for (const Key& k : keys) {
      put(int32_t(k.buttons.size()));
      for (int16_t b : k.buttons) put(b);
      put(Id(k.script));
      put(k.flags);
    }
    // A button count of 0 ends the list; with no keys it is the only word written.
    put(0);
    CVesk* s = MakeSkater();
    s->mPhysicsState = PHYS_AIR;
    return s;
  }
  void At(int32_t t) { FrameStepWhole = t; }
  // Press and release share one time, so the code is in the ring as a press but is not down
  // afterwards.
  static void Tap(CVesk* s, int16_t code) {
    s->RecordButton(code, 1);
    s->RecordButton(code, 0);
  }
};

TEST_F(DetectTest, AHeldDirectionCountsFromLongBeforeTheWindow) {
  CVesk* s = SetupKeys({{{B_RIGHT, B_FLIP}, "a", 20}});
  At(0);
  s->RecordButton(B_RIGHT, 1);
  // The ring has the press at 0 and the pad says the direction is still down. The press is 100
  // units old, far beyond the entry's 20, so it counts only because it is held.
  Hold(PAD_RIGHT, true);
  At(100);
  s->RecordButton(B_FLIP, 1);
  s->DetectButtonTrick();
  ASSERT_EQ(s->mAirTrickCount, 1);
  EXPECT_EQ(s->mAirTrickQueue[0].mScript, Addr("a"));
  EXPECT_EQ(s->mAirTrickQueue[0].mPressed, 100u);
  EXPECT_EQ(s->mAirTrickQueue[0].mButton, B_FLIP);
}

TEST_F(DetectTest, TheButtonBeforeTheDirectionMatchesWithTheButtonsTime) {
  CVesk* s = SetupKeys({{{B_RIGHT, B_FLIP}, "a", 20}});
  At(100);
  s->RecordButton(B_FLIP, 1);
  At(104);
  s->RecordButton(B_RIGHT, 1);
  s->DetectButtonTrick();
  ASSERT_EQ(s->mAirTrickCount, 1);
  // The time kept is that of Flip at 100, although the match was completed by the direction at
  // 104.
  EXPECT_EQ(s->mAirTrickQueue[0].mPressed, 100u);
  s->DetectButtonTrick();  // the presses are spent
  EXPECT_EQ(s->mAirTrickCount, 1);
}

TEST_F(DetectTest, DoubleTapsNeedTheDirectlyPrecedingPresses) {
  // The same Up and Flip would satisfy both entries. Exactly one trick is queued, the double tap
  // that stands first in the table.
  const std::vector<Key> keys = {{{B_UP, B_UP, B_FLIP}, "b", 30}, {{B_UP, B_FLIP}, "a", 30}};
  CVesk* s = SetupKeys(keys);
  At(100);
  Tap(s, B_UP);
  At(104);
  Tap(s, B_UP);
  At(108);
  s->RecordButton(B_FLIP, 1);
  s->DetectButtonTrick();
  ASSERT_EQ(s->mAirTrickCount, 1);
  EXPECT_EQ(s->mAirTrickQueue[0].mScript, Addr("b"));

  // Up, Left, Up, Flip: not a double tap; the single Up + Flip matches.
  s->mAirTrickCount = 0;
  // Starts 92 units after the last press of the first half, well outside the window of 30, so
  // those taps cannot help a match here.
  At(200);
  Tap(s, B_UP);
  At(202);
  Tap(s, B_LEFT);
  At(204);
  Tap(s, B_UP);
  At(206);
  // Flip has been down since 108, so its release is recorded before the new press.
  s->RecordButton(B_FLIP, 0);
  s->RecordButton(B_FLIP, 1);
  s->DetectButtonTrick();
  ASSERT_EQ(s->mAirTrickCount, 1);
  EXPECT_EQ(s->mAirTrickQueue[0].mScript, Addr("a"));
}

TEST_F(DetectTest, TwoDirectionsMatchInTheirOrderOnly) {
  CVesk* s = SetupKeys({{{B_LEFT, B_RIGHT}, "a", 20}});
  At(10);
  Tap(s, B_RIGHT);
  At(12);
  Tap(s, B_LEFT);
  // Right at 10 and Left at 12 are the wrong way round for Left, Right. The Right at 14 then
  // follows the Left at 12 and completes the entry. A direction with a button, as tested above,
  // matches in both orders.
  s->DetectButtonTrick();
  EXPECT_EQ(s->mAirTrickCount, 0);
  At(14);
  Tap(s, B_RIGHT);
  s->DetectButtonTrick();
  EXPECT_EQ(s->mAirTrickCount, 1);
}

TEST_F(DetectTest, GroundTricksConsumeNothingAndTheLastMatchStays) {
  // Both entries want the same two presses. The second can match only because the first left them
  // in the ring, and it then overwrites the script the first had set.
  CVesk* s = SetupKeys({{{B_LEFT, B_FLIP}, "a", KEY_GROUND | 20}, {{B_LEFT, B_FLIP}, "b", KEY_GROUND | 20}});
  At(10);
  s->RecordButton(B_LEFT, 1);
  At(12);
  s->RecordButton(B_FLIP, 1);
  s->DetectButtonTrick();
  EXPECT_EQ(s->mGroundTrickScript, Addr("b"));
  EXPECT_EQ(s->mAirTrickCount, 0);
  int presses = 0;
  // Entries with code 0 are left out of the count, as are releases.
  for (const ButtonRingEntry& e : s->mButtonRing) presses += e.mCode != 0 && e.mPressed;
  EXPECT_EQ(presses, 2);
}

TEST_F(DetectTest, OneButtonEntriesAreSkippedAndNonGroundTricksWaitForTheAir) {
  CVesk* s = SetupKeys({{{B_FLIP}, "a", 20}, {{B_DOWN, B_FLIP}, "b", 20}});
  s->mPhysicsState = PHYS_GROUND;
  At(10);
  s->RecordButton(B_DOWN, 1);
  s->RecordButton(B_FLIP, 1);
  // On the ground the match is held back without spending the presses, so the second call finds
  // them again at the same clock time. Script "a" would fit the Flip alone, yet "b" is what gets
  // queued.
  s->DetectButtonTrick();
  EXPECT_EQ(s->mAirTrickCount, 0);
  s->mPhysicsState = PHYS_AIR;
  s->DetectButtonTrick();
  ASSERT_EQ(s->mAirTrickCount, 1);
  EXPECT_EQ(s->mAirTrickQueue[0].mScript, Addr("b"));
}

TEST_F(DetectTest, LipGrindRequestsKeepTheirPressForSixtyUnits) {
  CVesk* s = SetupKeys({});
  At(200);
  s->StartOrQueueTrick(Addr("a"), B_GRIND, 100, 1, 0, 0);
  EXPECT_EQ(s->mGrindTrickScript, Addr("a"));
  // With the fourth argument set, the request is dated 60 after the press but stays behind the
  // clock: 100 + 60 = 160, while 190 + 60 = 250 is cut to 200 - 1 = 199. With the argument 0 the
  // press time is stored as it is.
  EXPECT_EQ(s->mGrindRequestFrame, 160u);
  s->StartOrQueueTrick(Addr("a"), B_GRIND, 190, 1, 0, 0);
  EXPECT_EQ(s->mGrindRequestFrame, 199u);
  s->StartOrQueueTrick(Addr("a"), B_GRIND, 190, 0, 0, 0);
  EXPECT_EQ(s->mGrindRequestFrame, 190u);
}

TEST_F(DetectTest, TheQueueHoldsTenAndStartsWhenTheRunnerLetsGo) {
  CVesk* s = SetupKeys({});
  At(100);
  // Only the first request is "b", so the script started later shows that the queue is served from
  // its front and that the eleventh request pushed nothing out.
  for (int i = 0; i < 11; i++) s->StartOrQueueTrick(Addr(i == 0 ? "b" : "c"), B_FLIP, 90, 0, 0, 0);
  EXPECT_EQ(s->mAirTrickCount, 10);
  s->mTrickInProgress = 1;
  s->RunQueuedTrick();
  EXPECT_EQ(s->mAirTrickCount, 10);
  s->mTrickInProgress = 0;
  // Age counts from the queueing at 100, not from the press at 90: at 279 the press is 189 old and
  // the trick still starts, and at 280 the entry is 180 old and is dropped.
  At(100 + 179);
  s->RunQueuedTrick();
  EXPECT_EQ(s->mScriptPtr, Addr("b"));
  EXPECT_EQ(s->mTrickButton, B_FLIP);
  EXPECT_EQ(s->mTrickPressFrame, 90u);
  EXPECT_EQ(s->mAirTrickCount, 9);
  s->mTrickInProgress = 0;
  At(100 + 180);  // the next one has expired
  // Cleared so that a script started by the next call would show. That call removes one expired
  // entry, although the others were queued at the same time.
  s->mScriptPtr = 0;
  s->RunQueuedTrick();
  EXPECT_EQ(s->mScriptPtr, 0u);
  EXPECT_EQ(s->mAirTrickCount, 8);
  s->mPhysicsState = PHYS_GROUND;  // landing empties the queue
  s->RunQueuedTrick();
  EXPECT_EQ(s->mAirTrickCount, 0);
}

// ---- the panel ----

class PanelTest : public TrickTest {
 protected:
  void SetUp() override {
    TrickTest::SetUp();
    // The repeat history outlives a skater, so tricks of an earlier test would lower the scores
    // here.
    Mech_ClearHistory();
    s_ = MakeSkater();
    p_ = &s_->mPanel;
  }
  void TearDown() override {
    CheatScoreTimes10 = 0;
    TrickTest::TearDown();
  }
  // Returns what this combo added, since the landed total keeps growing from one landing to the
  // next.
  int32_t Land() {
    const int32_t before = int32_t(p_->mLandedTotal);
    Panel_LandCombo(p_);
    return int32_t(p_->mLandedTotal) - before;
  }
  CVesk* s_ = nullptr;
  Panel* p_ = nullptr;
};

TEST_F(PanelTest, RepeatsLoseValue) {
  // 100 x (0 + 2) / 2 x 2 / 2, then the repeat percentages.
  const int32_t want[] = {100, 75, 50, 25, 10, 10, 10};
  for (int32_t w : want) {
    Panel_AddTrick(p_, "Kickflip", 100, PANEL_AIR, 1, -1);
    EXPECT_EQ(Land(), w);
  }
  // Not counted: never reduced.
  Panel_AddTrick(p_, "Kickflip", 100, PANEL_AIR, 0, -1);
  EXPECT_EQ(Land(), 100);
}

TEST_F(PanelTest, PushMultipliers) {
  struct Case {
    int sw;
    int x10;
    int32_t want;
  };
  const Case cases[] = {{0, 0, 100}, {1, 0, 120}, {0, 1, 1000}, {1, 1, 1200}};
  for (const Case& c : cases) {
    s_->mSwitchStance = c.sw;
    CheatScoreTimes10 = c.x10;
    Panel_AddTrick(p_, "Trick", 100, PANEL_AIR, 0, -1);
    // The stance and the cheat are already in the points stored with the entry: 100 x 1.2 x 10 =
    // 1200.
    EXPECT_EQ(p_->mStack[0].mPoints, c.want);
    Panel_BailCombo(p_);
  }
}

TEST_F(PanelTest, SpinGroupsAndComboMultiplier) {
  struct Case {
    std::vector<int32_t> points;
    int32_t halfTurns;  // credited to the first entry's group
    int32_t want;
  };
  const Case cases[] = {
      {{100, 200}, 0, 600},   // 300 x 4 / 2
      {{100, 200}, 2, 1200},  // (100 + 200) x (2 + 2) / 2 x 4 / 2
      {{100}, 3, 300},        // x (4 + 2) / 2
      {{100}, 7, 1000},       // x (18 + 2) / 2
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.points.size(); i++)
      Panel_AddTrick(p_, i == 0 ? "A" : "B", c.points[i], PANEL_NO_SPIN, 0, -1);
    // Written directly to set the turns of the whole group. In the second case B has none of its
    // own, yet its 200 points are multiplied too.
    p_->mStack[0].mSpin = c.halfTurns;
    EXPECT_EQ(Panel_GetComboScore(p_), c.want);
    Panel_BailCombo(p_);
  }
}

TEST_F(PanelTest, AnAirTrickPassesItsTurnsToTheEarlierEntryAndAHeldTrickEndsTheGroup) {
  s_->mHalfTurns = 2;
  Panel_AddTrick(p_, "A", 100, PANEL_AIR, 0, -1);
  s_->mHalfTurns = 2;
  Panel_AddTrick(p_, "B", 100, PANEL_AIR, 0, -1);
  // The value is 2 and not 4: the turns pending when A was pushed had no earlier entry to go to,
  // and A did not take them.
  EXPECT_EQ(p_->mStack[0].mSpin, 2);
  EXPECT_EQ(s_->mHalfTurns, 0);
  s_->mHalfTurns = 0;
  Panel_AddTrick(p_, "Grind", 100, PANEL_HELD, 0, -1);
  Panel_AddTrick(p_, "C", 100, PANEL_AIR, 0, -1);
  // The held trick at index 2 still belongs to the group A opened; only the entry after it starts
  // another.
  EXPECT_EQ(Panel_GetGroupSpin(p_, 0), Panel_GetGroupSpin(p_, 2));
  EXPECT_EQ(Panel_GetEntrySpin(p_, 1), 0);  // not the group's opener
  EXPECT_EQ(Panel_GetGroupSpin(p_, 3), p_->mStack[3].mSpin);  // a new group
}

TEST_F(PanelTest, LongCombosAndAFullStack) {
  for (int i = 0; i < 15; i++) Panel_AddTrick(p_, "T", 100, PANEL_NO_SPIN, 0, -1);
  // The factor for 15 tricks is 29 / 2, where two per trick, as in the short combos above, would
  // give 30 / 2.
  EXPECT_EQ(Panel_GetComboScore(p_), 1500 * 29 / 2);
  // The marker goes in at index 15. Dropping one older entry moves it to 14, while the count stays
  // at 200.
  for (int i = 15; i < 200; i++) Panel_AddTrick(p_, i == 15 ? "Second" : "T", 100, PANEL_NO_SPIN, 0, -1);
  EXPECT_EQ(p_->mStackCount, 200);
  Panel_AddTrick(p_, "Last", 100, PANEL_NO_SPIN, 0, -1);
  EXPECT_EQ(CountReports("out of trick queue slots"), 1);
  EXPECT_EQ(p_->mStackCount, 200);
  EXPECT_STREQ(p_->mStack[199].mName, "Last");
  EXPECT_STREQ(p_->mStack[14].mName, "Second");  // the oldest went
}

TEST_F(PanelTest, RatingsOnlyWithASpin) {
  Panel_AddTrick(p_, "T", 100, PANEL_NO_SPIN, 0, -1);
  s_->mPerfect = 1;
  EXPECT_EQ(Panel_GetTrickPoints(p_), 100);  // no half turns: no change
  s_->mHalfTurns = 1;
  EXPECT_EQ(Panel_GetTrickPoints(p_), 150);
  s_->mSloppy = 1;
  // The perfect flag is still set, so both ratings apply in turn, and 112.5 is cut to 112.
  EXPECT_EQ(Panel_GetTrickPoints(p_), 112);  // 150 x 75 / 100
}

TEST_F(PanelTest, ABailTakesTheTricksBackOutOfTheHistory) {
  Panel_AddTrick(p_, "Kickflip", 100, PANEL_AIR, 1, -1);
  Panel_BailCombo(p_);
  EXPECT_EQ(p_->mBails, 1);
  Panel_AddTrick(p_, "Kickflip", 100, PANEL_AIR, 1, -1);
  // Had the bail left its count in the history, this second Kickflip would land for 75.
  EXPECT_EQ(Land(), 100);  // still the first time
  // A removed trick counted -1 times still scores from the first row.
  Panel_AddTrick(p_, "Heelflip", 100, PANEL_AIR, 1, -1);
  p_->mStack[0].mOccurrences = -1;
  EXPECT_EQ(Panel_GetTrickPoints(p_), 100);
}

TEST_F(PanelTest, LinesAreCutToTheirStorage) {
  const std::string longName(300, 'n');
  for (int i = 0; i < 5; i++) Panel_AddTrick(p_, longName.c_str(), 100, PANEL_NO_SPIN, 0, -1);
  // Strictly less, because the terminating null needs a place in the line as well.
  for (const auto& line : p_->mLines) EXPECT_LT(std::strlen(line), size_t(PANEL_LINE));
  EXPECT_GE(CountReports("TEMP BUFFER TOO SMALL"), 1);
}

TEST_F(PanelTest, TheRenderStepCountsTheLandedTotalIn) {
  // The score display setting comes from the live settings through the
  // career block; with it on, the landing flash holds the count for 40
  // drawn frames (the trick line counts the flash down before the score
  // counts).
  const struct {
    int32_t display;
    int32_t held;
  } cases[] = {{0, 0}, {1, 39}};
  for (const auto& c : cases) {
    Career.mScoreDisplay = c.display;
    p_->mShownScore = 0;
    p_->mLandedTotal = 0;
    Panel_AddTrick(p_, "T", 600, PANEL_NO_SPIN, 0, -1);
    Land();
    ASSERT_EQ(p_->mLandedTotal, 600u) << c.display;
    for (int i = 0; i < c.held; i++) Panel_DrawAll();
    EXPECT_EQ(p_->mShownScore, 0) << c.display;
    // Steps of 25 while above 25.
    Panel_DrawAll();
    EXPECT_EQ(p_->mShownScore, 25) << c.display;
    EXPECT_EQ(p_->mLandedTotal, 575u) << c.display;
    // After the first step 22 more of 25 bring 575 down to 25, which leaves eight draws for the
    // rest.
    for (int i = 0; i < 30; i++) Panel_DrawAll();
    EXPECT_EQ(p_->mShownScore, 600) << c.display;
    EXPECT_EQ(p_->mLandedTotal, 0u) << c.display;
  }
}

// ---- landing ----

class LandTest : public PanelTest {};

TEST_F(LandTest, ASpinWithoutATrickIsAnOllie) {
  s_->mTricksAllowed = 1;
  s_->mHalfTurns = 2;
  s_->mPrevPhysicsState = PHYS_AIR;
  s_->LandCombo();
  // "OLLIE" of 2 x 50 with its two half turns: 100 x (2 + 2) / 2 x 2 / 2.
  EXPECT_EQ(p_->mLandedTotal, 200u);
  EXPECT_EQ(p_->mBestComboTricks, 1);
  // From vert air one half turn earns nothing.
  s_->mTricksAllowed = 1;
  s_->mHalfTurns = 1;
  s_->mPrevPhysicsState = PHYS_VERT;
  s_->LandCombo();
  EXPECT_EQ(p_->mLandedTotal, 200u);
}

TEST_F(LandTest, APartTurnAbove1500CountsAsAHalfTurn) {
  const struct {
    int32_t angle;
    int32_t want;
  } cases[] = {{1600, 3}, {1400, 2}, {-1600, 3}};
  for (const auto& c : cases) {
    s_->mHalfTurns = 2;
    // The sign does not matter: 1600 and -1600 both turn 2 into 3.
    s_->mSpinAngle = c.angle;
    EXPECT_EQ(s_->CountHalfTurns(), c.want) << c.angle;
  }
}

TEST_F(LandTest, TheSpecialMeterFillsAtThreeThousand) {
  struct Case {
    int32_t points;
    int32_t meter;
    int32_t active;
  };
  const Case cases[] = {{2999, 2999 * 4096, 0}, {3000, 0, 3000 * 1024}};
  for (const Case& c : cases) {
    s_->mSpecialMeter = s_->mSpecialActive = 0;
    p_->mLandedTotal = 0;
    s_->mTricksAllowed = 1;
    Panel_AddTrick(p_, "T", c.points, PANEL_NO_SPIN, 0, -1);
    p_->mStackCount = 1;
    // Set by hand because the trick was pushed without a script. At 3000 points the meter empties
    // and the active time starts at 3000 x 1024.
    s_->mTrickAdded = 1;
    // One trick: points x 2 / 2.
    s_->LandCombo();
    EXPECT_EQ(s_->mSpecialMeter, c.meter) << c.points;
    EXPECT_EQ(s_->mSpecialActive, c.active) << c.points;
  }
  s_->DropCombo();
  EXPECT_EQ(s_->mSpecialActive, 0);
}

TEST_F(LandTest, TheLipBalanceLimitAndTheTrickItems) {
  s_->mBaseStats[STAT_LIP_BAL] = 50;
  s_->mBalanceLimit = 60;  // (50 x 113 + 2000) x 60 / 10000 = 45 frames
  s_->mTricksAllowed = 1;
  Panel_AddTrick(p_, "Axle", 100, PANEL_HELD, 0, -1);
  // The limit works out at 45.9 and is cut to 45, so 45 tweaks hold and the next one bails.
  for (int i = 0; i < 45; i++) s_->TweakTrick(10);
  EXPECT_EQ(s_->mBailCount, 0);
  s_->TweakTrick(10);
  EXPECT_EQ(s_->mBailCount, 1);

  std::vector<CItem> items(41);
  for (CItem& it : items) s_->AddTrickItem(&it);
  // The 41st item goes into slot 0 again, replacing the first, while the count runs on.
  EXPECT_EQ(s_->mTrickItems[0], &items[40]);
  EXPECT_EQ(s_->mTrickItemCount, 41);
}

TEST_F(LandTest, BalanceToleranceStopsAtZero) {
  const struct {
    int32_t turns;
    // The values fit 100 less 9 for each half turn: 11 leave 1, and 12 would give -8, which
    // becomes 0.
    int32_t want;
  } cases[] = {{0, 100}, {11, 1}, {12, 0}, {20, 0}};
  for (const auto& c : cases) {
    s_->mHalfTurns = c.turns;
    EXPECT_EQ(s_->GetBalanceTolerance(), c.want);
  }
}

}  // namespace
}  // namespace sktest
