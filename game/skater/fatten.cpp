#include "game/skater/physics.h"

// Until the skater's body scaling exists a fattened skater keeps its shape.
void Fatten(CItem*, int32_t, int32_t, int32_t) {}
