// What the skater reads of the career, the roster, the live settings, the
// cheats and the other modes: one place, so the physics never reaches into
// their records directly.
#pragma once
#include <cstdint>

class CVesk;
class CBody;

// Cheat flags of the cheat entry.
extern int32_t CamNoProbeFlag;
extern int32_t CamNoLagFlag;
extern int32_t LowGravityFlag;
extern int32_t StatOverrideFlag;  // 0: none, else the stat every stat reads (in points)
extern int32_t KidModeCheat;
inline int32_t KidModeFlag() { return KidModeCheat; }

// A deck record: its bitmap name and the board stats (weight, speed, durability).
struct DeckRecord {
  const char* mBitmap;
  int8_t mStats[3];
};
// The deck record of a roster row; reports a bad row or deck and gives deck 0 of row 0.
const DeckRecord* Physics_GetDeck(int32_t row, int32_t deck);
inline const int8_t* Physics_GetDeckStats(int32_t row, int32_t deck) {
  const DeckRecord* d = Physics_GetDeck(row, deck);
  return d ? d->mStats : nullptr;
}

int32_t Level_IsCompetition(int32_t level);
int32_t Settings_RunLength();
int32_t Settings_Autokick(int32_t player);
int32_t Settings_Turning(int32_t player);
int32_t Settings_Handicap(int32_t player);
int32_t Settings_Vibration(int32_t player);
int32_t Skater_ProgressStat(int32_t row, int32_t stat);
uint32_t Skater_DecksOwned(int32_t row);
int32_t Roster_StatByte(int32_t row, int32_t stat);
uint32_t Roster_Flags(int32_t row);
// Two-player tag's stat change.
int32_t Tag_StatMod(CVesk* skater, int32_t stat, int32_t value);
// A power-up the skater's motion met.
void PowerUp_TryCollect(CBody* powerUp, CVesk* skater);

// Test seams for the values above that have no record yet.
struct SkaterDataOverride {
  int32_t autokick[2];
  int32_t turning[2];
  int32_t handicap[2];
  int8_t progressStats[10];
  int8_t rosterStats[10];
  uint32_t decksOwned;
  uint32_t rosterFlags;
};
extern SkaterDataOverride SkaterData;
void SkaterData_Reset();

// Tag: its state (2 while the players tag) and the player who is it.
int32_t Tag_State();
CVesk* Tag_It();
// The level's gap list: a row's name and score; a gap credited to the career.
const char* Gap_RowName(int32_t row);
int32_t Gap_RowScore(int32_t row);
void Career_GotGap(int32_t row);
