// The skate shop: its screen is not built yet; the entry backs out at once.
#pragma once
#include <cstdint>

// Writes -1 (back) through the result slot and returns it.
int32_t EquipSel_ModuleEntry(void* parameter, int32_t* result);
