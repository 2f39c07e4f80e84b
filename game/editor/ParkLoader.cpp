#include "game/editor/ParkLoader.h"

#include <cstdio>

#include "game/editor/EditorGlobal.h"
#include "game/engine/fileio.h"
#include "pc/debug.h"

ParkLoader::ParkLoader(int32_t sourceMode, uint8_t* buffer, uint32_t size, int32_t player)
    : mSourceMode(sourceMode), mBuffer(buffer), mSize(size), mPlayer(player), mSaving(sourceMode == 2 ? 1 : 0) {
  for (const char*& n : mNames) n = "";
  if (sourceMode == 0 || sourceMode == 2) ReadCDParkList();
}

ParkLoader::~ParkLoader() { Mem_Free(mListText); }

void ParkLoader::ReadCDParkList() {
  Mem_Free(mListText);
  mListText = nullptr;
  for (const char*& n : mNames) n = "";
  const int32_t size = FileIO_Open(PARK_SLOT_LIST_FILE);
  if (size <= 0 || size >= FILEIO_MAX_FILE_SIZE) {
    FileIO_Close();
    return;
  }
  // One byte more than the file: the walk below ends at that terminator.
  mListText = static_cast<char*>(Mem_Alloc(uint32_t(size) + 1, 0, 1));
  FileIO_Load(mListText);
  FileIO_Sync();
  if (FileIO_LoadFailed()) {
    Mem_Free(mListText);
    mListText = nullptr;
    return;
  }
  mListText[size] = 0;
  char* p = mListText;
  for (int32_t i = 0; i < PARK_SLOT_COUNT; i++) {
    while (*p && *p != '$') p++;
    if (!*p) break;
    mNames[i] = ++p;
    while (*p && *p != 13) p++;
    if (*p) *p++ = 0;
  }
}

int32_t ParkLoader::LoadLevel(const char* name) {
  ZV_ASSERT(!mSaving, "LoadLevel: Is saving?");
  if (name == nullptr) name = "";
  Debug_Printf("\tloading %s!!! ", name);
  const int32_t size = FileIO_Open(name);
  Debug_Printf("size is %d\n", size);
  if (size < 0) {
    FileIO_Close();
    return 0;
  }
  // A slot file holds one park image; a longer one would run past the buffer.
  if (mBuffer == nullptr || uint32_t(size) > PARK_IMAGE_BYTES) {
    ZV_ASSERT(0, "LoadLevel: %s does not fit the park buffer (%d bytes)", name, size);
    FileIO_Close();
    return 0;
  }
  FileIO_Load(mBuffer);
  FileIO_Sync();
  if (FileIO_LoadFailed()) return 0;
  int slot = -1;
  if (std::sscanf(name, "park%d.prk", &slot) == 1 && slot >= 0 && slot < PARK_SLOT_COUNT)
    Editor_SetParkName(mNames[slot], 1);
  return 1;
}

// The chooser's menus are not built yet: it answers cancelled at once.
int32_t ParkLoader::Process() { return 2; }
void ParkLoader::Display() {}
