#include "game/creator/create.h"

CustomSkater* WorkingCustomSkaters[2] = {nullptr, nullptr};
