// The career's parks, one per level row beside the demo park (row 0).
// Gap ids are the level's own rows of its gap list; goal items carry the
// model checksum of the level's item goal.
#include "tools/content/career_parks.h"

#include <cstdio>
#include <exception>
#include <functional>

#include "tools/content/park_kit.h"

namespace {

using namespace pkit;

constexpr uint16_t METAL = 1;  // texture 0 is the concrete

// Restarts every level has: the start, the second player's, HORSE points,
// and one more for the restart menu; replay cameras round the box.
void Basics(Park& p, P start, Dir heading, P horse, P extra, const char* extraName, double half) {
  const bool alongZ = heading == PLUS_Z || heading == MINUS_Z;
  p.Restart("start", start.x, start.y, start.z, heading);
  p.Restart("RE_2P", start.x + (alongZ ? 400 : 0), start.y, start.z + (alongZ ? 0 : 400), heading);
  p.Restart("HO_1P", horse.x, horse.y, horse.z, heading);
  p.Restart("Ho_A", horse.x + (alongZ ? 500 : 0), horse.y, horse.z + (alongZ ? 0 : 500), heading);
  p.Restart(extraName, extra.x, extra.y, extra.z, heading);
  p.CameraPoint({start.x, start.y - 300, start.z}, 0, 2);
  const double c = half * 0.8;
  p.CameraPoint({-c, -500, -c}, 1, 0);
  p.CameraPoint({c, -500, -c}, 0, 1);
  p.CameraPoint({c, -600, c}, 1, 0);
  p.CameraPoint({-c, -400, c}, 0, 3);
  p.CameraPoint({0, -700, 0}, 0, 4);
}

// The career pickups: letters, five goal items, the tape and cash icons.
void Pickups(Park& p, const std::vector<P>& letters, const std::vector<P>& items, P tape, const std::vector<P>& cash) {
  auto up = [](P a) { return P{a.x, a.y - 80, a.z}; };
  std::vector<P> l;
  for (const P& a : letters) l.push_back(up(a));
  p.Letters(l);
  for (const P& a : items) p.Pickup(PICK_ITEM, up(a));
  p.Pickup(PICK_TAPE, up(tape));
  const int16_t kinds[] = {PICK_CASH_50, PICK_CASH_100, PICK_CASH_250};
  for (size_t i = 0; i < cash.size(); i++) p.Pickup(kinds[i % 3], up(cash[i]));
}

// A gap plane standing across x at z = at (a run along z), or across z.
Park::Plane AcrossX(double x0, double x1, double z, double y0, double y1) { return {x0, x1, z, y0, y1, true}; }
Park::Plane AcrossZ(double z0, double z1, double x, double y0, double y1) { return {z0, z1, x, y0, y1, false}; }

// Four quarter pipes facing into a rectangle: a bowl with open corners.
void Bowl(Park& p, double x0, double z0, double x1, double z1, double r, const Material& surface, const Material& side,
          const Material& deck, const Material& coping) {
  const double in = r + 100;
  p.QuarterPipe(PLUS_Z, z0, x0 + in, x1 - in, r, surface, side, deck, coping);
  p.QuarterPipe(MINUS_Z, z1, x0 + in, x1 - in, r, surface, side, deck, coping);
  p.QuarterPipe(PLUS_X, x0, z0 + in, z1 - in, r, surface, side, deck, coping);
  p.QuarterPipe(MINUS_X, x1, z0 + in, z1 - in, r, surface, side, deck, coping);
}

// A funbox: a block with a kicker up each end along `axisZ`.
void Funbox(Park& p, double x0, double z0, double x1, double z1, double h, bool axisZ, const Material& top,
            const Material& side, const Material& ramp) {
  p.Block(x0, z0, x1, z1, h, top, side, axisZ ? (16 | 32) : (4 | 8));
  const double len = h * 3;
  if (axisZ) {
    p.Kicker(x0, z0 - len, x1, z0, h, PLUS_Z, ramp, side);
    p.Kicker(x0, z1, x1, z1 + len, h, MINUS_Z, ramp, side);
  } else {
    p.Kicker(x0 - len, z0, x0, z1, h, PLUS_X, ramp, side);
    p.Kicker(x1, z0, x1 + len, z1, h, MINUS_X, ramp, side);
  }
}

// ---- Campus: a library terrace with three stair sets and handrails,
// planters and a fountain on a sandstone plaza.
Park Campus() {
  Look look;
  look.textures = {{PAT_TILES, {150, 120, 90}, {235, 210, 170}}, {PAT_BRICK, {110, 50, 40}, {210, 120, 90}},
                   {PAT_GRASS, {40, 110, 30}, {130, 200, 80}},   {PAT_METAL, {110, 120, 135}, {215, 225, 235}},
                   {PAT_CONCRETE, {150, 148, 142}, {226, 224, 218}}, {PAT_PAINT, {160, 170, 150}, {240, 245, 230}}};
  look.sky = 0x88B4E0;
  Park p("campus", look, -3500, -3500, 3500, 3500);
  const Material plaza = p.Mat(0), brick = p.Mat(1), wall = p.Mat(1, {240, 240, 240}, SURF_WALL),
                 grass = p.Mat(2, {240, 240, 240}, Terrain(5)), metal = p.Mat(3), stone = p.Mat(4),
                 ramp = p.Mat(5, {230, 235, 255});
  p.Floor(plaza, {}, {{{-3500, -3500, -2500, 500}, grass}, {{2500, -3500, 3500, 500}, grass}});
  p.Boundary(300, stone, wall);
  // The terrace along +z, 300 up, and its three flights down towards -z.
  p.Block(-3450, 1500, 3450, 3450, 300, stone, brick, 4);
  const double flights[3][2] = {{-2500, -1700}, {-400, 400}, {1700, 2500}};
  const uint16_t stairGaps[3] = {3301, 3302, 3303};
  for (int i = 0; i < 3; i++) {
    const auto f = p.Stairs(flights[i][0], 900, flights[i][1], 1500, 300, MINUS_Z, 6, stone, brick, true, metal);
    p.Gap(AcrossX(flights[i][0], flights[i][1], 1500, -700, -300), AcrossX(flights[i][0], flights[i][1], 850, -400, 0),
          stairGaps[i]);
    // The middle flight's left handrail is the quad rail.
    if (i == 1) p.RailGap(f.railTop[0], f.railBottom[0], 3309);
  }
  // Planters with grindable edges, a fountain, a bank and a quarter pipe.
  p.Block(-2000, -1500, -1200, -700, 90, grass, brick, 4 | 8 | 16 | 32);
  p.Block(1200, -1500, 2000, -700, 90, grass, brick, 4 | 8 | 16 | 32);
  p.Block(-600, -900, 600, -300, 120, p.Mat(0, {170, 210, 250}), stone, 4 | 8 | 16 | 32);
  p.Kicker(-400, -2300, 400, -1900, 140, PLUS_Z, ramp, wall);
  p.QuarterPipe(PLUS_Z, -3450, -2000, 2000, 350, ramp, wall, stone, metal);
  // The four bells of the bell ringer: posts to grind.
  const Material bell = p.Mat(3, {250, 210, 90});
  for (const auto& b : {std::pair{-2000.0, -2600.0}, {1700.0, -2600.0}, {-1000.0, 0.0}, {700.0, 0.0}})
    p.CountObject(b.first, b.second, b.first + 300, b.second + 80, 70, true, bell, bell);
  Basics(p, {0, 0, -2500}, PLUS_Z, {-1500, 0, -2000}, {2500, -300, 2500}, "de_terrace", 3500);
  // On the terrace in line with the quad rail, facing down the middle flight.
  p.Restart("de_library", -320, -300, 2600, MINUS_Z);
  Pickups(p, {{-2800, 0, -2000}, {-2800, 0, -1600}, {-2800, 0, -1200}, {-2800, 0, -800}, {-2800, 0, -400}},
          {{-2100, 0, 1200}, {0, 0, 700}, {2100, 0, 1200}, {-1600, -90, -1100}, {1600, -90, -1100}},
          {3000, -300, 3000}, {{0, -120, -600}, {2800, 0, -2800}, {-3000, -300, 3000}});
  p.GoalItemModel(0x5CADB2C7u, 0, {200, 60, 50});
  return p;
}

// ---- Portside: a harbour front with a bowl, containers, a funbox and the
// basin; the competition fly-in looks down the quay from its +z end.
Park Portside() {
  Look look;
  look.textures = {{PAT_CONCRETE, {110, 120, 130}, {200, 210, 220}}, {PAT_METAL, {150, 60, 40}, {240, 130, 90}},
                   {PAT_METAL, {40, 80, 150}, {120, 170, 240}},      {PAT_PAINT, {170, 180, 200}, {245, 248, 255}},
                   {PAT_HAZARD, {30, 30, 30}, {250, 210, 40}},       {PAT_WOOD, {120, 90, 60}, {210, 170, 120}}};
  look.sky = 0x9CB8D0;
  Park p("port", look, 0, -5000, 8000, 3500);
  const Material quay = p.Mat(0), red = p.Mat(1), blue = p.Mat(2), ramp = p.Mat(3, {200, 220, 255}),
                 hazard = p.Mat(4, {240, 240, 240}, SURF_WALL), wood = p.Mat(5),
                 wall = p.Mat(0, {200, 200, 210}, SURF_WALL), coping = p.Mat(2, {255, 255, 255}, SURF_LIP);
  p.Floor(quay, {{500, -4500, 2000, -1500}});
  p.Pool({500, -4500, 2000, -1500}, 400, 300, p.Mat(0, {120, 150, 180}), wall, true, {40, 90, 150});
  p.Boundary(300, quay, hazard);
  Bowl(p, 4500, -4500, 7500, -1500, 400, ramp, wall, wood, coping);
  // Containers with a gap between, a kicker up to the first.
  p.Block(2500, 0, 3100, 1400, 260, red, red, 16 | 32);
  p.Block(3500, 0, 4100, 1400, 260, blue, blue, 16 | 32);
  p.Kicker(2500, -800, 3100, 0, 260, PLUS_Z, ramp, wall);
  p.Gap(AcrossZ(0, 1400, 3100, -660, -260), AcrossZ(0, 1400, 3550, -660, -260), 3002);
  Funbox(p, 5200, 500, 6600, 1100, 120, false, wood, wall, ramp);
  p.Gap(AcrossZ(500, 1100, 4840, -520, -120), AcrossZ(500, 1100, 6960, -520, -120), 3001);
  p.QuarterPipe(MINUS_X, 7950, -1000, 2500, 400, ramp, wall, wood, coping);
  p.Rail({{1200, -60, 500}, {1200, -60, 2500}}, METAL, p.Mat(2));
  Basics(p, {4000, 0, 2500}, MINUS_Z, {3000, 0, 2800}, {6000, -400, -1500}, "de_bowl", 4000);
  return p;
}

// ---- Metro City: crossing streets, buildings with banks up to their
// roofs and gaps between them, parked cars and the tram rail.
Park Metro() {
  Look look;
  look.textures = {{PAT_CONCRETE, {120, 120, 125}, {210, 210, 215}}, {PAT_ASPHALT, {40, 40, 45}, {210, 205, 170}},
                   {PAT_BRICK, {90, 60, 60}, {190, 150, 140}},       {PAT_METAL, {110, 120, 135}, {215, 225, 235}},
                   {PAT_PAINT, {180, 30, 30}, {250, 90, 80}},        {PAT_STRIPES, {60, 70, 90}, {170, 190, 220}}};
  look.sky = 0xB0A890;
  look.fogStart = 9000;
  Park p("metro", look, -4000, -4000, 4000, 4000);
  const Material walk = p.Mat(0), road = p.Mat(1, {240, 240, 240}, Terrain(0)), brick = p.Mat(2),
                 wall = p.Mat(5, {240, 240, 240}, SURF_WALL), metal = p.Mat(3), ramp = p.Mat(0, {200, 200, 220});
  p.Floor(walk, {}, {{{-4000, -500, 4000, 500}, road}, {{-500, -4000, 500, 4000}, road}});
  p.Boundary(700, walk, wall);
  // Curbs along the streets, a grindable ledge each.
  for (double s : {-1.0, 1.0}) {
    p.Block(-3800, s > 0 ? 500 : -560, -700, s > 0 ? 560 : -500, 30, walk, brick, s > 0 ? 4 : 8);
    p.Block(700, s > 0 ? 500 : -560, 3800, s > 0 ? 560 : -500, 30, walk, brick, s > 0 ? 4 : 8);
  }
  // Rooftop pairs: a bank up to roof A, a gap over to roof B.
  const Material roofA = p.Mat(2, {255, 230, 220}), roofB = p.Mat(2, {220, 230, 255});
  p.Block(1400, 1400, 2300, 3600, 500, walk, roofA);
  p.Block(2700, 1400, 3600, 3600, 500, walk, roofB);
  p.Kicker(1400, 800, 2300, 1400, 500, PLUS_Z, ramp, wall);
  p.Gap(AcrossZ(1400, 3600, 2300, -900, -500), AcrossZ(1400, 3600, 2750, -900, -500), 2401);
  p.Block(-3600, 1400, -1400, 2300, 450, walk, roofB);
  p.Block(-3600, 2700, -1400, 3600, 450, walk, roofA);
  p.Kicker(-800, 1400, -1400, 2300, 450, MINUS_X, ramp, wall);
  p.Gap(AcrossX(-3600, -1400, 2300, -850, -450), AcrossX(-3600, -1400, 2750, -850, -450), 2402);
  p.Block(-3600, -3600, -2700, -1400, 400, walk, roofA);
  p.Block(-2300, -3600, -1400, -1400, 400, walk, roofB);
  p.Kicker(-3600, -800, -2700, -1400, 400, MINUS_Z, ramp, wall);
  p.Gap(AcrossZ(-3600, -1400, -2700, -800, -400), AcrossZ(-3600, -1400, -2250, -800, -400), 2403);
  // Parked cars: a body and a cabin, in red and blue.
  const Material carRed = p.Mat(4), carBlue = p.Mat(5), glass = p.Mat(3, {170, 200, 230});
  for (int i = 0; i < 3; i++) {
    const double x = 1000 + 900 * i;
    p.Block(x, -1300, x + 450, -800, 110, i % 2 ? carBlue : carRed, i % 2 ? carBlue : carRed);
    p.Block(x + 80, -1220, x + 370, -880, 190, glass, glass, 0, 110);
  }
  // The tram rail down the middle of the x street, and a taxi driving its
  // two lanes round and round.
  p.Rail({{-3200, -70, 0}, {3200, -70, 0}}, METAL, metal);
  p.RailGap({-3200, -70, 0}, {3200, -70, 0}, 12409);
  p.SpoolModel("c_taxi");
  p.Car(213, {{-3400, 0, -380}, {3400, 0, -380}, {3400, 0, 380}, {-3400, 0, 380}});
  p.QuarterPipe(MINUS_X, 3950, -3500, -1000, 400, ramp, wall, walk, p.Mat(3, {255, 255, 255}, SURF_LIP));
  // Five hydrant bars to grind, the first in line with the start.
  const Material hydrant = p.Mat(4, {255, 230, 230});
  for (const auto& h : {std::pair{-2400.0, -190.0}, {-3000.0, -1000.0}, {2000.0, 900.0}, {-2000.0, 900.0},
                        {1000.0, -2500.0}})
    p.CountObject(h.first, h.second, h.first + 300, h.second + 80, 60, true, hydrant, hydrant);
  Basics(p, {-3000, 0, -150}, PLUS_X, {-2500, 0, -200}, {2000, -500, 2500}, "de_roof", 4000);
  Pickups(p, {{-2000, 0, -150}, {-1500, 0, -150}, {-1000, 0, -150}, {1000, 0, -150}, {1500, 0, -150}},
          {{1800, -500, 3300}, {3100, -500, 3300}, {-2500, -450, 3000}, {-3200, -400, -2000}, {0, 0, 3000}},
          {-1800, -400, -3300}, {{2000, 0, -2000}, {-2000, 0, -2000}, {3000, 0, 2000}});
  p.GoalItemModel(0x3E2F20CEu, 1, {230, 200, 60});
  return p;
}

// ---- Shoreline: a boardwalk in four sections over the sand, a pool, a
// pier with its rail and a sea wall quarter pipe.
Park Shore() {
  Look look;
  look.textures = {{PAT_SAND, {190, 160, 110}, {250, 230, 180}}, {PAT_PLANKS, {130, 90, 60}, {220, 180, 130}},
                   {PAT_TILES, {60, 130, 180}, {170, 220, 245}}, {PAT_METAL, {140, 140, 140}, {235, 235, 235}},
                   {PAT_PAINT, {200, 80, 60}, {250, 190, 150}},  {PAT_CONCRETE, {160, 160, 150}, {235, 235, 225}}};
  look.sky = 0x70B8F0;
  Park p("shore", look, -4000, -3000, 4000, 3000);
  const Material sand = p.Mat(0), planks = p.Mat(1),
                 wood = p.Mat(1, {220, 200, 180}, SURF_WALL), tiles = p.Mat(2), metal = p.Mat(3),
                 paint = p.Mat(4), stone = p.Mat(5), wall = p.Mat(5, {240, 240, 240}, SURF_WALL);
  p.Floor(sand, {{-2500, 500, -500, 2500}});
  p.Pool({-2500, 500, -500, 2500}, 300, 300, tiles, wall, true);
  p.Boundary(250, stone, wall);
  const double sections[4][2] = {{-3950, -2100}, {-1700, -100}, {300, 1900}, {2300, 3950}};
  for (const auto& s : sections) p.Block(s[0], -1000, s[1], 0, 150, planks, wood, 4 | 8);
  const uint16_t ids[3] = {3601, 3602, 3603};
  for (int i = 0; i < 3; i++)
    p.Gap(AcrossZ(-1000, 0, sections[i][1], -550, -150), AcrossZ(-1000, 0, sections[i + 1][0] + 50, -550, -150),
          ids[i]);
  // The pier and its rail.
  p.Block(2500, 500, 3300, 2900, 150, planks, wood, 16);
  p.Kicker(2500, 0, 3300, 500, 150, PLUS_Z, planks, wood);
  p.Rail({{3000, -210, 700}, {3000, -210, 2700}}, METAL, metal);
  p.RailGap({3000, -210, 700}, {3000, -210, 2700}, 3609);
  // The lifeguard tower, a bank off the boardwalk and the sea wall.
  p.Block(800, 1600, 1300, 2100, 700, paint, p.Mat(4, {240, 240, 240}, SURF_WALL));
  p.Kicker(-1400, -2000, -600, -1000, 150, PLUS_Z, planks, wood);
  p.QuarterPipe(PLUS_Z, -2950, -3500, 3500, 350, p.Mat(5, {220, 230, 240}), wall, stone,
                p.Mat(3, {255, 255, 255}, SURF_LIP));
  // Five buoys on the sand to grind.
  const Material buoy = p.Mat(4, {255, 200, 120});
  for (const auto& b : {std::pair{-3500.0, 1000.0}, {-300.0, 1000.0}, {1500.0, 600.0}, {-3500.0, -2200.0},
                        {0.0, -2200.0}})
    p.CountObject(b.first, b.second, b.first + 300, b.second + 80, 70, true, buoy, buoy);
  Basics(p, {-3500, -150, -500}, PLUS_X, {-3000, 0, -2000}, {2900, -150, 2500}, "de_pier", 3500);
  Pickups(p, {{-3000, -150, -500}, {-2500, -150, -500}, {-900, -150, -500}, {-500, -150, -500}, {1000, -150, -500}},
          {{-1500, 300, 1500}, {1050, -700, 1850}, {2900, -150, 2000}, {-3000, 0, 2000}, {3000, 0, -2000}},
          {3500, -150, -500}, {{0, 0, 1500}, {-1900, -400, -500}, {2100, -400, -500}});
  p.GoalItemModel(0x45CE056Cu, 1, {250, 170, 170});
  return p;
}

// ---- Rampengrund: a hall of ramps for judged heats: a halfpipe, a
// pyramid, funboxes and a vert wall; the fly-in looks at it from afar.
Park Rampengrund() {
  Look look;
  look.textures = {{PAT_PLANKS, {150, 110, 70}, {235, 200, 150}}, {PAT_PAINT, {90, 120, 160}, {200, 220, 245}},
                   {PAT_WOOD, {110, 80, 50}, {200, 160, 110}},    {PAT_METAL, {110, 120, 135}, {215, 225, 235}},
                   {PAT_STRIPES, {120, 30, 30}, {230, 200, 190}}};
  look.sky = 0x5A6C8C;
  look.fogStart = 30000;
  look.fogRange = 16000;
  // The fly-in starts 4000 up at (-59000, 18000) looking along -z: the
  // hall stands 8000 to 16000 units before it.
  Park p("rg", look, -4000, -4000, 4000, 4000, -59000, 6000);
  const Material floor = p.Mat(0), ramp = p.Mat(1), wood = p.Mat(2), wall = p.Mat(4, {240, 240, 240}, SURF_WALL),
                 side = p.Mat(2, {230, 230, 230}, SURF_WALL), coping = p.Mat(3, {255, 255, 255}, SURF_LIP);
  p.Floor(floor);
  p.Boundary(1200, wood, wall);
  // The halfpipe: two quarter pipes facing each other along x.
  p.QuarterPipe(PLUS_X, -3950, -3500, -500, 500, ramp, side, wood, coping);
  p.QuarterPipe(MINUS_X, -1300, -3500, -500, 500, ramp, side, wood, coping);
  p.Gap(AcrossZ(-3500, -500, -3300, -1700, -900), AcrossZ(-3500, -500, -1950, -1700, -900), 2107);
  // The pyramid: a block with a kicker up each side.
  p.Block(1000, 1000, 2000, 2000, 180, wood, side, 4 | 8 | 16 | 32);
  p.Kicker(1000, 400, 2000, 1000, 180, PLUS_Z, ramp, side);
  p.Kicker(1000, 2000, 2000, 2600, 180, MINUS_Z, ramp, side);
  p.Kicker(400, 1000, 1000, 2000, 180, PLUS_X, ramp, side);
  p.Kicker(2000, 1000, 2600, 2000, 180, MINUS_X, ramp, side);
  p.Gap(AcrossX(1000, 2000, 400, -580, -180), AcrossX(1000, 2000, 2600, -580, -180), 2102);
  Funbox(p, 1200, -2600, 2600, -2000, 140, false, wood, side, ramp);
  p.QuarterPipe(MINUS_Z, 3950, -3500, 3500, 450, ramp, side, wood, coping);
  p.QuarterPipe(MINUS_X, 3950, -3500, 500, 800, ramp, side, wood, coping);  // the vert wall
  p.Rail({{-800, -60, 1000}, {-800, -60, 3000}}, METAL, p.Mat(3));
  Basics(p, {0, 0, -3000}, PLUS_Z, {-500, 0, -3000}, {1500, -180, 1500}, "de_pyramid", 4000);
  return p;
}

// ---- Old Town: cobbles, three canals to jump, a bridge with its rail, a
// fountain square with a shop window, an arcade and a gate.
Park OldTown() {
  Look look;
  look.textures = {{PAT_COBBLE, {90, 85, 80}, {200, 190, 175}}, {PAT_BRICK, {120, 80, 50}, {220, 170, 120}},
                   {PAT_TILES, {50, 90, 80}, {140, 190, 170}},  {PAT_METAL, {60, 60, 60}, {180, 180, 170}},
                   {PAT_CONCRETE, {170, 160, 140}, {240, 230, 210}}};
  look.sky = 0xC8B8A0;
  Park p("oldtown", look, -4000, -4000, 4000, 4000);
  const Material cobble = p.Mat(0), brick = p.Mat(1), wall = p.Mat(1, {240, 240, 240}, SURF_WALL),
                 canal = p.Mat(2), iron = p.Mat(3), stone = p.Mat(4);
  const Park::Rect c1{-4000, -2000, 4000, -1500}, c2{-4000, 1500, 4000, 2000}, c3{2500, -1000, 3000, 1000};
  p.Floor(cobble, {c1, c2, c3});
  p.Pool(c1, 250, 120, canal, wall, true, {50, 100, 110});
  p.Pool(c2, 250, 120, canal, wall, true, {50, 100, 110});
  p.Pool(c3, 250, 120, canal, wall, true, {50, 100, 110});
  p.Boundary(500, stone, wall);
  // Canal 1 is jumped from the kickers before it, either side of the bridge.
  for (double s : {-1.0, 1.0}) {
    p.Kicker(s > 0 ? 800 : -1600, -2500, s > 0 ? 1600 : -800, -2050, 120, PLUS_Z, stone, wall);
    p.Gap(AcrossX(s > 0 ? 600 : -3500, s > 0 ? 3500 : -600, -2000, -900, 0),
          AcrossX(s > 0 ? 600 : -3500, s > 0 ? 3500 : -600, -1500, -900, 0), 2501);
  }
  p.Gap(AcrossX(-3500, 3500, 1500, -900, 0), AcrossX(-3500, 3500, 2000, -900, 0), 2502);
  p.Gap(AcrossZ(-1000, 1000, 2500, -900, 0), AcrossZ(-1000, 1000, 3000, -900, 0), 2503);
  // The bridge over the first canal, banked up from both sides, its rail
  // along the +x parapet.
  p.Block(-500, -2100, 500, -1400, 100, stone, brick);
  p.Kicker(-500, -2700, 500, -2100, 100, PLUS_Z, stone, wall);
  p.Kicker(-500, -1400, 500, -800, 100, MINUS_Z, stone, wall);
  p.Rail({{460, -160, -2600}, {460, -160, -900}}, METAL, iron);
  p.RailGap({460, -160, -2600}, {460, -160, -900}, 2509);
  // The fountain square, the arcade along -x and the gate.
  p.Block(-600, 300, 600, 1000, 110, p.Mat(2, {200, 230, 255}), stone, 4 | 8 | 16 | 32);
  p.Block(-3900, -1200, -3300, 1200, 600, brick, wall);
  p.Block(-3300, -1200, -3000, 1200, 60, stone, brick, 32);
  p.Block(1200, 2600, 1400, 2800, 500, stone, wall);
  p.Block(2200, 2600, 2400, 2800, 500, stone, wall);
  p.Block(1200, 2600, 2400, 2800, 500, brick, wall, 0, 380);
  p.QuarterPipe(MINUS_Z, 3950, -3000, 0, 350, stone, wall, brick, p.Mat(3, {255, 255, 255}, SURF_LIP));
  // A shop window on the square, to ride through.
  p.Window(-2200, -700, -320, 330, p.Mat(1, {230, 190, 150}), {170, 215, 245});
  p.Restart("de_window", -2800, 0, -510, PLUS_X);
  // Five lamp plinths to grind.
  const Material lamp = p.Mat(3, {250, 240, 200});
  for (const auto& l : {std::pair{-2000.0, 500.0}, {1700.0, 500.0}, {-1200.0, -3600.0}, {2000.0, 2300.0},
                        {-2500.0, 3000.0}})
    p.CountObject(l.first, l.second, l.first + 300, l.second + 80, 70, true, lamp, lamp);
  Basics(p, {0, 0, -3300}, PLUS_Z, {-1500, 0, -3300}, {0, -110, 650}, "de_fountain", 4000);
  Pickups(p, {{-2000, 0, -1000}, {-1500, 0, -700}, {-1000, 0, -400}, {-500, 0, -100}, {0, 0, 200}},
          {{0, -100, -1750}, {2750, 0, -1300}, {-3150, -60, 0}, {1800, 0, 3400}, {3500, 0, 3500}},
          {1800, -500, 2700}, {{-2000, 0, 3000}, {2000, 0, 0}, {0, 0, -3500}});
  p.GoalItemModel(0x46734B28u, 2, {230, 190, 60});
  return p;
}

// ---- The Arena: a bull ring of quarter pipes round a sandy floor, a
// pyramid in the middle for the heats; the fly-in looks down from above.
Park Arena() {
  Look look;
  look.textures = {{PAT_DIRT, {170, 120, 70}, {235, 190, 130}}, {PAT_STRIPES, {170, 30, 30}, {250, 240, 220}},
                   {PAT_PAINT, {200, 160, 110}, {250, 230, 200}}, {PAT_WOOD, {120, 70, 40}, {210, 150, 100}},
                   {PAT_METAL, {110, 120, 135}, {215, 225, 235}}};
  look.sky = 0xE0A060;
  Park p("arena", look, -3500, -3500, 3500, 3500);
  const Material dirt = p.Mat(0), stripes = p.Mat(1, {240, 240, 240}, SURF_WALL), ramp = p.Mat(2), wood = p.Mat(3),
                 side = p.Mat(3, {230, 230, 230}, SURF_WALL), coping = p.Mat(4, {255, 255, 255}, SURF_LIP);
  p.Floor(dirt);
  p.Boundary(1000, wood, stripes);
  Bowl(p, -3450, -3450, 3450, 3450, 500, ramp, side, wood, coping);
  // The middle: a pyramid with a rail over its top, and corner kickers.
  p.Block(-500, -500, 500, 500, 160, wood, side, 4 | 8 | 16 | 32);
  p.Kicker(-500, -1000, 500, -500, 160, PLUS_Z, ramp, side);
  p.Kicker(-500, 500, 500, 1000, 160, MINUS_Z, ramp, side);
  p.Kicker(-1000, -500, -500, 500, 160, PLUS_X, ramp, side);
  p.Kicker(500, -500, 1000, 500, 160, MINUS_X, ramp, side);
  p.Gap(AcrossX(-500, 500, -1000, -560, -160), AcrossX(-500, 500, 1000, -560, -160), 4502);
  for (double s : {-1.0, 1.0}) {
    p.Kicker(2000 * s - 300, 2000 * s - 300, 2000 * s + 300, 2000 * s + 300, 150, s > 0 ? PLUS_Z : MINUS_Z, ramp, side);
    p.Kicker(2000 * s - 300, -2000 * s - 300, 2000 * s + 300, -2000 * s + 300, 150, s > 0 ? MINUS_Z : PLUS_Z, ramp,
             side);
  }
  p.Rail({{-1800, -60, 0}, {-1100, -60, 0}}, METAL, p.Mat(4));
  p.Rail({{1100, -60, 0}, {1800, -60, 0}}, METAL, p.Mat(4));
  Basics(p, {0, 0, -2500}, PLUS_Z, {-1000, 0, -2500}, {0, -160, 0}, "de_ring", 3500);
  return p;
}

// ---- Sky Drop: an air base: a launch tower with a long drop ramp, a kicker
// over the runway, hangars and a radar mast.
Park SkyDrop() {
  Look look;
  look.textures = {{PAT_ASPHALT, {50, 55, 50}, {240, 240, 230}}, {PAT_METAL, {90, 110, 90}, {180, 200, 170}},
                   {PAT_HAZARD, {30, 30, 30}, {250, 210, 40}},   {PAT_PAINT, {150, 160, 170}, {230, 235, 240}},
                   {PAT_GRASS, {80, 110, 40}, {160, 190, 90}}};
  look.sky = 0x8CC8FF;
  look.fogStart = 12000;
  Park p("skydrop", look, -4000, -5000, 4000, 5000);
  const Material runway = p.Mat(0), metal = p.Mat(1), hazard = p.Mat(2, {240, 240, 240}, SURF_WALL),
                 ramp = p.Mat(3), wall = p.Mat(1, {230, 230, 230}, SURF_WALL), grass = p.Mat(4);
  p.Floor(runway, {}, {{{-4000, -5000, -1500, 5000}, grass}, {{1500, -5000, 4000, 5000}, grass}});
  p.Boundary(400, metal, hazard);
  // The tower and its drop ramp towards +z.
  p.Block(-800, -4900, 800, -3800, 1200, metal, hazard);
  p.Kicker(-800, -3800, 800, -1400, 1200, MINUS_Z, ramp, wall);
  p.Kicker(-600, 0, 600, 500, 220, PLUS_Z, ramp, wall);
  p.Gap(AcrossX(-600, 600, 500, -620, -220), AcrossX(-600, 600, 1600, -400, 0), 1106);
  // Hangars with a bank up each, and the radar mast.
  p.Block(-3800, 1000, -2200, 3500, 450, metal, wall, 16 | 32);
  p.Kicker(-3800, 400, -2200, 1000, 450, PLUS_Z, ramp, wall);
  p.Block(2200, -1500, 3800, 1500, 350, metal, wall, 16 | 32);
  p.Kicker(1600, -1500, 2200, 1500, 350, PLUS_X, ramp, wall);
  p.Block(2800, 3000, 3100, 3300, 1600, hazard, hazard);
  p.QuarterPipe(MINUS_Z, 4950, -1400, 1400, 450, ramp, wall, metal, p.Mat(1, {255, 255, 255}, SURF_LIP));
  p.Rail({{-1200, -60, 1000}, {-1200, -60, 4000}}, METAL, metal);
  Basics(p, {0, -1200, -4400}, PLUS_Z, {-1000, 0, -1000}, {3000, -350, 0}, "de_hangar", 4000);
  return p;
}

// ---- Cloud Park: pastel platforms stepping up over a floor of cloud,
// banks between them, rainbow rails and a halo rail.
Park Cloud() {
  Look look;
  look.textures = {{PAT_CLOUD, {120, 140, 200}, {255, 255, 255}}, {PAT_PAINT, {220, 120, 170}, {255, 220, 240}},
                   {PAT_PAINT, {100, 160, 230}, {210, 235, 255}}, {PAT_STRIPES, {240, 180, 40}, {255, 250, 200}},
                   {PAT_TILES, {120, 200, 140}, {220, 255, 225}}};
  look.sky = 0x78A8F0;
  Park p("cloud", look, -3500, -3500, 3500, 3500);
  const Material cloud = p.Mat(0), pink = p.Mat(1), blue = p.Mat(2), gold = p.Mat(3), mint = p.Mat(4),
                 wall = p.Mat(2, {240, 240, 240}, SURF_WALL);
  p.Floor(cloud);
  p.Boundary(400, cloud, wall);
  // Platforms stepping up: each banked from the one below.
  p.Block(-3000, 1000, -1000, 3000, 200, pink, wall, 4 | 32);
  p.Kicker(-3000, 400, -1000, 1000, 200, PLUS_Z, pink, wall);
  p.Block(-500, 1500, 1500, 3000, 450, blue, wall, 16 | 4);
  p.Kicker(-1000, 1500, -500, 3000, 250, PLUS_X, blue, wall, 200);
  p.Block(2000, -1000, 3000, 3000, 700, mint, wall, 16);
  p.Kicker(1500, -1000, 2000, 1000, 700, PLUS_X, mint, wall);
  p.Gap(AcrossZ(1500, 3000, 1500, -850, -450), AcrossZ(1500, 3000, 2050, -1100, -700), 4005);
  p.Rail({{-2500, -80, -2500}, {-1500, -200, -1500}, {-500, -80, -500}}, METAL, gold);
  p.Rail({{500, -100, -2500}, {1500, -100, -2500}, {1500, -100, -1500}, {500, -100, -1500}}, METAL, gold, true);
  p.QuarterPipe(PLUS_Z, -3450, -3000, 3000, 400, blue, wall, pink, p.Mat(3, {255, 255, 255}, SURF_LIP));
  Basics(p, {0, 0, -2600}, PLUS_Z, {-1500, 0, -2600}, {2500, -700, 2500}, "de_summit", 3500);
  return p;
}

// ---- Hill Bomb: a long road downhill in three slopes with flat landings,
// kickers on the landings, curbs and a guard rail down its side.
Park Hill() {
  Look look;
  look.textures = {{PAT_ASPHALT, {45, 45, 50}, {240, 240, 240}}, {PAT_CONCRETE, {150, 150, 140}, {225, 225, 215}},
                   {PAT_GRASS, {50, 100, 40}, {140, 190, 90}},   {PAT_METAL, {120, 130, 140}, {220, 225, 230}},
                   {PAT_HAZARD, {200, 60, 20}, {250, 240, 230}}};
  look.sky = 0xA8D0F0;
  look.fogStart = 12000;
  Park p("hill", look, -1500, -6000, 1500, 6000);
  p.SetLongRails(true);
  const Material road = p.Mat(0), curb = p.Mat(1), wall = p.Mat(2, {240, 240, 240}, SURF_WALL), metal = p.Mat(3),
                 cone = p.Mat(4), ramp = p.Mat(1, {230, 230, 240});
  // Heights up: slope 1800 -> 1200, landing, 1200 -> 600, landing, 600 -> 0, flat.
  p.Slope(-1500, 1500, -6000, -3000, 1800, 1200, road);
  p.Slope(-1500, 1500, -3000, -2000, 1200, 1200, road);
  p.Slope(-1500, 1500, -2000, 1000, 1200, 600, road);
  p.Slope(-1500, 1500, 1000, 2000, 600, 600, road);
  p.Slope(-1500, 1500, 2000, 5000, 600, 0, road);
  p.Slope(-1500, 1500, 5000, 6000, 0, 0, road);
  p.Boundary(2100, curb, wall);
  // Kickers on the landings and at the foot, each a hill gap.
  p.Kicker(-500, -2700, 500, -2300, 150, PLUS_Z, ramp, wall, 1200);
  p.Gap(AcrossX(-500, 500, -2300, -1750, -1350), AcrossX(-500, 500, -1500, -1550, -1150), 2700);
  p.Kicker(-500, 1300, 500, 1700, 150, PLUS_Z, ramp, wall, 600);
  p.Gap(AcrossX(-500, 500, 1700, -1150, -750), AcrossX(-500, 500, 2500, -950, -550), 2705);
  p.Kicker(-500, 5200, 500, 5600, 180, PLUS_Z, ramp, wall);
  p.Gap(AcrossX(-500, 500, 5600, -580, -180), AcrossX(-500, 500, 5950, -400, 0), 2710);
  // The guard rail down the +x side, following the road.
  const std::vector<P> guard = {{1300, -1860, -5800}, {1300, -1260, -3000}, {1300, -1260, -2000},
                                {1300, -660, 1000},   {1300, -660, 2000},   {1300, -60, 5000}};
  p.Rail(guard, METAL, metal, false, 0);
  p.RailGap(guard[3], guard[4], 2701);
  // Curbs on the landings and cones down the slope.
  p.Block(-1300, -2900, -900, -2100, 1230, curb, curb, 32, 1200);
  p.Block(-1300, 1100, -900, 1900, 630, curb, curb, 32, 600);
  // The slalom's five cone bars down the first slope, to grind.
  for (int i = 0; i < 5; i++) {
    const double z = -5500 + 600 * i, h = 1800 - (z + 6000) * 0.2, low = 1800 - (z + 300 + 6000) * 0.2;
    p.CountObject(-700 + 300 * (i % 2), z, -640 + 300 * (i % 2), z + 300, h + 60, false, cone, cone, low - 10);
  }
  Basics(p, {0, -1800 + 40, -5700}, PLUS_Z, {-600, -1800 + 40, -5700}, {0, -600, 1500}, "de_landing", 3000);
  Pickups(p, {{-800, -1250, -2500}, {-400, -1250, -2100}, {0, -650, 1200}, {400, -650, 1800}, {0, 0, 5500}},
          {{900, -1250, -2500}, {900, -650, 1500}, {-900, 0, 5500}, {900, 0, 5800}, {0, -1250, -2200}},
          {-1100, -630, 1500}, {{0, -1500, -4500}, {0, -900, -500}, {0, -300, 3500}});
  p.GoalItemModel(0xB17481CCu, 1, {80, 200, 250});
  return p;
}

// ---- Skate Park: an indoor park: a bowl at the far end, a halfpipe along
// -x, a hubba down a set of stairs, a funbox and ledges; the origin stays
// clear for the fly-in's view along +z.
Park SkatePark() {
  Look look;
  look.textures = {{PAT_PAINT, {150, 150, 160}, {225, 225, 235}}, {PAT_PAINT, {60, 110, 170}, {150, 200, 250}},
                   {PAT_WOOD, {120, 90, 60}, {210, 170, 120}},    {PAT_METAL, {110, 120, 135}, {215, 225, 235}},
                   {PAT_BRICK, {80, 80, 90}, {170, 170, 185}},    {PAT_STRIPES, {40, 40, 40}, {240, 90, 40}}};
  look.sky = 0x303848;
  Park p("skpark", look, -4000, -4000, 4000, 4000);
  p.SetLongRails(true);
  const Material floor = p.Mat(0), ramp = p.Mat(1), wood = p.Mat(2), metal = p.Mat(3),
                 wall = p.Mat(4, {240, 240, 240}, SURF_WALL), side = p.Mat(2, {220, 220, 220}, SURF_WALL),
                 coping = p.Mat(3, {255, 255, 255}, SURF_LIP);
  p.Floor(floor);
  p.Boundary(1400, p.Mat(4), wall);
  Bowl(p, -2000, 1600, 2000, 3950, 450, ramp, side, wood, coping);
  p.Gap(AcrossX(-1400, 1400, 2200, -1500, -700), AcrossX(-1400, 1400, 3350, -1500, -700), 2700);
  p.QuarterPipe(PLUS_X, -3950, -3500, 1000, 500, ramp, side, wood, coping);
  p.QuarterPipe(MINUS_X, -1700, -3500, -1000, 500, ramp, side, wood, coping);
  p.Gap(AcrossZ(-3500, -1000, -3300, -1700, -900), AcrossZ(-3500, -1000, -2350, -1700, -900), 2705);
  // The stair set with its hubba: a deck, steps down towards -z.
  p.Block(1500, -1000, 3950, 0, 250, p.Mat(4), wall);
  p.Kicker(1500, 0, 3950, 800, 250, MINUS_Z, ramp, side);
  const auto f = p.Stairs(2200, -1700, 3200, -1000, 250, MINUS_Z, 5, p.Mat(4), wall, true, metal);
  p.RailGap(f.railTop[1], f.railBottom[1], 2701);
  Funbox(p, 300, -3000, 1300, -2400, 130, true, wood, side, ramp);
  p.Gap(AcrossX(300, 1300, -3390, -530, -130), AcrossX(300, 1300, -2010, -530, -130), 2710);
  p.Block(-1200, -600, -300, -500, 60, metal, p.Mat(4), 4 | 8);
  // Five flag boxes to grind.
  const Material flag = p.Mat(5);
  for (const auto& f : {std::pair{2600.0, 2000.0}, {2600.0, 3000.0}, {-3500.0, 2000.0}, {-1000.0, -1500.0},
                        {800.0, -500.0}})
    p.CountObject(f.first, f.second, f.first + 300, f.second + 80, 70, true, flag, flag);
  Basics(p, {0, 0, -3400}, PLUS_Z, {-600, 0, -3400}, {2700, -250, -500}, "de_deck", 4000);
  Pickups(p, {{-1000, 0, -2000}, {-500, 0, -2000}, {0, 0, -2000}, {500, 0, -1500}, {1000, 0, -1500}},
          {{0, 0, 2700}, {-2800, 0, -1200}, {2700, -250, -500}, {800, -130, -2700}, {3500, 0, 3500}},
          {3500, -250, -200}, {{-800, 0, 800}, {800, 0, 800}, {0, 0, -500}});
  p.GoalItemModel(0x42C79E77u, 0, {250, 200, 60});
  return p;
}

// ---- Warehouse: dock sheds indoors: a loading dock with its rail, crate
// stacks with gaps between them, rafters and tall corrugated walls.
Park Warehouse() {
  Look look;
  look.textures = {{PAT_CONCRETE, {100, 100, 95}, {190, 185, 175}}, {PAT_STRIPES, {90, 100, 110}, {170, 180, 190}},
                   {PAT_WOOD, {140, 100, 60}, {220, 180, 120}},     {PAT_HAZARD, {30, 30, 30}, {250, 210, 40}},
                   {PAT_METAL, {100, 110, 120}, {200, 210, 220}},   {PAT_PAINT, {150, 140, 120}, {230, 220, 200}}};
  look.sky = 0x404850;
  Park p("ware", look, -4000, -3000, 4000, 3000);
  p.SetLongRails(true);
  const Material floor = p.Mat(0), tin = p.Mat(1, {240, 240, 240}, SURF_WALL), crate = p.Mat(2),
                 crateSide = p.Mat(2, {220, 220, 220}, SURF_WALL), hazard = p.Mat(3), metal = p.Mat(4),
                 ramp = p.Mat(5);
  p.Floor(floor, {}, {{{-4000, 2000, 4000, 3000}, p.Mat(3)}});
  p.Boundary(1500, metal, tin);
  // The loading dock along +z, a bank up to it, and its rail.
  p.Block(-3950, 2000, 3950, 2950, 250, hazard, p.Mat(4, {240, 240, 240}, SURF_WALL), 4);
  p.Kicker(-1000, 1200, 1000, 2000, 250, PLUS_Z, ramp, crateSide);
  p.Rail({{-3500, -310, 2100}, {-1400, -310, 2100}}, METAL, metal);
  p.RailGap({-3500, -310, 2100}, {-1400, -310, 2100}, 2701);
  // Crate stacks: three pairs with a gap between, kickers up to the first.
  const double rows[3] = {-2400, -800, 600};
  const uint16_t ids[3] = {2700, 2705, 2710};
  for (int i = 0; i < 3; i++) {
    const double z = rows[i], h = 200 + 60 * i, xa = -3000 + 2200 * i;
    p.Block(xa, z, xa + 700, z + 700, h, crate, crateSide, 4 | 8);
    p.Block(xa + 1100, z, xa + 1800, z + 700, h, crate, crateSide, 4 | 8);
    p.Kicker(xa - 3 * h, z, xa, z + 700, h, PLUS_X, ramp, crateSide);
    p.Gap(AcrossZ(z, z + 700, xa + 700, -h - 400, -h), AcrossZ(z, z + 700, xa + 1150, -h - 400, -h), ids[i]);
  }
  // Rafters overhead and a quarter pipe against the -x wall.
  for (int i = 0; i < 4; i++) p.Block(-3950 + 2000 * i, -2950, -3750 + 2000 * i, 2950, 1450, metal, metal, 0, 1350);
  p.QuarterPipe(PLUS_X, -3950, -2800, 1800, 450, ramp, crateSide, metal, p.Mat(4, {255, 255, 255}, SURF_LIP));
  // Five loose crates to grind.
  for (const auto& c : {std::pair{2800.0, -2000.0}, {2800.0, -500.0}, {2800.0, 1000.0}, {2000.0, 1600.0},
                        {-3300.0, -2800.0}})
    p.CountObject(c.first, c.second, c.first + 300, c.second + 80, 90, true, crate, crateSide);
  Basics(p, {0, 0, -2500}, PLUS_Z, {500, 0, -2500}, {0, -250, 2500}, "de_dock", 4000);
  Pickups(p, {{-2000, 0, 1500}, {-1000, 0, 1500}, {0, -250, 2500}, {1000, 0, 1500}, {2000, 0, 1500}},
          {{-2650, -200, -2050}, {-450, -260, -450}, {1750, -320, 950}, {3500, -250, 2500}, {-3500, 0, -2500}},
          {-3600, -250, 2600}, {{0, 0, 0}, {3000, 0, -2000}, {-1500, 0, -200}});
  p.GoalItemModel(0xAFB93575u, 0, {240, 80, 200});
  return p;
}

}  // namespace

std::vector<CareerParkFiles> CareerParks_Build() {
  const std::function<Park()> builders[] = {Campus, Portside,  Metro, Shore, Rampengrund, OldTown,
                                            Arena,  SkyDrop,   Cloud, Hill,  SkatePark,   Warehouse};
  std::vector<CareerParkFiles> out;
  for (const auto& build : builders) {
    Park p = build();
    out.push_back({p.Name(), p.PsxBytes(), p.TrgBytes(), p.FaceCount(), p.GapIds(), p.CountObjects()});
  }
  return out;
}

bool CareerParks_WriteDemo(const DemoContext& ctx) {
  std::vector<CareerParkFiles> parks;
  try {
    parks = CareerParks_Build();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "career parks: %s\n", e.what());
    return false;
  }
  for (const CareerParkFiles& p : parks) {
    if (!Content_WriteFile(ctx.stageDir + "/data/" + p.name + ".psx", p.psx.data(), p.psx.size())) return false;
    if (!Content_WriteFile(ctx.stageDir + "/data/" + p.name + ".trg", p.trg.data(), p.trg.size())) return false;
  }
  return true;
}
