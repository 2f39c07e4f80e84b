// Searches over the object lists and the area effects that trigger commands
// apply to boxes of the level. Boxes are a minimum and a maximum point
// (20.12), bounds inclusive.
#pragma once
#include <cstdint>

#include "game/engine/item.h"
#include "game/engine/vector.h"

// Kills (kill non-zero, through Kill) or deletes at once (kill zero) every
// live object of the list inside the box; returns the number affected.
int32_t Utils_KillObjectsInList(const CVector& minimum, const CVector& maximum, CBody** list, int32_t kill);
// The level's objects in the box: killed in the active lists, deleted in the
// suspended one. Returns the number affected.
int32_t Utils_KillObjectsInBox(const CVector& minimum, const CVector& maximum);

// Shows (visible non-zero) or hides the items inside the box (inside
// non-zero) or outside it on all three axes, for the trigger skater's view
// in a two-player game and for both views otherwise.
void Utils_HideItemsInBox(const CVector& minimum, const CVector& maximum, int32_t visible, int32_t inside);

// A live target (BODY_TARGET) within 400 units, else the one nearest the view
// heading within the angle limit and the range whose frame flags have no bit
// of the mask. Null when none.
CBody* Utils_FindObjectInView(const CVector& from, const CSVector& viewAngles, CBody* list, int32_t range,
                              int32_t angleLimit, uint16_t mask);
// Aims from `from` at the nearest unmasked live target within both limits and
// the range, leading it by its velocity x lead; the angles to it go to out
// (the view's angles when there is none). Returns the target or null.
CBody* Utils_FindAimTarget(CSVector& out, const CVector& from, const CSVector& viewAngles, int32_t range,
                           int32_t headingLimit, int32_t pitchLimit, int32_t lead, uint16_t mask, CBody* list);
// The first live object other than `excluded` whose collision radius exceeds
// its whole-unit distance from the point; its position is copied to positionOut.
CBody* Utils_FindObjectTouching(int32_t ignored, const CVector& point, CVector* positionOut, CBody* list,
                                const CBody* excluded);
// Whether the item is on the environment item chain.
int32_t Utils_IsEnvItem(const CItem* item);
// Hits every live object other than `excluded` by amount, falling off to 0
// at the radius (whole units).
void Utils_DamageObjectsInRadius(int32_t amount, CBody* source, const CVector& centre, int32_t radius, CBody* list,
                                 const CBody* excluded);
// Records an area event (at most three; a full table replaces the first one
// of lower priority) and flags the objects that react to events.
void Utils_AddAreaEvent(const CVector& position, int32_t v0, int32_t v1, int32_t v2, int32_t priority);
void Utils_FlagObjectsForEvent();

// mFrameFlags bit set on objects when an area event is added.
constexpr uint16_t FRAME_AREA_EVENT = 0x0004;
