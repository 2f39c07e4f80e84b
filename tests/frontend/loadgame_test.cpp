// The level load's helpers: the quit check of the load and the lending of
// the shared animation file's tables to a skater model.
#include <gtest/gtest.h>

#include <string>

#include "game/engine/pad.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/world/main.h"
#include "pc/debug.h"

namespace {

// Calls Front_CheckQuit and Front_CopyRegionInfo directly on globals that are filled in by hand,
// with no level loaded. Both tests share the fixture, which clears the pad records and LoadAborted
// before and after a test so that a leftover press or back-out can't answer for the next one. The
// quit test sets up presses and reads back both the answer and the presses left. The region test
// fills slots 3 and 4, makes the call and compares pointers.
class LoadGameTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override {
    Clear();
    // The table's last row leaves PlayerCount at 2, and Clear doesn't touch it.
    PlayerCount = 1;
  }
  static void Clear() {
    for (PadRecord& p : PadRecords) p = PadRecord{};
    LoadAborted = 0;
  }
};

TEST_F(LoadGameTest, TheQuitCheckTakesPadZerosBackAndPadOnesOnlyWithTwoPlayers) {
  struct Case {
    const char* what;
    int32_t players, backIgnored;
    bool pad0, pad1;
    int32_t aborted;
    bool pad0After, pad1After;  // the presses left
  };
  const Case cases[] = {
      {"nothing pressed", 1, 0, false, false, 0, false, false},
      {"pad 0's back", 1, 0, true, false, 1, false, false},
      {"pad 0's back, ignored", 1, 1, true, false, 0, true, false},
      {"pad 1's back, one player", 1, 0, false, true, 0, false, true},
      {"pad 1's back, two players", 2, 0, false, true, 1, false, false},
      {"pad 1's back, two players, ignored", 2, 1, false, true, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    PlayerCount = c.players;
    PadRecords[0].buttons[PAD_TRIANGLE].pressed = c.pad0 ? 1 : 0;
    PadRecords[1].buttons[PAD_TRIANGLE].pressed = c.pad1 ? 1 : 0;
    EXPECT_EQ(Front_CheckQuit(c.backIgnored), c.aborted);
    EXPECT_EQ(LoadAborted, c.aborted);
    // A press that is acted on is used up; one that is ignored or not allowed stays set.
    EXPECT_EQ(PadRecords[0].buttons[PAD_TRIANGLE].pressed != 0, c.pad0After);
    EXPECT_EQ(PadRecords[1].buttons[PAD_TRIANGLE].pressed != 0, c.pad1After);
  }
  // Once set, the answer stays until the level runner clears it.
  Clear();
  LoadAborted = 1;
  // Clear left no press behind, so the 1 can come only from LoadAborted.
  EXPECT_EQ(Front_CheckQuit(0), 1);
}

TEST_F(LoadGameTest, TheSkaterModelBorrowsTheAnimationTablesAndLendsItsModels) {
  // The slots are about to hold addresses of local arrays, so the old contents go back before
  // those arrays die.
  const SpoolRegion keptS = SpoolRegions[3], keptA = SpoolRegions[4];
  uint8_t animations[8], hierarchy[8], animData[8], skaterData[8];
  uint32_t models[4] = {1, 0, 0, 0};
  SpoolRegion& s = SpoolRegions[3];
  SpoolRegion& a = SpoolRegions[4];
  for (int32_t custom : {0, 1}) {
    SCOPED_TRACE(custom);
    s = SpoolRegion{};
    a = SpoolRegion{};
    s.modelTable = models + 1;
    s.data = skaterData;
    a.animations = animations;
    a.hierarchy = hierarchy;
    a.data = animData;
    Front_CopyRegionInfo(3, 4, custom);
    EXPECT_EQ(s.animations, animations);
    EXPECT_EQ(s.hierarchy, hierarchy);
    EXPECT_EQ(a.modelTable, models + 1);
    EXPECT_EQ(s.data, custom ? animData : skaterData);
    EXPECT_EQ(a.data, animData);
  }
  // No region: reported, and nothing is touched.
  s = SpoolRegion{};
  a = SpoolRegion{};
  a.animations = animations;
  std::string seen;
  // The static pointer lets the lambda reach the string without a capture.
  static std::string* sink = nullptr;
  sink = &seen;
  Debug_SetSink([](const char* t) { *sink += t; });
  Front_CopyRegionInfo(-1, 4, 0);
  Debug_SetSink(nullptr);
  EXPECT_NE(seen.find("Model region should not be -1"), std::string::npos) << seen;
  // Slot 4 still has animations here, so a null model table shows that the call returned before
  // lending anything.
  EXPECT_EQ(a.modelTable, nullptr);
  SpoolRegions[3] = keptS;
  SpoolRegions[4] = keptA;
}

}  // namespace
