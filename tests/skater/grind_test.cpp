// Grinds: taking a proposed rail, riding it to its end, bends, balance and
// the trick still running when the skater meets the rail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/sfx.h"
#include "game/skater/cheats.h"
#include "game/skater/goals.h"
#include "game/skater/panel.h"
#include "game/skater/roster.h"
#include "game/world/rail.h"
#include "game/world/trig.h"
#include "tests/skater/trick_fixture.h"
#include "tools/content/trg_writer.h"
#include "tools/content/trickset.h"

namespace {

using sktest::U;

// The rail list and the trigger nodes are global, not owned by a skater. A test that builds rails
// in a loop therefore frees them after each pass, and TearDown frees what the last one left.
class GrindTest : public sktest::TrickTest {
 protected:
  void SetUp() override {
    TrickTest::SetUp();
    LoadPark();
    ASSERT_TRUE(Load(trickset::Demo()));
  }
  // Takes things down in the reverse of their building: Rail_Init ran on installed nodes, so the
  // rails go before the nodes, and the base fixture goes last.
  void TearDown() override {
    Rail_DeleteAll();
    Trig_Free();
    TrickTest::TearDown();
  }
  // Rails 40 units over the floor through the given (x, z) points.
  void Rails(const std::vector<std::pair<int32_t, int32_t>>& points) {
    trgw::File f;
    // The autoexec node takes index 0, so the point at i becomes node i + 1 and links on to node i
    // + 2. Two points give node 1 linking to node 2, and node 2, without links, ends the rail.
    // Tests that name rail 1 rely on this.
    f.Add(trgw::AutoexecNode(trgw::CommandList()));
    for (size_t i = 0; i < points.size(); i++) {
      std::vector<uint16_t> links;
      if (i + 1 < points.size()) links.push_back(uint16_t(i + 2));
      // Up is negative y, so -40 lies 40 units over the floor. Node positions are whole units,
      // while the skater's positions are units times 4096.
      f.Add(trgw::RailNode(links, {points[i].first, -40, points[i].second}, {uint16_t(1), 0, 0, 0}));
    }
    const std::vector<uint8_t> bytes = f.Write();
    // The vector dies with this function, so the installed data needs a block of its own. The
    // tests never free that block directly; they only call Trig_Free.
    auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_TRUE(Trig_Install(block, static_cast<uint32_t>(bytes.size()), "test"));
    // Must follow Trig_Install, since the rails come from the installed nodes.
    Rail_Init();
  }
  // A skater in the air just over the rail's start, moving along +z.
  CVesk* Jumper(int32_t x, int32_t z, int32_t speed) {
    // Position, old position and velocity agree on one frame of movement. Jumper(5, -950, 12) was
    // at y -52, z -962 and is now at y -50, z -950: 2 units down and 12 forward, 10 units above a
    // rail at -40.
    CVesk* s = MakeSkater(x, z);
    s->mPad = &PadRecords[0];
    s->mTimeLimitEnd = 1 << 30;
    s->mPos = U(x, -50, z);
    s->mOldPos = U(x, -52, z - speed);
    s->mVel = CVector{0, 2 * 4096, speed * 4096};
    s->mForward = CVector{0, 0, 4096};
    s->ResetUpright();
    s->SetPhysicsState(PHYS_AIR);
    s->ResetTrickState();
    // Triangle is the grind button. It stays held until a test lets go of it.
    Hold(PAD_TRIANGLE, true);
    return s;
  }
  struct Ride {
    // Frame numbers counted from the start of Run; -1 means it never happened. They keep the first
    // grind only, whereas the end position and offHeight are updated on every rail frame.
    int firstRail = -1, leftRail = -1, landed = -1;
    int32_t railStartZ = 0, railEndZ = 0, railEndX = 0;
    bool offHeight = false;  // on the rail, not 25 units over it
  };
  // Steering against the lean when balance is set.
  Ride Run(CVesk* s, int frames, bool balance = false) {
    Ride r;
    int onRail = 0;
    for (int f = 0; f < frames; f++) {
      // Steering counts once the pad was centred on the rail.
      onRail = s->mPhysicsState == PHYS_RAIL ? onRail + 1 : 0;
      // The state read here is the one the previous frame left. On the first two passes that begin
      // on the rail neither direction is held, which gives the centred pad; steering begins on the
      // third.
      const bool steer = balance && onRail > 2;
      // Looks eight frames ahead instead of at the lean alone. With a balance of 100 and a rate of
      // -20 the sum is 100 - 160 = -60, so right is pressed while the balance is still positive.
      const bool leanLeft = s->mGrindBalance + 8 * s->mGrindBalanceRate < 0;
      Hold(PAD_RIGHT, steer && leanLeft);
      Hold(PAD_LEFT, steer && !leanLeft);
      // The pad is set before the frame so that this frame already sees it; everything below reads
      // the state after it.
      Frame(s);
      if (s->mPhysicsState == PHYS_RAIL) {
        if (r.firstRail < 0) {
          r.firstRail = f;
          r.railStartZ = s->mPos.z;
        }
        r.railEndZ = s->mPos.z;
        r.railEndX = s->mPos.x;
        // The rail is at -40 and the skater rides 25 units over it, hence -65.
        if (s->mPos.y != -65 * 4096) r.offHeight = true;
      } else if (r.firstRail >= 0 && r.leftRail < 0) {
        r.leftRail = f;
      }
      // Ground frames before the grind do not count as a landing, because leftRail must be set
      // first.
      if (r.leftRail >= 0 && r.landed < 0 && s->mPhysicsState == PHYS_GROUND) r.landed = f;
    }
    return r;
  }
};

TEST_F(GrindTest, HoldingGrindOverARailGrindsItToItsEndAndLandsBeyond) {
  Rails({{0, -1000}, {0, 1000}});
  CVesk* s = Jumper(5, -950, 12);
  // The balance gets random pushes, so a fixed seed makes the steering face the same ride in every
  // run.
  Utils_SeedRand(UTILS_LEVEL_SEED);
  Hold(PAD_TRIANGLE, true);
  // The 1950 units to the rail's end take about 115 frames at 17 a frame, which leaves plenty of
  // the 400 for the fall to the floor.
  const Ride r = Run(s, 400, true);
  ASSERT_GE(r.firstRail, 0) << "never locked onto the rail";
  ASSERT_GT(r.leftRail, r.firstRail);
  // Along the rail, 25 units over it, to its end (17 units a frame), then
  // into the air and down onto the floor.
  EXPECT_FALSE(r.offHeight);
  // The last rail frame lies less than one step short of the end: the next 17 units would have
  // passed z = 1000.
  EXPECT_GT(r.railEndZ, (1000 - 17) * 4096);
  EXPECT_LE(r.railEndZ, 1000 * 4096);
  // The skater started 5 units to the side, so x = 0 shows that it was pulled onto the rail's
  // line.
  EXPECT_EQ(r.railEndX, 0);
  EXPECT_GT(r.landed, r.leftRail);
  EXPECT_EQ(s->mRailBailCount, 0);
  EXPECT_EQ(s->mBailing, 0);
}

TEST_F(GrindTest, UnsteeredTheLeanGrowsUntilTheSkaterFalls) {
  Rails({{0, -1000}, {0, 1000}});
  CVesk* s = Jumper(5, -950, 12);
  const Ride r = Run(s, 200);
  ASSERT_GE(r.firstRail, 0);
  ASSERT_GT(r.leftRail, r.firstRail);
  EXPECT_LT(r.railEndZ, 1000 * 4096);
  EXPECT_EQ(s->mRailBailCount, 1);
}

TEST_F(GrindTest, AFortyDegreeBendIsFollowedASixtyDegreeOneEndsTheGrind) {
  // From (0, -1000) to (0, 0), then 40 degrees right to (257, 306), then 60
  // more to (651, 237).
  Rails({{0, -1000}, {0, 0}, {257, 306}, {651, 237}});
  // The last segment runs (394, -69), a heading of about 100 degrees from +z, against 40 degrees
  // for the segment before it. That makes the second turn 60 degrees.
  CVesk* s = Jumper(5, -950, 12);
  const Ride r = Run(s, 200, true);
  ASSERT_GE(r.firstRail, 0);
  ASSERT_GT(r.leftRail, r.firstRail);
  EXPECT_EQ(s->mRailBailCount, 0);
  // Left at the second bend, near (257, 306).
  EXPECT_GT(r.railEndX, 200 * 4096);
  // The third segment starts at x = 257 and runs to larger x, so a skater that had followed it
  // would be beyond this bound.
  EXPECT_LE(r.railEndX, 257 * 4096);
  EXPECT_LE(r.railEndZ, 306 * 4096);
}

TEST_F(GrindTest, ATrickNearItsEndGrindsWithinTheGraceFramesElseBails) {
  // The trick has 20 - 17 = 3 frames left. A grace of 5 covers them and the grind starts; 2 and 0
  // do not, and the skater bails.
  struct Case {
    int32_t grace;
    bool grinds;
  } cases[] = {{5, true}, {0, false}, {2, false}};
  for (const Case& c : cases) {
    Rails({{0, -1000}, {0, 1000}});
    CVesk* s = Jumper(5, -950, 12);
    // A trick whose script has not ended, 3 frames from its animation's end.
    s->mTrickInProgress = 1;
    s->mScriptEnded = 0;
    s->mAnimDir = 1;
    s->mAnimEnd = 20;
    s->mFrame = 17;
    s->mGrindGraceFrames = c.grace;
    s->mGrindBailType = 0;
    // Called directly, without a frame, so the animation is still exactly 3 frames from its end
    // when the grace is compared.
    s->TryGrind();
    EXPECT_EQ(s->mOnRail == 1, c.grinds) << c.grace;
    EXPECT_EQ(s->mPhysicsState == PHYS_RAIL, c.grinds) << c.grace;
    // This fall is counted as a trick bail, not in mRailBailCount, because the skater never got
    // onto the rail.
    EXPECT_EQ(s->mTrickBailCount, c.grinds ? 0 : 1) << c.grace;
    EXPECT_EQ(s->mBailing, c.grinds ? 0 : 1) << c.grace;
    delete s;
    Rail_DeleteAll();
    Trig_Free();
  }
}

TEST_F(GrindTest, TheSameRailAgainAddsFortyFramesAnotherTakesThemAway) {
  struct Case {
    // Times carry 12 fraction bits, so 40 << 12 is forty frames. Another rail turns 50 into 10,
    // and 30 into 0 rather than -10.
    int32_t last, timeBefore, timeAfter;
  } cases[] = {
      {1, 0, 40 << 12},            // the rail starting at node 1 again
      {7, 50 << 12, 10 << 12},     // another rail
      {7, 30 << 12, 0},            // never below 0
  };
  for (const Case& c : cases) {
    Rails({{0, -1000}, {0, 1000}});
    CVesk* s = Jumper(5, -950, 12);
    s->mLastGrindRail = c.last;
    s->mGrindTime = c.timeBefore;
    s->TryGrind();
    ASSERT_EQ(s->mOnRail, 1);
    EXPECT_EQ(s->mGrindTime, c.timeAfter) << c.last << " " << c.timeBefore;
    // A rail is known by the index of its first node, here 1, whichever rail was remembered
    // before.
    EXPECT_EQ(s->mLastGrindRail, 1);
    delete s;
    Rail_DeleteAll();
    Trig_Free();
  }
}

TEST_F(GrindTest, AGrindTrickIndexOutsideTheTableIsReportedAndStartsNothing) {
  CVesk* s = MakeSkater();
  for (int32_t n : {-1, 208, 500}) {
    sktest::Reports().clear();
    // Cleared before each call, so a script left from an earlier one cannot pass for a newly
    // started one.
    s->mScriptPtr = 0;
    s->StartGrindTrick(n);
    EXPECT_EQ(sktest::CountReports("Invalid grind Trick"), 1) << n;
    EXPECT_EQ(s->mScriptPtr, 0u) << n;
  }
}

TEST_F(GrindTest, ARailLinkedToATrickObjectNoItemCarriesIsReported) {
  trgw::File f;
  f.Add(trgw::AutoexecNode(trgw::CommandList()));
  // Node 1 links both to the next rail node, 2, and to the trick object, 3. Rails() makes links to
  // rail nodes only, so this file is put together by hand.
  f.Add(trgw::RailNode({2, 3}, {0, -40, -1000}, {uint16_t(1), 0, 0, 0}));
  f.Add(trgw::RailNode({}, {0, -40, 1000}, {uint16_t(1), 0, 0, 0}));
  f.Add(trgw::TrickObNode({}, 0x12345678u, trgw::CommandList()));
  const std::vector<uint8_t> bytes = f.Write();
  auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_TRUE(Trig_Install(block, static_cast<uint32_t>(bytes.size()), "test"));
  Rail_Init();
  CVesk* s = Jumper(5, -950, 12);
  sktest::Reports().clear();
  Frame(s);
  Frame(s);
  ASSERT_EQ(s->mPhysicsState, PHYS_RAIL);
  // At least one, since more than one frame may report it. The next check shows that the link to
  // the trick object was not mistaken for a broken rail link.
  EXPECT_GE(sktest::CountReports("RAIL at node 1 HAS INVALID CHECKSUM FOR TRICKOB"), 1);
  EXPECT_EQ(sktest::CountReports("not Raildef"), 0);
  EXPECT_EQ(s->mTrickItemCount, 0);
}

TEST_F(GrindTest, WithoutTheGrindButtonTheSkaterPassesOver) {
  Rails({{0, -1000}, {0, 1000}});
  CVesk* s = Jumper(5, -950, 12);
  // Jumper leaves the grind button held, so it is let go only after the call.
  Hold(PAD_TRIANGLE, false);
  const Ride r = Run(s, 120);
  EXPECT_LT(r.firstRail, 0);
}


// A skater put straight onto a rail along +z at x = 0, 40 units up, moving
// along it at 12 units a frame.
class RailRideTest : public GrindTest {
 protected:
  // The skater is put in the air 50 units short of z, and TryGrind locks it on without running a
  // frame, so balance and time can be set before the first rail step. The check is an EXPECT
  // because a gtest ASSERT cannot be used in a function that returns a value.
  CVesk* OnRail(int32_t z = -900) {
    Rails({{0, -1000}, {0, 1000}});
    CVesk* s = Jumper(5, z - 50, 12);
    s->TryGrind();
    EXPECT_EQ(s->mPhysicsState, PHYS_RAIL);
    return s;
  }
};

TEST_F(RailRideTest, AReleasedSkaterGetsANewPushOnlyWhileTheRateIsBelowItsRailBalanceLimit) {
  // Limits (R x -1000 + 200000) / 10000 and push ranges K = (R x -3300 +
  // 800000) / 10000: R = 100 gives 10 and 47, R = 0 gives 20 and 80. A rate
  // at or over the limit only wobbles by at most one.
  struct Case {
    int16_t balance;
    int32_t rate;
    bool push;
    int32_t k;
  } cases[] = {{100, 9, true, 47}, {100, 10, false, 47}, {100, -9, true, 47},
               {0, 19, true, 80},  {0, 21, false, 80},   {0, -19, true, 80}};
  for (const Case& c : cases) {
    bool moved = false;
    // The push is random and may happen to equal the old rate, so eight seeds are tried and at
    // least one of them has to change it.
    for (uint32_t seed = 1; seed <= 8; seed++) {
      CVesk* s = OnRail();
      s->mBaseStats[STAT_RAIL_BAL] = c.balance;
      // The limits above are worked out from the plain stat, so nothing may have been added to it.
      ASSERT_EQ(s->GetStat(STAT_RAIL_BAL), c.balance);
      Hold(PAD_TRIANGLE, false);
      s->mGrindInputReleased = 1;
      s->mGrindBalance = 0;
      s->mGrindBalanceRate = c.rate;
      Utils_SeedRand(seed);
      // A single rail step, called directly, so the rate read afterwards is the result of one push
      // or one wobble.
      s->DoPhysicsOnRail();
      const int32_t r = s->mGrindBalanceRate;
      if (c.push) {
        // The bounds leave out the old rate. K = 47 allows -23 to 23, and K = 80 allows -40 to 39,
        // as the halving rounds down.
        EXPECT_GE(r, -(c.k / 2)) << c.balance << " " << c.rate;
        EXPECT_LT(r, c.k - c.k / 2) << c.balance << " " << c.rate;
        moved |= r != c.rate;
      } else {
        EXPECT_LE(std::abs(r - c.rate), 1) << c.balance << " " << c.rate << " seed " << seed;
      }
      delete s;
      Rail_DeleteAll();
      Trig_Free();
    }
    if (c.push) {
      EXPECT_TRUE(moved) << c.balance << " " << c.rate;
    }
  }
}

TEST_F(RailRideTest, WithThePerfectBalanceCheatTheBalanceStaysZeroAndTheSkaterNeverFalls) {
  // Cheats outlive the skater, so this one is switched off again at the end for the tests that
  // follow.
  Career_SetCheat(5, 1, 0);
  CVesk* s = OnRail();
  Hold(PAD_TRIANGLE, true);
  s->mGrindBalance = 3900;
  s->mGrindBalanceRate = 300;
  // At 17 units a frame 80 frames cover 1360 units, from -950 to about 410, so the rail's end does
  // not cut the run short.
  for (int f = 0; f < 80 && s->mPhysicsState == PHYS_RAIL; f++) {
    Frame(s);
    EXPECT_EQ(s->mGrindBalance, 0) << f;
  }
  EXPECT_EQ(s->mRailBailCount, 0);
  EXPECT_EQ(s->mBailing, 0);
  Career_SetCheat(5, 0, 0);
}

TEST_F(RailRideTest, AHeldTrickGainsItsPointsEachTimeTheSkaterIsMoreThanThirtyUnitsOn) {
  CVesk* s = OnRail();
  ASSERT_GT(s->mPanel.mStackCount, 0);
  PanelTrick& top = s->mPanel.mStack[s->mPanel.mStackCount - 1];
  s->mHeldTrick = 7;
  s->mBalanceLimit = 0;
  const CVector from = s->mGrindPointsPos;
  // The distance must be more than 30, so 30 itself gains nothing and 31 gains the 7 points of
  // mHeldTrick. Each gain moves the mark from which the next distance is measured.
  struct Step {
    int32_t dz;  // from the last point, in units
    int32_t gain;
  } steps[] = {{29, 0}, {30, 0}, {31, 7}, {20, 0}, {40, 7}};
  for (const Step& st : steps) {
    const int32_t before = top.mPoints;
    const CVector last = s->mGrindPointsPos;
    // Measured from the mark rather than from the previous step, so steps without a gain do not
    // add up.
    s->mPos = CVector{last.x, last.y, last.z + st.dz * 4096};
    s->TickGrindPoints();
    EXPECT_EQ(top.mPoints - before, st.gain) << st.dz;
    EXPECT_EQ(s->mGrindPointsPos.z, st.gain ? s->mPos.z : last.z) << st.dz;
  }
  // The mark was read before any step, which shows that a grind's first distance counts from where
  // the grind began.
  EXPECT_EQ(from.z, s->mGrindStartPos.z);
}

// Walls 10 units to the side of the rail, along it: one from the floor up
// past the skater, one only above the rail.
coltest::ModelSpec SideWall(int16_t top, int16_t bottom) {
  coltest::ModelSpec m;
  // Each wall is added twice with opposite normals, so a line meets it from either side.
  for (int16_t x : {int16_t(-10), int16_t(10)})
    for (int sign : {-1, 1})
      m.Quad({x, top, -1000}, {x, top, 1000}, {x, bottom, -1000}, {x, bottom, 1000}, {int16_t(4096 * sign), 0, 0});
  return m;
}

TEST_F(RailRideTest, FallingTowardsALedgeStepsDownOntoItWhenBothLinesHitElseBails) {
  struct Case {
    const char* what;
    bool wall, low;
    bool steps;
  } cases[] = {{"walls above and below", true, true, true},
               {"a wall only above the rail", true, false, false},
               {"nothing", false, false, false}};
  for (const Case& c : cases) {
    // The wall that reaches down to 0 crosses both test lines. The one that ends at -60 stops 20
    // units above the rail, so only the upper line meets it and the skater bails.
    if (c.wall) LoadPark({SideWall(-300, c.low ? 0 : -60)});
    else LoadPark();
    CVesk* s = OnRail();
    // Leaning over towards the ledge side: 1 (left) falls with a positive
    // lean while the skater runs along the segment.
    s->mGrindLedge = 1;
    // Far enough over to fall in the very next rail step; with a rate of 0 the lean alone decides
    // it.
    s->mGrindBalance = 4500;
    s->mGrindBalanceRate = 0;
    s->DoPhysicsOnRail();
    EXPECT_EQ(s->mPhysicsState == PHYS_GROUND, c.steps) << c.what;
    EXPECT_EQ(s->mOnRail, 0) << c.what;
    EXPECT_EQ(s->mRailBailCount, c.steps ? 0 : 1) << c.what;
    EXPECT_EQ(s->mBailing, c.steps ? 0 : 1) << c.what;
    delete s;
    Rail_DeleteAll();
    Trig_Free();
  }
}

TEST_F(RailRideTest, AWallAheadEndsTheGrindOnceTheGrindIsOverTwoFramesOld) {
  // A wall across the rail 60 units on, from 30 units over the rail upwards:
  // the test line 50 units over the skater meets it, the rail does not.
  coltest::ModelSpec wall;
  for (int sign : {-1, 1})
    wall.Quad({-200, -400, -840}, {200, -400, -840}, {-200, -70, -840}, {200, -70, -840}, {0, 0, int16_t(4096 * sign)});
  // The time has to be more than two frames: at exactly 2 << 12 the wall is ignored and the skater
  // rides on.
  struct Case {
    int32_t grindTime;
    bool leaves;
  } cases[] = {{3 << 12, true}, {2 << 12, false}};
  for (const Case& c : cases) {
    LoadPark({wall});
    CVesk* s = OnRail(-900);
    Hold(PAD_TRIANGLE, true);
    s->mGrindBalance = 0;
    s->mGrindBalanceRate = 0;
    // Set after OnRail, because TryGrind itself adds to or takes from the grind time.
    s->mGrindTime = c.grindTime;
    // Moves the frame count on, so that mWallrideTime can be told apart from a time recorded
    // before this step.
    FrameStepWhole += 2;
    const CVector before = s->mPos;
    s->mOldPos = before;
    s->DoPhysicsOnRail();
    EXPECT_EQ(s->mOnRail == 0, c.leaves) << c.grindTime;
    if (c.leaves) {
      // The step that meets the wall leaves the skater where it was instead of moving it along the
      // rail first.
      EXPECT_EQ(s->mPos.z, before.z);
      EXPECT_EQ(s->mWallrideTime, FrameStepWhole);
      EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
    } else {
      EXPECT_GT(s->mPos.z, before.z);
    }
    delete s;
    Rail_DeleteAll();
    Trig_Free();
  }
}

// Sound calls of the skater's loops.
struct LoopSounds {
  // One log for all the calls, since the sound table holds plain function pointers without an
  // object. It has to be cleared before each use.
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> v;
    return v;
  }
  static void Nop(int) {}
  static void Nop0() {}
  static SoundHandle Play(int id, int, int) {
    Calls().push_back("play " + std::to_string(id));
    // The handle is 100 plus the sound's number, so later calls can be traced back to it: "stop
    // 161" ends sound 61, and "stop 100" ends sound 0.
    return 100 + id;
  }
  static void Volume(SoundHandle h, int l, int r) {
    Calls().push_back("volume " + std::to_string(h) + " " + std::to_string(l) + " " + std::to_string(r));
  }
  static void Stop(SoundHandle h) { Calls().push_back("stop " + std::to_string(h)); }
  static bool Loaded(int) { return true; }
  static int32_t Volumes(const CVector&, int32_t, int32_t) { return 0; }
  static void MusicVolume(int, int) {}
  static void Music(const char*) {}
};
// Filled by position, so the entries must keep the order of the fields in SoundCalls. Calls that
// go to the Nop entries leave nothing in the log.
const SoundCalls kLoopCalls = {LoopSounds::Nop,    LoopSounds::Nop,   LoopSounds::Play,       LoopSounds::Volume,
                               LoopSounds::Stop,   LoopSounds::Nop0,  LoopSounds::Nop0,       LoopSounds::Nop0,
                               LoopSounds::Loaded, LoopSounds::Volumes, LoopSounds::MusicVolume, LoopSounds::Music,
                               LoopSounds::Nop,    LoopSounds::Nop0};

class LoopSoundTest : public sktest::SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    SfxVolume = 16384;
    SFX_SetSoundCalls(&kLoopCalls);
    LoopSounds::Calls().clear();
  }
  void TearDown() override {
    SFX_SetSoundCalls(nullptr);
    SkaterTest::TearDown();
  }
  // Counts whole strings over everything logged since the last clear. A count that stays at 1
  // after another step means that the sound was not started again.
  static int Count(const std::string& call) {
    return int(std::count(LoopSounds::Calls().begin(), LoopSounds::Calls().end(), call));
  }
};

TEST_F(LoopSoundTest, TheRollingLoopFollowsTheTerrainAndStopsForABailOrTheAir) {
  CVesk* s = MakeSkater();
  s->mBaseStats[STAT_SPEED] = 50;
  s->mPhysicsState = PHYS_GROUND;
  // Terrain 5 (grass): sound 61 at 40 % volume.
  s->mTerrain = 5;
  s->mVel = CVector{0, 0, 10 * 4096};
  s->StepRailType();
  EXPECT_EQ(Count("play 61"), 1);
  // Speed 10 units: raw length 640; C = 550 x 0x2d000 / 280 = 362057;
  // volume (640 x 0x1fa00) / (C / 16) x 40 / 100 = 3663 x 40 / 100 = 1465;
  // pitch (640 << 17) / C = 231, raised to 700, x 150 %.
  EXPECT_EQ(s->mVoiceVolume, 1465);
  EXPECT_EQ(s->mVoicePitch, 1050);
  EXPECT_EQ(Count("volume 161 1465 1465"), 1);
  s->StepRailType();
  EXPECT_EQ(Count("play 61"), 1);
  // Onto terrain 1: the loop starts again with sound 73.
  s->mTerrain = 1;
  s->StepRailType();
  EXPECT_EQ(Count("stop 161"), 1);
  EXPECT_EQ(Count("play 73"), 1);
  // A bail stops it and starts nothing.
  s->mBailing = 1;
  s->StepRailType();
  EXPECT_EQ(Count("stop 173"), 1);
  // Slot 1 holds the rolling loop, and -1 marks it as empty.
  EXPECT_EQ(s->mLoopVoices[1], -1);
  s->mBailing = 0;
  // Terrain 7 is none of the listed: sound 0.
  s->mTerrain = 7;
  s->StepRailType();
  EXPECT_EQ(Count("play 0"), 1);
  // In the air the wind starts and rolling stops.
  s->mPhysicsState = PHYS_AIR;
  s->StepRailType();
  EXPECT_EQ(Count("stop 100"), 1);
  EXPECT_EQ(Count("play 7"), 1);
  EXPECT_EQ(s->mLoopVoices[1], -1);
  EXPECT_EQ(s->mWindVoice, 107);
}

TEST_F(LoopSoundTest, TheWindStartsBySpeedThenFadesByAThirtySecondEachFrame) {
  CVesk* s = MakeSkater();
  s->mBaseStats[STAT_SPEED] = 50;
  s->mPhysicsState = PHYS_AIR;
  s->mVel = CVector{0, 0, 20 * 4096};
  s->StepRailType();
  // v = 20 units = 81920 raw; a = 81920 x 200 / (362057 / 16) = 724.
  EXPECT_EQ(s->mVoiceVolume, 724);
  // Pitch (81920 << 11) / 362057 = 463.
  EXPECT_EQ(s->mVoicePitch, 463);
  s->StepRailType();
  // The speed has not changed, so the lower volume comes from the previous one and not from a new
  // calculation: 724 / 32 = 22, leaving 702.
  EXPECT_EQ(s->mVoiceVolume, 724 - 724 / 32);
  EXPECT_EQ(Count("volume 107 702 702"), 1);
  // On the lip the speed counts as 300000: a = 2651, pitch 1023 at most.
  s->mPhysicsState = PHYS_GROUND;
  // The ground step ends the wind. Without it the lip step would go on fading the old voice
  // instead of starting at full volume.
  s->StepRailType();
  EXPECT_EQ(Count("stop 107"), 1);
  s->mPhysicsState = PHYS_LIP;
  s->StepRailType();
  EXPECT_EQ(s->mVoiceVolume, 2651);
  // Uncapped it would be (300000 << 11) / 362057 = 1696.
  EXPECT_EQ(s->mVoicePitch, 1023);
}

TEST_F(LoopSoundTest, LeavingARailPlaysItsExitSoundByRailType) {
  struct Case {
    // A sound of -1 means silence. Type 1 without the alternative is a known rail that plays
    // nothing, while type 9 is silent and also reported.
    int32_t terrain, alt, sound;
  } cases[] = {{0, 0, 6}, {1, 1, 16}, {1, 0, -1}, {2, 0, 198}, {3, 0, 16}, {9, 0, -1}};
  for (const Case& c : cases) {
    CVesk* s = MakeSkater();
    s->mPhysicsState = PHYS_RAIL;
    s->mOnRail = 1;
    s->mGrindTerrain = c.terrain;
    s->mGrindSoundAlt = c.alt;
    LoopSounds::Calls().clear();
    sktest::Reports().clear();
    s->LeaveRail();
    // Counts every sound started, whatever its number, so an additional wrong one fails the case
    // too.
    const int plays = int(std::count_if(LoopSounds::Calls().begin(), LoopSounds::Calls().end(),
                                        [](const std::string& x) { return x.rfind("play ", 0) == 0; }));
    if (c.sound >= 0) {
      EXPECT_EQ(Count("play " + std::to_string(c.sound)), 1) << c.terrain;
    }
    EXPECT_EQ(plays, c.sound >= 0 ? 1 : 0) << c.terrain;
    EXPECT_EQ(sktest::CountReports("Unknown rail type"), c.terrain > 3 ? 1 : 0) << c.terrain;
    delete s;
  }
}

TEST_F(RailRideTest, JumpingOffARailIntoAQueuedScriptPlaysTheRailsExitSound) {
  struct Case {
    bool queued;
    int plays;  // of the exit sound of rail type 2, 198
  } cases[] = {{true, 1}, {false, 0}};
  for (const Case& c : cases) {
    CVesk* s = OnRail();
    // This fixture has no sound table of its own. It is set only after the skater is on the rail
    // and taken away right after TakeOff, so the log holds that one call's sounds.
    SfxVolume = 16384;
    SFX_SetSoundCalls(&kLoopCalls);
    LoopSounds::Calls().clear();
    s->mGrindTerrain = 2;
    s->mTakeOffScript = c.queued ? Addr("g50") : 0;
    s->mOllieRequested = 1;
    s->TakeOff();
    SFX_SetSoundCalls(nullptr);
    EXPECT_EQ(s->mOnRail, 0);
    EXPECT_EQ(int(std::count(LoopSounds::Calls().begin(), LoopSounds::Calls().end(), "play 198")), c.plays)
        << c.queued;
    delete s;
    Rail_DeleteAll();
    Trig_Free();
  }
}

// A rail of three nodes whose first links to a trick object; a command
// point of the object's checksum opens a gap of level 0.
class RailGapTest : public GrindTest {
 protected:
  static constexpr uint32_t OB = 0x54524b31u;
  // The gap is credited by way of the checksum: a rail node links to the trick object, and the
  // command point with the same checksum holds the gap. A different pointChecksum breaks that
  // chain.
  void Build(uint32_t pointChecksum, uint16_t gapId, bool gapFirst = true) {
    trgw::File f;
    f.Add(trgw::AutoexecNode(trgw::CommandList()));
    f.Add(trgw::RailNode({2, 4}, {0, -40, -1000}, {uint16_t(1), 0, 0, 0}));  // 1
    f.Add(trgw::RailNode({3}, {0, -40, 0}, {uint16_t(1), 0, 0, 0}));         // 2
    f.Add(trgw::RailNode({}, {0, -40, 1000}, {uint16_t(1), 0, 0, 0}));       // 3
    f.Add(trgw::TrickObNode({}, OB, trgw::CommandList()));                   // 4
    trgw::CommandList list;
    // Puts another command ahead of the gap, for the case that only a gap in first place is
    // credited.
    if (!gapFirst) list.SetCareerFlag(3);
    list.Gap(0, gapId);
    f.Add(trgw::CommandPointNode({}, pointChecksum, list));  // 5
    const std::vector<uint8_t> bytes = f.Write();
    auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_TRUE(Trig_Install(block, static_cast<uint32_t>(bytes.size()), "test"));
    // The command points have to be parsed as well, which Rails() does not need;
    // Trig_FreeCommandPoints releases them between cases.
    Trig_Parse();
    Rail_Init();
  }
  void SetUp() override {
    GrindTest::SetUp();
    // The gap list is a global pointer, so the old one is kept here and put back in TearDown.
    savedGaps_ = TrigGapList;
    TrigGapList = CareerGapList;
    GameMode = GAMEMODE_CAREER;
  }
  void TearDown() override {
    TrigGapList = savedGaps_;
    GrindTest::TearDown();
  }
  const GapRow* savedGaps_ = nullptr;
};

TEST_F(RailGapTest, ALipTrickOnTheRailCreditsTheGapRowItsTrickObjectNames) {
  // Gap id 2704 is row 4 of the career list: "[TURNTABLE TRANSFER]", 400.
  struct Case {
    uint32_t checksum;
    uint16_t id;
    bool gapFirst, credited;
  } cases[] = {{OB, 2704, true, true}, {OB + 1, 2704, true, false}, {OB, 2799, true, false}, {OB, 2704, false, false}};
  for (const Case& c : cases) {
    Build(c.checksum, c.id, c.gapFirst);
    CVesk* s = MakeSkater();
    s->ResetTrickState();
    s->mGrindRail = 1;
    s->mGrindNode = 2;  // the walk goes back to node 1, which links node 4
    sktest::Reports().clear();
    s->WalkRailNodes();
    EXPECT_EQ(s->mPanel.mStackCount, c.credited ? 1 : 0) << c.checksum << " " << c.id;
    EXPECT_EQ(s->mTrickAdded, c.credited ? 1 : 0);
    EXPECT_EQ(Career_HasGap(4), c.credited ? 1 : 0);
    if (c.credited && s->mPanel.mStackCount == 1) {
      EXPECT_STREQ(s->mPanel.mStack[0].mName, "[TURNTABLE TRANSFER]");
      EXPECT_EQ(s->mPanel.mStack[0].mPoints, 400);
      EXPECT_EQ(s->mPanel.mStack[0].mCounted, 0);
      EXPECT_EQ(s->mPanel.mStack[0].mFlags, 4);
    }
    EXPECT_EQ(sktest::CountReports("not Raildef"), 0);
    delete s;
    // A credited gap stays in the career, so without the reset the next case would still find row
    // 4 taken.
    Career_Reset();
    Rail_DeleteAll();
    Trig_FreeCommandPoints();
    Trig_Free();
  }
}

TEST_F(RailGapTest, TheLipStartCommandWalksTheRailForItsGap) {
  Build(OB, 2704);
  ASSERT_TRUE(LoadScripts("lip: LIPSTART 60\nEND\n", "lip"));
  CVesk* s = MakeSkater();
  s->ResetTrickState();
  s->mGrindRail = 1;
  s->mGrindNode = 2;
  s->StartTrickScript(Addr("lip"));
  TrickScript_Run(s);
  EXPECT_EQ(s->mPhysicsState, PHYS_LIP);
  // The balance limit is the number given to LIPSTART in the script.
  EXPECT_EQ(s->mBalanceLimit, 60);
  ASSERT_EQ(s->mPanel.mStackCount, 1);
  EXPECT_STREQ(s->mPanel.mStack[0].mName, "[TURNTABLE TRANSFER]");
  EXPECT_EQ(Career_HasGap(4), 1);
}

TEST_F(GrindTest, AHandplantPlantsTheSkaterOnTheLipWithItsTrick) {
  Rails({{0, -1000}, {0, 1000}});
  CVesk* s = MakeSkater();
  s->ResetTrickState();
  // The proposed point and rail are filled in by hand, as no frame runs to find them.
  s->mGrindPoint = U(0, -40, -200);
  s->mGrindRail = s->mGrindNode = 1;
  s->mVel = CVector{3 * 4096, 8 * 4096, -5 * 4096};
  s->Handplant();
  EXPECT_EQ(s->mPhysicsState, PHYS_LIP);
  // On a lip the skater is put at the rail's own height, not 25 units over it as in a grind.
  EXPECT_EQ(s->mPos.y, -40 * 4096);
  EXPECT_EQ(s->mPos.z, -200 * 4096);
  EXPECT_EQ(s->mVel.x, 0);
  EXPECT_EQ(s->mVel.z, 0);
  // Only the vertical speed survives, turned round: 8 units down becomes 8 units up.
  EXPECT_EQ(s->mVel.y, -8 * 4096);
  EXPECT_EQ(s->mRegrabRail, 1);
  ASSERT_EQ(s->mPanel.mStackCount, 1);
  EXPECT_STREQ(s->mPanel.mStack[0].mName, "Handplant");
  EXPECT_EQ(s->mPanel.mStack[0].mPoints, 1000);
  EXPECT_EQ(s->mAnim, 34u);

  // Without tricks allowed (the HORSE attempt's trick taken) only the
  // proposed grind is dropped.
  CVesk* t = MakeSkater();
  t->mTimeLimitEnd = 0;
  t->mTricksAllowed = 0;
  t->mGrindFound = 1;
  t->mPhysicsState = PHYS_AIR;
  t->Handplant();
  EXPECT_EQ(t->mGrindFound, 0);
  EXPECT_EQ(t->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(t->mPanel.mStackCount, 0);
}

}  // namespace
