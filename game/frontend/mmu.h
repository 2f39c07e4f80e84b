// The save-file screens of the memory-card emulation. Only what the career
// and the replays ask of them stands here so far.
#pragma once
#include <cstdint>

// 1 while the career in memory matches its save file.
extern uint8_t MMU_CareerSaved;
// Marks the career as not saved.
void MMU_ClearSavedFlag();

// The replay file chosen last (a plain name in the program folder).
extern char LastLoadedFileName[64];
// Copies the chosen replay's name.
void MMU_GetLastReplayName(char* destination);
// Reads a saved replay's player blocks (523776 bytes each, from offsets 512
// and 0x80000) into the buffers (the second may be null); non-zero on success.
int32_t MMU_LoadIntoBuffer(uint8_t* buffer1, uint8_t* buffer2, const char* fileName);
// Copies a demo replay of the data folder (the blocks one after the other)
// into the buffers; 0 on success, -1 when it is missing or too short.
int32_t Card_LoadReplayDataFromCD(uint8_t* buffer1, uint8_t* buffer2, const char* fileName);
