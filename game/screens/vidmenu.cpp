#include "game/screens/vidmenu.h"

int32_t VidMenu_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
