// A custom skater built for play in one call (Create_NewWorkingSkater, not
// async: the default body copied and stitched, nine texture files loaded
// and recoloured, the textures kept) over a default-body region spooled
// beforehand, beside copying the body file's bytes and the nine texture
// files' bytes. Compare the per-iteration times ("ratio": build over copy;
// goal 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/engine/fileio.h"
#include "game/engine/mem.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "game/skater/career.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/hostopts.h"
#include "tools/content/body_writer.h"
#include "tools/content/cretex_writer.h"

namespace {

// Times the creation of a working skater against plain copies of the bytes it starts from. The
// first use of World writes the content to a temporary folder, points the host root there, starts
// the engine's services and builds one skater to learn which texture files it names. Those files
// are kept in memory for the copy side. Each iteration then spools a fresh source region, builds,
// copies and frees, with the clock read just around the build and the copy.
void Quiet(const char*) {}

void WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}

struct Setup {
  std::string root;
  std::vector<uint8_t> body;
  std::vector<std::vector<uint8_t>> files;  // the nine slot files the record dresses with
  CreateTextureSetDatabase* db = nullptr;

  Setup() {
    Debug_SetSink(&Quiet);
    // The process id in the name keeps benchmark processes running at the same time out of each
    // other's folders; the removal below clears anything left under a reused id.
    root = (std::filesystem::temp_directory_path() / ("zv2bench_custom_" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/data/skatedit");
    const cretexw::File sets = cretexw::Demo();
    const std::vector<uint8_t> cretex = cretexw::Write(sets);
    WriteFile(root + "/data/cretex.bin", cretex.data(), cretex.size());
    for (const std::string& name : cretexw::TextureFiles(sets)) {
      const std::vector<uint8_t> bmp = cretexw::TextureBitmap(name);
      WriteFile(root + "/data/skatedit/" + name, bmp.data(), bmp.size());
    }
    const std::string parts = bodyw::DefaultBodyPartList(), anims = bodyw::AnimPartList();
    WriteFile(root + "/data/qz7def.psh", parts.data(), parts.size());
    WriteFile(root + "/data/anims_fe.psh", anims.data(), anims.size());
    body = psxw::Write(bodyw::DefaultBody());
    Host_Options().root = root;
    Mem_SetUpTestArena();
    FileIO_Init();
    FileIO_AllocSectorBuffer();
    Win_GetExeFolder(ExeFolder);
    std::memcpy(DataPath, ExeFolder, sizeof DataPath);
    ArchivePath[0] = 0;
    Pkr_CloseDirectory();
    Spool_Init();
    Pal_Init(256, 80);
    db = new CreateTextureSetDatabase();
    // A zeroed record gives every run the same starting skater.
    std::memset(static_cast<void*>(&Career.mCustom[0]), 0, sizeof(CustomSkaterRecord));
    // One build tells which nine files the record loads.
    SpoolSource();
    CustomSkater* s = Create_NewWorkingSkater(0, 0, 0, nullptr, db);
    // Slot names are bare file names, so the subfolder must be set while they are loaded; it is
    // cleared again below for later loads.
    FileIO_SetSubDir("skatedit\\");
    for (int k = 0; s && k < SKATER_SLOTS; k++) {
      int32_t size = 0;
      // Slots named "NONE" hold no file and are skipped. If the build returned null the loop does
      // not run and the file list stays empty, which the "files" counter then shows as 0.
      void* data = std::strcmp(s->mSlotNames[k], "NONE") ? FileIO_OpenLoad(s->mSlotNames[k], 1, &size) : nullptr;
      if (data == nullptr) continue;
      // The bytes move into a vector of their own, so the engine's block can be freed at once.
      files.emplace_back(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      Mem_Free(data);
    }
    FileIO_SetSubDir("");
    Create_FreeSkater(s);
  }
  // The default body in region "qz7def0", as the level load leaves it.
  void SpoolSource() {
    const int32_t region = Spool_AllocRegion();
    SpoolRegion& r = SpoolRegions[region];
    std::strcpy(r.name, "qz7def0");
    r.data = static_cast<uint8_t*>(Mem_Alloc(uint32_t(body.size()), 1, 1));
    std::memcpy(r.data, body.data(), body.size());
    r.size = uint32_t(body.size());
    Spool_ProcessPSX(region);
  }
};

Setup& World() {
  static Setup s;
  return s;
}

void CopyOnce(Setup& s) {
  // The body copy stays allocated while the texture blocks come and go one at a time. The
  // allocations and frees are part of the copy's measured cost.
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(uint32_t(s.body.size()), 1, 1));
  std::memcpy(image, s.body.data(), s.body.size());
  benchmark::DoNotOptimize(image);
  for (const std::vector<uint8_t>& f : s.files) {
    uint8_t* b = static_cast<uint8_t*>(Mem_Alloc(uint32_t(f.size()), 1, 1));
    std::memcpy(b, f.data(), f.size());
    benchmark::DoNotOptimize(b);
    Mem_Free(b);
  }
  Mem_Free(image);
}

void BM_NewWorkingSkaterAgainstCopy(benchmark::State& state) {
  Setup& s = World();
  using Clock = std::chrono::steady_clock;
  double build = 0, copy = 0;
  for (auto _ : state) {
    // Spooled before the clock starts, so processing the body file does not count towards the
    // build.
    s.SpoolSource();
    const auto t0 = Clock::now();
    CustomSkater* skater = Create_NewWorkingSkater(0, 0, 0, nullptr, s.db);
    const auto t1 = Clock::now();
    CopyOnce(s);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(skater);
    // Freed after the last clock reading, which keeps the cost out of both figures. The library's
    // own time per iteration does include it, along with the spooling, so read the counters
    // instead.
    Create_FreeSkater(skater);
    build += std::chrono::duration<double, std::nano>(t1 - t0).count();
    copy += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  state.counters["build_ns"] = build / n;
  state.counters["copy_ns"] = copy / n;
  // This is a ratio of totals, not a mean of ratios: builds of 300 and 500 over copies of 100 and
  // 300 give 2.
  state.counters["ratio"] = copy > 0 ? build / copy : 0;
  state.counters["files"] = double(s.files.size());
}
BENCHMARK(BM_NewWorkingSkaterAgainstCopy);

}  // namespace
