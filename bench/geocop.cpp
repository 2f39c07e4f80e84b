// Emulated coprocessor transform against a plain float 3x3 transform of the
// same vertices, plus the rotation builders.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "pc/geocop.h"
#include "pc/matrix.h"

namespace {

// Times several ways of transforming one fixed set of vertices, and reports each per vertex so
// that the figures compare directly. The scene is built once and then only read; it holds the
// vertices both as 16-bit integers and as floats, with one rotation matrix. The coprocessor side
// takes its matrix, translation and projection constants from a global register file, loaded
// before the timed loops. The float loops repeat those constants as literals, so a change on one
// side needs the same change on the other.
constexpr int kVerts = 1024;

struct Scene {
  std::vector<GeoCopVector> in;
  std::vector<float> fin;
  int16_t m[3][3];
  Scene() {
    uint32_t seed = 1;
    // A linear congruential generator with a fixed seed, so every run gets the same vertices. The
    // unsigned product wraps, and the upper 16 bits are reduced to -1000..999: the first draw has
    // 15496 there, 1496 after the modulo, and gives 496.
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<int16_t>(static_cast<int32_t>((seed >> 16) % 2000) - 1000);
    };
    for (int i = 0; i < kVerts; ++i) {
      // The added 3000 puts z in 2000..3999, while x and y stay within -1000..999. Braces evaluate
      // the draws from left to right, which keeps the sequence fixed.
      GeoCopVector v{next(), next(), static_cast<int16_t>(next() + 3000), 0};
      in.push_back(v);
      fin.push_back(v.x);
      fin.push_back(v.y);
      fin.push_back(v.z);
    }
    const int16_t angles[3] = {300, 700, 1100};
    Matrix_FromAngles(angles, m);
  }
};

const Scene& TheScene() {
  static const Scene s;
  return s;
}

// Writes global state that later benchmarks also see, so each one that projects calls this itself
// and does not depend on the order of the run.
void SetProjection(const Scene& s) {
  GeoCopRegisterFile& R = GeoCopRegisters;
  Matrix_Copy(s.m, R.rotMatrix);
  R.translation[0] = 0;
  R.translation[1] = 0;
  R.translation[2] = 1000;
  R.projDistance = 256;
  R.screenOffsetX = 320;
  R.screenOffsetY = 240;
}

void BM_GeoCop_RotTransPers(benchmark::State& state) {
  const Scene& s = TheScene();
  SetProjection(s);
  GeoCopRegisterFile& R = GeoCopRegisters;
  std::vector<uint32_t> out(kVerts);
  for (auto _ : state) {
    for (int i = 0; i < kVerts; ++i) {
      // The call has no arguments: the vertex goes in through vector0 and the result is read back
      // from the registers, so these three steps must stay in order.
      R.vector0 = s.in[i];
      GeoCop_RotTransPers();
      out[i] = GeoCop_ScreenWord(2);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVerts);
}
BENCHMARK(BM_GeoCop_RotTransPers);

void BM_GeoCop_RotTimesV0PlusTrans(benchmark::State& state) {
  const Scene& s = TheScene();
  GeoCopRegisterFile& R = GeoCopRegisters;
  Matrix_Copy(s.m, R.rotMatrix);
  std::vector<int32_t> out(3 * kVerts);
  for (auto _ : state) {
    for (int i = 0; i < kVerts; ++i) {
      R.vector0 = s.in[i];
      GeoCop_RotTimesV0PlusTrans();
      // Keeps all three sums and no screen word, the counterpart of the float loop without
      // projection. Vertex 5 fills out[15] to out[17].
      out[3 * i] = R.accum1;
      out[3 * i + 1] = R.accum2;
      out[3 * i + 2] = R.accum3;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVerts);
}
BENCHMARK(BM_GeoCop_RotTimesV0PlusTrans);

void BM_Float3x3Transform(benchmark::State& state) {
  const Scene& s = TheScene();
  float m[9];
  // The integer matrix has 12 fraction bits, so 4096 becomes 1.0. Index 5 reads row 1, column 2.
  for (int i = 0; i < 9; ++i) m[i] = s.m[i / 3][i % 3] / 4096.0f;
  const float t[3] = {0.0f, 0.0f, 1000.0f};
  std::vector<float> out(3 * kVerts);
  for (auto _ : state) {
    for (int i = 0; i < kVerts; ++i) {
      const float* v = &s.fin[3 * i];
      for (int r = 0; r < 3; ++r) out[3 * i + r] = m[3 * r] * v[0] + m[3 * r + 1] * v[1] + m[3 * r + 2] * v[2] + t[r];
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVerts);
}
BENCHMARK(BM_Float3x3Transform);

// The float transform with the same perspective step, for the projection's share.
void BM_Float3x3TransformProject(benchmark::State& state) {
  const Scene& s = TheScene();
  float m[9];
  for (int i = 0; i < 9; ++i) m[i] = s.m[i / 3][i % 3] / 4096.0f;
  const float t[3] = {0.0f, 0.0f, 1000.0f};
  std::vector<float> out(2 * kVerts);
  for (auto _ : state) {
    for (int i = 0; i < kVerts; ++i) {
      const float* v = &s.fin[3 * i];
      float r[3];
      for (int k = 0; k < 3; ++k) r[k] = m[3 * k] * v[0] + m[3 * k + 1] * v[1] + m[3 * k + 2] * v[2] + t[k];
      // A depth of zero or less gives q = 0, which avoids the division and puts the point at the
      // centre, (320, 240). Otherwise r = (100, -50, 2000) gives q = 0.128 and the point (332.8,
      // 233.6).
      float q = r[2] > 0.0f ? 256.0f / r[2] : 0.0f;
      out[2 * i] = 320.0f + r[0] * q;
      out[2 * i + 1] = 240.0f + r[1] * q;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVerts);
}
BENCHMARK(BM_Float3x3TransformProject);

void BM_Matrix_FromAngles(benchmark::State& state) {
  int16_t m[3][3];
  int16_t angles[3] = {0, 0, 0};
  for (auto _ : state) {
    // Changing the angles each time keeps the result from being reused. The sum is made in int and
    // then narrowed, so it wraps: 32745 + 37 becomes -32754.
    angles[0] = static_cast<int16_t>(angles[0] + 37);
    angles[1] = static_cast<int16_t>(angles[1] + 91);
    angles[2] = static_cast<int16_t>(angles[2] + 13);
    benchmark::DoNotOptimize(Matrix_FromAngles(angles, m));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix_FromAngles);

void BM_Matrix_RotateY(benchmark::State& state) {
  int16_t m[3][3];
  Matrix_Identity(m);
  int32_t a = 0;
  for (auto _ : state) {
    // The matrix is set to identity only once, before timing, so each call is handed what the
    // earlier ones left in m.
    Matrix_RotateY(a += 37, m);
    benchmark::DoNotOptimize(m);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix_RotateY);

// The inline one-point projection over a list, against the list projection.
void BM_GeoCop_ProjectPoint(benchmark::State& state) {
  const Scene& s = TheScene();
  SetProjection(s);
  std::vector<uint32_t> out(kVerts);
  std::vector<int32_t> depth(kVerts);
  for (auto _ : state) {
    for (int i = 0; i < kVerts; ++i) {
      // Only the coordinates are passed; the matrix and projection constants come from the
      // registers loaded above.
      const GeoCopPoint p = GeoCop_ProjectPoint(s.in[i].x, s.in[i].y, s.in[i].z);
      out[i] = p.screen;
      depth[i] = p.accum[2];
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(depth.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVerts);
}
BENCHMARK(BM_GeoCop_ProjectPoint);

void BM_GeoCop_ProjectPoints(benchmark::State& state) {
  const Scene& s = TheScene();
  SetProjection(s);
  std::vector<int16_t> x(kVerts), y(kVerts), z(kVerts);
  // Splits the vertices into one array per coordinate, as the list call takes them; done before
  // the loop so that the copying is not timed.
  for (int i = 0; i < kVerts; ++i) {
    x[i] = s.in[i].x;
    y[i] = s.in[i].y;
    z[i] = s.in[i].z;
  }
  std::vector<int32_t> a0(kVerts), a1(kVerts), a2(kVerts);
  std::vector<uint32_t> out(kVerts);
  for (auto _ : state) {
    GeoCop_ProjectPoints(x.data(), y.data(), z.data(), kVerts, -1024, a0.data(), a1.data(), a2.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // One iteration is a single call for all the vertices, so the count is multiplied by kVerts to
  // match the one-point benchmark.
  state.SetItemsProcessed(state.iterations() * kVerts);
}
BENCHMARK(BM_GeoCop_ProjectPoints);

}  // namespace
