#include "game/editor/LevelEditor.h"

int32_t Editor_ParkEditorEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
