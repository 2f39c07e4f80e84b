// The end of a run: the countdown that runs only while the skaters rest, the
// step-off and bored animations, the wait for unbanked points, the camera
// spin of the last frames, HORSE's cut, the quiet pads and the two-player
// result counters.
#include "game/skater/tag.h"
#include "game/world/camera.h"
#include "tests/skater/skater_fixture.h"

namespace sktest {
namespace {

class RunDownTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    LoadPark();
    s = MakeSkater();
    s->mPhysicsState = PHYS_STOPPED;
    EndCode = ENDCODE_NONE;
    GamePaused = 0;
    GState = GSTATE_NORMAL;
    for (int32_t p = 0; p < 2; p++) ResultWins[p] = ResultLosses[p] = ResultStreak[p] = ResultBest[p] = 0;
  }
  void TearDown() override {
    RunOverState = 0;
    GameMode = GAMEMODE_SINGLE;
    GState = GSTATE_NORMAL;
    GamePaused = 0;
    SkaterTest::TearDown();
  }
  // Frames of the wind-down until the end-of-run screens open.
  int FramesToMenu(int most) {
    for (int f = 1; f <= most; f++) {
      Main_IdleAnims();
      if (GState != GSTATE_NORMAL) return f;
    }
    return -1;
  }
  CVesk* s = nullptr;
};

TEST_F(RunDownTest, TheMenuOpensEightyRestingFramesAfterTheEnd) {
  Main_UpdateScoreCounters();
  EXPECT_EQ(RunOverState, 1);
  EXPECT_EQ(RunOverCountdown, 80);
  EXPECT_EQ(RunOverSpin, 64);
  EXPECT_EQ(FramesToMenu(100), 80);
  EXPECT_EQ(RunOverState, 0);
}

TEST_F(RunDownTest, ARollingSkaterHoldsTheCountdown) {
  Main_UpdateScoreCounters();
  s->mPhysicsState = PHYS_AIR;
  for (int f = 0; f < 10; f++) Main_IdleAnims();
  EXPECT_EQ(RunOverCountdown, 80);
  s->mPhysicsState = PHYS_GROUND;
  s->mInManual = 1;
  Main_IdleAnims();
  EXPECT_EQ(RunOverCountdown, 80);
  s->mInManual = 0;
  Main_IdleAnims();
  EXPECT_EQ(RunOverCountdown, 79);
}

TEST_F(RunDownTest, AStoppedSkaterStepsOffThenLooksBored) {
  Main_UpdateScoreCounters();
  Main_IdleAnims();
  EXPECT_EQ(s->mAnim, 93);
  s->mAnimDone = 1;
  Main_IdleAnims();
  EXPECT_EQ(s->mAnim, 95);
}

TEST_F(RunDownTest, ASecondEndDoesNotRestartTheCountdown) {
  Main_UpdateScoreCounters();
  for (int f = 0; f < 30; f++) Main_IdleAnims();
  Main_UpdateScoreCounters();
  EXPECT_EQ(RunOverCountdown, 50);
}

TEST_F(RunDownTest, UnbankedPointsWaitForAButtonWithoutTheSpin) {
  // The points still to count in are added once to the shown score, whether
  // they are more or fewer than it.
  struct Case {
    int32_t shown;
    uint32_t landed;
    int32_t score;
  };
  const Case cases[] = {{200, 500, 700}, {1000, 5000, 6000}, {1000, 500, 1500}};
  for (const Case& c : cases) {
    EndCode = ENDCODE_NONE;
    GState = GSTATE_NORMAL;
    PadRecords[0].buttons[PAD_SQUARE].held = 0;
    s->mPanel.mLandedTotal = c.landed;
    s->mPanel.mShownScore = c.shown;
    Main_UpdateScoreCounters();
    EXPECT_EQ(FramesToMenu(120), -1) << c.shown << " + " << c.landed;
    EXPECT_EQ(RunOverCountdown, 1);
    EXPECT_EQ(RunOverSpin, 0);
    PadRecords[0].buttons[PAD_SQUARE].held = 1;
    Main_IdleAnims();  // banks the points; the countdown runs out again next frame
    EXPECT_EQ(s->mPanel.mShownScore, c.score) << c.shown << " + " << c.landed;
    EXPECT_EQ(s->mPanel.mLandedTotal, 0u);
    EXPECT_EQ(GState, GSTATE_NORMAL);
    EXPECT_EQ(FramesToMenu(2), 1);
    EXPECT_EQ(s->mPanel.mShownScore, c.score);
  }
}

TEST_F(RunDownTest, HorseCutsTheCountdownBelowSixtyAndWaitsForNoPoints) {
  GameMode = GAMEMODE_HORSE;
  s->mPanel.mLandedTotal = 500;
  Main_UpdateScoreCounters();
  PadRecords[0].buttons[PAD_CROSS].held = 1;
  for (int f = 0; f < 20; f++) Main_IdleAnims();
  EXPECT_EQ(RunOverCountdown, 60);
  EXPECT_EQ(FramesToMenu(2), 2);
}

TEST_F(RunDownTest, CamerasCircleOnlyInTheLastFortyFrames) {
  CCamera cam(s);
  s->mCamera = &cam;
  Main_UpdateScoreCounters();
  const int32_t yaw = cam.mYawOffset;
  for (int f = 0; f < 40; f++) {
    Main_IdleAnims();
    Main_SpinCameras();
  }
  EXPECT_EQ(RunOverCountdown, 40);
  EXPECT_EQ(cam.mYawOffset, yaw);
  Main_IdleAnims();
  Main_SpinCameras();
  EXPECT_EQ(cam.mYawOffset, yaw + 64);
  s->mCamera = nullptr;
}

TEST_F(RunDownTest, RestingPadsAreResetAndBrakeKeepingTheGrab) {
  Main_UpdateScoreCounters();
  PadRecords[0].buttons[PAD_CROSS].held = 1;
  PadRecords[0].buttons[PAD_CIRCLE].held = 1;
  Main_CheckPause();
  EXPECT_EQ(PadRecords[0].buttons[PAD_CROSS].held, 0);
  EXPECT_EQ(PadRecords[0].buttons[PAD_CIRCLE].held, 1);
  EXPECT_EQ(PadRecords[0].buttons[PAD_DOWN].held, 1);
  // A skater still in the air keeps its pad.
  s->mPhysicsState = PHYS_AIR;
  PadRecords[0].buttons[PAD_CROSS].held = 1;
  Main_CheckPause();
  EXPECT_EQ(PadRecords[0].buttons[PAD_CROSS].held, 1);
}

TEST_F(RunDownTest, GraffitiWinsCountAndStreaksFlip) {
  // A graffiti skater's score is its tag count, the number its panel shows;
  // the panel score stays out of it.
  CVesk* o = MakeSkater(100, 0);
  GameMode = GAMEMODE_GRAFFITI;
  struct Case {
    int32_t tags0, tags1;
    int32_t wins0, losses1, streak0, streak1, best1;
  };
  // Counters carry from case to case.
  const Case cases[] = {
      {3, 1, 1, 1, 1, -1, 1},
      {4, 2, 2, 2, 2, -2, 2},
      {4, 4, 2, 2, 2, -2, 2},  // a tie changes nothing
  };
  for (const Case& c : cases) {
    s->mGraffitiTags = c.tags0;
    o->mGraffitiTags = c.tags1;
    s->mPanel.mShownScore = 5000;  // the panel's points do not count
    o->mPanel.mShownScore = 9000;
    RunOverState = 0;
    Main_UpdateScoreCounters();
    EXPECT_EQ(ResultWins[0], c.wins0);
    EXPECT_EQ(ResultLosses[1], c.losses1);
    EXPECT_EQ(ResultStreak[0], c.streak0);
    EXPECT_EQ(ResultStreak[1], c.streak1);
    EXPECT_EQ(ResultBest[1], c.best1);
  }
  // Then player 1 wins: its streak restarts at 1.
  s->mGraffitiTags = 0;
  o->mGraffitiTags = 9;
  RunOverState = 0;
  Main_UpdateScoreCounters();
  EXPECT_EQ(ResultStreak[1], 1);
  EXPECT_EQ(ResultStreak[0], -1);
  EXPECT_EQ(ResultBest[1], 9);
  EXPECT_EQ(ResultBest[0], 4);
  // A one-skater mode moves no counter.
  GameMode = GAMEMODE_SINGLE;
  RunOverState = 0;
  Main_UpdateScoreCounters();
  EXPECT_EQ(ResultWins[1], 1);
  EXPECT_EQ(ResultWins[0], 2);
}

TEST_F(RunDownTest, ATagGameIsLostByTheSkaterWhoIsItAtTheEnd) {
  CVesk* o = MakeSkater(100, 0);
  GameMode = GAMEMODE_TAG;
  struct Case {
    bool secondIsIt;
    int32_t wins0, wins1, losses0, losses1, streak0, streak1;
  };
  const Case cases[] = {
      {true, 1, 0, 0, 1, 1, -1},
      {true, 2, 0, 0, 2, 2, -2},
      {false, 2, 1, 1, 2, -1, 1},
  };
  for (const Case& c : cases) {
    Tag.mIt = c.secondIsIt ? o : s;
    Tag.mOther = c.secondIsIt ? s : o;
    // Both share the it-skater's clock, as the tag game keeps them.
    s->mTimeLimitEnd = o->mTimeLimitEnd = 1000;
    s->mPanel.mShownScore = 700;
    o->mPanel.mShownScore = 300;
    RunOverState = 0;
    Main_UpdateScoreCounters();
    EXPECT_EQ(ResultWins[0], c.wins0);
    EXPECT_EQ(ResultWins[1], c.wins1);
    EXPECT_EQ(ResultLosses[0], c.losses0);
    EXPECT_EQ(ResultLosses[1], c.losses1);
    EXPECT_EQ(ResultStreak[0], c.streak0);
    EXPECT_EQ(ResultStreak[1], c.streak1);
    // The score panels crown the same skater.
    EXPECT_EQ(Tag_Winner(), c.secondIsIt ? s : o);
  }
  EXPECT_EQ(ResultBest[0], 700);
  EXPECT_EQ(ResultBest[1], 300);
  Tag = TagState{};
}

}  // namespace
}  // namespace sktest
