#include "tools/content/park_writer.h"

#include <cstring>

namespace parkw {

void GridOf(uint32_t sizeIndex, int32_t* width, int32_t* height) {
  static const int32_t grids[5][2] = {{16, 16}, {24, 24}, {30, 30}, {30, 18}, {60, 6}};
  const uint32_t s = sizeIndex < 5 ? sizeIndex : 1;
  *width = grids[s][0];
  *height = grids[s][1];
}

std::vector<uint8_t> Write(const Image& im) {
  int32_t w = 0, h = 0;
  GridOf(im.sizeIndex, &w, &h);
  const size_t cells = size_t(w * h);
  std::vector<uint8_t> b(((559 + 8 * cells) & ~size_t(127)), 0);
  auto put16 = [&](size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  put32(0, im.version);
  put32(4, im.sizeIndex);
  put32(8, im.theme);
  for (size_t i = 0; i < cells; i++) {
    const Cell c = i < im.cells.size() ? im.cells[i] : Cell{};
    const size_t at = 12 + 8 * i;
    std::memcpy(&b[at], c.ids, 5);
    uint32_t bits = c.slots & 7u;
    for (int k = 0; k < 5; k++) bits |= uint32_t(c.rotations[k] & 3) << (3 + 2 * k);
    put16(at + 6, bits);
  }
  for (size_t g = 0; g < 10; g++) {
    const Gap& gap = im.gaps[g];
    const size_t at = 12 + 8 * cells + 36 * g;
    for (int e = 0; e < 2; e++) {
      b[at + e] = gap.column[e];
      b[at + 2 + e] = gap.slot[e];
      b[at + 4 + e] = gap.row[e];
    }
    put16(at + 6, uint32_t(gap.edgeStart[0] & 15) | uint32_t(gap.edgeEnd[0] & 15) << 4 |
                      uint32_t(gap.edgeStart[1] & 15) << 8 | uint32_t(gap.edgeEnd[1] & 15) << 12);
    const std::string name = gap.name.empty() ? "Gap " + std::to_string(g + 1) : gap.name;
    if (im.version == 20004) {
      b[at + 8] = uint8_t((gap.side[0] & 3) | (gap.side[1] & 3) << 2 | (gap.kind & 15) << 4);
      b[at + 9] = gap.points;
      std::memcpy(&b[at + 10], name.data(), name.size() < 25 ? name.size() : 25);
    } else {
      put16(at + 8, uint32_t(gap.side[0] & 3) | uint32_t(gap.side[1] & 3) << 2 | uint32_t(gap.kind) << 4);
      b[at + 10] = gap.points;
      std::memcpy(&b[at + 11], name.data(), name.size() < 24 ? name.size() : 24);
    }
  }
  for (size_t s = 0; s < 8; s++) {
    const size_t at = 372 + 8 * cells + 8 * s;
    std::memcpy(&b[at], im.scores[s].initials, 3);
    b[at + 3] = uint8_t(im.scores[s].skater);
    put32(at + 4, im.scores[s].score);
  }
  return b;
}

}  // namespace parkw
