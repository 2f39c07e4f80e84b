// Helpers for animated models: key-step interpolation into the shared tween
// buffer, hook points and part angles in the world, matrix to angles, vector
// normalisation, the closest approach of two segments, and the part-matrix
// walk over a part list.
#pragma once
#include <cstdint>

#include "pc/geocop.h"

class CItem;
class CSuper;

// A point in a part's space.
struct HookPoint {
  int16_t x, y, z;
  uint16_t part;
};
static_assert(sizeof(HookPoint) == 8);

constexpr int32_t TWEEN_BUFFER_PARTS = 30;
// Key-step interpolation writes here; valid until the next interpolation.
extern CompactTransform TweenBuffer[TWEEN_BUFFER_PARTS];

// Part-list entries (after the u16 spare and u16 count in front).
constexpr uint32_t PART_LIST_ENTRY_BYTES = 12;
constexpr int32_t PART_MATRIX_STACK = 6;

// Fills TweenBuffer for all parts when the current animation has a key step;
// true when it did.
bool M3dUtils_SetupTweenBuffer(CSuper* super);
// Interpolates `rows` rows (3 x s16) of the two keys around the current frame
// from entry `first` on. table: the region's animation table. False (after a
// report) when a key or the rows lie outside the chunk or the buffer.
bool M3dUtils_TweenParts(int32_t rows, int32_t n, const uint8_t* table, CSuper* super, int32_t first,
                         int32_t partsPerKey);

// The part's transform used by the hook and angle helpers; null when there is none.
const CompactTransform* M3dUtils_PartTransform(CSuper* super, int32_t part);

void M3dUtils_GetHookPos(int32_t* out, CSuper* super, int32_t index);
void M3dUtils_GetDynamicHookPosition(int32_t* out, CSuper* super, const HookPoint* hook);
void M3dUtils_GetPartAngles(CSuper* super, int32_t part, int16_t* out, const int16_t* reference);
void M3dUtils_PartPointToWorld(int32_t* point, CSuper* super, int32_t part);
void M3dUtils_MatrixToAngles(int16_t* out, const int16_t (*m)[3]);
void M3dUtils_NormaliseVector(int32_t* v);
int32_t M3dUtils_CollideRailLine(const int32_t* a0, const int32_t* a1, const int32_t* b0, const int32_t* b1,
                                 int32_t* p1, int32_t* t1, int32_t* p2, int32_t* t2);
// table: a u32 word, then the hook points.
void M3dUtils_SetRegionHooks(CItem* item, void* table);

// list: u16 spare, u16 count n, then n entries of 12 bytes (part, parent part,
// 6 spare bytes, parent entry index written here).
void M3dUtils_AllocTweenBuffer(CSuper* super, void* list);
void M3dUtils_FreeTweenBuffer(CSuper* super);
void M3dUtils_CalcPartMatrices(CSuper* super);
