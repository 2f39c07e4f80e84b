// The player skater and its physics.
#pragma once
#include <cstdint>

class CVesk;

// The skater whose per-frame operation is running; null otherwise.
extern CVesk* UpdatingSkater;

void Physics_CollectSkaterAnims();
