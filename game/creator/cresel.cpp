#include "game/creator/cresel.h"

int32_t CreSel_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
