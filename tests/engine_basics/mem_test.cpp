/*
 * Checks the game heap by making requests and then reading the raw block headers, free list and
 * counters in the arena. Both heap numbers share the free list of heap 1: requests for heap 1 take
 * the first fit from the bottom, those for heap 0 the last fit from the top. Fixed cases pin down
 * rounding, splitting, merging, shrinking and error reports, and random workloads compare the
 * arena with a simple walk or a std::map model. MemTest builds a fresh arena before each of its
 * tests, so blocks may be left allocated at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "game/engine/mem.h"
#include "pc/platform/gamemem.h"
#include "tests/engine_basics/report_capture.h"

namespace {

// A block starts with an 8-byte header: size and heap bits, then the link to the next free block.
// The public pointer is only 4 bytes in, so a used block lends its link word to the caller. Usable
// bytes are therefore the recorded size plus 4, and the total cost is the recorded size plus 8.
uint32_t HeaderOff(void* publicPtr) { return GameMem_Offset(publicPtr) - 4; }
uint32_t Word(uint32_t off) { return *GameMem_Ptr<uint32_t>(off); }
// The low 4 bits hold the heap number, which leaves 28 bits for the size.
uint32_t BlockSize(uint32_t header) { return Word(header) >> 4; }
uint32_t NextFree(uint32_t header) { return Word(header + 4); }
int FreeCount(int heap) {
  int n = 0;
  // Links are arena offsets, and offset 0 ends the list.
  for (uint32_t b = HeapFreeList[heap]; b; b = NextFree(b)) ++n;
  return n;
}

class MemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Later tests compare against offsets taken from this arena, so the bounds are read only after
    // it is built. Clearing the reports drops whatever the setup itself printed.
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    bot1 = HEAPBOT[1];
    top1 = HEAPTOP[1];
    reports.Clear();
  }
  ReportCapture reports;
  uint32_t bot1 = 0, top1 = 0;
};

TEST_F(MemTest, InitBuildsBothHeaps) {
  EXPECT_EQ(HEAPTOP[0] - HEAPBOT[0], 16u);
  EXPECT_EQ(top1 - bot1, MEM_ARENA_SIZE - 16);
  EXPECT_EQ(HeapFreeList[0], HEAPBOT[0]);
  // Recorded sizes leave out the 8-byte header: the 16 bytes of heap 0 are one free block of 8.
  // Mem_GetFreeBytes counts the headers in.
  EXPECT_EQ(BlockSize(HEAPBOT[0]), 8u);
  EXPECT_EQ(HeapFreeList[1], bot1);
  EXPECT_EQ(BlockSize(bot1), MEM_ARENA_SIZE - 16 - 8);
  EXPECT_EQ(HeapNearlyFullLevel, 6021104u);
  EXPECT_EQ(Mem_GetFreeBytes(1), MEM_ARENA_SIZE - 16);
  ReportCapture r;
  Mem_Init();
  EXPECT_EQ(r.text(), "Heap sizes: Heap 0: 16 bytes, Heap 1: 6143984 bytes, \n");
}

TEST_F(MemTest, BadBoundsAreReportedAndLeaveTheHeapEmpty) {
  // Eight bytes have room for a header and nothing else. The bad heap is left with an empty list
  // while heap 1 is still set up.
  HEAPTOP[0] = HEAPBOT[0] + 8;
  Mem_Init();
  EXPECT_TRUE(reports.Has("Bad values for HEAPBOT and HEAPTOP"));
  EXPECT_EQ(HeapFreeList[0], 0u);
  EXPECT_EQ(HeapFreeList[1], bot1);
}

TEST_F(MemTest, TinyRequestsAreRoundedUp) {
  struct Case {
    uint32_t ask, usable, cost;
  };
  // Up to 4 bytes count as 8. Then 4 come off for the link word and the rest is rounded up to a
  // multiple of 4. Asking 9 gives 5, rounded to 8: 12 usable bytes and a cost of 16.
  const Case cases[] = {{0, 8, 12}, {1, 8, 12}, {4, 8, 12}, {5, 8, 12}, {8, 8, 12}, {9, 12, 16}, {13, 16, 20}};
  for (const Case& c : cases) {
    for (int heap : {0, 1}) {
      const uint32_t before = HeapUsedBytes[1];
      void* p = Mem_Alloc(c.ask, heap, 1);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(Mem_AllocSize(p), c.usable) << c.ask;
      EXPECT_EQ(HeapUsedBytes[1] - before, c.cost) << c.ask;
      // Requests for heap 0 are charged to heap 1 as well, so this counter stays at 0 for both
      // values of heap.
      EXPECT_EQ(HeapUsedBytes[0], 0u);
      Mem_Free(p);
      EXPECT_EQ(HeapUsedBytes[1], before);
    }
  }
  EXPECT_EQ(FreeCount(1), 1);
  EXPECT_EQ(reports.text(), "");
}

TEST_F(MemTest, NewBlocksAreFilledBeyondTheFirstWord) {
  void* p = Mem_Alloc(64, 1, 1);
  auto* w = static_cast<uint32_t*>(p);
  // Starts at 1 because word 0 is the second header word, which the fill leaves out.
  for (int i = 1; i < 16; ++i) EXPECT_EQ(w[i], MEM_FILL_WORD) << i;
  EXPECT_EQ(Word(HeaderOff(p)) & 0xF, 1u);  // heap bits
  void* q = Mem_Alloc(64, 0, 1);
  EXPECT_EQ(Word(HeaderOff(q)) & 0xF, 1u);  // heap-0 blocks belong to heap 1's list
  Mem_Free(q);
  Mem_Free(p);
}

TEST_F(MemTest, ConsecutiveRequestsStackFromBothEnds) {
  void* a = Mem_Alloc(40, 1, 1);
  void* b = Mem_Alloc(40, 1, 1);
  EXPECT_EQ(HeaderOff(a), bot1);
  // 40 bytes are recorded as 36, so each block takes 44. Heap 1 blocks follow each other upwards
  // from the bottom, heap 0 blocks downwards from the top.
  EXPECT_EQ(HeaderOff(b), HeaderOff(a) + 8 + 36);
  void* c = Mem_Alloc(40, 0, 1);
  void* d = Mem_Alloc(40, 0, 1);
  EXPECT_EQ(HeaderOff(c) + 8 + 36, top1);
  EXPECT_EQ(HeaderOff(d) + 8 + 36, HeaderOff(c));
  for (void* p : {a, b, c, d}) Mem_Free(p);
  EXPECT_EQ(FreeCount(1), 1);
  EXPECT_EQ(BlockSize(bot1), top1 - bot1 - 8);
}

TEST_F(MemTest, AnExactFitIsHandedOutWhole) {
  void* a = Mem_Alloc(104, 1, 1);  // internal 100
  // Keeps the freed block from merging with the large free space behind it, so that its size stays
  // exactly 100.
  void* barrier = Mem_Alloc(16, 1, 1);
  Mem_Free(a);
  ASSERT_EQ(HeapFreeList[1], bot1);
  ASSERT_EQ(BlockSize(bot1), 100u);
  const uint32_t before = HeapUsedBytes[1];
  void* p = Mem_Alloc(96, 1, 1);  // internal 92 = 100 - 8: no room for a split
  EXPECT_EQ(HeaderOff(p), bot1);
  EXPECT_EQ(Mem_GetBlockSize(static_cast<uint8_t*>(p) + 4), 100u);
  // The caller is charged for the whole block of 100 + 8, not for the 92 asked for. A split needs
  // more than 8 spare bytes, since the remainder must hold a header and some payload.
  EXPECT_EQ(HeapUsedBytes[1] - before, 92u + 16u);
  EXPECT_EQ(FreeCount(1), 1);
  Mem_Free(p);
  // One byte less leaves a 4-byte remnant free instead.
  void* q = Mem_Alloc(92, 1, 1);  // internal 88: 100 > 88 + 8
  EXPECT_EQ(Mem_GetBlockSize(static_cast<uint8_t*>(q) + 4), 88u);
  // 100 - 88 - 8 = 4, the smallest remainder a split can leave.
  EXPECT_EQ(BlockSize(HeapFreeList[1]), 4u);
  Mem_Free(q);
  Mem_Free(barrier);
  EXPECT_EQ(FreeCount(1), 1);
}

TEST_F(MemTest, HeapsMeetAndNoFitIsNull) {
  const uint32_t total = top1 - bot1;  // one block of total - 8
  void* low = Mem_Alloc(1000 + 4, 1, 1);                 // costs 1008
  // After the first block, one free block of total - 1008 - 8 is left. Adding 4 to the public size
  // makes the recorded size match it exactly, so it is taken without a remainder and the free list
  // becomes empty.
  void* high = Mem_Alloc(total - 1008 - 8 + 4, 0, 1);   // takes the rest whole
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(HeapFreeList[1], 0u);
  EXPECT_EQ(Mem_GetFreeBytes(1), 0u);
  EXPECT_EQ(HeaderOff(high), HeaderOff(low) + 1008);
  // With 0 as the last argument, a heap 1 request that does not fit returns null instead of ending
  // the game.
  EXPECT_EQ(Mem_Alloc(4, 1, 0), nullptr);
  EXPECT_EQ(HeapUsedBytes[1], total);
  Mem_Free(low);
  Mem_Free(high);
  EXPECT_EQ(FreeCount(1), 1);
  EXPECT_EQ(BlockSize(bot1), total - 8);
}

TEST_F(MemTest, FreeingBetweenTwoFreeBlocksMergesAllThree) {
  void* a = Mem_Alloc(20, 1, 1);
  void* b = Mem_Alloc(28, 1, 1);
  void* c = Mem_Alloc(36, 1, 1);
  void* barrier = Mem_Alloc(4, 1, 1);
  Mem_Free(a);
  Mem_Free(c);
  EXPECT_EQ(FreeCount(1), 3);
  Mem_Free(b);
  EXPECT_EQ(FreeCount(1), 2);
  EXPECT_EQ(HeapFreeList[1], bot1);
  // The three payloads of 16, 24 and 32 bytes plus the two headers swallowed by the merge make 88.
  // The header of the first block stays as the header of the whole.
  EXPECT_EQ(BlockSize(bot1), 16u + 24u + 32u + 16u);
  EXPECT_EQ(NextFree(bot1), HeaderOff(barrier) + 12);
  Mem_Free(barrier);
  EXPECT_EQ(FreeCount(1), 1);
  EXPECT_EQ(HeapUsedBytes[1], 0u);
}

TEST_F(MemTest, ShrinkGivesBackOnlyTailsLongerThanAHeader) {
  void* p = Mem_Alloc(104, 1, 1);  // internal 100
  void* barrier = Mem_Alloc(4, 1, 1);
  const uint32_t used = HeapUsedBytes[1];
  // The recorded size would go from 100 to 92. The 8 bytes gained could hold only a header, so the
  // block stays as it is, and so does its reported size.
  Mem_ShrinkAlloc(p, 96);  // 8 bytes less: kept
  EXPECT_EQ(Mem_AllocSize(p), 104u);
  EXPECT_EQ(HeapUsedBytes[1], used);
  EXPECT_EQ(FreeCount(1), 1);
  Mem_ShrinkAlloc(p, 92);  // 12 bytes less: a 4-byte free tail
  EXPECT_EQ(Mem_AllocSize(p), 92u);
  EXPECT_EQ(HeapUsedBytes[1], used - 12);
  // The new free block starts right behind the shortened payload: 8 bytes of header plus 88. It
  // takes 12 bytes from the used count, its own header included.
  EXPECT_EQ(HeapFreeList[1], HeaderOff(p) + 8 + 88);
  EXPECT_EQ(BlockSize(HeapFreeList[1]), 4u);
  EXPECT_EQ(FreeCount(1), 2);
  EXPECT_EQ(reports.text(), "");
  Mem_Free(barrier);
  // A tail next to free space merges with it.
  Mem_ShrinkAlloc(p, 40);
  EXPECT_EQ(FreeCount(1), 1);
  Mem_Free(p);
  EXPECT_EQ(HeapUsedBytes[1], 0u);
}

TEST_F(MemTest, ShrinkReportsBadSizes) {
  void* p = Mem_Alloc(104, 1, 1);
  // Mem_Shrink works on the inner pointer, 4 bytes past the public one, and on recorded sizes. The
  // block records 100, so 104 would be growth. Neither refused call changes the block.
  Mem_Shrink(static_cast<uint8_t*>(p) + 4, 104);
  EXPECT_TRUE(reports.Has("Illegal newsize 104 sent to Mem_Shrink"));
  Mem_Shrink(static_cast<uint8_t*>(p) + 4, 50);
  EXPECT_TRUE(reports.Has("newsize 50 not lword aligned"));
  EXPECT_EQ(Mem_AllocSize(p), 104u);
  Mem_Free(p);
}

TEST_F(MemTest, NearlyFullFollowsTheThreshold) {
  // The recorded size is 6021084 and the header adds 8, which leaves the used count 12 bytes short
  // of the level. The smallest block costs exactly that, so the next request shows that reaching
  // the level already counts as nearly full.
  void* big = Mem_Alloc(6021092 - 4, 1, 1);  // costs 6021092
  EXPECT_EQ(HeapUsedBytes[1], 6021092u);
  EXPECT_EQ(HeapNearlyFull, 0u);
  void* small = Mem_Alloc(8, 0, 1);  // costs 12: exactly the level
  EXPECT_EQ(HeapUsedBytes[1], 6021104u);
  EXPECT_EQ(HeapNearlyFull, 1u);
  Mem_Free(small);
  EXPECT_EQ(HeapNearlyFull, 0u);
  small = Mem_Alloc(16, 1, 1);
  EXPECT_EQ(HeapNearlyFull, 1u);
  // The flag follows the used bytes, and a shrink that gives nothing back cannot lower them.
  Mem_ShrinkAlloc(small, 4);  // internal 12 -> 4: 8 bytes, kept
  EXPECT_EQ(HeapNearlyFull, 1u);
  Mem_ShrinkAlloc(big, 1000);
  EXPECT_EQ(HeapNearlyFull, 0u);
  Mem_Free(small);
  Mem_Free(big);
}

TEST_F(MemTest, FreeingNullDoesNothing) {
  const uint32_t head = HeapFreeList[1];
  Mem_Free(nullptr);
  EXPECT_EQ(reports.text(), "");
  EXPECT_EQ(HeapFreeList[1], head);
  EXPECT_EQ(Mem_AllocSize(nullptr), 0u);
  Mem_ShrinkAlloc(nullptr, 8);
  // Mem_Free accepts null silently, but the inner Mem_Delete reports it.
  Mem_Delete(nullptr);
  EXPECT_TRUE(reports.Has("NULL pointer sent to Mem_Delete"));
}

TEST_F(MemTest, BadAndRepeatedFreesAreRefused) {
  void* a = Mem_Alloc(32, 1, 1);
  void* b = Mem_Alloc(32, 1, 1);
  Mem_Free(a);
  const uint32_t used = HeapUsedBytes[1];
  Mem_Free(a);  // already free
  EXPECT_TRUE(reports.Has("Invalid pointer sent to Mem_Delete"));
  EXPECT_EQ(HeapUsedBytes[1], used);
  EXPECT_EQ(FreeCount(1), 2);
  reports.Clear();
  auto* w = static_cast<uint32_t*>(b);
  const uint32_t saved = w[-1];
  // The word before the public pointer is the block's header. Only the heap bits are changed and
  // the size is kept, so the refusal comes from the heap number alone. The saved word has to go
  // back before b can really be freed.
  w[-1] = (saved & ~0xFu) | 5;  // heap 5
  Mem_Free(b);
  EXPECT_TRUE(reports.Has("Invalid pointer sent to Mem_Delete"));
  reports.Clear();
  Mem_GetBlockSize(static_cast<uint8_t*>(b) + 4);
  EXPECT_TRUE(reports.Has("Invalid pointer sent to Mem_GetBlockSize"));
  w[-1] = saved;
  Mem_Free(b);
  EXPECT_EQ(HeapUsedBytes[1], 0u);
  EXPECT_EQ(FreeCount(1), 1);
}

TEST_F(MemTest, OversizeRequestsAreReported) {
  // 0x10000000 is the first value that needs 29 bits and so cannot be recorded. The next request
  // can be recorded but is larger than the heap, and simply returns null.
  EXPECT_EQ(Mem_New(0x10000000u, 1, 0, nullptr), nullptr);
  EXPECT_TRUE(reports.Has("size exceeds 28 bit range"));
  EXPECT_EQ(Mem_Alloc(MEM_ARENA_SIZE, 1, 0), nullptr);
  void* z = Mem_New(0, 1, 1, nullptr);
  EXPECT_TRUE(reports.Has("Zero size sent to Mem_New"));
  // A size of zero is reported, but the result still goes through a normal delete and the used
  // count returns to 0.
  Mem_Delete(z);
  EXPECT_EQ(HeapUsedBytes[1], 0u);
}

// The block a walk of the free list would pick: first fit for heap 1, last
// fit for heap 0.
uint32_t PredictedHeader(uint32_t s, int heap) {
  // Expects the recorded size, not the public one, and walks the list of heap 1 for both heaps. A
  // split for heap 0 takes the upper end, so its header is at b + size - s: for a block of 100 and
  // s = 88 that is b + 12. The result is 0 if nothing fits.
  uint32_t pick = 0;
  for (uint32_t b = HeapFreeList[1]; b; b = NextFree(b)) {
    if (BlockSize(b) < s) continue;
    const uint32_t h = BlockSize(b) > s + 8 ? (heap ? b : b + BlockSize(b) - s) : b;
    if (heap) return h;
    pick = h;
  }
  return pick;
}

TEST_F(MemTest, RandomWorkloadPicksWhatAWalkPicksAndKeepsTheListSound) {
  uint32_t seed = 99;
  // The comma makes the lambda step the seed first and then return it without its low 8 bits,
  // which repeat with short periods in this kind of generator.
  auto rnd = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  std::vector<void*> live;
  for (int step = 0; step < 6000; ++step) {
    if (!live.empty() && rnd() % 5 < 2) {
      const size_t k = rnd() % live.size();
      // Some blocks are shrunk just before they are freed, so the free must also merge with the
      // tail that was given back a moment ago.
      if (rnd() % 4 == 0) Mem_ShrinkAlloc(live[k], 8);
      Mem_Free(live[k]);
      live[k] = live.back();
      live.pop_back();
    } else {
      const uint32_t size = 8 + 4 * (rnd() % 40);
      const int heap = rnd() % 3 == 0 ? 1 : 0;
      // Has to be worked out before the request, because the request changes the list it is read
      // from.
      const uint32_t want = PredictedHeader(size - 4, heap);
      void* p = Mem_Alloc(size, heap, 1);
      ASSERT_EQ(HeaderOff(p), want) << step;
      live.push_back(p);
    }
  }
  uint32_t freeBytes = 0, prevEnd = 0;
  for (uint32_t b = HeapFreeList[1]; b; b = NextFree(b)) {
    // Strictly greater: a block starting exactly at the previous end would be two neighbours that
    // should have been merged.
    EXPECT_GT(b, prevEnd);  // ordered, never touching
    prevEnd = b + 8 + BlockSize(b);
    freeBytes += 8 + BlockSize(b);
  }
  // Used and free bytes, headers counted on both sides, must cover the heap without a gap.
  EXPECT_EQ(freeBytes + HeapUsedBytes[1], top1 - bot1);
  for (void* p : live) Mem_Free(p);
  EXPECT_EQ(FreeCount(1), 1);
  EXPECT_EQ(HeapUsedBytes[1], 0u);
  EXPECT_EQ(reports.text(), "");
}

// A plain model of heap 1's free list (header -> size), run beside the arena
// on the same requests: first fit from the bottom, last fit from the top,
// coalescing inserts, tails given back by shrink.
struct FreeListModel {
  std::map<uint32_t, uint32_t> free;
  uint32_t used = 0;

  // Turns a public size into the size recorded in the header: 0 to 8 give 4, 9 gives 8 and 100
  // gives 96.
  static uint32_t Internal(uint32_t publicSize) { return ((publicSize <= 4 ? 8 : publicSize) - 4 + 3) & ~3u; }

  // The header a request would get, 0 for no fit.
  uint32_t Pick(uint32_t s, int heap) const {
    uint32_t pick = 0;
    for (const auto& [b, size] : free) {
      if (size < s) continue;
      const uint32_t h = size > s + 8 ? (heap ? b : b + size - s) : b;
      if (heap) return h;
      pick = h;
    }
    return pick;
  }
  // Takes the request; returns the header and the recorded size.
  std::pair<uint32_t, uint32_t> Take(uint32_t s, int heap) {
    // The request must be known to fit, which callers check with Pick first. Otherwise best stays
    // 0 and free.at throws.
    uint32_t best = 0;
    for (const auto& [b, size] : free) {
      if (size < s) continue;
      best = b;
      if (heap) break;
    }
    const uint32_t size = free.at(best);
    uint32_t h = best, got = size;
    if (size > s + 8) {
      got = s;
      if (heap) {
        free.erase(best);
        // The remainder moves up behind the block, so its old key is erased first. Taking 88 from
        // a block of 100 leaves 4 bytes at best + 96. For heap 0 the remainder keeps its key and
        // only its size changes.
        free[best + 8 + s] = size - s - 8;
      } else {
        free[best] = size - s - 8;
        h = best + size - s;
      }
    } else {
      free.erase(best);
    }
    used += got + 8;
    return {h, got};
  }
  void Insert(uint32_t h, uint32_t size) {
    // Joins the following block first and the preceding one after that, so a block freed between
    // two free ones ends up as a single entry. Erasing returns the next valid iterator, which
    // std::prev then steps back from.
    auto next = free.lower_bound(h);
    if (next != free.end() && h + 8 + size == next->first) {
      size += 8 + next->second;
      next = free.erase(next);
    }
    if (next != free.begin()) {
      auto prev = std::prev(next);
      if (prev->first + 8 + prev->second == h) {
        // The preceding entry already has the right key, so only its size grows, by the inserted
        // block and its header.
        prev->second += 8 + size;
        return;
      }
    }
    free[h] = size;
  }
};

TEST_F(MemTest, WorkloadsMatchAPlainListModelStepByStep) {
  // Small enough for the heap to fill up, so that requests without a fit occur as well.
  constexpr uint32_t kArena = 96000;
  for (const uint32_t seed0 : {7u, 2024u, 0xBEEFu}) {
    ASSERT_NE(Mem_SetUpTestArena(kArena), nullptr);
    reports.Clear();
    FreeListModel model;
    // A new arena is one free block, and its recorded size leaves out the header.
    model.free[HEAPBOT[1]] = HEAPTOP[1] - HEAPBOT[1] - 8;
    uint32_t seed = seed0;
    auto rnd = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    struct Live {
      void* p;
      uint32_t header, size;
    };
    std::vector<Live> live;
    for (int step = 0; step < 5000; ++step) {
      const uint32_t r = rnd() % 100;
      if (!live.empty() && r < 35) {
        const size_t k = rnd() % live.size();
        Live& b = live[k];
        if (rnd() % 5 == 0) {
          // The usable size is b.size + 4. For a block recorded as 36 this gives multiples of 4
          // from 4 to 40, so the request never asks the block to grow.
          const uint32_t want = 4 * (rnd() % (b.size / 4 + 1) + 1);  // public size, at most the usable bytes
          const uint32_t ns = FreeListModel::Internal(want);
          Mem_ShrinkAlloc(b.p, want);
          if (ns + 8 < b.size) {
            model.used -= b.size - ns;
            model.Insert(b.header + 8 + ns, b.size - ns - 8);
            b.size = ns;
          }
          ASSERT_EQ(Mem_AllocSize(b.p), b.size + 4) << step;
          // Skips the comparison at the end of the loop. The list after a shrink is therefore
          // checked at the end of the next step that frees or allocates a block.
          continue;
        }
        Mem_Free(b.p);
        model.used -= b.size + 8;
        model.Insert(b.header, b.size);
        live[k] = live.back();
        live.pop_back();
      } else {
        // Mostly small objects, now and then a buffer of up to 20000 bytes.
        const uint32_t n = r % 10 == 0 ? 60 + rnd() % 20000 : 1 + rnd() % 200;
        const int heap = rnd() % 3 == 0 ? 1 : 0;
        const uint32_t s = FreeListModel::Internal(n);
        const uint32_t want = model.Pick(s, heap);
        // A heap 0 request that cannot be met ends the process even when the last argument is 0,
        // so it must not be made.
        if (!want && heap == 0) continue;  // a heap-0 request must fit
        void* p = Mem_Alloc(n, heap, 0);
        if (!want) {
          ASSERT_EQ(p, nullptr) << step;
          continue;
        }
        ASSERT_NE(p, nullptr) << step;
        const auto [h, got] = model.Take(s, heap);
        ASSERT_EQ(h, want);
        ASSERT_EQ(HeaderOff(p), h) << "seed " << seed0 << " step " << step;
        ASSERT_EQ(BlockSize(h), got) << step;
        ASSERT_EQ(Word(h) & 0xF, 1u);
        for (uint32_t i = 1; i < s / 4 + 1; ++i) ASSERT_EQ(static_cast<uint32_t*>(p)[i], MEM_FILL_WORD) << i;
        live.push_back({p, h, got});
      }
      // The arena's list and counters against the model after every step.
      auto it = model.free.begin();
      // Both sides are ordered by address, so they can be walked together. Checking it before use
      // catches an arena list that is too long, and the check after the loop one that is too
      // short.
      for (uint32_t b = HeapFreeList[1]; b; b = NextFree(b), ++it) {
        ASSERT_NE(it, model.free.end()) << step;
        ASSERT_EQ(b, it->first) << step;
        ASSERT_EQ(BlockSize(b), it->second) << step;
      }
      ASSERT_EQ(it, model.free.end()) << step;
      ASSERT_EQ(HeapUsedBytes[1], model.used) << step;
      ASSERT_EQ(HeapNearlyFull, model.used >= HeapNearlyFullLevel ? 1u : 0u) << step;
      ASSERT_TRUE(Mem_IndexMatchesList()) << step;
    }
    for (const Live& b : live) Mem_Free(b.p);
    EXPECT_EQ(FreeCount(1), 1);
    EXPECT_EQ(HeapUsedBytes[1], 0u);
    EXPECT_EQ(reports.text(), "");
  }
}

// Runs of equal requests from the top, with frees, shrinks and first-fit
// requests between them: each still gets the block a walk would pick.
TEST_F(MemTest, RepeatedTopRequestsPickWhatAWalkPicks) {
  ASSERT_NE(Mem_SetUpTestArena(64000), nullptr);
  reports.Clear();
  FreeListModel model;
  model.free[HEAPBOT[1]] = HEAPTOP[1] - HEAPBOT[1] - 8;
  uint32_t seed = 31;
  auto rnd = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  std::vector<std::pair<void*, uint32_t>> live;  // block and header
  for (int step = 0; step < 4000; ++step) {
    const uint32_t r = rnd() % 100;
    if (!live.empty() && r < 30) {
      const size_t k = rnd() % live.size();
      const uint32_t h = live[k].second;
      // Shrinks are the lowest 5 of the 30 values that touch a live block. A block already cut to
      // 40 bytes fails the length test below and leaves the model alone.
      if (r < 5) {
        // A shrink from 100 or 300 bytes to 40 gives a tail back in place.
        const uint32_t size = BlockSize(h);
        Mem_ShrinkAlloc(live[k].first, 40);
        const uint32_t ns = FreeListModel::Internal(40);
        if (ns + 8 < size) {
          model.used -= size - ns;
          model.Insert(h + 8 + ns, size - ns - 8);
        }
        continue;
      }
      // The size is read from the live header, so the model has to be updated before Mem_Free,
      // which may merge the block and rewrite that header.
      model.used -= BlockSize(h) + 8;
      model.Insert(h, BlockSize(h));
      Mem_Free(live[k].first);
      live[k] = live.back();
      live.pop_back();
    } else {
      const uint32_t n = r % 3 == 0 ? 300 : 100;
      const int heap = r % 7 == 0 ? 1 : 0;
      const uint32_t s = FreeListModel::Internal(n);
      const uint32_t want = model.Pick(s, heap);
      // Requests that do not fit are skipped for both heaps here.
      if (!want) continue;
      void* p = Mem_Alloc(n, heap, 0);
      ASSERT_NE(p, nullptr) << step;
      const auto [h, got] = model.Take(s, heap);
      ASSERT_EQ(h, want);
      ASSERT_EQ(HeaderOff(p), h) << step;
      live.push_back({p, h});
    }
    ASSERT_TRUE(Mem_IndexMatchesList()) << step;
  }
  for (const auto& b : live) Mem_Free(b.first);
  EXPECT_EQ(FreeCount(1), 1);
  EXPECT_EQ(reports.text(), "");
}

using MemDeathTest = MemTest;

TEST_F(MemDeathTest, MustSucceedRequestEndsTheGameWithAMessage) {
  // The child process starts the test again from the beginning instead of continuing from a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Mem_Alloc(MEM_ARENA_SIZE, 1, 1), ::testing::ExitedWithCode(1),
              "no free block for a request of 6143996 bytes from heap 1");
  // For heap 0 the last argument makes no difference: failure ends the game even with 0.
  EXPECT_EXIT(Mem_Alloc(MEM_ARENA_SIZE, 0, 0), ::testing::ExitedWithCode(1), "bytes from heap 0");
}

TEST_F(MemTest, PlacementCutsTheBlockInThree) {
  const uint32_t p = bot1 + 256;  // payload address wanted
  void* r = Mem_New(40, 1, 1, GameMem_Pointer(p));
  ASSERT_EQ(r, GameMem_Pointer(p));
  EXPECT_EQ(HeapFreeList[1], bot1);
  // The payload is wanted at bot1 + 256, so the new header is at bot1 + 248. The space below
  // becomes a free block of 248 - 8 = 240, and the space above starts at p + 40.
  EXPECT_EQ(BlockSize(bot1), p - bot1 - 16);
  EXPECT_EQ(NextFree(bot1), p + 40);
  EXPECT_EQ(HeapUsedBytes[1], 48u);
  Mem_Delete(r);
  EXPECT_EQ(FreeCount(1), 1);
  EXPECT_EQ(HeapUsedBytes[1], 0u);
  // A spot no free block covers is refused.
  void* a = Mem_Alloc(1000, 1, 1);
  // This address lies inside block a, so no free block can be cut there. The result is null
  // although the request is marked as one that must succeed.
  EXPECT_EQ(Mem_New(40, 1, 1, GameMem_Pointer(bot1 + 100)), nullptr);
  EXPECT_TRUE(reports.Has("unhandled placement new case"));
  Mem_Free(a);
}

TEST(MemCopy, WordsBytesAndSwap) {
  ReportCapture reports;
  alignas(4) uint8_t src[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  alignas(4) uint8_t dst[12] = {};
  // The 3 bytes after the last full word are copied too, and the count is not rounded up: dst[11]
  // stays 0.
  Mem_CopyWords(dst, src, 11);
  EXPECT_EQ(std::memcmp(dst, src, 11), 0);
  EXPECT_EQ(dst[11], 0);
  EXPECT_EQ(reports.text(), "");
  Mem_CopyWords(dst + 1, src, 4);
  EXPECT_TRUE(reports.Has("Not long-aligned"));
  uint8_t b[4] = {};
  Mem_CopyBytes(b, src, 3);
  EXPECT_EQ(b[2], 3);
  // A negative count copies nothing, so b[0] keeps the 1 from the call before.
  Mem_CopyBytes(b, src + 5, -2);
  EXPECT_EQ(b[0], 1);
  uint8_t x[3] = {1, 2, 3}, y[3] = {7, 8, 9};
  Mem_Swap(x, y, 3);
  EXPECT_EQ(x[0], 7);
  EXPECT_EQ(y[2], 3);
  reports.Clear();
  Mem_Swap(x, y, -1);
  EXPECT_TRUE(reports.Has("Illegal number of bytes (-1) to swap in Mem_Swap"));
  EXPECT_EQ(x[0], 7);
}

// The constructor leaves ptr and words unset, so any zero found in them comes from the allocation.
// The destructor counts through a pointer to the test's variable, because the object's own memory
// is gone after the delete.
struct Probe : CClass {
  explicit Probe(int* d) : dead(d) {}
  ~Probe() override { ++*dead; }
  int* dead;
  void* ptr[3];
  int32_t words[5];
};

TEST_F(MemTest, ClassObjectsAreZeroFilledAlignedAndCounted) {
  int dead = 0;
  std::vector<Probe*> objs;
  for (int i = 0; i < 9; ++i) {
    const uint32_t live = ClassLiveBytes;
    // Looks at the raw memory before any constructor has written to it, then returns it, so the
    // live count must be back where it was.
    void* raw = CClass::operator new(sizeof(Probe));
    const auto* bytes = static_cast<const uint8_t*>(raw);
    for (size_t k = 0; k < sizeof(Probe); ++k) ASSERT_EQ(bytes[k], 0) << k;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(raw) % 8, 0u);
    CClass::operator delete(raw);
    EXPECT_EQ(ClassLiveBytes, live);
    // Odd-sized heap blocks shift where the next object lands.
    objs.push_back(new Probe(&dead));
    // Left allocated on purpose: sizes of 4 to 36 bytes move the top of the free space and with it
    // the alignment of the next object.
    Mem_Alloc(4 * i + 4, 0, 1);
  }
  EXPECT_GE(ClassLiveBytes, 9 * (sizeof(Probe) + 4));
  for (Probe* p : objs) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_EQ(p->words[4], 0);
  }
  // Deleted through the base class, so the count of 9 also shows that the virtual destructor ran
  // for each object.
  for (Probe* p : objs) delete static_cast<CClass*>(p);
  EXPECT_EQ(dead, 9);
  EXPECT_EQ(ClassLiveBytes, 0u);
  EXPECT_EQ(reports.text(), "");
}

// An object gets the block that asking again 4 bytes larger would give
// when the first block is not 8-aligned, and leaves the heap the same way.
TEST_F(MemTest, ClassObjectsTakeTheBlockOfAnAlignedRetry) {
  uint32_t seed = 5;
  auto rnd = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  auto list = [] {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (uint32_t b = HeapFreeList[1]; b; b = NextFree(b)) v.push_back({b, BlockSize(b)});
    return v;
  };
  std::vector<void*> live;
  int shifted = 0, retried = 0;
  for (int round = 0; round < 300; ++round) {
    for (int i = 0; i < 3; ++i) {
      if (!live.empty() && rnd() % 3 == 0) {
        const size_t k = rnd() % live.size();
        Mem_Free(live[k]);
        live[k] = live.back();
        live.pop_back();
      } else {
        live.push_back(Mem_Alloc(4 + 4 * (rnd() % 12), rnd() % 4 == 0 ? 1 : 0, 1));
      }
    }
    const uint32_t size = 8 + 4 * (rnd() % 10);
    // Finds the expected outcome with plain calls, records it and frees the block again, so that
    // operator new starts from the same heap state.
    void* r = Mem_Alloc(size, 0, 1);
    if (reinterpret_cast<uintptr_t>(r) & 7) {
      ++retried;
      Mem_Free(r);
      r = Mem_Alloc(size + 4, 0, 1);
    }
    const uint32_t want = HeaderOff(r);
    const auto wantList = list();
    const uint32_t wantUsed = HeapUsedBytes[1];
    Mem_Free(r);
    void* o = CClass::operator new(size);
    uint32_t mark;
    std::memcpy(&mark, static_cast<uint8_t*>(o) - 4, 4);
    // An object moved by 4 bytes has 0xF in the word before it. An unmoved one has the block
    // header there, whose low bits are the heap number 1, so the two cannot be confused.
    const bool shift = mark == 0xF;
    shifted += shift;
    EXPECT_EQ(GameMem_Offset(o) - (shift ? 8 : 4), want) << round;
    EXPECT_EQ(list(), wantList) << round;
    EXPECT_EQ(HeapUsedBytes[1], wantUsed) << round;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(o) % 8, 0u);
    // Mem_Free needs the public pointer, which is 4 bytes below a shifted object.
    live.push_back(shift ? static_cast<uint8_t*>(o) - 4 : o);  // the public block
  }
  // Makes sure the random sizes really reached both the retry and the shifted case, without which
  // the comparisons would prove little.
  EXPECT_GT(retried, 0);
  EXPECT_GT(shifted, 0);
  for (void* p : live) Mem_Free(p);
  EXPECT_EQ(FreeCount(1), 1);
  EXPECT_TRUE(Mem_IndexMatchesList());
  EXPECT_EQ(reports.text(), "");
}

TEST_F(MemTest, ClassCountAddsTheBlockCost) {
  struct Small : CClass {
    int32_t v[2];
  };
  const uint32_t before = HeapUsedBytes[1];
  Small* s = new Small;
  EXPECT_EQ(ClassLiveBytes, HeapUsedBytes[1] - before);
  // A block costs its public size plus 4. An object that had to be shifted for alignment asks for
  // 4 more, so either total is right depending on where it lands.
  EXPECT_TRUE(ClassLiveBytes == sizeof(Small) + 4 || ClassLiveBytes == sizeof(Small) + 8);
  delete s;
  EXPECT_EQ(ClassLiveBytes, 0u);
  EXPECT_EQ(HeapUsedBytes[1], before);
}

}  // namespace

namespace {

// The timing seam counts outermost calls only: an object's request runs
// through the public and internal entry points but is one call.
TEST_F(MemTest, CallTimingCountsOutermostCallsOnly) {
  Mem_SetCallTiming(true);
  void* o = Mem_NewObject(40);
  Mem_DeleteObject(o);
  void* b = Mem_Alloc(24, 1, 1);
  Mem_ShrinkAlloc(b, 8);
  Mem_Free(b);
  Mem_Free(nullptr);  // reaches no heap call
  // Two object calls, one request, one shrink and one free make 5.
  EXPECT_EQ(Mem_TimedCalls(), 5u);
  const uint64_t ns = Mem_CallNanoseconds();
  const MemTimerCost cost = Mem_MeasureCallTimer(100);
  EXPECT_GE(cost.whole, cost.inside);
  // Measuring the timer's own cost must not add to the counters it is used to correct.
  EXPECT_EQ(Mem_TimedCalls(), 5u);
  EXPECT_EQ(Mem_CallNanoseconds(), ns);
  Mem_SetCallTiming(false);
  // Switching the timing off also resets both counters, so results have to be read before.
  EXPECT_EQ(Mem_TimedCalls(), 0u);
  EXPECT_EQ(Mem_CallNanoseconds(), 0u);
  Mem_NewObject(8);
  EXPECT_EQ(Mem_TimedCalls(), 0u);
}

}  // namespace
