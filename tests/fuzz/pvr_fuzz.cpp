// Arbitrary bytes as PVRTC texture data: the first byte picks the image size
// (powers of two from 1 to 256 each way), the rest is decoded, however short.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/device/pvrtc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t w = 1u << (data[0] & 7), h = 1u << ((data[0] >> 3) & 7);
  std::vector<uint8_t> blocks(data + 1, data + size);
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  Pvrtc2_Decode(blocks.empty() ? nullptr : blocks.data(), uint32_t(blocks.size()), w, h, rgba.data());
  return 0;
}
