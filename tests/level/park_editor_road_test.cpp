// The shell's park editor path with the real editor screen: the main menu
// sends the player to the editor, its loading screen waits for Enter, the
// editor's menu (Start, down to "Test Play", Enter) asks for a test play, and
// the shell plays the park as level 13 from the player's start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/LevelEditor.h"
#include "game/engine/pad.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/loadscreen.h"
#include "game/skater/mech.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/pcinput.h"
#include "pc/platform/hostopts.h"
#include "tests/level/park_test_play.h"
#include "tests/support/level_run.h"
#include "tools/content/bits_writer.h"

namespace {

struct Seen {
  int levelFrames = 0;
  int editorReads = 0;
  int32_t level = -1;
  uint8_t testPlay = 0;
  std::string restart;
  int32_t railLink = -1;
  int parkFull = -1;
} g_seen;

// In the editor, Start, Down and Enter a few reads apart open the menu and
// choose "Test Play".
uint32_t Words(uint32_t words) {
  if (TheLevelEditor == nullptr || testplay::Now().waitFrame < 3) return words;
  const int k = ++g_seen.editorReads;
  if (k == 1) g_seen.parkFull = TheLevelEditor->mParkFull;
  if (k == 3) return words | uint32_t(PADW_START);
  if (k == 5) return words | uint32_t(PADW_DOWN);
  if (k == 7) return words | uint32_t(PADW_CROSS);
  return words;
}

void Hook(int32_t) {
  if (g_seen.levelFrames++ == 0) {
    g_seen.level = LevelIndex;
    g_seen.testPlay = TestPlayActive;
    const char* name = Trig_String(Trig_RestartName(CurrentRestartNode));
    g_seen.restart = name ? name : "";
    g_seen.railLink = Trig_Link(Trig_GetLinksPointer(2), 0);
  }
}

int32_t MainMenuVisits = 0;
// The first visit lays out a small park and goes to the editor.
int32_t MainMenu(void*, int32_t* result) {
  if (MainMenuVisits++ > 0) return *result = 255;
  testplay::EmptyPark();
  testplay::Put(10, 12, 114, 1);
  testplay::Put(10, 8, 44);
  testplay::Put(11, 8, 44);
  return *result = 34;
}

TEST(ParkEditorRoad, TheEditorsTestPlayPlaysThePark) {
  levelrun::Program program;
  ShellModules modules = FrontEnd2_RealModules();
  modules.mainMenu = MainMenu;
  levelrun::Content content = testplay::EditorContent();
  content.bits = true;
  EXPECT_EQ(testplay::RunShell(program, modules, content, 90, Hook, Words), 0);
  EXPECT_GE(g_seen.editorReads, 7);
  EXPECT_EQ(g_seen.parkFull, 0);  // the program's heaps leave the park room
  EXPECT_EQ(g_seen.level, 13);
  EXPECT_EQ(g_seen.testPlay, 1);
  EXPECT_GT(g_seen.levelFrames, 30);
  EXPECT_EQ(g_seen.restart, "HO_1P");
  EXPECT_EQ(g_seen.railLink, 3);
}

}  // namespace
