// The skater manager: which skater each player slot plays.
#pragma once
#include <cstdint>

// Skater id chosen in each player slot.
extern int32_t SelectedSkaters[2];
// Skater id of player slot n (-1 reads slot 0).
int32_t Get_Selected_Skater(int32_t slot);
// Custom-skater slot of a roster row: the custom rows before it.
int32_t SkaterManager_GetCustomIndex(int32_t row);

struct SkaterRosterRow;
// The same count over any roster table of `rows` rows.
int32_t SkaterManager_CountCustomRows(const SkaterRosterRow* roster, int32_t rows, int32_t row);
