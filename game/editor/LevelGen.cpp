#include "game/editor/LevelGen.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/editor/EditorPieces2.h"
#include "game/engine/item.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/world/rail.h"
#include "game/world/trig.h"
#include "pc/debug.h"

void LevelGen_BuildLevel() {}

uint8_t GeneratedParkLoading = 0;
int32_t LevelGen_LastFaceCount = 0;

namespace {
constexpr int32_t LEVELS = PARK_SLOTS;

bool InGrid(const LevelGenerator* g, int32_t column, int32_t row) {
  return column >= 0 && row >= 0 && column < g->mWidth && row < g->mHeight;
}

ParkCell* FloorCell(LevelGenerator* g, int32_t column, int32_t row) {
  return InGrid(g, column, row) && g->mFloorTab ? &g->mFloorTab[row * g->mWidth + column] : nullptr;
}

GenModel** MapPlace(GenModel** map, const LevelGenerator* g, int32_t column, int32_t row, int32_t level) {
  if (map == nullptr || !InGrid(g, column, row) || level < 0 || level >= LEVELS) return nullptr;
  return &map[(row * g->mWidth + column) * LEVELS + level];
}

ParkCell* MapCell(int32_t column, int32_t row) {
  if (ParkMap.mGridTab == nullptr || row < 0 || row >= GridHeight || column < 0 || column >= GridWidth) return nullptr;
  ParkCell* r = ParkMap.mGridTab[row];
  return r ? &r[column] : nullptr;
}

uint16_t FillerId(int32_t level) { return uint16_t(EditorIds.mFixed[0][level]); }
uint16_t MergedFillerId(int32_t level) { return uint16_t(EditorIds.mFixed[2][level]); }
uint16_t PairFillerId(int32_t level) { return uint16_t(EditorIds.mFixed[1][level]); }

SourceRecord* SourceOf(LevelGenerator* g, int32_t id) {
  if (id < 0 || id >= g->mSourceCount || id >= LEVELGEN_SOURCES) return nullptr;
  return &g->mSources[id];
}

void PlaceModel(GenModel* m, int32_t column, int32_t row, int32_t slot, int32_t rotation) {
  const SourceRecord* r = m->mSource;
  m->mColumn = column;
  m->mRow = row;
  m->mSlot = slot;
  m->mRotation = rotation & 3;
  LevelGen_Footprint(r, rotation, &m->mWidth, &m->mDepth);
  m->mHeight = r->mHeight;
  static const int32_t xEdge[4] = {0, 2, 1, 3};
  static const int32_t zEdge[4] = {2, 1, 3, 0};
  m->mX = int16_t((column - GridWidth / 2) * PARK_CELL_UNITS + r->mEdge[xEdge[rotation & 3]]);
  m->mY = int16_t(-slot * PARK_LEVEL_UNITS);
  m->mZ = int16_t((GridHeight / 2 - row) * PARK_CELL_UNITS - r->mEdge[zEdge[rotation & 3]]);
}

// Enters a model at its footprint cells and levels of a map.
void EnterModel(LevelGenerator* g, GenModel** map, GenModel* m, const char* overlap) {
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

void ClearModel(LevelGenerator* g, GenModel** map, GenModel* m) {
  for (int32_t r = m->mRow; r < m->mRow + m->mDepth; r++)
    for (int32_t c = m->mColumn; c < m->mColumn + m->mWidth; c++)
      for (int32_t l = 0; l < LEVELS; l++) {
        GenModel** at = MapPlace(map, g, c, r, l);
        if (at && *at == m) *at = nullptr;
      }
}

void Append(GenModel** list, GenModel* m) {
  m->mNext = nullptr;
  while (*list) list = &(*list)->mNext;
  *list = m;
}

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

void DeleteModels(GenModel*& list) {
  while (list) {
    GenModel* next = list->mNext;
    GenObjs_DeleteModel(list);
    list = next;
  }
}

int32_t ModelTop(const GenModel* m) { return m->mSlot + (m->mSource ? m->mSource->mRealHeight : 1); }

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
  g->mMainRegion = g->mLightRegion = g->mWallRegion = -1;
  ParkMap.mGeneratedRegion = -1;
  LevelGen_AllocTables(g);
  GenObjs_ResetFaceBlocks(1);
  GenObjs_AllocThemeBuffers();
  FaceRemoval_AllocBuffer();
  g->mStep = 16;
  return g;
}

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
  g->mFloorTab = nullptr;
  g->mOutModelMap = nullptr;
  g->mFloorModelMap = nullptr;
}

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

void LevelGen_SetDrawDistance(LevelGenerator* g, int32_t halve) { (void)g, (void)halve; }
void LevelGen_ClearGeneratedRegion(int32_t freeColour) {
  (void)freeColour;
  ParkMap.mGeneratedRegion = -1;
}

// ---- Themes -------------------------------------------------------------

void LevelGen_UnloadSourceModels(LevelGenerator* g) {
  for (int32_t* region : {&g->mMainRegion, &g->mLightRegion, &g->mWallRegion}) {
    if (*region >= 0) ClearRegion(*region, 0, 0);
    *region = -1;
  }
  for (SourceRecord& r : g->mSources) {
    RailList_FreeStrings(r.mRails);
    r = SourceRecord{};
  }
  g->mSourceCount = 0;
  g->mWallItemCount = 0;
}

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
    if (items < 251 && models < 251) {
      const uint32_t n = models < uint32_t(LEVELGEN_SOURCES) ? models : uint32_t(LEVELGEN_SOURCES);
      g->mSourceCount = int32_t(n);
      for (uint32_t i = 0; i < n; i++) {
        SourceRecord& rec = g->mSources[i];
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

void LevelGen_ReadThemeTriggers(LevelGenerator* g, const char* name) {
  if (!Trig_Load(name)) return;
  const int32_t nodes = NumNodes;
  const uint32_t* checksums = g->mMainRegion >= 0 ? SpoolRegions[g->mMainRegion].modelChecksums : nullptr;
  for (int32_t i = 0; i < nodes; i++) {
    if (!Rail_IsNodeActive(i)) continue;
    int32_t trickob = -1;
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
      const int32_t next = Rail_GetNextNode(cur);
      RailPoint* p = RailPoint_New((pos.x >> 12) - src->mPos[0], (pos.y >> 12) - src->mPos[1],
                                   (pos.z >> 12) - src->mPos[2], Rail_GetNodeFlags(cur), 0);
      // Node 0 as the next node means none, even for a rail that starts there.
      RailString_AddPoint(s, p, next != 0 && next == i ? 1 : 0);
      if (next == 0 || next == i) break;
      cur = next;
      if (steps + 1 == nodes) ZV_ASSERT(0, "rail from node %d does not end", int(i));
    }
    if (s->mFirst && s->mFirst->mNext) Countpoints(s);
    RailString_OrientLoop(s);
  }
  Trig_Free();
}

void LevelGen_LoadTheme(LevelGenerator* g, int32_t theme, int32_t size, int32_t clear) {
  if (theme < 0) theme = GenerateThemeNumber;
  if (size < 0) size = GridSizeIndex;
  if (theme < 0 || theme >= PARK_THEMES) theme = 0;
  if (size < 0 || size >= PARK_GRID_SIZES) size = 1;
  LevelGen_ClearGeneratedRegion(1);
  if (g) LevelGen_EmptyLists(g);
  GenObjs_FreeThemeBuffers();
  if (theme == GenerateThemeNumber && size == GridSizeIndex) {
    GenObjs_AllocThemeBuffers();
    LevelGen_ResetParkMap(clear);
    LevelGen_SetDrawDistance(g, 0);
    return;
  }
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

void LevelGen_FillFloorTab(LevelGenerator* g) {
  if (g->mFloorTab == nullptr) return;
  for (int32_t row = 0; row < g->mHeight; row++)
    for (int32_t col = 0; col < g->mWidth; col++) {
      ParkCell* f = FloorCell(g, col, row);
      const ParkCell* c = MapCell(col, row);
      for (int32_t l = 0; l < LEVELS; l++) {
        f->mId[l] = PARK_EMPTY_ID;
        f->mRotation[l] = 0;
        if (c && c->mSlotCount > l) f->mId[l] = FillerId(l);
      }
      f->mSlotCount = c ? c->mSlotCount : 1;
    }
  for (int32_t l = 0; l < LEVELS; l++)
    for (int32_t row = 0; row < g->mHeight; row++)
      for (int32_t col = 0; col < g->mWidth; col++) {
        const ParkCell* c = MapCell(col, row);
        if (c == nullptr || l >= c->mSlotCount) continue;
        const uint16_t id = c->mId[l];
        if (id == PARK_EMPTY_ID || id == PARK_GAP_ID) continue;
        const SourceRecord* r = SourceOf(g, id);
        if (r == nullptr) continue;
        int32_t w, d;
        LevelGen_Footprint(r, c->mRotation[l], &w, &d);
        for (int32_t rr = row; rr < row + d; rr++) {
          EDITOR_CHECK(rr < g->mHeight, "incorrect z index into FloorTab");
          for (int32_t cc = col; cc < col + w; cc++) {
            ParkCell* f = FloorCell(g, cc, rr);
            if (f == nullptr) continue;
            if (r->mFlags & PIECE_RISER)
              for (int32_t k = l == 0 ? 1 : 0; k < r->mHeight; k++)
                if (l + k < LEVELS) f->mId[l + k] = PARK_EMPTY_ID;
            if (r->mFlags & PIECE_FLOOR_LEVEL) f->mId[l] = PARK_EMPTY_ID;
            if (g->mForPlay && (r->mFlags & PIECE_RAMP) && l >= 1) f->mId[l] = PARK_EMPTY_ID;
          }
        }
      }
  const int32_t mergeLevels = g->mForPlay ? LEVELS : 1;
  for (int32_t l = 0; l < mergeLevels; l++) {
    const uint16_t base = FillerId(l);
    for (int32_t row = 0; row + 1 < g->mHeight; row += 2)
      for (int32_t col = 0; col + 1 < g->mWidth; col += 2) {
        ParkCell* q[4] = {FloorCell(g, col, row), FloorCell(g, col + 1, row), FloorCell(g, col, row + 1),
                          FloorCell(g, col + 1, row + 1)};
        if (q[0]->mId[l] != base || q[1]->mId[l] != base || q[2]->mId[l] != base || q[3]->mId[l] != base) continue;
        q[0]->mId[l] = MergedFillerId(l);
        for (int32_t k = 1; k < 4; k++) q[k]->mId[l] = PARK_EMPTY_ID;
      }
    for (int32_t row = 0; row < g->mHeight; row++)
      for (int32_t col = 0; col < g->mWidth; col++) {
        ParkCell* f = FloorCell(g, col, row);
        if (f->mId[l] != base) continue;
        ParkCell* right = FloorCell(g, col + 1, row);
        ParkCell* below = FloorCell(g, col, row + 1);
        if (right && right->mId[l] == base) {
          f->mId[l] = PairFillerId(l);
          f->mRotation[l] = 0;
          right->mId[l] = PARK_EMPTY_ID;
        } else if (below && below->mId[l] == base) {
          f->mId[l] = PairFillerId(l);
          f->mRotation[l] = 3;
          below->mId[l] = PARK_EMPTY_ID;
        }
      }
  }
}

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
        m->mHeight = 1;
        EnterModel(g, g->mFloorModelMap, m, "overlapping models at (%d,%d,%d)");
        m->mNext = nullptr;
        *tail = m;
        tail = &m->mNext;
      }
    }
}

void LevelGen_DropRemovedModels(LevelGenerator* g) {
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

void LevelGen_BuildNeighbourLists(LevelGenerator* g) {
  for (GenModel* m = g->mModels; m; m = m->mNext) {
    m->mNeighbourCount = 0;
    for (int32_t l = 0; l < LEVELS; l++)
      for (int32_t c = m->mColumn; c < m->mColumn + m->mWidth; c++)
        AddNeighbourOnce(m, LevelGen_ModelAt(g, c, m->mRow + m->mDepth, l));
    m->mNeighboursPastDepth = m->mNeighbourCount;
    for (int32_t l = 0; l < LEVELS; l++)
      for (int32_t r = m->mRow; r < m->mRow + m->mDepth; r++)
        AddNeighbourOnce(m, LevelGen_ModelAt(g, m->mColumn + m->mWidth, r, l));
  }
}

void LevelGen_TrimModels(LevelGenerator* g) {
  for (GenModel* m = g->mModels; m; m = m->mNext) GenObjs_AddNeighbour(m);
  for (GenModel* m = g->mModels; m; m = m->mNext) m->mFlags &= ~(GENMODEL_CHANGED | GENMODEL_NEW | GENMODEL_VISITED);
}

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
      m->mGap = p;
      ends[e] = p;
    }
    ends[0]->mOther = ends[1];
    ends[1]->mOther = ends[0];
    if (gap.mKind == GAP_KIND_UNFINISHED) g->mSelectedGap = ends[0];
    *tail = ends[0];
    ends[0]->mNext = ends[1];
    tail = &ends[1]->mNext;
  }
}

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
  RailList_FreeStrings(g->mRails);
  g->mRails = GenObjs_BuildRails(g->mModels);
}

// ---- Editing one piece --------------------------------------------------

GenModel* LevelGen_PlacePieceModel(LevelGenerator* g, int32_t column, int32_t row, int32_t slot, int32_t rotation,
                                   int32_t id) {
  for (int32_t p = 0; p < 2; p++)
    if (id == EditorIds.mStart[p] && g->mStarts[p].mPresent) {
      int32_t at = g->mStarts[p].mSlot;
      LevelGen_RemovePieceModel(g, g->mStarts[p].mColumn, g->mStarts[p].mRow, &at, 1);
    }
  ParkCell* c = MapCell(column, row);
  EDITOR_CHECK(c != nullptr, "invalid z index into GridTab");
  SourceRecord* r = SourceOf(g, id);
  if (c == nullptr || r == nullptr || slot < 0 || slot >= LEVELS) return nullptr;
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
  if (m->mSource->mFlags & PIECE_RISER) {
    if (!force) return 0;
    for (int32_t r = m->mRow; r < m->mRow + m->mDepth; r++)
      for (int32_t c = m->mColumn; c < m->mColumn + m->mWidth; c++)
        if (LevelGen_ModelAt(g, c, r, m->mSlot + m->mHeight)) return 0;
  }
  m->mFlags |= GENMODEL_REMOVE;
  ClearModel(g, g->mOutModelMap, m);
  if (ParkCell* cell = MapCell(m->mColumn, m->mRow)) {
    cell->mId[m->mSlot] = PARK_EMPTY_ID;
    cell->mSlotCount = uint8_t(m->mSlot + 1);
  }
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
  for (int32_t n = 0; n < PARK_GAPS; n++) {
    ParkGap& g = ParkMap.mGaps[n];
    if (g.mKind == GAP_KIND_FREE) continue;
    for (int32_t e = 0; e < 2; e++)
      if (g.mColumn[e] == column && g.mSlot[e] == slot && g.mRow[e] == row) g.mKind = GAP_KIND_FREE;
  }
}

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
    const bool on = model && (p->mModel == model || (p->mOther && p->mOther->mModel == model));
    GenObjs_SetGapPieceVisible(p, on ? 1 : 0);
  }
}

void LevelGen_FlashGaps(LevelGenerator* g, int32_t on) {
  if (!on || g->mSelectedGap == nullptr) return;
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
  const int32_t left = 4000 - LevelGen_LastFaceCount;
  return left > 0 ? left : 0;
}
