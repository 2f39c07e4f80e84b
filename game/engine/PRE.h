// Data packs (".pre"): bundles of small game files loaded whole and searched
// by file access before the host files. Layout, little-endian:
//   s32 entry count (below 1: an empty pack), then per entry:
//   name in lower case, zero-terminated, in (length + 4) & ~3 bytes;
//   u32 data size; the data padded to a multiple of 4.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

constexpr int32_t PRE_SLOTS = 16;
constexpr int32_t PRE_NAME_SIZE = 16;

struct PRESlot {
  uint8_t* buffer;  // heap block owned by the manager; null = free slot
  char name[PRE_NAME_SIZE];
  uint32_t length;  // bytes of the pack the lookup may walk
};

class PREManager : public CClass {
 public:
  PREManager();
  ~PREManager() override;

  // Data of the entry and its size, or null.
  const uint8_t* FindFile(const char* name, int32_t* size);
  void LoadPRE(const char* packName, int32_t heap);
  void LoadPREAsync(const char* packName, int32_t heap);
  // Takes over a pack loaded by somebody else (a block of the heap arena).
  void AddBuffer(uint8_t* buffer, const char* name);
  void UnloadPRE(const char* name);
  int32_t IsLoaded(const char* name);
  void Dump(const char* label);

  PRESlot mSlots[PRE_SLOTS];
};

extern PREManager* GlobalPREManager;

void PRE_CreateManager();
void PRE_DeleteManager();
void PRE_Check(const char* label);
// Looks a lower-case name up in one pack of the given length; entries that
// would run past the length end the walk.
const uint8_t* PRE_FindInBuffer(const uint8_t* pack, uint32_t length, const char* name, int32_t* size);
