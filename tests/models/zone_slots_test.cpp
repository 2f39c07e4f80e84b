// A level's two areas arrive in turn in the two environment slots, each with
// its zone chunk: the ground of each area is found while its file is loaded
// and not after its slot is cleared.
#include "game/engine/utils.h"
#include "tests/models/models_fixture.h"

using ZoneSlots = ModelsFixture;

namespace {

// A floor 2000 units square centred on x, its top at y (y grows downwards),
// in a zone grid of 2 x 2 cells over it.
psxw::File Area(int32_t x, int32_t y) {
  psxw::File f;
  psxw::Model floor = psxw::BoxModel(-1000, 0, -1000, 1000, 64, 1000, 0x606060, -1, 0xF2000001u);
  for (psxw::Face& face : floor.faces) face.flags &= uint16_t(~0x0080u);
  f.models.push_back(floor);
  psxw::Item it;
  it.pos[0] = x << 12;
  it.pos[1] = y << 12;
  f.items.push_back(it);
  f.chunks.push_back(psxw::ZoneChunk((x - 1024) << 12, -1024 << 12, (x + 1024) << 12, 1024 << 12, 2, 2,
                                     {{0}, {0}, {0}, {0}}));
  return f;
}

constexpr int32_t kNone = 9999;

// The ground's height in whole units on a probe from 200 units above y = 0
// to 400 below it at (x, z), or kNone.
int32_t Ground(int32_t x, int32_t z) {
  const CVector p{x << 12, 0, z << 12};
  bool found = false;
  const int32_t y = Utils_GetGroundHeight(p, 200, 400, &found);
  return found ? (y + 2048) >> 12 : kNone;
}

}  // namespace

TEST_F(ZoneSlots, EachSlotBringsAGridThatGoesWithIt) {
  M3d_Init();
  WriteModel("areaa", Area(0, 0));
  WriteModel("areab", Area(5000, -100));
  EXPECT_EQ(Ground(0, 0), kNone);
  EXPECT_EQ(Ground(5000, 0), kNone);

  const int32_t a = Spool_PSX("areaa", 1, 0, 1);
  Spool_Sync();
  ASSERT_EQ(EnviroSlots[0], a);
  EXPECT_EQ(Ground(200, 300), 0);
  EXPECT_EQ(Ground(5200, 300), kNone);

  const int32_t b = Spool_PSX("areab", 1, 0, 1);
  Spool_Sync();
  ASSERT_EQ(EnviroSlots[1], b);
  EXPECT_FALSE(Saw("EnvIndex not zero"));
  EXPECT_EQ(Ground(200, 300), 0);
  EXPECT_EQ(Ground(5200, 300), -100);

  // The skater left area a: its slot is cleared and its grid with it.
  ClearRegion(a, 1, 0);
  EXPECT_EQ(M3dZoneGrids[0].present, 0);
  EXPECT_EQ(Ground(200, 300), kNone);
  EXPECT_EQ(Ground(5200, 300), -100);

  // Area a comes back into the free slot 0; then area b goes.
  const int32_t again = Spool_PSX("areaa", 1, 0, 1);
  Spool_Sync();
  ASSERT_EQ(EnviroSlots[0], again);
  EXPECT_EQ(Ground(200, 300), 0);
  ClearRegion(b, 1, 0);
  EXPECT_EQ(M3dZoneGrids[1].present, 0);
  EXPECT_EQ(M3dZone_Cell(0, 0, 1), nullptr);
  EXPECT_EQ(Ground(5200, 300), kNone);
  EXPECT_EQ(Ground(200, 300), 0);

  Spool_ClearEnviros();
  EXPECT_EQ(Ground(200, 300), kNone);
}
