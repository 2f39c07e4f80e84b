// Software decoder for PVRTC at 2 bits per pixel (8 x 4 pixel blocks of 64
// bits in Morton order), for GL drivers without the compressed format.
#pragma once
#include <cstdint>

// Decodes a w x h image (powers of two) from size bytes into w*h RGBA8888
// pixels, top row first. Blocks missing from a short input decode as zero.
void Pvrtc2_Decode(const uint8_t* data, uint32_t size, uint32_t w, uint32_t h, uint8_t* rgba);
// The 64-bit block's index in the data for block (bx, by) of a bw x bh grid.
uint32_t Pvrtc_BlockIndex(uint32_t bx, uint32_t by, uint32_t bw, uint32_t bh);
