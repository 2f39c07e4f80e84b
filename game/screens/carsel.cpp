#include "game/screens/carsel.h"

int32_t CareerSelect_ModuleEntry(void*, int32_t* result) {
  // Until the screen is built the first choice is taken, so that the road
  // from the main menu into a level stays open.
  if (result) *result = 0;
  return 0;
}
