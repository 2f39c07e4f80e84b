// The model drawer's state reset and an identity view opened over a fresh
// ordering table and primitive area, as the drawing tests start from.
#pragma once
#include <cstdint>

#include "game/editor/EditorGlobal.h"
#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/screens/video.h"
#include "game/skater/career.h"
#include "game/world/main.h"
#include "pc/d3dmodel.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"

// Opens an identity view for a drawing test: it clears the caller's ordering table, aims the
// packet pointers at the caller's area, resets the model drawer's globals and then begins a
// viewport on them. The view is left open, so the test ends it itself, and cam and vp must outlive
// it because the render state refers to them.
inline void OpenTestView(OTEntry* table, int32_t entries, uint8_t* area, uint32_t areaBytes, uint16_t farDistance,
                         M3dCamera& cam, M3dViewport& vp) {
  FixedPoly_ClearOT(table, entries);
  PrimPtr = area;
  PrimLimit = area + areaBytes;
  D3DModel_InitTables();
  LevelIndex = 0;
  InputMode = 0;
  RenderMode = 0;
  GlobalModelFlag = 0;
  OverrideColour = 0;
  EnvMapMode = 0;
  CurrentViewIndex = 0;
  for (int k = 0; k < 3; ++k) LevelDepthBiasDefaults[k] = 0;
  M3dRenderState.screenWidth = 640;
  M3dRenderState.screenHeight = 480;
  M3dRenderState.projScaleX = M3dRenderState.projScaleY = 4096;
  M3dRenderState.farClip = farDistance;
  M3dRenderState.faceMask = 0xFFFF0000u;
  M3dRenderState.modelIndex = 0;
  M3dRenderState.mirror = 0;
  M3dRenderState.colourTable = nullptr;
  M3dRenderState.colourCount = 0;
  for (int k = 0; k < 3; ++k) M3dRenderState.depthBias[k] = 0;
  cam = {};
  for (int k = 0; k < 3; ++k) cam.orientation[k][k] = 4096;
  vp = {640, 480, 0, 0, 50, farDistance, 4096, 0, 0, 0};
  // PrimPtr and PrimLimit must be set by now, since opening a view writes its draw area packet
  // there.
  M3d_BeginViewport(&cam, &vp, table + 2);
  for (int k = 0; k < 3; ++k) M3dRenderState.relPos[k] = 0;
}
