// Host files: the ten console-style file handles served from the resource
// archive and the data folder, the program's folders, and the small path and
// name helpers the host code shares.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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

// Host side of a game path: separators converted and each component resolved
// case-insensitively against what exists on disk.
std::string PCfile_HostPath(const char* gamePath);
// fopen of a game path through PCfile_HostPath.
FILE* PCfile_HostOpen(const char* gamePath, const char* mode);
