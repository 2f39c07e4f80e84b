#include "tools/content/items_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace psxw {

namespace {

struct Box {
  int16_t x0, y0, z0, x1, y1, z1;
  uint32_t colour;
};

// One model of several boxes; faces drawn opaque in flat colour.
Model Blocks(const std::vector<Box>& boxes, uint32_t checksum) {
  Model m;
  m.checksum = checksum;
  int16_t lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
  for (const Box& b : boxes) {
    const Model one = BoxModel(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, b.colour, -1, 0);
    const uint8_t vbase = uint8_t(m.vertices.size());
    const uint16_t nbase = uint16_t(m.normals.size());
    m.vertices.insert(m.vertices.end(), one.vertices.begin(), one.vertices.end());
    m.normals.insert(m.normals.end(), one.normals.begin(), one.normals.end());
    for (Face f : one.faces) {
      for (uint8_t& v : f.v) v = uint8_t(v + vbase);
      f.normal = uint16_t(f.normal + nbase);
      f.flags = uint16_t(f.flags & ~0x0080);
      m.faces.push_back(f);
    }
    const int16_t l[3] = {b.x0, b.y0, b.z0}, h[3] = {b.x1, b.y1, b.z1};
    for (int i = 0; i < 3; i++) {
      lo[i] = std::min(lo[i], l[i]);
      hi[i] = std::max(hi[i], h[i]);
    }
  }
  int32_t r = 0;
  for (int i = 0; i < 3; i++) {
    m.box[i] = uint32_t(uint16_t(lo[i])) << 16 | uint16_t(hi[i]);
    r = std::max<int32_t>(r, std::max(lo[i] < 0 ? -lo[i] : lo[i], hi[i] < 0 ? -hi[i] : hi[i]));
  }
  m.radius = (r * 2) << 12;
  return m;
}

// A letter from a 3 x 5 glyph, each row's runs of '#' one box; 16-unit cells (a
// letter as tall as the glow round it reaches),
// centred on the origin (y grows downward).
Model Letter(const char* const rows[5], uint32_t colour, uint32_t checksum) {
  constexpr int16_t CELL = 16, DEPTH = 4;
  std::vector<Box> boxes;
  for (int r = 0; r < 5; r++) {
    const std::string row = rows[r];
    for (int c = 0; c < 3;) {
      if (row[size_t(c)] != '#') {
        c++;
        continue;
      }
      int e = c;
      while (e < 3 && row[size_t(e)] == '#') e++;
      boxes.push_back(Box{int16_t((c - 1) * CELL - CELL / 2), int16_t((r - 2) * CELL - CELL / 2), -DEPTH,
                          int16_t((e - 1) * CELL - CELL / 2), int16_t((r - 2) * CELL + CELL / 2), DEPTH, colour});
      c = e;
    }
  }
  return Blocks(boxes, checksum);
}

// A cash icon: a slab with a bar across, by value colour.
Model Cash(uint32_t colour, uint32_t checksum) {
  return Blocks({{-16, -16, -2, 16, 16, 2, colour}, {-3, -22, -3, 3, 22, 3, 0x40C0E0}}, checksum);
}

}  // namespace

File DemoItems() {
  // Colours are the face colour bytes 0x00BBGGRR.
  static const char* const S[5] = {"###", "#..", "###", "..#", "###"};
  static const char* const K[5] = {"#.#", "#.#", "##.", "#.#", "#.#"};
  static const char* const A[5] = {".#.", "#.#", "###", "#.#", "#.#"};
  static const char* const T[5] = {"###", ".#.", ".#.", ".#.", ".#."};
  static const char* const E[5] = {"###", "#..", "###", "#..", "###"};
  File f;
  const uint32_t letter = 0x20C0F0;
  f.models.push_back(Letter(S, letter, 0x311D55D4u));
  f.models.push_back(Letter(K, letter, 0x2328A71Cu));
  f.models.push_back(Letter(A, letter, 0x2EBF22CAu));
  f.models.push_back(Letter(T, letter, 0x34524351u));
  f.models.push_back(Letter(E, letter, 0x29B68A16u));
  f.models.push_back(Cash(0x40A040, 0x260F4F80u));   // 50
  f.models.push_back(Cash(0xC06030, 0xCC4E141Fu));   // 100
  f.models.push_back(Cash(0x30B0E0, 0x694ED947u));   // 250
  // The tape: a black cassette with a white label.
  f.models.push_back(Blocks({{-20, -12, -4, 20, 12, 4, 0x202020}, {-14, -8, -5, 14, 2, 5, 0xF0F0F0}}, 0x7C1B2C4Au));
  // The 3D icon of the front end.
  f.models.push_back(Blocks({{-10, -10, -10, 10, 10, 10, 0xE0E0E0}}, 0x4605A8D0u));
  return f;
}

}  // namespace psxw

bool ItemsWriter_WriteDemo(const DemoContext& ctx) {
  const std::vector<uint8_t> items = psxw::Write(psxw::DemoItems());
  return Content_WriteFile(ctx.stageDir + "/data/items.psx", items.data(), items.size());
}
