// Arbitrary bytes as a park save image: parsed into the park map, then the
// map written back out and read again, as a load and a later save would.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/engine/mem.h"
#include "pc/debug.h"

namespace {
void Quiet(const char*) {}

bool SetUpOnce() {
  Debug_SetSink(&Quiet);
  if (Mem_SetUpTestArena() == nullptr) return false;
  EditorPieces_SetTheme(0);
  Editor_AllocParkMap();
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = SetUpOnce();
  if (!ready) return 0;
  GridSizeIndex = 1;
  GridWidth = 24;
  GridHeight = 24;
  EditorPieces_SetTheme(0);
  LevelGen_ResetParkMap(1);
  std::vector<uint8_t> image(data, data + size);
  int32_t sizeIndex = 0, theme = 0;
  if (LevelGen_ReadParkSave(image.data(), uint32_t(image.size()), &sizeIndex, &theme)) {
    GridSizeIndex = sizeIndex;
    GridWidth = int32_t(ParkGridSizes[sizeIndex][0]);
    GridHeight = int32_t(ParkGridSizes[sizeIndex][1]);
    EditorPieces_SetTheme(theme);
    LevelGen_ResetParkMap(0);
    uint8_t* out = nullptr;
    const int32_t bytes = LevelGen_WriteParkSave(&out);
    if (out != nullptr) {
      LevelGen_ReadParkSave(out, uint32_t(bytes), &sizeIndex, &theme);
      Mem_Free(out);
    }
  }
  // The same bytes as a loaded image waiting in the cell memory.
  std::memset(ParkMap.mCells, 0, sizeof(ParkCell) * PARK_MAX_CELLS);
  std::memcpy(ParkMap.mCells, data, size < 7680 ? size : 7680);
  ParkMap.mState = 3;
  Editor_TakeLoadedPark(&sizeIndex, &theme);
  return 0;
}
