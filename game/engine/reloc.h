// Relocatable modules: name + ".bin" (the image) and name + ".rel" (its
// relocation list) loaded into the heap arena and relocated to where the
// image landed. Loaded bytes are never run: a module's entry is a function
// of the program registered under the module's name, called with the
// module's record once the image is in place.
#pragma once
#include <cstdint>

constexpr int32_t RELOC_SLOTS = 8;
constexpr uint32_t RELOC_LIST_END = 0xFFFFFFFFu;

using RelocUserFunction = int32_t (*)(int32_t a, int32_t b);
using RelocUnloadHook = void (*)(uint32_t checksum);

struct RelocModule {
  RelocUnloadHook unloadHook;
  uint8_t* code;       // the loaded image, a heap block owned by the record
  uint32_t codeSize;
  uint32_t checksum;
  RelocUserFunction slots[RELOC_SLOTS];
  RelocModule* next;
  RelocModule* previous;
};

using RelocEntry = int32_t (*)(RelocModule* module);

extern RelocModule* RelocModuleList;

void Reloc_Init();
uint32_t Reloc_NameChecksum(const char* name);
int32_t Reloc_Load(const char* name, int32_t heap);
int32_t Reloc_CallUserFunction(const char* name, int32_t slot, int32_t a, int32_t b);
void Reloc_UnloadByName(const char* name);
void Reloc_NotLoadedStub(uint32_t checksum);

// Registers the entry of the module of that name (null removes it). Returns
// false when the table is full.
bool Reloc_RegisterEntry(const char* name, RelocEntry entry);

// Applies a relocation list to an image whose 32-bit address is base.
// Entries that would touch a word outside the image, and a kind-1 entry
// without its value, are reported and skipped. Returns the entries applied.
int32_t Reloc_Apply(uint8_t* image, uint32_t imageSize, const uint8_t* list, uint32_t listSize, uint32_t base);
