// Part lists (".psh") on hostile text: the parser, then the part database's
// use of its entries (groups, variants, the front-end animation's parts).
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/creator/create.h"
#include "game/engine/mem.h"
#include "game/engine/psx.h"

namespace {

class Parts : public CustomSkaterPartDatabase {
 public:
  Parts() : CustomSkaterPartDatabase(0, 0) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Mem_SetUpTestArena() != nullptr;
  if (!ready || size == 0) return 0;
  // The loader hands the parser a block one byte past the text.
  std::vector<char> text(data, data + size);
  text.push_back(0);
  char* names[PART_MAX] = {};
  char* pieces[PART_MAX] = {};
  int32_t count = 0;
  Spool_ParsePartList(text.data(), uint32_t(text.size()), "qz7def", names, pieces, &count, PART_MAX);
  if (count < 0 || count > PART_MAX) __builtin_trap();
  Parts* db = new Parts();
  db->SetPartNames(names, pieces, count);
  db->SetAnimNames(names, count);
  for (int32_t i = 0; i < db->mPartCount; i++) db->FindVariant(db->mParts[i].mName, db->mParts[i].mGroup);
  delete db;
  return 0;
}
