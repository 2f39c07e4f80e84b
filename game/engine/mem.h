// The heap arena: one block of the game memory space managed as two heaps
// with 8-byte block headers and address-ordered, coalescing free lists.
// Heap 1 serves loads and work buffers from the bottom (first fit); heap-0
// requests (every CClass object) are cut from the top of the same free space
// (last fit). All heap addresses below are offsets in the game memory space
// (pc/platform/gamemem.h); the pointers handed out lie inside that space.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t MEM_ARENA_SIZE = 6144000;
constexpr uint32_t MEM_HEAP0_SIZE = 16;
constexpr uint32_t MEM_FILL_WORD = 0x33333333u;

// Header in front of every payload: word 0 holds the size (bits 31..4) and
// the heap number (bits 3..0, signed); word 1 links free blocks and is the
// first word of the caller's memory while the block is handed out.
struct HeapBlockHeader {
  uint32_t sizeAndHeap;
  uint32_t next;
};
constexpr uint32_t MEM_SIZE_MASK = 0x0FFFFFFFu;

// Bounds of the two heaps, set by the start-up code before Mem_Init.
extern uint32_t HEAPBOT[2];
extern uint32_t HEAPTOP[2];
extern uint32_t HeapFreeList[2];   // header offset of the first free block, 0 when empty
extern uint32_t HeapUsedBytes[2];  // size + 8 summed over handed-out blocks
extern uint32_t HeapNearlyFullLevel;
extern uint32_t HeapNearlyFull;    // 1 while heap 1 is 98% used or more
extern uint32_t ClassLiveBytes;    // bytes held by CClass objects (statistic)

void Mem_Init();

// Public blocks: header + 4. Every caller passes mustSucceed 1; a request
// that must succeed and cannot be served ends the game with a message.
// Blocks are 4-aligned (CClass objects are 8-aligned, see below).
void* Mem_Alloc(uint32_t size, int32_t heap, int mustSucceed, void* placement = nullptr);
// Mem_Alloc(size, 1, 1) for a caller that writes all of its size bytes
// itself: the fill pattern is left out there.
void* Mem_AllocUnfilled(uint32_t size);
void Mem_Free(void* p);  // null is ignored
uint32_t Mem_AllocSize(void* p);
void Mem_ShrinkAlloc(void* p, uint32_t newSize);
uint32_t Mem_GetFreeBytes(int32_t heap);

void Mem_CopyWords(void* dst, const void* src, int32_t count);
void Mem_CopyBytes(void* dst, const void* src, int32_t count);
void Mem_Swap(void* a, void* b, int32_t count);

void Mem_Nop();
void Mem_Nop2(void* p);
int32_t Mem_ReturnZero();
int32_t Mem_ReturnZero2();
void Mem_Empty();

// Internal operations on payload addresses (not public pointers).
void* Mem_New(uint32_t size, int32_t heap, int mustSucceed, void* placement);
void* Mem_NewTop(uint32_t size);
void Mem_Delete(void* payload);
// Benchmark seam: while on, the time spent inside the allocator's entry
// points (outermost calls only) adds up in nanoseconds, and the calls timed
// are counted. Turning it on or off clears both.
void Mem_SetCallTiming(bool on);
uint64_t Mem_CallNanoseconds();
uint64_t Mem_TimedCalls();
// The timer's own cost, in nanoseconds per timing, from `count` timings of
// nothing: what one adds to Mem_CallNanoseconds (its clock reads' share
// between the two readings), and what one costs its caller in all. Leaves
// the seam's figures as they were.
struct MemTimerCost {
  double inside = 0;
  double whole = 0;
};
MemTimerCost Mem_MeasureCallTimer(int32_t count);
void Mem_Shrink(void* payload, uint32_t newSize);
uint32_t Mem_GetBlockSize(void* payload);
void Mem_InsertFree(uint32_t header, int32_t heap);

// Test seam: carves an arena of the given size from the game memory space
// (reserving the space if needed), zero-fills it, sets the bounds the way the
// start-up does (heap 0 takes the first 16 bytes), runs Mem_Init and zeroes
// ClassLiveBytes. The same block is reused by later calls while it is still
// carved. Returns the arena start, or null when the space has no room.
void* Mem_SetUpTestArena(uint32_t arenaSize = MEM_ARENA_SIZE);
// Test seam: true when the fit index kept beside heap 1's free list agrees
// exactly with the list.
bool Mem_IndexMatchesList();

// A zero-filled heap-0 block 8-aligned for host objects (the block may start
// 4 bytes lower, marked); never null. Freed with Mem_DeleteObject.
void* Mem_NewObject(uint32_t size);
// As Mem_NewObject, but the bytes [keepAt, keepAt + keepBytes) of the object
// are not cleared: for a part its owner never reads before writing.
void* Mem_NewObjectKeeping(uint32_t size, uint32_t keepAt, uint32_t keepBytes);
void Mem_DeleteObject(void* p);

// Root class of the managers, screens, menus, fonts and images. Its one
// virtual operation is deletion; every object comes zero-filled from heap 0.
class CClass {
 public:
  CClass() = default;
  CClass(const CClass&) = default;
  CClass& operator=(const CClass&) { return *this; }
  virtual ~CClass();

  // Never returns null. Objects are 8-aligned for the host's pointers.
  static void* operator new(size_t size);
  static void operator delete(void* p);
};
