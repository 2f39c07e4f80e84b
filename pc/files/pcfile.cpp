#include "pc/files/pcfile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "pc/debug.h"
#include "pc/platform/hostopts.h"

char ExeFolder[PC_FOLDER_SIZE];
char CdPath[PC_FOLDER_SIZE];
char DataPath[PC_FOLDER_SIZE];
char ArchivePath[PC_FOLDER_SIZE];

namespace {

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

bool NameEqualNoCase(const char* a, const char* b) { return StrCmpNoCase(a, b) == 0; }

// Finds the entry of dir whose name equals want case-insensitively (exact
// spelling wins). Empty when none.
std::string MatchInFolder(const std::string& dir, const std::string& want) {
  std::string probe = (dir.empty() ? std::string(".") : dir) + "/" + want;
  struct stat st;
  if (lstat(probe.c_str(), &st) == 0) return want;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (NameEqualNoCase(e->d_name, want.c_str())) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

bool Win_GetExeFolder(char* out, size_t outSize) {
  if (!out || outSize == 0) return false;
  const std::string& root = Host_Options().root;
  std::string folder = root.empty() ? Host_ExecutableFolder() : root;
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  if (!CopyFits(out, outSize, folder.data(), folder.size())) {
    Debug_Printf("Program folder too long: %s\r\n", folder.c_str());
    return false;
  }
  return true;
}

void Win_InitCdPath() {
  std::memcpy(CdPath, ExeFolder, sizeof CdPath);
  CdPath[sizeof CdPath - 1] = 0;
  Debug_Printf("CDPATH: %s\r\n", CdPath);
}

int Win_FileExists(const char* folder, const char* name) {
  if (!folder || !name) return 0;
  char path[PC_PATH_SIZE];
  int n = std::snprintf(path, sizeof path, "%s\\%s", folder, name);
  if (n < 0 || size_t(n) >= sizeof path) return 0;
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
  const char* dot = std::strrchr(rest, '.');
  const char* end = rest + std::strlen(rest);
  const char* extStart = dot ? dot : end;
  size_t dirLen = size_t(rest - path), nameLen = size_t(extStart - rest), extLen = size_t(end - extStart);
  if (dirLen >= SPLIT_DIR_SIZE || nameLen >= SPLIT_NAME_SIZE || extLen >= SPLIT_EXT_SIZE) return false;
  if (dir) CopyFits(dir, SPLIT_DIR_SIZE, path, dirLen);
  if (name) CopyFits(name, SPLIT_NAME_SIZE, rest, nameLen);
  if (ext) CopyFits(ext, SPLIT_EXT_SIZE, extStart, extLen);
  return true;
}

int AsciiToLower(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

int StrCmpNoCase(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    int cx = AsciiToLower(*x), cy = AsciiToLower(*y);
    if (cx != cy || cx == 0) return cx - cy;
  }
}

std::string PCfile_HostPath(const char* gamePath) {
  if (!gamePath) return {};
  std::string p(gamePath);
  for (char& c : p)
    if (c == '\\') c = '/';
  std::vector<std::string> parts;
  size_t i = 0;
  bool absolute = !p.empty() && p[0] == '/';
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    if (j > i) parts.push_back(p.substr(i, j - i));
    i = j + 1;
  }
  std::string out = absolute ? "/" : "";
  bool resolving = true;
  for (const std::string& part : parts) {
    std::string use = part;
    if (resolving && part != "." && part != "..") {
      std::string hit = MatchInFolder(out.empty() ? std::string() : (out == "/" ? "/" : out), part);
      if (hit.empty())
        resolving = false;  // the rest does not exist yet: keep it as given
      else
        use = hit;
    }
    if (!out.empty() && out.back() != '/') out += '/';
    out += use;
  }
  return out.empty() && absolute ? "/" : out;
}

FILE* PCfile_HostOpen(const char* gamePath, const char* mode) {
  if (!gamePath || !mode) return nullptr;
  return std::fopen(PCfile_HostPath(gamePath).c_str(), mode);
}
