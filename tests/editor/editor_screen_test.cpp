// The park editor screen: what placing refuses, the held direction's
// repeat, the gap adjust's bounds, the menu states and the park saves made
// from the menu.
#include <cmath>
#include <filesystem>
#include <string>

#include "game/editor/ParkLoader.h"
#include "game/engine/item.h"
#include "game/engine/pad.h"
#include "game/frontend/commonfe.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/menupc.h"
#include "game/frontend/textwin.h"
#include "pc/pcinput.h"
#include "game/skater/career.h"
#include "pc/fixedPoly.h"
#include "pc/platform/png.h"
#include "pc/platform/hostopts.h"
#include "tests/editor/editor_screen_fixture.h"
#include "tests/support/png_read.h"

namespace {

constexpr int32_t kLowSingleRiser = 34;  // "low single", a riser
constexpr int32_t kQuarterPipe = 2;      // "low single" quarter pipe
constexpr int32_t kPoolSide = 89;        // "side"
constexpr int32_t kPoolFloor = 90;       // "floor"

// The sounds the editor played since the mark.
struct SoundMark {
  size_t at = EditorSounds().size();
  std::vector<int> Since() const { return std::vector<int>(EditorSounds().begin() + long(at), EditorSounds().end()); }
};

TEST_F(EditorScreen, PlaceRefusesEachFailingTestAndChangesNothing) {
  Open();
  EditorCursor* cur = ed->mCursor;
  LevelGenerator* g = ed->mGen;
  struct Case {
    const char* what;
    int32_t piece;
    void (*arrange)(EditorScreen*, EditorCursor*, LevelGenerator*);
    int32_t placed;
  };
  const Case cases[] = {
      {"an empty cell takes a piece", kQuarterPipe, [](EditorScreen*, EditorCursor*, LevelGenerator*) {}, 1},
      {"the park is full", kQuarterPipe, [](EditorScreen*, EditorCursor* c, LevelGenerator*) { c->mParkFull = 1; }, 0},
      {"six horse points are there", -2,
       [](EditorScreen*, EditorCursor*, LevelGenerator* gen) { gen->mHorseCount = LEVELGEN_HORSE_POINTS; }, 0},
      {"a riser on a stack of five", kLowSingleRiser,
       [](EditorScreen*, EditorCursor* c, LevelGenerator*) { Cell(c->mOriginColumn, c->mOriginRow).mSlotCount = 5; },
       0},
      {"a piece where one already stands", kQuarterPipe,
       [](EditorScreen*, EditorCursor* c, LevelGenerator*) { ASSERT_EQ(c->Place(), 1); }, 0},
      {"an uneven base", kQuarterPipe,
       [](EditorScreen*, EditorCursor* c, LevelGenerator* gen) {
         // Two cells wide, the second one a level higher.
         gen->mSources[kQuarterPipe].mWidth = 2;
         gen->mSources[kQuarterPipe].mDepth = 1;
         c->SetPiece(kQuarterPipe);
         Cell(c->mOriginColumn + 1, c->mOriginRow).mSlotCount = 2;
       },
       0},
      {"a sunken piece above the ground", kPoolFloor,
       [](EditorScreen*, EditorCursor* c, LevelGenerator*) {
         Cell(c->mOriginColumn, c->mOriginRow).mSlotCount = 2;
         for (int32_t r = 0; r < c->mDepth; r++)
           for (int32_t k = 0; k < c->mWidth; k++) Cell(c->mOriginColumn + k, c->mOriginRow + r).mSlotCount = 2;
       },
       0},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    // A fresh park each time, the cursor in the middle.
    LevelGen_ResetParkMap(1);
    ParkMap.mGeneratedRegion = ed->mRegion;
    ed->Rebuild(1);
    g->mHorseCount = 0;
    g->mSources[kQuarterPipe].mWidth = 1;
    g->mSources[kQuarterPipe].mDepth = 1;
    cur->mParkFull = 0;
    cur->mRotation = 0;
    const int32_t piece = cs.piece == -2 ? EditorIds.mHorsePoint : cs.piece;
    cur->SetPiece(piece);
    cur->SetCell(10, 0, 10);
    cs.arrange(this, cur, g);
    std::vector<ParkCell> before(ParkMap.mCells, ParkMap.mCells + 24 * 24);
    EXPECT_EQ(cur->Place(), cs.placed);
    const bool same = std::memcmp(before.data(), ParkMap.mCells, sizeof(ParkCell) * 24 * 24) == 0;
    EXPECT_EQ(same, cs.placed == 0);
    if (cs.placed) {
      EXPECT_EQ(Cell(cur->mOriginColumn, cur->mOriginRow).mId[0], piece);
    }
  }
  g->mSources[kQuarterPipe].mWidth = 1;
}

TEST_F(EditorScreen, PoolSidesMustFitTheirNeighbours) {
  Open();
  EditorCursor* cur = ed->mCursor;
  // Pool pieces two cells on a side, as the big pieces are.
  for (int32_t id : {kPoolFloor, kPoolSide}) ed->mGen->mSources[id].mWidth = ed->mGen->mSources[id].mDepth = 2;
  cur->SetPiece(kPoolFloor);
  cur->SetCell(4, 0, 4);
  const int32_t c0 = cur->mOriginColumn, r0 = cur->mOriginRow, w = cur->mWidth;
  ASSERT_EQ(c0 % 2, 0);  // sunken pieces sit on even cells
  ASSERT_EQ(r0 % 2, 0);
  ASSERT_EQ(cur->Place(), 1);
  ed->Rebuild(0);
  // A side turned so that its side 2 (0x12) meets the floor's 0x33: refused.
  cur->SetPiece(kPoolSide);
  cur->mRotation = 0;
  cur->SetCell(c0 + w + cur->mWidth / 2, 0, r0 + cur->mDepth / 2);
  ASSERT_EQ(cur->mOriginColumn, c0 + w);
  SoundMark mark;
  Tap(PAD_CROSS);
  ed->HandleBuildInput();
  EXPECT_EQ(mark.Since(), std::vector<int>{146});
  EXPECT_EQ(Cell(c0 + w, r0).mId[0], PARK_EMPTY_ID);
  // A second floor fits (0x33 against 0x33).
  cur->SetPiece(kPoolFloor);
  cur->SetCell(c0 + w + cur->mWidth / 2, 0, r0 + cur->mDepth / 2);
  Tap(PAD_CROSS);
  ed->HandleBuildInput();
  EXPECT_EQ(mark.Since(), (std::vector<int>{146, 234}));
  EXPECT_EQ(Cell(cur->mOriginColumn, cur->mOriginRow).mId[0], kPoolFloor);
  // And a pool piece steps two cells at a time.
  const int32_t column = cur->mColumn;
  cur->Step(EDITOR_DIR_RIGHT);
  EXPECT_EQ(cur->mColumn, column + 2);
}

TEST_F(EditorScreen, HeldRightMovesAtOnceAndThenEveryFourthFrame) {
  Open();
  ed->mCursor->SetPiece(kQuarterPipe);
  ed->mCursor->SetCell(5, 0, 5);
  std::vector<int32_t> columns;
  Press(0, PAD_RIGHT);
  for (int32_t f = 0; f < 9; f++) {
    Frame();
    columns.push_back(ed->mCursor->mColumn);
    PadRecords[0].buttons[PAD_RIGHT].pressed = 0;  // held on, pressed only once
  }
  EXPECT_EQ(columns, (std::vector<int32_t>{6, 6, 6, 6, 7, 7, 7, 7, 8}));
  // A tap read through the pads (down for one read, then up) is one step:
  // the pad keeps its pressed flag until the editor takes it.
  Pad_ClearPressed(&PadRecords[0]);
  Pad_UpdateFromWords(0);
  for (int32_t f = 0; f < 6; f++) {
    Pad_UpdateFromWords(f == 0 ? uint32_t(PADW_RIGHT) : 0u);
    Frame();
  }
  EXPECT_EQ(ed->mCursor->mColumn, 9);
  // With Select held the arrows adjust the view instead.
  Hold(0, PAD_SELECT, true);
  Press(0, PAD_RIGHT);
  Frame();
  EXPECT_EQ(ed->mCursor->mColumn, 9);
}

TEST_F(EditorScreen, GapAdjustKeepsTheLineOnTheGridAndItsRangeInZeroToThree) {
  Open();
  EditorCursor* cur = ed->mCursor;
  cur->SetPiece(kQuarterPipe);
  cur->SetCell(1, 0, 5);
  ASSERT_EQ(cur->Place(), 1);
  cur->SetCell(1, 0, 9);
  ASSERT_EQ(cur->Place(), 1);
  ed->Rebuild(0);
  // The gap: a start on the first, an end on the second.
  cur->SetPiece(EditorIds.mGapPiece);
  ed->mMode = EDITOR_GAP_PIECE;
  cur->SetCell(1, 0, 5);
  ed->PlacePiece();
  ASSERT_EQ(ed->mGapCreating, 0);
  cur->SetCell(1, 0, 9);
  ed->PlacePiece();
  ASSERT_EQ(ed->mMenuState, EMENU_GAP);
  ASSERT_EQ(ed->mGapAdjusting, 0);
  ASSERT_EQ(ed->mGapEnd, 1);
  ParkGap& gap = ParkMap.mGaps[0];
  EXPECT_EQ(gap.mKind, 23);  // a new gap is an air gap
  // Side 3 of the end at column 1: the start may run one cell (column - start
  // stays on the grid), the end up to 3.
  ed->mMode = EDITOR_GAP_ADJUST;
  ed->mMenuState = EMENU_NONE;
  gap.mSide[1] = 3;
  struct Step {
    int button;
    int32_t start, end;
  };
  const Step steps[] = {{PAD_LEFT, 1, 0}, {PAD_LEFT, 1, 0}, {PAD_UP, 1, 1},  {PAD_UP, 1, 2},
                        {PAD_UP, 1, 3},   {PAD_UP, 1, 3},   {PAD_DOWN, 1, 2}, {PAD_RIGHT, 0, 2},
                        {PAD_RIGHT, 0, 2}};
  for (const Step& s : steps) {
    MenuRepeatCounters[0] = 0;
    PadRepeatCounter = 0;
    Press(0, s.button);
    ed->HandleGapAdjust();
    Release(s.button);
    EXPECT_EQ(gap.mEdgeStart[1], s.start) << s.button;
    EXPECT_EQ(gap.mEdgeEnd[1], s.end) << s.button;
  }
  // Circle turns the side and clears the range.
  Tap(PAD_CIRCLE);
  ed->HandleGapAdjust();
  EXPECT_EQ(gap.mSide[1], 0);
  EXPECT_EQ(gap.mEdgeStart[1], 0);
  EXPECT_EQ(gap.mEdgeEnd[1], 0);
  // L1 goes to the other end, and the cursor with it.
  Tap(PAD_L1);
  ed->HandleGapAdjust();
  EXPECT_EQ(ed->mGapEnd, 0);
  EXPECT_EQ(cur->mRow, 5);
}

// The menu's answers: each state with a choice (or back) and where it leads.
TEST_F(EditorScreen, MenuStatesLeadWhereTheTableSays) {
  Open();
  ParkMap.mGaps[2].mKind = 23;
  ed->mGapAdjusting = 2;
  struct Case {
    uint32_t state, prev;
    int32_t choice;  // -1 back
    uint32_t next;
  };
  const Case cases[] = {
      {EMENU_MAIN, 0, 2, EMENU_NONE},         {EMENU_MAIN, 0, 4, EMENU_LEAVE},
      {EMENU_MAIN, 0, 7, EMENU_SIZE},         {EMENU_MAIN, 0, 6, EMENU_THEME},
      {EMENU_MAIN, 0, 1, EMENU_SAVE},         {EMENU_MAIN, 0, 3, EMENU_LOAD},
      {EMENU_MAIN, 0, 8, EMENU_DELETE},       {EMENU_MAIN, 0, 0, EMENU_QUIT_QUESTION},
      {EMENU_MAIN, 0, -1, EMENU_NONE},        {EMENU_THEME, 1, 2, EMENU_NONE},
      {EMENU_THEME, 1, -1, EMENU_MAIN},       {EMENU_SIZE, 1, 4, EMENU_ERASE_QUESTION},
      {EMENU_SIZE, 1, -1, EMENU_MAIN},        {EMENU_ERASE_QUESTION, 7, 0, EMENU_NONE},
      {EMENU_ERASE_QUESTION, 7, 1, EMENU_NONE}, {EMENU_ERASE_QUESTION, 7, -1, EMENU_SIZE},
      {EMENU_QUIT_QUESTION, 1, 0, EMENU_SAVE}, {EMENU_QUIT_QUESTION, 1, 1, EMENU_LEAVE},
      {EMENU_QUIT_QUESTION, 1, -1, EMENU_MAIN}, {EMENU_GAP, 0, 0, EMENU_GAP_NAME},
      {EMENU_GAP, 0, 1, EMENU_GAP_POINTS},    {EMENU_GAP, 0, 3, EMENU_GAP_TYPE},
      {EMENU_GAP, 0, 2, EMENU_GAP_ADJUST},    {EMENU_GAP, 0, 4, EMENU_NONE},
      {EMENU_GAP, 0, -1, EMENU_NONE},         {EMENU_GAP_POINTS, 13, 5, EMENU_GAP},
      {EMENU_GAP_TYPE, 13, 71, EMENU_GAP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " choice " << c.choice);
    ed->mMenuState = c.state;
    ed->mPrevMenuState = c.prev;
    ed->mMenuBuilt = EMENU_NONE;
    ed->mThemeChange = ed->mNewPark = 0;
    ed->mClearScores = 0;
    TestPlayActive = 7;
    ed->RunMenu();  // the menu opens
    ASSERT_NE(ed->mMenu, nullptr);
    ASSERT_EQ(ed->mMenuState, c.state);
    if (c.choice >= 0) {
      ed->mMenu->mMenu->HighlightId(c.choice);
      Tap(PAD_CROSS);
    } else {
      Tap(PAD_TRIANGLE);
    }
    ed->RunMenu();
    EXPECT_EQ(ed->mMenuState, c.next);
    EXPECT_EQ(ed->mPrevMenuState, c.state);
    // What the choice asked for.
    if (c.state == EMENU_MAIN && c.choice == 4) {
      EXPECT_EQ(TestPlayActive, 1);
    }
    if (c.state == EMENU_MAIN && c.choice == 0) {
      EXPECT_EQ(TestPlayActive, 0);
    }
    if (c.state == EMENU_MAIN && c.choice == 1) {
      EXPECT_EQ(ed->mClearScores, 1);
    }
    if (c.state == EMENU_QUIT_QUESTION && c.choice == 0) {
      EXPECT_EQ(ed->mClearScores, 1);
    }
    EXPECT_EQ(ed->mThemeChange, c.state == EMENU_THEME && c.choice == 2 ? 1 : 0);
    if (c.state == EMENU_THEME && c.choice == 2) {
      EXPECT_EQ(ed->mNewTheme, 2);
    }
    // "no" keeps the park as it is: only "yes" asks for a new one.
    EXPECT_EQ(ed->mNewPark, c.state == EMENU_ERASE_QUESTION && c.choice == 0 ? 1 : 0);
    Pad_ClearPressed(&PadRecords[0]);
  }
  EXPECT_EQ(ParkMap.mGaps[2].mPointValueIndex, 5u);
  EXPECT_EQ(ParkMap.mGaps[2].mKind, 71);
  // Adjust leaves the menu for the gap-adjust mode on the next frame.
  ed->mMode = EDITOR_MENU_FROM_GAP;
  ed->mMenuState = EMENU_GAP_ADJUST;
  ed->HandleInput();
  EXPECT_EQ(ed->mMode, EDITOR_GAP_ADJUST);
  EXPECT_EQ(ed->mMenuState, EMENU_NONE);
}

TEST_F(EditorScreen, GapNamesStopAtTwentyFourCharacters) {
  Open();
  ParkMap.mGaps[0].mKind = 23;
  ed->mGapAdjusting = 0;
  ed->mMenuState = EMENU_GAP_NAME;
  ed->RunMenu();
  ASSERT_NE(ed->mName, nullptr);
  ed->mName->SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // 26 typed
  EXPECT_EQ(std::strlen(ed->mName->GetName()), 23u);  // END still fits after them
  std::strcpy(ed->mName->mName, "ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25 by any other way
  ed->mName->mLength = 25;
  ed->mName->mGrid->HighlightId(NAME_CELL_END);
  Tap(PAD_CROSS);
  ed->RunMenu();
  EXPECT_EQ(ed->mMenuState, EMENU_GAP);
  EXPECT_STREQ(ParkMap.mGaps[0].mName, "ABCDEFGHIJKLMNOPQRSTUVWX");
}

TEST_F(EditorScreen, SaveClearsTheScoresAndWritesTheParkFile) {
  Open();
  ed->mCursor->SetPiece(kQuarterPipe);
  ASSERT_EQ(ed->mCursor->Place(), 1);
  Career.mHighScores[PARK_LEVEL_INDEX][0].mScore = 999;
  std::snprintf(ParkName, sizeof ParkName, "%s", "MYPARK");
  ed->mMode = EDITOR_MENU_FROM_BUILD;
  ed->mPrevMenuState = EMENU_MAIN;
  ed->mMenuState = EMENU_SAVE;
  ed->mClearScores = 1;
  ed->RunMenu();
  EXPECT_EQ(Career.mHighScores[PARK_LEVEL_INDEX][0].mScore, 0u);
  ASSERT_TRUE(MMU_IsIngameScreenActive());
  for (int32_t i = 0; i < 5 && MMU_GetScreen()->mState != CARD_SCREEN_NAME; i++) ed->RunMenu();
  ASSERT_EQ(MMU_GetScreen()->mState, CARD_SCREEN_NAME);
  Tap(PAD_CROSS);
  for (int32_t i = 0; i < 100 && ed->mMenuState == EMENU_SAVE; i++) {
    NewFrame();
    ed->RunMenu();
    ed->Draw();  // the card screen counts its delays as it draws
  }
  EXPECT_EQ(ed->mMenuState, EMENU_NONE);
  EXPECT_FALSE(MMU_IsIngameScreenActive());
  const std::vector<uint8_t> file = Read("MYPARK.PRK");
  ASSERT_GE(file.size(), 5120u);
  EXPECT_EQ(file[0] | file[1] << 8, 20005);
  EXPECT_STREQ(ParkName, "MYPARK");
  EXPECT_EQ(ParkNameIsDefault, 0);
}

// A save that cannot be written, and a typed name that is not a plain file
// name, are reported: the menu comes back, the old file and the name stay.
TEST_F(EditorScreen, AFailedSaveAndANameOutsideTheFolderComeBackToTheMenu) {
  Open();
  struct Case {
    const char* name;
    bool full;
  };
  const Case cases[] = {{"OLDPARK", true}, {"..\\OUTSIDE", false}, {"../OUTSIDE", false}};
  const std::vector<uint8_t> old(5120, 7);
  WriteBytes("OLDPARK.PRK", old.data(), old.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::snprintf(ParkName, sizeof ParkName, "%s", c.name);
    PCfile_SetWriteRoomForTest(c.full ? 0 : -1);
    ed->mMode = EDITOR_MENU_FROM_BUILD;
    ed->mPrevMenuState = EMENU_QUIT_QUESTION;  // even when leaving: no save, no leaving
    ed->mMenuState = EMENU_SAVE;
    ed->mMenuBuilt = EMENU_NONE;
    ed->RunMenu();
    for (int32_t i = 0; i < 5 && MMU_GetScreen() && MMU_GetScreen()->mState != CARD_SCREEN_NAME; i++) ed->RunMenu();
    ASSERT_TRUE(MMU_IsIngameScreenActive());
    MMU_GetScreen()->mName->SetName(c.name);
    Tap(PAD_CROSS);
    for (int32_t i = 0; i < 200 && ed->mMenuState == EMENU_SAVE; i++) {
      NewFrame();
      MemoryCardScreen* card = MMU_GetScreen();
      if (card && card->mState == CARD_SCREEN_OVERWRITE_QUESTION) {
        card->mDialog->SetSelection(1);  // yes, write over it
        Tap(PAD_CROSS);
      }
      if (card && card->mState == CARD_SCREEN_FAILED) Tap(PAD_CROSS);
      ed->RunMenu();
      ed->Draw();
    }
    EXPECT_EQ(ed->mMenuState, EMENU_MAIN);
    EXPECT_FALSE(MMU_IsIngameScreenActive());
    EXPECT_STREQ(ParkName, c.name);
    PCfile_SetWriteRoomForTest(-1);
  }
  EXPECT_EQ(Read("OLDPARK.PRK"), old);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root).parent_path() / "OUTSIDE.PRK"));
  for (const auto& e : std::filesystem::directory_iterator(root))
    EXPECT_EQ(e.path().filename().string().find("OUTSIDE"), std::string::npos) << e.path();
}

TEST_F(EditorScreen, APulledPadShowsTheDialogAndResumesInTheSameMode) {
  Open();
  ed->mCursor->SetPiece(EditorIds.mGapPiece);
  Frame();
  ASSERT_EQ(ed->mMode, EDITOR_GAP_PIECE);
  PadRecords[0].type = 0;
  Frame();
  EXPECT_EQ(ed->mMode, EDITOR_PAD_REMOVED);
  ASSERT_NE(ed->mPadDialog, nullptr);
  EXPECT_STREQ(ed->mPadDialog->mLines[0], "Please Reinsert");
  EXPECT_STREQ(ed->mPadDialog->mLines[1], "Controller 1");
  PadRecords[0].type = PAD_TYPE_DIGITAL;
  Frame();
  EXPECT_EQ(ed->mMode, EDITOR_GAP_PIECE);
  EXPECT_EQ(ed->mPadDialog, nullptr);
}

TEST_F(EditorScreen, StylusTapsOnTheTopLinesStepSetAndPiece) {
  Open();
  struct Case {
    int32_t x, y;
    uint16_t mask;
  };
  const Case cases[] = {{100, 20, 0x4}, {100, 40, 0x1}, {300, 20, 0x8}, {300, 40, 0x2}};
  for (const Case& c : cases) {
    InjectedPadButton = 0;
    InjectBlockCounter = 0;
    Stylus.mX = c.x;
    Stylus.mY = c.y;
    Stylus.mTap = 1;
    Stylus.mDown = 0;
    EXPECT_EQ(ed->HandleStylus(), 1);
    EXPECT_EQ(InjectedPadButton, c.mask) << c.x << "," << c.y;
  }
  // A held stylus in the middle starts a drag; moving it right and down
  // injects both directions and re-centres the cursor.
  InjectedPadButton = 0;
  Stylus = StylusState{};
  Stylus.mX = 200;
  Stylus.mY = 100;
  Stylus.mDown = 1;
  ed->HandleStylus();
  EXPECT_EQ(ed->mDragging, 1);
  InputStylusState.x = 400;
  InputStylusState.y = 300;
  ed->HandleStylus();
  EXPECT_EQ(InjectedPadButton, 0x2000 | 0x4000);
  EXPECT_EQ(ed->mDragRef[0], 320);
  EXPECT_EQ(ed->mDragRef[1], 240);
  Stylus.mDown = 0;
  ed->HandleStylus();
  EXPECT_EQ(ed->mDragging, 0);
  InjectedPadButton = 0;
  InputStylusState = InputStylus{};
  Stylus = StylusState{};
}

TEST_F(EditorScreen, APngShowsTheParkTheHudAndAMenu) {
  const std::string path = std::string(ZV2_BINARY_DIR) + "/editor_screen.png";
  Host_Options().screenshot = path;
  Png_DropCapturedFrame();
  FixedPoly_ResetForTest();
  FixedPoly_Init();
  FixedPoly_SetBrightness(2.0f);
  M3dRenderState.viewport = &M3dDefaultViewport;
  Open();
  ed->mCursor->SetPiece(kQuarterPipe);
  for (int32_t c : {8, 10, 12}) {
    ed->mCursor->SetCell(c, 0, 12);
    ed->mCursor->Place();
  }
  ed->Rebuild(0);
  for (int32_t f = 0; f < 6; f++) {
    Frame();
    DB_Draw();
  }
  const RgbaImage park = [&] {
    EXPECT_TRUE(Png_WriteCapturedFrame(path));
    return ReadPngRgba(path);
  }();
  // The menu over it.
  Tap(PAD_START);
  for (int32_t f = 0; f < 3; f++) {
    Frame();
    DB_Draw();
  }
  const std::string menuPath = std::string(ZV2_BINARY_DIR) + "/editor_menu.png";
  EXPECT_TRUE(Png_WriteCapturedFrame(menuPath));
  const RgbaImage menu = ReadPngRgba(menuPath);
  EXPECT_EQ(ed->mMenuState, EMENU_MAIN);
  Host_Options().screenshot.clear();
  Png_DropCapturedFrame();
  delete ed;
  ed = nullptr;
  FixedPoly_ResetForTest();
  ASSERT_EQ(park.w, 640u);
  ASSERT_EQ(menu.w, 640u);
  // Something of the park in the middle of the picture, and the two differ.
  int32_t lit = 0, differ = 0;
  for (uint32_t y = 100; y < 380; y += 4)
    for (uint32_t x = 100; x < 540; x += 4) {
      const uint8_t* p = park.At(int(x), int(y));
      if (p[0] > 40 || p[1] > 40 || p[2] > 40) lit++;
      if (std::memcmp(p, menu.At(int(x), int(y)), 3) != 0) differ++;
    }
  EXPECT_GT(lit, 200);
  EXPECT_GT(differ, 50);
}

}  // namespace

namespace {

// Every spool region taken: the park cannot be built, the screen gives up at
// once and the shell goes back to the main menu (no test play either).
TEST_F(EditorScreen, NoFreeRegionLeavesTheEditorAtOnce) {
  for (int32_t i = 0; i < MAXPSXS; i++) std::snprintf(SpoolRegions[i].name, sizeof SpoolRegions[i].name, "busy%d", int(i));
  TestPlayActive = 1;
  EXPECT_EQ(Editor_RunLevelEditor(), -1);
  EXPECT_EQ(TestPlayActive, 0);
  EXPECT_EQ(TheLevelEditor, nullptr);
  EXPECT_TRUE(Saw("Too many PSX files loaded"));
  for (int32_t i = 0; i < MAXPSXS; i++) SpoolRegions[i].name[0] = 0;
}

}  // namespace

namespace {

// A park built on the pads alone: a start, a riser, a quarter pipe, two
// rails end to end and a gap from a rail to the quarter pipe, saved through
// the menu's card screen to a ".PRK"; the file read back builds for play
// with the start's restart and the rails as one string.
class EditorSession : public EditorScreen {
 protected:
  void Push(int button) {
    Press(0, button);
    Frame();
    Release(button);
    Frame();
  }
  void Move(int button, int32_t times) {
    for (int32_t i = 0; i < times; i++) Push(button);
  }
  // The cursor to a cell, one press at a time.
  void GoTo(int32_t column, int32_t row) {
    for (int32_t i = 0; i < 60 && ed->mCursor->mColumn != column; i++)
      Push(ed->mCursor->mColumn < column ? PAD_RIGHT : PAD_LEFT);
    for (int32_t i = 0; i < 60 && ed->mCursor->mRow != row; i++) Push(ed->mCursor->mRow < row ? PAD_DOWN : PAD_UP);
    ASSERT_EQ(ed->mCursor->mColumn, column);
    ASSERT_EQ(ed->mCursor->mRow, row);
  }
  void Choose(int32_t set, int32_t id) {
    for (int32_t i = 0; i < 18 && ed->mHud->mSet != set; i++) Push(PAD_L1);
    for (int32_t i = 0; i < 40 && ed->mHud->CurrentModelId() != id; i++) Push(PAD_R1);
    ASSERT_EQ(ed->mCursor->mPiece, id);
  }
};

TEST_F(EditorSession, AParkBuiltOnThePadsSavesAndBuildsForPlay) {
  std::snprintf(ParkName, sizeof ParkName, "%s", "ROADPARK");
  Open();
  Choose(0, 114);  // the start, turned once
  GoTo(10, 12);
  Push(PAD_CIRCLE);
  Push(PAD_CROSS);
  Move(PAD_CIRCLE, 3);
  Choose(2, kLowSingleRiser);
  GoTo(13, 10);
  Push(PAD_CROSS);
  Choose(3, 5);
  GoTo(16, 13);
  Push(PAD_CROSS);
  Choose(5, 44);
  GoTo(10, 8);
  Push(PAD_CROSS);
  GoTo(11, 8);
  Push(PAD_CROSS);
  EXPECT_EQ(Cell(10, 12).mId[0], 114);
  EXPECT_EQ(Cell(10, 8).mId[0], 44);
  EXPECT_EQ(Cell(11, 8).mId[0], 44);
  // The gap: from the second rail to the quarter pipe.
  Choose(1, EditorIds.mGapPiece);
  Frame();
  ASSERT_EQ(ed->mMode, EDITOR_GAP_PIECE);
  GoTo(11, 8);
  Push(PAD_CROSS);
  ASSERT_EQ(ed->mGapCreating, 0);
  const GenModel* pipe = LevelGen_ModelAt(ed->mGen, 16, 13, 0);
  ASSERT_NE(pipe, nullptr);
  GoTo(16, 13);
  Push(PAD_CROSS);
  ASSERT_EQ(ed->mMenuState, EMENU_GAP);
  Push(PAD_TRIANGLE);  // done with the gap
  EXPECT_EQ(ed->mMenuState, EMENU_NONE);
  EXPECT_EQ(ParkMap.mGaps[0].mKind, 23);
  // Start, then Save (the fifth row).
  Push(PAD_START);
  ASSERT_EQ(ed->mMenuState, EMENU_MAIN);
  Move(PAD_DOWN, 4);
  Push(PAD_CROSS);
  ASSERT_EQ(ed->mMenuState, EMENU_SAVE);
  for (int32_t i = 0; i < 10 && MMU_GetScreen() && MMU_GetScreen()->mState != CARD_SCREEN_NAME; i++) Frame();
  ASSERT_TRUE(MMU_IsIngameScreenActive());
  ASSERT_EQ(MMU_GetScreen()->mState, CARD_SCREEN_NAME);
  Press(0, PAD_CROSS);
  for (int32_t i = 0; i < 120 && ed->mMenuState == EMENU_SAVE; i++) Frame();
  EXPECT_EQ(ed->mMenuState, EMENU_NONE);
  std::vector<uint8_t> file = Read("ROADPARK.PRK");
  ASSERT_EQ(file.size(), 5120u);
  delete ed;
  ed = nullptr;

  // What was saved builds for play.
  LevelGen_ResetParkMap(1);
  int32_t size = -1, theme = -1;
  ASSERT_EQ(LevelGen_ReadParkSave(file.data(), uint32_t(file.size()), &size, &theme), 1);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(theme, 0);
  EXPECT_EQ(Cell(10, 12).mId[0], 114);
  EXPECT_EQ(Cell(10, 12).mRotation[0], 1);
  EXPECT_EQ(Cell(13, 10).mId[0], kLowSingleRiser);
  EXPECT_EQ(ParkMap.mGaps[0].mKind, 23);
  ASSERT_EQ(Editor_CallModule(1, nullptr), 1);
  EXPECT_STREQ(Trig_String(Trig_RestartName(0)), "HO_1P");
  EXPECT_EQ(Trig_NodeType(2), NODE_RAIL);
  EXPECT_EQ(Trig_Link(Trig_GetLinksPointer(2), 0), 3);  // the rails are one string
  EXPECT_EQ(Trig_Link(Trig_GetLinksPointer(3), 0), 4);
  Editor_CallModule(2, nullptr);
}

}  // namespace

namespace {

// The park loader reads a file through the cell memory; one whose image is
// refused (an unknown version) leaves the park being edited as it was.
TEST_F(EditorScreen, ALoadedFileThatIsNoParkKeepsTheParkBeingEdited) {
  std::vector<uint8_t> bad(5120, 0);
  bad[0] = 1;  // version 1
  bad[4] = 1;  // 24 by 24
  WriteBytes("BAD.PRK", bad.data(), bad.size());
  Open();
  ed->mCursor->SetPiece(kQuarterPipe);
  ed->mCursor->SetCell(3, 0, 4);
  ASSERT_EQ(ed->mCursor->Place(), 1);
  ParkMap.mGaps[1].mKind = 29;
  std::snprintf(ParkMap.mGaps[1].mName, sizeof ParkMap.mGaps[1].mName, "%s", "kept");
  ed->mMode = EDITOR_MENU_FROM_BUILD;
  ed->mMenuState = EMENU_LOAD;
  ed->RunMenu();
  ASSERT_NE(ed->mLoader, nullptr);
  Tap(PAD_CROSS);
  ed->RunMenu();
  EXPECT_EQ(ed->mMenuState, EMENU_NONE);
  EXPECT_EQ(ed->mLoader, nullptr);
  EXPECT_EQ(ed->mParkLoaded, 0);
  EXPECT_EQ(Cell(3, 4).mId[0], kQuarterPipe);
  EXPECT_EQ(Cell(3, 4).mSlotCount, 1);
  EXPECT_EQ(Cell(5, 5).mId[0], PARK_EMPTY_ID);
  EXPECT_EQ(ParkMap.mGaps[1].mKind, 29);
  EXPECT_STREQ(ParkMap.mGaps[1].mName, "kept");
}

}  // namespace

namespace {

// The menu's requests, carried out by the next frame: a loaded park, a new
// park of another size, another theme for the same pieces.
TEST_F(EditorScreen, TheMenusRequestsAreCarriedOutOnTheNextFrame) {
  Open();
  ed->mCursor->SetPiece(kQuarterPipe);
  ed->mCursor->SetCell(3, 0, 4);
  ASSERT_EQ(ed->mCursor->Place(), 1);
  uint8_t* image = nullptr;
  const int32_t size = LevelGen_WriteParkSave(&image);
  WriteBytes("GOOD.PRK", image, size_t(size));
  Mem_Free(image);

  // Another theme keeps the pieces (re-expressed in its ids).
  ed->mNewTheme = 2;
  ed->mThemeChange = 1;
  Frame();
  EXPECT_EQ(GenerateThemeNumber, 2);
  EXPECT_EQ(ed->mThemeChange, 0);
  EXPECT_EQ(Cell(3, 4).mId[0], MapBasePieceToTheme(kQuarterPipe, 2));
  EXPECT_NE(LevelGen_ModelAt(ed->mGen, 3, 4, 0), nullptr);

  // A new park of 60 by 6 is empty and unsaved.
  ed->mNewSize = 4;
  ed->mNewPark = 1;
  Frame();
  EXPECT_EQ(GridSizeIndex, 4);
  EXPECT_EQ(GridWidth, 60);
  EXPECT_EQ(GridHeight, 6);
  EXPECT_EQ(Cell(3, 4).mId[0], PARK_EMPTY_ID);
  EXPECT_STREQ(ParkName, "unsaved park");
  EXPECT_EQ(ed->mCursor->mColumn, 30);
  EXPECT_EQ(ed->mCursor->mRow, 3);
  // At this size the piece choice skips the large pools.
  ed->mHud->ShowSet(10);
  for (int32_t i = 0; i < 12; i++) {
    ed->mHud->SetPiece(1);
    EXPECT_FALSE(ParkPieceTable[ed->mHud->mRow].mFlags & PIECE_LARGE_POOL);
  }

  // The saved file loads back through the menu: its size, theme and piece.
  ed->mMode = EDITOR_MENU_FROM_BUILD;
  ed->mMenuState = EMENU_LOAD;
  ed->RunMenu();
  Tap(PAD_CROSS);
  ed->RunMenu();
  EXPECT_EQ(ed->mParkLoaded, 1);
  Frame();
  EXPECT_EQ(ed->mParkLoaded, 0);
  EXPECT_EQ(GridSizeIndex, 1);
  EXPECT_EQ(GenerateThemeNumber, 0);
  EXPECT_EQ(Cell(3, 4).mId[0], kQuarterPipe);
  EXPECT_NE(LevelGen_ModelAt(ed->mGen, 3, 4, 0), nullptr);
  // The grid's centre (a pool piece's even origin may take it one back).
  EXPECT_NEAR(ed->mCursor->mColumn, 12, 1);
}

}  // namespace

namespace {

// The cursor's display model, turned by the renderer's turn of its item,
// lies where the placed piece's written model lies, for each rotation.
TEST_F(EditorScreen, TheCursorShowsThePieceWherePlacePutsIt) {
  Open();
  EditorCursor* cur = ed->mCursor;
  const uint8_t* src = Spool_ModelAt(ed->mGen->mMainRegion, kQuarterPipe);
  ASSERT_NE(src, nullptr);
  const int32_t vertices = src[2] | src[3] << 8;
  ASSERT_GT(vertices, 2);
  for (int32_t rot = 0; rot < 4; rot++) {
    SCOPED_TRACE(rot);
    LevelGen_ResetParkMap(1);
    ParkMap.mGeneratedRegion = ed->mRegion;
    ed->Rebuild(1);
    cur->SetPiece(kQuarterPipe);
    cur->mRotation = rot;
    cur->SetCell(10, 0, 10);
    for (int32_t f = 0; f < CURSOR_ANIM_FRAMES + 1; f++) cur->Animate();
    ASSERT_EQ(cur->Place(), 1);
    ed->Rebuild(0);
    const GenModel* m = LevelGen_ModelAt(ed->mGen, cur->mOriginColumn, cur->mOriginRow, 0);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->mWritten, nullptr);
    const CItem* item = cur->mModels[0];
    ASSERT_NE(item, nullptr);
    const double a = item->mAngles.y * 2 * 3.14159265358979 / 4096;
    for (int32_t v = 0; v < vertices; v++) {
      const int16_t* sv = reinterpret_cast<const int16_t*>(src + MODEL_HEADER_BYTES + 8 * v);
      const int16_t* gv = reinterpret_cast<const int16_t*>(m->mWritten + MODEL_HEADER_BYTES + 8 * v);
      const double x = (item->mPos.x >> 12) + std::cos(a) * sv[0] + std::sin(a) * sv[2];
      const double z = (item->mPos.z >> 12) - std::sin(a) * sv[0] + std::cos(a) * sv[2];
      EXPECT_NEAR(x, m->mX + gv[0], 1.5) << v;
      EXPECT_NEAR(z, m->mZ + gv[2], 1.5) << v;
    }
  }
}

}  // namespace

namespace {

// A riser over several cells raises every cell's stack; erasing it lowers
// them all again, so no filler blocks stay where it stood.
TEST_F(EditorScreen, ErasingARiserLowersEveryCellItRaised) {
  Open();
  EditorCursor* cur = ed->mCursor;
  constexpr int32_t kLowQuadRiser = 72;
  cur->SetPiece(kLowQuadRiser);
  cur->SetCell(10, 0, 10);
  const int32_t c0 = cur->mOriginColumn, r0 = cur->mOriginRow, w = cur->mWidth, d = cur->mDepth;
  const int32_t h = ed->mGen->mSources[kLowQuadRiser].mHeight;
  ASSERT_GE(h, 1);
  ASSERT_EQ(cur->Place(), 1);
  for (int32_t r = r0; r < r0 + d; r++)
    for (int32_t c = c0; c < c0 + w; c++) EXPECT_EQ(Cell(c, r).mSlotCount, h + 1) << c << "," << r;
  ed->Rebuild(0);
  SoundMark mark;
  ed->ErasePiece();
  EXPECT_EQ(mark.Since(), std::vector<int>{396});
  for (int32_t r = r0; r < r0 + d; r++)
    for (int32_t c = c0; c < c0 + w; c++) {
      EXPECT_EQ(Cell(c, r).mSlotCount, 1) << c << "," << r;
      for (int32_t l = 1; l < PARK_SLOTS; l++) EXPECT_EQ(LevelGen_FillerAt(ed->mGen, c, r, l), nullptr);
    }
  // Nothing left to erase: refused.
  ed->ErasePiece();
  EXPECT_EQ(mark.Since(), (std::vector<int>{396, 146}));
}

}  // namespace

namespace {

// Delete: the park list, the question, and "no" back to the list; "yes"
// deletes the file and closes the menu. Backing out of the list returns to
// the main menu.
TEST_F(EditorScreen, DeleteAsksAndRemovesTheChosenParkFile) {
  const std::vector<uint8_t> park(5120, 0);
  WriteBytes("GONE.PRK", park.data(), park.size());
  Open();
  ed->mMode = EDITOR_MENU_FROM_BUILD;
  ed->mMenuState = EMENU_DELETE;
  ed->RunMenu();
  ASSERT_NE(ed->mLoader, nullptr);
  Tap(PAD_CROSS);  // the first park
  ed->RunMenu();
  ASSERT_EQ(ed->mLoader->mDialogMode, 2);
  EXPECT_STREQ(ed->mLoader->mQuestion, "GONE?");
  ed->mLoader->mDialog->mMenu->HighlightId(0);  // no
  Tap(PAD_CROSS);
  ed->RunMenu();
  EXPECT_EQ(ed->mLoader->mDialogMode, 1);
  EXPECT_TRUE(Exists("GONE.PRK"));
  Tap(PAD_CROSS);
  ed->RunMenu();
  ed->mLoader->mDialog->mMenu->HighlightId(1);  // yes
  Tap(PAD_CROSS);
  ed->RunMenu();
  EXPECT_EQ(ed->mMenuState, EMENU_NONE);
  EXPECT_EQ(ed->mLoader, nullptr);
  EXPECT_FALSE(Exists("GONE.PRK"));
  // Back out of the list: the main menu.
  ed->mMenuState = EMENU_DELETE;
  ed->RunMenu();
  Tap(PAD_TRIANGLE);
  ed->RunMenu();
  EXPECT_EQ(ed->mMenuState, EMENU_MAIN);
}

}  // namespace
