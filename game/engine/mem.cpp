#include "game/engine/mem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/debug.h"
#include "pc/platform/gamemem.h"

uint32_t HEAPBOT[2];
uint32_t HEAPTOP[2];
uint32_t HeapFreeList[2];
uint32_t HeapUsedBytes[2];
uint32_t HeapNearlyFullLevel;
uint32_t HeapNearlyFull;
uint32_t ClassLiveBytes;

namespace {

constexpr uint32_t kHeaderSize = 8;
constexpr uint64_t kSizeLimit = 0x0FFFFFFF;

// Header words live in the game memory space; every access is checked there.
inline uint32_t& Word(uint32_t off) { return *GameMem_Ptr<uint32_t>(off); }
inline uint32_t Size(uint32_t h) { return Word(h) >> 4; }
inline int32_t HeapBits(uint32_t h) { return static_cast<int32_t>(Word(h) << 28) >> 28; }
inline uint32_t Next(uint32_t h) { return Word(h + 4); }
inline void SetNext(uint32_t h, uint32_t n) { Word(h + 4) = n; }
inline void SetSize(uint32_t h, uint32_t size) { Word(h) = ((size & MEM_SIZE_MASK) << 4) | (Word(h) & 0xF); }
inline void SetHeap(uint32_t h, int32_t heap) {
  Word(h) = (Word(h) & ~0xFu) | (static_cast<uint32_t>(heap) & 0xF);
}
inline void WriteHeader(uint32_t h, uint32_t size, int32_t heap) {
  Word(h) = ((size & MEM_SIZE_MASK) << 4) | (static_cast<uint32_t>(heap) & 0xF);
}
inline uint32_t End(uint32_t h) { return h + kHeaderSize + Size(h); }

inline uint32_t HeaderOf(const void* payload) { return GameMem_Offset(payload) - kHeaderSize; }
inline void* PayloadOf(uint32_t h) { return GameMem_Pointer(h + kHeaderSize); }

void UpdateNearlyFull() { HeapNearlyFull = HeapUsedBytes[1] >= HeapNearlyFullLevel ? 1 : 0; }

void Fill(uint32_t h, uint32_t s) {
  uint32_t* w = GameMem_Ptr<uint32_t>(h + kHeaderSize, s / 4);
  for (uint32_t i = 0; i < s / 4; ++i) w[i] = MEM_FILL_WORD;
}

// Links prev -> block, or makes block the head.
inline void Link(int32_t heap, uint32_t prev, uint32_t block) {
  if (prev)
    SetNext(prev, block);
  else
    HeapFreeList[heap] = block;
}

// Index over heap 1's free list, kept beside the list so that the fit
// searches and the ordered insert need not walk it: one presence bit per
// word-aligned header address in three levels of 64-bit words, and per word
// an upper bound of the largest free size (+1) beneath it. Bounds only rise
// on insert; a search that finds a bound too high tightens it on the way
// out. The list in the arena stays the authority; the index only finds
// places in it, giving the same blocks a walk would.
class FreeIndex {
 public:
  void Reset(uint32_t base, uint32_t bytes) {
    base_ = base;
    granules_ = bytes / 4 + 1;
    for (int l = 0; l < 3; ++l) {
      const size_t entries = l == 0 ? granules_ : bits_[l - 1].size();
      bits_[l].assign((entries + 63) / 64, 0);
      bound_[l].assign(bits_[l].size(), 0);
    }
  }
  bool Covers(uint32_t h) const { return h >= base_ && (h - base_) / 4 < granules_; }

  void Insert(uint32_t h) {
    size_t e = (h - base_) / 4;
    const uint32_t v = Size(h) + 1;
    for (int l = 0; l < 3; ++l) {
      const size_t w = e / 64;
      bits_[l][w] |= uint64_t(1) << (e % 64);
      if (bound_[l][w] < v) bound_[l][w] = v;
      e = w;
    }
  }
  // The block at h grew in place.
  void Grew(uint32_t h) { Insert(h); }

  void Remove(uint32_t h) {
    size_t e = (h - base_) / 4;
    for (int l = 0; l < 3; ++l) {
      const size_t w = e / 64;
      bits_[l][w] &= ~(uint64_t(1) << (e % 64));
      if (bits_[l][w]) return;
      bound_[l][w] = 0;
      e = w;
    }
  }

  // Highest free header below h, 0 when none.
  uint32_t Below(uint32_t h) const {
    size_t e = (h - base_) / 4;
    for (int l = 0; l < 3; ++l) {
      const size_t w = e / 64;
      const uint64_t m = bits_[l][w] & ((uint64_t(1) << (e % 64)) - 1);
      if (m) return Descend(l, w * 64 + Highest(m));
      e = w;
    }
    for (size_t w = e; w-- > 0;)
      if (bits_[2][w]) return Descend(2, w * 64 + Highest(bits_[2][w]));
    return 0;
  }

  // Lowest (first) or highest (last) free block whose size is at least s, 0 when none.
  uint32_t Fit(uint32_t s, bool last) {
    const size_t n = bits_[2].size();
    for (size_t i = 0; i < n; ++i) {
      const size_t w = last ? n - 1 - i : i;
      if (bound_[2][w] > s) {
        if (const uint32_t h = Search(2, w, s, last)) return h;
      }
    }
    return 0;
  }

 private:
  static int Highest(uint64_t m) { return 63 - __builtin_clzll(m); }
  static int Lowest(uint64_t m) { return __builtin_ctzll(m); }

  uint32_t Header(size_t granule) const { return base_ + static_cast<uint32_t>(granule) * 4; }

  // From entry e of level l (a set bit), down to the highest header beneath it.
  uint32_t Descend(int l, size_t e) const {
    for (; l > 0; --l) e = e * 64 + Highest(bits_[l - 1][e]);
    return Header(e);
  }

  // Searches word w of level l; tightens its bound when nothing there fits.
  uint32_t Search(int l, size_t w, uint32_t s, bool last) {
    uint64_t m = bits_[l][w];
    uint32_t best = 0;
    while (m) {
      const int b = last ? Highest(m) : Lowest(m);
      m &= ~(uint64_t(1) << b);
      const size_t e = w * 64 + b;
      if (l == 0) {
        const uint32_t h = Header(e);
        const uint32_t v = Size(h) + 1;
        if (v > s) return h;
        if (v > best) best = v;
      } else {
        if (bound_[l - 1][e] > s) {
          if (const uint32_t h = Search(l - 1, e, s, last)) return h;
        }
        if (bound_[l - 1][e] > best) best = bound_[l - 1][e];
      }
    }
    bound_[l][w] = best;
    return 0;
  }

  uint32_t base_ = 0;
  size_t granules_ = 0;
  std::vector<uint64_t> bits_[3];
  std::vector<uint32_t> bound_[3];
};

FreeIndex g_index;

inline bool Indexed(int32_t heap, uint32_t h) { return heap == 1 && g_index.Covers(h); }

// The free block before `block` in address order, 0 when none.
uint32_t FreeBefore(int32_t heap, uint32_t block) {
  if (Indexed(heap, block)) return g_index.Below(block);
  uint32_t prev = 0;
  for (uint32_t cur = HeapFreeList[heap]; cur && cur < block; cur = Next(cur)) prev = cur;
  return prev;
}

[[noreturn]] void OutOfArena(uint64_t size, int32_t heap) {
  char msg[160];
  std::snprintf(msg, sizeof msg,
                "Out of game memory: no free block for a request of %llu bytes from heap %d (%u bytes free).\n",
                static_cast<unsigned long long>(size), static_cast<int>(heap), Mem_GetFreeBytes(1));
  Debug_Printf("%s", msg);
  std::fputs(msg, stderr);
  std::fflush(stderr);
  std::exit(EXIT_FAILURE);
}

// Inserts a free block in address order, merging it with touching
// neighbours. Refuses (false) a block that overlaps a free one, which is
// what a second free of the same block looks like: linking it twice would
// loop the list.
bool InsertFree(uint32_t block, int32_t heap) {
  const uint32_t prev = FreeBefore(heap, block);
  const uint32_t next = prev ? Next(prev) : HeapFreeList[heap];
  const uint32_t blockEnd = End(block);
  if (next == block || (next && blockEnd > next) || (prev && End(prev) > block)) return false;
  const bool indexed = Indexed(heap, block);

  if (!prev) {
    HeapFreeList[heap] = block;
  } else if (End(prev) == block) {
    SetSize(prev, Size(prev) + Size(block) + kHeaderSize);
    if (next && blockEnd == next) {
      SetSize(prev, Size(prev) + Size(next) + kHeaderSize);
      SetNext(prev, Next(next));
      if (indexed) g_index.Remove(next);
    }
    if (indexed) g_index.Grew(prev);
    return true;
  } else {
    SetNext(prev, block);
  }
  if (next && blockEnd == next) {
    SetSize(block, Size(block) + Size(next) + kHeaderSize);
    SetNext(block, Next(next));
    if (indexed) g_index.Remove(next);
  } else {
    SetNext(block, next);
  }
  if (indexed) g_index.Insert(block);
  return true;
}

// Rounds to words and runs the request checks; false when no block can hold it.
bool CheckRequest(uint32_t size, uint32_t& s) {
  const uint64_t r = (uint64_t(size) + 3) & ~uint64_t(3);
  // Checks are reported only when they fail: storing the site costs more than the request.
  if (r == 0) ZV_ASSERT(0, "Zero size sent to Mem_New");
  if (r >= kSizeLimit) ZV_ASSERT(0, "size exceeds 28 bit range");
  if (r >= kSizeLimit) return false;
  s = static_cast<uint32_t>(r);
  return true;
}

void* NewPlacement(uint32_t s, int32_t heap, uint32_t p) {
  uint32_t b = HeapFreeList[heap];
  while (b && uint64_t(b) + Size(b) < uint64_t(p) + s + 8) b = Next(b);
  // The block must hold the lower part's header, the new block and the upper part.
  if (!b || (p & 3) || uint64_t(b) + 16 > p) {
    ZV_ASSERT(0, "unhandled placement new case");
    return nullptr;
  }
  const uint32_t size = Size(b);
  Debug_Printf("Placement Mem_New: found pblock for placement new @ %u.  blockaddr %u, size %u \n", p, b, size);
  Debug_Printf("Placement Mem_New: pblock valid \n");
  Debug_Printf("Placement Mem_New: - \n");
  Debug_Printf("    pBlock    %u  %d  %d\n", b, 8, static_cast<int>(size));
  const uint32_t lower = p - b - 16;
  const uint32_t nh = p - kHeaderSize;
  const uint32_t upper = p + s;
  const uint32_t upperSize = b + size - p - s;
  SetSize(b, lower);
  SetHeap(b, heap);
  WriteHeader(nh, s, heap);
  WriteHeader(upper, upperSize, heap);
  SetNext(upper, Next(b));
  SetNext(b, upper);  // the upper part takes the block's place after the lower part
  if (Indexed(heap, upper)) g_index.Insert(upper);
  Debug_Printf("    BlockA    %u  %d  %d\n", b, 8, static_cast<int>(lower));
  Debug_Printf("    BlockNew  %u  %d  %d  %d\n", nh, 8, static_cast<int>(s), static_cast<int>(s));
  Debug_Printf("    BlockB    %u  %d  %d\n", upper, 8, static_cast<int>(upperSize));
  HeapUsedBytes[heap] += s + kHeaderSize;
  Fill(nh, s);
  if (heap == 1) UpdateNearlyFull();
  return PayloadOf(nh);
}

}  // namespace

void Mem_Init() {
  for (int32_t h = 0; h < 2; ++h) {
    const bool ok = uint64_t(HEAPBOT[h]) + 8 < HEAPTOP[h] && HEAPBOT[h] != 0 && !(HEAPBOT[h] & 3) && !(HEAPTOP[h] & 3);
    ZV_ASSERT(ok, "Bad values for HEAPBOT and HEAPTOP");
    HeapFreeList[h] = 0;
    HeapUsedBytes[h] = 0;
    if (h == 1) g_index.Reset(ok ? HEAPBOT[1] : 0, ok ? HEAPTOP[1] - HEAPBOT[1] : 0);
    if (!ok) continue;  // that heap stays empty
    GameMem_Pointer(HEAPBOT[h], HEAPTOP[h] - HEAPBOT[h]);  // the whole heap must lie in the space
    SetSize(HEAPBOT[h], HEAPTOP[h] - HEAPBOT[h] - kHeaderSize);
    InsertFree(HEAPBOT[h], h);
  }
  Debug_Printf("Heap sizes: ");
  for (int32_t h = 0; h < 2; ++h) Debug_Printf("Heap %d: %ld bytes, ", h, static_cast<long>(HEAPTOP[h] - HEAPBOT[h]));
  Debug_Printf("\n");
  HeapNearlyFullLevel = (HEAPTOP[1] - HEAPBOT[1]) * 98u / 100u;
  UpdateNearlyFull();
}

void* Mem_NewTop(uint32_t size) {
  uint32_t s = 0;
  if (!CheckRequest(size, s)) OutOfArena(size, 0);
  // The highest free block that fits (last fit).
  const uint32_t best = g_index.Fit(s, true);
  if (!best) OutOfArena(s, 0);
  const uint32_t size0 = Size(best);
  uint32_t nh;
  if (size0 > s + kHeaderSize) {
    SetSize(best, size0 - s - kHeaderSize);
    nh = best + (size0 - s);
    WriteHeader(nh, s, 1);
  } else {
    Link(1, FreeBefore(1, best), Next(best));
    g_index.Remove(best);
    nh = best;
    SetHeap(nh, 1);
  }
  HeapUsedBytes[1] += Size(nh) + kHeaderSize;
  UpdateNearlyFull();
  Fill(nh, s);
  return PayloadOf(nh);
}

void* Mem_New(uint32_t size, int32_t heap, int mustSucceed, void* placement) {
  if (heap == 0) return Mem_NewTop(size);
  heap = 1;  // only two heaps exist; any other number would index past them
  uint32_t s = 0;
  if (!CheckRequest(size, s)) {
    if (!mustSucceed) return nullptr;
    OutOfArena(size, heap);
  }
  if (placement) return NewPlacement(s, heap, GameMem_Offset(placement));

  // The lowest free block that fits (first fit).
  const uint32_t cur = g_index.Fit(s, false);
  if (!cur) {
    if (!mustSucceed) return nullptr;
    OutOfArena(s, heap);
  }
  const uint32_t size0 = Size(cur);
  if (size0 > s + kHeaderSize) {
    // The rest stays free in the block's place; it touches no free neighbour.
    const uint32_t rest = cur + kHeaderSize + s;
    WriteHeader(rest, size0 - s - kHeaderSize, heap);
    SetNext(rest, Next(cur));
    Link(heap, FreeBefore(heap, cur), rest);
    g_index.Remove(cur);
    g_index.Insert(rest);
    SetSize(cur, s);
  } else {
    Link(heap, FreeBefore(heap, cur), Next(cur));
    g_index.Remove(cur);
  }
  SetHeap(cur, heap);
  HeapUsedBytes[heap] += Size(cur) + kHeaderSize;
  Fill(cur, s);
  UpdateNearlyFull();
  return PayloadOf(cur);
}

void Mem_InsertFree(uint32_t header, int32_t heap) {
  if (heap != 0 && heap != 1) return;
  InsertFree(header, heap);
}

void Mem_Delete(void* payload) {
  if (!payload) {
    ZV_ASSERT(0, "NULL pointer sent to Mem_Delete");
    return;
  }
  const uint32_t h = HeaderOf(payload);
  // A header outside the arena (or one whose block runs past its heap) is not ours.
  const uint32_t lo = HEAPBOT[0] < HEAPBOT[1] ? HEAPBOT[0] : HEAPBOT[1];
  const uint32_t hi = HEAPTOP[0] > HEAPTOP[1] ? HEAPTOP[0] : HEAPTOP[1];
  bool ok = h >= lo && uint64_t(h) + kHeaderSize <= hi && !(h & 3);
  const int32_t heap = ok ? HeapBits(h) : -1;
  ok = ok && (heap == 0 || heap == 1) && h >= HEAPBOT[heap] && uint64_t(h) + kHeaderSize + Size(h) <= HEAPTOP[heap];
  if (ok) {
    const uint32_t cost = Size(h) + kHeaderSize;
    ok = InsertFree(h, heap);
    if (ok) {
      HeapUsedBytes[heap] -= cost;
      if (heap == 1) UpdateNearlyFull();
    }
  }
  if (!ok) ZV_ASSERT(0, "Invalid pointer sent to Mem_Delete");
}

void Mem_Shrink(void* payload, uint32_t newSize) {
  const uint32_t h = HeaderOf(payload);
  const uint32_t size = Size(h);
  const int32_t heap = HeapBits(h);
  ZV_ASSERT(newSize <= size, "Illegal newsize %d sent to Mem_Shrink", static_cast<int>(newSize));
  ZV_ASSERT((newSize & 3) == 0, "newsize %d not lword aligned", static_cast<int>(newSize));
  ZV_ASSERT(heap == 0 || heap == 1, "Corrupt block header, parent heap (%d) out of range", static_cast<int>(heap));
  if (newSize > size || (newSize & 3) || (heap != 0 && heap != 1)) return;
  if (uint64_t(newSize) + kHeaderSize >= size) return;  // a tail of 8 bytes or less stays
  const uint32_t tail = h + kHeaderSize + newSize;
  WriteHeader(tail, size - newSize - kHeaderSize, heap);
  SetSize(h, newSize);
  HeapUsedBytes[heap] -= size - newSize;
  InsertFree(tail, heap);
  if (heap == 1) UpdateNearlyFull();
}

uint32_t Mem_GetBlockSize(void* payload) {
  const uint32_t h = HeaderOf(payload);
  const int32_t heap = HeapBits(h);
  ZV_ASSERT(heap == 0 || heap == 1, "Invalid pointer sent to Mem_GetBlockSize");
  return Size(h);
}

void* Mem_Alloc(uint32_t size, int32_t heap, int mustSucceed, void* placement) {
  uint8_t* place = placement ? static_cast<uint8_t*>(placement) + 16 : nullptr;
  void* r = Mem_New((size <= 4 ? 8 : size) - 4, heap, mustSucceed, place);
  return r ? static_cast<uint8_t*>(r) - 4 : nullptr;
}

void Mem_Free(void* p) {
  if (!p) return;  // nothing to give back
  Mem_Delete(static_cast<uint8_t*>(p) + 4);
}

uint32_t Mem_AllocSize(void* p) {
  if (!p) return 0;
  return Mem_GetBlockSize(static_cast<uint8_t*>(p) + 4) + 4;
}

void Mem_ShrinkAlloc(void* p, uint32_t newSize) {
  if (!p) return;
  Mem_Shrink(static_cast<uint8_t*>(p) + 4, (newSize <= 4 ? 8 : newSize) - 4);
}

uint32_t Mem_GetFreeBytes(int32_t heap) {
  if (heap != 0 && heap != 1) return 0;
  return HEAPTOP[heap] - HEAPBOT[heap] - HeapUsedBytes[heap];
}

void Mem_CopyWords(void* dst, const void* src, int32_t count) {
  ZV_ASSERT((reinterpret_cast<uintptr_t>(dst) & 3) == 0, "Not long-aligned");
  ZV_ASSERT((reinterpret_cast<uintptr_t>(src) & 3) == 0, "Not long-aligned");
  auto* d = static_cast<uint8_t*>(dst);
  auto* s = static_cast<const uint8_t*>(src);
  for (int32_t i = 0; i < count / 4; ++i, d += 4, s += 4) std::memcpy(d, s, 4);
  for (int32_t i = 0; i < count % 4; ++i) *d++ = *s++;
}

void Mem_CopyBytes(void* dst, const void* src, int32_t count) {
  auto* d = static_cast<uint8_t*>(dst);
  auto* s = static_cast<const uint8_t*>(src);
  for (int32_t i = 0; i < count; ++i) d[i] = s[i];
}

void Mem_Swap(void* a, void* b, int32_t count) {
  ZV_ASSERT(count >= 0 && count < 1500000, "Illegal number of bytes (%d) to swap in Mem_Swap", static_cast<int>(count));
  auto* x = static_cast<uint8_t*>(a);
  auto* y = static_cast<uint8_t*>(b);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t t = x[i];
    x[i] = y[i];
    y[i] = t;
  }
}

void Mem_Nop() {}
void Mem_Nop2(void*) {}
int32_t Mem_ReturnZero() { return 0; }
int32_t Mem_ReturnZero2() { return 0; }
void Mem_Empty() {}

void* Mem_SetUpTestArena(uint32_t arenaSize) {
  static uint8_t* s_space = nullptr;
  static uint8_t* s_arena = nullptr;
  static uint32_t s_size = 0;
  if (!GameMem_Init()) return nullptr;
  // The carve top sits above our block while it is still carved.
  auto* top = static_cast<uint8_t*>(GameMem_Carve(0, 4));
  const bool reuse = s_arena && s_space == GameMem_Base() && s_size >= arenaSize && top >= s_arena + s_size;
  if (!reuse) {
    s_arena = static_cast<uint8_t*>(GameMem_Carve(arenaSize, 16));
    if (!s_arena) return nullptr;
    s_space = GameMem_Base();
    s_size = arenaSize;
  }
  std::memset(s_arena, 0, arenaSize);
  const uint32_t start = GameMem_Offset(s_arena);
  HEAPBOT[0] = start;
  HEAPTOP[0] = start + MEM_HEAP0_SIZE;
  HEAPBOT[1] = start + MEM_HEAP0_SIZE;
  HEAPTOP[1] = start + arenaSize;
  Mem_Init();
  ClassLiveBytes = 0;
  return s_arena;
}

// ---- CClass ----

namespace {
// Marks an object moved 4 bytes up its block to reach 8-byte alignment; no
// header word 0 of a handed-out block can hold it (heap bits 15).
constexpr uint32_t kShiftMark = 0x0000000Fu;
}  // namespace

CClass::~CClass() = default;

void* CClass::operator new(size_t size) {
  const uint32_t s = static_cast<uint32_t>((size + 3) & ~size_t(3));
  const uint32_t before = HeapUsedBytes[1];
  auto* p = static_cast<uint8_t*>(Mem_Alloc(s, 0, 1, nullptr));
  if (reinterpret_cast<uintptr_t>(p) & 7) {
    // Blocks are only word-aligned; host objects hold 8-byte pointers.
    Mem_Free(p);
    p = static_cast<uint8_t*>(Mem_Alloc(s + 4, 0, 1, nullptr));
    if (reinterpret_cast<uintptr_t>(p) & 7) {
      std::memcpy(p, &kShiftMark, 4);
      p += 4;
    }
  }
  std::memset(p, 0, s);
  ClassLiveBytes += HeapUsedBytes[1] - before;
  return p;
}

void CClass::operator delete(void* p) {
  if (!p) return;
  auto* q = static_cast<uint8_t*>(p) - 4;
  uint32_t mark;
  std::memcpy(&mark, q, 4);
  void* block = mark == kShiftMark ? static_cast<void*>(q) : p;
  const uint32_t before = HeapUsedBytes[1];
  Mem_Free(block);
  ClassLiveBytes -= before - HeapUsedBytes[1];
}
