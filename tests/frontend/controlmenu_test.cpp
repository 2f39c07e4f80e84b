// The control set-up: the rows' key names from the level key map (rows 3
// and 4 crossed against their pad numbers), accept writing the bindings to
// the file and back reading them from it, the buttons that end the screen,
// the highlight wrapping over the fifteen rows, and the stylus reset after.
#include "game/frontend/Menu.h"
#include "game/screens/controlmenu.h"
#include "tests/frontend/setup_fixture.h"

namespace {

using setupfx::Tap;

class ControlMenuTest : public SetupScreensTest {
 protected:
  static std::string Col(const ControlMenuScreen& s, int32_t row, int32_t column) {
    return s.mRows[row]->mColumns[column].text;
  }
  static const uint8_t* Keys(const char* action) {
    for (const InputAction& a : InputActions)
      if (std::string(a.name) == action) return LevelKeyMap.slots[a.slot];
    return nullptr;
  }
};

TEST_F(ControlMenuTest, RowsShowTheKeyNamesOfTheirActions) {
  ControlMenuScreen screen;
  struct Case {
    int32_t row;
    const char* first;
    const char* second;
  } cases[] = {
      {0, "PDA", ""},        {1, "Enter", " "},    {2, "SoftC", "A"},  {3, "SoftB", "D"},  {4, "SoftA", "S"},
      {5, "Wireless", " "},  {11, "Up", " "},      {12, "Down", " "},  {13, "Left", " "},  {14, "Right", " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Col(screen, c.row, 1), c.first) << c.row;
    if (c.row != 0) {
      EXPECT_EQ(Col(screen, c.row, 2), c.second) << c.row;
    }
    EXPECT_EQ(screen.mRows[c.row]->mColumns[1].xOffset, 220) << c.row;
  }
  EXPECT_EQ(screen.mRows[1]->mColumns[2].xOffset, 330);
  EXPECT_STREQ(screen.mRows[11]->mText, "LEAN/EXIT POOL/BALANCE");
  // Rows 3 and 4: the key lists of KICK and GRAB, the pad numbers of GRAB and KICK.
  EXPECT_EQ(ControlMenuTable[3].keyPair, Keys("KICK"));
  EXPECT_EQ(ControlMenuTable[4].keyPair, Keys("GRAB"));
  EXPECT_EQ(ControlMenuTable[3].padButton, &JoypadValues[2]);
  EXPECT_EQ(ControlMenuTable[4].padButton, &JoypadValues[3]);
  EXPECT_EQ(ControlMenuTable[11].padButton, nullptr);
  EXPECT_EQ(ControlMenuTable[0].keyPair, nullptr);
  // Rows 1..14 stand 9 apart from y 80.
  EXPECT_EQ(screen.mRows[1]->mY, 80);
  EXPECT_EQ(screen.mRows[14]->mY, 80 + 9 * 13);
  EXPECT_EQ(screen.mMenu->mH, 170);
}

TEST_F(ControlMenuTest, UpAndDownWrapOverTheFifteenRows) {
  ControlMenuScreen screen;
  ASSERT_EQ(screen.mMenu->GetHighlightedId(), 0);
  struct Case {
    int button;
    int32_t want;
  } cases[] = {{PAD_UP, 14}, {PAD_DOWN, 0}, {PAD_DOWN, 1}, {PAD_UP, 0}};
  for (const Case& c : cases) {
    DB_Swap();
    Press(0, c.button);
    screen.Draw(0, 0);
    Hold(0, c.button, false);
    screen.Draw(0, 0);
    EXPECT_EQ(screen.mMenu->GetHighlightedId(), c.want);
  }
}

TEST_F(ControlMenuTest, ButtonsThatEndTheScreen) {
  struct Case {
    uint32_t bits;
    int32_t result;
    int sound;
  } cases[] = {{PADW_CROSS, 1, 145}, {PADW_START, 1, 145}, {PADW_TRIANGLE, -1, 147}};
  for (const Case& c : cases) {
    setupfx::Played.clear();
    setupfx::Script s;
    s.words = {0, 0};
    Tap(s.words, c.bits);
    EXPECT_EQ(RunWith(s, ControlMenu_ModuleEntry), c.result) << c.bits;
    ASSERT_FALSE(setupfx::Played.empty());
    EXPECT_EQ(setupfx::Played.back(), c.sound);
    EXPECT_EQ(s.read, 3u);  // the frame of the press ends it
    EXPECT_EQ(TheControlMenu, nullptr);
    EXPECT_EQ(HostScreenId, 0u);
  }
}

TEST_F(ControlMenuTest, AcceptMakesTheFileEqualTheMap) {
  // No file yet: the map as it stands is what the screen shows and writes.
  uint8_t* jump = const_cast<uint8_t*>(Keys("JUMP"));
  jump[0] = KEY_SOFT_D;
  setupfx::Script s;
  Tap(s.words, PADW_CROSS);
  EXPECT_EQ(RunWith(s, ControlMenu_ModuleEntry), 1);
  EXPECT_EQ(FileValue("KEYBOARD", "JUMP"), "SoftD");
  EXPECT_EQ(FileValue("KEYBOARD", "UP"), "Up");
  EXPECT_EQ(FileValue("JOYPAD", "GRAB"), "2");
}

TEST_F(ControlMenuTest, BackMakesTheMapEqualTheFile) {
  Config_SetString("KEYBOARD", "JUMP", "SoftD");
  PCINPUT_Load();
  uint8_t* jump = const_cast<uint8_t*>(Keys("JUMP"));
  ASSERT_EQ(jump[0], KEY_SOFT_D);
  setupfx::Script s;
  s.words = {0, 0, 0};
  Tap(s.words, PADW_TRIANGLE);
  // The map changes while the screen runs (as a rebinding would).
  s.onRead = [jump](size_t i) {
    if (i == 1) jump[0] = 13;
  };
  EXPECT_EQ(RunWith(s, ControlMenu_ModuleEntry), -1);
  EXPECT_EQ(jump[0], KEY_SOFT_D);
  EXPECT_EQ(FileValue("KEYBOARD", "JUMP"), "SoftD");
}

TEST_F(ControlMenuTest, TheTapThatEndedTheScreenWaitsForARelease) {
  Stylus.mHoverMode = 0;
  StylusLayerActive = 0;
  setupfx::Script s;
  Tap(s.words, PADW_CROSS);
  EXPECT_EQ(RunWith(s, ControlMenu_ModuleEntry), 1);
  EXPECT_EQ(Stylus.mHoverMode, 1);
  EXPECT_EQ(StylusLayerActive, 1);
}

}  // namespace
