/*
 * Runs a career competition: the heats, the judging, the standings and the medals, all held in the
 * shared TheCompetition record. Setup fills the competitors and judges; each run is then judged,
 * the computer competitors get made-up scores, and totals and standings are rebuilt from the heat
 * scores. The screen functions are called repeatedly and take their animation from the timers in
 * the record, so the matching start or update call has to advance those timers. One-shot flags
 * keep sounds, awards and cash from repeating on later calls. When the medal screens are accepted,
 * the end-of-run code frees the medals and picks the next front-end state.
 */
#include "game/skater/competition.h"
#include "game/skater/goals.h"

#include <cstdio>
#include <cstring>

#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/frontend/font.h"
#include "game/frontend/message.h"
#include "game/skater/career.h"
#include "game/skater/crowd.h"
#include "game/skater/mech.h"
#include "game/skater/roster.h"
#include "game/skater/skaterdata.h"
#include "game/skater/skaterman.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "game/world/powerup.h"
#include "pc/debug.h"

CCompetition TheCompetition;
uint16_t JudgeAnchors[NUM_JUDGES] = {975, 920, 870, 820, 520};
// Raised by Competition_NextPlayerCompetitor when the turn passes to a different competitor.
// Nothing in the competition code lowers it again.
uint8_t CompetitionReloadFlag = 0;

namespace {

// The message layer's justification words.
constexpr int32_t JUSTIFY_CENTRE = 0;
constexpr int32_t JUSTIFY_LEFT = 1;
// Normal text brightness. Judges' scores that do not count fade down from here by 100, to 22.
constexpr int32_t GREY = 122;

void Colour(int32_t r, int32_t g, int32_t b) { Mess_SetColour(r, g, b); }
void Gold() { Colour(182, 132, 36); }
void Grey(int32_t v) { Colour(v, v, v); }

void Text(int32_t x, int32_t y, const char* text) { Mess_DrawString(x, y, text, 0); }

// Scores are whole numbers of tenths, so 975 prints as "97.5" and 1000 would print as "100.0".
void Tenths(char* out, size_t size, int32_t score) {
  std::snprintf(out, size, "%d.%d", score / 10, score % 10);
}

CVesk* PlayerSkater() { return PlayerSkaters[0]; }

SkaterProgress* PlayerProgress() { return Career_GetSkaterProgress(Get_Selected_Skater(0)); }

// A level index outside the table falls back to row 0, which keeps table lookups and the 1u << row
// shifts in range.
int32_t LevelRow() { return (LevelIndex >= 0 && LevelIndex < NUM_LEVELS) ? LevelIndex : 0; }

// The competitor's name; empty for one left without a skater.
void CompetitorName(const CCompetitor& c, char* out, size_t size) {
  out[0] = 0;
  if (c.mSkater >= NUM_ROSTER_ROWS) return;
  std::snprintf(out, size, "%s", SkaterManager_GetName(c.mSkater));
}

// Piecewise-linear step from anchor lo to hi by (d << 12) / span; a zero
// span is a full step. 64 bits: scores pass 2^19.
int32_t Step(int32_t lo, int32_t hi, int64_t d, int64_t span) {
  int64_t fraction = span > 0 ? (d << 12) / span : (int64_t(1) << 12);
  return lo + int32_t((int64_t(hi - lo) * fraction) >> 12);
}

// The continue prompt belongs to the in-level front end.
void DrawContinuePrompt() {}

void ClearPadsAndMessages() {
  Pad_ResetAll();
  Mess_DeleteAll();
}

// The ceremony's medals hang this far in front of the camera.
constexpr int32_t MEDAL_DISTANCE = 150;

CPowerUp* CreateMedal(int32_t code, int32_t x) { return Medal_Create(code, x, 0, MEDAL_DISTANCE, 4096, 0); }

// The medals are updated by the ceremony: the game is paused under it.
void UpdateMedal(CPowerUp* m) {
  if (m) m->AI();
}

// The medal models come with a competition level.
bool MedalsLoaded() { return Spool_FindRegion("skmedals") >= 0; }

void DeleteMedals(CCompetition* c) {
  for (CPowerUp*& m : c->mMedals) {
    // The loop takes each slot by reference, so it is nulled after the delete. A null slot means
    // "no medal" to the rest of the code and lets a later award create a new one.
    delete m;
    m = nullptr;
  }
}

// Runs the end fade; 1 when it has finished.
int32_t UpdateFade(CCompetition* c) {
  // The count stops at 0, so a finished fade keeps answering 1. Started at 32, it finishes on the
  // 32nd call.
  if (c->mFadeFrames > 0) c->mFadeFrames--;
  return c->mFadeFrames == 0;
}

// The final standings: unplayed heats simulated, places into the ranks.
void FinishStandings(CCompetition* c) {
  // Competition_ShowStandings calls this on each draw, but it must act once per competition. Until
  // here mRank is a computer competitor's strength, and below it becomes the final place; a second
  // pass would simulate from places and roll new scores.
  if (c->mReserved[1]) return;
  c->mReserved[1] = 1;
  const uint8_t heat = c->mHeat;
  for (int32_t h = 0; h < NUM_HEATS; h++) {
    // Competition_SimulateScore writes to the heat named by mHeat, so mHeat is borrowed as the
    // loop counter and put back afterwards.
    c->mHeat = uint8_t(h);
    for (int32_t n = 0; n < NUM_COMPETITORS; n++) Competition_SimulateScore(c, n);
  }
  c->mHeat = heat;
  // Order matters: the totals need the heat scores, the sort needs the totals, and the ranks need
  // the sorted standings.
  for (CCompetitor& k : c->mCompetitors) Competition_UpdateTotal(&k, NUM_HEATS);
  Competition_SortStandings(c);
  for (int32_t i = 0; i < NUM_COMPETITORS; i++) c->mCompetitors[c->mStandings[i]].mRank = uint8_t(i);
}

}  // namespace

int32_t Competition_IsActive() { return Level_IsCompetition(LevelIndex) && GameMode == GAMEMODE_CAREER; }

char CompetitionTrackNames[COMPETITION_TRACKS][COMPETITION_TRACK_NAME] = {};
int32_t CompetitionTrackCount = 0;

void Competition_ClearTrackNames() {
  std::memset(CompetitionTrackNames, 0, sizeof CompetitionTrackNames);
  CompetitionTrackCount = 0;
}

// A null name is ignored. With the table full the name is dropped after the assert, and a long
// name is cut to its slot.
void Competition_AddTrackName(const char* name) {
  if (name == nullptr) return;
  if (CompetitionTrackCount >= COMPETITION_TRACKS) {
    ZV_ASSERT(0, "out of track spoolin buffers");
    return;
  }
  std::snprintf(CompetitionTrackNames[CompetitionTrackCount++], COMPETITION_TRACK_NAME, "%s", name);
}

void Competition_SetupIfActive() {
  if (Competition_IsActive()) Competition_SetupHeat(&TheCompetition);
}

// Deals the ranks 0 to k-1 at random among the k computer competitors, worst first. Each pass
// picks the r-th competitor still holding 255, so no rank is dealt twice. Humans keep 255 until
// FinishStandings. mHumans and the mHuman flags must be set beforehand.
void Competition_ShuffleRanks(CCompetition* c) {
  for (CCompetitor& k : c->mCompetitors) k.mRank = 255;
  for (int32_t k = NUM_COMPETITORS - c->mHumans; k >= 1; k--) {
    int32_t r = Rand_Range(k);
    for (CCompetitor& comp : c->mCompetitors) {
      if (comp.mHuman || comp.mRank != 255) continue;
      if (r-- == 0) {
        comp.mRank = uint8_t(k - 1);
        break;
      }
    }
  }
}

void Competition_SetupHeat(CCompetition* c) {
  c->mJudgingTimer = c->mScoresTimer = c->mResultsTimer = 0;
  c->mMedalSoundsPlayed = 0;
  c->mFading = 0;
  c->mReserved[0] = c->mReserved[1] = 0;
  Utils_SeedRand(int32_t(GameFrameCount));
  c->mHumans = 1;
  // Marks roster rows already taken. The player's own skater is marked first, so no rival can be
  // the same skater.
  bool used[NUM_ROSTER_ROWS] = {};
  const int32_t player = Get_Selected_Skater(0);
  if (player >= 0 && player < NUM_ROSTER_ROWS) used[player] = true;
  for (int32_t n = 0; n < NUM_COMPETITORS; n++) {
    CCompetitor& k = c->mCompetitors[n];
    if (n == 0) {
      k.mHuman = 1;
      k.mPlayer = 0;
      k.mSlot = 0;
      k.mSkater = uint8_t(player);
      k.mCostume = uint8_t(TheSkaterManager.GetCostume(0));
    } else {
      k.mHuman = 0;
      k.mPlayer = 255;
      k.mSlot = -1;
      k.mSkater = 255;
      // Rivals take the lowest free roster rows in order; only their costumes and ranks are
      // random. With no row left, mSkater stays 255 and the name is drawn empty.
      for (int32_t s = 0; s < NUM_ROSTER_ROWS; s++)
        if (!used[s]) {
          used[s] = true;
          k.mSkater = uint8_t(s);
          break;
        }
      ZV_ASSERT(k.mSkater != 255, "Couldnt allocate character");
      k.mCostume = 0;
      if (k.mSkater != 255) {
        const int32_t costumes = SkaterManager_CountCostumes(k.mSkater);
        k.mCostume = uint8_t(costumes > 0 ? Rand_Range(costumes) : 0);
      }
    }
    for (uint16_t& h : k.mHeatScores) h = 0;
    k.mTotal = 0;
    c->mStandings[n] = uint8_t(n);
  }
  c->mHeat = 0;
  c->mCurrent = 0;
  TheSkaterManager.SetCostume(0, c->mCompetitors[0].mCostume, 0);
  Competition_ShuffleRanks(c);
  const uint16_t anchors[NUM_JUDGES] = {975, 920, 870, 820, 520};
  for (int32_t j = 0; j < NUM_JUDGES; j++) JudgeAnchors[j] = anchors[j];
  for (int32_t j = 0; j < NUM_JUDGES; j++) {
    CJudge& judge = c->mJudges[j];
    // Draws again until no earlier judge has the same favourite. This ends only if there are at
    // least as many competitors as judges. The disliked competitor is drawn the same way but
    // separately, so one judge can favour and dislike the same competitor, and both adjustments
    // then apply.
    for (;;) {
      judge.mFavoured = uint8_t(Rand_Range(NUM_COMPETITORS));
      bool clash = false;
      for (int32_t i = 0; i < j; i++) clash |= c->mJudges[i].mFavoured == judge.mFavoured;
      if (!clash) break;
    }
    for (;;) {
      judge.mDisliked = uint8_t(Rand_Range(NUM_COMPETITORS));
      bool clash = false;
      for (int32_t i = 0; i < j; i++) clash |= c->mJudges[i].mDisliked == judge.mDisliked;
      if (!clash) break;
    }
    judge.mBonus = uint8_t(Rand_Range(10));
    judge.mMalus = uint8_t(Rand_Range(10));
  }
}

void Competition_StartHeatTitle(CCompetition* c) {
  // Only the first title of a competition sets everything up. In later heats mHeat is above 0, so
  // the scores and judges carry over.
  if (c->mHeat == 0 && c->mCurrent == 0) Competition_SetupHeat(c);
  c->mTitleScroll = 0;
  const LevelTableRow& row = LevelTable[LevelRow()];
  // A long name is cut to the buffer.
  if (std::snprintf(c->mTitleBuffer, sizeof c->mTitleBuffer, "%s %s - HEAT %d", row.mName,
                    row.mRegion ? row.mRegion : "", c->mHeat + 1) < 0)
    c->mTitleBuffer[0] = 0;
  c->mTitle = c->mTitleBuffer;
}

// Keeps the pointer and not a copy, so the text must outlive its time as the title.
void Competition_SetTitle(CCompetition* c, const char* text) { c->mTitle = text; }

void Competition_DrawTitle(CCompetition* c) {
  // The scroll is 0 only on the first draw after Competition_StartHeatTitle, because a wrap leaves
  // it at 5. Together with the flag this plays the sound once, until CCompetition_ClearFlag.
  if (c->mTitleScroll == 0 && c->mHeat == 0 && !c->mTitleSoundPlayed) {
    SFX_Play(344, 8192, 0);
    c->mTitleSoundPlayed = 1;
  }
  if (!c->mTitle) return;
  Mess_SetJustify(JUSTIFY_LEFT);
  Grey(GREY);
  Mess_SetScale(256);
  // The text enters at x 512 and moves 5 left per draw. At scroll 770 it is drawn at -258, then
  // the scroll wraps and the next draw is at 507.
  Text(512 - int32_t(c->mTitleScroll), 200, c->mTitle);
  if (c->mTitleScroll > 768) c->mTitleScroll = 0;
  c->mTitleScroll += 5;
}

// The first call of a heat rolls the computer scores, and later calls only advance the timer.
// Rolling on each call would change the scores while Competition_ShowScores reveals them.
void CCompetition::StartHeatTimer() {
  if (mScoresTimer == 0) {
    mScoresDone = 0;
    for (int32_t n = 0; n < NUM_COMPETITORS; n++) Competition_SimulateScore(this, n);
    mMedalSoundsPlayed = 0;
  }
  mScoresTimer++;
}

// Judges the run on the first call only, since the judging is random. Later calls advance the
// timer that Competition_ShowHeatResults animates from. The result goes to competitor 0, the
// player.
void Competition_StartJudging(CCompetition* c) {
  if (c->mJudgingTimer == 0) {
    c->mJudgingDone = 0;
    c->mReserved[0] = 0;
    CVesk* skater = PlayerSkater();
    Utils_SeedRand(int32_t(GameFrameCount) + (skater ? skater->mPos.x : 0));
    Competition_JudgeScores(c, 0);
  }
  c->mJudgingTimer++;
}

// Returns 1 while heats remain. After the last one mHeat equals NUM_HEATS, one past the score
// array, which is why code using it as an index checks or limits it first.
int32_t CCompetition::NextRound() {
  mHeat++;
  mResultsTimer = mScoresTimer = mJudgingTimer = 0;
  mMedalSoundsPlayed = 0;
  mJudgingDone = mScoresDone = 0;
  return mHeat < NUM_HEATS;
}

// Looks for a human after the current competitor. With none left it returns 0 and goes back to
// competitor 0. Competition_SetupHeat makes only entry 0 human, so after that setup the search
// finds nobody and no reload is asked for.
int32_t Competition_NextPlayerCompetitor(CCompetition* c) {
  c->mPrevious = c->mCurrent;
  int32_t found = 0;
  int32_t n = c->mCurrent + 1;
  for (; n < NUM_COMPETITORS; n++)
    if (c->mCompetitors[n].mHuman) {
      found = 1;
      break;
    }
  c->mCurrent = found ? uint8_t(n) : 0;
  c->mJudgingTimer = c->mScoresTimer = c->mResultsTimer = 0;
  c->mJudgingDone = c->mScoresDone = 0;
  if (c->mCurrent != c->mPrevious) CompetitionReloadFlag = 1;
  return found;
}

// Turns run points into a judge's score in tenths, using the level's thresholds, which must not
// increase from g to sv to b. Reaching b gives 820, sv 870, g 920 and twice g 975. For example,
// 1.5 times g is halfway from 920 to 975: 920 + 27 = 947. Above 5 times g the result passes 1000,
// and Competition_JudgeRun limits it to 999.
int32_t Competition_MapScore(int32_t s, int32_t g, int32_t sv, int32_t b) {
  const int64_t S = s, G = g, Sv = sv, B = b;
  if (S > 2 * G) return Step(975, 1000, S - 2 * G, 3 * G);
  if (S > G) return Step(920, 975, S - G, G);
  if (S > Sv) return Step(870, 920, S - Sv, G - Sv);
  if (S > B) return Step(820, 870, S - B, Sv - B);
  return Step(300, 820, S, B);
}

void Competition_JudgeScores(CCompetition* c, int32_t n) {
  ZV_ASSERT(NUM_JUDGES >= 3, "NUM_JUDGES must be 3 or more!");
  CVesk* skater = PlayerSkater();
  // The run's score: the shown score and the banked points still counting in.
  const int32_t score = skater ? int32_t(uint32_t(skater->mPanel.mShownScore) + skater->mPanel.mLandedTotal) : 0;
  Competition_JudgeRun(c, n, score, skater ? skater->mPanel.mBails : 0);
}

void Competition_JudgeRun(CCompetition* c, int32_t n, int32_t s, int32_t bails) {
  if (n < 0 || n >= NUM_COMPETITORS) return;
  const LevelTableRow& row = LevelTable[LevelRow()];
  for (int32_t j = 0; j < NUM_JUDGES; j++) {
    const CJudge& judge = c->mJudges[j];
    int32_t score = Competition_MapScore(s, row.mThresholds[0], row.mThresholds[1], row.mThresholds[2]);
    // Points lost per bail, rolled separately for each judge. Three bails at 15 cost 45, or 4.5 on
    // screen, and the total loss is limited to 300.
    const int32_t m = LevelIndex == 2 ? 5 + Rand_Range(3) : 10 + Rand_Range(10);
    int64_t penalty = int64_t(bails) * m;
    if (penalty > 300) penalty = 300;
    score = score > penalty ? score - int32_t(penalty) : 0;
    if (score > 8) score -= Rand_Range(8);
    if (judge.mFavoured == n) score += judge.mBonus;
    if (judge.mDisliked == n && score > judge.mMalus) score -= judge.mMalus;
    if (score < 0) score = 0;
    if (score > 999) score = 999;
    // Comes last so that a run without points scores 0 even from a judge whose bonus was added
    // above.
    if (s == 0) score = 0;
    c->mJudgeScores[j] = uint16_t(score);
  }
  int32_t low = 0;
  for (int32_t j = 1; j < NUM_JUDGES; j++)
    if (c->mJudgeScores[j] < c->mJudgeScores[low]) low = j;
  // Starts on a different judge from low, so the two dropped judges differ even when all scores
  // are equal: then low is 0 and high is 1.
  int32_t high = low == 0 ? 1 : 0;
  for (int32_t j = 0; j < NUM_JUDGES; j++)
    if (j != low && c->mJudgeScores[j] > c->mJudgeScores[high]) high = j;
  c->mLowJudge = uint8_t(low);
  c->mHighJudge = uint8_t(high);
  int32_t sum = 0;
  for (int32_t j = 0; j < NUM_JUDGES; j++)
    if (j != low && j != high) sum += c->mJudgeScores[j];
  // The heat score is the average of the three judges left, rounded down. Scores of 900, 910, 920,
  // 930 and 940 drop the ends and give 2760 / 3 = 920.
  if (c->mHeat < NUM_HEATS) c->mCompetitors[n].mHeatScores[c->mHeat] = uint16_t(sum / 3);
}

// Makes up one heat score from the competitor's rank instead of from judged points: ranks 0 to 2
// start at 920, 870 and 820, the others lower and more widely spread. Each judge's bonus or malus
// applies in full, not averaged. Humans are skipped, so their judged scores stay.
void Competition_SimulateScore(CCompetition* c, int32_t n) {
  if (n < 0 || n >= NUM_COMPETITORS || c->mHeat >= NUM_HEATS) return;
  CCompetitor& k = c->mCompetitors[n];
  if (k.mHuman) return;
  int32_t score;
  switch (k.mRank) {
    case 0: score = 920; break;
    case 1: score = 870; break;
    case 2: score = 820; break;
    default: score = 520 + Rand_Range(300); break;
  }
  score -= Rand_Range(15);
  for (const CJudge& judge : c->mJudges) {
    if (judge.mFavoured == n) score += judge.mBonus;
    if (judge.mDisliked == n) score -= judge.mMalus;
  }
  k.mHeatScores[c->mHeat] = uint16_t(score);
}

// Picks the lowest heat; on a tie the earliest one is dropped.
int32_t Competition_DroppedHeat(const CCompetitor* k) {
  const uint16_t* h = k->mHeatScores;
  if (h[0] <= h[1] && h[0] <= h[2]) return 0;
  if (h[1] <= h[0] && h[1] <= h[2]) return 1;
  return 2;
}

// The total is the best two heats. With 900, 850 and 800 the 800 is dropped, giving 1750. After
// two heats the unplayed third counts as 0 and is the one dropped, so both played heats count in
// full.
void Competition_UpdateTotal(CCompetitor* k, int32_t heatsPlayed) {
  if (heatsPlayed <= 1) {
    k->mTotal = k->mHeatScores[0];
    return;
  }
  int32_t sum = 0;
  for (int32_t h = 0; h < NUM_HEATS; h++) sum += h < heatsPlayed ? k->mHeatScores[h] : 0;
  // An unplayed heat counts 0 in the choice of the dropped one too.
  CCompetitor played = *k;
  for (int32_t h = heatsPlayed; h < NUM_HEATS; h++) played.mHeatScores[h] = 0;
  k->mTotal = uint16_t(sum - played.mHeatScores[Competition_DroppedHeat(&played)]);
}

// Bubble sort of competitor indexes, highest total first. The strict comparison leaves equal
// totals in their earlier order.
void Competition_SortStandings(CCompetition* c) {
  for (int32_t pass = 0; pass < NUM_COMPETITORS - 1; pass++)
    for (int32_t i = 0; i + 1 < NUM_COMPETITORS - pass; i++) {
      const uint8_t a = c->mStandings[i], b = c->mStandings[i + 1];
      if (c->mCompetitors[b].mTotal > c->mCompetitors[a].mTotal) {
        c->mStandings[i] = b;
        c->mStandings[i + 1] = a;
      }
    }
}

void Competition_ShowHeatResults(CCompetition* c) {
  char line[96];
  const int32_t t = int32_t(c->mJudgingTimer);
  const int32_t heat = c->mHeat < NUM_HEATS ? c->mHeat : NUM_HEATS - 1;
  Mess_SetScale(256);
  Mess_SetJustify(JUSTIFY_CENTRE);
  Gold();
  std::snprintf(line, sizeof line, "Player %d heat %d over!", c->mCompetitors[c->mCurrent].mSlot + 1, heat + 1);
  Text(256, 40, line);
  Text(256, 70, "Judges scores");
  Mess_SetJustify(JUSTIFY_LEFT);
  // The five scores appear 15 ticks apart, the last at tick 61. From tick 75 the highest and
  // lowest fade by 4 per tick and are fully dim at tick 100, when the heat score is shown.
  const int32_t fade = t > 75 ? ((t - 75) * 4 < 100 ? (t - 75) * 4 : 100) : 0;
  for (int32_t j = 0; j < NUM_JUDGES; j++) {
    if (j == c->mLowJudge || j == c->mHighJudge)
      Grey(GREY - fade);
    else
      Grey(GREY);
    std::snprintf(line, sizeof line, "%s %d", "Judge", j + 1);
    Text(150, 90 + 20 * j, line);
    if (t == 15 * j + 1) SFX_Play(52, 16384, 0);
    if (t > 15 * j) {
      Tenths(line, sizeof line, c->mJudgeScores[j]);
      Text(310, 90 + 20 * j, line);
    }
  }
  if (fade < 100) return;
  if (!c->mReserved[0]) {
    SFX_Play(51, 16384, 0);
    c->mReserved[0] = 1;
  }
  Mess_SetJustify(JUSTIFY_CENTRE);
  Gold();
  std::snprintf(line, sizeof line, "%s %d %s  -  ", "Heat", heat + 1, "Score");
  Text(200, 195, line);
  // Recomputes the same average that Competition_JudgeRun stored, so the number shown matches the
  // saved heat score.
  int32_t sum = 0;
  for (int32_t j = 0; j < NUM_JUDGES; j++)
    if (j != c->mLowJudge && j != c->mHighJudge) sum += c->mJudgeScores[j];
  Mess_SetScale(384);
  Tenths(line, sizeof line, sum / 3);
  Text(355, 195, line);
  Mess_SetScale(256);
  c->mJudgingDone = 1;
}

void Competition_ShowScores(CCompetition* c) {
  char line[96];
  const int32_t t = int32_t(c->mScoresTimer);
  const int32_t heat = c->mHeat < NUM_HEATS ? c->mHeat : NUM_HEATS - 1;
  Mess_SetScale(256);
  Mess_SetJustify(JUSTIFY_CENTRE);
  Gold();
  Text(256, 50, "Competition Standings");
  Mess_SetJustify(JUSTIFY_LEFT);
  Mess_SetScale(120);
  Text(304, 62, "Heat");
  Mess_SetScale(256);
  std::snprintf(line, sizeof line, "    1        2      3        %s", "Total");
  Text(232, 70, line);
  // Reveal the row of this frame's window: its total and a re-sort.
  if (t >= 1 && (t - 1) % 20 == 0 && (t - 1) / 20 < NUM_COMPETITORS) {
    // One row is counted in every 20 ticks, at 1, 21, 41 and so on. A best-two total never drops
    // when a heat is added, so a new total can climb past rows already revealed but cannot sink
    // below those still waiting.
    const int32_t row = (t - 1) / 20;
    Competition_UpdateTotal(&c->mCompetitors[c->mStandings[row]], heat + 1);
    Competition_SortStandings(c);
    SFX_Play(52, 16384, 0);
  }
  const int32_t revealed = t >= 1 ? (t - 1) / 20 + 1 : 0;
  for (int32_t i = 0; i < NUM_COMPETITORS; i++) {
    const int32_t n = c->mStandings[i];
    const CCompetitor& k = c->mCompetitors[n];
    const int32_t y = 80 + 14 * i;
    char name[ROSTER_NAME_SIZE + 1];
    CompetitorName(k, name, sizeof name);
    Font_FitText(&MessFont, name, 200);
    if (n == c->mCurrent) Gold(); else Grey(GREY);
    Text(30, y, name);
    const int32_t dropped = Competition_DroppedHeat(&k);
    for (int32_t h = 0; h < NUM_HEATS; h++) {
      const int32_t x = 242 + 50 * h;
      if (h > heat || (h == heat && i >= revealed)) {
        Grey(GREY);
        Text(x, y, "-");
        continue;
      }
      // Only the third heat shows a dropped score, as until then all played heats count. It starts
      // to fade when its row is revealed, 4 per tick for 20 ticks, then rests at 22.
      if (heat == 2 && h == dropped && i < revealed) {
        const int32_t k20 = t - 1 - 20 * i;
        Grey(k20 < 20 ? GREY - 4 * k20 : 22);
      } else if (n == c->mCurrent) {
        Gold();
      } else {
        Grey(GREY);
      }
      Tenths(line, sizeof line, k.mHeatScores[h]);
      Text(x, y, line);
    }
    if (n == c->mCurrent) Gold(); else Grey(GREY);
    Tenths(line, sizeof line, k.mTotal);
    Text(422, y, line);
  }
  if (t > 160) c->mScoresDone = 1;
}

// Called on each draw; the filled slot makes later calls return. The prize pays each step not yet
// earned: a first gold pays all three prizes, while gold after bronze pays only the gold and
// silver ones. It is worked out before Career_AwardMedal, because it depends on the medals held
// until now.
void Competition_AwardMedal(CCompetition* c, int32_t code) {
  if (c->mMedals[0]) return;
  c->mPrizeCredited = 0;
  if (GameMode == GAMEMODE_CAREER) {
    SkaterProgress* p = PlayerProgress();
    const uint16_t goals = p ? p->mGoals[LevelRow() < CAREER_LEVELS ? LevelRow() : 0] : 0;
    const bool gold = goals & GOALBIT_GOLD, silver = goals & GOALBIT_SILVER, bronze = goals & GOALBIT_BRONZE;
    const int32_t* prizes = LevelTable[LevelRow()].mPrizes;
    int32_t prize = 0;
    if (code == MEDAL_GOLD) {
      if (!gold) prize += prizes[0];
      if (!gold && !silver) prize += prizes[1];
    } else if (code == MEDAL_SILVER) {
      if (!gold && !silver) prize += prizes[1];
    }
    if (!gold && !silver && !bronze) prize += prizes[2];
    c->mPrize = prize;
    Career_AwardMedal(LevelIndex, code);
  }
  c->mMedals[0] = CreateMedal(code, 0);
}

void Competition_ShowCash(CCompetition* c, int32_t prize) {
  if (prize < 1) {
    ZV_ASSERT(0, "tried to show zero or less cash!");
    return;
  }
  // The money is added once, on the first draw; later calls only animate the amount.
  if (!c->mPrizeCredited) {
    if (SkaterProgress* p = PlayerProgress()) {
      p->mTotalCash += prize;
      p->mCash += prize;
    }
    c->mPrizeCredited = 1;
  }
  const int32_t t = int32_t(c->mResultsTimer);
  Mess_SetJustify(JUSTIFY_CENTRE);
  Gold();
  Mess_SetScale(160);
  Text(256, 160, "Prize money:");
  Mess_SetScale(256);
  Text(176, 180, "$");
  char digits[16];
  std::snprintf(digits, sizeof digits, "%6.6d", prize % 1000000);
  int32_t shown = 1;
  // Counts the digits to draw, at most six, so leading zeros are left out: 2500 shows four.
  for (int32_t v = prize; v >= 10 && shown < 6; v /= 10) shown++;
  static const int32_t xs[6] = {196, 216, 236, 276, 296, 316};
  for (int32_t i = 6 - shown; i < 6; i++) {
    const int32_t k = 5 - i;
    // Digits lock from the right: the units at 20, the thousands at 80. Before that they spin at
    // random, and after it they turn red and swell for 10 ticks.
    const int32_t lock = 20 * (k + 1);
    char d[2] = {digits[i], 0};
    int32_t scale = 256;
    if (t < lock) {
      d[0] = char('0' + Utils_Rand(10));
      Gold();
    } else if (t - lock < 10) {
      const int32_t f = t - lock;
      scale = 256 + 48 * (f < 5 ? f : 10 - f);
      Colour(255, 40, 40);
    } else {
      Gold();
    }
    Mess_SetScale(scale);
    Text(xs[i], 180, d);
  }
  Mess_SetScale(256);
  Gold();
  if (prize > 999) Text(256, 186, ",");
  if (t < 130 && t % 20 == 0) SFX_Play(52, 16384, 0);
}

// The standings are finished even when no medal models are loaded; only the drawing and the award
// depend on them.
void Competition_ShowStandings(CCompetition* c) {
  FinishStandings(c);
  if (!MedalsLoaded()) return;
  char line[96];
  const int32_t place = c->mCompetitors[0].mRank;
  static const char* const kWin[3] = {"You win the gold!", "You win the silver!", "You win the bronze!"};
  Mess_SetJustify(JUSTIFY_CENTRE);
  Gold();
  Mess_SetScale(256);
  if (place < 3) {
    Text(256, 40, kWin[place]);
    // Places 0 to 2 map onto consecutive medal codes starting at gold.
    Competition_AwardMedal(c, MEDAL_GOLD + place);
    if (!c->mMedalSoundsPlayed) {
      SFX_Play(222, 16384, 0);
      SFX_Play(48, 16384, 0);
      c->mMedalSoundsPlayed = 1;
    }
  } else {
    if (!c->mMedalSoundsPlayed) {
      SFX_Play(47, 16384, 0);
      c->mMedalSoundsPlayed = 1;
    }
    Text(256, 40, "You lose");
    static const char* const kPlaces[3] = {"1st place", "2nd place", "3rd place"};
    Mess_SetScale(160);
    for (int32_t i = 0; i < 3; i++) {
      char name[ROSTER_NAME_SIZE + 1];
      CompetitorName(c->mCompetitors[c->mStandings[i]], name, sizeof name);
      std::snprintf(line, sizeof line, "%s: %s", name, kPlaces[i]);
      Text(256, 60 + 10 * i, line);
    }
    Mess_SetScale(256);
    char name[ROSTER_NAME_SIZE + 1];
    CompetitorName(c->mCompetitors[0], name, sizeof name);
    Font_FitText(&MessFont, name, 480);
    Text(256, 120, name);
    Mess_SetScale(384);
    // This branch is reached from place 3 on, so the printed number starts at 4.
    std::snprintf(line, sizeof line, "%dth", place + 1);
    Text(256, 150, line);
    Mess_SetScale(256);
  }
  if (CPowerUp* m = c->mMedals[0]) {
    UpdateMedal(m);
    SkaterProgress* p = PlayerProgress();
    if (p && LevelRow() < CAREER_LEVELS && (p->mGoals[LevelRow()] & (GOALBIT_GOLD | GOALBIT_SILVER | GOALBIT_BRONZE)))
      c->mLevelMedalBit |= 1u << LevelRow();
    // On level 7 the cash gives way to a closing message once the timer passes 181.
    // mMedalSoundsPlayed then goes from 1 to 2, so the fanfare plays once more and no further.
    if (c->mPrize > 0 && !(LevelIndex == 7 && c->mResultsTimer > 181)) Competition_ShowCash(c, c->mPrize);
    if (LevelIndex == 7 && c->mResultsTimer > 181) {
      if (c->mMedalSoundsPlayed == 1) {
        SFX_Play(222, 16384, 0);
        SFX_Play(48, 16384, 0);
        c->mMedalSoundsPlayed = 2;
      }
      Text(256, 155, "Not bad... You've medaled in");
      Text(256, 175, "every competition.");
      m->mCameraOffset.x = -60;
    }
    if (Competition_MedalShown(c)) DrawContinuePrompt();
  }
}

// Expects a medal in each competition level, which the asserts below check. The medals are created
// on the first draw, when slot 0 is still empty, and updated on each one.
void Competition_AwardMedals(CCompetition* c) {
  Mess_SetJustify(JUSTIFY_CENTRE);
  Gold();
  Mess_SetScale(256);
  const int32_t xs[3] = {-30, 0, 30};
  if (Competition_HasGoldEverywhere()) {
    Text(256, 40, "You've done it! 3 Golds!");
    Text(256, 60, "You've triumphed as the");
    Text(256, 80, "top Pro in the land.");
    Text(256, 180, "3 Golds! Way to go!");
    Text(256, 200, "get out and go skate!");
    if (!c->mMedals[0]) {
      for (int32_t i = 0; i < 3; i++) c->mMedals[i] = CreateMedal(MEDAL_GOLD, xs[i]);
      SFX_Play(222, 16384, 0);
      SFX_Play(48, 16384, 0);
    }
  } else {
    Text(256, 40, "Three medals is a nice");
    Text(256, 60, "effort. But you'll need");
    Text(256, 80, "to collect all golds if");
    Text(256, 180, "you want to be the best!");
    if (!c->mMedals[0]) {
      SkaterProgress* p = PlayerProgress();
      for (int32_t i = 0; i < 3; i++) {
        const uint16_t goals = p ? p->mGoals[COMPETITION_LEVELS[i]] : 0;
        const int32_t code = (goals & GOALBIT_GOLD)     ? MEDAL_GOLD
                             : (goals & GOALBIT_SILVER) ? MEDAL_SILVER
                             : (goals & GOALBIT_BRONZE) ? MEDAL_BRONZE
                                                        : 0;
        if (code) c->mMedals[i] = CreateMedal(code, xs[i]);
      }
    }
  }
  ZV_ASSERT(c->mMedals[0] != nullptr, "no medal 1");
  ZV_ASSERT(c->mMedals[1] != nullptr, "no medal 2");
  ZV_ASSERT(c->mMedals[2] != nullptr, "no medal 3");
  for (CPowerUp* m : c->mMedals) UpdateMedal(m);
  if (Competition_MedalShown(c) && c->mMedals[0] && !c->mFading) DrawContinuePrompt();
}

// Accepting without a medal goes straight to state 14. With a medal, accept is ignored until the
// medal has been shown; then either the 32-step fade starts, if each competition has a medal, or
// state 7 follows unless Front_CheckUnlocks returns non-zero, which leaves nextState alone.
// nextState may be null.
void Competition_UpdateHeatEnd(CCompetition* c, int32_t* nextState, int32_t accept) {
  if (c->mFading) {
    if (UpdateFade(c)) {
      c->mFading = 0;
      Competition_EndRun(c);
      ClearPadsAndMessages();
      MovieRequest = -17;
      NextGState = 36;
      if (nextState) *nextState = 48;
    }
  } else {
    CrowdSfx_Stop();
    if (accept) {
      if (!c->mMedals[0]) {
        if (nextState) *nextState = 14;
        Competition_EndRun(c);
      } else if (Competition_MedalShown(c)) {
        if (Competition_HasMedalEverywhere()) {
          c->mFading = 1;
          c->mFadeFrames = 32;
        } else if (!Front_CheckUnlocks(7)) {
          if (nextState) *nextState = 7;
        }
        Competition_EndRun(c);
      }
    }
  }
  // Steps by 4 from 0, so it still lands on each multiple of 20 that Competition_ShowCash tests
  // for its tick sound.
  c->mResultsTimer += 4;
}

// Accept counts only once the medal has been shown. Gold everywhere starts a fade that ends in a
// movie request, with a separate movie for skater 0 in costume 2; otherwise the run ends at once,
// without a fade.
void Competition_UpdateFinalScreen(CCompetition* c, int32_t* nextState, int32_t accept) {
  if (c->mFading) {
    if (!UpdateFade(c)) return;
    c->mFading = 0;
    Competition_EndRun(c);
    ClearPadsAndMessages();
    int32_t state = 7;
    if (c->mFinalVideo == 1) {
      const int32_t skater = c->mCompetitors[0].mSkater;
      if (skater == 0 && c->mCompetitors[0].mCostume == 2) {
        MovieRequest = -35;
        if (SkaterProgress* p = Career_GetSkaterProgress(0)) p->mNotices |= 0x40;
      } else {
        MovieRequest = skater < NUM_ROSTER_ROWS ? SkaterRoster[skater].mCinematic : 0;
      }
      NextGState = 7;
      state = 48;
    } else if (c->mFinalVideo == 2) {
      state = Front_CheckUnlocks(7) ? (nextState ? *nextState : 7) : 7;
    } else {
      ZV_ASSERT(0, "bad final video %d", c->mFinalVideo);
    }
    if (nextState) *nextState = state;
    return;
  }
  if (!accept || !Competition_MedalShown(c)) return;
  if (Competition_HasGoldEverywhere()) {
    ShellResumeWord = 7;
    Debug_Printf("Got all gold\n");
    c->mFinalVideo = 1;
    c->mFading = 1;
    c->mFadeFrames = 32;
  } else {
    Debug_Printf("NOT all gold\n");
    c->mFinalVideo = 2;
    if (!Front_CheckUnlocks(7) && nextState) *nextState = 7;
    Competition_EndRun(c);
  }
}

// Can run twice for one ending, on accept and again when the fade finishes. The second call finds
// empty medal slots and a bit that is already set.
void Competition_EndRun(CCompetition* c) {
  DeleteMedals(c);
  const int32_t skater = Get_Selected_Skater(0);
  if (skater >= 0 && skater < NUM_ROSTER_ROWS) Career.mCompetitions[skater] |= 1u << LevelRow();
}

// Without a medal this answers 1, so there is nothing to wait for; otherwise the medal must have
// lived 40 frames.
int32_t Competition_MedalShown(CCompetition* c) { return !c->mMedals[0] || c->mMedals[0]->mFramesLived >= 40; }

int32_t Competition_IsShowingMedal(CCompetition* c) { return c->mMedals[0] != nullptr; }

namespace {
// Counts levels, not medals: a level with several of the given bits counts once. Without a
// progress record the count is 0.
int32_t CountCompetitionLevels(uint16_t bits) {
  SkaterProgress* p = PlayerProgress();
  if (!p) return 0;
  int32_t count = 0;
  for (int32_t level : COMPETITION_LEVELS)
    if (p->mGoals[level] & bits) count++;
  ZV_ASSERT(count <= 3, "too many medals!!");
  return count;
}
}  // namespace

int32_t Competition_HasMedalEverywhere() {
  return CountCompetitionLevels(GOALBIT_GOLD | GOALBIT_SILVER | GOALBIT_BRONZE) == 3;
}

int32_t Competition_HasGoldEverywhere() { return CountCompetitionLevels(GOALBIT_GOLD) == 3; }

// Lets the title sound play again; Competition_SetupHeat does not reset this flag.
void CCompetition_ClearFlag() { TheCompetition.mTitleSoundPlayed = 0; }
