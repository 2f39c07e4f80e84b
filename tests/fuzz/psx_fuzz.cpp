// Model-file processing on hostile images: the bytes become a region's file
// image and are processed, its items are drawn through the model renderer,
// then the region is cleared.
#include <cstdint>
#include <cstring>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "game/engine/zone.h"
#include "pc/d3dtexpcport.h"
#include "tests/models/models_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    if (Mem_SetUpTestArena() == nullptr) return 0;
    std::memset(static_cast<void*>(SpoolRegions), 0, sizeof(SpoolRegions));
    Spool_Init();
    Pal_Init(256, 80);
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
  }
  ClearRegion(region, 1, 0);
  EnviroSlots[0] = EnviroSlots[1] = -1;
  EnviroItemList = nullptr;
  M3dZone_Reset();
  Tex_FreeAll();
  Clut_FreeAll();
  return 0;
}
