/*
 * Checks how held keys, soft buttons, injected buttons, the pause state and the stylus become pad
 * words. A test picks a key map with Input_SetMode, sets key state with Keys_SetDown or Press, and
 * calls Input_ReadPad, which fills PadWords for the current player and passes the stylus on.
 * Further tests cover direct key queries, key names and characters, typed words, start-up and
 * close-down, and the screenshot key. Key state and mode are global and last from one read to the
 * next, so the order of steps inside a test matters.
 */
#include "game/engine/pad.h"
#include "game/frontend/settings.h"
#include "pc/D3dTimer.h"
#include "tests/input/input_fixture.h"

namespace input_test {
namespace {

// These four must stay consecutive: the table test turns a code into a button index by subtracting
// kSoftA, so 103 becomes Press(2).
constexpr int kSoftA = 101, kSoftB = 102, kSoftC = 103, kSoftD = 104;
constexpr int kCal = 193, kCon = 194, kMsg = 195, kHome = 196, kRec = 197, kWireless = 198;

// The keys held together in one mode and the exact word they must give; an extra bit fails the
// case as much as a missing one.
struct PadCase {
  const char* name;
  int mode;
  bool resetMap;  // the bindings after a reset instead of the initial ones
  std::vector<int> keys;
  uint16_t word;
};

TEST_F(InputTest, PadWordsUnderEachMap) {
  // Mode 0 is a level, 1 the front end and 2 the editor. The level rows run under both sets of
  // bindings because they differ: 13 gives Cross at first and nothing after a reset, while 104
  // does the opposite. Letters such as 'A' are character codes, here 65.
  const PadCase cases[] = {
      {"level Enter jumps", 0, false, {13}, PADW_CROSS},
      {"level SoftA grabs", 0, false, {kSoftA}, PADW_SQUARE},
      {"level SoftB kicks, SoftC grinds", 0, false, {kSoftB, kSoftC}, PADW_CIRCLE | PADW_TRIANGLE},
      {"level SoftD is unbound at first", 0, false, {kSoftD}, 0},
      {"level Calendar spins right", 0, false, {kCal}, PADW_R1},
      {"level Contacts switches", 0, false, {kCon}, PADW_R2},
      {"level Record pauses, Messaging is the camera", 0, false, {kRec, kMsg}, PADW_START | PADW_SELECT},
      {"level directions", 0, false, {37, 38, 39, 40}, PADW_LEFT | PADW_UP | PADW_RIGHT | PADW_DOWN},
      {"level after reset: SoftD jumps", 0, true, {kSoftD}, PADW_CROSS},
      {"level after reset: Enter is unbound", 0, true, {13}, 0},
      {"level after reset: spins and nollie", 0, true, {kCal, kCon, kMsg}, PADW_L1 | PADW_L2 | PADW_R1},
      {"level after reset: Home switches", 0, true, {kHome}, PADW_R2},
      {"level after reset: A, S and D", 0, true, {'A', 'S', 'D'}, PADW_TRIANGLE | PADW_SQUARE | PADW_CIRCLE},
      {"front end Home is Triangle", 1, false, {kHome}, PADW_TRIANGLE},
      {"front end Enter, Calendar, Contacts", 1, false, {13, kCal, kCon}, PADW_CROSS | PADW_SQUARE | PADW_CIRCLE},
      {"front end Record, Messaging", 1, false, {kRec, kMsg}, PADW_START | PADW_SELECT},
      {"front end soft buttons give nothing", 1, false, {kSoftA, kSoftB, kSoftC, kSoftD}, 0},
      {"front end Wireless gives nothing", 1, false, {kWireless}, 0},
      {"editor equals the front end", 2, false, {kHome, 13, 38}, PADW_TRIANGLE | PADW_CROSS | PADW_UP},
      {"code 28 is always Cross", 1, false, {28}, PADW_CROSS},
      {"level A grinds, S pushes, D grabs", 0, false, {'A', 'S', 'D'}, PADW_TRIANGLE | PADW_SQUARE | PADW_CIRCLE},
      {"level Wireless spins left, Home is the nollie", 0, false, {kWireless, kHome}, PADW_L1 | PADW_L2},
      {"unmapped key", 0, false, {66}, 0},
  };
  for (const PadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Keys, soft buttons and bindings are cleared separately, since anything still held would add
    // bits to the next case's word. Input_InitKeyMap follows the reset so that its bindings are
    // the ones left in place.
    Keys_ResetForTest();
    TouchPad_ResetForTest();
    Input_ResetForTest();
    if (c.resetMap) Input_InitKeyMap();
    Input_SetMode(c.mode);
    for (int k : c.keys) {
      if (k >= kSoftA && k <= kSoftD)
        Press(k - kSoftA);
      else
        Keys_SetDown(k, true);
    }
    Input_ReadPad();
    EXPECT_EQ(PadWords[0], c.word);
    EXPECT_EQ(PadWords[1], 0);
    // Player 0 has the low 16 bits of the packed value, so with player 1 at zero it equals the
    // plain word.
    EXPECT_EQ(Input_GetPadWords(), c.word);
  }
}

TEST_F(InputTest, WhilePausedEnterGivesCrossEvenUnbound) {
  Input_InitKeyMap();  // Enter bound to nothing in the level map
  Input_SetMode(0);
  Keys_SetDown(13, true);
  Input_ReadPad();
  // Read once unpaused to show that Enter really is unbound; the Cross after pausing then comes
  // from the pause rule and not from the map.
  EXPECT_EQ(PadWords[0], 0);
  GamePaused = 1;
  Input_ReadPad();
  EXPECT_EQ(PadWords[0], PADW_CROSS);
}

// Follows the suppression flag through its life. A paused read with nothing held arms it, a stylus
// touch then blanks the mapped keys, and an unpaused read drops it. Each stage relies on keys left
// down by the one before.
TEST_F(InputTest, StylusSuppressionInALevel) {
  Input_InitKeyMap();
  Input_SetMode(0);
  GamePaused = 1;
  // Paused with nothing held: suppression armed.
  Input_ReadPad();
  EXPECT_EQ(StylusSuppressed, 1);
  // A stylus touch (with a key held) now clears the key input.
  Keys_SetDown(1, true);
  // Calendar would give L1 under the reset bindings, so a zero word shows that the clear took
  // place.
  Keys_SetDown(kCal, true);
  Input_ReadPad();
  EXPECT_EQ(PadWords[0], 0);
  EXPECT_EQ(StylusSuppressed, 1);
  // An injected button and code 28 still get through after the clear.
  Input_InjectPadButton(PADW_START);
  Keys_SetDown(28, true);
  Input_ReadPad();
  EXPECT_EQ(PadWords[0], PADW_START | PADW_CROSS);
  // Released here, or its Cross would show up in the later words.
  Keys_SetDown(28, false);
  // Unpaused: the flag goes and the keys count again.
  GamePaused = 0;
  Input_ReadPad();
  EXPECT_EQ(StylusSuppressed, 0);
  Input_ReadPad();
  EXPECT_EQ(PadWords[0], PADW_L1);
  // Paused with a key held: the flag is not armed, the touch changes nothing.
  GamePaused = 1;
  Input_ReadPad();
  EXPECT_EQ(StylusSuppressed, 0);
  EXPECT_EQ(PadWords[0], PADW_L1);
}

TEST_F(InputTest, NoSuppressionOutsideALevel) {
  Input_SetMode(1);
  GamePaused = 1;
  Input_ReadPad();
  EXPECT_EQ(StylusSuppressed, 0);
  // The flag is forced on by hand. In the front end a read neither obeys it nor clears it, so Home
  // still gives Triangle.
  StylusSuppressed = 1;
  Keys_SetDown(1, true);
  Keys_SetDown(kHome, true);
  Input_ReadPad();
  EXPECT_EQ(PadWords[0], PADW_TRIANGLE);
  EXPECT_EQ(StylusSuppressed, 1);
}

// An injected button lasts for one read, which also sets InjectedPadButton back to 0.
TEST_F(InputTest, InjectedStartCountsOnce) {
  Input_SetMode(1);
  Input_InjectPadButton(PADW_START);
  Input_ReadPad();
  EXPECT_EQ(Input_GetPadWords(), PADW_START);
  Input_ReadPad();
  EXPECT_EQ(Input_GetPadWords(), 0u);
  EXPECT_EQ(InjectedPadButton, 0);
}

TEST_F(InputTest, WordGoesToTheCurrentPlayer) {
  Input_SetMode(1);
  Keys_SetDown(13, true);
  CurrentPlayerIndex = 1;
  // Both types are zeroed so that the read has to set them, including the one for the player who
  // gets no word.
  PadRecords[0].type = PadRecords[1].type = 0;
  Input_ReadPad();
  EXPECT_EQ(Input_GetPadWords(), static_cast<uint32_t>(PADW_CROSS) << 16);
  EXPECT_EQ(PadRecords[0].type, PAD_TYPE_DIGITAL);
  EXPECT_EQ(PadRecords[1].type, PAD_TYPE_DIGITAL);
  CurrentPlayerIndex = 0;
  // Back at player 0, the comparison with a bare Cross also shows that player 1's half was
  // emptied.
  Input_ReadPad();
  EXPECT_EQ(Input_GetPadWords(), static_cast<uint32_t>(PADW_CROSS));
}

TEST_F(InputTest, ModesSelectMapsAndTheStylusLayer) {
  Input_SetMode(0);
  EXPECT_EQ(InputMode, 0);
  EXPECT_EQ(CurrentKeyMap, &LevelKeyMap);
  EXPECT_EQ(StylusLayerActive, 0);
  // Entering a level closes the stylus menu layer; modes 1 and 2 switch it on again.
  EXPECT_TRUE(Printed("MENUPC_Close()"));
  Input_SetMode(2);
  EXPECT_EQ(CurrentKeyMap, &EditorKeyMap);
  EXPECT_EQ(StylusLayerActive, 1);
  Input_SetMode(0);
  EXPECT_EQ(StylusLayerActive, 0);
  Input_SetMode(1);
  EXPECT_EQ(CurrentKeyMap, &FrontEndKeyMap);
  EXPECT_EQ(StylusLayerActive, 1);
}

// A mouse message is only recorded; the next Input_ReadPad hands it to the layer, scaled. Across,
// 640 becomes 512, so 320 gives 256; down, values are halved, so 240 gives 120.
TEST_F(InputTest, StylusReachesTheStylusLayer) {
  Input_SetMode(1);
  Input_OnMouseMessage(WM_LBUTTONDOWN, Pos(320, 240));
  Input_ReadPad();
  EXPECT_EQ(Stylus.mX, 256);
  EXPECT_EQ(Stylus.mY, 120);
  EXPECT_EQ(Stylus.mDown, 1);
  Input_OnMouseMessage(WM_MOUSEMOVE, Pos(640, 0));
  Input_ReadPad();
  EXPECT_EQ(Stylus.mX, 512);
  EXPECT_EQ(Stylus.mMoved, 1);
  Input_OnMouseMessage(WM_LBUTTONUP, Pos(640, 0));
  Input_ReadPad();
  EXPECT_EQ(Stylus.mDown, 0);
  EXPECT_EQ(Stylus.mTap, 1);
  // In a level the layer is closed and not updated.
  Input_SetMode(0);
  Input_OnMouseMessage(WM_LBUTTONDOWN, Pos(10, 10));
  Input_ReadPad();
  // The layer keeps its last position of 512, while InputStylusState still follows the raw message
  // and holds 10.
  EXPECT_EQ(Stylus.mX, 512);
  EXPECT_EQ(InputStylusState.down, 1);
  EXPECT_EQ(InputStylusState.x, 10);
}

TEST_F(InputTest, KeyQueries) {
  Input_SetMode(1);
  EXPECT_EQ(Input_FirstKeyDown(), 0);
  Press(0);
  EXPECT_EQ(Input_FirstKeyDown(), 101);  // the front-end map ignores it, the query does not
  Input_ReadPad();
  EXPECT_EQ(PadWords[0], 0);
  // Lets go of soft button 0, so 101 no longer counts as held.
  TouchPad_Clear();
  Press(3);
  EXPECT_EQ(Input_IsKeyDown(104), 1);
  // 104 + 0x300 is 0x368, and only the low byte 0x68, which is 104, is looked up.
  EXPECT_EQ(Input_IsKeyDownByte(104 + 0x300), 1);
  Keys_SetDown(40, true);
  // 40 and 104 are both down; the lowest code wins.
  EXPECT_EQ(Input_FirstKeyDown(), 40);
  Keys_SetDown(7, true);
  Keys_SetDown(208, true);
  EXPECT_EQ(Input_FirstKeyDown(), 40);  // 8..207 only
  const uint8_t list[4] = {13, 40, 0, 0};
  EXPECT_EQ(Input_AnyKeyDown(list), 1);
  // A zero ends the list, so the 40 behind it is not looked at although that key is down.
  const uint8_t none[4] = {0, 40, 0, 0};
  EXPECT_EQ(Input_AnyKeyDown(none), 0);
  // A pressed-since bit alone is not a held key.
  Keys_SetDown(50, true);
  Keys_SetDown(50, false);
  EXPECT_EQ(Input_IsKeyDown(50), 0);
}

TEST_F(InputTest, KeyNamesAndCharacters) {
  struct NameCase {
    int code;
    const char* name;
  };
  const NameCase names[] = {{0, "-?-"},     {1, "ESC"},      {3, "2 "},       {13, "Enter"},  {52, "."},
                            {59, "F1"},     {68, "F10"},     {84, ".54."},    {101, "SoftA"}, {104, "SoftD"},
                            {176, ".B0."},  {185, ".B0."},   {193, "Calendar"}, {198, "Wireless"},
                            {199, "HOME"},  {200, "UP"},     {238, "MEDIASLCT"}, {255, ".FF."}};
  for (const NameCase& n : names) EXPECT_STREQ(Input_GetKeyName(n.code), n.name) << n.code;
  struct CharCase {
    int code;
    int ch;
  };
  // Characters go by the code's place in the table and not by the key's name: 13 is named Enter
  // but types '=', and 38 is named Up but types 'L'.
  const CharCase chars[] = {{0, 'x'},   {1, 27},   {2, '1'},   {11, '0'},  {13, '='},  {14, 8},
                            {16, 'Q'},  {28, '\r'}, {38, 'L'}, {40, '\''}, {41, 0},    {43, '\\'},
                            {57, ' '},  {71, '7'},  {83, '.'}, {84, '\r'}, {154, '\r'}, {179, '/'},
                            {200, 0}};
  for (const CharCase& c : chars) EXPECT_EQ(Input_KeyToChar(c.code), c.ch) << c.code;
}

TEST_F(InputTest, TypedWordMatches) {
  // One full key press: down, still held, released. The three results are joined so that a match
  // at any step shows.
  auto type = [](int code) {
    Keys_SetDown(code, true);
    int r = Input_MatchTypedWord("qw");
    int again = Input_MatchTypedWord("qw");  // still held: not taken twice
    Keys_SetDown(code, false);
    int up = Input_MatchTypedWord("qw");
    return r | again | up;
  };
  EXPECT_EQ(type(16), 0);  // 'Q'
  EXPECT_EQ(type(17), 1);  // 'W': "QW" matches without case
  // A wrong start needs the clear key.
  EXPECT_EQ(type(17), 0);
  EXPECT_EQ(type(16), 0);
  EXPECT_EQ(type(17), 0);
  EXPECT_EQ(type(15), 0);
  EXPECT_EQ(type(16), 0);
  EXPECT_EQ(type(17), 1);
  // Sixteen characters without a match: nothing more is taken until cleared.
  for (int i = 0; i < 16; ++i) type(30);
  EXPECT_EQ(type(16), 0);
  EXPECT_EQ(type(17), 0);
  type(15);
  type(16);
  EXPECT_EQ(type(17), 1);
}

TEST_F(InputTest, OpenAndClose) {
  // The settings start at values that differ from the expected ones, so the checks below show that
  // start-up filled them in.
  for (PlayerSettings& p : Settings.mPlayers) p = PlayerSettings{0, 0, 0, {9, 9, 9, 9}};
  // The variable only lends its address, as a window handle that isn't null.
  int marker = 0;
  HWND window = reinterpret_cast<HWND>(&marker);
  InitDirectInput(window, nullptr);
  EXPECT_TRUE(Printed("InitDirectInput()\n"));
  EXPECT_TRUE(Printed("PCINPUT_Load \n"));
  EXPECT_EQ(Keys_GXOpenCalls(), 1);
  EXPECT_EQ(Keys_CaptureWindow(), window);
  for (const PlayerSettings& p : Settings.mPlayers) {
    EXPECT_EQ(p.mAutokick, 1);
    EXPECT_EQ(p.mButtonMap[3], 3);
  }
  EXPECT_EQ(ListOf("JUMP"), std::vector<int>{kSoftD});
  Input_Close();
  EXPECT_EQ(Keys_GXCloseCalls(), 1);
  EXPECT_EQ(Keys_CaptureWindow(), nullptr);
  Input_SetCursorPos(12, 34);
  EXPECT_EQ(Keys_CursorPos().x, 12);
  EXPECT_EQ(Keys_CursorPos().y, 34);
  Input_SetKeyboardConfigFlag(0);
  EXPECT_EQ(KeyboardConfigFlag, 0);
}

TEST_F(InputTest, ScreenshotKeySearchesOncePerRead) {
  Input_SetMode(1);
  LastScreenshotTick = TickCounters.game + 1;  // a search is due
  // The first update runs without the key, so the later print can be put down to code 67.
  Input_Update();
  EXPECT_FALSE(Printed("SCREENSHOT "));
  Keys_SetDown(67, true);
  Input_Update();  // returns although the key stays held
  EXPECT_TRUE(Printed("SCREENSHOT "));
}

}  // namespace
}  // namespace input_test
