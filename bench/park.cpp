// The level generator's whole pass over a full 30 x 30 park (filler table,
// models from the map, neighbours, fillers, trimming, every model written
// for play) beside loading, through Spool_PSX and Spool_Sync, a model file
// that the content library wrote once from the same written models.
// Compare the per-iteration times ("ratio": generate over load; goal 2).
// A second pair: the whole build for play beside loading the file of the
// level it builds, zone grid included. Times are the thread's CPU time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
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
#include "pc/platform/gamemem.h"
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
  size_t builtBytes = 0;
  bool builtLoads = false;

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
    SaveBuiltLevel();
  }

  // The level a build for play writes, saved once as a file the loader
  // takes: its models (walls, pits and gap pieces too) and its zone grid.
  // In memory the model table holds addresses and the faces name texture
  // records; the file holds offsets and the index into its texture list.
  void SaveBuiltLevel() {
    int32_t region = -1;
    LevelGen_BuildLevel(g, &region, 1);
    const SpoolRegion& r = SpoolRegions[region];
    std::vector<std::vector<uint8_t>> models;
    for (uint32_t i = 0; i < r.itemCount; i++) {
      const uint8_t* m = GameMem_Ptr<uint8_t>(r.modelTable[i]);
      const uint32_t nv = uint32_t(m[2] | m[3] << 8), nn = uint32_t(m[4] | m[5] << 8), nf = uint32_t(m[6] | m[7] << 8);
      size_t f = 28 + 8 * (nv + nn);
      for (uint32_t k = 0; k < nf; k++) f += size_t(m[f + 2] | m[f + 3] << 8);
      std::vector<uint8_t> bytes(m, m + f);
      f = 28 + 8 * (nv + nn);
      for (uint32_t k = 0; k < nf; k++) {
        if (bytes[f] & 1) std::memset(&bytes[f + 16], 0, 4);
        f += size_t(bytes[f + 2] | bytes[f + 3] << 8);
      }
      models.push_back(bytes);
    }
    // The installed grid names items by address now: the packet again, as
    // written, with item indexes.
    std::vector<uint8_t> zones(size_t(LevelGen_BuildZones(g, nullptr, 1, 0)));
    LevelGen_BuildZones(g, zones.data(), 0, 0);
    const std::vector<uint8_t> file = themew::RawModelFile(models, 0, zones);
    builtBytes = file.size();
    std::ofstream(root + "/data/parkbld.psx", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    LevelGen_ClearGeneratedRegion(1);
    const int32_t loaded = Spool_PSX("parkbld", SPOOL_MODE_ENVIRO, 0, 1);
    Spool_Sync();
    builtLoads = loaded >= 0 && SpoolRegions[loaded].itemCount == models.size() && M3dZoneGrids[0].nx == ZONE_CELLS;
    if (loaded >= 0) ClearRegion(loaded, 0, 0);
    // The build for play let the theme's models go.
    GenerateThemeNumber = -1;
    GridSizeIndex = -1;
    LevelGen_LoadTheme(g, 0, 2, 0);
  }

  size_t Generate() {
    GenObjs_OpenModelPool();  // as the level build does
    LevelGen_EmptyLists(g);
    LevelGen_FillFloorTab(g);
    LevelGen_BuildMapModels(g);
    LevelGen_DropRemovedModels(g);
    LevelGen_BuildNeighbourLists(g);
    LevelGen_BuildFillerModels(g);
    LevelGen_BuildGapPieces(g);
    LevelGen_BuildKillRecords(g);
    LevelGen_TrimModels(g);
    GenObjs_CloseModelPool();
    size_t at = 0;
    GenObjs_OpenLightCache();  // as the level build writes them
    for (GenModel* lists[2] = {g->mModels, g->mFillers}; GenModel* first : lists)
      for (GenModel* m = first; m; m = m->mNext) {
        const int32_t size = GenObjs_ModelSize(m, 1);
        if (at + size_t(size) > out.size()) break;
        at += size_t(GenObjs_WriteModel(m, out.data() + at, 1));
        at = (at + 3) & ~size_t(3);
      }
    GenObjs_CloseLightCache();
    return at;
  }

  // The built level loads as a level's environment, which builds its zones.
  void Load(const char* name = "parkgen", int32_t mode = SPOOL_MODE_MODEL) {
    const int32_t region = Spool_PSX(name, mode, 0, 1);
    Spool_Sync();
    ClearRegion(region, 0, 0);
  }
};

// The thread's CPU time: the shared machine's load stretches wall time, and
// both sides of a ratio alike only on the CPU clock.
struct Clock {
  using time_point = std::chrono::duration<double, std::nano>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(double(t.tv_sec) * 1e9 + double(t.tv_nsec));
  }
};

Setup& World() {
  static Setup s;
  return s;
}

void BM_GenerateAgainstLoad(benchmark::State& state) {
  Setup& s = World();
  double gen = 0, load = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    bytes = s.Generate();
    const auto t1 = Clock::now();
    s.Load();
    const auto t2 = Clock::now();
    gen += (t1 - t0).count();
    load += (t2 - t1).count();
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
// beside loading the file of that level with its zone grid; the theme's
// reload before each build is paused out.
void BM_BuildForPlayAgainstLoad(benchmark::State& state) {
  Setup& s = World();
  if (!s.builtLoads) {
    state.SkipWithError("the built level's file does not load");
    return;
  }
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
    s.Load("parkbld", SPOOL_MODE_ENVIRO);
    const auto t3 = Clock::now();
    build += (t1 - t0).count();
    load += (t3 - t2).count();
  }
  const double n = double(state.iterations());
  state.counters["build_ns"] = build / n;
  state.counters["load_ns"] = load / n;
  state.counters["ratio"] = load > 0 ? build / load : 0;
  state.counters["file_bytes"] = double(s.builtBytes);
}
BENCHMARK(BM_BuildForPlayAgainstLoad);

}  // namespace
