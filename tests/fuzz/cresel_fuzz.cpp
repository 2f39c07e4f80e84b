// Any 7680 bytes as a career the creator select loaded without the career
// check: the usability check, and for a usable one the listed names and the
// copy of every offered skater into every slot, the career restored between.
#include <cstdint>
#include <cstring>

#include "game/creator/cresel.h"
#include "game/engine/fileio.h"
#include "game/engine/mem.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "pc/platform/gamemem.h"

namespace {

bool SetUpOnce() {
  if (!GameMem_Init()) return false;
  Roster_BackupFlags();
  Career_InitSettings();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpOnce();
  if (!ready) return 0;
  if (Mem_SetUpTestArena() == nullptr) return 0;
  FileIO_Init();
  SkaterManager_StaticInit();
  Career_Reset();
  uint8_t image[CAREER_SAVE_SIZE] = {};
  std::memcpy(image, data, size < sizeof image ? size : sizeof image);
  // Keep the version word right often enough to reach the list.
  if (size > 0 && (data[0] & 1)) {
    image[0] = 0x00;
    image[1] = 0x15;
    image[2] = 0x10;
    image[3] = 0x00;
  }
  // The screen takes its backup of the player's career, then the file's
  // bytes arrive as the card screen leaves them.
  auto* screen = new CreateSelectScreen();
  std::memcpy(&Career, image, CAREER_BLOCK_SIZE);
  if (!CreateSelectScreen::LoadedCareerUsable()) {
    screen->RestoreCareer();
    delete screen;
    return 0;
  }
  screen->mState = screen->mNextState = CRESEL_LOADED_LIST;
  screen->FillRows(screen->mLoadRows, CRESEL_LOAD_ROWS, false);
  for (int32_t from = 0; from < CRESEL_LOAD_ROWS; ++from)
    for (int32_t to = 0; to < CRESEL_SLOTS; ++to) {
      std::memcpy(&Career, image, CAREER_BLOCK_SIZE);
      if (Career.mCustom[from].mInUse) (void)screen->CopySkater(from, to);
    }
  std::memcpy(&Career, image, CAREER_BLOCK_SIZE);
  delete screen;  // a load left unfinished: the career comes back
  return 0;
}
