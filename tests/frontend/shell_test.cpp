// The shell: its screen table run with recording module entries, the packs
// around screens, the replacement-texture set per level, the resume screens,
// the creator's and the park editor's ways back; the hold-to-quit check and
// the shell sound's fade.
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/engine/sfx.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/skater/roster.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

// One shared log for the run: screens add their name, a pack load adds "+name", an unload "-name"
// and a launch "game". Tests compare it entry by entry, so an additional visit or a changed order
// fails as surely as a missing one.
std::vector<std::string> Visits;
std::vector<int32_t> MainMenuResults;
std::vector<int32_t> Results;  // what the other entries return, in turn (-1 when empty)
// The resume code the next game leaves behind. It serves one launch, then falls back to 0.
int32_t LaunchResume = 0;
// One string a launch, as level/mode/texture set/custom park flag: "13/2/Ed2/1" is level 13 in
// mode 2 with set Ed2 and the flag on.
std::vector<std::string> Launches;
// Holds what the latest creator visit was given; an earlier visit's value is overwritten.
uint32_t EntryParameter = 0;

// The queue is shared by the recording entries in the order they are visited, not kept per screen,
// so a test has to list its results along the expected path.
int32_t Next() {
  if (Results.empty()) return -1;
  const int32_t r = Results.front();
  Results.erase(Results.begin());
  return r;
}

// The module table holds plain function pointers, which can carry no state, so the name is a
// template argument and each screen gets a function of its own.
template <const char* Name>
int32_t Record(void* parameter, int32_t* result) {
  Visits.push_back(Name);
  if (parameter && std::string(Name) == "creator") EntryParameter = *static_cast<uint32_t*>(parameter);
  *result = Next();
  return *result;
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char kSkater[] = "skater", kLevel[] = "level", kEquip[] = "equip", kCreator[] = "creator",
               kCreSel[] = "creatorSelect", kCreSave[] = "creatorSave", kStats[] = "stats", kTricks[] = "tricks",
               kCareer[] = "career", kMulti[] = "multi", kHandicap[] = "handicap", kOptions[] = "options",
               kVideo[] = "video", kControl[] = "control";

// With its queue used up the menu gives 255, which ends the shell; that is why the expected paths
// finish with "main".
int32_t MainMenu(void*, int32_t* result) {
  Visits.push_back("main");
  *result = 255;
  if (!MainMenuResults.empty()) {
    *result = MainMenuResults.front();
    MainMenuResults.erase(MainMenuResults.begin());
  }
  return *result;
}

// The parameter goes into the name, so "credits0" and "credits-1" tell the two ways in apart. It
// is read without a null check and must point at an int32_t.
int32_t Credits(void* parameter, int32_t*) {
  Visits.push_back("credits" + std::to_string(*static_cast<int32_t*>(parameter)));
  return 0;
}

// The flag itself is the visit counter: a visit that finds 0 sets it to 1, and one that finds 1
// sets it to 0. A test that starts with 1 therefore gets the leaving visit first.
int32_t ParkEditor(void*, int32_t* result) {
  Visits.push_back("editor");
  // The first visit asks for a test play, the second leaves.
  TestPlayActive = TestPlayActive ? 0 : 1;
  *result = 0;
  return 0;
}

// Asks for the credits on its first visit of a run.
int32_t OptionsVisits = 0;
int32_t OptionsCredits(void*, int32_t* result) {
  Visits.push_back("options");
  // Asking on every visit would send the shell between options and credits without end. The
  // counter is not reset by the fixture, so a test zeroes it before each run.
  if (OptionsVisits++ == 0) CreditsRequest = 1;
  *result = -1;
  return -1;
}

// The texture set and park flag are copied at the moment of the call, since the shell clears the
// set's name once the game returns.
void Launch(int32_t level, int32_t mode) {
  Launches.push_back(std::to_string(level) + "/" + std::to_string(mode) + "/" + D3DLevelName + "/" +
                     std::to_string(CustomParkActive));
  Visits.push_back("game");
  ShellResumeScreen = static_cast<uint32_t>(LaunchResume);
  // Without this, a resume code of 6, which starts another game, would launch games for ever.
  LaunchResume = 0;
}

void LoadPack(const char* name) { Visits.push_back(std::string("+") + name); }
void UnloadPack(const char* name) { Visits.push_back(std::string("-") + name); }

// Filled by position, so the order has to match the fields of ShellModules. Credits, the editor
// and the launch have stubs of their own because they record or change more than a name.
const ShellModules kRecording = {
    MainMenu,          Record<kSkater>,  Record<kLevel>, Record<kEquip>,  Record<kCreator>, Record<kCreSel>,
    Record<kCreSave>,  Record<kStats>,   Record<kTricks>, Record<kCareer>, Record<kMulti>,  Record<kHandicap>,
    Record<kOptions>,  Credits,          Record<kVideo>, Record<kControl>, ParkEditor,      Launch,
    LoadPack,          UnloadPack,
};

class ShellTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    Visits.clear();
    MainMenuResults.clear();
    Results.clear();
    Launches.clear();
    LaunchResume = 0;
    Front_ClearLaunch();
    FrontEnd2_SetModules(&kRecording);
  }
  // These flags are globals that outlive a test; one left set would steer the next test's shell to
  // another screen.
  void TearDown() override {
    FrontEnd2_SetModules(nullptr);
    TestPlayActive = 0;
    GeneratedParkLevel = 0;
    CreditsRequest = CreditsToMainMenu = 0;
    ShellQuitRequest = 0;
    FrontendTest::TearDown();
  }
  // Runs the shell: the main menu gives `menu` in turn, then 255.
  static std::vector<std::string> Run(std::vector<int32_t> menu, std::vector<int32_t> results = {}) {
    // An omitted `results` leaves the queue empty, so every recording screen backs out with -1.
    MainMenuResults = std::move(menu);
    Results = std::move(results);
    Visits.clear();
    FrontEnd2_Main();
    return Visits;
  }
  using V = std::vector<std::string>;
};

// Codes with no screen, here 7 and -1, show the main menu again.
TEST_F(ShellTest, EveryMainMenuResultLeadsToItsScreen) {
  struct Case {
    int32_t code;
    std::string next;
    int32_t gameType;  // -1: not checked
  };
  const Case cases[] = {
      {32, "skater", 2}, {33, "career", 1}, {34, "editor", -1},          {35, "creatorSelect", -1},
      {38, "level", -1}, {40, "skater", 3}, {41, "equip", -1},           {43, "options", -1},
      {39, "multi", -1}, {7, "main", -1},   {-1, "main", -1},
  };
  for (const Case& c : cases) {
    TestPlayActive = 1;  // the editor stub then leaves at once
    const V v = Run({c.code}, {-1, -1, -1});
    ASSERT_GE(v.size(), 2u) << c.code;
    EXPECT_EQ(v[0], "main");
    // Pack entries are skipped to reach the first real screen: for 38 the log starts "main",
    // "+levelsel.pre", "level", so i ends at 2.
    size_t i = 1;
    while (i < v.size() && (v[i][0] == '+' || v[i][0] == '-')) ++i;
    ASSERT_LT(i, v.size()) << c.code;
    EXPECT_EQ(v[i], c.next) << c.code;
    if (c.gameType >= 0) {
      EXPECT_EQ(ShellGameType, uint32_t(c.gameType)) << c.code;
    }
  }
}

TEST_F(ShellTest, PacksAroundTheirScreensInOrder) {
  // Main 38: the level select backs out to the skater select, which backs out
  // to the main menu.
  EXPECT_EQ(Run({38}), (V{"main", "+levelsel.pre", "level", "-levelsel.pre", "skater", "main"}));
  // The two equipment packs are expected without an unload entry, unlike the level select's, and
  // backing out leads to the skater select.
  EXPECT_EQ(Run({41}), (V{"main", "+equipsel.pre", "+eqlogos.pre", "equip", "skater", "main"}));
  // The skater select leads to the stats and trick editors through the screen
  // it leaves.
  ShellScreen = MAIN_MENU;
  EXPECT_EQ(Run({35}), (V{"main", "+cresel.pre", "creatorSelect", "-cresel.pre", "main"}));
}

TEST_F(ShellTest, ALevelPlaysWithItsTextureSetAndLevel13IsTheGeneratedPark) {
  const char* names[] = {"Depot", "Campus", "Port", "Metro", "Shore", "Rg", "Oldtown", "Arena", "Island", "Heaven"};
  for (int32_t level = 0; level < 10; ++level) {
    Launches.clear();
    // The level select's result is the level itself: 3 gives "3/2/Metro/0". The game leaves resume
    // code 0, so the run returns to the main menu and ends after one launch.
    Run({38}, {level});
    ASSERT_EQ(Launches.size(), 1u);
    EXPECT_EQ(Launches[0], std::to_string(level) + "/2/" + names[level] + "/0");
  }
  Launches.clear();
  std::snprintf(D3DLevelName, sizeof D3DLevelName, "Ed2");
  Run({38}, {13});
  EXPECT_EQ(Launches.at(0), "13/2/Ed2/1");  // the park generator's name stays
  EXPECT_EQ(D3DLevelName[0], '\0');          // and is cleared after the game
  Launches.clear();
  // Level 11 has no texture set, so the name between the slashes is empty.
  Run({38}, {11});
  EXPECT_EQ(Launches.at(0), "11/2//0");
}

TEST_F(ShellTest, ResumeScreensAfterAGame) {
  struct Case {
    int32_t resume;
    std::string next;
  };
  for (const Case& c : {Case{1, "+levelsel.pre"}, Case{2, "skater"}, Case{6, "game"}, Case{7, "credits-1"},
                        Case{0, "main"}}) {
    LaunchResume = c.resume;
    CreditsRequest = 0;
    // Level select picks level 0 once; after it everything backs out.
    const V v = Run({38}, {0});
    size_t game = 0;
    while (game < v.size() && v[game] != "game") ++game;
    // Also catches a run with no game in it, where `game` has reached the size of the log.
    ASSERT_LT(game + 1, v.size()) << c.resume;
    EXPECT_EQ(v[game + 1], c.next) << c.resume;
  }
  EXPECT_EQ(SkaterSelectResume, 1u);
}

TEST_F(ShellTest, BackFromTheCreatorsShopGivesEntryMode3) {
  // Select: a skater (0); editor: on (0); shop: back (-1); editor: back; select: back.
  const V v = Run({35}, {0, 0, -1, -1, -1});
  EXPECT_EQ(v, (V{"main", "+cresel.pre", "creatorSelect", "-cresel.pre", "creator", "+equipsel.pre", "+eqlogos.pre",
                  "equip", "creator", "+cresel.pre", "creatorSelect", "-cresel.pre", "main"}));
  // The creator was entered twice and the last value stays, so this 3 is the one given on the way
  // back from the shop.
  EXPECT_EQ(EntryParameter, 3u);
}

TEST_F(ShellTest, ATestPlayGoesBackToTheEditor) {
  TestPlayActive = 0;
  const V v = Run({34});
  EXPECT_EQ(v, (V{"main", "editor", "game", "editor", "main"}));
  EXPECT_EQ(Launches.at(0), "13/2//1");
}

TEST_F(ShellTest, OptionsRowShowsTheCreditsAndComesBack) {
  // Static, so the table is still there when TearDown takes the modules away after the test body
  // has ended.
  static const ShellModules withOptions = [] {
    ShellModules m = kRecording;
    m.options = OptionsCredits;
    return m;
  }();
  FrontEnd2_SetModules(&withOptions);
  OptionsVisits = 0;
  EXPECT_EQ(Run({43}), (V{"main", "options", "credits0", "options", "main"}));
  OptionsVisits = 0;
  // Set, this sends the credits to the main menu instead of back to options. The shell uses it up,
  // as the last check shows.
  CreditsToMainMenu = 1;
  EXPECT_EQ(Run({43}), (V{"main", "options", "credits0", "main"}));
  EXPECT_EQ(CreditsToMainMenu, 0u);
}

TEST_F(ShellTest, QuitComboNeedsMoreThan220TicksAndAReleaseResetsIt) {
  ShellQuitRequest = 0;
  QuitComboTimer = 0;
  TickCounters.total.store(1000);
  Hold(0, PAD_START, true);
  Hold(0, PAD_SELECT, true);
  EXPECT_FALSE(FrontEnd2_CheckQuitCombo());
  // 1220 - 1000 is exactly 220 ticks, which is not yet enough.
  TickCounters.total.store(1220);
  EXPECT_FALSE(FrontEnd2_CheckQuitCombo());
  Hold(0, PAD_SELECT, false);
  EXPECT_FALSE(FrontEnd2_CheckQuitCombo());
  EXPECT_EQ(QuitComboTimer, 0u);
  // The other pad works as well, and its hold counts afresh from 1220: 1440 is still too early and
  // 1441 is the first tick that quits.
  Hold(1, PAD_START, true);
  Hold(1, PAD_SELECT, true);
  EXPECT_FALSE(FrontEnd2_CheckQuitCombo());
  TickCounters.total.store(1220 + 220);
  EXPECT_FALSE(FrontEnd2_CheckQuitCombo());
  TickCounters.total.store(1220 + 221);
  EXPECT_TRUE(FrontEnd2_CheckQuitCombo());
  EXPECT_TRUE(FrontEnd2_CheckQuitCombo());  // until cleared
  EXPECT_EQ(FrontEnd2_ClearQuit(), 0);
  Hold(1, PAD_START, false);
  EXPECT_FALSE(FrontEnd2_CheckQuitCombo());
}

// A custom row continues past its own eight decks into ExtraDecks, so deck 19 is ExtraDecks[19 -
// 8] = ExtraDecks[11], and 20 is past the end. A plain row stops at deck 7. With a bad set number
// the deck asked for is ignored as well. Pointers are compared, so an equal copy of a record would
// fail.
TEST_F(ShellTest, DeckLookupFallsBackToDeck0OfTheSetOrOfSet0) {
  int32_t custom = -1, plain = -1;
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; ++r) {
    if (custom < 0 && (SkaterRoster[r].mFlags & ROSTER_CUSTOM)) custom = r;
    if (plain < 0 && !(SkaterRoster[r].mFlags & ROSTER_CUSTOM)) plain = r;
  }
  ASSERT_GE(custom, 0);
  ASSERT_GE(plain, 0);
  struct Case {
    int32_t set, deck;
    const DeckRecord* expected;
  };
  const Case cases[] = {
      {plain, 3, &SkaterRoster[plain].mDecks[3]},   {plain, 8, &SkaterRoster[plain].mDecks[0]},
      {custom, 7, &SkaterRoster[custom].mDecks[7]}, {custom, 8, &ExtraDecks[0]},
      {custom, 19, &ExtraDecks[11]},                {custom, 20, &SkaterRoster[custom].mDecks[0]},
      {-1, 2, &SkaterRoster[0].mDecks[0]},          {20, 0, &SkaterRoster[0].mDecks[0]},
  };
  for (const Case& c : cases) EXPECT_EQ(FrontEnd2_GetDeckInfo(c.set, c.deck), c.expected) << c.set << "," << c.deck;
  EXPECT_TRUE(Saw("illegal set number"));
  EXPECT_TRUE(Saw("illegal deck number"));
}

// Left volumes in call order, with -1 standing for a stop.
std::vector<int> VolumeCalls;

TEST_F(ShellTest, ShellSoundFadesInOver121FramesAndStopsWhenFadedOut) {
  SoundCalls calls = SFX_Calls();
  calls.setVoiceVolume = [](SoundHandle, int left, int) { VolumeCalls.push_back(left); };
  calls.stopSample = [](SoundHandle) { VolumeCalls.push_back(-1); };
  SFX_SetSoundCalls(&calls);
  VolumeCalls.clear();
  ShellLoopVoice = 5;
  ShellLoopVolume = 0;
  ShellLoopTarget = 16383;
  int32_t frames = 0;
  // The limit turns a fade that misses its target into a failure instead of a hang. The loop ends
  // on equality, so the last step must land on the target: with a fixed step of 136, 120 frames
  // reach 16320 and the 121st has to be held at 16383.
  while (ShellLoopVolume != ShellLoopTarget && frames < 1000) {
    FE_FadeSample();
    ++frames;
  }
  EXPECT_EQ(frames, 121);
  ShellLoopTarget = 0;
  frames = 0;
  // Waits for the voice to be given up, not for volume 0, so the count includes the stop.
  while (ShellLoopVoice != -1 && frames < 1000) {
    FE_FadeSample();
    ++frames;
  }
  EXPECT_EQ(frames, 121);
  EXPECT_EQ(VolumeCalls.back(), -1);
  // Done before `calls`, a local, goes out of scope.
  SFX_SetSoundCalls(nullptr);
}

}  // namespace

namespace {

// The handicap screen stands between the skater and level selects for two players. Backing out of
// it, or out of the level select, returns to the skater select, and from there to the two-player
// select.
TEST_F(ShellTest, TwoPlayerGamesPassTheHandicapAndBackClearsTheTwoPlayers) {
  // multi 0, skater 0, handicap -1, skater 0, handicap 0, level -1, skater -1, multi -1.
  const V v = Run({39}, {0, 0, -1, 0, 0, -1, -1, -1});
  const V want = {"main",  "multi", "skater",          "handicap", "skater", "handicap", "+levelsel.pre",
                  "level", "-levelsel.pre", "skater", "multi",    "main"};
  EXPECT_EQ(v, want);
  EXPECT_EQ(ShellTwoPlayers, 0);
  // One player goes from the skater select straight to the level select.
  const V one = Run({32}, {0, -1, -1});
  const V wantOne = {"main", "skater", "+levelsel.pre", "level", "-levelsel.pre", "skater", "main"};
  EXPECT_EQ(one, wantOne);
}

// The flag is seen through the path: with one player, backing out of the skater select would lead
// to "main" instead of "multi".
TEST_F(ShellTest, AChoiceAtTheTwoPlayerSelectSetsTheTwoPlayers) {
  // multi 0, then the skater select backs out: two players go back to the select.
  const V v = Run({39}, {0, -1, -1});
  const V want = {"main", "multi", "skater", "multi", "main"};
  EXPECT_EQ(v, want);
}

}  // namespace

namespace {

int32_t OptionsAsksVideoThenControls(void*, int32_t* result) {
  Visits.push_back("options");
  static int32_t visit = 0;
  // Both requests are written on each visit, so one already answered is not asked again: the first
  // visit wants video, the second controls, the third neither.
  OptionsWantVideo = visit == 0 ? 1 : 0;
  OptionsWantControls = visit == 1 ? 1 : 0;
  // The count outlives the run; wrapping after three visits lets another run begin with the video
  // request.
  visit = (visit + 1) % 3;
  *result = -1;
  return -1;
}

TEST_F(ShellTest, TheOptionsRowsRunTheVideoAndControlScreensAndComeBack) {
  static const ShellModules withOptions = [] {
    ShellModules m = kRecording;
    m.options = OptionsAsksVideoThenControls;
    return m;
  }();
  FrontEnd2_SetModules(&withOptions);
  // Video returns 1 and controls -1, and both lead back to options.
  const V v = Run({43}, {1, -1});
  const V want = {"main", "options", "video", "options", "control", "options", "main"};
  EXPECT_EQ(v, want);
  OptionsWantVideo = OptionsWantControls = 0;
}

}  // namespace
