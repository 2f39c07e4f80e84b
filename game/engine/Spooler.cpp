// The polled file preloader.
#include "game/engine/Spooler.h"

#include <cstdio>
#include <cstring>

#include "game/engine/fileio.h"
#include "game/engine/spool.h"
#include "pc/debug.h"

// The model files' processing (model-file module).
int32_t Spool_ProcessPSX(int32_t region);

// Loads a list of files one after another by polling. AddFile appends entries, Start begins the
// first load, and each Update drives the file layer until it is idle, then closes the entry and
// starts the next. mCurrent is the entry being loaded and mState tells whether a load is pending.
// SpoolerOwnsFileIO is lowered around the spooler's own file calls and raised again while a load
// is pending. FinishCurrent waits for one load and holds back the next until Resume.
Spooler* GlobalSpooler = nullptr;

namespace {

SpoolerEntry EmptyEntry() {
  SpoolerEntry e{};
  e.spoolHandle = -1;
  e.padSize = -1;
  return e;
}

}  // namespace

Spooler::Spooler() {
  for (SpoolerEntry& e : mEntries) e = EmptyEntry();
  mCount = mCurrent = 0;
  mState = SPOOLER_IDLE;
}

Spooler::~Spooler() { KillAll(); }

// The stored name keeps at most 18 characters, and the returned index holds until KillAll. A file
// added after the list has run out waits for another Start, which goes on from mCurrent.
int32_t Spooler::AddFile(const char* name, int32_t noProcessing, int32_t heap, int32_t padSize) {
  if (mCount >= SPOOLER_MAX_FILES) {
    ZV_ASSERT(0, "Too many spooled items");
    return -1;
  }
  SpoolerEntry& e = mEntries[mCount];
  e = EmptyEntry();
  std::snprintf(e.name, sizeof e.name, "%s", name ? name : "");
  e.kind = SPOOL_KIND_PLAIN;
  // Splits at the first dot, so with processing wanted "level.psx" becomes a model entry stored as
  // "level"; later lookups must use that shorter name.
  char* dot = std::strchr(e.name, '.');
  if (!dot) {
    ZV_ASSERT(0, "irregular file name %s", e.name);
  } else if (!noProcessing && (std::strcmp(dot + 1, "psx") == 0 || std::strcmp(dot + 1, "PSX") == 0)) {
    e.kind = SPOOL_KIND_MODEL;
    *dot = 0;
  }
  if (heap != 0 && heap != 1) {
    ZV_ASSERT(0, "Unrecognized heap");
    heap = 1;
  }
  e.heap = uint32_t(heap);
  e.padSize = padSize;
  return mCount++;
}

// Starts the current entry's load; false when it cannot be loaded.
bool Spooler::LoadCurrent() {
  SpoolerOwnsFileIO = 0;
  SpoolerEntry& e = mEntries[mCurrent];
  if (e.kind == SPOOL_KIND_MODEL) {
    e.spoolHandle = Spool_PSX(e.name, 2, 1, 1);
    SpoolerOwnsFileIO = 1;
    return true;
  }
  int32_t size = FileIO_Open(e.name);
  if (size < 1) {
    ZV_ASSERT(0, "file %s not found", e.name);
    FileIO_Close();
    e.failed = 1;
    return false;
  }
  int32_t allocSize = size;
  // A pad size can only enlarge the block: a 1000-byte file gets 1500 bytes with a pad of 1500,
  // but still 1000 with a pad of 800.
  if (e.padSize >= 0) {
    ZV_ASSERT(e.padSize >= size, "Specified pad size is smaller than actual file size for %s", e.name);
    // A smaller pad would not hold the file.
    if (e.padSize > size) allocSize = e.padSize;
  }
  e.buffer = static_cast<uint8_t*>(Mem_Alloc(uint32_t(allocSize), int32_t(e.heap), 1));
  if (!e.buffer) {
    ZV_ASSERT(0, "not enough memory for %s", e.name);
    FileIO_Close();
    e.failed = 1;
    return false;
  }
  FileIO_Load(e.buffer);
  SpoolerOwnsFileIO = 1;
  return true;
}

// Loads the current entry, passing over files that cannot be loaded.
void Spooler::StartCurrent() {
  while (mCurrent < mCount) {
    if (LoadCurrent()) return;
    ++mCurrent;
  }
  mState = SPOOLER_IDLE;
  SpoolerOwnsFileIO = 0;
}

// The current entry's load has ended.
void Spooler::FinishEntry() {
  SpoolerEntry& e = mEntries[mCurrent];
  // Only plain files have a buffer here to give back. Once it is freed, loaded stays 0, so Release
  // leaves the entry alone.
  if (e.kind == SPOOL_KIND_PLAIN && FileIO_LoadFailed()) {
    Mem_Free(e.buffer);
    e.buffer = nullptr;
    e.failed = 1;
    return;
  }
  e.loaded = 1;
}

void Spooler::Advance() {
  ++mCurrent;
  if (mCurrent >= mCount) {
    mState = SPOOLER_IDLE;
    SpoolerOwnsFileIO = 0;
    return;
  }
  StartCurrent();
}

void Spooler::Start() {
  if (mCurrent >= mCount) return;
  // Set before StartCurrent, which puts both back to idle when no remaining file can be loaded.
  mState = SPOOLER_LOADING;
  SpoolerOwnsFileIO = 1;
  StartCurrent();
}

void Spooler::Update() {
  if (mState != SPOOLER_LOADING) return;
  SpoolerOwnsFileIO = 0;
  FileIO_Continue();
  if (mEntries[mCurrent].kind == SPOOL_KIND_MODEL) Spool_ProcessQueue();
  SpoolerOwnsFileIO = 1;
  if (FileIO_GetLoadState() != FILEIO_IDLE) return;
  FinishEntry();
  Advance();
}

bool Spooler::IsDone() const { return mCurrent >= mCount; }

// Leaves SpoolerOwnsFileIO at 0, so file access is free until Resume takes it back.
void Spooler::FinishCurrent() {
  // Paused: the next file has not been started, so nothing is pending.
  if (mState != SPOOLER_LOADING) return;
  SpoolerOwnsFileIO = 0;
  if (mEntries[mCurrent].kind == SPOOL_KIND_MODEL)
    Spool_Sync();
  else
    FileIO_Sync();
  FinishEntry();
  ++mCurrent;
  mState = mCurrent < mCount ? SPOOLER_PAUSED : SPOOLER_IDLE;
}

void Spooler::Resume() {
  if (mState != SPOOLER_PAUSED) return;
  mState = SPOOLER_LOADING;
  SpoolerOwnsFileIO = 1;
  StartCurrent();
}

void Spooler::Release(SpoolerEntry& e) {
  // Skips entries that failed or whose buffer was taken, so a buffer handed out is not freed under
  // its new owner.
  if (!e.loaded) return;
  if (e.kind == SPOOL_KIND_PLAIN) {
    ZV_ASSERT(e.buffer != nullptr, "can't kill file %s, no memory buffer", e.name);
    Mem_Free(e.buffer);
    e.buffer = nullptr;
    e.loaded = 0;
    return;
  }
  if (e.spoolHandle >= 0) Spool_ProcessPSX(e.spoolHandle);
  Spool_ClearRegionByName(e.name);
  Spool_Sync();
  e.spoolHandle = -1;
  e.loaded = 0;
}

void Spooler::KillAll() {
  // Without this the pending entry, not yet marked loaded, would be passed over by Release and its
  // buffer lost.
  if (mState == SPOOLER_LOADING) FinishCurrent();
  for (SpoolerEntry& e : mEntries) {
    Release(e);
    e = EmptyEntry();
  }
  mCount = mCurrent = 0;
  mState = SPOOLER_IDLE;
  SpoolerOwnsFileIO = 0;
}

int32_t Spooler::FindFile(const char* name, int32_t loadedOnly) {
  if (!name) return -1;
  for (int32_t i = 0; i < mCount; ++i) {
    const SpoolerEntry& e = mEntries[i];
    if (std::strcmp(e.name, name) == 0 && (!loadedOnly || e.loaded)) return i;
  }
  return -1;
}

bool Spooler::HasFile(const char* name) { return FindFile(name, 0) >= 0; }

bool Spooler::IsFileLoaded(const char* name) {
  int32_t i = FindFile(name, 1);
  if (i < 0) {
    ZV_ASSERT(0, "file %s not in spool queue", name ? name : "");
    return false;
  }
  return IsLoaded(i);
}

bool Spooler::IsLoaded(int32_t index) {
  if (index < 0 || index >= mCount) return false;
  const SpoolerEntry& e = mEntries[index];
  if (!e.loaded) return false;
  ZV_ASSERT(e.kind != SPOOL_KIND_PLAIN || e.buffer != nullptr, "Data doesn't exist for file marked loaded");
  return true;
}

uint8_t* Spooler::TakeFileBuffer(const char* name) {
  int32_t i = FindFile(name, 1);
  if (i < 0) {
    ZV_ASSERT(0, "file %s not available for consumption", name ? name : "");
    return nullptr;
  }
  return TakeBuffer(i);
}

// Passes ownership to the caller; a second call returns null. Take a buffer only after IsLoaded,
// since during the load it is still being filled.
uint8_t* Spooler::TakeBuffer(int32_t index) {
  if (index < 0 || index >= mCount) return nullptr;
  SpoolerEntry& e = mEntries[index];
  ZV_ASSERT(e.kind == SPOOL_KIND_PLAIN, "can't get buffer for %s, not right file type", e.name);
  uint8_t* b = e.buffer;
  e.buffer = nullptr;
  e.loaded = 0;
  return b;
}

void Spooler_Create() {
  ZV_ASSERT(GlobalSpooler == nullptr, "Spool Manager already created");
  GlobalSpooler = new Spooler();
}

void Spooler_Destroy() {
  if (GlobalSpooler) delete GlobalSpooler;
  GlobalSpooler = nullptr;
}

void Spooler_BuildNeighbourOrder(int32_t* out, int32_t n, int32_t start) {
  if (!out || n <= 0) return;
  start %= n;
  if (start < 0) start += n;
  out[0] = start;
  int32_t up = start, down = start, k = 1;
  while (k < n) {
    up = (up + 1) % n;
    out[k++] = up;
    // With n 5 and start 1 the order is 1, 2, 0, 3, 4. For an even n the last item comes from the
    // upward step, and the break keeps the downward one from writing past out.
    if (k >= n) break;
    down = (down - 1 + n) % n;
    out[k++] = down;
  }
}
