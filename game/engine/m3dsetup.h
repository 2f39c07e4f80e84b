// 3D set-up of the model renderer and the one-time rewrites of each loaded
// model file. The aspect and fog settings themselves are in m3dinit; the
// state kept here (wibble table, the camera's copy of the fog settings, the
// collision work areas) joins the renderer's state record once that exists.
#pragma once
#include <cstdint>

constexpr int32_t M3D_WIBBLE_ROWS = 16;
constexpr int32_t M3D_WIBBLE_COLUMNS = 64;
// Row a, column j: (a * sin(j * 64)) >> 4.
extern int16_t WibbleTable[M3D_WIBBLE_ROWS][M3D_WIBBLE_COLUMNS];

// The copy of the fog settings that the skater's camera-point code reads.
struct M3dFogCopy {
  int32_t farClip;
  int16_t fogStart;
  int16_t fogShift;
};
extern M3dFogCopy M3dCameraFog;

// The collision code's two work areas (transformed vertices and scratch).
constexpr int32_t M3D_COLIJ_WORK_BYTES = 11200;
extern uint8_t* ColijWorkArea[2];

// Model header fields (the model record of a model file).
enum : uint16_t {
  MODEL_FLAG_LIT = 0x0004,
  MODEL_FLAG_NEW_BOX = 0x0008,
  MODEL_FLAG_CULL_FLAG20 = 0x0010,
  MODEL_FLAG_DRAWS_NOTHING = 0x0020,
  MODEL_FLAG_MARKED = 0x0040,
  MODEL_FLAG_NO_SIMPLIFY = 0x0100,
};
constexpr uint32_t MODEL_HEADER_BYTES = 28;

void M3d_Init();
// Prepares the region's models and items; exactly once per loaded file.
void M3d_FixupModels(int32_t region);
// Sets the two flag bytes of every entry. With a size the walk stops at the
// packet's end; 0 walks to the ending word.
void M3d_SetupTextureWibble(uint8_t* packet, uint32_t size = 0);
// 1 when the packet's entries (item references below itemCount) and their
// face records fit in size bytes and the list is ended.
int32_t M3d_CheckTextureWibble(const uint8_t* packet, uint32_t size, uint32_t itemCount);
