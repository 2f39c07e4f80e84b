#include "game/frontend/mmu.h"

#include <cstring>

#include "game/engine/fileio.h"
#include "game/engine/mem.h"
#include "pc/debug.h"
#include "pc/files/card.h"

uint8_t MMU_CareerSaved = 0;
char LastLoadedFileName[64] = "";

void MMU_ClearSavedFlag() { MMU_CareerSaved = 0; }

namespace {

constexpr uint32_t REPLAY_BLOCK = 0x7FE00;
constexpr int32_t FIRST_AT = 512;
constexpr int32_t SECOND_AT = 0x80000;

// A name that stays in the program folder: no separators, drive letters or "..".
bool PlainName(const char* name) {
  if (name == nullptr || name[0] == '\0' || std::strlen(name) >= sizeof LastLoadedFileName) return false;
  if (std::strpbrk(name, "\\/:") != nullptr || std::strstr(name, "..") != nullptr) return false;
  return true;
}

}  // namespace

void MMU_GetLastReplayName(char* destination) {
  ZV_ASSERT(destination != nullptr, "No return buffer specified");
  if (destination == nullptr) return;
  std::memcpy(destination, LastLoadedFileName, sizeof LastLoadedFileName);
  destination[sizeof LastLoadedFileName - 1] = '\0';
}

int32_t MMU_LoadIntoBuffer(uint8_t* buffer1, uint8_t* buffer2, const char* fileName) {
  if (buffer1 == nullptr || !PlainName(fileName)) {
    ZV_ASSERT(0, "Load failed");
    return 0;
  }
  // Every byte of a block must arrive (the card layer checks the length).
  const bool ok = Card_ReadFile(0, fileName, buffer1, FIRST_AT, int32_t(REPLAY_BLOCK)) != 0;
  ZV_ASSERT(ok, "not complete");
  // A one-skater save ends after its first block.
  if (ok && buffer2 != nullptr && Card_ReadFile(0, fileName, buffer2, SECOND_AT, int32_t(REPLAY_BLOCK)) == 0)
    std::memset(buffer2, 0, REPLAY_BLOCK);
  return ok ? 1 : 0;
}

int32_t Card_LoadReplayDataFromCD(uint8_t* buffer1, uint8_t* buffer2, const char* fileName) {
  if (buffer1 == nullptr || !PlainName(fileName)) return -1;
  int32_t size = 0;
  auto* file = static_cast<uint8_t*>(FileIO_OpenLoad(fileName, 1, &size));
  if (file == nullptr) return -1;
  const uint32_t n = size > 0 ? uint32_t(size) : 0;
  int32_t result = -1;
  if (n >= REPLAY_BLOCK) {
    std::memcpy(buffer1, file, REPLAY_BLOCK);
    if (buffer2 != nullptr) {
      if (n >= 2 * REPLAY_BLOCK) std::memcpy(buffer2, file + REPLAY_BLOCK, REPLAY_BLOCK);
      else std::memset(buffer2, 0, REPLAY_BLOCK);
    }
    result = 0;
  } else {
    ZV_ASSERT(0, "Demo replay %s too short (%u bytes)", fileName, unsigned(n));
  }
  Mem_Free(file);
  return result;
}
