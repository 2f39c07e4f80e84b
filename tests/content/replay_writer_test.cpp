// The content library's replay writer against the game's recorder and reader.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/skater/video.h"
#include "tools/content/replay_writer.h"

namespace {

// A short run: standing, pushing off, a flip with a sound and a trick-object
// hit, a bail with a splat, a car driving by, a long frame gap.
std::vector<replayw::Frame> Table() {
  // One Frame is changed and pushed again and again, so every field not set in a pass keeps its
  // value from the frame before. The table holds 42 frames: the standing one, the pushing one and
  // 40 from the loop.
  std::vector<replayw::Frame> t;
  replayw::Frame f;
  f.ticks = 2;
  t.push_back(f);
  f.pos[0] = 1200;
  f.pos[1] = -80;
  f.pos[2] = 35000;
  f.ang[1] = 1024;
  f.state = 1;
  f.anim = 12;
  t.push_back(f);
  for (int32_t n = 0; n < 40; n++) {
    f.pos[0] += 30 + n;
    f.pos[1] -= n * n;
    // Adding 4000 under the 12-bit mask is a step back of 96, so the angle keeps crossing the
    // wrap.
    f.ang[0] = (f.ang[0] + 4000) & 0xFFF;
    f.ang[2] = (f.ang[2] + 37 * n) & 0xFFF;
    f.animFrame = n % 10 == 9 ? 0 : f.animFrame + n % 4;
    f.mirrored = n > 20;
    f.flipping = n >= 10 && n < 30;
    // The angle starts over from 0 at n = 10 and grows by a larger step each frame: 400 there, 810
    // at n = 11, 9900 at n = 29, then 0 again.
    f.flipAngle = f.flipping ? f.flipAngle + 300 + 10 * n : 0;
    // One car slot changes per frame and the other seven stand still; a slot comes round again
    // after 8 frames.
    f.cars[n % 8] = replayw::Car{-1 - n, 500 * n, -70000, int16_t(n * 100), -3, 4095};
    f.ticks = n == 15 ? 15 : 2;
    f.sound = n == 12 ? 300 : n == 13 ? 511 : -1;
    f.soundPlay = n == 12;
    f.splat = n == 35 ? 3 : -1;
    f.trickOb = n == 20 || n == 35 ? 400 + n : -1;
    if (n == 33) f.state = 8, f.anim = 255;
    // One jump far larger than the other moves, from 35000 to -365000, on the one axis the loop
    // otherwise leaves alone.
    if (n == 34) f.pos[2] -= 400000;
    t.push_back(f);
  }
  return t;
}

VideoFrame ToGame(const replayw::Frame& f) {
  VideoFrame g{};
  for (int32_t i = 0; i < 8; i++) {
    g.mCars[i] = VideoCar{{f.cars[i].x, f.cars[i].y, f.cars[i].z}, {f.cars[i].a, f.cars[i].b, f.cars[i].c}};
  }
  for (int32_t i = 0; i < 3; i++) {
    g.mPos[i] = f.pos[i];
    g.mAng[i] = int16_t(f.ang[i]);
  }
  g.mState = f.state;
  g.mAnim = f.anim;
  g.mFrame = f.animFrame;
  g.mMirrored = f.mirrored;
  // The writer's frame only says whether a flip is on, where the game's has a number of turns; 3
  // stands for on and 0 for off.
  g.mFlipTurns = f.flipping ? 3 : 0;
  g.mFlipAngle = f.flipAngle;
  g.mTime = f.ticks;
  g.mSound = f.sound;
  g.mSoundKind = f.soundPlay ? 1 : 0;
  g.mSplat = f.splat;
  g.mTrickOb = f.trickOb;
  return g;
}

replayw::Header TheHeader() {
  replayw::Header h;
  h.highlights[0] = {5, 30, 1234};
  h.level = 3;
  h.game = 2;
  h.skater[0] = 4;
  h.costume[0] = 1;
  h.money[0] = 0xF0F0;
  h.money[1] = 0x1;
  h.deck[0] = 6;
  h.deckOwner[0] = 4;
  h.scriptFlags = 0x80;
  h.customName[1] = "Zed";
  return h;
}

VideoHeader ToGame(const replayw::Header& h, uint32_t frames) {
  VideoHeader g{};
  g.mNumFrames = frames;
  for (int32_t i = 0; i < 5; i++)
    g.mHighlights[i] = {int16_t(h.highlights[i].start), int16_t(h.highlights[i].end), h.highlights[i].score};
  g.mNumSkaters = h.skaters;
  for (int32_t i = 0; i < 2; i++) {
    g.mSkater[i] = h.skater[i];
    g.mCostume[i] = h.costume[i];
    g.mMoney[i] = h.money[i];
    g.mDeck[i] = h.deck[i];
    g.mDeckOwner[i] = h.deckOwner[i];
  }
  g.mLevel = h.level;
  g.mGame = h.game;
  g.mGoals = h.goals;
  g.mScriptFlags = h.scriptFlags;
  for (int32_t i = 0; i < 2; i++) {
    g.mHasCustom[i] = h.customName[i].empty() ? 0 : 1;
    // The extra byte copies the terminating NUL, so "Zed" takes 4 bytes. A name must fit mCustom
    // with its NUL, as nothing here cuts it.
    std::memcpy(g.mCustom[i], h.customName[i].c_str(), h.customName[i].size() + 1);
  }
  return g;
}

TEST(ReplayWriter, BytesEqualTheRecorders) {
  const std::vector<replayw::Frame> table = Table();
  const std::vector<uint8_t> written = replayw::SavedBuffer(TheHeader(), table);

  // The recorder: a zeroed buffer, the start header, the frames, then the
  // saved header over the buffer's start.
  std::vector<uint8_t> block(VIDEO_BLOCK_SIZE, 0);
  // At the start of a recording there are no frames and no candidates.
  VideoHeader start = ToGame(TheHeader(), 0);
  for (VideoHighlight& hl : start.mHighlights) hl = VideoHighlight{};
  Video_WriteHeader(block.data() + VIDEO_START_HEADER_AT, 0, start);
  VideoBits out;
  Video_BeginWrite(&out, block.data() + VIDEO_STREAM_AT, VIDEO_STREAM_SAVED_WORDS);
  VideoCoder rec;
  Video_ResetCoder(&rec, 0);
  // One coder and one bit stream serve all the frames, so they must go in table order, and the
  // flush comes only after the last.
  for (const replayw::Frame& f : table) ASSERT_EQ(Video_EncodeFrame(&out, &rec, ToGame(f)), VIDEO_FRAME_OK);
  Video_FlushBits(&out);
  const VideoHeader h = ToGame(TheHeader(), uint32_t(table.size()));
  std::vector<uint8_t> saved(VIDEO_HEADER_SIZE);
  Video_WriteHeader(saved.data(), 0, h);
  // Only the bytes up to VIDEO_START_HEADER_AT are copied; the start header written there earlier,
  // with 0 frames and cleared highlights, must stay as it is.
  std::memcpy(block.data(), saved.data(), VIDEO_START_HEADER_AT);
  block.resize(VIDEO_SAVE_SIZE);

  ASSERT_EQ(written.size(), block.size());
  for (size_t i = 0; i < block.size(); i++) ASSERT_EQ(written[i], block[i]) << "byte " << i;
}

// The other direction: the game's own check and decoder take the writer's bytes. Reading mirrors
// the recorder, with a freshly reset coder and the frames in order. The fields compared include
// the big z jump, the growing and resetting flip angle, and the trick-object hits among frames
// with -1.
TEST(ReplayWriter, WrittenReplaysLoadAndDecode) {
  const std::vector<replayw::Frame> table = Table();
  const std::vector<uint8_t> file = replayw::SavedBuffer(TheHeader(), table);
  VideoHeader h;
  ASSERT_EQ(Video_CheckReplay(file.data(), uint32_t(file.size()), &h, nullptr), 0);
  ASSERT_EQ(h.mNumFrames, table.size());
  VideoBits in;
  Video_BeginRead(&in, file.data() + VIDEO_STREAM_AT, VIDEO_STREAM_SAVED_WORDS);
  VideoCoder play;
  Video_ResetCoder(&play, 0);
  for (size_t n = 0; n < table.size(); n++) {
    VideoFrame g;
    ASSERT_EQ(Video_DecodeFrame(&in, &play, &g), VIDEO_FRAME_OK);
    EXPECT_EQ(g.mPos[2], table[n].pos[2]) << n;
    EXPECT_EQ(g.mFlipAngle, table[n].flipAngle) << n;
    EXPECT_EQ(g.mTrickOb, table[n].trickOb) << n;
  }
}

}  // namespace
