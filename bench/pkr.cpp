// Archive open and integrity sum over a 64 MB archive, each beside its limit
// measured in the same run. The sum reads one word every 64 KB (1,024 reads
// of 4 bytes), so its limit is reading those same words straight from the
// file, with pread and through a mapping; raw zlib uncompress of the same
// bytes is the limit for reading zlib entries.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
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
#include "bench/support/ratios.h"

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

// The sum's own work done directly: the file opened, the words at 0, 64 KB,
// ... read one pread each.
void BM_SumWordsPread(benchmark::State& st) {
  Fixture& f = Data();
  const uint32_t length = uint32_t(f.archive.size());
  for (auto _ : st) {
    const int fd = open(f.path.c_str(), O_RDONLY);
    uint32_t sum = 0;
    for (uint64_t off = 0; off < length; off += PKR_SUM_STEP) {
      uint8_t w[4];
      if (pread(fd, w, 4, off_t(off)) != 4) break;
      sum += uint32_t(w[0]) | uint32_t(w[1]) << 8 | uint32_t(w[2]) << 16 | uint32_t(w[3]) << 24;
    }
    close(fd);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SumWordsPread);

// The same words through a mapping of the file.
void BM_SumWordsMapped(benchmark::State& st) {
  Fixture& f = Data();
  const size_t length = f.archive.size();
  for (auto _ : st) {
    const int fd = open(f.path.c_str(), O_RDONLY);
    void* m = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    uint32_t sum = 0;
    if (m != MAP_FAILED) {
      const uint8_t* p = static_cast<const uint8_t*>(m);
      for (size_t off = 0; off + 4 <= length; off += PKR_SUM_STEP) {
        uint32_t w;
        std::memcpy(&w, p + off, 4);
        sum += w;
      }
      munmap(m, length);
    }
    close(fd);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SumWordsMapped);

// Reading the whole archive image once from memory.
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

void Summary(const bench::Timings& t) {
  bench::Timing sum, pr, mapped;
  if (!bench::Find(t, "BM_IntegritySum", sum) || !bench::Find(t, "BM_SumWordsPread", pr) ||
      !bench::Find(t, "BM_SumWordsMapped", mapped))
    return;
  const double faster = pr.realNs < mapped.realNs ? pr.realNs : mapped.realNs;
  std::printf("    integrity sum %.1f us; the same 1,024 words by pread %.1f us, mapped %.1f us\n", sum.realNs / 1e3,
              pr.realNs / 1e3, mapped.realNs / 1e3);
  const double share = faster / sum.realNs;
  bench::Line("integrity sum's speed / the faster direct read", share * 100.0, "%", ">= 50%", share >= 0.5);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, Summary); }
