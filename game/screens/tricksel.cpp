#include "game/screens/tricksel.h"

int32_t TrickSel_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
