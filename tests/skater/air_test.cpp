// Jumps, flights, landings and wallrides of the skater, step by step on small
// parks: the jump speed, the late ollie, the named jumps, the steering in the
// air, the landing ratings and the bails of a bad landing, the wall contact.
#include <cmath>

#include "game/skater/cheats.h"
#include "game/skater/physmath.h"
#include "tests/skater/skater_fixture.h"

namespace sktest {
namespace {

// Checks the skater's air physics one call at a time: a test writes the skater's fields, the pad
// or the clock directly, calls one physics method and reads the fields it left. The fixture loads
// a park, creates one skater and sets the global clock to a fixed value that tests move or
// subtract ages from. Table tests reuse that one skater for every row, so whatever a call changes
// has to be set again before the next row. RatingTest builds on the fixture with a helper that
// stages a complete landing. Lengths and speeds are in 4096ths of a unit, and up is negative y.
class AirTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    LoadPark();
    s = MakeSkater();
    // Starting at 1000 leaves room for events in the past: a press aged 36 ticks gets time 964,
    // still positive.
    FrameStepWhole = 1000;
  }
  void TearDown() override {
    // The cheats are globals that outlive the skater, so a test that switches one on would change
    // the jumps and bails of the tests after it.
    CheatKidMode = 0;
    Career_SetCheat(14, 0, 0);
    SkaterTest::TearDown();
  }
  // The jump speed of the stats' formula, worked out in doubles and
  // truncated as integers would be.
  int32_t Expected(int32_t stat, int32_t c, int32_t limit, int32_t baseMul) {
    // With stat 0, baseMul 5000 and limit 15, base is 270 and drag 147. Charge 1 gives -3 x (839 +
    // 27648) = -85461, the full charge -3 x (12595 + 27648) = -120729. Every division truncates,
    // so regrouping the terms can shift the result.
    const int64_t base = (int64_t(stat) * baseMul + 2700000) / 10000;
    const int64_t drag = (int64_t(stat) * 3300 + 1470000) / 10000;
    return int32_t(-3 * ((1024 * (base - drag) * c / 10) / limit + base * 1024 / 10));
  }
  CVesk* s = nullptr;
};

TEST_F(AirTest, JumpSpeedGrowsWithTheChargeUpToTheLimit) {
  const int32_t O = s->GetStat(STAT_OLLIE), A = s->GetStat(STAT_AIR);
  const int32_t L = 15 - (O + A) / 20;
  ASSERT_EQ(s->ChargeLimit(), L);
  EXPECT_EQ(s->JumpSpeed(1, 0), Expected(O, 1, L, 5000));
  EXPECT_EQ(s->JumpSpeed(L, 0), Expected(O, L, L, 5000));
  // A stronger jump is the smaller number, because upward speed is negative.
  EXPECT_LT(s->JumpSpeed(L, 0), s->JumpSpeed(1, 0));
  // The full charge is about -3 x 1024 x (2 base - drag) / 10.
  const double base = (O * 5000 + 2700000) / 10000, drag = (O * 3300 + 1470000) / 10000;
  EXPECT_NEAR(s->JumpSpeed(L, 0), -3 * 1024 * (2 * base - drag) / 10, 4);
}

TEST_F(AirTest, SteepGroundJumpsByTheAirStatAndHighDropsScaleIt) {
  const int32_t A = s->GetStat(STAT_AIR);
  const int32_t L = s->ChargeLimit();
  // An up axis of length 4096 leaning about 61 degrees from vertical. On such a slope the air stat
  // and the multiplier 3000 replace the ollie stat and 5000.
  s->mUp = {0, -2000, 3575};
  EXPECT_EQ(s->JumpSpeed(L, 0), Expected(A, L, L, 3000));
  // Fast, 600 units above where the skater last stood upright on the ground.
  s->mTakeOffSpeed = 0x28000;
  s->mUprightY = 0;
  s->mGroundY = -600 * 4096;
  const int32_t j = Expected(A, L, L, 3000);
  // At 600 units the factor is 300 / 200 x 120 / 100 = 1.8. At 700, where the height is capped, it
  // is 2.4. The order of the integer divisions is part of the expected value.
  EXPECT_EQ(s->JumpSpeed(L, 0), ((600 - 300) * j / 200) * 120 / 100);
  s->mGroundY = -900 * 4096;  // counted as 700
  EXPECT_EQ(s->JumpSpeed(L, 0), ((700 - 300) * j / 200) * 120 / 100);
  // The ollie-stat form ignores the slope.
  EXPECT_EQ(s->JumpSpeed(L, 1), Expected(s->GetStat(STAT_OLLIE), L, L, 5000));
}

TEST_F(AirTest, KidModeAlwaysJumpsTheFullCharge) {
  CheatKidMode = 1;
  Hold(PAD_CROSS, true);
  Frame(s);
  EXPECT_EQ(s->mOllieCharge, s->ChargeLimit());
  // The ollie adds its speed to the velocity already there, so the test compares the difference
  // and not the final value.
  const int32_t vy = s->mVel.y;
  Hold(PAD_CROSS, false);
  s->Ollie();
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mVel.y - vy, s->JumpSpeed(s->ChargeLimit(), 0));
  EXPECT_EQ(s->mOllieCharge, 0);
  EXPECT_EQ(s->mShortOllieCount, 0);
}

TEST_F(AirTest, ALateOllieCountsForTwentyTicksOfAir) {
  struct Case {
    int32_t ticks;
    int32_t jumps;
  };
  // The clock is 1000: leaving the ground at 980 still allows the jump, at 979 no longer.
  for (const Case c : {Case{20, 1}, Case{21, 0}}) {
    s->mPhysicsState = PHYS_AIR;
    s->mAirStartFrame = FrameStepWhole - c.ticks;
    s->mOllieRequested = 1;
    s->mOllieCount = 0;
    s->Ollie();
    EXPECT_EQ(s->mOllieCount, c.jumps) << c.ticks;
    // The request is used up even when the jump is refused, so it can't fire on a later call.
    EXPECT_EQ(s->mOllieRequested, 0);
  }
}

TEST_F(AirTest, TheRunOverRefusesAGroundJump) {
  RunOverState = 1;
  s->mOllieRequested = 1;
  s->Ollie();
  EXPECT_EQ(s->mOllieCount, 0);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
}

// Taps of Up as the input layer records them: each press (at the given age,
// oldest first) followed by its release four clock units later.
void PutUps(CVesk* s, std::initializer_list<int32_t> ages) {
  // Restarting at slot 0 with a cleared ring gives presses and releases known slots. Ages {30, 5}
  // fill slot 0 with a press, 1 with its release, 2 with the second press and 3 with its release.
  s->mButtonRingNext = 0;
  for (ButtonRingEntry& e : s->mButtonRing) e = {};
  const auto put = [s](int32_t time, int32_t pressed) {
    s->mButtonRing[s->mButtonRingNext] = {1, time, pressed};
    s->mButtonRingNext = (s->mButtonRingNext + 1) % VESK_BUTTON_RING;
  };
  for (int32_t age : ages) {
    put(FrameStepWhole - age, 1);
    // A press younger than four units gets no release, since that would lie in the future: age 3
    // would put it at 1001.
    if (age >= 4) put(FrameStepWhole - age + 4, 0);
  }
}

TEST_F(AirTest, UpPressesNameTheJump) {
  struct Case {
    std::initializer_list<int32_t> ups;
    int32_t nollie, switchStance, anim, nollieTakeOff, fakie;
    const char* what;
  };
  // The limits are inclusive: the latest Up may be 20 ticks old, and an earlier one 35 for the
  // two-press jump. When the earlier one is too old, the later press still counts alone.
  const Case cases[] = {
      {{}, 0, 0, 4, 0, 0, "plain ollie"},
      {{21}, 0, 0, 4, 0, 0, "Up too old: plain ollie"},
      {{20}, 0, 0, 216, 0, 0, "NO COMPLY"},
      {{35, 10}, 0, 0, 145, 0, 0, "BONELESS"},
      {{36, 10}, 0, 0, 216, 0, 0, "second Up too old: NO COMPLY"},
      {{}, 1, 0, 175, 1, 0, "NOLLIE"},
      {{}, 1, 1, 175, 1, 1, "FAKIE OLLIE"},
  };
  for (const Case& c : cases) {
    // The previous row's Ollie left the skater in the air, so state, velocity and stance are put
    // back before each jump.
    s->mPhysicsState = PHYS_GROUND;
    s->mAirStartFrame = 0;
    s->mVel = {0, 0, 0};
    s->mNollie = c.nollie;
    s->mFakieTakeOff = 0;
    s->mMirrorFlags = c.switchStance ? VESK_MIRRORED : 0;
    s->mNaturalStance = 0;
    PutUps(s, c.ups);
    s->mOllieRequested = 1;
    s->Ollie();
    EXPECT_EQ(s->mAnim, c.anim) << c.what;
    EXPECT_EQ(s->mNollieTakeOff, c.nollieTakeOff) << c.what;
    EXPECT_EQ(s->mFakieTakeOff, c.fakie) << c.what;
  }
}

TEST_F(AirTest, ABonelessJumpsHigherAndUsesBothPresses) {
  PutUps(s, {});
  s->mOllieRequested = 1;
  s->Ollie();
  const int32_t plain = s->mVel.y;
  s->mPhysicsState = PHYS_GROUND;
  // Without clearing the velocity the second jump would add to the first, and the two speeds could
  // not be compared.
  s->mVel = {0, 0, 0};
  PutUps(s, {30, 5});
  s->mOllieRequested = 1;
  s->Ollie();
  // 0x5000 is 5 units of extra upward speed.
  EXPECT_EQ(s->mVel.y, plain - 0x5000);
  // Both presses are consumed; their releases stay.
  EXPECT_EQ(s->mButtonRing[0].mCode, 0);
  EXPECT_EQ(s->mButtonRing[1].mCode, 1);
  EXPECT_EQ(s->mButtonRing[2].mCode, 0);
}

TEST_F(AirTest, LeavingARailWithLeftHeldTurnsTheSkater) {
  s->mPhysicsState = PHYS_RAIL;
  s->mOnRail = 1;
  s->mGrindDir = {0, 0, 4096};
  s->mForward = {0, 0, 4096};
  s->mVel = {0, 0, 20 * 4096};
  s->mOllieRequested = 1;
  Hold(PAD_LEFT, true);
  s->Ollie();
  EXPECT_EQ(s->mOnRail, 0);
  EXPECT_EQ(s->mPhysicsState, PHYS_AIR);
  EXPECT_EQ(s->mDontStickTimer, 5);
  // 200 of 4096 a turn: 17.6 degrees about the up axis.
  const double a = 200.0 * 2 * M_PI / 4096;
  // The expected parts are about 1237 sideways and 3905 ahead. The absolute value leaves open
  // which side the skater turns to.
  EXPECT_NEAR(std::abs(s->mForward.x), 4096 * std::sin(a), 8);
  EXPECT_NEAR(s->mForward.z, 4096 * std::cos(a), 8);
}

TEST_F(AirTest, TurnRateDecaysByAQuarterAndHalfWhileBraking) {
  struct Case {
    int32_t rate;
    bool brake;
    int32_t after;
  };
  // A quarter off 0x1000 leaves 0xC00, which is kept, while 0xA00 would leave 0x780 and is cut to
  // 0. Small remainders thus end the turn instead of fading for ever.
  const Case cases[] = {
      {0x20000, false, 0x18000}, {-0x20000, false, -0x18000}, {0x20000, true, 0x10000},
      {0xA00, false, 0},         {0x1000, false, 0xC00},       {-0xAAA, false, -0x800},
  };
  for (const Case& c : cases) {
    s->mPhysicsState = PHYS_GROUND;
    s->mTurnRate = c.rate;
    Hold(PAD_DOWN, c.brake);
    s->IntegrateRotation();
    // The -0x800 in the table is the plain three quarters of -0xAAA, rounded; it too is small
    // enough to be cut, so 0 is expected.
    EXPECT_EQ(s->mTurnRate, c.after == -0x800 ? 0 : c.after) << std::hex << c.rate;
    EXPECT_EQ(s->mAppliedTurn, s->mTurnRate);
  }
}

TEST_F(AirTest, AirSteeringWaitsEightTicksButTheShouldersActAtOnce) {
  s->mPhysicsState = PHYS_AIR;
  s->IntegrateRotation();  // no direction held: the clock is noted
  Hold(PAD_LEFT, true);
  for (int t = 2; t < 8; t += 2) {
    FrameStepWhole += 2;
    s->IntegrateRotation();
    EXPECT_EQ(s->mTurnRate, 0) << t;
  }
  // The clock now stands at 1008, eight ticks after the idle call at 1000, and the held direction
  // starts to steer.
  FrameStepWhole += 2;
  s->IntegrateRotation();
  EXPECT_EQ(s->mTurnRate, -0xA000);
  Hold(PAD_LEFT, false);
  s->IntegrateRotation();
  // In the air the turn stops on the first call after release, with none of the gradual decay used
  // on the ground.
  EXPECT_EQ(s->mTurnRate, 0);
  // The shoulder turns at once at the fast step; both at once: left wins.
  Hold(PAD_L1, true);
  Hold(PAD_R1, true);
  s->IntegrateRotation();
  EXPECT_EQ(s->mTurnRate, -0x64000);
}

TEST_F(AirTest, SpinButtonsTurnHalfTurnsAndBlockTheRating) {
  s->mPhysicsState = PHYS_AIR;
  ASSERT_EQ(s->mForward.z, -4096);
  Press(PAD_R2);
  s->IntegrateRotation();
  EXPECT_EQ(s->mSpinSteps, 1);
  EXPECT_EQ(s->mSpinButtonUsed, 1);
  // The press is consumed, so the calls in the loop below can't start another half turn from it.
  EXPECT_EQ(PadRecords[0].buttons[PAD_R2].pressed, 0);
  // The call above already turned the first 150, so the count starts at 1. The bound of 40 keeps a
  // spin that never ends from hanging the test.
  int frames = 1;
  while (s->mSpinSteps != 0 && frames < 40) {
    s->IntegrateRotation();
    frames++;
  }
  // 150 a frame: a half turn (2048) in 14 frames.
  EXPECT_EQ(frames, 14);
  EXPECT_EQ(s->mHalfTurns, 1);
  // Thirteen frames make 1950, short of 2048; the fourteenth makes 2100, and the extra 52 stays in
  // the angle.
  EXPECT_EQ(s->mSpinAngle, 14 * 150 - 2048);
  EXPECT_GT(s->mForward.z, 3900) << "faces the other way";
}

TEST_F(AirTest, TwoSkatersKnockDownOnlyWithinSixtyUnits) {
  CVesk* o = MakeSkater(0, 59);
  s->mOtherSkater = o;
  o->mOtherSkater = s;
  struct Case {
    int32_t gap, bailsThis, bailsOther;
  };
  for (const Case c : {Case{59, 0, 1}, Case{60, 0, 0}}) {
    s->mBailCount = o->mBailCount = 0;
    s->mPos = s->mPrevPos = U(0, -30, 0);
    o->mPos = U(0, -30, c.gap);
    s->mVel = U(0, 0, 20);   // this one runs at the other, faster
    o->mVel = U(0, 0, -10);  // head on
    // One call on one skater settles the collision for both: the slower one falls, the faster one
    // stays up.
    s->CollidePlayers();
    EXPECT_EQ(s->mBailCount, c.bailsThis) << c.gap;
    EXPECT_EQ(o->mBailCount, c.bailsOther) << c.gap;
  }
}

// A landing on the floor, travelling along +z at `speed` units a frame with
// the board at cosine c (of 4096) to the travel.
struct Landing {
  int32_t c, speed;
};

class RatingTest : public AirTest {
 protected:
  void Land(const Landing& l) {
    s->mPhysicsState = PHYS_GROUND;
    s->mVel = U(0, 5, l.speed);
    // The sideways part completes the forward vector to length 4096: c = 2905 gives 2888. The side
    // axis and the matrix are derived from it afterwards, so this order matters.
    const int32_t side = int32_t(std::lround(std::sqrt(4096.0 * 4096.0 - double(l.c) * l.c)));
    s->mForward = {side, 0, l.c};
    s->mUp = {0, -4096, 0};
    s->mSide = Phys_Cross(s->mForward, s->mUp);
    s->LoadMatrix();
    s->mOldPos = s->mPos;
    s->mPrevPos = CVector{s->mPos.x, s->mPos.y, s->mPos.z - 4096};
    s->mBailCount = 0;
    s->mSidewaysLandCount = 0;
    // The normal is that of a flat floor. Charge, climb, tolerance and the spin flag are not
    // touched by this helper, so callers set them before landing.
    s->CheckBigDrop(CSVector{0, -4096, 0});
  }
};

TEST_F(RatingTest, TheBoardAngleRatesTheLanding) {
  struct Case {
    Landing l;
    int32_t perfect, sloppy, sideways;
  };
  // At speed 40 the rows straddle three limits: perfect between 8.6 and 11.8 degrees off the
  // travel, sloppy around 45, sideways between 66.2 and 66.6. At speed 29 no angle is rated.
  const Case cases[] = {
      {{4050, 40}, 1, 0, 0}, {{4010, 40}, 0, 0, 0}, {{2905, 40}, 0, 0, 0}, {{2885, 40}, 0, 1, 0},
      {{1650, 40}, 0, 1, 0}, {{1625, 40}, 0, 1, 1}, {{4050, 29}, 0, 0, 0}, {{1000, 29}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Land(c.l);
    EXPECT_EQ(s->mPerfect, c.perfect) << c.l.c << " at " << c.l.speed;
    EXPECT_EQ(s->mSloppy, c.sloppy) << c.l.c << " at " << c.l.speed;
    EXPECT_EQ(s->mSidewaysLandCount, c.sideways) << c.l.c << " at " << c.l.speed;
  }
}

TEST_F(RatingTest, SpinButtonsLeaveTheLandingUnrated) {
  s->mSpinButtonUsed = 1;
  Land({4095, 40});
  EXPECT_EQ(s->mPerfect, 0);
}

TEST_F(RatingTest, KidModeRatesButNeverBailsSideways) {
  CheatKidMode = 1;
  Land({1000, 40});
  EXPECT_EQ(s->mSloppy, 1);
  EXPECT_EQ(s->mSidewaysLandCount, 0);
  EXPECT_EQ(s->mBailCount, 0);
}

TEST_F(RatingTest, ADropBeyondTheToleranceBailsUnlessJumpIsHeld) {
  const int32_t T = 963;
  struct Case {
    int32_t drop, charge, kid, moon, bails;
  };
  // Holding jump widens the tolerance, less so the longer it is charged: 600 units at charge 1, 60
  // at charge 10, which fits 600 / charge. No charge adds nothing.
  const Case cases[] = {
      {T, 0, 0, 0, 0},          {T + 1, 0, 0, 0, 1},        {T + 1, 1, 0, 0, 0},  {T + 600, 1, 0, 0, 0},
      {T + 601, 1, 0, 0, 1},    {T + 61, 10, 0, 0, 1},      {T + 60, 10, 0, 0, 0}, {5000, 0, 0, 1, 0},
      {T + 1, 0, 1, 0, 1},  // a slow kid-mode landing is still drop-tested
  };
  for (const Case& c : cases) {
    CheatKidMode = c.kid;
    Career_SetCheat(14, c.moon, 0);
    s->mLandTolerance = T;
    s->mOllieCharge = c.charge;
    s->mClimb = c.drop * 4096;
    s->mDropHeight = 0;
    // Speed 10 is below the rating speed, so a bail here can only come from the drop.
    Land({4095, 10});
    EXPECT_EQ(s->mBailCount, c.bails) << c.drop << " charge " << c.charge << " kid " << c.kid << " moon " << c.moon;
  }
}

TEST_F(RatingTest, KidModeSkipsTheDropTestOnlyAboveTheRatingSpeed) {
  CheatKidMode = 1;
  s->mLandTolerance = 963;
  s->mClimb = 2000 * 4096;
  Land({4095, 40});
  EXPECT_EQ(s->mBailCount, 0);
  // The climb is set again so that both landings start from the same drop, whatever the first one
  // did to it.
  s->mClimb = 2000 * 4096;
  Land({4095, 20});
  EXPECT_EQ(s->mBailCount, 1);
}

TEST_F(AirTest, LandingUpsideDownBails) {
  struct Case {
    CVector up;
    int32_t vy, bails;
  };
  const Case cases[] = {
      {{0, 4096, 0}, 0, 1},          // on its head
      {{4096, 0, 0}, 0, 1},          // on its side: nearly perpendicular
      {{0, -1900, 3628}, 0, 0},      // tilted, falling slowly
      {{0, -1900, 3628}, 160000, 1}, // tilted, falling fast
      {{0, -4096, 0}, 200000, 0},    // upright
  };
  for (const Case& c : cases) {
    s->mPhysicsState = PHYS_GROUND;
    s->mBailCount = 0;
    s->mUp = c.up;
    s->mForward = {0, 0, 4096};
    s->mVel = {0, c.vy, 0};
    s->CheckLandUpsideDown(CSVector{0, -4096, 0});
    EXPECT_EQ(s->mBailCount, c.bails) << c.up.x << " " << c.up.y << " " << c.up.z;
    if (c.bails) {
      // After the bail the up axis lies along +z, the forward direction set above, and the fall is
      // stopped.
      EXPECT_EQ(s->mUp.z, 4096);
      EXPECT_EQ(s->mVel.y, 0);
    }
  }
}

TEST_F(AirTest, AnUnfinishedTrickBailsTheLanding) {
  struct Case {
    int32_t turns, rate, angle, inProgress, ended, kid, bails;
  };
  // A flip may be 300 short of a full turn of 4096: turning forwards it passes from 3796 up,
  // backwards from 300 down. The script must have ended as well, unless kid mode is on.
  const Case cases[] = {
      {1, 100, 3796, 0, 1, 0, 0}, {1, 100, 3795, 0, 1, 0, 1}, {1, -100, 300, 0, 1, 0, 0},
      {1, -100, 301, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 0, 1},      {0, 0, 0, 1, 1, 0, 0},
      {1, 100, 3900, 0, 0, 0, 1},  // within reach but the script runs on
      {1, 100, 100, 0, 1, 1, 0},   // kid mode
  };
  for (const Case& c : cases) {
    CheatKidMode = c.kid;
    s->mBailCount = s->mTrickBailCount = 0;
    s->mFlipTurns = c.turns;
    s->mFlipRate = c.rate;
    s->mFlipAngle = c.angle;
    s->mTrickInProgress = c.inProgress;
    s->mScriptEnded = c.ended;
    s->BailIfTrickUnfinished();
    EXPECT_EQ(s->mTrickBailCount, c.bails) << c.turns << " " << c.rate << " " << c.angle;
  }
}

}  // namespace
}  // namespace sktest

namespace sktest {
namespace {

TEST_F(AirTest, AFlipASpinOrASpinLockEndsTheSlopeSteeringInEveryState) {
  struct Case {
    int32_t state, vertFlag, flip, spin, lock, left;
  };
  // The first row is the control: 18 - 3 = 15. In the others a flip, a spin or a lock clears the
  // countdown to 0 at once, on the ground, in the air and in the vert state.
  const Case cases[] = {
      {PHYS_GROUND, 0, 0, 0, 0, 15}, {PHYS_GROUND, 0, 0, 1, 0, 0}, {PHYS_AIR, 0, 1, 0, 0, 0},
      {PHYS_AIR, 0, 0, 0, 1, 0},     {PHYS_AIR, 1, 0, 1, 0, 0},    {PHYS_VERT, 0, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    s->mPhysicsState = c.state;
    s->mVertFlag = c.vertFlag;
    s->mFlipTurns = c.flip;
    s->mSpinSteps = c.spin;
    s->mSpinLocked = c.lock;
    s->mTurnRate = 5 * 4096;  // turning: no slope steer, the countdown only runs down by 3
    s->mSlopeSteerTime = 18;
    s->StepAirTurn();
    EXPECT_EQ(s->mSlopeSteerTime, c.left) << c.state << " " << c.flip << c.spin << c.lock;
  }
}

}  // namespace
}  // namespace sktest
