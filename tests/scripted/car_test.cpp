// Traffic cars: the drive along road nodes, the horn, plants and knock-downs,
// and roads that cannot be followed.
#include "tests/scripted/scripted_fixture.h"
#include "game/skater/roster.h"
#include "tests/support/model_region.h"
#include "tools/content/scripted_content.h"

using namespace scripted;
using sasm::Script;

namespace {

class CarTest : public ScriptedTest {
 protected:
  // A closed road of the points (whole units, y 0) with the car at node 0
  // linked to the first point (node 1).
  CCar* Road(const std::vector<trgw::Vec>& points, int16_t type = 213) {
    trgw::File f;
    f.Add(Object(type, Script(), {}, {1}));
    const uint16_t n = uint16_t(points.size());
    for (uint16_t i = 0; i < n; i++) f.Add(trgw::MarkerNode({uint16_t(1 + (i + 1) % n)}, points[i]));
    Load(f);
    return FirstOf<CCar>(BaddyList);
  }
};

TEST_F(CarTest, StartsAtItsFirstRoadNodeRaisedAndCounts) {
  CCar* car = Road({{100, 0, 0}, {5000, 0, 0}});
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->mPos.x, 100 * 4096);
  EXPECT_EQ(car->mPos.y, -CAR_ROAD_HEIGHT);
  EXPECT_EQ(car->mRoadNode, 1u);
  EXPECT_EQ(CarCount, 1);
  EXPECT_EQ(CarEngineVolume, 300);
  EXPECT_EQ(CountPlayed(113), 1);
}

TEST_F(CarTest, SpeedsUpOneUnitAFrameToEighty) {
  CCar* car = Road({{0, 0, 0}, {100000, 0, 0}});
  for (int frame = 1; frame <= 90; frame++) {
    Frame();
    const int32_t expected = frame < 80 ? frame : 80;
    ASSERT_EQ(car->mVelocity.x, expected * 4096) << frame;
  }
  // Faster than that it keeps its speed.
  car->mVelocity.x = 90 * 4096;
  Frame();
  EXPECT_EQ(car->mVelocity.x, 90 * 4096);
}

TEST_F(CarTest, CarriesTheRestOfItsStepIntoTheNextSegment) {
  CCar* car = Road({{0, 0, 0}, {10, 0, 0}, {10000, 0, 0}});
  car->mVelocity.x = 50 * 4096;
  Frame();
  EXPECT_EQ(car->mRoadNode, 2u);
  EXPECT_EQ(car->mPos.x, 51 * 4096);
  EXPECT_EQ(car->mPos.y, -CAR_ROAD_HEIGHT);
}

TEST_F(CarTest, BrakesInTheLastSixteenthOfASegment) {
  CCar* car = Road({{0, 0, 0}, {1600, 0, 0}, {1600, 0, 5000}});
  car->mPos.x = 1550 * 4096;
  car->mVelocity.x = 20 * 4096;
  Frame();
  // Step 21 less 21/16; the velocity loses a sixteenth.
  EXPECT_EQ(car->mPos.x, 1550 * 4096 + 21 * 4096 - 21 * 256);
  EXPECT_EQ(car->mVelocity.x, 21 * 4096 - 21 * 256);
}

TEST_F(CarTest, TurnsTowardTheRoadInQuarters) {
  CCar* car = Road({{0, 0, 0}, {0, 0, 100000}});
  car->mAngles.y = 0;
  Frame();
  // Driving along +z the heading is half a turn (as the arc tangent gives
  // it); a quarter of the difference is taken, then the rest once it is small.
  const int32_t half = Math_Atan2(0, -4096) & 0xFFF;
  ASSERT_NEAR(half, 2048, 1);
  EXPECT_EQ(car->mAngles.y, CCar::AngleDiff(0, half) >> 2 & 0xFFF);
  for (int i = 0; i < 20; i++) Frame();
  EXPECT_EQ(car->mAngles.y, half);
}

TEST_F(CarTest, HonksOnceForSkatersAheadUntilTheyLeaveTheCone) {
  CCar* car = Road({{0, 0, 0}, {100000, 0, 0}});
  PlayerCount = 2;
  CVesk* a = NewSkater(0, U(500, 0, -20));
  CVesk* b = NewSkater(1, U(500, 0, 20));
  auto horns = [] { return CountPlayed(110) + CountPlayed(111) + CountPlayed(112); };
  Frame();
  Frame();
  EXPECT_EQ(horns(), 1);
  // One leaves: the other is still ahead.
  a->mPos = car->mPos;
  a->mPos.x -= 500 * 4096;
  Frame();
  EXPECT_EQ(horns(), 1);
  b->mPos = a->mPos;
  Frame();
  EXPECT_EQ(car->mHonked, 0u);
  b->mPos = car->mPos;
  b->mPos.x += 800 * 4096;
  Frame();
  EXPECT_EQ(horns(), 2);
}

class CarHitTest : public CarTest {
 protected:
  void SetUp() override {
    CarTest::SetUp();
    car_ = Road({{0, 0, 0}, {100000, 0, 0}});
    car_->mAngles = CSVector{};
    M3d_BuildObjectMatrix(car_);
    skater_ = NewSkater(0, car_->mPos);
  }
  // The body box: x and z within 100 and 50, from 60 above the car to its base.
  const int16_t box_[6] = {100, -100, 0, -60, 50, -50};
  CCar* car_ = nullptr;
  CVesk* skater_ = nullptr;
};

TEST_F(CarHitTest, ASkaterComingDownOnTheRoofScoresAPlant) {
  skater_->mPhysicsState = 1;
  skater_->mPos = CVector{car_->mPos.x, car_->mPos.y - 70 * 4096, car_->mPos.z};
  skater_->mOldPos = CVector{skater_->mPos.x, skater_->mPos.y - 10 * 4096, skater_->mPos.z};
  skater_->mVel = U(10, 8, 4);
  car_->HitSkater(skater_, car_->mObjectMatrix, box_);
  EXPECT_EQ(skater_->mLastCar, car_);
  EXPECT_EQ(skater_->mVel.x, 5 * 4096);
  EXPECT_EQ(skater_->mVel.y, 4 * 4096 - 0x1E000);
  EXPECT_EQ(skater_->mVel.z, 2 * 4096);
  EXPECT_EQ(skater_->mBailing, 0);
  EXPECT_EQ(CountPlayed(40), 1);
  // The same car again counts once.
  skater_->mVel = U(10, 8, 4);
  car_->HitSkater(skater_, car_->mObjectMatrix, box_);
  EXPECT_EQ(skater_->mVel.x, 10 * 4096);
  EXPECT_EQ(CountPlayed(40), 1);
}

TEST_F(CarHitTest, ASkaterRidingIntoTheCarIsKnockedDown) {
  skater_->mPhysicsState = 0;
  skater_->mPos = CVector{car_->mPos.x - 90 * 4096, car_->mPos.y, car_->mPos.z};
  skater_->mOldPos = CVector{skater_->mPos.x - 10 * 4096, skater_->mPos.y, skater_->mPos.z};
  car_->mVelocity = CVector{0, 0, 40 * 4096};
  car_->HitSkater(skater_, car_->mObjectMatrix, box_);
  EXPECT_EQ(skater_->mLastCar, car_);
  EXPECT_EQ(skater_->mVel.z, 60 * 4096);
  EXPECT_EQ(skater_->mVel.y, -92160);
  EXPECT_GE(std::abs(skater_->mVel.x), 15 * 4096);
  EXPECT_EQ(skater_->mBloodPending, 1);
  EXPECT_EQ(CountPlayed(114), 1);
  EXPECT_EQ(CountPlayed(115) + CountPlayed(116) + CountPlayed(117) + CountPlayed(118), 1);
}

TEST_F(CarHitTest, AKnockedDownSkaterWhoDoesNotBleedGetsNoSplat) {
  int32_t row = -1;
  for (int32_t r = 0; r < NUM_ROSTER_ROWS && row < 0; r++)
    if (SkaterRoster[r].mFlags & 0x100) row = r;
  ASSERT_GE(row, 0);
  skater_->mSkaterIndex = row;
  skater_->mPhysicsState = 0;
  skater_->mPos = CVector{car_->mPos.x - 90 * 4096, car_->mPos.y, car_->mPos.z};
  skater_->mOldPos = CVector{skater_->mPos.x - 10 * 4096, skater_->mPos.y, skater_->mPos.z};
  car_->mVelocity = CVector{0, 0, 40 * 4096};
  car_->HitSkater(skater_, car_->mObjectMatrix, box_);
  EXPECT_EQ(skater_->mLastCar, car_);
  EXPECT_EQ(skater_->mBloodPending, 0);
}

TEST_F(CarHitTest, MissesOutsideTheBox) {
  skater_->mPos = CVector{car_->mPos.x, car_->mPos.y, car_->mPos.z + 80 * 4096};
  skater_->mOldPos = skater_->mPos;
  car_->HitSkater(skater_, car_->mObjectMatrix, box_);
  EXPECT_EQ(skater_->mLastCar, nullptr);
}

TEST_F(CarTest, BadRoadsAreReportedAndTheCarStays) {
  struct Case {
    std::vector<std::vector<uint16_t>> links;  // of the road nodes 1..
    const char* report;
  } cases[] = {
      {{{}}, "Current road incorrectly linked"},
      {{{2}, {}}, "Road must have exactly 1 link"},
      {{{2}, {50}}, "past the node count"},
  };
  for (const Case& c : cases) {
    trgw::File f;
    f.Add(Object(213, Script(), {}, {1}));
    for (size_t i = 0; i < c.links.size(); i++)
      f.Add(trgw::MarkerNode(c.links[i], {int32_t(5 * i), 0, 0}));
    Load(f);
    CCar* car = FirstOf<CCar>(BaddyList);
    ASSERT_NE(car, nullptr);
    car->mVelocity.x = 50 * 4096;
    for (int i = 0; i < 3; i++) Frame();
    EXPECT_GE(CountReports(c.report), 1) << c.report;
    EXPECT_LE(car->mPos.x, 5 * 4096);
    TearDown();
    SetUp();
  }
}

TEST_F(CarTest, AFramePassesAtMostAsManyRoadNodesAsTheLevelHas) {
  // Every road node at one place: a frame's step never ends on a segment.
  CCar* car = Road({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  car->mVelocity.x = 50 * 4096;
  Frame();
  EXPECT_EQ(car->mPos.x, 0);
}

}  // namespace


namespace {

TEST_F(CarHitTest, TheBodyIsTheModelWithTheLargestFootprint) {
  modelregion::Load(scripted_demo::Taxi(), 4, "c_taxi");
  car_->mRegion = 4;
  // Over the body's rear, outside the cabin's and the wheels' footprints:
  // only the body's box holds it.
  skater_->mPhysicsState = 1;
  skater_->mPos = CVector{car_->mPos.x + 40 * 4096, car_->mPos.y - 75 * 4096, car_->mPos.z + 110 * 4096};
  skater_->mOldPos = CVector{skater_->mPos.x, skater_->mPos.y - 8 * 4096, skater_->mPos.z};
  skater_->mVel = U(0, 10, 0);
  car_->CheckSkater();
  EXPECT_EQ(skater_->mLastCar, car_);
  EXPECT_EQ(CountPlayed(40), 1);
  Mem_Free(SpoolRegions[4].data);
  std::memset(static_cast<void*>(&SpoolRegions[4]), 0, sizeof SpoolRegions[4]);
}

}  // namespace
