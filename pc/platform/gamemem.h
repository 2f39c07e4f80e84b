// The game memory space: one region reserved at start-up. It holds the heap
// arena and every record whose byte layout stores an address in 32 bits; such
// a field holds an offset into this space (0 is null), converted only here.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t GAMEMEM_DEFAULT_SIZE = 64u << 20;

// Reserves the space (zero-filled). Calling it again with the space live keeps it.
bool GameMem_Init(uint32_t size = GAMEMEM_DEFAULT_SIZE);
void GameMem_Shutdown();
bool GameMem_IsLive();

uint8_t* GameMem_Base();
uint32_t GameMem_Size();

// True when [p, p + len) lies wholly inside the space.
bool GameMem_Contains(const void* p, size_t len = 0);

// Pointer to offset; null gives 0. A pointer outside the space is a bug and aborts.
uint32_t GameMem_Offset(const void* p);
// Offset to pointer; 0 gives null. An offset whose len bytes leave the space aborts.
void* GameMem_Pointer(uint32_t off, size_t len = 1);

template <class T>
inline T* GameMem_Ptr(uint32_t off, size_t count = 1) {
  return static_cast<T*>(GameMem_Pointer(off, sizeof(T) * (count ? count : 1)));
}

// Carves a permanent block (arena, fixed tables) from the space's free end.
// Returns null when it does not fit. Blocks are never given back one by one;
// GameMem_ResetCarve drops them all (tests only).
void* GameMem_Carve(uint32_t size, uint32_t align = 16);
void GameMem_ResetCarve();
