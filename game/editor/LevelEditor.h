// The park editor (module entry 0): its screen is not built yet; the entry backs out at once.
#pragma once
#include <cstdint>

// Writes -1 (back) through the result slot and returns it.
int32_t Editor_ParkEditorEntry(void* parameter, int32_t* result);
