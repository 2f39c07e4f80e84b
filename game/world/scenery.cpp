/*
 * Places numbered background models and wobbling point lights in the level. Constructing a
 * background links it into BackgroundList, where the show and hide calls look it up by id and flip
 * its hidden flag. A light is decoded from its trigger node and later found again by that node
 * number. Its Update creates or deletes the glow as the first body of MechList comes and goes.
 */
#include "game/world/scenery.h"

#include <cstdlib>

#include "game/engine/spool.h"
#include "game/world/baddy.h"
#include "game/world/trig.h"
#include "pc/debug.h"

uint16_t BackgroundCount = 0;

// ---- Backgrounds ----

CBackground::CBackground(uint32_t checksum, const CSVector&) {
  Ob_SetModel(this, UseModelName);
  // A UseModelRegion of 255 leaves mRegion as it is. The bound is tested before the checksum
  // lookup, so an unusable region skips it.
  if (UseModelRegion != 255) mRegion = uint8_t(UseModelRegion);
  if (mRegion < MAXPSXS) mModelIndex = uint16_t(Spool_GetModel(checksum, mRegion));
  mItemFlags &= uint16_t(~ITEM_ANIMATED);
  mFlags &= uint16_t(~0x6u);
  Ob_LinkToList(this, &BackgroundList);
  mId = BackgroundCount;
  BackgroundCount++;
}

CBackground::~CBackground() {
  Baddy_Unlink(this, &BackgroundList);
  BackgroundCount--;
}

void CBackground::AI() {
  mAngles.x = int16_t(mAngles.x + mTurn.x);
  mAngles.y = int16_t(mAngles.y + mTurn.y);
  mAngles.z = int16_t(mAngles.z + mTurn.z);
}

namespace {
CBackground* FindBackground(uint16_t id) {
  for (CBody* b = BackgroundList; b; b = static_cast<CBody*>(b->mNext)) {
    auto* bg = dynamic_cast<CBackground*>(b);
    if (bg && bg->mId == id) return bg;
  }
  return nullptr;
}
}  // namespace

void Background_Show(uint16_t id) {
  if (CBackground* b = FindBackground(id)) b->mItemFlags &= uint16_t(~ITEM_HIDDEN_VIEW0);
}

void Background_Hide(uint16_t id) {
  if (CBackground* b = FindBackground(id)) b->mItemFlags |= ITEM_HIDDEN_VIEW0;
}

// ---- Lights ----

CLight::CLight(const CVector& pos, uint16_t node, const uint16_t (&words)[10]) {
  mPos = pos;
  mNode = node;
  mRange = words[0];
  mRadius = words[1];
  mRingRadius = words[2];
  mWobble = words[3];
  for (int i = 0; i < 6; i++) mColours[i] = uint8_t(words[4 + i]);
  mKind = 2;
  Trigger();
}

CLight::~CLight() { DropGlow(); }

// The light owns its glow. Clearing the pointer lets Update build a new one later and makes
// repeated calls harmless.
void CLight::DropGlow() {
  delete mGlow;
  mGlow = nullptr;
}

void CLight::Update() {
  if (!mVisible) {
    DropGlow();
    return;
  }
  const CBody* head = MechList;
  if (head == nullptr) {
    DropGlow();
    return;
  }
  const int32_t dx = std::abs((head->mPos.x - mPos.x) >> 12), dz = std::abs((head->mPos.z - mPos.z) >> 12);
  // Approximates the flat distance without a square root, ignoring height: dx 300 and dz 400 give
  // 400 + 150 = 550, where the exact value is 500.
  const int32_t d = dx > dz ? dx + dz / 2 : dz + dx / 2;
  if (d >= mRange) {
    DropGlow();
    return;
  }
  if (mGlow == nullptr) {
    BitCreationFlag = 0;
    mGlow = new CWobblyGlow(mPos, mRadius, mRingRadius, mWobble, mColours[0], mColours[1], mColours[2], mColours[3],
                            mColours[4], mColours[5]);
    BitCreationFlag = 1;
    mGlow->mKeep = 1;
  }
  mGlow->mStartAngle = int16_t(d * 10 / 16);
}

CLight* Light_CreateFromNode(uint16_t node) {
  CVector pos{};
  const uint32_t behind = Trig_GetPosition(pos, node);
  // A zero offset means no position was found; otherwise the ten little-endian words are the 20
  // bytes behind it.
  const uint8_t* w = behind ? Trig_Bytes(behind, 20) : nullptr;
  if (w == nullptr) {
    ZV_ASSERT(0, "Light node too short for its words");
    return nullptr;
  }
  uint16_t words[10];
  for (int i = 0; i < 10; i++) words[i] = uint16_t(w[2 * i] | w[2 * i + 1] << 8);
  BitCreationFlag = 0;
  CLight* light = new CLight(pos, node, words);
  BitCreationFlag = 1;
  return light;
}

CLight* Light_FindOfNode(uint16_t node) {
  for (CBit* b = NonRenderedBitList; b; b = b->mNext) {
    auto* l = dynamic_cast<CLight*>(b);
    if (l && l->mNode == node && !l->mDead) return l;
  }
  return nullptr;
}
