// Until the competitions exist the heat has no title to show.
#include "game/skater/competition.h"

void Competition_StartHeatTitle() {}
void Competition_DrawTitle() {}
