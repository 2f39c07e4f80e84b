// A headless world: two skaters moving through a level of bodies in several
// lists, run through the per-frame passes in the game's order for a few
// hundred frames with kills, spawns, suspension, shadows, fades and box
// effects, checking the lists after every frame and the heap at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "game/engine/anim.h"
#include "game/engine/obutils.h"
#include "game/engine/utils.h"
#include "obtest.h"
#include "testbody.h"

namespace {

using obtest::Counters;
using obtest::InList;
using obtest::ListConsistent;
using obtest::ObBody;
using obtest::ObSuper;
using obtest::Units;

// Random bodies are spawned into the object lists, given random kills, fades and flags, and then
// taken through the frame passes by RunFrame. CheckLists walks the lists afterwards and balances
// what it finds against the ids handed out and the deletions counted in c_. The bodies hold a
// pointer to c_, so they must be gone before the fixture is. The random draws start from a fixed
// seed, so adding, removing or reordering a draw changes the whole scenario that follows. One test
// looks at the long-run health of the lists and heap, the other at when a killed body may be
// freed.
constexpr uint8_t kRegion = 4;
constexpr int kFrames = 300;

class WorldTest : public obtest::ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // Animation table: three animations of 30, 12 and 50 frames.
    const uint32_t words[] = {3, 0, 30, 0, 12, 0, 50};
    // Each word is stored low byte first, so 30 becomes the bytes 30, 0, 0, 0. The region keeps a
    // bare pointer into table_, which must therefore not grow once that pointer is taken.
    for (uint32_t w : words) {
      for (int i = 0; i < 4; i++) table_.push_back(uint8_t(w >> (8 * i)));
    }
    SpoolRegions[kRegion].animations = table_.data();
    std::strcpy(SpoolRegions[kRegion].name, "world");
    SpoolRegions[kRegion].state = SPOOL_STATE_PROCESSED;
    Utils_SeedRand(UTILS_LEVEL_SEED);
  }

  CBody** RandomList() {
    // BaddyList stands twice, so it gets about a third of the bodies. The heads are passed by
    // address because linking and unlinking may have to change them.
    static CBody** const lists[] = {&BaddyList, &BaddyList, &PowerUpList, &EnvironmentalObjectList,
                                    &BackgroundList, &CameraList};
    return lists[Utils_Rand(6)];
  }

  CVector RandomPos() { return Units(Utils_Rand(60000) - 30000, Utils_Rand(200) - 100, Utils_Rand(60000) - 30000); }

  void Spawn() {
    CBody** list = RandomList();
    // Ids start at 1, which keeps them distinct from the negated ids PreUpdate records and makes
    // nextId_ - 1 the number of bodies spawned.
    const int id = nextId_++;
    CBody* b;
    if (Utils_Rand(3) == 0) {
      auto* s = new ObSuper(list, &c_, id);
      s->mRegion = kRegion;
      if (Utils_Rand(2)) CycleAnim(s, uint32_t(Utils_Rand(3)), Utils_Rand(2) ? 1 : -1);
      else RunAnim(s, uint32_t(Utils_Rand(4)), -1, 0, Utils_Rand(3));  // animation 3 is reported
      if (Utils_Rand(4) == 0) {
        s->mAnimMode = ANIM_PINGPONG;
        // The start lies in 0 to 9 and the end in 11 to 20, so the range is never empty or
        // reversed.
        s->mPingPongFrom = int16_t(Utils_Rand(10));
        s->mPingPongTo = int16_t(Utils_Rand(10) + 11);
        s->mPingPongStart = int16_t(FrameStepWhole);
      }
      b = s;
    } else {
      auto* o = new ObBody(list, &c_, id);
      // Some kill their successor in the middle of the pass.
      if (Utils_Rand(5) == 0) {
        // The draw happens only when there is a successor. The pass is still walking the list
        // here, so the killed neighbour must stay linked until the walk has moved on.
        o->onAI = [](ObBody* self) {
          if (self->mNext != nullptr && Utils_Rand(8) == 0) static_cast<CBody*>(self->mNext)->Kill();
        };
      }
      b = o;
    }
    b->mPos = RandomPos();
    b->mCollisionRadius = uint16_t(Utils_Rand(100));
    if (Utils_Rand(3) == 0) {
      Ob_EnableShadow(b);
      b->mGroundNormal = CSVector{0, -4096, 0};
      b->mGroundPos = b->mPos;
      b->mHeightAboveGround = int16_t(Utils_Rand(400));
    }
    if (Utils_Rand(10) == 0) b->mFlags &= uint16_t(~BODY_SUSPENDABLE);
    // The entry stays after the body is deleted, so a reader must look for the id in destroyedIds
    // before following the pointer.
    objects_[id] = b;
  }

  // MechList is left out so that the skaters are never picked as victims. Suspended bodies are
  // included, and so are killed ones that are still linked.
  std::vector<CBody*> LiveObjects() {
    std::vector<CBody*> out;
    for (CBody* head : {BaddyList, PowerUpList, EnvironmentalObjectList, BackgroundList, CameraList, SuspendedList}) {
      for (CItem* p = head; p != nullptr; p = p->mNext) out.push_back(static_cast<CBody*>(p));
    }
    return out;
  }

  void RunFrame() {
    FrameStep = 256;
    FrameStepWhole += 2;
    Ob_ClearFrameFlags(BaddyList);
    Ob_ClearFrameFlags(EnvironmentalObjectList);
    Ob_ProcessList(&MechList);
    Ob_ProcessList(&PowerUpList);
    Ob_ProcessSimpleList(&EnvironmentalObjectList);
    Ob_ProcessSimpleList(&BackgroundList);
    // Waking comes before the BaddyList pass, so a body that returns to that list here still gets
    // its turn in this frame.
    Ob_WakeSuspended();
    Ob_ProcessList(&BaddyList);
    Ob_ProcessList(&CameraList);
    Utils_ResetFrameWord();
  }

  void CheckLists() {
    std::set<const CItem*> seen;
    for (CBody* head : {MechList, BaddyList, PowerUpList, EnvironmentalObjectList, BackgroundList, CameraList}) {
      // This check has a step limit and the walk below has none, so it must come first to catch a
      // list that loops.
      ASSERT_TRUE(ListConsistent(head));
      for (CItem* p = head; p != nullptr; p = p->mNext) {
        ASSERT_TRUE(seen.insert(p).second) << "object in two lists";
        ASSERT_FALSE(static_cast<CBody*>(p)->mFlags & BODY_SUSPENDED);
      }
    }
    ASSERT_TRUE(ListConsistent(SuspendedList));
    for (CItem* p = SuspendedList; p != nullptr; p = p->mNext) {
      ASSERT_TRUE(seen.insert(p).second) << "object in two lists";
      ASSERT_TRUE(static_cast<CBody*>(p)->mFlags & BODY_SUSPENDED);
    }
    // Every object still held is linked somewhere; every other one was deleted.
    ASSERT_EQ(seen.size(), size_t(obtest::ListLength(MechList) + nextId_ - 1 - c_.destroyed));
  }

  Counters c_;
  std::map<int, CBody*> objects_;
  int nextId_ = 1;

 private:
  std::vector<uint8_t> table_;
};

TEST_F(WorldTest, HeadlessTickWithBodiesInSeveralLists) {
  PlayerCount = 2;
  CVesk* s0 = obtest::MakeSkater(0, Units(-20000, 0, 0));
  CVesk* s1 = obtest::MakeSkater(1, Units(20000, 0, 0));
  for (int i = 0; i < 80; i++) Spawn();

  int suspensions = 0, wakes = 0, maxSuspended = 0;
  for (int frame = 0; frame < kFrames; frame++) {
    // The skaters sweep across the level and back.
    s0->mPos.x += 300 * 4096;
    // This skater goes from 20000 down to -19600 in 100 frames and then jumps back, while the
    // other moves 300 units a frame without turning and ends at 70000. Bodies thus come near a
    // skater and are left behind again.
    s1->mPos.x = Units(20000 - (frame % 100) * 400, 0, 0).x;

    std::vector<CBody*> live = LiveObjects();
    if (!live.empty()) {
      // The same body can be drawn twice, or be dead already, so Kill has to bear repeated calls.
      // The snapshot is used again for the fade, which relies on Kill not deleting at once.
      for (int k = Utils_Rand(3); k > 0; k--) {
        CBody* victim = live[size_t(Utils_Rand(int32_t(live.size())))];
        victim->Kill();
      }
      CBody* faded = live[size_t(Utils_Rand(int32_t(live.size())))];
      if (Utils_Rand(4) == 0) Ob_SetColourFade(faded, Utils_Rand(9) - 4, Utils_Rand(256), 128, 255);
    }
    for (int k = Utils_Rand(3); k > 0; k--) Spawn();
    if (frame % 37 == 0) {
      const CVector c = RandomPos();
      // Spawn heights and the box centre both lie within -100 to 99, so the half height of 500
      // excludes no spawned position and x and z decide.
      Utils_KillObjectsInBox(CVector{c.x - 2000 * 4096, c.y - 500 * 4096, c.z - 2000 * 4096},
                             CVector{c.x + 2000 * 4096, c.y + 500 * 4096, c.z + 2000 * 4096});
    }
    if (frame % 23 == 0) {
      TriggerSkater = (frame & 1) ? s0 : s1;
      Utils_HideItemsInBox(Units(-5000, -500, -5000), Units(5000, 500, 5000), frame & 2, 1);
      TriggerSkater = nullptr;
    }
    if (frame % 11 == 0) Utils_AddAreaEvent(RandomPos(), 1, 2, 3, Utils_Rand(5));

    const int suspendedBefore = obtest::ListLength(SuspendedList);
    const int onSuspendBefore = c_.onSuspend;
    RunFrame();
    suspensions += c_.onSuspend - onSuspendBefore;
    const int suspendedAfter = obtest::ListLength(SuspendedList);
    // With 10 suspended before, 3 newly suspended and 12 after, one must have left, by waking or
    // by deletion. The counter therefore counts frames, not bodies.
    if (suspendedAfter < suspendedBefore + (c_.onSuspend - onSuspendBefore)) wakes++;
    maxSuspended = std::max(maxSuspended, suspendedAfter);
    CheckLists();
    // A failed ASSERT inside CheckLists returns from that helper alone, so the loop has to be
    // stopped here.
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(suspensions, 10);
  EXPECT_GT(wakes, 5);
  EXPECT_GT(maxSuspended, 0);
  EXPECT_GT(c_.destroyed, 100);
  EXPECT_NE(QuadBitList, nullptr);  // shadows are up

  // Level clean-up: everything still held goes.
  for (CBody** list : {&BaddyList, &PowerUpList, &EnvironmentalObjectList, &BackgroundList, &CameraList,
                       &SuspendedList}) {
    // The loop advances because the destructor unlinks the head. The guard ends it if the head
    // ever stays put.
    int guard = 0;
    while (*list != nullptr && guard++ < 100000) delete *list;
  }
  obtest::DeleteSkater(s0);
  obtest::DeleteSkater(s1);
  EXPECT_EQ(MechList, nullptr);
  EXPECT_EQ(QuadBitList, nullptr);
  EXPECT_EQ(c_.destroyed, nextId_ - 1);
  EXPECT_EQ(HeapGrowth(), 0u);
}

// Objects killed during a frame are still there when the frame ends, and
// gone two passes later.
TEST_F(WorldTest, KillsNeverFreeInTheirOwnFrame) {
  for (int i = 0; i < 40; i++) Spawn();
  for (int frame = 0; frame < 60; frame++) {
    std::vector<int> killed;
    for (auto& [id, obj] : objects_) {
      // This test comes first because the pointer of a destroyed body may not be read, not even
      // for its flags.
      if (std::find(c_.destroyedIds.begin(), c_.destroyedIds.end(), id) != c_.destroyedIds.end()) continue;
      if (obj->mFlags & BODY_SUSPENDED) continue;
      if (!Ob_IsKilled(obj) && Utils_Rand(10) == 0) {
        obj->Kill();
        killed.push_back(id);
      }
    }
    // Ids past this index were freed by the coming frame. Bodies killed in earlier frames may be
    // among them, since killed is rebuilt for each frame.
    const size_t before = c_.destroyedIds.size();
    RunFrame();
    for (size_t k = before; k < c_.destroyedIds.size(); k++) {
      EXPECT_EQ(std::find(killed.begin(), killed.end(), c_.destroyedIds[k]), killed.end())
          << "freed in the frame it was killed";
    }
    CheckLists();
    if (HasFatalFailure()) return;
  }
  for (CBody** list : {&BaddyList, &PowerUpList, &EnvironmentalObjectList, &BackgroundList, &CameraList,
                       &SuspendedList}) {
    while (*list != nullptr) delete *list;
  }
  EXPECT_EQ(HeapGrowth(), 0u);
}

}  // namespace
