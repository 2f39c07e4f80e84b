// Feeds arbitrary bytes to the bitmap and replacement readers: as an 8-bit
// bitmap in memory, and as the PVR and BMP replacement files of a console
// texture (served from a scratch data folder).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/frontend/front.h"
#include "game/screens/video.h"
#include "pc/d3dtexpcport.h"
#include "pc/files/pcfile.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/hostopts.h"
#include "pc/wingl.h"

namespace {
std::string g_root;

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// The scratch folder goes when the run ends.
void RemoveRoot() {
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
}

bool SetUpOnce() {
  g_root = "/tmp/zv2_bmp_fuzz_" + std::to_string(getpid());
  std::error_code ec;
  std::filesystem::create_directories(g_root + "/NEWTEX", ec);
  if (ec) return false;
  std::atexit(RemoveRoot);
  Host_Options().headless = true;
  Host_Options().root = g_root;
  Win_SetupDisplay();
  GameMem_Init();
  Tex_InitPixelFormat();
  Win_GetExeFolder(ExeFolder);
  std::memcpy(DataPath, ExeFolder, sizeof DataPath);
  ArchivePath[0] = 0;
  ReplacementTexturesOn = 1;
  D3DLevelName[0] = 0;
  return D3DDevice != nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = SetUpOnce();
  // A size of 0 tells the readers to trust the file's own size field.
  if (!ready || size == 0) return 0;
  static uint16_t colours[256];
  Clut_Create(0x1, colours, 256);

  // An 8-bit bitmap held in memory.
  D3DTexture* t = AddToTextureTable3(data, nullptr, 0, "fuzz", static_cast<uint32_t>(size));
  if (t) Tex_CountUsedColours(t);

  // The same bytes as both replacement files of checksum 0x12; the first byte
  // picks which one is looked at first.
  const std::string pvr = g_root + "/NEWTEX/00000012.PVR", bmp = g_root + "/NEWTEX/00000012.BMP";
  std::remove(pvr.c_str());
  std::remove(bmp.c_str());
  if (size && (data[0] & 1)) WriteFile(pvr, data, size);
  WriteFile(bmp, data, size);
  static uint8_t texels[4 + 16 * 16] = {16, 0, 16, 0};
  auto* rec = static_cast<uint32_t*>(Tex_AllocRecord(sizeof(TexLinkRecord)));
  rec[6] = 0x12;
  Tex_LoadBmpByChecksum(texels, 0x1, rec, size > 1 ? data[1] & 1 : 0);
  Tex_FreeEverything();
  Tex_ReleaseRecord(rec);
  return 0;
}
