// The replay stream: bit packing, class codes, the frame record both ways,
// the recording's stops and the replay file's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "game/skater/roster.h"
#include "game/skater/video.h"
#include "tests/collision/colfixture.h"

namespace {

// Sends debug output to the report list of coltest for the length of a test, so that messages can
// be counted. The list is shared between tests and therefore cleared in SetUp. mBuf holds 4096
// bytes, hence the largest limit of 1024 words for streams written into it.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    coltest::Reports().clear();
    Debug_SetSink(&coltest::Capture);
  }
  void TearDown() override { Debug_SetSink(nullptr); }
  uint32_t Word(uint32_t i) const {
    return uint32_t(mBuf[4 * i]) | uint32_t(mBuf[4 * i + 1]) << 8 | uint32_t(mBuf[4 * i + 2]) << 16 |
           uint32_t(mBuf[4 * i + 3]) << 24;
  }
  std::vector<uint8_t> mBuf = std::vector<uint8_t>(4096, 0);
  VideoBits mOut, mIn;
};

// A frame of zeros without a sound, splat or mTrickOb. Those three need -1 for none, because 0 is
// a valid number for them.
VideoFrame Still() {
  VideoFrame f{};
  f.mSound = f.mSplat = f.mTrickOb = -1;
  return f;
}

TEST_F(VideoTest, WordsFillLowBitsFirstAndSpanWords) {
  Video_BeginWrite(&mOut, mBuf.data(), 16);
  // A width of 0 writes nothing, whatever the value. mBits counts the bits still free in the
  // current word, so it starts at 32.
  Video_WriteBits(&mOut, 0xDEADBEEF, 0);
  EXPECT_EQ(mOut.mAt, 0u);
  EXPECT_EQ(mOut.mBits, 32u);
  Video_WriteBits(&mOut, 0x12345678, 32);  // an empty word stored at once
  EXPECT_EQ(mOut.mAt, 1u);
  EXPECT_EQ(Word(0), 0x12345678u);
  Video_WriteBits(&mOut, 0xFFFFF, 20);  // leaves 12 free bits
  // Only 12 bits are free: the low 12 of 0xABCDE, 0xCDE, go to the top of word 1, and the
  // remaining 0xAB starts word 2.
  Video_WriteBits(&mOut, 0xABCDE, 20);
  EXPECT_EQ(Word(1), 0xFFFFFu | 0xCDEu << 20);
  Video_FlushBits(&mOut);
  EXPECT_EQ(Word(2), 0xABu);
  EXPECT_EQ(mOut.mAt, 3u);
  Video_FlushBits(&mOut);  // nothing pending: no word
  EXPECT_EQ(mOut.mAt, 3u);

  Video_BeginRead(&mIn, mBuf.data(), 3);
  EXPECT_EQ(Video_ReadBits(&mIn, 32), 0x12345678u);
  EXPECT_EQ(Video_ReadBits(&mIn, 20), 0xFFFFFu);
  // The top bit of the 20 is set, so the signed read subtracts 1 << 20: 703710 becomes -344866.
  EXPECT_EQ(Video_ReadSignedBits(&mIn, 20), 0xABCDE - (1 << 20));
  EXPECT_FALSE(mIn.mOverrun);
}

TEST_F(VideoTest, SignedAndUnsignedReads) {
  Video_BeginWrite(&mOut, mBuf.data(), 16);
  // -3 in three bits is 101, which reads back as -3 signed and 5 unsigned. The upper 29 ones of
  // the argument must be masked off, or they would spill into the fields that follow.
  Video_WriteBits(&mOut, uint32_t(-3), 3);
  Video_WriteBits(&mOut, uint32_t(-3), 3);
  Video_WriteBits(&mOut, 1, 1);
  Video_FlushBits(&mOut);
  Video_BeginRead(&mIn, mBuf.data(), 1);
  EXPECT_EQ(Video_ReadSignedBits(&mIn, 3), -3);
  EXPECT_EQ(Video_ReadBits(&mIn, 3), 5u);
  EXPECT_EQ(Video_ReadBit(&mIn), 1u);
}

TEST_F(VideoTest, BadWidthsAreReportedAndDoNothing) {
  Video_BeginWrite(&mOut, mBuf.data(), 16);
  // Writing accepts 0 to 32 bits and reading 1 to 32, so a read of 0 bits is an error while a
  // write of 0 is not. A refused write leaves the position where it was.
  Video_WriteBits(&mOut, 1, 33);
  Video_WriteBits(&mOut, 1, -1);
  EXPECT_EQ(coltest::CountReports("Bits must be 0..32"), 2);
  EXPECT_EQ(Video_BitsUsed(&mOut), 0u);
  Video_BeginRead(&mIn, mBuf.data(), 16);
  EXPECT_EQ(Video_ReadBits(&mIn, 0), 0u);
  EXPECT_EQ(Video_ReadSignedBits(&mIn, 33), 0);
  EXPECT_EQ(coltest::CountReports("Bits must be 1..32"), 2);
}

TEST_F(VideoTest, ReadingPastTheStreamGivesZeroAndMarksIt) {
  // Eight bytes are set, but the reader gets only one word. The second read wants 16 bits and
  // finds 8; it gives 0 and not the 8 real bits, though the next word in memory is all ones.
  std::memset(mBuf.data(), 0xFF, 8);
  Video_BeginRead(&mIn, mBuf.data(), 1);
  EXPECT_EQ(Video_ReadBits(&mIn, 24), 0xFFFFFFu);
  EXPECT_EQ(Video_ReadBits(&mIn, 16), 0u);
  EXPECT_TRUE(mIn.mOverrun);
}

TEST(VideoBitsNeeded, TwoComplementWidthNeverBelowTwo) {
  // The width includes the sign bit: 3 is 011 and -4 is 100, three bits each, while 4 and -5 need
  // four. 0 and -1 would do with one bit but get the minimum of 2. 524287 and -524288 are the last
  // values that fit 20 bits.
  const struct {
    int32_t v, bits;
  } cases[] = {{0, 2},  {1, 2},  {2, 3},   {3, 3},   {4, 4},   {-1, 2},  {-2, 2},
               {-3, 3}, {-4, 3}, {-5, 4},  {127, 8}, {128, 9}, {-128, 8}, {-129, 9},
               {524287, 20}, {524288, 21}, {-524288, 20}, {INT32_MAX, 32}, {INT32_MIN, 32}};
  for (const auto& c : cases) EXPECT_EQ(Video_BitsNeeded(c.v), c.bits) << c.v;
}

TEST_F(VideoTest, ClassCodesAreUnaryAndSixHasNoEnd) {
  // Class k is k ones and a closing zero, low bit first, so class 3 is 0111 in four bits. Class 6
  // is the highest and needs no zero to close it, so it takes six bits like class 5.
  const uint32_t values[7] = {0, 1, 3, 7, 15, 31, 63};
  const uint32_t widths[7] = {1, 2, 3, 4, 5, 6, 6};
  for (int32_t k = 0; k < 7; k++) {
    std::fill(mBuf.begin(), mBuf.end(), 0);
    Video_BeginWrite(&mOut, mBuf.data(), 16);
    Video_WriteClass(&mOut, k);
    EXPECT_EQ(Video_BitsUsed(&mOut), widths[k]) << k;
    Video_WriteBits(&mOut, 0x7, 3);  // what follows must stay unread by the class
    Video_FlushBits(&mOut);
    EXPECT_EQ(Word(0) & ((1u << widths[k]) - 1), values[k]) << k;
    Video_BeginRead(&mIn, mBuf.data(), 1);
    EXPECT_EQ(Video_ReadClass(&mIn), k);
    EXPECT_EQ(Video_ReadBits(&mIn, 3), 7u);
  }
}

TEST(VideoClasses, SmallestClassThatHoldsTheWidth) {
  // Class 0 of the position table holds 3 bits, so widths 2 and 3 both take it, and a width over
  // 20 has no class and gives -1. In the flip table class 0 carries no value, which is why even a
  // width of 2 takes class 1.
  const struct {
    VideoWidthTable t;
    int32_t bits, k;
  } cases[] = {{VIDEO_POS_WIDTHS, 2, 0},    {VIDEO_POS_WIDTHS, 3, 0},    {VIDEO_POS_WIDTHS, 6, 3},
               {VIDEO_POS_WIDTHS, 9, 5},    {VIDEO_POS_WIDTHS, 20, 6},   {VIDEO_POS_WIDTHS, 21, -1},
               {VIDEO_ANGLE_WIDTHS, 2, 0},  {VIDEO_ANGLE_WIDTHS, 3, 1},  {VIDEO_ANGLE_WIDTHS, 8, 5},
               {VIDEO_ANGLE_WIDTHS, 12, 6}, {VIDEO_FLIP_WIDTHS, 2, 1},   {VIDEO_FLIP_WIDTHS, 12, 4},
               {VIDEO_FLIP_WIDTHS, 13, -1}};
  for (const auto& c : cases) EXPECT_EQ(Video_ClassFor(c.t, c.bits), c.k) << c.t << " " << c.bits;
}

TEST_F(VideoTest, StandingStillCodesTheSmallestFrame) {
  VideoCoder rec;
  Video_ResetCoder(&rec, 0);
  Video_BeginWrite(&mOut, mBuf.data(), 1024);
  VideoFrame f = Still();
  ASSERT_EQ(Video_EncodeFrame(&mOut, &rec, f), VIDEO_FRAME_OK);
  // 8 cars of 3x20 + 3x16 bits, then 1+9 position, 1+6 angles, state and
  // animation 1 each, frame 1+2, mirrored 1, flip 1, time 4, sound 1, extras 1.
  EXPECT_EQ(Video_BitsUsed(&mOut), 8u * 108 + 10 + 7 + 1 + 1 + 3 + 1 + 1 + 4 + 1 + 1);
  Video_FlushBits(&mOut);
  Video_BeginRead(&mIn, mBuf.data(), mOut.mAt);
  // Passes over the cars field by field, since one read takes at most 32 bits: three fields of 20
  // bits and three of 16 for each car.
  for (int32_t i = 0; i < 8 * 6; i++) Video_ReadBits(&mIn, i % 6 < 3 ? 20 : 16);
  EXPECT_EQ(Video_ReadBits(&mIn, 1 + 9), 0u);  // class 0, three zero deltas
  EXPECT_EQ(Video_ReadBits(&mIn, 1 + 6), 0u);
  EXPECT_EQ(Video_ReadBits(&mIn, 2), 0u);      // state, animation unchanged
}

TEST_F(VideoTest, CarSlotsKeepTwentyBitWholeUnits) {
  VideoCoder rec, play;
  Video_ResetCoder(&rec, 0);
  Video_ResetCoder(&play, 0);
  Video_BeginWrite(&mOut, mBuf.data(), 1024);
  VideoFrame f = Still();
  f.mCars[3].mPos[1] = -1;
  f.mCars[3].mAng[2] = -5;
  ASSERT_EQ(Video_EncodeFrame(&mOut, &rec, f), VIDEO_FRAME_OK);
  Video_FlushBits(&mOut);
  // Slot 3 starts at bit 3 * 108 = 324: word 10, bit 4; its y 20 bits later.
  EXPECT_EQ((Word(10) >> 24) | (Word(11) & 0xFFF) << 8, 0xFFFFFu);
  Video_BeginRead(&mIn, mBuf.data(), mOut.mAt);
  VideoFrame g;
  ASSERT_EQ(Video_DecodeFrame(&mIn, &play, &g), VIDEO_FRAME_OK);
  EXPECT_EQ(g.mCars[3].mPos[1] * 4096, -4096);
  EXPECT_EQ(g.mCars[3].mAng[2], -5);
}

// A run of frames with every field moving comes back as it went in.
TEST_F(VideoTest, FramesRoundTripWithTheirPredictions) {
  std::mt19937 rng(7);
  std::vector<VideoFrame> frames;
  VideoFrame f = Still();
  int32_t p1[3] = {}, p2[3] = {}, flipLast = 0, flipDelta = 0;
  const auto around = [&rng](int32_t scale) { return int32_t(rng() % uint32_t(2 * scale + 1)) - scale; };
  for (int32_t n = 0; n < 300; n++) {
    for (VideoCar& c : f.mCars)
      for (int32_t i = 0; i < 3; i++) {
        c.mPos[i] = int32_t(rng() % (1 << 20)) - (1 << 19);
        c.mAng[i] = int16_t(rng());
      }
    // The three sizes of delta reach different width classes: up to 500000 needs 20 bits, 3000
    // needs 13 and 20 needs 6. All stay below 1 << 19, the first value too wide for a position.
    const int32_t scale = n % 50 == 0 ? 500000 : n % 7 == 0 ? 3000 : 20;
    for (int32_t i = 0; i < 3; i++) {
      // Deltas against the two-frame prediction, up to the widest class.
      f.mPos[i] = 2 * p1[i] - p2[i] + around(scale);
      p2[i] = p1[i];
      p1[i] = f.mPos[i];
      f.mAng[i] = int16_t((f.mAng[i] + int32_t(rng() % 4096)) & 0xFFF);
    }
    if (n % 5 == 0) f.mState = int32_t(rng() % 9);
    if (n % 4 == 0) f.mAnim = int32_t(rng() % 256);
    f.mFrame = n % 9 == 0 ? int32_t(rng() % 256) : (f.mFrame + int32_t(rng() % 4)) % 256;
    f.mMirrored = int32_t(rng() % 2);
    // A flip lasts 12 frames and pauses for 8, so the run starts, continues and ends flips. The
    // stream keeps one bit for it and the decoder gives 1000 when that is set, so another turn
    // count would not come back.
    f.mFlipTurns = n % 20 < 12 ? 1000 : 0;
    if (f.mFlipTurns) {
      const int32_t d = around(n % 3 ? 20 : 2000);
      // Follows the prediction of the coder. The delta kept for the next frame is d, the coded
      // difference from the prediction, and not the step between the two angles.
      f.mFlipAngle = flipLast + flipDelta + d;
      flipLast = f.mFlipAngle;
      flipDelta = d;
    } else {
      f.mFlipAngle = flipLast = flipDelta = 0;
    }
    f.mTime = int32_t(rng() % 16);
    f.mSound = n % 3 == 0 ? int32_t(rng() % 512) : -1;
    f.mSoundKind = f.mSound >= 0 ? int32_t(rng() % 2) : 0;
    f.mSplat = n % 6 == 0 ? int32_t(rng() % 4) : -1;
    f.mTrickOb = n % 8 == 0 ? int32_t(rng() % 512) : -1;
    frames.push_back(f);
  }
  std::vector<uint8_t> buf(VIDEO_STREAM_SIZE);
  Video_BeginWrite(&mOut, buf.data(), VIDEO_STREAM_SIZE / 4);
  // Encoder and decoder each have their own coder, and both start from the same reset. A frame is
  // coded against the ones before it, so frames must be decoded in order and without gaps.
  VideoCoder rec, play;
  Video_ResetCoder(&rec, 0);
  Video_ResetCoder(&play, 0);
  for (const VideoFrame& fr : frames) ASSERT_EQ(Video_EncodeFrame(&mOut, &rec, fr), VIDEO_FRAME_OK);
  Video_FlushBits(&mOut);
  Video_BeginRead(&mIn, buf.data(), mOut.mAt);
  for (size_t n = 0; n < frames.size(); n++) {
    VideoFrame g;
    ASSERT_EQ(Video_DecodeFrame(&mIn, &play, &g), VIDEO_FRAME_OK) << n;
    const VideoFrame& e = frames[n];
    EXPECT_EQ(0, std::memcmp(g.mCars, e.mCars, sizeof g.mCars)) << n;
    for (int32_t i = 0; i < 3; i++) {
      EXPECT_EQ(g.mPos[i], e.mPos[i]) << n;
      EXPECT_EQ(g.mAng[i], e.mAng[i]) << n;
    }
    EXPECT_EQ(g.mState, e.mState);
    EXPECT_EQ(g.mAnim, e.mAnim);
    EXPECT_EQ(g.mFrame, e.mFrame);
    EXPECT_EQ(g.mMirrored, e.mMirrored);
    EXPECT_EQ(g.mFlipTurns, e.mFlipTurns);
    EXPECT_EQ(g.mFlipAngle, e.mFlipAngle);
    EXPECT_EQ(g.mTime, e.mTime);
    EXPECT_EQ(g.mSound, e.mSound);
    if (e.mSound >= 0) {
      EXPECT_EQ(g.mSoundKind, e.mSoundKind);
    }
    EXPECT_EQ(g.mSplat, e.mSplat);
    EXPECT_EQ(g.mTrickOb, e.mTrickOb);
  }
  VideoFrame g;
  // The reader was given exactly the words written. The padding bits of the last word cannot hold
  // another frame, so the result tells the end, and no debug report is made.
  EXPECT_EQ(Video_DecodeFrame(&mIn, &play, &g), VIDEO_FRAME_PAST_END);
  EXPECT_TRUE(coltest::Reports().empty());
}

// The flip field codes the angle against last angle + last delta.
TEST_F(VideoTest, FlipCodesAgainstTheLastTurn) {
  const struct {
    int32_t turns, angle;
  } steps[] = {
      {1000, 100},  // d 100: 8 bits, class 3
      {1000, 200},  // d 0 against 100 + 100: class 0, no value
      {1000, 210},  // d 10 against 200 + 0: 5 bits, class 1 (6)
      {0, 0},       // not flipping: the last angle and delta clear
      {1000, -40},  // d -40 against 0 + 0: 7 bits, class 2
  };
  VideoCoder rec, play;
  Video_ResetCoder(&rec, 0);
  Video_ResetCoder(&play, 0);
  Video_BeginWrite(&mOut, mBuf.data(), 1024);
  std::vector<uint32_t> used;
  for (const auto& s : steps) {
    VideoFrame f = Still();
    f.mFlipTurns = s.turns;
    f.mFlipAngle = s.angle;
    const uint32_t before = Video_BitsUsed(&mOut);
    ASSERT_EQ(Video_EncodeFrame(&mOut, &rec, f), VIDEO_FRAME_OK);
    used.push_back(Video_BitsUsed(&mOut) - before);
  }
  // 893 bits, all fields without the flip. A flip adds its flag, the class code and the value: 1 +
  // 4 + 8 = 13 for d 100, 1 + 1 for d 0 and 1 + 2 + 6 = 9 for d 10. Without a flip the flag alone
  // remains.
  const uint32_t still = 8u * 108 + 10 + 7 + 2 + 3 + 1 + 4 + 1 + 1;
  EXPECT_EQ(used[0], still + 13);
  EXPECT_EQ(used[1], still + 2);
  EXPECT_EQ(used[2], still + 9);
  EXPECT_EQ(used[3], still + 1);
  EXPECT_EQ(used[4], still + 1 + 3 + 7);  // -40 needs 7 bits: class 2 (7)
  Video_FlushBits(&mOut);
  Video_BeginRead(&mIn, mBuf.data(), mOut.mAt);
  const int32_t turns[] = {1000, 1000, 1000, 0, 1000};
  const int32_t angles[] = {100, 200, 210, 0, -40};
  for (int32_t n = 0; n < 5; n++) {
    VideoFrame g;
    ASSERT_EQ(Video_DecodeFrame(&mIn, &play, &g), VIDEO_FRAME_OK);
    EXPECT_EQ(g.mFlipTurns, turns[n]) << n;
    EXPECT_EQ(g.mFlipAngle, angles[n]) << n;
  }
}

TEST(VideoTime, LongGapsCatchUpFifteenTicksAFrame) {
  VideoCoder c;
  Video_ResetCoder(&c, 100);
  // The clock starts at 100. At 142 there are 40 ticks to give; 15 go out and 25 wait. At 143 the
  // 26 waiting give 15 and leave 11, and at 144 the last 12 go out. Asking again at 145 gives 0.
  const struct {
    uint32_t now;
    int32_t ticks;
  } steps[] = {{102, 2}, {142, 15}, {143, 15}, {144, 12}, {145, 1}, {145, 0}};
  for (const auto& s : steps) EXPECT_EQ(Video_FrameTime(&c, s.now), s.ticks) << s.now;
}

// A value too wide for its field is reported and ends the recording there:
// nothing of the frame is written.
TEST_F(VideoTest, TooWideValuesWriteNothing) {
  // The values lie just beyond their fields: 256 for 8 bits, 512 for 9, 16 for 4 and 4 for 2. The
  // position and flip limits apply to the coded difference, which equals the value here because
  // the frame before was still.
  const struct {
    const char* report;
    void (*spoil)(VideoFrame&);
  } cases[] = {
      {"anim too large", [](VideoFrame& f) { f.mAnim = 256; }},
      {"frame too large", [](VideoFrame& f) { f.mFrame = 256; }},
      {"state too large", [](VideoFrame& f) { f.mState = 16; }},
      {"Ack! Too many PosBits!", [](VideoFrame& f) { f.mPos[2] = 1 << 19; }},
      {"flipangle too large", [](VideoFrame& f) { f.mFlipTurns = 1000, f.mFlipAngle = 2048; }},
      {"sound too large", [](VideoFrame& f) { f.mSound = 512; }},
      {"bad cached sound cmd", [](VideoFrame& f) { f.mSound = 1, f.mSoundKind = 2; }},
      {"Splat1 too large", [](VideoFrame& f) { f.mSplat = 4; }},
      {"trickob1 too large", [](VideoFrame& f) { f.mTrickOb = 512; }},
      {"Euler Y", [](VideoFrame& f) { f.mAng[1] = 4096; }},
  };
  for (const auto& c : cases) {
    coltest::Reports().clear();
    VideoCoder rec;
    Video_ResetCoder(&rec, 0);
    Video_BeginWrite(&mOut, mBuf.data(), 1024);
    VideoFrame f = Still();
    ASSERT_EQ(Video_EncodeFrame(&mOut, &rec, f), VIDEO_FRAME_OK);
    const uint32_t before = Video_BitsUsed(&mOut);
    const VideoCoder kept = rec;
    c.spoil(f);
    EXPECT_EQ(Video_EncodeFrame(&mOut, &rec, f), VIDEO_FRAME_TOO_WIDE) << c.report;
    EXPECT_EQ(Video_BitsUsed(&mOut), before) << c.report;
    // The coder must be unchanged too: had it taken over the refused frame, its next prediction
    // would differ from the one made by the decoder.
    EXPECT_EQ(0, std::memcmp(&kept, &rec, sizeof rec)) << c.report;
    EXPECT_EQ(coltest::CountReports(c.report), 1) << c.report;
  }
  // The widest values that fit still go through.
  VideoCoder rec;
  Video_ResetCoder(&rec, 0);
  Video_BeginWrite(&mOut, mBuf.data(), 1024);
  VideoFrame f = Still();
  f.mAnim = f.mFrame = 255;
  f.mPos[0] = (1 << 19) - 1;
  f.mPos[1] = -(1 << 19);
  f.mFlipTurns = 1000;
  f.mFlipAngle = 2047;
  EXPECT_EQ(Video_EncodeFrame(&mOut, &rec, f), VIDEO_FRAME_OK);
}

// The recording stops while a widest frame still fits the saved stream, so
// every counted frame reaches the save.
TEST_F(VideoTest, AFullStreamStopsBeforeTheSavedBytesEnd) {
  std::vector<uint8_t> block(VIDEO_BLOCK_SIZE, 0);
  uint8_t* stream = block.data() + VIDEO_STREAM_AT;
  Video_BeginWrite(&mOut, stream, VIDEO_STREAM_SAVED_WORDS);
  VideoCoder rec, play;
  Video_ResetCoder(&rec, 0);
  Video_ResetCoder(&play, 0);
  std::vector<VideoFrame> frames;
  VideoFrame f = Still();
  int32_t p1[3] = {}, p2[3] = {}, flipLast = 0, flipDelta = 0;
  uint32_t widest = 0;
  for (int32_t n = 0;; n++) {
    // Every field at its widest: position class 6, angle class 6, flip class 4.
    for (int32_t i = 0; i < 3; i++) {
      // The delta swings between -500000 and 500000, 20 bits wide on every frame. The swing also
      // keeps the speed from building up, so the positions grow slowly.
      f.mPos[i] = 2 * p1[i] - p2[i] + (n % 2 ? 500000 : -500000);
      p2[i] = p1[i];
      p1[i] = f.mPos[i];
    }
    for (int32_t i = 0; i < 3; i++) f.mAng[i] = int16_t(n % 2 ? 2047 : 0);
    // State, animation and frame change each time, so their full values follow the flags. At n = 0
    // they still match the reset coder, which is why widest takes the maximum.
    f.mState = n % 2;
    f.mAnim = n % 2;
    f.mFrame = n % 2 ? 200 : 0;
    f.mFlipTurns = 1000;
    const int32_t d = n % 2 ? 2047 : -2048;
    f.mFlipAngle = flipLast + flipDelta + d;
    flipLast = f.mFlipAngle;
    flipDelta = d;
    f.mSound = 1;
    f.mSoundKind = 1;
    f.mSplat = 3;
    f.mTrickOb = 511;
    const uint32_t before = Video_BitsUsed(&mOut);
    const VideoFrameResult r = Video_EncodeFrame(&mOut, &rec, f);
    // A full stream ends the loop before the frame is counted, so frames holds exactly what was
    // written.
    if (r == VIDEO_FRAME_FULL) break;
    widest = std::max(widest, Video_BitsUsed(&mOut) - before);
    ASSERT_EQ(r, VIDEO_FRAME_OK) << n;
    frames.push_back(f);
    ASSERT_LT(n, 100000);
  }
  Video_FlushBits(&mOut);
  // Cars 864, position 6 + 60, angles 6 + 36, state 5, animation 9, frame 9,
  // mirrored 1, flip 1 + 5 + 12, time 4, sound 11, extras 1 + 3 + 10.
  EXPECT_EQ(widest, 864u + 66 + 42 + 5 + 9 + 9 + 1 + 18 + 4 + 11 + 14);
  EXPECT_FALSE(mOut.mOverrun);
  EXPECT_LE(VIDEO_STREAM_AT + 4 * mOut.mAt, VIDEO_SAVE_SIZE);
  // Those frames took no more than the widest frame each.
  EXPECT_GE(frames.size(), size_t(VIDEO_STREAM_SAVED_WORDS) * 32 / VIDEO_FRAME_MAX_BITS - 1);
  // Only the saved bytes survive; every frame decodes from them.
  Video_BeginRead(&mIn, stream, VIDEO_STREAM_SAVED_WORDS);
  for (size_t n = 0; n < frames.size(); n++) {
    VideoFrame g;
    ASSERT_EQ(Video_DecodeFrame(&mIn, &play, &g), VIDEO_FRAME_OK) << n;
    ASSERT_EQ(g.mPos[2], frames[n].mPos[2]) << n;
    ASSERT_EQ(g.mTrickOb, 511);
  }
}

TEST(VideoLayout, BufferAreas) {
  EXPECT_EQ(VIDEO_STREAM_AT + VIDEO_STREAM_SIZE, VIDEO_BLOCK_SIZE);
  EXPECT_EQ(VIDEO_START_HEADER_AT + VIDEO_HEADER_SIZE + 17280, VIDEO_STREAM_AT);
  EXPECT_EQ(VIDEO_SAVE_SIZE % 128, 0u);
}

// The base for the header and file tests. Several fields stand at their limit: highlight end 999
// for 1000 frames, level 13 and mGame 10, where the next value is refused. The second skater is
// 255, as there is only one.
VideoHeader GoodHeader() {
  VideoHeader h{};
  h.mNumFrames = 1000;
  h.mHighlights[0] = {10, 108, 500};
  h.mHighlights[1] = {200, 999, 70};
  h.mNumSkaters = 1;
  h.mSkater[0] = 5;
  h.mSkater[1] = 255;
  h.mCostume[0] = 2;
  h.mLevel = 13;
  h.mGame = 10;
  h.mGoals = 7;
  h.mScriptFlags = 0x21;
  h.mMoney[0] = 0x12345678;
  h.mMoney[1] = 0x9ABCDEF0;
  h.mDeck[0] = 7;
  h.mDeckOwner[0] = 5;
  return h;
}

TEST_F(VideoTest, HeaderFieldsLieAtTheirOffsets) {
  std::vector<uint8_t> b(VIDEO_HEADER_SIZE, 0xEE);
  VideoHeader h = GoodHeader();
  h.mHasCustom[1] = 1;
  std::memcpy(h.mCustom[1], "Zed", 4);
  Video_WriteHeader(b.data(), 0, h);
  // Low bytes first: 1000 frames as E8 03 00 00, then the first highlight with start 10, end 108
  // and score 500. Start and end take two bytes and the score four, so the second highlight begins
  // at byte 12.
  const uint8_t want[] = {0xE8, 0x03, 0, 0, 10, 0, 108, 0, 0xF4, 0x01, 0, 0};
  EXPECT_EQ(0, std::memcmp(b.data(), want, sizeof want));
  EXPECT_EQ(b[44], 1);
  EXPECT_EQ(b[45], 0);
  EXPECT_EQ(b[46], 5);
  EXPECT_EQ(b[47], 255);
  EXPECT_EQ(b[48], 2);
  EXPECT_EQ(b[50], 13);
  EXPECT_EQ(b[52], 10);
  EXPECT_EQ(b[54], 0);
  EXPECT_EQ(b[56], 7);
  EXPECT_EQ(b[57], 0x21);
  EXPECT_EQ(b[58], 0xEE);  // not written
  EXPECT_EQ(b[60], 0x78);
  EXPECT_EQ(b[67], 0x9A);
  EXPECT_EQ(b[68], 7);
  EXPECT_EQ(b[76], 5);
  EXPECT_EQ(b[84], 0xEE);
  EXPECT_EQ(b[128], 0xEE);  // player 1 plays no custom skater
  EXPECT_EQ(0, std::memcmp(&b[384], "Zed", 4));
  EXPECT_EQ(b[512], 0xEE);
  EXPECT_EQ(coltest::CountReports("Storing money mask in header 12345678,9abcdef0"), 1);
  EXPECT_EQ(coltest::CountReports("SAVING CUSTOM SKATER INFO to Video Header"), 1);

  VideoHeader r;
  Video_ReadHeader(b.data(), &r);
  EXPECT_EQ(r.mNumFrames, 1000u);
  EXPECT_EQ(r.mHighlights[1].mEnd, 999);
  EXPECT_EQ(r.mHighlights[0].mScore, 500);
  EXPECT_EQ(r.mLevel, 13);
  EXPECT_EQ(r.mMoney[1], 0x9ABCDEF0u);

  std::vector<uint8_t> c(VIDEO_HEADER_SIZE, 0xEE);
  // 2 is no valid player number. It is reported, and the frame count and first highlight stay
  // unwritten, but the level is still stored.
  Video_WriteHeader(c.data(), 2, h);
  EXPECT_EQ(coltest::CountReports("bad skaternum"), 1);
  EXPECT_EQ(c[0], 0xEE);
  EXPECT_EQ(c[4], 0xEE);
  EXPECT_EQ(c[50], 13);
}

// Finds the first roster row marked ROSTER_CUSTOM, so the tests do not depend on its place. -1
// means there is none, and must be ruled out before the row is used as a skater number.
int32_t CustomRow() {
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++)
    if (SkaterRoster[r].mFlags & ROSTER_CUSTOM) return r;
  return -1;
}

// Hostile replay files: each spoils one field of a good one.
TEST_F(VideoTest, HostileReplayFilesAreRefused) {
  // 0x0F4240 is 1000000 frames, the highlight end 0x03E8 equals the frame count of 1000, and a
  // start of 200 lies after the end of 108. For two skaters the second number is made valid too,
  // so that the missing second block is what fails.
  const struct {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&);
  } cases[] = {
      {"short", [](std::vector<uint8_t>& f) { f.resize(VIDEO_SAVE_SIZE - 1); }},
      {"no header", [](std::vector<uint8_t>& f) { f.resize(100); }},
      {"skaters 0", [](std::vector<uint8_t>& f) { f[44] = 0; }},
      {"skaters 3", [](std::vector<uint8_t>& f) { f[44] = 3; }},
      {"skaters -1", [](std::vector<uint8_t>& f) { f[44] = f[45] = 0xFF; }},
      {"two skaters, one block", [](std::vector<uint8_t>& f) { f[44] = 2, f[47] = 3; }},
      {"frames past the stream", [](std::vector<uint8_t>& f) { f[0] = 0x40, f[1] = 0x42, f[2] = 0x0F; }},
      {"highlight past frames", [](std::vector<uint8_t>& f) { f[12 + 2] = 0xE8, f[12 + 3] = 0x03; }},
      {"highlight backwards", [](std::vector<uint8_t>& f) { f[4] = 200; }},
      {"level 14", [](std::vector<uint8_t>& f) { f[50] = 14; }},
      {"mode 11", [](std::vector<uint8_t>& f) { f[52] = 11; }},
      {"skater 20", [](std::vector<uint8_t>& f) { f[46] = 20; }},
      {"costume 4", [](std::vector<uint8_t>& f) { f[48] = 4; }},
      {"deck 20", [](std::vector<uint8_t>& f) { f[68] = 20; }},
      {"deck owner 20", [](std::vector<uint8_t>& f) { f[76] = 20; }},
      {"unterminated name",
       [](std::vector<uint8_t>& f) {
         f[46] = uint8_t(CustomRow());
         std::memset(&f[128], 'A', VIDEO_CUSTOM_NAME_SIZE);
       }},
  };
  ASSERT_GE(CustomRow(), 0);
  std::vector<uint8_t> good(VIDEO_SAVE_SIZE, 0);
  Video_WriteHeader(good.data(), 0, GoodHeader());
  VideoHeader got;
  ASSERT_EQ(Video_CheckReplay(good.data(), uint32_t(good.size()), &got, nullptr), 0);
  EXPECT_EQ(got.mNumFrames, 1000u);
  {
    std::vector<uint8_t> custom = good;
    custom[46] = uint8_t(CustomRow());
    // One byte less than the field leaves a zero at its end, so this is the longest name accepted.
    // No custom flag was set in the header, so mHasCustom follows from the roster row.
    std::memset(&custom[128], 'A', VIDEO_CUSTOM_NAME_SIZE - 1);
    EXPECT_EQ(Video_CheckReplay(custom.data(), uint32_t(custom.size()), &got, nullptr), 0);
    EXPECT_EQ(got.mHasCustom[0], 1);
  }
  for (const auto& c : cases) {
    std::vector<uint8_t> f = good;
    c.spoil(f);
    coltest::Reports().clear();
    EXPECT_EQ(Video_CheckReplay(f.data(), uint32_t(f.size()), &got, nullptr), -1) << c.name;
    EXPECT_FALSE(coltest::Reports().empty()) << c.name;
  }
}

TEST_F(VideoTest, TwoSkaterReplaysCheckTheSecondBuffer) {
  std::vector<uint8_t> f(2 * VIDEO_SAVE_SIZE, 0);
  VideoHeader h = GoodHeader();
  h.mNumSkaters = 2;
  h.mSkater[1] = 3;
  Video_WriteHeader(f.data(), 0, h);
  h.mNumFrames = 40;
  h.mHighlights[0] = {1, 39, 5};
  // The second block has only 40 frames, so the highlight 200..999 left over from the first header
  // must be cleared, or the block would be refused.
  h.mHighlights[1] = {};
  Video_WriteHeader(f.data() + VIDEO_SAVE_SIZE, 1, h);
  VideoHeader a, b;
  ASSERT_EQ(Video_CheckReplay(f.data(), uint32_t(f.size()), &a, &b), 0);
  EXPECT_EQ(a.mNumFrames, 1000u);
  EXPECT_EQ(b.mNumFrames, 40u);
  EXPECT_EQ(b.mHighlights[0].mEnd, 39);
  f[VIDEO_SAVE_SIZE + 4 + 2] = 40;  // player 2's highlight now ends at its NumFrames
  EXPECT_EQ(Video_CheckReplay(f.data(), uint32_t(f.size()), &a, &b), -1);
}

}  // namespace

namespace {

// Shortest way between two angles on a circle of 4096 units. The mask brings a negative difference
// back into range: for 2 and 4094, -4092 & 0xFFF is 4. The other way round d is 4092, and 4096 -
// 4092 is 4 again.
int32_t AngleGap(int32_t a, int32_t b) {
  const int32_t d = (a - b) & 0xFFF;
  return d > 2048 ? 4096 - d : d;
}

TEST(VideoAngles, MatrixAndAnglesRoundTripWithTheColumnNegated) {
  int16_t m[3][3];
  const int16_t zero[3] = {0, 0, 0};
  Video_AnglesToMatrix(zero, m);
  // 4096 stands for 1.0. Zero angles do not give the identity, because the middle column is
  // negated; the way back has to undo that to return three zeros.
  const int16_t want[3][3] = {{4096, 0, 0}, {0, -4096, 0}, {0, 0, 4096}};
  for (int32_t r = 0; r < 3; r++)
    for (int32_t c = 0; c < 3; c++) EXPECT_NEAR(m[r][c], want[r][c], 2) << r << c;
  int16_t back[3];
  Video_MatrixToAngles(want, back);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[1], 0);
  EXPECT_EQ(back[2], 0);
  // Pitch stays off the poles; 4.12 rounding moves an angle a few units.
  const int16_t cases[][3] = {{0, 1024, 0}, {300, 2048, 100}, {-500 & 0xFFF, 3000, 4000}, {900, 17, 2047}};
  for (const auto& a : cases) {
    Video_AnglesToMatrix(a, m);
    Video_MatrixToAngles(m, back);
    for (int32_t i = 0; i < 3; i++) {
      EXPECT_GE(back[i], 0);
      EXPECT_LT(back[i], 4096);
      EXPECT_LE(AngleGap(back[i], a[i]), 8) << a[0] << " " << a[1] << " " << a[2] << " axis " << i;
    }
  }
}

}  // namespace

namespace {

TEST(VideoHighlights, CandidatesFromCombosAndBails) {
  // A highlight starts 15 frames before the event and ends 8 after it: 40 and 60 give 25 and 68,
  // and a start of 10 stops at 0. For the bail 3590 + 8 + 30 is 3628, cut to 3599.
  const struct {
    int32_t eventStart, eventScore, frames, score, value;
    int16_t start, end;
    int32_t points;
  } cases[] = {
      {10, 0, 100, 16384, 500, 0, 108, 500 + 2},  // 16384 >> 13 = 2
      {3000, 0, 3590, 0, -1, 2985, 3599, 1},      // a bail: 30 frames more, capped
      {40, 1000, 60, 3048, 0, 25, 68, 1},         // no points: 2048 * 2 >> 12
      {40, 5000, 60, 1000, 7, 25, 68, 7},         // a falling score counts by its size: 4000 >> 13 = 0
  };
  for (const auto& c : cases) {
    VideoHighlight list[VIDEO_HIGHLIGHTS] = {};
    Video_AddHighlight(list, c.eventStart, c.eventScore, c.frames, c.score, c.value);
    EXPECT_EQ(list[0].mStart, c.start) << c.eventStart;
    EXPECT_EQ(list[0].mEnd, c.end) << c.eventStart;
    EXPECT_EQ(list[0].mScore, c.points) << c.eventStart;
  }
}

TEST(VideoHighlights, BestFirstAndTheWeakestDropped) {
  VideoHighlight list[VIDEO_HIGHLIGHTS] = {};
  const int32_t values[] = {50, 70, 10, 90, 30, 20, 5};
  // The score does not change, so the points are just the value. Five places keep 90, 70, 50, 30
  // and 20; the 10 is pushed out and the 5 does not get in.
  for (int32_t i = 0; i < 7; i++) Video_AddHighlight(list, 100 * i + 20, 0, 100 * i + 50, 0, values[i]);
  const int32_t want[] = {90, 70, 50, 30, 20};
  for (uint32_t i = 0; i < VIDEO_HIGHLIGHTS; i++) EXPECT_EQ(list[i].mScore, want[i]) << i;
  EXPECT_EQ(list[4].mStart, 505);  // the 20 of combo 5
  // A candidate of no points beats none.
  VideoHighlight empty[VIDEO_HIGHLIGHTS] = {};
  // The list stays as it was; a stored candidate would have the end 20 + 8 = 28.
  Video_AddHighlight(empty, 10, 0, 20, 0, 0);
  EXPECT_EQ(empty[0].mScore, 0);
  EXPECT_EQ(empty[0].mEnd, 0);
}

TEST(VideoHighlights, PickingOrdersByStartAndMergesNearNeighbours) {
  const struct {
    int16_t secondStart;
    int16_t end0;
    int32_t score0;
    int32_t count;
  } cases[] = {{210, 300, 30, 1}, {216, 200, 10, 2}};
  for (const auto& c : cases) {
    // Best first as recorded: the later one scored more.
    VideoHighlight list[VIDEO_HIGHLIGHTS] = {{c.secondStart, 300, 20}, {100, 200, 10}};
    // The list comes in by score and has to be ordered by start before neighbours can be compared.
    // A gap of 10 frames, 200 to 210, folds the two and adds 10 + 20; a gap of 16 leaves both.
    Video_MergeHighlights(list, 1000);
    EXPECT_EQ(list[0].mStart, 100) << c.secondStart;
    EXPECT_EQ(list[0].mEnd, c.end0) << c.secondStart;
    EXPECT_EQ(list[0].mScore, c.score0) << c.secondStart;
    EXPECT_EQ(list[1].mScore, c.count == 2 ? 20 : 0) << c.secondStart;
    EXPECT_EQ(list[2].mScore, 0);
  }
  // Ends clamp to the last recorded frame; three in a row fold into one.
  VideoHighlight list[VIDEO_HIGHLIGHTS] = {{400, 900, 3}, {10, 100, 1}, {110, 395, 2}};
  // The gaps are 10 and 5 frames, so all three fold. Their scores add up to 6, and the end 900
  // becomes 499, the last of 500 frames.
  Video_MergeHighlights(list, 500);
  EXPECT_EQ(list[0].mStart, 10);
  EXPECT_EQ(list[0].mEnd, 499);
  EXPECT_EQ(list[0].mScore, 6);
  EXPECT_EQ(list[1].mScore, 0);
}

}  // namespace

namespace {

// A flip class without a width (5 or 6) is no recording: decoding stops there.
TEST(VideoDecode, AFlipClassWithoutWidthEndsTheStream) {
  coltest::Reports().clear();
  Debug_SetSink(&coltest::Capture);
  std::vector<uint8_t> buf(512, 0);
  VideoBits out;
  Video_BeginWrite(&out, buf.data(), 128);
  // The frame is written by hand, because the encoder has no value that leads to flip class 5. The
  // fields must match the frame layout bit for bit, or the decoder would look for the class at
  // another place.
  for (int32_t i = 0; i < 8 * 6; i++) Video_WriteBits(&out, 0, i % 6 < 3 ? 20 : 16);  // cars
  Video_WriteBits(&out, 0, 10);          // position class 0, zero deltas
  Video_WriteBits(&out, 0, 7);           // angle class 0, zero deltas
  Video_WriteBits(&out, 0, 2 + 3 + 1);   // state, animation, frame, mirrored
  Video_WriteBits(&out, 1, 1);           // flipping
  Video_WriteClass(&out, 5);
  // More bits after the class keep the decoder from running out of words, so the result is
  // VIDEO_FRAME_BAD and not the end of the stream.
  Video_WriteBits(&out, 0, 32);
  Video_FlushBits(&out);
  VideoBits in;
  Video_BeginRead(&in, buf.data(), out.mAt);
  VideoCoder play;
  Video_ResetCoder(&play, 0);
  VideoFrame f;
  EXPECT_EQ(Video_DecodeFrame(&in, &play, &f), VIDEO_FRAME_BAD);
  EXPECT_EQ(coltest::CountReports("Bad flip class 5"), 1);
  Debug_SetSink(nullptr);
}

}  // namespace
