// Recolouring: hue, saturation and value to a colour.
#pragma once
#include <cstdint>

void Colour_HSVToRGB(int hue, int saturation, int value, uint8_t* r, uint8_t* g, uint8_t* b);
