/*
 * Turns per-frame transforms or channel values into animation bytes, and builds the two demo model
 * files that carry them. RawAnim and KeyedAnim write out whole transforms, while CompressedAnim
 * joins one ChannelPacket per channel. The demo files share one model and take their arm motion
 * from DemoArm, so the raw, keyed and compressed animations describe the same swing.
 * AnimWriter_WriteDemo serialises both files into the staging folder.
 */
#include "tools/content/anim_writer.h"

#include <cmath>

namespace animw {

namespace {

// Low byte first; a negative value keeps its two's complement bits, so -2 becomes FE FF.
void Put16(std::vector<uint8_t>& b, int32_t v) {
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t((uint32_t(v) >> 8) & 0xFF));
}

void PutTransform(std::vector<uint8_t>& b, const Transform& t) {
  for (int16_t v : t.m) Put16(b, v);
  for (int16_t v : t.t) Put16(b, v);
}

// Smallest field width (2..14 bits) that holds every delta, 0 when none does.
int DeltaBits(const std::vector<int32_t>& deltas) {
  for (int b = 2; b <= 14; b++) {
    // The signed range of b bits: 2 bits hold -2..1, 8 bits hold -128..127.
    const int32_t lo = -(1 << (b - 1)), hi = (1 << (b - 1)) - 1;
    bool fits = true;
    for (int32_t d : deltas) fits = fits && d >= lo && d <= hi;
    if (fits) return b;
  }
  return 0;
}

}  // namespace

Transform RotZ(int32_t angle, int16_t tx, int16_t ty, int16_t tz) {
  const double a = angle * 2.0 * M_PI / 4096.0;
  const int16_t c = int16_t(std::lround(std::cos(a) * 4096.0));
  const int16_t s = int16_t(std::lround(std::sin(a) * 4096.0));
  Transform t;
  const int16_t m[9] = {c, int16_t(-s), 0, s, c, 0, 0, 0, 4096};
  for (int i = 0; i < 9; i++) t.m[i] = m[i];
  t.t[0] = tx;
  t.t[1] = ty;
  t.t[2] = tz;
  return t;
}

psxw::Anim RawAnim(const std::vector<std::vector<Transform>>& frames) {
  psxw::Anim a;
  for (const auto& f : frames)
    for (const Transform& t : f) PutTransform(a.bytes, t);
  // The upper half stays zero here; KeyedAnim keeps its step there.
  a.frames = uint32_t(frames.size()) & 0xFFFF;
  return a;
}

psxw::Anim KeyedAnim(const std::vector<std::vector<Transform>>& keys, uint32_t frames, uint32_t step) {
  psxw::Anim a;
  for (const auto& k : keys)
    for (const Transform& t : k) PutTransform(a.bytes, t);
  // Count in the low half, step in the high half: 16 frames with step 3 give 0x00030010.
  a.frames = (frames & 0xFFFF) | (step & 0xFFFF) << 16;
  return a;
}

std::vector<uint8_t> ChannelPacket(const std::vector<int16_t>& values, uint32_t keyStep) {
  std::vector<uint8_t> b;
  bool allZero = true, allSame = true;
  for (int16_t v : values) {
    allZero = allZero && v == 0;
    allSame = allSame && v == values[0];
  }
  // Tested before allSame, because a run of zeros is also constant and this form takes one byte
  // instead of three.
  if (values.empty() || allZero) {
    b.push_back(15);
    return b;
  }
  if (allSame) {
    b.push_back(14);
    Put16(b, values[0]);
    return b;
  }
  const uint32_t n = (keyStep & 15) + 1;
  const uint32_t F = uint32_t(values.size());
  // Keys every n frames, then the last frame when the frames do not end on a key.
  std::vector<int16_t> keys;
  // The values differ here, so F is at least 2 and F - 1 cannot wrap. Frame 0 is left out because
  // it is stored as the start value. With 16 frames and n = 4 the keys are 4, 8 and 12, and the
  // next line adds 15.
  for (uint32_t f = n; f <= F - 1; f += n) keys.push_back(values[f]);
  if ((F - 1) % n != 0) keys.push_back(values[F - 1]);
  std::vector<int32_t> deltas;
  int16_t prev = values[0];
  for (int16_t k : keys) {
    // The difference wraps at 16 bits: from 32767 to -32768 is a delta of 1.
    deltas.push_back(int16_t(uint16_t(k) - uint16_t(prev)));
    prev = k;
  }
  const int bits = DeltaBits(deltas);
  // Widths 2..14 become codes 1..13, leaving 0 for plain 16-bit keys and 14 and 15 for the short
  // forms above. The demo arm's angle moves by 64 a frame, too much for 7 bits (-64..63), so it
  // takes 8 bits and code 7.
  const uint32_t coding = bits ? uint32_t(bits - 1) : 0;
  b.push_back(uint8_t(coding | (n - 1) << 4));
  Put16(b, values[0]);
  if (coding == 0) {
    for (int16_t k : keys) Put16(b, k);
    return b;
  }
  // Fields packed from the most significant bit on.
  uint32_t acc = 0;
  int held = 0;
  for (int32_t d : deltas) {
    // The mask strips the sign extension, which would overwrite earlier fields. Fewer than 8 bits
    // are pending before each field, so at most 21 are in use. With 3 bits, deltas 1, -1, 3 pack
    // as 001 111 011: byte 0x3D, then 0x80 after padding.
    acc = (acc << bits) | (uint32_t(d) & ((1u << bits) - 1));
    held += bits;
    while (held >= 8) {
      b.push_back(uint8_t(acc >> (held - 8)));
      held -= 8;
    }
  }
  if (held > 0) b.push_back(uint8_t(acc << (8 - held)));
  return b;
}

psxw::Anim CompressedAnim(const std::vector<std::vector<std::vector<int16_t>>>& channels, uint32_t keyStep) {
  psxw::Anim a;
  uint32_t frames = 0;
  for (const auto& part : channels) {
    for (const auto& ch : part) {
      const std::vector<uint8_t> p = ChannelPacket(ch, keyStep);
      a.bytes.insert(a.bytes.end(), p.begin(), p.end());
      // The last channel's length wins, so all channels must have the same number of frames.
      frames = uint32_t(ch.size());
    }
  }
  a.frames = frames;
  return a;
}

void DemoArm(uint32_t frame, int16_t* angleZ, int16_t* x, int16_t* y) {
  // Out over the first half, back over the second.
  const int32_t half = DEMO_FRAMES / 2;
  const int32_t f = int32_t(frame);
  // Rises to 8 at frame 8 and falls to 1 at frame 15, so a loop back to frame 0 continues the
  // swing without repeating a pose.
  const int32_t out = f <= half ? f : 2 * half - f;
  *angleZ = int16_t(out * 64);
  *x = int16_t((30 + out * 6) * DEMO_PART_UNIT);
  *y = int16_t((-10 + out * 2) * DEMO_PART_UNIT);
}

namespace {

psxw::File DemoModelFile() {
  psxw::File f;
  const int16_t u = DEMO_PART_UNIT;
  f.models.push_back(psxw::BoxModel(int16_t(-20 * u), int16_t(-40 * u), int16_t(-10 * u), int16_t(20 * u), 0,
                                    int16_t(10 * u), 0x2080E0, -1, 0xA0000001u));
  f.models.push_back(psxw::BoxModel(0, int16_t(-5 * u), int16_t(-5 * u), int16_t(30 * u), int16_t(5 * u),
                                    int16_t(5 * u), 0x20E080, -1, 0xA0000002u));
  // Opaque faces: the load fix-ups turn a clear 0x80 into the opaque flag.
  for (psxw::Model& m : f.models)
    for (psxw::Face& face : m.faces) face.flags = uint16_t(face.flags & ~0x0080);
  // One item record per part: the raw form stores one transform per item.
  for (int i = 0; i < 2; i++) {
    psxw::Item it;
    it.model = uint16_t(i);
    f.items.push_back(it);
  }
  f.chunks.push_back(psxw::HierChunk({0, 0}));
  return f;
}

Transform ArmTransform(uint32_t frame) {
  int16_t a, x, y;
  DemoArm(frame, &a, &x, &y);
  return RotZ(a, x, y, 0);
}

}  // namespace

psxw::File DemoRawFile() {
  psxw::File f = DemoModelFile();
  std::vector<std::vector<Transform>> frames;
  for (uint32_t i = 0; i < DEMO_FRAMES; i++) frames.push_back({Transform{}, ArmTransform(i)});
  std::vector<std::vector<Transform>> keys;
  // Keys fall on frames 0, 4, 8 and 12; unlike ChannelPacket, no extra key is added for frame 15.
  for (uint32_t i = 0; i < DEMO_FRAMES; i += DEMO_KEY_STEP + 1) keys.push_back({Transform{}, ArmTransform(i)});
  f.chunks.insert(f.chunks.begin(),
                  psxw::AnimChunk({RawAnim(frames), KeyedAnim(keys, DEMO_FRAMES, DEMO_KEY_STEP)}, false));
  return f;
}

psxw::File DemoCompressedFile() {
  psxw::File f = DemoModelFile();
  std::vector<std::vector<std::vector<int16_t>>> channels(2, std::vector<std::vector<int16_t>>(6));
  for (uint32_t i = 0; i < DEMO_FRAMES; i++) {
    int16_t a, x, y;
    DemoArm(i, &a, &x, &y);
    // The body never moves, so each of its channels packs to the single byte 15.
    for (int c = 0; c < 6; c++) channels[0][c].push_back(0);
    const int16_t arm[6] = {0, 0, a, x, y, 0};
    for (int c = 0; c < 6; c++) channels[1][c].push_back(arm[c]);
  }
  f.chunks.insert(f.chunks.begin(), psxw::AnimChunk({CompressedAnim(channels)}, true));
  return f;
}

}  // namespace animw

bool AnimWriter_WriteDemo(const DemoContext& ctx) {
  const std::vector<uint8_t> raw = psxw::Write(animw::DemoRawFile());
  const std::vector<uint8_t> zip = psxw::Write(animw::DemoCompressedFile());
  // If the first write fails, the second file is not attempted.
  return Content_WriteFile(ctx.stageDir + "/data/animdemo.psx", raw.data(), raw.size()) &&
         Content_WriteFile(ctx.stageDir + "/data/animzip.psx", zip.data(), zip.size());
}
