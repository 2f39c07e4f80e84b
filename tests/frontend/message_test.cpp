// Message programs (interpolation, blinking, stacking, follow-ups), text
// boxes, the yes/no dialog and the lighting editor.
#include "game/engine/icon3d.h"
#include "game/engine/sfx.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

// Builds a step that keeps scale, colour and x constant by giving equal start and end values. Only
// the duration, the vertical path, the blink period and the follow-up differ between tests.
MessStep MakeStep(uint16_t frames, int16_t y0, int16_t y1, uint8_t blink, int8_t next) {
  return MessStep{frames, 0, 0, 256, 256, {128, 128, 128}, {128, 128, 128}, 0, 0, 256, y0, 256, y1, blink, 0, 0,
                  next, 0};
}

// Loads a message font on top of the frontend fixture. The font is encoded, written to a file and
// read back by Mess_SetFont, so the tests go through the file loader too.
class MessageTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    const std::vector<uint8_t> bytes = Fnt_Encode(TestFont(49));
    WriteRaw("mess.fnt", bytes);
    Mess_SetFont("mess.fnt", 4, 4, 0);
    // Stops a test here if the font failed to load, since every message is drawn with it.
    ASSERT_NE(MessFont.mGlyphs, nullptr);
  }
  void TearDown() override {
    Mess_FreeFont();
    FrontendTest::TearDown();
  }
  // The glyph tops drawn this frame, first drawn first.
  static std::vector<drawlist::Prim> DrawMessages() {
    NewFrame();
    Mess_Draw();
    return Glyphs();
  }
};

TEST_F(MessageTest, StepsInterpolateScaleColourAndPosition) {
  // The step programs in these tests are static because a message record points to its step
  // instead of copying it, as the loop test below shows.
  static const MessStep kGrow[] = {
      {4, 0, 1, 64, 256, {0, 40, 200}, {128, 80, 0}, 0, 0, 100, 20, 200, 60, 0, 0, 0, MESS_NEXT_STAY, 0}};
  // The last two arguments are added to the program's position: 100 + 10 and 20 + 5 give the first
  // frame's 110 and 25.
  Mess_Add("A", kGrow, 0, 10, 5);
  struct Frame {
    int32_t scale, r, g, b, x, y;
  };
  // start + t * (end - start) / 4, truncating, for t = 0..4.
  const Frame frames[] = {{64, 0, 40, 200, 110, 25},
                          {112, 32, 50, 150, 135, 35},
                          {160, 64, 60, 100, 160, 45},
                          {208, 96, 70, 50, 185, 55},
                          {256, 128, 80, 0, 210, 65}};
  for (const Frame& f : frames) {
    NewFrame();
    Mess_Draw();
    EXPECT_EQ(MessStepScale, f.scale);
    // Message scales have 8 fraction bits and font scales 12, hence the factor 16: 256 becomes
    // 4096.
    EXPECT_EQ(MessFont.mScale, f.scale * 16);
    EXPECT_EQ(MessFont.mHJustify, FONT_JUSTIFY_LEFT);
    const std::vector<drawlist::Prim> g = Glyphs();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].r, f.r);
    EXPECT_EQ(g[0].g, f.g);
    EXPECT_EQ(g[0].b, f.b);
    EXPECT_EQ(g[0].x, f.x);
    // The update comes after the draw, so the first frame drawn is t = 0 with the plain start
    // values.
    Mess_Update();
  }
  // Stays on its last frame.
  for (int i = 0; i < 10; ++i) Mess_Update();
  EXPECT_EQ(DrawMessages().size(), 1u);
}

TEST_F(MessageTest, BlinkPeriodFourShowsTheOddPeriods) {
  static const MessStep kBlink[] = {MakeStep(16, 120, 120, 4, MESS_NEXT_DELETE)};
  Mess_Add("A", kBlink, 0, 0, 0);
  std::string shown;
  for (int t = 0; t < 16; ++t) {
    shown += DrawMessages().empty() ? '.' : '#';
    Mess_Update();
  }
  // A frame is shown when t / 4 is odd: 0 to 3 hidden, 4 to 7 shown, and so on. The blink
  // therefore starts hidden.
  EXPECT_EQ(shown, "....####....####");
}

TEST_F(MessageTest, StackedMessagesLieThirtyTwoApartNewestLowest) {
  static const MessStep kStill[] = {MakeStep(50, 100, 100, 0, MESS_NEXT_STAY)};
  // Named arrays, so the very pointer given to Mess_Add can be passed to Mess_DeleteById later.
  static const char kFirst[] = "A", kSecond[] = "B", kThird[] = "C";
  Mess_Add(kFirst, kStill, 1, 0, 0);
  Mess_Add(kSecond, kStill, 1, 0, 0);
  Mess_Add(kThird, kStill, 1, 0, 0);
  NewFrame();
  Mess_Draw();
  // Drawn newest first; each glyph is centred on its line (vertical centre).
  EXPECT_TRUE(Saw("Mess_DrawString (256, 132) C"));
  EXPECT_TRUE(Saw("Mess_DrawString (256, 100) B"));
  EXPECT_TRUE(Saw("Mess_DrawString (256, 68) A"));
  // The stack is centred again after a deletion: three lines at 68, 100 and 132 become two at 84
  // and 116, still 32 apart around 100.
  Mess_DeleteById(kSecond);
  EXPECT_EQ(Mess_IsInList(nullptr), 0);
  NewFrame();
  Mess_Draw();
  EXPECT_TRUE(Saw("Mess_DrawString (256, 116) C"));
  EXPECT_TRUE(Saw("Mess_DrawString (256, 84) A"));
}

TEST_F(MessageTest, FollowUpsDeleteStayOrLoop) {
  static const MessStep kDelete[] = {MakeStep(2, 0, 0, 0, MESS_NEXT_DELETE)};
  static const MessStep kStay[] = {MakeStep(2, 0, 0, 0, MESS_NEXT_STAY)};
  // A plain number as follow-up is relative to the current step: 1 goes to the next one and -1
  // back to the one before, which makes the loop.
  static const MessStep kLoop[] = {MakeStep(2, 0, 10, 0, 1), MakeStep(3, 50, 60, 0, -1)};
  MessRecord* d = Mess_Add("A", kDelete, 0, 0, 0);
  MessRecord* s = Mess_Add("B", kStay, 0, 0, 0);
  MessRecord* l = Mess_Add("C", kLoop, 0, 0, 0);
  std::vector<const MessStep*> loopSteps;
  for (int i = 0; i < 10; ++i) {
    Mess_Update();
    loopSteps.push_back(l->step);
  }
  // The record is gone by now, so its pointer may be looked up in the list but not read.
  EXPECT_EQ(Mess_IsInList(d), 0);
  ASSERT_EQ(Mess_IsInList(s), 1);
  // A message that stays stops counting at its duration, however many updates follow.
  EXPECT_EQ(s->frame, 2);
  EXPECT_EQ(s->step, kStay);
  // Step 0 for frames 0..2, then step 1 for 0..3, back to step 0 and so on.
  const std::vector<const MessStep*> expected = {kLoop,     kLoop,     kLoop + 1, kLoop + 1, kLoop + 1,
                                                 kLoop + 1, kLoop,     kLoop,     kLoop,     kLoop + 1};
  EXPECT_EQ(loopSteps, expected);
  // The total counts all ten updates and does not restart when the step changes.
  EXPECT_EQ(l->total, 10);
}

TEST_F(MessageTest, ZeroDurationDrawsTheStartValues) {
  // Interpolation divides by the duration, so zero needs its own path: the start values are drawn
  // and the program is reported.
  static const MessStep kNothing[] = {
      {0, 0, 0, 100, 300, {1, 2, 3}, {9, 9, 9}, 0, 0, 40, 50, 400, 200, 0, 0, 0, MESS_NEXT_STAY, 0}};
  Mess_Add("A", kNothing, 0, 0, 0);
  NewFrame();
  Mess_Draw();
  EXPECT_TRUE(Saw("Zero duration in message program"));
  EXPECT_TRUE(Saw("Mess_DrawString (40, 50) A"));
  EXPECT_EQ(MessStepScale, 100);
  Mess_DeleteRecord(nullptr);
  EXPECT_TRUE(Saw("Tried to delete a NULL pMessage"));
}

TEST_F(MessageTest, GoalStyleGrowsHoldsBlinksAndFades) {
  MessRecord* r = Mess_Add("GAP", MESS_STYLE_GOAL, 1, 0, 0);
  int32_t frames = 0;
  int32_t firstScale = -1, hidden = 0;
  // The limit of 1000 ends the loop if the message never deletes itself; the check after the loop
  // tells the two endings apart.
  while (Mess_IsInList(r) && frames < 1000) {
    const bool drawn = !DrawMessages().empty();
    // Read after the draw, because drawing is what sets MessStepScale.
    if (frames == 0) firstScale = MessStepScale;
    if (!drawn) ++hidden;
    Mess_Update();
    ++frames;
  }
  EXPECT_LT(frames, 1000);
  EXPECT_LT(firstScale, 256);
  EXPECT_GT(hidden, 0);
  EXPECT_TRUE(Saw("Mess_DrawString (256, 120) GAP"));
}

// ---- Text boxes and the dialog --------------------------------------------------

TEST_F(MessageTest, TextBoxesWrapAtAmpersandsAndWidth) {
  TextBox two(font, "AB&CD", 256, 120);
  EXPECT_EQ(two.mLineCount, 2);
  EXPECT_STREQ(two.mLines[0], "AB");
  EXPECT_STREQ(two.mLines[1], "CD");
  // 40 "A"s are 40 x 12 = 480 wide: two of them do not share a line.
  const std::string w40(40, 'A'), w50(50, 'A'), w200(200, 'A');
  // The limit is 500, and two words of 480 with a space between them exceed it by far.
  TextBox wide(font, (w40 + " " + w40).c_str(), 256, 120);
  EXPECT_EQ(wide.mLineCount, 2);
  // A word wider than 500 stands alone, cut to the 128-character line.
  TextBox alone(font, ("A " + w200 + " B").c_str(), 256, 120);
  ASSERT_EQ(alone.mLineCount, 3);
  EXPECT_STREQ(alone.mLines[0], "A");
  EXPECT_EQ(std::string(alone.mLines[1]).size(), 127u);
  EXPECT_STREQ(alone.mLines[2], "B");
  // Past the eighth line the words are dropped.
  TextBox many(font, "A&B&C&D&E&F&G&H&I&J", 256, 120);
  EXPECT_TRUE(Saw("Too many lines of text"));
  EXPECT_EQ(many.mLineCount, 8);
  EXPECT_STREQ(many.mLines[7], "H");
  char word[8];
  // The space is swallowed, but an ampersand stays at the front of the rest, so the caller can
  // still see that a new line is due.
  EXPECT_STREQ(TextBox_NextWord("ONE TWO", word, sizeof word), "TWO");
  EXPECT_STREQ(word, "ONE");
  EXPECT_STREQ(TextBox_NextWord("ONE&TWO", word, sizeof word), "&TWO");
  // Lines 3/2 of the text's height apart, centred on y.
  NewFrame();
  two.Draw();
  const std::vector<drawlist::Prim> g = Glyphs();
  ASSERT_EQ(g.size(), 4u);
  const int32_t h = font->GetStringHeight("AB") * 3 / 2;
  // Glyphs are listed last-printed first, so g[0] is the "D" of the lower line and g[3] the "A" of
  // the upper one, and the difference is positive.
  EXPECT_EQ(g[0].y - g[3].y, h);
}

TEST_F(MessageTest, DialogAnswers) {
  struct Case {
    int32_t select;  // -1: as built ("no")
    int button;
    int32_t answer;
  };
  // Cross answers with the highlighted row, where 1 is "yes" and 0 is "no". Triangle answers "no"
  // whatever is highlighted.
  const Case cases[] = {
      {-1, PAD_CROSS, DIALOG_NO}, {1, PAD_CROSS, DIALOG_YES}, {1, PAD_TRIANGLE, DIALOG_NO}, {0, PAD_TRIANGLE, DIALOG_NO}};
  for (const Case& c : cases) {
    tDialogBox dialog(font, "Save Career?", 256, 80);
    EXPECT_EQ(dialog.mMenu->GetHighlightedId(), 0);
    if (c.select >= 0) dialog.SetSelection(c.select);
    EXPECT_EQ(dialog.HandleInput(MENU_DIR_NONE, 0), DIALOG_NO_ANSWER);
    PadRecords[1].buttons[c.button].pressed = 1;
    EXPECT_EQ(dialog.HandleInput(MENU_DIR_NONE, 0), DIALOG_NO_ANSWER);  // pad 1 is not asked
    EXPECT_EQ(dialog.HandleInput(MENU_DIR_NONE, -1), c.answer);
    // The call for pad 0 left this press alone; only the call that used it for an answer clears
    // it.
    EXPECT_EQ(PadRecords[1].buttons[c.button].pressed, 0);
  }
  tDialogBox dialog(font, "Save Career?", 256, 80);
  EXPECT_STREQ(dialog.mYes->GetText(), "yes");
  EXPECT_STREQ(dialog.mNo->GetText(), "no");
  dialog.HandleInput(MENU_DIR_UP, 0);
  EXPECT_EQ(dialog.mMenu->GetHighlightedId(), 1);
  dialog.Update();
  NewFrame();
  dialog.Draw();
  const std::vector<drawlist::Prim> all = drawlist::Record();
  // Question, "yes" and "no" in glyphs, and the translucent cover.
  EXPECT_EQ(drawlist::OfKind(all, drawlist::Kind::TexturedQuad).size(), 11u + 3u + 2u);
  bool cover = false;
  for (const drawlist::Prim& p : all)
    cover = cover || (p.kind == drawlist::Kind::FlatQuad && p.semiTrans && p.w == 512 && p.r == 32);
  EXPECT_TRUE(cover);
}

TEST_F(MessageTest, LightingValueStopsAtItsMaximum) {
  // The editor writes into the record it is given, so it gets a copy and the defaults stay as they
  // are.
  LightRecord light = DefaultLightRecord;
  auto* editor = new LightingScreenElement(0, 0, font, &light);
  editor->mMenu->HighlightId(3);  // "top r"
  // Starts 32 below the maximum, so two draws are enough to reach it.
  LightingValues[3] = 8160;
  PadRecords[1].buttons[PAD_RIGHT].held = 1;
  // Drawing also reads the pad: the held right button raises the highlighted value, which must
  // stop at 8192.
  editor->Draw(0, 0);
  editor->Draw(0, 0);
  EXPECT_EQ(LightingValues[3], 8192);
  // Written back as light 1's red, the colour matrix's column 1.
  EXPECT_EQ(light.colours[1], 8192);
  EXPECT_STREQ(editor->mItems[3]->mColumns[1].text, "8192");
  delete editor;
}

}  // namespace
