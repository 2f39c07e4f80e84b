// The skater lit by the ground under it through its level's light record and
// tints; its shadow probe, the surface sounds and the small line helpers.
#include <cmath>
#include <cstdlib>

#include "game/engine/collide.h"
#include "game/engine/m3dutils.h"
#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/skater/cheats.h"
#include "game/skater/roster.h"
#include "game/skater/video.h"
#include "game/world/bit.h"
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

// Turns the ground face below a skater into a brightness and uses it to scale his own copy of the
// level's lights. UpdateGroundLight drives this: it reads a flat face directly or asks
// Mech_GouraudBrightness to blend the corners, eases mLight toward the result, and ApplyLightTint
// then rebuilds the record. FindGround probes separately for the shadow's place, slope and
// strength. Blood drops take two steps, a stored request that EmitBloodSplat later spends. Heights
// grow downward throughout, and positions carry twelve fraction bits.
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
  // The fill gets half the key colour and the back light a quarter, in whole numbers: a red of
  // 3000 gives 3000, 1500 and 750.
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

// The mean of the three low bytes, so 0 to 255; the top byte is ignored. Pure red, 0x0000FF, gives
// 85.
int32_t Brightness(uint32_t rgb) { return int32_t((rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF)) / 3; }

}  // namespace

// Does not return null: a level out of range gets the last record. The result points into a
// constant table, so a caller that wants to tint it must copy it first.
const LightRecord* Mech_LevelLight(int32_t level) {
  if (CustomParkActive || level < 0 || level > 13) return &kLevelLights[14];
  return &kLevelLights[level];
}

// Moves without overshooting, so repeated calls land exactly on the target: from 250 toward 256
// with a step of 40 gives 256. A step of 0 leaves the value where it is.
int32_t Mech_StepToward(int32_t value, int32_t target, int32_t step) {
  if (value < target) return target - value <= step ? target : value + step;
  if (value > target) return value - target <= step ? target : value - step;
  return value;
}

// Runs one step of a fade that can have two legs: toward the requested colour, then back to black.
void CVesk::StepColourFade() {
  bool reached = true;
  for (int32_t c = 0; c < 3; c++) {
    mFadeColour[c] = uint8_t(Mech_StepToward(mFadeColour[c], mFadeTarget[c], mFadeStep));
    reached = reached && mFadeColour[c] == mFadeTarget[c];
  }
  // The second leg starts once the three channels have arrived. Clearing mFadeNextStep makes this
  // happen once; with no next step the colour holds at its target.
  if (reached && mFadeNextStep != 0) {
    mFadeStep = mFadeNextStep;
    mFadeTarget[0] = mFadeTarget[1] = mFadeTarget[2] = 0;
    mFadeNextStep = 0;
  }
  // Black means no override, so a finished fade drops the colour word. Otherwise red is packed in
  // the low byte, then green, then blue.
  if (mFadeColour[0] || mFadeColour[1] || mFadeColour[2]) {
    mColourOverride = (uint32_t(mFadeColour[0]) | uint32_t(mFadeColour[1]) << 8 | uint32_t(mFadeColour[2]) << 16) |
                      0x2000000u;
    mColourOverrideMode = 0x2000;
    mColourOverrideStrength = 10;
  } else {
    mColourOverride = 0;
  }
}

// The current colour is left alone, so a new fade starts from whatever is showing instead of
// jumping. Arguments are cut to a byte, so 256 would become 0.
void CVesk::SetColourFade(int32_t r, int32_t g, int32_t b, int32_t step, int32_t nextStep) {
  mFadeTarget[0] = uint8_t(r);
  mFadeTarget[1] = uint8_t(g);
  mFadeTarget[2] = uint8_t(b);
  mFadeStep = uint8_t(step);
  mFadeNextStep = uint8_t(nextStep);
}

// Signed distance from the cross product over the line's length; the sign tells the side. For the
// line (0,0) to (10,0), the point (0,5) gives -5. Doubles keep the products from overflowing, and
// the result is cut toward zero.
int32_t Mech_PointLineDistance(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const double dx = double(bx) - ax, dy = double(by) - ay;
  const double len = std::sqrt(dx * dx + dy * dy);
  // Coincident end points: no line, so no side.
  if (len == 0) return 0;
  return int32_t(((double(ay) - py) * dx - (double(ax) - px) * dy) / len);
}

// Treats both pairs as endless lines, so the crossing may lie outside either pair. num/den is its
// place from point 2 to point 3: (0,0)-(10,0) against (4,-5)-(4,5) gives (4,0) with 50/100,
// halfway.
void Mech_IntersectLines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                         int32_t* x, int32_t* y, int32_t* num, int32_t* den) {
  const int64_t d = int64_t(y3 - y2) * (x1 - x0) - int64_t(x3 - x2) * (y1 - y0);
  // Zero for parallel lines or a pair with coincident points. The answer is then point 2 with the
  // fraction 0/1, so a caller can still divide by den.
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

// Works in whole units with the skater at the origin. It draws a line from one corner through him
// to the opposite edge, blends that edge's two colours where the line meets it, then blends
// between the corner and the edge.
int32_t Mech_GouraudBrightness(const uint8_t* face, const uint8_t* model, uint32_t modelBytes, const uint8_t* colours,
                               uint32_t colourCount, const CVector& itemPos, const CVector& skaterPos) {
  // Vertices start 28 bytes into the model, so a shorter one has none to read. The result 128 is
  // the neutral brightness, which the caller doubles to 256.
  if (face == nullptr || model == nullptr || modelBytes < 28) return 128;
  const uint32_t vertexCount = uint32_t(model[2]) | uint32_t(model[3]) << 8;
  const bool triangle = (face[0] & 0x10) != 0;
  const int32_t n = triangle ? 3 : 4;
  int32_t x[4], z[4], c[4];
  for (int32_t j = 0; j < n; j++) {
    const uint32_t v = face[4 + j];
    // A corner outside the model's vertices or colours: the face lights
    // the skater as a neutral one.
    if (v >= vertexCount || 28 + 8 * (v + 1) > modelBytes || face[8 + j] >= colourCount || colours == nullptr) {
      Debug_Printf("Gouraud face corner %d out of its model\n", int(j));
      return 128;
    }
    const uint8_t* p = model + 28 + 8 * v;
    const int16_t vx = int16_t(p[0] | p[1] << 8), vz = int16_t(p[4] | p[5] << 8);
    // Vertices are in whole units while positions are fixed point, hence the shifts before they
    // are added.
    x[j] = vx + (itemPos.x >> 12) - (skaterPos.x >> 12);
    z[j] = vz + (itemPos.z >> 12) - (skaterPos.z >> 12);
    const uint8_t* e = colours + 4 * face[8 + j];
    c[j] = Brightness(uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16);
  }
  // Of a quad, the triangle the skater stands in: beyond the edge from
  // vertex 1 to vertex 2, vertices 1, 3, 2.
  int32_t k[3] = {0, 1, 2};
  if (!triangle && Mech_PointLineDistance(0, 0, x[1], z[1], x[2], z[2]) < 0) {
    k[0] = 1;
    k[1] = 3;
    k[2] = 2;
  }
  const int32_t x0 = x[k[0]], z0 = z[k[0]];
  int32_t ix, iz, num, den;
  Mech_IntersectLines(x0, z0, 0, 0, x[k[1]], z[k[1]], x[k[2]], z[k[2]], &ix, &iz, &num, &den);
  const int64_t c0 = c[k[0]];
  const int64_t edge = c[k[1]] + int64_t(c[k[2]] - c[k[1]]) * num / den;
  int64_t along, span;
  // The longer axis gives the finer ratio. With the corner at x -30 and the crossing at x 30,
  // along is 30 and span 60, so colours 100 and 200 blend to 150.
  if (std::abs(int64_t(ix) - x0) > std::abs(int64_t(iz) - z0)) {
    along = std::abs(int64_t(x0));
    span = std::abs(int64_t(ix) - x0);
  } else {
    along = std::abs(int64_t(z0));
    span = std::abs(int64_t(iz) - z0);
  }
  // The crossing can fall on the corner itself, which would divide by zero.
  if (span == 0) span = 1;
  const int64_t b = c0 + (edge - c0) * along / span;
  // A skater outside the triangle extrapolates the colours, perhaps far. A quarter of the range
  // leaves the caller room to double the result.
  return int32_t(b < INT32_MIN / 4 ? INT32_MIN / 4 : (b > INT32_MAX / 4 ? INT32_MAX / 4 : b));
}

// Without a hit face the last light stays as it was. Bit 0x800 of the face's first word marks a
// gouraud face; one without an item keeps the neutral 128.
void CVesk::UpdateGroundLight(const CollisionLine* line) {
  if (line == nullptr || line->hitFace == nullptr) return;
  const uint8_t* face = line->hitFace;
  const uint32_t w0 = uint32_t(face[0]) | uint32_t(face[1]) << 8;
  const uint32_t colour = uint32_t(face[8]) | uint32_t(face[9]) << 8 | uint32_t(face[10]) << 16;
  int32_t b = 128;
  if (!(w0 & 0x800)) {
    b = Brightness(colour);
  } else if (line->hitItem != nullptr) {
    // A gouraud face's colour word holds indices into its region's colour
    // table; its corners come from its model.
    const CItem* item = line->hitItem;
    const uint8_t* model = M3dColij_ItemModel(item);
    const SpoolRegion* r = item->mRegion < MAXPSXS ? &SpoolRegions[item->mRegion] : nullptr;
    uint32_t modelBytes = 0, colourCount = 0;
    // Counts the bytes from the model to the end of its region. A model outside the region leaves
    // 0, which makes the blend return neutral.
    if (r != nullptr && r->data != nullptr && model != nullptr && model >= r->data && model < r->data + r->size)
      modelBytes = uint32_t(r->data + r->size - model);
    if (r != nullptr && r->colours != nullptr && r->data != nullptr && r->colours >= r->data + 8 &&
        r->colours <= r->data + r->size) {
      // The chunk's size word stands right before its payload.
      const uint8_t* w = r->colours - 4;
      uint32_t size = uint32_t(w[0]) | uint32_t(w[1]) << 8 | uint32_t(w[2]) << 16 | uint32_t(w[3]) << 24;
      const uint32_t room = uint32_t(r->data + r->size - r->colours);
      // The stored size is cut to what the region still holds, so colour lookups stay inside it.
      if (size > room) size = room;
      // An entry takes four bytes, and face indices are single bytes, so entries past 256 could
      // not be reached.
      colourCount = size / 4 > 256 ? 256 : size / 4;
    }
    b = Mech_GouraudBrightness(face, model, modelBytes, r ? r->colours : nullptr, colourCount, item->mPos, mPos);
  }
  mLightTarget[0] = 2 * b;
  // In the vert state the ground may brighten the skater but not pull the target below neutral.
  if (mPhysicsState == PHYS_VERT && mLightTarget[0] < 256) mLightTarget[0] = 256;
  // The limit of 40 a call smooths the change between faces: from 256 toward 400 it goes 296, 336,
  // 376, 400.
  mLight[0] = Mech_StepToward(mLight[0], mLightTarget[0], 40);
  const int32_t L = mLight[0];
  if (CustomParkActive || LevelIndex < 0 || LevelIndex > 9) {
    // Levels without a tint row light as custom parks do.
    for (int32_t& t : mTint) t = L;
    mAmbientTint = (L - 256) * 25 / 100 + 256;
  } else {
    const int16_t* pct = kTints[LevelIndex];
    // The percentage scales just the distance from 256, so neutral ground stays neutral in every
    // level. With L at 356, level 0 gives red 75 * 100 / 100 + 256 = 331.
    for (int32_t c = 0; c < 3; c++) mTint[c] = pct[c] * (L - 256) / 100 + 256;
    mAmbientTint = pct[3] * (L - 256) / 100 + 256;
  }
  ApplyLightTint();
}

// Starts again from the untouched source record, so tints do not pile up from call to call. A tint
// of 256 leaves a value unchanged.
void CVesk::ApplyLightTint() {
  if (mLightSource == nullptr) return;
  mLightRecord = *mLightSource;
  for (int32_t i = 0; i < 9; i++)
    mLightRecord.colours[i] = int16_t(int32_t(mLightRecord.colours[i]) * mTint[i % 3] / 256);
  for (int32_t& a : mLightRecord.back) a = int32_t(int64_t(a) * mAmbientTint / 256);
}

// Probes 4000 units straight down. When the ground is refused, the shadow is switched off and its
// last position and normal stay stored.
void CVesk::FindGround() {
  SaveMatrix();
  CollisionLine l;
  const bool hit = TestLine(l, mPos, Add(mPos, CVector{0, 4000 * 4096, 0}));
  int32_t T = -1000;
  // Up is negative y, so a hit must have a normal below T. In the air, a slope much like the last
  // needs -1500; a sudden change sets -4096, which a normal 4096 long cannot get below.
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
      // The shade fades with distance: nearest 300 gives 128, 2300 gives 64, and 4300 or more
      // gives 0.
      const int32_t c = ((4300 - l.nearest) * 128) / 4000;
      mOwnShadowColour[0] = mOwnShadowColour[1] = mOwnShadowColour[2] = uint8_t(c < 0 ? 0 : (c > 255 ? 255 : c));
    }
  }
}

// Holds one request; a second before it is emitted replaces the first.
void CVesk::RequestBloodSplat(int32_t part, int32_t amount) {
  // Roster rows with flag 0x100 do not bleed.
  if (mSkaterIndex >= 0 && mSkaterIndex < NUM_ROSTER_ROWS && (SkaterRoster[mSkaterIndex].mFlags & 0x100) != 0) return;
  mBloodPart = part;
  mBloodAmount = amount;
  mBloodPending = 1;
}

void CVesk::EmitBloodSplat() {
  if (!mBloodPending) return;
  // Cleared before the cheat test, so a request made with the cheat off does not wait for it to be
  // turned on.
  mBloodPending = 0;
  if (!CheatBloodOn) return;
  // Recorded before the bit ceiling is tested, so the splat is recorded even when there is no room
  // for drops.
  Video_RecordSplat(this, mBloodPart);
  if (LiveBitCount >= BIT_BURST_CEILING) return;
  const bool body = mBloodPart == 1;
  Bit_SetSparkVelocity(CSVector{-1024, 0, 0});
  Bit_SetSparkSpread(body ? CSVector{1600, 1600, 0} : CSVector{1200, 800, 0});
  Bit_SetSparkColour(72, 0, 0);
  Bit_SetSparkFade(0, 0, 0);
  // The drops are opaque; the settings stay for the next emitter.
  SparkSemiTrans = 0;
  const HookPoint hook{0, 0, 0, uint16_t(body ? 0 : 15)};
  int32_t at[3] = {mPos.x, mPos.y, mPos.z};
  M3dUtils_GetDynamicHookPosition(at, this, &hook);
  CVector point{at[0], at[1], at[2]};
  CollisionLine l;
  // The probe starts 40 units above the part, so a part slightly sunk into the ground still finds
  // it. Without a hit the part's own height serves as the floor.
  const bool hit = TestLine(l, Add(point, CVector{0, -40 * 4096, 0}), Add(point, CVector{0, 800 * 4096, 0}));
  const int32_t floor = (hit ? l.hitPoint.y : point.y) - 4 * 4096;
  point.y -= 30 * 4096;
  const int32_t room = BIT_BURST_CEILING - LiveBitCount;
  const int32_t n = mBloodAmount < room ? mBloodAmount : room;
  for (int32_t i = 0; i < n; i++) {
    // Tested again on each pass, because the sparks made so far have used memory.
    if (Mem_GetFreeBytes(1) < 10000) break;
    Bit_SetSparkSize(uint32_t((i & 1) + 1));
    CSpark* spark = new CSpark(point, (i >> 2) + 14, (i + 40) * 256, (i & 7) + 50);
    // Adds the skater's own speed so the drops travel along with him.
    spark->mVel = Add(spark->mVel, mVel);
    spark->mFloor = floor;
  }
  SparkSemiTrans = 1;
}


// Two-player games skip this. A surface with a smaller y than 25 units below the skater counts as
// reaching him.
void CVesk::CheckWaterSplash() {
  if (PlayerCount == 2) return;
  const int32_t water = WaterHeight[MechList == this ? 0 : 1];
  if (water < mPos.y + 25 * 4096) {
    // The flag is still clear on the first wet frame, so the splash sounds once per entry; leaving
    // the water clears it again.
    if (!(mItemFlags & ITEM_IN_WATER)) SFX_Play(43, SOUND_VOLUME, 0);
    mItemFlags |= ITEM_IN_WATER;
    // Ripples are tried on one frame in four, while the flag above is kept up to date on each
    // call.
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

// Ignores both arguments and reads the shared SurfaceTerrain. The terrain's sound, if it has one,
// plays on top of a random pick from the common set.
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

// Terrain 6 is deliberately silent here; numbers not listed fall back to sound 5.
void Physics_PlayTerrainSound2(CVesk*, int32_t terrain) {
  switch (terrain) {
    case 1: case 3: case 5: case 8: SFX_Play(202, SOUND_VOLUME, 0); break;
    case 2: case 14: SFX_Play(200, SOUND_VOLUME, 0); break;
    case 6: break;
    case 12: SFX_Play(203, SOUND_VOLUME, 0); break;
    default: SFX_Play(5, SOUND_VOLUME, 0); break;
  }
}
