// The demo park: its layout, shared by the environment model file
// (data/park.psx) and the trigger file (data/park.trg) so that restarts and
// trigger faces agree. Whole world units; y grows downward, the floor top at 0.
#pragma once
#include <cstdint>

namespace park {

constexpr int32_t MIN = -3000, MAX = 3000;  // the level's box in x and z
constexpr int32_t ZONE_CELLS = 12;          // zone grid cells per side
constexpr int32_t TILE = 500;               // floor tiles

// Face flag half-word bits (upper half of a face's fourth word).
constexpr uint16_t SURF_NO_COLLIDE = 0x0001, SURF_TRIGGER = 0x0002, SURF_LIP = 0x0020, SURF_VERT = 0x0040,
                   SURF_NO_WALLRIDE = 0x0080, SURF_WALL = 0x0100;
constexpr uint16_t Terrain(int t) { return uint16_t((t & 15) << 9); }

// Where things stand.
struct Range {
  int32_t lo, hi;
};
constexpr Range KICKER_X{-300, 300}, KICKER_Z{-1500, -1100};
constexpr int32_t KICKER_HEIGHT = 160;
constexpr Range QP1_X{-1500, 1500};        // along the +z side, facing -z
constexpr int32_t QP1_Z = 2500;            // where its curve leaves the floor
constexpr Range QP2_Z{-1200, 1200};        // along the -x side, facing +x
constexpr int32_t QP2_X = -2500;
constexpr int32_t QP_RADIUS = 400, QP_DECK = 100, QP_LIP = 30;
constexpr int32_t QP_VERT_HEIGHT = 2000;  // the vert plane above the coping
constexpr Range WALL_Z{-2000, 0};          // wallride wall at the +x side
constexpr int32_t WALL_X = 2900, WALL_HEIGHT = 500;
constexpr Range BACKWALL_X{-1500, 1500};   // no-wallride wall behind the start
constexpr int32_t BACKWALL_Z = -2900, BACKWALL_HEIGHT = 300;
// Low walls along the level box's open edges, inside it.
constexpr int32_t BOUNDARY_THICKNESS = 50, BOUNDARY_HEIGHT = 300;
constexpr Range LEDGE_X{1000, 2000}, LEDGE_Z{-900, -800};
constexpr int32_t LEDGE_HEIGHT = 60;
constexpr Range DECK_X{800, 1600}, DECK_A_Z{300, 1100}, DECK_B_Z{1500, 2100};
constexpr int32_t DECK_HEIGHT = 250, DECK_BANK = 600;  // bank up to deck A, down off deck B
constexpr Range TOWER_X{-2200, -1800}, TOWER_Z{1600, 2000};
constexpr int32_t TOWER_HEIGHT = 1300;
constexpr Range PIT_X{-1500, -1000}, PIT_Z{-1000, -500};
constexpr int32_t PIT_DEPTH = 600, PIT_TRIGGER_Y = 100;
constexpr int32_t TRIGGER_REACH = 400;     // height of the gap and kicker trigger planes

// The start: pushing forward rolls along +z over the kicker to the quarter pipe.
constexpr int32_t START_X = 0, START_Z = -2400;

// The sunken pool in the +x, +z corner: a bank down from its -x edge to a
// flat bottom, the water surface between floor and bottom.
constexpr Range POOL_X{2500, 3000}, POOL_Z{1500, 2500};
constexpr int32_t POOL_DEPTH = 150, POOL_BANK = 200, POOL_WATER_Y = 90;
constexpr bool InPool(int32_t x, int32_t z) {
  return x >= POOL_X.lo && x < POOL_X.hi && z >= POOL_Z.lo && z < POOL_Z.hi;
}
// The breakable window standing across x = WINDOW_X, and its trigger planes
// WINDOW_TRIGGER_GAP before it on both sides.
constexpr int32_t WINDOW_X = -2000, WINDOW_HEIGHT = 330, WINDOW_FRAME = 40, WINDOW_TRIGGER_GAP = 120;
constexpr Range WINDOW_Z{-190, 190};
constexpr uint32_t WINDOW_CHECKSUM = 0x57494E31u, WINDOW_TRIGGER_CHECKSUM = 0x57494E32u;

}  // namespace park
