// Texture and colour animation of loaded model files: the texture-wibble
// packet scrolls and wobbles the (u, v) bytes of listed faces, the colour-pulse
// packet cycles colour-table entries through keyed colours. Both change the
// region's model file in place and are stepped by the renderer's views.
#pragma once
#include <cstdint>

// Phase of the sine wobble, set by each texture step.
extern int32_t M3dWibblePhase;

// region: a region index; -1 or 255 (and anything past the regions) is none.
void M3d_UpdateTextureWibble(int32_t region);
void M3d_UpdateColourPulse(int32_t region);

// Wibble offset of a corner's u (A) or v (B) coordinate; corner: its four
// bytes (base u, base v, u wibble byte, v wibble byte).
int32_t M3d_GetWibbleOffsetA(const uint8_t* corner);
int32_t M3d_GetWibbleOffsetB(const uint8_t* corner);

// Bound on the window adjustment of one face's corners.
constexpr int32_t WIBBLE_WINDOW_STEPS = 256;
