/*
 * Builds the point arrays of flat and gouraud polylines and steps grind sparks and smoke emitters
 * frame by frame. The line constructors link their object into the list of its kind and the
 * destructors unlink it. Both polyline classes share the helpers that allocate, spread and flag
 * points, and the gouraud one keeps its start colour in step. Sparks and emitters age in Update
 * and end themselves with Kill.
 */
#include "game/world/lines.h"

#include "game/engine/item.h"
#include "game/engine/utils.h"
#include "pc/debug.h"

namespace {
LinePoint* NewPoints(int32_t count, uint32_t colour) {
  const uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
  auto* points = static_cast<LinePoint*>(Bit_AllocArray(n * sizeof(LinePoint)));
  for (uint32_t i = 0; i < n; ++i) points[i] = {0, 0, 0, colour};
  return points;
}
// Must come to the size NewPoints asked for, because Bit_FreeArray is handed the byte count as
// well; 8 points of 16 bytes give 128.
uint32_t PointBytes(int32_t count) { return (count > 0 ? static_cast<uint32_t>(count) : 0) * sizeof(LinePoint); }

// A line of no points has nothing to spread over: only its start moves.
void SpreadPoints(LinePoint* points, int32_t count, CVector& start, const CVector& a, const CVector& b) {
  start = a;
  if (count <= 0) return;
  // Wide, so that ends far apart cannot overflow; every point lies between them.
  const int64_t sx = (int64_t(b.x) - a.x) / count, sy = (int64_t(b.y) - a.y) / count, sz = (int64_t(b.z) - a.z) / count;
  // Point 0 lies one step past a, since a itself is the start. From 0 to 100 with three points the
  // step is 33, giving 33, 66 and 99.
  for (int32_t i = 0; i < count; ++i) {
    points[i].x = static_cast<int32_t>(a.x + (i + 1) * sx);
    points[i].y = static_cast<int32_t>(a.y + (i + 1) * sy);
    points[i].z = static_cast<int32_t>(a.z + (i + 1) * sz);
  }
}
void SetBits(LinePoint* points, int32_t count, bool on) {
  for (int32_t i = 0; i < count; ++i) {
    if (on) points[i].colour |= BIT_SEMI_TRANS;
    else points[i].colour &= ~BIT_SEMI_TRANS;
  }
}
}  // namespace

CPolyLine::CPolyLine(int32_t count) {
  mPoints = NewPoints(count, 0x40FFFFFFu);
  mCount = count > 0 ? count : 0;
  Bit_LinkToList(this, &PolyLineList);
}

CPolyLine::~CPolyLine() {
  Bit_FreeArray(mPoints, PointBytes(mCount));
  Bit_UnlinkFromList(this, &PolyLineList);
}

void CPolyLine::Spread(const CVector& a, const CVector& b) { SpreadPoints(mPoints, mCount, mStart, a, b); }
void CPolyLine::SetSemiTrans() { SetBits(mPoints, mCount, true); }
void CPolyLine::ClearSemiTrans() { SetBits(mPoints, mCount, false); }

CGPolyLine::CGPolyLine(int32_t count) {
  ZV_ASSERT(count > 0 && count < 100, "Bad numsegs sent to gpolyline constructor");
  mPoints = NewPoints(count, 0x50FFFFFFu);
  mCount = count > 0 ? count : 0;
  mStartColour = 0x50FFFFFFu;
  Bit_LinkToList(this, &GPolyLineList);
}

CGPolyLine::~CGPolyLine() {
  Bit_FreeArray(mPoints, PointBytes(mCount));
  Bit_UnlinkFromList(this, &GPolyLineList);
}

void CGPolyLine::Spread(const CVector& a, const CVector& b) { SpreadPoints(mPoints, mCount, mStart, a, b); }

void CGPolyLine::SetSemiTrans() {
  SetBits(mPoints, mCount, true);
  mStartColour |= BIT_SEMI_TRANS;
}

void CGPolyLine::ClearSemiTrans() {
  SetBits(mPoints, mCount, false);
  mStartColour &= ~BIT_SEMI_TRANS;
}

void CGPolyLine::SetPointSemiTrans(int32_t point) {
  if (point >= 0 && point < mCount) mPoints[point].colour |= BIT_SEMI_TRANS;
}

void CGPolyLine::ClearPointSemiTrans(int32_t point) {
  if (point >= 0 && point < mCount) mPoints[point].colour &= ~BIT_SEMI_TRANS;
}

CGLine::CGLine() {
  mColour0 = 0x50808080u;
  mColour1 = 0x55808080u;
  Bit_LinkToList(this, &GLineList);
}

CGLine::~CGLine() { Bit_UnlinkFromList(this, &GLineList); }

// ---- Grind sparks ----

namespace {
CVector BodyPos(const CBody* body) { return body != nullptr ? body->mPos : CVector{}; }
}  // namespace

CGrindSpark::CGrindSpark(CBody* body, const CVector& local, int32_t speed, int32_t gravity, int32_t life) {
  // Half the speed plus a random share of it; a negative speed is worked out on its magnitude and
  // then negated, so Utils_Rand gets no negative range.
  const int32_t v = speed >= 0 ? (speed >> 1) + Utils_Rand(speed) : -((-speed >> 1) + Utils_Rand(-speed));
  Bit_RandomSparkVelocity(mVel, v);
  mAccel.y = gravity;
  mDamping[0] = mDamping[1] = mDamping[2] = 3;
  mLifetime = static_cast<int16_t>(Utils_Rand(life) + 1);
  mBody = body;
  mLocal = local;
  mPos = local;
  const CVector at = BodyPos(body);
  mEnd0 = mEnd1 = CVector{local.x + at.x, local.y + at.y, local.z + at.z};
  // A draw of 100 gives 100 >> 5 = 3, then 5, then 80, which lands in the second byte beside the
  // fixed 0x80 of the lowest.
  const uint32_t green = static_cast<uint32_t>((Utils_Rand(159) >> 5) + 2) * 16;
  mColour0 = 0x52000080u | green << 8;
  mColour1 = 0x55000000u;
}

void CGrindSpark::Update() {
  const CVector previous = mLocal;
  mPos.x += mVel.x;
  mPos.y += mVel.y;
  mPos.z += mVel.z;
  mLocal = mPos;
  const CVector at = BodyPos(mBody);
  // Both ends use the body's present position, so the streak shows the spark's own movement and
  // travels with the body.
  mEnd1 = CVector{previous.x + at.x, previous.y + at.y, previous.z + at.z};
  mEnd0 = CVector{mLocal.x + at.x, mLocal.y + at.y, mLocal.z + at.z};
  ++mAge;
  mVel.x += mAccel.x;
  mVel.y += mAccel.y;
  mVel.z += mAccel.z;
  // Takes an eighth off after gravity is added: 800 becomes 700. A positive speed below 8 loses
  // nothing, as the shift gives 0.
  mVel.x -= mVel.x >> 3;
  mVel.y -= mVel.y >> 3;
  mVel.z -= mVel.z >> 3;
  if (mAge >= mLifetime) Kill();
}

// ---- Smoke ----

CSmokeGenerator::CSmokeGenerator(const CVector& pos, int32_t duration, int32_t puffs, uint8_t r, uint8_t g, uint8_t b,
                                 int32_t riseBase, int32_t riseRange, int32_t sizeBase, int32_t sizeRange) {
  ZV_ASSERT(duration != 0, "Smoke duration must be non zero");
  mPos = pos;
  mLifetime = static_cast<int16_t>(duration);
  mPuffs = puffs;
  mColour[0] = r;
  mColour[1] = g;
  mColour[2] = b;
  mRiseBase = riseBase;
  mRiseRange = riseRange;
  mSizeBase = sizeBase;
  mSizeRange = sizeRange;
}

void CSmokeGenerator::Update() {
  for (int32_t i = 0; i < mPuffs; ++i) {
    // Up is negative y, and 4096 is one unit of the 20.12 position: a rise of 3 becomes -12288.
    const CVector vel{0, -(mRiseBase + Utils_Rand(mRiseRange)) * 4096, 0};
    auto* puff = new CMotionBlur(mPos, vel, "Smoke", mSizeBase + Utils_Rand(mSizeRange), 0, 10);
    puff->SetDepthBias(100);
    puff->SetRotation(Utils_Rand(4096));
    puff->SetRGB(mColour[0], mColour[1], mColour[2]);
  }
  ++mAge;
  // 0xFFFF was stored as -1 in the signed field; the cast brings it back so that the test below
  // can exempt it from Kill.
  const uint16_t duration = static_cast<uint16_t>(mLifetime);
  if (duration != 0xFFFF && static_cast<uint16_t>(mAge) == duration && mAge >= 0) Kill();
}
