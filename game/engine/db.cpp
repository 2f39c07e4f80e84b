/*
 * Allocates the ordering tables and primitive areas of the two render buffers and turns the
 * buffers over each frame. DB_Init comes first: it sizes the memory, makes buffer 1 the one being
 * filled and clears both tables. DB_AddPrim then takes packet space at PrimPtr and links it into
 * the current table. A frame can end with DB_Draw followed by DB_Swap, or with DB_SubmitFrame,
 * which goes through the RenderNow and Rendering flags and leaves clearing the next buffer to
 * DB_DrawSync.
 */
#include "game/engine/db.h"

#include <cstring>

#include "game/engine/m3d.h"
#include "game/engine/m3dinit.h"
#include "game/engine/mem.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/matrix.h"
#include "pc/platform/gamemem.h"
#include "pc/zvstub.h"

DoubleBuffer DoubleBuffers[2] = {};
DoubleBuffer* pDoubleBuffer = &DoubleBuffers[1];
DoubleBuffer* pOtherBuffer = &DoubleBuffers[0];
uint8_t* PrimPtr = nullptr;
uint8_t* PrimLimit = nullptr;
uint32_t BackgroundColour = 0;
uint32_t PrimAreaSize = 0;
int32_t OTLength = 0;

namespace {
uint8_t* g_primBlock = nullptr;
uint32_t g_heldPrimAreaSize = 0;
int32_t g_heldOTLength = 0;

void Check(bool ok, int line, const char* text) {
  Debug_SetAssertSite("db", line);
  Debug_AssertReport(ok ? 1 : 0, "%s", text);
}

// The table block: OTLength entries and 2 bytes, then (4-aligned) the
// buffer's draw-area packet.
uint32_t TableBlockSize(int32_t n) { return static_cast<uint32_t>(n) * 8 + 4 + PRIMSIZE_DRAWAREA; }

// The packet offset must agree with TableBlockSize: with 4098 entries the packet starts at byte
// 32788 and fills the end of the block.
void AttachTable(DoubleBuffer& b, OTEntry* table, int32_t n) {
  b.orderingTable = table;
  b.gameTable = table + 2;
  b.viewTable = table + 2;
  b.drawAreaPacket = reinterpret_cast<uint8_t*>(table) + static_cast<size_t>(n) * 8 + 4;
}

// Exchanges the red and blue bytes and keeps the other two: 0x00112233 becomes 0x00332211.
uint32_t HostFogColour() {
  uint32_t c = M3dRenderState.fogColour;
  return (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | ((c >> 16) & 0xFFu);
}

void ResetPrimPtr() {
  PrimPtr = pDoubleBuffer->primArea;
  Main_GetCurrentOT();
}
}  // namespace

void DB_Alloc(int32_t, int32_t, int32_t largeMode) {
  int32_t players = PlayerCount < 1 ? 1 : (PlayerCount > 4 ? 4 : PlayerCount);
  // One player gives 4098 entries, or 4298 in large mode; four players give 16386, or 16586.
  OTLength = players * 4096 + (largeMode ? 202 : 2);
  int32_t adjust = 0;
  // The level table has changes for one and for two players.
  if (LevelIndex >= 0 && LevelIndex < NUM_LEVELS) adjust = LevelTable[LevelIndex].mPrimAreaAdjust[players > 1 ? 1 : 0];
  // The level's change may be negative, so the sum is made signed before it becomes a size.
  PrimAreaSize = static_cast<uint32_t>(static_cast<int32_t>(PRIM_AREA_BASE_SIZE) + adjust);
  // Blocks sized by an earlier call are kept only while the new layout fits.
  if (g_primBlock && PrimAreaSize <= g_heldPrimAreaSize && OTLength <= g_heldOTLength) return;
  if (g_primBlock) DB_Free();
  // Both areas share one block, back to back, so the slack lies behind the second area only.
  g_primBlock = static_cast<uint8_t*>(Mem_Alloc(2 * PrimAreaSize + PRIM_AREA_SLACK, 1, 1, nullptr));
  auto* t0 = static_cast<OTEntry*>(Mem_Alloc(TableBlockSize(OTLength), 1, 1, nullptr));
  auto* t1 = static_cast<OTEntry*>(Mem_Alloc(TableBlockSize(OTLength), 1, 1, nullptr));
  // All three blocks or none: a partial set is given back and g_primBlock stays null, which makes
  // the next call allocate again.
  if (!g_primBlock || !t0 || !t1) {
    Mem_Free(g_primBlock);
    Mem_Free(t0);
    Mem_Free(t1);
    g_primBlock = nullptr;
    return;
  }
  g_heldPrimAreaSize = PrimAreaSize;
  g_heldOTLength = OTLength;
  DoubleBuffers[0].primArea = g_primBlock;
  DoubleBuffers[1].primArea = g_primBlock + PrimAreaSize;
  AttachTable(DoubleBuffers[0], t0, OTLength);
  AttachTable(DoubleBuffers[1], t1, OTLength);
}

void DB_Free() {
  // g_primBlock stands for all three blocks, as DB_Alloc never keeps the tables without it.
  if (!g_primBlock) return;
  Mem_Free(g_primBlock);
  Mem_Free(DoubleBuffers[0].orderingTable);
  Mem_Free(DoubleBuffers[1].orderingTable);
  DB_Forget();
}

void DB_Forget() {
  g_primBlock = nullptr;
  g_heldPrimAreaSize = 0;
  g_heldOTLength = 0;
  for (DoubleBuffer& b : DoubleBuffers) {
    b.primArea = nullptr;
    b.orderingTable = b.gameTable = b.viewTable = nullptr;
    b.drawAreaPacket = nullptr;
  }
  PrimPtr = nullptr;
  PrimLimit = nullptr;
}

void DB_Init(int32_t size, int32_t flag, int32_t clearToBlack, int32_t largeMode) {
  if (clearToBlack) BackgroundColour = 0;
  DB_Alloc(size, flag, largeMode);
  DoubleBuffers[0].drawAreaYOffset = 0;
  DoubleBuffers[1].drawAreaYOffset = 256;
  DB_ApplyBackColour();
  for (DoubleBuffer& b : DoubleBuffers) {
    b.RenderNow = 0;
    b.Rendering = 0;
    b.drawRect[0] = 0;
    b.drawRect[1] = static_cast<int16_t>(b.drawAreaYOffset);
    b.drawRect[2] = 512;
    b.drawRect[3] = 240;
    if (b.orderingTable) b.viewTable = b.gameTable;
    // Needs the OTLength that DB_Alloc has just set, so the allocation has to come first.
    FixedPoly_ClearOT(b.orderingTable, OTLength);
  }
  pOtherBuffer = &DoubleBuffers[0];
  pDoubleBuffer = &DoubleBuffers[1];
  ResetPrimPtr();
  M3d_SetAspect(512, 240);
}

void DB_ApplyBackColour() {
  for (DoubleBuffer& b : DoubleBuffers) {
    // Without a background only the flag changes and the old colour bytes stay. Otherwise
    // 0x00102030 gives red 0x10, green 0x20 and blue 0x30.
    if (BackgroundColour == 0xFFFFFFFFu) {
      b.backgroundFlag = 0;
    } else {
      b.backgroundFlag = 1;
      b.backRed = static_cast<uint8_t>(BackgroundColour >> 16);
      b.backGreen = static_cast<uint8_t>(BackgroundColour >> 8);
      b.backBlue = static_cast<uint8_t>(BackgroundColour);
    }
  }
}

void DB_Swap() {
  DoubleBuffer* next = pOtherBuffer;
  pOtherBuffer = pDoubleBuffer;
  pDoubleBuffer = next;
  // Clears the buffer that has just become current; the one just filled keeps its packets as
  // pOtherBuffer.
  FixedPoly_ClearOT(pDoubleBuffer->orderingTable, OTLength);
  ResetPrimPtr();
  MenuPc_Nothing();
}

void DB_Draw() {
  D3D_BeginFrame(HostFogColour(), BackgroundColour);
  OTEntry* table = pDoubleBuffer->orderingTable;
  Stub_Nothing(static_cast<int32_t>(GameMem_Offset(table)), OTLength);
  // Draws the current buffer, so this has to run before DB_Swap, which would put a cleared table
  // in its place.
  if (table) FixedPoly_DrawOT(&table[OTLength - 1]);
  D3D_EndFrame();
}

void DB_DrawSync() {
  if (pDoubleBuffer->Rendering) DB_ClearRenderingFlags();
  Check(pDoubleBuffer->Rendering == 0, 453, "Still Rendering after drawsync");
  Check(pDoubleBuffer->RenderNow == 0, 454, "Still RenderNow  Set");
  FixedPoly_ClearOT(pDoubleBuffer->orderingTable, OTLength);
  ResetPrimPtr();
}

// Links the draw-area packet, marks the buffer, exchanges the roles and draws it before returning.
// It does not itself clear the new current table or move PrimPtr; DB_DrawSync does both.
void DB_SubmitFrame() {
  D3D_BeginFrame(HostFogColour(), BackgroundColour);
  if (pOtherBuffer->RenderNow) Utils_VSync(1);
  Check(pOtherBuffer->RenderNow == 0, 494, "pOtherBuffer->RenderNow still set");
  Check(pDoubleBuffer->RenderNow == 0, 495, "pDoubleBuffer->RenderNow set");
  Check(pDoubleBuffer->Rendering == 0, 496, "pDoubleBuffer->Rendering set");
  DoubleBuffer& cur = *pDoubleBuffer;
  if (cur.orderingTable && cur.drawAreaPacket) {
    Prim_SetDrawArea(cur.drawAreaPacket, cur.drawRect);
    const float depth = -1.0f;
    // Overwrites the last four of the packet's 20 bytes, so it must follow Prim_SetDrawArea.
    std::memcpy(cur.drawAreaPacket + 16, &depth, 4);
    FixedPoly_AddPrim(&cur.orderingTable[1], cur.drawAreaPacket);
  }
  Stub_Nothing(static_cast<int32_t>(GameMem_Offset(cur.orderingTable)), OTLength);
  cur.RenderNow = 1;
  pOtherBuffer = pDoubleBuffer;
  pDoubleBuffer = (pOtherBuffer == &DoubleBuffers[0]) ? &DoubleBuffers[1] : &DoubleBuffers[0];
  DB_RenderPending();
  DB_ClearRenderingFlags();
  D3D_EndFrame();
}

void DB_RenderPending() {
  Check(!(DoubleBuffers[0].RenderNow && DoubleBuffers[1].RenderNow), 370, "Both Buffers Set to RenderNow");
  for (int i = 0; i < 2; ++i) {
    DoubleBuffer& b = DoubleBuffers[i];
    DoubleBuffer& o = DoubleBuffers[1 - i];
    // Nothing starts while either buffer is still marked as rendering. The mark set below outlasts
    // the draw, so DB_ClearRenderingFlags must run before another buffer can be drawn.
    if (!b.RenderNow || b.Rendering || o.Rendering) continue;
    Check(b.Rendering == 0, 377, "Starting to draw, when not finished!");
    b.RenderNow = 0;
    b.Rendering = 1;
    if (b.orderingTable) FixedPoly_DrawOT(&b.orderingTable[OTLength - 1]);
    return;
  }
}

void DB_ClearRenderingFlags() {
  if (DoubleBuffers[0].Rendering || DoubleBuffers[1].Rendering) {
    DoubleBuffers[0].Rendering = 0;
    DoubleBuffers[1].Rendering = 0;
  }
}

void DB_Flip() {
  DoubleBuffer* t = pDoubleBuffer;
  pDoubleBuffer = pOtherBuffer;
  pOtherBuffer = t;
}

int32_t DB_GetOTLength() { return OTLength; }

// Moves pDoubleBuffer alone. From the state DB_Init leaves, both pointers then name buffer 0,
// unlike DB_Flip, which exchanges them.
void DB_SwapOld() {
  pDoubleBuffer = (pDoubleBuffer == &DoubleBuffers[0]) ? &DoubleBuffers[1] : &DoubleBuffers[0];
  // The console marked the area with bit 31; here it is an ordinary address.
  // The limit follows the area, so that no packet runs into the other one.
  ResetPrimPtr();
  Main_EmptyHookB();
}

// Starts a 64-byte line: called once a packet by the drawing's plain loops,
// it ran about 2% slower where other code's size left it across one.
[[gnu::aligned(64)]] void* DB_AllocPrim(uint32_t size) {
  // The order test must precede the subtraction below: a negative difference cast to size_t would
  // look like a huge amount of room.
  if (!PrimPtr || !PrimLimit || PrimPtr > PrimLimit) return nullptr;
  // Packets stay word-aligned, so the rounded size is what must fit.
  const size_t step = (size_t(size) + 3) & ~size_t(3);
  if (step > static_cast<size_t>(PrimLimit - PrimPtr)) return nullptr;
  void* p = PrimPtr;
  PrimPtr += step;
  return p;
}

void* DB_AddPrim(int32_t k, uint32_t size) {
  OTEntry* table = pDoubleBuffer->orderingTable;
  // Tests k before allocating, so a refused entry uses up no primitive space.
  if (!table || k < 0 || k >= OTLength) return nullptr;
  void* p = DB_AllocPrim(size);
  if (p) FixedPoly_AddPrim(&table[k], p);
  return p;
}
