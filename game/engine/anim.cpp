// Animation control: the frame position of a super is a 16.16 value that
// advances by the animation rate scaled by the frame's time step.
#include "game/engine/anim.h"

#include <cstring>

#include "game/engine/m3d.h"
#include "game/engine/m3dutils.h"
#include "game/engine/spool.h"
#include "game/world/main.h"
#include "pc/debug.h"

namespace {

// Chooses and advances the frame an animated super shows. RunAnim and CycleAnim set the mode,
// direction and limits, and Ob_StepAnim, called once a frame, moves mFrame and mFrameFraction by
// them; the held, bounce and ping-pong modes are stepped here but not set. Frame counts come from
// the animation table of the super's region, read byte by byte in little-endian order. The
// remaining functions fill the render order by part name, test an angle range and prepare part
// tweening.
uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

const uint8_t* AnimTable(const CSuper* super) {
  if (super->mRegion >= MAXPSXS) return nullptr;
  return SpoolRegions[super->mRegion].animations;
}

int32_t ClampFrame(int32_t frame, int32_t count) {
  if (frame < 0) frame = 0;
  if (frame >= count) frame = count - 1;
  if (frame < 0) frame = 0;  // an empty animation still plays frame 0
  return frame;
}

// End and hold frames are kept in signed bytes.
constexpr int32_t MAX_END_FRAME = 127;

// A direction of 0 has no end to reach, which is why RunAnim itself marks a single-frame run as
// done.
bool ReachedEnd(int32_t dir, int32_t frame, int32_t end) {
  return (dir == 1 && frame >= end) || (dir == -1 && frame <= end);
}

}  // namespace

uint32_t Anim_TableCount(const CSuper* super) {
  const uint8_t* table = AnimTable(super);
  return table ? ReadLe32(table) : 0;
}

uint32_t Anim_FrameCount(const CSuper* super, uint32_t anim) {
  const uint8_t* table = AnimTable(super);
  if (table == nullptr) return 0;
  // After the table's leading count come 8-byte entries with the frame count in their second word:
  // animation 2 has it at offset 4 + 16 + 4 = 24.
  return ReadLe32(table + 4 + size_t(anim) * 8 + 4);
}

void CSuper::SetAnimRate(int32_t rate) { mAnimRate = rate; }

void RunAnim(CSuper* super, uint32_t anim, int32_t from, int32_t to, int32_t hold) {
  uint32_t count = Anim_TableCount(super);
  ZV_ASSERT(anim < count, "Bad anim sent to RunAnim");
  if (anim >= count) {
    // A table without the fallback animation leaves the current one playing.
    if (ANIM_FALLBACK >= count) return;
    anim = ANIM_FALLBACK;
  }
  super->mAnim = uint16_t(anim);

  int32_t n = int32_t(Anim_FrameCount(super, anim) & 0xFF);
  super->mFrameCount = uint8_t(n);

  if (from == -1) from = n - 1;
  if (to == -1) to = n - 1;
  from = ClampFrame(from, n);
  to = ClampFrame(to, n);
  // Stored in a signed byte, 128 would turn into -128 and the end would lie before the start.
  if (to > MAX_END_FRAME) to = MAX_END_FRAME;
  if (hold > 0) {
    hold = ClampFrame(hold, n);
    if (hold > MAX_END_FRAME) hold = MAX_END_FRAME;
  }

  super->mAnimMode = ANIM_PLAY;
  super->mAnimDir = to > from ? 1 : (to == from ? 0 : -1);
  super->mBounceFrame = int16_t(from);
  super->mFrame = int16_t(from);
  super->mAnimEnd = int8_t(to);
  super->mAnimHold = int8_t(hold);
  super->mFrameFraction = 0;
  super->mAnimDone = from == super->mAnimEnd ? 1 : 0;
}

void CycleAnim(CSuper* super, uint32_t anim, int32_t direction) {
  uint32_t count = Anim_TableCount(super);
  ZV_ASSERT(anim < count, "Bad anim sent to CycleAnim");
  if (anim >= count) return;  // keep whatever plays now
  super->mAnim = uint16_t(anim);
  super->mAnimMode = ANIM_LOOP;
  super->mAnimDir = int8_t(direction);
  super->mFrameFraction = 0;
  super->mFrameCount = uint8_t(Anim_FrameCount(super, anim) & 0xFF);
  super->mFrame = 0;
  super->mAnimDone = 0;
}

// Tests the end before moving, so the end frame reached in one step is kept until the next, which
// either turns toward the hold frame or sets mAnimDone.
void Ob_StepAnim(CSuper* super) {
  const uint8_t mode = super->mAnimMode;

  if (mode == ANIM_PLAY || mode == ANIM_HELD) {
    if (ReachedEnd(super->mAnimDir, super->mFrame, super->mAnimEnd)) {
      if (super->mAnimHold > 0) {
        // Turn toward the hold frame; the old end becomes the next hold.
        int8_t end = super->mAnimEnd;
        super->mAnimEnd = super->mAnimHold;
        super->mAnimHold = end;
        super->mAnimDir = int8_t(-super->mAnimDir);
      } else {
        super->mAnimDone = 1;
      }
    }
  }

  int32_t delta = 0;
  // A held animation keeps its position, and a ping-pong one is computed from the clock below.
  if (mode != ANIM_HELD && mode != ANIM_PINGPONG) {
    // Gives a 16.16 distance: a rate of 0x8000 with a FrameStep of 512 moves one whole frame. The
    // product is formed in 64 bits because it can pass 32.
    delta = int32_t(uint32_t((int64_t(super->mAnimRate) * FrameStep) >> 8));
  }
  uint32_t p = uint32_t(uint16_t(super->mFrame)) << 16 | super->mFrameFraction;
  if (super->mAnimDir == 1) p += uint32_t(delta);
  else if (super->mAnimDir == -1) p -= uint32_t(delta);
  super->mFrameFraction = uint16_t(p & 0xFFFF);
  // Read as signed so that running backward past 0 shows: frame 0 less a quarter frame gives -1,
  // which the loop mode turns into the last frame.
  int32_t f = int16_t(uint16_t(p >> 16));

  switch (mode) {
    case ANIM_PLAY:
    case ANIM_HELD:
      super->mFrame = ReachedEnd(super->mAnimDir, f, super->mAnimEnd) ? super->mAnimEnd : int16_t(f);
      break;
    case ANIM_LOOP:
      if (f >= super->mFrameCount) f = 0;
      if (f < 0) f = super->mFrameCount - 1;
      super->mFrame = int16_t(f);
      break;
    case ANIM_BOUNCE:
      if (ReachedEnd(super->mAnimDir, f, super->mAnimEnd)) {
        super->mAnimDir = int8_t(-super->mAnimDir);
        super->mFrame = super->mAnimEnd;
        int16_t end = super->mAnimEnd;
        super->mAnimEnd = int8_t(super->mBounceFrame);
        super->mBounceFrame = end;
      } else {
        super->mFrame = int16_t(f);
      }
      break;
    case ANIM_PINGPONG: {
      super->mFrame = int16_t(f);
      ZV_ASSERT(super->mPingPongFrom != super->mPingPongTo, "Pingpong on same frame in anim %d, frame %d",
                int(super->mAnim), int(super->mFrame));
      int32_t span = super->mPingPongTo - super->mPingPongFrom;
      // A rate of 0 or less has no speed to swing at: the frame stays.
      if (span == 0 || super->mAnimRate <= 0) break;
      int32_t ticksPerFrame = ANIM_RATE_NORMAL / super->mAnimRate;
      if (ticksPerFrame == 0) ticksPerFrame = 1;  // faster than the tick clock can show
      int32_t t = (FrameStepWhole - super->mPingPongStart) / ticksPerFrame;
      int32_t absSpan = span < 0 ? -span : span;
      int32_t period = 2 * absSpan;
      int32_t q = t % period;
      if (q < 0) q += period;  // the clock behind the start still swings within the span
      // Folds the second half of the period back. From 4 to 7 the span is 3 and the period 6, so q
      // runs 0, 1, 2, 3, 2, 1 and the frames 4, 5, 6, 7, 6, 5.
      if (q > absSpan) q = period - q;
      super->mFrame = int16_t(span > 0 ? super->mPingPongFrom + q : super->mPingPongFrom - q);
      break;
    }
    default:
      super->mFrame = int16_t(f);
      break;
  }
}

void Ob_SetRenderOrder(CSuper* super, uint32_t renderId, uint32_t order) {
  ZV_ASSERT(renderId < uint32_t(RENDER_ORDER_COUNT), "Invalid render id");
  ZV_ASSERT(order < uint32_t(RENDER_ORDER_COUNT), "Invalid render order");
  if (renderId >= uint32_t(RENDER_ORDER_COUNT) || order >= uint32_t(RENDER_ORDER_COUNT)) return;
  super->mRenderOrder[renderId] = uint8_t(order);
  super->mUseAnimOrder = 1;
}

void Ob_MatchAnimParts(CSuper* super, const char* const* animPartNames, int32_t animPartCount,
                       const char* const* modelPartNames, int32_t modelPartCount) {
  ZV_ASSERT(animPartNames != nullptr, "No list of animation part names");
  ZV_ASSERT(modelPartNames != nullptr, "No list of model part names");
  ZV_ASSERT(animPartCount != 0, "No anim parts");
  ZV_ASSERT(modelPartCount != 0, "No model parts");
  if (animPartNames == nullptr || modelPartNames == nullptr) return;
  for (int32_t i = 0; i < modelPartCount; i++) {
    if (modelPartNames[i] == nullptr) continue;
    // The first animation part of the same name wins; a model part without a match keeps the order
    // it had.
    for (int32_t j = 0; j < animPartCount; j++) {
      if (animPartNames[j] != nullptr && std::strcmp(modelPartNames[i], animPartNames[j]) == 0) {
        Ob_SetRenderOrder(super, uint32_t(i), uint32_t(j));
        break;
      }
    }
  }
}

int32_t Ob_IsAngleInRange(const CSuper* super, uint32_t id, int32_t angle) {
  if (id != super->mAngleRangeId) return 0;
  const int32_t a = super->mAngleRangeFrom;
  const int32_t b = super->mAngleRangeTo;
  const bool outside = super->mAngleRangeSign < 0;
  // A start above the end means the range runs through the wrap point: from 3000 to 1000 holds
  // 3500 and 500 but not 2000. A negative sign selects the rest of the circle, and the two limits
  // count as part of either.
  if (a <= b) {
    if (!outside) return (a <= angle && angle <= b) ? 1 : 0;
    return (angle <= a || angle >= b) ? 1 : 0;
  }
  if (!outside) return (angle <= b || angle >= a) ? 1 : 0;
  return (b <= angle && angle <= a) ? 1 : 0;
}

void Ob_AnimateSuper(CSuper* super, void* partList) {
  if (super == nullptr) return;
  // The part list is taken only when the tween table is first allocated; a different one passed
  // later has no effect while the table exists.
  if (super->mTweenPartTable == nullptr) {
    M3dUtils_AllocTweenBuffer(super, partList);
    super->mPartList = partList;
  }
  M3dUtils_SetupTweenBuffer(super);
  if (super->mItemFlags & ITEM_TWEENED) {
    M3d_BuildObjectMatrix(super);
    M3dUtils_CalcPartMatrices(super);
  }
}
