// The trick database: one record per trick of the trick table's all-tricks
// list (name, cost, category, key flags), the two built-in tables of
// assignable key combinations, the roster skaters' default trick
// configurations, and the rebuild of the players' key tables for a level.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

struct SkaterProgress;
struct TrickConfig;

constexpr int32_t TRICKDB_MAX_RECORDS = 128;
constexpr int32_t TRICKDB_NAME_SIZE = 32;
constexpr int32_t TRICKDB_DEFAULT_COST = 123;
constexpr int32_t TRICKDB_MAX_COMBOS = 256;
constexpr int32_t TRICKDB_SPECIAL_ROWS = 36;

// Record flags.
enum : uint16_t {
  TRICKF_GRAB = 0x100,
  TRICKF_FLIP = 0x200,
  TRICKF_GRIND = 0x800,
  TRICKF_FIRST = 0x1000,
  TRICKF_GROUND = 0x2000,
  TRICKF_LIP = 0x4000,
  TRICKF_SPECIAL = 0x8000,
};

struct TrickRecord {
  char mName[TRICKDB_NAME_SIZE];  // lower case, at most 31 characters
  int16_t mId;                    // offset of the trick's script in the table
  uint16_t mCost;
  uint16_t mFlags;
  uint16_t mKeyFlags;
};
static_assert(sizeof(TrickRecord) == 40);

// A row of the built-in key-combination tables.
struct KeyCombo {
  int16_t mCount;  // buttons; 0 ends the table
  int16_t mButtons[3];
  int16_t mCategory;
  int16_t mGroup;
};
extern const KeyCombo ButtonSlotTable[];
extern const KeyCombo SpecialComboTable[];

// A key-table entry gathered while rebuilding a player table.
struct TrickCombo {
  int16_t mCount;
  int16_t mButtons[3];
  int16_t mFlags;  // the record's flags
  int16_t mId;
};

class TrickDatabase : public CClass {
 public:
  TrickDatabase();
  ~TrickDatabase() override;
  int32_t GetCount();
  // Record i (reported and null out of range).
  TrickRecord* GetTrick(int32_t i);
  TrickRecord* Find(int32_t id);
  int32_t FindIndex(int32_t id);
  TrickRecord* Add(const char* name, uint16_t flags, uint16_t cost, int16_t id, uint16_t keyFlags);
  TrickRecord* AddFromScript(uint8_t* script, int16_t id, uint16_t flags, uint16_t keyFlags);

  TrickRecord mRecords[TRICKDB_MAX_RECORDS] = {};
  int32_t mCount = 0;
  int32_t mLoadedIt = 0;
};

// Removes every brace; with dropPrefix also a "fs " or "bs " at position 0 or 1.
void TrickDB_CleanName(char* text, int32_t dropPrefix);

// Rebuilds the player key tables (section 3; section 4 with two players).
void TrickDB_Build();
// Rebuilds one player's table into its 1024-byte buffer inside the image.
void TrickDB_BuildTrickTable(TrickDatabase* db, int32_t slot, uint8_t* buffer);
int32_t TrickDB_ParseKeyTable(TrickDatabase* db, const uint8_t* table, TrickCombo* list, int32_t limit);

// Writes key-table entries into a player buffer, never past its 512 words.
struct TrickTableWriter {
  uint8_t* mBuffer;
  int32_t mWords;  // words written
  int32_t mFull;   // the report was given
};
void TrickDB_EmitCategory(TrickDatabase* db, const TrickCombo* list, int32_t count, int32_t category,
                          TrickTableWriter* out);
void TrickDB_EmitAssigned(TrickDatabase* db, const TrickConfig* config, int32_t category, int32_t group,
                          TrickTableWriter* out);
void TrickDB_EmitSpecials(TrickDatabase* db, const TrickConfig* config, TrickTableWriter* out);

// Gives roster skater `skater` every trick of its default key table (the
// alternate one when set) and returns its progress record.
SkaterProgress* TrickDB_GiveDefaultTricks(TrickDatabase* db, int32_t skater, int32_t alternate);
// Builds the skater's trick configuration (the costume-2 one when alternate)
// from its key table.
void TrickDB_BuildSkaterTricks(TrickDatabase* db, int32_t skater, int32_t alternate);

int32_t TrickDB_GetSlotCount();
int32_t TrickDB_GetSlotButtonCount(int32_t slot);
int32_t TrickDB_GetSlotButton(int32_t slot, int32_t k);
int32_t TrickDB_MatchSlot(int32_t n, const int16_t* buttons);
int32_t TrickDB_MatchSpecial(int32_t n, const int16_t* buttons);

// Development listings through Debug_Printf.
void TrickDB_DumpPlayerTricks(TrickDatabase* db, const uint8_t* table);
void TrickDB_DumpTricks(TrickDatabase* db);
