// The draw-list recorder: walks the whole current ordering table (before
// DB_Draw) from its far end, the way the hardware renderer draws it, and lists
// every packet with its entry, primitive kind, position, colour and texture.
// Screens' tests read what was drawn from it instead of from pixels.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/db.h"
#include "pc/fixedPoly.h"
#include "pc/platform/gamemem.h"

namespace drawlist {

enum class Kind { FlatQuad, TexturedQuad, FlatTriangle, TexturedTriangle, GouraudQuad, Line, Tile, DrawArea, DrawMode,
                  DxPoly, Other };

struct Prim {
  int32_t entry = 0;  // ordering-table entry the packet is linked at
  uint8_t code = 0;   // the packet's code byte
  Kind kind = Kind::Other;
  bool semiTrans = false;
  // Device pixels: the bounding box of the corners (a line: its two ends as
  // (x, y) and (x + w, y + h)); a draw area: its rectangle.
  int32_t x = 0, y = 0, w = 0, h = 0;
  uint8_t r = 0, g = 0, b = 0;
  uint32_t texture = 0;  // texture-owner word of a textured packet, else 0
  const uint8_t* packet = nullptr;

  bool Textured() const { return kind == Kind::TexturedQuad || kind == Kind::TexturedTriangle; }
  bool Contains(int32_t px, int32_t py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

inline int16_t S16(const uint8_t* p, int at) {
  int16_t v;
  std::memcpy(&v, p + at, 2);
  return v;
}
inline uint32_t U32(const uint8_t* p, int at) {
  uint32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}

// The bounding box of n corners at the given offsets.
inline void Box(Prim& out, const uint8_t* p, std::initializer_list<int> at) {
  int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (int a : at) {
    x0 = std::min<int32_t>(x0, S16(p, a));
    x1 = std::max<int32_t>(x1, S16(p, a));
    y0 = std::min<int32_t>(y0, S16(p, a + 2));
    y1 = std::max<int32_t>(y1, S16(p, a + 2));
  }
  out.x = x0;
  out.y = y0;
  out.w = x1 - x0;
  out.h = y1 - y0;
}

inline Prim Decode(const uint8_t* p, int32_t entry) {
  Prim out;
  out.entry = entry;
  out.packet = p;
  out.code = p[7];
  out.r = p[4];
  out.g = p[5];
  out.b = p[6];
  const uint8_t base = out.code >= 0x80 ? out.code : static_cast<uint8_t>(out.code & 0xFC);
  out.semiTrans = out.code < 0x80 && (out.code & 2) != 0;
  switch (base) {
    case PRIM_F4:
      out.kind = Kind::FlatQuad;
      Box(out, p, {8, 12, 16, 20});
      break;
    case PRIM_FT4:
      out.kind = Kind::TexturedQuad;
      Box(out, p, {8, 16, 24, 32});
      out.texture = U32(p, 44);
      break;
    case PRIM_F3:
      out.kind = Kind::FlatTriangle;
      Box(out, p, {8, 12, 16});
      break;
    case PRIM_FT3:
      out.kind = Kind::TexturedTriangle;
      Box(out, p, {8, 16, 24});
      break;
    case PRIM_G4:
      out.kind = Kind::GouraudQuad;
      Box(out, p, {8, 16, 24, 32});
      break;
    case PRIM_LINEF2:
      out.kind = Kind::Line;
      out.x = S16(p, 8);
      out.y = S16(p, 10);
      out.w = S16(p, 12) - out.x;
      out.h = S16(p, 14) - out.y;
      break;
    case PRIM_TILE:
      out.kind = Kind::Tile;
      out.x = S16(p, 8);
      out.y = S16(p, 10);
      out.w = S16(p, 12);
      out.h = S16(p, 14);
      break;
    case PRIM_DRAWAREA:
      out.kind = Kind::DrawArea;
      break;
    case PRIM_DRAWMODE:
      out.kind = Kind::DrawMode;
      break;
    case PRIM_DXPOLY:
    case PRIM_DXPOLYB:
      out.kind = Kind::DxPoly;
      break;
    default:
      out.kind = Kind::Other;
      break;
  }
  return out;
}

// Every packet of the current ordering table in drawing order (far end
// first; within an entry the last linked first).
inline std::vector<Prim> Record() {
  std::vector<Prim> out;
  OTEntry* table = pDoubleBuffer ? pDoubleBuffer->orderingTable : nullptr;
  if (!table || OTLength <= 0) return out;
  const uintptr_t lo = reinterpret_cast<uintptr_t>(table);
  const uintptr_t hi = reinterpret_cast<uintptr_t>(table + OTLength);
  int32_t entry = OTLength - 1;
  uint32_t link = table[entry].link;
  // A packet count far beyond any frame means a broken chain.
  for (size_t guard = 0; link && guard < (1u << 22); ++guard) {
    auto* p = static_cast<uint8_t*>(GameMem_Pointer(link, 8));
    if (!p) break;
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (at >= lo && at < hi) {
      entry = static_cast<int32_t>((at - lo) / sizeof(OTEntry));
    } else {
      out.push_back(Decode(p, entry));
    }
    link = U32(p, 0);
  }
  return out;
}

// The packets of one kind.
inline std::vector<Prim> OfKind(const std::vector<Prim>& list, Kind kind) {
  std::vector<Prim> out;
  for (const Prim& p : list)
    if (p.kind == kind) out.push_back(p);
  return out;
}

// Packets of any kind but draw areas and modes whose box overlaps the
// rectangle (device pixels).
inline size_t CountIn(const std::vector<Prim>& list, int32_t x, int32_t y, int32_t w, int32_t h) {
  size_t n = 0;
  for (const Prim& p : list) {
    if (p.kind == Kind::DrawArea || p.kind == Kind::DrawMode) continue;
    if (p.x < x + w && x < p.x + p.w && p.y < y + h && y < p.y + p.h) ++n;
  }
  return n;
}

inline const char* KindName(Kind k) {
  switch (k) {
    case Kind::FlatQuad: return "F4";
    case Kind::TexturedQuad: return "FT4";
    case Kind::FlatTriangle: return "F3";
    case Kind::TexturedTriangle: return "FT3";
    case Kind::GouraudQuad: return "G4";
    case Kind::Line: return "LINE";
    case Kind::Tile: return "TILE";
    case Kind::DrawArea: return "AREA";
    case Kind::DrawMode: return "MODE";
    case Kind::DxPoly: return "DXPOLY";
    default: return "?";
  }
}

// One line per packet, for failure messages.
inline std::string Describe(const std::vector<Prim>& list) {
  std::string s;
  for (const Prim& p : list) {
    s += std::to_string(p.entry) + " " + KindName(p.kind) + " (" + std::to_string(p.x) + "," + std::to_string(p.y) +
         " " + std::to_string(p.w) + "x" + std::to_string(p.h) + ") " + std::to_string(p.r) + "/" +
         std::to_string(p.g) + "/" + std::to_string(p.b) + " tex " + std::to_string(p.texture) + "\n";
  }
  return s;
}

}  // namespace drawlist
