/*
 * Turns a terrain number and a dust type into a row of cloud settings, and runs an emitter that
 * owns the sprites made from them. Start has to come first, since it sets how many releases are
 * due; each Update then ages the clouds already held, makes at most one new one and hands it to
 * InsertCloud. The settings are looked up again at each release, from the skater's terrain at that
 * moment. Clouds are freed together once all have gone black, or singly when a full emitter needs
 * the slot.
 */
#include "game/world/dust.h"

#include "game/engine/m3dutils.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/skater/mech.h"
#include "game/world/bit.h"
#include "pc/debug.h"

namespace {

// The brace lists below depend on this field order. Growth ends up as the cloud's shrink step,
// which Update adds to the size, so a positive value enlarges the cloud.
struct CloudRow {
  int16_t size;
  uint8_t grey;
  int16_t fade, growth;
  int32_t count, range;
};
constexpr CloudRow kNone{0, 0, 0, 0, 0, 0};

// The reports only on failure: the macro records its site even when the
// check holds, and these run for every cloud.
bool Outputs(int16_t* size, uint8_t* grey, int16_t* fade, int16_t* growth, int32_t* count, int32_t* range) {
  // One null pointer is enough to make the callers return with none of the six values written.
  if (size && grey && fade && growth && count && range) return true;
  ZV_ASSERT(size != nullptr, "No pointer to return scale");
  ZV_ASSERT(grey != nullptr, "No pointer to return tint");
  ZV_ASSERT(fade != nullptr, "No pointer to return fade decay");
  ZV_ASSERT(growth != nullptr, "No pointer to return scale decay");
  ZV_ASSERT(count != nullptr, "No pointer to return num clouds");
  ZV_ASSERT(range != nullptr, "No pointer to return random offset");
  return size && grey && fade && growth && count && range;
}

// Writes through the pointers unchecked, so they must have passed Outputs first.
void Give(const CloudRow& row, int16_t* size, uint8_t* grey, int16_t* fade, int16_t* growth, int32_t* count,
          int32_t* range) {
  *size = row.size;
  *grey = row.grey;
  *fade = row.fade;
  *growth = row.growth;
  *count = row.count;
  *range = row.range;
  if (*count > DUST_MAX_CLOUDS) ZV_ASSERT(0, "Too many clouds");
}

// Red + green + blue of a cloud's colour.
int32_t Brightness(const CFlatBit* cloud) {
  const uint32_t c = cloud->GetRGB();
  return int32_t(c & 0xFF) + int32_t((c >> 8) & 0xFF) + int32_t((c >> 16) & 0xFF);
}

}  // namespace

void get_land_terrain_parameters(int32_t terrain, int16_t* size, uint8_t* grey, int16_t* fade, int16_t* growth,
                                 int32_t* count, int32_t* range, int32_t type) {
  if (!Outputs(size, grey, fade, growth, count, range)) return;
  if (type != DUST_LAND) ZV_ASSERT(0, "Dust type (%d) is not DUST_LAND in get_land_terrain_parameters", type);
  CloudRow row = kNone;
  // Terrain 6 gives a count of 12, which Update spreads over 12 calls. A terrain not named here
  // keeps the zero row, whose count of 0 releases nothing.
  if (terrain == 6) row = {1024, 64, 8, 64, 12, 32};
  else if (terrain == 3 || terrain == 14) row = {256, 64, 1, 8, 8, 16};
  Give(row, size, grey, fade, growth, count, range);
}

void get_bail_terrain_parameters(int32_t terrain, int16_t* size, uint8_t* grey, int16_t* fade, int16_t* growth,
                                 int32_t* count, int32_t* range, int32_t type) {
  if (!Outputs(size, grey, fade, growth, count, range)) return;
  if (type != DUST_BAIL) ZV_ASSERT(0, "Dust type (%d) is not DUST_BAIL in get_bail_terrain_parameters", type);
  CloudRow row = kNone;
  // Update doubles size and growth for this type, so 128 and 8 become 256 and 16. It also uses a
  // fixed jitter for bail clouds, so the range in these rows does not move them.
  if (terrain == 3 || terrain == 14) row = {128, 64, 2, 8, 10, 4};
  else if (terrain == 5 || terrain == 8 || terrain == 13) row = {64, 64, 2, 8, 10, 0};
  Give(row, size, grey, fade, growth, count, range);
}

void get_brake_terrain_parameters(int32_t terrain, int16_t* size, uint8_t* grey, int16_t* fade, int16_t* growth,
                                  int32_t* count, int32_t* range, int32_t type) {
  if (!Outputs(size, grey, fade, growth, count, range)) return;
  if (type != DUST_BRAKE) ZV_ASSERT(0, "Dust type (%d) is not DUST_BRAKE in get_brake_terrain_parameters", type);
  CloudRow row = kNone;
  if (terrain == 8 || terrain == 13) row = {64, 64, 2, 8, 6, 6};
  else if (terrain == 3 || terrain == 14) row = {64, 64, 2, 8, 10, 12};
  Give(row, size, grey, fade, growth, count, range);
}

void Dust_GetTerrainParameters(int32_t type, int32_t terrain, int16_t* size, uint8_t* grey, int16_t* fade,
                               int16_t* growth, int32_t* count, int32_t* range) {
  switch (type) {
    case DUST_LAND: get_land_terrain_parameters(terrain, size, grey, fade, growth, count, range, type); break;
    case DUST_BAIL: get_bail_terrain_parameters(terrain, size, grey, fade, growth, count, range, type); break;
    case DUST_BRAKE: get_brake_terrain_parameters(terrain, size, grey, fade, growth, count, range, type); break;
    default:
      ZV_ASSERT(0, "Unrecognized dust type");
      // Writing the zero row keeps callers such as Start, which pass uninitialised locals, from
      // reading garbage.
      if (Outputs(size, grey, fade, growth, count, range)) Give(kNone, size, grey, fade, growth, count, range);
      break;
  }
}

Dust::~Dust() {
  for (CFlatBit*& c : mClouds) {
    delete c;
    c = nullptr;
  }
  mCount = 0;
}

// Overwrites the releases still due from an earlier start instead of adding to them. Clouds
// already in the air stay, but drift by the new type from now on.
void Dust::Start(int32_t terrain, int32_t type) {
  if (type < DUST_LAND || type > DUST_BRAKE) ZV_ASSERT(0, "Unsupported dust type");
  mType = type;
  int16_t size, fade, growth;
  uint8_t grey;
  int32_t count, range;
  Dust_GetTerrainParameters(type, terrain, &size, &grey, &fade, &growth, &count, &range);
  mCloudsLeft = count;
}

// Moves x and z only, by Utils_Rand(4 * range) - 2 * range each: range 16 subtracts 32 from
// Utils_Rand(64). A shift of 12 scales whole units to 20.12 positions; 0 leaves them unscaled.
void Dust::Jitter(CVector& v, int32_t range, int32_t shift) {
  v.x += (Utils_Rand(4 * range) - 2 * range) << shift;
  v.z += (Utils_Rand(4 * range) - 2 * range) << shift;
}

// Takes ownership of the cloud: it is stored, or deleted when no slot can be found.
void Dust::InsertCloud(CFlatBit* cloud) {
  if (cloud == nullptr) {
    ZV_ASSERT(0, "No dust cloud to insert");
    return;
  }
  if (mCount < DUST_MAX_CLOUDS) {
    if (mClouds[mCount] != nullptr) ZV_ASSERT(0, "Possible memory leak");
    delete mClouds[mCount];
    mClouds[mCount++] = cloud;
    return;
  }
  int32_t darkest = -1, least = 0;
  for (int32_t i = 0; i < DUST_MAX_CLOUDS; ++i) {
    if (mClouds[i] == nullptr) continue;
    const int32_t b = Brightness(mClouds[i]);
    // The strict comparison keeps the lowest slot on a tie: brightnesses 90, 30, 30 replace slot
    // 1. Black clouds therefore go first.
    if (darkest < 0 || b < least) darkest = i, least = b;
  }
  if (darkest < 0) {
    ZV_ASSERT(0, "No LRU slot");
    delete cloud;
    return;
  }
  delete mClouds[darkest];
  mClouds[darkest] = cloud;
}

void Dust::Update(CVesk* s) {
  if (s == nullptr) {
    ZV_ASSERT(0, "No Vesk");
    return;
  }
  for (int32_t i = 0; i < mCount; ++i) {
    CFlatBit* c = mClouds[i];
    if (c == nullptr) {
      ZV_ASSERT(0, "No dust bit");
      continue;
    }
    // The limit is tested before the step is added, so size 510 with step 8 ends at 518, and a
    // size of 512 or more is left alone.
    if (c->mSize < 512) c->mSize = static_cast<int16_t>(c->mSize + c->mShrinkStep);
    c->FadeColour(0);
    // Bail clouds keep up with the skater, while land and brake clouds move at half speed and fall
    // behind.
    if (mType == DUST_BAIL) {
      c->mPos.x += s->mVel.x;
      c->mPos.z += s->mVel.z;
    } else {
      c->mPos.x += s->mVel.x >> 1;
      c->mPos.z += s->mVel.z >> 1;
    }
    c->mPos.y -= Utils_Rand(3) * 4096;
  }
  bool released = false;
  if (mCloudsLeft > 0) {
    --mCloudsLeft;
    released = true;
    int16_t size, fade, growth;
    uint8_t grey;
    int32_t count, range;
    Dust_GetTerrainParameters(mType, s->mTerrain, &size, &grey, &fade, &growth, &count, &range);
    auto* cloud = new CFlatBit;
    cloud->mPos = s->mPos;
    if (mType == DUST_BAIL) {
      CVector offset{};
      Jitter(offset, 32, 0);
      // The region is checked before it indexes the table; an invalid one counts as having no
      // parts.
      const uint32_t parts = s->mRegion < MAXPSXS ? SpoolRegions[s->mRegion].partCount : 0;
      const HookPoint hook{static_cast<int16_t>(offset.x), 0, static_cast<int16_t>(offset.z),
                           static_cast<uint16_t>(Utils_Rand(static_cast<int32_t>(parts)))};
      // The offset is relative to a randomly picked part of the skater's model, so bail clouds
      // come from all over the body instead of from its position.
      int32_t at[3];
      M3dUtils_GetDynamicHookPosition(at, s, &hook);
      cloud->mPos = CVector{at[0], at[1], at[2]};
      size = static_cast<int16_t>(size * 2);
      growth = static_cast<int16_t>(growth * 2);
    } else {
      Jitter(cloud->mPos, range, 12);
    }
    cloud->SetTexture("smoke");
    cloud->SetSemiTrans();
    cloud->RandomFrame();
    cloud->SetAnimSpeed(85);
    cloud->SetSize(size);
    cloud->SetGrey(grey);
    cloud->SetFadeStep(fade);
    cloud->SetShrinkStep(growth);
    InsertCloud(cloud);
  }
  // A black cloud keeps its slot until every other one is black too. No clean-up happens on a call
  // that released a cloud.
  if (released || mCount == 0) return;
  for (int32_t i = 0; i < mCount; ++i)
    if (mClouds[i] != nullptr && mClouds[i]->GetRGB() != 0) return;
  for (int32_t i = 0; i < mCount; ++i) {
    delete mClouds[i];
    mClouds[i] = nullptr;
  }
  mCount = 0;
}
