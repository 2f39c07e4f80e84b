// Model-file processing on hostile images: the bytes become a region's file
// image and are processed, its items are drawn through the model renderer,
// every face of every item is shattered, then the region is cleared.
#include <cstdint>
#include <cstring>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "game/engine/zone.h"
#include "pc/d3dtexpcport.h"
#include "game/world/bit.h"
#include "game/world/shatter.h"
#include "tests/models/models_view.h"

namespace {

// Bits made from one input are dropped before the next region is cleared;
// a few thousand at a time keep the work per input small.
// The pieces first: each deletes the smoke trail it owns.
void DropBits() {
  while (ChunkBitList != nullptr) delete ChunkBitList;
  for (CBit*& head : BitList) {
    while (head != nullptr) delete head;
  }
  LiveBitCount = 0;
}

// Every face of every item, one by one (pieces, shards or flags), then each
// item whole; the next face starts where the model says it does.
void ShatterAll(SpoolRegion& r) {
  constexpr int32_t kMaxBits = 3000;
  int32_t faces = 0;
  for (uint32_t i = 0; i < r.itemCount && faces < 20000; i++) {
    CItem* item = &r.items[i];
    uint8_t* model = Spool_GetItemModel(item);
    if (model == nullptr || r.data == nullptr || model < r.data || r.data + r.size - model < 28) continue;
    const uint32_t nv = uint32_t(model[2] | model[3] << 8), nn = uint32_t(model[4] | model[5] << 8);
    const uint32_t nf = uint32_t(model[6] | model[7] << 8);
    uint8_t* face = model + 28 + 8 * nv + 8 * nn;
    for (uint32_t k = 0; k < nf && faces < 20000; k++, faces++) {
      if (face < r.data || face > r.data + r.size || r.data + r.size - face < 4) break;
      const uint32_t len = uint32_t(face[2] | face[3] << 8);
      Shatter_ShatterFace(item, face, int32_t(k & 1), int32_t(k & 2) >> 1, int32_t(k & 4) >> 2, 1);
      if (LiveBitCount > kMaxBits) DropBits();
      if (len == 0) break;
      face += len;
    }
    Shatter_ShatterItem(item, 0, 1);
    if (LiveBitCount > kMaxBits) DropBits();
  }
  // A few frames of the pieces' flight.
  for (int f = 0; f < 3; f++) {
    Bit_UpdateAll();
    Bit_PurgeDead();
  }
  Shatter_Update();
  DropBits();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    if (Mem_SetUpTestArena() == nullptr) return 0;
    std::memset(static_cast<void*>(SpoolRegions), 0, sizeof(SpoolRegions));
    Spool_Init();
    Pal_Init(256, 80);
    Bit_Init();
    ready = true;
  }
  if (size == 0 || size > 1000000) return 0;
  const int32_t region = Spool_AllocRegion();
  if (region < 0) return 0;
  SpoolRegion& r = SpoolRegions[region];
  std::memcpy(r.name, "fuzz", 5);
  r.data = static_cast<uint8_t*>(Mem_Alloc(uint32_t((size + 3) & ~size_t{3}), 1, 1));
  std::memcpy(r.data, data, size);
  r.size = uint32_t(size);
  // Half the inputs go in as an environment (in either slot), so that zone
  // chunks are built.
  const bool enviro = (data[0] & 1) != 0;
  if (enviro) EnviroSlots[(data[0] >> 1) & 1] = region;
  if (Spool_ProcessPSX(region) && r.items != nullptr && r.itemCount > 0) {
    if (enviro) AttachNewEnviro(region);
    // Seen from in front of the first item, so that some of it is in view.
    static ModelsView view;
    const CItem& first = r.items[0];
    view.Open(first.mPos.x >> 12, first.mPos.y >> 12, (first.mPos.z >> 12) - 500);
    M3d_RenderSuper(enviro ? EnviroItemList : &r.items[0]);
    M3d_EndViewport();
    ShatterAll(r);
  }
  ClearRegion(region, 1, 0);
  EnviroSlots[0] = EnviroSlots[1] = -1;
  EnviroItemList = nullptr;
  M3dZone_Reset();
  Tex_FreeAll();
  Clut_FreeAll();
  return 0;
}
