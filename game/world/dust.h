// Dust clouds: the emitter each player skater carries. A start picks the
// number of clouds from the dust type and the skater's terrain; the emitter
// then releases one cloud a frame and lets every cloud grow, fade, drift
// with the skater and rise, keeping at most 12.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"
#include "game/engine/vector.h"

class CFlatBit;
class CVesk;

enum : int32_t { DUST_LAND = 0, DUST_BAIL = 1, DUST_BRAKE = 2 };
constexpr int32_t DUST_MAX_CLOUDS = 12;

class Dust : public CClass {
 public:
  Dust() = default;
  Dust(const Dust&) = delete;
  Dust& operator=(const Dust&) = delete;
  ~Dust() override;

  // Once a frame from the skater's physics.
  void Update(CVesk* skater);
  void Start(int32_t terrain, int32_t type);
  static void Jitter(CVector& v, int32_t range, int32_t shift);
  void InsertCloud(CFlatBit* cloud);

  CFlatBit* mClouds[DUST_MAX_CLOUDS] = {};
  int32_t mCount = 0;
  int32_t mType = 0;
  int32_t mCloudsLeft = 0;
};

// The cloud parameters of a terrain for one dust type; all 0 for a terrain
// that raises none.
void get_land_terrain_parameters(int32_t terrain, int16_t* size, uint8_t* grey, int16_t* fade, int16_t* growth,
                                 int32_t* count, int32_t* range, int32_t type = DUST_LAND);
void get_bail_terrain_parameters(int32_t terrain, int16_t* size, uint8_t* grey, int16_t* fade, int16_t* growth,
                                 int32_t* count, int32_t* range, int32_t type = DUST_BAIL);
void get_brake_terrain_parameters(int32_t terrain, int16_t* size, uint8_t* grey, int16_t* fade, int16_t* growth,
                                  int32_t* count, int32_t* range, int32_t type = DUST_BRAKE);
// Picks the function by the dust type.
void Dust_GetTerrainParameters(int32_t type, int32_t terrain, int16_t* size, uint8_t* grey, int16_t* fade,
                               int16_t* growth, int32_t* count, int32_t* range);
