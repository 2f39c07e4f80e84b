/*
 * Turns the trick data of the loaded image into a database of tricks and, from that and a player's
 * configuration, into the key table for that player. A key table is a run of entries, each holding
 * a button count, 1 to 4 buttons, a trick id and key flags as 16-bit words, and a zero word ends
 * it. Ids are byte offsets of trick scripts in the image, while configurations store database
 * indices, so much of the work is converting between the two. TrickDB_Build writes the player
 * tables back into the image. TrickDB_GiveDefaultTricks and TrickDB_BuildSkaterTricks go the other
 * way, from a skater's key table to career data.
 */
#include "game/skater/trickdb.h"

#include <cctype>
#include <cstring>

#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/skater/tricktable.h"
#include "game/skater/trickscript.h"
#include "game/world/main.h"
#include "pc/debug.h"

// A row's position is the slot number used in TrickConfig::mSlots, so moving or inserting rows
// changes the meaning of existing configurations. After the buttons come the category mask and the
// group, which fix when TrickDB_BuildTrickTable emits the row. The row with count 0 ends the
// table.
const KeyCombo ButtonSlotTable[] = {
    {2, {B_UP, B_GRIND, 0}, 0x4000, 0},
    {2, {B_RIGHT, B_GRIND, 0}, 0x4000, 0},
    {2, {B_DOWN, B_GRIND, 0}, 0x4000, 0},
    {2, {B_LEFT, B_GRIND, 0}, 0x4000, 0},
    {3, {B_UP, B_UP, B_GRIND}, 0x800, 0},
    {3, {B_DOWN, B_DOWN, B_GRIND}, 0x800, 0},
    {2, {B_UP, B_FLIP, 0}, 0x300, 3},
    {2, {B_UPRIGHT, B_FLIP, 0}, 0x300, 2},
    {2, {B_RIGHT, B_FLIP, 0}, 0x300, 3},
    {2, {B_DOWNRIGHT, B_FLIP, 0}, 0x300, 2},
    {2, {B_DOWN, B_FLIP, 0}, 0x300, 3},
    {2, {B_DOWNLEFT, B_FLIP, 0}, 0x300, 2},
    {2, {B_LEFT, B_FLIP, 0}, 0x300, 3},
    {2, {B_UPLEFT, B_FLIP, 0}, 0x300, 2},
    {2, {B_UP, B_GRAB, 0}, 0x300, 3},
    {2, {B_UPRIGHT, B_GRAB, 0}, 0x300, 2},
    {2, {B_RIGHT, B_GRAB, 0}, 0x300, 3},
    {2, {B_DOWNRIGHT, B_GRAB, 0}, 0x300, 2},
    {2, {B_DOWN, B_GRAB, 0}, 0x300, 3},
    {2, {B_DOWNLEFT, B_GRAB, 0}, 0x300, 2},
    {2, {B_LEFT, B_GRAB, 0}, 0x300, 3},
    {2, {B_UPLEFT, B_GRAB, 0}, 0x300, 2},
    {3, {B_UP, B_UP, B_FLIP}, 0x300, 1},
    {3, {B_RIGHT, B_RIGHT, B_FLIP}, 0x300, 1},
    {3, {B_DOWN, B_DOWN, B_FLIP}, 0x300, 1},
    {3, {B_LEFT, B_LEFT, B_FLIP}, 0x300, 1},
    {3, {B_UP, B_UP, B_GRAB}, 0x300, 1},
    {3, {B_RIGHT, B_RIGHT, B_GRAB}, 0x300, 1},
    {3, {B_DOWN, B_DOWN, B_GRAB}, 0x300, 1},
    {3, {B_LEFT, B_LEFT, B_GRAB}, 0x300, 1},
    {0, {0, 0, 0}, 0, 0},
};

// Row 12 b + 3 f + s: direction f, the s-th other direction, trick button b.
const KeyCombo SpecialComboTable[] = {
    {3, {B_UP, B_RIGHT, B_GRIND}, 0x800, 0},
    {3, {B_UP, B_DOWN, B_GRIND}, 0x800, 0},
    {3, {B_UP, B_LEFT, B_GRIND}, 0x800, 0},
    {3, {B_RIGHT, B_UP, B_GRIND}, 0x800, 0},
    {3, {B_RIGHT, B_DOWN, B_GRIND}, 0x800, 0},
    {3, {B_RIGHT, B_LEFT, B_GRIND}, 0x800, 0},
    {3, {B_DOWN, B_UP, B_GRIND}, 0x800, 0},
    {3, {B_DOWN, B_RIGHT, B_GRIND}, 0x800, 0},
    {3, {B_DOWN, B_LEFT, B_GRIND}, 0x800, 0},
    {3, {B_LEFT, B_UP, B_GRIND}, 0x800, 0},
    {3, {B_LEFT, B_RIGHT, B_GRIND}, 0x800, 0},
    {3, {B_LEFT, B_DOWN, B_GRIND}, 0x800, 0},
    {3, {B_UP, B_RIGHT, B_FLIP}, 0x200, 0},
    {3, {B_UP, B_DOWN, B_FLIP}, 0x200, 0},
    {3, {B_UP, B_LEFT, B_FLIP}, 0x200, 0},
    {3, {B_RIGHT, B_UP, B_FLIP}, 0x200, 0},
    {3, {B_RIGHT, B_DOWN, B_FLIP}, 0x200, 0},
    {3, {B_RIGHT, B_LEFT, B_FLIP}, 0x200, 0},
    {3, {B_DOWN, B_UP, B_FLIP}, 0x200, 0},
    {3, {B_DOWN, B_RIGHT, B_FLIP}, 0x200, 0},
    {3, {B_DOWN, B_LEFT, B_FLIP}, 0x200, 0},
    {3, {B_LEFT, B_UP, B_FLIP}, 0x200, 0},
    {3, {B_LEFT, B_RIGHT, B_FLIP}, 0x200, 0},
    {3, {B_LEFT, B_DOWN, B_FLIP}, 0x200, 0},
    {3, {B_UP, B_RIGHT, B_GRAB}, 0x100, 0},
    {3, {B_UP, B_DOWN, B_GRAB}, 0x100, 0},
    {3, {B_UP, B_LEFT, B_GRAB}, 0x100, 0},
    {3, {B_RIGHT, B_UP, B_GRAB}, 0x100, 0},
    {3, {B_RIGHT, B_DOWN, B_GRAB}, 0x100, 0},
    {3, {B_RIGHT, B_LEFT, B_GRAB}, 0x100, 0},
    {3, {B_DOWN, B_UP, B_GRAB}, 0x100, 0},
    {3, {B_DOWN, B_RIGHT, B_GRAB}, 0x100, 0},
    {3, {B_DOWN, B_LEFT, B_GRAB}, 0x100, 0},
    {3, {B_LEFT, B_UP, B_GRAB}, 0x100, 0},
    {3, {B_LEFT, B_RIGHT, B_GRAB}, 0x100, 0},
    {3, {B_LEFT, B_DOWN, B_GRAB}, 0x100, 0},
    {0, {0, 0, 0}, 0, 0},
};

namespace {

// An upper bound only: the loops over the slot table stop earlier, at its zero-count row.
constexpr int32_t SLOT_TABLE_LIMIT = 43;
constexpr int32_t SPECIAL_COMBO_LIMIT = 50;

// Joining bytes reads a little-endian word at odd addresses too, which script operands can have.
// The cast gives the sign, so FF FF reads as -1.
int16_t Word(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

// The key table at image offset off; entries were checked at load.
const uint8_t* Table(int32_t off) { return off < 0 ? nullptr : GTricks_At(off, 2); }

// Order matters: Up, Right, Grind is a different row from Right, Up, Grind. Comparing the counts
// first also keeps a four-button input from reading past a row's three buttons.
bool SameButtons(const KeyCombo& row, int32_t n, const int16_t* b) {
  if (row.mCount != n) return false;
  for (int32_t k = 0; k < n; k++) {
    if (row.mButtons[k] != b[k]) return false;
  }
  return true;
}

int32_t MatchIn(const KeyCombo* table, int32_t limit, int32_t n, const int16_t* buttons) {
  for (int32_t i = 0; i < limit && table[i].mCount != 0; i++) {
    if (SameButtons(table[i], n, buttons)) return i;
  }
  return -1;
}

bool CheckMatchArgs(int32_t n, const int16_t* buttons) {
  const bool ok = n >= 1 && n <= 4;
  ZV_ASSERT(ok, "Unlikely NumButtons (%d) in trick table for skater %d\n", int(n), int(Get_Selected_Skater(0)));
  ZV_ASSERT(buttons != nullptr, "No pointer to buttons list");
  return ok && buttons != nullptr;
}

// Writes a whole entry or nothing. An entry takes n + 3 words and one more stays reserved for the
// end word, so in a 512-word table a two-button entry fits after 506 used words but not after 507.
// A dropped entry leaves mWords alone, so a shorter one may still fit later; mFull only keeps the
// assertion from repeating.
void Emit(TrickTableWriter* out, int32_t n, const int16_t* buttons, int16_t id, uint16_t keyFlags) {
  // Room for the entry and the end word.
  if (out->mWords + n + 3 + 1 > GTRICKS_TABLE_WORDS) {
    if (!out->mFull) ZV_ASSERT(false, "Trick table is too big (must be 512 shorts or less)");
    out->mFull = 1;
    return;
  }
  // Low byte first, the same order in which the image's words are read.
  auto put = [&](int32_t v) {
    out->mBuffer[2 * out->mWords] = uint8_t(v & 0xFF);
    out->mBuffer[2 * out->mWords + 1] = uint8_t((v >> 8) & 0xFF);
    out->mWords++;
  };
  put(n);
  for (int32_t k = 0; k < n; k++) put(buttons[k]);
  put(id);
  put(keyFlags);
}

// The player sections are overwritten by TrickDB_BuildTrickTable, so no roster entry may begin
// where one of them does.
void CheckRosterKeys() {
  for (int32_t i = 0; i < GTRICKS_ROSTER_TABLES; i++) {
    const uint8_t* entry = GTricks.mSections[GTRICKS_KEYS] + 2 * i;
    ZV_ASSERT(entry != GTricks.mSections[GTRICKS_PLAYER1] && entry != GTricks.mSections[GTRICKS_PLAYER2],
              "GTricksKeys no longer points to original trick data");
  }
}

}  // namespace

TrickDatabase::TrickDatabase() {
  mCount = 0;
  // The result is kept because the destructor unloads the image only when it is nonzero.
  mLoadedIt = Physics_LoadGTricks();
  if (GTricks.mImage == nullptr) {
    ZV_ASSERT(false, "GAllTricks doesn't exist");
    return;
  }
  CheckRosterKeys();
  int32_t off = GTricks_SectionOffset(GTRICKS_ALL);
  for (;;) {
    const int32_t n = GTricks_Word(off);
    if (n == 0) break;
    // The whole entry has to lie inside the image before its fields are read. A bad count ends the
    // walk, since the position of the next entry depends on it.
    const bool ok = n >= 1 && n <= 4 && GTricks_At(off, 2 * (n + 3)) != nullptr;
    ZV_ASSERT(ok, "Unlikely NumButtons (%d) in All Tricks\n", int(n));
    if (!ok) break;
    // The count is word 0, so the last button is word n. With two buttons the buttons are at bytes
    // 2 and 4, the id at 6, the key flags at 8 and the next entry at 10. This final button alone
    // decides the category.
    const int32_t last = GTricks_Word(off + 2 * n);
    uint16_t category = 0;
    if (last == B_FLIP) {
      category = TRICKF_FLIP;
    } else if (last == B_GRAB) {
      category = TRICKF_GRAB;
    } else if (last == B_GRIND) {
      category = TRICKF_GRIND;
    } else if (last == B_UP || last == B_DOWN) {
      category = TRICKF_GROUND;
    } else {
      // The trick is still added, with no category bit from its buttons.
      ZV_ASSERT(false, "Unrecognized trick type");
    }
    const int16_t id = GTricks_Word(off + 2 + 2 * n);
    const uint16_t keyFlags = uint16_t(GTricks_Word(off + 4 + 2 * n));
    // The id doubles as the script's offset. The const is cast away because AddFromScript
    // lower-cases the names inside the image.
    AddFromScript(const_cast<uint8_t*>(GTricks_At(id)), id, category, keyFlags);
    off += 2 * (n + 3);
  }
}

TrickDatabase::~TrickDatabase() {
  if (mLoadedIt) Physics_UnloadGTricks();
}

int32_t TrickDatabase::GetCount() { return mCount; }

TrickRecord* TrickDatabase::GetTrick(int32_t i) {
  const bool ok = i >= 0 && i < mCount;
  ZV_ASSERT(ok, "Out of range index %d", int(i));
  return ok ? &mRecords[i] : nullptr;
}

TrickRecord* TrickDatabase::Find(int32_t id) {
  for (int32_t i = 0; i < mCount; i++) {
    if (mRecords[i].mId == id) return &mRecords[i];
  }
  return nullptr;
}

// Gives the index that configurations store for an id. Unlike Find, it treats a missing trick as
// an error, so callers here look it up with Find first.
int32_t TrickDatabase::FindIndex(int32_t id) {
  for (int32_t i = 0; i < mCount; i++) {
    if (mRecords[i].mId == id) return i;
  }
  ZV_ASSERT(false, "Trick not found\n");
  return -1;
}

// Keeps one record per id. A repeated id leaves the first name, cost and flags in place and can
// only add the special marking. Returns null when the database is full.
TrickRecord* TrickDatabase::Add(const char* name, uint16_t flags, uint16_t cost, int16_t id, uint16_t keyFlags) {
  TrickRecord* r = Find(id);
  if (r != nullptr) {
    if ((keyFlags & KEY_SPECIAL) && !(r->mFlags & TRICKF_SPECIAL)) {
      ZV_ASSERT(false, "Trick has been listed twice as both normal AND special");
      r->mFlags |= TRICKF_SPECIAL;
      r->mKeyFlags |= KEY_SPECIAL;
    }
  } else {
    ZV_ASSERT(mCount < TRICKDB_MAX_RECORDS, "Too many tricks in database");
    if (mCount >= TRICKDB_MAX_RECORDS) return nullptr;
    ZV_ASSERT(std::strlen(name) < size_t(TRICKDB_NAME_SIZE), "Name too long");
    r = &mRecords[mCount++];
    std::strncpy(r->mName, name, TRICKDB_NAME_SIZE - 1);
    r->mName[TRICKDB_NAME_SIZE - 1] = '\0';
    r->mId = id;
    r->mCost = cost;
    r->mFlags = flags;
    r->mKeyFlags = keyFlags;
  }
  if (r->mKeyFlags & KEY_GRIND) r->mFlags |= TRICKF_GRIND;
  // Lip wins over grind, so this has to follow the line that sets the grind flag.
  if (r->mKeyFlags & KEY_LIP) r->mFlags = uint16_t((r->mFlags | TRICKF_LIP) & ~TRICKF_GRIND);
  // These bits are copied unchanged, which requires them to sit at the same positions in the key
  // flags and the trick flags.
  r->mFlags |= r->mKeyFlags & (KEY_SPECIAL | KEY_GROUND | KEY_FIRST);
  // Compares only as many characters as a record can hold, because a longer name was cut when
  // stored.
  ZV_ASSERT(std::strncmp(r->mName, name, TRICKDB_NAME_SIZE - 1) == 0, "Bad name %s %s in duplicate trick", r->mName,
            name);
  return r;
}

// Walks the script's commands and gathers name, cost and flags for one record. A database name
// beats an ordinary name in either order, the first of each kind counts, the last cost holds and
// flags accumulate. A null script still yields a record, named "Unknown trick" at the default
// cost.
TrickRecord* TrickDatabase::AddFromScript(uint8_t* script, int16_t id, uint16_t flags, uint16_t keyFlags) {
  ZV_ASSERT(script != nullptr, "No trick data");
  char name[256] = "Unknown trick";
  uint16_t cost = TRICKDB_DEFAULT_COST;
  int32_t costCount = 0;
  bool named = false;
  bool dbNamed = false;
  const uint8_t* end = GTricks.mImage + GTricks.mSize;
  auto take = [&](uint8_t* text) {
    // The loaded image keeps the lower-cased name: the panel shows it so.
    for (uint8_t* c = text; *c; c++) *c = uint8_t(std::tolower(*c));
    std::strncpy(name, reinterpret_cast<const char*>(text), sizeof name - 1);
    name[sizeof name - 1] = '\0';
    // The flags are read as they stand at this command, so a grind flag set later in the script
    // does not strip the prefix.
    TrickDB_CleanName(name, flags & TRICKF_GRIND);
  };
  for (uint8_t* p = script; p != nullptr && *p != TRICK_END;) {
    const int32_t len = TrickScript_CommandLength(p, end);
    // A zero length would leave p where it is and loop forever.
    if (len == 0) break;
    switch (*p) {
      case TRICK_NAME:
        if (!named) take(p + 1);
        named = true;
        break;
      case TRICK_DBNAME:
        if (!dbNamed) take(p + 1);
        // Marking the trick as named as well keeps a later ordinary name from replacing this one.
        named = dbNamed = true;
        break;
      case TRICK_COST:
        cost = uint16_t(Word(p + 1));
        costCount++;
        break;
      case TRICK_FLAGS:
        flags = uint16_t(flags | uint16_t(Word(p + 1)));
        break;
      default:
        break;
    }
    p += len;
  }
  if (costCount > 1) Debug_Printf("Warning:  Cost listed %d times for %s", int(costCount), name);
  return Add(name, flags, cost, id, keyFlags);
}

// Works in place and expects lower-case text, since the prefixes are compared exactly. With
// dropPrefix set, "{bs 50-50}" first loses its braces and then its prefix, leaving "50-50".
void TrickDB_CleanName(char* text, int32_t dropPrefix) {
  if (text == nullptr) return;
  char* w = text;
  for (const char* r = text; *r; r++) {
    if (*r != '{' && *r != '}') *w++ = *r;
  }
  *w = '\0';
  if (!dropPrefix) return;
  // The prefix may start at the first or second character; a character in front of it is kept. At
  // most one prefix is removed.
  for (int32_t at = 0; at <= 1 && text[at] != '\0'; at++) {
    if (std::strncmp(text + at, "fs ", 3) == 0 || std::strncmp(text + at, "bs ", 3) == 0) {
      // Source and destination overlap, which memmove allows, and the extra byte carries the
      // terminator along.
      std::memmove(text + at, text + at + 3, std::strlen(text + at + 3) + 1);
      return;
    }
  }
}

// ---- the player tables ----

int32_t TrickDB_ParseKeyTable(TrickDatabase* db, const uint8_t* table, TrickCombo* list, int32_t limit) {
  int32_t count = 0;
  if (table == nullptr || GTricks.mImage == nullptr) return 0;
  // Entries are read by offset, so the table has to lie within the loaded image.
  int32_t off = int32_t(table - GTricks.mImage);
  for (int32_t entry = 0;; entry++) {
    const int32_t n = GTricks_Word(off);
    if (n == 0) break;
    const bool ok = n >= 1 && n <= 4 && GTricks_At(off, 2 * (n + 3)) != nullptr;
    ZV_ASSERT(ok, "Unlikely NumButtons (%d) in trick table @ %d\n", int(n), int(entry));
    if (!ok) break;
    const bool room = count < limit;
    ZV_ASSERT(room, "Too many player tricks");
    // A combo holds three buttons: a four-button entry is left out.
    for (int32_t k = 3; k < n; k++) ZV_ASSERT(false, "Too many buttons");
    if (room && n <= 3) {
      TrickCombo& c = list[count++];
      c = TrickCombo{};
      c.mCount = int16_t(n);
      for (int32_t k = 0; k < n; k++) c.mButtons[k] = GTricks_Word(off + 2 + 2 * k);
      c.mId = GTricks_Word(off + 2 + 2 * n);
      const TrickRecord* r = db ? db->Find(c.mId) : nullptr;
      // A trick missing from the database gets flags 0, which makes TrickDB_EmitCategory pass over
      // it for every category.
      c.mFlags = r ? int16_t(r->mFlags) : 0;
    }
    off += 2 * (n + 3);
  }
  return count;
}

void TrickDB_EmitCategory(TrickDatabase* db, const TrickCombo* list, int32_t count, int32_t category,
                          TrickTableWriter* out) {
  for (int32_t i = 0; i < count; i++) {
    const TrickCombo& c = list[i];
    // Specials come from the configuration through TrickDB_EmitSpecials. The unsigned cast makes a
    // flag in the top bit compare as large instead of negative.
    if (uint16_t(c.mFlags) >= TRICKF_SPECIAL) continue;
    // Combinations in the slot table belong to the player's own choices and are written by
    // TrickDB_EmitAssigned. Without this test the skater's default would be written as well.
    if (TrickDB_MatchSlot(c.mCount, c.mButtons) != -1) continue;
    if ((uint16_t(c.mFlags) & category) == 0) continue;
    const TrickRecord* r = db->Find(c.mId);
    ZV_ASSERT(r != nullptr, "Generic trick not found");
    if (r == nullptr) continue;
    Emit(out, c.mCount, c.mButtons, c.mId, r->mKeyFlags);
  }
}

// Writes the tricks the player has put on slots whose row shares a bit with the category and
// belongs to the group. The row's mask decides, not the flags of the trick placed there.
void TrickDB_EmitAssigned(TrickDatabase* db, const TrickConfig* config, int32_t category, int32_t group,
                          TrickTableWriter* out) {
  for (int32_t i = 0; i < SLOT_TABLE_LIMIT && ButtonSlotTable[i].mCount != 0; i++) {
    const KeyCombo& row = ButtonSlotTable[i];
    if ((row.mCategory & category) == 0 || row.mGroup != group) continue;
    const uint8_t t = config->mSlots[i];
    if (t == TRICK_NONE) continue;
    const bool ok = t < db->GetCount();
    ZV_ASSERT(ok, "Trick not found\n");
    if (!ok) continue;
    // The slot holds a database index, while the table needs the record's id and key flags.
    const TrickRecord& r = db->mRecords[t];
    Emit(out, row.mCount, row.mButtons, r.mId, r.mKeyFlags);
  }
}

void TrickDB_EmitSpecials(TrickDatabase* db, const TrickConfig* config, TrickTableWriter* out) {
  ZV_ASSERT(out != nullptr && out->mBuffer != nullptr, "No trick buffer specified");
  if (out == nullptr || out->mBuffer == nullptr) return;
  for (int32_t i = 0; i < SPECIAL_TRICKS; i++) {
    const uint8_t t = config->mSpecialTricks[i];
    if (t == TRICK_NONE) continue;
    // The two special arrays run in parallel: entry i pairs a trick with its row in
    // SpecialComboTable.
    const uint8_t row = config->mSpecialSlots[i];
    ZV_ASSERT(row < SPECIAL_COMBO_LIMIT, "Unlikely key combo index");
    // The table has 36 rows: a higher index has no combination.
    if (row >= TRICKDB_SPECIAL_ROWS) continue;
    const bool ok = t < db->GetCount();
    ZV_ASSERT(ok, "Trick not found\n");
    if (!ok) continue;
    // Row 16, for example, is 12 * 1 + 3 * 1 + 1: Right, Down, Flip.
    const KeyCombo& k = SpecialComboTable[row];
    Emit(out, k.mCount, k.mButtons, db->mRecords[t].mId, db->mRecords[t].mKeyFlags);
  }
}

// Builds one player's key table in two steps: it picks a roster table and a configuration, then
// merges the table's fixed entries with the configured tricks, category by category. Returning
// early leaves the buffer as it was.
void TrickDB_BuildTrickTable(TrickDatabase* db, int32_t slot, uint8_t* buffer) {
  ZV_ASSERT(buffer != nullptr, "No tricks table buffer");
  if (buffer == nullptr || db == nullptr || GTricks.mImage == nullptr) return;
  const uint8_t* table = nullptr;
  const TrickConfig* config = nullptr;
  if (TheSkaterManager.IsLoadedCustom(slot)) {
    int32_t row = SkaterManager_FindCustomSkater(0);
    // The custom skater supplies only the configuration, so some roster table must provide the
    // fixed entries; row 0 serves when none is found.
    if (row < 0 || row >= GTRICKS_ROSTER_TABLES) row = 0;
    table = Table(GTricks_RosterTable(row));
    config = TheSkaterManager.GetTrickConfig(slot);
  } else {
    int32_t s = TheSkaterManager.GetSkaterId(slot);
    const bool ok = s >= 0 && s < GTRICKS_ROSTER_TABLES;
    ZV_ASSERT(ok, "Bad skater %d for a trick table", int(s));
    if (!ok) s = 0;
    // Skater 0 in costume 2 has a key table and a configuration of its own.
    if (s == 0 && TheSkaterManager.GetCostume(slot) == 2) {
      table = GTricks.mSections[GTRICKS_ALTERNATE];
      config = &Career.mCostume2Tricks;
    } else {
      table = Table(GTricks_RosterTable(s));
      config = &Career_GetSkaterProgress(s)->mTricks;
    }
  }
  if (config == nullptr) return;
  TrickCombo list[TRICKDB_MAX_COMBOS];
  // A null table gives a count of 0, so only the configured tricks are written.
  const int32_t count = TrickDB_ParseKeyTable(db, table, list, TRICKDB_MAX_COMBOS);
  TrickTableWriter out{buffer, 0, 0};
  // The order in which entries reach the table; -1 marks the place of the specials.
  const int32_t order[] = {TRICKF_FIRST, TRICKF_GRIND, -1, TRICKF_GROUND, TRICKF_LIP, TRICKF_GRAB | TRICKF_FLIP};
  for (int32_t c : order) {
    if (c < 0) {
      TrickDB_EmitSpecials(db, config, &out);
      continue;
    }
    TrickDB_EmitCategory(db, list, count, c, &out);
    // For grabs and flips this puts double taps (group 1) before diagonals (2) and single
    // directions (3).
    for (int32_t g = 0; g <= 3; g++) TrickDB_EmitAssigned(db, config, c, g, &out);
  }
  // Emit always left room for this end word, even in a full table.
  buffer[2 * out.mWords] = 0;
  buffer[2 * out.mWords + 1] = 0;
}

void TrickDB_Build() {
  // The finished tables live in the image and last only as long as it does. If this object's load
  // is the one its destructor undoes, they go when the function returns.
  TrickDatabase db;
  if (GTricks.mImage == nullptr) return;
  TrickDB_BuildTrickTable(&db, 0, GTricks.mSections[GTRICKS_PLAYER1]);
  if (PlayerCount == 2) TrickDB_BuildTrickTable(&db, 1, GTricks.mSections[GTRICKS_PLAYER2]);
}

// ---- skaters' default tricks ----

namespace {

const uint8_t* SkaterTable(int32_t skater, int32_t alternate) {
  if (GTricks.mImage == nullptr) return nullptr;
  // The alternate table takes precedence, and the skater number is then not looked at.
  if (alternate) return GTricks.mSections[GTRICKS_ALTERNATE];
  if (skater < 0 || skater >= GTRICKS_ROSTER_TABLES) return nullptr;
  const uint8_t* entry = GTricks.mSections[GTRICKS_KEYS] + 2 * skater;
  ZV_ASSERT(entry != GTricks.mSections[GTRICKS_PLAYER1] && entry != GTricks.mSections[GTRICKS_PLAYER2],
            "GTricksKeys no longer points to original trick data");
  return Table(GTricks_RosterTable(skater));
}

// Calls f(n, buttons, id, keyFlags) for every entry of a key table.
template <class F>
void ForEachEntry(const uint8_t* table, F f) {
  if (table == nullptr) return;
  int32_t off = int32_t(table - GTricks.mImage);
  for (;;) {
    const int32_t n = GTricks_Word(off);
    if (n == 0) return;
    const bool ok = n >= 1 && n <= 4 && GTricks_At(off, 2 * (n + 3)) != nullptr;
    ZV_ASSERT(ok, "Unlikely NumButtons (%d) in trick table\n", int(n));
    if (!ok) return;
    int16_t b[4] = {};
    for (int32_t k = 0; k < n; k++) b[k] = GTricks_Word(off + 2 + 2 * k);
    // Id and key flags arrive as signed words, so a set top bit makes the flags negative;
    // TrickDB_BuildSkaterTricks relies on that sign.
    f(n, b, GTricks_Word(off + 2 + 2 * n), GTricks_Word(off + 4 + 2 * n));
    off += 2 * (n + 3);
  }
}

}  // namespace

SkaterProgress* TrickDB_GiveDefaultTricks(TrickDatabase* db, int32_t skater, int32_t alternate) {
  SkaterProgress* progress = Career_GetSkaterProgress(skater);
  if (db == nullptr || progress == nullptr) return progress;
  ForEachEntry(SkaterTable(skater, alternate), [&](int32_t, const int16_t*, int16_t id, int16_t) {
    // Career_GiveTrick takes the database index, so the search runs by index. An id that is not in
    // the database is passed over.
    for (int32_t i = 0; i < db->GetCount(); i++) {
      if (db->mRecords[i].mId == id) {
        Career_GiveTrick(progress, i, 0);
        break;
      }
    }
  });
  return progress;
}

// Rebuilds a configuration from the skater's key table in two passes: entries with non-negative
// key flags fill the button slots, those with negative flags the specials.
void TrickDB_BuildSkaterTricks(TrickDatabase* db, int32_t skater, int32_t alternate) {
  TrickConfig* config = alternate ? &Career.mCostume2Tricks : &Career_GetSkaterProgress(skater)->mTricks;
  const uint8_t* table = SkaterTable(skater, alternate);
  ZV_ASSERT(table != nullptr || GTricks.mImage == nullptr, "%s", "");
  // Slots that the key table does not mention have to end up empty instead of keeping an earlier
  // trick.
  std::memset(config->mSlots, TRICK_NONE, sizeof config->mSlots);
  if (db == nullptr) {
    // Without a database no index can be looked up, so every byte of the configuration is set to
    // the empty mark.
    std::memset(config, TRICK_NONE, sizeof *config);
    return;
  }
  ForEachEntry(table, [&](int32_t n, const int16_t* b, int16_t id, int16_t keyFlags) {
    const TrickRecord* r = db->Find(id);
    ZV_ASSERT(r != nullptr, "Trick exists in skater %d's tricks, but not in alltricks", int(skater));
    if (r == nullptr || keyFlags < 0) return;
    const int32_t row = TrickDB_MatchSlot(n, b);
    // An entry that matches no slot is left out here; TrickDB_EmitCategory takes such entries
    // straight from the key table.
    if (row >= 0) Career_SetAssignedTrick(config, row, db->FindIndex(id));
  });
  // The second pass starts from empty arrays, so specials of an earlier configuration do not
  // linger.
  std::memset(config->mSpecialTricks, TRICK_NONE, sizeof config->mSpecialTricks);
  std::memset(config->mSpecialSlots, TRICK_NONE, sizeof config->mSpecialSlots);
  ForEachEntry(table, [&](int32_t n, const int16_t* b, int16_t id, int16_t keyFlags) {
    const TrickRecord* r = db->Find(id);
    ZV_ASSERT(r != nullptr, "Trick exists in skater %d's tricks, but not in alltricks", int(skater));
    if (r == nullptr || keyFlags >= 0) return;
    const int32_t row = TrickDB_MatchSpecial(n, b);
    if (row < 0) {
      ZV_ASSERT(false, "Unrecognized special key combo for skater %d %s", int(skater), r->mName);
      return;
    }
    // A false result is taken to mean that the special places are used up; the walk still goes on
    // to the next entry.
    if (!Career_FindTrickSlot(config, row, db->FindIndex(id))) {
      ZV_ASSERT(false, "%s has too many special tricks (limit of %d)", SkaterManager_GetName(skater),
                int(SPECIAL_TRICKS));
    }
  });
}

// ---- the slot tables ----

int32_t TrickDB_GetSlotCount() {
  // Counts up to the zero row, 30 with the present table, so added rows are picked up without a
  // separate constant.
  int32_t n = 0;
  while (n < SLOT_TABLE_LIMIT && ButtonSlotTable[n].mCount != 0) n++;
  return n;
}

int32_t TrickDB_GetSlotButtonCount(int32_t slot) {
  const bool ok = slot >= 0 && slot < TrickDB_GetSlotCount();
  ZV_ASSERT(ok, "Out of range button index");
  return ok ? ButtonSlotTable[slot].mCount : 0;
}

// Presses count from 0: slot 4 is Up, Up, Grind, so k = 2 gives B_GRIND. A bad slot or press gives
// 0.
int32_t TrickDB_GetSlotButton(int32_t slot, int32_t k) {
  const bool ok = slot >= 0 && slot < TrickDB_GetSlotCount();
  ZV_ASSERT(ok, "Out of range button index");
  if (!ok) return 0;
  const bool kOk = k >= 0 && k < ButtonSlotTable[slot].mCount;
  ZV_ASSERT(kOk, "Out of range press index");
  return kOk ? ButtonSlotTable[slot].mButtons[k] : 0;
}

// Returns the row, for instance 6 for Up, Flip, or -1. Four buttons pass the argument check but
// match nothing, as no row has more than three.
int32_t TrickDB_MatchSlot(int32_t n, const int16_t* buttons) {
  if (!CheckMatchArgs(n, buttons)) return -1;
  return MatchIn(ButtonSlotTable, SLOT_TABLE_LIMIT, n, buttons);
}

// Right, Left, Grind gives row 5; an unlisted combination gives -1.
int32_t TrickDB_MatchSpecial(int32_t n, const int16_t* buttons) {
  if (!CheckMatchArgs(n, buttons)) return -1;
  return MatchIn(SpecialComboTable, TRICKDB_SPECIAL_ROWS, n, buttons);
}

// ---- listings ----

void TrickDB_DumpPlayerTricks(TrickDatabase* db, const uint8_t* table) {
  // Listed in the order of the pad codes, which start at 1, hence the subtraction when indexing.
  static const char* const kNames[] = {"U", "D", "L", "R", "UL", "UR", "DL", "DR", "G", "K", "J", "Gr"};
  int32_t i = 0;
  ForEachEntry(table, [&](int32_t n, const int16_t* b, int16_t id, int16_t keyFlags) {
    const TrickRecord* r = db ? db->Find(id) : nullptr;
    Debug_Printf("PLAYER TRICK #%3d: %s %04x {", int(i++), r ? r->mName : "????", unsigned(uint16_t(id)));
    for (int32_t k = 0; k < n; k++) {
      if (b[k] >= 1 && b[k] <= 12) {
        Debug_Printf(" %s", kNames[b[k] - 1]);
      } else {
        Debug_Printf("Unrecognized pad %d", int(b[k]));
      }
    }
    Debug_Printf(" } %04x\n", unsigned(uint16_t(keyFlags)));
  });
}

void TrickDB_DumpTricks(TrickDatabase* db) {
  if (db == nullptr) return;
  for (int32_t i = 0; i < db->GetCount(); i++) {
    const TrickRecord& r = db->mRecords[i];
    Debug_Printf("%sTRICK #%3d: %s %04x %04x %04x $%d\n", r.mFlags >= TRICKF_SPECIAL ? "SPECIAL " : "", int(i),
                 r.mName, unsigned(uint16_t(r.mId)), unsigned(r.mFlags), unsigned(r.mKeyFlags), int(r.mCost));
    // Names taken from scripts are lower-cased, so the capital U singles out the default that
    // AddFromScript starts with.
    if (std::strcmp(r.mName, "Unknown trick") == 0)
      Debug_Printf("WARNING:  Unspecified name for trick %s\n", r.mName);
  }
}
