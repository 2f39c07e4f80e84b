#include "tools/content/scripted_content.h"

#include <algorithm>
#include <cstdlib>

#include "tools/content/anim_writer.h"
#include "tools/content/park.h"
#include "tools/content/script_asm.h"

namespace scripted_demo {

namespace {

constexpr uint16_t SURF_TRIGGER = park::SURF_TRIGGER;

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// A drawn box of flat faces: stored without the opaque bit, which the
// loader toggles on (stored with it, a face is not drawn).
psxw::Model Solid(int16_t x0, int16_t y0, int16_t z0, int16_t x1, int16_t y1, int16_t z1, uint32_t colour,
                  uint32_t checksum) {
  psxw::Model m = psxw::BoxModel(x0, y0, z0, x1, y1, z1, colour, -1, checksum);
  // Each side a little darker than the top, so the box reads as solid.
  static const int shade[6] = {100, 55, 80, 70, 90, 65};
  for (size_t i = 0; i < m.faces.size(); i++) {
    psxw::Face& f = m.faces[i];
    f.flags = 0x0000;
    uint32_t c = 0;
    for (int k = 0; k < 3; k++) c |= ((colour >> (8 * k) & 0xFF) * uint32_t(shade[i % 6]) / 100) << (8 * k);
    f.colour = c;
  }
  return m;
}

// A vertical plane across x at z, facing -z, not drawn: a trigger face.
psxw::Model TriggerPlane(int16_t halfWidth, int16_t height, uint32_t checksum) {
  psxw::Model m;
  m.checksum = checksum;
  const int16_t xs[2] = {int16_t(-halfWidth), halfWidth}, ys[2] = {int16_t(-height / 2), int16_t(height / 2)};
  for (int i = 0; i < 4; i++) {
    psxw::Vertex v;
    v.x = xs[i & 1];
    v.y = ys[i >> 1];
    v.z = 0;
    m.vertices.push_back(v);
  }
  psxw::Vertex n;
  n.z = -4096;
  m.normals.push_back(n);
  psxw::Face f;
  // Corners 0, 1 along the top, 2 below 0: (1 - 0) x (2 - 0) is +z here,
  // away from a viewer on the -z side the face looks to.
  f.v[0] = 0;
  f.v[1] = 1;
  f.v[2] = 2;
  f.v[3] = 3;
  f.normal = 0;
  f.word14 = SURF_TRIGGER;
  f.flags = 0x0080;
  m.faces.push_back(f);
  m.box[0] = uint32_t(uint16_t(-halfWidth)) << 16 | uint16_t(halfWidth);
  m.box[1] = uint32_t(uint16_t(ys[0])) << 16 | uint16_t(ys[1]);
  m.box[2] = 0;
  m.radius = (std::max<int32_t>(halfWidth, height) + 1) << 12;
  return m;
}

std::vector<uint8_t> Record(const sasm::Script& s) { return sasm::ObjectRecord(0, 0, 0, s); }

trgw::Vec V(const Place& p) { return {p.x, p.y, p.z}; }

}  // namespace

psxw::File Taxi() {
  // An animated model (cars loop animation 0): parts count in sixteenths of
  // a unit, one item record per part, all hung from the body. Each part's
  // box is kept in whole units, as the car's collision reads it.
  struct Part {
    int16_t x0, y0, z0, x1, y1, z1;
    uint32_t colour;
  };
  // The body first, the front toward -z; its x-by-z box is the largest.
  std::vector<Part> parts = {{-60, -70, -130, 60, 80, 130, Rgb(240, 200, 40)},
                             {-50, -130, -40, 50, -70, 60, Rgb(250, 230, 120)}};
  for (int w = 0; w < 4; w++) {
    const int16_t x = (w & 1) ? 50 : -70, z = (w & 2) ? 70 : -100;
    parts.push_back({x, 60, z, int16_t(x + 20), 110, int16_t(z + 30), Rgb(40, 40, 40)});
  }
  psxw::File f;
  constexpr int16_t u = 16;
  std::vector<animw::Transform> pose;
  for (size_t i = 0; i < parts.size(); i++) {
    const Part& p = parts[i];
    psxw::Model m = Solid(int16_t(p.x0 * u), int16_t(p.y0 * u), int16_t(p.z0 * u), int16_t(p.x1 * u),
                          int16_t(p.y1 * u), int16_t(p.z1 * u), p.colour, 0x54415831u + uint32_t(i));
    auto pack = [](int16_t lo, int16_t hi) { return uint32_t(uint16_t(lo)) << 16 | uint16_t(hi); };
    m.box[0] = pack(p.x0, p.x1);
    m.box[1] = pack(p.y0, p.y1);
    m.box[2] = pack(p.z0, p.z1);
    m.radius = 160 << 12;
    f.models.push_back(m);
    psxw::Item it;
    it.model = uint16_t(i);
    f.items.push_back(it);
    pose.push_back(animw::Transform{});
  }
  f.chunks.push_back(psxw::AnimChunk({animw::RawAnim({pose})}, false));
  f.chunks.push_back(psxw::HierChunk(std::vector<uint16_t>(parts.size(), 0)));
  return f;
}

psxw::File Objects() {
  psxw::File f;
  f.models.push_back(Solid(-110, -20, -110, 110, 0, 110, Rgb(90, 160, 220), LIFT_CHECKSUM));
  f.models.push_back(Solid(-30, -60, -30, 30, 0, 30, Rgb(190, 120, 60), CRATE_CHECKSUM));
  f.models.push_back(Solid(-90, -200, -6, 90, -80, 6, Rgb(230, 60, 60), SIGN_CHECKSUM));
  // A far ridge beyond the +z side, in world coordinates.
  f.models.push_back(Solid(-5000, -1800, 4200, 5000, 800, 4400, Rgb(120, 90, 150), BACKDROP_CHECKSUM));
  return f;
}

void AddTriggerPlanes(psxw::File& park) {
  const int16_t half = int16_t((TRIGGER_X1 - TRIGGER_X0) / 2);
  const int32_t cx = (TRIGGER_X0 + TRIGGER_X1) / 2;
  const struct {
    int32_t z;
    uint32_t checksum;
  } planes[] = {{SPARKS_Z, SPARKS_CHECKSUM}, {SHATTER_Z, SHATTER_CHECKSUM}, {HIDE_Z, HIDE_CHECKSUM},
                {SHOW_Z, SHOW_CHECKSUM}};
  for (const auto& p : planes) {
    park.models.push_back(TriggerPlane(half, TRIGGER_HEIGHT, p.checksum));
    psxw::Item it;
    it.model = uint16_t(park.models.size() - 1);
    it.pos[0] = cx << 12;
    it.pos[1] = -(TRIGGER_HEIGHT / 2) << 12;
    it.pos[2] = p.z << 12;
    park.items.push_back(it);
  }
}

void AddNodes(trgw::File& f) {
  using namespace trgw;
  using sasm::Script;
  // Load the corner's models and make the backdrop (background 0).
  auto autoexec = [] {
    return CommandList()
        .SpoolModel("c_taxi")
        .SpoolModel("zvobjs")
        .UseModelFile("zvobjs")
        .CreateBackground(BACKDROP_CHECKSUM, 0, 0, 0);
  };
  f.Add(AutoexecNode(autoexec()));
  f.Add(AutoexecNode(autoexec(), NODE_AUTOEXEC_2P));

  // Lights: one on the tower, one over the lift, and a pulsed one by the
  // script object. Words: range, radius, ring radius, wobble, centre and
  // inner colours.
  const uint16_t warm[10] = {1500, 60, 120, 40, 255, 230, 170, 200, 140, 60};
  const uint16_t cold[10] = {1200, 50, 100, 60, 170, 220, 255, 60, 120, 220};
  const uint16_t spark[10] = {1000, 40, 90, 80, 255, 255, 200, 240, 120, 40};
  f.Add(LightNode({-2000, -1400, 1800}, warm));
  f.Add(LightNode({LIFT.x, -LIFT_RISE - 200, LIFT.z}, cold));
  const uint16_t pulsed = f.Add(LightNode({SCRIPT_OBJECT.x, -350, SCRIPT_OBJECT.z}, spark, NODE_PULSED_LIGHT));

  // The script object: waits, then on each signal sprays sparks, drops a
  // pickup that lives 300 frames and pulses its links (the pulsed light).
  const uint16_t object = f.Add(ObjectNode(
      203, {pulsed}, {FLAG_CREATE_AT_START, FLAG_ACTIVE}, V(SCRIPT_OBJECT),
      Record(Script()
                 .Comment("sparks on a signal")
                 .Wait(30)
                 .Label(0)
                 .WaitForSignal()
                 .Cmd(sasm::SPARKS, {40})
                 .Cmd(sasm::DROP_POWER_UP, {18, 0, 300, 0})
                 .Cmd(sasm::PULSE_LINKS, {sasm::NODE_INDEX})
                 .Wait(15)
                 .Goto(0))));

  // The breakable sign: health 60, taken whole by a shatter.
  const uint16_t sign = f.Add(ObjectNode(402, {}, {FLAG_CREATE_AT_START, FLAG_ACTIVE}, V(SIGN),
                                         Record(Script()
                                                    .ModelByChecksum(SIGN_CHECKSUM)
                                                    .SetParam(1, 1)
                                                    .Cmd(sasm::SET_HEALTH, {60})
                                                    .W(sasm::PLATFORM_HALT))));
  // The kickable crate (knock type 1).
  f.Add(ObjectNode(402, {}, {FLAG_CREATE_AT_START, FLAG_ACTIVE}, V(CRATE),
                   Record(Script().ModelByChecksum(CRATE_CHECKSUM).Cmd(sasm::KNOCK_TYPE, {1}).W(sasm::PLATFORM_HALT))));
  // The lift: up, wait, down, wait.
  f.Add(ObjectNode(402, {}, {FLAG_CREATE_AT_START, FLAG_ACTIVE}, V(LIFT),
                   Record(Script()
                              .ModelByChecksum(LIFT_CHECKSUM)
                              .SetParam(0, 5)
                              .Label(0)
                              .Target(sasm::TARGET_ABS, LIFT.x, -LIFT_RISE, LIFT.z)
                              .Wait(90)
                              .Target(sasm::TARGET_ABS, LIFT.x, 0, LIFT.z)
                              .Wait(90)
                              .Goto(0))));

  // The taxi on its road: the car node links to the first road node.
  const uint16_t car = f.Count();
  const uint16_t first = uint16_t(car + 1);
  const uint16_t n = uint16_t(sizeof ROAD / sizeof ROAD[0]);
  f.Add(ObjectNode(213, {first}, {FLAG_CREATE_AT_START, FLAG_ACTIVE}, V(ROAD[0]), Record(Script())));
  for (uint16_t i = 0; i < n; i++) f.Add(MarkerNode({uint16_t(first + (i + 1) % n)}, V(ROAD[i])));

  // Command points on the trigger planes.
  f.Add(CommandPointNode({object}, SPARKS_CHECKSUM, CommandList().SendSignal()));
  f.Add(CommandPointNode({sign}, SHATTER_CHECKSUM, CommandList().SendShatter()));
  f.Add(CommandPointNode({}, HIDE_CHECKSUM, CommandList().HideBackground(0)));
  f.Add(CommandPointNode({}, SHOW_CHECKSUM, CommandList().ShowBackground(0)));
}

}  // namespace scripted_demo

bool ScriptedContent_WriteModels(const DemoContext& ctx) {
  const std::vector<uint8_t> taxi = psxw::Write(scripted_demo::Taxi());
  const std::vector<uint8_t> objects = psxw::Write(scripted_demo::Objects());
  return Content_WriteFile(ctx.stageDir + "/data/c_taxi.psx", taxi.data(), taxi.size()) &&
         Content_WriteFile(ctx.stageDir + "/data/zvobjs.psx", objects.data(), objects.size());
}
