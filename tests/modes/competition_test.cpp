/*
 * Follows a judged competition from end to end: a run's points become judge scores, those a heat
 * score, the heats a total, the totals standings, and the standings a medal with prize money. The
 * fixture holds a fresh CCompetition whose fields the tests fill directly, so a stage can be
 * checked without playing the ones before it. Random draws come from a shared generator, so a test
 * that compares two runs seeds it again before each. What is drawn or played is checked through
 * recorded text lines and sounds. The medals seen by the camera and the scores made up for
 * computer skaters are covered last.
 */
#include "game/skater/career.h"
#include "game/skater/competition.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "game/engine/spool.h"
#include "game/skater/roster.h"
#include "game/world/camera.h"
#include "game/world/powerup.h"
#include "tests/modes/modes_fixture.h"

namespace {

using modestest::CountLines;
using modestest::CountSound;
using modestest::Lines;
using modestest::Sounds;

class CompetitionTest : public modestest::ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    c = new CCompetition;
    // As a level start does: the open levels are known, so none is new.
    CareerRun.mHighestOpenLevel = Career_HighestOpenLevel(GAMEMODE_CAREER, 0);
  }
  // Some tests name the last spool region to make the medal models count as loaded, so it is
  // blanked for the next test. EndRun comes before the delete because it works on the competition
  // and takes down a medal still showing.
  void TearDown() override {
    SpoolRegions[MAXPSXS - 1].name[0] = 0;
    Competition_EndRun(c);
    delete c;
    ModesTest::TearDown();
  }
  // Judges with no favourite or dislike of competitor 0.
  void NeutralJudges() {
    for (CJudge& j : c->mJudges) {
      j.mFavoured = 7;
      j.mDisliked = 7;
      // With 9 and not 0 here, a bonus or malus given to the wrong competitor would show up in the
      // scores.
      j.mBonus = 9;
      j.mMalus = 9;
    }
  }
  CCompetition* c = nullptr;
};

// Level 2: gold 50000, silver 35000, bronze 20000.
TEST_F(CompetitionTest, JudgesMapTheScoreAtTheAnchors) {
  // Scores are interpolated between the anchors and cut to whole numbers. 10000 is half of bronze,
  // so it gets half of the 520 between 300 and 820: 300 + 260 = 560. Above twice gold the map
  // climbs from 975 to 1000, where half of 25 gives 987.
  struct Case {
    int32_t s, expected;
  } cases[] = {
      {100000, 975}, {50000, 920}, {35000, 870}, {20000, 820}, {0, 300}, {10000, 560},
      {75000, 947},  // halfway from G to 2G: 920 + 55 / 2
  };
  for (const Case& k : cases)
    EXPECT_EQ(Competition_MapScore(k.s, 50000, 35000, 20000), k.expected) << k.s;
  // Past 2^19 the fraction's shift needs 64 bits: halfway up the top span.
  EXPECT_EQ(Competition_MapScore(1400000, 400000, 300000, 200000), 987);
}

TEST_F(CompetitionTest, ZeroSpansStepToTheUpperAnchor) {
  // Level 11 has no thresholds; nothing divides by them.
  EXPECT_EQ(Competition_MapScore(5000, 0, 0, 0), 1000);
  // With all the thresholds at 0, a score of 0 already stands on the bronze anchor and gets 820,
  // not the 300 of an ordinary level. Anything above 0 is past every anchor and gets 1000.
  EXPECT_EQ(Competition_MapScore(0, 0, 0, 0), 820);
  LevelIndex = 11;
  ASSERT_EQ(LevelTable[11].mThresholds[0], 0);
  NeutralJudges();
  Competition_JudgeRun(c, 0, 5000, 0);
  // The map alone gives 1000 here, so the upper bound also checks that a judge's score stays at
  // 999 or less.
  for (uint16_t s : c->mJudgeScores) {
    EXPECT_GE(s, 992);
    EXPECT_LE(s, 999);
  }
}

TEST_F(CompetitionTest, ARunOfNothingScoresNothing) {
  // Every judge favours competitor 0, yet the scores below must be 0: a run without points gets
  // neither the 300 at the foot of the map nor a bonus.
  for (CJudge& j : c->mJudges) {
    j.mFavoured = 0;
    j.mBonus = 9;
  }
  Competition_JudgeRun(c, 0, 0, 0);
  for (uint16_t s : c->mJudgeScores) EXPECT_EQ(s, 0);
  EXPECT_EQ(c->mCompetitors[0].mHeatScores[0], 0);
  // All equal: the first is the lowest, the second the highest.
  EXPECT_EQ(c->mLowJudge, 0);
  EXPECT_EQ(c->mHighJudge, 1);
}

TEST_F(CompetitionTest, HeatScoreDropsTheLowestAndHighestJudge) {
  NeutralJudges();
  Rand_Seed(99);
  Competition_JudgeRun(c, 0, 60000, 0);
  uint16_t sorted[NUM_JUDGES];
  std::copy(std::begin(c->mJudgeScores), std::end(c->mJudgeScores), sorted);
  std::sort(std::begin(sorted), std::end(sorted));
  // Only the middle three of the five sorted scores count, and their average is cut to a whole
  // number.
  EXPECT_EQ(c->mCompetitors[0].mHeatScores[0], (sorted[1] + sorted[2] + sorted[3]) / 3);
  EXPECT_EQ(c->mJudgeScores[c->mLowJudge], sorted[0]);
  EXPECT_EQ(c->mJudgeScores[c->mHighJudge], sorted[4]);
  // The two marked judges must differ even on equal scores; otherwise one score would be left out
  // twice and four would remain for the division by 3.
  EXPECT_NE(c->mLowJudge, c->mHighJudge);
  for (uint16_t s : c->mJudgeScores) {
    // 920 + (55 * 819 >> 12) = 930, less up to 7.
    EXPECT_GE(s, 923);
    EXPECT_LE(s, 930);
  }
}

TEST_F(CompetitionTest, JudgeBiasAndBails) {
  NeutralJudges();
  Rand_Seed(5);
  Competition_JudgeRun(c, 0, 60000, 0);
  uint16_t plain[NUM_JUDGES];
  std::copy(std::begin(c->mJudgeScores), std::end(c->mJudgeScores), plain);

  // Judge 2 both favours and dislikes competitor 0: +5 then -3.
  c->mJudges[2] = CJudge{};
  c->mJudges[2].mFavoured = 0;
  c->mJudges[2].mBonus = 5;
  c->mJudges[2].mDisliked = 0;
  c->mJudges[2].mMalus = 3;
  // The same seed repeats each judge's random deduction from the plain run, so what differs is the
  // bias alone: 5 - 3 = 2 for judge 2 and 0 for the others.
  Rand_Seed(5);
  Competition_JudgeRun(c, 0, 60000, 0);
  for (int j = 0; j < NUM_JUDGES; j++) EXPECT_EQ(c->mJudgeScores[j], plain[j] + (j == 2 ? 2 : 0)) << j;

  // Bails on level 2 cost 5..7 each.
  NeutralJudges();
  Rand_Seed(5);
  Competition_JudgeRun(c, 0, 60000, 10);
  // Ten bails take 50 to 70 off the 930, and the random deduction takes up to 7 more, so each
  // score lies between 853 and 880.
  for (int j = 0; j < NUM_JUDGES; j++) {
    EXPECT_LE(c->mJudgeScores[j], 930 - 50);
    EXPECT_GE(c->mJudgeScores[j], 930 - 70 - 7);
  }
}

TEST_F(CompetitionTest, TotalsKeepTheBestTwoHeats) {
  struct Case {
    uint16_t h[3];
    int32_t played, total, dropped;
  } cases[] = {
      {{500, 500, 800}, 3, 1300, 0},
      {{500, 600, 800}, 3, 1400, 0},
      {{700, 0, 0}, 2, 700, 1},
      {{700, 0, 0}, 1, 700, -1},
      {{800, 600, 500}, 3, 1400, 2},
      {{900, 400, 650}, 3, 1550, 1},
  };
  // The lowest heat played is dropped and the other two are added: 900, 400 and 650 drop the 400
  // and give 1550. On a tie the earlier heat goes, as with 500, 500, 800. With two heats played,
  // the unplayed third is not a candidate, so the 0 at index 1 is dropped.
  for (const Case& k : cases) {
    CCompetitor comp;
    std::copy(std::begin(k.h), std::end(k.h), comp.mHeatScores);
    Competition_UpdateTotal(&comp, k.played);
    EXPECT_EQ(comp.mTotal, k.total) << k.h[0] << " " << k.h[1] << " " << k.h[2];
    // A dropped value of -1 marks the case with one heat played, where the dropped heat is not
    // checked.
    if (k.dropped >= 0) {
      EXPECT_EQ(Competition_DroppedHeat(&comp), k.dropped);
    }
  }
}

TEST_F(CompetitionTest, StandingsSortIsStable) {
  // The order is by falling total, and equal totals keep the order they had: the nines stay 1, 3,
  // 6 and the fives 0, 2, 5.
  const uint16_t totals[NUM_COMPETITORS] = {5, 9, 5, 9, 1, 5, 9, 0};
  for (int i = 0; i < NUM_COMPETITORS; i++) {
    c->mCompetitors[i].mTotal = totals[i];
    c->mStandings[i] = uint8_t(i);
  }
  Competition_SortStandings(c);
  const uint8_t expected[NUM_COMPETITORS] = {1, 3, 6, 0, 2, 5, 4, 7};
  for (int i = 0; i < NUM_COMPETITORS; i++) EXPECT_EQ(c->mStandings[i], expected[i]) << i;
}

TEST_F(CompetitionTest, PrizesPayOnlyTheMedalsNotYetHeld) {
  // Each medal adds its own share: bronze 2000, silver 2250, gold 2750. Gold with nothing held
  // pays all three, 7000; with bronze held it pays 2250 + 2750 = 5000. Holding silver counts
  // bronze as paid too, which leaves 2750.
  struct Case {
    uint16_t held;
    int32_t medal, prize;
  } cases[] = {
      {0, MEDAL_GOLD, 7000},
      {GOALBIT_SILVER, MEDAL_GOLD, 2750},
      {GOALBIT_BRONZE, MEDAL_SILVER, 2250},
      {GOALBIT_BRONZE, MEDAL_GOLD, 5000},
      {0, MEDAL_BRONZE, 2000},
      {GOALBIT_GOLD, MEDAL_GOLD, 0},
  };
  SkaterProgress* p = Career_GetSkaterProgress(Get_Selected_Skater(0));
  ASSERT_NE(p, nullptr);
  for (const Case& k : cases) {
    p->mGoals[2] = k.held;
    Competition_AwardMedal(c, k.medal);
    EXPECT_EQ(c->mPrize, k.prize) << k.held << " " << k.medal;
    EXPECT_TRUE(p->mGoals[2] & (1u << k.medal));
    ASSERT_TRUE(Competition_IsShowingMedal(c));
    // A second award while the medal shows changes nothing.
    c->mPrize = -1;
    Competition_AwardMedal(c, k.medal);
    EXPECT_EQ(c->mPrize, -1);
    // The medal has to be taken down before the next case, since an award made while one is
    // showing is ignored.
    Competition_EndRun(c);
  }
  // Gold was awarded in four of the cases, all on level 2, and the count is still 1: it does not
  // add up awards.
  EXPECT_EQ(p->mGolds, 1);
  EXPECT_TRUE(Career.mCompetitions[Get_Selected_Skater(0)] & (1u << 2));
}

TEST_F(CompetitionTest, SetupDrawsRanksAndJudgesFromTheSeed) {
  Rand_Seed(1234);
  Competition_SetupHeat(c);
  // The copy must be taken before the second set-up, which writes over the same object.
  CCompetition first = *c;
  Rand_Seed(1234);
  Competition_SetupHeat(c);

  std::set<int> ranks, favoured, disliked, skaters;
  EXPECT_EQ(c->mCompetitors[0].mHuman, 1);
  // The human has no skill rank, marked by 255; only the seven computer skaters share out ranks 0
  // to 6.
  EXPECT_EQ(c->mCompetitors[0].mRank, 255);
  EXPECT_EQ(c->mCompetitors[0].mSkater, Get_Selected_Skater(0));
  for (int n = 0; n < NUM_COMPETITORS; n++) {
    const CCompetitor& k = c->mCompetitors[n];
    EXPECT_EQ(k.mRank, first.mCompetitors[n].mRank);
    EXPECT_EQ(k.mCostume, first.mCompetitors[n].mCostume);
    skaters.insert(k.mSkater);
    EXPECT_EQ(c->mStandings[n], n);
    if (n) {
      EXPECT_EQ(k.mHuman, 0);
      EXPECT_EQ(k.mPlayer, 255);
      EXPECT_EQ(k.mSlot, -1);
      ranks.insert(k.mRank);
      // A skater without costumes still gets costume 0, hence the limit of at least 1.
      EXPECT_LT(k.mCostume, std::max(1, SkaterManager_CountCostumes(k.mSkater)));
    }
  }
  EXPECT_EQ(skaters.size(), size_t(NUM_COMPETITORS));
  EXPECT_EQ(ranks, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
  for (int j = 0; j < NUM_JUDGES; j++) {
    const CJudge& judge = c->mJudges[j];
    EXPECT_EQ(judge.mFavoured, first.mJudges[j].mFavoured);
    EXPECT_EQ(judge.mMalus, first.mJudges[j].mMalus);
    favoured.insert(judge.mFavoured);
    disliked.insert(judge.mDisliked);
    EXPECT_LT(judge.mBonus, 10);
    EXPECT_LT(judge.mMalus, 10);
  }
  // No two judges favour the same competitor and no two dislike the same one. The two sets are
  // checked apart, so one judge's favourite and dislike are not compared.
  EXPECT_EQ(favoured.size(), size_t(NUM_JUDGES));
  EXPECT_EQ(disliked.size(), size_t(NUM_JUDGES));

  // The ranks by hand: after the costume draws, rank k - 1 goes to the
  // (r + 1)-th unranked computer skater for r = draw(k), k = 7 .. 1.
  Rand_Seed(1234);
  for (int n = 1; n < NUM_COMPETITORS; n++) {
    const int costumes = SkaterManager_CountCostumes(c->mCompetitors[n].mSkater);
    // A skater without costumes uses up no draw. A draw taken here would shift the sequence, and
    // the ranks worked out below would no longer match.
    if (costumes > 0) Rand_Range(costumes);
  }
  int rank[NUM_COMPETITORS];
  std::fill(std::begin(rank), std::end(rank), -1);
  for (int k = 7; k >= 1; k--) {
    // Skaters that already have a rank are passed over without lowering r. In the first round,
    // with r = 2 and nobody ranked, competitor 3 gets rank 6.
    int r = Rand_Range(k);
    for (int n = 1; n < NUM_COMPETITORS; n++)
      if (rank[n] < 0 && r-- == 0) {
        rank[n] = k - 1;
        break;
      }
  }
  for (int n = 1; n < NUM_COMPETITORS; n++) EXPECT_EQ(c->mCompetitors[n].mRank, rank[n]) << n;
}

TEST_F(CompetitionTest, ShowCashDrawsThePrizesDigitsAndComma) {
  c->mResultsTimer = 1000;
  Competition_ShowCash(c, 7000);
  const char* expected7000[] = {"Mess_DrawString (236, 180) 7", "Mess_DrawString (276, 180) 0",
                                "Mess_DrawString (296, 180) 0", "Mess_DrawString (316, 180) 0",
                                "Mess_DrawString (256, 186) ,", "Mess_DrawString (176, 180) $"};
  for (const char* line : expected7000) EXPECT_EQ(CountLines(line), 1) << line;
  // The two columns left of the 7 stay empty, as leading zeros are not drawn. Digits stand 20
  // apart, with the comma in a column of its own at 256.
  EXPECT_EQ(CountLines("(216, 180)"), 0);
  EXPECT_EQ(CountLines("(196, 180)"), 0);
  SkaterProgress* p = Career_GetSkaterProgress(Get_Selected_Skater(0));
  const int32_t cash = p->mCash;
  // Credited once only.
  Competition_ShowCash(c, 7000);
  EXPECT_EQ(p->mCash, cash);

  Lines().clear();
  // Clearing the flag allows one more credit, so the 500 is added to the cash this time.
  c->mPrizeCredited = 0;
  Competition_ShowCash(c, 500);
  EXPECT_EQ(CountLines("(256, 186)"), 0);
  EXPECT_EQ(CountLines("Mess_DrawString (276, 180) 5"), 1);
  EXPECT_EQ(CountLines("(236, 180)"), 0);
  EXPECT_EQ(p->mCash, cash + 500);

  Lines().clear();
  Competition_ShowCash(c, 0);
  EXPECT_EQ(CountLines("tried to show zero or less cash!"), 1);
  EXPECT_EQ(CountLines("Mess_DrawString"), 0);
}

TEST_F(CompetitionTest, HeatResultsTimeline) {
  NeutralJudges();
  std::vector<int> ticks;
  int shownAt = -1;
  for (int frame = 0; frame < 130; frame++) {
    // Only sounds added during this frame are matched with the timer. StartJudging is called on
    // each frame, and the timer must run on regardless, or the later ticks would not come.
    const size_t before = Sounds().size();
    Competition_StartJudging(c);
    Lines().clear();
    Competition_ShowHeatResults(c);
    for (size_t i = before; i < Sounds().size(); i++)
      if (Sounds()[i].id == 52) ticks.push_back(int(c->mJudgingTimer));
    if (shownAt < 0 && CountLines("Heat 1 Score  -  ") == 1) shownAt = int(c->mJudgingTimer);
    // At 20 the ticks of 1 and 16 have passed and the one at 31 has not, so the second judge's row
    // is there and the next one is not. No run was judged, so the score reads 0.0.
    if (c->mJudgingTimer == 20) {
      EXPECT_EQ(CountLines("Judge 2"), 1);
      EXPECT_EQ(CountLines("(310, 110) 0.0"), 1);
      EXPECT_EQ(CountLines("(310, 130)"), 0);
    }
  }
  EXPECT_EQ(ticks, (std::vector<int>{1, 16, 31, 46, 61}));
  // The fade runs 4 greys a frame from 75 until 100 are gone.
  EXPECT_EQ(shownAt, 100);
  EXPECT_EQ(CountSound(51), 1);
  EXPECT_EQ(*c->GetFlagAPtr(), 1);
}

TEST_F(CompetitionTest, HeatTitleAndRounds) {
  Competition_StartHeatTitle(c);
  EXPECT_STREQ(c->mTitle, (std::string(LevelTable[2].mName) + " " + LevelTable[2].mRegion + " - HEAT 1").c_str());
  Competition_DrawTitle(c);
  Competition_DrawTitle(c);
  EXPECT_EQ(CountSound(344), 1);
  EXPECT_EQ(c->mTitleScroll, 10u);
  // A competition has three heats: two calls move on to the second and third, and the next one is
  // refused. IsFinalRound is still false after the second call and turns true only with the
  // refusal.
  EXPECT_EQ(c->NextRound(), 1);
  EXPECT_EQ(c->NextRound(), 1);
  EXPECT_FALSE(c->IsFinalRound());
  EXPECT_EQ(c->NextRound(), 0);
  EXPECT_TRUE(c->IsFinalRound());
  EXPECT_EQ(Competition_NextPlayerCompetitor(c), 0);
  EXPECT_EQ(c->mCurrent, 0);
}

TEST_F(CompetitionTest, MedalQueriesCountTheThreeCompetitionLevels) {
  SkaterProgress* p = Career_GetSkaterProgress(Get_Selected_Skater(0));
  EXPECT_FALSE(Competition_HasMedalEverywhere());
  p->mGoals[2] = GOALBIT_GOLD;
  p->mGoals[5] = GOALBIT_BRONZE;
  p->mGoals[7] = GOALBIT_GOLD;
  p->mGoals[11] = GOALBIT_GOLD;  // a competition level of the table the career does not count
  EXPECT_TRUE(Competition_HasMedalEverywhere());
  // Levels 2, 7 and 11 hold three golds by now, so this fails if level 11 is counted in place of
  // level 5, which has only bronze.
  EXPECT_FALSE(Competition_HasGoldEverywhere());
  p->mGoals[5] = GOALBIT_GOLD;
  EXPECT_TRUE(Competition_HasGoldEverywhere());
  EXPECT_EQ(CountLines("too many medals!!"), 0);
}

TEST_F(CompetitionTest, AComputerSkaterWithoutARosterRowHasNoName) {
  for (CCompetitor& k : c->mCompetitors) {
    // No roster row has the number 255. The line must still be drawn, with nothing before its line
    // end.
    k.mSkater = 255;
    k.mTotal = 0;
  }
  c->mScoresTimer = 1;
  Competition_ShowScores(c);
  EXPECT_EQ(CountLines("Mess_DrawString (30, 80) \n"), 1);
}

TEST_F(CompetitionTest, FinalStandingsPlaceEveryCompetitor) {
  Rand_Seed(77);
  Competition_SetupHeat(c);
  c->mCompetitors[0].mHeatScores[0] = 990;
  c->mCompetitors[0].mHeatScores[1] = 995;
  c->mCompetitors[0].mHeatScores[2] = 999;
  c->mHeat = 3;
  // Without the medal models the standings are finished and nothing is shown.
  Competition_ShowStandings(c);
  // ShowStandings puts the final place into mRank, over the 255 of the human and the skill ranks
  // of the others. Code that needs a skill rank has to read it before this point.
  EXPECT_EQ(c->mCompetitors[0].mRank, 0);
  EXPECT_EQ(CountLines("You win the gold!"), 0);
  EXPECT_FALSE(Competition_IsShowingMedal(c));
  std::strcpy(SpoolRegions[MAXPSXS - 1].name, "skmedals");
  Competition_ShowStandings(c);
  EXPECT_EQ(CountLines("You win the gold!"), 1);
  EXPECT_EQ(CountSound(222), 1);
  std::set<int> places;
  for (const CCompetitor& k : c->mCompetitors) places.insert(k.mRank);
  EXPECT_EQ(places.size(), size_t(NUM_COMPETITORS));
  EXPECT_EQ(c->mPrize, 7000);
  EXPECT_FALSE(Competition_MedalShown(c));
  for (int i = 0; i < 40; i++) Competition_ShowStandings(c);
  EXPECT_TRUE(Competition_MedalShown(c));
  // The prize may open a level; its notice is not what this test is about.
  CareerRun.mHighestOpenLevel = Career_HighestOpenLevel(GAMEMODE_CAREER, 0);
  // Starting from -1 makes it visible that UpdateHeatEnd wrote the next step. The same call takes
  // the medal down.
  int32_t next = -1;
  Competition_UpdateHeatEnd(c, &next, 1);
  EXPECT_EQ(next, 7);
  EXPECT_FALSE(Competition_IsShowingMedal(c));
}

}  // namespace

namespace {

// The ceremony's medals are pickups that hang at an offset from the camera.
TEST_F(CompetitionTest, MedalsHangInFrontOfTheCameraAndFollowIt) {
  // The camera views are global and outlive the test, so the first one is put back at the end.
  const CameraViewRecord saved = CameraViews[0];
  CameraViews[0] = CameraViewRecord{};
  // 4096 is 1.0 in the matrix, so the camera is not turned and an offset is simply added to the
  // eye: -30 + 100 = 70 and 150 + 200 = 350. Positions hold 4096 to the unit, eyes whole units.
  for (int i = 0; i < 3; i++) CameraViews[0].matrix.m[i][i] = 4096;
  CameraViews[0].eye[0] = 100;
  CameraViews[0].eye[1] = -50;
  CameraViews[0].eye[2] = 200;
  std::strcpy(SpoolRegions[MAXPSXS - 1].name, "skmedals");
  struct Case {
    int32_t code, type;
  } cases[] = {{MEDAL_GOLD, POWERUP_MEDAL_GOLD}, {MEDAL_SILVER, POWERUP_MEDAL_SILVER}, {MEDAL_BRONZE, POWERUP_MEDAL_BRONZE}};
  for (const Case& k : cases) {
    CPowerUp* m = Medal_Create(k.code, -30, 0, 150, 2048, 7);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mType, k.type);
    EXPECT_EQ(m->mPos.x, 70 * 4096);
    EXPECT_EQ(m->mPos.y, -50 * 4096);
    EXPECT_EQ(m->mPos.z, 350 * 4096);
    EXPECT_EQ(m->mLifetime, POWERUP_FOREVER);
    EXPECT_TRUE(m->mItemFlags & ITEM_SCALED);
    EXPECT_EQ(m->mScale[1], 2048);
    EXPECT_EQ(m->mBobAmplitude, 7);
    EXPECT_EQ(m->mBobSpeed, 80);
    EXPECT_EQ(m->mSpin.y, 30);
    delete m;
  }
  EXPECT_EQ(CountLines("Created medal at -30,150"), 3);
  // The camera moves: the medal goes with it, turned with the camera.
  CPowerUp* m = Medal_Create(MEDAL_BRONZE, 10, 0, 150, 4096, 0);
  ASSERT_NE(m, nullptr);
  CameraViews[0].eye[0] = CameraViews[0].eye[1] = CameraViews[0].eye[2] = 0;
  CameraViews[0].matrix.m[0][0] = CameraViews[0].matrix.m[2][2] = 0;
  CameraViews[0].matrix.m[0][2] = 4096;   // the camera's z axis along world x
  CameraViews[0].matrix.m[2][0] = -4096;  // its x axis along world -z
  // AI places the medal anew from the current view. The offset of 150 along the camera's z lands
  // on world x, and the 10 along its x becomes -10 on world z.
  m->AI();
  EXPECT_EQ(m->mPos.x, 150 * 4096);
  EXPECT_EQ(m->mPos.z, -10 * 4096);
  EXPECT_EQ(m->mFramesLived, 1u);
  delete m;
  // Not a medal: reported, nothing made.
  EXPECT_EQ(Medal_Create(13, 0, 0, 150, 4096, 0), nullptr);
  EXPECT_EQ(CountLines("Bad medal type"), 1);
  CameraViews[0] = saved;
}

// A medal deleted by the level's clean-up is forgotten by the ceremony.
TEST_F(CompetitionTest, ADeletedMedalIsForgotten) {
  std::strcpy(SpoolRegions[MAXPSXS - 1].name, "skmedals");
  CCompetition* global = &TheCompetition;
  Competition_AwardMedal(global, MEDAL_SILVER);
  ASSERT_TRUE(Competition_IsShowingMedal(global));
  // The level deletes the object without calling the competition, so the pointer in mMedals has to
  // be cleared by the deletion itself, or it would point at freed memory.
  delete global->mMedals[0];
  EXPECT_FALSE(Competition_IsShowingMedal(global));
  // TearDown ends only the fixture's own competition, so the global one is ended here.
  Competition_EndRun(global);
}

}  // namespace

namespace {

class SimulateScoreTest : public modestest::ModesTest {};

TEST_F(SimulateScoreTest, AComputerSkatersHeatScoreComesFromItsSkillRank) {
  // Ranks 0, 1 and 2 score 920, 870 and 820, any other rank 520 plus up to
  // 299; each less up to 14; a judge who favours the skater adds its bonus,
  // one who dislikes it takes its malus. A human is left alone.
  struct Case {
    int32_t rank, low, high;
  };
  const Case cases[] = {{0, 906, 920}, {1, 856, 870}, {2, 806, 820}, {3, 506, 819}, {7, 506, 819}};
  CCompetition* c = new CCompetition;
  // The heat number picks the slot that is written, so all results below are read from
  // mHeatScores[1].
  c->mHeat = 1;
  for (CJudge& j : c->mJudges) j = CJudge{};
  // Every judge favours competitor 6 (+10 each) and dislikes competitor 7 (-4 each).
  for (CJudge& j : c->mJudges) {
    j.mFavoured = 6;
    j.mBonus = 10;
    j.mDisliked = 7;
    j.mMalus = 4;
  }
  for (const Case& k : cases) {
    int32_t seenLow = 100000, seenHigh = -1;
    for (int32_t seed = 0; seed < 400; seed++) {
      Rand_Seed(seed);
      // Competitor 1 comes first, right after the seeding. That is why simulating it alone from
      // the same seed, further down, must give the same score.
      for (int32_t n : {1, 6, 7}) {
        c->mCompetitors[n].mHuman = 0;
        c->mCompetitors[n].mRank = uint8_t(k.rank);
        Competition_SimulateScore(c, n);
      }
      const int32_t plain = c->mCompetitors[1].mHeatScores[1];
      EXPECT_GE(plain, k.low) << k.rank;
      EXPECT_LE(plain, k.high) << k.rank;
      seenLow = std::min(seenLow, plain);
      seenHigh = std::max(seenHigh, plain);
      // The judges' bonus and malus on the same draws.
      Rand_Seed(seed);
      Competition_SimulateScore(c, 1);
      const int32_t again = c->mCompetitors[1].mHeatScores[1];
      EXPECT_EQ(again, plain) << k.rank;
    }
    // The draws spread over the range (about 15 or 314 values).
    EXPECT_LT(seenLow, k.low + 5) << k.rank;
    EXPECT_GT(seenHigh, k.high - 5) << k.rank;
  }
  // Favoured and disliked on equal draws: +50 and -20.
  for (int32_t seed = 0; seed < 20; seed++) {
    // Seeding for each competitor gives all three the same draws. The bias of all five judges is
    // added in full, 5 * 10 and 5 * 4, with no judge dropped as in a human's heat.
    for (int32_t n : {1, 6, 7}) {
      Rand_Seed(seed);
      c->mCompetitors[n].mRank = 0;
      Competition_SimulateScore(c, n);
    }
    EXPECT_EQ(c->mCompetitors[6].mHeatScores[1], c->mCompetitors[1].mHeatScores[1] + 50);
    EXPECT_EQ(c->mCompetitors[7].mHeatScores[1], c->mCompetitors[1].mHeatScores[1] - 20);
  }
  // A human keeps its score.
  c->mCompetitors[1].mHuman = 1;
  c->mCompetitors[1].mHeatScores[1] = 77;
  Competition_SimulateScore(c, 1);
  EXPECT_EQ(c->mCompetitors[1].mHeatScores[1], 77);
  delete c;
}

}  // namespace
