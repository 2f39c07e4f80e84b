// The host's main routine: start-up checks, the game's main program, shutdown.
#pragma once

int WinMain(void* instance, void* prevInstance, const char16_t* cmdLine, int showCmd);
void WINMAIN_ShutDown();
