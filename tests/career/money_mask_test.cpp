// The pickups' masks at a level start while a run records: from the career.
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

}  // namespace
