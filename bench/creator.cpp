// The custom skater's model build over the default body (variants hidden,
// 19 models copied, ghosts renumbered, both seams stitched) with the four
// colour slots recoloured (the torso's with the pelvis palette, as the game
// has it), beside copying the 19 visible models' bytes into blocks of their
// own. The goal's figure ("ratio": build over copy, goal 2) is the median of
// alternating blocks timed in the thread's own CPU time, so that other
// programs on a shared machine weigh on neither side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/creator/create_stitch.h"
#include "game/engine/mem.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "pc/d3dtexpcport.h"
#include "pc/platform/gamemem.h"
#include "tools/content/body_writer.h"

namespace {

struct Setup {
  CustomSkater* skater = nullptr;
  std::vector<const uint8_t*> visible;
  std::vector<uint16_t> colours[5];

  Setup() {
    Mem_SetUpTestArena();
    Spool_Init();
    Pal_Init(256, 80);
    const std::vector<uint8_t> file = psxw::Write(bodyw::DefaultBody());
    const int32_t region = Spool_AllocRegion();
    SpoolRegion& r = SpoolRegions[region];
    std::strcpy(r.name, "qz7def0");
    r.data = static_cast<uint8_t*>(Mem_Alloc(uint32_t(file.size()), 1, 1));
    std::memcpy(r.data, file.data(), file.size());
    r.size = uint32_t(file.size());
    Spool_ProcessPSX(region);
    skater = new CustomSkater(0, 0, nullptr);
    CustomSkaterPartDatabase* db = skater->mPartDatabase;
    std::string parts = bodyw::DefaultBodyPartList(), anims = bodyw::AnimPartList();
    char* names[PART_MAX];
    char* variants[PART_MAX];
    int32_t count = 0;
    Spool_ParsePartList(parts.data(), uint32_t(parts.size()), "qz7def", names, variants, &count, PART_MAX);
    db->SetPartNames(names, variants, count);
    Spool_ParsePartList(anims.data(), uint32_t(anims.size()), "anims_fe", names, nullptr, &count, PART_MAX);
    db->SetAnimNames(names, count);
    db->CollectChecksums(db->SourceRegion());
    skater->mVariants[0] = 1;
    skater->mVariants[1] = 2;
    skater->mVariants[2] = 1;
    skater->CreateBuildRegion(0);
    for (int k = 0; k < BUILD_PARTS; k++)
      visible.push_back(GameMem_Ptr<uint8_t>(skater->GetBuildRegionRecord()->modelTable[k]));
    // The four colour slots: 256-colour palettes of their own.
    const int32_t slots[4] = {1, 2, 3, 6};
    for (int i = 0; i < 4; i++) {
      for (int c = 0; c < 256; c++) colours[i].push_back(uint16_t(0x8000 | (c % 31 + 1) | (c / 16) << 5 | (i * 7) << 10));
      std::vector<uint16_t> scratch = colours[i];
      PaletteRecord* p = Pal_Load(0x9B000000u + uint32_t(i), scratch.data(), PAL_KIND_256, 1);
      p->colours = Clut_Create(p->checksum, colours[i].data(), 256);
      skater->mSlotPalettes[slots[i]] = p;
      std::strcpy(skater->mSlotNames[slots[i]], "clothes0.bmp");
      skater->mColours[i] = uint8_t(5 + 7 * i);
      // The loaded colours are kept once, when a texture loads.
      Colour_PaletteToHSV(p, skater->mSlotBuffers[slots[i]]);
    }
    // The pelvis shares the torso's colour (a palette of its own).
    for (int c = 0; c < 256; c++) colours[4].push_back(uint16_t(0x8000 | (c % 29 + 2) | (c / 12) << 5 | 9 << 10));
    std::vector<uint16_t> scratch = colours[4];
    skater->mPelvisPalette = Pal_Load(0x9B000010u, scratch.data(), PAL_KIND_256, 1);
    skater->mPelvisPalette->colours = Clut_Create(skater->mPelvisPalette->checksum, colours[4].data(), 256);
    skater->mRecordIndex = -1;  // no record: no default hues
    // The shell keeps a texture-set database (empty here: no record to look up).
    if (CachedTextureSetDatabase == nullptr) CachedTextureSetDatabase = new CreateTextureSetDatabase();
  }
};

Setup& World() {
  static Setup s;
  return s;
}

void BuildOnce(Setup& s) {
  s.skater->Build();
  for (int32_t slot : {1, 2, 3, 6}) {
    s.skater->RecolourSlot(slot, 0);
    s.skater->ApplyPalette(slot, 0);
  }
}

void CopyOnce(Setup& s) {
  uint8_t* blocks[BUILD_PARTS];
  for (int k = 0; k < BUILD_PARTS; k++) {
    const uint32_t size = Stitch_GetModelSize(s.visible[size_t(k)]);
    blocks[k] = static_cast<uint8_t*>(Mem_Alloc(size, 0, 1));
    std::memcpy(blocks[k], s.visible[size_t(k)], size);
  }
  benchmark::DoNotOptimize(blocks);
  for (uint8_t* b : blocks) Mem_Free(b);
}

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_BuildAgainstCopy(benchmark::State& state) {
  Setup& s = World();
  constexpr int kBlock = 32;
  std::vector<double> ratios, builds, copies;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    for (int i = 0; i < kBlock; i++) BuildOnce(s);
    const double t1 = ThreadSeconds();
    for (int i = 0; i < kBlock; i++) CopyOnce(s);
    const double t2 = ThreadSeconds();
    builds.push_back((t1 - t0) / kBlock * 1e9);
    copies.push_back((t2 - t1) / kBlock * 1e9);
    ratios.push_back((t1 - t0) / (t2 - t1));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["build_ns"] = median(builds);
  state.counters["copy_ns"] = median(copies);
  state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_BuildAgainstCopy)->Iterations(400);

void BM_BuildOnly(benchmark::State& state) {
  Setup& s = World();
  for (auto _ : state) s.skater->Build();
}
BENCHMARK(BM_BuildOnly);

void BM_RecolourOnly(benchmark::State& state) {
  Setup& s = World();
  for (auto _ : state)
    for (int32_t slot : {1, 2, 3, 6}) {
      s.skater->RecolourSlot(slot, 0);
      s.skater->ApplyPalette(slot, 0);
    }
}
BENCHMARK(BM_RecolourOnly);

void BM_CopyOnly(benchmark::State& state) {
  Setup& s = World();
  for (auto _ : state) CopyOnce(s);
}
BENCHMARK(BM_CopyOnly);

}  // namespace
