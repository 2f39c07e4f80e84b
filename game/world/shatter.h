// Breakable glass and the shattering of model faces.
#pragma once
#include <cstdint>

class CItem;

// Breaks the item's faces (only the breakable ones when onlyBreakable is
// set) and hides it when hide is set and a face broke; 1 when any face broke.
int32_t Shatter_ShatterItem(CItem* item, int32_t onlyBreakable, int32_t hide);
