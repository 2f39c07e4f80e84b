// The demo park: the environment model file and its trigger file.
#include "tools/content/park.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>
#include <tuple>

#include "tools/content/psx_writer.h"
#include "tools/content/script_asm.h"
#include "tools/content/scripted_content.h"
#include "tools/content/trg_writer.h"

namespace {

// The drawn rails' nodes (whole units): the handrail left of the start, the
// rail bent by 40 and then 60 more degrees, the closed square, the branch's
// stem and its two arms (the arms start at the stem's end) and the rail a
// pulse switches on. The trigger file's rail nodes and the park's rail
// models both come from here.
struct DemoRail {
  std::vector<std::array<int32_t, 3>> points;
  bool closed;
};
constexpr int32_t RAIL_Y = -40;
const std::vector<DemoRail>& DemoRails() {
  static const std::vector<DemoRail> rails = {
      {{{-600, RAIL_Y, -2000}, {-600, RAIL_Y, -1400}}, false},
      {{{600, RAIL_Y, -2200}, {600, RAIL_Y, -1800}, {857, RAIL_Y, -1494}, {1251, RAIL_Y, -1563}}, false},
      {{{2000, RAIL_Y, 1000}, {2400, RAIL_Y, 1000}, {2400, RAIL_Y, 1400}, {2000, RAIL_Y, 1400}}, true},
      {{{-400, RAIL_Y, 2000}, {0, RAIL_Y, 2000}}, false},
      {{{0, RAIL_Y, 2000}, {400, RAIL_Y, 1800}}, false},
      {{{0, RAIL_Y, 2000}, {400, RAIL_Y, 2200}}, false},
      {{{-1000, RAIL_Y, 0}, {-600, RAIL_Y, 0}}, false},
  };
  return rails;
}
enum DemoRailIndex { RAIL_HANDRAIL, RAIL_BENT, RAIL_SQUARE, RAIL_STEM, RAIL_ARM1, RAIL_ARM2, RAIL_SWITCHED };

}  // namespace

namespace psxw {
namespace {

using namespace park;

// ---- textures ----

struct Rgb {
  int r, g, b;
};

uint16_t Console(Rgb c) {
  auto q = [](int v) { return uint16_t(std::clamp(v, 8, 255) >> 3); };
  return uint16_t(q(c.r) | q(c.g) << 5 | q(c.b) << 10);
}

// A ramp of 15 colours from a to b; entry 15 is the key colour.
Palette Ramp(uint32_t checksum, Rgb a, Rgb b) {
  Palette p;
  p.checksum = checksum;
  for (int i = 0; i < 15; i++)
    p.colours.push_back(Console({a.r + (b.r - a.r) * i / 14, a.g + (b.g - a.g) * i / 14, a.b + (b.b - a.b) * i / 14}));
  p.colours.push_back(0x7C1F);
  return p;
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Smooth value noise 0..1 with the given cell size, tiling over 64 texels.
double Noise(int x, int y, int cell, uint32_t seed) {
  const int n = 64 / cell;
  const int cx = x / cell, cy = y / cell;
  const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
  auto v = [&](int i, int j) { return double(Hash(uint32_t((i % n + n) % n), uint32_t((j % n + n) % n), seed) & 1023) / 1023.0; };
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = v(cx, cy) + (v(cx + 1, cy) - v(cx, cy)) * sx;
  const double b = v(cx, cy + 1) + (v(cx + 1, cy + 1) - v(cx, cy + 1)) * sx;
  return a + (b - a) * sy;
}

constexpr int TEX = 64;

template <typename F>
Texture Make(uint32_t index, uint32_t palette, F shade) {
  Texture t;
  t.colours = 16;
  t.palette = palette;
  t.index = index;
  t.width = t.height = TEX;
  for (int y = 0; y < TEX; y++)
    for (int x = 0; x < TEX; x++) t.texels.push_back(uint8_t(std::clamp(int(shade(x, y) * 14.0 + 0.5), 0, 14)));
  return t;
}

enum Tex { T_CONCRETE, T_WOOD, T_GRASS, T_GRAVEL, T_DIRT, T_BRICK, T_METAL, T_HAZARD, T_PAINT, T_COUNT };

void AddTextures(File& f) {
  struct Def {
    Rgb a, b;
  };
  const Def defs[T_COUNT] = {
      {{150, 148, 142}, {226, 224, 218}},  // concrete
      {{150, 100, 60}, {236, 190, 130}},   // wood
      {{40, 110, 30}, {130, 200, 80}},     // grass
      {{110, 108, 100}, {210, 206, 196}},  // gravel
      {{110, 70, 40}, {190, 140, 90}},     // dirt
      {{120, 50, 40}, {220, 120, 90}},     // brick
      {{110, 120, 135}, {215, 225, 235}},  // metal
      {{30, 30, 30}, {250, 210, 40}},      // hazard stripes
      {{170, 180, 200}, {245, 248, 255}},  // painted ramp surface
  };
  for (int i = 0; i < T_COUNT; i++) {
    f.textureChecksums.push_back(0x5A110001u + uint32_t(i));
    f.palettes16.push_back(Ramp(0x9A110001u + uint32_t(i), defs[i].a, defs[i].b));
  }
  auto pal = [](int i) { return 0x9A110001u + uint32_t(i); };
  f.textures.push_back(Make(T_CONCRETE, pal(T_CONCRETE), [](int x, int y) {
    const bool joint = x == 0 || y == 0;  // slab joints at the tile edges
    return joint ? 0.1 : 0.45 + 0.35 * Noise(x, y, 8, 1) + 0.2 * Noise(x, y, 2, 2);
  }));
  f.textures.push_back(Make(T_WOOD, pal(T_WOOD), [](int x, int y) {
    const int plank = y / 16;
    const bool seam = y % 16 == 0 || ((x + plank * 23) % 64) == 0;
    const double grain = 0.5 + 0.5 * std::sin((x + 7 * Noise(x, y, 16, 3 + uint32_t(plank))) * 0.6);
    return seam ? 0.05 : 0.35 + 0.35 * grain + 0.2 * Noise(x, y, 4, 4);
  }));
  f.textures.push_back(Make(T_GRASS, pal(T_GRASS), [](int x, int y) {
    return 0.25 * Noise(x, y, 16, 5) + 0.75 * (double(Hash(uint32_t(x), uint32_t(y), 6) & 255) / 255.0);
  }));
  f.textures.push_back(Make(T_GRAVEL, pal(T_GRAVEL), [](int x, int y) {
    const double stones = Noise(x, y, 4, 7);
    return stones > 0.6 ? 0.8 + 0.2 * Noise(x, y, 2, 8) : 0.2 + 0.4 * stones;
  }));
  f.textures.push_back(Make(T_DIRT, pal(T_DIRT), [](int x, int y) {
    return 0.5 * Noise(x, y, 16, 9) + 0.3 * Noise(x, y, 4, 10) + 0.2 * (double(Hash(uint32_t(x), uint32_t(y), 11) & 255) / 255.0);
  }));
  f.textures.push_back(Make(T_BRICK, pal(T_BRICK), [](int x, int y) {
    const int row = y / 8;
    const bool mortar = y % 8 == 0 || (x + (row & 1) * 8) % 16 == 0;
    return mortar ? 0.95 : 0.15 + 0.5 * Noise(x, y, 4, 12 + uint32_t(row));
  }));
  f.textures.push_back(Make(T_METAL, pal(T_METAL), [](int x, int y) {
    const bool tread = ((x + y) % 16 < 3) || ((x - y + 64) % 16 < 3);
    return (tread ? 0.85 : 0.4) + 0.15 * Noise(x, y, 8, 13);
  }));
  f.textures.push_back(Make(T_HAZARD, pal(T_HAZARD), [](int x, int y) { return ((x + y) / 16) % 2 ? 0.95 : 0.05; }));
  f.textures.push_back(Make(T_PAINT, pal(T_PAINT), [](int x, int y) {
    const bool line = y % 32 == 0;  // sheet joints
    return line ? 0.3 : 0.6 + 0.4 * Noise(x, y, 16, 14);
  }));
}

// ---- meshes ----

struct P {
  double x, y, z;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P operator*(P a, double s) { return {a.x * s, a.y * s, a.z * s}; }
P Cross(P a, P b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P Unit(P a) {
  const double l = std::sqrt(Dot(a, a));
  return l > 0 ? a * (1.0 / l) : P{0, 0, 0};
}

struct Material {
  int tex = T_CONCRETE;  // -1: not drawn
  Rgb tint{240, 240, 240};
  uint16_t surface = 0;
};

// The sun, from above and a little towards -x and -z (y grows downward).
const P kSun = Unit({-0.35, -0.85, -0.4});

class Mesh {
 public:
  // A quad, corners a, b along one edge, c beside a, d opposite a; `out`
  // gives the side it faces, and the winding follows it.
  void Quad(P a, P b, P c, P d, P out, const Material& m) { Face4(a, b, c, d, out, m, false); }
  void Tri(P a, P b, P c, P out, const Material& m) { Face4(a, b, c, c, out, m, true); }
  // An untextured semi-transparent quad (glass, water) of one colour.
  void Clear(P a, P b, P c, P d, P out, Rgb tint, uint16_t surface) {
    Face4(a, b, c, d, out, Material{-1, tint, surface}, false);
    Face& f = faces_.back();
    f.flags = 0x0040;
    f.colour = uint32_t(tint.r) | uint32_t(tint.g) << 8 | uint32_t(tint.b) << 16;
  }
  // A quad split into nu x nv faces, each with the whole texture.
  void Grid(P a, P b, P c, P d, P out, const Material& m, int nu, int nv) {
    auto at = [&](double u, double v) { return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v; };
    for (int j = 0; j < nv; j++)
      for (int i = 0; i < nu; i++) {
        const double u0 = double(i) / nu, u1 = double(i + 1) / nu, v0 = double(j) / nv, v1 = double(j + 1) / nv;
        Quad(at(u0, v0), at(u1, v0), at(u0, v1), at(u1, v1), out, m);
      }
  }
  // An axis box; faces listed in `sides` (bits: 1 top, 2 bottom, 4 -z, 8 +z,
  // 16 -x, 32 +x), side faces taking `side` and the top `top`.
  void Box(P lo, P hi, const Material& top, const Material& side, int sides = 61) {
    const double x0 = lo.x, x1 = hi.x, y0 = lo.y, y1 = hi.y, z0 = lo.z, z1 = hi.z;
    auto n = [](double len) { return std::max(1, int(std::lround(len / TILE))); };
    if (sides & 1) Grid({x0, y0, z0}, {x1, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {0, -1, 0}, top, n(x1 - x0), n(z1 - z0));
    if (sides & 2) Grid({x0, y1, z0}, {x1, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {0, 1, 0}, side, n(x1 - x0), n(z1 - z0));
    if (sides & 4) Grid({x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {0, 0, -1}, side, n(x1 - x0), n(y1 - y0));
    if (sides & 8) Grid({x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {0, 0, 1}, side, n(x1 - x0), n(y1 - y0));
    if (sides & 16) Grid({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z0}, {x0, y1, z1}, {-1, 0, 0}, side, n(z1 - z0), n(y1 - y0));
    if (sides & 32) Grid({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z0}, {x1, y1, z1}, {1, 0, 0}, side, n(z1 - z0), n(y1 - y0));
  }

  // The model, its vertices relative to `centre`, and the item placing it.
  Model Finish(uint32_t checksum, int32_t centre[3]) const {
    Model m;
    m.checksum = checksum;
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const P& v : verts_) {
      const double c[3] = {v.x, v.y, v.z};
      for (int i = 0; i < 3; i++) {
        lo[i] = std::min(lo[i], c[i]);
        hi[i] = std::max(hi[i], c[i]);
      }
    }
    for (int i = 0; i < 3; i++) centre[i] = int32_t(std::lround((lo[i] + hi[i]) / 2));
    double r = 0;
    for (const P& v : verts_) {
      Vertex out;
      out.x = int16_t(std::lround(v.x) - centre[0]);
      out.y = int16_t(std::lround(v.y) - centre[1]);
      out.z = int16_t(std::lround(v.z) - centre[2]);
      m.vertices.push_back(out);
      r = std::max(r, std::sqrt(double(out.x) * out.x + double(out.y) * out.y + double(out.z) * out.z));
    }
    for (int i = 0; i < 3; i++) {
      const int16_t a = int16_t(std::lround(lo[i]) - centre[i]), b = int16_t(std::lround(hi[i]) - centre[i]);
      m.box[i] = uint32_t(uint16_t(a)) << 16 | uint16_t(b);
    }
    m.radius = int32_t(std::ceil(r) + 1) << 12;
    m.normals = normals_;
    m.faces = faces_;
    return m;
  }
  bool Empty() const { return faces_.empty(); }

 private:
  uint8_t V(P p) {
    const auto key = std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    if (verts_.size() >= 256) throw std::length_error("a park model needs more than 256 vertices");
    verts_.push_back({double(std::get<0>(key)), double(std::get<1>(key)), double(std::get<2>(key))});
    index_[key] = uint8_t(verts_.size() - 1);
    return uint8_t(verts_.size() - 1);
  }
  uint16_t N(P n) {
    Vertex v;
    v.x = int16_t(std::lround(n.x * 4096));
    v.y = int16_t(std::lround(n.y * 4096));
    v.z = int16_t(std::lround(n.z * 4096));
    for (size_t i = 0; i < normals_.size(); i++)
      if (normals_[i].x == v.x && normals_[i].y == v.y && normals_[i].z == v.z) return uint16_t(i);
    normals_.push_back(v);
    return uint16_t(normals_.size() - 1);
  }
  void Face4(P a, P b, P c, P d, P out, const Material& m, bool tri) {
    // The renderer draws a face whose corners turn one way on the screen:
    // seen from its front, (b - a) x (c - a) points away from the viewer.
    P n = Unit(Cross(b - a, c - a)) * -1.0;
    if (Dot(n, out) < 0) {
      std::swap(b, c);
      n = n * -1.0;
    }
    Face f;
    f.v[0] = V(a);
    f.v[1] = V(b);
    f.v[2] = V(c);
    f.v[3] = tri ? f.v[2] : V(d);
    f.normal = N(n);
    f.word14 = m.surface;
    if (m.tex < 0) {
      // Not drawn: stored opaque, which the loader's toggle turns off.
      f.flags = 0x0080;
    } else {
      // Drawn opaque: stored with 0x0080 clear, which the loader toggles on.
      f.flags = 0x0001;
      f.texture = uint32_t(m.tex);
      const uint8_t uv[8] = {0, 0, TEX - 1, 0, 0, TEX - 1, TEX - 1, TEX - 1};
      std::copy(uv, uv + 8, f.uv);
      if (tri) f.uv[6] = f.uv[4], f.uv[7] = f.uv[5];
      // Light baked into the face colour: an ambient part and the sun.
      const double shade = 0.62 + 0.38 * std::max(0.0, Dot(n, kSun));
      auto ch = [shade](int v) { return uint32_t(std::clamp(int(v * shade + 0.5), 0, 255)); };
      f.colour = ch(m.tint.r) | ch(m.tint.g) << 8 | ch(m.tint.b) << 16;
    }
    if (tri) f.flags |= 0x0010;
    faces_.push_back(f);
  }

  std::vector<P> verts_;
  std::map<std::tuple<long, long, long>, uint8_t> index_;
  std::vector<Vertex> normals_;
  std::vector<Face> faces_;
};

// A quarter pipe: `at(w, d, h)` maps across (w), out from the wall (d, 0 at
// the wall side of the deck, growing towards the floor run) and height up (h)
// into the world; the curve leaves the floor at d = QP_DECK + QP_RADIUS.
template <typename Map>
void QuarterPipe(Mesh& mesh, double w0, double w1, Map at, P facing, const Material& surface, const Material& side,
                 const Material& deck, const Material& coping) {
  constexpr int kSegments = 8;
  const int columns = std::max(1, int(std::lround((w1 - w0) / TILE)));
  const double foot = QP_DECK + QP_RADIUS;
  P prev{};
  for (int s = 0; s <= kSegments; s++) {
    // Angle 0 at the floor, 90 degrees at the top, where the face is vertical.
    const double a = (std::numbers::pi / 2) * s / kSegments;
    const P cur{0, QP_RADIUS - QP_RADIUS * std::cos(a), foot - QP_RADIUS * std::sin(a)};  // {-, height, out}
    if (s > 0) {
      // Normal of the curve: out of the wall and up.
      const double mid = (std::numbers::pi / 2) * (s - 0.5) / kSegments;
      const P normal = Unit(facing * std::sin(mid) + P{0, -1, 0} * std::cos(mid));
      const P c0 = at(w0, prev.z, prev.y), c1 = at(w1, prev.z, prev.y), c2 = at(w0, cur.z, cur.y),
              c3 = at(w1, cur.z, cur.y);
      mesh.Grid(c0, c1, c2, c3, normal, surface, columns, 1);
      // The two ends, each segment's strip down to the floor.
      for (int e = 0; e < 2; e++) {
        const double w = e ? w1 : w0;
        const P endOut = Unit(at(e ? 1 : -1, 0, 0) - at(0, 0, 0));
        mesh.Quad(at(w, prev.z, prev.y), at(w, cur.z, cur.y), at(w, prev.z, 0), at(w, cur.z, 0), endOut, side);
      }
    }
    prev = cur;
  }
  // Coping lip along the top edge, then the deck behind it, then the back.
  const double top = QP_RADIUS;
  // Vert: an undrawn plane standing on the curve's vertical top edge. The
  // skater that rides up past the edge follows it through its vert air and
  // comes back down onto the curve; a skater in free air passes through it.
  const Material vert{-1, surface.tint, uint16_t(surface.surface | SURF_VERT)};
  const double sky = top + QP_VERT_HEIGHT;
  mesh.Grid(at(w0, QP_DECK, top), at(w1, QP_DECK, top), at(w0, QP_DECK, sky), at(w1, QP_DECK, sky), facing, vert,
            columns, std::max(1, int(std::lround(QP_VERT_HEIGHT / double(TILE)))));
  mesh.Grid(at(w0, QP_DECK, top), at(w1, QP_DECK, top), at(w0, QP_DECK - QP_LIP, top), at(w1, QP_DECK - QP_LIP, top),
            {0, -1, 0}, coping, columns, 1);
  mesh.Grid(at(w0, QP_DECK - QP_LIP, top), at(w1, QP_DECK - QP_LIP, top), at(w0, 0, top), at(w1, 0, top), {0, -1, 0},
            deck, columns, 1);
  for (int e = 0; e < 2; e++) {
    const double w = e ? w1 : w0;
    const P endOut = Unit(at(e ? 1 : -1, 0, 0) - at(0, 0, 0));
    mesh.Quad(at(w, QP_DECK, top), at(w, 0, top), at(w, QP_DECK, 0), at(w, 0, 0), endOut, side);
  }
}

struct Builder {
  File f;
  void Add(const Mesh& mesh, uint32_t checksum) {
    if (mesh.Empty()) return;
    int32_t c[3];
    f.models.push_back(mesh.Finish(checksum, c));
    Item it;
    it.model = uint16_t(f.models.size() - 1);
    for (int i = 0; i < 3; i++) it.pos[i] = c[i] << 12;
    f.items.push_back(it);
  }
};

Material Mat(int tex, Rgb tint, uint16_t surface = 0) { return Material{tex, tint, surface}; }

// The sunken pool, the lowest ground a skater rides: a bank down from its
// -x edge, a flat bottom, walls on the other three sides, and the water
// surface (drawn, never collided with) at POOL_WATER_Y.
void AddDemoPool(Builder& b, uint32_t checksum, uint32_t waterChecksum) {
  const double x0 = POOL_X.lo, x1 = POOL_X.hi, z0 = POOL_Z.lo, z1 = POOL_Z.hi, d = POOL_DEPTH;
  const double xb = x0 + POOL_BANK;
  const Rgb tiles{150, 200, 235};
  const Material bottom = Mat(T_PAINT, tiles), bank = Mat(T_PAINT, tiles),
                 side = Mat(T_PAINT, {130, 180, 220}, SURF_WALL);
  Mesh pool;
  pool.Grid({x0, 0, z0}, {x0, 0, z1}, {xb, d, z0}, {xb, d, z1}, {0.6, -1, 0}, bank, 2, 1);
  pool.Grid({xb, d, z0}, {x1, d, z0}, {xb, d, z1}, {x1, d, z1}, {0, -1, 0}, bottom, 1, 2);
  pool.Grid({x0, 0, z0}, {x1, 0, z0}, {x0, d, z0}, {x1, d, z0}, {0, 0, 1}, side, 1, 1);
  pool.Grid({x0, 0, z1}, {x1, 0, z1}, {x0, d, z1}, {x1, d, z1}, {0, 0, -1}, side, 1, 1);
  pool.Grid({x1, 0, z0}, {x1, 0, z1}, {x1, d, z0}, {x1, d, z1}, {-1, 0, 0}, side, 2, 1);
  b.Add(pool, checksum);
  Mesh water;
  const double w = POOL_WATER_Y, xw = x0 + POOL_BANK * w / d;
  water.Clear({xw, w, z0}, {x1, w, z0}, {xw, w, z1}, {x1, w, z1}, {0, -1, 0}, {60, 120, 200}, SURF_NO_COLLIDE);
  b.Add(water, waterChecksum);
}

// A window across x = WINDOW_X: a wooden frame around two glass panes, each
// face drawn on both sides and every one breakable; its model breaks whole.
// The glass comes first, so that its faces break into shards before the six
// frame faces that may spawn chunks. Trigger planes stand before it on both
// sides.
void AddDemoWindow(Builder& b) {
  constexpr uint16_t BREAKABLE = 0x0008;
  const double x = WINDOW_X, z0 = WINDOW_Z.lo, z1 = WINDOW_Z.hi, zm = (z0 + z1) / 2, f = WINDOW_FRAME;
  const double top = -WINDOW_HEIGHT, in0 = -f, in1 = top + f;
  const Material wood = Mat(T_WOOD, {230, 190, 150}, uint16_t(SURF_WALL | BREAKABLE));
  const Rgb glass{170, 215, 245};
  const P faces[2] = {{1, 0, 0}, {-1, 0, 0}};
  Mesh m;
  for (const P& out : faces)
    for (auto [za, zb] : {std::pair{z0 + f, zm}, {zm, z1 - f}})
      m.Clear({x, in0, za}, {x, in0, zb}, {x, in1, za}, {x, in1, zb}, out, glass, uint16_t(SURF_WALL | BREAKABLE));
  // The frame in squares about as wide as it is deep: a shattered item breaks
  // only its first six faces into pieces, and a piece is as big as its face.
  const int up = int(std::lround(-top / f)), across = int(std::lround((z1 - z0 - 2 * f) / f));
  for (const P& out : faces) {
    m.Grid({x, 0, z0}, {x, 0, z0 + f}, {x, top, z0}, {x, top, z0 + f}, out, wood, 1, up);      // post
    m.Grid({x, 0, z1 - f}, {x, 0, z1}, {x, top, z1 - f}, {x, top, z1}, out, wood, 1, up);      // post
    m.Grid({x, in1, z0 + f}, {x, in1, z1 - f}, {x, top, z0 + f}, {x, top, z1 - f}, out, wood, across, 1);  // lintel
    m.Grid({x, 0, z0 + f}, {x, 0, z1 - f}, {x, in0, z0 + f}, {x, in0, z1 - f}, out, wood, across, 1);      // sill
  }
  const size_t at = b.f.models.size();
  b.Add(m, WINDOW_CHECKSUM);
  b.f.models[at].flags |= 0x0002;
  Mesh trigger;
  const Material t = Mat(-1, {255, 255, 255}, SURF_TRIGGER);
  for (double tx : {x + WINDOW_TRIGGER_GAP, x - WINDOW_TRIGGER_GAP})
    trigger.Quad({tx, 0, z0}, {tx, 0, z1}, {tx, top, z0}, {tx, top, z1}, {tx > x ? 1.0 : -1.0, 0, 0}, t);
  b.Add(trigger, WINDOW_TRIGGER_CHECKSUM);
}

// Career trigger planes: across the pit's opening at both ends (a goal gap
// for jumping it), and at both ends of the handrail and of the bent rail's
// straight (grind gaps), each facing a skater coming from -z.
// Low walls closing the park's open edges, so that no skater rolls off the
// level's box (past its edge there is no floor, and the safety net only puts
// a lost skater back where it left, to roll off again). Each stretch is its
// own item, so that the zone cells stay local.
void AddBoundaryWalls(Builder& b) {
  using namespace park;
  constexpr uint32_t kChecksum = 0x45444745u;  // then one up per stretch
  constexpr double t = BOUNDARY_THICKNESS, h = BOUNDARY_HEIGHT, lo = MIN, hi = MAX;
  const Material top = Mat(T_CONCRETE, {245, 245, 245}), side = Mat(T_BRICK, {235, 225, 215}, SURF_WALL);
  struct Stretch {
    double x0, z0, x1, z1;
    int sides;  // the top, the inner face and both ends
  };
  const Stretch stretches[] = {
      // +x side, apart from the wallride wall
      {hi - t, lo, hi, double(WALL_Z.lo), 1 | 4 | 8 | 16},
      {hi - t, double(WALL_Z.hi), hi, hi, 1 | 4 | 8 | 16},
      // -x side, apart from quarter pipe 2
      {lo, lo, lo + t, double(QP2_Z.lo), 1 | 4 | 8 | 32},
      {lo, double(QP2_Z.hi), lo + t, hi, 1 | 4 | 8 | 32},
      // -z side, apart from the back wall, between the side walls
      {lo + t, lo, double(BACKWALL_X.lo), lo + t, 1 | 8 | 16 | 32},
      {double(BACKWALL_X.hi), lo, hi - t, lo + t, 1 | 8 | 16 | 32},
      // +z side, apart from quarter pipe 1, between the side walls
      {lo + t, hi - t, double(QP1_X.lo), hi, 1 | 4 | 16 | 32},
      {double(QP1_X.hi), hi - t, hi - t, hi, 1 | 4 | 16 | 32},
  };
  uint32_t checksum = kChecksum;
  for (const Stretch& w : stretches) {
    Mesh m;
    m.Box({w.x0, -h, w.z0}, {w.x1, 0, w.z1}, top, side, w.sides);
    b.Add(m, checksum++);
  }
}

void AddCareerTriggers(Builder& b) {
  using namespace park;
  const Material trig = Mat(-1, Rgb{245, 245, 245}, SURF_TRIGGER);
  auto plane = [&](double x0, double x1, double z, double y0, double y1, uint32_t checksum) {
    Mesh m;
    m.Quad({x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z}, {0, 0, -1}, trig);
    b.Add(m, checksum);
  };
  plane(PIT_X.lo, PIT_X.hi, PIT_Z.lo, -TRIGGER_REACH, 0, trgw::PARK_PIT_GAP_START_CHECKSUM);
  plane(PIT_X.lo, PIT_X.hi, PIT_Z.hi, -TRIGGER_REACH, 0, trgw::PARK_PIT_GAP_END_CHECKSUM);
  plane(-650, -550, -1950, -150, -10, trgw::PARK_HANDRAIL_START_CHECKSUM);
  plane(-650, -550, -1450, -150, -10, trgw::PARK_HANDRAIL_END_CHECKSUM);
  plane(550, 650, -2150, -150, -10, trgw::PARK_BENT_START_CHECKSUM);
  plane(550, 650, -1850, -150, -10, trgw::PARK_BENT_END_CHECKSUM);
}

// Each rail drawn as a steel bar just under its nodes (where the board
// rides) on a post at every node; the skater grinds the nodes, so the bar and
// the posts are drawn only and never collided with.
void AddDemoRailModels(Builder& b) {
  constexpr uint32_t RAIL_MODEL_CHECKSUM = 0x52414C00u;  // "RAL" and the rail's number
  constexpr double HALF = 3, BAR = 8, POST = 2.5;
  const Material steel = Mat(T_METAL, {215, 220, 230}, SURF_NO_COLLIDE);
  const Material post = Mat(T_METAL, {150, 155, 165}, SURF_NO_COLLIDE);
  uint32_t number = 0;
  const std::vector<DemoRail>& rails = DemoRails();
  Mesh m;
  for (size_t r = 0; r < rails.size(); r++) {
    const DemoRail& rail = rails[r];
    // The branch's arms share the stem's model (and its post where they meet).
    const bool arm = r == RAIL_ARM1 || r == RAIL_ARM2;
    if (!arm && !m.Empty()) {
      b.Add(m, RAIL_MODEL_CHECKSUM + number++);
      m = Mesh();
    }
    auto at = [](const std::array<int32_t, 3>& v) { return P{double(v[0]), double(v[1]), double(v[2])}; };
    const size_t n = rail.points.size(), spans = rail.closed ? n : n - 1;
    for (size_t i = 0; i < spans; i++) {
      const P a = at(rail.points[i]), c = at(rail.points[(i + 1) % n]);
      const P side = Unit(Cross(Unit(c - a), P{0, -1, 0})) * HALF;
      const P down{0, BAR, 0};
      // Top, bottom and the two sides of the bar, and its two ends.
      m.Quad(a - side, c - side, a + side, c + side, {0, -1, 0}, steel);
      m.Quad(a - side + down, c - side + down, a + side + down, c + side + down, {0, 1, 0}, steel);
      m.Quad(a + side, c + side, a + side + down, c + side + down, side, steel);
      m.Quad(a - side, c - side, a - side + down, c - side + down, side * -1.0, steel);
      const P along = Unit(c - a);
      m.Quad(a - side, a + side, a - side + down, a + side + down, along * -1.0, steel);
      m.Quad(c - side, c + side, c - side + down, c + side + down, along, steel);
    }
    for (size_t i = arm ? 1 : 0; i < n; i++) {
      const P p = at(rail.points[i]);
      m.Box({p.x - POST, p.y + BAR, p.z - POST}, {p.x + POST, 0, p.z + POST}, post, post, 60);
    }
  }
  if (!m.Empty()) b.Add(m, RAIL_MODEL_CHECKSUM + number);
}

// The level's goal item: a wrench, placed by the pickups, not in the park.
Model Wrench(uint32_t checksum) {
  Mesh m;
  const Material steel = Mat(T_METAL, {200, 205, 215});
  m.Box({-4, -30, -3}, {4, 10, 3}, steel, steel, 63);
  m.Box({-12, -42, -3}, {12, -30, 3}, steel, steel, 63);
  m.Box({-12, -54, -3}, {-5, -42, 3}, steel, steel, 63);
  m.Box({5, -54, -3}, {12, -42, 3}, steel, steel, 63);
  int32_t c[3];
  return m.Finish(checksum, c);
}

}  // namespace

File DemoPark() {
  using namespace park;
  Builder b;
  AddTextures(b.f);
  const Rgb white{245, 245, 245}, warm{255, 236, 210}, blue{170, 200, 255}, red{255, 180, 170}, yellow{255, 235, 150};
  const Material wall = Mat(T_BRICK, white, SURF_WALL);
  uint32_t next = 0xF2000001u;

  // Floor tiles: concrete, with patches of dirt (3), grass (5) and gravel
  // (6), and a hole over the pit.
  {
    Mesh concrete, dirt, grass, gravel;
    for (int32_t z = MIN; z < MAX; z += TILE)
      for (int32_t x = MIN; x < MAX; x += TILE) {
        if (x == PIT_X.lo && z == PIT_Z.lo) continue;
        if (InPool(x, z)) continue;
        Mesh* m = &concrete;
        Material mat = Mat(T_CONCRETE, white);
        if (x >= -2500 && x < -1500 && z >= -2500 && z < -1500) m = &grass, mat = Mat(T_GRASS, white, Terrain(5));
        if (x >= 1500 && x < 2500 && z >= -2500 && z < -1500) m = &gravel, mat = Mat(T_GRAVEL, white, Terrain(6));
        if (x >= -1000 && x < -500 && z >= 0 && z < 1000) m = &dirt, mat = Mat(T_DIRT, white, Terrain(3));
        m->Quad({double(x), 0, double(z)}, {double(x + TILE), 0, double(z)}, {double(x), 0, double(z + TILE)},
                {double(x + TILE), 0, double(z + TILE)}, {0, -1, 0}, mat);
      }
    b.Add(concrete, next++);  // model 0: the floor, in every zone cell
    b.Add(dirt, next++);
    b.Add(grass, next++);
    b.Add(gravel, next++);
  }
  // The pit: four walls inside the hole and a bottom far below.
  {
    Mesh pit;
    const double x0 = PIT_X.lo, x1 = PIT_X.hi, z0 = PIT_Z.lo, z1 = PIT_Z.hi, d = PIT_DEPTH;
    const Material side = Mat(T_HAZARD, white, SURF_WALL), bottom = Mat(T_DIRT, {120, 110, 100}, Terrain(3));
    pit.Grid({x0, 0, z0}, {x1, 0, z0}, {x0, d, z0}, {x1, d, z0}, {0, 0, 1}, side, 1, 1);
    pit.Grid({x0, 0, z1}, {x1, 0, z1}, {x0, d, z1}, {x1, d, z1}, {0, 0, -1}, side, 1, 1);
    pit.Grid({x0, 0, z0}, {x0, 0, z1}, {x0, d, z0}, {x0, d, z1}, {1, 0, 0}, side, 1, 1);
    pit.Grid({x1, 0, z0}, {x1, 0, z1}, {x1, d, z0}, {x1, d, z1}, {-1, 0, 0}, side, 1, 1);
    pit.Quad({x0, d, z0}, {x1, d, z0}, {x0, d, z1}, {x1, d, z1}, {0, -1, 0}, bottom);
    b.Add(pit, next++);
    // Across its opening, below the floor: falling in crosses it.
    Mesh trigger;
    const double t = PIT_TRIGGER_Y;
    trigger.Quad({x0, t, z0}, {x1, t, z0}, {x0, t, z1}, {x1, t, z1}, {0, -1, 0}, Mat(-1, white, SURF_TRIGGER));
    b.Add(trigger, trgw::PARK_PIT_CHECKSUM);
  }
  // The kicker: a wedge rising towards +z.
  {
    Mesh k;
    const double x0 = KICKER_X.lo, x1 = KICKER_X.hi, z0 = KICKER_Z.lo, z1 = KICKER_Z.hi, h = -KICKER_HEIGHT;
    const Material top = Mat(T_WOOD, warm), side = Mat(T_WOOD, {200, 170, 140}, SURF_WALL);
    k.Grid({x0, 0, z0}, {x1, 0, z0}, {x0, h, z1}, {x1, h, z1}, {0, -1, -0.3}, top, 1, 1);
    k.Quad({x0, h, z1}, {x1, h, z1}, {x0, 0, z1}, {x1, 0, z1}, {0, 0, 1}, side);
    k.Tri({x0, 0, z0}, {x0, h, z1}, {x0, 0, z1}, {-1, 0, 0}, side);
    k.Tri({x1, 0, z0}, {x1, h, z1}, {x1, 0, z1}, {1, 0, 0}, side);
    b.Add(k, trgw::PARK_KICKER_CHECKSUM);
    // A trigger plane standing on its top edge, facing the run-up.
    Mesh trigger;
    trigger.Quad({x0, h - TRIGGER_REACH, z1}, {x1, h - TRIGGER_REACH, z1}, {x0, h, z1}, {x1, h, z1}, {0, 0, -1},
                 Mat(-1, white, SURF_TRIGGER));
    b.Add(trigger, trgw::PARK_PULSE_CHECKSUM);
  }
  // Quarter pipe 1 along the +z side, facing -z; quarter pipe 2 along the -x
  // side, facing +x.
  {
    const Material surface = Mat(T_PAINT, blue), side = Mat(T_WOOD, {210, 180, 150}, SURF_WALL),
                   deck = Mat(T_WOOD, warm), coping = Mat(T_METAL, white, SURF_LIP);
    Mesh qp1;
    QuarterPipe(
        qp1, QP1_X.lo, QP1_X.hi, [](double w, double d, double h) { return P{w, -h, double(MAX) - d}; }, {0, 0, -1},
        surface, side, deck, coping);
    b.Add(qp1, trgw::PARK_QP1_CHECKSUM);
    Mesh qp2;
    QuarterPipe(
        qp2, QP2_Z.lo, QP2_Z.hi, [](double w, double d, double h) { return P{double(MIN) + d, -h, w}; }, {1, 0, 0},
        Mat(T_PAINT, red), side, deck, coping);
    b.Add(qp2, next++);
  }
  // The wallride wall (+x side) and the no-wallride wall behind the start.
  {
    Mesh w1;
    w1.Box({double(WALL_X), -double(WALL_HEIGHT), double(WALL_Z.lo)}, {double(MAX), 0, double(WALL_Z.hi)},
           Mat(T_CONCRETE, white), wall, 1 | 4 | 8 | 16);
    b.Add(w1, trgw::PARK_WALL_CHECKSUM);
    Mesh w2;
    w2.Box({double(BACKWALL_X.lo), -double(BACKWALL_HEIGHT), double(MIN)},
           {double(BACKWALL_X.hi), 0, double(BACKWALL_Z)}, Mat(T_CONCRETE, white),
           Mat(T_BRICK, {210, 220, 255}, SURF_WALL | SURF_NO_WALLRIDE), 1 | 8 | 16 | 32);
    b.Add(w2, next++);
  }
  // The ledge.
  {
    Mesh l;
    l.Box({double(LEDGE_X.lo), -double(LEDGE_HEIGHT), double(LEDGE_Z.lo)},
          {double(LEDGE_X.hi), 0, double(LEDGE_Z.hi)}, Mat(T_METAL, white), Mat(T_CONCRETE, yellow, SURF_WALL),
          1 | 4 | 8 | 16 | 32);
    b.Add(l, trgw::PARK_LEDGE_CHECKSUM);
  }
  // Two decks with a gap between them: a bank up to deck A from -z, deck B
  // with a bank down towards +x.
  {
    const double x0 = DECK_X.lo, x1 = DECK_X.hi, h = -DECK_HEIGHT;
    const Material top = Mat(T_CONCRETE, {235, 240, 255}), side = Mat(T_BRICK, white, SURF_WALL),
                   bank = Mat(T_WOOD, warm);
    Mesh a;
    a.Box({x0, h, double(DECK_A_Z.lo)}, {x1, 0, double(DECK_A_Z.hi)}, top, side, 1 | 8 | 16 | 32);
    const double bz0 = DECK_A_Z.lo - DECK_BANK, bz1 = DECK_A_Z.lo;
    a.Grid({x0, 0, bz0}, {x1, 0, bz0}, {x0, h, bz1}, {x1, h, bz1}, {0, -1, -0.4}, bank, 2, 1);
    a.Tri({x0, 0, bz0}, {x0, h, bz1}, {x0, 0, bz1}, {-1, 0, 0}, side);
    a.Tri({x1, 0, bz0}, {x1, h, bz1}, {x1, 0, bz1}, {1, 0, 0}, side);
    b.Add(a, next++);
    Mesh d;
    d.Box({x0, h, double(DECK_B_Z.lo)}, {x1, 0, double(DECK_B_Z.hi)}, top, side, 1 | 4 | 8 | 16);
    const double z0 = DECK_B_Z.lo, z1 = DECK_B_Z.hi, bx = x1 + DECK_BANK;
    d.Grid({x1, h, z0}, {x1, h, z1}, {bx, 0, z0}, {bx, 0, z1}, {0.4, -1, 0}, bank, 1, 1);
    d.Tri({x1, h, z0}, {bx, 0, z0}, {x1, 0, z0}, {0, 0, -1}, side);
    d.Tri({x1, h, z1}, {bx, 0, z1}, {x1, 0, z1}, {0, 0, 1}, side);
    b.Add(d, next++);
    // Gap triggers: standing on deck A's far edge and just inside deck B,
    // both facing a skater coming from deck A.
    const Material trig = Mat(-1, white, SURF_TRIGGER);
    const double r = h - TRIGGER_REACH, za = DECK_A_Z.hi, zb = DECK_B_Z.lo + 50;
    Mesh ga, gb;
    ga.Quad({x0, r, za}, {x1, r, za}, {x0, h, za}, {x1, h, za}, {0, 0, -1}, trig);
    gb.Quad({x0, r, zb}, {x1, r, zb}, {x0, h, zb}, {x1, h, zb}, {0, 0, -1}, trig);
    b.Add(ga, trgw::PARK_GAP_START_CHECKSUM);
    b.Add(gb, trgw::PARK_GAP_END_CHECKSUM);
  }
  // The tower: its top 1300 above the floor.
  {
    Mesh t;
    t.Box({double(TOWER_X.lo), -double(TOWER_HEIGHT), double(TOWER_Z.lo)},
          {double(TOWER_X.hi), 0, double(TOWER_Z.hi)}, Mat(T_METAL, white), Mat(T_BRICK, {255, 220, 200}, SURF_WALL),
          1 | 4 | 8 | 16 | 32);
    b.Add(t, next++);
  }

  AddDemoPool(b, next, next + 1);
  next += 2;
  AddDemoWindow(b);
  // The scripted corner's trigger planes.
  scripted_demo::AddTriggerPlanes(b.f);
  AddCareerTriggers(b);
  AddBoundaryWalls(b);
  AddDemoRailModels(b);

  // The zone grid: each item in every cell its box reaches.
  File& f = b.f;
  const int32_t n = ZONE_CELLS, cell = (MAX - MIN) / n;
  std::vector<std::vector<uint32_t>> cells(size_t(n * n));
  for (uint32_t i = 0; i < f.items.size(); i++) {
    const Model& m = f.models[f.items[i].model];
    const int32_t px = f.items[i].pos[0] >> 12, pz = f.items[i].pos[2] >> 12;
    const int32_t ax = px + int16_t(m.box[0] >> 16), bx = px + int16_t(m.box[0] & 0xFFFF);
    const int32_t az = pz + int16_t(m.box[2] >> 16), bz = pz + int16_t(m.box[2] & 0xFFFF);
    for (int32_t z = 0; z < n; z++)
      for (int32_t x = 0; x < n; x++) {
        const int32_t cx0 = MIN + x * cell, cz0 = MIN + z * cell;
        if (bx >= cx0 && ax <= cx0 + cell && bz >= cz0 && az <= cz0 + cell) cells[size_t(z * n + x)].push_back(i);
      }
  }
  f.chunks.push_back(ZoneChunk(MIN << 12, MIN << 12, MAX << 12, MAX << 12, n, n, cells));
  f.chunks.push_back(ColourChunk({0x808080, 0x404040, 0xC0C0C0}));
  f.models.push_back(Wrench(trgw::PARK_WRENCH_CHECKSUM));
  return f;
}

}  // namespace psxw

namespace trgw {

// The park's rails, 40 units over the floor unless on the ledge. Each chain
// links forward; the flags word carries the terrain (0 concrete, 1 metal).
static void AddDemoRails(File& f) {
  using namespace park;
  constexpr uint16_t CONCRETE = 0, METAL = 1, DISABLED = 0x40;
  auto chain = [&f](const std::vector<Vec>& points, uint16_t flags, bool closed) {
    const uint16_t first = f.Count();
    for (size_t i = 0; i < points.size(); i++) {
      std::vector<uint16_t> links;
      if (i + 1 < points.size()) links.push_back(uint16_t(first + i + 1));
      else if (closed) links.push_back(first);
      f.Add(RailNode(links, points[i], {i == 0 ? flags : uint16_t(flags & 15)}));
    }
  };
  // The ledge's top edge facing the start.
  chain({{LEDGE_X.lo, -LEDGE_HEIGHT, LEDGE_Z.lo}, {LEDGE_X.hi, -LEDGE_HEIGHT, LEDGE_Z.lo}}, CONCRETE, false);
  const auto& rails = DemoRails();
  auto points = [&rails](int index) {
    std::vector<Vec> out;
    for (const auto& p : rails[size_t(index)].points) out.push_back({p[0], p[1], p[2]});
    return out;
  };
  chain(points(RAIL_HANDRAIL), METAL, false);
  chain(points(RAIL_BENT), METAL, false);
  chain(points(RAIL_SQUARE), METAL, true);
  // A branch: the last of the two forward links is followed.
  const std::vector<Vec> stem = points(RAIL_STEM), arm1 = points(RAIL_ARM1), arm2 = points(RAIL_ARM2);
  const uint16_t branch = f.Count();
  f.Add(RailNode({uint16_t(branch + 1)}, stem[0], {METAL}));
  f.Add(RailNode({uint16_t(branch + 2), uint16_t(branch + 3)}, stem[1], {METAL}));
  f.Add(RailNode({}, arm1[1], {METAL}));
  f.Add(RailNode({}, arm2[1], {METAL}));
  // One that a pulse has to switch on.
  chain(points(RAIL_SWITCHED), METAL | DISABLED, false);
}

// The career's pickups, 80 units over the floor, bobbing and never running
// out; outside the career they vanish at once.
static void AddDemoPickups(File& f) {
  constexpr uint16_t FOREVER = 65535, BOB = 1;
  auto add = [&f](int16_t type, const Vec& p) { f.Add(PickupNode(type, {}, p, 1, BOB, FOREVER)); };
  // S-K-A-T-E along the start's left.
  const int16_t letters[] = {5, 4, 6, 15, 10};
  for (int i = 0; i < 5; i++) add(letters[i], {-800, -80, -2000 + 250 * i});
  // Cash icons of 50, 100 and 250.
  add(25, {1200, -80, -1500});
  add(26, {1500, -80, -1500});
  add(24, {1200, -80, 2300});
  // Five goal items and the secret tape on the tower.
  for (int i = 0; i < 5; i++) add(33, {-2600 + 250 * i, -80, -2000});
  add(16, {-2000, -1300 - 80, 1800});
}

// Replay camera points: follow points with each framing and fixed points
// that zoom, so a replay cuts round the park (every place within 9000 units
// of one).
static void AddDemoCameraPoints(File& f) {
  constexpr int16_t FOLLOW = 0, FIXED = 1;
  f.Add(CameraPointNode({}, {0, -300, -2400}, FOLLOW, 2));
  f.Add(CameraPointNode({}, {-1500, -500, -1200}, FIXED, 0));
  f.Add(CameraPointNode({}, {1500, -200, 0}, FOLLOW, 0));
  f.Add(CameraPointNode({}, {0, -600, 1200}, FIXED, 0));
  f.Add(CameraPointNode({}, {-2400, -400, 2400}, FOLLOW, 1));
  f.Add(CameraPointNode({}, {2400, -900, 2600}, FIXED, 0));
  f.Add(CameraPointNode({}, {-2600, -300, -2600}, FOLLOW, 3));
  f.Add(CameraPointNode({}, {2600, -300, -2600}, FOLLOW, 4));
  f.Add(CameraPointNode({}, {-2600, -300, 0}, FOLLOW, 5));
  f.Add(CameraPointNode({}, {2600, -300, 1200}, FOLLOW, 6));
}

// The pool's water line, set by a script object at its surface for the
// whole level; riding through the window's trigger breaks the window.
static void AddDemoEffects(File& f) {
  using namespace park;
  constexpr uint16_t SET_WATER_HEIGHT = 0x429E;
  f.Add(ObjectNode(203, {}, {FLAG_CREATE_AT_START, FLAG_ACTIVE},
                   {(POOL_X.lo + POOL_X.hi) / 2, POOL_WATER_Y, (POOL_Z.lo + POOL_Z.hi) / 2},
                   ScriptRecord({}, {SET_WATER_HEIGHT})));
  const uint16_t window = f.Add(PulseTriggerNode({}, WINDOW_CHECKSUM));
  f.Add(CommandPointNode({window}, WINDOW_TRIGGER_CHECKSUM, CommandList().SendShatter()));
}

// A restart on quarter pipe 1's coping, facing over the edge: the way onto
// the lip for a drop-in or an ollie off it.
static void AddDemoDeckRestart(File& f, const CommandList& list) {
  using namespace park;
  f.Add(RestartNode({}, {0, -QP_RADIUS, MAX - QP_DECK + QP_LIP / 2}, {0, 0, 0}, "qp_lip", list));
}

// The career's scenery and gaps: trick objects on the kicker, the first
// quarter pipe and the ledge, a goal object on the wallride wall; a coping
// rail along the quarter pipe whose first node names its trick object, and
// that object's gap, which lip tricks on the coping credit; gaps over the pit
// (a goal gap), along the handrail (the level's trick gap) and along the bent
// rail's straight (a grind gap).
static void AddDemoCareerNodes(File& f) {
  using namespace park;
  f.Add(TrickObNode({}, PARK_KICKER_CHECKSUM, CommandList()));
  const uint16_t qp1 = f.Add(TrickObNode({}, PARK_QP1_CHECKSUM, CommandList()));
  f.Add(TrickObNode({}, PARK_LEDGE_CHECKSUM, CommandList()));
  f.Add(TrickObNode({}, PARK_WALL_CHECKSUM, CommandList(), NODE_GOALOB));
  constexpr uint16_t METAL = 1;
  const uint16_t coping = f.Count();
  const int32_t lipZ = MAX - QP_DECK, lipY = -QP_RADIUS;
  f.Add(RailNode({uint16_t(coping + 1), qp1}, {QP1_X.lo + 100, lipY, lipZ}, {METAL}));
  f.Add(RailNode({}, {QP1_X.hi - 100, lipY, lipZ}, {METAL}));
  f.Add(CommandPointNode({}, PARK_QP1_CHECKSUM, CommandList().Gap(0, PARK_LIP_GAP_ID)));
  auto gap = [&f](uint32_t start, uint32_t end, uint16_t id) {
    f.Add(CommandPointNode({}, start, CommandList().Gap(end, id)));
    f.Add(CommandPointNode({}, end, CommandList().Gap(0, id)));
  };
  gap(PARK_PIT_GAP_START_CHECKSUM, PARK_PIT_GAP_END_CHECKSUM, PARK_PIT_GAP_ID);
  gap(PARK_HANDRAIL_START_CHECKSUM, PARK_HANDRAIL_END_CHECKSUM, PARK_HANDRAIL_GAP_ID);
  gap(PARK_BENT_START_CHECKSUM, PARK_BENT_END_CHECKSUM, PARK_BENT_GAP_ID);
}

std::vector<uint8_t> DemoParkTrg() {
  using namespace park;
  File f;
  // The sky as 0x00RRGGBB; the draw-distance word holds the colour the far
  // park fades to, the same sky in the fog colour's byte order (0x00BBGGRR).
  const uint32_t sky = 0x6A9AD2, skyFog = 0xD29A6A, sky2 = 0x8AA6C8, sky2Fog = 0xC8A68A;
  // Fog from 5000 units over 4096 more: stored as (a, start * 3 / 2, range * 2).
  const uint16_t fogA = 0, fogStart = 7500, fogRange = 8192;
  f.Add(AutoexecNode(CommandList()
                         .SpoolEnvironment("park")
                         .SetRestart("start")
                         .SetSkyColour(sky)
                         .SetDrawDistance(skyFog)
                         .SetFog(fogA, fogStart, fogRange)));
  f.Add(AutoexecNode(CommandList()
                         .SpoolEnvironment("park")
                         .SetRestart("start")
                         .SetSkyColour(sky2)
                         .SetDrawDistance(sky2Fog)
                         .SetFog(fogA, fogStart, fogRange),
                     NODE_AUTOEXEC_2P));
  // Restarts. A node's Y angle is half a turn from the placed heading:
  // 2048 starts a skater rolling along +z, 3072 along +x. A retry clears the
  // environment regions and the level's end clears the sky to black, so
  // every restart spools the park again (a no-op while it is loaded) and
  // sets the sky again.
  auto respool = [&] {
    return CommandList().SpoolEnvironment("park").SetSkyColour(sky).SetDrawDistance(skyFog).SetFog(fogA, fogStart,
                                                                                                 fogRange);
  };
  const uint16_t start = f.Add(RestartNode({}, {START_X, 0, START_Z}, {0, 2048, 0}, "start", respool()));
  f.Add(RestartNode({}, {START_X + 400, 0, START_Z}, {0, 2048, 0}, "RE_2P", respool()));
  f.Add(RestartNode({}, {START_X - 600, 0, START_Z + 300}, {0, 2048, 0}, "HO_1P", respool()));
  f.Add(RestartNode({}, {START_X + 600, 0, START_Z + 300}, {0, 2048, 0}, "Ho_A", respool()));
  f.Add(RestartNode({}, {(TOWER_X.lo + TOWER_X.hi) / 2, -TOWER_HEIGHT, (TOWER_Z.lo + TOWER_Z.hi) / 2}, {0, 3072, 0},
                    "de_hidden", respool()));
  // The pit sends a skater back to the start.
  f.Add(CommandPointNode({start}, PARK_PIT_CHECKSUM, CommandList().KILLVESK()));
  // The gap from deck A to deck B.
  f.Add(CommandPointNode({}, PARK_GAP_START_CHECKSUM, CommandList().Gap(PARK_GAP_END_CHECKSUM, PARK_GAP_ID)));
  f.Add(CommandPointNode({}, PARK_GAP_END_CHECKSUM, CommandList().Gap(0, PARK_GAP_ID)));
  // Going over the kicker pulses a relay point (twice at most); the relay
  // creates the scripted object on the first pulse it gets.
  const uint16_t relay = uint16_t(f.Count() + 1);
  const uint16_t object = uint16_t(f.Count() + 2);
  f.Add(CommandPointNode({relay}, PARK_PULSE_CHECKSUM, CommandList().SetInitialPulses(2).SendPulse()));
  f.Add(CommandPointNode({object}, PARK_RELAY_CHECKSUM,
                         CommandList().SetInitialPulses(65535).IfPulseCount(1).SendPulse().Endif()));
  // The relay's object idles for the rest of the level, so each pulse leaves one more.
  f.Add(ObjectNode(203, {}, {FLAG_ACTIVE}, {0, -200, (KICKER_Z.lo + KICKER_Z.hi) / 2},
                   sasm::ObjectRecord(0, 0, 0, sasm::Script().Label(0).Wait(600).Goto(0))));
  AddDemoRails(f);
  AddDemoPickups(f);
  AddDemoEffects(f);
  scripted_demo::AddNodes(f);
  AddDemoCameraPoints(f);
  AddDemoDeckRestart(f, respool());
  AddDemoCareerNodes(f);
  return f.Write();
}

std::vector<uint8_t> ScriptRecord(const Angles& angles, const std::vector<uint16_t>& script) {
  Blob b;
  b.S16(angles.x).S16(angles.y).S16(angles.z);
  for (uint16_t w : script) b.U16(w);
  b.U16(0x4100);
  return b.Bytes(0);
}

}  // namespace trgw

bool TrgWriter_WriteDemo(const DemoContext& ctx) {
  const std::vector<uint8_t> b = trgw::DemoParkTrg();
  return Content_WriteFile(ctx.stageDir + "/data/park.trg", b.data(), b.size());
}
