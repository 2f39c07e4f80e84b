// The options screen: until it is built, its entry asks the shell for the
// credits and to come back to the main menu after them.
#pragma once
#include <cstdint>

int32_t Options_ModuleEntry(void* parameter, int32_t* result);
