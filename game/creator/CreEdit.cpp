#include "game/creator/CreEdit.h"

int32_t CreEdit_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
