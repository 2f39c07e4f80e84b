/*
 * Checks how key bindings move between configuration text, LevelKeyMap and JoypadValues. The usual
 * path is OpenConfig with chosen sections, then PCINPUT_Load or the whole InitDirectInput
 * start-up, then a look at the live tables through ListOf and SameMap. Stored text is checked with
 * ConfigValue after ReopenConfig. The tables and ConfigFile are global, so a test that runs
 * several loads has to put the starting state back itself.
 */
#include "tests/input/input_fixture.h"

namespace input_test {
namespace {

constexpr int kSoftA = 101, kSoftC = 103, kSoftD = 104;
constexpr int kCal = 193, kMsg = 195;

// Input_InitKeyMap writes straight into LevelKeyMap, so the current map is set aside and put back.
// That lets a test compare against the reset bindings without disturbing the map it is checking.
KeyMap ResetMap() {
  KeyMap saved = LevelKeyMap;
  Input_InitKeyMap();
  KeyMap m = LevelKeyMap;
  LevelKeyMap = saved;
  return m;
}

// The codes an action's list must hold, in order; an empty vector means the action is unbound.
struct Expect {
  const char* action;
  std::vector<int> codes;
};

// One load and its outcome. A keyboard entry whose key repeats an earlier one is not part of the
// first load: it is stored afterwards and loaded again.
struct LoadCase {
  const char* name;
  bool fromReset;  // start from the bindings after a reset, else the initial ones
  std::vector<ContentConfigKey> keyboard;
  std::vector<ContentConfigKey> joypad;
  // True when the load must reject its input. One bad entry, keyboard or joypad, then replaces the
  // whole level map, not just that action.
  bool resets;
  std::vector<Expect> expect;
};

TEST_F(InputTest, LoadCases) {
  // Duplicates are judged on the finished map. JUMP=SoftA alone clashes because GRAB starts with
  // 101, but with GRAB=Enter in the same load JUMP ends as {101} and GRAB as {13}, so nothing is
  // shared. Joypad values from -1 to 32 pass, and -1 may be shared while other equal values are
  // rejected.
  const LoadCase cases[] = {
      {"two keys for one action", false, {{"JUMP", "Enter,SoftD"}}, {}, false, {{"JUMP", {13, kSoftD}}}},
      {"names compare without case", false, {{"JUMP", "soFTd"}}, {}, false, {{"JUMP", {kSoftD}}}},
      {"hexadecimal form", false, {{"UP", ".C8."}}, {}, false, {{"UP", {200}}}},
      {"four tokens: the first three count", false, {{"SPINLEFT", "A,S,D,F"}}, {}, false,
       {{"SPINLEFT", {30, 31, 32}}}},
      {"a swap is no duplicate", false, {{"JUMP", "SoftA"}, {"GRAB", "Enter"}}, {}, false,
       {{"JUMP", {kSoftA}}, {"GRAB", {13}}}},
      {"empty text is no key", false, {{"KICK", ""}}, {}, false, {{"KICK", {}}}},
      {"no-key name clears the list", false, {{"CAMERA", "-?-"}}, {}, false, {{"CAMERA", {}}}},
      {"no-key names between keys are skipped", false, {{"JUMP", "-?-,Enter,-?-"}}, {}, false, {{"JUMP", {13}}}},
      {"no-key name on an empty list", true, {{"CAMERA", "-?-"}}, {}, false, {{"CAMERA", {}}}},
      {"missing keys keep the reset bindings", true, {{"GRIND", "SoftC"}}, {}, false,
       {{"JUMP", {kSoftD}}, {"SPINLEFT", {kCal}}}},
      {"a shorter list drops the old keys", false, {{"JUMP", "Enter,SoftD"}, {"JUMP", "Enter"}}, {}, false, {}},
      {"same key at the same place of two lists", false, {{"JUMP", "SoftA"}}, {}, true, {}},
      {"same key at another place", false, {{"JUMP", "Up,SoftA"}}, {}, true, {}},
      {"same key twice in one list is allowed", false, {{"JUMP", "Enter,Enter"}}, {}, false, {{"JUMP", {13, 13}}}},
      {"unknown name", false, {{"CAMERA", "NoSuchKey"}}, {}, true, {}},
      {"empty token", false, {{"JUMP", "Enter,,SoftD"}}, {}, true, {}},
      {"hexadecimal zero is no key", false, {{"JUMP", ".00."}}, {}, true, {}},
      {"joypad defaults", false, {}, {{"PAUSE", "-1"}, {"CAMERA", "-1"}}, false, {}},
      {"joypad 33", false, {}, {{"JUMP", "33"}}, true, {}},
      {"joypad -2", false, {}, {{"KICK", "-2"}}, true, {}},
      {"joypad 32 is the top", false, {}, {{"PAUSE", "32"}}, false, {}},
      {"joypad equal values", false, {}, {{"GRIND", "3"}}, true, {}},
      {"joypad text keeps the value", false, {}, {{"JUMP", "abc"}}, false, {}},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Bindings loaded by the previous case would otherwise be this case's starting point.
    // Input_InitKeyMap has to come after the reset, which brings back the initial bindings.
    ConfigFile.Clear();
    Input_ResetForTest();
    if (c.fromReset) Input_InitKeyMap();
    std::vector<ContentConfigSection> sections = {{"VERSION", {{"VERSION", CONFIG_VERSION}}}};
    if (!c.joypad.empty()) sections.push_back({"JOYPAD", c.joypad});
    // A repeated key stands for a second load of the same section.
    std::vector<ContentConfigKey> first, second;
    // For {JUMP "Enter,SoftD"}, {JUMP "Enter"} the first entry goes to first and the other to
    // second, since its key is already in first.
    for (const auto& k : c.keyboard) {
      bool seen = false;
      for (const auto& f : first) seen = seen || f.key == k.key;
      (seen ? second : first).push_back(k);
    }
    // An empty section is left out altogether, so the later check for a missing KEYBOARD section
    // means something.
    if (!first.empty()) sections.push_back({"KEYBOARD", first});
    OpenConfig(sections);
    KeyMap before = LevelKeyMap;
    PCINPUT_Load();
    if (!second.empty()) {
      // The second load must replace {13, 104} with {13}, not merge into it. The expected value is
      // fixed, so a new case with a repeated key has to end with JUMP on Enter.
      for (const auto& k : second) Config_SetString("KEYBOARD", k.key.c_str(), k.value.c_str());
      PCINPUT_Load();
      EXPECT_EQ(ListOf("JUMP"), std::vector<int>{13});
    }
    if (c.resets) {
      EXPECT_TRUE(SameMap(LevelKeyMap, ResetMap()));
      // Both sections are written back with the reset bindings.
      ReopenConfig();
      EXPECT_EQ(ConfigValue("KEYBOARD", "JUMP"), "SoftD");
      EXPECT_EQ(ConfigValue("KEYBOARD", "CAMERA"), "-?-");
      EXPECT_EQ(ConfigValue("KEYBOARD", "SWITCH"), "Home");
      EXPECT_EQ(ConfigValue("JOYPAD", "JUMP"), "1");
      EXPECT_EQ(ConfigValue("JOYPAD", "GRIND"), "4");
      EXPECT_EQ(ConfigValue("JOYPAD", "CAMERA"), "-1");
    } else {
      // Nothing is written by a load that succeeds.
      ReopenConfig();
      EXPECT_EQ(ConfigFile.GetSection(u"KEYBOARD") != nullptr, !first.empty() || !second.empty());
      // A load with joypad entries only must leave the keyboard bindings as they were.
      if (c.expect.empty() && c.keyboard.empty()) {
        EXPECT_TRUE(SameMap(LevelKeyMap, before));
      }
    }
    // Runs after either outcome, so a case may also list codes it expects after a reset.
    for (const Expect& e : c.expect) EXPECT_EQ(ListOf(e.action), e.codes) << e.action;
  }
}

// Slots 0, 8 and 9 belong to JUMP, PAUSE and CAMERA. Slot 1, GRIND, is absent from the section and
// keeps its 4.
TEST_F(InputTest, JoypadValuesAreReadAndKept) {
  OpenConfig({{"JOYPAD", {{"JUMP", "9"}, {"PAUSE", "12"}, {"CAMERA", "-1"}}}});
  PCINPUT_Load();
  EXPECT_EQ(JoypadValues[0], 9);
  EXPECT_EQ(JoypadValues[8], 12);
  EXPECT_EQ(JoypadValues[9], -1);
  EXPECT_EQ(JoypadValues[1], 4);
}

TEST_F(InputTest, SaveAndLoadRoundTrip) {
  OpenConfig({});
  SetList("JUMP", {13, kSoftD, 3});  // "2 " keeps its trailing space
  SetList("UP", {200});              // "UP" reads as "Up": written in hexadecimal
  SetList("CAMERA", {});
  SetList("SWITCH", {185, 176});  // two codes named ".B0."
  SetList("GRIND", {199, 84});
  JoypadValues[3] = 17;
  KeyMap saved = LevelKeyMap;
  PCINPUT_Save();
  ReopenConfig();
  EXPECT_EQ(ConfigValue("KEYBOARD", "JUMP"), "Enter,SoftD,2 ");
  EXPECT_EQ(ConfigValue("KEYBOARD", "UP"), ".C8.");
  EXPECT_EQ(ConfigValue("KEYBOARD", "CAMERA"), "-?-");
  // 185 and 176 share a table name, so both are written by number: 185 is B9 and 176 is B0.
  EXPECT_EQ(ConfigValue("KEYBOARD", "SWITCH"), ".B9.,.B0.");
  EXPECT_EQ(ConfigValue("KEYBOARD", "GRIND"), ".C7.,.54.");
  EXPECT_EQ(ConfigValue("JOYPAD", "KICK"), "17");
  Input_ResetForTest();
  // With the map zeroed, the bindings compared below can only have come from the file.
  LevelKeyMap = KeyMap{};
  PCINPUT_Load();
  EXPECT_TRUE(SameMap(LevelKeyMap, saved));
  EXPECT_EQ(JoypadValues[3], 17);
}

// A save name must lead back to its own code. The table calls code 200 "UP", which a lookup
// without case finds as 38, so 200 is saved as ".C8." instead. Lookup gives 0 for the no-key name
// and -1 for text it can't read.
TEST_F(InputTest, EveryCodeRoundTripsThroughTheFile) {
  for (int code = 1; code < 256; ++code)
    EXPECT_EQ(Input_LookupKeyName(Input_GetSaveName(code)), code) << code << " " << Input_GetSaveName(code);
  EXPECT_STREQ(Input_GetSaveName(38), "Up");
  EXPECT_STREQ(Input_GetSaveName(200), ".C8.");
  EXPECT_STREQ(Input_GetSaveName(37), "Left");
  EXPECT_STREQ(Input_GetSaveName(203), ".CB.");
  EXPECT_STREQ(Input_GetSaveName(196), "Home");
  EXPECT_STREQ(Input_GetSaveName(199), ".C7.");
  EXPECT_STREQ(Input_GetSaveName(0), "-?-");
  EXPECT_EQ(Input_LookupKeyName("up"), 38);
  EXPECT_EQ(Input_LookupKeyName("-?-"), 0);
  EXPECT_EQ(Input_LookupKeyName(".zz."), -1);
  // Through the file, in groups of three codes per action.
  OpenConfig({});
  int code = 1;
  // Each pass gives the actions three fresh codes each, 1 to 3 for the first, 4 to 6 for the next.
  // No code appears twice in a pass, so the duplicate rule can't turn the load into a reset. Slots
  // are cleared first, so actions left over once 255 is used are saved as unbound.
  while (code < 256) {
    for (const InputAction& a : InputActions) {
      std::memset(LevelKeyMap.slots[a.slot], 0, KEY_LIST_SIZE);
      for (int j = 0; j < 3 && code < 256; ++j) LevelKeyMap.slots[a.slot][j] = static_cast<uint8_t>(code++);
    }
    KeyMap saved = LevelKeyMap;
    PCINPUT_Save();
    ReopenConfig();
    LevelKeyMap = KeyMap{};
    PCINPUT_Load();
    EXPECT_TRUE(SameMap(LevelKeyMap, saved)) << "group ending at " << code - 1;
  }
}

TEST_F(InputTest, FirstRunGetsTheInitialBindings) {
  // A new configuration (no version yet): the start-up writes the built-in
  // bindings, which then decide over the reset ones.
  OpenConfig({{"INSTALL", {{"DATAPATH", "x"}}}});
  // The missing version has to be noticed before Config_WriteVersion adds one.
  Config_ReadVersion();
  ASSERT_TRUE(Config_VersionWasReset());
  Config_WriteVersion();
  InitDirectInput(nullptr, nullptr);
  ReopenConfig();
  EXPECT_EQ(ConfigValue("KEYBOARD", "JUMP"), "Enter");
  EXPECT_EQ(ConfigValue("KEYBOARD", "SPINLEFT"), "Wireless");
  EXPECT_EQ(ConfigValue("KEYBOARD", "CAMERA"), "Messaging");
  EXPECT_EQ(ListOf("JUMP"), std::vector<int>{13});
  EXPECT_EQ(ListOf("SPINRIGHT"), std::vector<int>{kCal});
  EXPECT_EQ(ListOf("CAMERA"), std::vector<int>{kMsg});
  EXPECT_EQ(ListOf("SPINLEFT"), std::vector<int>{198});
  EXPECT_EQ(ListOf("NOLLIE"), std::vector<int>{196});
  // 'S' is the character code 83, not the 31 that the name "S" stands for in a configuration.
  EXPECT_EQ(ListOf("GRAB"), (std::vector<int>{101, 'S'}));
}

// A version without key sections is no first run: JUMP ends on SoftD, where a first run gives
// Enter.
TEST_F(InputTest, VersionedFileWithoutBindingsGetsTheResetOnes) {
  OpenConfig({{"VERSION", {{"VERSION", CONFIG_VERSION}}}});
  Config_ReadVersion();
  ASSERT_FALSE(Config_VersionWasReset());
  InitDirectInput(nullptr, nullptr);
  EXPECT_TRUE(SameMap(LevelKeyMap, ResetMap()));
  EXPECT_EQ(ListOf("JUMP"), std::vector<int>{kSoftD});
  EXPECT_EQ(ListOf("CAMERA"), std::vector<int>{});
  ReopenConfig();
  EXPECT_EQ(ConfigFile.GetSection(u"KEYBOARD"), nullptr);  // nothing written
}

TEST_F(InputTest, KeysInTheFileDecideOverTheResetOnes) {
  OpenConfig({{"VERSION", {{"VERSION", CONFIG_VERSION}}}, {"KEYBOARD", {{"JUMP", "Enter"}, {"GRAB", "SoftA"}}}});
  Config_ReadVersion();
  InitDirectInput(nullptr, nullptr);
  EXPECT_EQ(ListOf("JUMP"), std::vector<int>{13});
  EXPECT_EQ(ListOf("GRAB"), std::vector<int>{kSoftA});
  // Actions the file doesn't mention keep the reset bindings: SPINLEFT is 193 here, not the
  // initial 198.
  EXPECT_EQ(ListOf("GRIND"), (std::vector<int>{kSoftC, 'A'}));
  EXPECT_EQ(ListOf("SPINLEFT"), std::vector<int>{kCal});
}

}  // namespace
}  // namespace input_test
