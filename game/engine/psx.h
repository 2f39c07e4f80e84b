// Model files (".psx"): the layout of a file image and what happens to it
// once loaded into a spool region. Every count, offset and index of an image
// is checked before anything is written, so a bad file is refused whole; a
// texture whose own header cannot make a texture is skipped at load.
#pragma once
#include <cstdint>

class CVesk;
struct SpoolRegion;

constexpr uint32_t PSX_TERMINATOR = 0xFFFFFFFFu;
constexpr uint32_t PSX_ITEM_BYTES = 36;
constexpr uint32_t PSX_MAX_TEXTURES = 1000;
constexpr uint32_t PSX_MAX_MODELS = 10000;
constexpr uint32_t PSX_PAL16_BYTES = 36;
constexpr uint32_t PSX_PAL256_BYTES = 516;
constexpr uint32_t PSX_TEXTURE_HEADER_BYTES = 20;

enum : uint32_t {
  PSX_CHUNK_WIBBLE = 6,
  PSX_CHUNK_PULSE = 7,
  PSX_CHUNK_ZONE = 10,
  PSX_CHUNK_ANIM = 42,
  PSX_CHUNK_ANIM_COMPRESSED = 44,
  PSX_CHUNK_SEQUENCER = 69,
  PSX_CHUNK_RGBS = 0x73424752,
  PSX_CHUNK_HIER = 0x52454948,
};

// Where the parts of an image lie (byte offsets from the image's start).
struct PsxLayout {
  uint32_t size;
  uint32_t itemCount;
  uint32_t modelCountOffset;  // the u32 model count; the offsets follow
  uint32_t modelCount;
  uint32_t chunkOffset;
  uint32_t checksumOffset;  // right after the chunk-list terminator
  uint32_t textureListOffset;
  uint32_t textureCount;
  uint32_t pal16Offset, pal16Count;    // first palette record
  uint32_t pal256Offset, pal256Count;
  uint32_t textureTableOffset;  // the T offsets
  uint32_t textureHeaderCount;
};

// Reads and checks an unprocessed image; 0 (after a report) when any part
// does not fit the image or names something that is not there.
int32_t Psx_ReadLayout(const uint8_t* image, uint32_t size, PsxLayout* layout);
// Bytes of texels a texture header needs.
uint32_t Psx_TexelBytes(uint32_t width, uint32_t height, uint32_t colours);

// Processes a region's image; 1 when the region is usable. A refused image is
// freed and the region left empty.
int32_t Spool_ProcessPSX(int32_t region);
uint8_t* Spool_SkipChunks(uint8_t* image, uint32_t size);
void Spool_LoadTextures(int32_t region, int32_t first);
void DecrementTextureUsage(int32_t region);
void Spool_FreeUnusedPalettes();
void Spool_ClearRamTextures(int32_t region);
void Spool_EmptyHook();
void Spool_ProcessSequencer(uint8_t* image, uint8_t* payload, uint32_t size);
// Drops the texture sequences whose chunk lies in [start, start + size).
void Spool_ForgetSequences(const uint8_t* start, uint32_t size);

int32_t Spool_LoadSkaterModel(const char* name, int32_t skater);
// Adds offset to every texture and palette checksum of an unprocessed image.
int32_t Spool_RelocateModel(uint8_t* image, uint32_t size, uint32_t offset);
void Spool_ProcessSkaterModel(int32_t region);
// list: s16 animation numbers ended by -1, then a second list ended by -1.
void Spool_LoadDefaultAnims(int32_t region, const int16_t* list);

// The animations the front end keeps and those of the level skater (its
// second list, the players' trick animations, is filled at run time).
extern const int16_t FrontEndAnims[];
constexpr int32_t SKATER_EXTRA_ANIMS_MAX = 300;
extern int16_t* SkaterAnims;  // first list, then SkaterExtraAnims
extern int16_t* SkaterExtraAnims;  // SKATER_EXTRA_ANIMS_MAX + 1 entries, ended by -1

char* Spool_LoadPartList(const char* name, char** names, char** pieces, int32_t* count, int32_t maximum);
char* Spool_ParsePartList(char* buffer, uint32_t size, const char* name, char** names, char** pieces,
                          int32_t* count, int32_t maximum);

constexpr int32_t BOARD_MAX_CHECKSUMS = 32;
void Spool_FindBoardTextures(const SpoolRegion* region, const uint8_t* model, uint32_t* list, int32_t* count);
uint32_t Spool_GetBoardTexture(uint32_t checksum);
uint32_t Spool_SetupSkaterBoard(CVesk* skater);
