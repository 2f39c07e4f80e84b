// Fonts: the file reader and its refusals, the character tables, escapes,
// the two-pass print with its justification, fixed pitch and limits, the
// measures, the slots and text fitting.
#include "tests/hud/hud_fixture.h"

namespace {

constexpr int32_t kSpacing = 4;  // a loaded font's default

// ---- The file -------------------------------------------------------------------

TEST_F(HudTest, FontFromFileKeepsGlyphSizesAndDefaults) {
  Font* f = AddFont(TestFont(40), "test.fnt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->mGlyphCount, 40u);
  EXPECT_EQ(f->mHJustify, 0u);
  EXPECT_EQ(f->mVJustify, 0u);
  EXPECT_EQ(f->mSpacing, 4);
  EXPECT_EQ(f->mRed, 128u);
  EXPECT_EQ(f->mGreen, 128u);
  EXPECT_EQ(f->mBlue, 128u);
  EXPECT_EQ(f->mFixedPitch, 0u);
  EXPECT_EQ(f->mScale, 4096);
  EXPECT_EQ(f->mMapping, 0u);
  EXPECT_EQ(f->mTextEffect, nullptr);
  EXPECT_NE(f->mPalette, FONT_PALETTE_NONE);
  EXPECT_EQ(f->mGlyphs[0].width, 8);
  EXPECT_EQ(f->mGlyphs[2].width, 10);
  EXPECT_EQ(f->mGlyphs[1].height, 12);
  EXPECT_EQ(f->mGlyphs[1].ascent, 6);
  // The blank glyph takes glyph 0's sizes.
  EXPECT_EQ(f->mGlyphs[40].width, 8);
  EXPECT_EQ(f->mGlyphs[40].height, 10);
  EXPECT_EQ(f->mGlyphs[40].ascent, 8);
  for (uint32_t i = 0; i <= 40; ++i) {
    ASSERT_NE(f->mGlyphs[i].image, nullptr) << i;
    EXPECT_EQ(f->mGlyphs[i].image->mModulate, 1) << i;
    EXPECT_NE(f->mGlyphs[i].image->Texture(), nullptr) << i;
  }
  EXPECT_EQ(std::string(FontSlots.names[0]), "test.fnt");
}

TEST_F(HudTest, FontFileRefusals) {
  const std::vector<uint8_t> good = Fnt_Encode(TestFont(3));
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"40 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
  {
    std::vector<uint8_t> b = good;
    put32(b, 0, 0);
    cases.push_back({"no glyphs", b});
  }
  {
    std::vector<uint8_t> b = good;
    put32(b, 0, 255);
    cases.push_back({"255 glyphs", b});
  }
  {
    std::vector<uint8_t> b = good;
    put32(b, 0, 0x10000000u);
    cases.push_back({"a count whose records overflow", b});
  }
  {
    std::vector<uint8_t> b = good;
    put32(b, 4, 7);  // stride of glyph 0 (width 8 needs 2)
    cases.push_back({"stride against width", b});
  }
  {
    std::vector<uint8_t> b = good;
    put32(b, 4 + 16 + 12, 0);  // glyph 1 width 0
    cases.push_back({"a glyph without width", b});
  }
  {
    std::vector<uint8_t> b = good;
    put32(b, 4 + 32 + 4, 200);  // glyph 2 height 200: its block runs past the end
    cases.push_back({"a block past the end", b});
  }
  cases.push_back({"last byte missing", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  for (const Case& c : cases) {
    FontSlots = FontSlotsRecord{};
    EXPECT_EQ(Font_AddSlot(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "bad.fnt"), nullptr) << c.what;
    EXPECT_EQ(FontSlots.fonts[0], nullptr) << c.what;
    EXPECT_EQ(Font_IsLoaded("bad.fnt"), 0) << c.what;
  }
  // The whole file is a font.
  EXPECT_NE(Font_AddSlot(good.data(), static_cast<uint32_t>(good.size()), "good.fnt"), nullptr);
}

TEST_F(HudTest, FontLoadReportsSmallAndMissingFiles) {
  WriteRaw("tiny.fnt", std::vector<uint8_t>(40, 1));
  EXPECT_EQ(Font_Load("tiny.fnt"), nullptr);
  EXPECT_TRUE(Saw("unlikely font file size"));
  EXPECT_EQ(Font_Load("none.fnt"), nullptr);
  EXPECT_TRUE(Saw("File not found"));
  for (Font* f : FontSlots.fonts) EXPECT_EQ(f, nullptr);

  const std::vector<uint8_t> bytes = Fnt_Encode(TestFont(3));
  WriteRaw("ok.fnt", bytes);
  Font* f = Font_Load("ok.fnt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->mGlyphCount, 3u);
  EXPECT_EQ(Font_Get("ok.fnt"), f);
}

// ---- Character tables and escapes ----------------------------------------------------

TEST_F(HudTest, CharacterTablesOfTheThreeMappings) {
  Font* f = AddFont(TestFont(80), "map.fnt");
  ASSERT_NE(f, nullptr);
  const uint8_t N = 80;
  struct Row {
    char c;
    uint8_t full, digits, lower;
  } rows[] = {
      {'A', 0, N, 0},      {'Z', 25, N, 25},    {'a', 0, N, 49},     {'z', 25, N, 74},    {'0', 26, 0, 26},
      {'9', 35, 9, 35},    {':', 38, 10, 38},   {'?', 36, N, 36},    {'!', 37, N, 37},    {'.', 39, N, 39},
      {',', 40, N, 40},    {'-', 41, N, 41},    {'%', 42, N, 42},    {'+', 43, N, 43},    {'\'', 44, N, 44},
      {'#', 45, N, 45},    {'/', 46, N, 46},    {'$', 47, N, 47},    {'_', 48, N, 48},    {' ', 255, 255, 255},
      {'[', 255, 255, 255}, {'~', 255, 255, 255}, {'^', 255, 255, 255}, {'}', 255, 255, 255}, {'*', N, N, N},
      {'@', N, N, N},
  };
  const uint32_t modes[] = {FONT_MAP_FULL, FONT_MAP_DIGITS, FONT_MAP_LOWER};
  for (uint32_t m = 0; m < 3; ++m) {
    f->SetMapping(modes[m]);
    for (const Row& r : rows) {
      const uint8_t want = m == 0 ? r.full : m == 1 ? r.digits : r.lower;
      EXPECT_EQ(f->mCharTable[static_cast<uint8_t>(r.c)], want) << "mode " << m << " char " << r.c;
    }
  }
  f->SetMapping(7);
  EXPECT_TRUE(Saw("Unrecognized char mapping"));
  EXPECT_EQ(f->mCharTable[static_cast<uint8_t>('A')], N);
  EXPECT_EQ(f->mCharTable[static_cast<uint8_t>(' ')], N);
}

TEST_F(HudTest, PunctuationOfAShortFontIsTheBlankGlyph) {
  Font* f = AddFont(TestFont(36), "short.fnt");
  ASSERT_NE(f, nullptr);
  for (char c : std::string("?!:.,-%+'#/$_")) EXPECT_EQ(f->mCharTable[static_cast<uint8_t>(c)], 36) << c;
  f->Print(10, 10, "?!", 0);
  const std::vector<Quad> q = FrontQuads();
  ASSERT_EQ(q.size(), 2u);
  const uint32_t blank = GameMem_Offset(&f->mGlyphs[36].image->mTexLink);
  EXPECT_EQ(q[0].texLink, blank);
  EXPECT_EQ(q[1].texLink, blank);
}

TEST_F(HudTest, LowerCaseAndDigitColonBeyondAShortFontDrawTheBlankGlyph) {
  Font* f = AddFont(TestFont(5), "tiny.fnt");
  ASSERT_NE(f, nullptr);
  f->SetMapping(FONT_MAP_LOWER);
  f->Print(0, 0, "a", 0);
  f->SetMapping(FONT_MAP_DIGITS);
  f->Print(0, 0, ":", 0);
  const std::vector<Quad> q = FrontQuads();
  ASSERT_EQ(q.size(), 2u);
  const uint32_t blank = GameMem_Offset(&f->mGlyphs[5].image->mTexLink);
  EXPECT_EQ(q[0].texLink, blank);
  EXPECT_EQ(q[1].texLink, blank);
  EXPECT_EQ(f->GetCharWidth(':'), 8 + kSpacing);
}

TEST_F(HudTest, ColourEscapesApplyFromTheNextGlyph) {
  Font* f = AddFont(TestFont(40), "esc.fnt");
  ASSERT_NE(f, nullptr);
  f->SetColour(100, 110, 120);
  f->Print(0, 20, "[A]A", 0);
  std::vector<Quad> q = FrontQuads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ((std::vector<int>{q[0].r, q[0].g, q[0].b}), (std::vector<int>{0, 128, 255}));
  EXPECT_EQ((std::vector<int>{q[1].r, q[1].g, q[1].b}), (std::vector<int>{100, 110, 120}));
  // An escape left open keeps its colour for later prints.
  NewFrame();
  f->Print(0, 20, "[A", 0);
  EXPECT_EQ(f->mRed, 0u);
  EXPECT_EQ(f->mGreen, 128u);
  EXPECT_EQ(f->mBlue, 255u);

  struct Esc {
    char c;
    uint32_t r, g, b;
  } escapes[] = {{'[', 0, 128, 255}, {'{', 255, 128, 0}, {'<', 64, 64, 64}, {'|', 128, 64, 64}, {'~', 64, 128, 64}};
  for (const Esc& e : escapes) {
    for (char close : std::string(">]}")) {
      f->SetColour(1, 2, 3);
      f->HandleEscape(e.c);
      EXPECT_EQ(f->mRed, e.r) << e.c;
      EXPECT_EQ(f->mGreen, e.g) << e.c;
      EXPECT_EQ(f->mBlue, e.b) << e.c;
      f->HandleEscape(close);
      EXPECT_EQ(f->mRed, 1u) << e.c << close;
      EXPECT_EQ(f->mGreen, 2u) << e.c << close;
      EXPECT_EQ(f->mBlue, 3u) << e.c << close;
    }
  }
  // One saved colour: a nested opening overwrites it.
  f->SetColour(1, 2, 3);
  f->HandleEscape('[');
  f->HandleEscape('{');
  f->HandleEscape(']');
  EXPECT_EQ(f->mRed, 0u);
  f->HandleEscape('^');
  EXPECT_EQ(f->mRed, 0u);
  EXPECT_FALSE(Saw("Not an escape code"));
  f->HandleEscape('A');
  EXPECT_TRUE(Saw("Not an escape code"));
  EXPECT_EQ(f->mRed, 0u);
}

// ---- Printing --------------------------------------------------------------------------

TEST_F(HudTest, SpacesDrawNothingAndMeasureDifferently) {
  Font* f = AddFont(TestFont(40), "sp.fnt");
  ASSERT_NE(f, nullptr);
  f->Print(100, 50, "   ", 0);
  EXPECT_TRUE(FrontQuads().empty());
  // GetStringWidth counts glyph 0's width (8) for each space.
  EXPECT_EQ(f->GetStringWidth("   "), 24);
  // Justification counts three quarters of it: "  A" right-justified at 100
  // spans 2 x 6 + 8 + 4 = 24 pixels, so "A" starts at 100 - 24 + 12.
  f->mHJustify = FONT_JUSTIFY_RIGHT;
  f->Print(100, 50, "  A", 0);
  std::vector<Quad> q = FrontQuads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].x, 88);
}

TEST_F(HudTest, JustificationPlacesTheText) {
  Font* f = AddFont(TestFont(40), "j.fnt");
  ASSERT_NE(f, nullptr);
  // "AC": A (8 wide) then C (10 wide), each followed by 4 of spacing: 26 pixels.
  struct Case {
    uint32_t h, v;
    int32_t firstX, topY;
  } cases[] = {
      {FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 200, 100 - 8},
      {FONT_JUSTIFY_CENTRE, FONT_VJUSTIFY_BASELINE, 200 - 13, 100 - 8},
      // The end of the last glyph's trailing spacing lies at x.
      {FONT_JUSTIFY_RIGHT, FONT_VJUSTIFY_BASELINE, 200 - 26, 100 - 8},
      {FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_TOP, 200, 100},
      // Ascent 8, descent 2: the baseline lies at 100 - 2 + 5.
      {FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_CENTRE, 200, 103 - 8},
      {FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BOTTOM, 200, 98 - 8},
  };
  for (const Case& c : cases) {
    NewFrame();
    f->mHJustify = c.h;
    f->mVJustify = c.v;
    f->Print(200, 100, "AC", 0);
    const std::vector<Quad> q = FrontQuads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].x, c.firstX) << c.h << "/" << c.v;
    EXPECT_EQ(q[0].y, c.topY) << c.h << "/" << c.v;
    EXPECT_EQ(q[1].x, c.firstX + 12) << c.h << "/" << c.v;
    EXPECT_EQ(q[0].w, 8);
    EXPECT_EQ(q[1].w, 10);
  }
}

TEST_F(HudTest, ScaledPrintAndGlyphsOnTheBaseline) {
  Font* f = AddFont(TestFont(40), "s.fnt");
  ASSERT_NE(f, nullptr);
  f->mScale = 8192;
  f->mVJustify = FONT_VJUSTIFY_BASELINE;
  // "AB": B is 12 high with 6 above the baseline.
  f->Print(10, 100, "AB", 0);
  const std::vector<Quad> q = FrontQuads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].x, 10);
  EXPECT_EQ(q[0].y, 100 - 16);
  EXPECT_EQ(q[0].w, 16);
  EXPECT_EQ(q[0].h, 20);
  EXPECT_EQ(q[1].x, 10 + 24);
  EXPECT_EQ(q[1].y, 100 - 12);
  EXPECT_EQ(f->GetStringWidth("AB"), 2 * (8 + 4 + 4 + 4));
  EXPECT_EQ(f->GetMaxAscent("AB"), 16);
  EXPECT_EQ(f->GetMaxDescent("AB"), 12);
  EXPECT_EQ(f->GetStringHeight("AB"), 28);
  EXPECT_EQ(f->GetMaxAscent("  "), 0);
  // Nothing at scale 0 without fixed pitch.
  NewFrame();
  f->mScale = 0;
  f->Print(10, 100, "AB", 0);
  EXPECT_TRUE(FrontQuads().empty());
}

TEST_F(HudTest, FixedPitchPutsANarrowGlyphAtTheRightOfItsCell) {
  Font* f = AddFont(TestFont(40), "fp.fnt");
  ASSERT_NE(f, nullptr);
  f->mFixedPitch = 1;
  // Cells are glyph 0's width plus spacing: 12. B is 4 wide.
  EXPECT_EQ(f->GetCharWidth('B'), 12);
  EXPECT_EQ(f->GetCharWidth(']'), 0);
  EXPECT_EQ(f->GetFixedPitchWidth("AB]"), 24);
  f->Print(50, 100, "BA", 0);
  const std::vector<Quad> q = FrontQuads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].x, 50 + 12 - 4);
  EXPECT_EQ(q[1].x, 50 + 12 + 12 - 8);
}

TEST_F(HudTest, BackLayerAndTheSixtyFourCharacterLimit) {
  Font* f = AddFont(TestFont(40), "l.fnt");
  ASSERT_NE(f, nullptr);
  f->Print(0, 100, "AA", 1);
  EXPECT_TRUE(FrontQuads().empty());
  EXPECT_EQ(Quads(OTLength - 1).size(), 2u);

  NewFrame();
  const std::string text(100, 'A');
  f->Print(0, 100, text.c_str(), 0);
  EXPECT_TRUE(Saw("too many characters"));
  EXPECT_EQ(FrontQuads().size(), 64u);
  // The measures take the whole text.
  EXPECT_EQ(f->GetStringWidth(text.c_str()), 100 * 12);
}

TEST_F(HudTest, CopiesShareTheGlyphsAndFreeNothing) {
  Font* loaded = AddFont(TestFont(40), "c.fnt");
  ASSERT_NE(loaded, nullptr);
  {
    Font copy;
    EXPECT_EQ(copy.mPalette, FONT_PALETTE_NONE);
    EXPECT_EQ(copy.mGlyphs, nullptr);
    copy.Print(0, 0, "A", 0);  // no glyphs: nothing
    copy = *loaded;
    EXPECT_EQ(copy.mGlyphs, loaded->mGlyphs);
    EXPECT_EQ(copy.mPalette, loaded->mPalette);
    copy.SetColour(1, 2, 3);
    copy.mScale = 2048;
    EXPECT_EQ(loaded->mRed, 128u);
    EXPECT_EQ(loaded->mScale, 4096);
    Font second(copy);
    EXPECT_EQ(second.mGlyphs, loaded->mGlyphs);
    EXPECT_EQ(second.mRed, 1u);
  }
  // The copies are gone and the loaded font still draws.
  loaded->Print(0, 100, "A", 0);
  EXPECT_EQ(FrontQuads().size(), 1u);
  Font_Unload("c.fnt");
  EXPECT_EQ(FontSlots.fonts[0], nullptr);
}

// ---- Slots ---------------------------------------------------------------------------------

TEST_F(HudTest, SlotsByName) {
  const FntFont ff = TestFont(3);
  Font* first = AddFont(ff, "same.fnt");
  Font* second = AddFont(ff, "same.fnt");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(Font_Get("same.fnt"), first);
  EXPECT_EQ(Font_IsLoaded("same.fnt"), 1);

  // Never loaded: reported, null.
  EXPECT_EQ(Font_Get("never.fnt"), nullptr);
  EXPECT_TRUE(Saw("Font never.fnt is not loaded"));

  // Unloaded: the slot keeps its name and yields null without a report.
  Font_Unload("same.fnt");
  EXPECT_EQ(FontSlots.fonts[0], nullptr);
  EXPECT_EQ(std::string(FontSlots.names[0]), "same.fnt");
  DebugCapture fresh;
  EXPECT_EQ(Font_Get("same.fnt"), nullptr);
  EXPECT_FALSE(fresh.Saw("not loaded"));
  // Unloading the emptied first slot again leaves the second alone.
  Font_Unload("same.fnt");
  EXPECT_EQ(FontSlots.fonts[1], second);

  // The freed slot is the lowest and is taken next.
  EXPECT_EQ(AddFont(ff, "next.fnt"), FontSlots.fonts[0]);
  // Names longer than 15 characters are cut.
  AddFont(ff, "a-very-long-font-name.fnt");
  EXPECT_EQ(std::string(FontSlots.names[2]), "a-very-long-fon");

  Font_Unload("unknown.fnt");
  EXPECT_TRUE(fresh.Saw("Font unknown.fnt is not loaded"));
}

TEST_F(HudTest, NinthFontFindsNoSlot) {
  const FntFont ff = TestFont(3);
  for (int i = 0; i < FONT_SLOT_COUNT; ++i) ASSERT_NE(AddFont(ff, ("f" + std::to_string(i)).c_str()), nullptr);
  EXPECT_EQ(AddFont(ff, "ninth.fnt"), nullptr);
  EXPECT_TRUE(Saw("out of font slots"));
  EXPECT_EQ(Font_IsLoaded("ninth.fnt"), 0);
  Font* kept[FONT_SLOT_COUNT];
  std::memcpy(kept, FontSlots.fonts, sizeof kept);
  Font_ClearSlots();
  for (Font* f : FontSlots.fonts) EXPECT_EQ(f, nullptr);
  // The cleared slots no longer own their fonts.
  for (Font* f : kept) {
    f->FreeGlyphs();
    delete f;
  }
}

// ---- Fitting --------------------------------------------------------------------------------

TEST_F(HudTest, FitTextShortensWithDots) {
  Font* f = AddFont(TestFont(40), "fit.fnt");
  ASSERT_NE(f, nullptr);
  // Every letter here is glyph 0-like: "A" 12 wide with its spacing, "." (39) 8 + 4.
  char fits[] = "AAAA";  // 48
  EXPECT_EQ(Font_FitText(f, fits, 49), 48);
  EXPECT_STREQ(fits, "AAAA");

  // Width equal to the maximum: "AAAA" loses a letter and ends in dots, "...",
  // whose candidate "......" (72) is still too wide, and it cannot shrink more.
  char equal[] = "AAAA";
  const int32_t w = Font_FitText(f, equal, 48);
  EXPECT_STREQ(equal, "...");
  EXPECT_TRUE(Saw("is max width really small?"));
  EXPECT_EQ(w, 72);

  char longer[] = "AAAAAAAAAA";  // 120
  const int32_t w2 = Font_FitText(f, longer, 100);
  // Candidates: 10 + 3 dots = 156, "AAAAAA..." + "..." = 6x12 + 6x12 = 144, ...,
  // "AA..." + "..." = 24 + 72 = 96 fits.
  EXPECT_STREQ(longer, "AA...");
  EXPECT_EQ(w2, 96);
}

TEST_F(HudTest, FitTextLimits) {
  Font* f = AddFont(TestFont(40), "fit2.fnt");
  ASSERT_NE(f, nullptr);
  // 127 characters: the candidate and its dots fit the work buffer.
  std::string s(127, 'A');
  std::vector<char> buf(s.begin(), s.end());
  buf.push_back(0);
  const int32_t w = Font_FitText(f, buf.data(), 200);
  EXPECT_LE(w, 200);
  EXPECT_EQ(std::string(buf.data()).substr(std::strlen(buf.data()) - 3), "...");
  EXPECT_FALSE(Saw("Text too long"));
  // 128 characters are refused and left alone.
  std::string t(128, 'A');
  std::vector<char> tb(t.begin(), t.end());
  tb.push_back(0);
  EXPECT_EQ(Font_FitText(f, tb.data(), 200), 128 * 12);
  EXPECT_TRUE(Saw("Text too long"));
  EXPECT_EQ(std::string(tb.data()), t);
}

}  // namespace
