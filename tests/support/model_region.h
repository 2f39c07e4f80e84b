// A model file's models in a spool region as the spooler leaves them
// processed: one heap block of the model count, the table of the models'
// game-memory offsets and the models, then any bytes the caller adds.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "pc/platform/gamemem.h"
#include "tools/content/psx_writer.h"

namespace modelregion {

struct Image {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  size_t tailAt = 0;  // where the added bytes start
};

// The block on the game heap, with `tail` after the models.
inline Image Build(const psxw::File& f, const std::vector<uint8_t>& tail = {}) {
  std::vector<uint8_t> bytes(4 + 4 * f.models.size(), 0);
  std::vector<size_t> at;
  for (const psxw::Model& m : f.models) {
    at.push_back(bytes.size());
    const std::vector<uint8_t> b = psxw::ModelBytes(m);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  Image im;
  im.tailAt = bytes.size();
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  im.data = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 1, 1));
  std::memcpy(im.data, bytes.data(), bytes.size());
  const uint32_t count = uint32_t(f.models.size());
  std::memcpy(im.data, &count, 4);
  for (uint32_t i = 0; i < count; i++) {
    const uint32_t off = GameMem_Offset(im.data + at[i]);
    std::memcpy(im.data + 4 + 4 * i, &off, 4);
  }
  im.size = uint32_t(bytes.size());
  return im;
}

// The block as the region's processed data, under that name.
inline SpoolRegion& Install(const Image& im, int region, const char* name) {
  SpoolRegion& r = SpoolRegions[region];
  std::strcpy(r.name, name);
  r.state = SPOOL_STATE_PROCESSED;
  r.data = im.data;
  r.size = im.size;
  r.modelTable = reinterpret_cast<uint32_t*>(im.data + 4);
  return r;
}

// The models alone (no items) in the region.
inline SpoolRegion& Load(const psxw::File& f, int region, const char* name) {
  return Install(Build(f), region, name);
}

}  // namespace modelregion
