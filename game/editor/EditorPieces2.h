// The park's piece tables (pieces, categories, pool links, the save-image
// id translation, gap values, grid sizes) and their look-ups.
#pragma once
#include <cstdint>

constexpr int32_t PARK_PIECE_ROWS = 149;
constexpr int32_t PARK_CATEGORIES = 18;
constexpr int32_t PARK_TRANSLATION_ENTRIES = 206;
constexpr int32_t PARK_THEMES = 4;
constexpr int32_t PARK_GRID_SIZES = 5;

// Piece flag bits.
enum : uint8_t {
  PIECE_FREE_STANDING = 0x01,
  PIECE_FLOOR_LEVEL = 0x02,
  PIECE_RAMP = 0x04,
  PIECE_SUNKEN = 0x08,
  PIECE_RISER = 0x10,
  PIECE_MARKER = 0x20,
  PIECE_BASE_GRID = 0x40,
  PIECE_LARGE_POOL = 0x80,
};

struct ParkPieceRow {
  uint8_t mId[PARK_THEMES];
  char mName[32];
  uint8_t mFlags;
};
// 149 rows, then a row whose first byte is 255.
extern const ParkPieceRow ParkPieceTable[PARK_PIECE_ROWS + 1];

struct ParkPieceCategory {
  uint8_t mFirstId;
  char mName[32];
  uint8_t mLastUsedId;
};
extern ParkPieceCategory ParkPieceCategories[PARK_CATEGORIES + 1];

struct PoolLinkRow {
  uint8_t mBaseId;
  uint8_t mLink[4];  // high nibble offered, low nibble needed; 0 no constraint
};
extern const PoolLinkRow PoolLinkTable[6];

// Entry i is the base id stored as byte i; 255 retired; 254 ends the list.
extern const uint8_t ParkSaveTranslation[PARK_TRANSLATION_ENTRIES + 1];
extern const uint32_t GapPointValues[16];
extern const uint32_t ParkGridSizes[PARK_GRID_SIZES][2];  // width, height
extern const char* const ParkGridSizeNames[PARK_GRID_SIZES];
extern const char* const ParkThemeNames[PARK_THEMES];

// Ids cached by EditorPieces_SetTheme.
struct EditorThemeIds {
  int32_t mFixed[3][5];  // crate/sawhorse x4, trashcan/car x4, pillar/table x4
  int32_t mRiser;        // riser "low single"
  int32_t mPlayer1Start;
  int32_t mStart[2];
  int32_t mGapPiece;
  int32_t mHorsePoint;
  int32_t mPit;
  int32_t mWallPiece;
  int32_t mPillar;       // the "Pillar" piece, not the free-standing pillar
  int32_t mRowCount;
};
extern EditorThemeIds EditorIds;

void EditorPieces_SetTheme(int32_t theme);
int32_t EditorPieces_FindModel(int32_t id, int32_t column);
int32_t MapBasePieceToTheme(int32_t baseId, int32_t theme);
int32_t EditorPieces_IsFixedPiece(int32_t id);
int32_t TranslatePieceOut(int32_t id);
// The current theme's id for a stored byte; -1 for an empty slot.
int32_t TranslatePieceIn(int32_t byte);
uint8_t EditorPieces_Find(int32_t id);
uint8_t GetPoolLink(int32_t id, int32_t side, int32_t rotation);
int32_t EditorPieces_ConnectionsMatch(uint8_t a, uint8_t b);
