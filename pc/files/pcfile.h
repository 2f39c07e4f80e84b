// Host files: the ten console-style file handles served from the resource
// archive and the data folder, the program's folders, and the small path and
// name helpers the host code shares.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Folders: at most 255 characters, no trailing separator.
constexpr size_t PC_FOLDER_SIZE = 256;
// A folder, separator and name together stay under this.
constexpr size_t PC_PATH_SIZE = 256;
// SplitPath output sizes (terminator included).
constexpr size_t SPLIT_DIR_SIZE = 128;
constexpr size_t SPLIT_NAME_SIZE = 128;
constexpr size_t SPLIT_EXT_SIZE = 8;

extern char ExeFolder[PC_FOLDER_SIZE];
extern char CdPath[PC_FOLDER_SIZE];
extern char DataPath[PC_FOLDER_SIZE];
extern char ArchivePath[PC_FOLDER_SIZE];

// The program's folder: the executable's path cut at its last separator.
// A folder that does not fit is refused: out becomes empty and false is returned.
bool Win_GetExeFolder(char* out, size_t outSize = PC_FOLDER_SIZE);
// CdPath = ExeFolder.
void Win_InitCdPath();
// 1 when folder\name can be opened for reading, else 0.
int Win_FileExists(const char* folder, const char* name);

// Splits a game path: directory up to and including its last '\\', extension
// from the last '.' of the rest (dot included), the name between. Each output
// may be null; the drive is only cleared. Outputs are SPLIT_*_SIZE bytes; a
// path whose parts do not fit leaves every output empty and returns false.
bool SplitPath(const char* path, char* drive, char* dir, char* name, char* ext);

int AsciiToLower(int c);
// strcmp of both strings with 'A'..'Z' folded to lower case.
int StrCmpNoCase(const char* a, const char* b);

// ---- Handles ---------------------------------------------------------------

constexpr int PC_MAX_HANDLES = 10;
enum : int8_t { PC_SLOT_FREE = 0, PC_SLOT_ARCHIVE = 1, PC_SLOT_HOST = 2 };
// Modes of PCopen.
enum : int32_t { PC_READ_GAME = 0, PC_APPEND = 1, PC_UPDATE = 2 };

struct HostFileSlot {
  int8_t kind;
  FILE* file;
  uint8_t* buffer;  // the unpacked resource of an archive slot (malloc)
  uint32_t position;
  uint32_t size;
  uint32_t archiveOffset;
};
extern HostFileSlot HostFileTable[PC_MAX_HANDLES];

struct PkrResRecord;

// Folders, archive directory and the arctangent table; handles still open are closed. 0.
int32_t PCinit();
// ExeFolder, CdPath, the configured DataPath and ArchivePath (PCinit's first steps).
void PCfile_SetPaths();
int32_t PCopen(const char* path, int32_t mode);
int32_t PCcreate(const char* path);
// 1 when PCopen(path, PC_READ_GAME) would give a handle (reporting a failure
// the same way), without keeping one.
int32_t PCfile_CanOpenGame(const char* path);
int32_t PClseek(int32_t handle, int32_t offset, int32_t whence);
int32_t PCread(int32_t handle, void* buffer, int32_t count);
int32_t PCwrite(int32_t handle, const void* buffer, int32_t count);
int32_t PCclose(int32_t handle);
void PCfile_Shutdown();
// Flushes a host handle's writes to disk; false when that fails.
bool PCfile_Sync(int32_t handle);
// Tests: the host files as on a nearly full disk (writes take at most `bytes`
// more; -1: no limit) or in a read-only folder (nothing opens for writing,
// and nothing is removed or renamed).
void PCfile_SetWriteRoomForTest(int64_t bytes);
void PCfile_SetReadOnlyForTest(bool readOnly);
// Removes ExeFolder\path; nonzero when removed.
int32_t PCfile_Delete(const char* path);
// Renames ExeFolder\from over ExeFolder\to; nonzero when done.
int32_t PCfile_Rename(const char* from, const char* to);
int32_t PCfile_FindInArchive(const char* path, PkrResRecord* record);
uint32_t PCfile_GetArchiveOffset(int32_t handle);
int32_t PCfile_AllocHandle();

// Names of the files matching a pattern (folder\wildcards, case-insensitive),
// in byte order. False when the folder cannot be searched.
bool PCfile_FindFiles(const char* pattern, std::vector<std::string>* names);
// Lists pattern into the name table: each counted name is copied to
// storage + index * PC_LIST_NAME_SIZE (storage holds maximum places).
// Returns the count stored + 1.
constexpr size_t PC_LIST_NAME_SIZE = 260;
int32_t Win_ListFiles(const char* pattern, char** names, int32_t maximum, char* storage, int32_t includeBang);

// A file name a player may have typed: no separators, "..", drive letters or
// control characters, and not empty.
bool PCfile_IsPlainName(const char* name);

int16_t ReadLE16s(const uint8_t* bytes);
uint16_t ReadLE16(const uint8_t* bytes);
uint32_t ReadLE32(const uint8_t* const* bytes);

// Host side of a game path: separators converted and each component resolved
// case-insensitively against what exists on disk.
std::string PCfile_HostPath(const char* gamePath);
// fopen of a game path through PCfile_HostPath.
FILE* PCfile_HostOpen(const char* gamePath, const char* mode);
