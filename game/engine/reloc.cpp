// Relocatable module loader.
#include "game/engine/reloc.h"

#include <cstdio>
#include <cstring>

#include "game/engine/fileio.h"
#include "game/engine/mem.h"
#include "pc/debug.h"
#include "pc/platform/gamemem.h"

// Loads a module's image and relocation list, patches the image for the address it landed at, and
// hands the module's record to a function registered beforehand under the same name. Names are
// compared only through their checksum, which ties together the entry table, the linked list of
// loaded records and the later calls and unloads. An entry therefore has to be registered before
// Reloc_Load runs, and it can fill the record's slots and unload hook for Reloc_CallUserFunction
// and Reloc_UnloadByName.
RelocModule* RelocModuleList = nullptr;

namespace {

constexpr int32_t kMaxEntries = 16;
constexpr size_t kFileNameSize = 64;

struct RegisteredEntry {
  uint32_t checksum;
  RelocEntry entry;
};
// A row is free while its entry is null; its checksum then means nothing, so lookups test the
// entry first.
RegisteredEntry g_entries[kMaxEntries] = {};

uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Write32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

RelocModule* FindModule(uint32_t checksum) {
  for (RelocModule* m = RelocModuleList; m; m = m->next)
    if (m->checksum == checksum) return m;
  return nullptr;
}

RelocEntry FindEntry(uint32_t checksum) {
  for (const RegisteredEntry& e : g_entries)
    if (e.entry && e.checksum == checksum) return e.entry;
  return nullptr;
}

void Unlink(RelocModule* m) {
  if (m->previous)
    m->previous->next = m->next;
  else
    RelocModuleList = m->next;
  if (m->next) m->next->previous = m->previous;
}

void Discard(RelocModule* m) {
  Unlink(m);
  Mem_Free(m->code);
  Mem_Free(m);
}

}  // namespace

void Reloc_Init() {}

uint32_t Reloc_NameChecksum(const char* name) {
  uint32_t sum = 0xFFFFFFFFu;
  if (!name) return sum;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    uint32_t d = *p ^ sum;
    for (int i = 0; i < 8; ++i) {
      sum = (sum << 1) | (sum >> 31);
      if (d & 1) sum ^= 0xEDB88320u;
      d >>= 1;
    }
  }
  return sum;
}

// A known name has its row overwritten, so a null entry frees that row for reuse. Removing a name
// that was never registered counts as success.
bool Reloc_RegisterEntry(const char* name, RelocEntry entry) {
  uint32_t sum = Reloc_NameChecksum(name);
  for (RegisteredEntry& e : g_entries)
    if (e.entry && e.checksum == sum) {
      e.entry = entry;
      return true;
    }
  if (!entry) return true;
  for (RegisteredEntry& e : g_entries)
    if (!e.entry) {
      e = RegisteredEntry{sum, entry};
      return true;
    }
  return false;
}

int32_t Reloc_Apply(uint8_t* image, uint32_t imageSize, const uint8_t* list, uint32_t listSize, uint32_t base) {
  if (!image || !list) return 0;
  int32_t applied = 0;
  uint32_t at = 0;
  while (uint64_t(at) + 4 <= listSize) {
    uint32_t entry = Read32(list + at);
    at += 4;
    if (entry == RELOC_LIST_END) break;
    // Offsets are multiples of 4, which leaves the two low bits for the kind: 0x00000102 is kind 2
    // at offset 0x100. The end mark is tested earlier because it would otherwise split into kind 3
    // and a huge offset.
    uint32_t kind = entry & 3, offset = entry & ~3u;
    uint32_t value = 0;
    if (kind == 1) {
      if (uint64_t(at) + 4 > listSize) {
        ZV_ASSERT(0, "Relocation list ends inside an entry");
        break;
      }
      value = Read32(list + at);
      at += 4;
    }
    if (uint64_t(offset) + 4 > imageSize) {
      ZV_ASSERT(0, "Relocation offset %08X outside the module image", unsigned(offset));
      continue;
    }
    uint32_t word = Read32(image + offset);
    switch (kind) {
      case 0: word += base; break;
      // The added 0x8000 makes up for the low half being sign-extended when the two are summed:
      // base 0x80018000 with value 0x10 gives 0x8002, since the low half 0x8010 counts as
      // negative.
      case 1: word = (word & 0xFFFF0000u) | ((base + value + 0x8000u) >> 16); break;
      case 2: word = (word & 0xFFFF0000u) | ((base + word) & 0xFFFFu); break;
      // The low 26 bits are a target counted in words: 0x0C000004 with base 0x80010000 becomes
      // 0x0C004004, and the top six bits stay.
      default: word = (word & 0xFC000000u) | (((base + (word & 0x03FFFFFFu) * 4) >> 2) & 0x03FFFFFFu); break;
    }
    Write32(image + offset, word);
    ++applied;
  }
  return applied;
}

int32_t Reloc_Load(const char* name, int32_t heap) {
  if (!name) name = "";
  uint32_t sum = Reloc_NameChecksum(name);
  if (FindModule(sum)) return int32_t(sum);

  auto* m = static_cast<RelocModule*>(Mem_Alloc(sizeof(RelocModule), 0, 1));
  if (!m) return 0;
  *m = RelocModule{};
  // The record is linked before the files are read, so a failed read must go through Discard,
  // which unlinks it as well as freeing it.
  m->next = RelocModuleList;
  if (RelocModuleList) RelocModuleList->previous = m;
  RelocModuleList = m;
  m->checksum = sum;
  m->unloadHook = Reloc_NotLoadedStub;

  char file[kFileNameSize];
  std::snprintf(file, sizeof file, "%s.bin", name);
  int32_t codeSize = 0;
  m->code = static_cast<uint8_t*>(FileIO_OpenLoad(file, heap, &codeSize));
  m->codeSize = uint32_t(codeSize);
  std::snprintf(file, sizeof file, "%s.rel", name);
  int32_t listSize = 0;
  auto* list = m->code ? static_cast<uint8_t*>(FileIO_OpenLoad(file, heap, &listSize)) : nullptr;
  if (!m->code || !list) {
    // A module without its image or its list cannot be placed.
    Mem_Free(list);
    Discard(m);
    return 0;
  }
  Reloc_Apply(m->code, m->codeSize, list, uint32_t(listSize), GameMem_Offset(m->code));
  Mem_Free(list);

  RelocEntry entry = FindEntry(sum);
  if (!entry) {
    ZV_ASSERT(0, "No entry registered for relocatable module %s", name);
    return 0;
  }
  return entry(m);
}

int32_t Reloc_CallUserFunction(const char* name, int32_t slot, int32_t a, int32_t b) {
  uint32_t sum = Reloc_NameChecksum(name);
  if (slot >= 0 && slot < RELOC_SLOTS) {
    for (RelocModule* m = RelocModuleList; m; m = m->next)
      if (m->checksum == sum && m->slots[slot]) return m->slots[slot](a, b);
  }
  ZV_ASSERT(0, "Bad user function call");
  return 0;
}

void Reloc_UnloadByName(const char* name) {
  uint32_t sum = Reloc_NameChecksum(name);
  RelocModule* m = FindModule(sum);
  if (!m) return;
  // The hook runs while the record and image still exist; Discard frees both right after.
  if (m->unloadHook) m->unloadHook(sum);
  Discard(m);
}

void Reloc_NotLoadedStub(uint32_t) { ZV_ASSERT(0, "relocatable function not loaded."); }
