#include "game/screens/carsel.h"

int32_t CareerSelect_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
