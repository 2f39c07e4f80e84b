// Feeds arbitrary bytes to the trigger file checks and, for a file they
// accept, builds the rails from it on both rail layouts and player counts
// starts the career run over its pickups and makes its pickups and trick
// objects.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/skater/goals.h"
#include "game/world/main.h"
#include "game/world/rail.h"
#include "game/world/trickob.h"
#include "game/world/trig.h"
#include "pc/debug.h"

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    Mem_SetUpTestArena();
    ready = true;
  }
  Debug_SetSink(&Quiet);
  if (size == 0 || size > (1u << 20)) return 0;
  for (int32_t level : {0, 11}) {
    LevelIndex = level;
    PlayerCount = 1 + (data[0] & 1);
    auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(size), 0, 1));
    std::memcpy(block, data, size);
    if (Trig_Install(block, static_cast<uint32_t>(size), "fuzz")) {
      Rail_Init();
      Career_StartLevel();
      for (int32_t n = 0; n < NumNodes; n++) {
        Rail_SetEnabledAtNode(n, n & 1);
        const int32_t type = Trig_NodeType(static_cast<uint32_t>(n));
        if (type == NODE_PICKUP) Trig_CreateObject(static_cast<uint32_t>(n));
        else if (type == NODE_TRICKOB || type == NODE_GOALOB) new CTrickOb(n, 0);
      }
      for (CBody* p = PowerUpList; p != nullptr; p = PowerUpList) delete p;
      TrickOb_DeleteAll();
      Rail_DeleteAll();
    }
    Trig_Free();
  }
  return 0;
}
