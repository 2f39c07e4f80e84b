/*
 * Checks the fixed-point geometry operations by loading a global register file, running an
 * operation and comparing the registers it leaves. The fixture tests start from zeroed registers
 * and follow a value through products, saturation, colour conversion, projection and the
 * higher-level vertex and segment helpers. Because each operation reads what earlier ones wrote,
 * the order of calls inside a test is part of its expected numbers. The later tests run without
 * the fixture and fill the registers from a seeded random stream. They hold the inline and list
 * projections to the same results as the register operations.
 */
#include "pc/geocop.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pc/matrix.h"

namespace {

// Aliases the one global register file, so an operation called in a test and the expectations
// after it see the same state.
GeoCopRegisterFile& R = GeoCopRegisters;

class GeoCop : public ::testing::Test {
 protected:
  // Zeroes the registers before each fixture test. Several tests set only the matrix elements or
  // offsets they need and rely on the rest being zero.
  void SetUp() override { R = GeoCopRegisterFile{}; }
  // 4096 stands for 1.0, because the shifting products drop 12 fraction bits: 4096 * 20 >> 12
  // gives 20 back.
  static void Identity(int16_t (*m)[3]) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 4096 : 0;
  }
  static void SetAccum(int32_t a, int32_t b, int32_t c) {
    R.accum1 = a;
    R.accum2 = b;
    R.accum3 = c;
  }
  static void SetResults(int16_t a, int16_t b, int16_t c) {
    R.result1 = a;
    R.result2 = b;
    R.result3 = c;
  }
};

TEST_F(GeoCop, RecordLayoutKeepsFieldOrder) {
  static_assert(std::is_standard_layout_v<GeoCopRegisterFile>);
  EXPECT_EQ(offsetof(GeoCopRegisterFile, accum1), 0u);
  // Three 32-bit accumulators fill bytes 0 to 11 and three 16-bit results fill 12 to 17, which
  // puts the colour queue at 18 with no padding between.
  EXPECT_EQ(offsetof(GeoCopRegisterFile, result1), 12u);
  EXPECT_EQ(offsetof(GeoCopRegisterFile, colourQueue), 18u);
  EXPECT_LT(offsetof(GeoCopRegisterFile, leadingBits), offsetof(GeoCopRegisterFile, depthQueue));
  EXPECT_LT(offsetof(GeoCopRegisterFile, otDepth), offsetof(GeoCopRegisterFile, result0));
  EXPECT_LT(offsetof(GeoCopRegisterFile, backColour), offsetof(GeoCopRegisterFile, screenQueue));
  EXPECT_LT(offsetof(GeoCopRegisterFile, rotMatrix), offsetof(GeoCopRegisterFile, projDistance));
  EXPECT_EQ(sizeof(GeoCopVector), 8u);
  EXPECT_EQ(sizeof(GeoCopScreenPoint), 4u);
  EXPECT_EQ(sizeof(CompactTransform), 24u);
  EXPECT_EQ(sizeof(R.depthQueue[0]), 4u);
}

TEST_F(GeoCop, Limiters) {
  const struct {
    int32_t acc;
    // sgn is the accumulator limited to -32768..32767, pos the same value limited to 0..32767. The
    // cases sit on both sides of each limit: 32767 passes as it is while 32768 is cut to 32767.
    int16_t sgn, pos;
  } cases[] = {{40000, 32767, 32767}, {-40000, -32768, 0}, {32767, 32767, 32767},
               {32768, 32767, 32767}, {-32768, -32768, 0}, {-32769, -32768, 0},
               {-1, -1, 0},           {0, 0, 0},           {123, 123, 123}};
  for (auto c : cases) {
    SetAccum(c.acc, c.acc, c.acc);
    GeoCop_ClampResults();
    EXPECT_EQ(R.result1, c.sgn) << c.acc;
    EXPECT_EQ(R.result3, c.sgn) << c.acc;
    // Clamping writes the results only. The accumulator keeps its full value, so the positive
    // clamp below starts again from it and not from the result already limited.
    EXPECT_EQ(R.accum2, c.acc);
    GeoCop_ClampResultsPositive();
    EXPECT_EQ(R.result2, c.pos) << c.acc;
  }
}

TEST_F(GeoCop, ColourQueueKeepsCodeBytes) {
  for (int k = 0; k < 3; ++k) R.colourQueue[k].code = static_cast<uint8_t>(0x40 + k);
  // A channel is the result shifted right by 4 and then limited to 0..255: -16 gives -1 and so 0,
  // 4095 gives 255, and 8000 gives 500 and so 255.
  SetResults(-16, 4095, 8000);
  GeoCop_SetColourQueue();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(R.colourQueue[k].r, 0);
    EXPECT_EQ(R.colourQueue[k].g, 255);
    EXPECT_EQ(R.colourQueue[k].b, 255);
    EXPECT_EQ(R.colourQueue[k].code, 0x40 + k);
  }
  // The edges of the shift by 4: 15 still gives 0, 16 is the first value to give 1, and 4080 gives
  // exactly 255.
  SetResults(15, 16, 4080);
  GeoCop_SetColourQueue();
  EXPECT_EQ(R.colourQueue[1].r, 0);
  EXPECT_EQ(R.colourQueue[1].g, 1);
  EXPECT_EQ(R.colourQueue[1].b, 255);
}

TEST_F(GeoCop, ProductsWrapShiftAndSaturate) {
  Identity(R.rotMatrix);
  // Row 0 now adds x and y, so 30000 + 30000 overflows the 16-bit result but not the 32-bit
  // accumulator.
  R.rotMatrix[0][1] = 4096;
  R.vector0 = {30000, 30000, -7, 0};
  GeoCop_RotTimesV0();
  EXPECT_EQ(R.accum1, 60000);  // unsaturated
  EXPECT_EQ(R.result1, 32767);
  EXPECT_EQ(R.accum3, -7);     // arithmetic shift of -7 * 4096
  GeoCop_RotTimesV0NoShift();
  EXPECT_EQ(R.accum1, 60000 * 4096);
  EXPECT_EQ(R.accum3, -7 * 4096);
  // Three maximal products wrap in 32 bits.
  for (auto& row : R.rotMatrix)
    for (auto& e : row) e = -32768;
  // Each product is 2^30, and three of them make 3221225472, which wraps to -1073741824.
  // Saturation comes after the wrap, so the result is -32768 although the true sum is positive.
  R.vector0 = {-32768, -32768, -32768, 0};
  GeoCop_RotTimesV0NoShift();
  EXPECT_EQ(R.accum1, static_cast<int32_t>(3u << 30));
  EXPECT_EQ(R.result1, -32768);
  // Rounds toward minus infinity: -1 >> 12 is -1.
  Identity(R.rotMatrix);
  R.rotMatrix[0][0] = 1;
  // The product is -1 before the shift. A division by 4096 would give 0 here, so this tells an
  // arithmetic shift from a truncating division.
  R.vector0 = {-1, 0, 0, 0};
  GeoCop_RotTimesV0();
  EXPECT_EQ(R.accum1, -1);
}

TEST_F(GeoCop, ProductsPickTheirInputs) {
  Identity(R.rotMatrix);
  Identity(R.lightMatrix);
  Identity(R.colourMatrix);
  // Row 0 loses its 4096 and becomes 2x, while rows 1 and 2 become 2x + y and 2x + z. With vector1
  // that is 20, 40 and 50, so a product that took the wrong matrix or vector shows up.
  for (auto& row : R.lightMatrix) row[0] = 8192;  // doubles x into every row
  R.vector1 = {10, 20, 30, 0};
  R.vector2 = {-1, -2, -3, 0};
  R.translation[0] = 1000;
  R.backColour[2] = -50;
  GeoCop_RotTimesV1();
  EXPECT_EQ(R.result2, 20);
  GeoCop_RotTimesV2();
  EXPECT_EQ(R.result3, -3);
  GeoCop_LightTimesV1();
  EXPECT_EQ(R.accum1, 20);
  EXPECT_EQ(R.accum2, 40);
  EXPECT_EQ(R.accum3, 20 + 30);
  R.vector2 = {-100, 0, 0, 0};
  GeoCop_LightTimesV2();
  EXPECT_EQ(R.result1, -200);
  GeoCop_LightTimesV1Pos();
  EXPECT_EQ(R.result1, 20);
  R.vector0 = {-100, 0, 0, 0};
  GeoCop_LightTimesV0Pos();
  // The positive form limits the result only: the accumulator still holds -200 while the result is
  // 0.
  EXPECT_EQ(R.accum1, -200);
  EXPECT_EQ(R.result1, 0);
  GeoCop_ColourTimesV1PlusBack();
  EXPECT_EQ(R.accum3, 30 - 50);
  GeoCop_ColourTimesV1PlusBackPos();
  EXPECT_EQ(R.result3, 0);
  GeoCop_ColourTimesV2PlusBack();
  EXPECT_EQ(R.accum1, -100);
  R.vector0 = {5, 6, 7, 0};
  GeoCop_ColourTimesV0PlusBack();
  EXPECT_EQ(R.accum3, 7 - 50);
  GeoCop_ColourTimesV0();
  EXPECT_EQ(R.accum3, 7);
  R.vector0 = {5, 6, -70, 0};
  GeoCop_ColourTimesV0PlusBackPos();
  EXPECT_EQ(R.result3, 0);
  // The translation is added after the shift, in whole units: 5 + 1000 = 1005.
  GeoCop_RotTimesV0PlusTrans();
  EXPECT_EQ(R.accum1, 1005);
  R.vector0 = {6, 6, 6, 0};
  GeoCop_RotTimesV0PlusTransB();
  EXPECT_EQ(R.accum1, 1006);
  GeoCop_LightTimesV0();
  EXPECT_EQ(R.accum2, 6 + 12);
}

TEST_F(GeoCop, ResultProductsReadResultsFirst) {
  // Swap x and y: every row reads the old results, not half-written ones.
  R.rotMatrix[0][1] = 4096;
  R.rotMatrix[1][0] = 4096;
  R.rotMatrix[2][2] = 4096;
  SetResults(11, 22, 33);
  GeoCop_RotTimesResults();
  EXPECT_EQ(R.result1, 22);
  EXPECT_EQ(R.result2, 11);
  EXPECT_EQ(R.result3, 33);
  R.translation[2] = -3;
  // The results now hold the swapped (22, 11, 33). They are swapped back and translated to (11,
  // 22, 30), which is the input of the next call.
  GeoCop_RotTimesResultsPlusTrans();
  EXPECT_EQ(R.result3, 30);
  GeoCop_RotTimesResultsNoShift();
  EXPECT_EQ(R.accum1, 22 * 4096);
  // 22 * 4096 is 90112, so the result saturates. The results are therefore set afresh before the
  // light products.
  EXPECT_EQ(R.result1, 32767);
  Identity(R.lightMatrix);
  SetResults(22, 11, 30);
  // The light product takes the same translation as the rotation: 30 - 3 = 27. The call after it
  // leaves 27 alone, where a second translation would give 24.
  GeoCop_LightTimesResultsPlusTrans();
  EXPECT_EQ(R.accum3, 27);
  GeoCop_LightTimesResults();
  EXPECT_EQ(R.accum3, 27);
  Identity(R.colourMatrix);
  R.backColour[0] = 100;
  GeoCop_ColourTimesResultsPlusBack();
  EXPECT_EQ(R.accum1, R.result1);
  EXPECT_EQ(R.accum1, 122);
  GeoCop_ColourTimesResultsNoShift();
  EXPECT_EQ(R.accum1, 122 * 4096);
}

TEST_F(GeoCop, SelectorRunsOnlyItsThreeCases) {
  Identity(R.rotMatrix);
  R.vector0 = {1, 2, 3, 0};
  SetResults(7, 8, 9);
  // The snapshot is compared byte by byte, so an unsupported selector has to leave the whole
  // register file alone, not just the accumulators.
  GeoCopRegisterFile before = R;
  GeoCop_RotTimesSelect(0, 0, 1, 0, 0);
  EXPECT_EQ(std::memcmp(&before, &R, sizeof R), 0);
  GeoCop_RotTimesSelect(2, 0, 0, 0, 0);
  EXPECT_EQ(std::memcmp(&before, &R, sizeof R), 0);
  // With 0 first, a third argument of 3 takes the results as input and 0 takes vector0, both
  // without the shift: 7 * 4096, then 2 * 4096.
  GeoCop_RotTimesSelect(0, 0, 3, 0, 0);
  EXPECT_EQ(R.accum1, 7 * 4096);
  GeoCop_RotTimesSelect(0, 0, 0, 0, 0);
  EXPECT_EQ(R.accum2, 2 * 4096);
  // With 1 first, the product is shifted and reads vector0 even though the third argument is 3.
  // The results hold 12288 in the third place by now, so 3 can only come from vector0.z. The 9s
  // show that the other arguments do not matter in this case.
  GeoCop_RotTimesSelect(1, 9, 3, 9, 9);
  EXPECT_EQ(R.accum3, 3);
}

TEST_F(GeoCop, ColourInterpolation) {
  // Start (100, 0, 255), end (200, 100, 55), half way.
  SetAccum(100 * 16, 0, 255 * 16);
  // The results hold end minus start, in the same sixteenths as the accumulators, and result0 is
  // the fraction, with 4096 as 1.0. For red, 1600 + (1600 * 2048 >> 12) = 2400, and 2400 >> 4 =
  // 150.
  SetResults(100 * 16, 100 * 16, -200 * 16);
  R.result0 = 2048;
  GeoCop_AccumulateScaled();
  EXPECT_EQ(R.colourQueue[2].r, 150);
  EXPECT_EQ(R.colourQueue[2].g, 50);
  EXPECT_EQ(R.colourQueue[2].b, 155);
  EXPECT_EQ(R.colourQueue[2].code, 0);
  SetResults(-3, 4, 5);
  R.result0 = 4096;
  GeoCop_ScaleResults();
  EXPECT_EQ(R.accum1, -3);
  // The first scaling by 1.0 wrote -3 back to the results, so this one computes -3 * 2048 >> 12,
  // which is -1.5 rounded down to -2.
  R.result0 = 2048;
  GeoCop_ScaleResults();
  EXPECT_EQ(R.accum1, -2);  // toward minus infinity
  SetAccum(1, 1, 1);
  SetResults(2, 3, -4);
  R.result0 = 10;
  // Here the product is added whole: 1 + 2 * 10 = 21 and 1 - 4 * 10 = -39.
  GeoCop_AccumulateScaledNoShift();
  EXPECT_EQ(R.accum1, 21);
  EXPECT_EQ(R.accum3, -39);
}

TEST_F(GeoCop, SquaresAndOuterProducts) {
  SetResults(-200, 3, 32767);
  GeoCop_SquareResults();
  EXPECT_EQ(R.accum1, 40000);
  EXPECT_EQ(R.result1, 32767);
  EXPECT_EQ(R.result2, 9);
  // The largest positive result squared still fits in 32 bits, so the accumulator is exact even
  // where the 16-bit result saturates.
  EXPECT_EQ(R.accum3, 32767 * 32767);
  // x cross y through the diagonal.
  R.rotMatrix[0][0] = 4096;
  R.rotMatrix[1][1] = 0;
  R.rotMatrix[2][2] = 0;
  SetResults(0, 4096, 0);
  GeoCop_OuterProduct();
  EXPECT_EQ(R.accum1, 0);
  EXPECT_EQ(R.accum2, 0);
  EXPECT_EQ(R.accum3, 4096);
  SetResults(0, 4096, 0);
  GeoCop_OuterProductNoShift();
  EXPECT_EQ(R.accum3, 1 << 24);
  EXPECT_EQ(R.result3, 32767);
  R.rotMatrix[0][0] = 1;
  R.rotMatrix[1][1] = 2;
  R.rotMatrix[2][2] = 3;
  SetResults(4, 5, 6);
  GeoCop_OuterProductNoShift();
  EXPECT_EQ(R.accum1, 6 * 2 - 5 * 3);
  EXPECT_EQ(R.accum2, 4 * 3 - 6 * 1);
  EXPECT_EQ(R.accum3, 5 * 1 - 4 * 2);
  // The previous call left (-3, 6, -3) in the results, so the first component is -3 * 2 - 6 * 3 =
  // -24, and -24 >> 12 is -1.
  GeoCop_OuterProduct();
  EXPECT_EQ(R.accum1, -1);  // (-3 and later inputs) >> 12
}

// Adds an identity rotation and a simple view to the zeroed registers. With distance 256, a point
// at depth 256 keeps its x and y, and the screen offset is then added.
class Projection : public GeoCop {
 protected:
  void SetUp() override {
    GeoCop::SetUp();
    Identity(R.rotMatrix);
    R.projDistance = 256;
    R.screenOffsetX = 320;
    R.screenOffsetY = 240;
  }
};

TEST_F(Projection, RotTransPersProjects) {
  R.vector0 = {100, -50, 256, 0};
  R.screenQueue[0] = {9, 9};
  R.depthQueue[1] = 77;
  GeoCop_RotTransPers();
  // The single-point form puts its depth in the last slot and leaves slot 1 as it was. The old
  // entry in screen slot 0, on the other hand, does not survive the call.
  EXPECT_EQ(R.depthQueue[3], 256u);
  EXPECT_EQ(R.depthQueue[1], 77u);
  EXPECT_EQ(R.screenQueue[0].x, 0);
  // The scale is 256 * 4096 / 256 = 4096, so x = 100 + 320 = 420 and y = -50 + 240 = 190. The
  // packed screen word holds x in the low half and y in the high half.
  EXPECT_EQ(R.screenQueue[2].x, 420);
  EXPECT_EQ(R.screenQueue[2].y, 190);
  EXPECT_EQ(GeoCop_ScreenWord(2), 420u | (190u << 16));
  // Depth 512: q = 2048; -50 * 2048 >> 12 = -25.
  R.translation[2] = 256;
  GeoCop_RotTransPers();
  EXPECT_EQ(R.screenQueue[2].x, 370);
  EXPECT_EQ(R.screenQueue[2].y, 215);
}

TEST_F(Projection, NegativeDepthGivesOriginButKeepsAccumulators) {
  R.vector0 = {100, 100, 50, 0};
  // The depth is 50 - 100 = -50. The slot is limited to 0 and the screen point becomes (0, 0)
  // without the screen offset, but the accumulator and result keep -50 for callers that need the
  // real depth.
  R.translation[2] = -100;
  R.screenQueue[2] = {5, 5};
  GeoCop_RotTransPers();
  EXPECT_EQ(R.accum3, -50);
  EXPECT_EQ(R.result3, -50);
  EXPECT_EQ(R.depthQueue[3], 0u);
  EXPECT_EQ(R.screenQueue[2].x, 0);
  EXPECT_EQ(R.screenQueue[2].y, 0);
  // A depth past 65535 saturates in the slot only.
  R.translation[2] = 70000;
  GeoCop_RotTransPers();
  EXPECT_EQ(R.accum3, 70050);
  EXPECT_EQ(R.depthQueue[3], 65535u);
}

// The sum of the projected coordinate and the offset is cut to 16 bits before it is limited to the
// screen range. A point far to the right can therefore land on the left edge, and limiting first
// would give 1023 instead.
TEST_F(Projection, ReduceToSixteenBitsThenSaturate) {
  const struct {
    uint32_t offsetX;
    int16_t one, three;
  } cases[] = {
      {40000 - 32767, -1024, -1023},  // 40000 wraps to -25536
      {65636 - 32767, 100, 100},      // 65636 wraps into range
      {33000 - 32767, -1024, -1023},  // 33000 wraps to -32536
      {1023 - 32767 + 65536, 1023, 1023},
      {1100 - 32767 + 65536, 1023, 1023},
      {0, 1023, 1023},                // 32767 itself
  };
  for (auto c : cases) {
    R.projDistance = 256;
    R.screenOffsetX = c.offsetX;
    R.vector0 = {32767, 0, 256, 0};
    GeoCop_RotTransPers();
    EXPECT_EQ(R.screenQueue[2].x, c.one) << c.offsetX;
    // The same vertex goes in three times, so the first and last slots must agree.
    R.vector1 = R.vector0;
    R.vector2 = R.vector0;
    GeoCop_RotTransPers3();
    EXPECT_EQ(R.screenQueue[0].x, c.three) << c.offsetX;
    EXPECT_EQ(R.screenQueue[2].x, c.three) << c.offsetX;
  }
}

TEST_F(Projection, RotTransPers3) {
  R.vector0 = {0, 0, 256, 0};
  R.vector1 = {10, 10, -5, 0};  // behind: stays (0, 0)
  // Depth 512 halves the offsets from the centre: -64 becomes -32 and gives x = 288, and 64
  // becomes 32 and gives y = 272.
  R.vector2 = {-64, 64, 512, 0};
  R.depthQueue[3] = 99;
  R.screenQueue[1] = {4, 4};
  GeoCop_RotTransPers3();
  EXPECT_EQ(R.depthQueue[0], 256u);
  EXPECT_EQ(R.depthQueue[1], 0u);
  EXPECT_EQ(R.depthQueue[2], 512u);
  // The three-point form fills depth slots 0 to 2 and clears slot 3, so the old 99 must be gone.
  EXPECT_EQ(R.depthQueue[3], 0u);
  EXPECT_EQ(R.screenQueue[0].x, 320);
  EXPECT_EQ(R.screenQueue[1].x, 0);
  EXPECT_EQ(R.screenQueue[1].y, 0);
  EXPECT_EQ(R.screenQueue[2].x, 288);
  EXPECT_EQ(R.screenQueue[2].y, 272);
  // The accumulators and results are those of the last vertex, since the three share one set.
  EXPECT_EQ(R.accum3, 512);
  EXPECT_EQ(R.result1, -64);
}

TEST_F(GeoCop, NormalClipAndAverageDepth) {
  R.screenQueue[0] = {0, 0};
  R.screenQueue[1] = {10, 0};
  R.screenQueue[2] = {0, 10};
  // The value is the cross product of the two edges from the first screen point, 10 * 10 - 0 * 0 =
  // 100. Swapping two corners reverses the winding and only flips the sign.
  GeoCop_NormalClip();
  EXPECT_EQ(R.accum0, 100);
  EXPECT_EQ(R.facing, 100);
  std::swap(R.screenQueue[1], R.screenQueue[2]);
  GeoCop_NormalClip();
  EXPECT_EQ(R.facing, -100);
  R.depthQueue[0] = 16;
  R.depthQueue[1] = 16;
  R.depthQueue[2] = 65535;
  R.depthQueue[3] = 1;
  GeoCop_AverageDepth4();
  // The sum of the four depths is divided by 16, which is a quarter of their mean: 65568 / 16 =
  // 4098.
  EXPECT_EQ(R.accum0, (16 + 16 + 65535 + 1) / 16);
  EXPECT_EQ(R.otDepth, (16 + 16 + 65535 + 1) / 16);
}

// Counts how many top bits equal the sign bit, that bit included. 255 has 24 leading zeros and
// -256 has 24 leading ones.
TEST_F(GeoCop, CountLeadingBits) {
  const struct {
    int32_t v, bits;
  } cases[] = {{1, 31}, {-1, 32}, {1 << 30, 1}, {-(1 << 30), 2}, {INT32_MAX, 1}, {INT32_MIN, 1},
               {255, 24}, {-256, 24}};
  for (auto c : cases) {
    GeoCop_CountLeadingBits(c.v);
    EXPECT_EQ(R.leadingBits, c.bits) << c.v;
  }
}

TEST_F(GeoCop, Loaders) {
  CompactTransform t{};
  Identity(t.m);
  t.m[0][1] = -5;
  t.t[0] = -7;
  t.t[2] = 32767;
  GeoCop_LoadRotTrans(&t);
  EXPECT_EQ(R.rotMatrix[0][1], -5);
  // The compact form stores 16-bit translations, and negative ones must keep their sign when
  // widened to the 32-bit register.
  EXPECT_EQ(R.translation[0], -7);
  EXPECT_EQ(R.translation[2], 32767);
  // The position has 12 fraction bits, which the loader shifts away rounding down: 12288 gives 3,
  // -1 stays -1 and 4095 gives 0. The back colour below is loaded without a shift.
  const int32_t pos[3] = {4096 * 3, -1, 4095};
  GeoCop_LoadTranslation(pos);
  EXPECT_EQ(R.translation[0], 3);
  EXPECT_EQ(R.translation[1], -1);
  EXPECT_EQ(R.translation[2], 0);
  const int32_t col[3] = {1, -2, 300};
  GeoCop_LoadBackColour(col);
  EXPECT_EQ(R.backColour[2], 300);
  int16_t m[3][3] = {{0, 4096, 0}, {4096, 0, 0}, {0, 0, 8192}};
  SetResults(1, 2, 3);
  // Uses the matrix passed in: its first two rows swap x and y and its third doubles z, so (1, 2,
  // 3) becomes (2, 1, 6).
  GeoCop_RotateResults(m);
  EXPECT_EQ(R.result1, 2);
  EXPECT_EQ(R.result2, 1);
  EXPECT_EQ(R.result3, 6);
}

// The part transform runs first and its output feeds the world transform: 10 + 100 = 110, then 110
// * 2 + 5 = 225. The world matrix and translation are held in the colour matrix and back colour
// registers, so whatever was there before is lost.
TEST_F(GeoCop, RotateAndLightVertexChainsTwoTransforms) {
  CompactTransform part{};
  Identity(part.m);
  part.t[0] = 100;
  MatrixRecord world{};
  Identity(world.m);
  world.m[0][0] = 8192;
  world.t[0] = 5;
  world.t[1] = -6;
  const int16_t point[3] = {10, 20, 30};
  GeoCop_RotateAndLightVertex(point, &part, &world);
  EXPECT_EQ(R.vector0.x, 10);
  EXPECT_EQ(R.translation[0], 100);
  EXPECT_EQ(R.backColour[1], -6);
  EXPECT_EQ(R.accum1, 110 * 2 + 5);
  EXPECT_EQ(R.accum2, 20 - 6);
  EXPECT_EQ(R.accum3, 30);
  EXPECT_EQ(R.colourMatrix[0][0], 8192);
}

TEST_F(Projection, ProjectSegmentDepthKey) {
  R.projDistance = 256;
  int32_t camera[4] = {0, 0, 0, 0};
  int32_t seg[12] = {0, 0, 20000 << 12, 0, 0, 16000 << 12};
  // The key is a quarter of the smaller depth, limited to 4095: 16000 / 4 = 4000. In the next
  // segment the smaller depth is 20000, and 5000 is cut to 4095.
  EXPECT_EQ(GeoCop_ProjectSegment(seg, camera), 4000);
  EXPECT_EQ(seg[8], 0);
  EXPECT_EQ(seg[9], 4096);
  EXPECT_EQ(seg[10], 20000);
  EXPECT_EQ(seg[11], 16000);
  EXPECT_EQ(static_cast<uint32_t>(seg[6]), 320u | (240u << 16));
  int32_t seg2[12] = {0, 0, 20000 << 12, 0, 0, 30000 << 12};
  EXPECT_EQ(GeoCop_ProjectSegment(seg2, camera), 4095);
  // The camera position (words 1..3) is taken off in whole units.
  int32_t cam2[4] = {-1, 10, 0, 1000};
  int32_t seg3[12] = {10 << 12, 0, 2000 << 12, (10 << 12) + 4095, 0, 1400 << 12};
  // The depths are 2000 - 1000 = 1000 and 1400 - 1000 = 400, so the key is 400 / 4 = 100. The
  // fraction of 4095 in the second x is dropped before the subtraction.
  EXPECT_EQ(GeoCop_ProjectSegment(seg3, cam2), 100);
  EXPECT_EQ(seg3[10], 1000);
  EXPECT_EQ(seg3[11], 400);
  // Equal or negative depths come back as they are.
  int32_t seg4[12] = {0, 0, 0, 0, 0, -(8 << 12)};
  // The key has no lower limit at zero: the smaller depth is -8, and a quarter of it is -2.
  EXPECT_EQ(GeoCop_ProjectSegment(seg4, camera), -2);
}

TEST_F(GeoCop, TransformVertexList) {
  alignas(4) unsigned char model[28 + 16] = {};
  GeoCopVertexEntry out[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  const int32_t zero[3] = {0, 0, 0};
  Identity(R.lightMatrix);
  // With a count of zero the output entries are untouched and the return value is the full
  // starting mask, from which each vertex can only remove bits.
  EXPECT_EQ(GeoCop_TransformVertexList(model, out, 100, zero), 0x60F);
  EXPECT_EQ(out[0].x, 1);
  EXPECT_EQ(out[0].flags, 4);

  const uint16_t count = 2;
  // The vertex count is a 16-bit value at byte 2 of the model, and the vertices follow a 28-byte
  // header at 8 bytes each. Copying bytes avoids reading or writing the buffer through another
  // type.
  std::memcpy(model + 2, &count, 2);
  const int16_t verts[8] = {-10, 20, 300, 0, -5, 0, 50, 0};
  std::memcpy(model + 28, verts, sizeof verts);
  const int32_t offset[3] = {0, 0, 10};
  R.translation[1] = 40000;  // accumulators are stored unsaturated (low 16 bits)
  // The return value is the AND of the vertex flags. Bit 8 is set for the first vertex, with z
  // 310, but not for the second, with z 60, so it drops out of the result.
  EXPECT_EQ(GeoCop_TransformVertexList(model, out, 100, offset), 4 | 0x200);
  EXPECT_EQ(out[0].x, -10);
  // The sum 20 + 40000 = 40020 is stored as its low 16 bits, -25516, where a saturated store would
  // give 32767.
  EXPECT_EQ(out[0].y, static_cast<int16_t>(40020));
  EXPECT_EQ(out[0].z, 310);
  EXPECT_EQ(out[0].flags, 4 | 8 | 0x200);
  EXPECT_EQ(out[1].flags, 4 | 0x200);
}

}  // namespace

namespace {

// A random stream and the projection registers filled from it: small or
// full-range matrix elements and translations by the round's bits, the
// distance within the register's 16 bits unless `wideDistance`.
struct RandomRegisters {
  uint32_t seed;
  // Unsigned arithmetic wraps by definition, so a fixed seed gives the same sequence on each run
  // and a failing round can be repeated.
  uint32_t Next() {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  }
  // Takes the upper half of the word, because the low bits of a generator modulo a power of two
  // repeat after short periods.
  int16_t S16() { return static_cast<int16_t>(Next() >> 16); }
  // Bit 0 of the round picks the matrix range, full or about -1.0 to 1.0, and bit 1 the
  // translation range, full or -8192..8191. Tests that use these bits for their own choices tie
  // them to these ranges.
  void Fill(int round, bool wideDistance) {
    GeoCopRegisterFile& r = GeoCopRegisters;
    for (auto& row : r.rotMatrix)
      for (int16_t& e : row) e = (round & 1) ? S16() : static_cast<int16_t>(S16() >> 3);
    for (int32_t& t : r.translation)
      t = (round & 2) ? static_cast<int32_t>(Next()) : static_cast<int32_t>(Next() >> 18) - 8192;
    r.projDistance = wideDistance ? Next() : Next() & 0xFFFF;
    r.screenOffsetX = Next() & 0x7FF;
    r.screenOffsetY = Next() & 0x7FF;
  }
};

// The inline one-point projection leaves nothing in the registers but must
// give what the operations leave there, for any matrix, translation and
// point, overflowing sums and points behind the eye included.
TEST(GeoCopProjectPoint, MatchesTheRegisterOperations) {
  GeoCopRegisterFile& r = GeoCopRegisters;
  RandomRegisters random{12345};
  for (int round = 0; round < 20000; ++round) {
    random.Fill(round, false);
    GeoCopVector v[3];
    for (GeoCopVector& p : v)
      p = {(round & 4) ? random.S16() : static_cast<int16_t>(random.S16() >> 4), random.S16(), random.S16(), 0};
    r.vector0 = v[0];
    GeoCop_RotTransPers();
    // Without a fourth argument the lower screen limit is that of the single-point operation. The
    // comparison with the three-point form has to pass -1023.
    const GeoCopPoint one = GeoCop_ProjectPoint(v[0].x, v[0].y, v[0].z);
    ASSERT_EQ(one.accum[0], r.accum1) << round;
    ASSERT_EQ(one.accum[1], r.accum2) << round;
    ASSERT_EQ(one.accum[2], r.accum3) << round;
    ASSERT_EQ(one.screen, GeoCop_ScreenWord(2)) << round;
    r.vector0 = v[0];
    r.vector1 = v[1];
    r.vector2 = v[2];
    GeoCop_RotTransPers3();
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(GeoCop_ProjectPoint(v[k].x, v[k].y, v[k].z, -1023).screen, GeoCop_ScreenWord(k)) << round << " " << k;
    // Only the last point can be compared here, as the three-point operation overwrites the
    // accumulators of the first two.
    ASSERT_EQ(GeoCop_ProjectPoint(v[2].x, v[2].y, v[2].z, -1023).accum[2], r.accum3) << round;
  }
}

// The projection's quotient taken through doubles: for every depth it can
// divide by and numerators over the whole range the register allows, the
// truncated double quotient is the integer one.
TEST(GeoCopProjectPoint, DoubleQuotientIsTheIntegerOneForEveryDepth) {
  const int32_t numerators[] = {INT32_MAX, INT32_MIN + 1, 65535 * 4096, 65521 * 4096, 320 * 4096, 4096, -4096, 1};
  // A 32-bit numerator is exact in a double. A quotient that is not whole lies at least 1/65535
  // from the next integer, while doubles below 2^31 are at most 2^-22 apart, so rounding cannot
  // carry it across.
  for (int32_t n : numerators)
    for (int32_t depth = 1; depth <= 65535; ++depth)
      ASSERT_EQ(static_cast<int32_t>(static_cast<double>(n) / static_cast<double>(depth)), n / depth) << n << " " << depth;
}

}  // namespace

namespace {

// The list projection, in both its builds, gives point by point what the
// one-point projection gives, for lists of every length around its
// eight-point steps and for both screen limits, with points behind the eye
// and past the depth range.
TEST(GeoCopProjectPoints, MatchesTheOnePointProjection) {
  RandomRegisters random{777};
  for (int round = 0; round < 3000; ++round) {
    random.Fill(round, (round & 8) != 0);
    // 23 shares no factor with 32, so over the rounds each length meets each combination of the
    // five low bits that choose the ranges, the distance and the limit.
    const int n = round % 23;  // 0 to 22: whole steps, tails, both
    const int32_t lo = (round & 16) ? -1023 : -1024;
    int16_t x[23], y[23], z[23];
    for (int i = 0; i < n; ++i) {
      x[i] = (round & 4) ? random.S16() : static_cast<int16_t>(random.S16() >> 4);
      y[i] = random.S16();
      z[i] = (i % 5 == 0) ? 0 : random.S16();
    }
    // Both builds get the same inputs and fresh output arrays, and each is compared with the
    // one-point result, so an error they share would still show.
    for (auto* project : {GeoCop_ProjectPoints, GeoCop_ProjectPointsGeneric}) {
      int32_t a0[23], a1[23], a2[23];
      uint32_t screen[23];
      project(x, y, z, n, lo, a0, a1, a2, screen);
      for (int i = 0; i < n; ++i) {
        const GeoCopPoint one = GeoCop_ProjectPoint(x[i], y[i], z[i], lo);
        ASSERT_EQ(a0[i], one.accum[0]) << round << " " << i;
        ASSERT_EQ(a1[i], one.accum[1]) << round << " " << i;
        ASSERT_EQ(a2[i], one.accum[2]) << round << " " << i;
        ASSERT_EQ(screen[i], one.screen) << round << " " << i;
      }
    }
  }
}

// The projection of placed positions gives what the one-point projection
// gives for each position shifted, less the origin and kept to 16 bits, for
// both shifts the renderer uses, origins that wrap the low half, and the
// positions read from the sums' own arrays.
TEST(GeoCopProjectPoints, PlacedPositionsMatchTheOnePointProjection) {
  RandomRegisters random{4242};
  for (int round = 0; round < 2000; ++round) {
    random.Fill(round, (round & 8) != 0);
    const int n = round % 23;
    const int32_t lo = (round & 16) ? -1023 : -1024;
    // The shift hangs on the same bit as the matrix range, so a shift of 12 is tried with
    // full-range matrices and a shift of 0 with small ones.
    const int shift = (round & 1) ? 12 : 0;
    const int32_t origin[3] = {random.S16() * 3, (round & 2) ? INT32_MIN + (random.S16() & 0x7FFF) : random.S16(),
                               random.S16() * 60000};
    int32_t px[23], py[23], pz[23];
    for (int i = 0; i < n; ++i) {
      // The wide factor reaches the bottom of the 32-bit range without overflowing: -32768 * 65535
      // - 32768 is exactly INT32_MIN.
      px[i] = random.S16() * ((round & 4) ? 65535 : 4096) + random.S16();
      py[i] = random.S16() * 4096;
      pz[i] = (i % 5 == 0) ? 0 : random.S16() * 40000 - random.S16();
    }
    for (auto* project : {GeoCop_ProjectPlaced, GeoCop_ProjectPlacedGeneric}) {
      for (bool inPlace : {false, true}) {
        int32_t a0[23], a1[23], a2[23];
        uint32_t screen[23];
        // In place, the outputs overwrite the positions, so an implementation must read the
        // positions of a step before it stores that step's sums. px, py and pz stay unchanged for
        // the comparison below.
        if (inPlace) {
          std::memcpy(a0, px, sizeof a0);
          std::memcpy(a1, py, sizeof a1);
          std::memcpy(a2, pz, sizeof a2);
          project(a0, a1, a2, shift, origin, n, lo, a0, a1, a2, screen);
        } else {
          project(px, py, pz, shift, origin, n, lo, a0, a1, a2, screen);
        }
        for (int i = 0; i < n; ++i) {
          // Shifts first, then subtracts as unsigned so that a far origin wraps instead of
          // overflowing, and keeps the low 16 bits. With a shifted position of 10 and an origin of
          // INT32_MIN + 7, the low half is 3.
          auto low = [&](int32_t p, int32_t o) {
            return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(p >> shift) - static_cast<uint32_t>(o)));
          };
          const GeoCopPoint one =
              GeoCop_ProjectPoint(low(px[i], origin[0]), low(py[i], origin[1]), low(pz[i], origin[2]), lo);
          ASSERT_EQ(a0[i], one.accum[0]) << round << " " << i;
          ASSERT_EQ(a1[i], one.accum[1]) << round << " " << i;
          ASSERT_EQ(a2[i], one.accum[2]) << round << " " << i;
          ASSERT_EQ(screen[i], one.screen) << round << " " << i;
        }
      }
    }
  }
}

}  // namespace
