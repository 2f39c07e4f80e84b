/*
 * Takes a pickup from construction to collection. The constructor chooses model and spin by type,
 * links the body into PowerUpList, and hides or cuts short those that must not appear in this
 * mode, level or save. Per frame, AI runs the lifetime first, then looks for a late model, drops
 * out when hidden or too far off, and last moves the body and pulses its glow. Collection enters
 * through PowerUp_TryCollect, which hands over to Collect for the effect and the kill. The
 * hidden-view flags link these paths, since they stop movement and collection alike.
 */
#include "game/world/powerup.h"

#include "game/engine/m3d.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/message.h"
#include "game/frontend/uitext.h"
#include "game/skater/competition.h"
#include "game/skater/goals.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/skater/roster.h"
#include "game/world/bit.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/debug.h"
#include "pc/fixmath.h"

namespace {

constexpr int32_t PICKUP_SOUND_VOLUME = 0x2000;

// One row per type that can be drawn. The spin is an angle per frame with 4096 to a full turn, so
// 100 takes about 41 frames at normal frame step. A model of 0 means that the constructor works
// out the checksum itself.
struct TypeInfo {
  int32_t type;
  uint32_t model;
  int16_t spin;
};
// The model checksums in "items" (medals: "skmedals").
constexpr TypeInfo TYPES[] = {
    {POWERUP_S, 0x311D55D4u, 100},        {POWERUP_K, 0x2328A71Cu, 100},
    {POWERUP_A, 0x2EBF22CAu, 100},        {POWERUP_T, 0x34524351u, 100},
    {POWERUP_E, 0x29B68A16u, 100},        {POWERUP_TAPE, 0x7C1B2C4Au, 150},
    {POWERUP_TAPE_SHOWN, 0x7C1B2C4Au, 150}, {POWERUP_CASH_250, 0x694ED947u, 200},
    {POWERUP_CASH_50, 0x260F4F80u, 200},  {POWERUP_CASH_100, 0xCC4E141Fu, 200},
    {POWERUP_ITEM, 0, 100},               {POWERUP_MEDAL_GOLD, 0x54636518u, 0},
    {POWERUP_MEDAL_SILVER, 0xBA6D0434u, 0}, {POWERUP_MEDAL_BRONZE, 0x2364558Eu, 0},
};

// Returns null for a type without a row, POWERUP_UNUSED among them, so the result needs a check
// unless the type is known to be listed.
const TypeInfo* Info(int32_t type) {
  for (const TypeInfo& t : TYPES)
    if (t.type == type) return &t;
  return nullptr;
}

// Position of the letter in the word, or -1 for other types. The type values are not in spelling
// order (S is 5, K is 4), and Collect adds this index to the text id of the S message.
int32_t LetterIndex(int32_t type) {
  switch (type) {
    case POWERUP_S: return 0;
    case POWERUP_K: return 1;
    case POWERUP_A: return 2;
    case POWERUP_T: return 3;
    case POWERUP_E: return 4;
    default: return -1;
  }
}

// This range test and the medal one below rely on the enum values staying consecutive, 24 to 26
// and 1636 to 1638.
bool IsCash(int32_t type) { return type >= POWERUP_CASH_250 && type <= POWERUP_CASH_100; }
bool IsMedal(int32_t type) { return type >= POWERUP_MEDAL_GOLD && type <= POWERUP_MEDAL_BRONZE; }

// Which types only a career game shows.
bool CareerOnly(int32_t type) {
  // POWERUP_TAPE_SHOWN and the medals are left out, so they keep their lifetime in the other game
  // modes.
  return LetterIndex(type) >= 0 || type == POWERUP_TAPE || IsCash(type) || type == POWERUP_ITEM;
}

void Message(const char* text) { Mess_Add(text, MESS_STYLE_GOAL, 1, 0, 0); }

// The step is 8-bit fixed point: with FrameStep at 128 a value of 100 becomes 50. The product is
// taken in 64 bits so that large values don't overflow.
int32_t ScaleByFrame(int32_t v) { return static_cast<int32_t>(int64_t(v) * FrameStep / 256); }

}  // namespace

CPowerUp::CPowerUp(int32_t type, const CVector& pos, const CVector& vel, int32_t flags, int32_t lifetime,
                   int32_t node) {
  // A caller passes -1 for no node, which is stored as 65535.
  mNode = static_cast<uint16_t>(node);
  mFramesLived = 0;
  mType = type;
  mLifetime = static_cast<uint16_t>(lifetime);
  mHover = 0;
  mBasePos = mPos = pos;
  // Y grows downwards, so the jump starts at 60 units per frame upwards and replaces the given
  // velocity. Move uses the velocity only while mFalling is set, so it has no effect without one
  // of the two falling flags.
  mVelocity = (flags & POWERUP_JUMPS) ? CVector{0, -245760, 0} : vel;
  mDamping[0] = mDamping[1] = mDamping[2] = 5;
  mSpin = CSVector{0, 100, 0};
  mAccel = CVector{0, 32768, 0};
  // The random part keeps pickups that were made together from bobbing in step.
  mBobSpeed = static_cast<uint16_t>(90 + Utils_Rand(20));
  mBobAmplitude = mBobCurrent = 50;
  // A free fall has no ground to look for or land on, so it ends with the lifetime.
  if (flags & POWERUP_FALLS_FREE) {
    mFalling = 1;
    mNoGround = 1;
  } else if (flags & POWERUP_FALLS) {
    mFalling = 1;
    bool found = false;
    mGroundY = Utils_GetGroundHeight(pos, 0, 8000, &found);
    // Not found yet: the search goes on over the next odd frames.
    if (!found) mGroundY = -1;
  }
  mCollisionRadius = 300;
  Ob_EnableShadow(this);
  mShadowSize = 300;
  Ob_SetModel(this, "items");
  const TypeInfo* info = Info(type);
  bool modelMissing = false;
  // With no table row mHasGlow stays 0, and the check after linking then hides the body.
  if (info == nullptr || type == POWERUP_UNUSED) {
    ZV_ASSERT(0, "Bad powerup type");
  } else {
    mHasGlow = 1;
    mSpin.y = info->spin;
    uint32_t model = info->model;
    int32_t region = mRegion;
    if (IsMedal(type)) {
      Ob_SetModel(this, "skmedals");
      region = mRegion;
    } else if (type == POWERUP_ITEM) {
      // The goal's value serves as the checksum of the level's own item model.
      const int32_t goal = Career_FindGoalByType(GOAL_ITEMS);
      const int32_t value = goal >= 0 && LevelIndex >= 0 && LevelIndex < NUM_LEVELS
                                ? LevelTable[LevelIndex].mGoals[goal].mValue
                                : 0;
      // Without a value the item borrows the K model, which is in the region already set, and
      // turns four times as fast as the letter does.
      if (value == 0) {
        model = Info(POWERUP_K)->model;
        mSpin.y = 400;
      } else {
        model = static_cast<uint32_t>(value);
        // The item's model lives in the level's own region, not in "items", so the body must be
        // moved to that region before the index is looked up.
        const int32_t own = LevelIndex >= 0 && LevelIndex < NUM_LEVELS ? Spool_FindRegion(LevelTable[LevelIndex].mTrigName) : -1;
        if (own >= 0) {
          mRegion = static_cast<uint8_t>(own);
          region = own;
        } else {
          // Cleared by a restart in place and not spooled again yet.
          mAwaitedModel = model;
          region = -1;
        }
      }
    }
    if (region >= 0 && region < MAXPSXS) {
      mModelIndex = static_cast<uint16_t>(Spool_GetModel(model, region));
      // A model the region lacks comes back as its first one (a level's
      // floor, hanging in the air over the skater): draw nothing instead,
      // and, hidden, it cannot be collected either.
      if (Spool_GetItemModelFast(this) != model) {
        mRegion = 255;
        modelMissing = true;
      }
    } else if (mAwaitedModel != 0) {
      mRegion = 255;
      modelMissing = true;
    }
    // A lifetime of 1 reaches 0 on the first AI step and kills the pickup. It can't be collected
    // before that, because PowerUp_TryCollect accepts only POWERUP_FOREVER. The career checks
    // below use the same means.
    if (IsCash(type) && node >= 0 && Career_IsMoneyNodeCollected(node)) mLifetime = 1;
  }
  if (GameMode == GAMEMODE_CAREER) {
    // Goal bit 1 stands for the tape, 2 for the letters and 4 for the items; a goal already won
    // removes its pickups.
    if ((type == POWERUP_TAPE && (MoneyMask.mGoalBits & 1)) || (LetterIndex(type) >= 0 && (MoneyMask.mGoalBits & 2)) ||
        (type == POWERUP_ITEM && (MoneyMask.mGoalBits & 4)))
      mLifetime = 1;
  } else if (CareerOnly(type)) {
    mLifetime = 1;
  }
  Ob_LinkToList(this, &PowerUpList);
  // Medals are never collected and follow the camera whatever they wear.
  if (!mHasGlow || (modelMissing && !IsMedal(type))) HideAndSuspend();
  // On these levels the pickup is still built and linked, but it starts out killed, so
  // PowerUp_TryCollect refuses it.
  if (LevelIndex >= 10 && LevelIndex != 13) {
    HideAndSuspend();
    mFlags |= BODY_KILLED;
  }
}

CPowerUp::~CPowerUp() {
  // The competition's ceremony holds its medals; whoever deletes one, it
  // forgets it.
  for (CPowerUp*& m : TheCompetition.mMedals)
    if (m == this) m = nullptr;
  // The list clean-up may have unlinked it already.
  CBody** from = (mFlags & BODY_SUSPENDED) ? &SuspendedList : &PowerUpList;
  // Having a predecessor or being the head proves that the body is still linked. Without this test
  // an unlinked body would disturb a list it has left.
  if (mPrev != nullptr || *from == this) {
    if (mNext) mNext->mPrev = mPrev;
    if (mPrev) mPrev->mNext = mNext;
    if (*from == this) *from = static_cast<CBody*>(mNext);
  }
  mNext = mPrev = nullptr;
  CPowerUp::OnSuspend();
}

// Collect pulses the links of this node only when mLinked is set, so the node number alone is not
// enough.
void CPowerUp::SetLink(int32_t node) {
  mLinkNode = static_cast<uint16_t>(node);
  mLinked = 1;
}

// The shift sets the drag: each frame takes off speed >> yShift, so a larger shift means less
// drag. With 5 and the default gravity of 8 units the fall levels out near 248 units per frame; a
// shift of 0 would cancel all vertical speed.
void CPowerUp::SetParams(int32_t gravity, int32_t yShift) {
  mAccel.y = gravity;
  mDamping[1] = static_cast<uint8_t>(yShift);
}

void CPowerUp::HideAndSuspend() {
  mItemFlags |= ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1;
  OnSuspend();
}

// Also used for distance, where the body is not hidden. Clearing mGlow matters, since StepGlow
// takes null as the order to build a new one.
void CPowerUp::OnSuspend() {
  Ob_DisableShadow(this);
  if (mGlow != nullptr) {
    // Killed, not kept: a level clean-up after this deletes it with the rest.
    mGlow->mKeep = 0;
    mGlow->Kill();
    mGlow = nullptr;
  }
}

void CPowerUp::StepGlow() {
  if (mGlow == nullptr) {
    mGlow = new CGlow(4, 2);
    mGlow->mHollow = 1;
    mGlow->mKeep = 1;
    mGlow->SetCentreColour(0, 0, 0);
    mGlow->SetInnerColour(0, 0, 0);
    mGlow->SetRingColour(1, 0, 0, 0);
    mGlow->SetInnerRadius(0);
    // Types without a case below keep radius and pulse at 0, so their rings have no size.
    mGlowRadius = mGlowPulse = 0;
    const bool letter = LetterIndex(mType) >= 0;
    if (mType == POWERUP_TAPE_SHOWN || mType == POWERUP_TAPE) {
      for (int32_t j = 0; j < 8; j++) {
        if (j & 1) mGlow->SetSpokeColour(j, 96, 96, 0);
        else mGlow->SetSpokeColour(j, 64, 64, 64);
      }
      if (mType == POWERUP_TAPE_SHOWN) {
        mGlow->SetInnerColour(32, 0, 0);
        mGlowRadius = 10;
        mGlowPulse = 3;
      } else {
        mGlow->SetInnerColour(0, 0, 0);
        mGlowRadius = 60;
        mGlowPulse = 10;
      }
    } else if (letter) {
      for (int32_t j = 0; j < 8; j++) mGlow->SetSpokeColour(j, 0, 0, (j & 1) ? 96 : 0);
      mGlowRadius = 60;
      mGlowPulse = 10;
    }
  }
  mGlow->SetPos(mPos);
  // A letter's radius swings between 50 and 70 over about 27 frames. The phase comes from the
  // global frame count, so the glows pulse together and a rebuilt one picks up at the right point.
  const int32_t r = mGlowRadius + mGlowPulse * Math_SinFixed(int32_t(GameFrameCount * 150)) / 4096;
  mGlow->SetRingRadius(0, r);
  mGlow->SetRingRadius(1, r);
}

// Marks and hides but does not delete; the return value of 1 tells that it was dead already.
int32_t CPowerUp::Kill() {
  if (mFlags & BODY_KILLED) return 1;
  mFlags |= BODY_KILLED;
  HideAndSuspend();
  return 0;
}

void CPowerUp::StepLifetime() {
  mFramesLived++;
  if (mLifetime == POWERUP_FOREVER) return;
  if (mLifetime != 0) mLifetime--;
  const int32_t L = mLifetime;
  // The bob dies down over the last 60 frames: an amplitude of 50 is 25 when 30 frames are left.
  if (L < 60) mBobCurrent = static_cast<uint16_t>(mBobAmplitude * L / 60);
  // Blinking changes every second frame down to 31 frames left, then every frame. A hidden frame
  // also drops the glow, and StepGlow makes another on the next visible one.
  if (L > 30 && L < 60) {
    if (GameFrameCount & 2) mItemFlags &= uint16_t(~(ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1));
    else HideAndSuspend();
  } else if (L <= 30 && L > 0) {
    if (GameFrameCount & 1) mItemFlags &= uint16_t(~(ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1));
    else HideAndSuspend();
  }
  if (L == 0) Kill();
}

void CPowerUp::Move() {
  mAngles.x = static_cast<int16_t>((mAngles.x + ScaleByFrame(mSpin.x)) & 4095);
  mAngles.y = static_cast<int16_t>((mAngles.y + ScaleByFrame(mSpin.y)) & 4095);
  mAngles.z = static_cast<int16_t>((mAngles.z + ScaleByFrame(mSpin.z)) & 4095);
  // While the ground is unknown, mGroundY holds a retry count from -1 to -4 instead of a height,
  // and the pickup hangs still.
  const bool searching = mFalling && !mNoGround && mGroundY >= -4 && mGroundY <= -1;
  if (!mFalling) {
    mPos = mBasePos;
    // The division comes first, so the bob moves in whole units: amplitude 50 at a sine of 2048
    // gives 25 units, or 102400.
    mPos.y += (mBobCurrent * Math_SinFixed(mBobPhase) / 4096) * 4096;
    mBobPhase = static_cast<uint16_t>((mBobPhase + ScaleByFrame(mBobSpeed)) & 4095);
  } else if (!searching) {
    mBasePos.x += mVelocity.x;
    mBasePos.y += mVelocity.y;
    mBasePos.z += mVelocity.z;
    // Gravity is added before the drag. A jump's -245760 becomes -212992, loses a 32nd of that and
    // ends at -206336.
    const int32_t vy = mVelocity.y + mAccel.y;
    mVelocity.y = vy - (vy >> mDamping[1]);
    const int32_t land = mGroundY - mHover * 4096;
    // Requiring downward speed lets a pickup rise from below the landing height without being
    // snapped to it. Once landed, mBasePos is the centre of the bob.
    if (!mNoGround && mBasePos.y > land && mVelocity.y > 0) {
      mBasePos.y = land;
      mVelocity = CVector{0, 0, 0};
      mFalling = 0;
    }
    mPos = mBasePos;
  } else if (GameFrameCount & 1) {
    bool found = false;
    const int32_t y = Utils_GetGroundHeight(mBasePos, 0, 8000, &found);
    if (found) {
      mGroundY = y;
    } else if (--mGroundY <= -5) {
      mNoGround = 1;
    }
  }
  // Comes after the branches so that the camera point overrides whatever position they worked out.
  if (mCameraOffset.z != 0) mBasePos = mPos = Medal_CameraPoint(mCameraOffset);
  mGroundPos = CVector{mBasePos.x, mGroundY, mBasePos.z};
  // Height above ground in whole units. At 128 units the shadow size is 140 - 60 = 80, and exactly
  // on the ground it is 0.
  const int16_t h = static_cast<int16_t>((mGroundY - mPos.y) >> 12);
  mShadowSize = static_cast<uint16_t>(h != 0 ? 140 - h * 60 / 128 : 0);
}

void CPowerUp::FindAwaitedModel() {
  const int32_t own = LevelIndex >= 0 && LevelIndex < NUM_LEVELS ? Spool_FindRegion(LevelTable[LevelIndex].mTrigName) : -1;
  if (own < 0 || SpoolRegions[own].state == SPOOL_STATE_LOADING || SpoolRegions[own].data == nullptr) return;
  const uint32_t model = mAwaitedModel;
  // Cleared before the lookup, so a region without this model is not searched again every frame
  // and the item stays hidden.
  mAwaitedModel = 0;
  mRegion = static_cast<uint8_t>(own);
  mModelIndex = static_cast<uint16_t>(Spool_GetModel(model, own));
  if (Spool_GetItemModelFast(this) != model) {
    mRegion = 255;
    return;
  }
  mItemFlags &= uint16_t(~(ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1));
  Ob_EnableShadow(this);
}

void CPowerUp::AI() {
  StepLifetime();
  if (mFlags & BODY_KILLED) return;
  // Must precede the hidden tests, because a pickup that waits for its model is hidden and would
  // return there.
  if (mAwaitedModel != 0) FindAwaitedModel();
  const int32_t fog = M3dRenderState.farClip;
  if (PlayerCount != 2) {
    if (mItemFlags & ITEM_HIDDEN_VIEW0) return;
    if (mSkaterDistance > static_cast<uint32_t>(fog)) {
      OnSuspend();
      return;
    }
  } else {
    // With two players, being hidden in one view is not enough to stop; the other still needs the
    // pickup moved. Likewise, both skaters must be beyond the clip distance.
    if ((mItemFlags & (ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1)) == (ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1)) return;
    const CBody* second = MechList != nullptr ? static_cast<const CBody*>(MechList->mNext) : nullptr;
    if (mSkaterDistance > static_cast<uint32_t>(fog) &&
        (second == nullptr || Utils_ApproxDistance(second->mPos, mPos) > fog)) {
      OnSuspend();
      return;
    }
  }
  ZV_ASSERT((mFlags & 4) == 0, "Hey! I'm seedable!");
  Move();
  StepGlow();
}

void CPowerUp::Collect(CPowerUp* p, CVesk* s) {
  if (PlayerCount != 2) {
    if (p->mItemFlags & ITEM_HIDDEN_VIEW0) return;
  } else {
    const uint16_t bit = s == static_cast<CItem*>(MechList) ? ITEM_HIDDEN_VIEW1 : ITEM_HIDDEN_VIEW0;
    if (p->mItemFlags & bit) return;
  }
  bool collected = false;
  const int32_t letter = LetterIndex(p->mType);
  if (letter >= 0) {
    Mess_DeleteAll();
    SFX_Play(20, PICKUP_SOUND_VOLUME, 0);
    if (!Panel_GotSkateLetter(letter)) Message(UiTextTable[UITEXT_SKATE_S + letter]);
    collected = true;
  } else if (p->mType == POWERUP_UNUSED || p->mType == POWERUP_TAPE) {
    Mess_DeleteAll();
    if (p->mType == POWERUP_TAPE) Career_GiveGoal(GOAL_TAPE);
    collected = true;
  } else if (IsCash(p->mType) || p->mType == POWERUP_ITEM) {
    // A bailing skater leaves cash and items where they are, since collected stays false.
    if (!s->mBailing) {
      const bool ground = s->mPhysicsState == 0;
      if (ground) s->ResetTrickState();
      if (p->mType == POWERUP_ITEM) {
        SFX_Play(316, PICKUP_SOUND_VOLUME, 0);
        Career_CountGoalItem();
      } else {
        // Both tables are indexed by type minus POWERUP_CASH_250 and must follow the enum order:
        // type 25 gives index 1, which is 50.
        static const int32_t amounts[3] = {250, 50, 100};
        static const int32_t texts[3] = {UITEXT_CASH_250, UITEXT_CASH_50, UITEXT_CASH_100};
        const int32_t k = p->mType - POWERUP_CASH_250;
        SFX_Play(18, PICKUP_SOUND_VOLUME, 0);
        Message(UiTextTable[texts[k]]);
        Career_CollectCash(p->mNode, amounts[k]);
      }
      if (ground) {
        s->mSpinAngle = 0;
        s->mHalfTurns = 0;
        s->LandCombo();
      }
      collected = true;
    }
  } else {
    ZV_ASSERT(0, "Unknown PowerUp type");
  }
  if (p->mLinked) Trig_SendPulseToLinks(Trig_GetLinksPointer(p->mLinkNode));
  if (collected) p->Kill();
}

CPowerUp* PowerUp_Create(int32_t type, const CVector& pos, int32_t flags, int32_t lifetime, int32_t node) {
  return new CPowerUp(type, pos, CVector{0, 0, 0}, flags, lifetime, node);
}

// Other bodies fail the cast and are ignored. Pickups with a running lifetime can't be taken
// either.
void PowerUp_TryCollect(CBody* body, CVesk* skater) {
  auto* p = dynamic_cast<CPowerUp*>(body);
  if (p != nullptr && p->mLifetime == POWERUP_FOREVER && !(p->mFlags & BODY_KILLED)) CPowerUp::Collect(p, skater);
}

// ---- The competition's medals ----

CVector Medal_CameraPoint(const CSVector& offset) {
  const int32_t v = CurViewport >= 0 && CurViewport < NUM_CAMERA_VIEWS ? CurViewport : 0;
  const CameraViewRecord& r = CameraViews[v];
  const int32_t o[3] = {offset.x, offset.y, offset.z};
  int32_t w[3];
  for (int32_t i = 0; i < 3; i++) {
    int64_t sum = 0;
    for (int32_t j = 0; j < 3; j++) sum += int64_t(r.matrix.m[i][j]) * o[j];
    // The matrix has 4096 for 1.0, so a whole-unit offset comes out in 20.12 directly: 100 * 4096
    // is 100 units. The eye is in whole units and has to be shifted to match.
    w[i] = int32_t((int64_t(r.eye[i]) << 12) + sum);
  }
  return CVector{w[0], w[1], w[2]};
}

CPowerUp* Medal_Create(int32_t type, int32_t x, int32_t y, int32_t z, int32_t scale, int32_t amplitude) {
  if (type < 10 || type > 12) {
    ZV_ASSERT(0, "Bad medal type");
    return nullptr;
  }
  const CSVector offset{int16_t(x), int16_t(y), int16_t(z)};
  CPowerUp* m = PowerUp_Create(POWERUP_MEDAL_GOLD + (type - 10), Medal_CameraPoint(offset), 0, POWERUP_FOREVER, -1);
  if (m == nullptr) return nullptr;
  // Set after construction; from then on Move keeps the medal at this offset from the camera.
  m->mCameraOffset = offset;
  Debug_Printf("Created medal at %d,%d\n", x, z);
  m->mBobSpeed = 80;
  m->mItemFlags |= ITEM_SCALED;
  m->mScale[0] = m->mScale[1] = m->mScale[2] = int16_t(scale);
  m->mBobAmplitude = m->mBobCurrent = uint16_t(amplitude);
  m->mSpin.y = 30;
  return m;
}
