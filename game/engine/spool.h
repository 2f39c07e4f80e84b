// Spool regions: the 20 records that hold loaded model files. Every item
// names its model by region index and model index.
#pragma once
#include <cstdint>

class CItem;

constexpr int32_t MAXPSXS = 20;

// Region states.
enum : uint8_t {
  SPOOL_STATE_LOADING = 0,  // not usable yet
  SPOOL_STATE_PROCESSED = 1,  // usable, processed by the queue
  SPOOL_STATE_DIRECT = 2,   // usable, loaded at once by Spool_LoadModelPSX
};

struct SpoolRegion {
  char name[9];             // without extension; empty = free record
  uint8_t hasAnimations;
  uint8_t state;
  uint8_t permanent;        // kept by Spool_ClearAll
  uint32_t* modelChecksums; // one per model
  CItem* items;             // items built from the file's item records (count in front)
  void** modelTable;        // one pointer per model; the u32 in front is the count
  uint8_t* data;            // the file image, owned by the record
  uint8_t* animations;      // animation table: u32 count, then {u32 offset, u32 frames} each
  uint8_t* hierarchy;
  void* hookTable;
  uint8_t* colours;
  uint8_t* textureWibble;
  uint8_t* colourPulse;
  uint16_t partCount;
  uint8_t fixupFlag;
  uint8_t TexturesInRAM;
  uint8_t keepTextures;
  uint8_t heap;             // heap of the file image, 1 by default
  uint8_t deformState;
  uint8_t fattenState;
  uint32_t size;            // file size in bytes
};

extern SpoolRegion SpoolRegions[MAXPSXS];

// Head of the chain (through mNext) of all items of the loaded environments.
extern CItem* EnviroItemList;

// Index of the region holding that file name (case-insensitive), or -1.
int32_t Spool_FindRegion(const char* name);
