// The whole program as a two-player HORSE game on the demo park, through the
// stand-in front end's launch: the word is asked first, each attempt opens on
// its turn screen, only the player whose turn it is skates, the statistics
// page hands the turn over, and the last letter ends the game on a page
// whose words fall away before the end-of-run menu. The pictures go into the
// run folder (kept with ZV2_KEEP_RUN=1), or into the folder ZV2_SHOTS names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/engine/pad.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/displaygoals.h"
#include "game/frontend/front.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/world/main.h"
#include "pc/pcinput.h"
#include "pc/platform/keys.h"
#include "pc/platform/png.h"
#include "tests/modes/mode_run.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

struct Seen {
  int32_t pass = 0, lastFrame = -1;
  int32_t lastState = -1, stateFrames = 0;
  std::vector<int32_t> firstState;  // the state of each pass's first frame
  std::vector<int32_t> turns;       // HorseTurnPlayer of each pass
  std::vector<int32_t> states;      // each state entered, in turn
  bool pad1Injected = false;
  int32_t pad1Leaks = 0, attemptFrames = 0;
  int32_t overPhase = -1, overLetters[2] = {-1, -1};
  int32_t fallFrames = -1, confirmFrame = -1, overFrames = 0;
  std::vector<std::string> shots;
  uint16_t pad1 = 0;
} g;
std::string g_dir;

uint32_t Words(uint32_t words) { return words | uint32_t(g.pad1) << 16; }

void Shot(const std::string& name) { moderun::Shot(g_dir, name, g.shots); }

void Quit() {
  Keys_SetDown(VK_RETURN, false);
  g.pad1 = 0;
  EndCode = ENDCODE_QUIT;
  ShellQuitFlag = 1;
}

void Hook(int32_t frame) {
  if (frame < g.lastFrame || g.lastFrame < 0) {
    g.pass++;
    g.firstState.push_back(GState);
    g.turns.push_back(HorseTurnPlayer);
    g.attemptFrames = 0;
  }
  g.lastFrame = frame;
  if (g.pass > 10) return Quit();
  if (GState != g.lastState) {
    g.states.push_back(GState);
    g.lastState = GState;
    g.stateFrames = 0;
  }
  g.stateFrames++;
  // A button pressed on pad 1 while the turn's player skates never arrives.
  if (g.pad1Injected && GState == GSTATE_NORMAL && PadRecords[1].buttons[PAD_CROSS].held) g.pad1Leaks++;
  g.pad1 = 0;
  g.pad1Injected = false;
  bool enter = false;
  CVesk* s = PlayerSkaters[0];
  switch (GState) {
    case GSTATE_CHANGEHORSEWORD:
      // The players settle on a word of two letters.
      if (g.stateFrames == 1 && HorseNameControl) HorseNameControl->SetName("HO");
      if (g.stateFrames == 6) Shot("horse_word");
      enter = g.stateFrames > 8 && (frame & 3) == 0;
      break;
    case GSTATE_STARTHORSE:
      if (g.stateFrames == 6 && g.pass <= 2) Shot(g.pass == 1 ? "horse_turn_p1" : "horse_turn_p2");
      enter = g.stateFrames > 8 && (frame & 3) == 0;
      break;
    case GSTATE_NORMAL:
      if (!s || !HorseTurnActive) break;
      g.pad1 = PADW_CROSS;
      g.pad1Injected = true;
      // Player 1 lands a 1500 combo; player 2 bails: the attempt ends.
      if (++g.attemptFrames == 10) {
        s->mPanel.mLastComboScore = HorseTurnPlayer == 0 ? 1500 : 0;
        s->mTimeLimitEnd = 0;
      }
      break;
    case GSTATE_STATS:
      if (HorseState.phase != 2) {
        if (g.stateFrames == 20 && g.pass <= 2) Shot(g.pass == 1 ? "horse_set" : "horse_missed");
        break;  // the page's own countdown goes on
      }
      if (++g.overFrames == 10) Shot("horse_game_over");
      if (g.overPhase < 0) {
        g.overPhase = HorseState.phase;
        g.overLetters[0] = HorseState.letters[0];
        g.overLetters[1] = HorseState.letters[1];
      }
      if (g.confirmFrame < 0 && g.overFrames >= 16) {
        enter = true;
        if (HorseEffectFlag) g.confirmFrame = frame;
      }
      if (g.confirmFrame >= 0 && frame == g.confirmFrame + 20) Shot("horse_falling");
      break;
    case GSTATE_ENDINGSCREEN:
      if (g.fallFrames < 0 && g.confirmFrame >= 0) g.fallFrames = frame - g.confirmFrame;
      if (g.stateFrames == 16) Shot("horse_end_menu");
      if (g.stateFrames > 16) return Quit();
      break;
    default: break;
  }
  Keys_SetDown(VK_RETURN, enter);
}

TEST(HorseRun, TurnsAlternateUntilAWordIsSpelledAndTheWordsFallBeforeTheMenu) {
  levelrun::Program program;
  g = Seen{};
  g_dir = moderun::ShotDir(program);
  const int rc = moderun::Play(program, {GAMEMODE_HORSE, 0, 2}, Hook, Words, moderun::DemoPark(), 1500);
  EXPECT_EQ(rc, 0);
  // The word first, then every later attempt on its turn screen.
  ASSERT_GE(g.firstState.size(), 4u);
  EXPECT_EQ(g.firstState[0], GSTATE_CHANGEHORSEWORD);
  for (size_t i = 1; i < g.firstState.size(); i++) EXPECT_EQ(g.firstState[i], GSTATE_STARTHORSE) << i;
  EXPECT_EQ(g.states.size() > 1 ? g.states[1] : -1, GSTATE_STARTHORSE);
  // Set, missed, set, missed: the turn goes back and forth.
  const std::vector<int32_t> turns = {0, 1, 0, 1};
  EXPECT_EQ(std::vector<int32_t>(g.turns.begin(), g.turns.begin() + 4), turns);
  EXPECT_EQ(g.pad1Leaks, 0);
  // Player 2 spelled "HO": the game is over.
  EXPECT_EQ(g.overPhase, 2);
  EXPECT_EQ(g.overLetters[0], 0);
  EXPECT_EQ(g.overLetters[1], 2);
  // The falling words end the wait; the end-of-run menu follows.
  EXPECT_GT(g.fallFrames, 15);
  EXPECT_LT(g.fallFrames, 120);
  EXPECT_EQ(g.shots.size(), 8u) << ::testing::PrintToString(g.shots);
}

}  // namespace
