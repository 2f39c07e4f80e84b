// The particle renderer: every live bit of the 13 lists projected for the
// current view into console primitives in the view's ordering table.
#pragma once
#include <cstdint>

// Draws all bits for the view that M3d_BeginViewport made current; stops at
// the first primitive that would pass PrimLimit.
void Bit_RenderAll();

// The float depth word of a primitive linked into `slot` of the current
// view's table: -1.0 in the main table, else near / (4 * slot), near / 1.0 at slot 0.
float Bit_DepthWord(uint32_t slot);
