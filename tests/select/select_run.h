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
#include "pc/WinMain.h"
#include "pc/platform/png.h"
#include "tests/support/draw_list.h"
#include "tests/support/host_run.h"

namespace selectrun {

constexpr int32_t kEnter = 13, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kBack = 'A', kRotate = 'S';
// The handheld's application buttons the front end reads as Square (K on a
// desktop keyboard), Circle (L) and Triangle (Home).
constexpr int32_t kSquare = 193, kCircle = 194, kHome = 196;
// Record stands for Start (the pause in a level); Shift is the quit key.
constexpr int32_t kStart = 197, kQuitKey = 42;
constexpr int32_t kKeys[] = {kEnter,  kLeft,   kUp,     kRight, kDown,  kBack,
                             kRotate, kSquare, kCircle, kHome,  kStart, kQuitKey};

// A key down at a shell frame, for two frames unless it says.
using Press = hostrun::KeyPress<2>;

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
  hostrun::HoldKeys(kKeys, Script(), frame);
}

class Program {
 public:
  std::string root;
  bool ready = false;
  Program() {
    root = hostrun::MakeRoot("zv2select");
    const std::string tool = std::string(ZV2_BINARY_DIR) + "/zv2content";
    if (!std::filesystem::exists(tool)) return;
    const std::string cmd = "'" + tool + "' '" + root + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ready = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~Program() {
    hostrun::ReleaseRun();
    for (int32_t k : kKeys) Keys_SetDown(k, false);
    OnFrame() = nullptr;
    hostrun::DropRoot(root);
  }
  // Runs the shell for `frames` frames with the script; the PNG of the last
  // frame goes to `png` (empty: none).
  int Run(const std::vector<Press>& script, int frames, const std::string& png) {
    Script() = script;
    // Each run starts as a fresh program would.
    MainMenuWheelRowSelected = 2;
    AutoloadPending = 1;
    LevelSelRememberedLevel = 0;
    SkaterManager_StaticInit();
    hostrun::ResetHost();
    hostrun::ArmRun(root, frames, Drive);
    Host_Options().screenshot = png;
    Front_ClearLaunch();
    return WinMain(nullptr, nullptr, u"", 1);
  }
};

}  // namespace selectrun
