// The sorted list of every distinct texture file name the texture sets use.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

constexpr int32_t TEXTURE_ENTRIES = 256;
constexpr int32_t TEXTURE_NAME_SIZE = 16;

struct TextureEntry {
  int32_t mIndex;  // entries that existed when it was added
  char mName[TEXTURE_NAME_SIZE];  // lower case
  uint8_t mHalfPalette;  // 1: recoloured in palette entries 0..127 only
};

class CreateTextureDatabase : public CClass {
 public:
  CreateTextureDatabase();
  ~CreateTextureDatabase() override;

  // The entry of that name (any case), added when new; null once full.
  TextureEntry* FindOrAdd(const char* name);
  // Adds a copy of the image at its sorted place; null once full.
  TextureEntry* Insert(const TextureEntry& image);
  void Dump();

  TextureEntry* mTextures[TEXTURE_ENTRIES];
  int32_t mTextureCount;
};
