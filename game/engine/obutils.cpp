// Object-list searches and box effects. Every walk takes an object's
// successor before acting on it, since an action may delete the object.
#include "game/engine/obutils.h"

#include <climits>
#include <cstdint>

#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/skater/mech.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "game/world/trig.h"

namespace {

// Killed objects can still be linked in a list, so searches have to filter them out.
bool Live(const CSimpleBody* obj) { return (obj->mFlags & BODY_KILLED) == 0; }

// The cast is unchecked: use it on lists that hold CBody objects, not on EnviroItemList, which is
// walked as plain CItem.
CBody* Next(const CBody* obj) { return static_cast<CBody*>(obj->mNext); }

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

bool InsideBox(const CVector& p, const CVector& lo, const CVector& hi) {
  return InRange(p.x, lo.x, hi.x) && InRange(p.z, lo.z, hi.z) && InRange(p.y, lo.y, hi.y);
}

// Not the opposite of InsideBox. With a box of 0..10 on each axis, the point (20, 5, 20) satisfies
// neither test, so a hide rule of either kind leaves it unchanged.
bool OutsideOnAllAxes(const CVector& p, const CVector& lo, const CVector& hi) {
  return !InRange(p.x, lo.x, hi.x) && !InRange(p.y, lo.y, hi.y) && !InRange(p.z, lo.z, hi.z);
}

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// Holds references to the caller's corner points, so a rule must not outlive them.
struct HideRule {
  const CVector& lo;
  const CVector& hi;
  bool inside;
  bool Affects(const CVector& p) const { return inside ? InsideBox(p, lo, hi) : OutsideOnAllAxes(p, lo, hi); }
};

// Touches just the given view bits, so hiding an item in one view keeps its state in the other.
void ApplyHideBits(CItem* item, uint16_t bits, bool visible) {
  if (visible) item->mItemFlags &= uint16_t(~bits);
  else item->mItemFlags |= bits;
}

// Killed objects are not filtered out here, and objects the rule does not affect keep their
// current bits.
void HideInList(CBody* list, const HideRule& rule, uint16_t bits, bool visible) {
  for (CItem* obj = list; obj != nullptr; obj = obj->mNext) {
    if (rule.Affects(obj->mPos)) ApplyHideBits(obj, bits, visible);
  }
}

void FlagList(CBody* list) {
  for (CBody* obj = list; obj != nullptr; obj = Next(obj)) {
    if (Live(obj)) obj->mFrameFlags |= FRAME_AREA_EVENT;
  }
}

}  // namespace

// The head pointer is read once and not written here. Objects already flagged as killed are
// neither touched nor counted.
int32_t Utils_KillObjectsInList(const CVector& minimum, const CVector& maximum, CBody** list, int32_t kill) {
  int32_t count = 0;
  CBody* obj = *list;
  while (obj != nullptr) {
    CBody* next = Next(obj);
    if (Live(obj) && InsideBox(obj->mPos, minimum, maximum)) {
      if (kill != 0) obj->Kill();
      else delete obj;
      count++;
    }
    obj = next;
  }
  return count;
}

int32_t Utils_KillObjectsInBox(const CVector& minimum, const CVector& maximum) {
  int32_t count = Utils_KillObjectsInList(minimum, maximum, &BaddyList, 1);
  count += Utils_KillObjectsInList(minimum, maximum, &EnvironmentalObjectList, 1);
  count += Utils_KillObjectsInList(minimum, maximum, &PowerUpList, 1);
  count += Utils_KillObjectsInList(minimum, maximum, &SuspendedList, 0);
  return count;
}

void Utils_HideItemsInBox(const CVector& minimum, const CVector& maximum, int32_t visible, int32_t inside) {
  uint16_t bits = ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1;
  if (TriggerSkater != nullptr && PlayerCount != 1 && GameMode != GAMEMODE_HORSE) {
    // Only the view of the skater that touched the trigger.
    const CBody* skater = TriggerSkater;
    // The skater at the head of MechList maps to view 1, any other to view 0.
    bits = skater == MechList ? ITEM_HIDDEN_VIEW1 : ITEM_HIDDEN_VIEW0;
  }
  const HideRule rule{minimum, maximum, inside != 0};
  const bool show = visible != 0;

  for (CItem* item = EnviroItemList; item != nullptr; item = item->mNext) {
    // The bound is tested first because mRegion indexes SpoolRegions. Items of a region that is
    // still loading keep their flags.
    if (item->mRegion >= MAXPSXS || SpoolRegions[item->mRegion].state == SPOOL_STATE_LOADING) continue;
    if (rule.Affects(item->mPos)) ApplyHideBits(item, bits, show);
  }
  HideInList(PowerUpList, rule, bits, show);
  HideInList(SuspendedList, rule, bits, show);
  HideInList(EnvironmentalObjectList, rule, bits, show);

  // Every bit of the not-drawn list is a CNonRenderedBit.
  for (CBit* b = NonRenderedBitList; b != nullptr; b = b->mNext) {
    auto* bit = static_cast<CNonRenderedBit*>(b);
    // The kind is checked before any other field is used. Bits of other kinds are left alone.
    if (bit->mKind != 2 || !rule.Affects(bit->mPos)) continue;
    if (show) bit->mVisible = 1;
    else if (PlayerCount == 1) bit->mVisible = 0;
  }
}

CBody* Utils_FindObjectInView(const CVector& from, const CSVector& viewAngles, CBody* list, int32_t range,
                              int32_t angleLimit, uint16_t mask) {
  CBody* best = nullptr;
  int32_t bestDiff = INT32_MAX;
  for (CBody* obj = list; obj != nullptr; obj = Next(obj)) {
    if (!Live(obj) || !(obj->mFlags & BODY_TARGET)) continue;
    const int32_t d = Utils_Distance(from, obj->mPos);
    // This exit comes before the mask, range and angle tests, so a close target wins even if
    // masked or behind the view. It is the first such object in list order, not the nearest, and
    // it beats a better-aligned one found earlier.
    if (d < 400) return obj;
    if (obj->mFrameFlags & mask) continue;
    if (d >= range) continue;
    CSVector angles{};
    Utils_GetAnglesTo(angles, from, obj->mPos);
    const int32_t diff = Abs(Utils_WrapAngleDifference(angles.y - viewAngles.y));
    // Candidates compete on heading alone: one 100 off the heading beats one 300 off, even if it
    // is farther away. On a tie the earlier object stays.
    if (diff < angleLimit && diff < bestDiff) {
      best = obj;
      bestDiff = diff;
    }
  }
  return best;
}

CBody* Utils_FindAimTarget(CSVector& out, const CVector& from, const CSVector& viewAngles, int32_t range,
                           int32_t headingLimit, int32_t pitchLimit, int32_t lead, uint16_t mask, CBody* list) {
  // Set before any return, so the caller has usable angles even when no target is found.
  out = viewAngles;
  // Also protects the divisions by range below.
  if (range <= 0) return nullptr;  // nothing lies within an empty range
  CBody* best = nullptr;
  int32_t bestDist = INT32_MAX;
  CSVector bestAngles = viewAngles;
  for (CBody* obj = list; obj != nullptr; obj = Next(obj)) {
    if (!Live(obj) || !(obj->mFlags & BODY_TARGET) || (obj->mFrameFlags & mask)) continue;
    // The sums are done unsigned so that a large velocity or lead wraps instead of overflowing a
    // signed value; negative velocities still work. At x 1000, velocity -50 and lead 4, the aim
    // point is 800.
    const CVector aim{int32_t(uint32_t(obj->mPos.x) + uint32_t(obj->mVelocity.x) * uint32_t(lead)),
                      int32_t(uint32_t(obj->mPos.y) + uint32_t(obj->mVelocity.y) * uint32_t(lead)),
                      int32_t(uint32_t(obj->mPos.z) + uint32_t(obj->mVelocity.z) * uint32_t(lead))};
    CSVector angles{};
    Utils_GetAnglesTo(angles, from, aim);
    const int32_t d = Utils_Distance(from, aim);
    // Distance is measured to the led point, not to where the object is now, so a target can move
    // in or out of reach through its lead.
    if (d > range) continue;
    // Far targets need a closer aim.
    int32_t dh = Utils_WrapAngleDifference(angles.y - viewAngles.y);
    int32_t dp = Utils_WrapAngleDifference(angles.x - viewAngles.x);
    // The error is multiplied by 1 + 16 * d / range: unchanged at distance 0, 17 times as large at
    // full range. With range 1000, distance 500 and an error of 10, 80 is added and 90 is compared
    // with the limit. The 64-bit product avoids overflow.
    dh += int32_t((int64_t(d) << 4) * dh / range);
    dp += int32_t((int64_t(d) << 4) * dp / range);
    if (Abs(dh) > headingLimit || Abs(dp) > pitchLimit) continue;
    // Among those that pass, the nearest wins, not the best aligned. The angles kept are the real
    // ones, without the distance penalty.
    if (d < bestDist) {
      best = obj;
      bestDist = d;
      bestAngles = angles;
    }
  }
  if (best != nullptr) out = bestAngles;
  return best;
}

CBody* Utils_FindObjectTouching(int32_t ignored, const CVector& point, CVector* positionOut, CBody* list,
                                const CBody* excluded) {
  (void)ignored;
  for (CBody* obj = list; obj != nullptr; obj = Next(obj)) {
    if (obj == excluded || !Live(obj)) continue;
    // A distance equal to the radius does not count as touching. The first match in list order is
    // returned, and positionOut is left unwritten when there is none.
    if (int32_t(obj->mCollisionRadius) > Utils_Distance(obj->mPos, point)) {
      if (positionOut != nullptr) *positionOut = obj->mPos;
      return obj;
    }
  }
  return nullptr;
}

// The pointer is compared but not dereferenced; null gives 0.
int32_t Utils_IsEnvItem(const CItem* item) {
  for (const CItem* it = EnviroItemList; it != nullptr; it = it->mNext) {
    if (it == item) return 1;
  }
  return 0;
}

void Utils_DamageObjectsInRadius(int32_t amount, CBody* source, const CVector& centre, int32_t radius, CBody* list,
                                 const CBody* excluded) {
  if (radius <= 0) return;  // no fall-off distance: nothing is in reach
  CBody* obj = list;
  while (obj != nullptr) {
    CBody* next = Next(obj);
    if (obj != excluded && Live(obj)) {
      const int32_t dist = Utils_Distance(centre, obj->mPos);
      // Linear fall-off: amount 100 and radius 200 give 75 at distance 50 and 0 at 200, where no
      // hit is made. The product is 64-bit because amount times distance can exceed 32 bits.
      const int64_t damage = int64_t(amount) - int64_t(amount) * dist / radius;
      if (damage > 0) obj->Hit(int32_t(damage), &ZeroVector, source);
    }
    obj = next;
  }
}

void Utils_AddAreaEvent(const CVector& position, int32_t v0, int32_t v1, int32_t v2, int32_t priority) {
  AreaEventRecords& table = AreaEventTable;
  AreaEvent* slot = nullptr;
  // A negative count would otherwise index before the start of the table.
  if (table.count < 0) table.count = 0;
  if (table.count < AREA_EVENT_MAX) {
    slot = &table.events[table.count++];
  } else {
    for (AreaEvent& e : table.events) {
      // Takes the first lower entry, not the lowest: with 5, 3, 1 stored, a new priority of 4
      // replaces the 3. Equal priority does not replace, so the new event may be dropped.
      if (e.priority < priority) {
        slot = &e;
        break;
      }
    }
  }
  if (slot != nullptr) {
    slot->pos = position;
    slot->values[0] = v0;
    slot->values[1] = v1;
    slot->values[2] = v2;
    slot->priority = priority;
  }
  // Runs even when the event found no slot, so objects react to the events already stored.
  Utils_FlagObjectsForEvent();
}

// Power-ups and suspended objects are not flagged.
void Utils_FlagObjectsForEvent() {
  FlagList(BaddyList);
  FlagList(EnvironmentalObjectList);
}
