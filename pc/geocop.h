// Geometry coprocessor emulation: one global register record and one plain
// function per operation. Game code reads and writes the registers by name.
#pragma once
#include <cstdint>

struct MatrixRecord;  // pc/matrix.h

struct GeoCopColour {
  uint8_t r, g, b, code;
};

struct GeoCopVector {
  int16_t x, y, z, pad;
};

// One 32-bit word on the target: x in the low half.
struct GeoCopScreenPoint {
  int16_t x, y;
};

// Nine 4.12 elements and three whole-unit translations (animation part pose).
struct CompactTransform {
  int16_t m[3][3];
  int16_t t[3];
};

struct GeoCopRegisterFile {
  int32_t accum1, accum2, accum3;      // raw products; accum3 is depth after projection
  int16_t result1, result2, result3;   // saturated; also an input vector
  GeoCopColour colourQueue[3];         // code bytes never written
  int32_t leadingBits;
  uint32_t depthQueue[4];              // unsigned 16-bit in the low half
  int32_t accum0;
  uint16_t otDepth;
  int16_t result0;                     // 4.12 scale factor
  GeoCopVector vector0;
  int16_t lightMatrix[3][3];
  GeoCopVector vector1;
  GeoCopVector vector2;
  int32_t translation[3];
  int16_t colourMatrix[3][3];
  int32_t backColour[3];
  GeoCopScreenPoint screenQueue[3];
  int32_t facing;
  int16_t rotMatrix[3][3];
  uint32_t projDistance;               // unsigned 16-bit value
  uint32_t screenOffsetX, screenOffsetY;
  GeoCopColour inputColour;
};

extern GeoCopRegisterFile GeoCopRegisters;

// Screen point k as the 32-bit word game code copies into primitives.
uint32_t GeoCop_ScreenWord(int k);

// Limiters.
void GeoCop_ClampResults();
void GeoCop_ClampResultsPositive();
void GeoCop_SetColourQueue();

// Matrix products.
void GeoCop_RotTimesV0();
void GeoCop_RotTimesV0NoShift();
void GeoCop_RotTimesV1();
void GeoCop_RotTimesV2();
void GeoCop_RotTimesV0PlusTrans();
void GeoCop_RotTimesV0PlusTransB();
void GeoCop_RotTimesResults();
void GeoCop_RotTimesResultsNoShift();
void GeoCop_RotTimesResultsPlusTrans();
void GeoCop_LightTimesV0();
void GeoCop_LightTimesV0Pos();
void GeoCop_LightTimesV1();
void GeoCop_LightTimesV1Pos();
void GeoCop_LightTimesV2();
void GeoCop_LightTimesResults();
void GeoCop_LightTimesResultsPlusTrans();
void GeoCop_ColourTimesV0();
void GeoCop_ColourTimesV0PlusBack();
void GeoCop_ColourTimesV0PlusBackPos();
void GeoCop_ColourTimesV1PlusBack();
void GeoCop_ColourTimesV1PlusBackPos();
void GeoCop_ColourTimesV2PlusBack();
void GeoCop_ColourTimesResultsNoShift();
void GeoCop_ColourTimesResultsPlusBack();

void GeoCop_RotTimesSelect(int32_t shiftFlag, int32_t second, int32_t selector, int32_t fourth,
                           int32_t fifth);

// Scaling of the results by result0.
void GeoCop_ScaleResults();
void GeoCop_AccumulateScaled();
void GeoCop_AccumulateScaledNoShift();
void GeoCop_SquareResults();
void GeoCop_OuterProductNoShift();
void GeoCop_OuterProduct();

// Projection and screen space.
void GeoCop_RotTransPers();

// GeoCop_RotTransPers of one point, inline and without touching the register
// file: the three sums (accum1..3) and the packed screen point (x low) it
// would leave, from the same rotation, translation, projection distance and
// screen offsets. For renderers that project thousands of points a frame.
struct GeoCopPoint {
  int32_t accum[3];
  uint32_t screen;
};
// The projection's integer quotient (projDistance * 4096) / depth for
// 0 < depth < 2^16, through doubles: exact, as |n| < 2^31 and the rounding
// error stays below the gap of 1 / depth to the next whole number; and
// cheaper than the integer division.
inline int32_t GeoCop_ProjectQuotient(uint32_t projDistance, int32_t depth) {
  return static_cast<int32_t>(static_cast<double>(static_cast<int32_t>(projDistance * 4096u)) /
                              static_cast<double>(depth));
}
// lo is the screen limit at the low end: -1024 for the one-point operation,
// -1023 for the three-point one. quotient(projDistance, depth) gives
// GeoCop_ProjectQuotient's value (callers may keep earlier ones).
template <class Quotient>
inline GeoCopPoint GeoCop_ProjectPointWith(int16_t x, int16_t y, int16_t z, int32_t lo, Quotient quotient) {
  const GeoCopRegisterFile& r = GeoCopRegisters;
  GeoCopPoint out;
  for (int i = 0; i < 3; ++i) {
    const uint32_t row = static_cast<uint32_t>(r.rotMatrix[i][0] * x) + static_cast<uint32_t>(r.rotMatrix[i][1] * y) +
                         static_cast<uint32_t>(r.rotMatrix[i][2] * z);
    out.accum[i] = static_cast<int32_t>(static_cast<uint32_t>(r.translation[i]) +
                                        static_cast<uint32_t>(static_cast<int32_t>(row) >> 12));
  }
  const int32_t a3 = out.accum[2];
  const int32_t depth = a3 < 0 ? 0 : (a3 > 65535 ? 65535 : a3);
  if (depth == 0) {
    out.screen = 0;
    return out;
  }
  auto sat16 = [](int32_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); };
  const int32_t q = quotient(r.projDistance, depth);
  auto axis = [q, lo](uint32_t offset, int32_t result) {
    const uint32_t v = offset + static_cast<uint32_t>(
                                    static_cast<int32_t>(static_cast<uint32_t>(result) * static_cast<uint32_t>(q)) >> 12);
    const int32_t s = static_cast<int16_t>(v);
    return static_cast<uint16_t>(s < lo ? lo : (s > 1023 ? 1023 : s));
  };
  out.screen = axis(r.screenOffsetX, sat16(out.accum[0])) |
               static_cast<uint32_t>(axis(r.screenOffsetY, sat16(out.accum[1]))) << 16;
  return out;
}
inline GeoCopPoint GeoCop_ProjectPoint(int16_t x, int16_t y, int16_t z, int32_t lo = -1024) {
  return GeoCop_ProjectPointWith(x, y, z, lo, GeoCop_ProjectQuotient);
}
// GeoCop_ProjectPoint of n points (x[i], y[i], z[i]), four at a time: the
// sums in a0, a1, a2 and the screen words in screen. A renderer projecting a
// whole list does it in one pass, so that no point waits on the one before.
void GeoCop_ProjectPoints(const int16_t* x, const int16_t* y, const int16_t* z, int n, int32_t lo, int32_t* a0,
                          int32_t* a1, int32_t* a2, uint32_t* screen);
// The same without the wider vectors of newer processors (what
// GeoCop_ProjectPoints runs where they are missing).
void GeoCop_ProjectPointsGeneric(const int16_t* x, const int16_t* y, const int16_t* z, int n, int32_t lo, int32_t* a0,
                                 int32_t* a1, int32_t* a2, uint32_t* screen);
// GeoCop_ProjectPoints of points given as 32-bit positions: each coordinate
// (p >> shift) - origin, its low 16 bits taken. The positions may be a0, a1
// and a2 themselves, which are then overwritten.
void GeoCop_ProjectPlaced(const int32_t* px, const int32_t* py, const int32_t* pz, int shift, const int32_t origin[3],
                          int n, int32_t lo, int32_t* a0, int32_t* a1, int32_t* a2, uint32_t* screen);
void GeoCop_ProjectPlacedGeneric(const int32_t* px, const int32_t* py, const int32_t* pz, int shift,
                                 const int32_t origin[3], int n, int32_t lo, int32_t* a0, int32_t* a1, int32_t* a2,
                                 uint32_t* screen);
void GeoCop_RotTransPers3();
void GeoCop_NormalClip();
void GeoCop_AverageDepth4();
void GeoCop_CountLeadingBits(int32_t value);

// Loaders and composites.
void GeoCop_LoadRotTrans(const CompactTransform* transform);
void GeoCop_LoadTranslation(const int32_t* position);  // three 20.12 words
void GeoCop_LoadBackColour(const int32_t* colour);
void GeoCop_RotateResults(const int16_t (*matrix)[3]);
void GeoCop_RotateAndLightVertex(const int16_t* point, const CompactTransform* transform,
                                 const MatrixRecord* second);

// segment: twelve words (two 20.12 points in, screen words and depths out).
// camera: the renderer's current camera record; words 1..3 hold its position.
int32_t GeoCop_ProjectSegment(int32_t* segment, const void* camera);

// One output entry of the vertex-list transform.
struct GeoCopVertexEntry {
  int16_t x, y, z;
  uint16_t flags;
};
// model: a model record (vertex count in halfword 1, vertices from byte 28).
uint16_t GeoCop_TransformVertexList(const void* model, GeoCopVertexEntry* out, int32_t limit,
                                    const int32_t* offset);
