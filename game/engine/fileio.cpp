// Game file access over the data packs and the host files.
#include "game/engine/fileio.h"

#include <cstring>

#include "game/engine/PRE.h"
#include "game/engine/mem.h"
#include "game/engine/music.h"
#include "game/engine/pad.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"

uint32_t SpoolerOwnsFileIO = 0;
FileIOState FileIOData = {};

namespace {

// FileIO_Init copies this text up to the first question mark, so the path prefix becomes the five
// characters "data\". The rest only shows the shape of a name.
const char kPathTemplate[] = "data\\????????.???";
// The 8.3 name that follows prefix and sub directory.
constexpr int32_t kNameChars = 11;

// Copies as much of src as fits behind dst[at] (terminator kept); returns the new length.
int32_t AppendCut(char* dst, int32_t size, int32_t at, const char* src) {
  // A start position past the buffer is pulled back to its last byte, so the terminator below
  // still lands inside dst.
  if (at >= size) at = size - 1;
  while (*src && at < size - 1) dst[at++] = *src++;
  dst[at] = 0;
  return at;
}

// Rebuilds the host path in place: the path is cut back to the prefix left by FileIO_Init, then
// the sub directory and the name are appended. Text that does not fit is cut at the end of the
// buffer.
void BuildPath(const char* name) {
  FileIOState& s = FileIOData;
  s.path[s.prefixLength] = 0;
  int32_t n = AppendCut(s.path, FILEIO_PATH_SIZE, s.prefixLength, s.subDir);
  AppendCut(s.path, FILEIO_PATH_SIZE, n, name);
}

// A file served from a pack has no host handle, so PCclose is skipped for it. Setting the handle
// to -1 afterwards means a second call closes nothing.
void CloseHostHandle() {
  FileIOState& s = FileIOData;
  if (s.handle >= 0 && !s.fromPack) {
    if (PCclose(s.handle) < 0) ZV_ASSERT(0, "PCclose failed");
  }
  s.handle = -1;
}

}  // namespace

void FileIO_Init() {
  FileIOState& s = FileIOData;
  // Start-up lays the heap out afresh: a buffer kept from an earlier start
  // would name a block of the new heap that belongs to someone else.
  s = FileIOState{};
  s.handle = -1;
  int32_t n = 0;
  // Stops at the first question mark, leaving n at 5. The check below then compares 5 + 11 = 16
  // with the 50 bytes of the path.
  while (kPathTemplate[n] != '?' && n < FILEIO_PATH_SIZE - 1) {
    s.path[n] = kPathTemplate[n];
    ++n;
  }
  s.path[n] = 0;
  s.prefixLength = n;
  ZV_ASSERT(s.prefixLength + kNameChars < FILEIO_PATH_SIZE, "Too many characters in file name");
  ZV_ASSERT(PCinit() == 0, "PCinit error");
  s.option = 4;
  s.loadState = FILEIO_IDLE;
}

namespace {
void (*OpenObserver)(const char* name) = nullptr;
}  // namespace

// Holds one observer at a time; a new one replaces the last, and null turns the calls off.
void FileIO_SetOpenObserver(void (*observer)(const char* name)) { OpenObserver = observer; }

// Looks the name up in the packs first and falls back to the host file. Either way the file counts
// as open afterwards and its size is returned, so a caller can allocate a destination before
// FileIO_Load.
int32_t FileIO_Open(const char* name) {
  FileIOState& s = FileIOData;
  if (!name) name = "";
  if (OpenObserver) OpenObserver(name);
  s.loaded = 0;
  if (!s.sectorBuffer) FileIO_AllocSectorBuffer();
  Debug_FileOpenHook(name, __LINE__, __FILE__);
  ZV_ASSERT(!SpoolerOwnsFileIO, "Can't call FileIO_Open for %s, spooler is using it (for %s?]", name, s.currentName);
  // A file opened earlier and never loaded to its end would hold one of the
  // ten host handles for ever.
  if (s.open || s.loadState != FILEIO_IDLE) CloseHostHandle();
  s.loadState = FILEIO_IDLE;
  // Names longer than 15 characters are cut here; this copy serves messages, while the lookups
  // below use the full name.
  AppendCut(s.currentName, FILEIO_NAME_SIZE, 0, name);
  s.fromPack = 0;
  s.failed = 0;
  s.packData = nullptr;
  s.packSize = 0;

  // Names that contain "bmp", and names too long for a pack lookup, go straight to the host file.
  if (GlobalPREManager && std::strlen(name) < size_t(FILEIO_NAME_SIZE) && !Str_FindNoCase(name, "bmp")) {
    int32_t size = 0;
    if (const uint8_t* data = GlobalPREManager->FindFile(name, &size)) {
      s.fromPack = 1;
      // The pointer refers to the pack's own bytes. They are copied out in FileIO_Load, so the
      // pack must stay loaded until then.
      s.packData = data;
      s.packSize = size;
      s.fileSize = size;
      s.open = 1;
      return size;
    }
  }

  Debug_FileOpenHook(name, __LINE__, __FILE__);
  BuildPath(name);
  s.handle = int16_t(PCopen(s.path, PC_READ_GAME));
  // Seeking to the end gives the size; the second seek returns to the start, where the read in
  // FileIO_Continue has to begin.
  int32_t size = PClseek(s.handle, 0, 2);
  int32_t start = PClseek(s.handle, 0, 0);
  ZV_ASSERT(start == 0, "PClseek failed for %s, size %d, error %d", name, size, start);
  s.fileSize = size;
  // Whatever the seeks returned, a failed open reports -1. The file is still marked open, so a
  // following FileIO_Load ends as a failed load rather than as a call without a file.
  if (s.handle < 0) {
    s.fileSize = -1;
    s.failed = 1;
  }
  s.open = 1;
  Debug_FileOpenHook(name, __LINE__, __FILE__);
  return s.fileSize;
}

// A pack file is copied at once and is finished on return. A host file is put into the loading
// state and its first step runs here; FileIO_Continue or FileIO_Sync must carry it to the end.
void FileIO_Load(void* destination) {
  FileIOState& s = FileIOData;
  if (!s.open) {
    ZV_ASSERT(0, "FileIO_Load called without a file open");
    return;
  }
  ZV_ASSERT((reinterpret_cast<uintptr_t>(destination) & 3) == 0, "Destination pointer not lword aligned: %08X",
            unsigned(reinterpret_cast<uintptr_t>(destination)));
  if (s.fromPack) {
    if (destination && s.packSize > 0) Mem_CopyWords(destination, s.packData, s.packSize);
    // fromPack stays set, so a following FileIO_Continue or FileIO_Sync knows there is no host
    // read to step.
    s.open = 0;
    s.loadState = FILEIO_IDLE;
    return;
  }
  ZV_ASSERT(!SpoolerOwnsFileIO, "Can't call FileIO_Load, spooler is using it");
  GameFmv_Stop();
  ZV_ASSERT(s.loadState == FILEIO_IDLE, "Tried to start a new load before the last had finished");
  if (s.handle < 0 || s.fileSize < 0) {
    // Nothing to read: the load ends at once as a failed one.
    s.failed = 1;
    s.open = 0;
    s.loadState = FILEIO_IDLE;
    return;
  }
  s.destination = static_cast<uint8_t*>(destination);
  s.loadState = FILEIO_LOADING;
  s.loaded = 0;
  FileIO_Continue();
}

// One step of a host load. The read and the close are separate steps: for a 5000-byte file the
// first call reads and sets loaded to 5000, and the next one closes the handle and goes idle.
void FileIO_Continue() {
  FileIOState& s = FileIOData;
  if (s.fromPack) {
    s.loadState = FILEIO_IDLE;
    return;
  }
  ZV_ASSERT(!SpoolerOwnsFileIO, "Can't call FileIO_Continue, spooler is using it");
  if (s.loadState == FILEIO_IDLE) {
    LoadScreen_UpdateProgress();
    return;
  }
  // An empty file gets here on its first step, since 0 >= 0, and is closed without a read.
  if (s.loaded >= s.fileSize) {
    CloseHostHandle();
    s.loadState = FILEIO_IDLE;
    s.failedReads = 0;
    s.open = 0;
    LoadScreen_UpdateProgress();
    return;
  }
  Pad_ReadAll();
  int32_t r = PCread(s.handle, s.destination, s.fileSize);
  if (r == -1) {
    // A failed read leaves the state at loading, so the next step tries again. The eighth failure
    // in a row gives up and sets failed; a read that succeeds starts the count afresh.
    if (++s.failedReads >= FILEIO_MAX_FAILED_READS) {
      CloseHostHandle();
      s.loadState = FILEIO_IDLE;
      s.failedReads = 0;
      s.open = 0;
      s.failed = 1;
    }
  } else {
    s.failedReads = 0;
    s.loaded = s.fileSize;
  }
  LoadScreen_UpdateProgress();
}

// Steps a host load until it is idle. The loop ends because a step either reads, closes or adds to
// the failure count. For a pack file there is nothing to wait for and the pack mark is dropped.
void FileIO_Sync() {
  FileIOState& s = FileIOData;
  if (s.fromPack) {
    s.loadState = FILEIO_IDLE;
    s.fromPack = 0;
    return;
  }
  ZV_ASSERT(!SpoolerOwnsFileIO, "Can't call FileIO_Sync, spooler is using it");
  while (s.loadState != FILEIO_IDLE) {
    FileIO_Continue();
    LoadScreen_UpdateProgress();
  }
  FileIO_Continue();
}

void* FileIO_OpenLoad(const char* name, int32_t heap, int32_t* sizeOut) {
  if (sizeOut) *sizeOut = 0;
  if (!name) {
    ZV_ASSERT(0, "NULL Name passed to FileIO_OpenLoad");
    return nullptr;
  }
  int32_t size = FileIO_Open(name);
  // Catches both a missing file (-1) and an empty one (0).
  if (size < 1) {
    ZV_ASSERT(0, "Bad Size returned from FileIO_Open");
    FileIO_Close();
    return nullptr;
  }
  // A large file is reported and still loaded: the arena's must-succeed
  // allocation decides whether it fits.
  ZV_ASSERT(size < FILEIO_MAX_FILE_SIZE, "Bad Size returned from FileIO_Open");
  if (heap != 0 && heap != 1) {
    ZV_ASSERT(0, "Unknown heap type");
    heap = 1;
  }
  void* block = Mem_Alloc(uint32_t(size), heap, 1);
  if (!block) {
    ZV_ASSERT(0, "Unable to allocate memory in FileIO_OpenLoad");
    FileIO_Close();
    return nullptr;
  }
  FileIO_Load(block);
  FileIO_Sync();
  // The result can be trusted only after FileIO_Sync. On failure the block goes back to the heap
  // and sizeOut keeps the 0 written at the top.
  if (FileIOData.failed) {
    Mem_Free(block);
    return nullptr;
  }
  // Rounds up to a multiple of 4: 10 bytes keep 12.
  Mem_ShrinkAlloc(block, (uint32_t(size) + 3) & ~3u);
  if (sizeOut) *sizeOut = size;
  return block;
}

// Drops a pending load without waiting for it. The handle is closed before fromPack is cleared,
// because CloseHostHandle tests that mark. The failed mark is left as it was.
void FileIO_Close() {
  FileIOState& s = FileIOData;
  CloseHostHandle();
  s.open = 0;
  s.fromPack = 0;
  s.loadState = FILEIO_IDLE;
}

// Asks about the host files alone and does not search the packs. It rewrites the shared path
// buffer on the way.
int32_t FileIO_Exists(const char* name) {
  BuildPath(name ? name : "");
  return PCfile_CanOpenGame(FileIOData.path);
}

// The sub directory stays in force for later opens until it is set again; null clears it. It
// affects host paths, while pack lookups use the bare name.
void FileIO_SetSubDir(const char* text) {
  FileIOState& s = FileIOData;
  if (!text) text = "";
  size_t n = std::strlen(text);
  ZV_ASSERT(n < size_t(FILEIO_SUBDIR_SIZE), "Too many characters in sub directory name");
  ZV_ASSERT(n == 0 || text[n - 1] == '\\', "Last character in subdir name needs to be a backslash");
  ZV_ASSERT(size_t(s.prefixLength) + n + kNameChars < size_t(FILEIO_PATH_SIZE),
            "Too many characters when using subdirectory");
  AppendCut(s.subDir, FILEIO_SUBDIR_SIZE, 0, text);
}

const char* FileIO_GetSubDir() { return FileIOData.subDir; }

void FileIO_AllocSectorBuffer() {
  FileIOState& s = FileIOData;
  if (s.sectorBuffer) return;
  // The sector size is 0 here: the heap's smallest block.
  constexpr uint32_t kSectorSize = 0;
  s.sectorBuffer = Mem_Alloc((kSectorSize + 2047) / 2048 * 2048, 1, 1);
}

void FileIO_FreeSectorBuffer() {
  FileIOState& s = FileIOData;
  if (!s.sectorBuffer) return;
  Mem_Free(s.sectorBuffer);
  s.sectorBuffer = nullptr;
}

void FileIO_SetOption(int32_t value) { FileIOData.option = value; }

// Hashes a name without regard to ASCII case, so "ITEMS" and "items" give the same value. Null and
// the empty string both give 0xFFFFFFFF. The constant is the familiar CRC-32 one, but the hash
// rotates left where CRC-32 shifts right, so a library CRC-32 gives different values.
uint32_t FileIO_HashName(const char* name) {
  uint32_t hash = 0xFFFFFFFFu;
  if (!name) return hash;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    uint32_t c = *p;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    // The byte is mixed with the hash once, before the rotations; its bits are then used from the
    // lowest up.
    uint32_t d = (c ^ hash) & 0xFF;
    for (int i = 0; i < 8; ++i) {
      hash = (hash << 1) | (hash >> 31);
      if (d & 1) hash ^= 0xEDB88320u;
      d >>= 1;
    }
  }
  return hash;
}

void Debug_FileOpenHook(const char*, int32_t, const char*) {}

int32_t FileIO_GetLoadState() { return FileIOData.loadState; }
int32_t FileIO_LoadFailed() { return FileIOData.failed; }
