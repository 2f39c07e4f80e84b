/*
 * Tests how an animated object picks an animation and moves through its frames, using a small
 * animation table built in memory. RunAnim plays a range, CycleAnim loops, and Ob_StepAnim then
 * advances by rate and frame time; ping-pong mode instead works out the frame from the game clock.
 * The tests set the mode fields directly where no starting call is used. The later tests cover the
 * matching of part names to a render order and the angle range check, which need no table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/engine/anim.h"
#include "obtest.h"

namespace {

using obtest::CountReports;

// The slot of SpoolRegions that the test table is hung into; the object's mRegion must name the
// same one.
constexpr uint8_t kRegion = 3;

// A region animation table in memory: u32 count, then {u32 offset, u32 frames}.
class AnimTest : public obtest::ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    super_ = new CSuper();
    super_->mRegion = kRegion;
  }
  void TearDown() override {
    delete super_;
    ObjectTest::TearDown();
  }

  // For the counts {20, 33} the table is the count 2, then offset 0 with 20 frames and offset 64
  // with 33 frames, each number taking four bytes.
  void SetTable(const std::vector<uint32_t>& frameCounts) {
    table_.clear();
    Put(uint32_t(frameCounts.size()));
    for (size_t i = 0; i < frameCounts.size(); i++) {
      Put(uint32_t(i * 64));
      Put(frameCounts[i]);
    }
    // The address is taken after the last Put, because a growing vector may move its bytes.
    // Calling SetTable again replaces the old table for the same region.
    SpoolRegions[kRegion].animations = table_.data();
  }
  // n animations of `frames` frames, animation 46 (when present) of 33.
  void SetUniformTable(size_t n, uint32_t frames) {
    std::vector<uint32_t> counts(n, frames);
    // The different length shows whether the fallback was taken: its frame count reads 33 and not
    // the uniform value.
    if (n > ANIM_FALLBACK) counts[ANIM_FALLBACK] = 33;
    SetTable(counts);
  }

  void Step(int n = 1) {
    for (int i = 0; i < n; i++) Ob_StepAnim(super_);
  }

  CSuper* super_ = nullptr;

 private:
  // Writes the low byte first, so the bytes read back as the same number on a little-endian
  // machine.
  void Put(uint32_t v) {
    for (int i = 0; i < 4; i++) table_.push_back(uint8_t(v >> (8 * i)));
  }
  std::vector<uint8_t> table_;
};

TEST_F(AnimTest, ConstructorDefaults) {
  EXPECT_TRUE(super_->mItemFlags & ITEM_ANIMATED);
  // Rates are fixed point with 0x10000 for one frame, so the default is 1.25 frames a step.
  EXPECT_EQ(super_->mAnimRate, 0x14000);
  EXPECT_EQ(super_->mFrameCount, 1);
  // A new object counts as done until an animation is started.
  EXPECT_EQ(super_->mAnimDone, 1);
  EXPECT_EQ(super_->mUseAnimOrder, 0u);
  EXPECT_EQ(super_->mSuperFlag, 1);
  EXPECT_EQ(super_->mMirrorFlags, 0u);
  // CBody part.
  EXPECT_EQ(super_->mFlags, BODY_SUSPENDABLE | BODY_TARGET);
  EXPECT_EQ(super_->mShadowSize, 50);
  EXPECT_EQ(super_->mShadowFadeHeight, 300);
  EXPECT_EQ(super_->mWordB, 65535);
  EXPECT_EQ(super_->mScale[0], 4096);
  EXPECT_EQ(super_->mLightMatrix, &DefaultLightRecord);
}

TEST_F(AnimTest, BackwardFromLastFrameToZeroThenDone) {
  SetUniformTable(4, 20);
  // A start of -1 means the last frame, which is 19 here, and the direction follows from the end
  // lying below the start.
  RunAnim(super_, 2, -1, 0, 0);
  EXPECT_EQ(super_->mAnim, 2);
  EXPECT_EQ(super_->mFrame, 19);
  EXPECT_EQ(super_->mAnimDir, -1);
  EXPECT_EQ(super_->mAnimDone, 0);
  EXPECT_EQ(super_->mFrameCount, 20);
  int steps = 0;
  int last = super_->mFrame;
  while (super_->mFrame != 0 && steps < 100) {
    Step();
    EXPECT_LE(super_->mFrame, last);  // never forward
    last = super_->mFrame;
    steps++;
  }
  // Fifteen steps cover 18.75 frames and leave 0.25, whose whole part is already frame 0.
  EXPECT_EQ(steps, 15);  // 19 frames at 1.25 a step
  EXPECT_EQ(super_->mAnimDone, 0);
  Step();  // the arrival is seen by the next step
  EXPECT_EQ(super_->mAnimDone, 1);
  Step(5);
  EXPECT_EQ(super_->mFrame, 0);
  EXPECT_EQ(super_->mAnimDone, 1);
}

TEST_F(AnimTest, FromEqualToIsDoneAtOnceAndKeepsItsFrame) {
  SetUniformTable(4, 20);
  RunAnim(super_, 1, 7, 7, 0);
  EXPECT_EQ(super_->mAnimDone, 1);
  EXPECT_EQ(super_->mAnimDir, 0);
  // Direction 0 must keep the fraction at zero as well, or a later start could inherit part of a
  // frame.
  Step(10);
  EXPECT_EQ(super_->mFrame, 7);
  EXPECT_EQ(super_->mFrameFraction, 0);
}

// In both arguments -1 stands for the last frame, while other values outside the animation go to
// the nearest end: -5 to 0 and 50 to 19. The direction is worked out after that, so -1 to -1 has
// none. The bounce frame takes the corrected start.
TEST_F(AnimTest, FramesAreClampedIntoTheAnimation) {
  SetUniformTable(4, 20);
  struct Case {
    int32_t from, to, wantFrame, wantEnd, wantDir;
  } cases[] = {
      {-5, 50, 0, 19, 1},   // below 0 and past the end
      {-1, -1, 19, 19, 0},  // both last
      {30, 3, 19, 3, -1},
      {0, -1, 0, 19, 1},
  };
  for (const Case& c : cases) {
    RunAnim(super_, 0, c.from, c.to, 0);
    EXPECT_EQ(super_->mFrame, c.wantFrame) << c.from << "," << c.to;
    EXPECT_EQ(super_->mAnimEnd, c.wantEnd) << c.from << "," << c.to;
    EXPECT_EQ(super_->mAnimDir, c.wantDir) << c.from << "," << c.to;
    EXPECT_EQ(super_->mBounceFrame, c.wantFrame);
  }
}

// The animation has 200 frames, so 180 and 150 are valid in it and the cut comes from the limit of
// 127 alone. Both the end and the hold frame obey it.
TEST_F(AnimTest, EndFrameAbove127IsHeldAt127) {
  SetUniformTable(2, 200);
  RunAnim(super_, 0, 0, 180, 150);
  EXPECT_EQ(super_->mAnimEnd, 127);
  EXPECT_EQ(super_->mAnimHold, 127);
  EXPECT_EQ(super_->mAnimDir, 1);
}

// A forward run with a hold frame never finishes: after reaching 10 it goes back and forth between
// 10 and 5.
TEST_F(AnimTest, HoldFrameSwingsBetweenEndAndHold) {
  SetUniformTable(4, 20);
  RunAnim(super_, 0, 0, 10, 5);
  bool seen10 = false, seen5 = false;
  int turnsAt10 = 0;
  for (int i = 0; i < 200; i++) {
    int before = super_->mFrame;
    Step();
    if (super_->mFrame == 10) seen10 = true;
    // The range is checked only after frame 10 was reached, because the way up from 0 passes the
    // frames below 5.
    if (seen10) {
      EXPECT_GE(super_->mFrame, 5);
      EXPECT_LE(super_->mFrame, 10);
    }
    if (seen10 && super_->mFrame == 5) seen5 = true;
    if (before == 10 && super_->mFrame < 10) turnsAt10++;
    EXPECT_EQ(super_->mAnimDone, 0);
  }
  EXPECT_TRUE(seen10);
  EXPECT_TRUE(seen5);
  EXPECT_GE(turnsAt10, 3);
}

// Here the run goes down from 10 to 0, turns and climbs to the hold frame, where it stops and is
// done. The same argument gives an endless swing after a forward run, so the direction decides its
// meaning.
TEST_F(AnimTest, HoldFrameAfterBackwardRunStopsThere) {
  SetUniformTable(4, 20);
  RunAnim(super_, 0, 10, 0, 5);
  bool reached0 = false;
  for (int i = 0; i < 100; i++) {
    Step();
    if (super_->mFrame == 0) reached0 = true;
    if (reached0) {
      EXPECT_LE(super_->mFrame, 5);
    }
  }
  EXPECT_TRUE(reached0);
  EXPECT_EQ(super_->mFrame, 5);
  EXPECT_EQ(super_->mAnimDone, 1);
}

TEST_F(AnimTest, LoopAdvancesAtTheDefaultRateAndWrapsExactly) {
  SetUniformTable(4, 20);
  CycleAnim(super_, 3, 1);
  EXPECT_EQ(super_->mAnimMode, ANIM_LOOP);
  EXPECT_EQ(super_->mAnimDone, 0);
  Step(4);
  EXPECT_EQ(super_->mFrame, 5);  // 4 x 1.25
  EXPECT_EQ(super_->mFrameFraction, 0);
  Step();
  EXPECT_EQ(super_->mFrame, 6);
  // The fifth step reaches 6.25, and 0x4000 is a quarter of 0x10000.
  EXPECT_EQ(super_->mFrameFraction, 0x4000);

  // Any overshoot past the last frame restarts at frame 0.
  super_->mFrame = 19;
  // The position is about 19.94, and one step more gives 21.19. Carrying the excess over would
  // land on frame 1, but the loop starts at 0.
  super_->mFrameFraction = 0xF000;
  Step();
  EXPECT_EQ(super_->mFrame, 0);

  // Backward from frame 0 continues at the last frame.
  CycleAnim(super_, 3, -1);
  Step();
  // Subtracting 1.25 and wrapping over 20 frames would give 18.75, so this also shows that the
  // step back enters at the last frame without the excess.
  EXPECT_EQ(super_->mFrame, 19);

  // Direction 0 holds frame 0.
  CycleAnim(super_, 3, 0);
  Step(3);
  EXPECT_EQ(super_->mFrame, 0);
}

TEST_F(AnimTest, StepScalesByTheFrameTimeStep) {
  SetUniformTable(4, 100);
  CycleAnim(super_, 0, 1);
  // The normal FrameStep is 256. At 512 each step is worth 2.5 frames, so two steps give 5; at 128
  // with a rate of one frame, two steps add a single frame.
  FrameStep = 512;  // a frame twice as long
  Step(2);
  EXPECT_EQ(super_->mFrame, 5);
  FrameStep = 128;
  super_->SetAnimRate(0x10000);
  Step(2);
  EXPECT_EQ(super_->mFrame, 6);
}

TEST_F(AnimTest, BadAnimFallsBackTo46OnlyWhenItExists) {
  SetUniformTable(50, 20);
  // The table ends at 49, so 70 is replaced by 46 and the end of -1 resolves to 32, the last of
  // its 33 frames.
  RunAnim(super_, 70, 0, -1, 0);
  EXPECT_EQ(CountReports("Bad anim sent to RunAnim"), 1);
  EXPECT_EQ(super_->mAnim, 46);
  EXPECT_EQ(super_->mFrameCount, 33);
  EXPECT_EQ(super_->mAnimEnd, 32);

  // A table without animation 46: the running animation is left alone.
  SetUniformTable(10, 12);
  RunAnim(super_, 4, 0, -1, 0);
  Step(2);
  const int16_t frame = super_->mFrame;
  // 10 is the first number past the end of this table. Frame, length and animation must stay as
  // they were, so a bad request cannot leave a half-changed state.
  RunAnim(super_, 10, 0, -1, 0);
  EXPECT_EQ(CountReports("Bad anim sent to RunAnim"), 2);
  EXPECT_EQ(super_->mAnim, 4);
  EXPECT_EQ(super_->mFrame, frame);
  EXPECT_EQ(super_->mFrameCount, 12);

  // No table at all.
  super_->mRegion = 255;
  RunAnim(super_, 0, 0, -1, 0);
  EXPECT_EQ(CountReports("Bad anim sent to RunAnim"), 3);
  EXPECT_EQ(super_->mAnim, 4);
}

TEST_F(AnimTest, BadCycleAnimIsReportedAndIgnored) {
  SetUniformTable(5, 12);
  CycleAnim(super_, 2, 1);
  Step(3);
  CycleAnim(super_, 5, 1);
  EXPECT_EQ(CountReports("Bad anim sent to CycleAnim"), 1);
  EXPECT_EQ(super_->mAnim, 2);
  EXPECT_EQ(super_->mFrameCount, 12);
  // Three steps had reached frame 3; a frame of 0 would mean that the rejected call had restarted
  // the loop.
  EXPECT_NE(super_->mFrame, 0);
}

TEST_F(AnimTest, HeldModeDoesNotMove) {
  SetUniformTable(2, 30);
  RunAnim(super_, 0, 0, 20, 0);
  Step(3);
  super_->mAnimMode = ANIM_HELD;
  const int16_t frame = super_->mFrame;
  Step(10);
  EXPECT_EQ(super_->mFrame, frame);
}

TEST_F(AnimTest, BounceTurnsAtBothFrames) {
  SetUniformTable(2, 30);
  // RunAnim supplies the two turning points, start 2 and end 8, and the mode is then switched by
  // hand.
  RunAnim(super_, 0, 2, 8, 0);
  super_->mAnimMode = ANIM_BOUNCE;
  int lo = 100, hi = -100, turns = 0;
  int8_t dir = super_->mAnimDir;
  for (int i = 0; i < 60; i++) {
    Step();
    lo = std::min<int>(lo, super_->mFrame);
    hi = std::max<int>(hi, super_->mFrame);
    if (super_->mAnimDir != dir) turns++;
    dir = super_->mAnimDir;
  }
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 8);
  // Sixty steps cover up to 75 frames over spans of six, about twelve turns; eight leaves room for
  // movement lost at the ends.
  EXPECT_GE(turns, 8);
}

// The frame depends on the ticks since the start and not on the number of steps. Going from 2 to 6
// and back takes eight ticks, so tick 105 is five in and gives 5. Ticks before the start mirror
// those after it: 99 gives 3, as 101 does.
TEST_F(AnimTest, PingPongFollowsGameTicks) {
  SetUniformTable(2, 30);
  super_->mAnimMode = ANIM_PINGPONG;
  super_->mAnimDir = 1;
  super_->mPingPongFrom = 2;
  super_->mPingPongTo = 6;
  super_->mPingPongStart = 100;
  struct Case {
    int32_t ticks, frame;
  } up[] = {{100, 2}, {101, 3}, {104, 6}, {105, 5}, {108, 2}, {109, 3}, {112, 6}, {99, 3}, {96, 6}};
  for (const Case& c : up) {
    FrameStepWhole = c.ticks;
    Step();
    EXPECT_EQ(super_->mFrame, c.frame) << "ticks " << c.ticks;
  }
  // Downward span.
  super_->mPingPongFrom = 6;
  super_->mPingPongTo = 2;
  FrameStepWhole = 101;
  Step();
  EXPECT_EQ(super_->mFrame, 5);
  // Half the rate: one frame per two ticks.
  super_->mPingPongFrom = 2;
  super_->mPingPongTo = 6;
  // This is half of the default 0x14000. Six ticks after the start make three frames, so 2 becomes
  // 5.
  super_->SetAnimRate(0xA000);
  FrameStepWhole = 106;
  Step();
  EXPECT_EQ(super_->mFrame, 5);
  EXPECT_EQ(CountReports("Pingpong"), 0);
}

// A rate of zero or below has no usable number of ticks per frame, so the frame must stay at 4. A
// high rate is held to one frame a tick, and three ticks from frame 2 give 5.
TEST_F(AnimTest, PingPongRatesThatCannotDivide) {
  SetUniformTable(2, 30);
  super_->mAnimMode = ANIM_PINGPONG;
  super_->mPingPongFrom = 2;
  super_->mPingPongTo = 6;
  super_->mPingPongStart = 0;
  super_->mFrame = 4;
  FrameStepWhole = 3;
  super_->SetAnimRate(0);  // no speed: the frame stays
  Step();
  EXPECT_EQ(super_->mFrame, 4);
  super_->SetAnimRate(-0x14000);
  Step();
  EXPECT_EQ(super_->mFrame, 4);
  super_->SetAnimRate(0x30000);  // faster than one frame a tick: one a tick
  Step();
  EXPECT_EQ(super_->mFrame, 5);
}

// Equal ends leave no span to move over, so the step reports the animation and frame and changes
// nothing.
TEST_F(AnimTest, PingPongOnOneFrameIsReported) {
  SetUniformTable(2, 30);
  super_->mAnimMode = ANIM_PINGPONG;
  super_->mAnim = 1;
  super_->mPingPongFrom = 4;
  super_->mPingPongTo = 4;
  super_->mFrame = 4;
  FrameStepWhole = 50;
  Step();
  EXPECT_EQ(super_->mFrame, 4);
  EXPECT_EQ(CountReports("Pingpong on same frame in anim 1, frame 4"), 1);
}

TEST_F(AnimTest, RenderOrderByPartNames) {
  const char* animParts[] = {"hips", "torso", "head", "board"};
  const char* modelParts[] = {"head", "board", "Hips", "torso"};
  super_->mRenderOrder[2] = 9;
  // The index is the model part and the stored value is the matching animation part: model part 0,
  // "head", is animation part 2. The preset 9 shows that a part without a match keeps its old
  // entry.
  Ob_MatchAnimParts(super_, animParts, 4, modelParts, 4);
  EXPECT_EQ(super_->mUseAnimOrder, 1u);
  EXPECT_EQ(super_->mRenderOrder[0], 2);
  EXPECT_EQ(super_->mRenderOrder[1], 3);
  EXPECT_EQ(super_->mRenderOrder[2], 9);  // case differs: no match, kept
  EXPECT_EQ(super_->mRenderOrder[3], 1);
}

TEST_F(AnimTest, MatchAnimPartsReportsMissingLists) {
  const char* parts[] = {"a"};
  Ob_MatchAnimParts(super_, nullptr, 1, parts, 1);
  Ob_MatchAnimParts(super_, parts, 1, nullptr, 1);
  // Both counts are zero, so this one call yields the last two reports, while the first two calls
  // each stop with their own.
  Ob_MatchAnimParts(super_, parts, 0, parts, 0);
  EXPECT_EQ(CountReports("No list of animation part names"), 1);
  EXPECT_EQ(CountReports("No list of model part names"), 1);
  EXPECT_EQ(CountReports("No anim parts"), 1);
  EXPECT_EQ(CountReports("No model parts"), 1);
  EXPECT_EQ(super_->mUseAnimOrder, 0u);
}

TEST_F(AnimTest, RenderOrderOutOfRangeIsNotStored) {
  const uint8_t flagAfter = super_->mSuperFlag;
  // Ids and orders run from 0 to 18. A rejected call must leave the flags alone too, or drawing
  // could switch to an order that was never set.
  Ob_SetRenderOrder(super_, 19, 0);
  Ob_SetRenderOrder(super_, 0, 19);
  EXPECT_EQ(CountReports("Invalid render id"), 1);
  EXPECT_EQ(CountReports("Invalid render order"), 1);
  EXPECT_EQ(super_->mUseAnimOrder, 0u);
  EXPECT_EQ(super_->mRenderOrder[0], 0);
  EXPECT_EQ(super_->mSuperFlag, flagAfter);
  Ob_SetRenderOrder(super_, 18, 18);
  EXPECT_EQ(super_->mRenderOrder[18], 18);
  EXPECT_EQ(super_->mUseAnimOrder, 1u);
}

// With sign 0 the range runs upward from the first angle to the second and wraps when the first is
// larger: 3000 to 500 holds 4000 and 200 but not 1000. Sign -1 takes the other side of the circle,
// so 1000 is in and 4000 is out. The first angle itself belongs to both.
TEST_F(AnimTest, AngleRange) {
  struct Case {
    int16_t from, to;
    int8_t sign;
    int32_t angle, want;
  } cases[] = {
      {100, 200, 0, 150, 1}, {100, 200, 0, 100, 1}, {100, 200, 0, 201, 0},
      {100, 200, -1, 150, 0}, {100, 200, -1, 100, 1}, {100, 200, -1, 300, 1},
      {3000, 500, 0, 4000, 1}, {3000, 500, 0, 200, 1}, {3000, 500, 0, 1000, 0},
      {3000, 500, -1, 1000, 1}, {3000, 500, -1, 4000, 0},
  };
  super_->mAngleRangeId = 7;
  for (const Case& c : cases) {
    super_->mAngleRangeFrom = c.from;
    super_->mAngleRangeTo = c.to;
    super_->mAngleRangeSign = c.sign;
    EXPECT_EQ(Ob_IsAngleInRange(super_, 7, c.angle), c.want) << c.from << " " << c.to << " " << int(c.sign) << " "
                                                             << c.angle;
    // The stored range answers for its own id 7; asking with another id gives 0 whatever the
    // angle.
    EXPECT_EQ(Ob_IsAngleInRange(super_, 8, c.angle), 0);
  }
}

}  // namespace
