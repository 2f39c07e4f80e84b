// The render double buffer: two buffers, each an ordering table and a
// primitive area in the game memory space, the primitive write pointer and
// its limit, and the frame operations of the game loops.
#pragma once
#include <cstdint>

#include "pc/fixedPoly.h"

struct DoubleBuffer {
  uint8_t backgroundFlag;
  uint8_t backRed, backGreen, backBlue;
  uint32_t RenderNow;
  uint32_t Rendering;
  OTEntry* orderingTable;  // entry 0 of OTLength entries
  OTEntry* gameTable;      // entry 2: where the game's views begin
  OTEntry* viewTable;      // the game table plus 4096 entries per player number
  int32_t drawAreaYOffset;  // 0 or 256
  int16_t drawRect[4];      // x, y, width, height
  uint8_t* drawAreaPacket;  // 20 bytes, in the game memory space
  uint8_t* primArea;
};

extern DoubleBuffer DoubleBuffers[2];
extern DoubleBuffer* pDoubleBuffer;
extern DoubleBuffer* pOtherBuffer;
extern uint8_t* PrimPtr;
extern uint8_t* PrimLimit;
// 0x00RRGGBB; 0xFFFFFFFF: no background.
extern uint32_t BackgroundColour;
extern uint32_t PrimAreaSize;
extern int32_t OTLength;

constexpr uint32_t PRIM_AREA_BASE_SIZE = 1331200;
// Room kept after the primitive areas for a last packet that a writer
// checked only by its start.
constexpr uint32_t PRIM_AREA_SLACK = 256;

void DB_Init(int32_t size, int32_t flag, int32_t clearToBlack, int32_t largeMode);
void DB_Alloc(int32_t size, int32_t flag, int32_t largeMode);
void DB_Free();
// Forgets the buffers without freeing them: the heap they were taken from
// is being laid out afresh.
void DB_Forget();
void DB_ApplyBackColour();
void DB_Swap();
void DB_Draw();
void DB_DrawSync();
void DB_SubmitFrame();
void DB_RenderPending();
void DB_ClearRenderingFlags();
void DB_Flip();
int32_t DB_GetOTLength();
void DB_SwapOld();

// A packet of `size` bytes at PrimPtr, PrimPtr advanced past it; null (and
// nothing advanced) when it would end beyond PrimLimit.
void* DB_AllocPrim(uint32_t size);
// DB_AllocPrim, then the packet linked at the head of entry k of the
// current ordering table; null when refused or k is outside the table.
void* DB_AddPrim(int32_t k, uint32_t size);
