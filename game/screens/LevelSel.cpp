#include "game/screens/LevelSel.h"

int32_t LevelSel_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
