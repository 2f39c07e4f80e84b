// The skater's camera: smoothing, the first frames, the follow rates, lens
// changes, shake, pause, the pad it renders for, the fly-in and the death
// camera; and the game view's toggle, darkening and level-flip mirror.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/engine/db.h"
#include "game/skater/video.h"
#include "game/world/camera.h"
#include "pc/fixedPoly.h"
#include "pc/platform/gamemem.h"
#include "pc/wingl.h"
#include "tests/skater/skater_fixture.h"

namespace {

using sktest::SkaterTest;

// Steps a CCamera frame by frame, mostly through AI(), behind a skater whose position, speed and
// state are written by hand, and compares the camera's fields with worked-out values. SetUp
// readies park, pads and skater; a test then builds its camera, because the constructor already
// reads the tripod's pad. Later tests call the view's render, darken and mirror functions
// directly, some on hand-built ordering tables. Positions hold 4096 per unit and y grows downward.
// Much of the input is global state, so a test that changes a global must put it back unless SetUp
// or TearDown resets it.
class CameraTest : public SkaterTest {
 protected:
  void SetUp() override {
    // Taken before the base fixture runs, and put back only after its TearDown, so the mode
    // restored is the one that held before either of them.
    savedMode_ = GameMode;
    SkaterTest::SetUp();
    LoadPark();
    GamePaused = 0;
    ReplayPaused = 0;
    ReplayPlayback = 0;
    CamNoLagFlag = 0;
    M3dRenderState.viewport = &ViewportRects[0];
    // Both pads plugged in: a missing pad pauses the game in the front end.
    for (PadRecord& pad : PadRecords) pad.type = PAD_TYPE_DIGITAL;
    GState = GSTATE_NORMAL;
    skater_ = MakeSkater();
    skater_->mPad = &PadRecords[0];
  }
  // Cameras and menus go before the base TearDown. The loop keeps deleting the head of CameraList,
  // so it relies on a deleted camera leaving that list. It also collects the cameras that tests
  // leave behind, which is why most of them never delete their own.
  void TearDown() override {
    while (CameraList != nullptr) delete static_cast<CCamera*>(CameraList);
    // The front end's menus live on the heap the fixture releases.
    Front_DeleteMenus();
    GState = GSTATE_NORMAL;
    GamePaused = 0;
    SkaterTest::TearDown();
    GameMode = savedMode_;
    PlayerCount = 1;
    ViewToggle = 0;
    DarkenLevel = 0;
  }
  int32_t savedMode_ = 0;
  // The new camera is linked to the skater both ways: as its tripod and through mCamera. A test
  // that deletes the camera and goes on using the skater has to replace or clear mCamera.
  CCamera* MakeCamera() {
    auto* c = new CCamera(skater_, 0);
    skater_->mCamera = c;
    return c;
  }
  // Exact comparison with no tolerance: it shows that one orientation was copied from the other,
  // not merely that the two are close.
  static bool SameQuat(const CQuat& a, const CQuat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
  CVesk* skater_ = nullptr;
};

TEST_F(CameraTest, TargetIsTwoThirdsTripodAndOneThirdPrevious) {
  CCamera* c = MakeCamera();
  const CVector start = c->mTarget;
  // 3001 and -7 don't divide evenly, so the integer rounding counts too: from a start of 0 they
  // give 6002 / 3 = 2000 and -14 / 3 = -4.
  skater_->mPos = {start.x + 3001, start.y - 7, start.z - 300};
  c->AI();
  EXPECT_EQ(c->mPrevTarget.x, start.x);
  EXPECT_EQ(c->mTarget.x, (2 * (start.x + 3001) + start.x) / 3);
  EXPECT_EQ(c->mTarget.y, (2 * (start.y - 7) + start.y) / 3);
  EXPECT_EQ(c->mTarget.z, (2 * (start.z - 300) + start.z) / 3);
  // A snap takes the tripod's position as it is.
  c->mSnap = 1;
  skater_->mPos.x += 999;
  c->AI();
  EXPECT_EQ(c->mTarget.x, skater_->mPos.x);
}

TEST_F(CameraTest, FirstTwelveFramesTakeTheDesiredOrientationWithoutProbes) {
  CamNoProbeFlag = 0;
  CCamera* c = MakeCamera();
  // The skater travels along -forward.
  const CVector travel{-skater_->mForward.x * 20, -skater_->mForward.y * 20, -skater_->mForward.z * 20};
  for (int f = 1; f <= 12; f++) {
    skater_->mPos = {skater_->mPos.x + travel.x, skater_->mPos.y + travel.y, skater_->mPos.z + travel.z};
    c->AI();
    EXPECT_EQ(c->mProbePhase, 0) << f;
    if (f < 12) {
      EXPECT_TRUE(SameQuat(c->mOrient, c->mDesired)) << f;
    }
  }
  // Behind the skater and above it (y points down).
  const int64_t along = int64_t(c->mPos.x - c->mTarget.x) * travel.x + int64_t(c->mPos.z - c->mTarget.z) * travel.z;
  // A negative dot product puts the eye on the side opposite to the travel. The height is compared
  // separately, with the eye offset added to the position.
  EXPECT_LT(along, 0);
  EXPECT_LT(c->mPos.y + c->mEyeOffset.y, c->mTarget.y);
  // The thirteenth frame is the first to move the probe phase on from 0.
  skater_->mPos = {skater_->mPos.x + travel.x, skater_->mPos.y + travel.y, skater_->mPos.z + travel.z};
  c->AI();
  EXPECT_EQ(c->mProbePhase, 1);
}

TEST_F(CameraTest, FollowRateTable) {
  CCamera* c = MakeCamera();
  // Bailing outranks a pending reset (311, not 711). At 20 mph in the air the rate drops from 311
  // to 151 between frames 17 and 18, while on the ground it is still 311 at frame 30. At 3 mph it
  // is 151.
  struct Case {
    int bailing, reset, moved, mph, state, frames, rate;
  } cases[] = {
      {1, 1, 1, 20, PHYS_AIR, 30, 311},  {0, 1, 0, 0, PHYS_GROUND, 0, 711}, {0, 0, 0, 20, PHYS_AIR, 30, 151},
      {0, 0, 1, 3, PHYS_AIR, 30, 151},   {0, 0, 1, 20, PHYS_GROUND, 30, 311}, {0, 0, 1, 20, PHYS_AIR, 17, 311},
      {0, 0, 1, 20, PHYS_AIR, 18, 151},
  };
  for (const Case& k : cases) {
    skater_->mBailing = k.bailing;
    skater_->mPhysicsState = k.state;
    c->mResetPending = uint8_t(k.reset);
    // Movement is given as the difference between the two targets: either none or one whole unit
    // in x.
    c->mPrevTarget = {0, 0, 0};
    c->mTarget = {k.moved ? 4096 : 0, 0, 0};
    c->mSpeedMph = uint32_t(k.mph);
    c->mFrames = uint32_t(k.frames);
    EXPECT_EQ(c->ChooseRate(), k.rate) << k.bailing << k.reset << k.moved << " " << k.mph << " " << k.state;
    // The reset is used up by the call that answers it with 711. The bailing case is left out
    // because its rate doesn't come from the reset.
    if (k.reset && !k.bailing) {
      EXPECT_EQ(c->mResetPending, 0);
    }
  }
}

TEST_F(CameraTest, LensTransitions) {
  CCamera* c = MakeCamera();
  // A transition of zero frames sets the lens at once, which also gives each case below its
  // starting value.
  c->SetParamTransition(300, 0);
  EXPECT_EQ(c->GetLens(), 300);
  // The step per frame is a whole number, so a transition can stop short of its value: 88 / 7 =
  // 12, and seven steps from 12 end at 96, not 100. Downward, -12 / 5 = -2 ends at 2, not 0.
  struct Case {
    int32_t start, value, frames, end;
  } cases[] = {{12, 100, 7, 12 + 7 * (88 / 7)}, {12, 0, 5, 12 + 5 * (-12 / 5)}, {40, 40, 3, 40}};
  for (const Case& k : cases) {
    c->SetParamTransition(k.start, 0);
    c->SetParamTransition(k.value, k.frames);
    // The three extra frames show that the lens stays put once the transition has run out.
    for (int f = 0; f < k.frames + 3; f++) c->AI();
    EXPECT_EQ(c->GetLens(), k.end) << k.value;
    EXPECT_EQ(ViewportRects[0].lens, uint16_t(k.end));
  }
}

TEST_F(CameraTest, ShakeDecaysToZeroAtTheSignChange) {
  CCamera* c = MakeCamera();
  c->Shake(nullptr, SHAKE_HEAVY);
  std::vector<int> xs, zs;
  for (int f = 0; f < 20; f++) {
    c->AI();
    xs.push_back(c->mShakeAmp[0]);
    zs.push_back(c->mShakeAmp[2]);
    EXPECT_EQ(c->mShakeAmp[1], 0);
  }
  // 25, 22, ..., 1 then 0 (applied before each step).
  const std::vector<int> wantX = {22, 19, 16, 13, 10, 7, 4, 1, 0, 0};
  EXPECT_EQ(std::vector<int>(xs.begin(), xs.begin() + 10), wantX);
  // Both axes lose 3 per frame. z reads 47 after the first step and 47 - 15 * 3 = 2 after the
  // sixteenth; the next step would give -1, and the change of sign makes it 0.
  EXPECT_EQ(zs[0], 47);
  EXPECT_EQ(zs[15], 2);
  EXPECT_EQ(zs[16], 0);
  // An unknown type reports and keeps the shake, and still marks the
  // scripted objects as shaken.
  auto* baddy = new CBody();
  Ob_LinkToList(baddy, &BaddyList);
  // Cleared first, so the bit tested below can only come from the Shake() call.
  baddy->mFrameFlags = 0;
  c->Shake(nullptr, 7);
  EXPECT_EQ(sktest::CountReports("Unknown EShakeType!"), 1);
  EXPECT_EQ(c->mShakeAmp[0], 0);
  EXPECT_EQ(baddy->mFrameFlags & 2, 2);
  Ob_UnlinkFromList(baddy, &BaddyList);
  delete baddy;
}

TEST_F(CameraTest, CamPosPlacesTheEyeBehindItsBaseAndInterpolates) {
  CamPos a(0, 0, 0, 4096, 100, 0, 0, 0);
  // The base is in 4096ths and GetPosition() returns whole units. The rotation is the identity, so
  // the distance of 100 is taken straight off z: the eye lands at (40, -10, -100).
  a.mBase = {40 * 4096, -10 * 4096, 0};
  a.Evaluate();
  int32_t at[3];
  a.GetPosition(at);
  EXPECT_EQ(at[0], 40);
  EXPECT_EQ(at[1], -10);
  EXPECT_EQ(at[2], -100);
  CamPos b(0, 0, 0, 4096, 300, 8, 0, 0);
  b.mBase = {80 * 4096, -10 * 4096, 0};
  CamPos out;
  // 1024 of 4096 is a quarter of the way: x goes from 40 to 50, the distance from 100 to 150, and
  // the offset from 0 to 2 units, stored in 4096ths.
  CamPos::Interpolate(a, b, 1024, out);
  EXPECT_EQ(out.mBase.x, 50 * 4096);
  EXPECT_EQ(out.mDistance, 150);
  EXPECT_EQ(out.mOffset.x, 2 * 4096);
  EXPECT_EQ(sktest::CountReports("CamPos::Interpolate delta out of bounds!"), 0);
  // The fraction has to stay below 4096: a full step to b already counts as out of bounds and is
  // reported.
  CamPos::Interpolate(a, b, 4096, out);
  EXPECT_EQ(sktest::CountReports("CamPos::Interpolate delta out of bounds!"), 1);
}

TEST_F(CameraTest, PausedCameraStandsStill) {
  CCamera* c = MakeCamera();
  for (int f = 0; f < 3; f++) c->AI();
  const CVector pos = c->mPos, target = c->mTarget;
  const uint32_t frames = c->mFrames;
  GamePaused = 1;
  // A jump of 50 units would pull a running camera along, so an unchanged position shows that the
  // pause stopped it.
  skater_->mPos.z -= 50 * 4096;
  for (int f = 0; f < 5; f++) c->AI();
  EXPECT_EQ(c->mFrames, frames);
  EXPECT_EQ(c->mPos.z, pos.z);
  EXPECT_EQ(c->mTarget.z, target.z);
}

// The run's own replay at the end of a run: a stream plays, no replay file
// was loaded (ReplayPlayback stays 0).
TEST_F(CameraTest, TheRunsOwnReplayKeepsTheLagAndHoldsWhilePaused) {
  // The camera's position after a few frames of a skater moving on, with
  // or without the no-lag cheat, live or in the run's own replay.
  const CVector from = skater_->mPos;
  // Each run starts from the same skater position with a new camera, so only the two flags differ.
  // The skater rides 40 units a frame for 20 frames and then stands for 10, and the eye is read
  // while it may still be catching up.
  auto eye = [&](bool noLag, bool replay) {
    skater_->mPos = from;
    CCamera* c = MakeCamera();
    CamNoLagFlag = noLag ? 1 : 0;
    GVInfo[0].mMode = replay ? VIDEO_MODE_PLAY : VIDEO_MODE_OFF;
    for (int f = 0; f < 30; f++) {
      skater_->mPos.x += (f < 20 ? 40 : 0) * 4096;
      c->AI();
    }
    const CVector p = c->mPos;
    CamNoLagFlag = 0;
    GVInfo[0].mMode = VIDEO_MODE_OFF;
    delete c;
    skater_->mCamera = nullptr;
    return p;
  };
  const CVector lagged = eye(false, false);
  const CVector noLag = eye(true, false);
  const CVector replayed = eye(true, true);
  // The cheat has to make a visible difference live; otherwise the comparisons below would hold
  // even if the replay obeyed it.
  ASSERT_FALSE(noLag.x == lagged.x && noLag.z == lagged.z);
  EXPECT_EQ(replayed.x, lagged.x);
  EXPECT_EQ(replayed.y, lagged.y);
  EXPECT_EQ(replayed.z, lagged.z);
  // Paused: the render step leaves the cameras where they are.
  CCamera* c = MakeCamera();
  c->AI();
  pDoubleBuffer = nullptr;
  GVInfo[0].mMode = VIDEO_MODE_PLAY;
  ReplayPaused = 1;
  const uint32_t frames = c->mFrames;
  skater_->mPos.z -= 50 * 4096;
  // A camera point's framing stays while the replay is paused.
  ViewToggle = 0;
  // 195 is neither of the distances, 290 and 386, that Main_RenderViews() sets from ViewToggle, so
  // overwriting it would show.
  CamPresetDistance = 195;
  Main_RenderViews();
  const uint32_t pausedFrames = c->mFrames;
  const int32_t distance = CamPresetDistance;
  ReplayPaused = 0;
  GVInfo[0].mMode = VIDEO_MODE_OFF;
  EXPECT_EQ(pausedFrames, frames);
  EXPECT_EQ(distance, 195);
}

TEST_F(CameraTest, ViewportFromTheTripodsPad) {
  // In the first two cases the constructor argument contradicts the pad, which shows that the pad
  // decides the viewport. Without a pad the result is viewport 0 and one report.
  struct Case {
    PadRecord* pad;
    uint16_t arg, viewport;
    int reports;
  } cases[] = {{&PadRecords[0], 1, 0, 0}, {&PadRecords[1], 0, 1, 0}, {nullptr, 0, 0, 1}};
  for (const Case& k : cases) {
    sktest::Reports().clear();
    skater_->mPad = k.pad;
    auto* c = new CCamera(skater_, k.arg);
    EXPECT_EQ(c->mViewport, k.viewport);
    EXPECT_EQ(sktest::CountReports("camera can't find pad number!"), k.reports);
    delete c;
  }
}

TEST_F(CameraTest, FlyInRunsOneHundredThirtyOneFramesOrThirtyOneWhenSkipped) {
  for (int skip = 0; skip < 2; skip++) {
    CCamera* c = MakeCamera();
    PadRecords[0].buttons[PAD_CROSS].held = uint8_t(skip);
    c->SetCompetitionMode();
    EXPECT_EQ(Camera_CompetitionMode(), 1);
    int drawn = 0;
    CVector at130{};
    for (int f = 0; f < 200 && c->mMode == CAMERA_MODE_COMPETITION; f++) {
      // Read before AI(), which moves the counter on. The cap of 200 ends the loop if the camera
      // never leaves the mode.
      const int32_t frame = c->mShowFrame;
      c->AI();
      if (frame <= CAMERA_SHOW_FRAMES) drawn++;
      if (frame == CAMERA_SHOW_FRAMES) at130 = c->mPos;
    }
    EXPECT_EQ(drawn, skip ? 31 : 131);
    EXPECT_EQ(c->mMode, CAMERA_MODE_FOLLOW);
    if (!skip) {
      EXPECT_EQ(at130.x, c->mShowEnd.x);
      EXPECT_EQ(at130.z, c->mShowEnd.z);
    }
    delete c;
  }
  PadRecords[0].buttons[PAD_CROSS].held = 0;
}

TEST_F(CameraTest, DeathCameraPlaysOnce) {
  CCamera* c = MakeCamera();
  c->mDeathEnd = {skater_->mPos.x + 300 * 4096, skater_->mPos.y, skater_->mPos.z};
  c->SetMode(CAMERA_MODE_DEATH);
  int frames = 0;
  while (c->mMode == CAMERA_MODE_DEATH && frames < 100) {
    c->AI();
    frames++;
    // 300 * 4096 / 30 is 40960 exactly, so thirty steps cover the whole distance and the first
    // position is the stored end point itself.
    if (c->mDeathFrame == 1) {
      // The sweep starts at the stored end point and ends at the tripod.
      EXPECT_EQ(c->mPos.x, skater_->mPos.x + 30 * ((300 * 4096) / 30));
    }
  }
  EXPECT_EQ(frames, 32);
  // This camera has already played its sweep, so a second request lasts a single AI() call before
  // following resumes.
  c->SetMode(CAMERA_MODE_DEATH);
  c->AI();
  EXPECT_EQ(c->mMode, CAMERA_MODE_FOLLOW);
}

TEST_F(CameraTest, FixedCameraWithoutTripodStandsOnItsTarget) {
  CCamera* c = MakeCamera();
  c->mTripod = nullptr;
  // With both tracking flags off, AI() works from the target and look point written here, and the
  // snap takes them without smoothing.
  c->mTrackTripod = 0;
  c->mTrackLook = 0;
  c->mTarget = {0, -100 * 4096, 0};
  c->mLook = {0, -100 * 4096, 500 * 4096};
  c->mSnap = 1;
  c->AI();
  EXPECT_EQ(c->mPos.z, 0);
  MatrixRecord m{};
  c->mOrient.ToMatrix(m);
  // Looks along +z.
  EXPECT_GT(m.m[2][2], 4000);
}

TEST_F(CameraTest, GroundCloseBelowPitchesUpToFiveHundredTwelve) {
  CamNoProbeFlag = 0;
  CCamera* c = MakeCamera();
  // The side feelers are switched off so that only the ground below affects the result.
  c->mSideFeelers = 0;
  c->mDropSide = 0;
  // (1 - d / 120) squared of 512 angle units.
  struct Case {
    // At height 60, (1 - 0.5) squared is a quarter of 512, or 128; at 30, 0.5625 * 512 = 288. From
    // 120 up the pitch must be cut to 0, because the square alone would grow again: at 400 it
    // would give about 2787.
    int32_t height, pitch;
  } cases[] = {{60, 128}, {30, 288}, {120, 0}, {400, 0}};
  for (const Case& k : cases) {
    // Past the twelve opening frames, which run without probes. Phase and pitch are set again as
    // well, so no case inherits from the one before.
    c->mFrames = 20;
    c->mProbePhase = 1;
    c->mFeeler[2] = 0;
    c->mPos = {0, -k.height * 4096, 0};
    c->FollowPosition();
    EXPECT_EQ(c->mGroundDist, k.height);
    EXPECT_EQ(c->mFeeler[2], k.pitch) << k.height;
    EXPECT_LE(c->GetFeeler(2), 512);
  }
}

TEST_F(CameraTest, BigAirDropsTheEyeUpToFortyNineStepsThenSettles) {
  CCamera* c = MakeCamera();
  c->mFrames = 5;  // no probes
  skater_->mPhysicsState = PHYS_AIR;
  skater_->mOnRail = 1;
  for (int32_t& e : c->mSpeedHistory) e = 100 * 4096;  // 60 mph: the capped 30 scale the steps by 1
  c->mRamp = 1;
  std::vector<int32_t> lift;
  for (int f = 0; f < 10; f++) {
    // Cleared before each call, so the value read afterwards is this step's drop alone. Divided by
    // 8000 it is the square of the step count, which stops at 7.
    CamOffset = {0, 0, 0};
    c->FollowLogic(151);
    lift.push_back(CamOffset.y / 8000);
  }
  EXPECT_EQ(lift, (std::vector<int32_t>{0, 1, 4, 9, 16, 25, 36, 49, 49, 49}));
  EXPECT_EQ(c->mAirSpeed, 30);
  // Leaving the steep surface eases back from at most 7 squared.
  c->mRamp = 0;
  lift.clear();
  // Seven squared down to zero makes eight values. The limit of nine leaves room for one step too
  // many to show up in the comparison.
  for (int f = 0; f < 9 && (f == 0 || c->mAirFrames > 0); f++) {
    CamOffset = {0, 0, 0};
    c->FollowLogic(151);
    lift.push_back(CamOffset.y / 8000);
  }
  EXPECT_EQ(lift, (std::vector<int32_t>{49, 36, 25, 16, 9, 4, 1, 0}));
  EXPECT_EQ(c->mAirFrames, 0);
}

TEST_F(CameraTest, AtRestTheViewIsHeldAndChasedFast) {
  CamNoProbeFlag = 0;
  CCamera* c = MakeCamera();
  for (int f = 0; f < 30; f++) c->AI();
  EXPECT_EQ(c->mHolding, 1);
  EXPECT_EQ(c->mResetPending, 1);
  EXPECT_TRUE(SameQuat(c->mDesired, c->mHeldOrient));
  // This has to follow the check of mResetPending, because ChooseRate() clears the flag when it
  // returns 711.
  EXPECT_EQ(c->ChooseRate(), 711);
  // Held still: another frame leaves the eye where it was.
  const CVector eye = c->mPos;
  c->AI();
  EXPECT_NEAR(c->mPos.x, eye.x, 4096);
  EXPECT_NEAR(c->mPos.z, eye.z, 4096);
}

TEST_F(CameraTest, LevelFlipMirrorsOnlyOnePlayerGames) {
  const uint32_t width = ScreenWidth;
  ScreenWidth = 640;
  auto* entries = static_cast<OTEntry*>(Mem_Alloc((4096 + 2) * sizeof(OTEntry), 0, 1));
  ASSERT_NE(entries, nullptr);
  DoubleBuffer db{};
  // The two entries in front of gameTable belong to the same block and are cleared with it.
  db.gameTable = entries + 2;
  DoubleBuffer* saved = pDoubleBuffer;
  pDoubleBuffer = &db;
  auto* tile = static_cast<uint8_t*>(Mem_Alloc(PRIMSIZE_TILE, 0, 1));
  struct Case {
    int players, mode;
    int16_t x;
  } cases[] = {{1, GAMEMODE_SINGLE, 600}, {2, GAMEMODE_HORSE, 40}};
  LevelFlipFlag = 1;
  for (const Case& k : cases) {
    PlayerCount = k.players;
    GameMode = k.mode;
    // The same packet is added again for each case, so the table is emptied first to keep it from
    // being linked in twice.
    FixedPoly_ClearOT(entries, 4096 + 2);
    std::memset(tile, 0, PRIMSIZE_TILE);
    // Byte 7 holds the packet's kind and bytes 8 and 9 its x. In a one-player game 40 becomes 640
    // - 40 = 600; with two players it stays 40.
    tile[7] = PRIM_TILE;
    const int16_t x = 40;
    std::memcpy(tile + 8, &x, 2);
    FixedPoly_AddPrim(&db.gameTable[100], tile);
    Main_RenderViewport(&ViewportRects[0], 0);
    int16_t got;
    std::memcpy(&got, tile + 8, 2);
    EXPECT_EQ(got, k.x) << k.mode;
  }
  LevelFlipFlag = 0;
  PlayerCount = 1;
  pDoubleBuffer = saved;
  ScreenWidth = width;
}

TEST_F(CameraTest, SideWallTurnsTheViewByAtMostTheSidePush) {
  sktest::ModelSpec wall;
  wall.Quad({200, -300, -3000}, {200, -300, 3000}, {200, -1, -3000}, {200, -1, 3000}, {-4096, 0, 0}, sktest::WALL);
  // The park loaded in SetUp is dropped first, so the collision world holds the one with the wall.
  coltest::ResetCollisionWorld();
  LoadPark({wall});
  CamNoProbeFlag = 0;
  CCamera* c = MakeCamera();
  c->mDropSide = 0;
  c->mTarget = c->mPrevTarget = {0, -30 * 4096, 0};
  CamDistance = 290;
  int32_t strongest = 0;
  for (int f = 0; f < 6; f++) {
    // Frame count, desired orientation and position are set again before every call, so the pose
    // never drifts. The strongest push over the six calls is then held against the limit of 512.
    c->mFrames = 20;
    c->mDesired = CQuat(0, 0, 0, 4096);
    c->mPos = {0, -100 * 4096, -290 * 4096};
    c->FollowPosition();
    strongest = std::max(strongest, std::abs(c->GetFeeler(1)));
    EXPECT_EQ(c->GetFeeler(0), 0);
  }
  // The wall is to the right: only the right probe turns the view.
  EXPECT_GT(strongest, 0);
  EXPECT_LE(strongest, 512);
  EXPECT_LT(c->GetFeeler(1), 0);
}

// ---- The game view ----

TEST_F(CameraTest, ViewToggleFlipsOncePerPress) {
  pDoubleBuffer = nullptr;
  struct Case {
    int players, mode, flips;
  } cases[] = {{1, GAMEMODE_SINGLE, 2}, {2, GAMEMODE_HORSE, 2}, {2, GAMEMODE_TAG, 0}, {2, GAMEMODE_GRAFFITI, 0}};
  for (const Case& k : cases) {
    PlayerCount = k.players;
    GameMode = k.mode;
    ViewToggle = 0;
    ViewToggleArmed = 0;
    int flips = 0, last = 0;
    // Two presses, held for three frames and for two. A toggle that fired on every held frame
    // would flip five times instead of twice.
    const int held[] = {0, 1, 1, 1, 0, 1, 1};
    for (int h : held) {
      PadRecords[0].buttons[PAD_SELECT].held = uint8_t(h);
      Main_RenderViews();
      flips += ViewToggle != last;
      last = ViewToggle;
    }
    EXPECT_EQ(flips, k.flips) << k.mode;
    EXPECT_EQ(SplitScreen, 0);
    EXPECT_EQ(CamPresetDistance, ViewToggle ? 386 : 290);
  }
  PadRecords[0].buttons[PAD_SELECT].held = 0;
  PlayerCount = 1;
}

TEST_F(CameraTest, DarkeningReachesFortyAfterTenFrames) {
  pDoubleBuffer = nullptr;
  DarkenLevel = 0;
  for (int f = 1; f <= 12; f++) {
    Main_DrawDarkenOverlay();
    EXPECT_EQ(DarkenLevel, f < 10 ? 4 * f : 40) << f;
  }
  // Darkening builds up by 4 a call and stops at 40, but a single unpaused render takes it
  // straight back to 0.
  GamePaused = 0;
  Main_RenderViews();
  EXPECT_EQ(DarkenLevel, 0);
}

// A synthetic ordering table of one view with a packet of each kind.
TEST_F(CameraTest, MirrorTurnsEveryXAboutTheScreenWidth) {
  const uint32_t width = ScreenWidth;
  ScreenWidth = 640;
  auto* entries = static_cast<OTEntry*>(Mem_Alloc(4097 * sizeof(OTEntry), 0, 1));
  ASSERT_NE(entries, nullptr);
  FixedPoly_ClearOT(entries, 4097);
  DoubleBuffer db{};
  // The view starts one entry into the block, so entries[0] lies just below it and can show
  // whether the mirror runs past the end of its own table.
  db.viewTable = entries + 1;
  DoubleBuffer* saved = pDoubleBuffer;
  pDoubleBuffer = &db;
  auto put16 = [](uint8_t* p, int off, int16_t v) { std::memcpy(p + off, &v, 2); };
  auto get16 = [](const uint8_t* p, int off) {
    int16_t v;
    std::memcpy(&v, p + off, 2);
    return v;
  };
  auto* f3 = static_cast<uint8_t*>(Mem_Alloc(PRIMSIZE_F3, 0, 1));
  std::memset(f3, 0, PRIMSIZE_F3);
  f3[7] = PRIM_F3;
  put16(f3, 8, 10);
  put16(f3, 12, 600);
  put16(f3, 16, 320);
  auto* tile = static_cast<uint8_t*>(Mem_Alloc(PRIMSIZE_TILE, 0, 1));
  std::memset(tile, 0, PRIMSIZE_TILE);
  tile[7] = PRIM_TILE;
  // Bytes 12 and 13 are an x in the triangle above but not in a tile: here 100 becomes 540 while
  // the 50 has to stay.
  put16(tile, 8, 100);
  put16(tile, 12, 50);
  auto* line = static_cast<uint8_t*>(Mem_Alloc(PRIMSIZE_LINEG2, 0, 1));
  std::memset(line, 0, PRIMSIZE_LINEG2);
  line[7] = PRIM_LINEG2;
  put16(line, 8, 1);
  put16(line, 16, 639);
  const size_t dxBytes = PRIMSIZE_DXPOLY_HEADER + 3 * sizeof(FixedTLVertex);
  auto* dx = static_cast<uint8_t*>(Mem_Alloc(uint32_t(dxBytes), 0, 1));
  std::memset(dx, 0, dxBytes);
  dx[7] = PRIM_DXPOLY;
  const int32_t three = 3;
  // The vertex count sits at byte 20 of both polygon packets, and the mirror needs it to know how
  // many vertices follow the header.
  std::memcpy(dx + 20, &three, 4);
  for (int i = 0; i < 3; i++) {
    // These vertices keep x as an integer with 12 fraction bits, while the other polygon packet
    // uses floats and 20-byte vertices. Each needs its own arithmetic, though both turn about 640.
    const int32_t x = (100 * i + 5) << 12;
    std::memcpy(dx + PRIMSIZE_DXPOLY_HEADER + i * sizeof(FixedTLVertex), &x, 4);
  }
  const size_t fbBytes = PRIMSIZE_DXPOLY_HEADER + 3 * 20;
  auto* fb = static_cast<uint8_t*>(Mem_Alloc(uint32_t(fbBytes), 0, 1));
  std::memset(fb, 0, fbBytes);
  fb[7] = PRIM_DXPOLYB;
  std::memcpy(fb + 20, &three, 4);
  for (int i = 0; i < 3; i++) {
    const float x = 10.5f * float(i);
    std::memcpy(fb + PRIMSIZE_DXPOLY_HEADER + i * 20, &x, 4);
  }
  // The packets sit in the first and last entries of the view as well as between them. Entry 7
  // gets two, so the mirror also has to follow the chain within an entry.
  FixedPoly_AddPrim(&db.viewTable[4095], f3);
  FixedPoly_AddPrim(&db.viewTable[2000], tile);
  FixedPoly_AddPrim(&db.viewTable[0], line);
  FixedPoly_AddPrim(&db.viewTable[7], dx);
  FixedPoly_AddPrim(&db.viewTable[7], fb);
  // Below the view's entries: not this view's.
  auto* below = static_cast<uint8_t*>(Mem_Alloc(PRIMSIZE_TILE, 0, 1));
  std::memset(below, 0, PRIMSIZE_TILE);
  below[7] = PRIM_TILE;
  put16(below, 8, 100);
  FixedPoly_AddPrim(&entries[0], below);

  Main_MirrorOrderingTable();
  EXPECT_EQ(get16(f3, 8), 630);
  EXPECT_EQ(get16(f3, 12), 40);
  EXPECT_EQ(get16(f3, 16), 320);
  EXPECT_EQ(get16(tile, 8), 540);
  EXPECT_EQ(get16(tile, 12), 50);
  EXPECT_EQ(get16(line, 8), 639);
  EXPECT_EQ(get16(line, 16), 1);
  for (int i = 0; i < 3; i++) {
    int32_t x;
    std::memcpy(&x, dx + PRIMSIZE_DXPOLY_HEADER + i * sizeof(FixedTLVertex), 4);
    EXPECT_EQ(x, (640 - (100 * i + 5)) << 12);
    float fx;
    std::memcpy(&fx, fb + PRIMSIZE_DXPOLY_HEADER + i * 20, 4);
    EXPECT_FLOAT_EQ(fx, 640.0f - 10.5f * float(i));
  }
  EXPECT_EQ(get16(below, 8), 100);
  pDoubleBuffer = saved;
  ScreenWidth = width;
}

}  // namespace
