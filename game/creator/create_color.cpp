#include "game/creator/create_color.h"

// Stands in until the recolouring is built: a plain mid grey.
void Colour_HSVToRGB(int, int, int, uint8_t* r, uint8_t* g, uint8_t* b) {
  if (r) *r = 128;
  if (g) *g = 128;
  if (b) *b = 128;
}
