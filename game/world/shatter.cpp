#include "game/world/shatter.h"

// Until breakable glass exists nothing breaks.
int32_t Shatter_ShatterItem(CItem*, int32_t, int32_t) { return 0; }
