#include "game/creator/create_color.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "game/creator/create.h"
#include "game/creator/cre_texset.h"
#include "game/engine/palette.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/skater/career.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"

// The report's text is formatted only when the check fails: these run per
// palette entry and per vertex.
#define REPORT_UNLESS(cond, ...)            \
  do {                                      \
    if (!(cond)) ZV_ASSERT(0, __VA_ARGS__); \
  } while (0)
#include "pc/platform/gamemem.h"
#include "pc/vectorise.h"

const CreatorColour CreatorColourTable[CREATOR_COLOURS] = {
    {0, 0, 0},       {0, 0, 255},     {80, 33, 127},   {0, 0, 102},     {0, 25, 25},     {30, 127, 255},
    {20, 127, 127},  {10, 229, 229},  {340, 127, 127}, {340, 127, 102}, {290, 102, 153}, {290, 127, 127},
    {290, 153, 102}, {260, 127, 127}, {230, 102, 191}, {230, 127, 127}, {230, 153, 127}, {200, 102, 191},
    {200, 127, 127}, {200, 153, 102}, {210, 102, 191}, {210, 127, 127}, {210, 153, 102}, {160, 127, 127},
    {90, 102, 191},  {90, 127, 127},  {90, 153, 102},  {60, 191, 255},  {70, 191, 255},  {50, 165, 216},
    {25, 165, 216},  {25, 102, 216},  {25, 153, 102},  {110, 127, 127}, {120, 127, 127}, {130, 127, 102},
};

const DefaultHue DefaultHueTable[] = {
    {"crpants0.bmp", 235}, {"kneepad0.bmp", 220}, {"kneepdb0.bmp", 220}, {"campant0.bmp", 50},
    {"camshot0.bmp", 50},  {"sshirta0.bmp", 225}, {"ssleeve0.bmp", 225}, {"slngslv0.bmp", 225},
    {"plbshrt0.bmp", 0},   {"plsslve0.bmp", 0},   {"", 0},
};

void Colour_RGBToHSV(int32_t r, int32_t g, int32_t b, int32_t* hue, int32_t* saturation, int32_t* value) {
  REPORT_UNLESS(hue != nullptr, "No pointer to H");
  REPORT_UNLESS(saturation != nullptr, "No pointer to S");
  REPORT_UNLESS(value != nullptr, "No pointer to V");
  if (!hue || !saturation || !value) return;
  const int32_t hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int32_t lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int32_t delta = hi - lo;
  *value = (hi * HSV_ONE) / 256;
  if (hi == 0) {
    *saturation = 0;
    *hue = 0;
    return;
  }
  *saturation = (delta * HSV_ONE) / hi;
  int32_t numerator, base;
  if (hi == r) {
    numerator = g - b;
    base = 0;
  } else if (hi == g) {
    numerator = b - r;
    base = 2;
  } else {
    numerator = r - g;
    base = 4;
  }
  const int32_t h = delta != 0 ? (numerator * HSV_ONE) / delta + base * HSV_ONE : 0;
  int32_t out = h * 60;
  if (out < 0) out += HSV_FULL_TURN;
  *hue = out;
}

void Colour_HSVToRGB(int hue, int saturation, int value, uint8_t* r, uint8_t* g, uint8_t* b) {
  REPORT_UNLESS(r != nullptr, "No pointer to R");
  REPORT_UNLESS(g != nullptr, "No pointer to G");
  REPORT_UNLESS(b != nullptr, "No pointer to B");
  if (!r || !g || !b) return;
  if (hue < 0) {
    hue += HSV_FULL_TURN;
    REPORT_UNLESS(hue >= 0, "Bad hue value %d", hue >> 20);
  }
  if (hue >= HSV_FULL_TURN) {
    hue -= HSV_FULL_TURN;
    if (hue >= HSV_FULL_TURN) hue -= HSV_FULL_TURN;
  }
  if (value < 0) value = 0;
  if (value >= HSV_ONE) value = HSV_ONE - 1;
  if (saturation >= HSV_ONE) saturation = HSV_ONE - 1;
  if (saturation <= 0) {
    *r = *g = *b = uint8_t(value >> 12);
    return;
  }
  // A hue still negative falls in no sector (reported below).
  const int32_t x = hue / 60;
  const int32_t sector = x >> 20;
  const int32_t f = x & (HSV_ONE - 1);
  const int32_t v10 = value >> 10, s10 = saturation >> 10;
  const int32_t p = (v10 * ((HSV_ONE - saturation) >> 10)) >> 12;
  const int32_t q = (v10 * ((HSV_ONE - s10 * (f >> 10)) >> 10)) >> 12;
  const int32_t t = (v10 * ((HSV_ONE - s10 * ((HSV_ONE - f) >> 10)) >> 10)) >> 12;
  const int32_t v = value >> 12;
  int32_t c[3];
  switch (sector) {
    case 0: c[0] = v, c[1] = t, c[2] = p; break;
    case 1: c[0] = q, c[1] = v, c[2] = p; break;
    case 2: c[0] = p, c[1] = v, c[2] = t; break;
    case 3: c[0] = p, c[1] = q, c[2] = v; break;
    case 4: c[0] = t, c[1] = p, c[2] = v; break;
    case 5: c[0] = v, c[1] = p, c[2] = q; break;
    default:
      REPORT_UNLESS(0, "Unknown color sector %d", sector);
      return;
  }
  *r = uint8_t(c[0]);
  *g = uint8_t(c[1]);
  *b = uint8_t(c[2]);
}

namespace {

int32_t PaletteSize(const PaletteRecord* palette) { return (palette->kind & 1) ? 16 : 256; }

// Eight entries a step where the processor has AVX2 (defined at the end of
// the file); the plain loops below serve the others and the odd ends.
#if defined(__x86_64__) && defined(__GNUC__)
#define EIGHT_LANES 1
#define EIGHT_LANE_KERNEL [[gnu::target("avx2")]]
bool HasEightLanes() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
EIGHT_LANE_KERNEL bool RecolourEights(const HSVEntry* buffer, int32_t adjusted, int32_t n, uint32_t shift20,
                                      int32_t saturation8, int32_t value8, uint16_t* colours,
                                      const ClutConversion* convert);
EIGHT_LANE_KERNEL void SumEights(const HSVEntry* buffer, int32_t n, int32_t* hue, int32_t* saturation, int32_t* value, int32_t* low,
               int32_t* high, int32_t* signedHue);
#else
bool HasEightLanes() { return false; }
#endif

// The sums of a slot's average: Colour_GetHSVEntry's arithmetic over a
// fixed count of entries. An entry's three words are taken side by side
// (one vector operation per entry), the signed hue sum of the red straddle
// along with them.
template <int32_t N>
ZV_VECTOR_LOOP void SumEntries(const HSVEntry* buffer, int32_t* hue, int32_t* saturation, int32_t* value, int32_t* low,
                            int32_t* high, int32_t* signedHue) {
  static_assert(offsetof(HSVEntry, hue) == 0 && offsetof(HSVEntry, saturation) == 4 &&
                offsetof(HSVEntry, value) == 8 && sizeof(HSVEntry) == 16);
  const int32_t* words = reinterpret_cast<const int32_t*>(buffer);
  int32_t sums[4] = {}, counts[4] = {};
  for (int32_t i = 0; i < N; i++) {
    const int32_t* e = words + 4 * i;
    for (int32_t k = 0; k < 4; k++) {
      const int32_t scale = k == 0 ? 1 : k == 3 ? 0 : 255;
      sums[k] += (e[k] * scale) >> 20;
    }
    const int32_t h = e[0] >> 20;
    counts[0] += h < 90;
    counts[1] += uint32_t(h - 270) <= 89u;
    counts[2] += h > 180 ? h - 360 : h;
  }
  *hue = sums[0], *saturation = sums[1], *value = sums[2];
  *low = counts[0], *high = counts[1], *signedHue = counts[2];
}

}  // namespace

void Colour_PaletteToHSV(const PaletteRecord* palette, HSVEntry* buffer) {
  if (palette == nullptr || buffer == nullptr) return;
  uint16_t colours[256] = {};
  Pal_GetColours(palette, colours);
  const int32_t n = PaletteSize(palette);
  for (int32_t i = 0; i < n; i++) {
    const uint16_t c = colours[i];
    HSVEntry& e = buffer[i];
    Colour_RGBToHSV((c & 31) << 3, ((c >> 5) & 31) << 3, ((c >> 10) & 31) << 3, &e.hue, &e.saturation, &e.value);
    e.semi = c & 0x8000u;
  }
}

void Colour_GetHSVEntry(int32_t n, const HSVEntry* buffer, int32_t* hue, int32_t* saturation, int32_t* value) {
  REPORT_UNLESS(buffer != nullptr, "No source palette");
  if (buffer == nullptr || n < 0 || n >= 256 || !hue || !saturation || !value) return;
  const HSVEntry& e = buffer[n];
  *hue = e.hue >> 20;
  *saturation = (e.saturation * 255) >> 20;
  *value = (e.value * 255) >> 20;
}

namespace {

// One entry's rewrite for a hue within one turn, free of branches so that
// the compiler runs several entries at a time: Colour_HSVToRGB's arithmetic
// without its checks, the sector's channels chosen by compares, then the
// 15-bit word.
inline uint16_t RecolourEntry(int32_t turn, int32_t s, int32_t v, uint32_t semi, bool transparent) {
  v = v < 0 ? 0 : v;
  v = v >= HSV_ONE ? HSV_ONE - 1 : v;
  s = s >= HSV_ONE ? HSV_ONE - 1 : s;
  const bool grey = s <= 0;
  s = grey ? 0 : s;
  const uint32_t x = uint32_t(turn) / 60u;
  const int32_t sector = int32_t(x >> 20);
  const int32_t f = int32_t(x & (HSV_ONE - 1));
  const int32_t v10 = v >> 10, s10 = s >> 10;
  const int32_t c0 = v >> 12;
  const int32_t c1 = grey ? c0 : (v10 * ((HSV_ONE - s) >> 10)) >> 12;
  const int32_t ramp = (sector & 1) ? f : HSV_ONE - f;
  const int32_t c2 = grey ? c0 : (v10 * ((HSV_ONE - s10 * (ramp >> 10)) >> 10)) >> 12;
  // Red takes v in sectors 0 and 5, the ramp in 1 and 4, p in 2 and 3:
  // by the sector's distance from the nearer end (0, 1 or 2). Green and
  // blue follow the same rule two and four sectors on.
  auto pick = [&](int32_t k) {
    k -= k >= 6 ? 6 : 0;
    const int32_t m = k < 5 - k ? k : 5 - k;
    return uint32_t(m == 0 ? c0 : m == 1 ? c2 : c1) & 0xFF;
  };
  const uint32_t r = pick(sector), g = pick(sector + 4), b = pick(sector + 2);
  const uint32_t r5 = (r >> 3) == 0 ? 1u : r >> 3;
  const uint16_t word = uint16_t((semi & 0x8000u) | (b >> 3) << 10 | (g >> 3) << 5 | r5);
  return transparent ? 0 : word;
}

// Colour_HSVToRGB's wrap of a hue into one turn; false where it stays outside.
inline int32_t WrapTurn(int32_t h, bool* inTurn) {
  int32_t turn = h;
  turn += turn < 0 ? HSV_FULL_TURN : 0;
  turn -= turn >= HSV_FULL_TURN ? HSV_FULL_TURN : 0;
  turn -= turn >= HSV_FULL_TURN ? HSV_FULL_TURN : 0;
  *inTurn = turn >= 0 && turn < HSV_FULL_TURN;
  return *inTurn ? turn : 0;
}

inline void Adjust(const HSVEntry& e, bool adjust, uint32_t shift20, int32_t saturation8, int32_t value8, int32_t* h,
                   int32_t* s, int32_t* v) {
  *h = e.hue, *s = e.saturation, *v = e.value;
  if (!adjust) return;
  *h = int32_t(uint32_t(*h) + shift20);
  *s = (*s >> 10) * saturation8;
  *v = (*v >> 10) * value8;
}

// Entries [from, to), adjusted or as loaded; gives whether any hue stayed
// outside the turn (those entries are redone the checked way). The entries
// are read as the words they are, four to an entry, which the compiler
// takes apart several entries at a time.
template <bool Adjusted>
ZV_VECTOR_LOOP inline bool RecolourRange(const HSVEntry* buffer, int32_t from, int32_t to, uint32_t shift20, int32_t saturation8,
                          int32_t value8, uint16_t* colours) {
  static_assert(offsetof(HSVEntry, hue) == 0 && offsetof(HSVEntry, saturation) == 4 &&
                offsetof(HSVEntry, value) == 8 && offsetof(HSVEntry, semi) == 12);
  const int32_t* words = reinterpret_cast<const int32_t*>(buffer);
  uint32_t outside = 0;
  for (int32_t i = from; i < to; i++) {
    int32_t h = words[4 * i], s = words[4 * i + 1], v = words[4 * i + 2];
    const uint32_t semi = uint32_t(words[4 * i + 3]);
    const bool transparent = v == 0 && semi == 0;
    if (Adjusted) {
      h = int32_t(uint32_t(h) + shift20);
      s = (s >> 10) * saturation8;
      v = (v >> 10) * value8;
    }
    bool inTurn;
    const int32_t turn = WrapTurn(h, &inTurn);
    outside |= uint32_t(!inTurn) & uint32_t(!transparent);
    colours[i] = RecolourEntry(turn, s, v, semi, transparent);
  }
  return outside != 0;
}

// Both ranges of a palette; where the processor has wider vectors (and
// their blends and 32-bit multiplies) a copy built for them runs.
ZV_WIDE_CLONES
ZV_VECTOR_LOOP bool RecolourAll(const HSVEntry* buffer, int32_t adjusted, int32_t n, uint32_t shift20, int32_t saturation8,
                 int32_t value8, uint16_t* colours) {
  const bool outside = RecolourRange<true>(buffer, 0, adjusted, shift20, saturation8, value8, colours);
  return RecolourRange<false>(buffer, adjusted, n, shift20, saturation8, value8, colours) || outside;
}

}  // namespace

namespace {

// A palette's recoloured words (n entries; the first `count` adjusted),
// converted as given (if given); gives whether a hue stayed outside the
// turn.
bool RecolourColours(int32_t n, const HSVEntry* buffer, int32_t shift, int32_t saturation, int32_t value,
                     int32_t count, uint16_t* colours, const ClutConversion* convert) {
  // A transparent entry (loaded as 0x0000) stays transparent: raising its
  // red would show the cut-out texels.
  const int32_t adjusted = count < 0 ? 0 : (count > n ? n : count);
  const uint32_t shift20 = uint32_t(shift) << 20;
  const int32_t saturation8 = saturation * 8, value8 = value * 8;
#ifdef EIGHT_LANES
  const bool eights = HasEightLanes();
  const bool outside = eights ? RecolourEights(buffer, adjusted, n, shift20, saturation8, value8, colours, convert)
                              : RecolourAll(buffer, adjusted, n, shift20, saturation8, value8, colours);
#else
  const bool eights = false;
  const bool outside = RecolourAll(buffer, adjusted, n, shift20, saturation8, value8, colours);
#endif
  // The plain loops make console words.
  if (convert && !eights) Clut_ConvertColours(colours, uint32_t(n));
  // A hue still outside the turn takes Colour_HSVToRGB and its reports.
  for (int32_t i = 0; outside && i < n; i++) {
    const HSVEntry& e = buffer[i];
    if (e.value == 0 && e.semi == 0) continue;
    int32_t h, s, v;
    Adjust(e, i < count, shift20, saturation8, value8, &h, &s, &v);
    bool inTurn;
    WrapTurn(h, &inTurn);
    if (inTurn) continue;
    uint8_t r = 0, g = 0, b = 0;
    Colour_HSVToRGB(h, s, v, &r, &g, &b);
    const uint32_t r5 = (r >> 3) == 0 ? 1u : uint32_t(r >> 3);
    colours[i] = uint16_t((e.semi & 0x8000u) | uint32_t(b >> 3) << 10 | uint32_t(g >> 3) << 5 | r5);
    if (convert) Clut_ConvertColours(&colours[i], 1);
  }
  return outside;
}

}  // namespace

void Colour_RecolourPalette(PaletteRecord* palette, const HSVEntry* buffer, int32_t shift, int32_t saturation,
                            int32_t value, int32_t count) {
  REPORT_UNLESS(palette != nullptr, "Need rectangle of palette");
  REPORT_UNLESS(buffer != nullptr, "No source palette to modify");
  if (palette == nullptr || buffer == nullptr) return;
  // Converted as they are made where the palette's format allows. The
  // recolouring writes the first n words; the others are 0.
  const int32_t n = PaletteSize(palette);
  uint16_t colours[256];
  std::fill(colours + n, colours + 256, uint16_t(0));
  ClutConversion conversion;
  const bool converted = Pal_GetConversion(palette, uint32_t(n), &conversion);
  RecolourColours(n, buffer, shift, saturation, value, count, colours, converted ? &conversion : nullptr);
  if (converted)
    Pal_SetConvertedColours(palette, colours);
  else
    Pal_SetColours(palette, colours);
}

void Create_ColourIndexToHSV(int32_t index, int32_t* hue, int32_t* saturation, int32_t* value) {
  REPORT_UNLESS(hue != nullptr, "No pointer to H");
  REPORT_UNLESS(saturation != nullptr, "No pointer to S");
  REPORT_UNLESS(value != nullptr, "No pointer to V");
  if (!hue || !saturation || !value) return;
  // A stored colour outside the table (a saved career) changes nothing.
  if (index <= 0 || index >= CREATOR_COLOURS) {
    *hue = *saturation = *value = -1;
    return;
  }
  *hue = CreatorColourTable[index].hue;
  *saturation = CreatorColourTable[index].saturation;
  *value = CreatorColourTable[index].value;
}

int32_t Create_FindDefaultHue(CustomSkater*, const char* name, int32_t* hue, int32_t*, int32_t*) {
  if (name == nullptr || hue == nullptr) return 0;
  for (const DefaultHue* row = DefaultHueTable; row->name[0] != 0; row++) {
    if (Str_EqualNoCase(row->name, name, 0)) {
      *hue = row->hue;
      return 1;
    }
  }
  return 0;
}

// ---- the skater's colour slots ----

void CustomSkater::StoreSlotPalette(int32_t slot, uint32_t checksum) {
  if (slot < 0 || slot >= SKATER_SLOTS) {
    REPORT_UNLESS(0, "Invalid texpart");
    return;
  }
  if (checksum == 0) {
    mSlotPalettes[slot] = nullptr;
  } else {
    TextureRecord* tex = Spool_FindTexture(checksum);
    REPORT_UNLESS(tex != nullptr, "texture not found");
    PaletteRecord* pal = tex ? GameMem_Ptr<PaletteRecord>(tex->palette) : nullptr;
    REPORT_UNLESS(tex == nullptr || pal != nullptr, "palette not found");
    mSlotPalettes[slot] = pal;
    REPORT_UNLESS(mSlotBuffers[slot] != nullptr, "No palette buffer");
    if (pal && mSlotBuffers[slot]) Colour_PaletteToHSV(pal, mSlotBuffers[slot]);
  }
  if (slot != 2) return;
  mPelvisPalette = nullptr;
  if (mPelvisChecksum == 0) return;
  TextureRecord* tex = Spool_FindTexture(mPelvisChecksum);
  REPORT_UNLESS(tex != nullptr, "texture not found");
  if (tex == nullptr) return;
  mPelvisPalette = GameMem_Ptr<PaletteRecord>(tex->palette);
  REPORT_UNLESS(mPelvisPalette != nullptr, "palette not found");
}

void CustomSkater::RecolourSlot(int32_t slot, int32_t half) {
  int32_t colour;
  switch (slot) {
    case 1: colour = 0; break;
    case 2: colour = 1; break;
    case 3: colour = 2; break;
    case 6: colour = 3; break;
    default: return;
  }
  if (mSlotPalettes[slot] == nullptr) return;
  int32_t h = 0, s = 0, v = 0;
  Create_ColourIndexToHSV(mColours[colour], &h, &s, &v);
  SetSlotColour(slot, h, s, v, slot == 2 ? half : 0);
}

void CustomSkater::SetSlotColour(int32_t slot, int32_t hue, int32_t saturation, int32_t value, int32_t half) {
  if (slot < 0 || slot >= SKATER_SLOTS) {
    REPORT_UNLESS(0, "Invalid texpart");
    return;
  }
  SlotColour& c = mSlotColours[slot];
  if (hue == -1) {
    c = SlotColour{0, 128, 128};
    return;
  }
  c.mSaturation = saturation;
  c.mValue = value;
  int32_t h = 0, s = 0, v = 0;
  GetSlotAverageHSV(slot, &h, &s, &v, half);
  c.mShift = hue - h;
}

void CustomSkater::GetSlotAverageHSV(int32_t slot, int32_t* hue, int32_t* saturation, int32_t* value,
                                     int32_t half) {
  if (slot < 0 || slot >= SKATER_SLOTS || !hue || !saturation || !value) {
    REPORT_UNLESS(0, "Invalid texpart");
    return;
  }
  const HSVEntry* buffer = mSlotBuffers[slot];
  *hue = *saturation = *value = 0;
  REPORT_UNLESS(buffer != nullptr, "No palette buffer");
  if (buffer == nullptr) return;
  int32_t n = (slot == 2 && half) ? 128 : 256;
  // Only the palette's own entries: past a 16-colour palette the buffer
  // holds what an earlier texture left.
  if (mSlotPalettes[slot] != nullptr && (mSlotPalettes[slot]->kind & 1)) n = 16;
  int32_t sumH = 0, sumS = 0, sumV = 0, low = 0, high = 0, signedSum = 0;
#ifdef EIGHT_LANES
  if (HasEightLanes()) SumEights(buffer, n, &sumH, &sumS, &sumV, &low, &high, &signedSum);
  else
#endif
  switch (n) {
    case 16: SumEntries<16>(buffer, &sumH, &sumS, &sumV, &low, &high, &signedSum); break;
    case 128: SumEntries<128>(buffer, &sumH, &sumS, &sumV, &low, &high, &signedSum); break;
    default: SumEntries<256>(buffer, &sumH, &sumS, &sumV, &low, &high, &signedSum); break;
  }
  *hue = sumH / n;
  *saturation = sumS / n;
  *value = sumV / n;
  if (low >= 33 && high >= 33) {
    // Reds on both sides of 0 degrees: average the signed hues.
    int32_t mean = signedSum / n;
    if (mean < 0) mean += 360;
    if (mean > 360) mean -= 360;
    *hue = mean;
  }
  if (slot != 2 && slot != 3 && slot != 6) return;
  CreateTextureSetDatabase* db = WorkingTextureSetDatabase ? WorkingTextureSetDatabase : CachedTextureSetDatabase;
  REPORT_UNLESS(db != nullptr, "%s", "");
  if (db == nullptr || mRecordIndex < 0 || mRecordIndex >= CUSTOM_RECORDS) return;
  const CustomSkaterRecord* rec = &Career.mCustom[mRecordIndex];
  const TextureSet* set = Create_RecordSet(db, rec, slot == 6 ? SET_KIND_TROUSERS : SET_KIND_TORSO);
  const int32_t part = slot == 3 ? 1 : 0;
  const TextureEntry* tex = (set && part < set->mPartCount) ? set->mParts[part] : nullptr;
  REPORT_UNLESS(tex != nullptr, "%s", "");
  if (tex == nullptr) return;
  int32_t base = 0, s = 0, v = 0;
  if (Create_FindDefaultHue(this, tex->mName, &base, &s, &v)) *hue = base;
}

void CustomSkater::ApplyPalette(int32_t slot, int32_t half) {
  if (slot < 0 || slot >= SKATER_SLOTS) {
    REPORT_UNLESS(0, "Invalid texpart");
    return;
  }
  // Skin-toned textures keep their colours.
  if (std::strlen(mSlotNames[slot]) < 8 || mSlotNames[slot][7] != '0') return;
  if (mSlotPalettes[slot] == nullptr) return;
  SlotColour& c = mSlotColours[slot];
  c.mShift %= 360;
  const int32_t count = half ? 128 : 256;
  if (slot != 2 || mSlotBuffers[slot] == nullptr) {
    Colour_RecolourPalette(mSlotPalettes[slot], mSlotBuffers[slot], c.mShift, c.mSaturation, c.mValue, count);
    if (slot == 2) {
      REPORT_UNLESS(mPelvisPalette != nullptr, "No pelvis palette");
      REPORT_UNLESS(0, "No palette buffer");
    }
    return;
  }
  // The pelvis takes the torso's colours from the same buffer: a palette of
  // the same size gets the same words (setting them converts them in place,
  // unless they were converted as they were made).
  const int32_t n = PaletteSize(mSlotPalettes[slot]);
  uint16_t colours[256], again[256];
  std::fill(colours + n, colours + 256, uint16_t(0));  // the recolouring writes the first n
  ClutConversion conversion;
  const bool converted = Pal_GetConversion(mSlotPalettes[slot], uint32_t(n), &conversion);
  const bool outside = RecolourColours(n, mSlotBuffers[slot], c.mShift, c.mSaturation, c.mValue, count, colours,
                                       converted ? &conversion : nullptr);
  std::memcpy(again, colours, sizeof colours);
  if (converted)
    Pal_SetConvertedColours(mSlotPalettes[slot], colours);
  else
    Pal_SetColours(mSlotPalettes[slot], colours);
  REPORT_UNLESS(mPelvisPalette != nullptr, "No pelvis palette");
  if (mPelvisPalette == nullptr) return;
  // The same format converts the same words the same way.
  ClutConversion pelvis;
  if (!outside && PaletteSize(mPelvisPalette) == n && !converted)
    Pal_SetColours(mPelvisPalette, again);
  else if (!outside && PaletteSize(mPelvisPalette) == n && Pal_GetConversion(mPelvisPalette, uint32_t(n), &pelvis))
    Pal_SetConvertedColours(mPelvisPalette, again);
  else
    Colour_RecolourPalette(mPelvisPalette, mSlotBuffers[slot], c.mShift, c.mSaturation, c.mValue, count);
}

// ---- eight entries a step ----

#ifdef EIGHT_LANES
namespace {

using V8i = int32_t __attribute__((vector_size(32)));
using V8u = uint32_t __attribute__((vector_size(32)));
using V16s = uint16_t __attribute__((vector_size(32)));
using V8s = uint16_t __attribute__((vector_size(16)));

EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i Splat(int32_t v) { return V8i{v, v, v, v, v, v, v, v}; }
// The lane-wise max, min, absolute value and product by the processor's own
// instructions (GCC otherwise makes compares and selects, or shifts and adds).
#if defined(__clang__)
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i Max(const V8i& a, const V8i& b) { return a > b ? a : b; }
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i Min(const V8i& a, const V8i& b) { return a < b ? a : b; }
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i Abs(const V8i& a) { return a < 0 ? -a : a; }
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i Times(const V8i& a, const V8i& b) { return a * b; }
#else
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i Max(const V8i& a, const V8i& b) { return __builtin_ia32_pmaxsd256(a, b); }
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i Min(const V8i& a, const V8i& b) { return __builtin_ia32_pminsd256(a, b); }
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i Abs(const V8i& a) { return __builtin_ia32_pabsd256(a); }
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i Times(const V8i& a, const V8i& b) { return __builtin_ia32_pmulld256(a, b); }
#endif

// Eight entries' words side by side. Lanes hold entries 0 2 4 6 1 3 5 7
// (in-lane unpacks only); StoreWords puts them back in order.
struct Eight {
  V8i h, s, v, m;
};
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline Eight LoadEight(const HSVEntry* e) {
  V8i a, b, c, d;
  std::memcpy(&a, e, 32);
  std::memcpy(&b, e + 2, 32);
  std::memcpy(&c, e + 4, 32);
  std::memcpy(&d, e + 6, 32);
  const V8i abLo = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
  const V8i abHi = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
  const V8i cdLo = __builtin_shufflevector(c, d, 0, 8, 1, 9, 4, 12, 5, 13);
  const V8i cdHi = __builtin_shufflevector(c, d, 2, 10, 3, 11, 6, 14, 7, 15);
  return Eight{__builtin_shufflevector(abLo, cdLo, 0, 1, 8, 9, 4, 5, 12, 13),
               __builtin_shufflevector(abLo, cdLo, 2, 3, 10, 11, 6, 7, 14, 15),
               __builtin_shufflevector(abHi, cdHi, 0, 1, 8, 9, 4, 5, 12, 13),
               __builtin_shufflevector(abHi, cdHi, 2, 3, 10, 11, 6, 7, 14, 15)};
}
// The slot's hue shift and its saturation and value factors.
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline void Adjust(Eight* x, uint32_t shift20, int32_t saturation8,
                                                            int32_t value8) {
  x->h = (V8i)((V8u)x->h + shift20);
  x->s = (V8i)((V8u)(x->s >> 10) * uint32_t(saturation8));
  x->v = (V8i)((V8u)(x->v >> 10) * uint32_t(value8));
}
// Clut_ConvertColours' sixteen-bit way on a vector of words, its shifts by
// counts held as vectors (a shift's count operand).
using V8h = short __attribute__((vector_size(16)));
using V16h = short __attribute__((vector_size(32)));
struct Conversion {
  V8h redDrop, greenDrop, blueDrop, redShift, greenShift, blueShift;
  uint16_t alpha;
};
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline Conversion ConversionOf(const ClutConversion* f) {
  if (f == nullptr) return Conversion{};
  auto count = [](uint16_t c) { return V8h{short(c), 0, 0, 0, 0, 0, 0, 0}; };
  return Conversion{count(f->redDrop),  count(f->greenDrop),  count(f->blueDrop), count(f->redShift),
                    count(f->greenShift), count(f->blueShift), f->alpha};
}
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V16s Up(const V16s& v, const V8h& n) {
  return (V16s)__builtin_ia32_psllw256((V16h)v, n);
}
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V16s Down(const V16s& v, const V8h& n) {
  return (V16s)__builtin_ia32_psrlw256((V16h)v, n);
}
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8s Up(const V8s& v, const V8h& n) {
  return (V8s)__builtin_ia32_psllw128((V8h)v, n);
}
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8s Down(const V8s& v, const V8h& n) {
  return (V8s)__builtin_ia32_psrlw128((V8h)v, n);
}
template <typename V>
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V Converted(const V& c, const Conversion& f) {
  // Each channel at bits 3 .. 7 (its five bits times 8).
  const V d = Up(Down((c << 3) & 0xF8, f.redDrop), f.redShift) | f.alpha |
              Up(Down((c >> 2) & 0xF8, f.greenDrop), f.greenShift) |
              Up(Down((c >> 7) & 0xF8, f.blueDrop), f.blueShift);
  return d & ~(V)(c == 0);
}
template <bool Convert>
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline void StoreWords(const V8i& words, const Conversion& f, uint16_t* out) {
  V8s w = __builtin_shufflevector((V16s)words, (V16s)words, 0, 8, 2, 10, 4, 12, 6, 14);
  if (Convert) w = Converted(w, f);
  std::memcpy(out, &w, sizeof w);
}
// RecolourEntry and WrapTurn for eight entries: their words, and in `kept`
// the lanes whose hue came into the turn or which are transparent. The word
// of any other lane is left as it comes out: those entries are redone the
// checked way. A grey entry (saturation 0) needs no choice of its own: both
// ramps then come out at v >> 12. The semi bit is left out of words to be
// converted (the conversion drops it; a word kept and not transparent has
// red of 1 at least, so it stays nonzero).
template <bool Adjusted, bool Semi>
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i RecolourEight(const HSVEntry* e, uint32_t shift20, int32_t saturation8,
                                                int32_t value8, V8i* kept) {
  Eight x = LoadEight(e);
  const V8i transparent = (x.v | x.m) == 0;
  if (Adjusted) Adjust(&x, shift20, saturation8, value8);
  const V8i one = Splat(HSV_ONE), top = Splat(HSV_ONE - 1);
  // WrapTurn brings hues from -1 to 3 turns into one: the hue plus a turn
  // lies in 0 .. 4 turns, and a turn is a whole number of sixths of 1 << 20
  // sixtieths, so its sixtieth gives the sector (taken over 6) and the
  // fraction of the hue itself.
  const V8u turns = (V8u)x.h + uint32_t(HSV_FULL_TURN);
  const V8i inTurn = turns < uint32_t(4 * HSV_FULL_TURN);
  const V8i zero = Splat(0);
  const V8i v = Min(Max(x.v, zero), top);
  const V8i s = Min(Max(x.s, zero), top);
  const V8u q = turns / 60u;
  const V8i sectors = (V8i)(q >> 20), f = (V8i)q & top;
  // 0 .. 23 over 6 (the product by 6 as a multiply, not shifts and adds).
  const V8i sector = sectors - Times((sectors * 43) >> 8, Splat(6));
  const V8i v10 = v >> 10, s10 = s >> 10;
  const V8i c0 = v >> 12;
  const V8i c1 = (v10 * ((one - s) >> 10)) >> 12;
  // f in odd sectors, 1 - f in even ones: |f - (one in even sectors)|.
  const V8i ramp = Abs(f - ((~sectors & 1) << 20));
  const V8i c2 = (v10 * ((one - s10 * (ramp >> 10)) >> 10)) >> 12;
  // Each sector gives c0, c1 and c2 to red, green and blue in some order:
  // their places (0, 5, 10) by sector.
  const V8u p0 = (V8u)__builtin_ia32_permvarsi256(V8i{0, 5, 5, 10, 10, 0, 0, 0}, sector);
  const V8u p1 = (V8u)__builtin_ia32_permvarsi256(V8i{10, 10, 0, 0, 5, 5, 0, 0}, sector);
  const V8u p2 = (V8u)__builtin_ia32_permvarsi256(V8i{5, 0, 10, 5, 0, 10, 0, 0}, sector);
  V8i word = (V8i)(((V8u)(c0 >> 3) << p0) | ((V8u)(c1 >> 3) << p1) | ((V8u)(c2 >> 3) << p2));
  word -= (word & 31) == 0;  // red 0 becomes 1
  if (Semi) word |= x.m & 0x8000;
  word &= ~transparent;
  *kept = inTurn | transparent;
  return word;
}

// Sixteen entries a step: the words up to the division and the ramp in
// 32-bit lanes (eight at a time), the rest in 16-bit lanes. Only the five
// bits a channel keeps are made: c >> 3 of (v10 * x) >> 12 is
// (2 * v10 * x) >> 16, a high product; the ramp's (1 - s10 * r10) >> 10 is
// 1023 less the high product of s10 << 6 and r10, plus one where the low
// product is 0 (the product a whole number of 1024ths). The sector's three
// shifts come as multipliers by table look-up.
struct EightParts {
  V8i sectors, ramp10, v10, s10, x1, semi, transparent;
};
template <bool Adjusted>
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline EightParts PartsOf(const HSVEntry* e, uint32_t shift20,
                                                                   int32_t saturation8, int32_t value8, V8i* kept) {
  Eight x = LoadEight(e);
  const V8i transparent = (x.v | x.m) == 0;
  if (Adjusted) Adjust(&x, shift20, saturation8, value8);
  const V8i one = Splat(HSV_ONE), top = Splat(HSV_ONE - 1), zero = Splat(0);
  const V8u turns = (V8u)x.h + uint32_t(HSV_FULL_TURN);
  *kept &= (V8i)(turns < uint32_t(4 * HSV_FULL_TURN)) | transparent;
  const V8i v = Min(Max(x.v, zero), top);
  const V8i s = Min(Max(x.s, zero), top);
  // The ramp, 1 - f in even sectors and f in odd ones: |f + (one in odd
  // sectors) - one|, the sector's low bit lying just above f.
  const V8u q = turns / 60u;
  const V8i ramp = Abs(((V8i)q & (2 * HSV_ONE - 1)) - one);
  return EightParts{(V8i)(q >> 20), ramp >> 10, v >> 10, s >> 10, (one - s) >> 10, x.m & 0x8000, transparent};
}
using V32c = char __attribute__((vector_size(32)));
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V16s Pack(const V8i& a, const V8i& b) {
  return (V16s)__builtin_ia32_packusdw256(a, b);
}
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V16s High(const V16s& a, const V16s& b) {
  return (V16s)__builtin_ia32_pmulhuw256((V16h)a, (V16h)b);
}
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V16s Lookup(const V32c& table, const V32c& index) {
  return (V16s)__builtin_ia32_pshufb256(table, index);
}
template <bool Adjusted, bool Semi>
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V16s RecolourSixteen(const HSVEntry* e, uint32_t shift20,
                                                                     int32_t saturation8, int32_t value8, V8i* kept) {
  const EightParts a = PartsOf<Adjusted>(e, shift20, saturation8, value8, kept);
  const EightParts b = PartsOf<Adjusted>(e + 8, shift20, saturation8, value8, kept);
  const V16s sectors = Pack(a.sectors, b.sectors);
  const V16s sector = sectors - ((sectors * 43) >> 8) * 6;
  const V16s v10 = Pack(a.v10, b.v10), s64 = Pack(a.s10, b.s10) << 6, r10 = Pack(a.ramp10, b.ramp10);
  const V16s v2 = v10 + v10;
  const V16s c0 = v10 >> 5;
  const V16s c1 = High(v2, Pack(a.x1, b.x1));
  const V16s c2 = High(v2, 1023 - High(s64, r10) - (V16s)(s64 * r10 == 0));
  // Per sector, each channel's multiplier's low bytes at 0 .. 5, high at 8 .. 13.
  const V32c red = {1, 32, 32, 0, 0, 1, 0, 0, 0, 0, 0, 4, 4, 0, 0, 0,
                    1, 32, 32, 0, 0, 1, 0, 0, 0, 0, 0, 4, 4, 0, 0, 0};
  const V32c ramp = {0, 0, 1, 1, 32, 32, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0,
                     0, 0, 1, 1, 32, 32, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0};
  const V32c other = {32, 1, 0, 32, 1, 0, 0, 0, 0, 0, 4, 0, 0, 4, 0, 0,
                      32, 1, 0, 32, 1, 0, 0, 0, 0, 0, 4, 0, 0, 4, 0, 0};
  const V32c index = (V32c)(sector * 0x0101 + 0x0800);
  V16s word = (c0 * Lookup(red, index)) | (c1 * Lookup(ramp, index)) | (c2 * Lookup(other, index));
  word -= (V16s)((word & 31) == 0);  // red 0 becomes 1
  if (Semi) word |= Pack(a.semi, b.semi);
  return word & ~(V16s)__builtin_ia32_packssdw256(a.transparent, b.transparent);
}
template <bool Convert>
// Sixteen words in lanes 0 2 4 6 1 3 5 7 of each eight, the eights' halves
// side by side (as packed): interleaved back into order.
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline void StorePacked(V16s packed, const Conversion& f, uint16_t* out) {
  if (Convert) packed = Converted(packed, f);
  const V16s w = __builtin_shufflevector(packed, packed, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
  std::memcpy(out, &w, sizeof w);
}

// Entries [from, to), whole eights, converted if asked; gives the lanes kept
// in every eight.
template <bool Adjusted, bool Convert>
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i RecolourSpan(const HSVEntry* buffer, int32_t from, int32_t to, uint32_t shift20,
                                                 int32_t saturation8, int32_t value8, const Conversion& f,
                                                 uint16_t* colours) {
  V8i kept = Splat(-1);
  int32_t i = from;
  for (; i + 16 <= to; i += 16) {
    StorePacked<Convert>(RecolourSixteen<Adjusted, !Convert>(buffer + i, shift20, saturation8, value8, &kept), f,
                         colours + i);
  }
  if (i < to) {
    V8i k0;
    StoreWords<Convert>(RecolourEight<Adjusted, !Convert>(buffer + i, shift20, saturation8, value8, &k0), f, colours + i);
    kept &= k0;
  }
  return kept;
}

template <bool Convert>
EIGHT_LANE_KERNEL [[gnu::always_inline]] inline V8i RecolourSpans(const HSVEntry* buffer, int32_t a8, int32_t b8, int32_t n8,
                                                  uint32_t shift20, int32_t saturation8, int32_t value8,
                                                  const Conversion& f, uint16_t* colours) {
  return RecolourSpan<true, Convert>(buffer, 0, a8, shift20, saturation8, value8, f, colours) &
         RecolourSpan<false, Convert>(buffer, b8, n8, shift20, saturation8, value8, f, colours);
}

EIGHT_LANE_KERNEL bool RecolourEights(const HSVEntry* buffer, int32_t adjusted, int32_t n, uint32_t shift20,
                                      int32_t saturation8, int32_t value8, uint16_t* colours,
                                      const ClutConversion* convert) {
  // Whole eights of adjusted entries, the eight holding the boundary the
  // plain way, then whole eights of entries as loaded.
  const int32_t a8 = adjusted & ~7, b8 = std::min((adjusted + 7) & ~7, n), n8 = std::max(b8, n & ~7);
  const Conversion f = ConversionOf(convert);
  const V8i outside = ~(convert ? RecolourSpans<true>(buffer, a8, b8, n8, shift20, saturation8, value8, f, colours)
                                : RecolourSpans<false>(buffer, a8, b8, n8, shift20, saturation8, value8, f, colours));
  bool plain = RecolourRange<true>(buffer, a8, adjusted, shift20, saturation8, value8, colours);
  plain |= RecolourRange<false>(buffer, adjusted, b8, shift20, saturation8, value8, colours);
  plain |= RecolourRange<false>(buffer, n8, n, shift20, saturation8, value8, colours);
  // The plain ways make console words.
  if (convert && b8 > a8) Clut_ConvertColours(colours + a8, uint32_t(b8 - a8));
  if (convert && n > n8) Clut_ConvertColours(colours + n8, uint32_t(n - n8));
  int32_t any = 0;
  for (int32_t k = 0; k < 8; k++) any |= outside[k];
  return plain || any != 0;
}

// SumEntries for a count of whole eights. Each entry's words are scaled
// where they lie (hue by 1, saturation and value by 255, the semi word by 0)
// and summed so; the hues are then gathered for the counts. The signed sum
// is the sum less 360 for each hue past 180 (hues of 12 bits: no sum
// overflows).
EIGHT_LANE_KERNEL void SumEights(const HSVEntry* buffer, int32_t n, int32_t* hue, int32_t* saturation,
                                 int32_t* value, int32_t* low, int32_t* high, int32_t* signedHue) {
  const V8u scale = {1, 255, 255, 0, 1, 255, 255, 0};
  V8i sums = Splat(0), lows = Splat(0), highs = Splat(0), pastHalf = Splat(0);
  const V8i ninety = Splat(90), half = Splat(180);
  // h - 270 <= 89 unsigned: the difference with its sign bit flipped is
  // below 90 - 2^31 signed.
  const uint32_t highShift = 0x80000000u - 270u;
  const V8i highBound = Splat(int32_t(0x80000000u + 90u));
  for (int32_t i = 0; i < n; i += 8) {
    V8u a, b, c, d;
    std::memcpy(&a, buffer + i, 32);
    std::memcpy(&b, buffer + i + 2, 32);
    std::memcpy(&c, buffer + i + 4, 32);
    std::memcpy(&d, buffer + i + 6, 32);
    const V8i ya = (V8i)(a * scale) >> 20, yb = (V8i)(b * scale) >> 20;
    const V8i yc = (V8i)(c * scale) >> 20, yd = (V8i)(d * scale) >> 20;
    sums += (ya + yb) + (yc + yd);
    const V8i ab = __builtin_shufflevector(ya, yb, 0, 8, 1, 9, 4, 12, 5, 13);
    const V8i cd = __builtin_shufflevector(yc, yd, 0, 8, 1, 9, 4, 12, 5, 13);
    const V8i h = __builtin_shufflevector(ab, cd, 0, 1, 8, 9, 4, 5, 12, 13);
    lows -= ninety > h;
    highs -= highBound > (V8i)((V8u)h + highShift);
    pastHalf -= h > half;
  }
  int32_t counts[3] = {};
  for (int32_t k = 0; k < 8; k++) counts[0] += lows[k], counts[1] += highs[k], counts[2] += pastHalf[k];
  *hue = sums[0] + sums[4], *saturation = sums[1] + sums[5], *value = sums[2] + sums[6];
  *low = counts[0], *high = counts[1];
  *signedHue = *hue - 360 * counts[2];
}

}  // namespace
#endif
