/*
 * Packs a folder tree into one archive file. CollectFolder() reads the files into entries,
 * PackEntries() gives them a repeatable input order, and Build() sorts them into archive order,
 * settles how each is stored and lays out header, directories, records and data.
 * Content_PackArchive() steps in between collecting and packing to force the stored kind of
 * certain entries and to move one sample out of the archive.
 */
#include "tools/content/pkr_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace pkrw {
namespace {

// Folds ASCII letters alone, so the sort order does not depend on the locale.
int Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
int CompareFolded(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = Fold(static_cast<unsigned char>(a[i])) - Fold(static_cast<unsigned char>(b[i]));
    if (d) return d;
  }
  // When one string is a prefix of the other, the shorter comes first.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
// A name without a dot gets a single space as its extension, which sorts ahead of letters and
// digits.
std::string Extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string(" ") : name.substr(dot + 1);
}

// Overwrites bytes in place, so the buffer must already reach at + 4.
void Le32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}
void Name32(std::vector<uint8_t>& out, size_t at, const std::string& s) {
  // Stops at 31 characters so that the 32nd byte keeps the zero the buffer was created with.
  for (size_t i = 0; i < 31 && i < s.size(); ++i) out[at + i] = uint8_t(s[i]);
}

}  // namespace

std::vector<uint8_t> PackRuns(const std::vector<uint8_t>& data, int countBytes) {
  // A run longer than the count can hold is split. 300 equal bytes become {255, v}, {45, v} with
  // one count byte, 4 bytes in all, but {0x2C, 0x01, v} with two, 3 bytes. Bytes that don't repeat
  // grow to two or three bytes each.
  const uint32_t limit = countBytes == 1 ? 255u : 65535u;
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < data.size()) {
    uint32_t run = 1;
    while (i + run < data.size() && data[i + run] == data[i] && run < limit) ++run;
    out.push_back(uint8_t(run & 0xFF));
    if (countBytes == 2) out.push_back(uint8_t(run >> 8));
    out.push_back(data[i]);
    i += run;
  }
  return out;
}

// An empty result means the data can't be stored this way. That includes empty input, since even
// an empty stream has a header and so exceeds the limit of 0.
std::vector<uint8_t> PackZlib(const std::vector<uint8_t>& data) {
  // cap goes in as the room available and comes back as the length of the stream, hence the resize
  // at the end.
  uLongf cap = compressBound(data.size());
  std::vector<uint8_t> out(cap);
  if (compress(out.data(), &cap, data.data(), data.size()) != Z_OK) return {};
  // The archive's packer gives up when the stream would pass 1.5 times the input.
  if (cap > (uLongf(3) * data.size()) / 2) return {};
  out.resize(cap);
  return out;
}

// Measures a kind by packing the data and dropping the result; false means zlib gave no usable
// stream.
static bool KindSize(const std::vector<uint8_t>& data, int32_t kind, size_t* size) {
  switch (kind) {
    case KIND_BYTES: *size = PackRuns(data, 1).size(); return true;
    case KIND_WORDS: *size = PackRuns(data, 2).size(); return true;
    case KIND_ZLIB: {
      std::vector<uint8_t> z = PackZlib(data);
      if (z.empty()) return false;
      *size = z.size();
      return true;
    }
    default: *size = data.size(); return true;
  }
}

int32_t StoredKind(const std::vector<uint8_t>& data, int32_t kind) {
  if (kind == KIND_OPT) {
    int32_t best = KIND_NONE;
    size_t bestSize = data.size();
    for (int32_t k : {KIND_BYTES, KIND_WORDS, KIND_ZLIB}) {
      size_t s;
      // The strict comparison lets the earlier candidate win a tie, starting with plain storage,
      // so data is packed only when that saves at least one byte.
      if (KindSize(data, k, &s) && s < bestSize) best = k, bestSize = s;
    }
    return best;
  }
  if (kind < KIND_BYTES || kind > KIND_ZLIB) return KIND_NONE;
  size_t s;
  // A kind that was asked for by number is kept even when it saves nothing, as long as it is not
  // larger than the input.
  if (!KindSize(data, kind, &s) || s > data.size()) return KIND_NONE;
  return kind;
}

// Expects a kind already resolved by StoredKind(); KIND_OPT would fall to the default and come
// back plain.
std::vector<uint8_t> Store(const std::vector<uint8_t>& data, int32_t kind) {
  switch (kind) {
    case KIND_BYTES: return PackRuns(data, 1);
    case KIND_WORDS: return PackRuns(data, 2);
    case KIND_ZLIB: return PackZlib(data);
    default: return data;
  }
}

std::vector<uint8_t> Build(std::vector<Entry> entries, uint32_t align) {
  // Zero would make the padding loop below divide by zero.
  if (align == 0) align = 4;
  // Names that differ only in case compare equal here, and the stable sort keeps them in the order
  // they came in.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    int c = CompareFolded(a.dir, b.dir);
    // The extension outranks the name, so b.bmp comes before a.wav within a directory.
    if (!c) c = CompareFolded(Extension(a.name), Extension(b.name));
    if (!c) c = CompareFolded(a.name, b.name);
    return c < 0;
  });
  // Directories in the same order, each with its count.
  std::vector<std::pair<std::string, uint32_t>> dirs;
  for (const Entry& e : entries) {
    // The entries are sorted by directory, so comparing with the last one added is enough to find
    // a new directory. Spellings that differ only in case share one record under the first
    // spelling.
    if (dirs.empty() || CompareFolded(dirs.back().first, e.dir) != 0) dirs.push_back({e.dir, 0});
    ++dirs.back().second;
  }
  // The header takes 16 bytes, a directory record 40 and a resource record 48. The space is
  // reserved up front and the records are filled in as the data grows behind them.
  const size_t recordsEnd = 16 + 40 * dirs.size() + 48 * entries.size();
  std::vector<uint8_t> out(recordsEnd, 0);
  out[0] = 'P', out[1] = 'K', out[2] = 'R', out[3] = '2';
  Le32(out, 4, align);
  Le32(out, 8, uint32_t(dirs.size()));
  Le32(out, 12, uint32_t(entries.size()));
  // Offsets count from the start of the archive: with two directories the first one's records
  // begin at 16 + 80 = 96, and if it has three entries the second's begin at 240.
  size_t recOffset = 16 + 40 * dirs.size();
  for (size_t i = 0; i < dirs.size(); ++i) {
    Name32(out, 16 + 40 * i, dirs[i].first);
    Le32(out, 16 + 40 * i + 32, uint32_t(recOffset));
    Le32(out, 16 + 40 * i + 36, dirs[i].second);
    recOffset += 48 * dirs[i].second;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    int32_t kind = StoredKind(e.data, e.kind);
    std::vector<uint8_t> stored = Store(e.data, kind);
    while (out.size() % align) out.push_back(0);
    size_t at = 16 + 40 * dirs.size() + 48 * i;
    Name32(out, at, e.name);
    Le32(out, at + 32, uint32_t(kind));
    // Read after the padding and before the data is appended, so it is the aligned start of this
    // entry's data.
    Le32(out, at + 36, uint32_t(out.size()));
    Le32(out, at + 40, uint32_t(e.data.size()));
    Le32(out, at + 44, uint32_t(stored.size()));
    out.insert(out.end(), stored.begin(), stored.end());
  }
  return out;
}

bool CollectFolder(const std::string& folder, int32_t kind, std::vector<Entry>* out) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    fs::path rel = fs::relative(it->path(), folder, ec);
    if (ec) return false;
    Entry e;
    e.name = rel.filename().string();
    // The generic form has forward slashes on every platform, which the directory names in the
    // archive rely on.
    std::string parent = rel.parent_path().generic_string();
    e.dir = parent.empty() ? std::string() : parent + "/";
    // Longer names fail the whole collection, because Name32() would cut them and two could then
    // become the same.
    if (e.name.size() > 31 || e.dir.size() > 31) return false;
    std::ifstream f(it->path(), std::ios::binary);
    e.data.assign(std::istreambuf_iterator<char>(f), {});
    e.kind = kind;
    out->push_back(std::move(e));
  }
  // An iteration error also ends the loop, so the error code tells a finished walk from a broken
  // one. On failure the list may hold part of the files.
  return !ec;
}

// The file system lists a folder in no fixed order, so without this first sort two runs could give
// different archives.
bool PackEntries(std::vector<Entry> entries, const std::string& archive, uint32_t align) {
  // A fixed input order keeps equal names (under case folding) in one order.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.dir + a.name < b.dir + b.name; });
  std::vector<uint8_t> bytes = Build(std::move(entries), align);
  return Content_WriteFile(archive, bytes.data(), bytes.size());
}

bool PackFolder(const std::string& folder, const std::string& archive, int32_t kind, uint32_t align) {
  std::vector<Entry> entries;
  if (!CollectFolder(folder, kind, &entries)) return false;
  return PackEntries(std::move(entries), archive, align);
}

}  // namespace pkrw

bool Content_PackArchive(const DemoContext& ctx) {
  std::vector<pkrw::Entry> entries;
  if (!pkrw::CollectFolder(ctx.stageDir, pkrw::KIND_OPT, &entries)) return false;
  // Music is streamed straight out of the archive, which needs plain bytes.
  // The demo keeps one entry of each run kind and one plain sample, so a run reads every stored kind.
  for (pkrw::Entry& e : entries) {
    if (e.dir == "music/" || (e.dir == "audio/" && e.name == "selectU.wav")) e.kind = pkrw::KIND_NONE;
    // StoredKind() still falls back to plain storage if the runs come out larger than the file.
    if (e.dir == "data/" && e.name == "q7bgd0.bmp") e.kind = pkrw::KIND_BYTES;
    if (e.dir == "audio/" && e.name == "cashreg.wav") e.kind = pkrw::KIND_WORDS;
  }
  // One sample stays a loose file in the data folder, read where the archive lacks it.
  auto loose = std::find_if(entries.begin(), entries.end(),
                            [](const pkrw::Entry& e) { return e.dir == "audio/" && e.name == "tick2.wav"; });
  if (loose != entries.end()) {
    if (!Content_MakeDirs(ctx.outDir + "/audio") ||
        !Content_WriteFile(ctx.outDir + "/audio/tick2.wav", loose->data.data(), loose->data.size()))
      return false;
    // Erased after the write, since the iterator points at the entry whose data is being written.
    entries.erase(loose);
  }
  return pkrw::PackEntries(std::move(entries), ctx.outDir + "/all.pkr", 4);
}
