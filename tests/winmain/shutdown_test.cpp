// The host teardown: after the main program returns everything is gone, the
// close message that run leaves behind tears down a second time without
// effect, a close while the game still runs touches nothing, and a fault that
// escapes the game is reported.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/host_run.h"
#include "game/engine/db.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/pcinput.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/hostsignals.h"
#include "pc/platform/wince.h"
#include "pc/platform/window.h"
#include "pc/sound/sound.h"
#include "pc/wingl.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_report;
void Keep(const char* t) { g_report.emplace_back(t); }

int Count(const std::string& text) {
  int n = 0;
  for (const std::string& l : g_report) n += l == text;
  return n;
}

struct Teardown : ::testing::Test {
  std::string root;
  void SetUp() override {
    root = hostrun::MakeRoot("zv2down");
    Host_Options().root = root;
    Host_Options().headless = true;
    Host_Options().frames = 2;
    Host_Options().screenshot.clear();
    hostrun::ResetHost();
    Window_ResetForTest();
    g_report.clear();
    Debug_SetSink(Keep);
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    WinGl_ResetForTest();
    Window_ResetForTest();
    Window_SetPortraitDevice(false);
    HostShuttingDown = 0;
    HostCloseRequested = 0;
    hostrun::ReleaseHost();
    Host_Options().root.clear();
    Host_Options().frames = -1;
    hostrun::DropRoot(root);
  }
  void WriteProgramFolder() {
    WriteFileBytes(root + "/ZV2_OPT.CFG", Utf16Le("\r\n[VERSION]\r\nVERSION=Ver. 1.0.6\r\n"));
    WriteFileBytes(root + "/all.pkr", {'P', 'K', 'R', '2', 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  }
  void ExpectAllGone() {
    EXPECT_EQ(D3DDevice, nullptr);
    EXPECT_EQ(D3DFactory, nullptr);
    EXPECT_EQ(EglDisplay, nullptr);
    EXPECT_FALSE(D3DTimer_IsRunning());
    EXPECT_FALSE(Sound_IsInitialised());
    for (int i = 0; i < PC_MAX_HANDLES; ++i) EXPECT_EQ(HostFileTable[i].kind, PC_SLOT_FREE) << i;
  }
};

TEST_F(Teardown, ReturnedGameLeavesNothingAndTheQueuedCloseDoesNothingMore) {
  WriteProgramFolder();
  Window_SetPortraitDevice(true);
  ASSERT_EQ(WinMain(nullptr, nullptr, u"", 1), 0);
  EXPECT_TRUE(WinCE_MessageBoxes().empty());
  EXPECT_EQ(HostShuttingDown, 1u);
  EXPECT_EQ(Count("WINMAIN_ShutDown \n"), 1);
  ExpectAllGone();
  // The portrait screen was turned at start and given back at the end.
  ASSERT_FALSE(Window_OrientationLog().empty());
  EXPECT_EQ(Window_OrientationLog().front(), (std::pair<uint32_t, uint32_t>{DMDO_90, 0}));
  EXPECT_EQ(Window_OrientationLog().back(), (std::pair<uint32_t, uint32_t>{DMDO_0, 0}));
  const size_t turns = Window_OrientationLog().size();

  // The close message the run posted is still queued; handled now, the
  // teardown runs once more and finds nothing left to do.
  ASSERT_NE(MainWindow, nullptr);
  MSG msg{};
  int closes = 0;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_CLOSE) ++closes;
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(Count("WINMAIN_ShutDown \n"), 2);
  ExpectAllGone();
  EXPECT_EQ(Window_OrientationLog().size(), turns);
  // The folder has no game data: the reads of the title, the level's models
  // and its trigger file and the trick table report their missing files,
  // and the skater rides a level of nothing without animations, restarts or
  // tricks; the HUD sprites of the missing bitmaps report their empty
  // images (and free no texture) and the fonts their empty files; nothing
  // else reports.
  for (const std::string& l : g_report) {
    const bool missingFile = l.find("PClseek failed") != std::string::npos ||
                             l.find("Bad Size returned") != std::string::npos ||
                             l.find("not found") != std::string::npos ||
                             l.find("No zone information") != std::string::npos ||
                             l.find("Bad anim sent to RunAnim") != std::string::npos ||
                             l.find("Bad region number sent to Spool_GetModel") != std::string::npos ||
                             l.find("restart with no restart node set") != std::string::npos ||
                             l.find("GAllTricks doesn't exist") != std::string::npos ||
                             l.find("Unsupported bpp value") != std::string::npos ||
                             l.find("Unlikely width value 0") != std::string::npos ||
                             l.find("Unlikely height value 0") != std::string::npos ||
                             l.find("No D3D Texture Loaded!!!") != std::string::npos ||
                             l.find("unlikely font file size") != std::string::npos ||
                             l.find("Attempt to free NULL D3DTexture") != std::string::npos ||
                             // The shell's texture-set database without its cretex.bin.
                             l.find("No file") != std::string::npos ||
                             // The custom records' random looks without those sets.
                             l.find("Could not find curr ID") != std::string::npos;
    if (!missingFile) {
      EXPECT_EQ(l.find("ASSERT"), std::string::npos) << l;
    }
  }
}

TEST_F(Teardown, CloseWhileTheGameRunsWaitsForItsReturn) {
  WinGl_ResetForTest();
  HostShuttingDown = 0;
  HostCloseRequested = 0;
  Win_SetupDisplay();
  ASSERT_NE(D3DDevice, nullptr);
  App_SetCloseHook(WinMain_OnClose);  // as the start-up hands it to the window
  D3DTimer_Init();
  const bool timed = D3DTimer_IsRunning();
  uint8_t heapByte = 0;
  GameHeapBlock = &heapByte;

  PostMessageW(MainWindow, WM_CLOSE, 0, 0);
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(HostCloseRequested, 1u);
  EXPECT_NE(D3DDevice, nullptr);
  EXPECT_NE(D3DFactory, nullptr);
  EXPECT_EQ(D3DTimer_IsRunning(), timed);
  EXPECT_EQ(GameHeapBlock, &heapByte);
  EXPECT_EQ(Count("WINMAIN_ShutDown \n"), 0);

  // Once the game has returned the same message tears down and lets the
  // heap block go; a second one finds nothing.
  HostShuttingDown = 1;
  WinMain_OnClose();
  EXPECT_EQ(Count("WINMAIN_ShutDown \n"), 1);
  EXPECT_EQ(GameHeapBlock, nullptr);
  ExpectAllGone();
  WinMain_OnClose();
  EXPECT_EQ(Count("WINMAIN_ShutDown \n"), 2);
  ExpectAllGone();
  GameHeapBlock = nullptr;
}

// A frame loop of the test's own, presenting each frame as the game's loops
// do, asking the close query first; `poke` runs after the asking of `at`.
// Answers the frame at which the loop ended, -1 if it never did.
template <typename Poke>
int RunLoopUntilClosed(int at, Poke poke) {
  for (int frame = 0; frame < 50; ++frame) {
    if (WinMain_CloseRequested()) return frame;
    if (frame == at) poke();
    D3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
  }
  return -1;
}

TEST_F(Teardown, CloseMessageAndStopSignalsEndAnyFrameLoop) {
  WinGl_ResetForTest();
  HostShuttingDown = 0;
  HostCloseRequested = 0;
  HostSignals_ClearStop();
  Win_SetupDisplay();
  ASSERT_NE(D3DDevice, nullptr);
  App_SetCloseHook(WinMain_OnClose);
  EXPECT_FALSE(WinMain_CloseRequested());

  // The window's close message is handled by the next presentation.
  EXPECT_EQ(RunLoopUntilClosed(3, [] { PostMessageW(MainWindow, WM_CLOSE, 0, 0); }), 4);
  EXPECT_NE(D3DDevice, nullptr);  // the game still runs: nothing was torn down
  EXPECT_EQ(Count("WINMAIN_ShutDown \n"), 0);

  HostSignals_InstallStopHandlers();
  for (int sig : {SIGTERM, SIGINT}) {
    HostCloseRequested = 0;
    HostSignals_ClearStop();
    EXPECT_EQ(RunLoopUntilClosed(2, [sig] { std::raise(sig); }), 3) << sig;
    EXPECT_EQ(HostCloseRequested, 1u) << "the demo loop's flag follows";
  }
  EXPECT_EQ(Input_WaitKeyPress(), 0);  // a key wait ends too, with no key
  HostSignals_ClearStop();
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

TEST(ExceptionReport, TextPerCodeAndAlwaysPassedOn) {
  struct Case {
    uint32_t code;
    const char* tail;
  } cases[] = {
      {EXCEPTION_ACCESS_VIOLATION_PPC, "Access Violation\n"},
      {EXCEPTION_INT_DIVIDE_BY_ZERO_PPC, "Divide by 0\n"},
      {EXCEPTION_FLT_DIVIDE_BY_ZERO_PPC, "floating-point Divide by 0\n"},
      {EXCEPTION_ILLEGAL_INSTRUCTION_PPC, "\n"},
  };
  for (const Case& c : cases) {
    g_report.clear();
    Debug_SetSink(Keep);
    ExceptionInfo info{c.code, 0x1234};
    EXPECT_EQ(WinMain_ExceptionFilter(&info), static_cast<int32_t>(EXCEPTION_CONTINUE_SEARCH_PPC));
    Debug_SetSink(nullptr);
    std::string all;
    for (const std::string& l : g_report) all += l;
    char head[64];
    std::snprintf(head, sizeof head, "Exception %X at %X :", c.code, 0x1234u);
    EXPECT_EQ(all, std::string(head) + c.tail) << std::hex << c.code;
  }
}

}  // namespace
