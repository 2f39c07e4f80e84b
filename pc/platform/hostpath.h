// Game paths to host paths. The game writes folders with backslashes and
// treats names case-insensitively ("All.pkr" and "all.pkr" are one file);
// the host file system is case-sensitive, so each component is looked up.
#pragma once
#include <string>
#include <string_view>

// Converts both separators to '/', drops repeated separators and resolves
// every component that exists under another case to its host spelling. A
// component with no match is kept as written (so new files can be created),
// and so is everything after it. When several names match, an exact match
// wins, else the first in byte order.
std::string HostPath_Resolve(std::string_view gamePath);

// True when the resolved path names an existing regular file.
bool HostPath_IsFile(std::string_view gamePath);
