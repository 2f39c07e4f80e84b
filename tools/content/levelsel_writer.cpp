/*
 * Draws the bitmaps and models of the skater and level select screens and writes them to the
 * stage's data folder. Pictures are 8-bit indexed: Blank sets up the palette and a transparent
 * field, then fills, frames and text go on in turn, later steps covering earlier ones. Models are
 * boxes joined by Merge and wrapped by OneModel. LevelSelWriter_WriteDemo drives it all: loose
 * bitmaps first, then the level pictures, which go out both loose and, together with the fonts, in
 * levelsel.pre, and last the two models.
 */
#include "tools/content/levelsel_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/frontend/uitext.h"
#include "tools/content/fnt_writer.h"
#include "tools/content/screen_fonts.h"
#include "tools/content/pre_writer.h"

namespace {

// The stat names' rows: the UI rows of the stats editor's list.
constexpr int32_t kStatRows = 10, kFirstStatText = 349, kStatTop = 45, kStatNamesRight = 150;

void Stamp(BmpImage& im, const std::string& text, int32_t cx, int32_t cy, int32_t zoom, uint8_t ink, uint8_t shadow) {
  BmpWriter_Stamp(im, text, cx, cy, zoom, ink, shadow);
}

constexpr uint32_t kKey = 0xFF00FF;  // index 0: transparent
// Text indices sit near the top of the palette, clear of the gradient's entries 1 to 64 and the
// scenery colours at 70 and 71, so text can be stamped on any of these pictures.
constexpr uint8_t kInk = 250, kShadow = 251;

// Every pixel starts at index 0, the key colour. Entries other than 0, kInk and kShadow are black
// until the caller sets them.
BmpImage Blank(int32_t w, int32_t h) {
  BmpImage im;
  im.width = w;
  im.height = h;
  im.bits = 8;
  im.palette.assign(256, 0);
  im.palette[0] = kKey;
  im.palette[kInk] = 0xF8F8F8;
  im.palette[kShadow] = 0x181818;
  im.indices.assign(size_t(w) * size_t(h), 0);
  return im;
}

// Pixels outside the image are dropped, so Fill may be given rectangles that overhang an edge.
void Set(BmpImage& im, int32_t x, int32_t y, uint8_t c) {
  if (x < 0 || y < 0 || x >= im.width || y >= im.height) return;
  im.indices[size_t(y) * size_t(im.width) + size_t(x)] = c;
}

// The right and bottom edges are exclusive; a rectangle with x1 <= x0 or y1 <= y0 draws nothing.
void Fill(BmpImage& im, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) Set(im, x, y, c);
}

// A frame `t` pixels thick around the image.
void Frame(BmpImage& im, int32_t t, uint8_t c) {
  Fill(im, 0, 0, im.width, t, c);
  Fill(im, 0, im.height - t, im.width, im.height, c);
  Fill(im, 0, 0, t, im.height, c);
  Fill(im, im.width - t, 0, im.width, im.height, c);
}


// A vertical gradient over palette entries 1..64.
void Gradient(BmpImage& im, uint32_t top, uint32_t bottom) {
  // Each channel is mixed by itself in signed arithmetic, so it may fall as well as rise. Dividing
  // by 63 makes entry 1 exactly the top colour and entry 64 exactly the bottom: a channel going
  // from 48 to 96 has reached 64 at i = 21.
  for (int32_t i = 0; i < 64; ++i) {
    auto mix = [&](int shift) {
      const int32_t a = int32_t(top >> shift & 255), b = int32_t(bottom >> shift & 255);
      return uint32_t(a + (b - a) * i / 63) << shift;
    };
    im.palette[size_t(1 + i)] = mix(16) | mix(8) | mix(0);
  }
  // Rows are spread over indices 1 to 64, first row 1 and last row 64; the height test avoids a
  // division by zero for a one-row image. Every pixel is overwritten, so a gradient has to come
  // before any other drawing.
  for (int32_t y = 0; y < im.height; ++y)
    for (int32_t x = 0; x < im.width; ++x) Set(im, x, y, uint8_t(1 + y * 63 / (im.height > 1 ? im.height - 1 : 1)));
}

uint32_t Hue(int32_t n) {
  static const uint32_t kColours[10] = {0xD04040, 0x40A0D0, 0x50C050, 0xD0A030, 0xA050D0,
                                        0x30C0B0, 0xE07030, 0x7080E0, 0xC0C040, 0xD060A0};
  // The second modulo keeps negative numbers in range: -3 gives entry 7. Numbers ten apart share a
  // colour.
  return kColours[((n % 10) + 10) % 10];
}

BmpImage Badge(const std::string& text, uint32_t rgb, int32_t w, int32_t h) {
  BmpImage im = Blank(w, h);
  im.palette[1] = rgb;
  im.palette[2] = 0x101010;
  Fill(im, 0, 0, w, h, 1);
  Frame(im, 1, 2);
  Stamp(im, text, w / 2, h / 2, 1, kInk, kShadow);
  return im;
}

// A window frame with a clear inside.
BmpImage Window(int32_t w, int32_t h, uint32_t rgb) {
  BmpImage im = Blank(w, h);
  im.palette[1] = rgb;
  im.palette[2] = 0x081020;
  // The thick band goes first and the thin dark one over its outer pixel, leaving two coloured
  // pixels inside a dark edge. In the other order the dark edge would be covered.
  Frame(im, 3, 1);
  Frame(im, 1, 2);
  return im;
}

struct LevelLook {
  uint32_t sky, ground;
};
LevelLook LookOf(int32_t level) {
  static const LevelLook kLooks[14] = {
      {0x304060, 0x605040}, {0x5080C0, 0x408040}, {0x6090C0, 0x204080}, {0x202040, 0x606060}, {0x80C0F0, 0xD0C080},
      {0x404070, 0x806040}, {0x6070A0, 0x705030}, {0x302010, 0xC09050}, {0x90B0E0, 0x707070}, {0xC0E0FF, 0xF0F0F0},
      {0x80A0C0, 0x408030}, {0x303050, 0x505080}, {0x403030, 0x605050}, {0x203020, 0x40A040}};
  // A level outside 0 to 13 gets the look of level 0.
  return kLooks[level >= 0 && level < 14 ? level : 0];
}

const char* const kLevelNames[14] = {"THE DEPOT", "CAMPUS",     "PORTSIDE",  "METRO CITY", "SHORELINE",
                                     "RAMPENGRUND", "OLD TOWN", "THE ARENA", "SKY DROP",   "CLOUD PARK",
                                     "HILL BOMB", "SKATE PARK", "WAREHOUSE", "YOUR PARK"};

// The level must be 0 to 13: LookOf has a fallback, but the name is read straight from
// kLevelNames.
BmpImage LevelPicture(int32_t level) {
  BmpImage im = Blank(LEVELSEL_PICTURE_W, LEVELSEL_PICTURE_H);
  const LevelLook look = LookOf(level);
  Gradient(im, look.sky, look.ground);
  // A ramp and a rail.
  im.palette[70] = 0x909090;
  im.palette[71] = 0x303030;
  // The ramp is built of one-pixel columns standing on row 44, their tops climbing one row every
  // three columns, from row 40 at x = 20 to row 24 at x = 69.
  for (int32_t x = 20; x < 70; ++x) Fill(im, x, 40 - (x - 20) / 3, x + 1, 44, 70);
  Fill(im, 100, 30, 160, 32, 71);
  Fill(im, 110, 32, 112, 44, 71);
  Fill(im, 150, 32, 152, 44, 71);
  Stamp(im, kLevelNames[level], LEVELSEL_PICTURE_W / 2, 12, 1, kInk, kShadow);
  Frame(im, 1, kShadow);
  return im;
}

// The skater select draws a face from 44 lines above the style badges, in
// both of its layouts, and over them: a face is 40 x 44, ending where they
// begin.
constexpr int32_t kFaceW = 40, kFaceH = 44;

// The border is a palette index, not a colour. Entry 3 is set here to a dark grey; a caller that
// passes 2 has to set entry 2 itself, which it can do afterwards since the pixels only hold
// indices.
BmpImage FaceCard(uint32_t rgb, uint8_t border) {
  BmpImage im = Blank(kFaceW, kFaceH);
  im.palette[1] = rgb;
  im.palette[3] = 0x202020;
  Fill(im, 0, 0, kFaceW, kFaceH, border);
  Fill(im, 2, 2, kFaceW - 2, kFaceH - 2, 1);
  return im;
}
}  // namespace

BmpImage LevelSelWriter_Face(int32_t id) {
  BmpImage im = FaceCard(Hue(id), 3);
  im.palette[2] = 0xE8C8A0;  // skin
  const int32_t m = kFaceW / 2;
  for (int32_t y = 2; y < kFaceH - 2; ++y)
    for (int32_t x = 2; x < kFaceW - 2; ++x) {
      // The 5/4 weight on dy flattens the circle into an ellipse around (20, 17). With the strict
      // comparison it reaches 12 pixels to either side and 11 up and down, so it ends at row 28
      // and leaves room for the number below.
      const int32_t dx = x - m, dy = y - 17;
      if (dx * dx + dy * dy * 5 / 4 < 13 * 13) Set(im, x, y, 2);
    }
  // Eyes and mouth use index 3, the same dark entry as the card's border.
  Fill(im, m - 7, 13, m - 3, 16, 3);
  Fill(im, m + 3, 13, m + 7, 16, 3);
  Fill(im, m - 4, 23, m + 4, 25, 3);
  char label[16];
  std::snprintf(label, sizeof label, "%02d", id);
  Stamp(im, label, m, 36, 1, kInk, kShadow);
  return im;
}

namespace {
// Indexed by the icon number that LevelSelWriter_Icon takes, which is not the number in the file
// name: icon 4 is q7icon7.bmp, while icons 5 and 6 are q7icon5.bmp and q7icon6.bmp.
const char* const kIconNames[7] = {"q7icon1.bmp", "q7icon2.bmp", "q7icon3.bmp", "q7icon4.bmp",
                                   "q7icon7.bmp", "q7icon5.bmp", "q7icon6.bmp"};
}  // namespace

BmpImage LevelSelWriter_Icon(int32_t icon) {
  switch (icon) {
    case 0: return Badge("CUSTOM", 0x8040C0, 44, 12);
    case 1: return Badge("PRO", 0x2060C0, 40, 12);
    case 2: return Badge("STREET", 0xC06020, 44, 12);
    case 3: return Badge("VERT", 0x20A060, 44, 12);
    case 4: return Badge("ALL", 0xA0A020, 44, 12);
    case 5: return Badge("REG", 0x3080A0, 40, 12);
    // Icon 6, and also any number outside the range.
    default: return Badge("GOOFY", 0xA03060, 44, 12);
  }
}

// A negative level asks for the placeholder card; LevelSelWriter_WriteDemo passes -1 for
// q7levl11.bmp.
BmpImage LevelSelWriter_Thumbnail(int32_t level) {
  BmpImage im = Blank(LEVELSEL_THUMB_W, LEVELSEL_THUMB_H);
  if (level < 0) {
    // The placeholder: a grey card with a question mark.
    Gradient(im, 0x505050, 0x202020);
    Stamp(im, "?", LEVELSEL_THUMB_W / 2, LEVELSEL_THUMB_H / 2, 3, kInk, kShadow);
    Frame(im, 2, kShadow);
    return im;
  }
  const LevelLook look = LookOf(level);
  Gradient(im, look.sky, look.ground);
  im.palette[70] = 0xA0A0A0;
  // A locked level's two reason lines are printed over the middle rows:
  // the ramp, the rail and the number keep to the edges.
  const int32_t floor = LEVELSEL_THUMB_H - 3;
  // The ramp gains one row every four columns, so it starts with no height at x = 10 and is 8 rows
  // high at x = 45.
  for (int32_t x = 10; x < 46; ++x) Fill(im, x, floor - (x - 10) / 4, x + 1, floor, 70);
  Fill(im, 70, floor - 6, 118, floor - 4, kShadow);
  char number[16];
  // The number shown counts from 1, while the file names count from 0: goal00.bmp shows 1.
  std::snprintf(number, sizeof number, "%d", level + 1);
  Stamp(im, number, LEVELSEL_THUMB_W - 14, 8, 1, kInk, kShadow);
  Frame(im, 2, kShadow);
  return im;
}

namespace {

// Boxes merged into one model.
psxw::Model Merge(const std::vector<psxw::Model>& parts, uint32_t checksum) {
  psxw::Model m;
  m.checksum = checksum;
  // The bounds start inverted so that the first vertex sets both. With no parts they would stay
  // inverted, so at least one part is needed.
  int32_t lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
  for (const psxw::Model& p : parts) {
    // The bases are taken before this part's vertices and normals are appended, as its faces count
    // from zero. Face vertex indices are 8 bits wide, so a merged model can address no more than
    // 256 vertices.
    const uint16_t vBase = uint16_t(m.vertices.size()), nBase = uint16_t(m.normals.size());
    for (const psxw::Vertex& v : p.vertices) {
      m.vertices.push_back(v);
      const int16_t c[3] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min<int32_t>(lo[k], c[k]);
        hi[k] = std::max<int32_t>(hi[k], c[k]);
      }
    }
    for (const psxw::Vertex& n : p.normals) m.normals.push_back(n);
    for (psxw::Face f : p.faces) {
      for (uint8_t& v : f.v) v = uint8_t(v + vBase);
      f.normal = uint16_t(f.normal + nBase);
      f.flags = uint16_t(f.flags & ~0x0080);  // drawn, not a collision face
      m.faces.push_back(f);
    }
  }
  int32_t r = 0;
  for (int k = 0; k < 3; ++k) {
    // The low bound goes in the upper 16 bits and the high bound in the lower 16. Going through
    // uint16_t keeps the sign of a negative bound out of the other half: -60 to 60 packs as
    // 0xFFC4003C.
    m.box[k] = uint32_t(uint16_t(int16_t(lo[k]))) << 16 | uint16_t(int16_t(hi[k]));
    r = std::max({r, std::abs(lo[k]), std::abs(hi[k])});
  }
  // A box corner can lie up to about 1.73 times as far from the origin as its largest coordinate,
  // so doubling that coordinate covers it. The globe's 62 gives 124, shifted up 12 bits.
  m.radius = (r * 2) << 12;
  return m;
}

// The single item refers to the model by its index in the file, 0.
psxw::File OneModel(const psxw::Model& m) {
  psxw::File f;
  f.models.push_back(m);
  psxw::Item it;
  it.model = 0;
  f.items.push_back(it);
  return f;
}

}  // namespace

psxw::File LevelSelWriter_Globe() {
  // A blue ball of stacked slabs with green land masses on its faces.
  std::vector<psxw::Model> parts;
  const int16_t R = 60;
  const int16_t layers[5][2] = {{-60, -36}, {-36, -12}, {-12, 12}, {12, 36}, {36, 60}};
  const int16_t widths[5] = {34, 52, 60, 52, 34};
  for (int i = 0; i < 5; ++i)
    parts.push_back(psxw::BoxModel(int16_t(-widths[i]), layers[i][0], int16_t(-widths[i]), widths[i], layers[i][1],
                                   widths[i], 0xC06020, -1, 0));
  // Model colours are 0x00BBGGRR, unlike the palette colours above. Each land mass reaches from 50
  // to 62 units out and stays within 34 units of the middle in y, where the slabs are 52 or 60
  // wide to a side: its back is sunk in the ball and its front stands out.
  parts.push_back(psxw::BoxModel(-20, -30, int16_t(-R - 2), 24, 8, int16_t(-R + 10), 0x30A040, -1, 0));
  parts.push_back(psxw::BoxModel(int16_t(R - 10), -10, -30, int16_t(R + 2), 30, 10, 0x30A040, -1, 0));
  parts.push_back(psxw::BoxModel(-10, 4, int16_t(R - 10), 30, 34, int16_t(R + 2), 0x30A040, -1, 0));
  parts.push_back(psxw::BoxModel(int16_t(-R - 2), -34, -10, int16_t(-R + 10), 0, 26, 0x30A040, -1, 0));
  return OneModel(Merge(parts, 0x6C0BE001u));
}

psxw::File LevelSelWriter_MemCard() {
  std::vector<psxw::Model> parts;
  parts.push_back(psxw::BoxModel(-24, -32, -4, 24, 32, 4, 0x606060, -1, 0));
  // The two coloured plates stand 2 units out from the card's face at z = -4.
  parts.push_back(psxw::BoxModel(-16, -24, -6, 16, 0, -4, 0x2080E0, -1, 0));
  parts.push_back(psxw::BoxModel(-20, 20, -6, 20, 28, -4, 0x20C0E0, -1, 0));
  return OneModel(Merge(parts, 0x6C0BE101u));
}

// Names the 30 bitmaps that LevelSelWriter_WriteDemo puts in levelsel.pre, in the same order and
// without the fonts. The two lists are built separately, so a change to one needs the same change
// in the other.
std::vector<std::string> LevelSelWriter_PackBitmaps() {
  std::vector<std::string> names = {"q7bgd3.bmp", "q7levl11.bmp"};
  for (int32_t l = 0; l < 14; ++l) {
    char a[16], b[16];
    std::snprintf(a, sizeof a, "lvl%02d.bmp", l);
    std::snprintf(b, sizeof b, "goal%02d.bmp", l);
    names.push_back(a);
    names.push_back(b);
  }
  return names;
}

BmpImage LevelSelWriter_SkaterBackground() {
  BmpImage back = Blank(512, 240);
  Gradient(back, 0x102848, 0x040810);
  Stamp(back, "CHOOSE YOUR SKATER", 256, 8, 1, kInk, kShadow);
  // The stat panel's rows (one bar of dots every 8 lines from (154, 45))
  // carry no names of their own: the names sit left of the bars.
  for (int32_t k = 0; k < kStatRows; ++k) {
    const std::string name = UiTextTable[kFirstStatText + k];
    // Stamp takes the centre of the text, so half the width is taken off to line the names up on
    // their right edge: a name 40 pixels wide is centred at 130 and ends at 150. The 4 centres it
    // in its 8-line row.
    Stamp(back, name, kStatNamesRight - BmpWriter_StampWidth(name) / 2, kStatTop + 8 * k + 4, 1, kInk, kShadow);
  }
  return back;
}

bool LevelSelWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  bool ok = true;
  // Once a write has failed, ok stays false and the later writes are skipped, though their
  // pictures are still drawn.
  auto write = [&](const std::string& name, const BmpImage& im) { ok = ok && BmpWriter_WriteFile(dir + name, im); };
  for (int32_t id = 0; id < 20; ++id) {
    char name[16];
    std::snprintf(name, sizeof name, "face%02d.bmp", id);
    write(name, LevelSelWriter_Face(id));
  }
  {
    BmpImage custom = LevelSelWriter_Face(0);
    // Changing entry 1 recolours the whole card behind the face without redrawing a pixel.
    custom.palette[1] = 0x808080;
    write("q7face0.bmp", custom);
    BmpImage unknown = FaceCard(0x404040, 2);
    unknown.palette[2] = 0x101010;
    Stamp(unknown, "?", kFaceW / 2, kFaceH / 2, 3, kInk, kShadow);
    write("q7face14.bmp", unknown);
    BmpImage alt = LevelSelWriter_Face(0);
    alt.palette[1] = 0xF0D020;
    write("q7face17.bmp", alt);
  }
  for (int32_t i = 0; i < 7; ++i) write(kIconNames[i], LevelSelWriter_Icon(i));
  write("q7win1.bmp", Window(144, 132, 0x3060C0));
  write("q7win3.bmp", Window(256, 90, 0x3060C0));
  write("q7win5.bmp", Window(196, 77, 0x3060C0));
  {
    BmpImage scroll = Blank(12, 14);
    scroll.palette[1] = 0xF0C040;
    Fill(scroll, 1, 0, 11, 14, 1);
    Frame(scroll, 1, kShadow);
    write("q7scroll.bmp", scroll);
  }
  write("q7bgd1.bmp", LevelSelWriter_SkaterBackground());
  {
    BmpImage cross = Blank(16, 16);
    cross.palette[1] = 0xF03030;
    Fill(cross, 7, 0, 9, 16, 1);
    Fill(cross, 0, 7, 16, 9, 1);
    write("q7crossh.bmp", cross);
  }
  write("q7versus.bmp", Badge("VS", 0xC03030, 24, 14));
  write("q7lvgoal.bmp", Badge("GOALS", 0x208040, 40, 14));
  {
    // Left at index 0 throughout, so the bitmap is wholly transparent.
    BmpImage blank = Blank(8, 8);
    write("QevBlank.bmp", blank);
  }
  // The level select's pack.
  std::vector<PreEntry> entries;
  {
    BmpImage back = Blank(512, 240);
    Gradient(back, 0x183020, 0x040804);
    Stamp(back, "CHOOSE A LEVEL", 256, 8, 1, kInk, kShadow);
    entries.push_back(PreEntry{"q7bgd3.bmp", Bmp_Encode(back)});
  }
  entries.push_back(PreEntry{"q7levl11.bmp", Bmp_Encode(LevelSelWriter_Thumbnail(-1))});
  for (int32_t l = 0; l < 14; ++l) {
    char a[16], b[16];
    std::snprintf(a, sizeof a, "lvl%02d.bmp", l);
    std::snprintf(b, sizeof b, "goal%02d.bmp", l);
    // The lvl files hold the larger scene with the level's name, the goal files the numbered
    // thumbnail.
    entries.push_back(PreEntry{a, Bmp_Encode(LevelPicture(l))});
    entries.push_back(PreEntry{b, Bmp_Encode(LevelSelWriter_Thumbnail(l))});
  }
  // The file reader takes no bitmap from a pack: each stands in the data
  // folder as well.
  for (const PreEntry& e : entries) ok = ok && Content_WriteFile(dir + e.name, e.data.data(), e.data.size());
  // The fonts are added only after the loose copies are written, so here they go into the pack
  // alone.
  for (PreEntry& e : ScreenFonts_ForPack("levelsel.pre")) entries.push_back(std::move(e));
  const std::vector<uint8_t> pack = PreWriter_Build(entries);
  ok = ok && Content_WriteFile(dir + "levelsel.pre", pack.data(), pack.size());
  const std::vector<uint8_t> globe = psxw::Write(LevelSelWriter_Globe());
  const std::vector<uint8_t> card = psxw::Write(LevelSelWriter_MemCard());
  ok = ok && Content_WriteFile(dir + "globe.psx", globe.data(), globe.size()) &&
       Content_WriteFile(dir + "mem_card.psx", card.data(), card.size());
  return ok;
}
