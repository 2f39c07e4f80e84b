// Double-precision vectors and square matrices (value types).
#pragma once

// Declares plain double aggregates for two, three and four dimensions and the free functions that
// work on them. Macros declare the operators once per size, so a new operator goes both in the
// macro here and in its counterpart in the source file. Vectors feed the matrices as rows, and a
// matrix multiplies a vector from either side. The implementation indexes the members as
// consecutive doubles, so their order and type are part of the contract.
struct DVec2 { double x, y; };
struct DVec3 { double x, y, z; };
struct DVec4 { double x, y, z, w; };

// Stored row by row; each row a vector of the same size.
struct DMat2 { DVec2 row[2]; };
struct DMat3 { DVec3 row[3]; };
struct DMat4 { DVec4 row[4]; };

extern const DMat2 DMat2Identity, DMat2Zero;
extern const DMat3 DMat3Identity, DMat3Zero;
extern const DMat4 DMat4Identity, DMat4Zero;

// Arithmetic between two vectors is component by component, and a scalar applies to each
// component. Equality is exact.
#define ZV_DVEC_OPS(V)                                   \
  V operator+(const V& a, const V& b);                   \
  V operator+(const V& a, double s);                     \
  V operator+(double s, const V& a);                     \
  V operator-(const V& a, const V& b);                   \
  V operator-(const V& a, double s);                     \
  V operator-(double s, const V& a);                     \
  V operator*(const V& a, const V& b);                   \
  V operator*(const V& a, double s);                     \
  V operator*(double s, const V& a);                     \
  V operator/(const V& a, const V& b);                   \
  V operator/(const V& a, double s);                     \
  V operator/(double s, const V& a);                     \
  bool operator==(const V& a, const V& b);               \
  bool operator!=(const V& a, const V& b);               \
  V operator-(const V& a);                               \
  void DSwap(V& a, V& b);
ZV_DVEC_OPS(DVec2)
ZV_DVEC_OPS(DVec3)
ZV_DVEC_OPS(DVec4)
#undef ZV_DVEC_OPS

DVec3 DCross(const DVec2& a, const DVec2& b);  // (0, 0, a.x*b.y - a.y*b.x)
// Right-handed order: x cross y is z, and swapping the arguments flips the sign.
DVec3 DCross(const DVec3& a, const DVec3& b);
DVec4 DCross(const DVec4& a, const DVec4& b);  // of the x, y, z parts; w = 1
double DDot(const DVec2& a, const DVec2& b);
double DDot(const DVec3& a, const DVec3& b);
double DLength(const DVec2& a);
double DLength(const DVec3& a);
double DLength(const DVec4& a);
double DLength3(const DVec4& a);  // x, y, z part only
// The length must not be zero, or the components come out as NaN.
DVec2 DNormalized(const DVec2& a);
DVec3 DNormalized(const DVec3& a);
void DNormalize(DVec2& a);
void DNormalize(DVec3& a);
// x, y, z part made unit; w = 1 for a position, 0 for a direction.
DVec4 DNormalizedPosition(const DVec4& a);
DVec4 DNormalizedDirection(const DVec4& a);
void DNormalizePosition(DVec4& a);
void DNormalizeDirection(DVec4& a);
// Drop one axis: 0 x, 1 y, otherwise the last.
double DDropAxis(const DVec2& a, int axis);
DVec2 DDropAxis(const DVec3& a, int axis);
DVec3 DDropAxis(const DVec4& a, int axis);
// The divisor stays in the result as 1 when it is finite and nonzero: (4, 6, 2) gives (2, 3, 1).
DVec3 DPerspective(const DVec3& a);  // divided by z
DVec4 DPerspective(const DVec4& a);  // divided by w
void DPerspectiveInPlace(DVec4& a);
double DRound(double x);  // floor(x + 0.5)

// m * v takes v as a column, v * m as a row. DInverseAdjoint divides by the determinant unchecked,
// so it needs a nonsingular matrix. DMinor is declared apart below because its return type changes
// with the size.
#define ZV_DMAT_OPS(M, V)                                \
  M operator+(const M& a, const M& b);                   \
  M operator+(const M& a, double s);                     \
  M operator+(double s, const M& a);                     \
  M operator-(const M& a, const M& b);                   \
  M operator-(const M& a, double s);                     \
  M operator-(double s, const M& a);                     \
  M operator*(const M& a, double s);                     \
  M operator*(double s, const M& a);                     \
  M operator/(const M& a, double s);                     \
  M operator/(double s, const M& a);                     \
  M operator*(const M& a, const M& b);                   \
  V operator*(const M& a, const V& v);                   \
  V operator*(const V& v, const M& a);                   \
  bool operator==(const M& a, const M& b);               \
  bool operator!=(const M& a, const M& b);               \
  M operator-(const M& a);                               \
  M DTranspose(const M& a);                              \
  void DTransposeInPlace(M& a);                          \
  double DDeterminant(const M& a);                       \
  double DCofactor(const M& a, int row, int col);        \
  M DInverseAdjoint(const M& a);
ZV_DMAT_OPS(DMat2, DVec2)
ZV_DMAT_OPS(DMat3, DVec3)
ZV_DMAT_OPS(DMat4, DVec4)
#undef ZV_DMAT_OPS

// Last row taken as (0, ..., 0, 1).
DMat3 DAffineProduct(const DMat3& a, const DMat3& b);
// For matrices with any other last row the result differs from a * b, since that row is ignored.
DMat4 DAffineProduct(const DMat4& a, const DMat4& b);
double DMinor(const DMat2& a, int row, int col);  // the remaining element
DMat2 DMinor(const DMat3& a, int row, int col);
// row and col count from 0 and must be within the matrix.
DMat3 DMinor(const DMat4& a, int row, int col);
// Gauss-Jordan with partial pivoting; the zero matrix when singular.
DMat3 DInverseElimination(const DMat3& a);
// A caller can detect a singular input by comparing the result with DMat4Zero, as no true inverse
// is all zeros. Nearly singular input is not reported and gives very large elements.
DMat4 DInverseElimination(const DMat4& a);
