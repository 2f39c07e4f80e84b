// Career competitions: three judged heats against seven computer skaters,
// the result screens, medals and prize money.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

constexpr int32_t NUM_COMPETITORS = 8;
constexpr int32_t NUM_JUDGES = 5;
constexpr int32_t NUM_HEATS = 3;
constexpr int32_t COMPETITION_TITLE_SIZE = 76;
// Medal codes; also the goal word's bit numbers.
constexpr int32_t MEDAL_GOLD = 10;
constexpr int32_t MEDAL_SILVER = 11;
constexpr int32_t MEDAL_BRONZE = 12;
// The three competition levels the career counts.
constexpr int32_t COMPETITION_LEVELS[3] = {2, 5, 7};

class CCompetitor : public CClass {
 public:
  uint8_t mHuman = 0;
  uint8_t mPlayer = 255;
  uint8_t mSkater = 255;  // 255: none could be allocated
  uint8_t mCostume = 0;
  uint8_t mRank = 255;    // skill rank, after the final standings the place
  int8_t mSlot = -1;
  uint16_t mHeatScores[NUM_HEATS] = {};
  uint16_t mTotal = 0;
};

class CJudge : public CClass {
 public:
  uint8_t mFavoured = 0;
  uint8_t mBonus = 0;
  uint8_t mDisliked = 0;
  uint8_t mMalus = 0;
};

class CPowerUp;

class CCompetition : public CClass {
 public:
  void StartHeatTimer();
  void ResetHeatTimerA() { mScoresTimer = 1000; }
  void ResetHeatTimerB() { mJudgingTimer = 1000; }
  void SetHeatTimerA(uint32_t value) { mScoresTimer = value; }
  void SetHeatTimerB(uint32_t value) { mJudgingTimer = value; }
  uint8_t* GetFlagAPtr() { return &mJudgingDone; }
  uint8_t* GetFlagBPtr() { return &mScoresDone; }
  int32_t NextRound();
  int32_t IsFinalRound() const { return mHeat >= NUM_HEATS; }

  CCompetitor mCompetitors[NUM_COMPETITORS];
  int16_t mHumans = 1;
  uint32_t mJudgingTimer = 0;
  uint32_t mScoresTimer = 0;
  uint32_t mResultsTimer = 0;
  uint8_t mMedalSoundsPlayed = 0;
  uint8_t mReserved[2] = {};
  uint8_t mJudgingDone = 0;
  uint8_t mScoresDone = 0;
  CJudge mJudges[NUM_JUDGES];
  uint16_t mJudgeScores[NUM_JUDGES] = {};
  uint8_t mLowJudge = 0;
  uint8_t mHighJudge = 0;
  uint8_t mStandings[NUM_COMPETITORS] = {};
  uint8_t mHeat = 0;
  uint8_t mCurrent = 0;
  uint8_t mPrevious = 0;
  uint32_t mLevelMedalBit = 0;
  int32_t mPrize = 0;
  CPowerUp* mMedals[3] = {};
  const char* mTitle = nullptr;
  char mTitleBuffer[COMPETITION_TITLE_SIZE] = {};
  uint32_t mTitleScroll = 0;
  uint8_t mTitleSoundPlayed = 0;
  uint8_t mFading = 0;
  uint8_t mPrizeCredited = 0;
  // Frames left of the fade started at the end (the fade layer's stand-in),
  // and the final movie chosen (1 all golds, 2 otherwise).
  int32_t mFadeFrames = 0;
  int32_t mFinalVideo = 0;
};

extern CCompetition TheCompetition;
// The judges' anchors, set by Competition_SetupHeat.
extern uint16_t JudgeAnchors[NUM_JUDGES];

int32_t Competition_IsActive();
// The model files a competition level uses (trigger command 142), at most
// COMPETITION_TRACKS names; cleared when the level's AUTOEXEC lists run.
constexpr int32_t COMPETITION_TRACKS = 15;
constexpr int32_t COMPETITION_TRACK_NAME = 15;  // 14 characters and the end
extern char CompetitionTrackNames[COMPETITION_TRACKS][COMPETITION_TRACK_NAME];
extern int32_t CompetitionTrackCount;
void Competition_ClearTrackNames();
void Competition_AddTrackName(const char* name);
void Competition_SetupIfActive();
void Competition_SetupHeat(CCompetition* c);
void Competition_ShuffleRanks(CCompetition* c);
void Competition_StartHeatTitle(CCompetition* c);
void Competition_SetTitle(CCompetition* c, const char* text);
void Competition_DrawTitle(CCompetition* c);
void Competition_StartJudging(CCompetition* c);
int32_t Competition_NextPlayerCompetitor(CCompetition* c);

// The heat score of competitor n from the player skater's run.
void Competition_JudgeScores(CCompetition* c, int32_t n);
// The same for a run of score s with the given bails.
void Competition_JudgeRun(CCompetition* c, int32_t n, int32_t s, int32_t bails);
// One judge's score of a run before its random parts: score s against the
// gold, silver and bronze thresholds.
int32_t Competition_MapScore(int32_t s, int32_t gold, int32_t silver, int32_t bronze);
void Competition_SimulateScore(CCompetition* c, int32_t n);
// The heat dropped from a total: the first at most both others, else the
// second, else the third.
int32_t Competition_DroppedHeat(const CCompetitor* competitor);
void Competition_UpdateTotal(CCompetitor* competitor, int32_t heatsPlayed);
void Competition_SortStandings(CCompetition* c);

void Competition_ShowHeatResults(CCompetition* c);
void Competition_ShowScores(CCompetition* c);
void Competition_ShowStandings(CCompetition* c);
void Competition_AwardMedals(CCompetition* c);
void Competition_AwardMedal(CCompetition* c, int32_t code);
void Competition_ShowCash(CCompetition* c, int32_t prize);
void Competition_UpdateHeatEnd(CCompetition* c, int32_t* nextState, int32_t accept);
void Competition_UpdateFinalScreen(CCompetition* c, int32_t* nextState, int32_t accept);
void Competition_EndRun(CCompetition* c);
int32_t Competition_MedalShown(CCompetition* c);
int32_t Competition_IsShowingMedal(CCompetition* c);
int32_t Competition_HasMedalEverywhere();
int32_t Competition_HasGoldEverywhere();
void CCompetition_ClearFlag();

// The front end's reload flag, set when the next competitor differs.
extern uint8_t CompetitionReloadFlag;
