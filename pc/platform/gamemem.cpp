/*
 * Reserves one anonymous mapping and converts between pointers into it and 32-bit offsets.
 * GameMem_Init sets the base and size that the other calls check against, so it has to succeed
 * before a non-zero offset can become a pointer. Carving moves a shared top upward, and shutdown
 * resets it along with the base.
 */
#include "pc/platform/gamemem.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
uint8_t* g_base = nullptr;
uint32_t g_size = 0;
// Offset 0 is null, so nothing is ever carved below this.
constexpr uint32_t kFirstCarve = 64;
uint32_t g_carveTop = kFirstCarve;

[[noreturn]] void Fatal(const char* what, unsigned long long v) {
  std::fprintf(stderr, "game memory: %s (0x%llx)\n", what, v);
  std::abort();
}
}  // namespace

bool GameMem_Init(uint32_t size) {
  if (g_base) return true;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  g_base = static_cast<uint8_t*>(p);
  g_size = size;
  g_carveTop = kFirstCarve;
  return true;
}

void GameMem_Shutdown() {
  if (!g_base) return;
  munmap(g_base, g_size);
  g_base = nullptr;
  g_size = 0;
  g_carveTop = kFirstCarve;
}

bool GameMem_IsLive() { return g_base != nullptr; }
uint8_t* GameMem_Base() { return g_base; }
uint32_t GameMem_Size() { return g_size; }

bool GameMem_Contains(const void* p, size_t len) {
  if (!g_base || !p) return false;
  auto a = reinterpret_cast<uintptr_t>(p);
  auto b = reinterpret_cast<uintptr_t>(g_base);
  if (a < b) return false;
  uintptr_t off = a - b;
  // Comparing len with the room left avoids a sum that could wrap; off equal to the size passes
  // only with len 0.
  return off <= g_size && len <= g_size - off;
}

uint32_t GameMem_Offset(const void* p) {
  if (!p) return 0;
  if (!GameMem_Contains(p, 0)) Fatal("pointer outside the game memory space", reinterpret_cast<uintptr_t>(p));
  return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - g_base);
}

void* GameMem_Pointer(uint32_t off, size_t len) {
  if (off == 0) return nullptr;
  if (!g_base) Fatal("game memory space not reserved", off);
  if (off > g_size || len > g_size - off) Fatal("offset outside the game memory space", off);
  return g_base + off;
}

void* GameMem_Carve(uint32_t size, uint32_t align) {
  if (!g_base || align == 0 || (align & (align - 1))) return nullptr;
  // Rounds the top up to the alignment: 100 with align 16 gives 115 & ~15 = 112. The 64-bit sums
  // here and below cannot wrap.
  uint64_t start = (uint64_t(g_carveTop) + align - 1) & ~uint64_t(align - 1);
  if (start + size > g_size) return nullptr;
  g_carveTop = static_cast<uint32_t>(start + size);
  return g_base + start;
}

void GameMem_ResetCarve() {
  if (!g_base) return;
  // Carves made after a reset find zeroes again, as in a fresh mapping.
  std::memset(g_base, 0, g_carveTop);
  g_carveTop = kFirstCarve;
}
