// The park editor's HUD over the front end's headless blocks with the demo
// fonts and the editor's bitmaps: the memory budget and meter, the park-full
// test, set and piece stepping, the layouts, the hint box's slide, and a PNG
// of the whole HUD.
#include <png.h>

#include <cstdlib>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorHud.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/GenObjs.h"
#include "game/editor/LevelGen.h"
#include "game/engine/m3d.h"
#include "game/frontend/screentools.h"
#include "pc/fixedPoly.h"
#include "pc/platform/png.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/content/editor_writer.h"
#include "tools/content/frontend_writer.h"

namespace {

// Each test starts from freshly written demo content, theme 0 on the 24 by 24 grid, an empty face
// list and a new HUD. Some tests then set globals such as LevelGen_LastFaceCount, step the HUD
// with Update and read its fields; others call Draw and search the recorded primitives for a
// rectangle at a known height. The plain EditorMemory tests need none of this, since they check
// the budget and meter arithmetic on numbers alone. Because the face count, grid size and piece
// categories are globals, setup and teardown have to bracket every HUD test.
class EditorHudTest : public FrontendTest {
 protected:
  EditorHud* hud = nullptr;

  void SetUp() override {
    FrontendTest::SetUp();
    // The demo fonts and bitmaps are written before the HUD is constructed further down, so that
    // they exist by the time it needs them.
    DemoContext ctx{root, root};
    ASSERT_TRUE(FrontendWriter_WriteDemo(ctx));
    ASSERT_TRUE(EditorWriter_WriteDemo(ctx));
    GridSizeIndex = 1;
    GridWidth = GridHeight = 24;
    EditorPieces_SetTheme(0);
    // The face count is a global that outlives a test, so it is zeroed here and again in TearDown;
    // a leftover 4000 would make the next park start out full.
    LevelGen_LastFaceCount = 0;
    GenObjs_AllocFaceList();
    hud = new EditorHud();
    // Theme 0 and size 1 match the grid set above. They give a face budget of 4000 - 432 = 3568
    // and a byte limit of 223570, the numbers the meter tests below are worked from.
    hud->SetMaxAvailableMemory(0, 1);
  }
  void TearDown() override {
    // Teardown runs in the reverse order of setup: the HUD goes first, then the face list, then
    // the base fixture.
    delete hud;
    GenObjs_FreeFaceList();
    LevelGen_LastFaceCount = 0;
    FrontendTest::TearDown();
  }
  // Advances the HUD without drawing, for tests that only need its movements to finish.
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; i++) hud->Update();
  }
  // The flat rectangles drawn at the meter's height.
  static std::vector<drawlist::Prim> MeterRects() {
    std::vector<drawlist::Prim> out;
    for (const drawlist::Prim& p : drawlist::Record())
      if (p.kind == drawlist::Kind::FlatQuad && p.y == EDITOR_METER_Y) out.push_back(p);
    return out;
  }
  // The meter's filled part (not black), if drawn.
  static bool Filled(drawlist::Prim* out) {
    // Takes the first rectangle at the meter's height with a non-zero colour channel and skips
    // black ones. The dark phase of the blink is still found this way, because it is not fully
    // black.
    for (const drawlist::Prim& p : MeterRects())
      if (p.r || p.g || p.b) {
        *out = p;
        return true;
      }
    return false;
  }
};

// Pins the tables entry by entry, so changing one cost, limit or reserve fails with its theme and
// size in the trace. Theme 2 at size 1, for example, must give 4000 - 464 = 3536 faces.
TEST(EditorMemory, BudgetsLimitsAndReservesByThemeAndSize) {
  // Costs by theme (themes 0 and 1 alike) and grid size, limits by size.
  const int32_t costs[4][5] = {
      {256, 432, 585, 423, 420}, {256, 432, 585, 423, 420}, {312, 464, 605, 457, 500}, {300, 484, 637, 464, 434}};
  const int32_t limits[5] = {274576, 223570, 176960, 222552, 247948};
  const int32_t reserves[4][5] = {{11644, 13332, 12376, 12872, 10888},
                                  {11392, 13080, 12124, 12620, 10636},
                                  {1228, 3984, 2840, 2736, 0},
                                  {0, 0, 0, 0, 2340}};
  for (int32_t t = 0; t < 4; t++)
    for (int32_t s = 0; s < 5; s++) {
      SCOPED_TRACE(testing::Message() << "theme " << t << " size " << s);
      EXPECT_EQ(Editor_FaceBudget(t, s), 4000 - costs[t][s]);
      EXPECT_EQ(Editor_ByteLimit(s), limits[s]);
      EXPECT_EQ(Editor_HeapReserve(t, s), reserves[t][s]);
    }
  // One past the last theme and one past the last size both answer -1 instead of reading beyond
  // the tables.
  EXPECT_EQ(Editor_FaceBudget(4, 0), -1);
  EXPECT_EQ(Editor_ByteLimit(5), -1);
}

// The measure is the free heap less the reserve for the theme and size, less a further 25400. With
// theme 0 and size 0, 37144 free bytes are therefore exactly no room. Small shortfalls are
// flattened to 0, and from -5400 downwards the negative value comes through unchanged.
TEST(EditorMemory, FreeByteMeasure) {
  struct Case {
    int32_t heapFree, theme, size, want;
  } const cases[] = {
      {11644 + 25400 + 100, 0, 0, 100},  // room left
      {11644 + 25400, 0, 0, 0},
      {11644 + 25400 - 1, 0, 0, 0},      // a shortfall under 5400 is no room
      {11644 + 25400 - 5399, 0, 0, 0},
      {11644 + 25400 - 5400, 0, 0, -5400},
      {25400 + 7, 3, 0, 7},              // theme 3 keeps nothing back at size 0
      {2340 + 25400 - 6000, 3, 4, -6000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Editor_FreeByteMeasure(c.heapFree, c.theme, c.size), c.want) << c.heapFree << " " << c.theme;
}

// The meter takes the largest of three shares, bytes, face records and budget, each scaled to 159
// steps with the fraction dropped. The result stays within 0 to 159 even when a share falls below
// zero or goes beyond the whole.
TEST(EditorMemory, MeterShowsTheLargestUsage) {
  // L is the byte limit for size 1 and B the face budget for theme 0 at that size, 4000 - 432.
  const int32_t L = 223570, B = 3568;
  struct Case {
    const char* what;
    int32_t freeBytes, freeFaces, remaining, want;
  } const cases[] = {
      {"empty", L, 2240, 4000 - 432, 0},
      {"faces below the walls' cost read as empty", L, 2240, 4000, 0},
      {"bytes over the limit read as empty", L + 5000, 2240, 4000, 0},
      {"half the bytes", L / 2, 2240, 4000, 79},  // 159 x 111785 / 223570 = 79.5
      {"face records", L, 28, 4000, 156},         // 159 x 2212 / 2240 = 157.0: held at 156
      {"158 held too", L, 14, 4000, 156},          // 159 x 2226 / 2240 = 158.0
      {"all face records", L, 0, 4000, 159},
      {"the budget wins", L, 2000, 0, 159},  // the face records read 17
      {"a negative byte measure", -5400, 2240, 4000, 159},  // 162: the bar's end
  };
  for (const Case& c : cases) EXPECT_EQ(Editor_MeterSteps(L, c.freeBytes, c.freeFaces, B, c.remaining), c.want) << c.what;
  // The budget part: 159 x (budget - remaining) / budget.
  EXPECT_EQ(Editor_MeterSteps(L, L, 2240, B, 4000 - (432 + 2671)), 119);
  // One face fewer crosses the step: 159 x 2670 / 3568 is 118.98 and drops to 118, while 2671
  // gives 119.03. The colour test below relies on the same boundary.
  EXPECT_EQ(Editor_MeterSteps(L, L, 2240, B, 4000 - (432 + 2670)), 118);
}

TEST_F(EditorHudTest, SetMaxAvailableMemoryTakesTheTables) {
  // SetUp has already called SetMaxAvailableMemory, so the captured lines are cleared to make sure
  // the message comes from the call under test.
  DebugCapture::Lines().clear();
  hud->SetMaxAvailableMemory(2, 4);
  EXPECT_TRUE(Saw("In SetMaxAvailableMemory()"));
  // Theme 2 at size 4 costs 500 of the 4000 faces; theme 3 at size 2, below, costs 637 and leaves
  // 3363.
  EXPECT_EQ(hud->mFaceBudget, 3500);
  EXPECT_EQ(hud->mByteLimit, 247948);
  hud->SetMaxAvailableMemory(3, 2);
  EXPECT_EQ(hud->mFaceBudget, 3363);
  EXPECT_EQ(hud->mByteLimit, 176960);
}

TEST_F(EditorHudTest, ParkFullOnBudgetOrFaceRecords) {
  EXPECT_FALSE(hud->CheckParkFull());  // a fresh arena and no faces
  // One face of the 4000 is still left here, which does not count as full; the park is full only
  // once the remainder reaches zero.
  LevelGen_LastFaceCount = 3999;
  EXPECT_FALSE(hud->CheckParkFull());
  LevelGen_LastFaceCount = 4000;  // nothing of the budget remains
  EXPECT_TRUE(hud->CheckParkFull());
  EXPECT_TRUE(hud->IsParkFull());
  LevelGen_LastFaceCount = 0;
  EXPECT_FALSE(hud->CheckParkFull());
  // With the face count back at 0 the budget cannot fill the park, so the last check passes only
  // through the exhausted face records. TearDown releases the list with all of them still taken.
  for (int32_t i = 0; i < GEN_FACE_ENTRIES; i++) ASSERT_NE(GenObjs_TakeFace(), nullptr);
  EXPECT_TRUE(hud->CheckParkFull());  // every face record taken
}

TEST_F(EditorHudTest, SetsWrapAndShowTheirRows) {
  struct Case {
    int32_t delta;
    const char* set[2];
    const char* piece[2];
  } const steps[] = {
      {0, {"Set 1 of 18:", "Starts"}, {"Piece 1 of 1:", "Player 1 start point"}},
      {-1, {"Set 18 of 18:", "Misc"}, {"Piece 1 of 2:", "Wall piece"}},
      {1, {"Set 1 of 18:", "Starts"}, {"Piece 1 of 1:", "Player 1 start point"}},
      {2, {"Set 3 of 18:", "Risers"}, {"Piece 1 of 9:", "low quad"}},
      {8, {"Set 11 of 18:", "Pools"}, {"Piece 1 of 8:", "bowl"}},
      {6, {"Set 17 of 18:", "Foliage"}, {"Piece 1 of 3:", "Planter"}},
  };
  // The deltas add up from one step to the next, starting at the first set: index 0, back to 17,
  // round to 0, then 2, 10 and 16. Reordering the rows changes what each one should expect.
  for (const Case& c : steps) {
    hud->SetSet(c.delta);
    EXPECT_STREQ(hud->SetLine(0), c.set[0]);
    EXPECT_STREQ(hud->SetLine(1), c.set[1]);
    EXPECT_STREQ(hud->PieceLine(0), c.piece[0]);
    EXPECT_STREQ(hud->PieceLine(1), c.piece[1]);
  }
}

TEST_F(EditorHudTest, PiecesWrapWithinTheSetAndAreRemembered) {
  // ShowSet takes an index from 0, so 2 is the set shown as "Set 3 of 18". Stepping back from its
  // first row wraps to row 16, the ninth piece.
  hud->ShowSet(2);  // risers: rows 8..16
  hud->SetPiece(-1);
  EXPECT_STREQ(hud->PieceLine(0), "Piece 9 of 9:");
  EXPECT_STREQ(hud->PieceLine(1), "high single");
  EXPECT_EQ(hud->CurrentModelId(), 78);
  // The last used id is kept in the global category table, which is how the set finds its piece
  // again after SetSet has moved away and back.
  EXPECT_EQ(ParkPieceCategories[2].mLastUsedId, 78);
  hud->SetPiece(1);
  EXPECT_STREQ(hud->PieceLine(0), "Piece 1 of 9:");
  EXPECT_EQ(hud->CurrentModelId(), 72);
  hud->SetPiece(1);
  hud->SetPiece(1);
  EXPECT_EQ(hud->CurrentModelId(), 34);  // the third row, "low single"
  hud->SetSet(1);
  hud->SetSet(-1);  // back: the set's last used piece
  EXPECT_EQ(hud->CurrentModelId(), 34);
  EXPECT_STREQ(hud->PieceLine(0), "Piece 3 of 9:");
  hud->SetPiece(0);  // a re-check keeps a usable piece
  EXPECT_EQ(hud->CurrentModelId(), 34);
}

TEST_F(EditorHudTest, SixtyBySixSkipsTheLargePools) {
  struct Case {
    int32_t size, delta;
    std::vector<int32_t> ids;  // the ids met stepping from "bowl"
  } const cases[] = {
      {2, 1, {98, 117, 89}},    // bowl -> pool -> clover pool -> side
      {4, 1, {89, 91, 92}},     // pool and clover pool skipped
      {4, -1, {84, 90, 92}},    // backwards from bowl: pungee pit, floor, outside corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " delta " << c.delta);
    hud->SetGridSize(c.size);
    hud->ShowSet(10);
    // A set reopens on its last used piece, which the previous case has changed. Going to the
    // first row explicitly makes each case start from 83, the bowl.
    hud->ShowPiece(hud->mFirstRow);
    ASSERT_EQ(hud->CurrentModelId(), 83);
    for (int32_t id : c.ids) {
      hud->SetPiece(c.delta);
      EXPECT_EQ(hud->CurrentModelId(), id);
    }
  }
  // The park shrinks to 60 by 6 under a pool: the re-check falls back to the
  // set's first piece, with a report.
  hud->SetGridSize(2);
  hud->ShowSet(10);
  hud->ShowPiece(hud->mFirstRow);
  hud->SetPiece(1);
  ASSERT_EQ(hud->CurrentModelId(), 98);
  hud->SetGridSize(4);
  // Clearing after the resize ties the report to SetPiece(0), the call that checks whether the
  // current piece still fits the grid.
  DebugCapture::Lines().clear();
  hud->SetPiece(0);
  EXPECT_EQ(hud->CurrentModelId(), 83);
  EXPECT_TRUE(Saw("first piece in category not usable"));
}

TEST_F(EditorHudTest, LayoutsMoveThePrompts) {
  struct Case {
    int32_t layout;
    bool bottom, select;
  } const cases[] = {{EDITOR_LAYOUT_BUILD, true, false},
                     {EDITOR_LAYOUT_ADJUST, false, true},
                     {EDITOR_LAYOUT_MENU, false, false},
                     {EDITOR_LAYOUT_SCREEN, false, false},
                     {EDITOR_LAYOUT_BUILD, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    hud->SetLayout(c.layout);
    // Thirty updates let the prompts finish moving, so the checks read resting positions.
    Frames(30);
    for (PromptScreenElement* p : {hud->mView, hud->mPiece, hud->mErase, hud->mPlace}) {
      const int32_t y = p->GetCurrentY();
      // Comparing the two truth values tests both directions: the prompts must be on the 240-line
      // screen in the build layout and off it in the others.
      EXPECT_EQ(y >= 0 && y < 240, c.bottom) << y;
    }
    EXPECT_EQ(hud->mView->GetCurrentY() == 231, c.bottom);
    EXPECT_EQ(hud->mSelect->GetCurrentY() == 30, c.select);
    EXPECT_EQ(hud->mSwitchText->GetCurrentY() == 42, c.select);
  }
  // The last case returned to the build layout, so these positions also show that a round trip
  // through the other layouts leaves the columns unchanged.
  EXPECT_EQ(hud->mView->GetCurrentX(), 50);
  EXPECT_EQ(hud->mPiece->GetCurrentX(), 120);
  EXPECT_EQ(hud->mErase->GetCurrentX(), 230);
  EXPECT_EQ(hud->mPlace->GetCurrentX(), 355);
  EXPECT_EQ(hud->mSelect->GetCurrentX(), 44);
  EXPECT_STREQ(hud->mSwitchText->GetText(), "F1/F3: switch to other side");
}

TEST_F(EditorHudTest, HintSlidesHalfTheRemainingDistanceAndCentres) {
  hud->ShowHint(EDITOR_HINT_FIRST_PIECE, nullptr);
  const int32_t target = hud->mHintTarget;
  EXPECT_LT(target, 256);
  int32_t left = std::abs(hud->mHintX - target);
  EXPECT_GT(left, 100);
  int32_t frames = 0;
  // The cap of 20 ends the loop if the hint never arrives, and the test then fails on the position
  // instead of hanging.
  while (hud->mHintX != target && frames < 20) {
    hud->Update();
    const int32_t now = std::abs(hud->mHintX - target);
    if (now != 0) {
      // Each update moves by half the distance rounded down, so an odd distance leaves the larger
      // half: from 101 it moves 50 and 51 remain. The arriving step is exempt, because halving
      // alone would stay at a distance of 1 forever.
      EXPECT_EQ(now, left - left / 2) << frames;
    }
    left = now;
    frames++;
  }
  EXPECT_EQ(hud->mHintX, target);
  EXPECT_LT(frames, 12);
  // The box behind the text is centred on the screen at y 178, grey and
  // translucent.
  NewFrame();
  hud->Draw();
  bool box = false;
  for (const drawlist::Prim& p : drawlist::Record())
    if (p.kind == drawlist::Kind::FlatQuad && p.y == EDITOR_HINT_Y && p.semiTrans) {
      box = true;
      EXPECT_EQ(p.r, 80);
      // 256 is the middle of the 512-wide virtual screen; one unit of slack covers the rounding
      // when an odd width is halved.
      EXPECT_LE(std::abs(p.x + p.w / 2 - 256), 1);
    }
  EXPECT_TRUE(box);
}

TEST_F(EditorHudTest, HintKindsAndTheGapsName) {
  hud->ShowHint(EDITOR_HINT_EDIT, "Gap 3");
  EXPECT_STREQ(hud->mHintName, "[Gap 3]");
  Frames(12);
  NewFrame();
  hud->Draw();
  int32_t boxHeight = 0;
  for (const drawlist::Prim& p : drawlist::Record())
    if (p.kind == drawlist::Kind::FlatQuad && p.y == EDITOR_HINT_Y && p.semiTrans) boxHeight = p.h;
  hud->ShowHint(EDITOR_HINT_FULL, nullptr);  // a new kind in place: no slide from the edge
  EXPECT_EQ(hud->mHintName[0], 0);
  EXPECT_NE(hud->mHintX, 512);
  Frames(12);
  NewFrame();
  hud->Draw();
  int32_t oneLine = 0;
  for (const drawlist::Prim& p : drawlist::Record())
    if (p.kind == drawlist::Kind::FlatQuad && p.y == EDITOR_HINT_Y && p.semiTrans) oneLine = p.h;
  // The named hint needs a second line and so a taller box. Both heights start at 0, so this check
  // together with the next proves that both boxes were really drawn.
  EXPECT_GT(boxHeight, oneLine);
  EXPECT_GT(oneLine, 0);
  hud->HideHint();
  NewFrame();
  hud->Draw();
  for (const drawlist::Prim& p : drawlist::Record()) EXPECT_FALSE(p.kind == drawlist::Kind::FlatQuad && p.y == EDITOR_HINT_Y);
}

TEST_F(EditorHudTest, MeterColoursAndItsFilledPartEndingAtTheRight) {
  struct Case {
    int32_t faces;
    int32_t steps;
    uint8_t r, g;
  } const cases[] = {
      {3102, 118, 0, 192},   // green below 119
      {3103, 119, 192, 192}, // yellow from 119
      {3640, 142, 192, 192},
      {3641, 143, 192, 0},   // red from 143
  };
  // The heap's part stays below every case (the arena is mostly free).
  ASSERT_LT(int64_t(EDITOR_METER_STEPS) * (hud->mByteLimit - hud->FreeBytes()) / hud->mByteLimit, 118);
  // Steps are 159 x (faces - 432) / 3568. 3640 faces give 142.96 and stay yellow at 142, while
  // 3641 give 143.002 and turn red, so each colour change is checked one face to either side.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faces);
    LevelGen_LastFaceCount = c.faces;
    EXPECT_EQ(hud->MeterSteps(), c.steps);
    NewFrame();
    hud->Draw();
    drawlist::Prim fill;
    ASSERT_TRUE(Filled(&fill));
    EXPECT_EQ(fill.r, c.r);
    EXPECT_EQ(fill.g, c.g);
    // The right end is fixed and the width equals the step count, so the bar grows to the left.
    EXPECT_EQ(fill.x + fill.w, EDITOR_METER_RIGHT);
    EXPECT_EQ(fill.w, c.steps);
    EXPECT_EQ(fill.h, EDITOR_METER_HEIGHT);
  }
}

TEST_F(EditorHudTest, FullParkBlinksDarkForThreeFramesInTwelve) {
  LevelGen_LastFaceCount = 4000;
  ASSERT_TRUE(hud->CheckParkFull());
  int32_t dark = 0, lit = 0;
  // 24 updates cover two whole blink periods of 12, so the totals of 6 dark and 18 lit hold
  // whatever phase the blink starts in.
  for (int32_t f = 0; f < 24; f++) {
    hud->Update();
    NewFrame();
    hud->Draw();
    drawlist::Prim fill;
    ASSERT_TRUE(Filled(&fill));
    // Only the colour blinks; the bar keeps its full width of 159 in both phases.
    EXPECT_EQ(fill.w, 159);
    if (fill.r == 192) lit++;
    else dark++;
  }
  EXPECT_EQ(dark, 6);
  EXPECT_EQ(lit, 18);
}

TEST_F(EditorHudTest, PngOfTheHud) {
  ScreenWidth = 640;
  ScreenHeight = 480;
  // Discards any frame captured earlier, so that Png_HasCapturedFrame below can only be satisfied
  // by this test's frame.
  Png_DropCapturedFrame();
  M3dRenderState.viewport = &M3dDefaultViewport;
  FixedPoly_ResetForTest();
  FixedPoly_Init();
  FixedPoly_SetBrightness(1.0f);
  hud->ShowSet(3);
  hud->ShowHint(EDITOR_HINT_SECOND_PIECE, nullptr);
  // 159 x (3300 - 432) / 3568 is 127 steps, between the yellow limit of 119 and the red one of
  // 143.
  LevelGen_LastFaceCount = 3300;  // a yellow meter
  Frames(30);
  NewFrame();
  hud->Draw();
  D3D_BeginFrame(0, 0);
  // Draw has queued the HUD in the ordering table; this renders the table starting from its last
  // entry, between the begin and end of the frame.
  FixedPoly_DrawOT(&pDoubleBuffer->orderingTable[OTLength - 1]);
  const std::string path = std::string(ZV2_BINARY_DIR) + "/editor_hud.png";
  // The path must be set before D3D_EndFrame, which takes the capture, and is cleared afterwards
  // so that later frames are not captured too.
  Host_Options().screenshot = path;
  D3D_EndFrame();
  Host_Options().screenshot.clear();
  ASSERT_TRUE(Png_HasCapturedFrame());
  ASSERT_TRUE(Png_WriteCapturedFrame(path));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // The format is chosen between reading the header and reading the pixels, because PNG_IMAGE_SIZE
  // and the layout of the rows both depend on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // The pixel lookup below uses a fixed row length of 640, so any other width would make it read
  // the wrong pixels.
  ASSERT_EQ(image.width, 640u);
  // Bright pixels within a virtual-screen rectangle.
  auto bright = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t n = 0;
    // The virtual screen is 512 by 240 and the picture 640 by 480, so rows double and columns
    // scale by 1.25. The first rectangle below, 100 by 28 at (34, 18), covers columns 42 to 166
    // and rows 36 to 91.
    for (int32_t py = y * 2; py < (y + h) * 2; py++)
      for (int32_t px = x * 640 / 512; px < (x + w) * 640 / 512; px++) {
        const uint8_t* p = &rgb[(size_t(py) * 640 + size_t(px)) * 3];
        // One channel above 100 is enough, so yellow counts as bright while the hint box's own
        // grey of 80 does not.
        if (p[0] > 100 || p[1] > 100 || p[2] > 100) n++;
      }
    return n;
  };
  EXPECT_GT(bright(34, 18, 100, 28), 100);   // "Set 4 of 18:" / "Quarter pipes"
  EXPECT_GT(bright(380, 18, 100, 28), 100);  // "Piece 1 of 17:" / "low quad"
  EXPECT_GT(bright(10, 15, 20, 32), 20);     // the set arrows
  EXPECT_GT(bright(482, 15, 20, 32), 20);    // the piece arrows
  EXPECT_GT(bright(50, 224, 370, 14), 400);  // the four prompts
  EXPECT_GT(bright(150, 178, 212, 14), 100); // the hint
  EXPECT_GT(bright(55, 212, 159, 6), 300);   // the meter's filled part
  EXPECT_EQ(bright(150, 90, 200, 60), 0);    // the middle stays clear for the park
}

}  // namespace
