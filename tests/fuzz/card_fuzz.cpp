// Arbitrary bytes as a save file and as a park file in a scratch program
// folder: listed, read in sectors at offsets the input picks, and loaded as
// a park into its 8 KB buffer; then as a run of card operations.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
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

// The scratch folder goes when the run ends.
void RemoveRoot() {
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
}

bool SetUpOnce() {
  g_root = "/tmp/zv2_card_fuzz_" + std::to_string(getpid());
  std::error_code ec;
  std::filesystem::create_directories(g_root, ec);
  std::atexit(RemoveRoot);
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

  // The input once more as a run of card operations on two save files, the
  // way the save-file manager calls them, with the disk filling or the
  // folder turning read-only in between; whatever the order, no handle stays
  // open and nothing outlives the closing hook but whole files.
  const char* names[2] = {"BESLES.SAV", "OTHER.SAV"};
  for (size_t i = 3; i + 1 < size && i < 3 + 2 * 64; i += 2) {
    const char* name = names[data[i] >> 7];
    const int32_t at = int32_t(data[i + 1] & 15) * CARD_SECTOR_SIZE;
    switch (data[i] & 15) {
      case 0: Card_GetStatus(0, &result, &error); break;
      case 1: Card_DeleteFile(0, name); break;
      case 2: Card_CreateFile(0, name, 1); break;
      case 3: Card_WriteFile(0, name, buffer.data(), at, 512); break;
      case 4: Card_ReadFile(0, name, buffer.data(), at, 256); break;
      case 5: Card_ListFiles(0, "*.SAV", entries, &count, 0, 15); break;
      case 6: Card_Nothing(); break;
      case 7: PCfile_SetWriteRoomForTest(int64_t(data[i + 1]) * 64); break;
      case 8: PCfile_SetReadOnlyForTest(data[i + 1] & 1); break;
      case 9:
        if (Card_OpenFile(0, name, (data[i + 1] & 1) ? PC_APPEND : PC_UPDATE) == 0) {
          Card_WriteData(buffer.data(), at, 128);
          Card_ReadData(buffer.data(), at, 128);
          Card_CloseFile();
        }
        break;
      default: Card_ReportFailure(); break;
    }
    if (CardHandle != -1) __builtin_trap();
  }
  PCfile_SetWriteRoomForTest(-1);
  PCfile_SetReadOnlyForTest(false);
  Card_Nothing();
  return 0;
}
