// What every whole-program run in this process needs around WinMain: a
// program folder of its own, the host as a fresh program finds it, the
// headless options on the manual clock, and keys held from a script.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "pc/D3dTimer.h"
#include "pc/config/config.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/keys.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/wince.h"
#include "pc/platform/window.h"

namespace hostrun {

// A fresh folder under /tmp, its name starting with `stem`.
inline std::string MakeRoot(const std::string& stem) {
  std::string tmpl = "/tmp/" + stem + "XXXXXX";
  return mkdtemp(tmpl.data());
}

// The folder goes unless ZV2_KEEP_RUN asks to keep it for a look.
inline void DropRoot(const std::string& root) {
  std::error_code ec;
  if (!getenv("ZV2_KEEP_RUN")) std::filesystem::remove_all(root, ec);
}

// Memory enough, message boxes recorded rather than shown, no configuration.
inline void ResetHost() {
  WinCE_ResetMemory();
  WinCE_SetFreeMemory(256ull << 20);
  WinCE_ClearMessageBoxes();
  WinCE_SetMessageBoxDisplay(false);
  ConfigFile.Clear();
  ConfigVersionReset = 0;
}

// What a run left in the host's memory and configuration, dropped.
inline void ReleaseHost() {
  ConfigFile.Clear();
  ConfigVersionReset = 0;
  WinCE_ResetMemory();
  WinCE_ClearMessageBoxes();
}

// Headless for `frames` frames on the manual clock, `wait` called on every
// turn of the pacing wait; the configuration is read afresh. The close
// message a finished run leaves queued goes first.
inline void ArmRun(const std::string& root, int32_t frames, void (*wait)()) {
  ConfigFile.Clear();
  Host_Options().root = root;
  Host_Options().headless = true;
  Host_Options().frames = frames;
  MMTimer_SetManual(true);
  D3DTimer_SetWaitHook(wait);
  Window_ResetForTest();
}

// Back to an interactive program's clock and options, the host released.
inline void ReleaseRun() {
  D3DTimer_SetWaitHook(nullptr);
  MMTimer_SetManual(false);
  Host_Options().root.clear();
  Host_Options().screenshot.clear();
  Host_Options().headless = false;
  Host_Options().frames = -1;
  ReleaseHost();
}

// Presses or releases a key, reporting a change only.
inline void SetKey(int32_t code, bool down) {
  if (Keys_IsDown(code) != down) Keys_SetDown(code, down);
}

// A key held down from `at` for `span` steps of whatever the script counts.
template <int32_t kSpan>
struct KeyPress {
  int32_t at;
  int32_t key;
  int32_t span = kSpan;
};

// Each of `keys` down while one of its presses spans `now`.
template <typename Keys, typename Script>
void HoldKeys(const Keys& keys, const Script& script, int32_t now) {
  for (int32_t k : keys) {
    bool down = false;
    for (const auto& p : script) down = down || (p.key == k && now >= p.at && now < p.at + p.span);
    SetKey(k, down);
  }
}

}  // namespace hostrun
