/*
 * Turns the default model file into spool regions, one per custom skater, and builds working
 * skaters on top of them. Both ways in end in SpoolCopy, which hands a heap image over to a free
 * region. BuildSkaters reads the file once and gives each record in use its own copy, because a
 * region keeps the image it was made from. The destructor frees the skaters and a file still held;
 * the regions are remembered just by index.
 */
#include "game/creator/custmgr.h"

#include <cstdio>
#include <cstring>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/engine/fileio.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "game/skater/career.h"
#include "pc/debug.h"

namespace {

constexpr const char* DEFAULT_MODEL_FILE = "qz7def.psx";
constexpr uint32_t BUILD_BUFFER_BYTES = SKATER_SLOTS * SLOT_BUFFER_BYTES;

// Gives an image (owned from now on by the region) its own checksums and a
// region "qz7def<digit>"; the region, or -1 when the image is refused.
int32_t SpoolCopy(uint8_t* image, uint32_t size, int32_t digit) {
  if (!Spool_RelocateModel(image, size, uint32_t(digit))) {
    // Until a region takes the image, it is still this function's to free, so both early exits
    // release it.
    Mem_Free(image);
    return -1;
  }
  const int32_t region = Spool_AllocRegion();
  ZV_ASSERT(region >= 0, "No free region");
  if (region < 0) {
    Mem_Free(image);
    return -1;
  }
  SpoolRegion& r = SpoolRegions[region];
  r.data = image;
  r.size = size;
  std::snprintf(r.name, sizeof r.name, "qz7def%d", digit);
  // A refused image leaves the record free.
  if (!Spool_ProcessPSX(region)) return -1;
  return region;
}

}  // namespace

CustomSkaterManager::CustomSkaterManager() : mSkaters{}, mLoadedFile(nullptr), mRegions{-1, -1, -1, -1} {}

CustomSkaterManager::~CustomSkaterManager() {
  for (CustomSkater*& s : mSkaters) {
    if (s != nullptr) Create_FreeSkater(s);
    s = nullptr;
  }
  Mem_Free(mLoadedFile);
  mLoadedFile = nullptr;
}

void CustomSkaterManager::LoadDefaultModel(int32_t slot, int32_t, int32_t digit) {
  ZV_ASSERT(mLoadedFile == nullptr, "Possible memory leak");
  int32_t size = 0;
  auto* image = static_cast<uint8_t*>(FileIO_OpenLoad(DEFAULT_MODEL_FILE, 1, &size));
  ZV_ASSERT(image != nullptr, "Could not load %s", DEFAULT_MODEL_FILE);
  if (image == nullptr) return;
  Debug_Printf("Processing psx file %d\n", slot);
  const int32_t region = SpoolCopy(image, uint32_t(size), digit);
  // A refused image stores -1 here, the same value as a slot with no region.
  if (slot >= 0 && slot < CUSTOM_RECORDS) mRegions[slot] = region;
}

void CustomSkaterManager::BuildSkaters(int32_t) {
  ZV_ASSERT(mLoadedFile == nullptr, "Possible memory leak");
  Mem_Free(mLoadedFile);
  int32_t size = 0;
  mLoadedFile = static_cast<uint8_t*>(FileIO_OpenLoad(DEFAULT_MODEL_FILE, 1, &size));
  ZV_ASSERT(mLoadedFile != nullptr, "Could not load %s", DEFAULT_MODEL_FILE);
  if (mLoadedFile == nullptr) return;
  uint8_t* buffers[CUSTOM_RECORDS] = {};
  for (int32_t i = 0; i < CUSTOM_RECORDS; i++)
    if (Career.mCustom[i].mInUse) buffers[i] = static_cast<uint8_t*>(Mem_Alloc(BUILD_BUFFER_BYTES, 1, 1));
  // Borrows the cached texture-set database if there is one; otherwise a temporary one serves this
  // call, and own decides whether it is deleted at the end.
  CreateTextureSetDatabase* db = CachedTextureSetDatabase;
  const bool own = db == nullptr;
  if (own) db = new CreateTextureSetDatabase();
  for (int32_t i = 0; i < CUSTOM_RECORDS; i++) {
    if (!Career.mCustom[i].mInUse) continue;
    // SpoolCopy changes the image and gives it away, so mLoadedFile has to stay as read for the
    // next skater's copy.
    auto* copy = static_cast<uint8_t*>(Mem_Alloc(uint32_t(size), 1, 1));
    std::memcpy(copy, mLoadedFile, size_t(size));
    Debug_Printf("Processing psx file %d\n", i);
    mRegions[i] = SpoolCopy(copy, uint32_t(size), i);
    if (mRegions[i] >= 0) mSkaters[i] = Create_NewWorkingSkater(i, i, 1, buffers[i], db);
    ZV_ASSERT(mSkaters[i] != nullptr, "No custom skater");
    // A skater that was not built leaves its buffer here.
    if (mSkaters[i] == nullptr) Mem_Free(buffers[i]);
  }
  Mem_Free(mLoadedFile);
  mLoadedFile = nullptr;
  if (own) delete db;
}
