// Recolouring: the integer HSV conversions against worked values, the
// palette rewrite, the average hue of a slot and the slot colours.
#include <deque>

#include "game/creator/create_color.h"
#include "game/engine/palette.h"
#include "pc/d3dtexpcport.h"
#include "tests/creator/creator_fixture.h"

namespace {

constexpr int32_t ONE = 1 << 20;

struct Rgb {
  int32_t r, g, b;
};

uint16_t C15(int r, int g, int b, bool semi = true) { return uint16_t((semi ? 0x8000 : 0) | b << 10 | g << 5 | r); }

// A palette record whose host colours are exactly these (the host record
// keeps the caller's array as its loaded colours: it lives as long as the test).
PaletteRecord* Palette(uint32_t checksum, const std::vector<uint16_t>& colours) {
  static std::deque<std::vector<uint16_t>> kept;
  kept.push_back(colours);
  std::vector<uint16_t> scratch = colours;
  PaletteRecord* p = Pal_Load(checksum, scratch.data(), colours.size() == 16 ? PAL_KIND_16 : PAL_KIND_256, 1);
  p->colours = Clut_Create(checksum, kept.back().data(), uint32_t(colours.size()));
  return p;
}

// The colours last written, as console colours: the device keeps only its
// own form (every colour but 0x0000 opaque), so it is turned back.
std::vector<uint16_t> Colours(const PaletteRecord* p) {
  static std::vector<uint16_t> back = [] {
    std::vector<uint16_t> t(65536, 0);
    for (uint32_t c = 1; c < 0x10000; c++) {
      uint16_t d = uint16_t(c | 0x8000);
      Clut_ConvertColours(&d, 1);
      t[d] = uint16_t(c | 0x8000);
    }
    return t;
  }();
  const uint32_t n = (p->kind & 1) ? 16 : 256;
  std::vector<uint16_t> c(n, 0);
  for (uint32_t i = 0; i < n; i++) c[i] = p->colours->converted[i] ? back[p->colours->converted[i]] : 0;
  return c;
}

}  // namespace

TEST(Colour, RgbToHsvOverPrimariesGreysAndAWorkedColour) {
  struct Case {
    Rgb in;
    int32_t h, s, v;
  } cases[] = {
      {{255, 0, 0}, 0, ONE, 255 << 12},         {{0, 255, 0}, 120 << 20, ONE, 255 << 12},
      {{0, 0, 255}, 240 << 20, ONE, 255 << 12}, {{255, 255, 0}, 60 << 20, ONE, 255 << 12},  // red tested first
      {{255, 0, 255}, 300 << 20, ONE, 255 << 12},                                          // negative sector wraps
      {{128, 128, 128}, 0, 0, 128 << 12},       {{0, 0, 0}, 0, 0, 0},
      // 200, 100, 50: (50 << 20) / 150 = 349525, times 60; (150 << 20) / 200.
      {{200, 100, 50}, 349525 * 60, 786432, 200 << 12},
  };
  for (const Case& c : cases) {
    int32_t h = -1, s = -1, v = -1;
    Colour_RGBToHSV(c.in.r, c.in.g, c.in.b, &h, &s, &v);
    EXPECT_EQ(h, c.h) << c.in.r << " " << c.in.g << " " << c.in.b;
    EXPECT_EQ(s, c.s) << c.in.r << " " << c.in.g << " " << c.in.b;
    EXPECT_EQ(v, c.v) << c.in.r << " " << c.in.g << " " << c.in.b;
  }
}

TEST(Colour, HsvToRgbOverSectorsGreysAndWraps) {
  struct Case {
    int32_t h, s, v;
    Rgb out;
  } cases[] = {
      {0, ONE, 255 << 12, {255, 0, 0}},          {120 << 20, ONE, 255 << 12, {0, 255, 0}},
      {240 << 20, ONE, 255 << 12, {0, 0, 255}},  {0, 0, 128 << 12, {128, 128, 128}},  // grey
      {30 << 20, ONE, 255 << 12, {255, 127, 0}},  // f = 2^19: t = 1020 x 512 >> 12
      {9 << 20, ONE, 255 << 12, {255, 38, 0}},    // f = 157286: t = 1020 x 154 >> 12
      {369 << 20, ONE, 255 << 12, {255, 38, 0}},  // 359 + 10 wraps to 9
      {-(351 << 20), ONE, 255 << 12, {255, 38, 0}},
      {0, ONE, 2 * ONE, {255, 0, 0}},  // value clamped below 2^20
  };
  for (const Case& c : cases) {
    uint8_t r = 1, g = 1, b = 1;
    Colour_HSVToRGB(c.h, c.s, c.v, &r, &g, &b);
    EXPECT_EQ(Rgb({r, g, b}).r, c.out.r) << (c.h >> 20);
    EXPECT_EQ(g, c.out.g) << (c.h >> 20);
    EXPECT_EQ(b, c.out.b) << (c.h >> 20);
  }
  int32_t h, s, v;
  Create_ColourIndexToHSV(0, &h, &s, &v);
  EXPECT_EQ(h, -1);
  Create_ColourIndexToHSV(7, &h, &s, &v);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(s, 229);
  EXPECT_EQ(v, 229);
  Create_ColourIndexToHSV(36, &h, &s, &v);  // past the table (a saved career): no change
  EXPECT_EQ(h, -1);
}

TEST_F(CreatorTest, RecolouringRewritesThePaletteFromTheStoredEntries) {
  std::vector<uint16_t> loaded(256);
  for (int i = 0; i < 256; i++) loaded[i] = C15(5 + i % 20, 10 + i % 7, 20 - i % 11);
  loaded[3] = 0x0000;  // transparent
  loaded[4] = 0x8000;  // semi-transparent black
  PaletteRecord* p = Palette(0x9E000001u, loaded);
  std::vector<HSVEntry> buffer(256);
  Colour_PaletteToHSV(p, buffer.data());

  // Neutral: the loaded colours back, within the 5-bit rounding.
  Colour_RecolourPalette(p, buffer.data(), 0, 128, 128, 256);
  std::vector<uint16_t> out = Colours(p);
  EXPECT_EQ(out[3], 0x0000);  // stays transparent
  EXPECT_EQ(out[4], 0x8001);  // every other black keeps a red of 1
  for (int i = 0; i < 256; i++) {
    if (i == 3 || i == 4) continue;
    for (int sh : {0, 5, 10}) EXPECT_NEAR((out[i] >> sh) & 31, (loaded[i] >> sh) & 31, 1) << i;
  }

  // A half palette: entries 128 up keep their loaded colours whatever the shift.
  Colour_RecolourPalette(p, buffer.data(), 120, 128, 128, 128);
  const std::vector<uint16_t> half = Colours(p);
  Colour_RecolourPalette(p, buffer.data(), 200, 128, 128, 128);
  const std::vector<uint16_t> other = Colours(p);
  int changed = 0;
  for (int i = 0; i < 128; i++) changed += half[i] != other[i];
  EXPECT_GT(changed, 100);
  for (int i = 128; i < 256; i++) {
    EXPECT_EQ(half[i], other[i]) << i;
    for (int sh : {0, 5, 10}) EXPECT_NEAR((half[i] >> sh) & 31, (loaded[i] >> sh) & 31, 1) << i;
  }

  // Hue 359 shifted by 10 is hue 9.
  buffer[0] = HSVEntry{359 << 20, ONE - 1, 255 << 12, 0x8000};
  Colour_RecolourPalette(p, buffer.data(), 10, 128, 128, 256);
  EXPECT_EQ(Colours(p)[0], 0x8000 | 4 << 5 | 31);
}

TEST_F(CreatorTest, SlotAverageHueAndColours) {
  CustomSkater* sk = new CustomSkater(0, 0, nullptr);
  ClearLines();
  // Reds on both sides of 0 degrees: hues 9 and 350 average to 0, not 179.
  std::vector<uint16_t> reds(256);
  for (int i = 0; i < 256; i++) reds[i] = i < 128 ? C15(31, 5, 0) : C15(31, 0, 5);
  PaletteRecord* p = Palette(0x9E000002u, reds);
  sk->mSlotPalettes[1] = p;
  std::strcpy(sk->mSlotNames[1], "cap_red0.bmp");
  Colour_PaletteToHSV(p, sk->mSlotBuffers[1]);
  int32_t h, s, v;
  sk->GetSlotAverageHSV(1, &h, &s, &v, 0);
  EXPECT_EQ(h, 0);
  // Too few on one side: the plain mean.
  for (int i = 0; i < 256; i++) reds[i] = i < 224 ? C15(31, 5, 0) : C15(31, 0, 5);
  p = Palette(0x9E000012u, reds);
  sk->mSlotPalettes[1] = p;
  Colour_PaletteToHSV(p, sk->mSlotBuffers[1]);
  sk->GetSlotAverageHSV(1, &h, &s, &v, 0);
  EXPECT_EQ(h, (224 * 9 + 32 * 350) / 256);

  // A 16-colour palette averages its own entries, not what the buffer held past them.
  std::vector<uint16_t> greens(16, C15(0, 31, 0));
  PaletteRecord* g16 = Palette(0x9E000003u, greens);
  sk->mSlotPalettes[1] = g16;
  Colour_PaletteToHSV(g16, sk->mSlotBuffers[1]);
  sk->GetSlotAverageHSV(1, &h, &s, &v, 0);
  EXPECT_EQ(h, 120);
  EXPECT_EQ(v, 247);  // 248 x 255 / 256

  // Cap colours on a mid grey: 1 is a near-white grey, 4 very dark.
  std::vector<uint16_t> grey(256, C15(16, 16, 16));
  PaletteRecord* cap = Palette(0x9E000004u, grey);
  sk->mSlotPalettes[1] = cap;
  Colour_PaletteToHSV(cap, sk->mSlotBuffers[1]);
  sk->mColours[0] = 1;
  sk->RecolourSlot(1, 0);
  EXPECT_EQ(sk->mSlotColours[1].mSaturation, 0);
  EXPECT_EQ(sk->mSlotColours[1].mValue, 255);
  sk->ApplyPalette(1, 0);
  EXPECT_EQ(Colours(cap)[10], C15(31, 31, 31));  // 128 x 255 / 128 = 255 (just under 2^20)
  sk->mColours[0] = 4;
  sk->RecolourSlot(1, 0);
  sk->ApplyPalette(1, 0);
  EXPECT_EQ(Colours(cap)[10], C15(3, 3, 3));  // 512 x 200 >> 12 = 25
  // Colour 0 is neutral.
  sk->mColours[0] = 0;
  sk->RecolourSlot(1, 0);
  EXPECT_EQ(sk->mSlotColours[1].mShift, 0);
  EXPECT_EQ(sk->mSlotColours[1].mSaturation, 128);
  // A skin-toned texture keeps its colours.
  sk->mColours[0] = 4;
  sk->RecolourSlot(1, 0);
  std::strcpy(sk->mSlotNames[1], "face_aa1.bmp");
  cap = Palette(0x9E000014u, grey);
  sk->mSlotPalettes[1] = cap;
  sk->ApplyPalette(1, 0);
  EXPECT_EQ(Colours(cap)[10], grey[10]);
  // The shift is kept within a turn, sign and all.
  sk->mSlotColours[1].mShift = -370;
  std::strcpy(sk->mSlotNames[1], "cap_red0.bmp");
  sk->ApplyPalette(1, 0);
  EXPECT_EQ(sk->mSlotColours[1].mShift, -10);
  delete sk;
}

TEST_F(CreatorTest, GreyClothesTakeTheirDefaultHue) {
  DemoDb();
  WorkingTextureSetDatabase = db;
  CustomSkater* sk = new CustomSkater(0, 0, nullptr);
  sk->mRecordIndex = 1;
  Career.mCustom[1].mTextureSets[4] = 17;  // "crpants0.bmp": 235
  std::vector<uint16_t> grey(256, C15(16, 16, 16));
  PaletteRecord* p = Palette(0x9E000005u, grey);
  sk->mSlotPalettes[6] = p;
  Colour_PaletteToHSV(p, sk->mSlotBuffers[6]);
  int32_t h, s, v;
  sk->GetSlotAverageHSV(6, &h, &s, &v, 0);
  EXPECT_EQ(h, 235);
  EXPECT_EQ(v, 127);  // the average value stays: 128 x 255 / 256
  // A set id the database lacks: the kind's first set ("shorts_0.bmp", no default hue).
  Career.mCustom[1].mTextureSets[4] = 300;
  sk->GetSlotAverageHSV(6, &h, &s, &v, 0);
  EXPECT_EQ(h, 0);
  // The torso's default hue comes from its group root: "lngslv_0.bmp" has none, "slngslv0.bmp" (arm) 225.
  Career.mCustom[1].mTextureSets[1] = 12;
  sk->mSlotPalettes[3] = p;
  Colour_PaletteToHSV(p, sk->mSlotBuffers[3]);
  sk->GetSlotAverageHSV(3, &h, &s, &v, 0);
  EXPECT_EQ(h, 225);
  WorkingTextureSetDatabase = nullptr;
  int32_t found = 0;
  EXPECT_EQ(Create_FindDefaultHue(sk, "CRPANTS0.BMP", &found, &s, &v), 1);
  EXPECT_EQ(found, 235);
  EXPECT_EQ(Create_FindDefaultHue(sk, "crpants0", &found, &s, &v), 0);
  delete sk;
}

namespace {

// One entry recoloured the long way: the entry's rule through the public
// per-colour conversion, then into the device's layout.
uint16_t RecolouredByHand(const HSVEntry& e, bool shifted, int32_t shift, int32_t saturation, int32_t value) {
  if (e.value == 0 && e.semi == 0) return 0;
  int32_t h = e.hue, s = e.saturation, v = e.value;
  if (shifted) {
    h = int32_t(uint32_t(h) + (uint32_t(shift) << 20));
    s = (s >> 10) * (saturation * 8);
    v = (v >> 10) * (value * 8);
  }
  uint8_t r = 0, g = 0, b = 0;
  Colour_HSVToRGB(h, s, v, &r, &g, &b);
  const uint32_t r5 = (r >> 3) ? (r >> 3) : 1u;
  const uint32_t c = 0x8000u | uint32_t(b >> 3) << 10 | uint32_t(g >> 3) << 5 | r5;
  const TexPixelFormatDesc& f = TexPixelFormat;
  const uint32_t a = 0x80u;  // the device keeps every colour but 0x0000 opaque
  return uint16_t(((c & 31) << 3 >> (8 - f.redBits)) << f.redShift |
                  (((c >> 5) & 31) << 3 >> (8 - f.greenBits)) << f.greenShift |
                  (((c >> 10) & 31) << 3 >> (8 - f.blueBits)) << f.blueShift | (a >> (8 - f.alphaBits)) << f.alphaShift);
}

}  // namespace

// Every console colour, both halves of the semi bit, recoloured over a table
// of shifts, saturations, values and half palettes: the palette rewrite gives
// what the per-colour conversion gives, entry by entry.
TEST_F(CreatorTest, RecolouringEveryColourMatchesThePerColourConversion) {
  std::vector<std::vector<HSVEntry>> buffers;
  std::vector<PaletteRecord*> palettes;
  for (uint32_t base = 0; base < 0x10000; base += 256 * 16) {
    std::vector<uint16_t> loaded(256);
    for (uint32_t i = 0; i < 256; i++) loaded[i] = uint16_t(base + i * 16 + (i * 7 + base / 4096) % 16);
    PaletteRecord* p = Palette(0x9E100000u + base, loaded);
    buffers.emplace_back(256);
    Colour_PaletteToHSV(p, buffers.back().data());
    palettes.push_back(p);
  }
  // Worked edges: hue just under a turn, the top saturation and value.
  buffers[0][1] = HSVEntry{(360 << 20) - 1, ONE - 1, ONE - 1, 0x8000};
  buffers[0][2] = HSVEntry{(300 << 20), ONE - 1, ONE - 1, 0};
  // Stored entries of any hue and of saturations and values past both ends
  // (within what the adjustment multiplies without overflow).
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (HSVEntry& e : buffers[1]) {
    e.hue = int32_t(next());
    e.saturation = int32_t(next() % (4u << 20)) - (2 << 20);
    e.value = int32_t(next() % (4u << 20)) - (2 << 20);
    e.semi = next() & 0x8000u;
  }
  buffers[1][3] = HSVEntry{0, 0, 0, 0};
  buffers[1][4] = HSVEntry{0, ONE, 0, 0x8000};
  struct Case {
    int32_t shift, saturation, value, count;
  };
  const Case cases[] = {{0, 128, 128, 256},  {10, 128, 128, 256}, {-30, 200, 90, 256}, {200, 255, 255, 128},
                        {359, 0, 128, 256},  {-359, 64, 255, 128}, {120, 255, 0, 256}, {300, 160, 40, 256},
                        {-400, 128, 128, 256}, {700, 128, 128, 256}};
  for (const Case& c : cases) {
    for (size_t k = 0; k < palettes.size(); k++) {
      Colour_RecolourPalette(palettes[k], buffers[k].data(), c.shift, c.saturation, c.value, c.count);
      const uint16_t* got = palettes[k]->colours->converted;
      for (int32_t i = 0; i < 256; i++)
        ASSERT_EQ(got[i], RecolouredByHand(buffers[k][size_t(i)], i < c.count, c.shift, c.saturation, c.value))
            << "shift " << c.shift << " sat " << c.saturation << " value " << c.value << " palette " << k << " entry " << i;
    }
  }
}

// The slot average over every console colour: the mean of the per-entry
// look-ups, the signed mean where reds straddle 0 degrees.
TEST_F(CreatorTest, SlotAverageOverEveryColourMatchesThePerEntryLookUps) {
  CustomSkater* sk = new CustomSkater(0, 0, nullptr);
  sk->mRecordIndex = -1;
  for (uint32_t base = 0; base < 0x10000; base += 256 * 8) {
    std::vector<uint16_t> loaded(256);
    for (uint32_t i = 0; i < 256; i++) loaded[i] = uint16_t(base + i * 8 + (i * 5 + base / 2048) % 8);
    if (base / 2048 % 3 == 0)  // reds on both sides of 0 degrees
      for (uint32_t i = 0; i < 256; i++) loaded[i] = i % 2 ? C15(31, int(i % 9), 0) : C15(31, 0, int(i % 11));
    PaletteRecord* p = Palette(0x9E200000u + base, loaded);
    for (int32_t slot : {1, 2}) {
      for (int32_t half : {0, 1}) {
        sk->mSlotPalettes[slot] = p;
        Colour_PaletteToHSV(p, sk->mSlotBuffers[slot]);
        const int32_t n = (slot == 2 && half) ? 128 : 256;
        int32_t sumH = 0, sumS = 0, sumV = 0, low = 0, high = 0, signedSum = 0;
        for (int32_t i = 0; i < n; i++) {
          int32_t h, s, v;
          Colour_GetHSVEntry(i, sk->mSlotBuffers[slot], &h, &s, &v);
          sumH += h, sumS += s, sumV += v;
          low += h < 90, high += h >= 270 && h <= 359;
          signedSum += h > 180 ? h - 360 : h;
        }
        int32_t hue = sumH / n;
        if (low >= 33 && high >= 33) hue = signedSum / n < 0 ? signedSum / n + 360 : signedSum / n;
        int32_t h, s, v;
        sk->GetSlotAverageHSV(slot, &h, &s, &v, half);
        EXPECT_EQ(h, hue) << base << " " << slot << " " << half;
        EXPECT_EQ(s, sumS / n) << base;
        EXPECT_EQ(v, sumV / n) << base;
      }
    }
  }
  delete sk;
}
