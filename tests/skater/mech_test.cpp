// The skater object: stats, reversing, the trick-name history, body scaling
// and the pad each skater takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/spool.h"
#include "game/skater/career.h"
#include "tests/skater/skater_fixture.h"

namespace {

using sktest::SkaterTest;

class StatTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    s_ = MakeSkater();
    for (int8_t& v : Progress()->mStats) v = 5;
    s_->mBaseStats[STAT_SPEED] = 20;
  }
  void TearDown() override {
    CheatKidMode = 0;
    CheatStatOverride = 0;
    SkaterTest::TearDown();
  }
  CVesk* s_ = nullptr;
};

TEST_F(StatTest, RegularStanceReadsBasePlusProgress) {
  EXPECT_EQ(s_->GetStat(STAT_SPEED), 20 + 50);
  EXPECT_EQ(s_->GetStat(STAT_AIR), 50);
}

TEST_F(StatTest, SwitchStanceLosesItsTableShare) {
  Progress()->mStats[STAT_SWITCH] = 4;  // Switch reads 40
  s_->mMirrorFlags |= VESK_MIRRORED;          // natural stance 0: rides switch
  // (50 x 40 + 5000) x 70 / 10000 = 49; Speed keeps 20% of the loss of 21.
  EXPECT_EQ(s_->GetStat(STAT_SPEED), 70 - 4);
  // Ollie keeps none of it: 100% of the loss.
  s_->mBaseStats[STAT_OLLIE] = 20;
  EXPECT_EQ(s_->GetStat(STAT_OLLIE), 49);
  EXPECT_EQ(s_->GetStat(STAT_SWITCH), 40);
  // A natural stance that matches the mirror is regular again.
  s_->mNaturalStance = 1;
  EXPECT_EQ(s_->GetStat(STAT_SPEED), 70);
}

TEST_F(StatTest, KidModeAddsItsBonusUpToItsCap) {
  CheatKidMode = 1;
  // Rail balance: 50 + 120, under the kid cap of 200 (above the normal 130).
  EXPECT_EQ(s_->GetStat(STAT_RAIL_BAL), 170);
  // Landing: 120 (normal cap 130) + 60 = 180, kid cap 160.
  s_->mBaseStats[STAT_LANDING] = 70;
  EXPECT_EQ(s_->GetStat(STAT_LANDING), 160);
  // Switch always reads 100.
  EXPECT_EQ(s_->GetStat(STAT_SWITCH), 100);
}

TEST_F(StatTest, TwoPlayersReadHandicapAndRoster) {
  PlayerCount = 2;
  struct Case {
    int32_t handicap, roster, expect;
  } cases[] = {
      {0, 5, 70},    // 0 + 50 + 20
      {-5, 1, 30},   // -50 + 10 + 20 = -20, raised to 30
      {5, 10, 110},  // 50 + 100 + 20 = 170, Speed cap 110
      {2, 6, 100},
  };
  for (const Case& c : cases) {
    Career.mHandicap[0] = c.handicap;
    SkaterRoster[0].mStats[STAT_SPEED] = uint8_t(c.roster);
    EXPECT_EQ(s_->GetStat(STAT_SPEED), c.expect) << c.handicap << " " << c.roster;
  }
}

TEST_F(StatTest, OverrideReplacesTheValueUnderTheCap) {
  CheatStatOverride = 9;
  EXPECT_EQ(s_->GetStat(STAT_SPEED), 90);
  CheatStatOverride = 12;
  EXPECT_EQ(s_->GetStat(STAT_AIR), 100);      // cap 100
  EXPECT_EQ(s_->GetStat(STAT_LANDING), 120);  // cap 130
}

TEST_F(StatTest, BadIndexIsReported) {
  s_->GetStat(10);
  EXPECT_EQ(sktest::CountReports("Illegal Stat index 10"), 1);
}

TEST_F(SkaterTest, ReversesOnlyAboveFiveUnitsBackwards) {
  CVesk* s = MakeSkater();
  // The skater faces -mForward (+z here); rolling along -z is backwards.
  s->mVel = {0, 0, -20480};
  EXPECT_EQ(s->FlipDirection(), 0);
  EXPECT_EQ(s->mForward.z, -4096);
  EXPECT_EQ(s->mMirrorFlags & VESK_MIRRORED, 0u);
  s->mVel = {0, 0, -20481};
  EXPECT_EQ(s->FlipDirection(), 1);
  EXPECT_EQ(s->mForward.z, 4096);
  EXPECT_EQ(s->mSide.x, 4096);
  EXPECT_EQ(s->mUp.y, -4096);  // unchanged
  EXPECT_EQ(s->mMatrix.m[2][2], 4096);
  EXPECT_EQ(s->mMatrix.m[0][0], 4096);
  EXPECT_EQ(s->mMirrorFlags & VESK_MIRRORED, VESK_MIRRORED);
  // A pending mirror refuses.
  s->mVel = {0, 0, 40000};
  s->mPendingMirror = 1;
  EXPECT_EQ(s->FlipDirection(), 0);
}

TEST_F(SkaterTest, HistoryAddsRemovesAndOverflows) {
  Mech_ClearHistory();
  EXPECT_EQ(Mech_AddToHistory("KICKFLIP", 0), 1);
  EXPECT_EQ(Mech_AddToHistory("KICKFLIP", 2), 2);  // only bit 0 of the seed counts
  EXPECT_EQ(Mech_AddToHistory("KICKFLIP", 1), 1);  // switch stance: its own entry
  EXPECT_EQ(Mech_GetHistoryCount("KICKFLIP", 0), 2);
  Mech_RemoveFromHistory("KICKFLIP", 0);
  EXPECT_EQ(Mech_GetHistoryCount("KICKFLIP", 0), 1);
  Mech_RemoveFromHistory("HEELFLIP", 0);
  EXPECT_EQ(sktest::CountReports("Error removing HEELFLIP, not in history"), 1);
  // Removed below zero: -1, and the next add gives 0.
  Mech_RemoveFromHistory("KICKFLIP", 1);
  Mech_RemoveFromHistory("KICKFLIP", 1);
  EXPECT_EQ(sktest::CountReports("Zero count in removal"), 1);
  EXPECT_EQ(Mech_GetHistoryCount("KICKFLIP", 1), -1);
  EXPECT_EQ(Mech_AddToHistory("KICKFLIP", 1), 0);

  Mech_ClearHistory();
  // 100 names of distinct hashes fill the store.
  char name[16];
  std::vector<std::string> names;
  for (int i = 0; names.size() < size_t(HISTORY_SIZE); i++) {
    std::snprintf(name, sizeof name, "T%d", i);
    if (Mech_FindInHistory(name, 0) != -1) continue;
    Mech_AddToHistory(name, 0);
    names.push_back(name);
  }
  EXPECT_EQ(sktest::CountReports("History buffer overflow"), 0);
  ASSERT_EQ(Mech_FindInHistory("OVERFLOWING", 0), -1);  // no hash shared with them
  EXPECT_EQ(Mech_AddToHistory("OVERFLOWING", 0), 1);
  EXPECT_EQ(sktest::CountReports("History buffer overflow"), 1);
  EXPECT_EQ(Mech_FindInHistory("OVERFLOWING", 0), 0);
  EXPECT_EQ(Mech_FindInHistory(names[0].c_str(), 0), -1);
  EXPECT_EQ(Mech_FindInHistory(names[1].c_str(), 0), 1);
}

TEST_F(SkaterTest, HashRotatesAndMixesEachByte) {
  // h = 1; 'A': (1 rol 1) ^ 65 = 67; 'B': (67 rol 1) ^ 66 = 196.
  EXPECT_EQ(Mech_HashName("AB", 1), 196u);
  EXPECT_EQ(Mech_HashName("AB", 3), 196u);
  EXPECT_EQ(Mech_HashName("", 0), 0u);
  // The top bit comes round to bit 0.
  EXPECT_EQ(Mech_HashName("\x01", 0), 1u);
}

TEST_F(SkaterTest, PadFollowsTheLiveSkaterCount) {
  CVesk* a = MakeSkater();
  EXPECT_EQ(a->mPad, &PadRecords[0]);
  CVesk* b = new CVesk();
  EXPECT_EQ(b->mPad, &PadRecords[1]);
  delete a;
  PlayerSkaters[0] = nullptr;
  // One skater lives: the new one is the second.
  CVesk* c = new CVesk();
  EXPECT_EQ(c->mPad, &PadRecords[1]);
  delete b;
  delete c;
  CVesk* d = new CVesk();
  EXPECT_EQ(d->mPad, &PadRecords[0]);
  EXPECT_EQ(MechList, d);
  delete d;
}

TEST_F(SkaterTest, ThirdSkaterIsReported) {
  new CVesk();
  new CVesk();
  EXPECT_EQ(sktest::CountReports("3 or more CVesks"), 0);
  new CVesk();
  EXPECT_EQ(sktest::CountReports("3 or more CVesks"), 1);
}

TEST_F(SkaterTest, RunLengthByMode) {
  struct Case {
    int32_t mode, expect;
  } cases[] = {{GAMEMODE_SINGLE, 7230}, {GAMEMODE_HORSE, 630}, {GAMEMODE_CAREER, 7230}};
  for (const Case& c : cases) {
    GameMode = c.mode;
    CVesk* s = new CVesk();
    EXPECT_EQ(s->mTimeLimitEnd, c.expect) << c.mode;
    delete s;
  }
}

// Body scaling over a skater region of 19 one-vertex parts.
class FattenTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    std::vector<uint8_t> bytes;
    const uint32_t parts = 19;
    ModelSpecPut(bytes, parts);
    for (uint32_t i = 0; i < parts; i++) ModelSpecPut(bytes, 0);
    std::vector<size_t> at;
    for (uint32_t i = 0; i < parts; i++) {
      sktest::ModelSpec m;
      m.Vertex({int16_t(1000 + i), int16_t(-700 - i), int16_t(-333 - i)});
      at.push_back(bytes.size());
      const std::vector<uint8_t> b = m.Bytes();
      bytes.insert(bytes.end(), b.begin(), b.end());
    }
    image_ = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 1, 1));
    std::memcpy(image_, bytes.data(), bytes.size());
    for (uint32_t i = 0; i < parts; i++) {
      const uint32_t off = GameMem_Offset(image_ + at[i]);
      std::memcpy(image_ + 4 + 4 * i, &off, 4);
    }
    SpoolRegions[sktest::SKATER_REGION].modelTable = reinterpret_cast<uint32_t*>(image_ + 4);
    SpoolRegions[sktest::SKATER_REGION].data = image_;
    s_ = MakeSkater();
    s_->mUseAnimOrder = 1;
    for (int i = 0; i < RENDER_ORDER_COUNT; i++) s_->mRenderOrder[i] = uint8_t(i);
  }
  static void ModelSpecPut(std::vector<uint8_t>& b, uint32_t v) { sktest::ModelSpec::Put32(b, v); }
  int16_t Coord(uint32_t part, int axis) {
    const uint8_t* m = Spool_ModelAt(sktest::SKATER_REGION, part);
    return int16_t(uint16_t(m[28 + 2 * axis] | m[29 + 2 * axis] << 8));
  }
  uint8_t* image_ = nullptr;
  CVesk* s_ = nullptr;
};

TEST_F(FattenTest, PercentScalesXAndZByPartShare) {
  Fatten(s_, 150, 0, 0);
  // Part 0 takes the whole 50%: f = 1500; part 2 a fifth: f = 1100.
  EXPECT_EQ(Coord(0, 0), 1500);
  EXPECT_EQ(Coord(0, 1), -700);
  EXPECT_EQ(Coord(0, 2), -499);
  EXPECT_EQ(Coord(2, 0), 1002 * 1100 / 1000);
  // The head (place 15) takes a tenth, on y as well; 16 to 18 none.
  EXPECT_EQ(Coord(15, 1), (-715 * 1050) / 1000);
  EXPECT_EQ(Coord(16, 0), 1016);
  EXPECT_EQ(SpoolRegions[sktest::SKATER_REGION].fattenState, 0);
}

TEST_F(FattenTest, KidScalingAndItsInverseComeBack) {
  int16_t before[19][3];
  for (uint32_t p = 0; p < 19; p++)
    for (int a = 0; a < 3; a++) before[p][a] = Coord(p, a);
  Fatten(s_, 0, 0, 1);
  EXPECT_EQ(SpoolRegions[sktest::SKATER_REGION].fattenState, 1);
  // Place 0: 80% of 20%: f = 1160; the head 250%: f = 1500.
  EXPECT_EQ(Coord(0, 0), 1160);
  EXPECT_EQ(Coord(15, 1), int16_t(-715 * 1500 / 1000));
  Fatten(s_, 120, 1, 1);
  EXPECT_EQ(SpoolRegions[sktest::SKATER_REGION].fattenState, 0);
  // Every vertex is back where it was.
  for (uint32_t p = 0; p < 19; p++)
    for (int a = 0; a < 3; a++) EXPECT_EQ(Coord(p, a), before[p][a]) << p << " " << a;
  // A new mode first undoes the one applied.
  Fatten(s_, 0, 0, 1);
  Fatten(s_, 0, 0, 2);
  EXPECT_EQ(SpoolRegions[sktest::SKATER_REGION].fattenState, 2);
  // The big head scales only the head: 250%, f = 2500.
  EXPECT_EQ(Coord(0, 0), before[0][0]);
  EXPECT_EQ(Coord(15, 0), 1015 * 2500 / 1000);
}

}  // namespace
