// The whole program on the demo park: the scripted corner comes alive. The
// skater is put in the corner, rolling along +z through its trigger planes
// and into the crate; ZV2_SHOTS=<folder> writes screenshots on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/skater/mech.h"
#include "game/world/baddy.h"
#include "game/world/car.h"
#include "game/world/main.h"
#include "game/world/platform.h"
#include "game/world/scenery.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/keys.h"
#include "pc/platform/png.h"
#include "tests/scripted/scripted_fixture.h"
#include "tests/support/level_run.h"
#include "tools/content/scripted_content.h"
#include "tools/content/trg_writer.h"

namespace {

namespace sd = scripted_demo;

// Results gathered by Hook over a whole run and read by the test once the program has ended. The
// car extremes start at the far ends of the range so that the first sample replaces both; if no
// car is ever found, they stay there and the test's checks on them fail.
struct Seen {
  int32_t carMinX = 1 << 30, carMaxX = -(1 << 30);
  int32_t liftTop = 0, liftLowAfterTop = 0;
  bool liftWasUp = false;
  int32_t backgrounds = 0;
  bool backgroundHidden = false, backgroundShownAgain = false;
  int32_t lights = 0;
  bool glow = false;
  bool crateKnocked = false, crateGone = false, crateSeen = false;
  bool signGone = false, signSeen = false;
  int32_t maxBits = 0;
  int32_t sparksFrame = -1;
  bool pickup = false;
} g_seen;

std::function<void(int32_t)> g_extra;

// Type 0 accepts whatever object type the found T has. The cast is checked at run time because one
// list holds bodies of several classes.
template <class T>
T* First(CBody* list, int16_t type = 0) {
  for (CBody* b = list; b; b = static_cast<CBody*>(b->mNext))
    if (auto* t = dynamic_cast<T*>(b))
      if (type == 0 || t->mObjectType == type) return t;
  return nullptr;
}

// Does nothing until the first skater exists, which is why g_extra may use PlayerSkaters[0]
// without a test of its own. g_extra runs before the sampling, so a position it sets is already in
// place when the lists are read.
void Hook(int32_t frame) {
  CVesk* s = PlayerSkaters[0];
  if (s == nullptr) return;
  if (frame == 0) Settings.mPlayers[0].mAutokick = 1;
  if (g_extra) g_extra(frame);
  if (CCar* car = First<CCar>(BaddyList)) {
    // Positions carry 12 fraction bits; the shift gives whole units, the scale of sd::ROAD.
    g_seen.carMinX = std::min(g_seen.carMinX, car->mPos.x >> 12);
    g_seen.carMaxX = std::max(g_seen.carMaxX, car->mPos.x >> 12);
  }
  for (CBody* b = EnvironmentalObjectList; b; b = static_cast<CBody*>(b->mNext)) {
    auto* p = dynamic_cast<CPlatform*>(b);
    if (p == nullptr) continue;
    const int32_t x = p->mPos.x >> 12, z = p->mPos.z >> 12;
    // The lift moves only in height, so its x and z tell it from the other platforms.
    if (x == sd::LIFT.x && z == sd::LIFT.z) {
      const int32_t y = p->mPos.y >> 12;
      // Up is negative y. Coming down counts only once the top was reached, or the lift's starting
      // position would already pass; two units of slack are allowed at the bottom.
      if (y <= -sd::LIFT_RISE) g_seen.liftWasUp = true;
      if (g_seen.liftWasUp && y >= -2) g_seen.liftLowAfterTop = 1;
    }
  }
  CPlatform* crate = nullptr;
  CPlatform* sign = nullptr;
  for (CBody* b = EnvironmentalObjectList; b; b = static_cast<CBody*>(b->mNext)) {
    auto* p = dynamic_cast<CPlatform*>(b);
    if (p == nullptr) continue;
    // Kickable is tested first, so a kickable platform is never taken for the sign, even with
    // mParams[1] set.
    if (p->mScriptFlags & PLATFORM_KICKABLE) crate = p;
    else if (p->mParams[1] != 0) sign = p;
  }
  // A missing crate counts as gone only if an earlier frame saw it. Without that, the frames
  // before it is created would count too. The sign below follows the same rule.
  if (crate) {
    g_seen.crateSeen = true;
    if (crate->mScriptFlags & PLATFORM_KNOCKED) g_seen.crateKnocked = true;
  } else if (g_seen.crateSeen) {
    g_seen.crateGone = true;
  }
  if (sign) g_seen.signSeen = true;
  else if (g_seen.signSeen) g_seen.signGone = true;
  int32_t n = 0;
  for (CBody* b = BackgroundList; b; b = static_cast<CBody*>(b->mNext)) {
    n++;
    // Shown again needs a hidden background in an earlier step, since backgrounds may be visible
    // from the start.
    if (b->mItemFlags & ITEM_HIDDEN_VIEW0) g_seen.backgroundHidden = true;
    else if (g_seen.backgroundHidden) g_seen.backgroundShownAgain = true;
  }
  g_seen.backgrounds = std::max(g_seen.backgrounds, n);
  int32_t lights = 0;
  for (CBit* b = NonRenderedBitList; b; b = b->mNext)
    if (auto* l = dynamic_cast<CLight*>(b)) {
      lights++;
      if (l->mGlow) g_seen.glow = true;
    }
  g_seen.lights = std::max(g_seen.lights, lights);
  if (LiveBitCount > g_seen.maxBits) g_seen.maxBits = LiveBitCount;
  if (PowerUpList) g_seen.pickup = true;
  if (const char* dir = getenv("ZV2_SHOTS"))
    if (frame % 10 == 0) Png_WriteCapturedFrame(std::string(dir) + "/corner_" + std::to_string(frame) + ".png");
}

class ScriptedDemoRun : public ::testing::Test {
 protected:
  levelrun::Program program;
  void SetUp() override {
    // g_seen is global, so results of an earlier run would otherwise satisfy the checks of this
    // one.
    g_seen = Seen{};
    Main_SetFrameHook(Hook);
  }
  void TearDown() override {
    Main_SetFrameHook(nullptr);
    // The script of one test must not steer the skater of the next.
    g_extra = nullptr;
    Keys_ResetForTest();
  }
};

TEST_F(ScriptedDemoRun, TheCornerComesAlive) {
  // The skater watches the road and the lift from the corner's near side
  // (frames 5 to 119), then the crate and the trigger planes (to 199), and
  // then rolls along +z through the planes into the crate.
  g_extra = [](int32_t frame) {
    CVesk* s = PlayerSkaters[0];
    // All three positions are written together, so no movement is left over between the old place
    // and the new one, and the velocity is cleared so the skater stays put.
    auto hold = [s](int32_t x, int32_t z) {
      s->mPos = s->mOldPos = s->mPrevPos = CVector{x * 4096, 0, z * 4096};
      s->mVel = CVector{};
    };
    // Frames 0 to 4 leave the skater where the level start put it. The push at frame 200 is given
    // once, ten units a frame; from then on the game moves the skater.
    if (frame >= 5 && frame < 120) hold(-2550, 1250);
    else if (frame >= 120 && frame < 200) hold(sd::CRATE.x, 1900);
    else if (frame == 200) s->mVel = CVector{0, 0, 10 * 4096};
  };
  Keys_ResetForTest();
  FrontFrameCount = 0;
  if (const char* dir = getenv("ZV2_SHOTS")) Host_Options().screenshot = std::string(dir) + "/last.png";
  ASSERT_EQ(program.Run(levelrun::Content{false, true, trgw::DemoParkTrg()}, 400), 0);
  // The taxi drove its loop.
  EXPECT_LE(g_seen.carMinX, sd::ROAD[0].x + 10);
  // Ten units of slack at both ends, because the car is sampled once a frame and can turn between
  // samples.
  EXPECT_GE(g_seen.carMaxX, sd::ROAD[2].x - 10);
  // The lift went up and came down again.
  EXPECT_TRUE(g_seen.liftWasUp);
  EXPECT_TRUE(g_seen.liftLowAfterTop);
  // The largest number alive in one frame, so a second background at any sampled moment would fail
  // this.
  EXPECT_EQ(g_seen.backgrounds, 1);
  EXPECT_GE(g_seen.lights, 2);
  EXPECT_TRUE(g_seen.glow);
  EXPECT_TRUE(g_seen.backgroundHidden);
  EXPECT_TRUE(g_seen.signGone);
  EXPECT_TRUE(g_seen.pickup);
  EXPECT_TRUE(g_seen.crateKnocked);
}

}  // namespace
