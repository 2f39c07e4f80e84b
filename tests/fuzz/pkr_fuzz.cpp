// Feeds arbitrary bytes to the archive reader as an archive file and reads
// through every path: cached lookup, direct lookup, the host-file handle and
// the unpackers on the raw bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"
#include "pc/files/rescomp.h"

namespace {
// The scratch file goes when the run ends.
const std::string path = "/tmp/zv2_pkr_fuzz_" + std::to_string(getpid()) + ".pkr";
void RemoveFile() { std::remove(path.c_str()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool removeAtExit = std::atexit(RemoveFile) == 0;
  (void)removeAtExit;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  // Names to look for come from the input's own records when it has some.
  char dir[PKR_NAME_SIZE] = "data/", res[PKR_NAME_SIZE] = "a.bin";
  if (size >= 16 + 40) {
    std::memcpy(dir, data + 16, PKR_NAME_SIZE - 1);
    dir[PKR_NAME_SIZE - 1] = 0;
  }
  if (size >= 16 + 40 + 48) {
    std::memcpy(res, data + 56, PKR_NAME_SIZE - 1);
    res[PKR_NAME_SIZE - 1] = 0;
  }
  Pkr_CloseDirectory();
  PkrResRecord rec;
  std::free(Pkr_ReadResource(path.c_str(), dir, res, &rec, true));
  std::free(Pkr_ReadResource(path.c_str(), dir, res, &rec, false));
  std::free(Pkr_ReadResourceDirect(path.c_str(), dir, res, &rec, true));
  Pkr_FindResource(path.c_str(), dir, res, &rec);
  Pkr_VerifyFile(path.c_str());

  std::memcpy(ArchivePath, path.c_str(), path.size() + 1);
  DataPath[0] = 0;
  std::string game = std::string(dir) + res;
  for (char& c : game)
    if (c == '/') c = '\\';
  int32_t h = PCopen(game.c_str(), PC_READ_GAME);
  if (h >= 0) {
    uint8_t buf[256];
    PClseek(h, -3, 2);
    PCread(h, buf, sizeof buf);
    PCclose(h);
  }

  if (size >= 4) {
    uint32_t want = (uint32_t(data[0]) | uint32_t(data[1]) << 8) * 16;
    std::free(Rescomp_UnpackBytes(data + 4, uint32_t(size - 4), want));
    std::free(Rescomp_UnpackWords(data + 4, uint32_t(size - 4), want));
    std::free(decompressZLIB(data + 4, uint32_t(size - 4), want));
  }
  Pkr_CloseDirectory();
  return 0;
}
