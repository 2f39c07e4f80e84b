// Recolouring clothes through their palettes: integer HSV conversions, the
// creator's colour table, the base hues of grey clothing textures, and the
// palette rewrite from a stored table of the loaded colours.
#pragma once
#include <cstdint>

struct PaletteRecord;
class CustomSkater;

// Hue: degrees << 20; saturation 0 .. 1 << 20; value: largest 8-bit component << 12.
constexpr int32_t HSV_ONE = 1 << 20;
constexpr int32_t HSV_FULL_TURN = 360 << 20;

// One loaded colour of a palette (16 bytes in a slot buffer).
struct HSVEntry {
  int32_t hue;
  int32_t saturation;
  int32_t value;
  uint32_t semi;  // the colour's 0x8000 bit
};
static_assert(sizeof(HSVEntry) == 16);

struct CreatorColour {
  int32_t hue;         // degrees
  int32_t saturation;  // factor, 128 unchanged
  int32_t value;       // factor, 128 unchanged
};
constexpr int32_t CREATOR_COLOURS = 36;
// Index 0 means no change; its row is not used.
extern const CreatorColour CreatorColourTable[CREATOR_COLOURS];

struct DefaultHue {
  const char* name;
  int32_t hue;  // degrees
};
// Closed by a row with an empty name.
extern const DefaultHue DefaultHueTable[];

void Colour_RGBToHSV(int32_t r, int32_t g, int32_t b, int32_t* hue, int32_t* saturation, int32_t* value);
void Colour_HSVToRGB(int hue, int saturation, int value, uint8_t* r, uint8_t* g, uint8_t* b);
// Every colour of the palette (16 or 256) into the entry of the same index.
void Colour_PaletteToHSV(const PaletteRecord* palette, HSVEntry* buffer);
// Entry n as degrees, 0..255 and 0..255.
void Colour_GetHSVEntry(int32_t n, const HSVEntry* buffer, int32_t* hue, int32_t* saturation, int32_t* value);
// Rewrites the palette from the buffer; entries below `count` are shifted and scaled.
void Colour_RecolourPalette(PaletteRecord* palette, const HSVEntry* buffer, int32_t shift, int32_t saturation,
                            int32_t value, int32_t count);
// Colour index to degrees and factors; index 0 gives -1, -1, -1.
void Create_ColourIndexToHSV(int32_t index, int32_t* hue, int32_t* saturation, int32_t* value);
// 1 and the row's hue when the texture name is in DefaultHueTable (any case).
int32_t Create_FindDefaultHue(CustomSkater* skater, const char* name, int32_t* hue, int32_t* saturation,
                              int32_t* value);
