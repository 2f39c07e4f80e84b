#include "game/engine/mem.h"

#include <bit>
#include <chrono>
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

// Heap 1's range, checked against the game memory space once by Mem_Init;
// header words inside it are reached directly. Anything else still goes
// through the space's checked conversions.
// Kept wider than the header words so that stores to those words cannot
// alias them and they stay in registers.
uint8_t* g_heapPtr = nullptr;
size_t g_heapLo = 0;
size_t g_heapLen = 0;
size_t g_wordLimit = 0;  // offsets below it (from g_heapLo) start a whole word inside

[[gnu::noinline]] uint32_t& WordOutside(uint32_t off) { return *GameMem_Ptr<uint32_t>(off); }
[[gnu::always_inline]] inline uint32_t& Word(uint32_t off) {
  const size_t d = off - g_heapLo;
  if (d < g_wordLimit) [[likely]]
    return *reinterpret_cast<uint32_t*>(g_heapPtr + d);
  return WordOutside(off);
}
inline uint32_t Size(uint32_t h) { return Word(h) >> 4; }
inline int32_t HeapBits(uint32_t h) { return static_cast<int32_t>(Word(h) << 28) >> 28; }
inline uint32_t Next(uint32_t h) { return Word(h + 4); }
inline void SetNext(uint32_t h, uint32_t n) { Word(h + 4) = n; }
inline void SetSize(uint32_t h, uint32_t size) {
  uint32_t& w = Word(h);
  w = ((size & MEM_SIZE_MASK) << 4) | (w & 0xF);
}
inline void SetHeap(uint32_t h, int32_t heap) {
  uint32_t& w = Word(h);
  w = (w & ~0xFu) | (static_cast<uint32_t>(heap) & 0xF);
}
inline void WriteHeader(uint32_t h, uint32_t size, int32_t heap) {
  Word(h) = ((size & MEM_SIZE_MASK) << 4) | (static_cast<uint32_t>(heap) & 0xF);
}
inline uint32_t End(uint32_t h) { return h + kHeaderSize + Size(h); }

inline uint32_t HeaderOf(const void* payload) {
  const auto* p = static_cast<const uint8_t*>(payload);
  if (g_heapPtr && p >= g_heapPtr && p < g_heapPtr + g_heapLen) [[likely]]
    return static_cast<uint32_t>(g_heapLo + static_cast<size_t>(p - g_heapPtr) - kHeaderSize);
  return GameMem_Offset(payload) - kHeaderSize;
}
inline void* PayloadOf(uint32_t h) {
  const size_t d = h + kHeaderSize - g_heapLo;
  if (d < g_heapLen) [[likely]]
    return g_heapPtr + d;
  return GameMem_Pointer(h + kHeaderSize);
}

void UpdateNearlyFull() { HeapNearlyFull = HeapUsedBytes[1] >= HeapNearlyFullLevel ? 1 : 0; }
// Heap 1's count moves to `used`, the flag with it (no reload of the count).
inline void SetHeap1Used(uint32_t used) {
  HeapUsedBytes[1] = used;
  HeapNearlyFull = used >= HeapNearlyFullLevel ? 1 : 0;
}

// memset of n bytes of v. Up to 128 bytes, objects and
// their fill tails, it is a few stores inline rather than a library call;
// the stores of a size class overlap so that they cover every byte.
inline void SetBytes(uint8_t* p, uint8_t v, size_t n) {
  using B16 = uint8_t __attribute__((vector_size(16)));
  const uint64_t w = v * 0x0101010101010101ull;
  const B16 x = B16{} + v;
  auto put16 = [&x](uint8_t* at) { std::memcpy(at, &x, 16); };
  if (n > 128) {
    std::memset(p, v, n);
  } else if (n >= 64) {
    uint8_t* e = p + n - 64;
    put16(p), put16(p + 16), put16(p + 32), put16(p + 48);
    put16(e), put16(e + 16), put16(e + 32), put16(e + 48);
  } else if (n >= 32) {
    uint8_t* e = p + n - 32;
    put16(p), put16(p + 16), put16(e), put16(e + 16);
  } else if (n >= 16) {
    put16(p), put16(p + n - 16);
  } else if (n >= 8) {
    std::memcpy(p, &w, 8);
    std::memcpy(p + n - 8, &w, 8);
  } else if (n >= 4) {
    std::memcpy(p, &w, 4);
    std::memcpy(p + n - 4, &w, 4);
  } else if (n > 0) {
    std::memset(p, v, n);
  }
}

// The pattern is one byte repeated, so a byte fill writes the same words.
static_assert(MEM_FILL_WORD == 0x33333333u);
inline void Fill(uint32_t h, uint32_t s) {
  if (s < 4) return;
  const uint32_t bytes = s & ~3u;
  const size_t d = h + kHeaderSize - g_heapLo;
  uint8_t* p = d < g_heapLen && g_heapLen - d >= bytes ? g_heapPtr + d : GameMem_Ptr<uint8_t>(h + kHeaderSize, bytes);
  SetBytes(p, 0x33, bytes);
}

// Links prev -> block, or makes block the head.
inline void Link(int32_t heap, uint32_t prev, uint32_t block) {
  if (prev)
    SetNext(prev, block);
  else
    HeapFreeList[heap] = block;
}

// Index over heap 1's free blocks (those below the window, see FreeIndex),
// kept beside the list so that the fit searches and the ordered insert
// need not walk it: one presence bit per word-aligned header address in
// three levels of 64-bit words. Per level-0 word it keeps the exact largest
// free size beneath it; above that, a 7-bit code of the largest size (exact
// in words up to 63, then four steps per doubling), so that a group of 64 is
// scanned and re-summarised as 64 bytes. Every bound is kept tight, so a
// search goes straight down to its block except for requests of 256 bytes
// and more, whose code may name a block a little too small; those go on to
// the next candidate. The list in the arena stays the authority; the index
// only finds places in it, giving the same blocks a walk would.
class BitIndex {
 public:
  void Reset(uint32_t base, uint32_t bytes) {
    ++gen_;
    base_ = base;
    granules_ = bytes ? bytes / 4 + 1 : 0;
    size_t entries = granules_;
    for (int l = 0; l < 3; ++l) {
      const size_t words = (entries + 63) / 64;
      bits_[l].assign(words, 0);
      // Padded to whole groups of 64 so that a parent reads a full group.
      code_[l].assign((words + 63) / 64 * 64, 0);
      entries = words;
    }
    bound0_.assign(bits_[0].size(), 0);
  }
  bool Covers(uint32_t h) const { return h >= base_ && (h - base_) / 4 < granules_; }

  // True when every level agrees exactly with the n blocks at `blocks`.
  bool Matches(const uint32_t* blocks, size_t n) const {
    std::vector<uint64_t> bits[3];
    std::vector<uint8_t> codes[3];
    std::vector<uint32_t> bound0(bits_[0].size(), 0);
    for (int l = 0; l < 3; ++l) {
      bits[l].assign(bits_[l].size(), 0);
      codes[l].assign(code_[l].size(), 0);
    }
    for (size_t i = 0; i < n; ++i) {
      const uint32_t h = blocks[i];
      if (!Covers(h) || (h - base_) % 4) return false;
      size_t e = (h - base_) / 4;
      const uint32_t v = Size(h) + 1;
      if (bound0[e / 64] < v) bound0[e / 64] = v;
      for (int l = 0; l < 3; ++l, e /= 64) bits[l][e / 64] |= uint64_t(1) << (e % 64);
    }
    for (size_t w = 0; w < bound0.size(); ++w) codes[0][w] = Code(bound0[w]);
    for (int l = 1; l < 3; ++l)
      for (size_t w = 0; w < bits_[l].size(); ++w) codes[l][w] = GroupMax(&codes[l - 1][w * 64]);
    for (int l = 0; l < 3; ++l)
      if (bits[l] != bits_[l] || codes[l] != code_[l]) return false;
    return bound0 == bound0_;
  }

  // A free block appeared at h with payload size `size`.
  void Insert(uint32_t h, uint32_t size) {
    ++gen_;
    size_t e = (h - base_) / 4;
    for (int l = 0; l < 3; ++l) {
      const size_t w = e / 64;
      const uint64_t had = bits_[l][w];
      bits_[l][w] = had | uint64_t(1) << (e % 64);
      if (had) break;  // the levels above already know this word
      e = w;
    }
    Grew(h, size);
  }
  // The free block at h grew in place to `size`.
  void Grew(uint32_t h, uint32_t size) {
    ++gen_;
    size_t w = (h - base_) / 4 / 64;
    const uint32_t v = size + 1;
    if (bound0_[w] >= v) return;
    bound0_[w] = v;
    const uint8_t c = Code(v);
    for (int l = 0; l < 3; ++l) {
      if (code_[l][w] >= c) return;
      code_[l][w] = c;
      w /= 64;
    }
  }
  // The free block at h, of payload size oldSize, shrank in place (its
  // header already holds the new size).
  void Shrank(uint32_t h, uint32_t oldSize) {
    const size_t w = (h - base_) / 4 / 64;
    if (bound0_[w] == oldSize + 1) Recompute(w);
  }
  // The free block at h, of payload size `size`, left the list.
  void Remove(uint32_t h, uint32_t size) {
    ++gen_;
    size_t e = (h - base_) / 4;
    const size_t w0 = e / 64;
    for (int l = 0; l < 3; ++l) {
      const size_t w = e / 64;
      bits_[l][w] &= ~(uint64_t(1) << (e % 64));
      if (bits_[l][w]) break;
      e = w;
    }
    if (bound0_[w0] == size + 1) Recompute(w0);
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
  // The highest free header, 0 when none (no header can sit on the last granule).
  uint32_t Highest() const { return granules_ ? Below(Header(granules_ - 1)) : 0; }

  // Lowest (first) or highest (last) free block whose size is at least s
  // (a multiple of 4), 0 when none.
  uint32_t Fit(uint32_t s, bool last) const {
    if (!last) return FitIn<false>(s);
    // Since a last-fit search for the same size, blocks that only shrank in
    // place leave its answer the highest block holding s while it still does.
    for (TopMemo& m : top_)
      if (m.gen == gen_ && m.size == s && m.block && Size(m.block) >= s) return m.block;
    const uint32_t h = FitIn<true>(s);
    TopMemo& m = top_[topNext_];
    topNext_ ^= 1;
    m = TopMemo{gen_, s, h};
    return h;
  }

 private:
  template <bool last>
  uint32_t FitIn(uint32_t s) const {
    const uint8_t t = static_cast<uint8_t>(Code(s + 1) - 1);  // candidates have codes above t
    const uint64_t k = uint64_t(127 - t) * 0x0101010101010101ull;
    const size_t n = bits_[2].size();
    for (size_t i = 0; i < n; ++i) {
      const size_t w = last ? n - 1 - i : i;
      if (code_[2][w] <= t) continue;
      // Groups of 8 entries holding no block have codes 0 and are skipped.
      for (uint64_t p1 = Groups(bits_[2][w]); p1;) {
        const size_t g1 = w * 64 + 8 * TakeByte(p1, last);
        for (uint64_t m1 = Above8(&code_[1][g1], k); m1;) {
          const size_t e1 = g1 + TakeByte(m1, last);
          for (uint64_t p0 = Groups(bits_[1][e1]); p0;) {
            const size_t g0 = e1 * 64 + 8 * TakeByte(p0, last);
            for (uint64_t m0 = Above8(&code_[0][g0], k); m0;) {
              const size_t e0 = g0 + TakeByte(m0, last);
              if (bound0_[e0] > s) {
                if (const uint32_t h = InWord(e0, s, last)) return h;
              }
            }
          }
        }
      }
    }
    return 0;
  }

  static int Highest(uint64_t m) { return 63 - __builtin_clzll(m); }
  static int Lowest(uint64_t m) { return __builtin_ctzll(m); }
  // Removes and returns the lowest or highest set bit of m.
  static int Take(uint64_t& m, bool last) {
    const int b = last ? Highest(m) : Lowest(m);
    m &= ~(uint64_t(1) << b);
    return b;
  }

  // Monotone 7-bit code of a bound (size + 1; 0 for none).
  static uint8_t Code(uint32_t v) {
    if (v == 0) return 0;
    const uint32_t q = (v - 1) / 4;
    if (q < 64) return static_cast<uint8_t>(q + 1);
    const int o = 31 - __builtin_clz(q);
    const uint32_t c = 65 + (o - 6) * 4 + ((q >> (o - 2)) & 3);
    return static_cast<uint8_t>(c < 127 ? c : 127);
  }

  // For 8 codes of at most 127 and k = 127 - t in every byte (t below 127):
  // the top bit of byte i is set when codes[i] > t, since adding 127 - t
  // reaches 128 exactly then and never carries into the next byte.
  static uint64_t Above8(const uint8_t* codes, uint64_t k) {
    static_assert(std::endian::native == std::endian::little);
    uint64_t x;
    std::memcpy(&x, codes, 8);
    return (x + k) & 0x8080808080808080ull;
  }
  // One bit in each byte of `present` that is not zero.
  static uint64_t Groups(uint64_t present) {
    present |= present >> 4;
    present |= present >> 2;
    present |= present >> 1;
    return present & 0x0101010101010101ull;
  }
  // Removes and returns the index of the lowest or highest marked byte.
  static int TakeByte(uint64_t& m, bool last) {
    const int b = last ? Highest(m) : Lowest(m);
    m &= ~(uint64_t(1) << b);
    return b / 8;
  }

  static uint8_t GroupMax(const uint8_t* group) {
    uint8_t m = 0;
    for (int i = 0; i < 64; ++i) m = group[i] > m ? group[i] : m;
    return m;
  }

  uint32_t Header(size_t granule) const { return base_ + static_cast<uint32_t>(granule) * 4; }

  // From entry e of level l (a set bit), down to the highest header beneath it.
  uint32_t Descend(int l, size_t e) const {
    for (; l > 0; --l) e = e * 64 + Highest(bits_[l - 1][e]);
    return Header(e);
  }

  // The first or last block of level-0 word w holding s; its bound says one does.
  uint32_t InWord(size_t w, uint32_t s, bool last) const {
    for (uint64_t m = bits_[0][w]; m;) {
      const uint32_t h = Header(w * 64 + Take(m, last));
      if (Size(h) >= s) return h;
    }
    return 0;
  }

  // Level-0 word w0 lost its largest block: its bound and the codes above
  // it are taken again from what lies beneath them.
  void Recompute(size_t w0) {
    uint32_t v = 0;
    for (uint64_t m = bits_[0][w0]; m; m &= m - 1) {
      const uint32_t b = Size(Header(w0 * 64 + Lowest(m))) + 1;
      v = b > v ? b : v;
    }
    bound0_[w0] = v;
    uint8_t c = Code(v);
    size_t w = w0;
    for (int l = 0; l < 3; ++l) {
      const uint8_t old = code_[l][w];
      if (old == c) return;
      code_[l][w] = c;
      if (l == 2) return;
      const size_t up = w / 64;
      if (c > old) {
        if (code_[l + 1][up] >= c) return;
      } else {
        // Lowered: the group's maximum only moves when this entry held it.
        if (old < code_[l + 1][up]) return;
        c = GroupMax(&code_[l][up * 64]);
      }
      w = up;
    }
  }

  // The last two last-fit answers; gen_ counts the changes other than a
  // block shrinking in place (a block added, grown or taken away).
  struct TopMemo {
    uint64_t gen = 0;
    uint32_t size = 0, block = 0;
  };
  mutable TopMemo top_[2];
  mutable int topNext_ = 0;
  uint64_t gen_ = 1;
  uint32_t base_ = 0;
  size_t granules_ = 0;
  std::vector<uint64_t> bits_[3];
  std::vector<uint8_t> code_[3];
  std::vector<uint32_t> bound0_;
};

// Heap 1's free index: the highest few free blocks sit in a short sorted
// window with their sizes, every lower one in the bit index. Objects come and
// go at the top of the heap, so most searches and inserts end in the window
// and touch a line or two instead of a path down three levels. Every window
// block lies above every block of the bit index, so each query asks the
// window first for the top end and the bit index first for the bottom end,
// and gets the same answer as one index over all blocks.
class FreeIndex {
 public:
  void Reset(uint32_t base, uint32_t bytes) {
    deep_.Reset(base, bytes);
    n_ = 0;
    deepCount_ = 0;
    for (uint32_t& a : addr_) a = kNone;
    maxSize_ = 0;
  }
  bool Covers(uint32_t h) const { return deep_.Covers(h); }

  // True when the window holds exactly the highest blocks of `list` with
  // their sizes and the bit index agrees exactly with the rest.
  bool Matches(uint32_t list) const {
    std::vector<uint32_t> blocks;
    for (uint32_t h = list; h; h = Next(h)) {
      if (!Covers(h) || blocks.size() > (size_t(1) << 26)) return false;
      blocks.push_back(h);
    }
    if (blocks.size() < size_t(n_) || deepCount_ != blocks.size() - n_) return false;
    const size_t deep = blocks.size() - n_;
    for (int i = 0; i < n_; ++i)
      if (blocks[deep + i] != addr_[i] || Size(addr_[i]) != size_[i] || size_[i] > maxSize_) return false;
    for (int i = n_; i < 2 * kWindow; ++i)
      if (addr_[i] != kNone) return false;
    return deep_.Matches(blocks.data(), deep);
  }

  // A free block appeared at h with payload size `size`.
  void Insert(uint32_t h, uint32_t size) {
    if (n_ > 0 ? h > addr_[0] : deepCount_ == 0) {
      InsertAt(Count(h), h, size);
      return;
    }
    deep_.Insert(h, size);
    ++deepCount_;
    if (n_ == 0) Refill();
  }
  // The free block at h grew in place to `size`.
  void Grew(uint32_t h, uint32_t size) {
    if (InWindow(h))
      SetSizeAt(Find(h), size);
    else
      deep_.Grew(h, size);
  }
  // The free block at h shrank in place from oldSize to newSize.
  void Shrank(uint32_t h, uint32_t oldSize, uint32_t newSize) {
    if (InWindow(h))
      size_[Find(h)] = newSize;
    else
      deep_.Shrank(h, oldSize);
  }
  // The free block at h, of payload size `size`, left the list.
  void Remove(uint32_t h, uint32_t size) {
    if (!InWindow(h)) {
      deep_.Remove(h, size);
      --deepCount_;
      return;
    }
    Erase(Find(h));
    if (n_ < kLow && deepCount_) Refill();
  }

  // Highest free header below h, 0 when none.
  uint32_t Below(uint32_t h) const {
    if (addr_[0] < h) return addr_[Count(h) - 1];  // (an empty window holds kNone)
    return deepCount_ ? deep_.Below(h) : 0;
  }

  // The highest free block holding s, 0 when none; pos is its place in the
  // window, or -1 when it is not there.
  uint32_t FitTop(uint32_t s, int& pos) {
    if (s <= maxSize_) {
      uint32_t m = 0;
      for (int i = n_; i-- > 0;) {
        if (size_[i] >= s) {
          pos = i;
          return addr_[i];
        }
        m = size_[i] > m ? size_[i] : m;
      }
      maxSize_ = m;  // none held s: the bound is made tight
    }
    pos = -1;
    return deepCount_ ? deep_.Fit(s, true) : 0;
  }

  // For the list's own work at the top of the heap. A header h above the
  // window's lowest block has its free neighbours in the window: the one
  // below at Place(h) - 1 and the one above (if any) at Place(h); the block
  // above the one at i is AddrAt(i + 1), 0 past the top. Place is -1 when h
  // is not above the window's lowest block.
  int Place(uint32_t h) const { return addr_[0] < h ? Count(h) : -1; }  // (an empty window holds kNone)
  // (Every slot from n_ on holds kNone.)
  uint32_t AddrAt(int i) const { return addr_[i] != kNone ? addr_[i] : 0; }
  uint32_t UsedAddrAt(int i) const { return addr_[i]; }  // i below n_
  uint32_t SizeAt(int i) const { return size_[i]; }
  void ShrankAt(int i, uint32_t size) { size_[i] = size; }  // the bound stays loose
  void SetSizeAt(int i, uint32_t size) {
    size_[i] = size;
    Raise(size);
  }
  void ReplaceAt(int i, uint32_t h, uint32_t size) {
    addr_[i] = h;
    size_[i] = size;
    Raise(size);
  }
  void EraseAt(int i) {
    Erase(i);
    if (n_ < kLow && deepCount_) Refill();
  }
  // Highest free header below the window's lowest block.
  uint32_t BelowWindow(uint32_t h) const { return deepCount_ ? deep_.Below(h) : 0; }
  // h goes in at i (where Place put it).
  [[gnu::always_inline]] void InsertAt(int i, uint32_t h, uint32_t size) {
    if (n_ == kWindow) {
      // The lowest moves down to the bit index; h lies above it.
      SpillLowest();
      --i;
    }
    Shift(i + 1, i);
    addr_[i] = h;
    size_[i] = size;
    Raise(size);
    ++n_;
  }

  // Lowest free block whose size is at least s (a multiple of 4), 0 when
  // none. (The highest: FitTop.)
  uint32_t FitLowest(uint32_t s) const {
    if (deepCount_)
      if (const uint32_t h = deep_.Fit(s, false)) return h;
    for (int i = 0; i < n_; ++i)
      if (size_[i] >= s) return addr_[i];
    return 0;
  }

 private:
  static constexpr int kWindow = 16;
  static constexpr int kLow = 4;     // fewer than this left: refill
  static constexpr int kRefill = 8;  // from the bit index, up to this many
  static constexpr uint32_t kNone = 0xFFFFFFFFu;  // an unused slot, above every header
  struct Slots {
    uint32_t v[kWindow];
  };
  struct Short {
    uint32_t v[4];
  };

  void Raise(uint32_t size) { maxSize_ = size > maxSize_ ? size : maxSize_; }

  // A listed block is in the window exactly when it is not below its lowest.
  bool InWindow(uint32_t h) const { return n_ > 0 && h >= addr_[0]; }
  int Find(uint32_t h) const { return Count(h); }
  // How many window blocks lie below h: all slots are compared (unused ones
  // hold kNone), without branches, four at a time where the host can.
  int Count(uint32_t h) const {
#if defined(__SSE2__) && defined(__GNUC__) && !defined(__clang__)
    // The slots ascend, so those below h are a prefix: the comparisons
    // packed to one bit a slot, the count is the lowest clear bit.
    using V4u = uint32_t __attribute__((vector_size(16)));
    using V4i = int32_t __attribute__((vector_size(16)));
    using V16c = char __attribute__((vector_size(16)));
    static_assert(kWindow == 16);
    V4u x0, x1, x2, x3;
    std::memcpy(&x0, addr_, 16);
    std::memcpy(&x1, addr_ + 4, 16);
    std::memcpy(&x2, addr_ + 8, 16);
    std::memcpy(&x3, addr_ + 12, 16);
    const V4u w = V4u{} + h;
    const auto lo = __builtin_ia32_packssdw128(V4i(x0 < w), V4i(x1 < w));
    const auto hi = __builtin_ia32_packssdw128(V4i(x2 < w), V4i(x3 < w));
    const V16c below = __builtin_ia32_packsswb128(lo, hi);
    return __builtin_ctz(~static_cast<uint32_t>(__builtin_ia32_pmovmskb128(below)));
#else
    int c = 0;
    for (uint32_t a : addr_) c += a < h;
    return c;
#endif
  }
  void Erase(int i) {
    Shift(i, i + 1);
    addr_[--n_] = kNone;
  }
  // Moves the slots from `from` on to `to` on (one up or down). A whole
  // window's worth is copied, of fixed size: the slots past the window
  // hold kNone, and only ever get it, so the unused slots keep it.
  // The slots pass through registers (a copy through arrays left dead
  // stores to the stack behind). Most moves are near the top, where four
  // slots from the lower end reach past the last used one.
  void Shift(int to, int from) {
    if (n_ - (to < from ? to : from) <= 4) {
      Short a, z;
      std::memcpy(&a, addr_ + from, sizeof a);
      std::memcpy(&z, size_ + from, sizeof z);
      std::memcpy(addr_ + to, &a, sizeof a);
      std::memcpy(size_ + to, &z, sizeof z);
      return;
    }
    Slots a, z;
    std::memcpy(&a, addr_ + from, sizeof a);
    std::memcpy(&z, size_ + from, sizeof z);
    std::memcpy(addr_ + to, &a, sizeof a);
    std::memcpy(size_ + to, &z, sizeof z);
  }
  [[gnu::noinline]] void SpillLowest() {
    deep_.Insert(addr_[0], size_[0]);
    ++deepCount_;
    Erase(0);
  }
  // Moves the highest blocks of the bit index into the bottom of the window.
  // Every header it reads holds the size the bit index was last told.
  // Rare, and kept out of line so that the window's own moves stay small.
  [[gnu::noinline]] void Refill() {
    while (n_ < kRefill && deepCount_) {
      const uint32_t h = deep_.Highest();
      const uint32_t size = Size(h);
      deep_.Remove(h, size);
      --deepCount_;
      for (int i = n_; i > 0; --i) {
        addr_[i] = addr_[i - 1];
        size_[i] = size_[i - 1];
      }
      addr_[0] = h;
      size_[0] = size;
      Raise(size);
      ++n_;
    }
  }

  BitIndex deep_;
  // Ascending, then kNone; the second half is room for Shift.
  uint32_t addr_[2 * kWindow];
  uint32_t size_[2 * kWindow] = {};
  uint32_t maxSize_ = 0;  // no window block is larger (kept loose as blocks shrink or leave)
  int n_ = 0;
  size_t deepCount_ = 0;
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

// InsertFree for a block with free blocks of the window on both sides (or
// below it and none above): the neighbours and their sizes come from the
// window, so their headers are only written. `size` is the block's; with
// kInHeap its header is known to lie inside heap 1 and is reached directly.
template <bool kInHeap>
[[gnu::always_inline]] inline bool InsertInWindow(uint32_t block, int i, uint32_t size) {
  auto word = [block](uint32_t k) -> uint32_t& {
    if constexpr (kInHeap)
      return *reinterpret_cast<uint32_t*>(g_heapPtr + (block + k - g_heapLo));
    else
      return Word(block + k);
  };
  const uint32_t prev = g_index.UsedAddrAt(i - 1);
  const uint32_t prevEnd = prev + kHeaderSize + g_index.SizeAt(i - 1);
  const uint32_t next = g_index.AddrAt(i);
  const uint32_t blockEnd = block + kHeaderSize + size;
  if (next == block || (next && blockEnd > next) || prevEnd > block) return false;
  const bool joinNext = next && blockEnd == next;
  if (prevEnd == block) {
    uint32_t merged = (g_index.SizeAt(i - 1) + size + kHeaderSize) & MEM_SIZE_MASK;
    if (joinNext) {
      merged = (merged + g_index.SizeAt(i) + kHeaderSize) & MEM_SIZE_MASK;
      SetSize(prev, merged);
      SetNext(prev, g_index.AddrAt(i + 1));
      g_index.SetSizeAt(i - 1, merged);
      g_index.EraseAt(i);
    } else {
      SetSize(prev, merged);
      g_index.SetSizeAt(i - 1, merged);
    }
    return true;
  }
  SetNext(prev, block);
  if (joinNext) {
    const uint32_t merged = (size + g_index.SizeAt(i) + kHeaderSize) & MEM_SIZE_MASK;
    uint32_t& w = word(0);
    w = (merged << 4) | (w & 0xF);  // SetSize
    word(4) = g_index.AddrAt(i + 1);
    g_index.ReplaceAt(i, block, merged);
  } else {
    word(4) = next;
    g_index.InsertAt(i, block, size);
  }
  return true;
}

// InsertFree for a block the window does not bracket.
[[gnu::noinline]] bool InsertBelowWindow(uint32_t block, int32_t heap) {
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
      const uint32_t nextSize = Size(next);
      SetSize(prev, Size(prev) + nextSize + kHeaderSize);
      SetNext(prev, Next(next));
      // prev first: the index may read a header when next leaves it.
      if (indexed) g_index.Grew(prev, Size(prev));
      if (indexed) g_index.Remove(next, nextSize);
      return true;
    }
    if (indexed) g_index.Grew(prev, Size(prev));
    return true;
  } else {
    SetNext(prev, block);
  }
  if (next && blockEnd == next) {
    const uint32_t nextSize = Size(next);
    SetSize(block, Size(block) + nextSize + kHeaderSize);
    SetNext(block, Next(next));
    if (indexed) g_index.Remove(next, nextSize);
  } else {
    SetNext(block, next);
  }
  if (indexed) g_index.Insert(block, Size(block));
  return true;
}

// Inserts a free block in address order, merging it with touching
// neighbours. Refuses (false) a block that overlaps a free one, which is
// what a second free of the same block looks like: linking it twice would
// loop the list.
// The frees at the top of the heap (most of them) are handled inline.
[[gnu::always_inline]] inline bool InsertFree(uint32_t block, int32_t heap) {
  if (Indexed(heap, block)) {
    const int i = g_index.Place(block);
    if (i > 0) return InsertInWindow<false>(block, i, Size(block));
  }
  return InsertBelowWindow(block, heap);
}
// InsertFree(block, 1) for a block whose header lies inside heap 1 (so the
// index covers it) and whose payload size is `size`.
[[gnu::always_inline]] inline bool InsertFreeInHeap1(uint32_t block, uint32_t size) {
  const int i = g_index.Place(block);
  if (i > 0) return InsertInWindow<true>(block, i, size);
  return InsertBelowWindow(block, 1);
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
  if (Indexed(heap, b)) g_index.Shrank(b, size, lower);
  WriteHeader(nh, s, heap);
  WriteHeader(upper, upperSize, heap);
  SetNext(upper, Next(b));
  SetNext(b, upper);  // the upper part takes the block's place after the lower part
  if (Indexed(heap, upper)) g_index.Insert(upper, upperSize);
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
    if (h == 1) {
      g_index.Reset(ok ? HEAPBOT[1] : 0, ok ? HEAPTOP[1] - HEAPBOT[1] : 0);
      g_heapPtr = nullptr;
      g_heapLo = g_heapLen = g_wordLimit = 0;
    }
    if (!ok) continue;  // that heap stays empty
    // The whole heap must lie in the space.
    auto* base = static_cast<uint8_t*>(GameMem_Pointer(HEAPBOT[h], HEAPTOP[h] - HEAPBOT[h]));
    if (h == 1) {
      g_heapPtr = base;
      g_heapLo = HEAPBOT[1];
      g_heapLen = HEAPTOP[1] - HEAPBOT[1];
      g_wordLimit = g_heapLen - 3;
    }
    SetSize(HEAPBOT[h], HEAPTOP[h] - HEAPBOT[h] - kHeaderSize);
    InsertFree(HEAPBOT[h], h);
  }
  Debug_Printf("Heap sizes: ");
  for (int32_t h = 0; h < 2; ++h) Debug_Printf("Heap %d: %ld bytes, ", h, static_cast<long>(HEAPTOP[h] - HEAPBOT[h]));
  Debug_Printf("\n");
  HeapNearlyFullLevel = (HEAPTOP[1] - HEAPBOT[1]) * 98u / 100u;
  UpdateNearlyFull();
}

namespace {

// The highest free block that fits s (last fit), 0 when none; pos as FitTop.
inline uint32_t TopFit(uint32_t s, int& pos) { return g_index.FitTop(s, pos); }

// The payload size of free block h found at window place pos.
inline uint32_t FreeSize(uint32_t h, int pos) { return pos >= 0 ? g_index.SizeAt(pos) : Size(h); }

// Where a heap-0 request of s taken from free block `best` puts its header.
inline uint32_t TopHeader(uint32_t best, int pos, uint32_t s) {
  const uint32_t size0 = FreeSize(best, pos);
  return size0 > s + kHeaderSize ? best + (size0 - s) : best;
}

// Hands out s bytes from the top of free block `best` (window place pos).
[[gnu::always_inline]] inline uint32_t TakeTop(uint32_t best, int pos, uint32_t s) {
  const uint32_t size0 = FreeSize(best, pos);
  uint32_t nh;
  uint32_t taken;
  if (size0 > s + kHeaderSize) {
    SetSize(best, size0 - s - kHeaderSize);
    if (pos >= 0)
      g_index.ShrankAt(pos, size0 - s - kHeaderSize);
    else
      g_index.Shrank(best, size0, size0 - s - kHeaderSize);
    nh = best + (size0 - s);
    WriteHeader(nh, s, 1);
    taken = s;
  } else {
    if (pos >= 0) {
      Link(1, pos > 0 ? g_index.UsedAddrAt(pos - 1) : g_index.BelowWindow(best), g_index.AddrAt(pos + 1));
      g_index.EraseAt(pos);
    } else {
      Link(1, FreeBefore(1, best), Next(best));
      g_index.Remove(best, size0);
    }
    nh = best;
    WriteHeader(nh, size0, 1);  // SetHeap: size0 is the header's size
    taken = size0;
  }
  SetHeap1Used(HeapUsedBytes[1] + taken + kHeaderSize);
  return nh;
}

}  // namespace

namespace {
bool CallTiming = false;
bool InTimedCall = false;
uint64_t CallNanoseconds = 0;
uint64_t TimedCalls = 0;

// Times the outermost allocator call while the benchmark seam is on; with
// the seam off it costs one test on the way in and one on the way out.
struct CallTimer {
  bool outer = false;
  std::chrono::steady_clock::time_point start;
  CallTimer() {
    if (!CallTiming || InTimedCall) [[likely]]
      return;
    outer = InTimedCall = true;
    start = std::chrono::steady_clock::now();
  }
  ~CallTimer() {
    if (!outer) [[likely]]
      return;
    CallNanoseconds += static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    ++TimedCalls;
    InTimedCall = false;
  }
};
}  // namespace

void Mem_SetCallTiming(bool on) {
  CallTiming = on;
  InTimedCall = false;
  CallNanoseconds = 0;
  TimedCalls = 0;
}

uint64_t Mem_CallNanoseconds() { return CallNanoseconds; }
uint64_t Mem_TimedCalls() { return TimedCalls; }

MemTimerCost Mem_MeasureCallTimer(int32_t count) {
  const bool was = CallTiming, inside = InTimedCall;
  const uint64_t ns = CallNanoseconds, calls = TimedCalls;
  CallTiming = true;
  InTimedCall = false;
  CallNanoseconds = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < count; ++i) {
    CallTimer timer;
  }
  const auto end = std::chrono::steady_clock::now();
  MemTimerCost cost;
  if (count > 0) {
    cost.inside = double(CallNanoseconds) / count;
    cost.whole = double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()) / count;
  }
  CallTiming = was;
  InTimedCall = inside;
  CallNanoseconds = ns;
  TimedCalls = calls;
  return cost;
}

void* Mem_NewTop(uint32_t size) {
  CallTimer timer;
  uint32_t s = 0;
  if (!CheckRequest(size, s)) OutOfArena(size, 0);
  int pos;
  const uint32_t best = TopFit(s, pos);
  if (!best) OutOfArena(s, 0);
  const uint32_t nh = TakeTop(best, pos, s);
  Fill(nh, s);
  return PayloadOf(nh);
}

namespace {
// A heap-1 first-fit request of s (word-rounded); the fill pattern goes from
// payload byte `fillFrom` on.
[[gnu::always_inline]] inline void* NewLow(uint32_t s, int mustSucceed, uint32_t fillFrom) {
  const int32_t heap = 1;
  // The lowest free block that fits (first fit).
  const uint32_t cur = g_index.FitLowest(s);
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
    g_index.Remove(cur, size0);
    g_index.Insert(rest, size0 - s - kHeaderSize);
    SetSize(cur, s);
  } else {
    Link(heap, FreeBefore(heap, cur), Next(cur));
    g_index.Remove(cur, size0);
  }
  SetHeap(cur, heap);
  HeapUsedBytes[heap] += Size(cur) + kHeaderSize;
  if (fillFrom == 0)
    Fill(cur, s);
  else if (fillFrom < s)
    Fill(cur + (fillFrom & ~3u), s - (fillFrom & ~3u));
  UpdateNearlyFull();
  return PayloadOf(cur);
}
}  // namespace

void* Mem_New(uint32_t size, int32_t heap, int mustSucceed, void* placement) {
  CallTimer timer;
  if (heap == 0) return Mem_NewTop(size);
  heap = 1;  // only two heaps exist; any other number would index past them
  uint32_t s = 0;
  if (!CheckRequest(size, s)) {
    if (!mustSucceed) return nullptr;
    OutOfArena(size, heap);
  }
  if (placement) return NewPlacement(s, heap, GameMem_Offset(placement));
  return NewLow(s, mustSucceed, 0);
}

void* Mem_AllocUnfilled(uint32_t size) {
  CallTimer timer;
  const uint32_t inner = (size <= 4 ? 8 : size) - 4;
  uint32_t s = 0;
  if (!CheckRequest(inner, s)) OutOfArena(inner, 1);
  // The caller's bytes are its own to write; only the rounding past them keeps the pattern.
  void* r = NewLow(s, 1, inner);
  return r ? static_cast<uint8_t*>(r) - 4 : nullptr;
}

void Mem_InsertFree(uint32_t header, int32_t heap) {
  CallTimer timer;
  if (heap != 0 && heap != 1) return;
  InsertFree(header, heap);
}

namespace {
// Mem_Delete's work, inline in the object deletes.
[[gnu::always_inline]] inline void DeletePayload(void* payload) {
  if (!payload) {
    ZV_ASSERT(0, "NULL pointer sent to Mem_Delete");
    return;
  }
  uint32_t h = 0;
  int32_t heap = -1;
  bool ok;
  // A heap-1 block inside heap 1 passes every check of the general path,
  // which the one header read can tell first when the header lies in heap
  // 1's range; the index covers such a header.
  const uintptr_t d = reinterpret_cast<uintptr_t>(payload) - reinterpret_cast<uintptr_t>(g_heapPtr);
  uint32_t w = 0;
  if (g_heapPtr && d >= kHeaderSize && d < g_heapLen) {
    h = static_cast<uint32_t>(g_heapLo + d - kHeaderSize);
    w = Word(h);
  }
  if ((w & 0xF) == 1 && !(h & 3) && h >= HEAPBOT[1] && uint64_t(h) + kHeaderSize + (w >> 4) <= HEAPTOP[1]) {
    if (InsertFreeInHeap1(h, w >> 4)) {
      SetHeap1Used(HeapUsedBytes[1] - ((w >> 4) + kHeaderSize));
      return;
    }
    ok = false;
  } else {
    h = HeaderOf(payload);
    // A header outside the arena (or one whose block runs past its heap) is not ours.
    const uint32_t lo = HEAPBOT[0] < HEAPBOT[1] ? HEAPBOT[0] : HEAPBOT[1];
    const uint32_t hi = HEAPTOP[0] > HEAPTOP[1] ? HEAPTOP[0] : HEAPTOP[1];
    ok = h >= lo && uint64_t(h) + kHeaderSize <= hi && !(h & 3);
    heap = ok ? HeapBits(h) : -1;
    ok = ok && (heap == 0 || heap == 1) && h >= HEAPBOT[heap] && uint64_t(h) + kHeaderSize + Size(h) <= HEAPTOP[heap];
  }
  if (ok) {
    const uint32_t cost = Size(h) + kHeaderSize;
    ok = InsertFree(h, heap);
    if (ok) {
      if (heap == 1)
        SetHeap1Used(HeapUsedBytes[1] - cost);
      else
        HeapUsedBytes[heap] -= cost;
    }
  }
  if (!ok) ZV_ASSERT(0, "Invalid pointer sent to Mem_Delete");
}
}  // namespace

void Mem_Delete(void* payload) {
  CallTimer timer;
  DeletePayload(payload);
}

void Mem_Shrink(void* payload, uint32_t newSize) {
  CallTimer timer;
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
  // The report's site is set only when the check fails (a size is asked for
  // every kept block of a build).
  if (heap != 0 && heap != 1) [[unlikely]]
    ZV_ASSERT(false, "Invalid pointer sent to Mem_GetBlockSize");
  return Size(h);
}

// The public calls only move the pointer and size by a word around the
// timed internal ones.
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

bool Mem_IndexMatchesList() { return g_index.Matches(HeapFreeList[1]); }

// ---- CClass ----

namespace {
// Marks an object moved 4 bytes up its block to reach 8-byte alignment; no
// header word 0 of a handed-out block can hold it (heap bits 15).
constexpr uint32_t kShiftMark = 0x0000000Fu;
}  // namespace

CClass::~CClass() = default;

namespace {
// Mem_NewObject, leaving the object's bytes [keepAt, keepAt + keepBytes) as
// they were in the block.
[[gnu::always_inline]] inline void* NewObject(uint32_t size, uint32_t keepAt, uint32_t keepBytes) {
  const uint32_t s = (size + 3) & ~3u;
  // Blocks are only word-aligned; host objects hold 8-byte pointers. When
  // the block a request of s would get is not 8-aligned, the object asks
  // for 4 bytes more instead: taking that block and giving it back would
  // leave the heap exactly as it was, so it is not taken at all.
  auto inner = [](uint32_t a) { return a <= 4 ? 4u : a - 4; };  // Mem_Alloc's internal request (a word-rounded)
  uint32_t ask = s;
  uint32_t r = inner(s);
  int pos = -1;
  uint32_t best = r < kSizeLimit ? TopFit(r, pos) : 0;
  if (best) {
    const auto pub = reinterpret_cast<uintptr_t>(PayloadOf(TopHeader(best, pos, r))) - 4;
    if (pub & 7) {
      ask = s + 4;
      r = inner(ask);
      // The highest block holding the larger request is this one while it still holds it.
      if (r >= kSizeLimit)
        best = 0;
      else if (FreeSize(best, pos) < r)
        best = TopFit(r, pos);
    }
  }
  uint8_t* p;
  if (best) {
    // Mem_Alloc's own work, but the block's fill pattern goes only where
    // the zeroing below does not reach.
    auto* payload = static_cast<uint8_t*>(PayloadOf(TakeTop(best, pos, r)));
    p = payload - 4;
    uint8_t* zeroEnd = p + (reinterpret_cast<uintptr_t>(p) & 7 ? 4 : 0) + s;
    uint8_t* from = zeroEnd > payload ? zeroEnd : payload;
    if (from < payload + r) SetBytes(from, 0x33, static_cast<size_t>(payload + r - from));
  } else {
    p = static_cast<uint8_t*>(Mem_Alloc(ask, 0, 1, nullptr));  // reports and ends the game
  }
  if (reinterpret_cast<uintptr_t>(p) & 7) {
    std::memcpy(p, &kShiftMark, 4);
    p += 4;
  }
  if (keepBytes == 0) {
    SetBytes(p, 0, s);
  } else {
    std::memset(p, 0, keepAt);
    std::memset(p + keepAt + keepBytes, 0, s - keepAt - keepBytes);
  }
  return p;
}
}  // namespace

void* Mem_NewObject(uint32_t size) {
  CallTimer timer;
  return NewObject(size, 0, 0);
}

void* Mem_NewObjectKeeping(uint32_t size, uint32_t keepAt, uint32_t keepBytes) {
  CallTimer timer;
  if (keepAt > size || keepBytes > size - keepAt) keepAt = keepBytes = 0;
  return NewObject(size, keepAt, keepBytes);
}

void Mem_DeleteObject(void* p) {
  CallTimer timer;
  if (!p) return;
  auto* q = static_cast<uint8_t*>(p) - 4;
  uint32_t mark;
  std::memcpy(&mark, q, 4);
  // Mem_Free of the block's public pointer (never null here).
  DeletePayload((mark == kShiftMark ? q : static_cast<uint8_t*>(p)) + 4);
}

void* CClass::operator new(size_t size) {
  const uint32_t before = HeapUsedBytes[1];
  void* p = Mem_NewObject(static_cast<uint32_t>(size));
  ClassLiveBytes += HeapUsedBytes[1] - before;
  return p;
}

void CClass::operator delete(void* p) {
  if (!p) return;
  const uint32_t before = HeapUsedBytes[1];
  Mem_DeleteObject(p);
  ClassLiveBytes -= before - HeapUsedBytes[1];
}
