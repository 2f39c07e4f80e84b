#include "tools/content/frontend_writer.h"

#include <cstring>
#include <map>
#include <utility>

#include "tools/content/bmp_writer.h"
#include "tools/content/pre_writer.h"

const std::vector<std::string> FrontendWriter_FullFonts = {"mainf.fnt",   "q7font1.fnt",  "q7font2.fnt",
                                                          "q7font3.fnt", "q7menu1.fnt",  "q7skata1.fnt",
                                                          "q7skata2.fnt", "q7park1.fnt", "qevsymbol.fnt"};
const std::vector<std::string> FrontendWriter_LowerFonts = {"q7bio.fnt", "q7goal.fnt"};

// Fonts the screens print at half scale or less get glyphs twice as large,
// so their text stays readable at 640 x 480.
int32_t FrontendWriter_FontZoom(const std::string& name) {
  for (const char* half : {"mainf.fnt", "q7font1.fnt", "q7font2.fnt", "q7font3.fnt", "q7skata1.fnt", "q7goal.fnt"})
    if (name == half) return 2;
  return 1;
}

namespace {
const uint32_t kFullColours[] = {0xF0F0F0, 0xF0D070, 0xF0F0F0, 0x80D0F0, 0xF0F0F0,
                                 0xF0A040, 0xF0F0F0, 0xA0F0A0, 0xF0F0F0};
}  // namespace

FntFont FrontendWriter_FullFont(const std::string& name, int32_t zoom) {
  for (size_t i = 0; i < FrontendWriter_FullFonts.size(); ++i)
    if (FrontendWriter_FullFonts[i] == name) return FntWriter_DemoFull(zoom, kFullColours[i]);
  return FntWriter_DemoFull(zoom, 0xF0F0F0);
}
const std::vector<std::string> FrontendWriter_PromptBitmaps = {
    "QevAccept.bmp",  "Pad6Key.bmp",  "Pad4Key.bmp",    "QevselectA.bmp", "QevselectB.bmp", "QevSetTrucks.bmp",
    "QevSetDecks.bmp", "QevView.bmp", "QevPiece.bmp",   "QevPlace.bmp",   "QevErase.bmp",   "QevGoals.bmp",
    "QevEnter.bmp",   "QevMenu.bmp",  "QevNext.bmp",    "QevLoad.bmp",    "QevSponsor.bmp", "QevRotate.bmp",
    "Qevchange.bmp"};

namespace {

constexpr uint32_t kKey = 0xFF00FF;  // index 0: transparent

BmpImage Blank(int32_t w, int32_t h, std::vector<uint32_t> palette) {
  BmpImage im;
  im.width = w;
  im.height = h;
  im.palette = std::move(palette);
  im.usedColours = uint32_t(im.palette.size());
  im.indices.assign(size_t(w) * size_t(h), 0);
  return im;
}

void Set(BmpImage& im, int32_t x, int32_t y, uint8_t c) {
  if (x >= 0 && y >= 0 && x < im.width && y < im.height) im.indices[size_t(y) * size_t(im.width) + size_t(x)] = c;
}

// A solid triangle pointing left (dx -1), right (1), up (dy -1) or down (1),
// 12 x 12, with a dark rim.
BmpImage Arrow(int32_t dx, int32_t dy, uint32_t rgb) {
  BmpImage im = Blank(12, 12, {kKey, rgb, 0x181818});
  for (int32_t a = 0; a < 12; ++a)
    for (int32_t b = 0; b < 12; ++b) {
      // a runs along the pointing direction from the tip, b across it.
      const int32_t half = a / 2;
      const int32_t d = b - 6;
      if (d < -half || d > half) continue;
      const uint8_t c = (d == -half || d == half || a == 11) ? 2 : 1;
      int32_t x, y;
      if (dx != 0) {
        x = dx < 0 ? a : 11 - a;
        y = b;
      } else {
        x = b;
        y = dy < 0 ? a : 11 - a;
      }
      Set(im, x, y, c);
    }
  return im;
}

// A row of round dots in 12-pixel cells.
BmpImage Dots(int32_t count, uint32_t rgb) {
  BmpImage im = Blank(count * 12, 12, {kKey, rgb, 0xF8F8F8});
  for (int32_t i = 0; i < count; ++i)
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const int32_t dx = 2 * x - 11, dy = 2 * y - 11;
        const int32_t r = dx * dx + dy * dy;
        if (r <= 64) Set(im, i * 12 + x, y, r <= 9 ? 2 : 1);
      }
  return im;
}

// The career summary window: a framed panel with room for two money lines
// and the medal row; the career's copy names its two lines.
BmpImage Window(bool moneyLabels) {
  BmpImage im = Blank(256, 52, {0x182040, 0x5068B0, 0x304080});
  for (int32_t y = 0; y < im.height; ++y)
    for (int32_t x = 0; x < im.width; ++x) {
      const bool rim = x < 2 || y < 2 || x >= im.width - 2 || y >= im.height - 2;
      if (rim) Set(im, x, y, 1);
    }
  if (moneyLabels) {
    BmpWriter_Stamp(im, "EARNED", 110, 14, 1, 1, 2);
    BmpWriter_Stamp(im, "CASH", 110, 26, 1, 1, 2);
  }
  return im;
}

// A medal: a disc of the metal's colour with a ribbon.
// The stats and trick screens' backdrop: a dark blue check, lighter on the
// right half where the skater stands.
BmpImage EditorBackground() {
  BmpImage im = Blank(512, 240, {0x101828, 0x182438, 0x203050, 0x283C60});
  for (int32_t y = 0; y < im.height; ++y)
    for (int32_t x = 0; x < im.width; ++x) Set(im, x, y, uint8_t(((x / 16 + y / 16) & 1) + (x >= 256 ? 2 : 0)));
  return im;
}

// The editors' title bar, a thin stripe above the rows.
BmpImage EditorTitle() {
  BmpImage im = Blank(240, 3, {kKey, 0xC04020, 0xF0C040});
  for (int32_t y = 0; y < im.height; ++y)
    for (int32_t x = 0; x < im.width; ++x) Set(im, x, y, uint8_t(y == 1 ? 2 : 1));
  return im;
}

BmpImage Medal(uint32_t metal) {
  BmpImage im = Blank(16, 16, {kKey, metal, 0x202020, 0xC02020});
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      if (y < 5 && (x == 6 || x == 7 || x == 8 || x == 9)) Set(im, x, y, 3);
      const int32_t dx = 2 * x - 15, dy = 2 * y - 21;
      const int32_t r = dx * dx + dy * dy;
      if (r <= 100) Set(im, x, y, r > 64 ? 2 : 1);
    }
  return im;
}

// A rounded button that names its desktop key over what it does: the front
// end's keys are fixed (Enter Cross, Home Triangle, K Square, L Circle).
BmpImage Prompt(uint32_t rgb, const char* key, const char* action) {
  BmpImage im = Blank(48, 20, {kKey, rgb, 0xF8F8F8, 0x101010});
  for (int32_t y = 0; y < im.height; ++y)
    for (int32_t x = 0; x < im.width; ++x) {
      const int32_t dx = x < 5 ? 5 - x : x > 42 ? x - 42 : 0, dy = y < 5 ? 5 - y : y > 14 ? y - 14 : 0;
      if (dx * dx + dy * dy > 25) continue;
      Set(im, x, y, dx * dx + dy * dy > 16 ? 3 : 1);
    }
  // "<>" and "^v" stand for pairs of arrows drawn in the key's place: the
  // two select prompts name their arrow keys apart.
  const bool across = std::strcmp(key, "<>") == 0, upDown = std::strcmp(key, "^v") == 0;
  if (across || upDown) {
    for (int32_t i = 0; i < 5; ++i)
      for (int32_t j = -i; j <= i; ++j) {
        if (across) {
          Set(im, 15 + i, 5 + j, 2);  // pointing left
          Set(im, 32 - i, 5 + j, 2);  // pointing right
        } else {
          Set(im, 18 + j, 1 + i, 2);  // pointing up
          Set(im, 29 + j, 9 - i, 2);  // pointing down
        }
      }
    BmpWriter_Stamp(im, action, 24, 14, 1, 2, 3);
  } else if (action[0] == 0) {
    BmpWriter_Stamp(im, key, 24, 10, 1, 2, 3);
  } else {
    BmpWriter_Stamp(im, key, 24, 5, 1, 2, 3);
    BmpWriter_Stamp(im, action, 24, 14, 1, 2, 3);
  }
  return im;
}

// Glyphs of the symbol font: 11 x 11 with the baseline under row 9.
constexpr int32_t kSymbolSize = 11;
constexpr int32_t kSymbolAscent = 9;

FntGlyph GlyphFrom(const BmpImage& im) {
  FntGlyph g;
  g.width = im.width;
  g.height = im.height;
  g.ascent = kSymbolAscent;
  g.pixels = im.indices;
  return g;
}

// A pad direction: a shaft from the centre with a head at (dx, dy)'s end,
// its ink 1 with a dark rim (2).
FntGlyph DirectionGlyph(int32_t dx, int32_t dy) {
  BmpImage im = Blank(kSymbolSize, kSymbolSize, {kKey, 0xF8F8F8, 0x181818});
  auto ink = [&](int32_t x, int32_t y) {
    for (int32_t oy = -1; oy <= 1; ++oy)
      for (int32_t ox = -1; ox <= 1; ++ox) {
        const int32_t px = x + ox, py = y + oy;
        if (px >= 0 && py >= 0 && px < im.width && py < im.height &&
            im.indices[size_t(py) * size_t(im.width) + size_t(px)] == 0)
          Set(im, px, py, 2);
      }
  };
  std::vector<std::pair<int32_t, int32_t>> points;
  const int32_t c = kSymbolSize / 2;
  // The shaft from the tail to the tip.
  for (int32_t t = -3; t <= 4; ++t) points.push_back({c + dx * t, c + dy * t});
  // The head: two strokes back from the tip, at right angles to each other.
  const int32_t tipX = c + dx * 4, tipY = c + dy * 4;
  for (int32_t t = 1; t <= 3; ++t) {
    if (dx != 0 && dy != 0) {
      points.push_back({tipX - dx * t, tipY});
      points.push_back({tipX, tipY - dy * t});
    } else {
      points.push_back({tipX - dx * t + dy * t, tipY - dy * t + dx * t});
      points.push_back({tipX - dx * t - dy * t, tipY - dy * t - dx * t});
    }
  }
  for (const auto& p : points) ink(p.first, p.second);
  for (const auto& p : points) Set(im, p.first, p.second, 1);
  return GlyphFrom(im);
}

// A trick button: a key cap (ink 1, dark rim) with the desktop key it sits
// on in dark letters.
FntGlyph KeyGlyph(const char* key) {
  BmpImage im = Blank(kSymbolSize, kSymbolSize, {kKey, 0xF8F8F8, 0x181818});
  for (int32_t y = 0; y < kSymbolSize; ++y)
    for (int32_t x = 0; x < kSymbolSize; ++x) {
      const bool corner = (x == 0 || x == kSymbolSize - 1) && (y == 0 || y == kSymbolSize - 1);
      if (corner) continue;
      const bool rim = x == 0 || y == 0 || x == kSymbolSize - 1 || y == kSymbolSize - 1;
      Set(im, x, y, rim ? 2 : 1);
    }
  BmpWriter_Stamp(im, key, kSymbolSize / 2, kSymbolSize / 2, 1, 2, 1);
  return GlyphFrom(im);
}

}  // namespace

FntFont FrontendWriter_SymbolFont() {
  FntFont f = FntWriter_DemoFull(1, 0xF0F0F0);
  // Codes 1..8 of a combination are pad directions (G up, H down, E left,
  // F right, J up-left, I up-right, K down-left, L down-right); A..D the
  // trick buttons on their desktop keys: A code 12 (pad button 0, key A),
  // B code 9 (pad button 2, key D), C code 11 (pad button 3, Enter) and
  // D code 10 (pad button 1, key S).
  struct Direction {
    char glyph;
    int32_t dx, dy;
  };
  const Direction directions[] = {{'G', 0, -1}, {'H', 0, 1},  {'E', -1, 0}, {'F', 1, 0},
                                  {'J', -1, -1}, {'I', 1, -1}, {'K', -1, 1}, {'L', 1, 1}};
  for (const Direction& d : directions) f.glyphs[size_t(d.glyph - 'A')] = DirectionGlyph(d.dx, d.dy);
  const char* const keys[4] = {"A", "D", "E", "S"};
  for (int32_t i = 0; i < 4; ++i) f.glyphs[size_t(i)] = KeyGlyph(keys[i]);
  return f;
}

const std::vector<std::string> FrontendWriter_StatsFonts = {"q7font1.fnt", "q7font2.fnt", "q7font3.fnt",
                                                           "q7menu1.fnt", "q7skata2.fnt"};
const std::vector<std::string> FrontendWriter_TricksFonts = {"q7font1.fnt", "q7font2.fnt", "q7font3.fnt",
                                                            "q7menu1.fnt", "qevsymbol.fnt", "q7skata2.fnt"};

FntFont FrontendWriter_LowerFont(int32_t zoom, uint32_t rgb) {
  FntFont f = FntWriter_DemoFull(zoom, rgb);
  for (int32_t i = 0; i < 26; ++i) {
    const FntGlyph& capital = f.glyphs[size_t(i)];
    FntGlyph small = capital;
    // Rows 0, 2, 3, 4 and 6 of the capital's seven, under a two-row gap.
    static const int32_t kRows[5] = {0, 2, 3, 4, 6};
    small.pixels.assign(capital.pixels.size(), 0);
    for (int32_t r = 0; r < 5; ++r)
      for (int32_t zy = 0; zy < zoom; ++zy)
        for (int32_t x = 0; x < capital.width; ++x) {
          const int32_t from = kRows[r] * zoom + zy, to = (2 + r) * zoom + zy;
          small.pixels[size_t(to) * size_t(capital.width) + size_t(x)] =
              capital.pixels[size_t(from) * size_t(capital.width) + size_t(x)];
        }
    f.glyphs.push_back(small);
  }
  return f;
}

bool FrontendWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  bool ok = true;
  std::map<std::string, std::vector<uint8_t>> fonts;
  for (size_t i = 0; i < FrontendWriter_FullFonts.size(); ++i) {
    const std::string& name = FrontendWriter_FullFonts[i];
    const FntFont font = name == "qevsymbol.fnt" ? FrontendWriter_SymbolFont()
                                                 : FntWriter_DemoFull(FrontendWriter_FontZoom(name), kFullColours[i]);
    fonts[name] = Fnt_Encode(font);
    ok = ok && Content_WriteFile(dir + name, fonts[name].data(), fonts[name].size());
  }
  // The stats and trick screens' packs carry the fonts they load (bitmaps
  // are never read from a pack, so theirs stay loose).
  const std::pair<const char*, const std::vector<std::string>*> packs[] = {
      {"statedit.pre", &FrontendWriter_StatsFonts}, {"tricksel.pre", &FrontendWriter_TricksFonts}};
  // Both screens print q7font3 (their cash and count values) at full scale
  // only, in rows 12 apart: their copy keeps the single-size glyphs.
  const std::vector<uint8_t> fullScaleValues = Fnt_Encode(FntWriter_DemoFull(1, kFullColours[3]));
  for (const auto& pack : packs) {
    std::vector<PreEntry> entries;
    for (const std::string& name : *pack.second)
      entries.push_back(PreEntry{name, name == "q7font3.fnt" ? fullScaleValues : fonts[name]});
    const std::vector<uint8_t> bytes = PreWriter_Build(entries);
    ok = ok && Content_WriteFile(dir + pack.first, bytes.data(), bytes.size());
  }
  // The biography prints at half scale: its glyphs are drawn twice as large.
  ok = ok && FntWriter_WriteFile(dir + "q7bio.fnt", FrontendWriter_LowerFont(2, 0xF0F0F0));
  ok = ok && FntWriter_WriteFile(dir + "q7goal.fnt", FrontendWriter_LowerFont(FrontendWriter_FontZoom("q7goal.fnt"), 0x303848));
  const uint32_t kArrow = 0xF0C040;
  ok = ok && BmpWriter_WriteFile(dir + "q7arrow1.bmp", Arrow(-1, 0, kArrow)) &&
       BmpWriter_WriteFile(dir + "q7arrow2.bmp", Arrow(1, 0, kArrow)) &&
       BmpWriter_WriteFile(dir + "q7arrow4.bmp", Arrow(0, -1, kArrow)) &&
       BmpWriter_WriteFile(dir + "q7arrow5.bmp", Arrow(0, 1, kArrow)) &&
       BmpWriter_WriteFile(dir + "q7arrow8.bmp", Arrow(-1, 0, kArrow)) &&
       BmpWriter_WriteFile(dir + "q7arrow9.bmp", Arrow(1, 0, kArrow)) &&
       BmpWriter_WriteFile(dir + "q7dots.bmp", Dots(10, 0x40C0F0)) &&
       BmpWriter_WriteFile(dir + "q7dots2.bmp", Dots(10, 0xF0A040)) &&
       BmpWriter_WriteFile(dir + "q7dots12.bmp", Dots(12, 0x60F060)) &&
       BmpWriter_WriteFile(dir + "q7win4.bmp", Window(true)) &&
       BmpWriter_WriteFile(dir + "q7arrow6.bmp", Arrow(-1, 0, kArrow)) &&
       BmpWriter_WriteFile(dir + "q7arrow7.bmp", Arrow(1, 0, kArrow)) &&
       BmpWriter_WriteFile(dir + "q7win6.bmp", Window(false)) &&
       BmpWriter_WriteFile(dir + "q7bgd4.bmp", EditorBackground()) &&
       BmpWriter_WriteFile(dir + "q7crskw1.bmp", EditorTitle()) &&
       BmpWriter_WriteFile(dir + "q7medal1.bmp", Medal(0xF0C020)) &&
       BmpWriter_WriteFile(dir + "q7medal2.bmp", Medal(0xC0C0D0)) &&
       BmpWriter_WriteFile(dir + "q7medal3.bmp", Medal(0xC07030));
  const uint32_t kPromptColours[] = {0x30A040, 0x3070C0, 0xC08030, 0x8040C0, 0x30A0A0};
  // Key and action of each prompt, in the list's order.
  static const char* const kLabels[][2] = {
      {"ENTER", "OK"},     {"L", ""},          {"K", ""},          {"<>", "SELECT"},     {"^v", "SELECT"},
      {"L", "TRUCKS"},     {"L", "DECKS"},     {"K", "VIEW"},      {"L", "PIECE"},       {"ENTER", "PLACE"},
      {"HOME", "ERASE"},   {"L", "GOALS"},     {"ENTER", ""},      {"MENU", ""},         {"NEXT", ""},
      {"LOAD", ""},        {"ARROWS", "SPONSOR"}, {"K L", "ROTATE"}, {"ARROWS", "CHANGE"},
  };
  static_assert(sizeof kLabels / sizeof kLabels[0] == 19);
  for (size_t i = 0; i < FrontendWriter_PromptBitmaps.size() && i < 19; ++i)
    ok = ok && BmpWriter_WriteFile(dir + FrontendWriter_PromptBitmaps[i],
                                   Prompt(kPromptColours[i % 5], kLabels[i][0], kLabels[i][1]));
  return ok;
}
