// Builds the custom skaters shown in menus and the default-model region the
// editor and the skater screens build on.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

class CustomSkater;

class CustomSkaterManager : public CClass {
 public:
  CustomSkaterManager();
  ~CustomSkaterManager() override;

  // Loads "qz7def.psx" into a new region "qz7def<digit>" for the slot.
  void LoadDefaultModel(int32_t slot, int32_t ignored, int32_t digit);
  // Builds every custom skater in use.
  void BuildSkaters(int32_t ignored);

  CustomSkater* mSkaters[4];
  uint8_t* mLoadedFile;
  int32_t mRegions[4];
};
