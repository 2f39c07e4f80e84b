/*
 * Turns a packed glyph file into images and prints text with them. Font_Load reads the file into a
 * temporary buffer; Font_AddSlot finds a free slot and has Font_CheckFile walk the bytes before
 * the constructor builds the images. SetMapping caches MapChar's answers in mCharTable, which the
 * string measurements and Print read, so a mapping change has to go through it. Sizes are
 * multiplied by mScale, where 4096 is 1.0, and shifted back down by 12 bits. Font_Unload runs
 * FreeGlyphs before the delete, since the destructor frees nothing.
 */
#include "game/frontend/font.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/palette.h"
#include "game/skater/texteffect.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/platform/bytes.h"

FontSlotsRecord FontSlots = {};

namespace {

// Punctuation of the full mappings, in glyph order from 36 (":" is 38).
struct PunctGlyph {
  char c;
  uint8_t glyph;
};
// The indexes continue after 26 letters (0 to 25) and 10 digits (26 to 35). MapChar checks each
// against the glyph count: a font of 40 glyphs has "." (39) but shows the blank for "," (40).
constexpr PunctGlyph kPunctuation[] = {{'?', 36}, {'!', 37}, {':', 38}, {'.', 39}, {',', 40},
                                       {'-', 41}, {'%', 42}, {'+', 43}, {'\'', 44}, {'#', 45},
                                       {'/', 46}, {'$', 47}, {'_', 48}};
constexpr uint8_t FONT_DIGITS_COLON_GLYPH = 10;
constexpr uint8_t FONT_LOWER_FIRST_GLYPH = 49;
// A byte holds two 4-bit pixels, so the blank glyph alternates between palette entries 1 and 2.
constexpr uint8_t FONT_BLANK_BYTE = 0x12;

// Called with the glyph count itself, it gives the palette's offset: 50 glyphs put it at 4 + 50 *
// 16 = 804.
uint32_t GlyphRecordAt(uint32_t index) { return 4 + index * FNT_GLYPH_RECORD_SIZE; }

// Bytes of a glyph's pixel block, padding included.
uint32_t BlockBytes(uint32_t stride, uint32_t height) {
  // The stride counts 16-bit units, and an odd total is padded to keep blocks a multiple of 4
  // bytes. Width 10 and height 5 give stride 3, 15 units, 30 bytes and 2 of padding: 32.
  const uint32_t units = stride * height;
  return units * 2 + ((units & 1) ? 2 : 0);
}

// Four 4-bit pixels fill one 16-bit unit, rounded up: width 9 needs 3 units.
uint32_t StrideFor(uint32_t width) { return (width + 3) / 4; }

// Builds one glyph image over its own copy of a pixel block.
SlicedImage2* MakeGlyphImage(const uint8_t* block, uint32_t blockBytes, uint32_t width, uint32_t height,
                             uint16_t* converted, uint16_t clut) {
  // Copying the block lets callers drop theirs as soon as this returns: the constructor frees the
  // blank's buffer and Font_Load the whole file. An empty block still gets 4 bytes, so the pointer
  // is real memory.
  auto* pixels = static_cast<uint8_t*>(Mem_Alloc(blockBytes ? blockBytes : 4, 0, 1));
  if (blockBytes) std::memcpy(pixels, block, blockBytes);
  PendingImageTexture =
      Tex_CreateFromPixels(pixels, static_cast<int32_t>(width), static_cast<int32_t>(height), converted, 16, nullptr);
  SlicedImage2* image = SlicedImage2::SlicedImage2FromData(pixels, static_cast<int32_t>(width),
                                                           static_cast<int32_t>(height), 0, 0, 4, clut);
  image->mModulate = 1;
  image->mHAnchor = 0;
  image->mVAnchor = 0;
  return image;
}

// The shift rounds down, also for negative offsets: 14 pixels at scale 2048 are 28672, which gives
// 7.
int32_t ScaleDown(int64_t v) { return static_cast<int32_t>(v >> 12); }

}  // namespace

// ---- The file ----------------------------------------------------------------

bool Font_CheckFile(const uint8_t* data, uint32_t size) {
  // Has to come before the count is read, which takes four bytes of the buffer.
  if (!data || size <= static_cast<uint32_t>(FNT_MIN_FILE_SIZE)) {
    ZV_ASSERT(false, "unlikely font file size");
    return false;
  }
  const uint32_t n = Le32(data);
  if (n == 0 || n > FNT_MAX_GLYPHS) {
    ZV_ASSERT(false, "font file holds %u glyphs", n);
    return false;
  }
  // Records and palette must fit before the loop reads any record. For 50 glyphs the first pixel
  // block starts at 4 + 800 + 32 = 836. The sum is 64-bit so it cannot wrap past the size test.
  uint64_t at = GlyphRecordAt(n) + uint64_t{FNT_PALETTE_SIZE};
  if (at > size) {
    ZV_ASSERT(false, "font file too short for %u glyph records", n);
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* r = data + GlyphRecordAt(i);
    // Height and width are cut to a byte here because FontGlyph stores them in one; a record width
    // of 256 counts as 0 and is refused.
    const uint32_t stride = Le32(r), height = Le32(r + 4) & 0xFF, width = Le32(r + 12) & 0xFF;
    if (width == 0 || height == 0 || stride != StrideFor(width)) {
      ZV_ASSERT(false, "font glyph %u: stride %u for width %u, height %u", i, stride, width, height);
      return false;
    }
    // The file has no offsets for the blocks: each starts where the one before ends, so one wrong
    // size would shift all later glyphs.
    at += BlockBytes(stride, height);
    if (at > size) {
      ZV_ASSERT(false, "font glyph %u pixels lie outside the file", i);
      return false;
    }
  }
  return true;
}

// ---- Font ----------------------------------------------------------------------

Font::Font()
    : mHJustify(0),
      mVJustify(0),
      mSpacing(0),
      mRed(0),
      mGreen(0),
      mBlue(0),
      mFixedPitch(0),
      mScale(0),
      mGlyphs(nullptr),
      mGlyphCount(0),
      mPalette(FONT_PALETTE_NONE),
      mTextEffect(nullptr),
      mMapping(0),
      mSavedColour{0, 0, 0},
      mCharTable{} {}

// Builds n glyph images and a blank one, all on one palette. Data under four bytes or a count out
// of range leaves mGlyphs null, which printing and measuring test for before touching a glyph.
Font::Font(const uint8_t* data, uint32_t size) : Font() {
  mSpacing = 4;
  mRed = mGreen = mBlue = 128;
  mScale = 4096;
  if (!data || size < 4) return;
  mGlyphCount = Le32(data);
  // The count must be set first: MapChar uses it as the index of the blank glyph.
  SetMapping(FONT_MAP_FULL);
  if (mGlyphCount == 0 || mGlyphCount > FNT_MAX_GLYPHS) {
    mGlyphCount = 0;
    return;
  }
  const uint32_t n = mGlyphCount;
  mGlyphs = static_cast<FontGlyph*>(Mem_NewObject(static_cast<uint32_t>(sizeof(FontGlyph)) * (n + 1)));

  // With no palette slot free the font still loads, using clut 0; mPalette then stays "none" so
  // that FreeGlyphs does not release a slot it never had.
  const int32_t slot = Pal_Alloc16();
  const uint16_t clut = slot >= 0 ? Pal_ClutWord16(slot) : 0;
  mPalette = slot >= 0 ? clut : FONT_PALETTE_NONE;
  uint16_t colours[16];
  const uint32_t paletteAt = GlyphRecordAt(n);
  for (uint32_t i = 0; i < 16; ++i) colours[i] = Le16(data + paletteAt + 2 * i);
  Clut_ConvertColours(colours, 16);

  uint32_t at = paletteAt + FNT_PALETTE_SIZE;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* r = data + GlyphRecordAt(i);
    const uint32_t stride = Le32(r);
    FontGlyph& g = mGlyphs[i];
    g.height = static_cast<uint8_t>(Le32(r + 4));
    g.ascent = static_cast<uint8_t>(Le32(r + 8));
    g.width = static_cast<uint8_t>(Le32(r + 12));
    const uint32_t bytes = BlockBytes(stride, g.height);
    // The checked file always has the block; a short one builds an empty glyph.
    const bool inside = static_cast<uint64_t>(at) + bytes <= size;
    std::vector<uint8_t> none;
    const uint8_t* block = data + at;
    if (!inside) {
      none.assign(bytes, 0);
      block = none.data();
    }
    g.image = MakeGlyphImage(block, bytes, g.width, g.height, colours, clut);
    at += bytes;
  }
  // The blank takes glyph 0's size, so an unmapped character shows as a filled cell instead of
  // vanishing from the text.
  FontGlyph& blank = mGlyphs[n];
  blank.width = mGlyphs[0].width;
  blank.height = mGlyphs[0].height;
  blank.ascent = mGlyphs[0].ascent;
  const uint32_t bytes = BlockBytes(StrideFor(blank.width), blank.height);
  auto* temp = static_cast<uint8_t*>(Mem_Alloc(bytes ? bytes : 4, 0, 1));
  std::memset(temp, FONT_BLANK_BYTE, bytes);
  blank.image = MakeGlyphImage(temp, bytes, blank.width, blank.height, colours, clut);
  Mem_Free(temp);
}

Font::~Font() = default;

// The loop runs up to and including mGlyphCount, because the blank glyph sits there. Clearing both
// members makes a second call do nothing. Copies still hold the old table pointer, so they must
// not be used after this.
void Font::FreeGlyphs() {
  if (mGlyphs) {
    for (uint32_t i = 0; i <= mGlyphCount; ++i) delete mGlyphs[i].image;
    Mem_DeleteObject(mGlyphs);
    mGlyphs = nullptr;
  }
  if (mPalette != FONT_PALETTE_NONE) Pal_Free16(static_cast<uint16_t>(mPalette));
  mPalette = FONT_PALETTE_NONE;
}

// Callers filter out FONT_CHAR_NOTHING first; passed in here, its value 255 would yield the blank
// glyph.
const FontGlyph* Font::Glyph(uint8_t entry) const {
  if (!mGlyphs) return nullptr;
  return &mGlyphs[entry <= mGlyphCount ? entry : mGlyphCount];
}

// Zero means an ordinary character, so the result doubles as a test. The three closing brackets
// are interchangeable: each restores, whichever one opened.
uint8_t Font::GetEscapeCode(char c) {
  switch (c) {
    case '[': return FONT_ESC_BLUE;
    case '{': return FONT_ESC_ORANGE;
    case '<': return FONT_ESC_GREY;
    case '|': return FONT_ESC_RED;
    case '~': return FONT_ESC_GREEN;
    case '>':
    case ']':
    case '}': return FONT_ESC_RESTORE;
    case '^': return FONT_ESC_SWALLOW;
    default: return 0;
  }
}

// Only one colour is remembered, so pairs do not nest: in "[a{b}c]" the "{" saves blue over the
// first colour, and both closers give back blue.
void Font::HandleEscape(char c) {
  auto open = [this](uint32_t r, uint32_t g, uint32_t b) {
    mSavedColour[0] = static_cast<uint8_t>(mRed);
    mSavedColour[1] = static_cast<uint8_t>(mGreen);
    mSavedColour[2] = static_cast<uint8_t>(mBlue);
    SetColour(r, g, b);
  };
  switch (GetEscapeCode(c)) {
    case FONT_ESC_BLUE: open(0, 128, 255); break;
    case FONT_ESC_ORANGE: open(255, 128, 0); break;
    case FONT_ESC_GREY: open(64, 64, 64); break;
    case FONT_ESC_RED: open(128, 64, 64); break;
    case FONT_ESC_GREEN: open(64, 128, 64); break;
    case FONT_ESC_RESTORE: SetColour(mSavedColour[0], mSavedColour[1], mSavedColour[2]); break;
    case FONT_ESC_SWALLOW: break;
    default: ZV_ASSERT(false, "Not an escape code"); break;
  }
}

// Spaces and escapes are sorted out before any glyph lookup, so they never reach the punctuation
// table. In the full mapping "b" shares glyph 1 with "B", in the lower-case mapping it is 50, and
// "7" is 33 in both.
uint8_t Font::MapChar(uint8_t c) const {
  const uint8_t blank = static_cast<uint8_t>(mGlyphCount);
  if (mMapping > FONT_MAP_LOWER) return blank;
  if (c == ' ' || GetEscapeCode(static_cast<char>(c)) != 0) return FONT_CHAR_NOTHING;
  if (mMapping == FONT_MAP_DIGITS) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c == ':') return FONT_DIGITS_COLON_GLYPH;
    return blank;
  }
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
  if (c >= 'a' && c <= 'z')
    return static_cast<uint8_t>(mMapping == FONT_MAP_LOWER ? FONT_LOWER_FIRST_GLYPH + (c - 'a') : c - 'a');
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(26 + (c - '0'));
  for (const PunctGlyph& p : kPunctuation)
    if (p.c == static_cast<char>(c)) return mGlyphCount > p.glyph ? p.glyph : blank;
  return blank;
}

// Refills the whole table, since each entry depends on the mode and the glyph count. An unknown
// mode maps every character to the blank.
void Font::SetMapping(uint32_t mode) {
  mMapping = mode;
  if (mode > FONT_MAP_LOWER) ZV_ASSERT(false, "Unrecognized char mapping");
  for (uint32_t c = 0; c < 256; ++c) mCharTable[c] = MapChar(static_cast<uint8_t>(c));
}

void Font::SetColour(uint32_t r, uint32_t g, uint32_t b) {
  mRed = r;
  mGreen = g;
  mBlue = b;
}

// Each glyph adds its width and the spacing, the last one too; a space adds glyph 0's width alone
// and an escape nothing. With glyph 0 ("A") 8 wide, spacing 4 and scale 4096, "A A" gives 12 + 8 +
// 12 = 32.
int32_t Font::GetStringWidth(const char* text) const {
  if (!text || !mGlyphs) return 0;
  const int64_t width0 = mGlyphs[0].width;
  int64_t sum = 0;
  for (const char* p = text; *p; ++p) {
    const uint8_t entry = mCharTable[static_cast<uint8_t>(*p)];
    if (entry != FONT_CHAR_NOTHING) sum += mSpacing + Glyph(entry)->width;
    else if (!GetEscapeCode(*p)) sum += width0;
  }
  return ScaleDown(sum * mScale);
}

int32_t Font::GetMaxAscent(const char* text) const {
  if (!text || !mGlyphs) return 0;
  int32_t best = 0;
  for (const char* p = text; *p; ++p) {
    const uint8_t entry = mCharTable[static_cast<uint8_t>(*p)];
    if (entry != FONT_CHAR_NOTHING && Glyph(entry)->ascent > best) best = Glyph(entry)->ascent;
  }
  return ScaleDown(static_cast<int64_t>(best) * mScale);
}

// Rows below the baseline are height less ascent. Starting from 0 keeps a glyph that ends above
// the baseline from giving a negative descent.
int32_t Font::GetMaxDescent(const char* text) const {
  if (!text || !mGlyphs) return 0;
  int32_t best = 0;
  for (const char* p = text; *p; ++p) {
    const uint8_t entry = mCharTable[static_cast<uint8_t>(*p)];
    if (entry == FONT_CHAR_NOTHING) continue;
    const FontGlyph* g = Glyph(entry);
    if (g->height - g->ascent > best) best = g->height - g->ascent;
  }
  return ScaleDown(static_cast<int64_t>(best) * mScale);
}

int32_t Font::GetStringHeight(const char* text) const { return GetMaxAscent(text) + GetMaxDescent(text); }

// The fixed cell is glyph 0's width plus spacing for every character but an escape; only the colon
// of a digits font uses its own width.
int32_t Font::GetCharWidth(char c) const {
  if (GetEscapeCode(c)) return 0;
  if (mMapping > FONT_MAP_LOWER) {
    ZV_ASSERT(false, "Unrecognized char mapping");
    return 0;
  }
  if (!mGlyphs) return 0;
  int64_t width = mGlyphs[0].width;
  if (mMapping == FONT_MAP_DIGITS && c == ':') width = Glyph(FONT_DIGITS_COLON_GLYPH)->width;
  return ScaleDown((width + mSpacing) * mScale);
}

int32_t Font::GetFixedPitchWidth(const char* text) const {
  if (!text) return 0;
  int32_t sum = 0;
  for (const char* p = text; *p; ++p) sum += GetCharWidth(*p);
  return sum;
}

// Works in two passes because justification needs the width and extents of the whole text before
// the first glyph can be placed.
void Font::Print(int32_t x, int32_t y, const char* text, int32_t layer) {
  if (!text || !mGlyphs) return;
  int32_t count = static_cast<int32_t>(std::strlen(text));
  if (count > FONT_MAX_PRINT_CHARS) {
    ZV_ASSERT(false, "too many characters");
    count = FONT_MAX_PRINT_CHARS;
  }
  if (mScale == 0 && !mFixedPitch) return;

  // Pass 1: the offsets of every glyph from the start and the baseline.
  int32_t offX[FONT_MAX_PRINT_CHARS], offY[FONT_MAX_PRINT_CHARS];
  // Positions before the text effect moves the letter; AfterLetter gets them along with the moved
  // height.
  int32_t preX[FONT_MAX_PRINT_CHARS], preY[FONT_MAX_PRINT_CHARS];
  const int64_t scale = mScale;
  const int64_t width0 = mGlyphs[0].width;
  int64_t pos = 0, ascent = 0, descent = 0;
  for (int32_t i = 0; i < count; ++i) {
    const char c = text[i];
    const uint8_t entry = mCharTable[static_cast<uint8_t>(c)];
    offX[i] = offY[i] = preX[i] = preY[i] = 0;
    if (entry != FONT_CHAR_NOTHING) {
      const FontGlyph* g = Glyph(entry);
      offX[i] = static_cast<int32_t>(pos);
      offY[i] = static_cast<int32_t>(-(g->ascent * scale));
      if (g->ascent * scale > ascent) ascent = g->ascent * scale;
      if ((g->height - g->ascent) * scale > descent) descent = (g->height - g->ascent) * scale;
      preX[i] = offX[i];
      preY[i] = offY[i];
      // The effect sees GetOffset for every visible letter in this pass, before any GetColour or
      // AfterLetter of the second.
      if (mTextEffect) mTextEffect->GetOffset(&offX[i], &offY[i]);
      if (!mFixedPitch) {
        pos += scale * (mSpacing + g->width);
      } else {
        // GetCharWidth is already in scaled pixels, hence the factor 4096. The glyph is set
        // against the right edge of its cell: 5 pixels wide in a cell of 12, it moves 7 to the
        // right.
        const int64_t cell = static_cast<int64_t>(GetCharWidth(c)) * 4096;
        offX[i] = static_cast<int32_t>(offX[i] + cell - scale * g->width);
        pos += cell;
      }
    } else if (!GetEscapeCode(c)) {
      // A space is three quarters of glyph 0 wide and gets no spacing.
      pos += width0 * scale - scale * width0 / 4;
    }
  }

  int64_t startX = static_cast<int64_t>(x) * 4096;
  if (mHJustify == FONT_JUSTIFY_CENTRE) startX -= pos >> 1;
  else if (mHJustify == FONT_JUSTIFY_RIGHT) startX -= pos;
  // With ascent 10 and descent 2, centring adds -2 + 6 = 4 to y, so the text spans y - 6 to y + 6.
  // Baseline justification leaves y as it is.
  int64_t baseline = static_cast<int64_t>(y) * 4096;
  if (mVJustify == FONT_VJUSTIFY_TOP) baseline += ascent;
  else if (mVJustify == FONT_VJUSTIFY_CENTRE) baseline += -descent + (ascent + descent) / 2;
  else if (mVJustify == FONT_VJUSTIFY_BOTTOM) baseline -= descent;

  // Pass 2: draw; escapes change the colour from the next glyph on.
  for (int32_t i = 0; i < count; ++i) {
    const char c = text[i];
    const uint8_t entry = mCharTable[static_cast<uint8_t>(c)];
    if (entry != FONT_CHAR_NOTHING) {
      SlicedImage2* image = Glyph(entry)->image;
      if (!image) continue;
      // Scale and colour are written before each draw because font copies share these images and
      // may have left their own values.
      image->mScale = mScale;
      image->mSemiTrans = 0;
      image->mSemiMode = 1;
      image->mRed = static_cast<uint8_t>(mRed);
      image->mGreen = static_cast<uint8_t>(mGreen);
      image->mBlue = static_cast<uint8_t>(mBlue);
      if (mTextEffect) mTextEffect->GetColour(&image->mRed, &image->mGreen, &image->mBlue);
      image->Draw(ScaleDown(startX + offX[i]), ScaleDown(baseline + offY[i]), layer);
      if (mTextEffect)
        mTextEffect->AfterLetter(static_cast<int32_t>(startX + preX[i]), static_cast<int32_t>(baseline + preY[i]),
                                 static_cast<int32_t>(baseline + offY[i]), i);
    } else if (GetEscapeCode(c)) {
      HandleEscape(c);
    }
  }
}

// ---- Slots ---------------------------------------------------------------------

namespace {
// An emptied slot keeps its name, so the slot found may hold a null font; callers have to allow
// for that.
int32_t FindSlot(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < FONT_SLOT_COUNT; ++i)
    if (std::strcmp(FontSlots.names[i], name) == 0) return i;
  return -1;
}
}  // namespace

// The buffer lives only for this call, and each early return closes the file first. Its size is
// rounded up to a multiple of 4, so 101 bytes take 104.
Font* Font_Load(const char* name) {
  const int32_t size = FileIO_Open(name);
  if (size <= FNT_MIN_FILE_SIZE) ZV_ASSERT(false, "unlikely font file size");
  if (size < 1) ZV_ASSERT(false, "File not found");
  // Nothing of a file that small or missing is loaded.
  if (size <= FNT_MIN_FILE_SIZE) {
    FileIO_Close();
    return nullptr;
  }
  auto* buffer = static_cast<uint8_t*>(Mem_Alloc((static_cast<uint32_t>(size) + 3) & ~3u, 0, 1));
  if (!buffer) {
    ZV_ASSERT(false, "Out of memory");
    FileIO_Close();
    return nullptr;
  }
  FileIO_Load(buffer);
  FileIO_Sync();
  Font* font = nullptr;
  if (!FileIO_LoadFailed()) font = Font_AddSlot(buffer, static_cast<uint32_t>(size), name);
  Mem_Free(buffer);
  return font;
}

// A slot is found before the data is checked, and is filled only when both succeed. Names are cut
// to 15 characters, while lookups compare the whole name they are given.
Font* Font_AddSlot(const uint8_t* data, uint32_t size, const char* name) {
  int32_t slot = -1;
  for (int32_t i = 0; i < FONT_SLOT_COUNT && slot < 0; ++i)
    if (!FontSlots.fonts[i]) slot = i;
  if (slot < 0) {
    ZV_ASSERT(false, "out of font slots");
    return nullptr;
  }
  if (!Font_CheckFile(data, size)) return nullptr;
  Font* font = new Font(data, size);
  FontSlots.fonts[slot] = font;
  std::snprintf(FontSlots.names[slot], FONT_NAME_SIZE, "%s", name ? name : "");
  return font;
}

// The pointer is tested as well as the name, because an unloaded font leaves its name behind.
int32_t Font_IsLoaded(const char* name) {
  if (!name) return 0;
  for (int32_t i = 0; i < FONT_SLOT_COUNT; ++i)
    if (FontSlots.fonts[i] && std::strcmp(FontSlots.names[i], name) == 0) return 1;
  return 0;
}

Font* Font_Get(const char* name) {
  const int32_t slot = FindSlot(name);
  if (slot < 0) {
    ZV_ASSERT(false, "Font %s is not loaded", name ? name : "");
    return nullptr;
  }
  return FontSlots.fonts[slot];
}

void Font_Unload(const char* name) {
  const int32_t slot = FindSlot(name);
  if (slot < 0) {
    ZV_ASSERT(false, "Font %s is not loaded", name ? name : "");
    return;
  }
  Font* font = FontSlots.fonts[slot];
  if (!font) return;
  // FreeGlyphs needs the object's table and palette, so it has to run before the delete.
  font->FreeGlyphs();
  delete font;
  FontSlots.fonts[slot] = nullptr;
}

// Forgets the pointers without freeing anything; the names stay.
void Font_ClearSlots() {
  for (Font*& f : FontSlots.fonts) f = nullptr;
}

// ---- Fitting a text --------------------------------------------------------------

int32_t Font_FitText(Font* font, char* text, int32_t maxWidth) {
  // Cuts one character a round and overwrites the last three with dots: "LONGNAME" becomes
  // "LONG...", then "LON...". The width tested has three more dots appended, as in "LONG......". A
  // text narrower than maxWidth is left alone.
  if (!font || !text) return 0;
  size_t length = std::strlen(text);
  if (length >= static_cast<size_t>(FONT_FIT_MAX_TEXT)) {
    // The candidate would not fit the work buffer: the text stays as it is.
    ZV_ASSERT(false, "Text too long");
    return font->GetStringWidth(text);
  }
  int32_t width = font->GetStringWidth(text);
  if (width < maxWidth) return width;
  // Room for a 127-character text and its three dots.
  char candidate[FONT_FIT_MAX_TEXT + 4];
  std::snprintf(candidate, sizeof candidate, "%s...", text);
  width = font->GetStringWidth(candidate);
  while (width > maxWidth) {
    // At three characters another cut would put the dots before the start of the buffer. The
    // shortest result is therefore "..." itself, even if that is still too wide.
    if (length < 4) {
      ZV_ASSERT(false, "is max width really small?");
      break;
    }
    text[--length] = 0;
    std::memset(text + length - 3, '.', 3);
    std::snprintf(candidate, sizeof candidate, "%s...", text);
    width = font->GetStringWidth(candidate);
  }
  return width;
}
