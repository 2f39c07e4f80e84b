#include "game/editor/ParkLoader.h"

#include <cstdio>

#include "game/editor/EditorGlobal.h"
#include "pc/debug.h"

ParkLoader::ParkLoader(int32_t sourceMode, uint8_t* buffer, uint32_t size, int32_t player)
    : mSourceMode(sourceMode), mBuffer(buffer), mSize(size), mPlayer(player), mSaving(size != 0 ? 1 : 0) {}

int32_t ParkLoader::LoadLevel(const char* name) {
  ZV_ASSERT(!mSaving, "LoadLevel: Is saving?");
  if (mSourceMode != 0 || name == nullptr) return 1;
  int slot = 0;
  if (sscanf(name, "park%d.prk", &slot) == 1) Editor_SetParkName(name, 0);
  return 1;
}
