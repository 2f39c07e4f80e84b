// Arbitrary bytes as the park slot list "CDParks.txt" of the data folder:
// read by a park loader into its slot names, each of which is then read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/editor/ParkLoader.h"
#include "game/engine/fileio.h"
#include "game/engine/mem.h"
#include "pc/files/pcfile.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/hostopts.h"

namespace {
std::string g_root;

// Runs at exit before g_root is destroyed, because it is registered after g_root was built. The
// error code keeps a failed removal from throwing.
void RemoveRoot() {
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
}

bool SetUpOnce() {
  // The process id keeps fuzzers running side by side out of each other's folder.
  g_root = "/tmp/zv2_cdparks_fuzz_" + std::to_string(getpid());
  std::error_code ec;
  std::filesystem::create_directories(g_root + "/data", ec);
  if (ec) return false;
  std::atexit(RemoveRoot);
  Host_Options().headless = true;
  Host_Options().root = g_root;
  if (!GameMem_Init() || !Mem_SetUpTestArena()) return false;
  FileIO_Init();
  // Needs the root option set above; DataPath is then copied from the folder this call fills in.
  Win_GetExeFolder(ExeFolder);
  std::memcpy(DataPath, ExeFolder, sizeof DataPath);
  ArchivePath[0] = 0;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = SetUpOnce();
  if (!ready) return 0;
  // Mode "wb" drops the previous input's bytes, and the file is closed before the loader reads it.
  if (FILE* f = std::fopen((g_root + "/data/CDParks.txt").c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  ParkLoader* loader = new ParkLoader(0, nullptr, 0, 0);
  size_t total = 0;
  for (const char* name : loader->mNames) {
    if (name == nullptr) __builtin_trap();
    total += std::strlen(name);
  }
  // The names are cut from the file's bytes, so a 10-byte file cannot yield 11 characters of
  // names.
  if (total > size) __builtin_trap();
  delete loader;
  return 0;
}
