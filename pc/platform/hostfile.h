// Opening and flushing host files. Only regular files are opened: a FIFO,
// device or folder where a file is expected would block the caller or read
// as endless data, so it answers as a missing file.
#pragma once
#include <cstdio>
#include <string>

// fopen's modes ("r", "r+", "w", "w+", "a", "a+", each with an optional 'b').
// Null when the path is not a regular file (or cannot be created as one).
FILE* HostFile_Open(const std::string& path, const char* mode);
// Flushes the stream and asks the system to put the file on disk; false
// when either fails.
bool HostFile_Sync(FILE* file);
