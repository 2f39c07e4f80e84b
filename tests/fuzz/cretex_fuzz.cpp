// "cretex.bin" on hostile images: the loader, then every lookup and a walk
// of the steps over what it built.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/creator/cre_texset.h"
#include "game/engine/mem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Mem_SetUpTestArena() != nullptr;
  if (!ready) return 0;
  // An exact-size copy so that any read past the end is caught.
  std::vector<uint8_t> image(data, data + size);
  CreateTextureSetDatabase* db = new CreateTextureSetDatabase();  // no file: empty
  db->Parse(image.data(), uint32_t(image.size()));
  for (int32_t kind = -1; kind <= 7; kind++) {
    const int32_t id = db->FindByKind(kind);
    if (id < 0) continue;
    int32_t cur = id;
    for (int i = 0; i < 4; i++) {
      cur = db->StepSet(-1, cur, (i & 1) ? -1 : 1);
      const TextureSet* s = db->FindSet(cur);
      if (s == nullptr) break;
      cur = db->StepSet(s->mRoot < 0 ? s->mId : s->mRoot, cur, 1);
      db->FindRoot(-1, cur);
      for (int p = 0; p < s->mPartCount; p++) (void)s->mParts[p]->mName[0];
    }
  }
  db->Dump();
  db->mTextures.Dump();
  delete db;
  return 0;
}
