// The console primitive renderer: packet formats, ordering tables and their
// walk with cached device states, the per-code conversion into device
// vertices, and the primitive frame with its brightness and fog tables.
//
// Packets and ordering-table entries live in the game memory space; their
// link words (and texture-owner words) are offsets into it.
#pragma once
#include <cstdint>

#include "pc/device/d3d.h"

struct OTEntry {
  uint32_t link;  // offset of the next element; 0 ends the chain
  uint32_t zero;  // always 0: tells an entry from a packet
};
static_assert(sizeof(OTEntry) == 8);

// Packet codes (bits 0 and 1 below 0x80: raw texture, semi-transparent).
enum : uint8_t {
  PRIM_F3 = 0x20,
  PRIM_FT3 = 0x24,
  PRIM_F4 = 0x28,
  PRIM_FT4 = 0x2C,
  PRIM_G3 = 0x30,
  PRIM_GT3 = 0x34,
  PRIM_G4 = 0x38,
  PRIM_GT4 = 0x3C,
  PRIM_LINEF2 = 0x40,
  PRIM_LINEG2 = 0x50,
  PRIM_TILE = 0x60,
  PRIM_TILE1 = 0x68,
  PRIM_TILE8 = 0x70,
  PRIM_TILE16 = 0x78,
  PRIM_DXPOLYB = 0xB0,
  PRIM_DXPOLY = 0xB8,
  PRIM_DRAWMODE = 0xE1,
  PRIM_DRAWAREA = 0xE3,
};
// Packet sizes in bytes.
enum : uint32_t {
  PRIMSIZE_F3 = 24,
  PRIMSIZE_FT3 = 40,
  PRIMSIZE_F4 = 28,
  PRIMSIZE_FT4 = 48,
  PRIMSIZE_G3 = 32,
  PRIMSIZE_GT3 = 48,
  PRIMSIZE_G4 = 40,
  PRIMSIZE_GT4 = 60,
  PRIMSIZE_LINEF2 = 20,
  PRIMSIZE_LINEG2 = 24,
  PRIMSIZE_TILE = 20,
  PRIMSIZE_DRAWMODE = 16,
  PRIMSIZE_DRAWAREA = 20,
  PRIMSIZE_DXPOLY_HEADER = 24,
};
// DxPoly flags.
enum : uint32_t {
  DXPOLY_WRAP = 0x20,
  DXPOLY_SEMITRANS = 0x40,
  DXPOLY_MODE_MASK = 0x180,
  DXPOLY_NOFOG = 0x80000000u,
};
// The float vertex of 0xB0 packets (28 bytes textured, the first 20 untextured).
struct DxFloatVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

using PrimHandler = void (*)(uint8_t* packet);
extern PrimHandler PrimHandlerTable[256];

struct PrimStateCacheRecord {
  int32_t depth;      // -1 none, 0 test off, 1 test on writes off, 2 test and writes on
  int32_t blend;      // 0, 1, 2, 4
  int32_t alphaOp;    // 0 diffuse alpha, 1 modulate
  int32_t primClass;  // 0..3
  int32_t shadeMode;  // render state 9 value
  int32_t colourOp;   // stage state 1 value
};
extern PrimStateCacheRecord PrimStateCache;
extern uint32_t SemiTransMode;

struct PrimDrawStateRecord {
  uint32_t alphaWord;   // bits 24-31 of every vertex colour
  uint32_t rawTexture;  // code bit 0 of the current packet
  uint32_t wrap;        // stage 0 addressing is wrap
  const void* bound;    // texture record last bound, null when none
};
extern PrimDrawStateRecord PrimDrawState;

struct BrightnessTables {
  uint32_t red[256], green[256], blue[256];
};
extern BrightnessTables BrightnessTable;
struct FogTables {
  uint32_t alpha[256][256], red[256][256], green[256][256], blue[256][256];  // [value][amount]
};
extern FogTables FogTable;
extern uint32_t FogColourCache;
extern int32_t FogStart;
extern int32_t FogScale;
extern float FogScaleFloat;
extern uint8_t PrimFrameBegun;

constexpr uint32_t REVERSED_OT_NODES = 22000;

// Start-up and shutdown.
void FixedPoly_Init();
void FixedPoly_Free();

// Ordering tables (pointers into the game memory space).
void FixedPoly_ClearOT(OTEntry* table, int32_t n);
void FixedPoly_ClearOTForward(OTEntry* table, int32_t n);
// Links a packet at the head of an entry: it is drawn before the entry's
// earlier packets.
void FixedPoly_AddPrim(OTEntry* entry, void* packet);
void FixedPoly_DrawOT(OTEntry* first);
void FixedPoly_ReverseOT(OTEntry* first);
void FixedPoly_PushReversed(uint8_t* packet);
void FixedPoly_DrawReversedOT();
void FixedPoly_ApplyDrawArea(uint8_t* packet);
void FixedPoly_SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
void FixedPoly_DefaultHandler(uint8_t* packet);
void FixedPoly_DumpDxPoly(const char* label, const uint8_t* packet);

// Handlers.
void FixedPoly_DrawF3(uint8_t* p);
void FixedPoly_DrawFT3(uint8_t* p);
void FixedPoly_DrawF4(uint8_t* p);
void FixedPoly_DrawFT4(uint8_t* p);
void FixedPoly_DrawG3(uint8_t* p);
void FixedPoly_DrawGT3(uint8_t* p);
void FixedPoly_DrawG4(uint8_t* p);
void FixedPoly_DrawGT4(uint8_t* p);
void FixedPoly_DrawLineF2(uint8_t* p);
void FixedPoly_DrawLineG2(uint8_t* p);
void FixedPoly_DrawTile(uint8_t* p);
void FixedPoly_DrawTile1(uint8_t* p);
void FixedPoly_DrawTile8(uint8_t* p);
void FixedPoly_DrawTile16(uint8_t* p);
void FixedPoly_DrawDxPoly(uint8_t* p);
void FixedPoly_DrawDxPolyB(uint8_t* p);
bool FixedPoly_IsOversized(const FixedTLVertex* v, int n);

// Where converted fixed-point primitives go instead of the device when set
// (benchmarks and tests: the vertices as the device would receive them;
// states still go to the device when there is one). Null: the device.
using PrimVertexSink = void (*)(uint32_t type, uint32_t primCount, const FixedTLVertex* v, uint32_t fvf);
void FixedPoly_SetVertexSink(PrimVertexSink sink);
// Where converted fixed-point primitives are written when set, the way the
// device hands out its batch records: a primitive takes the next places of
// the window from `next` to `end` when its vertices fit there (no call), and
// otherwise the place `more` returns (never null; it may move the window).
// Takes precedence over a sink.
struct PrimVertexTarget {
  FixedTLVertex* next;
  FixedTLVertex* end;
  FixedTLVertex* (*more)(PrimVertexTarget& target, uint32_t type, uint32_t primCount, uint32_t vertices,
                         uint32_t fvf);
};
void FixedPoly_SetVertexTarget(PrimVertexTarget* target);

// Cached device states (the handlers and the walk share them).
void FixedPoly_SetDepthState(int32_t state);
void FixedPoly_SetBlendState(int32_t state);
void FixedPoly_SetAlphaOp(int32_t op);
void FixedPoly_SetPrimClass(int32_t cls);

// The primitive frame, brightness and fog.
void FixedPoly_BeginFrame(uint32_t fogColour, uint32_t clearColour);
void FixedPoly_EndFrame();
void FixedPoly_SetBrightness(float gamma);
void FixedPoly_BuildFogTables(uint32_t fogColour);
uint32_t FixedPoly_MapColour(uint32_t colour);

// The input layer's mode word (0 in a level, 1 in the front end).
uint32_t FixedPoly_InputMode();

// Tests: frame, fog and rate state as at start.
void FixedPoly_ResetForTest();
