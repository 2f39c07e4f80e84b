/*
 * Animates a flat ring that widens and fades, shatters environment items, and owns and scatters
 * the objects of a blood effect; the three parts share no state here. A ring is built collapsed on
 * its centre and each Update recomputes its points from the radius, until it kills itself at the
 * largest one. A shatter request has to pass checks on the item, its region and its model before
 * the model's flags decide between one face and the whole item.
 */
#include "game/world/effects.h"

#include "game/engine/item.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/world/shatter.h"
#include "pc/debug.h"
#include "pc/fixmath.h"

// ---- Ripples ----

CFlatRipple::CFlatRipple(const CVector& centre, int32_t maxRadius, uint8_t r, uint8_t g, uint8_t b, int32_t points,
                         int32_t growth)
    : CPolyLine(points) {
  mPos = centre;
  mStart = centre;
  for (int32_t i = 0; i < mCount; ++i) {
    LinePoint& p = mPoints[i];
    p.x = centre.x;
    p.y = centre.y;
    p.z = centre.z;
    // The top byte of the colour word is kept, as only the low three hold the colour.
    p.colour = (p.colour & 0xFF000000u) | r | uint32_t(g) << 8 | uint32_t(b) << 16;
  }
  mColour[0] = r;
  mColour[1] = g;
  mColour[2] = b;
  mMaxRadius = maxRadius;
  mGrowth = growth;
  mPhase = Utils_Rand(4096);
  SetSemiTrans();
}

namespace {
// radius x a 4.12 sine or cosine, cut toward zero to whole units, as 20.12.
int32_t Around(int32_t centre, int32_t radius, int32_t trig) {
  // The product is taken in 64 bits so that a large radius cannot overflow. Radius 10 with trig
  // 2048 gives 5 units, added as 20480.
  const int64_t whole = int64_t(radius) * trig / 4096;
  return static_cast<int32_t>(centre + whole * 4096);
}
}  // namespace

void CFlatRipple::Update() {
  mRadius += mGrowth;
  // A ring without room to grow has nothing to fade through.
  if (mMaxRadius <= 0 || mRadius >= mMaxRadius) {
    mRadius = mMaxRadius > 0 ? mMaxRadius : 0;
    Kill();
  }
  // Fade factor from 256 at radius 0 down to 0 at the maximum: radius 25 of 100 gives 192, which
  // turns a colour value of 200 into 150.
  const int32_t f = mMaxRadius > 0 ? ((mMaxRadius - mRadius) << 8) / mMaxRadius : 0;
  const int32_t step = mCount > 0 ? 4096 / mCount : 0;
  mStart.x = Around(mPos.x, mRadius, Math_CosFixed(mPhase & 4095));
  mStart.y = mPos.y;
  mStart.z = Around(mPos.z, mRadius, Math_SinFixed(mPhase & 4095));
  const uint32_t rgb = uint32_t(f * mColour[0] >> 8) | uint32_t(f * mColour[1] >> 8) << 8 |
                       uint32_t(f * mColour[2] >> 8) << 16;
  for (int32_t i = 0; i < mCount; ++i) {
    LinePoint& p = mPoints[i];
    p.colour = (p.colour & 0xFF000000u) | rgb;
    // The last point copies the start to close the ring exactly. With 12 points the step is 341,
    // and 12 steps reach only 4092 of 4096.
    if (i == mCount - 1) {
      p.x = mStart.x;
      p.z = mStart.z;
    } else {
      const int32_t angle = (mPhase + (i + 1) * step) & 4095;
      p.x = Around(mPos.x, mRadius, Math_CosFixed(angle));
      p.z = Around(mPos.z, mRadius, Math_SinFixed(angle));
    }
    p.y = mPos.y;
  }
}

// ---- Environment shatter ----

namespace {
// Compares addresses without reading the item, so a pointer to an item that has left the list is
// rejected before use.
bool InEnvironmentList(const CItem* item) {
  // Bounded, so that a list looping on itself ends the search.
  int32_t steps = 0;
  for (const CItem* it = EnviroItemList; it != nullptr && steps < (1 << 20); it = it->mNext, ++steps)
    if (it == item) return true;
  return false;
}
}  // namespace

void Exp_ShatterEnvItem(CItem* item, uint8_t* face, int32_t value) {
  if (item == nullptr || !InEnvironmentList(item)) return;
  const bool loaded = item->mRegion < MAXPSXS && SpoolRegions[item->mRegion].state != SPOOL_STATE_LOADING &&
                      SpoolRegions[item->mRegion].data != nullptr;
  ZV_ASSERT(loaded, "Eh? Env item spooled out??");
  if (!loaded) return;
  const uint8_t* model = Spool_ModelAt(item->mRegion, item->mModelIndex);
  if (model == nullptr) return;
  const uint16_t flags = static_cast<uint16_t>(model[0] | model[1] << 8);
  if (!(flags & MODEL_SHATTERS_WHOLE)) {
    // Calls by node pass no face, so they have no effect on a model without the flag.
    if (face != nullptr) Shatter_ShatterFace(item, face, 1, 1, 1, 1);
    return;
  }
  if (value == EXP_SHATTER_WHOLE) Shatter_ShatterItem(item, 1, 1);
}

void Exp_ShatterEnvItemByNode(uint32_t checksum, int32_t value) {
  if (CItem* item = Spool_FindItemByChecksum(checksum)) Exp_ShatterEnvItem(item, nullptr, value);
}

// ---- Blood ----

Blood::Blood() : mValue(128) {}

Blood::~Blood() { DeleteAll(); }

void Blood::DeleteAll() {
  // The count is clamped so that the loop stays inside the slot array.
  const int32_t n = mCount < 0 ? 0 : (mCount > BLOOD_SLOTS ? BLOOD_SLOTS : mCount);
  for (int32_t i = 0; i < n; ++i) {
    delete mObjects[i];
    mObjects[i] = nullptr;
  }
  mCount = 0;
  mValue = 0;
}

// The vertical spread is half the horizontal one: range 100 gives (Utils_Rand(100) - 50) times 2
// for y, and times 4 for x and z.
void Blood::RandomOffset(CVector& v, int32_t range) {
  v.x += (Utils_Rand(range) - range / 2) * 4;
  v.y += (Utils_Rand(range) - range / 2) * 2;
  v.z += (Utils_Rand(range) - range / 2) * 4;
}
