/*
 * Checks how textures and palettes are made, looked up, rebuilt and freed. Bitmaps enter through
 * AddToTextureTable3, while console texels enter through Tex_LoadBmpByChecksum, which looks for a
 * replacement file by the owner's checksum before it uses the texels and a palette found by its
 * own checksum. Results are read back from the device texels, the record's flags and sizes, the
 * captured log and the counts of the global texture and palette lists. Those lists are shared
 * state: the fixture empties them after each test, so the expected counts start from zero.
 */
#include <cstring>

#include "tests/textures/tex_fixture.h"

namespace {

// With no record given, the loader makes one and puts it in the texture list; a record passed as
// `into` is filled in place and stays out of the list. The encoded bytes die on return, so
// whatever the tests read afterwards has to be the texture's own copy.
D3DTexture* FromBitmap(const BmpImage& im, D3DTexture* into = nullptr) {
  std::vector<uint8_t> b = Bmp_Encode(im);
  return AddToTextureTable3(b.data(), into, 0, "test", static_cast<uint32_t>(b.size()));
}

// Magenta turns transparent when red and blue are at least 248 and green is 0, judged on the 8-bit
// values. 0xF801F8 shrinks to the same five-bit channels as magenta but stays opaque. In the
// source form red is in the low five bits and bit 15 marks an opaque colour, which keeps black
// (0x8000) apart from transparent (0).
TEST_F(TexTest, BitmapPaletteConversionEdges) {
  struct Case {
    uint32_t rgb;
    uint16_t source, device;
  } cases[] = {
      {0xF800F8, 0, 0},                                   // magenta edge: transparent
      {0xFF00FF, 0, 0},                                   // full magenta
      {0xF801F8, 0xFC1F, Device(248, 1, 248)},            // green 1: opaque
      {0xF700F8, 0xFC1E, Device(247, 0, 248)},            // red 247: opaque
      {0x000000, 0x8000, 0x0001},                         // black
      {0xFFFFFF, 0xFFFF, 0xFFFF},                         // white
      {0x102030, 0x8000 | 2 | 4 << 5 | 6 << 10, Device(0x10, 0x20, 0x30)},
  };
  // The four texels use indices 0 to 3 only; the later cases are checked through the palette,
  // which is converted whether or not a texel uses the entry.
  BmpImage im = Indexed(4, 1, [](int x, int) { return x; });
  im.palette.clear();
  for (const Case& c : cases) im.palette.push_back(c.rgb);
  D3DTexture* t = FromBitmap(im);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->palette, nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(t->palette->source[i], cases[i].source) << i;
    EXPECT_EQ(t->palette->converted[i], cases[i].device) << i;
  }
  EXPECT_EQ(t->flags & TEXF_OPAQUE, 0u);  // texel 0 is magenta
}

// Console colours hold red in the low five bits, then green, blue and a flag in bit 15. Device
// colours hold red at the top and alpha in bit 0. So 0x801F, red 31 with the flag, becomes 31 <<
// 11 | 1 = 0xF801. Clut_Create carries the flag into alpha, whereas Clut_ConvertColours works in
// place and makes every colour but 0 opaque.
TEST_F(TexTest, ConsoleColourConversions) {
  uint16_t src[4] = {0x0000, 0x801F, 0x03E0, 0xFC00};
  ClutRecord* p = Clut_Create(0x77, src, 4);
  EXPECT_EQ(p->source, src);
  EXPECT_EQ(p->converted[0], 0x0000);
  EXPECT_EQ(p->converted[1], 0xF801);  // red, opaque
  EXPECT_EQ(p->converted[2], 0x07C0);  // green, bit 15 clear: alpha 0
  EXPECT_EQ(p->converted[3], 0x003F);  // blue, opaque
  uint16_t in[3] = {0, 0x03E0, 0x7FFF};
  Clut_ConvertColours(in, 3);
  EXPECT_EQ(in[0], 0);
  EXPECT_EQ(in[1], 0x07C1);  // forced opaque
  EXPECT_EQ(in[2], 0xFFFF);
}

// Each side grows to the next power of two, and the image is stretched over it by taking the
// nearest texel downwards: column 63 reads 63 / 64 * 40 = 39.375, so source column 39. The record
// keeps 40 x 30 beside the 64 x 32 texture size.
TEST_F(TexTest, FortyByThirtyIsStretchedOverSixtyFourByThirtyTwo) {
  BmpImage im = Indexed(40, 30, [](int x, int y) { return (x * 3 + y * 5) & 0xFF; });
  D3DTexture* t = FromBitmap(im);
  ASSERT_NE(t->texture, nullptr);
  EXPECT_EQ(t->width, 40);
  EXPECT_EQ(t->height, 30);
  EXPECT_EQ(t->texWidth, 64);
  EXPECT_EQ(t->texHeight, 32);
  EXPECT_EQ(t->texture->width, 64u);
  for (uint32_t y = 0; y < 32; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      uint32_t sx = static_cast<uint32_t>(static_cast<float>(x) / 64.0f * 40.0f);
      uint32_t sy = static_cast<uint32_t>(static_cast<float>(y) / 32.0f * 30.0f);
      ASSERT_EQ(Texel(t, x, y), IndexColour((sx * 3 + sy * 5) & 0xFF)) << x << "," << y;
    }
  }
  EXPECT_EQ(TexListCount, 1);
  EXPECT_EQ(t->flags & (TEXF_OWNS_PIXELS | TEXF_OWNS_PALETTE | TEXF_OPAQUE),
            TEXF_OWNS_PIXELS | TEXF_OWNS_PALETTE | TEXF_OPAQUE);
}

TEST_F(TexTest, ThirtyWideIsPaddedWithIndexZero) {
  // Indices run from 1 to 30, so index 0 in columns 30 and 31 can only be padding.
  BmpImage im = Indexed(30, 8, [](int x, int) { return x + 1; });
  D3DTexture* t = FromBitmap(im);
  EXPECT_EQ(t->width, 32);
  EXPECT_EQ(t->texWidth, 32);
  EXPECT_EQ(t->texHeight, 8);
  for (uint32_t y = 0; y < 8; ++y) {
    EXPECT_EQ(Texel(t, 29, y), IndexColour(30));
    EXPECT_EQ(Texel(t, 30, y), IndexColour(0));
    EXPECT_EQ(Texel(t, 31, y), IndexColour(0));
  }
}

// All twelve indices differ, so a flipped row order or a reader that ignores the 12 bytes before
// the pixels would show up at once.
TEST_F(TexTest, TopDownBitmapAndPixelOffsetAreHonoured) {
  BmpImage im = Indexed(4, 3, [](int x, int y) { return y * 4 + x; });
  im.topDown = true;
  im.gap = 12;
  D3DTexture* t = FromBitmap(im);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(t->pixels[y * 4 + x], y * 4 + x);
}

TEST_F(TexTest, OtherDepthsAreRefusedByTheEightBitReader) {
  DebugCapture cap;
  for (int bits : {4, 16, 24}) {
    BmpImage im;
    im.width = 4;
    im.height = 2;
    im.bits = bits;
    // Palette, indices and rgb are all filled, so whichever of them a depth needs is there to
    // encode.
    im.palette = {0x112233};
    im.indices.assign(8, 0);
    im.rgb.assign(8, 0x445566);
    EXPECT_EQ(FromBitmap(im), nullptr) << bits;
    EXPECT_TRUE(cap.Saw("NON 8-bit, " + std::to_string(bits) + "-bit texture in AddToTextureTable3")) << bits;
  }
  // A refusal leaves nothing behind: neither a texture nor a palette stays in the lists.
  EXPECT_EQ(TexListCount, 0);
  EXPECT_EQ(ClutListCount, 0);
}

// Of the 64 pixel bytes 48 are cut off, leaving 16. The true size is passed with the data, so the
// loader stops there and the missing upper rows read as index 0 instead of whatever follows the
// buffer.
TEST_F(TexTest, ShortPixelAreaIsReadNoFurtherThanTheImage) {
  BmpImage im = Indexed(8, 8, [](int, int) { return 5; });
  std::vector<uint8_t> b = Bmp_Encode(im);
  // Only the bottom two stored rows remain: they are the last two rows of the image.
  const uint32_t keep = static_cast<uint32_t>(b.size()) - 6 * 8;
  std::vector<uint8_t> cut(b.begin(), b.begin() + keep);
  D3DTexture* t = AddToTextureTable3(cut.data(), nullptr, 0, "cut", keep);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->pixels[0], 0);
  EXPECT_EQ(t->pixels[7 * 8], 5);
}

// A palette record may serve several textures, so an update has to rebuild the device texels of
// each one that uses it and leave textures of other palettes alone.
TEST_F(TexTest, ClutUpdateRebuildsEveryTextureOfThePalette) {
  // Static because the palette record keeps a pointer to these colours, not a copy, and stays in
  // the list until the fixture's teardown.
  static uint16_t srcA[16], srcB[16];
  for (int i = 0; i < 16; ++i) {
    srcA[i] = static_cast<uint16_t>(0x8000 | i);
    srcB[i] = static_cast<uint16_t>(0x8000 | i << 5);
  }
  ClutRecord* a = Clut_Create(0xA, srcA, 16);
  ClutRecord* b = Clut_Create(0xB, srcB, 16);
  // 4-bit console texels: 4 x 2, all index 3.
  static uint8_t data[4 + 2 * 2] = {4, 0, 2, 0, 0x33, 0x33, 0x33, 0x33};
  D3DTexture* shared[3];
  for (auto& s : shared) s = Tex_LoadBmpByChecksum(data, 0xA, Owner(), 0);
  D3DTexture* other = Tex_LoadBmpByChecksum(data, 0xB, Owner(), 0);
  for (auto* s : shared) {
    ASSERT_EQ(s->palette, a);
    EXPECT_EQ(Texel(s, 0, 0), a->converted[3]);
  }
  ASSERT_EQ(other->palette, b);
  const uint16_t otherBefore = Texel(other, 1, 1);
  uint16_t fresh[16];
  // The new colours lack the flag bit and still come out opaque: index 3 is blue 3, which becomes
  // 3 << 1 | 1 = 7.
  for (int i = 0; i < 16; ++i) fresh[i] = static_cast<uint16_t>(i << 10);  // blue, no flag bit
  Clut_Update(a, fresh);
  const uint16_t blue3 = static_cast<uint16_t>(3 << 1 | 1);
  for (auto* s : shared)
    for (uint32_t y = 0; y < 2; ++y)
      for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(Texel(s, x, y), blue3);
  EXPECT_EQ(a->converted[3], blue3);
  // The update changes the converted colours only. The record still points at the first source
  // array, whose values are untouched.
  EXPECT_EQ(a->source, srcA);
  EXPECT_EQ(srcA[3], 0x8003);
  EXPECT_EQ(Texel(other, 1, 1), otherBefore);
}

// A checksum with no palette is logged, and the first palette in the list is used instead of
// failing. Colour 0 of that palette is 0, which is transparent, hence the flag on the texture.
TEST_F(TexTest, MissingPaletteFallsBackToTheFirst) {
  DebugCapture cap;
  static uint16_t src[256] = {0};
  ClutRecord* first = Clut_Create(0x1, src, 256);
  static uint8_t data[4 + 2] = {2, 0, 1, 0, 0, 0};
  D3DTexture* t = Tex_LoadBmpByChecksum(data, 0x999, Owner(), 0);
  EXPECT_EQ(t->palette, first);
  EXPECT_TRUE(cap.Saw("Palette Checksum not found 999"));
  EXPECT_TRUE(t->flags & TEXF_COLOUR0_CLEAR);
}

// The settings of one lookup and the names expected from it, in the order they are tried.
struct LookupCase {
  const char* set;
  int32_t inputMode;
  uint8_t useReplacements;
  std::vector<std::string> names;
};

// PVR is tried before BMP, and within each the folder of the current set before the common one.
// With no set name the set folder is left out. Lookup is on when either InputMode or
// ReplacementTexturesOn is set; with both at 0 no file is asked for. None of the files exist, so
// every name is tried and the texture is built from the console texels.
TEST_F(TexTest, ReplacementLookupOrder) {
  const LookupCase cases[] = {
      {"Shore", 0, 1,
       {"NEWTEX\\Shore\\00000012.PVR", "NEWTEX\\00000012.PVR", "NEWTEX\\Shore\\00000012.BMP",
        "NEWTEX\\00000012.BMP"}},
      {"", 0, 1, {"NEWTEX\\00000012.PVR", "NEWTEX\\00000012.BMP"}},
      {"Shore", 0, 0, {}},
      {"", 1, 0, {"NEWTEX\\00000012.PVR", "NEWTEX\\00000012.BMP"}},
  };
  static uint16_t src[256];
  Clut_Create(0x1, src, 256);
  static uint8_t data[4 + 2] = {2, 0, 1, 0, 0, 0};
  for (const LookupCase& c : cases) {
    std::snprintf(D3DLevelName, sizeof D3DLevelName, "%s", c.set);
    InputMode = c.inputMode;
    ReplacementTexturesOn = c.useReplacements;
    // The recorder adds to one shared list, so it is emptied for each case; otherwise the earlier
    // names would be compared too.
    Opened().clear();
    TexLinkRecord* owner = Owner(0x12);
    D3DTexture* t = Tex_LoadBmpByChecksum(data, 0x1, owner, 0);
    EXPECT_EQ(Opened(), c.names) << c.set << " " << c.inputMode;
    EXPECT_EQ(Tex_OwnerTexture(owner), t);
    EXPECT_EQ(t->checksum, 0x12u);
  }
}

// The first folder of a path is swapped for NEWBMP and deeper ones are kept, while a bare name
// simply gets the folder in front. Each call makes a single attempt and returns -1 when the file
// is absent.
TEST_F(TexTest, LookupByNameUsesTheBitmapFolder) {
  Opened().clear();
  EXPECT_EQ(Tex_OpenBmpFile(0, "art\\sub\\pic.bmp"), -1);
  EXPECT_EQ(Tex_OpenPvrFile(0, "pic.pvr"), -1);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"NEWBMP\\sub\\pic.bmp", "NEWBMP\\pic.pvr"}));
}

// A BMP of the wrong depth ends the load with null and does not fall back to the console texels,
// unlike a refused PVR.
TEST_F(TexTest, SixteenBitReplacementIsRefusedAndItsFileClosed) {
  BmpImage im;
  im.width = 8;
  im.height = 8;
  im.bits = 16;
  im.rgb.assign(64, 0xFF0000);
  std::vector<uint8_t> b = Bmp_Encode(im);
  WriteBytes("NEWTEX/00000012.BMP", b.data(), b.size());
  DebugCapture cap;
  static uint16_t src[256];
  Clut_Create(0x1, src, 256);
  static uint8_t data[4 + 2] = {2, 0, 1, 0, 0, 0};
  TexLinkRecord* owner = Owner(0x12);
  // A non-zero link set beforehand shows that the failed load clears it, so the owner is not left
  // pointing at a texture.
  owner->words[5] = 0xDEAD;
  EXPECT_EQ(Tex_LoadBmpByChecksum(data, 0x1, owner, 0), nullptr);
  EXPECT_TRUE(cap.Saw("ERROR!: 00000012.bmp is 16-bit and not 24-bit BMP format\r\n"));
  EXPECT_EQ(owner->words[5], 0u);
  EXPECT_EQ(OpenHandles(), 0);
  // The record itself remains in the list, but without a device texture.
  ASSERT_EQ(TexListCount, 1);
  EXPECT_EQ(TexListFirst->texture, nullptr);
}

// The same picture is written bottom-up and then top-down, with 10 bytes before the pixels, and
// must give the same texels both times. Its first pixel is magenta, so that texel is transparent
// and the texture is not marked opaque.
TEST_F(TexTest, TwentyFourBitReplacementHonoursOffsetAndRowOrder) {
  for (bool topDown : {false, true}) {
    BmpImage im;
    im.width = 3;
    im.height = 2;
    im.bits = 24;
    im.topDown = topDown;
    im.gap = 10;
    im.rgb = {0xFF00FF, 0x102030, 0x405060, 0x000000, 0xFFFFFF, 0x808080};
    std::vector<uint8_t> b = Bmp_Encode(im);
    WriteBytes("NEWTEX/00000034.BMP", b.data(), b.size());
    static uint8_t data[4 + 8] = {4, 0, 2, 0};
    static uint16_t src[256];
    // The palette list lasts through both passes, so the palette is made in the first one only.
    if (!ClutListFirst) Clut_Create(0x1, src, 256);
    D3DTexture* t = Tex_LoadBmpByChecksum(data, 0x1, Owner(0x34), 0);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->width, 4);  // the console size again after creation
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->replWidth, 3);
    EXPECT_EQ(t->replHeight, 2);
    // A 24-bit file brings its own colours, so the record holds this marker in place of a palette.
    EXPECT_EQ(t->palette, TEX_NO_PALETTE);
    EXPECT_EQ(t->flags & TEXF_OPAQUE, 0u);
    // 3 x 2 stretched over 4 x 2: columns 0, 0, 1, 2.
    EXPECT_EQ(Texel(t, 0, 0), 0);
    EXPECT_EQ(Texel(t, 2, 0), Device(0x10, 0x20, 0x30));
    EXPECT_EQ(Texel(t, 3, 0), Device(0x40, 0x50, 0x60));
    EXPECT_EQ(Texel(t, 0, 1), Device(0, 0, 0));
    EXPECT_EQ(Texel(t, 3, 1), Device(0x80, 0x80, 0x80));
    EXPECT_EQ(OpenHandles(), 0);
  }
}

// Builds a PVR file: a 44-byte header with its own size at 0, height at 4, width at 8, data size
// at 20 and bits per pixel at 24, then the data. Header fields not set here stay zero. Stepping
// the bytes by 7 gives a pattern that shows misplaced or altered data.
std::vector<uint8_t> PvrFile(uint32_t w, uint32_t h, uint32_t bpp, uint32_t dataBytes) {
  std::vector<uint8_t> f(44 + dataBytes, 0);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  put(0, 44);
  put(4, h);
  put(8, w);
  put(20, dataBytes);
  put(24, bpp);
  for (uint32_t i = 0; i < dataBytes; ++i) f[44 + i] = static_cast<uint8_t>(i * 7);
  return f;
}

// At 2 bits per pixel 256 x 128 needs 256 * 128 / 4 = 8192 bytes, which must reach the device
// unchanged. The record reports the console size, 64 x 32, as its own and keeps the file's size
// separately. No palette exists in this test, so the compressed path has to work without one.
TEST_F(TexTest, PvrReplacementKeepsBothSizes) {
  std::vector<uint8_t> f = PvrFile(256, 128, 2, 256 * 128 / 4);
  WriteBytes("NEWTEX/00000056.PVR", f.data(), f.size());
  static uint8_t data[4 + 64 * 32] = {64, 0, 32, 0};
  D3DTexture* t = Tex_LoadBmpByChecksum(data, 0x1, Owner(0x56), 0);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->texture, nullptr);
  EXPECT_EQ(t->width, 64);
  EXPECT_EQ(t->height, 32);
  EXPECT_EQ(t->replWidth, 256);
  EXPECT_EQ(t->replHeight, 128);
  EXPECT_EQ(t->flags & (TEXF_PVRTC | TEXF_REPLACEMENT_BMP), TEXF_PVRTC | TEXF_REPLACEMENT_BMP);
  EXPECT_EQ(t->texture->format, D3DFMT_PVRTC2_PPC);
  EXPECT_EQ(std::memcmp(t->texture->levels[0], f.data() + 44, 256 * 128 / 4), 0);
  EXPECT_EQ(OpenHandles(), 0);
}

// The headers give 4 bits per pixel, a zero width, a width of 2048 and a width of 100, which is no
// power of two. Each is logged by file name and its handle closed, and loading then goes on with
// the console texels.
TEST_F(TexTest, PvrThatDoesNotFitIsRefused) {
  static uint16_t src[256];
  Clut_Create(0x1, src, 256);
  const struct {
    uint32_t w, h, bpp;
  } bad[] = {{256, 128, 4}, {0, 128, 2}, {2048, 64, 2}, {100, 64, 2}};
  for (const auto& c : bad) {
    std::vector<uint8_t> f = PvrFile(c.w, c.h, c.bpp, 64);
    WriteBytes("NEWTEX/00000078.PVR", f.data(), f.size());
    DebugCapture cap;
    static uint8_t data[4 + 4] = {2, 0, 2, 0};
    D3DTexture* t = Tex_LoadBmpByChecksum(data, 0x1, Owner(0x78), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(cap.Saw("00000078.pvr")) << c.w << "x" << c.h << "@" << c.bpp;
    EXPECT_EQ(t->flags & TEXF_PVRTC, 0u);
    EXPECT_EQ(t->texture->format, D3DFMT_A1R5G5B5);  // the console texels instead
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(OpenHandles(), 0);
  }
}

// A 2048-wide image gets no usable single texture and is cut into tiles of at most 1024. The
// rectangles are in image pixels, and column x of the second tile is image column 1024 + x: for x
// = 9 and row 3 the index is 1033 / 8 + 3 = 132.
TEST_F(TexTest, WideImageIsTiled) {
  DebugCapture cap;
  BmpImage im = Indexed(2048, 16, [](int x, int y) { return (x / 8 + y) & 0xFF; });
  auto* rec = static_cast<D3DTexture*>(Tex_AllocRecord(sizeof(D3DTexture)));
  ASSERT_EQ(FromBitmap(im, rec), rec);
  EXPECT_TRUE(cap.Saw("\tTEX too big. Better be used by D3DSprite...\n"));
  EXPECT_EQ(rec->texWidth, 2048);
  EXPECT_EQ(rec->texHeight, 16);
  EXPECT_EQ(TexListCount, 0);  // a record made outside the list stays outside
  D3DTexture* tiles = nullptr;
  RECT* rects = nullptr;
  ASSERT_EQ(Tex_CreateTiles(rec, &tiles, &rects), 2);
  EXPECT_EQ(rects[0].left, 0);
  EXPECT_EQ(rects[0].right, 1024);
  EXPECT_EQ(rects[1].left, 1024);
  EXPECT_EQ(rects[1].top, 0);
  EXPECT_EQ(rects[1].right, 2048);
  EXPECT_EQ(rects[1].bottom, 16);
  for (int i = 0; i < 2; ++i) {
    // Each tile record repeats the size of the whole image; only its device texture has the size
    // of the tile.
    EXPECT_EQ(tiles[i].width, 2048);
    EXPECT_EQ(tiles[i].height, 16);
    EXPECT_EQ(tiles[i].texture->width, 1024u);
    EXPECT_EQ(tiles[i].texture->height, 16u);
  }
  for (uint32_t x : {0u, 9u, 1023u})
    EXPECT_EQ(Texel(&tiles[1], x, 3), IndexColour(((1024 + x) / 8 + 3) & 0xFF)) << x;
  // The caller owns the result: each tile's device texture, the tile records, which are one
  // allocation, and the rectangles, which come from malloc.
  for (int i = 0; i < 2; ++i) tiles[i].texture->Release();
  Tex_ReleaseRecord(tiles);
  std::free(rects);
}

// An image that fits is not cut up. The single tile takes over the record's device texture, and
// its rectangle stops at the image's 240 rows although the texture has 256.
TEST_F(TexTest, SmallImageIsOneTile) {
  BmpImage im = Indexed(512, 240, [](int x, int) { return x & 0xFF; });
  auto* rec = static_cast<D3DTexture*>(Tex_AllocRecord(sizeof(D3DTexture)));
  FromBitmap(im, rec);
  IDirect3DTexture8* dev = rec->texture;
  D3DTexture* tiles = nullptr;
  RECT* rects = nullptr;
  ASSERT_EQ(Tex_CreateTiles(rec, &tiles, &rects), 1);
  EXPECT_EQ(tiles[0].texture, dev);
  EXPECT_EQ(dev->width, 512u);
  EXPECT_EQ(dev->height, 256u);
  EXPECT_EQ(rects[0].right, 512);
  EXPECT_EQ(rects[0].bottom, 240);
  dev->Release();
  std::free(tiles[0].pixels);
  // The flag and the palette pointer are inside the tile record, so this has to come before the
  // record is released.
  if (tiles[0].flags & TEXF_OWNS_PALETTE) Clut_Free(tiles[0].palette, 1);
  Tex_ReleaseRecord(tiles);
  std::free(rects);
}

// Counts the distinct indices in the texels, not the palette's 256 entries: x % 5 gives five of
// them. A null texture counts as 0.
TEST_F(TexTest, CountUsedColours) {
  BmpImage im = Indexed(16, 4, [](int x, int) { return (x % 5) * 10; });
  D3DTexture* t = FromBitmap(im);
  EXPECT_EQ(Tex_CountUsedColours(t), 5);
  BmpImage one = Indexed(8, 8, [](int, int) { return 77; });
  EXPECT_EQ(Tex_CountUsedColours(FromBitmap(one)), 1);
  EXPECT_EQ(Tex_CountUsedColours(nullptr), 0);
}

// Font pixels are copied one to one into a texture grown to 8 x 4, not stretched as bitmaps are,
// because stretching would blur the glyph shapes. The colours are already in device form and are
// written as they are, so no palette is kept.
TEST_F(TexTest, FontPixelsAreCopiedTexelExact) {
  uint16_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = static_cast<uint16_t>(i * 0x1111 | 1);
  static uint8_t pixels[6 * 3];
  for (int i = 0; i < 18; ++i) pixels[i] = static_cast<uint8_t>(i % 16);
  // 16 colours: rows of ((6 + 3) & ~3) / 2 = 4 bytes, low nibble first.
  uint8_t packed[4 * 3] = {};
  // In row 0 pixels 0 and 1 have values 0 and 1 and share the first byte, 0x10.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) packed[y * 4 + x / 2] |= static_cast<uint8_t>(pixels[y * 6 + x] << (x % 2 * 4));
  TexLinkRecord* owner = Owner();
  D3DTexture* t = Tex_CreateFromPixels(packed, 6, 3, colours, 16, owner);
  EXPECT_EQ(t->width, 8);
  EXPECT_EQ(t->height, 4);
  EXPECT_EQ(t->palette, nullptr);
  EXPECT_EQ(Tex_OwnerTexture(owner), t);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Texel(t, x, y), colours[pixels[y * 6 + x]]);
}

// Freeing one texture takes it out of the list, frees the palette it owns and zeroes its owner's
// link. Both textures come from the same bytes, yet each has a palette of its own, so the palette
// count drops by one with it.
TEST_F(TexTest, FreeingRecords) {
  DebugCapture cap;
  Tex_Free(nullptr);
  EXPECT_TRUE(cap.Saw("Attempt to free NULL D3DTexture"));
  BmpImage im = Indexed(4, 4, [](int, int) { return 1; });
  TexLinkRecord* a = Owner();
  TexLinkRecord* b = Owner();
  std::vector<uint8_t> bytes = Bmp_Encode(im);
  D3DTexture* ta = AddToTextureTable3(bytes.data(), nullptr, 0, "a", static_cast<uint32_t>(bytes.size()));
  Tex_AttachOwner(a, ta);
  D3DTexture* tb = AddToTextureTable3(bytes.data(), nullptr, 0, "b", static_cast<uint32_t>(bytes.size()));
  Tex_AttachOwner(b, tb);
  EXPECT_EQ(TexListCount, 2);
  EXPECT_EQ(ClutListCount, 2);
  Tex_Free(ta);
  EXPECT_EQ(a->words[5], 0u);
  EXPECT_EQ(TexListFirst, tb);
  EXPECT_EQ(TexListCount, 1);
  EXPECT_EQ(ClutListCount, 1);
  // During shutdown the lists are still emptied, but the owners are not written to.
  HostShuttingDown = 1;
  const uint32_t link = b->words[5];
  Tex_FreeEverything();
  EXPECT_EQ(b->words[5], link);  // left as it was during shutdown
  EXPECT_EQ(TexListFirst, nullptr);
  EXPECT_EQ(TexListCount, 0);
  EXPECT_EQ(ClutListCount, 0);
  HostShuttingDown = 0;
}

// Loading an image into an existing record replaces its texels but keeps the palette it had. The
// 16 colours against the image's 256 are only logged, and no second palette is added to the list.
TEST_F(TexTest, ImageLoadRebuildsAGivenRecordKeepingItsPalette) {
  DebugCapture cap;
  static uint16_t src[16];
  ClutRecord* p = Clut_Create(0x9, src, 16);
  static uint8_t data[4 + 8] = {4, 0, 4, 0};
  TexLinkRecord* owner = Owner();
  D3DTexture* t = Tex_LoadBmpByChecksum(data, 0x9, owner, 0);
  BmpImage im = Indexed(4, 4, [](int, int) { return 2; });
  std::vector<uint8_t> b = Bmp_Encode(im);
  Tex_LoadFromImage(t, b.data(), owner, "logo", 1, 0, static_cast<uint32_t>(b.size()));
  EXPECT_EQ(t->palette, p);
  EXPECT_TRUE(cap.Saw("\t\tACK! Palette sizes do not match logo - 16 != 256\r\n"));
  EXPECT_EQ(ClutListCount, 1);
  // The same bytes with 2 instead of 1 as the fifth argument are reported as a 4-bit BMP; the
  // record stays attached to its owner.
  Tex_LoadFromImage(t, b.data(), owner, "logo", 2, 0);
  EXPECT_TRUE(cap.Saw("\t\t4-bit BMP logo trying to be loaded!!!!\r\n"));
  EXPECT_EQ(Tex_OwnerTexture(owner), t);
}

}  // namespace
