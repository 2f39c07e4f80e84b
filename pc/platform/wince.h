// Core Windows CE calls the host layer makes, over POSIX and SDL2, with the
// seams tests need: recorded message boxes, settable free memory and an
// overridable program folder (--root).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- Message boxes -------------------------------------------------------

constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_ICONERROR = 0x00000010;
constexpr uint32_t MB_ICONWARNING = 0x00000030;
constexpr uint32_t MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;

// Shows a modal box; answers IDOK. Every box is recorded and printed on stderr;
// a real SDL box appears only with a display and outside tests.
int MessageBoxW(void* owner, const char16_t* text, const char16_t* caption, uint32_t type);

struct WinCE_MessageBox {
  std::u16string text;
  std::u16string caption;
  uint32_t type = 0;
};
const std::vector<WinCE_MessageBox>& WinCE_MessageBoxes();
void WinCE_ClearMessageBoxes();
// Tests switch the SDL box off even where a display exists.
void WinCE_SetMessageBoxDisplay(bool allowed);

// ---- Memory --------------------------------------------------------------

struct MEMORYSTATUS {
  uint32_t dwLength = sizeof(MEMORYSTATUS);
  uint32_t dwMemoryLoad = 0;  // percent in use
  uint64_t dwTotalPhys = 0;
  uint64_t dwAvailPhys = 0;
  uint64_t dwTotalPageFile = 0;
  uint64_t dwAvailPageFile = 0;
  uint64_t dwTotalVirtual = 0;
  uint64_t dwAvailVirtual = 0;
};

// Physical memory from /proc/meminfo (MemAvailable, else MemFree), unless a
// test has set the free amount.
void GlobalMemoryStatus(MEMORYSTATUS* status);
// Asks the shell to close programs until `bytesNeeded` are free; answers 1.
int SHCloseApps(uint32_t bytesNeeded);

// Seams: a fixed free amount, and the amount it becomes once SHCloseApps ran.
void WinCE_SetFreeMemory(uint64_t bytes);
void WinCE_SetFreeMemoryAfterCloseApps(uint64_t bytes);
void WinCE_ResetMemory();  // back to /proc/meminfo, no pending change
int WinCE_CloseAppsCalls();
uint32_t WinCE_LastCloseAppsRequest();

// ---- Program end ---------------------------------------------------------

// Ends the program with that exit code. A test's hook is called instead (and
// the caller goes on as after a failed call).
void WinCE_Exit(int code);
void WinCE_SetExitHook(void (*hook)(int code));

// ---- Program file --------------------------------------------------------

// The executable's full path in game form (backslashes, absolute): the
// program folder is Host_Options().root when set, else the executable's
// folder. Copies at most size-1 characters and a terminator; answers the
// characters copied.
uint32_t GetModuleFileNameW(void* module, char16_t* fileName, uint32_t size);

// ---- Time ----------------------------------------------------------------

void Sleep(uint32_t milliseconds);
// Milliseconds since the program started, wrapping at 2^32.
uint32_t GetTickCount();

// ---- UTF-16 text ---------------------------------------------------------

// The host's 8-bit code page is UTF-8. Malformed input becomes U+FFFD.
std::u16string WinCE_Utf8ToWide(std::string_view text);
std::string WinCE_WideToUtf8(std::u16string_view text);
size_t WinCE_WideLength(const char16_t* text);

constexpr uint32_t CP_ACP = 0;
// The conversion calls in their CE shape: a length of -1 means zero-terminated
// (the terminator is converted too); a destination size of 0 asks for the
// length needed. Answers the units written (or needed), 0 when it does not fit.
int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* src, int srcLen, char16_t* dst,
                        int dstLen);
int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* src, int srcLen, char* dst,
                        int dstLen, const char* defaultChar, int* usedDefault);
