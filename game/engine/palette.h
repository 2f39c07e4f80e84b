// Palettes the way the console kept them: 16- and 256-colour slots with free
// maps, and records found by checksum and counted by use. The colours live in
// the host's palette records; the video-memory calls are stand-ins.
#pragma once
#include <cstdint>

struct ClutRecord;
struct ClutConversion;

enum : uint8_t { PAL_KIND_16 = 1, PAL_KIND_256 = 2 };

struct PaletteRecord {
  uint16_t clutWord;
  uint8_t slot;
  uint8_t kind;       // PAL_KIND_16 or PAL_KIND_256
  uint16_t useCount;  // textures using it
  uint32_t checksum;
  ClutRecord* colours;
  PaletteRecord* next;
  PaletteRecord* prev;
  // The colour array the host record was made from, when this record owns it
  // (a heap-0 block freed with the record). Null when the caller keeps it.
  uint16_t* ownedColours;
};

constexpr int32_t PAL_MAX_SLOTS = 256;
constexpr uint16_t PAL_KEY_COLOUR = 0x7C1F;

extern PaletteRecord* PaletteList;
extern int32_t Pal16Count, Pal256Count;
extern uint8_t Pal16Free[PAL_MAX_SLOTS], Pal256Free[PAL_MAX_SLOTS];
extern int32_t Pal16X, Pal16Y, Pal256X, Pal256Y;
// Bytes held by palette records.
extern int32_t PaletteMemory;

int32_t Pal_Init(int32_t count16, int32_t count256);
void Pal_Shutdown();
PaletteRecord* Pal_NewRecord(uint32_t checksum);
void Pal_DeleteRecord(PaletteRecord* record);
PaletteRecord* Pal_Find(uint32_t checksum);
PaletteRecord* Pal_Load(uint32_t checksum, uint16_t* colours, int32_t flags, int32_t ignored);
void Pal_FreeUnused();
// The lowest free slot, taken; -1 when every slot is taken.
int32_t Pal_Alloc16();
int32_t Pal_Alloc256();
// The identifier (clut word) of 16-colour slot `slot`, as Pal_Free16 takes it.
uint16_t Pal_ClutWord16(int32_t slot);
void Pal_Free16(uint16_t clutWord);
void Pal_Free256(uint16_t clutWord);
// -1 when no slot is free.
int32_t Pal_AllocClutWord();
void Pal_Report();
void Pal_GetColours(const PaletteRecord* record, uint16_t* destination);
void Pal_SetColours(PaletteRecord* record, uint16_t* colours);
// Whether the record's `count` colours take converted words of that
// conversion (Clut_GetConversion), and setting such words.
bool Pal_GetConversion(const PaletteRecord* record, uint32_t count, ClutConversion* conversion);
void Pal_SetConvertedColours(PaletteRecord* record, uint16_t* converted);
int32_t Pal_Return0A();
int32_t Pal_Return0B();

int32_t Vram_AllocArea(int32_t columnHint, int32_t width, int32_t height, int32_t* column, int32_t* row,
                       int32_t alignment = 0, int32_t a = 0, int32_t b = 0);
void Vram_FreeArea(int32_t column, int32_t row);
void Vram_EmptyHook();
void Stub_InitHook();
void Stub_CleanupHook();
