// The park editor's module entries: the build for play, the region given
// back, the save image for the in-level save, and entries past the table.
#include <gtest/gtest.h>

#include <cstring>

#include "game/editor/LevelGen.h"
#include "game/world/trig.h"
#include "tests/editor/level_fixture.h"
#include "tests/engine_basics/report_capture.h"

namespace {

using ModuleEntries = LevelBuild;

TEST_F(ModuleEntries, GenerateReleaseAndSave) {
  Put(20, 4, 0, 114);
  Put(10, 10, 0, 5);
  Editor_LoadModule();
  EXPECT_EQ(Editor_CallModule(1, nullptr), 1);
  Editor_UnloadModule();
  // Level, trigger file and rails stay; the generator is gone.
  ASSERT_GE(ParkMap.mGeneratedRegion, 0);
  const int32_t region = ParkMap.mGeneratedRegion;
  EXPECT_STREQ(SpoolRegions[region].name, "edit");
  EXPECT_EQ(EnviroSlots[0], region);
  ASSERT_NE(TrigFileData, nullptr);
  EXPECT_STREQ(Trig_String(Trig_RestartName(0)), "HO_1P");
  // The save image of the park played.
  ParkSaveRequest request{nullptr, 0};
  Editor_CallModule(3, &request);
  ASSERT_NE(request.mBuffer, nullptr);
  EXPECT_EQ(int32_t(request.mSize), LevelGen_ParkImageSize(1));
  EXPECT_EQ(U32At(request.mBuffer), PARK_SAVE_VERSION);
  // Entry 2: the region is free again and forgotten.
  Editor_CallModule(2, nullptr);
  EXPECT_EQ(ParkMap.mGeneratedRegion, -1);
  EXPECT_EQ(SpoolRegions[region].name[0], 0);
  // Read back into an empty map it gives the same pieces.
  LevelGen_ResetParkMap(1);
  int32_t size = -1, theme = -1;
  ASSERT_EQ(LevelGen_ReadParkSave(request.mBuffer, request.mSize, &size, &theme), 1);
  EXPECT_EQ(ParkMap.mGridTab[10][10].mId[0], 5);
  EXPECT_EQ(ParkMap.mGridTab[4][20].mId[0], 114);
  Mem_Free(request.mBuffer);
  EXPECT_EQ(Editor_CallModule(4, nullptr), 4);
  EXPECT_EQ(Editor_CallModule(17, nullptr), 17);
}

TEST_F(ModuleEntries, NoFreeRegionFailsTheBuild) {
  char saved[MAXPSXS][sizeof SpoolRegions[0].name];
  for (int32_t i = 0; i < MAXPSXS; i++) {
    std::memcpy(saved[i], SpoolRegions[i].name, sizeof saved[i]);
    if (SpoolRegions[i].name[0] == 0) std::snprintf(SpoolRegions[i].name, sizeof SpoolRegions[i].name, "busy%d", int(i));
  }
  ClearLines();
  EXPECT_EQ(Editor_CallModule(1, nullptr), 0);
  EXPECT_TRUE(Saw("Too many PSX files loaded"));
  EXPECT_EQ(ParkMap.mGeneratedRegion, -1);
  EXPECT_EQ(TrigFileData, nullptr);
  for (int32_t i = 0; i < MAXPSXS; i++) std::memcpy(SpoolRegions[i].name, saved[i], sizeof saved[i]);
}

}  // namespace

#include "game/engine/collide.h"

namespace {

TEST_F(ModuleEntries, TheBuiltParkHasGround) {
  Put(10, 12, 0, 114, 1);
  ASSERT_EQ(Editor_CallModule(1, nullptr), 1);
  // Straight down through the start cell's middle and through a cell of
  // bare floor.
  for (const int32_t x : {-510, 2000}) {
    CollisionLine l{};
    l.start = CVector{x * 4096, -300 * 4096, -170 * 4096};
    l.end = CVector{x * 4096, 300 * 4096, -170 * 4096};
    M3dColij_SetupLine(&l);
    M3dZone_Collide(&l, 1);
    EXPECT_NE(l.hitItem, nullptr) << x;
    EXPECT_EQ(l.hitPoint.y >> 12, 0) << x;
  }
}

// A one-level piece stands 170 units above the floor: a line straight down
// onto it stops on its top, not on the floor under it.
TEST_F(ModuleEntries, ABuiltPiecesTopIsGround) {
  Put(10, 8, 0, 44);  // a low single rail piece
  ASSERT_EQ(Editor_CallModule(1, nullptr), 1);
  // The middle of cell (10, 8): x = (10 - 12) x 340 + 170, z = (12 - 8) x 340 - 170.
  CollisionLine l{};
  l.start = CVector{-510 * 4096, -300 * 4096, 1190 * 4096};
  l.end = CVector{-510 * 4096, 300 * 4096, 1190 * 4096};
  M3dColij_SetupLine(&l);
  M3dZone_Collide(&l, 1);
  ASSERT_NE(l.hitItem, nullptr);
  EXPECT_NEAR(l.hitPoint.y >> 12, -170, 2);
}

// The first face a line straight down meets at (x, z), and its height.
struct Probe {
  bool hit;
  int32_t y;
};
Probe Down(int32_t x, int32_t z) {
  CollisionLine l{};
  l.start = CVector{x * 4096, -300 * 4096, z * 4096};
  l.end = CVector{x * 4096, 600 * 4096, z * 4096};
  M3dColij_SetupLine(&l);
  M3dZone_Collide(&l, 1);
  return Probe{l.hitItem != nullptr, l.hitPoint.y >> 12};
}

// A pool piece is a hole in the floor: nothing closes it at floor level, its
// bottom lies one level (170 units) down. A floor tile is ground at the floor.
TEST_F(ModuleEntries, APoolPiecesBottomLiesBelowTheFloor) {
  struct Case {
    const char* what;
    int32_t column, row;
    uint16_t id;
    int32_t cells;  // footprint side
    int32_t y;      // the ground under its middle
  };
  const Case cases[] = {
      {"pool side", 4, 4, 89, 1, 170}, {"pool floor", 8, 4, 90, 1, 170}, {"pungee pit", 12, 4, 84, 1, 170},
      {"bowl", 4, 10, 83, 2, 170},     {"pool", 10, 10, 98, 2, 170},     {"alt floor", 16, 4, 37, 1, 0},
  };
  for (const Case& c : cases) Put(c.column, c.row, 0, c.id);
  ASSERT_EQ(Editor_CallModule(1, nullptr), 1);
  for (const Case& c : cases) {
    const int32_t x = (c.column - 12) * 340 + 170 * c.cells, z = (12 - c.row) * 340 - 170 * c.cells;
    const Probe p = Down(x, z);
    ASSERT_TRUE(p.hit) << c.what;
    EXPECT_NEAR(p.y, c.y, 2) << c.what;
  }
  // The floor beside a pool stays at floor level.
  EXPECT_NEAR(Down((4 - 12) * 340 + 510, (12 - 4) * 340 - 170).y, 0, 2);
}

}  // namespace


#include <fstream>
#include <iterator>

#include "tools/content/park_writer.h"

namespace {

TEST_F(ModuleEntries, TheDemoParksReadAndBuildForPlay) {
  ASSERT_TRUE(Content_MakeDirs(root + "/out"));
  ASSERT_TRUE(ParkWriter_WriteDemo(DemoContext{root + "/out", root}));
  for (const char* name : {"/out/Rail Yard.PRK", "/out/Bowl.PRK", "/data/park1.prk"}) {
    SCOPED_TRACE(name);
    std::ifstream f(root + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    ASSERT_FALSE(bytes.empty());
    LevelGen_ResetParkMap(1);
    int32_t size = -1, theme = -1;
    ASSERT_EQ(LevelGen_ReadParkSave(bytes.data(), uint32_t(bytes.size()), &size, &theme), 1);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(Editor_CallModule(1, nullptr), 1);
    ASSERT_NE(TrigFileData, nullptr);
    EXPECT_STREQ(Trig_String(Trig_RestartName(0)), "HO_1P");
    Trig_Free();
  }
  EXPECT_STREQ(ParkGapList[0].mName, "[Pipe to pipe]");
}

}  // namespace

namespace {

// The renderer reads a region's colour table only inside its file, with the
// size word before it; the park's faces index it.
TEST_F(ModuleEntries, TheParkColourTableIsReadableByTheRenderer) {
  ASSERT_EQ(Editor_CallModule(1, nullptr), 1);
  const SpoolRegion& r = Edit();
  ASSERT_NE(r.colours, nullptr);
  ASSERT_GE(r.colours, r.data + 8);
  ASSERT_LE(r.colours + 1024, r.data + r.size);
  EXPECT_EQ(U32At(r.colours - 4), 1024u);
  EXPECT_EQ(U32At(r.colours + 4 * 200), 200u * 0x010101u);
}

}  // namespace
