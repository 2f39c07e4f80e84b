/*
 * Packs each frame of a skater's run into a bit stream and later decodes that stream to drive the
 * same skater again. Video_StartReplay opens a stream for either direction; then Video_Record
 * encodes one frame per call, or Video_Play decodes and applies one, until Video_EndStream. Both
 * directions predict from a VideoCoder that must start zeroed and change identically, so a change
 * to the encoder needs its mirror in the decoder. GVInfo holds the per-skater streams, whose
 * blocks Video_InitStreams must allocate first. Highlights are gathered while recording, merged
 * into playing order, and reached by fast-forwarding, since the stream can be decoded only from
 * its start.
 */
#include "game/skater/video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/engine/collide.h"
#include "game/engine/item.h"
#include "game/engine/m3dutils.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/frontend/mmu.h"
#include "game/frontend/settings.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/tricktable.h"
#include "game/world/camera.h"
#include "game/world/bit.h"
#include "game/world/campt.h"
#include "game/world/lines.h"
#include "game/world/main.h"
#include "game/world/platform.h"
#include "game/world/trickob.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/matrix.h"

int16_t ReplaySkaterCount = 0;
// Copy of the first block's header taken by Video_BeginReplay, with the skater count negated in
// it.
uint8_t GVideoRestart[VIDEO_HEADER_SIZE] = {};
int32_t VideoSecondSkater = 0;
// Chooses what Video_Startup does: 0 records, a negative value plays the whole run, and n above 0
// plays from highlight n.
int32_t VideoHighlightIndex = 0;
int32_t VideoCurrentHighlight = 0;
uint8_t ShellReplayLoaded = 0;

void Video_Startup() {
  // Recording returns early, so the flash stop and the new time limit below apply to playback
  // alone.
  if (VideoHighlightIndex == 0) {
    ZV_ASSERT(PlayerSkaters[0] != nullptr, "No skaters when starting replay in Video_Startup()");
    for (CVesk* s : PlayerSkaters)
      if (s) Video_StartReplay(s, VIDEO_MODE_RECORD, 1, VIDEO_LAST_FRAME);
    ZV_ASSERT(GVInfo[0].mBlockStart != nullptr && (PlayerSkaters[1] == nullptr || GVInfo[1].mBlockStart != nullptr),
              "No block for video info");
    return;
  }
  // The index goes back to 0 here, so another Video_Startup records unless something sets the
  // index again. With mHighlight at 0, NextHighlight finds nothing and the run ends after its last
  // frame.
  if (VideoHighlightIndex < 0) {
    VideoCurrentHighlight = 0;
    VideoHighlightIndex = 0;
    for (GVInfoRecord& v : GVInfo) v.mHighlight = 0;
    for (CVesk* s : PlayerSkaters)
      if (s) Video_StartReplay(s, VIDEO_MODE_PLAY, 1, VIDEO_LAST_FRAME);
  } else {
    // Highlight numbers count from 1 while the array counts from 0, hence n - 1.
    const int32_t n = VideoHighlightIndex;
    VideoCurrentHighlight = n;
    // Both skaters use the first stream's record.
    const VideoHighlight h = GVInfo[0].mHighlights[(n - 1) % int32_t(VIDEO_HIGHLIGHTS)];
    for (CVesk* s : PlayerSkaters)
      if (s) Video_StartReplay(s, VIDEO_MODE_PLAY, h.mStart, h.mEnd);
    // This has to follow Video_StartReplay, which zeroes mFramesPlayed, and precede the restart,
    // which reads both mHighlight and mFramesPlayed to work out how far to skip.
    for (GVInfoRecord& v : GVInfo) v.mHighlight = uint32_t(n);
    Video_RestartAtHighlight();
  }
  RunOverState = 0;
  Utils_StopScreenFlash();
  for (CVesk* s : PlayerSkaters)
    if (s) s->mTimeLimitEnd = FrameStepWhole + 216030;
}

// ---- Replay stream format ----

namespace {

// Values are stored low byte first, one byte at a time, so the format depends on neither the
// machine's byte order nor the alignment of p.
void PutU16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int32_t i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}
uint32_t GetU16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Field widths in bits, one row per VideoWidthTable value and one column per class 0..6. Widths
// rise along a row, which lets Video_ClassFor take the first that fits; -1 marks a class the row
// lacks. The stream stores the class and not the width, so changing a number here makes existing
// recordings unreadable.
constexpr int32_t CLASS_WIDTHS[3][7] = {
    {3, 4, 5, 7, 8, 16, 20},
    {2, 4, 5, 6, 7, 9, 12},
    {0, 6, 7, 8, 12, -1, -1},
};
// Turn count given to a decoded frame that is flipping. The stream keeps the flip flag and angle
// but not the number of turns, and the skater needs a nonzero count.
constexpr int32_t FLIP_TURNS_PLAYING = 1000;

// Once the buffer is full the word is dropped and mOverrun set. The word is emptied either way, so
// the writer's bit count stays valid.
void StoreWord(VideoBits* s) {
  if (s->mAt < s->mCapacity) {
    PutU32(s->mStart + 4 * size_t(s->mAt), s->mWord);
    s->mAt++;
  } else {
    s->mOverrun = true;
  }
  s->mWord = 0;
  s->mBits = 32;
}

// Wraps a 12-bit angle difference to -2048..2047.
int32_t AngleDelta(int32_t angle, int32_t previous) {
  // 16384 is four whole turns and keeps the sum positive before the mask. From 4090 to 10 gives
  // 12304 & 0xFFF = 16, the short way round; from 10 to 4090 gives 4080, which becomes -16.
  int32_t d = (angle - previous + 16384) & 0xFFF;
  return d > 2047 ? d - 4096 : d;
}

// Video_ReadHeader calls this before Video_CheckBlocks has checked the skater number, so the range
// test must come ahead of the table lookup.
bool IsCustomRow(int32_t roster) {
  return roster >= 0 && roster < NUM_ROSTER_ROWS && (SkaterRoster[roster].mFlags & ROSTER_CUSTOM) != 0;
}

}  // namespace

// A writer's mBits counts the free bits left in mWord, so 32 means an empty word. A reader uses
// the same field for the bits not yet read.
void Video_BeginWrite(VideoBits* s, uint8_t* start, uint32_t words) {
  *s = VideoBits{};
  s->mStart = start;
  s->mCapacity = words;
  s->mBits = 32;
}

void Video_BeginRead(VideoBits* s, const uint8_t* start, uint32_t words) {
  *s = VideoBits{};
  s->mStart = const_cast<uint8_t*>(start);  // never written through while reading
  s->mCapacity = words;
}

// Appends the low n bits of value, lowest bit first, splitting them over two words when needed.
// With 4 bits free, writing the 6 bits 101101 puts 1101 at the top of the current word, stores it,
// and starts the next word with 10 and 30 bits free.
void Video_WriteBits(VideoBits* s, uint32_t value, int32_t n) {
  if (n < 0 || n > 32) {
    ZV_ASSERT(0, "Bits must be 0..32");
    return;
  }
  if (n == 0) return;
  // Negative values arrive cast to unsigned; the mask removes their upper sign bits, which would
  // otherwise spill into later fields.
  if (n < 32) value &= (1u << n) - 1;
  const int32_t first = n < int32_t(s->mBits) ? n : int32_t(s->mBits);
  // mBits is 1..32 between calls, so this shift is 0..31. Bits that do not fit fall off the top
  // and are written again below from value >> first.
  s->mWord |= value << (32 - s->mBits);
  s->mBits -= uint32_t(first);
  if (s->mBits == 0) {
    StoreWord(s);
    const int32_t rest = n - first;
    // first is 1..32; a shift by 32 is undefined, and then nothing is left.
    if (rest > 0) {
      s->mWord = value >> first;
      s->mBits = 32 - uint32_t(rest);
    }
  }
}

// Stores a partly filled last word with zeros in its unused top bits. Without this the tail of the
// last frame would stay in mWord and never reach the buffer.
void Video_FlushBits(VideoBits* s) {
  if (s->mBits != 32) StoreWord(s);
}

// For writers: 2 stored words and 20 bits still free give 2 * 32 + 12 = 76.
uint32_t Video_BitsUsed(const VideoBits* s) { return s->mAt * 32 + (32 - s->mBits); }

// Gathers n bits, lowest first, loading a new word whenever the current one is used up. Running
// out returns 0 and sets mOverrun, which stays set, so Video_DecodeFrame can read a whole frame
// and test the flag once.
uint32_t Video_ReadBits(VideoBits* s, int32_t n) {
  if (n < 1 || n > 32) {
    ZV_ASSERT(0, "Bits must be 1..32");
    return 0;
  }
  uint32_t value = 0;
  int32_t got = 0;
  while (got < n) {
    if (s->mBits == 0) {
      if (s->mAt >= s->mCapacity) {
        s->mOverrun = true;
        return 0;
      }
      s->mWord = GetU32(s->mStart + 4 * size_t(s->mAt));
      s->mAt++;
      s->mBits = 32;
    }
    const int32_t take = n - got < int32_t(s->mBits) ? n - got : int32_t(s->mBits);
    // A shift by 32 is undefined, so taking a full word is handled apart, here and when the word
    // is shifted down.
    const uint32_t low = take == 32 ? s->mWord : s->mWord & ((1u << take) - 1);
    value |= low << got;
    s->mWord = take == 32 ? 0 : s->mWord >> take;
    s->mBits -= uint32_t(take);
    got += take;
  }
  return value;
}

// Sign-extends without a branch: the 3 bits 110 are 6, 6 ^ 4 = 2, and 2 - 4 = -2.
int32_t Video_ReadSignedBits(VideoBits* s, int32_t n) {
  if (n < 1 || n > 32) {
    ZV_ASSERT(0, "Bits must be 1..32");
    return 0;
  }
  const uint32_t v = Video_ReadBits(s, n);
  if (n == 32) return int32_t(v);
  const uint32_t sign = 1u << (n - 1);
  return int32_t((v ^ sign) - sign);
}

uint32_t Video_ReadBit(VideoBits* s) { return Video_ReadBits(s, 1); }

// Smallest two's complement width that holds v, never below 2: 1 and -2 need 2 bits, 2 and -3 need
// 3. The comparison runs in 64 bits so that the limits for 32-bit values do not overflow.
int32_t Video_BitsNeeded(int32_t v) {
  const int64_t x = v;
  int32_t b = 2;
  if (x >= 0) {
    while (x >= (int64_t(1) << (b - 1))) b++;
  } else {
    while (x < -(int64_t(1) << (b - 1))) b++;
  }
  return b;
}

// Returns -1 both for a class outside 0..6 and for one the table does not define.
int32_t Video_ClassWidth(VideoWidthTable table, int32_t k) {
  if (k < 0 || k > 6) return -1;
  return CLASS_WIDTHS[table][k];
}

// Picks the narrowest class that fits. A position delta of 9 bits gets class 5 and is written in
// 16 bits; one of 21 bits fits no class and gives -1.
int32_t Video_ClassFor(VideoWidthTable table, int32_t bits) {
  for (int32_t k = 0; k < 7; k++)
    if (CLASS_WIDTHS[table][k] >= bits) return k;
  return -1;
}

// The class is written as k one bits and a closing zero, so small classes are cheap: class 2 goes
// out as 1, 1, 0. Class 6 is six ones with no zero, because the reader stops after six anyway.
void Video_WriteClass(VideoBits* s, int32_t k) {
  if (k < 0 || k > 6) {
    ZV_ASSERT(0, "Bad class %d", int(k));
    return;
  }
  Video_WriteBits(s, (1u << k) - 1, k == 6 ? 6 : k + 1);
}

// Past the end of the stream Video_ReadBit returns 0, which ends the loop, so a cut-off stream
// still yields a class in 0..6.
int32_t Video_ReadClass(VideoBits* s) {
  int32_t k = 0;
  while (k < 6 && Video_ReadBit(s)) k++;
  return k;
}

// Recorder and player must both begin with this zeroed state. The first frame is then predicted
// from position 0 and angle 0 on both sides.
void Video_ResetCoder(VideoCoder* c, uint32_t tick) {
  *c = VideoCoder{};
  c->mTick = tick;
}

// A gap longer than the limit is spread over later frames, because mTick advances by the time
// returned and not to now. With a limit of 15, a gap of 20 ticks returns 15, and a frame one tick
// later returns 6.
int32_t Video_FrameTime(VideoCoder* c, uint32_t now) {
  uint32_t d = now - c->mTick;
  if (d > uint32_t(VIDEO_TIME_MAX)) d = uint32_t(VIDEO_TIME_MAX);
  c->mTick += d;
  return int32_t(d);
}

// Checks the whole frame first, then writes it, then updates the coder. A result other than
// VIDEO_FRAME_OK therefore leaves both the stream and the coder as they were. Video_DecodeFrame
// reads the fields in exactly this order.
VideoFrameResult Video_EncodeFrame(VideoBits* s, VideoCoder* c, const VideoFrame& f) {
  // A widest frame must still fit, so a frame is never cut off.
  if (Video_BitsUsed(s) + VIDEO_FRAME_MAX_BITS > s->mCapacity * 32) return VIDEO_FRAME_FULL;

  // Every value is checked before a bit is written: the recording ends at a
  // frame it cannot store, and the stream keeps only whole frames.
  int32_t pos[3];
  int32_t posBits = 2;
  for (int32_t i = 0; i < 3; i++) {
    // The position is predicted by carrying on the last step, and only the error is stored. After
    // 90 and 100 the prediction is 110, so an actual 112 stores 2. The arithmetic is 64-bit so
    // that an error too big for 32 bits is noticed.
    const int64_t wide = int64_t(f.mPos[i]) - (2 * int64_t(c->mPos1[i]) - c->mPos2[i]);
    pos[i] = int32_t(wide);
    // An error that changed in the cast to 32 bits counts as 33 bits, which no class holds, so the
    // frame is refused.
    const int32_t b = wide == pos[i] ? Video_BitsNeeded(pos[i]) : 33;
    if (b > posBits) posBits = b;
  }
  // One class covers all three axes, so the widest error sets the width for the other two.
  const int32_t posClass = Video_ClassFor(VIDEO_POS_WIDTHS, posBits);
  bool ok = true;
  if (posClass < 0) {
    ZV_ASSERT(0, "Ack! Too many PosBits!");
    ok = false;
  }
  int32_t ang[3];
  int32_t angBits = 2;
  static const char* const EULER[3] = {"Euler X", "Euler Y", "Euler Z"};
  for (int32_t i = 0; i < 3; i++) {
    ang[i] = AngleDelta(f.mAng[i], c->mAng[i]);
    // Rebuilds the angle as the decoder will. An angle outside 0..4095 fails: 4100 would come back
    // as 4.
    if (((c->mAng[i] + ang[i]) & 0xFFF) != f.mAng[i]) {
      ZV_ASSERT(0, "%s", EULER[i]);
      ok = false;
    }
    const int32_t b = Video_BitsNeeded(ang[i]);
    if (b > angBits) angBits = b;
  }
  const int32_t angClass = Video_ClassFor(VIDEO_ANGLE_WIDTHS, angBits);
  if (f.mState < 0 || f.mState >= 16) {
    ZV_ASSERT(0, "state too large");
    ok = false;
  }
  if (f.mAnim < 0 || f.mAnim >= 256) {
    ZV_ASSERT(0, "anim too large");
    ok = false;
  }
  const int32_t frameDelta = f.mFrame - c->mFrame;
  // An advance of 0 to 3 animation frames takes 2 bits. Anything else, such as a jump back to the
  // start, is stored as the frame number itself in 8 bits.
  const bool smallFrame = frameDelta >= 0 && frameDelta < 4;
  if (!smallFrame && (f.mFrame < 0 || f.mFrame >= 256)) {
    ZV_ASSERT(0, "frame too large");
    ok = false;
  }
  const bool flipping = f.mFlipTurns != 0;
  int32_t flipDelta = 0, flipClass = 0;
  if (flipping) {
    // The flip angle is predicted as the last angle plus the last stored error. With 100 for both,
    // the prediction is 200, and an actual 150 stores -50.
    flipDelta = f.mFlipAngle - (c->mFlipAngle + c->mFlipDelta);
    // Video_BitsNeeded never returns less than 2, so an exact prediction has to be caught here to
    // get class 0, which stores no value bits.
    flipClass = flipDelta == 0 ? 0 : Video_ClassFor(VIDEO_FLIP_WIDTHS, Video_BitsNeeded(flipDelta));
    if (flipClass < 0) {
      ZV_ASSERT(0, "flipangle too large");
      ok = false;
    }
  }
  if (f.mTime < 0 || f.mTime > VIDEO_TIME_MAX) {
    ZV_ASSERT(0, "Bad frame time %d", int(f.mTime));
    ok = false;
  }
  // A negative sound, splat or trick object means none, so it skips the upper limit and is written
  // as an absent field.
  if (f.mSound >= 0) {
    if (f.mSound >= 512) {
      ZV_ASSERT(0, "sound too large");
      ok = false;
    }
    if (f.mSoundKind != 0 && f.mSoundKind != 1) {
      ZV_ASSERT(0, "bad cached sound cmd");
      ok = false;
    }
  }
  if (f.mSplat >= 4) {
    ZV_ASSERT(0, "Splat1 too large");
    ok = false;
  }
  if (f.mTrickOb >= 512) {
    ZV_ASSERT(0, "trickob1 too large");
    ok = false;
  }
  if (!ok) return VIDEO_FRAME_TOO_WIDE;

  // Cars are stored in full in every frame without prediction, 60 bits of position and 48 bits of
  // angles each, even when a slot is empty.
  for (const VideoCar& car : f.mCars) {
    for (int32_t i = 0; i < 3; i++) Video_WriteBits(s, uint32_t(car.mPos[i]), 20);
    for (int32_t i = 0; i < 3; i++) Video_WriteBits(s, uint16_t(car.mAng[i]), 16);
  }
  Video_WriteClass(s, posClass);
  for (int32_t i = 0; i < 3; i++) Video_WriteBits(s, uint32_t(pos[i]), CLASS_WIDTHS[VIDEO_POS_WIDTHS][posClass]);
  Video_WriteClass(s, angClass);
  for (int32_t i = 0; i < 3; i++) Video_WriteBits(s, uint32_t(ang[i]), CLASS_WIDTHS[VIDEO_ANGLE_WIDTHS][angClass]);
  if (f.mState == c->mState) {
    Video_WriteBits(s, 0, 1);
  } else {
    Video_WriteBits(s, 1, 1);
    Video_WriteBits(s, uint32_t(f.mState), 4);
  }
  if (f.mAnim == c->mAnim) {
    Video_WriteBits(s, 0, 1);
  } else {
    Video_WriteBits(s, 1, 1);
    Video_WriteBits(s, uint32_t(f.mAnim), 8);
  }
  if (smallFrame) {
    Video_WriteBits(s, 0, 1);
    Video_WriteBits(s, uint32_t(frameDelta), 2);
  } else {
    Video_WriteBits(s, 1, 1);
    Video_WriteBits(s, uint32_t(f.mFrame), 8);
  }
  Video_WriteBits(s, f.mMirrored ? 1 : 0, 1);
  if (!flipping) {
    Video_WriteBits(s, 0, 1);
    // Clearing the prediction makes the next flip start from angle 0. The decoder does the same on
    // a clear flip bit; if just one side did, every later flip angle would be off.
    c->mFlipAngle = c->mFlipDelta = 0;
  } else {
    Video_WriteBits(s, 1, 1);
    Video_WriteClass(s, flipClass);
    Video_WriteBits(s, uint32_t(flipDelta), CLASS_WIDTHS[VIDEO_FLIP_WIDTHS][flipClass]);
    c->mFlipAngle = f.mFlipAngle;
    c->mFlipDelta = flipDelta;
  }
  Video_WriteBits(s, uint32_t(f.mTime), 4);
  if (f.mSound < 0) {
    Video_WriteBits(s, 0, 1);
  } else {
    Video_WriteBits(s, 1, 1);
    Video_WriteBits(s, uint32_t(f.mSoundKind), 1);
    Video_WriteBits(s, uint32_t(f.mSound), 9);
  }
  // A single zero bit covers a frame with neither event. Otherwise each of the two gets its own
  // presence bit.
  if (f.mSplat < 0 && f.mTrickOb < 0) {
    Video_WriteBits(s, 0, 1);
  } else {
    Video_WriteBits(s, 1, 1);
    Video_WriteBits(s, f.mSplat >= 0 ? 1 : 0, 1);
    if (f.mSplat >= 0) Video_WriteBits(s, uint32_t(f.mSplat), 2);
    Video_WriteBits(s, f.mTrickOb >= 0 ? 1 : 0, 1);
    if (f.mTrickOb >= 0) Video_WriteBits(s, uint32_t(f.mTrickOb), 9);
  }

  // The older position has to take mPos1 before mPos1 is overwritten, as the next prediction needs
  // the last two positions.
  for (int32_t i = 0; i < 3; i++) {
    c->mPos2[i] = c->mPos1[i];
    c->mPos1[i] = f.mPos[i];
    c->mAng[i] = f.mAng[i];
  }
  c->mState = f.mState;
  c->mAnim = f.mAnim;
  c->mFrame = f.mFrame;
  return VIDEO_FRAME_OK;
}

// Reads a frame into local copies and hands over the frame and coder only when all of it was
// there. On failure *c and *f keep their old contents, but the stream position has moved and is
// not put back.
VideoFrameResult Video_DecodeFrame(VideoBits* s, VideoCoder* c, VideoFrame* f) {
  VideoCoder next = *c;
  VideoFrame out{};
  for (VideoCar& car : out.mCars) {
    for (int32_t i = 0; i < 3; i++) car.mPos[i] = Video_ReadSignedBits(s, 20);
    for (int32_t i = 0; i < 3; i++) car.mAng[i] = int16_t(Video_ReadBits(s, 16));
  }
  // Video_ReadClass gives 0..6, and the position and angle rows define all seven, so these two
  // lookups need no check for -1.
  const int32_t posWidth = CLASS_WIDTHS[VIDEO_POS_WIDTHS][Video_ReadClass(s)];
  for (int32_t i = 0; i < 3; i++) {
    const int32_t d = Video_ReadSignedBits(s, posWidth);
    // Wraps like the recorder's 32-bit arithmetic.
    out.mPos[i] = int32_t(uint32_t(d) + 2 * uint32_t(c->mPos1[i]) - uint32_t(c->mPos2[i]));
    next.mPos2[i] = c->mPos1[i];
    next.mPos1[i] = out.mPos[i];
  }
  const int32_t angWidth = CLASS_WIDTHS[VIDEO_ANGLE_WIDTHS][Video_ReadClass(s)];
  for (int32_t i = 0; i < 3; i++) {
    const int32_t d = Video_ReadSignedBits(s, angWidth);
    // Undoes AngleDelta: 4090 + 16 = 4106, which the mask brings back to 10.
    out.mAng[i] = int16_t((c->mAng[i] + d) & 0xFFF);
    next.mAng[i] = out.mAng[i];
  }
  out.mState = Video_ReadBit(s) ? int32_t(Video_ReadBits(s, 4)) : c->mState;
  out.mAnim = Video_ReadBit(s) ? int32_t(Video_ReadBits(s, 8)) : c->mAnim;
  // The short form adds 0..3 to the previous frame number, matching smallFrame in the encoder.
  out.mFrame = Video_ReadBit(s) ? int32_t(Video_ReadBits(s, 8)) : c->mFrame + int32_t(Video_ReadBits(s, 2));
  out.mMirrored = int32_t(Video_ReadBit(s));
  if (!Video_ReadBit(s)) {
    next.mFlipAngle = next.mFlipDelta = 0;
  } else {
    const int32_t k = Video_ReadClass(s);
    // Classes 5 and 6 have no flip width: the stream is not a recording.
    if (k > 4) {
      if (!s->mOverrun) ZV_ASSERT(0, "Bad flip class %d in replay", int(k));
      return s->mOverrun ? VIDEO_FRAME_PAST_END : VIDEO_FRAME_BAD;
    }
    const int32_t width = CLASS_WIDTHS[VIDEO_FLIP_WIDTHS][k];
    // Class 0 has width 0 and nothing to read; Video_ReadSignedBits asserts on a width below 1.
    const int32_t d = width == 0 ? 0 : Video_ReadSignedBits(s, width);
    out.mFlipTurns = FLIP_TURNS_PLAYING;
    out.mFlipAngle = int32_t(uint32_t(c->mFlipAngle) + uint32_t(c->mFlipDelta) + uint32_t(d));
    next.mFlipAngle = out.mFlipAngle;
    next.mFlipDelta = d;
  }
  out.mTime = int32_t(Video_ReadBits(s, 4));
  out.mSound = out.mSplat = out.mTrickOb = -1;
  if (Video_ReadBit(s)) {
    out.mSoundKind = int32_t(Video_ReadBit(s));
    out.mSound = int32_t(Video_ReadBits(s, 9));
  }
  if (Video_ReadBit(s)) {
    if (Video_ReadBit(s)) out.mSplat = int32_t(Video_ReadBits(s, 2));
    if (Video_ReadBit(s)) out.mTrickOb = int32_t(Video_ReadBits(s, 9));
  }
  // One test is enough for all the reads above, since mOverrun stays set once a read runs out.
  if (s->mOverrun) return VIDEO_FRAME_PAST_END;
  next.mState = out.mState;
  next.mAnim = out.mAnim;
  next.mFrame = out.mFrame;
  *c = next;
  *f = out;
  return VIDEO_FRAME_OK;
}

// Writes the header field by field at fixed offsets, so the struct's own layout never reaches the
// file. A skater number other than 0 or 1 asserts and skips the frame count and highlights, but
// the remaining fields are still written.
void Video_WriteHeader(uint8_t* b, int32_t skaterNum, const VideoHeader& h) {
  if (skaterNum == 0 || skaterNum == 1) {
    PutU32(b + VIDEO_HEADER_FRAMES, h.mNumFrames);
    for (uint32_t i = 0; i < VIDEO_HIGHLIGHTS; i++) {
      uint8_t* p = b + VIDEO_HEADER_HIGHLIGHTS + 8 * i;
      PutU16(p, uint16_t(h.mHighlights[i].mStart));
      PutU16(p + 2, uint16_t(h.mHighlights[i].mEnd));
      PutU32(p + 4, uint32_t(h.mHighlights[i].mScore));
    }
  } else {
    ZV_ASSERT(0, "bad skaternum");
  }
  PutU16(b + VIDEO_HEADER_SKATERS, uint16_t(h.mNumSkaters));
  b[VIDEO_HEADER_SKATER] = h.mSkater[0];
  b[VIDEO_HEADER_SKATER2] = h.mSkater[1];
  b[VIDEO_HEADER_COSTUME1] = h.mCostume[0];
  b[VIDEO_HEADER_COSTUME2] = h.mCostume[1];
  PutU16(b + VIDEO_HEADER_LEVEL, h.mLevel);
  PutU16(b + VIDEO_HEADER_GAME, h.mGame);
  b[54] = b[55] = 0;
  b[VIDEO_HEADER_GOALS] = h.mGoals;
  b[VIDEO_HEADER_SCRIPT_FLAGS] = h.mScriptFlags;
  for (int32_t i = 0; i < 2; i++) {
    PutU32(b + VIDEO_HEADER_MONEY + 4 * i, h.mMoney[i]);
    PutU32(b + VIDEO_HEADER_DECKS + 4 * i, h.mDeck[i]);
    PutU32(b + VIDEO_HEADER_DECK_OWNERS + 4 * i, h.mDeckOwner[i]);
  }
  static_assert(sizeof h.mCustom[0] <= 128, "SCustomInfo too big");
  for (int32_t i = 0; i < 2; i++) {
    // A skater without a custom record leaves these bytes as they were. Video_StartReplay zeroes
    // the block before its header is written, so they are zero there.
    if (!h.mHasCustom[i]) continue;
    Debug_Printf("SAVING CUSTOM SKATER INFO to Video Header\n");
    std::memcpy(b + (i == 0 ? VIDEO_HEADER_CUSTOM1 : VIDEO_HEADER_CUSTOM2), h.mCustom[i], VIDEO_CUSTOM_SIZE);
  }
  Debug_Printf("\nStoring money mask in header %lx,%lx\n", static_cast<unsigned long>(h.mMoney[0]),
               static_cast<unsigned long>(h.mMoney[1]));
}

// Copies the fields out without judging them. The values may be out of range until
// Video_CheckBlocks has accepted them.
void Video_ReadHeader(const uint8_t* b, VideoHeader* h) {
  *h = VideoHeader{};
  h->mNumFrames = GetU32(b + VIDEO_HEADER_FRAMES);
  for (uint32_t i = 0; i < VIDEO_HIGHLIGHTS; i++) {
    const uint8_t* p = b + VIDEO_HEADER_HIGHLIGHTS + 8 * i;
    h->mHighlights[i].mStart = int16_t(GetU16(p));
    h->mHighlights[i].mEnd = int16_t(GetU16(p + 2));
    h->mHighlights[i].mScore = int32_t(GetU32(p + 4));
  }
  h->mNumSkaters = int16_t(GetU16(b + VIDEO_HEADER_SKATERS));
  h->mSkater[0] = b[VIDEO_HEADER_SKATER];
  h->mSkater[1] = b[VIDEO_HEADER_SKATER2];
  h->mCostume[0] = b[VIDEO_HEADER_COSTUME1];
  h->mCostume[1] = b[VIDEO_HEADER_COSTUME2];
  h->mLevel = uint16_t(GetU16(b + VIDEO_HEADER_LEVEL));
  h->mGame = uint16_t(GetU16(b + VIDEO_HEADER_GAME));
  h->mGoals = b[VIDEO_HEADER_GOALS];
  h->mScriptFlags = b[VIDEO_HEADER_SCRIPT_FLAGS];
  for (int32_t i = 0; i < 2; i++) {
    h->mMoney[i] = GetU32(b + VIDEO_HEADER_MONEY + 4 * i);
    h->mDeck[i] = GetU32(b + VIDEO_HEADER_DECKS + 4 * i);
    h->mDeckOwner[i] = GetU32(b + VIDEO_HEADER_DECK_OWNERS + 4 * i);
    std::memcpy(h->mCustom[i], b + (i == 0 ? VIDEO_HEADER_CUSTOM1 : VIDEO_HEADER_CUSTOM2), VIDEO_CUSTOM_SIZE);
    // Whether a custom record counts is not stored in the header; it follows from the roster row
    // of the skater number just read.
    h->mHasCustom[i] = IsCustomRow(h->mSkater[i]) ? 1 : 0;
  }
}

namespace {

// Frame count and highlights of one buffer's header against its stream.
bool StreamFieldsOk(const VideoHeader& h) {
  // Even the narrowest frames of that many would not fit the saved stream.
  if (uint64_t(h.mNumFrames) * VIDEO_FRAME_MIN_BITS > uint64_t(VIDEO_STREAM_SAVED_WORDS) * 32) {
    ZV_ASSERT(0, "NumFrames %u past the replay stream", unsigned(h.mNumFrames));
    return false;
  }
  for (const VideoHighlight& hl : h.mHighlights) {
    // An entry of all zeros is an unused slot and has no range to check.
    if (hl.mStart == 0 && hl.mEnd == 0 && hl.mScore == 0) continue;
    // The header reader returns these as signed 16-bit numbers. Read as unsigned, a negative one
    // turns large and must still lie below the frame count. The end frame is part of the
    // highlight, so it may not equal the count.
    const uint32_t start = uint16_t(hl.mStart), end = uint16_t(hl.mEnd);
    if (start > end || end >= h.mNumFrames) {
      ZV_ASSERT(0, "Replay highlight %u..%u past NumFrames %u", unsigned(start), unsigned(end),
                unsigned(h.mNumFrames));
      return false;
    }
  }
  return true;
}

// The name sits at the start of the custom record. Requiring its zero byte within the name field
// keeps string functions from reading past it.
bool NameTerminated(const uint8_t* record) {
  return std::memchr(record, 0, VIDEO_CUSTOM_NAME_SIZE) != nullptr;
}

}  // namespace

// Validates one or two loaded blocks; h1 and h2 are filled only on success, which returns 0.
// Level, mode and skaters are taken from the first block, while the second is checked just for its
// own frame count and highlights. With one skater h2 comes back zeroed.
int32_t Video_CheckBlocks(const uint8_t* first, const uint8_t* second, VideoHeader* h1, VideoHeader* h2) {
  if (first == nullptr) return -1;
  VideoHeader h;
  Video_ReadHeader(first, &h);
  // This must come before the loop below, which uses the count to index arrays of two.
  if (h.mNumSkaters != 1 && h.mNumSkaters != 2) {
    ZV_ASSERT(0, "Illegal NumSkaters (%d)in replay", int(h.mNumSkaters));
    return -1;
  }
  if (h.mLevel >= VIDEO_LEVELS || h.mGame >= VIDEO_GAME_MODES) {
    ZV_ASSERT(0, "Replay level %u or mode %u out of range", unsigned(h.mLevel), unsigned(h.mGame));
    return -1;
  }
  for (int32_t i = 0; i < h.mNumSkaters; i++) {
    if (h.mSkater[i] >= NUM_ROSTER_ROWS || h.mCostume[i] >= ROSTER_COSTUMES ||
        h.mDeck[i] >= uint32_t(CUSTOM_DECKS) || h.mDeckOwner[i] >= uint32_t(NUM_ROSTER_ROWS)) {
      ZV_ASSERT(0, "Replay skater %d out of range", int(i + 1));
      return -1;
    }
    if (h.mHasCustom[i] && !NameTerminated(h.mCustom[i])) {
      ZV_ASSERT(0, "Replay custom skater %d has no name end", int(i + 1));
      return -1;
    }
  }
  if (!StreamFieldsOk(h)) return -1;
  VideoHeader two{};
  if (h.mNumSkaters == 2) {
    if (second == nullptr) {
      ZV_ASSERT(0, "No second replay block");
      return -1;
    }
    Video_ReadHeader(second, &two);
    if (!StreamFieldsOk(two)) return -1;
  }
  if (h1) *h1 = h;
  if (h2) *h2 = two;
  return 0;
}

// A replay file is one or two blocks of VIDEO_SAVE_SIZE laid end to end. The size is tested before
// the skater count is read from the header, and again before the second block is addressed. An
// illegal count is left for Video_CheckBlocks to refuse.
int32_t Video_CheckReplay(const uint8_t* file, uint32_t size, VideoHeader* first, VideoHeader* second) {
  if (file == nullptr || size < VIDEO_SAVE_SIZE) {
    ZV_ASSERT(0, "Replay file too short (%u bytes)", unsigned(size));
    return -1;
  }
  const int16_t skaters = int16_t(GetU16(file + VIDEO_HEADER_SKATERS));
  if (skaters == 2 && size < 2 * VIDEO_SAVE_SIZE) {
    ZV_ASSERT(0, "Replay file too short (%u bytes)", unsigned(size));
    return -1;
  }
  return Video_CheckBlocks(file, skaters == 2 ? file + VIDEO_SAVE_SIZE : nullptr, first, second);
}

// Negates the middle column before extracting angles; Video_AnglesToMatrix negates the same column
// after building the matrix, so the two must change together. The mask gives the 0..4095 range
// that Video_EncodeFrame insists on.
void Video_MatrixToAngles(const int16_t (*m)[3], int16_t* out) {
  int16_t flipped[3][3];
  for (int32_t r = 0; r < 3; r++)
    for (int32_t c = 0; c < 3; c++) flipped[r][c] = int16_t(c == 1 ? -m[r][c] : m[r][c]);
  M3dUtils_MatrixToAngles(out, flipped);
  for (int32_t i = 0; i < 3; i++) out[i] = int16_t(out[i] & 0xFFF);
}

void Video_AnglesToMatrix(const int16_t* angles, int16_t (*m)[3]) {
  Matrix_FromAnglesYXZ(angles, m);
  for (int32_t r = 0; r < 3; r++) m[r][1] = int16_t(-m[r][1]);
}

// Keeps the list sorted from highest score to lowest and inserts the new event if it beats an
// entry. Equal scores rank after those already there, so an event worth 0 does not take an empty
// slot.
void Video_AddHighlight(VideoHighlight* list, int32_t eventStart, int32_t eventScore, int32_t frames,
                        int32_t score, int32_t value) {
  const int64_t change = std::abs(int64_t(score) - eventScore);
  // With a value, that value dominates and the score change adds a little: value 10 and a change
  // of 8192 give 10 + 1 = 11. Without one, the same change gives 16384 >> 12 = 4.
  const int64_t points = value != 0 ? std::abs(int64_t(value)) + (change >> 13) : (change * 2) >> 12;
  const int32_t candidate = int32_t(std::min<int64_t>(points, INT32_MAX));
  uint32_t at = 0;
  while (at < VIDEO_HIGHLIGHTS && list[at].mScore >= candidate) at++;
  if (at == VIDEO_HIGHLIGHTS) return;
  // Moving entries from the back avoids overwriting one before it is copied. The lowest entry
  // drops out.
  for (uint32_t i = VIDEO_HIGHLIGHTS - 1; i > at; i--) list[i] = list[i - 1];
  // The highlight begins 15 frames early and runs on 8 frames, or 30 for a negative value. An
  // event from frame 100 to frame 500 is kept as 85..508, or 85..530.
  const int32_t start = std::max(eventStart - 15, 0);
  const int32_t end = std::min(frames + (value < 0 ? 30 : 8), VIDEO_HIGHLIGHT_LAST_FRAME);
  list[at] = VideoHighlight{int16_t(start), int16_t(end), candidate};
}

// Trims ends to the recording, sorts by start frame and joins highlights that overlap or nearly
// touch. Afterwards the list is in playing order and no longer in the score order that
// Video_AddHighlight relies on, so this belongs after the last event.
void Video_MergeHighlights(VideoHighlight* list, uint32_t frames) {
  // Capping the count at 0x8000 keeps the last frame at 32767 or less, which fits the 16-bit
  // fields. With no frames, last is -1 and ends are trimmed to 0.
  const int32_t last = int32_t(std::min<uint32_t>(frames, 0x8000)) - 1;
  for (uint32_t i = 0; i < VIDEO_HIGHLIGHTS; i++)
    if (list[i].mEnd > last) list[i].mEnd = int16_t(std::max(last, 0));
  VideoHighlight sorted[VIDEO_HIGHLIGHTS] = {};
  bool taken[VIDEO_HIGHLIGHTS] = {};
  for (uint32_t n = 0; n < VIDEO_HIGHLIGHTS; n++) {
    int32_t best = -1;
    for (uint32_t i = 0; i < VIDEO_HIGHLIGHTS; i++)
      if (!taken[i] && list[i].mScore != 0 && (best < 0 || list[i].mStart < list[best].mStart)) best = int32_t(i);
    if (best < 0) break;
    taken[best] = true;
    sorted[n] = list[best];
  }
  // Working from back to front lets a chain collapse into one. For 0..50, 60..100 and 110..150,
  // the second first absorbs the third and becomes 60..150, then the first absorbs that and
  // becomes 0..150.
  for (int32_t i = int32_t(VIDEO_HIGHLIGHTS) - 2; i >= 0; i--) {
    VideoHighlight& a = sorted[i];
    VideoHighlight& b = sorted[i + 1];
    if (a.mScore == 0 || b.mScore == 0) continue;
    if (b.mStart > a.mStart && b.mStart <= a.mEnd + 15) {
      a.mEnd = std::max(a.mEnd, b.mEnd);
      a.mScore += b.mScore;
      b = VideoHighlight{};
    }
  }
  // Closes the gaps left by merged entries, because NextHighlight stops at the first slot without
  // a score.
  uint32_t n = 0;
  for (const VideoHighlight& h : sorted)
    if (h.mScore != 0) list[n++] = h;
  while (n < VIDEO_HIGHLIGHTS) list[n++] = VideoHighlight{};
}

void Video_CloseStreams() {
  for (CVesk* s : PlayerSkaters)
    if (s) Video_EndStream(s);
}

// ---- Recording and playback ----

GVInfoRecord GVInfo[2] = {};
// Events waiting for the skater's next recorded frame, -1 for none. There is one slot per skater,
// so a second event before that frame replaces the first.
int32_t VideoPendingSplat[2] = {-1, -1};
int32_t VideoPendingTrickOb[2] = {-1, -1};
// Set while Video_FastForward runs, so that WaitForStreamTime does not hold up skipped frames.
uint8_t VideoFastForwarding = 0;
// Keeps Video_Play from opening the menu a second time, and makes Video_HandlePad leave the pause
// button alone while the menu is up.
uint8_t VideoMenuShown = 0;
uint32_t VideoStepCount = 0;

namespace {

// Field 10's sound commands; nothing in the game adds to the ring, so
// recordings carry no sounds.
constexpr int32_t SOUND_RING = 30;
struct SoundCommand {
  int32_t mKind, mNumber;
};
SoundCommand SoundRing[SOUND_RING] = {};
// The ring is empty when both positions are equal.
int32_t SoundWrite = 0, SoundRead = 0;

// The combo being watched for a highlight.
struct PanelEventState {
  // One event is shared by both skaters: while it is pending, Video_StartPanelEvent ignores
  // further starts from either.
  int32_t mPending;
  int32_t mStartFrame;
  int32_t mStartScore;
} PanelEvent = {};

// Turns of the clock wait at most: a timer tick comes within one turn, a
// manual clock moves only through the wait hook, and a frame waits at most 15.
constexpr int32_t WAIT_TURNS = 64;
constexpr int32_t REPLAY_SOUND_VOLUME = 0x3FFF;

uint32_t GameTick() { return TickCounters.game.load(std::memory_order_relaxed); }

int32_t SkaterNumber(const CVesk* s) { return s == PlayerSkaters[0] ? 0 : 1; }

int32_t Score(const CVesk* s) { return int32_t(uint32_t(s->mPanel.mShownScore) + s->mPanel.mLandedTotal); }

// Positions carry 12 fraction bits, which the stream drops: 5000 is recorded as 1 and played back
// as 4096. Replayed positions are thus whole units, rounded down.
int32_t Whole(int32_t v) { return v >> 12; }
int32_t Fixed(int32_t v) { return int32_t(uint32_t(v) << 12); }

// The special parts show while these animations run.
bool SpecialPartsShown(int32_t anim, int32_t frame) {
  switch (anim) {
    case 44: case 46: case 54: case 55: case 136: case 138: case 177: case 203: return true;
    case 137: return frame >= 22;
    case 207: return frame < 26;
    case 204: return frame < 38;
    case 206: return frame < 36;
    default: return false;
  }
}

// Animations the skater's model holds; 0 when it holds no table.
uint32_t AnimCount(const CVesk* s) {
  // Returning 0 makes PlayFrame skip its animation range check, since there is no count to compare
  // with.
  if (s->mRegion >= MAXPSXS) return 0;
  const uint8_t* table = static_cast<const uint8_t*>(SpoolRegions[s->mRegion].animations);
  if (table == nullptr) return 0;
  return uint32_t(table[0]) | uint32_t(table[1]) << 8 | uint32_t(table[2]) << 16 | uint32_t(table[3]) << 24;
}

bool IsGrindAnim(uint32_t anim) {
  static constexpr uint16_t GRINDS[] = {40, 41, 42, 57, 58, 65, 66, 68, 71, 72, 139, 140};
  return std::find(std::begin(GRINDS), std::end(GRINDS), anim) != std::end(GRINDS);
}

// A replayed grind throws fewer sparks than the live one.
void ThrowGrindSparks(CVesk* s) {
  if (LiveBitCount >= BIT_BURST_CEILING) return;
  s->MatrixToAngles();
  Bit_SetSparkVelocity(s->mAngles);
  Bit_SetSparkSpread(CSVector{450, 900, 0});
  for (int32_t i = 0; i < 9; i++) new CGrindSpark(s, CVector{0, 0x19000, 0}, -40, 4096, 5);
}

// Waits until the game clock reaches the frame's recorded time. The signed difference survives the
// counter wrapping: clock 5 against stream time 0xFFFFFFFE gives 7, so there is no wait. Paused
// playback returns at once, which also lets single steps show without delay.
void WaitForStreamTime(const GVInfoRecord& v) {
  if (VideoFastForwarding || v.mPaused || GamePaused || ClockHold || ReplayPaused) return;
  for (int32_t turn = 0; turn < WAIT_TURNS && int32_t(GameTick() - v.mStreamTime) < 0; turn++) D3DTimer_WaitTurn();
}

// Decodes and applies one frame; false when the stream has no whole frame
// left or holds one the recorder never writes.
bool PlayFrame(CVesk* s, GVInfoRecord& v, bool fastForward) {
  // A coder still at position zero means no frame has been applied. mOldPos is then wherever the
  // skater stood before playback, so the trigger and pickup tests further down are skipped for
  // this frame.
  const bool first = v.mCoder.mPos1[0] == 0 && v.mCoder.mPos1[1] == 0 && v.mCoder.mPos1[2] == 0;
  // Decoding works on a copy, so a frame refused by the checks below leaves the stored coder
  // unchanged.
  VideoCoder coder = v.mCoder;
  VideoFrame f;
  const VideoFrameResult r = Video_DecodeFrame(&v.mBits, &coder, &f);
  if (r != VIDEO_FRAME_OK) {
    Debug_Printf("Replay stream ends after %u frames\n", unsigned(v.mFramesPlayed));
    return false;
  }
  // The state field has 4 bits and can hold up to 15, so a value above 8 can be read from a
  // damaged stream.
  if (f.mState > 8) {
    ZV_ASSERT(0, "Bad replay state %d", int(f.mState));
    return false;
  }
  const uint32_t anims = AnimCount(s);
  if (anims != 0 && uint32_t(f.mAnim) >= anims) {
    ZV_ASSERT(0, "Bad replay anim %d", int(f.mAnim));
    return false;
  }
  v.mCoder = coder;
  v.mLast = f;
  for (uint32_t i = 0; i < VIDEO_CARS; i++) {
    for (int32_t k = 0; k < 3; k++) {
      v.mCars[i].mPos[k] = Fixed(f.mCars[i].mPos[k]);
      v.mCars[i].mAng[k] = f.mCars[i].mAng[k];
    }
  }
  const CVector to{Fixed(f.mPos[0]), Fixed(f.mPos[1]), Fixed(f.mPos[2])};
  // The old position and the velocity must both be taken before mPos changes. The velocity is
  // simply the distance covered in this one frame.
  s->mOldPos = s->mPos;
  s->mVel = CVector{to.x - s->mPos.x, to.y - s->mPos.y, to.z - s->mPos.z};
  s->mPos = to;
  if (!fastForward) {
    Video_AnglesToMatrix(f.mAng, s->mMatrix.m);
    s->SaveMatrix();
  }
  s->mPhysicsState = f.mState;
  s->mAnim = uint16_t(f.mAnim);
  s->mFrame = int16_t(f.mFrame);
  if (f.mMirrored) s->mMirrorFlags |= VESK_MIRRORED;
  else s->mMirrorFlags &= ~VESK_MIRRORED;
  s->mFlipTurns = f.mFlipTurns;
  s->mFlipAngle = f.mFlipAngle;
  if (fastForward) {
    // Keeping stream time level with the clock means the first normal frame after a skip waits for
    // its own time alone, not for the skipped ones.
    v.mStreamTime = GameTick();
  } else {
    v.mStreamTime += uint32_t(f.mTime);
    WaitForStreamTime(v);
    // Stopping a voice needs the run's voice handle, which the stream does
    // not carry: only played effects come back.
    if (f.mSound >= 0 && f.mSoundKind == 1) SFX_Play(f.mSound, REPLAY_SOUND_VOLUME, 0);
  }
  if (f.mSplat >= 0) {
    s->mBloodPart = f.mSplat;
    s->mBloodAmount = 250;
    s->mBloodPending = 1;
  }
  // Trick object calls number the players 1 and 2, as in Video_RecordTrickOb.
  if (f.mTrickOb >= 0) TrickOb_ReplayHit(f.mTrickOb, SkaterNumber(s) + 1);
  if (!first && !fastForward) {
    // Command points fire and pickups vanish where the run met them, without
    // their collect effects.
    s->CheckTriggerZones();
    CVector hit{};
    if (CBody* p = M3dColij_CollideSegment(s->mOldPos, s->mPos, &hit, PowerUpList, s, 4096)) p->Kill();
  }
  if (SpecialPartsShown(f.mAnim, f.mFrame)) Mech_SetPartFlags(s);
  else Mech_ClearPartFlags(s);
  v.mFramesPlayed++;
  return true;
}

// The next highlight's frames for every playing stream; false when there is
// none with a score.
bool NextHighlight() {
  // mHighlight counts from 1, so used as an index it already names the next entry. It is 0 when
  // the whole run is played, which ends the search here.
  const uint32_t n = GVInfo[0].mHighlight;
  if (n < 1 || n >= VIDEO_HIGHLIGHTS) return false;
  const VideoHighlight& h = GVInfo[0].mHighlights[n];
  if (h.mScore == 0) return false;
  const int32_t frames = h.mEnd - h.mStart + 1;
  for (GVInfoRecord& v : GVInfo) {
    if (v.mMode != VIDEO_MODE_PLAY) continue;
    // Start and end frames both belong to the highlight, hence the + 1 above.
    v.mFramesLeft = frames > 0 ? uint32_t(frames) : 0;
    v.mHighlight = n + 1;
  }
  VideoCurrentHighlight = int32_t(n + 1);
  // Must follow the update of mHighlight, which tells the restart where to skip to. The list is in
  // start order after Video_MergeHighlights, so the skip goes forward.
  Video_RestartAtHighlight();
  return true;
}

// Gathers the header from the running game. mHasCustom stays 0, so the header writer copies no
// custom records from here.
VideoHeader HeaderFromGame(int32_t skaterNum) {
  VideoHeader h{};
  const GVInfoRecord& v = GVInfo[skaterNum == 1 ? 1 : 0];
  h.mNumFrames = v.mFramesRecorded;
  std::memcpy(h.mHighlights, v.mHighlights, sizeof h.mHighlights);
  h.mNumSkaters = int16_t(PlayerSkaters[1] != nullptr ? 2 : 1);
  for (int32_t i = 0; i < 2; i++) {
    const CVesk* s = PlayerSkaters[i];
    h.mSkater[i] = uint8_t(s ? s->mSkaterIndex : 0);
    h.mCostume[i] = uint8_t(TheSkaterManager.GetCostume(i));
    h.mDeck[i] = uint32_t(Settings.mPlayerChoice[i].mDeck);
    h.mDeckOwner[i] = uint32_t(Settings.mPlayerChoice[i].mDeckOwner);
  }
  h.mLevel = uint16_t(LevelIndex);
  h.mGame = uint16_t(GameMode);
  h.mGoals = uint8_t(MoneyMask.mGoalBits);
  h.mScriptFlags = uint8_t(MoneyMask.mProgress);
  for (int32_t i = 0; i < 2; i++)
    h.mMoney[i] = uint32_t(MoneyMask.mMoney[4 * i]) | uint32_t(MoneyMask.mMoney[4 * i + 1]) << 8 |
                  uint32_t(MoneyMask.mMoney[4 * i + 2]) << 16 | uint32_t(MoneyMask.mMoney[4 * i + 3]) << 24;
  return h;
}

void ResetCamState(VideoCamState& c) {
  c.mCurrent = -1;
  c.mExcluded = -1;
  c.mPrevious = -2;
  c.mCutTick = 0;
  c.mBlocked = 0;
}

}  // namespace

GVInfoRecord* Video_InfoOf(const CVesk* skater) { return &GVInfo[SkaterNumber(skater)]; }

// Recorded frames minus those left, 0 if more are left than were recorded: 600 recorded with 100
// left gives 500. While recording, nothing is left and the result is the number recorded so far.
uint32_t Video_FramesPlayed() {
  const GVInfoRecord& v = GVInfo[0];
  return v.mFramesRecorded > v.mFramesLeft ? v.mFramesRecorded - v.mFramesLeft : 0;
}

int32_t Video_IsReplaying() { return GVInfo[0].mMode == VIDEO_MODE_PLAY ? 1 : 0; }

void Video_StaticInit() { Video_InitInfo(); }

// Clears the block pointers without freeing them, so allocated blocks have to go through
// Video_FreeStreams first.
void Video_InitInfo() {
  for (GVInfoRecord& v : GVInfo) {
    v = GVInfoRecord{};
    ResetCamState(v.mCam);
  }
}

// Turns the streams off without flushing. To keep the last partial word of a recording, call
// Video_CloseStreams.
void Video_StopAll() {
  for (GVInfoRecord& v : GVInfo) v.mMode = VIDEO_MODE_OFF;
}

void Video_InitStreams() {
  // A new game: no replay menu of an earlier game is up, so this game's
  // playback ends at its last frame and opens the menu.
  VideoMenuShown = 0;
  for (int32_t k = 0; k < 2; k++) {
    GVInfoRecord& v = GVInfo[k];
    v.mBlockStart = v.mHeader = v.mStreamStart = nullptr;
    v.mMode = VIDEO_MODE_OFF;
    // The second stream's pointers were nulled just above, so a one-player game leaves it without
    // a block, and the functions that use streams turn it away.
    if (k == 1 && PlayerCount != 2) break;
    auto* b = static_cast<uint8_t*>(Mem_Alloc(VIDEO_BLOCK_SIZE, 0, 1));
    ZV_ASSERT(b != nullptr, k == 0 ? "no stream 1" : "no stream 2");
    if (b == nullptr) continue;
    v.mBlockStart = b;
    v.mHeader = b + VIDEO_START_HEADER_AT;
    v.mStreamStart = b + VIDEO_STREAM_AT;
    ZV_ASSERT(v.mStreamStart - v.mBlockStart == int32_t(VIDEO_STREAM_AT), "Bad val");
  }
}

// Nulling the pointers makes Video_StartReplay, Video_Record and Video_Play refuse the stream
// until Video_InitStreams runs again.
void Video_FreeStreams() {
  for (GVInfoRecord& v : GVInfo) {
    Mem_Free(v.mBlockStart);
    v.mBlockStart = v.mHeader = v.mStreamStart = nullptr;
    v.mMode = VIDEO_MODE_OFF;
  }
}

// Opens the skater's stream from its beginning in either mode. In play mode first and last set
// just the number of frames to show; moving to a later start is the job of
// Video_RestartAtHighlight. A missing block or unknown mode leaves the stream off.
void Video_StartReplay(CVesk* skater, int32_t mode, int32_t first, int32_t last) {
  ZV_ASSERT(skater != nullptr, "NULL pSkater");
  if (skater == nullptr) return;
  ZV_ASSERT(mode != 0, "Incorrect VMode");
  GVInfoRecord& v = *Video_InfoOf(skater);
  ZV_ASSERT(v.mBlockStart != nullptr, "NULL VInfo->pBlockStart");
  if (v.mBlockStart == nullptr || (mode != VIDEO_MODE_RECORD && mode != VIDEO_MODE_PLAY)) {
    v.mMode = VIDEO_MODE_OFF;
    return;
  }
  // Sounds, combo and hits left from before this start are dropped, so they cannot land in the
  // first new frame.
  SoundRead = SoundWrite;
  PanelEvent = PanelEventState{};
  for (int32_t k = 0; k < 2; k++) VideoPendingSplat[k] = VideoPendingTrickOb[k] = -1;
  v.mMode = uint32_t(mode);
  v.mPaused = 0;
  const uint32_t now = GameTick();
  if (mode == VIDEO_MODE_RECORD) {
    v.mFramesRecorded = 0;
    for (VideoHighlight& h : v.mHighlights) h = VideoHighlight{};
    // Slots no car of this run writes hold zeros, not an earlier run's cars.
    for (VideoCarSlot& car : v.mCars) car = VideoCarSlot{};
    // Clears the whole block, so bytes after the last recorded word are zeros and not remains of
    // an earlier run.
    std::memset(v.mBlockStart, 0, VIDEO_BLOCK_SIZE);
    v.mHeader = v.mBlockStart + VIDEO_START_HEADER_AT;
    // The frame count written here is still 0, because recording has only begun.
    Video_WriteHeader(v.mHeader, SkaterNumber(skater));
    // Only whole frames within the saved bytes: a save keeps no more.
    Video_BeginWrite(&v.mBits, v.mStreamStart, VIDEO_STREAM_SAVED_WORDS);
  } else {
    Video_BeginRead(&v.mBits, v.mStreamStart, VIDEO_STREAM_SAVED_WORDS);
  }
  // In play mode mFramesRecorded still holds the length of the recorded or loaded run. Otherwise
  // 85 to 508 gives 424 frames, and a last frame before the first gives none.
  if (last == VIDEO_LAST_FRAME) v.mFramesLeft = v.mFramesRecorded;
  else v.mFramesLeft = last >= first ? uint32_t(int64_t(last) - first + 1) : 0;
  v.mFramesPlayed = 0;
  Video_ResetCoder(&v.mCoder, now);
  v.mStreamTime = now;
  ResetCamState(v.mCam);
  skater->mFlipAngle = 0;
  skater->mAnim = 0;
  skater->mFrame = 0;
  Mech_ClearPartFlags(skater);
}

// Builds a frame from the skater's current state and encodes it. The first frame that cannot be
// stored ends the recording, leaving a stream of whole frames.
void Video_Record(CVesk* skater) {
  ZV_ASSERT(skater != nullptr, "NULL pSkater");
  if (skater == nullptr) return;
  GVInfoRecord& v = *Video_InfoOf(skater);
  ZV_ASSERT(v.mStreamStart != nullptr, "no stream!");
  if (v.mStreamStart == nullptr || v.mMode != VIDEO_MODE_RECORD) return;
  VideoFrame f{};
  for (uint32_t i = 0; i < VIDEO_CARS; i++) {
    for (int32_t k = 0; k < 3; k++) {
      f.mCars[i].mPos[k] = Whole(v.mCars[i].mPos[k]);
      f.mCars[i].mAng[k] = v.mCars[i].mAng[k];
    }
  }
  f.mPos[0] = Whole(skater->mPos.x);
  f.mPos[1] = Whole(skater->mPos.y);
  f.mPos[2] = Whole(skater->mPos.z);
  Video_MatrixToAngles(skater->mMatrix.m, f.mAng);
  f.mState = skater->mPhysicsState;
  f.mAnim = skater->mAnim;
  f.mFrame = skater->mFrame;
  f.mMirrored = (skater->mMirrorFlags & VESK_MIRRORED) ? 1 : 0;
  f.mFlipTurns = skater->mFlipTurns;
  f.mFlipAngle = skater->mFlipTurns ? skater->mFlipAngle : 0;
  // Video_FrameTime advances the coder's clock before the encoder has accepted the frame, so a
  // refused frame needs this copy to restore it.
  VideoCoder before = v.mCoder;
  f.mTime = Video_FrameTime(&v.mCoder, GameTick());
  f.mSound = -1;
  // The sound is looked at here but leaves the ring only after the frame has been stored.
  if (SoundRead != SoundWrite) {
    f.mSoundKind = SoundRing[SoundRead].mKind;
    f.mSound = SoundRing[SoundRead].mNumber;
  }
  const int32_t k = SkaterNumber(skater);
  f.mSplat = VideoPendingSplat[k];
  f.mTrickOb = VideoPendingTrickOb[k];
  const VideoFrameResult r = Video_EncodeFrame(&v.mBits, &v.mCoder, f);
  if (r != VIDEO_FRAME_OK) {
    v.mCoder = before;
    if (r == VIDEO_FRAME_FULL)
      Debug_Printf("\t\tARGH! Video stream full on recording! Frames: %i\n", int(v.mFramesRecorded));
    else
      Debug_Printf("\t\tReplay value too wide for its field; recording ends at frame %i\n", int(v.mFramesRecorded));
    Video_EndStream(skater);
    return;
  }
  if (f.mSound >= 0) SoundRead = (SoundRead + 1) % SOUND_RING;
  v.mFramesRecorded++;
  VideoPendingSplat[k] = VideoPendingTrickOb[k] = -1;
}

// Applies one frame per call. When the frames run out it moves to the next highlight, whose first
// frame comes on the following call; with none left it ends the stream and opens the menu.
void Video_Play(CVesk* skater) {
  if (skater == nullptr) return;
  GVInfoRecord& v = *Video_InfoOf(skater);
  if (v.mStreamStart == nullptr || v.mMode != VIDEO_MODE_PLAY) return;
  CamPt_Update(skater);
  if (v.mFramesLeft > 0) {
    if (PlayFrame(skater, v, false)) {
      v.mFramesLeft--;
      if (skater->mPhysicsState == PHYS_RAIL && IsGrindAnim(skater->mAnim)) ThrowGrindSparks(skater);
      skater->FindGround();
      skater->StepColourFade();
      // Kickable objects go down where the run knocked them.
      Platform_CheckBounce(skater);
      return;
    }
    // A frame past the stream's end (or one the recorder never writes) ends
    // the playback.
    v.mFramesLeft = 0;
  }
  Debug_Printf("\tReplay: No More Frames...\r\n");
  if (NextHighlight()) return;
  if (VideoMenuShown) return;
  Video_EndStream(skater);
  // In a two-player replay the first skater's stream opens the menu.
  if (SkaterNumber(skater) == 0 || PlayerSkaters[1] == nullptr) {
    VideoMenuShown = 1;
    Front_SwitchOnVideoScreen();
  }
}

void Video_EndStream(CVesk* skater) {
  if (skater == nullptr) return;
  GVInfoRecord& v = *Video_InfoOf(skater);
  // The flush depends on the mode, so it has to come before the mode is cleared.
  if (v.mMode == VIDEO_MODE_RECORD) Video_FlushBits(&v.mBits);
  v.mMode = VIDEO_MODE_OFF;
  v.mHighlight = 0;
  v.mPaused = 0;
  // Pausing is shared and follows the first stream, so the second one ending does not release it.
  // Other holders' bits in ClockHold are kept.
  if (&v == &GVInfo[0]) {
    ReplayPaused = 0;
    ClockHold &= ~VIDEO_CLOCK_HOLD;
  }
}

void Video_RecordSplat(CVesk* skater, int32_t bodyPart) {
  if (skater == nullptr || GVInfo[0].mMode != VIDEO_MODE_RECORD) return;
  ZV_ASSERT(bodyPart >= 0 && bodyPart < 4, "BodyPart > 2 bits");
  // The stream has 2 bits for the part. A larger value would make Video_EncodeFrame refuse the
  // frame and end the recording, so it is dropped here.
  if (bodyPart < 0 || bodyPart >= 4) return;
  VideoPendingSplat[SkaterNumber(skater)] = bodyPart;
}

// player is 1 or 2, while the pending slots count from 0. The index must fit its 9 bits, 0..511,
// or the encoder would stop the recording.
void Video_RecordTrickOb(int32_t player, int32_t index) {
  if (GVInfo[0].mMode != VIDEO_MODE_RECORD) return;
  ZV_ASSERT(index >= 0 && index < 512, "TrickObIndex > 8 bits");
  ZV_ASSERT(player == 1 || player == 2, "wrong skater no");
  if (index < 0 || index >= 512 || (player != 1 && player != 2)) return;
  VideoPendingTrickOb[player - 1] = index;
}

// Cars are kept in the first stream's slots alone. ab packs two angles, the first in the low half:
// 0x04000200 gives 0x0200 and 0x0400.
void Video_SaveCarPos(CBody*, int32_t slot, int32_t x, int32_t y, int32_t z, uint32_t ab, int32_t c) {
  if (slot < 0 || slot >= int32_t(VIDEO_CARS)) {
    Debug_Printf("\t\tERROR Car pos saving....%i >= %i\r\n", int(slot), int(VIDEO_CARS));
    return;
  }
  VideoCarSlot& car = GVInfo[0].mCars[slot];
  car.mPos[0] = x;
  car.mPos[1] = y;
  car.mPos[2] = z;
  car.mAng[0] = int16_t(ab & 0xFFFF);
  car.mAng[1] = int16_t(ab >> 16);
  car.mAng[2] = int16_t(c);
}

// Either output may be null. A slot out of range leaves both untouched, so the caller should set
// them beforehand.
void Video_GetCarPos(CBody*, int32_t slot, CVector* position, int16_t* angles) {
  if (slot < 0 || slot >= int32_t(VIDEO_CARS)) {
    Debug_Printf("\t\tERROR Car pos getting....%i >= %i\r\n", int(slot), int(VIDEO_CARS));
    return;
  }
  const VideoCarSlot& car = GVInfo[0].mCars[slot];
  if (position) *position = CVector{car.mPos[0], car.mPos[1], car.mPos[2]};
  if (angles)
    for (int32_t k = 0; k < 3; k++) angles[k] = car.mAng[k];
}

// Remembers the frame and score at which a combo begins. Video_RecordPanelEvent later measures the
// change against them and closes the event.
void Video_StartPanelEvent(CVesk* skater) {
  if (skater == nullptr || Video_InfoOf(skater)->mMode != VIDEO_MODE_RECORD || PanelEvent.mPending) return;
  PanelEvent.mStartFrame = int32_t(Video_InfoOf(skater)->mFramesRecorded);
  PanelEvent.mStartScore = Score(skater);
  PanelEvent.mPending = 1;
}

void Video_RecordPanelEvent(CVesk* skater, int32_t value) {
  if (skater == nullptr || !PanelEvent.mPending) return;
  GVInfoRecord& v = *Video_InfoOf(skater);
  if (v.mMode != VIDEO_MODE_RECORD) return;
  Video_AddHighlight(v.mHighlights, PanelEvent.mStartFrame, PanelEvent.mStartScore, int32_t(v.mFramesRecorded),
                     Score(skater), value);
  PanelEvent.mPending = 0;
}

void Video_PickHighlights() { Video_MergeHighlights(GVInfo[0].mHighlights, GVInfo[0].mFramesRecorded); }

void Video_RestartAtHighlight() {
  const uint32_t n = GVInfo[0].mHighlight;
  if (n < 1 || n > VIDEO_HIGHLIGHTS) return;
  // From wherever the stream stands to the highlight's first frame, so a
  // playback started at any highlight shows it from its start.
  const int32_t start = GVInfo[0].mHighlights[n - 1].mStart;
  // Frames count from 1, so a start of 85 with nothing played skips 84 and shows frame 85 next. A
  // start already passed gives no skip, and playback continues from where it is.
  const int64_t skip = int64_t(start) - 1 - int64_t(GVInfo[0].mFramesPlayed);
  if (skip > 0) Video_FastForward(int32_t(skip));
}

// Decodes frames without waiting or playing sounds, and runs the world's object lists once per
// frame so that they move along with the skaters. mFramesLeft is not counted down, so a highlight
// keeps its full length.
void Video_FastForward(int32_t frames) {
  VideoFastForwarding = 1;
  // No more frames than a stream can hold.
  const int32_t n = std::min<int32_t>(frames, int32_t(VIDEO_STREAM_SAVED_WORDS * 32 / VIDEO_FRAME_MIN_BITS) + 1);
  for (int32_t i = 0; i < n; i++) {
    Ob_ClearFrameFlags(BaddyList);
    Ob_ClearFrameFlags(EnvironmentalObjectList);
    bool any = false;
    for (CVesk* s : PlayerSkaters) {
      if (s == nullptr) continue;
      GVInfoRecord& v = *Video_InfoOf(s);
      if (v.mMode == VIDEO_MODE_PLAY && PlayFrame(s, v, true)) any = true;
    }
    // Once no stream yields a frame, further rounds would just move the objects.
    if (!any) break;
    Ob_ProcessSimpleList(&EnvironmentalObjectList);
    Ob_ProcessList(&BaddyList);
  }
  VideoFastForwarding = 0;
}

void Video_HandlePad() {
  if (ShellDemoMode) {
    for (const PadRecord& pad : PadRecords)
      for (const PadButton& b : pad.buttons)
        if (b.pressed) DemoInterrupted = 1;
    return;
  }
  GVInfoRecord& v = GVInfo[0];
  if (v.mMode != VIDEO_MODE_PLAY || VideoMenuShown) {
    ReplayPaused = 0;
    return;
  }
  const bool two = PlayerSkaters[1] != nullptr;
  auto pressed = [&](int32_t b) { return PadRecords[0].buttons[b].pressed || (two && PadRecords[1].buttons[b].pressed); };
  auto held = [&](int32_t b) { return PadRecords[0].buttons[b].held || (two && PadRecords[1].buttons[b].held); };
  if (pressed(1)) {
    // Clearing the press on both pads keeps later readers of the pads in this frame from acting on
    // it too.
    for (PadRecord& pad : PadRecords) pad.buttons[1].pressed = 0;
    const uint32_t paused = v.mPaused ? 0 : 1;
    for (GVInfoRecord& r : GVInfo) r.mPaused = paused;
    if (paused) ClockHold |= VIDEO_CLOCK_HOLD;
    else ClockHold &= ~VIDEO_CLOCK_HOLD;
    VideoStepCount = 0;
  }
  if (!v.mPaused) {
    ReplayPaused = 0;
    return;
  }
  bool step = false;
  if (held(2)) {
    // Holding button 2 steps on counts 0, 7, 14 and so on; button 0 steps on every second count.
    // The first step comes at once, because the count is reset when neither is held.
    step = VideoStepCount % 7 == 0;
    VideoStepCount++;
  } else if (held(0)) {
    step = VideoStepCount % 2 == 0;
    VideoStepCount++;
  } else {
    VideoStepCount = 0;
  }
  // ReplayPaused drops to 0 for one call to let a single frame through, while mPaused and the
  // clock hold stay on.
  ReplayPaused = step ? 0 : 1;
}

// Loads the last named replay into the stream blocks and sets the game up to play it. Level, mode
// and frame counts are taken over only after the blocks pass their check; a failure sets EndCode
// and returns -1 before those change.
int32_t Video_BeginReplay() {
  ZV_ASSERT(ShellReplayLoaded != 0, "Not replay mode");
  char name[VIDEO_NAME_SIZE] = "";
  MMU_GetLastReplayName(name);
  VideoHeader h1{}, h2{};
  bool ok = GVInfo[0].mBlockStart != nullptr &&
            MMU_LoadIntoBuffer(GVInfo[0].mBlockStart, GVInfo[1].mBlockStart, name) != 0 &&
            Video_CheckBlocks(GVInfo[0].mBlockStart, GVInfo[1].mBlockStart, &h1, &h2) == 0;
  if (ok && h1.mNumSkaters == 2 && GVInfo[1].mBlockStart == nullptr) {
    ZV_ASSERT(0, "No replay buffer");
    ok = false;
  }
  if (!ok) {
    EndCode = ENDCODE_LOADFAILED;
    return -1;
  }
  // A loaded block has its header at the very start, unlike a recording, which keeps it at
  // VIDEO_START_HEADER_AT.
  GVInfo[0].mHeader = GVInfo[0].mBlockStart;
  std::memcpy(GVideoRestart, GVInfo[0].mBlockStart, VIDEO_HEADER_SIZE);
  LevelIndex = h1.mLevel;
  GameMode = h1.mGame;
  GVInfo[0].mFramesRecorded = h1.mNumFrames;
  std::memcpy(GVInfo[0].mHighlights, h1.mHighlights, sizeof h1.mHighlights);
  if (h1.mNumSkaters == 2) {
    GVInfo[1].mHeader = GVInfo[1].mBlockStart;
    GVInfo[1].mFramesRecorded = h2.mNumFrames;
    std::memcpy(GVInfo[1].mHighlights, h2.mHighlights, sizeof h2.mHighlights);
  }
  // The count is kept negated, both in the saved header and in ReplaySkaterCount: 2 becomes -2,
  // stored as bytes FE FF. Video_ScanAnimations accepts either sign.
  const int16_t negated = int16_t(-h1.mNumSkaters);
  GVideoRestart[VIDEO_HEADER_SKATERS] = uint8_t(uint16_t(negated));
  GVideoRestart[VIDEO_HEADER_SKATERS + 1] = uint8_t(uint16_t(negated) >> 8);
  VideoSecondSkater = int8_t(GVideoRestart[VIDEO_HEADER_SKATER2]);
  ReplaySkaterCount = negated;
  // Makes the next Video_Startup play the whole run instead of recording.
  VideoHighlightIndex = -1;
  ReplayPlayback = 1;
  // Reads ReplaySkaterCount, so it must come after that is set.
  Video_ScanAnimations();
  return 0;
}

// Adds every animation number from 0 to 299 that is not yet listed as extra, without reading the
// streams to see which are used. The list is reset for each skater.
void Video_ScanAnimations() {
  const int32_t n = ReplaySkaterCount < 0 ? -ReplaySkaterCount : ReplaySkaterCount;
  if (n != 1 && n != 2) {
    ZV_ASSERT(0, "Illegal NumSkaters (%d)in scanning animations", int(n));
    return;
  }
  for (int32_t k = 0; k < n; k++) {
    Physics_ResetExtraAnims();
    for (int32_t a = 0; a < 300; a++)
      if (!Physics_IsExtraAnim(a)) Physics_AddExtraAnim(a);
  }
}

// Fills the header from the game's present state. The frame count and highlights are those at the
// time of the call, so a header written at the start of a recording does not describe the finished
// one.
void Video_WriteHeader(uint8_t* buffer, int32_t skaterNum) {
  if (buffer == nullptr) return;
  Video_WriteHeader(buffer, skaterNum, HeaderFromGame(skaterNum));
}

