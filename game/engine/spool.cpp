// Spool regions, the spool queue, environments, shared texture records and
// texture sequences.
#include "game/engine/spool.h"

#include <cstdio>
#include <cstring>

#include "game/engine/fileio.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/zone.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/skater/skaterman.h"
#include "game/skater/video.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/platform/gamemem.h"

// Loads named .psx files into numbered regions and manages the items, textures and sequences that
// go with them. Spool_PSX claims a region and a row in a ring queue; repeated calls of
// Spool_ProcessQueue then take the head row through opening, waiting and processing, with
// SpoolStep holding the stage. Spool_LoadModelPSX reads a file at once without the queue. Up to
// two regions are environments, recorded in EnviroSlots, with their items chained in
// EnviroItemList. ClearRegion undoes a load and cancels queue rows still aimed at the region.
SpoolRegion SpoolRegions[MAXPSXS];
SpoolQueueEntry SpoolQueue[SPOOL_QUEUE_SIZE];
// Head and tail are equal both when the ring is empty and when it is full; the used flag of the
// row tells the two apart.
int32_t SpoolQueueHead = 0, SpoolQueueTail = 0;
uint32_t SpoolStep = 0;
int32_t EnviroSlots[2] = {-1, -1};
int32_t EnviroReplaceSlot = 0;
CItem* EnviroItemList = nullptr;
uint32_t* EnviroChecksums[2];
TextureRecord* TextureHash[TEXTURE_HASH_SIZE];
int32_t TextureMemory = 0;
SequenceNode* SequenceList = nullptr;
uint8_t* RegionMemory[MAXPSXS];

namespace {

int32_t IteratorBucket = 0;
// Holds the record to be returned next, not the last one returned, so the caller may delete what
// it was just given.
TextureRecord* IteratorNext = nullptr;

// Region names hold 8 characters; longer names are compared and stored cut.
void CutName(const char* name, char* out) {
  size_t n = 0;
  while (n < size_t(SPOOL_NAME_SIZE - 1) && name[n] != 0) n++;
  std::memmove(out, name, n);
  out[n] = 0;
}

bool QueuedAs(const SpoolQueueEntry& e, const char* cut) {
  const size_t n = std::strlen(cut);
  // The stem must end exactly at the dot, or "ab" would match a queued "abc.psx". The length test
  // keeps the read of name[n] inside the string.
  if (std::strlen(e.name) < n + 1 || e.name[n] != '.') return false;
  for (size_t i = 0; i < n; i++) {
    if (AsciiToLower(static_cast<unsigned char>(e.name[i])) != AsciiToLower(static_cast<unsigned char>(cut[i])))
      return false;
  }
  return true;
}

void AdvanceHead() {
  SpoolQueue[SpoolQueueHead].used = 0;
  SpoolQueue[SpoolQueueHead].cancelled = 0;
  // The step belongs to the head row, so the next row has to start again from opening its file.
  SpoolStep = 0;
  SpoolQueueHead = (SpoolQueueHead + 1) % SPOOL_QUEUE_SIZE;
}

// Entries queued for a region that is being cleared must not load into it.
void CancelQueued(int32_t region) {
  for (int32_t i = 0; i < SPOOL_QUEUE_SIZE; i++) {
    SpoolQueueEntry& e = SpoolQueue[i];
    if (!e.used || e.region != region) continue;
    // AdvanceHead sets SpoolStep back to 0, so any later row for this region in the same pass is
    // only flagged.
    if (i == SpoolQueueHead && SpoolStep != 0) {
      // Its read is pending into the region's data: let it finish first.
      FileIO_Sync();
      AdvanceHead();
    } else {
      // A flagged row keeps its place until it reaches the head, where Spool_ProcessQueue drops
      // it; removing it here would leave a hole in the ring.
      e.cancelled = 1;
    }
  }
}

CItem* FirstItem(int32_t region) {
  if (region < 0 || region >= MAXPSXS) return nullptr;
  const SpoolRegion& r = SpoolRegions[region];
  return (r.items && r.itemCount) ? &r.items[0] : nullptr;
}

void StartLoad(SpoolQueueEntry& e, SpoolRegion& r) {
  const int32_t size = FileIO_Open(e.name);
  if (size < 1) {
    ZV_ASSERT(0, "Spooled file %s not found", e.name);
    // The region was claimed when the file was queued, so it has to be given back or its name
    // would go on being found.
    Spool_DropRegion(e.region);
    AdvanceHead();
    return;
  }
  ZV_ASSERT(r.heap == 0 || r.heap == 1, "Uninitialized heap type");
  // Rounded up to a word: pack reads copy whole words.
  r.data = static_cast<uint8_t*>(Mem_Alloc((uint32_t(size) + 3) & ~3u, r.heap == 0 ? 0 : 1, 1));
  // The true length is kept, not the rounded one: a file of 10 bytes gets a 12-byte block and a
  // size of 10.
  r.size = uint32_t(size);
  FileIO_Load(r.data);
  r.keepTextures = e.keepTextures;
  SpoolStep = 1;
}

}  // namespace

// Gives back a region with its items and data, but leaves texture usage, sequences and the
// environment list alone. A processed region goes through ClearRegion, which handles those too.
void Spool_DropRegion(int32_t region) {
  SpoolRegion& r = SpoolRegions[region];
  for (int32_t s = 0; s < 2; s++) {
    if (EnviroSlots[s] == region) EnviroSlots[s] = -1;
  }
  delete[] r.items;
  Mem_Free(r.data);
  Spool_ResetRegion(r);
}

void Spool_ResetRegion(SpoolRegion& r) {
  // This clears the name, which makes the region free, and drops the items and data pointers
  // without freeing them. Callers that own either must release it first.
  std::memset(&r, 0, sizeof(r));
  r.heap = 1;
}

// ---------------------------------------------------------------------------
// Queue

void Spool_Init() {
  std::memset(SpoolQueue, 0, sizeof(SpoolQueue));
  SpoolQueueHead = SpoolQueueTail = 0;
  SpoolStep = 0;
  for (SpoolRegion& r : SpoolRegions) {
    delete[] r.items;
    Spool_ResetRegion(r);
  }
  std::memset(TextureHash, 0, sizeof(TextureHash));
  SequenceList = nullptr;
  EnviroItemList = nullptr;
  EnviroSlots[0] = EnviroSlots[1] = -1;
  EnviroChecksums[0] = EnviroChecksums[1] = nullptr;
  EnviroReplaceSlot = 0;
}

// Returns the region at once, usually before the file is read; Spool_ProcessQueue or Spool_Sync
// does the loading. A name already loaded or queued gives its existing region and ignores the
// other arguments. An empty name, a full queue or no free region gives -1.
int32_t Spool_PSX(const char* name, int32_t mode, int32_t keepTextures, int32_t heap) {
  if (name == nullptr || name[0] == 0) {
    ZV_ASSERT(0, "No file name in Spool_PSX");
    return -1;
  }
  ZV_ASSERT(std::strlen(name) <= 8, "File name too long in Spool_PSX");
  char cut[SPOOL_NAME_SIZE];
  CutName(name, cut);
  const int32_t loaded = Spool_FindRegion(cut);
  if (loaded >= 0) return loaded;
  for (const SpoolQueueEntry& e : SpoolQueue) {
    if (e.used && !e.cancelled && QueuedAs(e, cut)) return e.region;
  }
  SpoolQueueEntry& e = SpoolQueue[SpoolQueueTail];
  // The tail row is still in use only when the ring is full. Testing it before looking for a
  // region means an overflow claims nothing.
  if (e.used) {
    ZV_ASSERT(0, "Spool queue overflow");
    return -1;
  }
  const int32_t region = Spool_GetFreeRegion();
  if (region < 0) return -1;
  SpoolRegion& r = SpoolRegions[region];
  Spool_ResetRegion(r);
  // Every mode claims its region now, so that a second request finds it.
  std::memcpy(r.name, cut, sizeof(r.name));
  r.heap = uint8_t(heap == 0 ? 0 : (heap == 1 ? 1 : heap));
  std::snprintf(e.name, sizeof(e.name), "%s.psx", cut);
  // Any mode other than raw or model is queued as an environment.
  e.mode = mode == SPOOL_MODE_RAW ? SPOOL_MODE_RAW : (mode == SPOOL_MODE_MODEL ? SPOOL_MODE_MODEL : SPOOL_MODE_ENVIRO);
  e.region = uint8_t(region);
  e.used = 1;
  e.cancelled = 0;
  e.keepTextures = uint8_t(keepTextures ? 1 : 0);
  SpoolQueueTail = (SpoolQueueTail + 1) % SPOOL_QUEUE_SIZE;
  return region;
}

// Does one step for the head row per call, so it has to be called repeatedly, with the file layer
// advancing in between, as Spool_Sync does.
void Spool_ProcessQueue() {
  SpoolQueueEntry& e = SpoolQueue[SpoolQueueHead];
  if (!e.used) return;
  if (e.cancelled) {
    AdvanceHead();
    return;
  }
  switch (SpoolStep) {
    case 0: {
      if (e.mode == SPOOL_MODE_ENVIRO) {
        int32_t region = e.region;
        // With slots {3, 5}, EnviroReplaceSlot 1 and region 7 claimed, 7 is released, 5 is cleared
        // and the file loads into 5. The number Spool_PSX returned is then no longer the file's
        // region, and a lookup by name finds the right one.
        if (EnviroSlots[0] >= 0 && EnviroSlots[1] >= 0) {
          // The region claimed at queueing time gives way to the slot's.
          const int32_t slot = EnviroReplaceSlot & 1;
          const int32_t old = EnviroSlots[slot];
          Spool_ResetRegion(SpoolRegions[region]);
          ClearRegion(old, 0, 0);
          region = old;
          // ClearRegion has set this slot to -1, so it must be filled again.
          EnviroSlots[slot] = region;
        } else if (EnviroSlots[0] < 0) {
          EnviroSlots[0] = region;
        } else {
          EnviroSlots[1] = region;
        }
        // The row takes its new region only after ClearRegion has run, because CancelQueued would
        // otherwise see it as a row for the cleared region and flag it.
        e.region = uint8_t(region);
        SpoolRegion& r = SpoolRegions[region];
        const char* dot = std::strchr(e.name, '.');
        const size_t len = dot ? size_t(dot - e.name) : std::strlen(e.name);
        ZV_ASSERT(len <= 8, "Env PSX file name too long");
        // Either reset above may have wiped the name, so it is rebuilt from the file name without
        // its extension.
        std::memset(r.name, 0, sizeof(r.name));
        std::memcpy(r.name, e.name, len < 8 ? len : 8);
        StartLoad(e, r);
      } else if (e.mode == SPOOL_MODE_MODEL || e.mode == SPOOL_MODE_RAW) {
        StartLoad(e, SpoolRegions[e.region]);
      } else {
        ZV_ASSERT(0, "Unknown file type in spool queue");
        AdvanceHead();
      }
      break;
    }
    case 1:
      // Idle says only that the read has ended; the next step asks whether it failed.
      if (FileIO_GetLoadState() == FILEIO_IDLE) SpoolStep = 2;
      break;
    case 2: {
      const int32_t region = e.region;
      if (FileIO_LoadFailed()) {
        ZV_ASSERT(0, "Spooled file %s not loaded", e.name);
        Spool_DropRegion(region);
      } else if (e.mode == SPOOL_MODE_MODEL) {
        Spool_ProcessPSX(region);
      } else if (e.mode == SPOOL_MODE_ENVIRO) {
        const int32_t slot = Spool_GetEnviroSlot(region);
        // Only an environment that processed successfully joins the item list and publishes its
        // checksums.
        if (Spool_ProcessPSX(region) && slot >= 0) {
          AttachNewEnviro(region);
          EnviroChecksums[slot] = SpoolRegions[region].modelChecksums;
        }
      } else if (e.mode != SPOOL_MODE_RAW) {
        ZV_ASSERT(0, "Unknown file type for pre-processing");
      }
      AdvanceHead();
      break;
    }
    default:
      ZV_ASSERT(0, "Bad spooling mode");
      SpoolStep = 0;
      break;
  }
}

int32_t Spool_IsBusy() {
  // A read started outside the queue counts as busy too, and so does a cancelled row that has not
  // yet reached the head.
  return (FileIO_GetLoadState() != FILEIO_IDLE || SpoolQueue[SpoolQueueHead].used) ? 1 : 0;
}

void Spool_Sync() {
  // Every step either advances the queue or the pending read, so this ends;
  // the bound only guards against a file layer that never finishes.
  for (int32_t i = 0; i < (1 << 22) && Spool_IsBusy(); i++) {
    Spool_ProcessQueue();
    FileIO_Continue();
  }
}

// ---------------------------------------------------------------------------
// Regions

int32_t Spool_GetFreeRegion() {
  // A region is free while its name is empty. The search claims nothing, so the caller must store
  // a name before asking again or it gets the same number.
  for (int32_t i = 0; i < MAXPSXS; i++) {
    if (SpoolRegions[i].name[0] == 0) return i;
  }
  ZV_ASSERT(0, "Too many PSX files loaded, increase MAXPSXS in spool.h");
  return -1;
}

int32_t Spool_AllocRegion() {
  const int32_t region = Spool_GetFreeRegion();
  if (region >= 0) {
    SpoolRegion& r = SpoolRegions[region];
    // A region without a name may still hold items or data, and these are released before the
    // reset forgets them.
    delete[] r.items;
    Mem_Free(r.data);
    Spool_ResetRegion(r);
  }
  return region;
}

int32_t Spool_FindRegion(const char* name) {
  if (name == nullptr) return -1;
  char cut[SPOOL_NAME_SIZE];
  CutName(name, cut);
  for (int32_t i = 0; i < MAXPSXS; i++) {
    // Queued regions already carry their name and are found as well, so callers that need the
    // contents must check the state.
    if (SpoolRegions[i].name[0] != 0 && StrCmpNoCase(SpoolRegions[i].name, cut) == 0) return i;
  }
  return -1;
}

int32_t Spool_LoadModelPSX(const char* name, int32_t skater) {
  if (name == nullptr || name[0] == 0) return -1;
  int32_t region = Spool_FindRegion(name);
  // A region still in the queue is loaded and processed first.
  if (region >= 0 && SpoolRegions[region].state == SPOOL_STATE_LOADING) {
    Spool_Sync();
    region = Spool_FindRegion(name);
    // A region that is still marked as loading after the sync is refused, not loaded a second
    // time.
    if (region >= 0 && SpoolRegions[region].state == SPOOL_STATE_LOADING) return -1;
  }
  if (region < 0) {
    region = Spool_AllocRegion();
    if (region < 0) return -1;
    SpoolRegion& r = SpoolRegions[region];
    CutName(name, r.name);
    ZV_ASSERT(r.data == nullptr, "Possible memory leak");
    char file[FILEIO_NAME_SIZE + 8];
    std::snprintf(file, sizeof(file), "%s.psx", name);
    int32_t size = 0;
    r.data = static_cast<uint8_t*>(FileIO_OpenLoad(file, 1, &size));
    if (r.data == nullptr) {
      Spool_ResetRegion(r);
      return -1;
    }
    r.size = uint32_t(size);
    if (!Spool_ProcessPSX(region)) return -1;
  }
  if (skater) {
    // The skater animations are gathered afresh only while ReplaySkaterCount is 0; otherwise
    // SkaterAnims is used as it stands.
    if (ReplaySkaterCount == 0) Physics_CollectSkaterAnims();
    Spool_LoadDefaultAnims(region, SkaterAnims);
  } else {
    Spool_LoadDefaultAnims(region, FrontEndAnims);
  }
  // This state sends ClearRegion down its short path, which neither lowers texture usage nor looks
  // at environment slots. It is also set on a region that had come through the queue.
  SpoolRegions[region].state = SPOOL_STATE_DIRECT;
  return region;
}

// Passing keep as nonzero only lowers the texture usage of a processed region and leaves its data,
// items and name in place; a region in the direct state is released regardless. Callers that clear
// several regions can pass 0 for freePalettes and free the palettes once at the end.
void ClearRegion(int32_t region, int32_t freePalettes, int32_t keep) {
  if (region == -1) return;
  ZV_ASSERT(region >= 0 && region < MAXPSXS, "Bad region number sent to ClearRegion");
  if (region < 0 || region >= MAXPSXS) return;
  SpoolRegion& r = SpoolRegions[region];
  if (r.name[0] == 0) return;
  // This comes first because a pending read may still be writing into the block freed below.
  CancelQueued(region);
  if (r.state == SPOOL_STATE_DIRECT) {
    delete[] r.items;
    // Sequences are forgotten while the address range of the block is still known; the reset below
    // wipes both pointer and size.
    Spool_ForgetSequences(r.data, r.size);
    Mem_Free(r.data);
    Spool_ResetRegion(r);
  } else {
    // A region that is still loading has not been processed, so it holds no texture usage to give
    // back.
    if (r.state != SPOOL_STATE_LOADING) DecrementTextureUsage(region);
    if (keep == 0) {
      delete[] r.items;
      const int32_t slot = Spool_GetEnviroSlot(region);
      if (slot >= 0) {
        M3dZone_Clear(slot);
        // Detaching must precede the next line, since Spool_DetachEnviro gives up when the slot is
        // already -1.
        if (r.state == SPOOL_STATE_PROCESSED) Spool_DetachEnviro(slot);
        EnviroSlots[slot] = -1;
        EnviroChecksums[slot] = nullptr;
      }
      if (r.data) Spool_ForgetSequences(r.data, r.size);
      Mem_Free(r.data);
      Spool_ResetRegion(r);
    }
  }
  if (freePalettes) {
    Spool_FreeUnusedPalettes();
    Pal_FreeUnused();
  }
}

void Spool_ClearRegionByName(const char* name) {
  const int32_t region = Spool_FindRegion(name);
  if (region >= 0 && SpoolRegions[region].state != SPOOL_STATE_LOADING) ClearRegion(region, 1, 0);
}

void Spool_ClearAll() {
  // Finishing the queue first means no read is under way while regions are torn down.
  Spool_Sync();
  Spool_ClearEnviros();
  for (int32_t i = 0; i < MAXPSXS; i++) {
    // Permanent regions survive this loop, but an environment has already been cleared above
    // whatever its flag says.
    if (!SpoolRegions[i].permanent) ClearRegion(i, 1, 0);
  }
  Spool_FreeUnusedPalettes();
  Spool_EmptyHook();
}

void Spool_ClearEnviros() {
  // Both numbers are copied first because ClearRegion empties the slots as it goes; a copy of -1
  // is ignored there.
  const int32_t a = EnviroSlots[0], b = EnviroSlots[1];
  ClearRegion(a, 0, 0);
  ClearRegion(b, 0, 0);
  EnviroSlots[0] = EnviroSlots[1] = -1;
  Spool_FreeUnusedPalettes();
  EnviroReplaceSlot = 0;
}

void Spool_ClearNonEnviroRegions() {
  for (int32_t i = 0; i < MAXPSXS; i++) {
    const SpoolRegion& r = SpoolRegions[i];
    // A region whose queued file has not been opened yet has no data and is left alone.
    if (r.data && Spool_GetEnviroSlot(i) < 0 && !r.permanent) ClearRegion(i, 0, 0);
  }
  Spool_FreeUnusedPalettes();
}

int32_t Spool_GetEnviroSlot(int32_t region) {
  // Empty slots hold -1, so without this test a region of -1 would be reported as sitting in a
  // slot.
  if (region < 0) return -1;
  if (EnviroSlots[0] == region) return 0;
  if (EnviroSlots[1] == region) return 1;
  return -1;
}

void AttachNewEnviro(int32_t region) {
  const int32_t slot = Spool_GetEnviroSlot(region);
  ZV_ASSERT(slot >= 0, "Bad region sent to AttachNewEnviro");
  if (slot < 0) return;
  const SpoolRegion& r = SpoolRegions[region];
  if (r.items == nullptr || r.itemCount == 0) return;
  CItem* first = &r.items[0];
  // Only the last item is relinked, so the region's own items must already be chained in order.
  // With B1, B2 in the list and a region of A1, A2, the list becomes A1, A2, B1, B2.
  if (EnviroItemList != nullptr) r.items[r.itemCount - 1].mNext = EnviroItemList;
  EnviroItemList = first;
}

void Spool_DetachEnviro(int32_t slot) {
  ZV_ASSERT(slot >= 0 && slot < 2, "Bad index");
  if (slot < 0 || slot >= 2) return;
  ZV_ASSERT(EnviroSlots[slot] >= 0, "Trying to detach void enviro");
  if (EnviroSlots[slot] < 0) return;
  const int32_t other = EnviroSlots[1 - slot];
  CItem* mine = FirstItem(EnviroSlots[slot]);
  // The other environment counts only if it has finished loading and has items; otherwise nothing
  // is left and the list becomes empty.
  CItem* theirs = (other >= 0 && SpoolRegions[other].state != SPOOL_STATE_LOADING) ? FirstItem(other) : nullptr;
  if (theirs == nullptr) {
    EnviroItemList = nullptr;
    return;
  }
  if (EnviroItemList == mine) {
    // This region's items come first and the other's follow, so moving the head past them is
    // enough.
    EnviroItemList = theirs;
    return;
  }
  ZV_ASSERT(EnviroItemList == theirs, "Confused enviro lists");
  ZV_ASSERT(0, "Pathicng Enviro list, when there should never be 2 enviros");
  CItem* it = theirs;
  // Here the other region's items come first, so its last link into this region is found and cut.
  // The walk is limited to that region's item count.
  for (uint32_t n = 0; it && n < SpoolRegions[other].itemCount; n++, it = it->mNext) {
    if (it->mNext == mine) {
      it->mNext = nullptr;
      return;
    }
  }
}

void Spool_MemorizeRegion(int32_t region) {
  if (region < 0 || region >= MAXPSXS) return;
  SpoolRegion& r = SpoolRegions[region];
  // The copy is of a fixed length; a shorter image has nothing to copy from.
  if (r.data == nullptr || r.size < SPOOL_MEMORIZE_BYTES) {
    ZV_ASSERT(0, "Region %d too short to memorize", int(region));
    return;
  }
  // An earlier copy of the same region is replaced.
  Mem_Free(RegionMemory[region]);
  RegionMemory[region] = static_cast<uint8_t*>(Mem_Alloc(SPOOL_MEMORIZE_BYTES, 1, 1));
  std::memcpy(RegionMemory[region], r.data, SPOOL_MEMORIZE_BYTES);
}

void Spool_resore(int32_t region) {
  if (region < 0 || region >= MAXPSXS) return;
  ZV_ASSERT(RegionMemory[region] != nullptr, "Spool_resore called un memorized region");
  SpoolRegion& r = SpoolRegions[region];
  if (RegionMemory[region] == nullptr) return;
  if (r.data != nullptr && r.size >= SPOOL_MEMORIZE_BYTES) std::memcpy(r.data, RegionMemory[region], SPOOL_MEMORIZE_BYTES);
  // The copy serves once: it is freed even when the region no longer has enough data to take it.
  Mem_Free(RegionMemory[region]);
  RegionMemory[region] = nullptr;
}

// ---------------------------------------------------------------------------
// Models

uint32_t Spool_ModelCount(int32_t region) {
  if (region < 0 || region >= MAXPSXS || SpoolRegions[region].modelTable == nullptr) return 0;
  // The count is the word just in front of the table, so modelTable must point past it.
  return SpoolRegions[region].modelTable[-1];
}

uint8_t* Spool_ModelAt(int32_t region, uint32_t index) {
  // This also rejects a bad region or a missing table, as both count as 0 models.
  if (index >= Spool_ModelCount(region)) return nullptr;
  return GameMem_Ptr<uint8_t>(SpoolRegions[region].modelTable[index], 28);
}

int32_t Spool_GetModel(uint32_t checksum, int32_t region) {
  ZV_ASSERT(region >= 0 && region < MAXPSXS, "Bad region number sent to Spool_GetModel");
  if (region < 0 || region >= MAXPSXS) return 0;
  const SpoolRegion& r = SpoolRegions[region];
  ZV_ASSERT(r.state != SPOOL_STATE_LOADING, "PSX not usable in call to Spool_GetModel");
  const uint32_t n = Spool_ModelCount(region);
  for (uint32_t i = 0; r.modelChecksums && i < n; i++) {
    if (r.modelChecksums[i] == checksum) return int32_t(i);
  }
  ZV_ASSERT(0, "Model checksum not found in call to Spool_GetModel");
  // A missing checksum gives 0, which is also the index of the first model, so callers cannot tell
  // the two apart.
  return 0;
}

uint8_t* Spool_GetItemModel(const CItem* item) {
  if (item == nullptr || item->mRegion >= MAXPSXS) return nullptr;
  const SpoolRegion& r = SpoolRegions[item->mRegion];
  ZV_ASSERT(r.state != SPOOL_STATE_LOADING, "Tried to get model pointer when PSX was still spooling");
  ZV_ASSERT(r.modelTable != nullptr, "No model table");
  return Spool_ModelAt(item->mRegion, item->mModelIndex);
}

// Returns the checksum of the item's model, not a pointer, and 0 if there is none. The item must
// not be null.
uint32_t Spool_GetItemModelFast(const CItem* item) {
  if (item->mRegion >= MAXPSXS) return 0;
  const SpoolRegion& r = SpoolRegions[item->mRegion];
  if (r.modelChecksums == nullptr || item->mModelIndex >= Spool_ModelCount(item->mRegion)) return 0;
  return r.modelChecksums[item->mModelIndex];
}

CItem* Spool_FindItemByChecksum(uint32_t checksum) {
  for (CItem* it = EnviroItemList; it; it = it->mNext) {
    if (it->mRegion >= MAXPSXS || SpoolRegions[it->mRegion].state == SPOOL_STATE_LOADING) continue;
    // A region without checksums also yields 0, so the second test keeps a search for checksum 0
    // from matching its items.
    if (Spool_GetItemModelFast(it) == checksum && SpoolRegions[it->mRegion].modelChecksums) return it;
  }
  return nullptr;
}

namespace {
const SkaterRosterRow* TestRoster = nullptr;
int32_t TestRosterRows = 0;
}  // namespace

void Spool_SetRoster(const SkaterRosterRow* rows, int32_t count) {
  // The rows are not copied, so they must stay alive until the roster is set again. A null pointer
  // or a count below 1 brings back SkaterRoster.
  TestRoster = count > 0 ? rows : nullptr;
  TestRosterRows = TestRoster ? count : 0;
}

int32_t Spool_IsCustomRow(int32_t row) {
  if (TestRoster) return row >= 0 && row < TestRosterRows && (TestRoster[row].mFlags & ROSTER_CUSTOM) ? 1 : 0;
  return row >= 0 && row < NUM_ROSTER_ROWS && (SkaterRoster[row].mFlags & ROSTER_CUSTOM) ? 1 : 0;
}

int32_t Spool_GetSkaterModelIndex(int32_t a, int32_t b) {
  // Each step of a spans five indices. With a = 2 an ordinary row gives 10, and a custom row with
  // custom number 1 gives 2 * 5 + 1 + 1 = 12.
  if (!Spool_IsCustomRow(b)) return a * 5;
  const int32_t custom =
      TestRoster ? SkaterManager_CountCustomRows(TestRoster, TestRosterRows, b) : SkaterManager_GetCustomIndex(b);
  return a * 5 + 1 + custom;
}

// ---------------------------------------------------------------------------
// Texture records

TextureRecord* Spool_NewTexture(uint32_t checksum) {
  auto* rec = static_cast<TextureRecord*>(Mem_Alloc(sizeof(TextureRecord), 0, 1));
  std::memset(rec, 0, sizeof(*rec));
  rec->checksum = checksum;
  // Masking reaches every bucket only while TEXTURE_HASH_SIZE is a power of two. Nothing checks
  // for a record with the same checksum; the new one goes in front and is the one found.
  TextureRecord*& head = TextureHash[checksum & (TEXTURE_HASH_SIZE - 1)];
  // Links are stored as GameMem offsets, not pointers, so reading one takes GameMem_Ptr. A prev of
  // 0, left by the memset, marks the first record.
  rec->next = GameMem_Offset(head);
  if (head) head->prev = GameMem_Offset(rec);
  head = rec;
  TextureMemory += int32_t(sizeof(TextureRecord));
  return rec;
}

void Spool_DeleteTexture(TextureRecord* rec) {
  if (rec == nullptr) return;
  TextureRecord*& head = TextureHash[rec->checksum & (TEXTURE_HASH_SIZE - 1)];
  TextureRecord* next = GameMem_Ptr<TextureRecord>(rec->next);
  TextureRecord* prev = GameMem_Ptr<TextureRecord>(rec->prev);
  // Without a previous record this one heads its bucket, and the bucket must move on to the next.
  if (prev) prev->next = rec->next;
  else if (head == rec) head = next;
  if (next) next->prev = rec->prev;
  // A walk under way may be about to return this record, so it is moved past it before the memory
  // goes.
  if (IteratorNext == rec) IteratorNext = next;
  Mem_Free(rec);
  TextureMemory -= int32_t(sizeof(TextureRecord));
}

TextureRecord* Spool_FindTexture(uint32_t checksum) {
  for (TextureRecord* r = TextureHash[checksum & (TEXTURE_HASH_SIZE - 1)]; r; r = GameMem_Ptr<TextureRecord>(r->next)) {
    if (r->checksum == checksum) return r;
  }
  return nullptr;
}

// There is a single shared position, so starting a second walk abandons the first.
void Spool_ResetTextureIterator() {
  IteratorBucket = 0;
  IteratorNext = TextureHash[0];
}

TextureRecord* Spool_NextTexture() {
  // Empty buckets are skipped; running out of them returns null, and further calls keep doing so
  // until the reset.
  while (IteratorNext == nullptr) {
    if (++IteratorBucket >= TEXTURE_HASH_SIZE) return nullptr;
    IteratorNext = TextureHash[IteratorBucket];
  }
  TextureRecord* r = IteratorNext;
  IteratorNext = GameMem_Ptr<TextureRecord>(r->next);
  return r;
}

// ---------------------------------------------------------------------------
// Texture sequences

uint8_t* Spool_FindSequence(const char* name) {
  // A chunk holds a count word, then for each sequence 8 name bytes, a frame count word and 8
  // bytes per frame. The result points at the frames, just past the 12-byte header, or is null if
  // no chunk has the name.
  if (name == nullptr) return nullptr;
  for (SequenceNode* n = SequenceList; n; n = n->next) {
    uint8_t* p = n->chunk;
    if (n->size < 4) continue;
    uint32_t count;
    std::memcpy(&count, p, 4);
    uint32_t at = 4;
    for (uint32_t s = 0; s < count && s < 200; s++) {
      if (n->size - at < 12) break;
      const char* seq = reinterpret_cast<const char*>(p + at);
      bool match = false;
      for (int i = 0; i < 8; i++) {
        // Clearing bit 0x20 folds letter case: 'a' (0x61) and 'A' (0x41) both become 0x41.
        const int a = name[i] & ~0x20, b = seq[i] & ~0x20;
        // The raw bytes are tested for the end, since a space would fold to 0 as well. Both names
        // must end together to match.
        if (name[i] == 0 || seq[i] == 0) {
          match = name[i] == 0 && seq[i] == 0;
          break;
        }
        if (a != b) break;
        // Eight equal characters match without a terminator, so a longer name is found by its
        // first eight.
        if (i == 7) match = true;
      }
      uint32_t frames;
      std::memcpy(&frames, p + at + 8, 4);
      if (match) return p + at + 12;
      // Dividing the room left avoids overflow in 8 * frames and keeps the position within the
      // chunk. A count that does not fit ends this chunk, and the search goes on with the next
      // node.
      if (frames >= 1000 || (n->size - at - 12) / 8 < frames) break;
      // A sequence of 2 frames takes 12 + 16 = 28 bytes, so the one after the first starts at 32.
      at += 12 + 8 * frames;
    }
  }
  return nullptr;
}
