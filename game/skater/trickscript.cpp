// Until the trick table is loaded no script exists: starting one does nothing.
#include "game/skater/trickscript.h"

#include "game/skater/mech.h"

void CVesk::StartTrickScript(uint32_t) {}

void TrickScript_Run(CVesk*) {}
