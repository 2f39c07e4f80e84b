#include "game/screens/EquipSel.h"

int32_t EquipSel_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
