/*
 * Runs the cars that drive along linked road nodes, sound their horns and knock down or bounce
 * skaters. Each AI call builds the object matrix, tests the skaters against the car's box, moves
 * the car along its road, eases its angles towards the heading Drive left in mHeadingN, and
 * records the pose. During a replay the pose is read back from the recording instead, under the
 * same mCarIndex, and driving, hits and horns are skipped. A car whose road link fails is marked
 * mStuck: it stops driving but still takes part in the rest.
 */
#include "game/world/car.h"

#include <cstdlib>

#include "game/engine/anim.h"
#include "game/engine/m3d.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/uitext.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/skater/video.h"
#include "game/world/bit.h"
#include "game/world/lines.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/debug.h"
#include "pc/fixmath.h"

int32_t CarCount = 0;
int32_t CarEngineVolume = 300;

namespace {

struct CarKind {
  const char* model;
  int16_t engine;  // -1 none
  int16_t horns[3];
  int16_t hornCount;
  int16_t crashFirst, crashCount;  // crashFirst -1: none
  int16_t plantText;
};

// Indexed by object type minus 213, so the order is fixed: 214 is c_police, 215 c_bus, 216 c_cable
// and 219 c_bull, types the code below also tests by number.
constexpr CarKind CAR_KINDS[8] = {
    {"c_taxi", 113, {110, 111, 112}, 3, 115, 4, 194},
    {"c_police", -1, {122, 0, 0}, 1, 125, 4, 194},
    {"c_bus", 289, {290, 291, 0}, 2, 292, 2, 18},
    {"c_cable", 134, {251, 0, 0}, 1, 120, 1, 19},
    {"c_kart", 273, {272, 286, 0}, 2, 261, 4, 194},
    {"c_mar", 221, {0, 0, 0}, 0, -1, 0, 194},
    {"c_bull", 325, {328, 329, 0}, 2, 330, 2, 195},
    {"c_gull", -1, {0, 0, 0}, 0, -1, 0, 194},
};

const CarKind& Kind(int32_t type) {
  const int32_t k = type - 213;
  // A type outside 213 to 220 falls back to the first entry, so the index stays in the table.
  return CAR_KINDS[(k >= 0 && k < 8) ? k : 0];
}

CVector RoadPoint(uint32_t node) {
  CVector p{};
  Trig_GetPosition(p, node);
  // Smaller y is higher, so subtracting lifts the car above the road node.
  p.y -= CAR_ROAD_HEIGHT;
  return p;
}

int32_t Mul12(int32_t a, int32_t b) { return int32_t((int64_t(a) * b) >> 12); }

// Whole-number square root, rounded down, found one result bit at a time from the largest power of
// four not above v. For 10 it tries 4, then 1, and returns 3.
uint32_t Sqrt64(uint64_t v) {
  uint64_t r = 0, bit = uint64_t(1) << 62;
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return uint32_t(r);
}

// The direction of a road segment, 4096 long; the whole-unit length is taken
// in 64 bits, as roads run longer than a 32-bit square allows.
CVector Direction(const CVector& d) {
  const int64_t x = d.x >> 12, y = d.y >> 12, z = d.z >> 12;
  const uint32_t len = Sqrt64(uint64_t(x * x + y * y + z * z));
  if (len == 0) return CVector{};
  // The components have 12 fraction bits and len is in whole units, so the quotient is already
  // scaled to 4096. A segment of 3000 by 4000 units has length 5000 and gives 2457 and 3276.
  return CVector{int32_t(d.x / int32_t(len)), int32_t(d.y / int32_t(len)), int32_t(d.z / int32_t(len))};
}

}  // namespace

// Returns the single node a road node leads to, or TRIG_NO_NODE when there is no link or it points
// past NumNodes. Callers must test for that before using the result as a node.
uint16_t Car_RoadLink(uint32_t node, const char* message) {
  const uint32_t links = Trig_GetLinksPointer(node);
  const uint16_t n = Trig_LinkCount(links);
  if (n != 1) ZV_ASSERT(0, "%s", message);
  if (n == 0) return TRIG_NO_NODE;
  const uint16_t to = Trig_Link(links, 0);
  if (to >= NumNodes) {
    ZV_ASSERT(0, "Road link %d past the node count", to);
    return TRIG_NO_NODE;
  }
  return to;
}

// Shortest signed turn, from -2048 to 2047, on a 4096-step circle. From 4000 to 100 it gives 196,
// across the wrap, not -3900.
int32_t CCar::AngleDiff(int32_t from, int32_t to) {
  int32_t d = (to - from) & 0xFFF;
  return d >= 2048 ? d - 4096 : d;
}

CCar::CCar(uint32_t record, uint16_t node, int32_t type) {
  (void)record;
  mCarIndex = uint32_t(CarCount);
  CarCount++;
  mObjectType = int16_t(type);
  mVoicePeriod = 1;
  const CarKind& k = Kind(type);
  Ob_SetModel(this, k.model);
  const uint32_t script = ReadRecord(node);
  BindScript(node, script);
  if (type == 214) {
    mVoicePeriod = 0;
  } else if (k.engine >= 0) {
    mVoice = SFX_PlayAtPosition(k.engine, mPos, 0);
    // The engine starts silent; AI updates the voice from the car's position afterwards.
    SFX_SetVoiceVolumes(mVoice, 0, 0);
  }
  CarEngineVolume = 300;
  Ob_LinkToList(this, &BaddyList);
  SetAnimRate(0x14000);
  CycleAnim(this, 0, 1);
  mParams[6] = 52;
  mParams[7] = 32;
  mHealth = 60;
  mNode = node;
  const uint16_t road = Car_RoadLink(node, "Incorrect car segment link");
  if (road == TRIG_NO_NODE) {
    mStuck = 1;
    return;
  }
  mRoadNode = road;
  mPos = RoadPoint(road);
}

CCar::~CCar() {
  CarCount--;
  Baddy_Unlink(this, &BaddyList);
}

int32_t CCar::ExecuteCommand(uint16_t) { return 1; }

// Moves the car one frame along the road, crossing as many nodes as the step reaches. The first
// pass takes the speed from mVelocity; later passes only turn it into the next segment.
void CCar::Drive() {
  bool first = true;
  int32_t s = 0, v = 0;
  // A frame passes at most as many road nodes as the level has.
  for (uint32_t passed = 0; passed <= NumNodes; passed++) {
    const uint16_t next = Car_RoadLink(mRoadNode, "Current road incorrectly linked");
    if (next == TRIG_NO_NODE) {
      mStuck = 1;
      return;
    }
    const CVector a = RoadPoint(mRoadNode), b = RoadPoint(next);
    const CVector ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const CVector n = Direction(ab);
    if (first) {
      v = Mul12(n.x, mVelocity.x) + Mul12(n.y, mVelocity.y) + Mul12(n.z, mVelocity.z);
      // Speeds up by 4096 a call until 0x50000, which is 80 units with 12 fraction bits, and then
      // holds. A car moving against its road restarts at 4096.
      s = v < 0 ? 4096 : v < 0x50000 ? v + 4096 : v;
      mVelocity = CVector{Mul12(n.x, s), Mul12(n.y, s), Mul12(n.z, s)};
      first = false;
    } else {
      mVelocity = CVector{Mul12(n.x, v), Mul12(n.y, v), Mul12(n.z, v)};
    }
    // Reads x, y and z as an array, so CVector must keep them adjacent and in this order.
    const int32_t* nv = &n.x;
    int ax = 0;
    // Length and progress are measured on the largest axis of the direction, which keeps the
    // divisor away from zero and the rounding error small.
    for (int i = 1; i < 3; i++)
      if (std::abs(nv[i]) > std::abs(nv[ax])) ax = i;
    if (nv[ax] == 0) {
      // Two road nodes at one place: go on to the next one.
      mRoadNode = next;
      mPos = b;
      continue;
    }
    const int32_t* abv = &ab.x;
    const int32_t rel = (&mPos.x)[ax] - (&a.x)[ax];
    const int64_t len = int64_t(abv[ax]) * 4096 / nv[ax];
    int64_t p = int64_t(rel) * 4096 / nv[ax];
    int64_t step = int64_t(s) * FrameStep / 256;
    // In the last sixteenth of a segment both step and velocity lose a sixteenth. With s at 327680
    // and FrameStep at 256, the step falls from 327680 to 307200.
    if (p > len - len / 16) {
      step -= int64_t(s) * FrameStep / 4096;
      mVelocity = CVector{mVelocity.x - mVelocity.x / 16, mVelocity.y - mVelocity.y / 16,
                          mVelocity.z - mVelocity.z / 16};
    }
    p += step;
    if (p < 0) {
      ZV_ASSERT(0, "Oops, car going backwards!");
      return;
    }
    if (p <= len) {
      const int32_t st = int32_t(step);
      mPos = CVector{mPos.x + Mul12(n.x, st), mPos.y + Mul12(n.y, st), mPos.z + Mul12(n.z, st)};
      mHeadingN = n;
      return;
    }
    // Looks one node further before entering the next segment, so a car at a dead end parks
    // exactly on the last node.
    if (Car_RoadLink(next, "Road must have exactly 1 link") == TRIG_NO_NODE) {
      mPos = b;
      mRoadNode = next;
      mStuck = 1;
      return;
    }
    s = int32_t(p - len);
    mRoadNode = next;
    mPos = b;
    mHeadingN = n;
  }
}

void CCar::Honk(const CVector& n) {
  if (Video_IsReplaying()) return;
  bool ahead = false;
  for (int32_t i = 0; i < PlayerCount && i < 2; i++) {
    const CVesk* sk = PlayerSkaters[i];
    if (sk == nullptr || Utils_ApproxDistance(mPos, sk->mPos) >= 2000) continue;
    const int32_t dx = (sk->mPos.x - mPos.x) >> 12, dz = (sk->mPos.z - mPos.z) >> 12;
    // The two tests use the heading turned 45 degrees to either side, so together they accept a
    // 90-degree wedge in front. Heading along +z, a skater at dx 300, dz 500 is ahead; one at dx
    // 600, dz 500 is not.
    if (Math_SignOfSum12(n.x - n.z, dx, n.x + n.z, dz) > 0 && Math_SignOfSum12(n.x + n.z, dx, n.z - n.x, dz) > 0)
      ahead = true;
  }
  if (!ahead) {
    // Rearms the horn once no skater is ahead within 2000 units, so a car honks once per encounter
    // and not every frame.
    mHonked = 0;
    return;
  }
  if (mHonked) return;
  const CarKind& k = Kind(mObjectType);
  if (k.hornCount > 0) SFX_Play(k.horns[Utils_Rand(k.hornCount)], 8192, 0);
  mHonked = 1;
}

// Uses the bounding box of the model with the largest x-z footprint in the car's region as the hit
// box for both skaters.
void CCar::CheckSkater() {
  if (Video_IsReplaying() || mRegion >= MAXPSXS) return;
  const uint32_t count = Spool_ModelCount(mRegion);
  int16_t best[6] = {};
  int64_t bestArea = -1;
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t* m = Spool_ModelAt(mRegion, i);
    if (m == nullptr) continue;
    int16_t box[6];
    for (int a = 0; a < 3; a++) {
      // Each axis is stored as maximum, then minimum, in little-endian 16-bit words; HitSkater
      // relies on that order.
      box[2 * a] = int16_t(m[12 + 4 * a] | m[13 + 4 * a] << 8);
      box[2 * a + 1] = int16_t(m[14 + 4 * a] | m[15 + 4 * a] << 8);
    }
    const int64_t area = int64_t(box[0] - box[1]) * (box[4] - box[5]);
    if (area > bestArea) {
      bestArea = area;
      for (int j = 0; j < 6; j++) best[j] = box[j];
    }
  }
  if (bestArea < 0) return;
  if (PlayerSkaters[0]) HitSkater(PlayerSkaters[0], mObjectMatrix, best);
  if (PlayerSkaters[1]) HitSkater(PlayerSkaters[1], mObjectMatrix, best);
}

void CCar::HitSkater(CVesk* skater, const MatrixRecord& matrix, const int16_t box[6]) {
  // One car hits a skater once; it can do so again only after mLastCar has changed.
  if (skater->mLastCar == this) return;
  if (skater->mBailing && skater->mPhysicsState != 0) return;
  if (Utils_ApproxDistance(mPos, skater->mPos) >= 1000) return;
  // Both ends of the skater's motion in the car's frame (whole units).
  int32_t lo[3], hi[3];
  const CVector* ends[2] = {&skater->mOldPos, &skater->mPos};
  for (int e = 0; e < 2; e++) {
    const int32_t d[3] = {(ends[e]->x - mPos.x) >> 12, (ends[e]->y - mPos.y) >> 12, (ends[e]->z - mPos.z) >> 12};
    for (int i = 0; i < 3; i++) {
      // Multiplying by the matrix columns applies the inverse rotation, taking a world offset into
      // the car's frame. Covering both old and new position keeps a fast skater from skipping
      // through the box between frames.
      const int32_t l = (matrix.m[0][i] * d[0] + matrix.m[1][i] * d[1] + matrix.m[2][i] * d[2]) >> 12;
      if (e == 0 || l < lo[i]) lo[i] = l;
      if (e == 0 || l > hi[i]) hi[i] = l;
    }
  }
  for (int i = 0; i < 3; i++)
    if (hi[i] + 20 < box[2 * i + 1] || lo[i] - 20 > box[2 * i]) return;
  const int32_t type = mObjectType;
  // 409600 is 100 whole units: on the taller types 215 and 216 the skater must be that far above
  // the car's origin to bounce off instead of being run over.
  const int32_t top = (type == 215 || type == 216) ? 409600 : 0;
  if (!skater->mBailing && skater->mPhysicsState == 1 && mPos.y - skater->mPos.y > top) {
    // Halves the speed and kicks upwards by 30 units. A fall of 81920 becomes 40960 - 122880 =
    // -81920, a rise.
    skater->mVel = CVector{skater->mVel.x / 2, skater->mVel.y / 2 - 0x1E000, skater->mVel.z / 2};
    skater->Vibrate(8, 1, 150);
    Mech_PlaySoundSet(skater, SOUNDSET_BUMP);
    if (type == 219) {
      SFX_Play(332, 8192, 0);
      SFX_Play(48, 8192, 0);
      skater->AddTrick(UiTextTable[195], -2000, 0, -1);
    } else {
      SFX_Play(40, 8192, 0);
      skater->AddTrick(UiTextTable[size_t(Kind(type).plantText)], -1000, 0, -1);
    }
    skater->mLastCar = this;
    if (LiveBitCount < BIT_BURST_CEILING) {
      // mAngles is refreshed first because SparkDirection copies it. The spark settings are
      // globals, so SparkSemiTrans goes back to 1 after the burst.
      skater->MatrixToAngles();
      SparkDirection = skater->mAngles;
      SparkSpread = CSVector{450, 900, 0};
      SparkSemiTrans = 0;
      for (int i = 0; i < 20; i++) new CGrindSpark(skater, CVector{}, -40, 4096, 5);
      SparkSemiTrans = 1;
    }
    return;
  }
  const int32_t cvx = mVelocity.x, cvz = mVelocity.z;
  if (type == 215) {
    // Throws the skater ahead at 4/3 of the car's speed plus half of it sideways, to a random
    // side. A car at 120000 along z gives 160000 along z and 60000 or -60000 along x.
    int32_t vx = cvx * 4 / 3, vz = cvz * 4 / 3;
    if (Utils_Rand(2)) {
      vx += cvz / 2;
      vz -= cvx / 2;
    } else {
      vx -= cvz / 2;
      vz += cvx / 2;
    }
    skater->mVel = CVector{vx, -81920, vz};
    SFX_Play(114, 8192, 0);
  } else if (type == 219) {
    skater->mVel = CVector{-cvx / 4, std::abs(skater->mVel.y) - 409600, -cvz / 4};
  } else {
    // Sideways throw: a quarter of the main speed plus a random part below 32768, with a random
    // sign. For 450000 the size is 112500 to 145267.
    auto side = [](int32_t along) {
      const int32_t half = along / 2;
      int32_t r = (half > 0 ? Utils_Rand(half > 32768 ? 32768 : half) : 0) + along / 4;
      if (Utils_Rand(16) >= 8) r = -r;
      return r;
    };
    int32_t x, z;
    // The axis on which the car moves faster gets 3/2 of its speed, the other one the sideways
    // throw.
    if (std::abs(cvx) <= std::abs(cvz)) {
      z = cvz * 3 / 2;
      x = cvx + side(z);
    } else {
      x = cvx * 3 / 2;
      z = cvz + side(x);
    }
    skater->mVel = CVector{x, mVelocity.y - 92160, z};
    SFX_Play(114, 8192, 0);
  }
  skater->Bail(1, 1);
  skater->mLastCar = this;
  skater->RequestBloodSplat(1, 100);
  skater->Vibrate(12, 1, 255);
  Mech_PlaySoundSet(skater, SOUNDSET_BUMP);
  const CarKind& k = Kind(type);
  if (k.crashFirst >= 0) {
    if (type == 219) {
      SFX_Play(330 + Utils_Rand(2), 8192, 0);
      SFX_Play(47, 8192, 0);
    } else {
      SFX_Play(k.crashFirst + Utils_Rand(k.crashCount), 8192, 0);
    }
  }
}

void CCar::AI() {
  // The period is tested first, as 0 would make the remainder a division by zero.
  if (mVoicePeriod > 0 && mVoice != -1 && FrameStepWhole % mVoicePeriod == 0) {
    const int32_t master = SfxVolume;
    // SfxVolume is global, so it is scaled only around this call and then restored. At 300 the
    // engine is placed with three times the set volume.
    SfxVolume = master * CarEngineVolume / 100;
    SFX_SetVoicePosition(mVoice, mPos);
    SfxVolume = master;
  }
  if (Video_IsReplaying()) {
    M3d_BuildObjectMatrix(this);
    int16_t angles[3] = {mAngles.x, mAngles.y, mAngles.z};
    Video_GetCarPos(this, int32_t(mCarIndex), &mPos, angles);
    mAngles = CSVector{angles[0], angles[1], angles[2]};
    return;
  }
  // The matrix must be built before CheckSkater uses it, and both come before Drive so that matrix
  // and mPos describe the same pose.
  M3d_BuildObjectMatrix(this);
  CheckSkater();
  if (!mStuck) Drive();
  const CVector& n = mHeadingN;
  const int32_t yaw = Math_Atan2(-n.x, -n.z) & 0xFFF;
  int32_t d = AngleDiff(mAngles.y, yaw);
  // Closes a quarter of the turn per call and snaps once less than 128 is left: from 0 to 1024 the
  // first step is 256. Pitch does the same by eighths.
  mAngles.y = int16_t(std::abs(d) >= 128 ? (mAngles.y + (d >> 2)) & 0xFFF : yaw);
  const int32_t pitch = Math_Atan2(n.y, 4096) & 0xFFF;
  d = AngleDiff(mAngles.x, pitch);
  mAngles.x = int16_t(std::abs(d) >= 128 ? (mAngles.x + (d >> 3)) & 0xFFF : pitch);
  Honk(n);
  // Packs x into the low and y into the high half; the uint16_t casts keep a negative x from
  // spilling its sign into y.
  Video_SaveCarPos(this, int32_t(mCarIndex), mPos.x, mPos.y, mPos.z,
                   uint32_t(uint16_t(mAngles.x)) | uint32_t(uint16_t(mAngles.y)) << 16, mAngles.z);
}
