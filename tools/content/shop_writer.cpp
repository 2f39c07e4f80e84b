#include "tools/content/shop_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/skater/roster.h"
#include "tools/content/fnt_writer.h"
#include "tools/content/screen_fonts.h"
#include "tools/content/pre_writer.h"

const uint32_t ShopWriter_FaceChecksums[5] = {0xF058C537u, 0xF443047Bu, 0x97E867F9u, 0xC3AAFB5Du, 0x8B810153u};

namespace {

void Stamp(BmpImage& im, const std::string& text, int32_t cx, int32_t cy, int32_t zoom, uint8_t ink) {
  BmpWriter_Stamp(im, text, cx, cy, zoom, ink, ink);
}

constexpr uint32_t kKey = 0xFF00FF;  // index 0: transparent

BmpImage Blank(int32_t w, int32_t h) {
  BmpImage im;
  im.width = w;
  im.height = h;
  im.bits = 8;
  im.palette.assign(256, 0);
  im.palette[0] = kKey;
  im.indices.assign(size_t(w) * size_t(h), 0);
  return im;
}

void Set(BmpImage& im, int32_t x, int32_t y, uint8_t c) {
  if (x < 0 || y < 0 || x >= im.width || y >= im.height) return;
  im.indices[size_t(y) * size_t(im.width) + size_t(x)] = c;
}



// A full-screen backdrop: a vertical blend with a title in the corner.
BmpImage Backdrop(uint32_t top, uint32_t bottom, const char* title) {
  BmpImage im = Blank(512, 240);
  for (int32_t i = 0; i < 64; ++i) {
    auto mix = [&](int shift) {
      const int32_t a = int32_t(top >> shift & 255), b = int32_t(bottom >> shift & 255);
      return uint32_t(a + (b - a) * i / 63) << shift;
    };
    im.palette[size_t(1 + i)] = mix(16) | mix(8) | mix(0);
  }
  im.palette[100] = 0xF0F0F0;
  for (int32_t y = 0; y < im.height; ++y)
    for (int32_t x = 0; x < im.width; ++x) Set(im, x, y, uint8_t(1 + y * 63 / (im.height - 1)));
  if (title) Stamp(im, title, 440, 12, 2, 100);
  return im;
}

// A framed panel of w x h.
BmpImage Panel(int32_t w, int32_t h, uint32_t fill, uint32_t rim) {
  BmpImage im = Blank(w, h);
  im.palette[1] = fill;
  im.palette[2] = rim;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) Set(im, x, y, (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) ? 2 : 1);
  return im;
}

// A round badge with a mark: the shop's three deck icons.
BmpImage Badge(uint32_t colour, const char* mark) {
  BmpImage im = Blank(32, 32);
  im.palette[1] = colour;
  im.palette[2] = 0xF8F8F8;
  im.palette[3] = 0x101010;
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const int32_t dx = 2 * x - 31, dy = 2 * y - 31, r = dx * dx + dy * dy;
      if (r <= 900) Set(im, x, y, r > 700 ? 3 : 1);
    }
  Stamp(im, mark, 16, 16, 2, 2);
  return im;
}

const uint32_t kBrandColours[10] = {0xD04030, 0x3060D0, 0x30A050, 0xD0A020, 0x9040C0,
                                    0x20A0B0, 0xE07020, 0x808080, 0xC03080, 0x60C020};

// The brand code of a roster set: the fourth and fifth characters of its
// first deck's bitmap name.
std::string BrandOf(int32_t set) {
  const char* name = SkaterRoster[set].mDecks[0].mBitmap;
  if (!name || std::strlen(name) < 5) return "__";
  return std::string(name + 3, 2);
}

psxw::Texture FaceTexture(uint32_t index, uint32_t paletteChecksum) {
  psxw::Texture t;
  t.colours = 256;
  t.palette = paletteChecksum;
  t.index = index;
  t.width = 32;
  t.height = 128;
  t.texels.assign(32 * 128, uint8_t(1 + index));
  return t;
}

// A flat, two-sided-looking quad facing -z at depth z: corners in the
// console's order (0, 1 along the top, 2 under 0, 3 opposite 0).
psxw::Model Quad(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t z, int32_t texture, uint32_t colour,
                 uint32_t checksum, uint8_t u1, uint8_t v1) {
  psxw::Model m;
  m.checksum = checksum;
  const int16_t xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i) {
    psxw::Vertex v;
    v.x = xs[i];
    v.y = ys[i];
    v.z = z;
    m.vertices.push_back(v);
    psxw::Vertex n;
    n.z = -4096;
    m.normals.push_back(n);
  }
  psxw::Vertex n;
  n.z = -4096;
  m.normals.push_back(n);
  psxw::Face f;
  const uint8_t order[4] = {0, 1, 2, 3};
  std::memcpy(f.v, order, 4);
  f.colour = colour;
  f.normal = 4;
  // Stored with the opaque bit clear: the loader's toggle turns it on.
  if (texture >= 0) {
    f.flags = 0x0001;
    f.texture = uint32_t(texture);
    const uint8_t uv[8] = {0, 0, u1, 0, 0, v1, u1, v1};
    std::memcpy(f.uv, uv, 8);
  } else {
    f.flags = 0;
  }
  m.faces.push_back(f);
  auto pack = [](int16_t lo, int16_t hi) { return uint32_t(uint16_t(lo)) << 16 | uint16_t(hi); };
  // The box holds every turn of the panel about the model's axis.
  const int16_t reach = int16_t(std::max<int32_t>(std::max<int32_t>(-x0, x1), z < 0 ? -z : z));
  m.box[0] = pack(int16_t(-reach), reach);
  m.box[1] = pack(y0, y1);
  m.box[2] = pack(int16_t(-reach), reach);
  m.radius = 2000 << 12;
  return m;
}

psxw::Model Box(int16_t x0, int16_t y0, int16_t z0, int16_t x1, int16_t y1, int16_t z1, uint32_t colour,
                uint32_t checksum) {
  psxw::Model m = psxw::BoxModel(x0, y0, z0, x1, y1, z1, colour, -1, checksum);
  for (psxw::Face& face : m.faces) face.flags = 0;
  return m;
}

// Several boxes as one model: the boxes' vertices, normals and faces joined.
psxw::Model Join(const std::vector<psxw::Model>& parts, uint32_t checksum) {
  psxw::Model out = parts.front();
  out.checksum = checksum;
  for (size_t p = 1; p < parts.size(); ++p) {
    const uint16_t vBase = uint16_t(out.vertices.size()), nBase = uint16_t(out.normals.size());
    for (const psxw::Vertex& v : parts[p].vertices) out.vertices.push_back(v);
    for (const psxw::Vertex& n : parts[p].normals) out.normals.push_back(n);
    for (psxw::Face f : parts[p].faces) {
      for (uint8_t& v : f.v) v = uint8_t(v + vBase);
      f.normal = uint16_t(f.normal + nBase);
      out.faces.push_back(f);
    }
  }
  out.radius = 400 << 12;
  return out;
}

bool WriteModel(const std::string& path, const psxw::File& file) {
  const std::vector<uint8_t> bytes = psxw::Write(file);
  return Content_WriteFile(path, bytes.data(), bytes.size());
}

}  // namespace

psxw::File ShopWriter_Barrel() {
  psxw::File f;
  psxw::Palette pal;
  pal.checksum = 0xBA77E100u;
  for (int i = 0; i < 256; ++i) pal.colours.push_back(uint16_t(0x8000 | (i & 31) << 5 | 8));
  f.palettes256.push_back(pal);
  for (uint32_t k = 0; k < 5; ++k) {
    f.textures.push_back(FaceTexture(k, pal.checksum));
    f.textureChecksums.push_back(ShopWriter_FaceChecksums[k]);
    // Each panel faces the camera at yaw 0, in front of the barrel's axis.
    f.models.push_back(Quad(-215, -860, 215, 860, -300, int32_t(k), 0x808080, 0xBA77E000u + k, 31, 127));
  }
  return f;
}

psxw::File ShopWriter_Truck() {
  psxw::File f;
  const std::vector<psxw::Model> parts = {
      Box(-160, -12, -12, 160, 12, 12, 0x909090, 0),  // axle
      Box(-50, -60, -30, 50, -12, 30, 0xB0B0B0, 0),   // hanger and baseplate
      Box(-70, -76, -40, 70, -60, 40, 0x606060, 0),   // baseplate
      Box(-215, -40, -40, -160, 40, 40, 0x30C0F0, 0), // wheels
      Box(160, -40, -40, 215, 40, 40, 0x30C0F0, 0),
  };
  f.models.push_back(Join(parts, 0x7C0C0000u));
  return f;
}

BmpImage ShopWriter_Deck(int32_t set, int32_t deck) {
  BmpImage im = Blank(32, 128);
  const uint32_t brand = kBrandColours[size_t(set % 10)];
  const uint32_t shade = uint32_t((deck * 37) & 0x3F);
  im.palette[1] = brand;
  im.palette[2] = 0x181818;
  im.palette[3] = 0xF0F0F0;
  im.palette[4] = ((brand >> 1) & 0x7F7F7F) + (shade << 16 | shade << 8 | shade);
  for (int32_t y = 0; y < 128; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      // A rounded deck shape on a dark ground; stripes by deck number.
      const int32_t ends = y < 12 ? 12 - y : y > 115 ? y - 115 : 0;
      const bool inside = (x - 16) * (x - 16) * 4 + ends * ends * 9 <= 900;
      uint8_t c = 2;
      if (inside) c = ((y / (6 + deck % 5)) & 1) ? 1 : 4;
      Set(im, x, y, c);
    }
  char label[16];
  std::snprintf(label, sizeof label, "%d", deck + 1);
  Stamp(im, label, 16, 64, 2, 3);
  return im;
}

BmpImage ShopWriter_ShopBackground() {
  BmpImage back = Backdrop(0x402010, 0x080400, "SKATE SHOP");
  // The board stats' four bars of dots (one every 8 lines from (146, 46))
  // carry no names of their own: the deck's weight, speed and durability
  // and the trucks, named left of the bars.
  static const char* const kBoardStats[4] = {"WEIGHT", "SPEED", "DURABILITY", "TRUCKS"};
  back.palette[101] = 0x101010;  // the names' shadow keeps the close rows apart
  for (int32_t k = 0; k < 4; ++k)
    BmpWriter_Stamp(back, kBoardStats[k], 142 - BmpWriter_StampWidth(kBoardStats[k]) / 2, 46 + 8 * k + 4, 1, 100, 101);
  return back;
}

bool ShopWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  bool ok = WriteModel(dir + "barrel.psx", ShopWriter_Barrel()) && WriteModel(dir + "truck.psx", ShopWriter_Truck());
  // The options icons.
  {
    psxw::File card, boombox, control;
    // Small and dark: they turn behind the rows, at the screen's centre.
    card.models.push_back(Join({Box(-30, -40, -4, 30, 40, 4, 0x203060, 0), Box(-20, -35, -5, 20, -10, -4, 0x707070, 0),
                                Box(-25, 25, -5, 25, 35, -4, 0x706020, 0)},
                               0x3E3C0000u));
    boombox.models.push_back(Join({Box(-60, -30, -15, 60, 30, 15, 0x181818, 0),
                                   Box(-50, -20, -17, -15, 15, -15, 0x282830, 0),
                                   Box(15, -20, -17, 50, 15, -15, 0x282830, 0),
                                   Box(-50, -45, -5, 50, -30, 5, 0x303030, 0)},
                                  0xB00B0000u));
    control.models.push_back(Join({Box(-55, -20, -10, 55, 20, 10, 0x282830, 0),
                                   Box(-45, -10, -12, -25, 10, -10, 0x707070, 0),
                                   Box(25, -10, -12, 45, 10, -10, 0x702020, 0)},
                                  0xC0470000u));
    ok = ok && WriteModel(dir + "mem_card.psx", card) && WriteModel(dir + "boombox.psx", boombox) &&
         WriteModel(dir + "control.psx", control);
  }
  // The deck pictures of every roster set, the custom slots' extra decks and
  // the placeholder.
  for (int32_t set = 0; set < NUM_ROSTER_ROWS && ok; ++set)
    for (int32_t d = 0; d < ROSTER_DECKS && ok; ++d)
      ok = BmpWriter_WriteFile(dir + SkaterRoster[set].mDecks[d].mBitmap, ShopWriter_Deck(set, d));
  for (int32_t d = 0; d < EXTRA_DECKS && ok; ++d)
    ok = BmpWriter_WriteFile(dir + ExtraDecks[d].mBitmap, ShopWriter_Deck(d, ROSTER_DECKS + d));
  {
    BmpImage placeholder = Blank(32, 128);
    placeholder.palette[1] = 0x404040;
    placeholder.palette[2] = 0xA0A0A0;
    for (int32_t y = 0; y < 128; ++y)
      for (int32_t x = 0; x < 32; ++x) Set(placeholder, x, y, ((x / 4 + y / 4) & 1) ? 1 : 2);
    Stamp(placeholder, "?", 16, 64, 3, 0);
    ok = ok && BmpWriter_WriteFile(dir + "q7d__00z.bmp", placeholder);
  }
  std::vector<PreEntry> shop, logos, options;
  auto keep = [&](std::vector<PreEntry>& pack, const std::string& name, const BmpImage& im) {
    const std::vector<uint8_t> bytes = Bmp_Encode(im);
    pack.push_back(PreEntry{name, bytes});
    return Content_WriteFile(dir + name, bytes.data(), bytes.size());
  };
  ok = ok && keep(shop, "q7bgd5.bmp", ShopWriter_ShopBackground());
  ok = ok && keep(shop, "q7win6.bmp", Panel(200, 44, 0x182040, 0x5068B0));
  ok = ok && keep(shop, "q7eqicn1.bmp", Badge(0x808080, "X"));
  ok = ok && keep(shop, "q7eqicn2.bmp", Badge(0x30A040, "$"));
  ok = ok && keep(shop, "q7eqicn3.bmp", Badge(0xC03030, "$"));
  // One logo per brand: a plate of the brand's colour with its code.
  for (int32_t set = 0; set < 10 && ok; ++set) {
    const std::string code = BrandOf(set);
    BmpImage logo = Panel(72, 28, kBrandColours[size_t(set)], 0xF0F0F0);
    logo.palette[3] = 0xF8F8F8;
    char text[16];
    std::snprintf(text, sizeof text, "BRAND %d", set + 1);
    Stamp(logo, text, 36, 14, 1, 3);
    ok = keep(logos, "q7logo" + code + ".bmp", logo);
  }
  ok = ok && keep(options, "q7bgd4.bmp", Backdrop(0x102040, 0x000008, "OPTIONS"));
  {
    // The frame of the level picture, drawn from the screen's middle to the right.
    BmpImage frame = Blank(224, 74);
    frame.palette[1] = 0x5068B0;
    for (int32_t y = 0; y < 74; ++y)
      for (int32_t x = 0; x < 224; ++x)
        if (x < 3 || y < 3 || x >= 221 || y >= 71) Set(frame, x, y, 1);
    ok = ok && keep(options, "q7video.bmp", frame);
  }
  {
    BmpImage face = Panel(32, 32, 0x806040, 0xF0D0A0);
    Stamp(face, "C", 16, 16, 2, 2);
    ok = ok && BmpWriter_WriteFile(dir + "q7face0.bmp", face);
    BmpImage none = Panel(32, 32, 0x303030, 0x808080);
    Stamp(none, "?", 16, 16, 2, 2);
    ok = ok && BmpWriter_WriteFile(dir + "q7face14.bmp", none);
    // The roster's own faces, a letter of the name on the brand's colour.
    for (int32_t set = 0; set < NUM_ROSTER_ROWS && ok; ++set) {
      const char* name = SkaterRoster[set].mFace;
      if (!name) continue;
      BmpImage own = Panel(32, 32, kBrandColours[size_t(set % 10)], 0xF0F0F0);
      const char letter[2] = {char(SkaterRoster[set].mName[0]), 0};
      Stamp(own, letter, 16, 16, 2, 2);
      ok = BmpWriter_WriteFile(dir + name, own);
    }
  }
  // The options screen's trick font and the back prompt the screens share.
  ok = ok && FntWriter_WriteFile(dir + "q7tricks.fnt", FntWriter_DemoFull(1, 0xF0F0F0));
  {
    BmpImage back = Blank(48, 20);
    back.palette[1] = 0xC06020;
    back.palette[2] = 0xF8F8F8;
    back.palette[3] = 0x101010;
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 48; ++x) {
        const int32_t dx = x < 5 ? 5 - x : x > 42 ? x - 42 : 0, dy = y < 5 ? 5 - y : y > 14 ? y - 14 : 0;
        if (dx * dx + dy * dy > 25) continue;
        Set(back, x, y, dx * dx + dy * dy > 16 ? 3 : 1);
      }
    // Its key over what it does.
    BmpWriter_Stamp(back, "HOME", 24, 5, 1, 2, 3);
    BmpWriter_Stamp(back, "BACK", 24, 14, 1, 2, 3);
    ok = ok && BmpWriter_WriteFile(dir + "QevBack.bmp", back);
  }
  for (PreEntry& e : ScreenFonts_ForPack("equipsel.pre")) shop.push_back(std::move(e));
  const std::vector<uint8_t> shopPack = PreWriter_Build(shop), logoPack = PreWriter_Build(logos),
                             optionsPack = PreWriter_Build(options);
  ok = ok && Content_WriteFile(dir + "equipsel.pre", shopPack.data(), shopPack.size()) &&
       Content_WriteFile(dir + "eqlogos.pre", logoPack.data(), logoPack.size()) &&
       Content_WriteFile(dir + "options.pre", optionsPack.data(), optionsPack.size());
  return ok;
}
