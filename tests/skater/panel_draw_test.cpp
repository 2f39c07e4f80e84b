// The in-level display's game logic: the landed total counted into the
// score behind the flash, the time texts and warning beeps, the multiplier
// text, the graffiti game's dropped totals and the top of the score.
#include <gtest/gtest.h>

#include <string>

#include "game/skater/career.h"
#include "game/skater/panel.h"
#include "game/skater/tag.h"
#include "tests/skater/trick_fixture.h"

namespace {

using sktest::TrickTest;

class PanelDrawTest : public TrickTest {
 protected:
  void SetUp() override {
    TrickTest::SetUp();
    Mech_ClearHistory();
    s_ = MakeSkater();
    p_ = &s_->mPanel;
    keptDisplay_ = Career.mScoreDisplay;
    Career.mScoreDisplay = 1;
    TimeBeepThreshold = 0;
  }
  void TearDown() override {
    Career.mScoreDisplay = keptDisplay_;
    GameMode = GAMEMODE_SINGLE;
    TrickTest::TearDown();
  }
  CVesk* s_ = nullptr;
  Panel* p_ = nullptr;
  int32_t keptDisplay_ = 0;
};

TEST_F(PanelDrawTest, ALandedTotalOf1030CountsInOver39FramesAfterTheFlash) {
  p_->mShownScore = 0;
  p_->mLandedTotal = 1030;
  p_->mFlashTime = 40;
  std::vector<uint32_t> steps;
  int32_t framesBeforeCounting = 0;
  for (int frame = 0; frame < 200 && p_->mLandedTotal != 0; ++frame) {
    const uint32_t before = p_->mLandedTotal;
    Panel_DrawAll();
    if (p_->mLandedTotal != before) steps.push_back(before - p_->mLandedTotal);
    else if (steps.empty()) ++framesBeforeCounting;
  }
  // 1030: one step of 100 (930 left), 37 of 25 (5 left), then the last 5.
  ASSERT_EQ(steps.size(), 39u);
  EXPECT_EQ(steps.front(), 100u);
  for (size_t i = 1; i < 38; ++i) EXPECT_EQ(steps[i], 25u) << i;
  EXPECT_EQ(steps.back(), 5u);
  EXPECT_EQ(p_->mShownScore, 1030);
  // The flash holds the total up first.
  EXPECT_GE(framesBeforeCounting, 39);
  EXPECT_EQ(p_->mFlashTime, 0);
}

TEST_F(PanelDrawTest, TheShownScoreStaysAtItsTopOncePastIt) {
  p_->mShownScore = 0x70000000 - 10;
  p_->mLandedTotal = 20;
  p_->mFlashTime = 0;
  Panel_DrawAll();
  EXPECT_EQ(p_->mShownScore, 0x70000000);
  EXPECT_EQ(p_->mLandedTotal, 0u);
}

TEST_F(PanelDrawTest, GraffitiDropsTheLandedTotal) {
  GameMode = GAMEMODE_GRAFFITI;
  p_->mShownScore = 300;
  p_->mLandedTotal = 500;
  p_->mFlashTime = 0;
  Panel_DrawAll();
  EXPECT_EQ(p_->mLandedTotal, 0u);
  EXPECT_EQ(p_->mShownScore, 300);
}

TEST_F(PanelDrawTest, TimeTexts) {
  struct Case {
    int32_t t;
    const char* text;
  } cases[] = {{3599, "0:59"}, {3600, "1:00"}, {-5, "0:00"}, {7200, "2:00"}, {660, "0:11"}, {59, "0:00"}};
  for (const Case& c : cases) {
    char text[16];
    Panel_FormatTime(c.t, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.t;
  }
}

TEST_F(PanelDrawTest, WarningBeepsComeCloserBelowTenSeconds) {
  auto at = [&](int32_t t) {
    s_->mTimeLimitEnd = FrameStepWhole + t;
    Panel_DrawTime(s_, 256, 48);
    return TimeBeepThreshold;
  };
  EXPECT_EQ(at(700), 600);
  EXPECT_EQ(at(600), 600);
  // Below 600 the first beep, the next below 540, then 486.
  EXPECT_EQ(at(599), 540);
  EXPECT_EQ(at(560), 540);
  EXPECT_EQ(at(539), 486);
  EXPECT_EQ(at(486), 486);
  EXPECT_EQ(at(485), 438);
  // The time running out sets the threshold back.
  EXPECT_EQ(at(0), 600);
  // Only the first player's skater beeps.
  s_->mPlayerIndex = 1;
  EXPECT_EQ(at(500), 600);
}

TEST_F(PanelDrawTest, InTagTheSkaterWhoIsItBeeps) {
  // Whoever's player index: the tag game's clock is the it-skater's.
  GameMode = GAMEMODE_TAG;
  CVesk* it = MakeSkater();
  it->mPlayerIndex = 1;
  s_->mPlayerIndex = 0;
  Tag.mIt = it;
  Tag.mOther = s_;
  TimeBeepThreshold = 600;
  for (CVesk* k : {s_, it}) k->mTimeLimitEnd = FrameStepWhole + 500;
  Panel_DrawTime(s_, 220, 48);
  EXPECT_EQ(TimeBeepThreshold, 600);  // the runner is silent
  Panel_DrawTime(it, 220, 48);
  EXPECT_EQ(TimeBeepThreshold, 540);
  Tag = TagState{};
}

TEST_F(PanelDrawTest, MultiplierTexts) {
  struct Case {
    int32_t tricks;
    const char* text;
  } cases[] = {{15, " x14.5"}, {2, " x2"}, {3, " x3"}, {1, ""}, {0, ""}};
  for (const Case& c : cases) {
    char text[16];
    Panel_FormatMultiplier(Panel_ComboMultiplier(c.tricks), text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.tricks;
  }
}

}  // namespace
