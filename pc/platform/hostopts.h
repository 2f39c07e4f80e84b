// Command-line options of the Linux port. The handheld program ignores its
// command line, so these belong to the platform layer only.
#pragma once
#include <string>

struct HostOptions {
  std::string root;        // --root DIR: the program folder (default: the executable's)
  bool headless = false;   // --headless: offscreen surface even with a display
  int frames = -1;         // --frames N: end the frame loop after N frames
  std::string screenshot;  // --screenshot FILE: last presented frame as PNG
  bool portrait = false;   // --portrait: pretend the physical screen is portrait
};

HostOptions& Host_Options();
// Returns false (after printing usage) on an unknown option or a missing value.
bool Host_ParseOptions(int argc, char** argv);
// The executable's folder, from /proc/self/exe; "." when unknown.
std::string Host_ExecutableFolder();
