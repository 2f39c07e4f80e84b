// Zone grid set-up. The line walk and the face tests over the grid live here
// too once collision is in.
#include "game/engine/zone.h"

#include <cstring>

#include "game/engine/item.h"
#include "game/engine/spool.h"
#include "pc/debug.h"
#include "pc/platform/gamemem.h"

ZoneGrid M3dZoneGrids[2];
ZoneGrid& M3dZoneGrid = M3dZoneGrids[0];

namespace {

// Copying the bytes lets a word be read from a chunk pointer of any alignment.
uint32_t Word(const uint8_t* p, uint32_t i) {
  uint32_t v;
  std::memcpy(&v, p + 4 * i, 4);
  return v;
}

struct ZoneHeader {
  int32_t minX, minZ, maxX, maxZ;
  int32_t nx, nz;
};

ZoneHeader ReadHeader(const uint8_t* p) {
  ZoneHeader h;
  h.minX = int32_t(Word(p, 0));
  h.minZ = int32_t(Word(p, 1));
  h.maxX = int32_t(Word(p, 2));
  h.maxZ = int32_t(Word(p, 3));
  uint32_t counts = Word(p, 4);
  // Both counts share one word and are sign-extended, so 0xFFFF reads as -1 and fails the lower
  // bound in the checks.
  h.nx = int16_t(counts & 0xFFFF);
  h.nz = int16_t(counts >> 16);
  return h;
}

}  // namespace

// After five header words, each cell has two words that are skipped here, a count, that many item
// indices and a closing zero. A cell with two items therefore takes 6 words.
int32_t M3dZone_Check(const void* chunk, uint32_t size, uint32_t itemCount) {
  const uint8_t* p = static_cast<const uint8_t*>(chunk);
  if (p == nullptr || size < 20) {
    ZV_ASSERT(0, "Zone chunk too short");
    return 0;
  }
  const ZoneHeader h = ReadHeader(p);
  ZV_ASSERT(h.nx <= ZONE_MAX_CELLS, "ZONE WIDTH TOO LARGE");
  ZV_ASSERT(h.nz <= ZONE_MAX_CELLS, "ZONE HEIGHT\tTOO LARGE");
  if (h.nx < 1 || h.nz < 1 || h.nx > ZONE_MAX_CELLS || h.nz > ZONE_MAX_CELLS) return 0;
  // A cell size of 0 would divide by zero in every walk.
  if (h.maxX <= h.minX || h.maxZ < h.minZ || (int64_t(h.maxX) - h.minX) / h.nx <= 0) {
    ZV_ASSERT(0, "Zone box empty");
    return 0;
  }
  const uint32_t words = size / 4;
  uint32_t w = 5;
  for (int32_t c = 0; c < h.nx * h.nz; c++) {
    // The words left are compared by subtraction, which cannot wrap: at least 5 words exist, and
    // both tests keep w within them.
    if (words - w < 4) {
      ZV_ASSERT(0, "Zone cells run past the chunk");
      return 0;
    }
    const uint32_t n = Word(p, w + 2);
    if (n > words - w - 4) {
      ZV_ASSERT(0, "Zone cells run past the chunk");
      return 0;
    }
    for (uint32_t i = 0; i < n; i++) {
      if (Word(p, w + 3 + i) >= itemCount) {
        ZV_ASSERT(0, "Zone item index out of range");
        return 0;
      }
    }
    // The closing zero matters because the grid keeps a list's address without its count, so a
    // reader has nothing else to stop on.
    if (Word(p, w + 3 + n) != 0) {
      ZV_ASSERT(0, "Zone cell list not ended");
      return 0;
    }
    w += 4 + n;
  }
  return 1;
}

namespace {
// The grid of a slot from a chunk known sound, over its region's items.
void Install(int32_t slot, const SpoolRegion& r, void* chunk) {
  uint8_t* p = static_cast<uint8_t*>(chunk);
  const ZoneHeader h = ReadHeader(p);
  // Clearing first removes old list pointers from cells that lie outside the new nx by nz.
  M3dZone_Clear(slot);
  ZoneGrid& g = M3dZoneGrids[slot];
  g.minX = h.minX;
  g.minZ = h.minZ;
  g.maxX = h.maxX;
  g.maxZ = h.maxZ;
  g.nx = int16_t(h.nx);
  g.nz = int16_t(h.nz);
  // The width is taken in 64 bits because a box from a large negative to a large positive edge
  // overflows 32. From -400 to 600 over 4 cells gives 250.
  g.cellSize = int32_t((int64_t(h.maxX) - h.minX) / h.nx);
  uint32_t w = 5;
  // The chunk holds its cells with x running fastest, while the grid is indexed [x][z].
  for (int32_t z = 0; z < h.nz; z++) {
    for (int32_t x = 0; x < h.nx; x++) {
      const uint32_t n = Word(p, w + 2);
      uint8_t* list = p + 4 * (w + 3);
      for (uint32_t i = 0; i < n; i++) {
        const uint32_t index = Word(list, i);
        const uint32_t off = GameMem_Offset(&r.items[index]);
        // The index is overwritten by the item's offset, so the same chunk cannot be checked or
        // installed again until its indices are written anew.
        std::memcpy(list + 4 * i, &off, 4);
      }
      // The image is word-aligned, so the list can be read as words.
      g.cells[x][z] = reinterpret_cast<uint32_t*>(list);
      w += 4 + n;
    }
  }
  g.present = 1;
}
}  // namespace

int32_t M3dZone_Build(int32_t slot, void* chunk, uint32_t size) {
  const int32_t region = (slot == 0 || slot == 1) ? EnviroSlots[slot] : -1;
  if (region < 0 || region >= MAXPSXS) {
    ZV_ASSERT(0, "Zone chunk outside the environment");
    return 0;
  }
  SpoolRegion& r = SpoolRegions[region];
  // A region without items counts as having none, so a chunk that lists any item fails.
  if (!M3dZone_Check(chunk, size, r.items ? r.itemCount : 0)) return 0;
  Install(slot, r, chunk);
  return 1;
}

// The cell lists are taken on the caller's word, but the header is still tested, since Install
// divides by nx and indexes the fixed cell array with both counts.
int32_t M3dZone_BuildWritten(int32_t slot, void* chunk, uint32_t size) {
  const int32_t region = (slot == 0 || slot == 1) ? EnviroSlots[slot] : -1;
  const uint8_t* p = static_cast<const uint8_t*>(chunk);
  bool sound = region >= 0 && region < MAXPSXS && p != nullptr && size >= 20 && SpoolRegions[region].items;
  if (sound) {
    const ZoneHeader h = ReadHeader(p);
    sound = h.nx >= 1 && h.nz >= 1 && h.nx <= ZONE_MAX_CELLS && h.nz <= ZONE_MAX_CELLS && h.maxX > h.minX &&
            h.maxZ >= h.minZ && (int64_t(h.maxX) - h.minX) / h.nx > 0;
  }
  // Anything else goes the checked way, which reports it.
  if (!sound) return M3dZone_Build(slot, chunk, size);
  Install(slot, SpoolRegions[region], chunk);
  return 1;
}

void M3dZone_Clear(int32_t grid) {
  if (grid != 0 && grid != 1) return;
  M3dZoneGrids[grid].present = 0;
  // The lists belong to the region's image, so only the pointers are dropped and nothing is freed.
  std::memset(M3dZoneGrids[grid].cells, 0, sizeof(M3dZoneGrids[grid].cells));
}

void M3dZone_Reset() {
  M3dZone_Clear(0);
  M3dZone_Clear(1);
}

const uint32_t* M3dZone_Cell(int32_t x, int32_t z, int32_t slot) {
  if (slot != 0 && slot != 1) return nullptr;
  const ZoneGrid& g = M3dZoneGrids[slot];
  if (!g.present || x < 0 || z < 0 || x >= g.nx || z >= g.nz) return nullptr;
  // An empty cell of a built grid gives a list that starts with its zero, not null.
  return g.cells[x][z];
}
