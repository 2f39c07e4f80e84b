#include "game/screens/playsel.h"

int32_t PlayerSel_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
