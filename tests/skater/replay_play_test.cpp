// The recorder and player on one skater: where a recording stops, and the
// playback's pause and stepping from the pad.
#include <cstring>
#include <string>

#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/skater/physics.h"
#include "game/skater/video.h"
#include "game/world/bit.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "tests/skater/skater_fixture.h"
#include "tests/support/level_fixture.h"

namespace {

class ReplayPlayTest : public sktest::SkaterTest {
 protected:
  void SetUp() override {
    sktest::SkaterTest::SetUp();
    LoadPark();
    skater_ = MakeSkater(0, 0);
    Video_InitInfo();
    Video_InitStreams();
    TickCounters.game = 0;
  }
  void TearDown() override {
    Video_StopAll();
    Video_FreeStreams();
    ReplayPaused = 0;
    ClockHold = 0;
    sktest::SkaterTest::TearDown();
  }
  CVesk* skater_ = nullptr;
};

TEST_F(ReplayPlayTest, AnAnimationTooWideForItsFieldEndsTheRecordingThere) {
  Video_StartReplay(skater_, VIDEO_MODE_RECORD, 1, VIDEO_LAST_FRAME);
  for (int i = 0; i < 3; i++) Video_Record(skater_);
  skater_->mAnim = 256;
  Video_Record(skater_);
  EXPECT_EQ(GVInfo[0].mMode, VIDEO_MODE_OFF);
  EXPECT_EQ(GVInfo[0].mFramesRecorded, 3u);
  EXPECT_GE(sktest::CountReports("anim too large"), 1);
}

TEST_F(ReplayPlayTest, AFullStreamStopsWhileAWorstFrameStillFitsTheSavedBytes) {
  Video_StartReplay(skater_, VIDEO_MODE_RECORD, 1, VIDEO_LAST_FRAME);
  // Wide frames: position deltas of 400000 units (the 20-bit class), a new
  // animation and frame every time.
  for (int i = 0; i < 6000 && GVInfo[0].mMode == VIDEO_MODE_RECORD; i++) {
    skater_->mPos.x = (i % 2) ? (200000 << 12) : 0;
    skater_->mAnim = uint16_t(i % 2 ? 7 : 9);
    skater_->mFrame = int16_t(i % 2 ? 200 : 100);
    Video_Record(skater_);
  }
  ASSERT_EQ(GVInfo[0].mMode, VIDEO_MODE_OFF);
  const uint32_t frames = GVInfo[0].mFramesRecorded;
  // The flushed stream lies within the saved part of the buffer, and every
  // frame counted decodes.
  EXPECT_LE(GVInfo[0].mBits.mAt, VIDEO_STREAM_SAVED_WORDS);
  VideoBits in;
  Video_BeginRead(&in, GVInfo[0].mStreamStart, VIDEO_STREAM_SAVED_WORDS);
  VideoCoder c;
  Video_ResetCoder(&c, 0);
  VideoFrame f;
  for (uint32_t i = 0; i < frames; i++) ASSERT_EQ(Video_DecodeFrame(&in, &c, &f), VIDEO_FRAME_OK) << i;
  EXPECT_GT(frames, 3000u);
}

TEST_F(ReplayPlayTest, ARecordingStartsWithEmptyCarSlots) {
  // Slots a car of an earlier game left: this game's stream holds zeros in
  // the slots no car of its own uses.
  GVInfo[0].mCars[3] = VideoCarSlot{{100 << 12, -20 << 12, 300 << 12}, {1, 2, 3}};
  Video_StartReplay(skater_, VIDEO_MODE_RECORD, 1, VIDEO_LAST_FRAME);
  Video_Record(skater_);
  Video_EndStream(skater_);
  VideoBits in;
  Video_BeginRead(&in, GVInfo[0].mStreamStart, VIDEO_STREAM_SAVED_WORDS);
  VideoCoder c;
  Video_ResetCoder(&c, 0);
  VideoFrame f;
  ASSERT_EQ(Video_DecodeFrame(&in, &c, &f), VIDEO_FRAME_OK);
  for (int32_t k = 0; k < 3; k++) {
    EXPECT_EQ(f.mCars[3].mPos[k], 0) << k;
    EXPECT_EQ(f.mCars[3].mAng[k], 0) << k;
  }
}

TEST_F(ReplayPlayTest, ANewGameStartsWithNoReplayMenuShown) {
  // The last game's replay ended on its menu; this game's replay still ends
  // its stream at its last frame and opens the menu.
  VideoMenuShown = 1;
  Video_FreeStreams();
  Video_InitStreams();
  Video_StartReplay(skater_, VIDEO_MODE_RECORD, 1, VIDEO_LAST_FRAME);
  for (int i = 0; i < 3; i++) Video_Record(skater_);
  Video_EndStream(skater_);
  Video_StartReplay(skater_, VIDEO_MODE_PLAY, 1, VIDEO_LAST_FRAME);
  for (int i = 0; i < 4; i++) Video_Play(skater_);
  EXPECT_EQ(GVInfo[0].mMode, VIDEO_MODE_OFF);
  EXPECT_EQ(VideoMenuShown, 1);
  VideoMenuShown = 0;
}

TEST_F(ReplayPlayTest, GrabPausesAndHeldKickOrGrindSteps) {
  Video_StartReplay(skater_, VIDEO_MODE_RECORD, 1, VIDEO_LAST_FRAME);
  for (int i = 0; i < 40; i++) Video_Record(skater_);
  Video_EndStream(skater_);
  Video_StartReplay(skater_, VIDEO_MODE_PLAY, 1, VIDEO_LAST_FRAME);
  ASSERT_EQ(Video_IsReplaying(), 1);
  PadRecords[0].buttons[1].pressed = 1;
  Video_HandlePad();
  EXPECT_EQ(GVInfo[0].mPaused, 1u);
  EXPECT_EQ(PadRecords[0].buttons[1].pressed, 0);
  EXPECT_NE(ClockHold & VIDEO_CLOCK_HOLD, 0u);
  EXPECT_EQ(ReplayPaused, 1u);
  // Button 2 held: a step on the first frame, then every seventh.
  PadRecords[0].buttons[2].held = 1;
  std::string steps;
  for (int i = 0; i < 15; i++) {
    Video_HandlePad();
    steps += ReplayPaused ? '.' : 's';
  }
  EXPECT_EQ(steps, "s......s......s");
  // Button 0 every second frame; let go and the next hold steps at once.
  PadRecords[0].buttons[2].held = 0;
  Video_HandlePad();
  PadRecords[0].buttons[0].held = 1;
  steps.clear();
  for (int i = 0; i < 5; i++) {
    Video_HandlePad();
    steps += ReplayPaused ? '.' : 's';
  }
  EXPECT_EQ(steps, "s.s.s");
  PadRecords[0].buttons[0].held = 0;
  PadRecords[0].buttons[1].pressed = 1;
  Video_HandlePad();
  EXPECT_EQ(GVInfo[0].mPaused, 0u);
  EXPECT_EQ(ReplayPaused, 0u);
  EXPECT_EQ(ClockHold & VIDEO_CLOCK_HOLD, 0u);
}

TEST_F(ReplayPlayTest, FastForwardIsSilentAndDoesNotWaitForTheClock) {
  Video_StartReplay(skater_, VIDEO_MODE_RECORD, 1, VIDEO_LAST_FRAME);
  for (int i = 0; i < 30; i++) {
    TickCounters.game += 2;
    Video_Record(skater_);
  }
  Video_EndStream(skater_);
  TickCounters.game = 0;
  Video_StartReplay(skater_, VIDEO_MODE_PLAY, 1, VIDEO_LAST_FRAME);
  // The clock stands still: a paced playback would wait, a fast-forward does not.
  Video_FastForward(20);
  EXPECT_EQ(GVInfo[0].mFramesPlayed, 20u);
  EXPECT_EQ(GVInfo[0].mStreamTime, 0u);
  EXPECT_EQ(VideoFastForwarding, 0);
}

TEST_F(ReplayPlayTest, AReplayedGrindThrowsSparksAndARollDoesNot) {
  auto lines = [] {
    int32_t n = 0;
    for (CBit* b = GLineList; b != nullptr && n < 100000; b = b->mNext) n++;
    return n;
  };
  struct Case {
    int32_t state, anim, sparks;
  } cases[] = {{PHYS_RAIL, 40, 9}, {PHYS_RAIL, 139, 9}, {PHYS_GROUND, 0, 0}, {PHYS_RAIL, 3, 0}};
  for (const Case& c : cases) {
    Video_StartReplay(skater_, VIDEO_MODE_RECORD, 1, VIDEO_LAST_FRAME);
    for (int i = 0; i < 3; i++) {
      skater_->mPos.x = (i + 1) << 12;
      skater_->mPhysicsState = c.state;
      skater_->mAnim = uint16_t(c.anim);
      Video_Record(skater_);
    }
    Video_EndStream(skater_);
    Video_StartReplay(skater_, VIDEO_MODE_PLAY, 1, VIDEO_LAST_FRAME);
    Bit_DeleteTransient();
    ASSERT_EQ(lines(), 0);
    Video_Play(skater_);
    EXPECT_EQ(lines(), c.sparks) << "state " << c.state << " anim " << c.anim;
    Video_EndStream(skater_);
    Bit_DeleteTransient();
  }
}

TEST_F(ReplayPlayTest, ASoundCommandPlaysInNormalPlaybackAndNotInFastForward) {
  // The stream as the recorder writes it, with a sound command on frame 2.
  Video_StartReplay(skater_, VIDEO_MODE_RECORD, 1, VIDEO_LAST_FRAME);
  GVInfoRecord& v = GVInfo[0];
  for (int i = 0; i < 4; i++) {
    VideoFrame f{};
    f.mPos[0] = i + 1;
    f.mSound = i == 1 ? 77 : -1;
    f.mSoundKind = 1;
    f.mSplat = f.mTrickOb = -1;
    ASSERT_EQ(Video_EncodeFrame(&v.mBits, &v.mCoder, f), VIDEO_FRAME_OK);
    v.mFramesRecorded++;
  }
  Video_EndStream(skater_);
  levelfix::Played().clear();
  SFX_SetSoundCalls(&levelfix::kRecordingCalls<5>);
  Video_StartReplay(skater_, VIDEO_MODE_PLAY, 1, VIDEO_LAST_FRAME);
  for (int i = 0; i < 4; i++) Video_Play(skater_);
  const int normal = levelfix::CountPlayed(77);
  Video_StartReplay(skater_, VIDEO_MODE_PLAY, 1, VIDEO_LAST_FRAME);
  Video_FastForward(4);
  const int fast = levelfix::CountPlayed(77) - normal;
  const uint32_t played = GVInfo[0].mFramesPlayed;
  SFX_SetSoundCalls(nullptr);
  EXPECT_EQ(normal, 1);
  EXPECT_EQ(played, 4u);
  EXPECT_EQ(fast, 0);
}

TEST_F(ReplayPlayTest, PlayingFromHighlight3StartsAtItsFirstFrame) {
  Video_StartReplay(skater_, VIDEO_MODE_RECORD, 1, VIDEO_LAST_FRAME);
  // Frame n (counted from 1) stands at x = n.
  for (int i = 1; i <= 100; i++) {
    skater_->mPos.x = i << 12;
    Video_Record(skater_);
  }
  Video_EndStream(skater_);
  GVInfo[0].mHighlights[0] = VideoHighlight{10, 20, 300};
  GVInfo[0].mHighlights[1] = VideoHighlight{40, 50, 200};
  GVInfo[0].mHighlights[2] = VideoHighlight{70, 80, 100};
  VideoHighlightIndex = 3;
  Video_Startup();
  EXPECT_EQ(GVInfo[0].mFramesLeft, 11u);
  Video_Play(skater_);
  EXPECT_EQ(skater_->mPos.x >> 12, 70);
  for (int i = 0; i < 10; i++) Video_Play(skater_);
  EXPECT_EQ(skater_->mPos.x >> 12, 80);
  // No fourth highlight: the playback ends there.
  Video_Play(skater_);
  EXPECT_EQ(GVInfo[0].mMode, VIDEO_MODE_OFF);
  EndCode = ENDCODE_NONE;
  VideoHighlightIndex = 0;
}

TEST_F(ReplayPlayTest, AReplayTakesItsMoneyMaskFromItsOwnHeader) {
  VideoHeader h{};
  h.mNumSkaters = 1;
  h.mGoals = 5;
  h.mScriptFlags = 3;
  h.mMoney[0] = 0x12345678;
  h.mMoney[1] = 0x9ABCDEF0;
  Video_WriteHeader(GVInfo[0].mHeader, 0, h);
  MoneyMask = MoneyMaskRecord{};
  VideoHighlightIndex = -1;
  Main_ChooseMoneyMask();
  const uint8_t money[8] = {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A};
  EXPECT_EQ(std::memcmp(MoneyMask.mMoney, money, 8), 0);
  EXPECT_EQ(MoneyMask.mGoalBits, 5);
  EXPECT_EQ(MoneyMask.mProgress, 3);
  EXPECT_EQ(Video_IsReplaying(), 1);
  VideoHighlightIndex = 0;
}

}  // namespace
