#include "pc/platform/filemap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool HostFileMap_Open(const std::string& hostPath, HostFileMapping* out) {
  if (!out) return false;
  *out = HostFileMapping{};
  // Non-blocking until the kind is known: opening a FIFO would otherwise
  // wait for its other end.
  const int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && st.st_size > 0) {
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ok = p != MAP_FAILED;
    if (ok) {
      out->data = static_cast<const uint8_t*>(p);
      out->size = static_cast<size_t>(st.st_size);
    }
  }
  close(fd);  // the mapping keeps the file
  return ok;
}

void HostFileMap_Close(HostFileMapping* m) {
  if (!m) return;
  if (m->data) munmap(const_cast<uint8_t*>(m->data), m->size);
  *m = HostFileMapping{};
}
