// Program entry of the Linux port: platform options, the game memory space,
// then the host's main routine.
#include <cstdio>

#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/mmtimer.h"

namespace {
// The headless clock: one timer tick on every turn of the pacing wait, so
// that each frame lasts exactly two ticks and a run repeats bit for bit.
void FireOneTick() { MMTimer_Fire(1); }
}  // namespace

int main(int argc, char** argv) {
  if (!Host_ParseOptions(argc, argv)) return 2;
  if (!GameMem_Init()) {
    std::fprintf(stderr, "zorvane2: cannot reserve the game memory space\n");
    return 1;
  }
  if (Host_Options().headless) {
    MMTimer_SetManual(true);
    D3DTimer_SetWaitHook(FireOneTick);
  }
  int rc = WinMain(nullptr, nullptr, u"", 1);
  GameMem_Shutdown();
  return rc;
}
