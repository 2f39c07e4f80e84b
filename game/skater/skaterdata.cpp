#include "game/skater/skaterdata.h"

#include "game/skater/career.h"
#include "pc/debug.h"

int32_t CamNoProbeFlag = 0;
int32_t CamNoLagFlag = 0;
int32_t LowGravityFlag = 0;
int32_t StatOverrideFlag = 0;
int32_t KidModeCheat = 0;

SkaterDataOverride SkaterData = {{1, 1}, {0, 0}, {0, 0}, {}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 1, 0};

void SkaterData_Reset() {
  SkaterData = SkaterDataOverride{};
  for (int p = 0; p < 2; p++) SkaterData.autokick[p] = PlayerControls[p].mFlags[0];
  for (int8_t& s : SkaterData.rosterStats) s = 5;
  SkaterData.decksOwned = 1;
}

// Until the roster holds decks every row rides one plain board.
static const DeckRecord PlainDeck = {"dkgdeck.bmp", {1, 1, 1}};

const DeckRecord* Physics_GetDeck(int32_t row, int32_t deck) {
  ZV_ASSERT(row >= 0 && row < NUM_ROSTER_ROWS, "illegal set number");
  const bool custom = row >= 0 && row < NUM_ROSTER_ROWS && (Roster_Flags(row) & ROSTER_CUSTOM);
  const int32_t limit = custom ? 20 : 8;
  ZV_ASSERT(deck >= 0 && deck < limit, "illegal deck number");
  return &PlainDeck;
}

int32_t Level_IsCompetition(int32_t) { return 0; }
int32_t Settings_RunLength() { return 7230; }
int32_t Settings_Autokick(int32_t player) { return (player >= 0 && player < 2) ? SkaterData.autokick[player] : 0; }
int32_t Settings_Turning(int32_t player) { return (player >= 0 && player < 2) ? SkaterData.turning[player] : 0; }
int32_t Settings_Handicap(int32_t player) { return (player >= 0 && player < 2) ? SkaterData.handicap[player] : 0; }
int32_t Settings_Vibration(int32_t player) { return (player >= 0 && player < 2) ? PlayerControls[player].mFlags[1] : 0; }
int32_t Skater_ProgressStat(int32_t, int32_t stat) {
  return (stat >= 0 && stat < 10) ? SkaterData.progressStats[stat] : 0;
}
uint32_t Skater_DecksOwned(int32_t) { return SkaterData.decksOwned; }
int32_t Roster_StatByte(int32_t, int32_t stat) { return (stat >= 0 && stat < 10) ? SkaterData.rosterStats[stat] : 0; }
uint32_t Roster_Flags(int32_t row) {
  if (row < 0 || row >= NUM_ROSTER_ROWS) return 0;
  return SkaterRoster[row].mFlags | SkaterData.rosterFlags;
}
int32_t Tag_StatMod(CVesk*, int32_t, int32_t value) { return value; }
void PowerUp_TryCollect(CBody*, CVesk*) {}
int32_t Tag_State() { return 0; }
CVesk* Tag_It() { return nullptr; }
const char* Gap_RowName(int32_t) { return ""; }
int32_t Gap_RowScore(int32_t) { return 0; }
void Career_GotGap(int32_t) {}
