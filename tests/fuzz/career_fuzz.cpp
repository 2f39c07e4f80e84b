// Feeds any 7680 bytes to the career load as a save file's career buffer:
// the load checks, then the settings and skater manager that follow from
// them, and a save of the result.
#include <cstdint>
#include <cstring>

#include "game/engine/mem.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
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
  (void)ready;
  uint8_t image[CAREER_SAVE_SIZE] = {};
  std::memcpy(image, data, size < sizeof image ? size : sizeof image);
  // Keep the first bytes meaningful often enough to pass the version check.
  if (size > 0 && (data[0] & 1)) {
    image[0] = 0x00;
    image[1] = 0x15;
    image[2] = 0x10;
    image[3] = 0x00;
  }
  GameMode = size > 1 ? data[1] % 11 : 0;
  // A reset builds the skaters' trick lists in the game heap: a fresh one
  // for every input.
  if (Mem_SetUpTestArena() == nullptr) return 0;
  SkaterManager_StaticInit();
  Career_ReadSaveImage(image, sizeof image);

  // A walk over the manager and the roster queries.
  SkaterManager& m = TheSkaterManager;
  char name[ROSTER_NAME_SIZE];
  for (int32_t slot = 0; slot < SKATERMAN_SLOTS; slot++) {
    m.SetCurrentSlot(slot);
    const int32_t id = m.GetSkaterId(slot);
    m.GetSkaterName(slot, name, sizeof name);
    (void)m.GetFaceBitmap(slot);
    (void)m.IsStanceFlagged(slot);
    (void)SkaterManager_GetName(id);
    (void)SkaterManager_IsNewCustom(id);
    const int32_t n = SkaterManager_CountCostumes(id);
    for (int32_t c = 0; c < n; c++) (void)SkaterManager_GetCostumeFile(id, c);
    m.SetCostume(slot, m.GetCostume(slot) + 1, 1);
    if (slot < NUM_CUSTOM_SKATERS) {
      m.LoadCustomIntoSlot(slot);
      m.SwapLoadedSkater(slot);
      m.GetSkaterName(slot, name, sizeof name);
      m.SwapLoadedSkater(slot);
    }
  }
  for (int32_t p = 0; p < 2; p++) {
    (void)Physics_GetDeck(Settings.mPlayerChoice[p].mDeckOwner, Settings.mPlayerChoice[p].mDeck);
    (void)Career_GetCheat(p);
  }
  m.ReleaseAll();

  uint8_t out[CAREER_SAVE_SIZE];
  Career_PrepareSave();
  Career_WriteSaveImage(out);
  return 0;
}
