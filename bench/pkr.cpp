// Archive open and integrity sum over a 64 MB archive, each beside its limit
// measured in the same run: memory bandwidth for the sum, and raw zlib
// uncompress of the same bytes for reading zlib entries.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pc/files/pkr.h"
#include "tools/content/pkr_writer.h"

namespace {

constexpr size_t kArchiveBytes = 64u << 20;
constexpr size_t kEntryBytes = 1u << 20;

struct Fixture {
  std::string path;
  std::vector<uint8_t> entry;   // unpacked bytes of each zlib entry
  std::vector<uint8_t> stream;  // its zlib stream
  std::vector<uint8_t> archive;
  Fixture() {
    path = "/tmp/zv2_bench_pkr_" + std::to_string(getpid()) + ".pkr";
    std::mt19937 rng(1);
    entry.resize(kEntryBytes);
    // Compressible but not trivial: short random words repeated.
    for (size_t i = 0; i < entry.size(); ++i) entry[i] = uint8_t((rng() % 16) + 'a');
    stream = pkrw::PackZlib(entry);
    std::vector<pkrw::Entry> entries;
    // One big stored entry fills the archive to 64 MB; eight zlib entries beside it.
    std::vector<uint8_t> filler(kArchiveBytes);
    for (size_t i = 0; i < filler.size(); i += 4096) filler[i] = uint8_t(i >> 12);
    entries.push_back({"data/", "filler.bin", std::move(filler), pkrw::KIND_NONE});
    for (int i = 0; i < 8; ++i) entries.push_back({"data/", "z" + std::to_string(i) + ".bin", entry, pkrw::KIND_ZLIB});
    archive = pkrw::Build(std::move(entries));
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(archive.data(), 1, archive.size(), f);
    std::fclose(f);
  }
  ~Fixture() { std::remove(path.c_str()); }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

void BM_OpenDirectory(benchmark::State& st) {
  Fixture& f = Data();
  for (auto _ : st) {
    Pkr_CloseDirectory();
    benchmark::DoNotOptimize(Pkr_OpenDirectory(f.path.c_str()));
  }
}
BENCHMARK(BM_OpenDirectory);

void BM_IntegritySum(benchmark::State& st) {
  Fixture& f = Data();
  uint32_t sum = 0;
  for (auto _ : st) benchmark::DoNotOptimize(Pkr_SumFile(f.path.c_str(), uint32_t(f.archive.size()), &sum));
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(f.archive.size()));
}
BENCHMARK(BM_IntegritySum);

// The limit for the sum: reading the whole archive image once from memory.
void BM_MemoryBandwidth(benchmark::State& st) {
  Fixture& f = Data();
  const uint64_t* p = reinterpret_cast<const uint64_t*>(f.archive.data());
  const size_t n = f.archive.size() / 8;
  for (auto _ : st) {
    uint64_t s = 0;
    for (size_t i = 0; i < n; ++i) s += p[i];
    benchmark::DoNotOptimize(s);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(f.archive.size()));
}
BENCHMARK(BM_MemoryBandwidth);

void BM_ReadZlibEntry(benchmark::State& st) {
  Fixture& f = Data();
  Pkr_CloseDirectory();
  Pkr_OpenDirectory(f.path.c_str());
  int i = 0;
  for (auto _ : st) {
    std::string name = "z" + std::to_string(i++ & 7) + ".bin";
    uint8_t* p = Pkr_ReadResource(f.path.c_str(), "data/", name.c_str(), nullptr, true);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kEntryBytes));
}
BENCHMARK(BM_ReadZlibEntry);

// The limit for the read: raw uncompress of the same stream from memory.
void BM_RawUncompress(benchmark::State& st) {
  Fixture& f = Data();
  std::vector<uint8_t> out(kEntryBytes);
  for (auto _ : st) {
    uLongf n = out.size();
    benchmark::DoNotOptimize(uncompress(out.data(), &n, f.stream.data(), f.stream.size()));
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kEntryBytes));
}
BENCHMARK(BM_RawUncompress);

}  // namespace
