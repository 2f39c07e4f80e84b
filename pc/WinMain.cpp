/*
 * Runs the program from start-up checks to teardown. WinMain checks memory, configuration and
 * archive in that order and returns 1 at the first failure, before any window exists. It then
 * brings up files, display, input and timer, and runs the game with a fault handler around it.
 * HostShuttingDown decides what a window close means: while it is 0 the close is only noted in
 * HostCloseRequested, and once it is 1 WinMain_OnClose tears everything down.
 */
#include "pc/WinMain.h"

#include <cfenv>
#include <cstdint>
#include <cstdio>

#include "game/engine/db.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/config/config.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/files/card.h"
#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/hostsignals.h"
#include "pc/platform/wince.h"
#include "pc/wingl.h"


HINSTANCE AppInstance = nullptr;
int32_t AppShowCommand = 0;
uint8_t HostShuttingDown = 0;
uint8_t HostCloseRequested = 0;
uint32_t WinDisplayMode = 0;

namespace {

// 28 * 1048576 bytes; kMemoryFloorMb repeats the figure for the message, so the two must change
// together.
constexpr uint32_t kMemoryFloor = 29360128;  // 28 MB
constexpr int kMemoryFloorMb = 28;

// Free memory, asking the shell once to make room when it is short.
bool StartUp_CheckMemory() {
  // The status is a snapshot, so it has to be read again after SHCloseApps before the second
  // comparison means anything.
  MEMORYSTATUS status;
  GlobalMemoryStatus(&status);
  if (status.dwAvailPhys >= kMemoryFloor) return true;
  SHCloseApps(kMemoryFloor);
  GlobalMemoryStatus(&status);
  if (status.dwAvailPhys >= kMemoryFloor) return true;
  char text[512];
  // The shift by 20 rounds down to whole megabytes: one byte under the floor, 29360127, is shown
  // as 27 mb free, so the message never claims the required 28.
  std::snprintf(text, sizeof text,
                "There is insufficient memory available to run Zorvane 2.\nThe application requires %i mb, and this "
                "device has %i mb free.  Read the Memory Considerations in the readme.txt file for remedies.",
                kMemoryFloorMb, static_cast<int>(status.dwAvailPhys >> 20));
  MessageBoxW(nullptr, WinCE_Utf8ToWide(text).c_str(), u"Low Memory", MB_ICONERROR);
  return false;
}

// The configuration file lives in the program folder, so the folder is
// found first (the host files set it again later).
bool StartUp_OpenConfig() {
  Win_GetExeFolder(ExeFolder);
  if (Config_Open()) return true;
  if (ConfigFile.TooLarge()) {
    MessageBoxW(nullptr, u"Initialization file too large.", u"File Error", MB_ICONERROR);
    return false;
  }
  MessageBoxW(nullptr, u"Initialization file missing.", u"Missing File Error", MB_ICONERROR);
  return false;
}

bool StartUp_VerifyArchive() { return PKR_VerifyArchive(); }

// Host file paths, the archive directory and the tables built with them.
void StartUp_InitHostFiles() { PCinit(); }

// Needs the configuration loaded by StartUp_OpenConfig. When the stored version did not match, the
// old settings have been dropped, and Config_WriteVersion fills the file again from the video and
// input settings now in force.
void StartUp_ReadVersion() {
  Config_ReadVersion();
  if (Config_VersionWasReset()) Config_WriteVersion();
}

// Settles a card save still pending, then drops the cached archive directory.
void ShutDown_HostFiles() {
  Card_FinishPending();
  PCfile_Shutdown();
}

// ---- The exception report around the game's main program ----------------

void OnFault(HostFaultKind kind, uintptr_t address) {
  // Illegal instruction is the fallback code: a fault kind that none of the tests below matches is
  // reported as that.
  ExceptionInfo info{EXCEPTION_ILLEGAL_INSTRUCTION_PPC, address};
  if (kind == HOST_FAULT_ACCESS) info.code = EXCEPTION_ACCESS_VIOLATION_PPC;
  else if (kind == HOST_FAULT_INT_DIVIDE) info.code = EXCEPTION_INT_DIVIDE_BY_ZERO_PPC;
  else if (kind == HOST_FAULT_FLT_DIVIDE) info.code = EXCEPTION_FLT_DIVIDE_BY_ZERO_PPC;
  WinMain_ExceptionFilter(&info);
}

// The fault handler covers Main_Run only; faults during start-up and teardown do not come through
// OnFault.
void RunGame() {
  HostSignals_InstallFaultHandler(OnFault);
  Main_Run();
  HostSignals_RemoveFaultHandler();
}

}  // namespace

int WinMain(void* instance, void*, const char16_t*, int showCmd) {
  HostSignals_InstallStopHandlers();
  if (!StartUp_CheckMemory()) return 1;
  if (!StartUp_OpenConfig()) return 1;
  if (!StartUp_VerifyArchive()) {
    MessageBoxW(nullptr,
                u"The \"all.pkr\" file is corrupt.  Please re-install ZV2QX or consider drag-copying the \"all.pkr\" "
                u"from the installation CD to the game directory.",
                u"Corrupt Data File", MB_ICONERROR);
    return 1;
  }
  // Both values are stored before the display and input are set up, since InitDirectInput is
  // handed AppInstance.
  AppInstance = instance;
  AppShowCommand = showCmd;
  StartUp_InitHostFiles();
  StartUp_ReadVersion();

  HostCloseRequested = 0;
  // The hook goes in before the window is set up, with the request flag already cleared, so a
  // close that arrives early is recorded and not wiped afterwards.
  App_SetCloseHook(WinMain_OnClose);
  Win_SetupDisplay();
  InitDirectInput(MainWindow, AppInstance);
  int32_t r = Win_Poll();
  if (r != WIN_KEEP_RUNNING) {
    D3D_Shutdown(1);
    return r;
  }
  D3D_InitHook();
  FixedPoly_Init();
  Tex_InitPixelFormat();
  D3DTimer_Init();
  HostShuttingDown = 0;
  Input_SetMode(INPUT_MODE_FRONTEND);
  r = Win_Poll();
  if (r != WIN_KEEP_RUNNING) {
    D3D_Shutdown(1);
    return r;
  }

  RunGame();

  // Pending card data is settled while the rest of the host layer is still up.
  ShutDown_HostFiles();
  // Must be 1 before WM_CLOSE is posted; with 0 WinMain_OnClose would only note the request and
  // return.
  HostShuttingDown = 1;
  WINMAIN_ShutDown();
  PostMessageW(MainWindow, WM_CLOSE, 0, 0);
  Win_Poll();
  return 0;
}

// Stops the tick timer first, so its callback is no longer due while input and display close. Both
// WinMain and WinMain_OnClose call this, so the steps can be reached more than once in a run.
void WINMAIN_ShutDown() {
  Debug_Printf("WINMAIN_ShutDown \n");
  D3DTimer_Kill();
  Input_Close();
  D3D_Shutdown(1);
}

bool WinMain_CloseRequested() {
  if (HostSignals_StopRequested()) HostCloseRequested = 1;
  return HostCloseRequested != 0;
}

void WinMain_OnClose() {
  if (HostShuttingDown != 1) {
    // The frame loops still use everything: only note the request.
    HostCloseRequested = 1;
    return;
  }
  ShutDown_HostFiles();
  WINMAIN_ShutDown();
  // The game heap goes last, after the files, timer, input and display that were shut down above,
  // and only if a block is still held.
  if (GameHeapBlock) Main_FreeHeapBlock();
}

int32_t WinMain_ExceptionFilter(const ExceptionInfo* info) { return Win_ReportException(info); }

// Writes the fault to the debug output and returns "continue search", so the fault is reported
// here but not handled. A null info is reported as code 0 at address 0.
int32_t Win_ReportException(const ExceptionInfo* info) {
  // A primitive pointer beyond the end of the current buffer's area means too many polygons were
  // queued, a likely cause of the fault, so it is printed first. The pointers are tested before
  // use because a fault can come before the buffers exist, and offsets are printed only when both
  // addresses lie in game memory.
  if (pDoubleBuffer && pDoubleBuffer->primArea && PrimPtr) {
    uint8_t* end = pDoubleBuffer->primArea + PrimAreaSize;
    if (PrimPtr > end && GameMem_Contains(PrimPtr) && GameMem_Contains(end))
      Debug_Printf("\t\tToo Many Polygons... %08X > %08X\r\n", GameMem_Offset(PrimPtr), GameMem_Offset(end));
  }
  const uint32_t code = info ? info->code : 0;
  Debug_Printf("Exception %X at %X :", code, static_cast<uint32_t>(info ? info->address : 0));
  switch (code) {
    case EXCEPTION_FLT_DIVIDE_BY_ZERO_PPC:
      // Floating-point exception flags are sticky; clearing them keeps this division from showing
      // up in later flag tests.
      std::feclearexcept(FE_ALL_EXCEPT);
      Debug_Printf("floating-point ");
      Debug_Printf("Divide by 0\n");
      break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO_PPC: Debug_Printf("Divide by 0\n"); break;
    case EXCEPTION_ACCESS_VIOLATION_PPC: Debug_Printf("Access Violation\n"); break;
    default: Debug_Printf("\n"); break;
  }
  return EXCEPTION_CONTINUE_SEARCH_PPC;
}

int32_t Win_Poll() {
  WinMain_CloseRequested();  // a stop signal reaches the loops that read the flag
  return WIN_KEEP_RUNNING;
}

// Either pointer may be null when the caller wants only the other dimension.
void Win_GetScreenSize(uint32_t* width, uint32_t* height) {
  if (width) *width = ScreenWidth;
  if (height) *height = ScreenHeight;
}

void WinMain_Sleep(uint32_t milliseconds) { Sleep(milliseconds); }
void Win_Nothing1(uint32_t) {}
void Win_Nothing2(uint32_t, uint32_t) {}
void Win_ResetDisplayMode() { WinDisplayMode = 0; }
int32_t WinMain_IsDisplayModeOK(uint32_t, uint32_t, uint32_t) { return 1; }

// Opens and closes the file for each line, so a line already logged does not depend on a later
// orderly exit. When the file cannot be opened the line is dropped silently.
void Log_AppendLine(const char* path, const char* text) {
  FILE* f = PCfile_HostOpen(path, "a");
  if (!f) return;
  std::fprintf(f, "%s\n", text);
  std::fclose(f);
}
