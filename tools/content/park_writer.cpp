/*
 * Turns park descriptions into save-image bytes and uses them to stage a few demo parks.
 * DemoPark() fills an Image from a list of placed pieces, and Write() lays that Image out in one
 * zeroed buffer whose offsets follow from the cell count. Both take the grid size from GridOf(),
 * so the cell index row * width + column means the same place when filling and when writing.
 * ParkWriter_WriteDemo() drives the whole path and stops at the first file that fails.
 */
#include "tools/content/park_writer.h"

#include <cstring>

namespace parkw {

void GridOf(uint32_t sizeIndex, int32_t* width, int32_t* height) {
  static const int32_t grids[5][2] = {{16, 16}, {24, 24}, {30, 30}, {30, 18}, {60, 6}};
  // An index past the table falls back to entry 1, 24 x 24, so the lookup stays inside the array.
  const uint32_t s = sizeIndex < 5 ? sizeIndex : 1;
  *width = grids[s][0];
  *height = grids[s][1];
}

std::vector<uint8_t> Write(const Image& im) {
  int32_t w = 0, h = 0;
  GridOf(im.sizeIndex, &w, &h);
  const size_t cells = size_t(w * h);
  // Rounding down still leaves room for the 436 + 8 x cells bytes filled below on each of the five
  // grids: 24 x 24 gives 5167, cut to 5120, with 5044 used.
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
    // Cells missing from the vector are written as a default Cell: ids of 255 and one slot.
    const Cell c = i < im.cells.size() ? im.cells[i] : Cell{};
    const size_t at = 12 + 8 * i;
    std::memcpy(&b[at], c.ids, 5);
    // The slot count takes bits 0 to 2 and the five rotations two bits each from bit 3 up; 2 slots
    // with rotation 3 in slot 1 give 2 | 3 << 5 = 98.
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
    // The two versions differ from byte 8 on: 20004 squeezes sides and kind into one byte, keeping
    // four bits of the kind, so its name starts a byte earlier and may be a character longer.
    // Either way the name stops at byte 35 of the 36, leaving a zero at the end.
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
    // 372 is the 12-byte header plus ten gap records of 36 bytes.
    const size_t at = 372 + 8 * cells + 8 * s;
    std::memcpy(&b[at], im.scores[s].initials, 3);
    b[at + 3] = uint8_t(im.scores[s].skater);
    put32(at + 4, im.scores[s].score);
  }
  return b;
}

}  // namespace parkw

// ---- The demo parks ---------------------------------------------------------

#include "game/editor/EditorPieces2.h"
#include "tools/content/demo.h"

namespace {

// Searches the translation table backwards, from piece to stored byte, taking the first match. A
// piece that is not in the table gives 255, the id of an empty slot.
uint8_t StoredByte(uint8_t base) {
  for (int32_t i = 0; i < PARK_TRANSLATION_ENTRIES; i++)
    if (ParkSaveTranslation[i] == base) return uint8_t(i);
  return 255;
}

struct Placed {
  int32_t column, row, slot;
  uint8_t base, rotation;
};

parkw::Image DemoPark(uint32_t theme, const std::vector<Placed>& pieces) {
  parkw::Image im;
  im.theme = theme;
  int32_t w = 0, h = 0;
  parkw::GridOf(im.sizeIndex, &w, &h);
  im.cells.assign(size_t(w * h), parkw::Cell{});
  for (const Placed& p : pieces) {
    parkw::Cell& c = im.cells[size_t(p.row * w + p.column)];
    c.ids[p.slot] = StoredByte(p.base);
    c.rotations[p.slot] = p.rotation;
    // Raised to the highest slot used plus one, so the order of the pieces in the list does not
    // matter.
    if (c.slots < p.slot + 1) c.slots = uint8_t(p.slot + 1);
  }
  return im;
}

// A start facing a riser with a quarter pipe on it, two quarter pipes with a
// gap between them, and a rail of two pieces end to end.
parkw::Image RailYard(uint32_t theme) {
  parkw::Image im = DemoPark(theme, {{10, 12, 0, 114, 1},
                                     {13, 10, 0, 34, 0},
                                     {13, 10, 1, 2, 0},
                                     {10, 8, 0, 44, 0},
                                     {11, 8, 0, 44, 0},
                                     {15, 14, 0, 5, 0},
                                     {17, 14, 0, 5, 2}});
  parkw::Gap& g = im.gaps[0];
  // The columns and rows are those of the two pieces placed last above, at (15, 14) and (17, 14).
  g = parkw::Gap{{15, 17}, {0, 0}, {14, 14}, {0, 2}, {0, 0}, {0, 0}, 23, 4, "Pipe to pipe"};
  return im;
}

parkw::Image Bowl(uint32_t theme) {
  return DemoPark(theme, {{12, 12, 0, 114, 0}, {8, 8, 0, 98, 0}, {16, 8, 0, 83, 0}, {8, 16, 0, 5, 1},
                          {10, 16, 0, 5, 3}, {16, 16, 0, 84, 0}});
}

bool WriteImage(const std::string& path, const parkw::Image& im) {
  const std::vector<uint8_t> b = parkw::Write(im);
  return Content_WriteFile(path, b.data(), b.size());
}

}  // namespace

bool ParkWriter_WriteDemo(const DemoContext& ctx) {
  // The slot parks of the data folder and their list, then two park files
  // in the program folder for the chooser.
  const char* list = "Parks on the disc\r\n$Rail Yard\r\n$Bowl\r\n$Rail Yard at night\r\n";
  bool ok = Content_WriteFile(ctx.stageDir + "/data/CDParks.txt", list, std::strlen(list));
  ok = ok && WriteImage(ctx.stageDir + "/data/park0.prk", RailYard(0));
  ok = ok && WriteImage(ctx.stageDir + "/data/park1.prk", Bowl(0));
  ok = ok && WriteImage(ctx.stageDir + "/data/park2.prk", RailYard(1));
  ok = ok && WriteImage(ctx.outDir + "/Rail Yard.PRK", RailYard(0));
  ok = ok && WriteImage(ctx.outDir + "/Bowl.PRK", Bowl(0));
  return ok;
}
