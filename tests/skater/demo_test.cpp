// The attract-mode demo: the replay header's checks and the demo letters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/mem.h"
#include "game/frontend/front.h"
#include "game/frontend/mmu.h"
#include "game/skater/roster.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "tests/collision/colfixture.h"

namespace {

// A header that passes every check: one skater, 100 frames, one highlight.
VideoHeader GoodHeader() {
  // The second skater slot is unused with one skater, so its byte holds the no-skater value; a
  // signed read of 0xFE gives -2.
  VideoHeader h{};
  h.mNumFrames = 100;
  h.mHighlights[0] = VideoHighlight{3, 40, 500};
  h.mNumSkaters = 1;
  h.mSkater[1] = 0xFE;  // -2 sign-extended
  h.mLevel = 2;
  h.mGame = 3;
  return h;
}

// The fixture redirects debug reports to a capture list, builds the replay streams in a fresh test
// arena and puts the replay globals back to zero at both ends, so that one test's loaded demo
// can't show up in the next.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    coltest::Reports().clear();
    Debug_SetSink(&coltest::Capture);
    VideoHighlightIndex = 0;
    ReplaySkaterCount = 0;
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    // The streams are made while the game counts two players, because the two-skater test writes
    // into GVInfo[1] as well. The count then goes back to one for the tests themselves.
    PlayerCount = 2;
    Video_InitStreams();
    PlayerCount = 1;
  }
  void TearDown() override {
    Video_FreeStreams();
    Debug_SetSink(nullptr);
    VideoHighlightIndex = 0;
    ReplaySkaterCount = 0;
  }
  // Writes a header into stream k as if it had just been read from a file. The block is zeroed
  // first so that nothing from an earlier Put is left behind the new header.
  void Put(int k, const VideoHeader& h) {
    std::memset(GVInfo[k].mBlockStart, 0, VIDEO_BLOCK_SIZE);
    Video_WriteHeader(GVInfo[k].mBlockStart, k, h);
  }
};

TEST_F(DemoTest, OneSkaterDemoIsTakenAndMarkedLoaded) {
  Put(0, GoodHeader());
  ASSERT_EQ(Main_ReadDemo(), 0);
  EXPECT_EQ(GVInfo[0].mFramesRecorded, 100u);
  EXPECT_EQ(GVInfo[0].mHighlights[0].mStart, 3);
  EXPECT_EQ(GVInfo[0].mHighlights[0].mEnd, 40);
  EXPECT_EQ(VideoSecondSkater, -2);
  // Loaded, not yet played: the count is kept negated; play from the start.
  int16_t count = 0;
  // The count sits at a byte offset in a raw block, so it is copied out instead of being read
  // through a cast pointer, which might be misaligned.
  std::memcpy(&count, GVideoRestart + VIDEO_HEADER_SKATERS, 2);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(ReplaySkaterCount, -1);
  EXPECT_EQ(VideoHighlightIndex, -1);
}

// Each case bends one field of a fresh good header, so a refusal can come from that field alone.
// Limits are tested on both sides: with 100 frames a highlight may end on frame 99 but not on 100,
// and 4522 x 894 bits just fit in 505344 x 8 = 4042752 while 4523 x 894 = 4043562 do not.
TEST_F(DemoTest, EveryHostileHeaderFieldIsRefused) {
  struct Case {
    const char* what;
    void (*bend)(VideoHeader&);
    int32_t result;
  } cases[] = {
      {"good", [](VideoHeader&) {}, 0},
      {"no skaters", [](VideoHeader& h) { h.mNumSkaters = 0; }, -1},
      {"three skaters", [](VideoHeader& h) { h.mNumSkaters = 3; }, -1},
      {"negative count", [](VideoHeader& h) { h.mNumSkaters = -1; }, -1},
      {"level 14", [](VideoHeader& h) { h.mLevel = 14; }, -1},
      {"level 13", [](VideoHeader& h) { h.mLevel = 13; }, 0},
      {"mode 11", [](VideoHeader& h) { h.mGame = 11; }, -1},
      {"skater 20", [](VideoHeader& h) { h.mSkater[0] = 20; }, -1},
      {"costume 4", [](VideoHeader& h) { h.mCostume[0] = 4; }, -1},
      // The 505344 saved stream bytes hold at most 4522 frames of 894 bits.
      {"frames past the stream", [](VideoHeader& h) { h.mNumFrames = 4523; }, -1},
      {"frames at the stream's end", [](VideoHeader& h) { h.mNumFrames = 4522; }, 0},
      {"highlight past the frames", [](VideoHeader& h) { h.mHighlights[1] = VideoHighlight{50, 100, 9}; }, -1},
      {"highlight on the last frame", [](VideoHeader& h) { h.mHighlights[1] = VideoHighlight{50, 99, 9}; }, 0},
  };
  for (const Case& c : cases) {
    VideoHeader h = GoodHeader();
    c.bend(h);
    Put(0, h);
    EXPECT_EQ(Main_ReadDemo(), c.result) << c.what;
  }
  // The case with three skaters must also be reported, with the bad count at the end of the text.
  EXPECT_GE(coltest::CountReports("Bad numskateres in replay 3"), 1);
}

TEST_F(DemoTest, ACustomSkaterWithoutANameEndIsRefused) {
  int32_t row = -1;
  // Takes the first roster row flagged as custom; the row < 0 test ends the search there.
  for (int32_t r = 0; r < NUM_ROSTER_ROWS && row < 0; r++)
    if (SkaterRoster[r].mFlags & ROSTER_CUSTOM) row = r;
  ASSERT_GE(row, 0);
  VideoHeader h = GoodHeader();
  h.mSkater[0] = uint8_t(row);
  h.mHasCustom[0] = 1;
  // The name field is filled to its last byte, so no terminating zero exists inside it and the
  // header is refused. A zero in the last byte alone makes it acceptable.
  std::memset(h.mCustom[0], 'a', VIDEO_CUSTOM_NAME_SIZE);
  Put(0, h);
  EXPECT_EQ(Main_ReadDemo(), -1);
  h.mCustom[0][VIDEO_CUSTOM_NAME_SIZE - 1] = 0;
  Put(0, h);
  EXPECT_EQ(Main_ReadDemo(), 0);
}

TEST_F(DemoTest, ATwoSkaterDemoChecksTheSecondBlockToo) {
  VideoHeader h = GoodHeader();
  h.mNumSkaters = 2;
  h.mSkater[1] = 1;
  Put(0, h);
  // The second block has its own, shorter frame count. A highlight ending on frame 60 would fit
  // the first block's 100 frames but not these 60, so the refusal below proves that the check uses
  // the block's own count.
  VideoHeader second = GoodHeader();
  second.mNumFrames = 60;
  second.mHighlights[0] = VideoHighlight{10, 59, 7};
  Put(1, second);
  ASSERT_EQ(Main_ReadDemo(), 0);
  EXPECT_EQ(GVInfo[1].mFramesRecorded, 60u);
  EXPECT_EQ(GVInfo[1].mHighlights[0].mEnd, 59);
  EXPECT_EQ(ReplaySkaterCount, -2);
  second.mHighlights[0] = VideoHighlight{10, 60, 7};
  // Both headers are written again because a successful read leaves the skater count negated in
  // the header, and a negative count is refused.
  Put(0, h);
  Put(1, second);
  EXPECT_EQ(Main_ReadDemo(), -1);
}

TEST_F(DemoTest, ASavedReplayThatCannotBeLoadedEndsWithCode9) {
  ShellReplayLoaded = 1;
  // Besides a file that does not exist, names that lead out of the save folder or into a subfolder
  // must fail in the same way.
  for (const char* name : {"NOSUCH.SAV", "..\\RUN.SAV", "sub\\RUN.SAV", ""}) {
    std::snprintf(LastLoadedFileName, sizeof LastLoadedFileName, "%s", name);
    // Cleared on every turn, so that the code seen afterwards was set by this name's load and not
    // by the one before.
    EndCode = ENDCODE_NONE;
    EXPECT_EQ(Main_LoadDemo(), -1) << name;
    EXPECT_EQ(EndCode, ENDCODE_LOADFAILED) << name;
  }
  // TearDown does not touch these globals, so the test resets them itself.
  ShellReplayLoaded = 0;
  LastLoadedFileName[0] = 0;
  EndCode = ENDCODE_NONE;
}

// With neither the demo mode nor a saved replay asked for, the load succeeds without doing
// anything, and the demo letter does not move on.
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
  // The letter is noted before each load. Eleven turns show the wrap: the tenth load uses J and
  // the eleventh starts again at A.
  for (int i = 0; i < 11; i++) {
    letters += DemoName[4];
    EndCode = ENDCODE_NONE;
    // No demo file can be read here: each load fails.
    EXPECT_EQ(Main_LoadDemo(), -1);
    EXPECT_EQ(EndCode, ENDCODE_LOADFAILED);
  }
  EXPECT_EQ(letters, "ABCDEFGHIJA");
  ShellDemoMode = 0;
  // The letter is global and has moved on to B by now; other tests expect to find A.
  DemoName[4] = 'A';
  EndCode = ENDCODE_NONE;
}

}  // namespace
