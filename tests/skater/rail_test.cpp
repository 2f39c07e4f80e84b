// Rails: node helpers, the build of rails from the trigger nodes, switching
// them, and the grind search.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/world/rail.h"
#include "game/world/trig.h"
#include "tests/skater/skater_fixture.h"
#include "tools/content/trg_writer.h"

namespace {

using sktest::SkaterTest;
using sktest::U;

// Writes small trigger files in memory, installs them and checks how linked nodes become rails,
// how rails are switched and what the grind search stores in the skater. The node helpers work as
// soon as a file is installed; RailList is filled by Rail_Init, which has to run before a pulse, a
// kill or Rail_FindGrind can act on a rail. A test that installs several files deletes the rails
// and frees the nodes between them. PlayerCount, LevelIndex and the pad record are globals that
// steer the results, so tests set them before the call that reads them.
constexpr uint16_t BREAK = 0x8000;

class RailTest : public SkaterTest {
 protected:
  void TearDown() override {
    Rail_DeleteAll();
    Trig_Free();
    SkaterTest::TearDown();
  }
  // Node 0 is an AUTOEXEC node; the rails follow from node 1.
  void Install(trgw::File& f) {
    // The vector is gone when this helper returns while the installed nodes are used afterwards,
    // hence the copy into a Mem_Alloc block.
    const std::vector<uint8_t> bytes = f.Write();
    auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_TRUE(Trig_Install(block, static_cast<uint32_t>(bytes.size()), "test"));
  }
  // With node 0 taken, the first rail added is node 1, and 0 is free to mean no node in the
  // answers of the link helpers.
  static trgw::File Start() {
    trgw::File f;
    f.Add(trgw::AutoexecNode(trgw::CommandList()));
    return f;
  }
  // The flags go into the first of four words behind the position. The fourth, which level 11
  // reads instead, stays zero.
  static uint16_t Rail(trgw::File& f, std::vector<uint16_t> links, trgw::Vec p, uint16_t flags = 0) {
    return f.Add(trgw::RailNode(links, p, {flags, 0, 0, 0}));
  }
  static int RailCount() {
    int n = 0;
    for (CRail* r = RailList; r != nullptr; r = r->mNext) n++;
    return n;
  }
  // Null when no rail starts at the node, even if the node lies further along some rail.
  static CRail* RailStarting(int node) {
    for (CRail* r = RailList; r != nullptr; r = r->mNext)
      if (r->mStartNode == node) return r;
    return nullptr;
  }
  // A skater in the air moving from a to b (whole units), grind held.
  CVesk* Mover(CVector a, CVector b, int32_t state = PHYS_AIR) {
    CVesk* s = MakeSkater();
    s->mOldPos = a;
    s->mPos = b;
    // The velocity is the whole move from a to b, as if it took one frame, so direction and path
    // agree unless a test overwrites them.
    s->mVel = CVector{b.x - a.x, b.y - a.y, b.z - a.z};
    s->mForward = CVector{0, 0, -4096};
    s->mPhysicsState = state;
    s->mPad = &PadRecords[0];
    // Button 0 is the one the search takes as grind; without it held, nothing is found.
    PadRecords[0].buttons[0].held = 1;
    return s;
  }
};

TEST_F(RailTest, TheLastForwardLinkThatIsARailWins) {
  trgw::File f = Start();
  Rail(f, {2, 3, 4}, {0, -100, 0});
  Rail(f, {}, {0, -100, 100});
  Rail(f, {}, {100, -100, 100});
  Rail(f, {}, {-100, -100, 100}, BREAK);  // a rail break is never followed
  f.Add(trgw::MarkerNode({}, {0, 0, 0}));
  Install(f);
  // Node 1 links to 2, 3 and 4: 2 and 3 are rails, 4 is a break, so the last one that counts is 3.
  // For the same reason 4 has no linking node, although 1 names it.
  EXPECT_EQ(Rail_GetNextNode(1), 3);
  EXPECT_EQ(Rail_GetNextNode(2), 0);
  EXPECT_EQ(Rail_FindLinkingNode(3), 1);
  EXPECT_EQ(Rail_FindLinkingNode(4), 0);
}

TEST_F(RailTest, AClosedLoopMakesOneRailFromItsLowestNode) {
  trgw::File f = Start();
  // The marker takes number 1, so the loop's lowest node is 2 and a start fixed at node 1 would be
  // noticed.
  f.Add(trgw::MarkerNode({}, {0, 0, 0}));
  Rail(f, {3}, {0, -100, 0});
  Rail(f, {4}, {100, -100, 0});
  Rail(f, {2}, {100, -100, 100});
  Install(f);
  Rail_Init();
  ASSERT_EQ(RailCount(), 1);
  EXPECT_EQ(RailList->mStartNode, 2);
  EXPECT_EQ(RailList->mMin[0], 0);
  EXPECT_EQ(RailList->mMax[0], 100 * 4096);
  EXPECT_EQ(RailList->mMax[2], 100 * 4096);
  // The walk begins at node 2 and goes 2, 3, 4, so the node before 4 is 3.
  EXPECT_EQ(Rail_FindPrevNode(4, 2), 3);
  EXPECT_EQ(Rail_FindPrevNode(2, 2), 0);  // back at the start first
  for (int n = 2; n <= 4; n++) EXPECT_EQ(Trig_NodeType(uint32_t(n)), NODE_RAIL2);
}

TEST_F(RailTest, AChainStartsAtTheNodeNothingLinksInto) {
  trgw::File f = Start();
  Rail(f, {3}, {0, -100, 200});   // 1 -> 3 -> 2
  Rail(f, {}, {0, -100, 0});
  Rail(f, {2}, {0, -100, 100});
  Rail(f, {5}, {500, -100, 0});   // 4 -> | 5 (a break starts a rail)
  Rail(f, {}, {500, -100, 100}, BREAK);
  Install(f);
  Rail_Init();
  // The rails are 1-3-2, 4 alone and 5 alone: a single node still makes a rail, and number order
  // plays no part in a chain.
  EXPECT_EQ(RailCount(), 3);
  EXPECT_NE(RailStarting(1), nullptr);
  EXPECT_NE(RailStarting(4), nullptr);
  EXPECT_NE(RailStarting(5), nullptr);
}

TEST_F(RailTest, ThePlayerMaskDecidesWhichNodesAreActive) {
  struct Case {
    // Bit 0x10 admits the node to one-player games and 0x20 to two-player games; with neither set
    // it is active in both. So 0x10 with two players gives 0 and 0x30 gives 1.
    uint16_t flags;
    int32_t players;
    int32_t active;
  } cases[] = {{0x00, 1, 1}, {0x00, 2, 1}, {0x10, 1, 1}, {0x10, 2, 0},
               {0x20, 1, 0}, {0x20, 2, 1}, {0x30, 2, 1}};
  for (const Case& c : cases) {
    PlayerCount = c.players;
    trgw::File f = Start();
    Rail(f, {}, {0, -100, 0}, c.flags);
    Install(f);
    EXPECT_EQ(Rail_IsNodeActive(1), c.active) << c.flags << " " << c.players;
    Rail_Init();
    EXPECT_EQ(RailCount(), c.active);
    Rail_DeleteAll();
    Trig_Free();
  }
  // PlayerCount is global and would otherwise carry over from the last case.
  PlayerCount = 1;
}

TEST_F(RailTest, InATwoPlayerGameAOnePlayerNodeBreaksTheChain) {
  PlayerCount = 2;
  trgw::File f = Start();
  Rail(f, {2}, {0, -100, 0});
  Rail(f, {3}, {0, -100, 100}, 0x10);
  Rail(f, {}, {0, -100, 200});
  Install(f);
  Rail_Init();
  // Node 2 is for one player, so it drops out and leaves 1 and 3 as two rails of one node each.
  EXPECT_EQ(RailCount(), 2);
  EXPECT_NE(RailStarting(1), nullptr);
  EXPECT_NE(RailStarting(3), nullptr);
  PlayerCount = 1;
}

TEST_F(RailTest, LevelElevenReadsTheFourthWordBehindThePosition) {
  for (int32_t level : {0, 11}) {
    LevelIndex = level;
    trgw::File f = Start();
    f.Add(trgw::RailNode({}, {0, -100, 0}, {0x0003, 0xFFFF, 0x1234, 0x0045}));
    Install(f);
    // Level 0 takes the first word, 0x0003: terrain 3, enabled. Level 11 takes the fourth, 0x0045:
    // terrain 5 from the low digit, and the 0x40 bit starts the rail disabled.
    EXPECT_EQ(Rail_GetNodeFlags(1), level == 11 ? 0x45 : 0x03) << level;
    EXPECT_EQ(Rail_GetNodeTerrain(1), level == 11 ? 5 : 3);
    Rail_Init();
    ASSERT_NE(RailList, nullptr);
    EXPECT_EQ(RailList->mEnabled, level == 11 ? 0 : 1);
    Rail_DeleteAll();
    Trig_Free();
  }
  LevelIndex = 0;
}

TEST_F(RailTest, AFlagsWordOfAllOnesReadsAsNone) {
  trgw::File f = Start();
  f.Add(trgw::RailNode({}, {0, -100, 0}, {0xFFFF}));
  Install(f);
  // Taken literally, 0xFFFF would set the break and disabled bits as well, so it has to read as
  // zero with no word to point to.
  EXPECT_EQ(Rail_GetNodeFlags(1), 0);
  EXPECT_EQ(Rail_GetNodeFlagPtr(1), nullptr);
}

TEST_F(RailTest, ABranchMergingIntoALoopAwayFromItsStartEnds) {
  // 1 -> 2 -> 3 -> 4 -> 2: the shape of the letter rho.
  trgw::File f = Start();
  Rail(f, {2}, {0, -100, 0});
  Rail(f, {3}, {0, -100, 100});
  Rail(f, {4}, {100, -100, 100});
  Rail(f, {2}, {100, -100, 0});
  Install(f);
  Rail_Init();
  ASSERT_GE(RailCount(), 1);
  ASSERT_NE(RailStarting(1), nullptr);
  // From node 1 the links run 2, 3, 4 and back to 2, never to 1, so a walk that stopped only at
  // its start would circle forever.
  Rail_SetEnabledAtNode(99, 0);  // in no rail: every walk ends
  for (CRail* r = RailList; r != nullptr; r = r->mNext) EXPECT_EQ(r->mEnabled, 1);
  EXPECT_EQ(Rail_FindPrevNode(1, 1), 0);
  // The move runs along x = 0 from z 40 to 60, on the stretch between nodes 1 and 2, so the search
  // must find the rail as well as finish.
  CVesk* s = Mover(U(0, -101, 40), U(0, -100, 60));
  Rail_FindGrind(s);
  EXPECT_EQ(s->mGrindFound, 1);
}

TEST_F(RailTest, PulsesAndKillsSwitchTheRailHoldingTheNode) {
  trgw::File f = Start();
  Rail(f, {2}, {0, -100, 0}, 0x40);  // starts disabled
  Rail(f, {}, {0, -100, 100});
  f.Add(trgw::CommandPointNode({2}, 0x1234, trgw::CommandList()));
  Install(f);
  Rail_Init();
  ASSERT_EQ(RailCount(), 1);
  EXPECT_EQ(RailList->mEnabled, 0);
  // Node 2 is the rail's second node, not its start: a pulse to any part of the rail switches the
  // whole of it. The kill reaches the same node through the command point's link.
  Trig_SendPulseToNode(2);
  EXPECT_EQ(RailList->mEnabled, 1);
  SendKillFromNode(3, 0);
  EXPECT_EQ(RailList->mEnabled, 0);
}

TEST_F(RailTest, TheSearchWeighsDistanceByHowParallelTheSkaterRuns) {
  trgw::File f = Start();
  Rail(f, {2}, {0, -100, -1000});
  Rail(f, {}, {0, -100, 1000});
  Install(f);
  Rail_Init();
  {
    // Parallel, 80 units away: 80 * (8192 - 4096) / 4096 = 80.
    CVesk* s = Mover(U(80, -101, -10), U(80, -100, 10));
    Rail_FindGrind(s);
    EXPECT_EQ(s->mGrindFound, 1);
    // The score is distance times 4146 less the parallel measure, 4096 here: 80 * 50 = 4000. The
    // square approach below scores 60 * 4146 = 248760, so a nearer rail can still rank far worse.
    EXPECT_EQ(s->mGrindScore, 80 * (4146 - 4096));
    EXPECT_EQ(s->mGrindNode, 1);
    EXPECT_EQ(s->mGrindRail, 1);
    EXPECT_EQ(s->mGrindDirSign, -1);  // moving toward node 2
    EXPECT_EQ(s->mGrindPoint.x, 0);
    EXPECT_EQ(s->mGrindPoint.y, -100 * 4096);
    delete s;
  }
  {
    // At right angles, 60 units away: 60 * 8192 / 4096 = 120, rejected, yet
    // its score is the bar now.
    CVesk* s = Mover(U(-60, -101, 0), U(-60, -100, 0));
    // Mover was given a move in height alone, so velocity and both positions are replaced by ten
    // units along x, square to a rail that runs along z.
    s->mVel = CVector{10 * 4096, 0, 0};
    s->mOldPos = U(-70, -101, 0);
    s->mPos = U(-60, -100, 0);
    Rail_FindGrind(s);
    EXPECT_EQ(s->mGrindFound, 0);
    EXPECT_EQ(s->mGrindScore, 60 * 4146);
  }
}

TEST_F(RailTest, OnTheGroundARailPointAtOrAboveTheSkaterIsNeverFound) {
  struct Case {
    int32_t railY;
    int32_t state;
    int32_t found;
  } cases[] = {{-99, PHYS_GROUND, 1}, {-100, PHYS_GROUND, 0}, {-130, PHYS_GROUND, 0},
               {-130, PHYS_VERT, 0},  {-130, PHYS_AIR, 1}};
  for (const Case& c : cases) {
    trgw::File f = Start();
    Rail(f, {2}, {0, c.railY, -1000});
    Rail(f, {}, {0, c.railY, 1000});
    Install(f);
    Rail_Init();
    // The skater ends at y -100, and smaller y is higher: -99 is just below it, -130 above.
    // Falling from -140 passes -130 on the way, which is why the airborne case finds that rail.
    CVesk* s = Mover(U(20, -140, -10), U(20, -100, 10), c.state);
    Rail_FindGrind(s);
    EXPECT_EQ(s->mGrindFound, c.found) << c.railY << " " << c.state;
    delete s;
    Rail_DeleteAll();
    Trig_Free();
  }
}

TEST_F(RailTest, ContactAtTheLastNodeMovingTowardItIsSkipped) {
  trgw::File f = Start();
  Rail(f, {2}, {0, -100, -1000});
  Rail(f, {}, {0, -100, 0});
  Install(f);
  Rail_Init();
  CVesk* s = Mover(U(60, -101, 10), U(60, -100, 20));
  Rail_FindGrind(s);
  EXPECT_EQ(s->mGrindFound, 0);
  // The score keeps its starting value, so this contact was skipped before scoring, unlike the
  // rejected one at right angles, which leaves its score behind.
  EXPECT_EQ(s->mGrindScore, 100000000);
}

TEST_F(RailTest, NoGrindButtonUnlocksAndLeavesTheFieldsAlone) {
  trgw::File f = Start();
  Rail(f, {2}, {0, -100, -1000});
  Rail(f, {}, {0, -100, 1000});
  Install(f);
  Rail_Init();
  CVesk* s = Mover(U(20, -101, -10), U(20, -100, 10));
  PadRecords[0].buttons[0].held = 0;
  s->mGrindLock = 1;
  Rail_FindGrind(s);
  EXPECT_EQ(s->mGrindLock, 0);
  EXPECT_EQ(s->mGrindFound, 0);
  PadRecords[0].buttons[0].held = 1;
  // The rail is skipped while the delay runs and its number matches; once the delay is 0 it is
  // found again, though mRegrabRail still names it.
  s->mRegrabDelay = 5;
  s->mRegrabRail = 1;
  Rail_FindGrind(s);
  EXPECT_EQ(s->mGrindFound, 0);  // the rail just left is skipped
  s->mRegrabDelay = 0;
  Rail_FindGrind(s);
  EXPECT_EQ(s->mGrindFound, 1);
}

TEST_F(RailTest, TheDemoParkHasItsRails) {
  const std::vector<uint8_t> bytes = trgw::DemoParkTrg();
  auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_TRUE(Trig_Install(block, static_cast<uint32_t>(bytes.size()), "park"));
  // Cleared after the install, so the check that follows covers reports from building the rails
  // alone.
  sktest::Reports().clear();
  Rail_Init();
  EXPECT_TRUE(sktest::Reports().empty());
  // Ledge, handrail, bend, square, the branch and its unfollowed link, the
  // disabled one, the quarter pipe's coping.
  EXPECT_EQ(RailCount(), 8);
  int disabled = 0;
  for (CRail* r = RailList; r != nullptr; r = r->mNext) disabled += r->mEnabled == 0;
  EXPECT_EQ(disabled, 1);
}

}  // namespace
