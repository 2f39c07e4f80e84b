// Palette slots and records.
#include "game/engine/palette.h"

#include <cstring>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"

// Hands out palette slots from two pools, 16- and 256-colour, whose byte maps hold 1 for free, and
// keeps palette records on a doubly linked list searched by checksum. Pal_Init sizes the pools and
// must run first. Pal_Load then makes a record, rewrites the caller's colours and takes a slot,
// and the caller attaches the host colour record afterwards. Textures count themselves in through
// useCount, and Pal_FreeUnused gives back slot, colours and record once that count is zero.
// Callers outside the records name a slot by its clut word, computed from the pool's origin.
PaletteRecord* PaletteList = nullptr;
int32_t Pal16Count = 256, Pal256Count = 80;
uint8_t Pal16Free[PAL_MAX_SLOTS], Pal256Free[PAL_MAX_SLOTS];
int32_t Pal16X, Pal16Y, Pal256X, Pal256Y;
int32_t PaletteMemory = 0;

namespace {
constexpr int32_t PAL_RECORD_BYTES = 28;

// Takes the lowest slot marked 1. Pal_Init marks slot 0 as taken, so a successful result is 1 or
// higher and callers can treat 0 as "no slot".
int32_t AllocSlot(uint8_t* map, int32_t count) {
  for (int32_t s = 0; s < count && s < PAL_MAX_SLOTS; s++) {
    if (map[s]) {
      map[s] = 0;
      return s;
    }
  }
  return -1;
}

// Each slot is one row of 64 units, and the column counts in steps of 16. With the origin at 0,0
// slot 3 gives 192 in either pool, so the word alone does not tell which pool it belongs to.
uint16_t ClutWord(int32_t column, int32_t row, int32_t slot) {
  return uint16_t((row + slot) * 64 + ((column >> 4) & 63));
}

// Slot 0 of each kind is never handed out, so a search starts at slot 1.
void FreeSlot(uint8_t* map, int32_t count, int32_t column, int32_t row, uint16_t clutWord, const char* message) {
  for (int32_t s = 1; s < count && s < PAL_MAX_SLOTS; s++) {
    if (ClutWord(column, row, s) == clutWord) {
      map[s] = 1;
      return;
    }
  }
  ZV_ASSERT(0, "%s", message);
}
}  // namespace

int32_t Pal_Init(int32_t count16, int32_t count256) {
  ZV_ASSERT(count16 >= 0 && count16 <= PAL_MAX_SLOTS, "Out of range 4-bit pal count (%d must be less than %d)", count16,
            PAL_MAX_SLOTS);
  ZV_ASSERT(count256 >= 0 && count256 <= PAL_MAX_SLOTS, "Out of range 8-bit pal count (%d must be less than %d)",
            count256, PAL_MAX_SLOTS);
  // Pal_Shutdown puts this origin back to 0, so the check catches a second Pal_Init without a
  // shutdown between.
  ZV_ASSERT(Pal256X == 0, "Pal256X not zero (%d)", Pal256X);
  PaletteList = nullptr;
  // Out-of-range counts are cut so that the free maps are never overrun.
  Pal16Count = count16 < 0 ? 0 : (count16 > PAL_MAX_SLOTS ? PAL_MAX_SLOTS : count16);
  Pal256Count = count256 < 0 ? 0 : (count256 > PAL_MAX_SLOTS ? PAL_MAX_SLOTS : count256);
  // Vram_AllocArea below writes nothing to its outputs, so both origins keep the values they had,
  // and Pal_Load asserts that the rows are 0.
  Vram_AllocArea(-1, 256, Pal256Count, &Pal256X, &Pal256Y);
  Vram_AllocArea(-1, 16, Pal16Count, &Pal16X, &Pal16Y);
  // The whole map is marked free, even beyond the pool's count; the searches stop at the count, so
  // the extra entries are not reached.
  std::memset(Pal16Free, 1, sizeof(Pal16Free));
  std::memset(Pal256Free, 1, sizeof(Pal256Free));
  Pal16Free[0] = 0;
  Pal256Free[0] = 0;
  return 0;
}

void Pal_Shutdown() {
  Vram_FreeArea(Pal256X, Pal256Y);
  Vram_FreeArea(Pal16X, Pal16Y);
  Pal256X = 0;
  Pal16X = 0;
}

// Puts the record at the head of the list with useCount 0. Until a texture counts itself in, the
// next Pal_FreeUnused would delete it.
PaletteRecord* Pal_NewRecord(uint32_t checksum) {
  // Zeroed, and 8-aligned for the host pointers it holds.
  auto* r = static_cast<PaletteRecord*>(Ob_NewZeroed(sizeof(PaletteRecord)));
  r->checksum = checksum;
  r->next = PaletteList;
  if (PaletteList) PaletteList->prev = r;
  PaletteList = r;
  // The tally uses a fixed 28 bytes a record, not sizeof; Pal_DeleteRecord subtracts the same
  // constant, so the two stay in balance.
  PaletteMemory += PAL_RECORD_BYTES;
  return r;
}

// Unlinks and deletes the record alone. Its slot and colours must be given back first, as
// Pal_FreeUnused does.
void Pal_DeleteRecord(PaletteRecord* record) {
  if (record == nullptr) return;
  if (record->prev) record->prev->next = record->next;
  else if (PaletteList == record) PaletteList = record->next;
  if (record->next) record->next->prev = record->prev;
  Ob_Delete(record);
  PaletteMemory -= PAL_RECORD_BYTES;
}

PaletteRecord* Pal_Find(uint32_t checksum) {
  for (PaletteRecord* r = PaletteList; r; r = r->next) {
    if (r->checksum == checksum) return r;
  }
  return nullptr;
}

// Changes the caller's colour array in place, so the host's colour record has to be made from it
// after this call.
PaletteRecord* Pal_Load(uint32_t checksum, uint16_t* colours, int32_t flags, int32_t) {
  PaletteRecord* r = Pal_NewRecord(checksum);
  r->kind = uint8_t(flags);
  ZV_ASSERT((flags & 3) != 3 && (flags & 3) != 0, "Bad flags");
  const int32_t n = (flags & 1) ? 16 : 256;
  bool key = false;
  // The compare ignores the top bit: 0x7C1F and 0xFC1F both count as the key and become 0. Other
  // colours get the top bit, so black 0x0000 becomes 0x8000 and stays distinct from a keyed entry.
  for (int32_t i = 0; i < n; i++) {
    if ((colours[i] & 0x7FFF) == PAL_KEY_COLOUR) key = true;
  }
  for (int32_t i = 0; i < n; i++) {
    if ((colours[i] & 0x7FFF) == PAL_KEY_COLOUR) colours[i] = 0;
    else if (key) colours[i] |= 0x8000;
  }
  if (!key) {
    for (int32_t i = 0; i < n; i++) colours[i] |= 0x8000;
  }
  int32_t slot;
  if (flags & 1) {
    slot = Pal_Alloc16();
    ZV_ASSERT(Pal16Y == 0, "256 color palette not packed at top of tpage\n  Needed for fadeing fixes");
    // When no slot was left, the clut word stays 0 from the zeroed record.
    if (slot > 0) r->clutWord = ClutWord(Pal16X, Pal16Y, slot);
  } else {
    slot = Pal_Alloc256();
    ZV_ASSERT(Pal256Y == 0, "256 color palette not packed at top of tpage\n  Needed for fadeing fixes");
    if (slot > 0) r->clutWord = ClutWord(Pal256X, Pal256Y, slot);
  }
  // Without a slot the record keeps slot 0, which is never freed nor handed out.
  r->slot = uint8_t(slot > 0 ? slot : 0);
  return r;
}

void Pal_FreeUnused() {
  PaletteRecord* r = PaletteList;
  while (r) {
    // Read before the record is deleted, since the walk cannot go on from freed memory.
    PaletteRecord* next = r->next;
    if (r->useCount == 0) {
      if (r->colours) Clut_Free(r->colours, 0);
      r->colours = nullptr;
      if (r->slot != 0) {
        if (r->kind & 1) Pal16Free[r->slot] = 1;
        if (r->kind & 2) Pal256Free[r->slot] = 1;
      }
      Mem_Free(r->ownedColours);
      r->ownedColours = nullptr;
      Pal_DeleteRecord(r);
    }
    r = next;
  }
}

int32_t Pal_Alloc16() {
  const int32_t s = AllocSlot(Pal16Free, Pal16Count);
  ZV_ASSERT(s >= 0, "Run out of 16 colour palettes");
  return s;
}

int32_t Pal_Alloc256() {
  const int32_t s = AllocSlot(Pal256Free, Pal256Count);
  ZV_ASSERT(s >= 0, "Run out of 256 colour palettes");
  return s;
}

uint16_t Pal_ClutWord16(int32_t slot) { return ClutWord(Pal16X, Pal16Y, slot); }

void Pal_Free16(uint16_t clutWord) {
  FreeSlot(Pal16Free, Pal16Count, Pal16X, Pal16Y, clutWord, "Couldn't deallocate 16 colour palette");
}

void Pal_Free256(uint16_t clutWord) {
  FreeSlot(Pal256Free, Pal256Count, Pal256X, Pal256Y, clutWord, "Couldn't deallocate 256 colour palette");
}

// The wider return type leaves room for -1 beside the full 16-bit range of clut words.
int32_t Pal_AllocClutWord() {
  const int32_t s = Pal_Alloc256();
  if (s < 0) return -1;
  return ClutWord(Pal256X, Pal256Y, s);
}

void Pal_Report() {
  int32_t used256 = 0, used16 = 0;
  // The reserved slot 0 counts as used, so a fresh pool of 80 reports 1 out of 80.
  for (int32_t s = 0; s < Pal256Count; s++) used256 += Pal256Free[s] ? 0 : 1;
  for (int32_t s = 0; s < Pal16Count; s++) used16 += Pal16Free[s] ? 0 : 1;
  Debug_Printf("8-bit palettes used: %d out of %d\n", used256, Pal256Count);
  Debug_Printf("4-bit palettes used: %d out of %d\n", used16, Pal16Count);
}

void Pal_GetColours(const PaletteRecord* record, uint16_t* destination) {
  if (record == nullptr || record->colours == nullptr || destination == nullptr) return;
  const uint16_t* src = Clut_GetColours(record->colours);
  if (src == nullptr) return;
  // Sixteen or 256 two-byte colours; the destination must have room for 32 or 512 bytes to match
  // the record's kind.
  std::memcpy(destination, src, (record->kind & 1) ? 32 : 512);
}

void Pal_SetColours(PaletteRecord* record, uint16_t* colours) {
  if (record == nullptr || record->colours == nullptr || colours == nullptr) return;
  Clut_Update(record->colours, colours);
}

bool Pal_GetConversion(const PaletteRecord* record, uint32_t count, ClutConversion* conversion) {
  return record != nullptr && Clut_GetConversion(record->colours, count, conversion);
}

void Pal_SetConvertedColours(PaletteRecord* record, uint16_t* converted) {
  if (record == nullptr || record->colours == nullptr || converted == nullptr) return;
  Clut_UpdateConverted(record->colours, converted);
}

int32_t Pal_Return0A() { return 0; }
int32_t Pal_Return0B() { return 0; }

// Leaves the output pointers untouched, so a caller that reads its column and row afterwards must
// set them beforehand.
int32_t Vram_AllocArea(int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t, int32_t, int32_t) { return 0; }
void Vram_FreeArea(int32_t, int32_t) {}
void Vram_EmptyHook() {}
void Stub_InitHook() {}
void Stub_CleanupHook() {}
