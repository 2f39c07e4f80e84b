// Writer of the trick table ("tricks.bin"): the header's seven section
// offsets, the roster key-table index, the grind-trick and bail indexes, the
// two player key-table buffers, the all-tricks list, the alternate key table,
// the roster key tables, then the trick scripts. Every offset is a signed
// 16-bit file offset, so the whole image stays within 32767 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tricksw {

constexpr int ROSTER_TABLES = 20;
constexpr int GRIND_TRICKS = 208;
constexpr int PLAYER_TABLE_BYTES = 1024;

// Button codes of the key tables.
enum : int16_t {
  B_UP = 1,
  B_DOWN = 2,
  B_LEFT = 3,
  B_RIGHT = 4,
  B_UPLEFT = 5,
  B_UPRIGHT = 6,
  B_DOWNLEFT = 7,
  B_DOWNRIGHT = 8,
  B_GRAB = 9,
  B_FLIP = 10,
  B_JUMP = 11,
  B_GRIND = 12,
};

// Key flags.
enum : uint16_t {
  K_WINDOW = 0x3ff,
  K_NO_DIAGONALS = 0x400,
  K_GRIND = 0x800,
  K_FIRST = 0x1000,
  K_GROUND = 0x2000,
  K_LIP = 0x4000,
  K_SPECIAL = 0x8000,
};

// One key-table or all-tricks entry: 1..4 buttons, the label of the trick's
// script, the key flags.
struct Entry {
  std::vector<int16_t> buttons;
  std::string script;
  uint16_t flags = 0;
};

struct TrickSet {
  std::string code;                          // trick-script source (trick_asm)
  std::vector<Entry> allTricks;              // section 5
  std::vector<Entry> roster[ROSTER_TABLES];  // the tables section 0 points at
  std::vector<Entry> alternate;              // section 6
  std::vector<std::string> grinds;           // section 1, by index; missing ones take grindDefault
  std::string grindDefault;
  std::vector<std::string> bails;            // section 2, by bail type
};

// The image. Throws std::invalid_argument for a fault of the set (unknown
// label, a bad button count, more than 208 grinds, too large an image).
std::vector<uint8_t> Write(const TrickSet& set);

// File offsets of the sections, as the header holds them.
struct Layout {
  uint16_t section[7];
};
Layout ReadLayout(const std::vector<uint8_t>& image);

}  // namespace tricksw
