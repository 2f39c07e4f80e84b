// The text table and the content fonts; screen elements: glides, lists,
// texts, the money counter and the prompt table.
#include "game/frontend/menupc.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/psx_writer.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/spool.h"

namespace {

// ---- Text -------------------------------------------------------------------

TEST_F(FrontendTest, EveryContentFontLoadsAndPrints) {
  DemoContext ctx{root, root};
  ASSERT_TRUE(FrontendWriter_WriteDemo(ctx));
  std::vector<std::string> names = FrontendWriter_FullFonts;
  names.insert(names.end(), FrontendWriter_LowerFonts.begin(), FrontendWriter_LowerFonts.end());
  // The full fonts and the lower-case fonts go through one pass, because the checks differ only in
  // the glyph count and the mapping.
  for (const std::string& name : names) {
    Font* f = Font_Load(name.c_str());
    ASSERT_NE(f, nullptr) << name;
    // A full font has 49 glyphs, at indices 0 to 48. The two lower-case fonts have 75, which
    // leaves 26 further indices, 49 to 74. That agrees with the check below, where 'a' maps to 49.
    // The names are spelled out here, so a new lower-case font has to be added to this condition
    // as well.
    const bool lower = name == "q7bio.fnt" || name == "q7goal.fnt";
    EXPECT_EQ(f->mGlyphCount, lower ? 75u : 49u) << name;
    if (lower) f->SetMapping(FONT_MAP_LOWER);
    // The glyphs counted below have to be this font's own, so a new frame begins before each
    // print.
    NewFrame();
    // The string mixes capitals, lower case, digits and punctuation. Its 16 characters less two
    // spaces give the 14 glyphs expected. The full fonts print it without the lower-case mapping
    // and must still give a glyph for each small letter.
    f->Print(10, 100, "Hello, world 42?", 0);
    // Every character but the two spaces is a glyph.
    EXPECT_EQ(Glyphs().size(), 14u) << name;
    EXPECT_GT(f->GetStringWidth("Ab"), 0) << name;
    Font_Unload(name.c_str());
  }
  // The lower case of the biography font is not its capitals.
  Font* bio = Font_Load("q7bio.fnt");
  // This is an ASSERT because the next line dereferences the font; the check on the name in the
  // loop above stops the test for the same reason.
  ASSERT_NE(bio, nullptr);
  bio->SetMapping(FONT_MAP_LOWER);
  EXPECT_NE(bio->MapChar('a'), bio->MapChar('A'));
  EXPECT_EQ(bio->MapChar('a'), 49);
  Font_Unload("q7bio.fnt");
}

// The checklist prints every goal's text in the goal font with the lower-case
// mapping, and the in-level messages in full fonts: no character of a goal
// may fall to the blank glyph in either.
TEST_F(FrontendTest, EveryGoalTextHasItsGlyphs) {
  DemoContext ctx{root, root};
  ASSERT_TRUE(FrontendWriter_WriteDemo(ctx));
  Font* goal = Font_Load("q7goal.fnt");
  Font* full = Font_Load("q7font1.fnt");
  ASSERT_NE(goal, nullptr);
  ASSERT_NE(full, nullptr);
  goal->SetMapping(FONT_MAP_LOWER);
  for (const LevelTableRow& level : LevelTable)
    for (const GoalRecord& g : level.mGoals)
      for (const char* text : {g.mText, g.mChecklistText}) {
        // A goal may lack either of its two texts, and a null one is skipped.
        if (text == nullptr) continue;
        for (const char* c = text; *c; ++c) {
          // Plain char may be signed. The cast keeps a character above 127 from reaching MapChar
          // as a negative number.
          const auto ch = static_cast<uint8_t>(*c);
          // The test takes a result equal to mGlyphCount, one past the last real index, as the
          // blank glyph: 75 for the goal font and 49 for the full font. Spaces in the text are
          // checked too, so they must map to some other value.
          EXPECT_NE(goal->MapChar(ch), goal->mGlyphCount) << text << " at '" << *c << "'";
          EXPECT_NE(full->MapChar(ch), full->mGlyphCount) << text << " at '" << *c << "'";
        }
      }
  Font_Unload("q7goal.fnt");
  Font_Unload("q7font1.fnt");
}

// Code elsewhere picks texts by row number, so a row added or removed in the middle would shift
// all that follow. The samples run from row 1 to row 548, the last one, so such a shift shows up
// as mismatches from that point on.
TEST_F(FrontendTest, QuotedRowsStandVerbatim) {
  struct Row {
    int32_t row;
    const char* text;
  };
  // Rows whose texts are quoted where they are shown.
  const Row rows[] = {
      {1, "Winner!"}, {2, "Loser..."}, {4, "You've found every gap!"}, {8, "Awesome job!!!"},
      {10, "Cheat Menu now active, and..."}, {11, "cheat available"}, {18, "Bus plant"}, {19, "Train plant"},
      {24, "Warning: specials maxed.&Unassign a special if you&want to buy more tricks."},
      {26, "Pick button combo to modify"}, {37, "Perfect"}, {38, "Sloppy"}, {39, "Handicap"}, {43, "add %d"},
      {64, "%s&your %d unused point%s will be lost."}, {70, "Weight"}, {86, "Select"}, {87, "Accept"},
      {88, "Back"}, {89, "Change"}, {94, "yes"}, {95, "no"}, {99, "250 Bucks!!!"}, {100, "50 Bucks"},
      {101, "100 Bucks!"}, {102, "%s Level Goals"}, {107, "Done"}, {112, "DO THIS NOW?"}, {116, " "},
      {123, "demo mode"}, {128, "high"}, {131, "Streak"}, {135, "Player 1 Match"}, {142, "NO SCORE   SWITCH"},
      {153, "Enter horse word:"}, {163, "Save Career?"}, {192, "Best Combo - %d Trick - %d Points"},
      {194, "Car plant"}, {195, "Bull plant"}, {196, "blue steals!"}, {197, "red steals!"},
      {201, "%s high scores"}, {225, "Loading..."}, {262, "New career"}, {288, "Type"}, {299, "--EMPTY--"},
      {300, "2 player games"}, {343, "Empty"}, {348, "Spend $%d on %d point%s?"}, {415, "Loose"},
      {417, "Tight"}, {418, "Spend $%d on deck?"}, {427, "Can't Play Custom Park"}, {436, "Continue"},
      {439, "Please reinsert controller"}, {449, "really quit ?"}, {474, "S"}, {478, "E"},
      {479, "Can't Play ZRVN 1 Levels"}, {485, "RENDERING DRIVER "}, {492, "CONTROL SELECT"},
      {506, "RIGHT TURN/BALANCE"}, {540, "Press ENTER to continue"}, {542, "Render Quality"},
      {544, "This level cannot be"}, {546, "empty park"}, {547, "unsaved park"}, {548, "No Saved Parks"},
  };
  for (const Row& r : rows) EXPECT_STREQ(UiTextTable[r.row], r.text) << r.row;
  for (int32_t i = 0; i < UI_TEXT_ROWS; ++i) {
    // A null row must end the test here, since the next line reads its first character. Row 116 is
    // a single space and still passes, because only a leading terminator counts as empty.
    ASSERT_NE(UiTextTable[i], nullptr) << i;
    EXPECT_NE(UiTextTable[i][0], '\0') << i;
  }
}

TEST_F(FrontendTest, RowsOutsideTheTableReadEmptyWithAReport) {
  // The first two values lie just outside each end of the table, whose valid rows are 0 to 548.
  // The result must be an empty string and not null, so that it can be used as text without a
  // check.
  for (int32_t row : {-1, 549, 100000}) {
    EXPECT_STREQ(UiTextTable[row], "") << row;
    EXPECT_TRUE(Saw("Bad UI text row"));
  }
}

TEST_F(FrontendTest, BiographiesAndLevelMessagesAreNullClosedListsInTheTail) {
  // The first biography begins right after the last row.
  EXPECT_EQ(SkaterRoster[0].mBio, &UiTextLines[UI_TEXT_ROWS]);
  // UiTextLines is one flat array of pointers: the table's rows first, then the null-closed lists.
  // A roster row's mBio points straight into that tail, so the lists must stay behind the rows and
  // keep their closing nulls.
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; ++r) {
    const char* const* bio = SkaterRoster[r].mBio;
    ASSERT_NE(bio, nullptr) << r;
    ASSERT_GE(bio, &UiTextLines[UI_TEXT_ROWS]) << r;
    int32_t lines = 0;
    while (bio[lines]) {
      // The limit catches a list that has lost its closing null and runs on through the lists
      // after it.
      ASSERT_LT(&bio[lines], &UiTextLines[UI_TEXT_LINES]) << r;
      ++lines;
    }
    EXPECT_GE(lines, 1) << r;
  }
  for (int32_t level = 0; level < NUM_LEVELS; ++level) {
    const char* const* m = LevelTable[level].mMessages;
    ASSERT_NE(m, nullptr) << level;
    // The level messages follow the biographies in the tail. The comparison is with the start of
    // the last roster row's biography, not with its end.
    EXPECT_GT(m, SkaterRoster[NUM_ROSTER_ROWS - 1].mBio) << level;
  }
  // The null in the array's last entry closes the last list, and it also stops a walk that missed
  // its own null before it can leave the array.
  EXPECT_EQ(UiTextLines[UI_TEXT_LINES - 1], nullptr);
}

// ---- Elements ---------------------------------------------------------------

struct Dot : ScreenElement {
  // The target comes first and the start second. A start of -1, -1 means that the element begins
  // at its target.
  Dot(int32_t tx, int32_t ty, int32_t sx, int32_t sy) : ScreenElement(tx, ty, sx, sy) {}
  void Draw(int32_t, int32_t) override {}
};

TEST_F(FrontendTest, GlidesQuarterThenHalfThenSnap) {
  struct Case {
    int32_t from, to;
    std::vector<int32_t> path;
  };
  // For the distance to 16 the steps are 16/4 = 4, 12/4 = 3, 9/4 = 2, then 1 while the distance is
  // 7 down to 4. At 3 and 2 the quarter is 0 and the half gives 1. At 1 both are 0, and the
  // element snaps to 16.
  const Case cases[] = {
      {0, 3, {1, 2, 3}},          // a quarter of 3 is 0: half; then 1; then a snap
      {0, -3, {-1, -2, -3}},      // arithmetic shifts move -1 at a time
      {0, 16, {4, 7, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases) {
    Dot d(c.to, 0, c.from, 0);
    for (int32_t x : c.path) {
      // The flag is checked before each step, so it may not be set early. It must be set by the
      // same Update that reaches the target.
      EXPECT_EQ(d.mArrived, 0) << c.to;
      d.Update();
      EXPECT_EQ(d.GetCurrentX(), x) << c.to;
    }
    EXPECT_EQ(d.mArrived, 1) << c.to;
  }
  Dot atOnce(40, 50, -1, -1);
  EXPECT_EQ(atOnce.GetCurrentX(), 40);
  EXPECT_EQ(atOnce.GetCurrentY(), 50);
  atOnce.Update();
  EXPECT_EQ(atOnce.mArrived, 1);
  // A delay holds the element back and keeps it from drawing.
  Dot held(10, 0, 0, 0);
  // The first two updates use up the delay and leave x at 0. The third is the first real step: a
  // quarter of 10, which is 2.
  held.mDelay = 2;
  held.Update();
  held.Update();
  EXPECT_EQ(held.GetCurrentX(), 0);
  held.Update();
  EXPECT_EQ(held.GetCurrentX(), 2);
}

TEST_F(FrontendTest, ListsOwnUpToThirtyTwoChildrenAndOffsetThem) {
  auto* list = new ScreenElementList(100, 50, -1, -1);
  TextScreenElement* first = nullptr;
  for (int32_t i = 0; i < 33; ++i) {
    auto* t = new TextScreenElement("A", font, i, 0, -1, -1);
    if (i == 0) first = t;
    list->Add(t);
    // A refused child does not pass to the list, so the caller must free it. The 32 accepted ones
    // belong to the list and go when it is deleted; freeing one here would free it twice.
    if (i == 32) delete t;  // refused
  }
  EXPECT_EQ(list->mChildCount, 32);
  EXPECT_TRUE(Saw("Too many screen elements in list!"));
  // A null child is reported and not stored, which keeps null pointers out of the children that
  // are drawn.
  list->Add(nullptr);
  EXPECT_TRUE(Saw("No screen element to add"));
  NewFrame();
  list->Draw(5, 7);
  const std::vector<drawlist::Prim> glyphs = Glyphs();
  // Each child has one letter, so there is one glyph for each. Child i stands at x = 100 + 5 + i,
  // from 105 to 136. The first child is found at the back of the record, not at the front.
  ASSERT_EQ(glyphs.size(), 32u);
  // The first child "A" at (100 + 5 + 0, 50 + 7), glyph top at y - ascent.
  EXPECT_EQ(glyphs.back().x, 105);
  EXPECT_EQ(glyphs.back().y, 57);  // top-justified
  // Hiding the list is enough to hide its children; their own flags are left alone.
  list->mHidden = 1;
  NewFrame();
  list->Draw(0, 0);
  EXPECT_TRUE(Glyphs().empty());
  EXPECT_NE(first, nullptr);
  delete list;
}

TEST_F(FrontendTest, TextElementsSkipEmptyTextsAndMissingFonts) {
  TextScreenElement empty("", font, 10, 10, -1, -1);
  EXPECT_EQ(empty.GetWidth(), 0);
  NewFrame();
  empty.Draw(0, 0);
  EXPECT_TRUE(Glyphs().empty());
  // The missing font is reported by the constructor, before anything is drawn. Draw must then cope
  // with the null font by drawing nothing.
  TextScreenElement noFont("AB", nullptr, 10, 10, -1, -1);
  EXPECT_TRUE(Saw("No font"));
  noFont.Draw(0, 0);
  EXPECT_TRUE(Glyphs().empty());
  TextScreenElement t("AB", font, 10, 10, -1, -1);
  t.SetText("ABC");
  EXPECT_STREQ(t.GetText(), "ABC");
  // SetText has to measure the text again. A width kept from "AB" would be too small for "ABC".
  EXPECT_EQ(t.GetWidth(), font->GetStringWidth("ABC"));
  // The delay alone holds back drawing here, since Update is never called on this element.
  t.mDelay = 1;
  t.Draw(0, 0);
  EXPECT_TRUE(Glyphs().empty());
  t.mDelay = 0;
  // No new frame has begun since the empty text was drawn, so the three glyphs counted here are
  // the total of all the draws above.
  t.Draw(0, 0);
  EXPECT_EQ(Glyphs().size(), 3u);
}

TEST_F(FrontendTest, MoneyCounterRunsHalfTheWayAndCaps) {
  ScoreScreenElement score(1000, font, 0, 0);
  std::vector<int32_t> shown;
  for (int32_t i = 0; i < 12; ++i) {
    score.Update();
    shown.push_back(score.mShown);
  }
  // The counter starts at 0 and adds half the remaining distance, rounded down: 1000 gives 500,
  // then 250, 125, 62 (from 125), 31 (from 63) and so on. At 999 the half of 1 is 0, so the last
  // unit is reached by a snap. One more update leaves the value at rest.
  const std::vector<int32_t> expected = {500, 750, 875, 937, 968, 984, 992, 996, 998, 999, 1000, 1000};
  EXPECT_EQ(shown, expected);
  // The number is padded to six places after the sign, so the text is seven characters long
  // whatever the amount. A negative score fills the same width with dashes.
  EXPECT_STREQ(score.mTextElement->GetText(), "$  1000");
  score.SetScore(-5);
  score.Update();
  EXPECT_STREQ(score.mTextElement->GetText(), "$   ---");
  score.SetScore(5000000);
  // The cap is the largest number that fits the six places. It applies as the score is set, before
  // the counter moves.
  EXPECT_EQ(score.mTarget, 999999);
  // Halving a distance of about a million takes some twenty updates, so 40 are enough to reach the
  // target.
  for (int32_t i = 0; i < 40; ++i) score.Update();
  EXPECT_STREQ(score.mTextElement->GetText(), "$999999");
  // Drawn in fixed pitch, the font's own setting kept.
  NewFrame();
  score.Draw(0, 0);
  // Draw switches the shared font to fixed pitch and must put the old setting back, or other texts
  // in this font would change their spacing.
  EXPECT_EQ(font->mFixedPitch, 0u);
  EXPECT_EQ(Glyphs().size(), 7u);
}

TEST_F(FrontendTest, CareerWindowShowsMoneyAndTheBestMedalOfEachCompetition) {
  DemoContext ctx{root, root};
  ASSERT_TRUE(FrontendWriter_WriteDemo(ctx));
  SkaterProgress* progress = Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId());
  ASSERT_NE(progress, nullptr);
  // The progress record is shared career data, so the whole of it is copied here and written back
  // at the end.
  const SkaterProgress kept = *progress;
  progress->mTotalCash = 1200;
  progress->mCash = 300;
  std::vector<int32_t> competitions;
  for (int32_t level = 0; level < 13; ++level)
    if (LevelTable[level].mCompetition & 0xFF) competitions.push_back(level);
  // The first two competitions are used by index below, so a table with fewer must end the test
  // here.
  ASSERT_GE(competitions.size(), 2u);
  // All competitions are cleared first, so that the two set below are the only ones with medals to
  // show.
  for (int32_t level : competitions) progress->mGoals[level] = 0;
  // Gold and bronze on the first competition: gold shows. Silver on the second.
  progress->mGoals[competitions[0]] = 0x400 | 0x1000;
  progress->mGoals[competitions[1]] = 0x800;
  CareerScreenElement career(font, 40, 60, -1, -1);
  // Both amounts are below 2048, so halving the distance brings them to rest in about eleven
  // updates, well within 30.
  for (int i = 0; i < 30; ++i) career.Update();
  EXPECT_EQ(career.mTotal->mShown, 1200);
  EXPECT_EQ(career.mCash->mShown, 300);
  NewFrame();
  career.Draw(0, 0);
  const std::vector<drawlist::Prim> quads = Glyphs();
  // The medal icons (16 x 16) at (58 + 68k, 33) in the window.
  int32_t medals = 0;
  for (const drawlist::Prim& q : quads) {
    // Letters and other pictures share the record with the medals, so size is what tells a medal
    // apart.
    if (q.w != 16 || q.h != 16) continue;
    ++medals;
    EXPECT_EQ(q.y, 60 + 33);
    // With the window at (40, 60) the icons stand at (98, 93) and (166, 93). The first competition
    // has two medals but one icon, which is why the count below is 2 and not 3.
    EXPECT_TRUE(q.x == 40 + 58 || q.x == 40 + 58 + 68) << q.x;
  }
  EXPECT_EQ(medals, 2);
  *progress = kept;
}

TEST_F(FrontendTest, ModelElementSpoolsTurnsAndFreesItsModel) {
  DemoContext ctx{root, root};
  ASSERT_TRUE(PsxWriter_WriteDemo(ctx));
  M3dCamera camera{};
  // The braces zero the matrix and the loop sets its diagonal, so the camera is not turned.
  for (int k = 0; k < 3; ++k) camera.orientation[k][k] = 4096;
  camera.position[2] = -400;
  M3dViewport view{512, 240, 0, 0, 50, 8000, 4096, 0, 0, 0};
  LightRecord light = DefaultLightRecord;
  auto* model = new M3dScreenElement("items", &camera, &view, &light, 0, 0, 0);
  // The region index is copied because it is needed after the element has been deleted.
  const int32_t region = model->mRegion;
  ASSERT_GE(region, 0);
  ASSERT_LT(region, MAXPSXS);
  EXPECT_STREQ(SpoolRegions[region].name, "items");
  // The element fills either mItem or mSuper, depending on the model; the test accepts both and
  // treats them through the common base.
  CItem* item = model->mItem ? model->mItem : static_cast<CItem*>(model->mSuper);
  ASSERT_NE(item, nullptr);
  // The item keeps the address of the light, not a copy, so the light must outlive the element.
  EXPECT_EQ(item->mLightMatrix, &light);
  const int16_t before = item->mAngles.y;
  model->Update();
  // An item turns by 60 and wraps at 4096: from 4080 it would go to 4140 & 0xFFF = 44. The other
  // kind turns by 30 and is not masked here.
  if (model->mItem) EXPECT_EQ(item->mAngles.y, (before + 60) & 0xFFF);
  else EXPECT_EQ(item->mAngles.y, before + 30);
  model->mHidden = 1;
  NewFrame();
  model->Draw(0, 0);
  EXPECT_TRUE(drawlist::Record().empty());
  model->mHidden = 0;
  NewFrame();
  model->Draw(0, 0);
  EXPECT_FALSE(drawlist::Record().empty());
  // Deleting the element must also release its spool region, which shows as an empty region name.
  delete model;
  EXPECT_STREQ(SpoolRegions[region].name, "");
}

TEST_F(FrontendTest, PromptTableMapsBitmapsAndCodes) {
  // Old prompt names are mapped without regard to case, and the extension may be missing. A name
  // that is not an old one comes back as it was given.
  EXPECT_STREQ(MenuPc_MapPromptBitmap("q7prmpt1.bmp"), "QevAccept.bmp");
  EXPECT_STREQ(MenuPc_MapPromptBitmap("Q7PRMPT2.BMP"), "QevBack.bmp");
  EXPECT_STREQ(MenuPc_MapPromptBitmap("q7prmpt4"), "QevselectA.bmp");
  EXPECT_STREQ(MenuPc_MapPromptBitmap("qevPlay.bmp"), "qevPlay.bmp");
  EXPECT_STREQ(MenuPc_EmptyText("Accept"), "");
  struct Case {
    const char* bitmap;
    uint32_t code;
  };
  // Old and new names lead to the same kind of code, again in any case and with or without the
  // extension. A prompt without a code gets 0.
  const Case cases[] = {{"q7prmpt1.bmp", 0x40}, {"qevBack.bmp", 0x10}, {"q7prmpt4.bmp", 0},
                        {"q7prmpt5", 0x5000}, {"QevRotate.bmp", 0xA0}, {"QevMenu.bmp", 0}};
  for (const Case& c : cases) {
    PromptScreenElement prompt(c.bitmap, "Back", font, 30, 220, -1, -1);
    EXPECT_EQ(prompt.mStylusCode, c.code) << c.bitmap;
    // The caption starts empty: the text element adds nothing to the width.
    EXPECT_EQ(prompt.GetWidth(), prompt.mSpriteElement->GetWidth() + 4) << c.bitmap;
  }
}

}  // namespace
