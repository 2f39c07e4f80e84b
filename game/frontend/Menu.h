// Menu helpers shared by the screens.
#pragma once
#include <cstdint>

enum : int32_t { MENU_DIR_NONE = -1, MENU_DIR_LEFT = 0, MENU_DIR_RIGHT = 1, MENU_DIR_UP = 2, MENU_DIR_DOWN = 3 };

// Direction newly pressed on the pad (the press is consumed) or repeating
// while held, every `period` reads; MENU_DIR_NONE for none.
int32_t Menu_GetPadDirection(int32_t pad, int32_t delayedRepeat, int32_t period);
