// Model records of one file that share bytes: the fix-ups of one would
// rewrite another's header, vertices or faces. Each case is the demo park
// with two u16 or u32 fields changed so that a model reaches into its
// neighbour; every one must be refused whole at load, with nothing left
// behind.
#include <string>
#include <vector>

#include "tests/models/models_fixture.h"

namespace {

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }

enum class Spoil {
  Vertices,     // vertex count 8 -> 0x30, face count 0
  Normals,      // normal count 14 -> 0x40, face count 0
  SameOffset,   // the next model's offset is this one's
  IntoFaces,    // the next model starts at this one's last face
  LongLastFace  // this model's last face runs into the next model
};

struct Case {
  Spoil spoil;
  uint32_t model;  // 0..3: each has a neighbour behind it
};

std::string Name(const Case& c) {
  static const char* names[] = {"vertices", "normals", "same offset", "into faces", "long last face"};
  return std::string(names[int(c.spoil)]) + " of model " + std::to_string(c.model);
}

class Overlap : public ModelsFixture {};

}  // namespace

TEST_F(Overlap, OverlappingModelRecordsRefuseTheFile) {
  const psxw::File park = psxw::DemoPark();
  const std::vector<uint8_t> good = psxw::Write(park);
  const size_t table = 12 + 36 * park.items.size() + 4;
  ASSERT_EQ(Get32(good, table - 4), park.models.size());

  std::vector<Case> cases;
  for (Spoil s : {Spoil::Vertices, Spoil::Normals, Spoil::SameOffset, Spoil::IntoFaces, Spoil::LongLastFace}) {
    for (uint32_t m = 0; m < 4; m++) cases.push_back({s, m});
  }
  ASSERT_EQ(cases.size(), 20u);

  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    const uint32_t mo = Get32(b, table + 4 * c.model);
    const uint32_t next = Get32(b, table + 4 * (c.model + 1));
    const psxw::Model& m = park.models[c.model];
    const uint32_t faces = mo + 28 + 8 * uint32_t(m.vertices.size() + m.normals.size());
    const uint32_t lastFace = faces + 32 * uint32_t(m.faces.size() - 1);
    switch (c.spoil) {
      case Spoil::Vertices:
        Put16(b, mo + 2, 0x30);
        Put16(b, mo + 6, 0);
        break;
      case Spoil::Normals:
        Put16(b, mo + 4, 0x40);
        Put16(b, mo + 6, 0);
        break;
      case Spoil::SameOffset:
        Put32(b, table + 4 * (c.model + 1), mo);
        break;
      case Spoil::IntoFaces:
        Put32(b, table + 4 * (c.model + 1), lastFace);
        break;
      case Spoil::LongLastFace:
        Put16(b, lastFace + 2, uint16_t(next - lastFace + 32));
        break;
    }
    WriteBytes("data/park.psx", b.data(), b.size());
    const int32_t r = Spool_PSX("park", 1, 0, 1);
    ASSERT_GE(r, 0) << Name(c);
    Spool_Sync();
    EXPECT_EQ(SpoolRegions[r].name[0], 0) << Name(c);
    EXPECT_EQ(SpoolRegions[r].data, nullptr) << Name(c);
    EXPECT_EQ(EnviroSlots[0], -1) << Name(c);
    EXPECT_EQ(EnviroItemList, nullptr) << Name(c);
    EXPECT_EQ(M3dZoneGrid.present, 0) << Name(c);
    EXPECT_EQ(Spool_FindTexture(0x5A110001u), nullptr) << Name(c);
    EXPECT_TRUE(Saw("PSX park refused")) << Name(c);
    ClearLines();
  }
  EXPECT_EQ(Used(), 0);

  // The file as written still loads.
  WriteBytes("data/park.psx", good.data(), good.size());
  const int32_t r = Spool_PSX("park", 1, 0, 1);
  Spool_Sync();
  EXPECT_EQ(SpoolRegions[r].state, SPOOL_STATE_PROCESSED);
}
