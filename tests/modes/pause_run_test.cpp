// The whole program through the in-level menus a player meets: Start pauses
// (the pause menu drawn over the darkened level), "End Run" opens the
// statistics and then the end-of-run menu, whose "Quit" asks "really quit ?"
// and "yes" fades out of the level; and, in a second game, Start and Select
// held together leave the level. Pictures of the pause menu, the end-of-run
// menu and the quit prompt are written into the run folder (kept with
// ZV2_KEEP_RUN=1), or into the folder ZV2_SHOTS names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/pad.h"
#include "game/frontend/front.h"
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
  uint32_t words = 0;            // pad 0's buttons for the next read
  int32_t stateFrames = 0, lastState = -1;
  std::vector<int32_t> states;  // each state entered, in turn
  std::vector<std::string> shots;
  std::vector<std::string> pauseEntries;
  bool quitHeldLeft = false;
  int32_t endCodeAfterQuit = -1;
} g;
std::string g_dir;

uint32_t Words(uint32_t words) { return words | g.words; }

void Shot(const std::string& name) { moderun::Shot(g_dir, name, g.shots); }
using moderun::Choose;

void Hook(int32_t frame) {
  if (frame < g.lastFrame || g.lastFrame < 0) {
    g.pass++;
    if (g.pass == 3) {
      // A third game: the hold did not end the program.
      EndCode = ENDCODE_QUIT;
      ShellQuitFlag = 1;
      return;
    }
  }
  g.lastFrame = frame;
  if (GState != g.lastState) {
    g.lastState = GState;
    g.states.push_back(GState);
    g.stateFrames = 0;
  }
  g.stateFrames++;
  // Cross on every fourth frame in the states that wait for it.
  const uint32_t cross = (frame & 3) == 0 ? PADW_CROSS : 0;
  g.words = 0;
  if (g.pass == 2) {
    // The second game: Start and Select held from frame 20 on.
    if (frame >= 20) g.words = PADW_START | PADW_SELECT;
    return;
  }
  switch (GState) {
    case GSTATE_NORMAL:
      if (frame == 20) g.words = PADW_START;
      break;
    case GSTATE_PAUSEDMENU:
      if (g.stateFrames == 10) {
        Shot("pause_menu");
        for (int32_t i = 0; PauseMenu && i < PauseMenu->count; i++)
          if (PauseMenu->entries[i].visible) g.pauseEntries.push_back(PauseMenu->entries[i].text);
      }
      if (g.stateFrames > 10) {
        Choose(PauseMenu, "End Run");
        g.words = cross;
      }
      break;
    case GSTATE_STATS:
      if (g.stateFrames > 10) g.words = cross;
      break;
    case GSTATE_ENDINGSCREEN:
      if (g.stateFrames == 20) Shot("end_of_run_menu");
      if (g.stateFrames > 20) {
        Choose(EndLevelMenu, "Quit");
        g.words = cross;
      }
      break;
    case GSTATE_REALLYMAINMENU:
      if (g.stateFrames == 10) Shot("really_quit");
      if (g.stateFrames > 10) {
        Choose(YesNoMenu, "yes");
        g.words = cross;
      }
      break;
    default: break;
  }
}

// Whether a picture has something drawn in the band of rows: some pixels
// far brighter than the band's darkest.
bool BandHasText(const RgbaImage& im, uint32_t y0, uint32_t y1) {
  int32_t darkest = 255 * 3, brightest = 0;
  for (uint32_t y = y0; y < y1 && y < im.h; y++)
    for (uint32_t x = 0; x < im.w; x++) {
      const uint8_t* p = im.At(int(x), int(y));
      const int32_t v = p[0] + p[1] + p[2];
      darkest = std::min(darkest, v);
      brightest = std::max(brightest, v);
    }
  return brightest - darkest > 150;
}

TEST(PauseRun, EndRunThenQuitLeavesTheLevelAndHoldingStartAndSelectLeavesToo) {
  levelrun::Program program;
  g = Seen{};
  g_dir = moderun::ShotDir(program);
  const int rc = moderun::Play(program, {GAMEMODE_SINGLE, 0, 1}, Hook, Words, moderun::DemoPark(), 1200);
  EXPECT_EQ(rc, 0);
  // Pause, the statistics of a game-mode-3 run, the end-of-run menu, the
  // quit prompt, the fade; then play again in the next game.
  const std::vector<int32_t> first(g.states.begin(), g.states.begin() + std::min<size_t>(g.states.size(), 6));
  EXPECT_EQ(first, (std::vector<int32_t>{GSTATE_NORMAL, GSTATE_PAUSEDMENU, GSTATE_STATS, GSTATE_ENDINGSCREEN,
                                         GSTATE_REALLYMAINMENU, GSTATE_DOSAVEFADESCREEN}));
  EXPECT_EQ(g.pauseEntries, (std::vector<std::string>{"Continue", "Retry", "Sound Levels", "End Run"}));
  // The second game was left by the held buttons (the launches' shell then
  // ends the program, having no main menu to show).
  EXPECT_EQ(g.pass, 2);
  EXPECT_EQ(ShellQuitFlag, 1);
  ASSERT_EQ(g.shots.size(), 3u);
  for (const std::string& shot : g.shots) {
    const RgbaImage im = ReadPngRgba(shot);
    ASSERT_FALSE(im.rgba.empty()) << shot;
    // The menu rows lie around the middle of the screen (virtual rows about
    // 70 to 170 of 240).
    EXPECT_TRUE(BandHasText(im, im.h * 70 / 240, im.h * 170 / 240)) << shot;
  }
}

}  // namespace
