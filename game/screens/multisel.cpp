#include "game/screens/multisel.h"

int32_t MultiSelect_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
