// Feeds arbitrary bytes to the image loader: as a bitmap file read through the
// game's file access into a sprite, as a bitmap in memory for a sprite and a
// re-upload, and to the 8-bit loader's conversion.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "pc/d3dtexpcport.h"
#include "pc/files/pcfile.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/hostopts.h"
#include "pc/wingl.h"

namespace {
std::string g_root;

// The scratch folder goes when the run ends.
void RemoveRoot() {
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
}

bool SetUpOnce() {
  g_root = "/tmp/zv2_image_fuzz_" + std::to_string(getpid());
  std::error_code ec;
  std::filesystem::create_directories(g_root + "/data", ec);
  if (ec) return false;
  std::atexit(RemoveRoot);
  Host_Options().headless = true;
  Host_Options().root = g_root;
  Win_SetupDisplay();
  if (!GameMem_Init() || !Mem_SetUpTestArena()) return false;
  Tex_InitPixelFormat();
  FileIO_Init();
  Win_GetExeFolder(ExeFolder);
  std::memcpy(DataPath, ExeFolder, sizeof DataPath);
  ArchivePath[0] = 0;
  return D3DDevice != nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = SetUpOnce();
  if (!ready || size > (1u << 20)) return 0;
  const std::string path = g_root + "/data/fuzz.bmp";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  delete new Sprite2("fuzz.bmp", 0, 0, 0);

  // The memory forms need the byte count; the loader checks it first.
  if (size == 0) return 0;
  Sprite2* s = Sprite2::Sprite2FromMemory(data, 0, 0, 0, static_cast<uint32_t>(size));
  s->Upload(data, static_cast<uint32_t>(size));
  delete s;
  if (size >= BMP_PALETTE) {
    uint8_t* pixels = nullptr;
    int32_t stride = 0, height = 0;
    uint16_t clut = 0;
    if (Bmp8_ToTexture(data, static_cast<uint32_t>(size), &pixels, &stride, &height, &clut)) Mem_Free(pixels);
  }
  Tex_FreeEverything();
  PendingImageTexture = nullptr;
  return 0;
}
