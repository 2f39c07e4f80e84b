// The skater lit by the ground under it through its level's light record and
// tints; its shadow probe, the surface sounds and the small line helpers.
#include <cmath>

#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/skater/physics.h"
#include "game/skater/physmath.h"
#include "game/skater/skaterline.h"
#include "game/world/baddy.h"
#include "game/world/effects.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/fixmath.h"

using namespace skater;

namespace {

constexpr int32_t SOUND_VOLUME = 8192;
// The display flag a skater carries while it wades.
constexpr uint16_t ITEM_IN_WATER = 0x0008;

// Tint percentages (red, green, blue, ambient) of levels 0 to 9.
constexpr int16_t kTints[10][4] = {
    {75, 60, 100, 10}, {25, 80, 100, 25}, {100, 0, 0, 10}, {0, 100, 0, 0},  {5, 10, 100, 50},
    {25, 100, 15, 10}, {10, 80, 5, 50},   {25, 0, 100, 5}, {100, 100, 75, 10}, {0, 100, 0, 40},
};

// Our level lights: one key light from above and behind, a fill from the
// side and a weak back light; colours per channel in the columns.
constexpr LightRecord Light(int16_t r, int16_t g, int16_t b, int32_t ambient) {
  return LightRecord{{-1200, -3600, 1500, 2800, -1800, -2200, 0, 3000, 2500},
                     {r, g, b, int16_t(r / 2), int16_t(g / 2), int16_t(b / 2), int16_t(r / 4), int16_t(g / 4),
                      int16_t(b / 4)},
                     {ambient, ambient, ambient}};
}

// One record a level index 0..13, then the custom-park default.
const LightRecord kLevelLights[15] = {
    Light(3000, 2900, 2700, 1400), Light(2800, 2800, 3000, 1500), Light(3200, 2600, 2200, 1300),
    Light(2600, 3000, 2600, 1500), Light(2600, 2700, 3200, 1600), Light(3000, 3000, 2600, 1400),
    Light(2400, 2800, 2400, 1800), Light(2800, 2400, 3200, 1300), Light(3200, 3200, 2900, 1400),
    Light(2600, 3100, 2600, 1700), Light(3000, 3000, 3000, 1500), Light(3000, 3000, 3000, 1500),
    Light(3000, 3000, 3000, 1500), Light(2900, 2900, 2900, 1500), Light(3000, 3000, 3000, 1500),
};

int32_t Brightness(uint32_t rgb) { return int32_t((rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF)) / 3; }

}  // namespace

const LightRecord* Mech_LevelLight(int32_t level) {
  if (CustomParkActive || level < 0 || level > 13) return &kLevelLights[14];
  return &kLevelLights[level];
}

int32_t Mech_StepToward(int32_t value, int32_t target, int32_t step) {
  if (value < target) return target - value <= step ? target : value + step;
  if (value > target) return value - target <= step ? target : value - step;
  return value;
}

int32_t Mech_PointLineDistance(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const double dx = double(bx) - ax, dy = double(by) - ay;
  const double len = std::sqrt(dx * dx + dy * dy);
  // Coincident end points: no line, so no side.
  if (len == 0) return 0;
  return int32_t(((double(ay) - py) * dx - (double(ax) - px) * dy) / len);
}

void Mech_IntersectLines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                         int32_t* x, int32_t* y, int32_t* num, int32_t* den) {
  const int64_t d = int64_t(y3 - y2) * (x1 - x0) - int64_t(x3 - x2) * (y1 - y0);
  if (d == 0) {
    Debug_Printf("Zero\n");
    *x = x2;
    *y = y2;
    *num = 0;
    *den = 1;
    return;
  }
  const int64_t n = int64_t(x1 - x0) * (y0 - y2) - int64_t(y1 - y0) * (x0 - x2);
  *x = int32_t(x2 + int64_t(x3 - x2) * n / d);
  *y = int32_t(y2 + n * (y3 - y2) / d);
  *num = int32_t(n);
  *den = int32_t(d);
}

void CVesk::UpdateGroundLight(const CollisionLine* line) {
  if (line == nullptr || line->hitFace == nullptr) return;
  const uint8_t* face = line->hitFace;
  const uint32_t w0 = uint32_t(face[0]) | uint32_t(face[1]) << 8;
  const uint32_t colour = uint32_t(face[8]) | uint32_t(face[9]) << 8 | uint32_t(face[10]) << 16;
  // A gouraud face's word holds colour-table indices, not colours: it lights
  // the skater as a neutral face does.
  const int32_t b = (w0 & 0x800) ? 128 : Brightness(colour);
  mLightTarget[0] = 2 * b;
  if (mPhysicsState == PHYS_VERT && mLightTarget[0] < 256) mLightTarget[0] = 256;
  mLight[0] = Mech_StepToward(mLight[0], mLightTarget[0], 40);
  const int32_t L = mLight[0];
  if (CustomParkActive || LevelIndex < 0 || LevelIndex > 9) {
    // Levels without a tint row light as custom parks do.
    for (int32_t& t : mTint) t = L;
    mAmbientTint = (L - 256) * 25 / 100 + 256;
  } else {
    const int16_t* pct = kTints[LevelIndex];
    for (int32_t c = 0; c < 3; c++) mTint[c] = pct[c] * (L - 256) / 100 + 256;
    mAmbientTint = pct[3] * (L - 256) / 100 + 256;
  }
  ApplyLightTint();
}

void CVesk::ApplyLightTint() {
  if (mLightSource == nullptr) return;
  mLightRecord = *mLightSource;
  for (int32_t i = 0; i < 9; i++)
    mLightRecord.colours[i] = int16_t(int32_t(mLightRecord.colours[i]) * mTint[i % 3] / 256);
  for (int32_t& a : mLightRecord.back) a = int32_t(int64_t(a) * mAmbientTint / 256);
}

void CVesk::FindGround() {
  SaveMatrix();
  CollisionLine l;
  const bool hit = TestLine(l, mPos, Add(mPos, CVector{0, 4000 * 4096, 0}));
  int32_t T = -1000;
  if (mPhysicsState == PHYS_AIR) T = Abs(l.hitNormal.y - mShadowNormal.y) < 1001 ? -1500 : -4096;
  else if (mPhysicsState == PHYS_VERT) T = -500;
  const bool off = !hit || l.hitNormal.y >= T || mPhysicsState == PHYS_RAIL || mPhysicsState == PHYS_LIP ||
                   (mPhysicsState == PHYS_AIR && Clock() - mGrindClock < 7);
  if (off) {
    mOwnShadow = 0;
    return;
  }
  mShadowPos = l.hitPoint;
  mShadowNormal = l.hitNormal;
  if (PlayerCount == 1) {
    mOwnShadow = 1;
    if (mOwnShadowColour != nullptr) {
      const int32_t c = ((4300 - l.nearest) * 128) / 4000;
      mOwnShadowColour[0] = mOwnShadowColour[1] = mOwnShadowColour[2] = uint8_t(c < 0 ? 0 : (c > 255 ? 255 : c));
    }
  }
}

void CVesk::CheckWaterSplash() {
  if (PlayerCount == 2) return;
  const int32_t water = WaterHeight[MechList == this ? 0 : 1];
  if (water < mPos.y + 25 * 4096) {
    if (!(mItemFlags & ITEM_IN_WATER)) SFX_Play(43, SOUND_VOLUME, 0);
    mItemFlags |= ITEM_IN_WATER;
    if ((GameFrameCount & 3) != 0) return;
    if (LiveBitCount >= BIT_BURST_CEILING || Mem_GetFreeBytes(1) < 10000) return;
    const int32_t distance = 16 + Utils_Rand(24);
    const int32_t angle = Utils_Rand(4096);
    const CVector centre{mPos.x + distance * Math_CosFixed(angle), water, mPos.z + distance * Math_SinFixed(angle)};
    const int32_t radius = 40 + Utils_Rand(24);
    const int32_t growth = 4 + Utils_Rand(3);
    new CFlatRipple(centre, radius, 0xDD, 0xEE, 0xFF, 12, growth);
  } else {
    mItemFlags &= uint16_t(~ITEM_IN_WATER);
  }
}

void Mech_PlaySoundSet(CVesk*, int32_t) {
  switch (SurfaceTerrain) {
    case 10: SFX_Play(342, SOUND_VOLUME, 0); break;
    case 11: SFX_Play(343, SOUND_VOLUME, 0); break;
    case 7: SFX_Play(53, SOUND_VOLUME, 0); break;
    case 9: SFX_Play(40, SOUND_VOLUME, 0); break;
    default: break;
  }
  SFX_Play(28 + Utils_Rand(3), SOUND_VOLUME, 0);
}

void Physics_PlayTerrainSound1(CVesk*, int32_t terrain) { SFX_Play(terrain == 12 ? 199 : 6, SOUND_VOLUME, 0); }

void Physics_PlayTerrainSound2(CVesk*, int32_t terrain) {
  switch (terrain) {
    case 1: case 3: case 5: case 8: SFX_Play(202, SOUND_VOLUME, 0); break;
    case 2: case 14: SFX_Play(200, SOUND_VOLUME, 0); break;
    case 6: break;
    case 12: SFX_Play(203, SOUND_VOLUME, 0); break;
    default: SFX_Play(5, SOUND_VOLUME, 0); break;
  }
}
