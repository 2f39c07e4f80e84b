/*
 * Turns a bitmap into device textures when a sprite is built and queues them as flat textured
 * quads on each draw. The constructor passes the bitmap through AddToTextureTable3 and
 * Tex_CreateTiles, which yields arrays of tiles and rectangles that share one index with the owner
 * records. Draw writes one packet per tile, naming the texture by its owner record's game-memory
 * offset and not by a pointer. RenderMode decides who frees what: in mode 0 the source data goes
 * in the constructor, otherwise in the destructor.
 */
#include "pc/d3dsprite.h"

#include <cstdlib>
#include <cstring>

#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/screens/video.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/platform/gamemem.h"
#include "pc/wingl.h"

D3DSprite* CurrentFullScreenSprite = nullptr;

namespace {
// Ends the process on any result but D3D_OK, so callers carry on without testing anything.
void Fatal(int32_t rc, int line) {
  if (rc == D3D_OK) return;
  D3D_CheckResult(rc, "d3dsprite", line);
  D3D_Shutdown(1);
  std::exit(rc);
}

void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The table an entry belongs to: its buffer's whole table when it lies in
// one, else the given table taken as OTLength entries long.
OTEntry* LastEntry(OTEntry* ot) {
  // With an OTLength of 1024, a pointer to entry 100 of a buffer's table gives entry 1023 of that
  // table. The fallback counts from the pointer itself, so there it has to be the start of a
  // table.
  for (const DoubleBuffer& b : DoubleBuffers) {
    if (b.orderingTable && ot >= b.orderingTable && ot < b.orderingTable + OTLength)
      return b.orderingTable + (OTLength - 1);
  }
  return ot + (OTLength > 0 ? OTLength - 1 : 0);
}
}  // namespace

D3DSprite::D3DSprite(uint8_t* bitmap, const char* name, int32_t fullScreen, uint32_t bitmapSize) {
  depth = fullScreen ? D3DSPRITE_DEPTH_FULLSCREEN : D3DSPRITE_DEPTH_NORMAL;
  if (fullScreen) CurrentFullScreenSprite = this;
  record = static_cast<D3DTexture*>(Tex_AllocRecord(sizeof(D3DTexture)));
  // The size bounds every read of the bitmap. Left at 0, AddToTextureTable3 would take the length
  // from the bitmap's own header.
  if (bitmap && bitmapSize == 0) bitmapSize = Mem_AllocSize(bitmap);
  AddToTextureTable3(bitmap, record, 1, name, bitmapSize);
  // The texels are already in the device texture, so the heap copies can go. The ownership flags
  // must be cleared before the tiling, because a single tile inherits them and the destructor
  // would free the same buffers again.
  if (RenderMode == 0) {
    if (!(record->flags & TEXF_REPLACEMENT_BMP) && (record->flags & TEXF_OWNS_PIXELS)) {
      std::free(record->pixels);
      record->pixels = nullptr;
      record->flags &= ~TEXF_OWNS_PIXELS;
    }
    if (record->palette) Clut_Free(record->palette, 1);
    record->palette = nullptr;
    record->flags &= ~TEXF_OWNS_PALETTE;
    Mem_Free(bitmap);
  }
  tileCount = Tex_CreateTiles(record, &tiles, &rectangles);
  record = nullptr;  // consumed by the tiling
  if (tileCount > 0) {
    // Draw stores GameMem_Offset of these records, so they are allocated in the game memory space.
    owners = static_cast<TexLinkRecord*>(Tex_AllocRecord(sizeof(TexLinkRecord) * static_cast<uint32_t>(tileCount)));
    for (int32_t i = 0; i < tileCount; ++i) Tex_AttachOwner(&owners[i], &tiles[i]);
  }
}

D3DSprite::~D3DSprite() {
  std::free(softwarePixels);
  softwarePixels = nullptr;
  // Whatever its width, a sprite going away is no longer the one to skip.
  if (CurrentFullScreenSprite == this) CurrentFullScreenSprite = nullptr;
  Tex_ReleaseRecord(owners);
  owners = nullptr;
  std::free(rectangles);
  rectangles = nullptr;
  // Tiles are not on the texture list, so Tex_FreeAll does not reach them and their parts are
  // released here. Only a single tile can still carry ownership flags; Tex_CreateTiles strips them
  // when it splits an image.
  for (int32_t i = 0; i < tileCount; ++i) {
    D3DTexture& t = tiles[i];
    if (t.texture) {
      // The count left over is the device's own hold while the tile is bound.
      const uint32_t left = t.texture->Release();
      t.texture = nullptr;
      if (left == 1 && D3DDevice) Fatal(D3DDevice->SetTexture(0, nullptr), 489);
    }
    if (RenderMode != 0 && (t.flags & TEXF_OWNS_PIXELS)) std::free(t.pixels);
    if ((t.flags & TEXF_OWNS_PALETTE) && t.palette && t.palette != TEX_NO_PALETTE) Clut_Free(t.palette, 1);
  }
  Tex_ReleaseRecord(tiles);
  tiles = nullptr;
  tileCount = 0;
}

void D3DSprite::Draw(OTEntry* ot, int32_t x, int32_t y) {
  if (RenderMode != 0 && CurrentFullScreenSprite == this) return;
  if (!ot || !pDoubleBuffer || tileCount <= 0) return;
  const bool fullScreen = depth == D3DSPRITE_DEPTH_FULLSCREEN;
  // The key stays -1 when drawing at the very start of the current table. From any other entry it
  // is the viewport's far value, divided by 16380 for a full-screen sprite: a far of 8190 gives
  // 0.5.
  float key = -1.0f;
  if (ot != pDoubleBuffer->orderingTable) {
    const float word = M3dRenderState.viewport ? static_cast<float>(M3dRenderState.viewport->far) : 0.0f;
    key = word / (fullScreen ? 16380.0f : 1.0f);
  }
  // Full-screen sprites go behind everything: the table's last entry.
  OTEntry* entry = fullScreen ? LastEntry(ot) : ot;
  for (int32_t i = 0; i < tileCount; ++i) {
    auto* p = static_cast<uint8_t*>(DB_AllocPrim(D3DSPRITE_PACKET_BYTES));
    if (!p) return;  // the primitive area is full
    std::memset(p, 0, D3DSPRITE_PACKET_BYTES);
    p[4] = p[5] = p[6] = 255;
    p[7] = PRIM_DXPOLY;
    std::memcpy(p + 12, &key, 4);
    Put32(p + 16, GameMem_Offset(&owners[i]));
    Put32(p + 20, 4);
    const RECT& r = rectangles[i];
    const int32_t cx[4] = {r.left, r.right, r.right, r.left};
    const int32_t cy[4] = {r.top, r.top, r.bottom, r.bottom};
    const int32_t cu[4] = {0, 0x10000, 0x10000, 0};
    const int32_t cv[4] = {0, 0, 0x10000, 0x10000};
    for (int k = 0; k < 4; ++k) {
      // 512 x 240 to the screen; 64-bit products keep wide tiles exact.
      const int64_t vx = static_cast<int64_t>(cx[k] + x) << 12;
      const int64_t vy = static_cast<int64_t>(cy[k] + y) << 12;
      FixedTLVertex v{};
      // On a 640 x 480 screen the virtual point (256, 120) becomes (320, 240), stored with 12
      // fraction bits as 1310720 and 983040. The shift by 9 is the division by 512.
      v.x = static_cast<int32_t>((static_cast<int64_t>(ScreenWidth) * vx) >> 9);
      v.y = static_cast<int32_t>(static_cast<int64_t>(ScreenHeight) * vy / 240);
      v.z = depth;
      v.w = 4096;
      v.colour = 0xFFFFFFFFu;
      v.u = cu[k];
      v.v = cv[k];
      std::memcpy(p + 24 + k * sizeof(FixedTLVertex), &v, sizeof v);
    }
    FixedPoly_AddPrim(entry, p);
  }
}

void D3DSprite::CopyPixels(uint16_t* destination, int32_t pitchBytes) {
  // Source rows are packed at ScreenWidth pixels while the destination steps by pitchBytes, so the
  // pitch must be at least ScreenWidth * 2 or rows overwrite each other.
  if (RenderMode == 0 || !softwarePixels || !destination) return;
  for (uint32_t y = 0; y < ScreenHeight; ++y)
    std::memcpy(reinterpret_cast<uint8_t*>(destination) + static_cast<size_t>(y) * pitchBytes,
                softwarePixels + static_cast<size_t>(y) * ScreenWidth, ScreenWidth * 2u);
}
