// The pickups' masks at a level start: from the career while a run records,
// from a loaded replay's header while it plays, else as they were.
#include <cstring>

#include "game/skater/video.h"
#include "tests/career/career_fixture.h"

namespace {

class MoneyMaskTest : public CareerTest {
 protected:
  void SetUp() override {
    CareerTest::SetUp();
    std::memset(GVideoRestart, 0, sizeof GVideoRestart);
    MoneyMask = MoneyMaskRecord{};
    savedHighlight_ = VideoHighlightIndex;
    LevelIndex = 3;
  }
  void TearDown() override {
    VideoHighlightIndex = savedHighlight_;
    std::memset(GVideoRestart, 0, sizeof GVideoRestart);
    CareerTest::TearDown();
  }
  static void Money(uint32_t a, uint32_t b) {
    const uint32_t w[2] = {a, b};
    std::memcpy(MoneyMask.mMoney, w, sizeof w);
  }
  static uint32_t Word(int i) {
    uint32_t w[2];
    std::memcpy(w, MoneyMask.mMoney, sizeof w);
    return w[i];
  }
  int32_t savedHighlight_ = 0;
};

TEST_F(MoneyMaskTest, ARecordingRunTakesTheCareersCashIconsAndProgress) {
  SkaterProgress* p = Career_GetSkaterProgress(Get_Selected_Skater(0));
  ASSERT_NE(p, nullptr);
  p->mCashIcons[3][0] = 0x11223344u;
  p->mCashIcons[3][1] = 0x55667788u;
  p->mScriptFlags[3] = 9;
  VideoHighlightIndex = 0;
  GameMode = GAMEMODE_SINGLE;
  Main_SetReplayMoneyMask();
  EXPECT_EQ(Word(0), 0x11223344u);
  EXPECT_EQ(Word(1), 0x55667788u);
  EXPECT_EQ(MoneyMask.mProgress, 9);
  EXPECT_EQ(MoneyMask.mGoalBits, 7);  // outside the career every goal pickup counts as held
}

TEST_F(MoneyMaskTest, APlayingReplayTakesItsHeadersMasksAndWithoutOneTheyStay) {
  VideoHighlightIndex = -1;
  Money(0xAAAAAAAAu, 0xBBBBBBBBu);
  MoneyMask.mGoalBits = 1;
  MoneyMask.mProgress = 2;
  // No header loaded: nothing changes.
  Main_SetReplayMoneyMask();
  EXPECT_EQ(Word(0), 0xAAAAAAAAu);
  EXPECT_EQ(MoneyMask.mGoalBits, 1);
  EXPECT_EQ(MoneyMask.mProgress, 2);
  // A loaded header (skater count -1): its goal byte at 56, script flags at
  // 57 and the cash-icon mask at 60.
  GVideoRestart[44] = 0xFF;
  GVideoRestart[45] = 0xFF;
  GVideoRestart[56] = 6;
  GVideoRestart[57] = 4;
  const uint32_t mask[2] = {0x01020304u, 0x0A0B0C0Du};
  std::memcpy(GVideoRestart + 60, mask, sizeof mask);
  Main_SetReplayMoneyMask();
  EXPECT_EQ(Word(0), 0x01020304u);
  EXPECT_EQ(Word(1), 0x0A0B0C0Du);
  EXPECT_EQ(MoneyMask.mGoalBits, 6);
  EXPECT_EQ(MoneyMask.mProgress, 4);
}

}  // namespace
