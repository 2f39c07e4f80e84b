/*
 * Reads single values out of the level table, settings, career, roster and gap list without
 * changing them. Lookups that reject an index answer 0, so a caller can't tell a refused index
 * from a stored zero; the gap name answers an empty string instead. Both gap lookups fetch their
 * row through GapRowAt and share its limits.
 */
#include "game/skater/skaterdata.h"

#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "game/world/trig.h"

#include <cstring>

#include "pc/debug.h"

int32_t Level_IsCompetition(int32_t level) {
  if (level < 0 || level >= NUM_LEVELS) return 0;
  // Bits above the low byte don't count: a word of 0x0100 gives 0, 0x0101 gives 1.
  return (LevelTable[level].mCompetition & 0xFF) != 0 ? 1 : 0;
}
int32_t Settings_RunLength() { return Settings.mRunLength; }
int32_t Settings_Autokick(int32_t player) {
  return (player >= 0 && player < SETTINGS_PLAYERS) ? Settings.mPlayers[player].mAutokick : 0;
}
int32_t Settings_Turning(int32_t player) {
  return (player >= 0 && player < SETTINGS_PLAYERS) ? Settings.mPlayers[player].mTurning : 0;
}
int32_t Settings_Handicap(int32_t player) { return (player >= 0 && player < 2) ? Career.mHandicap[player] : 0; }
int32_t Settings_Vibration(int32_t player) {
  return (player >= 0 && player < SETTINGS_PLAYERS) ? Settings.mPlayers[player].mVibration : 0;
}
int32_t Skater_ProgressStat(int32_t row, int32_t stat) {
  const SkaterProgress* p = Career_GetSkaterProgress(row);
  return (p != nullptr && stat >= 0 && stat < NUM_STATS) ? p->mStats[stat] : 0;
}
uint32_t Skater_DecksOwned(int32_t row) {
  const SkaterProgress* p = Career_GetSkaterProgress(row);
  return p != nullptr ? p->mDecksOwned : 0;
}
int32_t Roster_StatByte(int32_t row, int32_t stat) {
  if (row < 0 || row >= NUM_ROSTER_ROWS || stat < 0 || stat >= NUM_STATS) return 0;
  return SkaterRoster[row].mStats[stat];
}
uint32_t Roster_Flags(int32_t row) {
  if (row < 0 || row >= NUM_ROSTER_ROWS) return 0;
  return SkaterRoster[row].mFlags;
}

// The gap list the game launch chose.
static const GapRow* GapRowAt(int32_t row) {
  // Only negative rows are refused: the caller must keep the row inside the chosen list, whose
  // length isn't known here.
  if (TrigGapList == nullptr || row < 0) return nullptr;
  return &TrigGapList[row];
}
// The panel keeps the pointer for the whole combo: the row's own field when
// its name ends inside it, a copy only for a name that fills the field.
const char* Gap_RowName(int32_t row) {
  static char name[GAP_NAME_SIZE + 1];
  const GapRow* g = GapRowAt(row);
  if (g == nullptr) return "";
  // A 35-character name leaves room for its zero and is returned in place; one of 36 goes through
  // the static buffer, which the next such name overwrites.
  if (strnlen(g->mName, GAP_NAME_SIZE) < size_t(GAP_NAME_SIZE)) return g->mName;
  std::memcpy(name, g->mName, GAP_NAME_SIZE);
  name[GAP_NAME_SIZE] = 0;
  return name;
}
int32_t Gap_RowScore(int32_t row) {
  const GapRow* g = GapRowAt(row);
  return g ? g->mScore : 0;
}
