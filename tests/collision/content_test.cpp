// Collision over an environment model file written by the content library
// and loaded through the spool queue: the zone grid comes from the file's
// zone chunk, the trigger checksums from its model checksums.
#include <gtest/gtest.h>

#include <cmath>

#include "game/engine/collide.h"
#include "game/engine/utils.h"
#include "tests/collision/colfixture.h"
#include "tests/models/models_fixture.h"
#include "tools/content/psx_writer.h"

namespace {

using coltest::ModelSpec;
using coltest::U;

// Writes a four-model level to a file, loads it through the spool and checks that lines, ground
// height, line of sight and triggers work on the result. ToFileModel turns the fixture's ModelSpec
// into the writer's types, and ContentLevel::SetUp writes, queues and syncs before a test body
// runs. The trigger hook is a plain function, so it records into a static list that SetUp empties
// for the next test.
std::vector<uint32_t>& Triggered() {
  static std::vector<uint32_t> v;
  return v;
}
void RecordTrigger(uint32_t checksum) { Triggered().push_back(checksum); }

// Packs the box as ModelSpec::Bytes does but has no case for an empty model, so s needs at least
// one vertex.
psxw::Model ToFileModel(const ModelSpec& s, uint32_t checksum) {
  psxw::Model m;
  m.checksum = checksum;
  int16_t lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
  double r = 0;
  for (const coltest::V3& p : s.verts) {
    psxw::Vertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    m.vertices.push_back(v);
    const int16_t c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], c[i]);
      hi[i] = std::max(hi[i], c[i]);
    }
    r = std::max(r, std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
  }
  for (int i = 0; i < 3; ++i) m.box[i] = uint32_t(uint16_t(lo[i])) << 16 | uint16_t(hi[i]);
  // Rounded up so that the sphere holds the farthest vertex: the wall's corner (220, -100, 0) is
  // about 241.7 away and gives 242.
  m.radius = int32_t(std::ceil(r)) << 12;
  for (const coltest::V3& n : s.normals) {
    psxw::Vertex v;
    v.x = n.x;
    v.y = n.y;
    v.z = n.z;
    m.normals.push_back(v);
  }
  for (const ModelSpec::Face& f : s.faces) {
    psxw::Face face;
    face.flags = uint16_t(0x0080 | (f.tri ? 0x10 : 0));
    std::memcpy(face.v, f.v, 4);
    face.normal = f.normal;
    // The collision flags occupy bits 16..31, so the shift loses none of them.
    face.word14 = uint16_t(f.flags >> 16);
    m.faces.push_back(face);
  }
  return m;
}

class ContentLevel : public ModelsFixture {
 protected:
  void SetUp() override {
    ModelsFixture::SetUp();
    Math_InitAtanTable();
    ColFlag20Only = ColFlag21Faces = ColFlag22Toggle = ColLineOfSight = 0;
    EnvironmentalObjectList = nullptr;
    savedHook_ = ColijTriggerHook;
    ColijTriggerHook = RecordTrigger;
    Triggered().clear();

    // A 2 x 2 grid over [0, 200] x [0, 200]: floor, 45-degree slope, wall
    // with a trigger face in front of it.
    std::vector<ModelSpec> m(4);
    m[0].Floor(0, 0, 100, 100, 0);
    m[1].Quad({0, 0, 0}, {100, -100, 0}, {0, 0, 100}, {100, -100, 100}, {-2896, -2896, 0});
    // The item's position moves local z 0 to world z 150. Facing -z, the wall stops lines that run
    // towards +z.
    m[2].Quad({-20, -100, 0}, {220, -100, 0}, {-20, 0, 0}, {220, 0, 0}, {0, 0, -4096});
    m[3].Quad({110, -100, 120}, {190, -100, 120}, {110, 0, 120}, {190, 0, 120}, {0, 0, -4096}, FACE_TRIGGER);
    psxw::File f;
    for (size_t i = 0; i < m.size(); ++i) f.models.push_back(ToFileModel(m[i], 0x5EED0000u + uint32_t(i)));
    const int32_t pos[4][3] = {{0, 0, 0}, {100, 0, 0}, {0, 0, 150}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
      psxw::Item it;
      for (int k = 0; k < 3; ++k) it.pos[k] = pos[i][k] << 12;
      it.model = uint16_t(i);
      f.items.push_back(it);
    }
    // Cells run along x first: floor, slope, wall, then wall and trigger. The wall spans both far
    // cells, so both list it.
    f.chunks.push_back(psxw::ZoneChunk(0, 0, 200 << 12, 200 << 12, 2, 2, {{0}, {1}, {2}, {2, 3}}));
    // The file must exist before its load is queued, and the queue must be drained before a test
    // reads the region's items.
    WriteModel("colpark", f);
    region_ = Spool_PSX("colpark", 1, 0, 1);
    Spool_Sync();
  }
  void TearDown() override {
    ColijTriggerHook = savedHook_;
    ModelsFixture::TearDown();
  }
  // Needs a loaded region: a region_ of -1 would index before the array, hence the ASSERT_GE that
  // opens the tests.
  CItem* Item(int i) { return &SpoolRegions[region_].items[i]; }
  static CollisionLine Cast(const CVector& a, const CVector& b, bool triggers = false) {
    CollisionLine line{};
    line.start = a;
    line.end = b;
    M3dColij_SetupLine(&line);
    line.reportTriggers = triggers ? 1 : 0;
    M3dZone_Collide(&line, 1);
    return line;
  }

  int32_t region_ = -1;
  void (*savedHook_)(uint32_t) = nullptr;
};

TEST_F(ContentLevel, TheFileBuildsTheGrid) {
  ASSERT_GE(region_, 0);
  EXPECT_EQ(EnviroSlots[0], region_);
  EXPECT_TRUE(M3dZoneGrid.present);
  EXPECT_EQ(M3dZoneGrid.nx, 2);
  EXPECT_EQ(M3dZoneGrid.cellSize, 100 << 12);
}

TEST_F(ContentLevel, FloorSlopeAndWall) {
  ASSERT_GE(region_, 0);
  const CollisionLine floor = Cast(U(50, -100, 50), U(50, 100, 50));
  ASSERT_EQ(floor.hitItem, Item(0));
  EXPECT_EQ(floor.hitPoint.y, 0);
  EXPECT_EQ(Cast(U(50, 100, 50), U(50, -100, 50)).hitItem, nullptr);

  bool found = false;
  EXPECT_NEAR(Utils_GetGroundHeight(U(50, -20, 50), 100, 100, &found), 0, 4096);
  EXPECT_TRUE(found);
  // The slope lies under this point, as the cast below shows, yet it does not count as ground. -1
  // is also a possible 20.12 height, so found tells the two apart.
  EXPECT_EQ(Utils_GetGroundHeight(U(150, -100, 50), 200, 200, &found), -1);
  EXPECT_FALSE(found);
  EXPECT_EQ(Cast(U(150, -200, 50), U(150, 100, 50)).hitItem, Item(1));

  EXPECT_EQ(Utils_HasLineOfSight(U(50, -40, 100), U(50, -40, 190)), 0);
  // The wall's top is at y -100, so a line at -150 passes over it.
  EXPECT_EQ(Utils_HasLineOfSight(U(50, -150, 100), U(50, -150, 190)), 1);
}

TEST_F(ContentLevel, TriggerFaceRunsTheFilesChecksum) {
  ASSERT_GE(region_, 0);
  // Crosses the trigger face at z 120, then the wall at 150: the trigger is reported, but the hit
  // is the wall.
  const CollisionLine l = Cast(U(150, -40, 105), U(150, -40, 190), true);
  EXPECT_EQ(l.hitItem, Item(2));
  ASSERT_EQ(Triggered().size(), 1u);
  EXPECT_EQ(Triggered()[0], 0x5EED0003u);
  EXPECT_EQ(EnviroReplaceSlot, 1);
}

}  // namespace
