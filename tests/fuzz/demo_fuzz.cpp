// Feeds arbitrary bytes to the demo replay reader of the level start.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/skater/video.h"
#include "game/world/main.h"
#include "pc/debug.h"

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Debug_SetSink(&Quiet);
  // The file may claim two blocks: a second block's words are read only
  // when the bytes reach them.
  std::vector<uint8_t> bytes(data, data + size);
  Main_ReadDemo(bytes.data(), uint32_t(bytes.size()));
  Main_ReadDemo(nullptr, 0);
  return 0;
}
