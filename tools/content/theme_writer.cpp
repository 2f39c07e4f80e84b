#include "tools/content/theme_writer.h"

#include <string>
#include <vector>

#include "game/editor/EditorPieces2.h"
#include "tools/content/trg_writer.h"

namespace themew {
namespace {

struct Shape {
  int32_t w = 1, d = 1, h = 1;  // cells, cells, levels
  bool down = false;            // below the floor (fillers, sunken pieces)
  bool rail = false;
  bool sunken = false;          // sunken or floor level: walls seen from inside
  bool open = false;            // a pool piece: a hole in the floor, no top
};

bool Has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// The pool pieces are the rows of the "Pools" set: the rows from its first
// id's row up to the next set's first id's row.
bool IsPoolRow(int32_t row) {
  for (int32_t c = 0; ParkPieceCategories[c].mFirstId != 255; c++) {
    if (std::string(ParkPieceCategories[c].mName) != "Pools") continue;
    const int32_t first = EditorPieces_FindModel(ParkPieceCategories[c].mFirstId, 0);
    const int32_t next = ParkPieceCategories[c + 1].mFirstId == 255
                             ? PARK_PIECE_ROWS
                             : EditorPieces_FindModel(ParkPieceCategories[c + 1].mFirstId, 0);
    return first >= 0 && row >= first && row < next;
  }
  return false;
}

// The piece row's name says its size: quad 2 x 2, double 2 x 1, single
// 1 x 1; low one level, medium two, high three.
Shape ShapeOf(int32_t id) {
  Shape s;
  const int32_t row = EditorPieces_FindModel(id, 0);
  const std::string name = row >= 0 ? ParkPieceTable[row].mName : "";
  const uint8_t flags = row >= 0 ? ParkPieceTable[row].mFlags : 0;
  if (Has(name, "quad") || Has(name, "pool") || Has(name, "bowl") || Has(name, "large") || Has(name, "Taxi")) {
    s.w = 2;
    s.d = 2;
  } else if (Has(name, "double") || Has(name, "Double") || Has(name, "long")) {
    s.w = 2;
  }
  if (Has(name, "high")) s.h = 3;
  else if (Has(name, "medium")) s.h = 2;
  s.rail = Has(name, "rail") || Has(name, "Rail") || (flags & 0x40);
  s.down = (flags & 0x08) != 0;
  s.sunken = s.down;
  s.open = s.sunken && row >= 0 && IsPoolRow(row);
  // The fillers: crate and sawhorse one cell, trashcan and car two cells
  // side by side, pillar and table a 2 x 2 square; all fill the level below.
  switch (id) {
    case 21: case 36: s = Shape{1, 1, 1, true, false}; break;
    case 23: case 43: s = Shape{2, 1, 1, true, false}; break;
    case 118: case 42: s = Shape{2, 2, 1, true, false}; break;
    case 114: case 115: case 116: case 148: s = Shape{1, 1, 1, false, false}; break;
    default: break;
  }
  return s;
}

// Theme colours of the texture, as console colours (5 bits a channel).
uint16_t Colour(int32_t r, int32_t g, int32_t b) { return uint16_t(r | g << 5 | b << 10); }

psxw::Palette ThemePalette(int32_t theme) {
  static const int32_t base[4][3] = {{20, 20, 22}, {22, 14, 8}, {8, 20, 8}, {24, 20, 10}};
  psxw::Palette p;
  p.checksum = 0x9E000000u + uint32_t(theme);
  for (int32_t i = 0; i < 16; i++) {
    const int32_t k = 8 + i;
    p.colours.push_back(Colour(base[theme][0] * k / 23, base[theme][1] * k / 23, base[theme][2] * k / 23));
  }
  p.colours[15] = 0x7C1F;
  return p;
}

psxw::Texture ThemeTexture(int32_t theme) {
  psxw::Texture t;
  t.colours = 16;
  t.palette = 0x9E000000u + uint32_t(theme);
  t.width = t.height = 16;
  for (uint32_t y = 0; y < 16; y++)
    for (uint32_t x = 0; x < 16; x++) t.texels.push_back(uint8_t(((x / 4 + y / 4) & 1) ? 10 : 5 + (x + y) % 4));
  return t;
}

const uint16_t Materials[6] = {1, 4, 5, 6, 8, 14};

psxw::Model PieceModel(int32_t theme, int32_t id) {
  const Shape s = ShapeOf(id);
  const int16_t w = int16_t(340 * s.w), d = int16_t(340 * s.d), h = int16_t(170 * s.h);
  // Pieces rise from the floor at y 0 (y grows downwards); fillers and
  // sunken pieces fill the level below it.
  psxw::Model m = s.down ? psxw::BoxModel(0, 0, int16_t(-d), w, 170, 0, 0x808080, 0, 0)
                         : psxw::BoxModel(0, int16_t(-h), int16_t(-d), w, 0, 0, 0x808080, 0, 0);
  m.checksum = ModelChecksum(theme, id);
  m.flags = 0x0008;
  if (s.open) {
    // A pool is a hole: no lid at the floor (the box's top, its first face),
    // and its bottom, a level down, is ridden from above.
    m.faces.erase(m.faces.begin());
    psxw::Face& bottom = m.faces[0];
    std::swap(bottom.v[1], bottom.v[2]);
    psxw::Vertex& n = m.normals[bottom.normal];
    n.y = int16_t(-n.y);
  }
  for (size_t f = 0; f < m.faces.size(); f++) {
    psxw::Face& face = m.faces[f];
    // A raised piece keeps the box's walls, seen and hit from outside. A
    // sunken piece is seen from inside: its walls turn round, winding and
    // normal, so a skater in the pool meets them and the park's face removal
    // pairs them by the way they look. Tops and bottoms are not turned here.
    const std::vector<psxw::Vertex>& v = m.vertices;
    const bool flat = v[face.v[0]].y == v[face.v[1]].y && v[face.v[0]].y == v[face.v[2]].y &&
                      v[face.v[0]].y == v[face.v[3]].y;
    if (s.sunken && !flat) {
      std::swap(face.v[1], face.v[2]);
      psxw::Vertex& n = m.normals[face.normal];
      n.x = int16_t(-n.x);
      n.z = int16_t(-n.z);
    }
    // Drawn faces are stored with 0x0080 clear: the loader's toggle sets it.
    face.flags = uint16_t(face.flags & 0x0001);
    face.word14 = uint16_t(Materials[(size_t(id) + f) % 6] << 9);
    // Markers (starts, horse points, the gap piece) show only in the editor:
    // a skater starts inside one, so it must not collide.
    if (id == 114 || id == 115 || id == 116 || id == 148) face.word14 |= 1;
    const uint8_t grey = uint8_t(96 + 16 * (f % 3));
    face.colour = uint32_t(grey) * 0x010101u;
  }
  return m;
}

}  // namespace

psxw::File Theme(int32_t theme) {
  psxw::File f;
  for (int32_t id = 0; id < THEME_MODELS; id++) {
    f.models.push_back(PieceModel(theme, id));
    psxw::Item it;
    it.pos[0] = ItemX(id) << 12;
    it.model = uint16_t(id);
    it.light[0] = 0x40;
    it.light[2] = 0x40;
    f.items.push_back(it);
  }
  f.textureChecksums = {0x5E100000u + uint32_t(theme)};
  f.palettes16.push_back(ThemePalette(theme));
  f.textures.push_back(ThemeTexture(theme));
  return f;
}

psxw::File Lighting() { return psxw::File{}; }

psxw::File Walls(int32_t theme, int32_t sizeIndex) {
  const int32_t gw = int32_t(ParkGridSizes[sizeIndex][0]), gh = int32_t(ParkGridSizes[sizeIndex][1]);
  const int32_t left = -(gw / 2) * 340, right = left + gw * 340;
  const int32_t top = (gh / 2) * 340, bottom = top - gh * 340;
  psxw::File f;
  // Four walls 3 levels high just outside the grid.
  const int32_t boxes[4][4] = {{left - 40, bottom, left, top},
                               {right, bottom, right + 40, top},
                               {left, bottom - 40, right, bottom},
                               {left, top, right, top + 40}};
  for (int32_t k = 0; k < 4; k++) {
    psxw::Model m = psxw::BoxModel(int16_t(boxes[k][0]), -510, int16_t(boxes[k][1]), int16_t(boxes[k][2]), 170,
                                   int16_t(boxes[k][3]), 0x606060, -1, 0x5E200000u + uint32_t(theme * 16 + k));
    f.models.push_back(m);
    psxw::Item it;
    it.model = uint16_t(k);
    f.items.push_back(it);
  }
  return f;
}

std::vector<uint8_t> Triggers(int32_t theme) {
  trgw::File t;
  // Node 0 stays no rail: the rail walk reads a next node of 0 as none.
  t.Add(trgw::MarkerNode({}, {0, 0, 0}));
  uint16_t kind = 13;
  for (int32_t id = 0; id < THEME_MODELS; id++) {
    const Shape s = ShapeOf(id);
    if (!s.rail) continue;
    // A rail along the piece's top, at the far edge, from one end to the other.
    const int32_t y = -170 * s.h - 8;
    const int32_t z = -340 * s.d;
    const uint16_t trickob = uint16_t(t.Count() + 2);
    const uint16_t first = t.Add(trgw::RailNode({uint16_t(t.Count() + 1), trickob}, {ItemX(id), y, z}, {kind}));
    t.Add(trgw::RailNode({}, {ItemX(id) + 340 * s.w, y, z}, {kind}));
    t.Add(trgw::TrickObNode({}, ModelChecksum(theme, id), {}));
    (void)first;
    kind = uint16_t(kind == 15 ? 13 : kind + 1);
  }
  // One closed square: the coping round the spine box (27).
  const int32_t sx = ItemX(27), y = -178;
  const uint16_t a = t.Count();
  const uint16_t trickob = uint16_t(a + 4);
  t.Add(trgw::RailNode({uint16_t(a + 1), trickob}, {sx + 20, y, -20}, {14}));
  t.Add(trgw::RailNode({uint16_t(a + 2)}, {sx + 320, y, -20}, {14}));
  t.Add(trgw::RailNode({uint16_t(a + 3)}, {sx + 320, y, -320}, {14}));
  t.Add(trgw::RailNode({a}, {sx + 20, y, -320}, {14}));
  t.Add(trgw::TrickObNode({}, ModelChecksum(theme, 27), {}));
  return t.Write();
}

std::vector<uint8_t> RawModelFile(const std::vector<std::vector<uint8_t>>& models, int32_t theme,
                                  const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; k++) b.push_back(uint8_t(v >> (8 * k)));
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) b[at + size_t(k)] = uint8_t(v >> (8 * k));
  };
  u32(0x20004);
  u32(0);  // the chunk list's offset, below
  u32(uint32_t(models.size()));
  for (size_t i = 0; i < models.size(); i++) {
    const size_t at = b.size();
    b.resize(at + 36, 0);
    b[at + 22] = uint8_t(i);
    b[at + 23] = uint8_t(i >> 8);
    put32(at + 32, 0x808080);
  }
  u32(uint32_t(models.size()));
  const size_t table = b.size();
  b.resize(table + 4 * models.size(), 0);
  for (size_t i = 0; i < models.size(); i++) {
    while (b.size() & 3) b.push_back(0);
    put32(table + 4 * i, uint32_t(b.size()));
    b.insert(b.end(), models[i].begin(), models[i].end());
  }
  while (b.size() & 3) b.push_back(0);
  put32(4, uint32_t(b.size()));
  b.insert(b.end(), chunks.begin(), chunks.end());
  u32(0xFFFFFFFFu);
  for (size_t i = 0; i < models.size(); i++) u32(0x5E300000u + uint32_t(i));
  u32(1);  // texture checksums
  u32(0x5E100000u + uint32_t(theme));
  const psxw::Palette pal = ThemePalette(theme);
  u32(1);  // 16-colour palettes
  u32(pal.checksum);
  for (uint16_t c : pal.colours) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
  }
  u32(0);  // 256-colour palettes
  const psxw::Texture t = ThemeTexture(theme);
  u32(1);  // textures
  const size_t texTable = b.size();
  u32(0);
  put32(texTable, uint32_t(b.size()));
  u32(t.flags);
  u32(t.colours);
  u32(t.palette);
  u32(t.index);
  b.push_back(uint8_t(t.width));
  b.push_back(uint8_t(t.width >> 8));
  b.push_back(uint8_t(t.height));
  b.push_back(uint8_t(t.height >> 8));
  // Two texels a byte, the first in the low half; rows of whole words.
  const uint32_t row = ((t.width + 3u) & ~3u) / 2;
  const size_t texels = b.size();
  b.resize(texels + size_t(row) * t.height, 0);
  for (uint32_t y = 0; y < t.height; y++)
    for (uint32_t x = 0; x < t.width; x++) {
      const uint8_t v = uint8_t(t.texels[size_t(y) * t.width + x] & 15);
      b[texels + y * row + x / 2] |= uint8_t((x & 1) ? v << 4 : v);
    }
  while (b.size() & 3) b.push_back(0);
  return b;
}

std::vector<uint8_t> RawModelFile(const std::vector<std::vector<uint8_t>>& models, int32_t theme) {
  return RawModelFile(models, theme, {});
}

}  // namespace themew

bool ThemeWriter_WriteDemo(const DemoContext& ctx) {
  bool ok = true;
  for (int32_t theme = 0; theme < 4; theme++) {
    const std::string base = ctx.stageDir + "/data/SkEd" + std::to_string(theme + 1);
    const std::vector<uint8_t> main = psxw::Write(themew::Theme(theme));
    const std::vector<uint8_t> light = psxw::Write(themew::Lighting());
    const std::vector<uint8_t> trig = themew::Triggers(theme);
    ok = ok && Content_WriteFile(base + ".psx", main.data(), main.size()) &&
         Content_WriteFile(base + "_L.psx", light.data(), light.size()) &&
         Content_WriteFile(base + "_T.trg", trig.data(), trig.size());
    for (int32_t size = 0; size < 5; size++) {
      const std::vector<uint8_t> walls = psxw::Write(themew::Walls(theme, size));
      ok = ok && Content_WriteFile(base + "_W" + std::to_string(size + 1) + ".psx", walls.data(), walls.size());
    }
  }
  return ok;
}
