// Building pieces for the career's parks: a park is laid out in its own
// whole-unit frame (y grows downward, the floor top at 0, moved by the
// park's offset), and each piece adds both its models to the environment
// file and the trigger nodes it needs (rails, gaps, restarts, pickups), so
// that trigger faces, rails and restarts always agree with what is drawn.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tools/content/psx_writer.h"
#include "tools/content/trg_writer.h"

namespace pkit {

struct Rgb {
  int r, g, b;
};
struct P {
  double x, y, z;
};

// Surface half-word bits of a face (upper half of its fourth word).
constexpr uint16_t SURF_NO_COLLIDE = 0x0001, SURF_TRIGGER = 0x0002, SURF_LIP = 0x0020, SURF_VERT = 0x0040,
                   SURF_NO_WALLRIDE = 0x0080, SURF_WALL = 0x0100;
constexpr uint16_t Terrain(int t) { return uint16_t((t & 15) << 9); }

// Texture patterns; a park picks a few, each with its own colour ramp.
enum Pattern {
  PAT_CONCRETE, PAT_WOOD, PAT_GRASS, PAT_GRAVEL, PAT_DIRT, PAT_BRICK, PAT_METAL, PAT_HAZARD, PAT_PAINT,
  PAT_TILES, PAT_ASPHALT, PAT_SAND, PAT_COBBLE, PAT_PLANKS, PAT_STRIPES, PAT_CLOUD,
};
struct TextureDef {
  Pattern pattern;
  Rgb dark, light;
};

// A face's look and surface: texture index into the park's set (-1: not drawn).
struct Material {
  int tex = 0;
  Rgb tint{240, 240, 240};
  uint16_t surface = 0;
};

class Mesh {
 public:
  void Quad(P a, P b, P c, P d, P out, const Material& m) { Face4(a, b, c, d, out, m, false); }
  void Tri(P a, P b, P c, P out, const Material& m) { Face4(a, b, c, c, out, m, true); }
  // An untextured semi-transparent quad (water) of one colour.
  void Clear(P a, P b, P c, P d, P out, Rgb tint, uint16_t surface);
  // A quad split into nu x nv faces, each with the whole texture.
  void Grid(P a, P b, P c, P d, P out, const Material& m, int nu, int nv);
  // An axis box; `sides` bits: 1 top, 2 bottom, 4 -z, 8 +z, 16 -x, 32 +x.
  void Box(P lo, P hi, const Material& top, const Material& side, int sides = 61);
  psxw::Model Finish(uint32_t checksum, int32_t centre[3]) const;
  bool Empty() const { return faces_.empty(); }
  size_t Vertices() const { return verts_.size(); }

 private:
  uint8_t V(P p);
  uint16_t N(P n);
  void Face4(P a, P b, P c, P d, P out, const Material& m, bool tri);
  std::vector<P> verts_;
  std::map<std::tuple<long, long, long>, uint8_t> index_;
  std::vector<psxw::Vertex> normals_;
  std::vector<psxw::Face> faces_;
};

// Which way a piece faces or rises.
enum Dir { PLUS_Z, MINUS_Z, PLUS_X, MINUS_X };

struct Look {
  std::vector<TextureDef> textures;  // index 0 is the floor's
  uint32_t sky = 0x6A9AD2;            // 0x00RRGGBB
  uint16_t fogStart = 7500, fogRange = 8192;
};

// Career pickups' types.
enum : int16_t {
  PICK_S = 5, PICK_K = 4, PICK_A = 6, PICK_T = 15, PICK_E = 10, PICK_TAPE = 16, PICK_CASH_250 = 24,
  PICK_CASH_50 = 25, PICK_CASH_100 = 26, PICK_ITEM = 33,
};

class Park {
 public:
  // `name` is both the trigger file's and the environment file's base name;
  // the level box runs lo..hi in x and z of the park's frame.
  Park(std::string name, const Look& look, int32_t minX, int32_t minZ, int32_t maxX, int32_t maxZ,
       int32_t offsetX = 0, int32_t offsetZ = 0);

  // Materials of the park's texture set.
  Material Mat(int tex, Rgb tint = {240, 240, 240}, uint16_t surface = 0) const { return Material{tex, tint, surface}; }
  static Material Hidden(uint16_t surface) { return Material{-1, {255, 255, 255}, surface}; }

  // Floor tiles over the box at height 0 but for holes (tile-aligned
  // rectangles); patches give other materials to tiles they cover.
  struct Rect {
    int32_t x0, z0, x1, z1;
  };
  void Floor(const Material& m, const std::vector<Rect>& holes = {},
             const std::vector<std::pair<Rect, Material>>& patches = {});
  // A tilted floor strip over x0..x1, from z0 at height h0 to z1 at h1 (heights up).
  void Slope(double x0, double x1, double z0, double z1, double h0, double h1, const Material& m);
  // Low walls all round the box.
  void Boundary(double height, const Material& top, const Material& side, double thickness = 50);
  // A quarter pipe against the box side it names (facing inward) or placed
  // freely: `wall` is the coordinate of its back, w0..w1 its run across.
  uint32_t QuarterPipe(Dir facing, double wall, double w0, double w1, double radius, const Material& surface,
                       const Material& side, const Material& deck, const Material& coping, bool copingRail = true);
  // A wedge over the rectangle rising towards `rise` to height h.
  uint32_t Kicker(double x0, double z0, double x1, double z1, double h, Dir rise, const Material& top,
                  const Material& side, double base = 0);
  // A box standing on the floor (ledges, decks, planters, crates, buildings);
  // `grindEdges` puts rails on its top edges (bits: 4 -z, 8 +z, 16 -x, 32 +x).
  uint32_t Block(double x0, double z0, double x1, double z1, double h, const Material& top, const Material& side,
                 int grindEdges = 0, double base = 0);
  // A flight of `steps` steps from a deck of height h down to the floor
  // towards `down`; the steps are drawn, a hidden slope carries the skater;
  // handrails at the flight's two sides when asked for, with a grind gap
  // along the first when `railGap` is not 0.
  struct Flight {
    P railTop[2], railBottom[2];  // per handrail, its top and bottom points
  };
  Flight Stairs(double x0, double z0, double x1, double z1, double h, Dir down, int steps, const Material& tread,
                const Material& riser, bool handrails, const Material& rail = {});
  // A drawn rail through the points (heights up as positive y in the frame's
  // y-down sense: give y as stored, negative over the floor), posts to `ground`.
  void Rail(const std::vector<P>& points, uint16_t terrain, const Material& look, bool closed = false,
                double ground = 0);
  // A sunken pool: banked on all four sides, flat bottom, water surface.
  void Pool(Rect r, double depth, double bank, const Material& tiles, const Material& wall, bool water,
            Rgb waterTint = {60, 120, 200});
  // A pit over a tile-aligned hole: walls and a bottom; falling in crosses a
  // trigger that sends the skater back to the start.
  void Pit(Rect r, double depth, const Material& wall, const Material& bottom);

  // Gaps: two trigger planes, standing across x (normal along z) or across z,
  // the run from the first to the second scoring `id`.
  struct Plane {
    double a0, a1;    // across the run
    double at;        // where along the run
    double y0, y1;    // y range (stored sense: negative is up)
    bool alongZ;      // the run goes along z (the plane spans x)
  };
  void Gap(const Plane& from, const Plane& to, uint16_t id);
  // A gap along a rail's straight between two of its points.
  void RailGap(P from, P to, uint16_t id);
  // A window standing across x at `x` over z0..z1: a frame round two glass
  // panes that break whole when ridden through (trigger planes before it on
  // both sides send the shatter).
  void Window(double x, double z0, double z1, double height, const Material& frame, Rgb glass);
  // An object of the level's count goal (bells, hydrants, buoys...): a block
  // with a rail along the middle of its top, along x or z. Grinding it in a
  // career game hits its goal object, whose pulse makes a script object that
  // advances the goal's counter once.
  void CountObject(double x0, double z0, double x1, double z1, double h, bool alongX, const Material& top,
                   const Material& side, double base = 0);
  int CountObjects() const { return int(counts_.size()); }
  // A trick object naming a model (a goal object: a scripted count's target).
  void TrickObject(uint32_t modelChecksum, bool goalObject = false);

  // Nodes.
  void Restart(const std::string& name, double x, double y, double z, Dir heading);
  void Letters(const std::vector<P>& at);  // five, in S-K-A-T-E order
  void Pickup(int16_t type, P at);
  void CameraPoint(P at, int16_t kind, int16_t framing);
  // A model file the level spools at its start (e.g. a car's).
  void SpoolModel(const std::string& name) { spools_.push_back(name); }
  // A car object (types 213..220) driving a closed road of marker nodes.
  void Car(int16_t type, const std::vector<P>& road) { cars_.push_back({type, road}); }

  // The goal-item model (a small emblem of `look`) kept in the environment file.
  void GoalItemModel(uint32_t checksum, int shape, Rgb colour);

  std::vector<uint8_t> PsxBytes();
  std::vector<uint8_t> TrgBytes();
  const std::string& Name() const { return name_; }
  // Levels 10..12 read three more words before each rail point's flags word.
  void SetLongRails(bool on) { longRails_ = on; }
  uint32_t NextChecksum() { return next_++; }
  int32_t FaceCount() const;
  // The gap ids of the park's gaps, in the order they were added.
  std::vector<uint16_t> GapIds() const;

 private:
  void Add(const Mesh& mesh, uint32_t checksum);
  trgw::Vec V(P p) const;
  trgw::CommandList Respool() const;

  std::string name_;
  Look look_;
  int32_t minX_, minZ_, maxX_, maxZ_, ox_, oz_;
  psxw::File f_;
  struct RestartDef {
    std::string name;
    P at;
    Dir heading;
  };
  std::vector<RestartDef> restarts_;
  std::vector<uint32_t> pits_;
  std::vector<std::pair<uint32_t, uint32_t>> windows_;  // model, trigger planes
  uint32_t next_;
  bool longRails_ = false;
  std::vector<psxw::Model> extraModels_;
  std::vector<std::pair<uint32_t, bool>> trickObs_;
  std::vector<std::tuple<uint32_t, uint32_t, uint16_t>> gaps_;  // start, end, id
  struct RailChain {
    std::vector<P> points;
    uint16_t terrain;
    bool closed;
    int count = -1;  // the count object whose goal object its first node names
  };
  struct Count {
    uint32_t checksum;
    P at;
  };
  std::vector<Count> counts_;
  std::vector<RailChain> rails_;
  std::vector<std::pair<int16_t, P>> pickups_;
  std::vector<std::tuple<P, int16_t, int16_t>> cameras_;
  std::vector<std::string> spools_;
  std::vector<std::pair<int16_t, std::vector<P>>> cars_;
};

}  // namespace pkit
