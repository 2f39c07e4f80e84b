/*
 * Draws the shell's 8-bit pictures, builds its two texts and bundles bitmaps with fonts into
 * packs, all written to the stage's data folder. Pictures start in Blank with index 0 as the
 * transparent colour, and are painted by palette index through Set and Stamp. Background reserves
 * entries 100 and 101 for text, which ShellWriter_TitledPicture relies on when it adds its own
 * title. ShellWriter_WriteDemo runs the whole sequence and stops writing after the first failure.
 */
#include "tools/content/shell_writer.h"

#include <cmath>
#include <cstring>

#include "tools/content/fnt_writer.h"
#include "tools/content/screen_fonts.h"
#include "tools/content/pre_writer.h"

namespace {

void Stamp(BmpImage& im, const std::string& text, int32_t cx, int32_t cy, int32_t zoom, uint8_t ink, uint8_t shadow) {
  BmpWriter_Stamp(im, text, cx, cy, zoom, ink, shadow);
}

constexpr uint32_t kKey = 0xFF00FF;  // index 0: transparent
// Angles count 4096 to a full turn, clockwise from the top: 410 is about 36 degrees, so the last
// label sits to the right of the top. Each entry belongs to the label with the same index.
constexpr int32_t kWheelAngles[6] = {3783, 3020, 2350, 1705, 1069, 410};
constexpr const char* kWheelLabels[6] = {"PRACTICE", "SINGLE", "CAREER", "OPTIONS", "PARK", "CREATE"};

BmpImage Blank(int32_t w, int32_t h) {
  BmpImage im;
  im.width = w;
  im.height = h;
  im.bits = 8;
  im.palette.assign(256, 0);
  im.palette[0] = kKey;
  im.indices.assign(size_t(w) * h, 0);
  return im;
}

// The range test comes before the casts, since a negative coordinate turned into size_t would
// become a huge index.
void Set(BmpImage& im, int32_t x, int32_t y, uint8_t c) {
  if (x < 0 || y < 0 || x >= im.width || y >= im.height) return;
  im.indices[size_t(y) * im.width + x] = c;
}


BmpImage Background(uint32_t top, uint32_t bottom, const char* title) {
  BmpImage im = Blank(512, 240);
  // The ramp fills entries 1 to 64, and dividing by 63 makes the last one exactly the bottom
  // colour. Channels are mixed separately so that a falling one cannot borrow from its neighbour.
  for (int32_t i = 0; i < 64; ++i) {
    auto mix = [&](int shift) {
      const int32_t a = top >> shift & 255, b = bottom >> shift & 255;
      return uint32_t(a + (b - a) * i / 63) << shift;
    };
    im.palette[size_t(1 + i)] = mix(16) | mix(8) | mix(0);
  }
  im.palette[100] = 0xF0F0F0;
  im.palette[101] = 0x202020;
  for (int32_t y = 0; y < im.height; ++y)
    for (int32_t x = 0; x < im.width; ++x) Set(im, x, y, uint8_t(1 + y * 63 / (im.height - 1)));
  if (title) Stamp(im, title, 440, 12, 2, 100, 101);
  return im;
}

}  // namespace

BmpImage ShellWriter_TitledPicture(uint32_t top, uint32_t bottom, const char* title) {
  // No title is passed here, so the small corner title is left out and just the large centred one
  // appears.
  BmpImage im = Background(top, bottom, nullptr);
  if (title) Stamp(im, title, 256, 120, 4, 100, 101);
  return im;
}

BmpImage ShellWriter_Wheel() {
  BmpImage im = Blank(256, 256);
  // 1..15 the rim and spokes; 200.. the label bands.
  for (int32_t i = 1; i < 16; ++i) im.palette[size_t(i)] = uint32_t(40 + i * 8) << 16 | uint32_t(40 + i * 8) << 8 | 70;
  // Seven bands of eight entries fill 200 to 255, the end of the palette, so there is no room for
  // another band.
  for (int32_t band = 0; band < 7; ++band)
    for (int32_t k = 0; k < 8; ++k) {
      // Labels in mid greys: brightening turns them yellow-white.
      const uint32_t v = 96 + uint32_t(k) * 8;
      im.palette[size_t(200 + band * 8 + k)] = v << 16 | v << 8 | (v / 2);
    }
  const double pi = 3.14159265358979;
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      // The centre lies at 127.5, between the two middle pixels, which keeps an even-sized disc
      // symmetrical.
      const double dx = x - 127.5, dy = y - 127.5, r = std::sqrt(dx * dx + dy * dy);
      if (r > 127) continue;
      // Rings about 21 pixels wide: r = 60 gives 2.83, cut to 2, so entry 3. The rim beyond 120
      // and the hub below 24 then replace this value.
      uint8_t c = uint8_t(1 + int32_t(r / 127 * 6));
      if (r > 120) c = 14;
      else if (r < 24) c = 12;
      Set(im, x, y, c);
    }
  for (int32_t row = 0; row < 6; ++row) {
    const double phi = kWheelAngles[row] * 2 * pi / 4096;
    // The label's centre lies 92 pixels from the wheel's; the cosine is subtracted because y grows
    // downwards.
    const int32_t cx = int32_t(128 + 92 * std::sin(phi)), cy = int32_t(128 - 92 * std::cos(phi));
    // Row 0 gets entries 248 to 255 and row 5 gets 208 to 215, so each label can be recoloured
    // through the palette without touching the others.
    const uint8_t band = uint8_t(200 + 8 * ((6 - row) % 7));
    // The label stands upright when its row is at the top: it is drawn
    // turned back by the row's angle.
    BmpImage label = Blank(120, 24);
    // Just the indices of this scratch picture are used: they are copied as they are and take
    // their colours from the wheel's palette.
    Stamp(label, kWheelLabels[row], 60, 12, 2, uint8_t(band + 7), uint8_t(band + 1));
    for (int32_t ly = 0; ly < 24; ++ly)
      for (int32_t lx = 0; lx < 120; ++lx) {
        const uint8_t v = label.indices[size_t(ly) * 120 + lx];
        // Index 0 is skipped so that the disc shows between the letters.
        if (!v) continue;
        const double ox = lx - 60, oy = ly - 12;
        const double rx = ox * std::cos(phi) - oy * std::sin(phi), ry = ox * std::sin(phi) + oy * std::cos(phi);
        // Turned pixels do not land on the grid one to one, so each is plotted at four half-pixel
        // offsets to close the holes that would open in the letters.
        for (double sx = 0; sx < 1.0; sx += 0.5)
          for (double sy = 0; sy < 1.0; sy += 0.5)
            Set(im, int32_t(std::lround(cx + rx + sx)), int32_t(std::lround(cy + ry + sy)), v);
      }
  }
  return im;
}

std::string ShellWriter_CreditsText() {
  const char* lines[] = {
      "@B Qevexit.bmp",
      "",
      "@F  ZORVANE 2",
      "",
      "@M3 1",
      "@F  DESIGN AND CODE",
      "THE ZORVANE TEAM",
      "",
      "@F  FRONT END",
      "WHEELS, MENUS AND PROMPTS",
      "STYLUS TAPS THAT BECOME BUTTONS",
      "",
      "@F  THANKS",
      "EVERY SKATER WHO EVER FELL OFF A RAIL AND GOT BACK ON IT AGAIN",
      "",
      "@M3 2",
      "@F  MUSIC",
      "SEE THE MUSIC LIST IN THE OPTIONS",
      "",
      "THANKS FOR PLAYING",
  };
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\r\n";
  // The text ends in a # with no line end after it, as the music text does.
  return text + "#";
}

std::string ShellWriter_MusicText() {
  const char* lines[] = {
      "@F  MUSIC", "", "@M3 1", "TRACK 16", "THE YARD LOOP", "", "@M3 2", "TRACK 17", "THE RAIL LINE", "",
  };
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\r\n";
  return text + "#";
}

// The names become both the files written and the entries inside them. ShopWriter_WriteDemo also
// writes equipsel.pre, eqlogos.pre and options.pre, so the order of the two steps matters.
const std::vector<ShellPack> ShellWriter_Packs = {
    {"levelsel.pre", {"q7bgd3.bmp"}},  {"equipsel.pre", {"q7bgd5.bmp"}}, {"eqlogos.pre", {"q7logo1.bmp"}},
    {"options.pre", {"q7bgd1.bmp"}},
    {"create.pre", {"q7bgd4.bmp"}},
};

bool ShellWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  bool ok = BmpWriter_WriteFile(dir + "q7bgd2.bmp", Background(0x102050, 0x000010, "ZORVANE 2")) &&
            BmpWriter_WriteFile(dir + "Creditsc.bmp", Background(0x301020, 0x000000, nullptr)) &&
            BmpWriter_WriteFile(dir + "q7wheel.bmp", ShellWriter_Wheel());
  // The pointer above the wheel: a downward triangle.
  BmpImage arrow = Blank(24, 16);
  arrow.palette[1] = 0xF8D040;
  arrow.palette[2] = 0x604010;
  // The half-width shrinks from 11 at row 0 to 0 at row 15, around column 12; pixels exactly at
  // that distance form the outline.
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 24; ++x)
      if (std::abs(x - 12) <= (15 - y) * 3 / 4) Set(arrow, x, y, std::abs(x - 12) == (15 - y) * 3 / 4 ? 2 : 1);
  ok = ok && BmpWriter_WriteFile(dir + "q7arrow3.bmp", arrow);
  BmpImage exit = Blank(48, 20);
  exit.palette[1] = 0xC03030;
  exit.palette[2] = 0xF8F8F8;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 48; ++x) Set(exit, x, y, 1);
  Stamp(exit, "EXIT", 24, 10, 1, 2, 2);
  ok = ok && BmpWriter_WriteFile(dir + "Qevexit.bmp", exit);
  // The career select's background and the card screen's delete prompt.
  ok = ok && BmpWriter_WriteFile(dir + "q7bgd4.bmp", Background(0x183048, 0x000008, "CAREER"));
  BmpImage del = Blank(48, 20);
  del.palette[1] = 0x9040C0;
  del.palette[2] = 0xF8F8F8;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 48; ++x) Set(del, x, y, 1);
  Stamp(del, "DEL", 24, 10, 1, 2, 2);
  ok = ok && BmpWriter_WriteFile(dir + "QevDelete.bmp", del);
  const std::string credits = ShellWriter_CreditsText(), music = ShellWriter_MusicText();
  ok = ok && Content_WriteFile(dir + "credits.txt", credits.data(), credits.size()) &&
       Content_WriteFile(dir + "music.txt", music.data(), music.size());
  for (const ShellPack& pack : ShellWriter_Packs) {
    std::vector<PreEntry> entries;
    for (const std::string& name : pack.bitmaps) {
      // The picture does not depend on the name: every bitmap in these packs is the same untitled
      // gradient.
      BmpImage im = Background(0x204020, 0x001000, nullptr);
      entries.push_back(PreEntry{name, Bmp_Encode(im)});
    }
    for (PreEntry& e : ScreenFonts_ForPack(pack.name)) entries.push_back(std::move(e));
    const std::vector<uint8_t> bytes = PreWriter_Build(entries);
    // Testing ok first means that no pack is written after a failure, though the remaining ones
    // are still built.
    ok = ok && Content_WriteFile(dir + pack.name, bytes.data(), bytes.size());
  }
  return ok;
}
