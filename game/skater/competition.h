// Competitions and judges: the heat title that the camera's fly-in shows.
#pragma once

// Sets the heat up at the first heat of the first competitor and starts the
// heat title's scroll.
void Competition_StartHeatTitle();
// Draws the heat title for the frame.
void Competition_DrawTitle();
