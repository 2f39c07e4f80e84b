// The whole program on the demo park as a GRAFFITI game, through the stand-in
// front end's launch: the park's trick objects find their scenery, and a
// landed combo's hit tags the kicker, which then pulses in the player's
// colour (blue for player 0).
#include <gtest/gtest.h>

#include <vector>

#include "game/engine/item.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "pc/pcinput.h"
#include "pc/platform/keys.h"
#include "game/world/main.h"
#include "game/world/trickob.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

struct Seen {
  int trickObs = 0;
  bool found = true;
  std::vector<uint32_t> colours;  // the kicker's colour word each frame after the hit
  bool tinted = false;
  int32_t menuFrames = 0;
};
Seen g_seen;

void Hook(int32_t frame) {
  if (GState == GSTATE_TIMESELECT) {
    // The game opens on the time menu; its preselected two minutes.
    Keys_SetDown(VK_RETURN, (frame & 3) == 0);
    g_seen.menuFrames++;
    return;
  }
  Keys_SetDown(VK_RETURN, false);
  frame -= g_seen.menuFrames;
  CItem* kicker = Spool_FindItemByChecksum(trgw::PARK_KICKER_CHECKSUM);
  if (frame == 2) {
    int n = 0;
    for (CTrickOb* t = TrickObList; t != nullptr; t = t->mNext) n++;
    g_seen.trickObs = n;
    for (uint32_t c : {trgw::PARK_KICKER_CHECKSUM, trgw::PARK_QP1_CHECKSUM, trgw::PARK_LEDGE_CHECKSUM,
                       trgw::PARK_WALL_CHECKSUM})
      g_seen.found = g_seen.found && Spool_FindItemByChecksum(c) != nullptr;
    // A combo of 1500 landed by player 0 on the kicker.
    if (kicker != nullptr && PlayerSkaters[0] != nullptr) TrickOb_Hit(kicker, PlayerSkaters[0], 1500);
  } else if (frame > 2 && kicker != nullptr) {
    g_seen.colours.push_back(kicker->mColour);
    g_seen.tinted = (kicker->mItemFlags & ITEM_TINTED) != 0;
  }
}

TEST(GraffitiRun, ALandedComboTagsTheKickerWhichPulsesInThePlayersColour) {
  levelrun::Program program;
  program.launch.mode = GAMEMODE_GRAFFITI;
  g_seen = Seen{};
  Keys_ResetForTest();
  Main_SetFrameHook(Hook);
  FrontFrameCount = 0;
  EXPECT_EQ(program.Run(levelrun::Content{false, true, trgw::DemoParkTrg()}, 60), 0);
  Main_SetFrameHook(nullptr);
  Keys_ResetForTest();
  EXPECT_GT(g_seen.menuFrames, 10);
  // The kicker, the first quarter pipe, the ledge and the wallride wall.
  EXPECT_EQ(g_seen.trickObs, 4);
  EXPECT_TRUE(g_seen.found);
  ASSERT_GT(g_seen.colours.size(), 20u);
  EXPECT_TRUE(g_seen.tinted);
  // Player 0 is blue: the blue byte pulses between 64 and 64 + 49 (a score
  // of 1500 against the 2000 of a full pulse makes 48 steps of its triangle).
  uint32_t lo = 255, hi = 0;
  for (uint32_t c : g_seen.colours) {
    const uint32_t v = c >> 16 & 0xFF;
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
    EXPECT_EQ(c & 0xFFFF, 0x2020u);  // red and green keep the tint's start
  }
  EXPECT_GE(lo, 64u);
  EXPECT_LE(hi, 64u + 49u);
  EXPECT_GT(hi, lo + 10);
}

}  // namespace
