// The zone grid of the level's environment: the environment's items sorted
// into up to 20 x 20 cells over the level's box, so that a line query tests
// only the cells it crosses. Built from the zone chunk of an environment's
// model file (or of a generated park).
#pragma once
#include <cstdint>

constexpr int32_t ZONE_MAX_CELLS = 20;

struct ZoneGrid {
  uint8_t present;
  int32_t minX, minZ, maxX, maxZ;  // 20.12
  int32_t cellSize;                // (maxX - minX) / nx, for both axes
  int16_t nx, nz;
  // [x][z]: a zero-ended list of item addresses (game memory offsets).
  uint32_t* cells[ZONE_MAX_CELLS][ZONE_MAX_CELLS];
};
// One grid per environment slot: a level's areas alternate between the two
// slots, and each brings its own zone chunk. A grid lives as long as the
// slot's region holds the image its cell lists point into.
extern ZoneGrid M3dZoneGrids[2];
// The grid of slot 0.
extern ZoneGrid& M3dZoneGrid;

// Checks a zone chunk of `size` bytes against an item array of `itemCount`
// items without changing it: 1 when every cell record fits and names an item.
int32_t M3dZone_Check(const void* chunk, uint32_t size, uint32_t itemCount);
// Builds the grid of environment `slot` (0 or 1) from its chunk (in place:
// each item index of a cell becomes the item's address). A chunk that fails
// the check, or a slot that holds no environment, leaves the grid as it was.
// Returns 1 when built.
int32_t M3dZone_Build(int32_t slot, void* chunk, uint32_t size);
// As M3dZone_Build for a chunk whose cell lists the caller wrote itself for
// the slot's items (every count fits, every index names an item): only the
// header is checked before the grid is built.
int32_t M3dZone_BuildWritten(int32_t slot, void* chunk, uint32_t size);
// Drops the grid of slot 0 or 1. Other numbers are ignored.
void M3dZone_Clear(int32_t grid);
// Drops both grids.
void M3dZone_Reset();
// The cell list at [x][z] of a slot's grid, or null when out of range or no grid.
const uint32_t* M3dZone_Cell(int32_t x, int32_t z, int32_t slot = 0);
