// Arbitrary bytes as a relocatable module's image and relocation list: the
// first two bytes split the input, every entry stays inside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/engine/reloc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t split = 2 + (size_t(data[0] | data[1] << 8) % (size - 1));
  std::vector<uint8_t> image(data + 2, data + (split < size ? split : size));
  std::vector<uint8_t> list(data + (split < size ? split : size), data + size);
  Reloc_Apply(image.empty() ? nullptr : image.data(), uint32_t(image.size()), list.empty() ? nullptr : list.data(),
              uint32_t(list.size()), 0x10000000u);
  return 0;
}
