// A park being edited outlives a normal level: the player leaves the park
// editor for the main menu, plays the demo level and comes back to the
// editor, which shows the park (its cells, grid and name) as it was left.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/LevelEditor.h"
#include "game/engine/pad.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/loadscreen.h"
#include "game/world/main.h"
#include "pc/pcinput.h"
#include "tests/level/park_test_play.h"
#include "tests/support/level_run.h"

namespace {

struct ParkSeen {
  bool taken = false;
  std::vector<ParkCell> cells;
  ParkGap gap{};
  std::string name;
  int32_t size = -1, theme = -1;
};

struct Seen {
  int32_t menuVisits = 0;
  int32_t editorVisit = 0;  // the main-menu visit the editor was entered from
  int32_t editorReads = 0;
  int32_t levelFrames = 0;
  int32_t level = -1;
  uint32_t mapStateInLevel = 99;
  ParkSeen left, found;
} g_seen;

ParkSeen Take() {
  ParkSeen s;
  s.taken = true;
  for (int32_t r = 0; r < GridHeight; r++)
    for (int32_t c = 0; c < GridWidth; c++) s.cells.push_back(ParkMap.mGridTab[r][c]);
  s.gap = ParkMap.mGaps[0];
  s.name = ParkName;
  s.size = GridSizeIndex;
  s.theme = GenerateThemeNumber;
  return s;
}

// In the editor entered first a Cross places the cursor's piece, the park
// is taken down a few reads later and the quit combo's request leaves; in
// the editor entered again the park is taken at the first read, before any
// input.
uint32_t Words(uint32_t words) {
  if (TheLevelEditor == nullptr || testplay::Now().waitFrame < 3) return words;
  if (g_seen.editorVisit != g_seen.menuVisits) {
    g_seen.editorVisit = g_seen.menuVisits;
    g_seen.editorReads = 0;
  }
  const int32_t k = ++g_seen.editorReads;
  if (g_seen.editorVisit == 1) {
    if (k == 3) return words | uint32_t(PADW_CROSS);
    if (k == 10) {
      g_seen.left = Take();
      FrontEnd2_SetQuit();
    }
  } else if (k == 1) {
    g_seen.found = Take();
    FrontEnd2_SetQuit();
  }
  return words;
}

// A few frames into the level the player leaves it.
void Hook(int32_t) {
  if (g_seen.levelFrames++ == 0) {
    g_seen.level = LevelIndex;
    g_seen.mapStateInLevel = ParkMap.mState;
  }
  if (g_seen.levelFrames == 20) EndCode = ENDCODE_QUIT;
}

// First visit: a park with a name (as a loaded one has), to the editor;
// second: the level select; third: the editor again; fourth: quit.
int32_t MainMenu(void*, int32_t* result) {
  switch (++g_seen.menuVisits) {
    case 1:
      testplay::EmptyPark();
      testplay::Put(10, 12, 114, 1);
      testplay::Put(10, 8, 44);
      testplay::Put(11, 8, 44, 2);
      {
        // A rail gap from one rail to the other.
        ParkGap& g = ParkMap.mGaps[0];
        g.mColumn[0] = 10, g.mColumn[1] = 11;
        g.mRow[0] = g.mRow[1] = 8;
        g.mSide[0] = 1, g.mSide[1] = 3;
        g.mKind = 29;
        g.mPointValueIndex = 3;
        std::snprintf(g.mName, sizeof g.mName, "Rail Hop");
      }
      Editor_SetParkName("Rail Yard", 0);
      return *result = 34;
    case 2: return *result = 38;
    case 3: return *result = 34;
    default: return *result = 255;
  }
}

// The level select's choice: the demo level, a normal one.
int32_t LevelSelect(void*, int32_t* result) { return *result = 0; }

TEST(ParkKeep, AParkLeftInTheEditorIsThereAfterANormalLevel) {
  levelrun::Program program;
  ShellModules modules = FrontEnd2_RealModules();
  modules.mainMenu = MainMenu;
  modules.levelSelect = LevelSelect;
  EXPECT_EQ(testplay::RunShell(program, modules, testplay::EditorContent(), 2000, Hook, Words), 0);
  EXPECT_EQ(g_seen.menuVisits, 4);
  EXPECT_EQ(g_seen.level, 0);
  EXPECT_EQ(g_seen.mapStateInLevel, 0u);  // the map itself goes for the level
  EXPECT_GE(g_seen.levelFrames, 20);
  ASSERT_TRUE(g_seen.left.taken);
  ASSERT_TRUE(g_seen.found.taken);
  // The park as laid out, independently of what the editor made of it.
  ASSERT_EQ(g_seen.found.cells.size(), 24u * 24u);
  const ParkCell& rail = g_seen.found.cells[8 * 24 + 11];
  // The piece placed in the editor, at the cursor's first cell, the centre.
  EXPECT_NE(g_seen.found.cells[12 * 24 + 12].mId[0], PARK_EMPTY_ID);
  EXPECT_EQ(g_seen.found.cells[8 * 24 + 10].mId[0], 44);
  EXPECT_EQ(rail.mId[0], 44);
  EXPECT_EQ(rail.mRotation[0], 2);
  EXPECT_EQ(g_seen.found.name, "Rail Yard");
  const ParkGap& gap = g_seen.found.gap;
  EXPECT_EQ(gap.mKind, 29);
  EXPECT_STREQ(gap.mName, "Rail Hop");
  EXPECT_EQ(gap.mPointValueIndex, 3u);
  EXPECT_EQ(gap.mColumn[0], 10);
  EXPECT_EQ(gap.mColumn[1], 11);
  EXPECT_EQ(gap.mRow[1], 8);
  EXPECT_EQ(gap.mSide[0], 1);
  EXPECT_EQ(gap.mSide[1], 3);
  EXPECT_EQ(g_seen.found.size, 1);
  EXPECT_EQ(g_seen.found.theme, 0);
  // And cell for cell the park the editor was left with.
  ASSERT_EQ(g_seen.left.cells.size(), g_seen.found.cells.size());
  for (size_t i = 0; i < g_seen.left.cells.size(); i++) {
    const ParkCell& a = g_seen.left.cells[i];
    const ParkCell& b = g_seen.found.cells[i];
    ASSERT_EQ(a.mSlotCount, b.mSlotCount) << "cell " << i;
    for (int32_t k = 0; k < a.mSlotCount; k++) {
      ASSERT_EQ(a.mId[k], b.mId[k]) << "cell " << i << " slot " << k;
      ASSERT_EQ(a.mRotation[k], b.mRotation[k]) << "cell " << i << " slot " << k;
    }
  }
  EXPECT_EQ(std::memcmp(&g_seen.left.gap, &g_seen.found.gap, offsetof(ParkGap, mName)), 0);
  EXPECT_STREQ(g_seen.left.gap.mName, g_seen.found.gap.mName);
  EXPECT_EQ(g_seen.left.name, g_seen.found.name);
}

}  // namespace
