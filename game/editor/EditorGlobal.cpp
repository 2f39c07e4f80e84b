/*
 * Holds the park being edited, with its cells, gaps, name and grid, and turns it into a save image
 * and back. ParkMap.mState orders the work: 0 is no memory, 1 freshly allocated, 3 a raw image
 * lying in the cell memory, 2 a map taken over from such an image. One writer serves both saving
 * and keeping a park, and one reader serves both loaded and kept parks. A kept park waits outside
 * the map's memory, so that the map can be freed and allocated again before the park is put back.
 */
#include "game/editor/EditorGlobal.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/editor/EditorPieces2.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/frontend/uitext.h"
#include "game/skater/career.h"
#include "pc/debug.h"

char ParkName[PARK_NAME_SIZE] = "Custom park name goes here     ";
uint8_t ParkNameIsDefault = 1;
uint8_t ParkNameState = 0;
uint32_t OverrideColour = 0;
uint32_t EnvMapMode = 0;
float EnvMapValues[2] = {0.0f, 0.0f};
int16_t DefaultLodDistance = 6000;

ParkMapRecord ParkMap{0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, PARK_CELL_UNITS, PARK_LEVEL_UNITS, nullptr, nullptr, -1};
int32_t GenerateThemeNumber = 0;
// Index, width and height have to change together: images are written with the live width and
// height, but the reader works these out from the stored index.
int32_t GridSizeIndex = 1;
int32_t GridWidth = 24;
int32_t GridHeight = 24;

namespace {
struct ParkGapListInit {
  ParkGapListInit(GapRow* rows) {
    for (int32_t i = 0; i < PARK_GAP_LIST_ROWS; i++) {
      // Ids count up from 2700, so row 3 gets 2703. The row after the last one carries GAP_ID_END
      // to close the list, which is why the array has one entry more.
      rows[i] = GapRow{1, 0, uint16_t(2700 + i), 250, {}};
      snprintf(rows[i].mName, sizeof rows[i].mName, "[JUST ABOUT 25 CHARS --%02d]", int(i));
    }
    rows[PARK_GAP_LIST_ROWS] = GapRow{0, 0, GAP_ID_END, 0, {}};
  }
};
}  // namespace
GapRow ParkGapList[PARK_GAP_LIST_ROWS + 1];
// Has to stay below ParkGapList: objects of one source file are initialised in order of
// definition, and the constructor writes into that array.
static const ParkGapListInit ParkGapListFilled(ParkGapList);

void Editor_SetParkName(const char* name, int32_t forgetFile) {
  if (name != nullptr) {
    // Cuts a long name to fit. The name must not point into ParkName itself, as snprintf does not
    // allow source and target to overlap.
    snprintf(ParkName, sizeof ParkName, "%s", name);
    ParkNameIsDefault = 0;
  } else {
    snprintf(ParkName, sizeof ParkName, "%s", UiTextTable[UITEXT_EMPTY_PARK]);
    ParkNameIsDefault = 1;
  }
  // The card manager's remembered park file lives with the save screens;
  // until they exist this state stands for it.
  if (forgetFile) ParkNameState = 0;
}

uint8_t EditorHighFaces = 0;

void Editor_ToggleHighFaces(int32_t high, int32_t region) {
  const uint8_t h = static_cast<uint8_t>(high != 0);
  // The light change below is relative, so asking twice for the same setting must do nothing, or
  // the shift would be applied twice.
  if (!CustomParkActive || h == EditorHighFaces) return;
  EditorHighFaces = h;
  if (region < 0 || region >= MAXPSXS) return;
  const SpoolRegion& r = SpoolRegions[region];
  if (r.items == nullptr || r.modelTable == nullptr) return;
  // The bytes wrap modulo 256, which makes the shift reversible: 100 - 127 is stored as 229, and
  // 229 + 127 comes back as 100.
  const int32_t delta = h ? -127 : 127;
  // Covers the first mGeneratedItemCount items, cut to the number the region really holds.
  int32_t n = ParkMap.mGeneratedItemCount;
  if (n > int32_t(r.itemCount)) n = int32_t(r.itemCount);
  for (int32_t i = 0; i < n; i++) {
    CItem& item = r.items[i];
    const uint8_t* model = Spool_ModelAt(region, item.mModelIndex);
    if (model == nullptr) continue;
    // The flags are the model's first two bytes, low byte first. Items whose model lacks 0x200
    // keep their light.
    const uint16_t flags = uint16_t(model[0] | model[1] << 8);
    if (!(flags & 0x200)) continue;
    item.mLightRGB[0] = uint8_t(item.mLightRGB[0] + delta);
    item.mLightRGB[2] = uint8_t(item.mLightRGB[2] + delta);
  }
}

// Forgets the setting without shifting light values back, so the next toggle takes the items as
// unshifted.
void Editor_ResetHighFaces() { EditorHighFaces = 0; }

// ---- The park map -----------------------------------------------------

void* Editor_Alloc(uint32_t size) { return Mem_Alloc(size, 1, 1); }
void* Editor_AllocWhole(uint32_t size) { return Mem_AllocUnfilled(size); }

// Heap 0, zero-filled, aligned for the host's pointers.
void* Editor_NewZeroed(uint32_t size) { return Mem_NewObject(size); }

void Editor_FreeZeroed(void* p) {
  if (p) Mem_DeleteObject(p);
}

// Allocates a block just where its pointer is null, then names the park as empty. A name that is
// to last must therefore be set after this call, as Editor_RestoreKeptPark does.
void Editor_AllocParkMap() {
  EDITOR_CHECK(ParkMap.mState == 0, "map already in memory");
  if (ParkMap.mGridTab == nullptr) {
    // Heap blocks are 4-aligned; the pointers need their own alignment.
    ParkMap.mGridTabBlock = Mem_Alloc(sizeof(ParkCell*) * PARK_ROWS_MAX + 4, 1, 1);
    // With 8-byte pointers, a block at 0x1004 gives a table at 0x1008; the 4 extra bytes pay for
    // that move. mGridTabBlock keeps the true start, which is what has to be freed.
    uintptr_t at = reinterpret_cast<uintptr_t>(ParkMap.mGridTabBlock);
    at = (at + alignof(ParkCell*) - 1) & ~uintptr_t(alignof(ParkCell*) - 1);
    ParkMap.mGridTab = ParkMap.mGridTabBlock ? reinterpret_cast<ParkCell**>(at) : nullptr;
  }
  if (ParkMap.mCells == nullptr)
    ParkMap.mCells = static_cast<ParkCell*>(Mem_Alloc(sizeof(ParkCell) * PARK_MAX_CELLS, 1, 1));
  if (ParkMap.mGaps == nullptr) ParkMap.mGaps = static_cast<ParkGap*>(Mem_Alloc(sizeof(ParkGap) * PARK_GAPS, 1, 1));
  if (ParkMap.mGridTab) {
    // Just row 0 is usable until LevelGen_ResetParkMap lays out the rows for the current grid.
    for (int32_t r = 0; r < PARK_ROWS_MAX; r++) ParkMap.mGridTab[r] = nullptr;
    ParkMap.mGridTab[0] = ParkMap.mCells;
  }
  ParkMap.mState = 1;
  Editor_SetParkName(nullptr, 1);
}

void Editor_FreeParkMap() {
  EDITOR_CHECK(ParkMap.mState != 0, "map already freed");
  Mem_Free(ParkMap.mCells);
  Mem_Free(ParkMap.mGridTabBlock);
  ParkMap.mGridTabBlock = nullptr;
  Mem_Free(ParkMap.mGaps);
  ParkMap.mCells = nullptr;
  ParkMap.mGridTab = nullptr;
  ParkMap.mGaps = nullptr;
  // These two are second pointers into the blocks just freed, set by LevelGen_ResetParkMap, so
  // they must go as well.
  ParkMap.mMapRows = nullptr;
  ParkMap.mMapGaps = nullptr;
  ParkMap.mState = 0;
}

namespace {
void ClearHighScores() {
  for (HighScoreEntry& e : Career.mHighScores[PARK_LEVEL_INDEX]) {
    std::memcpy(e.mInitials, "AAA", 3);
    e.mScore = 0;
  }
}

void ClearGap(ParkGap& g, int32_t n) {
  std::memset(&g, 0, sizeof g);
  g.mKind = GAP_KIND_FREE;
  // The index counts from 0 and the shown name from 1, so gap 0 becomes "Gap 1".
  snprintf(g.mName, sizeof g.mName, "Gap %d", int(n + 1));
  g.mPointValueIndex = 0;
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Reads byte by byte, low byte first, so the image needs no alignment and does not depend on the
// host's byte order. The top byte is widened to unsigned first, to keep the shift out of the sign
// bit.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Copies a name field into a gap name, stopping at its terminator or at the
// end of the field, whichever comes first.
void CopyName(char* dst, const uint8_t* src, int32_t field) {
  int32_t n = 0;
  while (n < field && n < PARK_GAP_NAME_SIZE - 1 && src[n] != 0) {
    dst[n] = char(src[n]);
    n++;
  }
  dst[n] = 0;
}

constexpr int32_t IMAGE_HEADER = 12;
constexpr int32_t IMAGE_GAP_BYTES = 36;
constexpr int32_t IMAGE_TAIL = PARK_GAPS * IMAGE_GAP_BYTES + 8 * 8;  // 424
}  // namespace

// With clear at 0 it just points the rows at the current grid and keeps the contents; otherwise it
// also empties cells, gaps and the park's high scores. Rows are packed without space between them:
// at width 24, row 2 starts at cell 48. After a change of grid size the row pointers are wrong
// until this runs again.
int32_t LevelGen_ResetParkMap(int32_t clear) {
  EDITOR_CHECK(ParkMap.mCells != nullptr && ParkMap.mGridTab != nullptr, "level map memory has not been allocated");
  EDITOR_CHECK(ParkMap.mGaps != nullptr, "gap table has not been allocated");
  if (ParkMap.mCells != nullptr && ParkMap.mGridTab != nullptr) {
    for (int32_t r = 0; r < PARK_ROWS_MAX; r++)
      ParkMap.mGridTab[r] = r < GridHeight ? ParkMap.mCells + r * GridWidth : nullptr;
  }
  ParkMap.mMapRows = ParkMap.mGridTab;
  ParkMap.mMapGaps = ParkMap.mGaps;
  ParkMap.mCellSize = PARK_CELL_UNITS;
  ParkMap.mHeightStep = PARK_LEVEL_UNITS;
  if (clear) {
    if (ParkMap.mCells != nullptr) {
      for (int32_t i = 0; i < GridWidth * GridHeight && i < PARK_MAX_CELLS; i++) {
        ParkCell& c = ParkMap.mCells[i];
        for (int32_t k = 0; k < PARK_SLOTS; k++) {
          c.mId[k] = PARK_EMPTY_ID;
          c.mRotation[k] = 0;
        }
        // An empty cell still counts one slot, holding the empty id. ParkIsEmpty looks for this
        // form, and the reader refuses a count of 0.
        c.mSlotCount = 1;
      }
    }
    if (ParkMap.mGaps != nullptr)
      for (int32_t g = 0; g < PARK_GAPS; g++) ClearGap(ParkMap.mGaps[g], g);
    ClearHighScores();
  }
  ParkMap.mGeneratedRegion = -1;
  return -1;
}

int32_t LevelGen_ParkImageSize(int32_t sizeIndex) {
  if (sizeIndex < 0 || sizeIndex >= PARK_GRID_SIZES) return 0;
  const int32_t cells = int32_t(ParkGridSizes[sizeIndex][0] * ParkGridSizes[sizeIndex][1]);
  // Cuts down to a multiple of 128 after adding the fixed part. A 24 by 24 grid gives 559 + 4608 =
  // 5167, cut to 5120, which holds the 12 + 4608 + 424 = 5044 bytes written.
  return (559 + 8 * cells) & ~127;
}

namespace {
// Same sum as LevelGen_ParkImageSize, but from the live grid; the two must stay in step.
int32_t ImageSize() { return (559 + 8 * GridWidth * GridHeight) & ~127; }

// The image of the current map into b, of ImageSize() bytes.
void WriteImage(uint8_t* b, int32_t size) {
  const int32_t cells = GridWidth * GridHeight;
  std::memset(b, 0, size_t(size));
  Put32(b, PARK_SAVE_VERSION);
  Put32(b + 4, uint32_t(GridSizeIndex));
  Put32(b + 8, uint32_t(GenerateThemeNumber));
  uint8_t* p = b + IMAGE_HEADER;
  for (int32_t i = 0; i < cells; i++, p += 8) {
    const ParkCell& c = ParkMap.mCells[i];
    // A cell takes 8 bytes: one id byte per slot, then at byte 6 a word with the slot count in
    // bits 0 to 2 and the rotation of slot k at bit 3 + 2k. A count of 2 with rotations 1 and 3
    // gives 2 + 8 + 96 = 106.
    uint32_t bits = c.mSlotCount & 7u;
    for (int32_t k = 0; k < PARK_SLOTS; k++) {
      // 255 marks an empty slot, so a piece whose saved number was 255 would read back as empty.
      p[k] = c.mId[k] == PARK_EMPTY_ID ? 255 : uint8_t(TranslatePieceOut(c.mId[k]));
      bits |= uint32_t(c.mRotation[k] & 3) << (3 + 2 * k);
    }
    Put16(p + 6, bits);
  }
  for (int32_t g = 0; g < PARK_GAPS; g++, p += IMAGE_GAP_BYTES) {
    ParkGap& gap = ParkMap.mGaps[g];
    // An unfinished gap is not saved. Writing also frees it in the live map, not just in the
    // image.
    if (gap.mKind == GAP_KIND_UNFINISHED) gap.mKind = GAP_KIND_FREE;
    for (int32_t e = 0; e < 2; e++) {
      p[0 + e] = gap.mColumn[e];
      p[2 + e] = gap.mSlot[e];
      p[4 + e] = gap.mRow[e];
    }
    Put16(p + 6, uint32_t(gap.mEdgeStart[0] & 15) | uint32_t(gap.mEdgeEnd[0] & 15) << 4 |
                     uint32_t(gap.mEdgeStart[1] & 15) << 8 | uint32_t(gap.mEdgeEnd[1] & 15) << 12);
    // Two bits per side, with the kind above them: sides 1 and 2 with kind 3 give 1 + 8 + 48 = 57.
    Put16(p + 8, uint32_t(gap.mSide[0] & 3) | uint32_t(gap.mSide[1] & 3) << 2 | uint32_t(gap.mKind) << 4);
    p[10] = uint8_t(gap.mPointValueIndex);
    // At most 24 characters, so the terminator lands at byte 35 at the latest, the last one of the
    // 36-byte record.
    const size_t len = strnlen(gap.mName, 24);
    std::memcpy(p + 11, gap.mName, len);
    p[11 + len] = 0;
  }
  for (const HighScoreEntry& e : Career.mHighScores[PARK_LEVEL_INDEX]) {
    std::memcpy(p, e.mInitials, 3);
    p[3] = uint8_t(e.mSkater);
    Put32(p + 4, e.mScore);
    p += 8;
  }
}
}  // namespace

// The caller gets the buffer through outBuffer and has to free it. If the allocation fails,
// outBuffer receives null and the size returned is 0.
int32_t LevelGen_WriteParkSave(uint8_t** outBuffer) {
  const int32_t size = ImageSize();
  uint8_t* b = static_cast<uint8_t*>(Editor_Alloc(uint32_t(size)));
  if (outBuffer) *outBuffer = b;
  if (b == nullptr) return 0;
  WriteImage(b, size);
  return size;
}

// Makes the checks that can refuse an image before it writes to the map, so a return of 0 leaves
// cells, gaps and scores untouched and the outputs at the current size and theme. The image must
// not lie in ParkMap.mCells, which is overwritten while the image is still being read. It must
// also be writable, as bad score entries are patched in place.
int32_t LevelGen_ReadParkSave(uint8_t* image, uint32_t byteCount, int32_t* outSizeIndex, int32_t* outTheme) {
  int32_t dummySize = 0, dummyTheme = 0;
  if (outSizeIndex == nullptr) outSizeIndex = &dummySize;
  if (outTheme == nullptr) outTheme = &dummyTheme;
  *outSizeIndex = GridSizeIndex;
  *outTheme = GenerateThemeNumber;
  if (image == nullptr || byteCount < IMAGE_HEADER) {
    ZV_ASSERT(0, "park image too short (%u bytes)", byteCount);
    return 0;
  }
  const uint32_t version = Get32(image);
  if (version != PARK_SAVE_VERSION && version != PARK_SAVE_VERSION_OLD) {
    Debug_Printf("\nINCORRECT SKATE PARK SAVE FILE VERSION!!!\n");
    Debug_Printf("Current version is: %d\n", int(PARK_SAVE_VERSION));
    Debug_Printf("Version in file is: %d\n\n", int(version));
    ZV_ASSERT(0, "incorrect skate park version %d", int(version));
    return 0;
  }
  const uint32_t sizeIndex = Get32(image + 4);
  const uint32_t theme = Get32(image + 8);
  // Both numbers are unsigned here, so a negative one shows up as a huge one and fails the same
  // test.
  if (sizeIndex >= uint32_t(PARK_GRID_SIZES) || theme >= uint32_t(PARK_THEMES)) {
    ZV_ASSERT(0, "park image has size %u, theme %u", sizeIndex, theme);
    return 0;
  }
  // Cells are counted by the image's own grid. The Grid globals stay as they are; the caller
  // learns the new size through outSizeIndex.
  const int32_t w = int32_t(ParkGridSizes[sizeIndex][0]);
  const int32_t h = int32_t(ParkGridSizes[sizeIndex][1]);
  const int32_t cells = w * h;
  if (byteCount < uint32_t(IMAGE_HEADER + 8 * cells + IMAGE_TAIL)) {
    ZV_ASSERT(0, "park image too short (%u bytes)", byteCount);
    return 0;
  }
  // A separate pass, so that a bad cell near the end is found before any cell of the map has been
  // replaced.
  for (int32_t i = 0; i < cells; i++) {
    const uint32_t count = Get16(image + IMAGE_HEADER + 8 * i + 6) & 7u;
    if (count < 1 || count > uint32_t(PARK_SLOTS)) {
      ZV_ASSERT(0, "park image cell %d has %u slots", int(i), count);
      return 0;
    }
  }
  if (ParkMap.mCells == nullptr || ParkMap.mGaps == nullptr) {
    ZV_ASSERT(0, "level map memory has not been allocated");
    return 0;
  }
  if (version == PARK_SAVE_VERSION_OLD) {
    Debug_Printf("\nOUTDATED SKATE PARK SAVE FILE VERSION!!!\n");
    Debug_Printf("You must save the file to update it to the current version\n");
    Debug_Printf("Current version is: %d\n", int(PARK_SAVE_VERSION));
    Debug_Printf("Version in file is: %d\n\n", int(version));
  }
  *outSizeIndex = int32_t(sizeIndex);
  *outTheme = int32_t(theme);
  const uint8_t* p = image + IMAGE_HEADER;
  for (int32_t i = 0; i < cells; i++, p += 8) {
    ParkCell& c = ParkMap.mCells[i];
    const uint32_t bits = Get16(p + 6);
    c.mSlotCount = uint8_t(bits & 7);
    for (int32_t k = 0; k < PARK_SLOTS; k++) {
      // A negative id, from the 255 mark or from the translation, becomes an empty slot.
      const int32_t id = p[k] == 255 ? -1 : TranslatePieceIn(p[k]);
      c.mId[k] = id < 0 ? PARK_EMPTY_ID : uint16_t(id);
      c.mRotation[k] = uint8_t((bits >> (3 + 2 * k)) & 3);
    }
  }
  for (int32_t g = 0; g < PARK_GAPS; g++, p += IMAGE_GAP_BYTES) {
    ParkGap& gap = ParkMap.mGaps[g];
    for (int32_t e = 0; e < 2; e++) {
      gap.mColumn[e] = p[0 + e];
      gap.mSlot[e] = p[2 + e];
      gap.mRow[e] = p[4 + e];
    }
    const uint32_t edges = Get16(p + 6);
    gap.mEdgeStart[0] = uint8_t(edges & 15);
    gap.mEdgeEnd[0] = uint8_t((edges >> 4) & 15);
    gap.mEdgeStart[1] = uint8_t((edges >> 8) & 15);
    gap.mEdgeEnd[1] = uint8_t((edges >> 12) & 15);
    // Both layouts fill 36 bytes. The current one has a word for sides and kind, the point value
    // at byte 10 and 25 name bytes; the old one packs sides and kind into one byte, so the point
    // value sits at 9 and 26 bytes are left for the name.
    if (version == PARK_SAVE_VERSION) {
      const uint32_t sides = Get16(p + 8);
      gap.mSide[0] = uint8_t(sides & 3);
      gap.mSide[1] = uint8_t((sides >> 2) & 3);
      gap.mKind = uint8_t(sides >> 4);
      gap.mPointValueIndex = p[10];
      CopyName(gap.mName, p + 11, 25);
    } else {
      gap.mSide[0] = uint8_t(p[8] & 3);
      gap.mSide[1] = uint8_t((p[8] >> 2) & 3);
      gap.mKind = uint8_t(p[8] >> 4);
      gap.mPointValueIndex = p[9];
      CopyName(gap.mName, p + 10, 26);
    }
    if (gap.mKind == GAP_KIND_FREE) continue;
    // A gap whose ends lie off the grid, or whose edge or point value has
    // no meaning, would send the generator outside its tables: free it.
    bool bad = gap.mPointValueIndex > 15;
    for (int32_t e = 0; e < 2; e++)
      bad = bad || gap.mColumn[e] >= w || gap.mRow[e] >= h || gap.mSlot[e] >= PARK_SLOTS || gap.mEdgeStart[e] > 3 ||
            gap.mEdgeEnd[e] > 3;
    if (bad) {
      ZV_ASSERT(0, "gap %d of the park image lies outside the park", int(g));
      gap.mKind = GAP_KIND_FREE;
    }
  }
  for (int32_t s = 0; s < 8; s++, p += 8) {
    uint8_t* entry = image + (p - image);
    // A length of 3 means no zero among the three initials. An entry of the current version that
    // fails this is reset to AAA with score 0; entries of the old version are taken as they are.
    if (version == PARK_SAVE_VERSION && strnlen(reinterpret_cast<const char*>(entry), 3) != 3) {
      std::memcpy(entry, "AAA", 3);
      Put32(entry + 4, 0);
    }
    HighScoreEntry& e = Career.mHighScores[PARK_LEVEL_INDEX][s];
    std::memcpy(e.mInitials, entry, 3);
    e.mSkater = int8_t(entry[3]);
    e.mScore = Get32(entry + 4);
  }
  return 1;
}

// Carries the pieces over to another theme by way of their saved numbers. The first loop must
// finish before EditorPieces_SetTheme, and the second must come after it; in between, mId holds
// saved numbers and not piece ids. Pieces whose translation comes back negative become empty
// slots.
void LevelGen_RetranslateTheme(int32_t theme) {
  const int32_t cells = GridWidth * GridHeight;
  if (ParkMap.mCells == nullptr) return;
  for (int32_t i = 0; i < cells && i < PARK_MAX_CELLS; i++) {
    ParkCell& c = ParkMap.mCells[i];
    for (int32_t k = 0; k < c.mSlotCount && k < PARK_SLOTS; k++)
      if (c.mId[k] != PARK_EMPTY_ID) c.mId[k] = uint16_t(TranslatePieceOut(c.mId[k]));
  }
  EditorPieces_SetTheme(theme);
  for (int32_t i = 0; i < cells && i < PARK_MAX_CELLS; i++) {
    ParkCell& c = ParkMap.mCells[i];
    for (int32_t k = 0; k < c.mSlotCount && k < PARK_SLOTS; k++) {
      if (c.mId[k] == PARK_EMPTY_ID) continue;
      const int32_t id = TranslatePieceIn(c.mId[k]);
      c.mId[k] = id < 0 ? PARK_EMPTY_ID : uint16_t(id);
    }
  }
}

void Editor_TakeLoadedPark(int32_t* outSizeIndex, int32_t* outTheme) {
  ParkMap.mState = 2;
  // The image lies in the very cells the reader fills, so it is read from a copy. If the copy
  // cannot be allocated, a length of 0 makes the reader refuse and the map is cleared.
  uint8_t* copy = static_cast<uint8_t*>(Mem_Alloc(PARK_IMAGE_MAX_BYTES, 0, 1));
  if (copy != nullptr && ParkMap.mCells != nullptr) std::memcpy(copy, ParkMap.mCells, PARK_IMAGE_MAX_BYTES);
  LevelGen_ResetParkMap(0);
  if (!LevelGen_ReadParkSave(copy, copy ? PARK_IMAGE_MAX_BYTES : 0, outSizeIndex, outTheme))
    LevelGen_ResetParkMap(1);  // the cell memory holds the refused image
  Mem_Free(copy);
}

namespace {
// The park kept over a normal level, outside the game's heaps, which the
// level takes whole.
std::vector<uint8_t> KeptParkImage;
// Lets a whole image lie in the cell memory, which Editor_TakeLoadedPark and Editor_KeepPark read
// at full length whatever the park's real size.
static_assert(sizeof(ParkCell) * PARK_MAX_CELLS >= size_t(PARK_IMAGE_MAX_BYTES));
char KeptParkName[PARK_NAME_SIZE] = {};
uint8_t KeptParkNameIsDefault = 1;

bool ParkIsEmpty() {
  for (int32_t i = 0; i < GridWidth * GridHeight && i < PARK_MAX_CELLS; i++) {
    const ParkCell& c = ParkMap.mCells[i];
    if (c.mSlotCount != 1 || c.mId[0] != PARK_EMPTY_ID) return false;
  }
  for (int32_t g = 0; g < PARK_GAPS; g++)
    if (ParkMap.mGaps[g].mKind != GAP_KIND_FREE && ParkMap.mGaps[g].mKind != GAP_KIND_UNFINISHED) return false;
  return true;
}
}  // namespace

void Editor_KeepPark() {
  // Emptied first, so that each early return below leaves nothing to restore.
  KeptParkImage.clear();
  if (ParkMap.mCells == nullptr || ParkMap.mGaps == nullptr) return;
  if (ParkMap.mState == 3) {
    // A loaded image not yet parsed is kept as it stands.
    const uint8_t* cells = reinterpret_cast<const uint8_t*>(ParkMap.mCells);
    KeptParkImage.assign(cells, cells + PARK_IMAGE_MAX_BYTES);
  } else if (ParkMap.mState == 2) {
    const bool grid = GridSizeIndex >= 0 && GridSizeIndex < PARK_GRID_SIZES && GenerateThemeNumber >= 0 &&
                      GenerateThemeNumber < PARK_THEMES;
    // The reader would refuse an index or theme out of range, so such a park is not kept, and
    // neither is an empty one.
    if (!grid || ParkIsEmpty()) return;
    KeptParkImage.resize(size_t(ImageSize()));
    WriteImage(KeptParkImage.data(), int32_t(KeptParkImage.size()));
  } else {
    return;
  }
  std::memcpy(KeptParkName, ParkName, sizeof KeptParkName);
  KeptParkNameIsDefault = ParkNameIsDefault;
}

int32_t Editor_RestoreKeptPark() {
  if (KeptParkImage.empty()) return 0;
  // Needs a map straight from Editor_AllocParkMap; in another state the cells may hold a park that
  // the copy would overwrite.
  if (ParkMap.mState != 1 || ParkMap.mCells == nullptr) {
    ZV_ASSERT(0, "no fresh park map to restore the kept park into");
    return 0;
  }
  // Read back by the next level build, as a loaded park file is.
  std::memcpy(ParkMap.mCells, KeptParkImage.data(), KeptParkImage.size());
  ParkMap.mState = 3;
  if (KeptParkNameIsDefault) {
    Editor_SetParkName(nullptr, 0);
  } else {
    KeptParkName[PARK_NAME_SIZE - 1] = 0;
    Editor_SetParkName(KeptParkName, 0);
  }
  // Swapping with an empty vector gives the memory back, where clear would keep its capacity. A
  // second call then finds nothing and returns 0.
  std::vector<uint8_t>().swap(KeptParkImage);
  return 1;
}
