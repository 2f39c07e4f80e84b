// The name entry and the text menu wrapper.
#include <string>

#include "game/engine/sfx.h"
#include "game/frontend/commonfe.h"
#include "game/frontend/create_ui.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

// Drives the name entry grid and the text menu with simulated pad presses, then checks the
// returned code, the sound and the text left behind. Key turns a cell id into one confirmed
// keystroke, so the tests can spell names cell by cell. Played refers to the sound log shared with
// the fixture, so it has to be emptied just before the call whose sounds are checked.
std::vector<int>& Played = PlayedSounds();

class NameControlTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    RecordSounds();
  }
  void TearDown() override {
    SFX_SetSoundCalls(nullptr);
    FrontendTest::TearDown();
  }
  // Highlights the cell and presses confirm; the result and the sound.
  static std::pair<int32_t, int> Key(NameControl& n, int32_t id) {
    n.mGrid->HighlightId(id);
    Press(0, PAD_CROSS);
    Played.clear();
    const int32_t r = n.HandleInput(MENU_DIR_NONE);
    // Only the last sound counts; 0 stands for a silent call.
    return {r, Played.empty() ? 0 : Played.back()};
  }
};

TEST_F(NameControlTest, EntryTable) {
  NameControl n(font, 8, 256, 100, 256, 150, 2, 1, 1, 0, 0);
  struct Step {
    const char* what;
    int32_t cell;
    int32_t result;
    int sound;
    const char* name;
  };
  n.SetName("");
  // The rows build on each other: each starts from the name the row before left, so their order
  // matters. Sound 189 goes with a refused key and 180 with an accepted one. The leading space
  // counts towards the maximum: " ACDEFGH" is 8 characters, so 'I' is refused. END strips only at
  // the end, so " ACDEFG " keeps its first space.
  const Step steps[] = {
      {"END on an empty name", NAME_CELL_END, 0, 189, ""},
      {"DEL on an empty name", NAME_CELL_DEL, 0, 189, ""},
      {"a space", NAME_CELL_SPACE, 0, 180, " "},
      {"END on spaces only", NAME_CELL_END, 0, 189, " "},
      {"A", 'A', 0, 180, " A"},
      {"B", 'B', 0, 180, " AB"},
      {"DEL", NAME_CELL_DEL, 0, 180, " A"},
      {"C..", 'C', 0, 180, " AC"},
      {"D", 'D', 0, 180, " ACD"},
      {"E", 'E', 0, 180, " ACDE"},
      {"F", 'F', 0, 180, " ACDEF"},
      {"G", 'G', 0, 180, " ACDEFG"},
      {"8th", 'H', 0, 180, " ACDEFGH"},
      {"a ninth character at maximum 8", 'I', 0, 189, " ACDEFGH"},
      {"DEL removes the eighth", NAME_CELL_DEL, 0, 180, " ACDEFG"},
      {"a trailing space", NAME_CELL_SPACE, 0, 180, " ACDEFG "},
      {"END strips trailing spaces", NAME_CELL_END, 1, 180, " ACDEFG"},
  };
  for (const Step& s : steps) {
    const auto [r, sound] = Key(n, s.cell);
    EXPECT_EQ(r, s.result) << s.what;
    EXPECT_EQ(sound, s.sound) << s.what;
    EXPECT_STREQ(n.GetName(), s.name) << s.what;
  }
  // Below the minimum (2) END is refused.
  n.SetName("Z");
  EXPECT_EQ(Key(n, NAME_CELL_END), (std::pair<int32_t, int>{0, 189}));
  // Back cancels and keeps the name.
  Press(0, PAD_TRIANGLE);
  Played.clear();
  EXPECT_EQ(n.HandleInput(MENU_DIR_NONE), 2);
  EXPECT_EQ(Played, (std::vector<int>{176}));
  EXPECT_STREQ(n.GetName(), "Z");
}

TEST_F(NameControlTest, SetNameCutsTheTextWhereTheLengthIsSet) {
  NameControl n(font, 8, 256, 100, 256, 150, 1, 1, 1, 1, 0);
  EXPECT_STREQ(n.GetName(), "EMPTY");
  EXPECT_EQ(Key(n, NAME_CELL_END).first, 1);  // the initial name is accepted
  n.SetName("ABCDEFGHIJ");
  // SetName stops one short of the maximum, 7 of 8 here, although typing can fill all 8.
  EXPECT_EQ(n.mLength, 7);
  EXPECT_STREQ(n.GetName(), "ABCDEFG");  // END can no longer accept more than it shows
  EXPECT_EQ(Key(n, NAME_CELL_END).first, 1);
  EXPECT_STREQ(n.GetName(), "ABCDEFG");
  // A 31-character field never takes a 32nd character.
  NameControl wide(font, 31, 256, 100, 256, 150, 1, 1, 1, 1, 0);
  const std::string thirtyTwo(32, 'Q');
  wide.SetName(thirtyTwo.c_str());
  EXPECT_EQ(std::string(wide.GetName()).size(), 30u);
  // SetName left 30 of 31 characters, so the first 'R' fits and the other four are refused; index
  // 31 stays the terminator.
  for (int i = 0; i < 5; ++i) Key(wide, 'R');
  EXPECT_EQ(std::string(wide.GetName()).size(), 31u);
  EXPECT_EQ(wide.mName[31], '\0');
  // The grid: 26 letters, digits, punctuation, SPC, DEL and END.
  EXPECT_EQ(wide.mGrid->mColumns, 9);
  int32_t cells = 0;
  // Grid slots without a cell are null and are skipped, which leaves 44.
  for (TextMenuItem* c : wide.mCells) cells += c != nullptr;
  EXPECT_EQ(cells, 26 + 10 + 5 + 3);
}

TEST_F(NameControlTest, TextWrapperReportsTheChosenIdOrBack) {
  const char* texts[] = {"PARKS", "ONE", "TWO"};
  const int32_t ids[] = {-1, 4, 9};
  TextMenuWrapper w(texts, ids, 3, "test.fnt", 0);
  // The row with id -1 is a heading, so the highlight starts on the next row, id 4.
  EXPECT_EQ(w.mMenu->GetHighlightedId(), 4);
  Press(0, PAD_DOWN);
  w.Update();
  EXPECT_EQ(w.mMenu->GetHighlightedId(), 9);
  Press(0, PAD_CROSS);
  EXPECT_EQ(w.HandleButtons(), 1);
  EXPECT_EQ(w.GetSelection(), 9);
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(w.HandleButtons(), 1);
  EXPECT_EQ(w.GetSelection(), -1);
  // Each press is used up by the call that handles it, so with no new press the result is 0.
  EXPECT_EQ(w.HandleButtons(), 0);
  // Only headings: nothing highlighted, a confirm gives -1.
  const int32_t headings[] = {-1, -2};
  TextMenuWrapper h(texts, headings, 2, "test.fnt", 1);
  Press(0, PAD_CROSS);
  EXPECT_EQ(h.HandleButtons(), 1);
  EXPECT_EQ(h.GetSelection(), -1);
}

}  // namespace
