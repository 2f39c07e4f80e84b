// Platforms: waits in 30 Hz steps, moves to targets, scaling, breaking, and
// kickable props knocked, tumbling on a floor and settling.
#include "tests/collision/colfixture.h"
#include "tests/scripted/scripted_fixture.h"

using namespace scripted;
using sasm::Script;

namespace {

// Each test builds a small level around one platform script and steps it by hand; a plain Frame()
// is two ticks, one 30 Hz step.
class PlatformTest : public ScriptedTest {
 protected:
  // Loads a level whose only node is a platform object (type 402) with this script, created at
  // level start. Returns null if none was made.
  CPlatform* One(const Script& s, const trgw::Vec& pos = {}) {
    trgw::File f;
    f.Add(Object(402, s, pos));
    Load(f);
    return FirstOf<CPlatform>(EnvironmentalObjectList);
  }
  // Sets the velocity to one unit a frame along x, then waits.
  static Script WaitScript(uint16_t type, uint16_t frames) {
    // Variable 0 turns 1 only when the first wait is over, which lets a test see the script
    // resume. The long last wait keeps the script from running on to its end.
    return Script().SetParam(2, type).Cmd(0x2134, {1, 0, 0}).Wait(frames).SetVar(0, 1).Wait(1000);
  }
};

// A wait of 30 takes 33 frames until the script resumes: one that starts it, 29 that move, one
// that ends the count, one ordinary step and one in which the script runs again.
TEST_F(PlatformTest, WaitCatchesUpInThirtyHertzSteps) {
  CPlatform* p = One(WaitScript(0, 30));
  ASSERT_NE(p, nullptr);
  Frame();  // runs the wait
  EXPECT_EQ(p->mPos.x, 0);
  for (int i = 1; i <= 29; i++) {
    Frame();
    EXPECT_EQ(p->mPos.x, i * 4096) << "catch-up " << i;
  }
  Frame();  // the 30th step ends the count without moving
  EXPECT_EQ(p->mPos.x, 29 * 4096);
  EXPECT_NE(p->mWaitTimer, 0u);
  Frame();  // the 31st frame ends the wait with one ordinary step
  EXPECT_EQ(p->mWaitTimer, 0u);
  EXPECT_EQ(p->mPos.x, 30 * 4096);
  EXPECT_EQ(p->GetVar(0), 0);
  Frame();  // the script runs again
  EXPECT_EQ(p->GetVar(0), 1);
}

TEST_F(PlatformTest, AStallIsCaughtUpInOneFrame) {
  CPlatform* p = One(WaitScript(0, 30));
  Frame();
  Frame();
  EXPECT_EQ(p->mPos.x, 1 * 4096);
  // Ten ticks are five steps of two, all taken in this one frame: 1 + 5 = 6 units.
  Frame(10);
  EXPECT_EQ(p->mPos.x, 6 * 4096);
}

TEST_F(PlatformTest, WaitsOfTheOtherPhysicsTypesEnd) {
  for (uint16_t type : {1, 2}) {
    CPlatform* p = One(WaitScript(type, 5));
    int frames = 0;
    // The limit of 20 keeps a wait that never ends from hanging the test; the check on variable 0
    // then fails.
    while (p->GetVar(0) == 0 && frames < 20) {
      Frame();
      frames++;
    }
    EXPECT_EQ(p->GetVar(0), 1) << "type " << type;
    // The same count as for type 0: the wait of 5 plus 3 frames, 8 in all.
    EXPECT_EQ(frames, 8) << "type " << type;
    // Each type needs a fresh level. The last SetUp leaves one for the fixture's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(PlatformTest, MovesToATargetAndSnapsOntoIt) {
  // The target is relative: 50 + 100 = 150. At about 32 units a frame the platform passes 82, 114
  // and 146, and the fourth frame covers the remaining 4 by snapping.
  CPlatform* p = One(Script().Target(sasm::TARGET_REL, 100, 0, 0).W(sasm::PLATFORM_HALT), {50, 0, 0});
  for (int i = 1; i <= 3; i++) {
    Frame();
    EXPECT_TRUE(p->mScriptFlags & PLATFORM_MOVING);
    // The tolerance grows by one unit a frame, since rounding adds up with each step; the final
    // position must be exact.
    EXPECT_NEAR(p->mPos.x, (50 + 32 * i) * 4096, 4096 * i) << i;
  }
  Frame();
  EXPECT_EQ(p->mPos.x, 150 * 4096);
  EXPECT_FALSE(p->mScriptFlags & PLATFORM_MOVING);
  EXPECT_EQ(p->mVelocity.x, 0);
}

TEST_F(PlatformTest, ABreakablePlatformFlashesTwiceAndBreaksOnTheThirdHit) {
  CPlatform* p = One(Script().SetParam(1, 1).Cmd(sasm::SET_HEALTH, {60}).W(sasm::PLATFORM_HALT));
  Frame();
  for (int hit = 1; hit <= 3; hit++) {
    // Cleared before each hit, so a nonzero value afterwards comes from this hit and not from the
    // one before.
    p->mFadeFrames = 0;
    // Health 60 less 25 leaves 35, then 10; the third hit uses up the rest and kills the platform
    // instead of flashing it.
    EXPECT_EQ(p->Hit(25, &ZeroVector, nullptr), 1);
    EXPECT_EQ(p->mScriptByte, hit);
    EXPECT_EQ(Ob_IsKilled(p) != 0, hit == 3) << hit;
    EXPECT_EQ(p->mFadeFrames != 0, hit < 3) << hit;
  }
}

TEST_F(PlatformTest, UniformScaleChangeStepsAtOnceAndThenEachFrame) {
  CPlatform* p = One(Script().Cmd(sasm::SCALE_ALL, {50, 10}).W(sasm::PLATFORM_HALT));
  Frame();
  // 4300 is 4096 plus one step of 204, taken in the frame that runs the command. Ten more frames
  // add 204 each, up to 6340, and the one after adds nothing.
  for (int a = 0; a < 3; a++) EXPECT_EQ(p->mScale[a], 4300);
  EXPECT_TRUE(p->mItemFlags & ITEM_SCALED);
  for (int i = 1; i <= 10; i++) Frame();
  for (int a = 0; a < 3; a++) EXPECT_EQ(p->mScale[a], 4300 + 10 * 204);
  Frame();
  EXPECT_EQ(p->mScale[0], 4300 + 10 * 204);
}

TEST_F(PlatformTest, KnockTypeOneBySpeed) {
  struct Case {
    int32_t speed;  // whole units a frame along x
    int32_t launch;
    bool quarterTurns;
  } cases[] = {{10, -131072, true}, {30, -131072, false}, {50, -262144, false}};
  // Launches are negative because up is negative y: -131072 is 32 units a frame and -262144 is 64.
  for (const Case& c : cases) {
    CPlatform* p = One(Script().Cmd(sasm::KNOCK_TYPE, {1}).W(sasm::PLATFORM_HALT));
    Frame();
    p->mAngles = CSVector{100, 300, 900};
    Platform_Bounce(p, nullptr, U(c.speed, 0, 0));
    EXPECT_TRUE(p->mScriptFlags & PLATFORM_KNOCKED);
    EXPECT_EQ(p->mVelocity.y, c.launch) << c.speed;
    EXPECT_EQ(p->mVelocity.x, c.speed * 4096);
    if (c.quarterTurns) {
      // A full turn is 4096, so a quarter is 1024: 100 goes to 0 and 900 to 1024, the nearest
      // quarters. The heading may end up to an eighth of a turn from 300.
      EXPECT_EQ(p->mTargetAngles[0], 0);
      EXPECT_EQ(p->mTargetAngles[2], 1024);
      EXPECT_LE(std::abs(p->mTargetAngles[1] - 300), 512);
    }
    EXPECT_EQ(CountPlayed(104), 1);
    TearDown();
    SetUp();
  }
}

// Adds a flat floor at y 0, 8000 units on a side, for knocked props to land on.
class TumbleTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    coltest::ModelSpec floor;
    floor.Floor(-4000, -4000, 4000, 4000, 0);
    env_.Load({floor}, {{0, CVector{0, 0, 0}}}, {{0}}, -4000, -4000, 4000, 4000, 1, 1);
  }
  void TearDown() override {
    // The platforms are deleted first, while the collision world they stand in still exists.
    PlatformTest::TearDown();
    coltest::ResetCollisionWorld();
  }
  coltest::Environment env_;
};

TEST_F(TumbleTest, AKnockedPropBouncesSoundsFiveTimesSettlesAndGoes) {
  CPlatform* p = One(Script().Cmd(sasm::KNOCK_TYPE, {1}).W(sasm::PLATFORM_HALT), {0, -20, 0});
  Frame();
  for (uint16_t& e : p->mExtent) e = 20;
  Platform_Bounce(p, nullptr, U(50, 0, 0));
  // Drops the sounds of the knock itself, so only those of the bounces are counted below.
  Played().clear();
  int frames = 0;
  while (p->mSettleTimer == 0 && frames < 2000) {
    Frame();
    frames++;
    // Positive y would be below the floor.
    EXPECT_LE(p->mPos.y, 0);
  }
  // Asserted because the loop can also end at its frame limit. The timer is read in the frame that
  // sets it to 10: nine frames later the prop is still there, unmoved, and the tenth kills it.
  ASSERT_EQ(p->mSettleTimer, 10);
  EXPECT_EQ(p->mBounceCount, 19);
  EXPECT_EQ(CountPlayed(102) + CountPlayed(103), 5);
  EXPECT_EQ(p->mAngles.x, p->mTargetAngles[0]);
  EXPECT_EQ(p->mAngles.z, p->mTargetAngles[2]);
  const CVector at = p->mPos;
  for (int i = 0; i < 9; i++) Frame();
  EXPECT_FALSE(Ob_IsKilled(p));
  EXPECT_TRUE(Vec_Equal(p->mPos, at));
  Frame();
  EXPECT_TRUE(Ob_IsKilled(p));
}

TEST_F(TumbleTest, ASlowBounceLosesItsVerticalSpeed) {
  CPlatform* p = One(Script().Cmd(sasm::KNOCK_TYPE, {1}).W(sasm::PLATFORM_HALT), {0, -12, 0});
  Frame();
  for (uint16_t& e : p->mExtent) e = 20;
  // Called to put the prop in its knocked state. The upward launch it gives is overwritten next,
  // so the prop meets the floor at low speed in the following frame.
  Platform_Bounce(p, nullptr, U(4, 0, 0));
  // Dropping from just above the floor: the first bounce is a slow one.
  p->mVelocity = CVector{4 * 4096, 0, 0};
  Frame();
  EXPECT_EQ(p->mBounceCount, 1);
  EXPECT_EQ(p->mVelocity.y, 0);
}

}  // namespace

namespace {

// Nodes are numbered in the order added: marker 0 links to prop 1, which links to object 2. Object
// 2 is not created at start, so finding it in BaddyList shows that the prop's pulse arrived.
TEST_F(PlatformTest, AKillOfAKickablePropKnocksItAndPulsesItsLinksOnce) {
  trgw::File f;
  f.Add(trgw::MarkerNode({1}, {0, 0, 0}));
  f.Add(Object(402, Script().Cmd(sasm::KNOCK_TYPE, {2}).W(sasm::PLATFORM_HALT), {}, {2}));
  f.Add(Object(203, Script().Wait(1000), {}, {}, false));
  Load(f);
  CPlatform* p = FirstOf<CPlatform>(EnvironmentalObjectList);
  Frame();
  SendKillFromNode(0, 0);
  EXPECT_FALSE(Ob_IsKilled(p));
  EXPECT_TRUE(p->mScriptFlags & PLATFORM_KNOCKED);
  EXPECT_EQ(p->mVelocity.y, -327680);
  EXPECT_EQ(CountNode(BaddyList, 2), 1);
  // The prop is already knocked, so a second kill must not pulse again and create another object.
  SendKillFromNode(0, 0);
  EXPECT_EQ(CountNode(BaddyList, 2), 1);
}

TEST_F(PlatformTest, AShatterTakesABreakablePlatformsWholeHealth) {
  trgw::File f;
  f.Add(trgw::MarkerNode({1}, {0, 0, 0}));
  f.Add(Object(402, Script().SetParam(1, 1).Cmd(sasm::SET_HEALTH, {60}).W(sasm::PLATFORM_HALT)));
  Load(f);
  CPlatform* p = FirstOf<CPlatform>(EnvironmentalObjectList);
  Frame();
  // The second argument makes this kill a shatter. One is enough here, where hits of 25 would need
  // three to use up the 60.
  SendKillFromNode(0, 1);
  EXPECT_TRUE(Ob_IsKilled(p));
}

}  // namespace
