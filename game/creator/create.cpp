/*
 * Builds the game's created skaters: it fills their saved records, then turns one record into a
 * textured body that a game object can wear. Records live in Career.mCustom, and style, team look
 * and random choices are written there first. Create_NewWorkingSkater reads a record, borrows a
 * default body through CustomSkaterPartDatabase, loads a bitmap over each texture slot, then drops
 * that source. Create_BuildSkater puts the result on an object. WorkingTextureSetDatabase is
 * shared state: it must be null on entry to the record and build calls, and they clear it before
 * returning.
 */
#include "game/creator/create.h"

#include <cstdio>
#include <cstring>

#include "game/creator/cre_texset.h"
#include "game/creator/create_spool.h"
#include "game/engine/Spooler.h"
#include "game/engine/anim.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/mech.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/trickdb.h"
#include "pc/debug.h"
#include "pc/platform/gamemem.h"

CustomSkater* PlayerCustomSkaters[2] = {nullptr, nullptr};

// One row per style, one column per stat. The rows are offsets and not totals, so a change of
// style can be undone by subtracting the old row and adding the new one. The last row is all zero,
// which makes it the harmless fallback for a style out of range.
const int8_t StylePresets[3][CUSTOM_STATS] = {
    {2, 1, -1, 2, 1, -1, 0, -2, 0, -2},
    {-1, -2, 1, 1, -1, 1, 1, 1, -2, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

int32_t Create_PresetStyle(int32_t style) {
  // A saved career may hold any byte; outside 0..2 no preset applies.
  return (style >= STYLE_VERT && style <= STYLE_ALLAROUND) ? style : STYLE_ALLAROUND;
}

namespace {

// Set ids of the demo "cretex.bin": heads 0..8 (skin tones 1, 2, 3 from 0,
// 3, 6), torsos 9..14 (roots 9, 12, 14), trousers 15..18, lower legs
// 19..21, shoes 22..23, the hidden heads 24..26.
constexpr CustomSkaterRecord Member(const char* name, const char* town, uint8_t age, uint8_t weight, int8_t style,
                                    int8_t stance, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, int32_t kid,
                                    int32_t team, int32_t head, int32_t root, int32_t torso, int32_t trousers,
                                    int32_t legs, int32_t shoes) {
  // The record starts zeroed and the copies stop one short of the field, so both names end in a
  // terminator even when the text is cut.
  CustomSkaterRecord r{};
  for (int32_t i = 0; i < CUSTOM_NAME_SIZE - 1 && name[i]; i++) r.mName[i] = name[i];
  for (int32_t i = 0; i < CUSTOM_NAME_SIZE - 1 && town[i]; i++) r.mHomeTown[i] = town[i];
  r.mAge = age;
  r.mWeight = weight;
  r.mStyle = style;
  r.mStance = stance;
  r.mColours[0] = c0;
  r.mColours[1] = c1;
  r.mColours[2] = c2;
  r.mColours[3] = c3;
  r.mKid = kid;
  r.mTeam = team;
  r.mTextureSets[0] = head;
  // The torso is stored twice: the root of its group at index 1 and the torso chosen from that
  // group at index 2. A pair such as 9 and 10 means the second torso of the group that starts at
  // 9.
  r.mTextureSets[1] = root;
  r.mTextureSets[2] = torso;
  // No argument feeds index 3, and -1 marks it as holding no set.
  r.mTextureSets[3] = -1;
  r.mTextureSets[4] = trousers;
  r.mTextureSets[5] = legs;
  r.mTextureSets[6] = shoes;
  return r;
}

}  // namespace

// The blank last row ends the search in Create_FindTeamMember, so it must stay last, and a new row
// needs SKATE_TEAM_ROWS raised with it. The team number is no key: 20 and 21 each appear on more
// than one row.
const CustomSkaterRecord SkateTeamTable[SKATE_TEAM_ROWS + 1] = {
    Member("Arlo Vance", "Port Cray", 24, 150, 1, 0, 0, 7, 7, 15, 0, 1, 0, 9, 9, 17, 19, 22),
    Member("Benna Kroll", "Ashby", 21, 120, 0, 1, 11, 18, 18, 3, 0, 2, 1, 9, 10, 15, 20, 23),
    Member("Cass Delorme", "Wick Hollow", 27, 160, 2, 0, 0, 21, 2, 4, 0, 3, 2, 12, 12, 18, 19, 22),
    Member("Dario Fenn", "Saltmarsh", 19, 140, 1, 1, 5, 27, 27, 22, 0, 4, 3, 9, 11, 16, 21, 22),
    Member("Esme Quill", "Northgate", 23, 115, 0, 0, 8, 8, 9, 14, 0, 5, 4, 12, 13, 18, 19, 23),
    Member("Fitz Harrow", "Lowmoor", 30, 170, 2, 1, 0, 0, 0, 25, 0, 6, 5, 14, 14, 15, 19, 22),
    Member("Gwen Tallis", "Brightwater", 22, 118, 1, 0, 1, 30, 30, 13, 0, 7, 6, 9, 10, 17, 20, 22),
    Member("Hugo Pell", "Cinder Bay", 26, 155, 0, 0, 0, 34, 34, 3, 0, 8, 7, 12, 12, 18, 19, 23),
    Member("Ines Marrow", "Kestrel", 20, 112, 2, 1, 12, 12, 11, 19, 0, 9, 8, 9, 9, 16, 21, 22),
    Member("Jory Blake", "Fenwick", 25, 165, 1, 1, 0, 5, 5, 21, 0, 10, 0, 14, 14, 17, 19, 23),
    Member("Kit Sorrel", "Ambercombe", 18, 130, 0, 0, 27, 23, 23, 18, 0, 11, 1, 12, 13, 15, 20, 22),
    Member("Lenny Okafor", "Harrowgate", 28, 175, 2, 0, 0, 16, 16, 4, 0, 12, 2, 9, 11, 18, 19, 22),
    Member("Mina Corvo", "Eastreach", 24, 110, 1, 1, 9, 9, 9, 26, 0, 13, 3, 12, 12, 16, 21, 23),
    Member("Nils Arden", "Tollbridge", 29, 160, 0, 1, 0, 33, 33, 15, 0, 14, 5, 9, 10, 17, 19, 22),
    Member("Orla Wynn", "Greyfield", 21, 116, 2, 0, 14, 14, 15, 3, 0, 15, 4, 9, 9, 15, 20, 23),
    Member("Pavel Strand", "Marrick", 31, 180, 1, 0, 0, 19, 19, 22, 0, 16, 8, 14, 14, 18, 19, 22),
    Member("Quinn Ashe", "Dunmore", 19, 125, 0, 1, 29, 29, 29, 25, 0, 17, 6, 12, 13, 16, 21, 22),
    Member("Rhea Talbot", "Copperhill", 23, 114, 2, 1, 0, 10, 10, 13, 0, 18, 7, 9, 11, 17, 19, 23),
    Member("Soren Vale", "Westmere", 26, 158, 1, 0, 6, 6, 6, 14, 0, 19, 8, 12, 12, 18, 20, 22),
    // Stored scrambled (each letter moved 13 places); matched as stored.
    Member("Fxngr Tubfg", "Abjurer", 33, 150, 0, 0, 0, 4, 4, 4, 0, 20, 5, 14, 14, 17, 19, 23),
    Member("Tess Larkin", "Roughtor", 22, 119, 1, 1, 3, 3, 3, 3, 0, 20, 2, 12, 13, 15, 21, 22),
    Member("Rook Bellamy", "Pinecrest", 12, 90, 1, 0, 0, 7, 7, 18, 1, 21, 24, 9, 10, 15, 19, 22),
    Member("Tilly Marsh", "Pinecrest", 11, 90, 2, 1, 1, 27, 27, 21, 1, 21, 25, 9, 9, 16, 20, 23),
    Member("Pip Ostrow", "Saltmarsh", 35, 140, 0, 0, 0, 12, 12, 25, 0, 21, 26, 12, 12, 17, 19, 22),
    CustomSkaterRecord{},
};

namespace {

// Reads a record's name up to its field's end: names from saved careers
// may lack a terminator.
void CutName(char* out, const char* field) {
  // The whole field is copied whatever it holds, so the caller must pass a pointer to at least
  // CUSTOM_NAME_SIZE readable bytes, not just a short string. The extra byte in the output is what
  // guarantees the terminator.
  std::memcpy(out, field, CUSTOM_NAME_SIZE);
  out[CUSTOM_NAME_SIZE] = 0;
}

}  // namespace

// Looks a name up in the team table, first match first. With the cheat off it finds nobody, which
// also turns off the two calls below that depend on it. The pointer returned is into the constant
// table and needs no freeing.
const CustomSkaterRecord* Create_FindTeamMember(const char* name) {
  if (!CheatSkateTeamNames || name == nullptr) return nullptr;
  char cut[CUSTOM_NAME_SIZE + 1];
  CutName(cut, name);
  for (const CustomSkaterRecord* row = SkateTeamTable; row->mName[0] != 0; row++) {
    if (Str_EqualNoCase(row->mName, cut, 0)) return row;
  }
  return nullptr;
}

// Returns 1 for a team member's name and 0 otherwise. The age is written only on a match, so a
// caller must set its own default first; a null age pointer asks for the yes or no alone.
int32_t Create_CheckTeamMember(const CustomSkaterRecord* record, int32_t* age) {
  if (record == nullptr) return 0;
  const CustomSkaterRecord* row = Create_FindTeamMember(record->mName);
  if (row == nullptr) return 0;
  ZV_ASSERT(std::strlen(row->mName) < 16, "Name too long %s", row->mName);
  ZV_ASSERT(std::strlen(row->mHomeTown) < 16, "Hometown too long %s", row->mHomeTown);
  if (age) *age = row->mAge;
  return 1;
}

// Copies everything but the name from the matching row, so the player's own spelling of it stays.
// Points, stat bonuses and the new-skater flag are left alone too. A record that matches no row is
// not changed.
int32_t Create_ApplyTeamMemberLook(CustomSkaterRecord* record, CreateTextureSetDatabase* db) {
  if (record == nullptr) return 0;
  const CustomSkaterRecord* row = Create_FindTeamMember(record->mName);
  if (row == nullptr) return 0;
  ZV_ASSERT(std::strlen(row->mHomeTown) < 16, "Hometown too long %s", row->mHomeTown);
  std::memcpy(record->mHomeTown, row->mHomeTown, CUSTOM_NAME_SIZE);
  record->mAge = row->mAge;
  record->mStance = row->mStance;
  record->mStyle = row->mStyle;
  record->mWeight = row->mWeight;
  record->mKid = row->mKid;
  record->mTeam = row->mTeam;
  std::memcpy(record->mColours, row->mColours, sizeof record->mColours);
  std::memcpy(record->mTextureSets, row->mTextureSets, sizeof record->mTextureSets);
  (void)db;
  return 1;
}

// Moves the stats from the preset in *applied to the one the record now names, and then remembers
// the new style. The caller keeps *applied between calls; a second call with the same style does
// nothing, so a preset is never added twice.
void Create_ApplyStylePresets(CustomSkaterRecord* record, int8_t* stats, int32_t* applied) {
  if (record == nullptr || stats == nullptr || applied == nullptr) return;
  if (record->mStyle == *applied) return;
  // A skater who is no longer new keeps his stats, yet the style is still noted as applied below.
  if (record->mNewSkater) {
    const int32_t from = Create_PresetStyle(*applied), to = Create_PresetStyle(record->mStyle);
    for (int32_t k = 0; k < CUSTOM_STATS; k++) {
      // The bonus comes off and goes back on, so the net change is just the difference of the two
      // rows. Going from style 1 to style 0, the first stat moves by 2 - (-1) = 3.
      int32_t v = stats[k] - record->mStatBonus[k];
      v += StylePresets[to][k] - StylePresets[from][k];
      v += record->mStatBonus[k];
      // Points that no longer fit are handed back instead of being lost. A stat that lands 2 above
      // the maximum is lowered by 2, its bonus drops by 2 and mPoints rises by 2.
      while (v > CUSTOM_STAT_MAX) {
        v--;
        record->mStatBonus[k]--;
        record->mPoints++;
      }
      stats[k] = int8_t(v);
    }
  }
  *applied = record->mStyle;
}

namespace {

// Shared entry check for the record calls. It sets WorkingTextureSetDatabase even when it returns
// false, so the caller has to clear the pointer on its failure path as well as at its normal end.
bool CheckCall(int32_t index, CreateTextureSetDatabase* db, TrickDatabase* tricks) {
  ZV_ASSERT(db != nullptr, "No texture database");
  ZV_ASSERT(tricks != nullptr, "No trick database");
  ZV_ASSERT(WorkingTextureSetDatabase == nullptr, "Possible mem leak");
  WorkingTextureSetDatabase = db;
  const bool inRange = index >= 0 && index < CUSTOM_RECORDS;
  ZV_ASSERT(inRange, "Out of range custom skater");
  return inRange;
}

// Walks forward from the current id a number of times, within the group given by root; callers
// pass -1 to step between group roots. Zero steps leave the id as it was.
void StepTimes(CreateTextureSetDatabase* db, int32_t root, int32_t* id, int32_t times) {
  for (int32_t i = 0; i < times; i++) *id = db->StepSet(root, *id, 1);
}

}  // namespace

// Resets one record to a fresh new skater, together with his progress, his board choices and his
// stats, and then hands over to Create_RandomiseRecord for the look. Names, age, weight and points
// set here survive that second call, while style, stance and stats are chosen again.
void Create_InitRecord(int32_t index, CreateTextureSetDatabase* db, TrickDatabase* tricks) {
  const bool ok = CheckCall(index, db, tricks);
  ZV_ASSERT(ok, "Too many custom skaters");
  if (!ok) {
    WorkingTextureSetDatabase = nullptr;
    return;
  }
  CustomSkaterRecord& r = Career.mCustom[index];
  r = CustomSkaterRecord{};
  // The letter follows the index: record 0 becomes "Skater A" and record 1 "Skater B".
  std::snprintf(r.mName, sizeof r.mName, "Skater %c", 'A' + index);
  std::strcpy(r.mHomeTown, "Hometown");
  r.mAge = 18;
  r.mPoints = 5;
  r.mNewSkater = 1;
  r.mWeight = 100;
  r.mStyle = STYLE_STREET;
  r.mStance = STANCE_REGULAR;
  r.mInUse = 0;
  const int32_t roster = SkaterManager_FindCustomSkater(index);
  if (tricks) Career_ResetSkaterProgress(roster, tricks);
  if (roster >= 0 && roster < SETTINGS_SKATERS) {
    // A player who has this skater selected holds his own copy of the board choice, so it is reset
    // along with the skater's entry below. Players on other skaters keep theirs.
    for (SkaterChoice& p : Settings.mPlayerChoice) {
      if (p.mSkater != roster) continue;
      p.mDeck = 0;
      p.mDeckOwner = roster;
      p.mTruck = 1;
    }
    SkaterChoice& own = Settings.mSkaterChoice[roster];
    own.mDeck = 0;
    own.mDeckOwner = roster;
    own.mTruck = 1;
  }
  int8_t* stats = Career_GetSkaterProgress(roster)->mStats;
  for (int32_t k = 0; k < CUSTOM_STATS; k++) {
    int32_t v = stats[k] + StylePresets[r.mStyle][k];
    while (v > CUSTOM_STAT_MAX) {
      ZV_ASSERT(0, "There should be no overflow %d %d", k, v);
      v--;
      r.mStatBonus[k]--;
      r.mPoints++;
    }
    stats[k] = int8_t(v);
  }
  // Cleared before the next call because CheckCall there expects the pointer to be null and sets
  // it again.
  WorkingTextureSetDatabase = nullptr;
  Create_RandomiseRecord(index, db, tricks);
}

// Picks a new style, stance and look for an existing record. Name, home town, age, weight and
// points are not touched. Without a texture database the style, stance and stats still change, and
// the look stays as it was.
void Create_RandomiseRecord(int32_t index, CreateTextureSetDatabase* db, TrickDatabase* tricks) {
  if (!CheckCall(index, db, tricks)) {
    WorkingTextureSetDatabase = nullptr;
    return;
  }
  CustomSkaterRecord& r = Career.mCustom[index];
  // The first record does not draw a stance; it gets 0 each time.
  r.mStance = int8_t(index == 0 ? 0 : Utils_Rand(2));
  r.mStyle = int8_t(Utils_Rand(3));
  const int32_t roster = SkaterManager_FindCustomSkater(index);
  int8_t* stats = Career_GetSkaterProgress(roster)->mStats;
  // A skater missing from the roster borrows the stats of row 0, which keeps the table index in
  // range.
  const int32_t row = (roster >= 0 && roster < NUM_ROSTER_ROWS) ? roster : 0;
  // The stats are computed afresh from the roster row and not from their present values, so
  // repeated calls cannot pile one preset on another, and the preset added by Create_InitRecord is
  // not counted twice.
  for (int32_t k = 0; k < CUSTOM_STATS; k++)
    stats[k] = int8_t(SkaterRoster[row].mStats[k] + StylePresets[r.mStyle][k]);
  if (db != nullptr) {
    // Every walk below needs a valid starting id, so each kind begins at the set FindByKind gives.
    // Index 2 starts from kind 1, as the chosen torso belongs to a torso root.
    for (int32_t k = 0; k < CUSTOM_SET_KINDS; k++) r.mTextureSets[k] = db->FindByKind(k == 2 ? 1 : k);
    // Head: a skin tone (group root), then a head of that tone.
    StepTimes(db, -1, &r.mTextureSets[0], Utils_Rand(3));
    const int32_t headRoot = r.mTextureSets[0];
    StepTimes(db, headRoot, &r.mTextureSets[0], Utils_Rand(10));
    for (int32_t k = 0; k < CUSTOM_SET_KINDS; k++) {
      // The number is drawn for the skipped kinds too: the head was chosen above, and index 3
      // keeps its starting set.
      const int32_t n = Utils_Rand(10);
      if (k != 0 && k != 3) StepTimes(db, -1, &r.mTextureSets[k], n);
    }
    // The loop above may have moved both torso entries, each on its own. The choice is put back on
    // the root just picked, then stepped inside that group, so the two always belong together.
    r.mTextureSets[2] = r.mTextureSets[1];
    StepTimes(db, r.mTextureSets[1], &r.mTextureSets[2], Utils_Rand(20));
    r.mColours[0] = uint8_t(Utils_Rand(36));
    // Both entries share one draw and so always match after a random pick; the other two are drawn
    // separately.
    r.mColours[1] = r.mColours[2] = uint8_t(Utils_Rand(36));
    r.mColours[3] = uint8_t(Utils_Rand(36));
  }
  WorkingTextureSetDatabase = nullptr;
}

// Starts every created skater over. Custom roster rows are met in table order, and the running
// count is the record number for each. CachedTextureSetDatabase has to exist before the call. One
// trick database serves the whole loop and is deleted at the end.
void Create_ResetAllRecords() {
  PlayerCustomSkaters[0] = PlayerCustomSkaters[1] = nullptr;
  ZV_ASSERT(CachedTextureSetDatabase != nullptr, "%s", "");
  TrickDatabase* tricks = new TrickDatabase();
  int32_t count = 0;
  for (int32_t id = 0; id < NUM_ROSTER_ROWS; id++) {
    if ((SkaterRoster[id].mFlags & ROSTER_CUSTOM) == 0) continue;
    ZV_ASSERT(count < CUSTOM_RECORDS, "Too many custom skaters");
    if (count < CUSTOM_RECORDS) Create_InitRecord(count, CachedTextureSetDatabase, tricks);
    count++;
  }
  delete tricks;
}

// ---- the part database ----

const char* const PartGroupLists[] = {
    "head", nullptr,
    "stomach", "chest", "right_bicep", "right_forearm", "right_hand", "left_bicep", "left_forearm", "left_hand",
    nullptr,
    "pelvis", "left_thigh", "left_shin", "left_shoe", "right_thigh", "right_shin", "right_shoe", nullptr,
    "board", "front_wheel", "back_wheel", nullptr,
};

// Describes the parts of one already loaded default body. The digit picks the region, for example
// "qz7def1" for 1, while the part names come from the shared "qz7def" list. The order of the last
// three calls matters: the animation lookup needs the part names, and the checksum pass needs the
// part count.
CustomSkaterPartDatabase::CustomSkaterPartDatabase(int32_t digit, int32_t)
    : mParts{}, mPartCount(0), mVariantNames{}, mVariantCounts{}, mSourceRegion(-1) {
  ZV_ASSERT(digit >= 0 && digit <= 9, "%s", "");
  char name[16];
  std::snprintf(name, sizeof name, "qz7def%d", digit >= 0 && digit <= 9 ? digit : 0);
  mSourceRegion = Spool_FindRegion(name);
  ZV_ASSERT(mSourceRegion >= 0, "Could not find region %s", name);
  LoadPartNames("qz7def");
  LoadAnimIndices("anims_fe");
  CollectChecksums(SourceRegion());
}

// Deleting the database also clears the source region. Whoever still wants its textures must take
// a usage on them first, as LockBoardTextures does.
CustomSkaterPartDatabase::~CustomSkaterPartDatabase() {
  if (mSourceRegion >= 0) ClearRegion(mSourceRegion, 1, 0);
  Vram_EmptyHook();
}

// Null when no region was found, so callers test this pointer and not the number.
SpoolRegion* CustomSkaterPartDatabase::SourceRegion() {
  return (mSourceRegion >= 0 && mSourceRegion < MAXPSXS) ? &SpoolRegions[mSourceRegion] : nullptr;
}

// Copies two parallel lists, part names and variant names, into the part records. Variants are
// numbered inside each body group in order of first appearance: upper parts with variants x, y, x
// get 0, 1, 0. A part in an unknown group, or one that finds the variant table full, keeps -1.
void CustomSkaterPartDatabase::SetPartNames(char** names, char** variants, int32_t count) {
  mPartCount = 0;
  for (int32_t& c : mVariantCounts) c = 0;
  if (names == nullptr || variants == nullptr) return;
  for (int32_t i = 0; i < count && i < PART_MAX; i++) {
    CustomPartRecord& p = mParts[i];
    // Zeroing first and copying one byte less than the field leaves a terminator after a long
    // name, and FindBodyGroup and later comparisons rely on it.
    std::memset(p.mName, 0, sizeof p.mName);
    std::strncpy(p.mName, names[i], PART_NAME_SIZE - 1);
    p.mGroup = FindBodyGroup(p.mName);
    char variant[PART_NAME_SIZE] = {};
    std::strncpy(variant, variants[i], PART_NAME_SIZE - 1);
    p.mVariant = FindVariant(variant, p.mGroup);
    // A part in no group has no variant table to join.
    if (p.mVariant == -1 && p.mGroup >= 0 && p.mGroup < PART_GROUPS) {
      int32_t& n = mVariantCounts[p.mGroup];
      ZV_ASSERT(n < PART_VARIANTS, "Too many groups");
      if (n < PART_VARIANTS) {
        // The table is indexed by variant first and group second, the reverse of what the counts
        // suggest.
        std::memcpy(mVariantNames[n][p.mGroup], variant, PART_NAME_SIZE);
        p.mVariant = n++;
      }
    }
    mPartCount++;
  }
}

void CustomSkaterPartDatabase::LoadPartNames(const char* model) {
  mPartCount = 0;
  for (int32_t& c : mVariantCounts) c = 0;
  char* names[PART_MAX] = {};
  char* variants[PART_MAX] = {};
  int32_t count = 0;
  char* text = Spool_LoadPartList(model, names, variants, &count, PART_MAX);
  // SetPartNames copies the names into the records, so the list text can be freed right after it.
  if (text != nullptr) SetPartNames(names, variants, count);
  Mem_Free(text);
}

// Links each part to its place in the animation's part list by searching for the part's name
// inside the longer names there. A part with no match keeps -1, which ApplyRenderOrder later
// skips.
void CustomSkaterPartDatabase::SetAnimNames(char** names, int32_t count) {
  ZV_ASSERT(count == ANIM_FE_PARTS, "Wrong number of parts");
  for (int32_t i = 0; i < mPartCount; i++) {
    CustomPartRecord& p = mParts[i];
    p.mAnimPart = -1;
    // The last name holding the part's name is the one taken.
    for (int32_t j = count - 1; names && j >= 0 && p.mAnimPart < 0; j--) {
      if (names[j] && Str_FindNoCase(names[j], p.mName)) p.mAnimPart = j;
    }
    ZV_ASSERT(p.mAnimPart >= 0, "Invalid anim index for %s %s", p.mName, "anims_fe");
  }
}

void CustomSkaterPartDatabase::LoadAnimIndices(const char* anim) {
  char* names[PART_MAX] = {};
  int32_t count = 0;
  char* text = Spool_LoadPartList(anim, names, nullptr, &count, PART_MAX);
  SetAnimNames(names, text ? count : 0);
  Mem_Free(text);
}

// Stores the textures used by each model, taking model i to be part i of the name list. If the two
// counts differ, only the shared front of both lists is read.
void CustomSkaterPartDatabase::CollectChecksums(const SpoolRegion* region) {
  ZV_ASSERT(region != nullptr, "No region");
  if (region == nullptr) return;
  // The word just before the model table holds the number of models.
  const int32_t models = region->modelTable ? int32_t(region->modelTable[-1]) : 0;
  ZV_ASSERT(mPartCount == models, "Has the part name table been built yet?");
  int32_t total = 0;
  const int32_t n = mPartCount < models ? mPartCount : models;
  // The number comes from pointer arithmetic, so the region must be an element of SpoolRegions and
  // not a copy of one.
  const int32_t index = int32_t(region - SpoolRegions);
  for (int32_t i = 0; i < n; i++) {
    uint32_t list[BOARD_MAX_CHECKSUMS];
    int32_t count = 0;
    GetModelChecksums(region, Spool_ModelAt(index, uint32_t(i)), list, &count);
    ZV_ASSERT(count < 6, "Too many unique checksums in part");
    CustomPartRecord& p = mParts[i];
    // Only the first PART_CHECKSUMS entries are kept for a part, while the total below counts all
    // that were found.
    p.mChecksumCount = count < PART_CHECKSUMS ? count : PART_CHECKSUMS;
    std::memcpy(p.mChecksums, list, sizeof(uint32_t) * size_t(p.mChecksumCount));
    total += count;
  }
  ZV_ASSERT(total != 0, "No checksums?");
}

// Adds to the list from *count onward, so a caller can gather several models into one list; the
// count must be set, usually to 0, before the first call.
void CustomSkaterPartDatabase::GetModelChecksums(const SpoolRegion* region, const uint8_t* model, uint32_t* list,
                                                 int32_t* count) {
  ZV_ASSERT(region == SourceRegion(), "Can't use non-source region");
  if (region != SourceRegion()) return;
  Spool_FindBoardTextures(region, model, list, count);
}

// Returns the number SetPartNames gave this variant in this group, or -1 for an unknown name or a
// bad group. The comparison is case sensitive.
int32_t CustomSkaterPartDatabase::FindVariant(const char* name, int32_t group) {
  ZV_ASSERT(group >= 0 && group < PART_GROUPS, "invalid body group");
  ZV_ASSERT(name != nullptr, "No group name");
  if (group < 0 || group >= PART_GROUPS || name == nullptr) return -1;
  for (int32_t v = 0; v < mVariantCounts[group]; v++) {
    if (std::strcmp(mVariantNames[v][group], name) == 0) return v;
  }
  return -1;
}

int32_t CustomSkaterPartDatabase::FindBodyGroup(const char* name) {
  ZV_ASSERT(name != nullptr, "No part name");
  if (name == nullptr) return -1;
  int32_t group = 0;
  // A null entry closes the current group. "pelvis" comes after two of them and so gives 2.
  for (const char* const* p = PartGroupLists; group < PART_GROUPS; p++) {
    if (*p == nullptr) {
      group++;
      continue;
    }
    if (std::strcmp(*p, name) == 0) return group;
  }
  ZV_ASSERT(0, "Part not found");
  return -1;
}

// ---- the custom skater ----

CustomSkater::CustomSkater(int32_t number, int32_t, uint8_t* buffer)
    : mAsync(0),
      mBodySizePending(0),
      mKid(0),
      mSkaterNumber(number),
      mAnimParts{},
      mSkinTone(0),
      mBoardChecksum(0xFFFFFFFFu),
      mVariants{},
      mLongTrousers(0),
      mBuildRegion(-1),
      mBuildBuffer(nullptr),
      mSlotBuffers{},
      mSlotPalettes{},
      mSlotColours{},
      mPelvisPalette(nullptr),
      mPelvisChecksum(0),
      mKept{},
      mKeptCount(0),
      mPartDatabase(nullptr),
      mRecordIndex(0),
      mSlotNames{},
      mColours{},
      mOwnsBuffer(0) {
  // The body database is opened first, as CreateBuildRegion and each slot lookup read from it. It
  // lives only until LockBoardTextures.
  mPartDatabase = new CustomSkaterPartDatabase(number, 0);
  mBuildBuffer = buffer;
  if (mBuildBuffer == nullptr) {
    mBuildBuffer = static_cast<uint8_t*>(Mem_Alloc(SKATER_SLOTS * SLOT_BUFFER_BYTES, 1, 1));
    mOwnsBuffer = 1;
  }
  // One block is cut into equal pieces, with slot k starting k * SLOT_BUFFER_BYTES in. The name
  // "NONE" stands for an empty slot and makes the first real file name differ, so that file gets
  // loaded.
  for (int32_t k = 0; k < SKATER_SLOTS; k++) {
    mSlotColours[k] = SlotColour{0, 128, 128};
    mSlotBuffers[k] = reinterpret_cast<HSVEntry*>(mBuildBuffer + k * SLOT_BUFFER_BYTES);
    std::strcpy(mSlotNames[k], "NONE");
  }
}

CustomSkater::~CustomSkater() {
  // Files still queued for this skater must not be handed to it later.
  CustomTextureSpooler.Forget(this);
  if (mBuildRegion >= 0 && mBuildRegion < MAXPSXS) {
    SpoolRegion& r = SpoolRegions[mBuildRegion];
    ZV_ASSERT(r.modelTable != nullptr, "No models");
    // The build's models are separate blocks owned by this skater. The table was allocated with
    // its count word in front, so the block to free starts one entry before modelTable.
    if (r.modelTable != nullptr) {
      for (int32_t k = 0; k < BUILD_PARTS; k++) {
        uint8_t* m = GameMem_Ptr<uint8_t>(r.modelTable[k]);
        ZV_ASSERT(m != nullptr, "No build models");
        Mem_Free(m);
      }
      Mem_Free(r.modelTable - 1);
    }
    r.items = nullptr;
    r.data = nullptr;
    r.modelTable = nullptr;
    r.animations = nullptr;
    r.hierarchy = nullptr;
    // With its name blank the region no longer answers to this skater's "CUSTOM" name, which
    // CreateBuildRegion expects to be unused next time.
    r.name[0] = 0;
  }
  // Gives back the usages taken in LockBoardTextures, one for each kept texture. This comes before
  // the palette clean-up at the end, which looks for what is no longer used.
  for (int32_t i = 0; i < mKeptCount; i++) {
    TextureRecord* t = Spool_FindTexture(mKept[i]);
    ZV_ASSERT(t != nullptr, "No texture");
    if (t == nullptr) continue;
    ZV_ASSERT(t->usage != 0, "No usage");
    if (t->usage) t->usage--;
  }
  ZV_ASSERT(mPartDatabase != nullptr || mKeptCount != 0, "There should be a part database");
  delete mPartDatabase;
  mPartDatabase = nullptr;
  FreeBuffer();
  Spool_FreeUnusedPalettes();
  Pal_FreeUnused();
  Vram_EmptyHook();
}

void CustomSkater::FreeBuffer() {
  Mem_Free(mBuildBuffer);
  mBuildBuffer = nullptr;
  // The slot pointers lead into the block just freed. ApplyLoadedTexture also tests them: null
  // tells it to load the image but leave out the recolouring.
  for (HSVEntry*& b : mSlotBuffers) b = nullptr;
}

int32_t CustomSkater::GetRegion() {
  ZV_ASSERT(mBuildRegion != -1, "Bad region?");
  return mBuildRegion;
}

SpoolRegion* CustomSkater::GetBuildRegionRecord() {
  return (mBuildRegion >= 0 && mBuildRegion < MAXPSXS) ? &SpoolRegions[mBuildRegion] : nullptr;
}

// Takes a private copy of the colours and the kid flag. Edits stay in the skater until
// WriteRecordLook stores them; an index out of range changes nothing in either direction.
void CustomSkater::ReadRecordLook(int32_t record) {
  if (record < 0 || record >= CUSTOM_RECORDS) return;
  std::memcpy(mColours, Career.mCustom[record].mColours, sizeof mColours);
  mKid = Career.mCustom[record].mKid;
}

void CustomSkater::WriteRecordLook(int32_t record) {
  if (record < 0 || record >= CUSTOM_RECORDS) return;
  std::memcpy(Career.mCustom[record].mColours, mColours, sizeof mColours);
  Career.mCustom[record].mKid = mKid;
}

// Makes a region of the skater's own, named "CUSTOM0" for skater 0, to hold the assembled models.
// If there is no source or no free region, mBuildRegion stays -1 and GetBuildRegionRecord keeps
// returning null.
void CustomSkater::CreateBuildRegion(int32_t record) {
  ZV_ASSERT(mPartDatabase != nullptr, "Database does not exist");
  SpoolRegion* source = mPartDatabase ? mPartDatabase->SourceRegion() : nullptr;
  if (source == nullptr) return;
  mRecordIndex = record;
  const int32_t region = Spool_AllocRegion();
  if (region < 0) return;
  char name[SPOOL_NAME_SIZE];
  std::snprintf(name, sizeof name, "CUSTOM%d", mSkaterNumber);
  ZV_ASSERT(Spool_FindRegion(name) < 0, "name already exists");
  ZV_ASSERT(&SpoolRegions[region] != source, "Not unique region");
  if (&SpoolRegions[region] == source) return;
  SpoolRegion& r = SpoolRegions[region];
  // The record is copied whole and then stripped of what it must not share. The texture lists and
  // colour tables still point into the source until LockBoardTextures clears them, so the source
  // has to outlive the loading.
  r = *source;
  std::memcpy(r.name, name, sizeof name);
  r.items = nullptr;
  r.itemCount = 0;
  r.data = nullptr;
  r.animations = nullptr;
  r.hierarchy = nullptr;
  r.modelTable = nullptr;
  // Its parts are the build's 19, not the default body's.
  r.partCount = BUILD_PARTS;
  // Set before the next two calls, since GetBuildRegionRecord finds nothing until it holds a valid
  // number.
  mBuildRegion = region;
  AllocPartFlags();
  ResetParts();
}

// Assembles the models again for the variants now in mVariants. Forgetting the slot names makes
// the next request load its file even if the name is the same, and the pending flag makes
// ApplyToSkater fatten the new models.
void CustomSkater::ResetParts() {
  for (char* n : mSlotNames) std::strcpy(n, "NONE");
  Build();
  mBodySizePending = 1;
}

namespace {

// Appends the textures of every visible source model of that part.
void CollectPart(CustomSkaterPartDatabase* db, const char* part, uint32_t* list, int32_t* count) {
  SpoolRegion* src = db->SourceRegion();
  const int32_t index = db->mSourceRegion;
  const int32_t n = int32_t(Spool_ModelCount(index));
  for (int32_t i = 0; i < n && i < db->mPartCount; i++) {
    const uint8_t* m = Spool_ModelAt(index, uint32_t(i));
    // One part name can belong to several models, one for each variant, so the loop goes on after
    // a match. Models with bit 0x20 set in their first byte are hidden and add no textures.
    if (m == nullptr || (m[0] & 0x20) || std::strcmp(db->mParts[i].mName, part) != 0) continue;
    db->GetModelChecksums(src, m, list, count);
  }
}

bool Listed(const uint32_t* list, int32_t count, uint32_t c) {
  for (int32_t i = 0; i < count; i++)
    if (list[i] == c) return true;
  return false;
}

}  // namespace

// Finds the texture that part a uses and its neighbours b and c do not. If the chest uses P and Q
// and the bicep uses Q and R, the chest's own is P. Returns 0 when nothing is left; c may be null.
uint32_t CustomSkater::FindUniqueChecksum(const char* a, const char* b, const char* c) {
  ZV_ASSERT(mPartDatabase != nullptr, "No part database");
  if (mPartDatabase == nullptr) return 0;
  SpoolRegion* src = mPartDatabase->SourceRegion();
  ZV_ASSERT(src != nullptr, "No source region?");
  if (src == nullptr || a == nullptr || b == nullptr) return 0;
  ZV_ASSERT(mPartDatabase->mPartCount == int32_t(Spool_ModelCount(mPartDatabase->mSourceRegion)),
            "Has the part name table been built yet?");
  uint32_t la[BOARD_MAX_CHECKSUMS], lb[BOARD_MAX_CHECKSUMS], lc[BOARD_MAX_CHECKSUMS];
  int32_t na = 0, nb = 0, nc = 0;
  CollectPart(mPartDatabase, a, la, &na);
  ZV_ASSERT(na != 0, "No checksums found in part %s (Is part named correctly?)\n", a);
  if (na == 0) return 0;
  // A part with a single texture gets it at once, even if a neighbour uses it too.
  if (na == 1) return la[0];
  CollectPart(mPartDatabase, b, lb, &nb);
  if (c) CollectPart(mPartDatabase, c, lc, &nc);
  uint32_t found = 0;
  int32_t matches = 0;
  for (int32_t i = 0; i < na; i++) {
    if (Listed(lb, nb, la[i]) || Listed(lc, nc, la[i])) continue;
    found = la[i];
    matches++;
  }
  ZV_ASSERT(matches != 0, "Couldn't find checksums in %s but not in %s", a, b);
  ZV_ASSERT(matches <= 1, "Texture to replace in %s but not in %s is not unique", a, b);
  return found;
}

uint32_t CustomSkater::FindPelvisChecksum() {
  // Against the thigh the body has ("left_thigh"): a part "thigh" does not
  // exist, so every pelvis texture would pass.
  mPelvisChecksum = FindUniqueChecksum("pelvis", "left_thigh", nullptr);
  return mPelvisChecksum;
}

// Turns a slot number into the texture to replace, by comparing the part with its neighbour on the
// body. Left limbs are the ones examined. It needs the part database and returns 0 once that is
// gone.
uint32_t CustomSkater::FindSlotTextureChecksum(int32_t slot, int32_t skin) {
  ZV_ASSERT(mPartDatabase != nullptr, "No part database");
  if (mPartDatabase == nullptr) return 0;
  switch (slot) {
    case 0: return FindHeadChecksum("head", 1);
    case 1: return FindHeadChecksum("head", 0);
    case 2: return FindUniqueChecksum("chest", "left_bicep", nullptr);
    // With skin set, textures of the forearm are ruled out as well, because the forearm then gets
    // a file of its own through slot 4.
    case 3: return FindUniqueChecksum("left_bicep", "chest", skin ? "left_forearm" : nullptr);
    case 4: return FindUniqueChecksum("left_forearm", "left_hand", nullptr);
    case 5: return FindUniqueChecksum("left_hand", "left_forearm", nullptr);
    case 6: return FindUniqueChecksum("left_thigh", "pelvis", nullptr);
    case 7: return FindUniqueChecksum("left_shin", "left_thigh", nullptr);
    case 8: return FindUniqueChecksum("left_shoe", "left_shin", nullptr);
    default: break;
  }
  ZV_ASSERT(0, "Invalid texpart");
  return 0;
}

namespace {

// Texels of a texture: each side from two opposite corners, modulo 256.
int32_t TextureArea(const TextureRecord* t) {
  // The mask keeps a side that runs past 255 positive: from 250 to 9 gives 9 - 250 + 1 = -240,
  // which becomes 16.
  const int32_t w = (int32_t(t->u3) - int32_t(t->u0) + 1) & 0xFF;
  const int32_t h = (int32_t(t->v3) - int32_t(t->v0) + 1) & 0xFF;
  return w * h;
}

}  // namespace

// The head's two slots are told apart by size: the largest texture is slot 0 and the smallest is
// slot 1. On equal areas the first in the list wins, and a head with one texture gives the same
// answer for both.
uint32_t CustomSkater::FindHeadChecksum(const char* part, int32_t largest) {
  SpoolRegion* src = mPartDatabase ? mPartDatabase->SourceRegion() : nullptr;
  ZV_ASSERT(src != nullptr, "No source region?");
  if (src == nullptr || part == nullptr) return 0;
  ZV_ASSERT(mPartDatabase->mPartCount == int32_t(Spool_ModelCount(mPartDatabase->mSourceRegion)),
            "Has the part name table been built yet?");
  uint32_t list[BOARD_MAX_CHECKSUMS];
  int32_t count = 0;
  CollectPart(mPartDatabase, part, list, &count);
  ZV_ASSERT(count != 0, "No checksums found");
  uint32_t best = 0;
  int32_t bestArea = -1;
  for (int32_t i = 0; i < count; i++) {
    const TextureRecord* t = Spool_FindTexture(list[i]);
    ZV_ASSERT(t != nullptr, "texture not found");
    if (t == nullptr) continue;
    const int32_t area = TextureArea(t);
    if (bestArea < 0 || (largest ? area > bestArea : area < bestArea)) {
      bestArea = area;
      best = list[i];
    }
  }
  return best;
}

namespace {

// Remembers the file layer's sub folder and puts it back on every exit.
class SubDirScope {
 public:
  explicit SubDirScope(const char* dir) {
    // The folder name is copied before the folder is changed. The buffer starts zeroed and one
    // byte is held back, so the copy ends properly.
    std::strncpy(mSaved, FileIO_GetSubDir(), sizeof mSaved - 1);
    FileIO_SetSubDir(dir);
  }
  ~SubDirScope() { FileIO_SetSubDir(mSaved); }

 private:
  char mSaved[64] = {};
};

const char* PartName(const TextureSet* set, int32_t part) {
  if (set == nullptr || part < 0 || part >= set->mPartCount || set->mParts[part] == nullptr) return nullptr;
  return set->mParts[part]->mName;
}

// Loads a bitmap over a texture; false (after a report) when the file does
// not load, so the texture keeps its image and palette.
bool LoadSlotBitmap(uint32_t checksum, const char* name) {
  int32_t size = 0;
  void* data = FileIO_Exists(name) ? FileIO_OpenLoad(name, 1, &size) : nullptr;
  ZV_ASSERT(data != nullptr, "Could not load texture %s", name);
  if (data == nullptr) return false;
  Image_LoadBmpTexture(checksum, static_cast<const uint8_t*>(data), name, uint32_t(size));
  Mem_Free(data);
  return true;
}

}  // namespace

// Loads one kind of clothing: finds the set, switches the body variant if the set's name asks for
// it, and sends the set's files to their slots. WorkingTextureSetDatabase must be set, and the
// part database must still exist.
void CustomSkater::LoadPart(int32_t kind, int32_t setId, int32_t tone) {
  SubDirScope dir("skatedit\\");
  CreateTextureSetDatabase* db = WorkingTextureSetDatabase;
  ZV_ASSERT(db != nullptr, "Texture set database does not exist");
  if (db == nullptr) return;
  TextureSet* set = db->FindSet(setId);
  ZV_ASSERT(set != nullptr, "No texture set?");
  if (set == nullptr) return;
  const int32_t group = kind == 0 ? GROUP_HEAD : kind == 1 ? GROUP_UPPER : GROUP_LOWER;
  // Only the head, torso and trousers change the body's shape. The rebuild has to come before the
  // files are placed, as ResetParts wipes the slot names that placing them records.
  if ((kind == 0 || kind == 1 || kind == 4) && mPartDatabase != nullptr) {
    const int32_t variant = mPartDatabase->FindVariant(set->mName, group);
    if (variant != mVariants[group]) {
      mVariants[group] = variant;
      ResetParts();
    }
  }
  auto put = [&](int32_t slot, int32_t part, int32_t skin, int32_t half) {
    const char* name = PartName(set, part);
    ZV_ASSERT(name != nullptr, "No filename found");
    if (name == nullptr) return;
    SetSlotTexture(FindSlotTextureChecksum(slot, skin), name, tone, slot, setId, half);
  };
  switch (kind) {
    case 0:
      put(0, 0, 0, 0);
      if (set->mSecondPart) put(1, 1, 0, 0);
      else mSlotPalettes[1] = nullptr;
      break;
    case 1: {
      const TextureEntry* first = set->mPartCount > 0 ? set->mParts[0] : nullptr;
      put(2, 0, 0, first ? first->mHalfPalette : 0);
      put(3, 1, set->mSecondPart, 0);
      if (set->mSecondPart) put(4, 2, 0, 0);
      else mSlotPalettes[4] = nullptr;
      // The hand file is the last in the set, wherever that falls. With a forearm file it is part
      // 3 of four, without one it is part 2 of three.
      put(5, set->mPartCount - 1, 0, 0);
      break;
    }
    case 4:
      put(6, 0, 0, 0);
      // Trousers with no second part are long and cover the lower legs. The shoe file depends on
      // this flag, so trousers must be loaded before shoes.
      mLongTrousers = set->mSecondPart ? 0 : 1;
      break;
    case 5: put(7, 0, 0, 0); break;
    case 6: {
      const char* name = PartName(set, 0);
      ZV_ASSERT(name != nullptr, "No filename found");
      if (name != nullptr) SetShoeTexture(FindSlotTextureChecksum(8, 0), name, mLongTrousers, setId);
      break;
    }
    default: ZV_ASSERT(0, "Invalid texpart"); break;
  }
}

void CustomSkater::LoadTextures(int32_t torso, int32_t trousers, int32_t legs, int32_t tone) {
  CreateTextureSetDatabase* db = WorkingTextureSetDatabase;
  ZV_ASSERT(db != nullptr, "Texture set database does not exist");
  if (db == nullptr) return;
  LoadPart(1, torso, tone);
  LoadPart(4, trousers, tone);
  const TextureSet* set = db->FindSet(trousers);
  // Lower legs are loaded only under short trousers; long ones leave slot 7 without a palette.
  if (set != nullptr && set->mSecondPart) LoadPart(5, legs, tone);
  else mSlotPalettes[7] = nullptr;
}

// Puts a file over one texture, now or through the spooler. Nothing happens if the slot already
// shows that file. In the direct path a failed load leaves the old name in place, so the same
// request can be tried again.
void CustomSkater::SetSlotTexture(uint32_t checksum, const char* name, int32_t tone, int32_t slot, int32_t setId,
                                  int32_t half) {
  ZV_ASSERT(checksum != 0, "Checksum should not be zero");
  if (checksum == 0 || name == nullptr || slot < 0 || slot >= SKATER_SLOTS) return;
  char file[16] = {};
  std::strncpy(file, name, sizeof file - 1);
  // The eighth character is the skin tone digit, counted from 1: tone 2 turns it into '3'. A '0'
  // there marks a file that is the same for all tones and is left alone.
  if (std::strlen(file) > 7 && file[7] != '0') file[7] = char('1' + tone);
  // The pelvis shares the chest's image. Its checksum is looked up even when the load is queued,
  // because the part database may be gone by the time ApplyLoadedTexture needs it.
  if (slot == 2) FindPelvisChecksum();
  if (std::strcmp(file, mSlotNames[slot]) == 0) return;
  if (mAsync) {
    // The slot name is not updated here; that waits until ApplyLoadedTexture receives the file.
    CustomTextureSpooler.Add(checksum, file, slot, setId, uint32_t(half), this);
    return;
  }
  if (!LoadSlotBitmap(checksum, file)) return;
  if (slot == 2 && mPelvisChecksum != 0) LoadSlotBitmap(mPelvisChecksum, file);
  std::strcpy(mSlotNames[slot], file);
  StoreSlotPalette(slot, checksum);
  RecolourSlot(slot, half);
  ApplyPalette(slot, half);
}

void CustomSkater::SetShoeTexture(uint32_t checksum, const char* name, uint32_t longTrousers, int32_t setId) {
  ZV_ASSERT(checksum != 0, "Checksum should not be zero");
  if (checksum == 0 || name == nullptr) return;
  char file[16] = {};
  std::strncpy(file, name, sizeof file - 1);
  // The fifth letter selects the shoe drawn for long trousers ('l') or short ones ('s'), so a
  // change of trousers can require another file for the same shoe.
  if (std::strlen(file) > 4) file[4] = longTrousers == 1 ? 'l' : 's';
  if (std::strcmp(file, mSlotNames[8]) == 0) return;
  if (mAsync) {
    CustomTextureSpooler.Add(checksum, file, 8, setId, 0, this);
    return;
  }
  if (!LoadSlotBitmap(checksum, file)) return;
  std::strcpy(mSlotNames[8], file);
  StoreSlotPalette(8, checksum);
  ApplyPalette(8, 0);
}

// Finishes what SetSlotTexture or SetShoeTexture queued, once the file's bytes are in memory. It
// needs neither the part database nor the working set database, and it does not free the data.
void CustomSkater::ApplyLoadedTexture(const uint8_t* data, uint32_t checksum, int32_t slot, const char* name,
                                      int32_t, int32_t half) {
  ZV_ASSERT(data != nullptr, "No data");
  if (data == nullptr || name == nullptr || slot < 0 || slot >= SKATER_SLOTS) return;
  Image_LoadBmpTexture(checksum, data, name);
  if (slot == 2 && mPelvisChecksum != 0) Image_LoadBmpTexture(mPelvisChecksum, data, name);
  std::memset(mSlotNames[slot], 0, sizeof mSlotNames[slot]);
  std::strncpy(mSlotNames[slot], name, sizeof mSlotNames[slot] - 1);
  StoreSlotPalette(slot, checksum);
  // A skater whose buffer is already released keeps its loaded colours.
  if (mSlotBuffers[slot] == nullptr) return;
  RecolourSlot(slot, slot == 2 ? half : 0);
  ApplyPalette(slot, slot == 2 ? half : 0);
}

// Gathers every texture the build uses, without repeats and up to KEPT_TEXTURES, and picks the
// board texture along the way. New entries follow those already in the list, so *count must be set
// beforehand.
void CustomSkater::FindBoard(uint32_t* list, int32_t* count) {
  SpoolRegion* build = GetBuildRegionRecord();
  ZV_ASSERT(list != nullptr && count != nullptr && build != nullptr, "%s", "");
  if (list == nullptr || count == nullptr || build == nullptr || build->modelTable == nullptr) return;
  SpoolRegion* src = mPartDatabase ? mPartDatabase->SourceRegion() : nullptr;
  if (src == nullptr) return;
  uint32_t bestColours = 0;
  bool found = false;
  for (int32_t k = 0; k < BUILD_PARTS; k++) {
    const uint8_t* m = GameMem_Ptr<uint8_t>(build->modelTable[k]);
    ZV_ASSERT(m != nullptr, "No model?");
    if (m == nullptr) continue;
    uint32_t own[BOARD_MAX_CHECKSUMS];
    int32_t n = 0;
    // The build's faces name the source's texture records.
    Spool_FindBoardTextures(src, m, own, &n);
    for (int32_t i = 0; i < n; i++) {
      if (Listed(list, *count, own[i]) || *count >= KEPT_TEXTURES) continue;
      list[(*count)++] = own[i];
    }
    // Only board parts compete here. The texture with the highest value from Spool_GetBoardTexture
    // wins, and the first one found wins a tie.
    if (mAnimParts[k] != ANIM_PART_BOARD) continue;
    for (int32_t i = 0; i < n; i++) {
      const uint32_t colours = Spool_GetBoardTexture(own[i]);
      if (!found || colours > bestColours) {
        found = true;
        bestColours = colours;
        mBoardChecksum = own[i];
      }
    }
  }
  ZV_ASSERT(found, "Could not find board checksum");
  Debug_Printf("mBoardChecksum = %08x\n", mBoardChecksum);
}

// Ends the loading stage. It holds on to the textures the build needs and then deletes the source
// body. After this no further slot can be looked up, so every LoadPart call has to come earlier.
void CustomSkater::LockBoardTextures() {
  ZV_ASSERT(mKeptCount == 0, "Function should only be called once");
  ZV_ASSERT(mPartDatabase != nullptr, "No part database");
  if (mKeptCount != 0 || mPartDatabase == nullptr) return;
  FindBoard(mKept, &mKeptCount);
  for (int32_t i = 0; i < mKeptCount; i++) {
    TextureRecord* t = Spool_FindTexture(mKept[i]);
    ZV_ASSERT(t != nullptr, "No texture");
    // The usage is raised before the database is deleted, because that clears the region these
    // textures came from. The destructor lowers it again.
    if (t != nullptr) t->usage++;
  }
  delete mPartDatabase;
  mPartDatabase = nullptr;
  // The source image is gone: the build keeps no pointer into it.
  if (SpoolRegion* build = GetBuildRegionRecord()) {
    build->modelChecksums = nullptr;
    build->textureList = nullptr;
    build->hookTable = nullptr;
    build->colours = nullptr;
    build->textureWibble = nullptr;
    build->colourPulse = nullptr;
  }
}

void CustomSkater::ApplyRenderOrder(CSuper* object) {
  ZV_ASSERT(object != nullptr, "Need a skater.");
  if (object == nullptr) return;
  // The build's part number and the animation's part number differ, and mAnimParts translates one
  // to the other; unmatched parts keep the order they have.
  for (int32_t k = 0; k < BUILD_PARTS; k++)
    if (mAnimParts[k] >= 0) Ob_SetRenderOrder(object, uint32_t(k), uint32_t(mAnimParts[k]));
}

// Gives an object the skater's size and returns the weight used, or 0 without an object. The
// weight is read from the career at the time of the call.
int32_t CustomSkater::ApplyToSkater(CSuper* object) {
  if (object == nullptr) return 0;
  // The record may hold more than the body can show: 180 is treated as 125 and any value under 90
  // as 90. An index out of range counts as 100.
  const int32_t weight =
      Utils_Clamp(mRecordIndex >= 0 && mRecordIndex < CUSTOM_RECORDS ? Career.mCustom[mRecordIndex].mWeight : 100,
                  90, 125);
  // A restart in place dresses a new game skater: it takes the size again,
  // while the model keeps the fattening it was given once.
  object->mItemFlags |= ITEM_SCALED;
  if (mKid == 0 || mKid == 1) {
    // A kid is scaled to 2900 against 4096, about 0.71 of full size on each axis.
    const int16_t scale = mKid ? 2900 : 4096;
    for (int16_t& c : object->mScale) c = scale;
  }
  // Fattening alters the shared models, so it runs once for each build; doing it again on the same
  // models would change them further.
  if (!mBodySizePending) return weight;
  if (object->mRegion < MAXPSXS) SpoolRegions[object->mRegion].fattenState = 0;
  Fatten(object, weight, 0, mKid);
  mBodySizePending = 0;
  return weight;
}

// Makes a ready skater from a career record, or returns null if the index is bad or the head's
// file name has no tone digit. The caller owns the result and ends it with Create_FreeSkater. A
// database passed in stays the caller's; one made here is deleted before returning.
CustomSkater* Create_NewWorkingSkater(int32_t customIndex, int32_t skaterNumber, int32_t async, uint8_t* buffer,
                                      CreateTextureSetDatabase* given) {
  ZV_ASSERT(WorkingTextureSetDatabase == nullptr, "Possible mem leak");
  ZV_ASSERT(customIndex >= 0 && customIndex < CUSTOM_RECORDS, "Out of range custom skater");
  if (customIndex < 0 || customIndex >= CUSTOM_RECORDS) return nullptr;
  CreateTextureSetDatabase* db = given ? given : new CreateTextureSetDatabase();
  WorkingTextureSetDatabase = db;
  ZV_ASSERT(db != nullptr, "No database");
  const CustomSkaterRecord* rec = &Career.mCustom[customIndex];
  CustomSkater* skater = nullptr;
  const TextureSet* head = Create_RecordSet(db, rec, SET_KIND_HEAD);
  ZV_ASSERT(head != nullptr, "No texture set found");
  const TextureEntry* face = (head && head->mPartCount > 0) ? head->mParts[0] : nullptr;
  ZV_ASSERT(head == nullptr || face != nullptr, "No texture found");
  const char* faceName = face ? face->mName : nullptr;
  ZV_ASSERT(face == nullptr || faceName[0] != 0, "No filename found");
  // The head decides the tone for the whole body, through the same eighth character that
  // SetSlotTexture rewrites. A '3' gives tone 2, which becomes '3' again in the other files.
  const bool toned = faceName != nullptr && std::strlen(faceName) > 7 && faceName[7] != '0';
  ZV_ASSERT(faceName == nullptr || toned, "File has no skintone [%s]", faceName ? faceName : "");
  if (toned) {
    skater = new CustomSkater(skaterNumber, 0, buffer);
    skater->mSkinTone = faceName[7] - '1';
    // Colours, the kid flag and the async choice must be in place before the parts are built and
    // loaded, as those steps act on them.
    skater->ReadRecordLook(customIndex);
    skater->mAsync = uint32_t(async);
    skater->CreateBuildRegion(customIndex);
    auto id = [&](int32_t kind) {
      const TextureSet* s = Create_RecordSet(db, rec, kind);
      // A record without a chosen torso falls back to its torso root. A kind with no set gives -1.
      if (s == nullptr && kind == SET_KIND_TORSO_CHOICE) s = Create_RecordSet(db, rec, SET_KIND_TORSO);
      return s ? s->mId : -1;
    };
    const int32_t tone = skater->mSkinTone;
    skater->LoadPart(0, head->mId, tone);
    skater->LoadTextures(id(SET_KIND_TORSO_CHOICE), id(SET_KIND_TROUSERS), id(SET_KIND_LOWER_LEGS), tone);
    // Shoes come after the trousers, whose length is now in mLongTrousers. The textures are locked
    // only when every slot has been looked up.
    skater->LoadPart(6, id(SET_KIND_SHOES), tone);
    skater->LockBoardTextures();
    // When files are still to arrive, the buffer is needed for recolouring them, and
    // Create_ReleaseBuildBuffers frees it later.
    if (!async) skater->FreeBuffer();
  }
  if (given == nullptr) delete db;
  WorkingTextureSetDatabase = nullptr;
  return skater;
}

// The model is set first, so that the render order and the size apply to the custom parts and not
// to whatever the object wore before.
void Create_BuildSkater(CustomSkater* skater, CSuper* object) {
  ZV_ASSERT(skater != nullptr, "No skater to build");
  ZV_ASSERT(object != nullptr, "No skater");
  if (skater == nullptr || object == nullptr) return;
  SpoolRegion* build = skater->GetBuildRegionRecord();
  ZV_ASSERT(build != nullptr, "Bad region?");
  if (build == nullptr) return;
  Ob_SetModel(object, build->name);
  skater->ApplyRenderOrder(object);
  skater->ApplyToSkater(object);
}

void Create_FreeSkater(CustomSkater* skater) {
  ZV_ASSERT(skater != nullptr, "No skater to free");
  delete skater;
}

// Meant to be called repeatedly: it updates the spooler and returns 0 until Create_UpdateSpooler
// gives a non-zero result. Only then are the buffers freed and 1 returned. Null entries in the
// list are skipped.
int32_t Create_ReleaseBuildBuffers(int32_t count, CustomSkater** skaters) {
  ZV_ASSERT(skaters != nullptr, "No skaters");
  if (Create_UpdateSpooler() == 0) return 0;
  for (int32_t i = 0; skaters != nullptr && i < count; i++)
    if (skaters[i] != nullptr) skaters[i]->FreeBuffer();
  return 1;
}

void Create_ReleaseSpooler() {
  // Running work is stopped before the queue is cleared; the global spooler may not exist.
  if (GlobalSpooler != nullptr) GlobalSpooler->KillAll();
  Create_ClearSpooler();
}
