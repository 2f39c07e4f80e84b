// Fixed-point maths: exact and series-approximate products, quotients and
// roots with status codes, table sine/cosine, arctangent, game wrappers.
#pragma once
#include <cstdint>

// Status codes of the core operations (the value goes through `out`).
enum : int32_t {
  FIX_OK = 0,
  FIX_OVERFLOW = -2,      // divisions write -1, multiplications leave out alone
  FIX_DIVIDE_ZERO = -3,   // out = -1
  FIX_NULL_POINTER = -5,  // nothing written
};

// Quarter waves in Q28, one step short of the peak.
extern const int32_t SineTable1024[1024];  // sin(2*pi*k/4096)
extern const int32_t SineTable256[256];    // sin(2*pi*k/1024)
// atan(64k/4096) in game angle units; filled by Math_InitAtanTable.
extern int32_t AtanTable[1024];

// Exact operations.
int32_t Fix_Mul(int32_t a, int32_t b, int32_t* out, int32_t q);
int32_t Fix_Square(int32_t a, int32_t* out, int32_t q);
int32_t Fix_Mul16(int32_t a, int32_t b, int32_t* out);
int32_t Fix_Div(int32_t num, int32_t den, int32_t* out, int32_t q);
// Fix_Div's result for q = 12 without the call, for per-vertex use: the same
// quotient, and -1 for a zero divisor or an overflow.
inline int32_t Fix_Div12Value(int32_t num, int32_t den) {
  if (den == 0) return -1;
  const uint32_t a = num < 0 ? 0u - static_cast<uint32_t>(num) : static_cast<uint32_t>(num);
  const uint32_t d = den < 0 ? 0u - static_cast<uint32_t>(den) : static_cast<uint32_t>(den);
  if (static_cast<int32_t>(2u * (a >> 20)) >= static_cast<int32_t>(d)) return -1;
  const uint64_t n = static_cast<uint64_t>(a) << 12;
  const uint32_t q = (n >> 32) == 0 ? static_cast<uint32_t>(n) / d : static_cast<uint32_t>(n / d);
  return static_cast<int32_t>((num < 0) != (den < 0) ? 0u - q : q);
}
int32_t Fix_Div16(int32_t num, int32_t den, int32_t* out);
int32_t Fix_DivB(int32_t x, int32_t* out, int32_t q);  // 2^(2q) / x
int32_t Fix_DivB16(int32_t x, int32_t* out);

// Series approximations (no divide instruction on the target).
int32_t Fix_DivApprox(int32_t num, int32_t den, int32_t* out, int32_t q);
int32_t Fix_DivApprox16(int32_t num, int32_t den, int32_t* out);
int32_t Fix_ReciprocalA(int32_t x, int32_t* out, int32_t q);
int32_t Fix_Reciprocal16(int32_t x, int32_t* out);
int32_t Fix_Sqrt(uint32_t x, int32_t* out, int32_t q);     // q even
int32_t Fix_InvSqrt(uint32_t x, int32_t* out, int32_t q);  // q even
int32_t Fix_Normalize3(int32_t* v, int32_t q);              // v[3] in place

// Trigonometry; angles in radians in Qq.
int32_t Fix_SinCos(int32_t angle, int32_t* sinOut, int32_t* cosOut, int32_t q);
int32_t Fix_Sin(int32_t angle, int32_t* out, int32_t q);
int32_t Fix_Cos(int32_t angle, int32_t* out, int32_t q);

// Game angles: 4096 units to a turn; results 4.12.
int32_t Math_SinFixed(int32_t angle);
int32_t Math_CosFixed(int32_t angle);
// Both of every angle 0..4095, for loops that take many.
struct MathTrigTable {
  int32_t sin[4096], cos[4096];
};
const MathTrigTable& Math_TrigTable();
int32_t Math_Atan2(int32_t y, int32_t x);
void Math_InitAtanTable();
int32_t Math_AtanEntry(int32_t n);
int32_t Math_AtanLookup(int32_t ratio);  // ratio in 4.12

// Game-side wrappers (status dropped).
int32_t Math_Mul12(int32_t a, int32_t b);
int32_t Math_MulAdd12(int32_t a, int32_t b, int32_t c, int32_t d);
int32_t Math_SignOfSum12(int32_t a, int32_t b, int32_t c, int32_t d);
int32_t Vector_Dot12(const int32_t* a, const int32_t* b);
uint32_t Math_MulDiv64(uint32_t a, uint32_t b, uint32_t c);
int32_t Math_SqrtInt(int32_t x);
int32_t Math_SqrtViaDouble(int32_t x);
int32_t Math_Abs(int32_t x);
int32_t GeoCop_ResultsLength();
void GeoCop_ScaleResultsBy(int16_t factor);
