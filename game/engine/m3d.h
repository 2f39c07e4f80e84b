// The model renderer: views (camera, viewport, ordering-table range), chains
// of world items culled, level-of-detail switched, lit and handed to the
// host model drawer, and a few 2D line adders.
#pragma once
#include <cstdint>

#include "pc/geocop.h"
#include "pc/matrix.h"

class CItem;
class CSuper;
struct OTEntry;  // ordering-table entry: u32 link, u32 zero

// The render camera (one per player, owned by the game view).
struct M3dCamera {
  int32_t position[3];         // whole world units
  int16_t orientation[3][3];   // camera to world
  int16_t view[3][3];          // world to camera (transpose of orientation)
  int16_t scaledView[3][3];    // view with rows 0 and 1 times the projection scales
};

struct M3dViewport {
  uint16_t right, bottom, left, top;  // device pixels
  uint16_t near, far;                 // world units; far is rewritten from the fog settings
  uint16_t lens;                      // 4.12; 4096: projection distance = half width
  uint16_t projDistance;              // computed
  uint16_t centreX, centreY;          // computed
};

struct ClipPlane {
  int16_t x, y, z, d;
};

// RenderFlags bits.
enum : uint32_t {
  RF_PART = 0x1,
  RF_FIRST_PART = 0x2,
  RF_TRANSFORM_ONLY = 0x4,
  RF_GREY = 0x8,
  RF_LIST = 0x10,
  RF_ENVMAP_DEPTH = 0x20,
  RF_ENVMAP = 0x40,
  RF_SKATER = 0x80,
  RF_SPECIAL_PART = 0x100,
  RF_MODEL_FLAG = 0x200,
  RF_NO_FOG = 0x400,
  RF_ENVIRONMENT = 0x800,
};

// Model header flags read by the renderer.
enum : uint16_t {
  MODEL_LIT = 0x0004,
  MODEL_NEW_BOX = 0x0008,
  MODEL_DRAWS_NOTHING = 0x0020,
  MODEL_NEVER_SIMPLIFIED = 0x0100,
  MODEL_MOVIE_SCREEN = 0x0200,
  MODEL_SETS_MODEL_FLAG = 0x0400,
};

// The module's state (one instance, M3dRenderState). The first fields are
// also set by the 3D set-up (aspect, fog).
struct M3dRenderStateRecord {
  // Screen and projection (set by M3d_SetAspect).
  int32_t screenWidth = 640, screenHeight = 480;
  int32_t projScaleX = 4096, projScaleY = 4096;  // 4.12

  M3dViewport* viewport = nullptr;
  int32_t farClip = 8048;  // fog start + fog range

  int16_t fogStart = 6000, fogStartSetting = 6000;  // 0x7FFF: no fog
  int16_t fogShift = 1, fogShiftSetting = 1;
  uint32_t fogColour = 0x80000000u;

  M3dCamera* camera = nullptr;
  OTEntry* entry = nullptr;  // first of the view's 4096 entries

  uint32_t prevTick = 0, curTick = 0, viewFrames = 0;

  ClipPlane planes[10] = {};
  int16_t normalsA[3][3] = {};  // world normals of planes 0, 1, 2
  int16_t normalsB[3][3] = {};  // of planes 3, 4, 5

  int16_t depthBias[3] = {};  // face groups 1, 2, 3
  int16_t mirror = 0;         // inverts the back-face test

  // Per item.
  uint32_t modelIndex = 0;
  uint32_t tint = 0;                // console colour, red in the low byte
  uint32_t faceMask = 0xFFFF0000u;  // high half ANDed with face flags, low half ORed
  uint32_t secondPass = 0;
  uint32_t renderFlags = 0;
  int32_t relPos[3] = {};  // camera-relative position, whole units
  uint32_t simplified = 0;
  MatrixRecord objectMatrix{};           // object to view
  const uint8_t* colourTable = nullptr;  // four-byte console colours
  uint32_t colourCount = 0;              // entries of colourTable
  uint32_t hiddenPart = 0;
  CompactTransform partTransform{};
  MatrixRecord superMatrix{};  // the super item's view matrix


  uint32_t savedModelFlag = 0;  // copy of GlobalModelFlag
  uint32_t greyTint = 0;
  int32_t greyLevel = 0;
  float envMapValues[2] = {};  // depth offset, plane height

  // Kept per frame for the game world.
  int16_t cameraUp[3] = {};
  int32_t levelHeightDiff = 0;
};

extern M3dRenderStateRecord M3dRenderState;
// The shading vector of the skaters' light.
extern int16_t M3dShadeVector[3];
// A full 640 x 480 view reaching the default far clip.
extern M3dViewport M3dDefaultViewport;


// The global effect word (0xFFFF normally, 0 during a second dark pass).
extern uint32_t M3dEffectWord;
// Non-zero draws models as wireframe (the wireframe cheat).
extern uint32_t M3dWireframeFlag;

// Views.
void M3d_BeginViewport(M3dCamera* camera, M3dViewport* viewport, OTEntry* entry);
void M3d_SetCamera(M3dCamera* camera);
void M3d_EndViewport();

// Chains of items.
void M3d_RenderSuper(CItem* first);
void M3d_RenderSuperList(CItem* first);
// Animated items: drawn by parts (filled in with the animation decode).
void M3d_RenderSuperModel(CSuper* item);
void M3d_BuildObjectMatrix(CSuper* item);

// Draw-model wrappers (flags = state RenderFlags | extras).
void M3d_DrawModelA(const uint8_t* model);
void M3d_DrawModelB(const uint8_t* model);
void M3d_DrawModelC(const uint8_t* model);
void M3d_DrawListModel(const uint8_t* model);
void M3d_DrawListModelB(const uint8_t* model);
void M3d_DrawSuperPart(const uint8_t* model, uint32_t partFlags);
void M3d_DrawSuperPartPlain(const uint8_t* model, uint32_t partFlags);

// 2D adders into the game table.
void M3d_AddLine2D(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t depth);
void M3d_AddTriangleOutline2D(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2, int32_t colour, int32_t depth);
void M3d_AddPolyLine2D(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t x3, int32_t y3, int32_t colour, int32_t depth);

uint32_t M3d_Nop(uint32_t v);

// A region that holds a processed model file (255 and other indices past the
// regions are not usable).
bool M3d_RegionUsable(uint32_t region);
// Model record of an item's region and model index, or null.
const uint8_t* M3d_ItemModel(const CItem* item);
