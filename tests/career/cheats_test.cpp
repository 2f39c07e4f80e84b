/*
 * Checks what cheats do to the game's global flags, to the stored career and to two live skaters.
 * A cheat can be switched directly, applied at launch or after a load, or entered as a button
 * sequence, and each path is checked by its effects. The fixture adds a memory arena, the two
 * skaters and a blank pad record to the career set-up. Most effects are globals, so they have to
 * be cleared between tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/skater/physics.h"
#include "game/world/trickob.h"
#include "tests/career/career_fixture.h"

namespace {

class CheatTest : public CareerTest {
 protected:
  // The career set-up comes first, and the arena must exist before the skaters are made. If the
  // arena check fails, the test body is skipped but TearDown still runs, with both pointers still
  // null.
  void SetUp() override {
    CareerTest::SetUp();
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    MechList = nullptr;
    LiveSkaterCount = 0;
    mSkaters[0] = new CVesk();
    mSkaters[1] = new CVesk();
    PlayerSkaters[0] = mSkaters[0];
    PlayerSkaters[1] = mSkaters[1];
    mSkaters[1]->mSkaterIndex = 19;  // kept from kid mode
    Cheat_ClearSequence();
    PadRecords[0] = PadRecord{};
  }
  // The pointers in PlayerSkaters are cleared with the skaters so that none is left dangling.
  // Three flags are cleared by hand because a session reset leaves them as they are, as
  // SessionResetOwnsSomeFlags shows.
  void TearDown() override {
    delete mSkaters[0];
    delete mSkaters[1];
    PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
    Cheat_ResetSessionFlags();
    CheatSpeedUp = CheatLowGravity = CamNoLagFlag = 0;
    CareerTest::TearDown();
  }
  // 4096 is the unscaled size; kid mode brings it to 2900, about 0.71 of that.
  int16_t Scale(int p) const { return mSkaters[p]->mScale[0]; }
  // Presses the letters (T S C X L R U D) one frame each; the last result.
  int32_t Enter(const char* letters, int32_t inLevel) {
    // The position of a letter here picks the button at the same position below. Only these eight
    // letters may be passed, as any other makes strchr return null.
    static const char* const order = "TSCXLRUD";
    static const int32_t buttons[] = {PAD_TRIANGLE, PAD_SQUARE, PAD_CIRCLE, PAD_CROSS,
                                      PAD_LEFT,     PAD_RIGHT,  PAD_UP,     PAD_DOWN};
    int32_t r = 0;
    for (const char* p = letters; *p; ++p) {
      // Starting from an empty record leaves exactly one button pressed per check. Only the last
      // result is kept, so a sequence has to finish on its final letter to be reported.
      PadRecords[0] = PadRecord{};
      PadRecords[0].buttons[buttons[std::strchr(order, *p) - order]].pressed = 1;
      r = Cheat_CheckSequence(inLevel);
    }
    PadRecords[0] = PadRecord{};
    return r;
  }
  CVesk* mSkaters[2] = {};
};

}  // namespace

TEST_F(CheatTest, KidModeAndBigHeadExcludeEachOther) {
  Career_SetCheat(CHEAT_BIG_HEAD, 1, 1);
  Career_SetCheat(CHEAT_KID, 1, 1);
  EXPECT_EQ(Career_GetCheatValue(CHEAT_BIG_HEAD), 0);
  EXPECT_EQ(Career_GetCheatValue(CHEAT_KID), 1);
  EXPECT_EQ(CheatKidMode, 1);
  EXPECT_EQ(Scale(0), 2900);
  EXPECT_EQ(Scale(1), 4096);  // its roster row is kept from the scaling

  Career_SetCheat(CHEAT_BIG_HEAD, 1, 1);
  EXPECT_EQ(Career_GetCheatValue(CHEAT_KID), 0);
  EXPECT_EQ(Career_GetCheatValue(CHEAT_BIG_HEAD), 1);
  EXPECT_EQ(CheatKidMode, 0);
  EXPECT_EQ(Scale(0), 4096);
}

// The last argument decides whether live skaters are changed at once. With 0 the flag is set but
// the scale stays at 4096.
TEST_F(CheatTest, SwitchingWithoutApplyLeavesLiveSkaters) {
  Career_SetCheat(CHEAT_KID, 1, 0);
  EXPECT_EQ(CheatKidMode, 1);
  EXPECT_EQ(Scale(0), 4096);
}

TEST_F(CheatTest, SettingTheSameValueDoesNothing) {
  Career_SetCheat(CHEAT_STUD, 1, 0);
  EXPECT_EQ(CheatStatOverride, 10);
  // The flag is cleared behind the cheat's back: since the stored value is already 1, a second
  // call must not write 10 again. The kid mode lines do the same from the other side, with only
  // the stored value set.
  CheatStatOverride = 0;
  Career_SetCheat(CHEAT_STUD, 1, 0);
  EXPECT_EQ(CheatStatOverride, 0);
  Career.mCheats[CHEAT_KID].mValue = 1;
  Career_SetCheat(CHEAT_KID, 1, 1);
  EXPECT_EQ(CheatKidMode, 0);
  EXPECT_EQ(Scale(0), 4096);
}

TEST_F(CheatTest, SwitchEffects) {
  struct Case {
    int32_t cheat;
    int32_t* flag;
    int32_t on, off;
  } words[] = {{CHEAT_STUD, &CheatStatOverride, 10, 0}};
  for (const Case& c : words) {
    Career_SetCheat(c.cheat, 1, 0);
    EXPECT_EQ(*c.flag, c.on);
    Career_SetCheat(c.cheat, 0, 0);
    EXPECT_EQ(*c.flag, c.off);
  }
  Career_SetCheat(CHEAT_FLIP, 1, 0);
  EXPECT_EQ(LevelFlipFlag, 1u);
  Career_ToggleCheat(CHEAT_FLIP, 0);
  EXPECT_EQ(LevelFlipFlag, 0u);
  Career_SetCheat(CHEAT_DISCO, 1, 0);
  EXPECT_EQ(TrickObDisco, 1u);
  Career_SetCheat(CHEAT_DISCO, 0, 0);
  EXPECT_EQ(TrickObDisco, 0u);
  M3dWireframeFlag = 1;
  Career_SetCheat(CHEAT_WIREFRAME, 1, 0);
  EXPECT_EQ(M3dWireframeFlag, 1u);
  Career_SetCheat(CHEAT_WIREFRAME, 0, 0);
  EXPECT_EQ(M3dWireframeFlag, 0u);
  // Skip-to-restart is set only by the game launch, cleared by switching off.
  Career_SetCheat(CHEAT_SKIP_RESTART, 1, 0);
  EXPECT_EQ(CheatSkipToRestart, 0);
  CheatSkipToRestart = 1;
  Career_SetCheat(CHEAT_SKIP_RESTART, 0, 0);
  EXPECT_EQ(CheatSkipToRestart, 0);
}

TEST_F(CheatTest, HorseReadsEveryCheatOffButWeight) {
  // Gives each cheat a distinct non-zero value, its index plus one, so a read of the wrong entry
  // shows up.
  for (int32_t i = 0; i < NUM_CHEATS; i++) Career.mCheats[i].mValue = uint8_t(i + 1);
  GameMode = GAMEMODE_CAREER;
  EXPECT_EQ(Career_GetCheat(13), 14);
  EXPECT_EQ(Career_GetCheat(8), 9);
  GameMode = GAMEMODE_HORSE;
  // The mode changes only what is read. The stored values stay, so big head (index 11) still holds
  // 12 after both apply calls.
  for (int32_t i = 0; i < NUM_CHEATS; i++) EXPECT_EQ(Career_GetCheat(i), i == 8 ? 100 : 0) << i;
  Cheat_ApplyLaunchEffects();
  EXPECT_EQ(CheatStatOverride, 0);
  EXPECT_EQ(LevelFlipFlag, 0u);
  Cheat_ApplyLoadedEffects();
  EXPECT_EQ(Career.mCheats[CHEAT_BIG_HEAD].mValue, 12);  // untouched
  GameMode = GAMEMODE_NONE;
  EXPECT_EQ(Career_GetCheat(17), 0);
  EXPECT_EQ(Career_GetCheat(-1), 0);
  EXPECT_TRUE(Saw("Out of range cheat -1"));
  EXPECT_TRUE(Saw("Out of range cheat 17"));
}

TEST_F(CheatTest, ResetLeavesWeightAtOneHundred) {
  EXPECT_EQ(Career_GetCheat(CHEAT_WEIGHT), 100);
  EXPECT_EQ(Cheat_GetKind(CHEAT_WEIGHT), CHEATKIND_VALUE);
  EXPECT_EQ(Cheat_GetKind(2), CHEATKIND_CHARACTER);
  EXPECT_EQ(Cheat_GetKind(16), CHEATKIND_SWITCH);
}

TEST_F(CheatTest, LaunchEffects) {
  Career.mCheats[CHEAT_STUD].mValue = 1;
  Career.mCheats[CHEAT_DISCO].mValue = 1;
  Career.mCheats[CHEAT_FLIP].mValue = 1;
  Career.mCheats[CHEAT_SKIP_RESTART].mValue = 1;
  // The same stored cheats are applied in two modes: disco stays off in graffiti and comes on in
  // single, while the other three already work in graffiti.
  GameMode = GAMEMODE_GRAFFITI;
  Cheat_ApplyLaunchEffects();
  EXPECT_EQ(CheatStatOverride, 10);
  EXPECT_EQ(CheatSkipToRestart, 1);
  EXPECT_EQ(LevelFlipFlag, 1u);
  EXPECT_EQ(TrickObDisco, 0u);
  GameMode = GAMEMODE_SINGLE;
  Cheat_ApplyLaunchEffects();
  EXPECT_EQ(TrickObDisco, 1u);
}

TEST_F(CheatTest, LoadedEffectsSwitchBigHeadAndKidsOnAgain) {
  // Written straight to the block, as a load would leave it. Career_SetCheat ignores a value that
  // is already stored, yet Cheat_ApplyLoadedEffects must still bring the effect about.
  Career.mCheats[CHEAT_KID].mValue = 1;
  Cheat_ApplyLoadedEffects();
  EXPECT_TRUE(Saw("Setting initial kids"));
  EXPECT_EQ(CheatKidMode, 1);
  EXPECT_EQ(Scale(0), 2900);
  // Now both exclusive cheats are stored as on; big head wins and kid mode is cleared.
  Career.mCheats[CHEAT_BIG_HEAD].mValue = 1;
  Cheat_ApplyLoadedEffects();
  EXPECT_TRUE(Saw("Setting initial big head"));
  EXPECT_EQ(Career.mCheats[CHEAT_BIG_HEAD].mValue, 1);
  EXPECT_EQ(Career.mCheats[CHEAT_KID].mValue, 0);
}

TEST_F(CheatTest, UnlockRecordsTheEarnerAndTheCharacter) {
  // Any custom earner is recorded as row 13, so 15 reads back as 13.
  Career_UnlockCheat(5, 15);  // a custom slot: the first custom row
  EXPECT_EQ(Career_IsCheatOpen(5), 1);
  EXPECT_EQ(Career_GetCheatSkater(5), 13);
  Career_UnlockCheat(1, 4);
  EXPECT_EQ(Career_GetCheatSkater(1), 4);
  EXPECT_EQ(SkaterRoster[19].mAvailable, 1u);
  EXPECT_EQ(SkaterRoster[17].mAvailable, 0u);
  EXPECT_EQ(Career_CountOpenCheats(), 2);
  // A session reset locks the character again but keeps the earned cheat, from which
  // Career_UnlockCheatSkaters can open it once more.
  Career_ResetSession();
  EXPECT_EQ(SkaterRoster[19].mAvailable, 0u);
  Career_UnlockCheatSkaters();
  EXPECT_EQ(SkaterRoster[19].mAvailable, 1u);
}

TEST_F(CheatTest, CheatForSkater) {
  struct Case {
    int32_t skater;
    int32_t cheat;
  } cases[] = {{17, 14}, {18, 15}, {19, 16}, {0, 0}, {14, 1}, {5, 2}};
  // Rows 17 to 19 have cheats of their own. For skater 5 the answer moves on past cheats already
  // unlocked: 2 at first, then 4 once 2 and 3 are open.
  for (const Case& c : cases) {
    CheatUnlockSkater = c.skater;
    EXPECT_EQ(Career_CheatForSkater(), c.cheat) << c.skater;
  }
  Career.mCheats[2].mUnlocked = Career.mCheats[3].mUnlocked = 1;
  CheatUnlockSkater = 5;
  EXPECT_EQ(Career_CheatForSkater(), 4);
  EXPECT_STREQ(Career_GetCheatName(4), "Kid mode");
  EXPECT_STREQ(Career_GetCheatName(17), "?");
  EXPECT_TRUE(Saw("Unknown cheat"));
}

// Blood and panel go back to 1, not 0, while speed-up, low gravity and the no-lag camera outlast
// the reset.
TEST_F(CheatTest, SessionResetOwnsSomeFlags) {
  CheatAllLevelsOpen = CheatKidMode = CheatScoreTimes10 = CamNoProbeFlag = 1;
  CheatBloodOn = CheatPanelOn = 0;
  CheatSpeedUp = CheatLowGravity = CamNoLagFlag = 1;
  LevelFlipFlag = 1;
  Career_ResetSession();
  EXPECT_EQ(CheatAllLevelsOpen + CheatKidMode + CheatScoreTimes10 + CamNoProbeFlag, 0);
  EXPECT_EQ(LevelFlipFlag, 0u);
  EXPECT_EQ(CheatBloodOn, 1);
  EXPECT_EQ(CheatPanelOn, 1);
  EXPECT_EQ(CheatSpeedUp + CheatLowGravity + CamNoLagFlag, 3);
}

// The history is cleared between entries so that leftover presses cannot complete or spoil the
// next sequence. The second argument tells whether a level is running, which some sequences depend
// on.
TEST_F(CheatTest, ButtonSequences) {
  EXPECT_EQ(Cheat_CheckSequence(1), 0);  // nothing pressed
  EXPECT_EQ(Enter("RLSLXTXS", 1), 1);
  EXPECT_EQ(CheatSpeedUp, 1);
  Cheat_ClearSequence();
  EXPECT_EQ(Enter("RLSLXTX", 1), 0);  // one press short
  EXPECT_EQ(CheatSpeedUp, 1);
  Cheat_ClearSequence();
  EXPECT_EQ(Enter("DDDSUSCD", 0), 1);
  EXPECT_EQ(CheatStatOverride, 5);
  Cheat_ClearSequence();
  // The same sequence again switches the override off, from 5 back to 0.
  Enter("DDDSUSCD", 0);
  EXPECT_EQ(CheatStatOverride, 0);
  Cheat_ClearSequence();
  Enter("TSUDTXTR", 1);  // kid mode, applied in a level
  EXPECT_EQ(Scale(0), 2900);
  Cheat_ClearSequence();
  Enter("CDXXXLXR", 0);
  EXPECT_EQ(Career.mProgress[0].mTotalCash, 5000);
  EXPECT_EQ(Career.mProgress[0].mCash, 5000);
  Cheat_ClearSequence();
  Enter("DLDTRDST", 1);  // all skaters: only outside a level
  EXPECT_EQ(SkaterRoster[17].mAvailable, 0u);
  Cheat_ClearSequence();
  Enter("DLDTRDST", 0);
  EXPECT_EQ(SkaterRoster[17].mAvailable, 1u);
  EXPECT_EQ(SkaterManager_CountCostumes(0), 3);
  Cheat_ClearSequence();
  Enter("DSRTCXUC", 0);
  EXPECT_EQ(Career.mGapBits[10][2], 0xFFFFFFFFu);
  EXPECT_EQ(Career.mGapBits[11][0], 0u);
  // In HORSE a correct sequence is refused and returns 0; speed-up keeps the 1 from before.
  GameMode = GAMEMODE_HORSE;
  Cheat_ClearSequence();
  EXPECT_EQ(Enter("RLSLXTXS", 1), 0);
  EXPECT_EQ(CheatSpeedUp, 1);
}

TEST_F(CheatTest, CompleteAllSkatersSequence) {
  // Row 7 stands in for the whole roster here.
  EXPECT_EQ(Enter("TLRDCUSR", 0), 1);
  EXPECT_EQ(Career_IsSkaterComplete(7), 1);
}
