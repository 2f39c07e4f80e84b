#include "game/creator/cresave.h"

int32_t CreSave_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
