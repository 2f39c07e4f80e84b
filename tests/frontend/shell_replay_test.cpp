// The shell's replays: the attract replay from the demo files, a replay
// waiting from a save file, the swap of the replay's skaters into the live
// selection and back, and the players' choices following their skaters.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/creator/create.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<std::string> Visits;
std::vector<int32_t> MainMenuResults;

// What a game saw of the selection while it ran.
struct Seen {
  std::string launch;
  int32_t skater[2], costume[2];
  uint8_t demoMode, replayLoaded;
  int32_t replayActive;
  std::string custom;  // the first custom slot's career name
};
std::vector<Seen> Games;
int32_t FirstCustomRow = -1;
// The header of the replay's file: the game's replay start copies it over
// the restart header and negates the count, as Video_BeginReplay does.
Bytes FileHeader;

// Named at the first main menu: the shell's start re-initialises the custom
// records, so a live record is set up where a player's would be.
const char* LiveCustomName = nullptr;
CustomSkaterRecord LiveRecord{};

int32_t MainMenu(void*, int32_t* result) {
  if (LiveCustomName != nullptr && FirstCustomRow >= 0) {
    CustomSkaterRecord& r = Career.mCustom[SkaterManager_GetCustomIndex(FirstCustomRow)];
    std::snprintf(r.mName, sizeof r.mName, "%s", LiveCustomName);
    LiveRecord = r;
    LiveCustomName = nullptr;
  }
  Visits.push_back("main");
  *result = 255;
  if (!MainMenuResults.empty()) {
    *result = MainMenuResults.front();
    MainMenuResults.erase(MainMenuResults.begin());
  }
  return *result;
}

int32_t Options(void*, int32_t* result) {
  Visits.push_back("options");
  *result = -1;
  return -1;
}

int32_t Back(void*, int32_t* result) {
  Visits.push_back("other");
  *result = -1;
  return -1;
}

void Launch(int32_t level, int32_t mode) {
  Visits.push_back("game");
  Seen s{};
  s.launch = std::to_string(level) + "/" + std::to_string(mode) + "/" + D3DLevelName;
  for (int32_t i = 0; i < 2; ++i) {
    s.skater[i] = TheSkaterManager.GetSkaterId(i);
    s.costume[i] = TheSkaterManager.GetCostume(i);
  }
  s.demoMode = ShellDemoMode;
  s.replayLoaded = ShellReplayLoaded;
  s.replayActive = FrontEnd2_IsReplayActive();
  if (FirstCustomRow >= 0) s.custom = Career.mCustom[SkaterManager_GetCustomIndex(FirstCustomRow)].mName;
  Games.push_back(s);
  if (s.replayLoaded && FileHeader.size() == VIDEO_HEADER_SIZE) {
    std::memcpy(GVideoRestart, FileHeader.data(), VIDEO_HEADER_SIZE);
    const int16_t count = int16_t(-(GVideoRestart[VIDEO_HEADER_SKATERS]));
    GVideoRestart[VIDEO_HEADER_SKATERS] = uint8_t(uint16_t(count));
    GVideoRestart[VIDEO_HEADER_SKATERS + 1] = uint8_t(uint16_t(count) >> 8);
  }
}

void NoPack(const char*) {}

const ShellModules kModules = {
    MainMenu, Back, Back, Back, Back, Back, Back, Back, Back, Back, Back, Back,
    Options,  Back, Back, Back, Back, Launch, NoPack, NoPack,
};

VideoHeader Header(int16_t skaters, uint8_t level, uint8_t mode) {
  VideoHeader h{};
  h.mNumFrames = 90;
  h.mNumSkaters = skaters;
  h.mSkater[0] = 5;
  h.mSkater[1] = skaters == 2 ? 6 : 0xFF;
  h.mCostume[0] = 1;
  h.mCostume[1] = skaters == 2 ? 2 : 0xFF;
  h.mLevel = level;
  h.mGame = mode;
  return h;
}

Bytes DemoFile(const VideoHeader& h) {
  Bytes file((h.mNumSkaters == 2 ? 2 : 1) * VIDEO_SAVE_SIZE, 0);
  Video_WriteHeader(file.data(), 0, h);
  if (h.mNumSkaters == 2) Video_WriteHeader(file.data() + VIDEO_SAVE_SIZE, 1, h);
  return file;
}

class ShellReplayTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    Visits.clear();
    MainMenuResults.clear();
    Games.clear();
    FileHeader.clear();
    Front_ClearLaunch();
    LiveCustomName = nullptr;
    FrontEnd2_SetModules(&kModules);
    SkaterManager_StaticInit();
    Replay_ResetHeaderSkaters();
    AttractDemoActive = 0;
    DemoName[4] = 'A';
    FirstCustomRow = -1;
    for (int32_t r = 0; r < NUM_ROSTER_ROWS && FirstCustomRow < 0; ++r)
      if (SkaterRoster[r].mFlags & ROSTER_CUSTOM) FirstCustomRow = r;
  }
  void TearDown() override {
    FrontEnd2_SetModules(nullptr);
    Replay_ResetHeaderSkaters();
    AttractDemoActive = 0;
    DemoName[4] = 'A';
    SkaterManager_StaticInit();
    FrontendTest::TearDown();
  }
  static std::vector<std::string> Run(std::vector<int32_t> menu) {
    MainMenuResults = std::move(menu);
    Visits.clear();
    FrontEnd2_Main();
    return Visits;
  }
  // Slot 0: skater 2 in costume 3; slot 1: skater 4 in costume 1.
  static void Select() {
    TheSkaterManager.SetSkater(0, 2);
    TheSkaterManager.SetCostume(0, 3, 0);
    TheSkaterManager.SetSkater(1, 4);
    TheSkaterManager.SetCostume(1, 1, 0);
    TheSkaterManager.SetCurrentSlot(1);
  }
  static void WaitingReplay(const VideoHeader& h) {
    Bytes b(VIDEO_HEADER_SIZE, 0);
    Video_WriteHeader(b.data(), 0, h);
    FileHeader = b;
    // As the card screen leaves it: the header without its 54..127, which
    // hold what an earlier header left there.
    std::memset(GVideoRestart, 0x11, VIDEO_HEADER_SIZE);
    std::memcpy(GVideoRestart, b.data(), 54);
    std::memcpy(GVideoRestart + 128, b.data() + 128, 512);
  }
  static int16_t Count() {
    return int16_t(uint16_t(GVideoRestart[VIDEO_HEADER_SKATERS] | GVideoRestart[VIDEO_HEADER_SKATERS + 1] << 8));
  }
  using V = std::vector<std::string>;
};

TEST_F(ShellReplayTest, TheAttractReplayPlaysTheDemoWithItsSkatersAndGivesThemBack) {
  Select();
  Write("data/DemoA.rec", [] {
    const Bytes b = DemoFile(Header(1, 3, 2));
    return std::string(b.begin(), b.end());
  }());
  EXPECT_EQ(Run({42}), (V{"main", "game", "main"}));
  ASSERT_EQ(Games.size(), 1u);
  EXPECT_EQ(Games[0].launch, "3/2/Metro");
  EXPECT_EQ(Games[0].skater[0], 5);
  EXPECT_EQ(Games[0].skater[1], 4);  // a one-skater demo names no second skater
  EXPECT_EQ(Games[0].demoMode, 1);
  EXPECT_EQ(Games[0].replayLoaded, 0);
  EXPECT_EQ(Games[0].replayActive, 0);  // the attract replay is no waiting replay
  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 2);
  EXPECT_EQ(TheSkaterManager.GetSkaterId(1), 4);
  EXPECT_EQ(AttractDemoActive, 0);
  EXPECT_EQ(ShellDemoMode, 0);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(ShellTwoPlayers, 0);
  // The loader reads the same demo and moves the letter on.
  EXPECT_EQ(DemoName[4], 'A');

  // The next demo letter is the one read: a two-skater demo on B.
  DemoName[4] = 'B';
  Games.clear();
  Write("data/DemoB.rec", [] {
    const Bytes b = DemoFile(Header(2, 6, 4));
    return std::string(b.begin(), b.end());
  }());
  Run({42});
  ASSERT_EQ(Games.size(), 1u);
  EXPECT_EQ(Games[0].launch, "6/4/Oldtown");
  EXPECT_EQ(Games[0].skater[0], 5);
  EXPECT_EQ(Games[0].skater[1], 6);
  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 2);
  EXPECT_EQ(TheSkaterManager.GetSkaterId(1), 4);
}

TEST_F(ShellReplayTest, ADemoThatFailsItsChecksStaysAtTheMainMenu) {
  struct Case {
    const char* what;
    Bytes file;  // empty: no file
  };
  VideoHeader three = Header(1, 3, 2);
  three.mNumSkaters = 3;
  VideoHeader park = Header(1, 13, 2);
  VideoHeader level14 = Header(1, 14, 2);
  VideoHeader skater = Header(1, 3, 2);
  skater.mSkater[0] = NUM_ROSTER_ROWS;
  Bytes twoShort = DemoFile(Header(2, 3, 2));
  twoShort.resize(VIDEO_SAVE_SIZE);
  const Case cases[] = {
      {"no file", {}},
      {"short", Bytes(100, 0)},
      {"three skaters", DemoFile(three)},
      {"generated park", DemoFile(park)},
      {"level 14", DemoFile(level14)},
      {"skater 20", DemoFile(skater)},
      {"two skaters, one block", twoShort},
  };
  for (const Case& c : cases) {
    Select();
    DemoName[4] = 'C';
    Games.clear();
    const std::string path = "data/DemoC.rec";
    std::remove((root + "/" + path).c_str());
    if (!c.file.empty()) Write(path, std::string(c.file.begin(), c.file.end()));
    EXPECT_EQ(Run({42}), (V{"main", "main"})) << c.what;
    EXPECT_TRUE(Games.empty()) << c.what;
    EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 2) << c.what;
    EXPECT_EQ(TheSkaterManager.GetCostume(0), 3) << c.what;
    EXPECT_EQ(TheSkaterManager.GetSkaterId(1), 4) << c.what;
    EXPECT_EQ(AttractDemoActive, 0) << c.what;
    // The attempt counts: the next attract replay reads the next letter.
    EXPECT_EQ(DemoName[4], 'D') << c.what;
  }
}

TEST_F(ShellReplayTest, AWaitingReplayPlaysAndTheSelectionComesBackExactly) {
  ASSERT_GE(FirstCustomRow, 0);
  const int32_t custom = SkaterManager_GetCustomIndex(FirstCustomRow);
  LiveCustomName = "LIVE ONE";
  Select();
  int32_t remembered[NUM_ROSTER_ROWS];
  std::memcpy(remembered, TheSkaterManager.mRememberedCostume, sizeof remembered);

  // The replay's first skater is the custom slot, with its own record.
  VideoHeader h = Header(2, 4, 3);
  h.mSkater[0] = uint8_t(FirstCustomRow);
  h.mHasCustom[0] = 1;
  std::snprintf(reinterpret_cast<char*>(h.mCustom[0]), 16, "REPLAYER");
  WaitingReplay(h);

  EXPECT_EQ(Run({43}), (V{"main", "options", "game", "main"}));
  ASSERT_EQ(Games.size(), 1u);
  EXPECT_EQ(Games[0].launch, "4/3/Shore");
  EXPECT_EQ(Games[0].skater[0], FirstCustomRow);
  EXPECT_EQ(Games[0].costume[0], 1);
  EXPECT_EQ(Games[0].skater[1], 6);
  EXPECT_EQ(Games[0].costume[1], 2);
  EXPECT_EQ(Games[0].replayLoaded, 1);
  EXPECT_EQ(Games[0].demoMode, 0);
  EXPECT_EQ(Games[0].custom, "REPLAYER");

  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 2);
  EXPECT_EQ(TheSkaterManager.GetCostume(0), 3);
  EXPECT_EQ(TheSkaterManager.GetSkaterId(1), 4);
  EXPECT_EQ(TheSkaterManager.GetCostume(1), 1);
  EXPECT_EQ(TheSkaterManager.mCurrentSlot, 1);
  EXPECT_EQ(0, std::memcmp(remembered, TheSkaterManager.mRememberedCostume, sizeof remembered));
  EXPECT_STREQ(Career.mCustom[custom].mName, "LIVE ONE");
  EXPECT_EQ(0, std::memcmp(&LiveRecord, &Career.mCustom[custom], sizeof LiveRecord));
  EXPECT_EQ(ShellReplayLoaded, 0);
  EXPECT_EQ(Count(), 0);  // played once
}

TEST_F(ShellReplayTest, AWaitingReplayThatFailsItsChecksIsDroppedAndTheSelectionStays) {
  struct Case {
    const char* what;
    void (*bend)(VideoHeader&);
  };
  const Case cases[] = {
      {"generated park", [](VideoHeader& h) { h.mLevel = 13; }},
      {"costume 4", [](VideoHeader& h) { h.mCostume[0] = ROSTER_COSTUMES; }},
      {"three skaters", [](VideoHeader& h) { h.mNumSkaters = 3; }},
      {"mode 11", [](VideoHeader& h) { h.mGame = 11; }},
      {"highlight past the frames", [](VideoHeader& h) { h.mHighlights[0] = VideoHighlight{10, 95, 100}; }},
  };
  for (const Case& c : cases) {
    Select();
    Games.clear();
    VideoHeader h = Header(1, 4, 3);
    c.bend(h);
    WaitingReplay(h);
    EXPECT_EQ(Run({43}), (V{"main", "options", "main"})) << c.what;
    EXPECT_TRUE(Games.empty()) << c.what;
    EXPECT_EQ(Count(), 0) << c.what;
    EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 2) << c.what;
    EXPECT_EQ(TheSkaterManager.GetCostume(0), 3) << c.what;
  }
  // A count of 0 is no replay at all; nothing is reported.
  Replay_ResetHeaderSkaters();
  EXPECT_EQ(FrontEnd2_IsReplayActive(), 0);
}

TEST_F(ShellReplayTest, PlayersChoicesFollowTheirSkaters) {
  Settings.mPlayerChoice[0] = {2, 1, 2, 0};
  Settings.mPlayerChoice[1] = {4, 3, 9, 2};
  Settings.mSkaterChoice[7] = {0, 5, 11, 1};
  TheSkaterManager.SetSkater(0, 2);  // the same skater: the choices stand
  TheSkaterManager.SetSkater(1, 7);  // another: it brings its own
  FrontEnd2_SyncPlayerSkaters();
  EXPECT_EQ(Settings.mPlayerChoice[0].mSkater, 2);
  EXPECT_EQ(Settings.mPlayerChoice[0].mDeck, 1);
  EXPECT_EQ(Settings.mPlayerChoice[0].mDeckOwner, 2);
  EXPECT_EQ(Settings.mPlayerChoice[0].mTruck, 0);
  EXPECT_EQ(Settings.mPlayerChoice[1].mSkater, 7);
  EXPECT_EQ(Settings.mPlayerChoice[1].mDeck, 5);
  EXPECT_EQ(Settings.mPlayerChoice[1].mDeckOwner, 11);
  EXPECT_EQ(Settings.mPlayerChoice[1].mTruck, 1);
  EXPECT_EQ(Career.mPlayerDeck[0], 1);
  EXPECT_EQ(Career.mPlayerDeckOwner[0], 2);
  EXPECT_EQ(Career.mPlayerTruck[0], 0);
  EXPECT_EQ(Career.mPlayerDeck[1], 5);
  EXPECT_EQ(Career.mPlayerDeckOwner[1], 11);
  EXPECT_EQ(Career.mPlayerTruck[1], 1);
}

// The shell starts once a program run, before any career is loaded: whatever
// the custom records held is re-initialised to a new skater of each slot.
TEST_F(ShellReplayTest, TheShellStartReinitialisesTheCustomRecords) {
  for (CustomSkaterRecord& r : Career.mCustom) {
    std::memset(&r, 0x5A, sizeof r);
    r.mInUse = 1;
  }
  Run({});
  for (int32_t i = 0; i < CUSTOM_RECORDS; i++) {
    SCOPED_TRACE(i);
    const CustomSkaterRecord& r = Career.mCustom[i];
    const std::string name = std::string("Skater ") + char('A' + i);
    EXPECT_STREQ(r.mName, name.c_str());
    EXPECT_STREQ(r.mHomeTown, "Hometown");
    EXPECT_EQ(r.mInUse, 0);
    EXPECT_EQ(r.mNewSkater, 1);
    EXPECT_EQ(r.mPoints, 5);
  }
}

TEST_F(ShellReplayTest, TheTruckNamesAreFilledWhenTheShellStarts) {
  Run({});
  EXPECT_STREQ(TruckTightnessNames[0], "Tight");
  EXPECT_STREQ(TruckTightnessNames[1], "Medium");
  EXPECT_STREQ(TruckTightnessNames[2], "Loose");
}

}  // namespace
