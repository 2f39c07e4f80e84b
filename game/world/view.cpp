// The game view: each rendered frame moves the cameras, draws the level
// through camera 0 into the ordering table, then the panel, the in-level
// front end, the messages, the pause darkening and the screen flash. Also
// the level-flip mirror and the board bitmap loader.
#include <algorithm>
#include <cstring>

#include "game/editor/EditorGlobal.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/flash.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/m3dinit.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/engine/spool.h"
#include "game/engine/wibble.h"
#include "game/frontend/front.h"
#include "game/frontend/message.h"
#include "game/screens/video.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/skater/roster.h"
#include "game/skater/video.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/fixedPoly.h"
#include "pc/platform/gamemem.h"
#include "pc/wingl.h"

// The particle renderer's pass (the particle system's own module).
void Bit_RenderAll();

namespace {

// The projection of the level's standard view, drawn at lens 4096.
constexpr uint16_t STANDARD_PROJECTION = 3413;
// The projection each record is drawn with during a replay (0: the
// standard one); the record's own word holds the screen's projection once a
// view has begun.
uint16_t ViewProjection[NUM_VIEWPORT_RECTS] = {};

int32_t RecordIndex(const M3dViewport* record) {
  for (int32_t i = 0; i < NUM_VIEWPORT_RECTS; i++)
    if (record == &ViewportRects[i]) return i;
  return -1;
}

}  // namespace

// Record 0 starts as a full view so that frames before the first level have one.
M3dViewport ViewportRects[NUM_VIEWPORT_RECTS] = {{640, 480, 0, 0, 10, 30000, 4096, 3413, 320, 240}};
M3dCamera ViewCameras[NUM_CAMERA_VIEWS] = {};
int32_t DarkenLevel = 0;
int32_t ViewToggle = 0;
uint8_t ViewToggleArmed = 0;

namespace {

constexpr int32_t DARKEN_MAX = 40;
constexpr int32_t DARKEN_STEP = 4;
constexpr int32_t VIEW_TOGGLE_BUTTON = PAD_SELECT;
constexpr uint32_t ROSTER_FLAG_WIREFRAME = 256;

void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void PutS16(uint8_t* p, int32_t v) {
  const int16_t s = static_cast<int16_t>(v);
  std::memcpy(p, &s, 2);
}
int16_t GetS16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
int32_t GetS32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint32_t GetU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The view camera of viewport v from what its camera published.
M3dCamera* ViewCameraOf(int32_t v) {
  const CameraViewRecord& r = CameraViews[v];
  M3dCamera& c = ViewCameras[v];
  for (int i = 0; i < 3; i++) c.position[i] = r.eye[i];
  std::memcpy(c.orientation, r.matrix.m, sizeof c.orientation);
  return &c;
}

void MirrorS16(uint8_t* p, int32_t width) { PutS16(p, width - GetS16(p)); }

// The x offsets of a console packet's vertices; 0 ends the list.
const int* ConsoleXOffsets(uint8_t base) {
  static const int f3[] = {8, 12, 16, 0}, ft3[] = {8, 16, 24, 0}, f4[] = {8, 12, 16, 20, 0},
                   ft4[] = {8, 16, 24, 32, 0}, g3[] = {8, 16, 24, 0}, gt3[] = {8, 20, 32, 0},
                   g4[] = {8, 16, 24, 32, 0}, gt4[] = {8, 20, 32, 44, 0}, lf2[] = {8, 12, 0}, lg2[] = {8, 16, 0};
  switch (base) {
    case PRIM_F3: return f3;
    case PRIM_FT3: return ft3;
    case PRIM_F4: return f4;
    case PRIM_FT4: return ft4;
    case PRIM_G3: return g3;
    case PRIM_GT3: return gt3;
    case PRIM_G4: return g4;
    case PRIM_GT4: return gt4;
    case PRIM_LINEF2: return lf2;
    case PRIM_LINEG2: return lg2;
    default: return nullptr;
  }
}

void MirrorPacket(uint8_t* p, int32_t width) {
  const uint8_t code = p[7];
  if (code == PRIM_DXPOLY) {
    // Host polygons: 20.12 device x in each vertex.
    const int32_t n = GetS32(p + 20);
    if (n < 0 || n > 6) return;
    for (int32_t i = 0; i < n; i++) {
      uint8_t* x = p + PRIMSIZE_DXPOLY_HEADER + i * sizeof(FixedTLVertex);
      const int32_t v = GetS32(x);
      PutU32(x, static_cast<uint32_t>((width << 12) - v));
    }
    return;
  }
  if (code == PRIM_DXPOLYB) {
    // Float vertex batches: 28-byte vertices when textured, else 20.
    const int32_t n = GetS32(p + 20);
    if (n < 0 || n > 6) return;
    const size_t stride = GetU32(p + 16) != 0 ? 28 : 20;
    for (int32_t i = 0; i < n; i++) {
      uint8_t* x = p + PRIMSIZE_DXPOLY_HEADER + i * stride;
      float f;
      std::memcpy(&f, x, 4);
      f = static_cast<float>(width) - f;
      std::memcpy(x, &f, 4);
    }
    return;
  }
  if (code >= 0x80) return;
  const uint8_t base = code & 0xFC;
  if (base == PRIM_TILE || base == PRIM_TILE1 || base == PRIM_TILE8 || base == PRIM_TILE16) {
    MirrorS16(p + 8, width);
    return;
  }
  if (const int* xs = ConsoleXOffsets(base))
    for (; *xs != 0; xs++) MirrorS16(p + *xs, width);
}

}  // namespace

void Main_MirrorOrderingTable() {
  DoubleBuffer* db = pDoubleBuffer;
  if (db == nullptr || db->viewTable == nullptr) return;
  OTEntry* first = db->viewTable;
  OTEntry* last = first + 4095;
  const int32_t width = static_cast<int32_t>(ScreenWidth);
  // Entries link downwards; the walk ends where the view's entries end.
  uint8_t* p = reinterpret_cast<uint8_t*>(last);
  while (p != nullptr) {
    const bool entry = GetU32(p + 4) == 0;
    if (entry) {
      const auto* e = reinterpret_cast<OTEntry*>(p);
      if (e < first || e > last) break;
    } else {
      MirrorPacket(p, width);
    }
    p = GameMem_Ptr<uint8_t>(GetU32(p), 8);
  }
}

void Main_RenderViewport(M3dViewport* record, int32_t viewport) {
  if (Career_GetCheat(9)) M3dWireframeFlag = 1;
  if (PlayerCount == 2) M3dWireframeFlag = 0;
  CurViewport = viewport;
  CurrentViewIndex = viewport;
  if (pDoubleBuffer == nullptr || pDoubleBuffer->gameTable == nullptr || viewport < 0 ||
      viewport >= NUM_CAMERA_VIEWS) {
    M3dWireframeFlag = 0;
    return;
  }
  pDoubleBuffer->viewTable = pDoubleBuffer->gameTable + 4096 * viewport;
  // Live play is as wide as the screen (the lens the camera wrote does not
  // change the picture). A replay draws with its camera point's projection:
  // a larger one narrows the view as the lens does.
  const int32_t index = RecordIndex(record);
  uint32_t lens = 4096;
  if (index >= 0 && !Video_IsReplaying()) ViewProjection[index] = 0;
  if (index >= 0 && Video_IsReplaying() && ViewProjection[index] != 0)
    lens = std::clamp<uint32_t>(uint32_t(ViewProjection[index]) * 4096 / STANDARD_PROJECTION, 1, 0xFFFF);
  record->lens = static_cast<uint16_t>(lens);
  M3d_BeginViewport(ViewCameraOf(viewport), record, pDoubleBuffer->viewTable);
  if (CustomParkActive) {
    const CCamera* camera = PlayerSkaters[viewport] ? PlayerSkaters[viewport]->mCamera : nullptr;
    if (camera) Editor_ToggleHighFaces(camera->mPos.y < 40960 ? 0 : 1, Spool_FindRegion("edit"));
  }
  M3d_RenderSuper(EnviroItemList);
  // The platforms and props as placed models: the plain-list renderer draws
  // at the camera and behind everything, which would hide them.
  M3d_RenderSuper(EnvironmentalObjectList);
  const CVesk* first = PlayerSkaters[0];
  if (first && first->mSkaterIndex >= 0 && first->mSkaterIndex < NUM_ROSTER_ROWS &&
      (SkaterRoster[first->mSkaterIndex].mFlags & ROSTER_FLAG_WIREFRAME) != 0)
    M3dWireframeFlag = 0;
  for (CVesk* s : PlayerSkaters) {
    if (s == nullptr) continue;
    s->ApplyTrickRotation();
    s->EmitBloodSplat();
  }
  int16_t shade[3];
  std::memcpy(shade, M3dShadeVector, sizeof shade);
  const bool lit = first && first->mPhysicsState != 0 && !first->mBailing;
  M3dShadeVector[0] = -64;
  M3dShadeVector[1] = lit ? 128 : 0;
  M3dShadeVector[2] = 64;
  M3d_RenderSuper(MechList);
  std::memcpy(M3dShadeVector, shade, sizeof shade);
  for (CVesk* s : PlayerSkaters)
    if (s) s->RestoreTrickRotation();
  Bit_RenderAll();
  M3d_RenderSuper(BaddyList);
  M3d_RenderSuper(PowerUpList);
  if (!CamNoProbeFlag) M3d_RenderSuper(BackgroundList);
  M3d_EndViewport();
  if (LevelFlipFlag && PlayerCount == 1) Main_MirrorOrderingTable();
  M3dWireframeFlag = 0;
}

void Main_SetViewProjection(M3dViewport* record, uint16_t projection) {
  const int32_t index = RecordIndex(record);
  if (index < 0) return;
  record->projDistance = projection;
  ViewProjection[index] = projection;
}

void Main_RenderViews() {
  if (CamNoProbeFlag) {
    M3d_SetFog(0, 6000, 2048);
    BackgroundColour = 0;
    DB_ApplyBackColour();
  }
  auto* head = static_cast<CCamera*>(CameraList);
  if (head) ViewportRects[0].lens = static_cast<uint16_t>(head->GetLens());
  const bool replayHeld = Video_IsReplaying() && ReplayPaused;
  if (!replayHeld) Ob_ProcessList(&CameraList);

  PadButton& toggle = PadRecords[0].buttons[VIEW_TOGGLE_BUTTON];
  if (!toggle.held) {
    ViewToggleArmed = 1;
  } else if (ViewToggleArmed) {
    ViewToggleArmed = 0;
    if (PlayerCount == 1 || GameMode == GAMEMODE_HORSE || GameMode == GAMEMODE_CONTEST) ViewToggle ^= 1;
  }
  PadRecords[1].buttons[VIEW_TOGGLE_BUTTON].pressed = 0;
  SplitScreen = 0;

  for (const char* name : {"c_taxi", "c_bull"}) {
    const int32_t region = Spool_FindRegion(name);
    if (region >= 0 && region < MAXPSXS) M3d_UpdateTextureWibble(region);
  }
  if (!replayHeld) {
    CamPresetDistance = ViewToggle ? 386 : 290;
    CamPresetPitch = ViewToggle ? 30 : 150;
    CamPresetHeight = ViewToggle ? -160 : -108;
  }
  Main_RenderViewport(&ViewportRects[0], 0);
  Panel_DrawAll();
  Pad_SaveButtonState();
  Front_Update();
  Pad_RestoreButtonState();
  Front_Draw();
  Mess_Draw();
  // Manual balance meters: the balance against its range, red frame, green marker.
  for (int32_t i = 0; i < 2; ++i) {
    const CVesk* s = PlayerSkaters[i];
    if (s == nullptr || s->mInManual == 0 || s->mScriptByte == 0) continue;
    if (PlayerCount == 1) Panel_DrawArrow(s->mManualTilt, 4000, 30, 200, 120, 0xFF, 0xFF00);
    else Panel_DrawArrow(s->mManualTilt, 4000, 25, i == 0 ? 80 : 336, 120, 0xFF, 0xFF00);
  }
  if (GamePaused && GState != GSTATE_STARTHORSE) Main_DrawDarkenOverlay();
  else DarkenLevel = 0;
  Flash_Draw();
}

void Main_DrawDarkenOverlay() {
  if (RenderMode != 0) return;
  if (DarkenLevel < DARKEN_MAX) DarkenLevel += DARKEN_STEP;
  if (pDoubleBuffer == nullptr || pDoubleBuffer->orderingTable == nullptr) return;
  uint8_t* tile = static_cast<uint8_t*>(DB_AllocPrim(PRIMSIZE_TILE + PRIMSIZE_DRAWMODE));
  if (tile == nullptr) return;
  uint8_t* mode = tile + PRIMSIZE_TILE;
  std::memset(tile, 0, PRIMSIZE_TILE + PRIMSIZE_DRAWMODE);
  tile[4] = tile[5] = tile[6] = static_cast<uint8_t>(DarkenLevel);
  tile[7] = PRIM_TILE | 2;
  PutS16(tile + 12, static_cast<int32_t>(ScreenWidth));
  PutS16(tile + 14, static_cast<int32_t>(ScreenHeight));
  const float noDepth = -1.0f;
  std::memcpy(tile + 16, &noDepth, 4);
  PutU32(mode + 4, FLASH_MODE_SUBTRACT);
  std::memcpy(mode + 8, &noDepth, 4);
  OTEntry* front = pDoubleBuffer->orderingTable;
  FixedPoly_AddPrim(front, tile);
  // Linked last, so the walk meets the mode before the tile.
  FixedPoly_AddPrim(front, mode);
}

void Main_GetCurrentOT() {
  PrimLimit = pDoubleBuffer && pDoubleBuffer->primArea ? pDoubleBuffer->primArea + PrimAreaSize : nullptr;
}

namespace {
// Offsets of the BMP header fields read here.
constexpr uint32_t BMP_DEPTH_FIELD = 28;
}  // namespace

void Main_LoadBMPTexture(uint32_t checksum, const char* fileName) {
  TextureRecord* record = Spool_FindTexture(checksum);
  if (record == nullptr) return;
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad(fileName, 1, &size));
  if (bitmap == nullptr) return;
  const char* name = fileName ? fileName : "";
  // A file too short for its depth field has none to check; the texture
  // builder refuses it by its byte count.
  uint32_t bits = 0;
  if (size >= int32_t(BMP_DEPTH_FIELD + 2)) bits = bitmap[BMP_DEPTH_FIELD] | bitmap[BMP_DEPTH_FIELD + 1] << 8;
  bool depthOk = true;
  if (const PaletteRecord* palette = GameMem_Ptr<PaletteRecord>(record->palette)) {
    if (palette->kind == PAL_KIND_256) {
      depthOk = bits == 8;
      ZV_ASSERT(depthOk, "  %s not eight bits!", name);
    } else if (palette->kind == PAL_KIND_16) {
      depthOk = bits == 4;
      ZV_ASSERT(depthOk, "  %s not four bits!", name);
    }
  }
  // A bitmap of the wrong depth would be read against the texture's palette
  // as garbage: the texture keeps its image.
  if (depthOk) {
    const int32_t grey = (Career_GetCheat(13) && LevelTextureLoad) ? 1 : 0;
    Tex_LoadFromImage(Tex_OwnerTexture(record), bitmap, record, name, 1, grey, static_cast<uint32_t>(size));
  }
  Mem_Free(bitmap);
}
