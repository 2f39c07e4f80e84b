// Spool regions: the 20 records that hold loaded model files, the queue that
// loads model files one step a frame, the two environment slots, the texture
// records shared by checksum between regions, and texture sequences. Every
// item names its model by region index and model index.
#pragma once
#include <cstdint>

class CItem;

constexpr int32_t MAXPSXS = 20;
constexpr int32_t SPOOL_QUEUE_SIZE = 20;
constexpr int32_t SPOOL_NAME_SIZE = 9;
constexpr int32_t SPOOL_QUEUE_NAME_SIZE = 13;
constexpr int32_t TEXTURE_HASH_SIZE = 512;
constexpr uint32_t SPOOL_MEMORIZE_BYTES = 30000;

// Region states.
enum : uint8_t {
  SPOOL_STATE_LOADING = 0,  // not usable yet
  SPOOL_STATE_PROCESSED = 1,  // usable, processed by the queue
  SPOOL_STATE_DIRECT = 2,   // usable, loaded at once by Spool_LoadModelPSX
};

// Queue modes.
enum : uint8_t { SPOOL_MODE_MODEL = 0, SPOOL_MODE_ENVIRO = 1, SPOOL_MODE_RAW = 2 };

struct SpoolRegion {
  char name[SPOOL_NAME_SIZE];  // without extension; empty = free record
  uint8_t hasAnimations;
  uint8_t state;
  uint8_t permanent;        // kept by Spool_ClearAll
  uint32_t* modelChecksums; // one per model, in the image
  CItem* items;             // items built from the file's item records (count in front)
  // One game memory offset per model, in the image; the u32 in front is the
  // count. Spool_ModelAt turns an entry into an address.
  uint32_t* modelTable;
  uint8_t* data;            // the file image, owned by the record
  uint8_t* animations;      // animation table: u32 count, then {u32 offset, u32 frames} each
  uint8_t* hierarchy;
  void* hookTable;
  uint8_t* colours;
  uint8_t* textureWibble;
  uint8_t* colourPulse;
  uint16_t partCount;
  uint8_t fixupFlag;        // the simplify byte of the model fix-ups
  uint8_t TexturesInRAM;
  uint8_t keepTextures;
  uint8_t heap;             // heap of the file image, 1 by default
  uint8_t deformState;
  uint8_t fattenState;
  uint32_t size;            // file size in bytes
  uint32_t itemCount;       // entries of items
  uint32_t* textureList;    // the texture list in the image: u32 count, then record offsets
};

extern SpoolRegion SpoolRegions[MAXPSXS];

struct SpoolQueueEntry {
  char name[SPOOL_QUEUE_NAME_SIZE];  // with ".psx"
  uint8_t used;
  uint8_t mode;
  uint8_t region;
  uint8_t keepTextures;
  uint8_t cancelled;  // its region was cleared: dropped when it reaches the head
};
extern SpoolQueueEntry SpoolQueue[SPOOL_QUEUE_SIZE];
extern int32_t SpoolQueueHead, SpoolQueueTail;
extern uint32_t SpoolStep;

// Environment slots: region indices, -1 empty.
extern int32_t EnviroSlots[2];
extern int32_t EnviroReplaceSlot;
// Head of the chain (through mNext) of all items of the loaded environments.
extern CItem* EnviroItemList;
extern uint32_t* EnviroChecksums[2];

// One per distinct texture checksum, shared by every region that uses it. It
// lives in the game memory space (faces and texture lists link to it in 32
// bits); its links are game memory offsets. Byte layout:
//   0..11 corner texels, palette id and page word of a textured quad;
//   12 window word; 16 usage; 18 loaded; 19 tiled; 20 host texture;
//   24 checksum; 28 palette record; 32, 34 texture-memory x, y; 36 next; 40 previous;
//   44 spare (the host texture keeps its own copy of the texels).
struct TextureRecord {
  uint8_t u0, v0;
  uint16_t clut;
  uint8_t u1, v1;
  uint16_t tpage;
  uint8_t u2, v2;
  uint8_t u3, v3;
  uint32_t window;
  uint16_t usage;
  uint8_t loaded;
  uint8_t tiled;
  uint32_t texture;   // D3DTexture
  uint32_t checksum;
  uint32_t palette;   // PaletteRecord
  uint16_t vramX, vramY;
  uint32_t next, prev;
  uint32_t spare;
};
static_assert(sizeof(TextureRecord) == 48);
extern TextureRecord* TextureHash[TEXTURE_HASH_SIZE];
// Bytes held by texture records.
extern int32_t TextureMemory;

struct SequenceNode {
  uint8_t* chunk;
  uint32_t size;
  SequenceNode* next;
};
extern SequenceNode* SequenceList;
extern uint8_t* RegionMemory[MAXPSXS];

// Queue.
void Spool_Init();
int32_t Spool_PSX(const char* name, int32_t mode, int32_t keepTextures, int32_t heap);
void Spool_ProcessQueue();
void Spool_Sync();
int32_t Spool_IsBusy();

// Regions.
int32_t Spool_GetFreeRegion();
int32_t Spool_AllocRegion();
// Index of the region holding that file name (case-insensitive), or -1.
int32_t Spool_FindRegion(const char* name);
int32_t Spool_LoadModelPSX(const char* name, int32_t skater);
void ClearRegion(int32_t region, int32_t freePalettes, int32_t keep);
void Spool_ClearRegionByName(const char* name);
void Spool_ClearAll();
void Spool_ClearEnviros();
void Spool_ClearNonEnviroRegions();
int32_t Spool_GetEnviroSlot(int32_t region);
void AttachNewEnviro(int32_t region);
void Spool_DetachEnviro(int32_t slot);
void Spool_MemorizeRegion(int32_t region);
void Spool_resore(int32_t region);
// Every field back to a free record (the image and items are not freed).
void Spool_ResetRegion(SpoolRegion& r);
// A region whose file never arrived or was refused: image and items freed,
// any environment slot released, then back to a free record.
void Spool_DropRegion(int32_t region);

// Models.
int32_t Spool_GetModel(uint32_t checksum, int32_t region);
uint8_t* Spool_GetItemModel(const CItem* item);
uint32_t Spool_GetItemModelFast(const CItem* item);
CItem* Spool_FindItemByChecksum(uint32_t checksum);
int32_t Spool_GetSkaterModelIndex(int32_t a, int32_t b);
// 1 when row `row` of the skater roster is a custom-skater row.
int32_t Spool_IsCustomRow(int32_t row);
// Test seam: the roster the skater queries read (null: SkaterRoster).
struct SkaterRosterRow;
void Spool_SetRoster(const SkaterRosterRow* rows, int32_t count);
// The address of model `index` of a region, or null.
uint8_t* Spool_ModelAt(int32_t region, uint32_t index);
uint32_t Spool_ModelCount(int32_t region);

// Textures and sequences.
TextureRecord* Spool_NewTexture(uint32_t checksum);
void Spool_DeleteTexture(TextureRecord* record);
TextureRecord* Spool_FindTexture(uint32_t checksum);
void Spool_ResetTextureIterator();
TextureRecord* Spool_NextTexture();
uint8_t* Spool_FindSequence(const char* name);
