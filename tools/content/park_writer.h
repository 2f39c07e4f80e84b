// Writer of park save images, from the layout: versions 20005 and 20004,
// header, cells, gap records and the eight high-score entries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace parkw {

struct Cell {
  uint8_t ids[5] = {255, 255, 255, 255, 255};  // stored id bytes; 255 empty
  uint8_t rotations[5] = {};
  uint8_t slots = 1;
};

struct Gap {
  uint8_t column[2] = {}, slot[2] = {}, row[2] = {}, side[2] = {};
  uint8_t edgeStart[2] = {}, edgeEnd[2] = {};
  uint8_t kind = 128;
  uint8_t points = 0;
  std::string name;
};

struct Score {
  char initials[3] = {'A', 'A', 'A'};
  int8_t skater = 0;
  uint32_t score = 0;
};

struct Image {
  uint32_t version = 20005;
  uint32_t sizeIndex = 1;
  uint32_t theme = 0;
  std::vector<Cell> cells;  // width x height of the size, rows in order (missing cells empty)
  Gap gaps[10];
  Score scores[8];
};

// Grid of a size index (0..4): 16 x 16, 24 x 24, 30 x 30, 30 x 18, 60 x 6.
void GridOf(uint32_t sizeIndex, int32_t* width, int32_t* height);
// The image in its buffer: (559 + 8 x cells) rounded down to 128 bytes.
std::vector<uint8_t> Write(const Image& image);

}  // namespace parkw

struct DemoContext;
// "CDParks.txt" with its slot parks "park%d.prk", and two ".PRK" park files
// in the program folder.
bool ParkWriter_WriteDemo(const DemoContext& ctx);
