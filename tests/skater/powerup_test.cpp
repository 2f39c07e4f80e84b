// Pickups: who sees them, their lifetime and blinking, the ground search and
// what collecting them does.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/engine/spool.h"
#include "game/frontend/message.h"
#include "game/skater/roster.h"
#include "game/skater/goals.h"
#include "game/world/bit.h"
#include "game/world/powerup.h"
#include "game/world/rail.h"
#include "game/world/trig.h"
#include "tests/skater/skater_fixture.h"
#include "tools/content/trg_writer.h"

namespace {

using sktest::CountReports;
using sktest::SkaterTest;
using sktest::U;

// Puts pickups through single game frames by hand, without a running level, and checks what they
// show, when they end and what taking them changes. A pickup comes from PowerUp_Create or, where
// its links matter, from an installed trigger node; Step then runs its AI and PowerUp_TryCollect
// offers it to a skater. GameMode, GameFrameCount and the object lists are globals, so SetUp puts
// the first two in a known state and TearDown empties the lists. A killed pickup is merely flagged
// and can still be read until it is deleted.
class PowerUpTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    GameMode = GAMEMODE_CAREER;
    MoneyMask = MoneyMaskRecord{};
    GameFrameCount = 0;
  }
  // The loop ends because deleting a pickup takes it off PowerUpList. Pickups go before the bits,
  // since a live one still points at its glow.
  void TearDown() override {
    while (PowerUpList != nullptr) delete PowerUpList;
    Bit_DeleteTransient();
    Rail_DeleteAll();
    Trig_Free();
    Mess_DeleteAll();
    SkaterTest::TearDown();
  }
  // The counter moves before the AI runs, so the first step after SetUp is frame 1. Blinking, the
  // glow's pulse and the ground search all depend on that number.
  void Step(CPowerUp* p) {
    GameFrameCount++;
    p->AI();
  }
  static bool Hidden(const CPowerUp* p) { return (p->mItemFlags & ITEM_HIDDEN_VIEW0) != 0; }
  static bool Killed(const CPowerUp* p) { return (p->mFlags & BODY_KILLED) != 0; }
};

TEST_F(PowerUpTest, OutsideTheCareerCareerPickupsVanishOnTheirFirstFrame) {
  struct Case {
    int32_t type;
    bool vanishes;
  } cases[] = {{POWERUP_S, true},        {POWERUP_K, true},       {POWERUP_A, true},        {POWERUP_T, true},
               {POWERUP_E, true},        {POWERUP_TAPE, true},    {POWERUP_CASH_250, true}, {POWERUP_CASH_50, true},
               {POWERUP_CASH_100, true}, {POWERUP_ITEM, true},    {POWERUP_TAPE_SHOWN, false}};
  for (int32_t mode : {int32_t(GAMEMODE_SINGLE), int32_t(GAMEMODE_CAREER)}) {
    GameMode = mode;
    for (const Case& c : cases) {
      CPowerUp* p = PowerUp_Create(c.type, U(0, -50, 0), 0, POWERUP_FOREVER, -1);
      ASSERT_NE(p, nullptr);
      Step(p);
      // A letter in single mode gives true && true and must be killed; the same letter in career
      // mode, or the shown tape in either mode, must survive.
      EXPECT_EQ(Killed(p), mode != GAMEMODE_CAREER && c.vanishes) << c.type << " in mode " << mode;
      delete p;
    }
  }
}

TEST_F(PowerUpTest, ALimitedLifetimeBlinksThenEnds) {
  CPowerUp* p = PowerUp_Create(POWERUP_TAPE_SHOWN, U(0, -50, 0), 0, 300, -1);
  CVesk* s = MakeSkater();
  for (int frame = 1; frame <= 300; frame++) {
    Step(p);
    const int left = 300 - frame;
    bool shown = true;
    // Slow blink, two frames on and two off: frame 241 (59 left) has bit 2 clear and is hidden,
    // 242 and 243 are shown. From 30 left it alternates every frame, so 270 is hidden and 271
    // shown. At exactly 60 left it is still steady.
    if (left > 30 && left < 60) shown = (GameFrameCount & 2) != 0;
    else if (left <= 30) shown = (GameFrameCount & 1) != 0;
    // On frame 300 nothing is left and the pickup is killed, so its visibility no longer counts.
    if (left > 0) {
      EXPECT_EQ(!Hidden(p), shown) << left;
      EXPECT_FALSE(Killed(p));
    }
    if (left == 100) {
      PowerUp_TryCollect(p, s);  // only pickups that live forever are taken
      EXPECT_FALSE(Killed(p));
    }
  }
  EXPECT_TRUE(Killed(p));
}

TEST_F(PowerUpTest, TheFifthLetterShowsNoLetterMessage) {
  CVesk* s = MakeSkater();
  const int32_t order[] = {POWERUP_S, POWERUP_K, POWERUP_A, POWERUP_T, POWERUP_E};
  const char* shown[] = {"Mess_Add \"S\"", "Mess_Add \"K\"", "Mess_Add \"A\"", "Mess_Add \"T\"", "Mess_Add \"E\""};
  for (int i = 0; i < 5; i++) {
    CPowerUp* p = PowerUp_Create(order[i], U(0, -50, 0), 0, POWERUP_FOREVER, -1);
    PowerUp_TryCollect(p, s);
    EXPECT_TRUE(Killed(p));
    // All five letters are taken by the same skater, so progress builds up over the loop. Each
    // string names its own letter, which keeps earlier messages out of the count.
    EXPECT_EQ(CountReports(shown[i]), i < 4 ? 1 : 0) << i;
  }
}

TEST_F(PowerUpTest, ABailingSkaterPulsesTheLinksButTakesNothing) {
  CamNoProbeFlag = 0;
  trgw::File f;
  f.Add(trgw::AutoexecNode(trgw::CommandList()));
  // Node 1, the pickup, links to node 2, the first node of a rail that starts disabled by 0x40.
  // The rail's mEnabled therefore shows whether the pulse went out.
  f.Add(trgw::PickupNode(POWERUP_CASH_50, {2}, {0, -50, 0}, 1, 1, POWERUP_FOREVER));
  f.Add(trgw::RailNode({3}, {500, -40, 0}, {0x40}));  // a rail waiting for a pulse
  f.Add(trgw::RailNode({}, {500, -40, 400}, {0}));
  const std::vector<uint8_t> bytes = f.Write();
  // The vector dies with the test body, before TearDown calls Trig_Free, so the nodes are
  // installed from a block of their own.
  auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 0, 1));
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_TRUE(Trig_Install(block, uint32_t(bytes.size()), "test"));
  Career_StartLevel();
  Rail_Init();
  auto* p = static_cast<CPowerUp*>(Trig_CreateObject(1));
  ASSERT_NE(p, nullptr);
  ASSERT_NE(RailList, nullptr);
  EXPECT_EQ(RailList->mEnabled, 0);
  CVesk* s = MakeSkater();
  s->mBailing = 1;
  const int32_t cash = Career_GetSkaterProgress(0)->mCash;
  // The first attempt, while bailing, must enable the rail yet leave pickup and cash alone; the
  // second, once the bail is over, takes the same pickup for 50.
  PowerUp_TryCollect(p, s);
  EXPECT_FALSE(Killed(p));
  EXPECT_EQ(RailList->mEnabled, 1);
  EXPECT_EQ(Career_GetSkaterProgress(0)->mCash, cash);
  s->mBailing = 0;
  PowerUp_TryCollect(p, s);
  EXPECT_TRUE(Killed(p));
  EXPECT_EQ(Career_GetSkaterProgress(0)->mCash, cash + 50);
  EXPECT_EQ(Career_CountMoneyCollected(), 1);
}

TEST_F(PowerUpTest, TheGroundSearchGivesUpAfterFourOddFramesThenFallsForever) {
  CPowerUp* p = PowerUp_Create(POWERUP_TAPE_SHOWN, U(0, -50, 0), POWERUP_FALLS, POWERUP_FOREVER, -1);
  EXPECT_EQ(p->mGroundY, -1);
  for (int frame = 1; frame <= 8; frame++) {
    Step(p);
    EXPECT_EQ(p->mNoGround, frame >= 7 ? 1 : 0) << frame;  // odd frames 1, 3, 5, 7
    // The height holds through frame 8, while the search is running and on the frame after it
    // gives up.
    EXPECT_EQ(p->mPos.y, U(0, -50, 0).y);
  }
  for (int frame = 0; frame < 30; frame++) Step(p);
  // Y grows downward: from -50 the pickup passes 0 and keeps going, as no ground was found to stop
  // it.
  EXPECT_GT(p->mPos.y, 0);
  EXPECT_EQ(p->mFalling, 1);
}

TEST_F(PowerUpTest, AVisiblePickupCarriesAPulsingGlowThatGoesWhenItIsSuspended) {
  // Ring radius: glow radius + pulse x sin(frame x 150) / 4096; at frame 1
  // sin(150 / 4096 of a turn) = 0.2281, so 60 + 2 for letters and 10 + 0 for
  // the shown tape.
  struct Case {
    int32_t type;
    int32_t radius;
    uint32_t oddSpoke, evenSpoke;  // colour bytes 0x00BBGGRR
    int32_t inner;                 // all inner colours, or -1: each spoke's own
  } cases[] = {{POWERUP_S, 62, 0x600000, 0, -1},
               {POWERUP_TAPE_SHOWN, 10, 0x006060, 0x404040, 0x000020},
               {POWERUP_TAPE, 62, 0x006060, 0x404040, 0},
               {POWERUP_CASH_50, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    // The radii in the table hold for frame 1 alone, so the count restarts for each type.
    GameFrameCount = 0;
    CPowerUp* p = PowerUp_Create(c.type, U(0, -50, 0), 0, POWERUP_FOREVER, -1);
    Step(p);
    ASSERT_NE(p->mGlow, nullptr) << c.type;
    const CGlow* g = p->mGlow;
    EXPECT_EQ(GlowList, g);
    EXPECT_EQ(g->mSpokes, 8u);
    EXPECT_EQ(g->mRingCount, 2u);
    EXPECT_EQ(g->mHollow, 1);
    EXPECT_EQ(g->mKeep, 1);
    EXPECT_EQ(g->mPos.y, p->mPos.y);
    for (uint32_t ring = 0; ring < 2; ring++)
      for (uint32_t j = 0; j < 8; j++) {
        // Points are stored ring after ring, eight to a ring: spoke 3 of ring 1 is entry 11.
        EXPECT_EQ(g->mRings[ring * 8 + j].radius, c.radius) << c.type;
        EXPECT_EQ(g->mRings[ring * 8 + j].colour & 0xFFFFFF, (j & 1) ? c.oddSpoke : c.evenSpoke) << c.type;
      }
    for (uint32_t j = 0; j < 8; j++) {
      EXPECT_EQ(g->mInner[j].radius, 0);
      const uint32_t own = (j & 1) ? c.oddSpoke : c.evenSpoke;
      EXPECT_EQ(g->mInner[j].colour & 0xFFFFFF, c.inner < 0 ? own : uint32_t(c.inner)) << c.type;
    }
    EXPECT_EQ(g->mCentreColour & 0xFFFFFF, 0u);
    // Out of the fog: the glow dies with the shadow; back in, a new one.
    p->OnSuspend();
    EXPECT_EQ(p->mGlow, nullptr);
    // The suspended glow is marked dead but not yet freed, so g may be read here; after
    // Bit_PurgeDead it must not be.
    EXPECT_EQ(g->mDead, 1);
    EXPECT_EQ(g->mKeep, 0);
    Bit_PurgeDead();
    EXPECT_EQ(GlowList, nullptr);
    Step(p);
    EXPECT_NE(p->mGlow, nullptr);
    delete p;
    Bit_PurgeDead();
    EXPECT_EQ(GlowList, nullptr) << c.type;
  }
}

TEST_F(PowerUpTest, AGoalItemWithoutItsLevelModelIsHiddenAndNotTaken) {
  // Level 0's goal items wear a model of the level's own file, which no
  // region holds here (as after a restart in place, before the file is
  // spooled again).
  LevelIndex = 0;
  // The case means something only while the level's model file is not loaded; a negative region
  // says it is absent.
  ASSERT_LT(Spool_FindRegion(LevelTable[0].mTrigName), 0);
  CVesk* s = MakeSkater();
  CPowerUp* p = PowerUp_Create(POWERUP_ITEM, U(0, -50, 0), 0, POWERUP_FOREVER, -1);
  ASSERT_NE(p, nullptr);
  Step(p);
  EXPECT_TRUE(Hidden(p));
  PowerUp_TryCollect(p, s);
  EXPECT_FALSE(Killed(p));
  // The missing model must be handled quietly, by hiding the item, without a report.
  EXPECT_EQ(CountReports("Model checksum not found"), 0);
}

}  // namespace
