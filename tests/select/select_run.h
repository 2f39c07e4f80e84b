// The whole program on the content tool's demo folder, headless, on the
// manual clock, with keys pressed by shell frame from a script; the last
// frame is kept as a PNG.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/front.h"
#include "game/screens/MainMenu.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/keys.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "pc/platform/wince.h"
#include "pc/platform/window.h"
#include "tests/support/draw_list.h"

namespace selectrun {

constexpr int32_t kEnter = 13, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kBack = 'A', kRotate = 'S';
// The handheld's application buttons the front end reads as Square (K on a
// desktop keyboard), Circle (L) and Triangle (Home).
constexpr int32_t kSquare = 193, kCircle = 194, kHome = 196;
// Record stands for Start (the pause in a level); Shift is the quit key.
constexpr int32_t kStart = 197, kQuitKey = 42;
constexpr int32_t kKeys[] = {kEnter,  kLeft,   kUp,     kRight, kDown,  kBack,
                             kRotate, kSquare, kCircle, kHome,  kStart, kQuitKey};

struct Press {
  int32_t frame;  // shell frame at which the key goes down
  int32_t key;
  int32_t frames = 2;  // how long it stays down
};

// Called once a shell frame from the pacing wait (empty: none).
inline std::function<void(int32_t)>& OnFrame() {
  static std::function<void(int32_t)> f;
  return f;
}

inline std::vector<Press>& Script() {
  static std::vector<Press> s;
  return s;
}

// The draw list of one shell frame, taken in the pacing wait.
inline int32_t& RecordFrame() {
  static int32_t f = -1;
  return f;
}
inline std::vector<drawlist::Prim>& Recorded() {
  static std::vector<drawlist::Prim> r;
  return r;
}

inline void Drive() {
  MMTimer_Fire(1);
  const int32_t frame = FrontFrameCount;
  if (frame == RecordFrame() && Recorded().empty()) Recorded() = drawlist::Record();
  if (OnFrame()) OnFrame()(frame);
  for (int32_t k : kKeys) {
    bool down = false;
    for (const Press& p : Script()) down = down || (p.key == k && frame >= p.frame && frame < p.frame + p.frames);
    if (Keys_IsDown(k) != down) Keys_SetDown(k, down);
  }
}

class Program {
 public:
  std::string root;
  bool ready = false;
  Program() {
    char tmpl[] = "/tmp/zv2selectXXXXXX";
    root = mkdtemp(tmpl);
    const std::string tool = std::string(ZV2_BINARY_DIR) + "/zv2content";
    if (!std::filesystem::exists(tool)) return;
    const std::string cmd = "'" + tool + "' '" + root + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ready = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~Program() {
    D3DTimer_SetWaitHook(nullptr);
    MMTimer_SetManual(false);
    Host_Options().root.clear();
    Host_Options().screenshot.clear();
    Host_Options().headless = false;
    Host_Options().frames = -1;
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    WinCE_ResetMemory();
    WinCE_ClearMessageBoxes();
    for (int32_t k : kKeys) Keys_SetDown(k, false);
    OnFrame() = nullptr;
    std::error_code ec;
    if (!getenv("ZV2_KEEP_RUN")) std::filesystem::remove_all(root, ec);
  }
  // Runs the shell for `frames` frames with the script; the PNG of the last
  // frame goes to `png` (empty: none).
  int Run(const std::vector<Press>& script, int frames, const std::string& png) {
    Script() = script;
    // Each run starts as a fresh program would.
    MainMenuWheelRowSelected = 2;
    LevelSelRememberedLevel = 0;
    SkaterManager_StaticInit();
    WinCE_ResetMemory();
    WinCE_SetFreeMemory(256ull << 20);
    WinCE_ClearMessageBoxes();
    WinCE_SetMessageBoxDisplay(false);
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    Host_Options().root = root;
    Host_Options().headless = true;
    Host_Options().frames = frames;
    Host_Options().screenshot = png;
    MMTimer_SetManual(true);
    D3DTimer_SetWaitHook(Drive);
    Window_ResetForTest();
    Front_ClearLaunch();
    return WinMain(nullptr, nullptr, u"", 1);
  }
};

}  // namespace selectrun
