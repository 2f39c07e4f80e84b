#include "game/screens/options.h"

#include "game/frontend/FrontEnd2.h"

int32_t Options_ModuleEntry(void*, int32_t* result) {
  CreditsRequest = 1;
  CreditsToMainMenu = 1;
  if (result) *result = -1;
  return -1;
}
