#include "game/screens/handicap.h"

int32_t Handicap_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
