/*
 * Checks the custom skater row count, the quit request, the heaps built at start-up and the park
 * name against fixed expected values. Tests that look for debug text create a Capture, which
 * collects the sink's lines in a vector while it lives; the others read the game's globals
 * straight back. Those globals outlast a test, so the quit test leaves its pause flags at zero and
 * the heap test ends with the block freed.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/LevelGen.h"
#include "game/engine/mem.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/platform/gamemem.h"

namespace {

// CaptureSink receives nothing but the text, so it finds the live Capture through this pointer;
// while it is null the text is dropped.
std::vector<std::string>* g_lines = nullptr;
void CaptureSink(const char* text) {
  if (g_lines) g_lines->push_back(text);
}

// One at a time: the destructor clears the sink instead of restoring an earlier one, so a nested
// Capture would silence the outer one.
struct Capture {
  std::vector<std::string> lines;
  Capture() {
    g_lines = &lines;
    Debug_SetSink(CaptureSink);
  }
  ~Capture() {
    Debug_SetSink(nullptr);
    g_lines = nullptr;
  }
  bool Has(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST(SkaterManager, CustomIndexCountsCustomRowsBefore) {
  SkaterRosterRow rows[6] = {};
  rows[1].mFlags = ROSTER_CUSTOM;
  rows[2].mFlags = ROSTER_ALT_VOICE;
  rows[3].mFlags = ROSTER_CUSTOM | ROSTER_OWN_LOGOS;
  rows[4].mFlags = 0x0003;
  struct Case {
    int32_t row;
    int32_t index;
    bool reported;
  } cases[] = {{1, 0, false}, {3, 1, false}, {4, 2, false}, {0, 0, true}, {2, 1, true}, {5, 3, true}};
  for (const Case& c : cases) {
    Capture cap;
    EXPECT_EQ(SkaterManager_CountCustomRows(rows, 6, c.row), c.index) << c.row;
    EXPECT_EQ(cap.Has("Not a custom skater " + std::to_string(c.row)), c.reported) << c.row;
  }
}

TEST(SkaterManager, CustomIndexOutOfTableIsReportedAndBounded) {
  SkaterRosterRow rows[3] = {};
  rows[0].mFlags = ROSTER_CUSTOM;
  rows[2].mFlags = ROSTER_CUSTOM;
  Capture cap;
  // Row 99 counts the whole table, rows 0 and 2; row -4 stops before the first row and counts
  // none.
  EXPECT_EQ(SkaterManager_CountCustomRows(rows, 3, 99), 2);
  EXPECT_EQ(SkaterManager_CountCustomRows(rows, 3, -4), 0);
  EXPECT_TRUE(cap.Has("Not a custom skater 99"));
  EXPECT_TRUE(cap.Has("Not a custom skater -4"));
}

TEST(Main, RequestQuit) {
  Main_PauseRequest = 0;
  GamePaused = 0;
  EXPECT_EQ(Main_RequestQuit(), 1u);
  EXPECT_EQ(Main_PauseRequest, 1);
  Main_PauseRequest = 0;
  // A nonzero GamePaused is returned as it is and no new pause request is raised.
  GamePaused = 5;
  EXPECT_EQ(Main_RequestQuit(), 5u);
  EXPECT_EQ(Main_PauseRequest, 0);
  GamePaused = 0;
}

TEST(Main, StartupBuildsTheHeapsOverTheBlock) {
  Init_Startup();
  ASSERT_NE(GameHeapBlock, nullptr);
  uint32_t start = GameMem_Offset(GameHeapBlock);
  // Heap 0 takes the first 16 bytes and heap 1 the rest, so the two meet at start + 16 without a
  // gap.
  EXPECT_EQ(HEAPBOT[0], start);
  EXPECT_EQ(HEAPTOP[0], start + 16);
  EXPECT_EQ(HEAPBOT[1], start + 16);
  EXPECT_EQ(HEAPTOP[1], start + GAME_HEAP_SIZE);
  EXPECT_EQ(ClassLiveBytes, 0u);
  void* p = Mem_Alloc(100, 1, 1);
  EXPECT_TRUE(p >= GameHeapBlock && p < GameHeapBlock + GAME_HEAP_SIZE);
  Mem_Free(p);
  uint8_t* first = GameHeapBlock;
  Main_FreeHeapBlock();
  EXPECT_EQ(GameHeapBlock, nullptr);
  Init_Startup();  // a second start-up takes the same block again
  EXPECT_EQ(GameHeapBlock, first);
  Main_FreeHeapBlock();
}

TEST(Editor, SetParkName) {
  // 3 is a marker: a second argument of 0 leaves it alone, 1 clears it to 0.
  ParkNameState = 3;
  Editor_SetParkName("MyPark", 0);
  EXPECT_STREQ(ParkName, "MyPark");
  EXPECT_EQ(ParkNameIsDefault, 0);
  EXPECT_EQ(ParkNameState, 3);
  Editor_SetParkName("A name far too long for the park name buffer to hold", 1);
  // A long name is cut to leave one byte for the terminator.
  EXPECT_EQ(std::strlen(ParkName), size_t(PARK_NAME_SIZE - 1));
  EXPECT_EQ(ParkNameState, 0);
  Editor_SetParkName(nullptr, 0);
  EXPECT_EQ(ParkNameIsDefault, 1);
}

}  // namespace
