#include "game/world/trickob.h"

#include "game/world/main.h"

uint32_t TrickObDisco = 0;

// No trick objects exist yet; the graffiti rule already holds.
void TrickOb_ProcessAll() {
  if (GameMode == GAMEMODE_GRAFFITI) TrickObDisco = 0;
}
