/*
 * Loads a pack by id through the shared spooler and draws a bar meanwhile. Start queues the file;
 * repeated Poll calls then pass the loaded buffer to the PRE manager and run down a countdown. A
 * failed load also clears mBusy, so Poll's 1 means finished, not loaded.
 */
#include "game/frontend/frontpre.h"

#include <cstdio>

#include "game/engine/PRE.h"
#include "game/engine/Spooler.h"
#include "game/engine/image.h"
#include "game/engine/spool.h"
#include "pc/debug.h"

namespace {

struct PackEntry {
  int32_t id;
  const char* file;
};
constexpr PackEntry kPacks[] = {{FRONTPRE_PLAYER, "player.pre"}};

// The bar, in virtual-screen pixels: up to 255 wide, centred low.
constexpr int32_t kBarX = 128, kBarY = 200, kBarHeight = 6;

}  // namespace

FrontPreLoader::FrontPreLoader() = default;
FrontPreLoader::~FrontPreLoader() = default;

bool FrontPreLoader::Start(int32_t id) {
  const PackEntry* entry = nullptr;
  for (const PackEntry& p : kPacks)
    if (p.id == id) entry = &p;
  if (entry == nullptr) {
    ZV_ASSERT(0, "Unknown pack %d", id);
    return false;
  }
  if (Spool_IsBusy()) {
    ZV_ASSERT(0, "Spooler is in use");
    return false;
  }
  if (GlobalSpooler == nullptr) {
    ZV_ASSERT(0, "No spooler");
    return false;
  }
  std::snprintf(mFileName, sizeof mFileName, "%s", entry->file);
  // Kept whole: a pack is a plain file, never processed.
  mSpoolHandle = GlobalSpooler->AddFile(mFileName, 1, 1, -1);
  if (mSpoolHandle < 0) return false;
  GlobalSpooler->Start();
  mBusy = 1;
  return true;
}

int32_t FrontPreLoader::Poll() {
  // The bar counts calls, not bytes: from 0, 31 calls give 248 and the 32nd is clamped to 255.
  mProgress = mProgress + 8 > 255 ? 255 : mProgress + 8;
  Image_DrawRect(kBarX, kBarY, mProgress, kBarHeight, 128, 128, 128);
  if (mBusy) {
    if (GlobalSpooler == nullptr) {
      mBusy = 0;
      return 0;
    }
    if (GlobalSpooler->IsLoaded(mSpoolHandle)) {
      uint8_t* buffer = GlobalSpooler->TakeBuffer(mSpoolHandle);
      if (buffer == nullptr) {
        ZV_ASSERT(0, "Invalid data");
      } else if (GlobalPREManager) {
        GlobalPREManager->AddBuffer(buffer, mFileName);
      } else {
        // With no manager to take the buffer, it has to be freed here or it would leak.
        Mem_Free(buffer);
      }
      mBusy = 0;
    } else if (GlobalSpooler->IsDone()) {
      // Attempted and never loaded: the file was missing.
      ZV_ASSERT(0, "Invalid data");
      mBusy = 0;
    }
    return 0;
  }
  // Runs only on calls that begin with mBusy clear; a countdown of 3 returns 0, 0, then 1.
  if (mCountdown > 0) --mCountdown;
  return mCountdown == 0 ? 1 : 0;
}
