// Arbitrary bytes as the configuration file: the "VIDEO" section read into
// the video options (and so the renderer mode, brightness and fog scale).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/screens/vidmenu.h"
#include "pc/config/config.h"

namespace {
// The scratch file goes when the run ends.
const std::string path = "/tmp/zv2_video_config_fuzz_" + std::to_string(getpid()) + ".cfg";
void RemoveFile() { std::remove(path.c_str()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool removeAtExit = std::atexit(RemoveFile) == 0;
  (void)removeAtExit;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  ConfigFile.Clear();
  ConfigVersionReset = 0;
  if (ConfigFile.Load(path.c_str())) {
    // Nothing is written back: the version was not reset.
    ConfigFile.ForgetName();
    VidMenu_ResetForTest();
    VidMenu_LoadConfig();
    if (RenderMode > 2 || FogScaleSetting < 0.5f || FogScaleSetting > 5.0f) std::abort();
    for (const VidMenuOption& o : VidMenuOptionTable)
      if (o.value < VIDMENU_GAMMA_MIN || o.value > VIDMENU_GAMMA_MAX) std::abort();
  }
  ConfigFile.Clear();
  return 0;
}
