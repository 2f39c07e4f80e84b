// The host model drawer: transforms and projects one model's vertices with
// clip outcodes, lights its normals, colours its faces and emits them as
// device polygons (code 0xB8) into the view's ordering-table entries.
//
// Model record (little-endian, in the game memory space): u16 flags, u16
// vertex count, u16 normal count, u16 face count, 20 bytes of radius, box and
// level-of-detail fields, then 8-byte vertices, 8-byte normals and faces of
// their own size.
#pragma once
#include <cstdint>

#include "pc/device/d3d.h"

// One transformed vertex: screen x and y (pixels, 12 fraction bits), view
// depth (20.12), projection factor H / z (4.12) and clip outcodes. The view
// x and y (20.12) are kept for the near clip: the screen values of a vertex
// behind or beside the camera can be out of range, and its factor is coarse.
struct TransformedVertex {
  int32_t x, y, z, f;
  int32_t spare;
  uint32_t outcodes;
  const TransformedVertex* redirect;  // cache record standing for this vertex
  int32_t viewX, viewY;
};

// The view-space x and y (20.12) of one polygon slot.
struct ModelViewPoint {
  int32_t x, y;
};

// Outcodes.
enum : uint32_t {
  OUT_LEFT = 0x01,
  OUT_RIGHT = 0x02,
  OUT_ABOVE = 0x04,
  OUT_BELOW = 0x08,
  OUT_NEAR = 0x10,
  OUT_FAR = 0x20,
  OUT_ENVMAP = 0x100,
};

// Face flags (after the item's face mask).
enum : uint32_t {
  FACE_TEXTURED = 0x0001,
  FACE_WINDOW = 0x0002,
  FACE_LIT = 0x0004,
  FACE_PER_CORNER = 0x0008,
  FACE_TRIANGLE = 0x0010,
  FACE_TILED = 0x0020,
  FACE_SEMITRANS = 0x0040,
  FACE_OPAQUE = 0x0080,
  FACE_MODE = 0x0180,
  FACE_COLOUR_TABLE = 0x0800,
  FACE_GROUP1 = 0x2000,
  FACE_GROUP2 = 0x4000,
};

// Capacities of the module arrays (the largest model and super item fit).
constexpr int32_t D3DMODEL_MAX_VERTICES = 4096;
constexpr int32_t D3DMODEL_CACHE_SIZE = 4096;
constexpr int32_t D3DMODEL_MAX_NORMALS = 4096;
constexpr int32_t D3DMODEL_LIT_CACHE_SIZE = 4096;

// Bytes taken at PrimPtr for one polygon (header and six vertex slots).
constexpr uint32_t D3DMODEL_POLY_BYTES = 192;

// The polygon as it is written: the 0xB8 device polygon with up to six
// fixed-point vertex slots.
struct ModelPolygon {
  uint32_t link;
  uint8_t r, g, b, code;
  uint32_t flags;
  uint32_t unused;
  uint32_t owner;  // texture owner offset, 0 untextured
  int32_t count;
  FixedTLVertex v[6];
};
static_assert(sizeof(ModelPolygon) == D3DMODEL_POLY_BYTES);

constexpr int32_t DEPTH_BIAS_LEVELS = 15;
constexpr int32_t DEPTH_BIAS_MODELS = 2000;
extern int16_t ModelDepthBiasTable[DEPTH_BIAS_LEVELS][DEPTH_BIAS_MODELS];

extern TransformedVertex D3DModelVertices[D3DMODEL_MAX_VERTICES];
extern uint32_t LitColourTable[D3DMODEL_MAX_NORMALS];
// The grey level word behind render flag 0x8.
extern int32_t D3DModelGreyLevel;

// Counters for tests and the benchmark.
struct D3DModelStats {
  uint32_t models, faces, polygons, clipped, skipped;
};
extern D3DModelStats D3DModelCounters;

void D3DModel_DrawModel(const uint8_t* model, uint32_t flags);
void D3DModel_LightNormals(const uint8_t* first, int32_t count, const int16_t* directions,
                           uint32_t reset);
// Returns false (after a report) when the vertices name records that do not exist.
bool D3DModel_TransformVertices(const uint8_t* first, int32_t count, uint32_t unused);
void D3DModel_DrawFaces();
void D3DModel_FaceColours(const uint8_t* face);
uint32_t D3DModel_ModulateColour(const uint32_t* a, const uint32_t* b);
void D3DModel_SetPointers(const uint8_t** out, const uint8_t* model);
void D3DModel_CopyTransformed(int32_t count, int16_t* destination);
void D3DModel_Empty();

// Polygon emission.
void D3DModel_EmitFace(const uint8_t* face);
// `view`, when given, holds the view x and y of each slot (the slot's depth
// is its view depth until the sort); without it the clip rebuilds them from
// the screen position and factor.
void D3DModel_SubmitPolygon(ModelPolygon* polygon, const uint8_t* face, uint32_t outcodes,
                            const ModelViewPoint* view = nullptr);
ModelPolygon* D3DModel_ClipNear(ModelPolygon* polygon, const ModelViewPoint* view = nullptr);
int32_t D3DModel_SortDepth(ModelPolygon* polygon, const uint8_t* face, int32_t bias);
void D3DModel_InitTables();

// The four face colours of the last D3DModel_FaceColours (ARGB).
extern uint32_t D3DModelFaceColours[4];
// The current face flags.
extern uint32_t D3DModelFaceFlags;
// The face OR of outcodes noted by D3DModel_EmitFace (read by the depth sort).
extern uint32_t D3DModelFaceOutcodes;
