// The save-file screens of the memory-card emulation. Only what the career
// tells them stands here so far.
#pragma once
#include <cstdint>

// 1 while the career in memory matches its save file.
extern uint8_t MMU_CareerSaved;
// Marks the career as not saved.
void MMU_ClearSavedFlag();
