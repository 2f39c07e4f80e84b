// Loading a level on the demo content: the order of the load (banks, the
// skater, "items", "bits", the trigger file and what its AUTOEXEC loads,
// "qz7anim", the HUD), how many skaters load, custom skaters first, the
// second pad during a one-player load, and a replay that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/engine/fileio.h"
#include "game/engine/pad.h"
#include "game/frontend/front.h"
#include "game/frontend/loadscreen.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/pcinput.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

std::vector<std::string> g_log;
int32_t g_frames = 0;
// Run when the log sees an entry holding the text (once).
struct Trigger {
  std::string text;
  void (*action)() = nullptr;
  bool done = false;
};
std::vector<Trigger> g_triggers;

void Add(const std::string& entry) {
  g_log.push_back(entry);
  for (Trigger& t : g_triggers)
    if (!t.done && entry.find(t.text) != std::string::npos) {
      t.done = true;
      t.action();
    }
}
void Line(const char* t) { Add(t); }
void Opened(const char* name) { Add(std::string("open ") + name); }
void Frame(int32_t) { g_frames++; }

// Index of the first entry at or after `from` holding the text, or -1.
int32_t Find(const std::string& text, int32_t from = 0) {
  for (size_t i = size_t(std::max(from, 0)); i < g_log.size(); i++)
    if (g_log[i].find(text) != std::string::npos) return int32_t(i);
  return -1;
}
std::string Dump() {
  std::string out;
  for (const std::string& l : g_log)
    if (l.find("ERROR") == std::string::npos && l.find("Mouse") == std::string::npos) out += "\n" + l;
  return out;
}
int32_t Count(const std::string& text) {
  return int32_t(std::count_if(g_log.begin(), g_log.end(),
                               [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

class LoadRun : public ::testing::Test {
 protected:
  levelrun::Program program;
  void SetUp() override {
    g_log.clear();
    g_frames = 0;
    g_triggers.clear();
    Debug_SetSink(Line);
    FileIO_SetOpenObserver(Opened);
    Main_SetFrameHook(Frame);
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    FileIO_SetOpenObserver(nullptr);
    Main_SetFrameHook(nullptr);
    Pad_SetWordsHook(nullptr);
    ShellDemoMode = 0;
    DemoName[4] = 'A';
    Keys_ResetForTest();
  }
  int Go(int32_t mode, int32_t players, int frames) {
    program.launch.mode = mode;
    program.launch.players = players;
    FrontFrameCount = 0;
    levelrun::Content c{false, true, trgw::DemoParkTrg()};
    c.hud = true;
    return program.Run(c, frames);
  }
};

TEST_F(LoadRun, TheLevelLoadsInItsOrder) {
  ASSERT_EQ(Go(GAMEMODE_SINGLE, 1, 10), 0);
  EXPECT_GE(g_frames, 5);
  // Each step after the one before.
  const char* const order[] = {
      "Loading Game: Single Session Mode",
      "open loadingg.bmp",
      "Loading Level: ",
      "VAB OPENED: vrelo7.vab",
      "VAB OPENED: ",  // the level's own bank
      "Loading Player: ",
      "open ",  // the player's model
      "open items.psx",
      "open bits.psx",
      "open park.trg",
      "open park.psx",  // queued by the trigger file's AUTOEXEC
      "open qz7anim.psx",
      "open scorep.bmp",
      "open spec_bar.bmp",
      "open paused.bmp",
  };
  int32_t at = -1;
  for (const char* step : order) {
    const int32_t next = Find(step, at + 1);
    ASSERT_GT(next, at) << step << Dump();
    at = next;
  }
  // The player's model came from the skater's own file, before the level's.
  const int32_t player = Find("Loading Player: ");
  const std::string model = g_log[size_t(player + 1)];
  EXPECT_NE(model.find(".psx"), std::string::npos) << model;
  EXPECT_EQ(Count("Loading Player: "), 1);
  // The HUD's fonts after its sprites.
  EXPECT_GT(Find(".fnt", Find("open paused.bmp")), 0);
  EXPECT_EQ(LevelTextureLoad, 0);
}

TEST_F(LoadRun, ATwoPlayerContestLoadsOneSkaterATrickAttackTwo) {
  ASSERT_EQ(Go(GAMEMODE_CONTEST, 2, 6), 0);
  EXPECT_EQ(Count("Loading Player: "), 1);
  g_log.clear();
  ASSERT_EQ(Go(GAMEMODE_TRICK, 2, 6), 0);
  EXPECT_EQ(Count("Loading Player: "), 2);
}

int32_t CustomRow() {
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++)
    if (SkaterRoster[r].mFlags & ROSTER_CUSTOM) return r;
  return -1;
}

TEST_F(LoadRun, ACustomSkaterLoadsBeforeTheOthers) {
  ASSERT_GE(CustomRow(), 0);
  // The second player picks a custom skater once the game is launched; the
  // player leaves (and the program ends) once the skaters' models are in.
  g_triggers.push_back(Trigger{"Loading Game:", [] { TheSkaterManager.SetSkater(1, CustomRow()); }});
  g_triggers.push_back(Trigger{"open items.psx", [] {
                                 LoadAborted = 1;
                                 ShellQuitFlag = 1;
                               }});
  ASSERT_EQ(Go(GAMEMODE_TRICK, 2, 6), 0);
  EXPECT_EQ(g_frames, 0);
  const int32_t first = Find("Loading Player: ");
  ASSERT_GE(first, 0);
  const int32_t next = Find("Loading Player: ", first + 1);
  ASSERT_GT(next, first);
  char custom[ROSTER_NAME_SIZE] = "";
  std::snprintf(custom, sizeof custom, "%s", SkaterRoster[CustomRow()].mName);
  EXPECT_NE(g_log[size_t(first)].find(custom), std::string::npos) << g_log[size_t(first)];
  EXPECT_EQ(g_log[size_t(next)].find(custom), std::string::npos) << g_log[size_t(next)];
  TheSkaterManager.SetSkater(1, 0);
  // The load that stopped early left nothing of its screen behind.
  EXPECT_EQ(LoadScreen.play, nullptr);
  EXPECT_EQ(LoadScreen.back, nullptr);
  EXPECT_EQ(LoadScreen.background, nullptr);
}

uint32_t SecondPadBack(uint32_t words) { return words | uint32_t(PADW_TRIANGLE) << 16; }

TEST_F(LoadRun, TheSecondPadsBackDoesNotAbortAOnePlayerLoad) {
  Pad_SetWordsHook(SecondPadBack);
  ASSERT_EQ(Go(GAMEMODE_SINGLE, 1, 10), 0);
  EXPECT_GE(g_frames, 5);
  EXPECT_EQ(LoadAborted, 0);
}

TEST_F(LoadRun, AReplayThatCannotBeReadStopsTheLoadAfterItsThirdStep) {
  // The attract demo, with no demo file to read.
  ShellDemoMode = 1;
  ASSERT_EQ(Go(GAMEMODE_SINGLE, 1, 10), 0);
  EXPECT_EQ(EndCode, ENDCODE_LOADFAILED);
  EXPECT_EQ(g_frames, 0);
  EXPECT_GE(Find("Loading Game: "), 0);
  EXPECT_GE(Find("Loading demo DemoA.rec"), 0);
  EXPECT_LT(Find("Loading Level: "), 0);
  EXPECT_LT(Find("open items.psx"), 0);
  EXPECT_EQ(LevelTextureLoad, 0);
  EXPECT_EQ(LoadScreenProgress.active, 0u);
  EXPECT_EQ(LoadScreen.play, nullptr);
  EXPECT_EQ(LoadScreen.background, nullptr);
}

}  // namespace
