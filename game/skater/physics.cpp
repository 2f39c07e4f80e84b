#include "game/skater/physics.h"

CVesk* UpdatingSkater = nullptr;

void Physics_CollectSkaterAnims() {}
