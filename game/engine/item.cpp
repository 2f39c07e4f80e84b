// World objects and the object lists. Lists are intrusive and every pass
// reads an object's successor before handling it, so an object may be
// suspended or deleted in the middle of a pass.
#include "game/engine/item.h"

#include <cstring>

#include "game/engine/anim.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/skater/mech.h"
#include "game/skater/video.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "pc/debug.h"

const LightRecord DefaultLightRecord = {
    {0, 4096, 0, 0, -4096, 0, 0, 0, 4096},
    {4096, 2304, 2048, 2048, 3328, 2048, 512, 4096, 2048},
    {512, 512, 512},
};

// The lists are linked through mNext and mPrev inside the objects, so an object can be in one list
// at a time. The head pointers' addresses also serve as list identities: mHomeList stores one of
// them.
CBody* MechList = nullptr;
CBody* CameraList = nullptr;
CBody* BaddyList = nullptr;
CBody* BackgroundList = nullptr;
CBody* EnvironmentalObjectList = nullptr;
CBody* PowerUpList = nullptr;
CBody* SuspendedList = nullptr;

uint32_t SuspendDistance = SUSPEND_DISTANCE_DEFAULT;

CVector ZeroVector{};
CSVector ZeroShortVector{};

// ---------------------------------------------------------------------------
// Allocation

namespace {

// The distance that decides suspension: to the first skater, or to the nearer
// of both in a two-player game. Without a skater every object counts as near.
uint32_t NearestSkaterDistance(const CVector& pos, const CItem* first, const CItem* second) {
  if (first == nullptr && second == nullptr) return 0;
  // Starting from the maximum lets the second skater's distance win when there is no first skater.
  // With distances 9000 and 4000 in a two-player game the result is 4000.
  uint32_t d = 0xFFFFFFFFu;
  if (first != nullptr) d = Utils_ApproxDistance(first->mPos, pos);
  if (PlayerCount == 2 && second != nullptr) {
    uint32_t d2 = Utils_ApproxDistance(second->mPos, pos);
    if (d2 < d) d = d2;
  }
  return d;
}

}  // namespace

void* Ob_NewZeroed(uint32_t size) { return Mem_NewObject(size); }
void* Ob_NewZeroedB(uint32_t size) { return Mem_NewObject(size); }
void Ob_Delete(void* p) { Mem_DeleteObject(p); }
void Ob_DeleteB(void* p) { Mem_DeleteObject(p); }

// ---------------------------------------------------------------------------
// Class chain

CItem::CItem() = default;
CItem::~CItem() = default;

void* CItem::operator new(size_t size) { return Ob_NewZeroed(uint32_t(size)); }
// Since CItem's destructor is virtual, deleting through a CBody pointer runs the derived
// destructors first and then releases the memory here, paired with the allocation above.
void CItem::operator delete(void* p) { Ob_Delete(p); }
void* CItem::operator new[](size_t size) { return Ob_NewZeroedB(uint32_t(size)); }
void CItem::operator delete[](void* p) { Ob_DeleteB(p); }

void CItem::Show() { mItemFlags &= uint16_t(~ITEM_HIDDEN_VIEW0); }
void CItem::Hide() { mItemFlags |= ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1; }

CSimpleBody::CSimpleBody() = default;
CSimpleBody::~CSimpleBody() = default;
void CSimpleBody::OnSuspend() {}
void CSimpleBody::ClearFlag10() { mFlags &= uint16_t(~BODY_TARGET); }

CBody::CBody() { mFlags |= BODY_SUSPENDABLE | BODY_TARGET; }

// Frees the shadow the body owns and leaves the list links alone, so a listed body must be taken
// out with Ob_UnlinkFromList before its memory goes.
CBody::~CBody() {
  if (mShadow != nullptr) {
    delete mShadow;
    mShadow = nullptr;
  }
}

void CBody::OnSuspend() {}

// Killing only sets a bit. The list passes delete the object later, so pointers to it stay valid
// for a while and can be tested with Ob_IsKilled. The first call returns 0 and later ones 1, which
// lets a caller react once.
int32_t CBody::Kill() {
  if (mFlags & BODY_KILLED) return 1;
  mFlags |= BODY_KILLED;
  return 0;
}

void CBody::AI() {}
void CBody::PreUpdate() {}
void CBody::ApplyLightTint() {}
int32_t CBody::Hit(int32_t, const CVector*, CBody*) { return 1; }

CSimpleSuper::CSimpleSuper() = default;
CSimpleSuper::~CSimpleSuper() = default;

// Ob_Process and the renderer cast an item to CSuper on the strength of this bit alone, so no
// other kind of object may carry it.
CSuper::CSuper() { mItemFlags |= ITEM_ANIMATED; }

CSuper::~CSuper() {
  if (mTweenTransforms != nullptr) Mem_Free(mTweenTransforms);
  if (mTweenPartTable != nullptr) Mem_Free(mTweenPartTable);
  if (mDecodeBuffer != nullptr) Mem_Free(mDecodeBuffer);
  if (CalculationOrder != nullptr) Mem_Free(CalculationOrder);
  mTweenTransforms = nullptr;
  mTweenPartTable = nullptr;
  mDecodeBuffer = nullptr;
  CalculationOrder = nullptr;
}

// ---------------------------------------------------------------------------
// Item helpers

void Ob_SetModel(CItem* item, const char* fileName) {
  ZV_ASSERT(fileName != nullptr, " a PSX file is NULL\n    (maybe the object file not loaded?]");
  item->mRegion = uint8_t(Spool_FindRegion(fileName));
  // The super renderer asserts that this index is 0, because it walks the region's models as
  // parts.
  item->mModelIndex = 0;
}

const uint8_t* Ob_ReadPosition(CItem* item, const uint8_t* record) {
  ZV_ASSERT((reinterpret_cast<uintptr_t>(record) & 3) == 0, "Bad alignment");
  int32_t* pos[3] = {&item->mPos.x, &item->mPos.y, &item->mPos.z};
  for (int i = 0; i < 3; i++) {
    const uint8_t* p = record + i * 4;
    // Assembled unsigned, byte by byte, then shifted from whole units to 20.12, which drops the
    // top 12 bits. A stored 5 becomes 20480, and FF FF FF FF becomes -4096.
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    *pos[i] = int32_t(v << 12);
  }
  return record + 12;
}

const uint8_t* Ob_ReadAngles(CItem* item, const uint8_t* record) {
  int16_t* ang[3] = {&item->mAngles.x, &item->mAngles.y, &item->mAngles.z};
  for (int i = 0; i < 3; i++) {
    const uint8_t* p = record + i * 2;
    *ang[i] = int16_t(uint16_t(p[0] | p[1] << 8));
  }
  // Six bytes past a 4-aligned record is no longer 4-aligned, which Ob_ReadPosition asserts, so a
  // reader has to realign before another position.
  return record + 6;
}

void Ob_SetColourFade(CItem* item, int32_t frames, int32_t r, int32_t g, int32_t b) {
  const uint32_t colour = uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
  if (frames == 0) {
    item->mColour = colour;
    item->mFadeFrames = 0;
    item->mItemFlags |= ITEM_TINTED;
  } else if (frames > 0) {
    // Flash to the colour, then fade back to neutral and restore.
    item->mFadeFrames = uint16_t(frames + 1);
    // With 8 frames and r = 0 the step is 16 and the counter 9. Ob_StepColourFade counts down
    // before it adds, so eight calls bring the channel to 128 and the ninth restores the saved
    // colour.
    item->mFadeStep[0] = int16_t((128 - r) / frames);
    item->mFadeStep[1] = int16_t((128 - g) / frames);
    item->mFadeStep[2] = int16_t((128 - b) / frames);
    // A second flash during a running one must not save the half-faded colour, so the first saved
    // value stays until the fade ends.
    if (!(item->mSavedColour & SAVED_COLOUR_VALID)) {
      item->mSavedColour = (item->mColour & SAVED_COLOUR_MASK) | SAVED_COLOUR_VALID;
      if (item->mItemFlags & ITEM_TINTED) item->mSavedColour |= SAVED_COLOUR_TINTED;
    }
    item->mColour = colour;
    item->mItemFlags |= ITEM_TINTED;
  } else {
    // Fade from neutral toward the colour; nothing is saved.
    const int32_t m = uint16_t(-frames);
    item->mFadeFrames = uint16_t(m);
    // The count is narrowed to 16 bits, so -65536 frames gives 0 here and would divide by zero.
    if (m != 0) {
      item->mFadeStep[0] = int16_t((r - 128) / m);
      item->mFadeStep[1] = int16_t((g - 128) / m);
      item->mFadeStep[2] = int16_t((b - 128) / m);
    }
    item->mColour = NEUTRAL_COLOUR;
    item->mItemFlags |= ITEM_TINTED;
  }
}

void Ob_StepColourFade(CItem* item) {
  if (item->mFadeFrames == 0) return;
  item->mFadeFrames--;
  if (item->mFadeFrames > 0) {
    uint32_t c = item->mColour;
    uint32_t out = c & 0xFF000000u;
    for (int ch = 0; ch < 3; ch++) {
      // The step is added modulo 256 and masked, so a negative step works and no carry reaches the
      // next channel: 200 with step -10 gives 190.
      uint32_t v = (((c >> (8 * ch)) & 0xFF) + uint32_t(int32_t(item->mFadeStep[ch]))) & 0xFF;
      out |= v << (8 * ch);
    }
    item->mColour = out;
    item->mItemFlags |= ITEM_TINTED;
  } else {
    // When no flash saved anything, mSavedColour is 0, so the item ends with colour 0 and its tint
    // switched off.
    item->mColour = item->mSavedColour & SAVED_COLOUR_MASK;
    if (item->mSavedColour & SAVED_COLOUR_TINTED) item->mItemFlags |= ITEM_TINTED;
    else item->mItemFlags &= uint16_t(~ITEM_TINTED);
    item->mSavedColour = 0;
  }
}

// ---------------------------------------------------------------------------
// Body helpers

int32_t Ob_IsKilled(const CSimpleBody* body) { return (body->mFlags & BODY_KILLED) ? 1 : 0; }

// Mode 1 sets the bits and returns 1 only if none of them was set. If even one was, it changes
// nothing and returns 0. Any other mode clears them and returns 0.
int32_t Ob_SetOrClearFlag(CBody* body, int32_t mode, uint8_t bits) {
  if (mode == 1) {
    if (body->mFlags2 & bits) return 0;
    body->mFlags2 |= bits;
    return 1;
  }
  body->mFlags2 &= uint8_t(~bits);
  return 0;
}

void Ob_EnableShadow(CBody* body) { body->mFlags |= BODY_SHADOW; }

void Ob_DisableShadow(CBody* body) {
  body->mFlags &= uint16_t(~BODY_SHADOW);
  if (body->mShadow != nullptr) delete body->mShadow;
  body->mShadow = nullptr;
}

void Ob_UpdateShadow(CBody* body) {
  if (!(body->mFlags & BODY_SHADOW)) {
    Ob_DisableShadow(body);
    return;
  }
  if (body->mShadow == nullptr) {
    CQuadBit* quad = new CQuadBit();
    body->mShadow = quad;
    quad->SetTexture("Shadow", 0);
    quad->SetFlags(4);
    quad->SetSemiTrans();
    quad->SetDepthBias(32);
    quad->mKeep = 1;  // survives the clean-up of transient particles
  }
  // When the normal's y is -128 or more, the quad keeps its last placement and only its grey level
  // changes.
  if (body->mGroundNormal.y < -128) {
    body->mShadow->OrientUsing(body->mGroundPos, body->mGroundNormal, body->mShadowSize, body->mShadowSize);
  }
  int32_t fade = body->mShadowFadeHeight;
  int32_t level = 0;
  // Fades linearly with height. For a fade height of 300, ground level gives 128 and grey 21, a
  // height of 150 gives 64 and grey 10, and anything above 300 is clamped to 0.
  if (fade != 0) level = ((fade - body->mHeightAboveGround) * 128) / fade;
  if (level < 0) level = 0;
  body->mShadow->SetGrey(uint8_t(level / 6));
}

// ---------------------------------------------------------------------------
// Lists and passes

void Ob_LinkToList(CBody* object, CBody** list) {
  object->mNext = *list;
  object->mPrev = nullptr;
  if (*list != nullptr) (*list)->mPrev = object;
  *list = object;
}

void Ob_UnlinkFromList(CBody* object, CBody** list) {
  // A suspended object's links belong to SuspendedList. It is first moved back to its home list so
  // that the unlinking below works on the right neighbours and head.
  if ((object->mFlags & BODY_SUSPENDED) && list != &SuspendedList) Ob_Unsuspend(object);
  if (object->mNext != nullptr) object->mNext->mPrev = object->mPrev;
  if (object->mPrev != nullptr) object->mPrev->mNext = object->mNext;
  if (*list == object) *list = static_cast<CBody*>(object->mNext);
}

void Ob_Suspend(CBody* object, CBody** list) {
  // Already in the suspended list, or nowhere to return to: linking it again
  // would corrupt the lists.
  ZV_ASSERT(!(object->mFlags & BODY_SUSPENDED), "Suspended flag illegally set");
  ZV_ASSERT(list != nullptr, "woops");
  if ((object->mFlags & BODY_SUSPENDED) || list == nullptr) return;
  object->OnSuspend();
  object->mHomeList = list;
  // This must come before BODY_SUSPENDED is set, or Ob_UnlinkFromList would take the object for a
  // suspended one and wake it.
  Ob_UnlinkFromList(object, list);
  Ob_LinkToList(object, &SuspendedList);
  object->mFlags |= BODY_SUSPENDED;
}

void Ob_Unsuspend(CBody* object) {
  if (!(object->mFlags & BODY_SUSPENDED)) return;
  Ob_UnlinkFromList(object, &SuspendedList);
  // The object returns at the head of its home list, not at its former place, so list order is not
  // preserved across a suspension.
  if (object->mHomeList != nullptr) Ob_LinkToList(object, object->mHomeList);
  object->mFlags &= uint16_t(~BODY_SUSPENDED);
}

namespace {
const CItem* SkaterItem(int i) { return PlayerSkaters[i]; }
}  // namespace

void Ob_WakeSuspended() {
  const CItem* first = MechList;
  const CItem* second = MechList != nullptr ? MechList->mNext : nullptr;
  CBody* obj = SuspendedList;
  while (obj != nullptr) {
    CBody* next = static_cast<CBody*>(obj->mNext);
    if (obj->mFlags & BODY_SUSPENDABLE) {
      uint32_t d = NearestSkaterDistance(obj->mPos, first, second);
      // The exact complement of the test in Ob_ProcessList: an object at exactly SuspendDistance
      // is awake in both, so it does not flip between the lists.
      if (d <= SuspendDistance) Ob_Unsuspend(obj);
    }
    obj = next;
  }
}

void Ob_ClearFrameFlags(CBody* first) {
  for (CItem* obj = first; obj != nullptr; obj = obj->mNext) {
    // Bit 0 survives from frame to frame and the other bits are dropped, so 7 becomes 1.
    static_cast<CBody*>(obj)->mFrameFlags &= 1;
  }
}

void Ob_ProcessList(CBody** list) {
  const CItem* first = SkaterItem(0);
  const CItem* second = SkaterItem(1);
  // Ob_LinkToList inserts at the head, so objects linked into this list during the pass are first
  // handled by the next one.
  CBody* obj = *list;
  while (obj != nullptr) {
    CBody* next = static_cast<CBody*>(obj->mNext);
    if (obj->mFadeFrames != 0) Ob_StepColourFade(obj);
    ZV_ASSERT(!(obj->mFlags & BODY_SUSPENDED), "Suspended flag illegally set");
    if (obj->mFlags & BODY_KILLED) {
      // Marked on the first pass that sees it killed, deleted on the next.
      if (!(obj->mFlags & BODY_MARKED)) obj->mFlags |= BODY_MARKED;
      else delete obj;
    } else {
      uint32_t d = NearestSkaterDistance(obj->mPos, first, second);
      obj->mSkaterDistance = d;
      if ((obj->mFlags & BODY_SUSPENDABLE) && d > SuspendDistance) {
        Ob_Suspend(obj, list);
      } else {
        Ob_Process(obj);
        // Runs after the body's own update, so the shadow uses the ground position and height of
        // this frame.
        if (obj->mFlags & BODY_SHADOW) Ob_UpdateShadow(obj);
      }
    }
    obj = next;
  }
}

// Uses the same two-pass deletion as Ob_ProcessList, but without distance tests, suspension,
// animation, colour fades or shadows.
void Ob_ProcessSimpleList(CBody** list) {
  CBody* obj = *list;
  while (obj != nullptr) {
    CBody* next = static_cast<CBody*>(obj->mNext);
    if (obj->mFlags & BODY_KILLED) {
      if (!(obj->mFlags & BODY_MARKED)) obj->mFlags |= BODY_MARKED;
      else delete obj;
    } else {
      obj->AI();
    }
    obj = next;
  }
}

void Ob_Process(CBody* body) {
  // The animation advances before PreUpdate and AI, so both see the new frame. During a replay it
  // is not stepped here.
  if ((body->mItemFlags & ITEM_ANIMATED) && !Video_IsReplaying()) Ob_StepAnim(static_cast<CSuper*>(body));
  body->PreUpdate();
  body->AI();
}
