#include "game/screens/statedit.h"

int32_t StatEdit_ModuleEntry(void*, int32_t* result) {
  if (result) *result = -1;
  return -1;
}
