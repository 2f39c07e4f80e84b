// The custom skater's model build: one variant per body group copied from
// the default body into the build region, and the seams stitched (a vertex
// of the second part becomes a ghost drawn at a vertex of the first).
#pragma once
#include <cstdint>

#include "game/creator/create.h"

class CSuper;

constexpr uint16_t MODEL_FLAG_HIDDEN = 0x20;
constexpr uint16_t VERTEX_STITCH = 0x1;
constexpr uint16_t VERTEX_GHOST = 0x2;
// Coincident vertices differ by less than this in each axis.
constexpr int32_t STITCH_DISTANCE = 10;

// Builds in its constructor; the methods are its steps.
class StrippedModel : public CClass {
 public:
  StrippedModel(SpoolRegion* source, SpoolRegion* build, const PartMapEntry* map);
  // log[i]: the number of model i's first stitch vertex; log[count] the total.
  void LogStitches(const SpoolRegion* region, int32_t* log);
  void CopyModelInfo(const SpoolRegion* source, SpoolRegion* build, const PartMapEntry* map);
  void ReorderStitches(const SpoolRegion* source, SpoolRegion* build, const int32_t* sourceLog,
                       const PartMapEntry* map);
  void Finish();
};

uint32_t Stitch_GetModelSize(const uint8_t* model);
int32_t Stitch_CountStitches(const uint8_t* model);
int32_t Stitch_SourceToBuild(int32_t source, const PartMapEntry* map);
int32_t Stitch_BuildToSource(int32_t slot, const PartMapEntry* map);
int32_t Stitch_IsMapped(int32_t source, const PartMapEntry* map);
void Stitch_BuildRegion(StrippedModel* stripped, const char* sourceName, int32_t sourceRegion, SpoolRegion* build,
                        const PartMapEntry* map);
void Stitch_CopyPositions(StrippedModel* stripped, CSuper* posed, int32_t sourceRegion, SpoolRegion* build,
                          int32_t slotA, int32_t slotB, const PartMapEntry* map);
// Vertices and normals are the 8-byte records of build models.
void Stitch_MakeGhosts(StrippedModel* stripped, SpoolRegion* build, uint8_t* stitchVertex, uint8_t* ghostVertex,
                       uint8_t* stitchNormal, uint8_t* ghostNormal);
