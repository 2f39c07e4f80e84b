/*
 * Tests the linked lists of bodies and the passes that run them. A body links itself into the list
 * it is built with; Ob_ProcessList and Ob_ProcessSimpleList walk that list, run live bodies and
 * take killed ones through marking to deletion, while the full pass also parks distant bodies and
 * steps fades, shadows and animation. Ob_Suspend and Ob_WakeSuspended move bodies between their
 * home list and SuspendedList. The lists, PlayerCount and heap counter are global, so tests delete
 * what they build, and a Counters object has to outlive the bodies that report to it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/engine/anim.h"
#include "game/engine/item.h"
#include "obtest.h"
#include "testbody.h"

namespace {

using obtest::CountReports;
using obtest::Counters;
using obtest::InList;
using obtest::ListConsistent;
using obtest::ListLength;
using obtest::ObBody;
using obtest::Units;

// The inherited SetUp empties the lists and notes the heap level that HeapGrowth measures from.
// Resetting only nulls the list heads and frees no body, so a test has to delete its own bodies
// and skaters before it checks the heap.
class ListTest : public obtest::ObjectTest {};

using PassFn = void (*)(CBody**);

// Kills during a pass are never freed in that pass: marked by the next pass
// that sees them, deleted by the one after.
TEST_F(ListTest, KilledObjectsAreMarkedThenDeletedOnTheNextPass) {
  const PassFn passes[] = {&Ob_ProcessList, &Ob_ProcessSimpleList};
  for (PassFn pass : passes) {
    Counters c;
    // Pushed at the head: the list runs a, b, d.
    auto* d = new ObBody(&BaddyList, &c, 4);
    auto* b = new ObBody(&BaddyList, &c, 2);
    auto* a = new ObBody(&BaddyList, &c, 1);
    // a kills d (later in the list) and b kills a (already handled).
    a->onAI = [d](ObBody*) { d->Kill(); };
    b->onAI = [a](ObBody*) { a->Kill(); };

    // Walk order decides what is seen: a runs and kills d, b runs and kills a, then d is reached
    // already killed and is marked without running. a had been passed before its kill, so it
    // carries no mark yet and ai stands at 2.
    pass(&BaddyList);  // d is seen killed in the pass that killed it
    EXPECT_EQ(c.destroyed, 0);
    EXPECT_TRUE(d->mFlags & BODY_MARKED);
    EXPECT_FALSE(a->mFlags & BODY_MARKED);
    EXPECT_EQ(c.ai, 2);
    a->onAI = nullptr;
    // b still runs in the next two passes. In the second of them a is deleted before b's turn, so
    // a hook left in place would call Kill through a dangling pointer.
    b->onAI = nullptr;

    pass(&BaddyList);  // d deleted, a marked
    EXPECT_EQ(c.destroyed, 1);
    EXPECT_FALSE(InList(BaddyList, d));
    EXPECT_TRUE(a->mFlags & BODY_MARKED);
    EXPECT_EQ(c.ai, 3);  // only b ran

    pass(&BaddyList);  // a deleted
    EXPECT_EQ(c.destroyed, 2);
    EXPECT_EQ(ListLength(BaddyList), 1);
    EXPECT_TRUE(ListConsistent(BaddyList));
    EXPECT_EQ(b->Kill(), 0);
    EXPECT_EQ(b->Kill(), 1);  // already killed
    // b needs two passes of its own: the first marks it, the second deletes it and leaves the head
    // null, making three destroyed with d and a.
    pass(&BaddyList);
    pass(&BaddyList);
    EXPECT_EQ(BaddyList, nullptr);
    EXPECT_EQ(c.destroyed, 3);
  }
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(ListTest, FullPassRunsPreUpdateThenAISimplePassOnlyAI) {
  Counters c;
  auto* b = new ObBody(&BaddyList, &c, 7);
  Ob_ProcessList(&BaddyList);
  // The sign tells the hooks apart: -7 is logged by the pre-update and 7 by the AI, so the simple
  // pass below adds a lone 7.
  EXPECT_EQ(c.order, (std::vector<int>{-7, 7}));
  Ob_ProcessSimpleList(&BaddyList);
  EXPECT_EQ(c.order, (std::vector<int>{-7, 7, 7}));
  delete b;
}

TEST_F(ListTest, SuspensionAtExactlyTheDistance) {
  Counters c;
  CVesk* skater = obtest::MakeSkater(0, Units(0, 0, 0));
  auto* near = new ObBody(&BaddyList, &c, 1);
  auto* far = new ObBody(&BaddyList, &c, 2);
  near->mPos = Units(13000, 0, 0);
  far->mPos = Units(13001, 0, 0);

  // far was linked last, so the pass meets it first and moves it to SuspendedList in mid-walk.
  // near must still run afterwards, so the walk cannot carry on through far's links once they
  // belong to the other list.
  Ob_ProcessList(&BaddyList);
  EXPECT_EQ(near->mSkaterDistance, 13000u);
  EXPECT_EQ(far->mSkaterDistance, 13001u);
  EXPECT_TRUE(InList(BaddyList, near));
  EXPECT_FALSE(near->mFlags & BODY_SUSPENDED);
  EXPECT_TRUE(InList(SuspendedList, far));
  EXPECT_FALSE(InList(BaddyList, far));
  EXPECT_TRUE(far->mFlags & BODY_SUSPENDED);
  // Ob_WakeSuspended is given no list, so the body itself has to remember the address of the head
  // it came from.
  EXPECT_EQ(far->mHomeList, &BaddyList);
  EXPECT_EQ(c.onSuspend, 1);
  EXPECT_EQ(c.order, (std::vector<int>{-1, 1}));  // the suspended one did not run

  // Still out of reach: stays.
  Ob_WakeSuspended();
  EXPECT_TRUE(InList(SuspendedList, far));

  // The skater comes within reach again.
  skater->mPos = Units(1, 0, 0);
  // The gap is now 13001 - 1 = 13000, which counts as within reach, the same inclusive limit that
  // kept near active.
  Ob_WakeSuspended();
  EXPECT_EQ(SuspendedList, nullptr);
  EXPECT_TRUE(InList(BaddyList, far));
  EXPECT_FALSE(far->mFlags & BODY_SUSPENDED);
  EXPECT_TRUE(ListConsistent(BaddyList));
  EXPECT_EQ(CountReports("ASSERT"), 0);

  delete near;
  delete far;
  obtest::DeleteSkater(skater);
  EXPECT_EQ(HeapGrowth(), 0u);
}

// The body stands at 30000, the skaters at 0 and 20000. One player: only the skater made with
// index 0 counts, giving 30000 and suspension, although the other was linked last. Two players:
// the smaller of 30000 and 10000 keeps it active. Two players with one skater present: back to
// 30000.
TEST_F(ListTest, NearerOfTwoSkatersCountsOnlyWithTwoPlayers) {
  struct Case {
    int32_t players;
    bool second;
    bool wantSuspended;
  } cases[] = {{1, true, true}, {2, true, false}, {2, false, true}};
  for (const Case& k : cases) {
    Counters c;
    PlayerCount = k.players;
    CVesk* s0 = obtest::MakeSkater(0, Units(0, 0, 0));
    CVesk* s1 = k.second ? obtest::MakeSkater(1, Units(20000, 0, 0)) : nullptr;
    auto* b = new ObBody(&BaddyList, &c, 1);
    b->mPos = Units(30000, 0, 0);
    Ob_ProcessList(&BaddyList);
    EXPECT_EQ((b->mFlags & BODY_SUSPENDED) != 0, k.wantSuspended) << k.players << " " << k.second;
    EXPECT_EQ(b->mSkaterDistance, k.wantSuspended ? 30000u : 10000u);
    delete b;
    if (s1) obtest::DeleteSkater(s1);
    obtest::DeleteSkater(s0);
  }
}

TEST_F(ListTest, WakeWithOneAndWithTwoPlayers) {
  Counters c;
  CVesk* s0 = obtest::MakeSkater(0, Units(0, 0, 0));
  CVesk* s1 = obtest::MakeSkater(1, Units(25000, 0, 0));
  auto* b = new ObBody(&BaddyList, &c, 1);
  b->mPos = Units(30000, 0, 0);
  // Ob_Suspend does not measure distance: s1 is only 5000 away here and b is parked all the same.
  Ob_Suspend(b, &BaddyList);
  ASSERT_TRUE(InList(SuspendedList, b));

  // One player: only the head of MechList (the last skater linked) counts.
  PlayerCount = 1;
  s1->mPos = Units(-30000, 0, 0);
  s0->mPos = Units(25000, 0, 0);  // s0 is the second of MechList
  Ob_WakeSuspended();
  EXPECT_TRUE(InList(SuspendedList, b));

  // Two players: the nearer of the head and its successor.
  PlayerCount = 2;
  // s1 is now 60000 from b and s0 is 5000 away. The one-player call saw only the 60000; the nearer
  // of the two is within 13000, so b goes home.
  Ob_WakeSuspended();
  EXPECT_TRUE(InList(BaddyList, b));
  EXPECT_EQ(SuspendedList, nullptr);

  delete b;
  obtest::DeleteSkater(s1);
  obtest::DeleteSkater(s0);
}

TEST_F(ListTest, WithoutASkaterNothingIsSuspended) {
  Counters c;
  auto* b = new ObBody(&BaddyList, &c, 1);
  b->mPos = Units(100000, 0, 0);
  // With no skater to measure from, the distance is stored as 0, and even a body at 100000 runs as
  // usual.
  Ob_ProcessList(&BaddyList);
  EXPECT_TRUE(InList(BaddyList, b));
  EXPECT_EQ(c.ai, 1);
  EXPECT_EQ(b->mSkaterDistance, 0u);

  // Suspended earlier: woken while no skater is there; one suspended by a
  // trigger command (not suspendable) stays.
  auto* held = new ObBody(&BaddyList, &c, 2);
  Ob_Suspend(b, &BaddyList);
  // Ob_Suspend ignores this bit but Ob_WakeSuspended respects it, so a body without it is parked
  // until something other than the distance check brings it back.
  held->mFlags &= uint16_t(~BODY_SUSPENDABLE);
  Ob_Suspend(held, &BaddyList);
  Ob_WakeSuspended();
  EXPECT_TRUE(InList(BaddyList, b));
  EXPECT_TRUE(InList(SuspendedList, held));
  delete b;
  delete held;  // its destructor returns it home first
  EXPECT_EQ(SuspendedList, nullptr);
  EXPECT_EQ(BaddyList, nullptr);
}

TEST_F(ListTest, NotSuspendableStaysActiveFarAway) {
  Counters c;
  CVesk* s0 = obtest::MakeSkater(0, Units(0, 0, 0));
  auto* b = new ObBody(&PowerUpList, &c, 1);
  b->mFlags &= uint16_t(~BODY_SUSPENDABLE);
  b->mPos = Units(0, 0, 50000);
  Ob_ProcessList(&PowerUpList);
  EXPECT_TRUE(InList(PowerUpList, b));
  EXPECT_EQ(c.ai, 1);
  delete b;
  obtest::DeleteSkater(s0);
}

TEST_F(ListTest, SuspendWithoutListOrTwiceIsRefused) {
  Counters c;
  auto* a = new ObBody(&BaddyList, &c, 1);
  auto* b = new ObBody(&BaddyList, &c, 2);
  // The refusal comes before any change: the report is made, but the suspend hook is not called
  // and a keeps its place and flags.
  Ob_Suspend(a, nullptr);
  EXPECT_EQ(CountReports("woops"), 1);
  EXPECT_EQ(c.onSuspend, 0);
  EXPECT_TRUE(InList(BaddyList, a));
  EXPECT_FALSE(a->mFlags & BODY_SUSPENDED);

  Ob_Suspend(b, &BaddyList);
  // b is already in SuspendedList. Linking it there a second time would corrupt the chain, so the
  // flag is tested first and the call only reports.
  Ob_Suspend(b, &BaddyList);
  EXPECT_EQ(CountReports("Suspended flag illegally set"), 1);
  EXPECT_EQ(c.onSuspend, 1);
  EXPECT_EQ(ListLength(SuspendedList), 1);
  EXPECT_TRUE(ListConsistent(SuspendedList));
  EXPECT_TRUE(ListConsistent(BaddyList));
  delete a;
  delete b;
  EXPECT_EQ(BaddyList, nullptr);
  EXPECT_EQ(SuspendedList, nullptr);
}

TEST_F(ListTest, UnlinkOfASuspendedObjectReturnsItHomeFirst) {
  Counters c;
  auto* a = new ObBody(&BaddyList, &c, 1);
  auto* b = new ObBody(&BaddyList, &c, 2);
  auto* s = new ObBody(&BaddyList, &c, 3);
  Ob_Suspend(b, &BaddyList);
  ASSERT_EQ(ListLength(BaddyList), 2);
  // b is in SuspendedList, not in the list named here. It is first linked back into BaddyList and
  // then taken out, so it ends in neither and the length is still 2.
  Ob_UnlinkFromList(b, &BaddyList);
  EXPECT_EQ(SuspendedList, nullptr);
  EXPECT_FALSE(b->mFlags & BODY_SUSPENDED);
  EXPECT_FALSE(InList(BaddyList, b));
  EXPECT_EQ(ListLength(BaddyList), 2);
  EXPECT_TRUE(ListConsistent(BaddyList));
  Ob_LinkToList(b, &BaddyList);  // so that its destructor finds it
  delete a;
  delete b;
  delete s;
  EXPECT_EQ(BaddyList, nullptr);
}

TEST_F(ListTest, LinkPushesAtTheHead) {
  Counters c;
  auto* a = new ObBody(&CameraList, &c, 1);
  auto* b = new ObBody(&CameraList, &c, 2);
  EXPECT_EQ(CameraList, b);
  EXPECT_EQ(b->mNext, a);
  EXPECT_EQ(a->mPrev, b);
  EXPECT_EQ(b->mPrev, nullptr);
  // Removing the head has to move CameraList on to a and clear a's back link, or a would still
  // point at a body outside the list.
  Ob_UnlinkFromList(b, &CameraList);
  EXPECT_EQ(CameraList, a);
  EXPECT_EQ(a->mPrev, nullptr);
  Ob_LinkToList(b, &CameraList);
  delete a;
  delete b;
}

TEST_F(ListTest, ClearFrameFlagsKeepsBitZero) {
  Counters c;
  auto* a = new ObBody(&EnvironmentalObjectList, &c, 1);
  auto* b = new ObBody(&EnvironmentalObjectList, &c, 2);
  a->mFrameFlags = 0xFFFF;
  b->mFrameFlags = 0x0006;
  Ob_ClearFrameFlags(EnvironmentalObjectList);
  EXPECT_EQ(a->mFrameFlags, 1);
  EXPECT_EQ(b->mFrameFlags, 0);
  delete a;
  delete b;
}

TEST_F(ListTest, ColourFadeFlashesAndRestores) {
  Counters c;
  auto* b = new ObBody(&PowerUpList, &c, 1);
  b->mColour = 0x00203040;
  b->mItemFlags |= ITEM_TINTED;
  // The flash shows the given colour at once, and the frame count is one more than asked: three
  // steps fade and the fourth restores. Each channel moves by (128 - 255) / 3 = -42, so the fade
  // heads for 128 and not for the saved colour, which returns in one jump on the last step.
  Ob_SetColourFade(b, 3, 255, 255, 255);
  EXPECT_EQ(b->mColour, 0x00FFFFFFu);
  EXPECT_EQ(b->mFadeFrames, 4);
  EXPECT_EQ(b->mSavedColour, 0x00203040u | SAVED_COLOUR_VALID | SAVED_COLOUR_TINTED);
  const uint32_t seq[] = {0xD5D5D5, 0xABABAB, 0x818181};  // 255 - 42 per step
  for (uint32_t want : seq) {
    Ob_ProcessList(&PowerUpList);  // the pass steps the fade
    EXPECT_EQ(b->mColour, want);
    EXPECT_TRUE(b->mItemFlags & ITEM_TINTED);
  }
  Ob_ProcessList(&PowerUpList);
  EXPECT_EQ(b->mColour, 0x00203040u);
  EXPECT_TRUE(b->mItemFlags & ITEM_TINTED);
  EXPECT_EQ(b->mSavedColour, 0u);
  EXPECT_EQ(b->mFadeFrames, 0);
  delete b;
}

TEST_F(ListTest, ColourFadeOfAnUntintedItemAndARestart) {
  CItem* item = new CItem();
  item->mColour = 0x123456;
  // Steps are (128 - channel) / 2, cut toward zero: 64, 0 and -63 for 0, 128 and 255. The first
  // channel is the lowest byte of mColour.
  Ob_SetColourFade(item, 2, 0, 128, 255);
  EXPECT_EQ(item->mFadeStep[0], 64);
  EXPECT_EQ(item->mFadeStep[1], 0);
  EXPECT_EQ(item->mFadeStep[2], -63);
  Ob_StepColourFade(item);
  // A second flash while fading keeps the colour saved by the first.
  Ob_SetColourFade(item, 1, 10, 20, 30);
  EXPECT_EQ(item->mSavedColour & SAVED_COLOUR_MASK, 0x123456u);
  EXPECT_EQ(item->mColour, 0x1E140Au);
  // One fade frame takes two steps, the second being the restore. The item was untinted when its
  // colour was saved, so the tint flag goes too.
  Ob_StepColourFade(item);
  Ob_StepColourFade(item);
  EXPECT_EQ(item->mColour, 0x123456u);
  EXPECT_FALSE(item->mItemFlags & ITEM_TINTED);

  // Zero frames sets the colour for good: it is tinted at once and no fade is started.
  Ob_SetColourFade(item, 0, 1, 2, 3);
  EXPECT_EQ(item->mColour, 0x030201u);
  EXPECT_TRUE(item->mItemFlags & ITEM_TINTED);
  EXPECT_EQ(item->mFadeFrames, 0);

  // Negative: from neutral toward the colour, nothing saved.
  Ob_SetColourFade(item, -4, 0, 128, 255);
  EXPECT_EQ(item->mColour, NEUTRAL_COLOUR);
  EXPECT_EQ(item->mFadeFrames, 4);
  // Each channel moves a quarter of its way from 128: (0 - 128) / 4 = -32 gives 0x60, 128 stays at
  // 0x80, and (255 - 128) / 4 = 31 gives 0x9F.
  Ob_StepColourFade(item);
  EXPECT_EQ(item->mColour, 0x9F8060u);
  EXPECT_EQ(item->mSavedColour, 0u);
  delete item;
}

TEST_F(ListTest, ShadowFollowsTheBody) {
  Counters c;
  CVesk* s0 = obtest::MakeSkater(0, Units(0, 0, 0));
  auto* b = new ObBody(&BaddyList, &c, 1);
  Ob_EnableShadow(b);
  b->mGroundNormal = CSVector{0, -4096, 0};
  b->mGroundPos = Units(1, 2, 3);
  struct Case {
    int16_t height;
    uint32_t grey;
  } cases[] = {{0, 21}, {150, 10}, {299, 0}, {400, 0}, {-300, 42}};
  // The greys fit 21 * (300 - height) / 300, cut to a whole number and held at 0 from below: 150
  // gives 10.5, so 10, and 400 gives 0. There is no such limit at the other end, so a body 300
  // below the ground gets 42.
  for (const Case& k : cases) {
    b->mHeightAboveGround = k.height;
    Ob_ProcessList(&BaddyList);
    ASSERT_NE(b->mShadow, nullptr);
    EXPECT_EQ(b->mShadow->mQuadColour & 0xFF, k.grey) << k.height;
    EXPECT_EQ((b->mShadow->mQuadColour >> 8) & 0xFF, k.grey);
  }
  CQuadBit* q = b->mShadow;
  EXPECT_EQ(q->mKeep, 1);
  EXPECT_TRUE(q->mQuadColour & QUADBIT_SEMI_TRANS);
  EXPECT_EQ(q->mQuadFlags, 4u);
  EXPECT_EQ(q->mDepthBias, 32);
  EXPECT_EQ(q->mPos.y, b->mGroundPos.y);
  EXPECT_EQ(QuadBitList, q);

  // A zero fade height gives no shadow level rather than a fault.
  b->mShadowFadeHeight = 0;
  Ob_ProcessList(&BaddyList);
  EXPECT_EQ(q->mQuadColour & 0xFF, 0u);

  // The quad goes away with this call, so q must not be read after it.
  Ob_DisableShadow(b);
  EXPECT_EQ(b->mShadow, nullptr);
  EXPECT_EQ(QuadBitList, nullptr);

  // The body's destructor takes its shadow with it.
  Ob_EnableShadow(b);
  Ob_ProcessList(&BaddyList);
  EXPECT_NE(QuadBitList, nullptr);
  delete b;
  EXPECT_EQ(QuadBitList, nullptr);
  obtest::DeleteSkater(s0);
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(ListTest, ShadowBitClearedRemovesTheQuad) {
  Counters c;
  auto* b = new ObBody(&BaddyList, &c, 1);
  Ob_EnableShadow(b);
  Ob_UpdateShadow(b);
  ASSERT_NE(b->mShadow, nullptr);
  // The bit alone governs the shadow: the next update sees it clear and removes the quad without
  // Ob_DisableShadow being called.
  b->mFlags &= uint16_t(~BODY_SHADOW);
  Ob_UpdateShadow(b);
  EXPECT_EQ(b->mShadow, nullptr);
  delete b;
}

TEST_F(ListTest, ItemHelpers) {
  CItem* item = new CItem();
  item->Hide();
  EXPECT_EQ(item->mItemFlags, ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1);
  // Hide sets the bits of both views, but Show without an argument clears only that of view 0.
  item->Show();
  EXPECT_EQ(item->mItemFlags, ITEM_HIDDEN_VIEW1);

  // The record is little-endian: three 32-bit positions, then three 16-bit angles, 18 bytes in
  // all. The alignment matters, since Ob_ReadPosition reports an address that is not aligned, as
  // rec + 2 shows further down.
  alignas(4) uint8_t rec[20] = {};
  const int32_t pos[3] = {5, -2, 70000};
  for (int i = 0; i < 3; i++) {
    uint32_t v = uint32_t(pos[i]);
    for (int k = 0; k < 4; k++) rec[4 * i + k] = uint8_t(v >> (8 * k));
  }
  rec[12] = 0x00;
  rec[13] = 0x04;  // 1024
  rec[14] = 0xFF;
  rec[15] = 0xFF;  // -1
  rec[16] = 0x34;
  rec[17] = 0x12;
  const uint8_t* next = Ob_ReadPosition(item, rec);
  EXPECT_EQ(next, rec + 12);
  EXPECT_EQ(item->mPos.x, 5 * 4096);
  EXPECT_EQ(item->mPos.y, -2 * 4096);
  EXPECT_EQ(item->mPos.z, int32_t(uint32_t(70000) << 12));
  EXPECT_EQ(Ob_ReadAngles(item, next), rec + 18);
  EXPECT_EQ(item->mAngles.x, 1024);
  EXPECT_EQ(item->mAngles.y, -1);
  EXPECT_EQ(item->mAngles.z, 0x1234);
  EXPECT_EQ(CountReports("Bad alignment"), 0);
  Ob_ReadPosition(item, rec + 2);
  EXPECT_EQ(CountReports("Bad alignment"), 1);

  std::strcpy(SpoolRegions[5].name, "board");
  item->mModelIndex = 9;
  // Names match regardless of case, and a new model starts again at index 0. A name that is not
  // found sets the region to 255.
  Ob_SetModel(item, "BOARD");
  EXPECT_EQ(item->mRegion, 5);
  EXPECT_EQ(item->mModelIndex, 0);
  Ob_SetModel(item, "missing");
  EXPECT_EQ(item->mRegion, 255);
  Ob_SetModel(item, nullptr);
  EXPECT_EQ(CountReports("a PSX file is NULL"), 1);
  EXPECT_EQ(item->mRegion, 255);
  delete item;
}

TEST_F(ListTest, SetOrClearFlag) {
  Counters c;
  auto* b = new ObBody(&BaddyList, &c, 1);
  EXPECT_EQ(Ob_SetOrClearFlag(b, 1, 0x05), 1);
  EXPECT_EQ(b->mFlags2, 0x05);
  EXPECT_EQ(Ob_SetOrClearFlag(b, 1, 0x04), 0);  // already set: unchanged
  // 0x04 of the mask is already set, so the whole call is refused and 0x08 is not added either.
  // The result is 1 only when bits were really set; clearing returns 0.
  EXPECT_EQ(Ob_SetOrClearFlag(b, 1, 0x0C), 0);
  EXPECT_EQ(b->mFlags2, 0x05);
  EXPECT_EQ(Ob_SetOrClearFlag(b, 0, 0x01), 0);
  EXPECT_EQ(b->mFlags2, 0x04);
  EXPECT_EQ(Ob_IsKilled(b), 0);
  b->Kill();
  EXPECT_EQ(Ob_IsKilled(b), 1);
  b->ClearFlag10();
  EXPECT_FALSE(b->mFlags & BODY_TARGET);
  delete b;
}

TEST_F(ListTest, SuperDestructorFreesItsBuffers) {
  CSuper* s = new CSuper();
  s->mTweenTransforms = static_cast<CompactTransform*>(Mem_Alloc(240, 1, 1));
  s->mTweenPartTable = Mem_Alloc(64, 1, 1);
  s->mDecodeBuffer = Mem_Alloc(1000, 1, 1);
  s->CalculationOrder = Mem_Alloc(20, 1, 1);
  delete s;
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(ListTest, ObjectsAreZeroedAndAligned) {
  // Dirty the arena, then allocate objects over it.
  void* junk = Mem_Alloc(4000, 0, 1);
  // The non-zero fill makes the test count: fresh arena memory might be zero by chance, while
  // reused memory is zero only if Ob_NewZeroed clears it.
  std::memset(junk, 0x5A, 4000);
  Mem_Free(junk);
  // Sizes 40 to 47 cover each remainder of a division by 8, so alignment cannot come merely from
  // round sizes.
  for (int i = 0; i < 8; i++) {
    uint8_t* p = static_cast<uint8_t*>(Ob_NewZeroed(uint32_t(40 + i)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) & 7, 0u);
    for (int k = 0; k < 40 + i; k++) ASSERT_EQ(p[k], 0) << i;
    Ob_Delete(p);
  }
  Ob_Delete(nullptr);
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(ListTest, EnvironmentItemArrays) {
  CItem* items = new CItem[6];
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(items[i].mScale[2], 4096);
    EXPECT_EQ(items[i].mLightMatrix, &DefaultLightRecord);
    // Each item is checked, not just the first: all six are aligned only if the array starts on 8
    // bytes and the item size is a multiple of 8.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&items[i]) & 7, 0u);
  }
  delete[] items;
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(ListTest, AnimatedBodiesStepInTheFullPassOnly) {
  std::vector<uint8_t> table(4 + 8);
  table[0] = 1;
  table[8] = 40;  // animation 0: 40 frames
  SpoolRegions[2].animations = table.data();
  Counters c;
  auto* s = new obtest::ObSuper(&BackgroundList, &c, 1);
  s->mRegion = 2;
  CycleAnim(s, 0, 1);
  Ob_ProcessSimpleList(&BackgroundList);
  EXPECT_EQ(s->mFrame, 0);
  // The simple pass left the frame at 0 although it ran the AI. Two full passes reach 2.5 frames,
  // of which mFrame shows the whole part, and ai counts all three passes.
  Ob_ProcessList(&BackgroundList);
  Ob_ProcessList(&BackgroundList);
  EXPECT_EQ(s->mFrame, 2);  // 2.5 frames
  EXPECT_EQ(c.ai, 3);
  delete s;
}

}  // namespace
