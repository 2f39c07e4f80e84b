/*
 * Keeps texture names in an array of pointers sorted by lower-case name, so a lookup can stop
 * early. FindOrAdd looks a name up and passes a new one to Insert, which opens a gap at the sorted
 * place and stores a heap copy there. The database owns those copies and frees them in its
 * destructor.
 */
#include "game/creator/cre_tex.h"

#include <cstring>

#include "game/engine/utils.h"
#include "pc/debug.h"

CreateTextureDatabase::CreateTextureDatabase() : mTextures{}, mTextureCount(0) {}

CreateTextureDatabase::~CreateTextureDatabase() {
  for (int32_t i = 0; i < mTextureCount; i++) {
    Mem_Free(mTextures[i]);
    mTextures[i] = nullptr;
  }
  mTextureCount = 0;
}

TextureEntry* CreateTextureDatabase::FindOrAdd(const char* name) {
  if (name == nullptr) return nullptr;
  char lower[TEXTURE_NAME_SIZE] = {};
  std::strncpy(lower, name, TEXTURE_NAME_SIZE - 1);
  Str_ToLower(lower);
  // The array is sorted, so the first entry that compares greater proves the name absent. Names
  // were cut to 15 characters above, so longer ones alike that far share one entry.
  for (int32_t i = 0; i < mTextureCount; i++) {
    const int c = std::strcmp(lower, mTextures[i]->mName);
    if (c == 0) return mTextures[i];
    if (c < 0) break;
  }
  ZV_ASSERT(mTextureCount < TEXTURE_ENTRIES, "Too many textures");
  TextureEntry image{};
  image.mIndex = mTextureCount;
  std::memcpy(image.mName, lower, sizeof lower);
  image.mHalfPalette = 0;
  return Insert(image);
}

TextureEntry* CreateTextureDatabase::Insert(const TextureEntry& image) {
  ZV_ASSERT(mTextureCount < TEXTURE_ENTRIES, "Too many textures");
  if (mTextureCount >= TEXTURE_ENTRIES) return nullptr;
  TextureEntry copy = image;
  copy.mName[TEXTURE_NAME_SIZE - 1] = 0;
  Str_ToLower(copy.mName);
  int32_t at = 0;
  while (at < mTextureCount && std::strcmp(mTextures[at]->mName, copy.mName) < 0) at++;
  for (int32_t i = mTextureCount; i > at; i--) mTextures[i] = mTextures[i - 1];
  // Only the pointers shift on an insertion; the entries stay where they are, so pointers handed
  // out earlier remain valid until the destructor runs.
  auto* entry = static_cast<TextureEntry*>(Mem_Alloc(sizeof(TextureEntry), 1, 1));
  *entry = copy;
  mTextures[at] = entry;
  mTextureCount++;
  return entry;
}

void CreateTextureDatabase::Dump() {
  Debug_Printf("Texture database contains %d entries:\n", mTextureCount);
  for (int32_t i = 0; i < mTextureCount; i++) Debug_Printf("\t%s\n", mTextures[i]->mName);
}
