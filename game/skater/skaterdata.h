// What the skater reads of the career, the roster, the live settings, the
// cheats and the other modes: one place, so the physics never reaches into
// their records directly.
#pragma once
#include <cstdint>

#include "game/skater/cheats.h"
#include "game/skater/roster.h"

class CVesk;
class CBody;

inline int32_t KidModeFlag() { return CheatKidMode; }

inline const int8_t* Physics_GetDeckStats(int32_t row, int32_t deck, int8_t out[3]) {
  const DeckRecord* d = Physics_GetDeck(row, deck);
  for (int i = 0; i < 3; i++) out[i] = d ? int8_t(d->mBoardStats[i]) : 1;
  return out;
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

// Tag: its state (2 while the players tag) and the player who is it.
int32_t Tag_State();
CVesk* Tag_It();
// The level's gap list: a row's name and score.
const char* Gap_RowName(int32_t row);
int32_t Gap_RowScore(int32_t row);
