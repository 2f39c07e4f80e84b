// The attract-mode demo: the replay header's checks and the demo letters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/mem.h"
#include "game/frontend/front.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "tests/collision/colfixture.h"

namespace {

std::vector<uint8_t> Demo(int16_t skaters, uint32_t length0, uint32_t length1, bool secondBlock) {
  std::vector<uint8_t> b(secondBlock ? VIDEO_BLOCK_SIZE + VIDEO_HEADER_SIZE : VIDEO_HEADER_SIZE, 0);
  std::memcpy(&b[0], &length0, 4);
  const int16_t hl[4] = {3, 40, 0, 0};
  std::memcpy(&b[4], hl, sizeof hl);
  std::memcpy(&b[VIDEO_HEADER_SKATERS], &skaters, 2);
  b[VIDEO_HEADER_SKATER2] = 0xFE;  // -2 sign-extended
  if (secondBlock) std::memcpy(&b[VIDEO_BLOCK_SIZE], &length1, 4);
  return b;
}

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    coltest::Reports().clear();
    Debug_SetSink(&coltest::Capture);
    VideoHighlightIndex = 0;
    ReplaySkaterCount = 0;
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    VideoHighlightIndex = 0;
    ReplaySkaterCount = 0;
  }
};

TEST_F(DemoTest, OneSkaterDemoIsTakenAndMarkedLoaded) {
  const std::vector<uint8_t> d = Demo(1, 1234, 0, false);
  ASSERT_EQ(Main_ReadDemo(d.data(), uint32_t(d.size())), 0);
  EXPECT_EQ(VideoStreams[0].mLength, 1234u);
  EXPECT_EQ(VideoStreams[0].mHighlights[0].mStart, 3);
  EXPECT_EQ(VideoStreams[0].mHighlights[0].mEnd, 40);
  EXPECT_EQ(VideoSecondSkater, -2);
  // Loaded, not yet played: the count is kept negated; play from the start.
  int16_t count = 0;
  std::memcpy(&count, GVideoRestart + VIDEO_HEADER_SKATERS, 2);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(VideoHighlightIndex, -1);
}

TEST_F(DemoTest, BadCountsAndLongStreamsAreRefused) {
  struct Case {
    int16_t skaters;
    uint32_t length0, length1;
    bool second;
    int32_t result;
  } cases[] = {
      {0, 10, 0, false, -1},
      {3, 10, 0, false, -1},
      {-1, 10, 0, false, -1},
      {1, VIDEO_BLOCK_SIZE, 0, false, 0},
      {1, VIDEO_BLOCK_SIZE + 1, 0, false, -1},
      {2, 10, 20, true, 0},
      {2, 10, VIDEO_BLOCK_SIZE + 1, true, -1},
      {2, 10, 0, false, -1},  // the second block is missing
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> d = Demo(c.skaters, c.length0, c.length1, c.second);
    EXPECT_EQ(Main_ReadDemo(d.data(), uint32_t(d.size())), c.result) << c.skaters << " " << c.length0;
  }
  EXPECT_GE(coltest::CountReports("Bad numskateres in replay 3"), 1);
  const uint8_t shortFile[10] = {};
  EXPECT_EQ(Main_ReadDemo(shortFile, sizeof shortFile), -1);
}

TEST_F(DemoTest, NothingToLoadOutsideTheAttractMode) {
  ShellDemoMode = 0;
  ShellReplayLoaded = 0;
  EndCode = ENDCODE_NONE;
  EXPECT_EQ(Main_LoadDemo(), 0);
  EXPECT_EQ(EndCode, ENDCODE_NONE);
  EXPECT_EQ(DemoName[4], 'A');
}

TEST_F(DemoTest, TenLoadsRunFromAToJAndAFailedLoadMovesOn) {
  ASSERT_NE(Mem_SetUpTestArena(), nullptr);
  ShellDemoMode = 1;
  std::string letters;
  for (int i = 0; i < 11; i++) {
    letters += DemoName[4];
    EndCode = ENDCODE_NONE;
    // No demo file can be read here: each load fails.
    EXPECT_EQ(Main_LoadDemo(), -1);
    EXPECT_EQ(EndCode, ENDCODE_LOADFAILED);
  }
  EXPECT_EQ(letters, "ABCDEFGHIJA");
  ShellDemoMode = 0;
  DemoName[4] = 'A';
  EndCode = ENDCODE_NONE;
}

}  // namespace
