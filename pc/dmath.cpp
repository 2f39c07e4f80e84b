// Double-precision vectors and matrices; plain IEEE arithmetic throughout.
#include "pc/dmath.h"

#include <cmath>
#include <utility>

namespace {

// Implements the vector and matrix arithmetic on a small set of templates that see a vector as a
// run of doubles and a matrix as an array of such vectors. Size and At give the length and the
// indexed access, so a vector type must hold nothing but doubles, in order. The two macros stamp
// out the public operators for the three sizes on top of Map1, Map2, MatMul and the rest. The
// adjoint inverse runs through cofactors, minors and determinants, which step down one size at a
// time, while elimination works on rows directly. Functions share no changing state, and results
// are built in fresh values, so an argument may also be the target.
template <typename V> constexpr int Size() { return sizeof(V) / sizeof(double); }
template <typename V> double& At(V& v, int i) { return reinterpret_cast<double*>(&v)[i]; }
template <typename V> double At(const V& v, int i) { return reinterpret_cast<const double*>(&v)[i]; }

// Applies f to matching components of a and b. The operands keep their order, which subtraction
// and division depend on.
template <typename V, typename F> V Map2(const V& a, const V& b, F f) {
  V r{};
  for (int i = 0; i < Size<V>(); ++i) At(r, i) = f(At(a, i), At(b, i));
  return r;
}
template <typename V, typename F> V Map1(const V& a, F f) {
  V r{};
  for (int i = 0; i < Size<V>(); ++i) At(r, i) = f(At(a, i));
  return r;
}
// Exact comparison with no tolerance. By IEEE rules a NaN component makes a vector unequal even to
// itself, and -0.0 equals 0.0.
template <typename V> bool Equal(const V& a, const V& b) {
  for (int i = 0; i < Size<V>(); ++i)
    if (At(a, i) != At(b, i)) return false;
  return true;
}

// Row count from sizes alone: a DMat3 of 72 bytes over a 24-byte row gives 3. Matrices are square,
// so it also serves as the column count.
template <typename M> constexpr int Rows() { return sizeof(M) / sizeof(M::row[0]); }

template <typename M> M Identity() {
  M r{};
  for (int i = 0; i < Rows<M>(); ++i) At(r.row[i], i) = 1.0;
  return r;
}

// Element (i, k) is row i of a times column k of b, so with column vectors the product applies b
// first, then a.
template <typename M> M MatMul(const M& a, const M& b) {
  constexpr int n = Rows<M>();
  M r{};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      double s = 0.0;
      for (int j = 0; j < n; ++j) s += At(a.row[i], j) * At(b.row[j], k);
      At(r.row[i], k) = s;
    }
  return r;
}

template <typename M, typename V> V MatVec(const M& a, const V& v) {
  V r{};
  for (int i = 0; i < Rows<M>(); ++i) {
    double s = 0.0;
    for (int j = 0; j < Rows<M>(); ++j) s += At(a.row[i], j) * At(v, j);
    At(r, i) = s;
  }
  return r;
}

// Treats v as a row vector: component k is v times column k of a, the same result as MatVec with
// the transposed matrix.
template <typename M, typename V> V VecMat(const V& v, const M& a) {
  V r{};
  for (int k = 0; k < Rows<M>(); ++k) {
    double s = 0.0;
    for (int j = 0; j < Rows<M>(); ++j) s += At(v, j) * At(a.row[j], k);
    At(r, k) = s;
  }
  return r;
}

template <typename M> M Transposed(const M& a) {
  M r{};
  for (int i = 0; i < Rows<M>(); ++i)
    for (int j = 0; j < Rows<M>(); ++j) At(r.row[j], i) = At(a.row[i], j);
  return r;
}

// Product that never reads the last row of either matrix and takes it as (0, ..., 0, 1), which
// saves the multiplications by those known values.
template <typename M> M Affine(const M& a, const M& b) {
  constexpr int n = Rows<M>();
  M r{};
  for (int i = 0; i < n - 1; ++i)
    for (int k = 0; k < n; ++k) {
      double s = 0.0;
      for (int j = 0; j < n - 1; ++j) s += At(a.row[i], j) * At(b.row[j], k);
      // The assumed 1 at the bottom of b's last column carries a's own last column through. With a
      // scaling by 2 and moving by 5, and b moving by 2, the entry is 2 * 2 + 5 = 9.
      if (k == n - 1) s += At(a.row[i], n - 1);
      At(r.row[i], k) = s;
    }
  At(r.row[n - 1], n - 1) = 1.0;
  return r;
}

// Copies a without one row and one column. ri and ci advance just for kept rows and columns, so
// row 1, column 0 of a 3 x 3 leaves rows 0 and 2, columns 1 and 2. Both indexes must lie in
// 0..n-1, because with nothing skipped the writes would run past Small.
template <typename Small, typename M> Small MinorOf(const M& a, int row, int col) {
  constexpr int n = Rows<M>();
  Small r{};
  int ri = 0;
  for (int i = 0; i < n; ++i) {
    if (i == row) continue;
    int ci = 0;
    for (int j = 0; j < n; ++j) {
      if (j == col) continue;
      At(r.row[ri], ci) = At(a.row[i], j);
      ++ci;
    }
    ++ri;
  }
  return r;
}

// Inverse as the transposed cofactor matrix over the determinant. There is no test for a zero
// determinant, so a singular matrix gives infinities or NaNs here, unlike Eliminate.
template <typename M> M Adjoint(const M& a) {
  constexpr int n = Rows<M>();
  M r{};
  double det = DDeterminant(a);
  // Indexes swap on the write, which does the transposing. For rows (4, 7) and (2, 6) det is 10,
  // the cofactor at (0, 1) is -2, and -0.2 lands at row 1, column 0.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) At(r.row[j], i) = DCofactor(a, i, j) / det;
  return r;
}

// Reduces a, a private copy, to the identity while applying the same row steps to r, which thereby
// turns from the identity into the inverse. Rows (0, 2) and (4, 0) swap first, then divide by 4
// and 2, leaving (0, 0.25) and (0.5, 0).
template <typename M> M Eliminate(M a) {
  constexpr int n = Rows<M>();
  M r = Identity<M>();
  for (int c = 0; c < n; ++c) {
    // Takes the largest magnitude at or below the diagonal, which limits rounding error and avoids
    // a zero pivot while a nonzero one remains. On a tie the upper row stays.
    int pivot = c;
    for (int i = c + 1; i < n; ++i)
      if (std::fabs(At(a.row[i], c)) > std::fabs(At(a.row[pivot], c))) pivot = i;
    std::swap(a.row[c], a.row[pivot]);
    std::swap(r.row[c], r.row[pivot]);
    // Copied out because the loop below overwrites this element with 1 at j == c, after which the
    // remaining columns would be divided by the wrong value.
    double p = At(a.row[c], c);
    // The largest candidate being zero means the column has no pivot left, so the matrix is
    // singular. The test is exact: a tiny pivot still goes through and yields very large elements.
    if (p == 0.0) return M{};
    for (int j = 0; j < n; ++j) {
      At(a.row[c], j) /= p;
      At(r.row[c], j) /= p;
    }
    // Clears column c above the diagonal as well as below, so no back substitution is needed
    // afterwards.
    for (int i = 0; i < n; ++i) {
      if (i == c) continue;
      // Held in a local for the same reason as p: the subtraction at j == c sets this element to
      // zero.
      double f = At(a.row[i], c);
      for (int j = 0; j < n; ++j) {
        At(a.row[i], j) -= f * At(a.row[c], j);
        At(r.row[i], j) -= f * At(r.row[c], j);
      }
    }
  }
  return r;
}

}  // namespace

// The extern declarations in the header give these constants external linkage. Identity is not
// constexpr, so initializers of globals in other files should not count on the identities being
// set yet.
const DMat2 DMat2Identity = Identity<DMat2>(), DMat2Zero{};
const DMat3 DMat3Identity = Identity<DMat3>(), DMat3Zero{};
const DMat4 DMat4Identity = Identity<DMat4>(), DMat4Zero{};

// Vector operators work component by component, so v * w is no dot product. A scalar on the left
// stays on the left: 1 / (2, 4) is (0.5, 0.25).
#define ZV_DVEC_DEFS(V)                                                                    \
  V operator+(const V& a, const V& b) { return Map2(a, b, [](double x, double y) { return x + y; }); } \
  V operator+(const V& a, double s) { return Map1(a, [s](double x) { return x + s; }); }  \
  V operator+(double s, const V& a) { return Map1(a, [s](double x) { return s + x; }); }  \
  V operator-(const V& a, const V& b) { return Map2(a, b, [](double x, double y) { return x - y; }); } \
  V operator-(const V& a, double s) { return Map1(a, [s](double x) { return x - s; }); }  \
  V operator-(double s, const V& a) { return Map1(a, [s](double x) { return s - x; }); }  \
  V operator*(const V& a, const V& b) { return Map2(a, b, [](double x, double y) { return x * y; }); } \
  V operator*(const V& a, double s) { return Map1(a, [s](double x) { return x * s; }); }  \
  V operator*(double s, const V& a) { return Map1(a, [s](double x) { return s * x; }); }  \
  V operator/(const V& a, const V& b) { return Map2(a, b, [](double x, double y) { return x / y; }); } \
  V operator/(const V& a, double s) { return Map1(a, [s](double x) { return x / s; }); }  \
  V operator/(double s, const V& a) { return Map1(a, [s](double x) { return s / x; }); }  \
  bool operator==(const V& a, const V& b) { return Equal(a, b); }                          \
  bool operator!=(const V& a, const V& b) { return !Equal(a, b); }                         \
  V operator-(const V& a) { return Map1(a, [](double x) { return -x; }); }                 \
  void DSwap(V& a, V& b) { std::swap(a, b); }
ZV_DVEC_DEFS(DVec2)
ZV_DVEC_DEFS(DVec3)
ZV_DVEC_DEFS(DVec4)
#undef ZV_DVEC_DEFS

DVec3 DCross(const DVec2& a, const DVec2& b) { return {0.0, 0.0, a.x * b.y - a.y * b.x}; }
DVec3 DCross(const DVec3& a, const DVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
DVec4 DCross(const DVec4& a, const DVec4& b) {
  DVec3 c = DCross(DVec3{a.x, a.y, a.z}, DVec3{b.x, b.y, b.z});
  return {c.x, c.y, c.z, 1.0};
}
double DDot(const DVec2& a, const DVec2& b) { return a.x * b.x + a.y * b.y; }
double DDot(const DVec3& a, const DVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The squares are summed without scaling, so components beyond about 1e154 overflow to infinity.
double DLength(const DVec2& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
double DLength(const DVec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
double DLength(const DVec4& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w); }
double DLength3(const DVec4& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// A zero vector has length 0, and 0 / 0 makes each component NaN; callers that may pass one must
// test first.
DVec2 DNormalized(const DVec2& a) { return a / DLength(a); }
DVec3 DNormalized(const DVec3& a) { return a / DLength(a); }
void DNormalize(DVec2& a) { a = DNormalized(a); }
void DNormalize(DVec3& a) { a = DNormalized(a); }
// The incoming w neither counts in the length nor survives: (3, 0, 4, 9) becomes (0.6, 0, 0.8, 1).
DVec4 DNormalizedPosition(const DVec4& a) {
  double l = DLength3(a);
  return {a.x / l, a.y / l, a.z / l, 1.0};
}
DVec4 DNormalizedDirection(const DVec4& a) {
  double l = DLength3(a);
  return {a.x / l, a.y / l, a.z / l, 0.0};
}
void DNormalizePosition(DVec4& a) { a = DNormalizedPosition(a); }
void DNormalizeDirection(DVec4& a) { a = DNormalizedDirection(a); }
double DDropAxis(const DVec2& a, int axis) { return axis == 0 ? a.y : a.x; }
DVec2 DDropAxis(const DVec3& a, int axis) {
  if (axis == 0) return {a.y, a.z};
  if (axis == 1) return {a.x, a.z};
  return {a.x, a.y};
}
// The kept components stay in order. An axis outside 0..2, negative ones included, drops w.
DVec3 DDropAxis(const DVec4& a, int axis) {
  switch (axis) {
    case 0: return {a.y, a.z, a.w};
    case 1: return {a.x, a.z, a.w};
    case 2: return {a.x, a.y, a.w};
    default: return {a.x, a.y, a.z};
  }
}
DVec3 DPerspective(const DVec3& a) { return a / a.z; }
DVec4 DPerspective(const DVec4& a) { return a / a.w; }
void DPerspectiveInPlace(DVec4& a) { a = DPerspective(a); }
// Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
double DRound(double x) { return std::floor(x + 0.5); }

// A scalar acts on all elements, so m + 1 is not m plus the identity. Matrix times matrix is the
// true product, unlike the component-wise vector operator. DCofactor negates the minor's
// determinant where row + col is odd.
#define ZV_DMAT_DEFS(M, V)                                                                   \
  M operator+(const M& a, const M& b) { M r; for (int i = 0; i < Rows<M>(); ++i) r.row[i] = a.row[i] + b.row[i]; return r; } \
  M operator+(const M& a, double s) { M r; for (int i = 0; i < Rows<M>(); ++i) r.row[i] = a.row[i] + s; return r; } \
  M operator+(double s, const M& a) { M r; for (int i = 0; i < Rows<M>(); ++i) r.row[i] = s + a.row[i]; return r; } \
  M operator-(const M& a, const M& b) { M r; for (int i = 0; i < Rows<M>(); ++i) r.row[i] = a.row[i] - b.row[i]; return r; } \
  M operator-(const M& a, double s) { M r; for (int i = 0; i < Rows<M>(); ++i) r.row[i] = a.row[i] - s; return r; } \
  M operator-(double s, const M& a) { M r; for (int i = 0; i < Rows<M>(); ++i) r.row[i] = s - a.row[i]; return r; } \
  M operator*(const M& a, double s) { M r; for (int i = 0; i < Rows<M>(); ++i) r.row[i] = a.row[i] * s; return r; } \
  M operator*(double s, const M& a) { M r; for (int i = 0; i < Rows<M>(); ++i) r.row[i] = s * a.row[i]; return r; } \
  M operator/(const M& a, double s) { M r; for (int i = 0; i < Rows<M>(); ++i) r.row[i] = a.row[i] / s; return r; } \
  M operator/(double s, const M& a) { M r; for (int i = 0; i < Rows<M>(); ++i) r.row[i] = s / a.row[i]; return r; } \
  M operator*(const M& a, const M& b) { return MatMul(a, b); }                               \
  V operator*(const M& a, const V& v) { return MatVec(a, v); }                               \
  V operator*(const V& v, const M& a) { return VecMat(v, a); }                               \
  bool operator==(const M& a, const M& b) { for (int i = 0; i < Rows<M>(); ++i) if (a.row[i] != b.row[i]) return false; return true; } \
  bool operator!=(const M& a, const M& b) { return !(a == b); }                              \
  M operator-(const M& a) { M r; for (int i = 0; i < Rows<M>(); ++i) r.row[i] = -a.row[i]; return r; } \
  M DTranspose(const M& a) { return Transposed(a); }                                         \
  void DTransposeInPlace(M& a) { a = Transposed(a); }                                        \
  double DCofactor(const M& a, int row, int col) {                                           \
    double d = DDeterminant(DMinor(a, row, col));                                            \
    return ((row + col) & 1) ? -d : d;                                                       \
  }                                                                                          \
  M DInverseAdjoint(const M& a) { return Adjoint(a); }

// Lets DCofactor serve DMat2 too, whose minor is a plain double.
double DDeterminant(double a) { return a; }
double DDeterminant(const DMat2& a) { return a.row[0].x * a.row[1].y - a.row[0].y * a.row[1].x; }
// Picks the element in the other row and other column: row 0, col 1 gives a.row[1].x.
double DMinor(const DMat2& a, int row, int col) { return At(a.row[1 - (row != 0 ? 1 : 0)], col == 0 ? 1 : 0); }
DMat2 DMinor(const DMat3& a, int row, int col) { return MinorOf<DMat2>(a, row, col); }
DMat3 DMinor(const DMat4& a, int row, int col) { return MinorOf<DMat3>(a, row, col); }
// Expands along row 0 with signs +, -, +, each term using the 2 x 2 determinant of its minor.
double DDeterminant(const DMat3& a) {
  double s = 0.0;
  for (int j = 0; j < 3; ++j) {
    double d = At(a.row[0], j) * DDeterminant(DMinor(a, 0, j));
    s += (j & 1) ? -d : d;
  }
  return s;
}
// Same expansion one size up, so it costs four 3 x 3 determinants.
double DDeterminant(const DMat4& a) {
  double s = 0.0;
  for (int j = 0; j < 4; ++j) {
    double d = At(a.row[0], j) * DDeterminant(DMinor(a, 0, j));
    s += (j & 1) ? -d : d;
  }
  return s;
}

ZV_DMAT_DEFS(DMat2, DVec2)
ZV_DMAT_DEFS(DMat3, DVec3)
ZV_DMAT_DEFS(DMat4, DVec4)
#undef ZV_DMAT_DEFS

DMat3 DAffineProduct(const DMat3& a, const DMat3& b) { return Affine(a, b); }
DMat4 DAffineProduct(const DMat4& a, const DMat4& b) { return Affine(a, b); }
DMat3 DInverseElimination(const DMat3& a) { return Eliminate(a); }
DMat4 DInverseElimination(const DMat4& a) { return Eliminate(a); }
