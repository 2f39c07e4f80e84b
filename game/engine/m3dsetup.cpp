// 3D set-up and model fix-ups.
#include "game/engine/m3dsetup.h"

#include <cstring>

#include "game/editor/EditorGlobal.h"
#include "game/engine/collide.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/m3dinit.h"
#include "game/engine/spool.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "pc/platform/gamemem.h"

int16_t WibbleTable[M3D_WIBBLE_ROWS][M3D_WIBBLE_COLUMNS];
// Starts with the values that M3d_SetFog(0, 6000, 2048) produces.
M3dFogCopy M3dCameraFog = {8048, 6000, 1};
uint8_t* ColijWorkArea[2];

namespace {
// Aligned for the transformed-vertex entries the collision code keeps there.
alignas(8) uint8_t ColijWork[2][M3D_COLIJ_WORK_BYTES];
static_assert(M3D_COLIJ_WORK_BYTES >= COLIJ_WORK_AREA_BYTES);

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void SetU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void SetU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

constexpr uint32_t TEX_RECORD_WINDOW = 12;
}  // namespace

// Points both pairs of work-area pointers at the same two static buffers; ColijWorkArea is null
// until this runs.
void M3d_Init() {
  ColijWorkArea[0] = ColijWork[0];
  ColijWorkArea[1] = ColijWork[1];
  ColijWorkArea0 = ColijWork[0];
  ColijWorkArea1 = ColijWork[1];
  M3d_SetAspect(0, 0);
  M3d_SetFog(0, 6000, 2048);
  for (int32_t a = 0; a < M3D_WIBBLE_ROWS; a++) {
    for (int32_t j = 0; j < M3D_WIBBLE_COLUMNS; j++) WibbleTable[a][j] = int16_t((a * Math_SinFixed(j * 64)) >> 4);
  }
  M3dRenderState.fogColour = 0x80000000u;
}

// Rewrites in place, so a second run would corrupt the data: a flagged vertex with y = 5 becomes x
// = 40, y = 0, and then x = 0. The face word at 12 would be multiplied by 8 again and the 0x0080
// toggle undone.
void M3d_FixupModels(int32_t region) {
  if (region < 0 || region >= MAXPSXS) return;
  SpoolRegion& r = SpoolRegions[region];
  if (r.modelTable == nullptr) return;
  const uint32_t models = r.modelTable[-1];
  uint8_t simplify = 1;
  uint16_t parts = 0;
  uint32_t cached = 0;
  for (uint32_t m = 0; m < models; m++) {
    uint8_t* model = Spool_ModelAt(region, m);
    if (model == nullptr) continue;
    // Changed in this local copy and stored after the face loop; the item loop at the end depends
    // on the stored word.
    uint16_t flags = U16(model);
    const uint32_t nv = U16(model + 2), nn = U16(model + 4), nf = U16(model + 6);
    if (U16(model + 26) == 0xFFFF) parts++;
    ZV_ASSERT(flags & MODEL_FLAG_NEW_BOX, "Old-style bounding box found");
    if (int16_t(U16(model + 24)) == -1) SetU16(model + 24, uint16_t(DefaultLodDistance));

    uint8_t* vertices = model + MODEL_HEADER_BYTES;
    for (uint32_t v = 0; v < nv; v++) {
      uint8_t* vx = vertices + 8 * v;
      const uint16_t vflags = U16(vx + 6);
      if (vflags & 0x02) {
        SetU16(vx, uint16_t(U16(vx + 2) << 3));
        SetU16(vx + 2, 0);
      }
      if (vflags & 0x10) flags |= MODEL_FLAG_NO_SIMPLIFY;
      if (vflags & 0x01) cached++;
    }
    if (nv + cached > 90) simplify = 0;

    uint8_t* normals = vertices + 8 * nv;
    // Normals pair up with vertices by index only when there is one per vertex plus one per face.
    // The x copied here was already rewritten by the loop above, which must therefore come first.
    if (nn == nv + nf) {
      for (uint32_t v = 0; v < nv; v++) {
        const uint8_t* vx = vertices + 8 * v;
        uint8_t* nx = normals + 8 * v;
        const uint16_t vflags = U16(vx + 6);
        if (vflags & 0x01) SetU16(nx + 6, uint16_t(U16(nx + 6) | 0x01));
        if (vflags & 0x02) {
          SetU16(nx + 6, uint16_t(U16(nx + 6) | 0x02));
          SetU16(nx, U16(vx));
          SetU16(nx + 2, 0);
        }
      }
    }

    uint8_t* face = normals + 8 * nn;
    uint16_t orFlags = 0, andWord = 0xFFFF;
    for (uint32_t f = 0; f < nf; f++) {
      uint16_t ff = U16(face);
      const uint16_t size = U16(face + 2);
      SetU16(face + 12, uint16_t(U16(face + 12) * 8));
      // orFlags is collected after this toggle, so a face stored with 0x0080 but not 0x0040 ends
      // with neither bit and does not stop the model being marked as drawing nothing.
      if (!(ff & 0x0040)) ff ^= 0x0080;
      if (!(ff & 0x0800)) face[11] = 0;
      // Copies the four bytes at offset 12 of the owner's record, hence the 16 bytes requested; a
      // zero owner leaves the face's word at 28 as it was.
      if ((ff & 0x0023) == 0x0023) {
        const uint32_t owner = U32(face + 16);
        if (owner != 0) SetU32(face + 28, U32(GameMem_Ptr<uint8_t>(owner, 16) + TEX_RECORD_WINDOW));
      }
      if (ff & 0x0010) face[7] = face[6];
      SetU16(face, ff);
      orFlags |= ff;
      andWord &= U16(face + 14);
      face += size;
    }
    // Needs bit 0 in the word at 14 of every face. A model without faces passes too, as andWord
    // stays 0xFFFF, and also gets the draws-nothing flag.
    if (andWord & 1) flags |= MODEL_FLAG_CULL_FLAG20;
    if (!(orFlags & 0x00C0)) flags |= MODEL_FLAG_DRAWS_NOTHING;
    if (orFlags & 0x1000) flags |= MODEL_FLAG_MARKED;
    if (orFlags & 0x0004) flags |= MODEL_FLAG_LIT;
    if (flags & (MODEL_FLAG_LIT | 0x0001)) simplify = 0;
    SetU16(model, flags);
  }
  r.fixupFlag = simplify;
  r.partCount = parts;

  if (r.items == nullptr) return;
  for (uint32_t i = 0; i < r.itemCount; i++) {
    CItem& item = r.items[i];
    // Done before the model lookup, so an item without a usable model still joins the chain and
    // gets its region.
    item.mNext = (i + 1 < r.itemCount) ? &r.items[i + 1] : nullptr;
    item.mRegion = uint8_t(region);
    const uint8_t* model = item.mModelIndex < models ? Spool_ModelAt(region, item.mModelIndex) : nullptr;
    if (model == nullptr) continue;
    const uint16_t mflags = U16(model);
    if (mflags & MODEL_FLAG_CULL_FLAG20) item.mItemFlags |= 0x0020;
    if (mflags & MODEL_FLAG_DRAWS_NOTHING) item.mItemFlags |= ITEM_ALWAYS_CULLED;
  }
}

int32_t M3d_CheckTextureWibble(const uint8_t* packet, uint32_t size, uint32_t itemCount) {
  if (packet == nullptr) return 0;
  uint32_t at = 0;
  for (;;) {
    if (size - at < 4) return 0;
    const uint32_t ref = U32(packet + at);
    if (ref == 0) return 1;
    if (size - at < 16) return 0;
    // References are byte offsets of the form 12 + 36 * index: 84 means item 2 and needs an
    // itemCount of at least 3.
    if (ref < 12 || (ref - 12) % 36 != 0 || (ref - 12) / 36 >= itemCount) return 0;
    const uint32_t n = U16(packet + at + 12);
    // Divides the bytes left instead of advancing first, so at never passes size and the unsigned
    // subtractions cannot wrap.
    if ((size - at - 16) / 16 < n) return 0;
    at += 16 + 16 * n;
  }
}

void M3d_SetupTextureWibble(uint8_t* packet, uint32_t size) {
  ZV_ASSERT(packet != nullptr, "NULL pTexWibItemInfo");
  if (packet == nullptr) return;
  uint32_t at = 0;
  for (;;) {
    if (size != 0 && size - at < 4) return;
    uint8_t* entry = packet + at;
    if (U32(entry) == 0) return;
    if (size != 0 && size - at < 16) return;
    const uint32_t n = U16(entry + 12);
    if (size != 0 && (size - at - 16) / 16 < n) return;
    // Both bytes start at 1, and a corner byte whose high nibble exceeds 1 clears its own: 0x1F
    // keeps it, 0x20 clears it. An entry without face records keeps both.
    entry[14] = 1;
    entry[15] = 1;
    for (uint32_t f = 0; f < n; f++) {
      const uint8_t* corners = entry + 16 + 16 * f;
      for (int c = 0; c < 4; c++) {
        if ((corners[4 * c + 2] >> 4) > 1) entry[14] = 0;
        if ((corners[4 * c + 3] >> 4) > 1) entry[15] = 0;
      }
    }
    at += 16 + 16 * n;
  }
}
