/*
 * Finds resources in a PKR2 archive and returns their bytes, packed or unpacked. The file starts
 * with a header, then the directory records, then the resource records; each directory names a run
 * of resource records, and each of those gives the position and sizes of its data.
 * Pkr_OpenDirectory loads both tables into the single cache g_cache, Locate searches them, and
 * Pkr_ReadRecordData checks a record against the file before reading it. Pkr_ReadResourceDirect
 * does the same search from disk without the cache. Pkr_VerifyFile checks a whole archive, by a
 * sampled sum or by its structure.
 */
#include "pc/files/pkr.h"
#include "pc/platform/bytes.h"
#include "pc/platform/filemap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/config/config.h"
#include "pc/files/pcfile.h"
#include "pc/files/rescomp.h"

namespace {

// Low byte first, whatever the host's byte order: 0x11223344 is stored as 44 33 22 11.
void Put32(uint8_t* b, uint32_t v) {
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
  b[2] = uint8_t(v >> 16);
  b[3] = uint8_t(v >> 24);
}

// Cuts a long name to PKR_NAME_SIZE - 1 bytes and fills the rest with zeros, so the field always
// has the terminator CopyName asks for.
void PutName(uint8_t* b, const char* name) {
  std::memset(b, 0, PKR_NAME_SIZE);
  std::memcpy(b, name, strnlen(name, PKR_NAME_SIZE - 1));
}

// A name field that lacks its terminator never matches anything.
bool CopyName(char* dst, const uint8_t* src) {
  std::memcpy(dst, src, PKR_NAME_SIZE);
  if (std::memchr(dst, 0, PKR_NAME_SIZE)) return true;
  // The field is cleared so that dst is a terminated string even if the caller ignores the result.
  std::memset(dst, 0, PKR_NAME_SIZE);
  return false;
}

// Directory names may be empty (files at the top); resource names may not.
bool DirMatches(const PkrDirRecord& d, bool valid, const char* want) {
  // valid has to be tested, because a name refused by CopyName is left empty and would otherwise
  // match a request for the top directory.
  return valid && want && StrCmpNoCase(d.name, want) == 0;
}
bool ResMatches(const PkrResRecord& r, bool valid, const char* want) {
  return valid && want && want[0] && StrCmpNoCase(r.name, want) == 0;
}

// The tables of one archive. dirValid and resValid run parallel to dirs and res. A name with
// loaded still false records an archive that could not be loaded.
struct Cache {
  std::string name;
  bool loaded = false;
  PkrHeader header{};
  std::vector<PkrDirRecord> dirs;
  std::vector<PkrResRecord> res;
  std::vector<bool> dirValid, resValid;
};
Cache g_cache;

// The file's length; the read position is kept.
uint64_t FileSize(FILE* f) {
  const long at = std::ftell(f);
  if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(f);
  std::fseek(f, at, SEEK_SET);
  return end < 0 ? 0 : uint64_t(end);
}

// A length of zero succeeds without touching dst, which may be null for an archive with empty
// tables.
bool ReadExact(FILE* f, void* dst, size_t n) { return n == 0 || std::fread(dst, 1, n, f) == n; }

// Leaves the file just after the header, where the directory records start; Pkr_OpenDirectory
// reads on from there.
bool ReadHeader(FILE* f, PkrHeader* h) {
  uint8_t b[PKR_HEADER_SIZE];
  if (!ReadExact(f, b, sizeof b)) return false;
  Pkr_ParseHeader(b, h);
  return Pkr_MagicOk(*h);
}

}  // namespace

bool Pkr_TablesFit(const PkrHeader& h, uint64_t fileSize) {
  // Summed in 64 bits, since counts near 2^32 would wrap a 32-bit product and appear to fit.
  // Callers check this before trusting the counts for a buffer size or a loop.
  uint64_t end = PKR_HEADER_SIZE + uint64_t(h.dirCount) * PKR_DIR_RECORD_SIZE + uint64_t(h.resCount) * PKR_RES_RECORD_SIZE;
  return end <= fileSize;
}

// Returns a malloc buffer that the caller frees, or null. Without decompress it holds storedSize
// bytes exactly as they lie in the file. f stays open and belongs to the caller.
uint8_t* Pkr_ReadRecordData(FILE* f, const PkrResRecord& rec, bool decompress) {
  uint64_t fileSize = FileSize(f);
  if (uint64_t(rec.offset) + rec.storedSize > fileSize) return nullptr;
  if (rec.kind != RESCOMP_NONE && (rec.kind < 0 || rec.kind > 2)) return nullptr;
  // Data that is not packed must have equal sizes; otherwise a reader going by size could run past
  // the storedSize bytes in the buffer.
  if (rec.kind == RESCOMP_NONE && rec.storedSize != rec.size) return nullptr;
  // Refuses a claimed size that so few stored bytes could not unpack to, before the unpacker is
  // given the record.
  if (decompress && uint64_t(rec.size) > Rescomp_MaxUnpacked(rec.kind, rec.storedSize)) return nullptr;
  // malloc(0) may return null, which would look like a lack of memory, so an empty resource asks
  // for one byte.
  uint8_t* stored = static_cast<uint8_t*>(std::malloc(rec.storedSize ? rec.storedSize : 1));
  if (!stored) return nullptr;
  if (std::fseek(f, long(rec.offset), SEEK_SET) != 0 || !ReadExact(f, stored, rec.storedSize)) {
    std::free(stored);
    return nullptr;
  }
  if (!decompress) return stored;
  // stored is handed over with this call and must not be used or freed here afterwards.
  return Rescomp_DecompressResource(&rec, stored, true);
}

namespace {

// Steps shared by find and read: the cache, the archive's header, the records.
FILE* Locate(const char* archivePath, const char* dirName, const char* resName, PkrResRecord* rec) {
  if (!archivePath) return nullptr;
  // Only one archive is cached, so asking for another replaces the tables of the first.
  if (g_cache.name != archivePath) {
    Pkr_CloseDirectory();
    Pkr_OpenDirectory(archivePath);
  }
  FILE* f = PCfile_HostOpen(archivePath, "rb");
  if (!f) return nullptr;
  PkrHeader h;
  // The header is read again from disk even when the tables are cached, so a file that has gone or
  // lost its header since then is noticed.
  if (!ReadHeader(f, &h) || !g_cache.loaded) {
    std::fclose(f);
    return nullptr;
  }
  const uint32_t dirCount = uint32_t(g_cache.dirs.size()), resCount = uint32_t(g_cache.res.size());
  // The smaller count limits the scan to directories that both the cache and the current header
  // know.
  const uint32_t scanDirs = h.dirCount < dirCount ? h.dirCount : dirCount;
  for (uint32_t i = 0; i < scanDirs; ++i) {
    const PkrDirRecord& d = g_cache.dirs[i];
    if (!DirMatches(d, g_cache.dirValid[i], dirName)) continue;
    int64_t first = Pkr_DirFirstIndex(d, dirCount, resCount);
    if (first < 0) break;
    for (uint32_t k = 0; k < d.count; ++k) {
      const PkrResRecord& r = g_cache.res[size_t(first) + k];
      if (ResMatches(r, g_cache.resValid[size_t(first) + k], resName)) {
        *rec = r;
        return f;
      }
    }
    // Only the first directory with a matching name is searched; a later duplicate is not tried.
    break;
  }
  std::fclose(f);
  return nullptr;
}

// Number of leading bytes the sampled sum covers. Zero means no sum is pinned, and Pkr_VerifyFile
// then checks the structure instead.
uint32_t g_sumLength =
#ifdef ZV2_PKR_SUM_LENGTH
    ZV2_PKR_SUM_LENGTH;
#else
    0;
#endif
uint32_t g_sumExpected =
#ifdef ZV2_PKR_SUM
    ZV2_PKR_SUM;
#else
    0;
#endif

}  // namespace

void Pkr_ParseHeader(const uint8_t* b, PkrHeader* out) {
  std::memcpy(out->magic, b, 4);
  out->align = Le32(b + 4);
  out->dirCount = Le32(b + 8);
  out->resCount = Le32(b + 12);
}
// The result speaks only for the name; the offset and count are filled in either way and still
// need Pkr_DirFirstIndex to check their range.
bool Pkr_ParseDirRecord(const uint8_t* b, PkrDirRecord* out) {
  bool ok = CopyName(out->name, b);
  out->firstOffset = Le32(b + 32);
  out->count = Le32(b + 36);
  return ok;
}
bool Pkr_ParseResRecord(const uint8_t* b, PkrResRecord* out) {
  bool ok = CopyName(out->name, b);
  out->kind = int32_t(Le32(b + 32));
  out->offset = Le32(b + 36);
  out->size = Le32(b + 40);
  out->storedSize = Le32(b + 44);
  return ok;
}
void Pkr_FormatHeader(const PkrHeader& h, uint8_t* b) {
  std::memcpy(b, h.magic, 4);
  Put32(b + 4, h.align);
  Put32(b + 8, h.dirCount);
  Put32(b + 12, h.resCount);
}
void Pkr_FormatDirRecord(const PkrDirRecord& d, uint8_t* b) {
  PutName(b, d.name);
  Put32(b + 32, d.firstOffset);
  Put32(b + 36, d.count);
}
void Pkr_FormatResRecord(const PkrResRecord& r, uint8_t* b) {
  PutName(b, r.name);
  Put32(b + 32, uint32_t(r.kind));
  Put32(b + 36, r.offset);
  Put32(b + 40, r.size);
  Put32(b + 44, r.storedSize);
}
bool Pkr_MagicOk(const PkrHeader& h) { return std::memcmp(h.magic, "PKR2", 4) == 0; }

// Turns a directory's file offset into an index in the resource table. The header is not
// subtracted, because the division drops it: with a 16-byte header, 2 directory records of 40
// bytes and resource records of 48, the fourth resource lies at 16 + 80 + 144 = 240, and (240 -
// 80) / 48 gives 3.
int64_t Pkr_DirFirstIndex(const PkrDirRecord& d, uint32_t dirCount, uint32_t resCount) {
  int64_t rel = int64_t(d.firstOffset) - int64_t(PKR_DIR_RECORD_SIZE) * dirCount;
  // Tested before dividing, since integer division would round a small negative value to 0 and
  // accept it as the first record.
  if (rel < 0) return -1;
  int64_t first = rel / PKR_RES_RECORD_SIZE;
  // Keeps the whole run inside the table, which lets Locate index it without further checks.
  if (first + int64_t(d.count) > int64_t(resCount)) return -1;
  return first;
}

bool Pkr_OpenDirectory(const char* archivePath) {
  if (!archivePath) return false;
  if (!g_cache.name.empty()) {
    if (g_cache.name == archivePath) return g_cache.loaded;
    Pkr_CloseDirectory();
  }
  // Set before the file is opened, so a failure is remembered too: later calls with this path
  // return false without trying the disk again until Pkr_CloseDirectory.
  g_cache.name = std::string(archivePath).substr(0, 255);
  FILE* f = PCfile_HostOpen(archivePath, "rb");
  if (!f) return false;
  PkrHeader h;
  bool ok = ReadHeader(f, &h) && Pkr_TablesFit(h, FileSize(f));
  std::vector<uint8_t> raw;
  if (ok) {
    raw.resize(size_t(h.dirCount) * PKR_DIR_RECORD_SIZE + size_t(h.resCount) * PKR_RES_RECORD_SIZE);
    ok = ReadExact(f, raw.data(), raw.size());
  }
  std::fclose(f);
  // The tables are filled only after everything was read, so a failed load leaves them empty.
  if (!ok) return false;
  g_cache.header = h;
  g_cache.dirs.resize(h.dirCount);
  g_cache.res.resize(h.resCount);
  g_cache.dirValid.resize(h.dirCount);
  g_cache.resValid.resize(h.resCount);
  const uint8_t* p = raw.data();
  for (uint32_t i = 0; i < h.dirCount; ++i, p += PKR_DIR_RECORD_SIZE)
    g_cache.dirValid[i] = Pkr_ParseDirRecord(p, &g_cache.dirs[i]);
  for (uint32_t i = 0; i < h.resCount; ++i, p += PKR_RES_RECORD_SIZE)
    g_cache.resValid[i] = Pkr_ParseResRecord(p, &g_cache.res[i]);
  g_cache.loaded = true;
  return true;
}

void Pkr_CloseDirectory() {
  g_cache = Cache{};
}

// The pointer belongs to the cache and is good only until the cache is closed or loads another
// archive.
const char* Pkr_CachedName() { return g_cache.name.c_str(); }

int Pkr_FindResource(const char* archivePath, const char* dirName, const char* resName, PkrResRecord* out) {
  if (!out) return -1;
  // A local record keeps *out unchanged when nothing is found.
  PkrResRecord rec;
  FILE* f = Locate(archivePath, dirName, resName, &rec);
  if (!f) return -1;
  std::fclose(f);
  *out = rec;
  return 0;
}

uint8_t* Pkr_ReadResource(const char* archivePath, const char* dirName, const char* resName, PkrResRecord* out,
                          bool decompress) {
  PkrResRecord rec;
  FILE* f = Locate(archivePath, dirName, resName, &rec);
  if (!f) return nullptr;
  // Filled as soon as the record is found, so out can be set even though the data then fails to
  // load and null is returned.
  if (out) *out = rec;
  uint8_t* buf = Pkr_ReadRecordData(f, rec, decompress);
  std::fclose(f);
  return buf;
}

uint8_t* Pkr_ReadResourceDirect(const char* archivePath, const char* dirName, const char* resName,
                                PkrResRecord* out, bool decompress) {
  if (!archivePath) return nullptr;
  FILE* f = PCfile_HostOpen(archivePath, "rb");
  if (!f) return nullptr;
  PkrHeader h;
  uint8_t* result = nullptr;
  if (ReadHeader(f, &h) && Pkr_TablesFit(h, FileSize(f))) {
    for (uint32_t i = 0; i < h.dirCount; ++i) {
      // Sized for a resource record and used for the shorter directory records as well.
      uint8_t b[PKR_RES_RECORD_SIZE];
      PkrDirRecord d;
      if (std::fseek(f, long(PKR_HEADER_SIZE + uint64_t(i) * PKR_DIR_RECORD_SIZE), SEEK_SET) != 0 ||
          !ReadExact(f, b, PKR_DIR_RECORD_SIZE))
        break;
      bool valid = Pkr_ParseDirRecord(b, &d);
      if (!DirMatches(d, valid, dirName)) continue;
      if (Pkr_DirFirstIndex(d, h.dirCount, h.resCount) < 0) break;
      // Here firstOffset is used directly as a position from the start of the file, where Locate
      // turns it into an index.
      if (std::fseek(f, long(d.firstOffset), SEEK_SET) != 0) break;
      for (uint32_t k = 0; k < d.count; ++k) {
        PkrResRecord r;
        if (!ReadExact(f, b, PKR_RES_RECORD_SIZE)) break;
        bool valid = Pkr_ParseResRecord(b, &r);
        if (ResMatches(r, valid, resName)) {
          if (out) *out = r;
          result = Pkr_ReadRecordData(f, r, decompress);
          break;
        }
      }
      break;
    }
  }
  std::fclose(f);
  return result;
}

// Adds one 32-bit word from every PKR_SUM_STEP bytes below length, wrapping at 2^32, so bytes
// between the sampled words do not affect the result. A file shorter than length still succeeds
// with the words it has. outSum is written only on success.
bool Pkr_SumFile(const char* path, uint32_t length, uint32_t* outSum) {
  if (!path) return false;
  // Mapped, each word costs one page fault; read through a stream, a seek
  // and a refill of its buffer.
  HostFileMapping m;
  if (HostFileMap_Open(PCfile_HostPath(path), &m)) {
    uint32_t sum = 0;
    for (uint64_t off = 0; off < length && off + 4 <= m.size; off += PKR_SUM_STEP) sum += Le32(m.data + off);
    HostFileMap_Close(&m);
    if (outSum) *outSum = sum;
    return true;
  }
  FILE* f = PCfile_HostOpen(path, "rb");
  if (!f) return false;
  const uint64_t size = FileSize(f);
  uint32_t sum = 0;
  for (uint64_t off = 0; off < length; off += PKR_SUM_STEP) {
    if (std::fseek(f, long(off), SEEK_SET) != 0) {
      std::fclose(f);
      return false;
    }
    uint8_t w[4];
    if (std::fread(w, 1, 4, f) != 4) {
      // A short read is normal only where the word would pass the end, the same place the mapped
      // loop stops, so both ways give the same sum. Anywhere else it is a read error.
      if (off + 4 > size) break;  // the end of the file ends the sum
      std::fclose(f);
      return false;
    }
    sum += Le32(w);
  }
  std::fclose(f);
  if (outSum) *outSum = sum;
  return true;
}

uint32_t Pkr_SumLength() { return g_sumLength; }
uint32_t Pkr_SumExpected() { return g_sumExpected; }
// Replaces the values set at build time; a length of 0 switches Pkr_VerifyFile to its structural
// check.
void Pkr_SetSumPin(uint32_t length, uint32_t expected) {
  g_sumLength = length;
  g_sumExpected = expected;
}

bool Pkr_VerifyFile(const char* path) {
  if (g_sumLength == 0) {
    // Nothing pinned: the archive has to be well formed, and every record's
    // data has to lie inside the file (a cut archive fails here).
    FILE* f = PCfile_HostOpen(path, "rb");
    if (!f) return false;
    PkrHeader h;
    const uint64_t size = FileSize(f);
    bool ok = ReadHeader(f, &h) && Pkr_TablesFit(h, size);
    // Skips the directory records, so the loop below reads the resource records one after another.
    if (ok && std::fseek(f, long(PKR_HEADER_SIZE + uint64_t(h.dirCount) * PKR_DIR_RECORD_SIZE), SEEK_SET) != 0)
      ok = false;
    for (uint32_t i = 0; ok && i < h.resCount; ++i) {
      uint8_t b[PKR_RES_RECORD_SIZE];
      PkrResRecord r;
      ok = ReadExact(f, b, sizeof b);
      Pkr_ParseResRecord(b, &r);
      ok = ok && uint64_t(r.offset) + r.storedSize <= size;
    }
    std::fclose(f);
    return ok;
  }
  uint32_t sum = 0;
  return Pkr_SumFile(path, g_sumLength, &sum) && sum == g_sumExpected;
}

bool PKR_VerifyArchive() {
  // The archive of the data folder, found the way the host files will find
  // it but without writing the folders back (PCinit does that later).
  if (!Win_GetExeFolder(ExeFolder, sizeof ExeFolder)) return false;
  // ExeFolder and CdPath are left filled in for the rest of the program, ahead of PCinit.
  Win_InitCdPath();
  char folder[CONFIG_PATH_SIZE];
  Config_FindDataPath(folder);
  char path[PC_PATH_SIZE];
  const int n = std::snprintf(path, sizeof path, "%s\\all.pkr", folder);
  // A path that was cut could name some other file, so it fails the check.
  if (n < 0 || size_t(n) >= sizeof path) return false;
  return Pkr_VerifyFile(path);
}
