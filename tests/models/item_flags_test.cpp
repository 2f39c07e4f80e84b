// Item flags stored in a model file: a region's items are plain items, so
// the flags that mark animated objects never reach the renderer from a file.
#include "tests/models/box_park.h"
#include "tests/models/models_fixture.h"
#include "tests/models/models_view.h"

using ItemFlags = ModelsFixture;

TEST_F(ItemFlags, ObjectOnlyFlagsFromAFileAreClearedAndTheItemDrawsAsAModel) {
  psxw::File park = BoxPark();
  park.items[1].flags = 0x0006;  // animated and tweened: an object's, not a file item's
  park.items[2].flags = 0x0406;  // the tint bit stays
  WriteModel("park", park);
  const int32_t r = Spool_PSX("park", 1, 0, 1);
  Spool_Sync();
  ASSERT_EQ(SpoolRegions[r].state, SPOOL_STATE_PROCESSED);
  CItem* items = SpoolRegions[r].items;
  EXPECT_EQ(items[1].mItemFlags & 0x0006, 0);
  EXPECT_EQ(items[2].mItemFlags & 0x0406, 0x0400);

  // The ramp (item 1, at x 800, z 600) alone, seen from 600 units before it.
  ModelsView view;
  view.Open(800, -100, 0);
  CItem* next = items[1].mNext;
  items[1].mNext = nullptr;
  M3d_RenderSuper(&items[1]);
  items[1].mNext = next;
  EXPECT_GT(view.Polys(), 0);
}
