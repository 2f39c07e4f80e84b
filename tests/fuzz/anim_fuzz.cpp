// A model file's animation chunk on hostile images: the bytes become a
// region's file image and are processed, then an animated object on the
// region is posed for each of its first animations at several frames, raw
// or compressed as the chunk says.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/engine/anim.h"
#include "game/engine/decomp.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "pc/d3dtexpcport.h"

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
  if (Spool_ProcessPSX(region)) {
    CSuper* s = new CSuper();
    s->mRegion = uint8_t(region);
    const uint32_t anims = Anim_TableCount(s);
    for (uint32_t a = 0; a < anims && a < 8; a++) {
      const uint32_t frames = Anim_FrameCount(s, a);
      for (uint32_t f : {0u, 1u, frames / 2, frames > 0 ? frames - 1 : 0u, frames}) {
        s->mAnim = uint16_t(a);
        s->mFrame = int16_t(f);
        Decomp_GetAnimTransform(s);
      }
    }
    delete s;
  }
  ClearRegion(region, 1, 0);
  Tex_FreeAll();
  Clut_FreeAll();
  return 0;
}
