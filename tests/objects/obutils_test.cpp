/*
 * Tests the helpers that search the object lists by box, distance or view direction and then hide,
 * kill, damage, flag or return what they find. Bodies are placed by hand in whole units, the
 * helper is called on a list or on the global ones, and the effect is read back from flags, counts
 * or Counters. Most helpers skip killed bodies, and several take a body to leave out or a mask of
 * frame flags to skip. Items chained into EnviroItemList are not owned by it, so the head is
 * cleared before they are freed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/engine/obutils.h"
#include "game/engine/utils.h"
#include "obtest.h"
#include "testbody.h"

namespace {

using obtest::Counters;
using obtest::InList;
using obtest::ObBody;
using obtest::Units;

// ResetWorld runs before and after each test, even one that stops at a failed ASSERT, so GameMode,
// TriggerSkater and EnviroItemList do not leak into the next.
class ObUtilsTest : public obtest::ObjectTest {};

TEST_F(ObUtilsTest, HideItemsInBoxPicksTheBitsOfTheTriggerSkater) {
  struct Case {
    int32_t players;
    int32_t mode;
    int trigger;  // -1 none, 0 head of MechList, 1 the other skater
    // 0x41 is 0x40 and 0x01 together. A single bit is used only with two players, in tag, with a
    // trigger skater: 0x40 for the head of MechList, 0x01 for the other. Horse uses both bits even
    // with a trigger.
    uint16_t bits;
  } cases[] = {
      {1, GAMEMODE_CAREER, -1, 0x41}, {1, GAMEMODE_CAREER, 0, 0x41}, {2, GAMEMODE_TAG, -1, 0x41},
      {2, GAMEMODE_TAG, 0, 0x40},     {2, GAMEMODE_TAG, 1, 0x01},    {2, GAMEMODE_HORSE, 0, 0x41},
  };
  Counters c;
  CVesk* other = obtest::MakeSkater(1, Units(0, 0, 0));
  CVesk* head = obtest::MakeSkater(0, Units(0, 0, 0));  // linked last: head of MechList
  ASSERT_EQ(MechList, head);
  auto* p = new ObBody(&PowerUpList, &c, 1);
  p->mPos = Units(5, 5, 5);
  for (const Case& k : cases) {
    PlayerCount = k.players;
    GameMode = k.mode;
    TriggerSkater = k.trigger < 0 ? nullptr : (k.trigger == 0 ? head : other);
    p->mItemFlags = 0x0100;
    // The last two arguments are show (0 hides) and inside (1 takes what is in the box). The
    // 0x0100 set beforehand has to survive, as only the chosen bits may change.
    Utils_HideItemsInBox(Units(0, 0, 0), Units(10, 10, 10), 0, 1);
    EXPECT_EQ(p->mItemFlags, 0x0100 | k.bits) << k.players << " " << k.mode << " " << k.trigger;
    p->mItemFlags = 0xFFFF;
    Utils_HideItemsInBox(Units(0, 0, 0), Units(10, 10, 10), 1, 1);
    EXPECT_EQ(p->mItemFlags, uint16_t(0xFFFF & ~k.bits));
  }
  delete p;
  // Cleared before the skaters are deleted, so that the global does not point at a freed one.
  TriggerSkater = nullptr;
  obtest::DeleteSkater(head);
  obtest::DeleteSkater(other);
}

TEST_F(ObUtilsTest, HideItemsInBoxListsAndBoxRule) {
  Counters c;
  // Environment items of two regions: 1 loaded, 2 still loading.
  SpoolRegions[1].state = SPOOL_STATE_PROCESSED;
  SpoolRegions[2].state = SPOOL_STATE_LOADING;
  CItem* env = new CItem[3];
  env[0].mRegion = 1;
  env[0].mPos = Units(1, 1, 1);
  env[1].mRegion = 2;
  env[1].mPos = Units(1, 1, 1);
  env[2].mRegion = 1;
  env[2].mPos = Units(50, 50, 50);
  env[0].mNext = &env[1];
  env[1].mNext = &env[2];
  EnviroItemList = &env[0];

  // Four lists are affected: environment items, power-ups, environmental objects and suspended
  // bodies. Active baddies are left alone, so the same body type reacts differently once it is
  // suspended.
  auto* power = new ObBody(&PowerUpList, &c, 1);
  auto* envObj = new ObBody(&EnvironmentalObjectList, &c, 2);
  auto* suspended = new ObBody(&BaddyList, &c, 3);
  Ob_Suspend(suspended, &BaddyList);
  auto* baddy = new ObBody(&BaddyList, &c, 4);
  power->mPos = Units(0, 0, 0);             // on the bounds: inside
  envObj->mPos = Units(-5, 20, 30);         // outside on all three axes
  suspended->mPos = Units(10, 10, 10);      // inside
  baddy->mPos = Units(2, 2, 2);             // inside, but its list is not affected
  CItem* partlyOut = new CItem[1];          // outside on one axis only
  partlyOut[0].mPos = Units(20, 5, 5);
  partlyOut[0].mRegion = 1;
  // Hung on the end of the chain so that both calls reach it. x = 20 is out while y and z = 5 are
  // in, so it is neither inside nor outside on all axes, and neither call touches it.
  env[2].mNext = &partlyOut[0];

  // Nothing links the bits by hand; building them is enough for the helper to find them. Only kind
  // 2 is hidden, through mVisible instead of the item flags.
  auto* bitIn = new CNonRenderedBit();
  bitIn->mKind = 2;
  bitIn->mPos = Units(3, 3, 3);
  bitIn->mVisible = 1;
  auto* bitOtherKind = new CNonRenderedBit();
  bitOtherKind->mKind = 1;
  bitOtherKind->mPos = Units(3, 3, 3);
  bitOtherKind->mVisible = 1;

  const CVector lo = Units(0, 0, 0), hi = Units(10, 10, 10);
  Utils_HideItemsInBox(lo, hi, 0, 1);
  EXPECT_EQ(env[0].mItemFlags, 0x41);
  EXPECT_EQ(env[1].mItemFlags, 0);  // region not loaded yet
  EXPECT_EQ(env[2].mItemFlags, 0);
  EXPECT_EQ(power->mItemFlags, 0x41);
  EXPECT_EQ(suspended->mItemFlags, 0x41);
  EXPECT_EQ(envObj->mItemFlags, 0);
  EXPECT_EQ(baddy->mItemFlags, 0);
  EXPECT_EQ(partlyOut[0].mItemFlags, 0);
  EXPECT_EQ(bitIn->mVisible, 0);
  EXPECT_EQ(bitOtherKind->mVisible, 1);

  // Outside: only what lies outside on every axis.
  Utils_HideItemsInBox(lo, hi, 0, 0);
  EXPECT_EQ(env[2].mItemFlags, 0x41);
  EXPECT_EQ(envObj->mItemFlags, 0x41);
  EXPECT_EQ(partlyOut[0].mItemFlags, 0);

  // Showing, and hiding particles only with one player.
  Utils_HideItemsInBox(lo, hi, 1, 1);
  EXPECT_EQ(env[0].mItemFlags, 0);
  EXPECT_EQ(power->mItemFlags, 0);
  EXPECT_EQ(bitIn->mVisible, 1);
  PlayerCount = 2;
  // With two players the items still get both bits, as there is no trigger skater, but the
  // particle has only one visibility value for both views and is left showing.
  Utils_HideItemsInBox(lo, hi, 0, 1);
  EXPECT_EQ(bitIn->mVisible, 1);
  EXPECT_EQ(power->mItemFlags, 0x41);

  delete bitIn;
  delete bitOtherKind;
  EnviroItemList = nullptr;
  delete[] env;
  delete[] partlyOut;
  delete power;
  delete envObj;
  delete suspended;
  delete baddy;
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(ObUtilsTest, KillObjectsInBox) {
  Counters c;
  auto* b1 = new ObBody(&BaddyList, &c, 1);
  auto* b2 = new ObBody(&BaddyList, &c, 2);
  auto* e1 = new ObBody(&EnvironmentalObjectList, &c, 3);
  auto* p1 = new ObBody(&PowerUpList, &c, 4);
  auto* s1 = new ObBody(&BaddyList, &c, 5);
  auto* dead = new ObBody(&PowerUpList, &c, 6);
  auto* bg = new ObBody(&BackgroundList, &c, 7);
  b1->mPos = Units(1, 1, 1);
  b2->mPos = Units(1, 11, 1);  // outside in y only
  e1->mPos = Units(10, 0, 10);
  p1->mPos = Units(5, 5, 5);
  s1->mPos = Units(2, 2, 2);
  dead->mPos = Units(2, 2, 2);
  dead->Kill();
  bg->mPos = Units(2, 2, 2);
  Ob_Suspend(s1, &BaddyList);

  // The four are b1, e1 on the box's edge, p1 and s1. b2 is out in y, dead was killed before, and
  // BackgroundList is not searched. s1 is destroyed inside this call, so the pointer is stale from
  // here on.
  EXPECT_EQ(Utils_KillObjectsInBox(Units(0, 0, 0), Units(10, 10, 10)), 4);
  EXPECT_TRUE(Ob_IsKilled(b1));
  EXPECT_FALSE(Ob_IsKilled(b2));
  EXPECT_TRUE(Ob_IsKilled(e1));
  EXPECT_TRUE(Ob_IsKilled(p1));
  EXPECT_FALSE(Ob_IsKilled(bg));
  EXPECT_EQ(c.destroyed, 1);  // the suspended one, at once
  EXPECT_EQ(SuspendedList, nullptr);
  EXPECT_FALSE(InList(BaddyList, s1));

  // Killed ones are not counted twice.
  EXPECT_EQ(Utils_KillObjectsInList(Units(0, 0, 0), Units(10, 10, 10), &BaddyList, 1), 0);

  // One round marks and the next deletes, in the simple pass too. b1, e1, p1 and dead go here,
  // which makes five with s1.
  for (int i = 0; i < 2; i++) {
    Ob_ProcessList(&BaddyList);
    Ob_ProcessSimpleList(&EnvironmentalObjectList);
    Ob_ProcessList(&PowerUpList);
  }
  EXPECT_EQ(c.destroyed, 5);
  delete b2;
  delete bg;
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(ObUtilsTest, FindObjectTouching) {
  Counters c;
  auto* a = new ObBody(&BaddyList, &c, 1);
  auto* b = new ObBody(&BaddyList, &c, 2);
  auto* k = new ObBody(&BaddyList, &c, 3);
  a->mPos = Units(10, 0, 0);
  a->mCollisionRadius = 10;
  b->mPos = Units(0, 9, 0);
  b->mCollisionRadius = 10;
  // Head of the list, at the very point searched and with the largest radius, so it would be
  // returned first if killed bodies were not skipped.
  k->mPos = Units(0, 0, 0);
  k->mCollisionRadius = 100;
  k->Kill();
  CVector out{};
  // List: k, b, a. k is killed; b touches (9 < 10).
  EXPECT_EQ(Utils_FindObjectTouching(0, Units(0, 0, 0), &out, BaddyList, nullptr), b);
  EXPECT_EQ(out.y, b->mPos.y);
  // Excluding b, a at exactly its radius does not touch.
  EXPECT_EQ(Utils_FindObjectTouching(0, Units(0, 0, 0), &out, BaddyList, b), nullptr);
  // From x = 1 the distance to a is 9, below its radius of 10. The out pointer may be null when
  // the position is not wanted.
  EXPECT_EQ(Utils_FindObjectTouching(0, Units(1, 0, 0), nullptr, BaddyList, b), a);
  delete a;
  delete b;
  delete k;
}

TEST_F(ObUtilsTest, DamageFallsOffToTheRadius) {
  struct Case {
    // Damage is 100 * (50 - distance) / 50: 25 gives 50 and 49 gives 2. At exactly the radius
    // nothing is left, and no hit is delivered at all.
    int32_t distance, hits, damage;
  } cases[] = {{0, 1, 100}, {25, 1, 50}, {49, 1, 2}, {50, 0, 0}, {80, 0, 0}};
  for (const Case& k : cases) {
    Counters c;
    auto* b = new ObBody(&BaddyList, &c, 1);
    b->mPos = Units(0, 0, k.distance);
    // The source is in the list and is hit by its own blast; only the last argument exempts a
    // body.
    CBody* source = b;
    Utils_DamageObjectsInRadius(100, source, Units(0, 0, 0), 50, BaddyList, nullptr);
    EXPECT_EQ(c.hits, k.hits) << k.distance;
    if (k.hits) {
      EXPECT_EQ(c.lastDamage, k.damage);
      EXPECT_EQ(c.lastSource, source);
    }
    // None of these may add a hit: here b is left out by the last argument, next the radius is 0,
    // and further down b is killed.
    Utils_DamageObjectsInRadius(100, nullptr, Units(0, 0, 0), 50, BaddyList, b);
    Utils_DamageObjectsInRadius(100, nullptr, Units(0, 0, 0), 0, BaddyList, nullptr);
    EXPECT_EQ(c.hits, k.hits);
    b->Kill();
    Utils_DamageObjectsInRadius(100, nullptr, Units(0, 0, 0), 50, BaddyList, nullptr);
    EXPECT_EQ(c.hits, k.hits);
    delete b;
  }
}

TEST_F(ObUtilsTest, AreaEventsKeepThreeByPriorityAndFlagObjects) {
  Counters c;
  auto* b = new ObBody(&BaddyList, &c, 1);
  auto* e = new ObBody(&EnvironmentalObjectList, &c, 2);
  auto* p = new ObBody(&PowerUpList, &c, 3);
  auto* dead = new ObBody(&BaddyList, &c, 4);
  dead->Kill();
  // ResetWorld does not touch AreaEventTable, so the count has to be brought to 0 here.
  Utils_ResetFrameWord();
  Utils_AddAreaEvent(Units(1, 0, 0), 1, 2, 3, 5);
  Utils_AddAreaEvent(Units(2, 0, 0), 0, 0, 0, 2);
  Utils_AddAreaEvent(Units(3, 0, 0), 0, 0, 0, 7);
  EXPECT_EQ(AreaEventTable.count, 3);
  EXPECT_EQ(AreaEventTable.events[0].values[1], 2);
  Utils_AddAreaEvent(Units(4, 0, 0), 0, 0, 0, 6);  // replaces the first of lower priority
  // The priorities were 5, 2 and 7. Slot 0 is taken because 5 is the first below 6, although slot
  // 1 holds the lower 2, which stays.
  EXPECT_EQ(AreaEventTable.events[0].priority, 6);
  EXPECT_EQ(AreaEventTable.events[0].pos.x, 4 * 4096);
  Utils_AddAreaEvent(Units(5, 0, 0), 0, 0, 0, 1);  // nothing lower: no change
  EXPECT_EQ(AreaEventTable.count, 3);
  EXPECT_EQ(AreaEventTable.events[1].priority, 2);
  EXPECT_EQ(AreaEventTable.events[2].priority, 7);

  EXPECT_TRUE(b->mFrameFlags & FRAME_AREA_EVENT);
  EXPECT_TRUE(e->mFrameFlags & FRAME_AREA_EVENT);
  EXPECT_FALSE(p->mFrameFlags & FRAME_AREA_EVENT);
  EXPECT_FALSE(dead->mFrameFlags & FRAME_AREA_EVENT);
  Utils_ResetFrameWord();
  EXPECT_EQ(AreaEventTable.count, 0);
  delete b;
  delete e;
  delete p;
  delete dead;
}

TEST_F(ObUtilsTest, FindObjectInView) {
  Counters c;
  auto* side = new ObBody(&BaddyList, &c, 1);
  auto* ahead = new ObBody(&BaddyList, &c, 2);
  auto* notTarget = new ObBody(&BaddyList, &c, 3);
  side->mPos = Units(1000, 0, -2000);
  ahead->mPos = Units(0, 0, -2000);
  notTarget->mPos = Units(0, 0, -1000);
  notTarget->ClearFlag10();
  const CVector eye = Units(0, 0, 0);
  const CSVector view{0, 0, 0};  // looking along -z
  // notTarget is nearer and straight ahead, but without BODY_TARGET it is passed over. ahead beats
  // side both in heading and in distance, 2000 against about 2236.
  EXPECT_EQ(Utils_FindObjectInView(eye, view, BaddyList, 5000, 512, 0), ahead);
  ahead->mFrameFlags = 0x8;
  EXPECT_EQ(Utils_FindObjectInView(eye, view, BaddyList, 5000, 512, 0x8), side);
  EXPECT_EQ(Utils_FindObjectInView(eye, view, BaddyList, 5000, 100, 0x8), nullptr);  // beyond the limit
  EXPECT_EQ(Utils_FindObjectInView(eye, view, BaddyList, 1500, 512, 0), nullptr);    // beyond the range
  // Anything within 400 units is taken at once, whatever the heading.
  auto* behind = new ObBody(&BaddyList, &c, 4);
  behind->mPos = Units(0, 0, 300);
  behind->mFrameFlags = 0x8;
  // behind carries the 0x8 bit that made the earlier calls skip ahead, so at this range the mask
  // is overruled as well as the heading.
  EXPECT_EQ(Utils_FindObjectInView(eye, view, BaddyList, 1500, 512, 0x8), behind);
  delete side;
  delete ahead;
  delete notTarget;
  delete behind;
}

TEST_F(ObUtilsTest, FindAimTarget) {
  Counters c;
  auto* far = new ObBody(&BaddyList, &c, 1);
  auto* near = new ObBody(&BaddyList, &c, 2);
  far->mPos = Units(0, 0, -3000);
  near->mPos = Units(0, 0, -1000);
  const CVector eye = Units(0, 0, 0);
  const CSVector view{10, 20, 0};
  CSVector out{};
  // out receives the angles toward the target, not the view's: both bodies lie straight along -z,
  // so the 10 and 20 of the view become 0 and 0.
  EXPECT_EQ(Utils_FindAimTarget(out, eye, view, 5000, 300, 300, 0, 0, BaddyList), near);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 0);
  near->mFrameFlags = 1;
  EXPECT_EQ(Utils_FindAimTarget(out, eye, view, 5000, 300, 300, 0, 1, BaddyList), far);
  // Led by its velocity: the aim point moves off to the side.
  far->mVelocity = Units(100, 0, 0);
  EXPECT_EQ(Utils_FindAimTarget(out, eye, view, 50000, 1024, 300, 10, 1, BaddyList), far);
  // With no lead the angle was 0. far moves along x, so the point aimed at leaves the z axis and
  // the y angle with it.
  EXPECT_NE(out.y, 0);
  // None in range: the view's angles.
  EXPECT_EQ(Utils_FindAimTarget(out, eye, view, 500, 300, 300, 0, 0, BaddyList), nullptr);
  // out is filled even when null is returned, so a caller can use it without testing the result.
  EXPECT_EQ(out.x, 10);
  EXPECT_EQ(out.y, 20);
  EXPECT_EQ(Utils_FindAimTarget(out, eye, view, 0, 300, 300, 0, 0, BaddyList), nullptr);
  delete far;
  delete near;
}

TEST_F(ObUtilsTest, IsEnvItem) {
  CItem* env = new CItem[2];
  env[0].mNext = &env[1];
  EnviroItemList = &env[0];
  CItem* loose = new CItem();
  // The second item is asked for, so the answer has to come from following mNext and not from
  // comparing the head alone.
  EXPECT_EQ(Utils_IsEnvItem(&env[1]), 1);
  EXPECT_EQ(Utils_IsEnvItem(loose), 0);
  EnviroItemList = nullptr;
  delete[] env;
  delete loose;
}

}  // namespace
