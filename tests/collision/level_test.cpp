// Lines against a small environment: a 2 x 2 zone grid over [0, 200] x
// [0, 200] with a floor, a 45-degree slope, a wall, mode-flagged faces, a
// trigger face, a face that never collides and two coincident floors.
#include <gtest/gtest.h>

#include <cmath>

#include "game/engine/utils.h"
#include "tests/collision/colfixture.h"

namespace coltest {
namespace {

enum { FLOOR, SLOPE, WALL, MODES, TRIGGER, TWIN, TWIN2 };  // item indices

std::vector<uint32_t>& Triggered() {
  static std::vector<uint32_t> v;
  return v;
}
void RecordTrigger(uint32_t checksum) { Triggered().push_back(checksum); }

class LevelTest : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    std::vector<ModelSpec> m(8);
    m[0].Floor(0, 0, 100, 100, 0);
    m[1].Quad({0, 0, 0}, {100, -100, 0}, {0, 0, 100}, {100, -100, 100}, {-2896, -2896, 0});
    m[2].Quad({-20, -100, 0}, {220, -100, 0}, {-20, 0, 0}, {220, 0, 0}, {0, 0, -4096});
    m[3].Floor(10, 10, 30, 30, -10, FACE_MODE_20);
    m[3].Floor(40, 10, 60, 30, -10, FACE_MODE_21);
    m[3].Floor(70, 10, 90, 30, -10, FACE_MODE_22);
    m[4].Quad({110, -100, 110}, {190, -100, 110}, {110, 0, 110}, {190, 0, 110}, {0, 0, -4096}, FACE_NO_COLLIDE);
    m[4].Quad({110, -100, 120}, {190, -100, 120}, {110, 0, 120}, {190, 0, 120}, {0, 0, -4096}, FACE_TRIGGER);
    m[5].Floor(110, 160, 190, 190, -50);
    m[5].Floor(110, 160, 190, 190, -50);
    // An object's model: a wall at local z 10 facing -z.
    m[6].Quad({-50, -50, 10}, {50, -50, 10}, {-50, 0, 10}, {50, 0, 10}, {0, 0, -4096});
    // The same facing +z.
    m[7].Quad({-50, -50, 10}, {50, -50, 10}, {-50, 0, 10}, {50, 0, 10}, {0, 0, 4096});
    const std::vector<ItemSpec> items = {
        {0, U(0, 0, 0)}, {1, U(100, 0, 0)}, {2, U(0, 0, 150)}, {3, U(0, 0, 0)},
        {4, U(0, 0, 0)}, {5, U(0, 0, 0)},   {5, U(0, 0, 0)},
    };
    env_.Load(m, items, {{FLOOR, MODES}, {SLOPE}, {WALL}, {WALL, TRIGGER, TWIN, TWIN2}}, 0, 0, 200, 200, 2, 2);
    Triggered().clear();
    ColijTriggerHook = RecordTrigger;
  }

  // A downward probe at (x, z) from y -200 to 100: the hit height in whole
  // units, or 9999 for none.
  int32_t Probe(int32_t x, int32_t z) {
    const CollisionLine l = Cast(U(x, -200, z), U(x, 100, z));
    return l.hitItem ? int32_t(std::lround(l.hitPoint.y / 4096.0)) : 9999;
  }

  CBody* Object(int model, CVector pos, CSVector angles = {0, 0, 0}) {
    auto* b = new CBody();
    b->mPos = pos;
    b->mAngles = angles;
    b->mModelIndex = uint16_t(model);
    b->mRegion = uint8_t(env_.region);
    b->mNext = EnvironmentalObjectList;
    EnvironmentalObjectList = b;
    return b;
  }

  CItem& Item(int i) { return env_.items[i]; }
  Environment env_;
};

TEST_F(LevelTest, FloorIsHitAtItsHeightFromAboveOnly) {
  const CollisionLine l = Cast(U(50, -100, 50), U(50, 100, 50));
  ASSERT_EQ(l.hitItem, &Item(FLOOR));
  EXPECT_EQ(l.hitPoint.y, 0);
  EXPECT_EQ(l.hitPoint.x, 50 * 4096);
  EXPECT_EQ(l.nearest, 100);
  EXPECT_EQ(l.hitModel, 0);
  EXPECT_LE(l.hitNormal.y, -4000);
  // From below the floor faces away from the line.
  EXPECT_EQ(Cast(U(50, 100, 50), U(50, -100, 50)).hitItem, nullptr);
}

TEST_F(LevelTest, ReachEndsTwoUnitsPastTheEnd) {
  // Through the walk the box margin is strict: one unit short still hits.
  EXPECT_EQ(Cast(U(50, -40, 50), U(50, -1, 50)).hitItem, &Item(FLOOR));
  EXPECT_EQ(Cast(U(50, -40, 50), U(50, -3, 50)).hitItem, nullptr);
  EXPECT_EQ(Cast(U(50, -40, 50), U(50, 0, 50)).hitItem, &Item(FLOOR));
  // The face test alone reaches exactly two units past the end.
  for (int32_t end : {-2, -3}) {
    CollisionLine l{};
    l.start = U(50, -40, 50);
    l.end = U(50, end, 50);
    M3dColij_SetupLine(&l);
    M3dColij_CollideModel(&Item(FLOOR), &l);
    EXPECT_EQ(l.hitItem, end == -2 ? &Item(FLOOR) : nullptr) << end;
    if (l.hitItem) {
      EXPECT_EQ(l.nearest, 40);
    }
  }
}

TEST_F(LevelTest, EqualDistancesKeepTheFirstFaceMet) {
  const CollisionLine l = Cast(U(150, -200, 175), U(150, 100, 175));
  ASSERT_EQ(l.hitItem, &Item(TWIN));
  EXPECT_EQ(l.hitPoint.y, -50 * 4096);
  const uint8_t* model = M3dColij_ItemModel(&Item(TWIN));
  EXPECT_EQ(l.hitFace, model + 28 + 8 * 4 * 2 + 8 * 2);  // the first of the two faces
}

TEST_F(LevelTest, VerticalProbeIgnoresFacesBesideItsColumn) {
  // Between the mode quads, inside their model's box: only the floor is below.
  EXPECT_EQ(Probe(35, 20), 0);
  EXPECT_EQ(Probe(65, 20), 0);
}

struct MaskCase {
  const char* name;
  int32_t only20, faces21, toggle22, sight;
  int32_t x;
  int32_t want;  // hit height, 9999 none
};

class LevelMasks : public LevelTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(LevelMasks, ModeFlagsSelectFaces) {
  const MaskCase c = GetParam();
  ColFlag20Only = c.only20;
  ColFlag21Faces = c.faces21;
  ColFlag22Toggle = c.toggle22;
  ColLineOfSight = c.sight;
  EXPECT_EQ(Probe(c.x, 20), c.want) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelMasks,
    ::testing::Values(MaskCase{"plain bit20", 0, 0, 0, 0, 20, -10}, MaskCase{"plain bit21", 0, 0, 0, 0, 50, 0},
                      MaskCase{"plain bit22", 0, 0, 0, 0, 80, -10}, MaskCase{"only20 bit20", 1, 0, 0, 0, 20, -10},
                      MaskCase{"only20 bit21", 1, 1, 0, 0, 50, 9999}, MaskCase{"only20 bit22", 1, 0, 0, 0, 80, 9999},
                      MaskCase{"only20 floor", 1, 0, 0, 0, 35, 9999}, MaskCase{"faces21", 0, 1, 0, 0, 50, -10},
                      MaskCase{"sight skips 22", 0, 0, 0, 1, 80, 0},
                      MaskCase{"sight and toggle", 0, 0, 1, 1, 80, -10},
                      MaskCase{"toggle skips 22", 0, 0, 1, 0, 80, 0}));

TEST_F(LevelTest, TriggerFaceReportsItsChecksumAndFlipsTheReplaceSlot) {
  // Through the never-colliding face at z 110 and the trigger face at 120.
  const CollisionLine quiet = Cast(U(150, -40, 105), U(150, -40, 140));
  EXPECT_EQ(quiet.hitItem, nullptr);
  EXPECT_TRUE(Triggered().empty());
  EXPECT_EQ(EnviroReplaceSlot, 0);

  const CollisionLine l = Cast(U(150, -40, 105), U(150, -40, 140), 1, true);
  EXPECT_EQ(l.hitItem, nullptr);  // a trigger face is no hit
  ASSERT_EQ(Triggered().size(), 1u);
  EXPECT_EQ(Triggered()[0], env_.checksums[TRIGGER]);
  EXPECT_EQ(EnviroReplaceSlot, 1);

  // On to the wall: the wall is hit and the trigger still reported.
  const CollisionLine w = Cast(U(150, -40, 105), U(150, -40, 190), 1, true);
  EXPECT_EQ(w.hitItem, &Item(WALL));
  EXPECT_NEAR(w.hitPoint.z, 150 * 4096, 4096);
  EXPECT_EQ(Triggered().size(), 2u);
}

TEST_F(LevelTest, TriggerOutsideTheEnvironmentOrTheListReportsNothing) {
  EnviroChecksums[0] = nullptr;
  Cast(U(150, -40, 105), U(150, -40, 140), 1, true);
  EXPECT_TRUE(Triggered().empty());
  EXPECT_EQ(EnviroReplaceSlot, 1);  // the slot still flips

  EnviroChecksums[0] = env_.checksums;
  EnviroSlots[0] = -1;  // the region is in no slot now
  Cast(U(150, -40, 105), U(150, -40, 140), 1, true);
  EXPECT_TRUE(Triggered().empty());
  EXPECT_EQ(CountReports("Found a trigger\tzone not\tin\tthe environment"), 1);
}

TEST_F(LevelTest, GroundHeightOnFlatAndSlopedGround) {
  bool found = false;
  EXPECT_NEAR(Utils_GetGroundHeight(U(50, -20, 50), 100, 100, &found), 0, 4096);
  EXPECT_TRUE(found);
  EXPECT_NEAR(Utils_GetGroundHeight(U(150, 0, 175), 100, 100, &found), -50 * 4096, 4096);
  EXPECT_TRUE(found);
  // The slope is hit, but it is too steep to stand on.
  const CollisionLine l = Cast(U(150, -200, 50), U(150, 100, 50));
  ASSERT_EQ(l.hitItem, &Item(SLOPE));
  EXPECT_NEAR(l.hitPoint.y, -50 * 4096, 4096);
  EXPECT_NEAR(l.hitNormal.y, -2896, 8);
  EXPECT_EQ(Utils_GetGroundHeight(U(150, -100, 50), 200, 200, &found), -1);
  EXPECT_FALSE(found);
  // Nothing below at all.
  EXPECT_EQ(Utils_GetGroundHeight(U(150, -100, 130), 50, 50, &found), -1);
  EXPECT_FALSE(found);
}

TEST_F(LevelTest, LineOfSightIsBlockedByTheWallFromItsFront) {
  EXPECT_EQ(Utils_HasLineOfSight(U(50, -40, 100), U(50, -40, 190)), 0);
  EXPECT_EQ(Utils_HasLineOfSight(U(50, -40, 100), U(50, -40, 140)), 1);
  EXPECT_EQ(Utils_HasLineOfSight(U(50, -150, 100), U(50, -150, 190)), 1);  // over it
  EXPECT_EQ(Utils_HasLineOfSight(U(50, -40, 190), U(50, -40, 100)), 1);   // its back
  EXPECT_EQ(ColLineOfSight, 0);
}

struct WalkCase {
  const char* name;
  CVector a, b;
  int32_t hitZ;  // whole units, or -1 for no hit
};

class LevelWalk : public LevelTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(LevelWalk, LinesWalkTheCellsTheyCross) {
  const WalkCase c = GetParam();
  const CollisionLine l = Cast(c.a, c.b);
  if (c.hitZ < 0) {
    EXPECT_EQ(l.hitItem, nullptr) << c.name;
    return;
  }
  ASSERT_EQ(l.hitItem, &Item(WALL)) << c.name;
  EXPECT_NEAR(l.hitPoint.z, c.hitZ * 4096, 2 * 4096) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelWalk,
    ::testing::Values(WalkCase{"diagonal over three cells", U(20, -40, 20), U(180, -40, 180), 150},
                      WalkCase{"diagonal the other way", U(180, -40, 20), U(20, -40, 180), 150},
                      WalkCase{"on the cell boundary", U(100, -40, 20), U(100, -40, 190), 150},
                      WalkCase{"on the grid edge", U(0, -40, 20), U(0, -40, 190), 150},
                      WalkCase{"on the far grid edge", U(200, -40, 20), U(200, -40, 190), 150},
                      WalkCase{"clipped at both ends", U(-100, -40, 140), U(300, -40, 160), 150},
                      WalkCase{"from outside in z", U(50, -40, -300), U(50, -40, 180), 150},
                      WalkCase{"beside the box corner", U(-100, -40, 150), U(150, -40, 400), -1},
                      WalkCase{"above the box", U(-100, -40, 310), U(310, -40, 500), -1},
                      WalkCase{"short, in one cell", U(30, -40, 140), U(31, -40, 160), 150}));

TEST_F(LevelTest, OutsideTheZoneBoxOnlyObjectsAreTested) {
  CBody* obj = Object(6, U(500, 0, 500));
  const CollisionLine l = Cast(U(500, -25, 400), U(500, -25, 600));
  EXPECT_EQ(l.hitItem, obj);
  EXPECT_NEAR(l.hitPoint.z, 510 * 4096, 4096);
  EXPECT_EQ(Cast(U(500, -25, 400), U(500, -25, 600), 0).hitItem, nullptr);
}

TEST_F(LevelTest, ObjectsAreTestedBeforeTheEnvironment) {
  // An object wall in front of the level wall.
  CBody* obj = Object(6, U(50, 0, 120));
  const CollisionLine l = Cast(U(50, -25, 100), U(50, -25, 190));
  EXPECT_EQ(l.hitItem, obj);
  EXPECT_NEAR(l.hitPoint.z, 130 * 4096, 4096);
  // Behind the level wall: the level wall is nearer.
  obj->mPos = U(50, 0, 160);
  EXPECT_EQ(Cast(U(50, -25, 100), U(50, -25, 190)).hitItem, &Item(WALL));
}

TEST_F(LevelTest, RotatedObjectIsTestedInItsOwnFrame) {
  // Turned a quarter about y, the wall at local z 10 facing -z stands at
  // world x +10 facing -x.
  CBody* obj = Object(6, U(500, 0, 500), CSVector{0, 1024, 0});
  const CollisionLine l = Cast(U(400, -25, 500), U(600, -25, 500));
  ASSERT_EQ(l.hitItem, obj);
  EXPECT_NEAR(l.hitPoint.x, 510 * 4096, 2 * 4096);
  EXPECT_LE(l.hitNormal.x, -4000);
  EXPECT_EQ(Cast(U(600, -25, 500), U(400, -25, 500)).hitItem, nullptr);
  EXPECT_EQ(Cast(U(400, -25, 300), U(600, -25, 300)).hitItem, nullptr);
}

TEST_F(LevelTest, ScaledObjectBoxIsScaledBeforeItIsMirrored) {
  // Scaled 2x on z, the wall at local z 10 facing +z stands at world z 20
  // from the object; a line running towards -z swaps that axis, and ends
  // just past the wall, where a box mirrored before scaling would lie
  // beyond the line.
  CBody* obj = Object(7, U(500, 0, 500));
  obj->mItemFlags |= ITEM_SCALED;
  obj->mScale[2] = 8192;
  const CollisionLine l = Cast(U(500, -25, 600), U(500, -25, 518));
  ASSERT_EQ(l.hitItem, obj);
  EXPECT_NEAR(l.hitPoint.z, 520 * 4096, 4096);
  EXPECT_EQ(Cast(U(570, -25, 600), U(570, -25, 518)).hitItem, nullptr);
  obj->mScale[0] = 8192;  // wider too: a line at x +70 now meets it
  EXPECT_EQ(Cast(U(570, -25, 600), U(570, -25, 518)).hitItem, obj);
}

TEST_F(LevelTest, HiddenAndNeverCollidingItemsAreSkipped) {
  Item(FLOOR).mItemFlags = ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1;
  EXPECT_EQ(Probe(50, 50), 9999);
  Item(FLOOR).mItemFlags = ITEM_HIDDEN_VIEW0;  // hidden in one view only
  EXPECT_EQ(Probe(50, 50), 0);
  Item(FLOOR).mItemFlags = 0x20;
  EXPECT_EQ(Probe(50, 50), 9999);
}

TEST_F(LevelTest, StampWrapClearsEveryStamp) {
  ColijStampCounter = 1;
  EXPECT_EQ(Probe(50, 50), 0);
  for (int i = 0; i < 65533; ++i) M3dColij_ResetFlags();
  EXPECT_EQ(ColijStampCounter, 65535);
  // A stamp left from long ago equals the stamp the next line gets.
  Item(FLOOR).mItemWord = 1;
  EXPECT_EQ(Probe(50, 50), 0);
  EXPECT_EQ(ColijStampCounter, 1);
  EXPECT_EQ(Item(WALL).mItemWord, 0);
}

TEST_F(LevelTest, EveryItemIsTestedOncePerLine) {
  // The wall is in two cells; a line along it crosses both and keeps one stamp.
  const CollisionLine l = Cast(U(20, -40, 140), U(180, -40, 160));
  EXPECT_EQ(l.hitItem, &Item(WALL));
  EXPECT_EQ(Item(WALL).mItemWord, l.stamp);
}

TEST_F(LevelTest, MissingGridIsReportedAndOnlyObjectsAreTested) {
  CBody* obj = Object(6, U(50, 0, 50));
  M3dZone_Clear(0);
  const CollisionLine l = Cast(U(50, -25, 0), U(50, -25, 100));
  EXPECT_EQ(l.hitItem, obj);
  EXPECT_EQ(CountReports("No zone information"), 1);
}

TEST_F(LevelTest, FindObjectOnLinePrefersSpheresThenObjectFaces) {
  CBody* wall = Object(6, U(500, 0, 500));
  EXPECT_EQ(Utils_FindObjectOnLine(U(500, -25, 400), U(500, -25, 600), nullptr), wall);
  auto* ball = new CBody();
  ball->mPos = U(500, -25, 450);
  ball->mCollisionRadius = 10;
  CBody* list = ball;
  EXPECT_EQ(Utils_FindObjectOnLine(U(500, -25, 400), U(500, -25, 600), list), ball);
  EXPECT_EQ(Utils_FindObjectOnLine(U(400, -25, 400), U(400, -25, 600), list), nullptr);
  EXPECT_EQ(ColFlag22Toggle, 0);
}

TEST_F(LevelTest, ModelsWithoutOrWithTooManyVerticesAreReported) {
  // Patch the floor model's vertex count in the image.
  uint8_t* model = const_cast<uint8_t*>(M3dColij_ItemModel(&Item(FLOOR)));
  const uint16_t saved = uint16_t(model[2] | model[3] << 8);
  model[2] = 0;
  model[3] = 0;
  EXPECT_EQ(Probe(50, 50), 9999);
  EXPECT_EQ(CountReports("Collision check on a model with\tno\tvertices"), 1);
  const uint16_t many = COLIJ_MAX_VERTICES + 1;
  model[2] = uint8_t(many);
  model[3] = uint8_t(many >> 8);
  Item(FLOOR).mItemFlags = 0;
  EXPECT_EQ(Cast(U(50, -100, 50), U(50, 100, 50)).hitItem, nullptr);
  EXPECT_EQ(CountReports("too many"), 1);
  model[2] = uint8_t(saved);
  model[3] = uint8_t(saved >> 8);
  EXPECT_EQ(Probe(50, 50), 0);
}

}  // namespace
}  // namespace coltest

namespace coltest {
namespace {

TEST_F(LevelTest, UnusableGridIsNotWalked) {
  CBody* obj = Object(6, U(50, 0, 50));
  M3dZoneGrid.nx = 0;  // a grid no walk could divide by
  const CollisionLine l = Cast(U(50, -25, 0), U(50, -25, 100));
  EXPECT_EQ(l.hitItem, obj);  // objects are still tested
  EXPECT_EQ(Probe(150, 175), 9999);
  M3dZoneGrid.nx = 2;
  M3dZoneGrid.cellSize = 0;
  EXPECT_EQ(Probe(150, 175), 9999);
}

TEST_F(LevelTest, CellsPastTheGridAreSkippedAndTheWalkGoesOn) {
  // Cells are square: a box deeper in z than nz cells leaves rows of no cell.
  M3dZoneGrid.maxZ = 400 << 12;
  EXPECT_EQ(Probe(50, 350), 9999);
  EXPECT_EQ(CountReports("Zone index out of range"), 1);
  const CollisionLine l = Cast(U(50, -40, 390), U(50, -40, 100));
  EXPECT_EQ(l.hitItem, nullptr);  // the wall's back
  const CollisionLine m = Cast(U(60, -40, 100), U(50, -40, 390));
  EXPECT_EQ(m.hitItem, &Item(WALL));
}

TEST_F(LevelTest, BadFaceRecordsAreSkippedOrEndTheModel) {
  uint8_t* model = const_cast<uint8_t*>(M3dColij_ItemModel(&Item(MODES)));
  uint8_t* faces = model + 28 + 8 * 12 + 8 * 3;
  // A corner index past the vertices: that face is skipped.
  faces[4] = 200;
  EXPECT_EQ(Probe(20, 20), 0);
  // A normal past the normal table: skipped too.
  faces[4] = 0;
  faces[12] = 8 * 9;
  EXPECT_EQ(Probe(20, 20), 0);
  faces[12] = 0;
  EXPECT_EQ(Probe(20, 20), -10);
  // A record too short to step over ends the model's faces.
  faces[32 + 2] = 0;
  faces[32 + 3] = 0;
  EXPECT_EQ(Probe(80, 20), 0);
  EXPECT_EQ(CountReports("Zero face length"), 1);
}

}  // namespace
}  // namespace coltest
