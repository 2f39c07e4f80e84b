/*
 * Drives the skater manager through its slots, where a slot holds a skater, a costume and a custom
 * index and may also hold a loaded custom skater. Costumes are remembered per skater across slots,
 * and the data of custom skaters comes from the career's records, with roster rows 13 to 16
 * standing for records 0 to 3. Some calls act on the current slot, so SetCurrentSlot has to come
 * before them. Bad arguments are reported to the log, which the tests read through Saw().
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/career/career_fixture.h"

using SkaterManagerTest = CareerTest;

TEST_F(SkaterManagerTest, FreshManagerHoldsSkaterZeroEverywhere) {
  EXPECT_EQ(Get_Selected_Skater(0), 0);
  EXPECT_EQ(Get_Selected_Skater(1), 0);
  EXPECT_EQ(Get_Selected_Skater(-1), 0);
  for (int32_t s = 0; s < SKATERMAN_SLOTS; s++) EXPECT_EQ(TheSkaterManager.GetCostume(s), 0);
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) EXPECT_EQ(TheSkaterManager.GetRememberedCostume(r), 0);
  TheSkaterManager.SetSkater(0, 7);
  // -1 is accepted in place of a slot and follows the selection: it gives the 7 just stored in
  // slot 0.
  EXPECT_EQ(Get_Selected_Skater(-1), 7);
}

TEST_F(SkaterManagerTest, RememberedCostumeIsPerSkater) {
  SkaterManager& m = TheSkaterManager;
  m.SetSkater(0, 5);
  m.SetCostume(0, 1, 0);
  m.SetSkater(1, 5);
  // Slot 1 never had a costume set; it takes the 1 that slot 0 stored for skater 5. Skater 6 has
  // its own remembered value, still 0.
  EXPECT_EQ(m.GetCostume(1), 1);
  m.SetSkater(1, 6);
  EXPECT_EQ(m.GetCostume(1), 0);
}

TEST_F(SkaterManagerTest, ChoosingTheSameSkaterKeepsCostumeButRefreshesCustomIndex) {
  SkaterManager& m = TheSkaterManager;
  m.SetSkater(2, 15);
  m.SetCostume(2, 1, 0);
  m.SetCustomIndex(2, 0);
  // The remembered costume is made to differ from the slot's, so reading it again would show as 0.
  // The custom index was also set wrong on purpose and must come back as 15 - 13 = 2.
  m.mRememberedCostume[15] = 0;
  m.SetSkater(2, 15);
  EXPECT_EQ(m.GetCostume(2), 1);
  EXPECT_EQ(m.mSlots[2].mCustomIndex, 2);
  m.SetCurrentSlot(2);
  EXPECT_EQ(m.GetCurrentSkaterId(), 15);
  EXPECT_EQ(m.GetCurrentCustomIndex(), 2);
  EXPECT_EQ(m.GetCurrentCostume(), 1);
}

TEST_F(SkaterManagerTest, CostumeCountsAndCustomRows) {
  EXPECT_EQ(SkaterManager_CountCostumes(0), 2);
  SkaterRoster[0].mFlags &= ~ROSTER_TWO_COSTUMES;
  EXPECT_EQ(SkaterManager_CountCostumes(0), 3);
  EXPECT_EQ(SkaterManager_CountCostumes(19), 4);
  EXPECT_EQ(SkaterManager_CountCostumes(4), 2);
  // The flag is a limit, not an addition: it brings row 19 down from four costumes to three.
  SkaterRoster[19].mFlags |= ROSTER_THREE_COSTUMES;
  EXPECT_EQ(SkaterManager_CountCostumes(19), 3);
  for (int32_t c = 0; c < 4; c++) {
    EXPECT_EQ(SkaterManager_FindCustomSkater(c), 13 + c);
    EXPECT_EQ(SkaterManager_GetCustomIndex(13 + c), c);
  }
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(SkaterManager_FindCustomSkater(4), 0);
  EXPECT_TRUE(Saw("Out of range custom skater index"));
  // The results fit a count of the custom rows that come before the given row: none before 5, four
  // before 18. A 0 therefore does not prove that the row is custom, since row 13 gives it as well.
  EXPECT_EQ(SkaterManager_GetCustomIndex(5), 0);
  EXPECT_EQ(SkaterManager_GetCustomIndex(18), 4);
  EXPECT_TRUE(Saw("Not a custom skater 18"));
}

TEST_F(SkaterManagerTest, SetCostumeWraps) {
  SkaterManager& m = TheSkaterManager;
  m.SetSkater(3, 4);
  // Skater 4 has two costumes, so 2 is one too many. With a last argument of 1 it wraps to 0, and
  // with 0 it is stored unchanged. The return value is 2 both times and does not show which
  // happened.
  EXPECT_EQ(m.SetCostume(3, 2, 1), 2);
  EXPECT_EQ(m.GetCostume(3), 0);
  EXPECT_EQ(m.SetCostume(3, 2, 0), 2);
  EXPECT_EQ(m.GetCostume(3), 2);
  EXPECT_EQ(m.GetRememberedCostume(4), 2);
  m.SetSkater(4, 4);  // the remembered costume is out of range: reported, kept
  EXPECT_EQ(m.GetCostume(4), 2);
  EXPECT_TRUE(Saw("Bad costume index 2 2 4"));
}

TEST_F(SkaterManagerTest, CostumeFiles) {
  EXPECT_NE(SkaterManager_GetCostumeFile(0, 1), nullptr);
  EXPECT_STRNE(SkaterManager_GetCostumeFile(0, 0), SkaterManager_GetCostumeFile(0, 1));
  EXPECT_NE(SkaterManager_GetCostumeLowFile(0, 0), SkaterManager_GetCostumeFile(0, 0));
  EXPECT_TRUE(Lines().empty());
  // Row 0 has a third costume file, but its flag still limits the count to two, so index 2 is
  // reported as bad.
  SkaterManager_GetCostumeFile(0, 2);
  EXPECT_TRUE(Saw("Bad costume index 2 2 0"));
  Lines().clear();
  SkaterManager_GetCostumeLowFile(3, -1);
  EXPECT_TRUE(Saw("Bad costume index"));
}

TEST_F(SkaterManagerTest, FaceOfSkaterZeroInItsThirdCostume) {
  SkaterManager& m = TheSkaterManager;
  m.SetSkater(0, 0);
  for (int32_t c : {0, 1}) {
    m.SetCostume(0, c, 0);
    EXPECT_STREQ(m.GetFaceBitmap(0), SkaterRoster[0].mFace) << c;
  }
  m.SetCostume(0, 2, 0);
  EXPECT_STREQ(m.GetFaceBitmap(0), "q7face17.bmp");
  m.SetSkater(1, 15);
  // Skater 15 gets the very pointer of row 13, not the one of its own row.
  EXPECT_EQ(m.GetFaceBitmap(1), SkaterRoster[13].mFace);
}

TEST_F(SkaterManagerTest, SwappingALoadedSkaterTwiceRestoresBoth) {
  SkaterManager& m = TheSkaterManager;
  std::strcpy(Career.mCustom[2].mName, "LOADED");
  Career.mCustom[2].mInUse = 1;
  std::strcpy(Career.mCustom[1].mName, "PLAYER2");
  // Skater 15 is custom record 2, so this trick belongs to the record loaded below. It has to be
  // set before the load to be carried into the slot.
  Career_GetSkaterProgress(15)->mTricks.mSlots[0] = 42;
  m.SetCurrentSlot(1);
  m.LoadCustomIntoSlot(2);
  EXPECT_EQ(m.IsLoadedCustom(1), 1u);
  EXPECT_EQ(m.GetTrickConfig(1)->mSlots[0], 42);
  const CareerBlock before = Career;
  const LoadedSkater slotBefore = m.mLoaded[1];
  // The swap partner is the career record with the slot's own number, 1, and not record 2, from
  // which the skater was loaded. A second swap must restore both sides byte for byte.
  m.SwapLoadedSkater(1);
  EXPECT_STREQ(Career.mCustom[1].mName, "LOADED");
  EXPECT_STREQ(m.mLoaded[1].mRecord.mName, "PLAYER2");
  m.SwapLoadedSkater(1);
  EXPECT_EQ(std::memcmp(&Career, &before, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&m.mLoaded[1], &slotBefore, sizeof slotBefore), 0);
  char name[32];
  m.GetSkaterName(1, name);
  EXPECT_STREQ(name, "LOADED");
  EXPECT_EQ(m.IsStanceFlagged(1), 1);
  m.mLoaded[1].mRecord.mStance = 1;
  EXPECT_EQ(m.IsStanceFlagged(1), 0);
  EXPECT_TRUE(Lines().empty());
  m.SwapLoadedSkater(3);
  EXPECT_TRUE(Saw("Unused loaded skater!"));
}

TEST_F(SkaterManagerTest, ReleaseAllTouchesOnlyLoadedSlots) {
  SkaterManager& m = TheSkaterManager;
  // The ids start at 1 so that the 0 left by a release differs from what an untouched slot holds.
  for (int32_t s = 0; s < SKATERMAN_SLOTS; s++) m.SetSkater(s, s + 1);
  m.SetCurrentSlot(2);
  m.LoadCustomIntoSlot(0);
  m.SetCurrentSlot(5);
  m.LoadCustomIntoSlot(3);
  m.ReleaseAll();
  for (int32_t s = 0; s < SKATERMAN_SLOTS; s++) {
    EXPECT_EQ(m.GetSkaterId(s), (s == 2 || s == 5) ? 0 : s + 1) << s;
    EXPECT_EQ(m.IsLoadedCustom(s), 0u) << s;
  }
  m.SetSkater(5, 9);
  m.ReleaseLoadedSkater();  // current slot 5 holds none
  EXPECT_EQ(m.GetSkaterId(5), 9);
}

TEST_F(SkaterManagerTest, NamesAreCopiedBounded) {
  SkaterManager& m = TheSkaterManager;
  m.SetSkater(0, 3);
  char name[64];
  m.GetSkaterName(0, name, sizeof name);
  EXPECT_STREQ(name, SkaterRoster[3].mName);
  std::memset(Career.mCustom[0].mName, 'Q', sizeof Career.mCustom[0].mName);  // unterminated
  m.SetSkater(0, 13);
  // Filling the buffer with a nonzero byte makes a missing terminator show up as a longer string.
  std::memset(name, 0x55, sizeof name);
  m.GetSkaterName(0, name, sizeof name);
  EXPECT_EQ(std::strlen(name), size_t(CUSTOM_NAME_SIZE));
  // The size includes the terminator, so 5 leaves room for four letters.
  m.GetSkaterName(0, name, 5);
  EXPECT_STREQ(name, "QQQQ");
  m.GetSkaterName(0, nullptr);
  EXPECT_TRUE(Saw("No pointer to return buffer"));
  EXPECT_STREQ(SkaterManager_GetName(5), SkaterRoster[5].mName);
  Career.mCustom[1].mName[0] = 0;
  std::strcpy(Career.mCustom[1].mName, "ZED");
  Career.mCustom[1].mNewSkater = 1;
  EXPECT_STREQ(SkaterManager_GetName(14), "ZED");
  EXPECT_EQ(SkaterManager_IsNewCustom(14), 1);
  EXPECT_EQ(SkaterManager_IsNewCustom(13), 0);
  EXPECT_EQ(SkaterManager_IsNewCustom(3), 0);
}

TEST_F(SkaterManagerTest, BadArgumentsStayInsideTheTables) {
  SkaterManager& m = TheSkaterManager;
  // A bad slot is reported and changes no slot (slot 0 is another
  // player's); reading one gives slot 0's values.
  m.SetSkater(0, 3);
  m.SetCostume(0, 1, 0);
  // Slot 1 is made current so that a bad slot number that reset the current slot to 0 would be
  // noticed.
  m.SetCurrentSlot(1);
  for (int32_t bad : {9, -1, 8}) {
    Lines().clear();
    m.SetSkater(bad, 5);
    EXPECT_TRUE(Saw("Out of range slot")) << bad;
    m.SetCostume(bad, 0, 1);
    m.SetCustomIndex(bad, 2);
    m.SetCurrentSlot(bad);
    EXPECT_EQ(m.GetSkaterId(0), 3) << bad;
    EXPECT_EQ(m.GetCostume(0), 1) << bad;
    EXPECT_EQ(m.mSlots[0].mCustomIndex, 0) << bad;
    EXPECT_EQ(m.mCurrentSlot, 1) << bad;
    EXPECT_EQ(m.GetSkaterId(bad), 3) << bad;
  }
  m.SetCurrentSlot(0);
  Lines().clear();
  // This function takes the skater first and the slot second, the reverse of the SetSkater method.
  SkaterManager_SetSkater(20, 0);
  EXPECT_TRUE(Saw("Bad skater Id 20"));
  m.SetCurrentSkater(-1);
  EXPECT_TRUE(Saw("Out of range skater"));
  m.SetCustomIndex(0, 4);
  EXPECT_TRUE(Saw("Out of range custom skater"));
  EXPECT_EQ(m.GetSkaterId(0), 3);
  SkaterManager_ClearSelection();
  EXPECT_EQ(FrontCurrentPlayer, 0);
}
