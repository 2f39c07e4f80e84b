// The whole program as a career run on the demo park, ended from the pause
// menu: the statistics, the end-of-run menu with the career's cash line and
// "Save Career", whose "Quit" asks "Save Career?" while nothing was saved on
// the level; "yes" opens the card screen, backing out of it asks again, and
// "no" fades out of the level. The pictures go into the run folder (kept with
// ZV2_KEEP_RUN=1), or into the folder ZV2_SHOTS names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/pad.h"
#include "game/frontend/front.h"
#include "game/frontend/mmu.h"
#include "game/world/main.h"
#include "pc/pcinput.h"
#include "pc/platform/keys.h"
#include "pc/platform/png.h"
#include "tests/modes/mode_run.h"
#include "tests/support/level_run.h"
#include "tests/support/png_read.h"
#include "tools/content/trg_writer.h"

namespace {

struct Seen {
  int32_t pass = 0, lastFrame = -1;
  uint32_t words = 0;
  int32_t stateFrames = 0, lastState = -1, quitSaveVisits = 0;
  std::vector<int32_t> states;
  std::vector<std::string> shots;
  std::vector<std::string> endEntries;
  uint8_t savedAtQuit = 1;
  bool saveFirst = false;  // "Save Career" before "Quit"
  int32_t endVisits = 0;
} g;
std::string g_dir;

uint32_t Words(uint32_t words) { return words | g.words; }

void Shot(const std::string& name) { moderun::Shot(g_dir, name, g.shots); }
using moderun::Choose;

void Hook(int32_t frame) {
  if (frame < g.lastFrame || g.lastFrame < 0) g.pass++;
  g.lastFrame = frame;
  g.words = 0;
  if (g.pass > 1) {
    EndCode = ENDCODE_QUIT;
    ShellQuitFlag = 1;
    return;
  }
  if (GState != g.lastState) {
    g.lastState = GState;
    g.states.push_back(GState);
    g.stateFrames = 0;
    if (GState == GSTATE_QUITSAVE) g.quitSaveVisits++;
    if (GState == GSTATE_ENDINGSCREEN) g.endVisits++;
  }
  g.stateFrames++;
  const uint32_t cross = (frame & 3) == 0 ? PADW_CROSS : 0;
  switch (GState) {
    case GSTATE_NORMAL:
      if (frame == 20) g.words = PADW_START;
      break;
    case GSTATE_PAUSEDMENU:
      if (g.stateFrames > 10) {
        Choose(PauseMenu, "End Run");
        g.words = cross;
      }
      break;
    case GSTATE_STATS:
      if (g.stateFrames == 20) Shot("career_statistics");
      if (g.stateFrames > 20) g.words = cross;
      break;
    case GSTATE_MEDALSAVE:
      Choose(YesNoMenu, "no");
      if (g.stateFrames > 10) g.words = cross;
      break;
    case GSTATE_ENDINGSCREEN:
      if (g.stateFrames == 20) {
        Shot("career_end_of_run");
        for (int32_t i = 0; EndLevelMenu && i < EndLevelMenu->count; i++)
          if (EndLevelMenu->entries[i].visible) g.endEntries.push_back(EndLevelMenu->entries[i].text);
      }
      if (g.stateFrames > 20) {
        if (g.saveFirst && g.endVisits == 1) {
          Choose(EndLevelMenu, "Save Career");
        } else {
          Choose(EndLevelMenu, "Quit");
          g.savedAtQuit = SavedThisLevel;
        }
        g.words = cross;
      }
      break;
    case GSTATE_SAVEGAME:
      // "yes" comes selected.
      if (g.stateFrames > 10) g.words = cross;
      break;
    case GSTATE_REALLYMAINMENU:
      Choose(YesNoMenu, "yes");
      if (g.stateFrames > 10) g.words = cross;
      break;
    case GSTATE_QUITSAVE:
      if (g.stateFrames == 10 && g.quitSaveVisits == 1) Shot("career_save_prompt");
      Choose(YesNoMenu, g.quitSaveVisits == 1 ? "yes" : "no");
      if (g.stateFrames > 10) g.words = cross;
      break;
    case GSTATE_MEMCARDMENUS:
      if (g.saveFirst) {
        // Into the empty slot under the name offered, and on.
        if (g.stateFrames > 20) g.words = (frame & 7) == 0 ? PADW_CROSS : 0;
        break;
      }
      if (g.stateFrames == 20) Shot("career_card_screen");
      if (g.stateFrames > 20) g.words = (frame & 3) == 0 ? PADW_TRIANGLE : 0;
      break;
    case GSTATE_DOSAVEFADESCREEN: break;
    default:
      // Notices and the initials: on.
      if (g.stateFrames > 10) g.words = cross;
      break;
  }
}

// Whether the wanted states came in this order (others between them).
bool InOrder(const std::vector<int32_t>& seen, const std::vector<int32_t>& wanted) {
  auto at = seen.begin();
  for (int32_t w : wanted) {
    at = std::find(at, seen.end(), w);
    if (at == seen.end()) return false;
    ++at;
  }
  return true;
}

TEST(CareerEndRun, QuitAsksToSaveTheCareerAndTheCardScreenOpensFromIt) {
  levelrun::Program program;
  g = Seen{};
  g_dir = moderun::ShotDir(program);
  const int rc = moderun::Play(program, {GAMEMODE_CAREER, 0, 1}, Hook, Words, moderun::DemoPark(), 1500);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(InOrder(g.states, {GSTATE_PAUSEDMENU, GSTATE_STATS, GSTATE_ENDINGSCREEN, GSTATE_QUITSAVE,
                                 GSTATE_MEMCARDMENUS, GSTATE_QUITSAVE, GSTATE_DOSAVEFADESCREEN}))
      << ::testing::PrintToString(g.states);
  EXPECT_EQ(g.savedAtQuit, 0);
  EXPECT_EQ(g.endEntries,
            (std::vector<std::string>{"Retry", "Level Goals", "Level Select", "Spend Some Cash", "Watch replay",
                                      "Save Career", "Quit"}));
  ASSERT_EQ(g.shots.size(), 4u) << ::testing::PrintToString(g.shots);
  for (const std::string& shot : g.shots) EXPECT_FALSE(ReadPngRgba(shot).rgba.empty()) << shot;
}

TEST(CareerEndRun, ACareerSavedOnTheLevelIsNotOfferedForSavingAgainOnQuit) {
  levelrun::Program program;
  g = Seen{};
  g.saveFirst = true;
  g_dir = program.root;
  const int rc = moderun::Play(program, {GAMEMODE_CAREER, 0, 1}, Hook, Words, moderun::DemoPark(), 1500);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(InOrder(g.states, {GSTATE_ENDINGSCREEN, GSTATE_SAVEGAME, GSTATE_MEMCARDMENUS, GSTATE_ENDINGSCREEN,
                                 GSTATE_REALLYMAINMENU, GSTATE_DOSAVEFADESCREEN}))
      << ::testing::PrintToString(g.states);
  EXPECT_EQ(g.quitSaveVisits, 0);
  EXPECT_EQ(g.savedAtQuit, 1);
  EXPECT_TRUE(std::filesystem::exists(program.root + "/ZRVN2 CAREER- CAREER A.SAV"));
}

}  // namespace
