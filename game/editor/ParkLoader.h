// The park load and save chooser.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

class ParkLoader : public CClass {
 public:
  // Source mode 0 works on the park slot list. A loader made with a nonzero
  // size saves that many bytes of the buffer; with size 0 it loads into it.
  ParkLoader(int32_t sourceMode, uint8_t* buffer, uint32_t size, int32_t player);

  // 1, or 0 when a memory-card save of that name is not found.
  int32_t LoadLevel(const char* name);

  int32_t mSourceMode;
  uint8_t* mBuffer;
  uint32_t mSize;
  int32_t mPlayer;
  uint8_t mSaving;
};
