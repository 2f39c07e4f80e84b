// HUD text effects: falling letters, the trick line's seven states, the
// interpolation, the pause rule, binding, the blood sprite and the draw area.
#include "game/engine/utils.h"
#include "game/skater/texteffect.h"
#include "tests/hud/hud_fixture.h"

namespace {

// Runs the falling-letters and trick-line effects without a level, on a 40-glyph font whose scale
// shows what an effect did to it. Tests that play an effect frame by frame keep one order: free
// the font, BindFont to set its scale from the effect's clock, read the result, then Update to
// move the clock on. Reading after Update would pair a size with the wrong frame.
class TextEffectTest : public HudTest {
 protected:
  // Owned by the font slots: HudTest::TearDown unloads it by name, so tests must not delete it.
  Font* font = nullptr;
  void SetUp() override {
    HudTest::SetUp();
    font = AddFont(TestFont(40), "fx.fnt");
    ASSERT_NE(font, nullptr);
    // With baseline justification a glyph's top is the print y minus its ascent, which the
    // position checks below count on.
    font->mVJustify = FONT_VJUSTIFY_BASELINE;
    // A fixed seed makes the random delays, jitters and fall modes that Start draws repeat from
    // run to run.
    Utils_SeedRand(UTILS_LEVEL_SEED);
  }
  // A falling effect with every letter's delay set.
  static void SetDelays(FallingTextEffect& e, int16_t delay) {
    for (FallingLetter& l : e.mLetters) l.delay = delay;
  }
};

// The result is a + (b - a) * t / n, with the division cut towards zero. From 3008 to 0 at 3 of 10
// the step is -902.4, taken as -902, giving 2106; rounding down would give 2105.
TEST_F(TextEffectTest, LerpSteps) {
  struct Case {
    int32_t a, b, t, n, want;
  } cases[] = {{960, 4096, 0, 5, 960},   {960, 4096, 1, 5, 1587}, {960, 4096, 5, 5, 4096},
               {3008, 0, 3, 10, 2106},   {128, 50, 7, 10, 74},    {0, -100, 1, 3, -33}};
  for (const Case& c : cases) EXPECT_EQ(TextEffects_Lerp(c.a, c.b, c.t, c.n), c.want) << c.a << " " << c.t;
  // Must come before the call with t = 11 of 10, which logs this very message.
  EXPECT_FALSE(Saw("Scale out of range"));
  TextEffects_Lerp(0, 10, 11, 10);
  EXPECT_TRUE(Saw("Scale out of range"));
  // No frames to spread over: no division, the end value.
  EXPECT_EQ(TextEffects_Lerp(5, 9, 0, 0), 9);
}

TEST_F(TextEffectTest, FallingLettersByMode) {
  FallingTextEffect e;
  e.Start();
  EXPECT_EQ(e.mEnabled, 1);
  EXPECT_EQ(e.mFallLimit, 270);
  for (const FallingLetter& l : e.mLetters) {
    EXPECT_GE(l.delay, 15);
    EXPECT_LT(l.delay, 45);
    EXPECT_GE(l.xJitter, 0);
    EXPECT_LT(l.xJitter, 48);
    EXPECT_EQ(l.unused, 0);
  }
  struct Case {
    int32_t mode;
    int16_t delay;
    int32_t fromY, wantY;
    int32_t counted;  // still falling after the query
  } cases[] = {
      {0, -3, 0, 9 * 4096, 1},          // d x d units
      {1, -3, 0, 6 * 4096, 1},          // 2 x -d units
      {0, 5, -100, -100, 1},            // waiting letters stay and count
      {1, -200, 0, 270 * 4096, 0},      // stopped at the fall limit
      {0, -20, 0, 270 * 4096, 0},       // 400 units reach the limit too
      {0, -3, 265 * 4096, 270 * 4096, 0},
  };
  for (const Case& c : cases) {
    e.mFallMode = c.mode;
    // GetOffset moves on to the next letter at each call, so all letters get the same delay and it
    // doesn't matter which one a case lands on.
    SetDelays(e, c.delay);
    // CheckFinished clears mEnabled once nothing is falling, and GetOffset refuses a disabled
    // effect, so both fields are set up again for each case.
    e.mEnabled = 1;
    e.mStillFalling = 0;
    int32_t x = 1234, y = c.fromY;
    e.GetOffset(&x, &y);
    // The limit applies to the final y, not to the distance fallen: 265 + 9 units would be 274 and
    // is held at 270.
    EXPECT_EQ(y, c.wantY) << c.mode << " " << c.delay;
    EXPECT_EQ(x, 1234);
    EXPECT_EQ(e.mStillFalling, c.counted) << c.mode << " " << c.delay;
    EXPECT_EQ(e.CheckFinished(), c.counted ? 0 : 1) << c.mode << " " << c.delay;
    EXPECT_EQ(e.mEnabled, c.counted);
  }
  uint8_t r = 1, g = 2, b = 3;
  e.mEnabled = 1;
  e.GetColour(&r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 50, 50}));
}

TEST_F(TextEffectTest, LongTextsReuseTheLetterTimers) {
  FallingTextEffect e;
  e.Start();
  e.mFallMode = 0;
  for (int i = 0; i < FALLING_LETTERS; ++i) e.mLetters[i].delay = static_cast<int16_t>(-(i % 4) - 1);
  // A scale of 0 beforehand proves that the 4096 seen after BindFont came from the effect's
  // option.
  font->mScale = 0;
  FallingTextEffect_SetOption(&e, 4096);
  e.BindFont(font);
  EXPECT_EQ(font->GetTextEffect(), &e);
  EXPECT_EQ(font->mScale, 4096);
  // 40 letters: letter 33 falls with letter 1's timer (delay -2: 4 units).
  const std::string text(40, 'A');
  font->Print(0, 100, text.c_str(), 0);
  const std::vector<Quad> q = FrontQuads();
  ASSERT_EQ(q.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    // Timers repeat after 32 letters and their delays run -1 to -4, so the drops repeat as 1, 4, 9
    // and 16 units.
    const int32_t d = (i % 32) % 4 + 1;
    EXPECT_EQ(q[i].y, 100 - 8 + d * d) << i;
    // Glyph 0 is 8 wide and 4 of spacing follow it at full scale.
    EXPECT_EQ(q[i].x, 12 * i) << i;
    EXPECT_EQ(q[i].r, 255);
    EXPECT_EQ(q[i].g, 50);
  }
  // The cursor counts on past the 32 timers; the wrap is applied when a timer is looked up.
  EXPECT_EQ(e.mLetterCursor, 40);
  EXPECT_EQ(e.mStillFalling, 40);
  e.UnbindFont(font);
  EXPECT_EQ(font->GetTextEffect(), nullptr);
}

TEST_F(TextEffectTest, FallingClockRunsAndTheModeIsRandom) {
  FallingTextEffect e;
  e.Start();
  const int16_t before = e.mLetters[7].delay;
  for (int i = 0; i < 3; ++i) e.Update();
  EXPECT_EQ(e.mLetters[7].delay, before - 3);
  EXPECT_EQ(e.mFrames, 3);
  FallingTextEffect_SetMode(&e, 1);
  EXPECT_EQ(e.mFallMode, 1);
  int modes[2] = {0, 0};
  for (int i = 0; i < 40; ++i) {
    // Start draws the mode afresh, overwriting the one set above. Tests that need a given mode
    // therefore set it after Start.
    e.Start();
    ++modes[e.mFallMode];
  }
  EXPECT_GT(modes[0], 0);
  EXPECT_GT(modes[1], 0);
}

TEST_F(TextEffectTest, TrickLinePopsSettlesHoldsAndShrinks) {
  TrickTextEffect e;
  e.Start();
  std::vector<int32_t> sizes;
  std::vector<int32_t> states;
  for (int frame = 0; frame < 60; ++frame) {
    // BindFont turns down a font held by another effect, so the frame begins with an unbound one.
    font->SetTextEffect(nullptr);
    e.BindFont(font);
    sizes.push_back(font->mScale);
    states.push_back(e.mState);
    e.Update();
  }
  // One player: pop from 960 to 4096 in five steps of (4096 - 960) x t / 5.
  EXPECT_EQ((std::vector<int32_t>(sizes.begin(), sizes.begin() + 6)),
            (std::vector<int32_t>{960, 1587, 2214, 2841, 3468, 4096}));
  // Settle to 3008 (4096 - 1088 x t / 5), then hold.
  EXPECT_EQ(sizes[6], 4096 - 1088 / 5);
  // Frame 5 ends the pop and is also step 0 of the settling, so five more steps end it at frame
  // 10. The hold then lasts 30 frames, and frame 40 is step 0 of the shrink.
  EXPECT_EQ(sizes[10], 3008);
  for (int f = 11; f <= 40; ++f) EXPECT_EQ(sizes[f], 3008) << f;
  // Shrink away over ten frames: frame 41 is t = 1.
  EXPECT_EQ(sizes[41], 3008 - 3008 / 10);
  EXPECT_EQ(sizes[50], 0);
  EXPECT_EQ(states[50], TRICKTEXT_GONE);
  EXPECT_EQ(sizes[59], 0);
  EXPECT_EQ(e.mSize, 0);
  EXPECT_EQ(e.CheckFinished(), 0);  // gone but still enabled
  EXPECT_EQ(e.mEnabled, 1);
  // The colour is left alone outside the red states.
  uint8_t r = 1, g = 2, b = 3;
  e.GetColour(&r, &g, &b);
  EXPECT_EQ(r, 1);
}

TEST_F(TextEffectTest, TrickSizesByPlayersAndMode) {
  struct Case {
    int32_t players, mode, popTo, hold;
  } cases[] = {{1, GAMEMODE_SINGLE, 4096, 3008}, {2, GAMEMODE_TRICK, 2368, 2368}, {2, GAMEMODE_HORSE, 3008, 3008}};
  for (const Case& c : cases) {
    // Both globals are left changed at the end; HudTest::SetUp resets them for the next test.
    PlayerCount = c.players;
    GameMode = c.mode;
    TrickTextEffect e;
    e.Start();
    int32_t popped = 0, held = 0;
    for (int frame = 0; frame < 20; ++frame) {
      font->SetTextEffect(nullptr);
      e.BindFont(font);
      if (frame == 5) popped = font->mScale;
      // Frame 15 is well inside the hold, which starts at frame 10. With two players the pop
      // already ends at the hold size, so settling changes nothing.
      if (frame == 15) held = font->mScale;
      e.Update();
    }
    EXPECT_EQ(popped, c.popTo) << c.players << " " << c.mode;
    EXPECT_EQ(held, c.hold) << c.players << " " << c.mode;
  }
}

TEST_F(TextEffectTest, BailTurnsTheTrickLineRedAndItStays) {
  TrickTextEffect e;
  e.Start();
  for (int frame = 0; frame < 3; ++frame) {
    font->SetTextEffect(nullptr);
    e.BindFont(font);
    e.Update();
  }
  // mSize is the size last bound, at t = 2: 960 + 3136 * 2 / 5 = 2214. The third Update moved the
  // timer but not the size.
  const int32_t from = e.mSize;
  EXPECT_EQ(from, 2214);
  e.Restart();
  EXPECT_EQ(e.mState, TRICKTEXT_RESTART);
  // Growing back starts from the size on screen, so a bail in mid-pop causes no jump.
  EXPECT_EQ(e.mShrinkFrom, from);
  std::vector<int32_t> sizes, reds;
  for (int frame = 0; frame < 14; ++frame) {
    font->SetTextEffect(nullptr);
    e.BindFont(font);
    uint8_t r = 128, g = 128, b = 128;
    e.GetColour(&r, &g, &b);
    sizes.push_back(font->mScale);
    reds.push_back(r << 16 | g << 8 | b);
    e.Update();
  }
  EXPECT_EQ(sizes[0], 2214);
  // Halfway: 2214 + 794 * 5 / 10 = 2611.
  EXPECT_EQ(sizes[5], 2214 + (3008 - 2214) * 5 / 10);
  EXPECT_EQ(sizes[10], 3008);
  EXPECT_EQ(e.mState, TRICKTEXT_RED);
  EXPECT_EQ(sizes[13], 3008);
  // 128 -> 255 in red, 128 -> 50 in green and blue over ten frames.
  EXPECT_EQ(reds[0], 128 << 16 | 128 << 8 | 128);
  EXPECT_EQ(reds[5], (128 + 127 * 5 / 10) << 16 | (128 - 78 * 5 / 10) << 8 | (128 - 78 * 5 / 10));
  // Frame 10 left state 5 at t = 10; state 6 keeps the end colour.
  EXPECT_EQ(reds[10], 255 << 16 | 50 << 8 | 50);
  EXPECT_EQ(reds[13], 255 << 16 | 50 << 8 | 50);
  // Unlike the gone state, which stays enabled, the red end state finishes the effect and disables
  // it. The panel waits for this before it starts the falling letters.
  EXPECT_EQ(e.CheckFinished(), 1);
  EXPECT_EQ(e.mEnabled, 0);
}

TEST_F(TextEffectTest, PausingFreezesBothClocks) {
  struct Pause {
    uint32_t game, replay;
  } pauses[] = {{1, 0}, {0, 1}};
  for (const Pause& p : pauses) {
    FallingTextEffect falling;
    TrickTextEffect trick;
    falling.Start();
    trick.Start();
    const int16_t delay = falling.mLetters[0].delay;
    GamePaused = p.game;
    ReplayPaused = p.replay;
    for (int i = 0; i < 5; ++i) {
      falling.Update();
      trick.Update();
    }
    EXPECT_EQ(falling.mLetters[0].delay, delay);
    EXPECT_EQ(falling.mFrames, 0);
    EXPECT_EQ(trick.mTimer, 0);
    // An effect that does not pause with the game runs on.
    trick.mPausesWithGame = 0;
    trick.Update();
    EXPECT_EQ(trick.mTimer, 1);
    // Either flag alone stops the clocks, so both are cleared before checking that the falling
    // effect resumes from 0.
    GamePaused = ReplayPaused = 0;
    falling.Update();
    EXPECT_EQ(falling.mFrames, 1);
  }
}

TEST_F(TextEffectTest, BindingChecks) {
  TrickTextEffect a;
  FallingTextEffect b;
  // Nothing while disabled.
  a.BindFont(font);
  EXPECT_EQ(font->GetTextEffect(), nullptr);
  EXPECT_EQ(a.CheckFinished(), 1);
  a.Start();
  b.Start();
  a.BindFont(nullptr);
  EXPECT_TRUE(Saw("No font to bind"));
  a.BindFont(font);
  EXPECT_EQ(font->GetTextEffect(), &a);
  b.BindFont(font);
  EXPECT_TRUE(Saw("Font has already been bound to another text effect"));
  EXPECT_EQ(font->GetTextEffect(), &a);
  // Only the effect that holds the font may release it; b's attempt is logged and a stays bound.
  b.UnbindFont(font);
  EXPECT_TRUE(Saw("Text effect not allowed to unbind"));
  EXPECT_EQ(font->GetTextEffect(), &a);
  a.UnbindFont(font);
  EXPECT_EQ(font->GetTextEffect(), nullptr);

  int32_t x = 0;
  // b is still enabled here, so the missing y pointer is what gets reported, not the disabled
  // state.
  b.GetOffset(&x, nullptr);
  EXPECT_TRUE(Saw("No pointer to return variable"));
  b.Disable();
  b.GetOffset(&x, &x);
  EXPECT_TRUE(Saw("Text effect not enabled"));

  TrickTextEffect never;
  // Enabling by hand skips Start, which leaves the state at its null value, and BindFont reports
  // that.
  never.mEnabled = 1;
  never.BindFont(font);
  EXPECT_TRUE(Saw("Should not be null trick state"));
  never.UnbindFont(font);
  EXPECT_EQ(font->GetTextEffect(), nullptr);
}

TEST_F(TextEffectTest, BloodSpriteAndItsTint) {
  BmpImage blood = Picture(32, 32);
  WriteBmp("q7blood.bmp", blood);
  TextEffects_FreeBloodSprite();
  EXPECT_TRUE(Saw("Sprite does not exist"));
  TextEffects_LoadBloodSprite();
  ASSERT_NE(BloodSprite, nullptr);
  EXPECT_EQ(BloodSprite->mWidth, 32);
  EXPECT_EQ(BloodSprite->mHeight, 32);
  EXPECT_EQ(BloodSprite->mSemiMode, 1);
  RotateSprite* first = BloodSprite;
  TextEffects_LoadBloodSprite();
  EXPECT_TRUE(Saw("Sprite should be empty"));
  // A second load keeps the existing sprite, so the first pointer stays valid.
  EXPECT_EQ(BloodSprite, first);

  FallingTextEffect e;
  e.Start();
  // Start picked a random mode; the tint is updated in mode 1.
  e.mFallMode = 1;
  struct Case {
    // Grey is 96 up to frame 50, then 246 - 3 * frames, held at 0: frame 60 gives 66, frame 82
    // gives 0, and frame 200 would give -354.
    int32_t frames, grey;
  } cases[] = {{0, 96}, {50, 96}, {51, 246 - 153}, {60, 66}, {82, 0}, {200, 0}};
  for (const Case& c : cases) {
    e.mFrames = c.frames;
    // Cleared for each case to show that the update itself turns both flags on.
    BloodSprite->mSemiTrans = BloodSprite->mModulate = 0;
    FallingTextEffect_UpdateBlood(&e);
    EXPECT_EQ(BloodSprite->mRed, c.grey) << c.frames;
    EXPECT_EQ(BloodSprite->mGreen, c.grey) << c.frames;
    EXPECT_EQ(BloodSprite->mBlue, c.grey) << c.frames;
    EXPECT_EQ(BloodSprite->mSemiTrans, 1);
    EXPECT_EQ(BloodSprite->mModulate, 1);
  }
  // Quadratic falls leave the sprite alone.
  e.mFallMode = 0;
  // 7 is a value the fade can't produce, as its greys are multiples of 3, so any write would show.
  BloodSprite->mRed = 7;
  FallingTextEffect_UpdateBlood(&e);
  EXPECT_EQ(BloodSprite->mRed, 7);

  TextEffects_FreeBloodSprite();
  EXPECT_EQ(BloodSprite, nullptr);
  // Back to the mode that uses the sprite, so that the call runs into the null pointer.
  e.mFallMode = 1;
  FallingTextEffect_UpdateBlood(&e);
  EXPECT_TRUE(Saw("No blood sprite"));
}

TEST_F(TextEffectTest, BackdropSetsTheWholeScreenAsDrawArea) {
  TrickTextEffect e;
  // Counted relative to what the frame already holds, so that just the packets added by these
  // calls matter.
  const size_t before = Packets(0).size();
  TextEffects_DrawModeBackdrop(&e, 0);
  TextEffects_DrawModeBackdrop(&e, 1);
  // The mode backdrop adds no packet for either argument.
  EXPECT_EQ(Packets(0).size(), before);
  TextEffects_DrawBackdrop(&e);
  const std::vector<uint8_t*> after = Packets(0);
  ASSERT_EQ(after.size(), before + 1);
  // The draw-area packet covers 512 x 240 from the origin.
  const uint8_t* p = after.front();
  EXPECT_EQ(p[7], PRIM_DRAWAREA);
  EXPECT_EQ(S16(p, 8), 0);
  EXPECT_EQ(S16(p, 12), 512);
  EXPECT_EQ(S16(p, 14), 240);
}

}  // namespace
