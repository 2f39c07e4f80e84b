// The demo park's goal items (the level's wrenches) after a retry: the
// restart in place clears the park's model region and spools it again after
// the level parse has made the pickups; they still wear the wrench and draw,
// and a pickup that is hidden cannot be collected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/m3d.h"
#include "game/engine/item.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/world/main.h"
#include "game/world/powerup.h"
#include "pc/pcinput.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tests/support/png_read.h"
#include "tools/content/trg_writer.h"

namespace {

constexpr uint32_t kWrench = 0xEB83EBDFu;

struct Seen {
  int items = 0, wearing = 0, hidden = 0;
};

struct Script {
  int passes = 0;
  std::vector<Seen> seen;  // per pass, a few frames in
  std::string shot;
} g_script;

void Look(Seen& s) {
  for (CBody* list : {PowerUpList, SuspendedList})
    for (CBody* b = list; b != nullptr; b = static_cast<CBody*>(b->mNext)) {
      auto* p = dynamic_cast<CPowerUp*>(b);
      if (p == nullptr || p->mType != POWERUP_ITEM) continue;
      s.items++;
      if (p->mRegion < MAXPSXS && Spool_GetItemModelFast(p) == kWrench) s.wearing++;
      if (p->mItemFlags & ITEM_HIDDEN_VIEW0) s.hidden++;
    }
}

void Hook(int32_t frame) {
  Script& s = g_script;
  if (frame == 0) s.passes++;
  if (frame == 3 && s.passes == 1) EndCode = ENDCODE_TWEAKJUMP;
  if ((s.passes == 1 && frame == 2) || (s.passes == 2 && frame == 6)) {
    s.seen.emplace_back();
    Look(s.seen.back());
  }
}

TEST(PickupRetry, TheWrenchesKeepTheirModelAfterARetry) {
  g_script = Script{};
  // Nothing left over from an earlier run: a paused game runs no pickup's
  // frame step, and a held Start pauses.
  Input_InjectPadButton(0);
  GamePaused = 0;
  // An earlier run's camera lies in that run's freed game heap; the level
  // load's first positional sound (the taxi's engine) would read it.
  M3dRenderState.camera = nullptr;
  levelrun::Program program;
  program.launch.mode = GAMEMODE_CAREER;
  Main_SetFrameHook(Hook);
  const int rc = program.Run(levelrun::Content{false, true, trgw::DemoParkTrg(), true}, 12);
  Main_SetFrameHook(nullptr);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(g_script.passes, 2);
  ASSERT_EQ(g_script.seen.size(), 2u);
  for (const Seen& s : g_script.seen) {
    EXPECT_EQ(s.items, 5);
    EXPECT_EQ(s.wearing, 5);
    EXPECT_EQ(s.hidden, 0);
  }
}

}  // namespace
