/*
 * Holds the tables that describe the park's pieces and answers look-ups between a piece's id in
 * the current theme, its base id, its flags and the byte that stands for it in a save. A row of
 * the piece table carries one id per theme, and column 0 is the base id by which the category,
 * pool link and save tables name a piece. Look-ups that start from a theme id read
 * GenerateThemeNumber, find the row in that column and go on from there. EditorPieces_SetTheme
 * sets that number and caches the ids used often in EditorIds, so it has to run again whenever the
 * theme changes.
 */
#include "game/editor/EditorPieces2.h"

#include "game/editor/EditorGlobal.h"
#include "pc/debug.h"

// Every row here has the same id in its four columns, so changing theme leaves an id as it is
// until a column is given another value. The flags add up the PIECE_ bits of the header: 0x8B for
// "pool" is 0x80 + 0x08 + 0x02 + 0x01, a large pool that is sunken, at floor level and
// free-standing. The six rows ahead of "Player 1 start point" are the ones EditorPieces_SetTheme
// gathers in mFixed. The row of 255 ends the scans, so it must stay last.
const ParkPieceRow ParkPieceTable[PARK_PIECE_ROWS + 1] = {
    {{118, 118, 118, 118}, "pillar", 0x01},
    {{43, 43, 43, 43}, "beat up car", 0x11},
    {{21, 21, 21, 21}, "crate", 0x01},
    {{23, 23, 23, 23}, "trashcan", 0x01},
    {{42, 42, 42, 42}, "table", 0x11},
    {{36, 36, 36, 36}, "sawhorse", 0x11},
    {{114, 114, 114, 114}, "Player 1 start point", 0x21},
    {{148, 148, 148, 148}, "Gap creation piece", 0x21},
    {{72, 72, 72, 72}, "low quad", 0x10},
    {{71, 71, 71, 71}, "low double", 0x10},
    {{34, 34, 34, 34}, "low single", 0x10},
    {{73, 73, 73, 73}, "medium quad", 0x10},
    {{74, 74, 74, 74}, "medium double", 0x10},
    {{75, 75, 75, 75}, "medium single", 0x10},
    {{76, 76, 76, 76}, "high quad", 0x10},
    {{77, 77, 77, 77}, "high double", 0x10},
    {{78, 78, 78, 78}, "high single", 0x10},
    {{5, 5, 5, 5}, "low quad", 0x04},
    {{2, 2, 2, 2}, "low single", 0x04},
    {{17, 17, 17, 17}, "low corner", 0x04},
    {{18, 18, 18, 18}, "low outside corner", 0x00},
    {{145, 145, 145, 145}, "low single low side rail", 0x04},
    {{143, 143, 143, 143}, "low single high side rail", 0x04},
    {{139, 139, 139, 139}, "low single low rail", 0x04},
    {{141, 141, 141, 141}, "low single high rail", 0x04},
    {{138, 138, 138, 138}, "low rollin", 0x04},
    {{4, 4, 4, 4}, "high quad", 0x04},
    {{1, 1, 1, 1}, "high single", 0x04},
    {{0, 0, 0, 0}, "high corner", 0x04},
    {{3, 3, 3, 3}, "high outside corner", 0x00},
    {{99, 99, 99, 99}, "low to high", 0x04},
    {{6, 6, 6, 6}, "high to low", 0x04},
    {{7, 7, 7, 7}, "low spine", 0x04},
    {{8, 8, 8, 8}, "low hump", 0x04},
    {{106, 106, 106, 106}, "low quad", 0x04},
    {{103, 103, 103, 103}, "low single", 0x04},
    {{109, 109, 109, 109}, "low corner", 0x04},
    {{110, 110, 110, 110}, "low outside corner", 0x00},
    {{146, 146, 146, 146}, "low single low side rail", 0x04},
    {{144, 144, 144, 144}, "low single high side rail", 0x04},
    {{140, 140, 140, 140}, "low single low rail", 0x04},
    {{142, 142, 142, 142}, "low single high rail", 0x04},
    {{111, 111, 111, 111}, "low rollin wood", 0x04},
    {{105, 105, 105, 105}, "high quad", 0x04},
    {{102, 102, 102, 102}, "high single", 0x04},
    {{101, 101, 101, 101}, "high corner", 0x04},
    {{104, 104, 104, 104}, "high outside corner", 0x00},
    {{112, 112, 112, 112}, "low to high", 0x04},
    {{107, 107, 107, 107}, "high to low", 0x04},
    {{108, 108, 108, 108}, "low spine", 0x04},
    {{100, 100, 100, 100}, "low hump", 0x04},
    {{26, 26, 26, 26}, "low quad", 0x41},
    {{44, 44, 44, 44}, "low single", 0x41},
    {{41, 41, 41, 41}, "low angle", 0x41},
    {{28, 28, 28, 28}, "low corner", 0x41},
    {{49, 49, 49, 49}, "low junction", 0x41},
    {{126, 126, 126, 126}, "low double slope", 0x41},
    {{127, 127, 127, 127}, "high double slope", 0x41},
    {{128, 128, 128, 128}, "low single slope", 0x41},
    {{125, 125, 125, 125}, "high single slope", 0x41},
    {{61, 61, 61, 61}, "high quad", 0x41},
    {{64, 64, 64, 64}, "high single", 0x41},
    {{63, 63, 63, 63}, "high angle", 0x41},
    {{62, 62, 62, 62}, "high corner", 0x41},
    {{60, 60, 60, 60}, "high junction", 0x41},
    {{130, 130, 130, 130}, "low double slope", 0x41},
    {{131, 131, 131, 131}, "high double slope", 0x41},
    {{132, 132, 132, 132}, "low single slope", 0x41},
    {{129, 129, 129, 129}, "high single slope", 0x41},
    {{45, 45, 45, 45}, "low quad", 0x40},
    {{46, 46, 46, 46}, "low single", 0x40},
    {{79, 79, 79, 79}, "low angle", 0x40},
    {{81, 81, 81, 81}, "low corner", 0x40},
    {{65, 65, 65, 65}, "high quad", 0x40},
    {{66, 66, 66, 66}, "high single", 0x40},
    {{80, 80, 80, 80}, "high angle", 0x40},
    {{82, 82, 82, 82}, "high corner", 0x40},
    {{30, 30, 30, 30}, "low double", 0x40},
    {{29, 29, 29, 29}, "low single", 0x40},
    {{31, 31, 31, 31}, "medium double", 0x40},
    {{32, 32, 32, 32}, "medium single", 0x40},
    {{16, 16, 16, 16}, "low single", 0x04},
    {{56, 56, 56, 56}, "low single low rail", 0x04},
    {{67, 67, 67, 67}, "low single high rail", 0x04},
    {{12, 12, 12, 12}, "low single corner", 0x00},
    {{9, 9, 9, 9}, "low double", 0x04},
    {{58, 58, 58, 58}, "low double low rail", 0x04},
    {{69, 69, 69, 69}, "low double high rail", 0x04},
    {{14, 14, 14, 14}, "low double corner", 0x00},
    {{11, 11, 11, 11}, "high single", 0x04},
    {{57, 57, 57, 57}, "high single low rail", 0x04},
    {{68, 68, 68, 68}, "high single high rail", 0x04},
    {{13, 13, 13, 13}, "high single corner", 0x00},
    {{10, 10, 10, 10}, "high double", 0x04},
    {{59, 59, 59, 59}, "high double low rail", 0x04},
    {{70, 70, 70, 70}, "high double high rail", 0x04},
    {{15, 15, 15, 15}, "high double corner", 0x00},
    {{51, 51, 51, 51}, "Double set", 0x04},
    {{52, 52, 52, 52}, "double set low rail", 0x04},
    {{86, 86, 86, 86}, "double set high rail", 0x04},
    {{53, 53, 53, 53}, "double set corner", 0x00},
    {{55, 55, 55, 55}, "double set inside corner", 0x00},
    {{149, 149, 149, 149}, "double set high inside corner", 0x00},
    {{47, 47, 47, 47}, "quad set", 0x04},
    {{48, 48, 48, 48}, "quad set low rail", 0x04},
    {{85, 85, 85, 85}, "quad set high rail", 0x04},
    {{50, 50, 50, 50}, "quad set corner", 0x00},
    {{54, 54, 54, 54}, "quad set inside corner", 0x00},
    {{150, 150, 150, 150}, "quad set high inside corner", 0x00},
    {{83, 83, 83, 83}, "bowl", 0x0B},
    {{98, 98, 98, 98}, "pool", 0x8B},
    {{117, 117, 117, 117}, "clover pool", 0x8B},
    {{89, 89, 89, 89}, "side", 0x0A},
    {{91, 91, 91, 91}, "corner", 0x0A},
    {{92, 92, 92, 92}, "outside corner", 0x0A},
    {{90, 90, 90, 90}, "floor", 0x0A},
    {{84, 84, 84, 84}, "pungee pit", 0x0A},
    {{24, 24, 24, 24}, "small", 0x05},
    {{20, 20, 20, 20}, "large", 0x05},
    {{25, 25, 25, 25}, "octagonal", 0x01},
    {{113, 113, 113, 113}, "long oct", 0x01},
    {{27, 27, 27, 27}, "spine box", 0x05},
    {{134, 134, 134, 134}, "Wall box", 0x04},
    {{147, 147, 147, 147}, "Taxi", 0x01},
    {{33, 33, 33, 33}, "Pyramid hip", 0x05},
    {{22, 22, 22, 22}, "small kicker", 0x04},
    {{19, 19, 19, 19}, "large kicker", 0x04},
    {{87, 87, 87, 87}, "park bench", 0x40},
    {{88, 88, 88, 88}, "angle park bench", 0x41},
    {{94, 94, 94, 94}, "bench", 0x40},
    {{96, 96, 96, 96}, "angle bench", 0x41},
    {{93, 93, 93, 93}, "lunch table", 0x40},
    {{95, 95, 95, 95}, "angle lunch table", 0x41},
    {{97, 97, 97, 97}, "slope lunch table", 0x40},
    {{121, 121, 121, 121}, "med sign 1", 0x40},
    {{119, 119, 119, 119}, "med sign 2", 0x40},
    {{120, 120, 120, 120}, "med sign 3", 0x40},
    {{122, 122, 122, 122}, "large sign 1", 0x40},
    {{123, 123, 123, 123}, "large sign 2", 0x40},
    {{124, 124, 124, 124}, "large sign 3", 0x40},
    {{40, 40, 40, 40}, "Dortmell", 0x0B},
    {{37, 37, 37, 37}, "Alt Floor 1", 0x0B},
    {{39, 39, 39, 39}, "Alt Floor 2", 0x0B},
    {{38, 38, 38, 38}, "Alt Floor 3", 0x0B},
    {{135, 135, 135, 135}, "Planter", 0x01},
    {{136, 136, 136, 136}, "Small planter", 0x01},
    {{137, 137, 137, 137}, "Tree", 0x01},
    {{133, 133, 133, 133}, "Wall piece", 0x00},
    {{35, 35, 35, 35}, "Pillar", 0x01},
    {{255, 255, 255, 255}, "", 0},
};

// Not const, because EditorPieces_SetTheme writes mLastUsedId back to mFirstId. Each mFirstId is a
// base id from column 0 of the piece table, such as 72 for the row where the risers begin. The
// entry with 255 stops the loop over the categories.
ParkPieceCategory ParkPieceCategories[PARK_CATEGORIES + 1] = {
    {114, "Starts", 114},          {148, "Gap", 148},
    {72, "Risers", 72},            {5, "Quarter pipes", 5},
    {106, "Quarter pipes 2", 106}, {26, "Rails", 26},
    {45, "Offset Rails", 45},      {30, "Low Walls", 30},
    {16, "Slopes", 16},            {51, "Stairs", 51},
    {83, "Pools", 83},             {24, "Funboxes", 24},
    {22, "Kickers", 22},           {87, "Benches", 87},
    {121, "Signs", 121},           {40, "Floor", 40},
    {135, "Foliage", 135},         {133, "Misc", 133},
    {255, "", 255},
};

// Four links per pool piece, listed for the piece unturned; GetPoolLink shifts the index for a
// turned one. A 0x21 offers 2 and needs 1, so it fits a neighbour's 0x12, which offers 1 and needs
// 2.
const PoolLinkRow PoolLinkTable[6] = {
    {89, {0x21, 0x00, 0x12, 0x33}}, {91, {0x00, 0x00, 0x12, 0x21}}, {92, {0x33, 0x21, 0x12, 0x33}},
    {90, {0x33, 0x33, 0x33, 0x33}}, {84, {0x44, 0x44, 0x44, 0x44}}, {255, {0, 0, 0, 0}},
};

// The position of an entry is the byte kept in a save, so moving or removing an entry changes what
// existing bytes mean; a dropped piece has to become 255 in place. Base id 19 stands at position 4
// and once more further on: both bytes read back as 19, while writing picks position 4.
const uint8_t ParkSaveTranslation[PARK_TRANSLATION_ENTRIES + 1] = {
    255, 255, 0, 3, 19, 255, 20, 255, 22, 255, 255, 255, 24, 25, 26, 4, 5, 6, 7, 8, 255, 99, 9, 10, 11, 13, 15, 16, 27, 28, 29, 30, 31, 32, 133, 255, 33, 255, 147, 138, 255, 17, 18, 34, 41, 2, 1, 37, 40, 39, 255, 38, 103, 255, 106, 109, 110, 107, 102, 255, 105, 101, 104, 112, 108, 100, 255, 111, 255, 255, 44, 255, 46, 255, 45, 51, 255, 47, 52, 255, 48, 49, 53, 255, 50, 55, 255, 54, 83, 56, 58, 57, 59, 64, 255, 61, 62, 63, 60, 66, 255, 65, 67, 69, 68, 70, 255, 255, 79, 80, 81, 82, 84, 89, 91, 92, 90, 85, 255, 86, 93, 87, 94, 88, 96, 95, 97, 71, 72, 75, 74, 73, 78, 77, 76, 255, 98, 255, 255, 255, 255, 113, 255, 255, 114, 115, 116, 117, 255, 19, 255, 255, 255, 255, 255, 255, 121, 119, 120, 122, 123, 124, 126, 128, 125, 127, 130, 132, 129, 131, 35, 12, 14, 148, 134, 135, 255, 136, 255, 137, 139, 255, 255, 141, 255, 255, 143, 255, 255, 145, 255, 255, 255, 255, 140, 142, 255, 255, 144, 255, 255, 146, 255, 255, 149, 150,
    254};

const uint32_t GapPointValues[16] = {50, 100, 150, 200, 300, 400, 500, 750, 1000, 1250, 1500, 1750, 2000, 2500, 3000, 5000};
// Shares its index with ParkGridSizeNames, so the two must be changed together: entry 3 is 30 wide
// and 18 high in both.
const uint32_t ParkGridSizes[PARK_GRID_SIZES][2] = {{16, 16}, {24, 24}, {30, 30}, {30, 18}, {60, 6}};
const char* const ParkGridSizeNames[PARK_GRID_SIZES] = {"16 by 16", "24 by 24", "30 by 30", "30 by 18", "60 by 6"};
const char* const ParkThemeNames[PARK_THEMES] = {"Power Plant", "Industrial", "Outdoor", "School"};

// All zero until EditorPieces_SetTheme has run once; until then EditorPieces_IsFixedPiece would
// take id 0 for a fixed piece.
EditorThemeIds EditorIds{};

namespace {
// A theme number outside 0 to 3 falls back to column 0, the base ids, so the look-ups below can
// index a row without testing it again.
int32_t ThemeColumn() { return GenerateThemeNumber >= 0 && GenerateThemeNumber < PARK_THEMES ? GenerateThemeNumber : 0; }

// Row of id in the current theme's column, -1 when none.
int32_t RowOf(int32_t id) { return EditorPieces_FindModel(id, ThemeColumn()); }

// Base id of a current-theme id; an id without a row stands for itself.
int32_t BaseOf(int32_t id, const char* where) {
  const int32_t row = RowOf(id);
  if (row < 0) {
    ZV_ASSERT(0, "couldn't map piece %d in %s", id, where);
    return id;
  }
  return ParkPieceTable[row].mId[0];
}
}  // namespace

// Scans from the top, so the first row wins if an id occurs twice in a column. The end test reads
// column 0 whichever column is searched, which is why the last row needs 255 there. No match and a
// column outside 0 to 3 both give -1.
int32_t EditorPieces_FindModel(int32_t id, int32_t column) {
  if (column < 0 || column >= PARK_THEMES) return -1;
  for (int32_t r = 0; ParkPieceTable[r].mId[0] != 255; r++)
    if (ParkPieceTable[r].mId[column] == id) return r;
  return -1;
}

// The base id is looked up in column 0 and the answer read from the theme's column of the same
// row. An unknown base id or theme is reported and comes back unchanged, so the caller gets an id
// in either case.
int32_t MapBasePieceToTheme(int32_t baseId, int32_t theme) {
  const int32_t row = EditorPieces_FindModel(baseId, 0);
  if (row < 0 || theme < 0 || theme >= PARK_THEMES) {
    ZV_ASSERT(0, "couldn't map piece %d in MapBasePieceToTheme", baseId);
    return baseId;
  }
  return ParkPieceTable[row].mId[theme];
}

// The theme number is stored even if it is out of range. MapBasePieceToTheme then returns the base
// ids as they are, in line with the fallback to column 0 in ThemeColumn.
void EditorPieces_SetTheme(int32_t theme) {
  GenerateThemeNumber = theme;
  // The first id of a pair fills slot 0 of its group and the second fills slots 1 to 4, so group 0
  // becomes 21, 36, 36, 36, 36 when the theme keeps the base ids.
  const int32_t pairs[3][2] = {{21, 36}, {23, 43}, {118, 42}};
  for (int32_t g = 0; g < 3; g++) {
    EditorIds.mFixed[g][0] = MapBasePieceToTheme(pairs[g][0], theme);
    for (int32_t k = 1; k < 5; k++) EditorIds.mFixed[g][k] = MapBasePieceToTheme(pairs[g][1], theme);
  }
  EditorIds.mRiser = MapBasePieceToTheme(34, theme);
  EditorIds.mPlayer1Start = MapBasePieceToTheme(114, theme);
  EditorIds.mStart[0] = EditorIds.mPlayer1Start;
  // No piece row carries the player-2 start or the horse point: they map to
  // themselves (reported), so only a loaded image can place them.
  EditorIds.mStart[1] = MapBasePieceToTheme(115, theme);
  EditorIds.mGapPiece = MapBasePieceToTheme(148, theme);
  EditorIds.mHorsePoint = MapBasePieceToTheme(116, theme);
  EditorIds.mPit = MapBasePieceToTheme(84, theme);
  EditorIds.mWallPiece = MapBasePieceToTheme(133, theme);
  EditorIds.mPillar = MapBasePieceToTheme(35, theme);
  // Every category starts again at its first piece. The ids are copied as base ids, without a trip
  // through MapBasePieceToTheme.
  for (int32_t c = 0; ParkPieceCategories[c].mFirstId != 255; c++)
    ParkPieceCategories[c].mLastUsedId = ParkPieceCategories[c].mFirstId;
  // Counts the rows ahead of the terminator.
  int32_t n = 0;
  while (ParkPieceTable[n].mId[0] != 255) n++;
  EditorIds.mRowCount = n;
}

// Compares with the ids cached for the theme last set, so the id passed in has to belong to that
// theme. GenObjs_NewModel uses the answer to mark a model as filler.
int32_t EditorPieces_IsFixedPiece(int32_t id) {
  for (const auto& group : EditorIds.mFixed)
    for (int32_t v : group)
      if (v == id) return 1;
  return 0;
}

// Goes from the theme's id to the base id, then to the first position holding it: 20 gives byte 6.
// If no entry matches, the result is 0, and since position 0 holds 255, TranslatePieceIn reads
// that byte back as an empty slot.
int32_t TranslatePieceOut(int32_t id) {
  const int32_t base = BaseOf(id, "TranslatePieceOut");
  for (int32_t i = 0; i < PARK_TRANSLATION_ENTRIES; i++)
    if (ParkSaveTranslation[i] == base) return i;
  ZV_ASSERT(0, "could not translate piece");
  return 0;
}

// The way back from TranslatePieceOut: byte 6 holds 20, whose row then gives the id in the current
// theme's column. Negative bytes, bytes past the list and retired entries all give -1.
int32_t TranslatePieceIn(int32_t byte) {
  // A byte past the list (its terminator included) is an empty slot.
  if (byte < 0 || byte >= PARK_TRANSLATION_ENTRIES) return -1;
  const int32_t base = ParkSaveTranslation[byte];
  if (base == 255) return -1;
  const int32_t row = EditorPieces_FindModel(base, 0);
  // Base ids such as 115 and 116 are in the save list but have no piece row. They are reported and
  // passed through unmapped.
  if (row < 0) {
    ZV_ASSERT(0, "couldn't map piece %d in TranslatePieceIn", base);
    return base;
  }
  return ParkPieceTable[row].mId[ThemeColumn()];
}

// An unknown id gets 3, which is PIECE_FREE_STANDING with PIECE_FLOOR_LEVEL.
// GenObjs_BuildModelFaces gathers no walls for a free-standing piece, so such a model takes no
// part in wall removal.
uint8_t EditorPieces_Find(int32_t id) {
  const int32_t row = RowOf(id);
  if (row < 0) {
    Debug_Printf("couldn't find piece %d in EditorPieces.cpp\n", id);
    return 3;
  }
  return ParkPieceTable[row].mFlags;
}

// Taking the rotation from the side turns a park side into a side of the unturned piece, and the
// mask wraps negative values: side 0 at rotation 1 is -1 & 3 = 3, which for base id 89 reads 0x33.
// A piece outside the table gives 0, which EditorPieces_ConnectionsMatch accepts against anything.
uint8_t GetPoolLink(int32_t id, int32_t side, int32_t rotation) {
  const int32_t base = BaseOf(id, "GetPoolLink");
  for (int32_t r = 0; PoolLinkTable[r].mBaseId != 255; r++)
    if (PoolLinkTable[r].mBaseId == base) return PoolLinkTable[r].mLink[(side - rotation) & 3];
  return 0;
}

// Each link must offer what the other one needs. 0x33 fits 0x33, but 0x21 does not fit 0x21,
// because 2 is offered where 1 is needed.
int32_t EditorPieces_ConnectionsMatch(uint8_t a, uint8_t b) {
  if (a == 0 || b == 0) return 1;
  return (b & 0x0F) == (a >> 4) && (a & 0x0F) == (b >> 4) ? 1 : 0;
}
