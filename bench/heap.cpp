// Mixed allocate/free of 100,000 small blocks: the heap arena beside the
// system allocator, on the same operation sequence.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "game/engine/mem.h"

namespace {

constexpr int kBlocks = 100000;

struct Op {
  uint32_t size;   // 0: free the block in slot
  uint32_t slot;
  int32_t heap;
};

// Objects come and go the way a level's do: most requests are small
// heap-0 objects, some heap-1 buffers; about two of every five are freed
// again at a random point, the rest stay until the end.
const std::vector<Op>& Ops() {
  static const std::vector<Op> ops = [] {
    std::mt19937 rng(1234);
    std::vector<Op> v;
    std::vector<uint32_t> live;
    uint32_t next = 0;
    while (next < kBlocks) {
      if (!live.empty() && rng() % 5 < 2) {
        const size_t k = rng() % live.size();
        v.push_back({0, live[k], 0});
        live[k] = live.back();
        live.pop_back();
      } else {
        const uint32_t size = 8 + 4 * (rng() % 15);
        const int32_t heap = rng() % 4 == 0 ? 1 : 0;
        v.push_back({size, next, heap});
        live.push_back(next++);
      }
    }
    for (uint32_t s : live) v.push_back({0, s, 0});
    return v;
  }();
  return ops;
}

void BM_Arena(benchmark::State& state) {
  const auto& ops = Ops();
  std::vector<void*> slots(kBlocks);
  for (auto _ : state) {
    state.PauseTiming();
    Mem_SetUpTestArena();
    state.ResumeTiming();
    for (const Op& op : ops) {
      if (op.size)
        slots[op.slot] = Mem_Alloc(op.size, op.heap, 1);
      else
        Mem_Free(slots[op.slot]);
    }
    benchmark::DoNotOptimize(slots.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ops.size()));
}
BENCHMARK(BM_Arena)->Unit(benchmark::kMillisecond);

void BM_System(benchmark::State& state) {
  const auto& ops = Ops();
  std::vector<void*> slots(kBlocks);
  for (auto _ : state) {
    for (const Op& op : ops) {
      if (op.size)
        slots[op.slot] = std::malloc(op.size);
      else
        std::free(slots[op.slot]);
    }
    benchmark::DoNotOptimize(slots.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ops.size()));
}
BENCHMARK(BM_System)->Unit(benchmark::kMillisecond);

}  // namespace
