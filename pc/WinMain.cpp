#include "pc/WinMain.h"

int WinMain(void*, void*, const char16_t*, int) { return 0; }
void WINMAIN_ShutDown() {}
