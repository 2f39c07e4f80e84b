// Program entry of the Linux port: the heap policy, platform options, the game
// memory space, then the host's main routine.
#include <cstdio>

#include "pc/WinMain.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/heappolicy.h"
#include "pc/platform/hostopts.h"

int main(int argc, char** argv) {
  Host_SetHeapPolicy();
  if (!Host_ParseOptions(argc, argv)) return 2;
  if (!GameMem_Init()) {
    std::fprintf(stderr, "zorvane2: cannot reserve the game memory space\n");
    return 1;
  }
  int rc = WinMain(nullptr, nullptr, u"", 1);
  GameMem_Shutdown();
  return rc;
}
