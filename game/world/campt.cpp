/*
 * Keeps a list of trigger nodes and decides, for one skater at a time, which of them its camera
 * uses. CamPt_Add fills the list; each CamPt_Update then drops a point that stays blocked, looks
 * for a near one in sight, cuts to it if the range and time rules allow, and applies the framing
 * or zoom of the current point. The cut state sits in the skater's VideoCamState as indices into
 * CamPtList, while CamPtSetting and the CamPreset values are shared by all skaters.
 */
#include "game/world/campt.h"

#include <algorithm>

#include "game/engine/m3dsetup.h"
#include "game/engine/utils.h"
#include "game/skater/mech.h"
#include "game/skater/video.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"

int16_t CamPtList[CAMPT_MAX] = {};
int32_t CamPtCount = 0;
// Indexed like CamPtList. A cut to an index overwrites its starting value. 0x532 reads as fixed
// plus zoom with zoom value 50; entries past the eighth start at 0, which applies neither framing
// nor zoom.
uint32_t CamPtSetting[CAMPT_MAX] = {0x532, 0x550, 0x51E, 0x53C, 0x532, 0x550, 0x51E, 0x800};

namespace {

struct Framing {
  int32_t height, projection, distance, pitch, yaw;
  bool keep;  // framing 3 leaves the camera as it is
};
// Entries 4 to 6 repeat 0 to 2 turned by 2048, half of a 4096-step turn; entry 5 also stands 20
// farther back.
constexpr Framing FRAMINGS[7] = {
    {-70, 2410, 245, 215, 0, false},  {-17, 2930, 175, 50, 0, false},   {-108, 3410, 290, 150, 0, false},
    {0, 0, 0, 0, 0, true},            {-70, 2410, 245, 215, 2048, false}, {-17, 2930, 195, 50, 2048, false},
    {-108, 3410, 290, 150, 2048, false},
};
// Ticks after a cut in which the camera does not cut straight back.
constexpr uint32_t CUT_BACK_TICKS = 60;
constexpr int32_t BLOCKED_FRAMES = 10;

// The node's kind (1 fixed, else follow) and framing, behind its position.
void ReadNode(int32_t node, CVector* pos, int32_t* kind, int32_t* framing) {
  *kind = 0;
  *framing = 0;
  // Kind and framing are two little-endian 16-bit words right behind the position. If they cannot
  // be read, both stay 0: a follow point with framing 0.
  const uint32_t behind = Trig_GetPosition(*pos, uint32_t(node));
  const uint8_t* b = behind ? Trig_Bytes(behind, 4) : nullptr;
  if (b == nullptr) return;
  *kind = int16_t(b[0] | b[1] << 8);
  *framing = int16_t(b[2] | b[3] << 8);
}

M3dViewport* ViewportOf(const CCamera* c) {
  const uint32_t i = c ? c->mViewport : 0;
  return &ViewportRects[i < NUM_VIEWPORT_RECTS ? i : 0];
}

}  // namespace

void CamPt_Add(int32_t node) {
  if (CamPtCount >= CAMPT_MAX) {
    ZV_ASSERT(0, "Too many camera points!");
    return;
  }
  CamPtList[CamPtCount++] = int16_t(node);
}

// Follow framings overwrite the presets, so they are restored here; CamPt_Clear leaves them alone.
void CamPt_Reset() {
  CamPtCount = 0;
  CamPresetPitch = 150;
  CamPresetDistance = 290;
  CamPresetHeight = -108;
}

void CamPt_Clear() { CamPtCount = 0; }

void CamPt_Update(CVesk* s) {
  if (s == nullptr) return;
  CCamera* c = s->mCamera;
  VideoCamState& S = Video_InfoOf(s)->mCam;
  const CVector eye{s->mPos.x + 110 * s->mUp.x, s->mPos.y + 110 * s->mUp.y, s->mPos.z + 110 * s->mUp.z};
  if (c != nullptr) {
    if (!Utils_HasLineOfSight(eye, c->mPos)) {
      // The eleventh blocked update in a row bars the current point from the search below; one
      // clear view restarts the count.
      if (++S.mBlocked > BLOCKED_FRAMES) S.mExcluded = S.mCurrent;
    } else {
      S.mBlocked = 0;
    }
  }
  int32_t nearest = -1, runnerUp = -1;
  int32_t nearestD = 0, runnerUpD = 0;
  CVector nearestP{}, runnerUpP{};
  const int32_t count = std::min(CamPtCount, CAMPT_MAX);
  for (int32_t i = 0; i < count; i++) {
    if (i == S.mExcluded) continue;
    CVector p{};
    int32_t kind, framing;
    ReadNode(CamPtList[i], &p, &kind, &framing);
    const int32_t d = Utils_ApproxDistance(s->mPos, p);
    if (nearest < 0 || d < nearestD) {
      runnerUp = nearest;
      runnerUpD = nearestD;
      runnerUpP = nearestP;
      nearest = i;
      nearestD = d;
      nearestP = p;
    }
  }
  int32_t chosen = nearest, chosenD = nearestD;
  CVector chosenP = nearestP;
  // The current point skips the sight test, so a short obstruction causes no cut. If neither
  // candidate is in sight, -1 keeps the current point.
  if (nearest >= 0 && nearest != S.mCurrent && !Utils_HasLineOfSight(eye, nearestP)) {
    if (runnerUp >= 0 && runnerUp != S.mCurrent && Utils_HasLineOfSight(eye, runnerUpP)) {
      chosen = runnerUp;
      chosenD = runnerUpD;
      chosenP = runnerUpP;
    } else {
      chosen = -1;
    }
  }
  const uint32_t now = TickCounters.game.load(std::memory_order_relaxed);
  // The unsigned difference stays right when the tick counter wraps.
  const bool cutBack = chosen == S.mPrevious && now - S.mCutTick < CUT_BACK_TICKS;
  if (chosen >= 0 && chosen != S.mCurrent && chosenD <= CAMPT_RANGE && !cutBack) {
    CVector p{};
    int32_t kind, framing;
    ReadNode(CamPtList[chosen], &p, &kind, &framing);
    // Drawn on every cut, so the generator moves the same whatever the distance.
    int32_t zoom = 50 + 10 * Utils_Rand(5);
    // Far points get a smaller zoom: at 7000 it is 3000 * 30 / 6000 + 10 = 25, against 50 to 90
    // for near ones.
    if (chosenD > 4000) zoom = std::max(0, 10000 - chosenD) * 30 / 6000 + 10;
    CamPtSetting[chosen] = (kind == 1 ? CAMPT_FIXED : CAMPT_FOLLOW) | CAMPT_ZOOM | (uint32_t(zoom) & 0xFF);
    S.mCutTick = now;
    S.mPrevious = S.mCurrent;
    S.mCurrent = chosen;
    S.mPos = chosenP;
    if (c != nullptr) {
      if (kind != 1) {
        c->mMode = CAMERA_MODE_FOLLOW;
        c->mTripod = s;
        c->mTrackTripod = 1;
        c->mLookBody = s;
        c->mTrackLook = 1;
        c->mSnap = 1;
        S.mFraming = framing;
      } else {
        c->mMode = CAMERA_MODE_TRIPOD;
        c->mTrackTripod = 0;
        c->mTarget = chosenP;
        c->mSnap = 1;
        c->mTripod = nullptr;
        c->mLookBody = s;
        c->mTrackLook = 1;
      }
    }
  }
  if (S.mCurrent < 0 || S.mCurrent >= CAMPT_MAX) return;
  const uint32_t setting = CamPtSetting[S.mCurrent];
  if (setting & CAMPT_FOLLOW) {
    if (c != nullptr) c->mYawOffset = 0;
    if (S.mFraming < 0 || S.mFraming > 6) return;
    const Framing& f = FRAMINGS[S.mFraming];
    if (f.keep) return;
    CamPresetHeight = f.height;
    Main_SetViewProjection(ViewportOf(c), uint16_t(f.projection));
    CamPresetDistance = f.distance;
    CamPresetPitch = f.pitch;
    if (c != nullptr) c->mYawOffset = f.yaw;
  } else if ((setting & CAMPT_FIXED) && (setting & CAMPT_ZOOM)) {
    const int32_t d = Utils_Distance(s->mPos, S.mPos);
    const int32_t clamped = std::clamp(d, 450, 2400);
    // The fog is left as the level set it: a far clip at the skater's
    // distance would cut away everything behind the skater.
    Main_SetViewProjection(ViewportOf(c), uint16_t(int32_t(setting & 0xFF) * 34130 / clamped));
  }
}
