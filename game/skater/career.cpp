/*
 * Owns the single Career block and moves its data between the save image, the live Settings and
 * the skater manager. Saving runs Career_PrepareSave to gather the current choices and then
 * Career_WriteSaveImage to copy the block out. Loading runs Career_ReadSaveImage, whose call to
 * Career_CheckLoaded tests the version and repairs fields before Career_RestoreSettings passes
 * them on. Career_Reset rebuilds the block from defaults but carries the custom skater records and
 * the tail over. The block is copied as raw bytes, so its field order and sizes are the save
 * format.
 */
#include "game/skater/career.h"

#include <cstring>

#include "game/engine/pad.h"
#include "game/engine/utils.h"
#include "game/frontend/mmu.h"
#include "game/frontend/settings.h"
#include "game/screens/MainMenu.h"
#include "game/skater/skaterman.h"
#include "game/skater/trickdb.h"
#include "game/world/main.h"
#include "pc/debug.h"

CareerBlock Career = {};
CareerRunState CareerRun = {};
int32_t LevelSelRememberedLevel = 0;
uint8_t PendingUnlockNotice = 0;

uint32_t LevelFlipFlag = 0;
int32_t CurrentPlayerIndex = 0;
uint32_t GlobalModelFlag = 0;

const char DefaultInitials[DEFAULT_INITIALS][4] = {
    "ZQA", "ZQB", "ZQC", "ZQD", "ZQE", "ZQF", "ZQG", "ZQH", "ZQJ", "ZQK", "ZQL", "ZQM", "ZQN",
    "ZQP", "ZQR", "ZQS", "ZQT", "ZQU", "ZQV", "ZQW", "ZQX", "ZQY", "XVA", "XVB", "XVC", "XVD",
    "XVE", "XVF", "XVG", "XVH", "XVJ", "XVK", "XVL", "XVM", "XVN", "XVP", "XVR", "XVQ", "XVT",
};

namespace {

constexpr size_t CUSTOM_AREA = offsetof(CareerBlock, mPlayerDeckOwner) - offsetof(CareerBlock, mCustom);
constexpr size_t TAIL_AREA = CAREER_BLOCK_SIZE - offsetof(CareerBlock, mKept7268);
// Both areas are found by field offsets, so moving or resizing a field would change what a reset
// keeps; the build stops here if that happens.
static_assert(CUSTOM_AREA == 512 && TAIL_AREA == 352);

constexpr int32_t SFX_LEVEL_DEFAULT = 12;
constexpr int32_t MUSIC_LEVEL_DEFAULT = 6;
constexpr int32_t VOLUME_LEVEL_MAX = 12;
constexpr int32_t HANDICAP_MAX = 5;
constexpr int32_t TRUCK_MAX = 2;
constexpr int32_t TRUCK_DEFAULT = 1;
// The HORSE word's bytes that follow it are cleared up to this offset.
constexpr int32_t HORSE_CLEAR_END = 11;

uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(&Career); }

bool IsCustomRow(int32_t roster) {
  // The range test comes first, so a bad index answers false without reading the roster.
  return roster >= 0 && roster < NUM_ROSTER_ROWS && (SkaterRoster[roster].mFlags & ROSTER_CUSTOM) != 0;
}

// Copies a HORSE word (up to its NUL, at most 15 letters) and clears the
// bytes after it when the length allows the word at all.
void CopyHorseWord(char* to, const char* from, int32_t length) {
  int32_t n = 0;
  while (n < HORSE_WORD_SIZE - 1 && from[n]) {
    to[n] = from[n];
    n++;
  }
  to[n] = 0;
  if (length >= 0 && length <= HORSE_WORD_MAX) {
    // With "HORSE" and a length of 5, bytes 5 to 10 become zero; a length of 11 or more clears
    // nothing.
    for (int32_t i = length; i < HORSE_CLEAR_END; i++) to[i] = 0;
  }
}

void ResetSelection() {
  // Each row starts with deck 0 from its own deck list, the one deck that a freshly reset row is
  // sure to own.
  for (int32_t s = 0; s < NUM_ROSTER_ROWS; s++) Settings.mSkaterChoice[s] = {0, 0, s, TRUCK_DEFAULT};
}

int32_t RandomHighScoreSkater() {
  auto fits = [](int32_t r) {
    return SkaterRoster[r].mAvailable != 0 && (SkaterRoster[r].mFlags & (ROSTER_CUSTOM | ROSTER_NO_HIGH_SCORES)) == 0;
  };
  // Random picks until one fits; a roster where none fits gives row 0.
  for (int32_t tries = 0; tries < 1000; tries++) {
    const int32_t r = Utils_Rand(NUM_ROSTER_ROWS);
    if (r >= 0 && r < NUM_ROSTER_ROWS && fits(r)) return r;
  }
  // After 1000 misses the first fitting row is taken in order, so a fit is still found if the
  // roster has one.
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++)
    if (fits(r)) return r;
  return 0;
}

void ResetHighScores() {
  for (int32_t level = 0; level < NUM_LEVELS; level++) {
    for (int32_t e = 0; e < HIGH_SCORES_PER_LEVEL; e++) {
      HighScoreEntry& h = Career.mHighScores[level][e];
      int32_t pick = Utils_Rand(DEFAULT_INITIALS);
      const bool inRange = pick >= 0 && pick < DEFAULT_INITIALS;
      ZV_ASSERT(inRange, "problem");
      if (!inRange) pick = 0;
      // Three letters are copied, without the NUL that ends the table entry.
      std::memcpy(h.mInitials, DefaultInitials[pick], 3);
      // Scores fall by 5000 per place and rise by 20000 per level, so the table starts sorted:
      // level 0 opens with 40000 and level 2 with 80000.
      h.mScore = static_cast<uint32_t>(level * 20000 + 5000 + (7 - e) * 5000);
      h.mSkater = static_cast<int8_t>(RandomHighScoreSkater());
    }
  }
}

// A deck index is good when the owner's deck list has it.
bool DeckFits(int32_t owner, int32_t deck) {
  if (owner < 0 || owner >= NUM_ROSTER_ROWS) return false;
  // Custom rows have a deck list of a different length, so the owner must be known before a deck
  // index can be judged.
  const int32_t limit = IsCustomRow(owner) ? CUSTOM_DECKS : ROSTER_DECKS;
  return deck >= 0 && deck < limit;
}

bool OwnsDeck(int32_t owner, int32_t deck) {
  if (!DeckFits(owner, deck)) return false;
  // The range check above also keeps the shift within the bits that stand for decks.
  return (Career.mProgress[owner].mDecksOwned >> deck) & 1u;
}

// ---- Checks of a loaded block ----------------------------------------------

template <class T>
void Mend(T& field, T value, const char* what) {
  // Reports the bad field and then repairs it, so one broken value does not cost the player the
  // whole career. Callers name T because a narrow field and an int literal would deduce two
  // different types.
  ZV_ASSERT(0, "Bad %s in career file", what);
  field = value;
}

// The search stays within size bytes, so it can be used on text that may lack its end.
bool Terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

void CheckFields() {
  CareerBlock& c = Career;
  for (int32_t p = 0; p < 2; p++) {
    const int32_t s = c.mPlayerSkater[p];
    if (s < 0 || s >= NUM_ROSTER_ROWS) Mend<int8_t>(c.mPlayerSkater[p], 0, "skater");
    // Read again after the repair, since the costume check below indexes the roster with it.
    const int32_t row = c.mPlayerSkater[p];
    const int32_t costume = c.mPlayerCostume[p];
    if (costume < 0 || costume >= ROSTER_COSTUMES || SkaterRoster[row].mCostumes[costume].mModel == nullptr)
      Mend<int8_t>(c.mPlayerCostume[p], 0, "costume");
    // The owner is settled before the deck, because DeckFits picks its limit from the owner.
    if (c.mPlayerDeckOwner[p] >= NUM_ROSTER_ROWS) Mend<uint8_t>(c.mPlayerDeckOwner[p], static_cast<uint8_t>(row), "deck owner");
    if (!DeckFits(c.mPlayerDeckOwner[p], c.mPlayerDeck[p])) Mend<uint8_t>(c.mPlayerDeck[p], 0, "deck");
    if (c.mPlayerTruck[p] > TRUCK_MAX) Mend<uint8_t>(c.mPlayerTruck[p], TRUCK_DEFAULT, "truck");
    for (int32_t b = 0; b < 4; b++) {
      // A bad entry falls back to its own number, so button b performs action b.
      if (c.mButtonMap[p][b] < 0 || c.mButtonMap[p][b] > 3) Mend<int32_t>(c.mButtonMap[p][b], b, "button map");
    }
    if (c.mHandicap[p] < -HANDICAP_MAX || c.mHandicap[p] > HANDICAP_MAX) Mend<int32_t>(c.mHandicap[p], 0, "handicap");
  }
  if (c.mSfxLevel < 0 || c.mSfxLevel > VOLUME_LEVEL_MAX) Mend<int32_t>(c.mSfxLevel, SFX_LEVEL_DEFAULT, "effects volume");
  if (c.mMusicLevel < 0 || c.mMusicLevel > VOLUME_LEVEL_MAX)
    Mend<int32_t>(c.mMusicLevel, MUSIC_LEVEL_DEFAULT, "music volume");
  for (auto& level : c.mHighScores) {
    for (HighScoreEntry& h : level) {
      if (h.mSkater < 0 || h.mSkater >= NUM_ROSTER_ROWS) Mend<int8_t>(h.mSkater, 0, "high-score skater");
    }
  }
  const bool wordEnds = Terminated(c.mHorseWord, HORSE_WORD_MAX + 1);
  // The test for a terminator must come first: the strlen at the end of this condition would
  // otherwise run past the field.
  if (!wordEnds || c.mHorseLength < 1 || c.mHorseLength > HORSE_WORD_MAX ||
      std::strlen(c.mHorseWord) != static_cast<size_t>(c.mHorseLength)) {
    ZV_ASSERT(0, "Bad %s in career file", "HORSE word");
    std::memset(c.mHorseWord, 0, sizeof c.mHorseWord);
    std::memcpy(c.mHorseWord, "HORSE", 5);
    c.mHorseLength = 5;
  }
  if (!Terminated(c.mInitials, sizeof c.mInitials)) {
    ZV_ASSERT(0, "Bad %s in career file", "initials");
    std::memcpy(c.mInitials, "AAA", 4);
  }
  // Starts at 1 because Career_CheckLoaded has already tested record 0, where a bad value rejects
  // the whole block.
  for (int32_t i = 1; i < NUM_CUSTOM_SKATERS; i++) {
    if (c.mCustom[i].mInUse != 0 && c.mCustom[i].mInUse != 1) Mend<int8_t>(c.mCustom[i].mInUse, 0, "custom skater");
  }
  // Custom names are handed out as text: each must end inside its field.
  for (CustomSkaterRecord& r : c.mCustom) {
    // Writing NUL into the last byte keeps the rest of the name.
    if (!Terminated(r.mName, sizeof r.mName)) Mend<char>(r.mName[CUSTOM_NAME_SIZE - 1], 0, "custom skater name");
  }
}

}  // namespace

// ---- Progress records --------------------------------------------------------

SkaterProgress* Career_GetSkaterProgress(int32_t roster) {
  if (roster < 0 || roster >= NUM_ROSTER_ROWS) {
    ZV_ASSERT(0, "Bad skater index %d", roster);
    roster = 0;
  }
  // Not null for any input, since a bad index has been turned into row 0; callers use the result
  // without a check.
  return &Career.mProgress[roster];
}

void Career_ResetSkaterProgress(int32_t roster, TrickDatabase* db) {
  ZV_ASSERT(db != nullptr, "%s", "");
  SkaterProgress* p = Career_GetSkaterProgress(roster);
  // Repeats the fallback of Career_GetSkaterProgress, so the roster row read below belongs to the
  // record being cleared.
  if (roster < 0 || roster >= NUM_ROSTER_ROWS) roster = 0;
  std::memset(p, 0, sizeof *p);
  const SkaterRosterRow& row = SkaterRoster[roster];
  const bool custom = (row.mFlags & ROSTER_CUSTOM) != 0;
  const CustomSkaterRecord* rec = nullptr;
  if (custom) {
    const int32_t ci = SkaterManager_GetCustomIndex(roster);
    // For a custom row without a valid record rec stays null, and the stats are the roster's own
    // without a bonus.
    if (ci >= 0 && ci < NUM_CUSTOM_SKATERS) rec = &Career.mCustom[ci];
  }
  for (int32_t k = 0; k < NUM_STATS; k++) {
    int32_t v = row.mStats[k];
    if (rec) v += static_cast<uint8_t>(rec->mStatBonus[k] & 0xFF);
    p->mStats[k] = static_cast<int8_t>(v);
  }
  // 1023 sets the ten low bits, decks 0 to 9; other skaters begin with deck 0 alone.
  p->mDecksOwned = custom ? 1023u : 1u;
  // Without a database the stats and decks are still reset, but no tricks are given.
  if (!db) return;
  TrickDB_GiveDefaultTricks(db, roster, 0);
  TrickDB_BuildSkaterTricks(db, roster, 0);
}

int32_t Career_HasTrick(const SkaterProgress* progress, int32_t trick) {
  ZV_ASSERT(progress != nullptr, "No character progress");
  const bool ok = trick >= 0 && trick < NUM_DB_TRICKS;
  ZV_ASSERT(ok, "Bad trick index %d", trick);
  if (!progress || !ok) return 0;
  // Ownership is one bit per trick in 32-bit words: trick 37 is bit 5 of word 1.
  return (progress->mTricksOwned[trick / 32] >> (trick % 32)) & 1u;
}

int32_t Career_GiveTrick(SkaterProgress* progress, int32_t trick, int32_t cost) {
  ZV_ASSERT(progress != nullptr, "No character progress");
  const bool ok = trick >= 0 && trick < NUM_DB_TRICKS;
  ZV_ASSERT(ok, "Bad trick index %d", trick);
  if (!progress || !ok) return 0;
  // Nothing is changed on a refusal. Cash equal to the cost is enough.
  if (progress->mCash < cost) return 0;
  progress->mCash -= cost;
  progress->mTricksOwned[trick / 32] |= 1u << (trick % 32);
  return 1;
}

void Career_SetAssignedTrick(TrickConfig* config, int32_t slot, int32_t trick) {
  ZV_ASSERT(config != nullptr, "No trick config");
  const bool slotOk = slot >= 0 && slot < TRICK_SLOTS;
  ZV_ASSERT(slotOk, "Assignable trick out of range");
  // TRICK_NONE is accepted besides real tricks, which is how a slot is emptied.
  const bool trickOk = (trick >= 0 && trick < NUM_DB_TRICKS) || trick == TRICK_NONE;
  ZV_ASSERT(trickOk, "Bad trick index");
  if (!config || !slotOk || !trickOk) return;
  config->mSlots[slot] = static_cast<uint8_t>(trick);
}

int32_t Career_FindButtonSlot(const TrickConfig* config, int32_t trick, int32_t* slot) {
  ZV_ASSERT(config != nullptr, "No trick config");
  int32_t found = TRICK_NONE;
  int32_t result = 0;
  if (config) {
    for (int32_t i = 0; i < SPECIAL_TRICKS; i++) {
      // Free entries hold TRICK_NONE too, so without the second test a search for it would report
      // a free entry as bound.
      if (config->mSpecialTricks[i] == trick && trick != TRICK_NONE) {
        found = config->mSpecialSlots[i];
        result = 1;
        break;
      }
    }
  }
  // When nothing is found the caller gets TRICK_NONE here as well as the 0 result.
  if (slot) *slot = found;
  return result;
}

// Binds a special trick to a slot or, with a trick of -1, frees the slot. Returns 0 if the trick
// is already bound to another slot or no entry is free; by then the slot's earlier binding has
// been removed.
int32_t Career_FindTrickSlot(TrickConfig* config, int32_t slot, int32_t trick) {
  ZV_ASSERT(config != nullptr, "No trick config");
  if (!config) return 0;
  if (trick == -1) {
    for (int32_t i = 0; i < SPECIAL_TRICKS; i++) {
      if (config->mSpecialSlots[i] == slot) {
        config->mSpecialTricks[i] = TRICK_NONE;
        config->mSpecialSlots[i] = TRICK_NONE;
        break;
      }
    }
    return 1;
  }
  const bool ok = trick >= 0 && trick < NUM_DB_TRICKS;
  ZV_ASSERT(ok, "Bad trick index %d", trick);
  if (!ok) return 0;
  // The slot is emptied first. That keeps it to one trick, frees an entry for the new one, and
  // lets the same trick be bound to the same slot again without being refused by the next loop.
  for (int32_t i = 0; i < SPECIAL_TRICKS; i++) {
    if (config->mSpecialSlots[i] == slot) {
      config->mSpecialTricks[i] = TRICK_NONE;
      config->mSpecialSlots[i] = TRICK_NONE;
    }
  }
  for (int32_t i = 0; i < SPECIAL_TRICKS; i++)
    if (config->mSpecialTricks[i] == trick) return 0;
  for (int32_t i = 0; i < SPECIAL_TRICKS; i++) {
    if (config->mSpecialTricks[i] == TRICK_NONE) {
      config->mSpecialTricks[i] = static_cast<uint8_t>(trick);
      config->mSpecialSlots[i] = static_cast<uint8_t>(slot);
      return 1;
    }
  }
  return 0;
}

void Career_SaveCustomTrickConfig(int32_t custom) {
  if (custom < 0 || custom >= NUM_CUSTOM_SKATERS) {
    ZV_ASSERT(0, "Out of range custom skater");
    return;
  }
  const TrickConfig& from = Career_GetSkaterProgress(SkaterManager_FindCustomSkater(custom))->mTricks;
  // The last slot is cut short by the end of the block; the configuration
  // still fits.
  std::memcpy(Career.mCustomTricks + CUSTOM_TRICK_SLOT * custom, &from, sizeof from);
}

void Career_LoadCustomTrickConfig(int32_t custom) {
  if (custom < 0 || custom >= NUM_CUSTOM_SKATERS) {
    ZV_ASSERT(0, "Out of range custom skater");
    return;
  }
  // A record not in use leaves the skater's present tricks alone.
  if (Career.mCustom[custom].mInUse == 0) return;
  TrickConfig& to = Career_GetSkaterProgress(SkaterManager_FindCustomSkater(custom))->mTricks;
  std::memcpy(&to, Career.mCustomTricks + CUSTOM_TRICK_SLOT * custom, sizeof to);
}

int32_t Career_IsSkaterComplete(int32_t roster) {
  const SkaterProgress* p = Career_GetSkaterProgress(roster);
  // Besides the totals, the levels 2, 5 and 7 must each carry the complete bit.
  return p->mGoalCount == SKATER_COMPLETE_GOALS && p->mGolds == 3 && (p->mGoals[2] & GOALBIT_COMPLETE) &&
                 (p->mGoals[5] & GOALBIT_COMPLETE) && (p->mGoals[7] & GOALBIT_COMPLETE)
             ? 1
             : 0;
}

void Career_CompleteSkater(int32_t roster) {
  SkaterProgress* p = Career_GetSkaterProgress(roster);
  p->mTotalCash = 900000;
  p->mCash = 500000;
  p->mGoalCount = SKATER_COMPLETE_GOALS;
  p->mGolds = 3;
  for (int32_t level = 0; level <= 7; level++) {
    p->mCashIcons[level][0] = 0xFFFFFFFFu;
    p->mScriptFlags[level] = 255;
    // Competition levels get bits 10, 11, 12 and 15; the others get the ten low bits.
    p->mGoals[level] = (LevelTable[level].mCompetition & 0xFF) ? 0x9C00 : 0x03FF;
  }
  // Worked out after the loop, so that the progress just written is what it sees.
  CareerRun.mHighestOpenLevel = Career_HighestOpenLevel(GAMEMODE_CAREER, 0);
  if (roster == 0) p->mNotices |= 0x40;
}

void Career_CompleteAllSkaters() {
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) Career_CompleteSkater(r);
}

// ---- Settings ----------------------------------------------------------------

void Career_ResetPlayerSlot(int32_t player) {
  if (player < 0 || player >= SETTINGS_PLAYERS) return;
  PlayerSettings& p = Settings.mPlayers[player];
  p.mAutokick = 1;
  p.mVibration = 1;
  // Each button starts out performing the action of its own number.
  for (int32_t i = 0; i < 4; i++) p.mButtonMap[i] = i;
}

void Career_InitSettings() {
  Settings.mSfxLevel = SFX_LEVEL_DEFAULT;
  Settings.mMusicLevel = MUSIC_LEVEL_DEFAULT;
  Settings_UpdateVolumes();
  Settings.mTrickTips = 1;
  Settings.mScoreDisplay = 1;
  Career_ResetPlayerSlot(0);
  Career_ResetPlayerSlot(1);
  // Cleared first so that the five letters copied next, which bring no NUL, end properly.
  std::memset(Settings.mHorseWord, 0, sizeof Settings.mHorseWord);
  std::memcpy(Settings.mHorseWord, "HORSE", 5);
  Settings.mHorseLength = 5;
  std::memcpy(Settings.mInitials, "AAA", 4);
  for (SkaterChoice& c : Settings.mPlayerChoice) c = {0, 0, 0, TRUCK_DEFAULT};
  ResetSelection();
}

void Career_StoreSettings() {
  CareerBlock& c = Career;
  c.mSfxLevel = Settings.mSfxLevel;
  c.mMusicLevel = Settings.mMusicLevel;
  c.mTrickTips = Settings.mTrickTips;
  c.mScoreDisplay = Settings.mScoreDisplay;
  for (int32_t p = 0; p < 2; p++) {
    const PlayerSettings& s = Settings.mPlayers[p];
    c.mAutokick[p] = s.mAutokick;
    c.mVibration[p] = s.mVibration;
    for (int32_t b = 0; b < 4; b++) c.mButtonMap[p][b] = s.mButtonMap[b];
    const SkaterChoice& choice = Settings.mPlayerChoice[p];
    c.mPlayerSkater[p] = static_cast<int8_t>(choice.mSkater);
    c.mPlayerDeck[p] = static_cast<uint8_t>(choice.mDeck);
    c.mPlayerDeckOwner[p] = static_cast<uint8_t>(choice.mDeckOwner);
    c.mPlayerTruck[p] = static_cast<uint8_t>(choice.mTruck);
  }
  c.mHorseLength = Settings.mHorseLength;
  CopyHorseWord(c.mHorseWord, Settings.mHorseWord, Settings.mHorseLength);
  std::memcpy(c.mInitials, Settings.mInitials, sizeof c.mInitials);
  // Forces an end on the text whatever the source held.
  c.mInitials[3] = 0;
  Settings_UpdateVolumes();
  // Must follow the copy loop, because it reads the button map from Career and not from Settings.
  Career_ApplyButtonMap();
}

void Career_RestoreSettings() {
  const CareerBlock& c = Career;
  Settings.mSfxLevel = c.mSfxLevel;
  Settings.mMusicLevel = c.mMusicLevel;
  Settings_UpdateVolumes();
  Settings.mTrickTips = c.mTrickTips;
  Settings.mScoreDisplay = c.mScoreDisplay;
  for (int32_t p = 0; p < 2; p++) {
    PlayerSettings& s = Settings.mPlayers[p];
    s.mAutokick = c.mAutokick[p];
    s.mVibration = c.mVibration[p];
    for (int32_t b = 0; b < 4; b++) s.mButtonMap[b] = c.mButtonMap[p][b];
  }
  Settings.mHorseLength = c.mHorseLength;
  CopyHorseWord(Settings.mHorseWord, c.mHorseWord, c.mHorseLength);
  std::memcpy(Settings.mInitials, c.mInitials, sizeof Settings.mInitials);
  Settings.mInitials[3] = 0;
  // Comes before the loop, which then writes the two loaded choices over these defaults.
  ResetSelection();
  for (int32_t p = 0; p < 2; p++) {
    int32_t skater = c.mPlayerSkater[p];
    if (skater < 0 || skater >= NUM_ROSTER_ROWS) skater = 0;
    const SkaterChoice choice = {skater, c.mPlayerDeck[p], c.mPlayerDeckOwner[p], c.mPlayerTruck[p]};
    Settings.mPlayerChoice[p] = choice;
    // If both players use the same skater, the second player's choice is the one kept for that
    // row.
    Settings.mSkaterChoice[skater] = choice;
  }
}

void Career_ApplyButtonMap() {
  for (int32_t p = 0; p < 2; p++) {
    PadRecord& pad = PadRecords[p];
    for (int32_t b = 0; b < 4; b++) {
      const int32_t action = Career.mButtonMap[p][b];
      if (action < 0 || action > 3) {
        ZV_ASSERT(0, "Bad button map %d", action);
        continue;
      }
      // Points the action at its physical button, so code that reads by action follows the
      // mapping: button 0 mapped to 2 makes actions[2] point to buttons[0]. A bad entry is skipped
      // and leaves the earlier pointers as they were.
      pad.actions[action] = &pad.buttons[b];
    }
  }
}

// ---- Whole-block operations ------------------------------------------------

void Career_ResetSession() {
  Cheat_ResetSessionFlags();
  Roster_RestoreFlags();
}

void Career_Reset() {
  LevelSelRememberedLevel = 0;
  LevelIndex = 0;

  // Held on the stack across the memset, so that custom skaters outlive a career reset.
  uint8_t custom[CUSTOM_AREA];
  uint8_t tail[TAIL_AREA];
  std::memcpy(custom, Bytes() + offsetof(CareerBlock, mCustom), CUSTOM_AREA);
  std::memcpy(tail, Bytes() + offsetof(CareerBlock, mKept7268), TAIL_AREA);
  std::memset(&Career, 0, sizeof Career);
  Career.mVersion = CAREER_VERSION;
  std::memcpy(Bytes() + offsetof(CareerBlock, mCustom), custom, CUSTOM_AREA);
  std::memcpy(Bytes() + offsetof(CareerBlock, mKept7268), tail, TAIL_AREA);

  ResetHighScores();

  Debug_Printf("Copying Initial Stats\n");
  {
    TrickDatabase db;
    for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) {
      // Needs the custom area back in place, since stat bonuses are read from it. It clears the
      // whole progress record, so stored custom tricks are loaded afterwards.
      Career_ResetSkaterProgress(r, &db);
      if (IsCustomRow(r)) Career_LoadCustomTrickConfig(SkaterManager_GetCustomIndex(r));
    }
    TrickDB_BuildSkaterTricks(&db, 0, 1);
  }

  for (int32_t s = 0; s < NUM_ROSTER_ROWS; s++) {
    SkaterChoice& choice = Settings.mSkaterChoice[s];
    // Ownership has just been reset, so a choice of a deck that is no longer owned returns to deck
    // 0 of the row itself.
    if (!OwnsDeck(choice.mDeckOwner, choice.mDeck)) {
      choice.mDeck = 0;
      choice.mDeckOwner = s;
    }
  }
  for (SkaterChoice& player : Settings.mPlayerChoice) {
    int32_t s = player.mSkater;
    if (s < 0 || s >= NUM_ROSTER_ROWS) s = 0;
    // The players take over their skater's corrected choice, so they cannot keep a deck the reset
    // took away.
    const SkaterChoice& own = Settings.mSkaterChoice[s];
    player.mDeck = own.mDeck;
    player.mDeckOwner = own.mDeckOwner;
    player.mTruck = own.mTruck;
  }

  // Runs after the corrections above, so the block receives the corrected choices.
  Career_StoreSettings();
  Career.mCheats[CHEAT_WEIGHT].mValue = CHEAT_WEIGHT_DEFAULT;
  Career.mHandicap[0] = Career.mHandicap[1] = 0;
  Career_ResetSession();
  MMU_ClearSavedFlag();
}

// Decides whether the block just copied in can be kept. Each failure path leaves a freshly reset
// career behind, so the block is usable whatever is returned.
CareerLoadResult Career_CheckLoaded() {
  const int8_t inUse = Career.mCustom[0].mInUse;
  if (inUse != 0 && inUse != 1) {
    ZV_ASSERT(0, "Corrupt career file. Your custom skaters are gone. Too bad.");
    // Career_Reset carries the custom records over, so damaged ones have to be replaced before it
    // is called.
    Create_ResetAllRecords();
    Career_Reset();
    return CAREER_LOAD_CORRUPT;
  }
  if (Career.mVersion != CAREER_VERSION) {
    ZV_ASSERT(0, "Old career format %06x. Please resave", Career.mVersion);
    Career_Reset();
    return CAREER_LOAD_OLD;
  }
  // Every field used from here on came from the file.
  CheckFields();
  for (int32_t p = 0; p < 2; p++) {
    const int32_t s = Career.mPlayerSkater[p];
    // CheckFields has brought s into range, so it can index the roster. A skater that is not
    // available is replaced by row 0 in its first costume.
    if (SkaterRoster[s].mAvailable) {
      TheSkaterManager.SetSkater(p, s);
      TheSkaterManager.SetCostume(p, Career.mPlayerCostume[p], 0);
    } else {
      TheSkaterManager.SetSkater(p, 0);
      TheSkaterManager.SetCostume(p, 0, 0);
    }
  }
  Career_RestoreSettings();
  Career_ResetSession();
  // Placed after the session reset, which restores the roster flags and could otherwise undo the
  // unlocks.
  Career_UnlockCheatSkaters();
  // Cleared last, so unlocks that merely repeat what was loaded leave no notice pending.
  PendingUnlockNotice = 0;
  CareerNotLoaded = 0;
  return CAREER_LOAD_KEPT;
}

void Career_PrepareSave() {
  Career_StoreSettings();
  for (int32_t p = 0; p < 2; p++) {
    // Career_StoreSettings has already filled the skater from Settings; the manager's current one
    // replaces it, so this order decides which is saved.
    Career.mPlayerSkater[p] = static_cast<int8_t>(TheSkaterManager.GetSkaterId(p));
    Career.mPlayerCostume[p] = static_cast<int8_t>(TheSkaterManager.GetCostume(p));
  }
}

void Career_WriteSaveImage(uint8_t out[CAREER_SAVE_SIZE]) {
  std::memcpy(out, &Career, CAREER_BLOCK_SIZE);
  // Zeroes the rest of the image, so its contents depend on the block alone.
  std::memset(out + CAREER_BLOCK_SIZE, 0, CAREER_SAVE_SIZE - CAREER_BLOCK_SIZE);
}

CareerLoadResult Career_ReadSaveImage(const uint8_t* in, size_t size) {
  // Too little data resets the career without copying any of it; bytes beyond the block size are
  // ignored.
  if (!in || size < CAREER_BLOCK_SIZE) {
    ZV_ASSERT(0, "Short career file (%u bytes)", static_cast<unsigned>(size));
    Career_Reset();
    return CAREER_LOAD_SHORT;
  }
  // Overwrites the live career before any check, so Career_CheckLoaded must follow at once to
  // repair or reset it.
  std::memcpy(&Career, in, CAREER_BLOCK_SIZE);
  return Career_CheckLoaded();
}

