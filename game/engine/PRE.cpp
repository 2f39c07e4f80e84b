// The data-pack manager: sixteen slots of loaded ".pre" packs.
#include "game/engine/PRE.h"

#include <cstdio>
#include <cstring>

#include "game/engine/fileio.h"
#include "pc/debug.h"

PREManager* GlobalPREManager = nullptr;

namespace {

// Built byte by byte, so the value may lie at any address and does not depend on the host's byte
// order: 10 02 00 00 in hex reads as 528.
uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void SetName(char* slotName, const char* name) { std::snprintf(slotName, PRE_NAME_SIZE, "%s", name ? name : ""); }

}  // namespace

// Walks a pack made of an entry count, then for each entry a zero-terminated name padded to 4
// bytes, a 32-bit size and the data, padded likewise. The result points into the pack, so it is
// good only while the pack stays loaded; size is written only on a match.
const uint8_t* PRE_FindInBuffer(const uint8_t* pack, uint32_t length, const char* name, int32_t* size) {
  if (!pack || length < 4 || !name) return nullptr;
  int32_t count = int32_t(Read32(pack));
  uint32_t at = 4;
  for (int32_t i = 0; i < count; ++i) {
    // The name must end inside the pack.
    const void* end = std::memchr(pack + at, 0, length - at);
    if (!end) return nullptr;
    uint32_t nameLength = uint32_t(static_cast<const uint8_t*>(end) - (pack + at));
    // Room for the name and its zero, rounded up to 4: a length of 3 takes 4 bytes, a length of 4
    // takes 8.
    uint32_t field = (nameLength + 4) & ~3u;
    // The first test has to come first: it keeps the unsigned subtraction in the second from
    // wrapping.
    if (field > length - at || length - at - field < 4) return nullptr;
    const char* entryName = reinterpret_cast<const char*>(pack + at);
    at += field;
    uint32_t dataSize = Read32(pack + at);
    at += 4;
    if (dataSize > length - at) return nullptr;
    if (std::strcmp(entryName, name) == 0) {
      if (size) *size = int32_t(dataSize);
      return pack + at;
    }
    // The last entry's padding may be missing.
    uint64_t padded = (uint64_t(dataSize) + 3) & ~uint64_t(3);
    at += uint32_t(padded < length - at ? padded : length - at);
    // Stops at the end of the pack even if the count promises more entries.
    if (at >= length) return nullptr;
  }
  return nullptr;
}

PREManager::PREManager() {
  for (PRESlot& s : mSlots) s = PRESlot{};
}

PREManager::~PREManager() {
  // The manager owns the buffers in its slots, including those given to AddBuffer.
  for (PRESlot& s : mSlots) {
    if (s.buffer) Mem_Free(s.buffer);
    s = PRESlot{};
  }
}

const uint8_t* PREManager::FindFile(const char* name, int32_t* size) {
  if (!name) return nullptr;
  char lowered[PRE_NAME_SIZE * 2];
  std::snprintf(lowered, sizeof lowered, "%s", name);
  // Entry names are compared exactly, so packs need lower-case names to be found. The first slot
  // with a match wins.
  for (char* p = lowered; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = char(*p + ('a' - 'A'));
  for (const PRESlot& s : mSlots) {
    if (!s.buffer) continue;
    if (const uint8_t* data = PRE_FindInBuffer(s.buffer, s.length, lowered, size)) return data;
  }
  return nullptr;
}

void PREManager::LoadPREAsync(const char* packName, int32_t heap) {
  PRESlot* slot = nullptr;
  for (PRESlot& s : mSlots)
    if (!s.buffer) {
      slot = &s;
      break;
    }
  if (!slot) {
    ZV_ASSERT(0, "out of PREManager slots");
    return;
  }
  int32_t size = FileIO_Open(packName);
  if (size < 1) {
    // A missing pack is a failed load (file access has reported it): the slot stays free.
    FileIO_Close();
    return;
  }
  // Any heap value other than 0 selects heap 1.
  uint8_t* buffer = static_cast<uint8_t*>(Mem_Alloc(uint32_t(size), heap == 0 ? 0 : 1, 1));
  if (!buffer) {
    Debug_Printf("\nMemory error loading %s", packName);
  } else {
    FileIO_Load(buffer);
  }
  // The slot counts as loaded from here on, though the data may still be on its way. Callers
  // should run FileIO_Sync before FindFile, as LoadPRE does. After a failed allocation the slot
  // holds only a name and still counts as free.
  slot->buffer = buffer;
  slot->length = buffer ? uint32_t(size) : 0;
  SetName(slot->name, packName);
}

void PREManager::LoadPRE(const char* packName, int32_t heap) {
  LoadPREAsync(packName, heap);
  FileIO_Sync();
}

void PREManager::AddBuffer(uint8_t* buffer, const char* name) {
  ZV_ASSERT(buffer != nullptr, "No PREBuffer");
  ZV_ASSERT(name != nullptr, "No filename");
  if (!buffer || !name) return;
  ZV_ASSERT(!IsLoaded(name), "File %s is already loaded", name);
  for (PRESlot& s : mSlots) {
    if (s.buffer) continue;
    s.buffer = buffer;
    // The length comes from the allocator, so the buffer has to be a Mem_Alloc block; UnloadPRE or
    // the destructor frees it later.
    s.length = Mem_AllocSize(buffer);
    SetName(s.name, name);
    return;
  }
  ZV_ASSERT(0, "out of PREManager slots");
}

void PREManager::UnloadPRE(const char* name) {
  for (PRESlot& s : mSlots) {
    // Also matches a slot left with a name but no buffer by a failed allocation. Free slots have
    // empty names, and the last test keeps an empty name from matching them. Case matters here.
    if (name && std::strcmp(s.name, name) == 0 && (s.buffer || s.name[0])) {
      s.name[0] = 0;
      Mem_Free(s.buffer);
      s = PRESlot{};
      return;
    }
  }
  ZV_ASSERT(0, "PRE file is not loaded");
}

int32_t PREManager::IsLoaded(const char* name) {
  if (!name) return 0;
  for (const PRESlot& s : mSlots)
    if (s.buffer && std::strcmp(s.name, name) == 0) return 1;
  return 0;
}

void PREManager::Dump(const char* label) {
  Debug_Printf("\n====================\n");
  Debug_Printf("Checking PRE: %s\n", label ? label : "");
  Debug_Printf("this PREManager is at %x\n", unsigned(reinterpret_cast<uintptr_t>(this)));
  // One message is enough, so the scan stops at the first slot in use.
  for (const PRESlot& s : mSlots)
    if (s.buffer) {
      Debug_Printf("Not all slots are empty!!!\n");
      break;
    }
  Debug_Printf("====================\n");
}

void PRE_CreateManager() {
  ZV_ASSERT(GlobalPREManager == nullptr, "PRE Manager already created");
  GlobalPREManager = new PREManager();
}

void PRE_DeleteManager() {
  ZV_ASSERT(GlobalPREManager != nullptr, "no PRE Manager to delete");
  delete GlobalPREManager;
  // Cleared so that PRE_Check does nothing and a new manager can be created.
  GlobalPREManager = nullptr;
}

void PRE_Check(const char* label) {
  if (GlobalPREManager) GlobalPREManager->Dump(label);
}
