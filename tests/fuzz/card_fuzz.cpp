// Arbitrary bytes as a save file and as a park file in a scratch program
// folder: listed, read in sectors at offsets the input picks, and loaded as
// a park into its 8 KB buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/files/card.h"
#include "pc/files/pcfile.h"
#include "pc/platform/gamemem.h"

namespace {
std::string g_root;

bool SetUpOnce() {
  g_root = "/tmp/zv2_card_fuzz_" + std::to_string(getpid());
  std::error_code ec;
  std::filesystem::create_directories(g_root, ec);
  if (ec || g_root.size() >= sizeof ExeFolder) return false;
  std::memcpy(ExeFolder, g_root.c_str(), g_root.size() + 1);
  return GameMem_Init();
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen((g_root + "/" + name).c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = SetUpOnce();
  if (!ready) return 0;
  WriteFile("BESLES.SAV", data, size);
  WriteFile("FUZZ.PRK", data, size);
  static CardDirEntry* entries = static_cast<CardDirEntry*>(GameMem_Carve(sizeof(CardDirEntry) * 15));
  if (!entries) return 0;
  int32_t count = 0;
  Card_ListFiles(0, "*.SAV", entries, &count, 0, 15);
  static std::vector<uint8_t> buffer(16384);
  const int32_t offset = size >= 2 ? int32_t(data[0] | data[1] << 8) : 0;
  const int32_t length = size >= 3 ? int32_t(data[2]) * 64 : 128;
  Card_ReadFile(0, "BESLES.SAV", buffer.data(), offset, length < int32_t(buffer.size()) ? length : 128);
  int32_t result = 0, error = 0;
  Card_GetStatus(0, &result, &error);
  ZVSTUB_LoadCustomLevel("FUZZ", 1, 0, buffer.data());
  Park_Exists("FUZZ");
  return 0;
}
