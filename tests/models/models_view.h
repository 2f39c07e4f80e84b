// A view over an ordering table and primitive area of the game memory space,
// for drawing loaded model files, and a count of the polygons it received.
#pragma once
#include <cstring>

#include "pc/fixedPoly.h"
#include "pc/platform/gamemem.h"
#include "tests/render/view_setup.h"

struct ModelsView {
  static constexpr int32_t kEntries = 4096 + 2;
  static constexpr uint32_t kAreaBytes = 1 << 20;
  OTEntry* table = nullptr;
  uint8_t* area = nullptr;
  M3dCamera cam{};
  M3dViewport vp{};

  // The blocks are carved once; every open starts from empty ones.
  void Open(int32_t x, int32_t y, int32_t z, uint16_t farDistance = 8000) {
    static OTEntry* t = static_cast<OTEntry*>(GameMem_Carve(kEntries * sizeof(OTEntry)));
    static uint8_t* a = static_cast<uint8_t*>(GameMem_Carve(kAreaBytes + 256));
    table = t;
    area = a;
    OpenTestView(table, kEntries, area, kAreaBytes, farDistance, cam, vp);
    cam.position[0] = x;
    cam.position[1] = y;
    cam.position[2] = z;
  }
  // Polygons linked into the view's entries (only the textured ones when asked).
  int Polys(bool texturedOnly = false) const {
    int n = 0;
    const auto* begin = reinterpret_cast<const uint8_t*>(table);
    const auto* end = reinterpret_cast<const uint8_t*>(table + kEntries);
    for (int32_t k = 0; k < 4096; ++k) {
      uint32_t link = table[2 + k].link;
      while (link) {
        const auto* p = static_cast<const uint8_t*>(GameMem_Pointer(link));
        if (p >= begin && p < end) break;
        uint32_t owner;
        std::memcpy(&owner, p + 16, 4);
        if (p[7] == PRIM_DXPOLY && (!texturedOnly || owner != 0)) n++;
        std::memcpy(&link, p, 4);
      }
    }
    return n;
  }
};
