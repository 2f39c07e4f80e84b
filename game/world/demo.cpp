#include "game/world/demo.h"

#include <cstring>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/mem.h"
#include "game/engine/music.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dmodel.h"
#include "pc/d3dsprite.h"
#include "pc/d3dtexpcport.h"
#include "pc/files/pcfile.h"
#include "pc/fixedPoly.h"
#include "pc/fixmath.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/hostopts.h"
#include "pc/wingl.h"

namespace {

D3DTexture* g_texture = nullptr;
uint8_t* g_owner = nullptr;  // a game record whose sixth word links its texture
// A 16 x 16 checker of two palette colours, orange and blue (RGBA 5551),
// 4-bit texels, two to a byte.
uint8_t g_texels[8 * 16];
uint16_t g_palette[16] = {0, static_cast<uint16_t>(31 << 11 | 20 << 6 | 0 << 1 | 1),
                          static_cast<uint16_t>(4 << 11 | 10 << 6 | 31 << 1 | 1)};

void MakeTexture() {
  if (g_texture || !D3DDevice) return;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; x += 2) {
      uint8_t c = static_cast<uint8_t>(1 + (((x / 4) + (y / 4)) & 1));
      g_texels[y * 8 + x / 2] = static_cast<uint8_t>(c | c << 4);
    }
  g_owner = static_cast<uint8_t*>(Mem_Alloc(32, 0, 1, nullptr));
  g_texture = Tex_CreateFromPixels(g_texels, 16, 16, g_palette, 16, g_owner);
}

// The title background "data\\q7bgd0.bmp", full screen behind the packets.
D3DSprite* g_title = nullptr;
bool g_titleTried = false;

void MakeTitle() {
  if (g_titleTried || !D3DDevice) return;
  g_titleTried = true;
  int32_t h = PCopen("data\\q7bgd0.bmp", 0);
  if (h < 0) return;
  const int32_t size = PClseek(h, 0, 2);
  PClseek(h, 0, 0);
  if (size > 0) {
    auto* bitmap = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(size), 1, 1, nullptr));
    if (PCread(h, bitmap, size) == size) g_title = new D3DSprite(bitmap, "q7bgd0.bmp", 1, static_cast<uint32_t>(size));
    else Mem_Free(bitmap);
  }
  PCclose(h);
}

void Put16(uint8_t* p, int off, int32_t v) {
  int16_t s = static_cast<int16_t>(v);
  std::memcpy(p + off, &s, 2);
}
void Put32(uint8_t* p, int off, uint32_t v) { std::memcpy(p + off, &v, 4); }
void PutDepth(uint8_t* p, int off, float d) { std::memcpy(p + off, &d, 4); }
void Header(uint8_t* p, uint8_t code, uint8_t r, uint8_t g, uint8_t b) {
  p[4] = r;
  p[5] = g;
  p[6] = b;
  p[7] = code;
}

}  // namespace

void Demo_DrawPackets(uint32_t frame) {
  MakeTexture();
  MakeTitle();
  if (g_title) g_title->Draw(pDoubleBuffer->orderingTable, 0, 0);
  const int32_t sway = static_cast<int32_t>(frame % 60);
  // Entry 3: behind everything else.
  if (uint8_t* p = static_cast<uint8_t*>(DB_AddPrim(3, PRIMSIZE_F4))) {
    Header(p, PRIM_F4, 40, 90, 40);
    Put16(p, 8, 20), Put16(p, 10, 20);
    Put16(p, 12, 300), Put16(p, 14, 20);
    Put16(p, 16, 20), Put16(p, 18, 220);
    Put16(p, 20, 300), Put16(p, 22, 220);
    PutDepth(p, 24, 0.25f);
  }
  if (uint8_t* p = static_cast<uint8_t*>(DB_AddPrim(2, PRIMSIZE_G3))) {
    Header(p, PRIM_G3, 255, 0, 0);
    Put16(p, 8, 340), Put16(p, 10, 220);
    Put32(p, 12, 0x0000FF00u);
    Put16(p, 16, 620), Put16(p, 18, 220);
    Put32(p, 20, 0x00FF0000u);
    Put16(p, 24, 480), Put16(p, 26, 20 + sway);
    PutDepth(p, 28, 0.5f);
  }
  if (uint8_t* p = static_cast<uint8_t*>(DB_AddPrim(2, PRIMSIZE_G4))) {
    Header(p, PRIM_G4, 255, 255, 0);
    Put16(p, 8, 20), Put16(p, 10, 260);
    Put32(p, 12, 0x00FFFF00u);
    Put16(p, 16, 300), Put16(p, 18, 260);
    Put32(p, 20, 0x000000FFu);
    Put16(p, 24, 20), Put16(p, 26, 460);
    Put32(p, 28, 0x00FF00FFu);
    Put16(p, 32, 300), Put16(p, 34, 460);
    PutDepth(p, 36, 0.5f);
  }
  if (uint8_t* p = static_cast<uint8_t*>(DB_AddPrim(2, PRIMSIZE_FT4))) {
    Header(p, PRIM_FT4, 128, 128, 128);
    const int x0 = 340, y0 = 260, x1 = 620, y1 = 460;
    Put16(p, 8, x0), Put16(p, 10, y0), p[12] = 0, p[13] = 0;
    Put16(p, 16, x1), Put16(p, 18, y0), p[20] = 15, p[21] = 0;
    Put16(p, 22, 0);
    Put16(p, 24, x0), Put16(p, 26, y1), p[28] = 0, p[29] = 15;
    Put16(p, 32, x1), Put16(p, 34, y1), p[36] = 15, p[37] = 15;
    PutDepth(p, 40, 0.5f);
    Put32(p, 44, GameMem_Offset(g_owner));
  }
  // Entry 0: in front, semi-transparent additive tile and a line.
  if (uint8_t* p = static_cast<uint8_t*>(DB_AddPrim(0, PRIMSIZE_TILE))) {
    Header(p, PRIM_TILE | 2, 200, 200, 200);
    Put16(p, 8, 260 + sway), Put16(p, 10, 200);
    Put16(p, 12, 120), Put16(p, 14, 80);
    PutDepth(p, 16, 0.75f);
  }
  if (uint8_t* p = static_cast<uint8_t*>(DB_AddPrim(0, PRIMSIZE_DRAWMODE))) {
    Header(p, 0, 0, 0, 0);
    Put32(p, 4, 0xE1000000u | 1u << 5);  // additive from here on
  }
  if (uint8_t* p = static_cast<uint8_t*>(DB_AddPrim(0, PRIMSIZE_LINEG2))) {
    Header(p, PRIM_LINEG2, 255, 255, 255);
    Put16(p, 8, 0), Put16(p, 10, 240);
    Put32(p, 12, 0x00FF8000u);
    Put16(p, 16, 639), Put16(p, 18, 240);
    PutDepth(p, 20, 0.75f);
  }
}

void Demo_Free() {
  delete g_title;
  g_title = nullptr;
  g_titleTried = false;
  if (g_texture) Tex_Free(g_texture);
  g_texture = nullptr;
  if (g_owner) Mem_Free(g_owner);
  g_owner = nullptr;
}

// ---- The demo level -------------------------------------------------------

namespace {

bool g_levelSetUp = false;
int32_t g_levelRegion = -1;

}  // namespace

void Demo_LevelBegin() {
  if (g_levelSetUp) return;
  g_levelRegion = -1;
  // Without the level file the title simply stays, and nothing of the
  // start-up is run again.
  const int32_t h = PCopen(DEMO_LEVEL_PATH, 0);
  if (h < 0) return;
  PCclose(h);
  g_levelSetUp = true;
  FileIO_Init();
  Spool_Init();
  if (Pal256X == 0) Pal_Init(256, 80);
  M3d_Init();
  D3DModel_InitTables();
  // The level loads through the queue, one step a frame, while the title
  // is up.
  g_levelRegion = Spool_PSX(DEMO_LEVEL_NAME, SPOOL_MODE_ENVIRO, 0, 1);
}

bool Demo_LevelReady() {
  if (g_levelRegion < 0 || g_levelRegion >= MAXPSXS) return false;
  return SpoolRegions[g_levelRegion].state != SPOOL_STATE_LOADING && EnviroItemList != nullptr;
}

void Demo_LevelEnd() {
  if (!g_levelSetUp) return;
  g_levelSetUp = false;
  g_levelRegion = -1;
  Spool_ClearAll();
  Pal_Shutdown();
  FileIO_Close();
}

void Demo_DrawLevel(uint32_t frame) {
  // Once round in 512 frames (about 17 seconds) from the park's -z side
  // (frame 0: at (0, -800, -3000) looking along +z), radius 3000, 800 above the
  // floor, level and looking at the park's centre: the view is the
  // transpose of the orientation, so its z row (s, 0, c) must point from
  // the camera to the centre.
  const int32_t a = static_cast<int32_t>((frame * 8) & 4095);
  const int32_t s = Math_SinFixed(a), c = Math_CosFixed(a);
  constexpr int32_t r = 3000;
  M3dCamera cam{};
  M3dViewport vp{640, 480, 0, 0, 50, 8048, 4096, 0, 0, 0};
  const int16_t ori[3][3] = {{static_cast<int16_t>(c), 0, static_cast<int16_t>(-s)},
                             {0, 4096, 0},
                             {static_cast<int16_t>(s), 0, static_cast<int16_t>(c)}};
  std::memcpy(cam.orientation, ori, sizeof ori);
  cam.position[0] = r * s / 4096;
  cam.position[1] = -800;
  cam.position[2] = -r * c / 4096;
  pDoubleBuffer->viewTable = pDoubleBuffer->gameTable;
  M3d_BeginViewport(&cam, &vp, pDoubleBuffer->viewTable);
  M3d_RenderSuper(EnviroItemList);
  M3d_EndViewport();
}

// ---- Sound ----------------------------------------------------------------

namespace {

// The pad records are set up once a program; a later start (tests run the
// program more than once in one process) only clears them.
bool g_padsReady = false;
void (*g_frameHook)(int frame) = nullptr;

}  // namespace

void Demo_SetFrameHook(void (*hook)(int frame)) { g_frameHook = hook; }

void Demo_SoundBegin() {
  if (g_padsReady) {
    Pad_ResetAll();
  } else {
    Pad_Init();
    g_padsReady = true;
  }
  Redbook_Init();
  SFX_OpenShellBank(DEMO_SOUND_BANK);
  // The stream needs the library that the bank load brought up.
  Redbook_PlayTrack(DEMO_MUSIC_GROUP, DEMO_MUSIC_INDEX);
}

void Demo_SoundFrame() {
  Pad_ReadAll();
  PadButton& cross = PadRecords[0].buttons[PAD_CROSS];
  if (cross.pressed) {
    cross.pressed = 0;
    SFX_Play(DEMO_CROSS_EFFECT, DEMO_CROSS_VOLUME, 0);
  }
  Redbook_Update();
}

void Demo_SoundEnd() {
  Redbook_Stop();
  SFX_StopAllAndCloseBank();
}

void Demo_RunFrameLoop() {
  const int frames = Host_Options().frames;
  Demo_LevelBegin();
  uint32_t levelFrames = 0;
  for (int frame = 0; frames < 0 || frame < frames; ++frame) {
    if (HostCloseRequested) break;
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    Demo_SoundFrame();
    if (g_frameHook) g_frameHook(frame);
    Spool_ProcessQueue();
    FileIO_Continue();
    if (frame >= DEMO_TITLE_FRAMES && Demo_LevelReady()) {
      DB_DrawSync();
      Demo_DrawLevel(levelFrames++);
      DB_SubmitFrame();
    } else {
      DB_Swap();
      Demo_DrawPackets(static_cast<uint32_t>(frame));
      DB_Draw();
    }
  }
  Demo_Free();
  Demo_LevelEnd();
}
