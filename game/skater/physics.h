// The skater's physics: the per-frame loop, the state machine, the ground,
// manual and steering steps, and the surface flags of the last collision hit.
#pragma once
#include <cstdint>

#include "game/skater/mech.h"

struct CollisionLine;

// Physics states (mPhysicsState).
enum : int32_t {
  PHYS_GROUND = 0,
  PHYS_AIR = 1,
  PHYS_VERT = 2,
  PHYS_LIP_AIR = 3,
  PHYS_RAIL = 4,
  PHYS_WALLRIDE = 5,
  PHYS_FOOTPLANT = 6,
  PHYS_STOPPED = 7,
  PHYS_LIP = 8,
};

// Face flag half-word bits.
enum : uint32_t {
  SURF_LIP = 0x20,
  SURF_VERT = 0x40,
  SURF_NO_WALLRIDE = 0x80,
  SURF_WALL = 0x100,
};

// Surface flags of the last collision hit.
extern int32_t SurfaceVert;
extern int32_t SurfaceNotWall;
extern int32_t SurfaceWallrideOk;
extern int32_t SurfaceVertWallride;
extern int32_t SurfaceTerrain;
extern const uint8_t* SurfaceFace;
// The face's flag half-word (the upper half of its fourth word), 0 for none.
uint32_t Physics_FaceFlags(const uint8_t* face);
void Physics_ReadSurfaceFlags(const CollisionLine* line);

extern CVector WorldUp;

void Physics_ProjectOnPlane(CVector& v, const CSVector& n);
void Physics_ProjectKeepSpeed(const CVector& v, const CSVector& n, CVector& out);
int32_t Physics_PingPong(int32_t low, int32_t high, int32_t rate);

// Speed limits of the Speed stat s.
inline int32_t Physics_PushCap(int32_t s) { return (s + 170) * 0x2D000 / 280; }
inline int32_t Physics_PushButtonCap(int32_t s) { return (s + 220) * 0x2D000 / 280; }
inline int32_t Physics_TopSpeed(int32_t s) { return (s + 390) * 0x2D000 / 280; }
// The brake stop speed on ground of normal n.
int32_t Physics_StopSpeed(const CSVector& n);
// Autokick of the skater's player (in HORSE the player whose turn it is).
int32_t Physics_Autokick(const CVesk* skater);

// The gap list's cancel mask of a row (its first 16-bit word).
uint16_t Physics_GapCancelMask(int32_t row);

// Sounds and effects of the skater's surface.
void Physics_PlayTerrainSound1(CVesk* skater, int32_t terrain);
void Physics_PlayTerrainSound2(CVesk* skater, int32_t terrain);
void Mech_PlaySoundSet(CVesk* skater, int32_t set);
constexpr int32_t SOUNDSET_BUMP = 0;
