/*
 * Serves numbered file handles that read from memory or from a host file. In its game mode PCopen
 * asks the archive code for an unpacked copy of the resource and, failing that, opens the file
 * below DataPath; the writing modes go to ExeFolder. The result lands in a HostFileTable slot,
 * whose kind decides how PCread, PClseek, PCwrite and PCclose act on it. PCinit has to run first,
 * because it fills the folder strings that the opens join to their paths. Joined paths sit in
 * fixed buffers that refuse overlong names, and PCfile_HostPath turns them into real host paths.
 */
#include "pc/files/pcfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/files/pkr.h"
#include "pc/fixmath.h"
#include "pc/platform/hostfile.h"
#include "pc/platform/hostpath.h"
#include "pc/platform/wince.h"

char ExeFolder[PC_FOLDER_SIZE];
char CdPath[PC_FOLDER_SIZE];
char DataPath[PC_FOLDER_SIZE];
// An empty ArchivePath means no archive: PCopen and PCfile_CanOpenGame then go straight to the
// data folder.
char ArchivePath[PC_FOLDER_SIZE];
// Indexed by handle. Static zeroing makes every slot PC_SLOT_FREE even before PCinit has run.
HostFileSlot HostFileTable[PC_MAX_HANDLES];

namespace {

// len excludes the terminator, so an outSize of 256 takes at most 255 bytes. Text that does not
// fit leaves an empty string, not a cut one, since a cut path could name a different file.
bool CopyFits(char* out, size_t outSize, const char* src, size_t len) {
  if (!out || outSize == 0) return false;
  if (len >= outSize) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, src, len);
  out[len] = 0;
  return true;
}

// folder + "\\" + name into a path buffer; false when it does not fit.
bool JoinPath(char (&out)[PC_PATH_SIZE], const char* folder, const char* name) {
  int n = std::snprintf(out, sizeof out, "%s\\%s", folder ? folder : "", name ? name : "");
  // snprintf returns the length it wanted to write, so 256 or more means the text was cut.
  if (n < 0 || size_t(n) >= sizeof out) {
    out[0] = 0;
    return false;
  }
  return true;
}

bool ContainsNoCase(const char* text, const char* word) {
  size_t n = std::strlen(word);
  for (const char* p = text; *p; ++p) {
    size_t i = 0;
    while (i < n && p[i] && AsciiToLower(static_cast<unsigned char>(p[i])) == AsciiToLower(static_cast<unsigned char>(word[i]))) ++i;
    if (i == n) return true;
  }
  return false;
}

// Null for a handle out of range and for a free slot, so a handle that was already closed is
// refused until its slot is used again.
HostFileSlot* SlotOf(int32_t handle) {
  if (handle < 0 || handle >= PC_MAX_HANDLES) return nullptr;
  HostFileSlot& s = HostFileTable[handle];
  return s.kind == PC_SLOT_FREE ? nullptr : &s;
}

// Only forgets the contents. The file or buffer has to be released first, or its pointer kept
// aside as PCclose does, or it leaks.
void ClearSlot(HostFileSlot& s) { s = HostFileSlot{}; }

// A host-file slot for folder\path opened with mode; -1 when it does not open.
// Test seams: room left for writes (-1: no limit) and a read-only folder.
int64_t g_writeRoom = -1;
bool g_readOnly = false;

// slot has to be a free one from PCfile_AllocHandle, because a slot in use would lose its file or
// buffer here. The table changes only after the open succeeded, so a failure leaves the slot free.
int32_t OpenHost(int32_t slot, const char* folder, const char* path, const char* mode) {
  char full[PC_PATH_SIZE];
  if (!JoinPath(full, folder, path)) return -1;
  if (g_readOnly && std::strcmp(mode, "rb") != 0) return -1;
  FILE* f = PCfile_HostOpen(full, mode);
  if (!f) return -1;
  HostFileSlot& s = HostFileTable[slot];
  ClearSlot(s);
  s.kind = PC_SLOT_HOST;
  s.file = f;
  return slot;
}

// Paths containing one of these three words, in either case, fail without a message.
void ReportFailedOpen(const char* path) {
  if (!ContainsNoCase(path, "NEWBMP") && !ContainsNoCase(path, "NEWTEX") && !ContainsNoCase(path, "qev"))
    Debug_Printf("\t\tPCopen of %s failed\r\n", path);
}

// The archive's directory and resource names for a game path.
bool ArchiveNames(const char* path, char* dir, char* res) {
  // "maps\one\sky.bmp" gives dir "maps/one/" and res "sky.bmp". The separators are turned because
  // the archive compares names with StrCmpNoCase, which folds letters but not slashes. dir needs
  // SPLIT_DIR_SIZE bytes, res the name and extension sizes together.
  char name[SPLIT_NAME_SIZE], ext[SPLIT_EXT_SIZE];
  if (!SplitPath(path, nullptr, dir, name, ext)) return false;
  for (char* p = dir; *p; ++p)
    if (*p == '\\') *p = '/';
  std::snprintf(res, SPLIT_NAME_SIZE + SPLIT_EXT_SIZE, "%s%s", name, ext);
  return true;
}

}  // namespace

// ---- Folders and names -----------------------------------------------------

bool Win_GetExeFolder(char* out, size_t outSize) {
  if (!out || outSize == 0) return false;
  out[0] = 0;
  char16_t wide[261];
  uint32_t n = GetModuleFileNameW(nullptr, wide, 261);
  if (n >= 260) {
    // A path that filled the buffer may have been cut: its folder is unknown.
    Debug_Printf("Program path too long\r\n");
    return false;
  }
  wide[n] = 0;
  std::u16string_view full(wide, n);
  // "C:\Game\run.exe" gives "C:\Game", without the separator, which JoinPath adds back. A path
  // with no backslash gives an empty folder and still counts as success.
  size_t cut = full.rfind(u'\\');
  full = cut == std::u16string_view::npos ? std::u16string_view() : full.substr(0, cut);
  std::string folder = WinCE_WideToUtf8(full);
  // The limit is in UTF-8 bytes, and one wide character can take three of them, so a path that
  // passed the length test above can still be too long here.
  if (!CopyFits(out, outSize, folder.data(), folder.size())) {
    Debug_Printf("Program folder too long: %s\r\n", folder.c_str());
    return false;
  }
  return true;
}

// Needs ExeFolder to be filled already; PCfile_SetPaths and PKR_VerifyArchive both call
// Win_GetExeFolder just before.
void Win_InitCdPath() {
  std::memcpy(CdPath, ExeFolder, sizeof CdPath);
  CdPath[sizeof CdPath - 1] = 0;
  Debug_Printf("CDPATH: %s\r\n", CdPath);
}

int Win_FileExists(const char* folder, const char* name) {
  if (!folder || !name) return 0;
  char path[PC_PATH_SIZE];
  if (!JoinPath(path, folder, name)) return 0;
  // Existence is tested by opening, so a file that is there but cannot be read counts as missing.
  FILE* f = PCfile_HostOpen(path, "rb");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}

bool SplitPath(const char* path, char* drive, char* dir, char* name, char* ext) {
  if (drive) drive[0] = 0;
  if (dir) dir[0] = 0;
  if (name) name[0] = 0;
  if (ext) ext[0] = 0;
  if (!path) return true;
  const char* slash = std::strrchr(path, '\\');
  const char* rest = slash ? slash + 1 : path;
  // The dot is looked for only after the last backslash, so "v1.2\readme" has no extension, while
  // "data\a.b.bmp" splits into "data\", "a.b" and ".bmp".
  const char* dot = std::strrchr(rest, '.');
  const char* end = rest + std::strlen(rest);
  const char* extStart = dot ? dot : end;
  size_t dirLen = size_t(rest - path), nameLen = size_t(extStart - rest), extLen = size_t(end - extStart);
  // All three lengths are checked before the first copy, so a refusal leaves every output empty. A
  // part that is too long fails the call even when its output is null.
  if (dirLen >= SPLIT_DIR_SIZE || nameLen >= SPLIT_NAME_SIZE || extLen >= SPLIT_EXT_SIZE) return false;
  if (dir) CopyFits(dir, SPLIT_DIR_SIZE, path, dirLen);
  if (name) CopyFits(name, SPLIT_NAME_SIZE, rest, nameLen);
  if (ext) CopyFits(ext, SPLIT_EXT_SIZE, extStart, extLen);
  return true;
}

// Folds only A to Z, whatever the C locale, so bytes of UTF-8 sequences pass unchanged.
int AsciiToLower(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

int StrCmpNoCase(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  // Neither string is read past its end: a shorter one meets its zero against a non-zero byte and
  // ends the loop, and equal strings stop at their common zero. Both pointers must be valid.
  for (;; ++x, ++y) {
    int cx = AsciiToLower(*x), cy = AsciiToLower(*y);
    if (cx != cy || cx == 0) return cx - cy;
  }
}

std::string PCfile_HostPath(const char* gamePath) { return gamePath ? HostPath_Resolve(gamePath) : std::string(); }

FILE* PCfile_HostOpen(const char* gamePath, const char* mode) {
  if (!gamePath || !mode) return nullptr;
  return HostFile_Open(PCfile_HostPath(gamePath), mode);
}

bool PCfile_IsPlainName(const char* name) {
  if (!name || !name[0]) return false;
  if (std::strstr(name, "..")) return false;
  for (const char* p = name; *p; ++p) {
    // Unsigned, because a signed char would make bytes from 0x80 up negative and refuse accented
    // names as control characters.
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\' || c == '/' || c == ':' || c < 0x20) return false;
  }
  return true;
}

int16_t ReadLE16s(const uint8_t* b) { return int16_t(ReadLE16(b)); }
uint16_t ReadLE16(const uint8_t* b) { return uint16_t(b[0] | b[1] << 8); }
// Takes the address of a read pointer but does not advance it. The casts come before the shifts so
// that a top byte of 0x80 or more does not shift into the sign of an int.
uint32_t ReadLE32(const uint8_t* const* bytes) {
  const uint8_t* b = *bytes;
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// ---- Set-up ------------------------------------------------------------------

void PCfile_SetPaths() {
  Win_GetExeFolder(ExeFolder, sizeof ExeFolder);
  Debug_Printf("EXE RAN FROM: %s\r\n", ExeFolder);
  Win_InitCdPath();
  // Has to come before the join below, which builds ArchivePath from DataPath.
  Config_ReadPaths();
  char full[PC_PATH_SIZE];
  if (JoinPath(full, DataPath, "all.pkr"))
    CopyFits(ArchivePath, sizeof ArchivePath, full, std::strlen(full));
  else
    ArchivePath[0] = 0;
}

int32_t PCinit() {
  // A second run must not leak what the first one left open.
  for (HostFileSlot& s : HostFileTable) {
    if (s.kind == PC_SLOT_HOST && s.file) std::fclose(s.file);
    if (s.kind == PC_SLOT_ARCHIVE) std::free(s.buffer);
    ClearSlot(s);
  }
  PCfile_SetPaths();
  // Closing first forces a fresh read: Pkr_OpenDirectory returns early when the same path is
  // already cached. Its result is ignored, so a missing archive does not fail PCinit and game
  // files then come from the data folder.
  Pkr_CloseDirectory();
  Pkr_OpenDirectory(ArchivePath);
  Math_InitAtanTable();
  return 0;
}

// Drops only the cached archive directory. Open handles keep their files and buffers until PCclose
// or the next PCinit.
void PCfile_Shutdown() { Pkr_CloseDirectory(); }

// Gives the lowest free slot without reserving it: until a caller sets kind, a second call returns
// the same index.
int32_t PCfile_AllocHandle() {
  for (int32_t i = 0; i < PC_MAX_HANDLES; ++i)
    if (HostFileTable[i].kind == PC_SLOT_FREE) return i;
  return -1;
}

// ---- Handles -----------------------------------------------------------------

int32_t PCopen(const char* path, int32_t mode) {
  int32_t slot = PCfile_AllocHandle();
  if (slot < 0) return -1;
  if (!path) path = "";
  int32_t h = -1;
  if (mode == PC_READ_GAME) {
    char dir[SPLIT_DIR_SIZE], res[SPLIT_NAME_SIZE + SPLIT_EXT_SIZE];
    PkrResRecord rec;
    if (ArchivePath[0] && ArchiveNames(path, dir, res)) {
      // The whole resource is unpacked into memory here and the slot owns that buffer until
      // PCclose. When the archive lacks it or it does not unpack, control falls through to the
      // loose file in DataPath.
      if (uint8_t* buf = Pkr_ReadResource(ArchivePath, dir, res, &rec, true)) {
        HostFileSlot& s = HostFileTable[slot];
        ClearSlot(s);
        s.kind = PC_SLOT_ARCHIVE;
        s.buffer = buf;
        s.size = rec.size;
        s.archiveOffset = rec.offset;
        return slot;
      }
    }
    h = OpenHost(slot, DataPath, path, "rb");
  } else if (mode == PC_APPEND) {
    // "a+b" creates a missing file and writes at its end, while "r+b" below needs the file to
    // exist. Any other mode leaves h at -1 and is reported as a failed open.
    h = OpenHost(slot, ExeFolder, path, "a+b");
  } else if (mode == PC_UPDATE) {
    h = OpenHost(slot, ExeFolder, path, "r+b");
  }
  if (h >= 0) return h;
  ReportFailedOpen(path);
  return -1;
}

int32_t PCfile_CanOpenGame(const char* path) {
  // With no free slot PCopen would fail too, and it also returns without a message.
  if (PCfile_AllocHandle() < 0) return 0;
  if (!path) path = "";
  char dir[SPLIT_DIR_SIZE], res[SPLIT_NAME_SIZE + SPLIT_EXT_SIZE];
  PkrResRecord rec;
  // The archive's copy counts only when it unpacks, as for PCopen.
  if (ArchivePath[0] && ArchiveNames(path, dir, res)) {
    if (uint8_t* buf = Pkr_ReadResource(ArchivePath, dir, res, &rec, true)) {
      std::free(buf);
      return 1;
    }
  }
  char full[PC_PATH_SIZE];
  if (JoinPath(full, DataPath, path) && HostFile_CanRead(PCfile_HostPath(full))) return 1;
  ReportFailedOpen(path);
  return 0;
}

int32_t PCcreate(const char* path) {
  int32_t slot = PCfile_AllocHandle();
  if (slot < 0) return -1;
  // Append mode keeps the contents of a file that already exists, so PCcreate does not empty it.
  int32_t h = OpenHost(slot, ExeFolder, path ? path : "", "a+b");
  if (h < 0) {
    char full[PC_PATH_SIZE];
    JoinPath(full, ExeFolder, path ? path : "");
    Debug_Printf("PCcreate of %s failed\r\n", full);
  }
  return h;
}

int32_t PClseek(int32_t handle, int32_t offset, int32_t whence) {
  HostFileSlot* s = SlotOf(handle);
  if (!s) {
    Debug_Printf("\t\tPClseek with fd = -1\r\n");
    return -1;
  }
  if (s->kind == PC_SLOT_HOST) {
    // An unknown whence or a failed seek moves nothing, and the caller simply gets the current
    // position.
    if (whence >= 0 && whence <= 2) std::fseek(s->file, offset, whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END);
    return int32_t(std::ftell(s->file));
  }
  // Worked out in 64 bits so that size plus offset cannot wrap. With size 100, whence 2 and offset
  // -4 give 96; a position past the end is accepted, and PCread then returns 0.
  int64_t pos = s->position;
  if (whence == 0) pos = offset;
  else if (whence == 1) pos = int64_t(s->position) + offset;
  else if (whence == 2) pos = int64_t(s->size) + offset;
  // Like fseek, a position before the start (or past 2 GB) is refused.
  if (pos >= 0 && pos <= INT32_MAX) s->position = uint32_t(pos);
  return int32_t(s->position);
}

int32_t PCread(int32_t handle, void* buffer, int32_t count) {
  HostFileSlot* s = SlotOf(handle);
  if (!s) {
    Debug_Printf("\t\tPCread with fd = -1\r\n");
    return -1;
  }
  if (count <= 0 || !buffer) return 0;
  if (s->kind == PC_SLOT_HOST) return int32_t(std::fread(buffer, 1, size_t(count), s->file));
  // Must precede the subtraction below, which would wrap for a position past the end. With size
  // 100 and position 96, a request for 16 bytes copies 4.
  if (s->position >= s->size) return 0;
  uint32_t n = std::min<uint32_t>(uint32_t(count), s->size - s->position);
  std::memcpy(buffer, s->buffer + s->position, n);
  s->position += n;
  return int32_t(n);
}

int32_t PCwrite(int32_t handle, const void* buffer, int32_t count) {
  HostFileSlot* s = SlotOf(handle);
  if (!s) {
    Debug_Printf("\t\tPCwrite with fd = -1\r\n");
    return -1;
  }
  if (s->kind == PC_SLOT_ARCHIVE) {
    // Nothing is written, and the count says so.
    Debug_Printf("\t\tThis should never happen...PKRFILES are read only\r\n");
    return 0;
  }
  if (count <= 0 || !buffer) return 0;
  // With 10 bytes of room, a write of 16 stores 10 and returns 10; the next one stores nothing.
  if (g_writeRoom >= 0 && count > g_writeRoom) count = int32_t(g_writeRoom);
  const int32_t n = int32_t(std::fwrite(buffer, 1, size_t(count), s->file));
  if (g_writeRoom >= 0) g_writeRoom -= n;
  return n;
}

bool PCfile_Sync(int32_t handle) {
  HostFileSlot* s = SlotOf(handle);
  return s && s->kind == PC_SLOT_HOST && HostFile_Sync(s->file);
}

void PCfile_SetWriteRoomForTest(int64_t bytes) { g_writeRoom = bytes; }
void PCfile_SetReadOnlyForTest(bool readOnly) { g_readOnly = readOnly; }

int32_t PCclose(int32_t handle) {
  HostFileSlot* s = SlotOf(handle);
  if (!s) {
    Debug_Printf("\t\tPCclose with fd = -1\r\n");
    return -1;
  }
  if (s->kind == PC_SLOT_HOST) {
    // The slot is released before fclose, so the handle is gone even when closing fails. That
    // failure matters, since fclose flushes buffered writes, and is returned as -1.
    FILE* f = s->file;
    ClearSlot(*s);
    return std::fclose(f) == 0 ? 0 : -1;
  }
  std::free(s->buffer);
  ClearSlot(*s);
  return 0;
}

int32_t PCfile_Delete(const char* path) {
  char full[PC_PATH_SIZE];
  if (!path || g_readOnly || !JoinPath(full, ExeFolder, path)) return 0;
  return std::remove(PCfile_HostPath(full).c_str()) == 0 ? 1 : 0;
}

int32_t PCfile_Rename(const char* from, const char* to) {
  char a[PC_PATH_SIZE], b[PC_PATH_SIZE];
  if (!from || !to || g_readOnly || !JoinPath(a, ExeFolder, from) || !JoinPath(b, ExeFolder, to)) return 0;
  return std::rename(PCfile_HostPath(a).c_str(), PCfile_HostPath(b).c_str()) == 0 ? 1 : 0;
}

// Looks only in the archive, never in the data folder; 0 when found, -1 otherwise.
int32_t PCfile_FindInArchive(const char* path, PkrResRecord* record) {
  if (!record || !path) return -1;
  char dir[SPLIT_DIR_SIZE], res[SPLIT_NAME_SIZE + SPLIT_EXT_SIZE];
  if (!ArchiveNames(path, dir, res)) return -1;
  return Pkr_FindResource(ArchivePath, dir, res, record);
}

uint32_t PCfile_GetArchiveOffset(int32_t handle) {
  HostFileSlot* s = SlotOf(handle);
  if (!s) {
    Debug_Printf("\t\tPCread with fd = -1\r\n");
    return 0;
  }
  return s->kind == PC_SLOT_ARCHIVE ? s->archiveOffset : 0;
}

// ---- Listing -----------------------------------------------------------------

bool PCfile_FindFiles(const char* pattern, std::vector<std::string>* names) {
  if (!pattern || !names) return false;
  names->clear();
  std::string p(pattern);
  size_t cut = p.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? std::string() : p.substr(0, cut);
  // "save\*.dat" searches "save" for "*.dat". Either kind of slash ends the folder part.
  std::string wild = cut == std::string::npos ? p : p.substr(cut + 1);
  // "\\*.x" searches the root, "*.x" the current folder.
  std::string host = PCfile_HostPath(cut == std::string::npos ? "." : cut == 0 ? "\\" : folder.c_str());
  if (!HostFile_ListFolder(host, wild, names)) return false;
  std::sort(names->begin(), names->end());
  return true;
}

int32_t Win_ListFiles(const char* pattern, char** names, int32_t maximum, char* storage, int32_t includeBang) {
  std::vector<std::string> found;
  if (!PCfile_FindFiles(pattern, &found)) {
    Debug_Printf("Invalid File Handle. Get Last Error reports %d\n", errno);
    return 1;
  }
  // count is both the number of accepted names and the next free place. With includeBang 0, "!"
  // goes into place 0, "a.dat" overwrites it and is counted, and a 40-character name goes into
  // place 1 uncounted, so the result is 2. Entries from the accepted count on are leftovers and
  // must not be read.
  int32_t count = 0;
  for (const std::string& n : found) {
    if (count >= maximum) break;
    // Each counted name has its own place; one that does not count is
    // overwritten by the next, so the storage never passes maximum places.
    if (names && storage) {
      char* place = storage + size_t(count) * PC_LIST_NAME_SIZE;
      // 255 bytes and a terminator fit in a place, so this copy is never refused.
      CopyFits(place, PC_LIST_NAME_SIZE, n.data(), std::min<size_t>(n.size(), 255));
      names[count] = place;
    }
    bool counts = !(includeBang == 0 && n == "!") && n.size() < 31;
    if (counts) ++count;
  }
  return count + 1;
}
