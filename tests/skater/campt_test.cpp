// The replay's camera director: which point it cuts to, when it refuses,
// and what a cut and a zoom do to the camera.
#include <cstring>

#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/skater/video.h"
#include "game/world/camera.h"
#include "game/world/campt.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/geocop.h"
#include "tests/skater/skater_fixture.h"
#include "tools/content/trg_writer.h"

namespace {

struct Point {
  trgw::Vec pos;
  int16_t kind, framing;
};

class CamPtTest : public sktest::SkaterTest {
 protected:
  void SetUp() override {
    sktest::SkaterTest::SetUp();
    LoadPark();
    skater_ = MakeSkater(0, 0);
    camera_ = new CCamera(skater_);
    skater_->mCamera = camera_;
    camera_->mPos = skater_->mPos;
    CamPt_Reset();
    Video_InitInfo();
    TickCounters.game = 1000;
  }
  void TearDown() override {
    CamPt_Reset();
    Trig_Free();
    delete camera_;
    sktest::SkaterTest::TearDown();
  }
  void Install(const std::vector<Point>& points) {
    trgw::File f;
    for (const Point& p : points) f.Add(trgw::CameraPointNode({}, p.pos, p.kind, p.framing));
    const std::vector<uint8_t> bytes = f.Write();
    auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_TRUE(Trig_Install(block, uint32_t(bytes.size()), "campt"));
    for (uint32_t i = 0; i < points.size(); i++) CamPt_Add(int32_t(i));
  }
  VideoCamState& State() { return GVInfo[0].mCam; }
  CVesk* skater_ = nullptr;
  CCamera* camera_ = nullptr;
};

TEST_F(CamPtTest, ATieGoesToThePointListedFirst) {
  Install({{{500, -30, 0}, 0, 2}, {{-500, -30, 0}, 0, 2}});
  CamPt_Update(skater_);
  EXPECT_EQ(State().mCurrent, 0);
}

TEST_F(CamPtTest, APointBeyond9000IsNeverCutTo) {
  Install({{{9100, -30, 0}, 1, 0}});
  for (int i = 0; i < 5; i++) CamPt_Update(skater_);
  EXPECT_EQ(State().mCurrent, -1);
  // At 9000 it is.
  Install({{{9000, -30, 0}, 1, 0}});
  CamPt_Update(skater_);
  EXPECT_EQ(State().mCurrent, 0);
}

TEST_F(CamPtTest, NoCutBackToThePreviousPointWithin60Ticks) {
  Install({{{1000, -30, 0}, 0, 0}, {{-1000, -30, 0}, 0, 0}});
  skater_->mPos = sktest::U(900, -30, 0);
  CamPt_Update(skater_);
  ASSERT_EQ(State().mCurrent, 0);
  TickCounters.game = 1010;
  skater_->mPos = sktest::U(-900, -30, 0);
  CamPt_Update(skater_);
  ASSERT_EQ(State().mCurrent, 1);
  skater_->mPos = sktest::U(900, -30, 0);
  TickCounters.game = 1069;  // 59 ticks after the cut
  CamPt_Update(skater_);
  EXPECT_EQ(State().mCurrent, 1);
  TickCounters.game = 1070;
  CamPt_Update(skater_);
  EXPECT_EQ(State().mCurrent, 0);
}

TEST_F(CamPtTest, AFixedPointZoomsByDistance) {
  // Zoom 50 at 100 units (clamped to 450): 50 x 34130 / 450.
  Install({{{100, -30, 0}, 1, 0}});
  CamPt_Update(skater_);
  ASSERT_EQ(State().mCurrent, 0);
  CamPtSetting[0] = CAMPT_FIXED | CAMPT_ZOOM | 50;
  CamPt_Update(skater_);
  EXPECT_EQ(ViewportRects[0].projDistance, 3792);
  EXPECT_EQ(camera_->mMode, CAMERA_MODE_TRIPOD);
  EXPECT_EQ(camera_->mTripod, nullptr);
  EXPECT_EQ(camera_->mLookBody, skater_);
}

// The projection a replay frame is drawn with. A camera point's projection
// is in the units of the level's standard view (3413, the whole screen
// width at lens 4096); a larger value narrows the view as the lens does, so
// a fixed point keeps a skater far off about as large as one close by.
TEST_F(CamPtTest, ReplayFramesAreDrawnWithTheCameraPointsProjection) {
  auto* entries = static_cast<OTEntry*>(Mem_Alloc((2 * 4096 + 2) * sizeof(OTEntry), 0, 1));
  ASSERT_NE(entries, nullptr);
  DoubleBuffer db{};
  db.gameTable = entries + 2;
  DoubleBuffer* saved = pDoubleBuffer;
  pDoubleBuffer = &db;
  M3dViewport& record = ViewportRects[0];
  const M3dViewport kept = record;
  record.right = 640;
  record.left = 0;
  const int32_t half = 320 << 12;
  auto drawnFor = [&](int32_t projection) {
    const int32_t lens = projection * 4096 / 3413;
    return half / ((lens << 12) / M3dRenderState.projScaleX);
  };
  struct Case {
    int16_t kind, framing;
    int32_t distance, projection;
  } cases[] = {
      {1, 0, 100, 50 * 34130 / 450},   // 3792
      {1, 0, 2000, 50 * 34130 / 2000}, // 853
      {0, 0, 300, 2410},
      {0, 1, 300, 2930},
      {0, 5, 300, 2930},
  };
  GVInfo[0].mMode = VIDEO_MODE_PLAY;
  for (const Case& c : cases) {
    CamPt_Reset();
    Video_InitInfo();
    GVInfo[0].mMode = VIDEO_MODE_PLAY;
    record.projDistance = 3413;
    Install({{{c.distance, int32_t(skater_->mPos.y >> 12), 0}, c.kind, c.framing}});
    CamPt_Update(skater_);
    ASSERT_EQ(State().mCurrent, 0) << c.distance;
    if (c.kind == 1) {
      CamPtSetting[0] = CAMPT_FIXED | CAMPT_ZOOM | 50;
      CamPt_Update(skater_);
    }
    Main_RenderViewport(&record, 0);
    EXPECT_EQ(int32_t(GeoCopRegisters.projDistance), drawnFor(c.projection))
        << c.kind << " " << c.framing << " at " << c.distance;
    // A second frame without a new projection keeps it.
    Main_RenderViewport(&record, 0);
    EXPECT_EQ(int32_t(GeoCopRegisters.projDistance), drawnFor(c.projection));
  }
  // Live play draws with the whole screen width whatever the record holds.
  GVInfo[0].mMode = VIDEO_MODE_OFF;
  record.projDistance = 2410;
  Main_RenderViewport(&record, 0);
  EXPECT_EQ(int32_t(GeoCopRegisters.projDistance), half / ((4096 << 12) / M3dRenderState.projScaleX));
  record = kept;
  pDoubleBuffer = saved;
}

TEST_F(CamPtTest, AFarCutZoomsByItsDistance) {
  // Above 4000 units the zoom is (10000 - d) x 30 / 6000 + 10: 25 at 7000.
  Install({{{7000, -30, 0}, 1, 0}});
  CamPt_Update(skater_);
  EXPECT_EQ(CamPtSetting[0], CAMPT_FIXED | CAMPT_ZOOM | 25u);
}

TEST_F(CamPtTest, AFollowCutSnapsOntoTheSkaterWithItsFraming) {
  Install({{{300, -30, 0}, 0, 5}});
  camera_->mSnap = 0;
  CamPt_Update(skater_);
  ASSERT_EQ(State().mCurrent, 0);
  EXPECT_EQ(camera_->mSnap, 1);
  EXPECT_EQ(camera_->mMode, CAMERA_MODE_FOLLOW);
  EXPECT_EQ(camera_->mTripod, skater_);
  EXPECT_EQ(camera_->mLookBody, skater_);
  // Framing 5: from the front, 195 units away.
  EXPECT_EQ(CamPresetDistance, 195);
  EXPECT_EQ(CamPresetHeight, -17);
  EXPECT_EQ(camera_->mYawOffset, 2048);
}

TEST_F(CamPtTest, ElevenBlockedFramesDropTheCurrentPoint) {
  // A wall between the skater and its camera, which stands behind it.
  sktest::ModelSpec wall;
  // Facing the skater, the side the line of sight meets.
  wall.Quad({3000, -2000, -250}, {-3000, -2000, -250}, {3000, -1, -250}, {-3000, -1, -250}, {0, 0, 4096},
            sktest::WALL);
  LoadPark({wall});
  camera_->mPos = sktest::U(0, -140, -500);
  Install({{{0, -30, 1000}, 0, 0}, {{0, -30, 2000}, 0, 0}});
  CamPt_Update(skater_);
  ASSERT_EQ(State().mCurrent, 0);
  camera_->mPos = sktest::U(0, -140, -500);
  for (int i = 0; i < 9; i++) CamPt_Update(skater_);
  EXPECT_EQ(State().mBlocked, 10);
  EXPECT_EQ(State().mExcluded, -1);
  EXPECT_EQ(State().mCurrent, 0);
  CamPt_Update(skater_);
  EXPECT_EQ(State().mExcluded, 0);
  // The next search leaves it out: the camera cuts to the other point.
  EXPECT_EQ(State().mCurrent, 1);
}

TEST_F(CamPtTest, A71stPointIsReportedAndIgnored) {
  for (int i = 0; i < CAMPT_MAX; i++) CamPt_Add(i);
  CamPt_Add(99);
  EXPECT_EQ(CamPtCount, CAMPT_MAX);
  EXPECT_EQ(sktest::CountReports("Too many camera points!"), 1);
}

}  // namespace
