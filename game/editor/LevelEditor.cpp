#include "game/editor/LevelEditor.h"

#include "game/editor/LevelGen.h"

int32_t Editor_ParkEditorEntry(void*, int32_t* result) {
  Editor_LoadModule();
  const int32_t r = Editor_CallModule(0, nullptr);
  Editor_UnloadModule();
  if (result) *result = r;
  return r;
}

// The screen is not built yet: it backs out at once.
int32_t Editor_RunLevelEditor() { return -1; }
