// Channel packets, raw and keyed poses, the compressed pose through the
// hierarchy, and the checks on bad animations, frames and data.
#include <random>

#include "tests/animation/anim_fixture.h"

namespace {

// Checks animation decoding from single channel packets up to whole poses. The packet tests call
// the decoder directly on byte buffers; the others load a generated file, put an object on it, set
// its animation and frame, and compare the returned pose with values worked out in the test.
// Refusals are checked both by a null result and, for most, by the reported message. Poses live in
// storage that outlasts the call, so several tests look at what a later call changes or leaves
// alone.
struct PacketCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int32_t frames;
  std::vector<int16_t> values;
  ptrdiff_t length;  // -1: the packet runs past its bytes
};

class Packets : public ::testing::TestWithParam<PacketCase> {};

TEST_P(Packets, Decode) {
  const PacketCase& c = GetParam();
  // Exactly the packet's bytes: nothing past them may be read.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[c.bytes.size()]);
  std::memcpy(copy.get(), c.bytes.data(), c.bytes.size());
  // With a stride of 2, the values belong in the even slots. The odd slots and the two spare ones
  // at the end keep 0x5555 unless the decoder writes where it should not.
  std::vector<int16_t> out(size_t(c.frames) * 2 + 2, 0x5555);
  const uint8_t* next =
      Decomp_DecodePacket(copy.get(), out.data(), 2, c.frames, copy.get() + c.bytes.size());
  if (c.length < 0) {
    EXPECT_EQ(next, nullptr);
    return;
  }
  ASSERT_NE(next, nullptr);
  // The returned pointer must stand just past the packet, because that is where a following packet
  // would be read.
  EXPECT_EQ(next - copy.get(), c.length);
  for (size_t i = 0; i < c.values.size(); i++) EXPECT_EQ(out[2 * i], c.values[i]) << "frame " << i;
  EXPECT_EQ(out[2 * c.values.size()], 0x5555) << "wrote more than F values";
  EXPECT_EQ(out[1], 0x5555) << "ignored the stride";
}

INSTANTIATE_TEST_SUITE_P(
    Table, Packets,
    ::testing::Values(
        PacketCase{"FourBitDeltas", {0x13, 0x10, 0x00, 0x2F, 0x80}, 6, {16, 17, 18, 18, 17, 9}, 5},
        PacketCase{"AllZero", {0x0F}, 5, {0, 0, 0, 0, 0}, 1},
        PacketCase{"AllSame", {0x3E, 0x34, 0x12}, 4, {0x1234, 0x1234, 0x1234, 0x1234}, 3},
        PacketCase{"OneFrameDelta", {0x05, 0x07, 0x00}, 1, {7}, 3},
        PacketCase{"OneFrameWhole", {0x10, 0xFF, 0xFF}, 1, {-1}, 3},
        // Whole keys, n = 2: step (-1) / 2 is 0, so the frame between stays.
        PacketCase{"WholeKeysStepTruncates", {0x10, 0x05, 0x00, 0x04, 0x00}, 3, {5, 5, 4}, 5},
        // Whole keys, n = 1, wrapping at 16 bits.
        PacketCase{"WholeKeysWrap", {0x00, 0xFF, 0x7F, 0x00, 0x80}, 2, {32767, -32768}, 5},
        // The last delta would need a byte the packet does not have.
        PacketCase{"RunsPastItsBytes", {0x13, 0x10, 0x00, 0x2F}, 6, {}, -1},
        PacketCase{"HeaderOnly", {0x03, 0x10}, 2, {}, -1}),
    [](const ::testing::TestParamInfo<PacketCase>& i) { return std::string(i.param.name); });

// The writer's packets decode to the values they were written from, for every
// field width.
TEST(PacketsFromWriter, LosslessForEveryWidth) {
  // A fixed seed makes a failing width repeatable.
  std::mt19937 rng(15);
  for (int bits = 1; bits <= 16; bits++) {
    // The largest step a signed field of this width holds on both sides: 0 for 1 bit, 7 for 4
    // bits, 32767 for 16.
    const int32_t span = bits >= 16 ? 32767 : (1 << (bits - 1)) - 1;
    std::uniform_int_distribution<int32_t> step(-span, span);
    std::vector<int16_t> values(37);
    int32_t v = 100;
    for (int16_t& x : values) {
      // The sum runs in 32 bits and is cut to 16 when stored, so wide steps also exercise wrapping
      // between neighbouring frames.
      v += step(rng);
      x = int16_t(v);
    }
    const std::vector<uint8_t> p = animw::ChannelPacket(values);
    std::vector<int16_t> out(values.size());
    const uint8_t* next = Decomp_DecodePacket(p.data(), out.data(), 1, int32_t(values.size()), p.data() + p.size());
    ASSERT_EQ(next, p.data() + p.size()) << "bits " << bits;
    EXPECT_EQ(out, values) << "bits " << bits;
  }
}

using Decode = AnimFixture;

// Fills the whole transform with one number, so any element read back tells which key or part it
// came from.
animw::Transform Marked(int16_t v) {
  animw::Transform t;
  for (int16_t& m : t.m) m = v;
  for (int16_t& x : t.t) x = v;
  return t;
}

// Walks through all demo frames on one object and compares the arm, part 1, with the formula that
// made the file. Part 0 must keep 4096, which is one, in its first matrix element.
TEST_F(Decode, RawFramesComeFromTheFile) {
  const int32_t r = Load("animdemo", animw::DemoRawFile());
  ASSERT_GE(r, 0);
  CSuper* s = NewSuper(r, 0);
  for (int16_t f = 0; f < int16_t(animw::DEMO_FRAMES); f++) {
    s->mFrame = f;
    const CompactTransform* pose = Decomp_GetAnimTransform(s);
    ASSERT_NE(pose, nullptr);
    int16_t a, x, y;
    animw::DemoArm(uint32_t(f), &a, &x, &y);
    EXPECT_EQ(pose[1].t[0], x);
    EXPECT_EQ(pose[1].t[1], y);
    EXPECT_EQ(pose[0].m[0][0], 4096);
  }
}

struct TweenCase {
  const char* name;
  uint32_t frames;
  uint8_t mode;
  int16_t frame;
  int16_t expected;  // key k holds 100 * (k + 1) everywhere
};

class Tween : public AnimFixture, public ::testing::WithParamInterface<TweenCase> {};

// Keys lie four frames apart. Frame 6 is half way from 200 to 300, giving 250. When looping over
// 10 frames, frame 9 is half way from key 8 back to key 0. Without looping it is 5 frames past key
// 4, so the fraction is 5 * 4096 / 4 = 5120 and the value runs on past the last key to 325.
TEST_P(Tween, Fractions) {
  const TweenCase& c = GetParam();
  std::vector<std::vector<animw::Transform>> keys;
  // One key for each started group of four frames: 10 frames give three keys and 3 frames give
  // one.
  for (uint32_t k = 0; k * 4 < c.frames; k++) keys.push_back({Marked(int16_t(100 * (k + 1))), Marked(7)});
  const int32_t r = Load("tween", TwoPartFile({animw::KeyedAnim(keys, c.frames, 3)}, false));
  ASSERT_GE(r, 0);
  CSuper* s = NewSuper(r, 0, c.frame);
  s->mAnimMode = c.mode;
  // A keyed pose is built in the shared TweenBuffer, so the result has to be read before another
  // keyed pose replaces it.
  ASSERT_EQ(Decomp_GetAnimTransform(s), TweenBuffer);
  EXPECT_EQ(TweenBuffer[0].m[1][2], c.expected);
  EXPECT_EQ(TweenBuffer[0].t[2], c.expected);
  // Part 1 holds 7 in all keys, so a blend must leave it at 7; another number would mean that
  // parts were mixed.
  EXPECT_EQ(TweenBuffer[1].t[0], 7);
}

// Keys 0, 4, 8 hold 100, 200, 300.
INSTANTIATE_TEST_SUITE_P(
    Table, Tween,
    ::testing::Values(TweenCase{"BetweenKeys", 10, ANIM_PLAY, 6, 250},        // t = 2048
                      TweenCase{"LoopWrapsToKeyZero", 10, ANIM_LOOP, 9, 200},  // 300 + (-200 * 2048 >> 12)
                      TweenCase{"CarriedPastLastKey", 10, ANIM_PLAY, 9, 325},  // 200 + (100 * 5120 >> 12)
                      TweenCase{"OnlyKeyZero", 3, ANIM_PLAY, 2, 100}),
    [](const ::testing::TestParamInfo<TweenCase>& i) { return std::string(i.param.name); });

TEST_F(Decode, CompressedPoseFollowsTheHierarchy) {
  const int32_t r = Load("animzip", animw::DemoCompressedFile());
  ASSERT_GE(r, 0);
  CSuper* s = NewSuper(r, 0);
  for (int16_t f = 0; f < int16_t(animw::DEMO_FRAMES); f++) {
    s->mFrame = f;
    const CompactTransform* pose = Decomp_GetAnimTransform(s);
    ASSERT_NE(pose, nullptr);
    int16_t a, x, y;
    animw::DemoArm(uint32_t(f), &a, &x, &y);
    // The root is at rest: the arm's pivot turned by the root's (near
    // identity) rotation is its translation.
    const auto& m = pose[0].m;
    EXPECT_EQ(pose[1].t[0], int16_t((m[0][0] * x + m[0][1] * y) >> 12));
    EXPECT_EQ(pose[1].t[1], int16_t((m[1][0] * x + m[1][1] * y) >> 12));
    // The exact checks above follow the root's matrix; these bound the result against the plain
    // pivot, allowing one unit for rounding down.
    EXPECT_NEAR(pose[1].t[0], x, 1);
    EXPECT_NEAR(pose[1].t[1], y, 1);
    int16_t expect[3][3];
    const int16_t angles[3] = {0, 0, a};
    Matrix_FromAngles(angles, expect);
    // The rotation must match bit for bit, as built from the arm's own angle.
    EXPECT_EQ(std::memcmp(pose[1].m, expect, sizeof expect), 0) << "frame " << f;
  }
  // Posing also fills in the root and the order of calculation, in which the parent comes before
  // its child.
  EXPECT_EQ(s->mRootPart, 0);
  const uint16_t* order = static_cast<const uint16_t*>(s->CalculationOrder);
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], 1);
}

TEST_F(Decode, ChildOffsetTurnsWithItsParent) {
  // Part 0 turned a quarter about z; part 1 hangs 100 units along x from it.
  std::vector<std::vector<std::vector<int16_t>>> ch(2, std::vector<std::vector<int16_t>>(6, std::vector<int16_t>(2, 0)));
  // Indexed by part, channel and frame. Channel 2 is the angle about z, where 1024 of 4096 is a
  // quarter turn, and channel 3 is the x offset.
  ch[0][2] = {1024, 1024};
  ch[0][3] = {10, 10};
  ch[1][3] = {100, 100};
  const int32_t r = Load("turn", TwoPartFile({animw::CompressedAnim(ch)}, true));
  ASSERT_GE(r, 0);
  const CompactTransform* pose = Decomp_GetAnimTransform(NewSuper(r, 0, 1));
  ASSERT_NE(pose, nullptr);
  EXPECT_EQ(pose[0].t[0], 10);
  // The quarter turn moves the child's 100 units from x to y, so x keeps just the parent's 10. The
  // sign of y is left open, since it depends on the direction of rotation.
  EXPECT_NEAR(pose[1].t[0], 10, 1);
  EXPECT_NEAR(std::abs(pose[1].t[1]), 100, 1);
  // The child's own rotation is not combined with the parent's.
  int16_t own[3][3];
  const int16_t none[3] = {0, 0, 0};
  Matrix_FromAngles(none, own);
  EXPECT_EQ(std::memcmp(pose[1].m, own, sizeof own), 0);
}

// A planted value shows whether the pose was computed again. It must survive a second request for
// frame 3, and vanish once frame 4 has been posed in between.
TEST_F(Decode, SameAnimationAndFrameIsNotPosedAgain) {
  const int32_t r = Load("animzip", animw::DemoCompressedFile());
  CSuper* s = NewSuper(r, 0, 3);
  CompactTransform* pose = const_cast<CompactTransform*>(Decomp_GetAnimTransform(s));
  ASSERT_NE(pose, nullptr);
  const int16_t real = pose[1].t[0];
  pose[1].t[0] = 1234;
  EXPECT_EQ(Decomp_GetAnimTransform(s), pose);
  EXPECT_EQ(pose[1].t[0], 1234) << "recomputed";
  s->mFrame = 4;
  Decomp_GetAnimTransform(s);
  s->mFrame = 3;
  Decomp_GetAnimTransform(s);
  EXPECT_EQ(pose[1].t[0], real);
}

// Each request breaks one thing: an animation past the end, the first frame past the end, a
// negative frame, no object, and a region without an animation file. The animation is set back to
// 0 before the frame checks so that they are reached.
TEST_F(Decode, BadRequestsAreRefused) {
  const int32_t r = Load("animdemo", animw::DemoRawFile());
  ASSERT_GE(r, 0);
  CSuper* s = NewSuper(r, 7);
  EXPECT_EQ(Decomp_GetAnimTransform(s), nullptr);
  EXPECT_TRUE(Saw("Bad anim number in pSuper"));
  s->mAnim = 0;
  s->mFrame = int16_t(animw::DEMO_FRAMES);
  EXPECT_EQ(Decomp_GetAnimTransform(s), nullptr);
  EXPECT_TRUE(Saw("Bad frame number in pSuper"));
  s->mFrame = -1;
  EXPECT_EQ(Decomp_GetAnimTransform(s), nullptr);
  EXPECT_EQ(Decomp_GetAnimTransform(nullptr), nullptr);
  EXPECT_TRUE(Saw("NULL pSuper sent to Decomp_GetAnimTransform"));
  CSuper* none = NewSuper(255);
  EXPECT_EQ(Decomp_GetAnimTransform(none), nullptr);
  EXPECT_TRUE(Saw("NULL pAnimFile in pSuper"));
}

// Animation 0 has no bytes while animation 1 has a frame, so the gap must be refused without
// spoiling its neighbour.
TEST_F(Decode, UnloadedAnimationIsRefused) {
  const int32_t r = Load("gap", TwoPartFile({psxw::Anim{{}, 0}, animw::RawAnim({{Marked(1), Marked(2)}})}, false));
  ASSERT_GE(r, 0);
  EXPECT_EQ(Decomp_GetAnimTransform(NewSuper(r, 0)), nullptr);
  EXPECT_TRUE(Saw("Can't play animation 0 that is unloaded"));
  EXPECT_NE(Decomp_GetAnimTransform(NewSuper(r, 1)), nullptr);
}

TEST_F(Decode, RawFrameBeyondTheChunkIsRefused) {
  // The frame word claims 4 frames; the bytes hold one.
  psxw::Anim a = animw::RawAnim({{Marked(1), Marked(2)}});
  a.frames = 4;
  const int32_t r = Load("short", TwoPartFile({a}, false));
  ASSERT_GE(r, 0);
  CSuper* s = NewSuper(r, 0, 0);
  EXPECT_NE(Decomp_GetAnimTransform(s), nullptr);
  // Frame 3 is below the claimed count of 4, so the check on the frame number passes and the size
  // of the data has to stop it.
  s->mFrame = 3;
  EXPECT_EQ(Decomp_GetAnimTransform(s), nullptr);
}

TEST_F(Decode, TruncatedPacketsAreABadPacketEveryCall) {
  std::vector<std::vector<std::vector<int16_t>>> ch(2, std::vector<std::vector<int16_t>>(6, std::vector<int16_t>(8)));
  for (int f = 0; f < 8; f++) ch[1][3][size_t(f)] = int16_t(f * 1000);
  psxw::Anim a = animw::CompressedAnim(ch);
  a.bytes.resize(a.bytes.size() - 3);  // the last packets lose their tails
  const int32_t r = Load("cut", TwoPartFile({a}, true));
  ASSERT_GE(r, 0);
  CSuper* s = NewSuper(r, 0, 2);
  EXPECT_EQ(Decomp_GetAnimTransform(s), nullptr);
  EXPECT_TRUE(Saw("Bad packet"));
  // Cleared so that the second check cannot be met by the first report. A failed pose must not be
  // remembered as done, or the repeated call would return half-decoded data.
  ClearLines();
  EXPECT_EQ(Decomp_GetAnimTransform(s), nullptr);
  EXPECT_TRUE(Saw("Bad packet"));
}

// A part that names itself as parent is a root, so parts 0 and 3 both claim to be one. Each part
// has an x offset of 10 * (p + 1). Part 1 ends at its own 20, not at 10 + 20 = 30, which shows
// that it was not placed under part 0.
TEST_F(Decode, BrokenHierarchiesStillPoseEveryPart) {
  std::vector<std::vector<std::vector<int16_t>>> ch(4, std::vector<std::vector<int16_t>>(6, std::vector<int16_t>(1)));
  for (int p = 0; p < 4; p++) ch[size_t(p)][3] = {int16_t(10 * (p + 1))};
  // Part 2 names a parent that does not exist; part 3 is a second root.
  const int32_t r = Load("broken", TwoPartFile({animw::CompressedAnim(ch)}, true, {0, 0, 9, 3}));
  ASSERT_GE(r, 0);
  CSuper* s = NewSuper(r, 0, 0);
  const CompactTransform* pose = Decomp_GetAnimTransform(s);
  ASSERT_NE(pose, nullptr);
  EXPECT_TRUE(Saw("Bad parent 9 of part 2 in hierarchy"));
  EXPECT_TRUE(Saw("More than one root in hierarchy"));
  EXPECT_EQ(s->mRootPart, 3);  // the later root wins
  EXPECT_EQ(pose[3].t[0], 40);
  EXPECT_EQ(pose[2].t[0], 30) << "an unreachable part is posed on its own";
  EXPECT_EQ(pose[0].t[0], 10);
  EXPECT_EQ(pose[1].t[0], 20) << "parts under the losing root are posed on their own";
  EXPECT_TRUE(Saw("Error in calculating order"));
}

TEST_F(Decode, TooManyPartsForTheTweenBufferAreRefused) {
  std::vector<uint16_t> parents(31, 0);
  std::vector<animw::Transform> key(31);
  const int32_t r = Load("many", TwoPartFile({animw::KeyedAnim({key, key}, 8, 3)}, false, parents));
  ASSERT_GE(r, 0);
  ASSERT_EQ(SpoolRegions[r].partCount, 31);
  // A copy of one entry near the end shows that the refusal comes before anything is written
  // there.
  const CompactTransform before = TweenBuffer[29];
  EXPECT_EQ(Decomp_GetAnimTransform(NewSuper(r, 0, 1)), nullptr);
  EXPECT_TRUE(Saw("Too many parts for TweenBuffer"));
  EXPECT_EQ(std::memcmp(&before, &TweenBuffer[29], sizeof before), 0);
}

TEST_F(Decode, OtherChunkTagIsABadPacket) {
  const int32_t r = Load("animdemo", animw::DemoRawFile());
  SpoolRegion& reg = SpoolRegions[r];
  // The tag word sits 8 bytes before the animation data. It is changed after loading, so the
  // loader has seen a good file and the pose call itself must notice the tag.
  uint8_t* tag = reg.animations - 8;
  tag[0] = 43;
  EXPECT_EQ(Decomp_GetAnimTransform(NewSuper(r, 0)), nullptr);
  EXPECT_TRUE(Saw("Bad packet"));
}

}  // namespace
