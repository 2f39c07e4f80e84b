/*
 * Checks how the crowd answers play: a quiet looping ambience whose two sides drift towards
 * targets, and one-off reactions to landed combos, crashes and cheers. The level, the game mode
 * and the number of players decide which of these are heard. The global Crowd state carries the
 * voice, the targets and the pending cheers between calls, so set-up clears it and the tests read
 * or set it directly. Sounds and voice calls are recorded by the base fixture.
 */
#include "game/skater/crowd.h"

#include "game/skater/roster.h"
#include "tests/modes/modes_fixture.h"

namespace {

using modestest::CountSound;
using modestest::Sounds;
using modestest::VoiceCalls;

class CrowdTest : public modestest::ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    Crowd = CrowdState{};
    // The tests rely on level 2 having a crowd and level 1 having none; a changed table stops them
    // here.
    ASSERT_NE(LevelTable[2].mCrowd, 0);
    ASSERT_EQ(LevelTable[1].mCrowd, 0);
  }
  void Everything() {
    CrowdSfx_Start();
    for (int i = 0; i < 200; i++) CrowdSfx_Update();
    CrowdSfx_PlayScaledReaction(20000);
    CrowdSfx_PlayScoreReaction(20000);
    CrowdSfx_PlayCheer(60);
    CrowdSfx_Stop();
  }
};

TEST_F(CrowdTest, SilentWithoutACrowdOrInTwoPlayerGames) {
  LevelIndex = 1;
  Everything();
  EXPECT_TRUE(Sounds().empty());
  LevelIndex = 2;
  PlayerCount = 2;
  CrowdSfx_PlayScaledReaction(20000);
  CrowdSfx_PlayScoreReaction(20000);
  EXPECT_TRUE(Sounds().empty());
}

// Ambience and cheers stay silent here. The first sound comes from the scaled reaction and the
// second from the score reaction, in the order Everything calls them.
TEST_F(CrowdTest, OtherOnePlayerModesHearOnlyTheBigReactions) {
  GameMode = GAMEMODE_SINGLE;
  Everything();
  ASSERT_EQ(Sounds().size(), 2u);
  // 20000 * 2048 / 6250
  EXPECT_EQ(Sounds()[0].id, 222);
  EXPECT_EQ(Sounds()[0].volume, 6553);
  EXPECT_EQ(Sounds()[1].id, 223);
  EXPECT_EQ(Sounds()[1].volume, 6553);
}

TEST_F(CrowdTest, LandedComboReactions) {
  struct Case {
    int32_t points;
    std::vector<int> ids;
    int volume;  // of sound 46
  } cases[] = {
      {300, {}, 0},
      {400, {46}, 2620},  // 655 * 4
      {2000, {-1, 46}, 3276},
      {9000, {-1, 46, 49}, 14745},
      {0, {}, 0},
  };
  // An id of -1 accepts either 285 or 48. The volumes fit points * 16384 / 10000, cut down: 9000
  // gives 14745, and 400 gives 655, which is then raised four times.
  for (const Case& k : cases) {
    Sounds().clear();
    CrowdSfx_PlayScaledReaction(k.points);
    ASSERT_EQ(Sounds().size(), k.ids.size()) << k.points;
    for (size_t i = 0; i < k.ids.size(); i++) {
      if (k.ids[i] < 0) {
        EXPECT_TRUE(Sounds()[i].id == 285 || Sounds()[i].id == 48);
      } else {
        EXPECT_EQ(Sounds()[i].id, k.ids[i]);
      }
    }
    if (!k.ids.empty()) {
      for (const modestest::Played& p : Sounds()) {
        if (p.id == 46) {
          EXPECT_EQ(p.volume, k.volume);
        }
      }
    }
  }
}

TEST_F(CrowdTest, CrashReactionsAndPendingCheers) {
  CrowdSfx_PlayScoreReaction(50);
  EXPECT_EQ(Crowd.mPendingCheers, 2);
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_TRUE(Sounds()[0].id == 50 || Sounds()[0].id == 47);
  EXPECT_EQ(Sounds()[0].volume, 4096);

  Sounds().clear();
  CrowdSfx_PlayScoreReaction(2500);  // 8192: the groan at half
  EXPECT_EQ(Crowd.mPendingCheers, 0);
  ASSERT_EQ(Sounds().size(), 2u);
  EXPECT_EQ(Sounds()[0].id, 46);
  EXPECT_EQ(Sounds()[0].volume, 4096);
  EXPECT_EQ(Sounds()[1].volume, 8192);

  Sounds().clear();
  CrowdSfx_PlayCheer(10);  // 2048 at least
  CrowdSfx_PlayCheer(40);
  CrowdSfx_PlayCheer(400);
  ASSERT_EQ(Sounds().size(), 3u);
  EXPECT_EQ(Sounds()[0].volume, 2048);
  EXPECT_EQ(Sounds()[1].volume, 8192);
  // Ten times the previous argument gives only twice its volume, as 16384 is the limit.
  EXPECT_EQ(Sounds()[2].volume, 16384);
  EXPECT_EQ(Crowd.mPendingCheers, 3);

  // A landed combo of under 100 takes one cheer off, more clears them.
  CrowdSfx_PlayScaledReaction(50);
  EXPECT_EQ(Crowd.mPendingCheers, 2);
  CrowdSfx_PlayScaledReaction(500);
  EXPECT_EQ(Crowd.mPendingCheers, 0);

  // Pending cheers are consumed without a sound.
  Crowd.mPendingCheers = 3;
  Sounds().clear();
  // The bound ends the loop even if the cheers are never used up.
  for (int i = 0; i < 2000 && Crowd.mPendingCheers; i++) CrowdSfx_Update();
  EXPECT_EQ(Crowd.mPendingCheers, 0);
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(CrowdTest, DriftStep) {
  struct Case {
    int32_t value, target, after, moved;
  } cases[] = {
      {0, 0, 0, 0}, {0, 50, 50, 1}, {0, 100, 100, 1}, {0, 101, 100, 1},
      {500, 0, 400, 1}, {8000, 7950, 7950, 1}, {300, 199, 200, 1},
  };
  // One call moves by at most 100 and does not overshoot: from 300 towards 199 it stops at 200,
  // one short. The result is 0 only when the value is already on target.
  for (const Case& k : cases) {
    int32_t v = k.value;
    EXPECT_EQ(CrowdSfx_Drift(&v, k.target), k.moved) << k.value << " " << k.target;
    EXPECT_EQ(v, k.after) << k.value << " " << k.target;
  }
}

TEST_F(CrowdTest, AmbienceDriftsLeftThenRight) {
  CrowdSfx_Start();
  ASSERT_EQ(CountSound(44), 1);
  EXPECT_EQ(Sounds()[0].volume, 0);
  Crowd.mTargetLeft = 150;
  Crowd.mTargetRight = 90;
  // The right side waits until the left is on target: left goes to 100, then 150, and only then
  // right to 90. The voice gets two thirds of each, hence 66, 100 and 60.
  for (int i = 0; i < 3; i++) CrowdSfx_Update();
  const std::vector<std::string> expected = {"volume 7 66 0", "volume 7 100 0", "volume 7 100 60"};
  EXPECT_EQ(VoiceCalls(), expected);
  // Standing still, new targets come at random and the drift goes on.
  for (int i = 0; i < 3000; i++) CrowdSfx_Update();
  EXPECT_GT(VoiceCalls().size(), 3u);
  CrowdSfx_Stop();
  EXPECT_EQ(VoiceCalls().back(), "stop 7");
  EXPECT_EQ(Crowd.mVoice, -1);
  GameMode = GAMEMODE_SINGLE;
  Sounds().clear();
  CrowdSfx_Start();
  EXPECT_TRUE(Sounds().empty());
}

}  // namespace
