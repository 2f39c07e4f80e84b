// Geometry coprocessor emulation. Products are 16x16 in 32 bits, summed with
// wrap-around, shifted arithmetically, saturated only into result registers.
#include "pc/geocop.h"

#include <cstring>

#include "pc/matrix.h"

// Carries out matrix products, perspective projection and related vector steps on one global
// register record. A caller fills the input registers, calls an operation, then reads the raw
// accumulators, the saturated results or the queues. The results also serve as an input vector, so
// operations chain and their order matters: each one builds on what the last left behind. Matrix
// products run through Product, and single points through TransformPoint and Project. The batch
// projectors at the end read the rotation, translation, projection distance and screen offsets
// from the record but write their output to the caller's arrays.
GeoCopRegisterFile GeoCopRegisters;

namespace {

constexpr GeoCopRegisterFile& R = GeoCopRegisters;

// Sums are formed unsigned because signed overflow is undefined in C++; this turns the bits back
// into a signed value, so 0x7FFFFFFF + 1 becomes -2147483648.
inline int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

inline int32_t Sat(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Row i of m times (a, b, c), summed in wrapping 32-bit arithmetic.
inline int32_t Row(const int16_t (*m)[3], int i, int32_t a, int32_t b, int32_t c) {
  // The factors must fit in 16 bits: each signed product is then at most 2^30 in size, but three
  // of them can pass 2^31, so the sum is taken unsigned.
  uint32_t s = static_cast<uint32_t>(m[i][0] * a) + static_cast<uint32_t>(m[i][1] * b) +
               static_cast<uint32_t>(m[i][2] * c);
  return Wrap(s);
}

// Chooses the lower bound of the result registers, -32768 or 0. The accumulators get the same
// values either way.
enum Limit { kSigned, kPositive };

// Common path of the matrix operations. The optional vector is added after the shift, so it must
// be in the scale of the shifted sum. With an element of 4096 and an input of 100 the product is
// 409600: shifted it gives 100, unshifted the accumulator keeps 409600 and the result saturates at
// 32767.
void Product(const int16_t (*m)[3], int32_t a, int32_t b, int32_t c, bool shift,
             const int32_t* add, Limit limit) {
  int32_t acc[3];
  for (int i = 0; i < 3; ++i) {
    int32_t v = Row(m, i, a, b, c);
    // The arithmetic shift rounds towards minus infinity, so a sum of -1 stays -1 instead of
    // becoming 0.
    if (shift) v >>= 12;
    if (add) v = Wrap(static_cast<uint32_t>(v) + static_cast<uint32_t>(add[i]));
    acc[i] = v;
  }
  R.accum1 = acc[0];
  R.accum2 = acc[1];
  R.accum3 = acc[2];
  if (limit == kSigned)
    GeoCop_ClampResults();
  else
    GeoCop_ClampResultsPositive();
}

inline void ProductV(const int16_t (*m)[3], const GeoCopVector& v, bool shift, const int32_t* add,
                     Limit limit) {
  Product(m, v.x, v.y, v.z, shift, add, limit);
}

// The results are passed by value before Product overwrites them, which lets one register triple
// be both input and output.
inline void ProductR(const int16_t (*m)[3], bool shift, const int32_t* add, Limit limit) {
  Product(m, R.result1, R.result2, R.result3, shift, add, limit);
}

// Rotate, translate and saturate one vector; returns the depth 0..65535.
// Straight-line: this runs for every projected vertex.
inline int32_t TransformPoint(const GeoCopVector& v) {
  const int16_t (*m)[3] = R.rotMatrix;
  const int32_t x = v.x, y = v.y, z = v.z;
  const int32_t a1 = Wrap(static_cast<uint32_t>(R.translation[0]) +
                          static_cast<uint32_t>(Row(m, 0, x, y, z) >> 12));
  const int32_t a2 = Wrap(static_cast<uint32_t>(R.translation[1]) +
                          static_cast<uint32_t>(Row(m, 1, x, y, z) >> 12));
  const int32_t a3 = Wrap(static_cast<uint32_t>(R.translation[2]) +
                          static_cast<uint32_t>(Row(m, 2, x, y, z) >> 12));
  // The unsaturated sums are kept as well, since callers read the depth and its sign from accum3.
  R.accum1 = a1;
  R.accum2 = a2;
  R.accum3 = a3;
  R.result1 = static_cast<int16_t>(Sat(a1, -32768, 32767));
  R.result2 = static_cast<int16_t>(Sat(a2, -32768, 32767));
  R.result3 = static_cast<int16_t>(Sat(a3, -32768, 32767));
  // Depth is clamped from the raw sum and not from result3, so depths from 32768 to 65535 survive
  // although result3 stops at 32767. A point at or behind the eye plane gives 0, which callers
  // must test before dividing.
  return Sat(a3, 0, 65535);
}

// Project the current results at a depth into a screen point, saturated to lo..1023.
inline GeoCopScreenPoint Project(int32_t depth, int32_t lo) {
  // Depth must not be 0. The quotient is a 4.12 scale: distance 512 at depth 1024 gives 2097152 /
  // 1024 = 2048, or one half, so a result1 of 100 lands 50 units from the screen offset.
  int32_t q = static_cast<int32_t>(R.projDistance * 4096u) / depth;
  // The 16-bit result times a quotient for a small depth can exceed 32 bits, so the multiply wraps
  // unsigned and is made signed again before the shift.
  uint32_t x = R.screenOffsetX + static_cast<uint32_t>(Wrap(static_cast<uint32_t>(R.result1) *
                                                            static_cast<uint32_t>(q)) >> 12);
  uint32_t y = R.screenOffsetY + static_cast<uint32_t>(Wrap(static_cast<uint32_t>(R.result2) *
                                                            static_cast<uint32_t>(q)) >> 12);
  GeoCopScreenPoint p;
  // The low 16 bits are taken as signed before the clamp, so a sum of 40000 turns into -25536 and
  // ends at the low limit, not at 1023.
  p.x = static_cast<int16_t>(Sat(static_cast<int16_t>(x), lo, 1023));
  p.y = static_cast<int16_t>(Sat(static_cast<int16_t>(y), lo, 1023));
  return p;
}

}  // namespace

// Both halves go through uint16_t so that a negative x does not spread its sign bits into y: the
// point (-1, 2) packs to 0x0002FFFF.
uint32_t GeoCop_ScreenWord(int k) {
  const GeoCopScreenPoint& p = R.screenQueue[k];
  return static_cast<uint16_t>(p.x) | (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16);
}

// Leaves the accumulators alone, so the full-width values can still be read after saturation.
void GeoCop_ClampResults() {
  R.result1 = static_cast<int16_t>(Sat(R.accum1, -32768, 32767));
  R.result2 = static_cast<int16_t>(Sat(R.accum2, -32768, 32767));
  R.result3 = static_cast<int16_t>(Sat(R.accum3, -32768, 32767));
}

void GeoCop_ClampResultsPositive() {
  R.result1 = static_cast<int16_t>(Sat(R.accum1, 0, 32767));
  R.result2 = static_cast<int16_t>(Sat(R.accum2, 0, 32767));
  R.result3 = static_cast<int16_t>(Sat(R.accum3, 0, 32767));
}

// Drops four bits from each result and limits it to a byte: 1000 gives 62, while 4080 and above
// give 255 and negatives give 0. All three queue entries receive the same colour.
void GeoCop_SetColourQueue() {
  auto c = [](int16_t r) { return static_cast<uint8_t>(Sat(r >> 4, 0, 255)); };
  uint8_t red = c(R.result1), green = c(R.result2), blue = c(R.result3);
  for (GeoCopColour& e : R.colourQueue) {
    e.r = red;
    e.g = green;
    e.b = blue;
  }
}

// The wrappers from here on differ in matrix, input vector, shift, added vector and lower limit.
// Those that take the results as input depend on the operation called before them.
void GeoCop_RotTimesV0() { ProductV(R.rotMatrix, R.vector0, true, nullptr, kSigned); }
void GeoCop_RotTimesV0NoShift() { ProductV(R.rotMatrix, R.vector0, false, nullptr, kSigned); }
void GeoCop_RotTimesV1() { ProductV(R.rotMatrix, R.vector1, true, nullptr, kSigned); }
void GeoCop_RotTimesV2() { ProductV(R.rotMatrix, R.vector2, true, nullptr, kSigned); }
void GeoCop_RotTimesV0PlusTrans() { ProductV(R.rotMatrix, R.vector0, true, R.translation, kSigned); }
void GeoCop_RotTimesV0PlusTransB() { GeoCop_RotTimesV0PlusTrans(); }
void GeoCop_RotTimesResults() { ProductR(R.rotMatrix, true, nullptr, kSigned); }
void GeoCop_RotTimesResultsNoShift() { ProductR(R.rotMatrix, false, nullptr, kSigned); }
void GeoCop_RotTimesResultsPlusTrans() { ProductR(R.rotMatrix, true, R.translation, kSigned); }
void GeoCop_LightTimesV0() { ProductV(R.lightMatrix, R.vector0, true, nullptr, kSigned); }
// The Pos forms raise negative results to 0, but the accumulators still show the negative sums.
void GeoCop_LightTimesV0Pos() { ProductV(R.lightMatrix, R.vector0, true, nullptr, kPositive); }
void GeoCop_LightTimesV1() { ProductV(R.lightMatrix, R.vector1, true, nullptr, kSigned); }
void GeoCop_LightTimesV1Pos() { ProductV(R.lightMatrix, R.vector1, true, nullptr, kPositive); }
void GeoCop_LightTimesV2() { ProductV(R.lightMatrix, R.vector2, true, nullptr, kSigned); }
void GeoCop_LightTimesResults() { ProductR(R.lightMatrix, true, nullptr, kSigned); }
void GeoCop_LightTimesResultsPlusTrans() { ProductR(R.lightMatrix, true, R.translation, kSigned); }
void GeoCop_ColourTimesV0() { ProductV(R.colourMatrix, R.vector0, true, nullptr, kSigned); }
// The back colour is added after the shift, so it must already be in the scale of the results.
void GeoCop_ColourTimesV0PlusBack() {
  ProductV(R.colourMatrix, R.vector0, true, R.backColour, kSigned);
}
void GeoCop_ColourTimesV0PlusBackPos() {
  ProductV(R.colourMatrix, R.vector0, true, R.backColour, kPositive);
}
void GeoCop_ColourTimesV1PlusBack() {
  ProductV(R.colourMatrix, R.vector1, true, R.backColour, kSigned);
}
void GeoCop_ColourTimesV1PlusBackPos() {
  ProductV(R.colourMatrix, R.vector1, true, R.backColour, kPositive);
}
void GeoCop_ColourTimesV2PlusBack() {
  ProductV(R.colourMatrix, R.vector2, true, R.backColour, kSigned);
}
void GeoCop_ColourTimesResultsNoShift() { ProductR(R.colourMatrix, false, nullptr, kSigned); }
void GeoCop_ColourTimesResultsPlusBack() { ProductR(R.colourMatrix, true, R.backColour, kSigned); }

// A shiftFlag of 1 ignores the selector; with 0 the selector picks vector0 or the results as
// input. Any other combination does nothing and leaves the registers from the previous operation.
void GeoCop_RotTimesSelect(int32_t shiftFlag, int32_t, int32_t selector, int32_t, int32_t) {
  if (shiftFlag == 1)
    GeoCop_RotTimesV0();
  else if (shiftFlag == 0 && selector == 0)
    GeoCop_RotTimesV0NoShift();
  else if (shiftFlag == 0 && selector == 3)
    GeoCop_RotTimesResultsNoShift();
}

// Replaces the results by their product with result0, where 4096 stands for one: a factor of 2048
// turns 1000 into 500. The colour queue is set last because it is taken from the clamped results.
void GeoCop_ScaleResults() {
  int32_t f = R.result0;
  R.accum1 = (R.result1 * f) >> 12;
  R.accum2 = (R.result2 * f) >> 12;
  R.accum3 = (R.result3 * f) >> 12;
  GeoCop_ClampResults();
  GeoCop_SetColourQueue();
}

// Adds the scaled results to whatever the accumulators already hold, so the base must be there
// beforehand: accum1 of 300 with result1 of 1000 and factor 2048 gives 800. The results then hold
// the clamped sums, so a second call scales those and not the first inputs.
void GeoCop_AccumulateScaled() {
  int32_t f = R.result0;
  R.accum1 = Wrap(static_cast<uint32_t>(R.accum1) + static_cast<uint32_t>((R.result1 * f) >> 12));
  R.accum2 = Wrap(static_cast<uint32_t>(R.accum2) + static_cast<uint32_t>((R.result2 * f) >> 12));
  R.accum3 = Wrap(static_cast<uint32_t>(R.accum3) + static_cast<uint32_t>((R.result3 * f) >> 12));
  GeoCop_ClampResults();
  GeoCop_SetColourQueue();
}

// Adds the full products, so the accumulators must already carry the 12 extra fraction bits for
// the sum to be in one scale.
void GeoCop_AccumulateScaledNoShift() {
  int32_t f = R.result0;
  R.accum1 = Wrap(static_cast<uint32_t>(R.accum1) + static_cast<uint32_t>(R.result1 * f));
  R.accum2 = Wrap(static_cast<uint32_t>(R.accum2) + static_cast<uint32_t>(R.result2 * f));
  R.accum3 = Wrap(static_cast<uint32_t>(R.accum3) + static_cast<uint32_t>(R.result3 * f));
  GeoCop_ClampResults();
  GeoCop_SetColourQueue();
}

// A square is at most 2^30 and fits its accumulator, but a result saturates for inputs beyond 181
// in size (181 squared is 32761, 182 squared is 33124). Read the accumulators for exact squares.
void GeoCop_SquareResults() {
  R.accum1 = R.result1 * R.result1;
  R.accum2 = R.result2 * R.result2;
  R.accum3 = R.result3 * R.result3;
  GeoCop_ClampResultsPositive();
}

namespace {
// Cross product of the rotation matrix's diagonal with the results, so the caller places the first
// vector in the diagonal elements. With diagonal (4096, 0, 0) and results (0, 100, 0) the third
// sum is 409600, or 100 after the shift.
void Outer(bool shift) {
  uint32_t d1 = static_cast<uint32_t>(R.rotMatrix[0][0]);
  uint32_t d2 = static_cast<uint32_t>(R.rotMatrix[1][1]);
  uint32_t d3 = static_cast<uint32_t>(R.rotMatrix[2][2]);
  uint32_t r1 = static_cast<uint32_t>(R.result1);
  uint32_t r2 = static_cast<uint32_t>(R.result2);
  uint32_t r3 = static_cast<uint32_t>(R.result3);
  // The difference of two 16-bit products can reach 2^31, hence the unsigned arithmetic on
  // sign-extended values.
  int32_t a1 = Wrap(r3 * d2 - r2 * d3);
  int32_t a2 = Wrap(r1 * d3 - r3 * d1);
  int32_t a3 = Wrap(r2 * d1 - r1 * d2);
  if (shift) {
    a1 >>= 12;
    a2 >>= 12;
    a3 >>= 12;
  }
  R.accum1 = a1;
  R.accum2 = a2;
  R.accum3 = a3;
  GeoCop_ClampResults();
}
}  // namespace

void GeoCop_OuterProductNoShift() { Outer(false); }
void GeoCop_OuterProduct() { Outer(true); }

// Projects vector0 into the last slots, depth 3 and screen point 2, and clears the other two
// screen points. Depth slots 0 to 2 keep their old values.
void GeoCop_RotTransPers() {
  int32_t depth = TransformPoint(R.vector0);
  R.depthQueue[3] = static_cast<uint32_t>(depth);
  R.screenQueue[0] = {0, 0};
  R.screenQueue[1] = {0, 0};
  // Depth 0 cannot be divided by; the point becomes (0, 0), while the accumulators still tell
  // where it lay.
  if (depth == 0) {
    R.screenQueue[2] = {0, 0};
    return;
  }
  R.screenQueue[2] = Project(depth, -1024);
}

// Projects the three vectors into slots 0 to 2. Clearing the queues first leaves (0, 0) for a
// vertex of depth 0 and 0 in depth slot 3. Afterwards the accumulators and results belong to
// vector2.
void GeoCop_RotTransPers3() {
  for (uint32_t& d : R.depthQueue) d = 0;
  for (GeoCopScreenPoint& p : R.screenQueue) p = {0, 0};
  const GeoCopVector* vs[3] = {&R.vector0, &R.vector1, &R.vector2};
  for (int k = 0; k < 3; ++k) {
    int32_t depth = TransformPoint(*vs[k]);
    R.depthQueue[k] = static_cast<uint32_t>(depth);
    if (depth != 0) R.screenQueue[k] = Project(depth, -1023);
  }
}

// Computes twice the signed area of the triangle in the screen queue, so the three points must be
// projected first. (0, 0), (10, 0), (0, 10) gives 100; swapping two points gives -100, and points
// on one line give 0.
void GeoCop_NormalClip() {
  auto u = [](int16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); };
  uint32_t x0 = u(R.screenQueue[0].x), y0 = u(R.screenQueue[0].y);
  uint32_t x1 = u(R.screenQueue[1].x), y1 = u(R.screenQueue[1].y);
  uint32_t x2 = u(R.screenQueue[2].x), y2 = u(R.screenQueue[2].y);
  int32_t v = Wrap(x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1));
  R.accum0 = v;
  R.facing = v;
}

// Dividing the sum of four by 16 gives a quarter of their mean: four depths of 1600 yield 400.
// After GeoCop_RotTransPers3 the fourth slot is 0, so three depths of 1600 yield 300. The largest
// value, 16383, fits otDepth.
void GeoCop_AverageDepth4() {
  uint32_t s = 0;
  for (uint32_t d : R.depthQueue) s += d & 0xFFFFu;
  R.accum0 = static_cast<int32_t>(s / 16);
  R.otDepth = static_cast<uint16_t>(s / 16);
}

// Counts the leading bits equal to the sign bit by inverting negatives first: 1 and -2 both give
// 31. Zero and -1 are handled apart as 32 because __builtin_clz is undefined for 0.
void GeoCop_CountLeadingBits(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value < 0 ? ~value : value);
  R.leadingBits = v == 0 ? 32 : __builtin_clz(v);
}

// The pose's translation is already in whole units, so it is widened without a shift, unlike
// GeoCop_LoadTranslation, which drops 12 fraction bits.
void GeoCop_LoadRotTrans(const CompactTransform* transform) {
  std::memcpy(R.rotMatrix, transform->m, sizeof R.rotMatrix);
  for (int i = 0; i < 3; ++i) R.translation[i] = transform->t[i];
}

void GeoCop_LoadTranslation(const int32_t* position) {
  for (int i = 0; i < 3; ++i) R.translation[i] = position[i] >> 12;
}

void GeoCop_LoadBackColour(const int32_t* colour) {
  for (int i = 0; i < 3; ++i) R.backColour[i] = colour[i];
}

// Leaves the given matrix in the rotation register for later operations. memmove allows the caller
// to pass that register itself.
void GeoCop_RotateResults(const int16_t (*matrix)[3]) {
  std::memmove(R.rotMatrix, matrix, sizeof R.rotMatrix);
  GeoCop_RotTimesResults();
}

// Chains two transforms: the pose moves the point, then the second record's matrix and
// translation, held in the colour registers, act on the outcome. The intermediate vector is
// saturated to 16 bits between them. The rotation, translation, colour matrix and back colour
// registers all stay changed afterwards.
void GeoCop_RotateAndLightVertex(const int16_t* point, const CompactTransform* transform,
                                 const MatrixRecord* second) {
  R.vector0.x = point[0];
  R.vector0.y = point[1];
  R.vector0.z = point[2];
  GeoCop_LoadRotTrans(transform);
  GeoCop_LoadBackColour(second->t);
  GeoCop_RotTimesV0PlusTrans();
  std::memmove(R.colourMatrix, second->m, sizeof R.colourMatrix);
  GeoCop_ColourTimesResultsPlusBack();
}

// Projects both ends of a segment with the rotation, translation and screen registers the caller
// has set up. The outputs start at word 6, so the two input points in words 0 to 5 are preserved.
int32_t GeoCop_ProjectSegment(int32_t* segment, const void* camera) {
  int32_t cam[3];
  std::memcpy(cam, static_cast<const unsigned char*>(camera) + 4, sizeof cam);
  int32_t d[2];
  uint32_t p[2];
  for (int k = 0; k < 2; ++k) {
    const int32_t* w = segment + 3 * k;
    // The point drops its 12 fraction bits before the camera's whole-unit position is subtracted:
    // 409600 becomes 100, and a camera at 40 leaves 60. The difference is cut to 16 bits to fit
    // the vector register.
    R.vector0.x = static_cast<int16_t>((w[0] >> 12) - cam[0]);
    R.vector0.y = static_cast<int16_t>((w[1] >> 12) - cam[1]);
    R.vector0.z = static_cast<int16_t>((w[2] >> 12) - cam[2]);
    GeoCop_RotTransPers();
    // Takes the raw sum and not the clamped depth queue entry, so an end behind the eye keeps its
    // negative depth.
    d[k] = R.accum3;
    p[k] = GeoCop_ScreenWord(2);
  }
  segment[6] = static_cast<int32_t>(p[0]);
  segment[7] = static_cast<int32_t>(p[1]);
  segment[8] = 0;
  segment[9] = 4096;
  segment[10] = d[0];
  segment[11] = d[1];
  // The sort key is a quarter of the smaller depth, 250 for depths 1000 and 3000. It is capped at
  // 4095 but has no lower limit, so a negative depth gives a negative key.
  int32_t key = (d[0] < d[1] ? d[0] : d[1]) >> 2;
  return key >= 4096 ? 4095 : key;
}

// Transforms the vertices with the light matrix and the translation register, flags each one by
// the sides it lies on, and returns the flags common to all. A nonzero return means that all
// vertices share a side, so the model can be judged as a whole.
uint16_t GeoCop_TransformVertexList(const void* model, GeoCopVertexEntry* out, int32_t limit,
                                    const int32_t* offset) {
  const unsigned char* bytes = static_cast<const unsigned char*>(model);
  uint16_t count;
  std::memcpy(&count, bytes + 2, sizeof count);
  // Starts with all the flag bits used below set, so that the AND keeps just the shared ones. A
  // model without vertices returns 0x60F.
  uint16_t mask = 0x60F;
  for (uint32_t i = 0; i < count; ++i) {
    int16_t v[3];
    std::memcpy(v, bytes + 28 + 8 * i, sizeof v);
    // The offset is added modulo 2^16, because the product takes its input from the 16-bit result
    // registers.
    R.result1 = static_cast<int16_t>(static_cast<uint32_t>(v[0]) + static_cast<uint32_t>(offset[0]));
    R.result2 = static_cast<int16_t>(static_cast<uint32_t>(v[1]) + static_cast<uint32_t>(offset[1]));
    R.result3 = static_cast<int16_t>(static_cast<uint32_t>(v[2]) + static_cast<uint32_t>(offset[2]));
    GeoCop_LightTimesResultsPlusTrans();
    uint16_t flags = 0;
    // The tests use the full 32-bit sums, before the output entry cuts them to 16 bits. First sums
    // of -5 and 3 set flags 4 and 0x400, which cancel in the mask; a sum of 0 sets neither.
    if (R.accum3 < 0) flags |= 1;
    if (R.accum2 < 0) flags |= 2;
    if (R.accum1 < 0) flags |= 4;
    if (R.accum3 > limit) flags |= 8;
    if (R.accum2 > 0) flags |= 0x200;
    if (R.accum1 > 0) flags |= 0x400;
    out[i].x = static_cast<int16_t>(R.accum1);
    out[i].y = static_cast<int16_t>(R.accum2);
    out[i].z = static_cast<int16_t>(R.accum3);
    out[i].flags = flags;
    mask &= flags;
  }
  return mask;
}

// The helpers below are always inlined into the kernel's clones: the
// argument-passing ABI GCC warns of never applies (GCC warns at the end of
// the file, so the kernel stays last and the warning off to the end).
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
namespace {
using V8i = int32_t __attribute__((vector_size(32)));
using V8u = uint32_t __attribute__((vector_size(32)));
using V8h = int16_t __attribute__((vector_size(16)));
using V8d = double __attribute__((vector_size(64)));

[[gnu::always_inline]] inline V8i Splat(int32_t v) { return V8i{v, v, v, v, v, v, v, v}; }
// Lane-wise v < lo ? lo : (v > hi ? hi : v).
[[gnu::always_inline]] inline V8i ClampLanes(V8i v, V8i lo, V8i hi) {
  // A vector comparison gives all ones in the lanes where it holds and 0 elsewhere, so the masks
  // select without branches. Both come from the original v, and with lo <= hi at most one applies
  // to a lane.
  const V8i below = v < lo, above = v > hi;
  v = (v & ~below) | (lo & below);
  return (v & ~above) | (hi & above);
}
// One screen axis: offset + ((sat16(result) * quotient) >> 12), its low
// half taken as signed and clamped to lo..1023.
[[gnu::always_inline]] inline V8u ScreenAxis(V8u offset, V8i result, V8u quotient, V8i lo) {
  const V8u v = offset + (V8u)((V8i)((V8u)ClampLanes(result, Splat(-32768), Splat(32767)) * quotient) >> 12);
  // Shifting up and back down by 16 sign-extends the low half, as the int16_t cast in Project
  // does. The final mask clears the upper half so that y can be joined above x.
  return (V8u)ClampLanes((V8i)(v << 16) >> 16, lo, Splat(1023)) & 0xFFFFu;
}

// The points as 16-bit coordinates.
struct ShortPoints {
  const int16_t *x, *y, *z;
  // Reads eight points from index i by memcpy, so the arrays need no vector alignment. Load and At
  // must yield the same coordinates, since the kernel uses At for the points left after the last
  // full eight.
  [[gnu::always_inline]] void Load(int i, V8u* vx, V8u* vy, V8u* vz) const {
    V8h hx, hy, hz;
    std::memcpy(&hx, x + i, sizeof hx);
    std::memcpy(&hy, y + i, sizeof hy);
    std::memcpy(&hz, z + i, sizeof hz);
    *vx = (V8u)__builtin_convertvector(hx, V8i);
    *vy = (V8u)__builtin_convertvector(hy, V8i);
    *vz = (V8u)__builtin_convertvector(hz, V8i);
  }
  [[gnu::always_inline]] void At(int i, int16_t* px, int16_t* py, int16_t* pz) const {
    *px = x[i];
    *py = y[i];
    *pz = z[i];
  }
};

// The points as 32-bit positions: each coordinate (v >> shift) - origin,
// its low half taken (the subtraction wraps).
struct PlacedPoints {
  const int32_t *x, *y, *z;
  int shift;
  int32_t ox, oy, oz;
  // The shifts by 16 match the int16_t casts in At: a difference of 40000 becomes -25536 on both
  // paths.
  [[gnu::always_inline]] static V8u Coordinate(const int32_t* p, int shift, int32_t origin) {
    V8i v;
    std::memcpy(&v, p, sizeof v);
    return (V8u)((V8i)(((V8u)(v >> shift) - (uint32_t)origin) << 16) >> 16);
  }
  [[gnu::always_inline]] void Load(int i, V8u* vx, V8u* vy, V8u* vz) const {
    *vx = Coordinate(x + i, shift, ox);
    *vy = Coordinate(y + i, shift, oy);
    *vz = Coordinate(z + i, shift, oz);
  }
  [[gnu::always_inline]] void At(int i, int16_t* px, int16_t* py, int16_t* pz) const {
    *px = static_cast<int16_t>(static_cast<uint32_t>(x[i] >> shift) - static_cast<uint32_t>(ox));
    *py = static_cast<int16_t>(static_cast<uint32_t>(y[i] >> shift) - static_cast<uint32_t>(oy));
    *pz = static_cast<int16_t>(static_cast<uint32_t>(z[i] >> shift) - static_cast<uint32_t>(oz));
  }
};

// Eight points a step; built for any processor and for those with AVX2
// (whole-register multiplies and divisions), which run it about twice as fast.
// Each step reads its points before it stores their sums, so the points may
// lie in a0, a1, a2.
template <class Points>
[[gnu::always_inline]] inline void ProjectPointsBody(const Points& points, int n, int32_t lo, int32_t* a0, int32_t* a1,
                                                     int32_t* a2, uint32_t* screen) {
  const GeoCopRegisterFile& r = GeoCopRegisters;
  // Products and sums wrap as the coprocessor's do: taken unsigned.
  V8u m[3][3], t[3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = (V8u)Splat(r.rotMatrix[i][j]);
    t[i] = (V8u)Splat(r.translation[i]);
  }
  // The numerator of GeoCop_ProjectQuotient, held as a double so that eight quotients come from
  // one vector division. Converting back to integers truncates towards zero, as integer division
  // does.
  const double num = static_cast<double>(static_cast<int32_t>(r.projDistance * 4096u));
  const V8d numerator = {num, num, num, num, num, num, num, num};
  const V8u offX = (V8u)Splat(static_cast<int32_t>(r.screenOffsetX));
  const V8u offY = (V8u)Splat(static_cast<int32_t>(r.screenOffsetY));
  const V8i loScreen = Splat(lo);
  // Two passes: the rotations, then the divisions and screen words. Alone,
  // the second pass is short enough that several steps' divisions overlap.
  const int whole = n - n % 8;
  for (int i = 0; i < whole; i += 8) {
    V8u vx, vy, vz;
    points.Load(i, &vx, &vy, &vz);
    V8i acc[3];
#pragma GCC unroll 3
    // The sum is made signed for the shift, so that negative rows keep their sign, then unsigned
    // again for the wrapping add of the translation.
    for (int k = 0; k < 3; ++k) acc[k] = (V8i)(t[k] + (V8u)((V8i)(m[k][0] * vx + m[k][1] * vy + m[k][2] * vz) >> 12));
    std::memcpy(a0 + i, &acc[0], sizeof acc[0]);
    std::memcpy(a1 + i, &acc[1], sizeof acc[1]);
    std::memcpy(a2 + i, &acc[2], sizeof acc[2]);
  }
  // Takes the sums back from the output arrays, so a0, a1, a2 and screen must not overlap one
  // another.
  for (int i = 0; i < whole; i += 8) {
    V8i acc[3];
    std::memcpy(&acc[0], a0 + i, sizeof acc[0]);
    std::memcpy(&acc[1], a1 + i, sizeof acc[1]);
    std::memcpy(&acc[2], a2 + i, sizeof acc[2]);
    const V8i depth = ClampLanes(acc[2], Splat(0), Splat(65535));
    // Marks the lanes at depth 0. Their divisor becomes 1, and the same mask later sets the whole
    // screen word to 0, as GeoCop_ProjectPoint returns for such a point.
    const V8i none = depth == 0;
    // A lane of depth 0 divides by 1 and is cleared below.
    const V8d q = numerator / __builtin_convertvector(depth | (none & 1), V8d);
    const V8u quotient = (V8u)__builtin_convertvector(q, V8i);
    const V8u s =
        (ScreenAxis(offX, acc[0], quotient, loScreen) | ScreenAxis(offY, acc[1], quotient, loScreen) << 16) & ~(V8u)none;
    std::memcpy(screen + i, &s, sizeof s);
  }
  // Handles the last n % 8 points one by one: for n = 19, points 16 to 18. At reads all three
  // coordinates before the sums are stored, which keeps the arrays reusable here too.
  for (int i = whole; i < n; ++i) {
    int16_t x, y, z;
    points.At(i, &x, &y, &z);
    const GeoCopPoint p = GeoCop_ProjectPoint(x, y, z, lo);
    a0[i] = p.accum[0];
    a1[i] = p.accum[1];
    a2[i] = p.accum[2];
    screen[i] = p.screen;
  }
}

// The target attribute lets the inlined kernel use AVX2 instructions in this function, so it must
// be called only after the processor check.
[[gnu::target("avx2")]] void ProjectPointsAvx2(const int16_t* x, const int16_t* y, const int16_t* z, int n, int32_t lo,
                                               int32_t* a0, int32_t* a1, int32_t* a2, uint32_t* screen) {
  ProjectPointsBody(ShortPoints{x, y, z}, n, lo, a0, a1, a2, screen);
}
[[gnu::target("avx2")]] void ProjectPlacedAvx2(const PlacedPoints& points, int n, int32_t lo, int32_t* a0, int32_t* a1,
                                               int32_t* a2, uint32_t* screen) {
  ProjectPointsBody(points, n, lo, a0, a1, a2, screen);
}
}  // namespace

// Inlines the same kernel without the AVX2 attribute, so it gives the same values on processors
// that lack those instructions.
void GeoCop_ProjectPointsGeneric(const int16_t* x, const int16_t* y, const int16_t* z, int n, int32_t lo, int32_t* a0,
                                 int32_t* a1, int32_t* a2, uint32_t* screen) {
  ProjectPointsBody(ShortPoints{x, y, z}, n, lo, a0, a1, a2, screen);
}

void GeoCop_ProjectPlacedGeneric(const int32_t* px, const int32_t* py, const int32_t* pz, int shift,
                                 const int32_t origin[3], int n, int32_t lo, int32_t* a0, int32_t* a1, int32_t* a2,
                                 uint32_t* screen) {
  ProjectPointsBody(PlacedPoints{px, py, pz, shift, origin[0], origin[1], origin[2]}, n, lo, a0, a1, a2, screen);
}

void GeoCop_ProjectPlaced(const int32_t* px, const int32_t* py, const int32_t* pz, int shift, const int32_t origin[3],
                          int n, int32_t lo, int32_t* a0, int32_t* a1, int32_t* a2, uint32_t* screen) {
  // The processor is queried on the first call and the answer kept, so later calls pay only for a
  // branch.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    ProjectPlacedAvx2(PlacedPoints{px, py, pz, shift, origin[0], origin[1], origin[2]}, n, lo, a0, a1, a2, screen);
  else
    GeoCop_ProjectPlacedGeneric(px, py, pz, shift, origin, n, lo, a0, a1, a2, screen);
}

void GeoCop_ProjectPoints(const int16_t* x, const int16_t* y, const int16_t* z, int n, int32_t lo, int32_t* a0,
                          int32_t* a1, int32_t* a2, uint32_t* screen) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    ProjectPointsAvx2(x, y, z, n, lo, a0, a1, a2, screen);
  else
    GeoCop_ProjectPointsGeneric(x, y, z, n, lo, a0, a1, a2, screen);
}
