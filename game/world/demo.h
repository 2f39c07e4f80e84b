// The demonstration frame loop the placeholder main program runs: flat,
// gouraud and textured console packets drawn from the ordering table at the
// paced 30 frames a second.
#pragma once
#include <cstdint>

// Runs frames until the host's frame count is reached or the window is asked
// to close (the program options decide; no count: until the close).
void Demo_RunFrameLoop();
// One frame's packets into the current buffer (frame number animates them).
void Demo_DrawPackets(uint32_t frame);
// The demo's texture: made on first use, dropped by Demo_Free.
void Demo_Free();
