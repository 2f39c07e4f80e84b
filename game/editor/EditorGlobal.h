// Park editor state shared with the renderer and the park files: the
// resident park map (cells, gaps, grid, theme) and its save image.
#pragma once
#include <cstdint>

#include "game/skater/roster.h"
#include "pc/debug.h"

// A check that costs nothing while it holds (the assert report records its
// source site on every call); the editor's loops run it per face and point.
#define EDITOR_CHECK(cond, ...)                 \
  do {                                          \
    if (!(cond)) ZV_ASSERT(0, __VA_ARGS__);     \
  } while (0)

constexpr int PARK_NAME_SIZE = 32;
extern char ParkName[PARK_NAME_SIZE];
// 1 while ParkName is the default name.
extern uint8_t ParkNameIsDefault;
// Cleared by Editor_SetParkName with its flag set.
extern uint8_t ParkNameState;
// With a name copies it (cut to the field); without one formats the
// "empty park" text. forgetFile drops the remembered park file.
void Editor_SetParkName(const char* name, int32_t forgetFile);

// Colour word for render flag 0x200 (0: default red).
extern uint32_t OverrideColour;
// Bit 0 turns the environment-map draw on.
extern uint32_t EnvMapMode;
// Depth offset and plane height of the environment-map draw.
extern float EnvMapValues[2];
extern int16_t DefaultLodDistance;

// The last value given to Editor_ToggleHighFaces (0 or 1); 0 for a newly
// built level.
extern uint8_t EditorHighFaces;
// Once a frame from the game view: high 0 while the viewing camera is less
// than 10 units down (y below 40960), else 1; region the park's spool
// region. In a custom park, when high changes, every one of the first
// generated items whose model is sunken (flag 0x200) has its first and
// third display bytes moved by +127 (high 0) or -127 (high 1).
void Editor_ToggleHighFaces(int32_t high, int32_t region);
void Editor_ResetHighFaces();

// ---- The park map -----------------------------------------------------

constexpr int32_t PARK_SLOTS = 5;
constexpr int32_t PARK_MAX_CELLS = 900;  // 30 x 30, the largest grid
constexpr int32_t PARK_GAPS = 10;
constexpr int32_t PARK_ROWS_MAX = 60;
constexpr uint16_t PARK_EMPTY_ID = 0xFFFF;
constexpr int32_t PARK_CELL_UNITS = 340;
constexpr int32_t PARK_LEVEL_UNITS = 170;
constexpr uint8_t GAP_KIND_FREE = 128;
constexpr uint8_t GAP_KIND_UNFINISHED = 129;
constexpr int32_t PARK_GAP_NAME_SIZE = 27;
constexpr int32_t PARK_IMAGE_MAX_BYTES = 7680;
constexpr uint32_t PARK_SAVE_VERSION = 20005;
constexpr uint32_t PARK_SAVE_VERSION_OLD = 20004;
constexpr int32_t PARK_LEVEL_INDEX = 13;

struct ParkCell {
  uint16_t mId[PARK_SLOTS];  // 0xFFFF empty
  uint8_t mRotation[PARK_SLOTS];
  uint8_t mSlotCount;        // 1..5; an empty cell has 1
};
static_assert(sizeof(ParkCell) == 16);

struct ParkGap {
  uint8_t mColumn[2];
  uint8_t mSlot[2];
  uint8_t mRow[2];
  uint8_t mSide[2];
  uint8_t mEdgeStart[2];
  uint8_t mEdgeEnd[2];
  uint8_t mKind;  // 128 free, 129 being created, else the gap's kind flags
  char mName[PARK_GAP_NAME_SIZE];
  uint32_t mPointValueIndex;
};
static_assert(sizeof(ParkGap) == 44);

struct ParkMapRecord {
  // 0 none, 1 allocated, 2 holds a park, 3 the cell memory holds a loaded
  // save image waiting to be parsed.
  uint32_t mState;
  uint32_t mLevelItemCount;
  int32_t mGeneratedItemCount;
  uint32_t mEditRegion;
  ParkCell** mGridTab;  // PARK_ROWS_MAX row pointers; the first is the cell map
  void* mGridTabBlock;  // the heap block the row table is aligned within
  ParkCell* mCells;     // PARK_MAX_CELLS cells
  ParkGap* mGaps;       // PARK_GAPS gaps
  int32_t mCellSize;
  int32_t mHeightStep;
  ParkCell** mMapRows;  // the generator's copies
  ParkGap* mMapGaps;
  int32_t mGeneratedRegion;  // -1 when none
};
extern ParkMapRecord ParkMap;

extern int32_t GenerateThemeNumber;  // 0..3, -1 forces a reload
extern int32_t GridSizeIndex;        // 0..4, -1 forces a reload
extern int32_t GridWidth;
extern int32_t GridHeight;

// Allocates (heap 1) the row table, cell map and gap table; state 1.
void Editor_AllocParkMap();
void Editor_FreeParkMap();
// Heap-1 allocation that must succeed (generated-level buffers).
void* Editor_Alloc(uint32_t size);
// As Editor_Alloc, for a caller that writes every one of its bytes.
void* Editor_AllocWhole(uint32_t size);
// Zero-filled heap-0 block that must succeed (the generator's objects).
void* Editor_NewZeroed(uint32_t size);
void Editor_FreeZeroed(void* p);

// Points the row table at the cells of the current grid; with clear
// empties every cell, frees every gap and resets the park's high scores.
// Returns -1.
int32_t LevelGen_ResetParkMap(int32_t clear);
// Bytes of the image buffer for a grid size index (0 outside 0..4).
int32_t LevelGen_ParkImageSize(int32_t sizeIndex);
// Builds an image of the current map into a new heap-1 buffer (the caller
// frees it); returns its size.
int32_t LevelGen_WriteParkSave(uint8_t** outBuffer);
// Parses an image of byteCount bytes into the map, gaps and high scores.
// An image that is short, of an unknown version, or with a size index,
// theme or slot count out of range is refused: nothing changes, the out
// values get the current size and theme, and 0 is returned.
int32_t LevelGen_ReadParkSave(uint8_t* image, uint32_t byteCount, int32_t* outSizeIndex, int32_t* outTheme);
// Re-expresses every used slot's id in another theme.
void LevelGen_RetranslateTheme(int32_t theme);
// Before the map goes for a normal level: a park that is not empty (or a
// loaded image not yet parsed) is kept, as its save image, with its name.
void Editor_KeepPark();
// On a newly allocated map (state 1): the kept park's image goes into the
// cell memory (state 3, parsed by the next level build) and its name comes
// back. 1 when there was a park to restore.
int32_t Editor_RestoreKeptPark();
// Map state 3: copies the image out of the cell memory and parses it; a
// refused image leaves an empty park. State 2 afterwards.
void Editor_TakeLoadedPark(int32_t* outSizeIndex, int32_t* outTheme);

// The custom park's gap list (16 rows, ids 2700..2715, and the closing row)
// that play uses; building the park for play fills rows 0..9 from its gaps.
constexpr int32_t PARK_GAP_LIST_ROWS = 16;
extern GapRow ParkGapList[PARK_GAP_LIST_ROWS + 1];
