/*
 * Keeps a chase camera behind a body and publishes its eye, look point and matrix to CameraViews
 * for the viewport it serves. CCamera::AI smooths the target, lets the current mode turn motion
 * into a desired orientation, and FollowLogic then blends toward that while FollowPosition bends
 * it away from nearby geometry; UpdateViewport writes the record last. CurViewport, CamDistance,
 * CamPitch and CamOffset are globals shared by the cameras, so AI reloads them before its helpers
 * run. CamPos is a separate pose evaluator that orbits a base point, and a small seeded random
 * generator closes the code.
 */
#include "game/world/camera.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "game/engine/collide.h"
#include "game/engine/m3d.h"
#include "game/engine/pad.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/skater/cheats.h"
#include "game/skater/competition.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/skater/roster.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/fixmath.h"

uint32_t ClockHold = 0;

const CameraPreset CameraPresetTable[NUM_CAMERA_PRESETS] = {
    {-2000, 654, 6786, "Very Far"}, {-268, 0, 946, "Far"},     {-140, 118, 386, "Default"},
    {-60, 80, 202, "Close"},        {-124, 0, 0, "Headshot"},
};
int32_t CamPresetIndex = 2;
int32_t CamPresetHeight = -140, CamPresetPitch = 118, CamPresetDistance = 386;
// Working copies of the preset: AI reloads them on each call and then bends CamPitch and CamOffset
// for that frame, so a change made elsewhere does not last.
int32_t CamDistance = 0, CamPitch = 0;
CVector CamOffset{};
CameraShake CamShakePreset[3] = {
    {{25, 0, 50}, {3, 0, 3}, {600, 0, 600}},
    {{0, 0, 30}, {3, 0, 3}, {600, 0, 600}},
    {{0, 0, 25}, {3, 0, 3}, {600, 0, 600}},
};
int32_t CameraCount = 0;
int32_t CurViewport = 0;
CameraViewRecord CameraViews[NUM_CAMERA_VIEWS] = {};

namespace {

constexpr int32_t ONE = 4096;
const CQuat IDENTITY{0, 0, 0, ONE};

// Narrows by clamping instead of wrapping, so an oversized product keeps its sign.
int32_t Sat(int64_t v) {
  return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

CVector Add(const CVector& a, const CVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
CVector Sub(const CVector& a, const CVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
bool Same(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A 4.12 matrix applied to a vector (columns are the axes).
CVector Apply(const MatrixRecord& m, const CVector& v) {
  // Indexing from &r.x relies on x, y and z lying next to each other in CVector.
  CVector r{};
  int32_t* out = &r.x;
  for (int i = 0; i < 3; i++)
    out[i] = Sat((int64_t(m.m[i][0]) * v.x + int64_t(m.m[i][1]) * v.y + int64_t(m.m[i][2]) * v.z) >> 12);
  return r;
}

MatrixRecord MatrixOf(const CQuat& q) {
  MatrixRecord m{};
  q.ToMatrix(m);
  return m;
}

CVector Column(const MatrixRecord& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

// Outer product of two 4.12 vectors, >> 12.
CVector Cross(const CVector& a, const CVector& b) {
  return {Sat((int64_t(a.y) * b.z - int64_t(a.z) * b.y) >> 12), Sat((int64_t(a.z) * b.x - int64_t(a.x) * b.z) >> 12),
          Sat((int64_t(a.x) * b.y - int64_t(a.y) * b.x) >> 12)};
}

// The product is not shifted back: two 4.12 inputs give 24 fraction bits, which callers remove
// with their own shifts.
int64_t Dot(const CVector& a, const CVector& b) {
  return int64_t(a.x) * b.x + int64_t(a.y) * b.y + int64_t(a.z) * b.z;
}

// Length of a 20.12 vector in whole units.
int32_t Units(const CVector& v) {
  // Squares of 20.12 values carry 24 fraction bits and the root carries 12, hence the final shift.
  // {3 * 4096, 4 * 4096, 0} gives 5.
  const double d = std::sqrt(static_cast<double>(Dot(v, v)));
  return static_cast<int32_t>(d) >> 12;
}

// A vector along local z in 20.12. Once rotated by a view matrix, Unit(-d) is the point d units
// behind the target.
CVector Unit(int32_t units) { return {0, 0, units * ONE}; }

MatrixRecord FromColumns(const CVector& x, const CVector& y, const CVector& z) {
  MatrixRecord m{};
  const CVector* cols[3] = {&x, &y, &z};
  for (int c = 0; c < 3; c++) {
    const int32_t* v = &cols[c]->x;
    // Matrix elements are 16 bits wide, so the columns are clamped before the cast; a wrapped
    // element would flip an axis.
    for (int r = 0; r < 3; r++) m.m[r][c] = static_cast<int16_t>(Utils_Clamp(v[r], -32768, 32767));
  }
  return m;
}

CQuat Slerp(const CQuat& a, const CQuat& b, int32_t t) {
  CQuat out;
  // The clamp lets callers scale t by FrameStep freely: a long frame then lands on b and cannot
  // swing past it.
  CQuat::Slerp(a, b, Utils_Clamp(t, 0, ONE), out);
  return out;
}

// On a miss, distance and closeness are both 0, so test hit before reading distance.
struct ProbeResult {
  bool hit;
  int32_t distance;
  int32_t closeness;  // 0..4096
};

// A collision line; camera probes ignore faces marked transparent to it.
ProbeResult Probe(const CVector& from, const CVector& to, bool cameraProbe) {
  CollisionLine line{};
  line.start = from;
  line.end = to;
  // ColLineOfSight is global collision state; it is put back after the query so that later lines
  // see the setting they had before.
  const int32_t saved = ColLineOfSight;
  if (cameraProbe) ColLineOfSight = 1;
  M3dColij_SetupLine(&line);
  M3dZone_Collide(&line, 1);
  ColLineOfSight = saved;
  ProbeResult r{line.hitItem != nullptr, 0, 0};
  if (!r.hit) return r;
  r.distance = line.nearest;
  const int32_t length = line.length > 0 ? line.length : 1;
  // Closeness is squared, so a push starts gently and grows fast near the wall. With length 1000
  // and a hit at 500, c is 2048 and the result 1024, a quarter of full. A length of zero counts as
  // 1 to keep the division valid.
  const int64_t c = int64_t(Utils_Clamp(length - r.distance, 0, length)) * ONE / length;
  r.closeness = static_cast<int32_t>((c * c) >> 12);
  return r;
}

// The skater carrying the camera, when the tripod is one.
CVesk* SkaterOf(CBody* body) {
  // The downcast is valid only because mSkaterMarker was checked first. Null and other bodies give
  // null, which callers treat as "no skater".
  return body != nullptr && body->mSkaterMarker != 0 ? static_cast<CVesk*>(body) : nullptr;
}

bool IsPlayerSkater(const CBody* body) {
  return body != nullptr && (body == PlayerSkaters[0] || body == PlayerSkaters[1]);
}

// Debug labels of the follow logic's branches: nothing shows them.
void Label(const char*) {}

}  // namespace

// ---- CamPos ----

CamPos::CamPos() = default;

CamPos::CamPos(int16_t rx, int16_t ry, int16_t rz, int16_t rw, int16_t distance, int16_t ox, int16_t oy, int16_t oz)
    : mRotation(rx, ry, rz, rw), mOffset{ox * ONE, oy * ONE, oz * ONE}, mDistance(distance) {
  // The four raw shorts need not form a unit quaternion, and the matrix built from it would
  // otherwise scale the offset.
  mRotation.Normalize();
}

CamPos::~CamPos() = default;

void CamPos::Evaluate() {
  // Computes the result position and rotation only; mMatrix stays stale until BuildMatrix runs. A
  // relative pose is composed with the body's rotation first, then the eye goes mDistance back
  // along local z from mBase.
  CQuat q = mRotation;
  if (mRelative && mBody != nullptr) {
    MatrixRecord bm{};
    Matrix_FromAngles(&mBody->mAngles.x, bm.m);
    // A skater's own matrix replaces the one built from its angles.
    if (CVesk* s = SkaterOf(mBody)) bm = s->mMatrix;
    CQuat bq;
    CQuat::FromMatrix(bm, bq);
    q = q * bq;
  }
  q.Normalize();
  const CVector e = Apply(MatrixOf(q), Unit(-mDistance));
  // Without mTrack the base keeps its last value, so the eye stays put while the body moves on.
  if (mTrack && mBody != nullptr) mBase = mBody->mPos;
  const CVector p = Add(mBase, e);
  mResultPos[0] = p.x >> 12;
  mResultPos[1] = p.y >> 12;
  mResultPos[2] = p.z >> 12;
  // The rotation is passed on when the look body is the orbited body itself; otherwise the result
  // is identity.
  mResultRotation = (mLookBody == mBody) ? q : IDENTITY;
}

void CamPos::Interpolate(CamPos& a, CamPos& b, int32_t t, CamPos& out) {
  ZV_ASSERT(t < ONE, "CamPos::Interpolate delta out of bounds!");
  // Both inputs are modified here: tracked bases are refreshed so that the blend uses the bodies'
  // present positions.
  if (a.mTrack && a.mBody != nullptr) a.mBase = a.mBody->mPos;
  if (b.mTrack && b.mBody != nullptr) b.mBase = b.mBody->mPos;
  // Linear blend in 4.12: from 0 to 100 with t = 1024 gives 25.
  auto lerp = [t](int32_t x, int32_t y) { return static_cast<int32_t>(x + ((int64_t(y - x) * t) >> 12)); };
  out.mBody = b.mBody;
  out.mBase = {lerp(a.mBase.x, b.mBase.x), lerp(a.mBase.y, b.mBase.y), lerp(a.mBase.z, b.mBase.z)};
  // The rotation's t is also scaled by FrameStep, where 256 leaves it unchanged; the positions use
  // t as given.
  out.mRotation = Slerp(a.mRotation, b.mRotation, t * FrameStep >> 8);
  out.mOffset = {lerp(a.mOffset.x, b.mOffset.x), lerp(a.mOffset.y, b.mOffset.y), lerp(a.mOffset.z, b.mOffset.z)};
  out.mDistance = static_cast<int16_t>(lerp(a.mDistance, b.mDistance));
  out.mRelative = b.mRelative;
  out.mLookBody = b.mLookBody;
}

void CamPos::BuildMatrix() {
  // Reads what Evaluate stored, so Evaluate must run first. The translation is in whole units.
  mResultRotation.ToMatrix(mMatrix);
  for (int i = 0; i < 3; i++) mMatrix.t[i] = mResultPos[i];
}

void CamPos::GetMatrix(MatrixRecord& out) const { out = mMatrix; }
void CamPos::GetPosition(int32_t out[3]) const {
  for (int i = 0; i < 3; i++) out[i] = mResultPos[i];
}
void CamPos::GetSpareVector(CVector& out) const { out = mSpareVector2; }

// ---- CCamera ----

CCamera::CCamera(CBody* tripod, uint16_t viewport) : mViewport(viewport), mTripod(tripod), mLookBody(tripod) {
  mTrackTripod = mTrackLook = 1;
  mAnimOrient.value = IDENTITY;
  mAnimOrient.frames = &mFrames;
  // For a skater the pad decides the viewport and overrides the constructor argument; other
  // tripods keep the argument.
  if (CVesk* s = SkaterOf(tripod)) {
    if (s->mPad == &PadRecords[0]) mViewport = 0;
    else if (s->mPad == &PadRecords[1]) mViewport = 1;
    else Debug_Printf("camera can't find pad number!, CCamera constructor\n");
  } else {
    Debug_Printf("camera can't find pad number!, CCamera constructor\n");
  }
  ZV_ASSERT(tripod != nullptr, "Bad tripod passed to camera");
  if (mTripod) mTarget = mTripod->mPos;
  if (mLookBody) mLook = mLookBody->mPos;
  mPrevTarget = mTarget;
  mPrevLook = mLook;
  mItemFlags |= ITEM_HIDDEN_VIEW0;
  // The preset globals are shared, so creating a camera puts the default preset back for the
  // others too.
  CamPresetIndex = 2;
  CamPresetHeight = CameraPresetTable[2].height;
  CamPresetPitch = CameraPresetTable[2].pitch;
  CamPresetDistance = CameraPresetTable[2].distance;
  // UpdateViewport picks its record through CurViewport, so this must be set before the call.
  CurViewport = mViewport;
  UpdateViewport();
  Ob_LinkToList(this, &CameraList);
  CameraCount++;
  mFlags &= uint16_t(~BODY_SUSPENDABLE);
}

CCamera::~CCamera() {
  // Searches before unlinking, so a camera that is no longer in the list is left alone.
  for (CItem* p = CameraList; p != nullptr; p = p->mNext) {
    if (p == this) {
      Ob_UnlinkFromList(this, &CameraList);
      break;
    }
  }
  CameraCount--;
}

void CCamera::SetMode(int32_t mode) { mMode = mode; }
int32_t CCamera::IsCompetitionMode() const { return mMode == CAMERA_MODE_COMPETITION ? 1 : 0; }
void CCamera::SetTripod(CBody* body) {
  mTripod = body;
  mTrackTripod = 1;
}
void CCamera::SetSideFeelers(int32_t value) { mSideFeelers = value; }
void CCamera::SetSideFeelers2(int32_t value) { mSideFeelers2 = value; }
void CCamera::SetSidePush(int32_t value) { mSidePush = static_cast<int16_t>(value); }
void CCamera::SetSideValue2(int32_t value) { mSideValue2 = static_cast<int16_t>(value); }
int32_t CCamera::GetLens() const { return mLens; }

void CCamera::SetParamTransition(int32_t value, int32_t frames) {
  // AI adds mLensStep once per unpaused call until mLensFrames runs out. From 300 to 400 over 10
  // frames the step is 10. Zero frames sets the value at once and also avoids dividing by zero.
  mLensFrames = static_cast<int16_t>(frames);
  if (frames == 0) mLens = value;
  else mLensStep = (value - mLens) / frames;
}

void CCamera::Shake(const CVector*, int32_t type) {
  if (type >= 0 && type < 3) {
    const CameraShake& p = CamShakePreset[type];
    for (int i = 0; i < 3; i++) {
      // A new shake replaces the one still running; amplitudes do not add up.
      mShakeAmp[i] = p.amp[i];
      mShakeDecay[i] = p.decay[i];
      mShakeSpeed[i] = p.speed[i];
    }
  } else {
    ZV_ASSERT(0, "Unknown EShakeType!");
  }
  for (CBody* list : {BaddyList, EnvironmentalObjectList})
    for (CItem* o = list; o != nullptr; o = o->mNext) static_cast<CBody*>(o)->mFrameFlags |= 2;
}

// Call this before storing a new reading. GetFeeler averages the saved and the current one, so a
// jump from 0 to 400 acts as 200 first.
void CCamera::SaveFeeler(int32_t i) { mPrevFeeler[i] = mFeeler[i]; }
int32_t CCamera::GetFeeler(int32_t i) const { return (mPrevFeeler[i] + mFeeler[i]) >> 1; }

void CCamera::AI() {
  CurViewport = mViewport;
  CVesk* skater = SkaterOf(mTripod);
  // While paused the camera changes nothing, its target included.
  const bool paused = GamePaused || ReplayPaused;
  // Target and look smoothing.
  if (!paused && mTrackTripod && mTripod) {
    mPrevTarget = mTarget;
    if (mSnap) {
      mTarget = mTripod->mPos;
    } else {
      const CVector& t = mTripod->mPos;
      // Covers two thirds of the way to the body on each call: from 0 toward 300 gives 200. The
      // lag also leaves a difference to mPrevTarget, which the follow code reads as the motion.
      mTarget = {(2 * t.x + mPrevTarget.x) / 3, (2 * t.y + mPrevTarget.y) / 3, (2 * t.z + mPrevTarget.z) / 3};
    }
  }
  if (!paused && mTrackLook && mLookBody) {
    mPrevLook = mLook;
    if (mSnap) {
      mLook = mLookBody->mPos;
    } else {
      const CVector& t = mLookBody->mPos;
      mLook = {(2 * t.x + mPrevLook.x) / 3, (2 * t.y + mPrevLook.y) / 3, (2 * t.z + mPrevLook.z) / 3};
    }
  }
  // Reloaded before the pause return, so the shared values are back at the preset even when
  // nothing moves.
  CamDistance = CamPresetDistance;
  CamPitch = CamPresetPitch;
  CamOffset = {0, CamPresetHeight << 12, 0};
  if (paused) return;

  mFrames++;
  if (mLensFrames != 0) {
    mLens += mLensStep;
    mLensFrames--;
  }
  M3dViewport* vp = M3dRenderState.viewport;
  ZV_ASSERT(vp != nullptr, "NULL pCurrentViewport in Camera::AI()");
  const bool bad = reinterpret_cast<intptr_t>(vp) == -1;
  ZV_ASSERT(!bad, "-1 pCurrentViewport in Camera::AI()");
  if (vp != nullptr && !bad) vp->lens = static_cast<uint16_t>(mLens);
  Utils_GetAnglesTo(mAngles, mPos, mLook);

  // Target lift and pitch by vertical speed.
  if (skater && skater->mGroundFrames != 0 && mHeightBySpeedY != 0) {
    // y grows downward, so a negative speed is rising. Rising adds to the accumulated shift and
    // falling takes it back; it is applied only while rising frames outnumber the rest, and
    // dropped once mGroundFrames is 0.
    const int32_t vy = skater->mVel.y;
    mLiftFrames += vy < 0 ? 1 : -1;
    mLiftAccum += (-vy >> 12) * mHeightBySpeedY;
    if (mLiftFrames > 0) mTarget.y += mLiftAccum;
  } else {
    mLiftAccum = mLiftFrames = 0;
  }
  if (skater && mPitchBySpeedY != 0) {
    if (skater->mVel.y < 0) CamPitch -= mPitchBySpeedY;
    if (skater->mVel.y > 0) CamPitch -= mPitchBySpeedY >> 1;
    // Angles run 4096 to a turn, so masking wraps a negative pitch: -82 becomes 4014.
    CamPitch &= 4095;
  }
  // The no-lag option swaps in the body's real position for the mode update only. The true
  // previous target is kept here because ChooseRate must compare against it.
  const CVector keptPrev = mPrevTarget;
  if (CamNoLagFlag && !Video_IsReplaying() && mTripod) {
    mResetPending = 1;
    mPrevTarget = mTripod->mPos;
  }

  switch (mMode) {
    case CAMERA_MODE_BIG_AIR:
      // Big air steps twice in a frame: once here at rate 711, then again through the fallthrough
      // and the common FollowLogic below. It ends when the skater is out of the air, not bailing
      // and upright.
      FollowUpdate();
      FollowLogic(711);
      if (skater && skater->mPhysicsState != PHYS_AIR && !skater->mBailing && skater->mUp.y < 0)
        mMode = CAMERA_MODE_FOLLOW;
      [[fallthrough]];
    case CAMERA_MODE_FOLLOW:
      // With y pointing down, a positive mUp.y means the skater is upside down.
      if (skater && skater->mPhysicsState == PHYS_AIR && skater->mUp.y > 100) mMode = CAMERA_MODE_BIG_AIR;
      if (mResetPending && skater) {
        const CVector f = Apply(skater->mMatrix, CVector{0, 0, -ONE});
        mRawHeading = f;
        // Headings carry 12 more fraction bits than matrix axes, so the axis is shifted up here
        // and BuildBasis shifts it down again.
        mHeading = mPrevHeading = {f.x << 12, f.y << 12, f.z << 12};
      }
      FollowUpdate();
      break;
    case CAMERA_MODE_TRIPOD: TripodUpdate(); break;
    case CAMERA_MODE_COMPETITION:
      // The fly-in and death cameras set mPos and mOrient themselves, so they skip FollowLogic and
      // the shake and publish on their own.
      CompetitionCam();
      UpdateViewport();
      return;
    case CAMERA_MODE_DEATH:
      DeathCam();
      UpdateViewport();
      return;
    default: ZV_ASSERT(0, "Unknown camera mode in switch!"); break;
  }

  mPrevTarget = keptPrev;
  FollowLogic(ChooseRate());
  Utils_GetAnglesTo(mAngles, mPos, mLook);

  // Shake.
  if (mShakeAmp[0] != 0 || mShakeAmp[1] != 0 || mShakeAmp[2] != 0) {
    const uint32_t t = GameFrameCount;
    int16_t a[3];
    for (int i = 0; i < 3; i++) {
      // Speed is an angle step per frame: 600 out of 4096 gives a cycle of about seven frames. The
      // product is unsigned so that a large frame count wraps, and the mask keeps the phase right.
      const int32_t s = Math_SinFixed(static_cast<int32_t>((uint32_t(int32_t(mShakeSpeed[i])) * t) & 4095));
      a[i] = static_cast<int16_t>(mShakeAmp[i] * s / ONE);
    }
    // Done after FollowLogic, which would otherwise overwrite the shaken orientation.
    mOrient = CQuat::FromRotY(a[1]) * mOrient * CQuat::FromRotX(a[0]) * CQuat::FromRotZ(a[2]);
    for (int i = 0; i < 3; i++) {
      const int32_t was = mShakeAmp[i];
      int32_t now = was > 0 ? was - mShakeDecay[i] : (was < 0 ? was + mShakeDecay[i] : 0);
      // Stops at zero instead of crossing it: an amplitude of 25 with decay 3 runs 22, 19 and so
      // on to 1, then 0.
      if ((was > 0 && now < 0) || (was < 0 && now > 0)) now = 0;
      mShakeAmp[i] = static_cast<int16_t>(now);
    }
  }
  UpdateViewport();
}

int32_t CCamera::ChooseRate() {
  // Rates are slerp fractions of 4096 per nominal frame: 151 is about 4 percent, 311 about 8 and
  // 711 about 17. Reading a pending reset also consumes it, so call this once per frame; a bail
  // returns earlier and leaves the request standing.
  const CVesk* skater = SkaterOf(mTripod);
  if (skater && skater->mBailing) return 311;
  if (mResetPending) {
    mResetPending = 0;
    return 711;
  }
  if (Same(mTarget, mPrevTarget)) return 151;
  if (mSpeedMph < 4) return 151;
  if (mTripod == nullptr || !skater || skater->mPhysicsState != PHYS_AIR || mFrames < 18) return 311;
  return 151;
}

void CCamera::BuildBasis(const CVector& up) {
  // Local y points down, so up is negated. The two cross products keep only the heading's part at
  // right angles to up: up {0, -4096, 0} with heading {0, 0, 4096} gives the identity axes. A
  // heading parallel to up would give zero columns, which is why callers reject steep ones.
  const CVector u{-up.x, -up.y, -up.z};
  const CVector h{mRawHeading.x >> 12, mRawHeading.y >> 12, mRawHeading.z >> 12};
  const CVector x = Cross(u, h);
  const CVector z = Cross(x, u);
  CQuat::FromMatrix(FromColumns(x, u, z), mDesired);
  mDesired = mDesired * CQuat::FromRotY(mYawOffset);
}

namespace {
// The direction of a motion as a vector of 4096 units.
CVector HeadingOf(const CVector& motion) {
  CSVector angles{};
  Utils_GetAnglesTo(angles, CVector{0, 0, 0}, motion);
  CVector hv{};
  Utils_VectorFromAngles(hv, ONE, angles);
  return hv;
}
}  // namespace

void CCamera::FollowUpdate() {
  CVesk* s = SkaterOf(mTripod);
  if (mTripod == nullptr) return;
  const CVector motion = Sub(mTarget, mPrevTarget);
  const int32_t state = s ? s->mPhysicsState : PHYS_GROUND;
  if (s && s->mBailing) mRampHold = mAirFrames = mRamp = 0;
  // Big air uses world up so that the camera does not roll over with the skater.
  const CVector up = (mMode == CAMERA_MODE_BIG_AIR || !s) ? CVector{0, -ONE, 0} : s->mUp;
  const int32_t cu = std::abs(up.y);
  const CVector hv = HeadingOf(motion);
  // The cosine between heading and up, 0 to 4096, sign dropped. Below 2001 the heading is at least
  // about 61 degrees away from up.
  const int32_t ch = static_cast<int32_t>(std::llabs(Dot(hv, up) >> 12) >> 12);
  mSinceRamp++;
  if (state != PHYS_AIR && state != PHYS_VERT && state != PHYS_LIP_AIR) mRampHold = 0;
  // Starts a ramp when the up axis leans more than about 29 degrees (3572 / 4096) in a vert or lip
  // state. Once set, mRamp carries through the following air time.
  if ((cu < 3572 && (state == PHYS_VERT || state == PHYS_LIP || mRampHold)) || (mRamp && state == PHYS_AIR)) {
    mRampHold = 1;
    if (!mRamp && s && s->mAirborne) s->mRampEntryCount++;
    mRampCount++;
    // The first three ramp frames keep the motion's heading; after that the heading is straight
    // down.
    mRawHeading = mRampCount < 4 ? hv : CVector{0, ONE * ONE, 0};
    mRamp = 1;
    mSinceRamp = 0;
  } else {
    mRampCount = 0;
    // Motions of 4 units or less, or nearly along up, give unreliable directions, so the last
    // heading stays.
    if (ch < 2001 && Units(motion) > 4) mRawHeading = hv;
    if (cu < 3572 && mRamp == 1) mSinceRamp = 0;
    mRamp = 0;
  }
  mPrevHeading = mHeading;
  // Goes half of the way to the new heading on each call. With no motion or a reset pending it
  // stays as it is, so a heading seeded from the skater's matrix survives.
  if (!Same(motion, CVector{0, 0, 0}) && !mResetPending)
    mHeading = {(mPrevHeading.x + mRawHeading.x) >> 1, (mPrevHeading.y + mRawHeading.y) >> 1,
                (mPrevHeading.z + mRawHeading.z) >> 1};
  else
    mHeading = mPrevHeading;
  // In the first frames the smoothed target has little usable motion, so a player's facing
  // supplies the heading.
  if (mFrames < 12 && IsPlayerSkater(mTripod) && s) {
    const CVector f{-s->mForward.x << 12, -s->mForward.y << 12, -s->mForward.z << 12};
    mHeading = mPrevHeading = mRawHeading = f;
  }
  mRawHeading = mHeading;
  BuildBasis(up);
}

void CCamera::TripodUpdate() {
  CVesk* s = SkaterOf(mTripod);
  // The follow update without ramp handling: the heading comes from motion alone, and up is the
  // skater's, or world up without one.
  const CVector motion = Sub(mTarget, mPrevTarget);
  if (s && s->mBailing) mRampHold = mAirFrames = mRamp = 0;
  const CVector up = s ? s->mUp : CVector{0, -ONE, 0};
  const CVector hv = HeadingOf(motion);
  const int32_t ch = static_cast<int32_t>(std::llabs(Dot(hv, up) >> 12) >> 12);
  if (ch < 2001 && Units(motion) > 4) mRawHeading = hv;
  mRamp = 0;
  mPrevHeading = mHeading;
  if (!Same(motion, CVector{0, 0, 0}))
    mHeading = {(mPrevHeading.x + mRawHeading.x) >> 1, (mPrevHeading.y + mRawHeading.y) >> 1,
                (mPrevHeading.z + mRawHeading.z) >> 1};
  mRawHeading = mHeading;
  BuildBasis(up);
}

void CCamera::FollowLogic(int32_t rate) {
  if (mTripod == nullptr) {
    // The fixed camera: stands on its target, looks at its look point.
    CVector d{};
    Utils_Normalize(d, Sub(mLook, mTarget));
    const CVector up{0, ONE, 0};
    CVector x{}, y{};
    // Within about 7 degrees of vertical the cross product with up nearly vanishes, so world x
    // serves as the side axis instead.
    if (std::llabs(Dot(d, up) >> 12) < 4064) {
      x = Cross(up, d);
      y = Cross(d, x);
    } else {
      x = {ONE, 0, 0};
      y = Cross(d, x);
      x = Cross(y, d);
    }
    CQuat q;
    CQuat::FromMatrix(FromColumns(x, y, d), q);
    q.Normalize();
    if (!mSnap) {
      // Turns about halfway to the look direction each call; a snap jumps there once and then
      // clears itself.
      mOrient = Slerp(mPrevOrient, q, 2047);
    } else {
      mOrient = q;
      mSnap = 0;
    }
    mOrient.Normalize();
    mPrevOrient = mOrient;
    mPos = mTarget;
    return;
  }
  CVesk* s = SkaterOf(mTripod);
  ZV_ASSERT(s != nullptr, "dont have a valid cvesk");
  const int32_t state = s ? s->mPhysicsState : PHYS_GROUND;
  mPrevOrient = mOrient;
  const CVector before = mPos;

  // Speed is sampled on ground and rails only, so in the air the average from before take-off
  // keeps driving the distance.
  if (s && (state == PHYS_GROUND || state == PHYS_RAIL)) {
    for (int i = 0; i < 5; i++) mSpeedHistory[i] = mSpeedHistory[i + 1];
    CVector v = s->mVel;
    if (Units(v) > 100) v = {100 * ONE, 0, 0};
    mSpeedHistory[5] = Math_SqrtInt(Vector_Dot12(&v.x, &v.x)) << 6;
  }
  int64_t sum = 0;
  for (int32_t e : mSpeedHistory) sum += e;
  const int64_t m = sum / 6;
  // Units per frame to miles per hour: an average of 34 units gives 20.
  mSpeedMph = static_cast<uint32_t>(((((m / 34) * 60) / 2) * 3600 / 5278) >> 12);

  // Closes half the gap each call. With CamDistance 386 at 20 mph the goal is 466, so a distance
  // of 386 becomes 426.
  mDistance = (CamDistance + 4 * static_cast<int32_t>(mSpeedMph) + mDistance) >> 1;
  CVector e{0, 0, -mDistance * ONE};

  if (mRampCount > 3) {
    // On a ramp the view tips a further 40 degrees or so, but only if the line behind the target
    // is clear; with probing off it tips regardless.
    const CQuat q = mDesired * CQuat::FromRotX(-450);
    bool clear = true;
    if (!CamNoProbeFlag) clear = !Probe(mTarget, Add(mTarget, Apply(MatrixOf(q), Unit(-CamDistance))), true).hit;
    if (clear) mDesired = q;
  }

  if ((mRamp && s && s->mOnRail) || mAirFrames > 0) {
    FollowPosition();
    // The speed is latched on the first frame, and capped at 30, so that the pull below stays
    // steady through the jump.
    if (mAirFrames == 0) mAirSpeed = static_cast<int32_t>(mSpeedMph);
    if (mAirSpeed > 30) mAirSpeed = 30;
    int32_t k = 0;
    if (!mRamp || (mRampHold && state != PHYS_AIR && state != PHYS_VERT)) {
      Label("settling");
      k = mAirFrames;
      if (k < 1) {
        k = 0;
      } else if (mSettle == 0) {
        // Easing out starts at 7 at most and counts down. From a long jump the squares run 49, 36,
        // 25, 16, 9, 4, 1, 0; at 0 mAirFrames becomes -1 and the increment at the end of the
        // branch makes it 0, which closes the branch unless the ramp condition holds.
        if (k > 7) k = 7;
        mSettle = k + 1;
      } else {
        k = mSettle - 1;
      }
      if (k == 0) {
        mSettle = 1;
        mAirFrames = -1;
        mResetCount = 0;
      }
      k = k * k;
      mSettle--;
    } else {
      Label("big air");
      mSettle = 0;
      if (mAirFrames >= 0 && mAirFrames <= 6) {
        Label("ramping");
        mResetCount = 0;
        // Eases in by squares, 0 to 36 over seven frames, then holds at 49.
        k = mAirFrames * mAirFrames;
      } else {
        Label("reseting");
        k = 49;
        mResetCount++;
      }
    }
    // At full strength and speed 30 the look point drops about 95 units and the eye moves about
    // 215 closer, since e.z is negative.
    CamOffset.y += k * 8000 * mAirSpeed / 30;
    e.z += k * 18000 * mAirSpeed / 30;
    mOrient = Slerp(mPrevOrient, mDesired, 222 * FrameStep >> 8);
    mAirFrames++;
  } else {
    bool loose = mLooseFrames > 0;
    if (loose) mLooseFrames--;
    Label("normal");
    // The pitch must go in before FollowPosition, which builds its probe directions from mDesired
    // and may replace it with the held orientation.
    mDesired = mDesired * CQuat::FromRotX(CamPitch);
    FollowPosition();
    if (s && s->mAirborne) {
      if (state == PHYS_LIP_AIR) {
        loose = true;
        mLooseFrames = 20;
      } else if (state == PHYS_AIR) {
        Label("jump compensation");
        mDesired = mDesired * CQuat::FromRotX(200);
      }
    }
    int32_t t;
    if (mSinceRamp >= 2 && mSinceRamp <= 19) {
      Label("pool cam");
      // Leaving a ramp turns the view quickly for a short while to catch up with the new up axis.
      t = 711 * FrameStep >> 8;
    } else if (!loose) {
      t = rate * FrameStep >> 8;
    } else {
      Label("loose cam");
      // Grows from 51 right after lip air to 311 as mLooseFrames runs from 20 to 0.
      t = ((20 - mLooseFrames) * 260 / 20 + 51) * FrameStep >> 8;
    }
    mOrient = Slerp(mPrevOrient, mDesired, t);
  }
  if (mFrames < 12) mOrient = mPrevOrient = mDesired;

  const MatrixRecord mo = MatrixOf(mOrient);
  mPos = Add(mTarget, Apply(mo, e));
  // The preset height is kept apart from mPos, so the probes start from the unraised position;
  // UpdateViewport adds it.
  mEyeOffset = Apply(mo, CamOffset);
  mVelocity = Sub(mPos, before);
}

void CCamera::FollowPosition() {
  if (GamePaused || ReplayPaused || mFrames <= 12 || CamNoProbeFlag) return;
  CVesk* s = SkaterOf(mTripod);
  const int32_t state = s ? s->mPhysicsState : PHYS_GROUND;
  const bool vert = s && s->mVertFlag;
  const MatrixRecord m = MatrixOf(mDesired);
  // Collision lines are costly, so the work rotates over three calls: phases 0 and 1 probe the two
  // sides and phase 2 the ground.
  if (mProbePhase >= 2) {
    mProbePhase = 0;
    mProbeCycle++;
  } else {
    mProbePhase++;
  }
  if (mProbePhase == 2) {
    SaveFeeler(2);
    const ProbeResult g = Probe(mPos, Add(mPos, CVector{0, 3000 * ONE, 0}), false);
    if (!g.hit) {
      if (state == PHYS_AIR && !vert) mFeeler[2] = 512;
      // -1 means no ground was found; the hold logic below reads it as a reason to let go.
      mGroundDist = -1;
    } else {
      mGroundDist = g.distance;
      if (g.distance < 120) {
        // The pitch grows as the square of the closeness: at 60 units c is 2048 and the feeler
        // 128, and at 0 units it reaches 512.
        const int64_t c = int64_t(120 - g.distance) * ONE / 120;
        mFeeler[2] = static_cast<int16_t>((((c * c) >> 12) * 512) >> 12);
      } else {
        mFeeler[2] = 0;
      }
    }
    if (vert) {
      // On vert the surface is not below in world terms, so the line follows the view's own down
      // axis and its result replaces the world-down one.
      const ProbeResult p = Probe(mPos, Add(mPos, Apply(m, CVector{0, 2 * CamDistance * ONE, 0})), true);
      mFeeler[2] = 0;
      if (!p.hit) {
        mGroundDist = CamDistance;
      } else {
        mFeeler[2] = static_cast<int16_t>(p.closeness * 300 >> 12);
        mGroundDist = p.distance;
      }
    }
  }
  if (mSideFeelers != 0 && mProbePhase < 2) {
    const CVector side = Apply(m, CVector{-2 * CamDistance * ONE, 0, 0});
    CVector from, to;
    // Even cycles slant from the target out past the eye's midpoint, odd ones go straight sideways
    // from the eye, so walls beside either end are noticed.
    if ((mProbeCycle & 1) == 0) {
      from = mTarget;
      to = {(mPos.x + mTarget.x) / 2, (mPos.y + mTarget.y) / 2, (mPos.z + mTarget.z) / 2};
    } else {
      from = to = mPos;
    }
    if (mProbePhase == 0) {
      SaveFeeler(0);
      const ProbeResult p = Probe(from, Add(to, side), true);
      mFeeler[0] = p.hit ? static_cast<int16_t>(p.closeness * mSidePush >> 12) : 0;
    } else {
      SaveFeeler(1);
      const ProbeResult p = Probe(from, Sub(to, side), true);
      // Negative, so that feelers 0 and 1 yaw in opposite directions.
      mFeeler[1] = p.hit ? static_cast<int16_t>(-(p.closeness * mSidePush >> 12)) : 0;
    }
  }
  if (mAirFrames < 1 && !vert && mDropSide != 0) {
    const CVector b = Apply(m, Unit(-CamDistance));
    const CVector r = Apply(m, CVector{100 * ONE, 0, 0});
    const CVector half{r.x / 2, r.y / 2, r.z / 2};
    const CVector b2{2 * b.x, 2 * b.y, 2 * b.z};
    SaveFeeler(3);
    int32_t k1 = 0, k2 = 0;
    if (state != PHYS_RAIL) {
      // The two lines cross behind the target, each running from one side to twice the camera
      // distance on the other side.
      const ProbeResult p1 = Probe(Add(mTarget, half), Add(Sub(mTarget, r), b2), true);
      const ProbeResult p2 = Probe(Sub(mTarget, half), Add(Add(mTarget, r), b2), true);
      k1 = p1.hit ? p1.closeness : 0;
      k2 = p2.hit ? p2.closeness : 0;
    }
    mFeeler[3] = 0;
    if (k1 != 0 || k2 != 0) {
      // The extra yaw follows the stronger side feeler. When the two balance, neither condition
      // holds and it stays 0.
      if (GetFeeler(1) != 0 && GetFeeler(0) < -GetFeeler(1)) mFeeler[3] = static_cast<int16_t>(-(1384 * k2 >> 12));
      if (GetFeeler(0) != 0 && -GetFeeler(1) < GetFeeler(0)) mFeeler[3] = static_cast<int16_t>(1384 * k1 >> 12);
    }
  }
  // The saved reading is cleared too; otherwise the average would keep half of the old yaw for
  // another step.
  if (mAirFrames > 0 || vert) mFeeler[3] = mPrevFeeler[3] = 0;

  const int32_t g2 = GetFeeler(2), g0 = GetFeeler(0), g1 = GetFeeler(1), g3 = GetFeeler(3);
  if (g2 != 0) mDesired = mDesired * CQuat::FromRotX(g2);
  if (g0 != 0) mDesired = mDesired * CQuat::FromRotY(g0);
  if (g1 != 0) mDesired = mDesired * CQuat::FromRotY(g1);
  if (g3 != 0) mDesired.Multiply(CQuat::FromRotY(g3));

  // Holding while slow.
  if (mHolding) {
    const CVector down = Column(m, 1);
    const CVector heldZ = Column(MatrixOf(mHeldOrient), 2);
    // Lets go when the ground is lost or the held view axis tilts more than about 28 degrees
    // against the surface (1900 / 4096).
    if (mGroundDist < 0 || std::llabs(Dot(down, heldZ) >> 12) > 1900) mHolding = 0;
  }
  mResetPending = 0;
  if (mSpeedMph < 4 || Same(mTarget, mPrevTarget) || (s && s->mBailing)) {
    if (!mHolding && mGroundDist >= 0) {
      // Holding freezes a blend of the current and desired views, so a slow or stopped skater does
      // not make the camera wander.
      mHeldOrient = Slerp(mOrient, mDesired, 1536 * FrameStep >> 8);
      mHolding = 1;
    }
    if (RunOverState == 0 && mHolding) {
      if (g0 == 0 && g1 == 0 && g3 == 0) {
        // With nothing pushing, a reset is requested: the next follow frame takes its heading from
        // the skater's matrix and ChooseRate picks the fast rate. Lip and bail states do not ask
        // for it.
        mResetPending = (s && (s->mPhysicsState == PHYS_LIP || s->mBailing)) ? 0 : 1;
        if (!CustomParkActive) mHeldOrient = Slerp(mOrient, mDesired, 1511 * FrameStep >> 8);
      }
      // The held view replaces the feeler turns applied above, so a lone side push has to be added
      // again.
      mDesired = mHeldOrient;
      if (g1 != 0 && g0 == 0 && g3 == 0) mDesired = mDesired * CQuat::FromRotY(g1);
      else if (g0 != 0 && g1 == 0 && g3 == 0) mDesired = mDesired * CQuat::FromRotY(g0);
    }
  } else {
    mHolding = 0;
  }
}

void CCamera::Snap() {
  if (mTripod == nullptr && UpdatingSkater != nullptr) SetTripod(UpdatingSkater);
  if (mTripod != nullptr) {
    MatrixRecord m{};
    if (CVesk* s = SkaterOf(mTripod)) m = s->mMatrix;
    else Matrix_FromAngles(&mTripod->mAngles.x, m.m);
    mRawHeading = Apply(m, CVector{0, 0, -ONE});
  }
  mPrevHeading = mHeading = {mRawHeading.x << 12, mRawHeading.y << 12, mRawHeading.z << 12};
  // Equal targets mean zero motion, so FollowUpdate keeps the heading just set from the tripod's
  // facing. mPos is not recomputed here; Reset does that by running AI.
  if (mTripod) mTarget = mPrevTarget = mTripod->mPos;
  CurViewport = mViewport;
  FollowUpdate();
  mOrient = mPrevOrient = mHeldOrient = mDesired;
  mHolding = 1;
  mResetPending = 0;
  UpdateViewport();
}

void CCamera::Reset() {
  Snap();
  mMode = CAMERA_MODE_FOLLOW;
  if (mTripod == nullptr) return;
  // Velocities are cleared first so that the ten steps settle on a still body, and again
  // afterwards so that it starts from rest.
  mTripod->mVelocity = {0, 0, 0};
  if (CVesk* s = SkaterOf(mTripod)) s->mVel = {0, 0, 0};
  for (int i = 0; i < 10; i++) AI();
  mTripod->mVelocity = {0, 0, 0};
  if (CVesk* s = SkaterOf(mTripod)) s->mVel = {0, 0, 0};
}

void CCamera::UpdateViewport() {
  if (CurViewport < 0 || CurViewport >= NUM_CAMERA_VIEWS) return;
  CameraViewRecord& r = CameraViews[CurViewport];
  const CVesk* s = SkaterOf(mTripod);
  if (mTripod == nullptr || !s || s->mPhysicsState != PHYS_WALLRIDE) {
    const CVector eye = Add(mPos, mEyeOffset);
    r.eye[0] = eye.x >> 12;
    r.eye[1] = eye.y >> 12;
    r.eye[2] = eye.z >> 12;
    mViewOrient = mOrient;
    // Refreshed on every update outside a wallride, so when one starts it holds the last normal
    // offset from the target.
    mWallEye = {(r.eye[0] << 12) - mTarget.x, (r.eye[1] << 12) - mTarget.y, (r.eye[2] << 12) - mTarget.z};
  } else {
    const CVector eye = Add(mTarget, mWallEye);
    r.eye[0] = eye.x >> 12;
    r.eye[1] = eye.y >> 12;
    r.eye[2] = eye.z >> 12;
    // During a wallride the eye rides along at the saved offset and the view does not turn;
    // writing mOrient back makes later smoothing start from this view.
    mOrient = mViewOrient;
  }
  const CVector look = Add(mLook, CamOffset);
  r.look[0] = look.x >> 12;
  r.look[1] = look.y >> 12;
  r.look[2] = look.z >> 12;
  mOrient.ToMatrix(r.matrix);
  for (int i = 0; i < 3; i++) r.matrix.t[i] = r.eye[i];
}

// ---- Competition fly-in and death camera ----

void CCamera::SetCompetitionMode() {
  // Frame 0 makes the next CompetitionCam call work out where the fly-in ends.
  mShowFrame = 0;
  mMode = CAMERA_MODE_COMPETITION;
  Competition_StartHeatTitle(&TheCompetition);
}

void CCamera::CompetitionCam() {
  const LevelTableRow& level = LevelTable[(LevelIndex >= 0 && LevelIndex < NUM_LEVELS) ? LevelIndex : 0];
  if (mShowFrame == 0) {
    // The end pose is found by letting the normal follow camera run. The mode must change first,
    // since mShowFrame is still 0 and a nested AI call would come back into this block.
    mMode = CAMERA_MODE_FOLLOW;
    CVesk* first = PlayerSkaters[0] ? PlayerSkaters[0] : PlayerSkaters[1];
    // A forward speed for the trial steps, cleared right after them.
    if (first) first->mVel = {20 * first->mForward.x, 20 * first->mForward.y, 20 * first->mForward.z};
    for (int i = 0; i < 10; i++) Ob_ProcessList(&CameraList);
    if (first) first->mVel = {0, 0, 0};
    mMode = CAMERA_MODE_COMPETITION;
    mDistance = CamDistance >> 1;
    const MatrixRecord m = MatrixOf(mOrient);
    mPos = Add(mTarget, Apply(m, Unit(-mDistance)));
    mEyeOffset = Apply(m, CamOffset);
    mShowEnd = mPos;
  }
  const CQuat ql =
      CQuat::FromRotY(level.mShowAngles[1]) * CQuat::FromRotX(level.mShowAngles[0]) * CQuat::FromRotZ(level.mShowAngles[2]);
  mOrient = Slerp(ql, mDesired, (mShowFrame << 12) / CAMERA_SHOW_FRAMES);
  if (mShowFrame <= CAMERA_SHOW_FRAMES) {
    Competition_DrawTitle(&TheCompetition);
    const int32_t* show = level.mShowPos;
    const CVector step{static_cast<int32_t>(((int64_t(show[0]) << 12) - mShowEnd.x) / CAMERA_SHOW_FRAMES),
                       static_cast<int32_t>(((int64_t(show[1]) << 12) - mShowEnd.y) / CAMERA_SHOW_FRAMES),
                       static_cast<int32_t>(((int64_t(show[2]) << 12) - mShowEnd.z) / CAMERA_SHOW_FRAMES)};
    // Counts back from the end: at frame 0 the eye is at the level's show position, and at the
    // last frame left is 0, so it lands exactly on mShowEnd and rounding in step cannot shift the
    // hand-over.
    const int32_t left = CAMERA_SHOW_FRAMES - mShowFrame;
    mPos = {mShowEnd.x + step.x * left, mShowEnd.y + step.y * left, mShowEnd.z + step.z * left};
    if (mShowFrame >= 11 && PadRecords[0].buttons[PAD_CROSS].held) mShowSkip = 1;
    // Skipping plays the rest six times as fast instead of cutting. The frame may pass the end;
    // Slerp clamps t, and the else branch then returns to follow.
    mShowFrame += mShowSkip ? 6 : 1;
  } else {
    mMode = CAMERA_MODE_FOLLOW;
  }
}

void CCamera::DeathCam() {
  if (mDeathFrame == 0) {
    ZV_ASSERT(mTripod != nullptr, "Death cam has no tripod");
    ZV_ASSERT(mTripod == nullptr || IsPlayerSkater(mTripod), "Death cam tripod is not a skater");
    // Without a tripod the sweep ends where the camera stands.
    mDeathStart = mTripod ? mTripod->mPos : mPos;
    mPos = mDeathStart;
  }
  mOrient = Slerp(mDeathFrom, mDeathTo, (mDeathFrame << 12) / CAMERA_DEATH_FRAMES);
  if (mDeathFrame <= CAMERA_DEATH_FRAMES) {
    const CVector step{(mDeathEnd.x - mDeathStart.x) / CAMERA_DEATH_FRAMES,
                       (mDeathEnd.y - mDeathStart.y) / CAMERA_DEATH_FRAMES,
                       (mDeathEnd.z - mDeathStart.z) / CAMERA_DEATH_FRAMES};
    // The eye travels from mDeathEnd to mDeathStart, opposite to what the names suggest: left is
    // largest at frame 0 and 0 on the last frame.
    const int32_t left = CAMERA_DEATH_FRAMES - mDeathFrame;
    mPos = {mDeathStart.x + step.x * left, mDeathStart.y + step.y * left, mDeathStart.z + step.z * left};
    mDeathFrame++;
  } else {
    mMode = CAMERA_MODE_FOLLOW;
  }
}

void Camera_SetMode(CCamera* camera, int32_t mode) {
  if (camera != nullptr) camera->SetMode(mode);
}

int32_t Camera_CompetitionMode() {
  // Only the head of the list is asked; with no camera the answer is 0.
  return CameraList != nullptr ? static_cast<CCamera*>(CameraList)->IsCompetitionMode() : 0;
}

// ---- The second random generator ----

namespace {
RandStateWords SecondRand{};
}

void Rand_Seed(int32_t seed) {
  SecondRand.w0 = static_cast<uint32_t>(seed);
  // Two of the three words are fixed, so the seed alone determines the whole sequence.
  SecondRand.w1 = 314159265u;
  SecondRand.w2 = 178453311u;
}

int32_t Rand_Range(int32_t n) {
  RandStateWords& s = SecondRand;
  // Unsigned arithmetic wraps by design, and every call changes all three words.
  const uint32_t v = s.w0 * s.w1 + s.w2;
  const int32_t sv = static_cast<int32_t>(v);
  s.w0 = v;
  s.w1 = (s.w1 ^ v) + static_cast<uint32_t>(sv >> 4);
  s.w2 = s.w2 + static_cast<uint32_t>(sv >> 3) - 0x10101010u;
  // Scales the low 16 bits to 0 .. n - 1 for positive n: with n = 10, a low word of 32768 gives 5.
  // The 64-bit product keeps a large n from overflowing.
  return static_cast<int32_t>((int64_t(v & 0xFFFF) * n) >> 16);
}
