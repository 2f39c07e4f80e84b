// Custom-skater records: new records and their random looks against the
// draws of the seeded generator, the style presets, the hidden skate team
// and the reset of all records.
#include <vector>

#include "game/engine/utils.h"
#include "game/skater/trickdb.h"
#include "tests/creator/creator_fixture.h"

namespace {

constexpr int32_t kSeed = 4242;

// The draws a random look takes, in order, from a fresh seed.
std::vector<int32_t> Draws(int32_t seed, bool stance) {
  Utils_SeedRand(seed);
  std::vector<int32_t> d;
  if (stance) d.push_back(Utils_Rand(2));
  d.push_back(Utils_Rand(3));   // style
  d.push_back(Utils_Rand(3));   // skin tone (head group)
  d.push_back(Utils_Rand(10));  // head in its group
  for (int k = 0; k < 7; k++) d.push_back(Utils_Rand(10));
  d.push_back(Utils_Rand(20));  // torso in its group
  for (int k = 0; k < 3; k++) d.push_back(Utils_Rand(36));
  d.push_back(Utils_Rand(1000));  // the next draw after the look
  return d;
}

}  // namespace

TEST_F(CreatorTest, RandomLooksFollowTheDrawSequence) {
  DemoDb();
  TrickDatabase tricks;
  for (int32_t index = 0; index < 4; index++) {
    const std::vector<int32_t> d = Draws(kSeed + index, index != 0);
    Utils_SeedRand(kSeed + index);
    Create_RandomiseRecord(index, db, &tricks);
    EXPECT_EQ(Utils_Rand(1000), d.back()) << index;  // exactly that many draws
    const CustomSkaterRecord& r = Career.mCustom[index];
    size_t at = 0;
    EXPECT_EQ(r.mStance, index == 0 ? 0 : d[at++]) << index;
    const int32_t style = d[at++];
    EXPECT_EQ(r.mStyle, style);
    // The demo's groups, worked by hand: tone roots 0, 3, 6 each with two
    // members; torso roots 9 (members 10, 11), 12 (13) and 14 (none);
    // trousers 15..18, lower legs 19..21, shoes 22..23, all roots.
    const int32_t tone = d[at++] % 3;
    EXPECT_EQ(r.mTextureSets[0], 3 * tone + d[at++] % 3) << index;
    std::vector<int32_t> k(d.begin() + long(at), d.begin() + long(at) + 7);
    at += 7;
    static const int32_t torsoRoots[3] = {9, 12, 14};
    const int32_t root = torsoRoots[k[1] % 3];
    EXPECT_EQ(r.mTextureSets[1], root);
    const int32_t n = d[at++];
    const int32_t torso = root == 9 ? 9 + n % 3 : root == 12 ? 12 + n % 2 : 14;
    EXPECT_EQ(r.mTextureSets[2], torso);
    EXPECT_EQ(r.mTextureSets[3], -1);
    EXPECT_EQ(r.mTextureSets[4], 15 + k[4] % 4);
    EXPECT_EQ(r.mTextureSets[5], 19 + k[5] % 3);
    EXPECT_EQ(r.mTextureSets[6], 22 + k[6] % 2);
    EXPECT_EQ(r.mColours[0], d[at++]);
    EXPECT_EQ(r.mColours[1], d[at]);
    EXPECT_EQ(r.mColours[2], d[at++]);  // torso and arms share one draw
    EXPECT_EQ(r.mColours[3], d[at++]);
    // Stats: the roster's initial ones plus the style's presets.
    const int32_t roster = SkaterManager_FindCustomSkater(index);
    for (int32_t s = 0; s < CUSTOM_STATS; s++)
      EXPECT_EQ(Career.mProgress[roster].mStats[s], SkaterRoster[roster].mStats[s] + StylePresets[style][s]) << s;
    EXPECT_EQ(WorkingTextureSetDatabase, nullptr);
  }
}

TEST_F(CreatorTest, AllAroundKeepsTheBaseStats) {
  DemoDb();
  TrickDatabase tricks;
  int32_t seed = 1;
  while (Draws(seed, true)[1] != STYLE_ALLAROUND) seed++;
  Utils_SeedRand(seed);
  Create_RandomiseRecord(1, db, &tricks);
  ASSERT_EQ(Career.mCustom[1].mStyle, STYLE_ALLAROUND);
  const int32_t roster = SkaterManager_FindCustomSkater(1);
  for (int32_t s = 0; s < CUSTOM_STATS; s++) EXPECT_EQ(Career.mProgress[roster].mStats[s], SkaterRoster[roster].mStats[s]);
}

TEST_F(CreatorTest, NewRecordsTakeTheDefaultsAndMoveAnOverflowingPresetBack) {
  DemoDb();
  TrickDatabase tricks;
  const int32_t roster = SkaterManager_FindCustomSkater(2);
  SkaterRoster[roster].mStats[2] = 10;  // Ollie; STREET adds 1
  Settings.mPlayerChoice[1].mSkater = roster;
  Settings.mPlayerChoice[1].mDeck = 5;
  Settings.mSkaterChoice[roster].mTruck = 0;
  Utils_SeedRand(kSeed);
  Create_InitRecord(2, db, &tricks);
  const CustomSkaterRecord& r = Career.mCustom[2];
  EXPECT_STREQ(r.mName, "Skater C");
  EXPECT_EQ(r.mAge, 18);
  EXPECT_EQ(r.mWeight, 100);
  EXPECT_EQ(r.mNewSkater, 1);
  EXPECT_EQ(r.mInUse, 0);
  EXPECT_TRUE(Saw("There should be no overflow 2 11"));
  EXPECT_EQ(r.mStatBonus[2], -1);
  EXPECT_EQ(r.mPoints, 6);
  for (int32_t s = 0; s < CUSTOM_STATS; s++) {
    if (s != 2) {
      EXPECT_EQ(r.mStatBonus[s], 0) << s;
    }
  }
  EXPECT_EQ(Settings.mPlayerChoice[1].mDeck, 0);
  EXPECT_EQ(Settings.mPlayerChoice[1].mDeckOwner, roster);
  EXPECT_EQ(Settings.mPlayerChoice[1].mTruck, 1);
  EXPECT_EQ(Settings.mSkaterChoice[roster].mTruck, 1);
  // The random look follows (record 2 draws a stance).
  const std::vector<int32_t> d = Draws(kSeed, true);
  EXPECT_EQ(r.mStance, d[0]);
  EXPECT_EQ(r.mStyle, d[1]);
}

TEST_F(CreatorTest, StylePresetsFollowTheStyleOnlyWhileTheRecordIsNew) {
  CustomSkaterRecord r{};
  r.mStyle = STYLE_STREET;
  r.mNewSkater = 1;
  r.mPoints = 2;
  r.mStatBonus[0] = 1;
  int8_t stats[CUSTOM_STATS] = {9, 5, 5, 5, 5, 5, 5, 10, 5, 5};
  int32_t applied = STYLE_VERT;
  Create_ApplyStylePresets(&r, stats, &applied);
  // VERT to STREET: Air -3 (9 -> 6), Rail bal +3 would reach 13: back to 10, three points back.
  const int8_t expected[CUSTOM_STATS] = {6, 2, 7, 4, 3, 7, 6, 10, 3, 8};
  for (int32_t s = 0; s < CUSTOM_STATS; s++) EXPECT_EQ(stats[s], expected[s]) << s;
  EXPECT_EQ(r.mStatBonus[7], -3);
  EXPECT_EQ(r.mPoints, 5);
  EXPECT_EQ(applied, STYLE_STREET);
  // Applied already: nothing changes; an accepted record's stats stay.
  Create_ApplyStylePresets(&r, stats, &applied);
  EXPECT_EQ(stats[0], 6);
  r.mNewSkater = 0;
  r.mStyle = STYLE_VERT;
  Create_ApplyStylePresets(&r, stats, &applied);
  for (int32_t s = 0; s < CUSTOM_STATS; s++) EXPECT_EQ(stats[s], expected[s]) << s;
  EXPECT_EQ(applied, STYLE_VERT);
  // A stored style outside 0..2 (a saved career) brings no preset.
  CustomSkaterRecord odd{};
  odd.mNewSkater = 1;
  odd.mStyle = 7;
  int8_t same[CUSTOM_STATS] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  int32_t from = STYLE_ALLAROUND;
  Create_ApplyStylePresets(&odd, same, &from);
  for (int32_t s = 0; s < CUSTOM_STATS; s++) EXPECT_EQ(same[s], 5) << s;
  EXPECT_EQ(from, 7);
}

TEST_F(CreatorTest, TeamMembersMatchWithoutCaseOnlyWithTheCheat) {
  DemoDb();
  CustomSkaterRecord r{};
  std::strcpy(r.mName, "aRLO vANCE");
  int32_t age = 0;
  EXPECT_EQ(Create_CheckTeamMember(&r, &age), 0);
  EXPECT_EQ(Create_ApplyTeamMemberLook(&r, db), 0);
  CheatSkateTeamNames = 1;
  EXPECT_EQ(Create_CheckTeamMember(&r, &age), 1);
  EXPECT_EQ(age, 24);
  EXPECT_EQ(Create_ApplyTeamMemberLook(&r, db), 1);
  EXPECT_STREQ(r.mHomeTown, "Port Cray");
  EXPECT_EQ(r.mTeam, 1);
  // The scrambled row matches as stored, not as read.
  std::strcpy(r.mName, "Skate Ghost");
  EXPECT_EQ(Create_CheckTeamMember(&r, &age), 0);
  std::strcpy(r.mName, "fxngr tubfg");
  EXPECT_EQ(Create_CheckTeamMember(&r, &age), 1);
  // A name without its terminator is read to its field's end.
  std::memset(r.mName, 'A', sizeof r.mName);
  EXPECT_EQ(Create_CheckTeamMember(&r, &age), 0);
  // Every row names sets of the right kinds; the last three wear the hidden heads.
  int32_t rows = 0, kids = 0;
  for (const CustomSkaterRecord* row = SkateTeamTable; row->mName[0]; row++, rows++) {
    static const int8_t kinds[7] = {0, 1, 1, -1, 4, 5, 6};
    for (int32_t k = 0; k < 7; k++) {
      if (kinds[k] < 0) continue;
      const TextureSet* s = db->FindSet(row->mTextureSets[k]);
      ASSERT_NE(s, nullptr) << row->mName << " " << k;
      EXPECT_EQ(s->mKind, kinds[k]) << row->mName << " " << k;
    }
    EXPECT_EQ(db->FindSet(row->mTextureSets[0])->mHidden, rows >= SKATE_TEAM_ROWS - 3 ? 1 : 0) << row->mName;
    EXPECT_EQ(db->FindSet(row->mTextureSets[2])->mRoot == -1 ? row->mTextureSets[2] : db->FindSet(row->mTextureSets[2])->mRoot,
              row->mTextureSets[1]) << row->mName;
    kids += row->mKid;
  }
  EXPECT_EQ(rows, SKATE_TEAM_ROWS);
  EXPECT_EQ(kids, 2);
}

TEST_F(CreatorTest, ResetInitialisesEveryCustomRecord) {
  DemoDb();
  CachedTextureSetDatabase = db;
  CustomSkater* dummy = reinterpret_cast<CustomSkater*>(this);
  PlayerCustomSkaters[0] = PlayerCustomSkaters[1] = dummy;
  std::memset(Career.mCustom, 0x7F, sizeof Career.mCustom);
  Create_ResetAllRecords();
  EXPECT_EQ(PlayerCustomSkaters[0], nullptr);
  EXPECT_EQ(PlayerCustomSkaters[1], nullptr);
  const char* names[4] = {"Skater A", "Skater B", "Skater C", "Skater D"};
  for (int32_t i = 0; i < 4; i++) {
    EXPECT_STREQ(Career.mCustom[i].mName, names[i]);
    EXPECT_EQ(Career.mCustom[i].mInUse, 0);
    EXPECT_EQ(Career.mCustom[i].mTextureSets[3], -1);
  }
  // Without the shell's database: reported, the records still reset.
  CachedTextureSetDatabase = nullptr;
  Create_ResetAllRecords();
  EXPECT_TRUE(Saw("No texture database"));
  EXPECT_STREQ(Career.mCustom[3].mName, "Skater D");
}
