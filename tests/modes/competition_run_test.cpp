// The whole program as a CAREER game on level 2 (a competition level on the
// demo park), through the stand-in front end's launch: three heats, each
// with its fly-in title, a short run, the judges' scores and the standings,
// then the medal ceremony with the prize. Pictures of the heat results, the
// standings and the ceremony are written into the run folder (kept with
// ZV2_KEEP_RUN=1), or into the folder ZV2_SHOTS names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/sfx.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "game/skater/competition.h"
#include "game/skater/crowd.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/skater/skaterman.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "game/world/powerup.h"
#include "pc/platform/keys.h"
#include "pc/platform/png.h"
#include "tests/modes/mode_run.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

struct Played {
  int32_t id, volume, gstate, pass;
};

struct Seen {
  int32_t pass = 1;             // the level pass (one per heat; 4 the next game)
  int32_t lastFrame = -1;
  std::vector<std::string> titles;
  std::vector<Played> sounds;
  int32_t leftMoves = 0, rightMoves = 0, lastLeft = 0, lastRight = 0;
  int32_t stateFrames = 0, lastState = 0;
  int32_t playStart = -1;
  bool crashed = false, landed = false;
  std::vector<std::string> shots;
  int32_t cashBefore = -1, cashAfter = -1;
  uint16_t goalsAfter = 0;
  uint32_t enteredAfter = 0;
  int32_t medalType = 0;
  bool medalSeen = false;
  bool ended = false;
  int32_t prize = 0;
  bool threeGolds = false;       // the second game, with golds on levels 5 and 7
  bool finalEnded = false;
  uint16_t goalsAfter5 = 0;
  int32_t finalFrames = 0;       // frames of the three-gold ceremony
  int32_t finalMedals = 0;
  int32_t resumeWord = 0;
} g;

std::string g_dir;
SoundCalls g_calls;
const SoundCalls* g_real = nullptr;

SoundHandle RecordPlay(int id, int left, int right) {
  g.sounds.push_back({id, left, GState, g.pass});
  return g_real->playEffect(id, left, right);
}

int32_t Count(int32_t id, int32_t gstate = -1, int32_t pass = -1) {
  int32_t n = 0;
  for (const Played& p : g.sounds)
    n += p.id == id && (gstate < 0 || p.gstate == gstate) && (pass < 0 || p.pass == pass);
  return n;
}

void Shot(const std::string& name) { moderun::Shot(g_dir, name, g.shots); }

void Press(int32_t frame) { Keys_SetDown(VK_RETURN, (frame & 3) == 0); }
void Release() {
  if (Keys_IsDown(VK_RETURN)) Keys_SetDown(VK_RETURN, false);
}

SkaterProgress* Progress() { return Career_GetSkaterProgress(Get_Selected_Skater(0)); }

using moderun::Choose;

void Hook(int32_t frame) {
  // A heat's replay runs behind the judges' scores: not a pass of its own.
  const bool replayPass = GState == GSTATE_ENDHEATLADDER;
  if (frame < g.lastFrame && replayPass) g.lastFrame = frame;
  if (frame < g.lastFrame || g.lastFrame < 0) {
    if (g.lastFrame >= 0) g.pass++;
    if (g.finalFrames > 0 && !g.finalEnded) {
      // The second game has ended too: the program quits.
      g.finalEnded = true;
      g.goalsAfter5 = Progress() ? Progress()->mGoals[5] : 0;
      EndCode = ENDCODE_QUIT;
      ShellQuitFlag = 1;
    }
    if (g.medalSeen && !g.ended) {
      // The first game has ended and the next begun: what the career kept.
      g.ended = true;
      if (SkaterProgress* p = Progress()) {
        g.cashAfter = p->mCash;
        g.goalsAfter = p->mGoals[2];
        // The second game: golds on the other two competition levels.
        p->mGoals[5] |= GOALBIT_GOLD;
        p->mGoals[7] |= GOALBIT_GOLD;
      }
      g.enteredAfter = Career.mCompetitions[Get_Selected_Skater(0) & 31];
      g.threeGolds = true;
    }
    g.playStart = -1;
    g.crashed = g.landed = false;
    if (TheCompetition.mTitle) g.titles.push_back(TheCompetition.mTitle);
  }
  g.lastFrame = frame;
  if (GState != g.lastState) {
    g.lastState = GState;
    g.stateFrames = 0;
  }
  g.stateFrames++;
  if (Crowd.mLeft != g.lastLeft) g.leftMoves++;
  if (Crowd.mRight != g.lastRight) g.rightMoves++;
  g.lastLeft = Crowd.mLeft;
  g.lastRight = Crowd.mRight;
  CVesk* s = PlayerSkaters[0];
  switch (GState) {
    case GSTATE_NORMAL:
      if (!s) break;
      if (Camera_CompetitionMode()) {
        // Past its first frames the fly-in is skipped with the jump button.
        Keys_SetDown(VK_RETURN, frame >= 12);
        break;
      }
      Release();
      if (g.playStart < 0) {
        g.playStart = frame;
        // A short heat with a winning score.
        s->mTimeLimitEnd = FrameStepWhole + 40;
        s->mPanel.mShownScore = 120000;
      }
      if (g.pass == 1 && frame == g.playStart + 3 && !g.landed) {
        // A landed combo, then a crash without one.
        Panel_AddTrick(&s->mPanel, "KICKFLIP", 3000, 0, 1, 0);
        s->LandCombo();
        g.landed = true;
      }
      if (g.pass == 1 && frame == g.playStart + 6 && !g.crashed) {
        Panel_AddTrick(&s->mPanel, "HEELFLIP", 200, 0, 1, 0);
        s->Bail(0, 0);
        g.crashed = true;
      }
      break;
    case GSTATE_ENDHEATREPLAY:
      if (*TheCompetition.GetFlagAPtr()) {
        if (g.stateFrames == 110) Shot("heat" + std::to_string(g.pass) + "_results");
        if (g.stateFrames > 110) Press(frame);
      } else {
        Release();
      }
      break;
    case GSTATE_ENDHEATLADDER:
      // The cash before the ceremony credits the prize.
      if (Progress() && !g.medalSeen) g.cashBefore = Progress()->mCash;
      if (*TheCompetition.GetFlagBPtr()) {
        if (g.stateFrames == 175) Shot("heat" + std::to_string(g.pass) + "_standings");
        if (g.stateFrames > 175) Press(frame);
      } else {
        Release();
      }
      break;
    case GSTATE_ENDHEATWINLOSE:
      if (CPowerUp* m = TheCompetition.mMedals[0]) {
        g.medalSeen = true;
        g.medalType = m->mType;
        // The first medal's prize (a medal shown again under the fade has none).
        if (g.prize == 0) g.prize = TheCompetition.mPrize;
      }
      if (g.stateFrames == 25) Shot(g.threeGolds ? "gold_counting" : "ceremony_counting");
      if (g.stateFrames == 60) Shot(g.threeGolds ? "gold" : "ceremony");
      if (g.stateFrames > 60) Press(frame);
      else Release();
      break;
    case GSTATE_ENDHEATMENU:
    case GSTATE_NEWLEVEL:
      // "Next Heat"; a level notice answered "no".
      Press(frame);
      break;
    case GSTATE_ENDLEVELFADESCREEN:
      // The career is not saved: on to the end-of-run menu, which quits.
      Choose(YesNoMenu, "no");
      Press(frame);
      break;
    case GSTATE_ENDINGSCREEN:
      Choose(EndLevelMenu, "Quit");
      Press(frame);
      break;
    case GSTATE_REALLYMAINMENU:
      Choose(YesNoMenu, "yes");
      Press(frame);
      break;
    case GSTATE_ENDGAME:
      // Three golds: the ceremony of all the medals, then the final movie.
      g.finalFrames++;
      g.finalMedals = 0;
      for (CPowerUp* m : TheCompetition.mMedals) g.finalMedals += m != nullptr && m->mType == POWERUP_MEDAL_GOLD;
      if (g.stateFrames == 50) Shot("three_golds");
      if (g.stateFrames > 50) Press(frame);
      else Release();
      g.resumeWord = ShellResumeWord;
      break;
    default: break;
  }
}

// Two CAREER games on level 2, one after the other in one program: the first
// with a fresh career, the second with golds on the other two competition
// levels, so that its third gold brings the final ceremony.
TEST(CompetitionRun, ThreeHeatsJudgedThenTheMedalAndThePrize) {
  levelrun::Program program;
  g = Seen{};
  g_dir = moderun::ShotDir(program);
  // The sound calls are wrapped once the program has set its own up.
  g_real = &SFX_Calls();
  g_calls = *g_real;
  g_calls.playEffect = RecordPlay;
  SFX_SetSoundCalls(&g_calls);
  const int rc = moderun::Play(program, {GAMEMODE_CAREER, 2, 1}, Hook, nullptr,
                               levelrun::Content{true, true, trgw::DemoParkTrg(), true, true, true, false, true}, 4000);
  SFX_SetSoundCalls(nullptr);
  EXPECT_EQ(rc, 0);

  // Three heats, each opened by its title; the title sound with the first.
  ASSERT_GE(g.titles.size(), 3u);
  EXPECT_EQ(g.titles[0], "Portside Harbour Front - HEAT 1");
  EXPECT_EQ(g.titles[1], "Portside Harbour Front - HEAT 2");
  EXPECT_EQ(g.titles[2], "Portside Harbour Front - HEAT 3");
  EXPECT_EQ(Count(344, -1, 1), 1);
  EXPECT_EQ(Count(344, -1, 2), 0);
  // The crowd: the loop starts with every heat and drifts left, then right.
  EXPECT_GE(Count(44), 3);
  EXPECT_GT(g.leftMoves, 0);
  EXPECT_GT(g.rightMoves, 0);
  // The landed combo (3000 points: volume 3000 x 16384 / 10000) is cheered,
  // the crash groaned at.
  EXPECT_EQ(Count(46, GSTATE_NORMAL, 1) >= 1, true);
  EXPECT_EQ(Count(48, GSTATE_NORMAL, 1) + Count(285, GSTATE_NORMAL, 1), 1);
  EXPECT_EQ(Count(47, GSTATE_NORMAL, 1) + Count(50, GSTATE_NORMAL, 1), 1);
  // The judges' scores one by one (a tick each), then the heat score; the
  // standings' rows one by one.
  for (int32_t heat = 1; heat <= 3; heat++) {
    EXPECT_EQ(Count(52, GSTATE_ENDHEATREPLAY, heat), 5) << heat;
    EXPECT_EQ(Count(51, GSTATE_ENDHEATREPLAY, heat), 1) << heat;
    EXPECT_EQ(Count(52, GSTATE_ENDHEATLADDER, heat), 8) << heat;
  }
  // Gold: its medal model, the prize paid into the career, the medal bit and
  // the level marked as entered.
  EXPECT_TRUE(g.medalSeen);
  EXPECT_EQ(g.medalType, POWERUP_MEDAL_GOLD);
  EXPECT_EQ(g.prize, 7000);
  ASSERT_TRUE(g.ended);
  EXPECT_EQ(g.cashAfter - g.cashBefore, 7000);
  EXPECT_TRUE(g.goalsAfter & GOALBIT_GOLD);
  EXPECT_TRUE(g.enteredAfter & (1u << 2));
  EXPECT_GE(g.shots.size(), 8u);
  for (const std::string& shot : g.shots) EXPECT_GT(std::filesystem::file_size(shot), 1000u) << shot;
  // The second game: gold again (no prize: it is held), then the ceremony of
  // the three golds and on to the credits.
  EXPECT_GT(g.finalFrames, 50);
  EXPECT_EQ(g.finalMedals, 3);
  EXPECT_EQ(g.resumeWord, 7);
  EXPECT_TRUE(g.finalEnded);
  EXPECT_TRUE(g.goalsAfter5 & GOALBIT_GOLD);
}

}  // namespace
