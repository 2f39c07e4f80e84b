// Feeds arbitrary bytes to the demo replay reader of the level start, as
// the two stream blocks a demo file is read into.
#include <algorithm>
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
  // Two blocks for all runs: the input's first header goes to the first, its
  // second to the second block's header, the rest into the first stream.
  static std::vector<uint8_t> blocks(2 * size_t(VIDEO_BLOCK_SIZE), 0);
  static size_t written = 0;
  uint8_t* one = blocks.data();
  uint8_t* two = blocks.data() + VIDEO_BLOCK_SIZE;
  std::memset(one, 0, VIDEO_HEADER_SIZE);
  std::memset(two, 0, VIDEO_HEADER_SIZE);
  std::memset(one + VIDEO_HEADER_SIZE, 0, written);
  size_t at = 0;
  const size_t head1 = std::min<size_t>(size - at, VIDEO_HEADER_SIZE);
  std::memcpy(one, data + at, head1);
  at += head1;
  const size_t head2 = std::min<size_t>(size - at, VIDEO_HEADER_SIZE);
  std::memcpy(two, data + at, head2);
  at += head2;
  written = std::min<size_t>(size - at, VIDEO_BLOCK_SIZE - VIDEO_HEADER_SIZE);
  std::memcpy(one + VIDEO_HEADER_SIZE, data + at, written);
  GVInfo[0].mBlockStart = one;
  GVInfo[1].mBlockStart = two;
  Main_ReadDemo();
  GVInfo[0].mBlockStart = GVInfo[1].mBlockStart = nullptr;
  // No blocks: the reader refuses.
  Main_ReadDemo();
  Video_InitInfo();
  Debug_SetSink(nullptr);
  return 0;
}
