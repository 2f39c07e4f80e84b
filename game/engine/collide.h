// World collision: does the straight line from A to B hit a face of the level,
// and where first. Lines walk the zone grid; every item is tested at most
// once per line (collision stamps), coarse box tests skip most items, and the
// exact face test runs on the coprocessor in the line's own frame. A second
// query sweeps a segment against the spheres of a list of objects.
// Game thread only; the walk uses module state and must not be re-entered.
#pragma once
#include <cstdint>

#include "game/engine/vector.h"
#include "pc/geocop.h"

class CItem;
class CBody;

constexpr int32_t COLLIDE_NO_HIT = 0x7FFFFFFF;

// Face collision flags (bits of face word 3).
enum : uint32_t {
  FACE_NO_COLLIDE = 1u << 16,  // with FACE_TRIGGER clear: never collides
  FACE_TRIGGER = 1u << 17,
  FACE_MODE_20 = 1u << 20,
  FACE_MODE_21 = 1u << 21,
  FACE_MODE_22 = 1u << 22,
};

// Transformed-vertex outcodes.
enum : uint16_t {
  OUT_Z_BELOW = 0x001,
  OUT_Y_BELOW = 0x002,
  OUT_X_BELOW = 0x004,
  OUT_Z_BEYOND = 0x008,
  OUT_Y_ABOVE = 0x200,
  OUT_X_ABOVE = 0x400,
};

// The transformed-vertex buffer holds this many entries.
constexpr int32_t COLIJ_MAX_VERTICES = 1400;
constexpr int32_t COLIJ_WORK_AREA_BYTES = 11200;

// A line query. The caller fills start and end, calls M3dColij_SetupLine,
// optionally sets reportTriggers, collides, and reads the hit fields.
struct CollisionLine {
  CVector start, end;      // 20.12
  CVector boxMin, boxMax;  // per-axis minimum and maximum of start and end
  int32_t nearest;         // whole units along the line; COLLIDE_NO_HIT when none
  int32_t length;          // whole units
  int16_t frame[3][3];     // 4.12: start-relative world to line frame (line along +z)
  CItem* hitItem;          // null when nothing was hit
  CVector hitPoint;        // 20.12, valid with hitItem
  CSVector hitNormal;      // 4.12, world space
  const uint8_t* hitFace;  // the face record in the model
  int32_t hitModel;        // the hit item's model index, -1 when none
  uint8_t reportTriggers;
  uint8_t upward;          // vertical and pointing towards +y
  uint16_t stamp;
  int32_t nearest2;        // set at set-up, not used here
};

// Mode flags: a caller sets them around its own collision calls.
extern int32_t ColFlag20Only;    // only faces with bit 20
extern int32_t ColFlag21Faces;   // faces with bit 21 are considered
extern int32_t ColFlag22Toggle;  // inverts whether bit-22 faces are skipped
extern int32_t ColLineOfSight;   // bit-22 faces are skipped

// Module state.
extern uint16_t ColijStampCounter;  // 1 at start; advances at every set-up
extern uint32_t ColijSkipMask;      // face flags that skip a face in this walk
extern uint32_t ColijRequiredMask;  // face flags a face must all have
extern CSVector ColijHitNormal;     // model-space normal of the nearest hit face
extern const uint8_t* ColijHitFace;
extern int32_t ColijTriggerIndex;   // model index of the last trigger face met, -1
extern int32_t ColijSegmentBest;    // last segment sweep: best distance
extern CBody* ColijSegmentObject;   // and the object
// The two work areas (the first holds the transformed vertices). The 3D
// set-up may point them at its own arrays of COLIJ_WORK_AREA_BYTES each.
extern uint8_t* ColijWorkArea0;
extern uint8_t* ColijWorkArea1;
// Runs a trigger face's checksum; the trigger code's entry by default.
extern void (*ColijTriggerHook)(uint32_t checksum);

void M3dColij_StaticInit();

// Line set-up and the walk.
void M3dColij_SetupLine(CollisionLine* line);
void M3dColij_ResetFlags();
int32_t M3dZone_Collide(CollisionLine* line, int32_t objectsToo);  // 0
void M3dZone_CollideLine(CollisionLine* line, int32_t objectsToo);
void M3dColij_CollideList(CItem* first, CollisionLine* line);
// cell: a zero-ended list of item addresses (game memory offsets).
void M3dColij_CollideCell(const uint32_t* cell, CollisionLine* line);
void M3dColij_CollideModel(CItem* item, CollisionLine* line);
// 1 when something was hit (and the hit normal set), else 0.
int32_t M3dColij_FinishLine(CollisionLine* line);
// Hit point from the nearest distance, by a second rule (not called).
void M3dColij_GetHitPoint(CollisionLine* line);

// The object of the list (through mNext) whose sphere the segment a-b meets
// first, other than `excluded` and killed ones; radius scale 4096 = the
// collision radius as it is. The hit point goes to hitOut.
CBody* M3dColij_CollideSegment(const CVector& a, const CVector& b, CVector* hitOut, CItem* first,
                               const CItem* excluded, int32_t radiusScale);

// Sorts the environment items into a 4 x 4 cull grid (not called).
struct CullCell {
  CItem* first;
  int32_t count;
  CVector centre;
  int32_t radius;
};
extern CullCell CullCells[4][4];
void HCull_SortEnvItems();

// Model record helpers the face test shares.
const uint8_t* M3dColij_ItemModel(const CItem* item);
