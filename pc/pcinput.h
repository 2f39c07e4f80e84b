// Pad and key bindings kept in the configuration file's "JOYPAD" and
// "KEYBOARD" sections.
#pragma once
#include <cstdint>

void PCINPUT_Load();
void PCINPUT_Save();

// The per-frame read of the keys into the two pad words.
void Input_Update();
// Pad 0's word in the low and pad 1's in the high 16 bits; also marks both
// pad records as digital pads.
uint32_t Input_GetPadWords();
