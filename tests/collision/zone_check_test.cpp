// Zone chunks from a model file are outside input: every grid that a walk
// could not use safely (too many cells, none, an empty box, cell records past
// the chunk, items that are not there) is refused before the grid is touched.
#include <cctype>
#include <memory>

#include "tests/collision/colfixture.h"
#include "tools/content/psx_writer.h"

namespace coltest {
namespace {

constexpr uint32_t kItems = 4;

std::vector<uint32_t> Words(const psxw::Chunk& c) {
  std::vector<uint32_t> w(c.payload.size() / 4);
  std::memcpy(w.data(), c.payload.data(), w.size() * 4);
  return w;
}

// A 2 x 2 grid over 200 x 200 units: cells {0}, {1, 2}, {}, {3}.
std::vector<uint32_t> Good() {
  return Words(psxw::ZoneChunk(0, 0, 200 << 12, 200 << 12, 2, 2, {{0}, {1, 2}, {}, {3}}));
}

// Items for the environment's region (3) in slot 0, as a loaded level has.
CItem* InstallItems() {
  CItem* items = new CItem[kItems];
  SpoolRegion& r = SpoolRegions[3];
  r.items = items;
  r.itemCount = kItems;
  EnviroSlots[0] = 3;
  return items;
}

// The words in a heap block of their own, as a loaded chunk lies.
uint32_t* HeapCopy(const std::vector<uint32_t>& w) {
  auto* chunk = static_cast<uint32_t*>(Mem_Alloc(uint32_t(w.size() * 4), 0, 1));
  std::memcpy(chunk, w.data(), w.size() * 4);
  return chunk;
}

struct CheckCase {
  const char* what;
  void (*spoil)(std::vector<uint32_t>&);
  bool accepted;
  const char* report;  // nullptr: none expected
};

class ZoneCheck : public CollisionTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ZoneCheck, RefusesWhatAWalkCouldNotUse) {
  const CheckCase& c = GetParam();
  std::vector<uint32_t> w = Good();
  c.spoil(w);
  // Exactly the chunk's bytes, so a read past them is caught under ASan.
  std::unique_ptr<uint32_t[]> copy(new uint32_t[w.size()]);
  std::memcpy(copy.get(), w.data(), w.size() * 4);
  const std::vector<uint32_t> before = w;
  EXPECT_EQ(M3dZone_Check(copy.get(), uint32_t(w.size() * 4), kItems), c.accepted ? 1 : 0) << c.what;
  EXPECT_EQ(std::memcmp(copy.get(), before.data(), before.size() * 4), 0) << c.what << ": the check wrote";
  if (c.report) {
    EXPECT_GE(CountReports(c.report), 1) << c.what;
  } else {
    EXPECT_TRUE(Reports().empty()) << c.what;
  }
}

void SetCounts(std::vector<uint32_t>& w, uint32_t nx, uint32_t nz) { w[4] = (nx & 0xFFFF) | nz << 16; }

INSTANTIATE_TEST_SUITE_P(
    Table, ZoneCheck,
    ::testing::Values(
        CheckCase{"good", [](std::vector<uint32_t>&) {}, true, nullptr},
        CheckCase{"twenty by twenty", [](std::vector<uint32_t>& w) {
                    w = Words(psxw::ZoneChunk(0, 0, 400 << 12, 400 << 12, 20, 20, {}));
                  }, true, nullptr},
        CheckCase{"21 wide", [](std::vector<uint32_t>& w) {
                    w = Words(psxw::ZoneChunk(0, 0, 420 << 12, 420 << 12, 21, 1, {}));
                  }, false, "ZONE WIDTH TOO LARGE"},
        CheckCase{"21 deep", [](std::vector<uint32_t>& w) {
                    w = Words(psxw::ZoneChunk(0, 0, 420 << 12, 420 << 12, 1, 21, {}));
                  }, false, "ZONE HEIGHT\tTOO LARGE"},
        CheckCase{"no cells across", [](std::vector<uint32_t>& w) { SetCounts(w, 0, 2); }, false, nullptr},
        CheckCase{"no cells deep", [](std::vector<uint32_t>& w) { SetCounts(w, 2, 0); }, false, nullptr},
        CheckCase{"negative count", [](std::vector<uint32_t>& w) { SetCounts(w, 0xFFFF, 2); }, false, nullptr},
        CheckCase{"empty box", [](std::vector<uint32_t>& w) { w[2] = w[0]; }, false, "Zone box empty"},
        CheckCase{"cells of no size", [](std::vector<uint32_t>& w) { w[2] = 1; }, false, "Zone box empty"},
        CheckCase{"item past the array", [](std::vector<uint32_t>& w) { w[5 + 3] = kItems; }, false,
                  "Zone item index out of range"},
        CheckCase{"count past the chunk", [](std::vector<uint32_t>& w) { w[5 + 2] = 0xFFFFFFFFu; }, false,
                  "Zone cells run past the chunk"},
        CheckCase{"last cell cut", [](std::vector<uint32_t>& w) { w.pop_back(); }, false,
                  "Zone cells run past the chunk"},
        CheckCase{"header only", [](std::vector<uint32_t>& w) { w.resize(5); }, false,
                  "Zone cells run past the chunk"},
        CheckCase{"shorter than the header", [](std::vector<uint32_t>& w) { w.resize(4); }, false,
                  "Zone chunk too short"},
        CheckCase{"list not ended", [](std::vector<uint32_t>& w) { w[5 + 4] = 7; }, false,
                  "Zone cell list not ended"}),
    [](const ::testing::TestParamInfo<CheckCase>& i) {
      std::string n;
      for (const char* p = i.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

// Through the build: a refused chunk keeps the grid that was there and is
// left as it was; an accepted one points its cells at the region's items.
TEST_F(CollisionTest, BuildRefusesABadChunkAndKeepsTheGrid) {
  CItem* items = InstallItems();
  const std::vector<uint32_t> good = Good();
  uint32_t* chunk = HeapCopy(good);
  ASSERT_EQ(M3dZone_Build(0, chunk, uint32_t(good.size() * 4)), 1);
  ASSERT_TRUE(M3dZoneGrid.present);
  EXPECT_EQ(M3dZoneGrid.cellSize, 100 << 12);
  const uint32_t* cell = M3dZone_Cell(1, 0);  // the second cell of the first row
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(GameMem_Ptr<CItem>(cell[0]), &items[1]);
  EXPECT_EQ(GameMem_Ptr<CItem>(cell[1]), &items[2]);
  EXPECT_EQ(cell[2], 0u);
  EXPECT_EQ(M3dZone_Cell(0, 1)[0], 0u);

  std::vector<uint32_t> bad = Good();
  bad[5 + 3] = 9;
  uint32_t* badChunk = HeapCopy(bad);
  EXPECT_EQ(M3dZone_Build(0, badChunk, uint32_t(bad.size() * 4)), 0);
  EXPECT_EQ(std::memcmp(badChunk, bad.data(), bad.size() * 4), 0);
  EXPECT_TRUE(M3dZoneGrid.present);
  EXPECT_EQ(M3dZone_Cell(1, 0), cell);

  // A slot without an environment builds nothing either.
  EXPECT_EQ(M3dZone_Build(1, chunk, uint32_t(good.size() * 4)), 0);
  EnviroSlots[0] = -1;
  EXPECT_EQ(M3dZone_Build(0, chunk, uint32_t(good.size() * 4)), 0);
  EXPECT_GE(CountReports("Zone chunk outside the environment"), 1);

  M3dZone_Clear(0);
  EXPECT_EQ(M3dZone_Cell(1, 0), nullptr);
  Mem_Free(badChunk);
  Mem_Free(chunk);
  delete[] items;
}

// A chunk its caller wrote builds the same grid as through the check; one
// whose header a walk could not use goes the checked way and is refused.
TEST_F(CollisionTest, WrittenChunkBuildsTheSameGridAndABadHeaderIsRefused) {
  CItem* items = InstallItems();
  const std::vector<uint32_t> good = Good();
  const uint32_t bytes = uint32_t(good.size() * 4);
  uint32_t* a = HeapCopy(good);
  uint32_t* b = HeapCopy(good);
  ASSERT_EQ(M3dZone_Build(0, a, bytes), 1);
  const ZoneGrid checked = M3dZoneGrid;
  ASSERT_EQ(M3dZone_BuildWritten(0, b, bytes), 1);
  EXPECT_EQ(M3dZoneGrid.cellSize, checked.cellSize);
  EXPECT_EQ(M3dZoneGrid.nx, checked.nx);
  EXPECT_EQ(M3dZoneGrid.nz, checked.nz);
  EXPECT_EQ(std::memcmp(a, b, bytes), 0);  // the same item addresses in place
  for (int32_t x = 0; x < 2; x++)
    for (int32_t z = 0; z < 2; z++) EXPECT_EQ(M3dZone_Cell(x, z) - b, checked.cells[x][z] - a) << x << "," << z;

  std::vector<uint32_t> bad = Good();
  bad[2] = bad[0];  // an empty box
  std::memcpy(b, bad.data(), bytes);
  EXPECT_EQ(M3dZone_BuildWritten(0, b, bytes), 0);
  EXPECT_GE(CountReports("Zone box empty"), 1);
  EXPECT_EQ(std::memcmp(b, bad.data(), bytes), 0);
  EXPECT_EQ(M3dZone_Cell(1, 0), checked.cells[1][0] - a + b);  // the grid as it was
  M3dZone_Clear(0);
  EnviroSlots[0] = -1;
  Mem_Free(b);
  Mem_Free(a);
  delete[] items;
}

}  // namespace
}  // namespace coltest
