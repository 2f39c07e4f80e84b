// The demo park as the content tool writes it, loaded through the spool
// queue: the zone grid, ground under the start, the kicker and the decks,
// the faces' surface flags and terrain types, the trigger faces and the
// trigger file that names the same checksums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/engine/collide.h"
#include "game/engine/utils.h"
#include "game/world/rail.h"
#include "game/world/trig.h"
#include "pc/fixmath.h"
#include "tests/models/models_fixture.h"
#include "game/skater/roster.h"
#include "tools/content/demo.h"
#include "tools/content/psx_writer.h"
#include "tools/content/trg_writer.h"

namespace {

CVector U(int32_t x, int32_t y, int32_t z) { return CVector{x * 4096, y * 4096, z * 4096}; }

std::vector<uint32_t>& Triggered() {
  static std::vector<uint32_t> v;
  return v;
}
void RecordTrigger(uint32_t checksum) { Triggered().push_back(checksum); }

// The face's flag half-word: the upper half of its fourth word.
uint16_t SurfaceOf(const CollisionLine& l) { return uint16_t(l.hitFace[14] | l.hitFace[15] << 8); }

class DemoPark : public ModelsFixture {
 protected:
  void SetUp() override {
    ModelsFixture::SetUp();
    Math_InitAtanTable();
    ColFlag20Only = ColFlag21Faces = ColFlag22Toggle = ColLineOfSight = 0;
    EnvironmentalObjectList = nullptr;
    savedHook_ = ColijTriggerHook;
    ColijTriggerHook = RecordTrigger;
    Triggered().clear();
    // The demo steps write their loose files straight into the program folder.
    const DemoContext ctx{root + "/out", root};
    ASSERT_TRUE(PsxWriter_WriteDemo(ctx));
    ASSERT_TRUE(TrgWriter_WriteDemo(ctx));
    region_ = Spool_PSX("park", SPOOL_MODE_ENVIRO, 0, 1);
    Spool_Sync();
  }
  void TearDown() override {
    ColijTriggerHook = savedHook_;
    ColFlag21Faces = 0;
    ModelsFixture::TearDown();
  }
  static CollisionLine Cast(const CVector& a, const CVector& b, bool triggers = false) {
    CollisionLine line{};
    line.start = a;
    line.end = b;
    M3dColij_SetupLine(&line);
    line.reportTriggers = triggers ? 1 : 0;
    M3dZone_Collide(&line, 0);
    M3dColij_FinishLine(&line);
    return line;
  }

  int32_t region_ = -1;
  void (*savedHook_)(uint32_t) = nullptr;
};

TEST_F(DemoPark, LoadsAsTheEnvironmentWithItsZoneGrid) {
  ASSERT_GE(region_, 0);
  EXPECT_EQ(SpoolRegions[region_].state, SPOOL_STATE_PROCESSED);
  EXPECT_EQ(EnviroSlots[0], region_);
  ASSERT_EQ(M3dZoneGrid.present, 1);
  EXPECT_LE(M3dZoneGrid.nx, ZONE_MAX_CELLS);
  EXPECT_LE(M3dZoneGrid.nz, ZONE_MAX_CELLS);
  // Square cells over the level's 6000-unit box.
  EXPECT_EQ(int64_t(M3dZoneGrid.cellSize) * M3dZoneGrid.nx, int64_t(6000) << 12);
  EXPECT_EQ(int64_t(M3dZoneGrid.cellSize) * M3dZoneGrid.nz, int64_t(6000) << 12);
  for (CItem* it = EnviroItemList; it; it = it->mNext) EXPECT_NE(Spool_GetItemModel(it), nullptr);
}

TEST_F(DemoPark, GroundUnderTheStartTheKickerAndTheDecks) {
  ASSERT_GE(region_, 0);
  struct Case {
    const char* what;
    int32_t x, z, y;
  };
  const Case cases[] = {
      {"floor at the start", 0, -2400, 0},
      {"floor beside the kicker", 600, -1300, 0},
      // The slope rises 160 over 400 along +z from z = -1500.
      {"kicker, a quarter up", 0, -1400, -40},
      {"kicker, near its top", 0, -1150, -140},
      {"deck A", 1200, 700, -250},
      {"deck B", 1200, 1800, -250},
      {"tower top", -2000, 1800, -1300},
      {"floor in the gap between the decks", 1200, 1300, 0},
  };
  for (const Case& c : cases) {
    bool found = false;
    const int32_t y = Utils_GetGroundHeight(U(c.x, c.y - 50, c.z), 100, 100, &found);
    EXPECT_TRUE(found) << c.what;
    EXPECT_NEAR(y, c.y * 4096, 2 * 4096) << c.what;
  }
  // Over the pit there is no ground near the floor's level.
  bool found = true;
  Utils_GetGroundHeight(U(-1250, -50, -750), 100, 200, &found);
  EXPECT_FALSE(found);
}

TEST_F(DemoPark, FacesCarryTheirSurfaceFlagsAndTerrain) {
  ASSERT_GE(region_, 0);
  struct Case {
    const char* what;
    CVector a, b;
    int lipsSolid;     // the first collision filter switch, as the skater sets it
    int32_t hitAxis;   // 0 x, 1 y, 2 z: where the hit point must lie
    int32_t hitAt;
    uint16_t set, clear;
    int terrain;
  };
  const Case cases[] = {
      // The curve: radius 400 from z 2500 (x -2500) at the floor to 2900 (x -2900) at its top.
      // Over its top edge an undrawn vert plane stands; the curve itself is ridden, not vert.
      {"quarter pipe 1 near its top: not vert", U(0, -380, 2000), U(0, -380, 3100), 1, 2, 2900, 0, 0x140, 0},
      {"quarter pipe 1 low on its curve: not vert", U(0, -20, 2000), U(0, -20, 3100), 1, 2, 2625, 0, 0x40, 0},
      {"quarter pipe 1 above its coping: vert", U(0, -900, 2000), U(0, -900, 3100), 1, 2, 2900, 0x40, 0x100, 0},
      {"quarter pipe 2 above its coping: vert", U(-2000, -2300, 0), U(-3100, -2300, 0), 1, 0, -2900, 0x40, 0x100, 0},
      {"coping lip", U(0, -600, 2915), U(0, 100, 2915), 1, 1, -400, 0x20, 0x40, 0},
      {"wallride wall", U(2500, -200, -1000), U(3100, -200, -1000), 1, 0, 2900, 0x100, 0x80, 0},
      {"no-wallride wall", U(0, -100, -2500), U(0, -100, -3100), 1, 2, -2900, 0x180, 0, 0},
      {"ledge side", U(1500, -30, -1200), U(1500, -30, -700), 1, 2, -900, 0x100, 0, 0},
      {"ledge top", U(1500, -200, -850), U(1500, 100, -850), 1, 1, -60, 0, 0x100, 0},
      {"concrete floor", U(0, -100, 0), U(0, 100, 0), 1, 1, 0, 0, 0x100, 0},
      {"dirt", U(-750, -100, 500), U(-750, 100, 500), 1, 1, 0, 0, 0, 3},
      {"grass", U(-2000, -100, -2000), U(-2000, 100, -2000), 1, 1, 0, 0, 0, 5},
      {"gravel", U(2000, -100, -2000), U(2000, 100, -2000), 1, 1, 0, 0, 0, 6},
  };
  for (const Case& c : cases) {
    ColFlag21Faces = c.lipsSolid;
    const CollisionLine l = Cast(c.a, c.b);
    ASSERT_NE(l.hitItem, nullptr) << c.what;
    const int32_t at = c.hitAxis == 0 ? l.hitPoint.x : c.hitAxis == 1 ? l.hitPoint.y : l.hitPoint.z;
    EXPECT_NEAR(at, c.hitAt * 4096, 12 * 4096) << c.what;
    const uint16_t s = SurfaceOf(l);
    EXPECT_EQ(s & c.set, c.set) << c.what;
    EXPECT_EQ(s & c.clear, 0) << c.what;
    EXPECT_EQ((s >> 9) & 15, c.terrain) << c.what;
    // Vert faces are plain vert, not vert-wallride (bit 0x80 of the first word).
    if (c.set & 0x40) {
      EXPECT_EQ(l.hitFace[0] & 0x80, 0) << c.what;
    }
  }
  // With the lip switch off (everything but the skater) the coping lets the
  // line through to the floor under the quarter pipe.
  ColFlag21Faces = 0;
  const CollisionLine through = Cast(U(0, -600, 2915), U(0, 100, 2915));
  ASSERT_NE(through.hitItem, nullptr);
  EXPECT_NEAR(through.hitPoint.y, 0, 2 * 4096);
}

// The tower's drop is above the landing tolerance of every Landing value a
// skater can have (0 to 10) and no more than 600 units above it.
TEST_F(DemoPark, TheTowerDropLiesPastTheLandingTolerance) {
  ASSERT_GE(region_, 0);
  bool top = false, foot = false;
  const int32_t high = Utils_GetGroundHeight(U(-2000, -1350, 1800), 100, 100, &top);
  const int32_t low = Utils_GetGroundHeight(U(-1700, -50, 1800), 100, 100, &foot);
  ASSERT_TRUE(top && foot);
  const int32_t drop = (low - high) >> 12;
  for (int landing = 0; landing <= 10; landing++) {
    const int32_t tolerance = 963 * (10000 + 70 * landing) / 10000;
    EXPECT_GT(drop, tolerance) << landing;
    EXPECT_LE(drop, tolerance + 600) << landing;
  }
}

TEST_F(DemoPark, TrickObjectsNameParkItemsAndTheGoalItemModelIsInTheFile) {
  ASSERT_GE(region_, 0);
  for (uint32_t c : {trgw::PARK_KICKER_CHECKSUM, trgw::PARK_QP1_CHECKSUM, trgw::PARK_LEDGE_CHECKSUM,
                     trgw::PARK_WALL_CHECKSUM})
    EXPECT_NE(Spool_FindItemByChecksum(c), nullptr) << std::hex << c;
  // Level 0's goal items show the wrench: a model of the file, placed by no item.
  const SpoolRegion& r = SpoolRegions[region_];
  ASSERT_NE(r.modelChecksums, nullptr);
  const uint32_t models = Spool_ModelCount(region_);
  EXPECT_EQ(std::count(r.modelChecksums, r.modelChecksums + models, trgw::PARK_WRENCH_CHECKSUM), 1);
  EXPECT_EQ(Spool_FindItemByChecksum(trgw::PARK_WRENCH_CHECKSUM), nullptr);
}

TEST_F(DemoPark, EveryRailAboveTheFloorIsDrawnAsABarThatBlocksNothing) {
  ASSERT_GE(region_, 0);
  // The rails of the demo's trigger file.
  const std::vector<uint8_t> trg = trgw::DemoParkTrg();
  auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(trg.size()), 0, 1));
  std::memcpy(block, trg.data(), trg.size());
  ASSERT_TRUE(Trig_Install(block, uint32_t(trg.size()), "park"));
  Rail_Init();
  // The park's items whose model's top lies at a rail's height: box words
  // at bytes 12, 16 and 20 of the model, low bound in the high half.
  struct Box {
    int32_t lo[3], hi[3];
  };
  std::vector<Box> boxes;
  for (CItem* it = EnviroItemList; it != nullptr; it = it->mNext) {
    const uint8_t* m = Spool_ModelAt(it->mRegion, it->mModelIndex);
    if (m == nullptr) continue;
    Box b{};
    const int32_t at[3] = {it->mPos.x >> 12, it->mPos.y >> 12, it->mPos.z >> 12};
    for (int k = 0; k < 3; k++) {
      uint32_t w;
      std::memcpy(&w, m + 12 + 4 * k, 4);
      b.lo[k] = at[k] + int16_t(w >> 16);
      b.hi[k] = at[k] + int16_t(w & 0xFFFF);
    }
    boxes.push_back(b);
  }
  int raised = 0;
  for (CRail* r = RailList; r != nullptr; r = r->mNext) {
    const int32_t y = r->mMin[1] >> 12;
    if (y != -40) continue;  // the ledge's and the coping's rails are their own models' edges
    raised++;
    bool drawn = false;
    for (const Box& b : boxes)
      drawn = drawn || (b.lo[1] >= y - 2 && b.lo[1] <= y + 2 && b.lo[0] <= (r->mMin[0] >> 12) &&
                        b.hi[0] >= (r->mMax[0] >> 12) && b.lo[2] <= (r->mMin[2] >> 12) &&
                        b.hi[2] >= (r->mMax[2] >> 12));
    EXPECT_TRUE(drawn) << "rail from node " << r->mStartNode;
  }
  // The handrail, the bent rail, the square, the branch and its arm that the
  // branch's walk does not follow, the switched rail.
  EXPECT_EQ(raised, 6);
  // A line through the handrail's bar, along the floor, hits nothing of it.
  const CollisionLine l = Cast(U(-700, -36, -1700), U(-500, -36, -1700));
  EXPECT_EQ(l.hitItem, nullptr);
  Rail_DeleteAll();
  Trig_Free();
}

TEST_F(DemoPark, TheItemsFileHoldsEveryPickupModelByItsChecksum) {
  const int32_t items = Spool_PSX("items", SPOOL_MODE_MODEL, 0, 1);
  Spool_Sync();
  ASSERT_GE(items, 0);
  const SpoolRegion& r = SpoolRegions[items];
  ASSERT_NE(r.modelChecksums, nullptr);
  const uint32_t* all = r.modelChecksums;
  const uint32_t n = Spool_ModelCount(items);
  // S, K, A, T, E, the cash icons of 50, 100 and 250, the tape.
  for (uint32_t c : {0x311D55D4u, 0x2328A71Cu, 0x2EBF22CAu, 0x34524351u, 0x29B68A16u, 0x260F4F80u, 0xCC4E141Fu,
                     0x694ED947u, 0x7C1B2C4Au})
    EXPECT_EQ(std::count(all, all + n, c), 1) << std::hex << c;
}

TEST_F(DemoPark, TriggerFacesReportTheirChecksumsAndBlockNothing) {
  ASSERT_GE(region_, 0);
  ColFlag21Faces = 1;
  struct Case {
    const char* what;
    CVector a, b;
    std::vector<uint32_t> want;
    int32_t solidY;  // the solid face the line still meets, or 1 for none
  };
  const Case cases[] = {
      {"falling into the pit", U(-1250, -100, -750), U(-1250, 800, -750), {trgw::PARK_PIT_CHECKSUM}, 600},
      {"over the gap from deck A to deck B", U(1200, -300, 1000), U(1200, -300, 1700),
       {trgw::PARK_GAP_START_CHECKSUM, trgw::PARK_GAP_END_CHECKSUM}, 1},
      {"off the kicker's top", U(0, -200, -1200), U(0, -200, -1000), {trgw::PARK_PULSE_CHECKSUM}, 1},
      {"rolling across the floor from the start", U(0, -30, -2400), U(0, -30, -1600), {}, 1},
      {"jumping the pit", U(-1250, -100, -1100), U(-1250, -100, -400),
       {trgw::PARK_PIT_GAP_START_CHECKSUM, trgw::PARK_PIT_GAP_END_CHECKSUM}, 1},
      {"grinding the handrail", U(-600, -65, -2100), U(-600, -65, -1300),
       {trgw::PARK_HANDRAIL_START_CHECKSUM, trgw::PARK_HANDRAIL_END_CHECKSUM}, 1},
      {"grinding the bent rail's straight", U(600, -65, -2300), U(600, -65, -1820),
       {trgw::PARK_BENT_START_CHECKSUM, trgw::PARK_BENT_END_CHECKSUM}, 1},
  };
  for (const Case& c : cases) {
    Triggered().clear();
    const CollisionLine l = Cast(c.a, c.b, true);
    std::vector<uint32_t> got = Triggered(), want = c.want;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.what;
    if (c.solidY == 1) {
      EXPECT_EQ(l.hitItem, nullptr) << c.what;
    } else {
      ASSERT_NE(l.hitItem, nullptr) << c.what;
      EXPECT_NEAR(l.hitPoint.y, c.solidY * 4096, 2 * 4096) << c.what;
    }
  }
  // A skater pushing along +z from the start meets the kicker's slope, and
  // over it the far quarter pipe.
  const CollisionLine run = Cast(U(0, -100, -2400), U(0, -100, 3100));
  ASSERT_NE(run.hitItem, nullptr);
  EXPECT_NEAR(run.hitPoint.z, -1250 * 4096, 12 * 4096);
  const CollisionLine over = Cast(U(0, -300, -1000), U(0, -300, 3100));
  ASSERT_NE(over.hitItem, nullptr);
  EXPECT_GT(over.hitPoint.z, 2500 * 4096);
  EXPECT_LT(over.hitPoint.z, 2900 * 4096);
}

// ---- the trigger file, read here from the layout ----

struct TrgNode {
  uint16_t type;
  uint32_t at, end;
};

class DemoParkTrg : public ::testing::Test {
 protected:
  void SetUp() override {
    b_ = trgw::DemoParkTrg();
    ASSERT_GE(b_.size(), 18u);
    const uint16_t n = U16(8);
    for (uint32_t i = 0; i < n; i++) {
      const uint32_t at = U32(12 + 4 * i);
      const uint32_t end = i + 1 < n ? U32(12 + 4 * (i + 1)) : uint32_t(b_.size());
      nodes_.push_back({U16(at), at, end});
    }
  }
  uint16_t U16(size_t at) const { return uint16_t(b_.at(at) | b_.at(at + 1) << 8); }
  uint32_t U32(size_t at) const { return uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16; }
  static uint32_t Up4(uint32_t v) { return (v + 3) & ~3u; }
  // A restart's name and Y angle.
  std::string RestartName(const TrgNode& n) const {
    const uint32_t links = n.at + 2, pos = Up4(links + 2 + 2 * U16(links));
    std::string s;
    for (uint32_t p = pos + 12 + 6; b_.at(p) != 0; p++) s += char(b_[p]);
    return s;
  }
  int16_t RestartAngleY(const TrgNode& n) const {
    const uint32_t links = n.at + 2, pos = Up4(links + 2 + 2 * U16(links));
    return int16_t(U16(pos + 14));
  }
  // A command point's links, checksum and list words up to the end word.
  struct Point {
    std::vector<uint16_t> links;
    uint32_t checksum;
    uint32_t list;
  };
  Point PointOf(const TrgNode& n) const {
    Point p;
    const uint16_t count = U16(n.at + 2);
    for (uint16_t i = 0; i < count; i++) p.links.push_back(U16(n.at + 4 + 2 * i));
    const uint32_t c = Up4(n.at + 4 + 2 * count);
    p.checksum = U32(c);
    p.list = c + 4;
    return p;
  }
  std::vector<uint8_t> b_;
  std::vector<TrgNode> nodes_;
};

TEST_F(DemoParkTrg, HeaderOffsetsAndTerminator) {
  EXPECT_EQ(std::string(b_.begin(), b_.begin() + 4), "_TRG");
  EXPECT_EQ(U32(4), 2u);
  ASSERT_GE(nodes_.size(), 2u);
  uint32_t prev = 12 + 4 * uint32_t(nodes_.size());
  for (const TrgNode& n : nodes_) {
    EXPECT_EQ(n.at % 2, 0u);
    EXPECT_GE(n.at, prev);
    prev = n.at;
  }
  EXPECT_EQ(nodes_.back().type, 255);
  EXPECT_EQ(nodes_.back().at + 2, b_.size());
}

TEST_F(DemoParkTrg, AutoexecsRestartsAndCommandPoints) {
  int autoexec = 0, autoexec2 = 0;
  std::vector<std::string> names;
  int start = -1;
  for (size_t i = 0; i < nodes_.size(); i++) {
    const TrgNode& n = nodes_[i];
    if (n.type == trgw::NODE_AUTOEXEC) autoexec++;
    if (n.type == trgw::NODE_AUTOEXEC_2P) autoexec2++;
    if (n.type == trgw::NODE_RESTART) {
      names.push_back(RestartName(n));
      if (names.back() == "start") {
        start = int(i);
        // Placing adds half a turn: heading 0, rolling along +z.
        EXPECT_EQ(RestartAngleY(n), 2048);
      }
    }
  }
  // The park's and the scripted corner's.
  EXPECT_EQ(autoexec, 2);
  EXPECT_EQ(autoexec2, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"start", "RE_2P", "HO_1P", "Ho_A", "de_hidden", "qp_lip"}));
  ASSERT_GE(start, 0);

  // The one-player AUTOEXEC: SpoolEnvironment "park", SetRestart "start", sky,
  // draw distance, fog.
  const TrgNode& a = nodes_[0];
  ASSERT_EQ(a.type, trgw::NODE_AUTOEXEC);
  const std::vector<uint16_t> words = {128, 'p' | 'a' << 8, 'r' | 'k' << 8, 0, 140, 's' | 't' << 8, 'a' | 'r' << 8,
                                       't', 202};
  for (size_t i = 0; i < words.size(); i++) EXPECT_EQ(U16(a.at + 2 + 2 * i), words[i]) << i;
  EXPECT_EQ(U16(a.at + 2 + 2 * 11), 200);
  EXPECT_EQ(U16(a.at + 2 + 2 * 14), 104);
  EXPECT_EQ(U16(a.at + 2 + 2 * 18), 0xFFFF);
  // The far park fades to the sky: the draw-distance word is the sky colour
  // with red and blue exchanged, as the fog colour is kept.
  const uint32_t sky = uint32_t(U16(a.at + 2 + 2 * 9)) << 16 | U16(a.at + 2 + 2 * 10);
  const uint32_t fog = uint32_t(U16(a.at + 2 + 2 * 12)) << 16 | U16(a.at + 2 + 2 * 13);
  EXPECT_EQ((fog & 0xFF) << 16 | (fog & 0xFF00) | (fog >> 16 & 0xFF), sky);
  EXPECT_NE(sky, 0u);
  // The fog's range (the third word halved) is a power of two, and it starts
  // (two thirds of the second) so that it ends beyond the park's 6000-unit side.
  const uint32_t range = U16(a.at + 2 + 2 * 17) / 2u, fogStart = U16(a.at + 2 + 2 * 16) * 2u / 3u;
  EXPECT_NE(range, 0u);
  EXPECT_EQ(range & (range - 1), 0u);
  EXPECT_GT(fogStart + range, 6000u);

  std::map<uint32_t, Point> points;
  std::map<uint32_t, size_t> pointNode;
  for (size_t i = 0; i < nodes_.size(); i++)
    if (nodes_[i].type == trgw::NODE_COMMAND_POINT) {
      points[PointOf(nodes_[i]).checksum] = PointOf(nodes_[i]);
      pointNode[PointOf(nodes_[i]).checksum] = i;
    }
  // The pit: KILLVESK, linked to "start" alone.
  ASSERT_TRUE(points.count(trgw::PARK_PIT_CHECKSUM));
  const Point& pit = points[trgw::PARK_PIT_CHECKSUM];
  EXPECT_EQ(pit.links, (std::vector<uint16_t>{uint16_t(start)}));
  EXPECT_EQ(U16(pit.list), 152);
  EXPECT_EQ(U16(pit.list + 2), 0xFFFF);
  // The gap: the start trigger opens it towards the end trigger's checksum.
  ASSERT_TRUE(points.count(trgw::PARK_GAP_START_CHECKSUM) && points.count(trgw::PARK_GAP_END_CHECKSUM));
  const Point& g = points[trgw::PARK_GAP_START_CHECKSUM];
  EXPECT_EQ(U16(g.list), 201);
  EXPECT_EQ(U32(Up4(g.list + 2)), trgw::PARK_GAP_END_CHECKSUM);
  EXPECT_EQ(U16(Up4(g.list + 2) + 4), trgw::PARK_GAP_ID);
  const Point& ge = points[trgw::PARK_GAP_END_CHECKSUM];
  EXPECT_EQ(U16(ge.list), 201);
  EXPECT_EQ(U32(Up4(ge.list + 2)), 0u);
  // The kicker pulses the relay; the relay's pulse-count block pulses an object node.
  ASSERT_TRUE(points.count(trgw::PARK_PULSE_CHECKSUM) && points.count(trgw::PARK_RELAY_CHECKSUM));
  const Point& k = points[trgw::PARK_PULSE_CHECKSUM];
  ASSERT_EQ(k.links.size(), 1u);
  EXPECT_EQ(k.links[0], pointNode[trgw::PARK_RELAY_CHECKSUM]);
  EXPECT_EQ(U16(k.list), 134);
  EXPECT_EQ(U16(k.list + 4), 3);
  const Point& r = points[trgw::PARK_RELAY_CHECKSUM];
  ASSERT_EQ(r.links.size(), 1u);
  ASSERT_LT(r.links[0], nodes_.size());
  EXPECT_EQ(nodes_[r.links[0]].type, trgw::NODE_OBJECT);
  const std::vector<uint16_t> relay = {134, 65535, 148, 1, 3, 149, 0xFFFF};
  for (size_t i = 0; i < relay.size(); i++) EXPECT_EQ(U16(r.list + 2 * i), relay[i]) << i;
}

TEST_F(DemoParkTrg, TheCareerGapsAreRowsOfLevelZerosListAndTheTrickObjectsNameTheParkItems) {
  std::map<uint32_t, Point> points;
  std::map<uint32_t, uint16_t> trickObs;  // checksum -> node type
  for (const TrgNode& n : nodes_) {
    if (n.type == trgw::NODE_COMMAND_POINT) points[PointOf(n).checksum] = PointOf(n);
    if (n.type == trgw::NODE_TRICKOB || n.type == trgw::NODE_GOALOB) trickObs[PointOf(n).checksum] = n.type;
  }
  EXPECT_EQ(trickObs[trgw::PARK_KICKER_CHECKSUM], trgw::NODE_TRICKOB);
  EXPECT_EQ(trickObs[trgw::PARK_QP1_CHECKSUM], trgw::NODE_TRICKOB);
  EXPECT_EQ(trickObs[trgw::PARK_LEDGE_CHECKSUM], trgw::NODE_TRICKOB);
  EXPECT_EQ(trickObs[trgw::PARK_WALL_CHECKSUM], trgw::NODE_GOALOB);
  // Each gap's id, as its start point opens it, names a row of level 0
  // (ids 2700..2799) of the career list with the kind and flags it needs:
  // plain, a goal gap, the trick gap and grind gaps (credited on the rail).
  struct Case {
    uint32_t start;
    uint16_t kind, flags;
  } cases[] = {{trgw::PARK_GAP_START_CHECKSUM, GAPKIND_PLAIN, 0x01},
               {trgw::PARK_PIT_GAP_START_CHECKSUM, GAPKIND_GOAL, 0x01},
               {trgw::PARK_HANDRAIL_START_CHECKSUM, GAPKIND_TRICK, 0x08},
               {trgw::PARK_BENT_START_CHECKSUM, GAPKIND_PLAIN, 0x08},
               {trgw::PARK_QP1_CHECKSUM, GAPKIND_PLAIN, 0x04}};
  for (const Case& c : cases) {
    ASSERT_TRUE(points.count(c.start)) << std::hex << c.start;
    const Point& p = points[c.start];
    ASSERT_EQ(U16(p.list), 201) << std::hex << c.start;
    const uint16_t id = U16(Up4(p.list + 2) + 4);
    EXPECT_GE(id, 2700);
    EXPECT_LE(id, 2799);
    const GapRow* row = nullptr;
    for (const GapRow* r = CareerGapList; r->mId != GAP_ID_END; r++)
      if (r->mId == id) row = r;
    ASSERT_NE(row, nullptr) << id;
    EXPECT_EQ(row->mKind, c.kind) << id;
    EXPECT_EQ(row->mFlags, c.flags) << id;
  }
}

}  // namespace
