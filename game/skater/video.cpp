#include "game/skater/video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/engine/m3dutils.h"
#include "game/engine/utils.h"
#include "game/skater/mech.h"
#include "game/skater/roster.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/matrix.h"

int16_t ReplaySkaterCount = 0;
uint8_t GVideoRestart[VIDEO_HEADER_SIZE] = {};
int32_t VideoSecondSkater = 0;
VideoStream VideoStreams[2] = {};
int32_t VideoHighlightIndex = 0;
int32_t VideoCurrentHighlight = 0;
uint8_t ShellReplayLoaded = 0;

int32_t Video_IsReplaying() { return 0; }

// Until replays exist the streams only keep their mode: nothing records or plays.
int32_t Video_Mode() { return 0; }
void Video_RecordSkater(CVesk*) {}
void Video_RecordTrickOb(int32_t, int32_t) {}
void Video_PlaySkater(CVesk*) {}

void Video_StartStream(int32_t skater, int32_t mode, int32_t from, int32_t to) {
  if (skater < 0 || skater > 1) return;
  VideoStreams[skater].mMode = mode;
  VideoStreams[skater].mFrom = from;
  VideoStreams[skater].mTo = to;
}

void Video_RestartAtHighlight(int32_t) {}

int32_t Video_StartLoadedReplay() { return -1; }

void Video_Startup() {
  if (VideoHighlightIndex == 0) {
    ZV_ASSERT(PlayerSkaters[0] != nullptr, "No skaters when starting replay in Video_Startup()");
    for (int32_t i = 0; i < 2; i++)
      if (PlayerSkaters[i]) Video_StartStream(i, 1, 1, VIDEO_LAST_FRAME);
    // The stream blocks come with the replay recorder; until then there is
    // none to check.
    return;
  }
  if (VideoHighlightIndex < 0) {
    VideoCurrentHighlight = 0;
    VideoHighlightIndex = 0;
    for (int32_t i = 0; i < 2; i++)
      if (PlayerSkaters[i]) Video_StartStream(i, 2, 1, VIDEO_LAST_FRAME);
  } else {
    const int32_t n = VideoHighlightIndex;
    VideoCurrentHighlight = n;
    const VideoHighlight& h = VideoStreams[0].mHighlights[(n - 1) % int32_t(VIDEO_HIGHLIGHTS)];
    for (int32_t i = 0; i < 2; i++)
      if (PlayerSkaters[i]) Video_StartStream(i, 2, h.mStart, h.mEnd);
    Video_RestartAtHighlight(n);
  }
  RunOverState = 0;
  Utils_StopScreenFlash();
  for (CVesk* s : PlayerSkaters)
    if (s) s->mTimeLimitEnd = FrameStepWhole + 216030;
}

// ---- Replay stream format ----

namespace {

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

constexpr int32_t CLASS_WIDTHS[3][7] = {
    {3, 4, 5, 7, 8, 16, 20},
    {2, 4, 5, 6, 7, 9, 12},
    {0, 6, 7, 8, 12, -1, -1},
};
constexpr int32_t FLIP_TURNS_PLAYING = 1000;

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
  int32_t d = (angle - previous + 16384) & 0xFFF;
  return d > 2047 ? d - 4096 : d;
}

bool IsCustomRow(int32_t roster) {
  return roster >= 0 && roster < NUM_ROSTER_ROWS && (SkaterRoster[roster].mFlags & ROSTER_CUSTOM) != 0;
}

}  // namespace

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

void Video_WriteBits(VideoBits* s, uint32_t value, int32_t n) {
  if (n < 0 || n > 32) {
    ZV_ASSERT(0, "Bits must be 0..32");
    return;
  }
  if (n == 0) return;
  if (n < 32) value &= (1u << n) - 1;
  const int32_t first = n < int32_t(s->mBits) ? n : int32_t(s->mBits);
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

void Video_FlushBits(VideoBits* s) {
  if (s->mBits != 32) StoreWord(s);
}

uint32_t Video_BitsUsed(const VideoBits* s) { return s->mAt * 32 + (32 - s->mBits); }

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
    const uint32_t low = take == 32 ? s->mWord : s->mWord & ((1u << take) - 1);
    value |= low << got;
    s->mWord = take == 32 ? 0 : s->mWord >> take;
    s->mBits -= uint32_t(take);
    got += take;
  }
  return value;
}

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

int32_t Video_ClassWidth(VideoWidthTable table, int32_t k) {
  if (k < 0 || k > 6) return -1;
  return CLASS_WIDTHS[table][k];
}

int32_t Video_ClassFor(VideoWidthTable table, int32_t bits) {
  for (int32_t k = 0; k < 7; k++)
    if (CLASS_WIDTHS[table][k] >= bits) return k;
  return -1;
}

void Video_WriteClass(VideoBits* s, int32_t k) {
  if (k < 0 || k > 6) {
    ZV_ASSERT(0, "Bad class %d", int(k));
    return;
  }
  Video_WriteBits(s, (1u << k) - 1, k == 6 ? 6 : k + 1);
}

int32_t Video_ReadClass(VideoBits* s) {
  int32_t k = 0;
  while (k < 6 && Video_ReadBit(s)) k++;
  return k;
}

void Video_ResetCoder(VideoCoder* c, uint32_t tick) {
  *c = VideoCoder{};
  c->mTick = tick;
}

int32_t Video_FrameTime(VideoCoder* c, uint32_t now) {
  uint32_t d = now - c->mTick;
  if (d > uint32_t(VIDEO_TIME_MAX)) d = uint32_t(VIDEO_TIME_MAX);
  c->mTick += d;
  return int32_t(d);
}

VideoFrameResult Video_EncodeFrame(VideoBits* s, VideoCoder* c, const VideoFrame& f) {
  // A widest frame must still fit, so a frame is never cut off.
  if (Video_BitsUsed(s) + VIDEO_FRAME_MAX_BITS > s->mCapacity * 32) return VIDEO_FRAME_FULL;

  // Every value is checked before a bit is written: the recording ends at a
  // frame it cannot store, and the stream keeps only whole frames.
  int32_t pos[3];
  int32_t posBits = 2;
  for (int32_t i = 0; i < 3; i++) {
    const int64_t wide = int64_t(f.mPos[i]) - (2 * int64_t(c->mPos1[i]) - c->mPos2[i]);
    pos[i] = int32_t(wide);
    const int32_t b = wide == pos[i] ? Video_BitsNeeded(pos[i]) : 33;
    if (b > posBits) posBits = b;
  }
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
  const bool smallFrame = frameDelta >= 0 && frameDelta < 4;
  if (!smallFrame && (f.mFrame < 0 || f.mFrame >= 256)) {
    ZV_ASSERT(0, "frame too large");
    ok = false;
  }
  const bool flipping = f.mFlipTurns != 0;
  int32_t flipDelta = 0, flipClass = 0;
  if (flipping) {
    flipDelta = f.mFlipAngle - (c->mFlipAngle + c->mFlipDelta);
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
  if (f.mSplat < 0 && f.mTrickOb < 0) {
    Video_WriteBits(s, 0, 1);
  } else {
    Video_WriteBits(s, 1, 1);
    Video_WriteBits(s, f.mSplat >= 0 ? 1 : 0, 1);
    if (f.mSplat >= 0) Video_WriteBits(s, uint32_t(f.mSplat), 2);
    Video_WriteBits(s, f.mTrickOb >= 0 ? 1 : 0, 1);
    if (f.mTrickOb >= 0) Video_WriteBits(s, uint32_t(f.mTrickOb), 9);
  }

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

VideoFrameResult Video_DecodeFrame(VideoBits* s, VideoCoder* c, VideoFrame* f) {
  VideoCoder next = *c;
  VideoFrame out{};
  for (VideoCar& car : out.mCars) {
    for (int32_t i = 0; i < 3; i++) car.mPos[i] = Video_ReadSignedBits(s, 20);
    for (int32_t i = 0; i < 3; i++) car.mAng[i] = int16_t(Video_ReadBits(s, 16));
  }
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
    out.mAng[i] = int16_t((c->mAng[i] + d) & 0xFFF);
    next.mAng[i] = out.mAng[i];
  }
  out.mState = Video_ReadBit(s) ? int32_t(Video_ReadBits(s, 4)) : c->mState;
  out.mAnim = Video_ReadBit(s) ? int32_t(Video_ReadBits(s, 8)) : c->mAnim;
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
  if (s->mOverrun) return VIDEO_FRAME_PAST_END;
  next.mState = out.mState;
  next.mAnim = out.mAnim;
  next.mFrame = out.mFrame;
  *c = next;
  *f = out;
  return VIDEO_FRAME_OK;
}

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
    if (!h.mHasCustom[i]) continue;
    Debug_Printf("SAVING CUSTOM SKATER INFO to Video Header\n");
    std::memcpy(b + (i == 0 ? VIDEO_HEADER_CUSTOM1 : VIDEO_HEADER_CUSTOM2), h.mCustom[i], VIDEO_CUSTOM_SIZE);
  }
  Debug_Printf("\nStoring money mask in header %lx,%lx\n", static_cast<unsigned long>(h.mMoney[0]),
               static_cast<unsigned long>(h.mMoney[1]));
}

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
    if (hl.mStart == 0 && hl.mEnd == 0 && hl.mScore == 0) continue;
    const uint32_t start = uint16_t(hl.mStart), end = uint16_t(hl.mEnd);
    if (start > end || end >= h.mNumFrames) {
      ZV_ASSERT(0, "Replay highlight %u..%u past NumFrames %u", unsigned(start), unsigned(end),
                unsigned(h.mNumFrames));
      return false;
    }
  }
  return true;
}

bool NameTerminated(const uint8_t* record) {
  return std::memchr(record, 0, VIDEO_CUSTOM_NAME_SIZE) != nullptr;
}

}  // namespace

int32_t Video_CheckReplay(const uint8_t* file, uint32_t size, VideoHeader* first, VideoHeader* second) {
  if (file == nullptr || size < VIDEO_SAVE_SIZE) {
    ZV_ASSERT(0, "Replay file too short (%u bytes)", unsigned(size));
    return -1;
  }
  VideoHeader h;
  Video_ReadHeader(file, &h);
  if (h.mNumSkaters != 1 && h.mNumSkaters != 2) {
    ZV_ASSERT(0, "Illegal NumSkaters (%d)in replay", int(h.mNumSkaters));
    return -1;
  }
  if (size < uint32_t(h.mNumSkaters) * VIDEO_SAVE_SIZE) {
    ZV_ASSERT(0, "Replay file too short (%u bytes)", unsigned(size));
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
  VideoHeader h2{};
  if (h.mNumSkaters == 2) {
    Video_ReadHeader(file + VIDEO_SAVE_SIZE, &h2);
    if (!StreamFieldsOk(h2)) return -1;
  }
  if (first) *first = h;
  if (second) *second = h2;
  return 0;
}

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

void Video_AddHighlight(VideoHighlight* list, int32_t eventStart, int32_t eventScore, int32_t frames,
                        int32_t score, int32_t value) {
  const int64_t change = std::abs(int64_t(score) - eventScore);
  const int64_t points = value != 0 ? std::abs(int64_t(value)) + (change >> 13) : (change * 2) >> 12;
  const int32_t candidate = int32_t(std::min<int64_t>(points, INT32_MAX));
  uint32_t at = 0;
  while (at < VIDEO_HIGHLIGHTS && list[at].mScore >= candidate) at++;
  if (at == VIDEO_HIGHLIGHTS) return;
  for (uint32_t i = VIDEO_HIGHLIGHTS - 1; i > at; i--) list[i] = list[i - 1];
  const int32_t start = std::max(eventStart - 15, 0);
  const int32_t end = std::min(frames + (value < 0 ? 30 : 8), VIDEO_HIGHLIGHT_LAST_FRAME);
  list[at] = VideoHighlight{int16_t(start), int16_t(end), candidate};
}

void Video_MergeHighlights(VideoHighlight* list, uint32_t frames) {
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
  uint32_t n = 0;
  for (const VideoHighlight& h : sorted)
    if (h.mScore != 0) list[n++] = h;
  while (n < VIDEO_HIGHLIGHTS) list[n++] = VideoHighlight{};
}

// Until the replay records frames there is nothing to flush: the streams go
// idle.
void Video_CloseStreams() {
  for (VideoStream& v : VideoStreams) v.mMode = 0;
}

// Until replays carry cars the slots keep nothing.
void Video_SaveCarPos(CVesk*, int32_t slot, int32_t, int32_t, int32_t, uint32_t, int32_t) {
  if (slot >= VIDEO_CAR_SLOTS) Debug_Printf("\t\tERROR Car pos saving....%i >= %i\r\n", slot, VIDEO_CAR_SLOTS);
}

void Video_GetCarPos(CVesk*, int32_t slot, CVector&, CSVector&) {
  if (slot >= VIDEO_CAR_SLOTS) Debug_Printf("\t\tERROR Car pos getting....%i >= %i\r\n", slot, VIDEO_CAR_SLOTS);
}
