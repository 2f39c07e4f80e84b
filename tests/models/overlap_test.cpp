// Model records of one file that share bytes: the fix-ups of one would
// rewrite another's header, vertices or faces. Each case is a park file (the
// box park of these tests, and the demo park) with one or two u16 or u32
// fields changed so that a model reaches into its neighbour; every one must
// be refused whole at load, with nothing left behind.
#include <string>
#include <vector>

#include "tests/models/box_park.h"
#include "tests/models/models_fixture.h"

namespace {

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }

enum class Spoil {
  Vertices,     // the vertex count reaches the next model, face count 0
  Normals,      // the normal count reaches the next model, face count 0
  SameOffset,   // the next model's offset is this one's
  IntoFaces,    // the next model starts at this one's last face
  LongLastFace  // this model's last face runs into the next model
};
const char* const kSpoilNames[] = {"vertices", "normals", "same offset", "into faces", "long last face"};

class Overlap : public ModelsFixture {};

}  // namespace

TEST_F(Overlap, OverlappingModelRecordsRefuseTheFile) {
  struct Park {
    const char* name;
    psxw::File file;
  } parks[] = {{"box park", BoxPark()}, {"demo park", psxw::DemoPark()}};
  int cases = 0;
  for (const Park& park : parks) {
    const std::vector<uint8_t> good = psxw::Write(park.file);
    const size_t table = 12 + 36 * park.file.items.size() + 4;
    const uint32_t models = Get32(good, table - 4);
    ASSERT_EQ(models, park.file.models.size()) << park.name;
    ASSERT_GE(models, 5u) << park.name;
    for (uint32_t m = 0; m < 4; m++) {
      const uint32_t mo = Get32(good, table + 4 * m);
      const uint32_t next = Get32(good, table + 4 * (m + 1));
      ASSERT_GT(next, mo);
      const uint32_t nv = Get16(good, mo + 2), nn = Get16(good, mo + 4), nf = Get16(good, mo + 6);
      ASSERT_GT(nf, 0u);
      uint32_t lastFace = mo + 28 + 8 * (nv + nn);
      for (uint32_t k = 0; k + 1 < nf; k++) lastFace += Get16(good, lastFace + 2);
      const uint16_t reach = uint16_t((next - mo) / 8 + 1);  // entries of 8 bytes from the model's start
      for (Spoil s : {Spoil::Vertices, Spoil::Normals, Spoil::SameOffset, Spoil::IntoFaces, Spoil::LongLastFace}) {
        std::vector<uint8_t> b = good;
        switch (s) {
          case Spoil::Vertices:
            Put16(b, mo + 2, reach);
            Put16(b, mo + 6, 0);
            break;
          case Spoil::Normals:
            Put16(b, mo + 4, reach);
            Put16(b, mo + 6, 0);
            break;
          case Spoil::SameOffset:
            Put32(b, table + 4 * (m + 1), mo);
            break;
          case Spoil::IntoFaces:
            Put32(b, table + 4 * (m + 1), lastFace);
            break;
          case Spoil::LongLastFace:
            Put16(b, lastFace + 2, uint16_t(next - lastFace + 32));
            break;
        }
        const std::string what = std::string(park.name) + ": " + kSpoilNames[int(s)] + " of model " + std::to_string(m);
        WriteBytes("data/park.psx", b.data(), b.size());
        const int32_t r = Spool_PSX("park", 1, 0, 1);
        ASSERT_GE(r, 0) << what;
        Spool_Sync();
        EXPECT_EQ(SpoolRegions[r].name[0], 0) << what;
        EXPECT_EQ(SpoolRegions[r].data, nullptr) << what;
        EXPECT_EQ(EnviroSlots[0], -1) << what;
        EXPECT_EQ(EnviroItemList, nullptr) << what;
        EXPECT_EQ(M3dZoneGrid.present, 0) << what;
        for (uint32_t c : park.file.textureChecksums) EXPECT_EQ(Spool_FindTexture(c), nullptr) << what;
        EXPECT_TRUE(Saw("PSX park refused")) << what;
        ClearLines();
        cases++;
      }
    }
    EXPECT_EQ(Used(), 0) << park.name;

    // The file as written still loads.
    WriteBytes("data/park.psx", good.data(), good.size());
    const int32_t r = Spool_PSX("park", 1, 0, 1);
    Spool_Sync();
    EXPECT_EQ(SpoolRegions[r].state, SPOOL_STATE_PROCESSED) << park.name;
    Spool_ClearEnviros();
  }
  EXPECT_EQ(cases, 40);
}
