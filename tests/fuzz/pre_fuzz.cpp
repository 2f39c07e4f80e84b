// Arbitrary bytes as a data pack: lookups of names the pack holds (taken from
// its first entry), of an absent name and of the empty name stay inside it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/PRE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so reads past the pack's end are caught.
  std::vector<uint8_t> pack(data, data + size);
  const uint8_t* p = pack.empty() ? nullptr : pack.data();
  std::string first;
  for (size_t i = 4; i < size && data[i] && first.size() < 64; ++i) first.push_back(char(data[i]));
  int32_t got = 0;
  for (const char* name : {first.c_str(), "missing.bin", ""}) {
    const uint8_t* e = PRE_FindInBuffer(p, uint32_t(size), name, &got);
    if (e && got > 0) {
      volatile uint8_t sum = 0;
      for (int32_t i = 0; i < got; ++i) sum = uint8_t(sum + e[i]);
    }
  }
  return 0;
}
