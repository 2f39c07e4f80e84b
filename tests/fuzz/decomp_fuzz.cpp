// Arbitrary bytes as the channel packets of a compressed animation: the
// first two bytes pick the frame count and the stride of the pose rows, the
// rest is decoded packet after packet to its end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/engine/decomp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t frames = data[0];
  const int32_t stride = 1 + data[1] % 12;
  // Every packet writes frames values a stride apart.
  std::vector<int16_t> out(size_t(frames > 0 ? frames : 1) * size_t(stride));
  const uint8_t* end = data + size;
  const uint8_t* p = data + 2;
  for (int32_t channel = 0; p != nullptr && p < end; channel = (channel + 1) % stride) {
    const uint8_t* next = Decomp_DecodePacket(p, out.data() + channel, stride, frames, end);
    if (next != nullptr && (next <= p || next > end)) __builtin_trap();
    p = next;
  }
  return 0;
}
