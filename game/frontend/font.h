// Bitmap fonts: 4-bit glyph images read from ".fnt" files, a 256-entry
// character table, colour escapes, justification on the 512 x 240 virtual
// screen, a 20.12 scale and an optional per-letter text effect. Loaded fonts
// live in eight named slots; copies share the loaded font's glyph images.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

class SlicedImage2;
class TextEffect;

enum : uint32_t { FONT_JUSTIFY_LEFT = 0, FONT_JUSTIFY_CENTRE = 1, FONT_JUSTIFY_RIGHT = 2 };
enum : uint32_t { FONT_VJUSTIFY_TOP = 0, FONT_VJUSTIFY_CENTRE = 1, FONT_VJUSTIFY_BOTTOM = 2, FONT_VJUSTIFY_BASELINE = 3 };
enum : uint32_t { FONT_MAP_FULL = 0, FONT_MAP_DIGITS = 1, FONT_MAP_LOWER = 2 };

// Escape codes that Font::GetEscapeCode returns (0: no escape).
enum : uint8_t {
  FONT_ESC_RESTORE = 254,  // ">", "]", "}"
  FONT_ESC_BLUE = 253,     // "["
  FONT_ESC_ORANGE = 252,   // "{"
  FONT_ESC_GREY = 251,     // "<"
  FONT_ESC_SWALLOW = 250,  // "^"
  FONT_ESC_RED = 249,      // "|"
  FONT_ESC_GREEN = 248,    // "~"
};

constexpr uint32_t FONT_PALETTE_NONE = 0xFFFFFFFFu;
constexpr uint8_t FONT_CHAR_NOTHING = 255;
// Print keeps per-character positions for this many characters.
constexpr int32_t FONT_MAX_PRINT_CHARS = 64;
// Font_FitText refuses texts this long or longer.
constexpr int32_t FONT_FIT_MAX_TEXT = 128;

// The ".fnt" layout: the glyph count, 16 bytes per glyph record, a palette of
// 16 console colours, then the pixel blocks.
constexpr uint32_t FNT_GLYPH_RECORD_SIZE = 16;
constexpr uint32_t FNT_PALETTE_SIZE = 32;
// A file of this size or less cannot be a font.
constexpr int32_t FNT_MIN_FILE_SIZE = 40;
// The character table holds glyph indexes in a byte and 255 means nothing, so
// the blank glyph N must stay below 255.
constexpr uint32_t FNT_MAX_GLYPHS = 254;

struct FontGlyph {
  SlicedImage2* image;
  uint8_t width;   // pixels
  uint8_t height;  // rows
  uint8_t ascent;  // rows above the baseline
};

// True when `size` bytes hold a whole font: a glyph count with room for its
// records, palette and every pixel block, each glyph's stride matching its
// width. Reports why not.
bool Font_CheckFile(const uint8_t* data, uint32_t size);

class Font : public CClass {
 public:
  // Only the palette is set ("none"); meant to be assigned from a loaded font.
  Font();
  // From a ".fnt" image that Font_CheckFile accepted (Font_AddSlot checks).
  Font(const uint8_t* data, uint32_t size);
  // Copies every field, the glyph table pointer and palette included: the
  // copy shares the loaded font's glyphs and frees nothing.
  Font(const Font&) = default;
  Font& operator=(const Font&) = default;
  ~Font() override;

  // (x, y) on the virtual screen; a non-zero layer flag puts every glyph at
  // the far end of the ordering table. Draws at most 64 characters.
  virtual void Print(int32_t x, int32_t y, const char* text, int32_t layer);

  int32_t GetStringWidth(const char* text) const;
  int32_t GetMaxAscent(const char* text) const;
  int32_t GetMaxDescent(const char* text) const;
  int32_t GetStringHeight(const char* text) const;
  int32_t GetCharWidth(char c) const;
  int32_t GetFixedPitchWidth(const char* text) const;

  void SetColour(uint32_t r, uint32_t g, uint32_t b);
  void SetTextEffect(TextEffect* effect) { mTextEffect = effect; }
  TextEffect* GetTextEffect() const { return mTextEffect; }
  void SetMapping(uint32_t mode);
  uint8_t MapChar(uint8_t c) const;
  static uint8_t GetEscapeCode(char c);
  void HandleEscape(char c);
  // Frees the glyph images, the glyph table and the palette slot (only the
  // font in its slot does this, through Font_Unload).
  void FreeGlyphs();

  // The glyph a character-table entry names; entries past the blank glyph
  // (a digits font without ":" or a lower-case mapping on a short font) draw
  // the blank glyph. Null for a font without glyphs.
  const FontGlyph* Glyph(uint8_t entry) const;

  uint32_t mHJustify;
  uint32_t mVJustify;
  int32_t mSpacing;
  uint32_t mRed, mGreen, mBlue;
  uint32_t mFixedPitch;
  int32_t mScale;
  FontGlyph* mGlyphs;  // N + 1 entries, entry N the blank glyph
  uint32_t mGlyphCount;
  uint32_t mPalette;
  TextEffect* mTextEffect;
  uint32_t mMapping;
  uint8_t mSavedColour[3];
  uint8_t mCharTable[256];
};

// The eight font slots; a slot is free while its pointer is null. Emptying a
// slot leaves its name.
constexpr int32_t FONT_SLOT_COUNT = 8;
constexpr int32_t FONT_NAME_SIZE = 16;
struct FontSlotsRecord {
  Font* fonts[FONT_SLOT_COUNT];
  char names[FONT_SLOT_COUNT][FONT_NAME_SIZE];
};
extern FontSlotsRecord FontSlots;

// Null when the file is missing, too small or does not hold together, or no
// slot is free; texts in such a font are skipped by its users.
Font* Font_Load(const char* name);
Font* Font_AddSlot(const uint8_t* data, uint32_t size, const char* name);
int32_t Font_IsLoaded(const char* name);
Font* Font_Get(const char* name);
void Font_Unload(const char* name);
void Font_ClearSlots();

// Shortens `text` in place with "..." until it fits `maxWidth` with room for
// three more dots; returns the last measured width.
int32_t Font_FitText(Font* font, char* text, int32_t maxWidth);
