/*
 * Edits, unpacks and lists resource archives, and runs the command line tool on top of that. An
 * edit moves the archive aside under a temporary name, loads its records into lists in g_edit,
 * lets adds and removals change only those lists, and at the end writes a whole new archive from
 * them. Resource bytes are therefore read at PKR_EndEdit, from the source files or from the old
 * archive, which stays open until then. One edit can be open at a time, and the default kind,
 * alignment and replace settings live in globals outside it. Unpacking and listing read an archive
 * directly, without the edit state.
 */
#include "pc/files/respack.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"
#include "pc/files/rescomp.h"
#include "pc/platform/hostfile.h"

// Serves twice: as the file name the old archive is moved to, and as the source mark of entries
// whose bytes still come from it.
const char* const PKR_OLD_NAME = "OLDPKR.TMP";

namespace {

// A directory during an edit. firstOffset stays 0 until WriteArchive lays out the tables, and
// WriteArchive counts again instead of relying on count.
struct PkrDirNode {
  char name[PKR_NAME_SIZE];
  uint32_t firstOffset;
  uint32_t count;
};

// A resource during an edit. rec describes the entry in the new archive and old the one being
// copied from; both are needed because rec.offset is overwritten with the new position before the
// old bytes are read.
struct PkrResNode {
  PkrResRecord rec;
  char dirName[PKR_NAME_SIZE];
  std::string source;  // a file, PKR_OLD_NAME for an entry of the old archive, or empty
  PkrResRecord old;    // the entry's record in the old archive
};

// State of the one open edit. Lists are used because AddDirectory and PKR_AddResource hold
// pointers to nodes, and a list does not move its nodes when it grows.
struct Edit {
  bool editing = false;
  std::string archive;
  std::string oldPath;
  FILE* old = nullptr;
  PkrHeader header{};
  std::list<PkrDirNode> dirs;
  std::list<PkrResNode> res;
  // Directory name of the latest add, which AddDirectory tries first. It is cleared when a removal
  // erases a directory.
  std::string lastDir;
};
Edit g_edit;
int32_t g_defaultKind = RESCOMP_NONE;
uint32_t g_align = 0;  // 0: keep the archive's own
bool g_recomp = false;
bool g_replaceAll = false;

// Clears the whole field first, so the unused tail is zero in the file, and copies at most 31
// characters, so a terminator remains.
void SetName(char* dst, const char* src) {
  std::memset(dst, 0, PKR_NAME_SIZE);
  std::memcpy(dst, src, strnlen(src, PKR_NAME_SIZE - 1));
}

bool FileExists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

// The open file's length; the read position is kept.
bool StreamSize(FILE* f, uint64_t* size) {
  const long at = std::ftell(f);
  if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(f);
  if (std::fseek(f, at, SEEK_SET) != 0 || end < 0) return false;
  *size = uint64_t(end);
  return true;
}

// Keeps the slash: "out/all.pkr" gives "out/" and "all.pkr" gives "", so the old archive's
// temporary name lands in the same folder and a plain rename is enough.
std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A name without a dot gets a space as extension, which sorts ahead of letters and digits.
const char* ExtOf(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot ? dot + 1 : " ";
}

// Orders by directory, then extension, then name, so files of one type lie together: "b.bmp" comes
// before "a.wav". The directory must stay the first key, because a directory record describes one
// unbroken range of resource records.
int CompareNodes(const PkrResNode& a, const PkrResNode& b) {
  int c = StrCmpNoCase(a.dirName, b.dirName);
  if (c) return c;
  c = StrCmpNoCase(ExtOf(a.rec.name), ExtOf(b.rec.name));
  if (c) return c;
  return StrCmpNoCase(a.rec.name, b.rec.name);
}

bool WriteZeros(FILE* f, uint64_t n) {
  static const uint8_t zeros[4096] = {};
  while (n) {
    size_t k = size_t(std::min<uint64_t>(n, sizeof zeros));
    if (std::fwrite(zeros, 1, k, f) != k) return false;
    n -= k;
  }
  return true;
}

// Closes the old archive and forgets the edit, but touches no file on disk. Where the archive has
// to come back, RestoreOld must run first, since the paths are lost here.
void ResetEdit() {
  if (g_edit.old) std::fclose(g_edit.old);
  g_edit = Edit{};
}

// Gives the archive its old file back after a failed edit.
void RestoreOld() {
  if (g_edit.old) {
    std::fclose(g_edit.old);
    g_edit.old = nullptr;
  }
  // On the failure paths the archive name is free or holds a partial result, so the old file is
  // moved back under it.
  if (!g_edit.oldPath.empty() && FileExists(g_edit.oldPath)) std::rename(g_edit.oldPath.c_str(), g_edit.archive.c_str());
}

// Asks what to do with a resource that exists already: 'r', 'a' or 's'.
char AskReplace() {
  // Without a terminal nobody can answer, so a scripted run skips the file instead of taking its
  // input as answers. End of input below gives the same result.
  if (!HostFile_IsTerminal(stdin)) {
    std::printf("No terminal to answer: skipped (use /ar to replace)\n");
    return 's';
  }
  char line[64];
  while (std::fgets(line, sizeof line, stdin)) {
    // Only the first letter counts, in either case, so "Replace" is read as 'r'. Other input
    // prints the choices again.
    char c = char(AsciiToLower(static_cast<unsigned char>(line[0])));
    if (c == 'r' || c == 'a' || c == 's') return c;
    std::printf("  (R)eplace, Replace (A)ll, (S)kip");
    std::fflush(stdout);
  }
  return 's';
}

// Turns the old archive's tables into list nodes. The stream must stand at the start of the file;
// after the header, StreamSize leaves the position where the directory records begin.
bool LoadOldEntries() {
  FILE* f = g_edit.old;
  uint8_t hb[PKR_HEADER_SIZE];
  uint64_t fileSize = 0;
  if (std::fread(hb, 1, sizeof hb, f) != sizeof hb || !StreamSize(f, &fileSize)) return false;
  PkrHeader h;
  Pkr_ParseHeader(hb, &h);
  // The tables are checked against the file size before the buffer is allocated, so the counts in
  // a damaged header cannot ask for more than the file could hold.
  if (!Pkr_MagicOk(h) || !Pkr_TablesFit(h, fileSize)) return false;
  // An alignment of 0 would divide by zero in WriteArchive, so a value outside 1 to 2048 becomes
  // the default of 4.
  g_edit.header.align = (h.align >= 1 && h.align <= PKR_MAX_ALIGN) ? h.align : PKR_DEFAULT_ALIGN;
  std::vector<uint8_t> raw(size_t(h.dirCount) * PKR_DIR_RECORD_SIZE + size_t(h.resCount) * PKR_RES_RECORD_SIZE);
  if (!raw.empty() && std::fread(raw.data(), 1, raw.size(), f) != raw.size()) return false;
  const uint8_t* resBase = raw.data() + size_t(h.dirCount) * PKR_DIR_RECORD_SIZE;
  for (uint32_t i = 0; i < h.dirCount; ++i) {
    PkrDirRecord d;
    int64_t first;
    if (!Pkr_ParseDirRecord(raw.data() + size_t(i) * PKR_DIR_RECORD_SIZE, &d) ||
        (first = Pkr_DirFirstIndex(d, h.dirCount, h.resCount)) < 0) {
      std::printf("Skipping a damaged directory record in %s\n", g_edit.archive.c_str());
      continue;
    }
    uint32_t kept = 0;
    for (uint32_t k = 0; k < d.count; ++k) {
      PkrResNode n{};
      // Unreadable or unnamed records are dropped here, which is why the directory gets the number
      // kept and not the count from its record.
      if (!Pkr_ParseResRecord(resBase + size_t(first + k) * PKR_RES_RECORD_SIZE, &n.rec) || !n.rec.name[0]) continue;
      SetName(n.dirName, d.name);
      n.source = PKR_OLD_NAME;
      // Saved before anything changes rec: this copy holds the offset, kind and sizes needed to
      // find the bytes in the old archive.
      n.old = n.rec;
      g_edit.res.push_back(n);
      ++kept;
    }
    if (kept) {
      PkrDirNode dn{};
      SetName(dn.name, d.name);
      dn.count = kept;
      g_edit.dirs.push_back(dn);
    }
  }
  return true;
}

// Finds or creates the directory and counts one more resource in it at once. The caller takes that
// one back when it turns out to replace an existing entry.
PkrDirNode* AddDirectory(const char* name) {
  PkrDirNode* hit = nullptr;
  if (!g_edit.lastDir.empty() && StrCmpNoCase(g_edit.lastDir.c_str(), name) == 0) {
    for (PkrDirNode& d : g_edit.dirs)
      if (StrCmpNoCase(d.name, name) == 0) hit = &d;
  }
  if (!hit)
    for (PkrDirNode& d : g_edit.dirs)
      if (StrCmpNoCase(d.name, name) == 0) {
        hit = &d;
        break;
      }
  if (!hit) {
    PkrDirNode d{};
    SetName(d.name, name);
    g_edit.dirs.push_back(d);
    hit = &g_edit.dirs.back();
  }
  g_edit.lastDir = name;
  ++hit->count;
  return hit;
}

// Reads until fread gives nothing, so the length comes from the bytes themselves and not from an
// earlier size query. A read error part way through makes the result false.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::printf("\tUnable to open resource file %s\n", path.c_str());
    return false;
  }
  out->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) std::printf("\tUnable to open resource file %s\n", path.c_str());
  return ok;
}

// Stores unpacked bytes with a kind (resolved first) and writes them.
bool StoreAndWrite(FILE* f, PkrResRecord* rec, const uint8_t* data, uint32_t size, int32_t kind) {
  rec->size = size;
  // Resolving first turns the optimal kind into a real one, which RESCOMP_CompressResource
  // requires, and avoids a kind that would make the data larger.
  rec->kind = Rescomp_ResolveKind(data, size, kind);
  // The packer takes over its input, so it gets a private copy. Whether it returns that copy or
  // frees it and returns a new block, exactly one block is left to free below.
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (!copy) {
    std::printf("\tOut of memory loading resource %s\n", rec->name);
    return false;
  }
  if (size) std::memcpy(copy, data, size);
  uint8_t* stored = RESCOMP_CompressResource(rec, copy, true);
  bool ok = rec->storedSize == 0 || std::fwrite(stored, 1, rec->storedSize, f) == rec->storedSize;
  std::free(stored);
  return ok;
}

// The source file is opened again at the end of the edit, so it must still exist then. The size
// noted when it was added is replaced by the size actually read.
bool WriteNewResource(FILE* f, PkrResNode& n) {
  std::vector<uint8_t> data;
  if (!ReadWhole(n.source, &data)) return false;
  if (data.size() > UINT32_MAX) return false;
  return StoreAndWrite(f, &n.rec, data.data(), uint32_t(data.size()), n.rec.kind);
}

bool CopyOldResource(FILE* f, PkrResNode& n) {
  if (!g_edit.old) return false;
  // Recompression unpacks and packs again only where the kind differs from the default; other
  // entries are copied as stored bytes, without unpacking.
  if (g_recomp && n.old.kind != g_defaultKind) {
    uint8_t* data = Pkr_ReadRecordData(g_edit.old, n.old, true);
    if (!data) {
      std::printf("\tUnable to read resource %s%s from the old archive\n", n.dirName, n.rec.name);
      return false;
    }
    bool ok = StoreAndWrite(f, &n.rec, data, n.old.size, g_defaultKind);
    std::free(data);
    return ok;
  }
  uint8_t* stored = Pkr_ReadRecordData(g_edit.old, n.old, false);
  if (!stored) {
    std::printf("\tUnable to read resource %s%s from the old archive\n", n.dirName, n.rec.name);
    return false;
  }
  // The stored bytes go over unchanged, so kind and both sizes must be those of the old record for
  // the new record to describe them.
  n.rec.kind = n.old.kind;
  n.rec.size = n.old.size;
  n.rec.storedSize = n.old.storedSize;
  bool ok = n.rec.storedSize == 0 || std::fwrite(stored, 1, n.rec.storedSize, f) == n.rec.storedSize;
  std::free(stored);
  return ok;
}

bool WriteResourceData(FILE* f, PkrResNode& n) {
  return n.source == PKR_OLD_NAME ? CopyOldResource(f, n) : WriteNewResource(f, n);
}

// Writes the header, the directory records, a blank resource table and the data, then goes back to
// fill the table, because offsets and stored sizes are known only once the data is written. f must
// be empty and seekable. Any false return leaves a partial file, which PKR_EndEdit deletes.
bool WriteArchive(FILE* f) {
  // Directories are counted from the resources that will be written.
  std::vector<PkrResNode*> res;
  for (PkrResNode& n : g_edit.res)
    if (!n.source.empty()) res.push_back(&n);
  std::vector<PkrDirNode> dirs;
  for (const PkrDirNode& d : g_edit.dirs) {
    PkrDirNode c = d;
    c.count = 0;
    for (PkrResNode* n : res)
      if (StrCmpNoCase(n->dirName, d.name) == 0) ++c.count;
    // A directory whose resources have all gone gets no record.
    if (c.count) dirs.push_back(c);
  }
  // Directories and resources are sorted with the same name comparison, so walking the directories
  // in order also walks their resource ranges in order. A different order here would make
  // firstOffset point at another directory's records.
  std::stable_sort(dirs.begin(), dirs.end(),
                   [](const PkrDirNode& a, const PkrDirNode& b) { return StrCmpNoCase(a.name, b.name) < 0; });
  std::stable_sort(res.begin(), res.end(), [](const PkrResNode* a, const PkrResNode* b) { return CompareNodes(*a, *b) < 0; });

  PkrHeader& h = g_edit.header;
  std::memcpy(h.magic, "PKR2", 4);
  if (g_align) h.align = g_align;
  h.dirCount = uint32_t(dirs.size());
  h.resCount = uint32_t(res.size());
  uint8_t b[PKR_RES_RECORD_SIZE];
  Pkr_FormatHeader(h, b);
  if (std::fwrite(b, 1, PKR_HEADER_SIZE, f) != PKR_HEADER_SIZE) return false;
  // With 2 directories of 2 and 1 resources, the resource table starts at 16 + 2 * 40 = 96. The
  // directories point to 96 and 96 + 2 * 48 = 192, and offset ends at 240, where the data area
  // begins.
  uint64_t offset = PKR_HEADER_SIZE + uint64_t(PKR_DIR_RECORD_SIZE) * dirs.size();
  for (PkrDirNode& d : dirs) {
    d.firstOffset = uint32_t(offset);
    offset += uint64_t(PKR_RES_RECORD_SIZE) * d.count;
    PkrDirRecord r{};
    SetName(r.name, d.name);
    r.firstOffset = d.firstOffset;
    r.count = d.count;
    Pkr_FormatDirRecord(r, b);
    if (std::fwrite(b, 1, PKR_DIR_RECORD_SIZE, f) != PKR_DIR_RECORD_SIZE) return false;
  }
  // Reserves the resource table with zeros, so the data can be written behind it before the
  // records are known.
  if (!WriteZeros(f, uint64_t(PKR_RES_RECORD_SIZE) * res.size())) return false;
  uint64_t pos = offset;
  for (PkrResNode* n : res) {
    // The outer remainder turns a full step into no padding: with align 4, position 240 needs 0
    // bytes, while with align 2048 it needs 1808 and the data starts at 2048.
    uint64_t pad = (h.align - pos % h.align) % h.align;
    if (!WriteZeros(f, pad)) return false;
    pos += pad;
    // Record offsets are 32 bits wide, so a resource must start below 4 GB.
    if (pos > UINT32_MAX) {
      std::printf("\nPKR_EndEdit(): Archive would pass 4 GB!\n");
      return false;
    }
    n->rec.offset = uint32_t(pos);
    if (!WriteResourceData(f, *n)) return false;
    // storedSize is set by the write just done, so the next position depends on the packed size
    // and not on the size noted at the add.
    pos += n->rec.storedSize;
  }
  // Back to the start of the resource table: in the example with 3 resources, 240 - 3 * 48 = 96.
  // The records follow in the same order as the data.
  if (std::fseek(f, long(offset - uint64_t(PKR_RES_RECORD_SIZE) * res.size()), SEEK_SET) != 0) return false;
  for (PkrResNode* n : res) {
    Pkr_FormatResRecord(n->rec, b);
    if (std::fwrite(b, 1, PKR_RES_RECORD_SIZE, f) != PKR_RES_RECORD_SIZE) return false;
  }
  return std::fseek(f, 0, SEEK_END) == 0;
}

// Directory names come from the archive: only plain relative folders pass.
bool SafeDirName(const char* name) {
  // The empty name is the archive's root and maps to the destination folder itself. Other names
  // must end in a slash and not begin with one, so "data/gfx/" can pass while "data" and "/data/"
  // cannot.
  if (name[0] == 0) return true;
  size_t len = std::strlen(name);
  if (name[len - 1] != '/' || name[0] == '/') return false;
  std::string part;
  for (size_t i = 0; i < len; ++i) {
    char c = name[i];
    if (c == '/') {
      // Checks one component at each slash; an empty one, as in "a//b/", is refused, and so is
      // ".".
      if (part.empty() || !PCfile_IsPlainName(part.c_str()) || part == ".") return false;
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  return true;
}

// True when no component of rel below dest is a symbolic link (components
// that do not exist yet pass): an unpack must not be led outside dest, nor
// write over a file elsewhere.
bool NoLinkBelow(const std::string& dest, const std::string& rel) {
  std::filesystem::path p = dest;
  for (const std::filesystem::path& part : std::filesystem::path(rel)) {
    if (part.empty()) continue;
    p /= part;
    std::error_code ec;
    // symlink_status looks at the link itself, where status would follow it and report its target.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec))) return false;
  }
  return true;
}

bool SafeResName(const char* name) { return PCfile_IsPlainName(name) && std::strcmp(name, ".") != 0; }

// Reads the tables as the file has them. Unlike LoadOldEntries it keeps damaged records in place
// and only flags them, because directory ranges are indexes into res and dropping a record would
// shift the later ones.
bool ReadAllRecords(FILE* f, const char* archive, PkrHeader* h, std::vector<PkrDirRecord>* dirs,
                    std::vector<bool>* dirOk, std::vector<PkrResRecord>* res, std::vector<bool>* resOk) {
  uint8_t hb[PKR_HEADER_SIZE];
  uint64_t fileSize = 0;
  if (std::fread(hb, 1, sizeof hb, f) != sizeof hb || !StreamSize(f, &fileSize)) return false;
  Pkr_ParseHeader(hb, h);
  if (!Pkr_MagicOk(*h) || !Pkr_TablesFit(*h, fileSize)) return false;
  std::vector<uint8_t> raw(size_t(h->dirCount) * PKR_DIR_RECORD_SIZE + size_t(h->resCount) * PKR_RES_RECORD_SIZE);
  if (!raw.empty() && std::fread(raw.data(), 1, raw.size(), f) != raw.size()) return false;
  dirs->resize(h->dirCount);
  dirOk->resize(h->dirCount);
  res->resize(h->resCount);
  resOk->resize(h->resCount);
  const uint8_t* p = raw.data();
  for (uint32_t i = 0; i < h->dirCount; ++i, p += PKR_DIR_RECORD_SIZE) (*dirOk)[i] = Pkr_ParseDirRecord(p, &(*dirs)[i]);
  for (uint32_t i = 0; i < h->resCount; ++i, p += PKR_RES_RECORD_SIZE) (*resOk)[i] = Pkr_ParseResRecord(p, &(*res)[i]);
  return true;
}

bool HasWildcard(const char* s) { return std::strpbrk(s, "*?[") != nullptr; }

// An argument's archive directory: its folder with '/' separators and a
// trailing '/', relative to the current folder.
bool ArgDirName(const std::string& path, std::string* dir) {
  // Backslashes are turned first so that a leading ".\" is stripped too: ".\data\x.bmp" becomes
  // "data/x.bmp" and gives "data/". An absolute path keeps its leading slash and is refused below.
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  while (p.rfind("./", 0) == 0) p.erase(0, 2);
  size_t cut = p.find_last_of('/');
  *dir = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
  if (!SafeDirName(dir->c_str())) {
    std::printf("Error: %s must be a path below the current folder\n", path.c_str());
    return false;
  }
  return true;
}

// Adds a file, or every file below a folder, in byte order of the paths.
bool AddPath(const std::string& arg, int32_t kind) {
  std::vector<std::string> files;
  std::string host = PCfile_HostPath(arg.c_str());
  std::error_code ec;
  if (std::filesystem::is_directory(host, ec)) {
    for (auto it = std::filesystem::recursive_directory_iterator(host, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) files.push_back(it->path().string());
    // Directory iteration has no fixed order; sorting makes the sequence of adds, and of any
    // replace questions, the same on each run.
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(host);
  }
  bool ok = true;
  for (const std::string& f : files) {
    std::string dir;
    // A refused path makes the result false, but the remaining files are still added.
    if (!ArgDirName(f, &dir)) {
      ok = false;
      continue;
    }
    if (!PKR_AddResource(f.c_str(), dir.c_str(), kind)) ok = false;
  }
  return ok;
}

void Usage() {
  static const char* const lines[] = {
      "Usage:   respack /u pkrfile destdir\n",
      "         respack pkrfile [/a file(s)] [/ac:COMP file(s)] [/ar file(s)]\n",
      "                         [/r filename] [/align:#] [/c:COMP] [/recomp]\n",
      "                         [/l filename] [/h filename] [/nosum]\n",
      "\n",
      "Options: /u       = Unpack pkrfile into directory destdir(expands paths)\n",
      "         /a       = Add file(s) to pkrfile (creates prkfile if necessary)\n",
      "         /ac      = Add file(s) to pkrfile overriding default compression\n",
      "         /ar      = Add file(s) to pkrfile replacing files with same path+name\n",
      "         /r       = Remove filename from pkrfile(must use path if any)\n",
      "         /align:# = Set resource alignment for the PKR file\n",
      "         /c       = Set compression scheme. This only affects new files\n",
      "         /recomp  = Compress all resources using the new compression scheme.\n",
      "                    This Includes files already in the PKR.\n",
      "         /l       = List pkrfile contents to text file(\"pkrfile.txt\" default)\n",
      "         /h       = List pkrfile contents as literals in a header file and as\n",
      "                    file names in a source file (stubbed: not available)\n",
      "         /nosum   = Suppresses printing of the summary at the end of the run\n",
      "\n",
      "All arguments other than /u and /align may be repeated.\n",
      "/a argument allows wildcard characters, /r doesn't.\n",
  };
  for (const char* l : lines) std::printf("%s", l);
}

// Prints the archive's counts with its length and integrity sum, the two values that Pkr_SetSumPin
// takes. The file is closed before Pkr_SumFile opens it again by name.
bool Summary(const char* archive) {
  FILE* f = std::fopen(archive, "rb");
  if (!f) return false;
  uint8_t hb[PKR_HEADER_SIZE];
  PkrHeader h{};
  bool ok = std::fread(hb, 1, sizeof hb, f) == sizeof hb;
  uint64_t fileSize = 0;
  ok = ok && StreamSize(f, &fileSize);
  std::fclose(f);
  if (!ok) return false;
  Pkr_ParseHeader(hb, &h);
  // The sum takes a 32-bit length, so a larger file is cut to the highest value that fits.
  uint32_t length = fileSize > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(fileSize);
  uint32_t sum = 0;
  Pkr_SumFile(archive, length, &sum);
  std::printf("%s: %u directories, %u resources, %u bytes\n", archive, h.dirCount, h.resCount, length);
  std::printf("Integrity sum: length %u sum 0x%08X\n", length, sum);
  return true;
}

}  // namespace

bool Pkr_IsEditing() { return g_edit.editing; }
void Pkr_SetDefaultKind(int32_t kind) { g_defaultKind = kind; }
int32_t Pkr_DefaultKind() { return g_defaultKind; }
bool Pkr_SetAlignment(uint32_t align) {
  // A refused value leaves the earlier setting alone. 0 cannot be set here, as it means that the
  // archive keeps its own alignment.
  if (align < 1 || align > PKR_MAX_ALIGN) {
    std::printf("Alignment out of range [1..2048], using default alignment!\n");
    return false;
  }
  g_align = align;
  return true;
}
void Pkr_SetRecompress(bool on) { g_recomp = on; }
void Pkr_SetReplaceAll(bool on) { g_replaceAll = on; }

// Opens an edit and moves the archive aside. After success the archive does not exist under its
// own name until PKR_EndEdit writes it.
bool PKR_BeginEdit(const char* archiveName) {
  if (g_edit.editing || !archiveName || !archiveName[0]) return false;
  ResetEdit();
  g_edit.archive = archiveName;
  g_edit.oldPath = FolderOf(g_edit.archive) + PKR_OLD_NAME;
  std::memcpy(g_edit.header.magic, "PKR2", 4);
  g_edit.header.align = PKR_DEFAULT_ALIGN;
  // A missing archive is first created with a header and no records, so new and existing archives
  // go through the same rename and load.
  if (!FileExists(g_edit.archive)) {
    FILE* f = std::fopen(archiveName, "wb");
    uint8_t b[PKR_HEADER_SIZE];
    Pkr_FormatHeader(g_edit.header, b);
    bool ok = f && std::fwrite(b, 1, sizeof b, f) == sizeof b;
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      std::printf("\nPKR_EndEdit(): Error creating file %s!\n", archiveName);
      ResetEdit();
      return false;
    }
  }
  if (std::rename(archiveName, g_edit.oldPath.c_str()) != 0) {
    std::printf("\nError renaming file \"%s\" to \"%s\"\n", archiveName, PKR_OLD_NAME);
    ResetEdit();
    return false;
  }
  g_edit.old = std::fopen(g_edit.oldPath.c_str(), "rb");
  if (!g_edit.old || !LoadOldEntries()) {
    std::printf("\nPKR_UnpackPKRFile(): File %s is not a valid PKR file!\n", archiveName);
    // RestoreOld needs the stored paths, so it has to come before ResetEdit.
    RestoreOld();
    ResetEdit();
    return false;
  }
  // Set only after everything has worked, so a failed begin leaves adds and removals refused.
  g_edit.editing = true;
  return true;
}

// Records that a file is to be stored; nothing is packed or written yet. The file is opened only
// to see that it exists and how long it is.
bool PKR_AddResource(const char* sourcePath, const char* dirName, int32_t kind) {
  if (!g_edit.editing) {
    std::printf("PKR_AddResource(): Called when not editing a PKR file!\n");
    return false;
  }
  if (!sourcePath || !dirName) return false;
  // The stored name is the part after the last separator of either kind; the folder in sourcePath
  // has no effect on dirName. A path ending in a separator has an empty base and is refused.
  const char* base = sourcePath;
  for (const char* p = sourcePath; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  if (!base[0] || !std::strcmp(base, ".")) return false;
  // A name field holds 31 characters and a terminator. Longer names are refused here because
  // SetName would cut them silently, and two long names could then become one.
  if (std::strlen(base) >= PKR_NAME_SIZE || std::strlen(dirName) >= PKR_NAME_SIZE) {
    std::printf("Name too long for the archive (31 characters at most): %s%s\n", dirName, base);
    return false;
  }
  FILE* f = std::fopen(sourcePath, "rb");
  if (!f) {
    std::printf("Error opening resource file: %s\n", sourcePath);
    return false;
  }
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  if (size < 0 || uint64_t(size) > UINT32_MAX) {
    std::printf("Error opening resource file: %s\n", sourcePath);
    return false;
  }
  PkrDirNode* dir = AddDirectory(dirName);
  PkrResNode* node = nullptr;
  for (PkrResNode& n : g_edit.res)
    if (!n.source.empty() && StrCmpNoCase(n.dirName, dirName) == 0 && StrCmpNoCase(n.rec.name, base) == 0) node = &n;
  if (node) {
    // AddDirectory has already counted a new resource, but this one replaces an existing entry.
    --dir->count;
    if (!g_replaceAll) {
      std::printf("\n%s already exists in this PKR file:\n", base);
      std::printf("  (R)eplace, Replace (A)ll, (S)kip");
      std::printf("\n");
      std::fflush(stdout);
      char answer = AskReplace();
      // Skipping is a valid answer and counts as success; the old entry stays as it was.
      if (answer == 's') return true;
      if (answer == 'a') g_replaceAll = true;
    }
    std::printf("Replaced resource %s [%li]\n", base, size);
  } else {
    g_edit.res.push_back(PkrResNode{});
    node = &g_edit.res.back();
    SetName(node->rec.name, base);
    SetName(node->dirName, dirName);
    std::printf("Added resource %s%s [%li]\n", dirName, base, size);
  }
  node->rec.kind = kind;
  node->rec.size = uint32_t(size);
  node->rec.offset = 0;
  node->rec.storedSize = 0;
  // Replacing the source mark is what makes an entry of the old archive be read from the new file
  // at the end. The entry keeps the spelling of its existing name.
  node->source = sourcePath;
  return true;
}

bool Pkr_RemoveResource(const char* resName, const char* dirName) {
  if (!g_edit.editing || !resName || !dirName) return false;
  for (auto it = g_edit.res.begin(); it != g_edit.res.end(); ++it) {
    if (StrCmpNoCase(it->dirName, dirName) != 0 || StrCmpNoCase(it->rec.name, resName) != 0) continue;
    // it is no longer valid after the erase, so the function finishes the directory count and
    // returns without going on with the loop. At most one entry is removed per call.
    g_edit.res.erase(it);
    for (auto d = g_edit.dirs.begin(); d != g_edit.dirs.end(); ++d) {
      if (StrCmpNoCase(d->name, dirName) != 0) continue;
      if (d->count) --d->count;
      if (d->count == 0) {
        g_edit.dirs.erase(d);
        // The remembered name would otherwise refer to a directory that is no longer in the list.
        g_edit.lastDir.clear();
      }
      break;
    }
    return true;
  }
  return false;
}

// Writes the new archive and ends the edit either way. On success the old file is deleted; on
// failure it is given its name back, so the archive is as it was before PKR_BeginEdit.
bool PKR_EndEdit() {
  if (!g_edit.editing) return false;
  FILE* f = std::fopen(g_edit.archive.c_str(), "w+b");
  if (!f) {
    std::printf("\nPKR_EndEdit(): Error creating file %s!\n", g_edit.archive.c_str());
    RestoreOld();
    ResetEdit();
    return false;
  }
  bool ok = WriteArchive(f);
  // Buffered bytes may fail to reach the disk only at the close, so its result counts too. The
  // close comes first in the expression so that it happens even after a failed write.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::printf("\nPKR_EndEdit(): Error writing file %s!\n", g_edit.archive.c_str());
    std::remove(g_edit.archive.c_str());
    RestoreOld();
    ResetEdit();
    return false;
  }
  if (g_edit.old) {
    std::fclose(g_edit.old);
    g_edit.old = nullptr;
  }
  // The old archive goes only after the new one has been written and closed; until then it is the
  // source for unchanged entries and the copy to fall back on.
  std::remove(g_edit.oldPath.c_str());
  ResetEdit();
  return true;
}

// Unpacks each directory into a folder of the same name below destFolder, or below the current
// folder when that is empty. A refused or failed entry makes the result false, but the rest is
// still unpacked.
bool PKR_UnpackPKRFile(const char* archiveName, const char* destFolder) {
  FILE* f = archiveName ? std::fopen(archiveName, "rb") : nullptr;
  if (!f) {
    std::printf("\nPKR_UnpackPKRFile(): Error opening file %s\n", archiveName ? archiveName : "");
    return false;
  }
  PkrHeader h;
  std::vector<PkrDirRecord> dirs;
  std::vector<PkrResRecord> res;
  std::vector<bool> dirOk, resOk;
  if (!ReadAllRecords(f, archiveName, &h, &dirs, &dirOk, &res, &resOk)) {
    std::printf("\nPKR_UnpackPKRFile(): File %s is not a valid PKR file!\n", archiveName);
    std::fclose(f);
    return false;
  }
  std::string dest = destFolder && destFolder[0] ? destFolder : ".";
  bool ok = true;
  for (uint32_t i = 0; i < h.dirCount; ++i) {
    const PkrDirRecord& d = dirs[i];
    int64_t first = dirOk[i] ? Pkr_DirFirstIndex(d, h.dirCount, h.resCount) : -1;
    if (first < 0 || !SafeDirName(d.name)) {
      std::printf("\tRefused directory record %u: %s\n", i, dirOk[i] ? d.name : "(no terminator)");
      ok = false;
      continue;
    }
    std::string folder = dest;
    // Drops the trailing slash: "data/" with destination "out" gives the folder "out/data". The
    // root's empty name must be tested first, as its length minus one would wrap.
    const std::string rel = d.name[0] ? std::string(d.name, std::strlen(d.name) - 1) : std::string();
    if (!rel.empty()) folder += "/" + rel;
    // Checked before the folders are created, because create_directories would follow a link that
    // is already there.
    if (!NoLinkBelow(dest, rel)) {
      std::printf("\tRefused directory %s: a symbolic link under the destination\n", d.name);
      ok = false;
      continue;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (uint32_t k = 0; k < d.count; ++k) {
      const PkrResRecord& r = res[size_t(first) + k];
      if (!resOk[size_t(first) + k] || !SafeResName(r.name)) {
        std::printf("\tRefused resource name in %s\n", d.name);
        ok = false;
        continue;
      }
      std::string out = folder + "/" + r.name;
      if (!NoLinkBelow(folder, r.name)) {
        std::printf("\tRefused resource file %s: a symbolic link\n", out.c_str());
        ok = false;
        continue;
      }
      uint8_t* data = Pkr_ReadRecordData(f, r, true);
      if (!data) {
        std::printf("\tError reading resource %s%s\n", d.name, r.name);
        ok = false;
        continue;
      }
      // A new file renamed into place: a name already there (a hard link
      // to a file elsewhere, say) is replaced, not written through.
      const std::string temp = out + ".unpack~";
      // A leftover from an interrupted run would make the exclusive open below fail.
      std::filesystem::remove(temp, ec);
      // The x mode creates the file or fails, so a name that appears after the removal is not
      // opened and written through.
      FILE* o = std::fopen(temp.c_str(), "wbx");
      bool wrote = o && (r.size == 0 || std::fwrite(data, 1, r.size, o) == r.size);
      if (o) wrote = std::fclose(o) == 0 && wrote;
      std::free(data);
      wrote = wrote && std::rename(temp.c_str(), out.c_str()) == 0;
      // The temporary file is removed only if it was opened here.
      if (o && !wrote) std::filesystem::remove(temp, ec);
      if (!wrote) {
        std::printf("\tError creating resource file: %s\n", out.c_str());
        ok = false;
      }
    }
  }
  std::fclose(f);
  return ok;
}

bool Pkr_ListToText(const char* archiveName, const char* textName) {
  // During an edit the archive's own name has no file behind it, so there is nothing to list until
  // PKR_EndEdit.
  if (g_edit.editing) {
    std::printf("Cannot list while editing\r\n");
    return false;
  }
  FILE* f = archiveName ? std::fopen(archiveName, "rb") : nullptr;
  PkrHeader h;
  std::vector<PkrDirRecord> dirs;
  std::vector<PkrResRecord> res;
  std::vector<bool> dirOk, resOk;
  if (!f || !ReadAllRecords(f, archiveName, &h, &dirs, &dirOk, &res, &resOk)) {
    if (f) std::fclose(f);
    std::printf("Error opening PKR File: %s\n", archiveName ? archiveName : "");
    return false;
  }
  std::fclose(f);
  // Binary mode keeps the written "\r\n" line ends the same on every platform.
  FILE* t = textName ? std::fopen(textName, "wb") : nullptr;
  if (!t) {
    std::printf("Error creating text file: %s\n", textName ? textName : "");
    return false;
  }
  std::fprintf(t, "Dump of file: %s\r\n\r\n", archiveName);
  std::fprintf(t, "Alignment: %i\r\n", int(h.align));
  std::fprintf(t, "Number Of Dir: %i\r\n", int(h.dirCount));
  std::fprintf(t, "Number Of Res: %i\r\n\r\n", int(h.resCount));
  std::fprintf(t, "Directory Name                  \tNumber Of Entries\r\n");
  std::fprintf(t, "-------------------------------------------------------\r\n");
  for (const PkrDirRecord& d : dirs) std::fprintf(t, "%-32.32s\t%10i\r\n", d.name, int(d.count));
  std::fprintf(t, "\r\n\r\n");
  std::fprintf(t, "Dir/Resource Name               \t    Offset\t      Size\tCompressed Size\r\n");
  std::fprintf(t, "-------------------------------------------------------------------------\r\n");
  for (uint32_t i = 0; i < h.dirCount; ++i) {
    const PkrDirRecord& d = dirs[i];
    std::fprintf(t, "%-32.32s\r\n", d.name);
    int64_t first = dirOk[i] ? Pkr_DirFirstIndex(d, h.dirCount, h.resCount) : -1;
    // A directory with an unusable range is still shown by name, just without entries.
    if (first < 0) continue;
    for (uint32_t k = 0; k < d.count; ++k) {
      const PkrResRecord& r = res[size_t(first) + k];
      std::string full = std::string(d.name) + r.name;
      std::fprintf(t, "%-32.32s\t%10i\t%10i\t%10i\r\n", full.c_str(), int(r.offset), int(r.size), int(r.storedSize));
    }
  }
  std::fprintf(t, "\r\n");
  return std::fclose(t) == 0;
}

// Only translates and reports a name; the caller decides whether the kind becomes the default or
// holds for one group of files. An unknown or null name gives RESCOMP_UNKNOWN.
int32_t Pkr_SetCompression(const char* name) {
  static const struct {
    const char* name;
    int32_t kind;
    const char* text;
  } kinds[] = {
      {"NONE", RESCOMP_NONE, "NONE"}, {"OPT", RESCOMP_OPTIMAL, "OPTIMAL"}, {"BIBD", RESCOMP_BIBD, "BIBD"},
      {"WIBD", RESCOMP_WIBD, "WIBD"}, {"ZLIB", RESCOMP_ZLIB, "ZLIB"},
  };
  for (const auto& k : kinds)
    if (name && StrCmpNoCase(name, k.name) == 0) {
      std::printf("Setting compression = %s\n", k.text);
      return k.kind;
    }
  std::printf("Invalid compression type: %s\n", name ? name : "");
  return RESCOMP_UNKNOWN;
}

// Works through the arguments from left to right. The first option that changes the archive opens
// an edit, later ones join it, and it is closed once after the last argument. The result is 0 when
// everything worked and 1 otherwise.
int Pkr_ToolMain(int argc, char** argv) {
  // The settings are globals, so they are put back for a second call in the same process.
  g_defaultKind = RESCOMP_NONE;
  g_align = 0;
  g_recomp = false;
  g_replaceAll = false;
  if (argc < 2) {
    Usage();
    return 0;
  }
  // "/a" is an option, "/tmp/x.pkr" a host path.
  auto isOpt = [](const char* a) { return a[0] == '-' || (a[0] == '/' && a[1] && !std::strchr(a + 1, '/')); };
  if (isOpt(argv[1])) {
    if (StrCmpNoCase(argv[1] + 1, "u") == 0 && argc == 4) return PKR_UnpackPKRFile(argv[2], argv[3]) ? 0 : 1;
    Usage();
    return 1;
  }
  const char* archive = argv[1];
  bool ok = true, summary = true;
  std::vector<std::string> lists;
  enum { NONE, ADD, ADD_KIND, ADD_REPLACE } mode = NONE;
  int32_t addKind = g_defaultKind;
  // Opens the edit on first use, so a run that only lists does not rewrite the archive. A failed
  // begin is tried again by the next argument that needs it.
  auto edit = [&]() {
    if (!g_edit.editing && !PKR_BeginEdit(archive)) ok = false;
    return g_edit.editing;
  };
  for (int i = 2; i < argc; ++i) {
    const char* a = argv[i];
    if (isOpt(a)) {
      const char* o = a + 1;
      // File arguments belong to the option before them, so each option ends the previous group.
      // An answer of "all" also lasts only until the next option.
      mode = NONE;
      g_replaceAll = false;
      if (!StrCmpNoCase(o, "a")) {
        mode = ADD;
      } else if (!strncasecmp(o, "ac:", 3)) {
        addKind = Pkr_SetCompression(o + 3);
        if (addKind == RESCOMP_UNKNOWN) ok = false;
        else mode = ADD_KIND;
      } else if (!StrCmpNoCase(o, "ar")) {
        mode = ADD_REPLACE;
      } else if (!StrCmpNoCase(o, "r")) {
        if (i + 1 >= argc) {
          Usage();
          return 1;
        }
        // Splits at the last slash as the archive stores names: "data\x.bmp" gives the directory
        // "data/" and the name "x.bmp".
        std::string dir, name = argv[++i];
        for (char& c : name)
          if (c == '\\') c = '/';
        size_t cut = name.find_last_of('/');
        if (cut != std::string::npos) dir = name.substr(0, cut + 1), name = name.substr(cut + 1);
        if (edit() && !Pkr_RemoveResource(name.c_str(), dir.c_str())) {
          std::printf("%s%s is not in %s\n", dir.c_str(), name.c_str(), archive);
          ok = false;
        }
      } else if (!strncasecmp(o, "align:", 6)) {
        // The number starts after the 7 characters of "/align:". Text that is no number reads as 0
        // and is refused. Opening the edit makes the archive be rewritten even when no file is
        // added.
        if (Pkr_SetAlignment(uint32_t(std::strtoul(a + 7, nullptr, 10)))) edit();
      } else if (!strncasecmp(o, "c:", 2)) {
        int32_t k = Pkr_SetCompression(o + 2);
        if (k == RESCOMP_UNKNOWN) ok = false;
        else g_defaultKind = k;
      } else if (!StrCmpNoCase(o, "recomp")) {
        g_recomp = true;
        edit();
      } else if (!StrCmpNoCase(o, "l")) {
        if (i + 1 < argc && !isOpt(argv[i + 1])) {
          lists.push_back(argv[++i]);
        } else {
          std::string t = archive;
          size_t dot = t.find_last_of('.');
          // Only a dot in the file name is cut: "all.pkr" lists to "all.txt", while "v1.2/all"
          // keeps its folder and becomes "v1.2/all.txt".
          if (dot != std::string::npos && t.find('/', dot) == std::string::npos) t.erase(dot);
          lists.push_back(t + ".txt");
        }
      } else if (!StrCmpNoCase(o, "h")) {
        if (i + 1 < argc && !isOpt(argv[i + 1])) ++i;
        std::printf("/h is not available: no header written\n");
      } else if (!StrCmpNoCase(o, "nosum")) {
        summary = false;
      } else {
        std::printf("Unknown option: %s\n", a);
        Usage();
        ResetEdit();
        return 1;
      }
      continue;
    }
    if (mode == NONE) {
      std::printf("Unexpected argument: %s\n", a);
      ok = false;
      continue;
    }
    if (!edit()) continue;
    int32_t kind = mode == ADD_KIND ? addKind : g_defaultKind;
    g_replaceAll = g_replaceAll || mode == ADD_REPLACE;
    if (HasWildcard(a)) {
      std::vector<std::string> paths;
      if (HostFile_Glob(a, &paths)) {
        // AddPath stands before ok, so the remaining paths are still added after one has failed.
        for (const std::string& path : paths) ok = AddPath(path.c_str(), kind) && ok;
      } else {
        std::printf("Error opening resource file: %s\n", a);
        ok = false;
      }
    } else {
      ok = AddPath(a, kind) && ok;
    }
  }
  // The lists and the summary below need the finished archive, so the edit is closed first,
  // whatever the position of /l among the arguments.
  if (g_edit.editing && !PKR_EndEdit()) ok = false;
  for (const std::string& t : lists) ok = Pkr_ListToText(archive, t.c_str()) && ok;
  if (summary && FileExists(archive)) Summary(archive);
  return ok ? 0 : 1;
}
