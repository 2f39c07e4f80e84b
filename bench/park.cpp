// The level generator's whole pass over a full 30 x 30 park (filler table,
// models from the map, neighbours, fillers, trimming, every model written
// for play) beside loading, through Spool_PSX and Spool_Sync, a model file
// that the content library wrote once from the same written models.
// Compare the per-iteration times ("ratio": generate over load; goal 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/LevelGen.h"
#include "game/editor/TrigGen.h"
#include "game/world/trig.h"
#include "game/engine/fileio.h"
#include "game/engine/mem.h"
#include "game/engine/palette.h"
#include "game/engine/spool.h"
#include "game/engine/zone.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"
#include "pc/platform/hostopts.h"
#include "tools/content/demo.h"
#include "tools/content/theme_writer.h"

namespace {

void Quiet(const char*) {}

struct Setup {
  std::string root;
  LevelGenerator* g = nullptr;
  std::vector<uint8_t> out;
  size_t fileBytes = 0;

  Setup() {
    Debug_SetSink(&Quiet);
    root = (std::filesystem::temp_directory_path() / ("zv2bench_park_" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/data");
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
    const DemoContext ctx{root + "/out", root};
    ThemeWriter_WriteDemo(ctx);
    GridSizeIndex = 2;
    GridWidth = GridHeight = 30;
    EditorPieces_SetTheme(0);
    Editor_AllocParkMap();
    LevelGen_ResetParkMap(1);
    ParkMap.mState = 2;
    g = LevelGen_NewGenerator(1);
    GenerateThemeNumber = -1;
    GridSizeIndex = -1;
    LevelGen_LoadTheme(g, 0, 2, 0);
    // Quarter pipes over the whole grid, risers with a pipe on top in every
    // fourth square, and rails along one row.
    for (int32_t r = 0; r < 30; r += 2)
      for (int32_t c = 0; c < 30; c += 2) {
        ParkCell& cell = ParkMap.mGridTab[r][c];
        if ((r / 2 + c / 2) % 4 == 0) {
          cell.mId[0] = 72;  // low quad riser
          cell.mId[1] = 5;
          cell.mRotation[1] = uint8_t((r + c) / 2 & 3);
          cell.mSlotCount = 2;
        } else {
          cell.mId[0] = 5;
          cell.mRotation[0] = uint8_t((r + c) / 2 & 3);
          cell.mSlotCount = 1;
        }
      }
    out.resize(4u << 20);
    // The model file the load baseline reads: the same written models.
    Generate();
    std::vector<std::vector<uint8_t>> models;
    for (GenModel* lists[2] = {g->mModels, g->mFillers}; GenModel* first : lists)
      for (GenModel* m = first; m; m = m->mNext) {
        std::vector<uint8_t> bytes(size_t(GenObjs_ModelSize(m, 1)));
        GenObjs_WriteModel(m, bytes.data(), 1);
        // The loaded source faces name their texture record; a file names
        // it by its index in the file's list (the theme has one).
        const uint32_t nv = uint32_t(bytes[2] | bytes[3] << 8), nn = uint32_t(bytes[4] | bytes[5] << 8);
        const uint32_t nf = uint32_t(bytes[6] | bytes[7] << 8);
        size_t f = 28 + 8 * (nv + nn);
        for (uint32_t i = 0; i < nf && f + 20 <= bytes.size(); i++) {
          if (bytes[f] & 1) std::memset(&bytes[f + 16], 0, 4);
          f += size_t(bytes[f + 2] | bytes[f + 3] << 8);
        }
        models.push_back(bytes);
      }
    const std::vector<uint8_t> file = themew::RawModelFile(models, 0);
    fileBytes = file.size();
    std::ofstream(root + "/data/parkgen.psx", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }

  size_t Generate() {
    LevelGen_EmptyLists(g);
    LevelGen_FillFloorTab(g);
    LevelGen_BuildMapModels(g);
    LevelGen_DropRemovedModels(g);
    LevelGen_BuildNeighbourLists(g);
    LevelGen_BuildFillerModels(g);
    LevelGen_BuildGapPieces(g);
    LevelGen_BuildKillRecords(g);
    LevelGen_TrimModels(g);
    size_t at = 0;
    for (GenModel* lists[2] = {g->mModels, g->mFillers}; GenModel* first : lists)
      for (GenModel* m = first; m; m = m->mNext) {
        const int32_t size = GenObjs_ModelSize(m, 1);
        if (at + size_t(size) > out.size()) break;
        at += size_t(GenObjs_WriteModel(m, out.data() + at, 1));
        at = (at + 3) & ~size_t(3);
      }
    return at;
  }

  void Load() {
    const int32_t region = Spool_PSX("parkgen", SPOOL_MODE_MODEL, 0, 1);
    Spool_Sync();
    ClearRegion(region, 0, 0);
  }
};

Setup& World() {
  static Setup s;
  return s;
}

void BM_GenerateAgainstLoad(benchmark::State& state) {
  Setup& s = World();
  using Clock = std::chrono::steady_clock;
  double gen = 0, load = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    bytes = s.Generate();
    const auto t1 = Clock::now();
    s.Load();
    const auto t2 = Clock::now();
    gen += std::chrono::duration<double, std::nano>(t1 - t0).count();
    load += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  state.counters["generate_ns"] = gen / n;
  state.counters["load_ns"] = load / n;
  state.counters["ratio"] = load > 0 ? gen / load : 0;
  state.counters["written_bytes"] = double(bytes);
  state.counters["file_bytes"] = double(s.fileBytes);
}
BENCHMARK(BM_GenerateAgainstLoad);

// The whole build for play (models, zones, items, rails, the trigger file)
// beside the same load; the theme's reload before each build is paused out.
void BM_BuildForPlayAgainstLoad(benchmark::State& state) {
  Setup& s = World();
  using Clock = std::chrono::steady_clock;
  double build = 0, load = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GenerateThemeNumber = -1;
    GridSizeIndex = -1;
    LevelGen_LoadTheme(s.g, 0, 2, 0);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    int32_t region = -1;
    LevelGen_BuildLevel(s.g, &region, 1);
    LevelGen_BuildTriggerNodes(s.g);
    const auto t1 = Clock::now();
    state.PauseTiming();
    Trig_Free();
    LevelGen_ClearGeneratedRegion(1);
    state.ResumeTiming();
    const auto t2 = Clock::now();
    s.Load();
    const auto t3 = Clock::now();
    build += std::chrono::duration<double, std::nano>(t1 - t0).count();
    load += std::chrono::duration<double, std::nano>(t3 - t2).count();
  }
  const double n = double(state.iterations());
  state.counters["build_ns"] = build / n;
  state.counters["load_ns"] = load / n;
  state.counters["ratio"] = load > 0 ? build / load : 0;
}
BENCHMARK(BM_BuildForPlayAgainstLoad);

}  // namespace
