// Game file access: one pending load at a time, served from the loaded data
// packs first and then from the host files (archive, then the data folder).
// Open a file for its size, load it into a destination, step the load (so a
// loading screen can draw between the read and the close), wait for it.
// Game thread only.
#pragma once
#include <cstdint>

// "data\\" + sub directory + 8.3 name stays under this.
constexpr int32_t FILEIO_PATH_SIZE = 50;
constexpr int32_t FILEIO_NAME_SIZE = 16;
constexpr int32_t FILEIO_SUBDIR_SIZE = 16;
// Sizes FileIO_OpenLoad takes without a report: 1 .. FILEIO_MAX_FILE_SIZE - 1
// (larger files are reported, then loaded while the arena holds them).
constexpr int32_t FILEIO_MAX_FILE_SIZE = 2000000;
// A host read that keeps failing gives up after this many tries.
constexpr int32_t FILEIO_MAX_FAILED_READS = 8;

enum : int32_t { FILEIO_IDLE = 0, FILEIO_LOADING = 4 };

// Set by the Spooler while it owns the pending load between its steps.
extern uint32_t SpoolerOwnsFileIO;

void FileIO_Init();
// The file's size, or -1 when it cannot be opened.
int32_t FileIO_Open(const char* name);
void FileIO_Load(void* destination);
void FileIO_Continue();
void FileIO_Sync();
// A new block of heap 0 or 1 holding the whole file (shrunk to the size
// rounded up to 4), owned by the caller; null when the file is missing or
// its size is refused. size (optional) receives the file's size.
void* FileIO_OpenLoad(const char* name, int32_t heap, int32_t* size = nullptr);
void FileIO_Close();
int32_t FileIO_Exists(const char* name);
void FileIO_SetSubDir(const char* text);
const char* FileIO_GetSubDir();
void FileIO_AllocSectorBuffer();
void FileIO_FreeSectorBuffer();
void FileIO_SetOption(int32_t value);
uint32_t FileIO_HashName(const char* name);
void Debug_FileOpenHook(const char* name, int32_t line, const char* file);
// Test seam: told the name of every file FileIO_Open opens, in order.
void FileIO_SetOpenObserver(void (*observer)(const char* name));

// The pending-load word: FILEIO_LOADING while a load runs, else FILEIO_IDLE.
int32_t FileIO_GetLoadState();
// 1 when the last load ended without the file's bytes (the file was missing,
// or its reads kept failing); cleared by the next FileIO_Open.
int32_t FileIO_LoadFailed();

// State for diagnostics and tests.
struct FileIOState {
  char path[FILEIO_PATH_SIZE];
  int32_t prefixLength;
  char subDir[FILEIO_SUBDIR_SIZE];
  char currentName[FILEIO_NAME_SIZE];
  uint8_t open;
  uint8_t fromPack;
  uint8_t failed;
  const uint8_t* packData;
  int32_t packSize;
  int16_t handle = -1;
  int32_t fileSize;
  uint8_t* destination;
  int32_t loaded;
  int32_t loadState;
  int32_t failedReads;
  void* sectorBuffer;
  int32_t option;
};
extern FileIOState FileIOData;
