/*
 * Turns replay frames into a bit-packed stream and lays it, behind two headers, into a fixed-size
 * saved buffer. SavedBuffer sets the frame count, writes both header copies and then places the
 * output of StreamBytes. StreamBytes codes most motion against earlier frames and feeds one
 * Packer, so the order of its Put calls is the format itself. The demo functions build a short
 * ride and send it down the same path to a file.
 */
#include "tools/content/replay_writer.h"

#include "tools/content/demo.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace replayw {
namespace {

// Bits gather in a 64-bit accumulator; whole 32-bit words leave it.
class Packer {
 public:
  // Fewer than 32 bits remain between calls and the fields here are at most 20 bits wide, so the
  // accumulator cannot overflow. The mask keeps a negative value's sign bits out of later fields.
  void Put(uint64_t value, int n) {
    if (n == 0) return;
    value &= (uint64_t(1) << n) - 1;
    acc_ |= value << have_;
    have_ += n;
    while (have_ >= 32) {
      Word(uint32_t(acc_));
      acc_ >>= 32;
      have_ -= 32;
    }
  }
  void PutSigned(int32_t v, int n) { Put(uint64_t(uint32_t(v)), n); }
  // Class k: k ones and a closing zero; six ones alone for class 6.
  void PutClass(int k) { Put((uint64_t(1) << k) - 1, k < 6 ? k + 1 : 6); }
  // Zero bits fill the last word. Clearing the accumulator keeps a second call from adding that
  // word again.
  std::vector<uint8_t> Finish() {
    if (have_ > 0) Word(uint32_t(acc_));
    acc_ = 0;
    have_ = 0;
    return bytes_;
  }

 private:
  void Word(uint32_t w) {
    for (int i = 0; i < 4; i++) bytes_.push_back(uint8_t(w >> (8 * i)));
  }
  uint64_t acc_ = 0;
  int have_ = 0;
  std::vector<uint8_t> bytes_;
};

// Two's-complement width of v, at least 2.
int Width(int64_t v) {
  // Width 2 holds -2..1 and each further bit doubles the range: 3 needs 3 bits, -30 needs 6.
  int b = 2;
  while (v >= (int64_t(1) << (b - 1)) || v < -(int64_t(1) << (b - 1))) b++;
  return b;
}

// The first fit is the narrowest because the widths rise over the classes searched; the trailing
// zeros of FLIP_W lie beyond its five.
int Pick(const int (&widths)[7], int classes, int need, const char* what) {
  for (int k = 0; k < classes; k++)
    if (widths[k] >= need) return k;
  throw std::runtime_error(std::string("replay writer: ") + what + " too wide");
}

const int POS_W[7] = {3, 4, 5, 7, 8, 16, 20};
const int ANG_W[7] = {2, 4, 5, 6, 7, 9, 12};
const int FLIP_W[7] = {0, 6, 7, 8, 12, 0, 0};

void Le16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Le32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Le16(b, at, v & 0xFFFF);
  Le16(b, at + 2, v >> 16);
}

}  // namespace

std::vector<uint8_t> HeaderBytes(const Header& h) {
  std::vector<uint8_t> b(640, 0);
  Le32(b, 0, h.frames);
  for (int i = 0; i < 5; i++) {
    Le16(b, 4 + 8 * i, h.highlights[i].start);
    Le16(b, 6 + 8 * i, h.highlights[i].end);
    Le32(b, 8 + 8 * i, uint32_t(h.highlights[i].score));
  }
  Le16(b, 44, uint16_t(h.skaters));
  b[46] = h.skater[0];
  b[47] = h.skater[1];
  b[48] = h.costume[0];
  b[49] = h.costume[1];
  Le16(b, 50, h.level);
  Le16(b, 52, h.game);
  b[56] = h.goals;
  b[57] = h.scriptFlags;
  for (int i = 0; i < 2; i++) {
    Le32(b, 60 + 4 * i, h.money[i]);
    Le32(b, 68 + 4 * i, h.deck[i]);
    Le32(b, 76 + 4 * i, h.deckOwner[i]);
  }
  for (int i = 0; i < 2; i++) {
    if (h.customName[i].empty()) continue;
    if (h.customName[i].size() > 32) throw std::runtime_error("replay writer: custom name too long");
    std::memcpy(&b[i == 0 ? 128 : 384], h.customName[i].data(), h.customName[i].size());
  }
  return b;
}

std::vector<uint8_t> StreamBytes(const std::vector<Frame>& frames) {
  Packer p;
  int64_t last[3] = {}, before[3] = {};
  int32_t lastAng[3] = {};
  int32_t lastState = 0, lastAnim = 0, lastFrame = 0, flipLast = 0, flipStep = 0;
  for (const Frame& f : frames) {
    // Cars are stored whole, without prediction: 108 bits each, 864 bits per frame for the eight.
    for (const Car& c : f.cars) {
      p.PutSigned(c.x, 20);
      p.PutSigned(c.y, 20);
      p.PutSigned(c.z, 20);
      p.Put(uint16_t(c.a), 16);
      p.Put(uint16_t(c.b), 16);
      p.Put(uint16_t(c.c), 16);
    }
    int64_t d[3];
    int need = 2;
    for (int i = 0; i < 3; i++) {
      // The prediction repeats the last step. Demo z runs -2400, -2388, -2376: the zero history
      // leaves -2400 and 2412 for the first two frames, then 0 for the third. The widest of the
      // three axes sets the class for all.
      d[i] = f.pos[i] - (2 * last[i] - before[i]);
      need = std::max(need, Width(d[i]));
    }
    const int pk = Pick(POS_W, 7, need, "position");
    p.PutClass(pk);
    for (int i = 0; i < 3; i++) p.PutSigned(int32_t(d[i]), POS_W[pk]);
    int32_t a[3];
    need = 2;
    for (int i = 0; i < 3; i++) {
      // Takes the short way round the 4096-unit turn: 4090 to 5 gives 11, not -4085. The result
      // lies in -2048..2047, so the 12-bit class can hold it.
      a[i] = (f.ang[i] - lastAng[i]) & 0xFFF;
      if (a[i] >= 2048) a[i] -= 4096;
      need = std::max(need, Width(a[i]));
    }
    const int ak = Pick(ANG_W, 7, need, "angle");
    p.PutClass(ak);
    for (int i = 0; i < 3; i++) p.PutSigned(a[i], ANG_W[ak]);
    if (f.state == lastState) {
      p.Put(0, 1);
    } else {
      p.Put(1, 1);
      p.Put(uint32_t(f.state), 4);
    }
    if (f.anim == lastAnim) {
      p.Put(0, 1);
    } else {
      p.Put(1, 1);
      p.Put(uint32_t(f.anim), 8);
    }
    // A small forward step costs 2 bits; a restart such as 15 to 0 is negative and stores the
    // frame number itself.
    const int32_t step = f.animFrame - lastFrame;
    if (step >= 0 && step <= 3) {
      p.Put(0, 1);
      p.Put(uint32_t(step), 2);
    } else {
      p.Put(1, 1);
      p.Put(uint32_t(f.animFrame), 8);
    }
    p.Put(f.mirrored ? 1 : 0, 1);
    if (f.flipping) {
      const int32_t fd = f.flipAngle - flipLast - flipStep;
      // Width returns at least 2, so Pick cannot choose the zero-width class; a zero difference
      // selects it here and Put then adds no value bits.
      const int fk = fd == 0 ? 0 : Pick(FLIP_W, 5, Width(fd), "flip angle");
      p.Put(1, 1);
      p.PutClass(fk);
      p.PutSigned(fd, FLIP_W[fk]);
      flipLast = f.flipAngle;
      flipStep = fd;
    } else {
      p.Put(0, 1);
      // Clearing the history makes the next flip start its coding from zero.
      flipLast = flipStep = 0;
    }
    p.Put(uint32_t(f.ticks), 4);
    if (f.sound < 0) {
      p.Put(0, 1);
    } else {
      p.Put(1, 1);
      p.Put(f.soundPlay ? 1 : 0, 1);
      p.Put(uint32_t(f.sound), 9);
    }
    if (f.splat < 0 && f.trickOb < 0) {
      p.Put(0, 1);
    } else {
      p.Put(1, 1);
      p.Put(f.splat >= 0 ? 1 : 0, 1);
      if (f.splat >= 0) p.Put(uint32_t(f.splat), 2);
      p.Put(f.trickOb >= 0 ? 1 : 0, 1);
      if (f.trickOb >= 0) p.Put(uint32_t(f.trickOb), 9);
    }
    for (int i = 0; i < 3; i++) {
      before[i] = last[i];
      last[i] = f.pos[i];
      lastAng[i] = f.ang[i];
    }
    lastState = f.state;
    lastAnim = f.anim;
    lastFrame = f.animFrame;
  }
  return p.Finish();
}

std::vector<uint8_t> SavedBuffer(Header h, const std::vector<Frame>& frames) {
  h.frames = uint32_t(frames.size());
  std::vector<uint8_t> b(SAVED_BYTES, 0);
  // The recording-start copy at 512 counts no frames and no highlights yet;
  // the saved copy at 0 stops where it meets it.
  Header start = h;
  start.frames = 0;
  for (Highlight& hl : start.highlights) hl = Highlight{};
  const std::vector<uint8_t> first = HeaderBytes(start);
  std::copy(first.begin(), first.end(), b.begin() + 512);
  const std::vector<uint8_t> head = HeaderBytes(h);
  std::copy(head.begin(), head.begin() + 512, b.begin());
  const std::vector<uint8_t> stream = StreamBytes(frames);
  if (stream.size() > SAVED_BYTES - STREAM_OFFSET) throw std::runtime_error("replay writer: stream too long");
  std::copy(stream.begin(), stream.end(), b.begin() + STREAM_OFFSET);
  return b;
}

}  // namespace replayw

namespace replayw {

std::vector<Frame> DemoFrames() {
  // From the start (0, -30, -2400) rolling along +z at 12 units a frame; an
  // ollie from frame 90 (30 frames up and down in the air) is the combo.
  std::vector<Frame> frames;
  int32_t y = -30, vy = 0;
  for (int32_t i = 0; i < DEMO_FRAMES; i++) {
    Frame f;
    f.pos[0] = 0;
    f.pos[2] = -2400 + 12 * i;
    const bool air = i >= 90 && i < 120;
    if (i == 90) vy = -15;
    if (air) {
      // Over 30 frames vy runs from -15 to 14, so y peaks at -150 and is -45 on frame 119. The
      // reset to -30 on frame 120 equals the arc's next step of 15.
      y += vy;
      vy += 1;
    } else {
      y = -30;
    }
    f.pos[1] = y;
    f.ang[1] = 2047;
    f.state = air ? 1 : 0;
    f.anim = i < 30 ? 94 : (air ? 9 : 0);
    // Each animation counts from the frame it began on, advances every second frame and holds at
    // 15.
    const int32_t start = i < 30 ? 0 : (air ? 90 : (i < 90 ? 30 : 120));
    f.animFrame = std::min((i - start) / 2, 15);
    f.ticks = i == 0 ? 0 : 2;
    frames.push_back(f);
  }
  return frames;
}

std::vector<uint8_t> DemoReplay() {
  Header h;
  h.game = 3;  // SINGLE on level 0
  // The span 75 to 128 encloses the airborne frames 90 to 119.
  h.highlights[0] = Highlight{75, 128, 500};
  return SavedBuffer(h, DemoFrames());
}

}  // namespace replayw

bool ReplayWriter_WriteDemo(const DemoContext& ctx) {
  const std::vector<uint8_t> b = replayw::DemoReplay();
  return Content_WriteFile(ctx.stageDir + "/data/DemoA.rec", b.data(), b.size());
}
