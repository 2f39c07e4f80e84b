// A small archive writer of the tests' own, kept apart from the tool and the
// content library so their output can be checked against it byte for byte.
// It lays out "PKR2" files the way an edit's end writes them: directories
// sorted by name, resources by directory, extension and name, each stored
// with its kind (or the smallest one), data aligned with zero gaps.
#pragma once
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace minipkr {

using Bytes = std::vector<uint8_t>;

enum : int32_t { NONE = -2, OPT = -1, BYTE_RUNS = 0, WORD_RUNS = 1, ZLIB = 2 };

struct File {
  std::string dir;   // "data/": '/' separated with a trailing '/'
  std::string name;  // file name with extension
  Bytes data;
  int32_t kind;      // requested kind; OPT picks the smallest
};

// What the writer stored for one file, in archive order.
struct Stored {
  std::string dir, name;
  int32_t kind;
  uint32_t offset, size, storedSize;
};

inline int FoldCmp(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : (unsigned char)a[i];
    int y = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : (unsigned char)b[i];
    if (x != y) return x - y;
  }
  return int(a.size()) - int(b.size());
}

inline std::string Ext(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string(" ") : name.substr(dot + 1);
}

// Runs of equal bytes as (count, value); count is one byte (max 255) or a
// little-endian word (max 65535).
inline Bytes PackRuns(const Bytes& in, bool words) {
  Bytes out;
  const uint32_t max = words ? 65535 : 255;
  auto emit = [&](uint32_t count, uint8_t v) {
    out.push_back(uint8_t(count));
    if (words) out.push_back(uint8_t(count >> 8));
    out.push_back(v);
  };
  size_t i = 0;
  while (i < in.size()) {
    uint8_t v = in[i];
    uint32_t count = 0;
    while (i < in.size() && in[i] == v && count < max) ++count, ++i;
    emit(count, v);
  }
  return out;
}

// A zlib stream into (3 * size) / 2 bytes; false when it does not fit.
inline bool PackZlib(const Bytes& in, Bytes* out) {
  uLongf cap = uLongf(in.size() * 3 / 2);
  out->assign(cap + 1, 0);  // +1: a valid pointer when cap is 0
  if (compress(out->data(), &cap, in.data(), uLong(in.size())) != Z_OK) return false;
  out->resize(cap);
  return true;
}

// The stored bytes under a kind; false when that kind cannot store them.
inline bool Pack(const Bytes& in, int32_t kind, Bytes* out) {
  switch (kind) {
    case NONE: *out = in; return true;
    case BYTE_RUNS: *out = PackRuns(in, false); return true;
    case WORD_RUNS: *out = PackRuns(in, true); return true;
    case ZLIB: return PackZlib(in, out);
  }
  return false;
}

// The kind and stored bytes a file gets: the smallest (earlier kind on a tie,
// none first) for OPT, else its own; anything larger than the file, or a kind
// that fails, is stored as is.
inline int32_t Store(const File& f, Bytes* out) {
  int32_t kind = f.kind;
  if (kind == OPT) {
    kind = NONE;
    size_t best = f.data.size();
    for (int32_t k : {BYTE_RUNS, WORD_RUNS, ZLIB}) {
      Bytes b;
      if (Pack(f.data, k, &b) && b.size() < best) best = b.size(), kind = k;
    }
  }
  if (!Pack(f.data, kind, out) || out->size() > f.data.size()) {
    *out = f.data;
    return NONE;
  }
  return kind;
}

inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void PutName(Bytes& b, size_t at, const std::string& s) {
  std::copy(s.begin(), s.begin() + std::min<size_t>(s.size(), 31), b.begin() + long(at));
}

inline Bytes Build(std::vector<File> files, uint32_t align = 4, std::vector<Stored>* table = nullptr) {
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
    if (int c = FoldCmp(a.dir, b.dir)) return c < 0;
    if (int c = FoldCmp(Ext(a.name), Ext(b.name))) return c < 0;
    return FoldCmp(a.name, b.name) < 0;
  });
  std::vector<std::pair<std::string, uint32_t>> dirs;  // name, count (sorted like the files)
  for (const File& f : files) {
    if (dirs.empty() || FoldCmp(dirs.back().first, f.dir) != 0) dirs.push_back({f.dir, 0});
    ++dirs.back().second;
  }
  const size_t nd = dirs.size(), nr = files.size();
  Bytes out(16 + 40 * nd + 48 * nr, 0);
  out[0] = 'P', out[1] = 'K', out[2] = 'R', out[3] = '2';
  Put32(out, 4, align);
  Put32(out, 8, uint32_t(nd));
  Put32(out, 12, uint32_t(nr));
  uint32_t first = uint32_t(16 + 40 * nd);
  for (size_t d = 0; d < nd; ++d) {
    size_t at = 16 + 40 * d;
    PutName(out, at, dirs[d].first);
    Put32(out, at + 32, first);
    Put32(out, at + 36, dirs[d].second);
    first += 48 * dirs[d].second;
  }
  if (table) table->clear();
  for (size_t r = 0; r < nr; ++r) {
    Bytes stored;
    int32_t kind = Store(files[r], &stored);
    while (out.size() % align) out.push_back(0);
    uint32_t offset = uint32_t(out.size());
    out.insert(out.end(), stored.begin(), stored.end());
    size_t at = 16 + 40 * nd + 48 * r;
    PutName(out, at, files[r].name);
    Put32(out, at + 32, uint32_t(kind));
    Put32(out, at + 36, offset);
    Put32(out, at + 40, uint32_t(files[r].data.size()));
    Put32(out, at + 44, uint32_t(stored.size()));
    if (table)
      table->push_back({files[r].dir, files[r].name, kind, offset, uint32_t(files[r].data.size()),
                        uint32_t(stored.size())});
  }
  return out;
}

}  // namespace minipkr
