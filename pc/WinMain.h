// The host's main routine: start-up checks, the display, input, primitive
// conversion, texture formats and the frame timer, the game's main program
// under an exception report, and the shutdown.
#pragma once
#include <cstdint>

// 0 while the game's main program runs, 1 once it has returned.
extern uint8_t HostShuttingDown;
// Set when the window is asked to close while the game runs; the teardown
// waits for the main program to return.
extern uint8_t HostCloseRequested;
inline bool WinMain_CloseRequested() { return HostCloseRequested != 0; }

constexpr int32_t WIN_KEEP_RUNNING = 117;

int WinMain(void* instance, void* prevInstance, const char16_t* cmdLine, int showCmd);
void WINMAIN_ShutDown();

// What a fault that escapes the game reports.
enum : uint32_t {
  EXCEPTION_ACCESS_VIOLATION_PPC = 0xC0000005u,
  EXCEPTION_ILLEGAL_INSTRUCTION_PPC = 0xC000001Du,
  EXCEPTION_FLT_DIVIDE_BY_ZERO_PPC = 0xC000008Eu,
  EXCEPTION_INT_DIVIDE_BY_ZERO_PPC = 0xC0000094u,
  EXCEPTION_CONTINUE_SEARCH_PPC = 0,
};
struct ExceptionInfo {
  uint32_t code;
  uintptr_t address;
};
int32_t WinMain_ExceptionFilter(const ExceptionInfo* info);
int32_t Win_ReportException(const ExceptionInfo* info);

// The window's close message: the teardown once the game has returned.
void WinMain_OnClose();

int32_t Win_Poll();
void Win_GetScreenSize(uint32_t* width, uint32_t* height);
void WinMain_Sleep(uint32_t milliseconds);
void Win_Nothing1(uint32_t a);
void Win_Nothing2(uint32_t a, uint32_t b);
void Win_ResetDisplayMode();
int32_t WinMain_IsDisplayModeOK(uint32_t a, uint32_t b, uint32_t c);
extern uint32_t WinDisplayMode;
void Log_AppendLine(const char* path, const char* text);
