#include "pc/WinMain.h"

#include <cstdint>
#include <cstdio>

#include "game/world/main.h"
#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"
#include "pc/platform/wince.h"

void* AppInstance;
int AppShowCommand;
uint8_t HostShuttingDown;

namespace {

constexpr uint32_t kMemoryFloor = 29360128;  // 28 MB
constexpr int kMemoryFloorMb = 28;

// Free memory, asking the shell once to make room when it is short.
bool StartUp_CheckMemory() {
  MEMORYSTATUS status;
  GlobalMemoryStatus(&status);
  if (status.dwAvailPhys >= kMemoryFloor) return true;
  SHCloseApps(kMemoryFloor);
  GlobalMemoryStatus(&status);
  if (status.dwAvailPhys >= kMemoryFloor) return true;
  char text[512];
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
  MessageBoxW(nullptr, u"Initialization file missing.", u"Missing File Error", MB_ICONERROR);
  return false;
}

bool StartUp_VerifyArchive() { return PKR_VerifyArchive(); }

// Host file paths, the archive directory and the tables built with them.
void StartUp_InitHostFiles() { PCinit(); }

void StartUp_ReadVersion() {
  Config_ReadVersion();
  if (Config_VersionWasReset()) Config_WriteVersion();
}

// Drops the cached archive directory.
void ShutDown_HostFiles() { PCfile_Shutdown(); }

}  // namespace

int WinMain(void* instance, void*, const char16_t*, int showCmd) {
  if (!StartUp_CheckMemory()) return 1;
  if (!StartUp_OpenConfig()) return 1;
  if (!StartUp_VerifyArchive()) {
    MessageBoxW(nullptr,
                u"The \"all.pkr\" file is corrupt.  Please re-install ZV2QX or consider drag-copying the \"all.pkr\" "
                u"from the installation CD to the game directory.",
                u"Corrupt Data File", MB_ICONERROR);
    return 1;
  }
  AppInstance = instance;
  AppShowCommand = showCmd;
  StartUp_InitHostFiles();
  StartUp_ReadVersion();

  HostShuttingDown = 0;
  Main_Run();

  ShutDown_HostFiles();
  HostShuttingDown = 1;
  WINMAIN_ShutDown();
  return 0;
}

void WINMAIN_ShutDown() { Debug_Printf("WINMAIN_ShutDown \n"); }
