#include "game/creator/custmgr.h"

#include "game/creator/create.h"

CustomSkaterManager::CustomSkaterManager() : mSkaters{}, mLoadedFile(nullptr), mRegions{-1, -1, -1, -1} {}

CustomSkaterManager::~CustomSkaterManager() {
  for (CustomSkater*& s : mSkaters) {
    if (s != nullptr) Create_FreeSkater(s);
    s = nullptr;
  }
  Mem_Free(mLoadedFile);
}

// Custom skaters are not built yet: no model is loaded and none is built.
void CustomSkaterManager::LoadDefaultModel(int32_t, int32_t, int32_t) {}
void CustomSkaterManager::BuildSkaters(int32_t) {}
