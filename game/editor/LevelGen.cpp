/*
 * Turns the park map, a grid of cells holding piece ids by level, into one generated region with
 * its models, items, textures, colours and zone packet, and keeps the lists the editor works on. A
 * generator loads a theme into source records, and LevelGen_BuildLevel then fills the floor table,
 * makes models, fillers, gap pieces and kill records, numbers them, sizes them and writes them
 * into a single file. That order matters, as the zones and the write loops rely on the numbers and
 * sizes settled earlier. The editing functions change the map and the model list at once, but the
 * region follows at the next build. State is shared through ParkMap, the grid size globals and the
 * generator's own tables.
 */
#include "game/editor/LevelGen.h"

#include <cstdio>
#include <algorithm>
#include <memory>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/editor/EditorPieces2.h"
#include "game/editor/LevelEditor.h"
#include "game/editor/TrigGen.h"
#include "game/engine/db.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/m3dinit.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/zone.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/world/main.h"
#include "game/world/rail.h"
#include "game/world/trig.h"
#include "pc/debug.h"
#include "pc/platform/gamemem.h"

// Goes to 1 while a generator made for play loads its source models, and back to 0 at the end of
// LevelGen_LoadSourceModels whichever kind of generator it is.
uint8_t GeneratedParkLoading = 0;
// Sum of the face counts read from the models written by the latest build, with walls, kill models
// and gap pieces included. A build sets it to 0 first, and LevelGen_RemainingBudget works from it.
int32_t LevelGen_LastFaceCount = 0;

namespace {
constexpr int32_t LEVELS = PARK_SLOTS;

// Tests against the generator's own copy of the grid size, taken when its tables were allocated,
// so an index that passes fits those tables even if the globals have changed since.
bool InGrid(const LevelGenerator* g, int32_t column, int32_t row) {
  return column >= 0 && row >= 0 && column < g->mWidth && row < g->mHeight;
}

ParkCell* FloorCell(LevelGenerator* g, int32_t column, int32_t row) {
  return InGrid(g, column, row) && g->mFloorTab ? &g->mFloorTab[row * g->mWidth + column] : nullptr;
}

// The levels of one cell lie side by side, so a cell's whole stack is one run. With a width of 16,
// column 3, row 2, level 1 is entry (2 * 16 + 3) * LEVELS + 1. Null comes back for a missing map
// or a place outside it, which lets callers probe past the edges.
GenModel** MapPlace(GenModel** map, const LevelGenerator* g, int32_t column, int32_t row, int32_t level) {
  if (map == nullptr || !InGrid(g, column, row) || level < 0 || level >= LEVELS) return nullptr;
  return &map[(row * g->mWidth + column) * LEVELS + level];
}

// Unlike FloorCell this reads the park map itself, which is a table of row pointers bounded by the
// grid globals. A row pointer may be null, so a null result has to be handled even for a place
// inside the grid.
ParkCell* MapCell(int32_t column, int32_t row) {
  if (ParkMap.mGridTab == nullptr || row < 0 || row >= GridHeight || column < 0 || column >= GridWidth) return nullptr;
  ParkCell* r = ParkMap.mGridTab[row];
  return r ? &r[column] : nullptr;
}

// Three sets of filler pieces, one id for each level: set 0 covers a single cell, set 1 a pair of
// cells and set 2 a block of two by two. LevelGen_FillFloorTab swaps the first for the others
// where it can.
uint16_t FillerId(int32_t level) { return uint16_t(EditorIds.mFixed[0][level]); }
uint16_t MergedFillerId(int32_t level) { return uint16_t(EditorIds.mFixed[2][level]); }
uint16_t PairFillerId(int32_t level) { return uint16_t(EditorIds.mFixed[1][level]); }

// Map ids index the source records directly. An id beyond the loaded sources gives null, and
// callers then skip the piece, so a theme that failed to load yields no models instead of reads
// past the array.
SourceRecord* SourceOf(LevelGenerator* g, int32_t id) {
  if (id < 0 || id >= g->mSourceCount || id >= LEVELGEN_SOURCES) return nullptr;
  return &g->mSources[id];
}

// Sets a model's grid place and its world position. The middle of the grid is the world origin, z
// falls as the row grows, and each level lifts the model by making y more negative. On a grid 16
// wide, column 10 starts at 2 * PARK_CELL_UNITS before the edge offset is added. The source must
// be set, and RecordStart and EnterModel must come after this since they read the fields filled
// here.
void PlaceModel(GenModel* m, int32_t column, int32_t row, int32_t slot, int32_t rotation) {
  const SourceRecord* r = m->mSource;
  m->mColumn = column;
  m->mRow = row;
  m->mSlot = slot;
  m->mRotation = rotation & 3;
  LevelGen_Footprint(r, rotation, &m->mWidth, &m->mDepth);
  m->mHeight = r->mHeight;
  // Which of the source's four edge values counts after each quarter turn: the x table gives the
  // one added to x, the z table the one subtracted from z. Rotation 1, for instance, uses mEdge[2]
  // for x and mEdge[1] for z.
  static const int32_t xEdge[4] = {0, 2, 1, 3};
  static const int32_t zEdge[4] = {2, 1, 3, 0};
  m->mX = int16_t((column - GridWidth / 2) * PARK_CELL_UNITS + r->mEdge[xEdge[rotation & 3]]);
  m->mY = int16_t(-slot * PARK_LEVEL_UNITS);
  m->mZ = int16_t((GridHeight / 2 - row) * PARK_CELL_UNITS - r->mEdge[zEdge[rotation & 3]]);
}

// Enters a model at its footprint cells and levels of a map.
void EnterModel(LevelGenerator* g, GenModel** map, GenModel* m, const char* overlap) {
  const int32_t w = g->mWidth;
  // Models wholly inside the map take a direct path without a bounds test at each place. The loop
  // further down enters the same places for the rest, but checks each one and leaves out those
  // beyond the map.
  if (map && m->mRow >= 0 && m->mColumn >= 0 && m->mSlot >= 0 && m->mRow + m->mDepth <= g->mHeight &&
      m->mColumn + m->mWidth <= w && m->mSlot + m->mHeight <= LEVELS) {
    // All inside the map: its places by index, in the same order.
    for (int32_t r = m->mRow; r < m->mRow + m->mDepth; r++)
      for (int32_t c = m->mColumn; c < m->mColumn + m->mWidth; c++) {
        GenModel** at = &map[(r * w + c) * LEVELS];
        for (int32_t l = m->mSlot; l < m->mSlot + m->mHeight; l++) {
          EDITOR_CHECK(at[l] == nullptr, overlap, int(c), int(r), int(l));
          at[l] = m;
        }
      }
    return;
  }
  for (int32_t r = m->mRow; r < m->mRow + m->mDepth; r++)
    for (int32_t c = m->mColumn; c < m->mColumn + m->mWidth; c++)
      for (int32_t l = m->mSlot; l < m->mSlot + m->mHeight; l++) {
        GenModel** at = MapPlace(map, g, c, r, l);
        EDITOR_CHECK(at != nullptr, "out of bounds!");
        if (at == nullptr) continue;
        EDITOR_CHECK(*at == nullptr, overlap, int(c), int(r), int(l));
        *at = m;
      }
}

// Walks the whole stack of levels under the footprint, not just the model's own height, and clears
// a place only while it still points to this model. Another model entered over it keeps its
// places.
void ClearModel(LevelGenerator* g, GenModel** map, GenModel* m) {
  for (int32_t r = m->mRow; r < m->mRow + m->mDepth; r++)
    for (int32_t c = m->mColumn; c < m->mColumn + m->mWidth; c++)
      for (int32_t l = 0; l < LEVELS; l++) {
        GenModel** at = MapPlace(map, g, c, r, l);
        if (at && *at == m) *at = nullptr;
      }
}

// Walks the list to its end on each call, which is fine for one edited piece. The build loops hold
// a tail pointer instead, so that long lists don't cost a walk for each model.
void Append(GenModel** list, GenModel* m) {
  m->mNext = nullptr;
  while (*list) list = &(*list)->mNext;
  *list = m;
}

// Notes where start pieces and horse points stand. The direction kept is the piece's rotation less
// one quarter turn, so rotation 0 is stored as 3 and rotation 2 as 1. A start overwrites the
// record of its index, while a horse point takes the first free record and asserts when none is
// left.
void RecordStart(LevelGenerator* g, GenModel* m, int32_t id) {
  for (int32_t p = 0; p < 2; p++)
    if (id == EditorIds.mStart[p]) g->mStarts[p] = StartRecord{1, m->mColumn, m->mRow, m->mSlot, (m->mRotation - 1) & 3};
  if (id == EditorIds.mHorsePoint) {
    for (StartRecord& h : g->mHorse)
      if (!h.mPresent) {
        h = StartRecord{1, m->mColumn, m->mRow, m->mSlot, (m->mRotation - 1) & 3};
        g->mHorseCount++;
        return;
      }
    ZV_ASSERT(0, "out of horse restart points");
  }
}

// Takes the list head by reference so that it ends up null. The next pointer is read before the
// model goes.
void DeleteModels(GenModel*& list) {
  while (list) {
    GenModel* next = list->mNext;
    GenObjs_DeleteModel(list);
    list = next;
  }
}

// First level above the model, taken from the source's real height and not from mHeight, which
// tells the map places it fills. A model without a source counts as one level high.
int32_t ModelTop(const GenModel* m) { return m->mSlot + (m->mSource ? m->mSource->mRealHeight : 1); }

// Leaves out models that end at or below the bottom of m: one at slot 0 with real height 2 has its
// top at 2 and is no neighbour of a model at slot 2. A wide neighbour is met once for each cell it
// touches, hence the search for it among those already listed.
void AddNeighbourOnce(GenModel* m, GenModel* q) {
  if (q == nullptr || q == m || ModelTop(q) <= m->mSlot) return;
  for (int32_t i = 0; i < m->mNeighbourCount; i++)
    if (m->mNeighbours[i] == q) return;
  if (m->mNeighbourCount >= GEN_MAX_NEIGHBOURS) {
    ZV_ASSERT(0, "overflowed neighbor count");
    return;
  }
  m->mNeighbours[m->mNeighbourCount++] = q;
}

// The checksum follows the node's link list: a 2-byte count, 2 bytes for each link, then padding
// to a multiple of 4. With the list at 100 and two links the data ends at 106 and the checksum
// sits at 108. It is put together from bytes, lowest first. The result is 0 when there is no list
// or the value would run past the node's end.
uint32_t TrickobChecksum(int32_t node) {
  const uint32_t links = Trig_GetLinksPointer(uint32_t(node));
  if (links == 0) return 0;
  const uint32_t at = (links + 2 + 2u * Trig_LinkCount(links) + 3) & ~3u;
  if (at + 4 > Trig_NodeEnd(uint32_t(node))) return 0;
  const uint8_t* w = Trig_Bytes(at, 4);
  return w ? uint32_t(w[0]) | uint32_t(w[1]) << 8 | uint32_t(w[2]) << 16 | uint32_t(w[3]) << 24 : 0;
}
}  // namespace

// ---- The generator ------------------------------------------------------

LevelGenerator* LevelGen_NewGenerator(int32_t forPlay) {
  LevelGenerator* g = static_cast<LevelGenerator*>(Editor_NewZeroed(sizeof(LevelGenerator)));
  g->mForPlay = uint8_t(forPlay != 0);
  // The memory comes zeroed, but 0 is a valid region index, so the three theme regions need -1 to
  // read as not loaded.
  g->mMainRegion = g->mLightRegion = g->mWallRegion = -1;
  // A region still held (the editor's level) is given back before its index
  // is forgotten; forgotten alone it would stay taken for good.
  LevelGen_ClearGeneratedRegion(1);
  LevelGen_AllocTables(g);
  GenObjs_ResetFaceBlocks(1);
  GenObjs_AllocThemeBuffers();
  FaceRemoval_AllocBuffer();
  g->mStep = 16;
  return g;
}

// Gives back what the generator owns, but leaves ParkMap.mGeneratedRegion alone. That is what lets
// Editor_ModuleGenerate drop its generator straight after a build and keep the level.
void LevelGen_DeleteGenerator(LevelGenerator* g) {
  if (g == nullptr) return;
  LevelGen_UnloadSourceModels(g);
  LevelGen_EmptyLists(g);
  GenObjs_FreeFaceBlocks();
  GenObjs_FreeThemeBuffers();
  FaceRemoval_FreeBuffer();
  LevelGen_FreeTables(g);
  RailList_FreeStrings(g->mRails);
  g->mRails = nullptr;
  Editor_FreeZeroed(g);
}

void LevelGen_AllocTables(LevelGenerator* g) {
  EDITOR_CHECK(g->mFloorTab == nullptr, "FloorTab already allocated");
  EDITOR_CHECK(g->mOutModelMap == nullptr, "OutModelMap already allocated");
  EDITOR_CHECK(g->mFloorModelMap == nullptr, "FloorModelMap already allocated");
  // Stops without touching anything if a table is still held, so a change of size has to go
  // through LevelGen_FreeTables first. The size copied below is the one that all later indexing
  // into these tables uses.
  if (g->mFloorTab || g->mOutModelMap || g->mFloorModelMap) return;
  g->mWidth = GridWidth;
  g->mHeight = GridHeight;
  const uint32_t cells = uint32_t(GridWidth * GridHeight);
  g->mFloorTab = static_cast<ParkCell*>(Editor_NewZeroed(sizeof(ParkCell) * cells));
  g->mOutModelMap = static_cast<GenModel**>(Editor_NewZeroed(sizeof(GenModel*) * cells * LEVELS));
  g->mFloorModelMap = static_cast<GenModel**>(Editor_NewZeroed(sizeof(GenModel*) * cells * LEVELS));
}

void LevelGen_FreeTables(LevelGenerator* g) {
  EDITOR_CHECK(g->mFloorTab != nullptr, "FloorTab not allocated");
  EDITOR_CHECK(g->mOutModelMap != nullptr, "OutModelMap not allocated");
  EDITOR_CHECK(g->mFloorModelMap != nullptr, "FloorModelMap not allocated");
  Editor_FreeZeroed(g->mFloorTab);
  Editor_FreeZeroed(g->mOutModelMap);
  Editor_FreeZeroed(g->mFloorModelMap);
  // Cleared pointers are what LevelGen_AllocTables checks for, and they make the lookups return
  // null in the meantime.
  g->mFloorTab = nullptr;
  g->mOutModelMap = nullptr;
  g->mFloorModelMap = nullptr;
}

// Brings the generator back to no models, starts, gaps or kills, while its source records and the
// park map stay. The two maps are wiped along with the lists because they hold bare pointers to
// the models just deleted.
void LevelGen_EmptyLists(LevelGenerator* g) {
  DeleteModels(g->mModels);
  DeleteModels(g->mFillers);
  if (g->mOutModelMap) std::memset(g->mOutModelMap, 0, sizeof(GenModel*) * size_t(g->mWidth * g->mHeight * LEVELS));
  if (g->mFloorModelMap)
    std::memset(g->mFloorModelMap, 0, sizeof(GenModel*) * size_t(g->mWidth * g->mHeight * LEVELS));
  for (StartRecord& s : g->mStarts) s = StartRecord{};
  for (StartRecord& h : g->mHorse) h = StartRecord{};
  g->mHorseCount = 0;
  while (g->mGapPieces) {
    GapPiece* next = g->mGapPieces->mNext;
    Editor_FreeZeroed(g->mGapPieces);
    g->mGapPieces = next;
  }
  g->mSelectedGap = nullptr;
  while (g->mKills) {
    KillRecord* next = g->mKills->mNext;
    Editor_FreeZeroed(g->mKills);
    g->mKills = next;
  }
}

// ---- Themes -------------------------------------------------------------

void LevelGen_UnloadSourceModels(LevelGenerator* g) {
  for (int32_t* region : {&g->mMainRegion, &g->mLightRegion, &g->mWallRegion}) {
    if (*region >= 0) ClearRegion(*region, 0, 0);
    *region = -1;
  }
  // A record owns its rail strings, so they are freed before the record is overwritten with an
  // empty one.
  for (SourceRecord& r : g->mSources) {
    RailList_FreeStrings(r.mRails);
    r = SourceRecord{};
  }
  g->mSourceCount = 0;
  g->mWallItemCount = 0;
}

// Loads a theme from files named after it. For SkEd2 with GridSizeIndex 1 these are SkEd2_L for
// light, SkEd2_W2 for the walls of that grid size, SkEd2 for the pieces and SkEd2_T for the
// triggers. GridSizeIndex must hold the new size by now, as the wall name is built from it, and
// each spool request is finished before the next is made.
void LevelGen_LoadSourceModels(LevelGenerator* g, const char* name) {
  if (g->mForPlay) GeneratedParkLoading = 1;
  LevelGen_UnloadSourceModels(g);
  GenObjs_ResetFaceBlocks(1);
  EDITOR_CHECK(g->mMainRegion < 0, "source PSX already loaded");
  snprintf(g->mThemeName, sizeof g->mThemeName, "%s", name);
  snprintf(g->mLightName, sizeof g->mLightName, "%s_L", name);
  snprintf(g->mWallName, sizeof g->mWallName, "%s_W%d", name, int(GridSizeIndex + 1));
  g->mLightRegion = Spool_PSX(g->mLightName, SPOOL_MODE_MODEL, 0, 1);
  Spool_Sync();
  g->mWallRegion = Spool_PSX(g->mWallName, SPOOL_MODE_MODEL, 0, 1);
  Spool_Sync();
  g->mMainRegion = Spool_PSX(g->mThemeName, SPOOL_MODE_MODEL, 0, 1);
  Spool_Sync();
  if (g->mWallRegion >= 0) g->mWallItemCount = int32_t(SpoolRegions[g->mWallRegion].itemCount);
  if (g->mMainRegion >= 0) {
    const SpoolRegion& r = SpoolRegions[g->mMainRegion];
    const uint32_t items = r.itemCount;
    const uint32_t models = Spool_ModelCount(g->mMainRegion);
    EDITOR_CHECK(items < 251, "too many items");
    EDITOR_CHECK(models < 251, "too many source models");
    // With 251 or more items or models no source is read. mSourceCount then stays at the 0 set by
    // the unload, and SourceOf answers null for any id.
    if (items < 251 && models < 251) {
      const uint32_t n = models < uint32_t(LEVELGEN_SOURCES) ? models : uint32_t(LEVELGEN_SOURCES);
      g->mSourceCount = int32_t(n);
      for (uint32_t i = 0; i < n; i++) {
        SourceRecord& rec = g->mSources[i];
        // The first item that shows model i gives the place where the piece stands in the theme
        // file, brought from 12-bit fixed point to whole units. LevelGen_ReadThemeTriggers
        // subtracts it to make rail points relative to the piece. Without such an item it stays
        // zero.
        for (uint32_t k = 0; r.items && k < items; k++)
          if (r.items[k].mModelIndex == i) {
            rec.mPos[0] = r.items[k].mPos.x >> 12;
            rec.mPos[1] = r.items[k].mPos.y >> 12;
            rec.mPos[2] = r.items[k].mPos.z >> 12;
            break;
          }
        GenObjs_BuildModelFaces(&rec, Spool_ModelAt(g->mMainRegion, i), int32_t(i));
      }
    }
  }
  char trig[24];
  snprintf(trig, sizeof trig, "%s_T", name);
  LevelGen_ReadThemeTriggers(g, trig);
  GeneratedParkLoading = 0;
}

// Gives each source piece its rails. An active rail node that links to a trickob node starts a
// rail; the trickob's checksum picks the source model, and the chain of next nodes from there
// becomes one rail string. It needs the main region and the source records in place, since both
// serve the match.
void LevelGen_ReadThemeTriggers(LevelGenerator* g, const char* name) {
  if (!Trig_Load(name)) return;
  const int32_t nodes = NumNodes;
  const uint32_t* checksums = g->mMainRegion >= 0 ? SpoolRegions[g->mMainRegion].modelChecksums : nullptr;
  for (int32_t i = 0; i < nodes; i++) {
    if (!Rail_IsNodeActive(i)) continue;
    int32_t trickob = -1;
    // If several linked nodes are trickobs, the last one is used.
    for (int32_t k = 0; k < Rail_GetLinkCount(i); k++) {
      const int32_t to = Rail_GetLink(i, k);
      if (Trig_NodeType(uint32_t(to)) == NODE_TRICKOB) trickob = to;
    }
    if (trickob < 0) continue;
    const uint32_t sum = TrickobChecksum(trickob);
    SourceRecord* src = nullptr;
    for (int32_t m = 0; checksums && m < g->mSourceCount; m++)
      if (checksums[m] == sum) {
        src = &g->mSources[m];
        break;
      }
    if (src == nullptr) {
      ZV_ASSERT(0, "no model found matching trickob");
      continue;
    }
    // A temporary list is wrapped around the source's existing strings, since a piece can have
    // more than one rail. The head is stored back afterwards because adding may have changed it.
    RailStringList list{src->mRails, 0};
    RailString* s = RailList_NewString(&list);
    src->mRails = list.mFirst;
    EDITOR_CHECK(s != nullptr, "string is NULL");
    int32_t cur = i;
    // A chain that comes back to one of its own nodes (not the start)
    // would be walked for ever: one step per node at most.
    for (int32_t steps = 0; steps < nodes; steps++) {
      CVector pos{};
      Trig_GetPosition(pos, uint32_t(cur));
      // The walk ends at next node 0 or on coming back to the start. For a chain 5, 6, 7 and back
      // to 5, three points are added and the one for node 7 carries the loop mark.
      const int32_t next = Rail_GetNextNode(cur);
      RailPoint* p = RailPoint_New((pos.x >> 12) - src->mPos[0], (pos.y >> 12) - src->mPos[1],
                                   (pos.z >> 12) - src->mPos[2], Rail_GetNodeFlags(cur), 0);
      // Node 0 as the next node means none, even for a rail that starts there.
      RailString_AddPoint(s, p, next != 0 && next == i ? 1 : 0);
      if (next == 0 || next == i) break;
      cur = next;
      if (steps + 1 == nodes) ZV_ASSERT(0, "rail from node %d does not end", int(i));
    }
    // Points are counted only for a string with at least two of them.
    if (s->mFirst && s->mFirst->mNext) Countpoints(s);
    RailString_OrientLoop(s);
  }
  Trig_Free();
}

// Switches theme and grid size. A negative argument means the current value; what is still out of
// range becomes theme 0 or size 1. The generated level and the models go in either case, as the
// park map is reset.
void LevelGen_LoadTheme(LevelGenerator* g, int32_t theme, int32_t size, int32_t clear) {
  if (theme < 0) theme = GenerateThemeNumber;
  if (size < 0) size = GridSizeIndex;
  if (theme < 0 || theme >= PARK_THEMES) theme = 0;
  if (size < 0 || size >= PARK_GRID_SIZES) size = 1;
  LevelGen_ClearGeneratedRegion(1);
  if (g) LevelGen_EmptyLists(g);
  GenObjs_FreeThemeBuffers();
  // With theme and size unchanged the source models and tables are still right, so only the theme
  // buffers, the map and the fog are renewed. Editor_GenerateLevel sets both globals to -1
  // beforehand so that this shortcut can't be taken.
  if (theme == GenerateThemeNumber && size == GridSizeIndex) {
    GenObjs_AllocThemeBuffers();
    LevelGen_ResetParkMap(clear);
    LevelGen_SetDrawDistance(g, 0);
    return;
  }
  // The old tables go before the grid globals change, and LevelGen_AllocTables below picks up the
  // new size. The lists were emptied earlier, while the maps still had the size they were cleared
  // by.
  if (g) LevelGen_FreeTables(g);
  GridSizeIndex = size;
  GridWidth = int32_t(ParkGridSizes[size][0]);
  GridHeight = int32_t(ParkGridSizes[size][1]);
  Debug_Printf("\nLoading up models, please wait...\n");
  GenerateThemeNumber = theme;
  // Names the folder of the theme's replacement textures.
  snprintf(D3DLevelName, sizeof D3DLevelName, "Ed%i", int(theme + 1));
  Debug_Printf("\t\tD3DLevelName: %s\r\n", D3DLevelName);
  char name[16];
  snprintf(name, sizeof name, "SkEd%d", int(theme + 1));
  if (g) LevelGen_LoadSourceModels(g, name);
  GenObjs_AllocThemeBuffers();
  if (g) LevelGen_AllocTables(g);
  LevelGen_ResetParkMap(clear);
  LevelGen_RetranslateTheme(theme);
  LevelGen_SetDrawDistance(g, 0);
}

// ---- Tables and build steps ----------------------------------------------

void LevelGen_Footprint(const SourceRecord* r, int32_t rotation, int32_t* width, int32_t* depth) {
  // An odd rotation swaps the sides: a piece 3 wide and 1 deep covers 1 by 3 at rotation 1 or 3.
  // Both sides are then raised to at least one cell.
  const bool turned = rotation & 1;
  *width = turned ? r->mDepth : r->mWidth;
  *depth = turned ? r->mWidth : r->mDepth;
  if (*width < 1) *width = 1;
  if (*depth < 1) *depth = 1;
}

GenModel* LevelGen_ModelAt(LevelGenerator* g, int32_t column, int32_t row, int32_t level) {
  GenModel** at = MapPlace(g->mOutModelMap, g, column, row, level);
  return at ? *at : nullptr;
}

GenModel* LevelGen_FillerAt(LevelGenerator* g, int32_t column, int32_t row, int32_t level) {
  GenModel** at = MapPlace(g->mFloorModelMap, g, column, row, level);
  return at ? *at : nullptr;
}

// Works out which filler goes in each cell and level, ahead of LevelGen_BuildFillerModels. Each
// cell first gets single fillers up to its map cell's level count, then pieces knock out those
// they replace, and last the lone fillers left over are joined into larger ones to save models.
void LevelGen_FillFloorTab(LevelGenerator* g) {
  if (g->mFloorTab == nullptr) return;
  // The map's cells, looked up once for the passes below.
  static std::vector<const ParkCell*> cells;
  cells.assign(size_t(g->mWidth > 0 && g->mHeight > 0 ? g->mWidth * g->mHeight : 0), nullptr);
  // As MapCell, row by row.
  for (int32_t row = 0; ParkMap.mGridTab && row < g->mHeight && row < GridHeight; row++)
    if (const ParkCell* r = ParkMap.mGridTab[row])
      for (int32_t col = 0; col < g->mWidth && col < GridWidth; col++) cells[size_t(row * g->mWidth + col)] = &r[col];
  const int32_t count = g->mWidth > 0 && g->mHeight > 0 ? g->mWidth * g->mHeight : 0;
  // A floor cell starts with fillers at the map cell's levels: one pattern
  // for each number of levels.
  ParkCell start[LEVELS + 1];
  // Entry k has fillers on levels 0 to k - 1 and nothing above, so start[2] fills levels 0 and 1.
  // Entry 0 is all empty and serves cells that the map doesn't have.
  for (int32_t k = 0; k <= LEVELS; k++) {
    for (int32_t l = 0; l < LEVELS; l++) {
      start[k].mId[l] = l < k ? FillerId(l) : PARK_EMPTY_ID;
      start[k].mRotation[l] = 0;
    }
    start[k].mSlotCount = 1;
  }
  // The cells with a piece at each level, in the order the pass below takes
  // them (level by level, row by row).
  static std::vector<int32_t> placed[LEVELS];
  for (std::vector<int32_t>& v : placed) v.clear();
  int32_t most = 0;  // fillers lie only below the most levels a map cell has
  for (int32_t i = 0; i < count; i++) {
    ParkCell* f = &g->mFloorTab[i];
    const ParkCell* c = cells[size_t(i)];
    const int32_t slots = c ? c->mSlotCount : 0;
    *f = start[slots < LEVELS ? slots : LEVELS];
    most = std::max(most, std::min(slots, LEVELS));
    f->mSlotCount = c ? c->mSlotCount : 1;
    for (int32_t l = 0; l < slots && l < LEVELS; l++)
      if (c->mId[l] != PARK_EMPTY_ID && c->mId[l] != PARK_GAP_ID) placed[l].push_back(i);
  }
  for (int32_t l = 0; l < LEVELS; l++)
    for (const int32_t i : placed[l]) {
      const int32_t row = i / g->mWidth, col = i % g->mWidth;
      const ParkCell* c = cells[size_t(i)];
      const SourceRecord* r = SourceOf(g, c->mId[l]);
      if (r == nullptr) continue;
      int32_t w, d;
      LevelGen_Footprint(r, c->mRotation[l], &w, &d);
      for (int32_t rr = row; rr < row + d; rr++) {
        EDITOR_CHECK(rr < g->mHeight, "incorrect z index into FloorTab");
        for (int32_t cc = col; cc < col + w; cc++) {
          ParkCell* f = FloorCell(g, cc, rr);
          // The part of a footprint that hangs over the grid edge has no floor cell and is passed
          // over.
          if (f == nullptr) continue;
          // A riser takes the place of the fillers through its height, except that one standing on
          // level 0 keeps the ground filler. With height 2 it clears level 1 when placed at 0, and
          // levels 1 and 2 when placed at 1.
          if (r->mFlags & PIECE_RISER)
            for (int32_t k = l == 0 ? 1 : 0; k < r->mHeight; k++)
              if (l + k < LEVELS) f->mId[l + k] = PARK_EMPTY_ID;
          if (r->mFlags & PIECE_FLOOR_LEVEL) f->mId[l] = PARK_EMPTY_ID;
          // For play the filler under a raised ramp is left out for good. In the editor it is
          // built and then hidden by LevelGen_HideCoveredFillers, so it can be shown again without
          // a rebuild.
          if (g->mForPlay && (r->mFlags & PIECE_RAMP) && l >= 1) f->mId[l] = PARK_EMPTY_ID;
        }
      }
    }
  // In the editor only the ground level is merged. Fillers higher up stay one to a cell, and these
  // are the ones LevelGen_HideCoveredFillers switches cell by cell.
  const int32_t mergeLevels = g->mForPlay ? LEVELS : 1;
  // A level without a lone filler has nothing to merge (a level's merge
  // changes only that level).
  bool any[LEVELS] = {};
  for (int32_t l = 0; l < mergeLevels && l < most; l++) {
    const uint16_t base = FillerId(l);
    for (int32_t i = 0; i < count && !any[l]; i++) any[l] = g->mFloorTab[i].mId[l] == base;
  }
  for (int32_t l = 0; l < mergeLevels; l++) {
    const uint16_t base = FillerId(l);
    if (!any[l]) continue;
    // The cells by index: every one of these lies inside the grid.
    ParkCell* tab = g->mFloorTab;
    const int32_t w = g->mWidth, h = g->mHeight;
    // Blocks of two by two are sought only at even rows and columns, so they can't overlap. The
    // corner with the lowest row and column takes the merged id and the other three cells become
    // empty.
    for (int32_t row = 0; row + 1 < h; row += 2)
      for (int32_t col = 0; col + 1 < w; col += 2) {
        ParkCell* q[4] = {&tab[row * w + col], &tab[row * w + col + 1], &tab[(row + 1) * w + col],
                          &tab[(row + 1) * w + col + 1]};
        if (q[0]->mId[l] != base || q[1]->mId[l] != base || q[2]->mId[l] != base || q[3]->mId[l] != base) continue;
        q[0]->mId[l] = MergedFillerId(l);
        for (int32_t k = 1; k < 4; k++) q[k]->mId[l] = PARK_EMPTY_ID;
      }
    // Pairs up what the blocks left, first to the right, then to the next row. A lone 3 by 3 patch
    // starting at column 0, row 0 ends as one block, a pair in column 2 over rows 0 and 1, a pair
    // in row 2 over columns 0 and 1, and a single at column 2, row 2: four models in place of
    // nine.
    for (int32_t row = 0; row < h; row++)
      for (int32_t col = 0; col < w; col++) {
        ParkCell* f = &tab[row * w + col];
        if (f->mId[l] != base) continue;
        ParkCell* right = col + 1 < w ? f + 1 : nullptr;
        ParkCell* below = row + 1 < h ? f + w : nullptr;
        if (right && right->mId[l] == base) {
          f->mId[l] = PairFillerId(l);
          f->mRotation[l] = 0;
          right->mId[l] = PARK_EMPTY_ID;
        } else if (below && below->mId[l] == base) {
          f->mId[l] = PairFillerId(l);
          // The pair piece lies along the columns, so an odd rotation is needed to turn it along
          // the rows.
          f->mRotation[l] = 3;
          below->mId[l] = PARK_EMPTY_ID;
        }
      }
  }
}

// Makes one model for each piece in the map, ordered by row, column and slot, and appends them to
// mModels. Empty and gap ids are passed over, as are ids without a source. The places must be
// clear beforehand, or EnterModel reports an overlap.
void LevelGen_BuildMapModels(LevelGenerator* g) {
  GenModel** tail = &g->mModels;
  while (*tail) tail = &(*tail)->mNext;
  for (int32_t row = 0; row < g->mHeight; row++)
    for (int32_t col = 0; col < g->mWidth; col++) {
      const ParkCell* c = MapCell(col, row);
      if (c == nullptr) continue;
      for (int32_t s = 0; s < LEVELS && s < c->mSlotCount; s++) {
        const uint16_t id = c->mId[s];
        if (id == PARK_EMPTY_ID || id == PARK_GAP_ID) continue;
        SourceRecord* r = SourceOf(g, id);
        if (r == nullptr) continue;
        // The second argument packs the cell into one number, 312 for row 3 and column 12.
        GenModel* m = GenObjs_NewModel(r, row * 100 + col);
        if (m == nullptr) continue;
        PlaceModel(m, col, row, s, c->mRotation[s]);
        EnterModel(g, g->mOutModelMap, m, "overlapping models at (%d,%d,%d)");
        RecordStart(g, m, id);
        m->mNext = nullptr;
        *tail = m;
        tail = &m->mNext;
      }
    }
}

// Same scheme as LevelGen_BuildMapModels, but it reads the floor table, so LevelGen_FillFloorTab
// must have run, and it enters the models in the separate floor map. A filler and a piece can
// therefore share a place without counting as an overlap.
void LevelGen_BuildFillerModels(LevelGenerator* g) {
  GenModel** tail = &g->mFillers;
  while (*tail) tail = &(*tail)->mNext;
  for (int32_t row = 0; row < g->mHeight; row++)
    for (int32_t col = 0; col < g->mWidth; col++) {
      const ParkCell* f = FloorCell(g, col, row);
      for (int32_t l = 0; l < LEVELS; l++) {
        if (f->mId[l] == PARK_EMPTY_ID) continue;
        SourceRecord* r = SourceOf(g, f->mId[l]);
        if (r == nullptr) continue;
        GenModel* m = GenObjs_NewModel(r, row * 100 + col);
        if (m == nullptr) continue;
        PlaceModel(m, col, row, l, f->mRotation[l]);
        // PlaceModel took the height from the source. A filler has to fill just its own level
        // here, or it would collide in the map with the filler above it.
        m->mHeight = 1;
        EnterModel(g, g->mFloorModelMap, m, "overlapping models at (%d,%d,%d)");
        m->mNext = nullptr;
        *tail = m;
        tail = &m->mNext;
      }
    }
}

void LevelGen_DropRemovedModels(LevelGenerator* g) {
  // Walks by the address of the link, so a model is unlinked without a pointer to the one before
  // it. After a deletion that link already holds the next model and must not be advanced.
  for (GenModel** at = &g->mModels; *at;) {
    GenModel* m = *at;
    if (m->mFlags & GENMODEL_REMOVE) {
      *at = m->mNext;
      GenObjs_DeleteModel(m);
      continue;
    }
    // The change mark stays until the trim has used it.
    if (m->mFlags & GENMODEL_CHANGED) GenObjs_RestoreFaces(m);
    at = &m->mNext;
  }
}

// Lists for each model those standing just past its depth and just past its width. Looking to two
// sides is enough to find a touching pair once, from the model with the lower row or column. A
// model 2 wide at column 4, row 3 reads row 4 at columns 4 and 5, then column 6 at row 3.
void LevelGen_BuildNeighbourLists(LevelGenerator* g) {
  GenModel* const* map = g->mOutModelMap;
  const int32_t w = g->mWidth, h = g->mHeight;
  // Places outside the grid hold no model: only the cells inside are read,
  // in the same order.
  for (GenModel* m = g->mModels; m; m = m->mNext) {
    m->mNeighbourCount = 0;
    const int32_t below = m->mRow + m->mDepth;
    if (map && below >= 0 && below < h) {
      const int32_t c0 = std::max(m->mColumn, 0), c1 = std::min(m->mColumn + m->mWidth, w);
      for (int32_t l = 0; l < LEVELS; l++)
        for (int32_t c = c0; c < c1; c++)
          if (GenModel* q = map[(below * w + c) * LEVELS + l]) AddNeighbourOnce(m, q);
    }
    // Splits the list: entries before this index lie past the depth, those from it on lie past the
    // width.
    m->mNeighboursPastDepth = m->mNeighbourCount;
    const int32_t right = m->mColumn + m->mWidth;
    if (map && right >= 0 && right < w) {
      const int32_t r0 = std::max(m->mRow, 0), r1 = std::min(m->mRow + m->mDepth, h);
      for (int32_t l = 0; l < LEVELS; l++)
        for (int32_t r = r0; r < r1; r++)
          if (GenModel* q = map[(r * w + right) * LEVELS + l]) AddNeighbourOnce(m, q);
    }
  }
}

// Works on the neighbour lists, so they must be fresh. The marks are cleared in a loop of their
// own, once the whole list is through, so they are still in place for each model handled.
void LevelGen_TrimModels(LevelGenerator* g) {
  GenObjs_OpenCoverCache();
  for (GenModel* m = g->mModels; m; m = m->mNext) GenObjs_AddNeighbour(m);
  GenObjs_CloseCoverCache();
  for (GenModel* m = g->mModels; m; m = m->mNext) m->mFlags &= ~(GENMODEL_CHANGED | GENMODEL_NEW | GENMODEL_VISITED);
}

// Makes two linked pieces for each gap in the map, one at either end. The models must already be
// in mOutModelMap, where the ends are looked up. Free entries are skipped, and for play so are
// gaps with only one end chosen.
void LevelGen_BuildGapPieces(LevelGenerator* g) {
  GapPiece** tail = &g->mGapPieces;
  while (*tail) tail = &(*tail)->mNext;
  for (int32_t n = 0; n < PARK_GAPS && ParkMap.mGaps; n++) {
    const ParkGap& gap = ParkMap.mGaps[n];
    if (gap.mKind == GAP_KIND_FREE || (g->mForPlay && gap.mKind == GAP_KIND_UNFINISHED)) continue;
    GapPiece* ends[2] = {nullptr, nullptr};
    for (int32_t e = 0; e < 2; e++) {
      EDITOR_CHECK(gap.mColumn[e] < g->mWidth, "incorrect x index %d, side = %d", int(gap.mColumn[e]), int(gap.mSide[e]));
      EDITOR_CHECK(gap.mRow[e] < g->mHeight, "incorrect z index %d, side = %d", int(gap.mRow[e]), int(gap.mSide[e]));
      GenModel* m = LevelGen_ModelAt(g, gap.mColumn[e], gap.mRow[e], gap.mSlot[e]);
      if (m == nullptr) {
        // Neither this gap nor any later one gets pieces.
        ZV_ASSERT(0, "gap model doesn't exist");
        if (ends[0]) Editor_FreeZeroed(ends[0]);
        return;
      }
      GapPiece* p = static_cast<GapPiece*>(Editor_NewZeroed(sizeof(GapPiece)));
      p->mFirstEnd = uint8_t(e == 0);
      p->mModel = m;
      p->mGap = n;
      p->mItem = -1;
      p->mComplete = uint8_t(gap.mKind != GAP_KIND_UNFINISHED);
      GenObjs_SetGapLine(p, gap.mSide[e], gap.mEdgeStart[e], gap.mEdgeEnd[e]);
      // A model refers to one piece, so where several gap ends share a model the last one built is
      // the one it points to.
      m->mGap = p;
      ends[e] = p;
    }
    ends[0]->mOther = ends[1];
    ends[1]->mOther = ends[0];
    // The gap still waiting for its second end becomes the one that LevelGen_FlashGaps pulses.
    if (gap.mKind == GAP_KIND_UNFINISHED) g->mSelectedGap = ends[0];
    *tail = ends[0];
    ends[0]->mNext = ends[1];
    tail = &ends[1]->mNext;
  }
}

// Makes one record for each pit piece in the model list. The position kept is the cell's corner in
// world units; LevelGen_BuildLevel adds the one-cell shift when it writes the item. The item
// number stays -1 until the build hands out numbers.
void LevelGen_BuildKillRecords(LevelGenerator* g) {
  KillRecord** tail = &g->mKills;
  while (*tail) tail = &(*tail)->mNext;
  for (GenModel* m = g->mModels; m; m = m->mNext) {
    if (m->mSource == nullptr || m->mSource->mId != EditorIds.mPit) continue;
    KillRecord* k = static_cast<KillRecord*>(Editor_NewZeroed(sizeof(KillRecord)));
    k->mX = (m->mColumn - GridWidth / 2) * PARK_CELL_UNITS;
    k->mZ = (GridHeight / 2 - m->mRow) * PARK_CELL_UNITS;
    k->mItem = -1;
    *tail = k;
    tail = &k->mNext;
  }
}

void CreateRails(LevelGenerator* g) {
  // The strings of an earlier build are freed first, as the generator owns a single list.
  RailList_FreeStrings(g->mRails);
  g->mRails = GenObjs_BuildRails(g->mModels);
}

// ---- Editing one piece --------------------------------------------------

GenModel* LevelGen_PlacePieceModel(LevelGenerator* g, int32_t column, int32_t row, int32_t slot, int32_t rotation,
                                   int32_t id) {
  // Each of the two starts can exist once, so placing it again first removes the old piece. The
  // removal is forced, and it looks for the topmost piece from the old slot upwards.
  for (int32_t p = 0; p < 2; p++)
    if (id == EditorIds.mStart[p] && g->mStarts[p].mPresent) {
      int32_t at = g->mStarts[p].mSlot;
      LevelGen_RemovePieceModel(g, g->mStarts[p].mColumn, g->mStarts[p].mRow, &at, 1);
    }
  ParkCell* c = MapCell(column, row);
  EDITOR_CHECK(c != nullptr, "invalid z index into GridTab");
  SourceRecord* r = SourceOf(g, id);
  if (c == nullptr || r == nullptr || slot < 0 || slot >= LEVELS) return nullptr;
  // The map cell is written before the model is made, so the map already holds the piece when a
  // later rebuild reads it. The slot count grows to take in the new slot but isn't lowered.
  c->mId[slot] = uint16_t(id);
  c->mRotation[slot] = uint8_t(rotation & 3);
  if (c->mSlotCount < slot + 1) c->mSlotCount = uint8_t(slot + 1);
  GenModel* m = GenObjs_NewModel(r, 0);
  if (m == nullptr) return nullptr;
  PlaceModel(m, column, row, slot, rotation);
  RecordStart(g, m, id);
  Append(&g->mModels, m);
  EnterModel(g, g->mOutModelMap, m, "overlapping models at (%d,%d,%d)");
  return m;
}

// Removes the topmost piece of a cell that starts at or above *slot, or at any level when slot is
// null, and reports through slot where it was. It returns 0 and changes nothing if there is no
// such piece or a riser has to stay.
int32_t LevelGen_RemovePieceModel(LevelGenerator* g, int32_t column, int32_t row, int32_t* slot, int32_t force) {
  EDITOR_CHECK(InGrid(g, column, row), "bad z index in OutModelMap");
  if (!InGrid(g, column, row)) return 0;
  const int32_t from = slot ? *slot : 0;
  GenModel* m = nullptr;
  for (int32_t l = LEVELS - 1; l >= 0 && m == nullptr; l--) {
    GenModel* q = LevelGen_ModelAt(g, column, row, l);
    if (q && q->mSlot >= from) m = q;
  }
  if (m == nullptr) return 0;
  // A riser carries what is above it. It goes only when forced, and even then not while any cell
  // of its footprint has a model directly on top.
  if (m->mSource->mFlags & PIECE_RISER) {
    if (!force) return 0;
    for (int32_t r = m->mRow; r < m->mRow + m->mDepth; r++)
      for (int32_t c = m->mColumn; c < m->mColumn + m->mWidth; c++)
        if (LevelGen_ModelAt(g, c, r, m->mSlot + m->mHeight)) return 0;
  }
  // The model is only marked here and leaves the list in LevelGen_DropRemovedModels at the next
  // build, so its fields can still be read below. It does leave the map at once, which frees the
  // place for a new piece.
  m->mFlags |= GENMODEL_REMOVE;
  ClearModel(g, g->mOutModelMap, m);
  if (ParkCell* cell = MapCell(m->mColumn, m->mRow)) {
    cell->mId[m->mSlot] = PARK_EMPTY_ID;
    // The removed slot still counts as a level. After a removal at slot 2 the count is 3, and the
    // next build puts fillers on levels 0, 1 and 2 unless another piece rules them out.
    cell->mSlotCount = uint8_t(m->mSlot + 1);
  }
  // Marks the models in the footprint and in a ring one cell wide around it, at all levels: for a
  // single cell at 4, 4 that is columns and rows 3 to 5. Faces trimmed against the removed piece
  // have to be restored and trimmed anew at the next build.
  for (int32_t r = m->mRow - 1; r <= m->mRow + m->mDepth; r++)
    for (int32_t c = m->mColumn - 1; c <= m->mColumn + m->mWidth; c++)
      for (int32_t l = 0; l < LEVELS; l++)
        if (GenModel* q = LevelGen_ModelAt(g, c, r, l)) q->mFlags |= GENMODEL_CHANGED | GENMODEL_NEW;
  const int32_t id = m->mSource->mId;
  for (StartRecord& s : g->mStarts)
    if (s.mPresent && s.mColumn == m->mColumn && s.mRow == m->mRow && s.mSlot == m->mSlot) s = StartRecord{};
  if (id == EditorIds.mHorsePoint) {
    bool found = false;
    for (StartRecord& h : g->mHorse)
      if (h.mPresent && h.mColumn == m->mColumn && h.mRow == m->mRow && h.mSlot == m->mSlot) {
        h = StartRecord{};
        g->mHorseCount--;
        found = true;
        break;
      }
    EDITOR_CHECK(found, "couldn't find horse point to remove");
  }
  LevelGen_RemoveGapsAt(m->mColumn, m->mSlot, m->mRow);
  if (slot) *slot = m->mSlot;
  return 1;
}

int32_t LevelGen_SetGap(int32_t gap, int32_t column, int32_t slot, int32_t row) {
  // Meant to be called twice. A negative gap opens a free entry with both ends on the given place
  // and returns its number, and a second call with that number sets the far end and finishes the
  // gap. The result is -1 when there are no gaps, no free entry, or the number is too large.
  if (ParkMap.mGaps == nullptr) return -1;
  if (gap < 0) {
    for (int32_t n = 0; n < PARK_GAPS; n++)
      if (ParkMap.mGaps[n].mKind == GAP_KIND_FREE) {
        gap = n;
        break;
      }
    if (gap < 0) return -1;
    ParkGap& g = ParkMap.mGaps[gap];
    g.mKind = GAP_KIND_UNFINISHED;
    for (int32_t e = 0; e < 2; e++) {
      g.mColumn[e] = uint8_t(column);
      g.mSlot[e] = uint8_t(slot);
      g.mRow[e] = uint8_t(row);
      g.mEdgeStart[e] = g.mEdgeEnd[e] = 0;
    }
    return gap;
  }
  if (gap >= PARK_GAPS) return -1;
  ParkGap& g = ParkMap.mGaps[gap];
  g.mKind = 23;  // Air gap
  g.mColumn[1] = uint8_t(column);
  g.mSlot[1] = uint8_t(slot);
  g.mRow[1] = uint8_t(row);
  g.mEdgeStart[1] = g.mEdgeEnd[1] = 0;
  const int32_t dx = g.mColumn[1] - g.mColumn[0], dz = g.mRow[1] - g.mRow[0];
  const int32_t adx = dx < 0 ? -dx : dx, adz = dz < 0 ? -dz : dz;
  // The longer distance decides which sides the two ends use, and a tie counts as along the rows.
  // From column 3, row 5 to column 3, row 9 the steps are 0 and 4, so the first end gets side 3
  // and the second side 1.
  if (adx <= adz) {
    g.mSide[0] = dz >= 0 ? 3 : 1;
    g.mSide[1] = dz >= 0 ? 1 : 3;
  } else {
    g.mSide[0] = dx >= 0 ? 0 : 2;
    g.mSide[1] = dx >= 0 ? 2 : 0;
  }
  return gap;
}

void LevelGen_RemoveGapsAt(int32_t column, int32_t slot, int32_t row) {
  if (ParkMap.mGaps == nullptr) return;
  // Either end on the place frees the whole gap, and the entry can be handed out again by
  // LevelGen_SetGap. Pieces already built from it stay in the generator until the next build
  // replaces them.
  for (int32_t n = 0; n < PARK_GAPS; n++) {
    ParkGap& g = ParkMap.mGaps[n];
    if (g.mKind == GAP_KIND_FREE) continue;
    for (int32_t e = 0; e < 2; e++)
      if (g.mColumn[e] == column && g.mSlot[e] == slot && g.mRow[e] == row) g.mKind = GAP_KIND_FREE;
  }
}

// Redoes the line of pieces already built when one end's side or edges have changed in the map,
// which avoids a rebuild. The first end is stored as mFirstEnd 1, so end 0 has to be compared with
// 1.
void LevelGen_UpdateGapPieces(LevelGenerator* g, int32_t gap, int32_t end) {
  if (ParkMap.mGaps == nullptr || gap < 0 || gap >= PARK_GAPS || end < 0 || end > 1) return;
  const ParkGap& pg = ParkMap.mGaps[gap];
  for (GapPiece* p = g->mGapPieces; p; p = p->mNext)
    if (p->mGap == gap && p->mFirstEnd == (end == 0 ? 1 : 0))
      GenObjs_SetGapLine(p, pg.mSide[end], pg.mEdgeStart[end], pg.mEdgeEnd[end]);
}

// ---- Editor display helpers ----------------------------------------------

void LevelGen_SetGapHighlight(LevelGenerator* g, GenModel* model) {
  for (GapPiece* p = g->mGapPieces; p; p = p->mNext) {
    // A piece lights up if the model is at its own end or at the other end, so both halves of a
    // gap show together. A null model turns them all off.
    const bool on = model && (p->mModel == model || (p->mOther && p->mOther->mModel == model));
    GenObjs_SetGapPieceVisible(p, on ? 1 : 0);
  }
}

void LevelGen_FlashGaps(LevelGenerator* g, int32_t on) {
  if (!on || g->mSelectedGap == nullptr) return;
  // The brightness swings between 0 and 127. It climbs 16 at a time to 112, is held to 127 where
  // 128 would come next, then falls through 111 and 95 down to 15 and is held to 0. The step
  // changes sign at each end.
  g->mHighlight += g->mStep;
  if (g->mHighlight <= 0) {
    g->mHighlight = 0;
    g->mStep = 16;
  } else if (g->mHighlight >= 127) {
    g->mHighlight = 127;
    g->mStep = -16;
  }
  g->mSelectedGap->mHighlight = uint8_t(g->mHighlight);
}

void LevelGen_HideCoveredFillers(LevelGenerator* g, GenModel* model, int32_t show) {
  if (model == nullptr || model->mSource == nullptr) return;
  // Just ramps above the ground cover a filler in this way; anything else returns untouched.
  if (!(model->mSource->mFlags & PIECE_RAMP) || model->mSlot < 1) return;
  for (int32_t r = model->mRow; r < model->mRow + model->mDepth; r++) {
    EDITOR_CHECK(r < g->mHeight, "incorrect z index into FloorModelTab");
    for (int32_t c = model->mColumn; c < model->mColumn + model->mWidth; c++) {
      GenModel* f = LevelGen_FillerAt(g, c, r, model->mSlot);
      if (f == nullptr) continue;
      if (show)
        f->mModelFlags = uint16_t(f->mModelFlags & ~0x22);
      else
        f->mModelFlags = uint16_t(f->mModelFlags | 0x22);
    }
  }
}

void LevelGen_ShowFacingWalls(LevelGenerator* g, GenModel* model, int32_t on) {
  EDITOR_CHECK(model != nullptr, "model does not exist");
  if (model == nullptr || model->mSource == nullptr || (model->mSource->mFlags & PIECE_FREE_STANDING)) return;
  // Hands a neighbour on only if it reaches above the model's bottom. The side number tells from
  // which of the four directions it was found: 0 and 2 for the column before and after, 1 and 3
  // for the row before and after. A neighbour wider than one cell can be handed on several times.
  auto mark = [&](int32_t c, int32_t r, int32_t l, int32_t side) {
    GenModel* q = LevelGen_ModelAt(g, c, r, l);
    if (q && q != model && ModelTop(q) > model->mSlot) GenObjs_BuildWireModel(q, on, model, side);
  };
  for (int32_t l = 0; l < LEVELS; l++) {
    for (int32_t r = model->mRow; r < model->mRow + model->mDepth; r++) {
      mark(model->mColumn - 1, r, l, 0);
      mark(model->mColumn + model->mWidth, r, l, 2);
    }
    for (int32_t c = model->mColumn; c < model->mColumn + model->mWidth; c++) {
      mark(c, model->mRow - 1, l, 1);
      mark(c, model->mRow + model->mDepth, l, 3);
    }
  }
}

int32_t LevelGen_RemainingBudget() {
  // Faces left out of 4000 after the latest build: 3200 used leaves 800, and 4500 used gives 0,
  // not a negative number.
  const int32_t left = 4000 - LevelGen_LastFaceCount;
  return left > 0 ? left : 0;
}

// ---- The level build ------------------------------------------------------

uint32_t* LevelGen_ColourTable = nullptr;

namespace {
constexpr uint32_t ITEM_RECORD_BYTES = 36;
constexpr uint32_t ZONE_TAG = 10;
constexpr uint32_t PACKET_END = 0xFFFFFFFFu;
constexpr int32_t ZONE_SLOTS = ZONE_CELL_ITEMS + 1;  // the count, then the indexes

// Reads the low byte first, whatever the byte order or alignment of the data.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
int16_t GetS16(const uint8_t* p) { return int16_t(Get16(p)); }
void Set32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Bytes of a model of the model file: header, vertices and normals, faces.
int32_t ModelBytes(const uint8_t* m) {
  // Vertices and normals take 8 bytes each, so 10 vertices and 6 normals add 128 to the header.
  // Faces differ in length and each states its own at byte 2, so they have to be walked one by
  // one. A length of 0 ends the walk.
  if (m == nullptr) return 0;
  int32_t size = int32_t(MODEL_HEADER_BYTES) + 8 * (Get16(m + 2) + Get16(m + 4));
  const uint8_t* face = m + size;
  for (int32_t i = 0; i < Get16(m + 6); i++) {
    const int32_t len = Get16(face + 2);
    if (len <= 0) break;
    size += len;
    face += len;
  }
  return size;
}

// The clearing for a build that keeps its models. The models stay, with their edit marks, but
// their gap pointers are reset because the pieces behind them are freed here.
void FreeFillersGapsAndKills(LevelGenerator* g) {
  DeleteModels(g->mFillers);
  if (g->mFloorModelMap)
    std::memset(g->mFloorModelMap, 0, sizeof(GenModel*) * size_t(g->mWidth * g->mHeight * LEVELS));
  for (GenModel* m = g->mModels; m; m = m->mNext) m->mGap = nullptr;
  while (g->mGapPieces) {
    GapPiece* next = g->mGapPieces->mNext;
    Editor_FreeZeroed(g->mGapPieces);
    g->mGapPieces = next;
  }
  g->mSelectedGap = nullptr;
  while (g->mKills) {
    KillRecord* next = g->mKills->mNext;
    Editor_FreeZeroed(g->mKills);
    g->mKills = next;
  }
}

// The footprint box of a generated or filler model.
void ModelBox(const GenModel* m, int32_t* box) {
  // Measured in units from the grid's corner at column 0, row 0, not from the middle of the world
  // as mX and mZ are.
  box[0] = m->mColumn * PARK_CELL_UNITS;
  box[1] = m->mRow * PARK_CELL_UNITS;
  box[2] = m->mWidth * PARK_CELL_UNITS;
  box[3] = m->mDepth * PARK_CELL_UNITS;
}

int32_t Extent(const LevelGenerator* g) {
  // The zone grid is square, so its side is the longer side of the park.
  return PARK_CELL_UNITS * (g->mWidth > g->mHeight ? g->mWidth : g->mHeight);
}
}  // namespace

void LevelGen_ClearGeneratedRegion(int32_t freeColour) {
  const int32_t region = ParkMap.mGeneratedRegion;
  // With freeColour set, the grey ramp goes along with the region. The region's colour pointer is
  // cleared before ClearRegion runs, and the ramp is kept when the argument is 0, to be freed by a
  // later build or clear.
  if (freeColour && region >= 0) {
    EDITOR_CHECK(LevelGen_ColourTable != nullptr, "dammit, pColourTable not set");
    if (LevelGen_ColourTable) {
      // The renderer may still point to the ramp or to its copy inside the region's file, and both
      // are about to go, so either pointer is dropped.
      if (M3dRenderState.colourTable == reinterpret_cast<const uint8_t*>(LevelGen_ColourTable) ||
          (M3dRenderState.colourTable && M3dRenderState.colourTable == SpoolRegions[region].colours))
        M3dRenderState.colourTable = nullptr;
      SpoolRegions[region].colours = nullptr;
      Editor_FreeZeroed(LevelGen_ColourTable);
      LevelGen_ColourTable = nullptr;
    }
  }
  if (region >= 0 && region < MAXPSXS) ClearRegion(region, 0, 0);
  ParkMap.mGeneratedRegion = -1;
}

namespace {
int32_t ClampZone(int32_t v) { return v < 0 ? 0 : (v > ZONE_CELLS - 1 ? ZONE_CELLS - 1 : v); }

// Enters an item in the cells of rows r0..r1 and columns c0..c1 (already
// clamped); returns the number of cells. A cell's count sits at
// counts[cell * countStep], its items from items[cell * itemStep].
inline int32_t EnterZoneCells(int32_t c0, int32_t c1, int32_t r0, int32_t r1, int32_t item, uint32_t* counts,
                              size_t countStep, uint32_t* items, size_t itemStep) {
  if (r1 < r0 || c1 < c0) return 0;
  const int32_t cols = c1 - c0 + 1;
  if (counts != nullptr) {
    for (int32_t r = r0; r <= r1; r++) {
      const size_t first = size_t(r * ZONE_CELLS + c0);
      uint32_t* count = counts + first * countStep;
      uint32_t* slots = items + first * itemStep;
      for (int32_t c = 0; c < cols; c++, count += countStep, slots += itemStep) {
        const uint32_t n = *count;
        // A full cell loses this item and the others still get it. The slots hold ZONE_CELL_ITEMS
        // and the count must not go past that, as it also says how many slots are read back.
        if (n >= uint32_t(ZONE_CELL_ITEMS)) {
          ZV_ASSERT(0, "overflowed zone cell item list");
          continue;
        }
        slots[n] = uint32_t(item);
        *count = n + 1;
      }
    }
  }
  return (r1 - r0 + 1) * cols;
}

inline void ZoneBox(int32_t extent, int32_t x, int32_t z, int32_t width, int32_t depth, int32_t box[4]) {
  // The 64-bit product keeps a large coordinate from overflowing. The box is then widened by one
  // zone on each side and clamped: with 20 zones over an extent of 1000, x 100 and width 50 fall
  // in zones 2 and 3, and columns 1 to 4 are entered.
  auto zone = [&](int32_t at) { return int32_t(int64_t(at) * ZONE_CELLS / extent); };
  box[0] = ClampZone(zone(x) - 1), box[1] = ClampZone(zone(x + width) + 1);
  box[2] = ClampZone(zone(z) - 1), box[3] = ClampZone(zone(z + depth) + 1);
}
}  // namespace

int32_t LevelGen_AddZoneItem(LevelGenerator* g, int32_t extent, int32_t x, int32_t z, int32_t width, int32_t depth,
                             int32_t item, uint32_t* cells) {
  (void)g;
  // Guards the division by the extent. In the caller's table each cell is a count followed by its
  // items, unlike ZoneTable, which keeps the counts apart. A null table writes nothing and just
  // returns the number of cells covered.
  if (extent <= 0) return 0;
  int32_t b[4];
  ZoneBox(extent, x, z, width, depth, b);
  return EnterZoneCells(b[0], b[1], b[2], b[3], item, cells, ZONE_SLOTS, cells ? cells + 1 : nullptr, ZONE_SLOTS);
}

namespace {
// The zone cells of a build, entered once and then sized and written. Only
// each cell's count is cleared: the item slots past it are never read. The
// counts lie together ahead of the item runs, so entering and summing touch
// few lines.
struct ZoneTable {
  // One table's room is kept from build to build (a fresh one would be
  // new pages each time); a second table alive at once gets its own.
  static std::vector<uint32_t>& Kept() {
    static std::vector<uint32_t> kept(size_t(ZONE_CELLS * ZONE_CELLS * ZONE_SLOTS));
    return kept;
  }
  static bool& KeptBusy() {
    static bool busy = false;
    return busy;
  }
  std::unique_ptr<uint32_t[]> own;
  uint32_t* cells = nullptr;  // the counts, then ZONE_CELL_ITEMS slots per cell
  bool kept = false;
  uint32_t entries = 0;

  ZoneTable(const ZoneTable&) = delete;
  ZoneTable& operator=(const ZoneTable&) = delete;
  ~ZoneTable() {
    if (kept) KeptBusy() = false;
  }

  // Enters the models, fillers, walls, kills and gap pieces in the cells they touch. The item
  // numbers and mGeneratedCount must be settled first, since they are what gets stored. With
  // emptyCells set there is no table at all and each cell counts as empty.
  ZoneTable(LevelGenerator* g, int32_t emptyCells) {
    if (emptyCells) return;
    if (!KeptBusy()) {
      KeptBusy() = kept = true;
      cells = Kept().data();
    } else {
      own.reset(new uint32_t[size_t(ZONE_CELLS * ZONE_CELLS * ZONE_SLOTS)]);
      cells = own.get();
    }
    const int32_t extent = Extent(g);
    uint32_t* const counts = cells;
    uint32_t* const items = cells + ZONE_CELLS * ZONE_CELLS;
    std::fill(counts, counts + ZONE_CELLS * ZONE_CELLS, 0u);
    auto enter = [&](int32_t x, int32_t z, int32_t width, int32_t depth, int32_t item) {
      if (extent <= 0) return;
      int32_t b[4];
      ZoneBox(extent, x, z, width, depth, b);
      EnterZoneCells(b[0], b[1], b[2], b[3], item, counts, 1, items, ZONE_CELL_ITEMS);
    };
    // A model's box edges lie on whole park cells: k cells in is zone
    // k x ZONE_CELLS / (the grid's cells), the same quotient as by units.
    const int32_t gridCells = g->mWidth > g->mHeight ? g->mWidth : g->mHeight;
    constexpr int32_t kMostCells = 64;
    int32_t zoneAt[2 * kMostCells + 1];
    // Quotients are worked out for up to twice the grid, so a footprint that hangs over the edge
    // can use them too. On a grid of 16 with 20 zones, cell 4 starts in zone 5 and cell 5 in zone
    // 6. A grid above kMostCells gives -1, and the models then go through the general path.
    const int32_t known = gridCells > 0 && gridCells <= kMostCells ? 2 * gridCells : -1;
    for (int32_t k = 0; k <= known; k++) zoneAt[k] = k * ZONE_CELLS / gridCells;
    int32_t box[4];
    for (GenModel* list : {g->mModels, g->mFillers})
      for (GenModel* m = list; m; m = m->mNext) {
        const int32_t c = m->mColumn, r = m->mRow, ce = c + m->mWidth, re = r + m->mDepth;
        if (c >= 0 && r >= 0 && m->mWidth >= 0 && m->mDepth >= 0 && ce <= known && re <= known) {
          EnterZoneCells(ClampZone(zoneAt[c] - 1), ClampZone(zoneAt[ce] + 1), ClampZone(zoneAt[r] - 1),
                         ClampZone(zoneAt[re] + 1), m->mItem, counts, 1, items, ZONE_CELL_ITEMS);
          continue;
        }
        ModelBox(m, box);
        enter(box[0], box[1], box[2], box[3], m->mItem);
      }
    const SpoolRegion* wall = g->mWallRegion >= 0 ? &SpoolRegions[g->mWallRegion] : nullptr;
    // Half the grid in units, used to shift world positions, which count from the middle, so that
    // they count from the grid's corner.
    const int32_t left = g->mWidth / 2 * PARK_CELL_UNITS, far = g->mHeight / 2 * PARK_CELL_UNITS;
    for (int32_t i = 0; wall && wall->items && i < g->mWallItemCount && i < int32_t(wall->itemCount); i++) {
      const CItem& it = wall->items[i];
      const uint8_t* m = Spool_ModelAt(g->mWallRegion, it.mModelIndex);
      if (m == nullptr) continue;
      const int32_t x = it.mPos.x >> 12, z = it.mPos.z >> 12;
      // The model header carries its bounds: largest and smallest x at bytes 12 and 14, largest
      // and smallest z at 20 and 22.
      const int32_t maxX = x + GetS16(m + 12), minX = x + GetS16(m + 14);
      const int32_t maxZ = z + GetS16(m + 20), minZ = z + GetS16(m + 22);
      // World z runs against the rows, so the box starts at the largest z. Walls are numbered
      // right after the generated models, hence the offset.
      enter(minX + left, far - maxZ, maxX - minX, maxZ - minZ, g->mGeneratedCount + i);
    }
    for (KillRecord* k = g->mKills; k; k = k->mNext)
      enter(k->mX + left - PARK_CELL_UNITS, far - k->mZ - PARK_CELL_UNITS, 2 * PARK_CELL_UNITS,
            2 * PARK_CELL_UNITS, k->mItem);
    for (GapPiece* p = g->mGapPieces; p; p = p->mNext) {
      const int32_t x0 = std::min(p->mLine[0][0], p->mLine[1][0]), x1 = std::max(p->mLine[0][0], p->mLine[1][0]);
      const int32_t z0 = std::min(p->mLine[0][2], p->mLine[1][2]), z1 = std::max(p->mLine[0][2], p->mLine[1][2]);
      enter(x0 + left, far - z1, x1 - x0, z1 - z0, p->mItem);
    }
    for (int32_t c = 0; c < ZONE_CELLS * ZONE_CELLS; c++) entries += counts[c];
  }

  // 28 bytes of header, then 16 for each of 400 cells, then 4 for each entry. It must agree with
  // what Write puts down, so a change to ZONE_CELLS or to the cell layout has to be made in both.
  int32_t Size() const { return 6428 + 4 * int32_t(entries); }

  void Write(const LevelGenerator* g, uint8_t* packet) const {
    const int32_t extent = Extent(g), size = Size();
    const int32_t half = g->mWidth / 2 * PARK_CELL_UNITS, farEdge = g->mHeight / 2 * PARK_CELL_UNITS;
    uint8_t* p = packet;
    // The header holds the tag, the length without the first 8 bytes, the bounds in 12-bit fixed
    // point as smallest x, smallest z, largest x, largest z, and the number of cells each way.
    Set32(p, ZONE_TAG);
    Set32(p + 4, uint32_t(size - 8));
    Set32(p + 8, uint32_t(-half * 4096));
    Set32(p + 12, uint32_t((farEdge - extent) * 4096));
    Set32(p + 16, uint32_t((extent - half) * 4096));
    Set32(p + 20, uint32_t(farEdge * 4096));
    p[24] = ZONE_CELLS, p[25] = 0, p[26] = ZONE_CELLS, p[27] = 0;
    p += 28;
    // The zone grid counts its rows from the near (minimum z) edge; the cells
    // were entered from the far edge, so they are written last row first.
    for (int32_t zr = 0; zr < ZONE_CELLS; zr++) {
      const int32_t r = ZONE_CELLS - 1 - zr;
      for (int32_t c = 0; c < ZONE_CELLS; c++) {
        const size_t at = size_t(r * ZONE_CELLS + c);
        const uint32_t n = cells ? cells[at] : 0;
        const uint32_t* cell = cells ? cells + ZONE_CELLS * ZONE_CELLS + at * ZONE_CELL_ITEMS : nullptr;
        // A cell is two zero words, its count, its item indexes and a closing zero word, so one
        // with 3 items takes 28 bytes.
        Set32(p, 0);
        Set32(p + 4, 0);
        Set32(p + 8, n);
        for (uint32_t i = 0; i < n; i++) Set32(p + 12 + 4 * i, cell[i]);
        Set32(p + 12 + 4 * n, 0);
        p += 16 + 4 * n;
      }
    }
  }
};
}  // namespace

int32_t LevelGen_BuildZones(LevelGenerator* g, uint8_t* packet, int32_t sizeOnly, int32_t emptyCells) {
  // The table is entered once and serves both the size and the writing, so the two can't disagree.
  // The size is returned either way.
  const ZoneTable table(g, emptyCells);
  if (sizeOnly || packet == nullptr) return table.Size();
  table.Write(g, packet);
  return table.Size();
}

int32_t LevelGen_BuildLevel(LevelGenerator* g, int32_t* outRegion, int32_t rebuild) {
  EDITOR_CHECK(ParkMap.mState != 0, "park map not in memory");
  if (g == nullptr || ParkMap.mState == 0) return 0;
  // Closes the model pool on whichever return is taken, the failures included.
  struct PoolScope {
    PoolScope() { GenObjs_OpenModelPool(); }
    ~PoolScope() { GenObjs_CloseModelPool(); }
  } const pool;
  LevelGen_FillFloorTab(g);
  Editor_ResetHighFaces();
  LevelGen_LastFaceCount = 0;
  // 2, 3. The region.
  int32_t region = ParkMap.mGeneratedRegion;
  // The region index is taken once and kept in ParkMap, so later builds reuse it. Its old contents
  // are cleared below, and therefore a build that fails after that leaves no level in it.
  if (region < 0) {
    region = Spool_GetFreeRegion();
    if (region < 0) return 0;  // reported by the spool
    ParkMap.mGeneratedRegion = region;
    SpoolRegions[region].colours = nullptr;
  }
  ClearRegion(region, 0, 0);
  Editor_FreeZeroed(LevelGen_ColourTable);
  LevelGen_ColourTable = static_cast<uint32_t*>(Editor_NewZeroed(256 * 4));
  // Entry i is grey i in all three channels: entry 0x80 becomes 0x808080.
  for (uint32_t i = 0; i < 256; i++) LevelGen_ColourTable[i] = i * 0x010101u;
  SpoolRegion& r = SpoolRegions[region];
  Spool_ResetRegion(r);
  std::snprintf(r.name, sizeof r.name, "edit");
  if (outRegion) *outRegion = region;
  // 4, 5. Models.
  if (rebuild) {
    // Emptying the lists let the fillers, gaps and kills go too.
    LevelGen_EmptyLists(g);
    LevelGen_BuildMapModels(g);
  } else {
    // Without a rebuild the edited models are kept, and just the parts derived from them are made
    // again.
    FreeFillersGapsAndKills(g);
  }
  // The order of these steps counts. Removed models go before the lists that could name them, gap
  // pieces need the model map, kill records read the model list, and the trim comes last because
  // it uses the neighbour lists.
  LevelGen_DropRemovedModels(g);
  LevelGen_BuildNeighbourLists(g);
  LevelGen_BuildFillerModels(g);
  LevelGen_BuildGapPieces(g);
  LevelGen_BuildKillRecords(g);
  LevelGen_TrimModels(g);
  // 6. Counts and sizes.
  const int32_t forPlay = g->mForPlay;
  int32_t generated = 0;
  uint32_t modelBytes = 0;
  // Each model's size, kept for its write below (nothing changes between).
  static std::vector<int32_t> sizes;
  sizes.clear();
  // A model that hides no wall has its source's size and face count: each
  // source is sized once for those.
  struct SourceSize {
    int32_t size = -1, faces = 0;
  };
  static SourceSize bySource[LEVELGEN_SOURCES];
  for (SourceSize& k : bySource) k = SourceSize{};
  for (GenModel* list : {g->mModels, g->mFillers})
    for (GenModel* m = list; m; m = m->mNext) {
      // Items are numbered as models, fillers, walls, kills, then gap pieces, and the write loops
      // below must keep to that order. With 100 models and fillers, 12 walls and 2 kills, the
      // walls are 100 to 111, the kills 112 and 113, and gaps start at 114.
      m->mItem = generated++;
      const ptrdiff_t at = m->mSource - g->mSources;
      SourceSize* known = at >= 0 && at < LEVELGEN_SOURCES && (!forPlay || !GenObjs_HidesWalls(m)) ? &bySource[at] : nullptr;
      if (known && known->size >= 0) {
        // The face count is carried over as well, because the sizing call that would have left it
        // on the model is skipped.
        m->mWrittenFaces = known->faces;
        sizes.push_back(known->size);
      } else {
        sizes.push_back(GenObjs_ModelSize(m, forPlay));
        if (known) *known = SourceSize{sizes.back(), m->mWrittenFaces};
      }
      modelBytes += uint32_t(sizes.back());
    }
  g->mGeneratedCount = generated;
  const SpoolRegion* wall = g->mWallRegion >= 0 ? &SpoolRegions[g->mWallRegion] : nullptr;
  int32_t walls = wall && wall->items ? std::min(g->mWallItemCount, int32_t(wall->itemCount)) : 0;
  for (int32_t i = 0; i < walls; i++)
    modelBytes += uint32_t(ModelBytes(Spool_ModelAt(g->mWallRegion, wall->items[i].mModelIndex)));
  int32_t kills = 0, gaps = 0;
  for (KillRecord* k = g->mKills; k; k = k->mNext) {
    k->mItem = generated + walls + kills++;
    modelBytes += uint32_t(GenObjs_KillModelSize());
  }
  for (GapPiece* p = g->mGapPieces; p; p = p->mNext) {
    p->mItem = generated + walls + kills + gaps++;
    modelBytes += uint32_t(GenObjs_GapPieceSize());
  }
  const uint32_t n = uint32_t(generated + walls + kills + gaps);
  g->mTotalItems = int32_t(n);
  g->mKillCount = kills;
  g->mGapPieceCount = gaps;
  ParkMap.mLevelItemCount = n;
  ParkMap.mGeneratedItemCount = generated;
  // 7. The file.
  const SpoolRegion* mainRegion = g->mMainRegion >= 0 ? &SpoolRegions[g->mMainRegion] : nullptr;
  const uint32_t mainTextures = mainRegion && mainRegion->textureList ? mainRegion->textureList[0] : 0;
  const uint32_t wallTextures = wall && wall->textureList ? wall->textureList[0] : 0;
  const ZoneTable zones(g, !forPlay);
  const uint32_t zoneBytes = uint32_t(zones.Size());
  // The file runs: 12-byte head, item records, model count and table, models, zone packet and
  // terminator, index table, texture list, colours. With two items the table starts at 12 + 72 =
  // 84 and the models at 84 + 4 + 8 = 96.
  const uint32_t tableAt = 12 + ITEM_RECORD_BYTES * n;
  const uint32_t modelsAt = tableAt + 4 + 4 * n;
  const uint32_t packetsAt = modelsAt + modelBytes;
  const uint32_t indexAt = packetsAt + zoneBytes + 4;
  const uint32_t texturesAt = indexAt + 4 * n;
  // The grey ramp rides at the end of the file as a sized chunk: the renderer
  // reads a region's colour table only inside its file.
  const uint32_t coloursAt = texturesAt + 4 + 4 * (mainTextures + wallTextures) + 4;
  const uint32_t fileSize = coloursAt + 256 * 4;
  uint8_t* file = static_cast<uint8_t*>(Editor_AllocWhole(fileSize));
  if (file == nullptr) {
    ZV_ASSERT(0, "no room for the generated park");
    return 0;
  }
  // The models are written over their whole room below; the rest starts clear.
  std::memset(file, 0, modelsAt);
  std::memset(file + packetsAt, 0, fileSize - packetsAt);
  Set32(file, GENERATED_FILE_VERSION);
  Set32(file + 4, packetsAt);
  Set32(file + 8, n);
  CItem* items = n ? new CItem[n] : nullptr;
  // 8. Model table and models, items beside them.
  Set32(file + tableAt, n);
  uint8_t* at = file + modelsAt;
  uint32_t index = 0;
  // Fills the next item and its model table entry, then moves on by the bytes written. The model
  // must already lie at the write position, since its face count is read from there; the callers
  // ensure this by writing it first or within the call's arguments. The table holds game memory
  // offsets, not pointers.
  auto enter = [&](int32_t written, int32_t x, int32_t y, int32_t z) -> CItem* {
    CItem& it = items[index];
    it.mModelIndex = uint16_t(index);
    it.mRegion = uint8_t(region);
    it.mPos = CVector{x, y, z};
    it.mNext = index + 1 < n ? &items[index + 1] : nullptr;
    Set32(file + tableAt + 4 + 4 * index, GameMem_Offset(at));
    LevelGen_LastFaceCount += Get16(at + 6);
    at += written;
    index++;
    return &it;
  };
  // The first source item of each source model, found once for all models.
  const CItem* sourceItems[256];
  for (const CItem*& s : sourceItems) s = nullptr;
  if (mainRegion && mainRegion->items)
    for (uint32_t k = mainRegion->itemCount; k-- > 0;) {
      // Counting down lets the lowest item of each model overwrite the others, so the first one
      // wins.
      const uint16_t model = mainRegion->items[k].mModelIndex;
      if (model < 256) sourceItems[model] = &mainRegion->items[k];
    }
  GenObjs_OpenLightCache();
  size_t sized = 0;
  for (GenModel* list : {g->mModels, g->mFillers})
    for (GenModel* m = list; m; m = m->mNext) {
      // The sizes were stored in the same walk over models and fillers, so the running index pairs
      // each model with its own. Positions are multiplied by 4096 to reach 12-bit fixed point.
      const int32_t w = GenObjs_WriteModelSized(m, at, forPlay, sizes[sized++]);
      CItem* it = enter(w, m->mX * 4096, m->mY * 4096, m->mZ * 4096);
      if (const CItem* src = sourceItems[m->mSource->mId]) {
        it->mLightRGB[0] = src->mLightRGB[0];
        it->mLightRGB[2] = src->mLightRGB[2];
      }
    }
  GenObjs_CloseLightCache();
  for (int32_t i = 0; i < walls; i++) {
    const CItem& src = wall->items[i];
    const uint8_t* m = Spool_ModelAt(g->mWallRegion, src.mModelIndex);
    const int32_t bytes = ModelBytes(m);
    // Walls are copied from the theme's wall region byte for byte, and their items keep position,
    // angles, light and colour.
    if (bytes) std::memcpy(at, m, size_t(bytes));
    CItem* it = enter(bytes, src.mPos.x, src.mPos.y, src.mPos.z);
    it->mItemFlags = src.mItemFlags;
    it->mItemWord = src.mItemWord;
    it->mAngles = src.mAngles;
    std::memcpy(it->mLightRGB, src.mLightRGB, sizeof it->mLightRGB);
    it->mColour = src.mColour;
  }
  for (KillRecord* k = g->mKills; k; k = k->mNext)
    enter(GenObjs_WriteKillModel(k, at), (k->mX + PARK_CELL_UNITS) * 4096, 0, (k->mZ - PARK_CELL_UNITS) * 4096);
  for (GapPiece* p = g->mGapPieces; p; p = p->mNext) enter(GenObjs_WriteGapPiece(p, at), 0, 0, 0);
  // Room a model did not fill (none does) stays clear.
  if (at < file + packetsAt) std::memset(at, 0, size_t(file + packetsAt - at));
  // 9. Terminator, index table, textures.
  Set32(file + packetsAt + zoneBytes, PACKET_END);
  // The table doubles as the region's model checksums. Numbers from 1 upwards make each model's
  // value different and none of them 0.
  for (uint32_t i = 0; i < n; i++) Set32(file + indexAt + 4 * i, i + 1);
  Set32(file + texturesAt, mainTextures + wallTextures);
  uint32_t t = 0;
  for (const SpoolRegion* src : {mainRegion, wall}) {
    const uint32_t count = src == mainRegion ? mainTextures : wallTextures;
    for (uint32_t k = 0; k < count; k++, t++) {
      const uint32_t rec = src->textureList[1 + k];
      Set32(file + texturesAt + 4 + 4 * t, rec);
      // The new region lists the same texture records as the theme and the walls, so one more use
      // is counted for each before the theme's region is cleared further down. A usage of 0xFFFF
      // is left as it is.
      if (TextureRecord* tr = GameMem_Ptr<TextureRecord>(rec))
        if (tr->usage != 0xFFFF) tr->usage++;
    }
  }
  r.data = file;
  r.size = fileSize;
  r.heap = 1;
  r.items = items;
  r.itemCount = n;
  r.modelTable = reinterpret_cast<uint32_t*>(file + tableAt + 4);
  r.modelChecksums = reinterpret_cast<uint32_t*>(file + indexAt);
  r.textureList = reinterpret_cast<uint32_t*>(file + texturesAt);
  // The length of the colour chunk goes in the word just before it, which is what the extra 4
  // bytes in coloursAt are for.
  Set32(file + coloursAt - 4, 256 * 4);
  std::memcpy(file + coloursAt, LevelGen_ColourTable, 256 * 4);
  r.colours = file + coloursAt;
  r.TexturesInRAM = 1;
  r.state = SPOOL_STATE_PROCESSED;
  EnviroSlots[0] = region;
  EnviroSlots[1] = -1;
  EnviroChecksums[0] = r.modelChecksums;
  EnviroChecksums[1] = nullptr;
  EnviroItemList = items;
  // 10. For play the theme's main models are no longer needed.
  if (forPlay && g->mMainRegion >= 0) {
    ClearRegion(g->mMainRegion, 0, 0);
    g->mMainRegion = -1;
    // The source models pointed into the region just cleared. The rest of each record lives
    // outside it and stays, the rails among them, so CreateRails can still run below.
    for (int32_t i = 0; i < g->mSourceCount; i++) g->mSources[i].mModel = nullptr;
  }
  // 11. Zones.
  zones.Write(g, file + packetsAt);
  // The packet was written just above for these items.
  M3dZone_BuildWritten(0, file + packetsAt + 8, zoneBytes - 8);
  // 12.
  if (forPlay) {
    CreateRails(g);
  } else {
    for (GenModel* m = g->mModels; m; m = m->mNext) LevelGen_HideCoveredFillers(g, m, 0);
  }
  return 1;
}

int32_t Editor_GenerateLevel(LevelGenerator** out, int32_t forPlay) {
  // Builds a whole level from the park map. The generator is handed over through out even if the
  // build fails, and the caller then has to delete it.
  LevelGenerator* g = LevelGen_NewGenerator(forPlay);
  if (out) *out = g;
  // State 1 gets a fresh map before the build, and state 3 takes size and theme from a loaded
  // park. The theme is then loaded without clearing, so the map's pieces survive.
  if (ParkMap.mState == 1) {
    LevelGen_ResetParkMap(1);
    ParkMap.mState = 2;
  }
  int32_t theme = GenerateThemeNumber, size = GridSizeIndex;
  if (ParkMap.mState == 3) Editor_TakeLoadedPark(&size, &theme);
  // No valid theme or size equals -1, so LevelGen_LoadTheme sees a change and loads the models in
  // full.
  GenerateThemeNumber = -1;
  GridSizeIndex = -1;
  LevelGen_LoadTheme(g, theme, size, 0);
  if (!LevelGen_BuildLevel(g, nullptr, 1)) return 0;
  if (forPlay) LevelGen_BuildTriggerNodes(g);
  return 1;
}

void LevelGen_SetDrawDistance(LevelGenerator* g, int32_t halve) {
  if (g == nullptr) return;
  static const uint32_t back[4][2] = {
      {0x727272, 0x80000000u}, {0x303C3C, 0x80000000u}, {0x80000000u, 0x80000000u}, {0x80000000u, 0x80000000u}};
  static const uint32_t second[4][2] = {
      {0x727272, 0x80000000u}, {0x3C3C30, 0x80000000u}, {0x80000000u, 0x80000000u}, {0x80000000u, 0x80000000u}};
  static const int32_t start[2][3] = {{4000, 3000, 6500}, {3500, 3000, 7000}};
  static const int32_t range[2][3] = {{1024, 512, 2048}, {1024, 512, 2048}};
  const int32_t theme = GenerateThemeNumber >= 0 && GenerateThemeNumber < PARK_THEMES ? GenerateThemeNumber : 0;
  const int32_t editing = g->mForPlay ? 0 : 1;
  g->mBackColour = back[theme][editing];
  g->mSecondColour = second[theme][editing];
  BackgroundColour = g->mBackColour;
  DB_ApplyBackColour();
  // Column of the fog tables: 2 in the editor, 1 for the four game modes named below, 0 for the
  // others. The row changes for size index 4. In the editor on any other size the fog starts at
  // 6500 with a range of 2048, and halving gives 3250 and 1024.
  int32_t mode = 2;
  if (g->mForPlay)
    mode = (GameMode == GAMEMODE_SKATE || GameMode == GAMEMODE_TRICK || GameMode == GAMEMODE_GRAFFITI ||
            GameMode == GAMEMODE_TAG)
               ? 1
               : 0;
  const int32_t big = GridSizeIndex == 4 ? 1 : 0;
  g->mFogDistance = start[big][mode];
  g->mFogRange = range[big][mode];
  if (halve) {
    g->mFogDistance /= 2;
    g->mFogRange /= 2;
  }
  M3d_SetFog(10, g->mFogDistance, g->mFogRange);
}

void LevelGen_TuneDrawDistance(LevelGenerator* g) {
  if (g == nullptr || PrimPtr == nullptr || PrimLimit == nullptr) return;
  // Acts only when the primitive buffer is nearly full, and then draws the fog 5 percent closer:
  // 6500 becomes 6175, and the next time 5866. It doesn't move back out here;
  // LevelGen_SetDrawDistance sets the full distance again.
  if (PrimPtr + 64 < PrimLimit) return;
  g->mFogDistance = g->mFogDistance * 95 / 100;
  M3d_SetFog(10, g->mFogDistance, g->mFogRange);
}

// ---- Module entries ---------------------------------------------------------

void Editor_LoadModule() {}
void Editor_UnloadModule() {}

int32_t Editor_CallModule(int32_t entry, void* argument) {
  // Entries 0 and 1 return the result of their call, 2 and 3 return their own number, and an
  // unknown entry comes back unchanged. The argument matters to entry 3 alone, where it must be a
  // ParkSaveRequest.
  switch (entry) {
    case 0: return Editor_RunLevelEditor();
    case 1: return Editor_ModuleGenerate();
    case 2: Editor_ModuleRelease(); return 2;
    case 3: Editor_ModuleWriteSave(static_cast<ParkSaveRequest*>(argument)); return 3;
    default: return entry;
  }
}

int32_t Editor_ModuleGenerate() {
  LevelGenerator* g = nullptr;
  const int32_t built = Editor_GenerateLevel(&g, 1);
  // The generator is needed just for the build. The finished region belongs to ParkMap and stays
  // until Editor_ModuleRelease or another clear.
  LevelGen_DeleteGenerator(g);
  return built;
}

// The argument 0 clears the region but keeps the grey ramp allocated.
void Editor_ModuleRelease() { LevelGen_ClearGeneratedRegion(0); }

void Editor_ModuleWriteSave(ParkSaveRequest* request) {
  EDITOR_CHECK(request != nullptr, "no save request");
  if (request == nullptr) return;
  uint8_t* buffer = nullptr;
  // The writer supplies both the buffer and its size, and the two are passed on through the
  // request.
  request->mSize = uint32_t(LevelGen_WriteParkSave(&buffer));
  request->mBuffer = buffer;
}
