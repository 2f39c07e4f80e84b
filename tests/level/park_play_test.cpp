// A park made in the editor is played: the shell's editor entry asks for a
// test play, level loading builds the park in memory through the editor's
// module entry, and the skater stands at the park's start and rides it.
// The picture goes to the folder ZV2_SHOTS names (else the run folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/engine/pad.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/loadscreen.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/debug.h"
#include "pc/pcinput.h"
#include "pc/platform/hostopts.h"
#include "tests/level/park_test_play.h"
#include "tests/support/level_run.h"
#include "tests/support/png_read.h"
#include "tools/content/bits_writer.h"

namespace {

struct Seen {
  int frames = 0;
  int32_t level = -1;
  std::string restart;
  CVector startPos{}, posAt30{};
  int32_t stateAt30 = -1;
  int32_t railLinks[2] = {-1, -1};
  uint8_t customPark = 0;
} g_seen;

void Hook(int32_t) {
  g_seen.frames++;
  CVesk* s = PlayerSkaters[0];
  if (g_seen.frames == 1) {
    g_seen.level = LevelIndex;
    g_seen.customPark = CustomParkActive;
    const char* name = Trig_String(Trig_RestartName(CurrentRestartNode));
    g_seen.restart = name ? name : "";
    if (s) g_seen.startPos = s->mPos;
    g_seen.railLinks[0] = Trig_Link(Trig_GetLinksPointer(2), 0);
    g_seen.railLinks[1] = Trig_Link(Trig_GetLinksPointer(3), 0);
  }
  if (g_seen.frames == 30 && s) {
    g_seen.posAt30 = s->mPos;
    g_seen.stateAt30 = s->mPhysicsState;
  }
}

// The park: the start, a riser, a quarter pipe and two rails end to end.
void Layout() {
  testplay::Put(10, 12, 114, 1);
  testplay::Put(13, 10, 34);
  testplay::Put(15, 12, 5);
  testplay::Put(10, 8, 44);
  testplay::Put(11, 8, 44);
}

TEST(ParkPlay, AnEditedParkLoadsAndTheSkaterRidesIt) {
  constexpr int kFrames = 120;
  levelrun::Program program;
  const std::string dir = std::getenv("ZV2_SHOTS") ? std::getenv("ZV2_SHOTS") : program.root;
  const std::string shot = dir + "/park.png";
  std::remove(shot.c_str());
  Host_Options().screenshot = shot;
  levelrun::Content content = testplay::EditorContent();
  content.bits = true;
  EXPECT_EQ(testplay::Run(program, content, kFrames, Layout, Hook), 0);
  Host_Options().screenshot.clear();
  EXPECT_EQ(g_seen.level, 13);
  EXPECT_EQ(g_seen.customPark, 1);
  EXPECT_GE(g_seen.frames, kFrames - 5);
  EXPECT_EQ(g_seen.restart, "HO_1P");
  // At the start cell's middle: x = (10 - 12) x 340 + 170, z = 0 x 340 - 170.
  EXPECT_NEAR(g_seen.startPos.x >> 12, -510, 2);
  EXPECT_NEAR(g_seen.startPos.z >> 12, -170, 2);
  EXPECT_EQ(g_seen.stateAt30, PHYS_GROUND);
  EXPECT_LT(std::abs(g_seen.posAt30.y - g_seen.startPos.y) >> 12, 120);
  // The rails run on as one string: 2 -> 3 -> 4.
  EXPECT_EQ(g_seen.railLinks[0], 3);
  EXPECT_EQ(g_seen.railLinks[1], 4);
  const RgbaImage img = ReadPngRgba(shot);
  ASSERT_FALSE(img.rgba.empty()) << shot;
  // The park's floor is drawn: the picture's foot is not the sky at its top.
  const uint8_t* sky = img.At(int(img.w) / 2, 5);
  const uint8_t* floor = img.At(int(img.w) - 20, int(img.h) - 10);
  EXPECT_NE(std::memcmp(sky, floor, 3), 0);
}

}  // namespace
