/*
 * Queues texture requests and feeds them to the global spooler one at a time, oldest first. Add
 * fills or renames a queue entry. Each Update call either polls the load under way or moves the
 * first waiting entry into mCurrent and starts it, so a request takes at least two calls. When the
 * data arrives it goes to the requesting skater and the buffer is freed. Skaters are held as raw
 * pointers, so Forget must run before one is destroyed.
 */
#include "game/creator/create_spool.h"

#include <cstring>

#include "game/creator/create.h"
#include "game/engine/Spooler.h"
#include "game/engine/fileio.h"
#include "pc/debug.h"

CustomSkaterSpooler CustomTextureSpooler;

namespace {

// Remembers the file layer's sub folder and puts it back on every exit.
class SubDirScope {
 public:
  explicit SubDirScope(const char* dir) {
    // At most 63 characters are kept; the zeroed array supplies the terminator.
    std::strncpy(mSaved, FileIO_GetSubDir(), sizeof mSaved - 1);
    FileIO_SetSubDir(dir);
  }
  ~SubDirScope() { FileIO_SetSubDir(mSaved); }

 private:
  char mSaved[64] = {};
};

void FreeEntry(CustomSpoolRequest& r) {
  r = CustomSpoolRequest{};
  // Zeroing alone would leave mFree at 0, which marks a waiting request.
  r.mFree = 1;
}

}  // namespace

CustomSkaterSpooler::CustomSkaterSpooler() : mBusy(0), mQueue{}, mCurrent{}, mCurrentEntry(-1) { Clear(); }

CustomSkaterSpooler::~CustomSkaterSpooler() { Clear(); }

void CustomSkaterSpooler::Clear() {
  for (CustomSpoolRequest& r : mQueue) FreeEntry(r);
  FreeEntry(mCurrent);
  mCurrentEntry = -1;
  mBusy = 0;
}

// Closes gaps without changing the order of requests: waiting entries at 0, 2 and 5 move to 0, 1
// and 2, and 3 to 63 become free.
void CustomSkaterSpooler::Compact() {
  int32_t to = 0;
  for (int32_t i = 0; i < CUSTOM_SPOOL_REQUESTS; i++) {
    if (mQueue[i].mFree) continue;
    if (i != to) mQueue[to] = mQueue[i];
    to++;
  }
  for (int32_t i = to; i < CUSTOM_SPOOL_REQUESTS; i++) FreeEntry(mQueue[i]);
}

int32_t CustomSkaterSpooler::FindPending() {
  Compact();
  for (int32_t i = 0; i < CUSTOM_SPOOL_REQUESTS; i++)
    if (mQueue[i].mFree) return i;
  return -1;
}

void CustomSkaterSpooler::Forget(const CustomSkater* skater) {
  if (skater == nullptr) return;
  for (CustomSpoolRequest& r : mQueue)
    if (!r.mFree && r.mSkater == skater) FreeEntry(r);
  // The file being loaded still arrives; nobody takes it.
  if (mBusy && mCurrent.mSkater == skater) mCurrent.mSkater = nullptr;
}

// The returned pointer lies inside the queue, so it holds only until a later Add compacts the
// entries or Update takes this one. Names are cut to 19 characters.
char* CustomSkaterSpooler::Add(uint32_t checksum, const char* name, int32_t slot, int32_t setId, uint32_t half,
                               CustomSkater* skater) {
  if (name == nullptr) name = "";
  for (CustomSpoolRequest& r : mQueue) {
    if (r.mFree || r.mChecksum != checksum || r.mSlot != slot) continue;
    std::memset(r.mName, 0, sizeof r.mName);
    std::strncpy(r.mName, name, sizeof r.mName - 1);
    return r.mName;
  }
  const int32_t at = FindPending();
  if (at < 0) {
    ZV_ASSERT(0, "Too many spooler entries");
    return nullptr;
  }
  CustomSpoolRequest& r = mQueue[at];
  r.mChecksum = checksum;
  r.mSlot = slot;
  r.mSetId = setId;
  r.mHalfPalette = half;
  r.mSkater = skater;
  std::memset(r.mName, 0, sizeof r.mName);
  std::strncpy(r.mName, name, sizeof r.mName - 1);
  r.mFree = 0;
  return r.mName;
}

int32_t CustomSkaterSpooler::Update() {
  SubDirScope dir("skatedit\\");
  int32_t result = 1;
  if (mBusy) {
    if (GlobalSpooler == nullptr) {
      // The spooler went away under the load: the file never arrives.
      ZV_ASSERT(0, "No spooler");
      mBusy = 0;
      mCurrentEntry = -1;
    } else {
      GlobalSpooler->Update();
      if (!GlobalSpooler->IsLoaded(mCurrentEntry)) {
        // A file that could not be loaded is given up; the skater keeps
        // the slot's old texture.
        if (GlobalSpooler->IsDone()) {
          ZV_ASSERT(0, "Could not load %s", mCurrent.mName);
          mBusy = 0;
          mCurrentEntry = -1;
        }
        result = 0;
      } else {
        uint8_t* data = GlobalSpooler->TakeBuffer(mCurrentEntry);
        if (mCurrent.mSkater != nullptr)
          mCurrent.mSkater->ApplyLoadedTexture(data, mCurrent.mChecksum, mCurrent.mSlot, mCurrent.mName,
                                               mCurrent.mSetId, int32_t(mCurrent.mHalfPalette));
        // The buffer is released even when the skater has been forgotten, so ApplyLoadedTexture
        // must not hold on to it.
        Mem_Free(data);
        mBusy = 0;
        mCurrentEntry = -1;
      }
    }
    // A finished load reports 1 in this same call if the queue is empty; a failed one still
    // reports 0.
    if (!mBusy) {
      for (const CustomSpoolRequest& r : mQueue)
        if (!r.mFree) result = 0;
    }
    return result;
  }
  CustomSpoolRequest* next = nullptr;
  for (CustomSpoolRequest& r : mQueue) {
    if (!r.mFree) {
      next = &r;
      break;
    }
  }
  if (next == nullptr) return result;
  mCurrent = *next;
  // Freed before loading starts, so an Add for the same texture now queues a new request instead
  // of renaming the one in flight.
  FreeEntry(*next);
  if (GlobalSpooler == nullptr) {
    ZV_ASSERT(0, "No spooler");
    return 0;
  }
  GlobalSpooler->KillAll();
  mCurrentEntry = GlobalSpooler->AddFile(mCurrent.mName, 1, 1, -1);
  GlobalSpooler->Start();
  // A negative entry leaves the spooler idle, and the next call moves on to the following request.
  mBusy = mCurrentEntry >= 0 ? 1 : 0;
  return 0;
}

int32_t Create_UpdateSpooler() { return CustomTextureSpooler.Update(); }

void Create_ClearSpooler() { CustomTextureSpooler.Clear(); }
