// Building pieces for the career's parks.
#include "tools/content/park_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tools/content/script_asm.h"

namespace pkit {
namespace {

P operator-(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P operator*(P a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// With y growing downward, the side of a face this product points to is easy to misjudge, so Face4
// flips its sign and then checks the result against a known outward direction.
P Cross(P a, P b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero-length input comes back as zero instead of dividing by zero. Rail relies on this to
// detect a vertical segment, and a degenerate face ends up with a zero normal.
P Unit(P a) {
  const double l = std::sqrt(Dot(a, a));
  return l > 0 ? a * (1.0 / l) : P{0, 0, 0};
}

// Texture side in texels. Noise wraps its lattice at this size, and Face4 stretches one whole
// texture over each face, so the number of faces in a Grid sets the texture scale.
constexpr int TEX = 64;
constexpr double TILE = 500;
// Points from a surface towards the light, since Face4 brightens faces whose normal agrees with
// it. Its negative y means the light comes from above.
const P kSun = Unit({-0.35, -0.85, -0.4});

P DirVec(Dir d) {
  switch (d) {
    case PLUS_Z: return {0, 0, 1};
    case MINUS_Z: return {0, 0, -1};
    case PLUS_X: return {1, 0, 0};
    default: return {-1, 0, 0};
  }
}

// ---- textures ----

uint16_t Console(Rgb c) {
  // Each channel keeps its top five bits. The lower clamp of 8 leaves at least 1 in every channel,
  // so black becomes 0x0421 and not 0, which the PlayStation treats as a transparent texel.
  auto q = [](int v) { return uint16_t(std::clamp(v, 8, 255) >> 3); };
  return uint16_t(q(c.r) | q(c.g) << 5 | q(c.b) << 10);
}

// Unsigned arithmetic wraps by definition, so the same coordinates and seed give the same value on
// every run and the built textures are repeatable.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Smooth noise from 0 to 1: random values at lattice points one cell apart, blended between the
// four around the texel. The cell size must divide TEX, or the lattice would not meet itself at
// the texture's edge.
double Noise(int x, int y, int cell, uint32_t seed) {
  const int n = TEX / cell;
  const int cx = x / cell, cy = y / cell;
  const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
  // Lattice coordinates wrap so that opposite edges match when the texture repeats. With a cell of
  // 16 there are 4 points per side; texel x = 60 lies in cell 3 and blends towards point 4, which
  // wraps to point 0.
  auto v = [&](int i, int j) {
    return double(Hash(uint32_t((i % n + n) % n), uint32_t((j % n + n) % n), seed) & 1023) / 1023.0;
  };
  // The blend weight is eased so its slope is zero at lattice points, which hides the grid. For x
  // = 60 and a cell of 16, fx = 0.75 becomes about 0.84.
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = v(cx, cy) + (v(cx + 1, cy) - v(cx, cy)) * sx;
  const double b = v(cx, cy + 1) + (v(cx + 1, cy + 1) - v(cx, cy + 1)) * sx;
  return a + (b - a) * sy;
}

// Unlike Noise, neighbouring texels are unrelated here, which gives fine speckle.
double Grain(int x, int y, uint32_t s) { return double(Hash(uint32_t(x), uint32_t(y), s) & 255) / 255.0; }

// Brightness 0..1 of a texel of the pattern.
double Shade(Pattern p, int x, int y, uint32_t seed) {
  switch (p) {
    case PAT_CONCRETE:
      // The dark first row and column become joint lines between repeats, because each face shows
      // the texture once.
      return (x == 0 || y == 0) ? 0.1 : 0.45 + 0.35 * Noise(x, y, 8, seed) + 0.2 * Noise(x, y, 2, seed + 1);
    case PAT_WOOD: {
      const int plank = y / 16;
      // Each plank is 16 rows high and its end joint moves by 23 texels from the one before, so
      // joints do not line up: plank 0 has it at x = 0, plank 1 at 41, plank 2 at 18 and plank 3
      // at 59.
      const bool seam = y % 16 == 0 || ((x + plank * 23) % 64) == 0;
      const double g = 0.5 + 0.5 * std::sin((x + 7 * Noise(x, y, 16, seed + uint32_t(plank))) * 0.6);
      return seam ? 0.05 : 0.35 + 0.35 * g + 0.2 * Noise(x, y, 4, seed + 9);
    }
    case PAT_GRASS: return 0.25 * Noise(x, y, 16, seed) + 0.75 * Grain(x, y, seed + 1);
    case PAT_GRAVEL: {
      const double s = Noise(x, y, 4, seed);
      // The jump at 0.6 separates stones from the ground between them: values up to 0.6 give at
      // most 0.44, values above it start at 0.8.
      return s > 0.6 ? 0.8 + 0.2 * Noise(x, y, 2, seed + 1) : 0.2 + 0.4 * s;
    }
    case PAT_DIRT: return 0.5 * Noise(x, y, 16, seed) + 0.3 * Noise(x, y, 4, seed + 1) + 0.2 * Grain(x, y, seed + 2);
    case PAT_BRICK: {
      const int row = y / 8;
      // Bricks are 16 texels wide, and odd rows shift by half a brick for a running bond. Mortar
      // is the light end of the palette, bricks the dark end.
      const bool mortar = y % 8 == 0 || (x + (row & 1) * 8) % 16 == 0;
      return mortar ? 0.95 : 0.15 + 0.5 * Noise(x, y, 4, seed + uint32_t(row));
    }
    case PAT_METAL: {
      // Two crossing sets of diagonal ridges. The 64 keeps x - y positive; without it the
      // remainder would be zero or negative wherever y exceeds x, and all those texels would pass
      // the test for a ridge.
      const bool tread = ((x + y) % 16 < 3) || ((x - y + 64) % 16 < 3);
      return (tread ? 0.85 : 0.4) + 0.15 * Noise(x, y, 8, seed);
    }
    case PAT_HAZARD: return ((x + y) / 16) % 2 ? 0.95 : 0.05;
    case PAT_PAINT: return y % 32 == 0 ? 0.3 : 0.6 + 0.4 * Noise(x, y, 16, seed);
    case PAT_TILES: {
      const bool grout = x % 16 == 0 || y % 16 == 0;
      // Every other tile takes only 0.6 of the noise, which makes a faint checkerboard.
      return grout ? 0.1 : 0.65 + 0.3 * Noise(x, y, 16, seed) * ((x / 16 + y / 16) % 2 ? 1.0 : 0.6);
    }
    case PAT_ASPHALT: {
      const bool line = x >= 30 && x < 34 && (y / 16) % 2 == 0;  // a dashed centre line
      return line ? 1.0 : 0.15 + 0.35 * Grain(x, y, seed) + 0.1 * Noise(x, y, 8, seed + 1);
    }
    case PAT_SAND: return 0.55 + 0.25 * Noise(x, y, 16, seed) + 0.2 * Grain(x, y, seed + 1);
    case PAT_COBBLE: {
      const int cx = (x + ((y / 12) & 1) * 6) % 12, cy = y % 12;
      // Distance from the middle of a 12-texel cell. Beyond 5.5 lies the gap between stones, and
      // the brightness falls off towards a stone's rim so that it looks rounded.
      const double d = std::hypot(cx - 5.5, cy - 5.5);
      return d > 5.5 ? 0.1 : 0.4 + 0.5 * (1 - d / 6) * Noise(x, y, 4, seed);
    }
    case PAT_PLANKS: {
      const bool seam = x % 8 == 0 || ((y + (x / 8) * 19) % 64) == 0;
      return seam ? 0.05 : 0.4 + 0.4 * Noise(x, y, 8, seed) + 0.2 * Grain(x, y, seed + 1);
    }
    case PAT_STRIPES: return (x / 8) % 2 ? 0.9 : 0.2 + 0.1 * Noise(x, y, 8, seed);
    case PAT_CLOUD: return 0.55 + 0.45 * Noise(x, y, 32, seed) * Noise(x, y, 8, seed + 1);
  }
  // Reached by a pattern value without a case above; it gives a flat mid tone.
  return 0.5;
}

}  // namespace

// ---- Mesh ----

void Mesh::Clear(P a, P b, P c, P d, P out, Rgb tint, uint16_t surface) {
  // A texture of -1 lets Face4 do the winding, vertices, normal and surface bits while skipping
  // texture coordinates and lighting. The tint is then written as given, without the baked
  // sunlight.
  Face4(a, b, c, d, out, Material{-1, tint, surface}, false);
  psxw::Face& f = faces_.back();
  // Assigned, not or-ed, because Face4 has just set the bit that keeps a face from being drawn.
  f.flags = 0x0040;
  f.colour = uint32_t(tint.r) | uint32_t(tint.g) << 8 | uint32_t(tint.b) << 16;
}

// Splits a four-cornered patch into nu by nv quads. Corners come in rows, a and b then c and d, so
// d is opposite a. Cells share their corner vertices because V merges equal rounded positions.
void Mesh::Grid(P a, P b, P c, P d, P out, const Material& m, int nu, int nv) {
  auto at = [&](double u, double v) { return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v; };
  for (int j = 0; j < nv; j++)
    for (int i = 0; i < nu; i++) {
      const double u0 = double(i) / nu, u1 = double(i + 1) / nu, v0 = double(j) / nv, v1 = double(j + 1) / nv;
      Quad(at(u0, v0), at(u1, v0), at(u0, v1), at(u1, v1), out, m);
    }
}

// lo.y is the upper face, since y grows downward. The bits of sides pick the faces: 1 top, 2
// bottom, 4 towards -z, 8 towards +z, 16 towards -x, 32 towards +x. Leaving out hidden faces saves
// vertices, and Block's grindEdges uses the same numbering.
void Mesh::Box(P lo, P hi, const Material& top, const Material& side, int sides) {
  const double x0 = lo.x, x1 = hi.x, y0 = lo.y, y1 = hi.y, z0 = lo.z, z1 = hi.z;
  // Rounds to the nearest whole number of tiles but gives at least one: a length of 740 makes one
  // face, 750 makes two, and 60 still makes one.
  auto n = [](double len) { return std::max(1, int(std::lround(len / TILE))); };
  if (sides & 1) Grid({x0, y0, z0}, {x1, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {0, -1, 0}, top, n(x1 - x0), n(z1 - z0));
  if (sides & 2) Grid({x0, y1, z0}, {x1, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {0, 1, 0}, side, n(x1 - x0), n(z1 - z0));
  if (sides & 4) Grid({x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {0, 0, -1}, side, n(x1 - x0), n(y1 - y0));
  if (sides & 8) Grid({x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {0, 0, 1}, side, n(x1 - x0), n(y1 - y0));
  if (sides & 16) Grid({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z0}, {x0, y1, z1}, {-1, 0, 0}, side, n(z1 - z0), n(y1 - y0));
  if (sides & 32) Grid({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z0}, {x1, y1, z1}, {1, 0, 0}, side, n(z1 - z0), n(y1 - y0));
}

// Moves the vertices to be relative to the middle of their bounding box and returns that middle,
// which Add turns into the item's position. The mesh must hold at least one vertex, since the box
// starts inside out; Add drops empty meshes beforehand.
psxw::Model Mesh::Finish(uint32_t checksum, int32_t centre[3]) const {
  psxw::Model m;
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
    psxw::Vertex out;
    // Offsets are taken from the rounded centre, so centre plus offset gives back the exact
    // vertex. A box from 0 to 25 has its centre at 13 and offsets -13 and 12.
    const long d[3] = {std::lround(v.x) - centre[0], std::lround(v.y) - centre[1], std::lround(v.z) - centre[2]};
    for (long c : d)
      if (c < -32768 || c > 32767) throw std::length_error("a park model spans more than 16-bit vertices reach");
    out.x = int16_t(d[0]);
    out.y = int16_t(d[1]);
    out.z = int16_t(d[2]);
    m.vertices.push_back(out);
    r = std::max(r, std::sqrt(double(out.x) * out.x + double(out.y) * out.y + double(out.z) * out.z));
  }
  // Each axis packs its minimum in the upper half-word and its maximum in the lower; PsxBytes
  // unpacks them in that order. For -13 and 12 the word is 0xFFF3000C. The unsigned casts stop a
  // negative maximum from spreading its sign into the minimum.
  for (int i = 0; i < 3; i++) {
    const int16_t a = int16_t(std::lround(lo[i]) - centre[i]), b = int16_t(std::lround(hi[i]) - centre[i]);
    m.box[i] = uint32_t(uint16_t(a)) << 16 | uint16_t(b);
  }
  // Rounded up with one unit to spare, so that the sphere holds every vertex, then stored with 12
  // fraction bits.
  m.radius = int32_t(std::ceil(r) + 1) << 12;
  m.normals = normals_;
  m.faces = faces_;
  return m;
}

// Returns the index of a vertex, adding it if its rounded position is new. Faces store indices in
// one byte, hence the limit of 256. The lookup comes before the limit check, so a full mesh can
// still take faces on existing vertices.
uint8_t Mesh::V(P p) {
  const auto key = std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
  auto it = index_.find(key);
  if (it != index_.end()) return it->second;
  if (verts_.size() >= 256) throw std::length_error("a park model needs more than 256 vertices");
  // The rounded position is stored, not p itself, so Finish measures the same points that the key
  // compares.
  verts_.push_back({double(std::get<0>(key)), double(std::get<1>(key)), double(std::get<2>(key))});
  index_[key] = uint8_t(verts_.size() - 1);
  return uint8_t(verts_.size() - 1);
}

// Normals are fixed point with 4096 as 1.0. Equal ones are shared, so a flat grid of many faces
// adds a single entry.
uint16_t Mesh::N(P n) {
  psxw::Vertex v;
  v.x = int16_t(std::lround(n.x * 4096));
  v.y = int16_t(std::lround(n.y * 4096));
  v.z = int16_t(std::lround(n.z * 4096));
  for (size_t i = 0; i < normals_.size(); i++)
    if (normals_[i].x == v.x && normals_[i].y == v.y && normals_[i].z == v.z) return uint16_t(i);
  normals_.push_back(v);
  return uint16_t(normals_.size() - 1);
}

// The corners may come in either winding: out only has to lie roughly on the visible side, and the
// stored normal is computed from the corners themselves.
void Mesh::Face4(P a, P b, P c, P d, P out, const Material& m, bool tri) {
  // Seen from its front, (b - a) x (c - a) points away from the viewer.
  P n = Unit(Cross(b - a, c - a)) * -1.0;
  // Swapping b and c reverses the winding and keeps d opposite a. A floor tile given as origin,
  // +x, +z first gets the normal (0, 1, 0), which disagrees with an out of (0, -1, 0), so it is
  // swapped and the normal becomes (0, -1, 0).
  if (Dot(n, out) < 0) {
    std::swap(b, c);
    n = n * -1.0;
  }
  psxw::Face f;
  f.v[0] = V(a);
  f.v[1] = V(b);
  f.v[2] = V(c);
  // A triangle repeats its third index in the fourth slot; its texture coordinates and a flag bit
  // below follow suit.
  f.v[3] = tri ? f.v[2] : V(d);
  f.normal = N(n);
  f.word14 = m.surface;
  if (m.tex < 0) {
    f.flags = 0x0080;  // not drawn
  } else {
    f.flags = 0x0001;
    f.texture = uint32_t(m.tex);
    const uint8_t uv[8] = {0, 0, TEX - 1, 0, 0, TEX - 1, TEX - 1, TEX - 1};
    std::copy(uv, uv + 8, f.uv);
    if (tri) f.uv[6] = f.uv[4], f.uv[7] = f.uv[5];
    // Sunlight is baked into the face colour. Faces turned away keep 0.62, and a level floor gets
    // 0.62 + 0.38 * 0.848, about 0.94, so a tint of 128 becomes 121.
    const double shade = 0.62 + 0.38 * std::max(0.0, Dot(n, kSun));
    auto ch = [shade](int v) { return uint32_t(std::clamp(int(v * shade + 0.5), 0, 255)); };
    f.colour = ch(m.tint.r) | ch(m.tint.g) << 8 | ch(m.tint.b) << 16;
  }
  if (tri) f.flags |= 0x0010;
  faces_.push_back(f);
}

// ---- Park ----

Park::Park(std::string name, const Look& look, int32_t minX, int32_t minZ, int32_t maxX, int32_t maxZ, int32_t offsetX,
           int32_t offsetZ)
    : name_(std::move(name)), look_(look), minX_(minX), minZ_(minZ), maxX_(maxX), maxZ_(maxZ), ox_(offsetX),
      oz_(offsetZ) {
  // Checksums of a park's own models, apart from every other park's.
  uint32_t h = 2166136261u;
  // FNV-1a hash of the name, which keeps a park's checksums the same from one build to the next.
  // Renaming a park changes all of them, and its texture noise too.
  for (unsigned char c : name_) h = (h ^ c) * 16777619u;
  // The top two bits are fixed, 14 bits come from the name and the low 16 count upward. A park can
  // therefore draw 65536 checksums before the count runs into the name bits.
  next_ = 0xC0000000u | ((h & 0x3FFFu) << 16);
  for (size_t i = 0; i < look_.textures.size(); i++) {
    const TextureDef& d = look_.textures[i];
    // The texture number fills the low byte, so a look must stay within 256 textures to keep clear
    // of the hash bits above it.
    const uint32_t texSum = 0x7A000000u | ((h & 0xFFFFu) << 8) | uint32_t(i);
    const uint32_t palSum = 0x7B000000u | ((h & 0xFFFFu) << 8) | uint32_t(i);
    f_.textureChecksums.push_back(texSum);
    psxw::Palette p;
    p.checksum = palSum;
    // Fifteen even steps from dark to light with both ends exact: a channel going from 40 to 180
    // is 110 at step 7.
    for (int c = 0; c < 15; c++)
      p.colours.push_back(Console({d.dark.r + (d.light.r - d.dark.r) * c / 14, d.dark.g + (d.light.g - d.dark.g) * c / 14,
                                   d.dark.b + (d.light.b - d.dark.b) * c / 14}));
    // Entry 15 is a colour Console cannot produce, as its green is zero. Texels are clamped to 14,
    // so none of them uses it.
    p.colours.push_back(0x7C1F);
    f_.palettes16.push_back(p);
    psxw::Texture t;
    t.colours = 16;
    t.palette = palSum;
    t.index = uint32_t(i);
    t.width = t.height = TEX;
    // Brightness is rounded to a palette entry: 0.5 gives 7 and 1.0 gives 14. The seed includes
    // the texture number, so two textures with the same pattern get different noise.
    for (int y = 0; y < TEX; y++)
      for (int x = 0; x < TEX; x++)
        t.texels.push_back(uint8_t(std::clamp(int(Shade(d.pattern, x, y, h + uint32_t(i) * 31) * 14.0 + 0.5), 0, 14)));
    f_.textures.push_back(t);
  }
}

// Turns a mesh into one model and one item that places it. An empty mesh is dropped, though the
// checksum passed for it stays spent.
void Park::Add(const Mesh& mesh, uint32_t checksum) {
  if (mesh.Empty()) return;
  int32_t c[3];
  psxw::Model m = mesh.Finish(checksum, c);
  f_.models.push_back(m);
  psxw::Item it;
  it.model = uint16_t(f_.models.size() - 1);
  // The park's offset enters here for the model file and in V for the trigger file, so building
  // code works without it. Positions carry 12 fraction bits, which limits coordinates to about
  // 524000 units either way.
  it.pos[0] = (c[0] + ox_) << 12;
  it.pos[1] = c[1] << 12;
  it.pos[2] = (c[2] + oz_) << 12;
  f_.items.push_back(it);
}

// Trigger file positions are whole units, unlike the item positions in Add, but get the same x and
// z offset so that both files line up.
trgw::Vec Park::V(P p) const {
  return {int32_t(std::lround(p.x)) + ox_, int32_t(std::lround(p.y)), int32_t(std::lround(p.z)) + oz_};
}

// Counts the placed models; goal item models are kept apart in extraModels_ and are not included.
int32_t Park::FaceCount() const {
  int32_t n = 0;
  for (const psxw::Model& m : f_.models) n += int32_t(m.faces.size());
  return n;
}

// One id per gap, in the order the gaps were added, with repeats kept.
std::vector<uint16_t> Park::GapIds() const {
  std::vector<uint16_t> ids;
  for (const auto& g : gaps_) ids.push_back(std::get<2>(g));
  return ids;
}

// Pool and Pit do not cut the floor, so their rectangles must be passed here as holes. A tile is
// judged by its low corner alone: with tiles starting at 0, a hole from 250 to 750 removes just
// the tile at 500. Keep rectangles on the tile grid counted from the park's low corner.
void Park::Floor(const Material& m, const std::vector<Rect>& holes,
                 const std::vector<std::pair<Rect, Material>>& patches) {
  // Blocks of 6 x 6 tiles, one model each, so that zone cells stay local.
  constexpr int32_t kBlock = 6 * int32_t(TILE);
  auto inside = [](const Rect& r, int32_t x, int32_t z) { return x >= r.x0 && x < r.x1 && z >= r.z0 && z < r.z1; };
  for (int32_t bz = minZ_; bz < maxZ_; bz += kBlock)
    for (int32_t bx = minX_; bx < maxX_; bx += kBlock) {
      // One mesh for the base floor and one for each patch, so a block can yield several models.
      // Those left empty are dropped by Add.
      std::vector<Mesh> meshes(1 + patches.size());
      for (int32_t z = bz; z < std::min(bz + kBlock, maxZ_); z += int32_t(TILE))
        for (int32_t x = bx; x < std::min(bx + kBlock, maxX_); x += int32_t(TILE)) {
          bool hole = false;
          for (const Rect& r : holes) hole = hole || inside(r, x, z);
          if (hole) continue;
          size_t which = 0;
          // When patches overlap, the last one listed wins. Holes were tested earlier and beat any
          // patch.
          for (size_t i = 0; i < patches.size(); i++)
            if (inside(patches[i].first, x, z)) which = i + 1;
          const Material& mat = which ? patches[which - 1].second : m;
          // The last row and column are cut at the park's edge if its size is not a whole number
          // of tiles.
          const double x0 = x, z0 = z, x1 = std::min<double>(x + TILE, maxX_), z1 = std::min<double>(z + TILE, maxZ_);
          meshes[which].Quad({x0, 0, z0}, {x1, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {0, -1, 0}, mat);
        }
      for (const Mesh& mesh : meshes) Add(mesh, next_++);
    }
}

// h0 is the height at z0 and h1 the height at z1, both positive upward. z1 may lie below z0 for a
// slope that runs the other way, but x0 must be below x1.
void Park::Slope(double x0, double x1, double z0, double z1, double h0, double h1, const Material& m) {
  // Strips of at most 8 tiles along z, each its own model.
  const int nx = std::max(1, int(std::lround((x1 - x0) / TILE)));
  const int nz = std::max(1, int(std::lround(std::abs(z1 - z0) / TILE)));
  for (int s = 0; s < nz; s += 8) {
    const int e = std::min(nz, s + 8);
    // Both ends of a strip come from the same formula, so neighbours meet exactly. A slope from z
    // 0 to 5000 rising to 500 has 10 tiles: the first strip ends at z 4000 and height 400, and the
    // second covers the last two tiles.
    const double za = z0 + (z1 - z0) * s / nz, zb = z0 + (z1 - z0) * e / nz;
    const double ha = h0 + (h1 - h0) * s / nz, hb = h0 + (h1 - h0) * e / nz;
    Mesh mesh;
    mesh.Grid({x0, -ha, za}, {x1, -ha, za}, {x0, -hb, zb}, {x1, -hb, zb}, {0, -1, 0}, m, nx, e - s);
    Add(mesh, next_++);
  }
}

void Park::Boundary(double height, const Material& top, const Material& side, double t) {
  const double lo_x = minX_, hi_x = maxX_, lo_z = minZ_, hi_z = maxZ_, h = -height;
  struct S {
    double x0, z0, x1, z1;
    int sides;
  };
  // The two x walls run the full depth and the two z walls fit between them, so corners do not
  // overlap. Each wall has its top and the face that looks into the park.
  const S stretches[] = {
      {hi_x - t, lo_z, hi_x, hi_z, 1 | 16},
      {lo_x, lo_z, lo_x + t, hi_z, 1 | 32},
      {lo_x + t, lo_z, hi_x - t, lo_z + t, 1 | 8},
      {lo_x + t, hi_z - t, hi_x - t, hi_z, 1 | 4},
  };
  for (const S& s : stretches) {
    // Split long stretches so that each model stays small and local.
    const bool alongZ = (s.z1 - s.z0) > (s.x1 - s.x0);
    const double len = alongZ ? s.z1 - s.z0 : s.x1 - s.x0;
    // A stretch of 7000 becomes three pieces of about 2333.
    const int parts = std::max(1, int(std::ceil(len / 3000)));
    for (int i = 0; i < parts; i++) {
      const double a = double(i) / parts, b = double(i + 1) / parts;
      Mesh m;
      if (alongZ)
        m.Box({s.x0, h, s.z0 + (s.z1 - s.z0) * a}, {s.x1, 0, s.z0 + (s.z1 - s.z0) * b}, top, side, s.sides);
      else
        m.Box({s.x0 + (s.x1 - s.x0) * a, h, s.z0}, {s.x0 + (s.x1 - s.x0) * b, 0, s.z1}, top, side, s.sides);
      Add(m, next_++);
    }
  }
}

// wall is the coordinate of the pipe's back, and the pipe extends from there towards facing: 100
// of deck, then the curve of radius R. The result is the checksum of the first piece, so on a pipe
// wider than 2500 it names just that part.
uint32_t Park::QuarterPipe(Dir facing, double wall, double w0, double w1, double R, const Material& surface,
                           const Material& side, const Material& deckMat, const Material& coping, bool copingRail) {
  constexpr int kSegments = 8;
  constexpr double DECK = 100, LIP = 30, VERT = 2000;
  // w runs along the pipe, d is the distance out from its back and h the height above the floor.
  // The rest of the method uses these three, so it holds for all four directions.
  auto at = [facing, wall](double w, double d, double h) -> P {
    switch (facing) {
      case MINUS_Z: return {w, -h, wall - d};
      case PLUS_Z: return {w, -h, wall + d};
      case PLUS_X: return {wall + d, -h, w};
      default: return {wall - d, -h, w};
    }
  };
  const P face = DirVec(facing);
  // Reserved before the pieces are built so that the first can carry it; later pieces draw their
  // own.
  const uint32_t checksum = next_++;
  // Long pipes in pieces of at most 2500 across, each a model.
  const int pieces = std::max(1, int(std::ceil((w1 - w0) / 2500)));
  for (int p = 0; p < pieces; p++) {
    const double a0 = w0 + (w1 - w0) * p / pieces, a1 = w0 + (w1 - w0) * (p + 1) / pieces;
    const int columns = std::max(1, int(std::lround((a1 - a0) / TILE)));
    const double foot = DECK + R;
    Mesh mesh;
    P prev{};
    for (int s = 0; s <= kSegments; s++) {
      // The angle runs from 0 at the foot to a quarter turn at the coping. With R = 400 the
      // profile starts at height 0, 500 out, passes height 117, 217 out, at the middle step and
      // ends at height 400, 100 out.
      const double a = (std::numbers::pi / 2) * s / kSegments;
      const P cur{0, R - R * std::cos(a), foot - R * std::sin(a)};  // {-, height, out}
      if (s > 0) {
        const double mid = (std::numbers::pi / 2) * (s - 0.5) / kSegments;
        // At the middle of the segment the normal leans from straight up at the foot to level at
        // the top, so it picks the visible side all along the curve.
        const P normal = Unit(face * std::sin(mid) + P{0, -1, 0} * std::cos(mid));
        mesh.Grid(at(a0, prev.z, prev.y), at(a1, prev.z, prev.y), at(a0, cur.z, cur.y), at(a1, cur.z, cur.y), normal,
                  surface, columns, 1);
        // Closes the side under the curve down to the floor, one strip per segment, at the pipe's
        // two outer ends. Seams between pieces stay open because nobody can see them.
        for (int e = 0; e < 2; e++) {
          if ((e == 0 && p != 0) || (e == 1 && p != pieces - 1)) continue;
          const double w = e ? a1 : a0;
          const P endOut = Unit(at(e ? 1 : -1, 0, 0) - at(0, 0, 0));
          mesh.Quad(at(w, prev.z, prev.y), at(w, cur.z, cur.y), at(w, prev.z, 0), at(w, cur.z, 0), endOut, side);
        }
      }
      prev = cur;
    }
    const double top = R, sky = R + VERT;
    // The plane above the coping has no texture and is not drawn, but it keeps the surface bits
    // and adds the vert bit.
    const Material vert{-1, surface.tint, uint16_t(surface.surface | SURF_VERT)};
    mesh.Grid(at(a0, DECK, top), at(a1, DECK, top), at(a0, DECK, sky), at(a1, DECK, sky), face, vert, columns,
              std::max(1, int(std::lround(VERT / TILE))));
    mesh.Grid(at(a0, DECK, top), at(a1, DECK, top), at(a0, DECK - LIP, top), at(a1, DECK - LIP, top), {0, -1, 0},
              coping, columns, 1);
    mesh.Grid(at(a0, DECK - LIP, top), at(a1, DECK - LIP, top), at(a0, 0, top), at(a1, 0, top), {0, -1, 0}, deckMat,
              columns, 1);
    mesh.Grid(at(a0, 0, top), at(a1, 0, top), at(a0, 0, 0), at(a1, 0, 0), face * -1.0, side, columns, 1);
    for (int e = 0; e < 2; e++) {
      if ((e == 0 && p != 0) || (e == 1 && p != pieces - 1)) continue;
      const double w = e ? a1 : a0;
      const P endOut = Unit(at(e ? 1 : -1, 0, 0) - at(0, 0, 0));
      mesh.Quad(at(w, DECK, top), at(w, 0, top), at(w, DECK, 0), at(w, 0, 0), endOut, side);
    }
    Add(mesh, p == 0 ? checksum : next_++);
  }
  // One rail spans all pieces, 60 in from each end, so the pipe must be wider than 120.
  if (copingRail) rails_.push_back({{at(w0 + 60, DECK, R), at(w1 - 60, DECK, R)}, 1, false});
  return checksum;
}

// A wedge with a sloping top, a drop at its high end and two triangular sides; there is no bottom
// face. h is measured from base, so a kicker with h = 300 on a base of 100 peaks at 400. Block
// measures h from the floor instead.
uint32_t Park::Kicker(double x0, double z0, double x1, double z1, double h, Dir rise, const Material& topMat,
                      const Material& side, double base) {
  // pt(across 0/1, along 0/1 from the low edge, height over the base).
  auto pt = [&](int across, int along, double hy) -> P {
    const double y = hy + base;
    switch (rise) {
      case PLUS_Z: return {across ? x1 : x0, -y, along ? z1 : z0};
      case MINUS_Z: return {across ? x1 : x0, -y, along ? z0 : z1};
      case PLUS_X: return {along ? x1 : x0, -y, across ? z1 : z0};
      default: return {along ? x0 : x1, -y, across ? z1 : z0};
    }
  };
  const P up{0, -1, 0}, r = DirVec(rise);
  const P acrossDir = Unit(pt(1, 0, 0) - pt(0, 0, 0));
  Mesh k;
  k.Grid(pt(0, 0, 0), pt(1, 0, 0), pt(0, 1, h), pt(1, 1, h), Unit(up + r * -0.3), topMat, 1, 1);
  // The drop and the sides get the wall bit; the riding surface keeps its material's own bits.
  const Material wall{side.tex, side.tint, uint16_t(side.surface | SURF_WALL)};
  k.Quad(pt(0, 1, h), pt(1, 1, h), pt(0, 1, 0), pt(1, 1, 0), r, wall);
  k.Tri(pt(0, 0, 0), pt(0, 1, h), pt(0, 1, 0), acrossDir * -1.0, wall);
  k.Tri(pt(1, 0, 0), pt(1, 1, h), pt(1, 1, 0), acrossDir, wall);
  const uint32_t checksum = next_++;
  Add(k, checksum);
  return checksum;
}

// h is the height of the top above the floor and base that of the underside, so h = 300 with base
// = 100 gives a block 200 tall. The returned checksum belongs to the first piece, which is the
// whole block while neither side exceeds 3000.
uint32_t Park::Block(double x0, double z0, double x1, double z1, double h, const Material& top, const Material& side,
                     int grindEdges, double base) {
  const uint32_t checksum = next_++;
  // Big blocks in pieces, each under the vertex limit.
  const int px = std::max(1, int(std::ceil((x1 - x0) / 3000))), pz = std::max(1, int(std::ceil((z1 - z0) / 3000)));
  for (int j = 0; j < pz; j++)
    for (int i = 0; i < px; i++) {
      const double a0 = x0 + (x1 - x0) * i / px, a1 = x0 + (x1 - x0) * (i + 1) / px;
      const double b0 = z0 + (z1 - z0) * j / pz, b1 = z0 + (z1 - z0) * (j + 1) / pz;
      // Each piece gets a top, plus walls just where it lies on the block's outer edge, so no
      // walls stand hidden between pieces.
      int sides = 1;
      if (j == 0) sides |= 4;
      if (j == pz - 1) sides |= 8;
      if (i == 0) sides |= 16;
      if (i == px - 1) sides |= 32;
      Mesh m;
      m.Box({a0, -h, b0}, {a1, -base, b1}, top, Material{side.tex, side.tint, uint16_t(side.surface | SURF_WALL)},
            sides);
      Add(m, (i == 0 && j == 0) ? checksum : next_++);
    }
  const double y = -h;
  // Grind rails follow the top edges for the whole length, whatever the split into pieces, and
  // stop 20 short of the corners.
  if (grindEdges & 4) rails_.push_back({{{x0 + 20, y, z0}, {x1 - 20, y, z0}}, 0, false});
  if (grindEdges & 8) rails_.push_back({{{x0 + 20, y, z1}, {x1 - 20, y, z1}}, 0, false});
  if (grindEdges & 16) rails_.push_back({{{x0, y, z0 + 20}, {x0, y, z1 - 20}}, 0, false});
  if (grindEdges & 32) rails_.push_back({{{x1, y, z0 + 20}, {x1, y, z1 - 20}}, 0, false});
  return checksum;
}

// The flight is built twice: steps that are drawn but not collided with, and a plain slope that
// takes the collisions. A change to the shape must be made to both.
Park::Flight Park::Stairs(double x0, double z0, double x1, double z1, double h, Dir down, int steps,
                          const Material& tread, const Material& riser, bool handrails, const Material& railLook) {
  // pt(across 0..1, along 0..1 from the top edge, height).
  auto pt = [&](double across, double along, double y) -> P {
    switch (down) {
      case PLUS_Z: return {x0 + (x1 - x0) * across, -y, z0 + (z1 - z0) * along};
      case MINUS_Z: return {x0 + (x1 - x0) * across, -y, z1 - (z1 - z0) * along};
      case PLUS_X: return {x0 + (x1 - x0) * along, -y, z0 + (z1 - z0) * across};
      default: return {x1 - (x1 - x0) * along, -y, z0 + (z1 - z0) * across};
    }
  };
  const P d = DirVec(down), up{0, -1, 0};
  const P acrossDir = Unit(pt(1, 0, 0) - pt(0, 0, 0));
  Mesh drawn;
  const Material t{tread.tex, tread.tint, uint16_t(tread.surface | SURF_NO_COLLIDE)};
  const Material r{riser.tex, riser.tint, uint16_t(riser.surface | SURF_NO_COLLIDE)};
  // With h = 200 and 4 steps, the first tread is at 200 with a riser down to 150, and the last
  // tread is at 50 with a riser to the floor. Treads and risers share edges, so a flight uses 4
  // vertices per step plus 2: 63 steps make 254, and 64 would pass the limit in V.
  for (int i = 0; i < steps; i++) {
    const double a0 = double(i) / steps, a1 = double(i + 1) / steps;
    const double hTop = h * (steps - i) / steps, hLow = h * (steps - i - 1) / steps;
    drawn.Quad(pt(0, a0, hTop), pt(1, a0, hTop), pt(0, a1, hTop), pt(1, a1, hTop), up, t);
    drawn.Quad(pt(0, a1, hTop), pt(1, a1, hTop), pt(0, a1, hLow), pt(1, a1, hLow), d, r);
  }
  Add(drawn, next_++);
  // The hidden slope the skater rides, and the flight's sides.
  Mesh slope;
  // The lower bound of 1 on the run keeps a flight without depth from dividing by zero.
  slope.Quad(pt(0, 0, h), pt(1, 0, h), pt(0, 1, 0), pt(1, 1, 0), Unit(up + d * (h / std::max(1.0, std::abs(
                                                                                        Dot(pt(0, 1, 0) - pt(0, 0, 0), d))))),
             Hidden(0));
  const Material wall{riser.tex, riser.tint, uint16_t(riser.surface | SURF_WALL)};
  slope.Tri(pt(0, 0, h), pt(0, 1, 0), pt(0, 0, 0), acrossDir * -1.0, wall);
  slope.Tri(pt(1, 0, h), pt(1, 1, 0), pt(1, 0, 0), acrossDir, wall);
  Add(slope, next_++);
  Flight f;
  // Rail ends are returned even when no handrail is built, so a caller can still place things
  // along them. They run 60 above the slope, a tenth of the width in from each side.
  for (int side = 0; side < 2; side++) {
    const double across = side ? 0.9 : 0.1;
    f.railTop[side] = pt(across, 0.0, h + 60);
    f.railBottom[side] = pt(across, 1.0, 60);
    if (handrails) Rail({f.railTop[side], f.railBottom[side]}, 1, railLook, false, 0);
  }
  return f;
}

// ground is a y coordinate like the points, not a height. points must not be empty, because the
// segment count below is computed unsigned.
void Park::Rail(const std::vector<P>& points, uint16_t terrain, const Material& look, bool closed, double ground) {
  rails_.push_back({points, terrain, closed});
  // Drawn: a square bar under each straight and posts down to the ground;
  // never collided with, the rail itself carries the grind.
  const Material m{look.tex, look.tint, uint16_t(look.surface | SURF_NO_COLLIDE)};
  Mesh mesh;
  const size_t n = points.size();
  // A closed rail has one more segment, from the last point back to the first.
  const size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; i++) {
    const P a = points[i], b = points[(i + 1) % n];
    const P along = Unit(b - a);
    P side = Unit(Cross(along, P{0, -1, 0}));
    // A vertical segment is parallel to the up vector, so the cross product is zero and any level
    // direction will do as its side.
    if (Dot(side, side) < 0.5) side = {1, 0, 0};
    const P upv = Unit(Cross(side, along)) * -1.0;  // towards -y for a level rail
    const double w = 7;
    auto c = [&](P base, double s, double u) { return base + side * (s * w) + upv * (u * w * 2); };
    const P top0 = c(a, -1, 0), top1 = c(b, -1, 0), top2 = c(a, 1, 0), top3 = c(b, 1, 0);
    const P low0 = c(a, -1, -1), low1 = c(b, -1, -1), low2 = c(a, 1, -1), low3 = c(b, 1, -1);
    P upOut = upv.y > 0 ? upv * -1.0 : upv;
    mesh.Quad(top0, top1, top2, top3, upOut, m);
    mesh.Quad(top0, top1, low0, low1, side * -1.0, m);
    mesh.Quad(top2, top3, low2, low3, side, m);
    // A segment or a post adds at most 8 vertices, so starting a new model once past 200 keeps
    // each below the limit of 256.
    if (mesh.Vertices() > 200) {
      Add(mesh, next_++);
      mesh = Mesh();
    }
  }
  for (size_t i = 0; i < n; i++) {
    const P a = points[i];
    // A point within 20 of the ground gets no post, as there is hardly room for one under the bar.
    if (a.y >= ground - 20) continue;
    mesh.Box({a.x - 6, a.y + 10, a.z - 6}, {a.x + 6, ground, a.z + 6}, m, m, 4 | 8 | 16 | 32);
    if (mesh.Vertices() > 200) {
      Add(mesh, next_++);
      mesh = Mesh();
    }
  }
  Add(mesh, next_++);
}

// Depths are positive y. The flat bottom is inset by bank on all four sides, so the rectangle must
// be wider than twice the bank each way.
void Park::Pool(Rect rc, double depth, double bank, const Material& tiles, const Material& wallMat, bool water,
                Rgb waterTint) {
  const double x0 = rc.x0, x1 = rc.x1, z0 = rc.z0, z1 = rc.z1, d = depth;
  const double ix0 = x0 + bank, ix1 = x1 - bank, iz0 = z0 + bank, iz1 = z1 - bank;
  Mesh m;
  m.Grid({ix0, d, iz0}, {ix1, d, iz0}, {ix0, d, iz1}, {ix1, d, iz1}, {0, -1, 0}, tiles,
         std::max(1, int((ix1 - ix0) / TILE)), std::max(1, int((iz1 - iz0) / TILE)));
  const double s = depth / bank;
  // The four banks run from the rim to the corners of the bottom and meet along the diagonals, so
  // no separate corner pieces are needed.
  m.Grid({x0, 0, z0}, {x1, 0, z0}, {ix0, d, iz0}, {ix1, d, iz0}, Unit({0, -1, s}), tiles, 2, 1);
  m.Grid({x0, 0, z1}, {x1, 0, z1}, {ix0, d, iz1}, {ix1, d, iz1}, Unit({0, -1, -s}), tiles, 2, 1);
  m.Grid({x0, 0, z0}, {x0, 0, z1}, {ix0, d, iz0}, {ix0, d, iz1}, Unit({s, -1, 0}), tiles, 1, 2);
  m.Grid({x1, 0, z0}, {x1, 0, z1}, {ix1, d, iz0}, {ix1, d, iz1}, Unit({-s, -1, 0}), tiles, 1, 2);
  (void)wallMat;
  Add(m, next_++);
  // Coping along the rim.
  rails_.push_back({{{x0 + 40, 0, z0}, {x1 - 40, 0, z0}}, 0, false});
  // Coping rails follow the two rims that run along x; the other two have none.
  rails_.push_back({{{x0 + 40, 0, z1}, {x1 - 40, 0, z1}}, 0, false});
  if (water) {
    Mesh w;
    // Depth and inset use the same fraction, so the water's edge lies exactly on the banks: with
    // depth 150 and bank 200, the surface is at 90 and the inset is 120, where the bank is also 90
    // deep.
    const double wy = d * 0.6, in = bank * 0.6;
    w.Clear({x0 + in, wy, z0 + in}, {x1 - in, wy, z0 + in}, {x0 + in, wy, z1 - in}, {x1 - in, wy, z1 - in}, {0, -1, 0},
            waterTint, SURF_NO_COLLIDE);
    Add(w, next_++);
  }
}

// The walls face inward, as the pit is seen from inside. The trigger plane is a model of its own
// because the trigger file refers to it by checksum.
void Park::Pit(Rect rc, double d, const Material& wall, const Material& bottom) {
  const double x0 = rc.x0, x1 = rc.x1, z0 = rc.z0, z1 = rc.z1;
  Mesh pit;
  const Material side{wall.tex, wall.tint, uint16_t(wall.surface | SURF_WALL)};
  pit.Grid({x0, 0, z0}, {x1, 0, z0}, {x0, d, z0}, {x1, d, z0}, {0, 0, 1}, side, 1, 1);
  pit.Grid({x0, 0, z1}, {x1, 0, z1}, {x0, d, z1}, {x1, d, z1}, {0, 0, -1}, side, 1, 1);
  pit.Grid({x0, 0, z0}, {x0, 0, z1}, {x0, d, z0}, {x0, d, z1}, {1, 0, 0}, side, 1, 1);
  pit.Grid({x1, 0, z0}, {x1, 0, z1}, {x1, d, z0}, {x1, d, z1}, {-1, 0, 0}, side, 1, 1);
  pit.Quad({x0, d, z0}, {x1, d, z0}, {x0, d, z1}, {x1, d, z1}, {0, -1, 0}, bottom);
  Add(pit, next_++);
  Mesh trigger;
  // The plane lies 100 below the floor, or halfway down in a pit shallower than 200, so it stays
  // above the bottom.
  const double t = std::min(100.0, d / 2);
  trigger.Quad({x0, t, z0}, {x1, t, z0}, {x0, t, z1}, {x1, t, z1}, {0, -1, 0}, Hidden(SURF_TRIGGER));
  const uint32_t checksum = next_++;
  Add(trigger, checksum);
  pits_.push_back(checksum);
}

void Park::Gap(const Plane& from, const Plane& to, uint16_t id) {
  // Both planes face against the direction of travel, towards the skater who arrives. The
  // direction comes from comparing the two positions, so both planes should stand across the same
  // axis.
  const double dir = to.at >= from.at ? 1 : -1;
  auto plane = [&](const Plane& p) {
    Mesh m;
    const P out = p.alongZ ? P{0, 0, -dir} : P{-dir, 0, 0};
    if (p.alongZ)
      m.Quad({p.a0, p.y0, p.at}, {p.a1, p.y0, p.at}, {p.a0, p.y1, p.at}, {p.a1, p.y1, p.at}, out, Hidden(SURF_TRIGGER));
    else
      m.Quad({p.at, p.y0, p.a0}, {p.at, p.y0, p.a1}, {p.at, p.y1, p.a0}, {p.at, p.y1, p.a1}, out, Hidden(SURF_TRIGGER));
    const uint32_t c = next_++;
    Add(m, c);
    return c;
  };
  const uint32_t a = plane(from), b = plane(to);
  // The order matters: TrgBytes starts the gap at the first checksum and ends it at the second.
  gaps_.push_back({a, b, id});
}

void Park::RailGap(P from, P to, uint16_t id) {
  // Small planes across the rail, a little inside each end, facing the
  // skater that grinds from `from` to `to`.
  const P along = Unit(to - from);
  const P a = from + (to - from) * 0.1, b = from + (to - from) * 0.9;
  // Planes stand square to an axis, so a slanting rail uses the axis it follows more closely. On a
  // rail from z = 0 to 1000 they stand at 100 and 900.
  const bool alongZ = std::abs(along.z) >= std::abs(along.x);
  auto plane = [&](P c) {
    Plane p;
    p.alongZ = alongZ;
    p.at = alongZ ? c.z : c.x;
    const double across = alongZ ? c.x : c.z;
    p.a0 = across - 50;
    p.a1 = across + 50;
    p.y0 = c.y - 110;
    p.y1 = c.y + 30;
    return p;
  };
  Gap(plane(a), plane(b), id);
}

// The window stands across the x axis. Its frame is 40 wide all round, so the width and height
// must both exceed 80 to leave glass.
void Park::Window(double x, double z0, double z1, double height, const Material& frameLook, Rgb glass) {
  constexpr uint16_t BREAKABLE = 0x0008;
  constexpr double f = 40, gap = 120;
  const double zm = (z0 + z1) / 2, top = -height, in0 = -f, in1 = top + f;
  const Material wood{frameLook.tex, frameLook.tint, uint16_t(frameLook.surface | SURF_WALL | BREAKABLE)};
  const P faces[2] = {{1, 0, 0}, {-1, 0, 0}};
  Mesh m;
  // The glass first, so that its faces break into shards before the frame's.
  for (const P& out : faces)
    for (auto [za, zb] : {std::pair{z0 + f, zm}, {zm, z1 - f}})
      m.Clear({x, in0, za}, {x, in0, zb}, {x, in1, za}, {x, in1, zb}, out, glass, uint16_t(SURF_WALL | BREAKABLE));
  for (const P& out : faces) {
    m.Quad({x, 0, z0}, {x, 0, z0 + f}, {x, top, z0}, {x, top, z0 + f}, out, wood);
    m.Quad({x, 0, z1 - f}, {x, 0, z1}, {x, top, z1 - f}, {x, top, z1}, out, wood);
    m.Quad({x, in1, z0 + f}, {x, in1, z1 - f}, {x, top, z0 + f}, {x, top, z1 - f}, out, wood);
    m.Quad({x, 0, z0 + f}, {x, 0, z1 - f}, {x, in0, z0 + f}, {x, in0, z1 - f}, out, wood);
  }
  const uint32_t model = next_++;
  // The index the model is about to get. It holds because this mesh is never empty, so Add appends
  // exactly one model.
  const size_t at = f_.models.size();
  Add(m, model);
  f_.models[at].flags |= 0x0002;  // breaks whole
  Mesh trigger;
  // One plane 120 out on either side, both facing away from the glass. They share a model, so a
  // single checksum stands for an approach from either direction.
  for (double tx : {x + gap, x - gap})
    trigger.Quad({tx, 0, z0}, {tx, 0, z1}, {tx, top, z0}, {tx, top, z1}, {tx > x ? 1.0 : -1.0, 0, 0},
                 Hidden(SURF_TRIGGER));
  const uint32_t planes = next_++;
  Add(trigger, planes);
  windows_.push_back({model, planes});
}

// A block whose grind line runs along its middle instead of its edges. The line is tied to a goal
// object, which TrgBytes links from the rail's first node.
void Park::CountObject(double x0, double z0, double x1, double z1, double h, bool alongX, const Material& top,
                       const Material& side, double base) {
  const uint32_t checksum = Block(x0, z0, x1, z1, h, top, side, 0, base);
  const double xm = (x0 + x1) / 2, zm = (z0 + z1) / 2;
  RailChain c;
  c.points = alongX ? std::vector<P>{{x0 + 20, -h, zm}, {x1 - 20, -h, zm}} : std::vector<P>{{xm, -h, z0 + 20}, {xm, -h, z1 - 20}};
  c.terrain = 1;
  c.closed = false;
  // The index of the entry added two lines below, so the size has to be read before that push.
  c.count = int(counts_.size());
  rails_.push_back(c);
  counts_.push_back({checksum, {xm, -h - 100, zm}});
}

void Park::TrickObject(uint32_t modelChecksum, bool goalObject) { trickObs_.push_back({modelChecksum, goalObject}); }

// One restart must be called "start", or TrgBytes throws. y is a coordinate, so a point above the
// floor is negative.
void Park::Restart(const std::string& name, double x, double y, double z, Dir heading) {
  restarts_.push_back({name, {x, y, z}, heading});
}

// Positions are matched to the letters S, K, A, T, E in order. A shorter list leaves out the last
// letters, and a longer one is cut at five.
void Park::Letters(const std::vector<P>& at) {
  const int16_t letters[] = {PICK_S, PICK_K, PICK_A, PICK_T, PICK_E};
  for (size_t i = 0; i < at.size() && i < 5; i++) Pickup(letters[i], at[i]);
}

void Park::Pickup(int16_t type, P at) { pickups_.push_back({type, at}); }

void Park::CameraPoint(P at, int16_t kind, int16_t framing) { cameras_.push_back({at, kind, framing}); }

// Builds a model that is stored in the file but not placed, so it gets no item.
void Park::GoalItemModel(uint32_t checksum, int shape, Rgb colour) {
  Mesh m;
  const Material mat = Mat(look_.textures.size() > 1 ? 1 : 0, colour);
  // Shape numbers repeat after four, so 7 gives the flag just as 3 does.
  switch (shape % 4) {
    case 0:  // a book, a tag, a badge: a flat slab
      m.Box({-22, -60, -6}, {22, 0, 6}, mat, mat, 63);
      m.Box({-16, -54, 6}, {16, -6, 9}, mat, mat, 63);
      break;
    case 1:  // a token, a shell, a sticker: a disc of boxes
      m.Box({-24, -44, -5}, {24, -16, 5}, mat, mat, 63);
      m.Box({-14, -56, -5}, {14, -4, 5}, mat, mat, 63);
      break;
    case 2:  // a key
      m.Box({-4, -30, -3}, {4, 14, 3}, mat, mat, 63);
      m.Box({-14, -54, -3}, {14, -30, 3}, mat, mat, 63);
      m.Box({4, 4, -3}, {14, 10, 3}, mat, mat, 63);
      break;
    default:  // a flag on a pole
      m.Box({-3, -70, -3}, {3, 10, 3}, mat, mat, 63);
      m.Box({3, -70, -2}, {40, -40, 2}, mat, mat, 63);
      break;
  }
  int32_t c[3];
  // The centre is dropped, since with no item there is no position to set; the model ends up
  // around its own middle.
  extraModels_.push_back(m.Finish(checksum, c));
}

trgw::CommandList Park::Respool() const {
  const uint32_t sky = look_.sky;
  // The fog colour is the sky colour with its outer bytes exchanged: 0x102030 becomes 0x302010.
  const uint32_t fog = ((sky & 0xFF) << 16) | (sky & 0xFF00) | ((sky >> 16) & 0xFF);
  return trgw::CommandList().SpoolEnvironment(name_).SetSkyColour(sky).SetDrawDistance(fog).SetFog(
      0, look_.fogStart, look_.fogRange);
}

std::vector<uint8_t> Park::PsxBytes() {
  // Works on a copy, so the chunks and extra models added below do not pile up if the bytes are
  // asked for twice.
  psxw::File f = f_;
  // The zone grid: each item in every cell its box reaches.
  const int32_t n = 12;
  const int32_t x0 = minX_ + ox_, z0 = minZ_ + oz_, x1 = maxX_ + ox_, z1 = maxZ_ + oz_;
  // Cell sizes round up so that 12 cells cover the whole park: a width of 7000 gives cells of 584,
  // reaching 7008.
  const int32_t cw = (x1 - x0 + n - 1) / n, cd = (z1 - z0 + n - 1) / n;
  std::vector<std::vector<uint32_t>> cells(size_t(n * n));
  for (uint32_t i = 0; i < f.items.size(); i++) {
    const psxw::Model& m = f.models[f.items[i].model];
    const int32_t px = f.items[i].pos[0] >> 12, pz = f.items[i].pos[2] >> 12;
    // The signed casts bring back the negative minimum that Finish packed into the upper
    // half-word.
    const int32_t ax = px + int16_t(m.box[0] >> 16), bx = px + int16_t(m.box[0] & 0xFFFF);
    const int32_t az = pz + int16_t(m.box[2] >> 16), bz = pz + int16_t(m.box[2] & 0xFFFF);
    for (int32_t z = 0; z < n; z++)
      for (int32_t x = 0; x < n; x++) {
        const int32_t cx0 = x0 + x * cw, cz0 = z0 + z * cd;
        // Borders count as inside, so an item that just touches a cell's edge is listed on both
        // sides of it.
        if (bx >= cx0 && ax <= cx0 + cw && bz >= cz0 && az <= cz0 + cd) cells[size_t(z * n + x)].push_back(i);
      }
  }
  // The outer bounds are computed from the rounded cell size, so they agree with the cells filled
  // above and not with the park's exact edge.
  f.chunks.push_back(psxw::ZoneChunk(x0 << 12, z0 << 12, (x0 + cw * n) << 12, (z0 + cd * n) << 12, n, n, cells));
  f.chunks.push_back(psxw::ColourChunk({0x808080, 0x404040, 0xC0C0C0}));
  // Appended last, so the model numbers that items already hold stay valid.
  for (const psxw::Model& m : extraModels_) f.models.push_back(m);
  return psxw::Write(f);
}

// Nodes refer to each other by position in the file, so the order of the sections matters:
// restarts come before pits, and count objects before rails.
std::vector<uint8_t> Park::TrgBytes() {
  using namespace trgw;
  File t;
  const uint32_t sky = look_.sky;
  const uint32_t fog = ((sky & 0xFF) << 16) | (sky & 0xFF00) | ((sky >> 16) & 0xFF);
  auto autoexec = [&](uint32_t s, uint32_t fg) {
    CommandList list;
    for (const std::string& m : spools_) list.SpoolModel(m);
    return list.SpoolEnvironment(name_).SetRestart("start").SetSkyColour(s).SetDrawDistance(fg).SetFog(
        0, look_.fogStart, look_.fogRange);
  };
  t.Add(AutoexecNode(autoexec(sky, fog)));
  t.Add(AutoexecNode(autoexec(sky, fog), NODE_AUTOEXEC_2P));
  // Restarts: a node's Y angle is half a turn from the heading it starts.
  auto angle = [](Dir d) -> int16_t {
    // A full turn is 4096 units, so opposite headings differ by 2048.
    switch (d) {
      case PLUS_Z: return 2048;
      case PLUS_X: return 3072;
      case MINUS_X: return 1024;
      default: return 0;
    }
  };
  // This value means none found. If several restarts are called "start", the last one is used.
  uint16_t start = 0xFFFF;
  for (const RestartDef& r : restarts_) {
    const uint16_t i = t.Add(RestartNode({}, V(r.at), {0, angle(r.heading), 0}, r.name, Respool()));
    if (r.name == "start") start = i;
  }
  if (start == 0xFFFF) throw std::invalid_argument("a park without a start restart");
  for (uint32_t pit : pits_) t.Add(CommandPointNode({start}, pit, CommandList().KILLVESK()));
  // The window's own node goes in first so that the trigger planes' node can link to it.
  for (const auto& [model, planes] : windows_) {
    const uint16_t window = t.Add(PulseTriggerNode({}, model));
    t.Add(CommandPointNode({window}, planes, CommandList().SendShatter()));
  }
  for (const auto& [a, b, id] : gaps_) {
    // The first plane's command names the second plane's checksum, and the second plane's command
    // passes 0 in its place.
    t.Add(CommandPointNode({}, a, CommandList().Gap(b, id)));
    t.Add(CommandPointNode({}, b, CommandList().Gap(0, id)));
  }
  // Count objects: the goal object, then the script object its pulse makes.
  std::vector<uint16_t> goalObs;
  for (const Count& c : counts_) {
    // The goal object links to the node right after it, so nothing may be added between the two.
    // goalObs keeps the order of counts_, which is how a rail's count finds its object.
    const uint16_t ob = t.Count();
    goalObs.push_back(ob);
    t.Add(TrickObNode({uint16_t(ob + 1)}, c.checksum, CommandList(), NODE_GOALOB));
    constexpr uint16_t ADVANCE_COUNT = 0x42C0;
    // The script issues its command once and then waits in an endless loop, so the count goes up
    // by one step each time the object is made.
    t.Add(ObjectNode(203, {}, {FLAG_ACTIVE}, V(c.at),
                     sasm::ObjectRecord(0, 0, 0, sasm::Script().Cmd(ADVANCE_COUNT, {0}).Label(0).Wait(600).Goto(0))));
  }
  // Each point becomes a node linked to the next. A closed rail of 4 points starting at node 20
  // runs 20, 21, 22, 23 and back to 20; on an open one the last node has no link onward.
  for (const RailChain& c : rails_) {
    const uint16_t first = t.Count();
    for (size_t i = 0; i < c.points.size(); i++) {
      std::vector<uint16_t> links;
      if (i + 1 < c.points.size()) links.push_back(uint16_t(first + i + 1));
      else if (c.closed) links.push_back(first);
      // Just the first node carries the link to the goal object.
      if (i == 0 && c.count >= 0) links.push_back(goalObs[size_t(c.count)]);
      if (longRails_)
        t.Add(RailNode(links, V(c.points[i]), {0, 0, 0, c.terrain}));
      else
        t.Add(RailNode(links, V(c.points[i]), {c.terrain}));
    }
  }
  constexpr uint16_t FOREVER = 65535, BOB = 1;
  for (const auto& [type, at] : pickups_) t.Add(PickupNode(type, {}, V(at), 1, BOB, FOREVER));
  for (const auto& [sum, goal] : trickObs_) t.Add(TrickObNode({}, sum, CommandList(), goal ? NODE_GOALOB : NODE_TRICKOB));
  for (const auto& [at, kind, framing] : cameras_) t.Add(CameraPointNode({}, V(at), kind, framing));
  // Each car links to the first node of its road, each road node to the next.
  for (const auto& [type, road] : cars_) {
    // The car's own node takes the current position, so its road starts one later.
    const uint16_t first = uint16_t(t.Count() + 1);
    const uint16_t n = uint16_t(road.size());
    t.Add(ObjectNode(type, {first}, {FLAG_CREATE_AT_START, FLAG_ACTIVE}, V(road[0]),
                     sasm::ObjectRecord(0, 0, 0, sasm::Script())));
    // The road is a loop and must have at least one point: three nodes from 41 link 41 to 42, 42
    // to 43 and 43 back to 41.
    for (uint16_t i = 0; i < n; i++) t.Add(MarkerNode({uint16_t(first + (i + 1) % n)}, V(road[i])));
  }
  return t.Write();
}

}  // namespace pkit
