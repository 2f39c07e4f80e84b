// Texture wibble and colour pulse, driven by the game ticks noted by the
// last view: a paused game stands still.
#include "game/engine/wibble.h"

#include <algorithm>
#include <cstring>

#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "pc/debug.h"

// Set anew for each entry whose item is not culled, before that entry's corners are worked out, so
// after a step it holds the phase of the last such entry.
int32_t M3dWibblePhase = 0;

namespace {

inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

SpoolRegion* Region(int32_t region) {
  if (region < 0 || region >= MAXPSXS) return nullptr;
  return &SpoolRegions[region];
}

// Payload bytes of the chunk at payload that lie inside the region's image.
uint32_t ChunkBytes(const SpoolRegion& r, const uint8_t* payload) {
  // The payload must start at least 8 bytes into the image, because callers read the chunk's tag
  // at -8 and its length at -4. The stored length is then cut to what is left of the image, so a
  // walk over the result stays inside it.
  if (payload == nullptr || r.data == nullptr || payload < r.data + 8 || payload > r.data + r.size) return 0;
  return std::min(U32(payload - 4), static_cast<uint32_t>(r.data + r.size - payload));
}

// The high nibble picks a row of WibbleTable (0 means no wobble) and the low nibble delays the
// corner by four phase steps per unit. With byte 0x23 and phase 60 this reads row 2 at (60 + 12) &
// 63 = 8.
int32_t WibbleOffset(uint8_t byte) {
  const int32_t a = byte >> 4;
  if (a == 0) return 0;
  return WibbleTable[a][(M3dWibblePhase + (byte & 15) * 4) & 63];
}

// Moves the four corner values by the window step until bit 16 agrees in all.
void SettleWindow(int32_t* v, int32_t step) {
  if (step == 0) return;  // a zero window never settles
  // The count ends the loop for corners that cannot agree: two that lie exactly 256 texels apart
  // differ in bit 16 whatever is added.
  for (int32_t n = 0; n < WIBBLE_WINDOW_STEPS; n++) {
    const int32_t bit = v[0] & 0x10000;
    if ((v[1] & 0x10000) == bit && (v[2] & 0x10000) == bit && (v[3] & 0x10000) == bit) return;
    // All four corners move together, so the face keeps its extent. With a step of 192, corners at
    // 248 and 264 become 440 and 456, both past 256, and are stored as 184 and 200 instead of 248
    // and 8.
    for (int k = 0; k < 4; k++) v[k] += step * 256;
  }
}

// One face of a wibble entry; a face without (u, v) bytes is left alone.
void WibbleFace(uint8_t* face, uint32_t faceSize, const uint8_t* corners, int32_t U, int32_t V) {
  const uint32_t flags = U16(face);
  ZV_ASSERT(flags & 0x0001, "Wibbling a non-textured face");
  // Only a textured face has the (u, v) bytes at 20..27.
  if (!(flags & 0x0001) || faceSize < 28) return;
  ZV_ASSERT((U == 0 && V == 0) || (flags & 0x0020), "Scrolling a non-tiled texture");
  // A face shorter than 32 bytes has no window word; zero gives steps of 0, which SettleWindow
  // ignores.
  const uint32_t w = faceSize >= 32 ? U32(face + 28) : 0;
  int32_t u[4], v[4];
  for (int c = 0; c < 4; c++) {
    const uint8_t* k = corners + 4 * c;
    // Sums are in 1/256 texel and start from the packet's base bytes, not from the bytes now in
    // the face, so nothing accumulates from step to step.
    u[c] = (k[0] << 8) + U + M3d_GetWibbleOffsetA(k);
    v[c] = (k[1] << 8) + V + M3d_GetWibbleOffsetB(k);
  }
  // Five bits per axis count units of 8 texels. A value of 8 gives -64, kept as the byte 192, so
  // each step changes the stored coordinate by a multiple of 64.
  SettleWindow(u, static_cast<uint8_t>(-8 * int32_t(w & 31)));
  SettleWindow(v, static_cast<uint8_t>(-8 * int32_t((w >> 5) & 31)));
  for (int c = 0; c < 4; c++) {
    face[20 + 2 * c] = static_cast<uint8_t>(u[c] >> 8);
    face[21 + 2 * c] = static_cast<uint8_t>(v[c] >> 8);
  }
}

}  // namespace

int32_t M3d_GetWibbleOffsetA(const uint8_t* corner) { return WibbleOffset(corner[2]); }
int32_t M3d_GetWibbleOffsetB(const uint8_t* corner) { return WibbleOffset(corner[3]); }

// Each entry is a 16-byte header (item reference, two signed scroll speeds, phase rate, face
// count) followed by 16 bytes of corners per face. Offsets come from the absolute tick, so a
// second call in the same tick writes the same bytes.
void M3d_UpdateTextureWibble(int32_t region) {
  SpoolRegion* r = Region(region);
  if (r == nullptr || r->textureWibble == nullptr) return;
  uint8_t* packet = r->textureWibble;
  const uint32_t size = ChunkBytes(*r, packet);
  ZV_ASSERT(size != 0 && U32(packet - 8) == PSX_CHUNK_WIBBLE, "Pointer doesn't point to a texture-wibble packet");
  if (size == 0 || U32(packet - 8) != PSX_CHUNK_WIBBLE) return;

  const uint32_t t = M3dRenderState.curTick;
  uint32_t at = 0;
  while (size - at >= 16) {
    uint8_t* entry = packet + at;
    const uint32_t ref = U32(entry);
    if (ref == 0) break;
    const uint32_t n = U16(entry + 12);
    // An entry that does not fit ends the walk. This also keeps at from passing size, so the
    // unsigned subtractions cannot wrap.
    if ((size - at - 16) / 16 < n) break;
    at += 16 + 16 * n;
    // A reference is 12 plus 36 times the item index: 84 names item 2, while 85 is refused.
    if (ref < 12 || (ref - 12) % 36 != 0 || (ref - 12) / 36 >= r->itemCount || r->items == nullptr) {
      ZV_ASSERT(false, "Bad item reference %u in texture-wibble packet", unsigned(ref));
      continue;
    }
    const CItem& item = r->items[(ref - 12) / 36];
    if (item.mItemFlags & ITEM_CULLED) continue;

    // The product wraps as unsigned and is then shifted as signed, so negative speeds scroll
    // backwards. Speed 32 at tick 100 gives 3200 >> 4 = 200, in 1/256 texel.
    const int32_t U = static_cast<int32_t>(t * uint32_t(int32_t(static_cast<int16_t>(U16(entry + 4))))) >> 4;
    const int32_t V = static_cast<int32_t>(t * uint32_t(int32_t(static_cast<int16_t>(U16(entry + 6))))) >> 4;
    M3dWibblePhase = static_cast<int32_t>(t * U32(entry + 8)) >> 10;

    uint8_t* model = Spool_ModelAt(region, item.mModelIndex);
    if (model == nullptr) continue;
    const uint32_t faces = U16(model + 6);
    ZV_ASSERT(n <= faces, "Texture wibble of %u faces on a model of %u", unsigned(n), unsigned(faces));
    const uint32_t count = std::min(n, faces);
    // The faces follow the header and two runs of 8-byte records, whose counts are at 2 and 4.
    uint8_t* face = model + MODEL_HEADER_BYTES + 8 * (U16(model + 2) + U16(model + 4));
    for (uint32_t f = 0; f < count; f++) {
      const uint32_t faceSize = U16(face + 2);
      if (faceSize == 0) break;  // the loader refuses these; never loop on one
      WibbleFace(face, faceSize, entry + 16 + 16 * f, U, V);
      face += faceSize;
    }
  }
}

void M3d_UpdateColourPulse(int32_t region) {
  SpoolRegion* r = Region(region);
  if (r == nullptr || r->colourPulse == nullptr) return;
  uint8_t* packet = r->colourPulse;
  const uint32_t size = ChunkBytes(*r, packet);
  ZV_ASSERT(size != 0 && U32(packet - 8) == PSX_CHUNK_PULSE, "Pointer doesn't point to a colour pulsing packet");
  if (size == 0 || U32(packet - 8) != PSX_CHUNK_PULSE) return;

  // Table and count are set together before the empty test, so the render state does not pair this
  // region's table with another's count. The cap of 256 fits the one-byte index of a record.
  M3dRenderState.colourTable = r->colours;
  const uint32_t colours = std::min<uint32_t>(ChunkBytes(*r, r->colours) / 4, 256);
  M3dRenderState.colourCount = colours;
  ZV_ASSERT(r->colours != nullptr && colours != 0, "Pulsing a non-existent colour table");
  if (r->colours == nullptr || colours == 0) return;

  const uint32_t cur = M3dRenderState.curTick, prev = M3dRenderState.prevTick;
  // A tick that has gone backwards counts as one tick, not as a huge unsigned difference.
  const uint32_t e = cur >= prev ? cur - prev : 1;

  uint32_t at = 0;
  while (size - at >= 4) {
    uint8_t* rec = packet + at;
    const uint32_t n = rec[1];
    if (n == 0) {
      // Nothing to step through; the record is only its header.
      ZV_ASSERT(false, "Zero list length");
      at += 4;
      continue;
    }
    if ((size - at - 4) / 4 < n) break;
    at += 4 + 4 * n;
    const uint8_t* keys = rec + 4;
    auto interval = [&](uint32_t k) -> uint32_t { return keys[4 * k + 3]; };

    // A whole cycle leaves the key where it was; a zero interval counts as 1
    // so that the step always ends.
    uint32_t cycle = 0;
    for (uint32_t k = 0; k < n; k++) cycle += std::max<uint32_t>(interval(k), 1);
    uint32_t k = rec[2] % n;
    uint64_t t = uint64_t(rec[3]) + e;
    t %= cycle;
    // With intervals 10 and 20, key 0 and 7 ticks stored, 8 new ticks make 15: key 0 uses up 10
    // and key 1 is left with 5. What remains is below one interval, so it fits the byte it is
    // stored in, and the next call goes on from there.
    while (std::max<uint32_t>(interval(k), 1) <= t) {
      t -= std::max<uint32_t>(interval(k), 1);
      k = (k + 1) % n;
    }
    rec[2] = static_cast<uint8_t>(k);
    rec[3] = static_cast<uint8_t>(t);

    const uint32_t next = (k + 1) % n;
    ZV_ASSERT(interval(next) != 0, "Zero interval");
    const uint32_t index = rec[0];
    ZV_ASSERT(index < colours, "Colour pulse of entry %u beyond a table of %u", unsigned(index), unsigned(colours));
    if (index >= colours) continue;
    // The way to the next key in 1/4096. At tick 5 of 20 it is 1024, so a channel going from 100
    // to 200 becomes (1600 + 400) >> 4 = 125.
    const int32_t factor = static_cast<int32_t>((t << 12) / std::max<uint32_t>(interval(k), 1));
    uint8_t* entry = r->colours + 4 * index;
    for (int c = 0; c < 3; c++) {
      const int32_t base = keys[4 * k + c] * 16;
      const int32_t delta = keys[4 * next + c] * 16 - base;
      const int32_t v = (base + ((delta * factor) >> 12)) >> 4;
      entry[c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
    entry[3] = 0;
  }
}
