// Loads a data pack behind a screen through the model spooler, drawing a
// progress bar while it comes in, and hands it to the pack manager.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

constexpr int32_t FRONTPRE_NAME_SIZE = 32;
// The packs it knows, by id.
constexpr int32_t FRONTPRE_PLAYER = 1;

class FrontPreLoader : public CClass {
 public:
  FrontPreLoader();
  ~FrontPreLoader() override;

  // Queues the pack with that id; false when the id is unknown, the spooler
  // is missing or the file spooler is busy.
  bool Start(int32_t id);
  // Once a frame: the bar grows by 8 (to 255); a loaded pack goes to the
  // pack manager; once idle the countdown runs out. 1 when done.
  int32_t Poll();

  char mFileName[FRONTPRE_NAME_SIZE] = "";
  int32_t mSpoolHandle = -1;
  int32_t mCountdown = 3;
  int32_t mProgress = 0;
  int32_t mBusy = 0;
};
