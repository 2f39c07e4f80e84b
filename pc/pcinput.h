// Pad and key bindings kept in the configuration file's "JOYPAD" and
// "KEYBOARD" sections.
#pragma once

void PCINPUT_Load();
void PCINPUT_Save();
