// The in-level display's drawing over a headless device: the time blinking
// through its last ten seconds, the big-drop warning one slot behind the
// other sprites, and the message lines going from the trick line's zoom to
// the falling letters when a combo is dropped, then to nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "game/engine/image.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/skater/physics.h"
#include "game/skater/roster.h"
#include "game/skater/texteffect.h"
#include "pc/D3dTimer.h"
#include "tests/hud/hud_fixture.h"

namespace {

class PanelEffects : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    keptDisplay_ = Career.mScoreDisplay;
    Career.mScoreDisplay = 1;
    PanelTimeFont = AddFont(TestFont(60), "time.fnt");
    PanelTrickFont = AddFont(TestFont(60), "q7tricks.fnt");
    PanelTimeFont->SetMapping(FONT_MAP_DIGITS);
    s_ = new CVesk();
    TimeBeepThreshold = 600;
  }
  void TearDown() override {
    delete s_;
    delete DropIconSprite;
    DropIconSprite = nullptr;
    PanelTimeFont = PanelTrickFont = nullptr;
    Career.mScoreDisplay = keptDisplay_;
    TickCounters.game.store(0);
    HudTest::TearDown();
  }
  // Glyphs drawn in the front slot by one call, on a fresh frame.
  template <class F>
  size_t Drawn(F draw) {
    NewFrame();
    draw();
    return FrontQuads().size();
  }
  CVesk* s_ = nullptr;
  int32_t keptDisplay_ = 0;
};

TEST_F(PanelEffects, TimeBlinksThroughItsLastTenSeconds) {
  struct Case {
    int32_t left;  // game-clock units (60 a second)
    uint32_t tick;
    size_t glyphs;  // "m:ss" is four glyphs
  } cases[] = {
      {11 * 60, 0, 4},  {11 * 60, 29, 4},      // 0:11: steady
      {10 * 60 + 59, 10, 0}, {10 * 60, 29, 0},  // 0:10 from tick 0 to 29 of each second: off
      {10 * 60, 30, 4}, {10 * 60, 59, 4},      // and on from 30 to 59
      {5 * 60, 60, 0},  {5 * 60, 95, 4},       // the same a minute of ticks later
      {60 * 60, 10, 4},                         // 1:00 never blinks
      {-5, 10, 0},      {-5, 40, 4},           // run out: 0:00 blinks on
  };
  for (const Case& c : cases) {
    TickCounters.game.store(c.tick);
    s_->mTimeLimitEnd = FrameStepWhole + c.left;
    EXPECT_EQ(Drawn([&] { Panel_DrawTime(s_, 256, 48); }), c.glyphs) << c.left << " at tick " << c.tick;
  }
}

TEST_F(PanelEffects, DropWarningDrawsOneSlotBehindTheOtherSprites) {
  WriteBmp("q7icon10.bmp", Picture(64, 64));
  DropIconSprite = new Sprite2("q7icon10.bmp", 0, 64, 64);
  auto warn = [&] {
    NewFrame();
    Panel_DrawDropWarning(s_, 200, 80);
    return std::make_pair(Packets(0).size(), Packets(1).size());
  };
  // In the air, not vert, with more drop than the skater's tolerance.
  s_->mPhysicsState = PHYS_AIR;
  s_->mVertFlag = 0;
  s_->mLandTolerance = 100;
  s_->mClimb = 0;
  s_->mDropHeight = 200 * 4096;
  const auto high = warn();
  EXPECT_EQ(high.first, 0u);
  EXPECT_GE(high.second, 1u);
  // The table start is back where it was: the next sprite goes to the front.
  DropIconSprite->Draw(0, 0, 0);
  EXPECT_GE(Packets(0).size(), 1u);
  // Within the tolerance, on the ground or on vert: nothing.
  s_->mDropHeight = 100 * 4096;
  EXPECT_EQ(warn(), std::make_pair(size_t(0), size_t(0)));
  s_->mDropHeight = 200 * 4096;
  s_->mVertFlag = 1;
  EXPECT_EQ(warn(), std::make_pair(size_t(0), size_t(0)));
  s_->mVertFlag = 0;
  // Low gravity (the moon cheat or its toggle) never warns.
  for (int32_t toggle : {0, 1}) {
    Career_SetCheat(CHEAT_MOON, 1 - toggle, 0);
    CheatLowGravity = toggle;
    EXPECT_EQ(warn(), std::make_pair(size_t(0), size_t(0))) << "toggle " << toggle;
  }
  Career_SetCheat(CHEAT_MOON, 0, 0);
  CheatLowGravity = 0;
  EXPECT_GE(warn().second, 1u);
  s_->mPhysicsState = PHYS_GROUND;
  EXPECT_EQ(warn(), std::make_pair(size_t(0), size_t(0)));
}

TEST_F(PanelEffects, ScoreDigitsAreSpacedTwoWithOnePlayerAndOneWithTwo) {
  // "11": the second digit starts the first's width (glyph 1, 4 wide) plus
  // the spacing after it.
  PanelScoreFont = AddFont(TestFont(60), "score.fnt");
  PanelScoreFont->SetMapping(FONT_MAP_DIGITS);
  s_->mPanel.mShownScore = 11;
  s_->mSpecialMeter = -1;
  struct Case {
    int32_t players, mode, spacing;
  };
  const Case cases[] = {{1, GAMEMODE_SINGLE, 2}, {2, GAMEMODE_GRAFFITI, 1}, {2, GAMEMODE_TAG, 1}};
  for (const Case& c : cases) {
    PlayerCount = c.players;
    GameMode = c.mode;
    s_->mGraffitiTags = 11;
    NewFrame();
    Panel_DrawScore(s_, 25, 45);
    const std::vector<Quad> q = FrontQuads();
    ASSERT_EQ(q.size(), 2u) << c.players << " players";
    EXPECT_EQ(q[1].x - q[0].x, 4 + c.spacing) << c.players << " players";
  }
  PlayerCount = 1;
  GameMode = GAMEMODE_SINGLE;
  PanelScoreFont = nullptr;
}

TEST_F(PanelEffects, ADroppedComboShrinksBackThenFallsThenEnds) {
  Panel& p = s_->mPanel;
  Panel_AddTrick(&p, "Kickflip", 500, PANEL_NO_SPIN, 0, 0);
  ASSERT_EQ(p.mCurrentEffect, static_cast<TextEffect*>(p.mTrickEffect));
  EXPECT_EQ(p.mTrickEffect->mState, 1);
  // The message lines are drawn with the zoom while the trick is up.
  EXPECT_GT(Drawn([&] { Panel_DrawTextEffect(&p, s_, 256, 205); }), 0u);
  // Dropped while the zoom runs: it shrinks back and turns red (state 5),
  // the falling letters wait.
  Panel_BailCombo(&p);
  EXPECT_EQ(p.mMessageNext, 1);
  EXPECT_EQ(p.mTrickEffect->mState, 5);
  // The trick line keeps the dropped value up while the lines change over.
  int frames = 0;
  while (p.mCurrentEffect == static_cast<TextEffect*>(p.mTrickEffect) && frames < 40) {
    p.mTrickEffect->Update();
    Drawn([&] { Panel_DrawTextEffect(&p, s_, 256, 205); });
    ++frames;
  }
  // Back to size in ten frames; reaching state 6 ends the zoom that frame.
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(p.mTrickEffect->mState, 6);
  ASSERT_EQ(p.mCurrentEffect, static_cast<TextEffect*>(p.mMessageEffect));
  EXPECT_EQ(p.mMessageNext, 0);
  EXPECT_EQ(p.mMessageEffect->mEnabled, 1);
  EXPECT_EQ(p.mMessageEffect->mScaleOption, PanelTrickFont->mScale);
  // The letters fall off the screen, and then the lines are gone.
  frames = 0;
  while (p.mCurrentEffect != nullptr && frames < 200) {
    p.mMessageEffect->Update();
    Drawn([&] { Panel_DrawTextEffect(&p, s_, 256, 205); });
    ++frames;
  }
  EXPECT_LT(frames, 200);
  EXPECT_EQ(p.mCurrentEffect, nullptr);
  EXPECT_EQ(Drawn([&] { Panel_DrawTextEffect(&p, s_, 256, 205); }), 0u);
}

TEST_F(PanelEffects, ALandedComboLeavesNoFallingLetters) {
  Panel& p = s_->mPanel;
  Panel_AddTrick(&p, "Kickflip", 500, PANEL_NO_SPIN, 0, 0);
  Panel_LandCombo(&p);
  EXPECT_EQ(p.mMessageNext, 0);
  for (int i = 0; i < 60; ++i) {
    p.mTrickEffect->Update();
    Drawn([&] { Panel_DrawTextEffect(&p, s_, 256, 205); });
  }
  // The zoom ran its course (state 7, size 0); the message effect never started.
  EXPECT_EQ(p.mTrickEffect->mState, 7);
  EXPECT_EQ(p.mMessageEffect->mEnabled, 0);
  EXPECT_EQ(p.mCurrentEffect, static_cast<TextEffect*>(p.mTrickEffect));
}

TEST_F(PanelEffects, ARandomMessageFallsAwayAndIsGone) {
  static const char* const kMessages[] = {"ABC", "BCA", nullptr};
  const int32_t level = LevelIndex >= 0 && LevelIndex < NUM_LEVELS ? LevelIndex : 0;
  LevelIndex = level;
  const char* const* kept = LevelTable[level].mMessages;
  LevelTable[level].mMessages = kMessages;
  Panel& p = s_->mPanel;
  Panel_PickRandomMessage(&p);
  ASSERT_GE(p.mRandomMessage, 1);
  ASSERT_LE(p.mRandomMessage, 2);
  EXPECT_EQ(p.mRandomMessageEffect->mEnabled, 1);
  EXPECT_EQ(p.mRandomMessageEffect->mFallMode, 0);
  // Three letters at the start; then they fall off and the message ends.
  EXPECT_EQ(Drawn([&] { Panel_DrawRandomMessage(s_, 256, 80); }), 3u);
  int frames = 1;
  while (p.mRandomMessage != 0 && frames < 200) {
    Drawn([&] { Panel_DrawRandomMessage(s_, 256, 80); });
    ++frames;
  }
  EXPECT_LT(frames, 200);
  EXPECT_EQ(p.mRandomMessage, 0);
  EXPECT_EQ(Drawn([&] { Panel_DrawRandomMessage(s_, 256, 80); }), 0u);
  // Paused, a message waits where it is.
  Panel_PickRandomMessage(&p);
  GamePaused = 1;
  EXPECT_EQ(Drawn([&] { Panel_DrawRandomMessage(s_, 256, 80); }), 0u);
  EXPECT_NE(p.mRandomMessage, 0);
  GamePaused = 0;
  LevelTable[level].mMessages = kept;
}


TEST_F(PanelEffects, TheTrickLineGivesEachSpinGroupItsDegreesOnItsOpener) {
  // A group runs up to and including its held entry; the opener carries the
  // whole group's spin, as the score counts it.
  struct E {
    const char* name;
    int32_t kind, spin;
  };
  struct Case {
    std::vector<E> stack;
    int32_t halfTurns;  // the top air trick's spin follows them
    const char* line;
  };
  const Case cases[] = {
      {{{"Indy", PANEL_AIR, 0}, {"Indy", PANEL_AIR, 1}, {"Indy", PANEL_AIR, 1}}, 1, "360 Indy + Indy + Indy"},
      {{{"Kickflip", PANEL_AIR, 1}, {"Indy", PANEL_AIR, 1}}, 1, "360 Kickflip + Indy"},
      {{{"Kickflip", PANEL_AIR, 1}, {"50-50", PANEL_HELD, 0}, {"Indy", PANEL_AIR, 0}}, 0,
       "180 Kickflip + 50-50 + Indy"},
      {{{"Kickflip", PANEL_AIR, 0}, {"50-50", PANEL_HELD, 0}, {"Indy", PANEL_AIR, 2}}, 2,
       "Kickflip + 50-50 + 360 Indy"},
      {{{"Kickflip", PANEL_AIR, 0}, {"Indy", PANEL_AIR, 0}}, 0, "Kickflip + Indy"},
  };
  Panel& p = s_->mPanel;
  s_->mPhysicsState = PHYS_AIR;
  s_->mPrevPhysicsState = PHYS_AIR;
  for (const Case& c : cases) {
    p.mStackCount = 0;
    for (const E& e : c.stack) p.mStack[p.mStackCount++] = PanelTrick{e.name, 100, e.spin, e.kind, 0, 1, 0, 0};
    s_->mHalfTurns = c.halfTurns;
    Panel_RefreshMessage(&p);
    EXPECT_STREQ(p.mLines[2], c.line);
    EXPECT_STREQ(p.mLines[1], "");
  }
  p.mStackCount = 0;
}

TEST_F(PanelEffects, MessageLinesBreakByTheTrickFontsWidths) {
  // Names of glyph-0 spaces and glyphs 8 to 10 wide plus 4 of spacing, at the
  // one-player trick scale 3008: a name fits the 480-unit line while its
  // width in the font does.
  Panel& p = s_->mPanel;
  s_->mPhysicsState = PHYS_GROUND;
  s_->mHalfTurns = 0;
  const char* name = "AAAAAAAAAA";  // ten glyphs of entry 'A'
  const int32_t one = PanelTrickFont->GetStringWidth(name);
  ASSERT_GT(one, 0);
  PanelTrickFont->mScale = 3008;
  const int32_t each = PanelTrickFont->GetStringWidth(name), plus = PanelTrickFont->GetStringWidth(" + ");
  // As many names as fit on line 2 at the font's widths.
  int32_t fit = 1;
  while ((fit + 1) * each + fit * plus <= 480) fit++;
  ASSERT_LT(fit, 10);
  for (int32_t n : {fit, fit + 1}) {
    p.mStackCount = 0;
    for (int32_t i = 0; i < n; i++) p.mStack[p.mStackCount++] = PanelTrick{name, 100, 0, PANEL_NO_SPIN, 0, 1, 0, 0};
    Panel_RefreshMessage(&p);
    EXPECT_EQ(p.mLines[1][0] == '\0', n == fit) << n << " names";
    EXPECT_LE(PanelTrickFont->GetStringWidth(p.mLines[2]), 480) << n << " names";
  }
  p.mStackCount = 0;
}

}  // namespace
