// Opening and flushing host files. Only regular files are opened: a FIFO,
// device or folder where a file is expected would block the caller or read
// as endless data, so it answers as a missing file.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// fopen's modes ("r", "r+", "w", "w+", "a", "a+", each with an optional 'b').
// Null when the path is not a regular file (or cannot be created as one).
FILE* HostFile_Open(const std::string& path, const char* mode);
// True when HostFile_Open(path, "rb") would give a stream (nothing is kept open).
bool HostFile_CanRead(const std::string& path);
// Flushes the stream and asks the system to put the file on disk; false
// when either fails.
bool HostFile_Sync(FILE* file);

// Names in host folder `folder` (not folders themselves, nor "." and "..")
// matching the shell wildcard `wild` without regard to case, unsorted. False
// when the folder cannot be read.
bool HostFile_ListFolder(const std::string& folder, const std::string& wild, std::vector<std::string>* names);
// The paths a shell wildcard pattern names, in the shell's order; false when
// it names none.
bool HostFile_Glob(const std::string& pattern, std::vector<std::string>* paths);
// True when the stream is a terminal.
bool HostFile_IsTerminal(FILE* file);
// The time a regular file's contents last changed, in nanoseconds since the
// epoch; false when there is no such file.
bool HostFile_ModifiedTime(const std::string& path, long long* nanoseconds);
