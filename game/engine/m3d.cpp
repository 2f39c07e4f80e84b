// The model renderer: views, culling, level of detail, object matrices and
// lighting per item; the host model drawer does the per-face work.
#include "game/engine/m3d.h"

#include <cstring>
#include <utility>

#include "game/editor/EditorGlobal.h"
#include "game/engine/db.h"
#include "game/engine/decomp.h"
#include "game/engine/item.h"
#include "game/engine/spool.h"
#include "game/engine/wibble.h"
#include "game/screens/video.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/d3dmodel.h"
#include "pc/debug.h"
#include "pc/fixedPoly.h"
#include "pc/fixmath.h"
#include "pc/geocop.h"
#include "pc/matrix.h"
#include "pc/zvstub.h"

int16_t M3dShadeVector[3] = {0, 0, 0};
M3dViewport M3dDefaultViewport = {640, 480, 0, 0, 50, 8048, 4096, 320, 320, 240};

M3dRenderStateRecord M3dRenderState = {640, 480, 4096, 4096, &M3dDefaultViewport, 8048, 6000,
                                       6000, 1, 1, 0x80000000u};

uint32_t M3dEffectWord = 0xFFFF;
uint32_t M3dWireframeFlag = 0;

namespace {

// One register set is shared by culling, lighting and transforms. Each GeoCop call works on what
// was loaded last and overwrites its results, so they must be copied out before the next call.
GeoCopRegisterFile& R = GeoCopRegisters;

inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline int16_t S16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
inline int32_t S32(const uint8_t* p) {
  int32_t v;
  // Model data gives no alignment guarantee to a 32-bit read, and a copy works at any address.
  std::memcpy(&v, p, 4);
  return v;
}

// Writes a draw-area packet for the rectangle (device pixels) at PrimPtr and
// links it at the head of entry; nothing when the primitive area is full.
void AddDrawArea(OTEntry* entry, int32_t x, int32_t y, int32_t w, int32_t h, float depth) {
  if (entry == nullptr) return;
  uint8_t* p = static_cast<uint8_t*>(DB_AllocPrim(PRIMSIZE_DRAWAREA));
  if (p == nullptr) return;
  const uint32_t sw = static_cast<uint32_t>(M3dRenderState.screenWidth ? M3dRenderState.screenWidth : 1);
  const uint32_t sh = static_cast<uint32_t>(M3dRenderState.screenHeight ? M3dRenderState.screenHeight : 1);
  // The packet holds the rectangle in a 512 by 240 space, whatever the device size. On a 640 by
  // 480 screen, x = 320 becomes 256 and y = 240 becomes 120.
  const int16_t rect[4] = {
      static_cast<int16_t>(static_cast<uint32_t>(x) * 512u / sw),
      static_cast<int16_t>(static_cast<uint32_t>(y) * 240u / sh),
      static_cast<int16_t>(static_cast<uint32_t>(w) * 512u / sw),
      static_cast<int16_t>(static_cast<uint32_t>(h) * 240u / sh),
  };
  std::memset(p, 0, PRIMSIZE_DRAWAREA);
  Prim_SetDrawArea(p, rect);
  std::memcpy(p + 16, &depth, 4);
  FixedPoly_AddPrim(entry, p);
}

bool EntryIsOrderingTable(const OTEntry* entry) {
  return pDoubleBuffer != nullptr && entry == pDoubleBuffer->orderingTable;
}

uint16_t Clamp16(int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v)); }

// Steps 3 to 6 of opening a view; projDistance is given.
void SetupProjectionAndPlanes(M3dCamera* cam, M3dViewport* vp) {
  M3dRenderStateRecord& S = M3dRenderState;
  vp->centreX = static_cast<uint16_t>((vp->left + vp->right) >> 1);
  vp->centreY = static_cast<uint16_t>((vp->top + vp->bottom) >> 1);
  const uint32_t H = vp->projDistance;
  const int32_t width = vp->right - vp->left;
  auto sq = [](uint32_t v) { return static_cast<int32_t>(v * v); };
  // A zero length yields a zero component instead of a division fault.
  auto div = [](uint32_t a, uint32_t b) { return static_cast<int16_t>(b ? a / b : 0); };
  ClipPlane* P = S.planes;
  // A point is inside a plane when normal times point plus d is not negative. These two keep z at
  // most far and at least near, with normals in 4.12.
  P[0] = {0, 0, -4096, static_cast<int16_t>(vp->far)};
  P[1] = {0, 0, 4096, static_cast<int16_t>(-vp->near)};
  const uint32_t w = (static_cast<uint32_t>(width) & 0x1FFFFF) >> 1;
  const uint32_t wz = static_cast<uint32_t>(width) * 2048u;
  {
    // The side planes pass through the eye, so d is 0 and only the direction needs normalising.
    // With width 640, H = 320 and projScaleY = 4096, both legs are 320 and L is 452, which gives
    // (0, 2899, 2899), a 45 degree plane. The next block does the same for x.
    const uint32_t a = static_cast<uint32_t>(S.projScaleY) * H;
    const uint32_t L = static_cast<uint32_t>(Math_SqrtInt(sq(w) + sq(a >> 12)));
    P[2] = {0, div(a, L), div(wz, L), 0};
    P[3] = {0, static_cast<int16_t>(-div(a, L)), div(wz, L), 0};
  }
  {
    const uint32_t b = static_cast<uint32_t>(S.projScaleX) * H;
    const uint32_t L = static_cast<uint32_t>(Math_SqrtInt(sq(w) + sq(b >> 12)));
    P[4] = {div(b, L), 0, div(wz, L), 0};
    P[5] = {static_cast<int16_t>(-div(b, L)), 0, div(wz, L), 0};
  }
  {
    // Planes 6 to 9 leave out the projection scales and use the viewport's real half sizes. For a
    // height of 480 and H = 320, h is 240 and L is 400, so the normal is (0, 3276, 2457).
    const uint32_t h = static_cast<uint32_t>((vp->bottom - vp->top) >> 1);
    const uint32_t L = static_cast<uint32_t>(Math_SqrtInt(sq(h) + sq(H)));
    P[6] = {0, div(H << 12, L), div(h << 12, L), 0};
    P[7] = {0, static_cast<int16_t>(-div(H << 12, L)), div(h << 12, L), 0};
  }
  {
    const uint32_t w2 = static_cast<uint32_t>(width >> 1);
    const uint32_t L = static_cast<uint32_t>(Math_SqrtInt(sq(w2) + sq(H)));
    P[8] = {div(H << 12, L), 0, div(w2 << 12, L), 0};
    P[9] = {static_cast<int16_t>(-div(H << 12, L)), 0, div(w2 << 12, L), 0};
  }
  std::memcpy(R.rotMatrix, cam->orientation, sizeof R.rotMatrix);
  // Turns the first six normals by the camera's orientation from view space to world space, so
  // culling can compare them with world positions directly. Planes 0 to 2 go to normalsA and 3 to
  // 5 to normalsB, the layout the chain renderers load.
  for (int k = 0; k < 6; ++k) {
    R.vector0 = {P[k].x, P[k].y, P[k].z, 0};
    GeoCop_RotTimesV0();
    int16_t* out = k < 3 ? S.normalsA[k] : S.normalsB[k - 3];
    out[0] = R.result1;
    out[1] = R.result2;
    out[2] = R.result3;
  }
  R.projDistance = H;
  R.screenOffsetX = vp->centreX;
  R.screenOffsetY = vp->centreY;
  // For a pure rotation the transpose is the inverse, so this gives the world-to-view matrix
  // without a real inversion.
  Matrix_Transpose(cam->orientation, cam->view);
  std::memcpy(cam->scaledView, cam->view, sizeof cam->view);
  // Only the x and y rows take the projection scale. Row 2 stays as it is, so view depth keeps
  // world units for clipping and level of detail. A scale of 4096 changes nothing and 2048 halves
  // a row.
  for (int c = 0; c < 3; ++c) {
    cam->scaledView[0][c] = static_cast<int16_t>((cam->view[0][c] * S.projScaleX) >> 12);
    cam->scaledView[1][c] = static_cast<int16_t>((cam->view[1][c] * S.projScaleY) >> 12);
  }
}

int32_t PosAxis(const CItem* item, int k) {
  return k == 0 ? item->mPos.x : (k == 1 ? item->mPos.y : item->mPos.z);
}

bool AnglesZero(const CItem* item) {
  return item->mAngles.x == 0 && item->mAngles.y == 0 && item->mAngles.z == 0;
}

// objectRot and the object-to-view matrix of a static or list item.
void BuildItemMatrix(const CItem* item, int16_t objectRot[3][3]) {
  M3dRenderStateRecord& S = M3dRenderState;
  const M3dCamera* cam = S.camera;
  const bool scaled = item->mItemFlags & ITEM_SCALED;
  // Unrotated items skip the matrix product. Any scale then goes into the object matrix alone,
  // while objectRot stays the identity.
  if (AnglesZero(item)) {
    std::memcpy(S.objectMatrix.m, cam->scaledView, sizeof S.objectMatrix.m);
    if (scaled) Matrix_ScaleColumns(item->mScale, S.objectMatrix.m);
    Matrix_Identity(objectRot);
    return;
  }
  const int16_t angles[3] = {item->mAngles.x, item->mAngles.y, item->mAngles.z};
  Matrix_FromAnglesB(angles, objectRot);
  // On this path the scale goes into objectRot before the product, so it reaches the object matrix
  // and also the rotation returned for lighting.
  if (scaled) Matrix_ScaleColumns(item->mScale, objectRot);
  std::memcpy(R.rotMatrix, cam->scaledView, sizeof R.rotMatrix);
  // Forms scaledView times objectRot one column at a time: a column is loaded into the result
  // registers, rotated in place and stored as the same column of the object matrix.
  for (int c = 0; c < 3; ++c) {
    R.result1 = objectRot[0][c];
    R.result2 = objectRot[1][c];
    R.result3 = objectRot[2][c];
    GeoCop_RotTimesResults();
    S.objectMatrix.m[0][c] = R.result1;
    S.objectMatrix.m[1][c] = R.result2;
    S.objectMatrix.m[2][c] = R.result3;
  }
}

void SetColourTable(uint32_t region) {
  const SpoolRegion& r = SpoolRegions[region];
  M3dRenderState.colourTable = r.colours;
  M3dRenderState.colourCount = 0;
  // The count stays 0 unless the table lies inside the region's data with at least 8 bytes before
  // it, so reading the size word in front cannot leave the block.
  if (r.colours && r.data && r.colours >= r.data + 8 && r.colours <= r.data + r.size) {
    // The chunk's size word stands right before its payload.
    uint32_t size = static_cast<uint32_t>(S32(r.colours - 4));
    uint32_t room = static_cast<uint32_t>(r.data + r.size - r.colours);
    if (size > room) size = room;
    // Four bytes make one colour and at most 256 are used: a size of 64 gives 16 colours, and 1200
    // gives 300, cut to 256.
    M3dRenderState.colourCount = size / 4 > 256 ? 256 : size / 4;
  }
}

// Draws one model with the state's render flags and the given extras.
void Draw(const uint8_t* model, uint32_t extras, bool restore) {
  D3DModel_DrawModel(model, M3dRenderState.renderFlags | extras);
  // The model flag lasts for one draw. Callers compute ModelFlagExtra as an argument, so it is
  // read before this reset.
  if (restore) GlobalModelFlag = M3dRenderState.savedModelFlag;
}

uint32_t ModelFlagExtra() { return GlobalModelFlag ? uint32_t{RF_MODEL_FLAG} : 0u; }

// Level-of-detail threshold for one model's distance D.
int32_t LodThreshold(int32_t D, bool negativeForm) {
  // The threshold grows with the projection distance, so a narrower lens keeps detailed models
  // further out. With H = 320 and D = 600 it is 192000 / 191 = 1005.
  const int32_t H = M3dRenderState.viewport->projDistance;
  if (!negativeForm) return (H * D) / 191;
  const int16_t k = static_cast<int16_t>((H * D) / 191);
  // A negative D selects a threshold that also scales with farClip. The leading minus makes the
  // result positive again, so it compares with view depth like the plain form.
  return -((M3dRenderState.farClip * k) >> 10);
}

void RenderStaticItem(CItem* item) {
  M3dRenderStateRecord& S = M3dRenderState;
  M3dCamera* cam = S.camera;
  M3dViewport* vp = S.viewport;
  const uint8_t* model = M3d_ItemModel(item);
  if (model == nullptr) return;
  const uint16_t mflags = U16(model);
  if (mflags & MODEL_DRAWS_NOTHING) return;
  if (mflags & MODEL_MOVIE_SCREEN) MovieScreenFlag = 1;
  // Holds for this item only: Draw puts the saved value back, and M3d_RenderSuper resets it before
  // the next item in case this one returns without drawing.
  if (mflags & MODEL_SETS_MODEL_FLAG) GlobalModelFlag = 1;
  if (EnvMapMode & 1) {
    S.renderFlags |= RF_ENVMAP;
    S.envMapValues[0] = EnvMapValues[0];
    S.envMapValues[1] = EnvMapValues[1];
  }

  int32_t d[3];
  for (int k = 0; k < 3; ++k) d[k] = (PosAxis(item, k) >> 12) - cam->position[k];
  std::memcpy(R.rotMatrix, cam->scaledView, sizeof R.rotMatrix);
  R.translation[0] = R.translation[1] = R.translation[2] = 0;
  // The vector registers are 16 bits wide, so the offset from the camera must fit that range in
  // whole units on each axis.
  R.vector0 = {static_cast<int16_t>(d[0]), static_cast<int16_t>(d[1]), static_cast<int16_t>(d[2]), 0};
  GeoCop_RotTimesV0();
  // Copied at once, because building the item's matrix below reuses the same registers.
  const int32_t viewPos[3] = {R.accum1, R.accum2, R.accum3};
  for (int k = 0; k < 3; ++k) S.relPos[k] = d[k];

  // Level of detail.
  const int32_t z = viewPos[2];
  // The sign of the first model's distance chooses the threshold form for the whole chain of
  // levels.
  const bool negativeForm = S16(model + 24) < 0;
  const uint32_t modelCount = Spool_ModelCount(item->mRegion);
  // Follows the chain from the most detailed model until the depth fits. At z = 1200 with H = 320,
  // distance 600 gives 1005 and is passed over, then 900 gives 1507 and is drawn. The step limit
  // ends a chain that loops back on itself.
  for (uint32_t steps = 0;; ++steps) {
    if (z <= LodThreshold(S16(model + 24), negativeForm)) break;
    const uint16_t next = U16(model + 26);
    if (next == 0xFFFF || steps >= modelCount) return;  // too far for the last level
    model = Spool_ModelAt(item->mRegion, next);
    if (model == nullptr) return;
  }

  const int32_t radius = S32(model + 8) >> 12;
  // Simplified drawing needs a small, unrotated model without tint or light (0x480 is ITEM_TINTED
  // and ITEM_LIT), whose near side lies beyond a tenth of the far distance. With far = 8048 that
  // is more than 804 units.
  S.simplified = U16(model + 2) <= 100 && !(U16(model) & MODEL_NEVER_SIMPLIFIED) &&
                 !(item->mItemFlags & 0x480) && z - radius > vp->far / 10 && AnglesZero(item);

  int16_t objectRot[3][3];
  BuildItemMatrix(item, objectRot);
  SetColourTable(item->mRegion);

  if ((U16(model) & MODEL_LIT) || (item->mItemFlags & ITEM_LIT)) {
    const LightRecord* light = item->mLightMatrix ? item->mLightMatrix : &DefaultLightRecord;
    int16_t dirs[3][3];
    std::memcpy(dirs, light->directions, sizeof dirs);
    // Multiplying the directions by the object's rotation lets the model's own normals be lit
    // without rotating each one. For zero angles the rotation is the identity, so the step is
    // skipped.
    if (!AnglesZero(item)) Matrix_Multiply(dirs, dirs, objectRot);
    // The directions go into colourMatrix and the colours into lightMatrix. Both registers held
    // the cull planes before, so lighting must come after the culling call.
    std::memcpy(R.colourMatrix, dirs, sizeof R.colourMatrix);
    std::memcpy(R.lightMatrix, light->colours, sizeof R.lightMatrix);
    GeoCop_LoadBackColour(light->back);
    // The normals follow the 28-byte header and a table of 8-byte records. With 10 records they
    // start at offset 108.
    D3DModel_LightNormals(model + 28 + 8 * U16(model + 2), U16(model + 4), nullptr, 0);
  }

  const bool noFog = item->mItemFlags & ITEM_NO_FOG;
  const uint16_t savedFar = vp->far;
  // The viewport is shared by the whole chain, so the pushed-out far distance is undone after the
  // draw. The render flag needs no undoing, as it is rebuilt for each item.
  if (noFog) {
    S.renderFlags |= RF_NO_FOG;
    S.mirror = 0;
    S.fogStart = 0x7FFF;
    vp->far = 0x7FFF;
  }
  const int8_t b0 = static_cast<int8_t>(item->mLightRGB[0]);
  const int8_t b1 = static_cast<int8_t>(item->mLightRGB[1]);
  const int8_t b2 = static_cast<int8_t>(item->mLightRGB[2]);
  // The bytes are signed and count in steps of 32, so -2 gives a bias of -64. Zero keeps the
  // level's default. The second and third bytes go to slots 2 and 1, not in order.
  if (b0) S.depthBias[0] = static_cast<int16_t>(b0 * 32);
  if (b1) S.depthBias[2] = static_cast<int16_t>(b1 * 32);
  if (b2) S.depthBias[1] = static_cast<int16_t>(b2 * 32);

  if (!S.simplified && AnglesZero(item) && !(item->mItemFlags & ITEM_SCALED)) {
    M3d_DrawModelC(model);
  } else if (!S.simplified) {
    // Only the full transform path gets the view-space position here. Unrotated and simplified
    // draws leave the translation zeroed above, and the camera offset is in relPos.
    std::memcpy(R.translation, viewPos, sizeof R.translation);
    M3d_DrawModelA(model);
  } else {
    M3d_DrawModelB(model);
  }

  for (int k = 0; k < 3; ++k) S.depthBias[k] = LevelDepthBiasDefaults[k];
  if (noFog) {
    S.fogStart = S.fogStartSetting;
    vp->far = savedFar;
  }
}

}  // namespace

bool M3d_RegionUsable(uint32_t region) {
  // The range test has to come first, since an item's region byte can be 255 for none and would
  // index past the table.
  if (region >= static_cast<uint32_t>(MAXPSXS)) return false;
  const SpoolRegion& r = SpoolRegions[region];
  return (r.state == SPOOL_STATE_PROCESSED || r.state == SPOOL_STATE_DIRECT) &&
         r.modelTable != nullptr;
}

const uint8_t* M3d_ItemModel(const CItem* item) {
  if (item == nullptr || !M3d_RegionUsable(item->mRegion)) return nullptr;
  return Spool_ModelAt(item->mRegion, item->mModelIndex);
}

// ---- Views ----

void M3d_BeginViewport(M3dCamera* camera, M3dViewport* viewport, OTEntry* entry) {
  M3dRenderStateRecord& S = M3dRenderState;
  S.prevTick = S.curTick;
  S.curTick = TickCounters.game.load(std::memory_order_relaxed);
  // Counts game ticks that had a view, not views: a second viewport opened in the same tick leaves
  // the counter alone. This also runs when the camera or viewport is null.
  if (S.curTick != S.prevTick) ++S.viewFrames;
  if (camera == nullptr || viewport == nullptr) return;
  S.camera = camera;
  S.viewport = viewport;
  S.entry = entry;
  // Must be set before the planes are built, because the far plane takes its distance from it.
  viewport->far = Clamp16(S.farClip);

  const float depth = EntryIsOrderingTable(entry) ? -1.0f : static_cast<float>(viewport->near) / 1.0f;
  // In mode 0 the view opens with the full screen and M3d_EndViewport adds the viewport rectangle.
  // In the other modes the two rectangles swap places.
  if (RenderMode == 0) {
    AddDrawArea(entry, 0, 0, S.screenWidth, S.screenHeight, depth);
  } else {
    AddDrawArea(entry, viewport->left, viewport->top, viewport->right - viewport->left,
                viewport->bottom - viewport->top, depth);
  }

  // The half width in 20.12 is divided by the lens over the horizontal scale. For width 640, lens
  // 4096 and scale 4096, 1310720 / 4096 gives a projection distance of 320. A zero divisor is
  // replaced by 1 and the result is clamped to 16 bits.
  const int32_t half = ((viewport->right - viewport->left) >> 1) << 12;
  int32_t den = S.projScaleX ? (static_cast<int32_t>(viewport->lens) << 12) / S.projScaleX : 0;
  if (den == 0) den = 1;
  viewport->projDistance = Clamp16(half / den);
  SetupProjectionAndPlanes(camera, viewport);

  // Texture and colour animation of the level's regions.
  M3d_UpdateColourPulse(EnviroSlots[0]);
  M3d_UpdateColourPulse(EnviroSlots[1]);
  M3d_UpdateColourPulse(ExtraRegionIndex);
  M3d_UpdateTextureWibble(ExtraRegionIndex);
  M3d_UpdateTextureWibble(Spool_FindRegion("items"));

  for (int k = 0; k < 3; ++k) S.cameraUp[k] = static_cast<int16_t>(-camera->orientation[1][k]);
  S.levelHeightDiff = (LevelHeights[1] >> 12) - camera->position[1];
}

// Swaps the camera inside the viewport already open: the projection and planes are rebuilt, but no
// draw area is added, no tick is counted and no texture animation advances.
void M3d_SetCamera(M3dCamera* camera) {
  M3dRenderStateRecord& S = M3dRenderState;
  M3dViewport* vp = S.viewport;
  if (camera == nullptr || vp == nullptr) return;
  S.camera = camera;
  vp->far = Clamp16(S.farClip);
  const int32_t lens = vp->lens ? vp->lens : 1;
  const int32_t sx = S.projScaleX ? S.projScaleX : 4096;
  const int64_t pd = ((static_cast<int64_t>((((vp->right - vp->left) >> 1) << 12) / lens)) << 12) / sx;
  vp->projDistance = Clamp16(pd);
  SetupProjectionAndPlanes(camera, vp);
}

void M3d_EndViewport() {
  M3dRenderStateRecord& S = M3dRenderState;
  M3dViewport* vp = S.viewport;
  if (vp == nullptr || S.entry == nullptr) return;
  // 16380 is 4 times 4095, so this is the depth Entry2D computes for the table's last entry, the
  // one used below.
  const float depth =
      EntryIsOrderingTable(S.entry) ? -1.0f : static_cast<float>(vp->near) / 16380.0f;
  OTEntry* last = S.entry + 4095;
  if (RenderMode == 0) {
    AddDrawArea(last, vp->left, vp->top, vp->right - vp->left, vp->bottom - vp->top, depth);
  } else {
    AddDrawArea(last, 0, 0, S.screenWidth, S.screenHeight, depth);
  }
}

// ---- Chains ----

void M3d_RenderSuper(CItem* first) {
  M3dRenderStateRecord& S = M3dRenderState;
  if (first == nullptr || S.camera == nullptr || S.viewport == nullptr) return;
  // The cull call reads the plane normals from these registers, so they are loaded anew for each
  // chain: lighting in an earlier chain may have overwritten them.
  std::memcpy(R.colourMatrix, S.normalsA, sizeof R.colourMatrix);
  std::memcpy(R.lightMatrix, S.normalsB, sizeof R.lightMatrix);
  R.backColour[0] = S.planes[0].d >> 1;
  R.backColour[1] = S.planes[1].d >> 1;
  R.backColour[2] = 0;

  uint32_t mask;
  // Baddies are tested against the first view's hide bit in every view. Other lists use the bit of
  // the current view, and an index above 1 gives an empty mask that hides nothing.
  if (first == BaddyList)
    mask = ITEM_HIDDEN_VIEW0;
  else
    mask = CurrentViewIndex == 0 ? ITEM_HIDDEN_VIEW0 : (CurrentViewIndex == 1 ? ITEM_HIDDEN_VIEW1 : 0);
  ZVSTUB_CullItems(first, mask);

  const bool environment = first == EnviroItemList;
  // The environment slots animate their textures when their list is drawn, while M3d_BeginViewport
  // handles the other regions.
  if (environment) {
    M3d_UpdateTextureWibble(EnviroSlots[0]);
    M3d_UpdateTextureWibble(EnviroSlots[1]);
  }

  for (int k = 0; k < 3; ++k) S.depthBias[k] = LevelDepthBiasDefaults[k];
  S.fogStart = S.fogStartSetting;
  S.fogShift = S.fogShiftSetting;
  S.mirror = 0;
  S.savedModelFlag = GlobalModelFlag;

  for (CItem* item = first; item != nullptr; item = item->mNext) {
    // Undoes a flag set by the previous item's model, which could otherwise leak when that item
    // returned early.
    GlobalModelFlag = S.savedModelFlag;
    if ((item->mItemFlags & ITEM_CULLED) || !M3d_RegionUsable(item->mRegion)) continue;
    S.renderFlags = environment ? uint32_t{RF_ENVIRONMENT} : 0u;
    S.modelIndex = item->mModelIndex;

    // Builds a mask for the face flags: the high half is ANDed and the low half ORed. Light sets
    // bit 0x0004 and tint sets 0x0008, and either one alone also clears the other's bit.
    uint32_t andHalf = 0xFFFF, orHalf = 0;
    const uint16_t f = item->mItemFlags;
    if (f & ITEM_LIT) {
      if (f & ITEM_TINTED) {
        orHalf |= 0x000C;
      } else {
        andHalf &= 0xFFF7;
        orHalf |= 0x0004;
      }
    } else if (f & ITEM_TINTED) {
      S.tint = item->mColour;
      andHalf &= ~0x0004u;
      orHalf |= 0x0008;
    }
    orHalf &= ~0x0002u;
    andHalf |= 0x0021;
    // A lit item gives 0xFFF70004 and a tinted one 0xFFFB0008.
    uint32_t mask32 = andHalf << 16 | orHalf;
    // Semi-transparency replaces the two blend bits with the item's own and sets 0x0040. A tinted
    // item with mBlendMode 0x0080 ends with 0xFFFB00C8.
    if (f & ITEM_SEMI_TRANS) mask32 = (mask32 & ~0x0180u) | 0x0040 | (item->mBlendMode & 0x0180);
    S.faceMask = mask32;
    S.secondPass = f & ITEM_SECOND_DARK_PASS;

    if (f & ITEM_ANIMATED) {
      CSuper* super = static_cast<CSuper*>(item);
      const bool player = static_cast<CItem*>(MechList) == item;
      // The first skater is measured against level height 0 and the other animated items against
      // height 1. It is recomputed per item because the state is shared.
      S.levelHeightDiff = (LevelHeights[player ? 0 : 1] >> 12) - S.camera->position[1];
      if (super->mSkaterMarker) S.renderFlags |= RF_SKATER;
      M3d_RenderSuperModel(super);
      // Draws the same pose again with a fixed dark tint. The tint flag is forced on for that pass
      // only, and the item's flags and M3dEffectWord are put back so that the next item draws
      // normally.
      if (S.secondPass) {
        const uint16_t savedFlags = item->mItemFlags;
        item->mItemFlags |= ITEM_TINTED;
        S.tint = LevelIndex == 0 ? (8 | 13 << 8 | 10 << 16) : (32 | 32 << 8 | 34 << 16);
        M3dEffectWord = 0;
        item->mColour = S.tint;
        S.faceMask = (S.faceMask & ~(0x0004u << 16)) | 0x0008;
        M3d_RenderSuperModel(super);
        item->mItemFlags = savedFlags;
        M3dEffectWord = 0xFFFF;
      }
      continue;
    }
    RenderStaticItem(item);
  }
}

void M3d_RenderSuperList(CItem* first) {
  M3dRenderStateRecord& S = M3dRenderState;
  if (first == nullptr || S.camera == nullptr || S.viewport == nullptr) return;
  S.renderFlags = RF_LIST;
  // This path does not read mPos and zeroes the camera offset, so its items get orientation and
  // scale but no placement from the list.
  S.relPos[0] = S.relPos[1] = S.relPos[2] = 0;
  S.fogStart = 0x7FFF;
  S.mirror = 0;
  for (CItem* item = first; item != nullptr; item = item->mNext) {
    // 0x8001 is ITEM_CULLED and ITEM_HIDDEN_VIEW0. No culling runs here, so a culled bit left by
    // an earlier pass still counts.
    if ((item->mItemFlags & 0x8001) || !M3d_RegionUsable(item->mRegion)) continue;
    const uint8_t* model = M3d_ItemModel(item);
    if (model == nullptr) continue;
    // ANDs with all ones and ORs with nothing, so the face flags pass unchanged.
    S.faceMask = 0xFFFF0000u;
    S.modelIndex = item->mModelIndex;
    int16_t objectRot[3][3];
    BuildItemMatrix(item, objectRot);
    SetColourTable(item->mRegion);
    if (AnglesZero(item))
      M3d_DrawListModelB(model);
    else
      M3d_DrawListModel(model);
  }
  S.fogStart = S.fogStartSetting;
}

// Per-level light rows for levels 10 to 12 (directions, colours, back colour).
namespace {
const LightRecord LevelLights[3] = {
    {{0, 4096, 0, 0, -4096, 0, -2598, 0, 3166},
     {1600, 3219, 3904, 1500, 3125, 3477, 1400, 3328, 3477},
     {1664, 1536, 1344}},
    {{0, 4096, 0, 0, -4096, 0, 4017, 0, -799},
     {1764, 4864, 1536, 1858, 4654, 1536, 2048, 4444, 1536},
     {1344, 1344, 1536}},
    {{0, 4096, 0, 0, -4096, 0, 4017, 0, -799},
     {1764, 4864, 1536, 1858, 4654, 1536, 2048, 4444, 1536},
     {1344, 1344, 1536}},
};

// Applying it twice restores the column, which is how the super renderers undo mirroring.
void NegateColumn(int16_t (*m)[3], int c) {
  for (int r = 0; r < 3; ++r) m[r][c] = static_cast<int16_t>(-m[r][c]);
}

// The super's view matrix: scaledView times its orientation, and its
// camera-relative position in view space.
void SuperViewMatrix(const CSuper* item) {
  M3dRenderStateRecord& S = M3dRenderState;
  const int16_t (*orient)[3] = item->mObjectMatrix.m;
  const M3dCamera* cam = S.camera;
  std::memcpy(R.rotMatrix, cam->scaledView, sizeof R.rotMatrix);
  for (int c = 0; c < 3; ++c) {
    R.result1 = orient[0][c];
    R.result2 = orient[1][c];
    R.result3 = orient[2][c];
    GeoCop_RotTimesResults();
    S.superMatrix.m[0][c] = R.result1;
    S.superMatrix.m[1][c] = R.result2;
    S.superMatrix.m[2][c] = R.result3;
  }
  int32_t d[3];
  for (int k = 0; k < 3; ++k) d[k] = (PosAxis(item, k) >> 12) - cam->position[k];
  // Relies on rotMatrix still holding scaledView from the loop above. The offset must again fit 16
  // bits, while the 32-bit accumulators keep the full result for the translation.
  R.vector0 = {static_cast<int16_t>(d[0]), static_cast<int16_t>(d[1]), static_cast<int16_t>(d[2]), 0};
  GeoCop_RotTimesV0();
  S.superMatrix.t[0] = R.accum1;
  S.superMatrix.t[1] = R.accum2;
  S.superMatrix.t[2] = R.accum3;
}

// A mirrored super is drawn with its x column negated (the caller negates it
// back) and the mirror flag set. Returns whether it is mirrored.
bool MirrorAndViewMatrix(CSuper* item) {
  const bool mirrored = item->mMirrorFlags & 2;
  M3dRenderState.mirror = mirrored ? 1 : 0;
  // Changes the item's own matrix, so each caller has to negate the column back on every way out,
  // including the early return for a missing pose. Otherwise the item would flip from one draw to
  // the next.
  if (mirrored) NegateColumn(item->mObjectMatrix.m, 0);
  SuperViewMatrix(item);
  return mirrored;
}

// The pose of the item's parts: its tween when tweened, else its animation
// frame's (null when that has none).
const CompactTransform* PosedParts(CSuper* item) {
  return (item->mItemFlags & ITEM_TWEENED) ? item->mTweenTransforms : Decomp_GetAnimTransform(item);
}

// A skater's part takes the transform its remap table names; any other
// super with a render order (a menu's preview) the animation part that
// order gives it: a built custom body's parts are not in animation order.
uint32_t PartRecord(const CSuper* item, const CVesk* skater, uint32_t part, uint32_t count) {
  if (skater != nullptr) {
    // The remapped index is checked against the part count before it is used, so a bad entry
    // cannot read past the pose. With 18 parts, an entry of 20 for part 3 falls back to 3.
    const bool mapped = part < static_cast<uint32_t>(VESK_MAX_PARTS) && skater->mPartRemap[part] < count;
    return mapped ? skater->mPartRemap[part] : part;
  }
  if (item->mUseAnimOrder && part < static_cast<uint32_t>(RENDER_ORDER_COUNT) && item->mRenderOrder[part] < count)
    return item->mRenderOrder[part];
  return part;
}
}  // namespace

// Animated items are drawn part by part from their pose.
void M3d_RenderSuperModel(CSuper* item) {
  M3dRenderStateRecord& S = M3dRenderState;
  if (item == nullptr || S.camera == nullptr) return;
  const bool usable = M3d_RegionUsable(item->mRegion);
  ZV_ASSERT(usable, "Tried to render superitem\twithout PSX");
  if (!usable) return;  // nothing to draw the parts from
  const SpoolRegion& region = SpoolRegions[item->mRegion];
  // The plain path needs a region with its fixup flag set and an item that is not lit, tinted or
  // semi-transparent, the three bits in 0x0C80.
  const bool simplified = region.fixupFlag != 0 && !(item->mItemFlags & 0x0C80);

  int16_t (*orient)[3] = item->mObjectMatrix.m;
  const bool mirrored = MirrorAndViewMatrix(item);
  ZV_ASSERT(item->mModelIndex == 0, "I thought the model number was always 0 for a superitem");

  const uint32_t count = region.partCount;
  const CompactTransform* parts = PosedParts(item);
  if (parts == nullptr) {
    // No pose for this animation and frame: the item is not drawn.
    if (mirrored) NegateColumn(orient, 0);
    return;
  }

  const LightRecord* light = item->mLightMatrix ? item->mLightMatrix : &DefaultLightRecord;
  int16_t dirs[3][3];
  std::memcpy(dirs, light->directions, sizeof dirs);
  // Uses the orientation with any mirroring still applied, so the light directions match the
  // mirrored part normals.
  Matrix_Multiply(dirs, dirs, orient);
  SetColourTable(item->mRegion);

  const CVesk* skater = item->mSkaterMarker ? static_cast<const CVesk*>(item) : nullptr;
  // Only rows 10 to 12 of the per-level table exist.
  const LightRecord* levelLight =
      (LevelIndex >= 10 && LevelIndex <= 12) ? &LevelLights[LevelIndex - 10] : nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* model = Spool_ModelAt(item->mRegion, i);
    if (model == nullptr) continue;
    // The mask has 32 bits and a shift by 32 or more is undefined, so later parts can't be hidden
    // this way.
    const bool hidden = i < 32 && ((item->mHiddenParts >> i) & 1);
    // The part's transform and hidden state pass to the drawer through shared state, so they must
    // be set before its lighting and drawing calls.
    S.partTransform = parts[PartRecord(item, skater, i, count)];
    S.hiddenPart = hidden ? 1u : 0u;
    if ((U16(model) & MODEL_LIT) || (item->mItemFlags & ITEM_LIT)) {
      // Levels 10 to 12 replace only the colours and the back colour. The directions still come
      // from the item's own record.
      const LightRecord* l = levelLight ? levelLight : light;
      std::memcpy(R.lightMatrix, l->colours, sizeof R.lightMatrix);
      GeoCop_LoadBackColour(l->back);
      D3DModel_LightNormals(model + 28 + 8 * U16(model + 2), U16(model + 4), &dirs[0][0], i == 0 ? 1u : 0u);
    }
    // The top bit suppresses drawing, but the part's state and lighting are already computed at
    // this point.
    if (item->mDrawControl & 0x80000000u) continue;
    uint32_t partFlags = 0;
    if (skater != nullptr && (static_cast<int32_t>(i) == skater->mSpecialParts[0] ||
                              static_cast<int32_t>(i) == skater->mSpecialParts[1])) {
      partFlags |= RF_SPECIAL_PART;
    }
    if (i == 0) partFlags |= RF_FIRST_PART;
    if (hidden) partFlags |= RF_TRANSFORM_ONLY;
    if (simplified)
      M3d_DrawSuperPartPlain(model, partFlags);
    else
      M3d_DrawSuperPart(model, partFlags);
  }
  if (mirrored) NegateColumn(orient, 0);
}

void M3d_RenderSuperList2(CItem* first) {
  M3dRenderStateRecord& S = M3dRenderState;
  if (first == nullptr || S.camera == nullptr || S.viewport == nullptr) return;
  std::memcpy(R.colourMatrix, S.normalsA, sizeof R.colourMatrix);
  std::memcpy(R.lightMatrix, S.normalsB, sizeof R.lightMatrix);
  R.backColour[0] = S.planes[0].d >> 1;
  R.backColour[1] = S.planes[1].d >> 1;
  R.backColour[2] = 0;
  // Every view index other than 0 tests the second view's bit here, unlike in M3d_RenderSuper.
  ZVSTUB_CullItems(first, CurrentViewIndex == 0 ? ITEM_HIDDEN_VIEW0 : ITEM_HIDDEN_VIEW1);

  for (int k = 0; k < 3; ++k) S.depthBias[k] = LevelDepthBiasDefaults[k];
  S.fogStart = S.fogStartSetting;
  S.fogShift = S.fogShiftSetting;
  S.mirror = 0;
  S.savedModelFlag = GlobalModelFlag;
  // Set once for the whole chain: this path applies no tint, light or blend setting per item.
  S.faceMask = 0xFFFF0000u;
  S.renderFlags = 0;
  for (CItem* item = first; item != nullptr; item = item->mNext) {
    // Only an animated item has the fields the part renderer reads.
    if ((item->mItemFlags & ITEM_CULLED) || !(item->mItemFlags & ITEM_ANIMATED)) continue;
    const bool player = static_cast<CItem*>(MechList) == item;
    S.levelHeightDiff = (LevelHeights[player ? 0 : 1] >> 12) - S.camera->position[1];
    M3d_RenderSuperModel2(static_cast<CSuper*>(item));
  }
}

void M3d_RenderSuperModel2(CSuper* item) {
  M3dRenderStateRecord& S = M3dRenderState;
  if (item == nullptr || S.camera == nullptr) return;
  const bool usable = M3d_RegionUsable(item->mRegion);
  ZV_ASSERT(usable, "Tried to render superitem\twithout PSX");
  if (!usable) return;
  const SpoolRegion& region = SpoolRegions[item->mRegion];

  int16_t (*orient)[3] = item->mObjectMatrix.m;
  const bool mirrored = MirrorAndViewMatrix(item);
  ZV_ASSERT(item->mModelIndex == 0, "I thought the model number was always 0 for a superitem");

  const uint32_t count = region.partCount;
  const CompactTransform* parts = PosedParts(item);
  if (parts == nullptr) {
    if (mirrored) NegateColumn(orient, 0);
    return;
  }
  SetColourTable(item->mRegion);
  const CVesk* skater = item->mSkaterMarker ? static_cast<const CVesk*>(item) : nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* model = Spool_ModelAt(item->mRegion, i);
    if (model == nullptr) continue;
    // A part counts as hidden through the item's mask or its model's own flag. It still goes to
    // the drawer, but for its transform only.
    const bool hidden = (i < 32 && ((item->mHiddenParts >> i) & 1)) || (U16(model) & MODEL_DRAWS_NOTHING);
    S.partTransform = parts[PartRecord(item, skater, i, count)];
    S.hiddenPart = hidden ? 1u : 0u;
    if (item->mDrawControl & 0x80000000u) continue;
    M3d_DrawSuperPart(model, (i == 0 ? uint32_t{RF_FIRST_PART} : 0u) | (hidden ? uint32_t{RF_TRANSFORM_ONLY} : 0u));
  }
  if (mirrored) NegateColumn(orient, 0);
}

void M3d_BuildObjectMatrix(CSuper* item) {
  if (item == nullptr) return;
  MatrixRecord& m = item->mObjectMatrix;
  // Bit 0 of mMirrorFlags picks the source of the rotation, the item's angles or a skater's
  // physics matrix. It is separate from bit 1, which mirrors at draw time.
  if (!(item->mMirrorFlags & 1)) {
    const int16_t angles[3] = {item->mAngles.x, item->mAngles.y, item->mAngles.z};
    Matrix_FromAnglesB(angles, m.m);
  } else if (item->mSkaterMarker) {
    // Only skaters carry the physics orientation.
    Matrix_Copy(static_cast<const CVesk*>(item)->mMatrix.m, m.m);
    NegateColumn(m.m, 1);
  }
  if (item->mItemFlags & ITEM_SCALED) Matrix_ScaleColumns(item->mScale, m.m);
  // The matrix translation is in whole units, so the 12 fraction bits of the position are dropped.
  for (int k = 0; k < 3; ++k) m.t[k] = PosAxis(item, k) >> 12;
}

// ---- Draw-model wrappers ----

void M3d_DrawModelA(const uint8_t* model) { Draw(model, ModelFlagExtra(), true); }
void M3d_DrawModelB(const uint8_t* model) { Draw(model, ModelFlagExtra(), true); }
void M3d_DrawModelC(const uint8_t* model) { Draw(model, ModelFlagExtra(), true); }
void M3d_DrawListModel(const uint8_t* model) { Draw(model, RF_LIST | ModelFlagExtra(), true); }
void M3d_DrawListModelB(const uint8_t* model) { Draw(model, RF_LIST | ModelFlagExtra(), true); }
void M3d_DrawSuperPart(const uint8_t* model, uint32_t partFlags) {
  Draw(model, partFlags | RF_PART | ModelFlagExtra() | (M3dRenderState.greyTint ? uint32_t{RF_GREY} : 0u), true);
}
// Passes neither the model flag nor the grey tint and leaves GlobalModelFlag as it is.
void M3d_DrawSuperPartPlain(const uint8_t* model, uint32_t partFlags) {
  Draw(model, partFlags | RF_PART, false);
}

// ---- 2D adders ----

namespace {

// Entry of the game table for a 2D depth, and the packet's depth float.
OTEntry* Entry2D(int32_t depth, float* z) {
  if (pDoubleBuffer == nullptr || pDoubleBuffer->gameTable == nullptr) return nullptr;
  // Four depth units share one of 4096 entries, and larger depths wrap: 40 gives entry 10, while
  // 16384 gives entry 0 again.
  const int32_t index = (depth >> 2) & 0xFFF;
  const float near = M3dRenderState.viewport ? M3dRenderState.viewport->near : 0;
  // The ordering table itself gets the marker -1. Otherwise the depth is near over distance: near
  // 50 at entry 10 gives 50 / 40 = 1.25. Entry 0 divides by 1 to avoid a division by zero.
  if (pDoubleBuffer->gameTable == pDoubleBuffer->orderingTable)
    *z = -1.0f;
  else if (index * 4 > 0)
    *z = near / static_cast<float>(index * 4);
  else
    *z = near / 1.0f;
  return pDoubleBuffer->gameTable + index;
}

void AddPolyLine(const int32_t* pts, int32_t colour, int32_t depth) {
  if (PrimPtr == nullptr || PrimPtr > PrimLimit) return;
  float z = 0;
  OTEntry* entry = Entry2D(depth, &z);
  if (entry == nullptr) return;
  // The entry is looked up before allocating, so no packet space is spent on a line that can't be
  // linked.
  uint8_t* p = static_cast<uint8_t*>(DB_AllocPrim(32));
  if (p == nullptr) return;
  // The colour is added to the command word, so it must stay within the low 24 bits or it would
  // change the command byte.
  const uint32_t w0 = 0x06000000u, w1 = 0x4C000000u + static_cast<uint32_t>(colour),
                 term = 0x55555555u;
  std::memcpy(p, &w0, 4);
  std::memcpy(p + 4, &w1, 4);
  for (int k = 0; k < 8; ++k) {
    const int16_t v = static_cast<int16_t>(pts[k]);
    std::memcpy(p + 8 + 2 * k, &v, 2);
  }
  std::memcpy(p + 24, &term, 4);
  std::memcpy(p + 28, &z, 4);
  FixedPoly_AddPrim(entry, p);
}

}  // namespace

void M3d_AddLine2D(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t depth) {
  if (x0 == x1 && y0 == y1) return;
  if (PrimPtr == nullptr || PrimPtr > PrimLimit) return;
  // With the ends ordered by x, only the first can cross the left edge and only the second the
  // right one.
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int32_t W = M3dRenderState.screenWidth, H = M3dRenderState.screenHeight;
  if (x1 < 0 || x0 > W) return;
  if (x0 < 0) {
    // Slides the end along the line to x = 0: from (-10, 0) to (30, 40) it moves to (0, 10). The
    // divisor can't be zero, since x0 is negative and x1 is not.
    y0 = y0 + (y1 - y0) * (0 - x0) / (x1 - x0);
    x0 = 0;
  }
  if (x1 > W) {
    y1 = y0 + (y1 - y0) * (W - x0) / (x1 - x0);
    x1 = W;
  }
  // Tested after the x clipping, because that may have moved both ends above or below the screen.
  if ((y0 < 0 && y1 < 0) || (y0 > H && y1 > H)) return;
  // Moves end a along the line toward b until it meets the edge. For a horizontal line x is kept,
  // which avoids dividing by zero.
  auto clipY = [&](int32_t& xa, int32_t& ya, int32_t xb, int32_t yb, int32_t edge) {
    if (yb != ya) xa = xa + (xb - xa) * (edge - ya) / (yb - ya);
    ya = edge;
  };
  if (y0 < 0) clipY(x0, y0, x1, y1, 0);
  if (y1 < 0) clipY(x1, y1, x0, y0, 0);
  if (y0 > H) clipY(x0, y0, x1, y1, H);
  if (y1 > H) clipY(x1, y1, x0, y0, H);

  float z = 0;
  OTEntry* entry = Entry2D(depth, &z);
  if (entry == nullptr) return;
  uint8_t* p = static_cast<uint8_t*>(DB_AllocPrim(PRIMSIZE_LINEF2));
  if (p == nullptr) return;
  const uint32_t w0 = 0x03000000u, w1 = 0x40000000u + static_cast<uint32_t>(colour);
  const int16_t xy[4] = {static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                         static_cast<int16_t>(x1), static_cast<int16_t>(y1)};
  std::memcpy(p, &w0, 4);
  std::memcpy(p + 4, &w1, 4);
  std::memcpy(p + 8, xy, 8);
  // The depth follows the two end points, at the offset where this packet size ends its
  // coordinates.
  std::memcpy(p + 16, &z, 4);
  FixedPoly_AddPrim(entry, p);
}

void M3d_AddTriangleOutline2D(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2, int32_t colour, int32_t depth) {
  // The first corner is repeated as the fourth point, which closes the outline with a single
  // three-segment line.
  const int32_t pts[8] = {x0, y0, x1, y1, x2, y2, x0, y0};
  AddPolyLine(pts, colour, depth);
}

void M3d_AddPolyLine2D(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t x3, int32_t y3, int32_t colour, int32_t depth) {
  const int32_t pts[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
  AddPolyLine(pts, colour, depth);
}

uint32_t M3d_Nop(uint32_t v) { return v; }

