// The level generator: a theme's source models, the per-cell tables, the
// filler blocks under stacked pieces, placing and removing pieces, start
// and horse points, gap pieces and pits.
#pragma once
#include <cstdint>

#include "game/editor/EditorGlobal.h"
#include "game/editor/GenObjs.h"

constexpr int32_t LEVELGEN_SOURCES = 250;
constexpr int32_t LEVELGEN_HORSE_POINTS = 6;
constexpr uint16_t PARK_GAP_ID = 0xFFFE;  // a slot the generator skips

struct StartRecord {
  uint8_t mPresent;
  int32_t mColumn, mRow, mSlot, mHeading;
};

struct LevelGenerator {
  SourceRecord mSources[LEVELGEN_SOURCES];
  char mThemeName[16];
  int32_t mMainRegion;
  char mLightName[16];
  int32_t mLightRegion;
  char mWallName[16];
  int32_t mWallRegion;
  int32_t mSourceCount;
  int32_t mWallItemCount;
  int32_t mWidth, mHeight;  // the grid the tables were made for
  ParkCell* mFloorTab;            // filler ids, one record a cell
  GenModel** mOutModelMap;        // five a cell
  GenModel** mFloorModelMap;
  GenModel* mModels;
  GenModel* mFillers;
  GapPiece* mGapPieces;
  KillRecord* mKills;
  RailString* mRails;
  StartRecord mStarts[2];
  StartRecord mHorse[LEVELGEN_HORSE_POINTS];
  int32_t mHorseCount;
  int32_t mTotalItems, mGeneratedCount, mKillCount, mGapPieceCount;
  GapPiece* mSelectedGap;
  int32_t mHighlight, mStep;
  int32_t mFogDistance, mFogRange;
  uint32_t mBackColour, mSecondColour;
  uint8_t mForPlay;
};

// 1 while a generated park's source models load for play.
extern uint8_t GeneratedParkLoading;
// Faces written by the last level build (the memory meter's count).
extern int32_t LevelGen_LastFaceCount;

LevelGenerator* LevelGen_NewGenerator(int32_t forPlay);
void LevelGen_DeleteGenerator(LevelGenerator* g);

// theme / size -1: the current ones. Loads the theme's source models when
// the theme or size changes; clears the park with clear.
void LevelGen_LoadTheme(LevelGenerator* g, int32_t theme, int32_t size, int32_t clear);
void LevelGen_LoadSourceModels(LevelGenerator* g, const char* name);
void LevelGen_UnloadSourceModels(LevelGenerator* g);
// Rails and trick objects of the theme's trigger file on the source models.
void LevelGen_ReadThemeTriggers(LevelGenerator* g, const char* name);
void LevelGen_AllocTables(LevelGenerator* g);
void LevelGen_FreeTables(LevelGenerator* g);

// The build steps, in this order.
void LevelGen_FillFloorTab(LevelGenerator* g);
void LevelGen_BuildMapModels(LevelGenerator* g);
void LevelGen_DropRemovedModels(LevelGenerator* g);
void LevelGen_BuildNeighbourLists(LevelGenerator* g);
void LevelGen_BuildFillerModels(LevelGenerator* g);
void LevelGen_BuildGapPieces(LevelGenerator* g);
void LevelGen_BuildKillRecords(LevelGenerator* g);
// Each model trimmed against its neighbours; the change marks cleared.
void LevelGen_TrimModels(LevelGenerator* g);
void CreateRails(LevelGenerator* g);

GenModel* LevelGen_ModelAt(LevelGenerator* g, int32_t column, int32_t row, int32_t level);
GenModel* LevelGen_FillerAt(LevelGenerator* g, int32_t column, int32_t row, int32_t level);
// Footprint (width, depth) of a source model turned by rotation.
void LevelGen_Footprint(const SourceRecord* r, int32_t rotation, int32_t* width, int32_t* depth);

GenModel* LevelGen_PlacePieceModel(LevelGenerator* g, int32_t column, int32_t row, int32_t slot, int32_t rotation,
                                   int32_t id);
// Removes the top piece of a cell (at or above *slot when given; the slot
// removed is stored there). 1 when a piece was removed.
int32_t LevelGen_RemovePieceModel(LevelGenerator* g, int32_t column, int32_t row, int32_t* slot, int32_t force);
int32_t LevelGen_SetGap(int32_t gap, int32_t column, int32_t slot, int32_t row);
void LevelGen_RemoveGapsAt(int32_t column, int32_t slot, int32_t row);
void LevelGen_UpdateGapPieces(LevelGenerator* g, int32_t gap, int32_t end);
void LevelGen_EmptyLists(LevelGenerator* g);

void LevelGen_SetGapHighlight(LevelGenerator* g, GenModel* model);
void LevelGen_FlashGaps(LevelGenerator* g, int32_t on);
void LevelGen_HideCoveredFillers(LevelGenerator* g, GenModel* model, int32_t show);
void LevelGen_ShowFacingWalls(LevelGenerator* g, GenModel* model, int32_t on);
int32_t LevelGen_RemainingBudget();

// ---- The level build ------------------------------------------------------

constexpr int32_t ZONE_CELLS = 20;
constexpr int32_t ZONE_CELL_ITEMS = 230;
constexpr uint32_t GENERATED_FILE_VERSION = 0x20004;

// Clears the "edit" region (with freeColour also its grey colour table) and
// forgets its index.
void LevelGen_ClearGeneratedRegion(int32_t freeColour);
// Makes a generator (stored in out) and builds the park as environment slot
// 0. 1 when built; 0 when no spool region was free.
int32_t Editor_GenerateLevel(LevelGenerator** out, int32_t forPlay);
// The generated model file, its items and zones installed in the "edit"
// region (its index stored in outRegion). 1 when built.
int32_t LevelGen_BuildLevel(LevelGenerator* g, int32_t* outRegion, int32_t rebuild);
// Zone cells touched by a box (whole units, x from the grid's left edge, z
// from its far edge) in a square of side extent; with cells the item is
// entered into each (counts in the first entry of each 231).
int32_t LevelGen_AddZoneItem(LevelGenerator* g, int32_t extent, int32_t x, int32_t z, int32_t width, int32_t depth,
                             int32_t item, uint32_t* cells);
// The zones packet (tag and size word first); its size in bytes.
int32_t LevelGen_BuildZones(LevelGenerator* g, uint8_t* packet, int32_t sizeOnly, int32_t emptyCells);
void LevelGen_SetDrawDistance(LevelGenerator* g, int32_t halve);
void LevelGen_TuneDrawDistance(LevelGenerator* g);
// The grey ramp attached to the "edit" region, null when none.
extern uint32_t* LevelGen_ColourTable;
// The park editor's module entries: 1 builds the park for play (the level,
// its trigger file and rails stay installed); any entry not yet built
// returns its own number.
void Editor_LoadModule();
void Editor_UnloadModule();
int32_t Editor_CallModule(int32_t entry, int32_t argument);
