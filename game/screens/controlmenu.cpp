#include "game/screens/controlmenu.h"

int32_t ControlMenu_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
