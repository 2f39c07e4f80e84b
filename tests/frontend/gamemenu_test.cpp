// The in-level front end: its list menus (repeat, hidden and disabled
// entries, lookup by text), the level's menus per game mode, the state
// machine's transitions over the reachable states (pause, pads, the quit
// hold, the input guard, the save prompts through the card screen), and the
// end-of-run screens' rules (count-up, high scores, initials, notices, time
// and sound levels).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/displaygoals.h"
#include "game/frontend/front.h"
#include "game/frontend/mmu.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/competition.h"
#include "game/frontend/settings.h"
#include "game/skater/goals.h"
#include "game/skater/mech.h"
#include "game/skater/skaterman.h"
#include "game/skater/texteffect.h"
#include "pc/debug.h"
#include "game/world/trig.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

// Puts the front end's globals into a known one-player state before each test, because the menus
// and the state machine read them directly. Tests then set pads, ticks or globals, run Frame, and
// look at GState, EndCode or the recorded drawing. A test that changes a global the menus are
// built from has to call Front_CreateMenus again.
class GameMenuTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    const std::vector<uint8_t> bytes = Fnt_Encode(TestFont(96));
    // The font file has to be in the test folder before Mess_SetFont is asked for it by name.
    WriteRaw("mess.fnt", bytes);
    Mess_SetFont("mess.fnt", 4, 4, 0);
    GameMode = GAMEMODE_SINGLE;
    PlayerCount = 1;
    LevelIndex = 0;
    TestPlayActive = 0;
    CustomParkActive = 0;
    EndCode = ENDCODE_NONE;
    GState = GSTATE_NORMAL;
    GamePaused = 0;
    RunStatus = 0;
    FrameStep = 256;
    CheatSkipToRestart = 0;
    // A pad record of type 0 counts as a removed pad and would send the first frame to
    // GSTATE_PADUNPLUGGED, so the records start out as connected digital pads.
    for (PadRecord& p : PadRecords) p.type = PAD_TYPE_DIGITAL;
    Career_Reset();
    CareerRun = CareerRunState{};
    // Recomputed after the two resets: it is derived from the fresh career, and clearing CareerRun
    // would wipe it. Recording the level that is already open keeps a new-level notice from coming
    // up in tests that don't want one.
    CareerRun.mHighestOpenLevel = Career_HighestOpenLevel(GAMEMODE_CAREER, 0);
    // Comes last because the entries depend on the mode, level, test-play and park flags set
    // above.
    Front_CreateMenus();
  }
  void TearDown() override {
    Front_DeleteMenus();
    GState = GSTATE_NORMAL;
    GamePaused = 0;
    EndCode = ENDCODE_NONE;
    GameMode = GAMEMODE_SINGLE;
    LevelIndex = 0;
    Mess_FreeFont();
    FrontendTest::TearDown();
  }
  // One front-end frame: the pads as the test left them, then the update.
  void Frame() {
    // Update runs before Draw, so the recorded drawing shows the state the update has just
    // reached. A frame adds nothing to the tick counter; tests that depend on time call Tick
    // themselves.
    NewFrame();
    Front_Update();
    Front_Draw();
  }
  void PressCross() { Press(0, PAD_CROSS); }
  // Moves the tick clock by an exact amount, which lets the quit hold and the goals count-up be
  // checked one tick either side of a limit.
  void Tick(uint32_t n) { TickCounters.total.fetch_add(n); }
  // The texts drawn this frame by Front_Draw, in drawing order.
};

// Builds a menu whose first text is entry 0, with rows 22 apart. The caller owns the result and
// has to delete it.
CGameMenu* Menu(std::initializer_list<const char*> texts) {
  CGameMenu* m = new CGameMenu(256, 0, 0, 335, 256, 22);
  for (const char* t : texts) m->AddEntry(t);
  return m;
}

// Update is called once per loop pass with Down held throughout, so f is the number of frames held
// so far. The five moves fall at 0, 16, 20, 24 and 28, and fifteen entries leave room for them
// without wrapping.
TEST_F(GameMenuTest, HoldingDownMovesAtOnceThenEveryFourthFrameFromSixteen) {
  CGameMenu* m = Menu({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"});
  Hold(0, PAD_DOWN, true);
  std::vector<int32_t> moves;
  int32_t last = m->selected;
  for (int32_t f = 0; f < 30; f++) {
    m->Update();
    if (m->selected != last) moves.push_back(f);
    last = m->selected;
  }
  EXPECT_EQ(moves, (std::vector<int32_t>{0, 16, 20, 24, 28}));
  Hold(0, PAD_DOWN, false);
  // One update with nothing held clears the repeat counter, which is what lets the next press act
  // at once instead of waiting as a held button would.
  m->Update();
  EXPECT_EQ(GameMenuRepeat, 0);
  // Up on pad 1 moves back at once.
  Hold(1, PAD_UP, true);
  const int32_t before = m->selected;
  m->Update();
  EXPECT_EQ(m->selected, before - 1);
  Hold(1, PAD_UP, false);
  delete m;
}

TEST_F(GameMenuTest, HiddenAndDisabledEntriesAreSkippedButDisabledOnesTakeSpace) {
  CGameMenu* m = Menu({"a", "b", "c", "d"});
  m->HideEntry("a");
  m->DisableEntry("b");
  // The selected entry is hidden: the selection moves down before the pads.
  m->Update();
  // Leaving a hidden selection lands on b although b is disabled; it is the moves made with the
  // pad that pass over disabled entries, as the steps below show.
  EXPECT_EQ(m->selected, 1);
  Hold(0, PAD_DOWN, true);
  m->Update();
  EXPECT_EQ(m->selected, 2);
  // Down is still held, so without clearing the counter the next move would wait for the sixteenth
  // frame. Zeroing it makes the held button count as a fresh press.
  GameMenuRepeat = 0;
  m->Update();
  EXPECT_EQ(m->selected, 3);
  GameMenuRepeat = 0;
  m->Update();  // wraps past the hidden a and the disabled b
  EXPECT_EQ(m->selected, 2);
  Hold(0, PAD_DOWN, false);
  // Three visible rows (b disabled still counts): (240 - 2 x 22) / 2.
  m->CentreVertically();
  EXPECT_EQ(m->y, 98);
  EXPECT_FALSE(m->IsEntryShown("a"));
  // A disabled entry still counts as shown, unlike a hidden one, and the lookup by text ignores
  // case here too.
  EXPECT_TRUE(m->IsEntryShown("B"));
  delete m;
}

TEST_F(GameMenuTest, EntriesAreFoundIgnoringCaseAndAtMostFifteenAreTaken) {
  EXPECT_EQ(YesNoMenu->FindEntry("YES"), 0);
  EXPECT_EQ(YesNoMenu->FindEntry("No"), 1);
  EXPECT_EQ(YesNoMenu->FindEntry("maybe"), 0);  // reported; entry 0
  CGameMenu* m = new CGameMenu(256, 0, 0, 335, 256, 22);
  // Seventeen adds go past the capacity; the surplus is dropped and count stays at the limit, so
  // the entry array is not overrun.
  for (int32_t i = 0; i < 17; i++) m->AddEntry("x");
  EXPECT_EQ(m->count, GAMEMENU_ENTRIES);
  delete m;
}

TEST_F(GameMenuTest, TheSelectionPulsesLargerAndTheRestDrawsInTheNormalColour) {
  // Both entries are the same letter, so a difference in glyph width can come only from the scale
  // of the selected row. The drawing order is not assumed: the glyph with the smaller y is taken
  // as entry 0.
  CGameMenu* m = Menu({"A", "A"});
  m->SetSelection(0);
  NewFrame();
  m->Draw();
  const std::vector<drawlist::Prim> g = Glyphs();
  ASSERT_EQ(g.size(), 2u);
  // At tick 0 the pulse is 0: the highlight colour as it stands.
  const drawlist::Prim& sel = g[0].y < g[1].y ? g[0] : g[1];
  const drawlist::Prim& other = g[0].y < g[1].y ? g[1] : g[0];
  EXPECT_EQ(sel.r, 182);
  EXPECT_EQ(sel.g, 132);
  EXPECT_EQ(other.r, 122);
  EXPECT_GT(sel.w, other.w);
  delete m;
}

// One row of the visibility table: the three globals to set before the menus are built, and the
// entries then expected to show, listed in the order of the array all below.
struct Visibility {
  int32_t mode;
  int32_t level;
  uint8_t testPlay;
  std::vector<std::string> shown;
};

TEST_F(GameMenuTest, TheEndOfRunMenuShowsItsEntriesByGameModeAndTestPlay) {
  const Visibility cases[] = {
      {GAMEMODE_CAREER, 0, 0, {"Retry", "Level Goals", "Level Select", "Spend Some Cash", "Watch replay",
                               "Save Career", "Quit"}},
      {GAMEMODE_CAREER, 8, 0, {"Retry", "Level Select", "Spend Some Cash", "Watch replay", "Save Career", "Quit"}},
      {GAMEMODE_SINGLE, 0, 0, {"Update save file", "Retry", "Level Select", "Watch replay", "Quit"}},
      {GAMEMODE_PRACTICE, 0, 0, {"Retry", "Level Select", "Quit"}},
      {GAMEMODE_SKATE, 0, 0, {"Retry", "Level Select", "Quit"}},
      {GAMEMODE_HORSE, 0, 0, {"Retry", "Level Select", "Quit"}},
      {GAMEMODE_TAG, 0, 0, {"Retry", "Level Select", "Quit"}},
      {GAMEMODE_TRICK, 0, 0, {"Retry", "Level Select", "Watch replay", "Quit"}},
      {GAMEMODE_PRACTICE, 13, 1, {"Retry", "Back to Editor", "Main Menu"}},
  };
  // The order matters, because the shown entries are collected by walking this array and compared
  // as a whole vector. A new menu entry has to be added here as well, or its visibility goes
  // unchecked.
  const char* all[] = {"Update save file", "Retry", "Level Goals", "Level Select", "Back to Editor",
                       "Spend Some Cash", "Watch replay", "Save Career", "Quit", "Main Menu"};
  for (const Visibility& c : cases) {
    GameMode = c.mode;
    LevelIndex = c.level;
    TestPlayActive = c.testPlay;
    Front_CreateMenus();
    std::vector<std::string> shown;
    for (const char* e : all)
      if (EndLevelMenu->IsEntryShown(e)) shown.push_back(e);
    EXPECT_EQ(shown, c.shown) << "mode " << c.mode << " level " << c.level;
    // Retry is selected in each of these modes, whatever else is shown, and the comparison ignores
    // case.
    EXPECT_TRUE(EndLevelMenu->IsSelected("retry"));
  }
  TestPlayActive = 0;
}

TEST_F(GameMenuTest, TheGeneratedParkOffersNoReplaySave) {
  // Compares the entries directly instead of using FindEntry, which returns 0 for a text it does
  // not find and so cannot tell a missing entry from the first one.
  auto has = [](CGameMenu* m, const char* text) {
    for (int32_t i = 0; i < m->count; i++)
      if (std::strcmp(m->entries[i].text, text) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has(ReplayMenu, "Save Replay"));
  EXPECT_TRUE(has(CompetitionReplayMenu, "Save Replay"));
  CustomParkActive = 1;
  Front_CreateMenus();
  EXPECT_FALSE(has(ReplayMenu, "Save Replay"));
  EXPECT_FALSE(has(CompetitionReplayMenu, "Save Replay"));
  EXPECT_FALSE(has(ReplayMenu2, "Save Replay"));
  CustomParkActive = 0;
}

// Entering a level with fresh menus therefore offers the career save again. A test that wants the
// flag set has to set it after Front_CreateMenus.
TEST_F(GameMenuTest, BuildingTheMenusClearsTheSavedFlag) {
  SavedThisLevel = 1;
  Front_CreateMenus();
  EXPECT_EQ(SavedThisLevel, 0);
}

// With both pads pressing in the same frame pad 0 wins and the other flag stays clear, so a single
// owner is recorded. PauseMenu exists while the game is paused and is null again after resuming.
TEST_F(GameMenuTest, StartOnBothPadsPausesWithPadZeroRecorded) {
  PlayerCount = 2;
  Press(0, PAD_START);
  Press(1, PAD_START);
  Frame();
  EXPECT_EQ(GState, GSTATE_PAUSEDMENU);
  EXPECT_EQ(GamePaused, 1u);
  EXPECT_EQ(PausedByPad0, 1u);
  EXPECT_EQ(PausedByPad1, 0u);
  ASSERT_NE(PauseMenu, nullptr);
  EXPECT_TRUE(PauseMenu->IsSelected("Continue"));
  // Back resumes.
  Hold(0, PAD_START, false);
  Hold(1, PAD_START, false);
  Press(0, PAD_TRIANGLE);
  Frame();
  EXPECT_EQ(GState, GSTATE_NORMAL);
  EXPECT_EQ(GamePaused, 0u);
  EXPECT_EQ(PauseMenu, nullptr);
  EXPECT_EQ(PausedByPad0, 0u);
}

// The glyphs drawn in the text rows, keyed by their row (glyph tops within
// a row lie within a few pixels of each other).
std::vector<int32_t> RowsOf(const std::vector<drawlist::Prim>& glyphs) {
  std::vector<int32_t> rows;
  for (const drawlist::Prim& p : glyphs) {
    bool known = false;
    // A glyph joins a known row if its top is within 6 pixels of the first glyph seen there. Tops
    // of 100, 104 and 122 give the rows 100 and 122, since 104 is 4 away from 100. The tolerance
    // has to stay well under the row spacing of 22.
    for (int32_t r : rows) known = known || std::abs(r - p.y) <= 6;
    if (!known) rows.push_back(p.y);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST_F(GameMenuTest, ThePauseAndEndOfRunMenusDrawTheirRowsCentred) {
  Press(0, PAD_START);
  Frame();
  ASSERT_EQ(GState, GSTATE_PAUSEDMENU);
  // Drawing again without an update records the open menu without the pads being read a second
  // time.
  NewFrame();
  Front_Draw();
  // Continue, Retry, Sound Levels, End Run: four rows 22 apart around the
  // middle, moved 13 down ("skip to restart" is hidden).
  std::vector<int32_t> rows = RowsOf(Glyphs());
  ASSERT_EQ(rows.size(), 4u);
  // The rows are keyed by whichever glyph came first, and letters differ in height, hence the
  // allowance of 3 around 22.
  for (size_t i = 1; i < rows.size(); i++) EXPECT_NEAR(rows[i] - rows[i - 1], 22, 3) << i;
  // The highlighted row is the first and drawn in the highlight colour.
  const std::vector<drawlist::Prim> g = Glyphs();
  bool highlighted = false;
  // 182 is the red of the selected entry at tick 0, as in the pulse test above. This test adds no
  // ticks, so an exact match is possible.
  for (const drawlist::Prim& p : g) highlighted = highlighted || (std::abs(p.y - rows[0]) <= 6 && p.r == 182);
  EXPECT_TRUE(highlighted);
  // The end-of-run menu of a game-mode-3 run: its five shown entries.
  Front_SwitchOnEndingScreen();
  // The guard holds back the drawing as well as the confirm button, so the delay is put past its
  // threshold of 10 before the rows are counted.
  MenuInputDelay = 11;
  NewFrame();
  Front_Draw();
  rows = RowsOf(Glyphs());
  EXPECT_EQ(rows.size(), 5u) << ::testing::PrintToString(rows);
  // Until the guard has passed the menu is not drawn.
  MenuInputDelay = 0;
  NewFrame();
  Front_Draw();
  EXPECT_TRUE(Glyphs().empty());
}

TEST_F(GameMenuTest, PadOneAlonePausesWithPadOneRecordedAndNeitherInHorse) {
  PlayerCount = 2;
  Press(1, PAD_START);
  Frame();
  EXPECT_EQ(PausedByPad0, 0u);
  EXPECT_EQ(PausedByPad1, 1u);
  Press(0, PAD_TRIANGLE);
  Frame();
  // Pad 1 can still pause in this mode, but its flag stays 0, so the pause is not tied to that
  // player.
  GameMode = GAMEMODE_HORSE;
  Press(1, PAD_START);
  Frame();
  EXPECT_EQ(GState, GSTATE_PAUSEDMENU);
  EXPECT_EQ(PausedByPad1, 0u);
}

// Plugging the pad back in leads to the pause menu and not straight back into play; the player
// still has to resume.
TEST_F(GameMenuTest, ARemovedPadPausesInStateFourUntilItIsBack) {
  PadRecords[0].type = 0;
  Frame();
  EXPECT_EQ(GState, GSTATE_PADUNPLUGGED);
  EXPECT_EQ(GamePaused, 1u);
  Frame();
  EXPECT_EQ(GState, GSTATE_PADUNPLUGGED);
  PadRecords[0].type = PAD_TYPE_DIGITAL;
  Frame();
  EXPECT_EQ(GState, GSTATE_PAUSEDMENU);
}

// The three frames change one condition at a time: a missing pad 1 is ignored with one player,
// ignored with two players once RunStatus is 1, and noticed when two players are in a live run.
TEST_F(GameMenuTest, PadOneMattersOnlyWithTwoPlayersOutsideTheEndedRun) {
  PadRecords[1].type = 0;
  Frame();
  EXPECT_EQ(GState, GSTATE_NORMAL);
  PlayerCount = 2;
  RunStatus = 1;
  Frame();
  EXPECT_EQ(GState, GSTATE_NORMAL);
  RunStatus = 0;
  Frame();
  EXPECT_EQ(GState, GSTATE_PADUNPLUGGED);
}

TEST_F(GameMenuTest, HoldingStartAndSelectMoreThan120TicksLeavesForTheMainMenu) {
  ShellQuitRequest = 0;
  for (int pad : {0, 1}) {
    // The pass for pad 0 leaves ENDCODE_QUIT behind, which would make the checks for pad 1
    // meaningless.
    EndCode = ENDCODE_NONE;
    Hold(pad, PAD_START, true);
    Hold(pad, PAD_SELECT, true);
    Frame();  // the timer starts here
    Tick(60);
    Frame();
    // Letting go restarts the count.
    Hold(pad, PAD_SELECT, false);
    Frame();
    Hold(pad, PAD_SELECT, true);
    Frame();
    // Counted from the frame in which Select went down again. Had the release not restarted the
    // timer, the earlier 60 ticks would make 180 here and the run would already have ended. At
    // exactly 120 nothing happens; 121 quits.
    Tick(120);
    Frame();
    EXPECT_EQ(EndCode, ENDCODE_NONE) << pad;
    Tick(1);
    Frame();
    EXPECT_EQ(EndCode, ENDCODE_QUIT) << pad;
    EXPECT_EQ(ShellQuitRequest, 1) << pad;
    EXPECT_EQ(GamePaused, 0u);
    ShellQuitRequest = 0;
    Hold(pad, PAD_START, false);
    Hold(pad, PAD_SELECT, false);
    // A frame with both buttons up ends the hold before the state is put back for the next pad.
    Frame();
    GState = GSTATE_NORMAL;
    GamePaused = 0;
  }
}

TEST_F(GameMenuTest, AFreshMenuIgnoresConfirmUntilTheGuardHasPassed) {
  Front_SwitchOnEndingScreen();
  ASSERT_EQ(GState, GSTATE_ENDINGSCREEN);
  // Threshold FrameStep x 10 / 256 = 10: the delay counts 0..10 first.
  for (int32_t f = 0; f < 11; f++) {
    PressCross();
    Frame();
    EXPECT_EQ(GState, GSTATE_ENDINGSCREEN) << f;
    EXPECT_EQ(EndCode, ENDCODE_NONE) << f;
  }
  PressCross();  // "Retry" is selected
  Frame();
  EXPECT_EQ(EndCode, ENDCODE_TWEAKJUMP);
  EXPECT_EQ(GState, GSTATE_NORMAL);
}

// Opens the end-of-run menu past its guard.
void PastGuard() {
  Front_SwitchOnEndingScreen();
  // 11 is the first value above the threshold of 10 that FrameStep 256 gives, so a confirm in the
  // very next frame is taken. A test using another FrameStep would need another value.
  MenuInputDelay = 11;
}

// FindEntry gives 0 for a text it does not know, so a misspelt name here selects the first entry
// instead of failing at this point.
void Choose(CGameMenu* m, const char* text) { m->SetSelection(m->FindEntry(text)); }

TEST_F(GameMenuTest, QuitAsksReallyQuitAndYesLeavesTheLevel) {
  PastGuard();
  Choose(EndLevelMenu, "Quit");
  PressCross();
  Frame();
  ASSERT_EQ(GState, GSTATE_REALLYMAINMENU);
  // "no" is selected to begin with, so pressing confirm twice does not leave the level by
  // accident.
  EXPECT_TRUE(YesNoMenu->IsSelected("no"));
  // "no" goes back to the menu.
  PressCross();
  Frame();
  EXPECT_EQ(GState, GSTATE_ENDINGSCREEN);
  // Set again so that the second Quit does not depend on where the guard stands after the return
  // to the menu.
  MenuInputDelay = 11;
  Choose(EndLevelMenu, "Quit");
  PressCross();
  Frame();
  Choose(YesNoMenu, "yes");
  PressCross();
  Frame();
  EXPECT_EQ(GState, GSTATE_DOSAVEFADESCREEN);
  // The end code is set when the fade has finished, not when "yes" is confirmed. The limit of 40
  // frames keeps a fade that does not end from hanging the test.
  for (int32_t f = 0; f < 40 && EndCode == ENDCODE_NONE; f++) Frame();
  EXPECT_EQ(EndCode, ENDCODE_QUIT);
  EXPECT_EQ(GState, GSTATE_NORMAL);
}

struct PromptCase {
  int32_t from;            // how the prompt is reached
  int32_t prompt;          // the prompt's state
  uint32_t cancel, done;   // the card screen's two states
};

// Each prompt is entered directly through Front_SetGState, so the test sets GamePaused itself.
// Answering "yes" hands two state numbers to the card screen: where to go when the player backs
// out, and where to go when the save is done.
TEST_F(GameMenuTest, TheSavePromptsOpenTheCardScreenWithTheirStates) {
  GameMode = GAMEMODE_CAREER;
  Front_CreateMenus();
  const PromptCase cases[] = {
      {GSTATE_SAVEGAME, GSTATE_SAVEGAME, 5, 14},
      {GSTATE_QUITSAVE, GSTATE_QUITSAVE, 6, 8},
      {GSTATE_ENDLEVELFADESCREEN, GSTATE_ENDLEVELFADESCREEN, 7, 14},
      {GSTATE_MEDALSAVE, GSTATE_MEDALSAVE, 12, 13},
  };
  for (const PromptCase& c : cases) {
    Front_SetGState(c.prompt, __LINE__);
    GamePaused = 1;
    Choose(YesNoMenu, "yes");
    PressCross();
    Frame();
    ASSERT_EQ(GState, GSTATE_MEMCARDMENUS) << c.prompt;
    EXPECT_EQ(CardCancelState, c.cancel) << c.prompt;
    EXPECT_EQ(CardDoneState, c.done) << c.prompt;
    // Back on the card screen: to the prompt again.
    Press(0, PAD_TRIANGLE);
    Frame();
    // CardCancelState holds a GState number, hence the cast. The plain numbers in the table are
    // therefore states, and renumbering the GSTATE values means changing the table too.
    EXPECT_EQ(GState, static_cast<int32_t>(c.cancel)) << c.prompt;
  }
}

struct AnswerCase {
  int32_t prompt;
  bool yesNoBack;  // true: "no" then confirm; false: back
  int32_t next;
};

// "no" and back are different answers. At the quit prompt "no" carries on with quitting while back
// returns to the menu; at the medal prompt "no" goes on to the statistics while back returns to
// the goals page. At the plain save prompt both lead to the menu.
TEST_F(GameMenuTest, TheSavePromptsNoAndBackGoOnWithoutSaving) {
  GameMode = GAMEMODE_CAREER;
  Front_CreateMenus();
  const AnswerCase cases[] = {
      {GSTATE_SAVEGAME, true, GSTATE_ENDINGSCREEN},       {GSTATE_SAVEGAME, false, GSTATE_ENDINGSCREEN},
      {GSTATE_QUITSAVE, true, GSTATE_DOSAVEFADESCREEN},   {GSTATE_QUITSAVE, false, GSTATE_ENDINGSCREEN},
      {GSTATE_ENDLEVELFADESCREEN, true, GSTATE_ENDINGSCREEN},
      {GSTATE_ENDLEVELFADESCREEN, false, GSTATE_TAPESAVE},  // career outside competitions
      {GSTATE_MEDALSAVE, true, GSTATE_STATS},             {GSTATE_MEDALSAVE, false, GSTATE_TAPESAVE},
  };
  for (const AnswerCase& c : cases) {
    Front_SetGState(c.prompt, __LINE__);
    GamePaused = 1;
    if (c.yesNoBack) {
      Choose(YesNoMenu, "no");
      PressCross();
    } else {
      Press(0, PAD_TRIANGLE);
    }
    Frame();
    EXPECT_EQ(GState, c.next) << c.prompt << " " << c.yesNoBack;
  }
}

TEST_F(GameMenuTest, QuitOffersTheCareerSaveUntilTheLevelWasSaved) {
  GameMode = GAMEMODE_CAREER;
  Front_CreateMenus();
  PastGuard();
  Choose(EndLevelMenu, "Quit");
  PressCross();
  Frame();
  EXPECT_EQ(GState, GSTATE_QUITSAVE);
  EXPECT_TRUE(YesNoMenu->IsSelected("yes"));
  // Set after Front_CreateMenus, which would have cleared it. With the level marked as saved, Quit
  // skips the save prompt and goes straight to the really-quit question.
  SavedThisLevel = 1;
  PastGuard();
  Choose(EndLevelMenu, "Quit");
  PressCross();
  Frame();
  EXPECT_EQ(GState, GSTATE_REALLYMAINMENU);
}

// The entry needs the cheat, a single player and a level outside 10 to 12. Each refusal is tried
// with the other conditions met, apart from the first case, and level 9 checks the edge just below
// the range.
TEST_F(GameMenuTest, SkipToRestartIsShownOnlyWithItsCheatOnePlayerAndNotOnTheGeneratedLevels) {
  struct Case {
    int32_t cheat, players, level;
    bool shown;
  };
  const Case cases[] = {{0, 1, 0, false}, {1, 1, 0, true},   {1, 2, 0, false},
                        {1, 1, 10, false}, {1, 1, 11, false}, {1, 1, 12, false}, {1, 1, 9, true}};
  for (const Case& c : cases) {
    CheatSkipToRestart = c.cheat;
    PlayerCount = c.players;
    LevelIndex = c.level;
    Press(0, PAD_START);
    Frame();
    ASSERT_EQ(GState, GSTATE_PAUSEDMENU);
    Frame();  // the pause menu's own frame decides the entry
    EXPECT_EQ(PauseMenu->IsEntryShown("skip to restart"), c.shown) << c.level << " " << c.players;
    Press(0, PAD_TRIANGLE);
    Frame();
    ASSERT_EQ(GState, GSTATE_NORMAL);
  }
  CheatSkipToRestart = 0;
}

TEST_F(GameMenuTest, EndRunOpensTheEndOfRunScreensAndSoundLevelsReturnsToThePause) {
  Press(0, PAD_START);
  Frame();
  Hold(0, PAD_START, false);
  Choose(PauseMenu, "Sound Levels");
  PressCross();
  Frame();
  EXPECT_EQ(GState, GSTATE_SETSOUNDLEVELS);
  Press(0, PAD_TRIANGLE);
  Frame();
  EXPECT_EQ(GState, GSTATE_PAUSEDMENU);
  Choose(PauseMenu, "End Run");
  PressCross();
  Frame();
  // One player, game mode 3, no goal: the statistics first.
  EXPECT_EQ(GState, GSTATE_STATS);
  // The value 1 marks the run as ended, which also stops a missing pad 1 from interrupting. The
  // game stays paused underneath the end-of-run screens.
  EXPECT_EQ(RunStatus, 1u);
  EXPECT_EQ(GamePaused, 1u);
}

TEST_F(GameMenuTest, TheCheatEndsTheRunWithItsScore) {
  ASSERT_NE(CheatEndRunHook, nullptr);
  // Practice has no statistics page in between, so the hook leads directly to the end-of-run menu,
  // unlike End Run in the test above.
  GameMode = GAMEMODE_PRACTICE;
  CheatEndRunHook(100000);
  EXPECT_EQ(GState, GSTATE_ENDINGSCREEN);
}

// ---- The end-of-run screens ----

TEST_F(GameMenuTest, TheGoalsCountUpStartsTwentyTicksAfterEachRowAndLastsOneHundredTwenty) {
  GameMode = GAMEMODE_CAREER;
  SkaterProgress* p = Career_GetSkaterProgress(Get_Selected_Skater(0));
  const int32_t reward0 = LevelTable[0].mGoals[0].mCash, reward1 = LevelTable[0].mGoals[1].mCash;
  ASSERT_GT(reward0, 0);
  ASSERT_GT(reward1, 0);
  p->mTotalCash = 1000 + reward0 + reward1;  // the rewards are in already
  CareerRun.mHighestOpenLevel = Career_HighestOpenLevel(GAMEMODE_CAREER, 0);  // no level notice
  // Bits 0 and 1 stand for goals 0 and 1, the two whose rewards were added to the cash above.
  CareerRun.mGoalsThisRun = 0x3;
  Front_SetGState(GSTATE_TAPESAVE, __LINE__);
  GamePaused = 1;
  Frame();  // entry: the start time is now
  int32_t shown[LEVEL_GOALS] = {};
  // One moment of the count-up: the ticks since the page was entered, and the cash each row should
  // show by then.
  struct Case {
    uint32_t at;
    int32_t row0, row1;
  };
  // Row 0: d = 20 - t; row 1: d = 40 - t.
  const Case cases[] = {{0, 0, 0},
                        {20, 0, 0},
                        {80, reward0 * 60 / 120, reward1 * 40 / 120},
                        {139, reward0 * 119 / 120, reward1 * 99 / 120},
                        {140, reward0, reward1 * 100 / 120},
                        {160, reward0, reward1}};
  uint32_t now = 0;
  for (const Case& c : cases) {
    // The table holds times since entry, so only the difference from the previous case is added.
    // Going from 20 to 80 adds 60 ticks.
    Tick(c.at - now);
    now = c.at;
    // The total holds only what has been counted.
    int32_t total = 0;
    (void)shown;
    Frame();
    // Fills shown with each row's counted part and returns the cash less what is still to be
    // counted. At tick 80 row 0 has run for 60 of its 120 ticks and row 1 for 40, so the total is
    // 1000 plus half of the first reward and a third of the second, each rounded down.
    total = DisplayGoals_CountUp(shown);
    EXPECT_EQ(shown[0], c.row0) << c.at;
    EXPECT_EQ(shown[1], c.row1) << c.at;
    EXPECT_EQ(total, 1000 + c.row0 + c.row1) << c.at;
  }
  // Confirm before the 31st frame is ignored; afterwards it goes on to the
  // save prompt with "yes" selected.
  for (int32_t f = 0; f < 30; f++) Frame();
  PressCross();
  Frame();
  EXPECT_EQ(GState, GSTATE_MEDALSAVE);
  EXPECT_TRUE(YesNoMenu->IsSelected("yes"));
}

TEST_F(GameMenuTest, ARunEqualToARowTakesItAndPushesTheRestDown) {
  LevelIndex = 1;
  // The table belongs to the current level, so LevelIndex is set first. The pointer refers to the
  // live rows: what is written through it is what Front_RecordHighScore sees, and its changes show
  // up here.
  HighScoreEntry* t = Front_HighScoreTable();
  for (int32_t i = 0; i < HIGH_SCORES_PER_LEVEL; i++) {
    t[i] = HighScoreEntry{{'A', 'A', char('A' + i)}, 0, static_cast<uint32_t>(8000 - 1000 * i)};
  }
  std::memcpy(Career.mInitials, "XYZ", 4);
  // The rows hold 8000, 7000, 6000 and so on down to 1000. A score of 6000 passes the first two
  // and takes index 2, ahead of the older equal score. The new row starts with the initials stored
  // in the career.
  Front_RecordHighScore(6000, 3);  // equal to row 2
  EXPECT_EQ(HighScoreEntryIndex, 2);
  EXPECT_EQ(t[2].mScore, 6000u);
  EXPECT_EQ(t[2].mSkater, 3);
  EXPECT_EQ(std::string(t[2].mInitials, 3), "XYZ");
  EXPECT_EQ(std::string(t[3].mInitials, 3), "AAC");  // the old row 2
  EXPECT_EQ(t[7].mScore, 2000u);                       // the old row 6; row 7 fell off
  // The last row now holds 2000, so 500 finds no place. An index of -1 means there is no row
  // waiting for initials.
  Front_RecordHighScore(500, 3);
  EXPECT_EQ(HighScoreEntryIndex, -1);
}

TEST_F(GameMenuTest, TheInitialsCycleThroughTheSpace) {
  LevelIndex = 1;
  HighScoreEntry* t = Front_HighScoreTable();
  t[0] = HighScoreEntry{{'Y', 'B', ' '}, 0, 100};
  HighScoreEntryIndex = 0;
  HighScoreCursor = 0;
  Front_SetGState(GSTATE_HIGHSCORE, __LINE__);
  GamePaused = 1;
  auto up = [&]() {
    // Clearing the repeat counter and releasing the button afterwards makes each call exactly one
    // step, with no delay or repeat from the call before.
    PadRepeatCounter = 0;
    Hold(0, PAD_UP, true);
    Frame();
    Hold(0, PAD_UP, false);
    Frame();
  };
  std::string seen;
  for (int32_t i = 0; i < 3; i++) {
    up();
    seen += t[0].mInitials[0];
  }
  EXPECT_EQ(seen, "Z A");
  // Left from letter 0 goes to letter 2; down from a space gives Z.
  Press(0, PAD_LEFT);
  Frame();
  EXPECT_EQ(HighScoreCursor, 2);
  PadRepeatCounter = 0;
  Hold(0, PAD_DOWN, true);
  Frame();
  Hold(0, PAD_DOWN, false);
  EXPECT_EQ(t[0].mInitials[2], 'Z');
  // One confirm ends the entry for all three letters. It closes the row and copies the initials to
  // the career, from where the next high score takes its starting letters.
  PressCross();
  Frame();
  EXPECT_EQ(GState, GSTATE_ENDINGSCREEN);
  EXPECT_EQ(HighScoreEntryIndex, -1);
  EXPECT_EQ(std::string(Career.mInitials, 3), "ABZ");
}

TEST_F(GameMenuTest, TwoNoticesDueAreShownInTurnAndTheLastReturnsToTheStoredState) {
  GameMode = GAMEMODE_CAREER;
  Front_CreateMenus();
  // A new level opened and a finished skater's cheat: the level first.
  CareerRun.mHighestOpenLevel = -1;
  const int32_t roster = Get_Selected_Skater(0);
  Career_CompleteSkater(roster);
  // The bit is cleared after the skater is completed, so that the cheat notice counts as not yet
  // given.
  Career_GetSkaterProgress(roster)->mNotices &= static_cast<uint8_t>(~0x1);
  CareerRun.mHighestOpenLevel = -1;
  // The state passed in is kept while notices are showing and entered when the last one is
  // dismissed. A result of 1 means a notice has taken over the screen, 0 that nothing was due and
  // the caller should go on by itself.
  ASSERT_EQ(Front_CheckUnlocks(GSTATE_MEDALSAVE), 1);
  EXPECT_EQ(GState, GSTATE_NEWLEVEL);
  GamePaused = 1;
  Frame();
  Choose(YesNoMenu, "no");
  PressCross();
  Frame();
  EXPECT_EQ(GState, GSTATE_NEWCHEAT);
  Frame();
  PressCross();
  Frame();
  EXPECT_EQ(GState, GSTATE_MEDALSAVE);
  // Each notice comes once.
  EXPECT_EQ(Front_CheckUnlocks(GSTATE_STATS), 0);
}

TEST_F(GameMenuTest, TheTimeMenuGivesItsLimitsInGameFrames) {
  // Each limit is 3600 frames a minute plus 30 more: two minutes give 2 x 3600 + 30 = 7230.
  EXPECT_EQ(Front_TimeLimitOf("One Minute"), 3630);
  EXPECT_EQ(Front_TimeLimitOf("Two Minutes"), 7230);
  EXPECT_EQ(Front_TimeLimitOf("Five Minutes"), 18030);
  EXPECT_EQ(Front_TimeLimitOf("Ten Minutes"), 36030);
  EXPECT_TRUE(TimeMenu->IsSelected("Two Minutes"));
  // The choice becomes the limit; "Watch replay" only up to two minutes.
  GameMode = GAMEMODE_TRICK;
  Front_CreateMenus();
  struct Case {
    const char* entry;
    int32_t limit;
    bool replay;
  };
  const Case cases[] = {{"One Minute", 3630, true}, {"Two Minutes", 7230, true}, {"Five Minutes", 18030, false}};
  // The menus are not rebuilt between the cases, so it is the choice itself that shows or hides
  // "Watch replay" in the end-of-run menu.
  for (const Case& c : cases) {
    Front_SwitchOnTimeSelect();
    MenuInputDelay = 11;
    Choose(TimeMenu, c.entry);
    PressCross();
    Frame();
    EXPECT_EQ(Settings.mRunLength, c.limit);
    EXPECT_EQ(EndLevelMenu->IsEntryShown("Watch replay"), c.replay) << c.entry;
    EXPECT_EQ(GState, GSTATE_NORMAL);
  }
}

TEST_F(GameMenuTest, SoundLevelsAreStoredAsSixFifthsAndShownBack) {
  for (int32_t v = 0; v <= 10; v++) {
    // Integer division makes the stored levels 0, 1, 2, 3, 4, 6, 7, 8, 9, 10 and 12; 5 and 11 are
    // skipped. No two shown levels share a stored one, which is why the way back can be exact.
    EXPECT_EQ(Front_SoundLevelStored(v), v * 6 / 5);
    EXPECT_EQ(Front_SoundLevelShown(Front_SoundLevelStored(v)), v) << v;
  }
  EXPECT_EQ(Front_SoundLevelShown(12), 10);
  EXPECT_EQ(Front_SoundLevelShown(0), 0);
  Career.mSfxLevel = 6;
  Front_CreateMenus();
  EXPECT_EQ(SoundLevelShown[0], 5);
  // Right on the effects row stores the next level.
  Front_SetGState(GSTATE_SETSOUNDLEVELS, __LINE__);
  GamePaused = 1;
  SoundLevelsMenu->SetSelection(0);
  Press(0, PAD_RIGHT);
  Frame();
  EXPECT_EQ(SoundLevelShown[0], 6);
  EXPECT_EQ(Career.mSfxLevel, 7);
  EXPECT_EQ(std::string(SoundLevelsMenu->entries[0].text), "SFX level: 6");
}

// ---- HORSE ----

// The message layer's strings of the frames since the last Clear.
std::vector<std::string> Strings;
// Receives each debug line and keeps those of the message layer without their prefix:
// "Mess_DrawString (256, 20) demo mode" is stored as "(256, 20) demo mode". A null text counts as
// empty and is dropped. The strings go to a global because a plain function has nowhere else to
// keep them.
void StringSink(const char* text) {
  std::string t = text ? text : "";
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const std::string head = "Mess_DrawString ";
  if (t.compare(0, head.size(), head) == 0) Strings.push_back(t.substr(head.size()));
}
// Matches any part of a string, so callers can leave out the position. A longer number would match
// too: "You scored 200" is also found in "You scored 2000".
bool Drew(const std::string& s) {
  for (const std::string& t : Strings)
    if (t.find(s) != std::string::npos) return true;
  return false;
}

// Builds a game state in one line for the tables below. Phase 0 is setting a score, 1 matching it
// and 2 the end of the game; turn is the index of the player whose attempt it is.
HorseStateRecord Horse(int32_t phase, int32_t turn, int32_t match, int32_t one, int32_t two) {
  HorseStateRecord h{};
  h.phase = phase;
  h.turn = turn;
  h.scoreToMatch = match;
  h.letters[0] = one;
  h.letters[1] = two;
  return h;
}

// Horse_JudgeAttempt takes a state, a score and the word length and returns the next state, so no
// fixture is needed. Each attempt in a live game passes the turn to the other player. A score of 0
// counts as a failed attempt: it sets nothing in phase 0 and costs a letter in phase 1.
TEST(HorseRules, SetMatchLetterAndTheLastLetterEndsTheGame) {
  struct Case {
    const char* what;
    HorseStateRecord live;
    int32_t score;
    HorseStateRecord next;
  } cases[] = {
      {"a set score is to be matched by the other", Horse(0, 0, 0, 0, 0), 800, Horse(1, 1, 800, 0, 0)},
      {"no score passes the set", Horse(0, 1, 0, 2, 0), 0, Horse(0, 0, 0, 2, 0)},
      {"beaten: the setter must match it", Horse(1, 1, 800, 0, 0), 900, Horse(1, 0, 900, 0, 0)},
      {"equalled: still matched", Horse(1, 1, 800, 0, 0), 800, Horse(1, 0, 800, 0, 0)},
      {"lower: a letter, the setter sets again", Horse(1, 1, 800, 0, 1), 300, Horse(0, 0, 300, 0, 2)},
      {"bailed: a letter", Horse(1, 0, 800, 3, 0), 0, Horse(0, 1, 0, 4, 0)},
      {"the fifth letter ends it", Horse(1, 0, 800, 4, 2), 10, Horse(2, 1, 10, 5, 2)},
      {"over stays over", Horse(2, 1, 10, 5, 2), 900, Horse(2, 1, 10, 5, 2)},
  };
  for (const Case& c : cases) {
    const HorseStateRecord n = Horse_JudgeAttempt(c.live, c.score, 5);
    EXPECT_EQ(n.phase, c.next.phase) << c.what;
    EXPECT_EQ(n.turn, c.next.turn) << c.what;
    EXPECT_EQ(n.letters[0], c.next.letters[0]) << c.what;
    EXPECT_EQ(n.letters[1], c.next.letters[1]) << c.what;
    // The score to match has a meaning only while someone is matching, so in the other phases
    // whatever is left in it is not compared.
    if (c.next.phase == 1) {
      EXPECT_EQ(n.scoreToMatch, c.next.scoreToMatch) << c.what;
    }
  }
  // A two-letter word ends on the second letter.
  EXPECT_EQ(Horse_JudgeAttempt(Horse(1, 0, 800, 1, 0), 0, 2).phase, 2);
}

// Sets up a two-player HORSE game with the word HORSE and collects the strings drawn. One skater
// object is enough, since both players' attempts are read from PlayerSkaters[0].
class HorsePages : public GameMenuTest {
 protected:
  void SetUp() override {
    GameMenuTest::SetUp();
    GameMode = GAMEMODE_HORSE;
    PlayerCount = 2;
    // Six bytes copy the terminator as well. The length is kept separately and has to agree with
    // the word, because it decides how many letters end the game.
    std::memcpy(Settings.mHorseWord, "HORSE", 6);
    Settings.mHorseLength = 5;
    Front_CreateMenus();
    Front_ResetHorse();
    PlayerSkaters[0] = new CVesk();
    Strings.clear();
    Debug_SetSink(StringSink);
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    delete PlayerSkaters[0];
    PlayerSkaters[0] = nullptr;
    HorseTurnPlayer = 0;
    PlayerCount = 1;
    GameMenuTest::TearDown();
  }
  // The attempt ends with its last combo: the statistics page opens.
  void EndAttempt(uint32_t combo) {
    // The score goes to skater 0 even when it is player 2's attempt; HorseTurnPlayer tells whose
    // turn it is.
    PlayerSkaters[0]->mPanel.mLastComboScore = combo;
    Front_SwitchOnEndLevelMenu();
    ASSERT_EQ(GState, GSTATE_STATS);
  }
};

TEST_F(HorsePages, TheWordComesFirstThenEachAttemptOpensOnItsTurn) {
  Front_SwitchOnChangeHorseWord();
  ASSERT_EQ(GState, GSTATE_CHANGEHORSEWORD);
  ASSERT_NE(HorseNameControl, nullptr);
  EXPECT_EQ(HorseTurnActive, 1);
  PressCross();
  Frame();
  // The word kept as it was; the first attempt's turn screen follows.
  EXPECT_EQ(std::string(Career.mHorseWord), "HORSE");
  EXPECT_EQ(GState, GSTATE_STARTHORSE);
  // The name control lives as long as the word screen and is gone once the word is confirmed.
  EXPECT_EQ(HorseNameControl, nullptr);
  Strings.clear();
  Frame();
  EXPECT_TRUE(Drew("Player 1 Set Score")) << ::testing::PrintToString(Strings);
  EXPECT_EQ(HorseTurnActive, 1);
  PressCross();
  Frame();
  EXPECT_EQ(GState, GSTATE_NORMAL);
  EXPECT_EQ(GamePaused, 0u);
}

TEST_F(HorsePages, TheStatisticsPageCommitsTheTurnAndStartsTheNextAttempt) {
  EndAttempt(800);
  Frame();
  EXPECT_TRUE(Drew("Score Set At 800")) << ::testing::PrintToString(Strings);
  EXPECT_EQ(HorseTurnActive, 0);
  // The message countdown of 45 frames confirms by itself.
  for (int32_t i = 1; i < 44; i++) Frame();
  EXPECT_EQ(EndCode, ENDCODE_NONE);
  Frame();
  EXPECT_EQ(EndCode, ENDCODE_TWEAKJUMP);
  EXPECT_EQ(GState, GSTATE_NORMAL);
  EXPECT_EQ(HorseState.phase, 1);
  EXPECT_EQ(HorseState.turn, 1);
  EXPECT_EQ(HorseState.scoreToMatch, 800);
  EXPECT_EQ(HorseTurnPlayer, 1);
  // Player 2 falls short: a letter, and player 1 sets again.
  EndCode = ENDCODE_NONE;
  // The attempt has to match 800 and scores 200, so the letter goes to index 1 and the turn
  // returns to player 1 in phase 0. This time a button press confirms without waiting for the
  // countdown.
  EndAttempt(200);
  Strings.clear();
  Frame();
  EXPECT_TRUE(Drew("Going For 800"));
  EXPECT_TRUE(Drew("You scored 200"));
  PressCross();
  Frame();
  EXPECT_EQ(EndCode, ENDCODE_TWEAKJUMP);
  EXPECT_EQ(HorseState.phase, 0);
  EXPECT_EQ(HorseTurnPlayer, 0);
  EXPECT_EQ(HorseLetters[1], 1);
  EXPECT_EQ(HorseLetters[0], 0);
}

// The front end's lowest glyph on the screen, -1 when none is drawn.
int32_t LowestGlyph() {
  // y grows downwards, so the lowest glyph is the one with the largest y.
  int32_t lowest = -1;
  for (const drawlist::Prim& p : drawlist::OfKind(drawlist::Record(), drawlist::Kind::TexturedQuad))
    lowest = std::max(lowest, p.y);
  return lowest;
}

TEST_F(HorsePages, TheLastLetterEndsTheGameAndTheWordsFallBeforeTheMenu) {
  // Player 1 is one letter short of the word and has to match 900, so the 100 scored next gives
  // the fifth letter.
  HorseState = Horse(1, 0, 900, 4, 1);
  EndAttempt(100);
  PressCross();
  Frame();
  // No next attempt: the page stays as the game-over page.
  EXPECT_EQ(EndCode, ENDCODE_NONE);
  EXPECT_EQ(GState, GSTATE_STATS);
  EXPECT_EQ(HorseState.phase, 2);
  EXPECT_EQ(HorseLetters[0], 5);
  Strings.clear();
  Frame();
  EXPECT_TRUE(Drew("Player two wins")) << ::testing::PrintToString(Strings);
  EXPECT_TRUE(Drew("HORSE"));
  NewFrame();
  Front_Draw();
  const int32_t before = LowestGlyph();
  ASSERT_GT(before, 0);
  // The countdown does not leave the game-over page.
  for (int32_t i = 0; i < 60; i++) Frame();
  EXPECT_EQ(GState, GSTATE_STATS);
  // Confirm: the paused game's page steps the falling words until they are
  // gone, then the end-of-run menu.
  PressCross();
  Frame();
  int32_t frames = 0, lowest = before;
  // The page leaves by itself once the words are gone; the limit of 300 keeps the test from
  // hanging if they don't fall. Taking the maximum keeps the lowest point reached, even in a frame
  // that draws no glyph and gives -1.
  while (GState == GSTATE_STATS && frames < 300) {
    NewFrame();
    Front_Update();
    Front_Draw();
    lowest = std::max(lowest, LowestGlyph());
    frames++;
  }
  EXPECT_EQ(GState, GSTATE_ENDINGSCREEN);
  EXPECT_GT(frames, 15);
  EXPECT_LT(frames, 120);
  EXPECT_GT(lowest, before + 100);
  EXPECT_EQ(GamePaused, 1u);
  EXPECT_EQ(GHorseRestart, 0);
}

TEST_F(HorsePages, ResettingStartsANewGameAskingTheWordAgain) {
  // Each variable is first given a value other than its reset one, so a variable the reset misses
  // would show up below.
  HorseState = Horse(1, 1, 900, 3, 2);
  HorseTurnPlayer = 1;
  GHorseRestart = 2;
  HorseWordAsked = HorseStartShown = 1;
  HorseTurnActive = 0;
  Front_ResetHorse();
  EXPECT_EQ(HorseState.phase, 0);
  EXPECT_EQ(HorseState.turn, 0);
  EXPECT_EQ(HorseState.letters[0] + HorseState.letters[1], 0);
  EXPECT_EQ(HorseTurnPlayer, 0);
  EXPECT_EQ(GHorseRestart, 0);
  EXPECT_EQ(HorseWordAsked, 0);
  EXPECT_EQ(HorseStartShown, 0);
  EXPECT_EQ(HorseTurnActive, 1);
}

// ---- The played park's save and the demo caption ----

TEST_F(GameMenuTest, SavingOnThePlayedParkOffersTheParkImageToTheCardScreen) {
  GameMode = GAMEMODE_SINGLE;
  CustomParkActive = 1;
  GridSizeIndex = 1;
  // The grid size follows from GridSizeIndex and has to be in place before the park map is
  // allocated and filled.
  GridWidth = int32_t(ParkGridSizes[1][0]);
  GridHeight = int32_t(ParkGridSizes[1][1]);
  EditorPieces_SetTheme(0);
  Editor_AllocParkMap();
  LevelGen_ResetParkMap(1);
  ParkMap.mState = 2;
  GenerateThemeNumber = 0;
  Front_CreateMenus();
  PastGuard();
  Choose(EndLevelMenu, "Update save file");
  PressCross();
  Frame();
  ASSERT_EQ(GState, GSTATE_SAVEGAME);
  Choose(YesNoMenu, "yes");
  PressCross();
  Frame();
  ASSERT_EQ(GState, GSTATE_MEMCARDMENUS);
  // The 24 x 24 park's image: 5120 bytes, version 20005, its size and theme.
  ASSERT_NE(PendingParkSave.data, nullptr);
  EXPECT_EQ(PendingParkSave.size, 5120u);
  // Read before backing out, because the image is given back then and the pointer must not be used
  // afterwards.
  const uint8_t* b = PendingParkSave.data;
  // The version is put together from four bytes, lowest first; the byte after it is the grid size
  // index set above.
  EXPECT_EQ(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24, 20005);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(CardCancelState, 5u);
  EXPECT_EQ(CardDoneState, 14u);
  // Backing out returns to the prompt, and the image is given back.
  Press(0, PAD_TRIANGLE);
  Frame();
  EXPECT_EQ(GState, GSTATE_SAVEGAME);
  CustomParkActive = 0;
  Editor_FreeParkMap();
}

TEST_F(GameMenuTest, TheDemoCaptionBlinksThirtySixFramesInFortyEight) {
  std::vector<std::string> seen;
  // Strings is shared by the tests in this program, so text left by an earlier test has to go
  // before the first check for silence.
  Strings.clear();
  Debug_SetSink(StringSink);
  AttractDemoActive = 0;
  Front_DrawDemoMode();
  EXPECT_TRUE(Strings.empty());
  AttractDemoActive = 1;
  int32_t shown = 0, dark = 0, longestDark = 0;
  // 96 frames are two full cycles of 48, so 2 x 36 = 72 are lit wherever in the cycle the loop
  // starts, and at least one dark stretch of 12 is seen whole.
  for (int32_t f = 0; f < 96; f++) {
    Strings.clear();
    Front_DrawDemoMode();
    if (Strings.empty()) {
      longestDark = std::max(longestDark, ++dark);
    } else {
      dark = 0;
      shown++;
      EXPECT_EQ(Strings, std::vector<std::string>{"(256, 20) demo mode"});
    }
  }
  EXPECT_EQ(shown, 72);
  EXPECT_EQ(longestDark, 12);
  // Two players: one caption over each half.
  PlayerCount = 2;
  // Within 48 frames the caption is lit at some point, so the loop finds a frame with both
  // strings. Their x values, 128 and 384, are the middles of the two halves around 256.
  for (int32_t f = 0; f < 48 && seen.size() < 2; f++) {
    Strings.clear();
    Front_DrawDemoMode();
    seen = Strings;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"(128, 20) demo mode", "(384, 20) demo mode"}));
  // The base fixture does not remove the sink, so the test does it itself.
  Debug_SetSink(nullptr);
  AttractDemoActive = 0;
  PlayerCount = 1;
}

}  // namespace
