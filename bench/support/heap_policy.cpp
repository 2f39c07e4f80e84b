// Linked into every benchmark program: the game's heap policy is in force
// before the first benchmark runs.
#include "pc/platform/heappolicy.h"

namespace {
const bool g_policySet = (Host_SetHeapPolicy(), true);
}
