#include "game/frontend/mmu.h"

uint8_t MMU_CareerSaved = 0;

void MMU_ClearSavedFlag() { MMU_CareerSaved = 0; }
