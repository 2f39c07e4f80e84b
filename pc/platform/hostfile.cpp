/*
 * Wraps POSIX calls for opening, syncing, listing and dating host files. Opening and the
 * readability test both open first and then ask fstat about the descriptor, so the kind checked is
 * that of the very file opened. Failures come back as null or false, and the list calls append to
 * the caller's vector without clearing it.
 */
#include "pc/platform/hostfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

FILE* HostFile_Open(const std::string& path, const char* mode) {
  if (!mode || !mode[0]) return nullptr;
  const bool plus = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  bool truncate = false;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT;
      // Emptying waits for ftruncate below instead of using O_TRUNC, so nothing is cut before the
      // file is known to be regular.
      truncate = true;
      break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return nullptr;
  }
  // Non-blocking until the kind is known: opening a FIFO would otherwise wait
  // for its other end.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (truncate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return nullptr;
  }
  // Of the status flags F_SETFL sets, only O_APPEND was asked for.
  ::fcntl(fd, F_SETFL, flags & O_APPEND);
  FILE* f = ::fdopen(fd, mode);
  // On success the stream owns the descriptor and fclose closes it; on failure it is still ours to
  // close.
  if (!f) ::close(fd);
  return f;
}

bool HostFile_CanRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return ok;
}

bool HostFile_Sync(FILE* file) {
  if (!file) return false;
  // Stdio's buffer has to reach the kernel first, because fsync writes out what the kernel already
  // holds.
  if (std::fflush(file) != 0) return false;
  return ::fsync(::fileno(file)) == 0;
}

bool HostFile_ListFolder(const std::string& folder, const std::string& wild, std::vector<std::string>* names) {
  if (!names) return false;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    if (::fnmatch(wild.c_str(), e->d_name, FNM_CASEFOLD) != 0) continue;
    const std::string full = folder + "/" + e->d_name;
    struct stat st {};
    // stat follows links, so a link to a folder is skipped too; a name whose stat fails, such as a
    // dangling link, is kept.
    if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    names->push_back(e->d_name);
  }
  ::closedir(d);
  return true;
}

bool HostFile_Glob(const std::string& pattern, std::vector<std::string>* paths) {
  if (!paths) return false;
  glob_t gl{};
  const bool ok = ::glob(pattern.c_str(), 0, nullptr, &gl) == 0;
  if (ok)
    for (size_t k = 0; k < gl.gl_pathc; ++k) paths->push_back(gl.gl_pathv[k]);
  ::globfree(&gl);
  return ok;
}

bool HostFile_IsTerminal(FILE* file) { return file && ::isatty(::fileno(file)); }

bool HostFile_ModifiedTime(const std::string& path, long long* nanoseconds) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // 2 s and 5 ns give 2000000005.
  if (nanoseconds) *nanoseconds = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}
