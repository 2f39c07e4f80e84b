// Fonts and text effects over a headless device: the image fixture's heap,
// files and double buffer, palette slots, empty font slots, and fonts made
// with the content library's font writer.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/palette.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/world/main.h"
#include "tests/images/image_fixture.h"
#include "tools/content/fnt_writer.h"

class HudTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    // Virtual and device pixels coincide, so packets read in virtual units.
    ScreenWidth = 512;
    ScreenHeight = 240;
    Pal_Init(256, 80);
    FontSlots = FontSlotsRecord{};
    GamePaused = 0;
    ReplayPaused = 0;
    PlayerCount = 1;
    GameMode = GAMEMODE_SINGLE;
    DB_Swap();
  }
  void TearDown() override {
    for (int i = 0; i < FONT_SLOT_COUNT; ++i)
      if (FontSlots.fonts[i]) Font_Unload(FontSlots.names[i]);
    FontSlots = FontSlotsRecord{};
    Pal_Shutdown();
    ImageTest::TearDown();
  }

  // A solid glyph of colour 1.
  static FntGlyph Box(int32_t w, int32_t h, int32_t ascent) {
    FntGlyph g;
    g.width = w;
    g.height = h;
    g.ascent = ascent;
    g.pixels.assign(static_cast<size_t>(w) * h, 1);
    return g;
  }
  // `count` glyphs: glyph i is (8 + i % 3) wide, 10 high, 8 above the baseline;
  // glyph 1 ("B") is 4 wide and 12 high with 6 above.
  static FntFont TestFont(int32_t count) {
    FntFont f;
    for (int32_t i = 0; i < count; ++i) f.glyphs.push_back(i == 1 ? Box(4, 12, 6) : Box(8 + i % 3, 10, 8));
    f.palette[1] = Fnt_ConsoleColour(255, 255, 255);
    return f;
  }
  Font* AddFont(const FntFont& f, const char* name) {
    const std::vector<uint8_t> bytes = Fnt_Encode(f);
    return Font_AddSlot(bytes.data(), static_cast<uint32_t>(bytes.size()), name);
  }

  // A drawn glyph: its top-left corner, size and colour.
  struct Quad {
    int32_t x, y, w, h;
    uint8_t r, g, b;
    uint32_t texLink;
  };
  // The textured quads of entry k in drawing order (the first printed first).
  static std::vector<Quad> Quads(int32_t k) {
    std::vector<Quad> out;
    for (uint8_t* p : Packets(k)) {
      if ((p[7] & 0xFC) != PRIM_FT4) continue;
      out.push_back(Quad{S16(p, 8), S16(p, 10), S16(p, 16) - S16(p, 8), S16(p, 26) - S16(p, 10), p[4], p[5], p[6],
                         U32(p, 44)});
    }
    std::reverse(out.begin(), out.end());
    return out;
  }
  static std::vector<Quad> FrontQuads() { return Quads(0); }
  static void NewFrame() { DB_Swap(); }
};
